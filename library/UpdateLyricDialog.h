// Reconciling one lyric cue with its song's library record: the state the library code
// puts together for the cue (the cue, the record's copy, whether the cue may change) and
// the rule that lets the newer of the two win.
#pragma once

#include <wx/string.h>

#include <functional>

class CLyricItem;

class IReconcileLibrary;

class CUpdateLyricDialog {
public:
    // Answers of a pass: 1 refresh the cue, 2 update the record, 3 add a record, 5 ignore.
    enum : int { AnswerNone = 0, AnswerRefresh = 1, AnswerUpdate = 2, AnswerAdd = 3, AnswerIgnore = 5 };

    virtual ~CUpdateLyricDialog() = default;

    // Newer wins: an older cue takes the record's content (unless it must be kept), a
    // newer cue is saved to the library (unless the library is locked) and its other
    // copies follow. True only when the cue itself changed.
    bool SynchronizeWithMoreRecent();
    // One of the answers 1-3 for the current cue; true when the cue itself changed. A
    // confirmation is asked first where the other side is newer (unless noConfirm or an
    // answer is remembered); with endDialog the shown dialog ends (OK when changed).
    bool ApplyChoice(int answer, bool endDialog, bool noConfirm);

    CLyricItem* CueSong = nullptr;
    const CLyricItem* LibrarySong = nullptr;
    // Non-zero when the cue must not be replaced by the library's version.
    int KeepCue = 0;
    // Where the cue is ("Script", "Cues", ...), shown above the message.
    wxString Location;
    // The answer that holds for the rest of the pass (AnswerNone: ask).
    int RememberedAnswer = AnswerNone;
    // "Process all similar differences in this file this way" is ticked.
    bool ProcessAll = false;
    // A cue added to the library without asking: the song finders show it.
    wxString AddedTitle, AddedSongId;

    // The window's parts; without a window nobody is asked and nothing is added.
    // Shows the dialog for CueSong and LibrarySong; true when it ended with OK.
    virtual bool RunModal() { return false; }
    // Yes/No with the question icon; true for Yes.
    virtual bool Confirm(const wxString& text, const wxString& caption);
    virtual void EndModal(bool) {}
    // The multiple-copies question for the song; true for Yes.
    virtual bool AskApplyToAllCopies(const CLyricItem& cue);
    // A cue without a record: asks whether to add it (the new-song dialog); true when the
    // cue changed.
    virtual bool PromptSaveToLibrary(CLyricItem&, bool /*makeUniqueId*/) { return false; }
};

// Compares the cue with its song's library record (the copy given, or the record found by
// title and song id) and, by the synchronize setting (0 newer wins, 1 ask, 2 leave),
// brings one side up to date. version: the form of the script holding the cue (40 now);
// addOldAsNew: a cue of a 2.5 script whose song exists gets a song id of its own. True
// when the cue itself changed.
bool UpdateLyricCueAgainstLibrary(CUpdateLyricDialog& dialog, IReconcileLibrary& library, CLyricItem& cue,
                                  const CLyricItem* copy, int version, bool addOldAsNew, bool cueLocked, int synchronize);

// Brings every lyric cue of the song up to date after the song was saved; installed by
// the application (none: the other copies stay as they are).
void SetUpdateSongEverywhereHandler(std::function<void(const CLyricItem& song)> handler);
