/*
 * Turns a cue entry, a cue number or a remote word into one request value, then hands it to the
 * view through the wx event queue. The request travels as the event's payload and carries the
 * entry as a bare pointer.
 */
#include "frame/FireCueRequest.h"

wxDEFINE_EVENT(EVT_FIRE_CUE_REQUEST, wxThreadEvent);

CueFireRequest CueFireRequest::ForEntry(CItem* item, int origin)
{
    CueFireRequest request;
    request.origin = origin;
    request.entry = item;
    return request;
}

CueFireRequest CueFireRequest::ForCue(int32_t uniqueNumber, int32_t page)
{
    CueFireRequest request;
    request.origin = Remote;
    request.uniqueNumber = uniqueNumber;
    request.page = page;
    return request;
}

CueFireRequest CueFireRequest::ForCommand(int32_t command)
{
    CueFireRequest request;
    request.origin = Remote;
    request.command = command;
    return request;
}

CueFireRequest CueFireRequest::FromRemoteWord(int32_t word)
{
    // Only -1 to -6 are commands; -7 goes on as cue 65529 at page 65535.
    if (word < 0 && word >= StopAll)
        return ForCommand(word);
    // Unsigned, so the shift brings in zeros: 131077 (0x20005) is cue 5 at page 2.
    const auto bits = static_cast<uint32_t>(word);
    return ForCue(static_cast<int32_t>(bits & 0xFFFF), static_cast<int32_t>(bits >> 16));
}

void PostFireCueRequest(wxEvtHandler* view, const CueFireRequest& request)
{
    if (!view)
        return;
    auto* event = new wxThreadEvent(EVT_FIRE_CUE_REQUEST);
    event->SetPayload(request);
    wxQueueEvent(view, event);
}
