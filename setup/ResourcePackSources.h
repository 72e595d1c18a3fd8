// What the Resource Manager's pages list, apart from their windows: the installed files
// of the user-resources page, the packs of the product disc, the pack of another folder
// and the online pack list. Each source offers its packs to the installer.
#pragma once

#include "setup/ResourcePack.h"

#include <wx/arrstr.h>
#include <wx/string.h>

#include <functional>
#include <string_view>
#include <vector>

// ---------------------------------------------------------------- installed files

// The groups of the user-resources page.
struct UserResourceGroup {
    unsigned titleId;          // string id of the group's root
    wxString folder;           // below the user data folder, ending with "/"
    std::vector<wxString> patterns;
};
const std::vector<UserResourceGroup>& UserResourceGroups();
// The files of a folder matching a pattern (without regard to case), the files of its
// subfolders (depth first, by name) before its own; full paths. A missing folder gives
// none.
void FindUserResourceFiles(const wxString& folder, const wxString& pattern, std::vector<wxString>& files);
// Every file of a group below the user data folder, pattern by pattern (a file two
// patterns match is listed twice).
std::vector<wxString> ListUserResourceGroup(const wxString& userDataFolder, const UserResourceGroup& group);

// ---------------------------------------------------------------- the product disc

// Files below a folder, at any depth, whose name matches the pattern without regard to
// case; false when the folder is not there. The process's current folder is not changed.
bool FindFilesIn(wxArrayString& result, const wxString& folder, const wxString& pattern);
// The entry of a folder whose name equals name without regard to case; empty when none.
wxString FindEntryNoCase(const wxString& folder, const wxString& name);

class CDiscPacks : public IResourceSource {
public:
    struct Entry {
        wxString label;        // the tree text
        wxString path;         // the pack or cabinet
        wxString type;         // "ResourceType", or "B35"
        wxString entryName;    // a cabinet entry's name (empty for a pack)
        wxString description;
    };
    enum class ScanMessage { None, NoDrive, InsertDisc };

    void Clear();
    // Reads the drives' mount points in order; the message to show (none when content
    // was found).
    ScanMessage Scan(const std::vector<wxString>& mountPoints, const ResourceInstallation& installation);
    const std::vector<Entry>& Entries() const { return m_entries; }
    // Whether tree entry i is ticked (asked by CollectTicked).
    std::function<bool(size_t)> isTicked;

    wxString GetSubItemName(int index) const override;
    wxString GetPackPath(int index) const override;
    void CollectTicked() override;
    int GetSubItemCount() const override;
    int GetPackCount() const override { return static_cast<int>(m_selectedPaths.size()); }
    int GetPackType(int index) const override;
    wxString GetCabinetEntryName(int packIndex) const override;

private:
    std::vector<Entry> m_entries;
    std::vector<wxString> m_names;   // entry names tried in each pack
    std::vector<wxString> m_selectedPaths;
    std::vector<wxString> m_selectedTypes;
    std::vector<int> m_selectedEntries;
};

// ---------------------------------------------------------------- a pack of another folder

class COtherFolderPack : public IResourceSource {
public:
    enum class LoadResult { Ok, NotXml, NotForVersion };
    void Clear();
    LoadResult Load(const wxString& packPath, const ResourceInstallation& installation);
    bool IsLoaded() const { return m_loaded; }
    const wxString& Label() const { return m_label; }
    const wxString& Description() const { return m_description; }
    // The child texts: the file name part of every "SubName", empty ones included.
    const std::vector<wxString>& Children() const { return m_children; }

    wxString GetSubItemName(int index) const override;
    wxString GetPackPath(int index) const override;
    void CollectTicked() override {}
    int GetSubItemCount() const override { return static_cast<int>(m_names.size()); }
    int GetPackCount() const override { return m_loaded ? 1 : 0; }
    int GetPackType(int index) const override;

private:
    bool m_loaded = false;
    wxString m_path;
    wxString m_type;
    wxString m_label;
    wxString m_description;
    std::vector<wxString> m_names;
    std::vector<wxString> m_children;
};

// ---------------------------------------------------------------- the online list

struct COnlineItem {
    wxString title;
    wxString link;
    wxString description;
};
// The list file: its first element's first child must be "channel" (any case), whose
// "item" children (any case) with a title and a link are taken. False without an item.
bool ParseOnlineList(std::string_view bytes, std::vector<COnlineItem>& items);
// The list's address on the maker's host.
wxString OnlineListUrl(const wxString& webHost);
// A pack address the online install accepts: http or https with a host.
bool IsAcceptedPackLink(const wxString& link);

// One download into a private temporary file that goes with the object.
class IPackDownload {
public:
    virtual ~IPackDownload() = default;
    // Reads the whole address (on the caller's thread); the finished flag.
    virtual bool Download() = 0;
    virtual bool IsFinished() const = 0;
    virtual bool Succeeded() const = 0;
    virtual bool WasAborted() const = 0;
    virtual wxString GetErrorText() const = 0;
    // From another thread while Download runs: it stops after the current chunk.
    virtual void Abort() = 0;
    virtual wxString GetTargetPath() const = 0;
};

// The pack downloaded last, offered to the installer.
class COnlinePack : public IResourceSource {
public:
    // Reads the description of a downloaded pack (no product test); anything but Ok leaves
    // the pack offering nothing.
    PackReadResult ReadPack(const wxString& packPath);
    wxString GetSubItemName(int index) const override;
    wxString GetPackPath(int index) const override;
    void CollectTicked() override {}
    int GetSubItemCount() const override { return static_cast<int>(m_names.size()); }
    int GetPackCount() const override { return static_cast<int>(m_paths.size()); }
    int GetPackType(int index) const override;

private:
    wxString m_type;
    std::vector<wxString> m_names;
    std::vector<wxString> m_paths;
};
