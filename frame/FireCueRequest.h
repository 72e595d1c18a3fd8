// A request to the script view to fire something: from the remote-control server, the
// cue editor, the scheduled-cue check or the report control. Queued to the view as an
// event, so a thread may send it and the view fires on its own turn.
#pragma once

#include <wx/event.h>

#include <cstdint>

class CItem;

struct CueFireRequest {
    enum Origin : int {
        Scheduled = 0,   // the scheduled-cue check and the report control: fire Entry
        Editor = 1,      // the cue editor: Entry straight to the output
        Remote = 4,      // the remote-control server: Command, or the cue and page
    };
    // Remote commands; Command 0 fires UniqueNumber at Page.
    enum Command : int32_t {
        ByCue = 0,
        PlayNext = -1,
        PlayPrevious = -2,
        Logo = -3,
        Black = -4,
        Bars = -5,
        StopAll = -6,
    };

    int origin = Scheduled;
    int32_t command = ByCue;
    // Kept apart, so cues from 65536 up are reached too.
    int32_t uniqueNumber = -1;
    int32_t page = 0;
    CItem* entry = nullptr;

    static CueFireRequest ForEntry(CItem* item, int origin = Scheduled);
    static CueFireRequest ForCue(int32_t uniqueNumber, int32_t page);
    static CueFireRequest ForCommand(int32_t command);
    // The remote word of the wire: -1 to -6 the commands, else the unique number in the
    // low 16 bits and the page in the high 16 bits.
    static CueFireRequest FromRemoteWord(int32_t word);
};

// Carries a CueFireRequest (GetPayload<CueFireRequest>()).
wxDECLARE_EVENT(EVT_FIRE_CUE_REQUEST, wxThreadEvent);
void PostFireCueRequest(wxEvtHandler* view, const CueFireRequest& request);
