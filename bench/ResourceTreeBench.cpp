// The Resource Manager's installed-resources tree on a real display (run under xvfb-run):
// the tree window filled over a user data folder of 5,000 files (media, song and Bible
// databases in subfolders), as the dialog's start and every install do. Limit 150 ms.
#include "bench/BenchTiming.h"
#include "bench/WindowBenchMain.h"
#include "setup/gui/ResourcePages.h"
#include "testsupport/TestEnvironment.h"

#include <wx/frame.h>
#include <wx/treectrl.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

bool BenchInstalledTree()
{
    const std::string user = testsupport::MakeTempDir("tree") + "/";
    for (int i = 0; i < 5000; ++i) {
        const std::string folder = user + (i % 3 == 0 ? "Cantable Library/f" + std::to_string(i % 50)
                                           : i % 3 == 1 ? "V4/Song Library/s" + std::to_string(i % 20)
                                                        : "V4/Bible Library/b" + std::to_string(i % 20));
        fs::create_directories(folder);
        std::ofstream(folder + "/file" + std::to_string(i) + (i % 3 == 0 ? ".jpg" : i % 3 == 1 ? ".db" : ".mdb")) << "x";
    }
    auto* frame = new wxFrame(nullptr, wxID_ANY, "resources", wxPoint(0, 0), wxSize(500, 600));
    auto* page = new CUserResources(frame);
    frame->Show();
    page->SetFolder(wxString::FromUTF8(user));
    size_t shown = 0;
    const auto tree = benchtiming::Measure(5, [&] {
        page->Refresh();
        page->GetTree()->Update();
        shown = page->GetTree()->GetCount();
    });
    frame->Destroy();
    const bool ok = tree.median <= 150;
    std::printf("installed-resources tree over 5,000 files (%zu items): median %.1f ms, worst %.1f ms (limit 150 ms) %s\n",
                shown, tree.median, tree.worst, benchverdict::Verdict(ok));
    return ok;
}

} // namespace

int main(int argc, char** argv)
{
    return benchmain::RunWindowBenchmarks(argc, argv, {&BenchInstalledTree});
}
