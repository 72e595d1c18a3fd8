/*
 * Flattens a script's nested cues into one list, walks it to decide which cue and page come next,
 * and hands that cue to the host for output. A request builds the list, Navigate or ResolveTarget
 * picks a node and page, and FireCue follows control cues, drops the old current cue, fires the
 * new one and informs the views. Nodes are plain indexes into the shared m_list, so they hold only
 * until the next build, and the list must be built before CurrentNode, FindNodeById or FireCue is
 * used. The current cue is remembered by unique number and looked up afresh.
 */
#include "firing/CueFireManager.h"

#include "firing/HandlerList.h"
#include "firing/TimeTriggerManager.h"
#include "model/LoopItem.h"
#include "model/MediaItem.h"
#include "model/ScriptDoc.h"
#include "model/SectionItem.h"

#include <chrono>

namespace {

// Jump chains and self-referring targets are cut after this many steps.
constexpr int kMaxJumpHops = 10;
constexpr int kMaxNavigateDepth = 10;

// The static cast relies on IsPreNotesItem telling the real type; a null item or another kind of
// cue gives null, so callers test the result.
CPreNotesItem* AsPreNotes(CMainItem* item)
{
    return item && item->IsPreNotesItem() ? static_cast<CPreNotesItem*>(item) : nullptr;
}

const CMediaItem* AsMedia(const CItem* item)
{
    return item && item->IsMediaItem() ? dynamic_cast<const CMediaItem*>(item) : nullptr;
}

bool IsHiddenBlank(const CVerse& slide)
{
    return slide.IsBlankSub1();
}

} // namespace

// The cue model answers the paged test for slide shows only; text-bearing cues are
// paged text too.
bool CueIsPagedText(const CItem* item)
{
    return item && (item->IsMultiPage() || item->IsTextItem());
}

// Searches depth first and compares cues only: a nested section's own number is not a match, but
// its children are searched. Anything that is not a section gives false.
bool SectionContainsItemId(const CItem* section, int32_t uniqueNumber)
{
    const auto* s = dynamic_cast<const CSectionItem*>(section);
    if (!s)
        return false;
    for (CItem* child : s->Children) {
        if (!child)
            continue;
        if (child->GetUniqueNumber() == uniqueNumber && child->GetCueType() != CueTypeSection)
            return true;
        if (child->GetCueType() == CueTypeSection && SectionContainsItemId(child, uniqueNumber))
            return true;
    }
    return false;
}

// ---------------------------------------------------------------- CPreviewCallbackWnd

CPreviewCallbackWnd::CPreviewCallbackWnd()
{
    Bind(EVT_FIRE_ADVANCE_DUE, &CPreviewCallbackWnd::OnAdvanceDue, this);
    Bind(EVT_FIRE_SLIDE_CHANGED, &CPreviewCallbackWnd::OnSlideChanged, this);
}

CPreviewCallbackWnd::~CPreviewCallbackWnd()
{
    // Events still queued for this handler die with it.
    DeletePendingEvents();
}

void CPreviewCallbackWnd::SetCallback(IPreviewCallback* callback)
{
    if (!m_first)
        m_first = callback;
    m_latest = callback;
}

void CPreviewCallbackWnd::OnAdvanceDue(wxThreadEvent& event)
{
    if (m_first)
        m_first->GoToTarget(event.GetInt());
}

// The event carries a slide number counted from 1 while SetPage counts from 0, so slide 3 becomes
// page 2. A 0 becomes -1, which SetPage takes as the end of the show.
void CPreviewCallbackWnd::OnSlideChanged(wxThreadEvent& event)
{
    if (m_first)
        m_first->SetPage(event.GetInt() - 1, event.GetExtraLong());
}

// Null until a callback is set, and also when the first callback is not a fire manager; the
// callers then answer with the base class's source id or with no item.
CCueFireManager* CPreviewCallbackWnd::Manager() const
{
    return dynamic_cast<CCueFireManager*>(m_first);
}

int CPreviewCallbackWnd::GetSourceId() const
{
    if (CCueFireManager* manager = Manager())
        return manager->GetSourceId();
    return CPreviewSourceDeck::GetSourceId();
}

CMainItem* CPreviewCallbackWnd::GetCurrentItem()
{
    CCueFireManager* manager = Manager();
    return manager ? manager->GetCurrentItem() : nullptr;
}

CMainItem* CPreviewCallbackWnd::GetNextItem()
{
    CCueFireManager* manager = Manager();
    if (!manager)
        return nullptr;
    // Id -2 starts from the current cue and its current page, so the -1 passed as page is not
    // used. The answer may be another page of the same cue.
    int32_t page = -1;
    CMainItem* item = manager->ResolveTargetItem(page, -2, -1, true);
    return item && item->IsMediaItem() ? item : nullptr;
}

// ---------------------------------------------------------------- CCueFireManager

CCueFireManager::CCueFireManager(CScriptDoc* document)
    : m_document(document), m_views(std::make_unique<HandlerList<IFireManagerVewCallBack>>())
{
    m_list.reserve(10);
    m_random.Seed(static_cast<uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
}

CCueFireManager::~CCueFireManager()
{
    // The runner fires through this manager; it goes first.
    m_timeTriggers.reset();
    Unregister();
}

int32_t CCueFireManager::GetCurrentCue(int32_t* page) const
{
    if (page)
        *page = m_currentPage;
    return m_currentCue;
}

CMainItem* CCueFireManager::ItemAt(Node node) const
{
    return node >= 0 && node < static_cast<Node>(m_list.size()) ? m_list[node] : nullptr;
}

// Builds the list anew, so nodes taken before this call must not be used after it. With no current
// cue it searches for -1, which matches nothing.
CMainItem* CCueFireManager::GetCurrentItem()
{
    return ItemAt(BuildCueList(nullptr, true, m_currentCue < 0 ? -1 : m_currentCue));
}

// Page -2 stands for any page. A section counts as current when the current cue lies anywhere
// inside it, whatever the page.
bool CCueFireManager::IsCurrentCue(const CItem* item, int32_t page) const
{
    if (!item || m_currentCue < 0)
        return false;
    if (item->GetCueType() == CueTypeSection)
        return SectionContainsItemId(item, m_currentCue);
    return item->GetUniqueNumber() == m_currentCue && (page == -2 || page == m_currentPage);
}

// Creates the manager on first use. Code that just wants to stop or query a pass tests
// m_timeTriggers instead, so that no manager is created for that.
CTimeTriggerManager* CCueFireManager::GetTimeTriggerManager()
{
    if (!m_timeTriggers)
        m_timeTriggers = std::make_unique<CTimeTriggerManager>(this);
    return m_timeTriggers.get();
}

bool CCueFireManager::AddViewCallback(IFireManagerVewCallBack* callback)
{
    return callback && m_views->Add(callback);
}

bool CCueFireManager::RemoveViewCallback(IFireManagerVewCallBack* callback)
{
    return m_views->Remove(callback);
}

void CCueFireManager::NotifyViews(CMainItem* item, int32_t page)
{
    m_views->ForEach([&](IFireManagerVewCallBack* view) { view->OnCueFired(item, page); });
}

void CCueFireManager::OnItemFired(int sourceId, int32_t, int32_t)
{
    if (sourceId == m_sourceId)
        return;
    // Something else is on the output: a running pass ends; a recording ends itself.
    if (m_timeTriggers && m_timeTriggers->IsTriggerPending() && !m_timeTriggers->IsRecording())
        m_timeTriggers->Stop(false);
    // The views are told that no cue is shown, but m_currentCue is left as it is, so a later
    // PlayNext goes on from the same place in the script.
    NotifyViews(nullptr, -1);
}

// ---------------------------------------------------------------- the flat list

CCueFireManager::Node CCueFireManager::BuildCueList(const CMainItemArray* array, bool clear, int32_t findId)
{
    // Nested calls pass clear as false and append to the same m_list, so the index they return is
    // already one into the whole list.
    if (clear)
        m_list.clear();
    if (!array) {
        if (!m_document)
            return kNoNode;
        array = &m_document->Cues;
    }
    Node found = kNoNode;
    for (CItem* entry : *array) {
        const int type = entry ? entry->GetCueType() : -1;
        if (type < 0)
            continue;
        auto* item = static_cast<CMainItem*>(entry);
        const Node node = static_cast<Node>(m_list.size());
        // A section is entered before its children: cue A, section S with B and C, then D gives A
        // 0, S 1, B 2, C 3, D 4. Null entries and entries with a negative type take no index.
        m_list.push_back(item);
        if (type == CueTypeSection) {
            if (auto* section = dynamic_cast<CSectionItem*>(item)) {
                const Node inner = BuildCueList(&section->Children, false, findId);
                if (found == kNoNode)
                    found = inner;
            }
            continue;
        }
        // The first match wins, but the loop runs on because the list must be complete even when
        // the cue was found early.
        if (found != kNoNode)
            continue;
        // -2 asks for the current cue (any page).
        const int32_t wanted = findId == -2 ? m_currentCue : findId;
        if (wanted >= 0 && item->GetUniqueNumber() == wanted)
            found = node;
    }
    return found;
}

// Searches the list as last built. Sections are left out, a negative number finds nothing, and of
// duplicate numbers the first in script order is returned.
CCueFireManager::Node CCueFireManager::FindNodeById(int32_t uniqueNumber) const
{
    if (uniqueNumber < 0)
        return kNoNode;
    for (size_t i = 0; i < m_list.size(); ++i) {
        if (m_list[i]->GetCueType() != CueTypeSection && m_list[i]->GetUniqueNumber() == uniqueNumber)
            return static_cast<Node>(i);
    }
    return kNoNode;
}

CCueFireManager::Node CCueFireManager::CurrentNode() const
{
    return FindNodeById(m_currentCue);
}

// ---------------------------------------------------------------- pages

bool CCueFireManager::StepPage(Node node, int32_t& page, bool forward, bool stopAtShowEnd) const
{
    // Moves one page within the cue and returns true if a page to show was found. On false the cue
    // is to be left, yet page has already been changed, which is why Navigate passes a copy.
    const int step = forward ? 1 : -1;
    const CMainItem* item = ItemAt(node);
    if (!item)
        return false;
    page += step;
    if (!item->HasSubItems())
        return false;
    const int32_t count = item->GetPageCount();
    int32_t end = count;
    // Not yet entered (-2) enters at the first or the last page; stepping back from the
    // first page gives -1 and stays there.
    if (page < 0 && page + step != -2)
        page = forward ? 0 : end - 1;
    int32_t start = 0;
    // SlideIn and SlideOut count from 1 and both belong to the range: 3 and 6 give start 2 and end
    // 6, so pages 2 to 5 are shown. Entering forward at page 0 is lifted to 2.
    const auto* presentation = item->IsPresentation() ? dynamic_cast<const CPresentationItem*>(item) : nullptr;
    if (presentation) {
        start = presentation->SlideIn - 1;
        end = presentation->SlideOut;
        if (forward)
            page = std::max(page, start);
        else
            page = std::min(page, end - 1);
    }
    end = std::min(end, count);
    start = std::max(start, 0);
    // A show whose end option is 0 holds the page one past its last slide: the show's
    // own end screen, before the cue is left.
    if (stopAtShowEnd && forward && item->GetCueType() == CueTypePowerPoint &&
        Host().GetSlideShowEndOption() == 0 && page == end)
        return true;
    const auto* media = AsMedia(item);
    // Hidden blank slides and slides marked to be skipped are passed over in the walking
    // direction; if none is left in the range, the cue counts as finished.
    while (page >= start && page < end) {
        if (!media)
            return true;
        const CVerse& slide = media->Slides[page];
        if (!IsHiddenBlank(slide) && slide.SkipPage == 0)
            return true;
        page += step;
    }
    return false;
}

// Gives the page for a cue fired without one. For a presentation with SlideIn 3 and 5 slides this
// is page 2, with SlideIn 8 it is page 0. For other media a hidden blank first slide is passed
// over, giving page 1.
int32_t CCueFireManager::GetStartPage(const CMainItem* item) const
{
    const CMediaItem* media = AsMedia(item);
    if (!media || !item->HasSubItems())
        return 0;
    if (item->IsPresentation()) {
        const auto* presentation = dynamic_cast<const CPresentationItem*>(item);
        const int32_t first = presentation ? presentation->SlideIn - 1 : 0;
        // A range that starts past the slides the cue holds starts at the first slide,
        // as stepping into the cue does.
        return first > 0 && first < item->GetPageCount() ? first : 0;
    }
    if (media->Slides.GetSize() > 0 && IsHiddenBlank(media->Slides[0]))
        return 1;
    return 0;
}

// ---------------------------------------------------------------- navigation

bool CCueFireManager::PassOver(const CMainItem* item, int mode) const
{
    // Sections stand in the list as headings for their children, so a walk moves through them to
    // the cues inside.
    const int type = item->GetCueType();
    if (type == CueTypeSection || type == CueTypeComment)
        return true;
    if (item->IsPreNotesItem() && static_cast<const CPreNotesItem*>(item)->IsSkipped(false))
        return true;
    // Script-control cues are let through even if they cannot fire, because ResolveJump has to
    // reach them to follow their jump.
    if (type != CueTypeScriptControl && !item->CanFire())
        return true;
    // Skipping by cue type applies in the Auto and Loop modes; in the others such cues are still
    // stopped at.
    if ((mode == PlaybackAuto || mode == PlaybackLoop) && GetCueListColors().SkipsType(type))
        return true;
    return false;
}

// A loop's "Go" is followed when it is a target code or names an existing cue.
bool CCueFireManager::FollowsLoopGo(int32_t go) const
{
    return go < 0 || FindNodeById(go) != kNoNode;
}

CCueFireManager::Node CCueFireManager::Navigate(Node node, int32_t& page, bool forward, bool countLoops,
                                                bool ignoreAdvanceTarget, bool stopAtShowEnd)
{
    // Further pages of the same cue come first, before playback mode, loop commands and advance
    // targets are looked at. Even in shuffle mode a cue is therefore shown to its last page.
    int32_t p = page;
    if (ItemAt(node) && StepPage(node, p, forward, stopAtShowEnd)) {
        page = p;
        return node;
    }
    const int mode = Host().GetPlaybackMode();
    const Node size = static_cast<Node>(m_list.size());
    const int step = forward ? 1 : -1;
    // Targets that lead back into navigation are cut off beyond a few levels; the walk
    // then simply goes to the next cue.
    const bool deep = m_navigateDepth >= kMaxNavigateDepth;
    // Depth is read before it is raised, so ten nested levels may follow targets and the eleventh
    // takes the neighbouring cue. The guard lowers it again on each of the returns below; a missed
    // decrement would in time switch targets off for good.
    ++m_navigateDepth;
    struct DepthGuard {
        int& depth;
        ~DepthGuard() { --depth; }
    } guard{m_navigateDepth};

    Node next;
    if (!ItemAt(node)) {
        // With no starting node the walk enters at the first cue, or at the last when going back.
        // In an empty list both come out as no node.
        next = mode == PlaybackShuffle ? PickRandomCue() : (forward ? 0 : size - 1);
        p = -2;
        if (next >= size)
            next = kNoNode;
    } else if (mode == PlaybackShuffle) {
        next = PickRandomCue();
    } else if (!forward) {
        next = node - 1;
    } else {
        CMainItem* item = m_list[node];
        CLoopCommand& command = item->LoopCommand;
        next = node + 1;
        if (item->IsMediaItem() && command.ControlType == ControlScript) {
            // PlayTimes counts the showings in total. With 3, RuntimeValue goes from 0 to 1 and
            // from 1 to 2, each time repeating the cue; at 2 the test fails, the counter returns
            // to 0 and the cue is left.
            if (command.PlayTimes > 0 && command.PlayTimes - 1 > command.RuntimeValue) {
                if (countLoops)
                    ++command.RuntimeValue;
                p = -1;
                // A cue without pages is returned at once to be fired again; one with pages goes
                // on below to be entered anew at its first page.
                if (!item->HasSubItems()) {
                    page = -1;
                    return node;
                }
                next = node;
            } else {
                const int32_t go = command.Go;
                if (countLoops)
                    command.RuntimeValue = 0;
                if (go != TargetNext && go != TargetNone && FollowsLoopGo(go) && !deep)
                    next = ResolveTarget(node, p, go, false);
            }
        } else if (item->IsMediaItem() && !ignoreAdvanceTarget && !deep) {
            const CMediaItem* media = AsMedia(item);
            const int32_t target = media ? media->AdvanceTarget : TargetNext;
            // Codes below TargetLast, such as TargetNextNoShowEnd, are not followed here and leave
            // the neighbouring cue as the choice. Unique numbers and the other codes go through
            // ResolveTarget.
            if (target != TargetNext && target != TargetNone && target >= TargetLast)
                next = ResolveTarget(node, p, target, false);
        }
    }

    // Applies to targets and random picks as well: one that lands on a cue to be passed over moves
    // on in the walking direction, and running off either end gives no node.
    while (next >= 0 && next < size && PassOver(m_list[next], mode))
        next += step;
    if (next < 0 || next >= size)
        next = kNoNode;
    if (next != kNoNode) {
        // The page is worked out afresh for the chosen cue, replacing one that ResolveTarget may
        // have set. Stepping from -2 enters at the first usable page, or the last when going back;
        // if there is none, page 0 is used. A cue without pages keeps -2.
        p = -2;
        if (m_list[next]->HasSubItems()) {
            int32_t entered = p;
            p = StepPage(next, entered, forward, true) ? entered : 0;
        }
    }
    page = p;
    // Loop mode wraps once to the start (or the end, backwards).
    if (next == kNoNode && mode == PlaybackLoop && node != kNoNode)
        return Navigate(kNoNode, page, forward, true, ignoreAdvanceTarget, stopAtShowEnd);
    return next;
}

CCueFireManager::Node CCueFireManager::ResolveTarget(Node node, int32_t& page, int32_t target, bool exact)
{
    // Turns a target code or unique number into a node and sets the page to match. With exact set,
    // a cue found by number keeps the caller's page; otherwise it is entered at its first usable
    // page.
    Node result = kNoNode;
    switch (target) {
    case TargetNextNoShowEnd:
    case TargetNext:
        result = Navigate(node, page, true, true, false, target == TargetNext);
        break;
    case TargetLast:
        result = Navigate(kNoNode, page, false, false, false, true);
        // Walking back enters the last cue at its last page, but a jump to it is to begin at the
        // front.
        page = 0;
        break;
    case TargetPrevious:
        result = Navigate(node, page, false, false, false, true);
        break;
    case TargetFirst:
        result = Navigate(kNoNode, page, true, true, false, true);
        break;
    default:
        if (target >= 0) {
            result = FindNodeById(target);
            if (result != kNoNode && !exact && m_list[result]->HasSubItems()) {
                page = -1;
                if (!StepPage(result, page, true, true))
                    page = 0;
            }
        } else {
            // Codes without a case of their own, TargetNone among them, go to the following cue
            // without looking at the advance target.
            result = Navigate(node, page, true, true, true, true);
        }
        break;
    }
    // A number that is not in the list, or a target that leads nowhere, falls back to the
    // following cue. Ignoring the advance target keeps a media cue from being sent to the same
    // dead target again.
    if (result == kNoNode)
        result = Navigate(node, page, true, true, true, true);
    return result;
}

// Returns the same node when there is nothing to follow, which is how the callers' hop loops know
// that they are done. Each call follows one control cue at most.
CCueFireManager::Node CCueFireManager::ResolveJump(Node node, int32_t& page, bool count)
{
    CMainItem* item = ItemAt(node);
    if (!item)
        return kNoNode;
    if (!item->IsScriptControl())
        return node;
    return ResolveControlCue(item, node, page, count);
}

CCueFireManager::Node CCueFireManager::ResolveControlCue(CMainItem* item, Node node, int32_t& page, bool count)
{
    auto* loop = dynamic_cast<CLoopItem*>(item);
    if (!loop)
        return node;
    if (loop->GetCueType() == CueTypeScriptControl) {
        if (loop->ControlType != ControlScript) {
            // Other script-control commands stop the fire.
            return node == kNoNode ? Navigate(kNoNode, page, true, count, false, true) : kNoNode;
        }
        if (count)
            ++loop->LoopCounter;
        int32_t target = loop->Go;
        // With PlayTimes 2 the first and second counted arrivals follow Go; the third makes the
        // counter 3, which resets it to 0 and follows GoLast.
        if (!loop->Infinity && loop->LoopCounter > loop->PlayTimes) {
            loop->LoopCounter = 0;
            target = loop->GoLast;
        }
        Node result = ResolveTarget(node, page, target, false);
        // A jump that leads back to its own cue would look settled to the hop loop, so the walk
        // goes on to the next cue instead.
        if (result == node)
            result = Navigate(node, page, true, count, false, true);
        return result;
    }
    if (loop->GetCueType() == CueTypeSoundControl && loop->ControlType == ControlSound) {
        // Without counting this is a lookup, so the sound action must not be carried out; the
        // control cue itself is the answer.
        if (!count)
            return node;
        if (ExecuteControlCue(loop))
            return Navigate(node, page, true, count, false, true);
        return node;
    }
    return node;
}

bool CCueFireManager::ExecuteControlCue(CLoopItem* item)
{
    IFiringHost& host = Host();
    host.KillOutputAdvanceTimer();
    item->Live = 1;
    ApplyMediaAction({item->SoundReference.UniqueNumber, item->SoundReference.Page}, item->Action,
                     item->bIsFade != 0, item->FadeTime, item->Volume);
    // Returning true makes ResolveControlCue go straight on to the next cue, so no advance is
    // handed to the shown item.
    if (item->Advance == 5)
        return true;
    // The control cue stays current until the advance it hands to the shown item fires.
    // The shown item takes the control cue's advance; the output runs what that comes to
    // in the playback mode (none in Manual).
    if (auto* shown = dynamic_cast<CMediaItem*>(host.GetOutputItem())) {
        shown->Advance = item->Advance;
        shown->AdvanceTime = item->AdvanceTime;
        const int mode = host.GetPlaybackMode();
        const int32_t type = shown->GetAdvanceType(mode, kFireSourceFireManager, m_sourceId);
        host.HandAdvanceToOutputItem(type, type == 1 ? shown->GetAdvanceTime(mode, m_sourceId) : 0);
    }
    return false;
}

void CCueFireManager::ApplyMediaAction(const LayerSourceKey& key, int32_t action, bool fade, int32_t fadeTime,
                                       int32_t volume)
{
    IFiringHost& host = Host();
    std::vector<IOutputLayer*> layers = host.GetNowPlaying();
    // Without a fade the time passed to the layers is 0, whatever fadeTime holds.
    const int fadeMs = fade ? fadeTime : 0;
    for (size_t i = 0; i < layers.size();) {
        IOutputLayer* layer = layers[i];
        // Only audio layers are touched, and a key.Item of -1 addresses all of them. The index
        // moves on by hand because a stop takes its entry out of the vector.
        if (!layer || !layer->IsAudioOnly() || (key.Item != -1 && !(layer->GetSourceKey() == key))) {
            ++i;
            continue;
        }
        switch (action) {
        case 0:
        case 2:
            layer->Play(fadeMs);
            break;
        case 1:
            layer->Pause(fadeMs);
            break;
        case 3:
            layer->Stop(fadeMs);
            host.RemoveNowPlaying(layer);
            // The entry that moved into its place is looked at next.
            layers.erase(layers.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        case 4:
            layer->SetVolumeStep(volume, fadeMs);
            break;
        default:
            break;
        }
        ++i;
    }
}

CCueFireManager::Node CCueFireManager::PickRandomCue()
{
    const int32_t n = static_cast<int32_t>(m_list.size());
    if (n == 0)
        return kNoNode;
    // Scales the draw to the list, so 0 gives the first entry and kMax the last; with 5 entries
    // half of kMax gives index 2. The pick may be a section heading, which Navigate then passes
    // over.
    const int32_t index = MulDiv(m_random.Next(), n - 1, CShuffleRandom::kMax);
    return index >= 0 && index < n ? index : kNoNode;
}

CCueFireManager::Node CCueFireManager::FindNext(int32_t& outPage, int32_t id, int32_t page, bool countLoops,
                                                bool stopAtShowEnd)
{
    const Node node = BuildCueList(nullptr, true, id);
    // Id -2 means the current cue, and its page then comes from m_currentPage; the page argument
    // counts for other ids.
    outPage = id == -2 ? m_currentPage : page;
    return Navigate(node, outPage, true, countLoops, false, stopAtShowEnd);
}

CMainItem* CCueFireManager::ResolveTargetItem(int32_t& outPage, int32_t id, int32_t page, bool stopAtShowEnd)
{
    Node node = FindNext(outPage, id, page, false, stopAtShowEnd);
    // Follows jumps as FireCue does, but asks for them without counting and without sound actions,
    // since nothing is fired here.
    for (int hop = 0; hop < kMaxJumpHops; ++hop) {
        const Node jumped = ResolveJump(node, outPage, false);
        if (jumped == node)
            break;
        node = jumped;
    }
    return ItemAt(node);
}

IOutputLayer* CCueFireManager::GetOutputLayer(const LayerSourceKey& key, int layer, bool fromEnd)
{
    IFiringHost& host = Host();
    IOutputLayer* result = host.GetOutputLayer(layer);
    // For layer 2 the slot may hold another source than the one asked for, so the extra layers are
    // searched by item. For other layers the key plays no part.
    if (layer == 2 && (!result || !(result->GetSourceKey() == key)))
        result = host.FindExtraLayer(key.Item, fromEnd);
    return result;
}

// ---------------------------------------------------------------- firing

uint32_t CCueFireManager::SameCueFlag(Node node) const
{
    // Must be worked out before FireCue, which resets m_currentCue. It compares the node as
    // picked, before FireCue follows any jumps.
    const CMainItem* item = ItemAt(node);
    return item && m_currentCue >= 0 && item->GetUniqueNumber() == m_currentCue ? uint32_t{FireFlagSameCue} : 0u;
}

void CCueFireManager::StopTimeTriggerPass()
{
    // A recording is left running, as the operator's own steps are what happens during one.
    if (m_timeTriggers && !m_timeTriggers->IsRecording())
        m_timeTriggers->Stop(false);
}

void CCueFireManager::PlayNext()
{
    StopTimeTriggerPass();
    int32_t page = -1;
    const Node node = FindNext(page, -2, -1, true, true);
    FireCue(node, page, FireFlagNavigation | SameCueFlag(node));
}

void CCueFireManager::PlayPrevious()
{
    StopTimeTriggerPass();
    BuildCueList(nullptr, true, -1);
    int32_t page = m_currentPage;
    const Node node = Navigate(CurrentNode(), page, false, false, false, true);
    FireCue(node, page, FireFlagNavigation | SameCueFlag(node));
}

void CCueFireManager::GoToTarget(int32_t target)
{
    // Unlike PlayNext and PlayPrevious this does not end a pass of time triggers beforehand. The
    // advance message from the output arrives here.
    BuildCueList(nullptr, true, -1);
    int32_t page = m_currentPage;
    const Node node = ResolveTarget(CurrentNode(), page, target, false);
    FireCue(node, page, FireFlagNavigation | SameCueFlag(node));
}

void CCueFireManager::FireAtPage(int32_t page, int32_t target, uint32_t flags)
{
    BuildCueList(nullptr, true, -1);
    // Target codes are steps from where the show stands, so they start from the current page; the
    // given page is used with a unique number, where exact keeps it unchanged.
    if (page == -2 || target < 0)
        page = m_currentPage;
    const Node node = ResolveTarget(CurrentNode(), page, target, true);
    FireCue(node, page, flags | FireFlagNavigation | SameCueFlag(node));
}

void CCueFireManager::FireItemById(CMainItem* item, int32_t page, uint32_t flags)
{
    StopTimeTriggerPass();
    BuildCueList(nullptr, true, -1);
    // A null item, or one not found in the list, gives no node, and FireCue then stops and clears
    // the output.
    FireCue(item ? FindNodeById(item->GetUniqueNumber()) : kNoNode, page, flags);
}

void CCueFireManager::RefireCurrent(int)
{
    BuildCueList(nullptr, true, -1);
    int32_t page = m_currentPage;
    const Node node = ResolveJump(CurrentNode(), page, false);
    // The page that ResolveJump may have changed is dropped and the current one fired again. With
    // no current cue there is no node, and the output is cleared.
    FireCue(node, m_currentPage, FireFlagNavigation);
}

void CCueFireManager::SetPage(int32_t page, long)
{
    if (m_currentCue < 0)
        return;
    BuildCueList(nullptr, true, -1);
    // Only slide shows move on by themselves; a word from a show that is no longer the
    // current cue (the operator fired another cue meanwhile) is stale.
    CMainItem* item = ItemAt(CurrentNode());
    const auto* presentation = dynamic_cast<const CPresentationItem*>(item);
    if (!presentation)
        return;
    if (page >= 0 && page < presentation->SlideOut) {
        if (page == m_currentPage)
            return;
        IFiringHost& host = Host();
        m_currentPage = page;
        CMainItem* shown = host.GetOutputItem();
        // The item on the output may be a different object from the script's cue, so both are
        // given the new page.
        if (shown)
            shown->SetCurrentPage(page);
        item->SetCurrentPage(page);
        host.UpdatePreviewEngineLiveStates();
        NotifyViews(item, page);
        host.ShowOnStageDisplay(shown, m_sourceId);
        return;
    }
    // Setting the page to the count puts it past the last slide: with 5 slides the step in
    // PlayNext gives 6, beyond the held end page 5, so the next cue is taken at once.
    m_currentPage = item->GetPageCount();
    PlayNext();
}

void CCueFireManager::ClearCurrentCue()
{
    // Only live cues have anything to give back.
    for (CMainItem* item : m_list) {
        CPreNotesItem* cue = AsPreNotes(item);
        if (!cue || !cue->Live)
            continue;
        if (item->IsMediaItem() && item->HasSubItems())
            item->SetCurrentPage(0);
        if (item->IsMediaItem() || item->IsScriptControl())
            cue->Live = 0;
    }
    m_currentCue = -1;
    m_currentPage = -1;
    Unregister();
}

void CCueFireManager::ForgetScriptContents()
{
    // Stops the manager even during a recording, unlike StopTimeTriggerPass, because the cues it
    // refers to are going. The list is emptied without touching its items.
    if (m_timeTriggers)
        m_timeTriggers->Stop(false);
    m_list.clear();
    m_currentCue = -1;
    m_currentPage = -1;
    Unregister();
}

// Expects node to index the list just built and does not build it itself. The order matters: jumps
// are followed while the old cue is still current, then the old cue is cleared, and the new one is
// marked live only after the host accepts it.
void CCueFireManager::FireCue(Node node, int32_t page, uint32_t flags)
{
    IFiringHost& host = Host();
    if (m_timeTriggers && m_timeTriggers->IsRecording())
        flags |= FireFlagRecording;
    // Jumps are counted and sound actions carried out here. The loop ends when a node resolves to
    // itself, or after the hop limit with whatever cue was reached.
    for (int hop = 0; hop < kMaxJumpHops; ++hop) {
        const Node jumped = ResolveJump(node, page, true);
        if (jumped == node)
            break;
        node = jumped;
    }
    // The window gets its callback at the first fire; until then it answers with no current or
    // next item.
    if (!m_window.IsCreated()) {
        m_window.Create();
        m_window.SetCallback(this);
    }
    // Kept because ClearCurrentCue resets m_currentCue, and the new-cue flag below needs the old
    // number.
    const int32_t previous = m_currentCue;
    ClearCurrentCue();

    CMainItem* item = ItemAt(node);
    if (!item) {
        // The show ends here: a pass of time triggers must not start it again from the
        // first cue at its next point.
        StopTimeTriggerPass();
        host.StopAndClearOutput();
        m_currentCue = -1;
        m_currentPage = 0;
        NotifyViews(nullptr, 0);
        return;
    }

    const int mode = host.GetPlaybackMode();
    if (!(flags & FireFlagRecording) && (mode == PlaybackNormal || mode == PlaybackSlideShow) &&
        item->IsMediaItem() && item->LoopCommand.ControlType == ControlTimeTrigger) {
        int32_t runningCue = -1;
        const bool sameRunning = m_timeTriggers && m_timeTriggers->IsTriggerPending() &&
                                 m_timeTriggers->GetRunningSet(&runningCue) && runningCue == item->GetUniqueNumber();
        const auto* media = AsMedia(item);
        const bool leadingBlank = media && item->IsDBItem() && media->Slides.GetSize() > 0 &&
                                  IsHiddenBlank(media->Slides[0]);
        // Triggers start when the cue is entered at its front: page -1 or 0, or page 1 behind a
        // hidden blank first slide. Later pages, and a pass already running for this cue, must not
        // start them over.
        if (!sameRunning && (page < 1 || (page == 1 && leadingBlank)))
            GetTimeTriggerManager()->StartForItem(item);
    }
    if (item->GetUniqueNumber() != previous)
        flags |= FireFlagNewCue;
    // This comes after the trigger test, which takes the unresolved page -1 as the front of the
    // cue.
    if (page == -1 && item->HasSubItems() && item->GetCueType() != CueTypeSection)
        page = GetStartPage(item);
    if (CueIsPagedText(item))
        item->SetCurrentPage(page);
    const CLoopCommand& command = item->LoopCommand;
    if (command.ControlType == ControlSound)
        ApplyMediaAction({command.UID, command.Page}, command.Action, command.bIsFade != 0, command.FadeTime,
                         command.Volume);
    if (m_timeTriggers && m_timeTriggers->IsTriggerPending())
        flags |= FireFlagTimeTriggerPass;
    // Set before the host is called, because the window handed to it answers GetCurrentItem from
    // this number.
    m_currentCue = item->GetUniqueNumber();
    m_currentPage = page;

    if (!host.FireItem(item, kFireSourceFireManager, &m_window, flags, mode, m_sourceId)) {
        // Nothing of a refused cue stays live. A pass of time triggers ends too: with no
        // current cue its next point would fire from the first cue.
        StopTimeTriggerPass();
        ClearCurrentCue();
        return;
    }
    // ClearCurrentCue dropped the registration, so it is renewed for each accepted cue; it is how
    // OnItemFired learns that another source has taken the output.
    Register();
    if (CPreNotesItem* cue = AsPreNotes(item))
        cue->Live = 1;
    NotifyViews(item, page);
}
