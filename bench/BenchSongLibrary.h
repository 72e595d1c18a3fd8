// A fresh song library in a scratch folder for the benchmark programs.
#pragma once

#include "library/SongLibrary.h"
#include "model/LyricItem.h"
#include "library/SongLibrarySchema.h"

#include <wx/filename.h>

#include <cstdlib>
#include <string>

// Adds stanza n of the given type to a song, in its content and as a slide.
inline void AddBenchStanza(CLyricItem& song, int n, uint8_t type, const wxString& text)
{
    CVerse10WithText stanza(n, type);
    stanza.Text = text;
    int position = 0;
    FindVerse10Position(song.Content, stanza, position);
    song.Content.insert(song.Content.begin() + position, stanza);
    CVerse slide(type);
    slide.Number = n;
    slide.Text = text;
    song.Slides.Add(slide);
}

// Creates and opens a library below /tmp; the folder is removed when it goes.
class CScratchSongLibrary {
public:
    explicit CScratchSongLibrary(const char* name)
    {
        std::string pattern = std::string("/tmp/") + name + ".XXXXXX";
        if (!mkdtemp(pattern.data()))
            return;
        m_folder = pattern;
        const wxString path = m_folder + "/Songs4.db";
        if (!CreateSongLibraryFile(path))
            return;
        TheSongLibrary().SongLibraryPath = path;
        UpgradeSongLibrarySchema(false);
    }
    ~CScratchSongLibrary()
    {
        TheSongLibrary().Close();
        if (!m_folder.empty())
            wxFileName::Rmdir(m_folder, wxPATH_RMDIR_RECURSIVE);
    }
    CScratchSongLibrary(const CScratchSongLibrary&) = delete;
    CScratchSongLibrary& operator=(const CScratchSongLibrary&) = delete;

    bool IsReady() const { return TheSongLibrary().SongLibraryReady; }

private:
    wxString m_folder;
};
