// The one way a cue reaches the live output. The fire manager, the decks, the preview
// engines, time triggers, the remote interface and the Logo, Black, Bars and Stop All
// commands all call FireItem: keyed messages go to their own overlay, links to files and
// messages act at once, no item clears the output, and everything else goes to the
// output window, which calls NotifyItemFired back once it shows the item.
#pragma once

#include "firing/FiringHost.h"

#include <wx/string.h>

#include <cstdint>
#include <functional>
#include <memory>

class CKeyItem;
class CMainItem;
class CMediaItem;
class wxEvtHandler;

// Fire sources the output remembers (the Logo, Black and Bars commands check them).
constexpr int kFireSourceNone = 0;
constexpr int kFireSourceBlack = 1;
constexpr int kFireSourceLogo = 2;
constexpr int kFireSourceBars = 3;

// The keyed-message overlay is see-through where its pixels have this colour.
constexpr uint32_t kNotikColourKey = 0xC9761F;   // RGB(31, 118, 201) as 0x00BBGGRR

// What the firing entry asks of the windows around it. Each part installs its own entry
// when it exists; an empty entry is a part that is not there (nothing happens, and an
// output that is not there refuses every item).
struct CFiringEntryHooks {
    // The live output window: shows the item (flags, mode and origin passed on
    // unchanged); false when refused.
    std::function<bool(CMainItem* item, int source, wxEvtHandler* window, uint32_t flags, int mode, int origin)> showItem;
    std::function<bool()> outputVisible;
    // The keyed-message overlay: shows a display copy (the second message, when given, is
    // blended in through the colour key), is made topmost without activating, and is
    // cleared to its colour key and hidden.
    std::function<void(CMediaItem& copy, CMediaItem* secondMessage)> showNotik;
    std::function<bool()> notikVisible;
    std::function<void()> raiseNotik;
    std::function<void()> hideNotik;
    // The preview engines that mirror the program show or drop the overlay; the preview
    // engines of the script's output and the stage display are refreshed.
    std::function<void(CMediaItem* copy)> showNotikInPreviews;
    std::function<void()> hideNotikInPreviews;
    std::function<void()> refreshPreviewsAndStage;
    // The viewer boxes that follow the script's output re-read the live item: a panic
    // fire comes from no pane, so none of them would learn of it otherwise.
    std::function<void()> refreshScriptOutputViewers;
    // The viewers' Program boxes re-read the live item: a fire from a deck, a viewer, the
    // play box or a quick deck may come from no pane that tells them (the script's fires
    // tell them through the script view's live timer).
    std::function<void()> refreshProgramViewers;
    // The Quiver pane's two keyed-message dialogs refresh; its panic buttons show the source.
    std::function<void()> refreshKeyedMessageDialogs;
    std::function<void(int source)> showPanicState;
    // Command code to every audio deck (4 output cleared, 8 stop).
    std::function<void(int code)> broadcastToAudioDecks;
    // The cue and file decks: their preview restart timers stop for an origin; their
    // preview links are released.
    std::function<void(int origin)> stopDeckPreviewTimers;
    std::function<void(int flag)> releasePreviewLinks;
    // The script view: keyboard focus, and dropping the fired mark of its current cue.
    std::function<void()> focusScriptView;
    std::function<void()> dropScriptFiredMark;
    std::function<void()> updatePlayBox;
    // A file action: a script opened as a document, anything else started by its program
    // (InstallFiringEntry starts the cue's file as a program line, or has the desktop open it).
    std::function<void(const wxString& path)> openDocumentFile;
    std::function<void(const wxString& path)> shellOpen;
    // The main window (the notification window of the panic commands).
    std::function<wxEvtHandler*()> mainWindow;
    // The built-in items: panic item 0 Logo, 1 Black, 2 Bars; key items 0 to 3.
    std::function<CMediaItem*(int rank)> panicItem;
    std::function<CKeyItem*(int rank)> keyItem;
    // "PlayBackMode" and the slide-show end option of the options.
    std::function<int()> playbackMode;
    std::function<int()> slideShowEndOption;
};

class CFiringEntry {
public:
    CFiringEntryHooks& Hooks() { return m_hooks; }

    bool FireItem(CMainItem* item, int source, wxEvtHandler* window, uint32_t flags, int mode, int origin);
    void NotifyItemFired(int origin, int32_t uniqueNumber, int32_t page);

    void ShowLogo();
    void ShowBlack();
    void ShowBars();
    // 8976/226 Logo, 8977/225 Black, 8978/224 Bars; other ids do nothing.
    bool OnLogoBlackBars(int commandId);
    void StopAndClearOutput();

    void ShowNotikItem(CKeyItem& keyItem);
    void ReshowNotik();
    void UpdateNotikDisplay();

    // Bit 1: the message of key item 3 is up; the value 2: the message of key item 2.
    uint32_t GetNotikState() const { return m_notikState; }
    void SetNotikState(uint32_t state) { m_notikState = state; }
    // Set by the keyed-message deck while a message is on the output.
    bool IsNotikShown() const { return m_notikShown; }
    void SetNotikShown(bool shown) { m_notikShown = shown; }

    // The application's current cue index and the flag beside it (the page): the script's
    // live cue and page as its fires leave them, given here, until Stop All drops the index
    // (-1) or a Time Trigger window that closes drops both (-1 and 0); the script's next
    // fire brings them back. They are held here only: their readers (the commands'
    // enabling) ask when they need them, so nothing is told of a change.
    int CurrentCueIndex(int scriptIndex) const { return m_cueDropped ? -1 : scriptIndex; }
    int CurrentCuePage(int scriptPage) const { return m_pageDropped ? 0 : scriptPage; }
    void DropCurrentCue(bool withPage);

private:
    void RunScriptControl(CMainItem& item);
    void FirePanicItem(int rank, int source, int mode);

    CFiringEntryHooks m_hooks;
    uint32_t m_notikState = 0;
    bool m_notikShown = false;
    bool m_cueDropped = false;
    bool m_pageDropped = false;
};

// The program's firing entry.
CFiringEntry& GetFiringEntry();

// The firing host of the fire managers over the firing entry: firing and Stop All go
// through it, the options answer the playback mode; what the output itself answers
// (its item, layers, advance timer, "Now Playing") comes from the live output's part.
class CAppFiringHost : public IFiringHost {
public:
    explicit CAppFiringHost(CFiringEntry& entry) : m_entry(entry) {}

    // The live output's answers; empty entries answer as an output that shows nothing.
    struct OutputHooks {
        std::function<CMainItem*()> outputItem;
        std::function<void()> killAdvanceTimer;
        std::function<void(int32_t advanceType, int32_t advanceTime)> handAdvance;
        std::function<std::vector<IOutputLayer*>()> nowPlaying;
        std::function<void(IOutputLayer*)> removeNowPlaying;
        std::function<IOutputLayer*(int layer)> outputLayer;
        std::function<IOutputLayer*(int32_t item, bool fromEnd)> findExtraLayer;
        std::function<void()> updatePreviewEngineLiveStates;
        std::function<void(CMainItem* item, int sourceId)> showOnStageDisplay;
    };
    OutputHooks& Output() { return m_output; }

    bool FireItem(CMainItem* item, int source, wxEvtHandler* notifyWindow, uint32_t flags, int playbackMode,
                  int sourceId) override;
    void StopAndClearOutput() override;
    int GetPlaybackMode() const override;
    int GetSlideShowEndOption() const override;
    CMainItem* GetOutputItem() override;
    void KillOutputAdvanceTimer() override;
    void HandAdvanceToOutputItem(int32_t advanceType, int32_t advanceTime) override;
    std::vector<IOutputLayer*> GetNowPlaying() override;
    void RemoveNowPlaying(IOutputLayer* layer) override;
    IOutputLayer* GetOutputLayer(int layer) override;
    IOutputLayer* FindExtraLayer(int32_t item, bool fromEnd) override;
    void UpdatePreviewEngineLiveStates() override;
    void ShowOnStageDisplay(CMainItem* item, int sourceId) override;
    uint32_t GetTickCount() override;

private:
    CFiringEntry& m_entry;
    OutputHooks m_output;
};

CAppFiringHost& GetAppFiringHost();

// Start-up: the firing entry takes its panic and key items from the built-in items, starts
// a file action's program, and becomes the fire managers' host.
void InstallFiringEntry();
