// Shared set-up of the import tests: a fresh library per test, song files written in the
// test, an import run over them, and a look at the rows it wrote.
#pragma once

#include "impex/ImportExportEngine.h"
#include "impex/ImportRun.h"
#include "impex/SongSearchFiles.h"
#include "library/SongLoadSave.h"
#include "library/tests/LibraryTestSupport.h"
#include "model/LyricItem.h"

#include <wx/ffile.h>

#include <spawn.h>
#include <sys/wait.h>

#include <functional>
#include <string>
#include <vector>

extern char** environ;

// Runs a Python script with the interpreter; true when it ended with 0.
inline bool RunPython(const std::string& script, const char* interpreter = "python3")
{
    std::vector<char*> argv{const_cast<char*>(interpreter), const_cast<char*>(script.c_str()), nullptr};
    pid_t pid = 0;
    if (posix_spawnp(&pid, interpreter, nullptr, nullptr, argv.data(), environ) != 0) return false;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A run whose message dispatch the test controls.
class CTestImportRun : public CImportRun {
public:
    using CImportRun::CImportRun;
    std::function<void(CTestImportRun&)> onDispatch;

protected:
    void DispatchMessages() override
    {
        if (onDispatch) onDispatch(*this);
    }
};

class ImpexTest : public LibraryTest {
protected:
    void SetUp() override
    {
        LibraryTest::SetUp();
        OpenNewLibrary();
        SongSearchDownloadMode = true;
    }
    void TearDown() override
    {
        SongSearchDownloadMode = true;
        LibraryTest::TearDown();
    }

    wxString WriteBytes(const wxString& name, const std::string& bytes)
    {
        const wxString file = dir + "/" + name;
        wxFFile f(file, "wb");
        f.Write(bytes.data(), bytes.size());
        f.Close();
        return file;
    }

    // Imports the files as the kind; the engine keeps the results.
    void ImportFiles(CImportExportEngine& engine, int kind, const std::vector<wxString>& files)
    {
        engine.Kind = kind;
        engine.IsImport = true;
        engine.SourceFiles.clear();
        for (const wxString& f : files) engine.SourceFiles.Add(f);
        CTestImportRun run(engine);
        ASSERT_TRUE(run.Prepare());
        run.Run();
    }

    int RecordOf(const wxString& title)
    {
        CDbStatement q(Lib(), "SELECT Record FROM Songs WHERE Title=?");
        q.Bind(1, title);
        return q.Step() ? q.ColumnInt(0) : -1;
    }

    std::string Column(int record, const char* column)
    {
        CDbStatement q(Lib(), std::string("SELECT ") + column + " FROM Songs WHERE Record=?");
        q.Bind(1, record);
        return q.Step() ? q.ColumnUtf8(0) : "<none>";
    }

    // "type:number:text" of each Verses row of the record, in row order.
    std::vector<std::string> Stanzas(int record)
    {
        std::vector<std::string> out;
        CDbStatement q(Lib(), "SELECT Type, Number, Text FROM Verses WHERE Record=? ORDER BY rowid");
        q.Bind(1, record);
        while (q.Step())
            out.push_back(std::to_string(q.ColumnInt(0)) + ":" + std::to_string(q.ColumnInt(1)) + ":" +
                          q.ColumnUtf8(2));
        return out;
    }

    // "type:number" of each PlayOrder row by position, joined by blanks.
    std::string PlayOrder(int record)
    {
        std::string out;
        CDbStatement q(Lib(), "SELECT Type, Number FROM PlayOrder WHERE Record=? ORDER BY POrder");
        q.Bind(1, record);
        while (q.Step())
            out += (out.empty() ? "" : " ") + std::to_string(q.ColumnInt(0)) + ":" + std::to_string(q.ColumnInt(1));
        return out;
    }

    std::vector<std::string> GroupsOf(int record)
    {
        std::vector<std::string> out;
        CDbStatement q(Lib(), "SELECT Groups.Name FROM SongGroups JOIN Groups USING(GroupID) WHERE Record=? "
                              "ORDER BY Groups.Name");
        q.Bind(1, record);
        while (q.Step()) out.push_back(q.ColumnUtf8(0));
        return out;
    }

    int64_t SongCount() { return CountRows(Lib(), "SELECT count(*) FROM Songs"); }
};

struct SourceSong {
    std::string songId, title, ccli;
    bool cp = false;
    std::vector<std::string> groups;
};

// A lyric cue of one verse and its slide, with a note of its own.
inline CLyricItem MakeCue(const wxString& title)
{
    CLyricItem cue;
    cue.SongTitle = title;
    CVerse10WithText stanza(1, SlideVerse);
    stanza.Text = "Cue verse";
    cue.Content.push_back(stanza);
    CVerse slide(SlideVerse);
    slide.Number = 1;
    slide.NoteType = 2;
    cue.Slides.Add(slide);
    return cue;
}

// A source library of the layout with the songs, each with one verse, a play order and a
// cue of its own.
inline wxString MakeSourceLibrary(const wxString& file, bool version4, const std::vector<SourceSong>& songs)
{
    if (version4) {
        EXPECT_TRUE(CreateSongLibraryFile(file));
    } else {
        EXPECT_TRUE(CreateVersion3LibraryFile(file));
    }
    CDbSession s;
    EXPECT_TRUE(OpenJetDatabase(s, file, false));
    CLocalTransaction t(s);
    for (const SourceSong& song : songs) {
        ExecuteSql(s, "INSERT INTO Songs(SongID,Title,Author,CCLI,CP) VALUES(?,?,?,?,?)",
                   {wxString::FromUTF8(song.songId), wxString::FromUTF8(song.title), "Author of it",
                    wxString::FromUTF8(song.ccli), song.cp});
        const int record = int(LastInsertRowId(s));
        ExecuteSql(s, "INSERT INTO Verses(Record,Type,Number,Text) VALUES(?,0,1,?)",
                   {record, wxString::FromUTF8("Verse of " + song.title)});
        ExecuteSql(s, "INSERT INTO PlayOrder(Record,Type,Number,POrder) VALUES(?,0,1,1)", {record});
        for (const std::string& group : song.groups) {
            ExecuteSql(s, "INSERT OR IGNORE INTO Groups(Name) VALUES(?)", {wxString::FromUTF8(group)});
            ExecuteSql(s, "INSERT INTO SongGroups(Record,GroupID) SELECT ?,GroupID FROM Groups WHERE Name=?",
                       {record, wxString::FromUTF8(group)});
        }
        EXPECT_TRUE(WriteCueToSongRecord(MakeCue(wxString::FromUTF8(song.title)), s, record, version4 ? 40 : 30));
    }
    t.Commit();
    return file;
}

inline std::string Utf16Le(const std::string& utf8)
{
    std::string out = "\xFF\xFE";
    const wxString text = wxString::FromUTF8(utf8.data(), utf8.size());
    for (wxUniChar c : text) {
        out += char(c.GetValue() & 0xFF);
        out += char((c.GetValue() >> 8) & 0xFF);
    }
    return out;
}
