/*
 * Opens real windows in a frame at the screen's corner, drives the preview, paint surface, PDF and
 * Flash classes, and checks them by their getters and by pixels grabbed from the screen. A window
 * test builds a fixture, shows a picture or sends a message, lets events run, polls until the
 * expected colour appears and may then take one grab for checks at exact points. The paint surface
 * tests need no window and compare words in memory. The live output window, the stage check and
 * the list of previews are process-wide, so tests that set the first two put them back, and the
 * list is compared with its length at the start.
 */
#include "output/gui/FlashWnd.h"
#include "output/gui/PdfView.h"
#include "output/gui/PreviewWnd.h"

#include "media/MediaHandle.h"
#include "media/tests/MakeTestPdf.h"
#include "model/MediaItem.h"
#include "testsupport/EventPump.h"
#include "testsupport/ScreenGrab.h"
#include "testsupport/TestEnvironment.h"

#include <gtest/gtest.h>

#include <cairo.h>
#include <gdk/gdk.h>

#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/frame.h>
#include <wx/image.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <mutex>
#include <thread>

namespace {

// Waits (a bounded while) until the condition holds, letting events run.
template <class Condition>
bool SettleUntil(Condition condition)
{
    // Sleeps for up to 200 x 10 ms, about two seconds, plus the time the events take. The
    // condition is asked again every round, so it must be free of side effects. If it holds at
    // once, no events run at all.
    for (int i = 0; i < 200 && !condition(); ++i) {
        wxTheApp->Yield(true);
        wxMilliSleep(10);
    }
    // Asked once more, because the last round ends with a yield and a sleep after which the loop
    // does not look again.
    return condition();
}

using testsupport::GrabWindow;

// The point counts from the image's top left. For a grab that is the window's own top left, so
// rectangles taken from the preview can be used as they are.
wxColour PixelAt(const wxImage& image, const wxPoint& p)
{
    return wxColour(image.GetRed(p.x, p.y), image.GetGreen(p.x, p.y), image.GetBlue(p.x, p.y));
}

// Each channel has to be within the tolerance by itself, and alpha is not compared. With the
// default of 6, an expected red of 128 accepts 122 to 134.
bool ColourNear(const wxColour& a, const wxColour& b, int tolerance = 6)
{
    return std::abs(a.Red() - b.Red()) <= tolerance && std::abs(a.Green() - b.Green()) <= tolerance &&
           std::abs(a.Blue() - b.Blue()) <= tolerance;
}

// The screen follows the toolkit's drawing a little later: the colour is looked for
// until it shows (a bounded while).
::testing::AssertionResult ShowsSoon(wxWindow* window, const wxPoint& p, const wxColour& expected, int tolerance = 6)
{
    wxColour seen;
    // Up to 100 fresh grabs with 20 ms between them. The first match ends the wait, so a colour
    // that was already on the screen passes at once: to prove a change, the test must have shown
    // another colour before.
    for (int i = 0; i < 100; ++i) {
        seen = PixelAt(GrabWindow(window), p);
        if (ColourNear(seen, expected, tolerance))
            return ::testing::AssertionSuccess();
        wxTheApp->Yield(true);
        wxMilliSleep(20);
    }
    return ::testing::AssertionFailure() << "at " << p.x << "," << p.y << " seen " << seen.GetAsString(wxC2S_CSS_SYNTAX)
                                         << " expected " << expected.GetAsString(wxC2S_CSS_SYNTAX);
}

::testing::AssertionResult ColourIs(const wxImage& image, const wxPoint& p, const wxColour& expected)
{
    // Looks once, with no waiting. It suits a grab taken after ShowsSoon has seen the drawing
    // arrive, or a check that something has not been painted yet.
    const wxColour seen = PixelAt(image, p);
    if (ColourNear(seen, expected))
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "at " << p.x << "," << p.y << " seen " << seen.GetAsString(wxC2S_CSS_SYNTAX)
                                         << " expected " << expected.GetAsString(wxC2S_CSS_SYNTAX);
}

CRgbaPicture Solid(const wxSize& size, const wxColour& colour)
{
    return CRgbaPicture(size.x, size.y, colour.Red(), colour.Green(), colour.Blue());
}

// A window that counts the operations the tests watch.
class CountingPreview : public CPreviewWnd {
public:
    // The answer of IsPreviewWindow. The fixture sets it before it creates the window, so that
    // anything asked during creation already gets the case's answer.
    bool preview = true;
    // Counts the ShowItem calls that carry kShowItemRecompose; an ordinary ShowItem leaves it
    // alone. Tests set it to 0 just before the step they watch.
    int recomposed = 0;
    // Counts calls of Repaint, not paint events: a Refresh and Update from a test does not go
    // through this override by itself.
    int repaints = 0;
    bool IsPreviewWindow() const override { return preview; }
    void ShowItem(const CItem* item, wxWindow* notify, uint32_t flags, int keepLayers, int keepBackground,
                  int excludedPart, int senderId) override
    {
        if (flags & kShowItemRecompose)
            ++recomposed;
        // Passed on unchanged, so the counting window behaves as the base class does.
        CPreviewWnd::ShowItem(item, notify, flags, keepLayers, keepBackground, excludedPart, senderId);
    }
    void Repaint() override
    {
        ++repaints;
        CPreviewWnd::Repaint();
    }
};

// A dialog-coloured pane in a frame at the screen's corner, with a preview inside.
struct PreviewFixture {
    // Far from the black, blue, red and pure green that the tests paint, so a frame pixel cannot
    // be taken for a picture pixel within the tolerance.
    const wxColour dialogColour{20, 160, 40};
    wxFrame* frame = nullptr;
    wxWindow* pane = nullptr;
    CountingPreview* preview = nullptr;

    // The default 400 x 200 is wider than 4:3, which leaves bars left and right of the picture. A
    // 4:3 size such as 400 x 300 leaves none.
    explicit PreviewFixture(bool isPreview = true, wxSize size = wxSize(400, 200))
    {
        frame = new wxFrame(nullptr, wxID_ANY, "preview test", wxPoint(0, 0), wxSize(640, 360), wxBORDER_NONE);
        pane = new wxWindow(frame, wxID_ANY, wxPoint(0, 0), wxSize(640, 360));
        pane->SetBackgroundColour(dialogColour);
        // Owned by its parent once created: destroying the frame destroys the pane and the
        // preview, so the fixture deletes neither.
        preview = new CountingPreview();
        preview->preview = isPreview;
        EXPECT_TRUE(preview->CreatePreviewWindow(wxRect(wxPoint(10, 10), size), pane));
        frame->Show();
        // The show and size events are given time to be handled before Reposition runs; the tests
        // read the picture rectangle only after that.
        YieldRounds(20);
        preview->Reposition();
    }
    ~PreviewFixture()
    {
        // Unmapped at once: the next test's frame takes the same place on the screen.
        frame->Hide();
        // A top-level window is deleted later, from the event loop, not inside Destroy. The rounds
        // after it give that deletion its chance, on which the test of the process-wide list
        // relies.
        frame->Destroy();
        YieldRounds(5);
    }
    // In the preview's own coordinates, so it can be compared directly with points in a grab.
    wxRect Picture() const { return preview->GetPictureRect(); }
    // Whole-number division: for the picture at 66,0 of 267 x 200 this gives 66 + 133 = 199 and 0
    // + 100 = 100.
    wxPoint Centre() const
    {
        const wxRect r = Picture();
        return wxPoint(r.x + r.width / 2, r.y + r.height / 2);
    }
    // Makes the picture exactly as large as the picture rectangle, then asks for the paint at once
    // instead of waiting for an idle moment. While a drawing lock is held the paint may be
    // skipped, which the lock test uses.
    void Show(const wxColour& colour)
    {
        preview->SetPicture(Solid(Picture().GetSize(), colour));
        preview->Refresh(false);
        preview->Update();
        YieldRounds(5);
    }
};

TEST(PreviewWnd, GrabShowsThePictureInsideTheFrameColours)
{
    struct Case {
        const char* name;
        bool preview;
        bool dialogFrame;
    } cases[] = {
        {"a preview takes its dialog's colour", true, true},
        {"the live output is framed in black", false, false},
    };
    for (const Case& c : cases) {
        PreviewFixture f(c.preview);
        // 400 x 200 showing a 4:3 output: a 266 x 200 picture in the middle.
        ASSERT_EQ(f.Picture(), wxRect(66, 0, 267, 200)) << c.name;
        // At 4:3 a height of 200 gives a width of 266.67, here 267. Of the 133 columns left over,
        // 66 go to the left and 67 to the right.
        f.Show(*wxBLUE);
        const wxColour frame = c.dialogFrame ? f.dialogColour : *wxBLACK;
        // Both areas are awaited first, so that the single grab below finds the picture and the
        // frame already drawn.
        ASSERT_TRUE(ShowsSoon(f.preview, f.Centre(), *wxBLUE)) << c.name;
        ASSERT_TRUE(ShowsSoon(f.preview, wxPoint(5, 5), frame)) << c.name;
        const wxImage grab = GrabWindow(f.preview);
        // The picture covers columns 66 to 66 + 267 - 1 = 332. Its two opposite corners are
        // checked here, then columns 65 and 333, the first frame pixel on either side, so an error
        // of one pixel shows.
        EXPECT_TRUE(ColourIs(grab, wxPoint(66, 0), *wxBLUE)) << c.name;
        EXPECT_TRUE(ColourIs(grab, wxPoint(332, 199), *wxBLUE)) << c.name;
        EXPECT_TRUE(ColourIs(grab, wxPoint(65, 100), frame)) << c.name;
        EXPECT_TRUE(ColourIs(grab, wxPoint(333, 100), frame)) << c.name;
    }
}

// The opaque copy holds each pixel as cairo's 0xFFRRGGBB word, whatever the picture's
// alpha, for an odd number of pixels and when a picture of the same size replaces it.
TEST(PaintSurface, OpaqueCopyHoldsEachPixelAsACairoWord)
{
    // Shared by both rounds: the second Assign meets a surface that already has this size.
    CPaintSurface surface;
    for (int round = 0; round < 2; ++round) {
        CRgbaPicture picture(37, 3);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 37; ++x) {
                uint8_t* p = picture.Pixel(x, y);
                // A different formula for each channel, so swapped channels are noticed, and the
                // round is added to red, so words left from the first round are noticed too. Pixel
                // 1,0 of round 0 is 7, 250, 1 and must become 0xFF07FA01.
                p[0] = uint8_t(7 * x + y + round), p[1] = uint8_t(255 - 5 * x), p[2] = uint8_t(60 * y + x);
                // Alpha runs from 0 to 36, yet the expected top byte is FF and the colours are not
                // multiplied by it.
                p[3] = uint8_t(x);
            }
        surface.Assign(picture);
        ASSERT_EQ(surface.Words().size(), 37u * 3u);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 37; ++x) {
                const uint8_t* p = picture.Pixel(x, y);
                EXPECT_EQ(surface.Words()[size_t(y) * 37 + size_t(x)],
                          0xFF000000u | uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2])
                    << x << "," << y << " round " << round;
            }
    }
}

// A part of a picture (a transition frame's picture rectangle) holds the words of those
// pixels, opaque black where the part reaches past the picture, and the same words when a
// part of the same size is taken again after a part that reached outside.
TEST(PaintSurface, PartHoldsItsPixelsAndBlackBeyondThePicture)
{
    CRgbaPicture picture(9, 7);
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 9; ++x) {
            uint8_t* p = picture.Pixel(x, y);
            p[0] = uint8_t(20 * x + 1), p[1] = uint8_t(30 * y + 2), p[2] = uint8_t(x * y + 3), p[3] = uint8_t(9 * x);
        }
    struct Case {
        const char* name;
        // In the picture's coordinates; it may start below zero or end past the picture.
        wxRect part;
    };
    // The order matters, as one surface takes them all. The second part covers columns 6 to 10 and
    // rows 5 to 8, of which 3 x 2 pixels exist; the third has 3 x 3. "Inside again" has the same
    // size and must overwrite the black they left.
    const Case cases[] = {
        {"inside", wxRect(2, 1, 5, 4)},
        {"past the right and bottom", wxRect(6, 5, 5, 4)},
        {"before the left and top", wxRect(-2, -1, 5, 4)},
        {"inside again", wxRect(3, 2, 5, 4)},
        {"the whole picture", wxRect(0, 0, 9, 7)},
    };
    CPaintSurface surface;
    for (const Case& c : cases) {
        surface.AssignPart(picture, c.part);
        ASSERT_EQ(surface.GetWidth(), c.part.width) << c.name;
        ASSERT_EQ(surface.GetHeight(), c.part.height) << c.name;
        for (int y = 0; y < c.part.height; ++y)
            for (int x = 0; x < c.part.width; ++x) {
                const int px = c.part.x + x, py = c.part.y + y;
                // Opaque black stands for a place outside the picture; for a pixel inside, its
                // three channels are put into the zero bits below the alpha.
                uint32_t expected = 0xFF000000u;
                if (px >= 0 && py >= 0 && px < 9 && py < 7) {
                    const uint8_t* p = picture.Pixel(px, py);
                    expected |= uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
                }
                EXPECT_EQ(surface.Words()[size_t(y) * size_t(c.part.width) + size_t(x)], expected)
                    << c.name << " " << x << "," << y;
            }
    }
}

// A fill of one colour without its pixels (the output window sized before anything is
// shown in it) paints its colour, a reader of the words gets them, and a fill of the same
// size after that refills those words in place.
TEST(PaintSurface, AFillMakesItsPixelsOnlyWhenTheyAreRead)
{
    CPaintSurface surface;
    surface.FillOpaque(50, 40, 0xFF102030u, false);
    ASSERT_TRUE(surface.IsOk());
    // FillWord holds the colour only while the surface is a fill without pixels. Comparing with an
    // optional makes an empty answer a plain failure instead of reading a value that is not there.
    EXPECT_EQ(surface.FillWord(), std::optional<uint32_t>(0xFF102030u));

    cairo_surface_t* target = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 50, 40);
    cairo_t* cr = cairo_create(target);
    EXPECT_TRUE(surface.PaintFill(cr));
    cairo_destroy(cr);
    // Cairo may hold drawing back, so the surface is flushed before its memory is read directly.
    cairo_surface_flush(target);
    const auto* painted = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(target));
    // The top byte of an RGB24 pixel is unused and has to be masked off. Each pixel takes four
    // bytes, so rows of 50 have no padding and the last pixel is at index 50 * 40 - 1 = 1999.
    EXPECT_EQ(painted[0] & 0xFFFFFFu, 0x102030u);
    EXPECT_EQ(painted[50 * 40 - 1] & 0xFFFFFFu, 0x102030u);
    cairo_surface_destroy(target);
    EXPECT_TRUE(surface.FillWord()) << "painting the fill made its pixels";

    // This read turns the fill into 2000 real words, after which FillWord is empty.
    ASSERT_EQ(surface.Words().size(), 50u * 40u);
    EXPECT_EQ(std::count(surface.Words().begin(), surface.Words().end(), 0xFF102030u), 50 * 40);
    EXPECT_FALSE(surface.FillWord());
    // The address is kept to show that the next fill writes into the same block. Although it
    // passes false, the surface stays in its pixel form because the size has not changed.
    const uint32_t* block = surface.Words().data();
    surface.FillOpaque(50, 40, 0xFF000000u, false);
    EXPECT_FALSE(surface.FillWord());
    EXPECT_EQ(surface.Words().data(), block);
    EXPECT_EQ(std::count(surface.Words().begin(), surface.Words().end(), 0xFF000000u), 50 * 40);

    // A new size with false goes back to a fill without pixels. Asking for the Cairo surface then
    // makes them, just as reading the words does.
    surface.FillOpaque(20, 10, 0xFF000000u, false);
    EXPECT_TRUE(surface.FillWord());
    ASSERT_NE(surface.GetCairoSurface(), nullptr);
    EXPECT_FALSE(surface.FillWord());
    EXPECT_EQ(surface.Words().size(), 20u * 10u);

    // Asked for its pixels, a fill at a new size makes them at once.
    surface.FillOpaque(30, 10, 0xFF405060u);
    EXPECT_FALSE(surface.FillWord());
    EXPECT_EQ(std::count(surface.Words().begin(), surface.Words().end(), 0xFF405060u), 30 * 10);

    // A fill still without pixels is replaced by a picture of the same size: the fill's colour
    // must be dropped, or white would be painted over the picture.
    surface.FillOpaque(20, 10, 0xFFFFFFFFu, false);
    surface.Assign(CRgbaPicture(20, 10, 1, 2, 3));
    EXPECT_FALSE(surface.FillWord());
    // No fill is left to paint, so the answer is false even with no context to draw on.
    EXPECT_FALSE(surface.PaintFill(nullptr));
    EXPECT_EQ(surface.Words()[0], 0xFF010203u);
}

// A copy of another surface (the transition's frame readied from the window's picture)
// holds its pixels whatever form the source keeps them in, paints them through the Cairo
// surface it already had, and keeps its block while the size stays.
TEST(PaintSurface, ACopyHoldsAndPaintsTheSourcesPixels)
{
    struct Case {
        const char* name;
        std::function<void(CPaintSurface&)> make;
        int width, height;
        // True where the words must stay at the same address. False leaves the address unchecked;
        // it does not demand a new one.
        bool sameBlock;
    };
    CRgbaPicture varied(8, 5);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 8; ++x) {
            uint8_t* p = varied.Pixel(x, y);
            p[0] = uint8_t(30 * x), p[1] = uint8_t(50 * y), p[2] = uint8_t(x + y), p[3] = 255;
        }
    // One copy goes through these in order, so each case starts from the size the one before left:
    // empty, then 8 x 5 three times, then 3 x 2, then nothing.
    const Case cases[] = {
        {"a fill without its pixels", [](CPaintSurface& s) { s.FillOpaque(8, 5, 0xFF102030u, false); }, 8, 5, false},
        {"a picture of the same size", [&](CPaintSurface& s) { s.Assign(varied); }, 8, 5, true},
        {"a fill again", [](CPaintSurface& s) { s.FillOpaque(8, 5, 0xFF000000u); }, 8, 5, true},
        {"another size", [](CPaintSurface& s) { s.FillOpaque(3, 2, 0xFF405060u); }, 3, 2, false},
        {"nothing", [](CPaintSurface& s) { s.Clear(); }, 0, 0, false},
    };
    CPaintSurface copy;
    for (const Case& c : cases) {
        CPaintSurface source;
        c.make(source);
        // The copy has been painted before: its Cairo surface must show the new pixels.
        copy.GetCairoSurface();
        // Taken before CopyFrom, for comparison afterwards. An empty copy has no block to
        // remember.
        const uint32_t* block = copy.IsOk() ? copy.Words().data() : nullptr;
        copy.CopyFrom(source);
        ASSERT_EQ(copy.GetWidth(), c.width) << c.name;
        ASSERT_EQ(copy.GetHeight(), c.height) << c.name;
        // An empty source must empty the copy as well. There is no pixel to paint, so the rest is
        // skipped.
        if (!c.width) {
            EXPECT_FALSE(copy.IsOk()) << c.name;
            continue;
        }
        // The source's words are read only after the copy was made. Reading them earlier would
        // make the pixels of the first case's fill, and the copy from a fill without pixels would
        // go untested.
        EXPECT_EQ(copy.Words(), source.Words()) << c.name;
        if (c.sameBlock) {
            EXPECT_EQ(copy.Words().data(), block) << c.name;
        }
        cairo_surface_t* target = cairo_image_surface_create(CAIRO_FORMAT_RGB24, c.width, c.height);
        cairo_t* cr = cairo_create(target);
        cairo_set_source_surface(cr, copy.GetCairoSurface(), 0, 0);
        // SOURCE replaces the target's pixels instead of blending, so what is read back is the
        // copy's content alone.
        cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
        cairo_paint(cr);
        cairo_destroy(cr);
        cairo_surface_flush(target);
        const auto* painted = reinterpret_cast<const uint32_t*>(cairo_image_surface_get_data(target));
        for (int i = 0; i < c.width * c.height; ++i)
            EXPECT_EQ(painted[i] & 0xFFFFFFu, source.Words()[size_t(i)] & 0xFFFFFFu) << c.name << " pixel " << i;
        cairo_surface_destroy(target);
    }
}

TEST(PreviewWnd, PictureIsPaintedOneToOne)
{
    PreviewFixture f;
    const wxSize size = f.Picture().GetSize();
    CRgbaPicture picture(size.x, size.y, 0, 0, 0);
    // A one-pixel white column and row: scaling or an offset would move or smear them.
    for (int y = 0; y < size.y; ++y)
        std::fill_n(picture.Pixel(10, y), 3, 255);
    for (int x = 0; x < size.x; ++x)
        std::fill_n(picture.Pixel(x, 20), 3, 255);
    // Refresh is not called here, so the test also relies on SetPicture marking the window for
    // painting.
    f.preview->SetPicture(picture);
    f.preview->Update();
    YieldRounds(5);
    // The picture starts at 66,0, so its column 10 is expected at window column 76, with black at
    // 75 and 77.
    const wxPoint o = f.Picture().GetPosition();
    ASSERT_TRUE(ShowsSoon(f.preview, o + wxPoint(10, 100), *wxWHITE));
    const wxImage grab = GrabWindow(f.preview);
    EXPECT_TRUE(ColourIs(grab, o + wxPoint(10, 100), *wxWHITE));
    EXPECT_TRUE(ColourIs(grab, o + wxPoint(9, 100), *wxBLACK));
    EXPECT_TRUE(ColourIs(grab, o + wxPoint(11, 100), *wxBLACK));
    EXPECT_TRUE(ColourIs(grab, o + wxPoint(100, 20), *wxWHITE));
    EXPECT_TRUE(ColourIs(grab, o + wxPoint(100, 21), *wxBLACK));
}

TEST(PreviewWnd, ZeroSizeIsIgnoredAndALaterSizeRecomposesInPlace)
{
    PreviewFixture f;
    CMediaItem cue(CueTypeImage);
    f.preview->ShowItem(&cue, nullptr, 0, 0, 0, -1, 0);
    ASSERT_NE(f.preview->GetShownItem(), nullptr);
    EXPECT_NE(f.preview->GetShownItem(), &cue); // the window keeps its own copy
    const COutputLayout before = f.preview->GetOutputLayout();
    // Set back because showing the item may have counted already; only the size changes below are
    // of interest.
    f.preview->recomposed = 0;

    // A size of zero must leave the item's layout and the composed picture, 267 wide, as they
    // were.
    f.preview->SetSize(0, 0);
    YieldRounds(5);
    EXPECT_EQ(f.preview->recomposed, 0);
    EXPECT_EQ(f.preview->GetOutputLayout().windowRect, before.windowRect);
    EXPECT_EQ(f.preview->GetPicture().GetWidth(), 267);

    f.preview->SetSize(480, 360);
    YieldRounds(5);
    // At least one, since a single resize may bring more than one size event.
    EXPECT_GE(f.preview->recomposed, 1);
    EXPECT_EQ(f.preview->GetOutputLayout().windowRect, (MonitorRect{0, 0, 480, 360}));
    // 480 x 360 is itself 4:3, so the picture fills the window and there are no bars.
    EXPECT_EQ(f.preview->GetPicture().GetWidth(), 480);
    EXPECT_EQ(f.preview->GetPicture().GetHeight(), 360);
    // Recomposing goes through ShowItem, so the window's own copy of the item must survive being
    // shown again.
    ASSERT_NE(f.preview->GetShownItem(), nullptr);
    EXPECT_EQ(f.preview->GetShownItem()->GetCueType(), CueTypeImage);

    // A mirroring window is only painted again, not composed.
    f.preview->SetMirror(true);
    f.preview->recomposed = 0;
    f.preview->SetSize(400, 300);
    YieldRounds(5);
    EXPECT_EQ(f.preview->recomposed, 0);
}

TEST(PreviewWnd, LayersByIndex)
{
    PreviewFixture f;
    CPreviewWnd& w = *f.preview;
    struct Case {
        int index;
        CMotionManager* expected;
    } cases[] = {
        {0, &w.GetOwnLayer()},
        {1, &w.GetForegroundWindow().GetOwnLayer()},
        {2, &w.GetSoundtrackLayer()},
        {3, nullptr},
        {-1, nullptr},
    };
    // Deck 0 in GetLayerForDeck picks the same layer as GetLayer and leaves the layer's deck id
    // alone. An index outside 0 to 2 gives null.
    for (const Case& c : cases) {
        EXPECT_EQ(w.GetLayer(c.index), c.expected) << c.index;
        EXPECT_EQ(w.GetLayerForDeck(c.index, 0), c.expected) << c.index;
    }
    // A deck other than 0 is written into the layer it picks. The next call with 0 still finds
    // 5017 there, and the window's own layer keeps 0.
    EXPECT_EQ(w.GetLayerForDeck(1, 5017)->m_deckId, 5017);
    EXPECT_EQ(w.GetLayerForDeck(1, 0)->m_deckId, 5017);
    EXPECT_EQ(w.GetOwnLayer().m_deckId, 0);
    // The base window answers no layer and no editing.
    CFGWnd plain;
    EXPECT_EQ(plain.GetLayer(0), nullptr);
    EXPECT_FALSE(plain.IsFontSizeAllowed(12));
    EXPECT_FALSE(w.IsFontSizeAllowed(12));
    EXPECT_TRUE(w.GetStillFlash());
    EXPECT_FALSE(plain.GetStillFlash());
}

TEST(PreviewWnd, DoubleClickReachesTheParentWithThePreview)
{
    PreviewFixture f;
    wxObject* seen = nullptr;
    int calls = 0;
    // wxWidgets does not hand mouse events up to the parent by itself, so this handler runs only
    // if the preview passes the click on. The event object must still be the preview, as the pane
    // could not tell otherwise which window was clicked.
    f.pane->Bind(wxEVT_LEFT_DCLICK, [&](wxMouseEvent& event) {
        seen = event.GetEventObject();
        ++calls;
    });
    wxMouseEvent click(wxEVT_LEFT_DCLICK);
    click.SetEventObject(f.preview);
    click.m_x = 50;
    click.m_y = 60;
    // Handled within this call, so the results can be checked without running events.
    f.preview->ProcessWindowEvent(click);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(seen, f.preview);
}

TEST(PreviewWnd, PaintWhileTheDrawingLockIsHeldIsSkippedThenDoneOnRelease)
{
    PreviewFixture f(false); // the live output paints under the lock
    std::mutex drawing;
    f.preview->SetDrawingLock(&drawing);
    // Black first, so that the later red can only come from a paint made after the lock was taken.
    f.Show(*wxBLACK);
    ASSERT_TRUE(ShowsSoon(f.preview, f.Centre(), *wxBLACK));

    // Another thread holds the lock, as a transition does while it draws.
    std::unique_lock held(drawing);
    const int skippedBefore = f.preview->GetSkippedPaints();
    f.Show(*wxRED);
    // Greater rather than one more: the same change may bring several paints, each of them
    // skipped.
    EXPECT_GT(f.preview->GetSkippedPaints(), skippedBefore);
    // Not the new picture (the toolkit keeps no old one: the area stays black).
    EXPECT_TRUE(ColourIs(GrabWindow(f.preview), f.Centre(), *wxBLACK));
    // The frame is not the lock's: it is painted at once.
    EXPECT_TRUE(ColourIs(GrabWindow(f.preview), wxPoint(5, 5), *wxBLACK));

    // The test asks for no new paint after the release. The red has to come from the window making
    // up for the skipped paint while ShowsSoon runs events.
    held.unlock();
    EXPECT_TRUE(ShowsSoon(f.preview, f.Centre(), *wxRED));

    // The foreground window of a preview only paints when the lock is free at once.
    {
        PreviewFixture g(true);
        g.Show(*wxBLUE);
        CFGWnd& foreground = g.preview->GetForegroundWindow();
        const wxRect picture = g.Picture();
        foreground.SetLayerPicture(CRgbaPicture(picture.width / 2, picture.height, 255, 255, 0));
        g.preview->SetDrawingLock(&drawing);
        // Taken before the foreground window is created, so that its first paint already finds the
        // lock held.
        held.lock();
        foreground.CreateForegroundWindow(g.preview, wxRect(picture.GetPosition(), wxSize(picture.width / 2, picture.height)));
        g.preview->Update();
        YieldRounds(5);
        // Window point 86,20, well within the left half that the foreground covers. The preview's
        // blue shows there until the yellow layer can be painted, and again once the foreground is
        // gone.
        const wxPoint inside = picture.GetPosition() + wxPoint(20, 20);
        EXPECT_TRUE(ColourIs(GrabWindow(g.preview), inside, *wxBLUE));
        held.unlock();
        EXPECT_TRUE(ShowsSoon(g.preview, inside, *wxYELLOW));
        foreground.DestroyForegroundWindow();
        EXPECT_TRUE(ShowsSoon(g.preview, inside, *wxBLUE));
    }

    // A preview that does not mirror the live output does not wait for the lock.
    PreviewFixture p(true);
    p.preview->SetDrawingLock(&drawing);
    held.lock();
    p.Show(*wxGREEN);
    EXPECT_TRUE(ShowsSoon(p.preview, p.Centre(), *wxGREEN));
    // Mirroring, it does.
    p.preview->SetMirror(true);
    // Read after SetMirror, so that skips caused by switching the mirror on are not counted.
    const int skipped = p.preview->GetSkippedPaints();
    p.preview->Refresh(false);
    p.preview->Update();
    YieldRounds(3);
    EXPECT_GT(p.preview->GetSkippedPaints(), skipped);
    // Released before the fixture's destructor runs events, in which further paints could come.
    held.unlock();
}

TEST(PreviewWnd, MirrorShowsTheLiveOutputsPicture)
{
    // Both frames take the same place on the screen, so only the mirror is grabbed. The live
    // window is created first and the mirror after it.
    PreviewFixture live(false);
    PreviewFixture mirror(true);
    CPreviewWnd::SetLiveOutputWindow(live.preview);
    live.Show(*wxRED);
    // Blue is the mirror's own picture; the red seen later can therefore only be the live
    // output's.
    mirror.Show(*wxBLUE);
    EXPECT_TRUE(ShowsSoon(mirror.preview, mirror.Centre(), *wxBLUE));
    mirror.preview->SetMirror(true);
    mirror.preview->Update();
    YieldRounds(5);
    EXPECT_TRUE(ShowsSoon(mirror.preview, mirror.Centre(), *wxRED));
    // ShowItem ends mirroring.
    mirror.preview->ShowItem(nullptr, nullptr, 0, 0, 0, -1, 0);
    EXPECT_FALSE(mirror.preview->GetMirror());
    // The live window goes at the end of the test, so the process-wide pointer is cleared while it
    // still exists.
    CPreviewWnd::SetLiveOutputWindow(nullptr);
}

TEST(PreviewWnd, ProcessWideListAndRepaintAll)
{
    const size_t before = CPreviewWnd::GetAllPreviews().size();
    {
        PreviewFixture a(true);
        PreviewFixture b(false);
        const auto& list = CPreviewWnd::GetAllPreviews();
        ASSERT_EQ(list.size(), before + 2);
        // New windows are added at the end, in the order of their creation.
        EXPECT_EQ(list[before], a.preview);
        EXPECT_EQ(list[before + 1], b.preview);
        RepaintAllPreviews();
        EXPECT_EQ(a.preview->repaints, 1);
        EXPECT_EQ(b.preview->repaints, 0); // not a preview window
        // A child window is deleted at once, so b.preview must not be used from here on. The
        // fixture's destructor is content with that, as it touches only the frame.
        b.preview->Destroy();
        EXPECT_EQ(CPreviewWnd::GetAllPreviews().size(), before + 1);
        RepaintAllPreviews();
        EXPECT_EQ(a.preview->repaints, 2);
    }
    EXPECT_EQ(CPreviewWnd::GetAllPreviews().size(), before);
}

TEST(PreviewWnd, LayersAreComposedWithColourKeyOpacityAndPlace)
{
    PreviewFixture f(false);
    f.Show(*wxBLUE);
    const wxRect picture = f.Picture();
    // Declared after the fixture and so destroyed before it, while the preview it is attached to
    // still exists.
    CTransparentWnd layer;
    layer.AttachTo(f.preview);
    layer.FollowPictureRect();
    // Left half red, right half the key colour.
    CRgbaPicture over(picture.width, picture.height, 255, 0, 0);
    // Halves of a 267 wide picture: columns 0 to 132 stay red, 133 to 266 get the key colour 1, 2,
    // 3.
    for (int y = 0; y < picture.height; ++y)
        for (int x = picture.width / 2; x < picture.width; ++x) {
            uint8_t* p = over.Pixel(x, y);
            p[0] = 1, p[1] = 2, p[2] = 3;
        }
    layer.SetLayerPicture(over);
    // The key reads 0xRRGGBB, matching the bytes 1, 2, 3 above; the second value is the opacity,
    // 255 being opaque.
    layer.SetLayeredAttributes(0x010203, 255);
    // These points lie at columns 20 and 247 of the layer, one in each half and clear of the
    // border between them.
    const wxPoint left(picture.x + 20, picture.y + 100);
    const wxPoint right(picture.x + picture.width - 20, picture.y + 100);

    // The changes add up: each step starts from the layer as the one before left it, so the steps
    // cannot be reordered freely. Opacity 128 over blue gives red 128 and blue 255 - 128 = 127.
    struct Step {
        const char* name;
        std::function<void()> change;
        wxColour left, right;
    } steps[] = {
        {"hidden", [] {}, *wxBLUE, *wxBLUE},
        {"shown, key colour clear", [&] { layer.ShowLayer(true); }, *wxRED, *wxBLUE},
        {"half opaque", [&] { layer.SetLayeredAttributes(0x010203, 128); }, wxColour(128, 0, 127), *wxBLUE},
        {"clear", [&] { layer.SetLayerOpacity(0); }, *wxBLUE, *wxBLUE},
        {"a mask clears the left half",
         [&] {
             // Brings the opacity back from 0. The new picture is red throughout, without the key
             // colour, so only the mask can clear the left half.
             layer.SetLayeredAttributes(0x010203, 255);
             layer.SetLayerPicture(CRgbaPicture(picture.width, picture.height, 255, 0, 0));
             // One byte for each pixel, row after row: 0 hides the pixel, 255 keeps it.
             std::vector<uint8_t> mask(size_t(picture.width) * size_t(picture.height), 255);
             for (int y = 0; y < picture.height; ++y)
                 std::fill_n(mask.begin() + ptrdiff_t(y) * picture.width, picture.width / 2, 0);
             layer.SetLayerMask(std::move(mask));
         },
         *wxBLUE, *wxRED},
        {"moved off the left half",
         [&] {
             layer.SetLayerOpacity(255);
             // The layer now starts at column 66 + 267 = 333, just past the picture, so neither
             // point is covered.
             layer.SetLayerPlace(wxRect(picture.x + picture.width, picture.y, picture.width, picture.height));
         },
         *wxBLUE, *wxBLUE},
    };
    for (const Step& step : steps) {
        step.change();
        f.preview->Update();
        YieldRounds(3);
        EXPECT_TRUE(ShowsSoon(f.preview, left, step.left)) << step.name;
        EXPECT_TRUE(ShowsSoon(f.preview, right, step.right)) << step.name;
    }
    // The opacity is kept for later while the live output shows nothing.
    layer.SetOpacity(40);
    // Two separate values: the 40 is remembered while the layer goes on being drawn with 255.
    EXPECT_EQ(layer.GetOpacity(), 40);
    EXPECT_EQ(layer.GetLayerOpacity(), 255);
    EXPECT_FALSE(layer.IsBlankSlide());
}

// ---------------------------------------------------------------- PDF view

TEST(PdfView, SamePathOnlyMovesThePageAnotherReloads)
{
    namespace fs = std::filesystem;
    const fs::path dir = testsupport::MakeTempDir("pdfview");
    const std::string first = (dir / "a.pdf").string();
    const std::string second = (dir / "b.pdf").string();
    ASSERT_TRUE(MakeTestPdf(first, {{400, 300, 1, 0, 0}, {400, 300, 0, 1, 0}, {400, 300, 0, 0, 1},
                                    {800, 300, 1, 1, 0}}));
    ASSERT_TRUE(MakeTestPdf(second, {{400, 300}}));

    PreviewFixture f;
    CPDFView view;
    ASSERT_FALSE(view.Open(f.preview)); // false: the window exists
    CPDFWnd* wnd = view.GetWindow();
    ASSERT_NE(wnd, nullptr);

    struct Step {
        std::string path;
        int page;
        // The total number of loads after this step, not the loads of the step alone.
        int loads;
        wxColour centre;
    } steps[] = {
        {first, 3, 1, *wxBLUE},
        {first, 4, 1, *wxYELLOW},
        {(dir / "A.PDF").string(), 1, 1, *wxRED}, // the same path but for case
        {second, 1, 2, *wxRED},
        {first, 2, 3, *wxGREEN},
    };
    for (const Step& step : steps) {
        view.ShowPage(wxString::FromUTF8(step.path), step.page);
        // ShowPage may take effect only once events run, so page and path are awaited before the
        // counter is read.
        ASSERT_TRUE(SettleUntil([&] { return wnd->GetPage() == step.page && wnd->GetDocumentPath() == step.path; }));
        EXPECT_EQ(wnd->GetLoadCount(), step.loads) << step.path << " page " << step.page;
        wnd->Update();
        YieldRounds(3);
        EXPECT_TRUE(ShowsSoon(wnd, wxPoint(200, 100), step.centre))
            << step.path << " page " << step.page;
    }

    // From another thread the page arrives through the window's queue.
    std::thread worker([&] { view.ShowPage(wxString::FromUTF8(first), 3); });
    // Joining ends the call to ShowPage, not the page change, which still needs this thread to run
    // events. The path is the one already loaded, so the count stays 3.
    worker.join();
    EXPECT_TRUE(SettleUntil([&] { return wnd->GetPage() == 3; }));
    EXPECT_EQ(wnd->GetLoadCount(), 3);

    view.Close();
    EXPECT_EQ(view.GetWindow(), nullptr);
    YieldRounds(3);
}

TEST(PdfView, ThePageIsFittedIntoTheWindow)
{
    namespace fs = std::filesystem;
    const std::string path = (fs::path(testsupport::MakeTempDir("pdffit")) / "wide.pdf").string();
    ASSERT_TRUE(MakeTestPdf(path, {{1000, 800, 1, 0, 0}}));
    PreviewFixture f(true, wxSize(400, 300));
    CPDFView view;
    ASSERT_FALSE(view.Open(f.preview));
    CPDFWnd* wnd = view.GetWindow();
    // Called on the window itself, not through the view, so there is no queued page to wait for.
    wnd->ShowDocumentPage(wxString::FromUTF8(path), 1);
    wnd->Update();
    YieldRounds(3);
    ASSERT_TRUE(ShowsSoon(wnd, wxPoint(200, 150), *wxRED));
    const wxImage grab = GrabWindow(wnd);
    ASSERT_EQ(grab.GetWidth(), 400);
    // 375 x 300 of page with bars of 12 and 13 pixels.
    const wxColour fill(kPdfPageFill[0], kPdfPageFill[1], kPdfPageFill[2]);
    // The scale is the smaller of 400 / 1000 and 300 / 800, which is 0.375, so the page is 375 x
    // 300. It covers columns 12 to 386; the points lie near its edges and inside each bar.
    EXPECT_TRUE(ColourIs(grab, wxPoint(5, 150), fill));
    EXPECT_TRUE(ColourIs(grab, wxPoint(13, 150), *wxRED));
    EXPECT_TRUE(ColourIs(grab, wxPoint(386, 150), *wxRED));
    EXPECT_TRUE(ColourIs(grab, wxPoint(395, 150), fill));
}

// ---------------------------------------------------------------- Flash

TEST(FlashWnd, AFlashCueInAPreviewShowsThePlaceholder)
{
    PreviewFixture f(true, wxSize(400, 300));
    // A child of the preview: the window goes when it is closed or with its parent, and the test
    // does not delete it.
    auto* flash = new CFlashWnd();
    ASSERT_TRUE(flash->CreateContainer(f.preview, f.Picture(), "/nowhere/movie.swf", 0));
    EXPECT_EQ(flash->GetId(), kFlashContainerId);
    flash->Update();
    ASSERT_TRUE(ShowsSoon(flash, wxPoint(f.Picture().width / 2, f.Picture().height / 2), wxColour(0xF5, 0xA0, 0x3C), 40));
    const wxImage grab = GrabWindow(flash);
    int bolt = 0, white = 0;
    for (int y = 0; y < grab.GetHeight(); ++y)
        for (int x = 0; x < grab.GetWidth(); ++x) {
            const int r = grab.GetRed(x, y), g = grab.GetGreen(x, y), b = grab.GetBlue(x, y);
            // Each comparison adds 0 or 1. The ranges surround the orange awaited above, 245, 160,
            // 60, and cannot overlap with the white count, which needs blue above 240.
            bolt += r > 200 && g > 120 && g < 190 && b < 100;
            white += r > 240 && g > 240 && b > 240;
        }
    EXPECT_GT(bolt, 1000);  // the lightning of picture 232
    EXPECT_GT(white, 20);   // the notice
    // A player without a movie.
    EXPECT_EQ(flash->Send(WM_PLAYER_STATE, 0, 0), 0);
    EXPECT_EQ(flash->Send(WM_FLASH_FRAME_COUNT, 0, 0), 0);
    EXPECT_EQ(flash->Send(WM_FLASH_CURRENT_FRAME, 0, 0), 0);
    EXPECT_EQ(flash->Send(WM_PLAYER_PLAY, 0, 0), 1);
    // The path travels as a pointer to a heap string in the first value; the sender does not free
    // it.
    EXPECT_EQ(flash->Send(WM_FLASH_LOAD, reinterpret_cast<intptr_t>(new wxString("/other.swf")), 2), 1);
    EXPECT_EQ(flash->GetMoviePath(), "/other.swf");
    EXPECT_EQ(flash->Send(WM_PLAYER_CLOSE, 0, 0), 1);
    // The object can still be asked right after closing. It is not used again once the events
    // below have run.
    EXPECT_FALSE(flash->IsWindow());
    YieldRounds(3);
}

TEST(FlashWnd, RangeTimer)
{
    struct Case {
        const char* name;
        int start, end, repeat;
        int ticks;
        int ended;          // end reports after `ticks` ticks
        bool timerRunning;  // afterwards
    } cases[] = {
        {"repeat 1 ends at the first tick", 5, 0, 1, 1, 1, false},
        {"repeat 1 with an end frame", 2, 40, 1, 1, 1, false},
        {"repeat 2 ends at the second tick", 0, 0, 2, 1, 0, true},
        {"repeat 2, two ticks", 0, 0, 2, 2, 1, false},
        {"repeat 0 never ends", 0, 0, 0, 5, 0, true},
    };
    for (const Case& c : cases) {
        PreviewFixture f;
        std::vector<wxObject*> ended;
        // Bound on the preview, the player's parent, so the report has to arrive there and name
        // the player as its source.
        f.preview->Bind(EVT_MEDIA_CLIP_ENDED, [&](CClipEndedEvent& event) { ended.push_back(event.GetEventObject()); });
        auto* flash = new CFlashWnd();
        ASSERT_TRUE(flash->CreateContainer(f.preview, wxRect(0, 0, 100, 80), "movie.swf", 0));
        // The end frame goes into the upper 16 bits and the start frame into the lower: 2 to 40 is
        // (40 << 16) | 2 = 0x280002. The repeat count is the second value.
        flash->Send(WM_FLASH_PLAY_RANGE, (c.end << 16) | c.start, c.repeat);
        EXPECT_TRUE(flash->IsRangeMode()) << c.name;
        EXPECT_TRUE(flash->IsRangeTimerRunning()) << c.name;
        // Ticks are made by hand, so the result does not wait for the timer's interval. With a
        // repeat of 2 the first tick reports nothing and the second reports the end and stops the
        // timer; 0 goes on without an end.
        for (int i = 0; i < c.ticks; ++i)
            flash->OnRangeTimer();
        // Gives reports that come through the event queue time to arrive before they are counted.
        YieldRounds(2);
        ASSERT_EQ(int(ended.size()), c.ended) << c.name;
        for (wxObject* object : ended)
            EXPECT_EQ(object, flash) << c.name;
        EXPECT_EQ(flash->IsRangeTimerRunning(), c.timerRunning) << c.name;
        // Stop ends the timer.
        flash->Send(WM_PLAYER_PAUSE_STOP, 1, 0);
        EXPECT_FALSE(flash->IsRangeTimerRunning()) << c.name;
    }
}

} // namespace

namespace {

TEST(PreviewWnd, ShowLiveItemFollowsTheLiveOutputUnlessTheStageShowsIt)
{
    PreviewFixture live(false);
    PreviewFixture preview(true);
    CPreviewWnd::SetLiveOutputWindow(live.preview);
    CMediaItem cue(CueTypePDF);
    live.preview->ShowItem(&cue, nullptr, 0, 0, 0, -1, 0);

    // This check answers that the stage shows every item. With true the preview asks it and stays
    // empty; with false the live item is shown regardless.
    CPreviewWnd::SetStageShowsItemCheck([](const CItem*) { return true; });
    preview.preview->ShowLiveItem(true);
    EXPECT_EQ(preview.preview->GetShownItem(), nullptr);
    preview.preview->ShowLiveItem(false);
    ASSERT_NE(preview.preview->GetShownItem(), nullptr);
    EXPECT_EQ(preview.preview->GetShownItem()->GetCueType(), CueTypePDF);
    // An empty function takes the process-wide check away again, so later tests do not inherit it.
    CPreviewWnd::SetStageShowsItemCheck({});

    // Clear is ShowItem with no item.
    preview.preview->Clear();
    EXPECT_EQ(preview.preview->GetShownItem(), nullptr);
    CPreviewWnd::SetLiveOutputWindow(nullptr);
    // Without a live output window there is nothing to follow, and the preview stays empty.
    preview.preview->ShowLiveItem(false);
    EXPECT_EQ(preview.preview->GetShownItem(), nullptr);
}

TEST(PreviewWnd, PlayerWindowsAndPdfViewsAreClosedAndForgotten)
{
    PreviewFixture f;
    CPreviewWnd& w = *f.preview;
    for (int index : {0, 1}) {
        CMotionManager& layer = *w.GetLayer(index);
        auto* flash = new CFlashWnd();
        ASSERT_TRUE(flash->CreateContainer(&w, wxRect(0, 0, 50, 40), "movie.swf", 0));
        // The layer's fields are set by hand, as if a clip were playing. Closing must then clear
        // the pointer and put the length back to -1, or the layer would go on naming a closed
        // window.
        layer.m_playerWindow = flash;
        layer.m_clipLength = 1234;
        w.ClosePlayerWindow(index);
        EXPECT_FALSE(flash->IsWindow()) << index;
        EXPECT_EQ(layer.m_playerWindow, nullptr) << index;
        EXPECT_EQ(layer.m_clipLength, -1) << index;

        // With true a view is made if the layer has none; with false the call only looks, which is
        // why it gives null after ClosePdfView.
        CPDFView* view = w.GetPdfView(index, true);
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(layer.m_pPdfView, view) << index;
        ASSERT_FALSE(view->Open(&w));
        EXPECT_NE(view->GetWindow(), nullptr);
        w.ClosePdfView(index);
        EXPECT_EQ(layer.m_pPdfView, nullptr) << index;
        EXPECT_EQ(w.GetPdfView(index, false), nullptr) << index;
    }
    YieldRounds(3);
    // Views still open when the window goes are closed with it.
    ASSERT_FALSE(w.GetPdfView(1, true)->Open(&w));
    auto* flash = new CFlashWnd();
    ASSERT_TRUE(flash->CreateContainer(&w, wxRect(0, 0, 50, 40), "movie.swf", 0));
    // Left open on purpose, a PDF view on layer 1 and a player on layer 0. The fixture's
    // destructor then takes the window down with both still attached; no check follows, it just
    // has to get through.
    w.GetLayer(0)->m_playerWindow = flash;
}

} // namespace
