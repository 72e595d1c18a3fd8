/*
 * Answers the cue box's questions about tabs, pages and view modes from plain values, and keeps no
 * state between calls. The tab rules build on each other: being current asks whether the tab is
 * shown, which asks whether it is available, and all three read the same ComponentQuery. The
 * notification planner only returns a list of steps for its caller to run. Two functions change
 * the cue they are given: one adds missing title and blank pages to a song's stanza list, the
 * other reloads a slide show's file.
 */
#include "cueeditor/box/CueBoxRules.h"

#include "base/GlobalHelpers.h"
#include "model/Item.h"
#include "model/LyricItem.h"
#include "model/MediaItem.h"

namespace {

bool IsControlCue(int cueType)
{
    return cueType == CueTypeScriptControl || cueType == CueTypeSoundControl;
}

} // namespace

int ComponentPage(ComponentKind kind)
{
    // The table follows the ComponentKind order, not the page numbers: ComponentStage is kind 5
    // but page 2. The last two kinds share PageControl, so a page number alone does not tell them
    // apart.
    static constexpr int kPages[kComponentCount] = {PageCue, PageForeground, PageBackground, PageSoundtrack,
                                                    PageCommand, PageStage, PageData, PageControl, PageControl};
    return kPages[kind];
}

int ComponentButtonId(ComponentKind kind)
{
    return 8000 + ComponentPage(kind);
}

unsigned ComponentCaptionId(ComponentKind kind)
{
    // The control pages' tabs read "Command" as the Command page's does.
    static constexpr unsigned kIds[kComponentCount] = {51835, 41763, 41764, 41765, 232, 60123, 60122, 232, 232};
    return kIds[kind];
}

wxString ComponentCaption(ComponentKind kind)
{
    return LoadResString(ComponentCaptionId(kind));
}

bool ComponentEnabled(const ComponentQuery& q)
{
    // Without an edited copy the cue type is ignored and the answer is true.
    return !(q.hasCopy && IsControlCue(q.cueType));
}

// Combines the enabled flag with tests on the cue type and on a multiple selection. A single sound
// cue, for example, gets the Cue, Soundtrack and Command tabs.
bool IsComponentAvailable(ComponentKind kind, const ComponentQuery& q)
{
    const bool enabled = ComponentEnabled(q);
    const int type = q.cueType;
    const bool copy = q.hasCopy;
    switch (kind) {
    // This case does not ask for the enabled flag, so control cues keep the Cue tab beside their
    // own control tab.
    case ComponentCue: return copy && type != CueTypeKey;
    case ComponentForeground:
        return enabled && !(copy && type == CueTypeSound) && (!q.multiple || q.isTextItem);
    case ComponentStage: return enabled && !(copy && type == CueTypeSound) && !q.multiple;
    case ComponentBackground: return enabled && !(copy && type == CueTypeSound);
    case ComponentSoundtrack: return enabled && !(copy && type == CueTypeKey);
    case ComponentCommand: return enabled && !(copy && type == CueTypeKey) && !q.multiple;
    case ComponentData: return enabled && copy && type == CueTypeLyric && !q.multiple;
    case ComponentSoundControl: return copy && type == CueTypeSoundControl && !q.multiple;
    case ComponentScriptControl: return copy && type == CueTypeScriptControl && !q.multiple;
    }
    // A value outside the enumeration ends here and counts as unavailable.
    return false;
}

bool IsComponentShown(ComponentKind kind, const ComponentQuery& q)
{
    if (!IsComponentAvailable(kind, q))
        return false;
    const int page = ComponentPage(kind);
    // ChooseViewMode names the same three pages. Keep both lists in step, or a cue could open on a
    // page whose tab is hidden.
    if (page == PageStage || page == PageCommand || page == PageData)
        return q.viewMode != ViewSimple;
    return true;
}

bool IsComponentCurrent(ComponentKind kind, const ComponentQuery& q)
{
    // Both control kinds compare equal to page -1, but the cue type test in IsComponentAvailable
    // lets at most one of them through.
    return IsComponentShown(kind, q) && q.currentPage == ComponentPage(kind);
}

std::vector<ComponentKind> ShownComponents(const ComponentQuery& q)
{
    std::vector<ComponentKind> shown;
    for (ComponentKind kind : kComponentOrder)
        if (IsComponentShown(kind, q))
            shown.push_back(kind);
    return shown;
}

int ChoosePageForCue(int cueType, int page)
{
    if (cueType == CueTypeScriptControl)
        return PageControl;
    if (cueType == CueTypeSoundControl && page != PageCue)
        return PageControl;
    // Other cues keep the page asked for, without a check that its tab is shown.
    return page;
}

int ChooseViewMode(int cueType, int present, int requested, int page)
{
    if (IsControlCue(cueType))
        return ViewAdvanced;
    int mode = present;
    // A valid request replaces the present mode before the page is considered: present 2,
    // requested 0 on PageCommand gives 0 here and is then raised to 1.
    if (requested >= ViewSimple && requested <= ViewAdvanced)
        mode = requested;
    if (mode == ViewSimple && (page == PageStage || page == PageCommand || page == PageData))
        mode = ViewStandard;
    if (mode < ViewSimple || mode > ViewAdvanced)
        mode = ViewSimple;
    return mode;
}

bool IsDvdCue(CMainItem& cue)
{
    // The media test must come before the static_cast below, which checks nothing itself.
    if (cue.GetCueType() != CueTypeVideo || !cue.IsMediaItem())
        return false;
    auto& media = static_cast<CMediaItem&>(cue);
    return media.Foreground.SourceType == kSourceDvd || media.GetCurrentBackgroundData().SourceType == kSourceDvd;
}

int ListUnlistedTitleAndBlankPages(CLyricItem& song)
{
    int added = 0;
    for (int i = 0; i < song.Slides.GetSize(); ++i) {
        const CVerse& page = song.Slides[i];
        int position = 0;
        // The look-up runs on the list as earlier insertions left it; when it finds no entry,
        // position holds the place where the new one goes.
        if (!page.IsTitleOrBlank() || page.Sub != 0 || FindVerse10Position(song.Content, page, position))
            continue;
        // The list stays ordered by type and number, as every look-up in it expects.
        song.Content.insert(song.Content.begin() + position, CVerse10WithText(page.Number, page.SlideType));
        ++added;
    }
    return added;
}

int ParseStoredViewMode(const wxString& stored)
{
    long value = 0;
    // " 2 " gives 2, while "3", "abc" and empty text all give ViewSimple.
    if (!stored.Strip(wxString::both).ToLong(&value) || value < ViewSimple || value > ViewAdvanced)
        return ViewSimple;
    return static_cast<int>(value);
}

// Turns the flag bits into steps whose order is fixed by the order of the tests, not by the bit
// values. Flags 0x8001 give RefreshPreview, RefreshTree, RefreshAll, EnablePlay, MarkModified. A
// step can occur twice, such as RefreshPreview when refresh and reload are both set.
std::vector<NotifyStep> PlanPageNotification(unsigned flags)
{
    std::vector<NotifyStep> steps;
    // Stopping the media excludes all other steps, even EnablePlay and MarkModified.
    if (flags & NotifyStopMedia) {
        steps.push_back(NotifyStep::StopMedia);
        return steps;
    }
    if (flags & (NotifyRepaginate | NotifyRepaginateAlways))
        steps.push_back(NotifyStep::Repaginate);
    if (flags & NotifyRefresh) {
        if (!(flags & NotifyNoPreview))
            steps.push_back(NotifyStep::RefreshPreview);
        if (flags & NotifyTree)
            steps.push_back(NotifyStep::RefreshTree);
        steps.push_back((flags & NotifyLight) ? NotifyStep::RefreshLight : NotifyStep::RefreshAll);
    }
    // A reload already ends in a content refresh, so it takes precedence over
    // NotifyContentRefresh; NotifyTree has no effect in this branch.
    if (flags & NotifyReloadContent) {
        if (!(flags & NotifyNoPreview))
            steps.push_back(NotifyStep::RefreshPreview);
        steps.push_back(NotifyStep::ReloadSlides);
        steps.push_back(NotifyStep::ContentRefresh);
    } else if (flags & NotifyContentRefresh) {
        steps.push_back(NotifyStep::ContentRefresh);
        if (flags & NotifyTree)
            steps.push_back(NotifyStep::RefreshTree);
    }
    if (flags & NotifyCaption)
        steps.push_back(NotifyStep::Caption);
    if (flags & NotifyTextStyle)
        steps.push_back(NotifyStep::TextStyle);
    if (flags & NotifyPageFormat)
        steps.push_back(NotifyStep::PageFormat);
    if (flags & NotifyEffects)
        steps.push_back(NotifyStep::Effects);
    if (flags & (NotifyMarkIn | NotifyMarkOut)) {
        // With both mark flags set, only MarkIn is planned.
        steps.push_back((flags & NotifyMarkIn) ? NotifyStep::MarkIn : NotifyStep::MarkOut);
        steps.push_back(NotifyStep::CheckInOut);
        steps.push_back(NotifyStep::RefreshComponents);
    }
    if (flags & NotifySlidePicture) {
        steps.push_back(NotifyStep::SlidePicture);
        steps.push_back(NotifyStep::RefreshComponents);
    }
    steps.push_back(NotifyStep::EnablePlay);
    if (!(flags & NotifyNotModified))
        steps.push_back(NotifyStep::MarkModified);
    return steps;
}

bool ReloadSlideShowFile(CMediaItem& cue)
{
    if (cue.GetCueType() != CueTypePowerPoint || cue.Foreground.SourceType != kSourceFile)
        return false;
    // The box asks again after every edit of the stage format too: a file unchanged since
    // the cue took its slides gives the same slides, and opening it again would throw away
    // what the user set on them (the slide range, skipped slides, each slide's own media).
    if (!cue.HasSourceFileChanged())
        return false;
    // Read before SetContent replaces the slides, as it is needed afterwards.
    const int page = cue.CurrentPage;
    // The path is copied: opening the file sets the foreground anew.
    const wxString path = cue.Foreground.Path;
    cue.SetContent(path, kSourceFile);
    // If page 7 was current and the new show has 5 slides, the result is -1, no current page.
    cue.SetCurrentPage(page >= 0 && page < cue.GetPageCount() ? page : -1);
    return true;
}

// Translates notification bits into pagination bits, whose values differ: 0x200 becomes 2, while
// 0x80000 stays as it is. Both together give 0x80002, neither gives 0.
int RepaginateFlagsForNotify(unsigned flags)
{
    int paginate = 0;
    if (flags & NotifyRepaginate)
        paginate |= 2;
    if (flags & NotifyRepaginateAlways)
        paginate |= 0x80000;
    return paginate;
}
