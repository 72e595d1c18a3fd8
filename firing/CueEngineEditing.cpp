// The editing side of the deck's cue engine: the clipboard, delete, copy and move to the
// script, edit, clone, rename and insert commands, their enabling, and the loop targets
// of cues that leave or enter a deck.
#include "firing/CueEngine.h"

#include "model/Item.h"
#include "model/ItemClipboard.h"
#include "model/ItemFactory.h"
#include "model/LoopItem.h"
#include "model/MediaLocation.h"
#include "model/MultiSelection.h"
#include "model/SectionItem.h"
#include "model/UndoManager.h"

#include <wx/defs.h>
#include <wx/log.h>

#include <algorithm>
#include <exception>
#include <map>

namespace {

// The cue deck's paste: sections give their children.
constexpr int kCueDeckPaste = 2072;

// Command ids of the cue deck (menus 422 "CueBox" and 423 "CueBoxSelected").
constexpr int ID_SORT_NUMBER = 4103;
constexpr int ID_SORT_NAME = 4104;
constexpr int ID_SORT_TYPE = 4105;
constexpr int ID_SORT_MODIFIED = 4106;
// Cut, copy and paste each have two ids here. OnEditCommand and OnUpdateEditCommand list both ids
// of a pair side by side, so an id added to one switch needs its case in the other.
constexpr int ID_DECK_CUT = 1025;
constexpr int ID_DECK_COPY = 1026;
constexpr int ID_DECK_PASTE = 1027;
constexpr int ID_EDIT_CUT = 57635;
constexpr int ID_EDIT_COPY = 57634;
constexpr int ID_EDIT_PASTE = 57637;
constexpr int ID_EDIT_DELETE = 57632;
constexpr int ID_EDIT_SELECT_ALL = 57642;
constexpr int ID_COPY_TO_SCRIPT = 33296;
constexpr int ID_MOVE_TO_SCRIPT = 33295;
constexpr int ID_EDIT_CUE = 32806;
constexpr int ID_RENAME = 33346;
constexpr int ID_CLONE = 32803;
// The audio deck's own ids for the same operations.
constexpr int ID_AUDIO_COPY_TO_SCRIPT = 33076;
constexpr int ID_AUDIO_EDIT_CUE = 33078;
constexpr int ID_AUDIO_DELETE_CUE = 33269;
constexpr int ID_AUDIO_INSERT_SOUND = 33093;

// The Insert submenu: text, lyric, graphic, Bible, video file, video DVD, video feed,
// sound, animation, slideshow, PDF.
constexpr int kInsertCommands[] = {32795, 32796, 32797, 32798, 32799, 33360, 33361, 32925, 33033, 33053, 40093};

// These ids have no case of their own in the command switches; this test is what lets them reach
// the default branches. ID_AUDIO_INSERT_SOUND is not in the table and is handled by name.
bool IsInsertCommand(int id)
{
    return std::find(std::begin(kInsertCommands), std::end(kInsertCommands), id) != std::end(kInsertCommands);
}

// The jump and loop cues: their Go and GoLast name a target.
CLoopItem* AsJumpCue(CItem* item)
{
    // An empty slot is fine here: dynamic_cast on null gives null. Other loop items fail the type
    // or control test, so their Go and GoLast are never rewritten.
    auto* loop = dynamic_cast<CLoopItem*>(item);
    return loop && loop->GetCueType() == CueTypeScriptControl && loop->ControlType == ControlScript ? loop : nullptr;
}

// What a playlist of kind 2 or 3 takes from a paste.
bool IsPlaylistMedia(const CMainItem& item)
{
    // Narrower than IsPlaylistDropCue, which also takes CueTypeSoundControl: a paste and a drop
    // accept different sets of cues.
    const int type = item.GetCueType();
    return type == CueTypeVideo || type == CueTypeAnimation || type == CueTypeSound;
}

// Hands ownership of the raw pointers in the array to unique_ptrs. The space is reserved first, so
// growing the vector cannot fail halfway, with some cues owned twice.
std::vector<std::unique_ptr<CMainItem>> TakeAll(CMainItemArray& list)
{
    std::vector<std::unique_ptr<CMainItem>> items;
    items.reserve(static_cast<size_t>(list.GetSize()));
    for (CItem* item : list)
        items.emplace_back(static_cast<CMainItem*>(item));
    // RemoveAll only empties the array, where DeleteAll would free the cues that the vector now
    // owns.
    list.RemoveAll();
    return items;
}

} // namespace

// ---- loop targets and sections ----

void ExpandSectionsInArray(std::vector<std::unique_ptr<CMainItem>>& items)
{
    // Splits the list in two and joins it again. Only one level is opened: a section found inside
    // a section comes out as a child and stays whole. A null entry counts as a non-section and is
    // kept.
    std::vector<std::unique_ptr<CMainItem>> children;
    std::vector<std::unique_ptr<CMainItem>> others;
    for (std::unique_ptr<CMainItem>& item : items) {
        auto* section = dynamic_cast<CSectionItem*>(item.get());
        if (!section) {
            others.push_back(std::move(item));
            continue;
        }
        // The children leave the section first, so deleting it leaves them alone.
        for (CItem* child : section->Children) {
            // The section is destroyed a few lines below, so a Parent left pointing at it would
            // dangle.
            child->Parent = nullptr;
            children.emplace_back(static_cast<CMainItem*>(child));
        }
        section->Children.RemoveAll();
        section->ChildrenCount = 0;
        item.reset();
    }
    // Children of all sections come first, then everything else, each group in its old order. A
    // list of A, section(b, c), D becomes b, c, A, D.
    items = std::move(children);
    for (std::unique_ptr<CMainItem>& item : others)
        items.push_back(std::move(item));
}

// Inside the deck a jump names its target by row; outside it, by unique number. The copies are
// changed and the rows are not. Call it while the target rows are still in the list, since the
// numbers are read from them.
void DeckLoopTargetsToScript(const CCueRows& rows, CMainItemArray& copies)
{
    const int lastRow = rows.GetCount() - 1;
    auto convert = [&rows, lastRow](int32_t& target) {
        // A negative target names no row and stays as it is.
        if (target < 0 || lastRow < 0)
            return;
        // A target past the end is taken as the last row: with 5 rows, a Go of 9 becomes the
        // unique number of row 4. If that row holds no cue, the target is left unchanged.
        if (const CMainItem* cue = rows.GetItem(std::min(target, lastRow)))
            target = cue->UniqueNumber;
    };
    for (CItem* item : copies) {
        if (CLoopItem* loop = AsJumpCue(item)) {
            convert(loop->Go);
            convert(loop->GoLast);
        }
    }
}

// The reverse of DeckLoopTargetsToScript, for a batch about to be inserted. It holds only if the
// items then go in as one unbroken run starting at firstRow. With firstRow 3 and unique numbers
// 70, 71, 72, a Go of 72 becomes row 5.
void ScriptLoopTargetsToDeck(std::vector<std::unique_ptr<CMainItem>>& items, int firstRow)
{
    std::map<int32_t, int> rowOfUnique;
    // A null item gets no entry but still uses up a position. When two items share a unique
    // number, emplace keeps the first, so a jump goes to the earlier one.
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i])
            rowOfUnique.emplace(items[i]->UniqueNumber, firstRow + static_cast<int>(i));
    auto convert = [&rowOfUnique](int32_t& target) {
        if (target < 0)
            return;
        // Only targets inside the batch are translated; a number that names no item here is left
        // as it was.
        if (auto it = rowOfUnique.find(target); it != rowOfUnique.end())
            target = it->second;
    };
    for (std::unique_ptr<CMainItem>& item : items) {
        if (CLoopItem* loop = AsJumpCue(item.get())) {
            convert(loop->Go);
            convert(loop->GoLast);
        }
    }
}

// Passes the call on with true as the last argument. InsertFileCues goes by what ends up in the
// list and ignores the returned number.
int ICueDeckWindow::CreateItemsForCommand(int commandId, CMainItemArray& list)
{
    return CreateItemForCommand(commandId, list, true);
}

// ---- clipboard ----

void CCueEngine::CopySelectionToClipboard()
{
    // Clones the selected rows in row order, translates their jump targets, packs them into a
    // block and hands that over. Without a clipboard or a selection, the clipboard keeps what it
    // had.
    ICueClipboard* clipboard = m_window->GetClipboard();
    if (!clipboard || m_rows.GetSelectedCount() == 0)
        return;
    // Copies travel, so the rows' own loop targets stay rows.
    CMainItemArray copies;
    for (int row = 0; row < m_rows.GetCount(); ++row)
        if (m_rows.IsSelected(row) && m_rows.GetItem(row))
            copies.Add(CloneItem(*m_rows.GetItem(row)).release());
    if (copies.IsEmpty())
        return;   // the placeholder row holds no cue
    // Has to come before packing: a row number means nothing once the cues are pasted elsewhere.
    // If row 2 holds the cue numbered 70, a Go of 2 travels as 70.
    DeckLoopTargetsToScript(m_rows, copies);
    const std::vector<uint8_t> block = CopyToSharedMemory(copies);
    // The block holds the cues in packed form, so the clones, owned by this array since release(),
    // can be freed.
    copies.DeleteAll();
    clipboard->PutCueBlock(block);
}

void CCueEngine::CutSelection()
{
    // The copy must come before the delete, which takes the rows out of the list.
    // DeleteSelectedCues only parks the cues among the removed items; the last call frees them. On
    // a locked deck the delete returns early and only the copy takes place.
    DeleteRemovedItems();
    CopySelectionToClipboard();
    DeleteSelectedCues();
    DeleteRemovedItems();
}

void CCueEngine::PasteCues(int commandId)
{
    // A cue block on the clipboard wins over files. The command id matters only for sections:
    // kCueDeckPaste opens them, any other value, such as the audio deck's -1, leaves them whole.
    ICueClipboard* clipboard = m_window->GetClipboard();
    if (!clipboard || m_window->IsDeckLocked())
        return;
    CMainItemArray read;
    try {
        std::vector<uint8_t> block;
        if (clipboard->GetCueBlock(block)) {
            ReadFromSharedMemory(block, read);
        } else {
            // Files become cues by their type; a script file is no cue and is left out.
            std::vector<wxString> files = clipboard->GetFiles();
            files.erase(std::remove_if(files.begin(), files.end(), [](const wxString& p) { return IsScriptFile(p); }),
                        files.end());
            ItemsFromDroppedFiles(files, read);
        }
    } catch (const std::exception& error) {
        // A damaged block inserts nothing.
        wxLogDebug("Clipboard cues not read: %s", error.what());
        // Cues read before the error are still raw pointers in this array, so they are freed here.
        read.DeleteAll();
        return;
    }
    std::vector<std::unique_ptr<CMainItem>> items = TakeAll(read);
    if (commandId == kCueDeckPaste)
        ExpandSectionsInArray(items);
    // Runs after the sections were opened, so that media inside a section is judged by itself
    // instead of being dropped along with its section.
    if (m_deckKind == CueListVideoPlaylist || m_deckKind == CueListSoundPlaylist)
        items.erase(std::remove_if(items.begin(), items.end(),
                                   [](const std::unique_ptr<CMainItem>& c) { return !c || !IsPlaylistMedia(*c); }),
                    items.end());
    if (items.empty())
        return;
    // The point 0, 0 stands for no point, which puts the cues after the first selected row.
    InsertScriptCues(std::move(items), 0, 0);
}

int CCueEngine::GetInsertionRow(int x, int y)
{
    // The placeholder is not a cue, so a list that shows it takes new cues at row 0.
    if (m_rows.HasPlaceholder())
        return 0;
    // Exactly 0, 0 means that no point was given. Any other point gives the row under it, or the
    // end of the list when it hits no row.
    if (x != 0 || y != 0) {
        const int p = m_window->RowAtPoint(x, y);
        return m_rows.IsRow(p) ? p : m_rows.GetCount();
    }
    // New cues follow the first selected row, not the last: with rows 3 and 6 selected, the result
    // is 4.
    return m_rows.GetFirstSelected() + 1;
}

void CCueEngine::InsertScriptCues(std::vector<std::unique_ptr<CMainItem>> items, int x, int y)
{
    // The targets are worked out for the row where InsertItems is expected to put the first cue.
    // Both calls get the same point, and the selection must not change between them, or the jumps
    // would name wrong rows.
    ScriptLoopTargetsToDeck(items, GetInsertionRow(x, y));
    InsertItems(std::move(items), x, y);
}

// ---- delete ----

void CCueEngine::DeleteSelectedCues()
{
    // Selected cues are taken out of the list but not freed: they wait among the removed items
    // until the next DeleteRemovedItems. Callers that want them gone at once, such as
    // CutSelection, make that call themselves.
    if (m_window->IsDeckLocked() || m_rows.HasPlaceholder())
        return;
    // The preview's page list may show a cue that is going.
    m_window->ResetPageList();
    // Frees what an earlier delete left, so that the removed items hold this deletion alone.
    DeleteRemovedItems();
    // The row advances only past unselected rows. Taking a row moves the next one into its place,
    // so the same index has to be looked at again.
    for (int row = m_rows.GetFirstSelected(); row >= 0 && row < m_rows.GetCount();) {
        if (!m_rows.IsSelected(row)) {
            ++row;
            continue;
        }
        CMainItem* cue = m_rows.GetItem(row);
        if (cue) {
            m_window->CloseCueProperties(cue);
            // The multi-selection must not keep a pointer to a cue that will be freed.
            m_multiItems.erase(std::remove(m_multiItems.begin(), m_multiItems.end(), cue), m_multiItems.end());
            const int32_t number = cue->Index;
            // Closes the gap in the numbering: when number 2 goes from 1 to 5, the cues numbered
            // 3, 4 and 5 become 2, 3 and 4. This goes by Index and not by row, so it also works in
            // a list sorted by name or type.
            for (int other = 0; other < m_rows.GetCount(); ++other)
                if (CMainItem* item = m_rows.GetItem(other); item && item->Index > number)
                    --item->Index;
            // From here on Index holds the row the cue was taken from, counted after the earlier
            // removals of this pass. Deleting rows 1 and 2 together records 1 for both. It must
            // follow the renumbering loop, which uses the old number.
            cue->Index = row;
        }
        // The next cue must not point at one that is about to leave the list and be freed later.
        if (m_nextItem == cue)
            m_nextItem = nullptr;
        AddRemovedItem(m_rows.Take(row));
    }
    m_window->SetDocumentModified();
    if (m_viewMode == CueViewThumbnails)
        SortRows();
    m_window->ArrangeIcons();
}

void CCueEngine::OnDeleteListItem(int row)
{
    // Deletes the row outright, without passing the cue through the removed items as
    // DeleteSelectedCues does. A row outside the list is ignored.
    if (m_rows.IsRow(row))
        m_rows.Delete(row);
}

// ---- script ----

void CCueEngine::CopySelectionToScript()
{
    if (!m_window->HasScriptView() || m_rows.GetSelectedCount() == 0)
        return;
    auto command = std::make_unique<CCueCommand>(CCueCommand::Inserted);
    for (int row = 0; row < m_rows.GetCount(); ++row)
        if (m_rows.IsSelected(row) && m_rows.GetItem(row))
            command->AddClone(m_rows.GetItem(row), false);
    // The clones still carry the deck's row numbers, which the script cannot use. They are
    // translated while the rows are all present.
    DeckLoopTargetsToScript(m_rows, *command);
    m_window->ExecuteScriptCommand(std::move(command));
}

void CCueEngine::MoveSelectionToScript()
{
    // Without a script to take them (or with a locked one, or a locked deck) the cues
    // would only be lost.
    if (!m_window->HasScriptView() || m_window->IsScriptLocked() || m_window->IsDeckLocked())
        return;
    // The order matters: the copy needs the selected cues, and the rows their jumps point to,
    // still in the list.
    CopySelectionToScript();
    DeleteSelectedCues();
    DeleteRemovedItems();
}

// ---- edit, clone, rename, insert ----

void CCueEngine::EditSelectedCues()
{
    if (!m_window->HasCuePropertiesBox() || m_window->IsDeckLocked())
        return;
    const int count = m_rows.GetSelectedCount();
    if (count == 1) {
        CMainItem* cue = GetSelectedItem();
        // A negative CurrentPage opens the box at page 0.
        if (cue)
            m_window->ShowCueProperties(cue, std::max(0, cue->CurrentPage));
        return;
    }
    if (count < 2)
        return;
    // The previous group is let go first, so that m_multiItems lists only the cues of the new one.
    ReleaseMultiSelection();
    CMainItemArray cues;
    m_rows.GetSelectedItems(cues);
    // m_multiItem is owned here, while m_multiItems only points at cues the rows own. Code that
    // deletes rows must therefore also take those cues out of m_multiItems.
    m_multiItem = CreateMultiSelectionItem(cues);
    for (CItem* item : cues)
        m_multiItems.push_back(static_cast<CMainItem*>(item));
    // The array only borrowed the cues from the rows, so it is emptied without deleting them.
    cues.RemoveAll();
    if (m_multiItem)
        m_window->ShowCueProperties(m_multiItem.get(), 0);
}

void CCueEngine::CloneSelectedCue()
{
    if (m_window->IsDeckLocked())
        return;
    // Works on the first selected row only.
    DeleteRemovedItems();
    const int row = m_rows.GetFirstSelected();
    CMainItem* cue = m_rows.GetItem(row);
    if (!cue)
        return;
    // If the box shows this cue, its pending changes are settled before cloning, so the clone is
    // made from the cue's final state. A refusal at the prompt stops the command with the list
    // untouched.
    const bool shown = m_window->IsCueInPropertiesBox(cue);
    if (shown && !m_window->PromptApplyCueChanges())
        return;
    // Takes the original out of the selection, so that EditSelectedCues below does not count it
    // and open a group edit.
    m_rows.Select(row, false);
    std::unique_ptr<CMainItem> clone = CloneItem(*cue);
    clone->RefreshSource();
    InsertRow(row + 1, std::move(clone), true);
    // The clone takes the number after its original; the rows after it move down one.
    RenumberRows();
    m_window->SetDocumentModified();
    if (shown)
        EditSelectedCues();
    SortRows();
}

void CCueEngine::RenameSelected()
{
    if (m_window->IsDeckLocked())
        return;
    // The focused row can lie outside the selection; the first selected row is used then.
    int row = m_rows.GetFocused();
    if (!m_rows.IsSelected(row))
        row = m_rows.GetFirstSelected();
    if (m_rows.IsRow(row))
        m_window->EditRowLabel(row);
}

void CCueEngine::InsertFileCues(int commandId, int x, int y)
{
    if (m_window->IsDeckLocked())
        return;
    CMainItemArray made;
    m_window->CreateItemsForCommand(commandId, made);
    std::vector<std::unique_ptr<CMainItem>> items = TakeAll(made);
    if (items.empty())
        return;
    // The pointer is taken before the vector gives the cue away, and relies on InsertItems keeping
    // the same object in the list. With several new cues it stays null, and the properties box is
    // not opened.
    CMainItem* only = items.size() == 1 ? items.front().get() : nullptr;
    InsertItems(std::move(items), x, y);
    if (!only)
        return;
    const int type = only->GetCueType();
    const bool wantsEditing = m_window->AutoOpenCueProperties() || type == CueTypeText || only->IsScriptControl()
                              || type == CueTypeComment;
    if (wantsEditing && type != CueTypeComment && m_window->HasCuePropertiesBox())
        m_window->ShowCueProperties(only, 0);
}

void CCueEngine::SelectAllRows()
{
    m_rows.SelectAll();
}

// ---- enabling ----

bool CCueEngine::OnUpdateEditCue() const
{
    // No cue can be edited before the deck has its cue properties box.
    if (m_window->IsDeckLocked() || !m_window->HasCuePropertiesBox())
        return false;
    // A single comment cannot be edited. For several cues the script control bit rules editing out
    // as well, though a script control cue selected alone can be edited.
    const uint32_t state = m_rows.GetSelectionState(true);
    if (state & CueSelectionOne)
        return !(state & CueSelectionComment);
    if (state & CueSelectionSeveral)
        return !(state & (CueSelectionComment | CueSelectionScriptControl));
    return false;
}

bool CCueEngine::OnUpdateRename() const
{
    return !m_window->IsDeckLocked() && m_rows.GetSelectedCount() == 1;
}

bool CCueEngine::OnUpdatePaste() const
{
    ICueClipboard* clipboard = m_window->GetClipboard();
    return !m_window->IsDeckLocked() && clipboard && clipboard->HasCuesOrFiles();
}

bool CCueEngine::OnUpdateDelete() const
{
    return !m_rows.HasPlaceholder() && !m_window->IsDeckLocked() && m_rows.GetSelectedCount() > 0;
}

bool CCueEngine::OnUpdateCopyToScript() const
{
    return !m_rows.HasPlaceholder() && m_window->HasScriptView() && !m_window->IsScriptLocked()
           && m_rows.GetSelectedCount() > 0;
}

bool CCueEngine::OnUpdateClone() const
{
    return !m_window->IsDeckLocked() && m_rows.GetSelectedCount() == 1
           && CanEditItem(GetSelectedItem(), m_window->HasImageEditor());
}

bool CCueEngine::OnUpdateSelectAll() const
{
    return !m_rows.AreAllSelected();
}

// ---- command table ----

bool CCueEngine::OnEditCommand(int id)
{
    // The result tells whether the id belongs to the deck, not whether anything was done. A known
    // but disabled command returns true without running, so the handlers below can count on their
    // enabling test having passed.
    bool enabled = false, checked = false;
    if (!OnUpdateEditCommand(id, enabled, checked))
        return false;
    if (!enabled)
        return true;
    switch (id) {
    case ID_VIEW_THUMBNAILS:
    case ID_VIEW_ICONS:
    case ID_VIEW_LIST:
        OnViewCommand(id);
        break;
    case ID_SORT_NUMBER:
    case ID_SORT_NAME:
    case ID_SORT_TYPE:
    case ID_SORT_MODIFIED:
        // The key also governs dragging: SetInsertMark does nothing unless the list is sorted by
        // number, and OnDragOver refuses an internal drag in any other order.
        m_sortKey = id == ID_SORT_NUMBER ? CueSortNumber
                    : id == ID_SORT_NAME ? CueSortName
                    : id == ID_SORT_TYPE ? CueSortType
                                         : CueSortModified;
        SortRows();
        break;
    case ID_DECK_CUT:
    case ID_EDIT_CUT:
        CutSelection();
        break;
    case ID_DECK_COPY:
    case ID_EDIT_COPY:
        CopySelectionToClipboard();
        break;
    case ID_DECK_PASTE:
    case ID_EDIT_PASTE:
        PasteCues(kCueDeckPaste);
        break;
    case ID_EDIT_DELETE:
    case ID_AUDIO_DELETE_CUE:
        DeleteSelectedCues();
        break;
    case ID_EDIT_SELECT_ALL:
        SelectAllRows();
        break;
    case ID_COPY_TO_SCRIPT:
    case ID_AUDIO_COPY_TO_SCRIPT:
        CopySelectionToScript();
        break;
    case ID_MOVE_TO_SCRIPT:
        MoveSelectionToScript();
        break;
    case ID_EDIT_CUE:
    case ID_AUDIO_EDIT_CUE:
        EditSelectedCues();
        break;
    case ID_RENAME:
        RenameSelected();
        break;
    case ID_CLONE:
        CloneSelectedCue();
        break;
    case ID_AUDIO_INSERT_SOUND:
        // The cue type itself serves as the command id here, as it does in CueKindDropCommand.
        InsertFileCues(CueTypeSound, 0, 0);
        break;
    default:
        // Only ids accepted by IsInsertCommand get this far, because OnUpdateEditCommand has
        // already turned unknown ones away.
        InsertFileCues(id, 0, 0);
        break;
    }
    return true;
}

bool CCueEngine::OnUpdateEditCommand(int id, bool& enabled, bool& checked) const
{
    // Cleared first, as only the view and sort cases set it. For an id that is not the deck's the
    // function returns false and leaves enabled untouched.
    checked = false;
    switch (id) {
    case ID_VIEW_THUMBNAILS:
        checked = m_viewMode == CueViewThumbnails;
        enabled = true;
        return true;
    case ID_VIEW_ICONS:
        checked = m_viewMode == CueViewIcons;
        enabled = true;
        return true;
    case ID_VIEW_LIST:
        checked = m_viewMode == CueViewList;
        enabled = true;
        return true;
    case ID_SORT_NUMBER:
        checked = m_sortKey == CueSortNumber;
        enabled = true;
        return true;
    case ID_SORT_NAME:
        checked = m_sortKey == CueSortName;
        enabled = true;
        return true;
    case ID_SORT_TYPE:
        checked = m_sortKey == CueSortType;
        enabled = true;
        return true;
    case ID_SORT_MODIFIED:
        checked = m_sortKey == CueSortModified;
        enabled = true;
        return true;
    case ID_DECK_CUT:
    case ID_EDIT_CUT:
    case ID_DECK_COPY:
    case ID_EDIT_COPY:
    case ID_EDIT_DELETE:
    case ID_AUDIO_DELETE_CUE:
        // Copy shares the test of cut and delete, so these commands are disabled together on a
        // locked deck, although copying changes nothing in it.
        enabled = OnUpdateDelete();
        return true;
    case ID_DECK_PASTE:
    case ID_EDIT_PASTE:
        enabled = OnUpdatePaste();
        return true;
    case ID_EDIT_SELECT_ALL:
        enabled = OnUpdateSelectAll();
        return true;
    case ID_COPY_TO_SCRIPT:
    case ID_AUDIO_COPY_TO_SCRIPT:
        enabled = OnUpdateCopyToScript();
        return true;
    case ID_MOVE_TO_SCRIPT:
        // A move takes the cues out of the deck too: a locked deck keeps them.
        enabled = OnUpdateCopyToScript() && !m_window->IsDeckLocked();
        return true;
    case ID_EDIT_CUE:
    case ID_AUDIO_EDIT_CUE:
        enabled = OnUpdateEditCue();
        return true;
    case ID_RENAME:
        enabled = OnUpdateRename();
        return true;
    case ID_CLONE:
        enabled = OnUpdateClone();
        return true;
    case ID_AUDIO_INSERT_SOUND:
        enabled = !m_window->IsDeckLocked();
        return true;
    default:
        if (!IsInsertCommand(id))
            return false;
        enabled = !m_window->IsDeckLocked() && m_window->IsInsertAvailable(id);
        return true;
    }
}

bool CCueEngine::OnAudioDeckKey(int keyCode, bool ctrlDown, int sourceId)
{
    // True means the key was used up. A locked deck uses none, not even Ctrl+C or Enter.
    if (m_window->IsDeckLocked())
        return false;
    if (ctrlDown) {
        switch (keyCode) {
        case 'C':
        case 'c':
            CopySelectionToClipboard();
            return true;
        case 'X':
        case 'x':
            // Ctrl+X counts as used even when there is nothing to cut.
            if (OnUpdateDelete())
                CutSelection();
            return true;
        case 'V':
        case 'v':
            // Any value but kCueDeckPaste keeps pasted sections whole, unlike the paste command of
            // OnEditCommand.
            PasteCues(-1);
            return true;
        default:
            return false;
        }
    }
    // Reached only without Ctrl: Ctrl+Enter ends in the default case above and is passed on.
    if (keyCode == WXK_RETURN || keyCode == WXK_NUMPAD_ENTER) {
        FireSelectedCue(0, sourceId, false);
        return true;
    }
    return false;
}
