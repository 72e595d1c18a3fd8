// The Time Trigger window: a cue's time points as rows of start time, duration and
// action, edited under the timeline's rules; its tool bar commands belong to the cue
// editor that owns it, which also drives recording. Its tool bar, the menus of the user's
// own on it, its options and the commands' keys are customised in the customize sheet.
// One window per owner window.
#pragma once

#include "firing/TimeTriggerTimeline.h"
#include "frame/gui/CustomizeBars.h"

#include <wx/frame.h>
#include <wx/timer.h>

class CCueFireManager;
class CCVBar;
class CMainItem;
class wxAuiToolBar;
class wxComboBox;
class wxGrid;
class wxGridEvent;

enum TimeTriggerEditorId : int {
    IdTriggerClearGrid = 30060,
    IdTriggerBrowseAction = 30061,
    IdTriggerSave = 30062,
    IdTriggerRecord = 30063,
    IdTriggerStop = 30064,
    IdTriggerCueCommand = 30067,
    IdTriggerPlayNext = 30068,
    IdTriggerCustomize = 35001,
    IdTriggerTickTimer = 200,
    IdTriggerForwardTimer = 210,
};

// Sent to the owner window: GetInt() 0 after the modified flag changed, 2 when the
// window closes.
wxDECLARE_EVENT(EVT_TIME_TRIGGER_NOTIFY, wxCommandEvent);
// Sent by timer 210 to the window held for it.
wxDECLARE_EVENT(EVT_TIME_TRIGGER_TICK, wxCommandEvent);

class CTBMTrigger : public wxFrame, public ICustomizeBars, private ICustomizeKeys {
public:
    CTBMTrigger() = default;
    ~CTBMTrigger() override;
    bool Create(wxWindow* parent, CMainItem* item, CCueFireManager* fireManager);

    void SetCue(CMainItem* item, CCueFireManager* fireManager);
    CMainItem* GetCue() const { return m_item; }
    CCueFireManager* GetFireManager() const { return m_fireManager; }

    void SetModified(bool modified);
    bool IsModified() const { return m_modified; }
    void ClearGrid();
    // Adds the row of the next point; fromModel rows take their times from the timeline.
    bool AddPointRow(bool fromModel = false);
    void LoadGrid();

    TriggerTimeline& Timeline() { return m_timeline; }
    void SetTimeline(const TriggerTimeline& timeline) { m_timeline = timeline; }
    // Applies an edit of a start (column 0) or duration (column 2) cell; false and a
    // message box with the rule's text when the timeline refuses it.
    bool ApplyCellEdit(int row, int col, int32_t ms);
    // One second of recording (timer 200).
    void RecordingTick();

    // Set by the cue editor.
    bool Recording = false;
    bool Paused = false;
    bool Saved = false;
    int32_t Elapsed = 0;
    wxWindow* TickTarget = nullptr;   // receives EVT_TIME_TRIGGER_TICK from timer 210

    // Whether a tool bar command is enabled in the current state.
    bool IsCommandEnabled(int id) const;
    // Brings the tool bar's buttons and the record button's face up to the current state
    // (done at idle time too).
    void RefreshCommands();
    int GetTimeBaseData() const;
    // The time base the chosen entry stands for (the clock for the animations' entries).
    int32_t GetTimeBase() const;
    wxGrid* GetGrid() const { return m_grid; }
    wxAuiToolBar* GetTriggerToolBar() const;
    wxComboBox* GetTimeBaseCombo() const { return m_timeBase; }
    wxString GetStatusText() const;
    void StartTickTimer() { m_tick.Start(1000); }
    void StartForwardTimer(wxWindow* target, int ms)
    {
        TickTarget = target;
        m_forward.Start(ms);
    }
    void StopTickTimer() { m_tick.Stop(); }

    // ICustomizeBars: the one tool bar (place 1) with the window's commands; the time
    // base box stays at its end.
    wxTopLevelWindow* GetBarsWindow() override { return this; }
    std::vector<Category> GetCategories() const override;
    wxString CommandLabel(int command) const override;
    int GetBarCount() const override { return 1; }
    wxString GetBarTitle(int bar) const override;
    CCVBar* GetBar(int bar) const override;
    std::vector<int> GetBarCommands(int bar) const override;
    bool InsertBarCommand(int bar, int command, int index) override;
    bool MoveBarCommand(int bar, int from, int to) override;
    bool InsertBarSeparator(int bar, int index) override;
    bool RemoveBarEntry(int bar, int index) override;
    void ResetBar(int bar) override;
    std::vector<int> GetUserMenus() const override;
    wxString GetUserMenuTitle(int menu) const override { return m_userMenus.GetTitle(menu); }
    bool RenameUserMenu(int menu, const wxString& title) override;
    std::vector<int> GetUserMenuCommands(int menu) const override { return m_userMenus.GetCommands(menu); }
    bool InsertUserMenuCommand(int menu, int command, int index) override;
    bool MoveUserMenuCommand(int menu, int from, int to) override { return m_userMenus.Move(menu, from, to); }
    bool RemoveUserMenuCommand(int menu, int command) override { return m_userMenus.Remove(menu, command); }
    bool InsertUserMenuSeparator(int menu, int index) override { return m_userMenus.InsertSeparator(menu, index); }
    bool RemoveUserMenuEntry(int menu, int index) override { return m_userMenus.RemoveEntry(menu, index); }
    CommandBarOptions GetBarOptions() const override { return m_barOptions; }
    void SetBarOptions(const CommandBarOptions& options) override;
    ICustomizeKeys* GetCommandKeys() override { return this; }
    void DisableAllButBars(std::vector<wxWeakRef<wxWindow>>& disabled) override;
    // The user's menu as its button drops it down.
    wxMenu* BuildUserMenu(int menu) const;

private:
    // ICustomizeKeys: the keys run the commands as the tool bar's buttons do.
    std::vector<wxString> GetKeys(int command) const override { return m_keys.GetKeys(command); }
    int FindCommand(const wxString& key) const override { return m_keys.FindCommand(key); }
    bool AssignKey(int command, const wxString& key) override;
    bool RemoveKey(int command, const wxString& key) override;
    void ResetKeys() override;

    // Lays the tool bar out anew from its list of commands.
    void RebuildToolBar();
    // A command's tip by the bar's options: its name, with its key when asked for.
    wxString ToolTip(int command, const wxString& name) const;

    void InitGrid();
    void FillTimeBase();
    void WriteRow(int row);
    void RefreshTimes();
    void ShowTarget(int32_t cue, int32_t page);
    void UpdateRecordFace();
    void LayoutChildren();
    void OnTool(wxCommandEvent& event);
    void OnUpdateTool(wxUpdateUIEvent& event);
    void OnCellChanged(wxGridEvent& event);
    void OnSelectCell(wxGridEvent& event);
    void OnClose(wxCloseEvent& event);
    void OnTimer(wxTimerEvent& event);

    CMainItem* m_item = nullptr;
    CCueFireManager* m_fireManager = nullptr;
    bool m_modified = false;
    int m_lastSelection = -1;
    wxGrid* m_grid = nullptr;
    int m_pointRows = 0;
    CCVBar* m_toolbar = nullptr;
    std::vector<int> m_barCommands;
    CUserMenuSet m_userMenus;
    CommandBarOptions m_barOptions;
    CCommandKeys m_keys;
    int m_pauseFaceShown = -1;   // the record button's face: 1 Pause, 0 Record, -1 not yet set
    wxComboBox* m_timeBase = nullptr;
    bool m_loading = false;
    TriggerTimeline m_timeline;
    std::vector<std::pair<int32_t, int32_t>> m_targets;   // cue and page of each row
    wxTimer m_tick{this, IdTriggerTickTimer};
    wxTimer m_forward{this, IdTriggerForwardTimer};
};

// The registry of open windows, one per owner window.
CTBMTrigger* GetTimeTriggerWindow(CMainItem* item, CCueFireManager* fireManager, wxWindow* parent, bool create);
CTBMTrigger* FindTimeTriggerWindow(wxWindow* parent);
void CloseTimeTriggerWindow(CCueFireManager* fireManager, wxWindow* parent, bool keepModified);
