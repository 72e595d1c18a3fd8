// The script view in the main window on a real display (run under xvfb-run -s "-screen 0
// 1920x1080x24"): the rows of 2,000 cues rebuilt and first painted, a full redraw of a
// 1920x1080 view, an F10 key event and a Space key on the view up to the fire they cause
// (the firing host is reached after the fire manager's PlayNext, so the time is an upper
// bound of the way to PlayNext), and the delete of one cue and its undo, each with the
// rebuild of the rows and the repaint.
#include "WindowBenchMain.h"

#include "base/CommandIds.h"
#include "controls/gui/ControlHooks.h"
#include "firing/FiringHost.h"
#include "firing/ScriptFireManager.h"
#include "frame/gui/FrameHooks.h"
#include "frame/gui/MainFrame.h"
#include "frame/gui/ReportControl.h"
#include "frame/gui/ReportView.h"
#include "model/LyricItem.h"
#include "model/gui/QuilletDoc.h"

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

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

class TimingHost : public CQuietFiringHost {
public:
    bool FireItem(CMainItem* item, int, wxEvtHandler*, uint32_t, int, int) override
    {
        reached = Clock::now();
        return item != nullptr;
    }

    Clock::time_point reached{};
};

bool ScriptViewBench()
{
    InstallScriptFireManagers();
    TimingHost host;
    SetFiringHost(&host);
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
        auto cue = std::make_unique<CLyricItem>();
        cue->Slides.RemoveAll();
        cue->Slides.Add(CVerse(SlideVerse));
        cue->UniqueNumber = i;
        cue->CueNameType = 1;
        cue->Title = wxString::Format("Cue %d", i);
        doc->Cues.Add(cue.release());
    }
    doc->RenumberCues();
    for (int i = 0; i < 5; ++i)
        wxTheApp->Yield(true);
    wxWindow* body = view->GetReportControl()->GetBody();
    // The view itself gets 1920 x 1080; the bars and the header come on top.
    const wxSize grow = wxSize(1920, 1080) - body->GetClientSize();
    frame->SetSize(frame->GetSize() + grow);
    for (int i = 0; i < 5; ++i)
        wxTheApp->Yield(true);
    std::printf("script view: view of %dx%d pixels\n", body->GetClientSize().x, body->GetClientSize().y);

    const Clock::time_point start = Clock::now();
    view->RebuildRows();
    body->Refresh(false);
    body->Update();
    const double firstPaint = Ms(Clock::now() - start);

    std::vector<double> redraws;
    for (int i = 0; i < 21; ++i) {
        const Clock::time_point t = Clock::now();
        body->Refresh(false);
        body->Update();
        redraws.push_back(Ms(Clock::now() - t));
    }
    const double redraw = Median(redraws);

    SetFunctionKeyTranslator([frame](const wxKeyEvent& event) {
        if (event.GetKeyCode() != WXK_F10)
            return false;
        wxQueueEvent(frame->GetEventHandler(), new wxCommandEvent(wxEVT_MENU, MapCommandId(32782)));
        return true;
    });
    frame->Bind(wxEVT_MENU, [view](wxCommandEvent&) { view->FireNextCue(); }, MapCommandId(32782));
    std::vector<double> keys;
    for (int i = 0; i < 21; ++i) {
        wxKeyEvent key(wxEVT_CHAR_HOOK);
        key.m_keyCode = WXK_F10;
        key.SetEventObject(body);
        const Clock::time_point t = Clock::now();
        frame->ProcessWindowEvent(key);
        wxTheApp->ProcessPendingEvents();
        keys.push_back(Ms(host.reached - t));
        // The repaint of the live row belongs to the next frame, not to the key's way.
        wxTheApp->Yield(true);
    }
    const double key = Median(keys);

    // Space on the view posts Play Next to the frame.
    std::vector<double> spaces;
    for (int i = 0; i < 21; ++i) {
        wxKeyEvent space(wxEVT_KEY_DOWN);
        space.m_keyCode = WXK_SPACE;
        space.SetEventObject(body);
        const Clock::time_point t = Clock::now();
        body->GetEventHandler()->ProcessEvent(space);
        wxTheApp->ProcessPendingEvents();
        spaces.push_back(Ms(host.reached - t));
        wxTheApp->Yield(true);
    }
    const double spaceKey = Median(spaces);

    // One cue deleted and the delete undone, each drawn.
    std::vector<double> deletes;
    std::vector<double> undos;
    for (int i = 0; i < 11; ++i) {
        view->Core().Rows().ClearSelection();
        view->Core().SelectCueRow(view->Core().GetCueAt(1000, false), 0, true);
        Clock::time_point t = Clock::now();
        view->Editing().DeleteSelectedCues();
        body->Update();
        deletes.push_back(Ms(Clock::now() - t));
        t = Clock::now();
        view->Editing().Undo();
        body->Update();
        undos.push_back(Ms(Clock::now() - t));
    }
    const double deleteMs = Median(deletes);
    const double undoMs = Median(undos);

    // The two parts of such a step: the rows built again, and the repaint alone.
    std::vector<double> rebuilds;
    std::vector<double> repaints;
    for (int i = 0; i < 11; ++i) {
        Clock::time_point t = Clock::now();
        view->Core().RebuildRows();
        rebuilds.push_back(Ms(Clock::now() - t));
        body->Refresh(false);
        t = Clock::now();
        body->Update();
        repaints.push_back(Ms(Clock::now() - t));
    }

    using benchverdict::Below;
    std::printf("script view: rebuild of 2000 cues and first paint %.2f ms (limit 50) %s\n", firstPaint,
                Below(firstPaint, 50));
    std::printf("script view: full redraw of 1920x1080 %.2f ms median (limit 16) %s\n", redraw, Below(redraw, 16));
    std::printf("script view: F10 key to the fire %.3f ms median (limit 1) %s\n", key, Below(key, 1));
    std::printf("script view: Space key to the fire %.3f ms median (limit 1) %s\n", spaceKey, Below(spaceKey, 1));
    std::printf("script view: delete of one cue of 2000 with rebuild and repaint %.2f ms median (limit 20) %s\n",
                deleteMs, Below(deleteMs, 20));
    std::printf("script view: undo of that delete with rebuild and repaint %.2f ms median (limit 20) %s\n", undoMs,
                Below(undoMs, 20));
    std::printf("script view: of which the rows of 2000 cues built again %.2f ms median, a repaint %.2f ms\n",
                Median(rebuilds), Median(repaints));

    SetFunctionKeyTranslator(nullptr);
    doc->Modify(false);
    manager->CloseDocuments(true);
    SetMainFrameWindow(nullptr);
    frame->Destroy();
    wxTheApp->Yield(true);
    delete manager;
    SetFiringHost(nullptr);
    return firstPaint < 50 && redraw < 16 && key < 1 && spaceKey < 1 && deleteMs < 20 && undoMs < 20;
}

} // namespace

int main(int argc, char** argv)
{
    return benchmain::RunWindowBenchmarks(argc, argv, {ScriptViewBench});
}
