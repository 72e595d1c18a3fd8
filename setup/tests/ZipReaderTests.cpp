/*
 * Drives the zip reader through its calls: open an archive, find or get an entry, unpack it to
 * memory or to a file, close the handle, checking the result code on the way. The fixture gives a
 * test its own temporary folder and an encrypted pack in it; host attributes, time blocks and odd
 * stored names come from archives built entry by entry, and the layout cases from a good pack
 * whose central directory is patched. One handle carries state between calls, such as the place
 * reached in a memory read and the bytes written so far, so the order of calls within a test
 * matters.
 */
#include "setup/ZipReader.h"
#include "setup/ZipTargetFolder.h"
#include "setup/tests/SetupTestSupport.h"
#include "testsupport/TestEnvironment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace setuptest;

namespace {

// Not the pack password of the support header: ZipOpen is handed this one explicitly, so nothing
// here leans on the installation value.
constexpr char kPassword[] = "zip-test-password 5?X";

// GoogleTest builds a new fixture object for each test, so the initializer of dir runs again and
// files of one test are not found by the next.
class ZipReaderTest : public ::testing::Test {
protected:
    std::string dir = testsupport::MakeTempDir("zip");
    // The pack is written as pack.res in dir on each call. ExtractionStaysInsideItsFolder relies
    // on that fixed name when it opens the same pack a second time.
    std::string Pack(const std::vector<std::pair<std::string, std::string>>& files, const char* password = kPassword)
    {
        return MakePack(dir, "pack.res", "", files, password);
    }
};

// The expected names follow from resolving components left to right. In "x/..\\y/../z" both x and
// y are dropped by the ".." after them, which leaves z; in "a/../../b.txt" the second ".." has
// nothing left to drop and simply disappears. Either slash separates, and the separators that
// remain keep their stored form.
TEST(ZipEntryName, DriveLeadingSeparatorsAndClimbingAreRemoved)
{
    // A drive prefix goes even with no separator after it, so "C:..\\..\\win.ini" ends as win.ini.
    // Dots climb only as a whole component, which is why "name..with..dots" stays whole.
    const std::pair<const char*, const char*> cases[] = {
        {"C:\\songs\\a.mdb", "songs\\a.mdb"},
        {"C:/x.txt", "x.txt"},
        {"\\\\server\\x", "server\\x"},
        {"/etc/passwd", "etc/passwd"},
        {"a\\..\\b.txt", "b.txt"},
        {"a/../../b.txt", "b.txt"},
        {"x/..\\y/../z", "z"},
        {"../up.txt", "up.txt"},
        {"C:..\\..\\win.ini", "win.ini"},
        {"plain/name.txt", "plain/name.txt"},
        {"name..with..dots", "name..with..dots"},
    };
    for (const auto& [stored, cleaned] : cases) EXPECT_EQ(CleanZipEntryName(stored), cleaned) << stored;
}

TEST_F(ZipReaderTest, FindsEntriesByNameWithTheCaseModeAsked)
{
    ZipHandle* zip = ZipOpen(Pack({{"Alpha.txt", "one"}, {"beta.bin", std::string(40000, 'b')}}), kPassword);
    ASSERT_NE(zip, nullptr);
    // Starts at a value no lookup here returns, so the -1 below proves that a miss overwrites the
    // caller's index.
    int index = 7;
    ZipEntry entry;
    // With false the case must match exactly, so ALPHA.TXT misses Alpha.txt. A miss resets both
    // outputs to -1 and is kept as the last result.
    EXPECT_EQ(ZipFindItem(zip, "ALPHA.TXT", false, &index, &entry), ZR_NOTFOUND);
    EXPECT_EQ(index, -1);
    EXPECT_EQ(entry.index, -1);
    EXPECT_EQ(ZipGetLastResult(), ZR_NOTFOUND);
    EXPECT_EQ(ZipFindItem(zip, "ALPHA.TXT", true, &index, &entry), ZR_OK);
    EXPECT_EQ(entry.name, "Alpha.txt");
    EXPECT_EQ(entry.unpackedSize, 3u);
    EXPECT_EQ(ZipFindItem(zip, "beta.bin", false, &index, &entry), ZR_OK);
    EXPECT_EQ(entry.unpackedSize, 40000u);
    EXPECT_LT(entry.packedSize, 40000u);
    ZipEntry count;
    // Index -1 asks about the archive: the number of entries comes back in index. With two entries
    // the valid indexes are 0 and 1, so 2 is refused as an argument.
    EXPECT_EQ(ZipGetItem(zip, -1, &count), ZR_OK);
    EXPECT_EQ(count.index, 2);
    EXPECT_EQ(ZipGetItem(zip, 2, &count), ZR_ARGS);
    EXPECT_EQ(ZipClose(zip), ZR_OK);
}

// Bit 11 of the general purpose flags of an entry's central record: its name is UTF-8.
bool CentralNameIsMarkedUtf8(const std::string& archive, const std::string& storedName)
{
    const std::string bytes = ReadFile(archive);
    // Central records are found by their signature; going on 4 bytes further steps over the one
    // just examined, or the search would find it again.
    for (size_t at = bytes.find("PK\x01\x02"); at != std::string::npos; at = bytes.find("PK\x01\x02", at + 4)) {
        // Zip fields are little-endian and char may be signed, so each byte passes through
        // unsigned char before the shift: the bytes 00 08 read as 0x0800, which is bit 11.
        const auto u16 = [&](size_t i) { return static_cast<unsigned>(static_cast<unsigned char>(bytes[i])) |
                                                static_cast<unsigned>(static_cast<unsigned char>(bytes[i + 1])) << 8; };
        // The name follows the 46 fixed bytes of the record; its length is at offset 28 and the
        // flags are at 8. Comparing exactly that many bytes also compares the lengths, so a name
        // that merely begins like storedName does not match.
        if (bytes.compare(at + 46, u16(at + 28), storedName) == 0) return (u16(at + 8) & 0x800) != 0;
    }
    // Without this failure a missing entry would look like an unmarked name, and an EXPECT_FALSE
    // on it would pass.
    ADD_FAILURE() << "no entry " << storedName;
    return false;
}

// The content of each entry tells how its name was stored, so reading it back proves which entry a
// lookup reached and not just that it reached one.
TEST_F(ZipReaderTest, StoredNamesAreDecodedByTheirMarkAndFoundTheSameWay)
{
    // Hand-made: "é" as the zip code page writes it (0x82), "Ñ" in UTF-8 (libzip marks it),
    // and "é" as the ANSI code page writes it (0xE9), as some Windows programs store it.
    const std::string raw = MakeRawArchive(dir + "/names.zip", {Raw("caf\x82.txt", "cp437"), Raw("NI\xC3\x91O.txt", "utf8"),
                                                                Raw("r\xE9sum\xE9.txt", "ansi")});
    // These checks pin down the fixtures: the lookups below mean something only if the archives
    // really hold a marked name beside unmarked ones.
    EXPECT_FALSE(CentralNameIsMarkedUtf8(raw, "caf\x82.txt"));
    EXPECT_TRUE(CentralNameIsMarkedUtf8(raw, "NI\xC3\x91O.txt"));
    // Info-ZIP stores the UTF-8 name of this system without the mark.
    const std::string infoZip = MakePack(dir, "infozip.zip", "", {{"Canci\xC3\xB3n.db", "unmarked"}}, kPassword);
    EXPECT_FALSE(CentralNameIsMarkedUtf8(infoZip, "Canci\xC3\xB3n.db"));

    // The two nullable fields select the path. With a name, the ordinary lookup must succeed; with
    // content alone, it must miss and the code page lookup must succeed; with neither, the
    // ordinary lookup must miss and nothing is read. The last kind is the name asked in lower case
    // while case counts.
    struct Case {
        std::string archive;
        const char* wanted;   // UTF-8
        bool ignoreCase;
        const char* name;     // the record's name, UTF-8; null: not found by the stored name
        const char* content;
    } cases[] = {
        {raw, "caf\xC3\xA9.txt", false, "caf\xC3\xA9.txt", "cp437"},
        {raw, "CAF\xC3\x89.TXT", true, "caf\xC3\xA9.txt", "cp437"},
        {raw, "ni\xC3\xB1o.txt", true, "NI\xC3\x91O.txt", "utf8"},
        {raw, "ni\xC3\xB1o.txt", false, nullptr, nullptr},
        {raw, "r\xC3\xA9sum\xC3\xA9.txt", true, nullptr, "ansi"},
        {infoZip, "canci\xC3\xB3n.db", true, "Canci\xC3\xB3n.db", "unmarked"},
    };
    for (const Case& c : cases) {
        ZipHandle* zip = ZipOpen(c.archive, kPassword);
        ASSERT_NE(zip, nullptr);
        int index = -1;
        ZipEntry entry;
        const wxString wanted = wxString::FromUTF8(c.wanted);
        if (c.name) {
            ASSERT_EQ(ZipFindItem(zip, wanted, c.ignoreCase, &index, &entry), ZR_OK) << c.wanted;
            EXPECT_EQ(entry.name, wxString::FromUTF8(c.name));
        } else {
            EXPECT_EQ(ZipFindItem(zip, wanted, c.ignoreCase, &index, &entry), ZR_NOTFOUND) << c.wanted;
            // A name the archive holds in another code page is found by what its bytes read as there.
            if (c.content) {
                // Fills the index that the ordinary lookup has just missed, so the read below
                // serves both paths.
                EXPECT_EQ(ZipFindItemByCodePageName(zip, wanted, c.ignoreCase, &index, &entry), ZR_OK);
            }
        }
        if (c.content) {
            char buffer[32];
            uint32_t got = 0;
            // The buffer is larger than any of these contents, so a single read finishes the entry
            // with ZR_OK instead of ZR_MORE.
            EXPECT_EQ(ZipUnzipItemToMemory(zip, index, buffer, sizeof buffer, &got), ZR_OK);
            EXPECT_EQ(std::string(buffer, got), c.content) << c.wanted;
        }
        ZipClose(zip);
    }
    // Names in UTF-8 or ASCII are not read in another code page.
    ZipHandle* zip = ZipOpen(raw, kPassword);
    // The UTF-8 bytes of "Ñ", C3 91, would read as "Ã‘" in Windows-1252, and that misreading is
    // the name asked for here. The entry is marked as UTF-8, so it must stay unfound. Both outputs
    // may be null.
    EXPECT_EQ(ZipFindItemByCodePageName(zip, wxString::FromUTF8("NI\xC3\x83\xE2\x80\x98O.txt"), true, nullptr, nullptr), ZR_NOTFOUND);
    ZipClose(zip);
}

TEST_F(ZipReaderTest, BadHandlesAndArchivesGiveTheirCodes)
{
    // A failed open returns no handle that could be asked, so the reason has to come from
    // ZipGetLastResult.
    EXPECT_EQ(ZipOpen(dir + "/missing.res", kPassword), nullptr);
    EXPECT_EQ(ZipGetLastResult(), ZR_OPEN);
    WriteFile(dir + "/junk.res", "this is no archive at all");
    EXPECT_EQ(ZipOpen(dir + "/junk.res", kPassword), nullptr);
    EXPECT_EQ(ZipGetLastResult(), ZR_OPEN);
    EXPECT_EQ(ZipClose(nullptr), ZR_ARGS);
    EXPECT_EQ(ZipUnzipItemToMemory(nullptr, 0, nullptr, 0), ZR_ARGS);
    ZipHandle* zip = ZipOpen(Pack({{"a.txt", "a"}}), kPassword);
    ASSERT_NE(zip, nullptr);
    // A kind of 1 is an open reader. With another value each call must refuse, ZipClose included,
    // and the refused close must leave the handle alive: it is used again after kind is put back,
    // and only the last close releases it.
    zip->kind = 2;
    EXPECT_EQ(ZipFindItem(zip, "a.txt", true, nullptr, nullptr), ZR_NOTREADER);
    EXPECT_EQ(ZipUnzipItemToFile(zip, 0, dir, "a.txt"), ZR_NOTREADER);
    EXPECT_EQ(ZipClose(zip), ZR_NOTREADER);
    zip->kind = 1;
    char buffer[4];
    // The pack has one entry, so 5 is out of range. The -1 that ZipGetItem takes as a request for
    // the count names no entry to unpack.
    EXPECT_EQ(ZipUnzipItemToMemory(zip, 5, buffer, 4), ZR_ARGS);
    EXPECT_EQ(ZipUnzipItemToFile(zip, -1, dir, "a.txt"), ZR_ARGS);
    EXPECT_EQ(ZipClose(zip), ZR_OK);
}

// The traditional zip encryption checks a password against one byte of the
// entry's 12-byte random header: about one wrong password in 256 passes that
// check and only the entry's CRC refuses it. To test the password answer we
// pick a wrong password that this pack's header refuses, whichever of the
// two check bytes (CRC or time) a reader compares.
bool HeaderRefuses(const std::string& packPath, const std::string& password)
{
    std::ifstream in(packPath, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The fixed part of a local header is 30 bytes, signature first. Anything else answers false,
    // "not refused", so the search for a wrong password ends with none found instead of accepting
    // one that was never tested.
    if (bytes.size() < 30 || bytes.compare(0, 4, "PK\x03\x04") != 0) return false;
    const auto u8 = [&](size_t at) { return static_cast<uint32_t>(static_cast<unsigned char>(bytes[at])); };
    const auto u16 = [&](size_t at) { return u8(at) | u8(at + 1) << 8; };
    // Fields of the first local header: time at 10, CRC at 14, name length at 26, extra length at
    // 28. With a 5-byte name and no extra field the encrypted data would begin at 30 + 5 = 35.
    const uint32_t modTime = u16(10);
    const uint32_t crc = u16(14) | u16(16) << 16;
    const size_t data = 30 + u16(26) + u16(28);
    if (bytes.size() < data + 12) return false;

    // One byte step of the reflected CRC-32. Subtracting the low bit from 0 gives either all ones
    // or zero, so the polynomial is mixed in only when the bit shifted out is 1.
    const auto crcByte = [](uint32_t value, unsigned char byte) {
        value ^= byte;
        for (int bit = 0; bit < 8; ++bit) value = (value >> 1) ^ (0xEDB88320u & (0u - (value & 1u)));
        return value;
    };
    uint32_t keys[3] = {0x12345678u, 0x23456789u, 0x34567890u};
    // The keys are chained: the second takes the low byte of the new first key, the third the top
    // byte of the new second key. The order of the three statements therefore matters, as does the
    // wrap of the unsigned product.
    const auto update = [&](unsigned char plain) {
        keys[0] = crcByte(keys[0], plain);
        keys[1] = (keys[1] + (keys[0] & 0xFF)) * 134775813u + 1;
        keys[2] = crcByte(keys[2], static_cast<unsigned char>(keys[1] >> 24));
    };
    for (unsigned char c : password) update(c);
    unsigned char last = 0;
    // The keys advance with the decrypted byte, not the stored one. temp is at most 0xFFFF, so the
    // product fits in 32 bits. After twelve rounds last holds the final header byte, the one a
    // reader checks.
    for (size_t i = 0; i < 12; ++i) {
        const uint32_t temp = (keys[2] | 2u) & 0xFFFFu;
        last = static_cast<unsigned char>(u8(data + i) ^ ((temp * (temp ^ 1u)) >> 8));
        update(last);
    }
    // Compares with the top byte of the CRC and the high byte of the time. Both must differ, or a
    // reader that uses the matching one would accept the password.
    return last != (crc >> 24) && last != (modTime >> 8);
}

TEST_F(ZipReaderTest, WrongPasswordShowsWhenDataIsRead)
{
    const std::string pack = Pack({{"a.txt", std::string(5000, 'x')}});
    ASSERT_FALSE(HeaderRefuses(pack, kPassword)) << "the check must pass with the right password";
    std::string wrong;
    // The header is random, so a wrong password has to be searched for against this very pack. A
    // candidate misses both check bytes about 254 times in 256, so the bound of 100 is hardly ever
    // approached.
    for (int i = 0; i < 100 && wrong.empty(); ++i) {
        const std::string candidate = "not the password " + std::to_string(i);
        if (HeaderRefuses(pack, candidate)) wrong = candidate;
    }
    ASSERT_FALSE(wrong.empty());
    // Opening works with the wrong password because the central directory is not encrypted; names
    // can be found, and only reading data gives ZR_PASSWORD.
    ZipHandle* zip = ZipOpen(pack, wrong.c_str());
    ASSERT_NE(zip, nullptr);
    int index = -1;
    ASSERT_EQ(ZipFindItem(zip, "a.txt", true, &index, nullptr), ZR_OK);
    char buffer[100];
    EXPECT_EQ(ZipUnzipItemToMemory(zip, index, buffer, sizeof buffer), ZR_PASSWORD);
    EXPECT_EQ(ZipUnzipItemToFile(zip, index, dir + "/out", "a.txt"), ZR_PASSWORD);
    // The failed extraction leaves the folder but no file in it. fs::is_empty throws on a missing
    // path, so the next check also needs the folder to exist.
    EXPECT_FALSE(fs::exists(dir + "/out/a.txt"));
    EXPECT_TRUE(fs::is_empty(dir + "/out"));   // no temporary file is left
    ZipClose(zip);
}

TEST_F(ZipReaderTest, MemoryReadGoesOnWithTheSameIndex)
{
    // 3000 bytes through a 1024-byte buffer take three reads: 1024 and 1024 with ZR_MORE, then 952
    // with ZR_OK. As 1024 is no multiple of 26, a block read twice or skipped would break the
    // letter pattern.
    std::string content;
    for (int i = 0; i < 3000; ++i) content += static_cast<char>('a' + i % 26);
    ZipHandle* zip = ZipOpen(Pack({{"a.txt", content}, {"b.txt", "bee"}}), kPassword);
    ASSERT_NE(zip, nullptr);
    int index = -1;
    ASSERT_EQ(ZipFindItem(zip, "a.txt", true, &index, nullptr), ZR_OK);
    std::string read;
    char buffer[1024];
    uint32_t got = 0;
    EXPECT_EQ(ZipUnzipItemToMemory(zip, index, buffer, sizeof buffer, &got), ZR_MORE);
    read.append(buffer, got);
    EXPECT_EQ(ZipUnzipItemToMemory(zip, index, buffer, sizeof buffer, &got), ZR_MORE);
    read.append(buffer, got);
    EXPECT_EQ(ZipUnzipItemToMemory(zip, index, buffer, sizeof buffer, &got), ZR_OK);
    read.append(buffer, got);
    EXPECT_EQ(read, content);
    // Another entry in between starts over.
    int other = -1;
    ZipFindItem(zip, "b.txt", true, &other, nullptr);
    EXPECT_EQ(ZipUnzipItemToMemory(zip, index, buffer, 10, &got), ZR_MORE);
    EXPECT_EQ(ZipUnzipItemToMemory(zip, other, buffer, sizeof buffer, &got), ZR_OK);
    EXPECT_EQ(std::string(buffer, got), "bee");
    // Had the earlier read gone on, this would give bytes 10 to 19. Reading b.txt dropped that
    // position, so the first ten bytes come again.
    EXPECT_EQ(ZipUnzipItemToMemory(zip, index, buffer, 10, &got), ZR_MORE);
    EXPECT_EQ(std::string(buffer, got), content.substr(0, 10));
    ZipClose(zip);
}

TEST_F(ZipReaderTest, ExtractingReplacesAFileAndGoesBackToEarlierEntries)
{
    std::vector<std::pair<std::string, std::string>> files;
    for (int i = 0; i < 7; ++i) files.push_back({"f" + std::to_string(i) + ".txt", "content " + std::to_string(i)});
    ZipHandle* zip = ZipOpen(Pack(files), kPassword);
    ASSERT_NE(zip, nullptr);
    const std::string out = dir + "/out";
    // The old file is much longer than the 9 bytes that replace it and 400 days old, so a leftover
    // tail or an unset time would show below.
    WriteFile(out + "/sub/five.txt", std::string(10000, 'z'));
    fs::last_write_time(out + "/sub/five.txt", fs::file_time_type::clock::now() - std::chrono::hours(24 * 400));
    ZipEntry five, two;
    // The expected text is taken from the entry's own name ("f5.txt" gives "5"), so the test does
    // not depend on the order in which zip stored the files.
    ZipGetItem(zip, 5, &five);
    ZipGetItem(zip, 2, &two);
    EXPECT_EQ(ZipUnzipItemToFile(zip, 5, out, "sub\\five.txt"), ZR_OK);
    EXPECT_EQ(ZipUnzipItemToFile(zip, 2, out, "sub/deeper/two.txt"), ZR_OK);
    EXPECT_EQ(ReadFile(out + "/sub/five.txt"), "content " + five.name.substr(1, 1).utf8_string());
    EXPECT_EQ(ReadFile(out + "/sub/deeper/two.txt"), "content " + two.name.substr(1, 1).utf8_string());
    struct stat st {};
    ASSERT_EQ(::stat((out + "/sub/five.txt").c_str(), &st), 0);
    // File times count units of 100 nanoseconds, ten million to the second, so the file's whole
    // seconds scaled and moved to that epoch must equal the entry's time exactly.
    EXPECT_EQ(static_cast<uint64_t>(st.st_mtime) * 10000000ULL + kUnixEpochFileTime, five.writeTime);
    ZipClose(zip);
}

// A pack's entries must lie apart inside its file: records that point at another
// entry's bytes, or at bytes the file does not have, refuse the archive before anything
// is written, whatever sizes they declare.
TEST_F(ZipReaderTest, EntriesWhoseBytesOverlapOrLieOutsideTheFileAreRefused)
{
    const std::string pack = Pack({{"a.bin", std::string(200000, 'a')}, {"b.txt", "bee"}, {"c.txt", "sea"}});
    const std::string good = ReadFile(pack);
    const std::vector<size_t> records = CentralRecords(good);
    ASSERT_EQ(records.size(), 3u);
    // The end record is 22 bytes without a comment and holds the directory's offset at 16, so the
    // field starts 6 bytes before the end of the file.
    const uint32_t directoryAt = Get32(good, good.size() - 22 + 16);
    struct Case {
        const char* what;
        std::function<void(std::string&)> damage;
        uint32_t code;
    };
    // In a central record, offset 20 is the packed size and 42 the place of the local header.
    // Adding 40 to a size is enough to cross into whatever follows. The last case differs in its
    // code: the offset lies within the file, but a central record begins there and no local
    // header.
    const Case cases[] = {
        {"as made", [](std::string&) {}, ZR_OK},
        {"two records name one entry", [](std::string& z) { ShareLocalEntry(z, 0, {2}); }, ZR_TOOLARGE},
        {"every record names one entry", [](std::string& z) { ShareLocalEntry(z, 1, {0, 2}); }, ZR_TOOLARGE},
        {"data running into the next entry", [&](std::string& z) { Put32(z, records[0] + 20, Get32(z, records[0] + 20) + 40); },
         ZR_TOOLARGE},
        {"data running into the directory", [&](std::string& z) { Put32(z, records[2] + 20, Get32(z, records[2] + 20) + 40); },
         ZR_TOOLARGE},
        {"data past the end of the file", [&](std::string& z) { Put32(z, records[2] + 20, 0x7FFFFFFF); }, ZR_TOOLARGE},
        {"a local header past the end", [&](std::string& z) { Put32(z, records[1] + 42, static_cast<uint32_t>(z.size() + 10)); },
         ZR_TOOLARGE},
        {"a local header inside the directory", [&](std::string& z) { Put32(z, records[1] + 42, directoryAt); }, ZR_CORRUPT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case damages its own copy, so the damages do not add up.
        std::string bytes = good;
        c.damage(bytes);
        const std::string path = dir + "/damaged.res";
        WriteFile(path, bytes);
        // The check by path, the check by handle and the extraction must give one verdict, while
        // ZipOpen itself still succeeds on a damaged pack.
        EXPECT_EQ(CheckZipEntryLayout(path), c.code);
        ZipHandle* zip = ZipOpen(path, kPassword);
        ASSERT_NE(zip, nullptr);
        EXPECT_EQ(ZipCheckSizes(zip), c.code);
        fs::remove_all(dir + "/out");
        // The entry taken is c.txt even where only another record was damaged: one bad record
        // refuses the whole archive.
        EXPECT_EQ(ZipUnzipItemToFile(zip, 2, dir + "/out", "c.txt"), c.code);
        EXPECT_EQ(fs::exists(dir + "/out/c.txt"), c.code == ZR_OK);
        ZipClose(zip);
    }
}

// What one opened archive writes in all stays within what its bytes can hold, though an
// entry be taken again and again: about 2 KB may write 16 MB (the floor of the limits).
TEST_F(ZipReaderTest, AllAnArchiveWritesIsBoundedByItsFilesSize)
{
    // The budget is 100 times the file's size between two limits: 1 MB allows 100 MB, an empty
    // file still gets the floor, and 1 TB is cut to the ceiling.
    EXPECT_EQ(ZipWriteBudget(0), kZipRatioFloor);
    EXPECT_EQ(ZipWriteBudget(1 << 20), 100ull << 20);
    EXPECT_EQ(ZipWriteBudget(uint64_t(1) << 40), kMaxZipUnpackedTotal);
    ZipHandle* zip = ZipOpen(Pack({{"zeros.bin", std::string(1 << 20, '\0')}}), kPassword);
    ASSERT_NE(zip, nullptr);
    int written = 0;
    uint32_t code = ZR_OK;
    // Only successful writes are counted. At 1 MB each, 16 fit the floor and the 17th gives
    // ZR_TOOLARGE; the bound of 40 ends the loop if the budget never runs out.
    while (written < 40 && (code = ZipUnzipItemToFile(zip, 0, dir + "/out", "zeros.bin")) == ZR_OK)
        ++written;
    EXPECT_EQ(code, ZR_TOOLARGE);
    EXPECT_EQ(written, int(kZipRatioFloor >> 20));
    ZipClose(zip);
}

TEST_F(ZipReaderTest, ExtractionStaysInsideItsFolder)
{
    ZipHandle* zip = ZipOpen(Pack({{"a.txt", "a"}}), kPassword);
    ASSERT_NE(zip, nullptr);
    const std::string out = dir + "/out";
    fs::create_directories(out);
    fs::create_directories(dir + "/outside");
    // The text of "link/a.txt" does not climb, so only following the folders on disk can show that
    // it leaves out.
    fs::create_symlink(dir + "/outside", out + "/link");
    for (const char* target : {"../a.txt", "x/../../a.txt", "/tmp/a.txt", "C:\\a.txt", "link/a.txt", "link\\deep\\a.txt"})
        EXPECT_EQ(ZipUnzipItemToFile(zip, 0, out, target), ZR_OPEN) << target;
    EXPECT_TRUE(fs::is_empty(dir + "/outside"));
    EXPECT_FALSE(fs::exists(dir + "/a.txt"));
    // Linked folders that stay inside (by an absolute or a relative link) are written through.
    fs::create_directories(out + "/real/deep");
    fs::create_symlink(out + "/real", out + "/alias");
    fs::create_symlink("real/deep", out + "/rel");
    EXPECT_EQ(ZipUnzipItemToFile(zip, 0, out, "alias\\new\\a.txt"), ZR_OK);
    EXPECT_EQ(ZipUnzipItemToFile(zip, 0, out, "rel/a.txt"), ZR_OK);
    EXPECT_EQ(ReadFile(out + "/real/new/a.txt"), "a");
    EXPECT_EQ(ReadFile(out + "/real/deep/a.txt"), "a");
    // A link on the way that leaves by climbing is refused as well.
    fs::create_symlink("../../outside", out + "/real/up");
    // From out/real two steps up reach dir, so the link leads to dir/outside, and here it is met
    // behind another link that is itself allowed.
    EXPECT_EQ(ZipUnzipItemToFile(zip, 0, out, "alias/up/a.txt"), ZR_OPEN);
    EXPECT_TRUE(fs::is_empty(dir + "/outside"));
    // A link at the target's own name is replaced, not written through.
    WriteFile(dir + "/outside/victim.txt", "keep");
    fs::create_symlink(dir + "/outside/victim.txt", out + "/victim.txt");
    EXPECT_EQ(ZipUnzipItemToFile(zip, 0, out, "victim.txt"), ZR_OK);
    EXPECT_EQ(ReadFile(dir + "/outside/victim.txt"), "keep");
    EXPECT_FALSE(fs::is_symlink(out + "/victim.txt"));
    EXPECT_EQ(ReadFile(out + "/victim.txt"), "a");
    // The remembered folder takes relative targets.
    const std::string cwd = fs::current_path();
    // ZipOpen remembers the current folder. It is process-wide, so it is changed for the open
    // alone and put back before the extraction, which must still land in out.
    fs::current_path(out);
    ZipHandle* here = ZipOpen(dir + "/pack.res", kPassword);
    fs::current_path(cwd);
    ASSERT_NE(here, nullptr);
    EXPECT_EQ(ZipUnzipItemToFile(here, 0, "rel/a.txt"), ZR_OK);
    EXPECT_EQ(ReadFile(out + "/rel/a.txt"), "a");
    ZipClose(here);
    ZipClose(zip);
}

TEST_F(ZipReaderTest, HostAttributesGiveFoldersAndReadOnly)
{
    RawEntry unixFile = Raw("ro.txt", "r");
    // The high 16 bits hold the Unix mode and the low byte the DOS bits; the host number decides
    // which of them counts.
    unixFile.external = 0100444u << 16;   // owner write bit clear
    RawEntry unixWritable = Raw("rw.txt", "w");
    RawEntry unixFolder = Raw("dir/", "");
    unixFolder.external = (040755u << 16) | 0x10;
    RawEntry dosFile = Raw("C:\\..\\dos.txt", "d", 0, 0x01 | 0x02 | 0x20);
    RawEntry dosFolder = Raw("dosdir\\", "", 0, 0x10);
    // Host 11 is read by its DOS bits like host 0, so 0x04 becomes the system attribute.
    RawEntry ntfs = Raw("/abs/ntfs.txt", "n", 11, 0x04);
    ZipHandle* zip = ZipOpen(MakeRawArchive(dir + "/raw.zip", {unixFile, unixWritable, unixFolder, dosFile, dosFolder, ntfs}),
                             nullptr);
    ASSERT_NE(zip, nullptr);
    // Unix entries get the archive bit added, while DOS-like ones keep just the bits they carry,
    // so "dosdir\\" has none. The names are the cleaned ones, with the folders' closing separator
    // kept.
    const std::pair<const char*, uint32_t> expected[] = {
        {"ro.txt", ZIP_ATTR_READONLY | ZIP_ATTR_ARCHIVE}, {"rw.txt", ZIP_ATTR_ARCHIVE},
        {"dir/", ZIP_ATTR_FOLDER | ZIP_ATTR_ARCHIVE}, {"dos.txt", ZIP_ATTR_READONLY | ZIP_ATTR_HIDDEN | ZIP_ATTR_ARCHIVE},
        {"dosdir\\", ZIP_ATTR_FOLDER}, {"abs/ntfs.txt", ZIP_ATTR_SYSTEM},
    };
    for (int i = 0; i < 6; ++i) {
        ZipEntry entry;
        ASSERT_EQ(ZipGetItem(zip, i, &entry), ZR_OK);
        EXPECT_EQ(entry.name, expected[i].first);
        EXPECT_EQ(entry.attributes, expected[i].second) << expected[i].first;
    }
    const std::string out = dir + "/out";
    EXPECT_EQ(ZipUnzipItemToFile(zip, 0, out, "ro.txt"), ZR_OK);
    struct stat st {};
    ASSERT_EQ(::stat((out + "/ro.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0222, 0u);
    EXPECT_EQ(ZipUnzipItemToFile(zip, 2, out, "made/folder"), ZR_OK);
    EXPECT_TRUE(fs::is_directory(out + "/made/folder"));
    ZipClose(zip);
}

TEST_F(ZipReaderTest, UtBlockReplacesTheDosTimes)
{
    RawEntry all = Raw("all.txt", "a");
    // An even number of seconds, so the two-second step of DOS times does not change it.
    all.mtime = 1000000000;
    // Flags 7 announce the write, access and creation times in that order, and flags 1 the write
    // time alone. The values all differ, so a swapped or skipped field would show.
    all.localExtra = UtBlock(7, {1100000000u, 1200000000u, 1300000000u});
    RawEntry writeOnly = Raw("write.txt", "w");
    writeOnly.mtime = 1000000000;
    writeOnly.localExtra = UtBlock(1, {1100000000u});
    RawEntry none = Raw("none.txt", "n");
    none.mtime = 1000000000;
    ZipHandle* zip = ZipOpen(MakeRawArchive(dir + "/ut.zip", {all, writeOnly, none}), nullptr);
    ASSERT_NE(zip, nullptr);
    // 11644473600 seconds separate 1601, where file times begin, from 1970.
    auto ft = [](uint64_t seconds) { return (seconds + 11644473600ULL) * 10000000ULL; };
    ZipEntry e;
    ASSERT_EQ(ZipGetItem(zip, 0, &e), ZR_OK);
    EXPECT_EQ(e.writeTime, ft(1100000000));
    EXPECT_EQ(e.accessTime, ft(1200000000));
    EXPECT_EQ(e.creationTime, ft(1300000000));
    ASSERT_EQ(ZipGetItem(zip, 1, &e), ZR_OK);
    EXPECT_EQ(e.writeTime, ft(1100000000));
    // The DOS time has two-second steps, taken as local time.
    EXPECT_EQ(e.accessTime, ft(1000000000));
    ASSERT_EQ(ZipGetItem(zip, 2, &e), ZR_OK);
    EXPECT_EQ(e.writeTime, ft(1000000000));
    EXPECT_EQ(e.creationTime, e.writeTime);
    EXPECT_EQ(ZipUnzipItemToFile(zip, 0, dir + "/out", "all.txt"), ZR_OK);
    struct stat st {};
    ASSERT_EQ(::stat((dir + "/out/all.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mtime, 1100000000);
    EXPECT_EQ(st.st_atime, 1200000000);
    ZipClose(zip);
}

TEST(ZipFolderPath, CreatesOnlyBelowTheBase)
{
    const std::string dir = testsupport::MakeTempDir("folders");
    // The last component is taken as the file's name, so only the folders above it are made. A
    // refused path makes nothing, not even "up" beside the base.
    EXPECT_TRUE(CreateFolderPath(dir + "/base", "a\\b/c/file.txt"));
    EXPECT_TRUE(fs::is_directory(dir + "/base/a/b/c"));
    EXPECT_FALSE(fs::exists(dir + "/base/a/b/c/file.txt"));
    EXPECT_FALSE(CreateFolderPath(dir + "/base", "../up/file.txt"));
    EXPECT_FALSE(CreateFolderPath(dir + "/base", "/abs/file.txt"));
    EXPECT_FALSE(fs::exists(dir + "/up"));
}

} // namespace
