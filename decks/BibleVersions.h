// The installed Bible versions: found by scanning the Bible library folder for
// "*.m?b" files, sorted by name; versions the user switched off are remembered in the
// profile by path.
#pragma once

#include "decks/BibleDatabase.h"

#include <wx/arrstr.h>
#include <wx/string.h>

#include <sys/types.h>

#include <memory>
#include <set>
#include <utility>
#include <vector>

class CProfileFile;

class CBibleDescArray : public std::vector<CBibleDesc> {
public:
    // Scans the folder, then switches off the versions the profile section lists.
    void LoadVersions(const wxString& folder, const CProfileFile& profile, const wxString& section);
    // Adds the versions of the folder and all its subfolders and sorts the list by name.
    void AddFolder(const wxString& folder, bool unused = false);
    void ApplyProfile(const CProfileFile& profile, const wxString& section);
    // Writes the switched-off versions; false when the profile could not be saved.
    bool SaveToProfile(CProfileFile& profile, const wxString& section) const;

    int FindAvailableByName(const wxString& text) const;
    int FindAvailableByAbbreviation(const wxString& text) const;
    int FindByPath(const wxString& path) const;
    // The caller passes a path taken from the list; an unknown path throws std::out_of_range.
    const CBibleDesc& GetByPath(const wxString& path) const;
    CBibleDesc& GetByPath(const wxString& path);
    bool HasAvailable() const;

    // What the version combo boxes list: the available names in list order, or the
    // single entry "(none)".
    wxArrayString GetComboEntries() const;

private:
    void AddFolderEntries(const wxString& folder, std::set<std::pair<dev_t, ino_t>>& visited);
    void SortByName();
};

// The process-wide version list. Readers take a snapshot that stays valid and unchanged
// while they hold it; a new list is built apart and published whole, so a rebuild on a
// worker thread never changes a list that the user-interface thread is reading.
std::shared_ptr<const CBibleDescArray> GetBibleVersions();
void PublishBibleVersions(CBibleDescArray versions);

// Start-up: scans the library folder, applies the profile section and publishes.
void LoadBibleVersions(const wxString& folder, const CProfileFile& profile, const wxString& section);
// After installing Bible packs (any thread): a fresh scan in which every version is
// available, published whole. The caller then saves it to the profile section
// "Bibles" on the user-interface thread (SaveToProfile).
std::shared_ptr<const CBibleDescArray> RebuildBibleVersions(const wxString& folder);
