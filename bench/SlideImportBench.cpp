// The slide import: a 20-slide presentation opened with its thumbnails (the LibreOffice
// conversion and the page renders apart), a stanza tagged and put into the play order,
// and the library save of a 12-stanza song.
#include "bench/BenchSongLibrary.h"
#include "bench/BenchTiming.h"
#include "bench/BenchVerdict.h"
#include "impex/slides/SlidePresentation.h"
#include "impex/slides/SlideImportRules.h"
#include "model/LyricItem.h"
#include "library/SongLoadSave.h"
#include "platform/ChildProcess.h"
#include "platform/OfficeConverter.h"

#include <chrono>
#include <cstdio>
#include <fstream>

namespace {

// Reads a steady clock, so a change of the system time cannot bend a figure. Calling it stops
// nothing: main sets start anew to time the next phase by itself.
double Since(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

// Writes the presentation as flat ODF, one XML file that LibreOffice opens without any zip
// packaging. The pages name the master page Default, which names the layout PM1, so these names
// must stay the same in all three places.
void WritePresentation(const std::filesystem::path& path, int slides)
{
    std::ofstream out(path);
    // The literal begins right behind the opening parenthesis because an XML declaration may have
    // nothing before it, not even a line break.
    out << R"(<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:draw="urn:oasis:names:tc:opendocument:xmlns:drawing:1.0"
 xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0"
 xmlns:svg="urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0"
 xmlns:presentation="urn:oasis:names:tc:opendocument:xmlns:presentation:1.0"
 office:version="1.3" office:mimetype="application/vnd.oasis.opendocument.presentation">
 <office:automatic-styles><style:page-layout style:name="PM1">
  <style:page-layout-properties fo:page-width="25.4cm" fo:page-height="19.05cm"/></style:page-layout>
 </office:automatic-styles>
 <office:master-styles><style:master-page style:name="Default" style:page-layout-name="PM1"/></office:master-styles>
 <office:body><office:presentation>
)";
    // Slides count from 1 here, as they do in the calls of RenderSlide below.
    for (int i = 1; i <= slides; ++i)
        out << "<draw:page draw:name=\"S" << i << "\" draw:master-page-name=\"Default\">"
            << "<draw:frame draw:name=\"Text " << i << "\" svg:x=\"2cm\" svg:y=\"2cm\" svg:width=\"20cm\" "
            << "svg:height=\"8cm\"><draw:text-box><text:p>Verse " << i << " line one</text:p>"
            << "<text:p>and line two</text:p></draw:text-box></draw:frame></draw:page>\n";
    out << "</office:presentation></office:body></office:document>\n";
}

} // namespace

int main()
{
    // An empty path means there is no LibreOffice to measure with. That case prints a note without
    // asking for a verdict, and the two song measurements still run.
    const std::string program = FindOfficeProgram();
    if (program.empty()) {
        std::printf("slide import: LibreOffice not installed, presentation steps skipped\n");
    } else {
        CScratchFolder folder("slide-bench");
        const auto source = folder.Path() / "twenty.fodp";
        // The count 20 is repeated in the printed lines below; change them together.
        WritePresentation(source, 20);
        // The private profile is prepared at start-up, long before a user picks a file: the
        // PowerPoint copy of the presentation is made first, which also waits for that.
        PrepareOfficeProfileInBackground(program);
        const auto packages = folder.Path() / "pptx";
        std::filesystem::create_directories(packages);
        // This conversion runs before any clock is started, so neither its time nor the wait for
        // the profile gets into the figures.
        const bool converted = ConvertWithOffice(program, source, "pptx", packages, {}) == OfficeResult::Done;
        // LibreOffice names its output after the source file, so twenty.fodp becomes twenty.pptx.
        // Renaming the source means changing this line too.
        const auto pptx = packages / "twenty.pptx";
        // A PowerPoint package takes one LibreOffice run (its PDF); any other presentation
        // is first converted to a package, a second run.
        struct Case { const char* name; std::filesystem::path path; };
        // The odp case opens the flat source file itself, so it can still be measured when the
        // package could not be made.
        for (const Case& c : {Case{"pptx", pptx}, Case{"odp", source}}) {
            if (c.path == pptx && !converted) {
                std::printf("open 20 slides with thumbnails (pptx): FAILED to make the package %s\n",
                            benchverdict::Verdict(false));
                continue;
            }
            // Each case gets a new object, so the second does not start from what the first one
            // opened.
            CSlidePresentation presentation;
            std::string error;
            auto start = std::chrono::steady_clock::now();
            // A failed opening does not leave the loop: the result is kept so that the line is
            // still printed, marked FAILED and with a failing verdict.
            const bool opened = presentation.Open(wxString::FromUTF8(c.path.string()), {}, error);
            const double conversion = Since(start);
            start = std::chrono::steady_clock::now();
            int rendered = 0;
            // Testing opened first keeps the slide count from being asked after a failed opening;
            // the loop then makes no renders.
            for (int n = 1; opened && n <= presentation.GetSlideCount(); ++n) {
                CRgbaPicture thumb;
                rendered += presentation.RenderSlide(n, kSlideThumbWidth, kSlideThumbHeight, thumb) ? 1 : 0;
            }
            const double renders = Since(start);
            // The two phases are printed apart but judged by their sum: 5000 ms of conversion and
            // 900 ms of renders pass as 5900 ms, while 7500 ms and 900 ms fail as 8400 ms.
            std::printf("open 20 slides with thumbnails (%s): %.0f ms (conversion %.0f ms, %d renders %.0f ms), "
                        "target 8000 ms%s %s\n",
                        c.name, conversion + renders, conversion, rendered, renders, opened ? "" : " FAILED",
                        benchverdict::Verdict(opened && conversion + renders <= 8000));
        }
    }

    // The tagger keeps a pointer to this song, so the song is declared first and outlives it.
    CLyricItem song;
    CLyricTagger tagger(&song);
    int number = 1;
    const benchtiming::Timing tag = benchtiming::Measure(200, [&] {
        int next = 0;
        tagger.Tag(SlideVerse, number, "A line of the verse\r\nand another line", next);
        // The stanza just tagged is taken to be the last one in Content, and the current length of
        // the play order as position puts it at the end.
        InsertStanzaIntoPlayOrder(song, int(song.Content.size()) - 1, song.Slides.GetSize());
        // Songs of twelve stanzas, one after the other.
        number = number % 12 + 1;
        // The number is 1 again only after the twelfth stanza, as 12 % 12 + 1 = 1. Two hundred
        // calls thus make sixteen full songs and eight stanzas of another.
        if (number == 1)
            tagger.Reset();
    });
    std::printf("tag a stanza and put it into the play order: median %.2f ms, worst %.2f ms, target 16 ms %s\n",
                tag.median, tag.worst, benchverdict::AtMost(tag.median, 16));

    // No call below takes this object; it is there for its lifetime, which spans all the saves.
    CScratchSongLibrary library("slide-bench-lib");
    int run = 0;
    // The song is built inside the timed step, so the figure covers tagging and ordering twelve
    // stanzas as well as the save.
    const benchtiming::Timing save = benchtiming::Measure(10, [&] {
        CLyricItem twelve;
        CLyricTagger tags(&twelve);
        int next = 0;
        for (int i = 1; i <= 12; ++i) {
            // Stanzas 3, 6, 9 and 12 become choruses and the other eight verses. Each keeps its
            // place in the song as its number, so the first chorus has number 3.
            tags.Tag(i % 3 == 0 ? SlideChorus : SlideVerse, i, wxString::Format("Stanza %d\r\nsecond line", i), next);
            InsertStanzaIntoPlayOrder(twelve, i - 1, twelve.Slides.GetSize());
        }
        // The counter goes up here and is used again for the ID, so the first run saves Bench song
        // 1 as B-0001. No run meets a title or ID saved by an earlier one.
        twelve.SongTitle = wxString::Format("Bench song %d", ++run);
        twelve.SongID = wxString::Format("B-%04d", run);
        PrepareSongForLibrary(twelve, wxString());
        SaveSongToLibrary(twelve, false);
    });
    std::printf("import a 12-stanza song: median %.1f ms, worst %.1f ms, target 100 ms %s\n", save.median, save.worst,
                benchverdict::AtMost(save.median, 100));
    // No flag is kept in main; the exit code is left to benchverdict, which was handed each result
    // above.
    return benchverdict::ExitCode();
}
