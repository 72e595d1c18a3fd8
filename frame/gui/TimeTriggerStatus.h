// The time-trigger status panel: the points of the running (or recording) cue with the
// passed ones in green, the elapsed time and the cue's title; and its small recorder
// window with Rec, Pause, Stop and Play Next, whose commands go to the panel.
#pragma once

#include "firing/FireNotify.h"
#include "firing/TimeTriggerManager.h"
#include "firing/TimeTriggerRecorder.h"
#include "platform/gui/DialogOwner.h"

#include <wx/dialog.h>
#include <wx/panel.h>

#include <functional>

class CCueFireManager;
class CIconButton;
class wxGrid;
class wxStaticText;

enum TimeTriggerStatusId : int {
    IdTriggerStatusStop = 1365,
    IdTriggerStatusGrid = 1010,
    IdTriggerStatusTitle = 1207,
    IdRecorderRec = 30063,
    IdRecorderPause = 30069,
    IdRecorderStop = 30064,
    IdRecorderPlayNext = 30068,
};

// Recorder button states: bit 1 Rec, 2 Pause, 4 Stop, 8 Play Next.
constexpr unsigned kRecorderIdle = 4;
constexpr unsigned kRecorderArmedPaused = 5;
constexpr unsigned kRecorderRecording = 14;

class CTBMRecordControlDlg : public COwnerPlaced<wxDialog> {
public:
    CTBMRecordControlDlg() = default;
    bool Create(wxWindow* owner);
    void SetState(unsigned bits);
    unsigned GetState() const { return m_state; }
    CIconButton* GetButton(int id) const;

private:
    void OnButton(wxCommandEvent& event);
    void OnClose(wxCloseEvent& event);

    wxWindow* m_owner = nullptr;
    unsigned m_state = 0;
};

class CTBMStatusDlg : public wxPanel,
                      private ITimeTriggerViewCallBack,
                      private IFireNotifyHandler,
                      public CTimeTriggerRecorder {
public:
    CTBMStatusDlg() = default;
    ~CTBMStatusDlg() override;
    bool Create(wxWindow* parent);

    // Where the panel finds the script's fire manager (and through it the runner and the
    // script); by default the script view's.
    using FireManagerSource = std::function<CCueFireManager*()>;
    static void SetFireManagerSource(FireManagerSource source);

    virtual void SetSet(TimeTriggerSet* set, int32_t cue);

    // Recorder interface.
    void SetOwner(ITimeTriggerRecordOwner* owner, TimeTriggerSet* set, int32_t cue) override;
    bool StartRecording(int32_t cue) override;
    void StopRecording() override;
    CTimeTriggerManager* GetManager() override;

    // Commands of the recorder window and the Stop button.
    void OnRec();
    void OnPause();
    void OnPlayNext();
    void OnStop();

    // The last row whose time has passed (-1 none); passed rows turn green.
    int HighlightRows(int32_t elapsed);

    wxGrid* GetGrid() const { return m_grid; }
    wxString GetElapsedText() const;
    wxString GetTitleText() const { return m_title; }
    CTBMRecordControlDlg* GetRecorderWindow() const { return m_recorder; }
    TimeTriggerSet* GetShownSet() const { return m_set; }
    bool IsArmed() const { return m_armed; }
    bool IsPaused() const { return m_paused; }

    // Reached through the runner and the fire list; public for the hosts' tests.
    void OnElapsed(int32_t ms) override;
    void OnTriggersChanged(const CTimeTriggerItemInfo* first, const CTimeTriggerItemInfo* last, int flag) override;
    void OnRunStateChanged() override;
    void SetTriggers(int32_t cue, TimeTriggerSet* set) override;
    void OnItemFired(int sourceId, int32_t uniqueNumber, int32_t page) override;

private:
    CCueFireManager* GetFireManager() const;
    void FillGrid();
    void BuildTitle(int32_t cue);
    void SetElapsedText(const wxString& text);
    void OnCommand(wxCommandEvent& event);

    wxGrid* m_grid = nullptr;
    CIconButton* m_stop = nullptr;
    wxStaticText* m_elapsed = nullptr;
    wxStaticText* m_titleText = nullptr;
    CTBMRecordControlDlg* m_recorder = nullptr;
    TimeTriggerSet* m_set = nullptr;
    int32_t m_shownCue = -1;
    wxString m_title;
    wxString m_media;
    bool m_armed = false;
    bool m_paused = false;
    bool m_clearOnRecord = true;
};
