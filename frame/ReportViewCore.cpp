/*
 * Turns a script document into report rows and decides which cue is fired, scrolled into view or
 * previewed. RebuildRows creates the records from the cues, copies their expansion flags,
 * populates the rows and selects again. Fire requests from the view, the remote and the schedule
 * meet in OnFireCueMessage, and most end in FireItem, which passes a cue and page to the fire
 * manager. OnCueFired then updates expansion and scrolling for the live cue. Entries with a
 * negative cue type are page and end rows, which reach their cue through Parent.
 */
#include "frame/ReportViewCore.h"

#include "firing/CueFireManager.h"
#include "firing/FiringHost.h"
#include "frame/RemoteScript.h"
#include "model/LoopItem.h"
#include "model/MediaItem.h"
#include "model/PageItem.h"
#include "model/ScriptDoc.h"
#include "model/SectionItem.h"

#include <algorithm>
#include <ctime>

namespace {

// Gives null for a null item as well as for other cue types, so callers can pass a Parent without
// testing it first.
CSectionItem* AsSection(CItem* item)
{
    return item && item->GetCueType() == CueTypeSection ? dynamic_cast<CSectionItem*>(item) : nullptr;
}

// Visits a section before its children and goes one level deep. A null entry in the top-level
// array ends the walk.
template <class F>
void ForEachDocumentCue(const CMainItemArray& cues, F&& f)
{
    for (CItem* item : cues) {
        if (!item)
            break;
        f(static_cast<CMainItem*>(item));
        if (CSectionItem* section = AsSection(item))
            for (CItem* child : section->Children)
                f(static_cast<CMainItem*>(child));
    }
}

// Items that are not CPreNotesItem have no Live flag to clear and are left alone.
void ClearLive(CItem* item)
{
    if (auto* cue = dynamic_cast<CPreNotesItem*>(item))
        cue->Live = 0;
}

} // namespace

CReportViewCore::CReportViewCore() : m_clock([] { return std::chrono::system_clock::now(); })
{
    TheRemoteScript().InstallHooks(m_hooks);
}

void CReportViewCore::SetupColumns(const ReportMetrics& metrics)
{
    m_columns.Setup(metrics, m_options.Columns);
}

// ---------------------------------------------------------------- rows

void CReportViewCore::RebuildRows()
{
    if (m_document) {
        // Distinct unique numbers first: rows, lookups and remote requests go by them.
        // The counter is kept past every number in use, so a new number never meets
        // one further down the script.
        int32_t highest = -1;
        ForEachDocumentCue(m_document->Cues, [&](CMainItem* cue) { highest = std::max(highest, cue->UniqueNumber); });
        // With numbers 3, 7 and 7 in use and a counter of 5, highest is 7 and the counter becomes
        // 8 before the duplicates are replaced. An empty script leaves highest at -1.
        if (m_document->NextUniqueNumber <= highest)
            m_document->NextUniqueNumber = highest + 1;
        m_document->MakeUniqueNumbersDistinct();
        m_document->RenumberCues();
    }

    const int top = m_rows.GetTopRowIndex();
    // Stays open until the selection is restored, so the changed handler never runs while the rows
    // are empty or half built.
    m_rows.BeginUpdate();
    m_rows.ResetContent();

    // The view mode again, without committing an in-place edit: a commit ends in a
    // rebuild itself.
    if (m_options.Columns.FullViewMode)
        m_columns.ShowThumbnailColumn();
    else
        m_columns.HideThumbnailColumn();

    // Read again on each rebuild because AddSectionRecord tests this option too, and both must
    // agree on whether the remote copy is being built.
    m_options.RemoteControl = TheRemoteScript().IsServerOn();
    const bool remote = m_options.RemoteControl && m_document;
    if (remote && m_hooks.beginRemoteScript)
        m_hooks.beginRemoteScript(m_document->GetTitle());

    if (m_document) {
        int number = 0;
        for (CItem* item : m_document->Cues) {
            // The top-level cues end at the first null or at the first item that has a parent.
            if (!item || item->Parent)
                break;
            auto* cue = static_cast<CMainItem*>(item);
            ++number;
            if (remote && m_hooks.addRemoteCue)
                m_hooks.addRemoteCue(cue);
            if (CSectionItem* section = AsSection(cue)) {
                AddSectionRecord(number, section);
                // The children use up numbers too: a section numbered 3 with 4 children leaves
                // number at 7, so the next top-level cue gets 8.
                number += section->Children.GetSize();
            } else {
                m_rows.AddRecord(CreateRecordForCue(number, cue));
            }
        }
    }

    if (remote && m_hooks.finishRemoteScript)
        m_hooks.finishRemoteScript();

    // Must come before Populate, which descends only into records already marked as expanded.
    // SelectAfterRows in turn has to wait until Populate has made the rows it searches.
    ExpandFromCueFlags();
    m_rows.Populate();
    m_rows.SetTopRow(top);
    m_rows.ClearSelection();
    SelectAfterRows();
    m_rows.EndUpdate();
}

// RebuildRows has already sent the section itself to the remote. The children follow here, and
// closeRemoteSection comes after the last of them, so the remote list keeps the nesting.
void CReportViewCore::AddSectionRecord(int number, CMainItem* section)
{
    auto* s = static_cast<CSectionItem*>(section);
    if (m_options.RemoteControl && m_hooks.addRemoteCue)
        for (CItem* child : s->Children)
            m_hooks.addRemoteCue(static_cast<CMainItem*>(child));
    m_rows.AddRecord(CreateSectionRecord(number, section));
    if (m_options.RemoteControl && m_hooks.closeRemoteSection)
        m_hooks.closeRemoteSection(section);
}

// Works on the records because their rows do not exist yet. It only switches expansion on, which
// is enough for records that were just created, and looks into the children of section records one
// level down.
void CReportViewCore::ExpandFromCueFlags()
{
    for (int i = 0; i < m_rows.GetRecordCount(); ++i) {
        CBaseRecord* record = m_rows.GetRecord(i);
        CMainItem* cue = record->GetCue();
        if (cue && cue->Expanded && record->HasChildren())
            record->SetExpanded(true);
        if (record->GetForm() != RecordForm::Section)
            continue;
        for (int c = 0; c < record->GetChildCount(); ++c) {
            CBaseRecord* child = record->GetChild(c);
            CItem* entry = child->GetItem();
            if (entry && entry->GetCueType() >= 0 && static_cast<CMainItem*>(entry)->Expanded && child->HasChildren())
                child->SetExpanded(true);
        }
    }
}

// Selects the cues whose numbers are in m_selectAfter. A cue hidden in a collapsed section has no
// row and is passed over. When several match, each is selected and the lowest one ends up with the
// focus.
void CReportViewCore::SelectAfterRows()
{
    for (int i = 0; i < m_rows.GetRowCount(); ++i) {
        CItem* entry = m_rows.GetRowAt(i)->GetItem();
        if (!entry || entry->GetCueType() < 0)
            continue;
        for (int32_t uid : m_selectAfter) {
            if (entry->GetUniqueNumber() != uid)
                continue;
            m_rows.SelectRow(i);
            m_rows.SetFocusedRow(i);
            m_rows.EnsureVisible(i);
        }
    }
}

// Changes the flags of the cues, not the rows; cues without sub-items keep theirs. The caller has
// to rebuild for the result to show.
void CReportViewCore::SetExpandedRecursive(const CMainItemArray& cues, bool expand)
{
    for (CItem* item : cues) {
        if (!item || !item->HasSubItems())
            continue;
        static_cast<CMainItem*>(item)->Expanded = expand ? 1 : 0;
        if (CSectionItem* section = AsSection(item))
            SetExpandedRecursive(section->Children, expand);
    }
}

void CReportViewCore::ApplyToDocumentCues(bool expand)
{
    if (!m_document)
        return;
    SetExpandedRecursive(m_document->Cues, expand);
    // The rebuild carries the new flags over to fresh records through ExpandFromCueFlags.
    RebuildRows();
}

void CReportViewCore::ToggleExpand(CMainItem* cue)
{
    CReportRow* row = GetRowOfItem(cue);
    if (!cue || !row)
        return;
    const bool expand = cue->Expanded == 0;
    // Expansion is kept twice: the cue's flag is read at the next rebuild, while the record's flag
    // shapes the rows now. Both are written together so that a rebuild does not undo the toggle.
    cue->Expanded = expand ? 1 : 0;
    m_rows.SetRowExpanded(row, expand);
    // Destroys every row, so row must not be used after this.
    m_rows.Populate();
    if (m_hooks.invalidate)
        m_hooks.invalidate();
}

// Returns true only when the state really changed. A cue that has no row, has nothing to expand or
// is already in the wanted state gives false and leaves the rows alone.
bool CReportViewCore::SetCueRowExpanded(int32_t uniqueNumber, bool expand)
{
    for (int i = 0; i < m_rows.GetRowCount(); ++i) {
        CReportRow* row = m_rows.GetRowAt(i);
        CItem* entry = row->GetItem();
        if (!entry || entry->GetCueType() < 0 || entry->GetUniqueNumber() != uniqueNumber)
            continue;
        auto* cue = static_cast<CMainItem*>(entry);
        if (!cue->HasSubItems() || !row->HasChildren() || (cue->Expanded != 0) == expand)
            return false;
        cue->Expanded = expand ? 1 : 0;
        m_rows.SetRowExpanded(row, expand);
        m_rows.Populate();
        if (m_hooks.invalidate)
            m_hooks.invalidate();
        // Leaves the loop at once, since Populate has replaced the rows it was walking.
        return true;
    }
    return false;
}

// For a cue with several pages only the matching page row will do, so the result is null while
// those rows are collapsed. For other cues the page is ignored and the cue's own row is returned.
CReportRow* CReportViewCore::FindRowOfCuePage(const CMainItem* cue, int page) const
{
    if (!cue)
        return nullptr;
    const int32_t uid = cue->GetUniqueNumber();
    const bool paged = cue->HasSubItems() && cue->GetPageCount() > 1;
    for (int i = 0; i < m_rows.GetRowCount(); ++i) {
        CItem* entry = m_rows.GetRowAt(i)->GetItem();
        if (!entry)
            continue;
        if (paged) {
            if (entry->GetCueType() == CueTypePageRow && entry->Parent && entry->Parent->GetUniqueNumber() == uid &&
                entry->Index == page)
                return m_rows.GetRowAt(i);
        } else if (entry->GetCueType() >= 0 && entry->GetUniqueNumber() == uid) {
            return m_rows.GetRowAt(i);
        }
    }
    return nullptr;
}

void CReportViewCore::ResolveSoundControlTargets()
{
    if (!m_document)
        return;
    // Every cue of the script, not only the rows shown: a sound-control cue inside a
    // collapsed section must not keep a stale position.
    ForEachDocumentCue(m_document->Cues, [this](CMainItem* cue) {
        if (cue->GetCueType() != CueTypeSoundControl)
            return;
        auto* control = dynamic_cast<CLoopItem*>(cue);
        if (!control)
            return;
        const int32_t target = control->SoundReference.UniqueNumber;
        // A reference of -1 means that no target is set and gives position -1. A target that is
        // set but not found in the script gives -2, so the two cases stay distinct.
        if (target == -1) {
            control->SoundOrdinal = -1;
            return;
        }
        const int index = FindCueIndexByUid(target, false);
        control->SoundOrdinal = index < 0 ? -2 : index;
    });
    // Runs once, after every sound-control cue has its new position.
    GetFiringHost().UpdatePreviewEngineLiveStates();
}

void CReportViewCore::ShowThumbnailColumn()
{
    // The commit goes first because the rebuild it can cause applies the old view mode; the new
    // mode is then set on top of it.
    if (m_hooks.commitInPlaceEdit)
        m_hooks.commitInPlaceEdit();
    m_columns.ShowThumbnailColumn();
    // RebuildRows sets the column from this flag, so without it the next rebuild would hide the
    // thumbnails again.
    m_options.Columns.FullViewMode = true;
    if (m_hooks.invalidate)
        m_hooks.invalidate();
}

void CReportViewCore::HideThumbnailColumn()
{
    if (m_hooks.commitInPlaceEdit)
        m_hooks.commitInPlaceEdit();
    m_columns.HideThumbnailColumn();
    // Keeps the column hidden through later rebuilds, which read this flag.
    m_options.Columns.FullViewMode = false;
    if (m_hooks.invalidate)
        m_hooks.invalidate();
}

void CReportViewCore::ShowCueFireColumn(bool show)
{
    // SetupColumns passes these options on, so the choice is stored as well as applied to the
    // present columns.
    m_options.Columns.EnableCueFire = show;
    m_columns.ShowCueFireColumn(show);
}

void CReportViewCore::ShowCuePropertiesColumn(bool show)
{
    m_options.Columns.EnableCueProperties = show;
    m_columns.ShowCuePropertiesColumn(show);
}

// ---------------------------------------------------------------- lookups

CItem* CReportViewCore::GetCueOfRow(int index) const
{
    const CReportRow* row = m_rows.GetRowAt(index);
    if (!row || !row->GetItem())
        return nullptr;
    CItem* entry = row->GetItem();
    // Page and end rows stand for the cue they belong to, so they give their parent.
    return entry->GetCueType() < 0 ? entry->Parent : entry;
}

// Last means lowest in the rows, not most recently clicked, because each selected row overwrites
// the result of the one before.
CItem* CReportViewCore::GetLastSelectedCue() const
{
    CItem* last = nullptr;
    for (int i = 0; i < m_rows.GetRowCount(); ++i) {
        const CReportRow* row = m_rows.GetRowAt(i);
        if (!row->IsSelected() || !row->GetItem())
            continue;
        const int type = row->GetItem()->GetCueType();
        // A page row gives its own cue. An end row gives the cue of the row above it: if the end
        // row is 6 and row 5 is a page row, the result is that page's cue.
        if (type >= 0)
            last = row->GetItem();
        else if (type == CueTypePageRow)
            last = GetCueOfRow(i);
        else
            last = GetCueOfRow(i - 1);
    }
    return last;
}

// Compares entry pointers, so it finds page and end rows as well as cues. A null result can also
// mean that the entry is hidden in a collapsed parent.
CReportRow* CReportViewCore::GetRowOfItem(const CItem* entry) const
{
    if (!entry)
        return nullptr;
    for (int i = 0; i < m_rows.GetRowCount(); ++i)
        if (m_rows.GetRowAt(i)->GetItem() == entry)
            return m_rows.GetRowAt(i);
    return nullptr;
}

int CReportViewCore::GetRowIndexOfItem(const CItem* entry) const
{
    const CReportRow* row = GetRowOfItem(entry);
    return row ? row->GetIndex() : -1;
}

// The value is a unique number or a position, depending on the flag. Negative values mean no cue
// in both cases and are not looked up.
CMainItem* CReportViewCore::GetCueAt(int32_t value, bool byUniqueNumber) const
{
    if (value < 0 || !m_document)
        return nullptr;
    return m_document->FindItem(value, byUniqueNumber);
}

// Goes by the selection: the first selected row counts, and the focused row kept in m_rows is not
// asked. The result may be a page or end row entry.
CItem* CReportViewCore::GetFocusedCue() const
{
    for (int i = 0; i < m_rows.GetRowCount(); ++i)
        if (m_rows.GetRowAt(i)->IsSelected())
            return m_rows.GetRowAt(i)->GetItem();
    return nullptr;
}

CItem* CReportViewCore::GetFocusedMainCue() const
{
    CItem* entry = GetFocusedCue();
    // Only page rows are traced back to their cue; an end row is returned as it is.
    if (entry && entry->GetCueType() == CueTypePageRow)
        return entry->Parent;
    return entry;
}

int CReportViewCore::GetRowsOfCue(const CItem* cue) const
{
    const auto* media = dynamic_cast<const CMediaItem*>(cue);
    if (!media)
        return 1;
    // Starts with the cue's own row and adds one for each slide whose IsBlankSub1 is false. Three
    // such slides give 4.
    int rows = 1;
    for (const CVerse& slide : media->Slides)
        if (!slide.IsBlankSub1())
            ++rows;
    // A text cue with a single page has no separate page row, so 1 + 1 - 1 leaves just the cue's
    // row.
    if (media->IsTextItem() && media->GetPageCount() == 1)
        --rows;
    return rows;
}

int CReportViewCore::FindCueIndexByUid(int32_t uniqueNumber, bool walkRows) const
{
    // Negative numbers come back unchanged, so a caller's own marker such as -1 passes through.
    if (uniqueNumber < 0)
        return uniqueNumber;
    // Walking the rows misses cues in collapsed sections; the document walk below finds them too.
    if (walkRows) {
        // Each cue row once; page and end rows belong to a cue met before them.
        for (int i = 0; i < m_rows.GetRowCount(); ++i) {
            CItem* entry = m_rows.GetRowAt(i)->GetItem();
            if (entry && entry->GetCueType() >= 0 && entry->GetUniqueNumber() == uniqueNumber)
                return entry->Index;
        }
        return -1;
    }
    if (!m_document)
        return -1;
    int found = -1;
    ForEachDocumentCue(m_document->Cues, [&](CMainItem* cue) {
        // The walk cannot be stopped early, so the test on found keeps the first match.
        if (found < 0 && cue->UniqueNumber == uniqueNumber)
            found = cue->Index;
    });
    return found;
}

// Combines the kinds of all selected rows into one set of bits, so a mixed selection carries
// several kinds. Two selected pictures with detailed set give SelectionMediaCue,
// SelectionPictureCue and SelectionMany.
uint32_t CReportViewCore::GetSelectionState(bool detailed) const
{
    uint32_t bits = 0;
    int count = 0;
    for (int i = 0; i < m_rows.GetRowCount(); ++i) {
        const CReportRow* row = m_rows.GetRowAt(i);
        if (!row->IsSelected())
            continue;
        CItem* entry = row->GetItem();
        // One selected row without an entry makes the whole selection count as empty.
        if (!entry)
            return 0;
        if (entry->IsMediaItem()) {
            bits |= SelectionMediaCue;
            if (detailed) {
                auto* media = static_cast<CMediaItem*>(static_cast<CMainItem*>(entry));
                const int type = entry->GetCueType();
                if (entry->IsTextItem()) {
                    bits |= SelectionTextCue;
                    if (media->GetCurrentBackgroundData().GetBackgroundCueType() == CueTypeImage)
                        bits |= SelectionPictureBackground;
                    else if (media->IsBackgroundVideo())
                        bits |= SelectionVideoBackground;
                    else if (media->IsBackgroundFlash())
                        bits |= SelectionFlashBackground;
                } else if (type == CueTypeImage) {
                    bits |= SelectionPictureCue;
                } else if (type == CueTypeVideo || type == CueTypeAnimation) {
                    bits |= SelectionVideoCue;
                }
            }
        } else {
            switch (entry->GetCueType()) {
            case CueTypePageRow: bits |= SelectionPageRow; break;
            case CueTypeSection: bits |= SelectionSection; break;
            case CueTypeEndSection: bits |= SelectionEndRow; break;
            default: bits |= entry->IsScriptControl() ? SelectionControlCue : SelectionOther; break;
            }
        }
        ++count;
    }
    if (count == 0)
        return 0;
    // Exactly one of SelectionOne and SelectionMany is set, which lets callers test for a single
    // row with one bit.
    return bits | (count > 1 ? SelectionMany : SelectionOne);
}

// The offset counts from the cue's own row, so 0 is the cue and 1 the row below it. It is checked
// against the row table only. Rows selected earlier stay selected.
void CReportViewCore::SelectCueRow(const CItem* cue, int rowOffset, bool focus)
{
    const int first = GetRowIndexOfItem(cue);
    if (first < 0 || !m_rows.GetRowAt(first + rowOffset))
        return;
    const int index = first + rowOffset;
    m_rows.SelectRow(index);
    m_rows.EnsureVisible(index);
    if (focus)
        m_rows.SetFocusedRow(index);
}

bool CReportViewCore::SelectCuesOfType(int commandId)
{
    static constexpr std::pair<int, int> kTable[] = {
        {40162, CueTypeText},   {40161, CueTypeBible},         {40048, CueTypeImage},     {40026, CueTypeVideo},
        {40029, CueTypeSound},  {40160, CueTypeLyric},         {40032, CueTypeComment},   {40163, CueTypeScriptControl},
        {40025, CueTypeAnimation}, {40027, CueTypePowerPoint}, {40040, CueTypeSection},   {40038, CueTypeWeb},
        {40031, CueTypeSoundControl}, {40069, CueTypePDF},
    };
    // A command without an entry in the table returns false before the selection is touched, so
    // the caller can handle it elsewhere.
    const auto* hit = std::find_if(std::begin(kTable), std::end(kTable), [&](const auto& e) { return e.first == commandId; });
    if (hit == std::end(kTable))
        return false;
    // Groups the clearing and the single selections into one notice to the window.
    m_rows.BeginUpdate();
    m_rows.ClearSelection();
    for (int i = 0; i < m_rows.GetRowCount(); ++i) {
        CItem* entry = m_rows.GetRowAt(i)->GetItem();
        if (!entry)
            continue;
        const int type = entry->GetCueType();
        // Page rows of a matching cue are selected along with it. For 40048 that means each shown
        // image cue and its page rows.
        if (type == hit->second || (type == CueTypePageRow && entry->Parent && entry->Parent->GetCueType() == hit->second))
            m_rows.SelectRow(i);
    }
    m_rows.EndUpdate();
    if (m_hooks.invalidate)
        m_hooks.invalidate();
    return true;
}

void CReportViewCore::ClearSelectionIfNoRow(int rowIndexUnderPoint)
{
    // An index outside the rows, such as -1, means the point is over empty space; over a row the
    // selection stays.
    if (m_rows.GetRowAt(rowIndexUnderPoint))
        return;
    m_rows.ClearSelection();
    if (m_hooks.invalidate)
        m_hooks.invalidate();
}

// Gives 31837 when every selected row is a section, and also when nothing is selected, because the
// loop then has nothing to reject. One other row is enough for 228.
int CReportViewCore::GetContextMenuId() const
{
    for (int index : m_rows.GetSelectedRowIndexes()) {
        const CItem* entry = m_rows.GetRowAt(index)->GetItem();
        if (!entry || entry->GetCueType() != CueTypeSection)
            return 228;
    }
    return 31837;
}

// ---------------------------------------------------------------- firing

void CReportViewCore::FireItem(CItem* entry, bool useStartPage)
{
    // An end row answers for its section, but it marks a place, not something to show.
    if (!entry || entry->GetCueType() == CueTypeEndSection || !entry->CanFire() || !m_fireManager)
        return;
    uint32_t flags = kFireFlagNewCue;
    int32_t page = 0;
    // A page row fires its parent at the row's own index, so a row with index 2 asks for page 2 of
    // the cue. The start page plays no part here.
    if (entry->GetCueType() == CueTypePageRow) {
        page = entry->Index;
        entry = entry->Parent;
        flags = kFireFlagPageRow;
    } else {
        // A section is replaced by its first child, while an empty section is passed on itself.
        // The start page below is then asked for the child, not the section.
        if (CSectionItem* section = AsSection(entry); section && !section->Children.IsEmpty())
            entry = section->Children.GetAt(0);
        if (entry->IsMediaItem() && entry->HasSubItems() && useStartPage)
            page = m_fireManager->GetStartPage(static_cast<CMainItem*>(entry));
    }
    // Tested again because entry may have been replaced by a parent or a first child since the
    // check at the top.
    if (entry)
        m_fireManager->FireItemById(static_cast<CMainItem*>(entry), page, flags);
}

bool CReportViewCore::FireScriptCue(const CMainItem& copy)
{
    // The copy serves only as a description: the cue to fire is looked up by unique number, and
    // the type must still match, so a copy whose cue has been removed or changed type fires
    // nothing.
    CMainItem* cue = m_document ? m_document->FindItem(copy.GetUniqueNumber(), true) : nullptr;
    if (!cue || cue->GetCueType() != copy.GetCueType() || !m_fireManager)
        return false;
    // The page comes from the copy, not from the script's cue. Above 0 it is fired directly; at 0
    // FireItem runs and may ask the fire manager for a start page.
    const int32_t page = copy.HasSubItems() ? copy.GetCurrentPage(false) : 0;
    if (page > 0)
        m_fireManager->FireItemById(cue, page, kFireFlagPageRow);
    else
        FireItem(cue, true);
    // True means the request was passed on; FireItem may still decline a cue that cannot fire.
    return true;
}

void CReportViewCore::FireNextCue()
{
    if (m_fireManager)
        m_fireManager->PlayNext();
}

// Takes no distance and goes one way: it asks the fire manager for the previous cue.
void CReportViewCore::FireRelativeCue()
{
    if (m_fireManager)
        m_fireManager->PlayPrevious();
}

// Needs exactly one selected row of a kind that can be shown. Because of that, the first selected
// row returned by GetFocusedCue is the row the bits describe.
bool CReportViewCore::CanPlaySelected() const
{
    const uint32_t state = GetSelectionState(false);
    if (!(state & SelectionOne) ||
        !(state & (SelectionMediaCue | SelectionControlCue | SelectionPageRow | SelectionSection)))
        return false;
    CItem* entry = GetFocusedCue();
    return entry && entry->CanFire();
}

void CReportViewCore::OnPlaySelected()
{
    // Checks only for a single row, since FireItem itself turns away end rows and entries that
    // cannot fire.
    if (!(GetSelectionState(false) & SelectionOne))
        return;
    if (CItem* entry = GetFocusedCue())
        FireItem(entry, true);
}

CItem* CReportViewCore::GetDoubleClickEntry(int rowIndex, int column) const
{
    // In this combination a double click yields no entry, whichever column it hits.
    if (m_options.UseMouseAsRemote && m_options.PlaybackMode == 5)
        return nullptr;
    // The expander and the icons that act on a single click of their own.
    if (column == ColumnExpander || column == ColumnPlay || column == ColumnAdvance || column == ColumnComponents)
        return nullptr;
    const CReportRow* row = m_rows.GetRowAt(rowIndex);
    CItem* entry = row ? row->GetItem() : nullptr;
    if (!entry)
        return nullptr;
    const int type = entry->GetCueType();
    // Comments, sections and end rows do nothing on a double click. Page rows pass, so a single
    // page can be chosen this way.
    if (type == CueTypeComment || type == CueTypeSection || type == CueTypeEndSection)
        return nullptr;
    return entry;
}

bool CReportViewCore::OnFireCueMessage(const CueFireRequest& request)
{
    // Tested before the odd and even split, because a remote request carries a command or a unique
    // number instead of an entry.
    if (request.origin == CueFireRequest::Remote) {
        FireRemote(request);
        return true;
    }
    // Odd origins go straight to the firing host; the remaining ones go through FireItem and the
    // fire manager. A page row is replaced by its cue on the direct way, so its page is not used.
    if (request.origin % 2 == 1) {
        CItem* entry = request.entry;
        if (!entry || entry->GetCueType() == CueTypeEndSection)
            return false;
        // The cue editor shows its cue at once, without the script's order.
        auto* cue = entry->GetCueType() < 0 ? entry->Parent : static_cast<CMainItem*>(entry);
        GetFiringHost().FireItem(cue, kFireSourceSelect, m_notifyWindow, 3, 0, 0);
        if (m_hooks.updatePlayBoxVisibility)
            m_hooks.updatePlayBoxVisibility(cue);
        return true;
    }
    FireItem(request.entry, true);
    return true;
}

void CReportViewCore::FireRemote(const CueFireRequest& request)
{
    switch (request.command) {
    case CueFireRequest::PlayNext: FireNextCue(); return;
    case CueFireRequest::PlayPrevious: FireRelativeCue(); return;
    case CueFireRequest::Logo:
        if (m_hooks.logoBlackBars)
            m_hooks.logoBlackBars(226);
        return;
    case CueFireRequest::Black:
        if (m_hooks.logoBlackBars)
            m_hooks.logoBlackBars(225);
        return;
    case CueFireRequest::Bars:
        if (m_hooks.logoBlackBars)
            m_hooks.logoBlackBars(224);
        return;
    case CueFireRequest::StopAll:
        // Without a hook the firing host is stopped directly, so the command works even when no
        // window has set one.
        if (m_hooks.stopAndClearOutput)
            m_hooks.stopAndClearOutput();
        else
            GetFiringHost().StopAndClearOutput();
        return;
    case CueFireRequest::ByCue: break;
    default: return;
    }
    if (!m_document || request.uniqueNumber < 0 || request.page < 0)
        return;
    CMainItem* cue = m_document->FindItem(request.uniqueNumber, true);
    if (!cue || !cue->CanFire())
        return;
    // A cue inside a collapsed section has no row, and the page lookup below needs one, so the
    // section is opened first.
    if (CSectionItem* parent = AsSection(cue->Parent); parent && !parent->Expanded)
        SetCueRowExpanded(parent->UniqueNumber, true);
    // Page 0 counts as the cue as a whole, so FireItem may still ask the fire manager for a start
    // page.
    if (request.page == 0) {
        FireItem(cue, true);
        return;
    }
    if (!cue->Expanded)
        SetCueRowExpanded(cue->UniqueNumber, true);
    const int r = GetRowIndexOfItem(cue);
    if (r < 0) {
        FireItem(cue, true);
        return;
    }
    // Only a page row of this cue: a page past its shown pages fires nothing.
    const CReportRow* row = m_rows.GetRowAt(r + 1 + request.page);
    CItem* entry = row ? row->GetItem() : nullptr;
    if (entry && entry->GetCueType() == CueTypePageRow && entry->Parent == cue)
        FireItem(entry, true);
}

// Both results fall back to -1 when there is no fire manager, and the page pointer may be null.
int CReportViewCore::GetCurrentCueIndex(int* page) const
{
    CMainItem* item = m_fireManager ? m_fireManager->GetCurrentItem() : nullptr;
    if (page)
        *page = m_fireManager ? m_fireManager->GetCurrentPage() : -1;
    return item ? item->Index : -1;
}

// More than a lookup: it also clears the Live flag of the current cue, so calling it changes
// state.
CMainItem* CReportViewCore::GetCurrentFireCue()
{
    CMainItem* item = m_fireManager ? m_fireManager->GetCurrentItem() : nullptr;
    if (!item)
        return nullptr;
    ClearLive(item);
    // A script control clears only its own flag. For other cues the enclosing section is cleared
    // too, and for a section each child that can fire.
    if (!item->IsScriptControl()) {
        if (AsSection(item->Parent))
            ClearLive(item->Parent);
        if (CSectionItem* section = AsSection(item))
            for (CItem* child : section->Children)
                if (child->CanFire())
                    ClearLive(child);
    }
    return item;
}

bool CReportViewCore::InScheduledWindow(std::chrono::system_clock::time_point now, int32_t msAfterMidnight) const
{
    const std::time_t nowT = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&nowT, &local);
    // The milliseconds are dropped and the rest is split into a local time of today: 34200000
    // gives 34200 seconds, which is 9:30:00.
    const int seconds = msAfterMidnight / 1000;
    local.tm_hour = seconds / 3600;
    local.tm_min = (seconds % 3600) / 60;
    local.tm_sec = seconds % 60;
    // Lets mktime work out whether daylight saving applies on that day.
    local.tm_isdst = -1;
    const std::time_t at = std::mktime(&local);
    if (at == static_cast<std::time_t>(-1))
        return false;
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(now - std::chrono::system_clock::from_time_t(at));
    // The scheduled moment itself is inside the window, while the moment kScheduledCueWindowMs
    // later is already outside.
    return elapsed.count() >= 0 && elapsed.count() < kScheduledCueWindowMs;
}

// Appends the cues that are due to fired. The vector is shared with the calls for sections, so the
// return value tells whether anything has been collected so far, not just from this list.
bool CReportViewCore::CheckScheduledList(const CMainItemArray& list, std::chrono::system_clock::time_point now,
                                         std::vector<CMainItem*>& fired)
{
    for (CItem* item : list) {
        if (!item)
            continue;
        auto* cue = static_cast<CMainItem*>(item);
        int32_t timeOfDay = -1;
        bool clearPage = false;
        auto* control = dynamic_cast<CLoopItem*>(cue);
        // A schedule in the cue's LoopCommand takes precedence over a control cue's own fields. A
        // section scheduled this way is treated as one cue, and its children are not checked.
        if (cue->LoopCommand.ControlType == ControlScript && cue->LoopCommand.StartActionAt) {
            timeOfDay = cue->LoopCommand.StartThrough;
            clearPage = true;
        } else if (control && cue->IsScriptControl() && control->ControlType == ControlScript &&
                   control->StartActionAt) {
            timeOfDay = control->StartThrough;
        } else if (CSectionItem* section = AsSection(cue)) {
            CheckScheduledList(section->Children, now, fired);
            continue;
        } else {
            continue;
        }
        // Makes a cue fire once per window although the check runs repeatedly. A number not seen
        // before starts as false. With a time of 9:30, the first check inside the window fires,
        // later ones are skipped, and the first check outside it arms the cue again.
        bool& latch = m_scheduledLatch[cue->UniqueNumber];
        if (!InScheduledWindow(now, timeOfDay)) {
            latch = false;
            continue;
        }
        if (latch)
            continue;
        // Only cues scheduled through LoopCommand have their current page reset before they fire.
        if (clearPage)
            cue->SetCurrentPage(-1);
        latch = true;
        fired.push_back(cue);
    }
    return !fired.empty();
}

std::vector<CMainItem*> CReportViewCore::CheckScheduledCues(const CMainItemArray* list)
{
    std::vector<CMainItem*> fired;
    // Without a list the whole script is checked; without a document either, the result is empty.
    if (!list && m_document)
        list = &m_document->Cues;
    if (!list)
        return fired;
    // One clock reading serves the whole pass, so all cues are judged at the same moment.
    CheckScheduledList(*list, m_clock(), fired);
    // Firing starts after the walk has finished, so changes it makes to the cues cannot disturb
    // the arrays being walked.
    for (CMainItem* cue : fired) {
        const CueFireRequest request = CueFireRequest::ForEntry(cue);
        if (m_hooks.postFireRequest)
            m_hooks.postFireRequest(request);
        else
            OnFireCueMessage(request);
    }
    return fired;
}

// ---------------------------------------------------------------- live cue

void CReportViewCore::RestartLiveTimer()
{
    if (m_hooks.restartLiveTimer)
        m_hooks.restartLiveTimer();
}

void CReportViewCore::OnCueFired(CMainItem* item, int page)
{
    UpdateLiveCue(item, page);
    if (m_hooks.invalidate)
        m_hooks.invalidate();
    // UpdateLiveCue returns early for a cue that is not in the document, and the timer has to
    // restart in that case too.
    RestartLiveTimer();
}

void CReportViewCore::UpdateLiveCue(CMainItem* item, int page)
{
    // Goes by unique number, so an item that is not part of the open script leaves the rows and
    // the live cue unchanged.
    if (!item || !m_document || !m_document->FindItem(item->GetUniqueNumber(), true))
        return;
    if (m_hooks.updatePlayBoxVisibility)
        m_hooks.updatePlayBoxVisibility(item);

    // The parent is expanded before the item, because the item has no row to expand while its
    // section is collapsed.
    CMainItem* parent = item->Parent;
    if (parent && parent->GetUniqueNumber() >= 0 && parent->AutoExpand)
        SetCueRowExpanded(parent->GetUniqueNumber(), true);
    if (item->AutoExpand)
        SetCueRowExpanded(item->GetUniqueNumber(), true);

    // Going to another page of the same cue keeps it open; only a different live cue collapses the
    // previous one.
    if (m_nLiveUid >= 0 && m_nLiveUid != item->GetUniqueNumber()) {
        if (CMainItem* previous = m_document->FindItem(m_nLiveUid, true)) {
            if (previous->AutoCollapse)
                SetCueRowExpanded(previous->GetUniqueNumber(), false);
            CMainItem* previousParent = previous->Parent;
            // A section stays open while the live cue moves between its own children, and
            // collapses once the cue has left it.
            if (previousParent && previousParent != parent && previousParent->AutoCollapse)
                SetCueRowExpanded(previousParent->GetUniqueNumber(), false);
        }
    }

    // The row is looked up only after the expanding and collapsing, because each change remakes
    // the rows and shifts their indexes.
    if (CReportRow* row = FindRowOfCuePage(item, page))
        ScrollLiveRowIntoView(row);
    // Kept as a number instead of a pointer, so a cue deleted in the meantime is simply not found
    // on the next call.
    m_nLiveUid = item->GetUniqueNumber();
    RestartLiveTimer();
}

void CReportViewCore::ScrollLiveRowIntoView(CReportRow* row)
{
    if (!row || !m_options.EnableAutoScroll)
        return;
    if (m_options.ScrollFired != 0)
        ScrollRowIntoView(row, m_options.ScrollFired);
    // Also runs after a scroll mode, which can leave the row out of sight; if it is already
    // visible, nothing moves.
    m_rows.EnsureVisible(row->GetIndex());
}

void CReportViewCore::ScrollRowIntoView(CReportRow* row, int mode)
{
    const int index = row ? row->GetIndex() : -1;
    if (index < 0)
        return;
    // At least 1, because the height is used as a divisor below.
    const int h = std::max(1, m_columns.GetRowHeight());
    const int visible = m_rows.GetVisibleRowCount();
    const int total = m_rows.GetRowCount();
    switch (mode) {
    case 1:
        m_rows.SetTopRow(index);
        break;
    // Places the row about a third of the way down. A height of 600 with rows of 20 shows 30 rows,
    // so index 50 gets top row 40 and index 4 gets 0.
    case 2: {
        const int clientHeight = m_hooks.clientHeight ? m_hooks.clientHeight() : visible * h;
        m_rows.SetTopRow(std::max(0, index - (clientHeight / h) / 3));
        break;
    }
    case 3: {
        // Centres the row where there is room. With 20 visible of 100 rows, index 50 gives top row
        // 40 and index 95 gives 80, the last full screen. Index 5 is too near the start and
        // changes nothing here.
        const int half = visible / 2;
        if (total - index > half && index > half)
            m_rows.SetTopRow(index - half);
        else if (total - index <= half)
            m_rows.SetTopRow(std::max(0, total - visible));
        break;
    }
    default:
        break;
    }
}

// ---------------------------------------------------------------- preview source

CMainItem* CReportViewCore::GetCurrentItem(int* page) const
{
    if (page)
        *page = 0;
    // A selected row decides the preview. With nothing selected the cue due next is used, and its
    // page replaces the 0 set above.
    CItem* entry = GetFocusedCue();
    if (!entry)
        return GetNextItem(page);
    // An end row has nothing to preview, and the next cue is not used in its place.
    if (entry->GetCueType() == CueTypeEndSection)
        return nullptr;
    if (entry->GetCueType() == CueTypePageRow) {
        if (page)
            *page = entry->Index;
        return entry->Parent;
    }
    return static_cast<CMainItem*>(entry);
}

CMainItem* CReportViewCore::GetNextItem(int* page) const
{
    // Returns without writing the page, so the caller keeps the value it had.
    if (!m_fireManager || m_options.PlaybackMode == 4)
        return nullptr;
    int32_t next = -1;
    CMainItem* item = m_fireManager->ResolveTargetItem(next, -2, -1, false);
    // Written before the check for a media cue, so the page can change even when the result is
    // null. Callers should look at the cue first.
    if (page)
        *page = next;
    return item && item->IsMediaItem() ? item : nullptr;
}
