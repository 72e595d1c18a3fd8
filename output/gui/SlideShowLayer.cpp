#include "output/gui/SlideShowLayer.h"

#include "base/GlobalHelpers.h"
#include "media/ImageFilters.h"
#include "media/PdfCues.h"
#include "media/office/PowerPointCues.h"
#include "model/MediaItem.h"
#include "output/MonitorConfig.h"
#include "output/ScreenCopyThread.h"
#include "output/gui/KeyedOverShow.h"
#include "output/gui/MonitorWnd.h"

#include <wx/app.h>
#include <wx/cursor.h>
#include <wx/filefn.h>
#include <wx/log.h>

#include <gdk/gdk.h>
#include <gdk/gdkx.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xcomposite.h>
#include <poll.h>
#include <X11/extensions/shape.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <set>
#include <thread>
#include <utility>

namespace {

std::mutex& HooksLock()
{
    static std::mutex lock;
    return lock;
}

SlideShowHooks& Hooks()
{
    static SlideShowHooks hooks;
    return hooks;
}

SlideShowHooks CopyHooks()
{
    std::lock_guard guard(HooksLock());
    return Hooks();
}

std::unique_ptr<CPPViewCtrl>& OutputLayer()
{
    static std::unique_ptr<CPPViewCtrl> layer;
    return layer;
}

// Letterboxed slides sit on black, as a projected show does.
constexpr uint8_t kShowFill[3] = {0, 0, 0};

// What the office was readied for last (see ReadyLiveSlideShow): "start", or the file,
// its time and the hidden slides; an open takes the readied file.
std::string& ReadiedForShow()
{
    static std::string readied;
    return readied;
}

// The screen copy's pace.
constexpr int kGrabIntervalMs = 100;

constexpr int kRaiseTimerId = 1;
constexpr int kPointerTimerId = 2;
constexpr int kCoverTimerId = 3;
constexpr int kDrawnTimerId = 4;
// The output's change into the cue ends before the cover is put up, within this time.
constexpr int kCoverWaitMs = 3000;
// The show's first slide is taken as drawn when most points looked at match the cover's
// picture (the still slide the output shows), or when two looks in a row are no longer
// mostly white; it is raised anyway after this time.
constexpr double kDrawnShare = 0.8;
constexpr int kDrawnGiveUpMs = 10000;

double SteadyMs()
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

Display* GdkXDisplay()
{
    GdkDisplay* gdk = gdk_display_get_default();
    return gdk && GDK_IS_X11_DISPLAY(gdk) ? GDK_DISPLAY_XDISPLAY(gdk) : nullptr;
}

// A window without a window manager over the screen area, showing the picture: the
// server draws it at once, with no background of its own first; the pointer goes
// through it.
unsigned long MapCover(Display* display, const wxRect& area, const CRgbaPicture& picture)
{
    const int screen = DefaultScreen(display);
    Visual* visual = DefaultVisual(display, screen);
    if (DefaultDepth(display, screen) != 24 || visual->red_mask != 0xFF0000 || visual->blue_mask != 0xFF)
        return 0;
    XSetWindowAttributes attributes{};
    attributes.override_redirect = True;
    attributes.background_pixmap = None;
    const ::Window window =
        XCreateWindow(display, DefaultRootWindow(display), area.x, area.y, unsigned(area.width),
                      unsigned(area.height), 0, CopyFromParent, InputOutput, CopyFromParent,
                      CWOverrideRedirect | CWBackPixmap, &attributes);
    if (!window)
        return 0;
    XShapeCombineRectangles(display, window, ShapeInput, 0, 0, nullptr, 0, ShapeSet, Unsorted);
    XMapRaised(display, window);
    std::vector<uint32_t> words(size_t(area.width) * size_t(area.height));
    const uint8_t* p = picture.Pixels().data();
    for (uint32_t& word : words) {
        word = uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
        p += 4;
    }
    XImage* image = XCreateImage(display, visual, 24, ZPixmap, 0, reinterpret_cast<char*>(words.data()),
                                 unsigned(area.width), unsigned(area.height), 32, area.width * 4);
    if (image) {
        GC gc = XCreateGC(display, window, 0, nullptr);
        XPutImage(display, window, gc, image, 0, 0, 0, 0, unsigned(area.width), unsigned(area.height));
        XFreeGC(display, gc);
        image->data = nullptr;   // the words are ours
        XDestroyImage(image);
    }
    XSync(display, False);
    return window;
}

} // namespace

// Keeps the cover above every window made or shown while it is up: a window is made on
// top of the others, and the office's window comes after the cover. Its own connection
// and thread answer at once, not when the window thread gets to it.
class CCoverKeeper {
public:
    explicit CCoverKeeper(unsigned long cover) : m_cover(cover)
    {
        m_display = XOpenDisplay(nullptr);
        if (!m_display)
            return;
        XSelectInput(m_display, DefaultRootWindow(m_display), SubstructureNotifyMask);
        XSync(m_display, False);
        m_thread = std::thread([this] { Run(); });
    }
    ~CCoverKeeper()
    {
        m_quit = true;
        if (m_thread.joinable())
            m_thread.join();
        if (m_display)
            XCloseDisplay(m_display);
    }
    CCoverKeeper(const CCoverKeeper&) = delete;
    CCoverKeeper& operator=(const CCoverKeeper&) = delete;

private:
    void Run()
    {
        const int fd = ConnectionNumber(m_display);
        while (!m_quit) {
            bool raise = false;
            while (XPending(m_display)) {
                XEvent event;
                XNextEvent(m_display, &event);
                const ::Window window = event.type == CreateNotify    ? event.xcreatewindow.window
                                        : event.type == MapNotify     ? event.xmap.window
                                        : event.type == ConfigureNotify ? event.xconfigure.window
                                                                        : 0;
                raise = raise || (window && window != m_cover);
                // The server keeps what the new window draws from its first picture on,
                // so that the layer can see the show drawn while the cover hides it.
                if (event.type == MapNotify && window != m_cover)
                    XCompositeRedirectWindow(m_display, window, CompositeRedirectAutomatic);
            }
            if (raise) {
                XRaiseWindow(m_display, m_cover);
                XFlush(m_display);
            }
            pollfd wait{fd, POLLIN, 0};
            ::poll(&wait, 1, 20);
        }
    }

    const unsigned long m_cover;
    Display* m_display = nullptr;
    std::atomic<bool> m_quit{false};
    std::thread m_thread;
};

namespace {

// The office opens its show full screen on the output display; the show is drawn in the
// cue's picture rectangle instead (a cue reduced for a television): the window leaves
// the full-screen state and takes the rectangle (screen coordinates), the office fitting
// the slide to it.
void FitShowWindow(Display* display, unsigned long window, const wxRect& rect)
{
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "_NET_WM_STATE", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = 0;   // remove
    event.xclient.data.l[1] = long(XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", False));
    event.xclient.data.l[3] = 2;
    XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask,
               &event);
    XMoveResizeWindow(display, window, rect.x, rect.y, unsigned(rect.width), unsigned(rect.height));
    XFlush(display);
}

// What has been said once already: the reasons, and the files Impress could not open.
std::set<std::string>& SaidOnce()
{
    static std::set<std::string> said;
    return said;
}

void SayOnce(const std::string& key, const wxString& text)
{
    if (!SaidOnce().insert(key).second)
        return;
    const SlideShowHooks hooks = CopyHooks();
    if (hooks.showMessage)
        hooks.showMessage(text);
    else
        ShowMessageBox(text, MB_ICONWARNING);
}

// The show's window lets the pointer through to the output below (its clicks are the
// output's, and the keyboard stays with the control window), and lies on top.
void LetClicksThrough(unsigned long window)
{
    GdkDisplay* gdk = gdk_display_get_default();
    if (!window || !gdk || !GDK_IS_X11_DISPLAY(gdk))
        return;
    Display* display = GDK_DISPLAY_XDISPLAY(gdk);
    gdk_x11_display_error_trap_push(gdk);
    ::Window current = window;
    ::Window top = window;
    for (int depth = 0; current && depth < 8; ++depth) {
        // The window and the frames a window manager put around it.
        XShapeCombineRectangles(display, current, ShapeInput, 0, 0, nullptr, 0, ShapeSet, Unsorted);
        ::Window root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(display, current, &root, &parent, &children, &count))
            break;
        if (children)
            XFree(children);
        top = current;
        if (!parent || parent == root)
            break;
        current = parent;
    }
    XRaiseWindow(display, top);
    XFlush(display);
    gdk_x11_display_error_trap_pop_ignored(gdk);
}

// The show lies above the output window (both keep above the others): a window manager
// is asked to restack it on top, one without a manager has it raised.
void RaiseShowWindow(unsigned long window)
{
    GdkDisplay* gdk = gdk_display_get_default();
    if (!window || !gdk || !GDK_IS_X11_DISPLAY(gdk))
        return;
    Display* display = GDK_DISPLAY_XDISPLAY(gdk);
    gdk_x11_display_error_trap_push(gdk);
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "_NET_RESTACK_WINDOW", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = 2;   // from a tool that restacks on the user's behalf
    event.xclient.data.l[1] = 0;   // no sibling: the top
    event.xclient.data.l[2] = Above;
    XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask,
               &event);
    XRaiseWindow(display, window);
    XFlush(display);
    gdk_x11_display_error_trap_pop_ignored(gdk);
    // A keyed message stays above the show.
    RaiseKeyedMessageOverShow();
}

// The pixels of an area of a drawable (the screen's root window, a window's pixmap).
CRgbaPicture GrabDrawable(Display* display, unsigned long drawable, const wxRect& area)
{
    XImage* image = XGetImage(display, drawable, area.x, area.y,
                              unsigned(area.width), unsigned(area.height), AllPlanes, ZPixmap);
    if (!image)
        return {};
    CRgbaPicture picture(area.width, area.height);
    uint8_t* out = picture.Pixels().data();
    const bool fast = image->bits_per_pixel == 32 && image->red_mask == 0xFF0000 &&
                      image->green_mask == 0xFF00 && image->blue_mask == 0xFF;
    for (int y = 0; y < area.height; ++y) {
        const auto* row = reinterpret_cast<const uint8_t*>(image->data + size_t(y) * size_t(image->bytes_per_line));
        for (int x = 0; x < area.width; ++x, out += 4) {
            if (fast) {
                out[0] = row[x * 4 + 2];
                out[1] = row[x * 4 + 1];
                out[2] = row[x * 4 + 0];
            } else {
                const unsigned long pixel = XGetPixel(image, x, y);
                out[0] = uint8_t((pixel & image->red_mask) >> 16);
                out[1] = uint8_t((pixel & image->green_mask) >> 8);
                out[2] = uint8_t(pixel & image->blue_mask);
            }
            out[3] = 255;
        }
    }
    XDestroyImage(image);
    return picture;
}

} // namespace

// Takes the live show's pixels from the screen for the screen copy: its own connection
// to the X server and its own thread, a picture every 100 ms while the screen copy runs,
// handed to the layer only when it changed.
class CShowGrabber {
public:
    CShowGrabber(CPPViewCtrl* layer, const wxRect& screen) : m_layer(layer), m_screen(screen)
    {
        m_thread = std::thread([this] { Run(); });
    }
    ~CShowGrabber()
    {
        {
            std::lock_guard guard(m_lock);
            m_quit = true;
        }
        m_wake.notify_all();
        m_thread.join();
    }
    CShowGrabber(const CShowGrabber&) = delete;
    CShowGrabber& operator=(const CShowGrabber&) = delete;

private:
    void Run()
    {
        Display* display = XOpenDisplay(nullptr);
        if (!display)
            return;
        size_t last = 0;
        std::unique_lock guard(m_lock);
        while (!m_quit) {
            guard.unlock();
            if (GetScreenCopyThread().IsEnabled()) {
                CRgbaPicture picture = Grab(display);
                if (picture.IsOk()) {
                    const std::string_view bytes(reinterpret_cast<const char*>(picture.Pixels().data()),
                                                 picture.Pixels().size());
                    const size_t hash = std::hash<std::string_view>()(bytes) | 1;
                    if (hash != last) {
                        last = hash;
                        m_layer->CallAfter([layer = m_layer, picture = std::move(picture)]() mutable {
                            layer->TakeShowPicture(std::move(picture));
                        });
                    }
                }
            } else {
                last = 0;
            }
            guard.lock();
            m_wake.wait_for(guard, std::chrono::milliseconds(kGrabIntervalMs), [this] { return m_quit; });
        }
        guard.unlock();
        XCloseDisplay(display);
    }

    CRgbaPicture Grab(Display* display) const
    {
        return GrabDrawable(display, DefaultRootWindow(display), m_screen);
    }

    CPPViewCtrl* m_layer;
    const wxRect m_screen;
    std::mutex m_lock;
    std::condition_variable m_wake;
    bool m_quit = false;
    std::thread m_thread;
};

// The helper's reports, heard on its reader thread, reach the layer on the window thread.
void DeliverLiveShowEvent(CImpressShow::Event event, int slide)
{
    if (CPPViewCtrl* layer = GetOutputSlideShow())
        layer->OnLiveEvent(event, slide);
}

namespace {

void InstallLiveShowEvents()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    CImpressShow::Get().SetEventHandler([](CImpressShow::Event event, int slide) {
        if (wxTheApp)
            wxTheApp->CallAfter([event, slide] { DeliverLiveShowEvent(event, slide); });
    });
}

} // namespace

bool FindLiveSlideShowPlace(const CPreviewWnd* host, SlideShowPlace& place)
{
    if (!host || host != CPreviewWnd::GetLiveOutputWindow())
        return false;
    const CMonitorConfig& config = TheMonitorConfig();
    if (config.GetDisplayMode() < 2)
        return false;
    const CMonitorInfo* main = config.GetMonitorByRole(ROLE_MAIN);
    if (!main)
        return false;
    const MonitorRect& r = main->m_rcMonitor;
    place.screen = wxRect(r.left, r.top, r.Width(), r.Height());
    // The office numbers the displays from 1 in the window system's order.
    place.displays.clear();
    if (main->m_displayOrdinal >= 0)
        place.displays.push_back(main->m_displayOrdinal + 1);
    for (int i = 1; i <= config.GetMonitorCount(); ++i)
        if (std::find(place.displays.begin(), place.displays.end(), i) == place.displays.end())
            place.displays.push_back(i);
    return !place.screen.IsEmpty();
}

void SetSlideShowHooks(SlideShowHooks hooks)
{
    std::lock_guard guard(HooksLock());
    Hooks() = std::move(hooks);
}

CPPViewCtrl::CPPViewCtrl()
    : m_document(std::make_unique<CPdfDocument>()), m_raiseAgain(this, kRaiseTimerId),
      m_coverWait(this, kCoverTimerId), m_drawnCheck(this, kDrawnTimerId), m_pointerRest(this, kPointerTimerId)
{
    Bind(wxEVT_TIMER, [this](wxTimerEvent&) { OnPointerIdle(); }, kPointerTimerId);
    Bind(wxEVT_TIMER, [this](wxTimerEvent&) { CoverOutputForShow(); }, kCoverTimerId);
    Bind(wxEVT_TIMER, [this](wxTimerEvent&) { CheckShowDrawn(); }, kDrawnTimerId);
    Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
        if (m_live == Live::Running)
            RaiseShowWindow(m_showWindow);
        if (m_live == Live::Running && --m_raisesLeft > 0)
            m_raiseAgain.StartOnce(900);
    }, kRaiseTimerId);
}

CPPViewCtrl::~CPPViewCtrl()
{
    StopLive();
    BindHost(false);
    AttachTo(nullptr);
}

bool CPPViewCtrl::Create(CPreviewWnd* host, const wxRect& rect)
{
    if (!host)
        return false;
    SetHost(host);
    SetRect(rect);
    ShowLayer(true);
    return true;
}

void CPPViewCtrl::SetHost(CPreviewWnd* host)
{
    if (host == GetHost())
        return;
    BindHost(false);
    AttachTo(host);
    BindHost(host != nullptr);
}

void CPPViewCtrl::SetRect(const wxRect& rect)
{
    m_hostRect = rect;
    if (rect == GetLayerPlace())
        return;
    SetLayerPlace(rect);
    m_ready.clear();
    m_readySlide = 0;
    if (m_current > 0)
        ShowPicture(m_current);
    FitShowToLayer();
}

void CPPViewCtrl::BindHost(bool bind)
{
    if (bind) {
        m_boundHost = GetHost();
        m_boundHost->Bind(wxEVT_LEFT_DOWN, &CPPViewCtrl::OnLeftDown, this);
        m_boundHost->Bind(wxEVT_KEY_DOWN, &CPPViewCtrl::OnKeyDown, this);
        m_boundHost->Bind(wxEVT_SET_CURSOR, &CPPViewCtrl::OnSetCursor, this);
        m_boundHost->Bind(wxEVT_MOTION, &CPPViewCtrl::OnMotion, this);
        m_boundHost->Bind(wxEVT_DESTROY, &CPPViewCtrl::OnHostDestroyed, this);
    } else if (m_boundHost) {
        m_boundHost->Unbind(wxEVT_LEFT_DOWN, &CPPViewCtrl::OnLeftDown, this);
        m_boundHost->Unbind(wxEVT_KEY_DOWN, &CPPViewCtrl::OnKeyDown, this);
        m_boundHost->Unbind(wxEVT_SET_CURSOR, &CPPViewCtrl::OnSetCursor, this);
        m_boundHost->Unbind(wxEVT_MOTION, &CPPViewCtrl::OnMotion, this);
        m_boundHost->Unbind(wxEVT_DESTROY, &CPPViewCtrl::OnHostDestroyed, this);
        m_boundHost = nullptr;
    }
}

void CPPViewCtrl::OnHostDestroyed(wxWindowDestroyEvent& event)
{
    event.Skip();
    if (event.GetEventObject() != m_boundHost)
        return;
    // The layer outlives an output window that is made again.
    m_boundHost = nullptr;
    StopSlideShow();
    AttachTo(nullptr);
}

int CPPViewCtrl::StartSlideShow(const wxString& path, int slide, wxEvtHandler* notify, const std::vector<int>& hidden)
{
    StopSlideShow();
    m_notify = notify;
    m_hidden = hidden;
    m_liveRestarts = 0;
    const bool still = StartStill(path);
    SlideShowPlace place;
    // Impress runs one show: the output's layer's.
    if (this == GetOutputSlideShow() && FindLiveSlideShowPlace(GetHost(), place)) {
        const wxString why = WhyImpressShowUnavailable();
        if (why.empty()) {
            m_path = path;
            m_fileTime = GetFileModifiedTime64(path);
            StartLive(place, std::max(0, slide));
        } else {
            SayOnce("why:" + why.utf8_string(),
                    "Presentations play as their own slide shows in LibreOffice Impress, but " + why +
                        ". Their slides are shown as still pictures: builds, transitions and media inside "
                        "slides do not play.");
        }
    }
    return still || m_live != Live::Off ? 1 : 0;
}

bool CPPViewCtrl::StartStill(const wxString& path)
{
    CSlideShowFiles files;
    if (!GetSlideShowFiles(path, files)) {
        // Slides cached without the show's document (it was removed): made again.
        CSlideRecordArray slides;
        if (GetPowerPointMode() != kPowerPointMode || !RenderSlideImages(path, slides, false) ||
            !GetSlideShowFiles(path, files))
            return false;
    }
    if (!m_document->Open(files.PdfPath))
        return false;
    m_path = path;
    m_fileTime = GetFileModifiedTime64(path);
    m_count = m_document->GetPageCount();
    m_hidden.resize(size_t(m_count), 0);
    m_firstOffset = files.FirstSlideNumber - 1;
    m_loop = files.Loop;
    // A show runs from its first slide that is not hidden; the caller moves it on.
    MoveTo(FirstShown(), false);
    return true;
}

void CPPViewCtrl::StartLive(const SlideShowPlace& place, int start)
{
    InstallLiveShowEvents();
    // The office keeps the file readied until the show opens it; after that the office
    // runs and is readied again only for a file.
    if (!ReadiedForShow().empty())
        ReadiedForShow() = "start";
    m_livePlace = place;
    m_live = Live::Starting;
    const unsigned token = ++m_liveToken;
    ImpressShowRequest request;
    request.path = m_path;
    request.start = std::max(0, start);
    request.hidden = m_hidden;
    request.displays = place.displays;
    request.x = place.screen.x;
    request.y = place.screen.y;
    request.width = place.screen.width;
    request.height = place.screen.height;
    const SlideShowHooks hooks = CopyHooks();
    request.mouse = !(hooks.hideCursor && hooks.hideCursor());
    m_mouseShown = request.mouse ? 1 : 0;
    CImpressShow::Get().OpenAsync(request, [token](const ImpressShowOpened& opened) {
        if (wxTheApp)
            wxTheApp->CallAfter([token, opened] {
                if (CPPViewCtrl* layer = GetOutputSlideShow())
                    layer->OnLiveOpened(token, opened);
            });
    });
}

void CPPViewCtrl::OnLiveOpened(unsigned token, const ImpressShowOpened& opened)
{
    if (token != m_liveToken || m_live != Live::Starting || opened.cancelled)
        return;
    if (!opened.ok) {
        m_live = Live::Off;
        Uncover();
        ApplyKeptStepsToStill();
        const wxString still = m_document->IsOpen() ? " Its slides are shown as still pictures." : "";
        SayOnce("file:" + m_path.utf8_string() + ":" + opened.error.utf8_string(),
                "The slide show of \"" + m_path + "\" cannot run in LibreOffice Impress (" + opened.error + ")." +
                    still);
        return;
    }
    m_live = Live::Running;
    m_liveState = opened.state;
    m_liveLoop = opened.loop;
    m_showWindow = opened.window;
    // The still show may have moved on while Impress started.
    if (m_current > 0 && m_current != m_liveState.slide) {
        ImpressShowState state;
        LiveStep(CImpressShow::Get().GoTo(m_current - 1, state), state);
    }
    m_revealed = false;
    m_lastLookDrawn = false;
    m_openedAt = SteadyMs();
    FitShowToLayer();
    if (m_curtain)
        CheckShowDrawn();
    else
        RevealShow();
}

void CPPViewCtrl::CoverOutputForShow()
{
    Display* display = GdkXDisplay();
    if (m_live != Live::Starting || m_curtain || !display) {
        CImpressShow::Get().Go();
        return;
    }
    if (m_coverAskedAt == 0)
        m_coverAskedAt = SteadyMs();
    // The output's change into the cue ends first: the cover holds its last picture.
    if (auto* monitor = dynamic_cast<CMonitorWnd*>(GetHost());
        monitor && monitor->GetTransition().IsRunning() && SteadyMs() - m_coverAskedAt < kCoverWaitMs) {
        m_coverWait.StartOnce(15);
        return;
    }
    GdkDisplay* gdk = gdk_display_get_default();
    gdk_x11_display_error_trap_push(gdk);
    m_curtainPicture = StillLook();
    if (m_curtainPicture.IsOk())
        m_curtain = MapCover(display, m_livePlace.screen, m_curtainPicture);
    gdk_x11_display_error_trap_pop_ignored(gdk);
    if (m_curtain)
        m_coverKeeper = std::make_unique<CCoverKeeper>(m_curtain);
    CImpressShow::Get().Go();
}

CRgbaPicture CPPViewCtrl::StillLook()
{
    // What the output shows of the cue once its change into it is done: the still slide
    // in the layer's rectangle, black around it (a video the output still plays would
    // be held frozen otherwise).
    const wxRect screen = m_livePlace.screen;
    CRgbaPicture look(screen.width, screen.height, kShowFill[0], kShowFill[1], kShowFill[2]);
    const CPaintSurface& still = GetLayerSurface();
    const wxRect rect = GetShowRect();
    if (!look.IsOk() || !still.IsOk() || still.GetWidth() != rect.width || still.GetHeight() != rect.height)
        return look;
    const std::vector<uint32_t>& words = still.Words();
    for (int y = 0; y < rect.height; ++y) {
        uint8_t* out =
            look.Pixels().data() + (size_t(rect.y - screen.y + y) * size_t(screen.width) + size_t(rect.x - screen.x)) * 4;
        const uint32_t* in = words.data() + size_t(y) * size_t(rect.width);
        for (int x = 0; x < rect.width; ++x, out += 4) {
            out[0] = uint8_t(in[x] >> 16);
            out[1] = uint8_t(in[x] >> 8);
            out[2] = uint8_t(in[x]);
        }
    }
    return look;
}

wxRect CPPViewCtrl::GetShowRect() const
{
    CPreviewWnd* host = GetHost();
    const wxRect place = GetLayerPlace();
    if (!host || !host->GetHandle() || place.IsEmpty())
        return m_livePlace.screen;
    const wxRect rect(host->ClientToScreen(place.GetPosition()), place.GetSize());
    return rect.Intersect(m_livePlace.screen).IsEmpty() ? m_livePlace.screen : rect.Intersect(m_livePlace.screen);
}

void CPPViewCtrl::FitShowToLayer()
{
    Display* display = GdkXDisplay();
    if (m_live != Live::Running || !m_showWindow || !display)
        return;
    const wxRect rect = GetShowRect();
    if (rect == m_showRect)
        return;
    m_showRect = rect;
    if (rect == m_livePlace.screen && !m_fitted)
        return;
    m_fitted = true;
    GdkDisplay* gdk = gdk_display_get_default();
    gdk_x11_display_error_trap_push(gdk);
    FitShowWindow(display, m_showWindow, rect);
    gdk_x11_display_error_trap_pop_ignored(gdk);
}

void CPPViewCtrl::CheckShowDrawn()
{
    Display* display = GdkXDisplay();
    if (m_live != Live::Running || m_revealed)
        return;
    if (!display || !m_showWindow || SteadyMs() - m_openedAt > kDrawnGiveUpMs) {
        RevealShow();
        return;
    }
    // The show's own pixels, though it lies under the cover: the server keeps them in a
    // picture of the window's own.
    GdkDisplay* gdk = gdk_display_get_default();
    gdk_x11_display_error_trap_push(gdk);
    // The show's top-level window (a window manager's frame, or the show's own), which
    // the cover's keeper had the server keep the pictures of since it was shown.
    ::Window shown = m_showWindow;
    for (int depth = 0; depth < 8; ++depth) {
        ::Window root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(display, shown, &root, &parent, &children, &count))
            break;
        if (children)
            XFree(children);
        if (!parent || parent == root)
            break;
        shown = parent;
    }
    if (m_redirected != shown) {
        XCompositeRedirectWindow(display, shown, CompositeRedirectAutomatic);
        m_redirected = shown;
    }
    CRgbaPicture seen;
    XWindowAttributes attributes{};
    int left = 0, top = 0;
    ::Window child = 0;
    if (XGetWindowAttributes(display, shown, &attributes) && attributes.map_state == IsViewable &&
        XTranslateCoordinates(display, shown, DefaultRootWindow(display), 0, 0, &left, &top, &child)) {
        const Pixmap pixmap = XCompositeNameWindowPixmap(display, shown);
        XSync(display, False);
        if (pixmap) {
            seen = GrabDrawable(display, pixmap, wxRect(0, 0, attributes.width, attributes.height));
            XFreePixmap(display, pixmap);
        }
    }
    gdk_x11_display_error_trap_pop_ignored(gdk);
    // Where the window lies on the cover's picture (it may be fitted to a smaller
    // rectangle than the display).
    left -= m_livePlace.screen.x;
    top -= m_livePlace.screen.y;
    if (seen.IsOk() && left >= 0 && top >= 0 && left + seen.GetWidth() <= m_curtainPicture.GetWidth() &&
        top + seen.GetHeight() <= m_curtainPicture.GetHeight()) {
        // The middle of the window, where the slide is.
        const int w = seen.GetWidth(), h = seen.GetHeight();
        const size_t coverWidth = size_t(m_curtainPicture.GetWidth());
        int looked = 0, alike = 0, white = 0;
        for (int y = h / 5; y < h * 4 / 5; y += 12)
            for (int x = w / 5; x < w * 4 / 5; x += 12) {
                const uint8_t* a = seen.Pixels().data() + (size_t(y) * size_t(w) + size_t(x)) * 4;
                const uint8_t* b =
                    m_curtainPicture.Pixels().data() + (size_t(top + y) * coverWidth + size_t(left + x)) * 4;
                ++looked;
                alike += std::abs(a[0] - b[0]) < 48 && std::abs(a[1] - b[1]) < 48 && std::abs(a[2] - b[2]) < 48;
                white += a[0] > 235 && a[1] > 235 && a[2] > 235;
            }
        // Like the still slide, or no longer the office's white of a window not drawn
        // yet, the same in two looks in a row.
        const bool drawnLook = looked > 0 && white < looked / 2;
        const bool drawn = (looked > 0 && alike >= kDrawnShare * looked) || (drawnLook && m_lastLookDrawn);
        m_lastLookDrawn = drawnLook;
        if (drawn) {
            RevealShow();
            return;
        }
    }
    m_drawnCheck.StartOnce(15);
}

void CPPViewCtrl::RevealShow()
{
    m_drawnCheck.Stop();
    m_revealed = true;
    m_coverKeeper.reset();
    // Above the output and its cover (the show's frame raised on the server at once).
    LetClicksThrough(m_showWindow);
    RaiseShowWindow(m_showWindow);
    Uncover();
    m_grabber = std::make_unique<CShowGrabber>(this, m_livePlace.screen);
    const SlideShowHooks hooks = CopyHooks();
    if (hooks.activateControlWindow)
        hooks.activateControlWindow();
    RaiseShowWindow(m_showWindow);
    // A window manager raises the program's windows, the output window among them, with
    // the control window it activates, after the show's raise was taken (the show then
    // lies under the output until its next step): the raise is taken again while the
    // manager settles.
    m_raisesLeft = 2;
    m_raiseAgain.StartOnce(300);
    // A keyed message up before the show came moves above it.
    FollowKeyedMessageOverShow();
    // The steps asked for while the show opened run now, where they are seen.
    RunKeptSteps();
}

void CPPViewCtrl::Uncover()
{
    m_coverWait.Stop();
    m_coverAskedAt = 0;
    m_coverKeeper.reset();
    if (!m_curtain)
        return;
    if (Display* display = GdkXDisplay()) {
        GdkDisplay* gdk = gdk_display_get_default();
        gdk_x11_display_error_trap_push(gdk);
        XDestroyWindow(display, m_curtain);
        XFlush(display);
        gdk_x11_display_error_trap_pop_ignored(gdk);
    }
    m_curtain = 0;
    m_curtainPicture = CRgbaPicture();
}

void CPPViewCtrl::LiveStep(bool ok, const ImpressShowState& state)
{
    if (ok) {
        m_liveState = state;
        // The still picture follows, for when the show falls back to it.
        if (m_document->IsOpen() && state.slide >= 1 && state.slide <= m_count && state.slide != m_current)
            m_current = state.slide;
        return;
    }
    FallBackToStill("LibreOffice Impress stopped answering");
}

void CPPViewCtrl::OnLiveEvent(CImpressShow::Event event, int slide)
{
    if (event == CImpressShow::Event::Starting) {
        CoverOutputForShow();
        return;
    }
    if (m_live != Live::Running)
        return;
    switch (event) {
    case CImpressShow::Event::Slide:
        if (slide != m_liveState.slide) {
            m_liveState.slide = slide;
            m_liveState.clicks = 0;
        }
        if (m_document->IsOpen() && slide >= 1 && slide <= m_count)
            m_current = slide;
        ReportSlide(slide);
        break;
    case CImpressShow::Event::End:
        m_liveState.slide = m_liveState.count;
        ReportEnd();
        break;
    case CImpressShow::Event::Stopped:
    case CImpressShow::Event::Died:
        FallBackToStill("LibreOffice Impress ended");
        break;
    case CImpressShow::Event::Starting:
        break;
    }
}

void CPPViewCtrl::FallBackToStill(const wxString& reason)
{
    const int slide = m_liveState.slide;
    StopLive();
    if (m_document->IsOpen())
        MoveTo(std::clamp(slide, 1, std::max(1, m_count)), false);
    // The office is started again for the same show, once or twice.
    SlideShowPlace place;
    if (m_liveRestarts < 2 && !m_path.empty() && FindLiveSlideShowPlace(GetHost(), place)) {
        ++m_liveRestarts;
        wxLogWarning("The slide show of %s restarts: %s", m_path, reason);
        StartLive(place, std::max(0, slide - 1));
    }
}

void CPPViewCtrl::StopLive()
{
    m_keptSteps.clear();
    m_raiseAgain.Stop();
    m_drawnCheck.Stop();
    Uncover();
    if (Display* display = GdkXDisplay(); display && m_redirected) {
        GdkDisplay* gdk = gdk_display_get_default();
        gdk_x11_display_error_trap_push(gdk);
        XCompositeUnredirectWindow(display, m_redirected, CompositeRedirectAutomatic);
        gdk_x11_display_error_trap_pop_ignored(gdk);
    }
    m_redirected = 0;
    m_revealed = false;
    m_fitted = false;
    m_showRect = wxRect();
    m_grabber.reset();
    const bool wasLive = m_live == Live::Running;
    if (m_live != Live::Off)
        CImpressShow::Get().Stop();
    m_live = Live::Off;
    ++m_liveToken;
    m_showWindow = 0;
    m_liveState = ImpressShowState();
    m_mouseShown = -1;
    // The output's own keyed-message layer shows the message again.
    if (wasLive)
        FollowKeyedMessageOverShow();
}

void CPPViewCtrl::TakeShowPicture(CRgbaPicture picture)
{
    if (m_live != Live::Running)
        return;
    const wxRect place = GetLayerPlace();
    CPreviewWnd* host = GetHost();
    if (!host || place.IsEmpty())
        return;
    // The part of the display the layer covers, at the layer's size.
    const wxPoint origin = host->GetHandle() ? host->ClientToScreen(place.GetPosition()) : place.GetPosition();
    const int left = std::clamp(origin.x - m_livePlace.screen.x, 0, picture.GetWidth());
    const int top = std::clamp(origin.y - m_livePlace.screen.y, 0, picture.GetHeight());
    const int width = std::min(place.width, picture.GetWidth() - left);
    const int height = std::min(place.height, picture.GetHeight() - top);
    if (width <= 0 || height <= 0)
        return;
    CRgbaPicture part(width, height);
    for (int y = 0; y < height; ++y)
        std::memcpy(part.Pixels().data() + size_t(y) * size_t(width) * 4,
                    picture.Pixels().data() + (size_t(top + y) * size_t(picture.GetWidth()) + size_t(left)) * 4,
                    size_t(width) * 4);
    if (width != place.width || height != place.height)
        part = ResizePicture(part, place.width, place.height, ResizeQuality::Smooth);
    SetLayerPicture(part);
    ++m_showPictures;
    // The screen copy takes the output's composed frame: it now holds the show.
    if (auto* monitor = dynamic_cast<CMonitorWnd*>(host))
        monitor->Present();
}

void CPPViewCtrl::StopSlideShow()
{
    StopLive();
    m_pointerRest.Stop();
    if (std::exchange(m_pointerResting, false))
        if (CPreviewWnd* host = GetHost())
            host->SetCursor(wxNullCursor);
    m_path.clear();
    m_fileTime = 0;
    m_document->Close();
    m_count = 0;
    m_current = 0;
    m_hidden.clear();
    GetLayerSurface().Clear();
    m_ready.clear();
    m_readySlide = 0;
    m_notify = nullptr;
    Changed();
}

bool CPPViewCtrl::IsSlideShowActive() const
{
    if (m_live == Live::Running)
        return m_liveState.slide > 0;
    // A slide is on (a file whose numbering starts at 0 has a slide numbered 0), or
    // Impress is starting the show.
    return (m_document->IsOpen() && m_current > 0) || m_live == Live::Starting;
}

int CPPViewCtrl::GetCurrentSlide() const
{
    if (m_live == Live::Running)
        return m_liveState.slide > 0 ? m_liveState.slide : -1;
    return m_current > 0 ? m_current + m_firstOffset : -1;
}

int CPPViewCtrl::GoToSlide(int slide, bool jump)
{
    if (!IsSlideShowActive())
        return -1;
    // The show under the cover, its first slide not drawn yet: a step waits for it.
    if (m_live == Live::Running && !m_revealed && !jump && std::abs(slide - m_liveState.slide) == 1 &&
        KeepStepWhileOpening(slide - m_liveState.slide))
        return GetCurrentSlide();
    if (m_live == Live::Running) {
        // One step forward or back is the show's own step (a build first, then a slide);
        // any other distance, or a jump, goes straight to the slide.
        CImpressShow& show = CImpressShow::Get();
        ImpressShowState state;
        const int d = slide - m_liveState.slide;
        const bool ok = !jump && d == 1    ? show.Next(state)
                        : !jump && d == -1 ? show.Previous(state)
                                           : show.GoTo(std::clamp(slide, 1, std::max(1, m_liveState.count - 1)) - 1, state);
        LiveStep(ok, state);
        if (m_live == Live::Running) {
            const SlideShowHooks hooks = CopyHooks();
            const int mouse = hooks.hideCursor && hooks.hideCursor() ? 0 : 1;
            if (mouse != m_mouseShown && show.SetMouseVisible(mouse != 0))
                m_mouseShown = mouse;
            return GetCurrentSlide();
        }
    }
    if (!m_document->IsOpen() || m_current < 1)
        return -1;
    const int d = jump ? 0 : m_firstOffset + slide - GetCurrentSlide();
    if ((d == 1 || d == -1) && KeepStepWhileOpening(d))
        return GetCurrentSlide() - m_firstOffset;
    // A jump while the show opens: the show follows the still slide once it runs.
    if (m_live == Live::Starting)
        m_keptSteps.clear();
    if (!jump && d == 1)
        NextSlide();
    else if (!jump && d == -1)
        MoveTo(PreviousShown(m_current), true);
    else
        MoveTo(std::clamp(slide, 1, m_count), true);
    return GetCurrentSlide() - m_firstOffset;
}

void CPPViewCtrl::NextSlide()
{
    if (!IsSlideShowActive())
        return;
    if (m_live == Live::Running && KeepStepWhileOpening(1))
        return;
    if (m_live == Live::Running) {
        RaiseShowWindow(m_showWindow);
        ImpressShowState state;
        LiveStep(CImpressShow::Get().Next(state), state);
        if (m_live == Live::Running)
            return;
    }
    if (!m_document->IsOpen() || m_current < 1 || KeepStepWhileOpening(1))
        return;
    const int next = NextShown(m_current);
    if (next > 0) {
        MoveTo(next, true);
        return;
    }
    // Past the last slide: a looping show starts again, any other keeps its last
    // slide on the screen and reports that it is done.
    if (m_loop) {
        MoveTo(FirstShown(), true);
        return;
    }
    ReportEnd();
}

bool CPPViewCtrl::AreSlideClicksComplete()
{
    // The opening show's builds are not known yet: a step past the last slide is kept
    // for the show, which runs the slide's builds first.
    if (IsOpeningShow())
        return false;
    if (m_live != Live::Running)
        return true;
    ImpressShowState state;
    LiveStep(CImpressShow::Get().GetState(state), state);
    if (m_live != Live::Running)
        return true;
    return m_liveState.clickCount == 0 || m_liveState.clicks >= m_liveState.clickCount;
}

bool CPPViewCtrl::KeepStepWhileOpening(int step)
{
    if (!IsOpeningShow())
        return false;
    // A step back cancels a step forward not yet run; the still slide stays meanwhile.
    if (step < 0 && !m_keptSteps.empty() && m_keptSteps.back() > 0)
        m_keptSteps.pop_back();
    else
        m_keptSteps.push_back(step);
    return true;
}

void CPPViewCtrl::RunKeptSteps()
{
    const std::vector<int> steps = std::exchange(m_keptSteps, {});
    CImpressShow& show = CImpressShow::Get();
    for (const int step : steps) {
        if (m_live != Live::Running)
            return;
        // The show reports the slide it reaches (its slide and end events).
        ImpressShowState state;
        LiveStep(step > 0 ? show.Next(state) : show.Previous(state), state);
    }
}

void CPPViewCtrl::ApplyKeptStepsToStill()
{
    const std::vector<int> steps = std::exchange(m_keptSteps, {});
    for (const int step : steps) {
        if (!m_document->IsOpen() || m_current < 1)
            return;
        if (step > 0)
            NextSlide();
        else
            MoveTo(PreviousShown(m_current), true);
    }
}

bool CPPViewCtrl::IsSamePresentationFile(const wxString& path) const
{
    // File names differ by case on this system.
    return !m_path.empty() && path == m_path && GetFileModifiedTime64(path) == m_fileTime;
}

int CPPViewCtrl::NextShown(int from) const
{
    for (int i = from + 1; i <= m_count; ++i)
        if (!m_hidden[size_t(i - 1)])
            return i;
    return 0;
}

int CPPViewCtrl::PreviousShown(int from) const
{
    for (int i = from - 1; i >= 1; --i)
        if (!m_hidden[size_t(i - 1)])
            return i;
    return from;
}

int CPPViewCtrl::FirstShown() const
{
    const int first = NextShown(0);
    return first > 0 ? first : m_count;
}

void CPPViewCtrl::MoveTo(int index, bool report)
{
    if (index < 1 || index > m_count)
        return;
    const bool changed = index != m_current;
    m_current = index;
    ShowPicture(index);
    if (report && changed)
        ReportSlide(index);
}

void CPPViewCtrl::ShowPicture(int index)
{
    const wxSize size = GetLayerPlace().GetSize();
    if (m_readySlide == index && m_readySize == size && !m_ready.empty()) {
        GetLayerSurface().AssignWords(size.x, size.y, std::move(m_ready));
    } else {
        std::vector<uint32_t> words;
        if (Render(index, words))
            GetLayerSurface().AssignWords(size.x, size.y, std::move(words));
        else
            GetLayerSurface().Clear();
    }
    m_ready.clear();
    m_readySlide = 0;
    Changed();
    // The next slide is drawn once the screen has the current one.
    if (!m_preparePending) {
        m_preparePending = true;
        CallAfter([this] {
            m_preparePending = false;
            PrepareNext();
        });
    }
}

void CPPViewCtrl::PrepareNext()
{
    if (m_current < 1)
        return;
    int next = NextShown(m_current);
    if (next == 0 && m_loop)
        next = FirstShown();
    if (next == 0 || next == m_current)
        return;
    if (Render(next, m_ready)) {
        m_readySlide = next;
        m_readySize = GetLayerPlace().GetSize();
    }
}

bool CPPViewCtrl::Render(int index, std::vector<uint32_t>& words)
{
    const wxSize size = GetLayerPlace().GetSize();
    words.clear();
    return m_document->IsOpen() && size.x > 0 && size.y > 0 &&
           m_document->RenderPageFittedNative(index, size.x, size.y, kShowFill, words);
}

void CPPViewCtrl::ReportSlide(int index)
{
    const SlideShowHooks hooks = CopyHooks();
    if (wxEvtHandler* notify = m_notify.get(); notify && hooks.postSlideChanged)
        hooks.postSlideChanged(notify, index, 0);
}

void CPPViewCtrl::ReportEnd()
{
    const SlideShowHooks hooks = CopyHooks();
    if (hooks.activateControlWindow)
        hooks.activateControlWindow();
    if (wxEvtHandler* notify = m_notify.get(); notify && hooks.postAdvanceDue)
        hooks.postAdvanceDue(notify, -10);
}

void CPPViewCtrl::OnLeftDown(wxMouseEvent& event)
{
    if (!IsSlideShowActive() || !IsLayerShown() || !GetLayerPlace().Contains(event.GetPosition())) {
        event.Skip();
        return;
    }
    // A click on the show is the operator's "next" on the main window.
    if (const auto hooks = CopyHooks(); hooks.postMainCommand)
        hooks.postMainCommand(32782);
}

void CPPViewCtrl::OnSetCursor(wxSetCursorEvent& event)
{
    if (IsSlideShowActive() && IsLayerShown() && GetLayerPlace().Contains(event.GetX(), event.GetY()) &&
        IsPointerHidden())
        event.SetCursor(wxCursor(wxCURSOR_BLANK));
    else
        event.Skip();
}

bool CPPViewCtrl::IsPointerHidden() const
{
    const auto hooks = CopyHooks();
    return m_pointerResting || (hooks.hideCursor && hooks.hideCursor());
}

void CPPViewCtrl::OnMotion(wxMouseEvent& event)
{
    event.Skip();
    // A window system sends a motion without a move when a window appears under the
    // pointer: only a real move shows the arrow again.
    if (event.GetPosition() == m_lastPointer)
        return;
    m_lastPointer = event.GetPosition();
    if (m_pointerResting) {
        m_pointerResting = false;
        if (CPreviewWnd* host = GetHost())
            host->SetCursor(wxNullCursor);
    }
    if (IsSlideShowActive() && IsLayerShown() && GetLayerPlace().Contains(m_lastPointer))
        m_pointerRest.StartOnce(kPointerRestMs);
    else
        m_pointerRest.Stop();
}

void CPPViewCtrl::OnPointerIdle()
{
    CPreviewWnd* host = GetHost();
    if (!host || !IsSlideShowActive() || !IsLayerShown())
        return;
    const wxPoint pointer = host->ScreenToClient(wxGetMousePosition());
    if (!GetLayerPlace().Contains(pointer))
        return;
    // The arrow that hides itself once the mouse rests, as a projected show's does.
    m_pointerResting = true;
    host->SetCursor(wxCursor(wxCURSOR_BLANK));
}

void CPPViewCtrl::OnKeyDown(wxKeyEvent& event)
{
    if (!IsSlideShowActive() || !IsLayerShown()) {
        event.Skip();
        return;
    }
    const SlideShowHooks hooks = CopyHooks();
    if (event.GetKeyCode() == WXK_SPACE && event.GetModifiers() == wxMOD_SHIFT) {
        if (hooks.postMainCommand)
            hooks.postMainCommand(32783);
        return;
    }
    if (hooks.handleAppKey)
        hooks.handleAppKey(event);
    else
        event.Skip();
}

std::vector<int> HiddenSlidesOfShow(const CPresentationItem& cue, int start)
{
    std::vector<int> hidden(size_t(std::max(0, cue.Slides.GetSize())), 0);
    for (int i = 0; i < cue.Slides.GetSize(); ++i)
        hidden[size_t(i)] = i != start && cue.Slides[i].SkipPage ? 1 : 0;
    return hidden;
}

void ReadyLiveSlideShow(const CMainItem* item, int page, bool openFile)
{
    const auto* cue = dynamic_cast<const CPresentationItem*>(item);
    if (!cue || cue->GetCueType() != CueTypePowerPoint || cue->Foreground.SourceType != kSourceFile ||
        cue->Foreground.Path.empty())
        return;
    SlideShowPlace place;
    if (!FindLiveSlideShowPlace(CPreviewWnd::GetLiveOutputWindow(), place))
        return;
    // A show that runs or opens is not held up by the office opening another file.
    if (const CPPViewCtrl* layer = GetOutputSlideShow(); layer && (layer->IsLiveShow() || layer->IsLiveShowStarting()))
        return;
    CImpressShow& show = CImpressShow::Get();
    std::string& readied = ReadiedForShow();
    static int helper = 0;
    if (show.GetHelperPid() != helper)
        readied.clear();
    std::string key = "start";
    std::vector<int> hidden;
    const wxString& path = cue->Foreground.Path;
    if (openFile && wxFileExists(path)) {
        hidden = HiddenSlidesOfShow(*cue, std::max(0, page));
        key = path.utf8_string() + "\n" + std::to_string(GetFileModifiedTime64(path)) + "\n";
        for (const int entry : hidden)
            key += entry ? '1' : '0';
    } else if (!readied.empty()) {
        return;   // the office was readied already
    }
    if (key == readied || !WhyImpressShowUnavailable().empty())
        return;
    InstallLiveShowEvents();
    show.ReadyAsync(key == "start" ? wxString() : path, hidden);
    readied = key;
    helper = show.GetHelperPid();
}

CPPViewCtrl* GetOutputSlideShow()
{
    return OutputLayer().get();
}

int ShowPowerPointCue(CMainItem* item, wxWindow* parent, const wxRect& rect, bool advance, wxEvtHandler* notify,
                      bool repositionOnly)
{
    auto* cue = dynamic_cast<CPresentationItem*>(item);
    auto* host = dynamic_cast<CPreviewWnd*>(parent);
    if (!cue || !host)
        return 0;
    // The live output's reports go to whatever fired the cue there: the fire manager's
    // handler is no window, so the output keeps it apart from its notify window.
    if (auto* monitor = dynamic_cast<CMonitorWnd*>(host); monitor && monitor->GetNotifyTarget())
        notify = monitor->GetNotifyTarget();
    if (!OutputLayer())
        OutputLayer() = std::make_unique<CPPViewCtrl>();
    CPPViewCtrl* layer = OutputLayer().get();
    if (layer->GetHost() != host) {
        layer->Hide();
        layer->SetHost(host);
    }
    layer->SetRect(rect);
    layer->Show();
    if (repositionOnly)
        return 1;
    const int k = std::max(0, int(cue->GetCurrentPage(false)));
    const wxString& file = cue->Foreground.Path;
    const bool newShow = !layer->IsSamePresentationFile(file) || !layer->IsSlideShowActive();
    if (newShow && !layer->StartSlideShow(file, k, notify, HiddenSlidesOfShow(*cue, k)))
        return 0;
    // Escape belongs to the show; the operator's keyboard stays with the control window.
    const SlideShowHooks hooks = CopyHooks();
    if (hooks.requestEscapeHotKey)
        hooks.requestEscapeHotKey();
    if (hooks.activateControlWindow)
        hooks.activateControlWindow();
    if (layer->IsLiveShow())
        RaiseShowWindow(layer->GetShowWindow());
    if (newShow) {
        if (k > 0)
            layer->GoToSlide(k + 1, !advance);
        return 1;
    }
    const int c = layer->GetCurrentSlide() - layer->GetFirstSlideOffset();
    if ((c == layer->GetSlideCount() || c == cue->SlideOut) && k == c && layer->AreSlideClicksComplete()) {
        // Asked past the last shown slide with its builds done: the show is done, its
        // slide stays.
        if (notify && hooks.postAdvanceDue)
            hooks.postAdvanceDue(notify, -10);
        return 1;
    }
    const int r = layer->GoToSlide(k + 1, !advance);
    if (advance && r >= 1 && r <= layer->GetSlideCount()) {
        if (notify && hooks.postSlideChanged)
            hooks.postSlideChanged(notify, r, cue->GetUniqueNumber());
    }
    return 1;
}

void HidePowerPointCue()
{
    if (CPPViewCtrl* layer = GetOutputSlideShow()) {
        layer->StopSlideShow();
        layer->Hide();
    }
}

void ShutdownLiveSlideShow()
{
    if (CPPViewCtrl* layer = GetOutputSlideShow())
        layer->StopSlideShow();
    CImpressShow::Get().Shutdown();
}
