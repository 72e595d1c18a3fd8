/*
 * Carries sync buffers to a window's handlers, queued or handled at once, and gives a handler a
 * checked way back to the buffer.
 */
#include "online/gui/SynchoraEvents.h"

CSynchoraDataEvent::CSynchoraDataEvent(int kind, std::unique_ptr<CSynchoraBuffer> buffer)
    : wxCommandEvent(EVT_SYNCHORA_DATA, WM_SYNCHORA_DATA), m_buffer(std::move(buffer))
{
    SetInt(kind);
}

void PostSynchoraData(wxEvtHandler* target, int kind, std::unique_ptr<CSynchoraBuffer> buffer)
{
    // The queue takes over the new event and deletes it; without a target the buffer is freed on
    // return.
    if (target)
        wxQueueEvent(target, new CSynchoraDataEvent(kind, std::move(buffer)));
}

bool SendSynchoraData(wxEvtHandler* target, int kind, std::unique_ptr<CSynchoraBuffer> buffer)
{
    if (!target)
        return false;
    CSynchoraDataEvent event(kind, std::move(buffer));
    return target->ProcessEvent(event);
}

const CSynchoraBuffer* GetSynchoraBuffer(const wxCommandEvent& event)
{
    const auto* data = dynamic_cast<const CSynchoraDataEvent*>(&event);
    return data ? data->GetBuffer() : nullptr;
}
