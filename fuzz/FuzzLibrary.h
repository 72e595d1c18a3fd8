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
#include <utility>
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

// Every song the engine lists as imported is in the library with the title and the id
// it was stored with: its line is that title, a tab, the source id, a tab and that id
// (a title holds what its file gave, a tab too, so the line is matched, not split).
inline void CheckImportedSongs(const CImportExportEngine& engine)
{
    CDbSession& session = TheSongLibrary().SongLibrarySession;
    std::vector<std::pair<wxString, wxString>> stored;
    CDbStatement query(session, "SELECT Title,SongID FROM Songs");
    while (query.Step())
        stored.emplace_back(query.ColumnText(0), query.ColumnText(1));
    for (const wxString& line : engine.ImportedLines) {
        bool found = false;
        for (const auto& [title, id] : stored) {
            if (line.length() < title.length() + id.length() + 2 || !line.StartsWith(title + "\t") ||
                !line.EndsWith("\t" + id))
                continue;
            found = true;
            break;
        }
        if (!found)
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
