/*
 * Builds the input files for the setup tests: password-protected packs through the zip command,
 * zip archives with chosen raw attributes through libzip, and a set of two cabinets written byte
 * by byte. Further helpers patch a finished zip archive in memory, working on the records of its
 * central directory. Numbers in both formats are little-endian and are put together from single
 * bytes, so the result doesn't depend on the machine. Failures while building an archive are
 * reported as test failures, but the path is still returned.
 */
#include "setup/tests/SetupTestSupport.h"
#include "setup/ResourcePack.h"

#include <gtest/gtest.h>
#include <zip.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// Exists for its side effect during static initialisation, which sets the password before the
// tests run; the comma expression supplies the bool.
const bool kPackPasswordInstalled = (SetResourcePackPassword(kPackPassword), true);

} // namespace

namespace setuptest {

// A file that can't be opened gives an empty string, the same as an empty file.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteFile(const std::string& path, const std::string& bytes)
{
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// The cd affects only the shell started here, not the test process. The result is the raw status
// of std::system, 0 on success. The folder stands in single quotes, so it must not contain one
// itself.
int RunIn(const std::string& folder, const std::string& command)
{
    const std::string line = "cd '" + folder + "' && " + command + " >/dev/null 2>&1";
    return std::system(line.c_str());
}

// Writes the contents to a scratch folder and zips them from there, so that the entry names are
// relative to it. folder must be an absolute path, as the command runs after a cd into the scratch
// folder and would look for a relative pack path there. With flat, -j stores the bare file names
// without their folders.
std::string MakePack(const std::string& folder, const std::string& name, const std::string& description,
                     const std::vector<std::pair<std::string, std::string>>& files, const char* password, bool flat)
{
    const std::string scratch = folder + "/scratch-" + name;
    fs::remove_all(scratch);
    fs::create_directories(scratch);
    std::string list;
    if (!description.empty()) {
        WriteFile(scratch + "/ResourceDescription.XML", description);
        list += " ResourceDescription.XML";
    }
    for (const auto& [path, content] : files) {
        WriteFile(scratch + "/" + path, content);
        list += " '" + path + "'";
    }
    const std::string pack = folder + "/" + name;
    // zip adds to an archive that already exists, so entries of an earlier pack would survive.
    fs::remove(pack);
    const std::string command = std::string("zip -q -X ") + (flat ? "-j " : "") + "-P '" + password + "' '" + pack +
                                "'" + list;
    EXPECT_EQ(RunIn(scratch, command), 0) << command;
    fs::remove_all(scratch);
    return pack;
}

// Returns the position of each central directory record, in directory order. The end record is
// taken to be the last 22 bytes, so the archive must have no trailing comment.
std::vector<size_t> CentralRecords(const std::string& archive)
{
    // The casts to unsigned char keep bytes from 0x80 up from being sign-extended. The bytes 34 12
    // give 0x1234.
    const auto u16 = [&](size_t i) {
        return static_cast<size_t>(static_cast<unsigned char>(archive[i])) |
               static_cast<size_t>(static_cast<unsigned char>(archive[i + 1])) << 8;
    };
    std::vector<size_t> records;
    const size_t end = archive.size() - 22;
    // In the end record, offset 16 holds the start of the directory and offset 10 the number of
    // entries.
    size_t at = Get32(archive, end + 16);
    for (size_t i = 0; i < u16(end + 10); ++i) {
        records.push_back(at);
        // A record is 46 fixed bytes followed by name, extra field and comment, whose lengths
        // stand at 28, 30 and 32. A five-letter name with neither of the others moves on by 51.
        at += 46 + u16(at + 28) + u16(at + 30) + u16(at + 32);
    }
    return records;
}

// Starts at the highest byte and shifts it up: 01 02 00 00 gives 0x201, which is 513. Four bytes
// must be present from at onwards.
uint32_t Get32(const std::string& bytes, size_t at)
{
    uint32_t value = 0;
    for (int i = 3; i >= 0; --i) value = value << 8 | static_cast<unsigned char>(bytes[at + static_cast<size_t>(i)]);
    return value;
}

// Overwrites four bytes in place and never lengthens the string, unlike the two-argument Put32
// further down, which appends.
void Put32(std::string& bytes, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i) bytes[at + static_cast<size_t>(i)] = static_cast<char>(value >> (8 * i));
}

// Makes the records at the given indexes point to the shared record's local entry while they keep
// their own names. Nothing changes length, so the positions found at the start hold for the whole
// loop. Offset 8 covers two fields of two bytes each.
void ShareLocalEntry(std::string& archive, size_t shared, const std::vector<size_t>& sharing)
{
    const std::vector<size_t> records = CentralRecords(archive);
    // The flags and method, the checksum, the sizes and the local header's offset.
    for (size_t index : sharing)
        for (size_t field : {8, 16, 20, 24, 42}) Put32(archive, records[index] + field, Get32(archive, records[shared] + field));
}

// The arguments go into the XML as they stand, without escaping. That lets products carry whole
// elements, but a & or < meant as text must arrive as an entity.
std::string Description(const std::string& name, const std::string& type, const std::vector<std::string>& resNames,
                        const std::string& products, const std::string& size, const std::string& text)
{
    std::string xml = "<?xml version=\"1.0\"?>\n<Resource><ResourceName>" + name + "</ResourceName><ResourceType>" +
                      type + "</ResourceType><ResourceSize>" + size + "</ResourceSize><ResourceDecsription>" + text +
                      "</ResourceDecsription><ResourceSubName>";
    for (const std::string& res : resNames) xml += "<SubName ResName=\"" + res + "\"/>";
    xml += "</ResourceSubName><ProductList>" + products + "</ProductList></Resource>\n";
    return xml;
}

// The modification time and local extra field keep the values RawEntry starts with; a caller that
// wants them sets them on the result.
RawEntry Raw(const std::string& name, const std::string& content, int host, unsigned external)
{
    RawEntry entry;
    entry.name = name;
    entry.content = content;
    entry.host = host;
    entry.external = external;
    return entry;
}

std::string MakeRawArchive(const std::string& path, const std::vector<RawEntry>& entries)
{
    fs::remove(path);
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    EXPECT_NE(archive, nullptr);
    for (const RawEntry& entry : entries) {
        // The 0 leaves the buffer with the caller, and libzip reads it only in zip_close. The
        // entries must therefore stay unchanged until then, which the reference parameter allows
        // for.
        zip_source_t* source = zip_source_buffer(archive, entry.content.data(), entry.content.size(), 0);
        const zip_int64_t index = zip_file_add(archive, entry.name.c_str(), source, ZIP_FL_ENC_RAW);
        EXPECT_GE(index, 0) << entry.name;
        zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0);
        zip_file_set_external_attributes(archive, static_cast<zip_uint64_t>(index), 0,
                                         static_cast<zip_uint8_t>(entry.host), entry.external);
        if (entry.mtime) zip_file_set_mtime(archive, static_cast<zip_uint64_t>(index), entry.mtime, 0);
        // localExtra is a complete block with its own header: two bytes of id, two of length, then
        // the data. libzip writes the header itself, so only the id and the bytes from the fifth
        // on are passed. A block from UtBlock with one time has 9 bytes, giving id 0x5455 and 5
        // bytes of data. Anything shorter than a header is ignored.
        if (entry.localExtra.size() >= 4) {
            const auto* bytes = reinterpret_cast<const unsigned char*>(entry.localExtra.data());
            const zip_uint16_t id = static_cast<zip_uint16_t>(bytes[0] | (bytes[1] << 8));
            zip_file_extra_field_set(archive, static_cast<zip_uint64_t>(index), id, ZIP_EXTRA_FIELD_NEW, bytes + 4,
                                     static_cast<zip_uint16_t>(entry.localExtra.size() - 4), ZIP_FL_LOCAL);
        }
    }
    EXPECT_EQ(zip_close(archive), 0);
    return path;
}

// Makes an extra field of the id UT, a two-byte length, the flags and each time in four bytes. Two
// times give a length of 1 + 2 * 4 = 9. The flags aren't checked against the number of times.
std::string UtBlock(unsigned flags, const std::vector<unsigned>& times)
{
    std::string data(1, static_cast<char>(flags));
    for (unsigned t : times)
        for (int i = 0; i < 4; ++i) data += static_cast<char>((t >> (8 * i)) & 0xFF);
    std::string block = "UT";
    block += static_cast<char>(data.size() & 0xFF);
    block += static_cast<char>(data.size() >> 8);
    return block + data;
}

namespace {

void Put16(std::string& out, unsigned v)
{
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>((v >> 8) & 0xFF);
}

void Put32(std::string& out, unsigned v)
{
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

struct CabFile {
    std::string name;
    unsigned size;
    unsigned offset;
    unsigned folder;   // 0xFFFE: continued into the next cabinet, 0xFFFD: from the previous
};

// A stored data block: its bytes and the size it expands to. A block split between two
// cabinets gives 0 in its first part and the whole block's size in the part that ends it.
struct CabBlock {
    std::string bytes;
    unsigned expanded;
};

// One cabinet of a single stored folder whose data blocks are given.
std::string Cabinet(const std::string& prev, const std::string& next, unsigned setIndex,
                    const std::vector<CabFile>& files, const std::vector<CabBlock>& blocks)
{
    // Bit 0 announces the name of a previous cabinet and bit 1 that of a next one. The strings in
    // names must match these bits and come in this order, or a reader would take the folder record
    // from the wrong place.
    const unsigned flags = (prev.empty() ? 0u : 1u) | (next.empty() ? 0u : 2u);
    std::string names;
    if (!prev.empty()) names += prev + '\0' + "DISK" + '\0';
    if (!next.empty()) names += next + '\0' + "DISK" + '\0';
    std::string entries;
    for (const CabFile& f : files) {
        Put32(entries, f.size);
        Put32(entries, f.offset);
        Put16(entries, f.folder);
        // Years since 1980, month and day are packed as 40 * 512 + 1 * 32 + 1 = 0x5021; the time
        // is 12 * 2048 = 0x6000.
        Put16(entries, 0x5021);   // 2020-01-01
        Put16(entries, 0x6000);   // 12:00
        Put16(entries, 0x20);     // archive
        entries += f.name + '\0';
    }
    std::string data;
    for (const CabBlock& b : blocks) {
        Put32(data, 0);   // no checksum
        Put16(data, static_cast<unsigned>(b.bytes.size()));
        Put16(data, b.expanded);
        data += b.bytes;
    }
    // 36 bytes of header, the names and 8 bytes of folder record come before the file entries.
    // With only a previous cabinet a.cab, names takes 11 bytes and the entries start at 55; a
    // single KJV.mdb entry takes 24, so the data starts at 79.
    const unsigned filesAt = 36 + static_cast<unsigned>(names.size()) + 8;
    const unsigned dataAt = filesAt + static_cast<unsigned>(entries.size());
    std::string out = "MSCF";
    Put32(out, 0);
    Put32(out, dataAt + static_cast<unsigned>(data.size()));
    Put32(out, 0);
    Put32(out, filesAt);
    Put32(out, 0);
    // The format version, minor number first: 1.3.
    out += '\3';
    out += '\1';
    Put16(out, 1);   // folders
    Put16(out, static_cast<unsigned>(files.size()));
    Put16(out, flags);
    Put16(out, 0x1234);   // set id
    Put16(out, setIndex);
    out += names;
    Put32(out, dataAt);
    Put16(out, static_cast<unsigned>(blocks.size()));
    Put16(out, 0);   // stored
    return out + entries + data;
}

} // namespace

// Spreads one stored folder of 250 bytes over two cabinets: 50 for NIV.mdb, then 200 for KJV.mdb,
// which crosses the border. nextName is what the first cabinet calls its successor and may differ
// from secondName, the file really written. Only the first path is returned.
std::string MakeCabinetSet(const std::string& folder, const std::string& firstName, const std::string& secondName,
                           const std::string& nextName)
{
    const std::string niv(50, 'N');
    const std::string kjv(200, 'K');
    const std::string first = folder + "/" + firstName;
    // Holds 150 of the 250 bytes: all of NIV.mdb and the first 100 of KJV.mdb.
    WriteFile(first, Cabinet("", nextName, 0, {{"NIV.mdb", 50, 0, 0}, {"KJV.mdb", 200, 50, 0xFFFE}},
                             {{niv + kjv.substr(0, 100), 0}}));
    // The remaining 100 bytes end the split block, so the full 250 is given here. KJV.mdb keeps
    // its offset of 50, which counts from the start of the folder and not of this cabinet.
    WriteFile(folder + "/" + secondName,
              Cabinet(firstName, "", 1, {{"KJV.mdb", 200, 50, 0xFFFD}}, {{kjv.substr(100), 250}}));
    return first;
}

} // namespace setuptest
