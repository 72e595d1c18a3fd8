// Reconciling one lyric cue with its song's library record: the state the library code
// puts together for the cue (the cue, the record's copy, whether the cue may change) and
// the rule that lets the newer of the two win.
#pragma once

#include <functional>

class CLyricItem;

class CUpdateLyricDialog {
public:
    // Newer wins: an older cue takes the record's content (unless it must be kept), a
    // newer cue is saved to the library (unless the library is locked) and its other
    // copies follow. True only when the cue itself changed.
    bool SynchronizeWithMoreRecent();

    CLyricItem* CueSong = nullptr;
    CLyricItem* LibrarySong = nullptr;
    // Non-zero when the cue must not be replaced by the library's version.
    int KeepCue = 0;
};

// Brings every lyric cue of the song up to date after the song was saved; installed by
// the application (none: the other copies stay as they are).
void SetUpdateSongEverywhereHandler(std::function<void(const CLyricItem& song)> handler);
