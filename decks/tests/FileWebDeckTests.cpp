// The file deck's folder history, fast folders, filters, media kinds, new folder names,
// shortcuts and listing; the web deck's address combo, history position, bookmarks,
// bar state word and dragged content.
#include "decks/FileDeckRules.h"
#include "decks/WebDeckRules.h"

#include "controls/FileKinds.h"
#include "platform/Paths.h"
#include "platform/Profile.h"
#include "testsupport/TestEnvironment.h"

#include <gtest/gtest.h>
#include <wx/ffile.h>
#include <wx/filename.h>

#include <algorithm>
#include <filesystem>
#include <set>

namespace {

wxString Folder(int n)
{
    return wxString::Format("/f%d", n);
}

// Each test gets a fresh fixture object, so it starts with its own temporary folder and a profile
// without stored values from another test. The filter table is built here because tests outside
// the fixture must call BuildFileFilters themselves before they ask for patterns or media kinds.
class FileDeckFolders : public ::testing::Test {
protected:
    void SetUp() override
    {
        BuildFileFilters();
        root = wxString::FromUTF8(testsupport::MakeTempDir("filedeck"));
        // The profile lies inside root itself, so a listing of root may contain settings.ini; the
        // listing test removes that row before it counts.
        profile = std::make_unique<CProfileFile>(Paths::Join(root, wxT("settings.ini")));
    }
    wxString Make(const wxString& relative)
    {
        const wxString path = root + "/" + relative;
        // wxPATH_MKDIR_FULL creates the missing parents as well, which the nested "MyCanta/V4/..."
        // path depends on.
        wxFileName::Mkdir(path, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
        return path;
    }
    wxString Touch(const wxString& relative, const char* text = "x")
    {
        const wxString path = root + "/" + relative;
        // Mode "w" empties an existing file but creates no folders, so the parent must exist. The
        // file closes when the function returns, and its text is then on disk for the code under
        // test.
        wxFFile file(path, "w");
        file.Write(wxString(text));
        return path;
    }
    // Static, so that &Exists is a plain function pointer that can be passed as the folder check.
    static bool Exists(const wxString& path) { return wxFileName::DirExists(path); }

    wxString root;
    std::unique_ptr<CProfileFile> profile;
};

} // namespace

TEST(FolderHistory, EleventhFolderDropsTheOldestAndBackWalksNine)
{
    CFolderHistory history;
    for (int n = 1; n <= 11; ++n)
        history.Push(Folder(n));
    // Eleven pushes meet ten slots: /f1 falls out, /f2 moves down to slot 0 and /f11 sits at index
    // 9.
    EXPECT_EQ(history.GetIndex(), 9);
    EXPECT_EQ(history.GetSlot(0), Folder(2));
    EXPECT_EQ(history.GetCurrent(), Folder(11));
    int steps = 0;
    // Back returns the folder it moved to, or an empty string at the oldest one. The loop
    // therefore counts nine moves, from index 9 to 0, and the failing tenth call leaves the
    // position alone.
    while (!history.Back().empty())
        ++steps;
    EXPECT_EQ(steps, 9);
    EXPECT_EQ(history.GetCurrent(), Folder(2));
    EXPECT_FALSE(history.CanBack());
}

TEST(FolderHistory, NewNavigationAfterBackForgetsTheForwardPart)
{
    CFolderHistory history;
    for (int n = 1; n <= 4; ++n)
        history.Push(Folder(n));
    // Two steps back from /f4 stop at /f2 in slot 1. The push then writes /f9 to slot 2 in place
    // of /f3, and slot 3, which held /f4, must be cleared or Forward could still reach it.
    history.Back();
    history.Back();
    EXPECT_TRUE(history.CanForward());
    history.Push(Folder(9));
    EXPECT_FALSE(history.CanForward());
    EXPECT_EQ(history.GetSlot(2), Folder(9));
    EXPECT_TRUE(history.GetSlot(3).empty());
}

TEST(FolderHistory, ForwardToAVanishedFolderRemovesItWithoutMoving)
{
    CFolderHistory history;
    for (int n = 1; n <= 3; ++n)
        history.Push(Folder(n));
    history.Back();
    history.Back();
    // The position is at /f1, and the check refuses only /f2. Forward returns nothing and takes
    // /f2 out, /f3 slides down into slot 1, and the next Forward reaches it from the unchanged
    // index 0.
    EXPECT_TRUE(history.Forward([](const wxString& folder) { return folder != Folder(2); }).empty());
    EXPECT_EQ(history.GetIndex(), 0);
    EXPECT_EQ(history.GetSlot(1), Folder(3));
    EXPECT_EQ(history.Forward([](const wxString&) { return true; }), Folder(3));
}

TEST_F(FileDeckFolders, FastFoldersLoadSkipMissingAndSaveWithAnEndMark)
{
    const wxString songs = Make("Songs"), gone = root + "/Gone";
    // A stored entry is the shown text, a tab and the path. The slash at the end is dropped on
    // loading, so the path compares equal to songs below.
    profile->WriteProfileString("Folder", "FastFolder List0", "Songs\t" + songs + "/");
    profile->WriteProfileString("Folder", "FastFolder List1", "Gone\t" + gone);
    // An empty value marks the end of the list. Gone is passed over because its folder does not
    // exist, and Later, stored behind the mark, must not appear in the count of one.
    profile->WriteProfileString("Folder", "FastFolder List2", wxString());
    profile->WriteProfileString("Folder", "FastFolder List3", "Later\t" + songs);
    CFastFolderList list;
    list.Load(*profile, &Exists);
    ASSERT_EQ(list.GetCount(), 1);
    EXPECT_EQ(list.Get(0).text, "Songs");
    EXPECT_EQ(list.Get(0).path, songs);

    EXPECT_EQ(list.Add(songs.Upper() == songs ? songs : songs), CFastFolderList::AddResult::AlreadyThere);
    EXPECT_EQ(list.FindPath(songs + "/"), 0);
    // For the root the slash is the whole path, so it must survive the removal of trailing
    // slashes. It has no folder name either, hence the path also serves as its text.
    EXPECT_EQ(list.Add("/"), CFastFolderList::AddResult::Added);
    EXPECT_EQ(list.Get(1).text, "/");
    EXPECT_EQ(list.Get(1).path, "/");
    EXPECT_EQ(list.Add("/"), CFastFolderList::AddResult::AlreadyThere);
    // Saving numbers the entries afresh: "/" takes List1, where the skipped Gone was stored, and
    // List2 stays empty as the new end mark.
    list.Save(*profile);
    EXPECT_EQ(profile->GetProfileString("Folder", "FastFolder List1"), "/\t/");
    EXPECT_TRUE(profile->GetProfileString("Folder", "FastFolder List2").empty());

    EXPECT_TRUE(list.RemoveByText("Songs"));
    EXPECT_FALSE(list.RemoveByText("Songs"));
    EXPECT_EQ(list.GetCount(), 1);
}

TEST_F(FileDeckFolders, PathsCompareWithoutRegardToCaseAndSpecialFoldersJoinOnce)
{
    CFastFolderList list;
    ASSERT_EQ(list.Add("/Media/Pictures"), CFastFolderList::AddResult::Added);
    EXPECT_EQ(list.FindPath("/media/pictures"), 0);
    // Without a text of its own, an added folder is shown under the last part of its path.
    EXPECT_EQ(list.Get(0).text, "Pictures");
    // Adding refuses only the very same path: a folder differing in case is another folder.
    EXPECT_EQ(list.Add("/Media/Pictures/"), CFastFolderList::AddResult::AlreadyThere);
    EXPECT_EQ(list.Add("/media/pictures"), CFastFolderList::AddResult::Added);
    EXPECT_EQ(list.GetCount(), 2);

    const wxString user = Make("MyCanta") + "/";
    // The three special folders lie at different depths: the user folder, the library below V4,
    // and Velmora inside it. V4 itself gets no entry.
    Make("MyCanta/V4/Cantable Library/Velmora");
    list.Clear();
    list.AddSpecialFolders(user, &Exists);
    // The second call finds all three paths already listed and adds none, so repeating it is
    // harmless to the list.
    list.AddSpecialFolders(user, &Exists);
    std::vector<wxString> texts;
    for (const HistoryEntry& entry : list.Entries())
        texts.push_back(entry.text);
    EXPECT_EQ(texts, (std::vector<wxString>{"MyCanta", "Cantable Library", "Velmora"}));
}

TEST(FileDeckFilters, KindsMapToPatternsAndScriptsUseTheirOwnList)
{
    BuildFileFilters();
    EXPECT_EQ(FileFilterPatterns(10), "*.cvk;*.cvm;*.box");
    EXPECT_EQ(FileFilterPatterns(0), "*");
    EXPECT_EQ(FileFilterPatterns(4), GetKindFilePatterns(4));
    // Matching ignores case, which keeps B.BOX, while c.jpg fits no pattern of kind 10. The row
    // "sub" has true as its folder flag and stays although its name matches nothing, so a filter
    // never hides the way into subfolders.
    std::vector<FileRow> rows = {{"a.cvk", "/a.cvk"}, {"B.BOX", "/B.BOX"}, {"c.jpg", "/c.jpg"},
                                 {"d.cvm", "/d.cvm"}, {"sub", "/sub", true}};
    // A set leaves the order of the filtered rows out of the comparison.
    std::set<wxString> kept;
    for (const FileRow& row : FilterFileRows(rows, FileFilterPatterns(10)))
        kept.insert(row.name);
    EXPECT_EQ(kept, (std::set<wxString>{"a.cvk", "B.BOX", "d.cvm", "sub"}));
    EXPECT_EQ(FilterFileRows(rows, FileFilterPatterns(0)).size(), rows.size());
}

TEST(FileDeckFilters, MediaKindsInTheirOrder)
{
    BuildFileFilters();
    // The extension alone decides, without regard to case. A name without an extension and a type
    // outside the media kinds, such as pdf here, both give 0.
    const std::pair<const char*, int> cases[] = {{"a.JPG", 4}, {"a.png", 4}, {"a.txt", 1}, {"a.mp3", 8},
                                                 {"a.mp4", 16}, {"a.pptx", 64}, {"a.pdf", 0}, {"noext", 0}};
    for (const auto& [name, kind] : cases)
        EXPECT_EQ(FileMediaKind(name), kind) << name;
}

TEST_F(FileDeckFolders, NewFolderTakesTheFirstFreeNumber)
{
    // The bare name is tried first, then (1), (2) and so on. The function only proposes a path and
    // creates nothing, so the test has to make the folders before a higher number comes back.
    EXPECT_EQ(NextNewFolderPath(root, &Exists), root + "/New Folder");
    Make("New Folder");
    Make("New Folder(1)");
    EXPECT_EQ(NextNewFolderPath(root, &Exists), root + "/New Folder(2)");
}

TEST(FileDeckPaths, NamesParentsAndTitles)
{
    EXPECT_EQ(FolderNameOf("/home/user/Pictures/"), "Pictures");
    // The root has neither a name nor a parent, and both functions answer with an empty string.
    // FastFolderText needs its own rule for it, since an entry with an empty text could not be
    // read in the list.
    EXPECT_EQ(FolderNameOf("/"), "");
    EXPECT_EQ(ParentFolderOf("/home/user"), "/home");
    EXPECT_EQ(ParentFolderOf("/home"), "/");
    EXPECT_EQ(ParentFolderOf("/"), "");
    EXPECT_EQ(FastFolderText("/"), "/");
}

TEST_F(FileDeckFolders, ShortcutsAreLinksAndDesktopLinksToLocalFiles)
{
    const wxString target = Make("Target");
    const wxString picture = Touch("pic.png");
    std::filesystem::create_symlink(target.utf8_string(), (root + "/to-folder").utf8_string());
    const wxString desktop = Touch("pic.desktop", "");
    {
        // The inner block closes the file before ResolveShortcut reads it. The lines end in CR LF
        // except the last, so a reader that kept the CR would still pass on the URL line but must
        // cope with it on the others.
        wxFFile file(desktop, "w");
        file.Write("[Desktop Entry]\r\nType=Link\r\nName=pic\r\nURL=" + wxFileName::FileNameToURL(wxFileName(picture)) +
                   "\n");
    }
    // A web address has no local path, so this link resolves to an empty string.
    const wxString remote = Touch("web.desktop", "[Desktop Entry]\nType=Link\nURL=https://example.org/\n");
    const wxString plain = Touch("old.lnk");

    EXPECT_TRUE(IsShortcutPath(root + "/to-folder"));
    EXPECT_EQ(ResolveShortcut(root + "/to-folder"), wxFileName(target).GetFullPath());
    EXPECT_EQ(ResolveShortcut(desktop), picture);
    EXPECT_TRUE(ResolveShortcut(remote).empty());
    EXPECT_FALSE(IsShortcutPath(plain));
}

TEST_F(FileDeckFolders, ListingPutsFoldersFirstSortsAndLeavesHiddenNamesOut)
{
    Make("zeta");
    Touch("b.txt", "123456");
    Touch("A.png", "1");
    Touch(".hidden");
    std::vector<FileRow> rows = ReadFolderRows(root);
    std::erase_if(rows, [](const FileRow& row) { return row.name == "settings.ini"; });
    SortFileRows(rows, FileSortName);
    // Three rows remain once .hidden is left out. The folder zeta leads although its name sorts
    // last.
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_TRUE(rows[0].folder);
    EXPECT_EQ(rows[1].name, "A.png");
    EXPECT_EQ(rows[1].mediaKind, 4);
    // Sizes are 1 and 6 bytes, so ascending order puts b.txt at the end.
    SortFileRows(rows, FileSortSize);
    EXPECT_EQ(rows[2].name, "b.txt");
    EXPECT_TRUE(ReadFolderRows(root + "/missing").empty());
}

// ---------------------------------------------------------------- web deck

TEST(WebDeckCombo, NewestOnTopOnceAndIndexTwentyGoesFirst)
{
    std::vector<wxString> entries;
    for (int n = 0; n < 21; ++n)
        AddUrlToList(entries, wxString::Format("http://site/%d", n));
    ASSERT_EQ(entries.size(), 21u);
    AddUrlToList(entries, "http://site/21");
    ASSERT_EQ(entries.size(), 21u);
    // The list held /20 down to /0. The entry at index 20, /0, goes before /21 is put on top,
    // which keeps the length at 21.
    EXPECT_EQ(entries.front(), "http://site/21");
    EXPECT_EQ(entries.back(), "http://site/1");
    // An address already there is not added again; the entry at index 20 still goes.
    AddUrlToList(entries, "http://site/5");
    // The list held /21 down to /1. /1 is dropped, and /5 keeps its place instead of moving to the
    // top, so one entry fewer remains.
    EXPECT_EQ(entries.size(), 20u);
    EXPECT_EQ(std::count(entries.begin(), entries.end(), wxString("http://site/5")), 1);
    EXPECT_EQ(entries.front(), "http://site/21");
}

TEST(WebDeckHistory, BackAndForwardByPosition)
{
    struct Case {
        int position, count;
        bool back, forward;
    };
    // Positions count back from the newest entry at 0. Back needs an older one, position + 1 <
    // count: 1 of 3 passes, 2 of 3 does not. Forward needs a position above 0, so it takes no
    // count.
    const Case cases[] = {{-1, 0, false, false}, {-1, 2, true, false}, {0, 3, true, false},
                          {1, 3, true, true},    {2, 3, false, true}};
    for (const Case& c : cases) {
        EXPECT_EQ(CanHistoryBack(c.position, c.count), c.back) << c.position << "/" << c.count;
        EXPECT_EQ(CanHistoryForward(c.position), c.forward) << c.position;
    }
}

TEST_F(FileDeckFolders, BookmarksIgnoreCaseAndKeepTheirEndMark)
{
    CBookmarkList bookmarks;
    bookmarks.Add("http://Example.org/");
    bookmarks.Add("http://two/");
    bookmarks.Add("HTTP://EXAMPLE.ORG/");
    ASSERT_EQ(bookmarks.Items().size(), 2u);
    // Adding a known address in another spelling replaces the old entry and goes on top, so the
    // count stays at two.
    EXPECT_EQ(bookmarks.Items().front(), "HTTP://EXAMPLE.ORG/");
    // The page can be bookmarked only while its address is not listed yet, again ignoring case.
    EXPECT_FALSE(IsBookmarkPageEnabled(bookmarks, "http://example.org/"));
    EXPECT_TRUE(IsBookmarkPageEnabled(bookmarks, "http://three/"));
    EXPECT_TRUE(IsBookmarkPageEnabled(bookmarks, ""));
    // An empty address adds nothing, so the stored list keeps its end where it belongs.
    bookmarks.Add("");
    ASSERT_EQ(bookmarks.Items().size(), 2u);
    bookmarks.Save(*profile);
    EXPECT_TRUE(profile->GetProfileString(kWebFavoriteSection, "Item2").empty());
    CBookmarkList loaded;
    loaded.Load(*profile);
    EXPECT_EQ(loaded.Items(), bookmarks.Items());
}

TEST(WebDeckBars, StateWordRoundTrips)
{
    // Three decimal digits hold web, source and third in that order, 1 for on and 2 for off: true,
    // false, true gives 121.
    EXPECT_EQ(EncodeWebBarState(true, false, true), 121);
    // Each variable starts as the opposite of what 212 must yield, so a value left unwritten fails
    // the test.
    bool web = false, source = true, third = false;
    DecodeWebBarState(212, web, source, third);
    EXPECT_FALSE(web);
    EXPECT_TRUE(source);
    EXPECT_FALSE(third);
}

TEST(WebDeckDrag, FileAddressesBecomeLocalPaths)
{
    const WebDragContent local = WebDragContentFor("file:///tmp/page.html");
    EXPECT_EQ(local.kind, 0);
    EXPECT_EQ(local.content, "/tmp/page.html");
    const WebDragContent web = WebDragContentFor("http://example.org/");
    EXPECT_EQ(web.kind, 4);
    EXPECT_EQ(AddressOrBlank(""), "about:blank");
}

// The folder combo is a tree: home and the root on top, the places under their nearest
// listed ancestor, the current folder with the folders between it and its root, siblings
// by name, each path once.
TEST(FileDeckFolderCombo, TheCurrentFolderHangsUnderItsRootWithThePlaces)
{
    struct Case {
        const char* name;
        const char* current;
        std::vector<wxString> places;
        std::vector<wxString> expected;   // "indent name", the current one marked with *
    };
    // In the first case Pictures is given twice but shown once, and USB hangs directly under the
    // root because no folder between them is listed. In the second, srv and media are added only
    // to connect the current folder to its root, and the empty place is ignored.
    const Case cases[] = {
        {"inside a place of the home folder",
         "/home/ana/Pictures/Easter",
         {"/home/ana/Pictures", "/home/ana/Documents/", "/media/ana/USB", "/home/ana/Pictures"},
         {"0 ana", "1 Documents", "1 Pictures", "2 Easter*", "0 /", "1 USB"}},
        {"outside the home folder",
         "/srv/media/hymns",
         {"/home/ana/Desktop", ""},
         {"0 ana", "1 Desktop", "0 /", "1 srv", "2 media", "3 hymns*"}},
        {"the home folder itself", "/home/ana/", {}, {"0 ana*", "0 /"}},
        {"the root", "/", {"/mnt/disk"}, {"0 ana", "0 /*", "1 disk"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<wxString> shown;
        for (const FolderComboEntry& entry : BuildFolderComboEntries(c.current, "/home/ana", c.places))
            shown.push_back(wxString::Format("%d %s%s", entry.indent, entry.name, entry.current ? "*" : ""));
        EXPECT_EQ(shown, c.expected);
    }
}
