// The View Playlist dialog against a fake web service: the profile's playlists newest id
// first, the upcoming playlists when there are none, sorting by its headers, and what OK
// and Cancel hand back.
#include "controls/gui/OtherListControls.h"
#include "online/SynchoraEngine.h"
#include "online/gui/SYViewPlayListDlg.h"
#include "online/tests/FakeOnlineService.h"
#include "testsupport/EventPump.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/button.h>

namespace {

// Builds one playlist element; the tests join several inside a NewDataSet element to make an
// answer. The id, title and date are pasted in without escaping, so a & or < in them would break
// the XML. The default date is well formed, which lets a test spoil the date of a single row.
std::string Playlist(const std::string& id, const std::string& title,
                     const std::string& modified = "2024-05-01T10:20:30")
{
    return "<Playlist><PlaylistID>" + id + "</PlaylistID><PlaylistTitle>" + title +
           "</PlaylistTitle><ProfileID>P</ProfileID><Notes/><ModifiedDate>" + modified + "</ModifiedDate></Playlist>";
}

// Requested compares these strings with path, question mark and query joined, so the order of the
// parameters matters. The P must match the ProfileID in the state message of SetUp.
const char* const kSaved = "/Service.aspx?ServiceName=PlaylistFetchByProfileID&ProfileID=P";
const char* const kUpcoming = "/Service.aspx?ServiceName=PlaylistFetchUpcomingByProfileID&ProfileID=P";

class ViewPlaylistTest : public ::testing::Test {
protected:
    // The engine gets its profile from a state message, as if the service had sent it, and the
    // dialog's requests then carry ProfileID=P. The hooks are copied before serverUrl is replaced,
    // so that TearDown can put them back.
    void SetUp() override
    {
        ASSERT_TRUE(service.Start());
        savedHooks = GetSynchoraHooks();
        GetSynchoraHooks().serverUrl = [this] { return wxString(service.Host()); };
        const std::string state = "<StateSync><ProfileID>P</ProfileID><Message/>"
                                  "<CurrentOrderIndex>0</CurrentOrderIndex><Stations></Stations></StateSync>";
        CSynchoraBuffer buffer(static_cast<uint32_t>(state.size()), state.data());
        GetSynchoraEngine().OnServiceMessage(kSynchoraStateKind, &buffer);
    }
    void TearDown() override
    {
        // The dialog goes first, while the hooks still point at the running service. The engine
        // and the hooks are shared by the tests, so mode, state text and hooks are all reset here.
        dialog.reset();
        PumpEvents(10);
        GetSynchoraEngine().SetMode(0);
        GetSynchoraEngine().ClearLastStateText();
        GetSynchoraHooks() = savedHooks;
    }
    // Builds and fills a new dialog, replacing one left from an earlier call. The tests read the
    // rows right after it without pumping, so the answers have to be registered before this is
    // called.
    void Open()
    {
        dialog = std::make_unique<CSYViewPlayListDlg>(nullptr);
        dialog->InitForm();
    }
    std::vector<wxString> Column(int column) const
    {
        std::vector<wxString> texts;
        for (long row = 0; row < dialog->GetList()->GetItemCount(); ++row)
            texts.push_back(dialog->GetList()->GetItemText(row, column));
        return texts;
    }
    // Sends the list the event of a header click in place of a mouse. ProcessEvent returns after
    // the handlers have run, so the new order can be read on the next line.
    void ClickHeader(int column)
    {
        wxListEvent event(wxEVT_LIST_COL_CLICK, dialog->GetList()->GetId());
        event.SetEventObject(dialog->GetList());
        event.m_col = column;
        dialog->GetList()->GetEventHandler()->ProcessEvent(event);
    }
    // Leaves exactly the given rows selected, in whatever order they are named. The pump lets the
    // selection events reach the dialog before a test looks at OK.
    void SelectOnly(const std::vector<long>& rows)
    {
        CSortedListCtrl* list = dialog->GetList();
        for (long row = 0; row < list->GetItemCount(); ++row)
            list->SetItemState(row, 0, wxLIST_STATE_SELECTED);
        for (long row : rows)
            list->SetItemState(row, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
        PumpEvents(5);
    }
    bool Requested(const std::string& path)
    {
        for (const SeenRequest& request : service.Requests())
            if (request.path + "?" + request.query == path)
                return true;
        return false;
    }

    FakeOnlineService service;
    SynchoraHooks savedHooks;
    std::unique_ptr<CSYViewPlayListDlg> dialog;
};

TEST_F(ViewPlaylistTest, PlaylistsStandNewestIdFirstWithTheFirstSelected)
{
    service.Answer(kSaved, FakeReply(200, "<NewDataSet>" + Playlist("3", "Three") + Playlist("12", "Twelve") +
                                              Playlist("7", "Seven", "garbage") + "</NewDataSet>"));
    Open();
    // The ids compare as numbers: as text, newest first would give 7, 3, 12.
    EXPECT_EQ(Column(0), (std::vector<wxString>{"12", "7", "3"}));
    EXPECT_EQ(Column(1), (std::vector<wxString>{"Twelve", "Seven", "Three"}));
    // Row 1 is playlist 7, whose date was sent as "garbage"; the row stays and only its date text
    // changes.
    EXPECT_EQ(Column(2)[1], "Invalid DateTime");
    EXPECT_EQ(dialog->GetList()->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED), 0);
    EXPECT_TRUE(dialog->GetOkButton()->IsEnabled());
    EXPECT_FALSE(Requested(kUpcoming));

    // The id header clicked twice: ascending, then descending again.
    ClickHeader(0);
    EXPECT_EQ(Column(0), (std::vector<wxString>{"3", "7", "12"}));
    ClickHeader(0);
    EXPECT_EQ(Column(0), (std::vector<wxString>{"12", "7", "3"}));
}

TEST_F(ViewPlaylistTest, WithoutSavedPlaylistsTheUpcomingOnesAreShown)
{
    // An answer without playlists, and one that does not load.
    const FakeReply firsts[] = {FakeReply(200, "<NewDataSet/>"), FakeReply(404, "missing")};
    for (const FakeReply& first : firsts) {
        // Without this the second pass would find the upcoming request of the first and prove
        // nothing.
        service.ClearRequests();
        service.Answer(kSaved, first);
        service.Answer(kUpcoming, FakeReply(200, "<NewDataSet>" + Playlist("5", "Next week") + "</NewDataSet>"));
        Open();
        EXPECT_TRUE(Requested(kUpcoming));
        EXPECT_EQ(Column(1), std::vector<wxString>{"Next week"});
        EXPECT_TRUE(dialog->GetOkButton()->IsEnabled());
    }

    // Nothing anywhere: no rows and OK stays off.
    service.Answer(kUpcoming, FakeReply(500, "down"));
    // The saved playlists still answer 404 from the loop's last pass, so both requests fail now.
    Open();
    EXPECT_EQ(dialog->GetList()->GetItemCount(), 0);
    EXPECT_FALSE(dialog->GetOkButton()->IsEnabled());
}

TEST_F(ViewPlaylistTest, TitlesSortByCodeUnit)
{
    service.Answer(kSaved, FakeReply(200, "<NewDataSet>" + Playlist("1", "b") + Playlist("2", "B") +
                                              Playlist("3", "a") + Playlist("4", "A") + "</NewDataSet>"));
    Open();
    ClickHeader(1);
    // Capitals come before small letters: A is 65, B 66, a 97 and b 98. An order that ignored case
    // would put a before B.
    EXPECT_EQ(Column(1), (std::vector<wxString>{"A", "B", "a", "b"}));
    ClickHeader(1);
    EXPECT_EQ(Column(1), (std::vector<wxString>{"b", "a", "B", "A"}));
}

TEST_F(ViewPlaylistTest, OkTakesTheTopmostSelectedRowAndCancelNothing)
{
    service.Answer(kSaved, FakeReply(200, "<NewDataSet>" + Playlist("3", "Three") + Playlist("12", "Twelve") +
                                              Playlist("7", "Seven") + "</NewDataSet>"));
    Open();
    // The rows stand as 12, 7, 3, so rows 2 and 1 are Three and Seven. Row 2 is selected first,
    // yet row 1 is higher up and its playlist is the one handed back.
    SelectOnly({2, 1});
    EXPECT_TRUE(dialog->GetOkButton()->IsEnabled());
    // Queued before DoModal because that call blocks; the event loop it runs picks the call up.
    wxTheApp->CallAfter([this] { dialog->OnOK(); });
    EXPECT_EQ(dialog->DoModal(), 1);
    EXPECT_EQ(dialog->m_playlistId, "7");
    EXPECT_EQ(dialog->m_title, "Seven");

    SelectOnly({});
    EXPECT_FALSE(dialog->GetOkButton()->IsEnabled());

    // A new dialog opens with its first row selected, so the empty id and title below show that
    // Cancel ignores a selection.
    Open();
    wxTheApp->CallAfter([this] {
        wxCommandEvent cancel(wxEVT_BUTTON, wxID_CANCEL);
        dialog->GetEventHandler()->ProcessEvent(cancel);
    });
    EXPECT_EQ(dialog->DoModal(), 2);
    EXPECT_TRUE(dialog->m_playlistId.empty());
    EXPECT_TRUE(dialog->m_title.empty());
}

} // namespace
