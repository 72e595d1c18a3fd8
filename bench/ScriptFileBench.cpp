// Open and save of a script of 2000 mixed cues (media, text, sections, comments,
// control cues), in both directions, with the peak memory of the process.
#include "model/CommentItem.h"
#include "model/ItemFactory.h"
#include "model/LoopItem.h"
#include "model/MediaItem.h"
#include "model/ScriptDoc.h"
#include "model/SectionItem.h"
#include "platform/MessageBox.h"

#include <wx/init.h>

#include <chrono>
#include <cstdio>
#include <filesystem>

#include <sys/resource.h>

int main(int argc, char** argv)
{
    wxInitializer init(argc, argv);
    MessageBoxTestMode::Enable(true);
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "cantivo-script-bench";
    std::filesystem::create_directories(dir);
    const wxString path = (dir / "bench.cvk").string();

    CMainScriptDoc doc;
    int made = 0;
    int32_t unique = 0;
    const int kinds[] = {CueTypeImage, CueTypeVideo, CueTypeSound, CueTypeText, CueTypeLyric, CueTypeBible,
                         CueTypeComment, CueTypeScriptControl, CueTypeSoundControl};
    while (made < 2000) {
        if (made % 50 == 0) {
            auto section = std::make_unique<CSectionItem>();
            section->UniqueNumber = unique++;
            CSectionItem* s = section.get();
            doc.Cues.Add(section.release());
            ++made;
            for (int c = 0; c < 5 && made < 2000; ++c, ++made) {
                auto child = std::make_unique<CCommentItem>();
                child->Title = wxString::Format("child %d", made);
                child->UniqueNumber = unique++;
                s->InsertChild(child.release());
            }
            continue;
        }
        std::unique_ptr<CMainItem> cue = CreateItemByCueType(kinds[made % 9], true);
        if (!cue)
            cue = std::make_unique<CCommentItem>();
        cue->SetTitle(wxString::Format("Cue number %d with a title", made));
        cue->UniqueNumber = unique++;
        if (cue->IsMediaItem() && !cue->IsTextItem())
            static_cast<CMediaItem&>(*cue).Slides.AppendBlankPage();
        doc.Cues.Add(cue.release());
        ++made;
    }
    doc.RenumberCues();

    using Clock = std::chrono::steady_clock;
    auto t0 = Clock::now();
    if (!doc.OnSaveDocument(path)) {
        std::fprintf(stderr, "save failed\n");
        return 1;
    }
    auto t1 = Clock::now();
    CMainScriptDoc back;
    if (!back.OnOpenDocument(path)) {
        std::fprintf(stderr, "open failed\n");
        return 1;
    }
    auto t2 = Clock::now();
    std::vector<CMainItem*> flat;
    back.FillItemList(flat);
    const double save = std::chrono::duration<double>(t1 - t0).count();
    const double open = std::chrono::duration<double>(t2 - t1).count();
    struct rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("cues: %d written; read back %zu cues below %d top-level entries\n", made, flat.size(), back.Cues.GetSize());
    std::printf("file size: %ju bytes\n", static_cast<uintmax_t>(std::filesystem::file_size(dir / "bench.cvk")));
    std::printf("save: %.3f s (target < 0.5 s)\nopen: %.3f s (target < 0.5 s)\n", save, open);
    std::printf("peak memory (ru_maxrss): %ld KB (target < 204800 KB)\n", usage.ru_maxrss);
    std::filesystem::remove_all(dir);
    return save < 0.5 && open < 0.5 && usage.ru_maxrss < 204800 ? 0 : 2;
}
