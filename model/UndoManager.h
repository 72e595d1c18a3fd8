// Undo and redo of script edits. Each edit is a CCueCommand holding copies of the cues
// involved; applying a command changes the script and turns the command into its own
// reverse, so one operation serves undo and redo. Cues are found again by UniqueNumber,
// sections by the unique number kept in ParentUniqueNumber.
#pragma once

#include "model/Item.h"

#include <deque>
#include <memory>
#include <vector>

class CScriptDoc;

// What the commands need of the script view.
class ICueCommandOwner {
public:
    virtual ~ICueCommandOwner() = default;
    virtual CScriptDoc& GetScriptDocument() = 0;
    // Unique numbers of the cues to select after a step.
    virtual std::vector<int32_t>& GetSelectionList() = 0;
    // Ends an in-place title edit that is under way.
    virtual void EndTitleEdit() {}
    // Closes the cue properties box when it shows this cue.
    virtual void CloseCuePropertiesFor(const CMainItem&) {}
    // Takes the cue out of the document and destroys it.
    virtual void RemoveCue(CMainItem* cue);
    // Rebuilds the rows from the document and selects the selection list; the default
    // renumbers the document.
    virtual void RefreshRows();
};

class CCueCommand : public CMainItemArray {
public:
    enum Kind : int32_t { Inserted = 0, Removed = 1, Changed = 2, Moved = 4 };

    explicit CCueCommand(int32_t kind) : Kind(kind) {}
    ~CCueCommand();

    // Appends a clone of the cue with its Index (and Parent when keepParent); page and
    // section-end rows are ignored.
    void AddClone(const CItem* cue, bool keepParent);

    int32_t Kind;
    std::unique_ptr<CObject> Attachment;
    std::unique_ptr<CCueCommand> FollowUp;
};

// True for entries that are cues (not page or section-end rows).
bool IsCue(const CItem* item);

class CMainScriptDoc;

class CCommandManager {
public:
    explicit CCommandManager(ICueCommandOwner& owner) : m_owner(owner) {}
    ~CCommandManager();
    CCommandManager(const CCommandManager&) = delete;
    CCommandManager& operator=(const CCommandManager&) = delete;

    // Records a new edit (already applied to the script); the redo history is dropped.
    void AddCommand(std::unique_ptr<CCueCommand> command);
    // A step back or forward is an edit of its own: the script counts as modified
    // until it is saved again.
    void Undo();
    void Redo();
    bool CanUndo() const;
    bool CanRedo() const;
    // Destroys every command of both stacks, the most recent first.
    void Clear();
    void ApplyCommand(CCueCommand& command, bool resolveParents);

    // Makes this the history of the program's script: creating, opening or saving a
    // script empties both stacks, so nothing can be undone past those points.
    void AttachToDocument(CMainScriptDoc& doc);
    void DetachFromDocument();

    size_t UndoCount() const { return m_undo.size(); }
    size_t RedoCount() const { return m_redo.size(); }

private:
    void RememberParents(CCueCommand& command);
    void ResolveParents(CCueCommand& command);
    void RemoveInserted(CCueCommand& command);
    void ReinsertRemoved(CCueCommand& command);
    void SwapChanged(CCueCommand& command);
    void MoveBack(CCueCommand& command);
    CMainItem* SectionByUnique(int32_t unique);
    void MarkModified();

    ICueCommandOwner& m_owner;
    std::deque<std::unique_ptr<CCueCommand>> m_undo;
    std::deque<std::unique_ptr<CCueCommand>> m_redo;
    CMainScriptDoc* m_document = nullptr;   // the script whose resets empty the stacks

    friend class CMainScriptDoc;
};
