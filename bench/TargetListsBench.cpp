// The cue editor's target lists over a script of 2000 mixed cues (sections with
// children, sound cues with soundtrack files, text cues whose eight pages each have
// one, images, comments): the Advance Target and Sound Control lists filled together.
//
//   TargetListsBench [--cues N] [--runs R]
#include "BenchVerdict.h"
#include "BenchTiming.h"

#include "frame/TargetLists.h"
#include "model/CommentItem.h"
#include "model/MediaItem.h"
#include "model/ScriptDoc.h"
#include "model/SectionItem.h"
#include "model/TextItem.h"
#include "platform/MessageBox.h"

#include <wx/init.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

// Builds a script of numbered cues in memory, picks an image cue near its middle as the one being
// edited, and times the filling of both target lists for it. The number of a cue decides its kind,
// so the same cue count gives the same script each time. BuildScript renumbers the document before
// it returns, and main reads the edited cue's Index after that, since both fills take it. The
// median decides the verdict and the exit code: 0 within 3 ms, 2 above it, while 1 means wrong
// arguments.
std::unique_ptr<CMainItem> MakeCue(int n)
{
    switch (n % 5) {
    case 0: {
        auto sound = std::make_unique<CMediaItem>(CueTypeSound);
        sound->Soundtrack.SourceType = kSourceFile;
        sound->Soundtrack.Path = wxString::Format("/srv/music/Song number %d.mp3", n);
        return sound;
    }
    case 1: {
        auto text = std::make_unique<CTextItem>();
        // Cleared first so that the text cue ends with exactly the eight pages added below,
        // whatever a new item starts with.
        text->Slides.RemoveAll();
        for (int p = 0; p < 8; ++p) {
            CVerse page(SlideText);
            page.Soundtrack.SourceType = kSourceFile;
            // The second number is the cue's, not a page count: cue 6 gets "Page 0 of 6.wav" to
            // "Page 7 of 6.wav", so paths differ between cues too.
            page.Soundtrack.Path = wxString::Format("/srv/music/Page %d of %d.wav", p, n);
            text->Slides.Add(page);
        }
        text->CurrentPage = -1;
        return text;
    }
    case 2: return std::make_unique<CCommentItem>();
    default: return std::make_unique<CMediaItem>(CueTypeImage);
    }
}

void BuildScript(CMainScriptDoc& doc, int cueCount)
{
    int made = 0;
    int32_t unique = 0;
    while (made < cueCount) {
        // Of each 50 numbers the first is a section, the next five are its children and the other
        // 44 are top-level cues. 2000 cues thus give 40 sections, 200 children and 1760 other
        // cues.
        if (made % 50 == 0) {
            auto section = std::make_unique<CSectionItem>();
            section->UniqueNumber = unique++;
            // Taken before release() empties the unique_ptr, because the children are added
            // through it afterwards.
            CSectionItem* s = section.get();
            doc.Cues.Add(section.release());
            ++made;
            for (int c = 0; c < 5 && made < cueCount; ++c, ++made) {
                std::unique_ptr<CMainItem> child = MakeCue(made);
                child->UniqueNumber = unique++;
                child->SetTitle(wxString::Format("Child cue %d", made));
                // GetSize() counts the children already inserted, so the first gets the section's
                // index plus 1 and the second plus 2; this has to be set before the insertion.
                child->Index = s->Index + 1 + s->Children.GetSize();
                s->InsertChild(child.release());
            }
            doc.RenumberCues();
            continue;
        }
        std::unique_ptr<CMainItem> cue = MakeCue(made);
        cue->UniqueNumber = unique++;
        cue->SetTitle(wxString::Format("Cue number %d with a title", made));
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
        // An option given last without its value fails this test and ends in the usage message.
        if (std::strcmp(argv[i], "--cues") == 0 && i + 1 < argc)
            cueCount = std::atoi(argv[++i]);
        else if (std::strcmp(argv[i], "--runs") == 0 && i + 1 < argc)
            runs = std::max(1, std::atoi(argv[++i]));
        else {
            std::fprintf(stderr, "usage: %s [--cues N] [--runs R]\n", argv[0]);
            return 1;
        }
    }
    CMainScriptDoc doc;
    BuildScript(doc, cueCount);
    // An image cue in the middle of the script is edited.
    auto* edited = static_cast<CMainItem*>(doc.Cues.GetAt(doc.Cues.GetSize() / 2));
    // With 2000 cues the top level has 1800 entries and entry 900 is a section; the search passes
    // a text cue and a comment and stops at the image in entry 903. If no image follows the
    // middle, the last entry is used.
    for (int i = doc.Cues.GetSize() / 2; i < doc.Cues.GetSize() && edited->GetCueType() != CueTypeImage; ++i)
        edited = static_cast<CMainItem*>(doc.Cues.GetAt(i));
    const int32_t ownIndex = edited->Index;

    // Declared outside the timed step so that their sizes can be printed after the last run.
    TargetConstraints advance;
    TargetConstraints sounds;
    const benchtiming::Timing timing = benchtiming::Measure(runs, [&] {
        FillAdvanceTargetConstraints(advance, doc.Cues, ownIndex, edited);
        FillSoundTargetConstraints(sounds, doc.Cues, ownIndex);
    });
    std::printf("script: %d entries; Advance Target %zu entries, Sound Control %zu entries\n",
                CountTargetNumbers(doc.Cues, false), advance.size(), sounds.size());
    std::printf("both lists: median %.3f ms, worst %.3f ms of %d (target <= 3 ms) %s\n", timing.median, timing.worst,
                runs, benchverdict::AtMost(timing.median, 3.0));
    doc.DeleteContents();
    return timing.median <= 3.0 ? 0 : 2;
}
