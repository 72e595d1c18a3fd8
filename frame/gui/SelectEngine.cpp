/*
 * Runs the preview of a cue inside a host dialog, with its transport buttons, page list, time
 * marks and firing. AttachToDialog creates the preview windows over a placeholder control and
 * binds the host's events, which from then on drive the methods here. Controls are looked up by id
 * at each use and passed over when the host does not have them. Playback goes through the motion
 * object of the current layer, which the free functions in the middle question and steer. Page
 * changes first close the edit on the preview, then move the item and refresh. Engine, windows,
 * host and item can end at different times, so handlers hold a shared pointer that the destructor
 * clears.
 */
#include "frame/gui/SelectEngine.h"

#include "controls/gui/IconButton.h"
#include "controls/gui/TimeCtrl.h"
#include "firing/FireNotify.h"
#include "firing/FiringHost.h"
#include "media/CaptureDevices.h"
#include "media/MediaEnvironment.h"
#include "model/MediaItem.h"
#include "output/MotionManager.h"
#include "output/gui/PreviewEditWnd.h"
#include "output/gui/PreviewWnd.h"
#include "output/gui/StageEditWnd.h"
#include "output/gui/VideoPreviewWnd.h"
#include "output/gui/StageWnd.h"

#include <wx/busyinfo.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/ctrlsub.h>
#include <wx/dcmemory.h>
#include <wx/filename.h>
#include <wx/listbox.h>
#include <wx/slider.h>
#include <wx/utils.h>
#include <wx/window.h>

#include <algorithm>

// Sent to the host with the chosen row as its integer, both when a button changes the page and
// when the user picks one in the list.
wxDEFINE_EVENT(EVT_SELECT_PAGE_ROW, wxCommandEvent);
// Raised on the preview window and handled before CommitPreviewEdit commits the preview itself, so
// listeners can put their pending changes in first.
wxDEFINE_EVENT(EVT_COMMIT_PREVIEW_EDIT, wxCommandEvent);

namespace {

// Shared by all engines and not owned. OnItemChanged queues events to it, so it has to be set back
// to null before that window is destroyed.
wxEvtHandler* g_cuePropertiesWindow = nullptr;
// One setting for the whole program: the Preview box of whichever engine was clicked last decides
// it.
bool g_programPreview = true;

// The transport and page pictures of the engine's buttons, drawn at the given size.
wxBitmap DrawButtonIcon(int icon, int size)
{
    wxBitmap bitmap(size, size, 32);
    bitmap.UseAlpha();
    {
        // The inner block ends the drawing context, and with it its hold on the bitmap, before the
        // bitmap is returned.
        wxMemoryDC dc(bitmap);
        dc.SetBackground(*wxTRANSPARENT_BRUSH);
        dc.Clear();
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.SetBrush(wxBrush(wxColour(40, 40, 40)));
        // A margin of a quarter on each side: size 16 gives m = 4, e = 12 and c = 8.
        const int m = size / 4, e = size - m, c = size / 2;
        // The flat side sits at x0 when the triangle points right and at x1 when it points left.
        auto triangle = [&](bool right, int x0, int x1) {
            const int back = right ? x0 : x1, tip = right ? x1 : x0;
            wxPoint p[3] = {wxPoint(back, m), wxPoint(tip, c), wxPoint(back, e)};
            dc.DrawPolygon(3, p);
        };
        switch (icon) {
        case 669: triangle(true, m, e); break;                                        // play
        // Two bars of size / 6 + 1. At 16 each is 3 wide, and they start at x = 4 and x = 9, so
        // both keep the margin of 4.
        case 670: dc.DrawRectangle(m, m, size / 6 + 1, e - m);                        // pause
                  dc.DrawRectangle(e - size / 6 - 1, m, size / 6 + 1, e - m); break;
        case 671: dc.DrawRectangle(m, m, e - m, e - m); break;                       // stop
        case 665: dc.DrawRectangle(m, m, 2, e - m); triangle(false, m + 2, e); break; // first
        case 666: dc.DrawRectangle(e - 2, m, 2, e - m); triangle(true, m, e - 2); break;
        case 667: triangle(true, m, e); break;                                        // next
        case 668: triangle(false, m, e); break;                                       // previous
        // The mark buttons arrive here, as their icon number has no case of its own.
        default: {                                                                    // "M"
            dc.SetTextForeground(wxColour(40, 40, 40));
            wxFont font = wxNORMAL_FONT->Bold();
            font.SetPixelSize(wxSize(0, size - 4));
            dc.SetFont(font);
            const wxSize text = dc.GetTextExtent("M");
            dc.DrawText("M", (size - text.x) / 2, (size - text.y) / 2);
        }
        }
    }
    return bitmap;
}

} // namespace

// ---------------------------------------------------------------- construction

CSelectEngine::CSelectEngine(bool withStage, bool editable, CMainItem* item)
    : m_editable(editable), m_item(item), m_self(std::make_shared<CSelectEngine*>(this))
{
    // The editable engine edits its cue on the preview.
    m_preview = editable ? new CPreviewEditWnd() : new CVideoPreviewWnd();
    // The windows are plain objects so far; they get a handle when AttachToDialog creates them,
    // which is why the methods test GetHandle before using them.
    if (withStage)
        m_stage = editable ? new CStageEditWnd() : new CStageWnd();
    // Paired with the call that opens the destructor, so the registry does not keep a pointer to
    // an engine that is gone.
    RegisterItemHolder(this);
}

CSelectEngine::~CSelectEngine()
{
    // The first steps cut the ways back into this object: the item registry, and then the shared
    // pointer through which the handlers bound on the host reach the engine.
    UnregisterItemHolder(this);
    *m_self = nullptr;
    m_positionTimer.Stop();
    m_templateChild.reset();
    // Windows that were created belong to the host until now; the ones never created
    // are plain objects.
    if (m_preview) {
        // Destroy raises the window's destroy event, but its handler finds the shared pointer
        // already cleared and leaves the engine alone.
        if (m_preview->GetHandle())
            m_preview->Destroy();
        else
            delete m_preview;
    }
    if (m_stage) {
        if (m_stage->GetHandle())
            m_stage->Destroy();
        else
            delete m_stage;
    }
}

// Drops whatever is being edited on the preview without committing it.
void CSelectEngine::ReleasePreview()
{
    ClosePreviewMedia(false);
}

// Changes the item without redrawing anything; SetItemAndReload is the variant that also fills the
// list and the preview.
void CSelectEngine::SetItem(CMainItem* item)
{
    m_item = item;
    if (m_templateChild)
        m_templateChild->SetItem(item);
}

CMainItem* CSelectEngine::GetItem()
{
    return m_item;
}

CStageWnd* CSelectEngine::GetStageWnd()
{
    return m_stage;
}

void CSelectEngine::SetItemAndReload(CMainItem* item)
{
    m_item = item;
    Reload();
}

// The engine itself sets no condition. FireToOutput asks the item as well.
bool CSelectEngine::CanFire()
{
    return true;
}

const CItem* CSelectEngine::GetHeldItem() const
{
    return m_item;
}

void CSelectEngine::ForgetHeldItem()
{
    // The item is going: nothing of it may stay on the preview or the timer.
    m_positionTimer.Stop();
    // Cleared before the windows are emptied, so a handler that runs meanwhile finds no item.
    m_item = nullptr;
    if (m_templateChild)
        m_templateChild->SetItem(nullptr);
    if (m_preview && m_preview->GetHandle())
        m_preview->Clear();
    if (m_stage && m_stage->GetHandle())
        m_stage->Clear();
}

// The toggles are borrowed and either may be null. AttachToDialog checks those it knows of, so
// they have to be set before it for that to happen.
void CSelectEngine::SetLayerToggles(CIconButton* foreground, CIconButton* background)
{
    m_foregroundToggle = foreground;
    m_backgroundToggle = background;
}

void CSelectEngine::SetCuePropertiesWindow(wxEvtHandler* window)
{
    g_cuePropertiesWindow = window;
}

bool CSelectEngine::GetProgramPreviewSetting()
{
    return g_programPreview;
}

void CSelectEngine::SetProgramPreviewSetting(bool on)
{
    g_programPreview = on;
}

// ---------------------------------------------------------------- host controls

wxWindow* CSelectEngine::Control(int id) const
{
    // Before AttachToDialog there is no host, so each lookup gives null and the methods built on
    // it do nothing.
    return m_host ? m_host->FindWindow(id) : nullptr;
}

bool CSelectEngine::HasControl(int id) const
{
    return Control(id) != nullptr;
}

// The result tells UpdateControls whether the layout changed: Show answers true only when the
// visibility really changes, and enabling a control moves nothing, so that path reports false.
bool CSelectEngine::SwitchControl(int id, bool on)
{
    if (wxWindow* w = Control(id)) {
        if (m_hideUnavailable)
            return w->Show(on);
        w->Enable(on);
    }
    return false;
}

// A control that is absent or of another class is passed over in silence.
void CSelectEngine::SetTimeField(int id, int value)
{
    if (auto* field = dynamic_cast<CTimeCtrl*>(Control(id)))
        field->SetValue(value);
}

CMediaItem* CSelectEngine::GetMediaItem()
{
    CMainItem* item = GetItem();
    return item && item->IsMediaItem() ? dynamic_cast<CMediaItem*>(item) : nullptr;
}

// Null when no layer is chosen or the preview window has been destroyed; callers have to test for
// it.
CMotionManager* CSelectEngine::GetMotion(int layer)
{
    if (layer == kSelNoLayer || !m_preview)
        return nullptr;
    return m_preview->GetLayer(layer);
}

bool CSelectEngine::AttachToDialog(wxWindow* host)
{
    m_host = host;
    if (wxWindow* frame = Control(kSelPreviewFrame)) {
        const wxRect rect = frame->GetRect();
        // Only a window without a handle is created, so attaching again does not create it twice.
        if (m_preview && !m_preview->GetHandle()) {
            m_preview->CreatePreviewWindow(rect, host);
            auto self = m_self;
            // The lambda keeps its own share of the pointer, so it can still ask whether the
            // engine lives after the engine has gone.
            m_preview->Bind(wxEVT_DESTROY, [self](wxWindowDestroyEvent& event) {
                // Destroy events climb to parent windows in wxWidgets, so one from a child of the
                // preview also arrives here; only the preview's own counts.
                if (*self && event.GetEventObject() == (*self)->m_preview)
                    (*self)->OnPreviewDestroyed();
                event.Skip();
            });
        }
        // The stage takes the same rectangle as the preview and starts hidden. RefreshPreview
        // shows one of the two at most.
        if (m_stage && !m_stage->GetHandle()) {
            m_stage->CreatePreviewWindow(rect, host);
            m_stage->Hide();
            auto self = m_self;
            m_stage->Bind(wxEVT_DESTROY, [self](wxWindowDestroyEvent& event) {
                if (*self && event.GetEventObject() == (*self)->m_stage)
                    (*self)->m_stage = nullptr;
                event.Skip();
            });
        }
    }
    // Needs both a place for it in the dialog and a registered factory; a host without either
    // works on with no template list.
    if (!m_templateChild && HasControl(kSelTemplateFrame) && SelectEngineHooks().createTemplateChild) {
        auto self = m_self;
        m_templateChild = SelectEngineHooks().createTemplateChild(host, GetItem(), [self](uint32_t bits) {
            if (*self)
                (*self)->OnTemplateNotice(bits);
        });
    }
    // 16 units independent of the display scale, converted to the pixels of the host's display.
    const wxSize iconSize = wxWindow::FromDIP(wxSize(16, 16), host);
    const std::pair<int, int> icons[] = {
        {kSelMarkIn, 987}, {kSelMarkOut, 987}, {kSelMarkThumb, 987}, {kSelPlay, 669},     {kSelPause, 670},
        {kSelStop, 671},   {kSelFirstPage, 665}, {kSelLastPage, 666}, {kSelNextPage, 667}, {kSelPreviousPage, 668},
    };
    for (const auto& [id, icon] : icons)
        SetButtonIcon(dynamic_cast<CIconButton*>(Control(id)), DrawButtonIcon(icon, iconSize.y), iconSize);
    if (m_foregroundToggle)
        m_foregroundToggle->SetCheck(1);
    if (m_backgroundToggle)
        m_backgroundToggle->SetCheck(1);
    if (auto* box = dynamic_cast<wxCheckBox*>(Control(kSelPreviewCheck)))
        box->SetValue(true);
    // The start value depends on the orientation, 0 on a vertical bar and 100 on a horizontal one;
    // OnHostSlider passes the orientation to VolumeFromBar for the same reason.
    if (auto* bar = dynamic_cast<wxSlider*>(Control(kSelVolume)))
        bar->SetValue(bar->HasFlag(wxSL_VERTICAL) ? 0 : 100);
    BindHost();
    // For an animation the time fields must be switched to counting before DataExchange fills
    // them, because the shift by 1 that it applies depends on that style.
    if (CMainItem* item = GetItem()) {
        if (const CMediaData* media = GetLayerMediaOf(item, m_layer); media && LayerIsAnimation(*media, item->GetCueType(), m_layer))
            UpdateControls();
    }
    DataExchange(false);
    if (m_reloadOnAttach)
        Reload();
    return true;
}

// The handlers stay bound on the host after the engine is gone. Each then finds the shared pointer
// empty and skips the event, so the host can still handle it.
void CSelectEngine::BindHost()
{
    auto self = m_self;
    m_host->Bind(wxEVT_BUTTON, [self](wxCommandEvent& e) { *self ? (*self)->OnHostCommand(e) : e.Skip(); });
    m_host->Bind(wxEVT_CHECKBOX, [self](wxCommandEvent& e) { *self ? (*self)->OnHostCommand(e) : e.Skip(); });
    m_host->Bind(wxEVT_LISTBOX, [self](wxCommandEvent& e) { *self ? (*self)->OnHostCommand(e) : e.Skip(); });
    m_host->Bind(wxEVT_CHOICE, [self](wxCommandEvent& e) { *self ? (*self)->OnHostCommand(e) : e.Skip(); });
    m_host->Bind(wxEVT_COMBOBOX, [self](wxCommandEvent& e) { *self ? (*self)->OnHostCommand(e) : e.Skip(); });
    // A double click in the page list fires the cue; the first click of the pair has already
    // selected the page.
    m_host->Bind(wxEVT_LISTBOX_DCLICK, [self](wxCommandEvent& e) {
        if (*self && e.GetId() == kSelPageList)
            (*self)->FireToOutput(0);
        else
            e.Skip();
    });
    m_host->Bind(wxEVT_SLIDER, [self](wxCommandEvent& e) { *self ? (*self)->OnHostSlider(e) : e.Skip(); });
    m_host->Bind(wxEVT_UPDATE_UI, [self](wxUpdateUIEvent& e) { *self ? (*self)->OnHostUpdate(e) : e.Skip(); });
    m_host->Bind(EVT_SELECT_PREVIOUS_PAGE, [self](wxCommandEvent& e) { *self ? (*self)->GoToPreviousPage() : e.Skip(); });
    m_host->Bind(EVT_SELECT_NEXT_PAGE, [self](wxCommandEvent& e) { *self ? (*self)->GoToNextPage() : e.Skip(); });
    m_host->Bind(EVT_PREVIEW_REFRESH, [self](CPreviewNotifyEvent& e) { *self ? (*self)->RefreshPreview(0) : e.Skip(); });
    m_host->Bind(EVT_PREVIEW_ITEM_CHANGED, [self](CPreviewNotifyEvent& e) {
        if (*self)
            (*self)->OnItemChanged(static_cast<uint32_t>(e.GetWParam()), reinterpret_cast<CMainItem*>(e.GetLParam()));
        else
            e.Skip();
    });
    // The ticks go to the host, which may run timers of its own, so the handler below compares the
    // id.
    m_positionTimer.SetOwner(m_host, kSelPositionTimerId);
    m_host->Bind(wxEVT_TIMER, [self](wxTimerEvent& e) {
        if (*self && e.GetId() == kSelPositionTimerId)
            (*self)->OnPositionTimer(e);
        else
            e.Skip();
    });
    if (wxWindow* thumb = Control(kSelThumbPoint)) {
        // The event is skipped in either case, since the control needs it for its own focus
        // handling.
        thumb->Bind(wxEVT_KILL_FOCUS, [self](wxFocusEvent& e) {
            if (*self)
                (*self)->ShowThumbnailPosition();
            e.Skip();
        });
    }
}

// Commands handled here are not passed on; any other id is skipped so that the host can act on it.
void CSelectEngine::OnHostCommand(wxCommandEvent& event)
{
    switch (event.GetId()) {
    case kSelPreviewCheck: case 1551: case 1008: OnPreviewCheck(); break;
    case kSelMute: OnMute(); break;
    case kSelPlay: Play(); break;
    case kSelPause: Pause(); break;
    case kSelStop: Stop(); break;
    case kSelPlayFade: PlayWithFade(); break;
    case kSelPauseFade: PauseWithFade(); break;
    case kSelStopFade: StopWithFade(); break;
    case kSelMarkIn: MarkStartPosition(); break;
    case kSelMarkOut: MarkEndPosition(); break;
    case kSelMarkThumb: CaptureThumbnailPosition(); break;
    case kSelFirstPage: GoToFirstPage(); break;
    case kSelLastPage: GoToLastPage(); break;
    case kSelPreviousPage: GoToPreviousPage(); break;
    case kSelNextPage: GoToNextPage(); break;
    case kSelPageList: case 5485: OnPageListSelect(); break;
    case kSelFire: FireToOutput(0); break;
    default: event.Skip(); break;
    }
}

// wxWidgets sends these events repeatedly while idle, so the buttons follow playback without being
// told of each change.
void CSelectEngine::OnHostUpdate(wxUpdateUIEvent& event)
{
    switch (event.GetId()) {
    case kSelPlay: event.Enable(CanPlay(false)); break;
    case kSelPlayFade: event.Enable(CanPlay(true)); break;
    case kSelPause: event.Enable(CanPause(false)); break;
    case kSelPauseFade: event.Enable(CanPause(true)); break;
    case kSelStop: event.Enable(CanStop(false)); break;
    case kSelStopFade: event.Enable(CanStop(true)); break;
    // First goes with Previous and Last with Next, as each pair makes sense under the same
    // condition.
    case kSelFirstPage: case kSelPreviousPage: event.Enable(CanGoPrevious()); break;
    case kSelNextPage: case kSelLastPage: event.Enable(CanGoNext()); break;
    // The slider's update event only serves as another tick; UpdatePosition enables or disables
    // the slider itself.
    case kSelPosition: UpdatePosition(); break;
    case kSelFire: event.Enable(GetItem() != nullptr && CanFire()); break;
    default: event.Skip(); break;
    }
}

void CSelectEngine::OnHostSlider(wxCommandEvent& event)
{
    auto* slider = dynamic_cast<wxSlider*>(event.GetEventObject());
    if (!slider) {
        event.Skip();
        return;
    }
    if (event.GetId() == kSelPosition) {
        // The slider's value is already a position in the medium, as UpdatePosition sets it up, so
        // it is passed on unchanged.
        if (CMotionManager* motion = GetMotion(m_layer); motion && IsMediaActive(m_layer))
            motion->Seek(slider->GetValue());
    } else if (event.GetId() == kSelVolume) {
        SetPreviewVolume(VolumeFromBar(slider->GetValue(), slider->HasFlag(wxSL_VERTICAL)), 101);
    } else {
        event.Skip();
    }
}

void CSelectEngine::OnPositionTimer(wxTimerEvent&)
{
    UpdatePosition();
}

// The host destroyed the window with its children. Forgetting it keeps the destructor from
// destroying it again.
void CSelectEngine::OnPreviewDestroyed()
{
    m_preview = nullptr;
}

// With save false the values go to the fields, with save true they come back. The marks travel
// between the layer's medium, the members and the fields; elapsed and remaining stop at the
// members.
void CSelectEngine::DataExchange(bool save)
{
    auto exchange = [&](int id, int& value, bool adjust) {
        auto* field = dynamic_cast<CTimeCtrl*>(Control(id));
        if (!field)
            return;
        // A counting field shows frames from 1; the stored value counts from 0.
        const int shift = adjust && field->IsCounting() ? 1 : 0;
        // On a counting field a stored 0 is shown as 1, and a typed 5 is stored as 4.
        if (save)
            value = field->GetValue() - shift;
        else
            field->SetValue(value + shift);
    };
    exchange(kSelElapsed, m_elapsed, false);
    exchange(kSelRemaining, m_remaining, false);
    CMainItem* item = GetItem();
    CMediaData* media = GetLayerMediaOf(item, m_layer);
    // Marks exist only for a medium that plays over time, in a dialog that has the In field.
    // Others return after the two time fields.
    if (!item || !media || !m_host || !LayerPlaysOverTime(*media, item->GetCueType(), m_layer) ||
        !HasControl(kSelInPoint))
        return;
    if (!save) {
        m_inPoint = media->PlayFrom;
        m_outPoint = media->PlayTo;
        m_thumbPoint = media->PiconMark;
    }
    exchange(kSelInPoint, m_inPoint, true);
    // Out is not shifted: a range stored as 0 and 10 reads 1 and 10, which are its first and last
    // frames.
    exchange(kSelOutPoint, m_outPoint, false);
    exchange(kSelThumbPoint, m_thumbPoint, true);
    if (save) {
        // A mark whose field the dialog does not have is written back with the value the member
        // already held.
        media->PlayFrom = m_inPoint;
        media->PlayTo = m_outPoint;
        media->PiconMark = m_thumbPoint;
    }
}

// ---------------------------------------------------------------- showing

void CSelectEngine::UpdateControls()
{
    // Reads the item's state, lets PlanSelectControls decide, and applies the resulting lists to
    // whichever controls exist.
    CMainItem* item = GetItem();
    if (!item || !m_host)
        return;
    auto* previewBox = dynamic_cast<wxCheckBox*>(Control(kSelPreviewCheck));
    // A dialog without a Preview box counts as one whose box is checked.
    const CSelectControlState state =
        ReadSelectControlState(item, m_layer, m_previewOn, !previewBox || previewBox->GetValue());
    const CSelectControlPlan plan = PlanSelectControls(state, HasControl(kSelPlay), HasControl(kSelFirstPage));
    // A control shown or hidden leaves its row to the others: the form is laid out again,
    // so the labels stay beside their fields.
    wxWindow* shownChanged = nullptr;
    // These controls are hidden or merely greyed depending on m_hideUnavailable, whereas the shown
    // list below always changes visibility.
    for (const CControlSwitch& entry : plan.available)
        if (SwitchControl(entry.id, entry.on))
            shownChanged = Control(entry.id);
    for (const CControlSwitch& entry : plan.shown) {
        if (wxWindow* w = Control(entry.id); w && w->Show(entry.on))
            shownChanged = w;
    }
    // One layout pass after both loops is enough, made on the parent of the last control that
    // changed.
    if (shownChanged && shownChanged->GetParent() && shownChanged->GetParent()->GetSizer())
        shownChanged->GetParent()->Layout();
    for (const CControlSwitch& entry : plan.enabled) {
        if (wxWindow* w = Control(entry.id))
            w->Enable(entry.on);
    }
    // The toggles are held by pointer and not looked up by id, so the plan carries separate flags
    // for them.
    if (m_foregroundToggle) {
        m_foregroundToggle->Show(plan.foregroundShown);
        m_foregroundToggle->Enable(plan.foregroundEnabled);
    }
    if (m_backgroundToggle) {
        m_backgroundToggle->Show(plan.backgroundShown);
        m_backgroundToggle->Enable(plan.backgroundEnabled);
    }
    if (HasControl(kSelPlay)) {
        // An animation's points and times are frame counts from 1.
        for (int id : {kSelInPoint, kSelOutPoint, kSelThumbPoint, kSelElapsed, kSelRemaining}) {
            // Only the counting bit is set or cleared; the field's other style bits stay as they
            // are.
            if (auto* field = dynamic_cast<CTimeCtrl*>(Control(id)))
                field->SetTimeStyle(plan.countFromOne ? field->GetTimeStyle() | TIMECTRL_COUNT
                                                      : field->GetTimeStyle() & ~TIMECTRL_COUNT);
        }
    }
    UpdatePosition();
}

// Called from the timer, from idle updates and after transport commands, so it has to cope with a
// medium that has ended since the last call.
void CSelectEngine::UpdatePosition()
{
    if (m_layer == kSelNoLayer)
        return;
    CMotionManager* motion = GetMotion(m_layer);
    const bool media = motion && IsMediaActive(m_layer);
    const bool player = motion && motion->m_playerWindow && motion->m_playerWindow->IsWindow();
    const int from = motion ? motion->m_playFrom : 0;
    const int to = motion ? motion->m_playTo : 0;
    if (media) {
        // Playing from 100 to 500, a position of 250 gives 150 elapsed and 250 remaining.
        m_elapsed = static_cast<int>(GetMediaPosition(m_layer)) - from;
        m_remaining = to - from - m_elapsed;
        // Media in a player window are counted in frames from 1: at position 0 of a range from 0
        // to 10 the fields read 1 and 9.
        if (player) {
            ++m_elapsed;
            --m_remaining;
        }
    } else {
        m_elapsed = m_remaining = 0;
        // Without a medium there is nothing to follow, so the timer that may have called this is
        // stopped too.
        KillPositionTimer();
    }
    if (auto* slider = dynamic_cast<wxSlider*>(Control(kSelPosition))) {
        slider->Enable(media);
        const int shift = player ? 1 : 0;
        // The upper end is held at from or above, so an empty range does not turn the slider's
        // limits round.
        slider->SetRange(from - shift, std::max(from, to - shift));
        // The shift takes back the extra frame added to m_elapsed, so the slider holds the plain
        // position that OnHostSlider can seek to.
        slider->SetValue(m_elapsed + from - shift);
    }
    if (HasControl(kSelElapsed)) {
        SetTimeField(kSelElapsed, m_elapsed);
        SetTimeField(kSelRemaining, m_remaining);
    }
}

void CSelectEngine::RefreshPreview(uint32_t extraFlags)
{
    if (m_preview && m_preview->GetHandle()) {
        // The stage and the preview lie on the same spot, so a visible stage hides the preview;
        // otherwise the preview follows m_previewOn.
        if (m_stage && m_stage->GetHandle() && m_stage->IsShown())
            m_preview->Hide();
        else
            m_preview->Show(m_previewOn);
    }
    CMainItem* item = GetItem();
    if (!item || !m_previewOn) {
        if (m_preview && m_preview->GetHandle())
            m_preview->Clear();
    } else {
        // The last two arguments are true for a toggle that exists and is unchecked. A missing
        // toggle does not affect its layer.
        const uint32_t flags = PreviewShowFlags(m_previewFlags, extraFlags,
                                                m_backgroundToggle && !m_backgroundToggle->GetCheck(),
                                                m_foregroundToggle && !m_foregroundToggle->GetCheck());
        if (m_preview && m_preview->GetHandle())
            m_preview->EditItem(item, m_host, flags);
        // The editing stage takes the item for editing; a plain one is only given it to show, with
        // an empty next item.
        if (auto* editor = dynamic_cast<CStageEditWnd*>(m_stage); editor && editor->GetHandle())
            editor->EditItem(item, m_host, 0);
        else if (m_stage && m_stage->GetHandle())
            m_stage->ShowItem(item, StageNextItem{}, 0);
    }
    UpdateControls();
    // The Mute box is applied once more, to whatever medium the refresh has left in the layer.
    OnMute();
}

void CSelectEngine::Reload()
{
    CMainItem* item = GetItem();
    // Done before the test below, so the child also hears of a null item.
    if (m_templateChild)
        m_templateChild->SetItem(item);
    if (!item || !m_host)
        return;
    if (CMediaItem* media = GetMediaItem()) {
        wxWindow* list = Control(kSelPageList);
        if (auto* items = dynamic_cast<wxControlWithItems*>(list)) {
            media->FillPageList(*items);
        } else if (auto* combo = dynamic_cast<wxComboBox*>(list)) {
            combo->Clear();
            // The labels follow the order of PageListRows, which OnPageListSelect uses to turn the
            // chosen row back into a page.
            for (int page : PageListRows(*media))
                combo->Append(media->GetPageLabel(page, true));
            combo->SetSelection(PageListSelectionRow(*media, media->GetCurrentPage(false)));
        }
        RefreshPreview(0);
    } else {
        // Items without media have no page list or picture here, so only their controls are
        // brought up to date.
        UpdateControls();
    }
}

void CSelectEngine::HidePreview()
{
    if (m_preview && m_preview->GetHandle())
        m_preview->Hide();
    // Remembered as well as hidden: a later RefreshPreview would otherwise show the window again.
    m_previewOn = false;
}

// ---------------------------------------------------------------- preview helpers

void CSelectEngine::CommitPreviewEdit()
{
    if (!m_preview || !m_preview->GetHandle())
        return;
    wxCommandEvent commit(EVT_COMMIT_PREVIEW_EDIT, m_preview->GetId());
    commit.SetEventObject(m_preview);
    // Handled synchronously, so listeners have finished by the time the preview and the stage
    // commit their own edits.
    m_preview->ProcessWindowEvent(commit);
    m_preview->CommitEdit();
    if (auto* stage = dynamic_cast<CStageEditWnd*>(m_stage))
        stage->CommitEdit();
}

// Ends the edit on the preview. With commit true the pending edit is written to the item first;
// with false it is dropped.
void CSelectEngine::ClosePreviewMedia(bool commit)
{
    if (!m_preview || !m_preview->GetHandle())
        return;
    if (commit)
        CommitPreviewEdit();
    m_preview->EndEdit(commit);
}

void CSelectEngine::FocusPreviewEditor()
{
    if (m_preview && m_preview->GetHandle())
        m_preview->FocusEditor();
}

void CSelectEngine::StartPositionTimer()
{
    // A running timer is left alone, since starting it again would delay its next tick. Without a
    // host it has no owner to notify.
    if (!m_positionTimer.IsRunning() && m_host)
        m_positionTimer.Start(kSelPositionTimerMs);
}

void CSelectEngine::KillPositionTimer()
{
    m_positionTimer.Stop();
}

// ---------------------------------------------------------------- transport

void CSelectEngine::Play()
{
    if (CMotionManager* motion = GetMotion(m_layer))
        motion->Play(0);
    // Started whether or not the layer has a medium; the first tick without one stops the timer
    // again in UpdatePosition.
    StartPositionTimer();
}

void CSelectEngine::Pause()
{
    if (CMotionManager* motion = GetMotion(m_layer))
        motion->Pause(0);
}

void CSelectEngine::Stop()
{
    if (CMotionManager* motion = GetMotion(m_layer))
        motion->Stop(0);
    // Shows the position after the stop, as no further tick will do it.
    UpdatePosition();
    KillPositionTimer();
}

void CSelectEngine::PlayWithFade()
{
    // The fade length in milliseconds comes from the preset; the plain Play passes 0.
    if (CMotionManager* motion = GetMotion(m_layer))
        motion->Play(FadeInMs(m_fadePreset));
    StartPositionTimer();
}

void CSelectEngine::PauseWithFade()
{
    if (CMotionManager* motion = GetMotion(m_layer))
        motion->Pause(FadeOutMs(m_fadePreset));
    UpdatePosition();
    KillPositionTimer();
}

void CSelectEngine::StopWithFade()
{
    if (m_layer != kSelNoLayer) {
        if (CMotionManager* motion = GetMotion(m_layer))
            motion->Stop(FadeOutMs(m_fadePreset));
    }
    UpdatePosition();
    KillPositionTimer();
}

bool CSelectEngine::CanPlay(bool fade)
{
    CMotionManager* motion = GetMotion(m_layer);
    if (!motion)
        return false;
    // A medium that has reached its end counts as stopped, even if it still reports that it is
    // playing.
    const bool stopped = motion->IsFinished(fade) || !motion->IsPlaying();
    // The fade button also waits while an audio fade is running, so two fades do not overlap.
    return stopped && (!fade || !motion->IsAudioFadeRunning(true));
}

bool CSelectEngine::CanPause(bool fade)
{
    CMotionManager* motion = GetMotion(m_layer);
    return motion && motion->IsPlaying() && (!fade || !motion->IsAudioFadeRunning(true));
}

bool CSelectEngine::CanStop(bool fade)
{
    CMotionManager* motion = GetMotion(m_layer);
    if (!motion)
        return false;
    // A live input has no start to compare with, so it can be stopped at any time.
    if (motion->IsLiveCapture())
        return true;
    // Stopping makes sense only after the In point: with m_playFrom at 100, position 100 gives
    // false and 101 gives true. The fade variant also needs playback, so a paused medium can only
    // be stopped plainly.
    const bool moved = GetMediaPosition(m_layer) > motion->m_playFrom && !motion->IsAudioFadeRunning(true);
    return moved && (!fade || motion->IsPlaying());
}

void CSelectEngine::SetPreviewVolume(int volume, int percent)
{
    SetMediaVolume(m_layer, m_volume.Set(volume, percent), 0);
}

void CSelectEngine::OnMute()
{
    auto* box = dynamic_cast<wxCheckBox*>(Control(kSelMute));
    // Without a Mute box in the dialog the sound is left as it is.
    if (box && m_layer != kSelNoLayer)
        MuteMedia(m_layer, box->GetValue());
}

// ---------------------------------------------------------------- media layers

bool IsMotionActive(CMotionManager& motion)
{
    // A layer that follows another has no medium of its own, but counts as active. Otherwise its
    // own handle is asked for either of its two streams, and last the separate player window.
    if (motion.m_pFollow)
        return true;
    CMediaHandle* handle = motion.GetHandle();
    if (handle && (handle->IsSourceLoaded(0) || handle->IsVideoLoaded(1)))
        return true;
    return motion.m_playerWindow && motion.m_playerWindow->IsWindow();
}

void MuteMotion(CMotionManager& motion, bool mute)
{
    // The sound of a following layer is stream 1 of the layer it follows. Its own handle is not
    // touched, even when the followed one has none.
    if (motion.m_pFollow) {
        if (CMediaHandle* followed = motion.m_pFollow->GetHandle())
            followed->SetMute(1, mute);
        return;
    }
    CMediaHandle* handle = motion.GetHandle();
    if (!handle)
        return;
    // Stream 0 has precedence; stream 1 is used only when 0 has no source. The position and volume
    // functions choose in the same order, so they act on the same stream.
    if (handle->IsSourceLoaded(0))
        handle->SetMute(0, mute);
    else if (handle->IsVideoLoaded(1))
        handle->SetMute(1, mute);
}

// Picks the stream as MuteMotion does and hands the fade on with the new level.
void SetMotionVolume(CMotionManager& motion, int volume, int fade)
{
    if (motion.m_pFollow) {
        if (CMediaHandle* followed = motion.m_pFollow->GetHandle())
            followed->SetVolume(1, volume, fade);
        return;
    }
    CMediaHandle* handle = motion.GetHandle();
    if (!handle)
        return;
    if (handle->IsSourceLoaded(0))
        handle->SetVolume(0, volume, fade);
    else if (handle->IsVideoLoaded(1))
        handle->SetVolume(1, volume, fade);
}

// Asks for video only, unlike IsMotionActive, so a layer that has just a sound source or a player
// window answers false.
bool MotionHasStream(CMotionManager& motion)
{
    if (motion.m_pFollow) {
        CMediaHandle* followed = motion.m_pFollow->GetHandle();
        return followed && followed->IsVideoLoaded(1);
    }
    CMediaHandle* handle = motion.GetHandle();
    return handle && (handle->IsVideoLoaded(0) || handle->IsVideoLoaded(1));
}

// More than a query: while the medium plays from stream 0, asking for the position also starts the
// closing audio fade. That fade therefore depends on someone polling regularly, as the position
// timer does.
long GetMotionPosition(CMotionManager& motion)
{
    if (motion.m_pFollow) {
        CMediaHandle* followed = motion.m_pFollow->GetHandle();
        return followed ? followed->GetPosition(1) : 0;
    }
    CMediaHandle* handle = motion.GetHandle();
    if (handle && handle->IsSourceLoaded(0)) {
        const long position = handle->GetPosition(0);
        // Audio that ends with the layer's end fade starts fading this far before the end.
        const long fade = motion.m_fadeOut;
        // With m_playTo at 5000 and a fade of 800, the first call at 4200 or later starts the
        // fading pause. The test for a running fade keeps later calls from starting it again.
        if (fade > 0 && handle->IsAudioLoaded() && position >= motion.m_playTo - fade && !handle->IsFadeRunning() &&
            motion.IsPlaying())
            handle->Pause(0, fade);
        return position;
    }
    if (handle && handle->IsVideoLoaded(1))
        return handle->GetPosition(1);
    // The player window is asked only when neither stream holds a medium.
    if (motion.m_playerWindow && motion.m_playerWindow->IsWindow())
        return static_cast<long>(motion.m_playerWindow->Send(1052, 0, 0));
    return 0;
}

// This and the layer methods below find the motion through GetMotion and turn a missing one into
// false, 0 or no action, so callers need not test the layer themselves.
bool CSelectEngine::IsMediaActive(int layer)
{
    CMotionManager* motion = GetMotion(layer);
    return motion && IsMotionActive(*motion);
}

void CSelectEngine::MuteMedia(int layer, bool mute)
{
    if (CMotionManager* motion = GetMotion(layer))
        MuteMotion(*motion, mute);
}

void CSelectEngine::SetMediaVolume(int layer, int volume, int fade)
{
    if (CMotionManager* motion = GetMotion(layer))
        SetMotionVolume(*motion, volume, fade);
}

bool CSelectEngine::HasMediaStream(int layer)
{
    CMotionManager* motion = GetMotion(layer);
    return motion && MotionHasStream(*motion);
}

long CSelectEngine::GetMediaPosition(int layer)
{
    CMotionManager* motion = GetMotion(layer);
    return motion ? GetMotionPosition(*motion) : 0;
}

// ---------------------------------------------------------------- play box link

CMediaLayerMotion::CMediaLayerMotion(CMotionManager* layer) : m_motion(layer)
{
    // The layer points back at this link. It holds one link at a time, so a later one takes the
    // place of an earlier one.
    if (m_motion)
        m_motion->m_pPlayBox = this;
}

CMediaLayerMotion::~CMediaLayerMotion()
{
    if (m_back)
        m_back->Detach();
    // Cleared only if it still points here, since a newer link may have taken the place.
    if (m_motion && m_motion->m_pPlayBox == this)
        m_motion->m_pPlayBox = nullptr;
}

// Can be called more than once, as both pointers are null afterwards.
void CMediaLayerMotion::Close()
{
    // The layer is going: neither this link nor its medium may reach it again.
    m_motion = nullptr;
    if (m_back)
        m_back->Detach();
    m_back = nullptr;
}

// These calls are forwarded while the layer exists. After Close they do nothing, or answer false
// or 0.
bool CMediaLayerMotion::IsPlaying() { return m_motion && m_motion->IsPlaying(); }
void CMediaLayerMotion::Play(int fadeMs) { if (m_motion) m_motion->Play(fadeMs); }
void CMediaLayerMotion::Pause(int fadeMs) { if (m_motion) m_motion->Pause(fadeMs); }
void CMediaLayerMotion::Stop(int fadeMs) { if (m_motion) m_motion->Stop(fadeMs); }
void CMediaLayerMotion::Seek(int32_t position) { if (m_motion) m_motion->Seek(position); }
int32_t CMediaLayerMotion::GetMediaPosition() { return m_motion ? static_cast<int32_t>(GetMotionPosition(*m_motion)) : 0; }

int32_t CMediaLayerMotion::GetMediaDuration()
{
    if (!m_motion)
        return 0;
    // A negative length means that it has not been asked yet. The answer is kept in the layer;
    // without a playing handle it stays negative and the next call tries again.
    if (m_motion->m_clipLength < 0) {
        CMediaHandle* handle = m_motion->GetPlayingHandle();
        // Stream 1 for a following layer or when stream 0 has no source, otherwise stream 0.
        if (handle)
            m_motion->m_clipLength = handle->GetClipLength(m_motion->m_pFollow || !handle->IsSourceLoaded(0) ? 1 : 0);
    }
    // A length that is still unknown is reported as 0.
    return std::max<int32_t>(0, m_motion->m_clipLength);
}

bool CMediaLayerMotion::HasPlayerWindow()
{
    return m_motion && m_motion->m_playerWindow && m_motion->m_playerWindow->IsWindow();
}

int32_t CMediaLayerMotion::GetPlayFrom() { return m_motion ? m_motion->m_playFrom : 0; }
int32_t CMediaLayerMotion::GetPlayTo() { return m_motion ? m_motion->m_playTo : 0; }
void CMediaLayerMotion::SetMediaVolume(int level, int fadeMs) { if (m_motion) SetMotionVolume(*m_motion, level, fadeMs); }

// ---------------------------------------------------------------- points

void CSelectEngine::MarkStartPosition()
{
    // What the user typed in the other fields is saved first, because the closing DataExchange
    // loads all of them from the medium and would overwrite it.
    DataExchange(true);
    if (CMediaData* media = GetLayerMedia())
        media->PlayFrom = m_inPoint = static_cast<int>(GetMediaPosition(m_layer));
    // Shows the new mark, with the shift by 1 if the field counts frames.
    DataExchange(false);
}

// Works as MarkStartPosition does, for the Out point.
void CSelectEngine::MarkEndPosition()
{
    DataExchange(true);
    if (CMediaData* media = GetLayerMedia())
        media->PlayTo = m_outPoint = static_cast<int>(GetMediaPosition(m_layer));
    DataExchange(false);
}

void CSelectEngine::CaptureThumbnailPosition()
{
    DataExchange(true);
    CMediaData* media = GetLayerMedia();
    CMotionManager* motion = GetMotion(m_layer);
    if (media && motion) {
        if (motion->IsLiveCapture()) {
            // A frame of the device becomes the thumbnail under the time it was taken,
            // which marks it; the two webcams that report another size give full HD.
            const int now = static_cast<int>(static_cast<uint32_t>(wxGetUTCTime()));
            // The mark moves only if the frame was saved, so it does not name a thumbnail that was
            // never written.
            if (motion->SaveVideoThumbnail(now, IsSpecialCaptureDevice(media->Path)))
                media->PiconMark = m_thumbPoint = now;
        } else {
            media->PiconMark = m_thumbPoint = static_cast<int>(GetMediaPosition(m_layer));
            // The player window is told of the new mark as well.
            ShowThumbnailPosition();
        }
    }
    DataExchange(false);
}

void CSelectEngine::ShowThumbnailPosition()
{
    CMotionManager* motion = GetMotion(m_layer);
    CMediaData* media = GetLayerMedia();
    // Only media in a player window take this message; others have no window to receive it.
    if (motion && media && motion->m_playerWindow && motion->m_playerWindow->IsWindow())
        motion->m_playerWindow->Send(1059, m_thumbPoint, media->LayoutType2);
}

// ---------------------------------------------------------------- pages

void CSelectEngine::GoToFirstPage()
{
    wxBusyCursor wait;
    CMainItem* item = GetItem();
    if (!item)
        return;
    // Committed before the page changes, because the text being edited belongs to the page that is
    // still current.
    ClosePreviewMedia(true);
    item->SetCurrentPage(0);
    SelectPageRow(0);
    RefreshPreview(0);
}

void CSelectEngine::GoToLastPage()
{
    wxBusyCursor wait;
    CMainItem* item = GetItem();
    if (!item)
        return;
    ClosePreviewMedia(true);
    item->SetCurrentPage(item->GetPageCount() - 1);
    CMediaItem* media = GetMediaItem();
    // Read back after setting; an item without pages would ask for page -1, and the lower limit
    // turns that into 0.
    const int page = std::max(0, item->CurrentPage);
    // The list of a media item may not have one row for each page, so the page is translated into
    // its row. For other items the two are the same.
    SelectPageRow(media ? PageListSelectionRow(*media, page) : page);
    RefreshPreview(0);
}

void CSelectEngine::GoToNextPage()
{
    wxBusyCursor wait;
    CMainItem* item = GetItem();
    // The last page has index GetPageCount() - 1: in an item of 5 pages, page 4 does not move.
    if (!item || item->GetCurrentPage(false) >= item->GetPageCount() - 1)
        return;
    ClosePreviewMedia(true);
    item->SetCurrentPage(std::min(item->GetCurrentPage(false) + 1, item->GetPageCount() - 1));
    CMediaItem* media = GetMediaItem();
    SelectPageRow(media ? PageListSelectionRow(*media, item->CurrentPage) : item->CurrentPage);
    RefreshPreview(0);
    // The keyboard goes back to the editor, so the user can step through pages and keep typing.
    FocusPreviewEditor();
}

// The mirror of GoToNextPage: it stops at page 0 and commits before it moves.
void CSelectEngine::GoToPreviousPage()
{
    wxBusyCursor wait;
    CMainItem* item = GetItem();
    if (!item || item->CurrentPage <= 0)
        return;
    ClosePreviewMedia(true);
    item->SetCurrentPage(item->CurrentPage - 1);
    CMediaItem* media = GetMediaItem();
    SelectPageRow(media ? PageListSelectionRow(*media, item->CurrentPage) : item->CurrentPage);
    RefreshPreview(0);
    FocusPreviewEditor();
}

void CSelectEngine::SelectPageRow(int row)
{
    // A row outside the list is not selected, but the host is still told of it below.
    if (auto* list = dynamic_cast<wxItemContainer*>(Control(kSelPageList)))
        if (row >= 0 && static_cast<unsigned>(row) < list->GetCount())
            list->SetSelection(row);
    if (m_host) {
        // Selecting a row from code raises no wxWidgets event, so the host is told with one of our
        // own.
        wxCommandEvent selected(EVT_SELECT_PAGE_ROW, m_host->GetId());
        selected.SetInt(row);
        selected.SetEventObject(m_host);
        m_host->ProcessWindowEvent(selected);
    }
}

void CSelectEngine::OnPageListSelect()
{
    // The list already shows the new row, but the item still has its old page, so the commit
    // reaches the page that was edited.
    ClosePreviewMedia(true);
    auto* list = dynamic_cast<wxItemContainer*>(Control(kSelPageList));
    CMediaItem* media = GetMediaItem();
    if (!list || !media)
        return;
    const int row = list->GetSelection();
    const std::vector<int> rows = PageListRows(*media);
    // No selection is reported as -1 and ends here too.
    if (row < 0 || row >= static_cast<int>(rows.size()))
        return;
    // The row is an index into PageListRows, whose entry is the real page number.
    media->SetCurrentPage(rows[static_cast<size_t>(row)]);
    RefreshPreview(0);
    wxCommandEvent selected(EVT_SELECT_PAGE_ROW, m_host->GetId());
    selected.SetInt(row);
    selected.SetEventObject(m_host);
    m_host->ProcessWindowEvent(selected);
}

bool CSelectEngine::CanGoPrevious()
{
    CMainItem* item = GetItem();
    return item && item->CurrentPage > 0;
}

bool CSelectEngine::CanGoNext()
{
    CMainItem* item = GetItem();
    return item && item->GetCurrentPage(false) < item->GetPageCount() - 1;
}

void CSelectEngine::OnPreviewCheck()
{
    // The edit is committed first, since switching the preview off clears the window.
    ClosePreviewMedia(true);
    auto* box = dynamic_cast<wxCheckBox*>(Control(kSelPreviewCheck));
    m_previewOn = !box || box->GetValue();
    // Also becomes the setting for the whole program that GetProgramPreviewSetting reports.
    g_programPreview = m_previewOn;
    if (wxWindow* mute = Control(kSelMute))
        mute->Enable(m_previewOn);
    if (!m_previewOn) {
        // The medium is stopped while its layer is still loaded, so its sound does not go on
        // without a picture.
        if (CMotionManager* motion = GetMotion(m_layer))
            motion->Stop(0);
    }
    RefreshPreview(PreviewCheckRefreshFlags(m_previewOn, m_layer));
    UpdateControls();
}

void CSelectEngine::OnTemplateNotice(uint32_t bits)
{
    constexpr uint32_t kBeforeTemplateChange = 32;
    // This notice comes before the template changes, so the text on the preview is saved while it
    // still belongs to the old state. All other notices report a finished change.
    if (bits == kBeforeTemplateChange)
        CommitPreviewEdit();
    else
        OnItemChanged(bits, GetItem());
}

// The item passed in is not used; the engine works with the one it holds.
int CSelectEngine::OnItemChanged(uint32_t flags, CMainItem*)
{
    // The flags are turned into steps once. A reload replaces the commit branch, so the second is
    // reached only when nothing is read again.
    const CItemChangedSteps steps = ItemChangedSteps(flags);
    if (steps.reload) {
        if (steps.closeMedia)
            ClosePreviewMedia(steps.commitOnClose);
        Reload();
        FocusPreviewEditor();
    } else if (steps.commitEdit) {
        CommitPreviewEdit();
        if (steps.refresh)
            RefreshPreview(0);
    }
    if (g_cuePropertiesWindow) {
        // Queued and not sent, so the window handles it after the present event has finished. The
        // queue takes ownership of the event.
        wxQueueEvent(g_cuePropertiesWindow,
                     new CPreviewNotifyEvent(EVT_PREVIEW_ITEM_CHANGED, static_cast<intptr_t>(flags),
                                             reinterpret_cast<intptr_t>(GetItem())));
    }
    return 1;
}

// ---------------------------------------------------------------- firing and media

void CSelectEngine::FireToOutput(int sourceArg)
{
    wxBusyCursor wait;
    // Committed before firing, so the output shows what has just been typed.
    CommitPreviewEdit();
    CMainItem* item = GetItem();
    if (!item || !CanFire() || !item->CanFire())
        return;
    const CSelectFire fire = SelectFireFlags(item->CurrentPage);
    // The flags are worked out from the current page and may ask for page 0, which has to be set
    // before the item is fired.
    if (fire.setFirstPage)
        item->SetCurrentPage(0);
    GetFiringHost().FireItem(item, kFireSourceSelect, m_host, fire.flags, 0, sourceArg);
}

// Null without an item, or when the layer of that item has no medium; callers test for it.
CMediaData* CSelectEngine::GetLayerMedia()
{
    return GetLayerMediaOf(GetItem(), m_layer);
}

// The device is filled in whenever the layer has a medium, even if the returned name is empty.
// Without a medium the argument keeps its value.
wxString CSelectEngine::GetLayerMediaName(wxString& audioDevice)
{
    CMediaData* media = GetLayerMedia();
    if (!media)
        return wxString();
    audioDevice = media->AudioInputDevice;
    const int source = media->SourceType;
    // Only files, discs and capture devices have a name to show; other sources give an empty
    // string.
    return source == kSourceFile || source == kSourceDvd || source == kSourceCapture ? media->GetSourceDisplayName()
                                                                                      : wxString();
}

void CSelectEngine::SetLayerMediaFile(const wxString& path, const wxString& audioDevice)
{
    // Playback and the timer stop before the source is replaced, so neither goes on with the old
    // medium.
    if (CMotionManager* motion = GetMotion(m_layer))
        motion->Stop(0);
    KillPositionTimer();
    CMediaItem* item = GetMediaItem();
    if (!item)
        return;
    const bool exists = wxFileName::FileExists(path);
    // The path alone does not tell what it is, so the device, disc and file tests are made here
    // and their results passed on together.
    int source = SourceTypeForLayerPath(path, IsCaptureDevicePresent(path), IsDVDPath(path), exists);
    switch (m_layer) {
    case kLayerBackground: {
        CMediaData& background = item->GetCurrentBackgroundData();
        background.AudioInputDevice = audioDevice;
        background.SetSource(path, source, item, kLayerBackground);
        Reload();
        UpdatePosition();
        break;
    }
    case kLayerForeground: {
        const int oldType = item->GetCueType();
        int newType = oldType;
        if (source == kSourceFile && (oldType == CueTypeImage || oldType == CueTypeAnimation || oldType == CueTypeVideo)) {
            // A scratch object finds out what kind the file is, without touching the item. An
            // image cue given a video file becomes a video cue in this way, while a file of some
            // other kind leaves the type alone.
            CMediaDataFG probe;
            probe.ApplySourceForCueType(oldType, path, kSourceFile, kLayerForeground);
            const int fileType = probe.GetCueTypeForLayer(oldType, kLayerForeground);
            if (fileType == CueTypeImage || fileType == CueTypeAnimation || fileType == CueTypeVideo)
                newType = fileType;
        } else if ((source == kSourceCapture || source == kSourceDvd) &&
                   (oldType == CueTypeImage || oldType == CueTypeAnimation)) {
            // Live input and discs play over time, so a cue made for a picture or an animation
            // becomes a video cue.
            newType = CueTypeVideo;
        }
        if (newType != oldType) {
            // The type is changed before the source is set, so SetMediaSource already works on a
            // cue of the new type.
            item->StoredCueType = newType;
            item->Foreground.AdjustLayoutForCueType(newType, oldType);
        }
        // Only a video cue can hold a disc. Another kind takes the path as an ordinary file if it
        // exists, or else no source at all.
        if (source == kSourceDvd && item->GetCueType() != CueTypeVideo)
            source = exists ? kSourceFile : kSourceNone;
        item->Foreground.AudioInputDevice = audioDevice;
        item->SetMediaSource(path, source);
        Reload();
        UpdatePosition();
        break;
    }
    case kLayerSoundtrack:
        // A live input's sound comes from its audio device.
        item->GetCurrentSoundtrackData().AudioInputDevice = audioDevice;
        item->GetCurrentSoundtrackData().SetSource(path, source, item, kLayerSoundtrack);
        // Only the preview is refreshed; the page list stays as it is, since the pages do not
        // change with the sound.
        RefreshPreview(0);
        UpdatePosition();
        break;
    default:
        // For another layer nothing was set, so the fields are not loaded again either.
        return;
    }
    // The In, Out and Thumb fields show the new medium's marks: they are read back into
    // the medium when the dialog is accepted.
    DataExchange(false);
}

// Gives other code the pictures of the buttons, whose drawing function is local to this unit.
wxBitmap DrawTransportIcon(int icon, int size)
{
    return DrawButtonIcon(icon, size);
}

// ---------------------------------------------------------------- editable engine

CSelectEngineHooks& SelectEngineHooks()
{
    // Created on first use, so the hooks can be registered during start-up in whatever order.
    // Hooks left empty mean that engines go without the template child or the text tools.
    static CSelectEngineHooks hooks;
    return hooks;
}

CSelectEngineEx::CSelectEngineEx(bool withStage, CMainItem* item) : CSelectEngine(withStage, true, item) {}

// The tools go before the preview they serve.
CSelectEngineEx::~CSelectEngineEx() { m_textTools.reset(); }

bool CSelectEngineEx::AttachToDialog(wxWindow* host)
{
    // The base class goes first, because it creates the preview window that the text tools are
    // given.
    const bool attached = CSelectEngine::AttachToDialog(host);
    const auto& create = SelectEngineHooks().createTextTools;
    if (!m_textTools && create && (HasControl(kSelPaletteFrame) || HasControl(kSelOperationBarFrame))) {
        // The tools get the address of m_item, so they must not outlive the engine; the destructor
        // releases them before the base class ends the preview.
        m_textTools = create(host, GetPreviewWnd(), &m_item);
        if (m_textTools)
            m_textTools->SetItem(m_item);
    }
    return attached;
}

// The base passes the item to the template child and this adds the text tools, so all three hold
// the same item.
void CSelectEngineEx::SetItem(CMainItem* item)
{
    CSelectEngine::SetItem(item);
    if (m_textTools)
        m_textTools->SetItem(item);
}

void CSelectEngineEx::SetItemAndReload(CMainItem* item)
{
    // The tools learn of the new item before the reload puts it on the preview, so they do not act
    // on the old one while it loads.
    if (m_textTools)
        m_textTools->SetItem(item);
    CSelectEngine::SetItemAndReload(item);
}

void CSelectEngineEx::LayOutTextTools()
{
    if (m_textTools)
        m_textTools->Layout();
}
