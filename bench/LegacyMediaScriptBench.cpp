// Open of a version-2.5 script (.box) of 2000 mixed media cues: pictures, videos with a
// soundtrack, sounds, animations, web pages, PDF and presentation documents and texts,
// each naming a media file.
//
//   LegacyMediaScriptBench [--cues N]
#include "BenchVerdict.h"
#include "model/ItemFactory.h"
#include "model/MediaItem.h"
#include "model/ScriptDoc.h"
#include "platform/MessageBox.h"

#include <wx/init.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

// Builds a script of mixed cues in memory, saves it in the old format and times opening it again,
// so the reader is measured on a file the program's own writer made. Only the reopening is timed.
// The exit code is 0 when the count read back matches and the open took under 0.15 s, 2 when
// either misses, and 1 for a bad argument or a failed save or open.
int main(int argc, char** argv)
{
    wxInitializer init(argc, argv);
    MessageBoxTestMode::Enable(true);
    int cueCount = 2000;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--cues") == 0 && i + 1 < argc) {
            cueCount = std::atoi(argv[++i]);
        } else {
            std::fprintf(stderr, "usage: %s [--cues N]\n", argv[0]);
            return 1;
        }
    }
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "cantivo-legacy-bench";
    std::filesystem::create_directories(dir);
    const wxString path = (dir / "bench.box").string();

    struct Kind {
        int cueType;
        const char* extension;
    };
    // The index n % 8 below relies on exactly eight rows here. The text row's empty extension
    // marks a cue that gets no media path.
    const Kind kinds[] = {{CueTypeImage, "jpg"}, {CueTypeVideo, "mpg"}, {CueTypeSound, "mp3"},
                          {CueTypeAnimation, "swf"}, {CueTypeWeb, "htm"}, {CueTypePDF, "pdf"},
                          {CueTypePowerPoint, "ppt"}, {CueTypeText, ""}};
    CMainScriptDoc doc;
    doc.Version = 25;
    for (int n = 0; n < cueCount; ++n) {
        const Kind& kind = kinds[n % 8];
        std::unique_ptr<CMainItem> cue = CreateItemByCueType(kind.cueType, false);
        // The cast is unchecked, so every cue type in the table has to be one the factory builds
        // as a CMediaItem.
        auto& media = static_cast<CMediaItem&>(*cue);
        media.Title = wxString::Format("Cue number %d with a title", n);
        media.CueNameType = 1;
        media.UniqueNumber = n;
        media.Advance = n % 4;
        media.Background.SourceType = kSourceColor;
        media.Background.BackgroundColor = 0x00203040 + n;
        if (kind.extension[0]) {
            // A sound cue's file belongs to its soundtrack, any other kind's to the foreground.
            // Casting both arms to the same reference type makes data refer to the cue's own
            // member.
            CMediaData& data = kind.cueType == CueTypeSound ? static_cast<CMediaData&>(media.Soundtrack)
                                                            : static_cast<CMediaData&>(media.Foreground);
            data.SourceType = kSourceFile;
            data.Path = (dir / ("media" + std::to_string(n) + "." + kind.extension)).string();
        }
        // A video names two files: cue 9 is kind 9 % 8 = 1, so it gets media9.mpg and track9.mp3.
        // Neither is created on disk; only the paths are stored.
        if (kind.cueType == CueTypeVideo) {
            media.Soundtrack.SourceType = kSourceFile;
            media.Soundtrack.Path = (dir / ("track" + std::to_string(n) + ".mp3")).string();
        }
        doc.Cues.Add(cue.release());
    }
    if (!doc.OnSaveDocument(path)) {
        std::fprintf(stderr, "save failed\n");
        return 1;
    }
    using Clock = std::chrono::steady_clock;
    // The clock also covers constructing the empty document that receives the cues.
    const auto t0 = Clock::now();
    CMainScriptDoc back;
    if (!back.OnOpenDocument(path)) {
        std::fprintf(stderr, "open failed\n");
        return 1;
    }
    const double open = std::chrono::duration<double>(Clock::now() - t0).count();
    std::printf("cues: %d written, %d read back\n", cueCount, back.Cues.GetSize());
    std::printf("file size: %ju bytes\n", static_cast<uintmax_t>(std::filesystem::file_size(dir / "bench.box")));
    std::printf("open: %.3f s (target < 0.15 s) %s\n", open, benchverdict::Below(open, 0.15));
    std::filesystem::remove_all(dir);
    return back.Cues.GetSize() == cueCount && open < 0.15 ? 0 : 2;
}
