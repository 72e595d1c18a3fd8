/*
 * Keeps one process-wide record of the capture devices and the main output's metrics and answers
 * questions from it. The setters and readers reach the record through Env() and hold its mutex
 * while they use it, so a reader gets a width and height from the same update. The mutex is not
 * recursive: code that holds it must not call another function here that locks. The engine check
 * and the DVD path test do not use the record.
 */
#include "media/MediaEnvironment.h"

#include "media/DvdDrives.h"

#include <gst/gst.h>

#include <mutex>

namespace {

struct Environment {
    std::mutex lock;
    std::vector<wxString> captureDevices;
    int width = 800, height = 600, dpiX = 96, dpiY = 96;
};

Environment& Env()
{
    static Environment env;
    return env;
}

} // namespace

void SetPresentCaptureDevices(const std::vector<wxString>& names)
{
    std::lock_guard guard(Env().lock);
    Env().captureDevices = names;
}

bool IsCaptureDevicePresent(const wxString& name)
{
    std::lock_guard guard(Env().lock);
    for (const wxString& device : Env().captureDevices)
        if (device.CmpNoCase(name) == 0)
            return true;
    return false;
}

bool IsLiveInputSource(const wxString& name)
{
    return name.StartsWith(wxS("*")) || IsCaptureDevicePresent(name);
}

void SetMainOutputMetrics(int width, int height, int dpiX, int dpiY)
{
    std::lock_guard guard(Env().lock);
    Env().width = width;
    Env().height = height;
    Env().dpiX = dpiX;
    Env().dpiY = dpiY;
}

void GetMainOutputSize(int& width, int& height)
{
    std::lock_guard guard(Env().lock);
    width = Env().width;
    height = Env().height;
}

void OutputPixelsToTwips(int& cx, int& cy)
{
    std::lock_guard guard(Env().lock);
    // The product is formed in 64 bits because pixels times 1440 leaves the int range at about 1.5
    // million pixels. 800 pixels at 96 dpi give 800 * 1440 / 96 = 12000 twips; the division drops
    // a fraction.
    auto convert = [](int pixels, int dpi) {
        if (pixels == 0x7FFFFFFF)
            return pixels;
        if (dpi == 0)
            return 0;
        return static_cast<int>(static_cast<long long>(pixels) * 1440 / dpi);
    };
    cx = convert(cx, Env().dpiX);
    cy = convert(cy, Env().dpiY);
}

void TwipsToOutputPixels(int& cx, int& cy)
{
    std::lock_guard guard(Env().lock);
    auto convert = [](int twips, int dpi) {
        if (twips == 0x7FFFFFFF)
            return twips;
        return static_cast<int>(static_cast<long long>(twips) * dpi / 1440);
    };
    cx = convert(cx, Env().dpiX);
    cy = convert(cy, Env().dpiY);
}

bool IsPlaybackEngineAvailable()
{
    // Runs once, at the first call, and keeps the answer: a failed start is not tried again.
    static const bool available = gst_init_check(nullptr, nullptr, nullptr);
    return available;
}

bool IsDVDPath(const wxString& path)
{
    // Scripts of the Windows program may hold any path with a drive's VIDEO_TS folder.
    return IsDvdSourcePathForm(path) || path.Upper().Contains(wxS(":\\VIDEO_TS\\"));
}
