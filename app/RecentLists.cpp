/*
 * Keeps one in-memory list per kind and moves them all to and from whichever profile is active. A
 * list's index in the array is also its kind number in the profile, so loading and saving walk the
 * same range. Items find their list by cue type, and the installed services wrap the same load and
 * save functions.
 */
#include "app/RecentLists.h"

#include "app/ProfileAccess.h"
#include "app/Services.h"
#include "model/Item.h"
#include "model/KeyItem.h"

#include <array>

namespace {
std::array<CMRUArray, MRU_KIND_COUNT>& Lists()
{
    static std::array<CMRUArray, MRU_KIND_COUNT> lists;
    return lists;
}

void WriteLists()
{
    CAppProfile& profile = GetAppProfile();
    // A list that has become empty or shorter would otherwise leave values of an earlier save
    // behind.
    profile.DeleteProfileSection(kRecentValueSection);
    for (int kind = 0; kind < MRU_KIND_COUNT; ++kind)
        Lists()[static_cast<size_t>(kind)].Save(profile, kind, kRecentValueSection);
}
} // namespace

CMRUArray& GetRecentValueList(int kind)
{
    // A kind outside the array makes at() throw std::out_of_range; a negative one turns into a
    // huge index and throws too.
    return Lists().at(static_cast<size_t>(kind));
}

void LoadRecentValueLists()
{
    for (int kind = 0; kind < MRU_KIND_COUNT; ++kind)
        Lists()[static_cast<size_t>(kind)].Load(GetAppProfile(), kind, kRecentValueSection);
}

void SaveRecentValueLists()
{
    WriteLists();
}

void ClearRecentValueLists()
{
    for (CMRUArray& list : Lists())
        list.ClearRecent();
    // The hook may be unset. It runs between clearing and saving, so whatever it puts into the
    // lists is saved as well.
    if (const MRUListContext& context = GetMRUListContext(); context.loadBookBackPlaceholders)
        context.loadBookBackPlaceholders();
    // The lists live in the settings file, whichever profile is active now.
    CIniFileInitializer ini(true);
    // Has to run while ini is in scope, because the lists go to the profile active at this moment.
    WriteLists();
}

CMRUArray* GetRecentFileListForItem(const CItem* item)
{
    if (!item)
        return nullptr;
    int kind = -1;
    const int type = item->GetCueType();
    switch (type) {
    case CueTypeText:
        kind = MRU_TEXT;
        break;
    case CueTypeKey: {
        // Key types 0 and 1 share the text list and 2 has its own; anything else, or an item that
        // is no CKeyItem, ends as -1 and returns null below.
        const auto* key = dynamic_cast<const CKeyItem*>(item);
        const int keyType = key ? key->KeyType : -1;
        kind = keyType == 0 || keyType == 1 ? MRU_TEXT : keyType == 2 ? MRU_KEY : -1;
        break;
    }
    case CueTypeImage:
        kind = MRU_GRAPHIC;
        break;
    case CueTypeAnimation:
        kind = MRU_ANIMATION;
        break;
    case CueTypePowerPoint:
        kind = MRU_SLIDESHOW;
        break;
    case CueTypeVideo:
    case CueTypeSound: {
        // Sound shares the video list. Only a main item with the capture icon goes elsewhere; a
        // failed cast counts as video.
        const auto* main = dynamic_cast<const CMainItem*>(item);
        kind = main && main->GetIconType() == CueTypeCaptureIcon ? MRU_CAPTURE : MRU_VIDEO;
        break;
    }
    case CueTypeBible:
        kind = MRU_BIBLE;
        break;
    case CueTypeLyric:
        kind = MRU_LYRIC;
        break;
    case CueTypeWeb:
        kind = MRU_WEB;
        break;
    case CueTypePDF:
        kind = MRU_PDF;
        break;
    default:
        return nullptr;
    }
    if (kind < 0)
        return nullptr;
    CMRUArray& list = GetRecentValueList(kind);
    // This changes the shared list itself, so the setting stays after the call.
    if (kind == MRU_BIBLE || kind == MRU_LYRIC || kind == MRU_WEB)
        list.ShowTitles = 0;
    return &list;
}

void InstallRecentListServices(MRUListContext context)
{
    SetMRUListContext(std::move(context));
    CAppServices& services = GetAppServices();
    services.LoadRecentValueLists = [] {
        LoadRecentValueLists();
        return ServiceStatus::Done;
    };
    services.SaveRecentValueLists = [] {
        SaveRecentValueLists();
        return ServiceStatus::Done;
    };
}
