// The fire manager of a script: decides which cue and page come next when the operator
// plays the next or previous cue or a selected one, when the output's advance is due
// and when a time trigger fires, and hands the choice to the application's firing entry.
#pragma once

#include "firing/FireNotify.h"
#include "firing/FiringHost.h"
#include "firing/ShuffleRandom.h"

#include <wx/event.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

class CItem;
class CLoopItem;
class CMainItem;
class CMainItemArray;
class CScriptDoc;
class CTimeTriggerManager;
class CCueFireManager;
template <class T> class HandlerList;

// Playback modes (option "PlayBackMode").
enum PlaybackModeId : int {
    PlaybackNormal = 0,
    PlaybackManual = 1,
    PlaybackAuto = 2,
    PlaybackLoop = 3,
    PlaybackShuffle = 4,
    PlaybackSlideShow = 5,
};

// Target codes of jumps, advances and time-trigger commands (0 or more: a unique number).
enum TargetCode : int32_t {
    TargetNone = -1,
    TargetFirst = -2,
    TargetNext = -3,
    TargetPrevious = -4,
    TargetLast = -5,
    TargetNextNoShowEnd = -10,
};

// Fire flags handed with the item to the firing entry.
enum FireFlag : uint32_t {
    FireFlagSameCue = 0x10,
    FireFlagNavigation = 0x400,
    FireFlagRecording = 0x2000,
    FireFlagNewCue = 0x4000,
    FireFlagTimeTriggerPass = 0x8000,
};

// The hidden window of the fire manager: the output posts the advance (target code)
// and slide-show hosts their slide changes here; as a preview source it answers the
// script's current and next item.
class CPreviewCallbackWnd : public wxEvtHandler, public CPreviewSourceDeck {
public:
    CPreviewCallbackWnd();
    ~CPreviewCallbackWnd() override;

    // The first callback ever set is kept for good and receives the messages.
    void SetCallback(IPreviewCallback* callback);
    IPreviewCallback* GetFirstCallback() const { return m_first; }
    IPreviewCallback* GetLatestCallback() const { return m_latest; }
    bool IsCreated() const { return m_created; }
    void Create() { m_created = true; }

    int GetSourceId() const override;
    CMainItem* GetCurrentItem() override;
    CMainItem* GetNextItem() override;

private:
    void OnAdvanceDue(wxThreadEvent& event);
    void OnSlideChanged(wxThreadEvent& event);
    CCueFireManager* Manager() const;

    IPreviewCallback* m_first = nullptr;
    IPreviewCallback* m_latest = nullptr;
    bool m_created = false;
};

class CCueFireManager : public IPreviewCallback, public IFireNotifyHandler {
public:
    using Node = int;   // index into the flat cue list; -1 none
    static constexpr Node kNoNode = -1;

    explicit CCueFireManager(CScriptDoc* document);
    ~CCueFireManager() override;

    CScriptDoc* GetDocument() const { return m_document; }
    int GetSourceId() const { return m_sourceId; }
    CPreviewCallbackWnd& GetNotifyWindow() { return m_window; }
    IFiringHost& Host() const { return GetFiringHost(); }
    // The shuffle's generator (seeded from the clock at construction).
    CShuffleRandom& Random() { return m_random; }

    // --- State -------------------------------------------------------------------
    int32_t GetCurrentCue(int32_t* page = nullptr) const;
    int32_t GetCurrentPage() const { return m_currentPage; }
    CMainItem* GetCurrentItem();
    virtual bool IsCurrentCue(const CItem* item, int32_t page) const;
    CTimeTriggerManager* GetTimeTriggerManager();
    CTimeTriggerManager* FindTimeTriggerManager() const { return m_timeTriggers.get(); }
    bool AddViewCallback(IFireManagerVewCallBack* callback);
    bool RemoveViewCallback(IFireManagerVewCallBack* callback);

    // --- Firing ------------------------------------------------------------------
    virtual void PlayNext();
    virtual void PlayPrevious();
    void FireItemById(CMainItem* item, int32_t page, uint32_t flags);
    void GoToTarget(int32_t target) override;
    void SetPage(int32_t page, long extra) override;
    virtual void RefireCurrent(int ignored = 0);
    void FireAtPage(int32_t page, int32_t target, uint32_t flags);
    virtual void FireCue(Node node, int32_t page, uint32_t flags);

    // --- Navigation (no firing) --------------------------------------------------
    Node BuildCueList(const CMainItemArray* array, bool clear, int32_t findId);
    virtual Node FindNodeById(int32_t uniqueNumber) const;
    virtual Node FindNext(int32_t& outPage, int32_t id, int32_t page, bool countLoops, bool stopAtShowEnd);
    CMainItem* ResolveTargetItem(int32_t& outPage, int32_t id, int32_t page, bool stopAtShowEnd);
    virtual Node Navigate(Node node, int32_t& page, bool forward, bool countLoops, bool ignoreAdvanceTarget,
                          bool stopAtShowEnd);
    Node ResolveTarget(Node node, int32_t& page, int32_t target, bool exact);
    virtual Node ResolveJump(Node node, int32_t& page, bool count);
    virtual Node ResolveControlCue(CMainItem* item, Node node, int32_t& page, bool count);
    bool StepPage(Node node, int32_t& page, bool forward, bool stopAtShowEnd) const;
    int32_t GetStartPage(const CMainItem* item) const;
    virtual Node PickRandomCue();
    virtual IOutputLayer* GetOutputLayer(const LayerSourceKey& key, int layer, bool fromEnd);

    // The flat list as last built (sections, then their children).
    const std::vector<CMainItem*>& GetCueList() const { return m_list; }
    CMainItem* ItemAt(Node node) const;

    // --- Notification ------------------------------------------------------------
    void NotifyViews(CMainItem* item, int32_t page);
    void OnItemFired(int sourceId, int32_t uniqueNumber, int32_t page) override;

    // Sound-control actions on the "Now Playing" list: 0 and 2 play, 1 pause, 3 stop
    // and remove, 4 volume step.
    void ApplyMediaAction(const LayerSourceKey& key, int32_t action, bool fade, int32_t fadeTime, int32_t volume);

    // The script's cues are about to go (a new or opened script): nothing of them stays
    // current, and the flat list holds none of them.
    void ForgetScriptContents();

private:
    bool ExecuteControlCue(CLoopItem* item);
    void ClearCurrentCue();
    Node CurrentNode() const;
    bool PassOver(const CMainItem* item, int mode) const;
    bool FollowsLoopGo(int32_t go) const;
    uint32_t SameCueFlag(Node node) const;
    void StopTimeTriggerPass();

    CScriptDoc* m_document;
    int m_sourceId = kScriptSourceId;
    std::vector<CMainItem*> m_list;
    CPreviewCallbackWnd m_window;
    std::unique_ptr<HandlerList<IFireManagerVewCallBack>> m_views;
    int32_t m_currentCue = -1;
    int32_t m_currentPage = -1;
    std::unique_ptr<CTimeTriggerManager> m_timeTriggers;
    CShuffleRandom m_random;
    int m_navigateDepth = 0;
};

// The paged-text test of the cue model as the fire manager reads it.
bool CueIsPagedText(const CItem* item);
// A section holds a cue with the unique number at any depth.
bool SectionContainsItemId(const CItem* section, int32_t uniqueNumber);
