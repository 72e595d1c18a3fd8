// The grids of a cue's control command: the Command page of every cue (script control
// or sound control carried along with the cue) and the pages of the sound-control and
// script-control cues themselves. The sound items show in insertion order without
// categories; the schedule shows a twelve-hour time of day with its day period.
#pragma once

#include "cueeditor/grid/CommandRules.h"
#include "cueeditor/grid/gui/GridBuilder.h"

struct CLoopCommand;
class CLoopItem;
class CCustomItemSpinDayTime;

// Item string ids.
enum : unsigned {
    kCmdSoundControl = 60085, kCmdSound = 39916, kCmdAction = 39917, kCmdVolume = 39918, kCmdFade = 39919,
    kCmdFadeDuration = 39920, kCmdScheduled = 233, kCmdTimeOfDay = 39921, kCmdDayPeriod = 10239,
    kCmdPlayTimes = 39922, kCmdAdvanceTarget = 39923, kCmdScriptControl = 60084, kCmdTarget = 39925,
    kCmdAdvanceType = 10100, kCmdAdvanceDuration = 10101,
};

// The grid's two orders: 0 categorised, 2 insertion order without categories. The grid
// keeps the mode; builders add the items of the unsorted mode at the grid's top level.
enum GridSortMode : int { GridSortCategorized = 0, GridSortNone = 2 };
void SetPropertySort(wxPropertyGrid* grid, int mode);
int GetPropertySort(const wxPropertyGrid* grid);

// The default beep of a corrected entry; the count lets tests see it.
void CueEditorBeep();
int CueEditorBeepCount();

// The play-times value of an edit-and-list item: "Loop" 0, a typed number, -1 unreadable.
int32_t ReadPlayTimesText(const wxString& text);

// A builder whose unsorted items sit at the grid's top level, outside every category.
class CFlatItemsGridBuilder : public CCuePropertiesGridBuilder {
protected:
    wxPGProperty* FlatParent() const;
    // Takes the top-level items (not the categories) out of the grid.
    void RemoveFlatItems();
};

class CPropertiesCommandGridBuilder : public CFlatItemsGridBuilder {
public:
    CPropertiesCommandGridBuilder();
    ~CPropertiesCommandGridBuilder() override;

    void BuildContentCategory(wxString caption) override;
    void BuildInCategory(wxString caption) override;
    void BuildPlayCategory(wxString caption) override;
    void BuildOutCategory(wxString caption) override;
    void Build() override;
    void RefreshGrid() override;
    bool OnItemValueChanged(int code, wxPGProperty* item) override;

    const SoundTargetTable& GetSoundTargets() const { return m_sounds; }
    const ScheduleView& GetSchedule() const { return m_schedule; }

private:
    CLoopCommand* CueRecord() const;
    bool Shows(int kind) const;
    void WriteSchedule();

    wxPGProperty* m_fadeDuration = nullptr;
    wxPGProperty* m_volume = nullptr;
    wxPGProperty* m_sound = nullptr;
    CCustomItemSpinDayTime* m_timeOfDay = nullptr;
    wxPGProperty* m_dayPeriod = nullptr;
    wxPGProperty* m_advanceTarget = nullptr;
    wxPGProperty* m_playTimes = nullptr;
    int m_kind = -1;
    CLoopCommand* m_record = nullptr;
    ScheduleView m_schedule;
    SoundTargetTable m_sounds;
};

class CPropertiesSoundControlGridBuilder : public CFlatItemsGridBuilder {
public:
    void Build() override;
    bool OnItemValueChanged(int code, wxPGProperty* item) override;
    void BuildItems();

    const SoundTargetTable& GetSoundTargets() const { return m_sounds; }

private:
    CLoopItem* Cue() const;

    wxPGProperty* m_fadeDuration = nullptr;
    wxPGProperty* m_volume = nullptr;
    wxPGProperty* m_advanceType = nullptr;
    wxPGProperty* m_advanceDuration = nullptr;
    SoundTargetTable m_sounds;
};

class CPropertiesScriptControlGridBuilder : public CFlatItemsGridBuilder {
public:
    void Build() override;
    void RefreshGrid() override;
    bool OnItemValueChanged(int code, wxPGProperty* item) override;
    void BuildItems();

    const ScheduleView& GetSchedule() const { return m_schedule; }

private:
    CLoopItem* Cue() const;
    void WriteSchedule();

    wxPGProperty* m_target = nullptr;
    CCustomItemSpinDayTime* m_timeOfDay = nullptr;
    wxPGProperty* m_dayPeriod = nullptr;
    wxPGProperty* m_advanceTarget = nullptr;
    wxPGProperty* m_playTimes = nullptr;
    ScheduleView m_schedule;
};
