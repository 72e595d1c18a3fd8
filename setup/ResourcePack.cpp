#include "setup/ResourcePack.h"

#include "platform/CodePage.h"
#include "setup/CabinetReader.h"
#include "setup/PackInstallRun.h"
#include "setup/ZipReader.h"
#include "setup/ZipTargetFolder.h"

#include <pugixml.hpp>

#include <wx/dir.h>
#include <wx/filefn.h>
#include <wx/filename.h>

#include <climits>
#include <cstdlib>
#include <memory>
#include <string>

#include <sys/stat.h>

namespace {

std::string& PackPasswordValue()
{
    static std::string password;
    return password;
}

} // namespace

void SetResourcePackPassword(const std::string& password)
{
    PackPasswordValue() = password;
}

const std::string& ResourcePackPassword()
{
    return PackPasswordValue();
}

namespace {

wxString DecodeText(const char* text)
{
    const std::string_view bytes(text ? text : "");
    return IsStrictUtf8(bytes) ? wxString::FromUTF8(bytes.data(), bytes.size()) : DecodeWindows1252(bytes);
}

// The text of a child element: the value of its first child.
wxString ChildText(const pugi::xml_node& parent, const char* name)
{
    return DecodeText(parent.child(name).first_child().value());
}

} // namespace

std::vector<wxString> PackDescription::EntryNames() const
{
    std::vector<wxString> names;
    for (const wxString& name : subNames)
        if (!name.empty()) names.push_back(name);
    return names;
}

bool ParsePackDescription(std::string_view bytes, PackDescription& description)
{
    description = PackDescription{};
    pugi::xml_document document;
    if (!document.load_buffer(bytes.data(), bytes.size(), pugi::parse_default, pugi::encoding_utf8)) return false;
    const pugi::xml_node root = document.child("Resource");
    description.name = ChildText(root, "ResourceName");
    description.type = ChildText(root, "ResourceType");
    description.size = ChildText(root, "ResourceSize");
    description.description = ChildText(root, "ResourceDecsription");
    for (const pugi::xml_node sub : root.child("ResourceSubName").children("SubName"))
        description.subNames.push_back(DecodeText(sub.attribute("ResName").value()));
    for (const pugi::xml_node product : root.child("ProductList").children("Product"))
        description.products.push_back(
            {DecodeText(product.attribute("version").value()), DecodeText(product.attribute("region").value())});
    return true;
}

bool IsZipArchive(const wxString& path)
{
    ZipHandle* zip = ZipOpen(path, "");
    if (!zip) return false;
    ZipClose(zip);
    return true;
}

PackReadResult ReadPackDescription(const wxString& packPath, PackDescription& description)
{
    description = PackDescription{};
    ZipHandle* zip = ZipOpen(packPath, ResourcePackPassword().c_str());
    if (!zip) return PackReadResult::NoDescription;
    int index = -1;
    ZipEntry entry;
    PackReadResult result = PackReadResult::NoDescription;
    // The description is a small XML file: a size the archive claims beyond that is not
    // read (a damaged pack could make the reader allocate gigabytes).
    constexpr uint64_t kMaxDescriptionBytes = 1 << 20;
    if (ZipFindItem(zip, kPackDescriptionName, true, &index, &entry) == ZR_OK) {
        // A description that is there but cannot be read (a wrong password, damage, a
        // claimed size beyond the limit) counts as one that is no XML.
        result = PackReadResult::NotXml;
        if (entry.unpackedSize <= kMaxDescriptionBytes) {
            std::string buffer(static_cast<size_t>(entry.unpackedSize) + 1, '\0');
            uint32_t read = 0;
            if (ZipUnzipItemToMemory(zip, index, buffer.data(), static_cast<uint32_t>(buffer.size()), &read) == ZR_OK) {
                buffer.resize(read);
                if (ParsePackDescription(buffer, description)) result = PackReadResult::Ok;
            }
        }
    }
    ZipClose(zip);
    return result;
}

wxString PackLabel(const wxString& name, const wxString& size)
{
    wxString bare = size;
    bare.Replace(" ", "");
    return name + "(" + bare + " MB)";
}

int PackTypeFromText(const wxString& typeText)
{
    if (typeText == "SONGS") return PACK_SONGS;
    if (typeText == "BIBLES_ENGLISH") return PACK_BIBLES_ENGLISH;
    if (typeText == "BIBLES_NON_ENGLISH") return PACK_BIBLES_OTHER;
    if (typeText == kCabinetPackType) return PACK_BIBLES_LEGACY;
    return PACK_MEDIA;
}

wxString PackTargetFolder(int type)
{
    switch (type) {
    case PACK_MEDIA: return "Cantable Library/";
    case PACK_BIBLES_ENGLISH: return "V4/Bible Library/English/";
    case PACK_BIBLES_OTHER: return "V4/Bible Library/Non-English/";
    case PACK_BIBLES_LEGACY: return "V4/Bible Library/Legacy/";
    default: return wxString();
    }
}

bool ProductListMatches(const PackDescription& description, const ResourceInstallation& installation)
{
    bool version = false, region = false;
    for (const PackProduct& product : description.products) {
        version = version || product.version == installation.productVersion;
        region = region || product.region == installation.productRegion;
    }
    return version && region;
}

bool HasNonAsciiName(const wxString& name)
{
    for (const wxUniChar c : name)
        if (c.GetValue() > 127) return true;
    return false;
}

wxString PackEntryFileName(const wxString& name)
{
    const int at = name.Find('\\', true);
    return at == wxNOT_FOUND ? name : name.Mid(static_cast<size_t>(at) + 1);
}

bool IsTargetInsideFolder(const wxString& folder, const wxString& relative)
{
    std::vector<std::string> parts;
    if (!SplitRelativeTargetPath(relative, parts)) return false;
    char resolved[PATH_MAX];
    if (!::realpath(folder.utf8_string().c_str(), resolved)) return true;   // nothing there yet
    const std::string root = resolved;
    // The deepest existing folder on the way, with links followed, must lie in the folder.
    std::string path = folder.utf8_string();
    for (size_t i = 0; i + 1 < parts.size() + 1; ++i) {
        path += "/" + parts[i];
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0) break;
        if (!::realpath(path.c_str(), resolved)) return false;
        const std::string now = resolved;
        if (now != root && now.rfind(root + "/", 0) != 0) return false;
    }
    return true;
}

namespace {

// Finds a listed name in a pack: by its stored name, else (for a name outside ASCII, which
// Windows programs store in their own code page) by what its stored bytes read as there.
int FindPackEntry(ZipHandle* zip, const wxString& name)
{
    int index = -1;
    if (ZipFindItem(zip, name, true, &index, nullptr) == ZR_OK) return index;
    if (HasNonAsciiName(name) && ZipFindItemByCodePageName(zip, name, true, &index, nullptr) == ZR_OK) return index;
    return -1;
}

// The entry was read but its file could not be made or written (the reader's own
// failures, such as a wrong password, are the pack's and stay unreported).
bool IsTargetWriteFailure(uint32_t code)
{
    return code == ZR_OPEN || code == ZR_WRITE;
}

bool IsExistingRegularFile(const wxString& path)
{
    struct stat st {};
    return ::stat(path.utf8_string().c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// The overwrite answer of one run.
class COverwriteState {
public:
    explicit COverwriteState(IInstallHost& host) : m_host(host) {}
    bool Overwrite(const wxString& name)
    {
        if (m_remembered != 0) return m_remembered > 0;
        const IInstallHost::OverwriteAnswer answer = m_host.AskOverwrite(name);
        if (answer.forAllFiles) m_remembered = answer.overwrite ? 1 : -1;
        return answer.overwrite;
    }

private:
    IInstallHost& m_host;
    int m_remembered = 0;
};

// A private folder for a songs database, removed with its content.
class CPrivateFolder {
public:
    CPrivateFolder()
    {
        std::string pattern = wxFileName::GetTempDir().utf8_string() + "/cantivo-songs-XXXXXX";
        if (::mkdtemp(pattern.data())) m_path = wxString::FromUTF8(pattern);
    }
    ~CPrivateFolder()
    {
        if (!m_path.empty()) wxFileName::Rmdir(m_path, wxPATH_RMDIR_RECURSIVE);
    }
    const wxString& Path() const { return m_path; }

private:
    wxString m_path;
};

// The name a message gives a pack: its own, else its file's.
wxString PackDisplayName(const wxString& path)
{
    PackDescription description;
    if (ReadPackDescription(path, description) == PackReadResult::Ok && !description.name.empty())
        return description.name;
    return wxFileName(path).GetFullName();
}

} // namespace

int InstallResources(IResourceSource& source, bool onlineSource, const wxString& userDataFolder,
                     IInstallHost& host)
{
    source.CollectTicked();
    wxString root = userDataFolder;
    if (!root.EndsWith("/")) root += "/";
    host.SetProgressRange(source.GetPackCount());
    COverwriteState overwrite(host);
    // A pack's files are put in place together when it is read (see CPackInstallRun).
    CPackInstallRun run(root);
    const auto cancelled = [&host] { return host.IsCancelled(); };
    bool songsHandled = false;
    int result = 1;
    wxArrayString refused;
    wxArrayString unwritten;
    wxArrayString oversized;
    for (int i = 0; i < source.GetPackCount() && !host.IsCancelled(); ++i) {
        const int type = source.GetPackType(i);
        if (type == PACK_NONE) continue;
        const wxString path = source.GetPackPath(i);
        if (type == PACK_BIBLES_LEGACY) {
            const wxString folder = root + PackTargetFolder(type);
            const wxString name = source.GetCabinetEntryName(i);
            if (!IsTargetInsideFolder(folder, name)) {
                refused.Add(name);
            } else if (!IsExistingRegularFile(folder + name) || overwrite.Overwrite(name)) {
                if (!run.Begin(cancelled) || !ExtractCabinetContent(path, folder, name)) unwritten.Add(name);
            }
            host.SetProgressPos(i + 1);
            continue;
        }
        ZipHandle* zip = ZipOpen(path, ResourcePackPassword().c_str());
        if (!zip) {
            result = 0;
            continue;
        }
        // A pack whose entries unpack to far more than any pack holds is refused before
        // anything is written.
        if (ZipCheckSizes(zip) == ZR_TOOLARGE) {
            ZipClose(zip);
            oversized.Add(PackDisplayName(path));
            continue;
        }
        std::vector<std::string> packFolder;
        SplitRelativeTargetPath(PackTargetFolder(type), packFolder);
        bool packRefused = false;
        const int count = source.GetSubItemCount();
        host.SetProgressRange(count);
        for (int j = 0; j < count && !packRefused; ++j) {
            wxString name = source.GetSubItemName(j);
            // Bibles go into their folder by file name; media keep the folders of their name.
            wxString relative = type == PACK_BIBLES_ENGLISH || type == PACK_BIBLES_OTHER ? PackEntryFileName(name) : name;
            const wxString folder = root + PackTargetFolder(type);
            name = PackEntryFileName(name);
            const int index = FindPackEntry(zip, name);
            if (index < 0) continue;
            if (host.IsCancelled()) break;
            if (type == PACK_SONGS) {
                songsHandled = true;
                // The database goes into a private folder, is imported and goes again.
                CPrivateFolder work;
                std::vector<std::string> parts;
                if (!SplitRelativeTargetPath(name, parts)) {
                    refused.Add(source.GetSubItemName(j));
                    continue;
                }
                const uint32_t code = work.Path().empty() ? ZR_OPEN : ZipUnzipItemToFile(zip, index, work.Path(), name);
                if (code == ZR_OK) host.ImportSongs(work.Path() + "/" + name);
                else if (code == ZR_TOOLARGE) packRefused = true;
                else if (IsTargetWriteFailure(code)) unwritten.Add(source.GetSubItemName(j));
                continue;
            }
            relative.Replace("\\", "/");
            std::vector<std::string> target;
            if (!IsTargetInsideFolder(folder, relative) || !SplitRelativeTargetPath(relative, target)) {
                refused.Add(source.GetSubItemName(j));
                continue;
            }
            const std::string targetName = target.back();
            target.pop_back();
            target.insert(target.begin(), packFolder.begin(), packFolder.end());
            if ((IsExistingRegularFile(folder + relative) || run.IsPending(target, targetName)) &&
                !overwrite.Overwrite(name)) {
                if (!songsHandled) host.SetProgressPos(j + 1);
                continue;
            }
            PendingTargetFile pending;
            const uint32_t code =
                run.Begin(cancelled) ? ZipUnzipItemToFile(zip, index, folder, relative, &pending) : ZR_OPEN;
            if (code == ZR_TOOLARGE) {
                packRefused = true;
            } else if (IsTargetWriteFailure(code)) {
                unwritten.Add(source.GetSubItemName(j));
            } else if (code == ZR_OK && !pending.tempName.empty()) {
                pending.folder.insert(pending.folder.begin(), packFolder.begin(), packFolder.end());
                run.Add(pending, source.GetSubItemName(j));
            }
            if (!songsHandled) host.SetProgressPos(j + 1);
        }
        ZipClose(zip);
        if (packRefused) {
            // An entry that unpacked to more than it declared: nothing of the pack is kept.
            run.Discard();
            oversized.Add(PackDisplayName(path));
        } else {
            for (const wxString& name : run.Commit()) unwritten.Add(name);
        }
    }
    host.SetProgressPos(0);
    // A pack with refused or unwritten entries was not installed as a whole: no success
    // message, and the online run counts it among the failed packs.
    const bool whole = unwritten.empty() && refused.empty() && oversized.empty();
    if (!whole) result = 0;
    host.EndRun(!songsHandled && !host.IsCancelled() && !onlineSource && whole, refused, unwritten, oversized);
    return result;
}
