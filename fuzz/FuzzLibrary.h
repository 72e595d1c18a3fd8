// Shared by the fuzz targets that read into the song library: a fresh library for every
// input (the empty library is made once and copied), and the import run over a source.
#pragma once

#include "fuzz/FuzzTarget.h"
#include "impex/ImportExportEngine.h"
#include "impex/ImportRun.h"
#include "library/OleDb.h"
#include "library/SongLibrary.h"
#include "library/SongLibrarySchema.h"
#include "platform/MessageBox.h"

#include <wx/init.h>

#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

namespace fuzztarget {

inline wxString WxPath(const std::filesystem::path& path) { return wxString::FromUTF8(path.string()); }

// Opens a new empty song library as the program's library.
inline void OpenFreshLibrary()
{
    namespace fs = std::filesystem;
    static wxInitializer init;
    static const fs::path empty = [] {
        const fs::path made = ScratchFolder() / "empty-library.db";
        if (!CreateSongLibraryFile(WxPath(made)))
            Finding("no empty song library could be made");
        return made;
    }();
    CSongLibraryState& library = TheSongLibrary();
    library.SetLocked(false);
    library.Close();
    const fs::path folder = FreshFolder("library");
    const fs::path file = folder / "Songs4.db";
    fs::copy_file(empty, file);
    library.SongLibraryPath = WxPath(file);
    UpgradeSongLibrarySchema(false);
    if (!library.SongLibraryReady)
        Finding("the empty song library does not open");
    MessageBoxTestMode::Clear();
}

// Imports the source of the kind (files, or a path) into the open library, as the import
// dialog runs it; the engine keeps the result lists.
inline void RunImport(CImportExportEngine& engine, int kind, const std::vector<wxString>& files,
                      const wxString& path = wxString())
{
    engine.Kind = kind;
    engine.IsImport = true;
    engine.Path = path;
    engine.SourceFiles.clear();
    for (const wxString& file : files)
        engine.SourceFiles.Add(file);
    CImportRun run(engine);
    if (run.Prepare())
        run.Run();
    MessageBoxTestMode::Clear();
}

// Every song the engine lists as imported is in the library under the id it was stored
// with, and its stored rows read back.
inline void CheckImportedSongs(const CImportExportEngine& engine)
{
    CDbSession& session = TheSongLibrary().SongLibrarySession;
    for (const wxString& line : engine.ImportedLines) {
        const wxString storedId = line.AfterLast('\t');
        const wxString title = line.BeforeFirst('\t');
        CDbStatement query(session, "SELECT count(*) FROM Songs WHERE SongID=? AND Title=?");
        query.Bind(1, storedId);
        query.Bind(2, title);
        if (!query.Step() || query.ColumnInt(0) < 1)
            Finding("a song listed as imported is not in the library: " + std::string(line.utf8_str()));
    }
}

// Imports the database file as each of the kinds, every song included; each import lists
// only songs it stored.
inline void ImportDatabaseAs(const std::filesystem::path& file, std::initializer_list<int> kinds)
{
    for (int kind : kinds) {
        CImportExportEngine engine;
        engine.ImportAll = true;
        engine.IncludeRestricted = true;
        RunImport(engine, kind, {}, WxPath(file));
        CheckImportedSongs(engine);
        engine.OtherLibrary.reset();
    }
}

} // namespace fuzztarget
