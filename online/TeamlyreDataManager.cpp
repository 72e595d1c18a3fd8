#include "online/TeamlyreDataManager.h"

#include "base/XmlExchange.h"
#include "base/XmlReadIndex.h"
#include "model/ScriptFile.h"
#include "online/TeamlyreData.h"
#include "platform/Archive.h"
#include "platform/AtomicFile.h"

#include <wx/filename.h>

#include <algorithm>
#include <new>
#include <exception>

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

std::string CTeamlyreDataManager::FormatCache(CTeamlyreData& data, size_t sizeHint)
{
    struct Writer : pugi::xml_writer {
        std::string out;
        void write(const void* bytes, size_t size) override { out.append(static_cast<const char*>(bytes), size); }
    } writer;
    writer.out.reserve(sizeHint);
    writer.out = kTeamlyreCacheDeclaration;
    writer.out += std::string("<") + kCacheRoot + ">";
    data.WriteSetsXml(writer, kCacheCueFolder, kCacheCueVersion);
    writer.out += std::string("</") + kCacheRoot + ">";
    return std::move(writer.out);
}

int CTeamlyreDataManager::SaveCache(const wxString& path)
{
    if (!m_data)
        return -1;
    EnsureFolderExists(path);
    try {
        // The file's text changes little from save to save: room for it at once (within
        // reason, whatever lies at the path).
        const wxULongLong previous = wxFileName::GetSize(path);
        constexpr wxULongLong_t kMostReserved = 1ull << 28;
        const size_t hint =
            previous == wxInvalidSize ? 0 : static_cast<size_t>(std::min(previous.GetValue() / 8 * 9, kMostReserved));
        const std::string bytes = FormatCache(*m_data, hint);
        return WriteFileAtomically(path, bytes) ? 1 : -1;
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
