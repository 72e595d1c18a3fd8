// What the Script Properties sheet shows of a cue list: the counts of cues by type, the
// media files the cues use and the songs of the lyric cues, with the filter, sort,
// copy and print-layout rules of its lists.
#pragma once

#include "model/Item.h"

#include <wx/string.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_set>
#include <vector>

class CScriptDoc;

struct CFileData {
    wxString FileName;
    wxString Folder;     // up to and including the last separator
    wxString TypeName;
    wxString Extension;  // lower case, without the dot
    uint32_t Size = 0;   // 0 when the file cannot be read
    int64_t Modified = 0;   // seconds since 1970 (UTC); 0 when the file cannot be read
};

class CFileDataArray {
public:
    // Appends a record for a path not yet added (the exact path string counts).
    bool AddFile(const wxString& path);
    // The same, for a path not yet added that `wanted` also takes (asked only then).
    bool AddFileIf(const wxString& path, const std::function<bool()>& wanted);
    // Whether AddFile has taken this path (by the same rule).
    bool Contains(const wxString& path) const;
    int GetSize() const { return static_cast<int>(m_files.size()); }
    const CFileData& operator[](int index) const { return *m_files[static_cast<size_t>(index)]; }
    auto begin() const { return m_files.begin(); }
    auto end() const { return m_files.end(); }

    // The description of a file's content type; the window layer installs one (GIO).
    static void SetTypeNameProvider(std::function<wxString(const wxString& path, const wxString& extension)> provider);

private:
    std::vector<std::unique_ptr<CFileData>> m_files;
    std::unordered_set<std::wstring> m_paths;
};

struct CSongData {
    wxString Title;
    wxString SongID;
};

class CSongsTitlesArray {
public:
    // The index of the entry with this title and song ID (exact), appended when new.
    int AddSong(const wxString& title, const wxString& songId);
    int GetSize() const { return static_cast<int>(m_songs.size()); }
    const CSongData& operator[](int index) const { return m_songs[static_cast<size_t>(index)]; }
    auto begin() const { return m_songs.begin(); }
    auto end() const { return m_songs.end(); }

private:
    std::vector<CSongData> m_songs;
};

// Adds the media files of one cue and the song of a lyric cue.
void CollectItemMediaNames(const CMainItem& cue, CFileDataArray& files, CSongsTitlesArray& songs);

struct ScriptPropertiesData {
    wxString Path;
    int64_t Modified = 0;
    uint32_t ScriptSize = 0;
    uint32_t MediaTotalSize = 0;
    uint32_t TotalCues = 0;
    bool Locked = false;
    bool ReadOnly = false;
    std::array<uint32_t, kCueTypeCount> Counts{};
    CFileDataArray Files;
    CSongsTitlesArray Songs;
};

// Counts and collects the top-level cues and the children of sections (one level).
void CollectScriptProperties(const CMainItemArray& cues, const CScriptDoc& document, ScriptPropertiesData& data);

// The cue types of the summary list, in its order.
inline constexpr int kSummaryCueTypes[] = {5, 1, 0, 2, 8, 3, 9, 13, 4, 10, 7, 14, 17, 6};

// The media filter rows: all types, text, image, animation, video, sound, slide show.
constexpr int kMediaFilterRows = 7;
using MediaFilterChecks = std::array<bool, kMediaFilterRows>;
bool FileMatchesFilter(const CFileData& file, const MediaFilterChecks& checks);
// One row's check changed: "All types" carries the others along, and is on exactly
// when all the others are.
void ChangeMediaFilterCheck(MediaFilterChecks& checks, int row, bool checked);

// The media list's columns for a record, as the list and the copied text show them.
// formatTime writes a modification time; without it the locale's date and time.
std::array<wxString, 5> MediaRowTexts(const CFileData& file, const std::function<wxString(int64_t)>& formatTime = {});
// Order of two records by a column (0 name, 1 folder, 2 size, 3 type, 4 modified).
int CompareFileData(const CFileData& a, const CFileData& b, int column);
// Rows joined by tabs and CR LF.
wxString JoinRowsForClipboard(const std::vector<std::vector<wxString>>& rows);

struct PrintPageLayout {
    int RowsPerPage = 1;
    int Pages = 1;
};
// Lines that fit the printable height (rounded), one of them the header.
PrintPageLayout ComputePrintPageLayout(int printableHeight, int lineHeight, int rowCount);
