// The media open dialog to the first preview frame of a 1920 x 1080 clip (run under
// xvfb-run): the dialog opens, the clip is chosen in its file list, and the clock stops
// when the preview window holds the clip's first picture. Limit 250 ms; prints the
// median and worst of five runs.
#include "bench/VideoBenchSetup.h"
#include "bench/WindowBenchMain.h"
#include "controls/FileKinds.h"
#include "frame/gui/MediaFileDlg.h"
#include "model/MediaItem.h"
#include "output/gui/VideoPreviewWnd.h"
#include "platform/MessageBox.h"

#include <wx/filectrl.h>

#include <algorithm>
#include <vector>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

namespace {

using namespace videobench;

bool FirstPreviewFrame()
{
    const std::string clip = ClipWithVideoModule("mediadlgbench", 1920, 1080);
    if (clip.empty())
        return false;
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
    std::printf("media dialog to the first preview frame of a 1080p clip: median %.1f ms, worst %.1f ms (limit 250)%s %s\n",
                times[2], times.back(), allShown ? "" : "  NO FRAME", benchverdict::AtMost(times[2], 250.0));
    return allShown && times[2] <= 250.0;
}

} // namespace

int main(int argc, char** argv)
{
    return benchmain::RunWindowBenchmarks(argc, argv, {&FirstPreviewFrame});
}
