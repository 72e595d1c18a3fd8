/*
 * Shows a presentation on an output window in two ways: as still pages rendered from a PDF, and,
 * on the live output, as a show that LibreOffice Impress runs in its own window above the output.
 * ShowPowerPointCue drives one shared layer, which opens the still pages first and then starts
 * Impress asynchronously. Answers, events and grabbed pictures come from other threads and are
 * posted with CallAfter, so the layer's state changes on the window thread and has no lock; the
 * hooks have one. When Impress fails, the still page takes over and a limited number of restarts
 * is tried.
 */
#include "output/gui/SlideShowLayer.h"

#include "base/GlobalHelpers.h"
#include "media/ImageFilters.h"
#include "media/PdfCues.h"
#include "media/office/PowerPointCues.h"
#include "model/MediaItem.h"
#include "output/MonitorConfig.h"
#include "output/ScreenCopyThread.h"
#include "output/gui/MonitorWnd.h"

#include <wx/app.h>
#include <wx/cursor.h>
#include <wx/log.h>

#include <gdk/gdk.h>
#include <gdk/gdkx.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/shape.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <set>
#include <thread>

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

// Callers work on a copy so that no hook runs under the lock; a hook that called SetSlideShowHooks
// would otherwise block on a mutex its own thread holds.
SlideShowHooks CopyHooks()
{
    std::lock_guard guard(HooksLock());
    return Hooks();
}

// Empty until ShowPowerPointCue makes the layer. Hiding a cue keeps the object, so later cues use
// it again.
std::unique_ptr<CPPViewCtrl>& OutputLayer()
{
    static std::unique_ptr<CPPViewCtrl> layer;
    return layer;
}

// Letterboxed slides sit on black, as a projected show does.
constexpr uint8_t kShowFill[3] = {0, 0, 0};

// The screen copy's pace.
constexpr int kGrabIntervalMs = 100;

// What has been said once already: the reasons, and the files Impress could not open.
std::set<std::string>& SaidOnce()
{
    static std::set<std::string> said;
    return said;
}

void SayOnce(const std::string& key, const wxString& text)
{
    // insert reports whether the key was new, so a repeated key returns before any message.
    // Callers prefix their keys with \"why:\" or \"file:\" to keep the two kinds apart.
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
    // The Xlib calls below need an X11 display; under another GDK backend there is none to fetch.
    if (!window || !gdk || !GDK_IS_X11_DISPLAY(gdk))
        return;
    Display* display = GDK_DISPLAY_XDISPLAY(gdk);
    // The window belongs to another program and may vanish at any moment. An X error outside a
    // trap would end this process by default.
    gdk_x11_display_error_trap_push(gdk);
    ::Window current = window;
    ::Window top = window;
    // An empty ShapeInput region takes no pointer input, so clicks fall to the window below. The
    // frames need it as well as the window, and the climb ends at the child of the root, or after
    // eight levels. With a window inside one frame, both are emptied and the frame is the one
    // raised.
    for (int depth = 0; current && depth < 8; ++depth) {
        // The window and the frames a window manager put around it.
        XShapeCombineRectangles(display, current, ShapeInput, 0, 0, nullptr, 0, ShapeSet, Unsorted);
        ::Window root = 0, parent = 0, *children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(display, current, &root, &parent, &children, &count))
            break;
        // XQueryTree allocates the list of children even though the parent alone is wanted here.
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
    // The request goes to the root window with the substructure masks, which is where a window
    // manager listens for such messages.
    XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask,
               &event);
    XRaiseWindow(display, window);
    XFlush(display);
    gdk_x11_display_error_trap_pop_ignored(gdk);
}

} // namespace

// Takes the live show's pixels from the screen for the screen copy: its own connection
// to the X server and its own thread, a picture every 100 ms while the screen copy runs,
// handed to the layer only when it changed.
class CShowGrabber {
public:
    CShowGrabber(CPPViewCtrl* layer, const wxRect& screen) : m_layer(layer), m_screen(screen)
    {
        // Started in the constructor's body, when the members the thread uses already exist.
        m_thread = std::thread([this] { Run(); });
    }
    ~CShowGrabber()
    {
        {
            // The flag is set under the lock so that the thread cannot test it, miss the
            // notification and then sleep. The join waits for a grab in progress, and nothing is
            // posted to the layer after it.
            std::lock_guard guard(m_lock);
            m_quit = true;
        }
        m_wake.notify_all();
        m_thread.join();
    }
    CShowGrabber(const CShowGrabber&) = delete;
    CShowGrabber& operator=(const CShowGrabber&) = delete;

private:
    // The lock covers the quit flag and the wait, not the grab, so the destructor can set the flag
    // while a picture is being taken.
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
                    // Setting the lowest bit keeps the hash from being 0, which last uses for
                    // \"nothing sent yet\". A hash of 64 is kept as 65.
                    const size_t hash = std::hash<std::string_view>()(bytes) | 1;
                    if (hash != last) {
                        last = hash;
                        // The picture is moved into the posted call, so the thread holds no
                        // reference to the pixels the window thread will read.
                        m_layer->CallAfter([layer = m_layer, picture = std::move(picture)]() mutable {
                            layer->TakeShowPicture(std::move(picture));
                        });
                    }
                }
            } else {
                // Forgetting the last picture makes the first one after the screen copy is
                // switched on again go out, even if the show has not changed meanwhile.
                last = 0;
            }
            guard.lock();
            // The predicate ends the wait at once when quitting, and a spurious wake-up does not
            // shorten the interval.
            m_wake.wait_for(guard, std::chrono::milliseconds(kGrabIntervalMs), [this] { return m_quit; });
        }
        guard.unlock();
        XCloseDisplay(display);
    }

    // Reads the root window, so the result is whatever is visible in that area of the screen,
    // including windows lying over the show. An empty picture means that the server gave no image.
    CRgbaPicture Grab(Display* display) const
    {
        XImage* image = XGetImage(display, DefaultRootWindow(display), m_screen.x, m_screen.y,
                                  unsigned(m_screen.width), unsigned(m_screen.height), AllPlanes, ZPixmap);
        if (!image)
            return {};
        CRgbaPicture picture(m_screen.width, m_screen.height);
        uint8_t* out = picture.Pixels().data();
        // With 32 bits per pixel and these masks the channels are copied as bytes, with red taken
        // from byte 2. Other layouts go through XGetPixel, which is far slower per pixel.
        const bool fast = image->bits_per_pixel == 32 && image->red_mask == 0xFF0000 &&
                          image->green_mask == 0xFF00 && image->blue_mask == 0xFF;
        for (int y = 0; y < m_screen.height; ++y) {
            // Rows are found through bytes_per_line because X may pad a row beyond its pixels.
            const auto* row = reinterpret_cast<const uint8_t*>(image->data + size_t(y) * size_t(image->bytes_per_line));
            for (int x = 0; x < m_screen.width; ++x, out += 4) {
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
                // The screen's pixels carry no usable alpha, so each one is made opaque.
                out[3] = 255;
            }
        }
        XDestroyImage(image);
        return picture;
    }

    // Not owned. The layer owns the grabber and destroys it in StopLive, which its destructor
    // calls, so the thread ends before the layer does.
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
    // The layer is looked up on delivery instead of being captured when the event is posted, so an
    // event that finds no layer is dropped.
    if (CPPViewCtrl* layer = GetOutputSlideShow())
        layer->OnLiveEvent(event, slide);
}

namespace {

void InstallLiveShowEvents()
{
    // The handler is installed once for the process, however many shows are started.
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

// Fills in where a live show may play, and fails unless host is the live output window, the
// display mode is at least 2 and a main monitor with a non-empty area is configured.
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
    // The main monitor's number comes first and the others follow in order. With ordinal 1 and
    // three monitors the list is 2, 1, 3; with a negative ordinal it is 1, 2, 3.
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

CPPViewCtrl::CPPViewCtrl() : m_document(std::make_unique<CPdfDocument>()), m_raiseAgain(this)
{
    Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
        if (m_live == Live::Running)
            RaiseShowWindow(m_showWindow);
        // OnLiveOpened sets the count to 2 and starts the timer at 300 ms: the first tick raises,
        // leaves 1 and waits 900 ms more, the second raises, leaves 0 and stops.
        if (m_live == Live::Running && --m_raisesLeft > 0)
            m_raiseAgain.StartOnce(900);
    });
}

CPPViewCtrl::~CPPViewCtrl()
{
    // The live show goes first, as that joins the grabber's thread while the layer is still whole;
    // the handlers are taken off before the host is let go.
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
    // The order matters: BindHost(true) binds to whatever GetHost returns, so the new host has to
    // be attached before it, and the old one released before that.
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
    // The prepared page was rendered for the old place, so it is thrown away and the slide on show
    // is drawn again.
    m_ready.clear();
    m_readySlide = 0;
    if (m_current > 0)
        ShowPicture(m_current);
}

void CPPViewCtrl::BindHost(bool bind)
{
    if (bind) {
        // Remembers which window carries the handlers, so that unbinding reaches that same window,
        // and a second unbind does nothing.
        m_boundHost = GetHost();
        m_boundHost->Bind(wxEVT_LEFT_DOWN, &CPPViewCtrl::OnLeftDown, this);
        m_boundHost->Bind(wxEVT_KEY_DOWN, &CPPViewCtrl::OnKeyDown, this);
        m_boundHost->Bind(wxEVT_SET_CURSOR, &CPPViewCtrl::OnSetCursor, this);
        m_boundHost->Bind(wxEVT_DESTROY, &CPPViewCtrl::OnHostDestroyed, this);
    } else if (m_boundHost) {
        m_boundHost->Unbind(wxEVT_LEFT_DOWN, &CPPViewCtrl::OnLeftDown, this);
        m_boundHost->Unbind(wxEVT_KEY_DOWN, &CPPViewCtrl::OnKeyDown, this);
        m_boundHost->Unbind(wxEVT_SET_CURSOR, &CPPViewCtrl::OnSetCursor, this);
        m_boundHost->Unbind(wxEVT_DESTROY, &CPPViewCtrl::OnHostDestroyed, this);
        m_boundHost = nullptr;
    }
}

void CPPViewCtrl::OnHostDestroyed(wxWindowDestroyEvent& event)
{
    event.Skip();
    // Destroy events of child windows travel up to the host as well; those must not end the show.
    if (event.GetEventObject() != m_boundHost)
        return;
    // The layer outlives an output window that is made again.
    m_boundHost = nullptr;
    StopSlideShow();
    AttachTo(nullptr);
}

int CPPViewCtrl::StartSlideShow(const wxString& path, int slide, wxEvtHandler* notify, const std::vector<int>& hidden)
{
    // Must come before the assignments below, because it clears the notify target, the path and
    // the hidden flags. Later, slide is a zero-based index for Impress, and the result is 1 if
    // either the still show opened or Impress is starting.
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
            // Set here too because StartStill may have failed before setting them; StartLive, a
            // restart and IsSamePresentationFile need them.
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

// Opens the show's PDF and puts its first shown page up. If the files are not there, the slides
// are rendered once and the lookup is repeated, but only in the matching PowerPoint mode.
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
    // One flag per page, so page numbers from 1 to m_count can index it. With 3 flags for 5 pages
    // the last two count as shown; surplus flags are cut off.
    m_hidden.resize(size_t(m_count), 0);
    // A file numbered from 0 gives -1, so page 1 is reported as slide 0.
    m_firstOffset = files.FirstSlideNumber - 1;
    m_loop = files.Loop;
    // A show runs from its first slide that is not hidden; the caller moves it on.
    MoveTo(FirstShown(), false);
    return true;
}

void CPPViewCtrl::StartLive(const SlideShowPlace& place, int start)
{
    InstallLiveShowEvents();
    m_livePlace = place;
    m_live = Live::Starting;
    // Each start takes a new token and StopLive changes it again, so the answer to an abandoned
    // start can be recognised.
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
    // The callback carries the token and no layer pointer; the layer is looked up once the call
    // has reached the window thread.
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
    // If a show started with token 4 is stopped, the token becomes 5 and the next start takes 6,
    // so a late answer carrying 4 is ignored.
    if (token != m_liveToken || m_live != Live::Starting || opened.cancelled)
        return;
    if (!opened.ok) {
        m_live = Live::Off;
        const wxString still = m_document->IsOpen() ? " Its slides are shown as still pictures." : "";
        // The error is part of the key, so the same file is mentioned again if it fails for a
        // different reason.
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
        // GoTo counts slides from 0 and m_current from 1: still page 4 becomes GoTo(3).
        ImpressShowState state;
        LiveStep(CImpressShow::Get().GoTo(m_current - 1, state), state);
    }
    LetClicksThrough(m_showWindow);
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
}

// Takes in the result of a command sent to Impress. On failure the live show is ended inside this
// call, so callers test m_live again before relying on it.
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
    if (m_live != Live::Running)
        return;
    switch (event) {
    case CImpressShow::Event::Slide:
        // A report of the slide already known keeps its click count; on a new slide no build has
        // been played yet, so the count starts at 0.
        if (slide != m_liveState.slide) {
            m_liveState.slide = slide;
            m_liveState.clicks = 0;
        }
        if (m_document->IsOpen() && slide >= 1 && slide <= m_count)
            m_current = slide;
        ReportSlide(slide);
        break;
    case CImpressShow::Event::End:
        // count stands one past the last slide that GoToSlide lets a jump reach, so this marks the
        // position after the final slide.
        m_liveState.slide = m_liveState.count;
        ReportEnd();
        break;
    case CImpressShow::Event::Stopped:
    case CImpressShow::Event::Died:
        FallBackToStill("LibreOffice Impress ended");
        break;
    }
}

void CPPViewCtrl::FallBackToStill(const wxString& reason)
{
    // Read before StopLive, which resets m_liveState.
    const int slide = m_liveState.slide;
    StopLive();
    // The clamp handles the position after the end: slide 6 of a 5-page document shows page 5.
    if (m_document->IsOpen())
        MoveTo(std::clamp(slide, 1, std::max(1, m_count)), false);
    // The office is started again for the same show, once or twice.
    SlideShowPlace place;
    // m_liveRestarts is reset by StartSlideShow alone, so one show gets at most two restarts,
    // however far apart the failures are.
    if (m_liveRestarts < 2 && !m_path.empty() && FindLiveSlideShowPlace(GetHost(), place)) {
        ++m_liveRestarts;
        wxLogWarning("The slide show of %s restarts: %s", m_path, reason);
        StartLive(place, std::max(0, slide - 1));
    }
}

void CPPViewCtrl::StopLive()
{
    m_raiseAgain.Stop();
    // Destroying the grabber waits for its thread. Pictures it has already posted may still
    // arrive; TakeShowPicture drops them once m_live is no longer Running.
    m_grabber.reset();
    if (m_live != Live::Off)
        CImpressShow::Get().Stop();
    m_live = Live::Off;
    ++m_liveToken;
    m_showWindow = 0;
    m_liveState = ImpressShowState();
    // -1 matches neither 0 nor 1, so no pointer setting is taken as known.
    m_mouseShown = -1;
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
    // The layer's place is turned into a position within the grabbed display: for a display
    // starting at x 1920 and a layer at screen x 2020, left is 100. The clamps keep the copy
    // inside the picture.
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
    // A layer reaching over the display's edge yields a smaller part, which is scaled up to the
    // layer's size.
    if (width != place.width || height != place.height)
        part = ResizePicture(part, place.width, place.height, ResizeQuality::Smooth);
    SetLayerPicture(part);
    ++m_showPictures;
    // The screen copy takes the output's composed frame: it now holds the show.
    if (auto* monitor = dynamic_cast<CMonitorWnd*>(host))
        monitor->Present();
}

// Returns the layer to having no show but keeps its host and place. Clearing the path makes the
// next cue count as a new show, and clearing the notify target stops further reports.
void CPPViewCtrl::StopSlideShow()
{
    StopLive();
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
    // Starting counts as active below, so firing the same cue again while Impress is loading does
    // not start the show over.
    if (m_live == Live::Running)
        return m_liveState.slide > 0;
    // A slide is on (a file whose numbering starts at 0 has a slide numbered 0), or
    // Impress is starting the show.
    return (m_document->IsOpen() && m_current > 0) || m_live == Live::Starting;
}

// The live show's number is returned as it is; a still page gets the file's numbering added, so
// page 3 with offset -1 is slide 2. Without a slide the result is -1.
int CPPViewCtrl::GetCurrentSlide() const
{
    if (m_live == Live::Running)
        return m_liveState.slide > 0 ? m_liveState.slide : -1;
    return m_current > 0 ? m_current + m_firstOffset : -1;
}

// slide counts from 1 and ignores the file's own numbering. The result is the slide actually
// reached, which can be the same one when a step only played a build, or -1 without a show.
int CPPViewCtrl::GoToSlide(int slide, bool jump)
{
    if (!IsSlideShowActive())
        return -1;
    if (m_live == Live::Running) {
        // One step forward or back is the show's own step (a build first, then a slide);
        // any other distance, or a jump, goes straight to the slide.
        CImpressShow& show = CImpressShow::Get();
        ImpressShowState state;
        // From slide 3, asking for 4 calls Next and asking for 7 calls GoTo(6). With a count of 6,
        // asking for 9 is clamped to 5 and calls GoTo(4).
        const int d = slide - m_liveState.slide;
        const bool ok = !jump && d == 1    ? show.Next(state)
                        : !jump && d == -1 ? show.Previous(state)
                                           : show.GoTo(std::clamp(slide, 1, std::max(1, m_liveState.count - 1)) - 1, state);
        LiveStep(ok, state);
        if (m_live == Live::Running) {
            const SlideShowHooks hooks = CopyHooks();
            const int mouse = hooks.hideCursor && hooks.hideCursor() ? 0 : 1;
            // The setting is read at each step because it can change during a show. m_mouseShown
            // is updated only if the call succeeds, so a failed change is tried again at the next
            // step.
            if (mouse != m_mouseShown && show.SetMouseVisible(mouse != 0))
                m_mouseShown = mouse;
            return GetCurrentSlide();
        }
    }
    // Also reached when the step above has just ended the live show; the still pages then carry it
    // out.
    if (!m_document->IsOpen() || m_current < 1)
        return -1;
    // The offset cancels out, leaving the distance in pages: with offset -1 on page 3, asking for
    // 4 gives -1 + 4 - 2 = 1. That goes through NextSlide, which skips hidden pages and handles
    // the end of the show.
    const int d = jump ? 0 : m_firstOffset + slide - GetCurrentSlide();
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
    if (m_live == Live::Running) {
        RaiseShowWindow(m_showWindow);
        ImpressShowState state;
        LiveStep(CImpressShow::Get().Next(state), state);
        if (m_live == Live::Running)
            return;
    }
    if (!m_document->IsOpen() || m_current < 1)
        return;
    // 0 means that no shown page follows.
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

// Tells whether the current slide's builds have all been played. The state is fetched anew because
// the stored click count may be out of date. Still pages have no builds, and neither has a show
// that fails while being asked.
bool CPPViewCtrl::AreSlideClicksComplete()
{
    if (m_live != Live::Running)
        return true;
    ImpressShowState state;
    LiveStep(CImpressShow::Get().GetState(state), state);
    if (m_live != Live::Running)
        return true;
    return m_liveState.clickCount == 0 || m_liveState.clicks >= m_liveState.clickCount;
}

// The modification time is compared too, so a file saved again since the start counts as a
// different show.
bool CPPViewCtrl::IsSamePresentationFile(const wxString& path) const
{
    // File names differ by case on this system.
    return !m_path.empty() && path == m_path && GetFileModifiedTime64(path) == m_fileTime;
}

// Pages count from 1, their flags from 0. With flags 0, 1, 0, page 1 leads to 3, page 3 leads to
// 0, and starting from 0 finds the first shown page.
int CPPViewCtrl::NextShown(int from) const
{
    for (int i = from + 1; i <= m_count; ++i)
        if (!m_hidden[size_t(i - 1)])
            return i;
    return 0;
}

// Returns from itself when no shown page comes before it, so stepping back from the first one
// stays there.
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
    // If every page is hidden the last one is used; an empty document gives 0, which MoveTo
    // refuses.
    return first > 0 ? first : m_count;
}

void CPPViewCtrl::MoveTo(int index, bool report)
{
    if (index < 1 || index > m_count)
        return;
    const bool changed = index != m_current;
    m_current = index;
    // Drawn even when the index is unchanged, because the live show moves m_current along without
    // drawing the page.
    ShowPicture(index);
    if (report && changed)
        ReportSlide(index);
}

void CPPViewCtrl::ShowPicture(int index)
{
    const wxSize size = GetLayerPlace().GetSize();
    // The prepared page is used only if both slide and size still match; otherwise the page is
    // rendered now, and a failed render leaves the surface clear.
    if (m_readySlide == index && m_readySize == size && !m_ready.empty()) {
        GetLayerSurface().AssignWords(size.x, size.y, std::move(m_ready));
    } else {
        std::vector<uint32_t> words;
        if (Render(index, words))
            GetLayerSurface().AssignWords(size.x, size.y, std::move(words));
        else
            GetLayerSurface().Clear();
    }
    // After the move the vector's content is unspecified, and an unused page belongs to another
    // slide or size.
    m_ready.clear();
    m_readySlide = 0;
    Changed();
    // The next slide is drawn once the screen has the current one.
    if (!m_preparePending) {
        // Several quick moves queue a single preparation, which reads m_current when it runs and
        // so serves the latest slide.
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
    // A looping show with one shown page would only prepare itself again.
    if (next == 0 || next == m_current)
        return;
    // m_readySlide is set on success alone, so a failed render is never taken for a prepared page.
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
    // -10 is also what ShowPowerPointCue posts when asked to go past the last slide, so both ways
    // of finishing look the same to the receiver.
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
    const auto hooks = CopyHooks();
    // Skipping in the other cases leaves the choice of cursor to the host's own handling.
    if (IsSlideShowActive() && IsLayerShown() && GetLayerPlace().Contains(event.GetX(), event.GetY()) &&
        hooks.hideCursor && hooks.hideCursor())
        event.SetCursor(wxCursor(wxCURSOR_BLANK));
    else
        event.Skip();
}

void CPPViewCtrl::OnKeyDown(wxKeyEvent& event)
{
    if (!IsSlideShowActive() || !IsLayerShown()) {
        event.Skip();
        return;
    }
    const SlideShowHooks hooks = CopyHooks();
    // The modifiers must be exactly Shift; with Ctrl added the key goes on to handleAppKey.
    // Shift+Space is consumed even when no hook is set.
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

CPPViewCtrl* GetOutputSlideShow()
{
    return OutputLayer().get();
}

// Puts a presentation cue on the output and returns 1, or returns 0 if the item is no
// presentation, the parent is no preview window or the show cannot start. With repositionOnly the
// layer is moved and shown, but neither show nor focus is touched.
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
        // Hidden while still attached to the old host, before it moves to the new one.
        layer->Hide();
        layer->SetHost(host);
    }
    layer->SetRect(rect);
    layer->Show();
    if (repositionOnly)
        return 1;
    const int k = std::max(0, int(cue->GetCurrentPage(false)));
    const wxString& file = cue->Foreground.Path;
    // An unchanged file with an active show is stepped on, not opened again.
    const bool newShow = !layer->IsSamePresentationFile(file) || !layer->IsSlideShowActive();
    if (newShow) {
        std::vector<int> hidden(size_t(std::max(0, cue->Slides.GetSize())), 0);
        // The page the cue starts on is exempt from its skip mark, so that a slide chosen directly
        // is shown.
        for (int i = 0; i < cue->Slides.GetSize(); ++i)
            hidden[size_t(i)] = i != k && cue->Slides[i].SkipPage ? 1 : 0;
        if (!layer->StartSlideShow(file, k, notify, hidden))
            return 0;
    }
    // Escape belongs to the show; the operator's keyboard stays with the control window.
    const SlideShowHooks hooks = CopyHooks();
    if (hooks.requestEscapeHotKey)
        hooks.requestEscapeHotKey();
    if (hooks.activateControlWindow)
        hooks.activateControlWindow();
    if (layer->IsLiveShow())
        RaiseShowWindow(layer->GetShowWindow());
    if (newShow) {
        // Page 0 needs no move: it was exempted from hiding above, so the still show is already on
        // it.
        if (k > 0)
            layer->GoToSlide(k + 1, !advance);
        return 1;
    }
    const int c = layer->GetCurrentSlide() - layer->GetFirstSlideOffset();
    // k counts from 0 and c from 1, so k == c asks for the slide after the current one: on slide 5
    // of 5, k is 5. SlideOut ends the show early in the same way. The builds are checked last, so
    // Impress is asked only when the position already fits.
    if ((c == layer->GetSlideCount() || c == cue->SlideOut) && k == c && layer->AreSlideClicksComplete()) {
        // Asked past the last shown slide with its builds done: the show is done, its
        // slide stays.
        if (notify && hooks.postAdvanceDue)
            hooks.postAdvanceDue(notify, -10);
        return 1;
    }
    const int r = layer->GoToSlide(k + 1, !advance);
    // r is the slide really reached, so hidden slides and builds are reported correctly, here
    // together with the cue's number.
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
    // The show is stopped before the helper shuts down, so the grabber's thread has ended and late
    // answers no longer match the token.
    if (CPPViewCtrl* layer = GetOutputSlideShow())
        layer->StopSlideShow();
    CImpressShow::Get().Shutdown();
}
