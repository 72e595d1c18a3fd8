/*
 * Sends a cue to the place that handles its kind: key items to the overlay, script controls to
 * their action, media items or a null item to the output window hook. The panic commands and Stop
 * All are built on the same FireItem call, and the firing host forwards to it for the fire
 * managers. Windows are reached through hooks that are tested before each call, so a part may be
 * absent. The overlay's state bits and shown flag decide what is redrawn or hidden.
 * InstallFiringEntry connects the built-in items and registers the host.
 */
#include "app/FiringEntry.h"

#include "app/BuiltInItems.h"
#include "app/ShellOpen.h"
#include "base/GlobalHelpers.h"
#include "firing/FireNotify.h"
#include "firing/SelectEngineRules.h"
#include "model/KeyItem.h"
#include "model/LoopItem.h"
#include "model/MediaItem.h"
#include "model/TextItem.h"
#include "platform/MessageBox.h"

#include <chrono>

namespace {
constexpr unsigned kAskFileActionId = 63900;   // "Open %1?"
constexpr int kAudioDeckOutputCleared = 4;
constexpr int kAudioDeckStop = 8;
} // namespace

// Only raises flags: with withPage false, a page dropped earlier stays dropped. The next non-null
// fire from the fire manager lowers both.
void CFiringEntry::DropCurrentCue(bool withPage)
{
    m_cueDropped = true;
    if (withPage)
        m_pageDropped = true;
}

bool CFiringEntry::FireItem(CMainItem* item, int source, wxEvtHandler* window, uint32_t flags, int mode, int origin)
{
    // This happens before the cue is routed, so a fire that the output then refuses also brings
    // the script's index and page back.
    if (item && source == kFireSourceFireManager)
        m_cueDropped = m_pageDropped = false;
    if (item) {
        if (item->GetCueType() == CueTypeKey) {
            ShowNotikItem(static_cast<CKeyItem&>(*item));
            return true;
        }
        // Other non-media cues count as fired even when there was nothing to run, so the result is
        // true here in every case.
        if (!item->IsMediaItem()) {
            if (item->IsScriptControl())
                RunScriptControl(*item);
            return true;
        }
    } else {
        if (m_hooks.broadcastToAudioDecks)
            m_hooks.broadcastToAudioDecks(kAudioDeckOutputCleared);
        if (m_notikShown) {
            // The flag must fall before the update, because UpdateNotikDisplay shows the message
            // again while it is set and hides the overlay only when it is clear.
            m_notikShown = false;
            UpdateNotikDisplay();
            if (m_hooks.refreshKeyedMessageDialogs)
                m_hooks.refreshKeyedMessageDialogs();
        }
    }
    if (source >= kFireSourceNone && source <= kFireSourceBars && m_hooks.focusScriptView)
        m_hooks.focusScriptView();
    const bool shown = m_hooks.showItem && m_hooks.showItem(item, source, window, flags, mode, origin);
    // Clearing the output and the script's own fires are left out; the latter reach the viewers
    // through the script view's live timer.
    if (shown && item && source != kFireSourceFireManager && m_hooks.refreshProgramViewers)
        m_hooks.refreshProgramViewers();
    if (m_hooks.showPanicState)
        m_hooks.showPanicState(source);
    return shown;
}

// Runs on the caller's thread and shows its message boxes there, so FireItem does not return until
// the user has answered. A cue that is no CLoopItem is ignored.
void CFiringEntry::RunScriptControl(CMainItem& item)
{
    auto* control = dynamic_cast<CLoopItem*>(&item);
    if (!control)
        return;
    if (control->ControlType == ControlFile) {
        // A file action naming nothing does nothing.
        if (control->FilePath.empty())
            return;
        // The cue may ask before it acts (fired by hand or by a time trigger alike).
        if (control->bAskMeFirst &&
            ShowMessageBox(FormatResString(kAskFileActionId, {control->FilePath}), MB_YESNO | MB_ICONQUESTION) != IDYES)
            return;
        if (control->TypeFileAction == 0) {
            if (m_hooks.openDocumentFile)
                m_hooks.openDocumentFile(control->FilePath);
        } else if (m_hooks.shellOpen) {
            m_hooks.shellOpen(control->FilePath);
        }
    } else if (control->ControlType == ControlDialog) {
        if (control->MessageMode == 0)
            ShowMessageBox(control->Message, MB_OK);
    }
}

// The deck timers stop before the notice goes out. The leading :: picks the free function; without
// it the method would call itself.
void CFiringEntry::NotifyItemFired(int origin, int32_t uniqueNumber, int32_t page)
{
    if (m_hooks.stopDeckPreviewTimers)
        m_hooks.stopDeckPreviewTimers(origin);
    ::NotifyItemFired(origin, uniqueNumber, page);
}

// An absent item or one that cannot fire leaves everything untouched, preview links included.
// Otherwise the links are released first and the item is set back to page 0, so a panic cue does
// not resume at a page left from earlier.
void CFiringEntry::FirePanicItem(int rank, int source, int mode)
{
    CMediaItem* item = m_hooks.panicItem ? m_hooks.panicItem(rank) : nullptr;
    if (!item || !item->CanFire())
        return;
    if (m_hooks.releasePreviewLinks)
        m_hooks.releasePreviewLinks(0);
    item->SetCurrentPage(0);
    if (FireItem(item, source, m_hooks.mainWindow ? m_hooks.mainWindow() : nullptr, 0, mode, 0) &&
        m_hooks.refreshScriptOutputViewers)
        m_hooks.refreshScriptOutputViewers();
}

void CFiringEntry::ShowLogo()
{
    FirePanicItem(0, kFireSourceLogo, 0);
}

void CFiringEntry::ShowBlack()
{
    FirePanicItem(1, kFireSourceBlack, 0);
}

void CFiringEntry::ShowBars()
{
    FirePanicItem(2, kFireSourceBars, 1);
}

// Two command ids lead to each panic cue, for example 8976 and 226 both to ShowLogo. The result is
// true for unknown ids as well, so it does not tell whether something was fired.
bool CFiringEntry::OnLogoBlackBars(int commandId)
{
    switch (commandId) {
    case 8976:
    case 226:
        ShowLogo();
        break;
    case 8977:
    case 225:
        ShowBlack();
        break;
    case 8978:
    case 224:
        ShowBars();
        break;
    default:
        break;
    }
    return true;
}

void CFiringEntry::StopAndClearOutput()
{
    if (m_hooks.releasePreviewLinks)
        m_hooks.releasePreviewLinks(0);
    // The null item clears the output, sends the audio decks code 4 and takes down a shown
    // message. Code 8 follows below, so the decks receive both, in that order.
    FireItem(nullptr, kFireSourceNone, nullptr, 0, 0, 0);
    // Like a panic fire, the clearing comes from no pane.
    if (m_hooks.refreshScriptOutputViewers)
        m_hooks.refreshScriptOutputViewers();
    if (m_hooks.dropScriptFiredMark)
        m_hooks.dropScriptFiredMark();
    // The index now reads -1 while the page keeps its value.
    DropCurrentCue(false);
    if (m_hooks.broadcastToAudioDecks)
        m_hooks.broadcastToAudioDecks(kAudioDeckStop);
    if (m_hooks.updatePlayBox)
        m_hooks.updatePlayBox();
}

// The copy lives only until this method returns, so a hook that needs it longer must make its own.
// The key item itself is not altered.
void CFiringEntry::ShowNotikItem(CKeyItem& keyItem)
{
    // The overlay shows a copy: a text item for the text and clock keys, a picture item
    // for a media key.
    std::unique_ptr<CMediaItem> copy;
    if (keyItem.KeyType == 2) {
        copy = std::make_unique<CMediaItem>(static_cast<const CMediaItem&>(keyItem));
        copy->StoredCueType = CueTypeImage;
    } else {
        copy = std::make_unique<CTextItem>(static_cast<const CTextItem&>(keyItem));
        copy->StoredCueType = CueTypeText;
    }
    copy->BuiltInKeyItem = 1;

    // With both messages up the first shows through the second.
    CMediaItem* second = nullptr;
    // The second message is passed only when key item 3 is shown while bit value 2 is set. With
    // state 3, firing item 3 passes item 2 along; with state 1, or when item 2 itself is fired,
    // there is none.
    CKeyItem* keyItem3 = m_hooks.keyItem ? m_hooks.keyItem(3) : nullptr;
    if (&keyItem == keyItem3 && (m_notikState & 2) && m_hooks.keyItem)
        second = m_hooks.keyItem(2);
    if (m_hooks.showNotik)
        m_hooks.showNotik(*copy, second);

    // Visibility is asked after the overlay got its content. It is raised only over a visible
    // output and only when not yet visible itself.
    const bool outputVisible = m_hooks.outputVisible && m_hooks.outputVisible();
    const bool notikVisible = m_hooks.notikVisible && m_hooks.notikVisible();
    if (outputVisible && !notikVisible && m_hooks.raiseNotik)
        m_hooks.raiseNotik();
    if (m_hooks.showNotikInPreviews)
        m_hooks.showNotikInPreviews(copy.get());
    if (m_hooks.refreshPreviewsAndStage)
        m_hooks.refreshPreviewsAndStage();
}

// Key item 3 wins whenever bit 1 is set. States 1 and 3 show item 3, and for 3 ShowNotikItem adds
// item 2 as the second message; state 2 shows item 2, and 0 shows nothing.
void CFiringEntry::ReshowNotik()
{
    CKeyItem* item = nullptr;
    if (m_notikState & 1)
        item = m_hooks.keyItem ? m_hooks.keyItem(3) : nullptr;
    else if (m_notikState == 2)
        item = m_hooks.keyItem ? m_hooks.keyItem(2) : nullptr;
    if (item)
        ShowNotikItem(*item);
}

void CFiringEntry::UpdateNotikDisplay()
{
    if (m_notikShown) {
        ReshowNotik();
        return;
    }
    if (m_hooks.hideNotik)
        m_hooks.hideNotik();
    if (m_hooks.hideNotikInPreviews)
        m_hooks.hideNotikInPreviews();
    if (m_hooks.refreshPreviewsAndStage)
        m_hooks.refreshPreviewsAndStage();
}

CFiringEntry& GetFiringEntry()
{
    static CFiringEntry entry;
    return entry;
}

// ---------------------------------------------------------------- firing host

bool CAppFiringHost::FireItem(CMainItem* item, int source, wxEvtHandler* notifyWindow, uint32_t flags,
                              int playbackMode, int sourceId)
{
    return m_entry.FireItem(item, source, notifyWindow, flags, playbackMode, sourceId);
}

void CAppFiringHost::StopAndClearOutput()
{
    m_entry.StopAndClearOutput();
}

int CAppFiringHost::GetPlaybackMode() const
{
    auto& hooks = m_entry.Hooks();
    return hooks.playbackMode ? hooks.playbackMode() : 0;
}

// Without an options hook the answer is 1, unlike the playback mode, which falls back to 0.
int CAppFiringHost::GetSlideShowEndOption() const
{
    auto& hooks = m_entry.Hooks();
    return hooks.slideShowEndOption ? hooks.slideShowEndOption() : 1;
}

CMainItem* CAppFiringHost::GetOutputItem()
{
    return m_output.outputItem ? m_output.outputItem() : nullptr;
}

void CAppFiringHost::KillOutputAdvanceTimer()
{
    if (m_output.killAdvanceTimer)
        m_output.killAdvanceTimer();
}

void CAppFiringHost::HandAdvanceToOutputItem(int32_t advanceType, int32_t advanceTime)
{
    if (m_output.handAdvance)
        m_output.handAdvance(advanceType, advanceTime);
}

std::vector<IOutputLayer*> CAppFiringHost::GetNowPlaying()
{
    return m_output.nowPlaying ? m_output.nowPlaying() : std::vector<IOutputLayer*>();
}

void CAppFiringHost::RemoveNowPlaying(IOutputLayer* layer)
{
    if (m_output.removeNowPlaying)
        m_output.removeNowPlaying(layer);
}

IOutputLayer* CAppFiringHost::GetOutputLayer(int layer)
{
    return m_output.outputLayer ? m_output.outputLayer(layer) : nullptr;
}

IOutputLayer* CAppFiringHost::FindExtraLayer(int32_t item, bool fromEnd)
{
    return m_output.findExtraLayer ? m_output.findExtraLayer(item, fromEnd) : nullptr;
}

void CAppFiringHost::UpdatePreviewEngineLiveStates()
{
    if (m_output.updatePreviewEngineLiveStates)
        m_output.updatePreviewEngineLiveStates();
}

void CAppFiringHost::ShowOnStageDisplay(CMainItem* item, int sourceId)
{
    if (m_output.showOnStageDisplay)
        m_output.showOnStageDisplay(item, sourceId);
}

// Milliseconds of a steady clock, so changes to the system time do not disturb it. The cast keeps
// the low 32 bits, which wrap after about 49.7 days; compare two ticks by unsigned subtraction.
uint32_t CAppFiringHost::GetTickCount()
{
    using namespace std::chrono;
    return static_cast<uint32_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

CAppFiringHost& GetAppFiringHost()
{
    // The host keeps a reference to the entry. Fetching the entry here completes its construction
    // first, so at exit it is destroyed after the host.
    static CAppFiringHost host(GetFiringEntry());
    return host;
}

void InstallFiringEntry()
{
    CFiringEntryHooks& hooks = GetFiringEntry().Hooks();
    // The built-in items are looked up at each call instead of being captured, because they do not
    // exist before start-up made them or after exit. The callers then get null and skip the item.
    hooks.panicItem = [](int rank) -> CMediaItem* {
        CBuiltInItems* items = GetBuiltInItems();
        return items ? &items->PanicItem(rank) : nullptr;
    };
    hooks.keyItem = [](int rank) -> CKeyItem* {
        CBuiltInItems* items = GetBuiltInItems();
        return items ? &items->KeyItem(rank) : nullptr;
    };
    // The cue names the program line itself; without a program there, the desktop opens it.
    hooks.shellOpen = [](const wxString& path) { ShellOpenWithProgram(path, wxString()); };
    SetFiringHost(&GetAppFiringHost());
    // Engines and panes showing a cue they do not own forget it before it goes.
    SetItemDeletingHook([](const CItem* item) { ItemDeleting(item); });
}
