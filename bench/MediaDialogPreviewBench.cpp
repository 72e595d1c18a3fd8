// The media open dialog to the first preview frame of a 1920 x 1080 clip (run under
// xvfb-run): the dialog opens, the clip is chosen in its file list, and the clock stops
// when the preview window holds the clip's first picture. Limit 250 ms; prints the
// median and worst of five runs.
#include "bench/WindowBenchMain.h"
#include "controls/FileKinds.h"
#include "frame/gui/MediaFileDlg.h"
#include "model/MediaItem.h"
#include "modules/stagevid/StagevidInterfaces.h"
#include "modules/stagevid/tests/StagevidTestMedia.h"
#include "output/gui/VideoPreviewWnd.h"
#include "platform/MessageBox.h"

#include <wx/filectrl.h>

#include <algorithm>
#include <vector>

#include <dlfcn.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

template <class Condition> bool PumpUntil(Condition done, std::chrono::milliseconds limit)
{
    const auto until = Clock::now() + limit;
    while (Clock::now() < until) {
        wxTheApp->Yield(true);
        wxTheApp->ProcessPendingEvents();
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
}

bool FirstPreviewFrame()
{
    setenv("CANTIVO_AUDIO_SINK", "fakesink", 1);
    const std::string folder = testsupport::MakeTempDir("mediadlgbench");
    setenv("CANTIVO_COM_REGISTRY", (folder + "/registry.ini").c_str(), 1);
    const std::string clip = folder + "/clip.webm";
    if (!stagevidtest::MakeClip(clip, "ball", 50, 1920, 1080)) {
        std::fprintf(stderr, "gst-launch-1.0 could not make the clip\n");
        return false;
    }
    void* module = dlopen(CANTIVO_BINARY_DIR "/bin/libstagevid.so", RTLD_NOW);
    auto reg = module ? reinterpret_cast<StagevidRegisterServerFn>(dlsym(module, kStagevidRegisterName)) : nullptr;
    if (!reg || reg() != S_OK) {
        std::fprintf(stderr, "the video module did not register\n");
        return false;
    }
    MessageBoxTestMode::Enable(true);
    BuildFileFilters();

    bool allShown = true;
    std::vector<double> times;
    for (int run = 0; run < 5; ++run) {
        CMediaItem cue(CueTypeVideo);
        const wxString known[3];
        const auto start = Clock::now();
        CSelectFileDlg dialog(&cue, kLayerForeground, known, 0, nullptr);
        double ms = 0;
        dialog.CallAfter([&] {
            dialog.GetFileCtrl()->SetPath(wxString::FromUTF8(clip));
            dialog.OnFileNameChange();
            auto* preview = dynamic_cast<CVideoPreviewWnd*>(dialog.GetPreviewWnd());
            allShown = preview && PumpUntil([&] { return preview->HasVideoFrame(); }, std::chrono::seconds(5)) &&
                       allShown;
            ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
            dialog.EndModal(wxID_CANCEL);
        });
        dialog.DoModal();
        times.push_back(ms);
    }
    std::sort(times.begin(), times.end());
    std::printf("media dialog to the first preview frame of a 1080p clip: median %.1f ms, worst %.1f ms (limit 250)%s\n",
                times[2], times.back(), allShown ? "" : "  NO FRAME");
    return allShown && times[2] <= 250.0;
}

} // namespace

int main(int argc, char** argv)
{
    return benchmain::RunWindowBenchmarks(argc, argv, {&FirstPreviewFrame});
}
