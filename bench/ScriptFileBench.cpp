// Open and save of a script of 2000 mixed cues (media, text, sections, comments,
// control cues), in both directions, with the peak memory of the process.
//
//   ScriptFileBench [--cues N] [--keep DIR]   time N cues (2000); keep the file in DIR
//   ScriptFileBench --resave IN OUT           open IN and save it as OUT
// The last two let a change to the readers and writers be checked for the same bytes.
#include "BenchVerdict.h"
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
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include <sys/resource.h>

namespace {

// Reads a script into a plain document and writes it straight out again with no change in between,
// so a difference between the two files comes from the reader or the writer alone. Either failure
// returns 1, which main passes on as the exit code.
int Resave(const char* in, const char* out)
{
    CScriptDoc doc(true);
    if (!doc.OnOpenDocument(wxString::FromUTF8(in))) {
        std::fprintf(stderr, "cannot open %s\n", in);
        return 1;
    }
    if (!doc.OnSaveDocument(wxString::FromUTF8(out))) {
        std::fprintf(stderr, "cannot save %s\n", out);
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    // Declared first so that it is destroyed last: the documents below are gone before the toolkit
    // shuts down.
    wxInitializer init(argc, argv);
    MessageBoxTestMode::Enable(true);
    int cueCount = 2000;
    std::filesystem::path keep;
    for (int i = 1; i < argc; ++i) {
        // Both file names must follow. With fewer, the argument falls through to the usage
        // message. A complete --resave returns at once, and whatever stands after it is not looked
        // at.
        if (std::strcmp(argv[i], "--resave") == 0 && i + 2 < argc)
            return Resave(argv[i + 1], argv[i + 2]);
        if (std::strcmp(argv[i], "--cues") == 0 && i + 1 < argc)
            cueCount = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "--keep") == 0 && i + 1 < argc)
            keep = argv[++i];
        else {
            std::fprintf(stderr, "usage: %s [--cues N] [--keep DIR] | --resave IN OUT\n", argv[0]);
            return 1;
        }
    }
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "cantivo-script-bench";
    std::filesystem::create_directories(dir);
    const wxString path = (dir / "bench.cvk").string();

    CMainScriptDoc doc;
    int made = 0;
    int32_t unique = 0;
    const int kinds[] = {CueTypeImage, CueTypeVideo, CueTypeSound, CueTypeText, CueTypeLyric, CueTypeBible,
                         CueTypeComment, CueTypeScriptControl, CueTypeSoundControl};
    // made counts sections, their children and plain cues alike. Each block of 50 is one section,
    // five children and 44 plain cues, so 2,000 cues give 40 sections and 1,800 entries added at
    // the top level.
    while (made < cueCount) {
        if (made % 50 == 0) {
            auto section = std::make_unique<CSectionItem>();
            section->UniqueNumber = unique++;
            // Taken before release() empties the pointer; the children go in through it once the
            // document holds the section.
            CSectionItem* s = section.get();
            doc.Cues.Add(section.release());
            ++made;
            // The second test keeps the total exact when it runs out inside a section: --cues 3
            // gives a section with two children.
            for (int c = 0; c < 5 && made < cueCount; ++c, ++made) {
                auto child = std::make_unique<CCommentItem>();
                child->Title = wxString::Format("child %d", made);
                child->UniqueNumber = unique++;
                s->InsertChild(child.release());
            }
            continue;
        }
        std::unique_ptr<CMainItem> cue = CreateItemByCueType(kinds[made % 9], true);
        // The factory may return null for a kind. A comment takes its place, so the total still
        // comes out as asked.
        if (!cue)
            cue = std::make_unique<CCommentItem>();
        cue->SetTitle(wxString::Format("Cue number %d with a title", made));
        cue->UniqueNumber = unique++;
        // The cast relies on the IsMediaItem test before it. Text items are left with the pages
        // the factory gave them.
        if (cue->IsMediaItem() && !cue->IsTextItem())
            static_cast<CMediaItem&>(*cue).Slides.AppendBlankPage();
        doc.Cues.Add(cue.release());
        ++made;
    }
    // Done before the clock starts, so that numbering is no part of the save time.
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
    // The flat list is filled after t2 and so is not counted as opening.
    std::vector<CMainItem*> flat;
    back.FillItemList(flat);
    const double save = std::chrono::duration<double>(t1 - t0).count();
    const double open = std::chrono::duration<double>(t2 - t1).count();
    // ru_maxrss is the high-water mark of the whole process, so it covers building the script and
    // holding both documents at once. Linux gives it in KB; 204800 KB is 200 MB.
    struct rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("cues: %d written; read back %zu cues below %d top-level entries\n", made, flat.size(), back.Cues.GetSize());
    std::printf("file size: %ju bytes\n", static_cast<uintmax_t>(std::filesystem::file_size(dir / "bench.cvk")));
    std::printf("save: %.3f s (target < 0.5 s) %s\n", save, benchverdict::Below(save, 0.5));
    std::printf("open: %.3f s (target < 0.5 s) %s\n", open, benchverdict::Below(open, 0.5));
    std::printf("peak memory (ru_maxrss): %ld KB (target < 204800 KB) %s\n", usage.ru_maxrss,
                benchverdict::Verdict(usage.ru_maxrss < 204800));
    // The copy has to come before remove_all, which deletes the folder with the original.
    if (!keep.empty()) {
        std::filesystem::create_directories(keep);
        std::filesystem::copy_file(dir / "bench.cvk", keep / "bench.cvk",
                                   std::filesystem::copy_options::overwrite_existing);
    }
    std::filesystem::remove_all(dir);
    // 0 means all three limits were met and 2 that one was missed; 1 is kept for bad arguments and
    // failed files.
    return save < 0.5 && open < 0.5 && usage.ru_maxrss < 204800 ? 0 : 2;
}
