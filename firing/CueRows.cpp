/*
 * Keeps a list of cue rows in one vector, where each row owns its cue along with its selection,
 * focus, current, image and dimmed state. Lookups and setters test the row index first, so an
 * index outside the list is ignored or gives a neutral answer. Changes to selection and dimming
 * reach the observer through NotifyChanged, and wholesale changes through ResetAll. SetFocused,
 * SetCurrent and SetImage change state silently, so a caller that wants a redraw must call
 * NotifyChanged itself.
 */
#include "firing/CueRows.h"

#include "base/GlobalHelpers.h"
#include "model/Item.h"
#include "model/LyricItem.h"
#include "model/MediaItem.h"

#include <algorithm>

namespace {
constexpr unsigned IDS_PLAYLIST_PLACEHOLDER = 51962;
}

CCueRows::CCueRows(int listKind) : m_listKind(listKind) {}

CCueRows::~CCueRows()
{
    m_observer = nullptr;
}

CMainItem* CCueRows::GetItem(int row) const
{
    return IsRow(row) ? m_rows[row].item.get() : nullptr;
}

int CCueRows::FindRowOfItem(const CMainItem* item) const
{
    // Rows may hold no cue, so a null argument would otherwise match the first such row.
    if (!item)
        return -1;
    for (int i = 0; i < GetCount(); ++i)
        if (m_rows[i].item.get() == item)
            return i;
    return -1;
}

int CCueRows::FindRowOfUniqueNumber(int32_t uniqueNumber) const
{
    for (int i = 0; i < GetCount(); ++i)
        if (m_rows[i].item && m_rows[i].item->GetUniqueNumber() == uniqueNumber)
            return i;
    return -1;
}

int CCueRows::Insert(int row, std::unique_ptr<CMainItem> item, int image, bool select)
{
    // An index outside the list lands at the nearer end: with 3 rows, 9 becomes 3 and appends,
    // while -1 becomes 0.
    row = std::clamp(row, 0, GetCount());
    Row r;
    r.item = std::move(item);
    r.image = image;
    // Done before the row enters the list, so the observer already finds the right dimmed state in
    // OnRowInserted.
    ApplyTypeOption(r);
    // Focus moves to the new row, but other rows stay selected; a caller wanting a single
    // selection clears the old one first.
    if (select) {
        for (Row& other : m_rows)
            other.focused = false;
        r.selected = r.focused = true;
    }
    m_rows.insert(m_rows.begin() + row, std::move(r));
    if (m_observer)
        m_observer->OnRowInserted(row);
    return row;
}

std::unique_ptr<CMainItem> CCueRows::Take(int row)
{
    if (!IsRow(row))
        return nullptr;
    // Told before anything is moved, so the observer can still read the cue, and the count still
    // includes this row.
    if (m_observer)
        m_observer->OnRowDeleting(row);
    std::unique_ptr<CMainItem> item = std::move(m_rows[row].item);
    m_rows.erase(m_rows.begin() + row);
    return item;
}

void CCueRows::Delete(int row)
{
    // The returned pointer is dropped at once, which destroys the cue.
    Take(row);
}

void CCueRows::DeleteAll()
{
    m_rows.clear();
    ResetAll();
}

wxString CCueRows::GetText(int row) const
{
    // The placeholder flag belongs to the whole list, so while it is set every valid row shows
    // this text, whatever cue it holds.
    if (m_placeholder && IsRow(row))
        return LoadResString(IDS_PLAYLIST_PLACEHOLDER);
    const CMainItem* item = GetItem(row);
    return item ? item->GetName() : wxString();
}

int CCueRows::GetImage(int row) const
{
    return IsRow(row) ? m_rows[row].image : -1;
}

void CCueRows::SetImage(int row, int image)
{
    if (IsRow(row))
        m_rows[row].image = image;
}

void CCueRows::NotifyChanged(int row)
{
    if (IsRow(row) && m_observer)
        m_observer->OnRowChanged(row);
}

void CCueRows::EnsureVisible(int row)
{
    if (IsRow(row) && m_observer)
        m_observer->EnsureRowVisible(row);
}

bool CCueRows::IsCurrent(int row) const
{
    return IsRow(row) && m_rows[row].current;
}

void CCueRows::SetCurrent(int row, bool current)
{
    if (IsRow(row))
        m_rows[row].current = current;
}

bool CCueRows::IsSelected(int row) const
{
    return IsRow(row) && m_rows[row].selected;
}

void CCueRows::Select(int row, bool on)
{
    // Leaving early when nothing changes means SelectAll and ClearSelection notify only for rows
    // that really flip.
    if (!IsRow(row) || m_rows[row].selected == on)
        return;
    m_rows[row].selected = on;
    NotifyChanged(row);
}

void CCueRows::SetFocused(int row)
{
    // A row outside the list, such as -1, matches nothing and so clears the focus.
    for (int i = 0; i < GetCount(); ++i)
        m_rows[i].focused = i == row;
}

int CCueRows::GetFocused() const
{
    for (int i = 0; i < GetCount(); ++i)
        if (m_rows[i].focused)
            return i;
    return -1;
}

int CCueRows::GetFirstSelected() const
{
    for (int i = 0; i < GetCount(); ++i)
        if (m_rows[i].selected)
            return i;
    return -1;
}

int CCueRows::GetLastSelected() const
{
    for (int i = GetCount() - 1; i >= 0; --i)
        if (m_rows[i].selected)
            return i;
    return -1;
}

int CCueRows::GetSelectedCount() const
{
    return static_cast<int>(std::count_if(m_rows.begin(), m_rows.end(), [](const Row& r) { return r.selected; }));
}

void CCueRows::SelectAll()
{
    for (int i = 0; i < GetCount(); ++i)
        Select(i, true);
}

bool CCueRows::AreAllSelected() const
{
    // True for an empty list as well.
    return std::all_of(m_rows.begin(), m_rows.end(), [](const Row& r) { return r.selected; });
}

void CCueRows::SaveSelection(std::vector<int>& rows) const
{
    // Appends in ascending order without emptying the vector first.
    for (int i = 0; i < GetCount(); ++i)
        if (m_rows[i].selected)
            rows.push_back(i);
}

void CCueRows::ClearSelection()
{
    for (int i = 0; i < GetCount(); ++i)
        Select(i, false);
}

void CCueRows::RestoreSelection(std::vector<int>& rows)
{
    // Adds to whatever is selected now and goes by index, not by cue: rows inserted or removed
    // since SaveSelection shift what gets selected. Indices past the end are skipped.
    for (int row : rows)
        Select(row, true);
    rows.clear();
}

void CCueRows::GetSelectedItems(CMainItemArray& items) const
{
    for (const Row& r : m_rows)
        if (r.selected && r.item)
            items.Add(r.item.get());
}

uint32_t CCueRows::GetSelectionState(bool details) const
{
    const int count = GetSelectedCount();
    // A placeholder row counts as no selection, even when it is selected.
    if (m_placeholder || count == 0)
        return 0;
    // Detail bits are added to this count bit: two selected rows, one of them a comment, give 2 |
    // 0x2000 = 0x2002.
    uint32_t state = count == 1 ? CueSelectionOne : CueSelectionSeveral;
    if (!details)
        return state;
    // With one row selected only that row counts; the loop sees just it anyway.
    for (const Row& r : m_rows) {
        if (!r.selected || !r.item)
            continue;
        if (r.item->GetCueType() == CueTypeComment)
            state |= CueSelectionComment;
        else if (r.item->IsScriptControl())
            state |= CueSelectionScriptControl;
    }
    return state;
}

uint32_t CCueRows::TypeOptionMask(int cueType)
{
    // The offset of 2 makes room for the negative types: -2 maps to bit 0, 0 to bit 2 and 15 to
    // bit 17.
    if (cueType >= -2 && cueType <= 15)
        return 1u << (cueType + 2);
    if (cueType == CueTypePDF)
        return 1u << 20;
    if (cueType == 18)
        return 1u << 19;
    return 0;   // always dimmed
}

void CCueRows::SetOptionFlag(uint32_t bits, bool on)
{
    if (on)
        m_typeOptions |= bits;
    else
        m_typeOptions &= ~bits;
    ApplyTypeOptions();
}

void CCueRows::ApplyTypeOption(Row& row)
{
    // A row without a cue has no type and keeps its dimmed state.
    if (row.item)
        row.dimmed = (m_typeOptions & TypeOptionMask(row.item->GetCueType())) == 0;
}

void CCueRows::ApplyTypeOptions()
{
    for (int i = 0; i < GetCount(); ++i) {
        // Remembered so that only rows whose state flips are redrawn.
        const bool was = m_rows[i].dimmed;
        ApplyTypeOption(m_rows[i]);
        if (was != m_rows[i].dimmed)
            NotifyChanged(i);
    }
}

bool CCueRows::IsDimmed(int row) const
{
    return IsRow(row) && m_rows[row].dimmed;
}

bool CCueRows::IsPlaylistKindRow(int row) const
{
    const CMainItem* item = GetItem(row);
    const int type = item ? item->GetCueType() : -99;
    // A list of any other kind accepts every row, without checking that it exists or holds a cue.
    switch (m_listKind) {
    case CueListVideoPlaylist:
        return type == CueTypeVideo || type == CueTypeAnimation;
    case CueListSoundPlaylist:
        return type == CueTypeSound;
    default:
        return true;
    }
}

bool CCueRows::IsPlayedByDeck(int row) const
{
    if (m_placeholder)
        return false;
    const CMainItem* item = GetItem(row);
    if (!item || (m_listKind != CueListVideoPlaylist && m_listKind != CueListSoundPlaylist))
        return false;
    // Narrower than IsPlaylistKindRow for video playlists: an animation belongs there but is not
    // played by the deck.
    return item->GetCueType() == CueTypeVideo || item->GetCueType() == CueTypeSound;
}

wxString CCueRows::GetItemTipText(int row) const
{
    if (m_placeholder)
        return LoadResString(IDS_PLAYLIST_PLACEHOLDER);
    const CMainItem* item = GetItem(row);
    if (!item)
        return wxString();
    if (!item->IsMediaItem() || item->GetCueType() == CueTypeBible)
        return item->GetName();
    if (item->GetCueType() == CueTypeLyric) {
        const auto* lyric = dynamic_cast<const CLyricItem*>(item);
        if (lyric) {
            // When title and name are equal the name line is left out, giving two lines instead of
            // three.
            if (lyric->SongTitle == lyric->GetName())
                return wxString::Format("%s\r\n%s", lyric->SongTitle, lyric->SongID);
            return wxString::Format("%s\r\n%s\r\n%s", lyric->SongTitle, lyric->GetName(), lyric->SongID);
        }
    }
    const auto* media = dynamic_cast<const CMediaItem*>(item);
    if (!media)
        return item->GetName();
    if (item->GetCueType() == CueTypeSound)
        return media->Soundtrack.GetSourceDisplayName();
    return media->Foreground.GetSourceDisplayName();
}

void CCueRows::Sort(const std::function<bool(const CMainItem*, const CMainItem*)>& less)
{
    // Rows that compare equal keep their order. The comparison receives null for a row without a
    // cue, so it must cope with that.
    std::stable_sort(m_rows.begin(), m_rows.end(),
                     [&less](const Row& a, const Row& b) { return less(a.item.get(), b.item.get()); });
    ResetAll();
}

void CCueRows::ResetAll()
{
    if (m_observer)
        m_observer->OnRowsReset();
}
