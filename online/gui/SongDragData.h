// The data of a drag out of the song finder: the rows as cues in the script format and,
// for library songs, their song text files. The window system has no files made on
// demand here, so the files are written when the drag starts, into a private folder of
// the user's runtime folder, one per drag; a folder is kept until the next drag or the
// program's end, since receivers copy after the drop.
#pragma once

#include "model/Item.h"

#include <wx/string.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class wxDataObjectComposite;
class wxWindow;

class CSongDragData {
public:
    CSongDragData() = default;
    ~CSongDragData() { Cues.DeleteAll(); }
    CSongDragData(const CSongDragData&) = delete;
    CSongDragData& operator=(const CSongDragData&) = delete;

    // Appends a library song: its cue, its text file and the file's name.
    void AddSong(std::unique_ptr<CMainItem> cue, std::string text, const wxString& name);
    void AddCue(std::unique_ptr<CMainItem> cue) { Cues.Add(cue.release()); }

    // Writes the files into a new drag folder (the previous drag's goes) and gives the
    // data object: "Cantivo Script" with the cues, the files as a file list. False when a
    // file could not be written (the cues still go).
    bool WriteFiles();
    std::unique_ptr<wxDataObjectComposite> MakeDataObject() const;

    CMainItemArray Cues;
    std::vector<std::string> FileTexts;
    std::vector<wxString> FileNames;
    // Where the files were written, in the order of the names.
    std::vector<wxString> FilePaths;
};

// The folder that holds the drag folders of this user; the drag folder in use (empty
// before the first drag with files).
wxString SongDragBaseFolder();
wxString CurrentSongDragFolder();
// Removes the drag folders of programs that are no longer running (at start-up), or this
// program's own (at its end).
void CleanSongDragFolders(bool ownOnly);

// Runs the drag of a data object; tests put their own runner in place.
std::function<void(wxDataObjectComposite& data, wxWindow* source)>& SongDragRunner();
