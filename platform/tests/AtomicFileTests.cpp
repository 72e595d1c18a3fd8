// Crash-safe file replacement: what the user's file and its folder look like after a
// save that worked, one that failed, and one that was killed.
#include "platform/AtomicFile.h"

#include "testsupport/TestEnvironment.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <set>
#include <stdexcept>
#include <vector>
#include <sys/file.h>
#include <sys/resource.h>
#include <unistd.h>

namespace {
namespace fs = std::filesystem;

std::string ReadBytes(const fs::path& path)
{
    std::string bytes;
    EXPECT_TRUE(ReadWholeFile(wxString::FromUTF8(path.string()), bytes)) << path;
    return bytes;
}

// Files are made the way a user or another program makes them, not by the writer.
void WriteBytes(const fs::path& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

bool Save(const fs::path& path, const std::string& bytes, wxString* error = nullptr)
{
    return WriteFileAtomically(wxString::FromUTF8(path.string()), bytes, error);
}

std::set<std::string> Names(const fs::path& dir)
{
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir))
        names.insert(entry.path().filename().string());
    return names;
}

fs::perms Mode(const fs::path& path) { return fs::status(path).permissions() & fs::perms::mask; }

void SetMode(const fs::path& path, unsigned mode)
{
    fs::permissions(path, static_cast<fs::perms>(mode), fs::perm_options::replace);
}
} // namespace

TEST(AtomicSave, FailedSaveLeavesTheUserFileByteIdentical)
{
    const fs::path dir = testsupport::MakeTempDir("atomic");
    const fs::path file = dir / "service.cvk";
    const std::string before("old\r\ncontents\0with a zero", 25);
    WriteBytes(file, before);

    // The disk refuses the larger file (the limit makes write() fail with EFBIG).
    rlimit old {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    small.rlim_cur = 64;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    wxString error;
    const bool saved = Save(file, std::string(200, 'x'), &error);
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, previousHandler);

    EXPECT_FALSE(saved);
    EXPECT_TRUE(error.Contains("service.cvk")) << error;
    EXPECT_EQ(ReadBytes(file), before);
    EXPECT_EQ(Names(dir), std::set<std::string>{"service.cvk"});
}

// A read-only file was replaced (the rename does not ask the file) and the save
// reported success. The mode decides, so this holds for the super-user too.
TEST(AtomicSave, ReadOnlyFileIsRefusedAndKept)
{
    const fs::path dir = testsupport::MakeTempDir("atomic");
    for (const unsigned mode : {0444u, 0400u, 0555u, 0464u}) {
        const fs::path file = dir / "locked.ini";
        WriteBytes(file, "[Options]\nLanguage=9\n");
        SetMode(file, mode);
        wxString error;
        EXPECT_FALSE(Save(file, "[Options]\nLanguage=10\n", &error)) << std::oct << mode;
        EXPECT_TRUE(error.Contains("locked.ini")) << error;
        EXPECT_EQ(ReadBytes(file), "[Options]\nLanguage=9\n") << std::oct << mode;
        EXPECT_EQ(Mode(file), static_cast<fs::perms>(mode));
        EXPECT_EQ(Names(dir), std::set<std::string>{"locked.ini"});
        fs::remove(file);
    }
    // Writable files are replaced whatever else their mode says.
    const fs::path shared = dir / "shared.ini";
    WriteBytes(shared, "old");
    SetMode(shared, 0664);
    EXPECT_TRUE(Save(shared, "new"));
    EXPECT_EQ(ReadBytes(shared), "new");
    // Only regular files are replaced.
    fs::create_directory(dir / "folder.cvk");
    EXPECT_FALSE(Save(dir / "folder.cvk", "x"));
    EXPECT_TRUE(fs::is_directory(dir / "folder.cvk"));
}

TEST(AtomicSave, FileModeSurvives)
{
    const fs::path dir = testsupport::MakeTempDir("atomic");
    for (const unsigned mode : {0600u, 0640u, 0664u, 0604u, 0200u}) {
        const fs::path file = dir / "private.ini";
        WriteBytes(file, "old");
        SetMode(file, mode);
        ASSERT_TRUE(Save(file, "new")) << std::oct << mode;
        EXPECT_EQ(Mode(file), static_cast<fs::perms>(mode));
        SetMode(file, 0600);
        EXPECT_EQ(ReadBytes(file), "new");
        fs::remove(file);
    }
    // A new file gets the usual mode: 0666 less the umask.
    const mode_t mask = ::umask(027);
    EXPECT_TRUE(Save(dir / "fresh.ini", "x"));
    ::umask(mask);
    EXPECT_EQ(Mode(dir / "fresh.ini"), static_cast<fs::perms>(0640));
}

// The rename replaced the link itself: it became a plain file and its target kept the
// old contents (a settings file kept by a dotfile manager, a script in a linked folder).
TEST(AtomicSave, SaveThroughASymlinkReplacesTheLinkTarget)
{
    const fs::path dir = testsupport::MakeTempDir("atomic");
    fs::create_directory(dir / "store");
    fs::create_directory(dir / "work");
    const fs::path target = dir / "store" / "real.ini";
    WriteBytes(target, "old");
    SetMode(target, 0640);
    const struct {
        const char* name;
        fs::path pointsTo;
    } links[] = {
        {"relative.ini", "../store/real.ini"},
        {"absolute.ini", target},
        {"chained.ini", "relative.ini"},
    };
    int round = 0;
    for (const auto& link : links) {
        const fs::path at = dir / "work" / link.name;
        fs::create_symlink(link.pointsTo, at);
        const std::string bytes = "new " + std::to_string(++round);
        ASSERT_TRUE(Save(at, bytes)) << link.name;
        EXPECT_TRUE(fs::is_symlink(at)) << link.name;
        EXPECT_EQ(fs::read_symlink(at), link.pointsTo) << link.name;
        EXPECT_EQ(ReadBytes(target), bytes) << link.name;
        EXPECT_EQ(Mode(target), static_cast<fs::perms>(0640)) << link.name;
    }
    EXPECT_EQ(Names(dir / "store"), std::set<std::string>{"real.ini"});
    EXPECT_EQ(Names(dir / "work"), (std::set<std::string>{"relative.ini", "absolute.ini", "chained.ini"}));

    // A link to a file not made yet makes that file; the link stays.
    fs::create_symlink("../store/later.ini", dir / "work" / "later.ini");
    ASSERT_TRUE(Save(dir / "work" / "later.ini", "first"));
    EXPECT_TRUE(fs::is_symlink(dir / "work" / "later.ini"));
    EXPECT_EQ(ReadBytes(dir / "store" / "later.ini"), "first");

    // A link to a read-only file is refused like the file itself.
    SetMode(target, 0444);
    EXPECT_FALSE(Save(dir / "work" / "absolute.ini", "refused"));
    EXPECT_EQ(ReadBytes(target), "new 3");

    // A loop of links names no file.
    fs::create_symlink("loop-b", dir / "work" / "loop-a");
    fs::create_symlink("loop-a", dir / "work" / "loop-b");
    EXPECT_FALSE(Save(dir / "work" / "loop-a", "x"));
}

// Killed saves left full-size "name.XXXXXX" files beside the script, which nothing
// ever removed. Leftovers of this file's own pattern go at its next successful save;
// everything else stays.
TEST(AtomicSave, NoTemporaryFileLeft)
{
    const fs::path dir = testsupport::MakeTempDir("atomic");
    const fs::path file = dir / "service.cvk";
    WriteBytes(file, "old");
    const std::set<std::string> others = {
        ".other.cvk.cantivo-tmp-a1B2c3",   // another file's leftover
        "service.cvk.a1B2c3",              // not made by this program
        ".service.cvk.cantivo-tmp-a1B2c34",
        ".service.cvk.cantivo-tmp-",
        "service.cvk.bak",
    };
    for (const std::string& name : others)
        WriteBytes(dir / name, "keep");
    WriteBytes(dir / ".service.cvk.cantivo-tmp-Qz09xY", std::string(4096, 'l'));
    WriteBytes(dir / ".service.cvk.cantivo-tmp-000000", "partial");
    // A save in progress (in another process) holds its temporary file locked.
    const fs::path busy = dir / ".service.cvk.cantivo-tmp-busy00";
    WriteBytes(busy, "half");
    const int held = ::open(busy.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);

    EXPECT_EQ(AtomicTempNamePrefix(wxString::FromUTF8(file.string())), ".service.cvk.cantivo-tmp-");
    ASSERT_TRUE(Save(file, "new"));
    std::set<std::string> expected = others;
    expected.insert("service.cvk");
    expected.insert(busy.filename().string());
    EXPECT_EQ(Names(dir), expected);
    for (const std::string& name : others)
        EXPECT_EQ(ReadBytes(dir / name), "keep") << name;

    ::close(held);
    ASSERT_TRUE(Save(file, "newer"));
    expected.erase(busy.filename().string());
    EXPECT_EQ(Names(dir), expected);
    EXPECT_EQ(ReadBytes(file), "newer");

    // A name at the length limit still gets temporary files, and they are recognised.
    const std::string longName(250, 'n');
    WriteBytes(dir / longName, "old");
    const std::string prefix = AtomicTempNamePrefix(wxString::FromUTF8((dir / longName).string()));
    ASSERT_LE(prefix.size() + 6, 255u);
    WriteBytes(dir / (prefix + "abcdef"), "left");
    ASSERT_TRUE(Save(dir / longName, "new"));
    EXPECT_FALSE(fs::exists(dir / (prefix + "abcdef")));
    EXPECT_EQ(ReadBytes(dir / longName), "new");
}

// The contents handed over in pieces while they are made: the file is their
// concatenation; a save given up, a producer that throws and a piece the disk refuses
// each leave the old file as it was and no temporary file.
TEST(AtomicSave, PiecesMakeTheFileAndAFailedProducerKeepsTheOldOne)
{
    const fs::path dir = testsupport::MakeTempDir("atomic");
    const fs::path file = dir / "cache.xml";
    const wxString path = wxString::FromUTF8(file.string());
    // Larger than the step at which written pieces are sent to the disk early.
    std::string big(9 << 20, 'b');
    for (size_t i = 0; i < big.size(); i += 4093)
        big[i] = static_cast<char>('a' + i % 26);
    const std::vector<std::string> pieces{"<head>", "", big, std::string("\0tail", 5)};
    std::string whole;
    for (const std::string& piece : pieces)
        whole += piece;
    const auto writeAll = [&](const FileSink& sink) {
        for (const std::string& piece : pieces)
            EXPECT_TRUE(sink(piece));
        return true;
    };
    ASSERT_TRUE(WriteFileAtomicallyInPieces(path, writeAll));
    EXPECT_EQ(ReadBytes(file), whole);
    EXPECT_EQ(Names(dir), std::set<std::string>{"cache.xml"});

    WriteBytes(file, "old");
    wxString error;
    EXPECT_FALSE(WriteFileAtomicallyInPieces(path, [](const FileSink& sink) { return sink("new") && false; }, &error));
    EXPECT_TRUE(error.Contains("cache.xml")) << error;
    EXPECT_THROW(WriteFileAtomicallyInPieces(path,
                                             [](const FileSink& sink) -> bool {
                                                 sink("new");
                                                 throw std::runtime_error("made no further");
                                             }),
                 std::runtime_error);
    EXPECT_EQ(ReadBytes(file), "old");
    EXPECT_EQ(Names(dir), std::set<std::string>{"cache.xml"});

    // The disk refuses what goes past 64 bytes: that piece and those after it fail.
    rlimit old {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    const auto previousHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    small.rlim_cur = 64;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    std::vector<bool> taken;
    const bool saved = WriteFileAtomicallyInPieces(
        path,
        [&](const FileSink& sink) {
            for (const std::string& piece : {std::string(40, 'x'), std::string(40, 'y'), std::string("z")})
                taken.push_back(sink(piece));
            return true;
        },
        &error);
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, previousHandler);
    EXPECT_FALSE(saved);
    EXPECT_EQ(taken, (std::vector<bool>{true, false, false}));
    EXPECT_TRUE(error.Contains("cache.xml")) << error;
    EXPECT_EQ(ReadBytes(file), "old");
    EXPECT_EQ(Names(dir), std::set<std::string>{"cache.xml"});
}
