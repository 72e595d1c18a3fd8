// The file deck on a real display over a generated tree: the folder history, shortcuts
// to a folder, a script and a picture, firing and BG mode with Normal blinking, the fast
// folders' questions, the filter and a click that leaves no row selected.
#include "decks/gui/FileDeck.h"

#include "controls/FileKinds.h"
#include "base/CommandIds.h"
#include "decks/gui/DeckToolBars.h"
#include "media/MediaData.h"
#include "model/Item.h"
#include "model/MediaItem.h"
#include "model/CueTemplates.h"
#include "model/ItemFactory.h"
#include "platform/MessageBox.h"
#include "platform/Paths.h"
#include "platform/Profile.h"
#include "dialogs/model/TemplateDialogs.h"
#include "model/gui/ItemClipboardGui.h"
#include "testsupport/ClipboardHolder.h"
#include "testsupport/EventPump.h"
#include "testsupport/TestEnvironment.h"

#include <gtest/gtest.h>
#include <wx/ffile.h>
#include <wx/aui/auibar.h>
#include <wx/filename.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/menu.h>
#include <wx/tglbtn.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <utility>

namespace {

// A menu's item texts in order, "-" for a separator.
std::vector<wxString> MenuLabels(const wxMenu& menu)
{
    std::vector<wxString> labels;
    // GetItemLabelText leaves out mnemonics and accelerators, so the tests compare plain words.
    for (const wxMenuItem* item : menu.GetMenuItems())
        labels.push_back(item->IsSeparator() ? wxString("-") : item->GetItemLabelText());
    return labels;
}

// Runs the file deck over a small tree in a temporary folder, with the deck's services replaced by
// lambdas that record what would be fired, shown, opened or asked. A test adds files, templates or
// profile values first, then calls MakeDeck, which waits until the first listing is done; Go and
// Select bring the deck to a folder and a row. Listing goes on after the call that starts it, so a
// test waits before it looks for rows in a new folder. The services and the cue templates are
// shared beyond the fixture, and TearDown resets both after the frame is gone.
class FileDeckWindows : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Image handlers are registered for the whole process, so this is done once; without the
        // PNG handler the pictures below could not be saved.
        if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
            wxInitAllImageHandlers();
        BuildFileFilters();
        root = wxString::FromUTF8(testsupport::MakeTempDir("filedeckgui"));
        profile = std::make_unique<CProfileFile>(Paths::Join(root, wxT("settings.ini")));
        tree = root + "/tree";
        Make("tree/Songs/Easter");
        Make("tree/Pictures");
        picture = tree + "/Pictures/sky.png";
        wxImage(64, 48).SaveFile(picture, wxBITMAP_TYPE_PNG);
        wxImage(64, 48).SaveFile(tree + "/Pictures/sea.png", wxBITMAP_TYPE_PNG);
        Touch("tree/Pictures/notes.txt");
        // Touch writes a single letter, yet the deck offers sound templates for this file: its
        // kind comes from the name, not from the contents.
        Touch("tree/Pictures/song.mp3");
        script = tree + "/Sunday.cvk";
        Touch("tree/Sunday.cvk");
        // Two shortcuts are symbolic links, to a folder and to a picture; the third is a desktop
        // entry of type Link, whose URL names the script.
        std::filesystem::create_symlink((tree + "/Songs").utf8_string(), (tree + "/to-songs").utf8_string());
        std::filesystem::create_symlink(picture.utf8_string(), (tree + "/to-sky.png").utf8_string());
        wxFFile desktop(tree + "/Sunday script.desktop", "w");
        desktop.Write("[Desktop Entry]\nType=Link\nURL=" + wxFileName::FileNameToURL(wxFileName(script)) + "\n");
        // Closed here so that the entry is complete on disk before a deck reads it.
        desktop.Close();
        profile->WriteProfileString(kFileDeckSection, "CurrentFolder", tree);
        profile->WriteProfileInt(kFileDeckSection, "Filter", 0);

        FileDeckServices& services = GetFileDeckServices();
        services.profile = [this]() -> IProfileValues* { return profile.get(); };
        // A fire without a cue is recorded as -1 instead of being lost.
        services.fire = [this](CMainItem* item, wxWindow*) { fired.push_back(item ? item->GetCueType() : -1); };
        services.showBackground = [this](CMainItem* item) { backgrounds.push_back(item->GetCueType()); };
        // Tells whether a background was shown and clears the flag in one step, so a second
        // release finds none.
        services.releaseBackground = [this] { return std::exchange(backgroundShown, false); };
        services.openScript = [this](const wxString& path) { opened.push_back(path); };
        // The question's text is kept and the reply comes from the answer field, OK unless a test
        // changes it.
        services.ask = [this](const wxString& text, unsigned) {
            asked.push_back(text);
            return answer;
        };
        services.refreshPreviews = [this](int kind, int, wxWindow*) { refreshed.push_back(kind); };
        frame = new wxFrame(nullptr, wxID_ANY, wxT("files"), wxPoint(20, 20), wxSize(420, 640));
    }
    void TearDown() override
    {
        // Null when the test has closed the deck itself to look at what it stored.
        if (frame)
            frame->Destroy();
        PumpEvents(30);
        // After the events, so the closing deck still finds the profile; the old lambdas point
        // into this fixture and must not outlive it.
        GetFileDeckServices() = FileDeckServices();
        TheCueTemplates().Clear();
    }
    void Make(const wxString& relative)
    {
        // The full flag creates the missing parents too: tree/Songs/Easter makes three folders at
        // once.
        wxFileName::Mkdir(root + "/" + relative, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    }
    void Touch(const wxString& relative)
    {
        wxFFile file(root + "/" + relative, "w");
        file.Write(wxString("x"));
    }
    CFileDeck* MakeDeck()
    {
        pane = new CPaneBrowsel(frame, kFileDeckPaneId);
        frame->Show();
        PumpUntil([&] { return frame->IsShownOnScreen(); });
        // The rows are not there when the constructor returns; without the wait FindRow could miss
        // a file that exists.
        WaitForList();
        return pane->GetDeck();
    }
    // Two picture templates and a sound template in a templates folder of the test's own.
    void MakeTemplates()
    {
        const wxString templates = root + "/templates/";
        CueTemplateEnvironment env;
        // The path is captured by value, because the environment is used long after this
        // function's local is gone.
        env.templatesFolder = [templates] { return templates; };
        env.userDataFolder = [templates] { return templates; };
        TheCueTemplates().SetEnvironment(std::move(env));
        // The templates object is shared between tests, so a default name set by one would
        // otherwise lead another's list.
        TheCueTemplates().DefaultTemplateNames().fill(wxString());
        const std::pair<int, const char*> made[] = {
            {CueTypeImage, "Framed"}, {CueTypeImage, "Plain"}, {CueTypeSound, "Quiet"}};
        for (const auto& [type, name] : made) {
            std::unique_ptr<CMainItem> templ = CreateItemByCueType(type, false);
            templ->Template = name;
            // A failed ASSERT leaves only this helper, after which the calling test goes on.
            ASSERT_TRUE(TheCueTemplates().WriteTemplateFile(*templ, true)) << name;
        }
    }
    void WaitForList() { EXPECT_TRUE(PumpUntil([&] { return !pane->GetDeck()->IsListing(); })); }
    void Go(const wxString& folder)
    {
        ASSERT_TRUE(pane->GetDeck()->Populate(folder, true));
        WaitForList();
    }
    void Select(const wxString& name)
    {
        CFileDeck* deck = pane->GetDeck();
        const int row = deck->FindRow(name);
        // FindRow gives -1 for an unknown name, and selecting -1 means no row at all, so a
        // misspelt name must stop here.
        ASSERT_GE(row, 0) << name;
        deck->SelectRow(row);
        // Lets the deck act on the selection before the test reads the current cue or the template
        // combo.
        PumpEvents(20);
    }

    wxString root, tree, picture, script;
    std::unique_ptr<CProfileFile> profile;
    std::vector<int> fired, backgrounds, refreshed;
    std::vector<wxString> opened, asked;
    bool backgroundShown = false;
    int answer = IDOK;
    // The frame owns the pane, so pane and the deck taken from it are gone once the frame is
    // destroyed.
    wxFrame* frame = nullptr;
    CPaneBrowsel* pane = nullptr;
};

} // namespace

TEST_F(FileDeckWindows, StartsInTheStoredFolderAndWalksItsHistory)
{
    CFileDeck* deck = MakeDeck();
    EXPECT_EQ(deck->GetCurrentFolder(), tree);
    EXPECT_EQ(deck->GetTitle(), wxT("Files: tree"));
    // The stored folder is the first entry of the history, so there is nothing to go back to.
    EXPECT_FALSE(deck->IsCommandEnabled(ID_FILE_BACK));
    Select("Songs");
    deck->ActivateSelection();
    WaitForList();
    EXPECT_EQ(deck->GetCurrentFolder(), tree + "/Songs");
    ASSERT_GE(deck->FindRow("Easter"), 0);
    deck->RunCommand(ID_FILE_BACK);
    WaitForList();
    EXPECT_EQ(deck->GetCurrentFolder(), tree);
    EXPECT_TRUE(deck->IsCommandEnabled(ID_FILE_FORWARD));
    deck->RunCommand(ID_FILE_FORWARD);
    WaitForList();
    EXPECT_EQ(deck->GetCurrentFolder(), tree + "/Songs");
    // The arrows walk the history with Ctrl held too; a letter alone is taken and does nothing.
    EXPECT_TRUE(deck->OnListKey(WXK_LEFT, true));
    WaitForList();
    EXPECT_EQ(deck->GetCurrentFolder(), tree);
    EXPECT_TRUE(deck->OnListKey(WXK_RIGHT, true));
    WaitForList();
    EXPECT_EQ(deck->GetCurrentFolder(), tree + "/Songs");
    // Easter is in this folder, so a type-ahead search would have a match for E. The key is taken
    // without Ctrl and passed on with it.
    EXPECT_TRUE(deck->OnListKey('E', false));
    EXPECT_FALSE(deck->OnListKey('E', true));
    EXPECT_EQ(deck->GetCurrentFolder(), tree + "/Songs");
    deck->RunCommand(ID_FILE_UP);
    WaitForList();
    EXPECT_EQ(deck->GetCurrentFolder(), tree);
    // Up is a new step, not a step back. The history is now tree, Songs, tree with the last one
    // current; had Up acted as Back, Songs would still lie ahead and Forward would be enabled.
    EXPECT_FALSE(deck->IsCommandEnabled(ID_FILE_FORWARD));

    // Closing keeps the folder, view and filter in the profile.
    deck->SetFilterKind(2);
    // The profile belongs to the fixture, so it can be read after the deck has closed. The default
    // of -1 would show a filter that was not stored.
    frame->Destroy();
    frame = nullptr;
    PumpEvents(30);
    EXPECT_EQ(profile->GetProfileString(kFileDeckSection, "CurrentFolder"), tree);
    EXPECT_EQ(profile->GetProfileInt(kFileDeckSection, "Filter", -1), 2);
}

TEST_F(FileDeckWindows, ShortcutsEnterTheFolderOpenTheScriptAndFireThePicture)
{
    CFileDeck* deck = MakeDeck();
    Select("Sunday script.desktop");
    deck->ActivateSelection();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0], script);

    Select("to-sky.png");
    deck->ActivateSelection();
    // Firing may come after ActivateSelection has returned; the size check below fails if it does
    // not come in time.
    PumpUntil([&] { return !fired.empty(); });
    ASSERT_EQ(fired.size(), 1u);
    EXPECT_EQ(fired[0], CueTypeImage);

    Select("to-songs");
    deck->ActivateSelection();
    WaitForList();
    // The last part is Songs and not to-songs, so the deck entered the link's target instead of
    // listing under the link's own name.
    EXPECT_EQ(wxFileName(deck->GetCurrentFolder()).GetFullName(), wxT("Songs"));
}

TEST_F(FileDeckWindows, SelectionMakesTheCurrentCueAndTheNextFollows)
{
    CFileDeck* deck = MakeDeck();
    Go(tree + "/Pictures");
    Select("notes.txt");
    // Even a text file gives a current media cue, so the picture that follows has to replace one.
    auto* current = dynamic_cast<CMediaItem*>(deck->GetCurrentItem());
    ASSERT_NE(current, nullptr);
    Select("sea.png");
    auto* media = dynamic_cast<CMediaItem*>(deck->GetCurrentItem());
    ASSERT_NE(media, nullptr);
    EXPECT_EQ(media->GetCueType(), CueTypeImage);
    EXPECT_EQ(media->Foreground.Path, tree + "/Pictures/sea.png");
    deck->FireSelectedFile();
    ASSERT_NE(deck->GetNextItem(), nullptr);
    // Firing sea.png makes the next picture, sky.png, the next cue without a new selection.
    EXPECT_EQ(dynamic_cast<CMediaItem*>(deck->GetNextItem())->Foreground.Path, picture);

    // A click that leaves no row selected empties the deck's preview.
    deck->SelectRow(-1);
    // The click handler is called by hand, since clearing the selection from code involves no
    // mouse.
    deck->OnListClick();
    EXPECT_EQ(deck->GetCurrentItem(), nullptr);
}

TEST_F(FileDeckWindows, BackgroundModeChangesOnlyTheBackgroundAndNormalBlinksUntilTheNextFire)
{
    CFileDeck* deck = MakeDeck();
    Go(tree + "/Pictures");
    deck->RunCommand(ID_FILE_BG);
    EXPECT_TRUE(deck->IsBgMode());
    EXPECT_TRUE(deck->IsBgMarked());
    Select("song.mp3");
    deck->FireSelectedFile();
    Select("sky.png");
    deck->FireSelectedFile();
    EXPECT_TRUE(fired.empty());
    // Two files were fired in BG mode, but only the picture reached showBackground; the sound left
    // no entry in either list.
    EXPECT_EQ(backgrounds, std::vector<int>{CueTypeImage});

    // releaseBackground will now report that a background was taken away, and Normal starts to
    // blink on this run.
    backgroundShown = true;
    deck->RunCommand(ID_FILE_NORMAL);
    EXPECT_FALSE(deck->IsBgMode());
    EXPECT_TRUE(deck->IsBlinking());
    const bool before = deck->IsNormalMarked();
    // A little over one period, enough for one change of the mark; a second change would bring
    // back the first state and hide the blinking.
    PumpEvents(kFileBlinkPeriodMs + 150);
    EXPECT_NE(deck->IsNormalMarked(), before);
    // Stopping leaves Normal marked, in whichever phase the blinking was.
    deck->StopPreviewTimer();
    EXPECT_FALSE(deck->IsBlinking());
    EXPECT_TRUE(deck->IsNormalMarked());
    EXPECT_FALSE(deck->IsBgMarked());

    // The output showing the deck's own cue turns BG mode off and disables its button.
    deck->RunCommand(ID_FILE_BG);
    deck->SetPreviewLink(false);
    EXPECT_FALSE(deck->IsBgMode());
    EXPECT_FALSE(deck->IsCommandEnabled(ID_FILE_BG));
}

TEST_F(FileDeckWindows, FastFoldersAskBeforeRemovingAVanishedOneAndRefuseADuplicate)
{
    Make("tree/Temp");
    // An entry is the folder's name, a tab and its path, under a numbered key; both are stored
    // before the deck is made, which reads them.
    profile->WriteProfileString("Folder", "FastFolder List0", "Pictures\t" + tree + "/Pictures");
    profile->WriteProfileString("Folder", "FastFolder List1", "Temp\t" + tree + "/Temp");
    CFileDeck* deck = MakeDeck();
    ASSERT_EQ(deck->FastFolders().GetCount(), 2);
    Go(tree + "/Pictures");
    // Pictures is the current folder and already entry 0, so the deck tells the operator and the
    // count stays at 2.
    deck->AddFastFolder();
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_TRUE(asked[0].Contains("already added"));
    EXPECT_EQ(deck->FastFolders().GetCount(), 2);
    EXPECT_TRUE(deck->IsCommandEnabled(ID_FILE_REMOVE_FAST));

    // The folder goes from the disk while entry 1 still names it.
    wxFileName::Rmdir(tree + "/Temp");
    answer = IDCANCEL;
    deck->GoToFastFolder(1);
    EXPECT_EQ(asked.size(), 2u);
    EXPECT_EQ(deck->FastFolders().GetCount(), 2);
    answer = IDOK;
    // The same step as before, now answered with OK: Cancel kept the entry, OK removes it.
    deck->GoToFastFolder(1);
    EXPECT_EQ(deck->FastFolders().GetCount(), 1);
    // One folder is left, under List0; a value remaining under List1 would bring the removed one
    // back at the next start.
    EXPECT_EQ(profile->GetProfileString("Folder", "FastFolder List1"), wxString());
}

TEST_F(FileDeckWindows, FilterAndNewFolder)
{
    CFileDeck* deck = MakeDeck();
    deck->SetFilterKind(10);
    EXPECT_GE(deck->FindRow("Sunday.cvk"), 0);
    // The filter goes by the shortcut's own name, not its target: the entry leads to a script but
    // is hidden, while folders stay.
    EXPECT_EQ(deck->FindRow("Sunday script.desktop"), -1);
    EXPECT_GE(deck->FindRow("Songs"), 0);
    deck->RunCommand(ID_FILE_NEW_FOLDER);
    // The second run finds the first folder on disk and adds a number to the name.
    deck->RunCommand(ID_FILE_NEW_FOLDER);
    WaitForList();
    EXPECT_TRUE(wxFileName::DirExists(tree + "/New Folder"));
    EXPECT_TRUE(wxFileName::DirExists(tree + "/New Folder(1)"));
    EXPECT_GE(deck->FindRow("New Folder(1)"), 0);
}

// The deck menu as the pane caption's menu button asks for it (a context-menu request of
// the pane itself), answered by the test.
TEST_F(FileDeckWindows, TheDeckMenuHidesTheAdvancedBarAndClosesTheDeckWhileControlsKeepTheirOwnMenus)
{
    std::vector<int> closed, helped;
    GetFileDeckServices().closePane = [&](int id) { closed.push_back(id); };
    GetFileDeckServices().help = [&](int context) { helped.push_back(context); };
    CFileDeck* deck = MakeDeck();
    int choice = wxID_NONE;
    std::vector<wxString> labels;
    bool advancedChecked = false;
    // Answers in place of the popup, which would wait for a user. The labels and the check mark
    // are copied here, while the menu exists.
    SetDeckMenuAnswer([&](const wxMenu& menu) {
        labels = MenuLabels(menu);
        advancedChecked = menu.IsChecked(MapCommandId(kDeckMenuAdvancedBar));
        // The menu's items carry mapped ids, so a choice is mapped as well; wxID_NONE stands for a
        // menu closed without a choice and must stay as it is.
        return choice == wxID_NONE ? choice : MapCommandId(choice);
    });
    const auto askMenu = [&](wxWindow* from) {
        wxContextMenuEvent event(wxEVT_CONTEXT_MENU, from->GetId(), wxDefaultPosition);
        event.SetEventObject(from);
        from->GetEventHandler()->ProcessEvent(event);
    };

    askMenu(pane);
    EXPECT_EQ(labels, (std::vector<wxString>{"Source", "Folder Navigation", "-", "Advanced Tools Bar", "-", "Help",
                                             "Close Deck"}));
    EXPECT_TRUE(advancedChecked);
    ASSERT_TRUE(deck->IsAdvancedToolBarShown());

    choice = kDeckMenuAdvancedBar;
    askMenu(pane);
    EXPECT_FALSE(deck->IsAdvancedToolBarShown());
    // Asking without a choice shows the menu again and reads the mark, without switching the bar.
    choice = wxID_NONE;
    askMenu(pane);
    EXPECT_FALSE(advancedChecked) << "the mark follows the last choice";
    choice = kDeckMenuAdvancedBar;
    askMenu(pane);
    EXPECT_TRUE(deck->IsAdvancedToolBarShown());

    // Choosing either of these ids must neither close the deck nor ask for help.
    for (int item : {40026, 40042}) {
        choice = item;
        askMenu(pane);
    }
    EXPECT_TRUE(closed.empty());
    EXPECT_TRUE(helped.empty());
    choice = kDeckMenuHelp;
    askMenu(pane);
    EXPECT_EQ(helped, std::vector<int>{11});
    choice = kDeckMenuCloseDeck;
    askMenu(pane);
    EXPECT_EQ(closed, std::vector<int>{kFileDeckPaneId});

    // A request passed up by one of the deck's controls is not the pane's.
    labels.clear();
    askMenu(deck->GetFilterCombo());
    EXPECT_TRUE(labels.empty());
    // The answer refers to this test's locals and has to go before they do.
    SetDeckMenuAnswer(nullptr);
}

// Another program's clipboard: Paste takes a file list or a file manager's copied files,
// known from the clipboard's notices; the enabling never runs the toolkit's loop, inside
// which the program's end could close the deck under the check.
TEST_F(FileDeckWindows, PasteFollowsFilesOnTheClipboardWithoutAskingTheWindowSystem)
{
    CFileDeck* deck = MakeDeck();
    const std::string uri = "file://" + picture.utf8_string() + "\n";
    // Each case waits for a notice that fits its own offer. The text case also demands that no
    // files are offered, so the uri-list notice of the round before cannot be taken for it.
    const struct {
        const char* target;
        std::string data;
        bool (*noticed)(const ClipboardOffer&);
        bool enabled;
    } cases[] = {
        {"text/uri-list", uri, [](const ClipboardOffer& o) { return o.files; }, true},
        {"UTF8_STRING", "sky", [](const ClipboardOffer& o) { return o.text && !o.files; }, false},
        {"x-special/gnome-copied-files", "copy\n" + uri, [](const ClipboardOffer& o) { return o.copiedFiles; }, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        // Lives for one round, so each holder is gone before the next one takes the clipboard.
        const testsupport::CClipboardHolder holder(c.target, c.data);
        ASSERT_TRUE(holder.Started());
        ASSERT_TRUE(PumpUntil([&] { return c.noticed(CachedClipboardOffer()); }, 4000)) << "no notice came";
        // The checks run inside the probe, and ten of them, so that a check that runs the loop now
        // and then has more chances to be noticed.
        EXPECT_FALSE(testsupport::LoopRanDuring([&] {
            for (int i = 0; i < 10; ++i)
                EXPECT_EQ(deck->IsCommandEnabled(ID_FILE_PASTE), c.enabled);
        })) << "an enabling check ran the toolkit's loop";
    }
}

// A real right click: one menu per click (the list's item event is followed by the
// context menu), the row's menu on a row and the folder's elsewhere; each menu's
// Properties acts on what the menu is about.
TEST_F(FileDeckWindows, ARightClickGivesOneMenuWhosePropertiesActOnTheRowOrTheFolder)
{
    std::vector<wxString> menus, properties;
    FileDeckServices& services = GetFileDeckServices();
    services.canShowProperties = [] { return true; };
    services.showProperties = [&](const wxString& path) {
        properties.push_back(path);
        return true;
    };
    services.pickFromMenu = [&](const wxMenu& menu) {
        // Open With is in the row's menu and not in the folder's, so its presence tells which of
        // the two was shown.
        menus.push_back(menu.FindItem(MapCommandId(ID_FILE_OPEN_WITH)) ? "row" : "folder");
        return MapCommandId(ID_FILE_PROPERTIES);
    };
    CFileDeck* deck = MakeDeck();
    // Details is the view in which the list itself is shown, and the rectangles and clicks below
    // are the list's.
    deck->SetViewMode(FileViewDetails);
    Go(tree + "/Pictures");
    PumpEvents(100);
    CFileListContrl* list = deck->GetList();
    const int row = deck->FindRow("sky.png");
    ASSERT_GE(row, 0);
    wxRect rowRect, lastRect;
    ASSERT_TRUE(list->GetItemRect(row, rowRect));
    ASSERT_TRUE(list->GetItemRect(list->GetItemCount() - 1, lastRect));
    const wxPoint empty(rowRect.x + 20, lastRect.GetBottom() + 40);
    // The second click needs free space under the rows; in a list too short for that it would miss
    // the empty part.
    ASSERT_LT(empty.y, list->GetClientSize().y) << "the list leaves room below its rows";

    wxUIActionSimulator mouse;
    const auto rightClick = [&](const wxPoint& client) {
        mouse.MouseMove(list->ClientToScreen(client));
        PumpEvents(50);
        mouse.MouseClick(wxMOUSE_BTN_RIGHT);
        // Long enough for a second menu from the same click to arrive and be counted.
        PumpEvents(300);
    };
    rightClick(wxPoint(rowRect.x + 20, rowRect.y + rowRect.height / 2));
    EXPECT_EQ(menus, std::vector<wxString>{"row"});
    EXPECT_EQ(properties, std::vector<wxString>{picture});

    menus.clear();
    properties.clear();
    // A row is selected on purpose: the click beside the rows must still give the folder's
    // properties and not those of sky.png.
    deck->SelectRow(row);
    PumpEvents(50);
    rightClick(empty);
    EXPECT_EQ(menus, std::vector<wxString>{"folder"});
    EXPECT_EQ(properties, std::vector<wxString>{tree + "/Pictures"}) << "the folder's, not the selected row's";
}

// The selection's menu runs each of its commands, chosen by the id its item carries: the
// commands lie where the program's mapping puts shifted commands, and were read back as
// commands they are not, so Open With, Copy, Cut and Move to Trash did nothing.
TEST_F(FileDeckWindows, TheSelectionsMenuRunsOpenWithCopyCutAndMoveToTrash)
{
    std::vector<wxString> openedWith, trashed;
    FileDeckServices& services = GetFileDeckServices();
    services.openWith = [&](const wxString& path, const wxPoint&, wxWindow*) { openedWith.push_back(path); };
    // Records the path and reports success without touching the file, so sky.png is still there
    // for the Copy and Cut rounds.
    services.moveToTrash = [&](const wxString& path) {
        trashed.push_back(path);
        return true;
    };
    wxString label;
    services.pickFromMenu = [&](const wxMenu& menu) {
        for (const wxMenuItem* item : menu.GetMenuItems())
            if (!item->IsSeparator() && item->GetItemLabelText() == label)
                return item->GetId();
        ADD_FAILURE() << "no item " << label;
        return int(wxID_NONE);
    };
    CFileDeck* deck = MakeDeck();
    Go(tree + "/Pictures");
    // The first line of this clipboard format is the word copy or cut, and the file addresses
    // follow. Without such a block the mark is an empty text, which equals neither.
    const auto clipboardMark = [] {
        std::vector<uint8_t> block;
        if (!ReadClipboardBlock(wxDataFormat("x-special/gnome-copied-files"), block))
            return std::string();
        const std::string text(block.begin(), block.end());
        return text.substr(0, text.find('\n'));
    };
    // The conditions compare whole lists, so a command that ran twice would fail too. Cut comes
    // after Copy with the same file, and the differing mark shows that it is not the earlier
    // content.
    const struct {
        const char* label;
        std::function<bool()> ran;
    } cases[] = {
        {"Open With...", [&] { return openedWith == std::vector<wxString>{picture}; }},
        {"Move to Trash", [&] { return trashed == std::vector<wxString>{picture}; }},
        {"Copy", [&] { return clipboardMark() == "copy" && ClipboardFiles() == std::vector<wxString>{picture}; }},
        {"Cut", [&] { return clipboardMark() == "cut" && ClipboardFiles() == std::vector<wxString>{picture}; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        label = c.label;
        Select("sky.png");
        const int row = deck->FindRow("sky.png");
        ASSERT_GE(row, 0);
        deck->ShowListMenu(row, wxPoint(10, 10));
        EXPECT_TRUE(c.ran());
    }
}

// The template combo offers the templates of the selected file's cue type, only while
// one row of a media kind is selected; a file that makes no cue leaves it empty.
TEST_F(FileDeckWindows, TheTemplateComboFollowsOneSelectedMediaRow)
{
    // Written before the deck is made, so the templates exist when the first file is selected.
    MakeTemplates();
    Touch("tree/Pictures/readme.zzz");
    CFileDeck* deck = MakeDeck();
    Go(tree + "/Pictures");
    CTemplateComboBox* combo = deck->GetTemplateCombo();
    const auto offered = [&] {
        std::vector<wxString> names;
        for (unsigned i = 0; i < combo->GetCount(); ++i)
            names.push_back(combo->GetString(i));
        // Sorted because the combo's order is not the subject here; the default template's place
        // is tested separately.
        std::sort(names.begin(), names.end());
        return names;
    };
    EXPECT_FALSE(combo->IsEnabled()) << "nothing selected";

    Select("sky.png");
    EXPECT_TRUE(combo->IsEnabled());
    EXPECT_TRUE(deck->IsCommandEnabled(ID_FILE_TEMPLATE_OPTIONS));
    EXPECT_EQ(offered(), (std::vector<wxString>{"Framed", "Plain"}));

    // Adds to the selection made by Select, so sky.png and sea.png are now selected together.
    deck->GetList()->Select(deck->FindRow("sea.png"), true);
    PumpEvents(50);
    EXPECT_FALSE(combo->IsEnabled()) << "two rows selected";
    EXPECT_FALSE(deck->IsCommandEnabled(ID_FILE_TEMPLATE_COMBO));

    Select("song.mp3");
    EXPECT_TRUE(combo->IsEnabled());
    EXPECT_EQ(offered(), std::vector<wxString>{"Quiet"});

    const FileRow* plain = deck->GetList()->RowAt(deck->FindRow("readme.zzz"));
    ASSERT_TRUE(plain);
    // Makes sure the file really is of no media kind; otherwise the empty combo below would prove
    // nothing.
    ASSERT_EQ(plain->mediaKind, 0);
    Select("readme.zzz");
    EXPECT_FALSE(combo->IsEnabled());
    // Quiet was listed for song.mp3 just before, so a count of 0 shows that the list was emptied
    // and not merely disabled.
    EXPECT_EQ(combo->GetCount(), 0u) << "no other type's templates stay listed";
}

// The advanced bar's template options button offers "Set as Default Template" and
// "Help with Templates" (menu 31828) for the selected file's cue: the default goes to
// the cue type's gallery rows; the operator's pick in the template combo becomes the
// template of every later cue of that type, while code filling the combo applies none.
TEST_F(FileDeckWindows, TheTemplateOptionsSetTheDefaultAndAPickedTemplateStaysForTheCueType)
{
    MakeTemplates();
    std::vector<int> helped;
    GetFileDeckServices().help = [&](int context) { helped.push_back(context); };
    CFileDeck* deck = MakeDeck();
    Go(tree + "/Pictures");
    EXPECT_FALSE(deck->IsCommandEnabled(ID_FILE_TEMPLATE_OPTIONS)) << "nothing selected";
    Select("sky.png");
    CTemplateComboBox* combo = deck->GetTemplateCombo();
    // The pointers are compared: the gallery works on the deck's own cue and not on a copy, even
    // while it is hidden.
    ASSERT_EQ(deck->GetGallery()->GetItem(), deck->GetCurrentItem()) << "the gallery follows the current cue";
    EXPECT_FALSE(deck->GetGallery()->IsShown());

    // The operator picks "Plain": the cue takes it, and so does the next picture.
    const int plain = combo->FindString("Plain");
    ASSERT_GE(plain, 0);
    // SetSelection sends no event, so the operator's pick is completed by the event below. That
    // difference is what keeps code that fills the combo from applying a template.
    combo->SetSelection(plain);
    wxCommandEvent pick(wxEVT_COMBOBOX, combo->GetId());
    pick.SetEventObject(combo);
    pick.SetInt(plain);
    combo->GetEventHandler()->ProcessEvent(pick);
    PumpEvents(30);
    EXPECT_EQ(deck->GetCurrentItem()->Template, "Plain");
    Select("sea.png");
    // This is a new cue for another file; it has the template without a pick of its own because it
    // is of the same cue type.
    EXPECT_EQ(deck->GetCurrentItem()->Template, "Plain");
    EXPECT_EQ(combo->GetStringSelection(), "Plain");

    std::vector<wxString> labels;
    int choice = wxID_NONE;
    SetDeckMenuAnswer([&](const wxMenu& menu) {
        labels = MenuLabels(menu);
        return choice;
    });
    // Takes the path of the toolbar button; the later calls go through RunCommand and reach the
    // same menu. With no choice set, this first one just reads the labels.
    wxCommandEvent button(wxEVT_TOOL, kAdvancedTemplateOptions);
    deck->GetAdvancedBars()->GetToolBar()->GetEventHandler()->ProcessEvent(button);
    EXPECT_EQ(labels, (std::vector<wxString>{"Set as Default Template", "-", "Help with Templates"}));

    // Mapped here, as this answer returns the choice unchanged.
    choice = MapCommandId(ID_TEMPLATE_SET_DEFAULT);
    deck->RunCommand(ID_FILE_TEMPLATE_OPTIONS);
    EXPECT_EQ(TheCueTemplates().DefaultTemplateNames()[CueTypeImage], "Plain");
    // By name Framed would come before Plain, so the first place is due to the default.
    EXPECT_EQ(combo->GetString(0), "Plain") << "the default template leads the list";
    choice = MapCommandId(ID_TEMPLATE_HELP);
    deck->RunCommand(ID_FILE_TEMPLATE_OPTIONS);
    EXPECT_EQ(helped, std::vector<int>{45});
    SetDeckMenuAnswer(nullptr);
}

// The folder combo shows the current folder in its tree, one step under its parent, and
// a folder chosen there is entered.
TEST_F(FileDeckWindows, TheFolderComboShowsTheFolderInItsTreeAndEntersAChosenOne)
{
    CFileDeck* deck = MakeDeck();
    Go(tree + "/Songs/Easter");
    CFolderComboBox* combo = deck->GetShellCombo();
    const std::vector<FolderComboEntry>& entries = combo->Entries();
    const auto find = [&](const wxString& path) {
        // Gives the entry's index, which is also the combo's selection index, or -1 when the path
        // is not listed.
        for (size_t i = 0; i < entries.size(); ++i)
            if (entries[i].path == path)
                return int(i);
        return -1;
    };
    const int songs = find(tree + "/Songs"), easter = find(tree + "/Songs/Easter");
    ASSERT_GE(songs, 0);
    // Easter directly follows Songs and is indented one step more, as a child under its parent.
    ASSERT_EQ(easter, songs + 1);
    EXPECT_EQ(entries[size_t(easter)].indent, entries[size_t(songs)].indent + 1);
    EXPECT_TRUE(entries[size_t(easter)].current);
    EXPECT_EQ(combo->GetSelection(), easter);
    EXPECT_EQ(combo->GetValue(), tree + "/Songs/Easter");

    // Changes the combo without an event; the deck enters the folder on the event sent below.
    combo->SetSelection(songs);
    wxCommandEvent chosen(wxEVT_COMBOBOX, combo->GetId());
    chosen.SetEventObject(combo);
    chosen.SetInt(songs);
    combo->GetEventHandler()->ProcessEvent(chosen);
    EXPECT_TRUE(PumpUntil([&] { return deck->GetCurrentFolder() == tree + "/Songs"; }));
    EXPECT_EQ(combo->GetValue(), tree + "/Songs");
}

// Thumbnails, Icons, Small Icons and List lay the rows out as a grid of cells, line by
// line; Details is the list with its columns. A real click on a cell selects its file
// (the deck's cue), Down moves a line of cells, a double click on a folder enters it.
TEST_F(FileDeckWindows, TheIconViewsLayTheRowsOutAsAGridOfCells)
{
    CFileDeck* deck = MakeDeck();
    Go(tree + "/Pictures");
    CFileGrid* grid = deck->GetGrid();
    const std::pair<int, bool> views[] = {{FileViewThumbnails, true}, {FileViewIcons, true},
                                          {FileViewSmallIcons, true}, {FileViewList, true},
                                          {FileViewDetails, false}};
    for (const auto& [view, asGrid] : views) {
        SCOPED_TRACE(view);
        deck->SetViewMode(view);
        PumpEvents(50);
        EXPECT_EQ(grid->IsShown(), asGrid);
        EXPECT_EQ(deck->GetList()->IsShown(), !asGrid);
        if (!asGrid)
            continue;
        // With a single column, cell 1 would lie under cell 0 and the side-by-side checks would
        // make no sense.
        ASSERT_GT(grid->Columns(), 1);
        const wxRect first = grid->CellRect(0), second = grid->CellRect(1);
        EXPECT_EQ(second.y, first.y) << "side by side";
        // GetRight is the last pixel inside the rectangle, so one more is the neighbour's first:
        // the cells touch without a gap.
        EXPECT_EQ(second.x, first.GetRight() + 1);
        EXPECT_EQ(grid->HitTest(second.GetTopLeft() + wxPoint(3, 3)), 1);
        // Cells are numbered line by line: with three columns, cell 3 lies right under cell 0.
        EXPECT_EQ(grid->CellRect(grid->Columns()).y, first.GetBottom() + 1) << "the next line of cells";
    }

    deck->SetViewMode(FileViewThumbnails);
    PumpEvents(50);
    const int sky = deck->FindRow("sky.png");
    ASSERT_GE(sky, 0);
    wxUIActionSimulator mouse;
    // The pointer works in screen coordinates. The point lies 20 pixels inside the cell, and the
    // events let the move arrive before the click.
    mouse.MouseMove(grid->ClientToScreen(grid->CellRect(sky).GetPosition() + wxPoint(20, 20)));
    PumpEvents(50);
    mouse.MouseClick();
    ASSERT_TRUE(PumpUntil([&] { return deck->GetCurrentItem() != nullptr; }));
    EXPECT_EQ(dynamic_cast<CMediaItem*>(deck->GetCurrentItem())->Foreground.Path, picture);
    // The selection is kept in the list control even while the grid is shown in its place.
    EXPECT_TRUE(deck->GetList()->IsSelected(sky));

    grid->ClickRow(0, false, false);
    // Down needs a second line to go to. The folder holds four files, so with three columns the
    // focus moves from row 0 to row 3.
    ASSERT_LT(grid->Columns(), deck->GetList()->GetItemCount());
    EXPECT_TRUE(grid->MoveFocus(WXK_DOWN));
    EXPECT_EQ(deck->GetList()->GetFocusedItem(), grid->Columns());

    // The thumbnails view stays on, so the double click below also goes to a cell of the grid.
    Go(tree);
    const int songs = deck->FindRow("Songs");
    ASSERT_GE(songs, 0);
    mouse.MouseMove(grid->ClientToScreen(grid->CellRect(songs).GetPosition() + wxPoint(20, 20)));
    PumpEvents(50);
    mouse.MouseDblClick();
    EXPECT_TRUE(PumpUntil([&] { return deck->GetCurrentFolder() == tree + "/Songs"; }));
}
