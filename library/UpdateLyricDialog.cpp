/*
 * Settles which side gives way when a lyric cue and its library record carry different
 * modification times. UpdateLyricCueAgainstLibrary finds the record, fills the dialog object's
 * CueSong, LibrarySong and KeepCue, then lets the newer side win or an answer decide.
 * SynchronizeWithMoreRecent and ApplyChoice work on those fields, so they must be set first.
 * RememberedAnswer stays in the dialog object and so carries over to the next cue handled with it.
 */
#include "library/UpdateLyricDialog.h"

#include "base/GlobalHelpers.h"
#include "library/Reconcile.h"
#include "library/SongLibrary.h"
#include "library/SongLoadSave.h"
#include "library/SongTable.h"
#include "model/ItemFactory.h"
#include "model/LyricItem.h"
#include "platform/MessageBox.h"

#include <memory>

namespace {

// The handler is built on the first call, so it can be installed at any point of start-up. It is
// empty until then, and calling an empty std::function throws, hence the test before each call.
std::function<void(const CLyricItem&)>& UpdateEverywhere()
{
    static std::function<void(const CLyricItem&)> handler;
    return handler;
}

} // namespace

void SetUpdateSongEverywhereHandler(std::function<void(const CLyricItem& song)> handler)
{
    UpdateEverywhere() = std::move(handler);
}

bool CUpdateLyricDialog::SynchronizeWithMoreRecent()
{
    if (!CueSong || !LibrarySong)
        return false;
    const int64_t cueTime = CueSong->ModificationTime;
    const int64_t libraryTime = LibrarySong->ModificationTime;
    // Equal times match neither branch and leave both sides alone.
    if (cueTime < libraryTime) {
        // Only the replacement is held back: a kept cue that is newer still goes to the library
        // below.
        if (KeepCue)
            return false;
        CloneByArchive(*LibrarySong, *CueSong);
        return true;
    }
    // The order matters: a locked library is not written to, and the other copies follow only
    // after a successful save.
    if (cueTime > libraryTime && !TheSongLibrary().IsLocked() && SaveSongToLibrary(*CueSong, false) &&
        UpdateEverywhere())
        UpdateEverywhere()(*CueSong);
    return false;
}

namespace {

constexpr unsigned kStrReplaceRecord = 51742;
constexpr unsigned kStrReplaceRecordText = 51743;
constexpr unsigned kStrReplaceCue = 51744;
constexpr unsigned kStrReplaceCueText = 51745;
constexpr unsigned kStrMultipleCopies = 67800;
constexpr unsigned kStrMultipleCopiesText = 67801;

// Whatever the box returns other than IDYES counts as No, so the caller's replacement does not go
// ahead.
bool AskYesNo(const wxString& text, const wxString& caption)
{
    MessageBoxRequest box;
    box.text = text;
    box.caption = caption;
    box.type = MB_YESNO | MB_ICONQUESTION;
    return PlatformMessageBox(box) == IDYES;
}

} // namespace

bool CUpdateLyricDialog::Confirm(const wxString& text, const wxString& caption)
{
    return AskYesNo(text, caption);
}

bool CUpdateLyricDialog::AskApplyToAllCopies(const CLyricItem& cue)
{
    return AskYesNo(FormatResString(kStrMultipleCopiesText, {cue.SongTitle, cue.SongID}),
                    LoadResString(kStrMultipleCopies));
}

// Without a cue nothing is applied or remembered, yet the dialog still ends when endDialog is set.
bool CUpdateLyricDialog::ApplyChoice(int answer, bool endDialog, bool noConfirm)
{
    bool changed = false;
    bool done = CueSong != nullptr;
    // Taken before the end of the method sets RememberedAnswer, so the answer that starts a
    // remembered series is itself still confirmed.
    const bool remembered = RememberedAnswer != AnswerNone;
    if (done && answer == AnswerRefresh) {
        const bool cueNewer = LibrarySong && CueSong->ModificationTime > LibrarySong->ModificationTime;
        if (!LibrarySong || (!remembered && !noConfirm && cueNewer &&
                             !Confirm(LoadResString(kStrReplaceCueText), LoadResString(kStrReplaceCue)))) {
            done = false;
        } else {
            // The cue keeps its own number while it takes over the record's content.
            const int32_t unique = CueSong->UniqueNumber;
            CloneByArchive(*LibrarySong, *CueSong);
            CueSong->UniqueNumber = unique;
            changed = true;
        }
    } else if (done && answer == AnswerUpdate) {
        const bool recordNewer = LibrarySong && LibrarySong->ModificationTime > CueSong->ModificationTime;
        if (TheSongLibrary().IsLocked() ||
            (!remembered && recordNewer &&
             !Confirm(LoadResString(kStrReplaceRecordText), LoadResString(kStrReplaceRecord)))) {
            done = false;
        } else if (SaveSongToLibrary(*CueSong, false) && UpdateEverywhere()) {
            UpdateEverywhere()(*CueSong);
        }
    } else if (done && answer == AnswerAdd) {
        changed = !TheSongLibrary().IsLocked() && PromptSaveToLibrary(*CueSong, true);
    }
    // A refusal, a missing side or a locked update clears done, so that answer is not carried to
    // other cues. AnswerIgnore matches no branch above and can be remembered.
    if (done && RememberedAnswer == AnswerNone && ProcessAll)
        RememberedAnswer = answer;
    if (endDialog)
        EndModal(changed);
    return changed;
}

bool UpdateLyricCueAgainstLibrary(CUpdateLyricDialog& dialog, IReconcileLibrary& library, CLyricItem& cue,
                                  const CLyricItem* copy, int version, bool addOldAsNew, bool cueLocked, int synchronize)
{
    std::unique_ptr<CLyricItem> loaded;
    const CLyricItem* record = copy;
    if (!copy) {
        // Needed only for the lookup: a caller that passes a copy skips this test.
        if (!library.IsWritable() || (cue.SongTitle.empty() && cue.SongID.empty()))
            return false;
        loaded = std::make_unique<CLyricItem>();
        const SongLoad load = library.LoadSong(cue.SongTitle, cue.SongID, *loaded, false);
        if (load != SongLoad::Loaded) {
            if (load == SongLoad::NoRecord) {
                // No record of the song.
                if (synchronize == 0) {
                    if (library.SaveSong(cue)) {
                        dialog.AddedTitle = cue.SongTitle;
                        dialog.AddedSongId = cue.SongID;
                    }
                    return false;
                }
                // Setting 2 stops at the comparison, so nobody is asked.
                return synchronize == 1 && dialog.PromptSaveToLibrary(cue, false);
            }
            return false;   // a record that cannot be read is left alone
        }
        if (addOldAsNew && version < 30) {
            // A cue of a 2.5 script beside an existing song becomes a song of its own.
            cue.SongID = MakeUniqueSongID(cue.SongID, false, true);
            if (library.SaveSong(cue)) {
                dialog.AddedTitle = cue.SongTitle;
                dialog.AddedSongId = cue.SongID;
            }
            // True even when the save fails, because the cue already has its new id.
            return true;
        }
        record = loaded.get();
    }
    // Equal times count as the same content; the dialog's fields are not touched.
    if (cue.ModificationTime == record->ModificationTime)
        return false;
    dialog.CueSong = &cue;
    dialog.LibrarySong = record;
    dialog.KeepCue = cueLocked ? 1 : 0;
    bool changed = false;
    if (synchronize == 2) {
        changed = false;
    } else if (synchronize == 1 || version < 40) {
        if (dialog.RememberedAnswer == CUpdateLyricDialog::AnswerIgnore) {
            changed = false;
        } else if (dialog.RememberedAnswer != CUpdateLyricDialog::AnswerNone) {
            changed = dialog.ApplyChoice(dialog.RememberedAnswer, false, false);
        } else if (!copy) {
            changed = dialog.RunModal();
        } else if (dialog.AskApplyToAllCopies(cue)) {
            // This copy goes by the newer side; later cues handled with the same dialog take the
            // refresh through ApplyChoice, unconfirmed.
            dialog.RememberedAnswer = CUpdateLyricDialog::AnswerRefresh;
            changed = dialog.SynchronizeWithMoreRecent();
        } else {
            dialog.RememberedAnswer = CUpdateLyricDialog::AnswerIgnore;
        }
    } else {
        changed = dialog.SynchronizeWithMoreRecent();
    }
    // The temporary copy goes with this call: the dialog does not keep pointing at it.
    if (loaded) {
        dialog.LibrarySong = nullptr;
    }
    return changed;
}
