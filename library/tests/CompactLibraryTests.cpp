// Compacting a library file in place: what happens to links, file modes and read-only
// libraries.
#include "library/OleDb.h"
#include "platform/AtomicFile.h"
#include "platform/MessageBox.h"
#include "testsupport/TestEnvironment.h"

#include <gtest/gtest.h>
#include <wx/dir.h>
#include <wx/filename.h>

#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Each test starts from a new library in a subfolder of its own, which leaves the parent folder
// free for a link to it.
class CompactLibrary : public ::testing::Test {
protected:
    void SetUp() override
    {
        MessageBoxTestMode::Clear();
        dir = wxString::FromUTF8(testsupport::MakeTempDir("compact"));
        real = dir + "/real/Songs4.db";
        wxFileName::Mkdir(dir + "/real");
        CDbSession s;
        ASSERT_TRUE(CreateDatabaseFile(s, real));
        ExecuteSql(s, "CREATE TABLE T(Id INTEGER PRIMARY KEY, Name TEXT)");
        CLocalTransaction t(s);
        for (int i = 0; i < 1500; ++i)
            ExecuteSql(s, "INSERT INTO T(Name) VALUES(?)", {wxString::Format("a long enough row %d", i)});
        t.Commit();
        // The ids start at 1 in the new table, so rows 1 to 5 stay and 1495 go. The space they
        // took is what compaction has to give back.
        ExecuteSql(s, "DELETE FROM T WHERE Id > 5");
    }
    static size_t FilesIn(const wxString& folder)
    {
        wxArrayString files;
        // Without wxDIR_DIRS the search does not enter subfolders, so counting the parent folder
        // leaves out the library in "real".
        wxDir::GetAllFiles(folder, &files, wxEmptyString, wxDIR_FILES | wxDIR_HIDDEN);
        return files.size();
    }
    static int Rows(const wxString& path)
    {
        CDbSession s;
        // Failure gives -1, which no count can equal, so an unreadable library is never mistaken
        // for an empty one.
        if (!OpenJetDatabase(s, path, true))
            return -1;
        CDbStatement q(s, "SELECT count(*) FROM T");
        return q.Step() ? q.ColumnInt(0) : -1;
    }
    wxString dir, real;
};

TEST_F(CompactLibrary, ThroughALinkTheTargetIsCompactedAndTheLinkStays)
{
    const wxString link = dir + "/Songs4.db";
    ASSERT_EQ(::symlink(real.utf8_str(), link.utf8_str()), 0);
    // 0640 differs from the common 0644, so a replacement file created with that mode would be
    // noticed.
    ASSERT_EQ(::chmod(real.utf8_str(), 0640), 0);
    const wxULongLong before = wxFileName::GetSize(real);

    ASSERT_TRUE(CompactDatabaseFile(link));

    struct stat st {};
    // lstat examines the link itself, where stat would follow it and report the library file.
    ASSERT_EQ(::lstat(link.utf8_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode)) << "the link was replaced by a file";
    EXPECT_LT(wxFileName::GetSize(real), before);
    ASSERT_EQ(::stat(real.utf8_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u) << "the library's mode was lost";
    EXPECT_EQ(Rows(link), 5);
    EXPECT_EQ(FilesIn(dir + "/real"), 1u) << "a temporary file stayed behind";
    EXPECT_EQ(FilesIn(dir), 1u);   // the link
}

TEST_F(CompactLibrary, AReadOnlyLibraryIsRefusedAndKeptByteForByte)
{
    std::string bytes;
    ASSERT_TRUE(ReadWholeFile(real, bytes));
    // On POSIX a rename needs write permission on the folder, not on the file, so this mode alone
    // would not prevent a replacement. The byte comparison and the file count would reveal one.
    ASSERT_EQ(::chmod(real.utf8_str(), 0444), 0);

    EXPECT_FALSE(CompactDatabaseFile(real));

    std::string after;
    ASSERT_TRUE(ReadWholeFile(real, after));
    EXPECT_EQ(after, bytes);
    EXPECT_EQ(FilesIn(dir + "/real"), 1u);
    ::chmod(real.utf8_str(), 0644);
}

} // namespace
