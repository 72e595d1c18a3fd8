// The small interfaces through which firing and playback are announced: who hears
// that an item reached the live output, who hears that a medium ended, how a fire
// manager tells its views which cue is live, how the output drives a cue sequence back,
// and how a window names itself as the source of what a preview shows.
#pragma once

#include <wx/event.h>

#include <cstdint>

class CMainItem;

// Source ids and firing sources.
constexpr int kScriptSourceId = 2000;
constexpr int kFireSourceFireManager = 4;
constexpr int kFireSourceDeck = 5;
constexpr int kFireSourceSelect = 11;

// Told after the output has shown an item: source id of the firing source (2000 for the
// script), the shown item's unique number and page (-1 and -1 when the output was cleared).
class IFireNotifyHandler {
public:
    IFireNotifyHandler() = default;
    IFireNotifyHandler(const IFireNotifyHandler&) = delete;
    IFireNotifyHandler& operator=(const IFireNotifyHandler&) = delete;
    // Leaves the list, so a destroyed handler is never called.
    virtual ~IFireNotifyHandler();
    virtual void OnItemFired(int sourceId, int32_t uniqueNumber, int32_t page) = 0;

    void Register();
    void Unregister();
};

// The application's fire-notification list. The application's AddFireNotifyHandler,
// RemoveFireNotifyHandler and NotifyItemFired are these.
void AddFireNotifyHandler(IFireNotifyHandler* handler);      // listed once only
void RemoveFireNotifyHandler(IFireNotifyHandler* handler);
bool IsFireNotifyHandlerListed(const IFireNotifyHandler* handler);
void NotifyItemFired(int sourceId, int32_t uniqueNumber, int32_t page);

// Told when a layer's medium ended: item the cue's unique number (-1 any cue), layer
// 0 background, 1 foreground, 2 soundtrack.
class IMediaCompliteHandler {
public:
    virtual ~IMediaCompliteHandler() = default;
    virtual void OnMediaFinished(int32_t item, int layer) = 0;
};

void RegisterMediaFinishedHandler(IMediaCompliteHandler* handler);
void UnregisterMediaFinishedHandler(IMediaCompliteHandler* handler);
bool IsMediaFinishedHandlerListed(const IMediaCompliteHandler* handler);
// Called by the live output when a layer's medium ends.
void NotifyMediaFinished(int32_t item, int layer);

// The views of a fire manager: item null and page -1 or 0 when no script cue is live.
class IFireManagerVewCallBack {
public:
    virtual ~IFireManagerVewCallBack() = default;
    virtual void OnCueFired(CMainItem* item, int32_t page) = 0;
};

// What the output's advance and a slide show's own moves drive.
class IPreviewCallback {
public:
    virtual ~IPreviewCallback() = default;
    virtual void GoToTarget(int32_t target) = 0;
    virtual void SetPage(int32_t page, long extra) = 0;
};

// A source of previews: its source id, its current item and its next item.
class CPreviewSourceDeck {
public:
    virtual ~CPreviewSourceDeck() = default;
    // Windows answer their control id; anything else 0.
    virtual int GetSourceId() const { return 0; }
    virtual CMainItem* GetCurrentItem() = 0;
    virtual CMainItem* GetNextItem() = 0;
    // The slide shown of the current or next item; -1: the item's own current page.
    virtual int GetItemSlide(bool /*next*/) { return -1; }
};

// The key by which the preview engines showing one source are asked to redraw.
struct CPreviewSourceKey {
    int32_t Kind = 0;
    int32_t Mask = 0;
    int32_t SourceId = 0;
    int32_t Owner = 0;
    void Set(int32_t kind, int32_t mask, int32_t sourceId, int32_t owner)
    {
        Kind = kind;
        Mask = mask;
        SourceId = sourceId;
        Owner = owner;
    }
};

// The output's word to the window that fired a cue: the cue's advance is due (the
// target code in GetInt). Posted with wxQueueEvent, so any thread may send it.
wxDECLARE_EVENT(EVT_FIRE_ADVANCE_DUE, wxThreadEvent);
// A slide show moved on by itself: the 1-based slide in GetInt, the extra value in
// GetExtraLong.
wxDECLARE_EVENT(EVT_FIRE_SLIDE_CHANGED, wxThreadEvent);

void PostAdvanceDue(wxEvtHandler* target, int32_t targetCode);
void PostSlideChanged(wxEvtHandler* target, int32_t slide, long extra);
