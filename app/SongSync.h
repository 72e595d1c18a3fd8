// Keeping lyric cues in step with the song library: after a song changed there
// (UpdateSongEverywhere) and on request (ReconcileSongs). Lyric cues live in the
// script, the cue pane's deck, the quick-lyrics deck and the panic items; each of
// those parts hands in its own piece, and a part that is missing is left out.
#pragma once

#include <wx/string.h>

#include <functional>
#include <memory>
#include <vector>

class CLyricItem;
class CMainItem;

// The option "SettingsText"/"Synchronize".
enum : int { SYNCHRONIZE_AUTOMATIC = 0, SYNCHRONIZE_ASK = 1, SYNCHRONIZE_NEVER = 2 };

// Where a collected cue came from: the script, the cue deck, the quick-lyrics deck; a
// panic item adds its rank to OWNER_PANIC_ITEM.
enum : int { OWNER_SCRIPT = 1, OWNER_CUE_DECK = 2, OWNER_QUICK_LYRICS = 3, OWNER_PANIC_ITEM = 4 };

// Templates of the update dialog: with a song, or for every song.
enum : int { IDD_RECONCILE_LYRIC_CUE = 510, IDD_RECONCILE_LYRIC_CUES = 22987 };

// The songs found in the collected cues, grouped per song with the library's copy.
class IReconcileData {
public:
    virtual ~IReconcileData() = default;
    virtual void AddCue(CMainItem* cue, int ownerIndex) = 0;
    virtual void ResolveGroups() = 0;
    virtual void MarkScriptSongs(const std::vector<CMainItem*>& cues) = 0;
    // kind 1: only marked groups count; kind 0: every group.
    virtual bool HasDifferences(int kind) const = 0;
};

// The update dialog of one run: it asks per cue (or follows a stored answer).
class IUpdateLyricDialog {
public:
    virtual ~IUpdateLyricDialog() = default;
    virtual void SetAnswer(int answer) = 0;
    virtual int GetAnswer() const = 0;
    // The search the dialog wants run again in the song finders; empty when none.
    virtual bool HasSearchToRepeat() const = 0;
};

struct UpdateLyricDialogSetup {
    int scriptCount = 0;
    int deckCount = 0;
    int panicCount = 0;
    const CLyricItem* song = nullptr;
    int templateId = IDD_RECONCILE_LYRIC_CUES;
    int flag = 0;
};

// The script view and the cue pane's deck: each holds lyric cues.
class ILyricCueHolder {
public:
    virtual ~ILyricCueHolder() = default;
    // Lyric cues of the song (all songs when null) that differ from the library.
    virtual int CompareLyricCuesWithLibrary(const CLyricItem* song) = 0;
    virtual void UpdateLyricCues(const CLyricItem* song, IUpdateLyricDialog& dialog, const wxString& caption) = 0;
    virtual void AddLyricCuesToReconcile(IReconcileData& data) = 0;
};

struct CSongSyncParts {
    std::function<bool()> isLibraryOpen;
    std::function<int()> synchronizeOption;
    std::function<bool()> hasMainWindow;
    std::function<ILyricCueHolder*()> scriptView;
    std::function<ILyricCueHolder*()> cueDeck;
    // The quick-lyrics deck's lyric item goes into the reconcile data.
    std::function<void(IReconcileData&)> addQuickLyricsCues;
    // The three panic items (Logo, Black, Bars), null where none.
    std::function<std::vector<CMainItem*>()> panicItems;
    std::function<std::unique_ptr<IUpdateLyricDialog>(const UpdateLyricDialogSetup&)> makeUpdateDialog;
    std::function<std::unique_ptr<IReconcileData>()> makeReconcileData;
    // Runs the reconcile dialog modally with a mode (0 marked songs, 1 differences,
    // 2 everything agrees).
    std::function<void(IReconcileData&, int mode)> runReconcileDialog;
    // A lyric cue against its library record: differs?
    std::function<bool(const CLyricItem&)> compareLyricWithLibrary;
    // Updates a lyric cue from the library under the dialog; true when it changed.
    std::function<bool(CLyricItem&, IUpdateLyricDialog&, const wxString& caption)> updateLyricCueAgainstLibrary;
    // The cue properties box shows a panic item's new content.
    std::function<void(CMainItem*)> showChangedItem;
    std::function<void()> requeryAllSongFinders;
    // Begins (true) and ends (false) the wait cursor.
    std::function<void(bool)> waitCursor;
};

class CSongSynchronizer {
public:
    void SetParts(CSongSyncParts parts) { m_parts = std::move(parts); }
    CSongSyncParts& Parts() { return m_parts; }

    // When 1, song changes go to ReconcileSongs instead of the update dialog.
    void SetReconcileMode(int mode) { m_reconcileMode = mode; }
    int GetReconcileMode() const { return m_reconcileMode; }

    bool CanUpdateSongCues() const;
    // song: the changed song, or null for all songs; answer: in and out, may be null.
    void UpdateSongEverywhere(const CLyricItem* song, int flag, int* answer);
    void ReconcileSongs(const std::vector<CMainItem*>& cues, bool ask);
    // The Reconcile command.
    void OnReconcile() { ReconcileSongs({}, true); }

private:
    bool LibraryOpen() const { return m_parts.isLibraryOpen && m_parts.isLibraryOpen(); }
    int Synchronize() const { return m_parts.synchronizeOption ? m_parts.synchronizeOption() : SYNCHRONIZE_ASK; }
    std::vector<CMainItem*> PanicItems() const;

    CSongSyncParts m_parts;
    int m_reconcileMode = 0;
};

// Whether a panic item is a lyric cue of the song (every lyric cue when song is null).
bool PanicItemMatchesSong(const CMainItem* item, const CLyricItem* song);
