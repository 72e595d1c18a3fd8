// Paginates a song of twelve stanzas into slides on a 16:9 output page and prints the
// time it took, as the running program does it: the shared text control is there and
// the font configuration is loaded, both done once when the program starts (the control
// when the options are applied, the fonts when the first window shows text). The song's
// own font is not loaded before the clock starts.
#include "BenchVerdict.h"
#include "editor/TextControl.h"
#include "model/LyricItem.h"
#include "model/TextItem.h"

#include <wx/init.h>

#include <chrono>
#include <cstdio>

int main(int argc, char** argv)
{
    wxInitializer init(argc, argv);
    CTextControl::SetMainOutputSizeProvider([] { return std::pair<int, int>{1920, 1080}; });
    GetSharedTextControl();
    {
        // A word in another face, in a control of its own, loads the font configuration.
        CTextControl start;
        start.Create(true, false);
        start.AddText("Cantivo", false, false, 10, false);
        CHARFORMAT2W face;
        InitDefaultCharFormat(face);
        SetFaceName(face, "DejaVu Sans");
        start.FormatRange(face, ParaFormatRecord{}, 0, -1);
        start.GetTextHeight();
    }
    CLyricItem song;
    SetFaceName(song.TextData.cf, "Liberation Sans");
    song.TextData.cf.yHeight = 880;
    for (int stanza = 1; stanza <= 12; ++stanza) {
        CVerse slide(stanza % 3 == 0 ? SlideChorus : SlideVerse);
        slide.Number = stanza;
        for (int line = 1; line <= 8; ++line)
            slide.Text += wxString::Format("Stanza %d, line %d of the song we sing%s", stanza, line,
                                           line < 8 ? "\n" : "");
        song.Slides.Add(slide);
    }
    const auto start = std::chrono::steady_clock::now();
    song.Repaginate(2, SplitAllow);
    const auto end = std::chrono::steady_clock::now();
    const double ms = std::chrono::duration<double, std::milli>(end - start).count();
    std::printf("Paginated 12 stanzas into %d slides on a 16:9 page in %.2f ms (target: under 20 ms) %s\n",
                song.Slides.GetSize(), ms, benchverdict::Below(ms, 20));
    return benchverdict::ExitCode();
}
