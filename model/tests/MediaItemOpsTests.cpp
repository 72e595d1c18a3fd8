// Media cue operations: slide numbering and inheritance, names, availability, the
// missing-media walk, presentation content, creation and the spreading of settings.
#include "editor/TextControl.h"
#include "media/MediaClassification.h"
#include "model/BibleItem.h"
#include "model/ItemFactory.h"
#include "model/KeyItem.h"
#include "model/LyricItem.h"
#include "model/MediaItem.h"
#include "model/ScriptDoc.h"
#include "model/ScriptFile.h"
#include "model/TextItem.h"
#include "model/tests/helpers/RecordingProgress.h"
#include "testsupport/TestEnvironment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// Sub places the slide in its stanza: 1 starts a stanza, 2 and up continue it, and 0 is used here
// for slides outside stanzas. The default background inherits the cue's, so a test that passes no
// background gets no slide-level one by accident.
CVerse Slide(int sub, uint8_t type = SlideVerse, int32_t background = kSourceInheritCue)
{
    CVerse slide(type);
    slide.Sub = sub;
    slide.Background.SourceType = background;
    return slide;
}

// Installs services for one test and removes them after it.
struct ServicesScope {
    // The services are process-wide. Hooks often capture locals of the test by reference, so
    // declare the scope after those locals: it is then destroyed first and no hook outlives what
    // it refers to.
    explicit ServicesScope(MediaItemServices services) { SetMediaItemServices(std::move(services)); }
    // Resets to an empty set rather than to the services installed before, so two of these scopes
    // must not be nested.
    ~ServicesScope() { SetMediaItemServices({}); }
};

// Keeps a copy of the process-wide override options and writes it back on leaving the test, also
// when an ASSERT returns early. Without it the overrides set by one test would change advance
// results in later ones.
struct OptionsScope {
    AdvanceOverrideOptions saved = GetAdvanceOverrideOptions();
    ~OptionsScope() { GetAdvanceOverrideOptions() = saved; }
};

// Binary mode keeps the bytes exactly as given, with no line-end translation. The stream is a
// temporary, so the file is flushed and closed when the statement ends and can be read straight
// away. A failed write is not reported.
void WriteFile(const fs::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

} // namespace

// Advance 1 prints the time, while 0 and 3 print a word and ignore it. 65432 ms is 1 minute, 5
// seconds and 432 ms, cut down to 43 hundredths. Zero minutes are left out, as in ":05", and so is
// the fraction when no milliseconds remain.
TEST(MediaItemOps, DurationTexts)
{
    struct Case {
        int32_t advance, time;
        const char* text;
    } cases[] = {
        {1, 65432, "01:05.43"}, {1, 5000, ":05"}, {1, 1500, ":01.50"}, {1, 120000, "02:00"},
        // Milliseconds below a hundredth still show the hundredths.
        {1, 5005, ":05.00"}, {1, 60009, "01:00.00"},
        {0, 65432, "M"}, {3, 5000, "EoF"},
    };
    for (const Case& c : cases) {
        CMediaItem cue(CueTypeImage);
        cue.Advance = c.advance;
        cue.AdvanceTime = c.time;
        EXPECT_EQ(cue.FormatDuration(), c.text) << c.time;
    }
}

// CurrentPage -1 means the cue as a whole, before a page has been chosen. The test follows
// stepping forward from there, the wrap at the end and the way back.
TEST(MediaItemOps, NextPageAndStepBack)
{
    CMediaItem cue(CueTypeImage);
    cue.Slides.Add(Slide(0));
    cue.CurrentPage = -1;
    EXPECT_EQ(cue.GetNextPageIndex(), 0);   // a single page
    cue.Slides.Add(Slide(0));
    cue.Slides.Add(Slide(0));
    // From -1 with three pages the next one is 1, because page 0 counts as the page already in
    // view.
    EXPECT_EQ(cue.GetNextPageIndex(), 1);
    cue.CurrentPage = 2;
    // The last page, index 2, wraps round to the first.
    EXPECT_EQ(cue.GetNextPageIndex(), 0);
    cue.CurrentPage = 0;
    // Stepping back from the first page returns to the whole cue, and the new page is both
    // returned and stored.
    EXPECT_EQ(cue.StepBack(), -1);
    EXPECT_EQ(cue.CurrentPage, -1);
    // Page 2 is marked as skipped, so the walk back from 7 passes over it as well and ends at 1
    // rather than at the last existing slide.
    cue.Slides[2].SkipPage = 1;
    cue.CurrentPage = 7;   // past the slides (pages were removed): back to the last playable one
    EXPECT_EQ(cue.StepBack(), 1);
}

// ResolveBackgroundSlide returns the slide whose background applies, or -1 for the cue's own. A
// continuation slide walks back to its stanza start and takes what applies there, so an inheriting
// start leads on to the cue.
TEST(MediaItemOps, BackgroundInheritance)
{
    CMediaItem cue(CueTypeText);
    cue.Slides.Add(Slide(1, SlideVerse, kSourceInheritCue));      // 0: stanza start, cue's background
    cue.Slides.Add(Slide(2, SlideVerse, kSourceInheritStanza));   // 1
    cue.Slides.Add(Slide(1, SlideVerse, kSourceColor));           // 2: own colour
    cue.Slides.Add(Slide(2, SlideVerse, kSourceInheritStanza));   // 3
    cue.Slides.Add(Slide(0, SlideVerse, kSourceFile));            // 4
    struct Case {
        int index, resolved;
    } cases[] = {{-1, -1}, {0, -1}, {1, -1}, {2, 2}, {3, 2}, {4, 4}, {5, -1}};
    for (const Case& c : cases)
        EXPECT_EQ(cue.ResolveBackgroundSlide(c.index), c.resolved) << c.index;
    cue.Slides[2].Background.BackgroundColor = 0x123456;
    EXPECT_EQ(cue.GetVerseBackground(3).BackgroundColor, 0x123456);
    // Addresses are compared, not values: the getters return references to the live objects, so
    // writing through the result changes the cue itself.
    EXPECT_EQ(&cue.GetVerseBackground(1), &static_cast<CMediaData&>(cue.Background));
    // An index past the slides gives the cue's own data instead of failing.
    EXPECT_EQ(&cue.GetVerseCueData(9), static_cast<CCueData*>(&cue));
    // A stanza slide before any stanza start takes the cue's background.
    CMediaItem lone(CueTypeText);
    lone.Slides.Add(Slide(2, SlideVerse, kSourceInheritStanza));
    EXPECT_EQ(lone.ResolveBackgroundSlide(0), -1);
}

// A blank slide that heads a stanza gets no number of its own but shares that of the next shown
// slide. Several slides can therefore have one display number, and converting it back gives the
// first of them.
TEST(MediaItemOps, DisplayNumbersSkipBlankStanzaSlides)
{
    CLyricItem lyric;
    lyric.Slides.RemoveAll();
    lyric.Slides.Add(Slide(0));
    lyric.Slides.Add(Slide(1, SlideBlank));
    lyric.Slides.Add(Slide(2));
    // Slide 0 is number 0, the blank slide 1 takes number 1, and slide 2, the first with words in
    // that stanza, is number 1 too.
    const int expected[] = {0, 1, 1};
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(lyric.GetDisplayVerseNumber(i), expected[i]) << i;
    // Out-of-range indexes are treated differently at the two ends: below zero gives 0, while past
    // the slides gives -1.
    EXPECT_EQ(lyric.GetDisplayVerseNumber(-4), 0);
    EXPECT_EQ(lyric.GetDisplayVerseNumber(4), -1);
    EXPECT_EQ(lyric.GetSlideIndexFromDisplayNumber(0), 0);
    EXPECT_EQ(lyric.GetSlideIndexFromDisplayNumber(1), 1);
    // A display number that no slide has gives the slide count, 3, so callers must check the
    // result before using it as an index.
    EXPECT_EQ(lyric.GetSlideIndexFromDisplayNumber(7), 3);
    EXPECT_EQ(lyric.FindShownSlide(1, false), 2);
    // With true the starting slide is passed over although it is not blank. The search then skips
    // the blank slide 1 and stops at 2.
    EXPECT_EQ(lyric.FindShownSlide(0, true), 2);
    EXPECT_EQ(lyric.FindShownSlide(3, false), -1);
    // Marking slide 2 as skipped leaves no playable slide from 1 on, hence -1. The shown-slide
    // query below still finds 2, because it passes over blank slides but not over skipped ones.
    lyric.Slides[2].SkipPage = 1;
    EXPECT_EQ(lyric.FindPlayableSlide(1, false), -1);
    lyric.CurrentPage = 1;
    EXPECT_EQ(lyric.GetCurrentShownSlide(), 2);

    CMediaItem single(CueTypeImage);   // not multi-page: the index itself
    single.Slides.Add(Slide(1, SlideBlank));
    // Index 1 is already past the one slide and still comes back unchanged, as neither blanks nor
    // the slide count are looked at here.
    EXPECT_EQ(single.GetDisplayVerseNumber(1), 1);
    CMediaItem empty(CueTypeImage);
    EXPECT_EQ(empty.GetSlideIndexFromDisplayNumber(3), 0);
}

// Names come from the last part of the path without its final extension: "my.clip.avi" loses just
// ".avi", and a leading dot belongs to the name. Both slash kinds separate folders. Web addresses
// are unescaped. A disc takes the folder below VIDEO_TS or, if the path ends there, the folder
// above it.
TEST(MediaItemOps, DefaultNames)
{
    struct Case {
        int cueType;
        int32_t sourceType;
        const char* path;
        const char* name;
    } cases[] = {
        {CueTypeVideo, kSourceFile, "C:\\Media\\my.clip.avi", "my.clip"},
        {CueTypeImage, kSourceFile, "/pictures/.hidden", ".hidden"},
        {CueTypeVideo, kSourceNone, "", "New Video cue"},
        {CueTypeWeb, kSourceWeb, "file:///home/me/page%20one.html", "page one"},
        {CueTypeText, kSourceEmbeddedText, "", "(new Text cue)"},
        {CueTypeVideo, kSourceDvd, "", "DVD"},
        {CueTypeVideo, kSourceDvd, "D:\\VIDEO_TS\\CHOIR", "CHOIR"},
        {CueTypeVideo, kSourceDvd, "/dev/sr0/VIDEO_TS/CHOIR", "CHOIR"},
        {CueTypeVideo, kSourceDvd, "/home/me/Easter/VIDEO_TS", "Easter"},  // a copied disc
        {CueTypeImage, kSourceColor, "", "Color"},
    };
    for (const Case& c : cases) {
        CMediaItem cue(c.cueType);
        cue.Foreground.SourceType = c.sourceType;
        cue.Foreground.Path = c.path;
        // The name of a colour source comes from the layer's own display text, so the two calls
        // are compared with each other rather than with a literal.
        if (c.sourceType == kSourceColor)
            EXPECT_EQ(cue.GetDefaultName(), cue.Foreground.GetSourceDisplayName());
        else
            EXPECT_EQ(cue.GetDefaultName(), c.name) << c.path;
    }
    CKeyItem key;   // a key cue: its clock or the keyed message
    key.Foreground.SourceType = kSourceEmbeddedText;
    EXPECT_EQ(key.GetDefaultName(), "Notik");
    // A clock type that is set wins over the embedded text, though the source type stays the same.
    key.ClockType = 1;
    EXPECT_EQ(key.GetDefaultName(), "Countdown Clock");
    CMediaItem sound(CueTypeSound);   // a sound cue is named after its soundtrack
    sound.Soundtrack.SourceType = kSourceFile;
    sound.Soundtrack.Path = "/music/prelude.mp3";
    EXPECT_EQ(sound.GetDefaultName(), "prelude");
}

// Page indexes count from 0 but labels from 1, padded to two digits, so index 0 is "page 01". A
// slide's title replaces the label when its TitleType is 1.
TEST(MediaItemOps, PageLabelsAndTitles)
{
    CMediaItem cue(CueTypeImage);
    cue.Slides.Add(Slide(0));
    cue.Slides.Add(Slide(0));
    cue.Slides[1].Title = "Closing";
    cue.Slides[1].TitleType = 1;
    EXPECT_EQ(cue.GetPageLabel(0, true), "page 01");
    EXPECT_EQ(cue.GetPageTitle(0), "page 01");
    EXPECT_EQ(cue.GetPageTitle(1), "Closing");
    // Index 2 equals the slide count. The title lookup throws there, so callers must check the
    // range first.
    EXPECT_THROW(cue.GetPageTitle(2), CInvalidArgException);
    EXPECT_EQ(cue.GetPageTitleOrLabel(0), "page 01");
    EXPECT_EQ(cue.GetPageTitleOrLabel(1), "Closing");
    // Once the cue has a name of its own, with CueNameType 1, that name is returned before the
    // index is used, which is why page 5 is accepted below.
    cue.Title = "Own";
    cue.CueNameType = 1;
    EXPECT_EQ(cue.GetPageTitleOrLabel(5), "Own");
}

// Just the last run of digits changes, and leading zeros are kept as they are: in "A009" the 9
// grows to 10 behind the two zeros, giving "A0010". When the run is all zeros its last digit
// counts, so "A000" becomes "A001". Text without a number gets a 1. The twenty-digit case exceeds
// a 64-bit integer, so the count must not go through one.
TEST(MediaItemOps, TrailingNumbers)
{
    const std::pair<const char*, const char*> cases[] = {
        {"Song 3", "Song 4"}, {"A009", "A0010"}, {"Title", "Title1"}, {"A000", "A001"},
        {"X99", "X100"}, {"", "1"}, {"v99999999999999999999", "v100000000000000000000"},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(IncrementTrailingNumber(in), out) << in;
}

// The picture's proportions are fitted into the frame and centred. For 4:3 in 1920x1080 the height
// is the limit: the width is 1080*4/3 = 1440 and the left edge (1920-1440)/2 = 240. For 2:1 in
// 1000x1000 the width is the limit, giving height 500 and top 250. A 0x0 picture has no
// proportions and fills the frame.
TEST(MediaItemOps, FitRectangles)
{
    struct Case {
        int fw, fh, pw, ph;
        FitRect r;
    } cases[] = {
        {1920, 1080, 4, 3, {240, 0, 1440, 1080}},
        {1000, 1000, 2, 1, {0, 250, 1000, 500}},
        {800, 600, 800, 600, {0, 0, 800, 600}},
        {640, 480, 0, 0, {0, 0, 640, 480}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FitRectKeepAspect(c.fw, c.fh, c.pw, c.ph), c.r) << c.fw << "x" << c.fh;
}

// A colour needs no file, so the cue starts out available. One missing soundtrack on a single
// slide is then enough to make the whole cue unavailable.
TEST(MediaItemOps, MediaAvailabilityCoversEverySlide)
{
    CMediaItem cue(CueTypeImage);
    cue.Foreground.SourceType = kSourceColor;
    cue.Slides.Add(Slide(0, SlideVerse, kSourceColor));
    EXPECT_TRUE(cue.CheckMediaAvailable(false));
    cue.Slides[0].Soundtrack.SourceType = kSourceFile;
    cue.Slides[0].Soundtrack.Path = "/no/such/folder/hymn.mp3";
    EXPECT_FALSE(cue.CheckMediaAvailable(false));
    EXPECT_FALSE(cue.HasValidMedia(0));
    // The foreground is a colour, and the soundtrack naming a file does not make the cue count as
    // one that uses a media file.
    EXPECT_FALSE(cue.UsesMediaFile());
}

namespace {

// Records where the walk is instead of searching. The walk moves the cue's CurrentPage as it goes,
// so the page is read at the time of the call. stopAfter and replaceAt count visits from 1, and
// their default of -1 matches no visit.
struct RecordingSearch : IMissingMediaSearch {
    std::vector<std::pair<int, int>> visits;   // (current page, layer)
    int stopAfter = -1;
    int replaceAt = -1;
    void SearchLayer(CMainItem& cue, CMediaData&, int layer) override
    {
        // The visit is stored before the two tests below, so the size already counts it and a
        // value of 1 means the first visit.
        visits.emplace_back(cue.CurrentPage, layer);
        if (int(visits.size()) == replaceAt)
            PictureReplaced = true;
        if (int(visits.size()) == stopAfter)
            Stopped = true;
    }
};

} // namespace

TEST(MediaItemOps, MissingMediaWalk)
{
    CTextItem cue;
    cue.Slides.RemoveAll();
    cue.Slides.Add(Slide(0));
    cue.Slides.Add(Slide(0));
    cue.CurrentPage = 1;
    // 5 is a marker value: the checks after the walk compare against it to see whether the
    // modification time was touched.
    cue.ModificationTime = 5;
    cue.Thumbnails.SetAt(0, CDibPicture(2, 2));
    RecordingSearch all;
    cue.FindMissingMedia(all);
    // The cue's layer 1 comes first with page -1, then layers 0 and 2 of each slide, and last the
    // same two layers of the cue, again with page -1. Two slides make 1 + 2*2 + 2 = 7 visits.
    const std::vector<std::pair<int, int>> order = {{-1, 1}, {0, 0}, {0, 2}, {1, 0}, {1, 2}, {-1, 0}, {-1, 2}};
    EXPECT_EQ(all.visits, order);
    EXPECT_EQ(cue.CurrentPage, -1);
    EXPECT_EQ(cue.ModificationTime, 5);
    EXPECT_FALSE(cue.Thumbnails.IsEmpty());   // nothing replaced: the pictures stay

    RecordingSearch stopped;   // stopped at the foreground: the page comes back
    stopped.stopAfter = 1;
    // The file is replaced on the same visit that stops the walk. Ending early must not lose the
    // change: the time still has to be renewed and the old pictures dropped.
    stopped.replaceAt = 1;
    cue.CurrentPage = -1;
    cue.FindMissingMedia(stopped);
    EXPECT_EQ(stopped.visits.size(), 1u);
    EXPECT_EQ(cue.CurrentPage, 0);
    EXPECT_NE(cue.ModificationTime, 5);
    EXPECT_TRUE(cue.Thumbnails.IsEmpty());   // a replaced file draws anew

    CMediaItem sound(CueTypeSound);
    RecordingSearch soundSearch;
    sound.FindMissingMedia(soundSearch);
    // A sound cue ends its walk after layer 1, so the layers visited last for the text cue are not
    // offered here.
    EXPECT_EQ(soundSearch.visits, (std::vector<std::pair<int, int>>{{-1, 1}}));
}

// The flag gives the direction. True gathers the other cue into the summary and marks the fields
// that differ. False writes the summary into the cue passed as argument, so there it is the
// argument that changes.
TEST(MediaItemOps, MultipleSelectionMerge)
{
    CMediaItem summary(CueTypeImage), other(CueTypeImage);
    other.FGTransition = 4;
    other.StageData.Footer = 2;
    summary.MergeCommonProperties(other, true);
    // The marker depends on the field: the transition uses kMixedFlag and the stage footer -1. The
    // header is equal in both cues and keeps its value 1.
    EXPECT_EQ(summary.FGTransition, kMixedFlag);
    EXPECT_EQ(summary.StageData.Footer, -1);
    EXPECT_EQ(summary.StageData.Header, 1);
    // Writing back: marked fields stay, the others are written.
    CMediaItem target(CueTypeImage);
    target.FGTransition = 7;
    target.StageData.Footer = 0;
    // Set after the gathering, so this field holds a real value and is written to the target,
    // while the two marked fields leave the target's 7 and 0 in place.
    summary.StageData.Header = 0;
    summary.MergeCommonProperties(target, false);
    EXPECT_EQ(target.FGTransition, 7);
    EXPECT_EQ(target.StageData.Footer, 0);
    EXPECT_EQ(target.StageData.Header, 0);
    // The script's multiple-selection merge takes the same fields.
    CMediaItem viaScript(CueTypeImage);
    viaScript.MergeSettings(other, true);
    EXPECT_EQ(viaScript.FGTransition, kMixedFlag);
    EXPECT_EQ(viaScript.StageData.Footer, -1);
}

// Setting a PDF as content asks the page-counting service and makes one slide per page, replacing
// the slides that were there.
TEST(MediaItemOps, PdfPagesBecomeSlides)
{
    int pages = 3;
    MediaItemServices hooks;
    hooks.isPdfViewerInstalled = [] { return true; };
    // The count is captured by reference, so changing the variable later changes the answer of the
    // service already installed.
    hooks.countPdfPages = [&pages](const wxString&) { return pages; };
    ServicesScope services(hooks);
    CPDFItem pdf;
    ASSERT_EQ(pdf.Slides.GetSize(), 1);   // a new PDF cue has one page
    EXPECT_EQ(pdf.Foreground.LayoutType2, 0);
    EXPECT_EQ(pdf.Background.SourceType, kSourceColor);
    pdf.SetContent("/docs/notice.pdf", kSourceFile);
    ASSERT_EQ(pdf.Slides.GetSize(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(pdf.Slides[i].Text, wxString::Format("Page %d", i + 1));
        // Each page inherits the cue's background and carries the document's path itself, so a
        // page can be drawn without going back to the cue's foreground.
        EXPECT_EQ(pdf.Slides[i].Background.SourceType, kSourceInheritCue);
        EXPECT_EQ(pdf.Slides[i].SlideType, SlideText);
        EXPECT_EQ(pdf.Slides[i].NoteType, 0);
        EXPECT_EQ(pdf.Slides[i].Foreground.Path, "/docs/notice.pdf");
    }
    // SlideIn and SlideOut count from 1 and include both ends: three pages give the range 1 to 3.
    EXPECT_EQ(pdf.SlideOut, 3);
    EXPECT_EQ(pdf.SlideIn, 1);
    pages = -1;   // unreadable: no slides
    pdf.SetContent("/docs/broken.pdf", kSourceFile);
    EXPECT_EQ(pdf.Slides.GetSize(), 0);
    pdf.SetContent("/docs/picture.jpg", kSourceFile);   // no PDF: no slides
    EXPECT_EQ(pdf.Slides.GetSize(), 0);
}

// Several files chosen at once: one cue per file in the order chosen, one progress step
// per file, and a slide show or PDF among them gets the file's slide count.
TEST(MediaItemOps, SeveralChosenFilesStepTheProgressAndCountSlides)
{
    MediaItemServices hooks;
    // One document has three pages. Other paths report -1, the answer for a file that cannot be
    // read.
    hooks.countPdfPages = [](const wxString& path) { return path.EndsWith("three.pdf") ? 3 : -1; };
    ServicesScope services(hooks);
    // The recorder is not passed to the call below. It takes down the progress run while it
    // exists, so it has to be created first.
    RecordingProgress progress;

    CMediaItem animation(CueTypeAnimation);
    const std::vector<wxString> paths = {"/docs/three.pdf", "/media/hall.png", "/shows/missing.pptx",
                                         "/docs/unreadable.pdf"};
    CMainItemArray list;
    // The size is asserted because the loop below indexes the list with the paths' positions.
    ASSERT_EQ(CreateItemsForChosenFiles(animation, paths, list), 4);
    EXPECT_EQ(progress.Take(), ProgressRun("", 4, 4));
    struct Expect {
        int slides;
        const char* firstText;
    } expected[] = {{3, "Page 1"}, {0, ""}, {1, ""}, {1, "Page 1"}};
    // The unreadable PDF ends with one slide, "Page 1", unlike SetContent on a PDF cue, which
    // leaves none for a count of -1. The picture gets no slides, and the slide show that is not
    // there gets one without text.
    for (size_t i = 0; i < paths.size(); ++i) {
        auto* cue = dynamic_cast<CMediaItem*>(list[int(i)]);
        ASSERT_NE(cue, nullptr);
        EXPECT_EQ(cue->Foreground.Path, paths[i]);
        ASSERT_EQ(cue->Slides.GetSize(), expected[i].slides) << paths[i];
        if (expected[i].slides > 0) {
            EXPECT_EQ(cue->Slides[0].Text, expected[i].firstText) << paths[i];
        }
    }
    EXPECT_EQ(static_cast<CMediaItem&>(*list[0]).Slides[2].Foreground.Path, "/docs/three.pdf");
    // Frees the created cues and empties the list, so that the next call fills it from index 0
    // again.
    list.DeleteAll();

    // A slide-show cue given a PDF: its own content rule makes no slides, the count does.
    CPowerPointItem show;
    ASSERT_EQ(CreateItemsForChosenFiles(show, {"/docs/three.pdf", "/docs/unreadable.pdf"}, list), 2);
    auto& fromPdf = static_cast<CPowerPointItem&>(*list[0]);
    EXPECT_EQ(fromPdf.Slides.GetSize(), 3);
    EXPECT_EQ(fromPdf.SlideIn, 1);
    EXPECT_EQ(fromPdf.SlideOut, 3);
    EXPECT_EQ(static_cast<CPowerPointItem&>(*list[1]).Slides.GetSize(), 1);
    list.DeleteAll();
}

// Even a colour foreground cannot fire while no viewer is reported. The service is asked at the
// time of the call, so the same cue can fire as soon as the hook is installed, with nothing to
// refresh.
TEST(MediaItemOps, PdfCueFiresOnlyWithViewer)
{
    CPDFItem pdf;
    pdf.Foreground.SourceType = kSourceColor;
    EXPECT_FALSE(pdf.CanFire());
    MediaItemServices hooks;
    hooks.isPdfViewerInstalled = [] { return true; };
    ServicesScope services(hooks);
    EXPECT_TRUE(pdf.CanFire());
}

// For a file source the refresh makes a copy under a new name, points the cue at the copy and
// hands that copy to the external editor. The original stays as it was for other cues that use it.
TEST(MediaItemOps, RefreshSourceCopiesWithoutOverwriting)
{
    const fs::path dir = testsupport::MakeTempDir("refresh");
    WriteFile(dir / "slides.png", "original");
    wxString edited;
    MediaItemServices hooks;
    hooks.editFileExternally = [&edited](const wxString& path, int) { edited = path; };
    ServicesScope services(hooks);
    CMediaItem cue(CueTypeImage);
    cue.Foreground.SourceType = kSourceFile;
    cue.Foreground.Path = wxString((dir / "slides.png").string());
    cue.RefreshSource();
    // Asserted before the file is opened: with an empty path the checks below would say nothing
    // about the copy.
    ASSERT_FALSE(edited.empty());
    EXPECT_EQ(cue.Foreground.Path, edited);
    EXPECT_NE(edited, wxString((dir / "slides.png").string()));
    std::ifstream in(edited.ToStdString(), std::ios::binary);
    std::string body((std::istreambuf_iterator<char>(in)), {});
    // The content is compared too, because a new name alone would not show that the bytes were
    // copied.
    EXPECT_EQ(body, "original");

    // A source that cannot be copied leaves the cue as it was.
    CMediaItem missing(CueTypeImage);
    missing.Foreground.SourceType = kSourceFile;
    missing.Foreground.Path = wxString((dir / "gone.png").string());
    // Emptied so that the path left from the first part cannot hide whether the editor was started
    // for the missing file.
    edited.clear();
    missing.RefreshSource();
    EXPECT_EQ(missing.Foreground.Path, wxString((dir / "gone.png").string()));
    EXPECT_TRUE(edited.empty());

    // Other sources: the name counts up.
    CMediaItem web(CueTypeWeb);
    web.Foreground.SourceType = kSourceWeb;
    web.Title = "Notices 9";
    // CueNameType 1 marks the title as the cue's own name. The refresh then counts its trailing
    // number from 9 to 10, just as IncrementTrailingNumber does.
    web.CueNameType = 1;
    web.RefreshSource();
    EXPECT_EQ(web.Title, "Notices 10");
}

// CueNameType 0 marks an automatic name, which follows the file on each change of source. With 1
// the title belongs to the user and stays. In both cases the cue goes back to its first page.
TEST(MediaItemOps, NewSourceRenamesAutomaticNamesOnly)
{
    CMediaItem named(CueTypeImage);
    named.SetMediaSource("/p/first.jpg", kSourceFile);
    EXPECT_EQ(named.Title, "first");
    EXPECT_EQ(named.CueNameType, 0);
    // Puts the cue on a page the new source need not have. Left at 4, the index could point past
    // the new content.
    named.CurrentPage = 4;
    named.SetMediaSource("/p/second.jpg", kSourceFile);
    EXPECT_EQ(named.Title, "second");
    EXPECT_EQ(named.CurrentPage, 0);

    CMediaItem own(CueTypeImage);
    own.Title = "Welcome picture";
    own.CueNameType = 1;
    own.CurrentPage = -1;
    own.SetMediaSource("/p/third.jpg", kSourceFile);
    EXPECT_EQ(own.Title, "Welcome picture");
    EXPECT_EQ(own.CurrentPage, 0);

    CMediaItem sound(CueTypeSound);
    sound.SetMediaSource("/m/a.mp3", kSourceFile);
    EXPECT_EQ(sound.Soundtrack.Path, "/m/a.mp3");
    // A sound cue takes the new source as its soundtrack, and its foreground stays without one.
    EXPECT_EQ(sound.Foreground.SourceType, kSourceNone);
}

TEST(MediaItemOps, CreatingCuesForFiles)
{
    // The file name decides the kind of cue. An unknown extension gives null, so callers must test
    // the result before using it.
    EXPECT_EQ(CreateMediaItemForFile("/x/unknown.zzz"), nullptr);
    std::unique_ptr<CMainItem> show = CreateMediaItemForFile("/x/talk.pptx");
    ASSERT_NE(show, nullptr);
    EXPECT_NE(dynamic_cast<CPowerPointItem*>(show.get()), nullptr);
    std::unique_ptr<CMainItem> picture = CreateMediaItemForFile("/x/sea.jpg");
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->GetCueType(), CueTypeImage);
    EXPECT_EQ(static_cast<CMediaItem&>(*picture).Foreground.Path, "/x/sea.jpg");
}

// Slide pictures are a cache of what the slides looked like. An operation that changes the slides
// has to empty it, or the old pictures would be shown for the new content.
TEST(MediaItemOps, SlidePicturesAreDroppedWhenTheSlidesChange)
{
    auto withPictures = [](CMediaItem& cue) {
        for (int i = 0; i < 3; ++i)
            cue.Thumbnails.SetAt(i, CDibPicture(4, 3));
    };
    // One slot or all of them.
    CMediaItem cue(CueTypeText);
    withPictures(cue);
    cue.FreeVerseThumbnail(1);
    // Freeing one slot empties it without moving the others, so picture 2 still belongs to slide
    // 2.
    EXPECT_EQ(cue.Thumbnails.GetAt(1), nullptr);
    EXPECT_NE(cue.Thumbnails.GetAt(2), nullptr);
    EXPECT_EQ(cue.Thumbnails.GetAt(5), nullptr);
    // The range is that of the three picture slots, not of the slides, as this cue has none.
    // Reading slot 5 gave null above, while freeing a slot out of range throws.
    EXPECT_THROW(cue.FreeVerseThumbnail(3), CInvalidArgException);
    EXPECT_THROW(cue.FreeVerseThumbnail(-1), CInvalidArgException);
    cue.FreeThumbnails();
    EXPECT_EQ(cue.Thumbnails.GetSize(), 0);
    // Pictures are never copied: a copy starts without them, an assigned array drops its own.
    withPictures(cue);
    CThumbnailsArray other;
    other.SetAt(0, CDibPicture(1, 1));
    // The assignment must also discard the picture other already holds, since it belongs to
    // content that is being replaced.
    other = cue.Thumbnails;
    EXPECT_TRUE(other.IsEmpty());
    EXPECT_TRUE(CThumbnailsArray(cue.Thumbnails).IsEmpty());

    MediaItemServices hooks;
    hooks.countPdfPages = [](const wxString&) { return 2; };
    ServicesScope services(hooks);
    // Each case changes a fresh PDF cue in one way and expects the pictures to be gone. A new
    // operation that alters slides belongs in this table.
    struct Case {
        const char* name;
        std::function<void(CMediaItem&)> change;
    } cases[] = {
        {"new source", [](CMediaItem& c) { c.SetMediaSource("/pictures/new.jpg", kSourceFile); }},
        {"PDF pages", [](CMediaItem& c) { c.SetContent("/docs/notice.pdf", kSourceFile); }},
        {"settings", [](CMediaItem& c) {
             CMediaItem source(CueTypeText);
             c.ApplySettings(32, 0, 0, 0, source, true, true);
         }},
        {"whole cue settings", [](CMediaItem& c) {
             // Page -1 selects the spreading of settings over the whole cue.
             c.CurrentPage = -1;
             c.PropagateVerseSettings(false);
         }},
    };
    for (const Case& c : cases) {
        CPDFItem pdf;
        pdf.Slides.Add(Slide(0));
        withPictures(pdf);
        c.change(pdf);
        EXPECT_TRUE(pdf.Thumbnails.IsEmpty()) << c.name;
    }
    // Content loaded over the cue (a replacement through the archive).
    CMediaItem loaded(CueTypeImage);
    withPictures(loaded);
    // Writes the content of a fresh cue over the existing object, which keeps its address. Its
    // pictures have to be dropped by the loading, since no new object is made.
    CloneByArchive(CMediaItem(CueTypeImage), loaded);
    EXPECT_TRUE(loaded.Thumbnails.IsEmpty());
    // Pages cut anew.
    CTextItem text;
    text.Slides.RemoveAll();
    CVerse page(SlideText);
    page.Text = "Welcome\nto the service";
    text.Slides.Add(page);
    withPictures(text);
    text.Repaginate(0, 1);
    EXPECT_TRUE(text.Thumbnails.IsEmpty());
}

// The settings of the source's current page go to the same page of the target and on to the pages
// that continue its stanza, stopping at the next stanza start.
TEST(MediaItemOps, SettingsSpreadOverTheStanzaOnly)
{
    CLyricItem target, source;
    target.Slides.RemoveAll();
    source.Slides.RemoveAll();
    // Stanzas start at slides 1, 3 and 5. With the source on page 3 the changes must reach 3 and 4
    // and leave 2 and 5 alone.
    const int subs[] = {0, 1, 2, 1, 2, 1};
    for (int sub : subs) {
        target.Slides.Add(Slide(sub, SlideVerse, kSourceColor));
        source.Slides.Add(Slide(sub, SlideVerse, kSourceColor));
    }
    source.CurrentPage = 3;
    source.Slides[3].Advance = 1;
    source.Slides[3].AdvanceTime = 9000;
    target.ApplySettings(32, 0, 0, 0, source, false, false);
    EXPECT_EQ(target.Slides[3].AdvanceTime, 9000);
    EXPECT_EQ(target.Slides[4].AdvanceTime, 9000);
    // 5000 is the time these slides had from the start: slide 5 opens the next stanza and slide 2
    // lies before the source page.
    EXPECT_EQ(target.Slides[5].AdvanceTime, 5000);
    EXPECT_EQ(target.Slides[2].AdvanceTime, 5000);
    // The continuation slide stops using its own colour and inherits from slide 3, so the stanza
    // has one background. Slide 3, as the start, keeps its own source.
    EXPECT_EQ(target.Slides[4].Background.SourceType, kSourceInheritStanza);
    EXPECT_EQ(target.Slides[5].Background.SourceType, kSourceColor);
    EXPECT_EQ(target.Slides[3].Background.SourceType, kSourceColor);

    source.CurrentPage = 6;   // past the source's slides
    // Six slides end at index 5, so 6 is refused with an exception instead of falling back to the
    // cue.
    EXPECT_THROW(target.ApplySettings(32, 0, 0, 0, source, false, false), CInvalidArgException);

    // Flag 8 carries the transitions of the foreground and of the background in effect
    // even when no group of settings is asked for; the layers take the (empty) masks.
    source.CurrentPage = 4;   // continues the stanza of slide 3, whose background applies
    source.Slides[4].Background.SourceType = kSourceInheritStanza;
    // The two numbers differ on purpose: 6 can come only from slide 4's foreground and 9 only from
    // the background of slide 3, so the checks show which layer was read.
    source.Slides[4].Foreground.TransNumber1 = 6;
    source.Slides[3].Background.TransNumber1 = 9;
    source.Slides[3].Background.Grain = 3;
    // Set beforehand so that the clearing by the empty mask can be seen.
    target.Slides[4].Foreground.TemplateFlags = 0x4;
    target.ApplySettings(8, 0, 0, 0, source, false, false);
    EXPECT_EQ(target.Slides[4].Foreground.TransNumber1, 6);
    EXPECT_EQ(target.Slides[4].Background.TransNumber1, 9);
    EXPECT_EQ(target.Slides[4].Background.Grain, 3);
    EXPECT_EQ(target.Slides[4].Foreground.TemplateFlags, 0);
    target.Slides[4].Foreground.TransNumber1 = 1;
    target.ApplySettings(0, 0, 0, 0, source, false, false);   // without flag 8 they stay
    EXPECT_EQ(target.Slides[4].Foreground.TransNumber1, 1);
}

// The advance type results from the cue's own setting, the override options and the deck, and the
// time follows the same inputs. The options are global, so they are set to known values first.
TEST(MediaItemOps, AdvanceTypeAndTime)
{
    OptionsScope keep;
    // The overrides start switched off. The 7 is in seconds, while cue times are in milliseconds,
    // so it comes back as 7000 below.
    GetAdvanceOverrideOptions() = AdvanceOverrideOptions{{0, 0, 0, 0}, 7};
    CMediaItem sound(CueTypeSound), video(CueTypeVideo);
    sound.Advance = video.Advance = 1;
    EXPECT_EQ(sound.GetAdvanceType(1, 0, 0), 0);
    EXPECT_EQ(video.GetAdvanceType(3, 6, 0), 3);
    // With the same arguments a sound cue gives 4 where the video gives 3, so the cue type takes
    // part in the result.
    EXPECT_EQ(sound.GetAdvanceType(3, 6, 0), 4);
    EXPECT_EQ(video.GetAdvanceType(0, 0, 0), 1);
    EXPECT_EQ(video.GetAdvanceType(2, 0, 0), 1);
    video.Advance = 0;   // manual, with the manual override on
    // ApplyTo is indexed by the cue's own Advance value: entry 0 covers cues with Advance 0, and
    // the video changes from manual to timed.
    GetAdvanceOverrideOptions().ApplyTo[0] = 1;
    EXPECT_EQ(video.GetAdvanceType(2, 0, 0), 1);
    EXPECT_EQ(video.GetAdvanceType(2, 0, 501703), 4);
    EXPECT_EQ(video.GetAdvanceTime(2, 0), 7000);
    // Advance 1 is no longer covered by entry 0, so the cue's own 2500 counts. On the timed deck
    // the override's 7000 is used all the same.
    video.Advance = 1;
    video.AdvanceTime = 2500;
    EXPECT_EQ(video.GetAdvanceTime(2, 0), 2500);
    EXPECT_EQ(video.GetAdvanceTime(2, kTimedDeckId), 7000);
    video.Slides.Add(Slide(0));
    video.Slides[0].AdvanceTime = 1200;
    video.CurrentPage = -1;
    // The slide's own 1200 is used rather than the cue's 2500, although CurrentPage is still -1.
    EXPECT_EQ(video.GetAdvanceTime(0, 0), 1200);
    // These two ids mark the upper end of the audio deck range: 501709 still maps to the base id,
    // and 501710 comes back unchanged.
    EXPECT_EQ(ToAudioDeckBaseId(501709), kAudioDeckId);
    EXPECT_EQ(ToAudioDeckBaseId(501710), 501710);
}

// The questions are asked on page 1, while the flags are set on slide 0. The background in effect
// has to be resolved through the stanza before its type is looked at.
TEST(MediaItemOps, MovingBackgrounds)
{
    CMediaItem cue(CueTypeText);
    cue.Slides.Add(Slide(1, SlideVerse, kSourceFile));
    cue.Slides.Add(Slide(2, SlideVerse, kSourceInheritStanza));
    cue.Slides[0].Background.MediaTypeFlags = kMediaVideo;
    cue.CurrentPage = 1;
    EXPECT_TRUE(cue.IsBackgroundVideo());
    EXPECT_FALSE(cue.IsBackgroundFlash());
    cue.Slides[0].Background.MediaTypeFlags = kMediaFlash;
    EXPECT_TRUE(cue.IsBackgroundFlash());
    EXPECT_TRUE(cue.IsBackgroundMoving());
    // Discs and live inputs are video whatever their flags say.
    cue.Slides[0].Background.SourceType = kSourceDvd;
    // With the flags cleared, the source type alone has to make the background count as video.
    cue.Slides[0].Background.MediaTypeFlags = 0;
    EXPECT_TRUE(cue.IsBackgroundVideo());
    cue.Slides[0].Background.SourceType = kSourceCapture;
    EXPECT_TRUE(cue.IsBackgroundVideo());
    cue.Slides[0].Background.SourceType = kSourceColor;
    EXPECT_FALSE(cue.IsBackgroundMoving());
}

// StageData.Body decides which text the stage shows. At 1 it is a custom text kept as given, and
// at 0 the slide's own words are returned and the stored stage text is not used.
TEST(MediaItemOps, StageTextOfTheShownSlide)
{
    CMediaItem cue(CueTypeText);
    cue.Slides.Add(Slide(0));
    cue.Slides[0].Text = "Main words";
    cue.CurrentPage = 0;
    const wxString rtf = "{\\rtf1\\ansi Custom words\\par}";
    cue.StageData.Body = 1;
    cue.SetVerseStageText(rtf);
    EXPECT_EQ(cue.Slides[0].StageData.StageText, rtf);
    EXPECT_EQ(cue.GetVerseStageText(), rtf);
    cue.StageData.Body = 0;
    // The comparison is trimmed because the text may come back with a line break at its end.
    EXPECT_EQ(cue.GetVerseStageText().Trim(), "Main words");
    // The formatting is removed when the text is stored, so the field holds plain words while Body
    // is 0. Code reading it must allow for both forms.
    cue.SetVerseStageText(rtf);   // not custom: kept as plain text
    EXPECT_EQ(wxString(cue.Slides[0].StageData.StageText).Trim(), "Custom words");
    CMediaItem empty(CueTypeImage);
    empty.StageData.Body = 0;
    // A cue without slides gives an empty text instead of failing on the page lookup.
    EXPECT_EQ(empty.GetVerseStageText().Trim(), "");
}

TEST(MediaItemOps, DefaultLayoutKinds)
{
    struct Case {
        int cueType, kind;
    } cases[] = {{CueTypeText, 3}, {CueTypeImage, 7}, {CueTypeVideo, 4}, {CueTypeAnimation, 2},
                 {CueTypePowerPoint, 1}, {CueTypeWeb, 1}, {CueTypePDF, 1}, {CueTypeKey, 3}};
    for (const Case& c : cases) {
        CMediaItem cue(c.cueType);
        // 5 is not the default of a type in the table, so the cue does not fit before the call and
        // the change can be seen.
        cue.Foreground.LayoutType2 = 5;
        EXPECT_FALSE(CMediaItem::ItemFitsPreviewKind(cue, false));
        cue.SetDefaultLayoutType(false);
        EXPECT_EQ(cue.Foreground.LayoutType2, c.kind) << c.cueType;
        EXPECT_TRUE(CMediaItem::ItemFitsPreviewKind(cue, false));
    }
    // Sound cues have no default layout: the value is left alone and the cue does not fit
    // afterwards either.
    CMediaItem sound(CueTypeSound);
    sound.Foreground.LayoutType2 = 5;
    sound.SetDefaultLayoutType(false);
    EXPECT_EQ(sound.Foreground.LayoutType2, 5);
    EXPECT_FALSE(CMediaItem::ItemFitsPreviewKind(sound, false));
}

TEST(MediaItemOps, PropagatingSlideSettings)
{
    // Whole cue: every slide takes the cue's transition and background inheritance.
    CTextItem text;
    text.Slides.RemoveAll();
    // Both slides begin with backgrounds of their own, so it shows that the spreading replaces
    // them by inheritance.
    text.Slides.Add(Slide(0, SlideText, kSourceColor));
    text.Slides.Add(Slide(0, SlideText, kSourceFile));
    text.FGTransition = 9;
    text.Background.TransNumber1 = 12;
    text.Background.Grain = 3;
    text.CurrentPage = -1;
    text.PropagateVerseSettings(false);
    for (const CVerse& slide : text.Slides) {
        EXPECT_EQ(slide.FGTransition, 9);
        EXPECT_EQ(slide.Background.SourceType, kSourceInheritCue);
        EXPECT_EQ(slide.Background.TransNumber1, 12);
        EXPECT_EQ(slide.Background.Grain, 3);
    }
    // Keeping transitions leaves an own background alone.
    text.Slides[0].Background.SourceType = kSourceColor;
    text.Slides[0].FGTransition = 2;
    // True keeps the slide's transition 2 against the cue's 9, and its own colour stays as well.
    text.PropagateVerseSettings(true);
    EXPECT_EQ(text.Slides[0].FGTransition, 2);
    EXPECT_EQ(text.Slides[0].Background.SourceType, kSourceColor);

    // A stanza start of a multi-page cue: its continuations, up to the next stanza.
    CLyricItem lyric;
    lyric.Slides.RemoveAll();
    // Slides 1 and 2 continue the stanza of slide 0, and slide 3 starts another, where the
    // spreading must stop.
    const int subs[] = {1, 2, 3, 1};
    for (int sub : subs)
        lyric.Slides.Add(Slide(sub, SlideVerse, kSourceColor));
    lyric.Slides[0].FGTransition = 5;
    lyric.Slides[0].Background.TransNumber1 = 7;
    lyric.CurrentPage = 0;
    lyric.PropagateVerseSettings(false);
    for (int i : {1, 2}) {
        EXPECT_EQ(lyric.Slides[i].FGTransition, 5) << i;
        EXPECT_EQ(lyric.Slides[i].Background.SourceType, kSourceInheritStanza) << i;
        EXPECT_EQ(lyric.Slides[i].Background.TransNumber1, 7) << i;
    }
    EXPECT_EQ(lyric.Slides[3].Background.SourceType, kSourceColor);
    // A continuation page changes nothing; other cues are left alone.
    lyric.CurrentPage = 1;
    // Differs from the stanza's 5, so a spread starting from the continuation page 1 would show up
    // here.
    lyric.Slides[2].FGTransition = 1;
    lyric.PropagateVerseSettings(false);
    EXPECT_EQ(lyric.Slides[2].FGTransition, 1);
    CMediaItem picture(CueTypeImage);
    picture.Slides.Add(Slide(0, SlideVerse, kSourceColor));
    picture.PropagateVerseSettings(false);
    EXPECT_EQ(picture.Slides[0].Background.SourceType, kSourceColor);
}

// The slide is found through the background rules, but the transition is read from that slide's
// foreground. Page 1 continues the stanza of slide 0 and so gives 8. Past the slides the cue's own
// foreground gives 2.
TEST(MediaItemOps, BackgroundTransitionOfTheCurrentSlide)
{
    CMediaItem cue(CueTypeText);
    cue.Slides.Add(Slide(1, SlideVerse, kSourceColor));
    cue.Slides.Add(Slide(2, SlideVerse, kSourceInheritStanza));
    cue.Slides[0].Foreground.TransNumber1 = 8;
    cue.Slides[0].Foreground.TransitionName = "Fade";
    cue.Foreground.TransNumber1 = 2;
    cue.CurrentPage = 1;
    CMDTransition out;
    cue.GetBackgroundSlideTransition(out);
    EXPECT_EQ(out.TransNumber1, 8);
    EXPECT_EQ(out.TransitionName, "Fade");
    cue.CurrentPage = 7;
    cue.GetBackgroundSlideTransition(out);
    EXPECT_EQ(out.TransNumber1, 2);
}

TEST(MediaItemOps, SourceFileTimeOfPresentations)
{
    const fs::path dir = testsupport::MakeTempDir("ppt");
    const fs::path file = dir / "talk.ppt";
    WriteFile(file, "deck");
    CPowerPointItem show;
    show.Foreground.SourceType = kSourceFile;
    show.Foreground.Path = wxString(file.string());
    EXPECT_TRUE(show.HasSourceFileChanged());   // never recorded
    show.UpdateSourceFileTime();
    EXPECT_NE(show.OriginalFileLastModifiedTime, 0);
    EXPECT_FALSE(show.HasSourceFileChanged());
    // Moves the recorded time back by 60 instead of rewriting the file, so the test does not
    // depend on how finely the file system counts time.
    show.OriginalFileLastModifiedTime -= 60;
    EXPECT_TRUE(show.HasSourceFileChanged());
    show.Foreground.Path = wxString((dir / "gone.ppt").string());
    const int64_t before = show.OriginalFileLastModifiedTime;
    EXPECT_FALSE(show.HasSourceFileChanged());   // no status: no change
    // With the file gone there is no new time to record, and the earlier one is kept so that a
    // later comparison still has a basis.
    show.UpdateSourceFileTime();
    EXPECT_EQ(show.OriginalFileLastModifiedTime, before);
}

// Opening a script reads the pages of each PDF cue whose file is there again (so page
// pictures the cache lost are made), and rebuilds the slides only of a changed file.
TEST(MediaItemOps, OpeningAScriptReadsThePagesOfItsPdfCuesAgain)
{
    std::vector<wxString> reads;
    MediaItemServices hooks;
    // Five pages are reported while the saved cue has two slides, so the slide count after opening
    // tells whether the slides were rebuilt.
    hooks.countPdfPages = [&reads](const wxString& path) {
        reads.push_back(path);
        return 5;
    };
    ServicesScope services(hooks);
    const fs::path dir = testsupport::MakeTempDir("pdf-open");
    const wxString document = wxString((dir / "notice.pdf").string());
    WriteFile(dir / "notice.pdf", "%PDF-1.4\n");

    enum class File { Unchanged, Changed, Missing };
    struct Case {
        const char* name;
        File file;
        size_t reads;
        int slides;
        bool modified;
    } cases[] = {
        {"unchanged", File::Unchanged, 1, 2, false},
        {"changed since the slides were made", File::Changed, 2, 5, true},
        {"missing", File::Missing, 0, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CMainItemArray cues;
        auto* pdf = new CPDFItem;
        cues.Add(pdf);
        pdf->Title = "Notices";
        pdf->UniqueNumber = 1;
        pdf->Foreground.SourceType = kSourceFile;
        pdf->Foreground.Path = c.file == File::Missing ? wxString((dir / "gone.pdf").string()) : document;
        pdf->Slides.RemoveAll();
        pdf->Slides.Add(CVerse(SlideText));
        pdf->Slides.Add(CVerse(SlideText));
        // Records the file's present time, so the saved cue counts as unchanged until the next
        // step moves the record back. For the missing file there is no time to take.
        pdf->UpdateSourceFileTime();
        if (c.file == File::Changed)
            pdf->OriginalFileLastModifiedTime -= 60;
        const fs::path script = dir / "service.cvk";
        // The cues are written out before they are deleted. Opening the file then builds new ones,
        // so what is checked has gone through saving and loading.
        WriteFile(script, WriteScriptXml(cues, 40, 0, 0));
        cues.DeleteAll();

        // Drops the reads of the previous case and those made while preparing this one, so only
        // the opening is counted.
        reads.clear();
        CMainScriptDoc opened;
        ASSERT_TRUE(opened.OnOpenDocument(wxString(script.string())));
        ASSERT_EQ(opened.Cues.GetSize(), 1);
        auto* read = dynamic_cast<CPDFItem*>(opened.Cues[0]);
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(reads.size(), c.reads);
        for (const wxString& path : reads)
            EXPECT_EQ(path, document);
        EXPECT_EQ(read->Slides.GetSize(), c.slides);
        EXPECT_EQ(opened.IsModified(), c.modified);
    }
}

// Cues can be made from a layer of another cue in two ways: the foreground becomes the background
// of a new text cue, or a background in effect becomes the foreground of a new picture cue.
TEST(MediaItemOps, CuesMadeFromLayers)
{
    CMediaItem video(CueTypeVideo);
    video.Foreground.SourceType = kSourceFile;
    video.Foreground.Path = "/clips/river.mpg";
    video.Foreground.PlayTimes = 4;
    video.Index = 11;
    std::unique_ptr<CMainItem> made = CreateCueWithBackgroundFrom(video, CueTypeText);
    auto* text = dynamic_cast<CMediaItem*>(made.get());
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->Background.Path, "/clips/river.mpg");
    // The layer's play settings come along with its path, and the source's Index is taken over as
    // well. TemplateModified is 0, so filling the new cue does not count as a change by the user.
    EXPECT_EQ(text->Background.PlayTimes, 4);
    EXPECT_EQ(text->TemplateModified, 0);
    EXPECT_EQ(text->Index, 11);

    // A slide's background in effect becomes the foreground of a cue of its own.
    CMediaItem lyricLike(CueTypeText);
    lyricLike.Slides.Add(Slide(1, SlideVerse, kSourceFile));
    lyricLike.Slides[0].Background.Path = "/pictures/hills.jpg";
    lyricLike.CurrentPage = 0;
    std::unique_ptr<CMainItem> picture = lyricLike.CreateItemFromBackground(CueTypeImage);
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->GetCueType(), CueTypeImage);
    EXPECT_EQ(static_cast<CMediaItem&>(*picture).Foreground.Path, "/pictures/hills.jpg");
    // Without a usable file: a cue of the given type.
    CMediaItem plain(CueTypeText);
    // A colour has no file to build a cue from. A cue is still returned, so this case does not
    // give null.
    plain.Background.SourceType = kSourceColor;
    std::unique_ptr<CMainItem> fallback = plain.CreateItemFromBackground(CueTypeImage);
    ASSERT_NE(fallback, nullptr);
    EXPECT_EQ(fallback->GetCueType(), CueTypeImage);
    EXPECT_EQ(static_cast<CMediaItem&>(*fallback).Foreground.SourceType, kSourceColor);
}

TEST(MediaItemOps, SlideTextsForTheStage)
{
    CMediaItem cue(CueTypeText);
    cue.Slides.Add(Slide(0, SlideText));
    cue.Slides.Add(Slide(1, SlideBlank));
    cue.Slides[0].Text = "First line\nSecond line";
    cue.Slides[1].Text = "blank";
    cue.CopySlideTextsToStageTexts();
    EXPECT_EQ(cue.Slides[0].StageData.StageText, "First line\nSecond line");
    // The blank slide's own text, "blank", is not passed on, so the stage shows nothing for it.
    EXPECT_EQ(cue.Slides[1].StageData.StageText, "");
    // The first line is taken from the slide's words while Body is 0 and from its stage text while
    // it is 1. Indexes outside the slides give an empty text.
    cue.StageData.Body = 0;
    EXPECT_EQ(cue.GetSlideFirstLine(0), "First line");
    EXPECT_EQ(cue.GetSlideFirstLine(2), "");
    EXPECT_EQ(cue.GetSlideFirstLine(-1), "");
    cue.StageData.Body = 1;
    cue.Slides[0].StageData.StageText = "Only one";
    EXPECT_EQ(cue.GetSlideFirstLine(0), "Only one");
}

namespace {

// A stage text whose verse number "16" is a field, as Bible pages carry it.
wxString VerseText()
{
    // The control is shared by the process, and loading an empty text clears what an earlier user
    // left in it. The result is returned as a string because the next caller overwrites the
    // control.
    CTextControl& control = GetSharedTextControl();
    control.LoadText(wxString(), FileTypeWideText, false);
    CHARFORMAT2W cf{};
    cf.dwMask = CFM_SIZE;
    // Heights are in twips, twentieths of a point: 440 is 22 points. It differs from the stage
    // size used below, so the reformatting can be seen.
    cf.yHeight = 440;
    control.InsertField(7, "16", cf, -1, 0);
    // Places the cursor behind the field, so the words follow the number instead of replacing it
    // or becoming part of it.
    control.SetSel(control.GetTextLength(), control.GetTextLength());
    control.ReplaceSel(" For God so loved the world");
    return control.GetText(FileTypeRtf, false);
}

// Offset and height of the first characters of a rich text.
std::pair<long, long> LeadFormat(const wxString& rtf)
{
    CTextControl& control = GetSharedTextControl();
    control.LoadText(rtf, FileTypeRtf, false);
    // The first two characters are the number "16" that VerseText puts at the start.
    control.SetSel(0, 2);
    CHARFORMAT2W cf{};
    control.GetCharFormat(cf);
    return {cf.yOffset, cf.yHeight};
}

} // namespace

// The stage format goes over the whole text first. For a Bible cue with verse numbers shown, the
// number is then set smaller and raised.
TEST(MediaItemOps, StageTextsTakeTheStageFormatAndBibleVerseNumbers)
{
    struct Case {
        int cueType;
        int32_t textFlags;
        bool raised;
    } cases[] = {
        {CueTypeBible, 1, true},    // verse numbers shown: raised for the stage size
        {CueTypeBible, 0, false},   // verse numbers off
        {CueTypeText, 1, false},    // no Bible formatting for other cues
    };
    for (const Case& c : cases) {
        std::unique_ptr<CMediaItem> cue;
        if (c.cueType == CueTypeBible)
            cue = std::make_unique<CBibleItem>();
        else
            cue = std::make_unique<CMediaItem>(c.cueType);
        cue->TextData.Flags = c.textFlags;
        // The size counts only with its mask bit set. The other bits are kept, so the rest of the
        // format stays as it was.
        cue->StageTextData.cf.dwMask |= CFM_SIZE;
        cue->StageTextData.cf.yHeight = 720;
        cue->StageData.Body = 1;
        cue->StageData.StageText = VerseText();
        cue->ReformatPagesWithTextControl();
        const wxString& result = cue->StageData.StageText;
        EXPECT_TRUE(result.StartsWith("{\\rtf1")) << c.cueType;
        const auto [offset, height] = LeadFormat(result);
        if (c.raised) {
            // Both values are half the stage height: 720 / 2 = 360 twips for the raised number and
            // for its offset.
            EXPECT_EQ(offset, 360) << c.cueType;
            EXPECT_EQ(height, 360) << c.cueType;
        } else {
            EXPECT_EQ(offset, 0) << c.cueType << " " << c.textFlags;
            EXPECT_EQ(height, 720) << c.cueType << " " << c.textFlags;
        }
        // The words themselves take the stage size.
        CTextControl& control = GetSharedTextControl();
        control.LoadText(result, FileTypeRtf, false);
        // The characters 5 to 8 lie behind the two digits of the number, so this reads the format
        // of the words.
        control.SetSel(5, 8);
        CHARFORMAT2W words{};
        control.GetCharFormat(words);
        EXPECT_EQ(words.yHeight, 720) << c.cueType;
    }
    // Not custom: the stage texts stay as they are.
    CBibleItem untouched;
    untouched.StageData.Body = 0;
    untouched.StageData.StageText = "16 For God";
    untouched.ReformatPagesWithTextControl();
    EXPECT_EQ(untouched.StageData.StageText, "16 For God");
}

TEST(MediaItemOps, TextLineStartsCountFromZero)
{
    CTextControl& control = GetSharedTextControl();
    // The shared control can still carry margins from an earlier use, which could change where
    // lines break.
    control.SetPageMargins(PageMargins{});
    control.LoadText("one\ntwo\nthree", FileTypeWideText, false);
    EXPECT_EQ(GetTextLineStart(control, 0), 0);
    // "one" and its line break take four characters, so the second line starts at 4 and the third
    // at 8. A line number outside the text gives -1.
    EXPECT_EQ(GetTextLineStart(control, 1), 4);
    EXPECT_EQ(GetTextLineStart(control, 2), 8);
    EXPECT_EQ(GetTextLineStart(control, 3), -1);
    EXPECT_EQ(GetTextLineStart(control, -1), -1);
}

TEST(MediaItemOps, ReplacementMediaThroughTheChooser)
{
    CMediaItem cue(CueTypeImage);
    cue.Title = "Old";
    cue.CueNameType = 1;
    EXPECT_FALSE(cue.SelectReplacementMedia(true, true, true, true, true, true));   // no chooser yet
    int askedPage = -1;
    // Captured by reference like askedPage, so the same chooser can hand back two cues later in
    // the test.
    int count = 1;
    MediaItemServices hooks;
    hooks.chooseMedia = [&](int page, CMainItemArray& chosen) {
        askedPage = page;
        for (int i = 0; i < count; ++i) {
            auto made = std::make_unique<CMediaItem>(CueTypeImage);
            made->Title = "New";
            made->CueNameType = 1;
            made->Foreground.SourceType = kSourceFile;
            made->Foreground.Path = "/pictures/new.jpg";
            // The array takes over the new cue, hence the release of the pointer.
            chosen.Add(made.release());
        }
    };
    ServicesScope services(hooks);
    EXPECT_FALSE(cue.SelectReplacementMedia(true, true, true, true, false, true));   // images not offered
    EXPECT_TRUE(cue.SelectReplacementMedia(false, false, false, false, true, false));
    EXPECT_EQ(askedPage, 2);
    EXPECT_EQ(cue.Foreground.Path, "/pictures/new.jpg");
    // The chosen cue's title replaces the old one although CueNameType was 1, unlike
    // SetMediaSource, which keeps such a title.
    EXPECT_EQ(cue.Title, "New");
    count = 2;   // more than one cue: nothing is replaced
    cue.Title = "Kept";
    EXPECT_FALSE(cue.SelectReplacementMedia(false, false, false, false, true, false));
    EXPECT_EQ(cue.Title, "Kept");
}

TEST(MediaItemOps, UsesMediaFileByLayoutKind)
{
    const fs::path dir = testsupport::MakeTempDir("layout");
    // The eight signature bytes of a PNG file with zero bytes behind them: there is no picture in
    // it, but the source counts as available.
    WriteFile(dir / "pic.png", std::string("\x89PNG\r\n\x1a\n", 8) + std::string(32, '\0'));
    struct Case {
        int kind;
        bool uses;
    } cases[] = {{7, true}, {0, true}, {1, true}, {3, false}, {5, false}};
    for (const Case& c : cases) {
        CMediaItem cue(CueTypeImage);
        cue.Foreground.SetSource(wxString((dir / "pic.png").string()), kSourceFile, &cue, kLayerForeground);
        cue.Foreground.LayoutType2 = c.kind;
        // Shows first that the file is there, so a false below comes from the layout kind and not
        // from missing media.
        ASSERT_TRUE(cue.CheckMediaAvailable(false));
        EXPECT_EQ(cue.UsesMediaFile(), c.uses) << c.kind;
    }
}
