/*
 * Checks the slide import's rules in two layers: functions fed with hand-built shapes, strings and
 * songs, and then a real presentation read through LibreOffice. The tagging tests share one song,
 * a tagger that writes into it and the number the tagger hands back, so stanzas tagged early in a
 * test are what its later steps sort, refuse, order or remove. The presentation test runs for the
 * ".pptx" and the ".ppt" form of one fixture and goes from opening through shapes and texts to
 * rendered pixels. Both LibreOffice tests call SKIP_WITHOUT_OFFICE first; the rule tests before
 * them open no presentation.
 */
#include "impex/slides/SlideImportRules.h"
#include "impex/slides/SlidePresentation.h"
#include "impex/slides/tests/SlideFixture.h"
#include "media/PdfCues.h"
#include "media/PictureFile.h"
#include "model/LyricItem.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace {

const wxString CRLF = "\r\n";

// Builds a shape from the fields the text rules are tested with; other fields keep their defaults.
// HasText follows the string, so an empty text gives a shape without text, while "\v" gives one
// that claims text but has nothing to show.
SlideShape Shape(int type, const wxString& name, double top, const wxString& text)
{
    SlideShape shape;
    shape.Type = type;
    shape.Name = name;
    shape.Top = top;
    shape.HasText = !text.empty();
    shape.Text = text;
    return shape;
}

TEST(SlideImportText, NormalisationTurnsEveryBreakIntoOneCrLf)
{
    // A run of breaks shrinks to one, so "a\n\nb" loses its blank line. Tab, backspace, form feed
    // and bell turn into a space instead: the last input is a, \b, b, \f, c, \a, d and comes out
    // as "a b c d".
    const struct {
        wxString in, out;
    } cases[] = {
        {"a\rb", "a\r\nb"},        {"a\nb", "a\r\nb"},           {"a\n\nb", "a\r\nb"},
        {"a\r\nb", "a\r\nb"},      {wxString("a\vb"), "a\r\nb"}, {"a\tb", "a b"},
        {wxString("a\bb\fc\ad"), "a b c d"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NormalizeImportText(c.in), c.out) << c.in;
}

TEST(SlideImportText, ShapesNamedAsGraphicsOrOfNonTextKindsGiveNoText)
{
    // The first two are text boxes by type and drop out by name alone, while "pic 4" is not caught
    // by that rule. The photo and the table drop out by type. "Empty" has HasText set, yet its
    // lone vertical tab must leave neither a line nor a trailing break in the result.
    const std::vector<SlideShape> shapes = {
        Shape(kShapeTextBox, "Graphic 3", 0, "graphic"), Shape(kShapeTextBox, "Picture 2", 0, "picture"),
        Shape(kShapeTextBox, "pic 4", 0, "small pic"),   Shape(kShapePicture, "Photo", 0, "photo"),
        Shape(kShapePlaceholder, "Title", 0, "title"),   Shape(kShapeAutoShape, "Star", 0, "star"),
        Shape(kShapeTable, "Table", 0, "table"),         Shape(kShapeTextBox, "Empty", 0, wxString("\v")),
    };
    EXPECT_EQ(SlideTextForTextCue(shapes), "small pic" + CRLF + "title" + CRLF + "star");
}

TEST(SlideImportText, TextCuesDropTheTextBoxLabelOnceSongsKeepIt)
{
    // The label occurs twice on purpose: a text cue loses the one at the start and keeps the later
    // one, so a plain replace-all would break this.
    const std::vector<SlideShape> shapes = {Shape(kShapeTextBox, "T", 0, "Text Box: Hello Text Box: again")};
    EXPECT_EQ(SlideTextForTextCue(shapes), "Hello Text Box: again");
    EXPECT_EQ(SlideTextForSong(shapes), "Text Box: Hello Text Box: again");
}

TEST(SlideImportText, SongTextFollowsTheTopsEqualTopsKeepShapeOrder)
{
    // Sorting by top gives 100, 500, 500, and the two equal tops must keep "low" before "also
    // low", which takes a stable sort. The shape without text has the smallest top and must not
    // put a blank line in front.
    const std::vector<SlideShape> shapes = {Shape(kShapeTextBox, "Low", 500, "low"),
                                            Shape(kShapeTextBox, "High", 100, "high"),
                                            Shape(kShapeTextBox, "Also low", 500, "also low"),
                                            Shape(kShapeTextBox, "Nothing", 0, wxString())};
    EXPECT_EQ(SlideTextForSong(shapes), "high" + CRLF + "low" + CRLF + "also low");
    EXPECT_EQ(SlideTextForTextCue(shapes), "low" + CRLF + "high" + CRLF + "also low");
}

TEST(SlideImportText, TaggedSongTextNeedsAllThreeKeys)
{
    // The second text lacks the song ID and the third lacks the title; one missing key is enough
    // to treat the text as ordinary lyrics.
    EXPECT_TRUE(IsTaggedSongText("Title: a\nAuthor: b\nSong ID: c\n"));
    EXPECT_FALSE(IsTaggedSongText("Title: a\nAuthor: b\n"));
    EXPECT_FALSE(IsTaggedSongText("Author: b\nSong ID: c"));
    EXPECT_FALSE(IsTaggedSongText("Amazing grace"));
}

TEST(SlideImportFiles, PresentationKindsInEitherCase)
{
    // The match is on the extension with its dot, in either case, so the bare name "pptx" is
    // refused.
    for (const char* name : {"a.ppt", "a.PPS", "a.pptx", "a.PPSX", "a.odp", "a.ODP"})
        EXPECT_TRUE(IsPresentationFileName(name)) << name;
    for (const char* name : {"a.doc", "a.pdf", "pptx"})
        EXPECT_FALSE(IsPresentationFileName(name)) << name;
}

TEST(SlideImportFiles, FolderNamesStayInsideThePlace)
{
    // A slash or backslash at either end is dropped, and what remains has to be one plain folder
    // name. "//" leaves nothing, "a/b" and "a\\b" still hold a separator, and ".." would lead out
    // of the parent folder.
    wxString name;
    EXPECT_TRUE(CleanFolderName("\\Talk/", name));
    EXPECT_EQ(name, "Talk");
    EXPECT_TRUE(CleanFolderName("/New Folder\\", name));
    EXPECT_EQ(name, "New Folder");
    for (const char* bad : {"", "//", "a/b", "..", "../up", "a\\b"})
        EXPECT_FALSE(CleanFolderName(bad, name)) << bad;
}

TEST(SlideImportResults, MessagesAndProgress)
{
    // The single graphic message has no full stop while the others have one; the result page takes
    // the message over as it stands. For text the flag wins over the count: 3 slides with true are
    // still one cue.
    EXPECT_EQ(GraphicResultMessage(1), "Graphic cue");
    EXPECT_EQ(GraphicResultMessage(2), "Graphic cues.");
    EXPECT_EQ(TextResultMessage(1, false), "Text cue.");
    EXPECT_EQ(TextResultMessage(3, true), "Text cue.");
    EXPECT_EQ(TextResultMessage(3, false), "Text cues.");
    EXPECT_EQ(ResultPageText(3, "Graphic cues."), "3 slide(s) has been imported and assigned to Graphic cues.");
    // "Data" is not shown as a message but selects the sentence about the song library. With no
    // slides there is no sentence at all.
    EXPECT_EQ(ResultPageText(1, "Data"), "1 slide(s) has been imported to a record in the Cantivo song library.");
    EXPECT_EQ(ResultPageText(0, "Data"), wxString());
    // A total of zero has to answer 0 instead of dividing by it. One step of three is 33.3 percent
    // and shows as 33.
    EXPECT_EQ(SlideProgressPercent(3, 0), 0);
    EXPECT_EQ(SlideProgressPercent(1, 3), 33);
}

TEST(SongDataPaste, FieldsTakeOneLineWithinTheirLimits)
{
    // Breaks inside the pasted text become single blanks, and the blanks and break behind "1779"
    // go, so the field stays one line.
    wxString author = "old";
    EXPECT_TRUE(PasteIntoSongField(kFieldAuthor, "John\r\nNewton\r\n1779  \r\n", author));
    EXPECT_EQ(author, "John Newton 1779");

    // The page takes digits only. A refused paste leaves the old value in place, whereas an empty
    // paste is accepted and clears the field.
    wxString page = "12";
    EXPECT_FALSE(PasteIntoSongField(kFieldPage, "12a", page));
    EXPECT_EQ(page, "12");
    EXPECT_TRUE(PasteIntoSongField(kFieldPage, "345", page));
    EXPECT_EQ(page, "345");
    EXPECT_TRUE(PasteIntoSongField(kFieldPage, "", page));
    EXPECT_EQ(page, "");

    // Text over the limit is cut, not refused: 60 digits become 50 for the song ID, and 300
    // letters become 255 for the title.
    wxString id;
    EXPECT_TRUE(PasteIntoSongField(kFieldSongId, wxString('7', 60), id));
    EXPECT_EQ(id, wxString('7', 50));
    wxString title;
    EXPECT_TRUE(PasteIntoSongField(kFieldTitle, wxString('t', 300), title));
    EXPECT_EQ(title.length(), 255u);
}

TEST(SongDataFill, CueNameFallsBackToTitleAndGroupsAreReplaced)
{
    // With CueName empty the item's Title falls back to the song title; filling again with a name
    // overwrites it. The page number ends up in Hymnal.
    CLyricItem song;
    SongDataFields fields;
    fields.Title = "Amazing Grace";
    fields.SongId = "U-0001";
    fields.Page = "12";
    FillSongFields(song, fields);
    EXPECT_EQ(song.SongTitle, "Amazing Grace");
    EXPECT_EQ(song.Title, "Amazing Grace");
    EXPECT_EQ(song.Hymnal, "12");
    fields.CueName = "Grace";
    FillSongFields(song, fields);
    EXPECT_EQ(song.Title, "Grace");
    // Setting the same groups twice must leave two entries, not four.
    SetSongGroups(song, {"Hymns", "Easter"});
    SetSongGroups(song, {"Hymns", "Easter"});
    EXPECT_EQ(song.Groups, (std::vector<wxString>{"Hymns", "Easter"}));
}

// The tagger keeps the address of the song and writes the stanzas into it, so the song is declared
// first and outlives the tagger. Tag stores in next the number to offer for the following stanza.
class LyricTagging : public ::testing::Test {
protected:
    CLyricItem song;
    CLyricTagger tagger{&song};
    int next = 0;
};

TEST_F(LyricTagging, AnExistingStanzaIsRefusedAndTheNumberStillAdvances)
{
    // The second call is refused but still sets next to 1 + 1 = 2, which moves the user past the
    // taken number. ExistingName then names the stanza that was in the way, and the text stored
    // first stays.
    EXPECT_EQ(tagger.Tag(SlideVerse, 1, "first", next), TagResult::Added);
    EXPECT_EQ(next, 2);
    EXPECT_EQ(tagger.Tag(SlideVerse, 1, "again", next), TagResult::Exists);
    EXPECT_EQ(next, 2);
    EXPECT_EQ(tagger.ExistingName(), CVerse10(1, SlideVerse).GetName());
    ASSERT_EQ(song.Content.size(), 1u);
    EXPECT_EQ(song.Content[0].Text, "first");
}

TEST_F(LyricTagging, NumbersOutsideOneTo255AndEmptyTextAreRefused)
{
    // Both ends of the range belong to it: 0 and 256 fail, 255 is taken. Empty text is refused
    // even with a good number, and no refusal leaves an entry in Content.
    EXPECT_EQ(tagger.Tag(SlideChorus, 0, "x", next), TagResult::BadNumber);
    EXPECT_EQ(tagger.Tag(SlideChorus, 256, "x", next), TagResult::BadNumber);
    EXPECT_EQ(tagger.Tag(SlideChorus, 1, "", next), TagResult::NoText);
    EXPECT_TRUE(song.Content.empty());
    EXPECT_EQ(tagger.Tag(SlideChorus, 255, "x", next), TagResult::Added);
}

TEST_F(LyricTagging, TagsStaySortedByTypeThenNumber)
{
    // Tagged in the order c1, v2, v1 and stored as v1, v2, c1: verses come before choruses,
    // whatever their numbers.
    tagger.Tag(SlideChorus, 1, "c1", next);
    tagger.Tag(SlideVerse, 2, "v2", next);
    tagger.Tag(SlideVerse, 1, "v1", next);
    ASSERT_EQ(song.Content.size(), 3u);
    EXPECT_EQ(song.Content[0].Text, "v1");
    EXPECT_EQ(song.Content[1].Text, "v2");
    EXPECT_EQ(song.Content[2].Text, "c1");
}

TEST_F(LyricTagging, OtherCountersRiseBeforeEveryTag)
{
    // A counter starts at 1 and three calls bring it to 4. The kinds count separately, so kind 0
    // still stands at 1, and Reset takes the raised counter back to 1.
    const int tag = 6;   // "Tag" in the combo
    EXPECT_EQ(OtherStanzaType(tag), SlideTag);
    for (int i = 0; i < 3; ++i)
        tagger.NextOtherCounter(tag);
    EXPECT_EQ(tagger.OtherCounter(tag), 4);
    EXPECT_EQ(tagger.OtherCounter(0), 1);
    tagger.Reset();
    EXPECT_EQ(tagger.OtherCounter(tag), 1);
}

TEST_F(LyricTagging, PlusPutsStanzasFirstOrBehindTheSelectedOne)
{
    // The second argument is the index in Content, where sorting put the verse at 0 and the chorus
    // at 1. The third is the selected row of the play order, -1 for none.
    tagger.Tag(SlideVerse, 1, "v1", next);
    tagger.Tag(SlideChorus, 1, "c1", next);
    InsertStanzaIntoPlayOrder(song, 0, -1);   // nothing selected: first
    InsertStanzaIntoPlayOrder(song, 1, -1);   // first again
    ASSERT_EQ(song.Slides.GetSize(), 2);
    EXPECT_EQ(song.Slides[0].SlideType, SlideChorus);
    EXPECT_EQ(song.Slides[1].SlideType, SlideVerse);
    // The chorus goes in a second time, right behind row 0, which makes chorus, chorus, verse: a
    // stanza may stand in the play order more than once.
    InsertStanzaIntoPlayOrder(song, 1, 0);   // behind the chorus
    ASSERT_EQ(song.Slides.GetSize(), 3);
    EXPECT_EQ(song.Slides[1].SlideType, SlideChorus);
    EXPECT_EQ(song.Slides[2].SlideType, SlideVerse);
}

TEST_F(LyricTagging, MinusOnAContinuationRemovesItsWholeStanza)
{
    tagger.Tag(SlideVerse, 1, "v1", next);
    tagger.Tag(SlideChorus, 1, "c1", next);
    InsertStanzaIntoPlayOrder(song, 0, -1);
    InsertStanzaIntoPlayOrder(song, 1, 0);
    // The verse runs over two pages.
    CVerse continuation = song.Slides[0];
    // The copy was taken before Sub changes, so both pages are the same verse and differ only in
    // Sub. Removing row 1, the second page, must take row 0 with it and leave the chorus.
    song.Slides[0].Sub = 1;
    continuation.Sub = 2;
    song.Slides.InsertAt(1, continuation);
    ASSERT_EQ(song.Slides.GetSize(), 3);
    EXPECT_TRUE(RemoveStanzaFromPlayOrder(song, 1));
    ASSERT_EQ(song.Slides.GetSize(), 1);
    EXPECT_EQ(song.Slides[0].SlideType, SlideChorus);
    // A row before the start or behind the end is answered with false and leaves the order alone.
    EXPECT_FALSE(RemoveStanzaFromPlayOrder(song, -1));
    EXPECT_FALSE(RemoveStanzaFromPlayOrder(song, 5));
}

TEST(SlideImportPrepare, BackgroundsInheritAndTheCommonOneIsSet)
{
    // One slide starts with a picture of its own and the other with the default. Both must end up
    // inheriting, or the first would keep hiding the common background.
    CLyricItem song;
    song.Slides.SetSize(2);
    song.Slides[0].Background.SetSource("/x/a.jpg", kSourceFile, &song, kLayerBackground);
    PrepareSongForLibrary(song, "/pictures/Talkbg.jpg");
    EXPECT_EQ(song.Background.GetSourcePath(&song), "/pictures/Talkbg.jpg");
    for (const CVerse& slide : song.Slides)
        EXPECT_EQ(slide.Background.SourceType, kSourceInheritCue);
    EXPECT_GT(song.ModificationTime, 0);
}

// ---------------------------------------------------------------- the presentation

std::string Checksum(const std::filesystem::path& path)
{
    // The hash is compared only within one run, as std::hash promises no equal values between runs
    // of a program.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return std::to_string(std::hash<std::string>{}(bytes.str()));
}

// The parameter is the extension of the converted fixture, without a dot.
class SlidePresentationTest : public ::testing::TestWithParam<const char*> {};

TEST_P(SlidePresentationTest, ShapesTextsAndPicturesOfTheFixture)
{
    SKIP_WITHOUT_OFFICE();
    std::string error;
    const std::filesystem::path file = slidetest::Converted(GetParam(), error);
    ASSERT_FALSE(file.empty()) << error;
    // Taken before the file is opened and compared after Close, so a change made while closing
    // would show as well.
    const std::string before = Checksum(file);
    CSlidePresentation presentation;
    // What Open is given belongs to its caller's progress, gone once Open returns.
    bool opening = true;
    // Counts calls of Open's callback that come after Open has returned. The renderings further
    // down must leave it at zero.
    int askedAfterOpen = 0;
    ASSERT_TRUE(presentation.Open(wxString::FromUTF8(file.string()), [&opening, &askedAfterOpen] {
        askedAfterOpen += opening ? 0 : 1;
        return true;
    }, error)) << error;
    opening = false;
    ASSERT_EQ(presentation.GetSlideCount(), 5);
    EXPECT_EQ(presentation.GetTextForTextCue(1), "Import Title");
    if (std::string(GetParam()) == "pptx") {
        EXPECT_EQ(presentation.GetTextForTextCue(2), "Hello slide" + CRLF + "small pic words");
        EXPECT_EQ(presentation.GetTextForSong(2), "Text Box: Hello slide" + CRLF + "small pic words");
    } else {
        // LibreOffice's ".ppt" keeps no shape names: no shape is skipped by its name.
        EXPECT_EQ(presentation.GetTextForTextCue(2),
                  "Hello slide" + CRLF + "graphic words" + CRLF + "picture words" + CRLF + "small pic words");
    }
    // Text cues follow the shape order and songs the tops, so the same two lines come out in
    // opposite orders.
    EXPECT_EQ(presentation.GetTextForTextCue(3), "Lower line" + CRLF + "Upper line");
    EXPECT_EQ(presentation.GetTextForSong(3), "Upper line" + CRLF + "Lower line");
    // The hidden slide is there, as slide 5.
    EXPECT_EQ(presentation.GetTextForTextCue(5), "Hidden words");
    const std::vector<SlideShape>& fourth = presentation.GetShapes(4);
    ASSERT_EQ(fourth.size(), 2u);
    EXPECT_EQ(fourth[0].Type, kShapePicture);
    // A text box, or a plain text shape where the ".ppt" form lost the flag.
    EXPECT_TRUE(fourth[1].Type == kShapeTextBox || fourth[1].Type == kShapeAutoShape);

    // Pictures 920 pixels wide at the slide's proportions (25.4 x 19.05 cm).
    CRgbaPicture slide, background;
    ASSERT_TRUE(presentation.RenderPicture(4, kSlidePictureKind, slide));
    // The height follows from the width: 920 x 19.05 / 25.4 = 690.
    EXPECT_EQ(slide.GetWidth(), kSlidePictureWidth);
    EXPECT_EQ(slide.GetHeight(), 690);
    // This callback belongs to the one rendering it is passed to. It has to be asked at least
    // once, while the one given to Open stays silent.
    int askedForBackgrounds = 0;
    ASSERT_TRUE(presentation.RenderPicture(4, kSlideBackgroundKind, background, [&askedForBackgrounds] {
        ++askedForBackgrounds;
        return true;
    }));
    EXPECT_EQ(askedAfterOpen, 0);
    EXPECT_GT(askedForBackgrounds, 0);
    // The text over the picture is dark on the slide and gone from its background.
    auto darkPixels = [](const CRgbaPicture& picture) {
        // A pixel takes four bytes, and it counts as dark when the first three are all below 40;
        // the fourth is not looked at.
        int dark = 0;
        const auto& p = picture.Pixels();
        for (size_t i = 0; i < p.size(); i += 4)
            dark += p[i] < 40 && p[i + 1] < 40 && p[i + 2] < 40 ? 1 : 0;
        return dark;
    };
    EXPECT_GT(darkPixels(slide), 500);
    EXPECT_EQ(darkPixels(background), 0);
    // The picture stays: the background is blue.
    const auto& p = background.Pixels();
    // The byte offset of the centre pixel: row 345 of a 920 pixel wide picture, column 460, gives
    // (345 x 920 + 460) x 4 = 1271440. The byte at +0 is red and the one at +2 is blue.
    const size_t middle = (size_t(background.GetHeight() / 2) * size_t(background.GetWidth()) + 460) * 4;
    EXPECT_GT(p[middle + 2], 150);
    EXPECT_LT(p[middle], 60);
    presentation.Close();
    EXPECT_EQ(Checksum(file), before);
}

INSTANTIATE_TEST_SUITE_P(Kinds, SlidePresentationTest, ::testing::Values("pptx", "ppt"));

TEST(SlidePresentationFailures, UnreadableFilesAreRefused)
{
    SKIP_WITHOUT_OFFICE();
    CScratchFolder folder("bad-presentation");
    const std::filesystem::path bad = folder.Path() / "broken.pptx";
    // The temporary stream closes at the end of this statement, so the text is on disk before Open
    // reads the file.
    std::ofstream(bad) << "not a presentation";
    CSlidePresentation presentation;
    std::string error;
    // An empty callback is allowed here. A failed Open must leave the object closed and give the
    // caller an error text.
    EXPECT_FALSE(presentation.Open(wxString::FromUTF8(bad.string()), {}, error));
    EXPECT_FALSE(presentation.IsOpen());
    EXPECT_FALSE(error.empty());
}

} // namespace
