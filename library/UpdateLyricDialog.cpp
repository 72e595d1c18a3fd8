#include "library/UpdateLyricDialog.h"

#include "library/SongLibrary.h"
#include "library/SongLoadSave.h"
#include "model/ItemFactory.h"
#include "model/LyricItem.h"

namespace {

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
    if (cueTime < libraryTime) {
        if (KeepCue)
            return false;
        CloneByArchive(*LibrarySong, *CueSong);
        return true;
    }
    if (cueTime > libraryTime && !TheSongLibrary().IsLocked() && SaveSongToLibrary(*CueSong, false) &&
        UpdateEverywhere())
        UpdateEverywhere()(*CueSong);
    return false;
}
