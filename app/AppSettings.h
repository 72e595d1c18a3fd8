// Application-level settings kept outside the options record: printing, the main
// window's placement, default template names, packer switches and the like; the
// start-up load and the exit-time save of everything the settings file holds; the
// recent-file entries; and the profile exchange helpers for single values and objects.
#pragma once

#include <wx/string.h>

#include <array>
#include <cstdint>
#include <functional>
#include <vector>

class CObject;
class CEffectArray;

// A rectangle as the profile stores it: four 32-bit values, left, top, right, bottom.
struct AppRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
    bool IsEmpty() const { return right <= left || bottom <= top; }
    bool operator==(const AppRect&) const = default;
};

struct CAppSettings {
    int TextFilterOnVideo = 2;
    int TextFilterOnImage = 2;
    int PrintType = 1;            // 1-3
    int ExpandCollapsed = 0;
    int Maximized = 1;
    AppRect FrameRect;            // empty: the window manager places the window
    AppRect PrintPageMargins{1000, 1000, 1000, 1000};   // thousandths of an inch
    wxString IgnoreSynchoraSongIDs = ",";
    wxString UserName;            // read only
    wxString Company;             // read only
    wxString CurrentScriptFolder;
    int EnableAutoScroll = 1;
    int FullViewMode = 1;
    std::array<wxString, 18> DefaultTemplateNames;
    int PackerDisabledCues = 0;
    int PackerExistingFolder = 0;
    int PackerCopyMedia = 1;      // always 1 after start-up
    wxString PackerMediaFolder;   // read only; ends with a separator
    // The three video render switches of section "VideoSettings" (read only).
    int VideoPow2 = 0;
    int VideoRendering = 0;
    int VideoText = 0;
};

// The application's one settings record.
CAppSettings& GetAppSettings();

// What the start-up load needs from parts of the program that may not be there; an
// empty hook skips its step.
struct LoadSettingsSteps {
    // The picture transition table whose groups the "Transition" keys adjust.
    CEffectArray* transitions = nullptr;
    // File dialog filters, recent-value lists and placeholder folders.
    std::function<void()> loadLists;
    // Desktop composition and the monitor configuration.
    std::function<void()> refreshDisplay;
    // The user data folder check (may show its dialog).
    std::function<void()> checkUserDataFolder;
    // Opens the song library, asking for another one while it cannot be opened.
    std::function<void()> openSongLibrary;
};

// The start-up load: the options record (all groups) and the settings above, in the
// order the program has always read them. The profile must point at the settings file.
void LoadAppSettings(CAppSettings& settings, const LoadSettingsSteps& steps = {});
// The exit-time save: the settings above, then the options record (all groups). The
// recent-value lists are written by their owner before the options.
void SaveAppSettingsOnExit(const CAppSettings& settings, const std::function<void()>& saveRecentValueLists = {});

// "PrintType" outside 1-3 reads as 1.
int NormalizePrintType(int value);
// A 16-byte profile value as a rectangle; anything else gives nothing.
bool RectFromProfileBytes(const std::vector<uint8_t>& bytes, AppRect& rect);
std::vector<uint8_t> RectToProfileBytes(const AppRect& rect);

// The song library path to use: the stored one, or the default file when the stored
// file is missing, the default exists, and the stored path is empty or on a volume
// that is present. Paths on a volume that is not mounted (a Windows drive letter, a
// removed disk under one of mountRoots) stay as stored.
wxString ResolveSongLibraryPath(const wxString& stored, const wxString& defaultPath,
                                const std::vector<wxString>& mountRoots = {});
// The folders under which removable and network volumes appear.
std::vector<wxString> DefaultMountRoots();
// True when the volume holding the path is present.
bool IsPathVolumePresent(const wxString& path, const std::vector<wxString>& mountRoots);

// Recent-file entries under the registry profile ("Recent File List", "File0".."File9";
// index 0 the most recent). Reading gives them most recent first, empty ones dropped.
std::vector<wxString> ReadRecentFileEntries(int count);
// Writes entries from index 0 until the first empty one and removes the keys above
// the last one written, up to the list's size.
inline constexpr size_t kRecentFileKeyCount = 10;
void WriteRecentFileEntries(const std::vector<wxString>& entries);

// Profile exchange: saving writes the value, loading reads it (with the default).
void ExchangeProfileInt(bool save, const wxString& section, const wxString& key, int& value, int defaultValue);
// Saving stores the object's archive as a binary profile value; loading lets the
// object read itself from that value when present. A value that does not read leaves
// the object as it was (false).
bool ExchangeProfileObject(bool save, const wxString& section, const wxString& key, CObject& object);
