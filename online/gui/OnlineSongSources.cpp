/*
 * Fills the song list from two online services, SongSelect and Planning Center Online, matching
 * what they return against the local library. InstallOnlineSongSources hooks these functions into
 * the list's fills and the OAuth code, so it has to run before a list shows such a source. A fill
 * configures the service's client first, then either asks for a request token and stops, or
 * fetches rows. Once access is granted, a posted event lets OnServiceAuthorised resume from the
 * search text kept in the list. The list can go away or change source during a request, so the
 * Planning Center functions hold it by weak reference and check it again afterwards.
 */
#include "online/gui/OnlineSongSources.h"

#include "base/GlobalHelpers.h"
#include "library/SongLoadSave.h"
#include "library/SongTable.h"
#include "model/LyricItem.h"
#include "online/OAuthClient.h"
#include "online/PlanningCenter.h"
#include "online/SongFinder.h"
#include "online/SongSelect.h"
#include "platform/Profile.h"
#include "online/gui/FinderEvents.h"
#include "online/gui/ListSong.h"

#include <wx/textdlg.h>
#include <wx/utils.h>
#include <wx/weakref.h>

namespace {

// Hands the search code its view of the library as two callbacks, so that code needs no library
// calls of its own. The modification time comes from loading the whole song, and a record that
// cannot be loaded gives 0.
SongLibraryLookup LibraryLookup()
{
    SongLibraryLookup lookup;
    lookup.findRecord = [](const wxString& title, const wxString& songId) { return FindSongRecordInLibrary(title, songId); };
    lookup.modificationTime = [](int record) {
        CLyricItem song;
        return LoadFromCueRecord(song, record) ? song.ModificationTime : int64_t{0};
    };
    return lookup;
}

// The same idea for plans, but songs are found by their Planning Center id. The time and author
// are filled in only when the record loads, so a reader has to test loaded before using them.
PlanningCenterLibrary PlanLibrary()
{
    PlanningCenterLibrary library;
    library.findRecord = [](const wxString& id) { return FindSongRecordByPCOSongId(id); };
    library.songData = [](int record) {
        LinkedSongData data;
        CLyricItem song;
        if (LoadFromCueRecord(song, record)) {
            data.loaded = true;
            data.modificationTime = song.ModificationTime;
            data.author = song.Author;
        }
        return data;
    };
    return library;
}

// Takes the installation values; false, after saying so, when the service is not set up.
bool ConfigureClient(COAuthClient& client, int serviceIndex, CListSong& list)
{
    client.Configure(serviceIndex, ReadServiceInstallation(serviceIndex));
    wxWeakRef<CListSong> target(&list);
    // The callback stays in the client after this call and may run when the list is gone. The weak
    // reference then tests false and the notice is dropped. The event is queued rather than
    // handled at once, so the list reacts only after the client's own call has returned.
    client.notifyWindow = [target](int index) {
        if (target) {
            wxCommandEvent event(EVT_SERVICE_AUTHORISED, WM_SERVICE_AUTHORISED);
            event.SetInt(index);
            target->GetEventHandler()->AddPendingEvent(event);
        }
    };
    if (client.IsSetUp())
        return true;
    ShowMessageBox(wxString::Format(LoadResString(65350), serviceIndex == 0 ? "SongSelect" : "Planning Center Online"),
                   MB_OK | MB_ICONINFORMATION);
    return false;
}

// The test to repeat after each request: the list still exists, still has a host, and that host
// still shows Planning Center. Without it, late replies would land in a list that has moved to
// another source.
bool ShowsPlanningCenter(const wxWeakRef<CListSong>& list)
{
    return list && list->GetHost() && list->GetHost()->GetListSourceKind() == FinderPlanningCenter;
}

void OnOrganization(CListSong& list, const wxString& reply)
{
    wxWeakRef<CListSong> target(&list);
    if (!ShowsPlanningCenter(target))
        return;
    IProfileValues* profile = GetOnlineServicesProfile();
    // Without a profile the exclusion text is simply empty.
    const wxString excluded = profile ? profile->GetProfileString("CantaSinger", "PCOExcludedFolders") : wxString();
    std::vector<PlanningCenterSourceLine> lines;
    COAuthClient& client = PlanningCenterOAuthClient();
    // Reading the organisation may need further requests, which go through the first callback; the
    // second reports whether the result is still wanted. The lines reach the host only if the
    // parse succeeded and the list is still there.
    const bool parsed = ReadOrganizationLines(
        reply, excluded,
        [&client](const std::string& path) {
            wxBusyCursor wait;
            return client.SignedGet(path, -1, -1, std::string());
        },
        [target] { return ShowsPlanningCenter(target); }, lines);
    if (parsed && target && target->GetHost())
        target->GetHost()->ShowPlanningCenterLines(lines);
}

// Lets the user grant access in the web browser and takes the verifier the service's
// out-of-band page shows.
void AuthoriseInBrowser(COAuthClient& client, const wxString& address, const wxString& caption)
{
    wxLaunchDefaultBrowser(address);
    // Spaces picked up when copying the code are trimmed from both ends. Cancelling gives an empty
    // string too, so both cases end without asking for a token.
    const wxString code = wxGetTextFromUser(LoadResString(65351), caption).Trim().Trim(false);
    if (code.empty())
        return;
    client.GetAccessToken(client.serviceIndex == 0 ? "/v1/oauth/access_token" : "/oauth/access_token", code.utf8_string());
}

} // namespace

void SearchSongSelect(CListSong& list, const wxString& text)
{
    COAuthClient& client = SongSearchOAuthClient();
    if (!ConfigureClient(client, 0, list))
        return;
    // Stored before the token test, because a search that has to wait for authorisation is later
    // run by OnServiceAuthorised from this member, not from the text parameter.
    list.SearchText = SongSelectSearchText(text);
    if (!client.LoadAccessToken()) {
        client.GetRequestToken("/v1/oauth/request_token");
        return;
    }
    // An empty text sends no request and only puts paging back to the start.
    if (!text.empty())
        OnServiceAuthorised(list, 0);
    else
        list.NextPageStart = 0;
}

void ContinueSongSelectSearch(CListSong& list)
{
    std::vector<std::unique_ptr<CSongListEntry>> rows;
    wxBusyCursor wait;
    // Rows are added only when the call reports success; the whole list is then sorted again, so
    // new rows mix with the earlier pages.
    if (CSongSelectSearch::NextPage(SongSearchOAuthClient(), list.SearchText, list.NextPageStart, LibraryLookup(), rows))
        list.AddRowsSorted(std::move(rows));
}

// Runs both after a fresh authorisation and directly from the fills when a token is already
// stored. For SongSelect it fetches the first result page, for any other index the organisation.
void OnServiceAuthorised(CListSong& list, int serviceIndex)
{
    if (serviceIndex == 0) {
        if (CSongSelectSearch::IsBusy())
            return;
        wxBusyCursor wait;
        std::vector<std::unique_ptr<CSongListEntry>> rows;
        CSongSelectSearch::FirstPage(SongSearchOAuthClient(), list.SearchText, list.NextPageStart, LibraryLookup(), rows);
        list.AddRowsSorted(std::move(rows));
        return;
    }
    // The organisation shares the search's busy flag: a second authorised notice or
    // click while it loads does nothing.
    if (CSongSelectSearch::IsBusy())
        return;
    COAuthClient& client = PlanningCenterOAuthClient();
    wxString reply;
    {
        // The flag stays up through OnOrganization as well, since that can send more requests, and
        // each early return lowers it by leaving the block.
        CSongSelectSearch::CBusyScope busy;
        wxBusyCursor wait;
        list.NextPageStart = 0;
        reply = client.SignedGet("/organization.xml", -1, -1, std::string());
        if (reply.empty())
            return;
        // Only a reply that begins with the error element leaves the block and goes on to the
        // token check below.
        if (reply.Left(6) != "<error") {
            OnOrganization(list, reply);
            return;
        }
    }
    // The authorisation runs after the flag is down.
    if (reply.Find("Unknown or previously rejected token") > 0)
        client.GetRequestToken("/oauth/request_token");
}

void FillFromPlan(CListSong& list, const wxString& planId)
{
    wxBusyCursor wait;
    if (planId.empty())
        return;
    COAuthClient& client = PlanningCenterOAuthClient();
    wxWeakRef<CListSong> target(&list);
    const wxString reply = client.SignedGet(("/plans/" + planId + ".xml").utf8_string(), -1, -1, std::string());
    // The user may have left Planning Center while the plan was loading; its rows are then not
    // even read.
    if (!ShowsPlanningCenter(target))
        return;
    std::vector<std::unique_ptr<CSongListEntry>> rows;
    ReadPlanRows(
        reply, [&client](const std::string& path) { return client.SignedGet(path, -1, -1, std::string()); },
        [target] { return ShowsPlanningCenter(target); }, PlanLibrary(), rows);
    // AddRows appends without sorting, which keeps the rows in the order ReadPlanRows made them.
    if (target)
        target->AddRows(std::move(rows));
}

// A service that is not set up gives false, since signing in could not start there.
bool ServiceNeedsSignIn(int serviceIndex)
{
    COAuthClient& client = serviceIndex == 0 ? SongSearchOAuthClient() : PlanningCenterOAuthClient();
    client.Configure(serviceIndex, ReadServiceInstallation(serviceIndex));
    return client.IsSetUp() && !client.LoadAccessToken();
}

// Gives up quietly with an empty string when the service is not set up or no token is stored; it
// never starts a sign-in.
std::string GetPlanningCenterChordChart(const wxString& arrangementId)
{
    COAuthClient& client = PlanningCenterOAuthClient();
    client.Configure(1, ReadServiceInstallation(1));
    if (!client.IsSetUp() || !client.LoadAccessToken())
        return std::string();
    return ReadChordChart(client.SignedGet(("/arrangements/" + arrangementId + ".xml").utf8_string(), -1, -1, std::string()));
}

void ImportSelectedSongSelectSong(CListSong& list)
{
    CSongListEntry* entry = list.GetFirstSelectedEntry();
    if (!entry)
        return;
    wxBusyCursor wait;
    ImportSongSelectSong(SongSearchOAuthClient(), *entry, LibraryLookup());
    // The list is virtual and draws from its entries, so the row has to be repainted to show what
    // the import changed in its entry.
    list.RefreshItem(list.GetFirstSelected());
}

void InstallOnlineSongSources()
{
    ListSongSourceFills& fills = GetListSongSourceFills();
    fills.songSelect = [](CListSong& list, const CSongSourceEntry&, const wxString& text) { SearchSongSelect(list, text); };
    fills.planningCenter = [](CListSong& list, const CSongSourceEntry& source) {
        COAuthClient& client = PlanningCenterOAuthClient();
        if (!ConfigureClient(client, 1, list))
            return;
        if (!client.LoadAccessToken()) {
            client.GetRequestToken("/oauth/request_token");
            return;
        }
        // The root source stands for the whole organisation; other sources of this fill carry a
        // plan id in Id.
        if (source.Kind == SourcePlanningCenterRoot)
            OnServiceAuthorised(list, 1);
        else
            FillFromPlan(list, source.Id);
    };
    fills.authorised = [](CListSong& list, int serviceIndex) { OnServiceAuthorised(list, serviceIndex); };
    fills.preview = [](CSongListEntry& entry) {
        wxBusyCursor wait;
        FetchLyricsPreview(SongSearchOAuthClient(), entry);
    };
    fills.moreSongSelect = [](CListSong& list) { ContinueSongSelectSearch(list); };
    SetOAuthAuthorisationWindow(&AuthoriseInBrowser);
    // Busy cursor calls are counted by wxWidgets, so each true has to be matched by one false, or
    // the wait cursor stays.
    SetOAuthWaitCursor([](bool busy) {
        if (busy)
            wxBeginBusyCursor();
        else
            wxEndBusyCursor();
    });
}
