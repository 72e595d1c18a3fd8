// Why a library does not open and the cures of the connection dialog, on files made in
// the test; missing drives are volume folders that no mount holds.
#include "library/LibraryFiles.h"
#include "library/SongLibraryConnection.h"
#include "library/tests/LibraryTestSupport.h"

#include <wx/filename.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// A library of the previous version: Songs without ModificationTime, with Cue.
void MakeVersion3Library(const wxString& file)
{
    // ASSERT_TRUE in a helper ends only the helper, not the test that called it; the test would go
    // on with a library that lacks its Songs table and fail later at the search results.
    CDbSession s;
    ASSERT_TRUE(CreateDatabaseFile(s, file));
    ExecuteSql(s, "CREATE TABLE Songs(Record INTEGER PRIMARY KEY, Title TEXT, Cue BLOB)");
}

// The write fault is set for the whole process, so it is cleared after each test here. TearDown
// also runs when an ASSERT leaves a test early, which a reset at the end of the test body would
// not survive.
class ConnectionTest : public LibraryTest {
protected:
    void TearDown() override
    {
        SetLibraryWriteFaultForTests({});
        LibraryTest::TearDown();
    }
};

} // namespace

// The mounts are handed in as a list, so the result does not depend on the machine that runs the
// test. "/" is in the list and still does not cover "/media/anna/OTHER": a volume folder needs a
// mount of its own. "/media" itself and "/mediaX" count as ordinary paths, so the match must go by
// whole folder names and not by leading characters.
TEST(SongLibraryVolumes, UnmountedVolumeFoldersAreMissingDrives)
{
    const std::vector<wxString> mounts{"/", "/media/anna/STICK", "/mnt/church", "/run/media/bo/Disk 2"};
    struct Case {
        const char* path;
        bool missing;
    } cases[] = {
        {"/media/anna/STICK/Songs4.db", false},   {"/media/anna/OTHER/Songs4.db", true},
        {"/mnt/church/lib/Songs4.db", false},     {"/mnt/office/Songs4.db", true},
        {"/run/media/bo/Disk 2/Songs4.db", false}, {"/run/media/bo/Disk 3/x.db", true},
        {"/home/anna/Songs4.db", false},           {"/media", false},
        {"/mediaX/Songs4.db", false},
    };
    for (const Case& c : cases) EXPECT_EQ(IsOnUnmountedVolume(c.path, mounts), c.missing) << c.path;
    // The real mounts differ from machine to machine, so only their presence can be checked.
    EXPECT_FALSE(CurrentMountPoints().empty());
}

TEST_F(ConnectionTest, DiagnosisLeadsToTheStepOfTheCause)
{
    ASSERT_TRUE(CreateSongLibraryFile(path));
    WriteTestFile(dir + "/text.db", "not a database at all, only some words in a file");
    ASSERT_TRUE(CreateSongLibraryFile(dir + "/ro.db"));
    ::chmod((dir + "/ro.db").utf8_str(), 0444);
    // With only "/" mounted, the path under /media is diagnosed as a missing drive, while the
    // missing file in the test folder is just a missing file. The last case shows that blanks
    // around a path are ignored and that a library with nothing wrong gives
    // CONNECT_READ_ONLY_FIXED.
    const std::vector<wxString> mounts{"/"};
    struct Case {
        wxString path;
        int step;
    } cases[] = {
        {"", CONNECT_MISSING_FILE},
        {" a ", CONNECT_MISSING_FILE},
        {dir + "/gone.db", CONNECT_MISSING_FILE},
        {"/media/nobody/STICK/Songs4.db", CONNECT_MISSING_DRIVE},
        {dir + "/ro.db", CONNECT_READ_ONLY},
        {dir + "/text.db", CONNECT_CORRUPTED},
        {"  " + path + " ", CONNECT_READ_ONLY_FIXED},
    };
    for (const Case& c : cases) EXPECT_EQ(DiagnoseSongLibrary(c.path, mounts), c.step) << c.path;
}

TEST_F(ConnectionTest, ReadOnlyFixClearsTheModeOrSendsToTheManualStep)
{
    ASSERT_TRUE(CreateSongLibraryFile(path));
    ::chmod(path.utf8_str(), 0444);
    // Refused: the mode stays and the user must fix it.
    EXPECT_EQ(FixReadOnlySongLibrary(path, [](const wxString&, unsigned) { return false; }), CONNECT_READ_ONLY_MANUAL);
    // The mask 0777 drops the file type bits of st_mode. Going from 0444 to 0644 gives back write
    // permission to the owner alone; group and others stay read-only.
    struct stat st {};
    ASSERT_EQ(::stat(path.utf8_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0444u);
    EXPECT_EQ(FixReadOnlySongLibrary(path), CONNECT_READ_ONLY_FIXED);
    ASSERT_EQ(::stat(path.utf8_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);
    WriteTestFile(dir + "/text.db", "words");
    ::chmod((dir + "/text.db").utf8_str(), 0444);
    // Once the mode is cleared the content is looked at as well, so a file of plain words ends at
    // the corrupted step and not at the fixed one.
    EXPECT_EQ(FixReadOnlySongLibrary(dir + "/text.db"), CONNECT_CORRUPTED);
    EXPECT_EQ(FixReadOnlySongLibrary(dir + "/gone.db"), CONNECT_READ_ONLY_MANUAL);
}

TEST_F(ConnectionTest, SearchListsLibrariesOfBothVersionsAndNoLinkedFolders)
{
    const wxString data = dir + "/data", temp = dir + "/tmp", volume = dir + "/vol";
    for (const wxString& f : {data + "/V4/Song Library", temp + "/old", volume + "/My Canta"})
        ASSERT_TRUE(wxFileName::Mkdir(f, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL));
    ASSERT_TRUE(CreateSongLibraryFile(data + "/V4/Song Library/Songs4.db"));
    MakeVersion3Library(temp + "/old/Songs3.db");
    WriteTestFile(temp + "/notes.db", "not a database");
    {
        // A sound database without a Songs table: it must be left out of the results just like the
        // text file notes.db.
        CDbSession other;
        ASSERT_TRUE(CreateDatabaseFile(other, temp + "/other.db"));
        ExecuteSql(other, "CREATE TABLE Pictures(Id INTEGER)");
    }
    // The link leads from the temp folder back into data. If the search followed it, Songs4.db
    // would be found a second time and the count of two below would fail.
    ASSERT_EQ(::symlink(data.utf8_str(), (temp + "/loop").utf8_str()), 0);
    // The folders: the volume's "My Canta" only where a volume is mounted.
    const std::vector<wxString> folders = SongLibrarySearchFolders(data, data + "/", {"/", "/media/x"}, temp);
    EXPECT_EQ(folders, (std::vector<wxString>{data, temp}));
    std::vector<wxString> entered;
    const auto found = SearchSongLibraries(folders, [&](const wxString& f) { entered.push_back(f); });
    // The results come in the order of the folders searched: data first, then temp.
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].FileName, "Songs4.db");
    EXPECT_EQ(found[0].TypeName, "v4");
    EXPECT_EQ(found[0].Folder, data + "/V4/Song Library/");
    EXPECT_EQ(found[1].FileName, "Songs3.db");
    EXPECT_EQ(found[1].TypeName, "v3");
    EXPECT_TRUE(std::find(entered.begin(), entered.end(), temp + "/loop") == entered.end());
}

TEST_F(ConnectionTest, ReplacementKeepsTheOldLibraryAsBakOnlyAfterTheCopy)
{
    WriteTestFile(path, "old library");
    WriteTestFile(path + ".bak", "older backup");
    ASSERT_TRUE(CreateSongLibraryFile(dir + "/found.db"));
    // The copy breaks off once 4096 bytes are reported as written. Neither the library nor its
    // older backup may have been touched by then, so the renaming has to wait until the copy is
    // complete.
    SetLibraryWriteFaultForTests([](uint64_t written) { return written >= 4096; });
    EXPECT_FALSE(ReplaceLibraryFile(dir + "/found.db", path));
    EXPECT_EQ(ReadTestFile(path), "old library");
    EXPECT_EQ(ReadTestFile(path + ".bak"), "older backup");
    SetLibraryWriteFaultForTests({});
    ASSERT_TRUE(ReplaceLibraryFile(dir + "/found.db", path));
    // The earlier backup is overwritten: .bak holds just the library replaced last, and "older
    // backup" is gone.
    EXPECT_EQ(ReadTestFile(path + ".bak"), "old library");
    EXPECT_TRUE(wxFileExists(dir + "/found.db")) << "the found file stays where it was";
    CDbSession s;
    ASSERT_TRUE(OpenJetDatabase(s, path, false));
    // Version 4 can only come from the copied file, as the text "old library" was no database.
    EXPECT_EQ(GetSongLibraryVersion(s), 4);
    // A new library in a folder not made yet.
    ASSERT_TRUE(ReplaceLibraryFile(GetEmptySongLibraryTemplatePath(), dir + "/new/V4/Song Library/Songs4.db"));
    EXPECT_EQ(GetSongLibraryFileVersion(dir + "/new/V4/Song Library/Songs4.db"), 4);
    // A file that cannot be read gives -1, apart from the real version numbers.
    EXPECT_EQ(GetSongLibraryFileVersion(dir + "/missing.db"), -1);
}
