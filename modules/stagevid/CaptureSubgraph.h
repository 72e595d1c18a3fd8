// A live input (camera or capture card, optionally with a sound input) as a stream of
// the mixer. Source paths: "CAPTURE://" followed by the video device's name, optionally
// a line feed and the sound device's name; a name ending in " (N)" picks the N-th device
// of that name. Devices are found through GStreamer's device monitor and play through
// their own source elements. A live input cannot seek: its length and position are 0.
#pragma once

#include "modules/stagevid/MultigraphSession.h"

#include <vector>

typedef struct _GstElement GstElement;

// One input device as the system lists it.
struct CaptureDeviceInfo {
    wxString name;
    bool video = true;
    wxString fakePattern; // the test pattern of a fake device; empty for a real one
};

// The input devices in the system's order. With CANTIVO_FAKE_CAPTURE_DEVICES set (tests)
// only the fake devices it lists: entries "video:Name:pattern" or "audio:Name:wave"
// separated by ';', played by live test sources.
std::vector<CaptureDeviceInfo> ListCaptureDevices(bool video);

// Splits " (N)" (N from 1 to 9) off a device name: the base name and the 0-based
// ordinal; other names stay whole with ordinal 0.
void ParseDeviceOrdinal(const wxString& name, wxString& baseName, int& ordinal);

// The source element of the named device (a new reference), or null when there is none.
GstElement* FindCaptureDevice(const wxString& name, bool video);

class CCaptureSubgraph : public CVMR9Subgraph {
public:
    HRESULT BuildAndRender(const wxString& path, CVideoMixer* wizard) override;
    HRESULT Seek(int64_t) override { return S_OK; }
    HRESULT GetPositions(int64_t* current, int64_t* stop) override;
    int64_t GetDuration() override { return 0; }
    HRESULT SetPlaySpan(int64_t, int64_t) override { return E_FAIL; }
    // The picture shown 250 ms after the call, whatever the position.
    bool GetImageAt(LONG positionMs, BYTE** image) override;
};
