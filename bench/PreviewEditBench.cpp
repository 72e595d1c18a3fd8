// Edit on preview on a 960 x 540 preview (run under xvfb-run): a keystroke that adds a
// line to a lyric slide's body (the change notice, the editor placed again, the repaint),
// a keystroke that flows the text onto a new slide (re-paginated, slides refreshed, the
// preview composed), and one step of the tracker on a picture cue.
// Limits: the keystroke and the tracker step within one frame (16.7 ms), the flow 25 ms.
#include "bench/BenchTiming.h"
#include "bench/WindowBenchMain.h"
#include "editor/TextControl.h"
#include "model/LyricItem.h"
#include "model/TextItem.h"
#include "output/gui/PreviewEditWnd.h"
#include "editor/gui/TextControlWindow.h"

#include <wx/filename.h>
#include <wx/frame.h>
#include <wx/image.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>
#include <memory>

namespace {

struct Preview {
    wxFrame* frame = nullptr;
    CPreviewEditWnd* wnd = nullptr;
    Preview()
    {
        frame = new wxFrame(nullptr, wxID_ANY, "bench", wxPoint(0, 0), wxSize(980, 560));
        wxWindow* parent = new wxWindow(frame, wxID_ANY, wxPoint(0, 0), wxSize(960, 540));
        wnd = new CPreviewEditWnd();
        wnd->CreatePreviewWindow(wxRect(0, 0, 960, 540), parent);
        frame->Show();
        for (int i = 0; i < 20; ++i)
            wxTheApp->Yield(true);
        wnd->Reposition();
    }
    ~Preview()
    {
        wnd->EndEdit(false);
        frame->Destroy();
        wxTheApp->Yield(true);
    }
    // The control's notices come queued: handled here, then painted.
    void Flush()
    {
        wxTheApp->ProcessPendingEvents();
        wnd->Update();
        if (wnd->GetEditorWindow())
            wnd->GetEditorWindow()->Update();
    }
};

wxString Rtf(const wxString& text)
{
    CTextControl control;
    control.LoadText(text, FileTypeWideText, false);
    return control.GetText(FileTypeRtf, false);
}

bool Report(const char* name, const benchtiming::Timing& t, double limit)
{
    const bool ok = t.median <= limit;
    std::printf("%-52s median %6.2f ms  worst %6.2f ms  limit %5.1f ms  %s\n", name, t.median, t.worst, limit,
                benchverdict::Verdict(ok));
    return ok;
}

bool KeystrokeAddingALine()
{
    Preview p;
    CLyricItem song;
    song.Slides.RemoveAll();
    CVerse verse(SlideVerse);
    verse.Text = Rtf("Amazing grace, how sweet the sound");
    song.Slides.Add(verse);
    song.CurrentPage = 0;
    p.wnd->EditItem(&song, p.wnd->GetParent(), 1);
    CTextControl& editor = *p.wnd->GetEditControl();
    const auto t = benchtiming::Measure(15, [&] {
        editor.SetSel(editor.GetTextLength(), editor.GetTextLength());
        editor.TypeChar(U'\n');
        p.Flush();
        editor.Undo();
        p.Flush();
    });
    // Each run is a keystroke and its undo: half of it is the keystroke.
    return Report("keystroke adding a line to a lyric body", {t.median / 2, t.worst / 2}, 16.7);
}

bool FlowOntoANewSlide()
{
    Preview p;
    auto cue = std::make_unique<CTextItem>();
    auto setUp = [&](int lines) {
        wxString text = "one";
        for (int i = 1; i < lines; ++i)
            text += "\nmore";
        cue->Slides.RemoveAll();
        cue->Foreground.SourceType = kSourceEmbeddedText;
        cue->TextData.BottomIndent = 5200;
        CVerse slide(SlideText);
        slide.Text = Rtf(text);
        cue->Slides.Add(slide);
        cue->CurrentPage = 0;
        p.wnd->EndEdit(false);
        p.wnd->EditItem(cue.get(), p.wnd->GetParent(), 1);
        CTextControl& editor = *p.wnd->GetEditControl();
        editor.SetSel(editor.GetTextLength(), editor.GetTextLength());
        return &editor;
    };
    // The most lines one slide takes.
    int fit = 1;
    while (fit < 60) {
        setUp(fit + 1);
        if (cue->GetPageCount() > 1 || p.wnd->GetEditControl()->GetPageCount() > 1)
            break;
        ++fit;
    }
    std::vector<double> times;
    for (int run = 0; run < 10; ++run) {
        CTextControl* editor = setUp(fit);
        p.Flush();
        const auto start = std::chrono::steady_clock::now();
        editor->TypeText(U"\nmore");
        p.Flush();
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        if (cue->GetPageCount() < 2)
            std::printf("the text did not flow onto a second slide\n");
    }
    std::sort(times.begin(), times.end());
    return Report("keystroke flowing text onto a new slide", {times[times.size() / 2], times.back()}, 25.0);
}

bool TrackerStep()
{
    Preview p;
    wxInitAllImageHandlers();
    const wxString path = wxFileName::CreateTempFileName("bench-edit") + ".png";
    wxImage(640, 480).SaveFile(path, wxBITMAP_TYPE_PNG);
    CMediaItem image(CueTypeImage);
    image.Foreground.SourceType = kSourceFile;
    image.Foreground.Path = path;
    image.Foreground.LayoutType2 = 7;
    image.Foreground.sizeX = 640;
    image.Foreground.sizeY = 480;
    image.Foreground.Layout.Width = 4000;
    image.Foreground.Layout.Height = 3000;
    p.wnd->EditItem(&image, p.wnd->GetParent(), 1);
    p.wnd->EnableTracker(true);
    int dx = 1;
    const auto t = benchtiming::Measure(30, [&] {
        const MonitorRect before = p.wnd->GetTracker()->m_rect;
        p.wnd->ApplyTrackerMove(before, OffsetRect(before, dx, 0));
        dx = -dx;
        p.Flush();
    });
    wxRemoveFile(path);
    return Report("tracker step on a picture cue", t, 16.7);
}

} // namespace

int main(int argc, char** argv)
{
    return benchmain::RunWindowBenchmarks(argc, argv, {KeystrokeAddingALine, FlowOntoANewSlide, TrackerStep});
}
