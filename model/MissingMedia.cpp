/*
 * Supplies the wording for the missing-media dialog, puts the user's answer into a cue, and runs
 * the search over a whole script. SearchScriptMissingMedia passes one state through the cues;
 * AcceptMissingMediaReplacement adds the chosen path and its folder to that state, from where
 * later lookups draw on them. The dialogs themselves are reached through one shared set of hooks,
 * and an action whose hook is not set is skipped. Replacing a layer by hand works on a copy of the
 * cue until a path has been chosen.
 */
#include "model/MissingMedia.h"

#include "base/GlobalHelpers.h"
#include "media/DvdDrives.h"
#include "media/MediaData.h"
#include "model/CueTemplates.h"
#include "model/ItemFactory.h"
#include "model/LyricItem.h"
#include "model/MediaItem.h"
#include "model/MediaLocation.h"
#include "model/ScriptDoc.h"
#include "model/SectionItem.h"

#include <wx/filefn.h>
#include <wx/filename.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

namespace {

wxString FolderPart(const wxString& path)
{
    const size_t cut = path.find_last_of(wxS("/\\"));
    return cut == wxString::npos ? wxString() : path.Left(cut + 1);
}

wxString LayerName(int layer)
{
    switch (layer) {
    case kLayerForeground: return LoadResString(41763);
    case kLayerBackground: return LoadResString(41764);
    default: return LoadResString(41765);
    }
}

// The current page counted from 1; a database cue does not count the blank pages that
// continue a stanza.
int DisplayedPageNumber(const CMainItem& cue)
{
    const auto* media = dynamic_cast<const CMediaItem*>(&cue);
    if (!media || !cue.IsDBItem())
        return cue.CurrentPage + 1;
    int number = 1;
    // Counts the pages before the current one that are no blank continuation. On page index 3 with
    // a blank at index 1, slides 0 and 2 count, which gives 3 instead of 4.
    for (int i = 0; i < cue.CurrentPage && i < media->Slides.GetSize(); ++i)
        if (!media->Slides[i].IsBlankSub1())
            ++number;
    return number;
}

} // namespace

wxString FormatMissingMediaPrompt(int count, unsigned singularId, unsigned pluralId, const wxString& document)
{
    // A count of 0 takes the singular texts as well. Both calls must use the same limit, or the
    // noun and the sentence around it would disagree.
    const wxString what = wxString::Format("%d %s", count, LoadResString(count < 2 ? singularId : pluralId));
    return FormatResString(count < 2 ? 32939 : 32930, {what, document});
}

wxString MissingMediaPlace(int kind, const CMainItem& cue)
{
    switch (kind) {
    case kMissingPlaceScript: return LoadResString(51776) + " " + wxString::Format("%d", cue.Index + 1);
    case kMissingPlaceCueDeck: return LoadResString(63251);
    case 2:
    // Kinds 2 and 3 are shown as the numbers 1 and 2.
    case 3: return wxString::Format(LoadResString(50215), kind - 1);
    case 4: return LoadResString(191);
    case 5: return LoadResString(192);
    case 6: return LoadResString(193);
    case 7: return LoadResString(41797);
    case 8: return LoadResString(41790);
    case 9: return LoadResString(41793);
    case kMissingPlaceTemplates: return GetCueTypeName(cue.GetCueType()) + LoadResString(63252);
    case kMissingPlaceSongLibrary: return LoadResString(51940);
    default: return wxString();
    }
}

wxString MissingMediaDescription(int kind, const CMainItem& cue)
{
    wxString text;
    if (kind == kMissingPlaceSongLibrary) {
        const auto* song = dynamic_cast<const CLyricItem*>(&cue);
        text = song ? song->SongTitle + ", " + song->Author : cue.GetName();
    } else if (kind == kMissingPlaceTemplates) {
        text = cue.Template;
    } else {
        text = cue.GetName();
    }
    // A negative page adds no page number.
    if (cue.HasSubItems() && cue.CurrentPage >= 0)
        text << ", " << LoadResString(769) << " " << DisplayedPageNumber(cue);
    return text;
}

wxString MissingMediaUsageText(int layer, int kind, const CMainItem& cue)
{
    // Text 41801 has to take three strings: layer, place and description, passed in this order.
    return wxString::Format(LoadResString(41801), LayerName(layer), MissingMediaPlace(kind, cue),
                            MissingMediaDescription(kind, cue));
}

// Returns a reference, so writing through it changes the layer's data itself. A layer that is
// neither foreground nor background is taken as the soundtrack.
CMediaData& MissingMediaLayerData(CMediaItem& cue, int layer)
{
    switch (layer) {
    case kLayerForeground: return cue.Foreground;
    case kLayerBackground: return cue.GetCurrentBackgroundData();
    default: return cue.GetCurrentSoundtrackData();
    }
}

void AssignMissingMediaLayer(CMediaItem& cue, int layer, const wxString& path)
{
    CMediaData& data = MissingMediaLayerData(cue, layer);
    // A disc that stays a disc gets just the new path and keeps its other data. An ordinary file
    // chosen for a disc goes on below and turns the layer into a file source.
    if (data.SourceType == kSourceDvd && IsDvdSourcePathForm(path)) {
        data.Path = path;
        return;
    }
    if (layer == kLayerForeground)
        cue.SetContent(path, kSourceFile);
    else
        MissingMediaLayerData(cue, layer).SetSource(path, kSourceFile, &cue, layer);
}

void AcceptMissingMediaReplacement(MissingMediaState& state, CMediaItem& cue, int layer, const wxString& missing,
                                   const wxString& chosen, bool stopPrompting)
{
    // The first answer for a path stands for the rest of the search.
    state.replacements.emplace(missing, chosen);
    // Files that were moved along with this one can now be found by the index. A path without a
    // separator gives an empty folder, which AddSearchFolder ignores.
    AddSearchFolder(state.searchFolders, FolderPart(chosen));
    // A file the media dialog put in place already keeps the marks chosen with it.
    if (MissingMediaLayerData(cue, layer).Path != chosen)
        AssignMissingMediaLayer(cue, layer, chosen);
    state.changed = true;
    if (layer == kLayerSoundtrack)
        state.soundtrackChanged = true;
    // Later files that are found are then taken without a question; those not found still bring up
    // the dialog unless the search is silent.
    if (stopPrompting)
        state.ask = false;
}

wxString MissingMediaCancelCaption(int kind, int language)
{
    const bool templ = kind == kMissingPlaceTemplates;
    if (language == LANGUAGE_SPANISH)
        return LoadResString(templ ? 759 : 50218);
    return LoadResString(templ ? 63253 : 63254);
}

// Both checks come before the removal, and `reason` is filled only on failure. The folder
// comparison needs the store's folder to end in a separator, because FolderPart keeps the last
// one: "/t/a.x" gives "/t/".
bool DeleteCueTemplateFile(const CMainItem& templ, wxString& reason)
{
    const wxString& name = templ.Template;
    const CCueTemplateStore& store = TheCueTemplates();
    const wxString folder = store.GetTemplatesFolder();
    const wxString path = store.GetTemplateFileName(templ.GetCueType(), name);
    // The name comes from a file: it must not lead out of the template folder, and the
    // file must lie directly in it whatever the name became.
    if (name.empty() || name.find_first_of(wxS("/\\")) != wxString::npos || name.Contains("..") ||
        folder.empty() || FolderPart(path) != folder) {
        reason = FormatResString(63255, {name});
        return false;
    }
    if (std::remove(path.utf8_str()) != 0) {
        reason = FormatResString(63256, {path, wxString::FromUTF8(std::strerror(errno))});
        return false;
    }
    return true;
}

// Created on the first call and shared from then on; the reference lets callers set hooks that
// later calls see.
MissingMediaHooks& GetMissingMediaHooks()
{
    static MissingMediaHooks hooks;
    return hooks;
}

bool ReplaceMediaSource(CMediaItem& cue, int layer)
{
    if (!GetMissingMediaHooks().chooseLayerMedia)
        return false;
    std::unique_ptr<CMainItem> copy = CloneItem(cue);
    auto* work = dynamic_cast<CMediaItem*>(copy.get());
    if (!work)
        return false;
    // The hook must see the same page, since the background and soundtrack come from the getters
    // for the current one.
    work->SetCurrentPage(cue.CurrentPage);
    wxString path;
    if (!GetMissingMediaHooks().chooseLayerMedia(*work, layer, path) || path.empty())
        return false;
    const CMediaData& chosen = MissingMediaLayerData(*work, layer);
    CMediaData& target = MissingMediaLayerData(cue, layer);
    target.CopyFrom(chosen);
    target.SetSource(path, kSourceFile, &cue, layer);
    // Set after SetSource, so that the marks chosen in the dialog are the ones that remain
    // whatever SetSource does to them.
    target.PlayFrom = chosen.PlayFrom;
    target.PlayTo = chosen.PlayTo;
    target.PiconMark = chosen.PiconMark;
    return true;
}

bool ReplaceSoundtrackMedia(CMediaItem& cue)
{
    return ReplaceMediaSource(cue, kLayerSoundtrack);
}

bool SearchScriptMissingMedia(CMainScriptDoc& script, MissingMediaState& state, const std::function<void()>& step)
{
    CMissingMediaSearch search(state);
    bool changed = false;
    auto searchCue = [&](CMainItem* cue) {
        auto* media = dynamic_cast<CMediaItem*>(cue);
        if (!media || media->HasValidMedia(0))
            return;
        media->FindMissingMedia(search);
        // Joined with the earlier value, so one replacement is enough to mark the script as
        // modified, even if the user cancels afterwards.
        changed = changed || search.PictureReplaced || search.SoundtrackReplaced;
    };
    for (int i = 0; i < script.Cues.GetSize() && !state.cancelled && !search.Stopped; ++i) {
        auto* cue = dynamic_cast<CMainItem*>(script.Cues.GetAt(i));
        // Sections are opened one level deep: their children are searched, but a section among
        // them is not opened in turn.
        if (auto* section = dynamic_cast<CSectionItem*>(cue)) {
            for (CItem* child : section->Children) {
                if (state.cancelled || search.Stopped)
                    break;
                searchCue(static_cast<CMainItem*>(child));
            }
        } else if (cue) {
            searchCue(cue);
        }
        // Called once for each top-level entry, so a section counts as one step however many
        // children it has.
        if (step)
            step();
    }
    if (changed)
        script.SetModifiedFlag(true);
    return changed;
}

void NotifyScriptOpened(CMainScriptDoc& script)
{
    if (GetMissingMediaHooks().scriptOpened)
        GetMissingMediaHooks().scriptOpened(script);
}
