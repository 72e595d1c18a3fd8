// The cue properties box's window-free rules: pages per cue type and view mode, the tab
// order, the page and view mode a cue opens on, the stored view mode and the order of a
// page notification's steps.
#include "cueeditor/box/CueBoxRules.h"

#include "base/GlobalHelpers.h"
#include "media/ThumbnailCache.h"
#include "media/office/PowerPointCues.h"
#include "model/Item.h"
#include "model/MediaItem.h"
#include "platform/AtomicFile.h"
#include "testsupport/TestEnvironment.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>

namespace {

std::vector<int> ShownPages(int cueType, bool multiple, bool text, int viewMode)
{
    ComponentQuery q;
    q.cueType = cueType;
    q.multiple = multiple;
    q.isTextItem = text;
    q.viewMode = viewMode;
    std::vector<int> pages;
    for (ComponentKind kind : ShownComponents(q))
        pages.push_back(ComponentButtonId(kind));
    return pages;
}

} // namespace

TEST(CueBoxPages, AvailabilityPerCueTypeInTabOrder)
{
    struct Case { int type; bool multiple; bool text; int view; std::vector<int> buttons; };
    const std::vector<Case> cases = {
        // Cue, Foreground, Background, Soundtrack, Command, Stage, Data, then the control page.
        {CueTypeLyric, false, true, ViewAdvanced, {8000, 8001, 8003, 8004, 8005, 8002, 8006}},
        {CueTypeLyric, false, true, ViewSimple, {8000, 8001, 8003, 8004}},
        {CueTypeImage, false, false, ViewStandard, {8000, 8001, 8003, 8004, 8005, 8002}},
        {CueTypeSound, false, false, ViewStandard, {8000, 8004, 8005}},
        {CueTypeKey, false, true, ViewStandard, {8001, 8003, 8002}},
        {CueTypeScriptControl, false, false, ViewAdvanced, {8000, 7999}},
        {CueTypeSoundControl, false, false, ViewAdvanced, {8000, 7999}},
        {CueTypeText, true, true, ViewAdvanced, {8000, 8001, 8003, 8004}},
        {CueTypeImage, true, false, ViewAdvanced, {8000, 8003, 8004}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ShownPages(c.type, c.multiple, c.text, c.view), c.buttons) << "type " << c.type;
    // The control pages' tabs read "Command", in the program's language as the Command page's.
    EXPECT_EQ(ComponentCaption(ComponentSoundControl), "Command");
    ASSERT_EQ(SelectProgramLanguage(LANGUAGE_SPANISH), LANGUAGE_SPANISH);
    for (ComponentKind kind : {ComponentSoundControl, ComponentScriptControl})
        EXPECT_EQ(ComponentCaption(kind), ComponentCaption(ComponentCommand)) << kind;
    EXPECT_NE(ComponentCaption(ComponentCommand), "Command");
    SelectProgramLanguage(LANGUAGE_ENGLISH);
    // Without a copy nothing is excluded by type, the Cue and Data pages need a copy.
    ComponentQuery none;
    none.hasCopy = false;
    EXPECT_FALSE(IsComponentAvailable(ComponentCue, none));
    EXPECT_TRUE(IsComponentAvailable(ComponentForeground, none));
    EXPECT_FALSE(IsComponentAvailable(ComponentData, none));
}

TEST(CueBoxPages, OpeningPageAndViewMode)
{
    EXPECT_EQ(ChoosePageForCue(CueTypeSoundControl, PageBackground), PageControl);
    EXPECT_EQ(ChoosePageForCue(CueTypeSoundControl, PageCue), PageCue);
    EXPECT_EQ(ChoosePageForCue(CueTypeScriptControl, PageCue), PageControl);
    EXPECT_EQ(ChoosePageForCue(CueTypeText, PageForeground), PageForeground);
    EXPECT_EQ(ChooseViewMode(CueTypeScriptControl, ViewSimple, ViewSimple, PageCue), ViewAdvanced);
    EXPECT_EQ(ChooseViewMode(CueTypeText, ViewStandard, -1, PageCue), ViewStandard);
    EXPECT_EQ(ChooseViewMode(CueTypeText, ViewStandard, ViewSimple, PageForeground), ViewSimple);
    EXPECT_EQ(ChooseViewMode(CueTypeText, ViewSimple, -1, PageData), ViewStandard);
}

TEST(CueBoxPages, StoredViewModeOutsideTheRangeIsSimple)
{
    struct Case { const char* stored; int mode; };
    for (const Case& c : std::vector<Case>{{"0", 0}, {"1", 1}, {"2", 2}, {" 2 ", 2}, {"3", 0}, {"-1", 0},
                                          {"", 0}, {"abc", 0}})
        EXPECT_EQ(ParseStoredViewMode(c.stored), c.mode) << c.stored;
}

TEST(CueBoxNotification, FlagsActInOrder)
{
    using S = NotifyStep;
    struct Case { unsigned flags; std::vector<S> steps; };
    const std::vector<Case> cases = {
        // Stopping the media stops the rest.
        {0x20 | 0x1 | 0x40, {S::StopMedia}},
        {0, {S::EnablePlay, S::MarkModified}},
        // A page change refreshes the box and leaves it unmodified.
        {4097, {S::RefreshPreview, S::RefreshAll, S::EnablePlay}},
        {2049, {S::RefreshPreview, S::RefreshLight, S::EnablePlay, S::MarkModified}},
        {34817, {S::RefreshPreview, S::RefreshTree, S::RefreshLight, S::EnablePlay, S::MarkModified}},
        {0x2 | 0x8, {S::ReloadSlides, S::ContentRefresh, S::EnablePlay, S::MarkModified}},
        {0x4 | 0x8000, {S::ContentRefresh, S::RefreshTree, S::EnablePlay, S::MarkModified}},
        // The preview's position is taken first, then in and out are corrected.
        {0x10000, {S::MarkIn, S::CheckInOut, S::RefreshComponents, S::EnablePlay, S::MarkModified}},
        {0x8001, {S::RefreshPreview, S::RefreshTree, S::RefreshAll, S::EnablePlay, S::MarkModified}},
        {0x100, {S::EnablePlay, S::MarkModified}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PlanPageNotification(c.flags), c.steps) << std::hex << c.flags;
}

TEST(CueBoxRules, RepaginationFlagsOfANotification)
{
    struct Case { unsigned flags; int paginate; };
    // The cue's formats over all the text for a font change, the alignment alone for an
    // alignment change; the text style dialog's flag alone repaginates nothing here.
    for (const Case& c : {Case{0x200, 2}, Case{0x80000, 0x80000}, Case{0x80200, 0x80002}, Case{0x400, 0}})
        EXPECT_EQ(RepaginateFlagsForNotify(c.flags), c.paginate) << std::hex << c.flags;
}

TEST(CueBoxOpening, OnlyAVideoCueShowingADvdIsADvdCue)
{
    struct Case { int type; int foreground; int background; int pageBackground; bool dvd; };
    const Case cases[] = {
        {CueTypeVideo, kSourceDvd, kSourceFile, kSourceFile, true},
        {CueTypeVideo, kSourceFile, kSourceFile, kSourceDvd, true},    // the current page's background
        {CueTypeVideo, kSourceFile, kSourceDvd, kSourceFile, false},   // the cue's own, not current
        {CueTypeVideo, kSourceCapture, kSourceFile, kSourceFile, false},
        {CueTypeImage, kSourceDvd, kSourceDvd, kSourceDvd, false},
    };
    for (const Case& c : cases) {
        CMediaItem cue(c.type);
        cue.Foreground.SourceType = c.foreground;
        cue.Background.SourceType = c.background;
        cue.Slides.Add(CVerse(SlideText));
        cue.Slides[0].Background.SourceType = c.pageBackground;
        cue.CurrentPage = 0;
        EXPECT_EQ(IsDvdCue(cue), c.dvd) << c.type << " " << c.foreground << " " << c.pageBackground;
    }
}

// The box opens a slide show's file again after it changed outside: the slides are the
// file's as it is now and the page shown stays while the show still has it. An unchanged
// file is not opened again, so what the user set on the slides stays. The slides come
// from the show's record, as on a machine without LibreOffice.
TEST(CueBoxSlideShowReload, AChangedFileGivesItsSlidesAndAnUnchangedOneKeepsTheEdits)
{
    SetThumbnailRootFolder(wxString::FromUTF8(testsupport::MakeTempDir("thumbs")) + "/V4/Thumbnails");
    const std::string savedPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", testsupport::MakeTempDir("emptypath").c_str(), 1);
    ResetPowerPointConnection();
    ASSERT_FALSE(ConnectPowerPoint());

    const std::string file = testsupport::MakeTempDir("shows") + "/talk.pptx";
    const wxString path = wxString::FromUTF8(file);
    ASSERT_TRUE(WriteFileAtomically(path, std::string("PK\x03\x04", 4) + "package"));
    auto stamp = std::filesystem::last_write_time(file);
    // The file as saved anew outside, with the slides of its record.
    const auto save = [&](std::vector<wxString> texts) {
        stamp += std::chrono::seconds(10);
        std::filesystem::last_write_time(file, stamp);
        CPPThumbInfo2 info;
        info.m_nVersion = 3;
        info.m_nPageCount = int32_t(texts.size());
        info.m_Texts = std::move(texts);
        info.m_Hidden.assign(info.m_Texts.size(), 0);
        return SaveThumbnailInfo(info, path) != 0;
    };
    ASSERT_TRUE(save({"One", "Two", "Three"}));
    CPowerPointItem show;
    show.SetContent(path, kSourceFile);
    ASSERT_EQ(show.GetPageCount(), 3);
    show.SetCurrentPage(2);

    // Unchanged: the user's range and skipped slide stay.
    show.SlideIn = 2;
    show.Slides[0].SkipPage = 1;
    EXPECT_FALSE(ReloadSlideShowFile(show));
    EXPECT_EQ(show.SlideIn, 2);
    EXPECT_EQ(show.Slides[0].SkipPage, 1);

    const struct {
        std::vector<wxString> slides;
        int current;
    } changes[] = {
        {{"One", "Two", "Three", "Four", "Five"}, 2},   // slides added after it
        {{"Only"}, -1},                                  // the page is gone
    };
    for (const auto& c : changes) {
        ASSERT_TRUE(save(c.slides));
        ASSERT_TRUE(ReloadSlideShowFile(show));
        ASSERT_EQ(show.GetPageCount(), int(c.slides.size()));
        EXPECT_EQ(show.Slides[0].Text, c.slides[0]);
        EXPECT_EQ(show.SlideOut, int(c.slides.size()));
        EXPECT_EQ(show.CurrentPage, c.current);
        EXPECT_EQ(show.Foreground.Path, path);
        EXPECT_FALSE(ReloadSlideShowFile(show)) << "taken: the file is the cue's again";
    }

    // Only a slide show of a file is opened again.
    CPDFItem pdf;
    pdf.Foreground.SourceType = kSourceFile;
    CPowerPointItem unset;
    unset.Foreground.SourceType = kSourceNone;
    for (CMediaItem* other : std::initializer_list<CMediaItem*>{&pdf, &unset})
        EXPECT_FALSE(ReloadSlideShowFile(*other));

    setenv("PATH", savedPath.c_str(), 1);
    ResetPowerPointConnection();
    SetPowerPointMode(kPowerPointMode);
}
