// Resource packs: password-protected zip archives (".res") carrying song databases,
// Bible databases or media together with a description of themselves; the pack types and
// where each installs; the interface through which the Resource Manager's source pages
// offer their packs; and the installer that walks it.
#pragma once

#include <wx/arrstr.h>
#include <wx/string.h>

#include <string>
#include <string_view>
#include <vector>

// The password the maker's packs are encrypted with: an installation value (section
// "Resources", "PackPassword") handed over before packs are read, never built into the
// program, logged or shown. Until it is set no pack opens.
void SetResourcePackPassword(const std::string& password);
const std::string& ResourcePackPassword();
// The entry that describes a pack (looked up without regard to case).
inline constexpr char kPackDescriptionName[] = "ResourceDescription.XML";
// The type text of an entry of the disc's "Data1.cab".
inline constexpr char kCabinetPackType[] = "B35";

// Pack types.
enum : int {
    PACK_NONE = -1,            // not to install (an unticked disc entry)
    PACK_MEDIA = 0,
    PACK_SONGS = 1,
    PACK_BIBLES_ENGLISH = 2,
    PACK_BIBLES_OTHER = 3,
    PACK_BIBLES_LEGACY = 4,
};

struct PackProduct {
    wxString version;
    wxString region;
};

// What the description of a pack says.
struct PackDescription {
    wxString name;
    wxString type;
    wxString size;
    wxString description;
    // The "ResName" of every "SubName", in document order, empty ones included.
    std::vector<wxString> subNames;
    std::vector<PackProduct> products;

    // The non-empty "ResName" values, in order.
    std::vector<wxString> EntryNames() const;
};

// The installation values the packs are checked against and the online addresses.
struct ResourceInstallation {
    wxString productVersion;   // matched against a Product's "version"
    wxString productRegion;    // matched against a Product's "region"
    wxString webHost;          // the maker's host of the online pack list and redirect pages
    wxString storeUrl;         // the maker's content store
};

// Parses a description (8-bit text; UTF-8 when it is well-formed UTF-8, else the ANSI
// code page). False when it is not XML.
bool ParsePackDescription(std::string_view bytes, PackDescription& description);

enum class PackReadResult { Ok, NoDescription, NotXml };
// Opens a pack with the pack password and reads its description. A pack that cannot be
// opened, or has no description, gives NoDescription; a description that is there but
// cannot be read or parsed gives NotXml.
PackReadResult ReadPackDescription(const wxString& packPath, PackDescription& description);
// True when the file opens as a zip archive at all (a download that is an error page
// does not).
bool IsZipArchive(const wxString& path);

// "name(size MB)", the size without blanks.
wxString PackLabel(const wxString& name, const wxString& size);
// The type of a "ResourceType" text: "SONGS" 1, "BIBLES_ENGLISH" 2, "BIBLES_NON_ENGLISH"
// 3, "B35" 4, anything else 0.
int PackTypeFromText(const wxString& typeText);
// Where a type installs below the user data folder (with "/" at the end); empty for
// songs and none.
wxString PackTargetFolder(int type);

// The product test: a Product whose "version" equals the installation's version and a
// Product (the same or another) whose "region" equals its region, each compared as exact
// text. A pack without any Product fails.
bool ProductListMatches(const PackDescription& description, const ResourceInstallation& installation);

// True when the name holds characters outside ASCII.
bool HasNonAsciiName(const wxString& name);
// The part after the last "\" ("ResName" values separate their parts with "\").
wxString PackEntryFileName(const wxString& name);

// What a source page offers the installer.
class IResourceSource {
public:
    virtual ~IResourceSource() = default;
    virtual wxString GetSubItemName(int index) const = 0;
    virtual wxString GetPackPath(int index) const = 0;
    virtual void CollectTicked() = 0;
    virtual int GetSubItemCount() const = 0;
    virtual int GetPackCount() const = 0;
    virtual int GetPackType(int index) const = 0;
    // The cabinet entry of a legacy Bible pack i (type 4); the entry name i unless the
    // source keeps cabinet entries apart from the names tried in packs.
    virtual wxString GetCabinetEntryName(int packIndex) const { return GetSubItemName(packIndex); }
};

// What the installer needs of the window that runs it. Called on the installer's thread;
// an implementation does its window work on the user-interface thread.
class IInstallHost {
public:
    virtual ~IInstallHost() = default;
    virtual bool IsCancelled() = 0;
    virtual void SetProgressRange(int range) = 0;
    virtual void SetProgressPos(int position) = 0;
    struct OverwriteAnswer {
        bool overwrite = false;
        bool forAllFiles = false;
    };
    // "File %s already exists. Overwrite file?" for the entry name.
    virtual OverwriteAnswer AskOverwrite(const wxString& entryName) = 0;
    // Imports the songs of a song database file into the open song library.
    virtual void ImportSongs(const wxString& file) = 0;
    // The end of a run: the success message when asked, the entries refused because
    // they would land outside their folder, the entries whose files could not be made or
    // written, the packs refused because they unpack to more than they declare or than
    // any pack holds (by their names), then the refresh of what is installed.
    virtual void EndRun(bool showSuccess, const wxArrayString& refusedNames, const wxArrayString& unwrittenNames,
                        const wxArrayString& oversizedPacks) = 0;
};

// Installs the packs of a source into the user data folder (which ends with "/"). 1, or
// 0 when some pack could not be opened. onlineSource: the run belongs to the online list
// (no success message of its own).
int InstallResources(IResourceSource& source, bool onlineSource, const wxString& userDataFolder,
                     IInstallHost& host);

// True when folder/relative, with links followed as far as the path exists, stays inside
// folder; false for a relative path that is absolute, has a drive part or climbs. A linked
// folder on the way that stays inside is written through; a link at the file's own name
// is replaced by the file, never written through (OpenFolderBelow, CTargetFileWriter).
bool IsTargetInsideFolder(const wxString& folder, const wxString& relative);
