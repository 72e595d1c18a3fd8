// Drag and drop of a deck's cue list without the window: what a drag of the selection
// does to the rows when it ends, what a drag over the list is offered, where the
// insertion mark stands and what a drop inserts.
#include "firing/CueEngine.h"

#include "model/Item.h"
#include "model/ItemClipboard.h"
#include "model/LoopCommand.h"
#include "model/LoopItem.h"
#include "model/MediaItem.h"
#include "model/ScriptDoc.h"

#include <algorithm>

namespace {

constexpr int kShiftKey = 4;   // the key-state bit of Shift in a drag

// Insert commands a dragged cue kind of the elements deck becomes when the cue type alone
// does not say it.
constexpr int ID_INSERT_VIDEO_FEED = 33357;
constexpr int ID_INSERT_VIDEO_DVD = 33358;
constexpr int ID_INSERT_SOUND_CONTROL = 33383;

bool IsPlaylistKind(int kind)
{
    return kind == CueListVideoPlaylist || kind == CueListSoundPlaylist;
}

CLoopItem* AsJump(CMainItem* cue)
{
    auto* loop = dynamic_cast<CLoopItem*>(cue);
    return loop && loop->ControlType == ControlScript ? loop : nullptr;
}

} // namespace

bool IsPlaylistDropCue(const CMainItem* cue)
{
    if (!cue)
        return false;
    const int type = cue->GetCueType();
    return type == CueTypeVideo || type == CueTypeAnimation || type == CueTypeSound || type == CueTypeSoundControl;
}

int CCueEngine::CueKindDropCommand(const CMainItem& cue)
{
    const int type = cue.GetCueType();
    if (type == CueTypeVideo) {
        if (const auto* media = dynamic_cast<const CMediaItem*>(&cue)) {
            if (media->Foreground.SourceType == kSourceCapture)
                return ID_INSERT_VIDEO_FEED;
            if (media->Foreground.SourceType == kSourceDvd)
                return ID_INSERT_VIDEO_DVD;
        }
    }
    if (type == CueTypeSoundControl)
        return ID_INSERT_SOUND_CONTROL;
    return type;
}

// ---- dragging out ----

void CCueEngine::NoteDragTargets(const std::vector<std::unique_ptr<CMainItem>>& cues)
{
    m_dragTargets.clear();
    // A target names a cue by unique number: one of the dropped copies first (their
    // numbers are still those of the rows they came from), else a row of the list.
    auto find = [&](int32_t target) -> CMainItem* {
        if (target < 0)
            return nullptr;
        for (const auto& cue : cues)
            if (cue && cue->UniqueNumber == target)
                return cue.get();
        return m_rows.GetItem(m_rows.FindRowOfUniqueNumber(target));
    };
    for (const auto& cue : cues)
        if (CLoopItem* loop = AsJump(cue.get()))
            m_dragTargets.push_back({loop, find(loop->Go), find(loop->GoLast)});
}

void CCueEngine::ResolveDragTargets()
{
    for (const DragTarget& t : m_dragTargets) {
        if (m_rows.FindRowOfItem(t.loop) < 0)
            continue;
        if (const int row = m_rows.FindRowOfItem(t.go); row >= 0)
            t.loop->Go = row;
        if (const int row = m_rows.FindRowOfItem(t.goLast); row >= 0)
            t.loop->GoLast = row;
    }
    m_dragTargets.clear();
}

bool CCueEngine::BeginDragSelection(CMainItemArray& cues)
{
    if (m_rows.HasPlaceholder() || m_rows.GetSelectedCount() == 0)
        return false;
    m_savedRows.clear();
    m_rows.SaveSelection(m_savedRows);
    m_rows.GetSelectedItems(cues);
    return !cues.IsEmpty();
}

int CCueEngine::OnBeginDrag(const CMainItemArray& cues)
{
    m_internalDrag = true;
    m_ownDropEffect = -1;
    int effect = m_window->RunCueDrag(cues, !m_window->IsDeckLocked());
    // A drop into this list decided itself (the drop menu's choice among them): the
    // window system reports what the pointer was last offered.
    if (m_ownDropEffect >= 0)
        effect = m_ownDropEffect;
    if (effect == CueDropMove) {
        DeleteRemovedItems();
        // The moved cues are freed with their rows: the cue properties box and the
        // multi-selection must not keep them.
        std::sort(m_savedRows.begin(), m_savedRows.end());
        for (int row : m_savedRows) {
            const CMainItem* cue = m_rows.GetItem(row);
            if (!cue)
                continue;
            m_window->CloseCueProperties(cue);
            std::erase(m_multiItems, cue);
        }
        for (auto it = m_savedRows.rbegin(); it != m_savedRows.rend(); ++it)
            m_rows.Delete(*it);
        RenumberRows();
        ResolveDragTargets();
        m_rows.Sort([](const CMainItem*, const CMainItem*) { return false; });
        m_window->SetDocumentModified();
        DeleteRemovedItems();
    } else if (effect == CueDropCopy) {
        // The copies went in without new numbers (as a move's do): the list is numbered
        // again so no two rows share one.
        RenumberRows();
    }
    m_internalDrag = false;
    m_ownDropEffect = -1;
    m_dragTargets.clear();
    m_savedRows.clear();
    return effect;
}

// ---- dropping in ----

int CCueEngine::OnDragEnter(const CueDragState& drag, int keyState)
{
    if (m_window->IsDeckLocked())
        return CueDropNone;
    if (!m_internalDrag) {
        m_savedRows.clear();
        m_rows.SaveSelection(m_savedRows);
        m_rows.ClearSelection();
    }
    m_dragKeyState = keyState;
    return OnDragOver(drag, keyState);
}

int CCueEngine::OnDragOver(const CueDragState& drag, int keyState)
{
    if (m_window->IsDeckLocked() || (m_internalDrag && m_sortKey != CueSortNumber))
        return CueDropNone;
    // Another program's files are named only at the drop; they are judged there.
    if (drag.hasFiles && drag.filesKnown && !CanAcceptDroppedFiles(drag.files, m_deckKind))
        return CueDropNone;
    if (drag.overFileCombo) {
        // The file combo takes a script file, which it opens.
        const bool script = drag.filesKnown ? drag.files.size() == 1 && IsScriptFile(drag.files.front())
                                            : drag.hasFiles;
        return script ? CueDropCopy : CueDropNone;
    }
    if (!drag.inListWindow || (!drag.hasFiles && !drag.hasCues))
        return CueDropNone;
    if (!drag.inListClient)
        return CueDropNone;
    const int row = drag.hitRow;
    if (!m_internalDrag && IsPlaylistKind(m_deckKind) && !drag.hasFiles && drag.cues) {
        const bool any = std::any_of(drag.cues->begin(), drag.cues->end(), [](const CItem* entry) {
            return IsPlaylistDropCue(dynamic_cast<const CMainItem*>(entry));
        });
        if (!any)
            return CueDropNone;
    }
    if (m_internalDrag && m_rows.IsSelected(row)) {
        SetInsertMark(kNoInsertMark);
        return CueDropNone;
    }
    SetInsertMark(m_rows.IsRow(row) ? row : -1);
    const bool shift = (keyState & kShiftKey) != 0;
    if (m_internalDrag)
        return shift ? CueDropCopy : CueDropMove;
    return shift ? CueDropMove : CueDropCopy;
}

void CCueEngine::OnDragLeave()
{
    SetInsertMark(kNoInsertMark);
    if (!m_internalDrag)
        m_rows.RestoreSelection(m_savedRows);
}

void CCueEngine::CancelDrop()
{
    OnDragLeave();
    if (m_internalDrag)
        m_ownDropEffect = CueDropNone;
}

bool CCueEngine::OnDrop(std::vector<std::unique_ptr<CMainItem>> cues, const wxString& scriptPath, int effect, int x,
                        int y, bool onFileCombo)
{
    DeleteRemovedItems();
    ExpandSectionsInArray(cues);
    if (!scriptPath.empty()) {
        const int answer = onFileCombo ? kDropOpenScript : m_window->AskOpenOrCopyScript();
        if (answer == kDropOpenScript) {
            if (!m_window->OpenDeckFile(scriptPath, true)) {
                // A file that cannot be read leaves the list as it was, selection included.
                OnDragLeave();
                return false;
            }
            SetInsertMark(kNoInsertMark);
            m_savedRows.clear();
            return true;
        }
        bool read = false;
        if (answer == kDropCopyScript) {
            CScriptDoc script(true);
            if (script.OnOpenDocument(scriptPath)) {
                for (CItem* entry : script.Cues)
                    cues.emplace_back(static_cast<CMainItem*>(entry));
                // The cues now belong to the drop.
                script.Cues.RemoveAll();
                ExpandSectionsInArray(cues);
                read = true;
            }
        }
        if (!read) {
            OnDragLeave();
            return false;
        }
    } else if (onFileCombo) {
        OnDragLeave();
        return false;
    }

    if (!m_internalDrag && IsPlaylistKind(m_deckKind))
        std::erase_if(cues, [](const std::unique_ptr<CMainItem>& cue) { return !IsPlaylistDropCue(cue.get()); });
    const int target = m_insertMark < 0 ? m_rows.GetCount() : m_insertMark;
    SetInsertMark(kNoInsertMark);
    const int count = static_cast<int>(cues.size());
    if (m_internalDrag) {
        m_ownDropEffect = effect;
        // The drag carried its loop targets as unique numbers (as any cue leaving the list).
        NoteDragTargets(cues);
        // The rows a move deletes afterwards are pushed down by the inserted ones.
        for (int& row : m_savedRows)
            if (row >= target)
                row += count;
        // A copy within the list is a new cue: it must not share its unique number.
        if (effect == CueDropCopy)
            for (auto& cue : cues)
                if (cue)
                    cue->UniqueNumber = m_uniqueCounter++;
    } else {
        m_rows.ClearSelection();
        m_savedRows.clear();
    }

    const int kind = m_window->GetCueKindDropState();
    if (kind != kNoCueKindDrop && !cues.empty()) {
        const int command = cues.front() ? CueKindDropCommand(*cues.front()) : kind;
        cues.clear();
        InsertFileCues(command, x, y);
    }
    if (m_internalDrag) {
        InsertItems(std::move(cues), x, y);
        // A move's loop targets are rows once the dragged rows are gone.
        if (effect != CueDropMove)
            ResolveDragTargets();
    }
    else
        // Cues from outside name their loop targets by unique number (the script's way).
        InsertScriptCues(std::move(cues), x, y);
    return true;
}

void CCueEngine::FollowScrolledDrag(int hitRow)
{
    if (m_internalDrag && m_rows.IsSelected(hitRow))
        hitRow = kNoInsertMark;
    else if (!m_rows.IsRow(hitRow))
        hitRow = kInsertMarkAtEnd;
    // The marked row may be the same one, now at another place in the list.
    SetInsertMark(kNoInsertMark);
    SetInsertMark(hitRow);
}

void CCueEngine::SetInsertMark(int row)
{
    if (m_sortKey != CueSortNumber || row == m_insertMark)
        return;
    m_window->ShowInsertMark(m_insertMark, row);
    m_insertMark = row;
    if (m_deckKind == CueListSoundPlaylist)
        m_window->StartDragScrollTimer();
}
