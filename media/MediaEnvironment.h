// What the media records need to know of the running program: the capture devices
// present, the main output's size and resolution, and whether the playback engine
// could be started. The application fills these at start-up and when they change;
// the defaults fit a machine without devices and an 800 x 600 output at 96 dpi.
#pragma once

#include <wx/string.h>

#include <vector>

// Capture devices whose present flag is set.
void SetPresentCaptureDevices(const std::vector<wxString>& names);
// True when a present device has this name (compared without regard to case).
bool IsCaptureDevicePresent(const wxString& name);
// A known capture device, or a name beginning with "*".
bool IsLiveInputSource(const wxString& name);

// The main output monitor: size in pixels and dots per inch.
void SetMainOutputMetrics(int width, int height, int dpiX, int dpiY);
void GetMainOutputSize(int& width, int& height);
// Pixels of the main output to twips (1/1440 inch); a zero resolution gives 0 and the
// unset value 0x7FFFFFFF passes unchanged.
void OutputPixelsToTwips(int& cx, int& cy);
// Twips to pixels of the main output, the same rules the other way.
void TwipsToOutputPixels(int& cx, int& cy);

// Whether the playback engine works in this process (probing needs it).
bool IsPlaybackEngineAvailable();

// A DVD source path in either form ("<device>/VIDEO_TS/<label>", "X:\VIDEO_TS\<label>")
// or the generic "DVD".
bool IsDVDPath(const wxString& path);
