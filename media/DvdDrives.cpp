/*
 * Finds the optical drives that hold a video DVD and converts between a disc's source path, its
 * drive and its label. Questions about drives go through Drives(), which picks the installed drive
 * system or the real one; the real one asks the drive module and reads the mount table.
 * SplitDvdSourcePath takes a path apart, FindDriveWithLabel looks its label up among the drives
 * FindDvdDrives lists, and MakeDvdSourcePath joins the result again. Drive lists and labels are
 * not cached, so a lookup works on the drives as they are at that moment. The time code and
 * hexadecimal helpers at the end use none of this.
 */
#include "media/DvdDrives.h"

#include <wx/file.h>
#include <wx/filename.h>

#include "platform/DvdDriveModule.h"

#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <sstream>

namespace {

// Limits both directions, so a text made by FileToHexString is never too long for HexStringToFile.
constexpr size_t kMaxBookmarkBytes = 1 << 20;

// Undoes the octal escapes of the mount table ("\040" for a blank).
std::string UnescapeMountField(const std::string& field)
{
    std::string out;
    for (size_t i = 0; i < field.size(); ++i) {
        // A first digit of at most 3 keeps the value within a byte: "\377" is 3*64 + 7*8 + 7 =
        // 255, and "\040" is 4*8 = 32, a blank. A backslash with fewer than three characters after
        // it is copied as it stands.
        if (field[i] == '\\' && i + 3 < field.size() && field[i + 1] >= '0' && field[i + 1] <= '3') {
            out += char((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0'));
            i += 3;
        } else {
            out += field[i];
        }
    }
    return out;
}

// The module reports its results through a plain callback; the untyped pointer must be the vector
// that ListOpticalDrives passes along with it.
void TakeText(const char* text, void* texts)
{
    static_cast<std::vector<wxString>*>(texts)->push_back(wxString::FromUTF8(text));
}

void TakeLabel(const char* text, void* label)
{
    *static_cast<wxString*>(label) = wxString::FromUTF8(text);
}

// Keeps no state: the module's functions are fetched and the mount table is read on each call.
// Without the module the list is empty and the other module queries answer false.
class CSystemDvdDrives final : public IDvdDriveSystem {
public:
    std::vector<wxString> ListOpticalDrives() override
    {
        std::vector<wxString> drives;
        if (const dvddrivemodule::Functions* system = DvdDriveFunctions())
            system->listOpticalDrives(&TakeText, &drives);
        return drives;
    }

    bool HasVideoDvd(const wxString& device) override { return OpenVideoDvdInformation(device); }

    bool ReadLabel(const wxString& device, wxString& label) override
    {
        const dvddrivemodule::Functions* system = DvdDriveFunctions();
        return system && system->readLabel(device.utf8_str(), &TakeLabel, &label);
    }

    // Compares resolved paths as well as the texts, because a drive may be listed under a symbolic
    // link ("/dev/cdrom") while the mount table names its node ("/dev/sr0"). A source that
    // realpath cannot resolve is compared as written. The first matching line wins.
    wxString MountPoint(const wxString& device) override
    {
        std::ifstream mounts("/proc/self/mounts");
        std::string line;
        const std::string wanted(device.utf8_str());
        char resolvedDevice[PATH_MAX];
        const std::string realDevice = realpath(wanted.c_str(), resolvedDevice) ? resolvedDevice : wanted;
        while (std::getline(mounts, line)) {
            std::istringstream fields(line);
            std::string source, target;
            if (!(fields >> source >> target))
                continue;
            source = UnescapeMountField(source);
            char resolved[PATH_MAX];
            const std::string realSource = realpath(source.c_str(), resolved) ? resolved : source;
            if (source == wanted || realSource == realDevice)
                return wxString::FromUTF8(UnescapeMountField(target));
        }
        return {};
    }
};

IDvdDriveSystem* g_installed = nullptr;

// Chosen on each call, so SetDvdDriveSystem takes effect for the next lookup. The installed object
// is not owned here and must outlive its use.
IDvdDriveSystem& Drives()
{
    return g_installed ? *g_installed : SystemDvdDrives();
}

// A path without its final separators ("/" stays).
wxString WithoutFinalSlash(wxString path)
{
    while (path.length() > 1 && path.EndsWith(wxS("/")))
        path.RemoveLast();
    return path;
}

bool EndsWithVideoTsFolder(const wxString& path)
{
    // Nine is the length of "/VIDEO_TS", so the separator is part of the test and a folder such as
    // "/MY_VIDEO_TS" does not match.
    return path.length() >= 9 && path.Right(9).CmpNoCase(wxS("/VIDEO_TS")) == 0;
}

// The drive holding a disc with the label; only the given drive when one is named.
wxString FindDriveWithLabel(const wxString& device, const wxString& label)
{
    std::vector<wxString> drives, labels;
    FindDvdDrives(drives, labels);
    IDvdDriveSystem& system = Drives();
    for (const wxString& drive : drives) {
        // An empty device means any drive. The first drive whose label matches, ignoring case, is
        // taken, so of two discs with the same label the one listed earlier is found.
        if (!device.empty() && drive != device)
            continue;
        // The label is read again: "Unknown disk" in the list is no label of a disc.
        wxString discLabel;
        if (system.ReadLabel(drive, discLabel) && discLabel.CmpNoCase(label) == 0)
            return drive;
    }
    return {};
}

bool LabelOf(const wxString& device, wxString& label)
{
    return Drives().ReadLabel(device, label);
}

} // namespace

const dvddrivemodule::Functions* DvdDriveFunctions()
{
    wxString missing;
    return DvdDriveLibrary(&missing);
}

IDvdDriveSystem& SystemDvdDrives()
{
    static CSystemDvdDrives system;
    return system;
}

void SetDvdDriveSystem(IDvdDriveSystem* system)
{
    g_installed = system;
}

// Asks the module directly, not Drives(): the folder check in IsDvdPresent therefore does not pass
// through an installed drive system.
bool OpenVideoDvdInformation(const wxString& deviceOrFolder)
{
    if (deviceOrFolder.empty())
        return false;
    const dvddrivemodule::Functions* system = DvdDriveFunctions();
    return system && system->hasVideoDvd(deviceOrFolder.utf8_str());
}

int FindDvdDrives(std::vector<wxString>& drives, std::vector<wxString>& labels)
{
    drives.clear();
    labels.clear();
    IDvdDriveSystem& system = Drives();
    for (const wxString& device : system.ListOpticalDrives()) {
        if (!system.HasVideoDvd(device))
            continue;
        wxString label;
        // A disc whose label cannot be read still gets an entry, which keeps both vectors the same
        // length.
        if (!system.ReadLabel(device, label))
            label = wxString::FromAscii(kUnknownDiskLabel);
        drives.push_back(device);
        labels.push_back(label);
    }
    return int(drives.size());
}

bool SplitDvdSourcePath(const wxString& path, wxString& device, wxString& label)
{
    // ":\VIDEO_TS\" is 11 characters after the drive letter, so the label starts at 12:
    // "E:\VIDEO_TS\MOVIE" gives "MOVIE". The length test demands at least one character of label.
    if (path.length() > 12 && path.Mid(1, 11).CmpNoCase(wxS(":\\VIDEO_TS\\")) == 0) {
        device.clear();
        label = path.Mid(12);
        return true;
    }
    if (!path.StartsWith(wxS("/")) || IsDvdFolderPath(path))
        return false;
    // A label holds no separator: the last VIDEO_TS folder of the path is the disc's.
    const size_t at = path.Upper().rfind(wxS("/VIDEO_TS/"));
    // Rejects an empty device (at is 0) and an empty label (nothing after the ten characters of
    // "/VIDEO_TS/"). In "/dev/sr0/VIDEO_TS/MOVIE" at is 8, so the device is "/dev/sr0" and the
    // label starts at 18.
    if (at == wxString::npos || at == 0 || at + 10 >= path.length())
        return false;
    device = path.Left(at);
    label = path.Mid(at + 10);
    return true;
}

bool IsDvdFolderPath(const wxString& path)
{
    if (!path.StartsWith(wxS("/")))
        return false;
    const wxString folder = WithoutFinalSlash(path);
    if (!EndsWithVideoTsFolder(folder))
        return false;
    // Two VIDEO_TS parts in a row mean a drive form whose label is VIDEO_TS, so the path is left
    // for SplitDvdSourcePath.
    return !EndsWithVideoTsFolder(folder.Left(folder.length() - 9));
}

wxString FindDriveForDvdPath(const wxString& path)
{
    if (path == wxS("DVD")) {
        std::vector<wxString> drives, labels;
        FindDvdDrives(drives, labels);
        return drives.empty() ? wxString() : drives.front();
    }
    wxString device, label;
    if (!SplitDvdSourcePath(path, device, label))
        return {};
    return FindDriveWithLabel(device, label);
}

wxString FindDvdInOtherDrive(const wxString& path)
{
    wxString device, label;
    if (!SplitDvdSourcePath(path, device, label) || device.empty())
        return {};
    const wxString drive = FindDriveWithLabel(wxString(), label);
    // The path's own drive is asked separately, since the search over all drives may stop at an
    // earlier drive that holds a disc of the same label.
    if (drive.empty() || drive == device || !FindDriveWithLabel(device, label).empty())
        return {};
    return MakeDvdSourcePath(drive, label);
}

bool IsDvdPresent(const wxString& path)
{
    if (IsDvdFolderPath(path))
        return wxFileName::DirExists(path) && OpenVideoDvdInformation(path);
    return !FindDriveForDvdPath(path).empty();
}

wxString DvdSourceName(const wxString& path)
{
    if (path.empty())
        return wxS("DVD");
    wxString name = WithoutFinalSlash(path);
    if (IsDvdFolderPath(path))
        name = name.Left(name.length() - 9);
    const size_t cut = name.find_last_of(wxS("/\\"));
    // For "/home/me/Easter/VIDEO_TS" the name has been cut to "/home/me/Easter" and gives
    // "Easter". Backslashes count as separators too, for the Windows form. Without a separator, or
    // with nothing behind it, the whole name is returned.
    return cut == wxString::npos || cut + 1 >= name.length() ? name : name.Mid(cut + 1);
}

wxString MakeDvdSourcePath(const wxString& device, const wxString& label)
{
    return device + wxS("/VIDEO_TS/") + label;
}

wxString ToLocalDvdSourcePath(const wxString& path)
{
    wxString device, label;
    if (!SplitDvdSourcePath(path, device, label) || !device.empty())
        return path;
    const wxString drive = FindDriveForDvdPath(path);
    return drive.empty() ? path : MakeDvdSourcePath(drive, label);
}

bool IsDvdSourcePathForm(const wxString& path)
{
    wxString device, label;
    return path == wxS("DVD") || IsDvdFolderPath(path) || SplitDvdSourcePath(path, device, label);
}

wxString DvdSourcePathForFile(const wxString& file)
{
    IDvdDriveSystem& system = Drives();
    for (const wxString& device : system.ListOpticalDrives()) {
        wxString mount = system.MountPoint(device);
        if (mount.empty())
            continue;
        if (!mount.EndsWith(wxS("/")))
            mount += wxS("/");
        // The separator is added only when missing, so a disc mounted at "/" does not give
        // "//VIDEO_TS/". The comparison below ignores case and needs at least one character behind
        // the folder.
        const wxString folder = mount + wxS("VIDEO_TS/");
        if (file.length() <= folder.length() || file.Left(folder.length()).CmpNoCase(folder) != 0)
            continue;
        wxString label;
        if (!LabelOf(device, label))
            return {};
        return MakeDvdSourcePath(device, label);
    }
    return {};
}

uint32_t DvdTimeCodeToMs(uint32_t packed)
{
    const uint32_t hours = packed & 0xFF;
    const uint32_t minutes = (packed >> 8) & 0xFF;
    const uint32_t seconds = (packed >> 16) & 0xFF;
    const uint32_t frames = (packed >> 24) & 0xFF;
    // A frame counts as 40 ms. 0x0C1E0501 is 1 h, 5 min, 30 s and 12 frames: 3930 s * 1000 + 480 =
    // 3930480 ms.
    return ((hours * 60 + minutes) * 60 + seconds) * 1000 + frames * 1000 / 25;
}

uint32_t MsToDvdTimeCode(uint32_t ms)
{
    uint32_t seconds = ms / 1000;
    uint32_t hours = 0;
    if (seconds >= 3600) {
        hours = seconds / 3600;
        seconds %= 3600;
    }
    uint32_t minutes = 0;
    if (seconds >= 60) {
        minutes = seconds / 60;
        seconds %= 60;
    }
    // The frame byte stays zero and the part below a second is dropped: 3930480 ms becomes
    // 0x001E0501, which DvdTimeCodeToMs reads back as 3930000.
    return (hours & 0xFF) | minutes << 8 | seconds << 16;
}

wxString FileToHexString(const wxString& path)
{
    wxFile file;
    if (!wxFileName::FileExists(path) || !file.Open(path, wxFile::read))
        return {};
    const wxFileOffset length = file.Length();
    // Checked before the buffer is allocated. An empty file also yields an empty text, so callers
    // cannot tell it from a failed read.
    if (length < 0 || size_t(length) > kMaxBookmarkBytes)
        return {};
    std::vector<unsigned char> bytes(static_cast<size_t>(length));
    if (!bytes.empty() && file.Read(bytes.data(), bytes.size()) != ssize_t(bytes.size()))
        return {};
    static const char digits[] = "0123456789abcdef";
    std::string text;
    text.reserve(bytes.size() * 2);
    for (unsigned char b : bytes) {
        text += digits[b >> 4];
        text += digits[b & 15];
    }
    return wxString::FromAscii(text.c_str());
}

bool HexStringToFile(const wxString& text, const wxString& path)
{
    if (text.length() % 2 != 0 || text.length() / 2 > kMaxBookmarkBytes)
        return false;
    auto value = [](wxUniChar c) -> int {
        const auto v = c.GetValue();
        if (v >= '0' && v <= '9')
            return int(v - '0');
        if (v >= 'a' && v <= 'f')
            return int(v - 'a' + 10);
        if (v >= 'A' && v <= 'F')
            return int(v - 'A' + 10);
        return -1;
    };
    // The whole text is decoded before the file is created, so a malformed one leaves an existing
    // file at the path untouched.
    std::vector<unsigned char> bytes;
    bytes.reserve(text.length() / 2);
    for (size_t i = 0; i < text.length(); i += 2) {
        const int high = value(text[i]);
        const int low = value(text[i + 1]);
        if (high < 0 || low < 0)
            return false;
        bytes.push_back((unsigned char)(high * 16 + low));
    }
    wxFile file;
    // Replaces an existing file and asks for read and write access for the owner alone.
    if (!file.Create(path, true, wxS_IRUSR | wxS_IWUSR))
        return false;
    const bool ok = bytes.empty() || file.Write(bytes.data(), bytes.size()) == bytes.size();
    file.Close();
    // A partly written file is removed, so no truncated bookmark is left to be read.
    if (!ok)
        wxRemoveFile(path);
    return ok;
}
