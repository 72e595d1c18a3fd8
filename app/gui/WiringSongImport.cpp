#include "app/gui/WiringSongImport.h"

#include "app/gui/SettingsPage.h"
#include "controls/gui/FileDialogs.h"
#include "impex/ImportExportEngine.h"
#include "impex/ImportRun.h"
#include "impex/SongSearchFiles.h"
#include "impex/gui/ImpexExec.h"
#include "impex/gui/ImpexResult.h"
#include "library/SongLibrary.h"

#include <wx/filename.h>

#include <map>

namespace {

// The chooser's filters; the first takes each file by its kind, the others give theirs.
const char* const kSongFileFilter =
    "Song files (*.txt;*.cho;*.chopro;*.pro;*.usr;*.db;*.mdb)|*.txt;*.cho;*.chopro;*.chordpro;*.crd;*.pro;*.usr;*.db;*.mdb|"
    "ChordPro files (*.cho;*.chopro;*.pro)|*.cho;*.chopro;*.chordpro;*.crd;*.pro|"
    "Song text files (*.txt)|*.txt|"
    "SongSelect files (*.txt;*.usr)|*.txt;*.usr|"
    "Song libraries (*.db;*.mdb)|*.db;*.mdb||";
constexpr int kFilterKinds[] = {-1, IMPEX_CHORDPRO, IMPEX_SONG_TEXT_FILE, IMPEX_SONG_SEARCH, -1};

bool IsLibraryKind(int kind) { return kind == IMPEX_LIBRARY_V4 || kind == IMPEX_LIBRARY_V3 || kind == IMPEX_LIBRARY_V2; }

void Append(wxArrayString& to, const wxArrayString& from)
{
    for (const wxString& line : from) to.Add(line);
}

} // namespace

void RunSongImportFromFiles(wxWindow* mainWindow)
{
    CSongLibraryState& library = TheSongLibrary();
    if (!IsSongLibraryAvailable(SONGLIB_READY | SONGLIB_WRITABLE)) return;
    CSPFileDialog chooser(true, wxString(), wxString(), OFN_HIDEREADONLY | OFN_FILEMUSTEXIST | OFN_ALLOWMULTISELECT,
                          kSongFileFilter, mainWindow);
    chooser.SetDialogTitle("Import Songs");
    chooser.SetInitialFolder(wxFileName(library.SongLibraryPath).GetPath());
    if (chooser.DoModal() != wxID_OK) return;
    const int filter = chooser.GetFilterIndex();
    const int chosenKind = filter >= 1 && filter <= int(std::size(kFilterKinds)) ? kFilterKinds[filter - 1] : -1;

    // An import the user starts reads the footer lines of song-search texts by their place.
    SongSearchDownloadMode = false;
    std::map<int, wxArrayString> files;
    std::vector<std::pair<int, wxString>> libraries;
    const wxFileName own(library.SongLibraryPath);
    for (const wxString& path : chooser.GetPathNames()) {
        // The open library is never its own source.
        if (wxFileName(path).SameAs(own)) continue;
        const int byFile = SongSourceKindOfFile(path);
        const int kind = chosenKind >= 0 && !IsLibraryKind(byFile) ? chosenKind : byFile;
        if (IsLibraryKind(kind))
            libraries.emplace_back(kind, path);
        else
            files[kind].Add(path);
    }

    CImportExportEngine results;
    auto run = [&](CImportExportEngine& engine) {
        engine.IsImport = true;
        engine.CallerMode = 1;
        engine.LibraryPath = library.SongLibraryPath;
        CImpexExec exec(&engine, false, mainWindow);
        exec.DoModal();
        Append(results.ImportedLines, engine.ImportedLines);
        Append(results.RestrictedLines, engine.RestrictedLines);
        Append(results.SkippedLines, engine.SkippedLines);
        Append(results.FailedLines, engine.FailedLines);
    };
    for (const auto& [kind, paths] : files) {
        CImportExportEngine engine;
        engine.Kind = kind;
        engine.SourceFiles = paths;
        run(engine);
    }
    for (const auto& [kind, path] : libraries) {
        CImportExportEngine engine;
        engine.Kind = kind;
        engine.Path = path;
        run(engine);
    }
    if (files.empty() && libraries.empty()) return;
    CImpexResult dialog(results, mainWindow);
    dialog.ShowModal();
    if (!results.ImportedLines.empty() && mainWindow)
        PostMessageEvent(mainWindow, EVT_SONG_LIBRARY_CHANGED, ID_SONG_LIBRARY_CHANGED_MESSAGE, 2);
}
