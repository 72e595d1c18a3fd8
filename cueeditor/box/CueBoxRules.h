// The rules of the cue properties box that need no window: which pages a cue has and
// when their tabs show, the page and view mode a cue opens on, the order in which a
// page notification's flags act, and the stored view mode.
#pragma once

#include <wx/string.h>

class CLyricItem;
class CMainItem;
class CMediaItem;

#include <array>
#include <vector>

// Component numbers of the pages.
enum CuePage : int {
    PageControl = -1, PageCue = 0, PageForeground = 1, PageStage = 2, PageBackground = 3,
    PageSoundtrack = 4, PageCommand = 5, PageData = 6,
};

enum CueBoxViewMode : int { ViewSimple = 0, ViewStandard = 1, ViewAdvanced = 2 };

// The nine components in the order of the tab row.
enum ComponentKind : int {
    ComponentCue, ComponentForeground, ComponentBackground, ComponentSoundtrack, ComponentCommand,
    ComponentStage, ComponentData, ComponentSoundControl, ComponentScriptControl,
};
constexpr int kComponentCount = 9;
constexpr std::array<ComponentKind, kComponentCount> kComponentOrder = {
    ComponentCue, ComponentForeground, ComponentBackground, ComponentSoundtrack, ComponentCommand,
    ComponentStage, ComponentData, ComponentSoundControl, ComponentScriptControl};

int ComponentPage(ComponentKind kind);
// Tab button id: 8000 + N, 7999 for the control pages.
int ComponentButtonId(ComponentKind kind);
unsigned ComponentCaptionId(ComponentKind kind);
wxString ComponentCaption(ComponentKind kind);

// hasCopy false: no edited copy (the type tests exclude nothing).
struct ComponentQuery {
    bool hasCopy = true;
    int cueType = 0;
    bool multiple = false;
    bool isTextItem = false;
    int viewMode = ViewSimple;
    int currentPage = PageCue;
};
// The enabled flag: false for script-control and sound-control copies.
bool ComponentEnabled(const ComponentQuery& q);
bool IsComponentAvailable(ComponentKind kind, const ComponentQuery& q);
// Available and, for Stage, Command and Data, a view mode above Simple.
bool IsComponentShown(ComponentKind kind, const ComponentQuery& q);
bool IsComponentCurrent(ComponentKind kind, const ComponentQuery& q);
// The components shown, in tab order.
std::vector<ComponentKind> ShownComponents(const ComponentQuery& q);

// The page a cue opens on: script control always the control page, sound control the
// control page unless page 0.
int ChoosePageForCue(int cueType, int page);
// The view mode a cue opens in (requested -1 keeps the present mode).
int ChooseViewMode(int cueType, int present, int requested, int page);

// A video cue whose foreground or (current) background is a DVD: the box does not open
// it while the output plays a DVD.
bool IsDvdCue(CMainItem& cue);
// A lyric cue's title and blank pages that start no part (Sub 0) and that the song's
// stanza list does not name join that list without text, in its order. The count added.
int ListUnlistedTitleAndBlankPages(CLyricItem& song);

// "Cue View Mode" as stored: text or number; anything outside 0-2 is Simple.
int ParseStoredViewMode(const wxString& stored);

// Flags of the page notification.
enum PageNotifyFlag : unsigned {
    NotifyRefresh = 0x1, NotifyReloadContent = 0x2, NotifyContentRefresh = 0x4, NotifyNoPreview = 0x8,
    NotifyKeepMedia = 0x10, NotifyStopMedia = 0x20, NotifyCaption = 0x40, NotifyNoStamp = 0x80,
    NotifyRepaginate = 0x200, NotifyTextStyle = 0x400, NotifyLight = 0x800, NotifyNotModified = 0x1000,
    NotifyEffects = 0x2000, NotifyPageFormat = 0x4000, NotifyTree = 0x8000, NotifyMarkIn = 0x10000,
    NotifyMarkOut = 0x20000, NotifySlidePicture = 0x40000, NotifyRepaginateAlways = 0x80000,
};

// The steps a notification takes, in the order they run.
enum class NotifyStep {
    StopMedia, Repaginate, RefreshPreview, RefreshTree, RefreshAll, RefreshLight, ReloadSlides, ContentRefresh,
    Caption, TextStyle, PageFormat, Effects, MarkIn, MarkOut, CheckInOut, RefreshComponents, SlidePicture,
    EnablePlay, MarkModified,
};
std::vector<NotifyStep> PlanPageNotification(unsigned flags);
// A slide show whose foreground is a file that changed since the cue took its slides
// takes them from the file again; the page it showed stays current while the show still
// has it, else none is. False (nothing done) for an unchanged file and any other cue.
bool ReloadSlideShowFile(CMediaItem& cue);
// The pagination flags of a notification's repagination: the cue's formats over all the
// text (0x200), the paragraph alignment only (0x80000).
int RepaginateFlagsForNotify(unsigned flags);
