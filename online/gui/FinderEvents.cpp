/*
 * Defines the events of the finder windows, with helpers to post a finder notification, show a
 * notice and load a library song.
 */
#include "online/gui/FinderEvents.h"

#include "base/GlobalHelpers.h"
#include "library/LyricArchive.h"
#include "library/OleDb.h"
#include "library/SongLibrary.h"
#include "library/SongLoadSave.h"

wxDEFINE_EVENT(EVT_FINDER_NOTIFY, wxCommandEvent);
wxDEFINE_EVENT(EVT_SONGLIST_ENTER, wxCommandEvent);
wxDEFINE_EVENT(EVT_SONGFINDER_SEARCH, wxCommandEvent);
wxDEFINE_EVENT(EVT_SYNCHORA_DATA, wxCommandEvent);
wxDEFINE_EVENT(EVT_SERVICE_AUTHORISED, wxCommandEvent);

void PostFinderNotify(wxEvtHandler* target, int code, long value, void* entry)
{
    if (!target)
        return;
    // The queue takes ownership of the event and deletes it after delivery. The entry travels as a
    // bare pointer, so it must outlive the wait.
    auto* event = new wxCommandEvent(EVT_FINDER_NOTIFY);
    event->SetInt(code);
    event->SetExtraLong(value);
    event->SetClientData(entry);
    wxQueueEvent(target, event);
}

void ShowNotAvailableYet(const wxString& what)
{
    ShowMessageBox(what + " is not available yet.", MB_OK | MB_ICONINFORMATION);
}

bool LoadFinderSong(CLyricItem& song, int record)
{
    // Only database exceptions become a report and false; others reach the caller.
    try {
        return LoadFromSongLibrary(song, TheSongLibrary().SongLibrarySession, record, true, false);
    } catch (const COLEDBException& error) {
        ReportLibraryErrors(error);
        return false;
    }
}
