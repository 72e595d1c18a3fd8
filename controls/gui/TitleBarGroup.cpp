/*
 * Builds and runs a title bar whose middle button starts a drag. CreateTitleBar must come first,
 * since InitTitleBar and ShowDragTitle use the controls it makes; InitTitleBar sets the starting
 * look, and ShowDragTitle switches between song and plan by changing hint, picture and button
 * width. On the button, a press arms it, and a later move that TitleDragStarts accepts sends
 * EVT_DRAGTITLE_BEGIN to the parent.
 */
#include "controls/gui/TitleBarGroup.h"

#include "base/GlobalHelpers.h"
#include "controls/gui/BaseDialog.h"
#include "controls/gui/CommandPictures.h"
#include "controls/gui/SmallControls.h"

#include <wx/artprov.h>

#include <algorithm>

wxDEFINE_EVENT(EVT_DRAGTITLE_BEGIN, wxCommandEvent);

// ---------------------------------------------------------------- drag button

CDragenButton::CDragenButton(wxWindow* parent, wxWindowID id)
    : wxButton(parent, id, wxString(), wxDefaultPosition, wxDefaultSize, wxBU_LEFT)
{
    Bind(wxEVT_LEFT_DOWN, &CDragenButton::OnButtonDown, this);
    Bind(wxEVT_RIGHT_DOWN, &CDragenButton::OnButtonDown, this);
    Bind(wxEVT_MOTION, &CDragenButton::OnMotion, this);
    // Without Skip, a double click and the focus loss below go no further than these empty
    // handlers.
    Bind(wxEVT_LEFT_DCLICK, [](wxMouseEvent&) {});
    Bind(wxEVT_KILL_FOCUS, [](wxFocusEvent&) {});
}

void CDragenButton::OnButtonDown(wxMouseEvent& event)
{
    // Buttons with these two ids never arm here, and OnMotion ignores them too, so moving over
    // them starts no drag.
    if (GetId() != 1117 && GetId() != 1001)
        m_armed = 1;
    event.Skip();
}

bool CDragenButton::OnMove(unsigned mouseFlags)
{
    if (!TitleDragStarts(mouseFlags, m_armed != 0, GetId()))
        return false;
    wxCommandEvent begin(EVT_DRAGTITLE_BEGIN, GetId());
    begin.SetEventObject(this);
    // Processed at once by the parent's handler, so OnMove returns only after the parent has dealt
    // with the event.
    if (wxWindow* parent = GetParent())
        parent->GetEventHandler()->ProcessEvent(begin);
    return true;
}

void CDragenButton::OnMotion(wxMouseEvent& event)
{
    if (GetId() == 1117 || GetId() == 1001)
        return;
    // The design's mouse flags are the drag key state without Alt.
    OnMove(static_cast<unsigned>(CurrentDragKeyState() & ~MK_ALT));
    event.Skip();
}

// ---------------------------------------------------------------- title bar

wxFont CTitleBarGroup::GetTitleFont(wxWindow* window)
{
    // One font serves every bar; its pixel size comes from the window of the first call, or is 18
    // without one.
    static wxFont font;
    if (!font.IsOk()) {
        font = wxFont(wxFontInfo().Family(wxFONTFAMILY_SWISS).FaceName("Arial").Bold());
        font.SetPixelSize(wxSize(0, window ? window->FromDIP(18) : 18));
    }
    return font;
}

void CTitleBarGroup::CreateTitleBar(wxWindow* host, const TitleBarIds& ids, const wxString& hint)
{
    // The host, as parent window, owns and deletes the controls; the group keeps plain pointers
    // that must not be used after the host is gone.
    m_hint = new CColorStatic(host, ids.hint, hint.empty() ? LoadResString(76001) : hint);
    m_first = new wxButton(host, ids.first, wxString(), wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);
    m_drag = new CDragenButton(host, ids.drag);
    m_second = new wxButton(host, ids.second, wxString(), wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);
}

void CTitleBarGroup::InitTitleBar()
{
    m_first->Hide();
    m_second->Disable();
    m_drag->SetFont(GetTitleFont(m_drag));
    m_hint->SetTextColor(wxColour(0, 0, 255));
    m_hint->Hide();
    const wxSize small = m_first->FromDIP(wxSize(16, 16));
    // m_dragPicture starts at 0, so this first call gets past the equal-mode check and sets the
    // picture.
    SetDragPicture(1);
    m_second->SetBitmap(wxArtProvider::GetBitmapBundle(wxART_GO_FORWARD, wxART_BUTTON, small));
    m_first->SetBitmap(wxArtProvider::GetBitmapBundle(wxART_EDIT, wxART_BUTTON, small));
}

void CTitleBarGroup::SetDragPicture(int mode)
{
    if (mode == m_dragPicture)
        return;
    // A song's title shows a page at 20 pixels, a plan's the plan service's own icon at 16.
    const wxBitmapBundle picture =
        mode == 2 ? GetCommandPicture(kPlanPicture, 16)
                  : wxArtProvider::GetBitmapBundle(wxART_NORMAL_FILE, wxART_BUTTON, m_drag->FromDIP(wxSize(20, 20)));
    // Leaving before m_dragPicture is set lets a later call try again.
    if (!picture.IsOk())
        return;
    // The toolkit's button finds its picture beside the title only while it has one;
    // without a title it looks for a lone picture it no longer has. A stand-in title
    // over the swap keeps it on the picture beside the title.
    const wxString title = m_drag->GetLabel();
    if (title.empty())
        m_drag->SetLabel(wxS(" "));
    m_drag->SetBitmap(picture);
    if (title.empty())
        m_drag->SetLabel(title);
    m_dragPicture = mode;
}

void CTitleBarGroup::ShowDragTitle(bool show, int mode)
{
    m_first->Show(show);
    m_second->Show(show);
    // Mode 0 changes visibility only; title mode, picture and button width stay as they were.
    if (mode == 0) {
        m_drag->Show(show);
        m_hint->Show(show);
        return;
    }
    const wxRect first = m_first->GetRect();
    const wxRect second = m_second->GetRect();
    m_dragRect = m_drag->GetRect();
    m_titleMode = mode == 1 ? 1 : 2;
    if (mode == 1) {
        m_hint->SetLabel(LoadResString(76001));
        m_hint->Show(show);
        m_drag->Show(show);
        SetDragPicture(1);
        const SpanX span = DragButtonSpan(true, first.GetLeft(), first.GetRight(), second.GetLeft(), second.GetRight());
        // Both ends belong to the span, hence the + 1: left 20 and right 119 give 100 pixels. A
        // reversed span gives width 0, not a negative one.
        m_drag->SetSize(span.left, m_dragRect.y, std::max(0, span.right - span.left + 1), m_dragRect.height);
    } else {
        m_hint->SetLabel(LoadResString(76002));
        SetDragPicture(2);
        const SpanX span = DragButtonSpan(false, first.GetLeft(), first.GetRight(), second.GetLeft(), second.GetRight());
        m_drag->SetSize(span.left, m_dragRect.y, std::max(0, span.right - span.left + 1), m_dragRect.height);
    }
}
