// The Select Passage dialog opened over the King James Version (run under xvfb-run):
// built, started and painted. Target: 150 ms.
#include "BenchKjv.h"
#include "BenchTiming.h"
#include "WindowBenchMain.h"
#include "decks/gui/SelectPassageDlg.h"

#include <wx/frame.h>

#include <cstdio>

namespace {

// Returns false without opening a window when the library could not be made. Otherwise the median
// alone decides; the worst run is only printed.
bool SelectPassageOpen()
{
    const benchkjv::KjvLibrary kjv = benchkjv::MakeKjvLibrary("selectpassagebench");
    if (kjv.folder.empty())
        return false;
    const wxString folder = kjv.folder;
    CProfileFile& profile = *kjv.profile;

    auto* frame = new wxFrame(nullptr, wxID_ANY, wxT("bibles"), wxDefaultPosition, wxSize(400, 300));
    frame->Show();
    const benchtiming::Timing open = benchtiming::Measure(9, [&] {
        auto* dialog = new CSelectPassageDlg(true, nullptr, 0, frame, &profile);
        dialog->Show();
        dialog->InitDialog();
        // Update paints at once what is waiting to be painted, so the painting falls inside the
        // timed run and not in a later pass of the event loop.
        dialog->Update();
        dialog->Destroy();
    });
    // Destroy puts off deleting a top-level window until events are handled. These passes let the
    // dialogs go before the frame that is their parent.
    for (int i = 0; i < 3; ++i)
        wxTheApp->Yield(true);
    std::printf("Select Passage opened and painted: median %.2f ms, worst %.2f ms (target <= 150 ms) %s\n", open.median,
                open.worst, benchverdict::AtMost(open.median, 150));
    frame->Destroy();
    for (int i = 0; i < 3; ++i)
        wxTheApp->Yield(true);
    // Removed last, after the windows that were given the profile have been destroyed.
    wxFileName::Rmdir(folder, wxPATH_RMDIR_RECURSIVE);
    return open.median <= 150;
}

} // namespace

int main(int argc, char** argv)
{
    return benchmain::RunWindowBenchmarks(argc, argv, {SelectPassageOpen});
}
