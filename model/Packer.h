// The packer: a self-contained copy of a script in a presentation folder, with a copy
// of every media file its cues use and the copied cues pointing at the copies by file
// name. The copying runs on a worker thread; what it shares with the window that shows
// its progress is the job below.
#pragma once

#include "model/ScriptDoc.h"

#include <wx/string.h>

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

class CMediaData;

// The packer's two questions, program-wide; each question starts from choice 0.
struct PackerChoices {
    int MissingMediaChoice = 0;     // 0 find the missing media first, 1 go on without them
    int ExistingFolderChoice = 0;   // 0 another folder, 1 replace modified files, 2 replace everything
};
PackerChoices& ThePackerChoices();

class PackerJob {
public:
    PackerJob();

    // Set before the worker starts, read-only afterwards.
    wxString ScriptName;   // file name of the packed script
    wxString Folder;       // the presentation folder, ending with '/'
    // Where the worker writes, ending with '/': the presentation folder, or while a
    // whole presentation is replaced, the new one being built inside it.
    wxString WorkFolder;
    int ExistingFolderChoice = 0;
    int32_t Locked = 0;
    // Told of the progress (position, range) and once at the end, on the worker.
    std::function<void(int position, int range)> OnProgress;
    std::function<void()> OnFinished;

    std::atomic<bool> Cancel{false};
    std::atomic<bool> UsesDevices{false};
    std::atomic<bool> HasTextCues{false};
    std::atomic<bool> Saved{false};
    std::atomic<bool> Running{false};

    // Paths that could not be packed, each once (letter case ignored).
    void AddNotPacked(const wxString& path);
    std::vector<wxString> GetNotPacked() const;

    // The packed script, built from clones made before the worker starts.
    CScriptDoc Document;

    // The file name in the presentation folder for a source; the same source always
    // gets the same name, two sources never share one. Empty when the source's name
    // cannot be a plain file name.
    wxString TargetNameFor(const wxString& source);

private:
    mutable std::mutex m_lock;
    std::vector<wxString> m_notPacked;
    std::map<wxString, wxString> m_sourceOfTarget;   // target name -> source path
    std::map<wxString, wxString> m_targetOfSource;
};

// Top-level cues whose media are not valid (the missing-media warning counts them).
int CountCuesWithMissingMedia(const CScriptDoc& script);
// On the user-interface thread: clones the script's cues into the job's document (the
// live cues may change while the worker runs) and turns accompaniment tracks into the
// files they resolve to.
void PreparePackerJob(PackerJob& job, const CScriptDoc& script);
// The worker: folder, media, script, then OnFinished. Replacing a whole presentation
// builds the new one in a hidden folder inside the old and swaps it in once the new
// script is saved, so a run that is killed or cancelled leaves the old one whole; what
// such a run left is rolled back or finished by the next run into the same folder.
void PackerThreadProc(std::shared_ptr<PackerJob> job);
// A presentation folder that a pack was killed in the middle of switching holds the old
// script beside some of the new files: rolled back to the old presentation, or finished
// when only the clean-up was left, as the next pack there would. Opening a script does
// it for the script's folder first, so a half-switched folder is never read. A folder a
// pack is working in is left alone.
void MendHalfSwitchedPresentation(const wxString& folder);
// False when cancelled.
bool PackCueMedia(PackerJob& job, CMainItem& cue);
void PackMedia(PackerJob& job, CMainItem& cue, CMediaData& media, int layer);
// Copies when the target is missing or older than the source (its time kept), in 1 MB
// pieces through a temporary file; a cancel leaves no partial target.
bool CopyIfNewer(const wxString& source, const wxString& target, const std::atomic<bool>* cancel = nullptr);
// After packing: the open script's file sources that do not exist go to NotPacked.
void CheckMissingMediaAfterPacking(PackerJob& job, const CScriptDoc& script);
// The completion text of the packing-complete dialog.
wxString BuildPackerCompletionText(const PackerJob& job);

// The default script name: the file name of the script's path, else its title, with
// ".cvk" added when it has no extension.
wxString DefaultPackedScriptName(const CScriptDoc& script);
// Whether two folders are the same folder (links resolved).
bool IsSameFolder(const wxString& a, const wxString& b);
// Folders whose whole contents the packer must never replace: a root folder, "/", the
// home folder, the user data folder and the program folder.
bool IsProtectedPackerFolder(const wxString& folder, const std::vector<wxString>& protectedFolders);
// Whether the folder is the root of a drive: "/" or the top of a mounted file system
// (a memory stick's folder is its drive's root).
bool IsDriveRootFolder(const wxString& folder);
// Whether the folder exists and holds anything.
bool FolderHasContents(const wxString& folder);
// Adds '/' when missing.
wxString WithTrailingSeparator(const wxString& folder);
