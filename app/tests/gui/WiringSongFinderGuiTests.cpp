// The quick song deck as start-up connects it: the main window makes the Songs pane by
// its id, Clear History empties the finder's search history, and a changed library makes
// the finder read its song groups again.
#include "app/gui/SettingsDlg.h"
#include "app/gui/SettingsPage.h"
#include "app/gui/WiringSongFinder.h"
#include "base/GlobalHelpers.h"
#include "controls/gui/SmallControls.h"
#include "controls/gui/ControlHooks.h"
#include "frame/gui/FrameHooks.h"
#include "frame/gui/MainFrame.h"
#include "frame/gui/PaneHolder.h"
#include "frame/gui/ViewerPanes.h"
#include "output/ViewerProperties.h"
#include "impex/SongSearchFiles.h"
#include "impex/gui/ImpexResult.h"
#include "library/SongLibrary.h"
#include "library/SongLibrarySchema.h"
#include "library/SongTable.h"
#include "dialogs/library/SongGroupDialogs.h"
#include "library/tests/LibraryTestSupport.h"
#include "online/SongSelect.h"
#include "online/gui/PageSongFinder.h"
#include "online/gui/PaneVersel.h"
#include "platform/Profile.h"
#include "testsupport/EventPump.h"
#include "testsupport/TestEnvironment.h"
#include "testsupport/WindowTexts.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/combobox.h>
#include <wx/ffile.h>
#include <wx/frame.h>
#include <wx/panel.h>
#include <wx/listctrl.h>
#include <wx/timer.h>

#include <wx/aui/framemanager.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

// A fresh settings file and song library in a folder of the test's own, with the finder's
// connections installed as at start-up; every hook they set is given back after the test.
struct WiringSongFinder : ::testing::Test {
    void SetUp() override
    {
        dir = wxString::FromUTF8(testsupport::MakeTempDir("songfinder"));
        profile = std::make_unique<CProfileFile>(dir + "/settings.ini");
        SetControlsProfile(profile.get());
        ASSERT_TRUE(CreateSongLibraryFile(dir + "/Songs4.db"));
        TheSongLibrary().SongLibraryPath = dir + "/Songs4.db";
        UpgradeSongLibrarySchema(false);
        ASSERT_TRUE(TheSongLibrary().SongLibraryReady);
        InstallSongFinderConnections();
    }

    void TearDown() override
    {
        GetSettingsHooks().clearDeckHistories = nullptr;
        GetSongDialogHooks().showSongInFinders = nullptr;
        GetVerselPaneHooks() = VerselPaneHooks{};
        SongSearchDownloadMode = false;
        TheSongLibrary().Close();
        SetControlsProfile(nullptr);
    }

    wxString dir;
    std::unique_ptr<CProfileFile> profile;
};

// The main window's profiles and panes for a test: the Songs deck as the program makes it,
// the other decks and the clock as plain panes (only their places count here); all given
// back when it goes.
struct MainWindowPanes {
    MainWindowPanes()
    {
        GetFrameHooks().registry = &registry;
        GetFrameHooks().settings = &settings;
        for (int id : kStandIns)
            RegisterPaneClass(id, id, [](wxWindow* parent, int paneId) { return new wxPanel(parent, paneId); });
        RegisterPaneHolderClass();
        RegisterViewerPaneClass();
        GetViewerManager().LoadNames();
    }
    ~MainWindowPanes()
    {
        UnregisterPaneClass(PaneFirstViewer, PaneLastViewer);
        UnregisterPaneClass(PaneRightHolder, PaneRightHolder);
        UnregisterPaneClass(PaneLeftHolder, PaneLeftHolder);
        for (int id : kStandIns)
            UnregisterPaneClass(id, id);
        GetFrameHooks() = CFrameHooks{};
    }
    static constexpr int kStandIns[] = {PaneElements, PaneText, PaneBibles, PaneFiles, PaneCues, PaneWeb, PaneQuiver};
    CMemoryFrameProfile registry;
    CMemoryFrameProfile settings;
};

TEST_F(WiringSongFinder, SongsPaneHistoryAndLibraryChange)
{
    auto* manager = new CMyDocManager;
    auto* frame = new CMainFrame(manager, "main");
    SetMainFrameWindow(frame);
    wxWindow* window = frame->CreatePaneObject(PaneSongs);
    auto* pane = dynamic_cast<CPaneVersel*>(window);
    ASSERT_NE(pane, nullptr);
    ASSERT_NE(pane->GetFinder(), nullptr);
    CPageSongFinder* finder = pane->GetFinder();
    EXPECT_EQ(finder->GetSourceCombo()->GetCount(), 1u);

    finder->GetSearchBox()->SetValue("grace");
    finder->FindNow();
    ASSERT_EQ(finder->GetSearchBox()->GetCount(), 2u);
    GetSettingsHooks().clearDeckHistories();
    EXPECT_EQ(finder->GetSearchBox()->GetCount(), 1u);

    ASSERT_GT(AddSongGroup("Easter"), 0);
    auto* changed = new wxCommandEvent(EVT_SONG_LIBRARY_CHANGED, ID_SONG_LIBRARY_CHANGED_MESSAGE);
    changed->SetInt(2);
    wxQueueEvent(frame->GetEventHandler(), changed);
    EXPECT_TRUE(PumpUntil([&] { return finder->GetSourceCombo()->GetCount() == 2u; }));
    EXPECT_EQ(finder->GetSourceCombo()->GetString(1), "Easter");

    SetMainFrameWindow(nullptr);
    frame->Destroy();
    PumpEvents(20);
    delete manager;
}

// The library's count loses the words "in library" of the interface language, whose
// length differs: an English cut under Spanish would leave "...canciones en l".
TEST_F(WiringSongFinder, LibraryCountKeepsItsNumberInBothLanguages)
{
    const struct {
        int language;
        const char* text;
    } cases[] = {
        {LANGUAGE_ENGLISH, "Found 2 songs "},
        {LANGUAGE_SPANISH, "Se encontraron 2 canciones "},
    };
    auto* frame = new wxFrame(nullptr, wxID_ANY, "finder");
    auto* finder = new CPageSongFinder(-1, FinderDeck, frame);
    for (const auto& c : cases) {
        ASSERT_EQ(SelectProgramLanguage(c.language), c.language);
        finder->SetStatusText(2, 3);
        EXPECT_EQ(finder->GetStatusLabel()->GetLabel(), wxString::FromUTF8(c.text)) << c.language;
    }
    SelectProgramLanguage(LANGUAGE_ENGLISH);
    frame->Destroy();
    PumpEvents(5);
}

// A new user's main window on the common screen sizes, in the Standard layout it starts
// with: the Songs deck's list of found songs has rows in sight (the decks once shared a
// strip with the viewers and the clock too short for one row), and the viewers dock
// apart from the decks.
TEST_F(WiringSongFinder, TheSongsDeckListShowsRowsInTheDefaultLayout)
{
    ASSERT_GT(SaveTestSong("Amazing Grace", {}), 0);
    MainWindowPanes panes;

    for (const wxSize screen : {wxSize(1366, 768), wxSize(1920, 1080)}) {
        SCOPED_TRACE(testing::Message() << screen.x << "x" << screen.y);
        CMyDocManager manager;
        auto* frame = new CMainFrame(&manager, "main");
        SetMainFrameWindow(frame);
        // A maximised window under a window manager: the screen less its title bar.
        frame->SetSize(0, 0, screen.x, screen.y - 30);
        frame->Show();
        PumpEvents(200);
        frame->RestoreLayout();
        frame->SelectPaneTab(PaneSongs);
        PumpEvents(300);

        const wxAuiPaneInfo* songs = frame->FindDockingPane(PaneSongs);
        ASSERT_TRUE(songs && songs->IsShown() && songs->IsDocked());
        for (int id = PaneFirstViewer; id <= PaneLastViewer; ++id) {
            const wxAuiPaneInfo* viewer = frame->FindDockingPane(id);
            if (viewer && viewer->IsShown()) {
                EXPECT_NE(viewer->dock_direction, songs->dock_direction) << "viewer " << id << " shares the decks' side";
            }
        }
        auto* pane = dynamic_cast<CPaneVersel*>(frame->GetPane(PaneSongs));
        ASSERT_NE(pane, nullptr);
        CPageSongFinder* finder = pane->GetFinder();
        ASSERT_NE(finder, nullptr);
        finder->GetSearchBox()->SetValue("grace");
        finder->FindNow();
        CListSong* list = finder->GetList();
        ASSERT_TRUE(PumpUntil([&] { return list->GetItemCount() == 1; }));
        PumpEvents(200);
        EXPECT_TRUE(list->IsShownOnScreen());
        EXPECT_GE(list->GetCountPerPage(), 8) << "list " << list->GetClientSize().y << " px high";

        SetMainFrameWindow(nullptr);
        frame->Destroy();
        PumpEvents(20);
    }
}

// The main window with the Songs deck in the Spanish program, its layout saved by an
// English run: nothing of the string tables' English is left on it (the deck tabs, the
// search box's hint, the song list's headings, the title bar's hint, the tool bars' tips),
// and its command bar fits a 1920-wide window in both languages.
TEST_F(WiringSongFinder, TheSpanishMainWindowAndSongsDeckShowNoEnglish)
{
    ASSERT_GT(SaveTestSong("Amazing Grace", {}), 0);
    MainWindowPanes panes;

    for (const int language : {LANGUAGE_ENGLISH, LANGUAGE_SPANISH}) {
        SCOPED_TRACE(language == LANGUAGE_SPANISH ? "Spanish" : "English");
        ASSERT_EQ(SelectProgramLanguage(language), language);
        CMyDocManager manager;
        auto* frame = new CMainFrame(&manager, "main");
        SetMainFrameWindow(frame);
        frame->SetSize(0, 0, 1920, 1050);
        frame->Show();
        PumpEvents(200);
        frame->RestoreLayout();
        frame->SelectPaneTab(PaneSongs);
        PumpEvents(300);
        auto* pane = dynamic_cast<CPaneVersel*>(frame->GetPane(PaneSongs));
        ASSERT_NE(pane, nullptr);
        CPageSongFinder* finder = pane->GetFinder();
        ASSERT_NE(finder, nullptr);
        finder->FindNow();
        ASSERT_TRUE(PumpUntil([&] { return finder->GetList()->GetRowCount() == 1; }));
        finder->GetList()->SelectRow(0);
        PumpEvents(200);

        // Both bars whole, side by side in the window (the Spanish run restores the layout
        // an English run saved).
        for (const char* name : {"Standard", "PanicButtons"}) {
            const wxAuiPaneInfo& bar = wxAuiManager::GetManager(frame)->GetPane(name);
            ASSERT_TRUE(bar.IsOk()) << name;
            EXPECT_GE(bar.rect.width, bar.window->GetBestSize().x) << name << " is cut off";
            EXPECT_LE(bar.rect.GetRight(), frame->GetClientSize().x) << name << " ends outside the window";
        }
        if (language == LANGUAGE_SPANISH) {
            const std::vector<wxString> texts = testsupport::ShownTexts(frame);
            EXPECT_NE(std::find(texts.begin(), texts.end(), wxString::FromUTF8("(Buscar aquí)")), texts.end());
            const std::vector<wxString> left = testsupport::EnglishOfTheTables(texts);
            EXPECT_TRUE(left.empty()) << wxJoin(wxArrayString(left.size(), left.data()), '|');
        }
        // The layout is kept as at exit, in the language of the run.
        frame->SaveLayout(frame->SavePerspective());
        SetMainFrameWindow(nullptr);
        frame->Destroy();
        PumpEvents(20);
    }
    SelectProgramLanguage(LANGUAGE_ENGLISH);
}

// A song downloaded from the song service: its file is imported with the result list,
// and the first imported song is shown in the song finders.
TEST_F(WiringSongFinder, DownloadedSongFileComesInWithItsResultsAndShows)
{
    std::vector<wxString> shown;
    GetSongDialogHooks().showSongInFinders = [&](const wxString& title, const wxString& songId) {
        shown.push_back(title + "|" + songId);
    };

    const wxString file = dir + "/song.usr";
    wxFFile(file, "w").Write("[File]\r\nType=SongSelect Import File\r\nVersion=3.0\r\n[S A12345]\r\n"
                             "Title=How Great\r\nAuthor=Someone\r\nFields=Verse 1\r\nWords=First line\r\n");
    long resultRows = -1;
    wxTimer closer;
    closer.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        for (wxWindow* window : wxTopLevelWindows)
            if (auto* results = dynamic_cast<CImpexResult*>(window); results && results->IsModal()) {
                resultRows = results->GetMainList()->GetItemCount();
                results->EndModal(wxID_OK);
            }
    });
    closer.Start(40);
    ImportSongFileToLibrary(file);
    closer.Stop();

    EXPECT_EQ(resultRows, 1);
    EXPECT_EQ(CountRows(TheSongLibrary().SongLibrarySession, "SELECT count(*) FROM Songs WHERE Title='How Great'"), 1);
    EXPECT_EQ(shown, std::vector<wxString>{"How Great|SS-12345"});
}

} // namespace
