// The finder page's row commands over a song library made in the test: the menus and
// their enabling, deleting, templates, the media check, the drag data and printing.
#include "base/CommandIds.h"
#include "controls/gui/ControlHooks.h"
#include "controls/gui/SmallControls.h"
#include "firing/FiringHost.h"
#include "library/LyricArchive.h"
#include "library/SongLoadSave.h"
#include "library/SongTable.h"
#include "library/tests/LibraryTestSupport.h"
#include "model/CommentItem.h"
#include "model/ItemClipboard.h"
#include "model/LyricItem.h"
#include "dialogs/model/ModelDialogHooks.h"
#include "model/gui/ItemClipboardGui.h"
#include "online/gui/Chapters.h"
#include "online/gui/FinderEvents.h"
#include "online/gui/PCOLinkSongDlg.h"
#include "online/gui/PageSongFinder.h"
#include "online/gui/PaneVersel.h"
#include "online/gui/SongDragData.h"
#include "online/gui/SongListPrintout.h"
#include "platform/Profile.h"
#include "platform/StringTable.h"
#include "testsupport/EventPump.h"
#include "testsupport/PopupMenuWatch.h"
#include "testsupport/PrintToFile.h"
#include "testsupport/TestEnvironment.h"

#include <gtest/gtest.h>
#include <wx/dataobj.h>
#include <wx/dcmemory.h>
#include <wx/filename.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/modalhook.h>
#include <wx/uiaction.h>

#include <fstream>
#include <string>
#include <sys/stat.h>

namespace {

// Ends every modal dialog that opens, after letting the action look at it.
class LinkDialogsAnswered : public wxModalDialogHook {
public:
    // Registers itself for as long as the object lives, so each modal dialog opened in that time
    // passes through Enter.
    explicit LinkDialogsAnswered(std::function<void(wxDialog*)> action) : m_action(std::move(action)) { Register(); }
    ~LinkDialogsAnswered() override { Unregister(); }

protected:
    // Runs inside ShowModal before the dialog's loop starts. Returning wxID_NONE lets the dialog
    // open as usual, and the queued action then runs in its loop. The action has to end the
    // dialog, or ShowModal would not return.
    int Enter(wxDialog* dialog) override
    {
        wxTheApp->CallAfter([this, dialog] { m_action(dialog); });
        return wxID_NONE;
    }
    void Exit(wxDialog*) override {}

private:
    std::function<void(wxDialog*)> m_action;
};

// A test changes songs and hooks first, then calls OpenPane, and from there works on the finder
// page inside a real Songs pane. Drags never reach the window system: the replaced runner passes
// their data to Capture, which leaves the cues in captured and the file list in files.
class FinderCommandsGuiTest : public LibraryTest {
protected:
    // The base class goes first, since the settings file is placed in its folder. The pane is not
    // opened here, so that a test can still add songs whose rows it wants to see.
    void SetUp() override
    {
        LibraryTest::SetUp();
        MessageBoxTestMode::Enable(true);
        profile = std::make_unique<CProfileFile>(dir + "/settings.ini");
        SetControlsProfile(profile.get());
        SetFiringHost(&firing);
        OpenNewLibrary();
        grace = AddSong("1", "Amazing Grace", {"Amazing grace how sweet", "Twas grace that taught"});
        holy = AddSong("2", "Holy Holy Holy", {"Lord God almighty"});
        vision = AddSong("3", "Be Thou My Vision", {"O Lord of my heart"});
        // The old runner is kept for TearDown. The new one returns at once, so BeginDrag comes
        // back without a mouse button being held.
        savedRunner = SongDragRunner();
        SongDragRunner() = [this](wxDataObjectComposite& data, wxWindow*) { Capture(data); };
        warnFlag = 0;
        // Gives the page the address of the test's own flag, so what it reads or writes stays
        // inside the test.
        GetSongFinderHooks().warnDownloadFlag = [this] { return &warnFlag; };
    }
    void TearDown() override
    {
        // Destroy only marks the frame, and the pump that follows really deletes it with pane and
        // finder. That has to happen while the hooks, the profile and the library are still in
        // place. A test that opened no pane has no frame.
        if (frame)
            frame->Destroy();
        PumpEvents(20);
        SongDragRunner() = savedRunner;
        // The hooks hold lambdas over locals of the finished test, so none may remain for the next
        // one.
        GetSongFinderHooks() = SongFinderHooks{};
        GetVerselPaneHooks() = VerselPaneHooks{};
        SetFiringHost(nullptr);
        SetControlsProfile(nullptr);
        CleanSongDragFolders(true);
        LibraryTest::TearDown();
    }
    // Writes a song straight into the tables: the song row, then a verse row and a play order row
    // for each stanza. Verses count from 1 and positions from 0, so the two stanzas of Amazing
    // Grace are verses 1 and 2 at positions 0 and 1. The checks are EXPECT because ASSERT cannot
    // be used in a function that returns a value.
    int AddSong(const char* id, const char* title, const std::vector<const char*>& stanzas)
    {
        const int record =
            InsertSongRecord(wxString::FromUTF8(id), wxString::FromUTF8(title), "", "", "", "", "", 0, 0, 0, "");
        EXPECT_GT(record, 0);
        int number = 1;
        for (const char* text : stanzas) {
            EXPECT_TRUE(InsertVerseRow(nullptr, record, 0, number, wxString::FromUTF8(text), false));
            InsertPlayOrderRow(record, 0, number, number - 1);
            ++number;
        }
        return record;
    }
    // The list fills after the pane has opened, so this waits until it has the number of rows
    // given. A test that adds songs must add them first and pass the new total.
    void OpenPane(int rows = 3)
    {
        frame = new wxFrame(nullptr, wxID_ANY, "songs", wxDefaultPosition, wxSize(520, 640));
        // The pane is a child of the frame and is deleted with it; the fixture's pointers to pane
        // and finder own nothing.
        pane = new CPaneVersel(frame, 5013);
        frame->Show();
        pane->OnInitialUpdate();
        finder = pane->GetFinder();
        ASSERT_NE(finder, nullptr);
        ASSERT_TRUE(PumpUntil([&] { return finder->GetList()->GetRowCount() == rows; }));
    }
    // Leaves exactly these rows selected. Rows move when the list is sorted or filled again, so
    // tests that need a certain song get its row from RowOf.
    void SelectRows(std::initializer_list<int> rows)
    {
        CListSong* list = finder->GetList();
        for (int row = 0; row < list->GetRowCount(); ++row)
            list->SetItemState(row, 0, wxLIST_STATE_SELECTED);
        for (int row : rows)
            list->SetItemState(row, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    }
    // Finds a song by title, so that a test does not depend on the sort order. A missing title is
    // reported as a failure, and 0 is returned so that the test can run on.
    int RowOf(const wxString& title)
    {
        for (int row = 0; row < finder->GetList()->GetRowCount(); ++row)
            if (finder->GetList()->GetEntry(row)->Title == title)
                return row;
        ADD_FAILURE() << "no row " << title;
        return 0;
    }
    // Takes the place of the real drag and copies out what its data offers, since the data object
    // belongs to the caller.
    void Capture(wxDataObjectComposite& data)
    {
        ++drags;
        // Read here because the flag is expected to be off again once BeginDrag has returned.
        activeDuringDrag = finder && finder->IsDragActive();
        // Drops the cues of the drag before, so that the size counts the latest drag alone.
        captured.DeleteAll();
        std::vector<uint8_t> block(data.GetDataSize(GetScriptClipboardFormat()));
        // Without script data the size is 0 and the cue list stays empty.
        if (!block.empty() && data.GetDataHere(GetScriptClipboardFormat(), block.data()))
            ReadFromSharedMemory(block, captured);
        files.clear();
        wxDataFormat fileFormat(wxDF_FILENAME);
        // A drag that offers no files leaves the text empty, and DroppedPaths then returns
        // nothing.
        if (data.IsSupported(fileFormat)) {
            std::string list(data.GetDataSize(fileFormat), '\0');
            if (!list.empty() && data.GetDataHere(fileFormat, list.data()))
                files = list;
        }
    }
    // The entries of the uri list, as paths.
    std::vector<std::string> DroppedPaths() const
    {
        // Cuts the text at each CR LF. A last entry without a line end is taken up to the end of
        // the text; start then lies beyond the size, which ends the loop.
        std::vector<std::string> paths;
        size_t start = 0;
        while (start < files.size()) {
            size_t end = files.find("\r\n", start);
            if (end == std::string::npos)
                end = files.size();
            std::string line = files.substr(start, end - start);
            // Keeps file addresses and passes over other lines, turning each address back into a
            // plain path.
            if (line.rfind("file://", 0) == 0)
                paths.push_back(wxFileName::URLToFileName(wxString::FromUTF8(line)).GetFullPath().utf8_string());
            start = end + 2;
        }
        return paths;
    }
    // The labels come without mnemonics and shortcut keys. The states are appended to the given
    // vector, so a caller that uses it again has to clear it first.
    std::vector<wxString> MenuLabels(wxMenu& menu, std::vector<bool>* enabled = nullptr)
    {
        std::vector<wxString> labels;
        for (wxMenuItem* item : menu.GetMenuItems()) {
            labels.push_back(item->GetItemLabelText());
            if (enabled)
                enabled->push_back(item->IsEnabled());
        }
        return labels;
    }

    std::unique_ptr<CProfileFile> profile;
    CQuietFiringHost firing;
    wxFrame* frame = nullptr;
    CPaneVersel* pane = nullptr;
    CPageSongFinder* finder = nullptr;
    int grace = 0, holy = 0, vision = 0;
    int warnFlag = 0;
    std::function<void(wxDataObjectComposite&, wxWindow*)> savedRunner;
    // Counts over the whole test and is never set back, so a second drag is awaited as 2.
    int drags = 0;
    bool activeDuringDrag = false;
    CMainItemArray captured;
    std::string files;
};

TEST_F(FinderCommandsGuiTest, ListMenusAndToolsMenuFollowTheirRules)
{
    OpenPane();
    SelectRows({RowOf("Holy Holy Holy")});
    std::vector<bool> enabled;
    std::unique_ptr<wxMenu> found = finder->BuildListMenu(finder->GetListMenuId());
    EXPECT_EQ(finder->GetListMenuId(), kFinderMenuFound);
    EXPECT_EQ(MenuLabels(*found, &enabled),
              (std::vector<wxString>{"Play", "Insert Song in Script", "Delete Song(s)", "Import Songs...",
                                     "Export Songs...", "Add to Song Group...", "Remove from Song Group...",
                                     "Edit Song..."}));
    // Play and Delete; no script view, no import, groups or editing installed.
    EXPECT_EQ(enabled, (std::vector<bool>{true, false, true, false, false, false, false, false}));

    // Installing a hook is enough to turn its command on: the state is worked out at each question
    // and not kept from the menu built above.
    GetSongFinderHooks().editSong = [](wxWindow*, CLyricItem&) { return true; };
    GetSongFinderHooks().addToSongGroup = [](wxWindow*, std::vector<wxString>&) { return false; };
    EXPECT_TRUE(finder->IsCommandEnabled(kFinderCmdEditSong));
    EXPECT_TRUE(finder->IsCommandEnabled(kFinderCmdAddToGroup));
    // With two songs selected, Edit and Play go off because they need a single song, while Delete
    // takes any number.
    SelectRows({0, 1});
    EXPECT_FALSE(finder->IsCommandEnabled(kFinderCmdEditSong));
    EXPECT_FALSE(finder->IsCommandEnabled(kFinderCmdPlay));
    EXPECT_TRUE(finder->IsCommandEnabled(kFinderCmdDeleteSongs));

    GetSongFinderHooks().isSlideProgramInstalled = [] { return false; };
    GetSongFinderHooks().lyricImportWithoutPath = [] {};
    std::unique_ptr<wxMenu> tools = finder->BuildLibraryToolsMenu();
    enabled.clear();
    EXPECT_EQ(MenuLabels(*tools, &enabled),
              (std::vector<wxString>{"Add Songs", "Export Songs...", "Print Songs...", "Check Media Files in Library",
                                     "Back Up Library", "Restore Library...", "Compact and Repair Library",
                                     "Song Settings..."}));
    // Places 2 and 3 are Print Songs and Check Media Files.
    EXPECT_TRUE(enabled[2]);
    EXPECT_TRUE(enabled[3]);
    wxMenu* adding = tools->FindItemByPosition(0)->GetSubMenu();
    ASSERT_NE(adding, nullptr);
    EXPECT_FALSE(adding->FindItemByPosition(2)->IsEnabled());   // no slide program
    GetSongFinderHooks().isSlideProgramInstalled = [] { return true; };
    EXPECT_TRUE(finder->IsCommandEnabled(kFinderCmdFromSlides));
    // A locked library refuses the commands that would change it, adding and deleting, but
    // printing only reads and stays on.
    TheSongLibrary().SetLocked(true);
    EXPECT_FALSE(finder->IsCommandEnabled(kFinderCmdFromSlides));
    EXPECT_FALSE(finder->IsCommandEnabled(kFinderCmdDeleteSongs));
    EXPECT_TRUE(finder->IsCommandEnabled(kFinderCmdPrintSongs));
    // The library object is shared, so the lock is taken off before the test goes on.
    TheSongLibrary().SetLocked(false);

    // The menus speak the program's language.
    wxString error;
    ASSERT_TRUE(StringTable::LoadSpanishLibrary(StringTable::DefaultSpanishLibraryPath(), &error)) << error;
    // Labels are fixed when a menu is built, so the menu has to be built again after the language
    // has changed.
    tools = finder->BuildLibraryToolsMenu();
    const std::vector<wxString> spanish = MenuLabels(*tools);
    const wxString fromFiles = tools->FindItemByPosition(0)->GetSubMenu()->FindItemByPosition(1)->GetItemLabelText();
    const std::vector<wxString> spanishFound = MenuLabels(*finder->BuildListMenu(kFinderMenuFound));
    // The labels are already copied, so the program's language is put back before the checks; the
    // table is shared with tests that expect English.
    StringTable::SetCurrentModule(nullptr);
    EXPECT_EQ(spanish.front(), wxString::FromUTF8("Añadir canciones"));
    EXPECT_EQ(spanish.back(), wxString::FromUTF8("Configuración de canciones..."));
    EXPECT_EQ(fromFiles, "Desde archivos...");
    EXPECT_EQ(spanishFound.front(), "Reproducir");
}

// A right click on a row opens one menu; its choice runs once and nothing is left open
// for the next click to choose again.
TEST_F(FinderCommandsGuiTest, ARightClickOpensOneMenuWhoseChoiceRunsOnce)
{
    OpenPane();
    int edits = 0;
    GetSongFinderHooks().editSong = [&](wxWindow*, CLyricItem&) {
        ++edits;
        return true;
    };
    // The first menu's last item is Edit Song...; any further menu is shut.
    CPopupMenuWatch watch([](int n) { return std::string(n == 1 ? "Up Return" : "Escape"); });
    // Uses real mouse input here, unlike the other tests, because a second menu would come from
    // the way the click itself is handled.
    wxUIActionSimulator sim;
    CListSong* list = finder->GetList();
    wxRect rect;
    ASSERT_TRUE(list->GetItemRect(RowOf("Holy Holy Holy"), rect));
    // Aims 20 pixels into the row at half its height, turned from the list's coordinates into
    // those of the screen.
    sim.MouseMove(list->ClientToScreen(wxPoint(rect.x + 20, rect.y + rect.height / 2)));
    // The move has to be handled before the click, or the click could land at the old position.
    PumpEvents(50);
    sim.MouseClick(wxMOUSE_BTN_RIGHT);
    ASSERT_TRUE(PumpUntil([&] { return edits == 1; }));
    // Leaves time for a second menu or a second edit to turn up before the counts are read.
    PumpEvents(300);
    // If a menu were still open, this click could choose from it and raise the count of edits.
    sim.MouseClick(wxMOUSE_BTN_LEFT);
    PumpEvents(300);
    EXPECT_EQ(watch.opened, 1);
    EXPECT_EQ(edits, 1);
    // The right click also selected the row under the pointer, which is the song that the menu's
    // command works on.
    EXPECT_EQ(finder->GetList()->GetEntry(list->GetFirstSelected())->Title, "Holy Holy Holy");
}

// The Songs pane's own commands reach the library's dialogs, and its group commands the
// finder's, for the songs selected there.
TEST_F(FinderCommandsGuiTest, ThePanesCommandsReachTheLibraryDialogs)
{
    OpenPane();
    // Each hook adds its name here, so one comparison checks both which dialogs were reached and
    // in what order.
    std::vector<std::string> ran;
    SongFinderHooks& hooks = GetSongFinderHooks();
    hooks.runSongImport = [&](int mode, wxWindow* page) {
        // Mode 1 stands for import here and any other for export. The suffix shows up in the
        // comparison if the hook gets a window other than the finder page.
        ran.push_back(std::string(mode == 1 ? "import" : "export") + (page == finder ? "" : " elsewhere"));
    };
    hooks.songDeckUpdates = [&] { ran.push_back("updates"); };
    hooks.songGroupManager = [&](wxWindow*) { ran.push_back("groups"); };
    hooks.songSettings = [&] { ran.push_back("settings"); };
    hooks.addToSongGroup = [&](wxWindow*, std::vector<wxString>&) {
        ran.push_back("add to group");
        return false;
    };
    hooks.removeFromSongGroup = [&](wxWindow*, CListSong&) { ran.push_back("remove from group"); };
    // Sends a command the way a menu would, through the pane's event handler and with the mapped
    // id. The pump lets work that was put off run before the list of names is read.
    const auto send = [&](int command) {
        wxCommandEvent event(wxEVT_MENU, MapCommandId(command));
        pane->GetEventHandler()->ProcessEvent(event);
        PumpEvents(5);
    };

    SelectRows({});
    EXPECT_FALSE(pane->IsPaneCommandEnabled(kVerselCmdAddToGroup));
    // The command is off, but it is sent all the same: its handler must refuse by itself too.
    send(kVerselCmdAddToGroup);
    EXPECT_TRUE(ran.empty()) << "no song selected";

    SelectRows({RowOf("Holy Holy Holy")});
    for (int command : {kVerselCmdFromFiles, kVerselCmdFromSongSelect, kVerselCmdExportSongs, kVerselCmdGroupManager,
                        kVerselCmdSongSettings, kVerselCmdAddToGroup, kVerselCmdRemoveFromGroup})
        send(command);
    EXPECT_EQ(ran, (std::vector<std::string>{"import", "updates", "export", "groups", "settings", "add to group",
                                             "remove from group"}));

    // A closed library neither imports nor exports.
    ran.clear();
    // From here on there is no library, so the commands have to be off and the export sent below
    // must not reach its hook.
    TheSongLibrary().Close();
    EXPECT_FALSE(pane->IsPaneCommandEnabled(kVerselCmdFromFiles));
    EXPECT_FALSE(pane->IsPaneCommandEnabled(kVerselCmdExportSongs));
    send(kVerselCmdExportSongs);
    EXPECT_TRUE(ran.empty());
}

TEST_F(FinderCommandsGuiTest, DeleteAsksAndSearchesAgain)
{
    OpenPane();
    SelectRows({RowOf("Amazing Grace"), RowOf("Holy Holy Holy")});
    MessageBoxTestMode::Clear();
    // Answers are queued before the command, because the box is asked and answered inside
    // RunCommand.
    MessageBoxTestMode::QueueAnswer(IDCANCEL);
    finder->RunCommand(kFinderCmdDeleteSongs);
    // Cancel leaves all three songs in the table.
    EXPECT_EQ(CountRows(Lib(), "SELECT COUNT(*) FROM Songs"), 3);
    ASSERT_EQ(MessageBoxTestMode::Shown().size(), 1u);
    EXPECT_EQ(MessageBoxTestMode::Shown()[0].text,
              "Are you sure you want to permanently delete selected song(s) from the library?");

    MessageBoxTestMode::QueueAnswer(IDOK);
    // The two rows are still selected after Cancel, so the same command can be run again without
    // choosing them anew.
    finder->RunCommand(kFinderCmdDeleteSongs);
    EXPECT_EQ(CountRows(Lib(), "SELECT COUNT(*) FROM Songs"), 1);
    // The table is already changed at this point, but the list follows from a new search, so the
    // test waits for it.
    ASSERT_TRUE(PumpUntil([&] { return finder->GetList()->GetRowCount() == 1; }));
    EXPECT_EQ(finder->GetList()->GetEntry(0)->Title, "Be Thou My Vision");
}

TEST_F(FinderCommandsGuiTest, TemplateWithoutTheWarningAndMediaCheck)
{
    // A value other than 0 stands for a warning the user has switched off. The hook returns the
    // address of this local, which is why it is removed again further down.
    int32_t warningOff = 1;
    GetModelDialogHooks().applyTemplateWarningOff = [&warningOff] { return &warningOff; };
    OpenPane();
    wxComboBox* combo = finder->GetTemplateCombo();
    ASSERT_NE(combo, nullptr);
    // Where no templates are installed this part is skipped and only the media check is tested.
    if (combo->GetCount() > 0) {
        SelectRows({RowOf("Holy Holy Holy")});
        MessageBoxTestMode::Clear();
        const int64_t before = CountRows(Lib(), "SELECT ModificationTime FROM Songs WHERE Record=?", {holy});
        finder->ApplyTemplateToSelected(0);
        EXPECT_EQ(finder->GetTemplateIndex(), 0);
        EXPECT_TRUE(MessageBoxTestMode::Shown().empty());
        CLyricItem song;
        // Reads the song back from the library, which shows that the template was stored and not
        // just displayed.
        ASSERT_TRUE(LoadFromSongLibrary(song, Lib(), holy, false, false));
        EXPECT_EQ(song.Template, combo->GetString(0));
        EXPECT_NE(CountRows(Lib(), "SELECT ModificationTime FROM Songs WHERE Record=?", {holy}), before);
    }
    GetModelDialogHooks().applyTemplateWarningOff = nullptr;

    MessageBoxTestMode::Clear();
    finder->RunCommand(kFinderCmdCheckMedia);
    ASSERT_EQ(MessageBoxTestMode::Shown().size(), 1u);
    // None of the three songs has a media file, and the check still reports its result in one box.
    EXPECT_EQ(MessageBoxTestMode::Shown()[0].text, "All media files are valid.");
}

TEST_F(FinderCommandsGuiTest, DragOfThreeSongsCarriesCuesAndTextFiles)
{
    OpenPane();
    SelectRows({0, 1, 2});
    // The drag runs within the gesture that began it (the window system's condition).
    finder->BeginDrag(false);
    // Read without pumping events: the drag has to run inside BeginDrag and not be put off.
    ASSERT_EQ(drags, 1);
    EXPECT_TRUE(activeDuringDrag);
    EXPECT_FALSE(finder->IsDragActive());
    ASSERT_EQ(captured.GetSize(), 3);
    const std::vector<std::string> paths = DroppedPaths();
    // One text file for each song, beside the three cues.
    ASSERT_EQ(paths.size(), 3u);
    // The folder is the user's alone.
    struct stat info {};
    ASSERT_EQ(::stat(wxFileName(wxString::FromUTF8(paths[0])).GetPath().utf8_str(), &info), 0);
    // The mask drops the file type bits; 0700 lets the owner read, write and enter and gives
    // others nothing.
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    bool holyFound = false;
    for (const std::string& path : paths) {
        // The file name is made of the title and the song id in brackets. Only this file is
        // compared in full, and holyFound makes sure that the loop met it.
        if (wxFileName(wxString::FromUTF8(path)).GetFullName() != "Holy Holy Holy (2).txt")
            continue;
        holyFound = true;
        // Lines end in CR LF, and fields without a value keep their label. The play order names
        // the stanza Verse1, while its heading in the text is "Verse 1:".
        EXPECT_EQ(ReadTestFile(wxString::FromUTF8(path)),
                  "Title: Holy Holy Holy\r\nAuthor: \r\nCopyright: \r\nCCLI: \r\nSong ID: 2\r\nHymnal: \r\n"
                  "Notes: \r\nPlayOrder: Verse1\r\n\r\nVerse 1:\r\nLord God almighty\r\n\r\n\r\n");
    }
    EXPECT_TRUE(holyFound);

    // The next drag removes the files of this one.
    const wxString first = CurrentSongDragFolder();
    SelectRows({0});
    finder->BeginDrag(false);
    ASSERT_TRUE(PumpUntil([&] { return drags == 2; }));
    // The folder's path was noted before the second drag, as the current folder is another one by
    // now.
    EXPECT_FALSE(wxDirExists(first));
    EXPECT_EQ(DroppedPaths().size(), 1u);
}

TEST_F(FinderCommandsGuiTest, DragStopsAt201Cues)
{
    // One transaction around all the songs replaces a commit for every single insert.
    BeginTransaction(Lib());
    for (int i = 0; i < 199; ++i)
        AddSong(wxString::Format("x%d", i).utf8_str(), wxString::Format("Song %03d", i).utf8_str(), {"la"});
    CommitTransactionOrThrow(Lib());
    // The 199 new songs and the 3 of SetUp make 202 rows, one more than a drag may carry.
    OpenPane(202);
    std::unique_ptr<CSongDragData> data = finder->BuildDragData(true);
    ASSERT_NE(data, nullptr);
    // Both lists stop at the same place, so the last row is left out of the cues and of the files.
    EXPECT_EQ(data->Cues.GetSize(), kMaxDragCues);
    EXPECT_EQ(data->FileTexts.size(), 201u);
}

TEST_F(FinderCommandsGuiTest, OnlineRowsInDrags)
{
    OpenPane();
    // Rows made by hand stand in for the result of an online search, so no service is needed. The
    // -1 marks them as having no record in the library.
    std::vector<std::unique_ptr<CSongListEntry>> rows;
    rows.push_back(std::make_unique<CSongListEntry>("Shout to the Lord", "SS1", -1, 0));
    rows.push_back(std::make_unique<CSongListEntry>("Oceans", "SS2", -1, 0));
    finder->GetList()->DeleteAllRows();
    finder->GetList()->AddRows(std::move(rows));

    // Synchora rows that are not in the library: comment cues and no files.
    finder->UseSourceKind(FinderSynchora);
    // No row is selected; passing true takes all rows of the list.
    std::unique_ptr<CSongDragData> data = finder->BuildDragData(true);
    ASSERT_NE(data, nullptr);
    ASSERT_EQ(data->Cues.GetSize(), 2);
    EXPECT_EQ(static_cast<CMainItem*>(data->Cues[0])->GetName(), "Unlinked SY Song: Shout to the Lord");
    EXPECT_TRUE(data->FileTexts.empty());
    data->WriteFiles();
    std::unique_ptr<wxDataObjectComposite> object = data->MakeDataObject();
    // With no texts there are no files, and the object then does not offer the file format at all,
    // so a target is not handed an empty list.
    EXPECT_FALSE(object->IsSupported(wxDataFormat(wxDF_FILENAME)));

    // A plan's unlinked songs: asked once; Cancel and OK both start no drag.
    finder->UseSourceKind(FinderPlanningCenter);
    MessageBoxTestMode::Clear();
    // The question is asked inside BuildDragData, so its answer has to be waiting beforehand.
    MessageBoxTestMode::QueueAnswer(IDCANCEL);
    EXPECT_EQ(finder->BuildDragData(true), nullptr);
    EXPECT_EQ(MessageBoxTestMode::Shown().size(), 1u);
    // OK links the plan's songs one after another, and still no drag starts.
    std::vector<wxString> linked;
    // Set up only after the Cancel case, which must not open a link dialog. From here on it ends
    // each dialog that opens.
    LinkDialogsAnswered answer([&](wxDialog* opened) {
        // The cast relies on link dialogs being the only modal ones that open here.
        linked.push_back(static_cast<CPCOLinkSongDlg*>(opened)->title);
        // Cancelling the first dialog does not stop the run: both titles are expected in the order
        // of the list.
        opened->EndModal(wxID_CANCEL);
    });
    MessageBoxTestMode::QueueAnswer(IDOK);
    EXPECT_EQ(finder->BuildDragData(true), nullptr);
    EXPECT_EQ(MessageBoxTestMode::Shown().size(), 2u);
    EXPECT_EQ(linked, (std::vector<wxString>{"Shout to the Lord", "Oceans"}));

    // SongSelect rows that are not in the library start no drag.
    finder->UseSourceKind(FinderSongSelect);
    // Passing false takes the selected rows, so one has to be selected for the refusal to mean
    // anything.
    finder->GetList()->SetItemState(0, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    EXPECT_EQ(finder->BuildDragData(false), nullptr);
    finder->UseSourceKind(FinderStandard);
}

TEST_F(FinderCommandsGuiTest, TitleDragOfAPlanCarriesEveryRow)
{
    OpenPane();
    finder->UseSourceKind(FinderPlanningCenter);
    ASSERT_FALSE(finder->GetSections()->IsShown());
    // One row is selected, yet all three are expected in the drag: dragging a plan by its title
    // ignores the selection.
    SelectRows({0});
    // Sent straight to the page, as the title bar would send it; the same event is used again for
    // the second drag below.
    wxCommandEvent title(EVT_DRAGTITLE_BEGIN);
    finder->GetEventHandler()->ProcessEvent(title);
    ASSERT_TRUE(PumpUntil([&] { return drags == 1; }));
    EXPECT_EQ(captured.GetSize(), 3);
    // A plan's title bar says so, and its drag button spans both small buttons.
    finder->ShowSections(nullptr, -1);
    // The mode of the title bar, the place of the drag button and its picture are read after a new
    // layout, so it is asked for each time the source changes.
    finder->LayOut();
    EXPECT_EQ(finder->GetTitleMode(), 2);
    EXPECT_EQ(finder->GetHint()->GetLabel(), "Drag plan title to script to insert");
    // A plan leaves the two small buttons no room of their own; with the standard source below,
    // the drag button must not overlap the first.
    EXPECT_TRUE(finder->GetDragButton()->GetRect().Contains(finder->GetFirstButton()->GetRect()));
    EXPECT_TRUE(finder->GetDragButton()->GetRect().Contains(finder->GetSecondButton()->GetRect()));
    // It shows the plan service's picture in place of the song's page, though it has a title.
    EXPECT_EQ(finder->GetDragPicture(), 2);
    EXPECT_EQ(finder->GetDragButton()->GetBitmap().GetWidth(), 16);

    // Otherwise the title drags the song the preview shows: every row without one.
    finder->UseSourceKind(FinderStandard);
    finder->ShowSections(nullptr, -1);
    finder->LayOut();
    EXPECT_EQ(finder->GetTitleMode(), 1);
    EXPECT_FALSE(finder->GetDragButton()->GetRect().Intersects(finder->GetFirstButton()->GetRect()));
    EXPECT_EQ(finder->GetDragPicture(), 1);
    EXPECT_EQ(finder->GetDragButton()->GetBitmap().GetWidth(), 20);
    SelectRows({1});
    finder->GetEventHandler()->ProcessEvent(title);
    // The count runs on from the plan's drag, hence 2.
    ASSERT_TRUE(PumpUntil([&] { return drags == 2; }));
    EXPECT_EQ(captured.GetSize(), 3);
}

TEST_F(FinderCommandsGuiTest, PrintedListOnA600DpiPage)
{
    OpenPane();
    SongPrintChoices choices;
    // Range 1 prints the selected songs, and with the four fields off only their lyrics remain.
    choices.range = 1;
    choices.title = choices.author = choices.copyright = choices.id = false;
    SongPrintSettings settings = ReadSongFinderPrintSettings();
    EXPECT_EQ(settings.LeftMargin, 500);
    EXPECT_EQ(settings.PaperSize, 9);
    // An A4 page at 600 dots per inch.
    wxBitmap page(4961, 7016);
    wxMemoryDC dc(page);
    const std::vector<int> records = CollectSongsToPrint(Lib(), choices, {vision, grace}, 3);
    // The songs come back in the order given, with Be Thou My Vision first, though by title it
    // would be second.
    EXPECT_EQ(records, (std::vector<int>{vision, grace}));
    const auto layout = CSongListPrintout::LayOut(dc, wxSize(600, 600), wxSize(4961, 7016), settings, choices,
                                                  records, "01/02/2026 10:00:00");
    ASSERT_GE(layout->Texts().size(), 2u);
    // The margin of 500 is in thousandths of an inch: 500 / 1000 * 600 is 300 dots. The right edge
    // is likewise 4961 - 300 = 4661.
    EXPECT_EQ(layout->Texts()[0].left, 300);
    EXPECT_EQ(layout->Texts()[0].top, 300);
    EXPECT_EQ(layout->Texts()[0].right, 4961 - 300);
    EXPECT_EQ(layout->PageCount(), 1);
    EXPECT_EQ(layout->SongsPrinted(), 2);
    // Draws on the same device context that was used for measuring. The second layout must give
    // the same positions, so drawing may not leave anything behind that changes the measures.
    CSongListPrintout::DrawPage(dc, *layout, 0);
    const auto again = CSongListPrintout::LayOut(dc, wxSize(600, 600), wxSize(4961, 7016), settings, choices,
                                                 records, "01/02/2026 10:00:00");
    // The sizes have to match first, as the loop uses one index for both layouts.
    ASSERT_EQ(again->Texts().size(), layout->Texts().size());
    for (size_t i = 0; i < layout->Texts().size(); ++i)
        EXPECT_EQ(again->Texts()[i].top, layout->Texts()[i].top);
}

TEST_F(FinderCommandsGuiTest, PrintedListToAPdfFileThroughTheToolkitsFilePrinter)
{
    // Enough songs with lyrics for more than one page.
    for (int n = 10; n < 40; ++n)
        AddSong(std::to_string(n).c_str(), ("Song " + std::to_string(n)).c_str(),
                {"First stanza line", "Second stanza line", "Third stanza line", "Fourth stanza line"});
    // The loop added songs 10 to 39, which is 30, and SetUp added 3.
    OpenPane(33);
    const std::string folder = testsupport::MakeTempDir("songlist-pdf");
    // Prints into a PDF and returns its path. The answer object has to exist before PrintSongList
    // opens the print dialog, and it counts the dialogs so that exactly one is confirmed. The file
    // may be finished later, so the wait goes on until it has a readable page.
    auto print = [&](const std::string& name, const SongPrintChoices& choices, const std::vector<int>& selected) {
        const std::string pdf = folder + "/" + name;
        testsupport::PrintToFileAnswer answer(pdf);
        wxPrintDialogData data;
        EXPECT_TRUE(finder->PrintSongList(data, choices, selected, 33));
        EXPECT_EQ(answer.dialogs, 1);
        EXPECT_TRUE(PumpUntil([&] { return testsupport::PdfPageCount(pdf) > 0; }, 10000)) << "no PDF written";
        return pdf;
    };

    // Every song, by title: the header and the date on page 1 only.
    SongPrintChoices all;
    // The library has no groups, so asking for them has to print the line that says so.
    all.groups = true;
    const std::string everything = print("all.pdf", all, {});
    const int pages = testsupport::PdfPageCount(everything);
    // Has to hold for the checks on the later pages, which would otherwise search an empty text.
    ASSERT_GT(pages, 1);
    const std::string first = testsupport::PdfPageText(everything, 1);
    EXPECT_NE(first.find("CANTIVO SONG LIST"), std::string::npos);
    EXPECT_LT(first.find("Amazing Grace"), first.find("Be Thou My Vision"));
    EXPECT_NE(first.find("No Song Groups found"), std::string::npos);
    // Joins the text of pages 2 to the last; page numbers start at 1.
    std::string rest;
    for (int page = 2; page <= pages; ++page)
        rest += testsupport::PdfPageText(everything, page);
    EXPECT_EQ(rest.find("CANTIVO SONG LIST"), std::string::npos);
    // The highest number added: finding it on the later pages shows that the list was not cut off
    // after page 1.
    EXPECT_NE(rest.find("Song 39"), std::string::npos);
    EXPECT_NE(rest.find("Fourth stanza line"), std::string::npos);

    // Selected songs without a sort field keep the list's order; lyrics only.
    SongPrintChoices lyrics;
    lyrics.range = 1;
    lyrics.title = lyrics.author = lyrics.copyright = lyrics.id = false;
    // Given with Be Thou My Vision first, against the order of the titles, so the order of the
    // lyrics shows that nothing was sorted.
    const std::string chosen = print("chosen.pdf", lyrics, {vision, grace});
    EXPECT_EQ(testsupport::PdfPageCount(chosen), 1);
    const std::string text = testsupport::PdfPageText(chosen, 1);
    EXPECT_LT(text.find("O Lord of my heart"), text.find("Amazing grace how sweet"));
    // Holy Holy Holy was not selected, so neither its title nor a heading with it may turn up.
    EXPECT_EQ(text.find("Holy"), std::string::npos);
}

} // namespace
