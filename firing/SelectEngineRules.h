// The rules of the preview and media-control engine of the panes and dialogs, apart from
// its windows: which host controls it binds, how volume bars map to levels, the fire
// flags, the page rows of the page list, which controls a cue switches on, how the
// preview's show flags are made, and which drops a cue pane takes. Also the item-holder
// registry through which deleting an item clears every engine that shows it.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

class CItem;
class CMainItem;
class CMediaData;
class CMediaItem;
class wxString;

// Host controls the engine binds by id; a host that lacks one is skipped.
enum SelectEngineControlId : int {
    kSelFire = 1023,
    kSelPreviewFrame = 1011,
    kSelTemplateFrame = 1738,
    kSelPaletteFrame = 1877,
    kSelOperationBarFrame = 1892,
    kSelPlay = 1364,
    kSelStop = 1365,
    kSelPause = 1366,
    kSelPosition = 1367,
    kSelMute = 1368,
    kSelPlayFade = 1857,
    kSelPauseFade = 1858,
    kSelStopFade = 1859,
    kSelVolume = 1868,
    kSelElapsed = 1683,
    kSelRemaining = 1586,
    kSelInPoint = 1684,
    kSelOutPoint = 1587,
    kSelThumbPoint = 1588,
    kSelInLabel = 1945,
    kSelOutLabel = 1946,
    kSelThumbLabel = 1947,
    kSelMarkIn = 1076,
    kSelMarkOut = 1054,
    kSelMarkThumb = 1063,
    kSelFirstPage = 1269,
    kSelPreviousPage = 1270,
    kSelNextPage = 1271,
    kSelLastPage = 1272,
    kSelPageList = 1653,
    kSelPreviewCheck = 1229,
};

// Position timer of the host window.
constexpr int kSelPositionTimerId = 3;
constexpr int kSelPositionTimerMs = 300;

// Engine layers (the same numbers on the cue side and the preview side).
constexpr int kSelNoLayer = -1;

// Preview show flags.
constexpr uint32_t kSelShowForeground = 1;
constexpr uint32_t kSelShowBackground = 2;
constexpr uint32_t kSelLeaveOutBackground = 4;
constexpr uint32_t kSelLeaveOutForeground = 8;

// Fire flags of the engine's fires.
constexpr uint32_t kSelFireHadNoPage = 0x4000;
constexpr uint32_t kSelFirePastFirstPage = 16;

// Change flags of an item-changed notice.
constexpr uint32_t kItemChangedPane = 1;
constexpr uint32_t kItemChangedReload = 2;
constexpr uint32_t kItemChangedRefresh = 4;
constexpr uint32_t kItemChangedKeepMedia = 8;
constexpr uint32_t kItemChangedKeepEdits = 16;
constexpr uint32_t kItemChangedCommitOnly = 32;

// ---------------------------------------------------------------- volume

constexpr int kSilentVolume = -10000;

// The level a volume bar position (0 to 100) asks for: a horizontal bar is full at 100,
// a vertical one (top is 0) full at 0.
int VolumeFromBar(int position, bool vertical);
// The level applied for a volume and a master percent: MulDiv(volume + 10000, percent,
// 100) - 10000, the volume itself at 100 %.
int ApplyMasterPercent(int volume, int percent);

// The stored volume and percent of an engine: a positive volume or a percent above 100
// leaves the stored value as it was.
struct CPreviewVolume {
    int volume = 0;
    int percent = 100;
    // Stores what the rule keeps and answers the level to apply.
    int Set(int newVolume, int newPercent);
};

// ---------------------------------------------------------------- fades

// Fade-in and fade-out of a preset, in tenths of a second.
struct CFadePreset {
    int fadeIn = 30;
    int fadeOut = 30;
};
// The three presets of the options ("SettingsSound"); the application installs its
// record. Without one every preset is 3 s both ways.
void SetFadePresetSource(std::function<CFadePreset(int preset)> source);
CFadePreset GetFadePreset(int preset);
// Milliseconds of a preset's fade in or out (index outside 0-2 counts as preset 0).
int FadeInMs(int preset);
int FadeOutMs(int preset);

// ---------------------------------------------------------------- firing

struct CSelectFire {
    uint32_t flags = 0;
    bool setFirstPage = false;   // the cue had no current page: it goes to page 0
};
// Flags for a cue fired from its current page.
CSelectFire SelectFireFlags(int32_t currentPage);

// ---------------------------------------------------------------- pages

// The page indexes the page list shows, in order: every page but the automatic blank
// pages between stanzas.
std::vector<int> PageListRows(const CMediaItem& item);
// The row of the page list that shows `page`; -1 when it is not listed.
int PageListRowOfPage(const CMediaItem& item, int page);
// The row the list selects for `page`: its own, or for an unlisted blank page the row
// of the page after it (the last row at the end); 0 for an empty list.
int PageListSelectionRow(const CMediaItem& item, int page);

// ---------------------------------------------------------------- controls

// The cue's media data of an engine layer: 0 the current page's background, 1 the
// cue's foreground, 2 the current page's soundtrack. Null without a media cue or layer.
CMediaData* GetLayerMediaOf(CMainItem* item, int layer);
// Media that runs over time: a DVD or live capture, or a file or accompaniment track
// whose cue type for the layer is video, animation or sound.
bool LayerPlaysOverTime(const CMediaData& media, int itemCueType, int layer);
// The layer's media shows as an animation (its time fields count frames from 1).
bool LayerIsAnimation(const CMediaData& media, int itemCueType, int layer);

// What the engine knows when it switches the host's controls.
struct CSelectControlState {
    bool hasItem = false;
    bool mediaCue = false;
    bool textLike = false;        // text, Bible, lyric, key or database cue
    int cueType = -1;
    int pageCount = 0;
    bool previewOn = true;
    bool previewBoxCheckedOrAbsent = true;
    int layer = 0;
    bool layerPlaysOverTime = false;
    bool layerIsCapture = false;
    bool layerIsAnimation = false;
};

struct CControlSwitch {
    int id;
    bool on;
};

// The switching of the host's controls, as a list applied in order (a later entry
// for the same id wins).
struct CSelectControlPlan {
    // Shown or hidden, or enabled or disabled when the engine keeps unavailable
    // controls visible.
    std::vector<CControlSwitch> available;
    // Always shown or hidden; always enabled or disabled.
    std::vector<CControlSwitch> shown;
    std::vector<CControlSwitch> enabled;
    // The five time fields count from 1 (animation).
    bool countFromOne = false;
    // Foreground and background toggles.
    bool foregroundShown = false, foregroundEnabled = false;
    bool backgroundShown = false, backgroundEnabled = false;

    // The last state a list gives a control; `otherwise` when it is not listed.
    static bool Final(const std::vector<CControlSwitch>& list, int id, bool otherwise);
};
// `hasTransport`: the host has Play 1364; `hasPageButtons`: it has the first-page button.
CSelectControlPlan PlanSelectControls(const CSelectControlState& state, bool hasTransport, bool hasPageButtons);
CSelectControlState ReadSelectControlState(CMainItem* item, int layer, bool previewOn, bool previewBoxCheckedOrAbsent);

// The show flags of a preview refresh.
uint32_t PreviewShowFlags(uint32_t previewFlags, uint32_t extraFlags, bool backgroundToggleOff,
                          bool foregroundToggleOff);
// The extra flags of the refresh after the Preview box changed.
uint32_t PreviewCheckRefreshFlags(bool previewOn, int layer);

// What an item-changed notice asks of the engine.
struct CItemChangedSteps {
    bool closeMedia = false;
    bool commitOnClose = false;
    bool reload = false;
    bool commitEdit = false;
    bool refresh = false;
};
CItemChangedSteps ItemChangedSteps(uint32_t flags);

// The source type of a new media file on a layer: live capture for a known capture
// device or a name starting with "*", DVD for a DVD path, file when it exists, else -1.
int SourceTypeForLayerPath(const wxString& path, bool isCaptureDevice, bool isDvdPath, bool fileExists);

// ---------------------------------------------------------------- cue panes

enum class PaneDropEffect { None, Copy };

// Whether a cue pane with a cue of `paneCueType` takes the dropped cues: exactly one,
// of the same type (not for a lyric pane), or a picture, animation, sound or video
// cue whose media fits.
PaneDropEffect PaneDropEffectFor(int paneCueType, const std::vector<const CMainItem*>& dropped);
// A dropped cue of this type offers its media instead of replacing the pane's cue.
bool PaneDropOffersMedia(int droppedCueType);

// ---------------------------------------------------------------- item holders

// Something that shows an item it does not own. When the item is deleted, the holder
// is told before its memory goes, so it never reaches a deleted item.
class IItemHolder {
public:
    virtual const CItem* GetHeldItem() const = 0;
    virtual void ForgetHeldItem() = 0;

protected:
    ~IItemHolder() = default;
};

void RegisterItemHolder(IItemHolder* holder);
void UnregisterItemHolder(IItemHolder* holder);
// Called by whoever deletes an item, before deleting it: every holder of the item
// forgets it. Answers how many did.
int ItemDeleting(const CItem* item);
// Deletes an owned item after telling its holders.
void DeleteHeldItem(CItem* item);
