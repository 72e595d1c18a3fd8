/*
 * Lays out the live output for the current display mode. CreateOutputWindows picks the monitor,
 * the parent and the rectangle, makes the windows through Create the first time and otherwise
 * moves the existing surface, then composes the picture again and re-lays the layers and the
 * cover. The last lay-out is kept in m_parent, m_child, m_visible and m_screenRect, and a
 * comparison with it decides whether the windows are touched at all. Screen copying is disabled
 * early in a lay-out and can resume only in LayCover, near its end. ReleaseOutput takes the
 * surface back from a preview that hosted it.
 */
#include "output/gui/OutputWindows.h"

#include "model/MediaItem.h"
#include "output/ItemPicture.h"
#include "output/MonitorConfig.h"
#include "output/ScreenCopyThread.h"
#include "output/gui/PreviewEngine.h"
#include "output/gui/StageDisplayManager.h"

#include <wx/app.h>

namespace {

// The bytes of CNotikLayer::kColourKey one by one: 31 is 0x1F, 118 is 0x76, 201 is 0xC9. Change
// both together, or ShowMessage fills in other pixels than the ones the layer treats as
// see-through.
constexpr uint8_t kKeyRed = 31, kKeyGreen = 118, kKeyBlue = 201;

// The output's own frame never keeps the program running once the main window is gone.
class COutputFrame : public wxFrame {
public:
    using wxFrame::wxFrame;
    bool ShouldPreventAppExit() const override { return false; }
};

// Left and top pass through unchanged, so a monitor left of or above the origin keeps its negative
// coordinates.
wxRect ToWxRect(const MonitorRect& r)
{
    return wxRect(r.left, r.top, r.Width(), r.Height());
}

} // namespace

// ---------------------------------------------------------------- keyed message

CNotikLayer::CNotikLayer()
{
    SetLayerColourKey(kColourKey);
}

// Without a host the layer keeps the place it had.
void CNotikLayer::Relayout()
{
    CPreviewWnd* host = GetHost();
    if (!host)
        return;
    SetLayerPlace(host->GetPictureRect());
}

void CNotikLayer::ResetToKey()
{
    // Hidden, the layer keeps no picture: an output-sized key-colour picture and its
    // surface held two full-screen blocks for as long as no message was up.
    ShowLayer(false);
    SetLayerPicture(CRgbaPicture());
}

// Both items are rendered at the size of the output's picture rectangle and merged before the
// layer gets the result. With an empty rectangle it returns early and leaves the layer's picture
// and visibility as they were.
void CNotikLayer::ShowMessage(CMediaItem& message, CMediaItem* second)
{
    Relayout();
    const wxRect place = GetLayerPlace();
    if (place.IsEmpty())
        return;
    CRgbaPicture picture(place.width, place.height);
    RenderItemPicture(&message, picture, message.GetCurrentPage(false), true, true, -1, true, 0);
    if (second) {
        CRgbaPicture under(place.width, place.height);
        RenderItemPicture(second, under, second->GetCurrentPage(false), true, true, -1, true, 0);
        // Both pictures have the same size, so offset i is the same pixel in each, four bytes
        // apart. The match is exact: 31, 118, 201 takes the second message's pixel, while 31, 118,
        // 200 stays. Where the second message has the key colour too, the pixel remains
        // see-through to the output.
        for (size_t i = 0; i < picture.Pixels().size(); i += 4) {
            uint8_t* p = picture.Pixels().data() + i;
            if (p[0] == kKeyRed && p[1] == kKeyGreen && p[2] == kKeyBlue)
                std::copy_n(under.Pixels().data() + i, 4, p);
        }
    }
    SetLayerPicture(picture);
    ShowLayer(true);
}

// Layers stack in the order they are attached, as in AttachLayers, so detaching and attaching
// again puts this one on top. The host is read first because detaching drops the link to it. A
// hidden layer is shown by this as well.
void CNotikLayer::Raise()
{
    CPreviewWnd* host = GetHost();
    if (!host)
        return;
    AttachTo(nullptr);
    AttachTo(host);
    ShowLayer(true);
    host->RefreshRect(GetLayerPlace(), false);
}

// ---------------------------------------------------------------- output windows

COutputWindows::COutputWindows() = default;

// m_monitor is a weak reference that turns null when the window is destroyed, so a layer is
// detached only while its host still exists.
COutputWindows::~COutputWindows()
{
    // The windows went with the toolkit; only the layers' links are dropped here.
    for (CPictureLayer* layer : {static_cast<CPictureLayer*>(&m_notik), static_cast<CPictureLayer*>(&m_textOut),
                                 static_cast<CPictureLayer*>(&m_textIn), static_cast<CPictureLayer*>(&m_transparent)})
        if (layer->GetHost() && m_monitor)
            layer->AttachTo(nullptr);
}

// The frame is made even when the surface goes into a preview, then only 16 by 16 and not shown,
// so that the surface has a window to return to. With child set, parent must not be null: its
// client size is read here.
bool COutputWindows::Create(const wxRect& rect, wxWindow* parent, bool child)
{
    const bool topmost = !child && m_hooks.alwaysOnTop && m_hooks.alwaysOnTop();
    // A borderless frame placed at the monitor's rectangle: full-screen requests are
    // misplaced without a window manager.
    auto* frame = new COutputFrame(nullptr, wxID_ANY, "Monitor", child ? wxDefaultPosition : rect.GetPosition(),
                              child ? wxSize(16, 16) : rect.GetSize(),
                              wxBORDER_NONE | wxFRAME_NO_TASKBAR | wxFRAME_TOOL_WINDOW | (topmost ? wxSTAY_ON_TOP : 0));
    frame->SetBackgroundColour(*wxBLACK);
    m_frame = frame;
    auto* monitor = new CMonitorWnd();
    const wxRect inner = child ? wxRect(wxPoint(0, 0), parent->GetClientSize()) : wxRect(wxPoint(0, 0), rect.GetSize());
    monitor->CreatePreviewWindow(inner, child ? parent : static_cast<wxWindow*>(frame));
    // The id marks the surface only while a preview hosts it; moving it into its own frame sets
    // wxID_ANY again.
    if (child)
        monitor->SetId(CMonitorWnd::kWindowId);
    m_monitor = monitor;
    CPreviewWnd::SetLiveOutputWindow(monitor);
    CPreviewWnd::SetTextTransitionWindows(&m_textIn, &m_textOut);
    AttachLayers();
    return true;
}

void COutputWindows::AttachLayers()
{
    // Bottom to top: transparent, "TextIn", "TextOut", then the keyed message.
    m_transparent.AttachTo(m_monitor.get());
    m_textIn.AttachTo(m_monitor.get());
    m_textOut.AttachTo(m_monitor.get());
    m_notik.AttachTo(m_monitor.get());
}

void COutputWindows::CreateOutputWindows()
{
    CMonitorConfig& config = TheMonitorConfig();
    const int mode = config.GetDisplayMode();
    // Modes 0 and 1 use the overlay monitor, mode 2 and up the main one. When no monitor has the
    // role, the present lay-out stays untouched.
    const CMonitorInfo* target = config.GetMonitorByRole(mode < 2 ? ROLE_OVERLAY : ROLE_MAIN);
    if (!target)
        return;
    wxRect rect = ToWxRect(target->m_rcMonitor);
    // Saved before m_screenRect is overwritten; the steps further down compare it with the new
    // rectangle.
    const wxRect previousRect = m_screenRect;

    // Where the surface goes: its own frame, or the single screen's preview.
    wxWindow* parent = nullptr;
    bool child = false;
    bool visible = true;
    if (mode == 0) {
        wxWindow* preview = m_hooks.substitutePreview ? m_hooks.substitutePreview() : nullptr;
        // A preview without a native window cannot take a child yet. The surface then stays in its
        // own frame, which is kept hidden.
        if (preview && preview->GetHandle()) {
            if (m_hooks.clearSubstituteOverlay)
                m_hooks.clearSubstituteOverlay();
            parent = preview;
            child = true;
            // In screen coordinates, although the child itself sits at 0, 0 in the preview. A
            // preview that only moved across the screen therefore counts as a changed lay-out too.
            rect = wxRect(preview->ClientToScreen(wxPoint(0, 0)), preview->GetClientSize());
        } else {
            visible = false;
        }
    }
    const bool topmost = !child && m_hooks.alwaysOnTop && m_hooks.alwaysOnTop();

    // No copy while the output moves.
    GetScreenCopyThread().Disable();
    if (m_monitor)
        m_monitor->SetBeingLaidOut(true);
    // The picture's size before Reposition changes it, needed for the aspect comparison at the
    // end.
    const wxSize oldPicture = m_monitor ? m_monitor->GetPicture().GetWidth() > 0
                                              ? wxSize(m_monitor->GetPicture().GetWidth(),
                                                       m_monitor->GetPicture().GetHeight())
                                              : wxSize()
                                        : wxSize();
    bool created = false;
    if (!m_monitor || !m_frame) {
        Create(rect, parent, child);
        created = true;
        m_notik.ResetToKey();
        ++m_moves;
    } else {
        // Takes a message down even when nothing moved; the hooks near the end show it again if it
        // is still up.
        m_notik.ResetToKey();
        // The always-on-top state is read back from the frame, so switching that setting alone is
        // also a change.
        const bool unchanged = m_parent == parent && m_child == child && m_visible == visible &&
                               m_screenRect == rect &&
                               ((m_frame->GetWindowStyleFlag() & wxSTAY_ON_TOP) != 0) == topmost;
        if (!unchanged) {
            ++m_moves;
            // Hidden while it changes parent and size; it is shown again near the end if the new
            // lay-out is visible.
            m_monitor->Hide();
            if (child) {
                if (m_monitor->GetParent() != parent)
                    m_monitor->Reparent(parent);
                m_monitor->SetId(CMonitorWnd::kWindowId);
                m_monitor->SetSize(0, 0, rect.width, rect.height);
                m_frame->Hide();
            } else {
                if (m_monitor->GetParent() != m_frame.get())
                    m_monitor->Reparent(m_frame.get());
                m_monitor->SetId(wxID_ANY);
                // Only the stay-on-top bit is changed, so the frame stays borderless and off the
                // taskbar.
                long style = m_frame->GetWindowStyleFlag();
                style = topmost ? (style | wxSTAY_ON_TOP) : (style & ~long(wxSTAY_ON_TOP));
                m_frame->SetWindowStyleFlag(style);
                m_frame->SetSize(rect);
                m_monitor->SetSize(0, 0, rect.width, rect.height);
            }
        }
    }
    m_parent = parent;
    m_child = child;
    m_visible = visible;
    m_screenRect = rect;

    // The picture follows the new size, and what is shown is composed again.
    m_monitor->Reposition();
    // A running transition paints its own frames: composing now would cut it short.
    if (m_monitor->GetShownItem() && !m_monitor->GetTransition().IsRunning())
        m_monitor->CPreviewWnd::ShowItem(nullptr, nullptr, kShowItemRecompose, 0, 0, -1, 0);
    else
        m_monitor->Refresh(true);
    // Done after Reposition, so the layers follow the new picture rectangle.
    m_transparent.FollowPictureRect();
    m_textIn.FollowPictureRect();
    m_textOut.FollowPictureRect();
    if (created || previousRect != rect) {
        m_notik.Relayout();
        m_notik.ResetToKey();
    }

    m_monitor->SetBeingLaidOut(false);
    if (child && m_monitor->GetShownItem())
        m_monitor->ShowHostPane();
    if (visible) {
        if (child) {
            m_monitor->Show();
        } else {
            m_monitor->Show();
            if (!m_frame->IsShown())
                m_frame->ShowWithoutActivating();
        }
        m_monitor->Refresh(true);
    } else {
        m_frame->Hide();
    }
    if (m_hooks.notikUp && m_hooks.notikUp() && m_hooks.reshowNotik)
        m_hooks.reshowNotik();
    LayCover(mode);

    if (previousRect != rect) {
        RepaintAllPreviews();
        // Scales the old picture's height to the new shape and compares widths. From 1920x1080 to
        // 1280x720: 1280 * 1080 / 720 = 1920, same aspect. To 1024x768: 1024 * 1080 / 768 = 1440,
        // changed. An empty old picture gives 0 == 0 and counts as the same.
        const bool aspectSame =
            rect.height > 0 && OutputMulDiv(rect.width, oldPicture.y, rect.height) == oldPicture.x;
        if (m_hooks.outputRectChanged && !created)
            m_hooks.outputRectChanged(!aspectSame, mode);
    }
    TheStageDisplayManager().UpdateStageWindow();
}

void COutputWindows::LayCover(int mode)
{
    // The cover lives in the output's top-level window: made again when the output
    // moved into another one.
    wxWindow* top = wxGetTopLevelParent(m_monitor.get());
    if (!m_cover.IsWindow() || top != m_coverTop) {
        m_cover.Create(m_monitor.get());
        m_coverTop = top;
        // The control window is looked up at the click, so the handler holds no pointer that could
        // go stale.
        m_cover.SetClickHandler([] {
            if (wxWindow* control = wxTheApp ? wxTheApp->GetTopWindow() : nullptr) {
                control->Raise();
                control->SetFocus();
            }
        });
        // A cover that could not be made is passed as null, so the output never works with one
        // that has no window.
        m_monitor->SetCover(m_cover.IsWindow() ? &m_cover : nullptr);
    }
    if (mode == 0)
        m_cover.FollowOutputWindow(-1);
    // The copy gets its new target before it is enabled again.
    m_monitor->TargetScreenCopy();
    m_monitor->UpdateCover();
    if (m_monitor->IsShownOnStage())
        GetScreenCopyThread().Enable();
    else
        UpdatePreviewEngineLiveStates();  // the mirrors show the output at its new size
}

// Does nothing while the surface is already in its own frame. Clearing m_visible makes the next
// visible lay-out differ from the stored one, so the surface is moved and shown again.
void COutputWindows::ReleaseOutput()
{
    if (!m_monitor || !m_frame || m_monitor->GetParent() == m_frame.get())
        return;
    // The cover lives in the box's top-level window, which may go with the box.
    m_cover.Destroy();
    m_coverTop = nullptr;
    m_monitor->SetCover(nullptr);
    m_monitor->HideOutput();
    m_monitor->Reparent(m_frame.get());
    m_monitor->SetId(wxID_ANY);
    m_frame->Hide();
    m_parent = nullptr;
    m_child = false;
    m_visible = false;
}

// Everything that points at the surface is unhooked before it is destroyed. Surface and frame are
// destroyed separately, because the surface may sit in a preview outside the frame. A later
// CreateOutputWindows finds both references null and makes new windows.
void COutputWindows::DestroyWindows()
{
    m_cover.Destroy();
    m_coverTop = nullptr;
    if (m_monitor) {
        m_monitor->SetCover(nullptr);
        for (CPictureLayer* layer : {static_cast<CPictureLayer*>(&m_notik), static_cast<CPictureLayer*>(&m_textOut),
                                     static_cast<CPictureLayer*>(&m_textIn),
                                     static_cast<CPictureLayer*>(&m_transparent)})
            layer->AttachTo(nullptr);
        // Cleared only while it still names this window; another window registered since then
        // stays registered.
        if (CPreviewWnd::GetLiveOutputWindow() == m_monitor.get())
            CPreviewWnd::SetLiveOutputWindow(nullptr);
        CPreviewWnd::SetTextTransitionWindows(nullptr, nullptr);
        m_monitor->Destroy();
        m_monitor = nullptr;
    }
    if (m_frame)
        m_frame->Destroy();
    m_frame = nullptr;
    m_parent = nullptr;
    m_screenRect = wxRect();
}

// Built at the first call and destroyed during static destruction, which is why the destructor
// must cope with windows that are already gone.
COutputWindows& TheOutputWindows()
{
    static COutputWindows windows;
    return windows;
}
