#include "output/gui/FlashStill.h"

#include "media/FlashCues.h"
#include "media/ThumbnailCache.h"
#include "output/gui/FlashPlayerView.h"

#include <wx/app.h>
#include <wx/popupwin.h>
#include <wx/thread.h>
#include <wx/timer.h>

#include <deque>
#include <memory>
#include <mutex>
#include <set>

namespace {

struct StillRequest {
    wxString path;
    int frame = 0;
    int layoutKind = 0;
    std::function<void()> drawn;
    wxString Id() const { return path + "@" + FlashThumbnailKey(frame, layoutKind); }
};

// The player of the still being drawn, in its window off the screen.
class CStillRun {
public:
    explicit CStillRun(StillRequest request) : m_request(std::move(request)) {}

    bool Start()
    {
        m_window = new wxPopupWindow(wxTheApp ? wxTheApp->GetTopWindow() : nullptr, wxBORDER_NONE);
        // Off the screen but for its last pixel in the screen's corner: the engine stops
        // drawing a page whose window cannot be seen at all.
        m_window->SetSize(1 - kFlashStillWidth, 1 - kFlashStillHeight, kFlashStillWidth, kFlashStillHeight);
        m_window->Show();
        m_player.reset(CFlashPlayerView::Create(m_window, m_request.path, m_request.layoutKind != 0, true));
        if (!m_player)
            return false;
        m_player->SetRect(wxRect(0, 0, kFlashStillWidth, kFlashStillHeight));
        m_player->SetChanged([this] { OnChanged(); });
        m_timeout.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { Finish(false); });
        m_timeout.StartOnce(kFlashStillWaitMs);
        return true;
    }

    ~CStillRun()
    {
        m_timeout.Stop();
        m_player.reset();
        if (m_window)
            m_window->Destroy();
    }

    const StillRequest& Request() const { return m_request; }

private:
    void OnChanged()
    {
        if (m_asked || !m_player)
            return;
        if (m_player->Failed()) {
            Finish(false);
            return;
        }
        if (!m_player->IsLoaded())
            return;
        // The player cannot go to a frame, and a player in a window nobody sees does not
        // move on: the still is the movie's first frame, kept under the key asked for.
        m_asked = true;
        const int frames = m_player->GetTotalFrames();
        m_player->RequestStill(kFlashStillWidth, kFlashStillHeight, [this, frames](const CRgbaPicture& picture) {
            bool kept = false;
            if (picture.IsOk() && SaveThumbnailImage(m_request.path, FlashThumbnailKey(m_request.frame, m_request.layoutKind),
                                                     picture, false)) {
                CThumbInfo info;
                info.m_nPageCount = frames;
                SaveThumbnailInfo(info, m_request.path);
                kept = true;
            }
            Finish(kept);
        });
    }

    void Finish(bool kept);

    StillRequest m_request;
    wxPopupWindow* m_window = nullptr;
    std::unique_ptr<CFlashPlayerView> m_player;
    wxTimer m_timeout;
    bool m_asked = false;
    bool m_finished = false;
};

std::mutex g_lock;
std::deque<StillRequest> g_queue;
std::set<wxString> g_known;  // asked for or drawn: not asked again
std::set<wxString> g_failed; // could not be drawn
std::unique_ptr<CStillRun> g_running;

void StartNext();

void CStillRun::Finish(bool kept)
{
    if (m_finished)
        return;
    m_finished = true;
    m_timeout.Stop();
    // The run goes once the engine's notice that got here has returned.
    wxTheApp->CallAfter([kept] {
        std::unique_ptr<CStillRun> done = std::move(g_running);
        if (done && !kept) {
            std::lock_guard<std::mutex> hold(g_lock);
            g_failed.insert(done->Request().Id());
        }
        if (done && kept && done->Request().drawn)
            done->Request().drawn();
        done.reset();
        StartNext();
    });
}

void StartNext()
{
    while (!g_running) {
        StillRequest next;
        {
            std::lock_guard<std::mutex> hold(g_lock);
            if (g_queue.empty())
                return;
            next = std::move(g_queue.front());
            g_queue.pop_front();
        }
        auto run = std::make_unique<CStillRun>(std::move(next));
        g_running = std::move(run);
        if (!g_running->Start()) {
            std::lock_guard<std::mutex> hold(g_lock);
            g_failed.insert(g_running->Request().Id());
            g_running.reset();
        }
    }
}

} // namespace

bool RequestFlashStill(const wxString& path, int frame, int layoutKind, std::function<void()> drawn)
{
    if (!wxTheApp || FlashPlayerFolder().empty())
        return false;
    StillRequest request{path, frame, layoutKind != 0 ? 1 : 0, std::move(drawn)};
    {
        std::lock_guard<std::mutex> hold(g_lock);
        if (g_failed.count(request.Id()))
            return false;
        if (!g_known.insert(request.Id()).second)
            return true;
        g_queue.push_back(std::move(request));
    }
    wxTheApp->CallAfter([] {
        if (CFlashPlayerView::IsAvailable())
            StartNext();
    });
    return true;
}

