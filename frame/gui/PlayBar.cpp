/*
 * Runs a tool bar whose position display follows the selected "Now Playing" entry and whose panic
 * buttons mirror the checked state of their commands, and drops registered pop-up menus below a
 * push button. Menu builders, the cue source and the times source sit in function-local statics
 * that other code fills in, so the uses here cope with an empty one. A timer tick asks the times
 * source about the combo's selected entry and writes labels and slider; the pressed look is
 * normally refreshed in idle time. Menu choices arrive as toolkit ids, are turned back into the
 * program's own ids and go out as menu events.
 */
#include "frame/gui/PlayBar.h"

#include "base/CommandIds.h"
#include "controls/gui/ControlHooks.h"
#include "frame/PlayBox.h"
#include "frame/gui/PanicButtonPane.h"

#include <wx/app.h>
#include <wx/aui/framemanager.h>
#include <wx/combobox.h>
#include <wx/menu.h>
#include <wx/slider.h>
#include <wx/stattext.h>

#include <algorithm>
#include <map>
#include <memory>

namespace {
// Built on the first call, so a registration made during static initialisation still finds a
// constructed map.
std::map<int, PopupMenuBuilder>& PopupMenus()
{
    static std::map<int, PopupMenuBuilder> menus;
    return menus;
}

CPopupButton::MenuTracker& Tracker()
{
    static CPopupButton::MenuTracker tracker;
    return tracker;
}

PanicSlotCueSource& SlotCueSource()
{
    static PanicSlotCueSource source;
    return source;
}

NowPlayingTimesSource& TimesSource()
{
    static NowPlayingTimesSource source;
    return source;
}

void SetLabelIfChanged(wxStaticText* label, const wxString& text)
{
    if (label && label->GetLabel() != text)
        label->SetLabel(text);
}
} // namespace

void SetNowPlayingTimesSource(NowPlayingTimesSource source)
{
    TimesSource() = std::move(source);
}

void SetPanicSlotCueSource(PanicSlotCueSource source)
{
    SlotCueSource() = std::move(source);
}

void RegisterPopupMenu(int menuId, PopupMenuBuilder builder)
{
    PopupMenus()[menuId] = std::move(builder);
}

// Runs the builder on each call. An id that was never registered, or was registered with an empty
// builder, gives null instead of a call through an empty function.
wxMenu* LoadPopupMenu(int menuId)
{
    const auto found = PopupMenus().find(menuId);
    return found == PopupMenus().end() || !found->second ? nullptr : found->second();
}

// ProcessEvent is synchronous, so the command has been handled when this returns. With neither a
// target nor a main window it is dropped.
void SendCommandTo(wxWindow* target, int commandId)
{
    if (!target)
        target = GetMainFrameWindow();
    if (!target)
        return;
    wxCommandEvent command(wxEVT_MENU, MapCommandId(commandId));
    command.SetEventObject(target);
    target->GetEventHandler()->ProcessEvent(command);
}

CPopupButton::CPopupButton(wxWindow* parent, wxWindowID id, const wxString& label, const wxPoint& pos,
                           const wxSize& size, long style)
    : wxButton(parent, id, label, pos, size, style)
{
}

void CPopupButton::SetMenuTracker(MenuTracker tracker)
{
    Tracker() = std::move(tracker);
}

int CPopupButton::ShowMenu(int menuId, wxWindow* target)
{
    std::unique_ptr<wxMenu> menu(LoadPopupMenu(menuId));
    if (!menu)
        return 0;
    // In the button's own coordinates, just below its client area: a client height of 24 gives (0,
    // 24).
    const wxPoint at(0, GetClientSize().y);
    int chosen = wxID_NONE;
    if (Tracker())
        chosen = Tracker()(*menu, *this, at);
    else
        chosen = GetPopupMenuSelectionFromUser(*menu, at);
    // A dismissed menu gives wxID_NONE, and an installed tracker may answer 0 or less; neither
    // sends a command.
    if (chosen == wxID_NONE || chosen <= 0)
        return 0;
    const int command = UnmapCommandId(chosen);
    SendCommandTo(target, command);
    return command;
}

CPlayBar::CPlayBar(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style)
    : CCVBar(parent, id, kCueBarPanicButtons, style), m_timer(this, kRefreshTimerId)
{
    // The flag keeps the present value for a part left at its default, so a position can be given
    // without a size.
    if (pos != wxDefaultPosition || size != wxDefaultSize)
        SetSize(pos.x, pos.y, size.x, size.y, wxSIZE_USE_EXISTING);
    Bind(wxEVT_TIMER, &CPlayBar::OnTimer, this, kRefreshTimerId);
    // The source is looked up at each call, so one installed after the bar was built is still
    // used.
    slotCue = [](int slot) { return SlotCueSource() ? SlotCueSource()(slot) : nullptr; };
    replaceSlotCue = [](int slot, std::unique_ptr<CMainItem> cue) {
        const CPanicPaneHooks& hooks = GetPanicPaneHooks();
        if (hooks.replaceSlotCue)
            hooks.replaceSlotCue(slot, std::move(cue));
    };
}

// The index in kPanicCommands is the slot: command 8977 stands at index 1. Other tools, and bars
// of another kind, give -1.
int CPlayBar::SlotOfTool(int toolIndex) const
{
    const wxAuiToolBarItem* tool = FindToolByIndex(toolIndex);
    if (!tool || GetBarKind() != kCueBarPanicButtons)
        return -1;
    const int command = UnmapCommandId(tool->GetId());
    for (int slot = 0; slot < kCueBarSlotCount; ++slot)
        if (kPanicCommands[slot] == command)
            return slot;
    return -1;
}

CPlayBar::~CPlayBar()
{
    StopRefreshTimer();
}

void CPlayBar::Reset()
{
    // Counted downwards, because deleting a tool shifts the indices of those behind it.
    for (size_t i = GetToolCount(); i-- > 0;) {
        wxAuiToolBarItem* item = FindToolByIndex(static_cast<int>(i));
        if (!item)
            continue;
        const int command = UnmapCommandId(item->GetId());
        if (std::find(std::begin(kPanicCommands), std::end(kPanicCommands), command) != std::end(kPanicCommands))
            continue;
        // Deleting the tool does not destroy its control, which would stay visible on the bar if
        // it were not hidden first.
        if (wxWindow* window = item->GetWindow())
            window->Hide();
        DeleteByIndex(static_cast<int>(i));
    }
    Realize();
    if (wxWindow* parent = GetParent())
        parent->Layout();
}

void CPlayBar::StartRefreshTimer(int intervalMs)
{
    // A running timer keeps its interval and the slider its place; a new interval takes effect
    // only after StopRefreshTimer.
    if (m_timer.IsRunning())
        return;
    if (m_positionSlider)
        m_positionSlider->SetValue(0);
    m_timer.Start(intervalMs);
}

void CPlayBar::StopRefreshTimer()
{
    if (m_timer.IsRunning())
        m_timer.Stop();
}

template <class T>
T* CPlayBar::FindControl(int command) const
{
    wxAuiToolBarItem* tool = const_cast<CPlayBar*>(this)->FindTool(MapCommandId(command));
    return tool ? dynamic_cast<T*>(tool->GetWindow()) : nullptr;
}

void CPlayBar::ShowNowPlayingPosition()
{
    void* entry = nullptr;
    if (const auto* combo = FindControl<wxComboBox>(kNowPlayingCommand); combo && combo->GetSelection() != wxNOT_FOUND)
        entry = combo->GetClientData(static_cast<unsigned>(combo->GetSelection()));
    NowPlayingTimes times;
    const bool shown = entry && TimesSource() && TimesSource()(entry, times);
    // The source may have written part of the times before it answered false, so they are put back
    // to zero.
    if (!shown)
        times = NowPlayingTimes{};
    // The same times the play boxes show for a medium.
    const PlayBoxTimes texts = FormatPlayBoxTimes(times.position, times.start, times.end, times.embeddedPlayer);
    SetLabelIfChanged(FindControl<wxStaticText>(kElapsedCommand), texts.elapsed);
    SetLabelIfChanged(FindControl<wxStaticText>(kRemainingCommand), texts.remaining);
    if (m_positionSlider) {
        const int maximum = shown ? PositionSliderMaximum(times.start, times.end, times.embeddedPlayer) : 0;
        // The range is kept at least 1 wide even when nothing is shown. The value counts from the
        // start of the play range: start 1000 and position 4000 give 3000, clamped to the maximum.
        m_positionSlider->SetRange(0, std::max(1, maximum));
        m_positionSlider->SetValue(std::clamp(times.position - times.start, 0, std::max(0, maximum)));
    }
}

// Outside the bar's event handlers: asking the command update from one of them would
// search the bar's handler table again while it is being searched.
void CPlayBar::OnInternalIdle()
{
    CCVBar::OnInternalIdle();
    ShowPanicPressed();
}

void CPlayBar::ShowPanicPressed()
{
    bool changed = false;
    for (int slot = 0; slot < kCueBarSlotCount; ++slot) {
        wxAuiToolBarItem* tool = FindTool(MapCommandId(kPanicCommands[slot]));
        if (!tool)
            continue;
        wxUpdateUIEvent update(tool->GetId());
        update.SetEventObject(this);
        GetEventHandler()->ProcessEvent(update);
        // When no handler set a check the button counts as released.
        const bool pressed = update.GetSetChecked() && update.GetChecked();
        const int state = tool->GetState();
        // Just the checked bit changes; hover and other state bits keep their values.
        const int wanted = pressed ? state | wxAUI_BUTTON_STATE_CHECKED : state & ~wxAUI_BUTTON_STATE_CHECKED;
        if (wanted != state) {
            tool->SetState(wanted);
            changed = true;
        }
    }
    if (changed)
        Refresh(false);
}

bool CPlayBar::IsPanicPressed(int command) const
{
    const wxAuiToolBarItem* tool = FindTool(MapCommandId(command));
    return tool && (tool->GetState() & wxAUI_BUTTON_STATE_CHECKED) != 0;
}

void CPlayBar::OnRefreshTick()
{
    ShowNowPlayingPosition();
    // While a modal dialog runs the main window is disabled and gets no idle updates of
    // its controls; update the bar's controls here so the position display still moves.
    wxWindow* frame = GetMainFrameWindow();
    if (!frame)
        frame = wxGetTopLevelParent(this);
    if (frame && !frame->IsEnabled()) {
        DoIdleUpdate();
        UpdateWindowUI(wxUPDATE_UI_RECURSE);
        // Asked after the tick: the bar's own handlers are being searched while it runs.
        CallAfter([this] { ShowPanicPressed(); });
    }
}

void CPlayBar::OnTimer(wxTimerEvent&)
{
    OnRefreshTick();
}
