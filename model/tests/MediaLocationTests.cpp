/*
 * Checks how the names of media files, folders and discs are recognized, searched for and replaced
 * when the media is missing. The tests work on real folder trees in temporary directories, with
 * fake drives standing in for discs. A MissingMediaState carries the folders, volumes, flags and
 * callback of a search. CMissingMediaSearch works on that state and is passed to the cues one
 * after another, so an answer found for one serves the next. The question to the user goes through
 * a shared hook, which a test must put back after replacing it.
 */
#include "media/MediaData.h"
#include "model/Item.h"
#include "model/LyricItem.h"
#include "model/MediaItem.h"
#include "model/MediaLocation.h"
#include "model/MissingMedia.h"
#include "model/TextItem.h"
#include "testsupport/FakeDvdDrives.h"
#include "testsupport/TestEnvironment.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// Creates the parent folders first, because opening the stream would not. The temporary stream
// closes at once, so the file is on disk when the function returns.
void Touch(const fs::path& path)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path) << "x";
}

// Search lists keep folders with a closing '/', so a file name can be appended directly. The
// argument must not end in one already, or it would be doubled.
wxString Folder(const fs::path& path)
{
    return wxString::FromUTF8(path.string()) + "/";
}

} // namespace

// The scheme is recognized in either case. A drive address loses its leading slash and gets
// backslashes, while a Linux path keeps its form. Escapes are decoded as bytes, so %C3%A9 becomes
// one UTF-8 letter and %2B a plus sign.
TEST(MediaLocation, FileAddressesAndLocalPaths)
{
    struct UrlCase {
        const char* url;
        bool isUrl;
        const char* path;
    };
    const UrlCase urls[] = {
        {"file:///C:/My%20Songs/a.mp3", true, "C:\\My Songs\\a.mp3"},
        {"FILE:///C:/x", true, "C:\\x"},
        {"file:///home/a", true, "/home/a"},
        {"file:///home/Caf%C3%A9%2Bx/%e2%82%ac.mp3", true, "/home/Caf\xC3\xA9+x/\xE2\x82\xAC.mp3"},
        {"file:///home/100%/a%2", true, "/home/100%/a%2"},   // no hex after '%': kept
        {"file:///", false, nullptr},
    };
    for (const UrlCase& c : urls) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(IsFileUrl(c.url), c.isUrl);
        // A null path marks an address that is not a file address, for which no conversion is
        // tried.
        if (c.path) {
            EXPECT_EQ(FileUrlToPath(c.url), wxString::FromUTF8(c.path));
        }
    }

    struct LocalCase {
        const char* name;
        bool notLocal;
    };
    // A drive, a leading slash or backslashes, and a file address count as local. Among bare names
    // the length decides here: a single letter is local, two letters are not.
    const LocalCase names[] = {
        {"C:\\Media\\a.jpg", false}, {"\\\\server\\share", false}, {"/home/a/b.jpg", false},
        {"file:///home/a", false},  {"a", false},                  {"ab", true},
        {"www.example.org", true},  {"http://x/y", true},
    };
    for (const LocalCase& c : names) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IsNotLocalPath(c.name), c.notLocal);
    }
}

// Of seven lines two volumes remain. The proc, tmpfs and sysfs entries are dropped, the second
// root entry is a duplicate, and the last line lacks its fields. The table writes a space as the
// octal escape \040, which is decoded, and the paths get a closing slash without doubling that of
// the root.
TEST(MediaLocation, RealFileSystemsAreTheVolumes)
{
    const std::string table =
        "proc /proc proc rw 0 0\n"
        "/dev/sda2 / ext4 rw 0 0\n"
        "tmpfs /run tmpfs rw 0 0\n"
        "/dev/sdb1 /media/usb\\040stick vfat rw 0 0\n"
        "sysfs /sys sysfs rw 0 0\n"
        "/dev/sda2 / ext4 rw 0 0\n"
        "broken\n";
    const std::vector<wxString> expected = {"/", "/media/usb stick/"};
    EXPECT_EQ(ParseMountedVolumes(table), expected);
}

// Keeps the list free of folders that another entry already covers, since a search goes down into
// subfolders. Entries keep the order in which they were added, because that order decides which
// file wins.
TEST(MediaLocation, AddSearchFolderOnLinuxPaths)
{
    const fs::path root = testsupport::MakeTempDir("addfolder");
    fs::create_directories(root / "Media/Songs");
    fs::create_directories(root / "Other");
    fs::create_directories(root / "Third");

    std::vector<wxString> list;
    // A folder that does not exist is not added.
    AddSearchFolder(list, Folder(root / "Missing"));
    EXPECT_TRUE(list.empty());
    AddSearchFolder(list, wxString::FromUTF8((root / "Media").string()));   // no trailing '/'
    AddSearchFolder(list, Folder(root / "Media/Songs"));                     // inside Media
    AddSearchFolder(list, Folder(root / "Media"));                           // again
    AddSearchFolder(list, Folder(root / "Other"));
    AddSearchFolder(list, Folder(root / "Third"));
    EXPECT_EQ(list, (std::vector<wxString>{Folder(root / "Media"), Folder(root / "Other"), Folder(root / "Third")}));

    // Needs a file system that tells upper from lower case; there the two names are different
    // folders and both belong in the list.
    fs::create_directories(root / "media");
    AddSearchFolder(list, Folder(root / "media"));   // another folder than Media
    EXPECT_EQ(list.size(), 4u);
    // Takes the lower-case folder out again, so the next step starts from the three known entries.
    list.pop_back();

    // An unrelated entry in front shows that the covering folder takes the place of the first
    // folder it holds, index 1, and does not move to either end. It is inserted directly, so its
    // existence is not checked.
    list.insert(list.begin(), "/elsewhere/");
    AddSearchFolder(list, Folder(root));   // holds all three: the first is replaced, the others go
    EXPECT_EQ(list, (std::vector<wxString>{"/elsewhere/", Folder(root)}));

    // Volumes stand for drive letters: a Windows folder is looked for below each of
    // them, a local one below the others at the same place inside its own volume.
    const fs::path v1 = root / "v1", v2 = root / "v2";
    fs::create_directories(v1 / "Media");
    fs::create_directories(v2 / "Media");
    const std::vector<wxString> volumes = {Folder(v1), Folder(v2)};
    std::vector<wxString> drives;
    // The drive letter says nothing here, so the rest of the path is tried below both volumes in
    // their order.
    AddSearchFolderOnDrives(drives, "D:\\Media\\", volumes);
    EXPECT_EQ(drives, (std::vector<wxString>{Folder(v1 / "Media"), Folder(v2 / "Media")}));
    drives.clear();
    // The folder named comes first even though its volume is second in the list; the matching
    // folder on the other volume follows.
    AddSearchFolderOnDrives(drives, Folder(v2 / "Media"), volumes);
    EXPECT_EQ(drives, (std::vector<wxString>{Folder(v2 / "Media"), Folder(v1 / "Media")}));
    drives.clear();
    AddSearchFolderOnDrives(drives, "", volumes);
    EXPECT_TRUE(drives.empty());
}

// The index lists a tree on the first request and answers later ones from that list. Links to
// folders are not entered, which keeps the loop from running forever and the search from leaving
// the tree, but a link to a file counts as a file.
TEST(MediaLocation, IndexWalksEachTreeOnceWithoutFollowingFolderLinks)
{
    const fs::path root = testsupport::MakeTempDir("index");
    Touch(root / "a/deep/song.mp3");
    Touch(root / "song.mp3");              // the tree's own file comes first
    Touch(root / "b/only-in-b.jpg");
    Touch(root / "locked/hidden.jpg");
    fs::create_directory_symlink(root, root / "a/loop");    // a loop back to the top
    fs::create_directory_symlink(root / "b", root / "c");
    const fs::path outside = testsupport::MakeTempDir("outside");
    Touch(outside / "outside.jpg");
    fs::create_directory_symlink(outside, root / "b/out");   // a link leaving the tree
    fs::create_symlink(root / "b/only-in-b.jpg", root / "linked.jpg");
    // A folder that cannot be read must not end the walk; the files beside it still have to be
    // found.
    fs::permissions(root / "locked", fs::perms::none);

    CMediaFileIndex index;
    const std::vector<wxString> folders = {Folder(root)};
    EXPECT_EQ(index.Find(folders, "song.mp3"), Folder(root) + "song.mp3");
    EXPECT_EQ(index.Find(folders, "only-in-b.jpg"), Folder(root / "b") + "only-in-b.jpg");
    EXPECT_EQ(index.Find(folders, "linked.jpg"), Folder(root) + "linked.jpg");   // a link to a file counts
    EXPECT_EQ(index.Find(folders, "nothing.jpg"), wxString());
    EXPECT_EQ(index.Find(folders, "outside.jpg"), wxString());   // links to folders are not entered
    // Root can read the folder in spite of its permissions, so the check makes sense only for an
    // ordinary user.
    if (geteuid() != 0) {
        EXPECT_EQ(index.Find(folders, "hidden.jpg"), wxString());   // unreadable: skipped
    }
    // Several names were looked up, including ones that were not found, and the tree was still
    // read just once.
    EXPECT_EQ(index.WalkCount(), 1);

    // Earlier folders of the list win.
    const std::vector<wxString> deepFirst = {Folder(root / "a"), Folder(root / "b")};
    // The top-level song.mp3 belongs to neither of these two folders, so the deeper one is now the
    // right answer.
    EXPECT_EQ(index.Find(deepFirst, "song.mp3"), Folder(root / "a/deep") + "song.mp3");
    // Gives the permissions back so that the temporary tree can be read and removed later.
    fs::permissions(root / "locked", fs::perms::owner_all);
}

namespace {

// The path goes in as it stands and need not exist, which lets the callers build cues with missing
// sound files.
std::unique_ptr<CMediaItem> SoundCue(const wxString& path)
{
    auto cue = std::make_unique<CMediaItem>(CueTypeSound);
    cue->Soundtrack.SourceType = kSourceFile;
    cue->Soundtrack.Path = path;
    return cue;
}

} // namespace

// The cues share one state and one search, so the answer given for the first replaces the path in
// the other two without another question.
TEST(MediaLocation, FileMissingFromThreeCuesIsAskedOnce)
{
    const fs::path root = testsupport::MakeTempDir("three");
    Touch(root / "new/hymn.mp3");
    const wxString missing = Folder(root / "old") + "hymn.mp3";
    const wxString chosen = Folder(root / "new") + "hymn.mp3";

    MissingMediaState state;
    int asked = 0;
    // The callback returns true to accept and hands over the new path through its second argument.
    // The counter is captured by reference and shows how often it ran.
    state.callback = [&](const wxString& path, wxString& found) {
        ++asked;
        EXPECT_EQ(path, missing);
        found = chosen;
        return true;
    };
    CMissingMediaSearch search(state);
    std::vector<std::unique_ptr<CMediaItem>> cues;
    for (int i = 0; i < 3; ++i)
        cues.push_back(SoundCue(missing));
    for (auto& cue : cues) {
        cue->FindMissingMedia(search);
        EXPECT_EQ(cue->Soundtrack.Path, chosen);
        EXPECT_TRUE(search.PictureReplaced);   // a sound cue's foreground is its soundtrack
    }
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(state.changed);
}

// The file is in the library in every row of the table, so the flags alone decide the outcome.
// Only with none of them set is the path replaced without a question.
TEST(MediaLocation, SearchStatesDecideWhatHappens)
{
    const fs::path root = testsupport::MakeTempDir("states");
    Touch(root / "lib/sub/bell.wav");
    // A Windows path on Linux: the file name has to be taken after the last backslash before the
    // library can be searched for it.
    const wxString missing = "C:\\Old Media\\bell.wav";
    const wxString inLibrary = Folder(root / "lib/sub") + "bell.wav";

    struct Case {
        const char* name;
        bool cancelled, silent, ask;
        const char* expectedPath;   // nullptr: unchanged
    };
    const Case cases[] = {
        {"found and taken", false, false, false, nullptr},
        {"found but ask set waits", false, false, true, "C:\\Old Media\\bell.wav"},
        {"silent searches no folder", false, true, false, "C:\\Old Media\\bell.wav"},
        {"cancelled touches nothing", true, false, false, "C:\\Old Media\\bell.wav"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh state for each row, since an earlier replacement would leave changed set.
        MissingMediaState state;
        state.cancelled = c.cancelled;
        state.silent = c.silent;
        state.ask = c.ask;
        AddSearchFolder(state.searchFolders, Folder(root / "lib"));
        auto cue = SoundCue(missing);
        CMissingMediaSearch search(state);
        cue->FindMissingMedia(search);
        // The library path is known only at run time, so a null in the table stands for it; a
        // literal path means that the cue keeps its own.
        const wxString expected = c.expectedPath ? wxString::FromUTF8(c.expectedPath) : inLibrary;
        EXPECT_EQ(cue->Soundtrack.Path, expected);
        // The flag is set exactly when a path was replaced, and a search without result must leave
        // it false.
        EXPECT_EQ(state.changed, c.expectedPath == nullptr);
        EXPECT_EQ(search.Stopped, c.cancelled);
    }

    // A Windows folder of a missing file is also looked for below the volumes.
    fs::create_directories(root / "vol/Old Media");
    Touch(root / "vol/Old Media/bell.wav");
    // No search folder is given here, so the file can be found only through the volume: the drive
    // letter is dropped and "Old Media" is looked for below it.
    MissingMediaState onDrives;
    onDrives.volumes = {Folder(root / "vol")};
    auto cue = SoundCue(missing);
    CMissingMediaSearch search(onDrives);
    cue->FindMissingMedia(search);
    EXPECT_EQ(cue->Soundtrack.Path, Folder(root / "vol/Old Media") + "bell.wav");

    // A present file is left alone.
    MissingMediaState present;
    // Being called at all is the failure, as a file that exists gives no reason to ask.
    present.callback = [](const wxString&, wxString&) -> bool { ADD_FAILURE(); return false; };
    auto here = SoundCue(inLibrary);
    CMissingMediaSearch presentSearch(present);
    here->FindMissingMedia(presentSearch);
    EXPECT_FALSE(present.changed);
}

namespace {

// Stops the walk at its `stopAt`th entry (0: never).
class StoppingProgress : public IFindFileProgress {
public:
    // The counters live in the test and are held by reference, because the search owns this object
    // and the test needs the numbers after it is gone. They must outlive it.
    StoppingProgress(int stopAt, int& entries, std::vector<int>& folders)
        : m_stopAt(stopAt), m_entries(entries), m_folders(folders) {}
    void NextFolder(int index) override { m_folders.push_back(index); }
    // Returning false stops the walk. The count is raised before the comparison, so the first
    // entry is 1 and a stopAt of 0 never matches.
    bool Entry() override { return ++m_entries != m_stopAt; }

private:
    int m_stopAt;
    int& m_entries;
    std::vector<int>& m_folders;
};

} // namespace

// A stopped walk must not be kept, or its partial list would later pass for the whole tree. The
// second search therefore starts from nothing and has to walk both folders.
TEST(MediaLocation, AFolderSearchShowsItsProgressAndStopsWhenTold)
{
    const fs::path root = testsupport::MakeTempDir("stopping");
    // Twenty entries are well above the stop at the fifth, so the walk ends inside the first
    // folder.
    for (int i = 0; i < 20; ++i)
        Touch(root / "a" / ("f" + std::to_string(i) + ".jpg"));
    Touch(root / "b/sub/wanted.jpg");
    const std::vector<wxString> folders = {Folder(root / "a"), Folder(root / "b")};

    CMediaFileIndex index;
    int made = 0, entries = 0;
    std::vector<int> shownFolders;
    int stopAt = 5;
    // Captures by reference, so the value of stopAt at the moment of the call counts; the test
    // changes it between two searches.
    const CMediaFileIndex::ProgressFactory factory = [&]() -> std::unique_ptr<IFindFileProgress> {
        ++made;
        return std::make_unique<StoppingProgress>(stopAt, entries, shownFolders);
    };
    // Stopped in the first folder: nothing found, the walk ends there and is not kept.
    EXPECT_EQ(index.Find(folders, "wanted.jpg", factory), wxString());
    EXPECT_TRUE(index.Stopped());
    EXPECT_EQ(entries, 5);
    EXPECT_EQ(shownFolders, std::vector<int>{0});
    // Only finished walks are counted, and the first folder was left at its fifth entry.
    EXPECT_EQ(index.WalkCount(), 0);

    // Not stopped: both trees are walked, folder by folder, and the file is found.
    stopAt = 0;
    // The numbers run on across progress objects, so they are cleared before the next search.
    entries = 0;
    shownFolders.clear();
    EXPECT_EQ(index.Find(folders, "wanted.jpg", factory), Folder(root / "b/sub") + "wanted.jpg");
    EXPECT_FALSE(index.Stopped());
    EXPECT_EQ(entries, 20 + 2);   // the files of a, then "sub" and its file
    EXPECT_EQ(shownFolders, (std::vector<int>{0, 1}));
    EXPECT_EQ(index.WalkCount(), 2);

    // Known trees are not walked again: no progress is shown.
    EXPECT_EQ(index.Find(folders, "f3.jpg", factory), Folder(root / "a") + "f3.jpg");
    // One progress object for each of the two searches that had to walk, not one per folder: the
    // second covered both trees with a single object.
    EXPECT_EQ(made, 2);
}

namespace {

// Title, stream and marks get values that stand out, so a replacement that resets the layer along
// with its path would be noticed.
std::unique_ptr<CMediaItem> DiscCue(const wxString& path)
{
    auto cue = std::make_unique<CMediaItem>(CueTypeVideo);
    cue->Foreground.SourceType = kSourceDvd;
    cue->Foreground.Path = path;
    cue->Foreground.DVDTitle = 2;
    cue->Foreground.PlayFrom = 1500;
    cue->Foreground.PlayTo = 2500;
    cue->Foreground.AudioStream = 1;
    return cue;
}

} // namespace

// The label is the last part of a disc path, and the drive in front of it may change. A disc that
// sits in another drive is taken over directly, or offered first when ask is set. If no drive
// holds the label, the question comes without a candidate, unless the search is silent.
TEST(MediaLocation, ADiscMissingFromItsDriveIsFoundInAnotherByItsLabel)
{
    FakeDvdDrives drives({{"/dev/sr0", "OTHER"}, {"/dev/sr1", "EASTER"}});
    MissingMediaHooks& hooks = GetMissingMediaHooks();
    // The hooks are one shared object, and the function set below refers to local variables, so it
    // must not stay there after this test.
    const auto savedAsk = hooks.askForFile;
    std::vector<wxString> offered;
    // Records what was offered and then declines, so a row that reaches the question keeps its
    // path.
    hooks.askForFile = [&](MissingMediaState&, CMediaItem&, int, const wxString& candidate) {
        offered.push_back(candidate);
        return kMissingFileSkipped;
    };

    struct Case {
        const char* name;
        const char* path;
        bool ask, silent;
        const char* expectedPath;
        std::vector<wxString> offered;
    };
    // The second drive holds EASTER. The path on /dev/sr0 names that label while its drive holds
    // OTHER, so the path moves to /dev/sr1. The Windows path names no Linux drive and stays as
    // written, because its label is present in one of them.
    const Case cases[] = {
        {"moved to the other drive", "/dev/sr0/VIDEO_TS/EASTER", false, false, "/dev/sr1/VIDEO_TS/EASTER", {}},
        {"moved, asked first", "/dev/sr0/VIDEO_TS/EASTER", true, false, "/dev/sr0/VIDEO_TS/EASTER",
         {"/dev/sr1/VIDEO_TS/EASTER"}},
        {"in its own drive", "/dev/sr1/VIDEO_TS/EASTER", false, false, "/dev/sr1/VIDEO_TS/EASTER", {}},
        {"a Windows path finds its label anywhere", "E:\\VIDEO_TS\\EASTER", false, false,
         "E:\\VIDEO_TS\\EASTER", {}},
        {"in no drive: the question", "/dev/sr0/VIDEO_TS/ABSENT", false, false, "/dev/sr0/VIDEO_TS/ABSENT", {""}},
        {"in no drive, silent", "/dev/sr0/VIDEO_TS/ABSENT", false, true, "/dev/sr0/VIDEO_TS/ABSENT", {}},
        {"a copied disc's folder that is gone", "/nowhere/Easter/VIDEO_TS", false, false,
         "/nowhere/Easter/VIDEO_TS", {""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The hook appends to one list, so what an earlier row left there must go first.
        offered.clear();
        MissingMediaState state;
        state.ask = c.ask;
        state.silent = c.silent;
        auto cue = DiscCue(c.path);
        CMissingMediaSearch search(state);
        cue->FindMissingMedia(search);
        EXPECT_EQ(cue->Foreground.Path, c.expectedPath);
        EXPECT_EQ(offered, c.offered);
        // A question that was declined is no change; the flag follows the path alone.
        EXPECT_EQ(state.changed, wxString(c.expectedPath) != c.path);
        // The title, stream and marks chosen on the disc stay.
        EXPECT_EQ(cue->Foreground.SourceType, kSourceDvd);
        EXPECT_EQ(cue->Foreground.DVDTitle, 2);
        EXPECT_EQ(cue->Foreground.PlayFrom, 1500);
        EXPECT_EQ(cue->Foreground.PlayTo, 2500);
        EXPECT_EQ(cue->Foreground.AudioStream, 1);
    }

    // Taken in the question, the other drive's path keeps them too.
    auto cue = DiscCue("/dev/sr0/VIDEO_TS/EASTER");
    MissingMediaState state;
    // Calls the step that follows an accepted question directly, since the hook in this test
    // declines.
    AcceptMissingMediaReplacement(state, *cue, kLayerForeground, cue->Foreground.Path, "/dev/sr1/VIDEO_TS/EASTER",
                                  false);
    EXPECT_EQ(cue->Foreground.Path, "/dev/sr1/VIDEO_TS/EASTER");
    EXPECT_EQ(cue->Foreground.DVDTitle, 2);
    EXPECT_EQ(cue->Foreground.PlayFrom, 1500);

    // Puts back the hook saved at the start. The checks above do not leave the test early when
    // they fail, so this line is reached.
    hooks.askForFile = savedAsk;
}

// The script's own folder is taken from the file path and comes before the folders passed in. The
// default folder is not on disk and is left out of the search list.
TEST(MediaLocation, DirArrayHoldsOnlyExistingFolders)
{
    const fs::path root = testsupport::MakeTempDir("dirarray");
    fs::create_directories(root / "My Canta");
    fs::create_directories(root / "script");
    CDirArray dirs(Folder(root / "script") + "a.cvs", false, 1, 7, Folder(root / "My Canta"),
                   Folder(root / "missing default"));
    EXPECT_EQ(dirs.searchFolders, (std::vector<wxString>{Folder(root / "script"), Folder(root / "My Canta")}));
    EXPECT_TRUE(dirs.ask);
    // Library paths are put together by name. The test creates no such folder, so this list does
    // not follow the rule of the search list above.
    EXPECT_EQ(dirs.LibraryFolders[4], Folder(root / "My Canta") + "Cantable Library/Velmora/Graphics");
    EXPECT_TRUE(dirs.LibraryFolders[3].empty());
}

// The source names a folder below the root with a (BB) mark at its end; without the mark nothing
// is searched. The number has to match as a whole: 12 finds Hymn 12 and not Hymn 125, and 7 finds
// nothing.
TEST(MediaLocation, BookbackFileBySongNumber)
{
    const fs::path root = testsupport::MakeTempDir("bookback");
    Touch(root / "Hymns/Hymn 125.mp3");
    Touch(root / "Hymns/Hymn 12.mp3");
    Touch(root / "Hymns/12");             // no extension: no match
    Touch(root / "secret/12.mp3");

    struct Case {
        const char* source;
        long number;
        const char* expected;   // relative to root; "" for none
    };
    const Case cases[] = {
        {"Hymns(BB)", 12, "Hymns/Hymn 12.mp3"},
        {"Hymns(BB)", 125, "Hymns/Hymn 125.mp3"},
        {"Hymns(BB)", 7, ""},
        {"Hymns", 12, ""},
        {"../secret(BB)", 12, ""},
        {"Nothing(BB)", 12, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        CMediaData data(kLayerSoundtrack);
        data.SourceType = kSourceBookBack;
        data.Path = c.source;
        // The first character tells whether the row expects a file; without one the expected
        // result is an empty string, not the root folder.
        const wxString expected = *c.expected ? Folder(root) + c.expected : wxString();
        EXPECT_EQ(FindBookbackFile(data, c.number, Folder(root), {}), expected);
    }
}

// This form takes the number from the cue's SongID and then searches by number as before. A cue
// that is not a song, or a SongID that is not a number, gives no file.
TEST(MediaLocation, BookbackFileOfALyricCue)
{
    const fs::path root = testsupport::MakeTempDir("bookbackcue");
    Touch(root / "Choruses/Chorus 31.ogg");
    CMediaData data(kLayerSoundtrack);
    data.SourceType = kSourceBookBack;
    data.Path = "Choruses(BB)";
    int listed = 0;
    // Counts its calls, so the test can show that the list is requested only when needed.
    auto placeholders = [&listed] { ++listed; return std::vector<wxString>{"Hymns(BB)"}; };

    CLyricItem song;
    // Blanks around the number are ignored, so this finds the file for 31.
    song.SongID = " 31 ";
    EXPECT_EQ(FindBookbackFile(data, &song, Folder(root), placeholders), Folder(root / "Choruses") + "Chorus 31.ogg");
    EXPECT_EQ(listed, 0);   // a named set needs no placeholder list
    song.SongID = "thirty-one";
    EXPECT_EQ(FindBookbackFile(data, &song, Folder(root), placeholders), wxString());
    CMediaItem notASong(CueTypeSound);
    EXPECT_EQ(FindBookbackFile(data, &notASong, Folder(root), placeholders), wxString());
}

// The fixed names in brackets are compared exactly, the placeholders without regard to case, and a
// leading star marks a capture device. What remains is a file if it looks like a local path and
// otherwise a web address, which is how "(Color)" ends up as one.
TEST(MediaLocation, SourceKindOfAChosenName)
{
    const std::vector<wxString> placeholders = {"Hymns(BB)"};
    const std::pair<const char*, int> cases[] = {
        {" ", -2},
        {"", -1},
        {"(none)", -1},
        {"(Inherit from current)", -1},
        {"(Inherit from stanza)", kSourceInheritStanza},
        {"(Inherit from cue)", kSourceInheritCue},
        {"(embedded text)", kSourceEmbeddedText},
        {"(color)", kSourceColor},
        {"(Color)", kSourceWeb},   // the fixed names compare with case
        {"XXXXXXX - Need to delete it", kSourceObsolete},
        {"hymns(bb)", kSourceBookBack},   // placeholders compare without case
        {"*Camera 1", kSourceCapture},
        {"www.example.org", kSourceWeb},
        {"C:\\Media\\a.jpg", kSourceFile},
        {"/home/a/b.jpg", kSourceFile},
        {"file:///home/a/b.jpg", kSourceFile},
    };
    for (const auto& [name, kind] : cases) {
        SCOPED_TRACE(name);
        EXPECT_EQ(GetSourceTypeFromName(wxString::FromUTF8(name), placeholders), kind);
    }
}

// The second argument of CanEditItem widens the answer: a text cue is editable either way, a
// picture only when it is true, and a sound cue not even then. A null cue is accepted by both
// functions and gives false.
TEST(MediaLocation, EditableCuesAndDiscCues)
{
    CMediaItem image(CueTypeImage), video(CueTypeVideo), sound(CueTypeSound);
    EXPECT_FALSE(CanEditItem(nullptr, true));
    CTextItem text;
    EXPECT_TRUE(CanEditItem(&text, false));
    EXPECT_TRUE(CanEditItem(&image, true));
    EXPECT_FALSE(CanEditItem(&image, false));
    EXPECT_FALSE(CanEditItem(&sound, true));
    CLyricItem song;   // a lyric cue is no text cue
    EXPECT_FALSE(CanEditItem(&song, true));

    EXPECT_FALSE(UsesDvd(nullptr));
    EXPECT_FALSE(UsesDvd(&video));
    // A disc in the background is enough for a video cue to count as using one.
    video.Background.SourceType = kSourceDvd;
    EXPECT_TRUE(UsesDvd(&video));
    // For a sound cue the foreground source does not count, so the answer stays false with the
    // disc set there.
    sound.Foreground.SourceType = kSourceDvd;
    EXPECT_FALSE(UsesDvd(&sound));
}
