/*
 * Plays a Flash movie in a child window that its owner drives by messages. CreateContainer makes
 * the window and sends itself the message that creates the player; after that Send turns messages
 * into player calls and keeps the range, loop and movie state. Playing a range starts a periodic
 * timer whose tick compares the current frame with the range's end, then begins another round or
 * stops and queues a clip-ended event to the parent. Without a player the frame count is 0, so
 * each tick counts as a finished round, and painting draws the placeholder.
 */
#include "output/gui/FlashWnd.h"

#include "base/GlobalHelpers.h"
#include "media/FlashCues.h"
#include "media/ImageFilters.h"
#include "media/PlaceholderPictures.h"
#include "media/ThumbnailCache.h"
#include "output/gui/FlashPlayerView.h"
#include "platform/gui/WebView.h"

#include <wx/app.h>
#include <wx/dcbuffer.h>
#include <wx/filefn.h>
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
    // The last argument leaves the new image uncleared, which is fine only because the loop below
    // writes every pixel.
    wxImage image(placeholder.GetWidth(), placeholder.GetHeight(), false);
    unsigned char* rgb = image.GetData();
    const uint8_t* src = placeholder.Pixels().data();
    // Four bytes a pixel become three and the alpha is dropped: pixel 2 is read from bytes 8 to 10
    // and written to bytes 6 to 8.
    for (size_t i = 0, n = size_t(placeholder.GetWidth()) * size_t(placeholder.GetHeight()); i < n; ++i) {
        rgb[i * 3] = src[i * 4];
        rgb[i * 3 + 1] = src[i * 4 + 1];
        rgb[i * 3 + 2] = src[i * 4 + 2];
    }
    // Only the fitted size is used here; OnPaint centres the bitmap by its own width and height.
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

bool CFlashWnd::HasPlayer()
{
    return CFlashPlayerView::IsAvailable();
}

void CFlashWnd::SetMuted(bool muted)
{
    if (m_player)
        m_player->SetMuted(muted);
}

bool CFlashWnd::IsPlaying() const
{
    return m_player && m_player->IsPlaying();
}

int CFlashWnd::TotalFrames() const
{
    // Until the player has the movie in, its header tells; a movie the player cannot
    // play has no frames, as without a player.
    if (!m_player || m_player->Failed())
        return 0;
    return m_player->IsLoaded() ? m_player->GetTotalFrames() : m_headerFrames;
}

int CFlashWnd::CurrentFrame() const
{
    return m_player ? m_player->GetCurrentFrame() : 0;
}

// Runs both when a still is asked for and on each change the player reports, so a request made
// while the movie is opening is served once it has loaded. A negative m_stillLayout means that no
// still is wanted.
void CFlashWnd::CacheStill()
{
    if (m_stillLayout < 0 || !m_player || !m_player->IsLoaded())
        return;
    const int layout = m_stillLayout;
    // Cleared before the request, so that the player's next notice does not ask for the same still
    // again.
    m_stillLayout = -1;
    const int frame = CurrentFrame();
    const wxString path = m_moviePath;
    const int frames = TotalFrames();
    const wxSize size = GetClientSize();
    // The callback holds copies and not the container, so it stays valid if the picture comes
    // after another movie was loaded or the window has gone.
    m_player->RequestStill(size.x, size.y, [path, frame, layout, frames](const CRgbaPicture& picture) {
        if (!picture.IsOk() || !SaveThumbnailImage(path, FlashThumbnailKey(frame, layout), picture, true))
            return;
        CThumbInfo info;
        info.m_nPageCount = frames;
        SaveThumbnailInfo(info, path);
    });
}

bool CFlashWnd::CreateContainer(wxWindow* parent, const wxRect& rect, const wxString& moviePath, int scaleMode)
{
    m_moviePath = moviePath;
    m_scaleMode = scaleMode;
    // wxAutoBufferedPaintDC in OnPaint needs this style; OnPaint clears the whole area itself, so
    // no separate erasing is wanted.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    if (!Create(parent, kFlashContainerId, rect.GetPosition(), rect.GetSize(), wxFULL_REPAINT_ON_RESIZE,
                "Flash container"))
        return false;
    Bind(wxEVT_PAINT, &CFlashWnd::OnPaint, this);
    // The player is created within this call. The result is true even when none could be made,
    // since the container then shows the placeholder.
    Send(WM_FLASH_CREATE_CONTROL, 0, 0);
    return true;
}

intptr_t CFlashWnd::Send(unsigned message, intptr_t wParam, intptr_t lParam)
{
    switch (message) {
    case WM_PLAYER_PAUSE_STOP:
        m_rangeTimer.Stop();
        if (m_player)
            m_player->Stop(false);
        if (wParam != 0)
            GoToFrame(m_startFrame);
        return 1;
    case WM_FLASH_BACKGROUND:
        m_backgroundColour = uint32_t(wParam);
        if (m_player)
            m_player->SetBackground(m_backgroundColour);
        return 1;
    case WM_FLASH_LOOP:
        m_loop = wParam != 0;
        if (m_player)
            m_player->SetLoop(m_loop);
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
    case WM_FLASH_CREATE_CONTROL: {
        m_loop = false;
        FlashMovieInfo header;
        // Read before the player exists, so that TotalFrames can answer while the movie is still
        // opening.
        m_headerFrames = ReadFlashMovieInfo(m_moviePath, header) ? header.frames : 0;
        // Without the player, or without a movie to play, the placeholder stands in.
        if (wxFileExists(m_moviePath))
            m_player.reset(CFlashPlayerView::Create(this, m_moviePath, m_scaleMode == 2, false));
        if (m_player) {
            m_player->SetChanged([this] { CacheStill(); });
            Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
                event.Skip();
                if (m_player)
                    m_player->SetRect(wxRect(GetClientSize()));
            });
        }
        return 1;
    }
    case WM_FLASH_LOAD: {
        // The sender made the path; it is ours to free.
        std::unique_ptr<wxString> path(reinterpret_cast<wxString*>(wParam));
        // The rounds are counted anew for the new movie, but the range's frames, its repeat count
        // and a running timer stay as they were.
        m_repeatCounter = 0;
        if (path)
            m_moviePath = *path;
        m_scaleMode = int(lParam);
        m_loop = false;
        FlashMovieInfo header;
        m_headerFrames = ReadFlashMovieInfo(m_moviePath, header) ? header.frames : 0;
        if (m_player) {
            m_player->SetLoop(false);
            m_player->Load(m_moviePath, m_scaleMode == 2);
        }
        Refresh(false);
        return 1;
    }
    case WM_FLASH_PLAY_RANGE:
        // Both frames travel in one value: 0x00640000 gives start 0 and end 100. Each has 16 bits,
        // so 65535 is the highest frame that can be passed.
        m_startFrame = int(uint32_t(wParam) & 0xFFFF);
        m_endFrame = int((uint32_t(wParam) >> 16) & 0xFFFF);
        m_repeatCount = int(lParam);
        m_repeatCounter = 0;
        GoToFrame(m_startFrame);
        if (m_player)
            m_player->Play();
        m_rangeMode = true;
        StartRangeTimer();
        return 1;
    case WM_FLASH_CACHE_STILL: {
        // Without a player no still is drawn: pictures of Flash cues are the placeholder.
        CThumbInfo info;
        if (!m_player ||
            (LoadThumbnailInfo(info, m_moviePath) &&
             ThumbnailFileExists(m_moviePath, FlashThumbnailKey(int(wParam), int(lParam)))))
            return 1;
        // Remembered first: CacheStill asks at once when the movie is loaded, and otherwise leaves
        // the value for the player's next notice.
        m_stillLayout = int(lParam);
        CacheStill();
        return 1;
    }
    case WM_PLAYER_CLOSE:
        // IsWindow turns false at once, while the window itself is deleted later by the
        // application, so a close may come from within one of its own events. A second close does
        // nothing.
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

void CFlashWnd::GoToFrame(int frame)
{
    // The player goes to the first frame only (it loads the movie again); without a
    // player the frame stays 0.
    if (!m_player || frame != 0 || CurrentFrame() == 0)
        return;
    // Read before the stop, which ends playing: a running movie then runs on from its first frame
    // and a paused one stays paused.
    const bool playing = IsPlaying();
    m_player->Stop(true);
    if (playing)
        m_player->Play();
}

// Resumes where the movie stands, unless the range is already played through; then it asks for the
// start frame first, as the next tick would otherwise see the end again.
void CFlashWnd::Play()
{
    if (RangeEndReached())
        GoToFrame(m_startFrame);
    if (m_player)
        m_player->Play();
    if (m_rangeMode)
        StartRangeTimer();
}

bool CFlashWnd::RangeEndReached() const
{
    // Without a movie every range counts as played through: the frame never moves, and
    // waiting for it would hold the cue forever.
    if (TotalFrames() == 0)
        return true;
    // A movie the player is still opening has not begun.
    if (m_player && !m_player->IsLoaded())
        return false;
    // Frames count from 0 and the end is exclusive: an end of 100 is reached at frame 99. An end
    // of 0 means the whole movie, so 250 frames end at frame 249.
    if (m_endFrame > 0)
        return CurrentFrame() >= m_endFrame - 1;
    return CurrentFrame() >= TotalFrames() - 1;
}

void CFlashWnd::StartRangeTimer()
{
    // A running timer is left alone, since starting it again would put off the tick that is due.
    if (!m_rangeTimer.IsRunning())
        m_rangeTimer.Start(kFlashRangeTimerMs);
}

void CFlashWnd::OnTimer(wxTimerEvent&)
{
    OnRangeTimer();
}

// The repeat count is the number of rounds: with 3, the first two ends raise the counter to 1 and
// 2, and the third finds 2 >= 2 and finishes. A count of 0 repeats until a message stops the
// timer.
void CFlashWnd::OnRangeTimer()
{
    if (!RangeEndReached())
        return;
    if (m_repeatCount != 0 && m_repeatCounter >= m_repeatCount - 1) {
        m_repeatCounter = 0;
        m_rangeTimer.Stop();
        if (m_player)
            m_player->Stop(false);
        if (wxWindow* parent = GetParent()) {
            // The end of a clip, as the media handles report it; the container is the
            // event's object.
            auto* ended = new CClipEndedEvent(nullptr, 0);
            ended->SetEventObject(this);
            // The queue takes ownership of the event and deletes it after handling, and the parent
            // gets it only after this tick has returned.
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
    if (m_player)
        return; // the player's view covers the container
    const wxSize size = GetClientSize();
    if (size.x <= 0 || size.y <= 0)
        return;
    // The size is noted even when no picture could be made, so a failed load is not tried again at
    // each paint but only after a resize.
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
    // Centred, with a twentieth of the height left below but at least 4 pixels: 24 in a window 480
    // high, 4 in one 60 high.
    dc.DrawText(notice, (size.x - extent.x) / 2, size.y - extent.y - std::max(4, size.y / 20));
}
