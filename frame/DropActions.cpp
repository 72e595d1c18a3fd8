/*
 * Turns a drop on the script view into a change of the script. The free functions sort cue kinds
 * and decide which part of a row is under the mark; AcceptDropAt then answers whether the drop is
 * taken, and DropAtPosition sends it to an insertion between rows or to an action on one cue. The
 * dragged cues are copies, tied to the live script cues by their unique numbers, so a move finds
 * the live cue by number. The actions on a cue build their undo command while the target is still
 * unchanged, then change it, and after a move inside this view take the dragged cue out of the
 * script. They also note in the core's SelectAfter list which cues should be selected afterwards,
 * and rows are rebuilt only once the action has finished.
 */
#include "frame/DropActions.h"

#include "frame/EditingCommands.h"
#include "frame/ReportViewCore.h"
#include "library/SongLoadSave.h"
#include "model/ItemFactory.h"
#include "model/LyricItem.h"
#include "model/MediaItem.h"
#include "model/ScriptDoc.h"
#include "model/SectionItem.h"
#include "model/TextItem.h"

#include <algorithm>
#include <ctime>
#include <initializer_list>

namespace {

bool OneOf(int value, std::initializer_list<int> values)
{
    return std::find(values.begin(), values.end(), value) != values.end();
}

bool IsPictureType(int type)
{
    return OneOf(type, {CueTypeImage, CueTypeVideo, CueTypeAnimation});
}

bool IsTextLikeType(int type)
{
    return OneOf(type, {CueTypeText, CueTypeBible, CueTypeLyric, CueTypePowerPoint, CueTypePDF});
}

// Entries that are not cues count as 0 pages, so the tests for one page and for more than one page
// both fail for them.
int PageCountOf(const CItem* entry)
{
    return IsCue(entry) ? static_cast<const CMainItem*>(entry)->GetPageCount() : 0;
}

bool IsMultiPageText(const CItem* entry)
{
    return entry && IsTextLikeType(entry->GetCueType()) && PageCountOf(entry) > 1;
}

// Lyric, PowerPoint and PDF are absent here; DropOnCue lets them in separately, by IsMultiPageText
// or by the lyric type.
bool IsVisualOrPage(int type)
{
    return OneOf(type, {CueTypeText, CueTypeBible, CueTypeImage, CueTypeVideo, CueTypeAnimation, CueTypeWeb,
                        CueTypePageRow});
}

// Targets that take a dragged soundtrack.
bool TakesSoundtrack(int type)
{
    return OneOf(type, {CueTypeText, CueTypeBible, CueTypePageRow, CueTypeImage, CueTypeVideo, CueTypeAnimation,
                        CueTypeWeb, CueTypeLyric, CueTypePowerPoint, CueTypePDF, CueTypeSound});
}

// Targets that take a dragged picture as their background.
bool TakesBackground(int type)
{
    return OneOf(type, {CueTypeText, CueTypeBible, CueTypePageRow, CueTypeImage, CueTypeVideo, CueTypeAnimation,
                        CueTypeWeb, CueTypeLyric});
}

CMediaItem* AsMedia(CItem* item)
{
    return IsCue(item) ? dynamic_cast<CMediaItem*>(static_cast<CMainItem*>(item)) : nullptr;
}

// The current records of a cue: its current page's when a page is current, else its own.
CMediaData& CurrentForeground(CMediaItem& cue)
{
    return cue.GetVerseForeground(cue.CurrentPage);
}

int64_t Now()
{
    return static_cast<int64_t>(std::time(nullptr));
}

// The cue a row's entry belongs to.
CMainItem* CueOfEntry(CItem* entry)
{
    // A page row is no cue of its own: it answers the cue that holds the page. Other entries that
    // are not cues give null, which the callers must check.
    if (entry && entry->GetCueType() == CueTypePageRow)
        return entry->Parent;
    return IsCue(entry) ? static_cast<CMainItem*>(entry) : nullptr;
}

} // namespace

// The quarter is an integer division. For a row from 100 to 120 with "on" allowed, y 100 to 104 is
// before, 105 to 114 is on the cue and 115 upward is after; without it, 110 is still before and
// 111 is after. A row less than 4 high has a quarter of 0, so its whole height counts as on the
// cue.
int DropZoneInRow(int top, int bottom, int y, bool onAllowed)
{
    const int height = bottom - top;
    if (onAllowed) {
        if (y < top + height / 4)
            return DropBefore;
        if (y >= bottom - height / 4)
            return DropAfter;
        return DropOnRowCue;
    }
    return y <= top + height / 2 ? DropBefore : DropAfter;
}

// This and RowAllowsDropOn are never both true: a text-like cue has the strip with exactly one
// page and takes a drop "on" it with two or more. With 0 pages it offers neither.
bool RowHasDropTargets(const CItem* entry)
{
    if (!entry)
        return false;
    const int type = entry->GetCueType();
    if (type == CueTypePageRow || IsPictureType(type) || type == CueTypeWeb)
        return true;
    return IsTextLikeType(type) && PageCountOf(entry) == 1;
}

bool RowAllowsDropOn(const CItem* entry)
{
    return IsMultiPageText(entry);
}

// The order of the tests matters. Equal kinds from the first list are settled at once, and a sound
// is settled before the second test for equal kinds, so a sound on a sound is judged as a
// soundtrack. What reaches that second test is mainly PowerPoint, PDF and lyric, of which only the
// lyric is refused.
bool CanDropOnCue(const CMainItem* first, const CItem* target)
{
    if (!first || !target)
        return false;
    const int ft = first->GetCueType();
    const int tt = target->GetCueType();
    if (ft == tt && OneOf(ft, {CueTypeText, CueTypeBible, CueTypePageRow, CueTypeImage, CueTypeVideo,
                               CueTypeAnimation, CueTypeWeb}))
        return tt != CueTypePageRow;
    if (ft == CueTypeSound)
        return TakesSoundtrack(tt);
    if (ft == tt) {
        if (ft == CueTypePowerPoint)
            return true;
        if (ft == CueTypeLyric)
            return false;
        return tt != CueTypePageRow;
    }
    // This works in one direction with its own menu: text dropped on a picture lets the picture
    // become the background or give way to the text.
    if (first->IsTextItem() && IsPictureType(tt))
        return true;
    if (IsPictureType(ft))
        return OneOf(tt, {CueTypeText, CueTypeBible, CueTypePageRow, CueTypeWeb, CueTypeLyric, CueTypePowerPoint,
                          CueTypePDF}) ||
               IsPictureType(tt) || target->IsTextItem();
    return false;
}

CDropActions::CDropActions(CReportViewCore& core, CEditingCommands& editing) : m_core(core), m_editing(editing) {}

CDropActions::~CDropActions() = default;

// Without a hook the answer is that nothing is pending, so the drag is treated as one of existing
// cues.
int CDropActions::PendingElement() const
{
    return m_hooks.pendingElementCommand ? m_hooks.pendingElementCommand() : kNoPendingElement;
}

// Without a hook the answer is 0, the same as Cancel, so every drop that must ask first then
// changes nothing.
int CDropActions::TrackMenu(unsigned menuId, int x, int y) const
{
    return m_hooks.trackMenu ? m_hooks.trackMenu(menuId, x, y) : 0;
}

CMainItem* CDropActions::FirstDragged() const
{
    return m_draggedCues.IsEmpty() ? nullptr : static_cast<CMainItem*>(m_draggedCues[0]);
}

void CDropActions::Touch(CMainItem& cue) const
{
    cue.ModificationTime = Now();
}

// Must run before AcceptDropAt judges a move, because that compares the Index of the dragged copy
// with the Index of the target. A copy whose cue is no longer in the script keeps its old values.
void CDropActions::TakeScriptPlaces()
{
    CMainScriptDoc* doc = m_core.GetDocument();
    if (!doc || !m_dragFromHere)
        return;
    for (CItem* item : m_draggedCues) {
        auto* dragged = static_cast<CMainItem*>(item);
        if (const CMainItem* cue = doc->FindItem(dragged->UniqueNumber, true)) {
            dragged->Index = cue->Index;
            dragged->Parent = cue->Parent;
            dragged->Expanded = cue->Expanded;
        }
    }
}

// ---------------------------------------------------------------- acceptance

bool CDropActions::AcceptDropAt(const CReportRow* row, int position, int effect) const
{
    // An effect of none is answered with true before anything else is looked at, even without a
    // row.
    if (effect == DropEffectNone)
        return true;
    const int dragged = m_draggedCues.GetSize();
    // Only insertion between rows can take several cues or a new cue kind from the elements; every
    // action on a cue works with exactly one dragged cue.
    if (position != DropBefore && position != DropAfter && (dragged != 1 || PendingElement() != kNoPendingElement))
        return false;
    const CMainItem* first = FirstDragged();
    if (!first)
        return true;
    CItem* target = row ? row->GetItem() : nullptr;
    if (!target)
        return false;
    const int tt = target->GetCueType();

    // A move of one cue of this view that would leave everything where it is.
    if (effect == DropEffectMove && dragged == 1 && m_dragFromHere) {
        if (IsCue(target)) {
            // With the dragged cue at Index 4, refused are any position on the cue at 4, before
            // the cue at 5 and after the cue at 3. All of them would leave it at 4 or apply it to
            // itself. A copy is not held back by this, since it does add something.
            if (first->Index == target->Index || (first->Index == target->Index - 1 && position == DropBefore) ||
                (first->Index == target->Index + 1 && position == DropAfter))
                return false;
        } else if (tt == CueTypePageRow && target->Parent && target->Parent->UniqueNumber == first->UniqueNumber) {
            return false;
        }
    }

    switch (position) {
    case DropBefore:
    case DropAfter: {
        // Nothing can be inserted between the pages of a cue. Only the lower edge of the last page
        // row counts, and it means "after the cue": with 3 pages that is the row with Index 2.
        if (tt == CueTypePageRow)
            return position == DropAfter && target->Parent && target->Index == target->Parent->GetPageCount() - 1;
        // The pages are shown right below this row, so a mark here would stand between the cue and
        // its first page. The last page row takes the drop instead.
        if (position == DropAfter && IsMultiPageText(target) && row->HasChildren() && row->IsExpanded())
            return false;
        // After the end row, or after a section that shows no children, the cues land behind the
        // section, so dragged sections are welcome here and the nesting test below is skipped.
        if (position == DropAfter &&
            (tt == CueTypeEndSection || (tt == CueTypeSection && !(row->HasChildren() && row->IsExpanded()))))
            return true;
        // Sections do not nest: when the place lies inside a section, one section among the
        // dragged cues refuses the whole drop.
        const bool intoSection = (target->Parent && target->Parent->GetCueType() == CueTypeSection) ||
                                 (tt == CueTypeSection && position != DropBefore);
        if (intoSection)
            for (CItem* cue : m_draggedCues)
                if (cue->GetCueType() == CueTypeSection)
                    return false;
        return true;
    }
    case DropOnRowCue: return CanDropOnCue(first, target);
    case DropOnForeground: {
        const int ft = first->GetCueType();
        // Same-kind replacement leaves out lyrics and page rows. Pictures are looser: an image, a
        // video and an animation may replace one another.
        if (ft == tt && tt != CueTypeLyric && tt != CueTypePageRow)
            return true;
        return IsPictureType(ft) && IsPictureType(tt);
    }
    case DropOnBackground: return IsPictureType(first->GetCueType()) && TakesBackground(tt);
    case DropOnSoundtrack: return first->GetCueType() == CueTypeSound && TakesSoundtrack(tt);
    default: return false;
    }
}

// ---------------------------------------------------------------- dispatch

int CDropActions::DropAtPosition(CReportRow* row, int x, int y, int position, int effect)
{
    // Each action reports whether it changed something. A cancelled menu gives 0, so the script is
    // then neither marked as modified nor are its rows rebuilt.
    int changed = 0;
    switch (position) {
    case DropBefore:
    case DropAfter: changed = InsertDraggedCues(row, position, effect); break;
    case DropOnRowCue: changed = DropOnCue(row, position, x, y, effect); break;
    case DropOnForeground: changed = ReplaceForeground(row, position, effect); break;
    case DropOnBackground: changed = DropOnBackgroundTarget(row, effect); break;
    case DropOnSoundtrack: changed = ApplyDraggedSoundtrack(row, effect); break;
    default: return 0;
    }
    if (changed && m_core.GetDocument()) {
        m_core.GetDocument()->SetModifiedFlag(true);
        m_editing.RefreshRows();
    }
    return changed;
}

// ---------------------------------------------------------------- insertion between rows

int CDropActions::InsertDraggedCues(CReportRow* row, int position, int effect)
{
    // For a drag that began elsewhere, the rows selected here have nothing to do with the dragged
    // cues, so neither the selection nor the remembered row indexes may survive.
    if (!m_dragFromHere) {
        if (m_hooks.clearSelectionNow)
            m_hooks.clearSelectionNow();
        else
            m_core.Rows().ClearSelection();
        m_selectedRowIndexes.clear();
    }
    // The pending command only tells that a cue kind is being dragged; which kind comes from the
    // first dragged cue.
    if (PendingElement() != kNoPendingElement) {
        InsertNewCueOfDraggedKind(row, position);
        return 1;
    }
    bool inside = false;
    CMainItem* target = GetInsertTarget(row, position, inside);
    MoveOrCopyDraggedCues(target, inside, effect);
    return 1;
}

void CDropActions::InsertNewCueOfDraggedKind(CReportRow* row, int position)
{
    int id = kNoPendingElement;
    if (const CMainItem* first = FirstDragged()) {
        // The cue type doubles as the command id. Only a video needs a closer look: source type 2
        // gives 33357, 3 gives 33358, and any other keeps the plain video type.
        id = first->GetCueType();
        if (id == CueTypeVideo) {
            const int32_t source = static_cast<const CMediaItem*>(first)->Foreground.SourceType;
            if (source == 2)
                id = 33357;
            else if (source == 3)
                id = 33358;
        }
    }
    // The new cue goes where the mark is: the insert commands put it after the
    // selection, so the selection becomes the insertion target.
    bool inside = false;
    CMainItem* target = GetInsertTarget(row, position, inside);
    CReportRows& rows = m_core.Rows();
    rows.ClearSelection();
    // With no target the selection stays empty, which stands for the start of the script.
    if (target) {
        CItem* selectAt = target;
        // A collapsed section as target means "after the section": its last child
        // row is not shown, so the section row itself is selected.
        if (target->Parent && !inside && target->Parent->GetCueType() == CueTypeSection &&
            !target->Parent->Expanded)
            selectAt = target->Parent;
        const int index = m_core.GetRowIndexOfItem(selectAt);
        if (index >= 0)
            rows.SelectRow(index);
    }
    m_editing.CreateAndInsertCue(id, CInsertCueParams{});
}

// Callers must set inside to false beforehand, because the paths that return null leave it
// untouched.
CMainItem* CDropActions::GetInsertTarget(CReportRow* row, int position, bool& inside) const
{
    if (!row)
        return nullptr;
    // "Before this row" is turned into "after the row above", so the switch only has to deal with
    // one direction. Before row 5 becomes after row 4, and before row 0 has nothing above it,
    // which gives null for the start of the script.
    if (position == DropBefore) {
        if (row->GetIndex() == 0)
            return nullptr;
        row = m_core.GetRowAt(row->GetIndex() - 1);
        if (!row)
            return nullptr;
    }
    CItem* entry = row->GetItem();
    if (!entry)
        return nullptr;
    switch (entry->GetCueType()) {
    case CueTypeSection: {
        auto* section = static_cast<CSectionItem*>(entry);
        // The position is tested again because for DropBefore the row has been replaced by the one
        // above. After a closed section with children, the last child is the target: it is the
        // last cue of the section in the flat order, so the new cues follow the whole section.
        if (position != DropBefore && !section->Expanded && !section->Children.IsEmpty()) {
            auto* last = static_cast<CMainItem*>(section->Children[section->Children.GetSize() - 1]);
            inside = last->Expanded != 0;
            return last;
        }
        // For an open section the header itself is the target with inside set, so the cues go in
        // ahead of its present first child.
        inside = section->Expanded != 0;
        return section;
    }
    // The end row stands for the place behind the section. The last child gives the flat position
    // while inside stays false, which keeps the new cues out of the section.
    case CueTypeEndSection: {
        inside = false;
        auto* section = static_cast<CSectionItem*>(entry->Parent);
        if (!section)
            return nullptr;
        if (section->Expanded && !section->Children.IsEmpty())
            return static_cast<CMainItem*>(section->Children[section->Children.GetSize() - 1]);
        return section;
    }
    case CueTypePageRow:
        // The insertion goes after the cue that owns the page, and counts as inside only when that
        // cue itself lies in a section.
        inside = entry->Parent && entry->Parent->Parent != nullptr;
        return entry->Parent;
    default:
        if (!IsCue(entry))
            return nullptr;
        inside = entry->Parent != nullptr;
        return static_cast<CMainItem*>(entry);
    }
}

void CDropActions::MoveOrCopyDraggedCues(CMainItem* target, bool inside, int effect)
{
    CMainScriptDoc* doc = m_core.GetDocument();
    if (!doc || m_draggedCues.IsEmpty())
        return;
    if (m_hooks.clearSelectionNow)
        m_hooks.clearSelectionNow();
    else
        m_core.Rows().ClearSelection();
    m_core.SelectAfter().clear();

    if (MoveFromHere(effect)) {
        // The drag's own end removes nothing after a move inside the view.
        m_selectedRowIndexes.clear();
        auto command = std::make_unique<CCueCommand>(CCueCommand::Moved);
        CMainItemArray moving;
        for (CItem* item : m_draggedCues) {
            auto* dragged = static_cast<CMainItem*>(item);
            m_core.SelectAfter().push_back(dragged->UniqueNumber);
            CMainItem* cue = doc->FindItem(dragged->UniqueNumber, true);
            // Added before the check for a missing cue, so that each dragged copy is held by the
            // command by the time the drag list is emptied below.
            command->Add(dragged);
            if (!cue)
                continue;
            // Taking out a cue ahead of the target moves the target up by one. With the cue at
            // Index 2 and the target at 5, the target becomes 4, which keeps the insertion place
            // right until the renumbering.
            if (target && cue->Index < target->Index)
                --target->Index;
            doc->RemoveItem(cue);
            moving.Add(cue);
        }
        // Renumbering has to come between removal and insertion, so the insertion starts from
        // positions without gaps.
        doc->RenumberCues();
        // The live cues themselves go back in, neither cloned nor given new numbers, so the
        // numbers put into SelectAfter above still find them.
        m_editing.InsertCues(moving, InsertNumber, target, inside);
        moving.RemoveAll();
        m_draggedCues.RemoveAll();
        m_editing.GetCommandManager().AddCommand(std::move(command));
        return;
    }

    // A copy puts clones with new unique numbers into the script, so the original and the copy can
    // stand side by side. The dragged items themselves are kept for the undo command.
    m_editing.InsertCues(m_draggedCues, InsertClone | InsertNumber | InsertNewUniqueNumbers | InsertSelectAfter, target,
                         inside);
    auto command = std::make_unique<CCueCommand>(CCueCommand::Inserted);
    for (CItem* item : m_draggedCues) {
        // TakeScriptPlaces may have pointed Parent at a section of the live script. The undo
        // command outlives this drop, so its items must not hold on to that section.
        item->Parent = nullptr;
        command->Add(item);
    }
    m_draggedCues.RemoveAll();
    m_editing.GetCommandManager().AddCommand(std::move(command));
    m_core.ResolveSoundControlTargets();
}

// ---------------------------------------------------------------- actions on a cue

std::unique_ptr<CCueCommand> CDropActions::MakeCommands(CMainItem* target, CMainItem* dragged, int effect) const
{
    CMainItemArray changed;
    CMainItemArray removed;
    changed.Add(target);
    removed.Add(dragged);
    std::unique_ptr<CCueCommand> command = m_editing.MakeCueCommands(changed, removed, MoveFromHere(effect));
    // The arrays only borrow the pointers: the target lives in the script and the dragged cue in
    // the drag list. Emptying them keeps their end from touching either.
    changed.RemoveAll();
    removed.RemoveAll();
    return command;
}

void CDropActions::Push(std::unique_ptr<CCueCommand> command)
{
    m_editing.GetCommandManager().AddCommand(std::move(command));
}

// The argument is the drag's copy, so the live cue is looked up by its number. No undo step is
// added here, because the command from MakeCommands already covers the removal. The remembered row
// indexes are cleared as they no longer match the rows.
void CDropActions::RemoveDraggedCue(const CMainItem& dragged)
{
    if (CMainScriptDoc* doc = m_core.GetDocument())
        if (CMainItem* cue = doc->FindItem(dragged.UniqueNumber, true)) {
            m_editing.RemoveCue(cue);
            doc->RenumberCues();
        }
    m_selectedRowIndexes.clear();
}

int CDropActions::DropOnCue(CReportRow* row, int position, int x, int y, int effect)
{
    CMainItem* dragged = FirstDragged();
    CItem* target = row ? row->GetItem() : nullptr;
    if (!dragged || !target)
        return 0;
    const int dt = dragged->GetCueType();
    const int tt = target->GetCueType();
    // Equal kinds of picture are not caught here; they go on to the picture menu, which also
    // offers the background.
    if (dt == tt && (dragged->IsTextItem() || OneOf(dt, {CueTypeWeb, CueTypePowerPoint, CueTypePDF}))) {
        if (!TrackMenu(kDropMenuSameType, x, y))
            return 0;
        return ReplaceForeground(row, position, effect) ? 1 : 0;
    }
    if (dt == CueTypeSound &&
        (tt == CueTypeSound || IsVisualOrPage(tt) || IsMultiPageText(target) || tt == CueTypeLyric)) {
        if (!TrackMenu(kDropMenuSoundtrack, x, y))
            return 0;
        return ApplyDraggedSoundtrack(row, effect);
    }
    CMainItem* targetCue = IsCue(target) ? static_cast<CMainItem*>(target) : nullptr;
    // Picture targets are left out because they get the menu with two choices. The raw entry is
    // passed on, not targetCue, so that a page row can take a background for its one page.
    if (IsPictureType(dt) &&
        ((IsVisualOrPage(tt) && !IsPictureType(tt)) || IsMultiPageText(target) || tt == CueTypeLyric))
        return AskReplaceBackground(target, dragged, x, y, effect);
    if (IsPictureType(dt) && IsPictureType(tt))
        return DropPictureOnPicture(targetCue, dragged, x, y, effect) ? 1 : 0;
    if (dragged->IsTextItem() && IsPictureType(tt))
        return DropTextOnPicture(targetCue, dragged, x, y, effect) ? 1 : 0;
    return 0;
}

// The effect is not used, so the dragged cue stays in the script even on a move. A page row is
// refused, since the foreground is replaced for a whole cue.
int CDropActions::ReplaceForeground(CReportRow* row, int /*position*/, int /*effect*/)
{
    CMainItem* dragged = FirstDragged();
    CItem* entry = row ? row->GetItem() : nullptr;
    if (!dragged || !entry || entry->GetCueType() == CueTypePageRow || !IsCue(entry))
        return 0;
    auto* target = static_cast<CMainItem*>(entry);
    std::unique_ptr<CMainItem> copy = CloneItem(*dragged);
    if (!copy)
        return 0;
    // The copy takes over the target's number, so whatever refers to the cue by number still finds
    // it after the replacement.
    copy->UniqueNumber = target->UniqueNumber;
    Touch(*copy);
    // Both page lists must be up to date before they are compared page by page below.
    if (copy->IsTextItem())
        static_cast<CTextItem*>(copy.get())->RepaginateIfNeeded();
    if (target->IsTextItem())
        static_cast<CTextItem*>(target)->RepaginateIfNeeded();
    auto command = std::make_unique<CCueCommand>(CCueCommand::Changed);
    command->AddClone(target, true);

    auto* c = AsMedia(copy.get());
    auto* t = AsMedia(target);
    auto* d = AsMedia(dragged);
    if (c && t && d) {
        if (IsMultiPageText(dragged) && IsMultiPageText(target) && dragged->GetCueType() == target->GetCueType()) {
            // The pages both cues have keep the target's backgrounds and soundtracks.
            const int pages = std::min(c->Slides.GetSize(), t->Slides.GetSize());
            for (int i = 0; i < pages; ++i) {
                const CMediaData& background = t->Slides[i].Background;
                const bool inherited = background.SourceType == kSourceInheritCue ||
                                       background.SourceType == kSourceInheritStanza;
                // A page that inherits has no background of its own to copy, so the one the target
                // currently shows is written into the page instead.
                c->Slides[i].Background.CopyFrom(inherited ? t->GetCurrentBackgroundData() : background);
                c->Slides[i].Soundtrack.CopyFrom(t->Slides[i].Soundtrack);
            }
        } else {
            CurrentForeground(*c).CopyFrom(CurrentForeground(*d));
            c->GetCurrentBackgroundData().CopyFrom(t->GetCurrentBackgroundData());
            c->GetCurrentSoundtrackData().CopyFrom(t->GetCurrentSoundtrackData());
        }
    }
    Push(std::move(command));
    // Cues of the same kind are updated in place and the target object stays. Another kind needs
    // another class of object, so the copy is handed over and must not be used afterwards.
    if (copy->GetCueType() == target->GetCueType())
        m_editing.UpdateCueFromCopy(*target, *copy);
    else
        m_editing.UpdateOrReplaceCue(target, std::move(copy));
    if (m_hooks.redraw)
        m_hooks.redraw();
    return 1;
}

int CDropActions::ApplyDraggedSoundtrack(CReportRow* row, int effect)
{
    CMainItem* dragged = FirstDragged();
    CItem* entry = row ? row->GetItem() : nullptr;
    if (!dragged || !entry)
        return 0;
    CMainItem* target = CueOfEntry(entry);
    auto* t = AsMedia(target);
    auto* d = AsMedia(dragged);
    if (!t || !d)
        return 0;
    // CurrentPage chooses the record that GetCurrentSoundtrackData answers: the row's own page, or
    // the cue's record with -1. It therefore has to be set before the copy below.
    t->CurrentPage = entry->GetCueType() == CueTypePageRow ? entry->Index : -1;
    std::unique_ptr<CCueCommand> command = MakeCommands(target, dragged, effect);
    t->GetCurrentSoundtrackData().CopyFrom(d->GetCurrentSoundtrackData());
    Touch(*t);
    Push(std::move(command));
    // The number is read out first, so t is not needed any more once the dragged cue has been
    // removed.
    const int32_t uniqueNumber = t->UniqueNumber;
    if (MoveFromHere(effect))
        RemoveDraggedCue(*dragged);
    m_core.SelectAfter().push_back(uniqueNumber);
    return 1;
}

int CDropActions::DropOnBackgroundTarget(CReportRow* row, int effect)
{
    return ApplyBackground(kCmdReplaceBackground, row ? row->GetItem() : nullptr, FirstDragged(), effect) == 1;
}

// The target may be a page row. Cancel returns before any command is built.
int CDropActions::AskReplaceBackground(CItem* target, CMainItem* dragged, int x, int y, int effect)
{
    const int id = TrackMenu(kDropMenuBackground, x, y);
    if (!id)
        return 0;
    return ApplyBackground(id, target, dragged, effect) == 1;
}

int CDropActions::ApplyBackground(int commandId, CItem* target, CMainItem* dragged, int effect)
{
    CMainItem* cue = CueOfEntry(target);
    if (!cue || !dragged)
        return 0;
    // Built while the cue still has its old background. If the command id or a dragged sound is
    // refused just below, it is simply dropped and never reaches the undo list.
    std::unique_ptr<CCueCommand> command = MakeCommands(cue, dragged, effect);
    if (commandId != kCmdReplaceBackground || dragged->GetCueType() == CueTypeSound)
        return 0;
    CopyBackground(target, *dragged);
    m_core.SelectAfter().clear();
    // After a drop on a page row the list stays empty, because the number would select the whole
    // cue and not the page.
    if (target->GetCueType() != CueTypePageRow)
        m_core.SelectAfter().push_back(cue->UniqueNumber);
    Push(std::move(command));
    if (MoveFromHere(effect))
        RemoveDraggedCue(*dragged);
    return 1;
}

// The target need not be in the script yet: ApplyTextDrop passes a fresh copy here, with the
// picture cue as the source.
void CDropActions::CopyBackground(CItem* target, const CMainItem& source)
{
    const bool pageRow = target && target->GetCueType() == CueTypePageRow;
    CMainItem* cue = CueOfEntry(target);
    auto* media = AsMedia(cue);
    const auto* from = dynamic_cast<const CMediaItem*>(&source);
    if (!media || !from)
        return;
    // This picks the record the next call writes to: one page for a page row, or the cue's own for
    // a cue with pages.
    if (pageRow)
        media->CurrentPage = target->Index;
    else if (media->HasSubItems())
        media->CurrentPage = -1;
    // The source is the foreground of the source cue as a whole, not that of its current page.
    media->GetCurrentBackgroundData().SetSource(from->Foreground.Path, from->Foreground.SourceType, media,
                                                kLayerBackground);
    // Without this, pages with a background of their own would go on covering the new one. A drop
    // on a page row leaves the other pages alone and renews just its own thumbnail, if there is
    // one at that index.
    if (!pageRow) {
        // Every page now shows the cue's new background.
        for (int i = 0; i < media->Slides.GetSize(); ++i)
            media->Slides[i].Background.SetSourceType(kSourceInheritCue);
        media->FreeThumbnails();
    } else if (target->Index >= 0 && target->Index < media->Thumbnails.GetSize()) {
        media->FreeVerseThumbnail(target->Index);
    }
    // A lyric's change is written to the song library; the other kinds just get a new modification
    // time.
    if (media->GetCueType() == CueTypeLyric) {
        auto& song = static_cast<CLyricItem&>(*media);
        if (m_hooks.updateSongRecord)
            m_hooks.updateSongRecord(song);
        else
            UpdateSongLibraryRecord(song);
    } else {
        Touch(*media);
    }
}

bool CDropActions::DropPictureOnPicture(CMainItem* target, CMainItem* dragged, int x, int y, int effect)
{
    const int id = TrackMenu(kDropMenuPicture, x, y);
    if (!id || !dragged)
        return false;
    const int32_t draggedNumber = dragged->UniqueNumber;
    if (!ApplyPictureDrop(id, target, dragged, effect))
        return false;
    // Added after the action, since both choices reset the list to the target. It then holds the
    // target's number followed by the dragged one's.
    m_core.SelectAfter().push_back(draggedNumber);
    return true;
}

int CDropActions::ApplyPictureDrop(int commandId, CMainItem* target, CMainItem* dragged, int effect)
{
    if (!target || !dragged || dragged->GetCueType() == CueTypeSound)
        return 0;
    if (commandId == kCmdReplaceBackground)
        return ApplyBackground(kCmdReplaceBackground, target, dragged, effect) == 1;
    if (commandId != kCmdReplaceForeground)
        return 0;
    auto* t = AsMedia(target);
    auto* d = AsMedia(dragged);
    if (!t || !d)
        return 0;
    m_core.SelectAfter().assign(1, target->UniqueNumber);
    std::unique_ptr<CCueCommand> command = MakeCommands(target, dragged, effect);
    // Two pictures of the same kind keep the target object, and the layout comes from the dragged
    // picture. The other branch keeps the target's layout instead.
    if (target->GetCueType() == dragged->GetCueType()) {
        CMediaData& to = CurrentForeground(*t);
        const CMediaData& from = CurrentForeground(*d);
        to.LayoutType2 = from.LayoutType2;
        to.Layout = from.Layout;
        to.CopyFrom(from);
        t->FreeThumbnails();
        Touch(*t);
        Push(std::move(command));
    } else {
        std::unique_ptr<CMainItem> copy = CloneItem(*dragged);
        auto* c = AsMedia(copy.get());
        if (!c)
            return 0;
        // Here an image meets, say, a video, so a clone of the dragged cue takes the target's
        // place. It carries over the target's number, background, soundtrack and notes, so that
        // only the picture changes.
        c->UniqueNumber = t->UniqueNumber;
        c->GetCurrentBackgroundData().CopyFrom(t->GetCurrentBackgroundData());
        c->GetCurrentSoundtrackData().CopyFrom(t->GetCurrentSoundtrackData());
        c->SetNotesText(t->GetNotesText());
        CMediaData& layout = CurrentForeground(*c);
        const CMediaData& old = CurrentForeground(*t);
        layout.LayoutType2 = old.LayoutType2;
        layout.Layout = old.Layout;
        // The old layout was made for the target's kind, so it is adapted from that kind to the
        // new one. This must happen before the target is replaced, while its type can still be
        // read.
        layout.AdjustLayoutForCueType(t->GetCueType(), d->GetCueType());
        const bool lyric = c->GetCueType() == CueTypeLyric;
        if (!lyric)
            Touch(*c);
        CMainItem* placed = copy.get();
        m_editing.UpdateOrReplaceCue(target, std::move(copy));
        if (lyric) {
            CMainItem* now = m_core.GetDocument()->FindItem(placed->UniqueNumber, true);
            if (now && now->GetCueType() == CueTypeLyric) {
                if (m_hooks.updateSongRecord)
                    m_hooks.updateSongRecord(static_cast<CLyricItem&>(*now));
                else
                    UpdateSongLibraryRecord(static_cast<CLyricItem&>(*now));
            }
        }
        Push(std::move(command));
    }
    if (MoveFromHere(effect))
        RemoveDraggedCue(*dragged);
    return 1;
}

bool CDropActions::DropTextOnPicture(CMainItem* target, CMainItem* dragged, int x, int y, int effect)
{
    const int id = TrackMenu(kDropMenuTextOnPicture, x, y);
    if (!id)
        return false;
    return ApplyTextDrop(id, target, dragged, effect) > 0;
}

int CDropActions::ApplyTextDrop(int commandId, CMainItem* target, CMainItem* dragged, int effect)
{
    auto* t = AsMedia(target);
    if (!t || !dragged || (commandId != kCmdPictureToBackground && commandId != kCmdPictureToText))
        return 0;
    std::unique_ptr<CMainItem> copy = CloneItem(*dragged);
    if (!copy)
        return 0;
    copy->UniqueNumber = t->UniqueNumber;
    Touch(*copy);
    // Taken before the target's foreground may be overwritten below, so undo brings back the
    // picture.
    std::unique_ptr<CCueCommand> command = MakeCommands(target, dragged, effect);
    // The pages must exist before CopyBackground runs, as it sets each of them to inherit the
    // cue's background.
    if (copy->IsTextItem())
        static_cast<CTextItem*>(copy.get())->RepaginateIfNeeded();
    // With the picture replaced by text, the picture cue's old background stays behind
    // the text; otherwise the picture itself becomes the background.
    if (commandId == kCmdPictureToText)
        t->Foreground.CopyFrom(t->Background);
    // CopyBackground reads the foreground of its source, which is why the text choice first puts
    // the old background there. A picture P over a background B leaves the text over B with that
    // choice, and over P with the other.
    CopyBackground(copy.get(), *t);
    m_editing.UpdateOrReplaceCue(target, std::move(copy));
    Push(std::move(command));
    if (MoveFromHere(effect))
        RemoveDraggedCue(*dragged);
    return 1;
}
