#include "online/gui/TitleBarGroup.h"

#include "controls/gui/BaseDialog.h"
#include "controls/gui/SmallControls.h"
#include "online/SongFinder.h"
#include "online/gui/FinderEvents.h"

#include <wx/artprov.h>
#include <wx/aui/auibar.h>

namespace {

wxString g_sharedSearchText;
wxWindow* g_searchTarget = nullptr;

} // namespace

// ---------------------------------------------------------------- drag button

CDragenButton::CDragenButton(wxWindow* parent, wxWindowID id)
    : wxButton(parent, id, wxString(), wxDefaultPosition, wxDefaultSize, wxBU_LEFT)
{
    Bind(wxEVT_LEFT_DOWN, &CDragenButton::OnButtonDown, this);
    Bind(wxEVT_RIGHT_DOWN, &CDragenButton::OnButtonDown, this);
    Bind(wxEVT_MOTION, &CDragenButton::OnMotion, this);
    Bind(wxEVT_LEFT_DCLICK, [](wxMouseEvent&) {});
    Bind(wxEVT_KILL_FOCUS, [](wxFocusEvent&) {});
}

void CDragenButton::OnButtonDown(wxMouseEvent& event)
{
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
    static wxFont font;
    if (!font.IsOk()) {
        font = wxFont(wxFontInfo().Family(wxFONTFAMILY_SWISS).FaceName("Arial").Bold());
        font.SetPixelSize(wxSize(0, window ? window->FromDIP(18) : 18));
    }
    return font;
}

void CTitleBarGroup::CreateTitleBar(wxWindow* host)
{
    m_hint = new CColorStatic(host, kTitleHint, "Drag song title to script to insert.");
    m_first = new wxButton(host, kTitleFirstButton, wxString(), wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);
    m_drag = new CDragenButton(host, kTitleDragButton);
    m_second = new wxButton(host, kTitleSecondButton, wxString(), wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);
}

void CTitleBarGroup::InitTitleBar()
{
    m_first->Hide();
    m_second->Disable();
    m_drag->SetFont(GetTitleFont(m_drag));
    m_hint->SetTextColor(wxColour(0, 0, 255));
    m_hint->Hide();
    const wxSize small = m_first->FromDIP(wxSize(16, 16));
    m_drag->SetBitmap(wxArtProvider::GetBitmapBundle(wxART_NORMAL_FILE, wxART_BUTTON, m_drag->FromDIP(wxSize(20, 20))));
    m_second->SetBitmap(wxArtProvider::GetBitmapBundle(wxART_GO_FORWARD, wxART_BUTTON, small));
    m_first->SetBitmap(wxArtProvider::GetBitmapBundle(wxART_EDIT, wxART_BUTTON, small));
}

void CTitleBarGroup::ShowDragTitle(bool show, int mode)
{
    m_first->Show(show);
    m_second->Show(show);
    if (mode == 0) {
        m_drag->Show(show);
        m_hint->Show(show);
        return;
    }
    const wxRect first = m_first->GetRect();
    const wxRect second = m_second->GetRect();
    m_dragRect = m_drag->GetRect();
    if (mode == 1) {
        m_hint->SetLabel("Drag song title to script to insert.");
        m_hint->Show(show);
        m_drag->Show(show);
        const SpanX span = DragButtonSpan(true, first.GetLeft(), first.GetRight(), second.GetLeft(), second.GetRight());
        m_drag->SetSize(span.left, m_dragRect.y, std::max(0, span.right - span.left + 1), m_dragRect.height);
    } else {
        m_hint->SetLabel("Drag plan title to script to insert");
        const SpanX span = DragButtonSpan(false, first.GetLeft(), first.GetRight(), second.GetLeft(), second.GetRight());
        m_drag->SetSize(span.left, m_dragRect.y, std::max(0, span.right - span.left + 1), m_dragRect.height);
    }
}

// ---------------------------------------------------------------- search box

CSearchComboBox::CSearchComboBox(wxWindow* parent, wxWindowID id, int width)
    : wxComboBox(parent, id, wxString(), wxDefaultPosition, wxSize(width, -1), 0, nullptr,
                 wxCB_DROPDOWN | wxTE_PROCESS_ENTER)
{
    Bind(wxEVT_KEY_DOWN, &CSearchComboBox::OnKeyDown, this);
    Bind(wxEVT_TEXT_ENTER, [this](wxCommandEvent&) { SearchNow(); });
    Bind(wxEVT_COMBOBOX, [this](wxCommandEvent& e) {
        e.Skip();
        SearchNow();
    });
    Bind(wxEVT_TEXT, [this](wxCommandEvent& e) {
        e.Skip();
        SharedSearchText() = GetValue();
    });
}

wxString& CSearchComboBox::SharedSearchText()
{
    return g_sharedSearchText;
}

void CSearchComboBox::SetSearchTarget(wxWindow* window)
{
    g_searchTarget = window;
}

wxWindow* CSearchComboBox::GetSearchTarget()
{
    return g_searchTarget;
}

void CSearchComboBox::ShowTextAsTooltip()
{
    SetToolTip(GetValue());
}

void CSearchComboBox::SearchNow()
{
    SharedSearchText() = GetValue();
    ShowTextAsTooltip();
    if (!g_searchTarget)
        return;
    auto* search = new wxCommandEvent(EVT_SONGFINDER_SEARCH);
    search->SetInt(1);
    wxQueueEvent(g_searchTarget, search);
}

void CSearchComboBox::OnKeyDown(wxKeyEvent& event)
{
    // Enter searches once and goes no further (the text control's Enter would search again).
    if (event.GetKeyCode() == WXK_RETURN || event.GetKeyCode() == WXK_NUMPAD_ENTER) {
        SearchNow();
        return;
    }
    event.Skip();
}

// ---------------------------------------------------------------- combo of both forms

void CDeckOrDialogCombo::SetCurSel(int index)
{
    if (m_combo)
        m_combo->SetSelection(index);
}

int CDeckOrDialogCombo::GetCurSel() const
{
    return m_combo ? m_combo->GetSelection() : -1;
}

void* CDeckOrDialogCombo::GetItemData(int index) const
{
    return m_combo && index >= 0 && index < static_cast<int>(m_combo->GetCount())
               ? m_combo->GetClientData(static_cast<unsigned>(index))
               : nullptr;
}

void CDeckOrDialogCombo::SetItemData(int index, void* data)
{
    if (m_combo && index >= 0 && index < static_cast<int>(m_combo->GetCount()))
        m_combo->SetClientData(static_cast<unsigned>(index), data);
}

int CDeckOrDialogCombo::GetCount() const
{
    return m_combo ? static_cast<int>(m_combo->GetCount()) : 0;
}

int CDeckOrDialogCombo::AddString(const wxString& text)
{
    return m_combo ? m_combo->Append(text) : -1;
}

void CDeckOrDialogCombo::DeleteString(int index)
{
    if (m_combo && index >= 0 && index < static_cast<int>(m_combo->GetCount()))
        m_combo->Delete(static_cast<unsigned>(index));
}

void CDeckOrDialogCombo::SetTooltip(const wxString& text)
{
    if (m_combo && m_bar)
        m_combo->SetToolTip(text);
}

wxString CDeckOrDialogCombo::GetText() const
{
    return m_combo ? m_combo->GetValue() : wxString();
}
