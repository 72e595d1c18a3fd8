// The quick song deck with its finder page over a song library made in the test: the
// search with Enter, the chosen song's tiles firing a page, the column styles, the
// registry's requery, the compact page's notices, the row colours and drops.
#include "base/CommandIds.h"
#include "controls/gui/ControlHooks.h"
#include "controls/gui/SmallControls.h"
#include "firing/FiringHost.h"
#include "frame/gui/ReportView.h"
#include "frame/tests/gui/DroppedFiles.h"
#include "library/LyricArchive.h"
#include "library/SongSearch.h"
#include "library/SongTable.h"
#include "library/tests/LibraryTestSupport.h"
#include "model/LyricItem.h"
#include "model/TextItem.h"
#include "online/gui/Chapters.h"
#include "online/gui/FinderEvents.h"
#include "online/gui/ListSong.h"
#include "online/gui/PageSongFinder.h"
#include "online/gui/PaneVersel.h"
#include "platform/Profile.h"
#include "testsupport/EventPump.h"
#include "testsupport/ScreenGrab.h"

#include <gtest/gtest.h>
#include <wx/aui/auibar.h>
#include <wx/frame.h>
#include <wx/menu.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <memory>
#include <set>

namespace {

// Drives the song deck, its finder page and the song list through the events, commands and notices
// that use would cause, over a library made for each test. A recording firing host notes every
// fire, so the tests can check what was fired and also that nothing was. The profile, the firing
// host, the error handler and the pane's hooks are global; the fixture clears them once its window
// is gone. Many results come through posted events, so the tests pump until a condition holds
// before they go on. The last two tests build a bare list with rows of their own.
class RecordingHost : public CQuietFiringHost {
public:
    struct Fire {
        wxString title;
        int page;
        int source;
        int sourceId;
    };
    std::vector<Fire> fires;
    bool FireItem(CMainItem* item, int source, wxEvtHandler*, uint32_t, int, int sourceId) override
    {
        auto* song = dynamic_cast<CLyricItem*>(item);
        // A cue that is not a lyric is recorded with an empty title, and a missing cue with page
        // -2, so an unexpected fire still shows up in the list.
        fires.push_back({song ? song->SongTitle : wxString(), item ? item->CurrentPage : -2, source, sourceId});
        return true;
    }
};

class SongFinderTest : public LibraryTest {
protected:
    void SetUp() override
    {
        LibraryTest::SetUp();
        MessageBoxTestMode::Enable(true);
        profile = std::make_unique<CProfileFile>(dir + "/settings.ini");
        // The controls get a plain pointer while the fixture keeps ownership, so TearDown has to
        // reset it before the profile goes.
        SetControlsProfile(profile.get());
        SetFiringHost(&firing);
        OpenNewLibrary();
        // Later numbers rest on these songs: only the first contains "grace", its title sorts to
        // row 0, and its three stanzas make three tiles.
        AddSong("1", "Amazing Grace", {"Amazing grace how sweet", "Twas grace that taught", "When we've been there"});
        AddSong("2", "Holy Holy Holy", {"Lord God almighty"});
        AddSong("3", "Be Thou My Vision", {"O Lord of my heart"});
        // The handler captures the fixture, so it must not stay registered after TearDown.
        SetLibraryErrorsHandler([this](const COLEDBException&) { ++libraryErrors; });
    }
    void TearDown() override
    {
        // Destroy only schedules the deletion. The pumping after it lets the windows go while the
        // hooks, the firing host and the profile they may use are still there. A test that
        // destroyed its frame itself has set the pointer to null.
        if (frame)
            frame->Destroy();
        PumpEvents(20);
        GetVerselPaneHooks() = VerselPaneHooks{};
        SetFiringHost(nullptr);
        SetControlsProfile(nullptr);
        SetLibraryErrorsHandler(nullptr);
        LibraryTest::TearDown();
    }
    // Stores a song with one verse row and one play order row for each stanza, and returns its
    // record. Verse numbers count from 1 and positions from 0, so the third stanza gets number 3
    // at position 2.
    int AddSong(const char* id, const char* title, const std::vector<const char*>& stanzas)
    {
        const int record =
            InsertSongRecord(wxString::FromUTF8(id), wxString::FromUTF8(title), "", "", "", "", "", 0, 0, 0, "");
        EXPECT_GT(record, 0);
        int number = 1;
        int position = 0;
        for (const char* text : stanzas) {
            EXPECT_TRUE(InsertVerseRow(nullptr, record, 0, number, wxString::FromUTF8(text), false));
            InsertPlayOrderRow(record, 0, number++, position++);
        }
        return record;
    }
    // Opens the deck and waits for its first fill. The wait expects exactly the three songs of
    // SetUp, so a test that wants more songs adds them after this call.
    void OpenPane()
    {
        frame = new wxFrame(nullptr, wxID_ANY, "songs", wxDefaultPosition, wxSize(520, 640));
        pane = new CPaneVersel(frame, 5013);
        frame->Show();
        pane->OnInitialUpdate();
        finder = pane->GetFinder();
        ASSERT_NE(finder, nullptr);
        PumpUntil([&] { return finder->GetList()->GetRowCount() == 3; });
    }

    std::unique_ptr<CProfileFile> profile;
    RecordingHost firing;
    // The frame belongs to the toolkit, and the pane and finder go with it. After a Destroy all
    // three pointers are stale until OpenPane sets them again.
    wxFrame* frame = nullptr;
    CPaneVersel* pane = nullptr;
    CPageSongFinder* finder = nullptr;
    int libraryErrors = 0;
};

TEST_F(SongFinderTest, EnterSearchesOnceAndTheChosenSongsTileFiresItsPage)
{
    OpenPane();
    EXPECT_EQ(finder->GetStatusLabel()->GetLabel(), "Found 3 songs in library");
    EXPECT_EQ(finder->GetSourceCombo()->GetString(0), "(Entire Library)");
    EXPECT_EQ(finder->GetList()->GetHeaderImage(1), ImageSortUp);

    int searches = 0;
    // This handler runs ahead of those bound earlier, and Skip passes the event on to them.
    // Without it the count would swallow the search and the list would keep its three rows.
    finder->Bind(EVT_SONGFINDER_SEARCH, [&](wxCommandEvent& e) {
        ++searches;
        e.Skip();
    });
    CSearchComboBox* box = finder->GetToolBarSearchBox();
    box->SetValue("grace");
    wxKeyEvent enter(wxEVT_KEY_DOWN);
    enter.m_keyCode = WXK_RETURN;
    enter.SetEventObject(box);
    EXPECT_FALSE(box->GetEventHandler()->ProcessEvent(enter) && enter.GetSkipped());
    ASSERT_TRUE(PumpUntil([&] { return finder->GetList()->GetRowCount() == 1; }));
    // Gives a second search the time to arrive, otherwise the count of 1 could be read too early.
    PumpEvents(50);
    EXPECT_EQ(searches, 1);
    EXPECT_EQ(finder->GetStatusLabel()->GetLabel(), "Found 1 song in library");
    // Entry 0 is the fixed placeholder, so the newest search text stands at 1.
    EXPECT_EQ(finder->GetSearchBox()->GetString(1), "grace");

    finder->GetList()->SelectRow(0);
    ASSERT_TRUE(PumpUntil([&] { return finder->GetSections()->GetTileCount() == 3; }));
    ASSERT_TRUE(PumpUntil([&] { return pane->GetDeckItem()->SongTitle == "Amazing Grace"; }));
    EXPECT_EQ(finder->GetDragButton()->GetLabel(), "Amazing Grace");

    finder->ShowSectionsView();
    // Tiles count from 0, so this is the third stanza, and its page button has to fire page 2.
    CChapterOFSong* tile = finder->GetSections()->GetTile(2);
    ASSERT_NE(tile, nullptr);
    wxCommandEvent click(wxEVT_BUTTON, kChapterPageButton);
    click.SetEventObject(tile->GetPageButton());
    tile->GetPageButton()->GetEventHandler()->ProcessEvent(click);
    ASSERT_TRUE(PumpUntil([&] { return !firing.fires.empty(); }));
    EXPECT_EQ(firing.fires.back().title, "Amazing Grace");
    EXPECT_EQ(firing.fires.back().page, 2);
    EXPECT_EQ(firing.fires.back().sourceId, kVerselFireSource);
    // The fired tile alone has look 2, and its page button turns blue.
    EXPECT_EQ(tile->GetLook(), 2);
    EXPECT_EQ(finder->GetSections()->GetTile(0)->GetLook(), 0);
    EXPECT_EQ(tile->GetPageButton()->GetFace(), *wxBLUE);

    // A click in a tile's text fires nothing; its number button makes the page the deck's
    // current page without firing: tile 2 stays marked (yellow), tile 0 is current (black).
    const size_t fired = firing.fires.size();
    CChapterOFSong* first = finder->GetSections()->GetTile(0);
    // The press, the release and the double click are each sent, so that no part of a click can
    // fire unnoticed.
    for (wxEventType type : {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP, wxEVT_LEFT_DCLICK}) {
        wxMouseEvent press(type);
        press.SetEventObject(first->GetTextBox());
        first->GetTextBox()->GetEventHandler()->ProcessEvent(press);
    }
    wxCommandEvent number(wxEVT_BUTTON, kChapterGoTo);
    number.SetEventObject(first->GetNumberButton());
    first->GetNumberButton()->GetEventHandler()->ProcessEvent(number);
    ASSERT_TRUE(PumpUntil([&] { return pane->GetDeckItem()->GetCurrentPage(false) == 0; }));
    // A fire posted late would arrive here, before the counts are compared.
    PumpEvents(50);
    EXPECT_EQ(firing.fires.size(), fired);
    EXPECT_EQ(first->GetNumberButton()->GetLabel(), "1");
    // Look 1 covers the current tile as well as the one that stays marked, so only the caption
    // colours tell the two apart.
    EXPECT_EQ(first->GetLook(), 1);
    EXPECT_EQ(first->GetCaptionButton()->GetFace(), *wxBLACK);
    EXPECT_EQ(first->GetCaptionButton()->GetTextColour(), *wxWHITE);
    EXPECT_EQ(tile->GetLook(), 1);
    EXPECT_EQ(tile->GetCaptionButton()->GetFace(), *wxYELLOW);
}

TEST_F(SongFinderTest, TheSearchBoxsPlaceholderIsAHintThatTypingReplaces)
{
    OpenPane();
    CSearchComboBox* box = finder->GetToolBarSearchBox();
    // The fixed first entry stays in the list, but the box shows it only as its hint.
    EXPECT_EQ(box->GetString(0), "(Search Here)");
    EXPECT_EQ(box->GetHint(), "(Search Here)");
    EXPECT_EQ(box->GetValue(), "");
    EXPECT_EQ(finder->GetSearchBox()->GetValue(), "");

    // Typed where the caret is, as a click into the box and typing would: the words are the
    // whole search text.
    box->SetFocus();
    // Were the placeholder real text, the caret would now stand in its middle: 13 characters give
    // position 6, and typing would make "(Searcgraceh Here)". With an empty box the position is 0.
    box->SetInsertionPoint(box->GetLastPosition() / 2);
    box->WriteText("grace");
    EXPECT_EQ(box->GetValue(), "grace");
    wxKeyEvent enter(wxEVT_KEY_DOWN);
    enter.m_keyCode = WXK_RETURN;
    enter.SetEventObject(box);
    box->GetEventHandler()->ProcessEvent(enter);
    ASSERT_TRUE(PumpUntil([&] { return finder->GetList()->GetRowCount() == 1; }));
    // The history's copy in the bar keeps the search text, not the placeholder.
    PumpEvents(20);
    EXPECT_EQ(box->GetValue(), "grace");

    // Choosing the placeholder entry again empties the box and finds every song.
    box->SetSelection(0);
    // Setting the selection in code raises no event, so the test sends the one that a choice by
    // hand would cause.
    wxCommandEvent chosen(wxEVT_COMBOBOX, box->GetId());
    chosen.SetInt(0);
    chosen.SetEventObject(box);
    box->GetEventHandler()->ProcessEvent(chosen);
    EXPECT_EQ(box->GetValue(), "");
    ASSERT_TRUE(PumpUntil([&] { return finder->GetList()->GetRowCount() == 3; }));
    box->WriteText("holy");
    EXPECT_EQ(box->GetValue(), "holy");
}

TEST_F(SongFinderTest, StoredColumnStyleAndRequeryOfGroupPagesOnly)
{
    // Neither value is one of the styles 1 and 2 used here, and both have to come up as the single
    // column. The value is stored before the pane opens, so each needs a new pane.
    for (const char* stored : {"0", "3"}) {
        profile->WriteProfileString("Versel", "ColumnStyle", stored);
        OpenPane();
        EXPECT_EQ(finder->GetColumnStyle(), 1) << stored;
        EXPECT_TRUE(finder->GetList()->IsShown());
        EXPECT_FALSE(finder->GetSections()->IsShown());
        frame->Destroy();
        // Keeps TearDown from destroying the same frame again if OpenPane is not reached.
        frame = nullptr;
        PumpEvents(20);
    }
    profile->WriteProfileString("Versel", "ColumnStyle", "2");
    OpenPane();
    EXPECT_EQ(finder->GetColumnStyle(), 2);
    EXPECT_TRUE(finder->GetList()->IsShown());
    EXPECT_TRUE(finder->GetSections()->IsShown());
    EXPECT_GE(finder->GetSections()->GetPosition().x, finder->GetList()->GetRect().GetRight() + 8);

    AddSong("4", "New Song", {"new words"});
    // With true as the last argument a finder on the entire library is passed over: it keeps 3
    // rows though the library now holds 4 songs.
    CPageSongFinderContainer::RequeryAll(wxString(), wxString(), true);
    EXPECT_EQ(finder->GetList()->GetRowCount(), 3);
    // With false the finder is filled again, and the song given by title and id is selected.
    CPageSongFinderContainer::RequeryAll("New Song", "4", false);
    EXPECT_EQ(finder->GetList()->GetRowCount(), 4);
    EXPECT_EQ(finder->GetList()->GetFirstSelectedEntry()->Title, "New Song");
}

TEST_F(SongFinderTest, TheDeckMenuSwitchesColumnsAndTheAdvancedBarAndKeepsItsMarks)
{
    OpenPane();
    wxWindow* advancedBar = finder->GetTemplateCombo()->GetParent();
    // Choose sets the menu's mark and ExecuteMenuCommand changes the view. Every switch below
    // makes both calls in this order, as the mark and the view have to agree afterwards.
    pane->MenuState().Choose(kDeckMenuDualColumn);
    pane->ExecuteMenuCommand(kDeckMenuDualColumn);
    EXPECT_EQ(finder->GetColumnStyle(), 2);
    EXPECT_TRUE(finder->GetSections()->IsShown());
    EXPECT_TRUE(pane->MenuState().IsChecked(kDeckMenuDualColumn));
    pane->MenuState().Choose(kDeckMenuSingleColumn);
    pane->ExecuteMenuCommand(kDeckMenuSingleColumn);
    EXPECT_EQ(finder->GetColumnStyle(), 1);
    EXPECT_FALSE(pane->MenuState().IsChecked(kDeckMenuDualColumn));

    const bool shown = advancedBar->IsShown();
    pane->MenuState().Choose(kDeckMenuAdvancedBar);
    pane->ExecuteMenuCommand(kDeckMenuAdvancedBar);
    // The right side comes down to the item's mark: the bar is shown exactly when the item is
    // checked. The next check adds that the command really changed something.
    EXPECT_EQ(advancedBar->IsShown(), !pane->MenuState().IsChecked(kDeckMenuAdvancedBar) ? false : true);
    EXPECT_NE(advancedBar->IsShown(), shown);

    int context = -1;
    // Stands in for the help window and keeps the topic number asked for.
    GetSongFinderHooks().showHelp = [&](int c) { context = c; };
    pane->ExecuteMenuCommand(kDeckMenuHelp);
    EXPECT_EQ(context, 12);
    // The template options menu (its commands lie above the toolkit's menu ids) offers
    // Help with Templates, which opens the templates topic.
    GetSongFinderHooks().templateMenuAnswer = [](const wxMenu& menu) {
        // The hook answers in place of a user at the menu: the id of the item to pick, or
        // wxID_NONE if the item is missing or disabled. In that case context would keep the 12 of
        // the deck's help and the check for 45 would fail.
        for (const wxMenuItem* item : menu.GetMenuItems())
            if (item->GetItemLabelText() == "Help with Templates")
                return item->IsEnabled() ? item->GetId() : int(wxID_NONE);
        return int(wxID_NONE);
    };
    wxCommandEvent options(wxEVT_TOOL, MapCommandId(kFinderTemplateOptions));
    advancedBar->ProcessWindowEvent(options);
    EXPECT_EQ(context, 45);
    // The hooks are global and one of them refers to a local variable, so both are cleared before
    // the test ends.
    GetSongFinderHooks().templateMenuAnswer = nullptr;
    GetSongFinderHooks().showHelp = nullptr;
}

TEST_F(SongFinderTest, CompactPageNeverPostsARowChoice)
{
    frame = new wxFrame(nullptr, wxID_ANY, "picker", wxDefaultPosition, wxSize(400, 400));
    std::vector<int> codes;
    // Bound before the page is created, so the notice of the page's first search is caught as
    // well.
    frame->Bind(EVT_FINDER_NOTIFY, [&](wxCommandEvent& e) { codes.push_back(e.GetInt()); });
    auto* page = new CPageSongFinder(1, FinderCompact, frame);
    frame->Show();
    ASSERT_TRUE(PumpUntil([&] { return page->GetList()->GetRowCount() == 3; }));
    EXPECT_EQ(page->GetList()->GetListKind(), 1);
    EXPECT_EQ(page->GetList()->GetColumnCount(), 2);
    page->GetList()->SelectRow(1);
    // The focus notice proves that the selection was handled. Pumping on after it gives a row
    // choice the time to appear, without which its absence would prove nothing.
    PumpUntil([&] { return std::count(codes.begin(), codes.end(), FinderFocusChanged) > 0; });
    PumpEvents(50);
    EXPECT_NE(std::find(codes.begin(), codes.end(), FinderSearched), codes.end());
    EXPECT_EQ(std::find(codes.begin(), codes.end(), FinderRowChosen), codes.end());
    EXPECT_EQ(page->GetToolBarSearchBox(), nullptr);
    // No menu on the picker's list.
    EXPECT_EQ(page->GetListMenuId(), 0);
}

TEST_F(SongFinderTest, SelectedRowIsDrawnOnTheProgramsBlue)
{
    OpenPane();
    finder->GetList()->SelectRow(0);
    finder->GetList()->SetFocus();
    PumpEvents(200);
    wxWindow* rows = ListRowsWindow(finder->GetList());
    wxRect item;
    ASSERT_TRUE(finder->GetList()->GetItemRect(0, item));
    // The point lies 4 pixels inside the right edge of the Title column, where a short title
    // leaves only background to read.
    const int x = finder->GetList()->GetColumnWidth(0) + finder->GetList()->GetColumnWidth(1) - 4;
    // The item's rectangle is in the list's coordinates, the rows window lies below the header.
    const int y = item.y + item.height / 2 - finder->GetList()->ScreenToClient(rows->GetScreenPosition()).y;
    const wxColour blue = CListSong::SelectedBackground();
    wxColour seen;
    // A loaded display may paint the selection late: look again for a while.
    for (int attempt = 0; attempt < 20 && seen != blue; ++attempt) {
        if (attempt > 0)
            PumpEvents(100);
        const wxImage image = testsupport::GrabWindow(rows);
        ASSERT_TRUE(image.IsOk());
        seen = wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
    }
    EXPECT_EQ(seen.GetRGB(), blue.GetRGB()) << seen.GetAsString(wxC2S_HTML_SYNTAX) << " at " << x << "," << y;

    // Three clicks on Title: up, down, natural order. The header's picture of the Title
    // column, read from the screen: the triangle's widest row of fill lies at its foot
    // for up and at its top for down; the circle marker has a lighter fill.
    CListSong* list = finder->GetList();
    wxWindow* header = nullptr;
    // The header is found by elimination: it is the child window that is not the rows window.
    for (wxWindow* child : list->GetChildren())
        if (child != rows)
            header = child;
    ASSERT_NE(header, nullptr);
    // Reads the sort picture from the screen. Besides the three pictures it can return -1, when it
    // recognises none, and -2, when the window could not be grabbed.
    const auto readTitlePicture = [&]() -> int {
        const wxImage shot = testsupport::GrabWindow(header);
        if (!shot.IsOk())
            return -2;
        const int left = list->GetColumnWidth(0);
        const int right = std::min(shot.GetWidth(), left + list->GetColumnWidth(1));
        // Counts the dark grey pixels of each pixel row. A row gets an entry only when it has such
        // a pixel, so the first and last keys are the top and foot of the picture.
        std::map<int, int> arrowRows;
        int circle = 0;
        for (int y = 0; y < shot.GetHeight(); ++y)
            for (int x = left; x < right; ++x) {
                const wxColour pixel(shot.GetRed(x, y), shot.GetGreen(x, y), shot.GetBlue(x, y));
                if (pixel == wxColour(80, 80, 80))
                    ++arrowRows[y];
                else if (pixel == wxColour(160, 160, 160))
                    ++circle;
            }
        const auto widest = std::max_element(arrowRows.begin(), arrowRows.end(),
                                             [](const auto& a, const auto& b) { return a.second < b.second; });
        // The caption's smoothed letters give a few pixels of that grey too; a triangle
        // has a row of at least five.
        if (widest == arrowRows.end() || widest->second < 5)
            return circle > 0 ? ImageSortNone : -1;
        const int top = arrowRows.begin()->first;
        const int bottom = arrowRows.rbegin()->first;
        // The widest row is compared with both ends. With rows 10 to 14, a widest row at 14 gives
        // 4 > 0 and means up, while one at 10 gives 0 > 4 and means down.
        return widest->first - top > bottom - widest->first ? ImageSortUp : ImageSortDown;
    };
    // A loaded display repaints the header late: read again until the picture shows.
    const auto titlePicture = [&](int expected) {
        // No picture has the value -2, so at least one reading is made. The last reading is
        // returned even when it is the wrong one, so the failed check names it.
        int seen = -2;
        for (int attempt = 0; attempt < 20 && seen != expected; ++attempt) {
            header->Refresh();
            PumpEvents(100);
            seen = readTitlePicture();
        }
        return seen;
    };
    EXPECT_EQ(list->GetHeaderImage(1), ImageSortUp);
    EXPECT_EQ(titlePicture(ImageSortUp), ImageSortUp);
    list->SortByColumn(1);
    EXPECT_EQ(list->GetHeaderImage(1), ImageSortDown);
    EXPECT_EQ(titlePicture(ImageSortDown), ImageSortDown);
    list->SortByColumn(1);
    EXPECT_EQ(list->GetHeaderImage(1), ImageSortNone);
    EXPECT_EQ(titlePicture(ImageSortNone), ImageSortNone);
    EXPECT_EQ(list->GetSortMode(), 0);
}

TEST_F(SongFinderTest, FailedSearchIsReportedNotShownAsAShortList)
{
    OpenPane();
    // The table goes while the pane is open, so the next search fails in the database instead of
    // finding nothing.
    CDbStatement drop(Lib(), "DROP TABLE Songs");
    drop.Step();
    finder->Search(wxString(), wxString(), false);
    // The three rows of the earlier search must not stay either: the list is emptied, and the
    // handler set in SetUp hears of the failure once.
    EXPECT_EQ(finder->GetList()->GetRowCount(), 0);
    EXPECT_EQ(libraryErrors, 1);
}

TEST_F(SongFinderTest, DropsOfTextFiles)
{
    std::vector<std::pair<wxString, int>> imports;
    std::vector<size_t> offered;
    GetVerselPaneHooks().importSongTextFile = [&](const wxString& path, int kind, bool) {
        imports.emplace_back(path, kind);
        return true;
    };
    // Records how much text is offered and answers false, after which the file still reaches
    // importSongTextFile. A file with content therefore shows up in both lists.
    GetVerselPaneHooks().runLyricImport = [&](const wxString& text) {
        offered.push_back(text.length());
        return false;
    };
    OpenPane();
    const auto write = [&](const char* name, const std::string& bytes) {
        const wxString path = dir + "/" + name;
        // The stream is a temporary that closes at the end of the statement, so the bytes are on
        // disk before the file is dropped. Binary mode keeps them as given.
        std::ofstream(path.utf8_string(), std::ios::binary) << bytes;
        return path;
    };
    // An empty file counts as a handled drop, yet no import is started for it.
    EXPECT_TRUE(pane->DropFiles({write("empty.txt", "")}));
    EXPECT_TRUE(imports.empty());
    const wxString capital = write("SONG.TXT", "Title line\nverse");
    // The extension is matched without regard to case, and the path is handed on as it was
    // written.
    EXPECT_TRUE(pane->DropFiles({capital}));
    ASSERT_EQ(imports.size(), 1u);
    EXPECT_EQ(imports[0].first, capital);
    EXPECT_EQ(imports[0].second, 2);
    const wxString big = write("big.txt", std::string(12000, 'a'));
    EXPECT_TRUE(pane->DropFiles({big}));
    ASSERT_EQ(offered.size(), 2u);
    // Of the 12000 characters only the first 10000 are offered, while the import gets the path of
    // the file and so is not bound to the cut text.
    EXPECT_EQ(offered[1], 10000u);
    EXPECT_EQ(imports.back().first, big);

    // A dropped text goes through a private temporary file that is gone afterwards.
    wxString temporary;
    // The file exists only while the hook runs, so its presence is checked in here and its absence
    // after the call. Answering false shows that it is removed even when the import does not take
    // place.
    GetVerselPaneHooks().importSongTextFile = [&](const wxString& path, int, bool) {
        temporary = path;
        EXPECT_TRUE(wxFileExists(path));
        return false;
    };
    EXPECT_TRUE(pane->DropText("Some words"));
    EXPECT_FALSE(temporary.empty());
    EXPECT_FALSE(wxFileExists(temporary));
}

TEST_F(SongFinderTest, DraggedTextCuesAreTakenAsSongsOtherCuesAsTheDeckDecides)
{
    std::vector<int> imported;
    GetVerselPaneHooks().importSongsFromCues = [&](const std::vector<CMainItem*>& cues) {
        imported.push_back(static_cast<int>(cues.size()));
    };
    OpenPane();
    const CTextItem text;
    const CLyricItem lyric;
    struct Case { const char* name; const CMainItem* cue; wxDragResult effect; };
    const Case cases[] = {
        {"text cue", &text, wxDragCopy},
        {"lyric cue", &lyric, wxDragNone},
    };
    for (const Case& c : cases) {
        auto data = DragData({c.cue});
        EXPECT_EQ(pane->OnDragOver(data.get(), 0, wxPoint(5, 5)), c.effect) << c.name;
    }
    auto data = DragData({&text});
    // This answer tells the framework to go on to OnDrop, which does the work. The test makes both
    // calls in that order.
    EXPECT_EQ(pane->OnDropEx(data.get(), wxDragCopy, wxDragCopy, wxPoint(5, 5)), DROPEX_USE_DROP);
    EXPECT_TRUE(pane->OnDrop(data.get(), wxDragCopy, wxPoint(5, 5)));
    // The expected list has the single element 1: one call of the hook, with one cue.
    EXPECT_EQ(imported, std::vector<int>{1});
}

TEST_F(SongFinderTest, FiredPagesSkipHiddenBlanksAndTheBrokenSongBecomesBrokenCue)
{
    OpenPane();
    CLyricItem* deck = pane->GetDeckItem();
    deck->Slides.RemoveAll();
    // Six pages, of which the one at index 2 is a hidden blank, marked by its kind together with
    // Sub.
    for (int i = 0; i < 6; ++i) {
        CVerse page(i == 2 ? SlideBlank : SlideVerse);
        page.Sub = i == 2 ? 1 : 0;
        deck->Slides.Add(page);
    }
    // The tiles leave the hidden page out: shown pages 0, 1, 2, 3, 4 are stored pages 0, 1, 3, 4,
    // 5, so 3 becomes 4. The value -1, for no page, stays as it is.
    EXPECT_EQ(pane->ToStoredPageIndex(3), 4);
    EXPECT_EQ(pane->ToStoredPageIndex(-1), -1);
    deck->SongTitle = "Deck";
    pane->OnFinderNotify(FinderFirePage, -1, nullptr);
    ASSERT_FALSE(firing.fires.empty());
    EXPECT_EQ(firing.fires.back().page, 0);
    const size_t fired = firing.fires.size();
    pane->OnFinderNotify(FinderToolCommand, 40007, nullptr);
    // Going to a page moves the deck without firing. Index 1 lies before the hidden page, so it is
    // the same in both counts.
    pane->OnFinderNotify(FinderGoToPage, 1, nullptr);
    EXPECT_EQ(firing.fires.size(), fired);
    EXPECT_EQ(deck->CurrentPage, 1);

    // A song whose stanzas are of no known kind does not load.
    const int broken = InsertSongRecord("9", "Broken", "", "", "", "", "", 0, 0, 0, "");
    ASSERT_TRUE(InsertVerseRow(nullptr, broken, 77, 1, "x", false));
    // The requery also selects the new song, which is how its entry is found next.
    CPageSongFinderContainer::RequeryAll("Broken", "9", false);
    CSongListEntry* entry = finder->GetList()->GetFirstSelectedEntry();
    ASSERT_NE(entry, nullptr);
    ASSERT_EQ(entry->Title, "Broken");
    MessageBoxTestMode::Clear();
    // For a chosen row the number is the version of the list's rows, not a page index as in the
    // page notices above. The pane uses it to tell whether the row still belongs to the list.
    pane->OnFinderNotify(FinderRowChosen, finder->GetList()->GetRowsVersion(), entry);
    EXPECT_EQ(deck->SongTitle, "Broken cue");
    EXPECT_FALSE(MessageBoxTestMode::Shown().empty());

    // A row of a song that is not in the library gives an empty cue with its online title.
    std::vector<std::unique_ptr<CSongListEntry>> unlinked;
    unlinked.push_back(std::make_unique<CSongListEntry>("Sync title", "", -1, 0));
    unlinked.back()->Online().OnlineText = "Online Song";
    // Taken before the move, which hands the entry over to the list and leaves this vector without
    // it. The entry itself keeps its address.
    CSongListEntry* row = unlinked.back().get();
    finder->GetList()->AddRows(std::move(unlinked));
    MessageBoxTestMode::Clear();
    pane->OnFinderNotify(FinderRowChosen, finder->GetList()->GetRowsVersion(), row);
    EXPECT_EQ(deck->SongTitle, "Online Song");
    EXPECT_EQ(deck->Slides.GetSize(), 0);
    // Unlike the song that failed to load, a song that is merely not linked brings up no message.
    EXPECT_TRUE(MessageBoxTestMode::Shown().empty());
    // A row posted before a refill is left alone, even where a new row took its address.
    CPageSongFinderContainer::RequeryAll(wxString(), wxString(), false);
    PumpEvents(50);
    const wxString before = deck->SongTitle;
    const long version = finder->GetList()->GetRowsVersion();
    // The row passed here is a real one of the current list, so only the older version number can
    // make the pane refuse it.
    pane->OnFinderNotify(FinderRowChosen, version - 1, finder->GetList()->GetEntry(1));
    EXPECT_EQ(deck->SongTitle, before);
}

TEST_F(SongFinderTest, AnEditAppliedInTheBoxShowsTheSavedSongAndTellsThePane)
{
    OpenPane();
    CListSong* list = finder->GetList();
    list->SelectRow(0);
    ASSERT_TRUE(PumpUntil([&] { return finder->GetSections()->GetTileCount() == 3; }));
    CLyricItem* deck = pane->GetDeckItem();
    ASSERT_TRUE(PumpUntil([&] { return deck->SongTitle == "Amazing Grace"; }));

    // The box saved the song (a new time), then hands its copy back.
    CLyricItem saved;
    ASSERT_TRUE(LoadFromSongLibrary(saved, Lib(), list->GetFirstSelectedEntry()->Record, true, false));
    // A fixed time serves as a mark: once the deck shows it, the saved song has reached the pane.
    saved.ModificationTime = 1700000000;
    ASSERT_TRUE(SaveSongToLibrary(saved, false));
    // The tiles are emptied first, so the three counted below can only come from the update.
    finder->ShowSections(nullptr, -1);
    ASSERT_EQ(finder->GetSections()->GetTileCount(), 0);
    SendUpdateCueFromCopy(finder, saved.UniqueNumber, saved);
    EXPECT_EQ(finder->GetSections()->GetTileCount(), 3);
    // The tiles are filled during the call itself, but the deck hears of the change through posted
    // events and has to be waited for.
    EXPECT_TRUE(PumpUntil([&] { return deck->ModificationTime == 1700000000; }));

    // Nothing selected: nothing to show.
    list->SetItemState(0, 0, wxLIST_STATE_SELECTED);
    PumpEvents(20);
    finder->ShowSections(nullptr, -1);
    SendUpdateCueFromCopy(finder, saved.UniqueNumber, saved);
    EXPECT_EQ(finder->GetSections()->GetTileCount(), 0);
}

TEST_F(SongFinderTest, FindingWithASynchoraPlaylistChosenSwitchesToTheSynchoraKind)
{
    OpenPane();
    ASSERT_EQ(finder->GetSourceKind(), FinderStandard);
    wxComboBox* combo = finder->GetSourceCombo();
    const unsigned index = combo->Append("SY: Sunday", new CSongSourceEntry(SourceSynchoraPlaylist, "42"));
    combo->SetSelection(static_cast<int>(index));
    finder->FindNow();
    EXPECT_EQ(finder->GetSourceKind(), FinderSynchora);
    // The switch of kind must not lose the choice. It is compared by its text, wherever the entry
    // now stands.
    EXPECT_EQ(finder->GetSourceCombo()->GetStringSelection(), "SY: Sunday");

    // A library entry keeps the Standard kind.
    finder->SetSourceKind(FinderStandard, true);
    finder->GetSourceCombo()->SetSelection(0);
    finder->FindNow();
    EXPECT_EQ(finder->GetSourceKind(), FinderStandard);
    EXPECT_EQ(finder->GetList()->GetRowCount(), 3);
}

// A library search hands the list its songs' records and the list reads the texts of the
// rows it shows: every row, the row chosen after the fill and the sorts are those of the
// rows read whole.
TEST_F(SongFinderTest, ALibraryListReadsItsRowsWhenShownAndKeepsEveryRowAndChoice)
{
    // More rows than the list reads in one go.
    BeginTransaction(Lib());
    // Every seventh song is a Hymn and every third has "the river", so the searches split the rows
    // differently: 5 gives "Song 5" with "Lord of all", 21 gives "Hymn 21" with "the river".
    for (int i = 0; i < 80; ++i)
        AddSong(wxString::Format("S-%03d", i).utf8_str(), wxString::Format(i % 7 ? "Song %d" : "Hymn %d", i).utf8_str(),
                {i % 3 ? "Lord of all" : "the river"});
    // The same title and id but for case: the choice goes by case too.
    AddSong("S-005", "song 5", {"Lord"});
    CommitTransactionFlags(Lib(), false, 2, 0);
    frame = new wxFrame(nullptr, wxID_ANY, "songs", wxDefaultPosition, wxSize(400, 300));
    auto* list = new CListSong(frame, wxID_ANY);
    list->Init(0, true, 0);
    frame->Show();
    const CSongSourceEntry library(SourceLibrary, "");
    // The title and id name the song to select after the fill. A line break as the title asks for
    // the first song found, and an empty title for no selection.
    struct Case {
        const char* text;
        unsigned fields;
        const char* title;
        const char* id;
        const char* chosenTitle; // null: no row chosen
    } cases[] = {
        {"lord", SONG_SEARCH_LYRICS, "song 5", "S-005", "song 5"},
        {"lord", SONG_SEARCH_LYRICS, "Song 5", "S-005", "Song 5"},
        {"", SONG_SEARCH_TITLE, "\n", "", "Amazing Grace"},
        {"hymn", SONG_SEARCH_TITLE, "Song 5", "S-005", "Hymn 7"}, // not found: the first row
        {"river", SONG_SEARCH_LYRICS, "", "", nullptr},
    };
    // The cases run first in natural order and then sorted by title. Refresh keeps the sort, so
    // one click before the second round is enough.
    for (const int sorts : {0, 1}) {
        if (sorts) {
            list->SortByColumn(1);
            ASSERT_EQ(list->GetSortMode(), 1);
        }
        for (const Case& c : cases) {
            list->Refresh(c.text, c.fields, &library, wxString::FromUTF8(c.title), c.id);
            // The rows to compare with are read whole by a separate call and sorted in the same
            // mode. This vector owns them, and expected only holds pointers into it.
            auto whole = ReadLibraryRows(Lib(), c.text, c.fields, library, true);
            std::vector<CSongListEntry*> expected;
            for (auto& row : whole)
                expected.push_back(row.get());
            SortSongRows(expected, list->GetSortMode(), false);
            ASSERT_EQ(list->GetRowCount(), static_cast<int>(expected.size())) << c.text;
            // An empty list would pass the row loop without a single comparison.
            ASSERT_GT(list->GetRowCount(), 0);
            // From the end, so the rows are read out of order.
            for (int row = list->GetRowCount() - 1; row >= 0; --row) {
                const CSongListEntry* entry = list->GetEntry(row);
                EXPECT_EQ(entry->Record, expected[static_cast<size_t>(row)]->Record) << c.text << " " << row;
                EXPECT_EQ(entry->Title, expected[static_cast<size_t>(row)]->Title);
                EXPECT_EQ(entry->SongID, expected[static_cast<size_t>(row)]->SongID);
                EXPECT_EQ(entry->ModificationTime, expected[static_cast<size_t>(row)]->ModificationTime);
            }
            const int chosen = list->GetFirstSelected();
            if (!c.chosenTitle) {
                EXPECT_EQ(chosen, -1) << c.text;
                continue;
            }
            ASSERT_GE(chosen, 0) << c.text;
            // The strings of the case decide what is checked: the first song found, the very song
            // asked for, or, when the two titles differ, the fall back to row 0.
            if (std::string(c.title) == "\n") {
                // The first row the search gave, wherever the sort put it.
                EXPECT_EQ(list->GetEntry(chosen)->Record, static_cast<int>(SearchSongRecords(Lib(), c.text, c.fields, -1, true).front()));
            } else if (std::string(c.chosenTitle) == c.title) {
                EXPECT_EQ(list->GetEntry(chosen)->Title, wxString::FromUTF8(c.chosenTitle)) << c.text;
                EXPECT_EQ(list->GetEntry(chosen)->SongID, c.id);
            } else {
                EXPECT_EQ(chosen, 0) << c.text;
            }
        }
    }
    // A change of the rows reads them all first; a row then goes as it did.
    list->Refresh("lord", SONG_SEARCH_LYRICS, &library, "", "");
    // Deleting row 0 moves the others up by one: of 50 rows the last goes from 49 to 48, which is
    // before - 2, and must still be the same record.
    const int before = list->GetRowCount();
    const int record = list->GetEntry(before - 1)->Record;
    list->DeleteRow(0);
    EXPECT_EQ(list->GetRowCount(), before - 1);
    EXPECT_EQ(list->GetEntry(before - 2)->Record, record);
    EXPECT_TRUE(list->HasEntry(list->GetEntry(0)));
}

// The selected and focused songs stay selected and focused wherever a sort moves them,
// equal titles included.
TEST(SongListSelection, SelectedAndFocusedRowsFollowTheirSongsThroughSorts)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "songs", wxDefaultPosition, wxSize(400, 300));
    auto* list = new CListSong(frame, wxID_ANY);
    list->Init(1, true, 0);
    frame->Show();
    // Three titles differ only in case and leading dots. Of these, ids 1 and 4 get selected and id
    // 3 does not, so a selection that followed titles instead of songs would show.
    const char* titles[] = {"Zion", "amazing grace", "Be Thou", "Amazing Grace", "...Amazing grace", "Holy"};
    std::vector<std::unique_ptr<CSongListEntry>> rows;
    for (int i = 0; i < 6; ++i)
        rows.push_back(std::make_unique<CSongListEntry>(titles[i], wxString::Format("%d", i), i + 1, 0));
    list->AddRows(std::move(rows));
    const std::set<wxString> chosen = {"1", "4", "5"};
    // The rows are looked up by id, so the test does not depend on the order in which the list put
    // them. Passing false keeps the rows selected before.
    for (int row = 0; row < list->GetRowCount(); ++row)
        if (chosen.count(list->GetEntry(row)->SongID))
            list->SelectRow(row, false);
    list->SetItemState(2, wxLIST_STATE_FOCUSED, wxLIST_STATE_FOCUSED);
    // The entry is remembered rather than its row, because a sort moves the entry to another row.
    const CSongListEntry* focused = list->GetEntry(2);

    // Three clicks go once round the sort modes, and the fourth starts the next round.
    for (int click = 0; click < 4; ++click) {
        list->SortByColumn(1);
        std::set<wxString> selected;
        for (long row = list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); row >= 0;
             row = list->GetNextItem(row, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED))
            selected.insert(list->GetEntry(static_cast<int>(row))->SongID);
        EXPECT_EQ(selected, chosen) << "mode " << list->GetSortMode();
        const long focusRow = list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_FOCUSED);
        EXPECT_EQ(list->GetEntry(static_cast<int>(focusRow)), focused) << "mode " << list->GetSortMode();
    }
    frame->Destroy();
    PumpEvents(20);
}

// Typing in the list goes to the song whose title starts with the letters typed; the same
// letter again goes on to the next one, from the start when none follows.
TEST(SongListSelection, TypingGoesToTheSongWhoseTitleStartsWithIt)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "songs", wxDefaultPosition, wxSize(400, 300));
    auto* list = new CListSong(frame, wxID_ANY);
    list->Init(1, false, 0);
    frame->Show();
    std::vector<std::unique_ptr<CSongListEntry>> rows;
    // Only the titles matter here: each one also serves as the id, and all rows share one record
    // number.
    for (const char* title : {"Zion", "amazing grace", "Be Thou", "Amazing Love", "Holy"})
        rows.push_back(std::make_unique<CSongListEntry>(title, title, 1, 0));
    list->AddRows(std::move(rows));
    // Sends one typed character to the list and returns the title selected afterwards, or an empty
    // string if there is none.
    auto type = [&](char letter) {
        wxKeyEvent key(wxEVT_CHAR);
        key.m_keyCode = letter;
        key.m_uniChar = letter;
        list->GetEventHandler()->ProcessEvent(key);
        return list->GetFirstSelectedEntry() ? list->GetFirstSelectedEntry()->Title : wxString();
    };
    EXPECT_EQ(type('b'), "Be Thou");
    // Typed soon after the first letter, this one joins it to "be", and case does not count. Taken
    // alone, "e" would match no title.
    EXPECT_EQ(type('E'), "Be Thou");
    EXPECT_EQ(list->GetSelectedRowCount(), 1);
    wxMilliSleep(1100);   // a pause starts the letters afresh
    // The search goes on from "Be Thou" in row 2, so it meets "Amazing Love" in row 3 first. The
    // second "a" finds nothing further down and starts again at the top, where row 1 is "amazing
    // grace".
    EXPECT_EQ(type('a'), "Amazing Love");
    EXPECT_EQ(type('a'), "amazing grace");
    EXPECT_EQ(list->GetSelectedRowCount(), 1);
    frame->Destroy();
    PumpEvents(20);
}

} // namespace
