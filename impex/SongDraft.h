// A song being read from a file, and its storing into the song library: what the readers
// of song text, ChordPro, song-search text and USR files share.
#pragma once

#include "impex/ImportExportEngine.h"
#include "library/LyricStanzaEditing.h"

#include <optional>

class CImportRun;

struct CSongDraft {
    wxString title, author, copyright, songId, ccli, hymnal, notes, themes, playOrder, groups, cueName;
    CStanzaList stanzas;
    std::optional<CStanza> current;
    int counters[12];
    // "V1,C1," as the stanzas close.
    wxString generatedPlayOrder;

    explicit CSongDraft(int counterStart = 1) : m_counterStart(counterStart) { Reset(); }
    void Reset();
    // The current stanza joins the list.
    void FlushCurrent();

private:
    int m_counterStart;
};

// The play-order entry of a closed stanza: its type's first letter ("r" Reprise,
// "X" Reading) and number, and a comma.
wxString PlayOrderEntry(int type, int number);

enum class DraftPlayOrder {
    // Stanza order.
    Stanzas,
    // The file's text, or the stanza order without one.
    FileText,
    // The file's text, else the generated one, else the stanza order.
    FileOrGenerated,
};

struct DraftStoreOptions {
    DraftPlayOrder playOrder = DraftPlayOrder::FileText;
    bool useFileGroups = true;
    bool useRunGroups = true;
    bool useNotesAndHymnal = true;
};

// What a song from a file may hold: a longer lyric line is broken into lines of at most
// kMaxLyricLine characters (library/LyricStanzaEditing.h, as every song the library
// stores), and the lyrics beyond kMaxStanzaText characters of a stanza or kMaxSongText
// characters of a song are left out. A song's pages are laid out when it is stored, and
// that work grows with the length of its stanzas.
constexpr size_t kMaxStanzaText = 8000;
constexpr size_t kMaxSongText = 32000;
// Brings the draft's stanzas within those limits; true when anything was changed.
bool LimitLyrics(CSongDraft& draft);

enum class DraftStored { Stored, Refused, Failed };

// Stores the draft as one song (its rows, themes, groups, stanzas and cue) inside a
// savepoint of the run's batch, then lists it and steps the progress. A song whose rows
// cannot be written is undone and listed as failed. The stored record is put in *record,
// its cue document written (without one, the document may follow with the batch).
// Database errors raise COLEDBException (the song's rows undone).
DraftStored StoreSongDraft(CImportExportEngine& engine, CImportRun& run, CSongDraft& draft,
                           const DraftStoreOptions& options, int* record = nullptr);
