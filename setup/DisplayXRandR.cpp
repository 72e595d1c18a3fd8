// The display system over XRandR: an output is a display, connected means it has a
// monitor, and one with a CRTC takes part in the desktop. X has one depth per screen,
// so every mode offers that depth only.
#include "setup/Display.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <map>

namespace {

// The deleters below let unique_ptr release what Xlib and XRandR allocate on every return path. It
// never calls them for null, so a failed open or query needs no special handling.
struct DisplayCloser {
    void operator()(Display* display) const { XCloseDisplay(display); }
};
using DisplayHandle = std::unique_ptr<Display, DisplayCloser>;
struct ResourcesFree {
    void operator()(XRRScreenResources* r) const { XRRFreeScreenResources(r); }
};
struct OutputFree {
    void operator()(XRROutputInfo* o) const { XRRFreeOutputInfo(o); }
};
struct CrtcFree {
    void operator()(XRRCrtcInfo* c) const { XRRFreeCrtcInfo(c); }
};
using Resources = std::unique_ptr<XRRScreenResources, ResourcesFree>;
using OutputInfo = std::unique_ptr<XRROutputInfo, OutputFree>;
using CrtcInfo = std::unique_ptr<XRRCrtcInfo, CrtcFree>;

bool IsWaylandSession()
{
    // Either sign is enough. The check is needed because XWayland also answers XRandR queries, so
    // a successful connection alone doesn't show that the displays can be changed.
    const char* type = std::getenv("XDG_SESSION_TYPE");
    return (type && std::strcmp(type, "wayland") == 0) || std::getenv("WAYLAND_DISPLAY");
}

// The monitor's name from its EDID (the display-name descriptor), empty when none.
wxString EdidMonitorName(Display* display, RROutput output)
{
    // True asks only for an existing atom: if the server has never seen the name, no output can
    // have the property.
    const Atom edidAtom = XInternAtom(display, "EDID", True);
    if (edidAtom == None)
        return {};
    unsigned char* data = nullptr;
    int format = 0;
    unsigned long count = 0, after = 0;
    Atom type = None;
    // The length counts 32-bit units, so 128 asks for up to 512 bytes, more than the 128-byte base
    // block read below.
    if (XRRGetOutputProperty(display, output, edidAtom, 0, 128, False, False, AnyPropertyType, &type, &format,
                             &count, &after, &data) != Success || !data)
        return {};
    wxString name;
    // The base block must be complete: the four 18-byte descriptors start at 54, 72, 90 and 108,
    // and the last text read ends at byte 125.
    if (format == 8 && count >= 128)
        for (int block = 54; block <= 108; block += 18)
            if (data[block] == 0 && data[block + 1] == 0 && data[block + 3] == 0xFC) {
                // The text field has 13 bytes and no terminating zero, hence the explicit length.
                // A shorter name ends with a newline and is padded with spaces, both cut off here.
                std::string text(reinterpret_cast<const char*>(data + block + 5), 13);
                text = text.substr(0, text.find('\n'));
                while (!text.empty() && text.back() == ' ')
                    text.pop_back();
                // Bytes that are not valid UTF-8 give an empty name, which Enumerate then replaces
                // with "Monitor".
                name = wxString::FromUTF8(text);
                break;
            }
    XFree(data);
    return name;
}

// Outputs list their modes by id only; sizes and timings are in the screen resources. The result
// points into resources and must not outlive them. Null for an id they don't hold.
const XRRModeInfo* FindMode(const XRRScreenResources* resources, RRMode id)
{
    for (int i = 0; i < resources->nmode; ++i)
        if (resources->modes[i].id == id)
            return &resources->modes[i];
    return nullptr;
}

// StoreMode only collects records in m_pending, and ApplyAll turns them into one change of the
// whole screen. IsAvailable, Enumerate and ApplyAll each open a connection of their own and close
// it on return, so no X resource is kept between calls.
class CXRandRDisplaySystem : public IDisplaySystem {
public:
    bool IsAvailable() override
    {
        if (IsWaylandSession())
            return false;
        DisplayHandle display(XOpenDisplay(nullptr));
        int event = 0, error = 0, major = 0, minor = 0;
        // The extension is asked for first, since the version request depends on it. Version 1.3
        // is the lowest that has XRRGetScreenResourcesCurrent and the primary output, both used
        // below.
        return display && XRRQueryExtension(display.get(), &event, &error) &&
               XRRQueryVersion(display.get(), &major, &minor) && (major > 1 || (major == 1 && minor >= 3));
    }

    std::vector<DisplayDeviceEntry> Enumerate(bool includeAll) override
    {
        std::vector<DisplayDeviceEntry> entries;
        if (!IsAvailable())
            return entries;
        DisplayHandle display(XOpenDisplay(nullptr));
        const Window root = DefaultRootWindow(display.get());
        // The Current variant returns the configuration the server already knows, without the slow
        // probing of the monitors.
        Resources resources(XRRGetScreenResourcesCurrent(display.get(), root));
        if (!resources)
            return entries;
        const RROutput primary = XRRGetOutputPrimary(display.get(), root);
        const int depth = DefaultDepth(display.get(), DefaultScreen(display.get()));
        for (int i = 0; i < resources->noutput; ++i) {
            OutputInfo output(XRRGetOutputInfo(display.get(), resources.get(), resources->outputs[i]));
            if (!output || output->connection != RR_Connected)
                continue;   // no monitor on it
            const bool attached = output->crtc != 0;
            if (!includeAll && !attached)
                continue;
            DisplayDeviceEntry entry;
            DisplayDeviceRecord& record = entry.record;
            record.deviceName = wxString::FromUTF8(output->name);
            record.adapterDescription = record.deviceName;
            record.monitorDescription = EdidMonitorName(display.get(), resources->outputs[i]);
            if (record.monitorDescription.empty())
                record.monitorDescription = "Monitor";
            record.primary = resources->outputs[i] == primary;
            record.attached = attached;
            record.bitsPerPixel = depth;
            // A display that is off has no CRTC to ask, so its position and size stay 0.
            if (attached) {
                CrtcInfo crtc(XRRGetCrtcInfo(display.get(), resources.get(), output->crtc));
                if (crtc) {
                    record.x = crtc->x;
                    record.y = crtc->y;
                    record.width = int(crtc->width);
                    record.height = int(crtc->height);
                }
            }
            // The key is height before width, and modes that differ only in refresh rate fall
            // together: 1920 by 1080 at 60 and at 144 Hz give the one key (1080, 1920).
            for (int m = 0; m < output->nmode; ++m)
                if (const XRRModeInfo* mode = FindMode(resources.get(), output->modes[m]))
                    entry.modes[{int(mode->height), int(mode->width)}].insert(depth);
            entries.push_back(std::move(entry));
        }
        // Without a primary output the one at the desktop's origin stands for it.
        if (std::none_of(entries.begin(), entries.end(), [](const auto& e) { return e.record.primary; }))
            for (auto& entry : entries)
                if (entry.record.attached && entry.record.x == 0 && entry.record.y == 0) {
                    // Attached is part of the test because a display that is off also has x and y
                    // at 0. With mirrored displays the first one is taken.
                    entry.record.primary = true;
                    break;
                }
        return entries;
    }

    // One record per name: a second call for the same display replaces the first.
    void StoreMode(const DisplayDeviceRecord& record) override { m_pending[record.deviceName] = record; }

    void ApplyAll() override
    {
        std::map<wxString, DisplayDeviceRecord> pending;
        // The notes are taken out before any check, so they are gone on every return and a later
        // ApplyAll doesn't repeat them.
        pending.swap(m_pending);
        if (pending.empty() || !IsAvailable())
            return;
        DisplayHandle display(XOpenDisplay(nullptr));
        Display* dpy = display.get();
        const Window root = DefaultRootWindow(dpy);
        Resources resources(XRRGetScreenResourcesCurrent(dpy, root));
        if (!resources)
            return;
        // What one noted output shall become. A mode of None means off; a crtc of 0 means it has
        // none and needs none.
        struct Plan {
            RROutput output;
            RRCrtc crtc;
            RRMode mode;
            DisplayDeviceRecord record;
            // What the output shows now: its mode and place, None when it is off.
            RRMode currentMode = None;
            int currentX = 0, currentY = 0;
            // Left on as it is: same mode, same place.
            bool unchanged = false;
        };
        std::vector<Plan> plans;
        // CRTCs the plans account for. FreeCrtc must not hand them out again, and the screen size
        // below must not count their old areas.
        std::vector<RRCrtc> taken;
        // INT_MAX stays only when no planned output will be on.
        int minX = INT_MAX, minY = INT_MAX;
        for (int i = 0; i < resources->noutput; ++i) {
            OutputInfo output(XRRGetOutputInfo(dpy, resources.get(), resources->outputs[i]));
            if (!output)
                continue;
            const auto found = pending.find(wxString::FromUTF8(output->name));
            if (found == pending.end())
                continue;
            Plan plan{resources->outputs[i], output->crtc, None, found->second};
            if (plan.crtc) {
                CrtcInfo current(XRRGetCrtcInfo(dpy, resources.get(), plan.crtc));
                if (current && current->mode != None) {
                    // Remembered to find out later whether the output can stay lit through the
                    // change.
                    plan.currentMode = current->mode;
                    plan.currentX = current->x;
                    plan.currentY = current->y;
                    // An output whose size stays keeps the mode it has.
                    if (int(current->width) == plan.record.width && int(current->height) == plan.record.height)
                        plan.mode = current->mode;
                }
            }
            if (plan.record.width > 0 && plan.record.height > 0) {
                if (plan.mode == None)
                    plan.mode = BestMode(resources.get(), output.get(), plan.record.width, plan.record.height);
                // Without a mode of that size the output gets no plan and stays as it is. Its CRTC
                // is not in taken, so its area still counts towards the screen size.
                if (plan.mode == None)
                    continue;
                // An output that was off needs a CRTC first; if none is free it is left out in the
                // same way.
                if (!plan.crtc)
                    plan.crtc = FreeCrtc(dpy, resources.get(), output.get(), taken);
                if (!plan.crtc)
                    continue;
                minX = std::min(minX, plan.record.x);
                minY = std::min(minY, plan.record.y);
            }
            // Also done for an output going off, so that its old area doesn't keep the screen
            // large.
            if (plan.crtc)
                taken.push_back(plan.crtc);
            plans.push_back(plan);
        }
        // X places displays at non-negative positions: displays left of the primary
        // move the whole row right.
        if (minX == INT_MAX)
            minX = minY = 0;
        int width = 0, height = 0;
        for (Plan& plan : plans)
            if (plan.mode != None) {
                // Continuing the row -1024, 0, 1920 with widths 1024, 1920, 1280: minX is -1024, x
                // becomes 0, 1024, 2944 and the screen width 4224. A row starting right of 0 moves
                // left in the same way.
                plan.record.x -= minX;
                plan.record.y -= minY;
                width = std::max(width, plan.record.x + plan.record.width);
                height = std::max(height, plan.record.y + plan.record.height);
            }
        // Displays not named keep their place and count towards the screen's size.
        for (int c = 0; c < resources->ncrtc; ++c) {
            if (std::find(taken.begin(), taken.end(), resources->crtcs[c]) != taken.end())
                continue;
            CrtcInfo crtc(XRRGetCrtcInfo(dpy, resources.get(), resources->crtcs[c]));
            if (crtc && crtc->mode != None) {
                width = std::max(width, crtc->x + int(crtc->width));
                height = std::max(height, crtc->y + int(crtc->height));
            }
        }
        // An output keeping its mode and place stays on, as long as it fits the new screen.
        for (Plan& plan : plans)
            plan.unchanged = plan.mode != None && plan.mode == plan.currentMode && plan.record.x == plan.currentX &&
                             plan.record.y == plan.currentY && plan.record.x + plan.record.width <= width &&
                             plan.record.y + plan.record.height <= height;
        // Keeps other clients from acting on the state in between, with displays off and the
        // screen size not yet set. No return may come before XUngrabServer.
        XGrabServer(dpy);
        // Every other changed CRTC goes off first, so the screen can shrink or grow freely.
        for (const Plan& plan : plans)
            if (plan.crtc && !plan.unchanged)
                XRRSetCrtcConfig(dpy, resources.get(), plan.crtc, CurrentTime, 0, 0, None, RR_Rotate_0, nullptr, 0);
        // Both are 0 when no display remains on; the screen then keeps its size, as X accepts no
        // empty one.
        if (width > 0 && height > 0) {
            const int screen = DefaultScreen(dpy);
            // Keeps the dots per inch, so that the size in millimetres follows the pixels: 1080
            // pixels on 270 mm are 101.6 dpi, and a width of 3840 becomes about 960 mm. The max
            // avoids a division by zero where the server reports no physical size.
            const double dpi = 25.4 * DisplayHeight(dpy, screen) / std::max(1, DisplayHeightMM(dpy, screen));
            XRRSetScreenSize(dpy, root, width, height, int(25.4 * width / dpi), int(25.4 * height / dpi));
        }
        // Only now, with the new screen size set, can the displays go on: X refuses a CRTC that
        // reaches beyond the screen.
        for (const Plan& plan : plans) {
            if (plan.mode == None)
                continue;
            // XRRSetCrtcConfig takes a pointer to non-const outputs, and plan is const, so it gets
            // a copy.
            RROutput output = plan.output;
            if (!plan.unchanged)
                XRRSetCrtcConfig(dpy, resources.get(), plan.crtc, CurrentTime, plan.record.x, plan.record.y,
                                 plan.mode, RR_Rotate_0, &output, 1);
            // Also done for an unchanged output, as the primary may move without any change of
            // mode or place.
            if (plan.record.primary)
                XRRSetOutputPrimary(dpy, root, plan.output);
        }
        XUngrabServer(dpy);
        // Waits until the server has handled the requests, so a list read afterwards over a new
        // connection shows the new state.
        XSync(dpy, False);
    }

private:
    // The output's mode of that size with the highest refresh rate; None when it has none.
    static RRMode BestMode(const XRRScreenResources* resources, const XRROutputInfo* output, int width, int height)
    {
        RRMode best = None;
        // Below any real rate, so that a mode without usable timings, rated 0, is still chosen
        // when it is the only one of that size.
        double bestRate = -1;
        for (int m = 0; m < output->nmode; ++m) {
            const XRRModeInfo* mode = FindMode(resources, output->modes[m]);
            if (!mode || int(mode->width) != width || int(mode->height) != height)
                continue;
            // Pixel clock divided by pixels per frame, blanking included: 148500000 / (2200 *
            // 1125) = 60 Hz.
            const double rate = mode->hTotal && mode->vTotal
                                    ? double(mode->dotClock) / (double(mode->hTotal) * double(mode->vTotal))
                                    : 0;
            // Strictly greater, so of equal rates the mode the output lists first stays.
            if (rate > bestRate) {
                bestRate = rate;
                best = mode->id;
            }
        }
        return best;
    }

    static RRCrtc FreeCrtc(Display* dpy, XRRScreenResources* resources, const XRROutputInfo* output,
                           const std::vector<RRCrtc>& taken)
    {
        // Looks only at the CRTCs that can drive this output. The server doesn't know yet of those
        // planned in this run, so taken is checked besides the outputs the server reports. 0 tells
        // ApplyAll to leave the output out.
        for (int c = 0; c < output->ncrtc; ++c) {
            const RRCrtc candidate = output->crtcs[c];
            if (std::find(taken.begin(), taken.end(), candidate) != taken.end())
                continue;
            CrtcInfo crtc(XRRGetCrtcInfo(dpy, resources, candidate));
            if (crtc && crtc->noutput == 0)
                return candidate;
        }
        return 0;
    }

    // Emptied only by ApplyAll: a record noted without it waits for the next call.
    std::map<wxString, DisplayDeviceRecord> m_pending;
};

} // namespace

// Creating the system opens no connection, so it works without an X server too; IsAvailable tells
// whether it can be used.
std::unique_ptr<IDisplaySystem> MakeXRandRDisplaySystem() { return std::make_unique<CXRandRDisplaySystem>(); }
