// The cues a slide import makes: graphic cues from the chosen slides' pictures, one text
// cue per slide, one text cue holding the chosen slides as pages, the prepared cue, and
// the insert command that puts them into the script as one undo step.
#include "frame/SlideImportCues.h"

#include "frame/EditingCommands.h"
#include "frame/ReportViewCore.h"
#include "model/CommentItem.h"
#include "model/MediaItem.h"
#include "model/ScriptDoc.h"
#include "model/TextItem.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Common input for the tests: Chosen holds one flag per slide, so slides 1, 3 and 5 are taken and
// 2 and 4 skipped. The kind decides the outcome: 0 gives picture cues, 1 a text cue per slide, 2
// the prepared cue and 3 one text cue with pages.
CInsertCueParams FiveSlides(int kind)
{
    CInsertCueParams params;
    params.FromSlideImport = true;
    params.Kind = kind;
    params.SlideCount = 5;
    params.Chosen = {1, 0, 1, 0, 1};
    // Some texts end in blanks or a tab; the tests trim what they read back, so these do not count
    // in the comparison.
    params.SlideTexts = {"One  ", "Two", "Three \t", "Four", "Five"};
    params.PictureBaseName = "/tmp/import/Slide";
    params.PresentationName = "Sermon";
    return params;
}

// Collects what the import reports. Both callbacks capture this, so a copied or moved log would
// still write to the old object; it has to stay in place while params.Status points to its status
// member.
struct StatusLog {
    std::vector<wxString> texts;
    std::vector<int> steps;
    SlideImportStatus status{[this](const wxString& text, int) { texts.push_back(text); },
                             [this](int step) { steps.push_back(step); }};
};

} // namespace

// The last argument picks the name: 0 the slide's picture, 1 the background of that slide, 2 one
// background without a number, where the 12 is ignored.
TEST(SlideImportCues, ImageNames)
{
    EXPECT_EQ(MakeSlideImageName("/p/S", 3, 0), "/p/S3.jpg");
    EXPECT_EQ(MakeSlideImageName("/p/S", 12, 1), "/p/S12bg.jpg");
    EXPECT_EQ(MakeSlideImageName("/p/S", 12, 2), "/p/Sbg.jpg");
}

TEST(SlideImportCues, GraphicCuesFromTheChosenSlidesPictures)
{
    CInsertCueParams params = FiveSlides(0);
    StatusLog log;
    params.Status = &log.status;
    CMainItemArray list;
    EXPECT_EQ(MakeSlideImportCues(55055, params, list, GetSharedTextControl()), 3);
    ASSERT_EQ(list.GetSize(), 3);
    // File names keep the slide's own number, counted from 1, so list[1] comes from slide 3 and
    // not slide 2.
    const char* pictures[] = {"/tmp/import/Slide1.jpg", "/tmp/import/Slide3.jpg", "/tmp/import/Slide5.jpg"};
    for (int i = 0; i < 3; ++i) {
        auto* cue = static_cast<CMediaItem*>(list[i]);
        EXPECT_EQ(cue->GetCueType(), CueTypeImage);
        EXPECT_EQ(cue->Foreground.Path, pictures[i]);
        EXPECT_GT(cue->ModificationTime, 0);
    }
    // The counter steps once per slide, taken or not.
    EXPECT_EQ(log.steps, (std::vector<int>{1, 2, 3, 4, 5}));
    ASSERT_EQ(log.texts.size(), 1u);
    EXPECT_EQ(log.texts[0], "Creating of the graphic cues:");
    // The cues made by the import stay with the caller, so each test deletes its own list.
    list.DeleteAll();
}

TEST(SlideImportCues, OneTextCuePerChosenSlide)
{
    CInsertCueParams params = FiveSlides(1);
    CMainItemArray list;
    EXPECT_EQ(MakeSlideImportCues(32772, params, list, GetSharedTextControl()), 3);
    ASSERT_EQ(list.GetSize(), 3);
    // The title is the presentation's name and the slide's number, again with gaps for the skipped
    // slides.
    const char* titles[] = {"Sermon 1", "Sermon 3", "Sermon 5"};
    const char* texts[] = {"One", "Three", "Five"};
    const char* backgrounds[] = {"/tmp/import/Slide1bg.jpg", "/tmp/import/Slide3bg.jpg", "/tmp/import/Slide5bg.jpg"};
    for (int i = 0; i < 3; ++i) {
        auto* cue = static_cast<CTextItem*>(list[i]);
        EXPECT_EQ(cue->GetCueType(), CueTypeText);
        EXPECT_EQ(cue->Title, titles[i]);
        ASSERT_GE(cue->Slides.GetSize(), 1);
        EXPECT_EQ(RichTextToPlain(cue->Slides[0].Text).Trim(), texts[i]);
        EXPECT_EQ(cue->Background.Path, backgrounds[i]);
        // The background is expected on the cue as well as on its first page.
        EXPECT_EQ(cue->Slides[0].Background.Path, backgrounds[i]);
        EXPECT_EQ(cue->Slides[0].Title, cue->GetPageLabel(0, false));
    }
    list.DeleteAll();
}

TEST(SlideImportCues, ChosenSlidesAsPagesOfOneTextCue)
{
    // The second pass clears the base name. Without pictures the pages must take their background
    // from the cue rather than name a file that does not exist.
    for (const bool pictures : {true, false}) {
        SCOPED_TRACE(pictures ? "with pictures" : "without pictures");
        CInsertCueParams params = FiveSlides(3);
        if (!pictures)
            params.PictureBaseName.clear();
        CMainItemArray list;
        // The result counts cues, not pages: three chosen slides still give 1.
        EXPECT_EQ(MakeSlideImportCues(32772, params, list, GetSharedTextControl()), 1);
        ASSERT_EQ(list.GetSize(), 1);
        auto* cue = static_cast<CTextItem*>(list[0]);
        EXPECT_EQ(cue->Title, "Sermon");
        // Exactly 3, so no page from the cue's constructor may remain beside the imported ones.
        ASSERT_EQ(cue->Slides.GetSize(), 3);
        const char* texts[] = {"One", "Three", "Five"};
        const char* backgrounds[] = {"/tmp/import/Slide1bg.jpg", "/tmp/import/Slide3bg.jpg",
                                     "/tmp/import/Slide5bg.jpg"};
        for (int page = 0; page < 3; ++page) {
            const CVerse& slide = cue->Slides[page];
            EXPECT_EQ(slide.SlideType, SlideText);
            EXPECT_EQ(RichTextToPlain(slide.Text).Trim(), texts[page]);
            EXPECT_EQ(slide.Title, cue->GetPageLabel(page, false));
            if (pictures)
                EXPECT_EQ(slide.Background.Path, backgrounds[page]);
            else
                EXPECT_EQ(slide.Background.SourceType, kSourceInheritCue);
        }
        list.DeleteAll();
    }
}

TEST(SlideImportCues, PreparedCueAndOtherCommands)
{
    // Lives on the stack, so the list must receive a copy: DeleteAll at the end would otherwise
    // delete an object that was never allocated with new.
    CCommentItem prepared;
    prepared.SetTitle("Prepared");
    CInsertCueParams params = FiveSlides(2);
    params.PreparedCue = &prepared;
    CMainItemArray list;
    EXPECT_EQ(MakeSlideImportCues(55055, params, list, GetSharedTextControl()), 1);
    ASSERT_EQ(list.GetSize(), 1);
    EXPECT_EQ(static_cast<CMainItem*>(list[0])->Title, "Prepared");
    EXPECT_NE(list[0], &prepared);
    // Not from the import, or another command: nothing.
    params.FromSlideImport = false;
    // The list still holds the cue from the first call, so the size of 1 checked below shows that
    // a refused call neither adds nor clears.
    EXPECT_EQ(MakeSlideImportCues(55055, params, list, GetSharedTextControl()), 0);
    params.FromSlideImport = true;
    EXPECT_EQ(MakeSlideImportCues(32773, params, list, GetSharedTextControl()), 0);
    EXPECT_EQ(list.GetSize(), 1);
    list.DeleteAll();
}

TEST(SlideImportCues, InsertCommandPutsTheCuesIntoTheScriptAsOneUndoStep)
{
    CMainScriptDoc doc;
    CReportViewCore core;
    core.SetDocument(&doc);
    CEditingCommands editing(core);
    // No Status is set here, so the import also has to work without anyone listening to its
    // progress.
    CInsertCueParams params = FiveSlides(0);
    ASSERT_TRUE(editing.CreateAndInsertCue(55055, params));
    ASSERT_EQ(doc.Cues.GetSize(), 3);
    EXPECT_EQ(static_cast<CMediaItem*>(doc.Cues[2])->Foreground.Path, "/tmp/import/Slide5.jpg");
    // A single undo must remove all three cues, which shows that they went in as one step.
    editing.Undo();
    EXPECT_EQ(doc.Cues.GetSize(), 0);
    doc.DeleteContents();
}
