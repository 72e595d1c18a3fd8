#include "platform/AtomicFile.h"
#include "platform/Profile.h"

#include "testsupport/TestEnvironment.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <sys/resource.h>
#include <sys/stat.h>

namespace {
namespace fs = std::filesystem;

std::string ReadBytes(const wxString& path)
{
    std::string bytes;
    EXPECT_TRUE(ReadWholeFile(path, bytes));
    return bytes;
}

void WriteBytes(const wxString& path, const std::string& bytes)
{
    std::ofstream out(path.utf8_string(), std::ios::binary | std::ios::trunc);
    out << bytes;
}

wxString NewPath(const char* name) { return wxString::FromUTF8(testsupport::MakeTempDir("profile") + "/" + name); }

// A copy of a hand-made settings file in a fresh folder.
wxString CopyOfFixture(const char* name)
{
    const wxString path = NewPath(name);
    fs::copy_file(std::string(CANTIVO_TEST_DATA "/") + name, path.utf8_string());
    return path;
}

uint64_t InodeOf(const wxString& path)
{
    struct stat st {};
    return ::stat(path.utf8_str(), &st) == 0 ? st.st_ino : 0;
}

// A settings file as Windows and a text editor on it leave it: CRLF, mixed case,
// blanks around '=', quotes, a comment, a stray line, a duplicated section and a
// 16-byte rectangle (60, 0, 800, 600) in the two-letters-per-byte form.
const std::string kWindowsIni =
    "; Cantivo settings\r\n"
    "[Options]\r\n"
    "Language = 10 \r\n"
    "MyCantaFolder=\"C:\\Users\\Public\\My Canta\\\"\r\n"
    "Quoted='single'\r\n"
    "Unbalanced=\"open\r\n"
    "FrameRect=MDAAAAAAAAAAAAAAACDAAAAAIFCAAAAA\r\n"
    "\r\n"
    "[scripts]\r\n"
    "  FirstRun=0\r\n"
    "Number=42abc\r\n"
    "Neg=-7\r\n"
    "Plus=+3\r\n"
    "NoDigits=abc\r\n"
    "Empty=\r\n"
    "Big=4294967297\r\n"
    "just a line\r\n"
    "[Options]\r\n"
    "Language=11\r\n";
} // namespace

TEST(ProfileFile, ReadsAWindowsFileAsWindowsDoes)
{
    const wxString path = NewPath("windows.ini");
    WriteBytes(path, kWindowsIni);
    const CProfileFile ini(path);

    EXPECT_EQ(ini.GetString("OPTIONS", "language"), "10");   // first of duplicate sections
    EXPECT_EQ(ini.GetString("options", "MyCantaFolder"), "C:\\Users\\Public\\My Canta\\");
    EXPECT_EQ(ini.GetString("Options", "Quoted"), "single");
    EXPECT_EQ(ini.GetString("Options", "Unbalanced"), "\"open");
    EXPECT_EQ(ini.GetString("Options", "Missing", "dflt"), "dflt");
    EXPECT_EQ(ini.GetString("Nowhere", "Language", "dflt"), "dflt");
    EXPECT_EQ(ini.GetString("Scripts", "Empty", "dflt"), "");

    const auto rect = ini.GetBinary("Options", "FrameRect");
    ASSERT_TRUE(rect);
    const std::vector<uint8_t> expected = {0x3C, 0, 0, 0, 0, 0, 0, 0, 0x20, 3, 0, 0, 0x58, 2, 0, 0};
    EXPECT_EQ(*rect, expected);

    const struct {
        const char* key;
        int expected;
    } ints[] = {{"FirstRun", 0}, {"Number", 42}, {"Neg", -7}, {"Plus", 3},
                {"NoDigits", 99}, {"Empty", 99}, {"Big", 1}, {"Absent", 99}};
    for (const auto& c : ints)
        EXPECT_EQ(ini.GetInt("Scripts", c.key, 99), c.expected) << c.key;

    EXPECT_EQ(ini.GetSectionNames(), (std::vector<wxString>{"Options", "scripts", "Options"}));
    EXPECT_EQ(ini.GetKeyNames("SCRIPTS"),
              (std::vector<wxString>{"FirstRun", "Number", "Neg", "Plus", "NoDigits", "Empty", "Big"}));
}

TEST(ProfileFile, RewriteKeepsEverythingElseAndTheLineEnds)
{
    const wxString path = NewPath("windows.ini");
    WriteBytes(path, kWindowsIni);
    CProfileFile ini(path);

    ASSERT_TRUE(ini.WriteInt("OPTIONS", "LANGUAGE", 9));           // in place, key keeps its spelling
    ASSERT_TRUE(ini.WriteString("Scripts", "OpenType", "2"));     // appended to its section
    ASSERT_TRUE(ini.WriteString("Display", "MainEnable", "1"));   // new section at the end
    ASSERT_TRUE(ini.DeleteKey("scripts", "NoDigits"));

    const std::string expected =
        "; Cantivo settings\r\n"
        "[Options]\r\n"
        "Language=9\r\n"
        "MyCantaFolder=\"C:\\Users\\Public\\My Canta\\\"\r\n"
        "Quoted='single'\r\n"
        "Unbalanced=\"open\r\n"
        "FrameRect=MDAAAAAAAAAAAAAAACDAAAAAIFCAAAAA\r\n"
        "\r\n"
        "[scripts]\r\n"
        "  FirstRun=0\r\n"
        "Number=42abc\r\n"
        "Neg=-7\r\n"
        "Plus=+3\r\n"
        "Empty=\r\n"
        "Big=4294967297\r\n"
        "just a line\r\n"
        "OpenType=2\r\n"
        "[Options]\r\n"
        "Language=11\r\n"
        "[Display]\r\n"
        "MainEnable=1\r\n";
    EXPECT_EQ(ReadBytes(path), expected);

    ASSERT_TRUE(ini.DeleteSection("options"));
    EXPECT_EQ(ini.GetString("Options", "Language"), "11");   // the second one is now the first
}

TEST(ProfileFile, NewFilesUseLfAndReadBackIdentically)
{
    const wxString path = NewPath("new.ini");
    {
        CProfileFile ini(path);
        EXPECT_FALSE(ini.Exists());
        ASSERT_TRUE(ini.WriteInt("Options", "Language", 9));
        ASSERT_TRUE(ini.WriteString("Options", "Name", "x"));
    }
    EXPECT_EQ(ReadBytes(path), "[Options]\nLanguage=9\nName=x\n");

    std::vector<uint8_t> allBytes(256);
    for (int i = 0; i < 256; ++i)
        allBytes[size_t(i)] = uint8_t(i);
    const wxString values[] = {"", "plain", "  blanks around  ", "\"quoted\"", "'single'", "\"",
                               "a=b=c", "C:\\Path\\", wxString::FromUTF8("Canción ñ €"), "; not a comment"};
    {
        CProfileFile ini(path);
        for (size_t i = 0; i < std::size(values); ++i)
            ASSERT_TRUE(ini.WriteString("Values", wxString::Format("v%zu", i), values[i]));
        ASSERT_TRUE(ini.WriteInt("Ints", "min", INT32_MIN));
        ASSERT_TRUE(ini.WriteInt("Ints", "max", INT32_MAX));
        ASSERT_TRUE(ini.WriteBinary("Bin", "all", allBytes.data(), allBytes.size()));
        const uint8_t one = 0x3C;
        ASSERT_TRUE(ini.WriteBinary("Bin", "one", &one, 1));
    }
    const CProfileFile again(path);
    for (size_t i = 0; i < std::size(values); ++i)
        EXPECT_EQ(again.GetString("Values", wxString::Format("v%zu", i), "absent"), values[i]) << i;
    EXPECT_EQ(again.GetInt("Ints", "min", 0), INT32_MIN);
    EXPECT_EQ(again.GetInt("Ints", "max", 0), INT32_MAX);
    EXPECT_EQ(again.GetBinary("Bin", "all"), allBytes);
    EXPECT_EQ(again.GetString("Bin", "one"), "MD");
    EXPECT_EQ(again.GetSectionNames(), (std::vector<wxString>{"Options", "Values", "Ints", "Bin"}));
}

TEST(ProfileFile, MalformedBinaryTextIsNoValue)
{
    for (const char* text : {"", "M", "MDA", "MQ", "md", "M1"})
        EXPECT_FALSE(CProfileFile::DecodeBinary(text)) << text;
    EXPECT_EQ(CProfileFile::EncodeBinary("\x3C\xFF", 2), "MDPP");
}

TEST(ProfileFile, ALineBreakCannotSmuggleInAKey)
{
    const wxString path = NewPath("inject.ini");
    CProfileFile ini(path);
    ASSERT_TRUE(ini.WriteString("Options", "Name", "first\r\nLanguage=10\n[Evil]"));
    EXPECT_EQ(ini.GetString("Options", "Name"), "first");
    EXPECT_FALSE(ini.Find("Options", "Language"));
    EXPECT_EQ(ini.GetSectionNames().size(), 1u);
    EXPECT_FALSE(ini.WriteString("Options", "a=b", "x"));
    EXPECT_FALSE(ini.WriteString("Op]tions", "a", "x"));
}

TEST(ProfileFile, SeesChangesMadeByOthers)
{
    const wxString path = NewPath("shared.ini");
    CProfileFile ini(path);
    ASSERT_TRUE(ini.WriteString("Options", "Language", "9"));
    EXPECT_EQ(ini.GetString("Options", "Language"), "9");
    WriteBytes(path, "[Options]\nLanguage=10 and more text\n");
    EXPECT_EQ(ini.GetInt("Options", "Language", 0), 10);
    fs::remove(path.utf8_string());
    EXPECT_FALSE(ini.Find("Options", "Language"));
}

TEST(ProfileFile, KeepsWindows1252AndUtf16Files)
{
    const wxString ansi = NewPath("ansi.ini");
    WriteBytes(ansi, "[User Info]\r\nName=Jos\xE9\r\n");
    CProfileFile a(ansi);
    EXPECT_EQ(a.GetString("User Info", "Name"), wxString::FromUTF8("José"));
    ASSERT_TRUE(a.WriteString("User Info", "Company", wxString::FromUTF8("Iglesia Peñas")));
    EXPECT_EQ(ReadBytes(ansi), "[User Info]\r\nName=Jos\xE9\r\nCompany=Iglesia Pe\xF1" "as\r\n");

    const wxString wide = NewPath("wide.ini");
    WriteBytes(wide, std::string("\xFF\xFE[\0A\0]\0\r\0\n\0k\0=\0\xF1\0\r\0\n\0", 22));
    CProfileFile w(wide);
    EXPECT_EQ(w.GetString("a", "K"), wxString::FromUTF8("ñ"));
    ASSERT_TRUE(w.WriteString("A", "k", "x"));
    EXPECT_EQ(ReadBytes(wide), std::string("\xFF\xFE[\0A\0]\0\r\0\n\0k\0=\0x\0\r\0\n\0", 22));
}

TEST(ProfileFile, BatchSavesOnce)
{
    const wxString path = NewPath("batch.ini");
    CProfileFile ini(path);
    {
        CProfileFile::Batch batch(ini);
        ini.WriteString("A", "x", "1");
        ini.WriteString("B", "y", "2");
        EXPECT_FALSE(ini.Exists());
        EXPECT_EQ(ini.GetString("B", "y"), "2");
    }
    EXPECT_EQ(ReadBytes(path), "[A]\nx=1\n[B]\ny=2\n");
}

TEST(ProfileFile, AFailedSaveLeavesTheFileAsItWas)
{
    const wxString path = NewPath("keep.ini");
    WriteBytes(path, "[Options]\r\nLanguage=9\r\n");
    CProfileFile ini(path);
    ASSERT_EQ(ini.GetString("Options", "Language"), "9");

    // Let the disk refuse the larger file (the limit makes write() fail with EFBIG).
    rlimit old {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    small.rlim_cur = 64;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool saved = ini.WriteString("Options", "MyCantaFolder", wxString('x', 200));
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_FALSE(saved);
    EXPECT_FALSE(ini.GetLastError().empty());
    EXPECT_EQ(ReadBytes(path), "[Options]\r\nLanguage=9\r\n");
    EXPECT_FALSE(ini.Find("Options", "MyCantaFolder"));   // the lost change is not pretended
    size_t files = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(fs::path(path.utf8_string()).parent_path()))
        ++files;
    EXPECT_EQ(files, 1u);   // no temporary file left behind

    EXPECT_FALSE(CProfileFile(NewPath("no/such/folder.ini")).WriteInt("A", "b", 1));
}

TEST(ProfileFile, ASavedFileKeepsItsPermissions)
{
    const wxString path = NewPath("private.ini");
    WriteBytes(path, "[A]\nk=1\n");
    fs::permissions(path.utf8_string(), fs::perms::owner_read | fs::perms::owner_write, fs::perm_options::replace);
    ASSERT_TRUE(CProfileFile(path).WriteInt("A", "k", 2));
    EXPECT_EQ(fs::status(path.utf8_string()).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(ReadBytes(path), "[A]\nk=2\n");
}

// Everything after a zero byte was lost at the next write, which reported success.
TEST(ProfileFile, AZeroByteLosesNothing)
{
    const wxString path = CopyOfFixture("settings_with_nul.ini");
    const std::string before = ReadBytes(path);
    CProfileFile ini(path);
    EXPECT_EQ(ini.GetString("Options", "Name"), wxString("first\0hidden", 12));
    ASSERT_TRUE(ini.WriteInt("Display", "MainEnable", 0));
    std::string expected = before;
    expected.replace(expected.find("MainEnable=1"), 12, "MainEnable=0");
    EXPECT_EQ(ReadBytes(path), expected);

    // A value holding a zero keeps it, and so does every line after it.
    ASSERT_TRUE(ini.WriteString("Options", "Language", wxString("a\0b", 3)));
    const CProfileFile again(path);
    EXPECT_EQ(again.GetString("Options", "Language"), wxString("a\0b", 3));
    EXPECT_EQ(again.GetInt("Display", "MainEnable", 7), 0);
    EXPECT_EQ(again.GetString("Options", "Name"), wxString("first\0hidden", 12));
}

// The other encodings a settings file may have keep a zero character and every line
// after it through a write too.
TEST(ProfileFile, AZeroByteLosesNothingInAnyEncoding)
{
    using namespace std::string_literals;
    const struct {
        const char* what;
        std::string bytes, after;
    } cases[] = {
        {"Windows-1252", "[A]\r\nName=a\0\xE9\r\nKey=1\r\n"s, "[A]\r\nName=a\0\xE9\r\nKey=2\r\n"s},
        {"UTF-8 with mark", "\xEF\xBB\xBF[A]\nName=a\0\xC3\xA9\nKey=1\n"s,
         "\xEF\xBB\xBF[A]\nName=a\0\xC3\xA9\nKey=2\n"s},
        {"UTF-16", "\xFF\xFE[\0A\0]\0\n\0N\0=\0a\0\0\0\xE9\0\n\0K\0e\0y\0=\0" "1\0\n\0"s,
         "\xFF\xFE[\0A\0]\0\n\0N\0=\0a\0\0\0\xE9\0\n\0K\0e\0y\0=\0" "2\0\n\0"s},
    };
    for (const auto& c : cases) {
        const wxString path = NewPath("zero.ini");
        WriteBytes(path, c.bytes);
        CProfileFile ini(path);
        EXPECT_EQ(ini.GetInt("A", "Key", 0), 1) << c.what;
        ASSERT_TRUE(ini.WriteInt("A", "Key", 2)) << c.what;
        EXPECT_EQ(ReadBytes(path), c.after) << c.what;
    }
}

// A Windows-1252 file whose only non-UTF-8 byte went away with a write was read as
// UTF-8 afterwards: the key "NameÃ©" (bytes C3 A9) became "Nameé" and was lost.
TEST(ProfileFile, AWindows1252FileStaysWindows1252)
{
    const wxString path = CopyOfFixture("settings_1252_ambiguous.ini");
    const wxString key = wxString::FromUTF8("Name\u00C3\u00A9");
    CProfileFile ini(path);
    ASSERT_EQ(ini.GetString("Fonts", key), "Arial");
    ASSERT_EQ(ini.GetString("Fonts", "Last"), wxString::FromUTF8("Jos\u00E9"));
    ASSERT_TRUE(ini.WriteString("Fonts", "Last", "Jose"));
    ASSERT_TRUE(ini.WriteString("Fonts", key, "Tahoma"));
    EXPECT_EQ(ini.GetString("Fonts", key), "Tahoma");
    const CProfileFile fresh(path);
    EXPECT_EQ(fresh.GetString("Fonts", key), "Tahoma");
    EXPECT_EQ(fresh.GetString("Fonts", "Last"), "Jose");
    EXPECT_EQ(fresh.GetKeyNames("Fonts").size(), 2u);

    // An object that read the file as Windows-1252 keeps reading it so when another
    // program rewrites it in that code page.
    const wxString other = CopyOfFixture("settings_1252_ambiguous.ini");
    CProfileFile first(other);
    ASSERT_EQ(first.GetString("Fonts", key), "Arial");
    WriteBytes(other, "[Fonts]\r\nName\xC3\xA9=Verdana\r\nLast=Jose\r\n");
    EXPECT_EQ(first.GetString("Fonts", key), "Verdana");
    ASSERT_TRUE(first.WriteString("Fonts", "Last", wxString::FromUTF8("Jos\u00E9")));
    EXPECT_EQ(CProfileFile(other).GetString("Fonts", key), "Verdana");
}

// Loading and saving the options rewrote and flushed the whole file once per key.
TEST(ProfileFile, ABatchOnThePathSavesOnceAndAllTogether)
{
    const wxString path = NewPath("settings.ini");
    WriteBytes(path, "[Options]\r\nLanguage=9\r\n");
    auto ini = std::make_unique<CProfileFile>(path);
    const uint64_t inode = InodeOf(path);
    {
        CProfileFile::Batch outer(path);
        {
            CProfileFile::Batch inner(path);
            for (int i = 0; i < 200; ++i)
                ASSERT_TRUE(ini->WriteInt("Display", wxString::Format("Key%d", i), i));
            EXPECT_TRUE(inner.Commit());   // the outer batch saves
        }
        ASSERT_TRUE(ini->WriteInt("Options", "Language", 10));
        EXPECT_EQ(ini->GetInt("Display", "Key199", 0), 199);    // reads see the held changes
        EXPECT_EQ(InodeOf(path), inode);                        // nothing on the disk yet
        EXPECT_EQ(ReadBytes(path), "[Options]\r\nLanguage=9\r\n");
    }
    EXPECT_NE(InodeOf(path), inode);
    const CProfileFile again(path);
    EXPECT_EQ(again.GetInt("Options", "Language", 0), 10);
    EXPECT_EQ(again.GetKeyNames("Display").size(), 200u);

    // An object that goes away inside the batch saves what it holds.
    {
        CProfileFile::Batch batch(path);
        ASSERT_TRUE(ini->WriteInt("Options", "Language", 11));
        ini.reset();
        EXPECT_EQ(CProfileFile(path).GetInt("Options", "Language", 0), 11);
    }
    // Other files are not held.
    const wxString elsewhere = NewPath("other.ini");
    CProfileFile::Batch batch(path);
    ASSERT_TRUE(CProfileFile(elsewhere).WriteInt("A", "b", 1));
    EXPECT_EQ(ReadBytes(elsewhere), "[A]\nb=1\n");
}

// A read-only settings file was replaced and the write reported success.
TEST(ProfileFile, AReadOnlyFileIsRefusedAndKept)
{
    const wxString path = NewPath("locked.ini");
    WriteBytes(path, "[Options]\r\nLanguage=9\r\n");
    fs::permissions(path.utf8_string(), fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read,
                    fs::perm_options::replace);
    CProfileFile ini(path);
    EXPECT_FALSE(ini.WriteInt("Options", "Language", 10));
    EXPECT_TRUE(ini.GetLastError().Contains(path)) << ini.GetLastError();
    EXPECT_EQ(ini.GetInt("Options", "Language", 0), 9);
    {
        // Inside a batch the refusal comes with the write, not only at the end.
        CProfileFile::Batch batch(path);
        EXPECT_FALSE(ini.WriteInt("Options", "Language", 10));
        EXPECT_FALSE(ini.WriteInt("Options", "Other", 1));
        EXPECT_FALSE(batch.Commit());
        EXPECT_EQ(ini.GetInt("Options", "Language", 0), 9);
    }
    EXPECT_EQ(ReadBytes(path), "[Options]\r\nLanguage=9\r\n");
    EXPECT_EQ(fs::status(path.utf8_string()).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    size_t files = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(fs::path(path.utf8_string()).parent_path()))
        ++files;
    EXPECT_EQ(files, 1u);
}

// A settings file kept elsewhere by a dotfile manager became a plain copy.
TEST(ProfileFile, SavesThroughASymbolicLink)
{
    const wxString real = NewPath("real.ini");
    WriteBytes(real, "[Options]\nLanguage=9\n");
    const fs::path link = fs::path(testsupport::MakeTempDir("profile")) / "Cantivo.ini";
    fs::create_symlink(real.utf8_string(), link);
    CProfileFile ini(wxString::FromUTF8(link.string()));
    ASSERT_TRUE(ini.WriteInt("Options", "Language", 10));
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(ReadBytes(real), "[Options]\nLanguage=10\n");
    EXPECT_EQ(ini.GetInt("Options", "Language", 0), 10);
}
