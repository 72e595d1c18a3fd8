// A fresh song library in a scratch folder for the benchmark programs.
#pragma once

#include "library/SongLibrary.h"
#include "model/LyricItem.h"
#include "library/SongLibrarySchema.h"

#include <wx/filename.h>

#include <cstdlib>
#include <memory>
#include <random>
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

// Generated songs of 5 to 8 stanzas of four lines (about 900 characters of lyrics): most
// songs praise the "lord", 3 of 10,000 hold the rare word "zephyrine".
class CBenchSongMaker {
public:
    std::unique_ptr<CLyricItem> Make(int i, const wxString& idPrefix)
    {
        auto song = std::make_unique<CLyricItem>();
        song->SongTitle = Word() + " " + Word() + wxString::Format(" %d", i);
        song->SetTitle(song->SongTitle);
        song->SongID = wxString::Format("%s%05d", idPrefix, i);
        song->Author = "Author " + Word();
        song->Copyright = "Public Domain";
        const int stanzas = 5 + int(m_rng() % 4);
        for (int n = 1; n <= stanzas; ++n) {
            wxString text;
            for (int line = 0; line < 4; ++line) {
                wxString l = "the " + Word() + " of " + Word() + " " + Word() + " " + Word() + " " + Word();
                if (line == 0 && n == 1 && i % 10 != 0) l += " lord";
                if (line == 2 && n == 3 && i % 3333 == 7) l += " zephyrine";
                text += l + (line < 3 ? "\n" : "");
            }
            AddBenchStanza(*song, n, n == 2 ? SlideChorus : SlideVerse, text);
        }
        return song;
    }

private:
    wxString Word()
    {
        static const char* const words[] = {
            "grace",  "mercy",   "light",    "heaven",   "glory",  "praise",   "holy",     "spirit",  "peace",
            "joy",    "love",    "faith",    "hope",     "river",  "mountain", "shepherd", "king",    "kingdom",
            "cross",  "savior",  "morning",  "evening",  "song",   "heart",    "soul",     "forever", "name",
            "power",  "wonder",  "amazing",  "sweet",    "sound",  "blessed",  "earth",    "sky",     "fire",
            "word",   "truth",   "life",     "way",      "door",   "bread",    "water",    "wine",    "crown",
            "throne", "alabanza", "corazón", "canción", "señor"};
        return wxString::FromUTF8(words[m_rng() % std::size(words)]);
    }

    std::mt19937 m_rng{42};
};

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
