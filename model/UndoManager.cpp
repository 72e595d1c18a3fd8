/*
 * Keeps the undo and redo stacks and applies their commands to the script. AddCommand records an
 * edit that has already been made. Undo and Redo take the newest command off one stack, run it
 * through ApplyCommand and put it on the other. Applying swaps the command's content or its Kind,
 * so the next run does the opposite. Section pointers may go stale between runs, so they are
 * looked up again by unique number first.
 */
#include "model/UndoManager.h"

#include "model/ItemFactory.h"
#include "model/ScriptDoc.h"
#include "model/SectionItem.h"

bool IsCue(const CItem* item)
{
    return item && item->GetCueType() >= 0;
}

void ICueCommandOwner::RemoveCue(CMainItem* cue)
{
    // RemoveItem only takes the cue out and leaves it alive, so it has to be deleted here.
    // MoveBack relies on the same behaviour to put a cue back.
    GetScriptDocument().RemoveItem(cue);
    delete cue;
}

void ICueCommandOwner::RefreshRows()
{
    GetScriptDocument().RenumberCues();
}

CCueCommand::~CCueCommand()
{
    // The command owns the cues in its array, whether they are clones or cues that SwapChanged
    // took out of the script.
    DeleteAll();
}

void CCueCommand::AddClone(const CItem* cue, bool keepParent)
{
    // Besides null, this turns away rows that are not cues, which makes the cast to CMainItem
    // below valid.
    if (!IsCue(cue))
        return;
    std::unique_ptr<CMainItem> copy = CloneItem(static_cast<const CMainItem&>(*cue));
    copy->Index = cue->Index;
    if (keepParent)
        copy->Parent = cue->Parent;
    Add(copy.release());
}

CCommandManager::~CCommandManager()
{
    DetachFromDocument();
    Clear();
}

void CCommandManager::AttachToDocument(CMainScriptDoc& doc)
{
    DetachFromDocument();
    doc.SetUndoHistory(this);
}

void CCommandManager::DetachFromDocument()
{
    if (m_document)
        m_document->SetUndoHistory(nullptr);
}

void CCommandManager::AddCommand(std::unique_ptr<CCueCommand> command)
{
    while (!m_redo.empty())
        m_redo.pop_back();
    // The parents must still exist at this point, because their unique numbers are read through
    // the pointers.
    RememberParents(*command);
    if (command->FollowUp)
        RememberParents(*command->FollowUp);
    m_undo.push_back(std::move(command));
    MarkModified();
}

bool CCommandManager::CanUndo() const
{
    // The lock is tested here and in CanRedo, while Undo and Redo look only at their stacks. A
    // caller that has to respect the lock asks first.
    return !m_undo.empty() && m_owner.GetScriptDocument().Locked == 0;
}

bool CCommandManager::CanRedo() const
{
    return !m_redo.empty() && m_owner.GetScriptDocument().Locked == 0;
}

void CCommandManager::Undo()
{
    if (m_undo.empty())
        return;
    m_owner.EndTitleEdit();
    // The command is off both stacks while it runs. If applying it throws, it is destroyed and not
    // offered again.
    std::unique_ptr<CCueCommand> command = std::move(m_undo.back());
    m_undo.pop_back();
    ApplyCommand(*command, true);
    m_redo.push_back(std::move(command));
    MarkModified();
}

void CCommandManager::Redo()
{
    if (m_redo.empty())
        return;
    m_owner.EndTitleEdit();
    std::unique_ptr<CCueCommand> command = std::move(m_redo.back());
    m_redo.pop_back();
    ApplyCommand(*command, true);
    m_undo.push_back(std::move(command));
    MarkModified();
}

void CCommandManager::Clear()
{
    while (!m_undo.empty())
        m_undo.pop_back();
    while (!m_redo.empty())
        m_redo.pop_back();
}

void CCommandManager::MarkModified()
{
    m_owner.GetScriptDocument().SetModifiedFlag(true);
}

void CCommandManager::RememberParents(CCueCommand& command)
{
    for (CItem* item : command)
        if (item->Parent)
            static_cast<CMainItem*>(item)->ParentUniqueNumber = item->Parent->UniqueNumber;
}

CMainItem* CCommandManager::SectionByUnique(int32_t unique)
{
    return m_owner.GetScriptDocument().FindItem(unique, true);
}

void CCommandManager::ResolveParents(CCueCommand& command)
{
    // A null Parent means the cue is not in a section and stays null. Otherwise the old pointer is
    // only tested, not followed, and is replaced by the section that now has the remembered
    // number.
    for (CItem* item : command)
        if (item->Parent)
            item->Parent = SectionByUnique(static_cast<CMainItem*>(item)->ParentUniqueNumber);
}

void CCommandManager::ApplyCommand(CCueCommand& command, bool resolveParents)
{
    if (resolveParents) {
        ResolveParents(command);
        if (command.FollowUp)
            ResolveParents(*command.FollowUp);
    }
    // The steps below append to the selection, so it has to start empty.
    m_owner.GetSelectionList().clear();
    switch (command.Kind) {
    // The first two kinds turn into each other. Changed and Moved keep their kind because they
    // exchange states and so are their own reverse.
    case CCueCommand::Inserted: RemoveInserted(command); break;
    case CCueCommand::Removed: ReinsertRemoved(command); break;
    case CCueCommand::Changed: SwapChanged(command); break;
    case CCueCommand::Moved: MoveBack(command); break;
    default: break;
    }
}

void CCommandManager::RemoveInserted(CCueCommand& command)
{
    CScriptDoc& doc = m_owner.GetScriptDocument();
    int32_t after = -1;
    for (int i = command.GetSize() - 1; i >= 0; --i) {
        auto* copy = static_cast<CMainItem*>(command[i]);
        CMainItem* cue = doc.FindItem(copy->UniqueNumber, true);
        // A cue that is gone already needs no removal.
        if (!cue)
            continue;
        m_owner.CloseCuePropertiesFor(*cue);
        // The cue's present section is noted before RemoveCue, since the default RemoveCue deletes
        // the cue.
        copy->Parent = cue->Parent;
        if (cue->Parent) {
            copy->ParentUniqueNumber = cue->Parent->UniqueNumber;
            cue->Parent->Expanded = 1;
        }
        // The loop runs backwards, so this is set from the last listed cue that is found. If cues
        // 4, 5 and 6 go, the search below starts at 7 and, if there is none, passes the removed
        // numbers and reaches 3.
        if (after < 0)
            after = cue->Index + 1;
        m_owner.RemoveCue(cue);
    }
    // The remaining cues still carry their old numbers: the cue after the removed
    // ones (or the nearest before) is found by them.
    for (int32_t p = after; p >= 0; --p) {
        if (CMainItem* select = doc.FindItem(p, false)) {
            m_owner.GetSelectionList().push_back(select->UniqueNumber);
            break;
        }
    }
    // SwapChanged refreshes the rows itself, so RefreshRows is called only when there is no
    // follow-up.
    if (command.FollowUp)
        SwapChanged(*command.FollowUp);
    else
        m_owner.RefreshRows();
    command.Kind = CCueCommand::Removed;
}

void CCommandManager::ReinsertRemoved(CCueCommand& command)
{
    CScriptDoc& doc = m_owner.GetScriptDocument();
    CMainItemArray clones;
    for (CItem* item : command) {
        auto* copy = static_cast<CMainItem*>(item);
        // The script gets a clone and the command keeps its own copy, so the step can be repeated
        // after the script's cue has been deleted.
        std::unique_ptr<CMainItem> clone = CloneItem(*copy);
        clone->Index = copy->Index;
        if (copy->Parent) {
            clone->Parent = SectionByUnique(copy->ParentUniqueNumber);
            if (clone->Parent)
                clone->Parent->Expanded = 1;
        }
        m_owner.GetSelectionList().push_back(clone->UniqueNumber);
        clones.Add(clone.release());
    }
    doc.InsertItems(clones, false);
    // The clones now belong to the script, so the array lets go of them without deleting them.
    clones.RemoveAll();
    if (command.FollowUp)
        SwapChanged(*command.FollowUp);
    else
        m_owner.RefreshRows();
    command.Kind = CCueCommand::Inserted;
}

void CCommandManager::SwapChanged(CCueCommand& command)
{
    CScriptDoc& doc = m_owner.GetScriptDocument();
    for (int i = command.GetSize() - 1; i >= 0; --i) {
        auto* copy = static_cast<CMainItem*>(command[i]);
        if (copy->Parent)
            copy->Parent = SectionByUnique(copy->ParentUniqueNumber);
        // The cue is found by its Index, not by its unique number, so the script must be numbered
        // as it was when the copy's Index was taken.
        CMainItem* current = doc.FindItem(copy->Index, false);
        if (!current)
            continue;
        m_owner.CloseCuePropertiesFor(*current);
        doc.ReplaceItem(current, copy);
        if (copy->Parent) {
            copy->Parent->Expanded = 1;
            current->ParentUniqueNumber = copy->ParentUniqueNumber;
        }
        // A swapped section takes its children along: the children are in the
        // section's list, so hand the list over with the section's place.
        auto* oldSection = dynamic_cast<CSectionItem*>(current);
        auto* newSection = dynamic_cast<CSectionItem*>(copy);
        if (oldSection && newSection && newSection->Children.IsEmpty() && !oldSection->Children.IsEmpty()) {
            for (CItem* child : oldSection->Children) {
                newSection->Children.Add(child);
                child->Parent = newSection;
            }
            newSection->ChildrenCount = oldSection->ChildrenCount;
            // The children now belong to the section in the script. Left in the old list, they
            // would be listed by a section that the command owns and destroys.
            oldSection->Children.RemoveAll();
            oldSection->ChildrenCount = 0;
        }
        m_owner.GetSelectionList().push_back(copy->UniqueNumber);
        // The replaced cue takes the copy's slot, so the command now holds the other state, ready
        // for the reverse step.
        command.RemoveAt(i);
        command.InsertAt(i, current);
        current->Parent = copy->Parent ? current->Parent : nullptr;
    }
    m_owner.RefreshRows();
}

void CCommandManager::MoveBack(CCueCommand& command)
{
    CScriptDoc& doc = m_owner.GetScriptDocument();
    CMainItemArray moved;
    for (CItem* item : command) {
        auto* copy = static_cast<CMainItem*>(item);
        CMainItem* current = doc.FindItem(copy->UniqueNumber, true);
        if (!current)
            continue;
        CMainItem* oldParent = current->Parent;
        const int32_t oldIndex = current->Index;
        doc.RemoveItem(current);
        current->Index = copy->Index;
        current->Parent = nullptr;
        if (copy->Parent) {
            current->Parent = SectionByUnique(copy->ParentUniqueNumber);
            if (current->Parent)
                current->Parent->Expanded = 1;
        }
        // Script and copy trade places. For a cue moved from 3 to 8, the copy holds 3; undo puts
        // the cue back at 3 and leaves 8 in the copy for redo.
        copy->Index = oldIndex;
        copy->Parent = oldParent;
        if (oldParent)
            copy->ParentUniqueNumber = oldParent->UniqueNumber;
        moved.Add(current);
    }
    // Renumbering waits until all the cues are out, so each old index above comes from the
    // numbering before the step. The cues then go back in together at their stored indexes.
    doc.RenumberCues();
    doc.InsertItems(moved, false);
    moved.RemoveAll();
    m_owner.RefreshRows();
}
