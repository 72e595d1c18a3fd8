// What the deck files share: the decks' texts, the File menus' commands and small helpers.
#pragma once

#include "base/CommandIds.h"
#include "base/GlobalHelpers.h"
#include "decks/gui/PlaylistDecks.h"
#include "firing/CueEngine.h"
#include "platform/Profile.h"

#include <wx/menu.h>

#include <map>

namespace playlistdecks {


// Texts of the decks.
constexpr unsigned kStrAudio = 6588;
// These are resource string numbers handed to LoadResString. They are not command ids, though the
// File menu commands below serve as string numbers as well.
constexpr unsigned kStrCues = 6960;
constexpr unsigned kStrNone = 32836;
constexpr unsigned kStrPlaylist = 51962;
constexpr unsigned kStrLocked = 60164;
constexpr unsigned kStrLockedShort = 72300;
constexpr unsigned kStrCueDeck = 41798;
constexpr unsigned kStrSaveChanges = 61699;
constexpr unsigned kStrFileMenu = 66300;
constexpr unsigned kStrSaveScriptTip = 66301;
constexpr unsigned kStrNewCDTip = 66302;
constexpr unsigned kStrNoCDDrive = 66303;
constexpr unsigned kStrInsertCD = 66304;
constexpr unsigned kStrChooseCD = 66305;
constexpr unsigned kStrThisDeck = 50182;
constexpr unsigned kStrCDFailed = 66307;
constexpr unsigned kStrUntitled = 66308;
constexpr unsigned kStrRewind = 66310;
constexpr unsigned kStrForward = 66311;
constexpr unsigned kStrCuesPrintTitle = 60163;
constexpr unsigned kStrPlay = 41837;
constexpr unsigned kStrPause = 41855;
constexpr unsigned kStrStop = 66615;
constexpr unsigned kStrFadeTip = 66616;
constexpr unsigned kStrPreviousTrack = 64313;
constexpr unsigned kStrVolumeLabel = 64304;
constexpr unsigned kStrEject = 70400;
constexpr unsigned kStrMuteOn = 70401;
constexpr unsigned kStrMuteOff = 70402;
constexpr unsigned kStrElapsed = 70403;
constexpr unsigned kStrRemaining = 70404;
// The bar names are set as window names when the cue deck builds its source, media, slider and
// volume bars.
constexpr unsigned kStrSourceBar = 899;
constexpr unsigned kStrMediaBar = 896;
constexpr unsigned kStrSliderBar = 898;
constexpr unsigned kStrVolumeBar = 900;
constexpr unsigned kStrFadeShort = 70405;

// The File menus' commands.
enum : int {
    // A command number here is also the number of its label text: AddItem loads the string with
    // the command's own id, so a new menu command needs a string under the same number.
    ID_CD_PLAYER = 6810,
    ID_CUE_PLAYER = 6815,
    ID_AUDIO_NEW = 33089,
    ID_AUDIO_OPEN = 33090,
    ID_AUDIO_SAVE = 33091,
    ID_AUDIO_SAVE_AS = 33092,
    ID_AUDIO_PRINT = 6790,
    ID_AUDIO_INSERT_SOUND = 33093,
    ID_AUDIO_DELETE_CUE = 33269,   // of the list's menu
    ID_AUDIO_CHECK_MEDIA = 6795,
    ID_AUDIO_PROPERTIES = 33026,
    ID_CUES_NEW = 7040,
    ID_CUES_OPEN = 7035,
    ID_CUES_SAVE = 7030,
    ID_CUES_SAVE_AS = 7025,
    ID_CUES_PRINT = 7020,
    ID_CUES_CHECK_MEDIA = 7060,
    ID_CUES_PROPERTIES = 7015,
    ID_HELP = 33084,
    ID_CLOSE = 33122,
};
constexpr int kAudioDeckHelp = 7;
constexpr int kCueDeckHelp = 9;
constexpr int kCueTypeSoundFile = 4;
constexpr uint32_t kPlayerFlags = 35;
// "&Play" of the cue deck's list menu.
constexpr int kPlayCueCommand = 1023;

// Asks the application for its profile on each call and keeps nothing. The result is null while no
// profile service is installed, so a caller tests it and falls back to its defaults.
inline IProfileValues* Profile()
{
    const auto& profile = GetPlaylistDeckServices().profile;
    return profile ? profile() : nullptr;
}

// The static in an inline function gives one map for all sources that include this header. It
// holds plain pointers and owns no deck, so an entry must not outlive its deck.
inline std::map<int, CPaneAudioDeck*>& AudioDecks()
{
    static std::map<int, CPaneAudioDeck*> decks;
    return decks;
}

// Appends the command with its menu label; checked and enabled as given.
inline void AddItem(wxMenu& menu, int id, bool enabled = true)
{
    // The menu gets the mapped id, so whoever reads the choice has to turn it back with
    // UnmapCommandId before comparing it with the numbers above.
    menu.Append(MapCommandId(id), LoadResString(static_cast<unsigned>(id)));
    menu.Enable(MapCommandId(id), enabled);
}

// A list holding just the placeholder has a row count of 1 and still counts as empty, which is why
// the count alone is not enough. Printing and its menu entry both depend on this.
inline bool ListIsEmptyOrPlaceholder(CCueEngine& engine)
{
    return engine.Rows().GetCount() == 0 || engine.Rows().HasPlaceholder();
}

} // namespace playlistdecks
