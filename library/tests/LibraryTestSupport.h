// Shared set-up of the library tests: a fresh library per test, and a look into its schema.
#pragma once

#include "library/OleDb.h"
#include "library/SongLoadSave.h"
#include "library/SongTable.h"
#include "library/SongLibrary.h"
#include "library/SongLibrarySchema.h"
#include "platform/MessageBox.h"
#include "model/LyricItem.h"
#include "testsupport/TestEnvironment.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

class LibraryTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = wxString::FromUTF8(testsupport::MakeTempDir("lib"));
        path = dir + "/Songs4.db";
        MessageBoxTestMode::Clear();
    }
    void TearDown() override
    {
        TheSongLibrary().SetLocked(false);
        TheSongLibrary().Close();
        MessageBoxTestMode::Clear();
    }
    // Creates a current library at path and opens it as the program's library.
    void OpenNewLibrary()
    {
        ASSERT_TRUE(CreateSongLibraryFile(path));
        OpenLibraryAt(path);
    }
    void OpenLibraryAt(const wxString& file)
    {
        TheSongLibrary().SongLibraryPath = file;
        UpgradeSongLibrarySchema(false);
        ASSERT_TRUE(TheSongLibrary().SongLibraryReady);
    }
    CDbSession& Lib() { return TheSongLibrary().SongLibrarySession; }

    wxString dir, path;
};

// "name type" of each column of a table, in order.
inline std::vector<std::string> ColumnsOf(CDbSession& s, const char* table)
{
    std::vector<std::string> cols;
    CDbStatement q(s, std::string("SELECT name, type FROM pragma_table_info('") + table + "')");
    while (q.Step()) cols.push_back(q.ColumnUtf8(0) + " " + q.ColumnUtf8(1));
    return cols;
}

inline std::set<std::string> IndexesOf(CDbSession& s, const char* table)
{
    std::set<std::string> names;
    CDbStatement q(s, "SELECT name FROM sqlite_master WHERE type='index' AND tbl_name=? AND sql IS NOT NULL");
    q.Bind(1, table);
    while (q.Step()) names.insert(q.ColumnUtf8(0));
    return names;
}

inline int64_t CountRows(CDbSession& s, const std::string& sql, const CDbParams& params = {})
{
    CDbStatement q(s, sql);
    q.BindAll(params);
    return q.Step() ? q.ColumnInt64(0) : -1;
}

// A file's bytes ("<missing>" when it cannot be read), and a file written with bytes.
inline std::string ReadTestFile(const wxString& file)
{
    std::string s;
    FILE* f = std::fopen(file.utf8_str(), "rb");
    if (!f) return "<missing>";
    char b[4096];
    size_t n;
    while ((n = std::fread(b, 1, sizeof b, f)) > 0) s.append(b, n);
    std::fclose(f);
    return s;
}

inline void WriteTestFile(const wxString& file, const std::string& bytes)
{
    FILE* f = std::fopen(file.utf8_str(), "wb");
    ASSERT_TRUE(f);
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

// Saves a one-stanza song (song id "U-" + title) in the groups; its record.
inline int SaveTestSong(const wxString& title, const std::vector<wxString>& groups)
{
    CLyricItem song;
    song.SongTitle = title;
    song.SetTitle(title);
    song.SongID = "U-" + title;
    song.Groups = groups;
    CVerse10WithText stanza(1, SlideVerse);
    stanza.Text = "Words of " + title;
    song.Content.push_back(stanza);
    CVerse slide(SlideVerse);
    slide.Number = 1;
    slide.Text = stanza.Text;
    song.Slides.Add(slide);
    EXPECT_TRUE(SaveSongToLibrary(song, true));
    return FindSongRecord(title, "U-" + title);
}
