/*
 * Compares lyric cues with the song library and brings them into step, through callbacks for the
 * script, the decks and the panic items. A song change is either counted and then updated under
 * one dialog, or, in reconcile mode 1, passed on to the reconcile run. That run collects the cues
 * first, then resolves them silently or picks a dialog mode. Both paths do nothing while the
 * library is closed or the option says never.
 */
#include "app/SongSync.h"

#include "model/LyricItem.h"
#include "base/GlobalHelpers.h"

namespace {

constexpr int CUE_TYPE_LYRIC = 5;

wxString Caption(unsigned id, const char* english)
{
    const wxString text = LoadResString(id);
    // Falls back to the English text when the resource is missing or empty.
    return text.empty() ? wxString(english) : text;
}

// Ends the wait cursor on each way out of a scope, early returns included. It keeps a reference to
// the callback, which must outlive the object, and is not copyable so that the end is signalled
// once.
class WaitCursor {
public:
    explicit WaitCursor(const std::function<void(bool)>& cursor) : m_cursor(cursor)
    {
        if (m_cursor)
            m_cursor(true);
    }
    ~WaitCursor()
    {
        if (m_cursor)
            m_cursor(false);
    }
    WaitCursor(const WaitCursor&) = delete;
    WaitCursor& operator=(const WaitCursor&) = delete;

private:
    const std::function<void(bool)>& m_cursor;
};

} // namespace

bool PanicItemMatchesSong(const CMainItem* item, const CLyricItem* song)
{
    // Besides filtering, this test is what makes the cast to CLyricItem below valid.
    if (!item || item->GetCueType() != CUE_TYPE_LYRIC)
        return false;
    if (!song)
        return true;
    const auto* lyric = static_cast<const CLyricItem*>(item);
    // Title and ID must both agree; the same title under another ID is a different song.
    return lyric->SongTitle == song->SongTitle && lyric->SongID == song->SongID;
}

bool CSongSynchronizer::CanUpdateSongCues() const
{
    return LibraryOpen() && Synchronize() != SYNCHRONIZE_NEVER;
}

std::vector<CMainItem*> CSongSynchronizer::PanicItems() const
{
    return m_parts.panicItems ? m_parts.panicItems() : std::vector<CMainItem*>{};
}

void CSongSynchronizer::UpdateSongEverywhere(const CLyricItem* song, int flag, int* answer)
{
    if (!CanUpdateSongCues() || !m_parts.hasMainWindow || !m_parts.hasMainWindow())
        return;
    if (m_reconcileMode == 1) {
        // A null song leaves the list empty, which makes ReconcileSongs look at the differences of
        // every group.
        std::vector<CMainItem*> list;
        if (song)
            list.push_back(const_cast<CLyricItem*>(song));
        ReconcileSongs(list, false);
        return;
    }
    if (!m_parts.makeUpdateDialog)
        return;
    WaitCursor wait(m_parts.waitCursor);
    ILyricCueHolder* script = m_parts.scriptView ? m_parts.scriptView() : nullptr;
    ILyricCueHolder* deck = m_parts.cueDeck ? m_parts.cueDeck() : nullptr;
    const std::vector<CMainItem*> panic = PanicItems();

    UpdateLyricDialogSetup setup;
    setup.song = song;
    setup.flag = flag;
    setup.templateId = song ? IDD_RECONCILE_LYRIC_CUE : IDD_RECONCILE_LYRIC_CUES;
    // The counts are complete before the dialog is made, because the setup is handed to its
    // factory.
    if (script)
        setup.scriptCount = script->CompareLyricCuesWithLibrary(song);
    if (deck)
        setup.deckCount = deck->CompareLyricCuesWithLibrary(song);
    for (CMainItem* item : panic)
        if (PanicItemMatchesSong(item, song) && m_parts.compareLyricWithLibrary &&
            m_parts.compareLyricWithLibrary(*static_cast<CLyricItem*>(item)))
            ++setup.panicCount;

    std::unique_ptr<IUpdateLyricDialog> dialog = m_parts.makeUpdateDialog(setup);
    if (!dialog)
        return;
    // The caller's stored answer goes in before the first update and is read back after the last,
    // so it can be carried from one call to the next.
    if (answer)
        dialog->SetAnswer(*answer);
    // Script, deck and panic items share this one dialog, in this order.
    if (script)
        script->UpdateLyricCues(song, *dialog, Caption(190, "Script"));
    if (deck)
        deck->UpdateLyricCues(song, *dialog, Caption(6960, "Cues"));
    for (CMainItem* item : panic) {
        if (!PanicItemMatchesSong(item, song) || !m_parts.updateLyricCueAgainstLibrary)
            continue;
        if (m_parts.updateLyricCueAgainstLibrary(*static_cast<CLyricItem*>(item), *dialog,
                                                 Caption(41766, "Panic Button")) &&
            m_parts.showChangedItem)
            m_parts.showChangedItem(item);
    }
    if (answer)
        *answer = dialog->GetAnswer();
    // Waits until the updates are finished, so the finders search again once.
    if (dialog->HasSearchToRepeat() && m_parts.requeryAllSongFinders)
        m_parts.requeryAllSongFinders();
}

void CSongSynchronizer::ReconcileSongs(const std::vector<CMainItem*>& cues, bool ask)
{
    if (!CanUpdateSongCues() || !m_parts.makeReconcileData)
        return;
    std::unique_ptr<IReconcileData> data = m_parts.makeReconcileData();
    if (!data)
        return;
    if (ILyricCueHolder* script = m_parts.scriptView ? m_parts.scriptView() : nullptr)
        script->AddLyricCuesToReconcile(*data);
    if (ILyricCueHolder* deck = m_parts.cueDeck ? m_parts.cueDeck() : nullptr)
        deck->AddLyricCuesToReconcile(*data);
    if (m_parts.addQuickLyricsCues)
        m_parts.addQuickLyricsCues(*data);
    const std::vector<CMainItem*> panic = PanicItems();
    // Empty places are skipped but still count in the rank, so the owner index tells the position:
    // the item at rank 2 gets 4 + 2 = 6.
    for (size_t rank = 0; rank < panic.size(); ++rank)
        if (panic[rank] && panic[rank]->GetCueType() == CUE_TYPE_LYRIC)
            data->AddCue(panic[rank], OWNER_PANIC_ITEM + static_cast<int>(rank));

    // Without ask, the automatic rule resolves the collected groups with no dialog, and cues is
    // not looked at. The Reconcile command passes ask as true and gets past this.
    if (!ask && Synchronize() == SYNCHRONIZE_AUTOMATIC) {
        WaitCursor wait(m_parts.waitCursor);
        data->ResolveGroups();
        return;
    }
    int mode;
    // Given cues win over ask: their songs are marked and just those groups are tested. Without
    // cues, a run that was not asked for ends silently when nothing differs, while a requested one
    // still opens the dialog with mode 2.
    if (!cues.empty()) {
        data->MarkScriptSongs(cues);
        if (!data->HasDifferences(1))
            return;
        mode = 0;
    } else if (!ask) {
        if (!data->HasDifferences(0))
            return;
        mode = 1;
    } else {
        mode = data->HasDifferences(0) ? 1 : 2;
    }
    if (m_parts.runReconcileDialog)
        m_parts.runReconcileDialog(*data, mode);
}
