#include "setup/PackInstallRun.h"
#include "setup/ResourcePack.h"
#include "setup/ZipReader.h"
#include "setup/tests/SetupTestSupport.h"
#include "testsupport/TestEnvironment.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <map>
#include <random>
#include <set>

#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace setuptest;

namespace {

// A source of given packs and entry names.
class FakeSource : public IResourceSource {
public:
    std::vector<wxString> names;
    std::vector<wxString> paths;
    std::vector<int> types;
    int collected = 0;
    wxString GetSubItemName(int i) const override { return names.at(static_cast<size_t>(i)); }
    wxString GetPackPath(int i) const override { return paths.at(static_cast<size_t>(i)); }
    void CollectTicked() override { ++collected; }
    int GetSubItemCount() const override { return static_cast<int>(names.size()); }
    int GetPackCount() const override { return static_cast<int>(paths.size()); }
    int GetPackType(int i) const override { return types.at(static_cast<size_t>(i)); }
};

class FakeHost : public IInstallHost {
public:
    bool cancelled = false;
    int cancelAfterQuestions = -1;
    std::vector<int> positions;
    std::vector<wxString> asked;
    OverwriteAnswer answer{true, false};
    std::vector<std::string> imported;   // content of each imported file, read at import time
    std::vector<wxString> importedPaths;
    int ends = 0;
    bool success = false;
    wxArrayString refused;
    wxArrayString unwritten;
    bool IsCancelled() override { return cancelled; }
    void SetProgressRange(int) override {}
    void SetProgressPos(int p) override { positions.push_back(p); }
    OverwriteAnswer AskOverwrite(const wxString& name) override
    {
        asked.push_back(name);
        if (cancelAfterQuestions >= 0 && static_cast<int>(asked.size()) >= cancelAfterQuestions) cancelled = true;
        return answer;
    }
    void ImportSongs(const wxString& file) override
    {
        importedPaths.push_back(file);
        imported.push_back(ReadFile(file.utf8_string()));
    }
    wxArrayString oversized;
    void EndRun(bool showSuccess, const wxArrayString& names, const wxArrayString& notWritten,
                const wxArrayString& tooLarge) override
    {
        ++ends;
        success = showSuccess;
        refused = names;
        unwritten = notWritten;
        oversized = tooLarge;
    }
};

class InstallerTest : public ::testing::Test {
protected:
    std::string dir = testsupport::MakeTempDir("install");
    std::string user = dir + "/user/";
    FakeSource source;
    FakeHost host;

    std::string Pack(const std::string& name, const std::string& type, const std::vector<std::string>& res,
                     const std::vector<std::pair<std::string, std::string>>& files)
    {
        return MakePack(dir, name, Description(name, type, res), files, kPackPassword);
    }
    void Add(const std::string& path, int type)
    {
        source.paths.push_back(path);
        source.types.push_back(type);
    }
    void Names(const std::vector<std::string>& names)
    {
        for (const auto& n : names) source.names.push_back(wxString::FromUTF8(n));
    }
};

TEST(PackDescriptionTest, ReadsTheFieldsAndTheLabel)
{
    PackDescription d;
    ASSERT_TRUE(ParsePackDescription(
        Description("Graphic", "OTHER", {"a\\b.jpg", "", "c.png"}, "<Product version=\"4\" region=\"US\"/>", " 1 0 "), d));
    EXPECT_EQ(d.name, "Graphic");
    EXPECT_EQ(d.type, "OTHER");
    EXPECT_EQ(d.description, "About it");
    ASSERT_EQ(d.subNames.size(), 3u);
    EXPECT_EQ(d.EntryNames().size(), 2u);
    EXPECT_EQ(PackLabel(d.name, d.size), "Graphic(10 MB)");
    EXPECT_EQ(PackLabel("Graphic", "1"), "Graphic(1 MB)");
    PackDescription empty;
    EXPECT_TRUE(ParsePackDescription("<Other/>", empty));
    EXPECT_EQ(empty.name, "");
    EXPECT_FALSE(ParsePackDescription("this is <no xml", empty));
    // 8-bit text in the ANSI code page.
    ASSERT_TRUE(ParsePackDescription("<Resource><ResourceName>Canci\xF3n</ResourceName></Resource>", empty));
    EXPECT_EQ(empty.name, wxString::FromUTF8("Canción"));
}

TEST(PackTypeTest, TypesAndTargets)
{
    EXPECT_EQ(PackTypeFromText("SONGS"), PACK_SONGS);
    EXPECT_EQ(PackTypeFromText("BIBLES_ENGLISH"), PACK_BIBLES_ENGLISH);
    EXPECT_EQ(PackTypeFromText("BIBLES_NON_ENGLISH"), PACK_BIBLES_OTHER);
    EXPECT_EQ(PackTypeFromText("B35"), PACK_BIBLES_LEGACY);
    EXPECT_EQ(PackTypeFromText("songs"), PACK_MEDIA);
    EXPECT_EQ(PackTypeFromText(""), PACK_MEDIA);
    EXPECT_EQ(PackTargetFolder(PACK_MEDIA), "Cantable Library/");
    EXPECT_EQ(PackTargetFolder(PACK_BIBLES_OTHER), "V4/Bible Library/Non-English/");
    EXPECT_EQ(PackTargetFolder(PACK_SONGS), "");
}

TEST(ProductTest, VersionAndRegionMayMatchInDifferentProducts)
{
    const ResourceInstallation us{"4", " US", "", ""};
    struct Case {
        const char* products;
        bool matches;
    } cases[] = {
        {"<Product version=\"4\" region=\" US\"/>", true},
        {"<Product version=\"4\" region=\" UK\"/><Product version=\"3\" region=\" US\"/>", true},
        {"<Product version=\"4\" region=\"US\"/>", false},   // the leading blank counts
        {"<Product version=\"4.0\" region=\" US\"/>", false},
        {"<Product version=\"3\" region=\" US\"/>", false},
        {"", false},
    };
    for (const Case& c : cases) {
        PackDescription d;
        ASSERT_TRUE(ParsePackDescription(Description("p", "SONGS", {}, c.products), d));
        EXPECT_EQ(ProductListMatches(d, us), c.matches) << c.products;
    }
}

TEST_F(InstallerTest, MediaKeepFoldersBiblesLoseThemMissingEntriesAreSkipped)
{
    const std::string media = MakePack(dir, "media.res", Description("m", "VIDEOS", {"Backgrounds\\Blue\\sky.jpg", "missing.png"}),
                                       {{"sky.jpg", "SKY"}}, kPackPassword);
    const std::string bibles = MakePack(dir, "bibles.res", Description("b", "BIBLES_NON_ENGLISH", {"Spanish\\RV.db"}),
                                        {{"RV.db", "RV"}}, kPackPassword);
    Add(media, PACK_MEDIA);
    Names({"Backgrounds\\Blue\\sky.jpg", "missing.png", "Spanish\\RV.db"});
    EXPECT_EQ(InstallResources(source, false, user, host), 1);
    EXPECT_EQ(ReadFile(user + "Cantable Library/Backgrounds/Blue/sky.jpg"), "SKY");
    EXPECT_FALSE(fs::exists(user + "Cantable Library/missing.png"));
    EXPECT_EQ(source.collected, 1);
    EXPECT_EQ(host.ends, 1);
    EXPECT_TRUE(host.success);
    EXPECT_EQ(host.positions.back(), 0);

    source.paths = {bibles};
    source.types = {PACK_BIBLES_OTHER};
    EXPECT_EQ(InstallResources(source, false, user, host), 1);
    EXPECT_EQ(ReadFile(user + "V4/Bible Library/Non-English/RV.db"), "RV");
    EXPECT_FALSE(fs::exists(user + "V4/Bible Library/Non-English/Spanish"));
}

TEST_F(InstallerTest, EveryNameIsTriedInEveryPack)
{
    const std::string one = Pack("one.res", "PICS", {"a.jpg"}, {{"a.jpg", "A1"}});
    const std::string two = Pack("two.res", "PICS", {"b.jpg"}, {{"b.jpg", "B2"}, {"c.jpg", "C2"}});
    Add(one, PACK_MEDIA);
    Add(two, PACK_MEDIA);
    Names({"a.jpg", "b.jpg"});
    EXPECT_EQ(InstallResources(source, false, user, host), 1);
    EXPECT_EQ(ReadFile(user + "Cantable Library/a.jpg"), "A1");
    EXPECT_EQ(ReadFile(user + "Cantable Library/b.jpg"), "B2");
    EXPECT_FALSE(fs::exists(user + "Cantable Library/c.jpg"));
}

TEST_F(InstallerTest, BadPacksAreSkippedWithResultZero)
{
    const std::string good = Pack("good.res", "PICS", {"a.jpg"}, {{"a.jpg", "A"}});
    WriteFile(dir + "/damaged.res", "PK\x03\x04 broken");
    const std::string wrong = MakePack(dir, "wrong.res", Description("w", "PICS", {"w.jpg"}), {{"w.jpg", "W"}}, "other");
    Add(dir + "/damaged.res", PACK_MEDIA);
    Add(dir + "/nothing.res", PACK_MEDIA);
    Add(wrong, PACK_MEDIA);
    Add(good, PACK_MEDIA);
    Add("", PACK_NONE);
    Names({"a.jpg", "w.jpg"});
    EXPECT_EQ(InstallResources(source, false, user, host), 0);
    EXPECT_EQ(ReadFile(user + "Cantable Library/a.jpg"), "A");
    // A wrongly encrypted pack opens, but its entries cannot be read: nothing is written.
    EXPECT_FALSE(fs::exists(user + "Cantable Library/w.jpg"));
    size_t files = 0;
    for (const auto& e : fs::recursive_directory_iterator(user)) files += e.is_regular_file();
    EXPECT_EQ(files, 1u);
}

TEST_F(InstallerTest, OverwriteAnswerForAllFiles)
{
    const std::string pack = Pack("p.res", "PICS", {"a.jpg", "b.jpg", "c.jpg"}, {{"a.jpg", "A"}, {"b.jpg", "B"}, {"c.jpg", "C"}});
    Add(pack, PACK_MEDIA);
    Names({"a.jpg", "b.jpg", "c.jpg"});
    for (const char* f : {"a.jpg", "b.jpg", "c.jpg"}) WriteFile(user + "Cantable Library/" + f, "old");

    host.answer = {false, true};
    InstallResources(source, false, user, host);
    EXPECT_EQ(host.asked.size(), 1u);
    for (const char* f : {"a.jpg", "b.jpg", "c.jpg"}) EXPECT_EQ(ReadFile(user + "Cantable Library/" + f), "old");

    host.asked.clear();
    host.answer = {true, true};
    InstallResources(source, false, user, host);   // the answer lives for one run: asked again
    EXPECT_EQ(host.asked.size(), 1u);
    for (const char* f : {"a.jpg", "b.jpg", "c.jpg"}) EXPECT_NE(ReadFile(user + "Cantable Library/" + f), "old");

    for (const char* f : {"a.jpg", "b.jpg", "c.jpg"}) WriteFile(user + "Cantable Library/" + f, "old");
    host.asked.clear();
    host.answer = {true, false};
    InstallResources(source, false, user, host);
    EXPECT_EQ(host.asked.size(), 3u);
    EXPECT_EQ(host.asked[0], "a.jpg");
}

TEST_F(InstallerTest, CancelStopsBeforeTheNextEntryWithoutSuccess)
{
    const std::string pack = Pack("p.res", "PICS", {"a.jpg", "b.jpg"}, {{"a.jpg", "A"}, {"b.jpg", "B"}});
    Add(pack, PACK_MEDIA);
    Add(pack, PACK_MEDIA);
    Names({"a.jpg", "b.jpg"});
    WriteFile(user + "Cantable Library/a.jpg", "old");
    host.cancelAfterQuestions = 1;
    host.answer = {true, false};
    InstallResources(source, false, user, host);
    EXPECT_EQ(ReadFile(user + "Cantable Library/a.jpg"), "A");
    EXPECT_FALSE(fs::exists(user + "Cantable Library/b.jpg"));
    EXPECT_FALSE(host.success);
    EXPECT_EQ(host.ends, 1);
}

TEST_F(InstallerTest, SongsAreImportedFromAPrivateFolderWithoutSuccessMessage)
{
    const std::string pack = Pack("songs.res", "SONGS", {"Hymns.db"}, {{"Hymns.db", "SONGDATA"}});
    Add(pack, PACK_SONGS);
    Names({"Hymns.db"});
    InstallResources(source, false, user, host);
    ASSERT_EQ(host.imported.size(), 1u);
    EXPECT_EQ(host.imported[0], "SONGDATA");
    EXPECT_FALSE(fs::exists(host.importedPaths[0].utf8_string()));
    EXPECT_FALSE(fs::exists(fs::path(host.importedPaths[0].utf8_string()).parent_path()));
    EXPECT_FALSE(host.success);
    EXPECT_FALSE(fs::exists(user));
}

TEST_F(InstallerTest, OnlineRunsShowNoSuccessOfTheirOwn)
{
    const std::string pack = Pack("p.res", "PICS", {"a.jpg"}, {{"a.jpg", "A"}});
    Add(pack, PACK_MEDIA);
    Names({"a.jpg"});
    InstallResources(source, true, user, host);
    EXPECT_FALSE(host.success);
}

TEST_F(InstallerTest, NothingIsWrittenOutsideTheTarget)
{
    // Stored names with a drive, climbing and absolute parts, listed as such.
    const std::string pack = Pack("p.res", "PICS", {}, {{"evil.jpg", "E"}, {"ok.jpg", "OK"}});
    Add(pack, PACK_MEDIA);
    Names({"..\\..\\evil.jpg", "C:\\evil.jpg", "sub\\..\\..\\evil.jpg", "link\\ok.jpg", "ok.jpg"});
    fs::create_directories(user + "Cantable Library");
    fs::create_directories(dir + "/outside");
    fs::create_symlink(dir + "/outside", user + "Cantable Library/link");
    // A pack with refused entries is neither a success nor, online, an installed pack.
    EXPECT_EQ(InstallResources(source, false, user, host), 0);
    EXPECT_FALSE(host.success);
    EXPECT_EQ(ReadFile(user + "Cantable Library/ok.jpg"), "OK");
    EXPECT_TRUE(fs::is_empty(dir + "/outside"));
    EXPECT_FALSE(fs::exists(dir + "/evil.jpg"));
    EXPECT_FALSE(fs::exists(dir + "/user/evil.jpg"));
    ASSERT_EQ(host.refused.size(), 4u);
    EXPECT_EQ(host.refused[0], "..\\..\\evil.jpg");
    EXPECT_EQ(host.refused[3], "link\\ok.jpg");
}

TEST_F(InstallerTest, LegacyBiblesComeFromTheCabinet)
{
    const std::string in = dir + "/cabin";
    WriteFile(in + "/KJV.mdb", "KJV");
    WriteFile(in + "/RV.mdb", "RV");
    ASSERT_EQ(RunIn(in, "gcab -c '" + dir + "/Data1.cab' KJV.mdb RV.mdb"), 0);
    Add(dir + "/Data1.cab", PACK_BIBLES_LEGACY);
    Add("", PACK_NONE);
    Names({"KJV.mdb", "RV.mdb"});
    WriteFile(user + "V4/Bible Library/Legacy/KJV.mdb", "old");
    host.answer = {true, false};
    InstallResources(source, false, user, host);
    EXPECT_EQ(host.asked.size(), 1u);
    EXPECT_EQ(ReadFile(user + "V4/Bible Library/Legacy/KJV.mdb"), "KJV");
    EXPECT_FALSE(fs::exists(user + "V4/Bible Library/Legacy/RV.mdb"));   // not ticked
    EXPECT_TRUE(host.success);
}

TEST_F(InstallerTest, ALegacyBibleTheCabinetCannotGiveIsNotInstalled)
{
    // Its second half is in a cabinet that is not there.
    Add(MakeCabinetSet(dir, "Data1.cab", "Elsewhere.cab", "Data2.cab"), PACK_BIBLES_LEGACY);
    Add("", PACK_NONE);
    Names({"KJV.mdb", "NIV.mdb"});
    EXPECT_EQ(InstallResources(source, false, user, host), 0);
    EXPECT_FALSE(fs::exists(user + "V4/Bible Library/Legacy/KJV.mdb"));
    EXPECT_FALSE(host.success);
    ASSERT_EQ(host.unwritten.size(), 1u);
    EXPECT_EQ(host.unwritten[0], "KJV.mdb");
}

TEST(NonAsciiTest, NamesOutsideAscii)
{
    EXPECT_FALSE(HasNonAsciiName("plain.mdb"));
    EXPECT_TRUE(HasNonAsciiName(wxString::FromUTF8("Canción.mdb")));
    // "ResName" parts are separated by backslashes only.
    EXPECT_EQ(PackEntryFileName("a\\b/c.jpg"), "b/c.jpg");
    EXPECT_EQ(PackEntryFileName("c.jpg"), "c.jpg");
}

TEST_F(InstallerTest, NamesOutsideAsciiAreFoundWhateverCodePageTheArchiveUsed)
{
    // Hand-made: "é" in the zip code page (0x82), "Ñ" in UTF-8 (marked), "é" in the ANSI
    // code page (0xE9); Info-ZIP's unmarked UTF-8 in a second pack.
    Add(MakeRawArchive(dir + "/raw.res", {Raw("caf\x82.jpg", "CP437"), Raw("Ni\xC3\xB1o.jpg", "UTF8"),
                                          Raw("r\xE9sum\xE9.jpg", "ANSI")}),
        PACK_MEDIA);
    Add(MakePack(dir, "infozip.res", Description("i", "PICS", {}), {{"Canci\xC3\xB3n.jpg", "INFOZIP"}}, kPackPassword),
        PACK_MEDIA);
    Names({"caf\xC3\xA9.jpg", "NI\xC3\x91O.jpg", "R\xC3\xA9sum\xC3\xA9.jpg", "Canci\xC3\xB3n.jpg"});
    EXPECT_EQ(InstallResources(source, false, user, host), 1);
    EXPECT_EQ(ReadFile(user + "Cantable Library/caf\xC3\xA9.jpg"), "CP437");
    EXPECT_EQ(ReadFile(user + "Cantable Library/NI\xC3\x91O.jpg"), "UTF8");
    EXPECT_EQ(ReadFile(user + "Cantable Library/R\xC3\xA9sum\xC3\xA9.jpg"), "ANSI");
    EXPECT_EQ(ReadFile(user + "Cantable Library/Canci\xC3\xB3n.jpg"), "INFOZIP");
    EXPECT_TRUE(host.success);
}

TEST_F(InstallerTest, BibleNamesLoseOnlyWhatPrecedesTheirLastBackslash)
{
    // The pack holds the file in a folder of its own, as "/" names it in the archive.
    Add(MakePack(dir, "kjv.res", Description("k", "BIBLES_ENGLISH", {}), {{"Old/KJV.db", "KJV"}}, kPackPassword,
                 false),
        PACK_BIBLES_ENGLISH);
    Names({"Bibles\\Old/KJV.db"});
    InstallResources(source, false, user, host);
    EXPECT_EQ(ReadFile(user + "V4/Bible Library/English/Old/KJV.db"), "KJV");
}

TEST_F(InstallerTest, LinkedFoldersInsideTheTargetAreWrittenThroughUnwritableEntriesAreNamed)
{
    const std::string pack = Pack("p.res", "PICS", {}, {{"a.jpg", "A"}, {"b.jpg", "B"}, {"c.jpg", "C"}});
    Add(pack, PACK_MEDIA);
    const std::string media = user + "Cantable Library/";
    fs::create_directories(media + "Real");
    fs::create_symlink(media + "Real", media + "Alias");
    fs::create_symlink("Real", media + "Relative");
    // A folder where a file goes, and a file where a folder goes.
    fs::create_directories(media + "c.jpg");
    WriteFile(media + "Plain", "not a folder");
    Names({"Alias\\a.jpg", "Relative\\New\\b.jpg", "c.jpg", "Plain\\a.jpg"});
    EXPECT_EQ(InstallResources(source, false, user, host), 0);
    EXPECT_EQ(ReadFile(media + "Real/a.jpg"), "A");
    EXPECT_EQ(ReadFile(media + "Real/New/b.jpg"), "B");
    EXPECT_TRUE(host.refused.empty());
    ASSERT_EQ(host.unwritten.size(), 2u);
    EXPECT_EQ(host.unwritten[0], "c.jpg");
    EXPECT_EQ(host.unwritten[1], "Plain\\a.jpg");
    // What could not be written is no success.
    EXPECT_FALSE(host.success);
    EXPECT_TRUE(fs::is_directory(media + "c.jpg"));
    EXPECT_TRUE(fs::is_empty(media + "c.jpg"));
}

// ---------------------------------------------------------------- packs that unpack to far more than they hold

// Every regular file below a folder with its size (hidden ones too).
std::map<std::string, uintmax_t> FilesBelow(const std::string& folder)
{
    std::map<std::string, uintmax_t> files;
    if (!fs::exists(folder)) return files;
    for (const auto& e : fs::recursive_directory_iterator(folder))
        if (e.is_regular_file()) files[fs::relative(e.path(), folder).string()] = e.file_size();
    return files;
}

TEST(PackSizeLimitTest, OnlyWhatNoRealPackReachesIsRefused)
{
    constexpr uint64_t MB = 1 << 20;
    struct Case {
        uint64_t packed, unpacked;
        bool plausible;
        const char* what;
    } cases[] = {
        {700 * MB, 702 * MB, true, "video: packs hardly at all"},
        {40 * MB, 400 * MB, true, "a song database, ten times"},
        {1 * MB, 16 * MB, true, "below the floor any ratio passes"},
        {2 * MB, 200 * MB, true, "a hundred times, the limit"},
        {1042063, 1073741824, false, "1 GB of zeros from 1 MB"},
        {1 * MB, 101 * MB + 1, false, "just past a hundred times"},
        {65 * 1024 * MB, 65 * 1024 * MB, false, "more than any pack holds"},
        {0, 17 * MB, false, "something from nothing"},
    };
    for (const Case& c : cases) EXPECT_EQ(IsPlausibleZipSize(c.packed, c.unpacked), c.plausible) << c.what;
}

// A 1 MB pack whose media entry unpacks to 1 GB of zeros was installed by streaming the
// whole gigabyte; a pack whose entry's data runs on past the size its record declares
// was written out to the end of the data.
TEST_F(InstallerTest, PacksUnpackingToFarMoreThanTheyHoldAreRefusedByNameWritingNothing)
{
    const std::string source = CANTIVO_SOURCE_DIR;
    // Three records naming the one stored entry of 1 MB, each within every size limit:
    // the pack's bytes would be written three times over.
    std::string shared = ReadFile(MakePack(dir, "shared.res", Description("Shared Bytes", "VIDEOS", {"a.bin", "b.bin", "c.bin"}),
                                           {{"a.bin", std::string(1 << 20, '\0')}, {"b.bin", "B"}, {"c.bin", "C"}},
                                           kPackPassword));
    ASSERT_EQ(CentralRecords(shared).size(), 4u);
    ShareLocalEntry(shared, 1, {2, 3});   // the description comes first
    WriteFile(dir + "/shared.res", shared);
    struct Case {
        std::string pack;
        std::vector<std::string> names;
        const char* packName;
    } cases[] = {
        // Checked before anything is written.
        {source + "/../shared/repro/files/pack-entry-1GB-zeros.res", {"big.jpg"}, "B"},
        // Hand-made: "small.jpg" stored, then "long.jpg" declaring 1,000 bytes whose
        // deflated data gives 256 KB of "A"; the pack is refused as a whole.
        {source + "/setup/tests/data/entry-longer-than-declared.res", {"small.jpg", "long.jpg"}, "Longer Than Said"},
        {dir + "/shared.res", {"a.bin", "b.bin", "c.bin"}, "Shared Bytes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pack);
        ASSERT_TRUE(fs::exists(c.pack));
        fs::remove_all(user);
        FakeSource packs;
        packs.paths = {wxString::FromUTF8(c.pack)};
        packs.types = {PACK_MEDIA};
        for (const std::string& name : c.names) packs.names.push_back(name);
        FakeHost end;
        EXPECT_EQ(InstallResources(packs, false, user, end), 0);
        EXPECT_FALSE(end.success);
        ASSERT_EQ(end.oversized.size(), 1u);
        EXPECT_EQ(end.oversized[0], c.packName);
        EXPECT_TRUE(end.unwritten.empty());
        EXPECT_TRUE(FilesBelow(user).empty()) << FilesBelow(user).size() << " files written";
    }
}

// ---------------------------------------------------------------- installs killed midway

namespace {

constexpr int kKillEntries = 12;

std::string EntryName(int i)
{
    return wxString::Format("e%02d.jpg", i).utf8_string();
}

// A pack of the test entries whose contents start with the pack's mark; random bytes
// after it, so the install takes long enough to be killed in the middle.
std::string KillPack(const std::string& dir, const std::string& mark, std::mt19937& random)
{
    std::vector<std::pair<std::string, std::string>> files;
    std::vector<std::string> names;
    for (int i = 0; i < kKillEntries; ++i) {
        std::string content = mark + ":";
        content.resize(256 * 1024);
        for (size_t b = mark.size() + 1; b < content.size(); ++b) content[b] = static_cast<char>(random());
        files.emplace_back(EntryName(i), content);
        names.push_back(EntryName(i));
    }
    return MakePack(dir, mark + ".res", Description(mark, "PICS", names), files, kPackPassword);
}

// The pack marks of the installed entries, as one text: "old" or "new" when all agree.
std::string InstalledMark(const std::string& media)
{
    std::set<std::string> marks;
    for (int i = 0; i < kKillEntries; ++i) marks.insert(ReadFile(media + EntryName(i)).substr(0, 3));
    std::string text;
    for (const std::string& mark : marks) text += (text.empty() ? "" : "+") + mark;
    return text;
}

// What an install leaves that is not the user's: its temporary files and its journal.
std::vector<std::string> InstallLeftovers(const std::string& user)
{
    std::vector<std::string> found;
    for (const auto& e : fs::recursive_directory_iterator(user)) {
        const std::string name = e.path().filename().string();
        if (!e.is_regular_file()) continue;
        if (IsTargetTempFileName(name) || name.starts_with(kPackInstallJournalName)) found.push_back(e.path().string());
    }
    return found;
}

} // namespace

class PackKillTest : public InstallerTest {
protected:
    void SetUp() override
    {
        std::mt19937 random(20261216);
        oldPack = KillPack(dir, "old", random);
        newPack = KillPack(dir, "new", random);
        for (int i = 0; i < kKillEntries; ++i) Names({EntryName(i)});
        Add(oldPack, PACK_MEDIA);
    }
    // The user folder with the old pack installed.
    void InstallOld()
    {
        fs::remove_all(user);
        source.paths = {oldPack};
        ASSERT_EQ(InstallResources(source, false, user, host), 1);
        ASSERT_EQ(InstalledMark(media), "old");
        source.paths = {newPack};
        host.answer = {true, true};
    }
    std::string oldPack, newPack;
    std::string media = user + "Cantable Library/";
};

// Installs killed at random points left ".<name>.part-*" files for good, and the media
// folder holding some files of the old pack and some of the new.
TEST_F(PackKillTest, AKilledInstallLeavesOnePacksFilesAndNoTemporaryFileAfterTheNextStart)
{
    // How long an install of the new pack over the old takes here.
    InstallOld();
    const auto begun = std::chrono::steady_clock::now();
    ASSERT_EQ(InstallResources(source, false, user, host), 1);
    const auto took = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - begun);
    std::mt19937 random(7);
    int killedMidway = 0;
    std::set<std::string> outcomes;
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        InstallOld();
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) _exit(InstallResources(source, false, user, host) == 1 ? 0 : 3);
        usleep(std::uniform_int_distribution<useconds_t>(0, useconds_t(took.count() * 5 / 4))(random));
        kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        killedMidway += WIFSIGNALED(status);
        ASSERT_TRUE(WIFSIGNALED(status) || WEXITSTATUS(status) == 0);

        FinishKilledPackInstall(user);   // the next start
        EXPECT_TRUE(InstallLeftovers(user).empty()) << InstallLeftovers(user).front();
        const std::string mark = InstalledMark(media);
        EXPECT_TRUE(mark == "old" || mark == "new") << mark;
        outcomes.insert(mark);
    }
    EXPECT_GT(killedMidway, 0);
    EXPECT_TRUE(outcomes.count("old")) << "no kill landed before the pack was put in place";
}

// A kill while the pack's files were being put in place, simulated (the window is too
// short to hit at random): the next start finishes it; a kill before leaves only
// temporary files, which the next start or the next install removes, and an install
// under way is left alone. Nothing but the installer's own files is touched.
TEST_F(PackKillTest, TheNextStartOrInstallFinishesWhatWasPutInPlaceAndRemovesTheRest)
{
    // Not the installer's: no leading dot, not eight lowercase hexadecimal digits, a
    // folder, and a file of its pattern in a folder outside reached through a link.
    const std::vector<std::string> usersOwn = {"notes.part-0000abcd", ".notes.part-mine", ".x.part-0000ABCD"};
    const auto plantUsersFiles = [&] {
        for (const std::string& name : usersOwn) WriteFile(media + name, "user");
        fs::create_directories(media + ".d.part-0000abcd");
        fs::create_directories(dir + "/outside");
        WriteFile(dir + "/outside/.y.jpg.part-0000abcd", "outside");
        fs::create_symlink(dir + "/outside", media + "Linked");
    };
    const auto checkOnlyTheUsersFilesStay = [&] {
        EXPECT_TRUE(InstallLeftovers(user).empty()) << InstallLeftovers(user).front();
        for (const std::string& name : usersOwn) EXPECT_EQ(ReadFile(media + name), "user") << name;
        EXPECT_TRUE(fs::is_directory(media + ".d.part-0000abcd"));
        EXPECT_EQ(ReadFile(dir + "/outside/.y.jpg.part-0000abcd"), "outside");
    };
    // The new pack's files complete under temporary names, as an install leaves them.
    const auto completeTemps = [&] {
        std::vector<PendingTargetFile> temps;
        for (int i = 0; i < kKillEntries; ++i) {
            char temp[64];
            std::snprintf(temp, sizeof temp, ".%s.part-%08x", EntryName(i).c_str(), 0xabc0 + i);
            temps.push_back({{"Cantable Library"}, temp, EntryName(i)});
            WriteFile(media + temp, "new: complete");
        }
        return temps;
    };

    // Killed with the journal written and half the files renamed.
    InstallOld();
    plantUsersFiles();
    std::vector<PendingTargetFile> temps = completeTemps();
    std::string journal;
    for (const PendingTargetFile& f : temps) journal += f.folder[0] + "\t" + f.tempName + "\t" + f.name + "\n";
    for (size_t i = 0; i < temps.size() / 2; ++i) fs::rename(media + temps[i].tempName, media + temps[i].name);
    // A journal line leading out of the user data folder is not followed.
    WriteFile(dir + "/.evil.part-0000abcd", "outside");
    journal += "..\t.evil.part-0000abcd\tevil\n";
    WriteFile(user + kPackInstallJournalName, journal);
    FinishKilledPackInstall(user);
    EXPECT_EQ(InstalledMark(media), "new");
    checkOnlyTheUsersFilesStay();
    EXPECT_FALSE(fs::exists(dir + "/evil"));

    // Killed before: the journal says an install was under way with nothing to finish.
    InstallOld();
    plantUsersFiles();
    completeTemps();
    WriteFile(user + kPackInstallJournalName, "");
    FinishKilledPackInstall(user);
    EXPECT_EQ(InstalledMark(media), "old");
    checkOnlyTheUsersFilesStay();

    // Without a journal the start looks no further; the next install clears them.
    completeTemps();
    FinishKilledPackInstall(user);
    EXPECT_EQ(InstallLeftovers(user).size(), size_t(kKillEntries));
    source.paths = {oldPack};
    EXPECT_EQ(InstallResources(source, false, user, host), 1);
    checkOnlyTheUsersFilesStay();

    // An install under way (of another instance of the program) keeps its files.
    {
        CPackInstallRun run(user);
        ASSERT_TRUE(run.Begin());
        completeTemps();
        FinishKilledPackInstall(user);
        EXPECT_EQ(InstallLeftovers(user).size(), size_t(kKillEntries) + 1);   // and the journal
        // A second install waits for it, until cancelled.
        CPackInstallRun second(user);
        EXPECT_FALSE(second.Begin([] { return true; }));
    }
    // Its own end removes only its journal (those files were never its own).
    EXPECT_EQ(InstallLeftovers(user).size(), size_t(kKillEntries));
}

} // namespace
