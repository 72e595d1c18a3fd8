// Rows of the script view for an opened script of 2000 mixed cues (sections, lyric cues
// with eight pages, media, comments, control cues): the rebuild of all rows, the
// first and the median of several, with half the paged cues expanded.
//
//   ScriptRowsBench [--cues N] [--runs R]
#include "BenchVerdict.h"
#include "frame/ReportViewCore.h"
#include "model/CommentItem.h"
#include "model/ItemFactory.h"
#include "model/MediaItem.h"
#include "model/ScriptDoc.h"
#include "model/SectionItem.h"
#include "platform/MessageBox.h"

#include <wx/init.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

namespace {

// Fills the document with blocks of 50: a section with five comment children, then 44 cues that
// cycle through the nine kinds. Pages and expanded marks are set as well, since they decide how
// many rows the view has to build.
void BuildScript(CMainScriptDoc& doc, int cueCount)
{
    const int kinds[] = {CueTypeImage, CueTypeVideo, CueTypeSound, CueTypeText, CueTypeLyric, CueTypeBible,
                         CueTypeComment, CueTypeScriptControl, CueTypeSoundControl};
    int made = 0;
    int32_t unique = 0;
    while (made < cueCount) {
        if (made % 50 == 0) {
            auto section = std::make_unique<CSectionItem>();
            section->UniqueNumber = unique++;
            // Every other section is open: the one at 0 is closed, at 50 open, at 100 closed.
            section->Expanded = (made / 50) % 2;
            CSectionItem* s = section.get();
            doc.Cues.Add(section.release());
            ++made;
            for (int c = 0; c < 5 && made < cueCount; ++c, ++made) {
                auto child = std::make_unique<CCommentItem>();
                child->Title = wxString::Format("child %d", made);
                child->UniqueNumber = unique++;
                s->InsertChild(child.release());
            }
            continue;
        }
        std::unique_ptr<CMainItem> cue = CreateItemByCueType(kinds[made % 9], true);
        // Keeps the count right when the factory has no item for a kind.
        if (!cue)
            cue = std::make_unique<CCommentItem>();
        cue->SetTitle(wxString::Format("Cue number %d with a title", made));
        cue->UniqueNumber = unique++;
        // Comments and control cues give null here and get neither pages nor an expanded mark.
        if (auto* media = dynamic_cast<CMediaItem*>(cue.get())) {
            const int pages = media->IsTextItem() ? 8 : 1;
            for (int p = 0; p < pages; ++p)
                media->Slides.AppendBlankPage();
            // The cycle of nine kinds is odd, so each kind turns up in both states: the image at 9
            // is expanded, the one at 18 is not.
            media->Expanded = (made % 2);
        }
        doc.Cues.Add(cue.release());
        ++made;
    }
    doc.RenumberCues();
}

} // namespace

int main(int argc, char** argv)
{
    wxInitializer init(argc, argv);
    MessageBoxTestMode::Enable(true);
    int cueCount = 2000;
    int runs = 20;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--cues") == 0 && i + 1 < argc)
            cueCount = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc)
            runs = std::max(1, std::atoi(argv[++i]));
        else {
            std::fprintf(stderr, "usage: %s [--cues N] [--runs R]\n", argv[0]);
            return 1;
        }
    }
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "cantivo-rows-bench";
    std::filesystem::create_directories(dir);
    const wxString path = (dir / "bench.cvk").string();
    {
        // The built document lives only in this block. The rows are timed on a second one read
        // back from the file, as for a script the user opens.
        CMainScriptDoc made;
        BuildScript(made, cueCount);
        if (!made.OnSaveDocument(path)) {
            std::fprintf(stderr, "save failed\n");
            return 1;
        }
    }
    CMainScriptDoc doc;
    if (!doc.OnOpenDocument(path)) {
        std::fprintf(stderr, "open failed\n");
        return 1;
    }
    // Declared after the document it points to, so it is destroyed first. Document, columns and
    // visible row count are all set before the first rebuild, which keeps that setup out of its
    // time.
    CReportViewCore core;
    core.SetDocument(&doc);
    core.SetupColumns(ReportMetrics::ForDpi(96));
    core.Rows().SetVisibleRowCount(12);

    using Clock = std::chrono::steady_clock;
    std::vector<double> ms;
    for (int r = 0; r < runs; ++r) {
        const auto t0 = Clock::now();
        // No window exists here, so this is the time for the rows alone, while the 50 ms target
        // has to cover the first paint too.
        core.RebuildRows();
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    }
    // Must be read before the sort, which loses the order of the runs.
    const double first = ms.front();
    std::sort(ms.begin(), ms.end());
    // With an even number of runs this is the upper of the two middle values: for 20 runs, the
    // 11th smallest.
    const double median = ms[ms.size() / 2];
    std::printf("script: %d top-level entries; rows shown: %d\n", doc.Cues.GetSize(), core.Rows().GetRowCount());
    // Only the first rebuild is held against the target; the median is printed for comparison.
    std::printf("RebuildRows: first %.2f ms, median %.2f ms of %d (target with the first paint < 50 ms) %s\n",
                first, median, runs, benchverdict::Below(first, 50.0));
    std::filesystem::remove_all(dir);
    // 2 stands for a missed target, apart from the 1 returned for bad arguments or a failed save
    // or open.
    return benchverdict::ExitCode() != 0 ? 2 : 0;
}
