// The empty library of the program folder and the library file copy.
#include "library/LibraryFiles.h"
#include "library/tests/LibraryTestSupport.h"

#include <wx/dir.h>

#include <sys/stat.h>

namespace {

int EntriesIn(const wxString& folder)
{
    wxArrayString names;
    // Hidden files are counted too, so a temporary file with a leading dot would also show up.
    return int(wxDir::GetAllFiles(folder, &names, wxEmptyString, wxDIR_FILES | wxDIR_HIDDEN));
}

} // namespace

TEST_F(LibraryTest, EmptyLibraryOfTheProgramFolderOpensAtTheCurrentForm)
{
    ASSERT_TRUE(wxFileExists(GetEmptySongLibraryTemplatePath())) << GetEmptySongLibraryTemplatePath();
    ASSERT_TRUE(CopyEmptySongLibrary(path));
    struct stat st {};
    ASSERT_EQ(::stat(path.utf8_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);
    OpenLibraryAt(path);
    EXPECT_EQ(CountRows(Lib(), "SELECT count(*) FROM Songs"), 0);
    // A file made fresh now has the same tables as the one made at build time.
    CDbSession fresh;
    // The fresh library gets its own file, so both can be open while their columns are compared.
    ASSERT_TRUE(CreateSongLibraryFile(dir + "/fresh.db"));
    ASSERT_TRUE(OpenJetDatabase(fresh, dir + "/fresh.db", true));
    for (const char* table : {"Songs", "Verses", "SongGroups", "Groups"})
        EXPECT_EQ(ColumnsOf(Lib(), table), ColumnsOf(fresh, table)) << table;
}

// The copy is made to fail at three depths over an existing target, then allowed to succeed over
// the same target.
TEST_F(LibraryTest, LibraryCopyFailingMidwayLeavesTheTargetAsItWas)
{
    const std::string big(300000, 'x');
    WriteTestFile(dir + "/source.db", big);
    WriteTestFile(path, "old library");
    for (uint64_t failAt : {uint64_t(0), uint64_t(65536), uint64_t(196608)}) {
        // The fault fires once the bytes written reach failAt: 0 is met at the first check, while
        // 65536 and 196608 fall inside the 300000-byte source and so stop a copy already begun.
        SetLibraryWriteFaultForTests([failAt](uint64_t written) { return written >= failAt; });
        wxString why;
        EXPECT_FALSE(CopyLibraryFile(dir + "/source.db", path, {}, &why)) << failAt;
        EXPECT_FALSE(why.empty());
        EXPECT_EQ(ReadTestFile(path), "old library");
        // The two entries are the source and the untouched target.
        EXPECT_EQ(EntriesIn(dir), 2) << "no temporary file is left";
    }
    // An empty function removes the fault, which would otherwise fail the copy below as well.
    SetLibraryWriteFaultForTests({});
    uint64_t lastDone = 0, lastTotal = 0;
    ASSERT_TRUE(CopyLibraryFile(dir + "/source.db", path, [&](uint64_t d, uint64_t t) {
        lastDone = d;
        lastTotal = t;
    }));
    EXPECT_EQ(ReadTestFile(path), big);
    EXPECT_EQ(lastDone, big.size());
    EXPECT_EQ(lastTotal, big.size());
    // A missing source must fail without emptying the target, which still holds the bytes of the
    // previous copy.
    EXPECT_FALSE(CopyLibraryFile(dir + "/missing.db", path));
    EXPECT_EQ(ReadTestFile(path), big);
}
