#include "online/TeamlyreDataManager.h"

#include "base/XmlExchange.h"
#include "base/XmlReadIndex.h"
#include "model/ScriptFile.h"
#include "online/TeamlyreData.h"
#include "platform/Archive.h"
#include "platform/AtomicFile.h"

#include <wx/filename.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>
#include <new>
#include <exception>
#include <string>
#include <string_view>

#include <sys/stat.h>

namespace {

const char* const kCacheRoot = "Teamlyre_Document";
// Cues in the cache are written in the script form of this version, with this folder.
constexpr int kCacheCueVersion = 40;
const char* const kCacheCueFolder = "C:\\";

// The cache file as a whole; anything but a regular file, or one larger than memory
// holds, is no cache.
bool ReadCacheFile(const wxString& path, std::string& bytes)
{
    struct stat status {};
    if (::stat(path.utf8_str(), &status) != 0 || !S_ISREG(status.st_mode))
        return false;
    try {
        return ReadWholeFile(path, bytes);
    } catch (const std::bad_alloc&) {
        return false;
    }
}

// Where the first `tag` at or after `from` in bytes starts, or npos. Its second to fourth
// bytes are looked for at sixteen places a step ('<', its first, is the commonest byte of
// markup), and a place they stand is checked whole: a set's end is found in the
// megabytes of markup before it about three times sooner than memmem finds it.
size_t FindTag(const std::string& bytes, size_t from, std::string_view tag)
{
    using Block = unsigned char __attribute__((vector_size(16)));
    const char* const data = bytes.data();
    const size_t size = bytes.size();
    if (tag.size() < 4 || from > size || size - from < tag.size())
        return bytes.find(tag, from);
    const size_t lastStart = size - tag.size();
    const Block second = Block{} + static_cast<unsigned char>(tag[1]);
    const Block third = Block{} + static_cast<unsigned char>(tag[2]);
    const Block fourth = Block{} + static_cast<unsigned char>(tag[3]);
    size_t at = from;
    // A step reads the bytes at + 1 to at + 18.
    for (; at + 19 <= size; at += 16) {
        Block b1, b2, b3;
        std::memcpy(&b1, data + at + 1, sizeof b1);
        std::memcpy(&b2, data + at + 2, sizeof b2);
        std::memcpy(&b3, data + at + 3, sizeof b3);
        const auto matches = (b1 == second) & (b2 == third) & (b3 == fourth);
        uint64_t halves[2];
        std::memcpy(halves, &matches, sizeof halves);
        if ((halves[0] | halves[1]) == 0)
            continue;
        for (size_t k = 0; k < 16 && at + k <= lastStart; ++k)
            if (matches[k] && std::memcmp(data + at + k, tag.data(), tag.size()) == 0)
                return at + k;
    }
    return bytes.find(tag, at);
}

// The sets of a cache in the very form SaveCache writes, as (first byte, end) of each
// "Set<i>" element; false for any other form. A piece ends at the first "</Set<i>>" after
// its start, which only markup can hold (text escapes "<"): a piece cut short by one in a
// comment or a CDATA section does not parse alone, and the file is then read whole.
bool FindSetPieces(const std::string& bytes, std::vector<std::pair<size_t, size_t>>& pieces)
{
    static const std::string head =
        std::string(kTeamlyreCacheDeclaration) + "<" + kCacheRoot + "><SetsArray><ArraySize>";
    static const std::string tail = std::string("</SetsArray></") + kCacheRoot + ">";
    static const std::string countEnd = "</ArraySize>";
    if (bytes.compare(0, head.size(), head) != 0)
        return false;
    size_t at = head.size();
    uint64_t count = 0;
    const size_t digits = at;
    // Each set takes far more than 8 bytes: a larger count is no file of ours.
    while (at < bytes.size() && bytes[at] >= '0' && bytes[at] <= '9' && count <= bytes.size() / 8)
        count = count * 10 + uint64_t(bytes[at++] - '0');
    if (at == digits || at - digits > 10 || bytes.compare(at, countEnd.size(), countEnd) != 0)
        return false;
    at += countEnd.size();
    pieces.clear();
    for (uint64_t index = 0; index < count; ++index) {
        const std::string open = "<Set" + std::to_string(index) + ">";
        const std::string close = "</Set" + std::to_string(index) + ">";
        if (bytes.compare(at, open.size(), open) != 0)
            return false;
        const size_t end = FindTag(bytes, at + open.size(), close);
        if (end == std::string::npos)
            return false;
        pieces.emplace_back(at, end + close.size());
        at = end + close.size();
    }
    return bytes.size() - at == tail.size() && bytes.compare(at, tail.size(), tail) == 0;
}

} // namespace

wxString TeamlyreCachePath(const wxString& userDataFolder)
{
    wxFileName path(userDataFolder, wxString());
    path.AppendDir("V4");
    path.AppendDir("Teamlyre");
    path.SetFullName("Teamlyre.xml");
    return path.GetFullPath();
}

bool EnsureFolderExists(const wxString& path)
{
    const wxString folder = wxFileName(path).GetPath();
    if (folder.empty() || wxFileName::DirExists(folder))
        return true;
    return wxFileName::Mkdir(folder, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
}

namespace {

// The cache file's text, in order, to out.
void WriteCache(CTeamlyreData& data, pugi::xml_writer& out)
{
    const std::string open = std::string(kTeamlyreCacheDeclaration) + "<" + kCacheRoot + ">";
    const std::string close = std::string("</") + kCacheRoot + ">";
    out.write(open.data(), open.size());
    data.WriteSetsXml(out, kCacheCueFolder, kCacheCueVersion);
    out.write(close.data(), close.size());
}

} // namespace

std::string CTeamlyreDataManager::FormatCache(CTeamlyreData& data, size_t sizeHint)
{
    struct Writer : pugi::xml_writer {
        std::string out;
        void write(const void* bytes, size_t size) override { out.append(static_cast<const char*>(bytes), size); }
    } writer;
    writer.out.reserve(sizeHint);
    WriteCache(data, writer);
    return std::move(writer.out);
}

int CTeamlyreDataManager::SaveCache(const wxString& path)
{
    if (!m_data)
        return -1;
    EnsureFolderExists(path);
    try {
        // The text goes to the file while it is made: the cache may be tens of megabytes.
        const bool written = WriteFileAtomicallyInPieces(path, [this](const FileSink& sink) {
            struct Writer : pugi::xml_writer {
                const FileSink& to;
                bool ok = true;
                explicit Writer(const FileSink& sink) : to(sink) {}
                void write(const void* bytes, size_t size) override
                {
                    ok = to(std::string_view(static_cast<const char*>(bytes), size)) && ok;
                }
            } writer(sink);
            WriteCache(*m_data, writer);
            return writer.ok;
        });
        return written ? 1 : -1;
    } catch (const std::exception&) {
        return -1;
    }
}

int CTeamlyreDataManager::LoadCache(const wxString& path)
{
    if (!m_data)
        return 0;
    std::string bytes;
    if (!ReadCacheFile(path, bytes))
        return 0;
    // The form this program writes is parsed and read set by set on several cores.
    std::vector<std::pair<size_t, size_t>> pieces;
    if (FindSetPieces(bytes, pieces)) {
        try {
            if (m_data->ReadSetTexts(bytes, pieces, kCacheCueFolder, kCacheCueVersion))
                return 1;
        } catch (const std::exception&) {
            return -1;
        }
        // The sets were parsed in the bytes read, which no longer hold the file.
        if (!ReadCacheFile(path, bytes))
            return 0;
    }
    // An older cache may hold stray control characters; it is mended and read again.
    static const std::string head = std::string(kTeamlyreCacheDeclaration) + "<" + kCacheRoot + "><Version>40";
    pugi::xml_document doc;
    if (!ParseXmlWithRecovery(bytes, head, false, doc))
        return 0;
    pugi::xml_node root = doc.child(kCacheRoot);
    if (!root)
        return 0;
    try {
        // Each cue asks its elements for one field after another.
        XmlReadIndexScope indexed;
        m_data->ExchangeXml(false, root, kCacheCueFolder, kCacheCueVersion);
    } catch (const std::exception&) {
        return -1;
    }
    return 1;
}
