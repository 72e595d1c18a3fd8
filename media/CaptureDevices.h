// The machine's live inputs: cameras and capture cards, and sound inputs.
#pragma once

#include <wx/string.h>

#include <vector>

// Names of the video input devices (video true) or audio input devices, in the order
// the system lists them; duplicates stay. Empty when there are none or the list
// cannot be read. CANTIVO_FAKE_CAPTURE_DEVICES (tests) replaces the system's list with the
// video module's test devices.
void EnumerateCaptureDevices(std::vector<wxString>& names, bool video);

// Two camera models that other code treats specially; a copy-number suffix is ignored.
bool IsLifeCamStudioDevice(const wxString& name);
bool IsLogitechC910Device(const wxString& name);
bool IsSpecialCaptureDevice(const wxString& name);
