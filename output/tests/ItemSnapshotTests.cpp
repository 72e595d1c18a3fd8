/*
 * Checks slide thumbnails by comparing pictures pixel for pixel: a slide drawn straight from its
 * cue must match one drawn from a CItemSnapshot, a detached copy that can be drawn after the cue
 * is gone. GetVerseThumbnail is tested both drawing at once and handing a request to a poster,
 * whose answer is then put back into the cue's slot. The fixture sets process-wide state (output
 * size, window colour, preview settings, poster), so a test changes it before asking for a
 * thumbnail. Other tests cover preview files, placeholders, text effects, text read from a file
 * and pages with no room for a body.
 */
#include "output/ItemSnapshot.h"

#include "editor/TextControl.h"
#include "media/DibPicture.h"
#include "media/ImageFilters.h"
#include "media/MediaEnvironment.h"
#include "media/PictureFile.h"
#include "media/PlaceholderPictures.h"
#include "media/ThumbnailCache.h"
#include "model/LyricItem.h"
#include "model/TextItem.h"
#include "model/TextLayout.h"
#include "output/ItemPicture.h"
#include "platform/Archive.h"
#include "testsupport/TestEnvironment.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <thread>

namespace {

// RTF colour index 0 is the empty entry before the first semicolon, so \cf1 selects white, and
// \fs200 counts half-points, giving 100 pt. The page snapshot test replaces the letters HI, so
// they must stay together as one run.
const wxString kWhiteText =
    "{\\rtf1\\ansi{\\fonttbl{\\f0 Liberation Sans;}}{\\colortbl;\\red255\\green255\\blue255;}"
    "\\f0\\cf1\\fs200 HI\\par}";

// Each test starts at 800 x 600, the same 4:3 shape as a 240 x 180 thumbnail, so pictures fill the
// slot without bands unless the test picks a wide output.
class Thumbnails : public ::testing::Test {
protected:
    void SetUp() override { Output(800, 600); SetThumbnailWindowColour(0x00FFFF); SetCuePreviewSettings(false, ""); }
    // The poster is cleared here because tests register one that lives on their own stack; the
    // global pointer must not be used once that object is gone.
    void TearDown() override { SetThumbnailPoster(nullptr); Output(800, 600); SetCuePreviewSettings(false, ""); }
    // Output size is held in three places, which must agree or text would be laid out for one size
    // and drawn for another. The lambda captures by value because it is called after this function
    // has returned.
    static void Output(int w, int h)
    {
        SetMainOutputMetrics(w, h, 96, 96);
        SetMainOutputSize(w, h);
        CTextControl::SetMainOutputSizeProvider([w, h] { return std::make_pair(w, h); });
    }
};

// Builds a one-slide cue that the caller owns. In these tests effect 0 is plain text, 1 responds
// to the outline settings and 2 to the shadow settings; both sets are always filled in, so the
// effect number alone decides what shows.
template <typename Cue = CTextItem>
std::unique_ptr<Cue> TextCue(const wxString& text = kWhiteText, int effect = 0)
{
    auto cue = std::make_unique<Cue>();
    // Drops whatever slides a new cue starts with, so that the slide added below is index 0.
    cue->Slides.RemoveAll();
    CVerse slide(SlideText);
    slide.Text = text;
    cue->Slides.Add(slide);
    cue->Foreground.SourceType = kSourceEmbeddedText;
    // Runs after Add because it needs the slide stored in the cue, not the local one. Cue and
    // slide get the same colour, so the backdrop is the same whichever of the two is drawn.
    for (CMediaData* bg : {&cue->Background, &cue->Slides[0].Background}) {
        bg->SourceType = kSourceColor;
        bg->BackgroundColor = 0x204080;
    }
    TextEffect& fx = cue->TextData.Effect;
    fx.TextEffectType = effect;
    fx.OutlineWidth = 16;   // 16 * 240 / 800 = 5 pixels on a thumbnail
    fx.OutlineOpacity = 60;
    fx.OutlineColor = 0x0000FF;
    fx.ShadowX = 20;
    fx.ShadowY = 20;
    fx.ShadowOpacity = 50;
    fx.ShadowColor = 0x00FF00;
    // Comes back as the number in thumbnail replies and as the 77 in the preview file name
    // 77_0.jpg.
    cue->UniqueNumber = 77;
    cue->CurrentPage = 0;
    return cue;
}

// The sizes are compared as well because pictures of 240 x 135 and 135 x 240 hold equally many
// bytes and could match on pixels alone.
bool Same(const CRgbaPicture& a, const CRgbaPicture& b)
{
    return a.GetWidth() == b.GetWidth() && a.GetHeight() == b.GetHeight() && a.Pixels() == b.Pixels();
}

TEST_F(Thumbnails, SnapshotDrawnOnAWorkerEqualsTheSlideDrawnHere)
{
    Output(1920, 1080);
    for (int effect : {0, 1, 2, 3}) {
        auto cue = TextCue<>(kWhiteText, effect);
        CRgbaPicture here(240, 135);
        RenderItemPicture(cue.get(), here, 0, true, true, -1, false, 0);
        auto snapshot = std::make_unique<CItemSnapshot>(*cue);
        cue.reset();   // the worker must not need the cue
        CRgbaPicture there(240, 135);
        // The lambda borrows the snapshot and the picture by reference, which holds because the
        // thread is joined before either goes out of scope.
        std::thread worker([&] { RenderItemSnapshot(*snapshot, there, snapshot->m_nSlide, true, true, -1, 0, 0); });
        worker.join();
        EXPECT_TRUE(Same(here, there)) << "effect " << effect;
        CRgbaPicture background(240, 135);
        // Two blank pictures would also be equal, so this proves that text was drawn. The cue's
        // colour 0x204080 comes out as 0x204081 in the drawing, hence the odd last digit here and
        // in later tests.
        FillPicture(background, 0x204081);
        EXPECT_FALSE(Same(here, background)) << "no text drawn, effect " << effect;
    }
}

TEST_F(Thumbnails, WideOutputThumbnailIsCentredOnTheWindowColour)
{
    Output(1920, 1080);
    auto cue = TextCue<>();
    // A 1920 x 1080 output scaled to 240 wide is 135 high, leaving 45 of the 180 rows for bands:
    // 22 above and 23 below.
    CDibPicture* slot = GetVerseThumbnail(*cue, nullptr, 240, 180, 0, true, false);
    ASSERT_NE(slot, nullptr);
    ASSERT_EQ(slot->GetWidth(), 240);
    ASSERT_EQ(slot->GetHeight(), 180);
    CRgbaPicture drawn(240, 135);
    RenderItemPicture(cue.get(), drawn, 0, true, true, -1, false, 0);
    const CRgbaPicture stored = DibToRgba(*slot);
    // Rows 21 and 157 are the band rows that touch the picture, so an offset wrong by one row
    // fails here or in the next loop.
    for (int y : {0, 21, 157, 179})
        EXPECT_TRUE(PixelHasColour(stored.Pixel(100, y), 0x00FFFF)) << y;   // bands of window colour
    // The picture covers rows 22 to 156, so stored row 156 is drawn row 134, its last. Only the
    // first three bytes of a pixel are compared, leaving out the fourth.
    for (int y : {22, 90, 156})
        EXPECT_EQ(0, std::memcmp(stored.Pixel(100, y), drawn.Pixel(100, y - 22), 3)) << y;
    // Asked again, the same picture comes back without drawing.
    EXPECT_EQ(GetVerseThumbnail(*cue, nullptr, 240, 180, 0, true, false), slot);
    EXPECT_THROW(GetVerseThumbnail(*cue, nullptr, 240, 180, -1, true, false), CInvalidArgException);
}

// Takes ownership of each request and draws nothing, so a slot keeps its temporary picture until
// the test itself plays the worker and delivers a reply.
struct RecordingPoster : IThumbnailPoster {
    struct Request {
        std::unique_ptr<CItemSnapshot> snapshot;
        wxEvtHandler* window;
        int width, height, slide;
        std::unique_ptr<CThumbFileRequest> file;
    };
    std::vector<Request> requests;
    void PostRequest(std::unique_ptr<CItemSnapshot> snapshot, wxEvtHandler* window, int width, int height, int slide,
                     std::unique_ptr<CThumbFileRequest> file) override
    {
        requests.push_back({std::move(snapshot), window, width, height, slide, std::move(file)});
    }
};

TEST_F(Thumbnails, AsynchronousRequestShowsTheDrawingPictureUntilAnswered)
{
    Output(1920, 1080);
    RecordingPoster poster;
    SetThumbnailPoster(&poster);
    wxEvtHandler window;
    auto cue = TextCue<>();
    CDibPicture* slot = GetVerseThumbnail(*cue, &window, 240, 180, 0, false, false);
    CRgbaPicture drawing;
    ASSERT_TRUE(LoadPlaceholderPicture(kThumbnailDrawingBitmapId, drawing));
    EXPECT_TRUE(Same(DibToRgba(*slot), drawing));
    ASSERT_EQ(poster.requests.size(), 1u);
    EXPECT_EQ(poster.requests[0].window, &window);
    EXPECT_EQ(poster.requests[0].width, 240);
    // The request asks for the size of the picture, not of the slot: 240 * 1080 / 1920 = 135. The
    // bands are added on delivery.
    EXPECT_EQ(poster.requests[0].height, 135);
    EXPECT_EQ(poster.requests[0].snapshot->m_nUniqueNumber, 77);
    EXPECT_FALSE(poster.requests[0].file);

    CThumbnailReply reply = DrawThumbnailRequest(*poster.requests[0].snapshot, 240, 135, 0, nullptr);
    EXPECT_EQ(reply.uniqueNumber, 77);
    // The delivered picture is 240 x 135 in a 240 x 180 slot, so pixel (5, 5) lies in the upper
    // band and must show the window colour.
    SetVerseThumbnailCentered(*cue, reply.slide, reply.picture);
    EXPECT_TRUE(PixelHasColour(DibToRgba(*cue->Thumbnails.GetAt(0)).Pixel(5, 5), 0x00FFFF));
    // A freed slot takes no delivered picture.
    cue->FreeVerseThumbnail(0);
    // A reply can arrive after its slot was freed; it must be dropped, not bring the slot back.
    SetVerseThumbnailCentered(*cue, 0, reply.picture);
    EXPECT_EQ(cue->Thumbnails.GetAt(0), nullptr);
}

// A page's thumbnail takes a copy of the cue with that page's text only: the other pages'
// texts and notes and the song's stanzas stay out of it (copied whole for each page's
// thumbnail, a song of long lines held the window for seconds), draw as the page does
// here, and are all in the cue again afterwards.
TEST_F(Thumbnails, PageSnapshotHoldsOnlyItsPageTextAndLeavesTheCueWhole)
{
    Output(1920, 1080);
    RecordingPoster poster;
    SetThumbnailPoster(&poster);
    wxEvtHandler window;
    CLyricItem song;
    song.Slides.RemoveAll();
    song.Foreground.SourceType = kSourceEmbeddedText;
    song.Background.SourceType = kSourceColor;
    song.Background.BackgroundColor = 0x204080;
    for (int page = 0; page < 3; ++page) {
        CVerse slide(page == 1 ? SlideChorus : SlideVerse);
        slide.Text = kWhiteText;
        // Gives the pages the distinct texts P0, P1 and P2, so a snapshot holding the wrong page's
        // text cannot pass.
        slide.Text.Replace("HI", wxString::Format("P%d", page));
        slide.Note = wxString::Format("note %d", page);
        slide.NoteType = 2;
        slide.Background = song.Background;
        song.Slides.Add(slide);
        CVerse10WithText stanza(page + 1, SlideVerse);
        stanza.Text = wxString::Format("stanza %d", page);
        song.Content.push_back(stanza);
    }
    // Copied before any request is made, as the reference for showing that the song has its texts,
    // notes and stanzas back afterwards.
    const CLyricItem before(song);
    for (int page = 0; page < 3; ++page) {
        GetVerseThumbnail(song, &window, 240, 180, page, false, false);
    }
    ASSERT_EQ(poster.requests.size(), 3u);
    for (int page = 0; page < 3; ++page) {
        SCOPED_TRACE(page);
        const auto* copy = dynamic_cast<const CLyricItem*>(poster.requests[size_t(page)].snapshot->m_pItem.get());
        ASSERT_NE(copy, nullptr);
        for (int other = 0; other < 3; ++other) {
            // The emptied slides stay in the list, so page numbers still fit the copy: for page 1
            // the three texts are empty, P1, empty. The stanzas in Content are emptied for the
            // requested page too.
            EXPECT_EQ(copy->Slides[other].Text, other == page ? before.Slides[other].Text : wxString());
            EXPECT_EQ(copy->Slides[other].Note, other == page ? before.Slides[other].Note : wxString());
            EXPECT_TRUE(copy->Content[size_t(other)].Text.empty());
            EXPECT_TRUE(SameSlide(song.Slides[other], before.Slides[other]));
            EXPECT_EQ(song.Content[size_t(other)].Text, before.Content[size_t(other)].Text);
        }
        CRgbaPicture here(240, 135);
        RenderItemPicture(&song, here, page, true, true, -1, false, 0);
        CThumbnailReply reply = DrawThumbnailRequest(*poster.requests[size_t(page)].snapshot, 240, 135, page, nullptr);
        EXPECT_TRUE(Same(here, reply.picture));
    }
}

TEST_F(Thumbnails, RemoteInterfaceOnWritesTheCuePreviewFile)
{
    Output(1920, 1080);
    const wxString folder = wxString::FromUTF8(testsupport::MakeTempDir("server"));
    SetCuePreviewSettings(true, folder);
    auto cue = TextCue<>();
    // With previews on, this one call also writes a JPEG, 400 wide and 400 * 1080 / 1920 = 225
    // high, before it returns.
    GetVerseThumbnail(*cue, nullptr, 240, 180, 0, true, false);
    int w = 0, h = 0;
    ASSERT_EQ(ReadPictureFileInfo(folder + "/77_0.jpg", w, h), PICTURE_FILE_OK);
    EXPECT_EQ(w, 400);
    EXPECT_EQ(h, 225);

    RecordingPoster poster;
    SetThumbnailPoster(&poster);
    // A fresh cue is needed because the first one already has its picture and would return it
    // without posting anything. It has the same number 77, so the file path is the same.
    auto other = TextCue<>();
    GetVerseThumbnail(*other, nullptr, 240, 180, 0, false, false);
    // One call posts two requests when previews are on, and the one that carries the file comes
    // second.
    ASSERT_EQ(poster.requests.size(), 2u);
    ASSERT_TRUE(poster.requests[1].file);
    EXPECT_EQ(poster.requests[1].window, nullptr);
    EXPECT_EQ(poster.requests[1].width, 400);
    EXPECT_EQ(poster.requests[1].file->m_strPath, folder + "/77_0.jpg");
}

TEST_F(Thumbnails, SoundCueShowsItsPlaceholderWhateverItsMedia)
{
    CMediaItem sound(CueTypeSound);
    sound.Foreground.SourceType = kSourceFile;
    sound.Foreground.Path = "/nowhere/song.mp3";
    CDibPicture* slot = GetVerseThumbnail(sound, nullptr, 240, 180, 0, true, false);
    CRgbaPicture expected;
    ASSERT_TRUE(LoadPlaceholderPicture(233, expected));
    // The 800 x 600 output has the shape of the slot, so the placeholder is stretched over all of
    // it and no bands enter the comparison.
    EXPECT_TRUE(Same(DibToRgba(*slot), ResizePicture(expected, 240, 180, ResizeQuality::Smooth)));
    auto snapshot = std::make_unique<CItemSnapshot>(sound);
    CRgbaPicture drawn(240, 180);
    RenderItemSnapshot(*snapshot, drawn, 0, true, true, -1, 0, 0);
    EXPECT_TRUE(Same(drawn, DibToRgba(*slot)));
}

TEST_F(Thumbnails, EffectsThatAreOffDrawLikePlainText)
{
    auto plain = TextCue<>(kWhiteText, 0);
    CRgbaPicture expected(240, 180);
    // The temporary snapshot lives until the end of the full statement, so it outlasts the drawing
    // call.
    RenderItemSnapshot(*std::make_unique<CItemSnapshot>(*plain), expected, 0, true, true, -1, 0, 0);
    struct Case {
        const char* what;
        int effect, shadowX, shadowY, shadowOpacity, outlineWidth, outlineOpacity;
    } cases[] = {
        {"shadow at (0, 0)", 2, 0, 0, 100, 16, 100},
        {"shadow of opacity 0", 2, 20, 20, 0, 16, 100},
        {"outline of width 0", 1, 20, 20, 100, 0, 100},
        {"outline of opacity 0", 1, 20, 20, 100, 16, 0},
    };
    for (const Case& c : cases) {
        auto cue = TextCue<>(kWhiteText, c.effect);
        TextEffect& fx = cue->TextData.Effect;
        fx.ShadowX = c.shadowX;
        fx.ShadowY = c.shadowY;
        fx.ShadowOpacity = c.shadowOpacity;
        fx.OutlineWidth = c.outlineWidth;
        fx.OutlineOpacity = c.outlineOpacity;
        CRgbaPicture drawn(240, 180);
        RenderItemSnapshot(*std::make_unique<CItemSnapshot>(*cue), drawn, 0, true, true, -1, 0, 0);
        EXPECT_TRUE(Same(drawn, expected)) << c.what;
    }
}

TEST_F(Thumbnails, TextFromAFileIsDrawnOnceAndALyricWithAFileDrawsNone)
{
    const wxString dir = wxString::FromUTF8(testsupport::MakeTempDir("text"));
    const wxString file = dir + "/words.txt";
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before the cue reads it.
    std::ofstream(file.utf8_str().data()) << "HI\n";

    auto cue = TextCue<>(wxString(), 0);
    cue->Foreground.SourceType = kSourceFile;
    cue->Foreground.Path = file;
    CRgbaPicture bare(800, 600);
    RenderItemPicture(cue.get(), bare, 0, true, true, -1, false, 0);
    CRgbaPicture background(800, 600);
    FillPicture(background, 0x204081);
    ASSERT_FALSE(Same(bare, background)) << "the file's text is drawn";

    cue->TextData.Effect.TextEffectType = 2;
    cue->TextData.Effect.ShadowX = 40;
    cue->TextData.Effect.ShadowY = 0;
    cue->TextData.Effect.ShadowColor = 0x00FF00;
    CRgbaPicture shadowed(800, 600);
    RenderItemPicture(cue.get(), shadowed, 0, true, true, -1, false, 0);
    // Picture and output are both 800 wide, so ShadowX 40 is 40 pixels. Pixels inside the moved
    // text but outside the text itself show shadow over plain backdrop, with no letter on top.
    const CPixelRegion text = RegionNotOfColour(bare, 0x204081);
    CPixelRegion moved = text;
    moved.Offset(40, 0);
    int checked = 0;
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 800; ++x)
            if (moved.Contains(x, y) && !text.Contains(x, y) && checked < 20) {
                // One blend at 50 % (percent 49) over 0x204081: green (255 - 0x40) * 49 / 100 + 0x40.
                EXPECT_EQ(shadowed.Pixel(x, y)[1], int((255 - 0x40) * 49 / 100.0 + 0x40));
                ++checked;
            }
    // Without this the test would pass if no shadow pixel had been found to compare.
    EXPECT_GT(checked, 0);

    CLyricItem lyric;
    lyric.Slides.RemoveAll();
    CVerse stanza(SlideVerse);
    stanza.Text = kWhiteText;
    lyric.Slides.Add(stanza);
    // The slide has text of its own, yet with a file as the source neither that text nor the
    // file's is drawn, leaving only the backdrop.
    lyric.Foreground.SourceType = kSourceFile;
    lyric.Foreground.Path = file;
    lyric.Background.SourceType = kSourceColor;
    lyric.Background.BackgroundColor = 0x204080;
    lyric.Slides[0].Background = lyric.Background;
    CRgbaPicture thumbnail(240, 180);
    RenderItemSnapshot(*std::make_unique<CItemSnapshot>(lyric), thumbnail, 0, true, true, -1, 0, 0);
    CRgbaPicture empty(240, 180);
    FillPicture(empty, 0x204081);
    EXPECT_TRUE(Same(thumbnail, empty));
}

TEST_F(Thumbnails, LyricPageWithoutRoomBetweenHeaderAndFooterShowsNoBody)
{
    CLyricItem lyric;
    lyric.Slides.RemoveAll();
    CVerse stanza(SlideVerse);
    stanza.Text = kWhiteText;
    lyric.Slides.Add(stanza);
    lyric.Foreground.SourceType = kSourceEmbeddedText;
    lyric.Background.SourceType = kSourceColor;
    lyric.Background.BackgroundColor = 0x204080;
    lyric.Slides[0].Background = lyric.Background;
    CRgbaPicture withBody(240, 180);
    RenderItemSnapshot(*std::make_unique<CItemSnapshot>(lyric), withBody, 0, true, true, -1, 0, 0);
    CRgbaPicture empty(240, 180);
    FillPicture(empty, 0x204081);
    // Shows that this lyric does draw its body first, so the blank picture below is not just a
    // lyric that never shows text.
    ASSERT_FALSE(Same(withBody, empty));

    lyric.Header.Placement = PlacementEveryPage;
    lyric.Footer.Placement = PlacementEveryPage;
    // 600 pixels at 96 dpi are 600 * 1440 / 96 = 9000 twips, so header and footer use up the whole
    // height even before the margins.
    lyric.Header.Height = 4500;
    lyric.Footer.Height = 4500;   // with the margins more than the 9000-twip page
    CRgbaPicture squeezed(240, 180);
    RenderItemSnapshot(*std::make_unique<CItemSnapshot>(lyric), squeezed, 0, true, true, 2, 0, 0);
    EXPECT_TRUE(Same(squeezed, empty));
}

} // namespace
