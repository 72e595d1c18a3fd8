// Looks for 100 missing media files of 100 sound cues in a tree of 20,000 files and
// prints the time it took.
#include "BenchVerdict.h"
#include "model/MediaItem.h"
#include "model/MediaLocation.h"

#include <wx/init.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

// Fills a temporary tree with 20 x 10 x 100 empty files, makes 100 sound cues whose paths lie
// outside it, and times one search object shared by all the cues. Setting up the search is inside
// the timed span; building the tree and the cues is not.
int main(int argc, char** argv)
{
    wxInitializer init(argc, argv);
    // The process id in the name keeps runs at the same time out of each other's tree.
    const fs::path root = fs::temp_directory_path() / ("cantivo-missing-media-" + std::to_string(::getpid()));
    // 20 folders of 10 subfolders with 100 files each.
    for (int a = 0; a < 20; ++a)
        for (int b = 0; b < 10; ++b) {
            const fs::path folder = root / ("set" + std::to_string(a)) / ("part" + std::to_string(b));
            fs::create_directories(folder);
            for (int f = 0; f < 100; ++f)
                std::ofstream(folder / ("clip-" + std::to_string(a) + "-" + std::to_string(b) + "-" +
                                        std::to_string(f) + ".mp3"));
        }
    std::vector<std::unique_ptr<CMediaItem>> cues;
    for (int i = 0; i < 100; ++i) {
        auto cue = std::make_unique<CMediaItem>(CueTypeSound);
        cue->Soundtrack.SourceType = kSourceFile;
        // The remainders stay within the tree's ranges, so each name has a file there: cue 23 asks
        // for clip-1-3-99.mp3, which lies in set1/part3. As 13 and 100 share no factor, the last
        // number differs for every cue.
        cue->Soundtrack.Path = wxString::Format("C:\\Old Media\\clip-%d-%d-%d.mp3", (i * 7) % 20, i % 10, (i * 13) % 100);
        cues.push_back(std::move(cue));
    }

    const auto start = std::chrono::steady_clock::now();
    MissingMediaState state;
    AddSearchFolder(state.searchFolders, wxString::FromUTF8(root.string()));
    CMissingMediaSearch search(state);
    for (auto& cue : cues)
        cue->FindMissingMedia(search);
    const auto end = std::chrono::steady_clock::now();

    int found = 0;
    // The paths began with C:\, so one that now starts with the root was rewritten by the search.
    for (auto& cue : cues)
        found += cue->Soundtrack.Path.StartsWith(wxString::FromUTF8(root.string())) ? 1 : 0;
    fs::remove_all(root);
    const double ms = std::chrono::duration<double, std::milli>(end - start).count();
    std::printf("Found %d of 100 missing files in a tree of 20,000 files in %.2f ms (target: under 300 ms) %s\n",
                found, ms, benchverdict::Below(ms, 300));
    return benchverdict::ExitCode(found == 100 ? 0 : 1);
}
