#include "setup/CabinetReader.h"
#include "setup/tests/SetupTestSupport.h"
#include "testsupport/TestEnvironment.h"

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>

#include <sys/stat.h>

namespace fs = std::filesystem;
using namespace setuptest;

namespace {

class CabinetTest : public ::testing::Test {
protected:
    std::string dir = testsupport::MakeTempDir("cab");
    std::string in = dir + "/in";

    // A cabinet of the files (paths below the input folder) made with gcab.
    std::string MakeCabinet(const std::vector<std::pair<std::string, std::string>>& files,
                            const std::string& readOnlyName = "")
    {
        std::string list;
        for (const auto& [path, content] : files) {
            WriteFile(in + "/" + path, content);
            list += " '" + path + "'";
        }
        const std::string cab = dir + "/Data1.cab";
        EXPECT_EQ(RunIn(in, "gcab -c -z '" + cab + "'" + list), 0);
        if (!readOnlyName.empty()) {
            // gcab keeps no read-only flag: set it in the file's record, the two bytes
            // before its name.
            std::string bytes = ReadFile(cab);
            const size_t at = bytes.find(readOnlyName + '\0');
            EXPECT_NE(at, std::string::npos);
            bytes[at - 2] = static_cast<char>(bytes[at - 2] | 0x01);
            WriteFile(cab, bytes);
        }
        return cab;
    }
};

TEST_F(CabinetTest, ListsTopLevelBibleDatabasesOnly)
{
    const std::string cab = MakeCabinet({{"backup.mdb", "b"}, {"KJV.MDB", "k"}, {"RV.mdb1", "r"}, {"sub/NIV.mdb", "n"},
                                         {"notes.txt", "t"}, {"BACKUP.MDB1", "x"}});
    wxArrayString names;
    names.Add("kept");
    ListCabinetBibles(cab, names);
    ASSERT_EQ(names.size(), 4u);
    EXPECT_EQ(names[0], "kept");
    EXPECT_EQ(names[1], "KJV.MDB");
    EXPECT_EQ(names[2], "RV.mdb1");
    EXPECT_EQ(names[3], "BACKUP.MDB1");
    // Missing or damaged cabinets list nothing.
    ListCabinetBibles(dir + "/missing.cab", names);
    WriteFile(dir + "/junk.cab", "MSCF but not really");
    ListCabinetBibles(dir + "/junk.cab", names);
    EXPECT_EQ(names.size(), 4u);
}

TEST_F(CabinetTest, ExtractsByNameOverALongerFileWithTimeAndReadOnly)
{
    const std::string cab = MakeCabinet({{"KJV.mdb", "new bytes"}, {"RO.mdb", "locked"}, {"sub/In.mdb", "inner"},
                                         {"sub/deeper/KJV.mdb", "deeper"}},
                                        "RO.mdb");
    const std::string out = dir + "/Legacy";
    WriteFile(out + "/KJV.mdb", std::string(5000, 'o'));
    EXPECT_TRUE(ExtractCabinetContent(cab, out, "kjv.MDB"));
    EXPECT_EQ(ReadFile(out + "/KJV.mdb"), "new bytes");
    // Every file of that name, each below the folder it has in the cabinet.
    EXPECT_EQ(ReadFile(out + "/sub/deeper/KJV.mdb"), "deeper");
    struct stat st {};
    ASSERT_EQ(::stat((out + "/KJV.mdb").c_str(), &st), 0);
    struct stat source {};
    ::stat((in + "/KJV.mdb").c_str(), &source);
    EXPECT_LE(std::abs(static_cast<long>(st.st_mtime - source.st_mtime)), 2);
    EXPECT_NE(st.st_mode & 0200, 0u);

    ExtractCabinetContent(cab, out, "RO.mdb");
    ASSERT_EQ(::stat((out + "/RO.mdb").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0222, 0u);
    EXPECT_EQ(ReadFile(out + "/RO.mdb"), "locked");

    // The file name is matched, not the folder part it has in the cabinet.
    ExtractCabinetContent(cab, out, "sub\\In.mdb");
    EXPECT_FALSE(fs::exists(out + "/sub/In.mdb"));
    ExtractCabinetContent(cab, out, "in.mdb");
    EXPECT_EQ(ReadFile(out + "/sub/In.mdb"), "inner");
    EXPECT_FALSE(fs::exists(out + "/In.mdb"));
    // A name that is not there, or a cabinet gone since it was listed, leaves nothing and
    // says so.
    EXPECT_FALSE(ExtractCabinetContent(cab, out, "none.mdb"));
    EXPECT_FALSE(ExtractCabinetContent(dir + "/missing.cab", out, "KJV.mdb"));
    EXPECT_FALSE(fs::exists(out + "/none.mdb"));
    size_t files = 0;
    for (const auto& e : fs::recursive_directory_iterator(out)) files += e.is_regular_file();
    EXPECT_EQ(files, 4u);
    // A file that cannot be written is.
    fs::create_directories(dir + "/Blocked/KJV.mdb");
    EXPECT_FALSE(ExtractCabinetContent(cab, dir + "/Blocked", "KJV.mdb"));
}

TEST_F(CabinetTest, NamesLeavingTheDestinationAreNotExtracted)
{
    const std::string cab = MakeCabinet({{"evil.mdb", "e"}});
    // Rename the stored entry so it climbs out (same length keeps the record intact).
    std::string bytes = ReadFile(cab);
    const size_t at = bytes.find(std::string("evil.mdb") + '\0');
    ASSERT_NE(at, std::string::npos);
    bytes.replace(at, 8, "..\\x.mdb");
    WriteFile(cab, bytes);
    const std::string out = dir + "/deep/Legacy";
    fs::create_directories(out);
    EXPECT_FALSE(ExtractCabinetContent(cab, out, "x.mdb"));
    EXPECT_FALSE(fs::exists(dir + "/deep/x.mdb"));
    EXPECT_TRUE(fs::is_empty(out));
}

TEST_F(CabinetTest, NamesNotMarkedUtf8AreWindows1252)
{
    const std::string cab = MakeCabinet({{"euro.mdb", "e"}});
    std::string bytes = ReadFile(cab);
    const size_t at = bytes.find(std::string("euro.mdb") + '\0');
    ASSERT_NE(at, std::string::npos);
    bytes[at] = '\x80';   // the euro sign in the ANSI code page
    WriteFile(cab, bytes);
    wxArrayString names;
    ListCabinetBibles(cab, names);
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(names[0], wxString::FromUTF8("\u20ACuro.mdb"));
}

TEST_F(CabinetTest, FollowsTheSetIntoNextCabinetsOfTheFolder)
{
    // The next cabinet is named "Data2.cab" but lies on the disc in another case.
    const std::string cab = MakeCabinetSet(dir, "Data1.cab", "DATA2.CAB", "Data2.cab");
    wxArrayString names;
    ListCabinetBibles(cab, names);
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(names[0], "NIV.mdb");
    EXPECT_EQ(names[1], "KJV.mdb");
    const std::string out = dir + "/Legacy";
    EXPECT_TRUE(ExtractCabinetContent(cab, out, "KJV.mdb"));
    EXPECT_EQ(ReadFile(out + "/KJV.mdb"), std::string(200, 'K'));
    EXPECT_TRUE(ExtractCabinetContent(cab, out, "NIV.mdb"));
    EXPECT_EQ(ReadFile(out + "/NIV.mdb"), std::string(50, 'N'));
}

TEST_F(CabinetTest, AListedFileTheSetCannotCompleteIsNotInstalled)
{
    struct Case {
        const char* what;
        const char* second;   // the file the second cabinet is written as
        const char* next;     // the name the first gives its successor
    };
    const Case cases[] = {
        {"next cabinet missing", "Other.cab", "Data2.cab"},
        {"cabinet naming itself", "Data2.cab", "data1.CAB"},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string set = dir + "/set" + std::to_string(++index);
        fs::create_directories(set);
        const std::string cab = MakeCabinetSet(set, "Data1.cab", c.second, c.next);
        wxArrayString names;
        ListCabinetBibles(cab, names);
        EXPECT_EQ(names.size(), 2u);
        const std::string out = set + "/Legacy";
        EXPECT_FALSE(ExtractCabinetContent(cab, out, "KJV.mdb"));
        EXPECT_FALSE(fs::exists(out + "/KJV.mdb"));
    }
}

} // namespace
