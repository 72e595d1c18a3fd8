/*
 * Inserts a command's cues into the open script, at the selection or behind the last cue, and
 * tells whether copying and pasting are possible. Both inserts share one helper, which turns down
 * an empty command or a locked script before it changes anything, and has the view resolve the
 * sound-control targets once the cues are in.
 */
#include "frame/ScriptClipboard.h"

#include "frame/EditingCommands.h"
#include "frame/ReportViewCore.h"
#include "model/ScriptDoc.h"
#include "model/UndoManager.h"

namespace {

// A view without a document counts as locked, so code that has passed this test can dereference
// GetDocument().
bool IsLocked(const CReportViewCore& view)
{
    return !view.GetDocument() || view.GetDocument()->Locked != 0;
}

bool Insert(CReportViewCore& view, CEditingCommands& editing, std::unique_ptr<CCueCommand> command, bool atEnd)
{
    if (!command || command->IsEmpty() || IsLocked(view))
        return false;
    if (!atEnd) {
        editing.ExecuteCommand(std::move(command));
    } else {
        CMainScriptDoc& doc = *view.GetDocument();
        // Stays null for an empty script, where there is no cue to insert behind.
        CMainItem* last = doc.Cues.IsEmpty() ? nullptr : static_cast<CMainItem*>(doc.Cues[doc.Cues.GetSize() - 1]);
        view.SelectAfter().clear();
        editing.InsertCues(*command, InsertClone | InsertNumber | InsertNewUniqueNumbers | InsertSelectAfter, last,
                           false);
        // The command keeps its own cues: undo removes the inserted ones by unique number.
        command->Kind = CCueCommand::Inserted;
        // The move gives the command away, so the insert and the change of Kind have to come
        // before it.
        editing.GetCommandManager().AddCommand(std::move(command));
        doc.SetModifiedFlag(true);
        editing.RefreshRows();
    }
    view.ResolveSoundControlTargets();
    return true;
}

} // namespace

bool CanCopySelectedCues(const CReportViewCore& view)
{
    if (IsLocked(view))
        return false;
    const uint32_t state = view.GetSelectionState(false);
    return (state & (SelectionMediaCue | SelectionControlCue | SelectionSection | SelectionOther)) != 0;
}

bool CanPaste(const CReportViewCore& view, bool clipboardHasCuesOrFiles, bool editorOpen, bool clipboardHasText)
{
    return (!IsLocked(view) && clipboardHasCuesOrFiles) || (editorOpen && clipboardHasText);
}

bool PasteCues(CReportViewCore& view, CEditingCommands& editing, std::unique_ptr<CCueCommand> command)
{
    return Insert(view, editing, std::move(command), false);
}

bool AppendCues(CReportViewCore& view, CEditingCommands& editing, std::unique_ptr<CCueCommand> command)
{
    return Insert(view, editing, std::move(command), true);
}
