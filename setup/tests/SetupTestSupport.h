// Fixtures of the resource-pack tests: encrypted packs made with Info-ZIP's zip, archives
// built entry by entry with libzip (host attributes, extra fields, odd stored names), and
// cabinets made with gcab.
#pragma once

#include <string>
#include <utility>
#include <vector>

// The pack password of the tests, installed as the installation value when a test
// program that links this support loads.
inline constexpr char kPackPassword[] = "test-pack-password 7?Z";

namespace setuptest {

std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& bytes);
// Runs a shell command in a folder; its exit code.
int RunIn(const std::string& folder, const std::string& command);

// A pack: the files (relative path, content) are written into a scratch folder and
// zipped with "zip -P password" (flat with -j when flat is set), description first.
std::string MakePack(const std::string& folder, const std::string& name, const std::string& description,
                     const std::vector<std::pair<std::string, std::string>>& files, const char* password,
                     bool flat = true);

// The offsets of an archive's central directory records (the archive has no comment),
// and 32-bit little-endian fields read and rewritten in place, to damage archives.
std::vector<size_t> CentralRecords(const std::string& archive);
uint32_t Get32(const std::string& bytes, size_t at);
void Put32(std::string& bytes, size_t at, uint32_t value);
// Points the central records of entries `sharing` at the local entry of entry `shared`
// (its offset and sizes), as a pack whose records all name one stored entry.
void ShareLocalEntry(std::string& archive, size_t shared, const std::vector<size_t>& sharing);

// A description of a pack.
std::string Description(const std::string& name, const std::string& type, const std::vector<std::string>& resNames,
                        const std::string& products = "<Product version=\"4\" region=\" US\"/>",
                        const std::string& size = "1", const std::string& text = "About it");

// One entry of a hand-made archive.
struct RawEntry {
    std::string name;
    std::string content;
    int host = 3;                 // 0 DOS, 3 Unix
    unsigned external = 0100644u << 16;
    std::string localExtra;       // raw local extra field bytes (id, length, data)
    long long mtime = 0;          // 0: now
};
RawEntry Raw(const std::string& name, const std::string& content, int host = 3, unsigned external = 0100644u << 16);
std::string MakeRawArchive(const std::string& path, const std::vector<RawEntry>& entries);
// A "UT" block: flags then the times given.
std::string UtBlock(unsigned flags, const std::vector<unsigned>& times);

// A hand-made set of two stored cabinets (gcab cannot write a set): "NIV.mdb" (50 bytes
// of 'N') whole in the first, "KJV.mdb" (200 bytes of 'K') begun in the first and
// continued in the second (their one data block is split between the two). The first names the second as nextName; both are written into
// folder as firstName and secondName. Returns the first's path.
std::string MakeCabinetSet(const std::string& folder, const std::string& firstName, const std::string& secondName,
                           const std::string& nextName);

} // namespace setuptest
