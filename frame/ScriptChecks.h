// Whole-script passes of the script view, without a window: the media check and the
// search for missing media files, the pagination check after the output changed shape
// or a script was opened, the refresh of media pictures, the overlay size that follows
// an opened script, and the passes that keep the script's lyric cues in step with the
// song library. Each pass shows the status progress and ends in a rows rebuild when it
// changed something; dialogs and the song library are reached through hooks.
#pragma once

#include <wx/string.h>

#include <functional>
#include <memory>
#include <vector>

class CEditingCommands;
class CItem;
class CLyricItem;
class CMainItem;
class CMainScriptDoc;
class CReportViewCore;
struct MissingMediaState;

// Script file versions.
enum : int { kScriptVersion3 = 30, kScriptVersion4 = 40 };
// A logical page size (width, height).
struct PageSize {
    int Width = 0;
    int Height = 0;
    bool operator==(const PageSize&) const = default;
};

// The update dialog's result when the user stopped the pass.
enum : int { kUpdateDialogStopped = 5 };

// The song library's side of the lyric passes.
class ILyricReconcileOps {
public:
    virtual ~ILyricReconcileOps() = default;
    // The cue differs from its song's library record.
    virtual bool IsLyricCueOutOfDate(const CLyricItem& cue) = 0;
    // Brings the cue up to date under the update dialog (the changed song, or null for
    // the cue's own); true when the cue changed.
    virtual bool UpdateLyricCueAgainstLibrary(CLyricItem& cue, const CLyricItem* song, int version, int flags,
                                              bool locked) = 0;
    // Counts the cue when it differs from the library.
    virtual void CompareLyricWithLibrary(CLyricItem& cue, const CLyricItem* song, int version, bool locked) = 0;
    // The cue joins the reconcile data.
    virtual void AddCueToReconcile(CLyricItem& cue, bool locked) = 0;
    // The update dialog's result so far (kUpdateDialogStopped: stop).
    virtual int DialogResult() const = 0;
    // The dialog collected a text the song finders should search again.
    virtual bool CollectedText() const = 0;
};

struct ScriptCheckHooks {
    // A message box (text, box flags); the answer. Without it nobody is asked (OK).
    std::function<int(const wxString& text, unsigned type)> messageBox;
    // The missing-media notice for the count and the script's name; false for Cancel.
    // The two choices come back through the references.
    std::function<bool(int count, const wxString& document, bool& otherDrives, bool& promptBeforeReplace)> askSearch;
    // The folder list of a search for the script's path and the two choices.
    std::function<std::unique_ptr<MissingMediaState>(const wxString& scriptPath, bool otherDrives,
                                                     bool promptBeforeReplace)>
        makeSearchState;
    // The options' "ManualSearch", "IncludeOtherDrives", "PromptBeforeReplace".
    std::function<void(bool& manual, bool& otherDrives, bool& promptBeforeReplace)> searchOptions;
    // Set while the missing media of an old script are searched on open.
    std::function<void(bool on)> oldScriptFlag;
    // The rows were rebuilt.
    std::function<void()> rowsRebuilt;
    // The cue editor follows the cue that was paginated again.
    std::function<void(CMainItem& cue)> followCurrentCue;
    // A lyric cue changed from the library (message 1426 to the application's window).
    std::function<void(CMainItem& cue)> lyricCueChanged;
    std::function<void()> requeryAllSongFinders;
    // The library's update dialog of a pass over the script's lyric cues is prepared
    // with the script's title and lock state, and closed after the pass.
    std::function<void(const wxString& title, bool locked)> beginLyricPass;
    std::function<void()> endLyricPass;
    // The library may update lyric cues (open, and "Synchronize" is not 2).
    std::function<bool()> canUpdateSongCues;
    // The overlay step: the option "AdjustOverlayMatchScript", the screen mode, the
    // overlay monitor's logical layout size, the overlay size, and a new layout of the
    // output windows.
    std::function<bool()> adjustOverlayMatchScript;
    std::function<int()> screenMode;
    std::function<PageSize()> overlayLayoutSize;
    std::function<PageSize()> overlaySize;
    std::function<void(int height)> setOverlayHeight;
    std::function<void()> createOutputWindows;
    // Every file of the remote-control folder is deleted.
    std::function<void()> clearRemoteFolder;
    // The program is ending: a pass stops at its next box or cue (a box closed by the
    // shutdown answers its default, which is no answer of the user's).
    std::function<bool()> programEnding;
    // The last running pass has ended (a stop or a New or Open held back may follow).
    std::function<void()> passesEnded;
};

// The update dialog of one lyric pass, open while the scope lives. With a count of the
// open passes, a pass begun while another one's dialog waits (an output of another shape
// asks for a new pagination) runs under that dialog: only the outermost opens and closes it.
class LyricPassScope {
public:
    LyricPassScope(const ScriptCheckHooks& hooks, const wxString& title, bool locked, int* openPasses = nullptr);
    ~LyricPassScope();
    LyricPassScope(const LyricPassScope&) = delete;
    LyricPassScope& operator=(const LyricPassScope&) = delete;

private:
    const ScriptCheckHooks& m_hooks;
    int* m_openPasses;
};

class CScriptChecks {
public:
    CScriptChecks(CReportViewCore& core, CEditingCommands& editing, ILyricReconcileOps* lyrics = nullptr);

    ScriptCheckHooks& Hooks() { return m_hooks; }
    void SetLyricOps(ILyricReconcileOps* lyrics) { m_lyrics = lyrics; }

    // A pass is running (perhaps waiting on a box): the object must outlive it.
    bool Busy() const { return m_depth > 0; }
    // The running passes stop at their next box or cue, without touching the script
    // again; the next pass runs normally.
    void RequestStop();
    // The view is going and its script with it: every pass, running or to come, stops
    // without touching the view or the script again.
    void Abandon() { m_abandoned = true; }

    // --- Media ------------------------------------------------------------------------
    // Top-level cues whose media are not all valid, plus such children of sections.
    int CountCuesWithMissingMedia() const;
    // Check Media Files: "All media files are valid." or the notice, then the search.
    void CheckMissingMedia();
    void CheckMissingMediaOnOpen(int version);
    // True when a cue changed.
    bool SearchMissingMedia(bool otherDrives, bool promptBeforeReplace);
    // Frees the pictures of the media cues (restricted: only those that use a media
    // file); true when any was freed (the rows are then rebuilt).
    bool RefreshMediaCues(bool restricted);

    // --- Pagination ---------------------------------------------------------------------
    bool AreTextCuesPaginated() const;
    // The page size the script's paginated text cues share; (0, 0) for none or several.
    PageSize GetCommonTextPageSize() const;
    void CheckPagination(bool fromVersion3);
    // True when a lyric cue changed.
    bool RepaginateCues(bool all);
    // Repaginate Text Cues: every text cue of an unlocked script is laid out again for the
    // output's shape, without asking; not while another pass runs.
    bool CanRepaginateTextCues() const;
    void RepaginateTextCues();

    // --- Songs ----------------------------------------------------------------------------
    // After a script was opened.
    void ReconcileSongs(int version, bool locked);
    // A song changed in the library: the lyric cues of that song (every lyric cue when
    // null), other than the song object itself, are updated on copies.
    void UpdateSongCues(const CLyricItem* song, int flags);
    void AddLyricCuesToReconcile();
    void CompareLyricCuesWithLibrary(const CLyricItem* song);
    // The script's name as the messages show it: its path, else its title.
    wxString DocumentName() const;

private:
    // Counts the running passes; the last one's end clears a stop request.
    class PassScope {
    public:
        explicit PassScope(CScriptChecks& checks);
        ~PassScope();
        PassScope(const PassScope&) = delete;
        PassScope& operator=(const PassScope&) = delete;

    private:
        CScriptChecks& m_checks;
    };

    // The pass over the script must stop: the view went, another script took its place,
    // a stop was asked for, or the program is ending. Checked after every box or dialog
    // (the script may be gone by then) and before every cue.
    bool Interrupted(const CMainScriptDoc* doc) const;
    // The script's cues, sections flattened (a section before its children).
    static std::vector<CMainItem*> FlatCues(CMainScriptDoc& doc);
    int Ask(const wxString& text, unsigned type) const;
    // A repaginated lyric cue against its library record; false when the pass must stop.
    bool BringLyricUpToDate(CLyricItem& lyric, const CMainScriptDoc& doc, bool all, bool locked, bool& changedAny);
    void Rebuild();
    bool Locked() const;
    int Version() const;

    CReportViewCore& m_core;
    CEditingCommands& m_editing;
    ILyricReconcileOps* m_lyrics;
    ScriptCheckHooks m_hooks;
    int m_depth = 0;
    int m_openLyricPasses = 0;
    // Lyric cues (unique numbers) the repagination of an opening script compared with
    // their records: the open's own comparison leaves them, so an answer given once (an
    // Ignore) holds for that open.
    std::vector<int32_t> m_comparedOnOpen;
    bool m_stopRequested = false;
    bool m_abandoned = false;
};

// Every cue of the script, sections flattened (a section before its children).
void ForEachScriptCue(CMainScriptDoc& doc, const std::function<void(CMainItem&)>& visit);
