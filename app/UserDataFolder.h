// The user data folder ("My Canta"): what a candidate folder holds, which folders are
// candidates, and how a chosen folder becomes the options' folders. The folder's
// layout, relative to it:
//   V4/Song Library/Songs4.db         the song library (Songs4.mdb before conversion)
//   V4/Song Library/Backup/           library backups (*.db, any depth)
//   V4/Bible Library/                 Bible databases (any depth)
//   Cantable Library/Bookbacks/       one subfolder per bookback set
//   V4/Plugins/Cue Templates/         cue templates (*.cvt, any depth)
//   V4/Plugins/Dictionaries/          spelling dictionaries (*.dic beside their *.aff)
//   V4/User Settings/Cantivo.dat      the shared user settings and the per-user copy
#pragma once

#include <wx/string.h>

#include <functional>
#include <vector>

class CAppOptions;

// A record whose fields are reached by column number (the list's sort works on it).
class CColumnSet {
public:
    virtual ~CColumnSet() = default;
    // Text of a text column, else null.
    virtual const wxString* GetTextField(int column) const = 0;
    // Value of a number column.
    virtual int GetNumberField(int column) const = 0;
    virtual bool IsTextColumn(int column) const = 0;
    // The column in the low 16 bits, the order in the high 16 bits: order 0 the
    // comparison, 1 its opposite, any other order keeps every row equal.
    static int Compare(const CColumnSet& a, const CColumnSet& b, long columnAndOrder);
};

class CMyCantaContents : public CColumnSet {
public:
    wxString Path;                 // ends with a separator
    int SongLibrary = 0;
    int SongLibraryBackups = 0;
    int BibleLibraries = 0;
    int BibleBookbacks = 0;
    int CueTemplates = 0;
    int Dictionaries = 0;
    int UserDataFiles = 0;
    bool ReadOnly = false;
    wxString Notes;

    // Counts what the folder holds; without a "V4" folder every count stays 0.
    void Scan(const wxString& folder);
    bool IsComplete() const;

    const wxString* GetTextField(int column) const override;
    int GetNumberField(int column) const override;
    bool IsTextColumn(int column) const override { return column == 0 || column == 8; }
};

// Files of the folder and all its subfolders whose lower-case extension is ext.
int CountFilesWithExtension(const wxString& folder, const wxString& ext);
// Folders directly inside the folder.
int CountSubfolders(const wxString& folder);
// Hunspell dictionaries of the folder and its subfolders: ".dic" files with their ".aff".
int CountDictionaries(const wxString& folder);
// Bible databases as the Bible library lists them.
int CountBibleLibraries(const wxString& folder);
// True when no file can be made in the folder. The probe file has a name of its own,
// so no file of the user's is ever touched.
bool IsFolderReadOnly(const wxString& folder);

// "No" for 0, else "Yes", with the number " (n)" when asked.
wxString FormatPresenceCell(int count, bool withNumber);
// The Notes cell: the status of a complete folder ("Recommended" without one), else
// "Unusable".
wxString FormatNotesCell(const CMyCantaContents& contents);
// The nine cells of a row.
std::vector<wxString> FormatUserDataFolderRow(const CMyCantaContents& contents);

// A mounted file system as the candidate search sees it.
struct MountedVolume {
    wxString mountPoint;
    bool removable = false;
    bool optical = false;
};
// Block-device mounts of this machine (from /proc/self/mountinfo), with the kernel's
// removable flag and udev's optical-drive mark.
std::vector<MountedVolume> ListMountedVolumes();

struct UserDataFolderCandidate {
    wxString path;      // ends with a separator
    wxString status;    // "Current", "Default" or empty
};
// The current folder, the default one, then "My Canta/" at the root of every volume
// that is neither removable nor optical; only existing folders, each once.
std::vector<UserDataFolderCandidate> ListUserDataFolderCandidates(const wxString& current, const wxString& defaultFolder,
                                                                  const std::vector<MountedVolume>& volumes);

// True when a browsed folder is named "My Canta" (any case).
bool IsUserDataFolderName(const wxString& path);

// Makes the chosen folder the options' user data folder and moves the folders that
// depend on it along; nothing on disk changes. False when it was the folder already.
bool ApplyUserDataFolder(CAppOptions& options, const CMyCantaContents& chosen, wxString& songLibraryPath);

// Start-up opens the folder dialog when Shift is held or a required part is missing.
bool UserDataFolderNeedsChoice(const CMyCantaContents& contents, bool shiftDown);

// The user data folder as an installer lays it out: its folders, an empty song
// library, links to the system's Hunspell dictionaries, a Bible converted from the
// system's SWORD KJV module by the program's converter, a default template per cue
// type and the Logo, Black and Bars pictures. Parts that are there stay as they are.
struct UserDataLayoutSteps {
    // Writes the three built-in pictures into the graphics folder.
    std::function<bool(const wxString& graphicsFolder)> writePictures;
    // Writes the default templates of the user data folder.
    std::function<bool(const wxString& userDataFolder)> writeTemplates;
    wxString hunspellFolder = "/usr/share/hunspell";
    // The program that converts a SWORD module ("" skips the Bible).
    wxString swordConverter;
    wxString swordModule = "engKJV2006eb";
    wxString bibleFileName = "KJV.msb";
    wxString bibleAbbreviation = "KJV";
    // Only these books, comma-separated ("" converts the whole Bible).
    wxString bibleBooks;
};
// False with the reason when a required part could not be made.
bool LayOutUserDataFolder(const wxString& folder, const UserDataLayoutSteps& steps, wxString* error = nullptr);
