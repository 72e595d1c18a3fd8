/*
 * Works out what a preview and media-control engine is to do, mostly as plain functions from
 * values to values. For the host's controls, ReadSelectControlState takes a snapshot of the cue
 * and PlanSelectControls turns it into ordered lists, which Final reads back with the last entry
 * winning. The fade preset source and the registry of item holders are shared by the whole
 * process, the registry under its own lock. Holders must be told through ItemDeleting before their
 * item is deleted.
 */
#include "firing/SelectEngineRules.h"

#include "model/MediaItem.h"

#include <wx/string.h>

#include <algorithm>
#include <cmath>
#include <mutex>

// ---------------------------------------------------------------- volume

int VolumeFromBar(int position, bool vertical)
{
    position = std::clamp(position, 0, 100);
    // Horizontal 75 and vertical 25 both give -2500.
    return vertical ? position * -100 : (position - 100) * 100;
}

// Scales the distance from silence, not the level itself: -2000 at 50 percent is 8000 x 0.5 -
// 10000 = -6000.
int ApplyMasterPercent(int volume, int percent)
{
    if (percent == 100)
        return volume;
    // MulDiv rounds half away from zero.
    const double scaled = static_cast<double>(volume + 10000) * percent / 100.0;
    return static_cast<int>(std::lround(scaled)) - 10000;
}

// With -500 and 80 stored, Set(200, 150) keeps both and answers 9500 x 0.8 - 10000 = -2400.
int CPreviewVolume::Set(int newVolume, int newPercent)
{
    if (newVolume <= 0)
        volume = newVolume;
    if (newPercent <= 100)
        percent = newPercent;
    // The level applied is the one asked for, scaled by the percent in force.
    return ApplyMasterPercent(newVolume <= 0 ? newVolume : volume, percent);
}

// ---------------------------------------------------------------- fades

namespace {
std::function<CFadePreset(int)>& FadeSource()
{
    static std::function<CFadePreset(int)> source;
    return source;
}
} // namespace

void SetFadePresetSource(std::function<CFadePreset(int preset)> source)
{
    FadeSource() = std::move(source);
}

CFadePreset GetFadePreset(int preset)
{
    if (preset < 0 || preset > 2)
        preset = 0;
    // Calling an empty std::function throws, so without a source the default record of 30 tenths
    // is used, which FadeInMs turns into 3000 ms.
    return FadeSource() ? FadeSource()(preset) : CFadePreset{};
}

int FadeInMs(int preset)
{
    return GetFadePreset(preset).fadeIn * 100;
}

int FadeOutMs(int preset)
{
    return GetFadePreset(preset).fadeOut * 100;
}

// ---------------------------------------------------------------- firing

CSelectFire SelectFireFlags(int32_t currentPage)
{
    // Page -1 gives 0x4000 and the request for page 0, page 0 gives no flags, page 3 gives 16; the
    // two flags never come together.
    CSelectFire fire;
    if (currentPage < 0) {
        fire.setFirstPage = true;
        fire.flags |= kSelFireHadNoPage;
        currentPage = 0;
    }
    if (currentPage > 0)
        fire.flags |= kSelFirePastFirstPage;
    return fire;
}

// ---------------------------------------------------------------- pages

std::vector<int> PageListRows(const CMediaItem& item)
{
    std::vector<int> rows;
    const int count = item.Slides.GetSize();
    rows.reserve(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        // Indexes are added in rising order, which the binary search in PageListSelectionRow
        // relies on.
        if (!item.Slides[i].IsBlankSub1())
            rows.push_back(i);
    }
    return rows;
}

int PageListRowOfPage(const CMediaItem& item, int page)
{
    const std::vector<int> rows = PageListRows(item);
    const auto it = std::find(rows.begin(), rows.end(), page);
    return it == rows.end() ? -1 : static_cast<int>(it - rows.begin());
}

int PageListSelectionRow(const CMediaItem& item, int page)
{
    // The same row the filled list selects: the count of listed pages before the page.
    const std::vector<int> rows = PageListRows(item);
    // With page 2 blank among five, the rows are 0, 1, 3, 4: page 2 lands on row 2, which shows
    // page 3, and page 9 counts 4 rows and is held to row 3. The inner maximum keeps the limit at
    // 0, not -1, for an empty list.
    const auto before = std::lower_bound(rows.begin(), rows.end(), std::max(page, 0)) - rows.begin();
    return static_cast<int>(std::min<ptrdiff_t>(before, std::max<ptrdiff_t>(0, std::ssize(rows) - 1)));
}

// ---------------------------------------------------------------- controls

CMediaData* GetLayerMediaOf(CMainItem* item, int layer)
{
    if (!item || !item->IsMediaItem())
        return nullptr;
    auto* media = dynamic_cast<CMediaItem*>(item);
    if (!media)
        return nullptr;
    switch (layer) {
    case kLayerBackground: return &media->GetCurrentBackgroundData();
    case kLayerForeground: return &media->Foreground;
    case kLayerSoundtrack: return &media->GetCurrentSoundtrackData();
    default: return nullptr;
    }
}

bool LayerPlaysOverTime(const CMediaData& media, int itemCueType, int layer)
{
    switch (media.SourceType) {
    case kSourceDvd:
    case kSourceCapture:
        return true;
    case kSourceFile:
    case kSourceBookBack: {
        const int type = media.GetCueTypeForLayer(itemCueType, layer);
        return type == CueTypeVideo || type == CueTypeAnimation || type == CueTypeSound;
    }
    default:
        return false;
    }
}

bool LayerIsAnimation(const CMediaData& media, int itemCueType, int layer)
{
    return media.GetCueTypeForLayer(itemCueType, layer) == CueTypeAnimation;
}

bool CSelectControlPlan::Final(const std::vector<CControlSwitch>& list, int id, bool otherwise)
{
    bool state = otherwise;
    // Runs to the end instead of stopping at the first match, because PlanSelectControls corrects
    // earlier entries with later ones.
    for (const CControlSwitch& entry : list) {
        if (entry.id == id)
            state = entry.on;
    }
    return state;
}

CSelectControlPlan PlanSelectControls(const CSelectControlState& s, bool hasTransport, bool hasPageButtons)
{
    CSelectControlPlan plan;
    // Without a cue the lists stay empty, so Final answers the caller's default, and both toggles
    // stay hidden and disabled.
    if (!s.hasItem)
        return plan;
    if (hasTransport) {
        const bool media = s.mediaCue && s.previewOn && s.layer != kSelNoLayer && s.layerPlaysOverTime;
        const bool timed = media && !s.layerIsCapture;
        auto put = [&plan](std::initializer_list<int> ids, bool on) {
            for (int id : ids)
                plan.available.push_back({id, on});
        };
        put({kSelMute, kSelPosition, kSelPause, kSelPlay, kSelStop}, media);
        // For live capture, media is true and timed false: this line switches Pause and Mute off
        // again and the next one Position, leaving Play and Stop on. If the first list came last,
        // all three would end up on.
        put({kSelPause, kSelPlayFade, kSelPauseFade, kSelStopFade, kSelMute, kSelVolume}, timed);
        put({kSelPosition, kSelElapsed, kSelRemaining}, timed);
        put({kSelInPoint, kSelOutPoint, kSelThumbPoint, kSelInLabel, kSelOutLabel, kSelMarkIn, kSelMarkOut}, timed);
        put({kSelThumbLabel, kSelMarkThumb}, media);
        if (s.layer == kLayerSoundtrack) {
            for (int id : {kSelMarkThumb, kSelThumbPoint, kSelThumbLabel})
                plan.shown.push_back({id, false});
        }
        plan.countFromOne = s.layerIsAnimation;
    }
    if (hasPageButtons) {
        const bool pages = (s.textLike && s.cueType != CueTypeKey) || s.cueType == CueTypePowerPoint ||
                           s.cueType == CueTypePDF;
        const bool enable = s.pageCount > 1 && s.mediaCue && s.previewBoxCheckedOrAbsent;
        for (int id : {kSelFirstPage, kSelPreviousPage, kSelNextPage, kSelLastPage, kSelPageList})
            plan.shown.push_back({id, pages});
        // The page list is shown or hidden with the buttons but has no entry here, so a
        // single-page cue disables only the four buttons.
        for (int id : {kSelFirstPage, kSelPreviousPage, kSelNextPage, kSelLastPage})
            plan.enabled.push_back({id, enable});
    }
    const bool toggles = s.mediaCue && s.cueType != CueTypeSound && s.cueType != CueTypeKey;
    plan.foregroundShown = plan.backgroundShown = toggles;
    plan.foregroundEnabled = s.mediaCue;
    plan.backgroundEnabled = s.mediaCue && s.cueType != CueTypeSound;
    return plan;
}

CSelectControlState ReadSelectControlState(CMainItem* item, int layer, bool previewOn, bool previewBoxCheckedOrAbsent)
{
    CSelectControlState s;
    s.previewOn = previewOn;
    s.previewBoxCheckedOrAbsent = previewBoxCheckedOrAbsent;
    s.layer = layer;
    if (!item)
        return s;
    s.hasItem = true;
    s.mediaCue = item->IsMediaItem();
    s.textLike = item->IsTextItem();
    s.cueType = item->GetCueType();
    s.pageCount = item->GetPageCount();
    // Null for kSelNoLayer or a cue without media; the layer flags then stay false, which switches
    // the transport off.
    if (const CMediaData* media = GetLayerMediaOf(item, layer)) {
        s.layerPlaysOverTime = LayerPlaysOverTime(*media, s.cueType, layer);
        s.layerIsCapture = media->SourceType == kSourceCapture;
        s.layerIsAnimation = LayerIsAnimation(*media, s.cueType, layer);
    }
    return s;
}

uint32_t PreviewShowFlags(uint32_t previewFlags, uint32_t extraFlags, bool backgroundToggleOff,
                          bool foregroundToggleOff)
{
    // A toggle that is off adds its leave-out bit without clearing a show bit, so both can be set:
    // flags 1 with the foreground toggle off gives 9.
    uint32_t flags = previewFlags | extraFlags;
    if (backgroundToggleOff)
        flags |= kSelLeaveOutBackground;
    if (foregroundToggleOff)
        flags |= kSelLeaveOutForeground;
    return flags;
}

uint32_t PreviewCheckRefreshFlags(bool previewOn, int layer)
{
    if (!previewOn)
        return kSelLeaveOutBackground | kSelLeaveOutForeground;
    if (layer == kLayerForeground)
        return kSelShowForeground;
    if (layer == kLayerBackground)
        return kSelShowBackground;
    return 0;
}

CItemChangedSteps ItemChangedSteps(uint32_t flags)
{
    CItemChangedSteps steps;
    // The first matching request wins and the others are dropped: 6 (reload and refresh) only
    // reloads. A reload commits edits only when it also closes the media, so 2 closes, commits and
    // reloads, 18 closes without committing, and 10 reloads with the media left open.
    if (flags & kItemChangedReload) {
        steps.closeMedia = !(flags & kItemChangedKeepMedia);
        steps.commitOnClose = steps.closeMedia && !(flags & kItemChangedKeepEdits);
        steps.reload = true;
    } else if (flags & kItemChangedRefresh) {
        steps.commitEdit = true;
        steps.refresh = true;
    } else if (flags & kItemChangedCommitOnly) {
        steps.commitEdit = true;
    }
    return steps;
}

int SourceTypeForLayerPath(const wxString& path, bool isCaptureDevice, bool isDvdPath, bool fileExists)
{
    // Tested first, so a name starting with an asterisk is capture even when no such file exists.
    if (isCaptureDevice || path.StartsWith("*"))
        return kSourceCapture;
    if (isDvdPath)
        return kSourceDvd;
    return fileExists ? kSourceFile : kSourceNone;
}

// ---------------------------------------------------------------- cue panes

PaneDropEffect PaneDropEffectFor(int paneCueType, const std::vector<const CMainItem*>& dropped)
{
    if (dropped.size() != 1 || !dropped.front())
        return PaneDropEffect::None;
    const CMainItem* cue = dropped.front();
    const int type = cue->GetCueType();
    // A cue of the pane's own type is judged without looking at its media; the source checks below
    // concern other types.
    if (type == paneCueType)
        return paneCueType == CueTypeLyric ? PaneDropEffect::None : PaneDropEffect::Copy;
    const auto* media = dynamic_cast<const CMediaItem*>(cue);
    if (!media)
        return PaneDropEffect::None;
    const int fg = media->Foreground.SourceType;
    switch (type) {
    case CueTypeImage:
    case CueTypeAnimation:
        return fg == kSourceFile ? PaneDropEffect::Copy : PaneDropEffect::None;
    case CueTypeSound:
        return media->Soundtrack.SourceType == kSourceFile ? PaneDropEffect::Copy : PaneDropEffect::None;
    case CueTypeVideo:
        return (fg == kSourceFile || fg == kSourceDvd || fg == kSourceCapture) ? PaneDropEffect::Copy
                                                                                : PaneDropEffect::None;
    default:
        return PaneDropEffect::None;
    }
}

// These are the four types the switch in PaneDropEffectFor accepts; keep the two in step.
bool PaneDropOffersMedia(int droppedCueType)
{
    return droppedCueType == CueTypeImage || droppedCueType == CueTypeSound || droppedCueType == CueTypeVideo ||
           droppedCueType == CueTypeAnimation;
}

// ---------------------------------------------------------------- item holders

namespace {
// The holders are not owned: each must unregister before it is destroyed, or ItemDeleting would
// call through a dangling pointer.
struct HolderRegistry {
    std::mutex lock;
    std::vector<IItemHolder*> holders;
};
HolderRegistry& Holders()
{
    static HolderRegistry registry;
    return registry;
}
} // namespace

void RegisterItemHolder(IItemHolder* holder)
{
    auto& r = Holders();
    std::lock_guard guard(r.lock);
    if (holder && std::find(r.holders.begin(), r.holders.end(), holder) == r.holders.end())
        r.holders.push_back(holder);
}

void UnregisterItemHolder(IItemHolder* holder)
{
    auto& r = Holders();
    std::lock_guard guard(r.lock);
    std::erase(r.holders, holder);
}

int ItemDeleting(const CItem* item)
{
    if (!item)
        return 0;
    // The mutex is not recursive, so the holders are called from a copy after it is released; a
    // holder can then register or unregister inside ForgetHeldItem without deadlock.
    std::vector<IItemHolder*> copy;
    {
        auto& r = Holders();
        std::lock_guard guard(r.lock);
        copy = r.holders;
    }
    int forgotten = 0;
    for (IItemHolder* holder : copy) {
        if (holder->GetHeldItem() == item) {
            holder->ForgetHeldItem();
            ++forgotten;
        }
    }
    return forgotten;
}

void DeleteHeldItem(CItem* item)
{
    // Must come before the delete, while holders can still reach the item as they let go of it.
    // Null does nothing in either call.
    ItemDeleting(item);
    delete item;
}
