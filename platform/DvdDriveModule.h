// What the program and the DVD drive module (libcantivo_dvddrives.so, loaded the first time
// the optical drives or a disc are looked at) know of each other: a table of plain functions
// of standard types. The module links udev, blkid and libdvdread; the program does not.
#pragma once

class wxString;

namespace dvddrivemodule {

inline constexpr char kTableFunction[] = "CantivoDvdDriveFunctions";
inline constexpr char kModuleFileName[] = "libcantivo_dvddrives.so";
// Raised whenever the table below changes, so a module from another build is refused.
inline constexpr int kInterfaceVersion = 1;

// Hands one text (a device node, a label) to the caller.
using TakeText = void (*)(const char* text, void* context);

struct Functions {
    int version;
    // Each optical drive's device node, in the system's order.
    void (*listOpticalDrives)(TakeText take, void* context);
    // The file system label of a device; false (and nothing taken) without one.
    bool (*readLabel)(const char* device, TakeText take, void* context);
    // Whether a drive or folder holds a video DVD: its video manager information opens.
    bool (*hasVideoDvd)(const char* deviceOrFolder);
    // The system's block device events, read without waiting; null when they cannot be had.
    void* (*openDiscMonitor)();
    void (*closeDiscMonitor)(void* monitor);
    // The next waiting event: kNoEvent when none waits, else whether it is an optical
    // drive's (kOtherEvent or kDiscEvent) and, for a drive's, whether a disc is now in it.
    int (*nextDiscEvent)(void* monitor, bool* arrival);
};

inline constexpr int kNoEvent = 0;
inline constexpr int kOtherEvent = 1;
inline constexpr int kDiscEvent = 2;

} // namespace dvddrivemodule

// The DVD drive functions, from the module opened on the first call; null when the module
// is missing, and then *error says which component is not available (without error, the
// user is warned of it).
const dvddrivemodule::Functions* DvdDriveLibrary(wxString* error = nullptr);
// Whether the module has been opened in this run.
bool IsDvdDriveModuleLoaded();
