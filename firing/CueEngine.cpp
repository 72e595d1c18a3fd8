/*
 * Firing takes one path: SelectAndFireRow makes a row the only selected one, and FireSelectedCue
 * marks the first selected row as current and hands its cue to the deck's own player, the
 * background or the firing host. FireNextCue starts from that mark, so the mark has to be read
 * before it is cleared, and either fires a later row or ends the list. The view mode decides what
 * a row's image number means, an icon type or a thumbnail slot, and the views rebuild the numbers
 * when that meaning changes. Edited copies are written into the cue the row already holds, so
 * pointers to that cue stay valid through an edit.
 */
#include "firing/CueEngine.h"

#include "firing/FiringHost.h"
#include "model/Item.h"
#include "model/ItemFactory.h"
#include "model/LoopItem.h"
#include "model/MediaItem.h"
#include "model/PreNotesItem.h"

#include <algorithm>

namespace {

// The preview engines that show a deck's next cue.
constexpr int32_t kNextCuePreviewKind = 5;
constexpr int32_t kNextCuePreviewMask = 6;
constexpr int32_t kNextCuePreviewSourceId = 5016;

bool IsSkippedItem(const CMainItem* item)
{
    // The cast gives null for a null item and for other cue kinds, so both count as not skipped.
    const auto* notes = dynamic_cast<const CPreNotesItem*>(item);
    return notes && notes->IsSkipped(false);
}

} // namespace

bool IsVisualMediaItem(const CMainItem* item)
{
    if (!item)
        return false;
    const int type = item->GetCueType();
    return type == CueTypeImage || type == CueTypeVideo || type == CueTypeAnimation;
}

// A null window is replaced by the engine's own do-nothing m_noWindow, so m_window can be called
// everywhere without a null test. The engine does not delete a window passed in.
CCueEngine::CCueEngine(int deckKind, int deckIndex, ICueDeckWindow* window)
    : m_deckKind(deckKind), m_deckIndex(deckIndex), m_rows(deckKind), m_window(window ? window : &m_noWindow)
{
}

CCueEngine::~CCueEngine()
{
    // Detached before the members are destroyed, so that tearing down the rows cannot call an
    // observer.
    m_rows.SetObserver(nullptr);
}

// An expanded cue takes its own row plus one for each page: 3 pages give 4. A null item, a section
// and a collapsed cue take 1.
int CCueEngine::GetItemRowSpan(const CMainItem* item)
{
    if (!item || item->GetCueType() == CueTypeSection || !item->Expanded)
        return 1;
    return item->GetPageCount() + 1;
}

bool CCueEngine::CanPlayRow(int row) const
{
    const CMainItem* item = m_rows.GetItem(row);
    return item && item->CanFire() && !item->IsScriptControl() && m_rows.IsPlaylistKindRow(row);
}

int CCueEngine::RowImageFor(CMainItem& item)
{
    // In Thumbnails view this adds a picture to the window's list and returns its slot, so it must
    // run just once for a new row.
    if (m_viewMode == CueViewThumbnails)
        return m_window->AddThumbnail(item);
    return item.GetIconType();
}

bool CCueEngine::IsSkippedByMode(const CMainItem* item) const
{
    // Skipping by type applies to play modes 2 and 3 here; mode 4 makes the same test itself while
    // collecting its candidates. The item must not be null.
    return (m_playMode == 2 || m_playMode == 3) && GetCueListColors().SkipsType(item->GetCueType());
}

// ---- firing ----

void CCueEngine::FireSelectedCue(uint32_t flags, int sourceId, bool mediaOnly)
{
    // With several rows selected, only the first one is fired.
    const int row = m_rows.GetFirstSelected();
    if (row < 0)
        return;
    CMainItem* item = m_rows.GetItem(row);
    if (mediaOnly && !IsVisualMediaItem(item))
        return;
    if (!item || item->GetCueType() == CueTypeScriptControl || !item->CanFire())
        return;
    // Flags of 0 mean a fresh start, so the cue goes back to its first page. FireNextCue passes
    // kFireContinuePage when the page already reached must be kept.
    if (flags == 0)
        item->SetCurrentPage(0);

    // The old mark goes before the new one is set, which leaves one current row at most.
    ClearCurrentMark();
    m_rows.SetCurrent(row, true);
    // In Thumbnails view the image number is a picture slot; writing the icon type over it would
    // make the row show another picture.
    if (m_viewMode != CueViewThumbnails) {
        m_rows.SetImage(row, item->GetIconType());
        m_rows.NotifyChanged(row);
    }

    // Playlist decks use their own player and never reach the firing host. The row is marked as
    // current even when IsPlayedByDeck turns it down.
    if (m_deckKind == CueListVideoPlaylist || m_deckKind == CueListSoundPlaylist) {
        if (m_rows.IsPlayedByDeck(row))
            m_window->PlayPlaylistEntry(flags, item);
    } else if (mediaOnly) {
        m_window->ShowItemBackground(item, sourceId);
    } else {
        // The deck's flag is added to those of the caller: a page continued with 16 goes out as
        // 0x4010.
        GetFiringHost().FireItem(item, kDeckFiringSource, m_window->GetNotifyWindow(), flags | kDeckFireFlags,
                                 m_playMode, sourceId);
    }

    // The fire may have changed the rows (a deck reacting to the notification).
    const int now = m_rows.FindRowOfItem(item);
    // The next item is worked out only if the fired cue is still in the list and still current;
    // otherwise the selection may no longer belong to this fire.
    if (m_rows.IsCurrent(now))
        UpdateNextItem(sourceId);
}

void CCueEngine::SelectAndFireRow(int row, uint32_t flags, int sourceId)
{
    // FireSelectedCue takes the first selected row, so an older selection higher up would be fired
    // instead if it were not cleared here.
    m_rows.ClearSelection();
    m_rows.Select(row, true);
    m_rows.SetFocused(row);
    m_rows.EnsureVisible(row);
    FireSelectedCue(flags, sourceId, false);
}

void CCueEngine::FireSelectedIfFireable(int sourceId, bool mediaOnly)
{
    const CMainItem* item = GetSelectedItem();
    if (item && item->CanFire())
        FireSelectedCue(0, sourceId, mediaOnly);
}

// Only a media cue counts. When the mark is on another kind of cue the answer is -1, and
// FireNextCue then clears the output instead of advancing.
int CCueEngine::FindCurrentRow() const
{
    for (int row = 0; row < m_rows.GetCount(); ++row) {
        const CMainItem* item = m_rows.GetItem(row);
        if (item && item->IsMediaItem() && m_rows.IsCurrent(row))
            return row;
    }
    return -1;
}

void CCueEngine::ClearCurrentMark()
{
    // Every mark goes, not only a media cue's: a fired sound control is marked too.
    for (int row = 0; row < m_rows.GetCount(); ++row) {
        if (!m_rows.IsCurrent(row))
            continue;
        m_rows.SetCurrent(row, false);
        CMainItem* item = m_rows.GetItem(row);
        if (item && m_viewMode != CueViewThumbnails) {
            m_rows.SetImage(row, item->GetIconType());
            m_rows.NotifyChanged(row);
        }
    }
}

// The next item is the first cue below the last selected row, whether it can fire or not: with
// rows 2 and 4 selected it is the cue of row 5. It becomes null with no selection or nothing
// below. The pointer is not owned.
void CCueEngine::UpdateNextItem(int sourceId)
{
    m_nextItem = nullptr;
    const int last = m_rows.GetLastSelected();
    if (last >= 0) {
        for (int row = last + 1; row < m_rows.GetCount() && !m_nextItem; ++row)
            m_nextItem = m_rows.GetItem(row);
    }
    if (sourceId == kCueDeckSourceId) {
        CPreviewSourceKey key;
        key.Set(kNextCuePreviewKind, kNextCuePreviewMask, kNextCuePreviewSourceId, 0);
        m_window->RefreshPreviewEngines(key);
    }
}

void CCueEngine::FireFoundRow(int row, int sourceId)
{
    CMainItem* item = m_rows.GetItem(row);
    if (item && item->HasSubItems())
        item->SetCurrentPage(0);
    SelectAndFireRow(row, 0, sourceId);
}

void CCueEngine::FireEndOfList(int sourceId)
{
    // Play mode 3 repeats the list from row 0; the other modes stop the deck's player or clear the
    // live output.
    if (m_playMode == 3 && m_rows.GetCount() > 0) {
        FireFoundRow(0, sourceId);
        return;
    }
    if (m_deckKind == CueListVideoPlaylist || m_deckKind == CueListSoundPlaylist)
        m_window->PlayPlaylistEntry(0, nullptr);
    else
        m_window->ClearOutput();
}

void CCueEngine::FireNextCue(long wParam, long lParam, int sourceId)
{
    (void)wParam;
    (void)lParam;
    // Read before the marks are cleared, because the mark is the only record of where the list
    // stands.
    const int cur = FindCurrentRow();
    ClearCurrentMark();
    if (cur < 0) {
        m_window->ClearOutput();
        return;
    }
    CMainItem* current = m_rows.GetItem(cur);
    // A nonzero NextPageWrap keeps the advance on the same cue: the row is fired again with
    // kFireContinuePage, so its page is not reset. Only after 0 does the walk move to another row.
    if (current->IsMediaItem() && current->HasSubItems() && current->NextPageWrap() != 0) {
        SelectAndFireRow(cur, kFireContinuePage, sourceId);
        return;
    }

    if (m_playMode == 4) {
        std::vector<int> candidates;
        for (int row = 0; row < m_rows.GetCount(); ++row) {
            const CMainItem* item = m_rows.GetItem(row);
            if (item && item->IsMediaItem() && !m_rows.IsCurrent(row)
                && !GetCueListColors().SkipsType(item->GetCueType()) && item->CanFire())
                candidates.push_back(row);
        }
        // With no candidate nothing is fired and the output is left as it is, unlike the end of
        // the list in the other modes.
        if (candidates.empty())
            return;
        const int n = static_cast<int>(candidates.size());
        // The random number is scaled from 0..kMax to 0..n-1 with rounding: for 5 candidates, a
        // value of half kMax gives index 2. A single candidate always gives 0.
        const int index = std::clamp(MulDiv(m_random.Next(), n - 1, CShuffleRandom::kMax), 0, n - 1);
        SelectAndFireRow(candidates[index], 0, sourceId);
        return;
    }

    // A deck shows one row per cue (pages have no rows of their own), so the walk
    // steps row by row whatever a cue's expanded flag says.
    int r = cur + 1;
    bool jumped = false;
    while (m_rows.IsRow(r)) {
        CMainItem* item = m_rows.GetItem(r);
        if (!item || IsSkippedByMode(item) || item->GetCueType() == CueTypeComment || IsSkippedItem(item)) {
            ++r;
            continue;
        }
        auto* loop = dynamic_cast<CLoopItem*>(item);
        // Every cue that is not a loop item with ControlScript is handled here: the first one that
        // can fire ends the walk, the others are stepped over.
        if (item->GetCueType() != CueTypeScriptControl || !loop || loop->ControlType != ControlScript) {
            if (item->CanFire()) {
                FireFoundRow(r, sourceId);
                return;
            }
            ++r;
            continue;
        }

        int32_t target = loop->Go;
        // A jump with neither Infinity nor a play count goes to Go every time, uncounted. With
        // PlayTimes 2, the counter reaches 1 and 2 and the walk goes to Go; the third time 3
        // exceeds 2, the counter restarts at 0 and GoLast is used. A negative GoLast means no
        // jump, and the walk goes on with the row below.
        if (loop->Infinity || loop->PlayTimes > 0) {
            ++loop->LoopCounter;
            if (!loop->Infinity && loop->LoopCounter > loop->PlayTimes) {
                loop->LoopCounter = 0;
                m_rows.NotifyChanged(r);
                if (jumped)
                    break;
                target = loop->GoLast;
                if (target < 0) {
                    ++r;
                    continue;
                }
            }
        }
        // Targets below 1 lead to row 0, and targets past the last cue's number to the last row:
        // with rows numbered 0 to 9, target 25 gives row 9.
        int targetRow = 0;
        if (target >= 1) {
            const int lastRow = m_rows.GetCount() - 1;
            const CMainItem* lastItem = m_rows.GetItem(lastRow);
            const int32_t lastNumber = lastItem ? lastItem->Index : lastRow;
            targetRow = target > lastNumber ? lastRow : target;
            // Numbers behind the rows (a list not renumbered yet) never lead outside it.
            targetRow = std::min(targetRow, lastRow);
        }
        m_rows.NotifyChanged(r);
        // One walk follows one jump. A second one ends the list, since jump cues aimed at each
        // other with nothing to fire between them would otherwise keep the walk going forever.
        if (jumped)
            break;
        jumped = true;
        r = targetRow;
    }
    FireEndOfList(sourceId);
}

// ---- rows ----

void CCueEngine::InsertRow(int row, std::unique_ptr<CMainItem> item, bool select)
{
    // The placeholder row is not a cue and has to go before the first real row comes in. This
    // happens even when the item turns out to be null.
    if (m_rows.HasPlaceholder()) {
        m_rows.DeleteAll();
        m_rows.SetPlaceholder(false);
    }
    if (!item)
        return;
    // Cues moved by the list's own drag keep their unique number, by which other code finds them
    // again; any other cue gets a fresh one from the counter.
    if (!m_internalDrag)
        item->UniqueNumber = m_uniqueCounter++;
    // Taken while the item is still held here, since the next line moves it into the rows.
    const int image = RowImageFor(*item);
    row = m_rows.Insert(row, std::move(item), image, select);
    m_rows.EnsureVisible(row);
}

void CCueEngine::InsertItems(std::vector<std::unique_ptr<CMainItem>> items, int x, int y)
{
    DeleteRemovedItems();
    // The place after the selection is read before the selection goes, or every paste
    // would land at the top.
    int p;
    // The point (0, 0) stands for no point: the cues then go after the first selected row, or to
    // the top when nothing is selected, as -1 + 1 is 0. A point that hits no row appends them.
    if (x != 0 || y != 0) {
        p = m_window->RowAtPoint(x, y);
        if (!m_rows.IsRow(p))
            p = m_rows.GetCount();
    } else {
        p = m_rows.GetFirstSelected() + 1;
    }
    m_rows.ClearSelection();
    if (m_rows.HasPlaceholder()) {
        m_rows.DeleteAll();
        m_rows.SetPlaceholder(false);
        p = 0;
    }
    const int count = static_cast<int>(items.size());
    CMainItem* lastInserted = nullptr;
    for (int i = 0; i < count; ++i) {
        // A null entry is passed over but still uses up its place in the numbering.
        if (!items[i])
            continue;
        const int row = p + i;
        items[i]->Index = row;
        for (int existing = 0; existing < m_rows.GetCount(); ++existing) {
            CMainItem* other = m_rows.GetItem(existing);
            if (other && other->Index == row)
                other->Index += count;
        }
        // The plain pointer is kept because the move empties the array entry and sorting may take
        // the cue to another row.
        lastInserted = items[i].get();
        InsertRow(row, std::move(items[i]), true);
    }
    // Numbers are given before sorting, as the default order compares them. During the list's own
    // drag neither is done here.
    if (!m_internalDrag) {
        RenumberRows();
        SortRows();
        m_rows.EnsureVisible(m_rows.FindRowOfItem(lastInserted));
    }
    m_window->SetDocumentModified();
}

void CCueEngine::UpdateRowItem(CMainItem* item, const CMainItem& editedCopy)
{
    if (!item)
        return;
    if (auto* media = dynamic_cast<CMediaItem*>(item))
        media->FreeThumbnails();
    // The row and the name are compared before the clone overwrites the cue; afterwards the old
    // name would be gone and a rename could not be noticed.
    const int row = m_rows.FindRowOfUniqueNumber(item->GetUniqueNumber());
    const bool renamed = item->GetName() != editedCopy.GetName();
    // OnCueUpdated passes the cue as its own copy once the settings are merged into it, and then
    // there is nothing to clone.
    if (&editedCopy != item)
        CloneByArchive(editedCopy, *item);
    if (m_viewMode == CueViewThumbnails && m_rows.IsRow(row))
        m_window->ReplaceThumbnail(m_rows.GetImage(row), *item);
    m_rows.NotifyChanged(row);
    if (renamed && m_sortKey == CueSortName)
        SortRows();
    m_window->SetDocumentModified();
}

void CCueEngine::OnCueUpdated(const CMainItem* cue, std::unique_ptr<CMainItem> editedCopy)
{
    if (!editedCopy)
        return;
    // A copy of anything but the multiple selection's working item belongs to a single row. The
    // null test matters because m_multiItem is null too when there is no such selection.
    if (!cue || cue != m_multiItem.get()) {
        // The row is found by the copy's unique number: the cue it was made from may have
        // left the list meanwhile, and then the copy is simply dropped.
        const int row = m_rows.FindRowOfUniqueNumber(editedCopy->GetUniqueNumber());
        if (CMainItem* item = m_rows.GetItem(row))
            UpdateRowItem(item, *editedCopy);
        return;
    }
    for (CMainItem* item : m_multiItems) {
        if (m_rows.FindRowOfItem(item) < 0)
            continue;   // left the list since the selection was made
        if (auto* media = dynamic_cast<CMediaItem*>(item))
            media->FreeThumbnails();
        // The settings are merged into each cue rather than cloned over it, so one edited copy can
        // serve several different cues.
        editedCopy->MergeSettings(*item, false, 1);
        UpdateRowItem(item, *item);
    }
}

void CCueEngine::RenumberRows()
{
    for (int row = 0; row < m_rows.GetCount(); ++row)
        if (CMainItem* item = m_rows.GetItem(row))
            item->Index = row;
}

void CCueEngine::GetAllItems(CMainItemArray& items) const
{
    for (int row = 0; row < m_rows.GetCount(); ++row)
        if (CMainItem* item = m_rows.GetItem(row))
            items.Add(item);
}

// Null items go last, and two nulls count as equal. Each key uses a strict less-than, as a sort
// needs: names that differ only in case, such as "Intro" and "INTRO", are neither before the
// other.
bool CCueEngine::CompareRows(const CMainItem* item1, const CMainItem* item2, const CCueEngine& engine)
{
    if (!item1 || !item2)
        return item1 && !item2;
    switch (engine.m_sortKey) {
    case CueSortName:
        return item1->GetName().CmpNoCase(item2->GetName()) < 0;
    case CueSortType:
        return item1->GetCueType() < item2->GetCueType();
    case CueSortModified:
        return item1->ModificationTime < item2->ModificationTime;
    default:
        return item1->Index < item2->Index;
    }
}

void CCueEngine::SortRows()
{
    m_rows.Sort([this](const CMainItem* a, const CMainItem* b) { return CompareRows(a, b, *this); });
}

// The engine takes ownership, so a removed cue stays alive until DeleteRemovedItems runs, which
// InsertItems does first of all.
void CCueEngine::AddRemovedItem(std::unique_ptr<CMainItem> item)
{
    if (item)
        m_removed.push_back(std::move(item));
}

void CCueEngine::DeleteRemovedItems()
{
    m_removed.clear();
}

void CCueEngine::SetMultiSelection(std::unique_ptr<CMainItem> working, std::vector<CMainItem*> cues)
{
    m_multiItem = std::move(working);
    m_multiItems = std::move(cues);
}

void CCueEngine::ReleaseMultiSelection()
{
    m_multiItem.reset();
    m_multiItems.clear();
}

// ---- views ----

void CCueEngine::ResetRowImages()
{
    for (int row = 0; row < m_rows.GetCount(); ++row) {
        if (CMainItem* item = m_rows.GetItem(row))
            m_rows.SetImage(row, item->GetIconType());
        m_rows.NotifyChanged(row);
    }
}

void CCueEngine::SetListView()
{
    // Read before the mode is overwritten: only rows coming from Thumbnails view hold picture
    // slots, while List and Icons share the icon types.
    const bool fromThumbnails = m_viewMode == CueViewThumbnails;
    // Emptying the pictures also makes the next SetThumbnailView build them anew, as it does so
    // only when the count is 0.
    m_window->ClearThumbnails();
    m_viewMode = CueViewList;
    m_window->ApplyViewStyle(CueViewList);
    if (fromThumbnails)
        ResetRowImages();
    SortRows();
}

void CCueEngine::SetIconView()
{
    const bool fromThumbnails = m_viewMode == CueViewThumbnails;
    m_window->ClearThumbnails();
    m_viewMode = CueViewIcons;
    m_window->ApplyViewStyle(CueViewIcons);
    if (fromThumbnails)
        ResetRowImages();
    SortRows();
}

void CCueEngine::SetThumbnailView()
{
    m_viewMode = CueViewThumbnails;
    m_window->ApplyViewStyle(CueViewThumbnails);
    // Pictures are made in row order when there are none. Already in this view every row
    // points at its own picture (a row inserted since got its picture at the end of the
    // list), so numbering the images by row again would show other rows' pictures.
    if (m_window->GetThumbnailCount() == 0) {
        for (int row = 0; row < m_rows.GetCount(); ++row) {
            if (CMainItem* item = m_rows.GetItem(row))
                m_rows.SetImage(row, m_window->AddThumbnail(*item));
            m_rows.NotifyChanged(row);
        }
    }
    SortRows();
}

void CCueEngine::ApplyViewMode()
{
    switch (m_viewMode) {
    case CueViewIcons:
        SetIconView();
        break;
    case CueViewThumbnails:
        SetThumbnailView();
        break;
    // Any mode other than icons or thumbnails falls back to the list.
    default:
        SetListView();
        break;
    }
}

bool CCueEngine::OnViewCommand(int id)
{
    switch (id) {
    case ID_VIEW_LIST:
        SetListView();
        return true;
    case ID_VIEW_ICONS:
        SetIconView();
        return true;
    case ID_VIEW_THUMBNAILS:
        SetThumbnailView();
        return true;
    default:
        return false;
    }
}

void CCueEngine::RefreshRowImage(int row)
{
    CMainItem* item = m_rows.GetItem(row);
    // The picture is replaced in the slot the row already points to, so the slots of the other
    // rows stay right.
    if (item && m_viewMode == CueViewThumbnails)
        m_window->ReplaceThumbnail(m_rows.GetImage(row), *item);
    m_rows.NotifyChanged(row);
}
