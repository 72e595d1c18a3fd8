/*
 * Keeps one process-wide list of callbacks, keyed by the view's address, and runs them when the
 * song library changes. The change can be queued as an event first; reason and index travel in it
 * unchanged. A view must unregister before it dies, because its callback stays listed until then.
 */
#include "frame/gui/SongViews.h"

#include <wx/window.h>

#include <algorithm>
#include <utility>
#include <vector>

wxDEFINE_EVENT(EVT_SONG_LIBRARY_CHANGED, wxCommandEvent);

namespace {

std::vector<std::pair<const void*, SongViewRefresh>>& SongViews()
{
    static std::vector<std::pair<const void*, SongViewRefresh>> views;
    return views;
}

} // namespace

void RegisterSongView(const void* view, SongViewRefresh refresh)
{
    // Registering the same view again replaces its callback and moves it to the end of the order,
    // so it is not told twice.
    UnregisterSongView(view);
    SongViews().emplace_back(view, std::move(refresh));
}

void UnregisterSongView(const void* view)
{
    auto& views = SongViews();
    views.erase(std::remove_if(views.begin(), views.end(), [view](const auto& v) { return v.first == view; }),
                views.end());
}

void RefreshSongViews(int reason, int index)
{
    // A view may unregister (or another register) while it is told: walk a copy and ask
    // each one still registered.
    const auto views = SongViews();
    for (const auto& [view, refresh] : views) {
        const auto& now = SongViews();
        if (std::any_of(now.begin(), now.end(), [v = view](const auto& e) { return e.first == v; }) && refresh)
            refresh(reason, index);
    }
}

void PostSongLibraryChangedEvent(wxWindow* target, int reason, int index)
{
    if (!target)
        return;
    auto* event = new wxCommandEvent(EVT_SONG_LIBRARY_CHANGED, ID_SONG_LIBRARY_CHANGED_MESSAGE);
    event->SetInt(reason);
    event->SetExtraLong(index);
    wxQueueEvent(target->GetEventHandler(), event);
}
