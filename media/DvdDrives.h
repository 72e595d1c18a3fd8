// Optical drives that hold a video DVD, whether the disc a DVD source names is present,
// the text forms of a DVD source path, DVD time codes and the hexadecimal text in which
// a DVD bookmark file is kept inside media data.
//
// A DVD source path is "DVD" (any drive with a video DVD), a drive followed by
// "VIDEO_TS" and the disc's label, or a disc copied to a folder: this program writes
// "<device node>/VIDEO_TS/<label>" ("/dev/sr0/VIDEO_TS/MOVIE"); a path from the Windows
// program ("E:\VIDEO_TS\MOVIE") names its disc by the label alone and matches it in any
// drive; a folder source is the VIDEO_TS folder itself ("/home/me/Easter/VIDEO_TS").
#pragma once

#include <wx/string.h>

#include <cstdint>
#include <vector>

namespace dvddrivemodule {
struct Functions;
}

// The DVD drive module's functions; null when the module is missing. Without it no drive
// is found, nothing is a video DVD and no disc is announced: the DVD commands stay
// unavailable, which is what the user is shown; the start is not held up by a warning.
const dvddrivemodule::Functions* DvdDriveFunctions();

// What the program asks of the system about its optical drives; tests install a fake.
class IDvdDriveSystem {
public:
    virtual ~IDvdDriveSystem() = default;
    // Device nodes of the optical drives, in the system's order.
    virtual std::vector<wxString> ListOpticalDrives() = 0;
    // The drive holds a video DVD: its VIDEO_TS.IFO opens (mounted or not).
    virtual bool HasVideoDvd(const wxString& device) = 0;
    // The disc's volume label; false when it cannot be read.
    virtual bool ReadLabel(const wxString& device, wxString& label) = 0;
    // Where the disc is mounted; empty when it is not.
    virtual wxString MountPoint(const wxString& device) = 0;
};

// The system's drives through the DVD drive module (udev, libdvdread, blkid) and the mount
// table.
IDvdDriveSystem& SystemDvdDrives();
// Installs a drive system (null: the real one again).
void SetDvdDriveSystem(IDvdDriveSystem* system);

// The label that stands for a disc whose label cannot be read.
inline constexpr char kUnknownDiskLabel[] = "Unknown disk";

// Fills the drives that hold a video DVD and their labels, index for index; the count.
int FindDvdDrives(std::vector<wxString>& drives, std::vector<wxString>& labels);
// Whether the disc a DVD source path names is in a drive ("DVD": any video DVD); for a
// folder source, whether the folder holds a video DVD.
bool IsDvdPresent(const wxString& path);
// The device node of the drive that holds the disc of a DVD source path; empty when
// none does. "DVD" answers the first drive found.
wxString FindDriveForDvdPath(const wxString& path);
// "<device>/VIDEO_TS/<label>".
wxString MakeDvdSourcePath(const wxString& device, const wxString& label);
// The drive and the label of a drive form; the Windows form gives an empty drive (any
// drive). The label is what follows the last VIDEO_TS folder. False for other paths.
bool SplitDvdSourcePath(const wxString& path, wxString& device, wxString& label);
// A disc missing from the drive its path names, found by its label in another drive:
// the path for that drive. Empty when the disc is in its own drive or in none, and for
// paths that name no drive.
wxString FindDvdInOtherDrive(const wxString& path);
// A local folder named VIDEO_TS (any case), with or without a final '/': the form of a
// disc copied to a folder. "<device>/VIDEO_TS/VIDEO_TS" is a disc labelled VIDEO_TS.
bool IsDvdFolderPath(const wxString& path);
// What names the disc of a DVD source path to a user: the label of a drive form, the
// name of the folder that holds a folder source's VIDEO_TS; "DVD" for an empty path.
wxString DvdSourceName(const wxString& path);
// A Windows program's path ("E:\VIDEO_TS\MOVIE") as this program's form for the drive
// that holds the disc now; other paths, and a disc in no drive, unchanged.
wxString ToLocalDvdSourcePath(const wxString& path);
// Any form of a DVD source path, or "DVD".
bool IsDvdSourcePathForm(const wxString& path);
// A file inside the VIDEO_TS folder of a mounted video DVD: that disc's source path;
// otherwise empty.
wxString DvdSourcePathForFile(const wxString& file);
// True when libdvdread opens the video manager information (VIDEO_TS.IFO) of a device,
// an image or a folder holding VIDEO_TS.
bool OpenVideoDvdInformation(const wxString& deviceOrFolder);

// Packed time codes: hours in the lowest byte, then minutes, seconds, frames.
uint32_t DvdTimeCodeToMs(uint32_t packed);
uint32_t MsToDvdTimeCode(uint32_t ms);

// The bytes of a file as two lower-case hexadecimal digits each; empty when the file
// cannot be read or is larger than a bookmark can be (1 MiB).
wxString FileToHexString(const wxString& path);
// Writes the bytes a text of hexadecimal digit pairs encodes into a new file (replacing
// one). False, writing nothing, for an odd or non-hexadecimal text or when the file
// cannot be written.
bool HexStringToFile(const wxString& text, const wxString& path);
