// The cue properties box's time-trigger editing: a three-column grid (At, Duration,
// Action) over the property-grid area while the Command page shows a time-trigger
// command, the edits of its time cells, and the control bar's time-trigger commands:
// clear, record live through the script view's recorder, convert into cue advances, and
// the fire menu 1019 whose entries do nothing. The bar also opens the Time Trigger window
// beside the box, whose commands the box carries out on the window.
#pragma once

#include "firing/TimeTriggerRecorder.h"

#include <memory>

class CCuePropertiesDialog2;
class CTBMTrigger;
class wxCommandEvent;
class wxGrid;
class wxGridEvent;
class wxUpdateUIEvent;
class wxWindow;
struct CueEditContext;

// The control bar's time-trigger commands.
enum TimeTriggerCommand : int {
    kTriggerClear = 30060, kTriggerFireMenu = 30061, kTriggerRecord = 30063, kTriggerRecordAlt = 30067,
    kTriggerConvert = 30070, kTriggerWindow = 30071,
};
constexpr int kTimeGridId = 1010;

class CTimeTriggerGrid : public ITimeTriggerRecordOwner {
public:
    CTimeTriggerGrid(CCuePropertiesDialog2& box, CueEditContext& context, wxWindow* area);
    ~CTimeTriggerGrid() override;
    CTimeTriggerGrid(const CTimeTriggerGrid&) = delete;
    CTimeTriggerGrid& operator=(const CTimeTriggerGrid&) = delete;

    // Shown on the Command page of a media copy whose command is a time trigger.
    void Refresh();
    void Fill();
    bool IsShown() const;
    bool IsRecording() const { return m_recording; }
    wxGrid* GetGrid() const { return m_grid; }

    void Clear();
    void Record();
    void Convert();
    // An edit of row `row` (from 1) and column `column` with the new value.
    void EditCell(int row, int column, int value);

    // The Time Trigger window of the copy, opened beside the box (or brought up).
    CTBMTrigger* OpenWindow();
    // Closes the box's Time Trigger window; keepData first takes its unsaved edits into
    // the copy (as Save does), otherwise they are dropped.
    void CloseWindow(bool keepData);
    // A command of the window's tool bar, carried out on it.
    void OnWindowCommand(CTBMTrigger& window, int id);

    // ITimeTriggerRecordOwner: the recording ended; the box shows again.
    void OnRecordingEnded() override;

private:
    void Create();
    bool Applies() const;
    void MarkModified();
    void OnCommand(wxCommandEvent& event);
    void OnUpdate(wxUpdateUIEvent& event);
    // The window's timeline becomes the copy's points; the box is then modified.
    void TakeWindowTimeline(CTBMTrigger& window);
    void ToggleWindowRecording(CTBMTrigger& window);

    CCuePropertiesDialog2& m_box;
    CueEditContext& m_context;
    wxWindow* m_area;
    wxGrid* m_grid = nullptr;
    bool m_recording = false;
    bool m_filling = false;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
