// The control command record every cue carries: an action performed besides showing
// the cue (script or sound control, key out, a file action, a message dialog, or time
// triggers), chosen by ControlType.
#pragma once

#include "model/TimeTriggerSet.h"

#include <pugixml.hpp>
#include <wx/string.h>

#include <cstdint>
#include <vector>

class CArchive;

enum ControlTypeId : int32_t {
    ControlNone = -1,
    ControlScript = 0,
    ControlSound = 1,
    ControlKeyOut = 2,
    ControlFile = 3,
    ControlDialog = 4,
    ControlTimeTrigger = 5,
};

struct CLoopCommand {
    // Run-time members, neither stored nor exchanged.
    int32_t RuntimeValue = 0;
    int32_t ControlType = ControlNone;
    // group 0: script control
    int32_t PlayTimes = 0;
    int32_t Infinity = 1;
    int32_t StartActionAt = 0;   // ms after local midnight
    int32_t StartThrough = 0;    // ms after local midnight
    int32_t StartPending = 0;    // binary record only
    // group 1: sound control
    int32_t Action = 3;
    int32_t Volume = 10;
    int32_t bIsFade = 0;
    int32_t FadeTime = 2500;
    int32_t UID = -1;
    int32_t Page = -1;
    // group 3: file control
    int32_t TypeFileAction = -1;
    int32_t bAskMeFirst = 0;
    int32_t bAutoSave = 0;
    // group 4: dialog control
    wxString RuntimeText;        // run-time member
    wxString Message;
    wxString FilePath;
    int32_t CloseToEnd = 0;
    int32_t TimeCloseAfter = 0;
    int32_t MessageMode = 0;
    // group 2: key out
    int32_t TransNumber = 0;
    int32_t SubTrans = 0;
    int32_t Grain = 0;
    int32_t StepDelay = 0;
    int32_t Go = -2;
    // The Time Trigger window's timeline of the cue: its text and each point's duration
    // (ms). Run-time members: the stored form of the points is TBMTrigger.
    wxString TimelineText;
    std::vector<int32_t> TimelineDurations;
    // group 5
    TimeTriggerSet TBMTrigger;

    bool operator==(const CLoopCommand&) const = default;

    void Store(CArchive& ar, int version) const;
    void Load(CArchive& ar, int version);
    // The record's element `name`; the sound-control target reference goes into
    // `cueElement` (the element of the cue that holds the record).
    void ExchangeXml(const char* name, bool save, pugi::xml_node cueElement, int version);
};

// Sets the start times; StartThrough is kept when -1 is given. StartPending tells
// whether the end of the start window is still ahead today.
void SetStartTimes(CLoopCommand& record, int32_t startActionAt, int32_t startThrough);
// Name of the record's control type ("none", "Script control" ...); empty for others.
wxString GetControlTypeName(const CLoopCommand& record);
