// Sync data on its way to a window: the private event 0x602 carries a kind and owns its
// buffer, which goes with the event once it has been handled.
#pragma once

#include "online/Synchora.h"
#include "online/gui/FinderEvents.h"

#include <wx/event.h>

#include <memory>

class CSynchoraDataEvent : public wxCommandEvent {
public:
    CSynchoraDataEvent(int kind, std::unique_ptr<CSynchoraBuffer> buffer);
    wxEvent* Clone() const override { return new CSynchoraDataEvent(*this); }
    int GetKind() const { return GetInt(); }
    // Null when none was given.
    const CSynchoraBuffer* GetBuffer() const { return m_buffer.get(); }

private:
    std::shared_ptr<const CSynchoraBuffer> m_buffer;
};

// Queues the data to the window (any thread).
void PostSynchoraData(wxEvtHandler* target, int kind, std::unique_ptr<CSynchoraBuffer> buffer);
// Sends it at once (user-interface thread); true when a handler took it.
bool SendSynchoraData(wxEvtHandler* target, int kind, std::unique_ptr<CSynchoraBuffer> buffer);
// The buffer of a sync-data event; null for one that carries none.
const CSynchoraBuffer* GetSynchoraBuffer(const wxCommandEvent& event);
