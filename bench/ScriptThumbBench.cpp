// The script view's thumbnails on a real display (run under xvfb-run -s "-screen 0
// 1920x1080x24"): a script of 2,000 text cues is scrolled, and the time runs from the
// scroll until every thumbnail the new screenful asked for has been drawn on the
// thumbnail thread, handed back and painted in its row.
#include "WindowBenchMain.h"

#include "app/Services.h"
#include "app/gui/WiringThumbnails.h"
#include "controls/gui/ControlHooks.h"
#include "frame/gui/FrameHooks.h"
#include "frame/gui/MainFrame.h"
#include "frame/gui/ReportControl.h"
#include "frame/gui/ReportView.h"
#include "model/TextItem.h"
#include "model/gui/QuilletDoc.h"
#include "output/ItemSnapshot.h"

#include <wx/vscroll.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

// Counts the requests the rows make and the answers they get back.
class CountingPoster : public IThumbnailPoster {
public:
    explicit CountingPoster(IThumbnailPoster* inner) : m_inner(inner) {}
    void PostRequest(std::unique_ptr<CItemSnapshot> snapshot, wxEvtHandler* window, int width, int height, int slide,
                     std::unique_ptr<CThumbFileRequest> file) override
    {
        if (window) {
            ++posted;
            lastWidth = width;
            lastHeight = height;
        }
        m_inner->PostRequest(std::move(snapshot), window, width, height, slide, std::move(file));
    }

    int posted = 0;
    int answered = 0;
    int lastWidth = 0;
    int lastHeight = 0;

private:
    IThumbnailPoster* m_inner;
};

// Runs the event loop until every request has its answer; false after five seconds.
bool WaitForAnswers(CountingPoster& poster)
{
    const Clock::time_point limit = Clock::now() + std::chrono::seconds(5);
    while (poster.answered < poster.posted) {
        if (Clock::now() > limit)
            return false;
        wxTheApp->Yield(true);
    }
    return true;
}

bool ScriptThumbBench()
{
    InstallThumbnailConnections();
    GetAppServices().StartThumbnailThread();
    CountingPoster poster(GetThumbnailPoster());
    SetThumbnailPoster(&poster);

    auto* manager = new CMyDocManager;
    new wxDocTemplate(manager, "Cantivo Script", "*.cvk", "", "cvk", "CQuilletDoc", "CReportView",
                      wxCLASSINFO(CQuilletDoc), wxCLASSINFO(CReportView));
    auto* frame = new CMainFrame(manager, "bench");
    frame->SetSize(0, 0, 1920, 1080);
    SetMainFrameWindow(frame);
    frame->Show();
    auto* doc = dynamic_cast<CQuilletDoc*>(manager->CreateDocument(wxString(), wxDOC_NEW));
    CReportView* view = CReportView::GetScriptView();
    for (int i = 0; i < 2000; ++i) {
        auto cue = std::make_unique<CTextItem>();
        cue->Foreground.SourceType = kSourceEmbeddedText;
        cue->Slides.RemoveAll();
        CVerse page(SlideText);
        page.Text = wxString::Format("Page of cue %d\nThe second line of its text", i);
        cue->Slides.Add(page);
        cue->UniqueNumber = i + 1;
        cue->ModificationTime = 1000 + i;
        cue->Title = wxString::Format("Cue %d", i);
        doc->Cues.Add(cue.release());
    }
    doc->RenumberCues();
    view->RebuildRows();
    for (int i = 0; i < 5; ++i)
        wxTheApp->Yield(true);
    wxWindow* body = view->GetReportControl()->GetBody();
    // The first screenful warms the fonts and the thread while the window settles (its
    // panes are laid out after it shows); it is not judged, and its answers are not counted.
    body->Refresh(false);
    body->Update();
    const Clock::time_point settled = Clock::now() + std::chrono::seconds(1);
    while (Clock::now() < settled)
        wxTheApp->Yield(true);
    bool ok = true;
    // Bound after the view's own handler, so it sees each answer first.
    body->Bind(EVT_THUMBNAIL_READY, [&poster](wxThreadEvent& event) {
        ++poster.answered;
        event.Skip();
    });
    poster.answered = poster.posted;

    auto* scrolled = dynamic_cast<wxVScrolledWindow*>(body);
    std::vector<double> times;
    int screenful = 0;
    for (int row : {200, 600, 1000, 1400, 1800}) {
        const int before = poster.posted;
        const Clock::time_point start = Clock::now();
        if (scrolled)
            scrolled->ScrollToRow(row);
        body->Refresh(false);
        body->Update();
        if (!WaitForAnswers(poster)) {
            std::printf("script view: the thumbnails after the scroll to row %d were not all answered within 5 s "
                        "(%d of %d)\n",
                        row, poster.answered, poster.posted);
            ok = false;
        }
        body->Update();
        times.push_back(Ms(Clock::now() - start));
        screenful = std::max(screenful, poster.posted - before);
    }
    std::sort(times.begin(), times.end());
    const double median = times[times.size() / 2];
    std::printf("script view: a screenful of %d text-page thumbnails (%dx%d) after a scroll in 2000 cues, "
                "drawn and painted %.2f ms median, %.2f ms worst (limit 100) %s\n",
                screenful, poster.lastWidth, poster.lastHeight, median, times.back(), benchverdict::Below(median, 100));
    if (screenful == 0) {
        std::printf("script view: no thumbnail was asked for after the scroll\n");
        ok = false;
    }

    doc->Modify(false);
    manager->CloseDocuments(true);
    SetMainFrameWindow(nullptr);
    frame->Destroy();
    wxTheApp->Yield(true);
    delete manager;
    SetThumbnailPoster(nullptr);
    GetAppServices().SuspendThumbnailThread();
    return ok && median < 100;
}

} // namespace

int main(int argc, char** argv)
{
    return benchmain::RunWindowBenchmarks(argc, argv, {ScriptThumbBench});
}
