#include "online/TeamlyreDataManager.h"

#include "base/XmlExchange.h"
#include "model/ScriptFile.h"
#include "online/TeamlyreData.h"
#include "platform/Archive.h"
#include "platform/AtomicFile.h"

#include <wx/filename.h>

#include <exception>

namespace {

const char* const kCacheRoot = "Teamlyre_Document";
// Cues in the cache are written in the script form of this version, with this folder.
constexpr int kCacheCueVersion = 40;
const char* const kCacheCueFolder = "C:\\";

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

std::string CTeamlyreDataManager::FormatCache(CTeamlyreData& data)
{
    pugi::xml_document doc;
    pugi::xml_node root = doc.append_child(kCacheRoot);
    data.ExchangeXml(true, root, kCacheCueFolder, kCacheCueVersion);
    struct Writer : pugi::xml_writer {
        std::string out;
        void write(const void* bytes, size_t size) override { out.append(static_cast<const char*>(bytes), size); }
    } writer;
    writer.out = kTeamlyreCacheDeclaration;
    doc.save(writer, "", pugi::format_raw | pugi::format_no_declaration, pugi::encoding_utf8);
    return std::move(writer.out);
}

int CTeamlyreDataManager::SaveCache(const wxString& path)
{
    if (!m_data)
        return -1;
    EnsureFolderExists(path);
    try {
        const std::string bytes = FormatCache(*m_data);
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
    if (!ReadWholeFile(path, bytes))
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
        m_data->ExchangeXml(false, root, kCacheCueFolder, kCacheCueVersion);
    } catch (const std::exception&) {
        return -1;
    }
    return 1;
}
