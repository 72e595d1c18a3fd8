// The library's public face: three answers about this computer's video support. C++
// linkage, as the callers declare them.
#pragma once

#include <wx/arrstr.h>

// Whether the file can be played as media; *audio is set for a plain sound stream (WAVE,
// MPEG-1 audio, MIDI) and cleared for other media. A file that cannot be opened gives
// false and leaves *audio alone.
__attribute__((visibility("default"))) bool IsVideoType(const wchar_t* path, bool* audio);
// Shows the "Codecs and Filters" dialog modally.
__attribute__((visibility("default"))) void DoVideoFilterDialog();
// Fills names with the display names of the video capture devices.
__attribute__((visibility("default"))) void RefreshCapDevicesList(wxArrayString& names);
