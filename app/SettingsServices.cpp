/*
 * Carries out resets and answers the stage display question for the whole program, reaching
 * windows through callbacks that the caller supplies. The two clearing operations run their steps
 * in a fixed order and skip callbacks that are empty. The stage display answer comes from one
 * shared callback, which is installed and read under a mutex.
 */
#include "app/SettingsServices.h"

#include "app/BuiltInItems.h"
#include "base/GlobalHelpers.h"
#include "model/MediaItem.h"
#include "platform/Registry.h"
#include "platform/SpecialFolders.h"

#include <wx/filefn.h>
#include <wx/filename.h>

#include <mutex>

namespace {
constexpr unsigned kMakerNameId = 32831;
constexpr unsigned kClearHistoryQuestionId = 59521;

struct StageSource {
    std::mutex lock;
    std::function<bool()> active;
};

// The local static is built on first use, so a source can be installed during the start-up of
// other static objects.
StageSource& Stage()
{
    static StageSource source;
    return source;
}
} // namespace

wxString GetProgramRegistryKey()
{
    return wxString::Format("Software\\%s\\%s", LoadResString(kMakerNameId), GetExecutableName());
}

void ResetBuiltInItemsAndLayout(const wxString& userDataFolder, const ResetUserSettingsParts& parts)
{
    if (parts.leavePlaybackMode)
        parts.leavePlaybackMode();
    const wxString shared = GetSharedItemsFilePath(userDataFolder);
    const wxString user = GetUserItemsFilePath(userDataFolder, GetItemsFileLoginName());
    // When both paths are equal, removing the user file would delete the shared file that is
    // loaded just below.
    if (user != shared && wxFileName::FileExists(user))
        wxRemoveFile(user);
    if (CBuiltInItems* items = GetBuiltInItems())
        items->LoadFile(shared);
    CRegistry::DeleteKeyTree(HKEY_CURRENT_USER, GetProgramRegistryKey());
    // Comes last, when the items are reloaded and the registry key is already deleted.
    if (parts.postRelayout)
        parts.postRelayout();
}

bool ClearHistory(const ClearHistoryParts& parts)
{
    // An answer other than Yes, such as a closed box, also counts as No.
    if (ShowMessageBoxId(kClearHistoryQuestionId, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return false;
    if (parts.clearRecentValueLists)
        parts.clearRecentValueLists();
    if (parts.clearDeckHistories)
        parts.clearDeckHistories();
    return true;
}

void SetStageDisplayActiveSource(std::function<bool()> source)
{
    StageSource& stage = Stage();
    std::lock_guard guard(stage.lock);
    stage.active = std::move(source);
}

bool IsStageDisplayItem(const CMainItem* item, bool force)
{
    if (!item)
        return false;
    const int cueType = item->GetCueType();
    std::function<bool()> active;
    {
        // The callback is copied under the lock and called after its release. A callback that
        // installs a new source would otherwise block on the mutex its own caller holds.
        StageSource& stage = Stage();
        std::lock_guard guard(stage.lock);
        active = stage.active;
    }
    if (!active || !active())
        return false;
    // force skips the tests of the item's kind, but not the null test or the active stage display.
    if (force)
        return true;
    if (cueType == CueTypeAnimation || cueType == CueTypeVideo || cueType == CueTypePowerPoint || cueType == CueTypePDF)
        return true;
    // Guards the cast below, which is valid for media items alone.
    if (!item->IsMediaItem())
        return false;
    const auto& media = static_cast<const CMediaItem&>(*item);
    return media.IsBackgroundFlash() || media.IsBackgroundVideo() || media.Foreground.SourceType == kSourceWeb;
}
