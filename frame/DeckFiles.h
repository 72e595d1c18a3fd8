// The file side of a deck's cue list, without a window: the deck's own script document,
// new, open, save and save as, the recent-file combo, the checks that run when a file
// opens (missing media, pagination, lyric cues against the song library) and the lyric
// services the application's song reconcile calls on the decks.
//
// The deck's list owns its cues: after an open every cue moves into a row and the
// document's array is emptied; before a save the rows' cues are put back for the write.
// Sections get no row, but the deck keeps them and writes them back in their places, so
// opening and saving a script loses no cue.
#pragma once

#include "frame/ScriptChecks.h"
#include "frame/ScriptDocTemplate.h"

#include <wx/string.h>

#include <functional>
#include <memory>
#include <vector>

class CItem;
class CLyricItem;
class CMainItem;
class CScriptDoc;
struct MissingMediaState;

// The deck's cue list as the file side sees it. The list owns the cue of every row; a
// row with a null cue is the placeholder row of an empty playlist.
class ICueListDocument {
public:
    virtual ~ICueListDocument() = default;
    virtual int GetRowCount() const = 0;
    virtual CMainItem* GetRowCue(int row) const = 0;
    // Appends a row that takes over the cue; listNumber is its number in the file.
    virtual void InsertRow(int listNumber, std::unique_ptr<CMainItem> cue) = 0;
    // Deletes every row with its cue.
    virtual void DeleteAllRows() = 0;
    // The cue of the row takes the copy's contents (an update from the song library).
    virtual void UpdateRowItem(int row, std::unique_ptr<CMainItem> copy) = 0;
    virtual void SetPlaceholder(bool /*on*/) {}
    virtual void SetRedraw(bool /*on*/) {}
    virtual void EnsureVisible(int /*row*/) {}
    virtual void SelectRow(int /*row*/, bool /*selected*/, bool /*focus*/ = false) {}
    virtual bool IsRowSelected(int /*row*/) const { return false; }
    // The row shows the cue's name again.
    virtual void RefreshRowText(int /*row*/) {}
    // Renders the row's thumbnail again when the list shows thumbnails.
    virtual void RefreshThumbnail(int /*row*/) {}
    // True when the list keeps a thumbnail image list (slide pictures are rendered).
    virtual bool HasThumbnailImages() const { return false; }
    virtual void ClearThumbnailImages() {}
    virtual void ApplyViewMode() {}
};

// The rows of a deck's cue engine as the file side sees them: what the deck hands to its
// CDeckFiles. The list window, when there is one, watches the same rows.
class CCueEngine;
class CCueEngineListDocument : public ICueListDocument {
public:
    explicit CCueEngineListDocument(CCueEngine& engine) : m_engine(engine) {}
    int GetRowCount() const override;
    CMainItem* GetRowCue(int row) const override;
    // At its list number (sections before it keep their numbers but get no row).
    void InsertRow(int listNumber, std::unique_ptr<CMainItem> cue) override;
    void DeleteAllRows() override;
    void UpdateRowItem(int row, std::unique_ptr<CMainItem> copy) override;
    // An empty playlist shows one row without a cue: "[playlist]".
    void SetPlaceholder(bool on) override;
    void SetRedraw(bool on) override;
    void EnsureVisible(int row) override;
    void SelectRow(int row, bool selected, bool focus = false) override;
    bool IsRowSelected(int row) const override;
    void RefreshRowText(int row) override;
    void RefreshThumbnail(int row) override;
    bool HasThumbnailImages() const override;
    void ClearThumbnailImages() override;
    void ApplyViewMode() override;

    // The list window's redraw, switched off while a file fills it.
    std::function<void(bool on)> setRedraw;

private:
    CCueEngine& m_engine;
};

// The deck's recent-file combo.
class IDeckRecentCombo : public IRecentPathCombo {
public:
    // Most recent first.
    virtual std::vector<wxString> RecentPaths() const = 0;
    virtual void RemoveFromRecent(const wxString& path) = 0;
    // The selected entry; empty when nothing is selected.
    virtual wxString GetSelectedPath() const = 0;
    virtual bool HasSelection() const = 0;
    virtual void ClearSelection() = 0;
};

// Kinds of deck: the cue deck and the two playlist decks.
enum : int { kDeckKindCues = 0, kDeckKindPlaylist = 2, kDeckKindAudioPlaylist = 3 };

// What the deck files need from above and from the user. Each may stay empty.
struct DeckFileHooks {
    // messageBox, askSearch, searchOptions, canUpdateSongCues, requeryAllSongFinders,
    // followCurrentCue and updateSongRecord as the script's checks use them.
    ScriptCheckHooks checks;
    // The folder list of a search: the deck file's path, the two choices and the scope
    // (1 the cue deck, 2 the first playlist deck, 3 the others).
    std::function<std::unique_ptr<MissingMediaState>(const wxString& path, bool otherDrives, bool prompt, int scope)>
        makeSearchState;
    // The open prompt of the document manager; false when cancelled.
    std::function<bool(wxString& path)> askOpenPath;
    // Closes the cue properties box without applying when it shows a cue of this deck.
    std::function<void()> closeCueProperties;
    std::function<void(bool on)> waitCursor;
    // The application's reconcile mode (1 automatic) and the option "Synchronize".
    std::function<int()> reconcileMode;
    std::function<int()> synchronizeOption;
    // The song library is open and ready (mask 3).
    std::function<bool()> libraryAvailable;
    // "Add New Song Record?" for a lyric cue whose song is not in the library; true when added.
    std::function<bool(CLyricItem& cue)> promptSaveToSongLibrary;
    // Loads the song record into the cue; true on success.
    std::function<bool(CLyricItem& cue, int record)> loadFromSongLibrary;
    // The application's reconcile over the cues the automatic pass changed.
    std::function<void(const std::vector<CLyricItem*>& cues)> reconcileSongs;
    // The song record of a lyric cue (FindLyricSongRecord when empty).
    std::function<int(const CLyricItem& cue)> findSongRecord;
    // Posted to the deck window when the deck starts: it opens its most recent file or
    // starts a new one.
    std::function<void()> postStartFile;
};

// The record number of a lyric cue's song in the song library; -1 when none.
int FindLyricSongRecord(const CLyricItem& cue);

// Puts every row's cue into the document (the rows keep them) with the kept sections in
// their places, asks the save-if-modified question and saves; the saved path then heads
// the combo's recent list. True when the caller may go on (saved, declined, or not
// modified); false when cancelled or the save failed.
class CDeckFiles;
bool SaveFromCueList(CDeckFiles& deck);
// Saves the rows under the document's path, or a name asked for (saveAs, or no path).
// A list that holds only the placeholder row saves as empty and loses the placeholder.
bool SaveCueListToFile(CDeckFiles& deck, bool saveAs);

class CDeckFiles {
public:
    CDeckFiles(int kind, int deckIndex, ICueListDocument& list, IDeckRecentCombo& combo,
               ILyricReconcileOps* lyrics = nullptr);
    ~CDeckFiles();
    CDeckFiles(const CDeckFiles&) = delete;
    CDeckFiles& operator=(const CDeckFiles&) = delete;

    DeckFileHooks& Hooks() { return m_hooks; }
    void SetLyricOps(ILyricReconcileOps* lyrics) { m_lyrics = lyrics; }
    // The document class of the deck's template (plain script carriers by default).
    void SetDocumentFactory(CScriptDocTemplate::DocumentFactory factory);

    int Kind() const { return m_kind; }
    ICueListDocument& List() { return m_list; }
    IDeckRecentCombo& Combo() { return m_combo; }
    CScriptDocTemplate& Template() { return *m_template; }
    // The template's one document, made on first use.
    CScriptDoc* GetDeckDocument();

    // --- The deck file -----------------------------------------------------------------
    // When the deck's dialog starts: new-file counters back to 0 and the recent list pruned.
    void InitializeDeck();
    void NewDeckDocument();
    // False when the list was left as it was (save cancelled, file refused).
    bool OpenDeckFile(const wxString& path, bool addToRecent);
    void OnOpenDeckFile();
    void OnRecentFileChange();
    bool SaveDeck();
    bool SaveDeckAs();
    bool SaveDeckIfModified();
    // From the last entry to the first, every entry whose file is gone is removed.
    void PruneRecentFiles();

    // --- Checks --------------------------------------------------------------------------
    int CountCuesWithMissingMedia() const;
    void CheckMissingMedia();
    void SearchMissingMedia(bool includeOtherDrives, bool promptBeforeReplace);
    // The scope of the missing-media search for this deck.
    int SearchScope() const;
    bool AreAllTextCuesPaginated() const;
    void CheckPagination();
    void PaginateTextCues();

    // --- Lyric cues for the application's reconcile ---------------------------------------
    void UpdateLyricCues(const CLyricItem* song, int flags);
    void AddLyricCuesToReconcile();
    void CompareLyricCuesWithLibrary(const CLyricItem* song);

    // The deck file's name as messages show it: its path, else its title.
    wxString DocumentName() const;
    // Sections kept from the open file (no row).
    int KeptSectionCount() const { return static_cast<int>(m_sections.size()); }

    // The process-wide new-file counters: kind 0, 2 and 3.
    static void ResetNewFileCounters();
    static void ResetPlaylistCounter();

private:
    friend bool SaveFromCueList(CDeckFiles& deck);
    friend bool SaveCueListToFile(CDeckFiles& deck, bool saveAs);

    int Ask(const wxString& text, unsigned type) const;
    void Wait(bool on) const;
    bool Locked() const;
    int Version() const;
    // Fills the document's array from the rows with the kept sections in their places;
    // false when the list only holds the placeholder row.
    bool GatherCues(CScriptDoc& doc);
    // The saved file takes the place of the document's old name (its path, or the name
    // of a new deck file) at the top of the recent list; another file's entry stays.
    void ReplaceRecentTop(CScriptDoc& doc, const wxString& oldName);
    void FillListFromDocument(CScriptDoc& doc);
    void ReconcileLyricsOnOpen();
    // Each lyric row is compared with its song's record under the update dialog (one
    // pass, begun and ended through the hooks) and takes the record's content when the
    // user or the setting agrees; the pass ends at the dialog's stop. After an open and,
    // for the cue deck, before each save.
    void UpdateLyricRowsAgainstLibrary(int version);
    void DropKeptSections();

    // A section kept without a row: it goes back before `anchor` (a row's cue; null for
    // the end), or at `row` when that cue left the list.
    struct KeptSection {
        std::unique_ptr<CMainItem> section;
        CMainItem* anchor = nullptr;
        int row = 0;
    };

    int m_kind;
    int m_deckIndex;
    ICueListDocument& m_list;
    IDeckRecentCombo& m_combo;
    ILyricReconcileOps* m_lyrics;
    DeckFileHooks m_hooks;
    std::unique_ptr<CScriptDocTemplate> m_template;
    std::vector<KeptSection> m_sections;
};
