/*
 * Loads the program settings, saves them at exit, and moves recent files, integers and serialised
 * objects to and from the profile. LoadAppSettings loads the options first, since later folders
 * and the song library path depend on the user data folder, then runs the optional steps it was
 * given, ending with the song library. SaveAppSettingsOnExit writes the settings first and
 * finishes by saving the options under the registry profile. Both keep a settings file batch open
 * for the whole call.
 */
#include "app/AppSettings.h"

#include "app/AppOptions.h"
#include "app/ApplicationServices.h"
#include "base/GlobalHelpers.h"
#include "base/Globals.h"
#include "app/OptionsStorage.h"
#include "app/ProfileAccess.h"
#include "media/TransitionTable.h"
#include "platform/Archive.h"

#include <wx/filename.h>
#include <wx/utils.h>

#include <cstring>
#include <memory>

namespace {
CAppProfile& Profile() { return GetAppProfile(); }

// Missing data and data of the wrong length are treated alike: the fallback is returned whole, so
// a damaged value cannot yield a half-read rectangle.
AppRect ReadRect(const wxString& section, const wxString& key, const AppRect& fallback)
{
    std::vector<uint8_t> bytes;
    AppRect rect;
    if (Profile().GetProfileBinary(section, key, bytes) && RectFromProfileBytes(bytes, rect))
        return rect;
    return fallback;
}

void WriteRect(const wxString& section, const wxString& key, const AppRect& rect)
{
    const std::vector<uint8_t> bytes = RectToProfileBytes(rect);
    Profile().WriteProfileBinary(section, key, bytes.data(), bytes.size());
}

wxString TemplateNameKey(size_t cueType) { return wxString(CueTypeKeyNames[cueType]) + "TemplateName"; }

wxString WithTrailingSeparator(wxString path)
{
    AddTrailingBackslash(path);
    return path;
}

bool IsWindowsDrivePath(const wxString& path)
{
    return path.length() >= 2 && path[1] == ':' && wxIsalpha(path[0]);
}
} // namespace

CAppSettings& GetAppSettings()
{
    static CAppSettings settings;
    return settings;
}

int NormalizePrintType(int value) { return value < 1 || value > 3 ? 1 : value; }

// Accepts exactly 16 bytes, four little-endian 32-bit values in the order left, top, right,
// bottom, and otherwise leaves rect untouched. Bytes E8 03 00 00 read as 232 + 3 * 256 = 1000 on a
// machine of either byte order.
bool RectFromProfileBytes(const std::vector<uint8_t>& bytes, AppRect& rect)
{
    if (bytes.size() != 16)
        return false;
    int32_t v[4];
    for (int i = 0; i < 4; ++i) {
        const uint8_t* p = bytes.data() + 4 * i;
        v[i] = static_cast<int32_t>(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24);
    }
    rect = {v[0], v[1], v[2], v[3]};
    return true;
}

// Writes the layout that RectFromProfileBytes expects. The cast to unsigned gives well-defined
// bytes for negative coordinates: -2 becomes FE FF FF FF.
std::vector<uint8_t> RectToProfileBytes(const AppRect& rect)
{
    std::vector<uint8_t> bytes;
    for (int32_t value : {rect.left, rect.top, rect.right, rect.bottom})
        for (int shift = 0; shift < 32; shift += 8)
            bytes.push_back(static_cast<uint8_t>(static_cast<uint32_t>(value) >> shift));
    return bytes;
}

// The per-user folders are needed besides their parents: when a volume at /media/user/stick is
// gone, the nearest existing folder can be /media/user, which would not match /media.
std::vector<wxString> DefaultMountRoots()
{
    std::vector<wxString> roots{"/media", "/mnt", "/run/media", "/net"};
    if (const wxString user = wxGetUserId(); !user.empty()) {
        roots.push_back("/media/" + user);
        roots.push_back("/run/media/" + user);
    }
    return roots;
}

// Judges by folders, not by the file itself. For /mnt/usb/songs/a.db with /mnt/usb missing, the
// walk climbs to /mnt, which is a mount root, so the answer is false. For /home/u/old/a.db with
// only old missing, it stops at /home/u and the answer is true.
bool IsPathVolumePresent(const wxString& path, const std::vector<wxString>& mountRoots)
{
    // A drive letter names a volume this system never has.
    if (IsWindowsDrivePath(path) || path.StartsWith("\\\\"))
        return false;
    wxFileName name(path);
    name.Normalize(wxPATH_NORM_DOTS | wxPATH_NORM_ABSOLUTE);
    wxString folder = name.GetPath();
    if (wxFileName::DirExists(folder))
        return true;
    // The nearest folder that exists: when it is a folder that holds mounted volumes,
    // the volume below it is not mounted now.
    while (!folder.empty() && !wxFileName::DirExists(folder)) {
        // wxFileName takes the last part of the path as a file name, so GetPath gives the parent.
        // The check for a path that is its own parent keeps the climb from looping forever.
        const wxString parent = wxFileName(folder).GetPath();
        if (parent == folder)
            break;
        folder = parent;
    }
    for (wxString root : mountRoots) {
        if (root.length() > 1 && root.EndsWith("/"))
            root.RemoveLast();
        if (folder == root)
            return false;
    }
    return true;
}

// An existing stored file wins. The default takes over only when it exists and either nothing was
// stored or the stored volume is present. A library on an unmounted drive therefore keeps its
// stored path and is found again once the drive is back; drive-letter paths are kept in the same
// way.
wxString ResolveSongLibraryPath(const wxString& stored, const wxString& defaultPath,
                                const std::vector<wxString>& mountRoots)
{
    if (!stored.empty() && FileExists(stored))
        return stored;
    if (FileExists(defaultPath) && (stored.empty() || IsPathVolumePresent(stored, mountRoots)))
        return defaultPath;
    return stored;
}

void LoadAppSettings(CAppSettings& s, const LoadSettingsSteps& steps)
{
    CIniFileInitializer ini(true);
    // Whatever the load writes back reaches the settings file in one replacement.
    CProfileFile::Batch settingsBatch(GetSettingsIniPath());
    CAppProfile& p = Profile();
    CAppOptions& options = GetAppOptions();

    s.TextFilterOnVideo = p.GetProfileInt("Display", "TextFilterOnVideo", 2);
    s.TextFilterOnImage = p.GetProfileInt("Display", "TextFilterOnImage", 2);
    options.Load(-1);
    s.PrintType = NormalizePrintType(p.GetProfileInt("Options", "PrintType", 1));
    s.ExpandCollapsed = p.GetProfileInt("Options", "ExpandCollapsed", 0);
    s.IgnoreSynchoraSongIDs = p.GetProfileString("Synchora", "IgnoreSynchoraSongIDs", ",");

    // Must follow options.Load and precede the uses of MyCantaFolder below, because
    // GetSongLibraryPath simply appends to it.
    AddTrailingBackslash(options.MyCantaFolder);
    if (const wxString local = GetLocalAppDataProductFolder(); !local.empty())
        CreateFolderPath(local);

    s.Maximized = p.GetProfileInt("Options", "Maximized", 1);
    s.VideoPow2 = p.GetProfileInt("VideoSettings", "pow2", 0);
    s.VideoRendering = p.GetProfileInt("VideoSettings", "Rendering", 0);
    s.VideoText = p.GetProfileInt("VideoSettings", "Text", 0);

    s.FrameRect = ReadRect("Options", "FrameRect", AppRect{});
    s.PrintPageMargins = ReadRect("Options", "PrintPageMargins", AppRect{1000, 1000, 1000, 1000});

    s.UserName = p.GetProfileString("User Info", "Name");
    s.Company = p.GetProfileString("User Info", "Company");

    const wxString thumbnails = GetThumbnailsFolder(options.MyCantaFolder);
    // A failed creation matters only if the folder is not there either. The user is told, and the
    // load goes on.
    if (!CreateFolderPath(thumbnails) && !FolderExists(thumbnails)) {
        wxString text = FormatResString(51775, {thumbnails});
        if (text.empty())
            text = FormatStringArgs("Unable to create directory %1\n Cantivo will not be able to store thumbnails.",
                                    {thumbnails});
        ShowMessageBox(text, MB_OK | MB_ICONERROR);
    }

    s.CurrentScriptFolder = p.GetProfileString("Scripts", "CurrentFolder", options.MyCantaFolder);
    s.EnableAutoScroll = p.GetProfileInt("Scripts", "EnableAutoScroll", 1);
    s.FullViewMode = p.GetProfileInt("Scripts", "FullViewMode", 1);

    for (size_t t = 0; t < s.DefaultTemplateNames.size(); ++t)
        s.DefaultTemplateNames[t] = p.GetProfileString("Options", TemplateNameKey(t));

    SongLibraryPath = ResolveSongLibraryPath(p.GetProfileString("Lyrics", "Path", options.GetSongLibraryPath()),
                                             options.GetSongLibraryPath(), DefaultMountRoots());

    s.PackerDisabledCues = p.GetProfileInt("Packer", "DisabledCues", 0);
    s.PackerExistingFolder = p.GetProfileInt("Packer", "ExistingFolder", 0);
    s.PackerCopyMedia = 1;
    s.PackerMediaFolder = WithTrailingSeparator(p.GetProfileString("Packer", "CantaMediaFolder", options.MyCantaFolder));

    if (steps.transitions) {
        for (CLTrans2& group : *steps.transitions)
            ApplyTransitionProfileValue(group, p.GetProfileString("Transition", group.Name));
    }
    if (steps.loadLists)
        steps.loadLists();
    if (steps.refreshDisplay)
        steps.refreshDisplay();
    if (steps.checkUserDataFolder)
        steps.checkUserDataFolder();
    // Comes last, when SongLibraryPath is resolved and the list, display and user data folder
    // steps have had their turn; an empty function skips its step.
    if (steps.openSongLibrary)
        steps.openSongLibrary();
}

void SaveAppSettingsOnExit(const CAppSettings& s, const std::function<void()>& saveRecentValueLists)
{
    // The whole exit save is one replacement of the settings file.
    CProfileFile::Batch settingsBatch(GetSettingsIniPath());
    {
        // The enclosing braces end this guard before UseRegistryProfile is called, so its
        // destructor cannot run after that switch.
        CIniFileInitializer ini(true);
        CAppProfile& p = Profile();
        p.WriteProfileInt("Options", "PrintType", s.PrintType);
        p.WriteProfileInt("Options", "ExpandCollapsed", s.ExpandCollapsed);
        p.WriteProfileInt("Options", "Maximized", s.Maximized);
        WriteRect("Options", "FrameRect", s.FrameRect);
        WriteRect("Options", "PrintPageMargins", s.PrintPageMargins);
        p.WriteProfileString("Synchora", "IgnoreSynchoraSongIDs", s.IgnoreSynchoraSongIDs);
        p.WriteProfileInt("Scripts", "EnableAutoScroll", s.EnableAutoScroll);
        p.WriteProfileInt("Scripts", "FullViewMode", s.FullViewMode);
        for (size_t t = 0; t < s.DefaultTemplateNames.size(); ++t)
            p.WriteProfileString("Options", TemplateNameKey(t), s.DefaultTemplateNames[t]);
        p.WriteProfileString("Scripts", "CurrentFolder", s.CurrentScriptFolder);
        p.WriteProfileInt("Packer", "DisabledCues", s.PackerDisabledCues);
        p.WriteProfileInt("Packer", "ExistingFolder", s.PackerExistingFolder);
    }
    if (saveRecentValueLists) {
        CIniFileInitializer ini(true);
        saveRecentValueLists();
    }
    // The options are saved with the registry profile active, and it stays active.
    Profile().UseRegistryProfile();
    GetAppOptions().Save(-1);
}

// Empty values are skipped, so the result can be shorter than count and positions can shift: File0
// = a, File1 empty and File2 = b give {a, b}.
std::vector<wxString> ReadRecentFileEntries(int count)
{
    CRegistryInitializer registry(true);
    std::vector<wxString> entries;
    for (int i = 0; i < count; ++i) {
        const wxString entry = Profile().GetProfileString("Recent File List", wxString::Format("File%d", i));
        if (!entry.empty())
            entries.push_back(entry);
    }
    return entries;
}

// Writing stops at the first empty entry: {a, b, empty, c} stores File0 and File1, then deletes
// the keys from File2 up to, but not including, number kRecentFileKeyCount. An empty list deletes
// them all.
void WriteRecentFileEntries(const std::vector<wxString>& entries)
{
    CRegistryInitializer registry(true);
    size_t written = 0;
    for (; written < entries.size() && !entries[written].empty(); ++written)
        Profile().WriteProfileString("Recent File List", wxString::Format("File%zu", written), entries[written]);
    // Keys above the last entry are left from a longer list of an earlier run; kept,
    // they would bring files back that were taken off the list.
    for (size_t i = written; i < kRecentFileKeyCount; ++i)
        Profile().DeleteProfileValue("Recent File List", wxString::Format("File%zu", i));
}

void ExchangeProfileInt(bool save, const wxString& section, const wxString& key, int& value, int defaultValue)
{
    if (save)
        Profile().WriteProfileInt(section, key, value);
    else
        value = Profile().GetProfileInt(section, key, defaultValue);
}

// On load, a missing key or a failed read gives false instead of an exception, and a missing key
// leaves the object unchanged. Exceptions thrown while saving pass to the caller.
bool ExchangeProfileObject(bool save, const wxString& section, const wxString& key, CObject& object)
{
    if (save) {
        CMemFile file(1024);
        {
            // The archive's scope ends before Data is read, so that anything it still holds back
            // can reach the file first.
            CArchive archive(&file, CArchive::store);
            object.Serialize(archive);
        }
        return Profile().WriteProfileBinary(section, key, file.Data().data(), file.Data().size());
    }
    std::vector<uint8_t> bytes;
    if (!Profile().GetProfileBinary(section, key, bytes))
        return false;
    // Each call opens a new file over the same bytes, so the second read starts from the beginning
    // again.
    const auto readInto = [&bytes](CObject& target) {
        CMemFile file(bytes.data(), bytes.size());
        CArchive archive(&file, CArchive::load);
        target.Serialize(archive);
    };
    try {
        // A value that does not read must not leave the object half-loaded: it is tried
        // on a scratch object of the same class first, where the class can make one.
        if (const CRuntimeClass* cls = object.GetRuntimeClass(); cls && cls->m_pfnCreateObject) {
            std::unique_ptr<CObject> scratch(cls->CreateObject());
            if (scratch)
                readInto(*scratch);
        }
        // Without a scratch object this is the first read, so the protection above holds just for
        // classes that can create one.
        readInto(object);
        return true;
    } catch (const CArchiveException&) {
        return false;
    } catch (const std::exception&) {
        return false;
    }
}
