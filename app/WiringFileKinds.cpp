/*
 * Builds the file dialog filters from the application profile, then gives the media classifier the
 * extensions of the same lists. The classifier step reads the finished lists back through
 * GetFileFilterList, so it has to follow BuildFileFilters. InstallFileKinds only stores the
 * service; the lists are built when that service is called.
 */
#include "app/WiringFileKinds.h"

#include "app/ProfileAccess.h"
#include "app/Services.h"
#include "controls/FileKinds.h"
#include "media/MediaClassification.h"

namespace {

// The classifier decides cue types by the same lists the dialogs offer, so a format the
// settings file adds is also recognised when a file is dropped or opened.
void FeedMediaClassifier()
{
    struct Pair {
        MediaExtensionList target;
        FileKindList source;
    };
    const Pair pairs[] = {
        {MediaExtensionList::Graphics, FileKindList::Graphics}, {MediaExtensionList::Text, FileKindList::Text},
        {MediaExtensionList::Video, FileKindList::Video},       {MediaExtensionList::Audio, FileKindList::Audio},
        {MediaExtensionList::Flash, FileKindList::Flash},       {MediaExtensionList::Pdf, FileKindList::Pdf},
        {MediaExtensionList::PowerPoint, FileKindList::PowerPoint},
        {MediaExtensionList::Script, FileKindList::Script},     {MediaExtensionList::OldScript, FileKindList::OldScript},
    };
    for (const Pair& p : pairs) {
        const std::vector<wxString> list = GetFileFilterList(p.source);
        // Only the first entry of a kind's list supplies its extensions; later entries don't reach
        // the classifier. A kind with no entries gets an empty vector, because front() needs at
        // least one element.
        SetMediaExtensions(p.target, list.empty() ? std::vector<wxString>()
                                                  : ParseExtensionPatterns(FilterEntryPatterns(list.front())));
    }
}

} // namespace

void BuildFileDialogFiltersFromSettings()
{
    BuildFileFilters([](const wxString& key, const wxString& def) {
        return GetAppProfile().GetProfileString(kFileFiltersSection, key, def);
    });
    FeedMediaClassifier();
}

void InstallFileKinds()
{
    GetAppServices().BuildFileDialogFilters = [] {
        BuildFileDialogFiltersFromSettings();
        return ServiceStatus::Done;
    };
}
