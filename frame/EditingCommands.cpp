/*
 * Turns command ids of the script view into edits of the open script and into the answers that
 * enable or check those commands. RunCommand asks IsCommandEnabled first and then dispatches.
 * Insertions collect new cues in a CCueCommand and let InsertCues work out position, numbers and
 * parent, while changes in place copy a cue into the command before writing to it. The finished
 * command goes to the command manager, which calls back through the owner methods. The core's
 * SelectAfter list is shared by these steps: it carries the unique numbers of the cues concerned
 * and has to be filled before RefreshRows rebuilds the rows.
 */
#include "frame/EditingCommands.h"

#include "frame/ReportViewCore.h"
#include "frame/SlideImportCues.h"
#include "model/ItemFactory.h"
#include "model/LoopItem.h"
#include "model/MediaItem.h"
#include "model/MediaLocation.h"
#include "model/PreNotesItem.h"
#include "model/ScriptDoc.h"
#include "model/SectionItem.h"
#include "model/TextItem.h"

#include <algorithm>
#include <map>

namespace {

// Ids that lead to CreateAndInsertCue. An id added here is enabled, subject to the lock and the
// insertAvailable hook, and dispatched without further changes, but something must also create its
// cues. kInsertSection is in the list and has an enabling rule of its own.
constexpr int kInsertCommands[] = {32772, 32773, 32774, 32775, 32776, 32777, 32778, 32820,
                                   32997, 33052, 33055, 33357, 33358, 33383, 33428, 40091};
constexpr int kClone = 32771;
constexpr int kEditCue = 32792;
constexpr int kDelete = 57632;
constexpr int kSkip = 33345;
constexpr int kTextToSongs = 40052;
constexpr int kAutoExpand = 40187;
constexpr int kAutoCollapse = 40186;
constexpr int kBlackCue = 33315;
constexpr int kWhiteCue = 33316;
constexpr int kUndo = 57643;
constexpr int kRedo = 57644;
constexpr int kEventOrder = 33387;
constexpr int kInsertSection = 33055;

bool IsInsertCommand(int id)
{
    return std::find(std::begin(kInsertCommands), std::end(kInsertCommands), id) != std::end(kInsertCommands);
}

// The previews show the selection again 200 ms after a change.
void RestartPreviewTimer(CReportViewCore& core)
{
    if (core.Hooks().restartLiveTimer)
        core.Hooks().restartLiveTimer();
}

// Accepts null, and yields null for anything but a section, so callers can test and cast in one
// step.
CSectionItem* AsSection(CItem* item)
{
    return item && item->GetCueType() == CueTypeSection ? static_cast<CSectionItem*>(item) : nullptr;
}

// Null when the item does not count as a cue, so the result needs a check before use.
CMainItem* AsCue(CItem* item)
{
    return IsCue(item) ? static_cast<CMainItem*>(item) : nullptr;
}

// The cue a row stands for: its own cue, or for a page row the cue of the page.
CMainItem* RowCue(CItem* entry)
{
    if (entry && entry->GetCueType() == CueTypePageRow)
        return entry->Parent;
    return AsCue(entry);
}

// Gives 0 for null and for cues that are not sections. Position arithmetic depends on it: a
// section takes one index for itself plus one for each child.
int ChildCount(const CMainItem* cue)
{
    const auto* section = cue && cue->GetCueType() == CueTypeSection ? static_cast<const CSectionItem*>(cue) : nullptr;
    return section ? section->Children.GetSize() : 0;
}

} // namespace

// The command manager receives this object as its owner and calls back into it for the document,
// the selection list and the row refresh. The core is held by reference and must outlive this
// object.
CEditingCommands::CEditingCommands(CReportViewCore& core) : m_core(core), m_commands(*this) {}

CEditingCommands::~CEditingCommands() = default;

// Dereferences the document without a check, so callers must have made sure that one is open.
CMainScriptDoc& CEditingCommands::Doc() const
{
    return *m_core.GetDocument();
}

// Having no document counts as locked, so a method that returns early on IsLocked may use Doc()
// afterwards.
bool CEditingCommands::IsLocked() const
{
    return !m_core.GetDocument() || m_core.GetDocument()->Locked != 0;
}

CScriptDoc& CEditingCommands::GetScriptDocument()
{
    return Doc();
}

// Hands out the core's own list, so what the command manager writes there takes part in the next
// rebuild like the numbers left by the edits here.
std::vector<int32_t>& CEditingCommands::GetSelectionList()
{
    return m_core.SelectAfter();
}

void CEditingCommands::EndTitleEdit()
{
    if (m_hooks.commitInPlaceEdit)
        m_hooks.commitInPlaceEdit();
}

void CEditingCommands::CloseCuePropertiesFor(const CMainItem& cue)
{
    if (m_hooks.closeCueEditorFor)
        m_hooks.closeCueEditorFor(cue);
}

void CEditingCommands::RefreshRows()
{
    // The rows must be new before anything else runs: the rowsRebuilt hook and the restarted
    // preview timer both work from the rebuilt state.
    m_core.RebuildRows();
    m_core.ResolveSoundControlTargets();
    ++m_rebuilds;
    if (m_hooks.rowsRebuilt)
        m_hooks.rowsRebuilt();
    // An edited, inserted or restored cue may be the one the viewers show: they read
    // the selection again as after a click.
    RestartPreviewTimer(m_core);
}

// ---------------------------------------------------------------- commands

bool CEditingCommands::IsEditingCommand(int id)
{
    // kEventOrder is missing from this test, so RunCommand turns that id down.
    return IsInsertCommand(id) || id == kClone || id == kEditCue || id == kDelete || id == kSkip ||
           id == kTextToSongs || id == kAutoExpand || id == kAutoCollapse || id == kBlackCue || id == kWhiteCue ||
           id == kUndo || id == kRedo;
}

std::optional<bool> CEditingCommands::IsCommandEnabled(int id, bool* checked) const
{
    // Cleared before the first return, so the caller never reads a stale check mark, even for an
    // id that is not served.
    if (checked)
        *checked = false;
    // No value means that the command belongs to someone else, while false means that it is served
    // here but disabled now.
    if (!IsEditingCommand(id))
        return std::nullopt;
    if (!m_core.GetDocument())
        return false;
    const bool locked = IsLocked();
    const uint32_t state = m_core.GetSelectionState(false);
    if (IsInsertCommand(id)) {
        if (locked)
            return false;
        // A section may be inserted only at the top level. With a cue inside a section selected,
        // the target has a parent, topLevel becomes false and the command is disabled.
        if (id == kInsertSection) {
            bool topLevel = true;
            GetSelectionInsertTarget(topLevel);
            return topLevel;
        }
        return !m_hooks.insertAvailable || m_hooks.insertAvailable(id);
    }
    switch (id) {
    case kBlackCue:
    case kWhiteCue: return !locked;
    case kClone: {
        // Cloning needs a single selected row that is neither a page nor the end of a section.
        if (locked || !(state & SelectionOne) || (state & (SelectionPageRow | SelectionEndRow)))
            return false;
        const CMainItem* cue = AsCue(m_core.GetFocusedCue());
        return cue && CanEditItem(cue, m_hooks.hasImageEditor && m_hooks.hasImageEditor());
    }
    case kEditCue: {
        if (locked || state == 0 || (state & (SelectionOther | SelectionSection | SelectionEndRow)))
            return false;
        // Until the cue editor is there only a comment can be edited (in place).
        if (m_hooks.showCueEditor)
            return true;
        const CItem* focused = m_core.GetFocusedCue();
        return !m_core.HasMultipleSelection() && focused && focused->GetCueType() == CueTypeComment;
    }
    case kDelete: return !locked && (state & 0x202C) != 0;
    case kSkip: {
        std::vector<CMainItem*> cues;
        std::vector<std::pair<CMainItem*, int>> pages;
        CollectSkippable(cues, pages);
        if (checked) {
            // Starts as false when nothing skippable is selected, so an empty selection shows no
            // check mark. Otherwise the mark needs every collected cue and page to be skipped, the
            // same test by which ToggleSkip decides to clear.
            bool all = !cues.empty() || !pages.empty();
            for (CMainItem* cue : cues)
                all = all && static_cast<CPreNotesItem*>(cue)->Skip != 0;
            for (const auto& [cue, page] : pages)
                all = all && static_cast<CMediaItem*>(cue)->Slides[page].SkipPage != 0;
            *checked = all;
        }
        return !locked && (!cues.empty() || !pages.empty());
    }
    case kAutoExpand:
    case kAutoCollapse:
        // One selected section with the flag is enough for the check mark. This matches
        // ToggleSectionFlag, which clears the flag in that case.
        if (checked) {
            const CReportRows& rows = m_core.Rows();
            for (int index : rows.GetSelectedRowIndexes())
                if (const CSectionItem* section = AsSection(rows.GetRowAt(index)->GetItem()))
                    if ((id == kAutoExpand ? section->AutoExpand : section->AutoCollapse) != 0)
                        *checked = true;
        }
        return true;
    // The hook has to be tested here because RunCommand calls it without a check of its own.
    case kTextToSongs: return static_cast<bool>(m_hooks.importSongsFromCues) && state != 0;
    // Undoing changes the script as much as the edit did.
    case kUndo: return !locked && m_commands.CanUndo();
    case kRedo: return !locked && m_commands.CanRedo();
    default: return false;
    }
}

bool CEditingCommands::RunCommand(int id)
{
    // The state is tested again on each run, so a shortcut or a late menu click cannot get past
    // the lock or the selection rules.
    const std::optional<bool> enabled = IsCommandEnabled(id);
    if (!enabled || !*enabled)
        return false;
    // The comma drops the result of the creation: the command counts as run even if the new cue
    // was not found again for its editor.
    if (IsInsertCommand(id))
        return CreateAndInsertCue(id, CInsertCueParams{}), true;
    switch (id) {
    case kBlackCue:
    case kWhiteCue: InsertColourCue(id); break;
    case kClone: CloneFocused(); break;
    case kEditCue: EditSelection(); break;
    case kDelete: DeleteSelectedCues(); break;
    case kSkip: ToggleSkip(); break;
    case kAutoExpand: ToggleSectionFlag(true); break;
    case kAutoCollapse: ToggleSectionFlag(false); break;
    case kTextToSongs: {
        CMainItemArray cues;
        GetSelectedCues(cues);
        m_hooks.importSongsFromCues(cues);
        // The array only borrowed cues that belong to the script, so it is emptied before it goes
        // out of scope.
        cues.RemoveAll();
        break;
    }
    case kUndo: Undo(); break;
    case kRedo: Redo(); break;
    default: return false;
    }
    return true;
}

bool CEditingCommands::RenameCue(int32_t uniqueNumber, const wxString& title)
{
    if (IsLocked())
        return false;
    CMainItem* cue = Doc().FindItem(uniqueNumber, true);
    // An unchanged title leaves no undo step and does not mark the document as modified.
    if (!cue || cue->Title == title)
        return false;
    auto command = std::make_unique<CCueCommand>(CCueCommand::Changed);
    // The copy must be taken before SetTitle, because it is what preserves the old title for undo.
    command->AddClone(cue, true);
    cue->SetTitle(title);
    m_core.SelectAfter().assign(1, uniqueNumber);
    m_commands.AddCommand(std::move(command));
    Doc().SetModifiedFlag(true);
    RefreshRows();
    return true;
}

void CEditingCommands::Undo()
{
    m_commands.Undo();
}

void CEditingCommands::Redo()
{
    m_commands.Redo();
}

// ---------------------------------------------------------------- insertion

CMainItem* CEditingCommands::GetSelectionInsertTarget(bool& topLevel) const
{
    // Decides by the last selected row. Nothing selected gives null and the top level. An expanded
    // section is its own target, with new cues going inside it. A collapsed section stays closed:
    // its last child becomes the target but the level is the top one, so new cues land behind the
    // whole section. Any other cue is the target at its own level.
    topLevel = true;
    CMainItem* cue = RowCue(m_core.GetLastSelectedCue());
    if (!cue)
        return nullptr;
    if (CSectionItem* section = AsSection(cue)) {
        topLevel = section->Expanded == 0;
        if (topLevel && !section->Children.IsEmpty())
            return static_cast<CMainItem*>(section->Children[section->Children.GetSize() - 1]);
        return section;
    }
    topLevel = cue->Parent == nullptr;
    return cue;
}

namespace {

// Jump cues of an insertion aimed at a cue of the same insertion take that cue's new
// unique number; other targets stay as they are.
void FollowLoopTargets(CMainItemArray& inserted, const std::map<int32_t, int32_t>& newNumbers)
{
    // Negative targets are left alone. For example, if cue 12 of the insertion became 57, a jump
    // to 12 now goes to 57, while a jump to 30, which was not inserted, stays at 30.
    auto follow = [&newNumbers](int32_t& target) {
        if (auto it = newNumbers.find(target); target >= 0 && it != newNumbers.end())
            target = it->second;
    };
    auto visit = [&follow](CItem* item) {
        auto* loop = dynamic_cast<CLoopItem*>(item);
        // Only loop items that control the script hold cue numbers to translate in Go and GoLast.
        if (loop && loop->ControlType == ControlScript) {
            follow(loop->Go);
            follow(loop->GoLast);
        }
    };
    for (CItem* item : inserted) {
        visit(item);
        // Jump cues may also sit inside an inserted section, so its children are visited as well.
        if (CSectionItem* s = AsSection(item))
            for (CItem* child : s->Children)
                visit(child);
    }
}

} // namespace

bool CEditingCommands::IsSelectionTargetInSection() const
{
    bool topLevel = true;
    GetSelectionInsertTarget(topLevel);
    return !topLevel;
}

// Places the cues behind the target and hands them to the document. It records no command and
// rebuilds no rows; that is left to the caller. A null target means the start of the script.
void CEditingCommands::InsertCues(CMainItemArray& cues, unsigned flags, CMainItem* target, bool inSection)
{
    CMainScriptDoc& doc = Doc();
    // With this flag the target and inSection arguments are overwritten by what the selection
    // says, so callers may pass null and false.
    if (flags & InsertAtSelection) {
        bool topLevel = true;
        target = GetSelectionInsertTarget(topLevel);
        inSection = target && !topLevel;
    }
    // The section the cues go into: the expanded section itself, or the target's section.
    CMainItem* section = nullptr;
    if (inSection && target)
        section = AsSection(target) ? target : target->Parent;
    // A target at the top level has no parent to insert into, so the request for a place inside a
    // section is dropped.
    if (!section)
        inSection = false;
    // Sections never go inside sections: such cues follow the containing section.
    if (inSection && std::any_of(cues.begin(), cues.end(), [](CItem* c) { return AsSection(c) != nullptr; })) {
        // This moves the whole batch, not just its sections: ordinary cues inserted together with
        // a section also end up behind the containing section.
        target = section;
        section = nullptr;
        inSection = false;
    }
    int32_t position = 0;
    if (target) {
        // Behind a section at the top level its children must be passed too. With a section at
        // index 4 that has 3 children, cues after it start at 4 + 1 + 3 = 8, while cues inside it
        // start at 5, before its first child.
        position = target->Index + 1;
        if (!inSection && AsSection(target))
            position += ChildCount(target);
    }

    CMainItemArray inserted;
    std::map<int32_t, int32_t> newNumbers;   // old unique number -> new, for InsertKeepLoopTargets
    auto renumber = [&doc, &newNumbers](CMainItem& cue) {
        // The old number is noted before it is overwritten, since the map is the only link from a
        // jump target to the cue's new number.
        const int32_t next = doc.NextUniqueNumber++;
        newNumbers.emplace(cue.UniqueNumber, next);
        cue.UniqueNumber = next;
    };
    for (CItem* item : cues) {
        auto* cue = static_cast<CMainItem*>(item);
        // A section reserves room for its children: one with 2 children placed at 5 sends the next
        // cue of the batch to 8.
        if (flags & InsertNumber) {
            cue->Index = position;
            position += 1 + ChildCount(cue);
        }
        // Must come before the selection entry and the cloning below, as both use the new number.
        if (flags & InsertNewUniqueNumbers) {
            renumber(*cue);
            if (CSectionItem* s = AsSection(cue))
                for (CItem* child : s->Children)
                    renumber(*static_cast<CMainItem*>(child));
        }
        // When clones are inserted, the originals keep their parent and only the clone is given
        // the new one.
        if (!(flags & InsertClone))
            cue->Parent = inSection ? section : nullptr;
        if (flags & InsertSelectAfter)
            m_core.SelectAfter().push_back(cue->UniqueNumber);
        if (flags & InsertClone) {
            std::unique_ptr<CMainItem> clone = CloneItem(*cue);
            // The clone carries the same unique number as the cue kept by the command. That shared
            // number is what ties the two together later.
            clone->Index = cue->Index;
            clone->UniqueNumber = cue->UniqueNumber;
            clone->Parent = inSection ? section : nullptr;
            inserted.Add(clone.release());
        } else {
            inserted.Add(cue);
        }
    }
    // Runs after the loop because a jump may point to a cue further on in the batch, whose new
    // number does not exist until that cue was visited.
    if ((flags & InsertKeepLoopTargets) && (flags & InsertNewUniqueNumbers))
        FollowLoopTargets(inserted, newNumbers);
    // The section is opened so that the cues just put into it have visible rows.
    if (section)
        section->Expanded = 1;
    doc.InsertItems(inserted, false);
    // The document has the cues now, so the local array lets go of them.
    inserted.RemoveAll();
    doc.RenumberCues();
}

void CEditingCommands::ExecuteCommand(std::unique_ptr<CCueCommand> command, unsigned extraFlags)
{
    if (!command || !m_core.GetDocument())
        return;
    // InsertCues appends to this list, so entries of an earlier edit have to go first.
    m_core.SelectAfter().clear();
    InsertCues(*command, InsertAll | extraFlags, nullptr, false);
    // The command keeps its own cues: undo removes the cues with their unique numbers.
    command->Kind = CCueCommand::Inserted;
    // The insertion has already happened at this point; adding the command records it for undo.
    m_commands.AddCommand(std::move(command));
    Doc().SetModifiedFlag(true);
    RefreshRows();
}

void CEditingCommands::GetSelectedCues(CMainItemArray& out) const
{
    // Rows become cues by four rules: end rows are ignored, page rows stand for their cue,
    // expanded sections wait until their children are counted, and the rest is added as it is.
    const CReportRows& rows = m_core.Rows();
    // Expanded sections met on the way, with the number of their children selected.
    std::vector<std::pair<CSectionItem*, int>> noted;
    for (int index : rows.GetSelectedRowIndexes()) {
        const CReportRow* row = rows.GetRowAt(index);
        CItem* entry = row ? row->GetItem() : nullptr;
        if (!entry || entry->GetCueType() == CueTypeEndSection)
            continue;
        if (entry->GetCueType() == CueTypePageRow) {
            // Compares with the last cue added, so a selected cue row followed by two of its page
            // rows yields the cue once.
            if (entry->Parent && (out.IsEmpty() || out[out.GetSize() - 1] != entry->Parent))
                out.Add(entry->Parent);
            continue;
        }
        if (CSectionItem* section = AsSection(entry); section && row->HasChildren() && row->IsExpanded()) {
            noted.emplace_back(section, 0);
            continue;
        }
        out.Add(entry);
        for (auto& [section, count] : noted)
            if (entry->Parent == section)
                ++count;
    }
    // An expanded section is taken only if all its children were selected. With 3 children, the
    // section row and 2 of them give just those 2 cues; with all 3 the section is added too, after
    // its children.
    for (const auto& [section, count] : noted)
        if (count == section->Children.GetSize())
            out.Add(section);
}

bool CEditingCommands::CreateAndInsertCue(int commandId, const CInsertCueParams& params)
{
    auto command = std::make_unique<CCueCommand>(CCueCommand::Inserted);
    // A title still being edited is committed before the new cue is made, so it does not mix with
    // this insertion.
    EndTitleEdit();
    // kEventOrder without a slide import matches neither branch, which leaves the command empty
    // and ends in the early return below.
    if (!params.FromSlideImport && commandId != kEventOrder) {
        if (m_hooks.createItems)
            m_hooks.createItems(commandId, *command);
        else
            CreateItemForCommand(commandId, *command, true);
    } else if (params.FromSlideImport) {
        MakeSlideImportCues(commandId, params, *command, GetSharedTextControl());
    }
    const int created = command->GetSize();
    // Creating nothing, for instance after a cancelled dialog, counts as success: nothing is
    // recorded and the document stays unmodified.
    if (created == 0) {
        RestartPreviewTimer(m_core);
        return true;
    }
    m_core.SelectAfter().clear();
    InsertCues(*command, InsertAll, nullptr, false);
    // These values must be read before the command is moved away. The number is already the new
    // one, because InsertCues renumbers the command's cue and then passes that number to the
    // clone.
    const int32_t uniqueNumber = static_cast<CMainItem*>((*command)[0])->UniqueNumber;
    const int cueType = (*command)[0]->GetCueType();
    const bool scriptControl = (*command)[0]->IsScriptControl();
    m_commands.AddCommand(std::move(command));
    Doc().SetModifiedFlag(true);
    RefreshRows();

    // Properties open for a single cue made by hand; an import or a batch would otherwise raise an
    // editor for one arbitrary cue.
    if (!params.FromSlideImport && created == 1) {
        const bool autoOpen = m_hooks.autoOpenCueProperties && m_hooks.autoOpenCueProperties();
        if (autoOpen || cueType == CueTypeText || scriptControl || cueType == CueTypeComment) {
            // Looked up by number because the script holds a clone, not the cue that the command
            // keeps.
            CMainItem* cue = Doc().FindItem(uniqueNumber, true);
            if (!cue)
                return false;
            if (cueType == CueTypeComment) {
                if (m_hooks.startTitleEdit)
                    m_hooks.startTitleEdit(m_core.GetRowIndexOfItem(cue));
            } else {
                EditCue(cue, cueType == CueTypeText ? 1 : 0, -1);
            }
        }
    }
    // The previews show the new selection.
    RestartPreviewTimer(m_core);
    return true;
}

void CEditingCommands::InsertColourCue(int commandId)
{
    if (IsLocked())
        return;
    auto command = std::make_unique<CCueCommand>(CCueCommand::Inserted);
    std::unique_ptr<CMainItem> cue = Doc().CreateColorCue(commandId);
    if (!cue)
        return;
    command->Add(cue.release());
    const CMainItem* made = static_cast<CMainItem*>((*command)[0]);
    ExecuteCommand(std::move(command));
    // After ExecuteCommand the list starts with the number of the new cue, through which the
    // script's own clone is found.
    if (m_hooks.autoOpenCueProperties && m_hooks.autoOpenCueProperties() && !m_core.SelectAfter().empty())
        if (CMainItem* inserted = Doc().FindItem(m_core.SelectAfter().front(), true))
            EditCue(inserted, 0, -1);
    (void)made;
}

bool CEditingCommands::EditCue(CItem* entry, int component, int argument)
{
    if (!entry)
        return false;
    int page = 0;
    CMainItem* cue = AsCue(entry);
    // A page row is not a cue itself: its parent is edited, and its index selects the page to
    // show.
    if (entry->GetCueType() == CueTypePageRow) {
        cue = entry->Parent;
        page = entry->Index;
    }
    if (!cue || cue->GetCueType() == CueTypeSection)
        return false;
    if (cue->GetCueType() == CueTypeComment) {
        if (m_hooks.startTitleEdit)
            m_hooks.startTitleEdit(m_core.GetRowIndexOfItem(cue));
        // False here means that no editor window opened, although the title edit may have started.
        return false;
    }
    return m_hooks.showCueEditor && m_hooks.showCueEditor(*cue, page, component, argument);
}

void CEditingCommands::EditSelection()
{
    const CReportRows& rows = m_core.Rows();
    const std::vector<int> selected = rows.GetSelectedRowIndexes();
    if (selected.empty())
        return;
    // A single row is passed on as it is, so a page row keeps its page.
    if (selected.size() == 1) {
        EditCue(rows.GetRowAt(selected[0])->GetItem(), 0, -1);
        return;
    }
    CMainItemArray cues;
    for (int index : selected) {
        CMainItem* cue = RowCue(rows.GetRowAt(index)->GetItem());
        // Several selected pages of one cue shrink to a single entry. Pages with index 2 and 3 of
        // the same cue therefore open the ordinary editor at page 0.
        if (cue && std::find(cues.begin(), cues.end(), cue) == cues.end())
            cues.Add(cue);
    }
    if (cues.GetSize() == 1)
        EditCue(cues[0], 0, -1);
    else if (cues.GetSize() > 1 && m_hooks.showCueEditorMany)
        m_hooks.showCueEditorMany(cues);
    cues.RemoveAll();
}

void CEditingCommands::CloneFocused()
{
    CMainItem* cue = RowCue(m_core.GetLastSelectedCue());
    if (!cue)
        return;
    // Three outcomes: no value when the cue is not open in the editor, false when the user
    // cancelled, true to go on and open the clone afterwards.
    std::optional<bool> open;
    if (m_hooks.promptApplyIfOpen)
        open = m_hooks.promptApplyIfOpen(*cue);
    if (open && !*open)
        return;
    // Cloned after the prompt, so that changes applied there are part of the clone.
    std::unique_ptr<CMainItem> clone = CloneItem(*cue);
    clone->RefreshSource();
    auto command = std::make_unique<CCueCommand>(CCueCommand::Inserted);
    command->Add(clone.release());
    ExecuteCommand(std::move(command));
    if (open)
        EditSelection();
}

void CEditingCommands::DeleteSelectedCues()
{
    if (IsLocked())
        return;
    CMainItemArray selected;
    GetSelectedCues(selected);
    // A section takes its children along.
    CMainItemArray cues;
    // A child whose section is also gathered is left out. Otherwise it would be copied twice, once
    // by itself and once within its section.
    for (CItem* item : selected)
        if (!item->Parent || std::find(selected.begin(), selected.end(), item->Parent) == selected.end())
            cues.Add(item);
    selected.RemoveAll();
    if (cues.IsEmpty())
        return;
    auto command = std::make_unique<CCueCommand>(CCueCommand::Inserted);
    // Copies are needed because the script's own cues are about to be taken out.
    for (CItem* cue : cues)
        command->AddClone(cue, true);
    cues.RemoveAll();
    // Executing the insertion's reverse takes the cues out; the command then puts them
    // back when it is undone.
    m_commands.ApplyCommand(*command, false);
    m_commands.AddCommand(std::move(command));
    Doc().SetModifiedFlag(true);
    RestartPreviewTimer(m_core);
}

void CEditingCommands::CollectSkippable(std::vector<CMainItem*>& cues,
                                        std::vector<std::pair<CMainItem*, int>>& pages) const
{
    const CReportRows& rows = m_core.Rows();
    for (int index : rows.GetSelectedRowIndexes()) {
        CItem* entry = rows.GetRowAt(index)->GetItem();
        if (!entry)
            continue;
        if (entry->GetCueType() == CueTypePageRow) {
            // The page index is checked against the slides here, so that callers can index Slides
            // directly. Likewise, cues pass only as pre-notes items, on which the callers' static
            // casts rely.
            auto* media = dynamic_cast<CMediaItem*>(entry->Parent);
            if (media && entry->Index >= 0 && entry->Index < media->Slides.GetSize())
                pages.emplace_back(media, entry->Index);
        } else if (IsCue(entry) && entry->IsPreNotesItem()) {
            cues.push_back(static_cast<CMainItem*>(entry));
        }
    }
}

void CEditingCommands::ToggleSkip()
{
    std::vector<CMainItem*> cues;
    std::vector<std::pair<CMainItem*, int>> pages;
    CollectSkippable(cues, pages);
    if (cues.empty() && pages.empty())
        return;
    bool allSkipped = true;
    for (CMainItem* cue : cues)
        allSkipped = allSkipped && static_cast<CPreNotesItem*>(cue)->Skip != 0;
    for (const auto& [cue, page] : pages)
        allSkipped = allSkipped && static_cast<CMediaItem*>(cue)->Slides[page].SkipPage != 0;
    // A mixed selection is skipped first: with two of three cues skipped the value is 1 and all
    // three end up skipped; the next call finds them all skipped and clears them.
    const int32_t value = allSkipped ? 0 : 1;

    auto command = std::make_unique<CCueCommand>(CCueCommand::Changed);
    for (const auto& [cue, page] : pages) {
        command->AddClone(cue, true);
        static_cast<CMediaItem*>(cue)->Slides[page].SkipPage = value;
    }
    for (CMainItem* cue : cues) {
        auto* skippable = static_cast<CPreNotesItem*>(cue);
        // Cues that already have the value are not copied into the command.
        if (skippable->Skip != value) {
            command->AddClone(cue, true);
            skippable->Skip = value;
        }
    }
    Doc().SetModifiedFlag(true);
    // The selection is translated into unique numbers while the old rows still exist, because
    // RefreshRows replaces them. A page row is represented by the number of its cue.
    m_core.SelectAfter().clear();
    for (int index : m_core.Rows().GetSelectedRowIndexes())
        if (CMainItem* cue = RowCue(m_core.GetRowAt(index)->GetItem()))
            m_core.SelectAfter().push_back(cue->UniqueNumber);
    m_commands.AddCommand(std::move(command));
    RefreshRows();
    if (m_hooks.redraw)
        m_hooks.redraw();
}

void CEditingCommands::ToggleSectionFlag(bool autoExpand)
{
    const CReportRows& rows = m_core.Rows();
    const auto flagOf = [autoExpand](CSectionItem* s) -> int32_t& { return autoExpand ? s->AutoExpand : s->AutoCollapse; };
    // One selected section with the flag set turns the action into clearing. With one flagged and
    // one not, the first is cleared and the second is passed over below because it already
    // matches.
    int32_t value = 1;
    for (int index : rows.GetSelectedRowIndexes())
        if (CSectionItem* section = AsSection(rows.GetRowAt(index)->GetItem()); section && flagOf(section))
            value = 0;
    auto command = std::make_unique<CCueCommand>(CCueCommand::Changed);
    for (int index : rows.GetSelectedRowIndexes()) {
        CSectionItem* section = AsSection(rows.GetRowAt(index)->GetItem());
        if (!section || (flagOf(section) != 0) == (value != 0))
            continue;
        command->AddClone(section, false);
        flagOf(section) = value;
        Doc().SetModifiedFlag(true);
    }
    m_commands.AddCommand(std::move(command));
    if (m_hooks.redraw)
        m_hooks.redraw();
}

std::unique_ptr<CCueCommand> CEditingCommands::MakeCueCommands(const CMainItemArray& changed,
                                                               const CMainItemArray& removed, bool pair) const
{
    // The script itself is not altered. The copies capture the cues as they are now, so this has
    // to be called before the caller changes them. Without pair, the removed list is ignored.
    auto exchange = std::make_unique<CCueCommand>(CCueCommand::Changed);
    for (CItem* cue : changed)
        exchange->AddClone(cue, true);
    if (!pair)
        return exchange;
    auto command = std::make_unique<CCueCommand>(CCueCommand::Removed);
    for (CItem* cue : removed)
        command->AddClone(cue, true);
    command->FollowUp = std::move(exchange);
    return command;
}

// ---------------------------------------------------------------- edited copies

void CEditingCommands::UpdateCueFromCopy(CMainItem& cue, const CMainItem& copy)
{
    // Appends, so that several updates can share one selection; callers clear or replace the list
    // themselves.
    m_core.SelectAfter().push_back(cue.UniqueNumber);
    if (auto* media = dynamic_cast<CMediaItem*>(&cue))
        media->FreeThumbnails();
    // Number, live state and current page belong to the cue in the script, not to the edited
    // content. They are saved because CloneByArchive overwrites the cue.
    const int32_t uniqueNumber = cue.UniqueNumber;
    auto* skippable = cue.IsPreNotesItem() ? static_cast<CPreNotesItem*>(&cue) : nullptr;
    const int32_t live = skippable ? skippable->Live : 0;
    const int32_t page = cue.GetCurrentPage(false);
    CloneByArchive(copy, cue);
    cue.UniqueNumber = uniqueNumber;
    if (skippable)
        skippable->Live = live;
    // The new content may have fewer pages: if page 7 was current and 5 remain, the cue goes to
    // page 4. Without pages no value is restored.
    if (cue.GetPageCount() > 0)
        cue.CurrentPage = std::min(page, cue.GetPageCount() - 1);
}

void CEditingCommands::UpdateOrReplaceCue(CMainItem* cue, std::unique_ptr<CMainItem> copy)
{
    if (!cue || !copy)
        return;
    // Content cannot be carried over between different types, so the copy takes the cue's place.
    // The old cue is deleted here, and the caller's pointer to it must not be used afterwards. No
    // undo step is recorded in either case.
    if (cue->GetCueType() != copy->GetCueType()) {
        // The editor is told first, while the cue it may be showing still exists.
        CloseCuePropertiesFor(*cue);
        copy->Index = cue->Index;
        copy->Parent = cue->Parent;
        Doc().ReplaceItem(cue, copy.release());
        delete cue;
        return;
    }
    UpdateCueFromCopy(*cue, *copy);
}

int CEditingCommands::UpdateCueFromCopyMessage(int32_t uniqueNumber, std::unique_ptr<CMainItem> copy)
{
    if (!copy || !m_core.GetDocument())
        return 0;
    CMainItem* cue = Doc().FindItem(uniqueNumber, true);
    if (!cue)
        return 0;
    auto command = std::make_unique<CCueCommand>(CCueCommand::Changed);
    // Copied before the update, so that the command holds the old content.
    command->AddClone(cue, true);
    UpdateCueFromCopy(*cue, *copy);
    m_core.SelectAfter().assign(1, cue->UniqueNumber);
    m_commands.AddCommand(std::move(command));
    RefreshRows();
    Doc().SetModifiedFlag(true);
    return 1;
}

void CEditingCommands::ApplyEditedCopies(const std::vector<int32_t>& uniqueNumbers, const CMainItemArray& copies)
{
    auto command = std::make_unique<CCueCommand>(CCueCommand::Changed);
    m_core.SelectAfter().clear();
    // Numbers and copies are paired by position and a surplus on either side is ignored: 3 numbers
    // with 2 copies update 2 cues. Numbers no longer in the script are passed over, and the rest
    // share one undo step.
    const int count = std::min<int>(static_cast<int>(uniqueNumbers.size()), copies.GetSize());
    for (int i = 0; i < count; ++i) {
        CMainItem* cue = Doc().FindItem(uniqueNumbers[static_cast<size_t>(i)], true);
        if (!cue)
            continue;
        command->AddClone(cue, true);
        UpdateCueFromCopy(*cue, *static_cast<CMainItem*>(copies[i]));
    }
    m_commands.AddCommand(std::move(command));
    RefreshRows();
    Doc().SetModifiedFlag(true);
}
