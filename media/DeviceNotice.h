// Notices of devices coming and going, for the windows that show them while open: optical
// discs (inserted or taken out, from one udev monitor that every listener shares, running
// only while anyone listens), capture devices (announced whenever the program has read
// its list of capture devices again) and sound inputs (plugged in or taken out). Listeners
// are called on the thread of the event loop.
#pragma once

#include <functional>

enum DeviceNoticeKind : int {
    kDeviceNoticeDisc = 1,      // arrival tells whether a disc is in the drive now
    kDeviceNoticeCapture = 2,   // arrival is always true
    kDeviceNoticeSoundInput = 3,   // arrival tells whether the input came or went
};

using DeviceNoticeListener = std::function<void(int kind, bool arrival)>;

// Registers a listener; the id ends it. The disc monitor starts with the first listener.
int ListenForDeviceNotices(DeviceNoticeListener listener);
// Safe from inside a listener; 0 and unknown ids are ignored.
void StopListeningForDeviceNotices(int id);
// Tells every listener (what the disc monitor does for a disc; the tests call it too).
void AnnounceDeviceNotice(int kind, bool arrival);
// The disc monitor is running (it cannot run without udev).
bool IsDiscMonitorRunning();
