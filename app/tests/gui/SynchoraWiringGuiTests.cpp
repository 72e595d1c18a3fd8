// The Synchora station as start-up connects it: an announcement sent on the loopback
// interface reaches the engine through the main window's queue (0x602), the state's
// message reaches the message box pane, which opens itself when it is closed.
#include "app/AppOptions.h"
#include "app/Services.h"
#include "app/gui/WiringSongFinder.h"
#include "app/gui/WiringSynchora.h"
#include "controls/gui/ControlHooks.h"
#include "frame/gui/MainFrame.h"
#include "frame/gui/SongViews.h"
#include "library/SongGroups.h"
#include "library/SongLibrary.h"
#include "library/SongLibrarySchema.h"
#include "library/SongTable.h"
#include "dialogs/library/SongWizard.h"
#include "model/LyricItem.h"
#include "online/SynchoraEngine.h"
#include "online/SynchoraImport.h"
#include "online/gui/PaneVersel.h"
#include "online/gui/SynchoraEvents.h"
#include "online/gui/TextMessageControl.h"
#include "online/tests/FakeOnlineService.h"
#include "platform/Profile.h"
#include "testsupport/EventPump.h"
#include "testsupport/TestEnvironment.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/utils.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace {

// Two tests run the start-up connections against a real main frame. The first sends hand-built
// datagrams and follows each one from the socket through the event queue to the text message pane.
// The second lets a fake web service answer an account import and counts the dialogs, groups and
// reloads that come of it. Both work on shared globals such as the song library, the controls
// profile, the options and the pane hooks, so each puts back or resets these at its end. The frame
// has to be destroyed, and events pumped, before the document manager is deleted.
void Announce(uint16_t port, uint32_t sequence, const std::string& state)
{
    const int s = socket(AF_INET, SOCK_DGRAM, 0);
    in_addr loopback{};
    inet_pton(AF_INET, "127.0.0.1", &loopback);
    // Without this the system picks the outgoing interface from its routes, and the datagram could
    // miss a listener that joined the group on 127.0.0.1.
    setsockopt(s, IPPROTO_IP, IP_MULTICAST_IF, &loopback, sizeof loopback);
    // Six zero bytes lead, and the sequence number then fills bytes 2 to 5 in the machine's own
    // byte order. On a little-endian machine sequence 1 gives 00 00 01 00 00 00, followed by the
    // state text. The closing zero is appended as a character, so size() counts it and it is sent
    // too.
    std::string datagram(6, '\0');
    std::memcpy(&datagram[2], &sequence, 4);
    datagram += state + '\0';
    sockaddr_in group{};
    group.sin_family = AF_INET;
    group.sin_port = htons(port);
    inet_pton(AF_INET, kSynchoraGroup, &group.sin_addr);
    sendto(s, datagram.data(), datagram.size(), 0, reinterpret_cast<sockaddr*>(&group), sizeof group);
    close(s);
}

// The message goes in unescaped, so it must hold no XML markup characters. All other fields are
// fixed, so the same message gives the same text twice, which the repeat check relies on.
std::string State(const std::string& message)
{
    return "<StateSync><ProfileID>P1</ProfileID><Message>" + message +
           "</Message><CurrentOrderIndex>0</CurrentOrderIndex></StateSync>";
}

// A fresh song library in a temporary folder, the folder's name returned.
wxString FreshLibraryFolder(const char* hint)
{
    const wxString dir = wxString::FromUTF8(testsupport::MakeTempDir(hint));
    // EXPECT, not ASSERT: a failing ASSERT returns without a value, which does not compile in a
    // function that returns a string.
    EXPECT_TRUE(CreateSongLibraryFile(dir + "/Songs4.db"));
    // The upgrade call is given no path, so the library has to point at the new file first.
    TheSongLibrary().SongLibraryPath = dir + "/Songs4.db";
    UpgradeSongLibrarySchema(false);
    return dir;
}

TEST(WiringSynchora, AnnouncedMessageReachesTheMessageBox)
{
    const wxString dir = FreshLibraryFolder("synchora");
    CProfileFile profile(dir + "/settings.ini");
    // The controls are handed the address of a local object, so the pointer is set back to null
    // before this test returns.
    SetControlsProfile(&profile);

    const SynchoraStationSeam savedSeam = GetSynchoraStationSeam();
    // The seam is filled in before the listener starts. Announce takes its port from the same
    // place, so both ends agree on whichever port was free.
    GetSynchoraStationSeam().port = static_cast<uint16_t>(FreeLoopbackPort(SOCK_DGRAM));
    GetSynchoraStationSeam().interfaceAddress = "127.0.0.1";
    GetSynchoraStationSeam().pauseMs = 50;
    GetAppOptions().AllowConnect = 1;

    InstallSongFinderConnections();
    InstallSynchoraConnections();
    auto* manager = new CMyDocManager;
    auto* frame = new CMainFrame(manager, "main");
    SetMainFrameWindow(frame);
    wxTheApp->SetTopWindow(frame);
    frame->Show();
    ASSERT_NE(dynamic_cast<CPaneVersel*>(frame->CreatePaneObject(PaneSongs)), nullptr);
    ASSERT_EQ(GetAppServices().StartSynchoraListener(), ServiceStatus::Done);
    PumpEvents(100);

    // The message box does not exist yet: the first message makes it and opens it.
    Announce(GetSynchoraStationSeam().port, 1, State("Welcome"));
    // The listener has a thread of its own and its data comes in through the event queue, so
    // events must be pumped until the pane exists; a look straight after sending would come too
    // early.
    ASSERT_TRUE(PumpUntil([] { return CTextMessageControl::Current() != nullptr; }));
    CTextMessageControl* pane = CTextMessageControl::Current();
    EXPECT_EQ(pane->GetLogText(), "SY:Welcome\n");
    EXPECT_EQ(GetSynchoraEngine().GetMode(), 2);
    EXPECT_EQ(GetSynchoraEngine().GetProfileId(), "P1");
    // The wait above ends as soon as the pane object exists, so the queue gets another round
    // before the pane is expected to be open.
    PumpEvents(50);
    EXPECT_TRUE(frame->IsPaneOpen(PaneTextMessage));

    // Closed, it opens again at the next state, also when the message repeats.
    frame->ClosePane(PaneTextMessage);
    Announce(GetSynchoraStationSeam().port, 2, State("Welcome"));
    EXPECT_TRUE(PumpUntil([&] { return frame->IsPaneOpen(PaneTextMessage); }));
    // The repeated message opened the pane but was not logged again: one line, not two.
    EXPECT_EQ(pane->GetLogText(), "SY:Welcome\n");

    // A song the wizard saves with a Synchora id reaches the Songs pane as linked (kind 100).
    wxWindow* deck = frame->GetPane(PaneSongs);
    wxString linked;
    // Kept in a named variable because Unbind recognises a functor by its address; a second,
    // identical lambda would not match.
    const auto watch = [&](wxCommandEvent& event) {
        if (event.GetInt() == kSynchoraSongLinkedKind && GetSynchoraBuffer(event))
            linked = GetSynchoraBuffer(event)->ToString();
        // Skip passes the event on, so the watcher does not keep it from the pane's other
        // handlers.
        event.Skip();
    };
    deck->Bind(EVT_SYNCHORA_DATA, watch);
    ASSERT_TRUE(GetSongWizardHooks().tellQuickLyricsDeck);
    GetSongWizardHooks().tellQuickLyricsDeck("SY-GUID-7");
    EXPECT_TRUE(PumpUntil([&] { return linked == "SY-GUID-7"; }));
    // The watcher writes to a local string, while the pane lives on until the frame is destroyed.
    deck->Unbind(EVT_SYNCHORA_DATA, watch);

    // The queued event owns its buffer; one without a buffer changes nothing.
    PostSynchoraData(frame, kSynchoraStateKind, nullptr);
    // Posted after the event without a buffer, so once "Later" is in the log that one has been
    // dealt with and the queue still works.
    PostSynchoraData(frame, kSynchoraStateKind, std::make_unique<CSynchoraBuffer>(wxString(State("Later"))));
    EXPECT_TRUE(PumpUntil([&] { return pane->GetLogText().Contains("SY:Later"); }));

    SetMainFrameWindow(nullptr);
    frame->Destroy();
    // Destroy only marks a top-level window for deletion; the pumped events carry it out. Only
    // then can the listener's thread be expected to have ended.
    PumpEvents(20);
    EXPECT_FALSE(IsSynchoraMulticastThreadRunning());
    delete manager;
    GetVerselPaneHooks() = VerselPaneHooks{};
    GetAppOptions().AllowConnect = 0;
    GetSynchoraStationSeam() = savedSeam;
    TheSongLibrary().Close();
    SetControlsProfile(nullptr);
}

// The same import runs twice on one reply with three songs. The first run makes the group and the
// second finds it there, so dialogs go from three to six while the group and the reload stay at
// one.
TEST(WiringSynchora, ImportMakesTheSongGroupOnceAndHoldsTheWaitCursorOutsideItsDialog)
{
    const wxString dir = FreshLibraryFolder("synchora-import");
    CProfileFile profile(dir + "/settings.ini");
    SetControlsProfile(&profile);
    FakeOnlineService service;
    ASSERT_TRUE(service.Start());
    std::string songs;
    for (const char* id : {"A", "B", "C"})
        songs += std::string("<Song><SongID>") + id + "</SongID><SongTitle>T" + id +
                 "</SongTitle><Copyright>c</Copyright><Author>a</Author><CCLINumber>0042</CCLINumber>"
                 "<Lyrics>l</Lyrics><Notes>n</Notes><ModifiedDate>2024-05-01T10:20:30</ModifiedDate>"
                 "<CreateDate>2024-01-01T00:00:00</CreateDate></Song>";
    service.Answer("/Service.aspx?ServiceName=SongFetchWithLyricsByAccountID&AccountID=acc",
                   FakeReply(200, "<NewDataSet>" + songs + "</NewDataSet>"));
    const wxString savedServer = GetAppOptions().ServerURL;
    const wxString savedAccount = GetAppOptions().AccountID;
    // The host and the account must match the fake service and the "acc" in its path above, or the
    // import's request would not get the prepared answer.
    GetAppOptions().ServerURL = service.Host();
    GetAppOptions().AccountID = "acc";

    InstallSongFinderConnections();
    InstallSynchoraConnections();
    auto* manager = new CMyDocManager;
    auto* frame = new CMainFrame(manager, "main");
    AttachSynchoraToFrame(frame);
    int reloads = 0;
    frame->Bind(EVT_SONG_LIBRARY_CHANGED, [&](wxCommandEvent& event) {
        // The comparison adds 1 or 0, so only events carrying the value 2 count as reloads.
        reloads += event.GetInt() == 2;
        event.Skip();
    });

    // The operator skips every song; the wait cursor is taken back while each dialog
    // shows and put back between them.
    std::vector<bool> busyAtDialog;
    // Copied after the installation, so the copy holds the connected hooks. The replacement refers
    // to locals of this test and must be gone before they are.
    const SynchoraImportHooks wired = GetSynchoraImportHooks();
    GetSynchoraImportHooks().runDialog = [&](const CSynchoraSong&, CLyricItem& item, int&) {
        busyAtDialog.push_back(wxIsBusy());
        EXPECT_EQ(item.Groups, std::vector<wxString>{kSynchoraSongsGroup});
        return int(SynchoraSkip);
    };
    ImportSynchoraAccountSongs();
    EXPECT_EQ(busyAtDialog, (std::vector<bool>{false, false, false}));
    EXPECT_FALSE(wxIsBusy());
    ImportSynchoraAccountSongs();
    // A skipped song is not remembered as handled: the second import asks about all three again, 3
    // + 3 = 6.
    EXPECT_EQ(busyAtDialog.size(), 6u);

    std::vector<SongGroupRow> groups;
    ASSERT_TRUE(ReadSongGroups(groups));
    EXPECT_EQ(std::count_if(groups.begin(), groups.end(),
                            [](const SongGroupRow& row) { return row.Name == kSynchoraSongsGroup; }),
              1);
    // The finders reload their sources once, when the group was made.
    PumpEvents(50);
    EXPECT_EQ(reloads, 1);

    GetSynchoraImportHooks() = wired;
    frame->Destroy();
    PumpEvents(20);
    delete manager;
    GetVerselPaneHooks() = VerselPaneHooks{};
    GetAppOptions().ServerURL = savedServer;
    GetAppOptions().AccountID = savedAccount;
    TheSongLibrary().Close();
    SetControlsProfile(nullptr);
}

}   // namespace
