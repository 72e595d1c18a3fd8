#include "output/gui/FlashWnd.h"

#include "base/GlobalHelpers.h"
#include "media/ImageFilters.h"
#include "media/PlaceholderPictures.h"

#include <wx/app.h>
#include <wx/dcbuffer.h>
#include <wx/image.h>

namespace {

// "Flash player is missing".
constexpr unsigned IDS_FLASH_PLAYER_MISSING = 63190;
constexpr int kFlashPlaceholderId = 232;

// Picture 232 fitted into the window, keeping its shape; invalid when it cannot be had.
wxBitmap MakePlaceholder(const wxSize& size)
{
    CRgbaPicture placeholder;
    if (!LoadPlaceholderPicture(kFlashPlaceholderId, placeholder) || !placeholder.IsOk())
        return wxBitmap();
    wxImage image(placeholder.GetWidth(), placeholder.GetHeight(), false);
    unsigned char* rgb = image.GetData();
    const uint8_t* src = placeholder.Pixels().data();
    for (size_t i = 0, n = size_t(placeholder.GetWidth()) * size_t(placeholder.GetHeight()); i < n; ++i) {
        rgb[i * 3] = src[i * 4];
        rgb[i * 3 + 1] = src[i * 4 + 1];
        rgb[i * 3 + 2] = src[i * 4 + 2];
    }
    const CFitRect fit = FitLetterboxRect(size.x, size.y, image.GetWidth(), image.GetHeight());
    image.Rescale(fit.width, fit.height, wxIMAGE_QUALITY_BILINEAR);
    return wxBitmap(image);
}

} // namespace

CFlashWnd::CFlashWnd() : m_rangeTimer(this, 1)
{
    Bind(wxEVT_TIMER, &CFlashWnd::OnTimer, this, 1);
}

CFlashWnd::~CFlashWnd()
{
    m_rangeTimer.Stop();
}

bool CFlashWnd::CreateContainer(wxWindow* parent, const wxRect& rect, const wxString& moviePath, int scaleMode)
{
    m_moviePath = moviePath;
    m_scaleMode = scaleMode;
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    if (!Create(parent, kFlashContainerId, rect.GetPosition(), rect.GetSize(), wxFULL_REPAINT_ON_RESIZE,
                "Flash container"))
        return false;
    Bind(wxEVT_PAINT, &CFlashWnd::OnPaint, this);
    Send(WM_FLASH_CREATE_CONTROL, 0, 0);
    return true;
}

intptr_t CFlashWnd::Send(unsigned message, intptr_t wParam, intptr_t lParam)
{
    switch (message) {
    case WM_PLAYER_PAUSE_STOP:
        m_rangeTimer.Stop();
        if (wParam != 0)
            GoToFrame(m_startFrame);
        return 1;
    case WM_FLASH_BACKGROUND:
        m_backgroundColour = uint32_t(wParam);
        return 1;
    case WM_FLASH_LOOP:
        m_loop = wParam != 0;
        return 1;
    case WM_FLASH_REWIND:
        GoToFrame(m_startFrame);
        return 1;
    case WM_PLAYER_PLAY:
        Play();
        return 1;
    case WM_PLAYER_SEEK:
        GoToFrame(int(wParam));
        return 1;
    case WM_PLAYER_STATE:
        return IsPlaying() ? 1 : 0;
    case WM_FLASH_FRAME_COUNT:
        return TotalFrames();
    case WM_FLASH_CURRENT_FRAME:
        return CurrentFrame();
    case WM_FLASH_CREATE_CONTROL:
        // There is no control to make: the placeholder stands in for it.
        m_loop = false;
        return 1;
    case WM_FLASH_LOAD: {
        // The sender made the path; it is ours to free.
        std::unique_ptr<wxString> path(reinterpret_cast<wxString*>(wParam));
        m_repeatCounter = 0;
        if (path)
            m_moviePath = *path;
        m_scaleMode = int(lParam);
        m_loop = false;
        Refresh(false);
        return 1;
    }
    case WM_FLASH_PLAY_RANGE:
        m_startFrame = int(uint32_t(wParam) & 0xFFFF);
        m_endFrame = int((uint32_t(wParam) >> 16) & 0xFFFF);
        m_repeatCount = int(lParam);
        m_repeatCounter = 0;
        GoToFrame(m_startFrame);
        m_rangeMode = true;
        StartRangeTimer();
        return 1;
    case WM_FLASH_CACHE_STILL:
        // No player draws a still; pictures of Flash cues are the placeholder.
        return 1;
    case WM_PLAYER_CLOSE:
        if (!m_closed) {
            m_closed = true;
            m_rangeTimer.Stop();
            Hide();
            if (wxTheApp)
                wxTheApp->ScheduleForDestruction(this);
        }
        return 1;
    default:
        return 0;
    }
}

void CFlashWnd::GoToFrame(int /*frame*/)
{
    // A player without a movie stays on frame 0.
}

void CFlashWnd::Play()
{
    if (RangeEndReached())
        GoToFrame(m_startFrame);
    if (m_rangeMode)
        StartRangeTimer();
}

bool CFlashWnd::RangeEndReached() const
{
    // Without a movie every range counts as played through: the frame never moves, and
    // waiting for it would hold the cue forever.
    if (TotalFrames() == 0)
        return true;
    if (m_endFrame > 0)
        return CurrentFrame() >= m_endFrame - 1;
    return CurrentFrame() >= TotalFrames() - 1;
}

void CFlashWnd::StartRangeTimer()
{
    if (!m_rangeTimer.IsRunning())
        m_rangeTimer.Start(kFlashRangeTimerMs);
}

void CFlashWnd::OnTimer(wxTimerEvent&)
{
    OnRangeTimer();
}

void CFlashWnd::OnRangeTimer()
{
    if (!RangeEndReached())
        return;
    if (m_repeatCount != 0 && m_repeatCounter >= m_repeatCount - 1) {
        m_repeatCounter = 0;
        m_rangeTimer.Stop();
        if (wxWindow* parent = GetParent()) {
            // The end of a clip, as the media handles report it; the container is the
            // event's object.
            auto* ended = new CClipEndedEvent(nullptr, 0);
            ended->SetEventObject(this);
            wxQueueEvent(parent, ended);
        }
        return;
    }
    ++m_repeatCounter;
    GoToFrame(m_startFrame);
    Play();
}

void CFlashWnd::OnPaint(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(this);
    dc.SetBackground(*wxBLACK_BRUSH);
    dc.Clear();
    const wxSize size = GetClientSize();
    if (size.x <= 0 || size.y <= 0)
        return;
    if (m_placeholderFor != size) {
        m_placeholder = MakePlaceholder(size);
        m_placeholderFor = size;
    }
    if (m_placeholder.IsOk()) {
        dc.DrawBitmap(m_placeholder, (size.x - m_placeholder.GetWidth()) / 2, (size.y - m_placeholder.GetHeight()) / 2);
    } else {
        dc.SetBrush(wxBrush(wxColour(48, 48, 48)));
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.DrawRectangle(wxRect(size));
    }
    const wxString notice = LoadResString(IDS_FLASH_PLAYER_MISSING);
    dc.SetFont(GetFont());
    dc.SetTextForeground(*wxWHITE);
    dc.SetTextBackground(*wxBLACK);
    dc.SetBackgroundMode(wxBRUSHSTYLE_SOLID);
    const wxSize extent = dc.GetTextExtent(notice);
    dc.DrawText(notice, (size.x - extent.x) / 2, size.y - extent.y - std::max(4, size.y / 20));
}
