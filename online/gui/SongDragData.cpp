/*
 * A drag of songs is staged here in three steps: cues and song texts are collected, WriteFiles
 * puts the texts into a fresh folder, and MakeDataObject offers the cues together with the written
 * paths. WriteFiles has to come before MakeDataObject, which only looks at the paths already
 * recorded. The name of the folder in use is shared by the whole program, so that the next drag
 * can remove the previous folder. Folder names carry the process id, by which a later run
 * recognises leftovers.
 */
#include "online/gui/SongDragData.h"

#include "controls/gui/ModalQuestions.h"
#include "model/gui/ItemClipboardGui.h"
#include "online/SongFinderCommands.h"

#include <wx/dataobj.h>
#include <wx/dir.h>
#include <wx/dnd.h>
#include <wx/filename.h>
#include <wx/utils.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const char* const kDragPrefix = "drag-";

wxString& CurrentFolder()
{
    static wxString folder;
    return folder;
}

// The runtime folder is the user's own (0700); without one the temporary folder holds a
// folder of this user.
wxString RuntimeFolder()
{
    // A variable that is set but empty counts as missing; otherwise the drag folder would land in
    // the root of the file system.
    if (const char* runtime = std::getenv("XDG_RUNTIME_DIR"); runtime && *runtime)
        return wxString::FromUTF8(runtime);
    return wxFileName::GetTempDir();
}

bool MakePrivateFolder(const wxString& path)
{
    // An existing folder is fine here, as the base folder is reused by each drag; the checks below
    // decide whether it is acceptable.
    if (::mkdir(path.utf8_str(), 0700) != 0 && errno != EEXIST)
        return false;
    struct stat info {};
    // lstat does not follow links, so a symbolic link under this name is refused, as are a plain
    // file and a folder owned by another user.
    if (::lstat(path.utf8_str(), &info) != 0 || !S_ISDIR(info.st_mode) || info.st_uid != ::getuid())
        return false;
    // mkdir leaves the mode of an existing folder alone, so the rights are set again here.
    return ::chmod(path.utf8_str(), 0700) == 0;
}

void RemoveFolder(const wxString& path)
{
    if (!path.empty() && wxDirExists(path))
        wxFileName::Rmdir(path, wxPATH_RMDIR_RECURSIVE);
}

// Removed at the program's end.
struct OwnFolderCleaner {
    ~OwnFolderCleaner() { RemoveFolder(CurrentFolder()); }
};
OwnFolderCleaner g_cleaner;

bool WriteWhole(const wxString& path, const std::string& bytes)
{
    // The "x" makes opening fail when the file already exists, so nothing is overwritten; this
    // relies on WriteFiles having made the names unique.
    FILE* file = std::fopen(path.utf8_str(), "wbx");
    if (!file)
        return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    // fclose comes first in the expression, so the file is closed even after a short write. Its
    // result counts because buffered bytes may fail to reach the disk only then.
    return std::fclose(file) == 0 && ok;
}

} // namespace

wxString SongDragBaseFolder()
{
    return RuntimeFolder() + wxString::Format("/cantivo-song-drags-%u", static_cast<unsigned>(::getuid()));
}

wxString CurrentSongDragFolder()
{
    return CurrentFolder();
}

void CleanSongDragFolders(bool ownOnly)
{
    if (ownOnly) {
        RemoveFolder(CurrentFolder());
        CurrentFolder().clear();
        return;
    }
    const wxString base = SongDragBaseFolder();
    wxDir dir(base);
    if (!wxDirExists(base) || !dir.IsOpened())
        return;
    wxString name;
    // The names are collected first and removed afterwards, so the folder does not change while
    // wxDir is still walking through it.
    std::vector<wxString> gone;
    for (bool more = dir.GetFirst(&name, wxString(), wxDIR_DIRS); more; more = dir.GetNext(&name)) {
        // drag-<pid>-<n>: a folder of a program still running stays.
        long pid = 0;
        // For "drag-4711-2" this leaves "4711". Signal 0 delivers nothing and only probes the
        // process. Our own id is accepted too, because an earlier process may have had the same
        // one; the folder in use is spared further down.
        const wxString rest = name.AfterFirst('-').BeforeFirst('-');
        if (name.StartsWith(kDragPrefix) && rest.ToLong(&pid) && pid > 0 &&
            (pid == static_cast<long>(::getpid()) || ::kill(static_cast<pid_t>(pid), 0) != 0))
            gone.push_back(base + "/" + name);
    }
    for (const wxString& path : gone)
        if (path != CurrentFolder())
            RemoveFolder(path);
}

void CSongDragData::AddSong(std::unique_ptr<CMainItem> cue, std::string text, const wxString& name)
{
    // The array takes ownership of the cue and the destructor deletes it. Texts and names share an
    // index, but cues do not: AddCue adds a cue without a file.
    Cues.Add(cue.release());
    FileTexts.push_back(std::move(text));
    FileNames.push_back(name);
}

bool CSongDragData::WriteFiles()
{
    FilePaths.clear();
    if (FileTexts.empty())
        return true;
    // The previous drag's folder goes only now, when new files are certain to be attempted; a drag
    // without song texts has returned above and leaves it in place.
    CleanSongDragFolders(true);
    const wxString base = SongDragBaseFolder();
    if (!MakePrivateFolder(base))
        return false;
    static unsigned counter = 0;
    const wxString folder = base + wxString::Format("/%s%ld-%u", kDragPrefix, static_cast<long>(::getpid()), ++counter);
    if (!MakePrivateFolder(folder))
        return false;
    // Recorded before any file is written, so that a partly filled folder is also removed later.
    CurrentFolder() = folder;
    // Uniqueness is worked out on a copy and FileNames keeps the names as given. Two songs of the
    // same name would otherwise collide in WriteWhole.
    std::vector<wxString> names = FileNames;
    MakeFileNamesUnique(names);
    bool ok = true;
    for (size_t i = 0; i < names.size(); ++i) {
        const wxString path = folder + "/" + names[i];
        // One failure does not stop the rest. FilePaths then has fewer entries than FileNames, so
        // their indexes no longer correspond.
        if (WriteWhole(path, FileTexts[i]))
            FilePaths.push_back(path);
        else
            ok = false;
    }
    return ok;
}

std::unique_ptr<wxDataObjectComposite> CSongDragData::MakeDataObject() const
{
    auto data = std::make_unique<wxDataObjectComposite>();
    // The composite owns the objects added to it. The true marks the script as the preferred
    // format.
    data->Add(CreateScriptDataObject(Cues), true);
    if (!FilePaths.empty()) {
        auto* files = new wxFileDataObject;
        for (const wxString& path : FilePaths)
            files->AddFile(path);
        data->Add(files);
    }
    return data;
}

std::function<void(wxDataObjectComposite&, wxWindow*)>& SongDragRunner()
{
    // Returned by reference so that a caller can replace the runner; the replacement then serves
    // all later drags.
    static std::function<void(wxDataObjectComposite&, wxWindow*)> runner = [](wxDataObjectComposite& data,
                                                                              wxWindow* source) {
        wxDropSource drag(data, source);
        RunDragLoop(drag, wxDrag_CopyOnly);
    };
    return runner;
}
