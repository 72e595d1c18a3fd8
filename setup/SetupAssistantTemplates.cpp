/*
 * Turns old cue template files into new ones, one cue type at a time. ConvertTemplates lists the
 * files whose names fit a type and hands each to ConvertTemplateFile, which opens it as a script,
 * adjusts its single cue, looks for missing media and saves it under a new name. One
 * MissingMediaState is set up once and shared by the whole run, so a cancelled search stays
 * cancelled for the files that follow.
 */
#include "setup/SetupAssistantTemplates.h"

#include "model/CueTemplates.h"
#include "model/MediaItem.h"
#include "model/MediaLocation.h"
#include "model/ScriptDoc.h"
#include "platform/Paths.h"
#include "setup/PreviousVersion.h"
#include "setup/SetupAssistantHooks.h"

#include <wx/dir.h>

#include <algorithm>
#include <ctime>

const std::vector<int>& ConvertedTemplateCueTypes()
{
    static const std::vector<int> types = {0, 1, 2, 3, 4, 5, 7, 8, 9, 13, 14, 17};
    return types;
}

void PrepareTemplateMediaSearch(MissingMediaState& folders, const wxString& oldDataFolder,
                                const CCancelSignal* cancel)
{
    // No folder search and no dialog: the old data folder is the only place looked in.
    folders.silent = true;
    folders.searchFolders.clear();
    folders.volumes.clear();
    // The old folder's path is copied into the callback, but the cancel signal is held by pointer
    // and must outlive the folders state.
    folders.callback = [oldDataFolder, cancel](const wxString& missing, wxString& found) {
        return FindFileRecursive(oldDataFolder, Paths::FileNameOf(missing), found, cancel);
    };
}

bool ConvertTemplateFile(int cueType, MissingMediaState& folders, const wxString& newFolder, const wxString& oldPath)
{
    CScriptDoc document(true);
    if (!document.OnOpenDocument(oldPath) || document.Cues.GetSize() != 1)
        return false;
    CMainItem* cue = document.CueAt(0);
    // The file was picked by its name alone; the type stored in the cue decides.
    if (!cue || cue->GetCueType() != cueType)
        return false;
    auto* media = dynamic_cast<CMediaItem*>(cue);
    const int64_t now = static_cast<int64_t>(std::time(nullptr));
    if (cueType == CueTypeLyric && media) {
        if (media->FGTransition == 0) {
            media->FGTransition = 1;
            media->FGTransitionSpeed = 100;
            cue->ModificationTime = now;
        }
        for (int i = 0; i < media->Slides.GetSize(); ++i) {
            CMediaData& background = media->Slides[i].Background;
            if (background.SourceType != kSourceInheritCue) {
                background.SetSourceType(kSourceInheritCue);
                // The time is stamped only when a value changes, so a lyric cue that already fits
                // keeps its old one.
                cue->ModificationTime = now;
            }
        }
    }
    if (cueType != CueTypeScriptControl && cueType != 14 && media && !folders.cancelled) {
        CMissingMediaSearch search(folders);
        media->FindMissingMedia(search);
        // Cancelling ends only the searching: this file and the later ones are still converted,
        // with their media references left as they are.
        folders.cancelled = folders.cancelled || search.Stopped;
    }
    bool saved = false;
    if (!folders.templateDeleted) {
        cue->Title += "-V3";
        // A file "Hymn.cvt" is saved as "Hymn-V3.cvt" in the new folder.
        saved = document.OnSaveDocument(Paths::WithTrailingSeparator(newFolder) +
                                         Paths::StripExtension(Paths::FileNameOf(oldPath)) + "-V3.cvt");
    }
    document.OnCloseDocument();
    return saved;
}

void ConvertTemplates(const wxString& oldFolder, const wxString& newFolder, const wxString& oldDataFolder,
                      const CCancelSignal* cancel)
{
    // Each cue type is read with the application's templates folder on the old folder, so
    // the templates' own relative paths resolve there; on every way out it ends on the new.
    const auto& setTemplatesFolder = GetSetupAssistantHooks().setTemplatesFolder;
    // Set up ahead of the first return, so that a missing old folder also leaves the application
    // on the new one.
    struct EndOnNewFolder {
        const std::function<void(const wxString&)>& set;
        const wxString& folder;
        ~EndOnNewFolder()
        {
            if (set)
                set(folder);
        }
    } endOnNewFolder{setTemplatesFolder, newFolder};
    if (oldFolder.empty() || !wxDir::Exists(oldFolder))
        return;
    MissingMediaState folders;
    PrepareTemplateMediaSearch(folders, oldDataFolder, cancel);
    for (int cueType : ConvertedTemplateCueTypes()) {
        if (setTemplatesFolder)
            setTemplatesFolder(oldFolder);
        const wxString mask = Paths::FileNameOf(TemplateFileNameIn(Paths::WithTrailingSeparator(oldFolder), cueType,
                                                                   "*", false));
        wxArrayString names;
        wxDir folder(oldFolder);
        wxString name;
        // The names are gathered before any conversion, so files saved meanwhile cannot disturb
        // the listing; sorting then gives a fixed order.
        for (bool more = folder.GetFirst(&name, wxEmptyString, wxDIR_FILES); more; more = folder.GetNext(&name))
            if (MatchesFilePattern(name, mask))
                names.push_back(name);
        names.Sort();
        for (const wxString& file : names) {
            ConvertTemplateFile(cueType, folders, newFolder, Paths::Join(oldFolder, file));
            // These marks belong to one file. A templateDeleted left set would keep every later
            // file from being saved.
            folders.changed = folders.soundtrackChanged = false;
            folders.templateDeleted = false;
        }
    }
}
