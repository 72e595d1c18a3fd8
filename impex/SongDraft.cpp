/*
 * Gathers one song from a reader as a draft, trims it and writes it to the song library inside one
 * savepoint. Readers fill the fields, and a finished stanza joins the list through FlushCurrent.
 * StoreSongDraft asks about duplicates before it writes, then ties themes, groups, stanzas and
 * play order to the record number it got from the Songs row. LimitLyrics flushes the open stanza
 * too, so it has to run before the stanza rows are written.
 */
#include "impex/SongDraft.h"

#include "impex/ImportRun.h"
#include "impex/SongTextFile.h"
#include "library/LyricStanzaEditing.h"
#include "library/OleDb.h"
#include "library/SongLibrary.h"
#include "library/SongLoadSave.h"
#include "library/SongTable.h"
#include "model/LyricItem.h"

#include <algorithm>

void CSongDraft::Reset()
{
    title.clear();
    author.clear();
    copyright.clear();
    songId.clear();
    ccli.clear();
    hymnal.clear();
    notes.clear();
    themes.clear();
    playOrder.clear();
    groups.clear();
    cueName.clear();
    stanzas.clear();
    current.reset();
    // Counting restarts at the value given to the constructor, so a draft reused for the next song
    // numbers its stanzas like a new one.
    for (int& counter : counters) counter = m_counterStart;
    generatedPlayOrder.clear();
}

void CSongDraft::FlushCurrent()
{
    // Without an open stanza nothing is added, so a second call in a row does no harm.
    if (current) stanzas.push_back(*current);
    current.reset();
}

wxString PlayOrderEntry(int type, int number)
{
    wxString letter;
    // Type 10 with number 2 gives "X2,"; a type outside 0 to 11 falls back to V, so type 12 with
    // number 3 gives "V3,".
    if (type == 9)
        letter = "r";
    else if (type == 10)
        letter = "X";
    else
        letter = type >= 0 && type < 12 ? songtext::StanzaName(type).Left(1) : wxString("V");
    return wxString::Format("%s%d,", letter, number);
}

bool LimitLyrics(CSongDraft& draft)
{
    draft.FlushCurrent();
    bool changed = false;
    size_t total = 0;
    for (CStanza& stanza : draft.stanzas) {
        // The inner min keeps the unsigned subtraction from wrapping should total pass the song
        // limit. With total at 30000 a stanza keeps at most 2000 characters; from 32000 on it is
        // emptied but stays in the list.
        const size_t room = std::min(kMaxStanzaText, kMaxSongText - std::min(total, kMaxSongText));
        if (stanza.text.length() > room) {
            stanza.text.Truncate(room);
            changed = true;
        }
        changed |= BreakLongLyricLines(stanza.text);
        total += stanza.text.length();
    }
    return changed;
}

DraftStored StoreSongDraft(CImportExportEngine& engine, CImportRun& run, CSongDraft& draft,
                           const DraftStoreOptions& options, int* storedRecord)
{
    // The id as the file gave it is kept for the result lists, because the stored one may differ
    // by the end.
    const wxString sourceId = draft.songId;
    wxString songId = draft.songId;
    if (!engine.CheckDuplicate(draft.title, songId, true)) return DraftStored::Refused;

    CDbSession& library = TheSongLibrary().SongLibrarySession;
    // A song is written whole or not at all: its rows are a savepoint of the run's batch.
    CLocalTransaction song(library);
    // Its search rows are made once, after its rows and its document are written: with
    // the other songs of the run's batch when it commits, or now.
    CSongSaveBatch searchRows(library);
    searchRows.WriteDocumentsThrough(run.DocumentWriter());
    const int record =
        InsertSongRecord(songId, draft.title, draft.author, draft.copyright, draft.ccli,
                         options.useNotesAndHymnal ? draft.notes : wxString(),
                         options.useNotesAndHymnal ? draft.hymnal : wxString(), 0, 0, 0, wxString());
    // Leaving before Commit undoes the savepoint, here and after failed stanza rows.
    if (record < 0) {
        engine.AddFailedLine(draft.title, sourceId);
        return DraftStored::Failed;
    }
    searchRows.Add(record);
    ImportSongThemes(record, draft.themes);
    if (options.useFileGroups) engine.AddSongToGroupList(record, draft.groups);
    if (options.useRunGroups) engine.AddSongToGroupList(record, engine.GroupNames);

    if (LimitLyrics(draft)) run.NoteShortenedLyrics();
    wxString order;
    if (options.playOrder != DraftPlayOrder::Stanzas) order = draft.playOrder;
    if (order.empty() && options.playOrder == DraftPlayOrder::FileOrGenerated) order = draft.generatedPlayOrder;
    const bool rows = order.empty()
                          ? engine.InsertStanzaRows(record, draft.stanzas, true)
                          : engine.InsertStanzaRows(record, draft.stanzas, false) &&
                                engine.ParsePlayOrderText(record, order);
    if (!rows) {
        engine.AddFailedLine(draft.title, sourceId);
        return DraftStored::Failed;
    }

    // The song's cue document is made from its rows now, as the library would on first use.
    CLyricItem item;
    if (LoadFromSongLibrary(item, library, record, true, true, &searchRows) && !draft.cueName.empty() &&
        draft.cueName != draft.title) {
        item.SetTitle(draft.cueName);
        SaveSongToLibrary(item, false, &searchRows);
    }
    // Finish is called only when the run does not take the record over, and before Commit, so that
    // the search rows belong to the same savepoint.
    if (!run.DeferSearchRows(record)) searchRows.Finish();
    song.Commit();
    // A caller given the record reads the song back: its document is written first.
    if (storedRecord)
        run.WriteAllDocuments();
    else
        run.WriteReadyDocuments();
    engine.AddImportedLine(draft.title, sourceId, songId);
    if (storedRecord) *storedRecord = record;
    run.SongStored(record);
    run.UpdateProgress();
    return DraftStored::Stored;
}
