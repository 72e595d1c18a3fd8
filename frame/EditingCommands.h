// The script view's edits: every change it makes to the open script is an undoable
// command (copies of the cues concerned) recorded in the view's command manager. The
// insertion of new cues, the gathering of the selected cues, the insert, colour, clone,
// delete, skip and auto-expand/collapse commands with their enabling, and the update of
// script cues from edited copies live here, without a window.
#pragma once

#include "model/UndoManager.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class CMainScriptDoc;
class CReportViewCore;
struct SlideImportStatus;

// What an insert command is given. The insert commands pass a fresh block; the slide
// import fills one.
struct CInsertCueParams {
    bool FromSlideImport = false;
    int32_t Kind = 0;
    int32_t SlideCount = 0;
    std::vector<int32_t> Chosen;
    std::vector<wxString> SlideTexts;
    wxString PictureBaseName;
    wxString TemplateName;
    // The import's presentation name (titles of its text cues), the cue it prepared for
    // kind 2 (a copy joins the command) and its status bar.
    wxString PresentationName;
    const CMainItem* PreparedCue = nullptr;
    const SlideImportStatus* Status = nullptr;
};

// Flags of InsertCues.
enum InsertCueFlag : unsigned {
    InsertClone = 1,
    InsertNumber = 2,
    InsertNewUniqueNumbers = 4,
    InsertSelectAfter = 8,
    InsertAtSelection = 16,
    InsertAll = 31,
    // With new unique numbers: a jump cue aimed at another cue of the same insertion
    // follows that cue to its new number (cues that come from a deck, whose targets name
    // the deck's cues, not the script's).
    InsertKeepLoopTargets = 32,
};

// What the edits ask of the windows and the application; empty entries do nothing
// (the cue editor, for one, opens nothing until it is installed).
struct EditingHooks {
    // The cue editor on a cue, a page and a component; true when it opened.
    std::function<bool(CMainItem& cue, int page, int component, int argument)> showCueEditor;
    // The cue editor on several cues.
    std::function<void(CMainItemArray& cues)> showCueEditorMany;
    // The editor closes without applying when it shows this cue.
    std::function<void(const CMainItem& cue)> closeCueEditorFor;
    // Clone of the cue open in the editor: it asks to apply pending changes first;
    // false = cancelled. Answers "not open" (nullopt) for other cues.
    std::function<std::optional<bool>(const CMainItem& cue)> promptApplyIfOpen;
    // The in-place title edit of a comment row, started with retries.
    std::function<void(int rowIndex)> startTitleEdit;
    // A running in-place edit is committed.
    std::function<void()> commitInPlaceEdit;
    // The rows were rebuilt, or only redrawn.
    std::function<void()> rowsRebuilt;
    std::function<void()> redraw;
    // The option "AutoOpenCueProperties".
    std::function<bool()> autoOpenCueProperties;
    // An image editor program is set (graphic cues can then be cloned).
    std::function<bool()> hasImageEditor;
    // Further conditions of an insert command (song library, Bibles, capture device,
    // DVD, PDF viewer, slide-show engine); without it every insert is allowed.
    std::function<bool(int commandId)> insertAvailable;
    // Makes the cues of an insert command; the default asks the item factory.
    std::function<int(int commandId, CMainItemArray& list)> createItems;
    // The texts of the cues go to the song library.
    std::function<void(CMainItemArray& cues)> importSongsFromCues;
};

class CEditingCommands : public ICueCommandOwner {
public:
    explicit CEditingCommands(CReportViewCore& core);
    ~CEditingCommands() override;

    EditingHooks& Hooks() { return m_hooks; }
    CCommandManager& GetCommandManager() { return m_commands; }
    // How often the rows were rebuilt by an edit (tests and the benchmark read it).
    int RebuildCount() const { return m_rebuilds; }

    // --- ICueCommandOwner ------------------------------------------------------
    CScriptDoc& GetScriptDocument() override;
    std::vector<int32_t>& GetSelectionList() override;
    void EndTitleEdit() override;
    void CloseCuePropertiesFor(const CMainItem& cue) override;
    void RefreshRows() override;

    // --- Commands --------------------------------------------------------------
    // The command ids this class serves.
    static bool IsEditingCommand(int commandId);
    // Enabled state of a command, with its check mark; nullopt for ids not served.
    std::optional<bool> IsCommandEnabled(int commandId, bool* checked = nullptr) const;
    // Runs a served command; false for other ids or a disabled command.
    bool RunCommand(int commandId);

    // Inserts clones of the command's cues at the selection and records the command
    // (extraFlags: InsertKeepLoopTargets for cues from a deck).
    void ExecuteCommand(std::unique_ptr<CCueCommand> command, unsigned extraFlags = 0);
    // The shared insertion (flags of InsertCueFlag). Without InsertAtSelection the cues
    // go after the target (inside its section when inSection).
    void InsertCues(CMainItemArray& cues, unsigned flags, CMainItem* target, bool inSection);
    // The cues of the selected rows (see the gathering rules in the .cpp).
    void GetSelectedCues(CMainItemArray& out) const;
    // Creates the cues of an insert command and inserts them; false only when the new
    // cue could not be found again for its editor.
    bool CreateAndInsertCue(int commandId, const CInsertCueParams& params);
    void InsertColourCue(int commandId);
    void EditSelection();
    bool EditCue(CItem* entry, int component, int argument);
    void CloneFocused();
    void DeleteSelectedCues();
    void ToggleSkip();
    void ToggleSectionFlag(bool autoExpand);
    // The cue's last selected cue and whether new cues go to the top level there.
    CMainItem* GetSelectionInsertTarget(bool& topLevel) const;
    bool IsSelectionTargetInSection() const;
    // A changed cue and its copies for the drop actions; with pair a removal command
    // carrying the change as its linked command.
    std::unique_ptr<CCueCommand> MakeCueCommands(const CMainItemArray& changed, const CMainItemArray& removed,
                                                 bool pair) const;

    // --- Updates from edited copies ---------------------------------------------
    // The script cue with the unique number takes the copy's content as one undo step;
    // 0 (copy freed) when no cue of the script has that number.
    int UpdateCueFromCopyMessage(int32_t uniqueNumber, std::unique_ptr<CMainItem> copy);
    void ApplyEditedCopies(const std::vector<int32_t>& uniqueNumbers, const CMainItemArray& copies);
    void UpdateCueFromCopy(CMainItem& cue, const CMainItem& copy);
    // Replaces the cue by the copy when their types differ (the document takes the
    // copy), else updates it.
    void UpdateOrReplaceCue(CMainItem* cue, std::unique_ptr<CMainItem> copy);

    // The in-place title edit's commit: one undo step; false when nothing changed or the
    // cue is gone.
    bool RenameCue(int32_t uniqueNumber, const wxString& title);

    void Undo();
    void Redo();

private:
    CMainScriptDoc& Doc() const;
    bool IsLocked() const;
    void CollectSkippable(std::vector<CMainItem*>& cues, std::vector<std::pair<CMainItem*, int>>& pages) const;

    CReportViewCore& m_core;
    CCommandManager m_commands;
    EditingHooks m_hooks;
    int m_rebuilds = 0;
};
