#include "output/ItemPicture.h"
#include "output/ItemSnapshot.h"

#include "base/GlobalHelpers.h"
#include "media/ImageFilters.h"
#include "media/MediaEnvironment.h"
#include "media/PlaceholderPictures.h"
#include "media/ThumbnailCache.h"
#include "model/CommentItem.h"
#include "model/LyricItem.h"
#include "model/SectionItem.h"
#include "model/TextItem.h"
#include "model/TextLayout.h"
#include "output/MotionManager.h"
#include "platform/MessageBox.h"
#include "testsupport/TestEnvironment.h"

#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <thread>

namespace {

const wxString kWhiteText =
    "{\\rtf1\\ansi{\\fonttbl{\\f0 Liberation Sans;}}{\\colortbl;\\red255\\green255\\blue255;}"
    "\\f0\\cf1\\fs200 HI\\par}";

wxString Fixture(const char* name)
{
    return wxString::FromUTF8(CANTIVO_TEST_DATA) + "/" + name;
}

class ItemPicture : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetMainOutputMetrics(800, 600, 96, 96);
        SetMainOutputSize(800, 600);
        SetTextEdgeSoftening(0, 0);
        MessageBoxTestMode::Enable(true);
        MessageBoxTestMode::Clear();
    }
};

// A text cue of one slide of white text on a blue colour background.
std::unique_ptr<CTextItem> TextCue(uint8_t slideType = SlideText)
{
    auto cue = std::make_unique<CTextItem>();
    cue->Slides.RemoveAll();
    CVerse slide(slideType);
    slide.Text = kWhiteText;
    cue->Slides.Add(slide);
    cue->Foreground.SourceType = kSourceEmbeddedText;
    cue->Background.SourceType = kSourceColor;
    cue->Background.BackgroundColor = 0xFF0000;   // blue
    cue->Slides[0].Background.SourceType = kSourceColor;
    cue->Slides[0].Background.BackgroundColor = 0xFF0000;
    cue->CurrentPage = 0;
    return cue;
}

bool Same(const CRgbaPicture& a, const CRgbaPicture& b)
{
    return a.GetWidth() == b.GetWidth() && a.GetHeight() == b.GetHeight() && a.Pixels() == b.Pixels();
}

bool HasColour(const CRgbaPicture& p, int x, int y, uint32_t colour)
{
    return PixelHasColour(p.Pixel(x, y), colour);
}

TEST_F(ItemPicture, CuesWithoutPictureGetTheirTypePlaceholder)
{
    CCommentItem comment;
    CSectionItem section;
    CMediaItem sound(CueTypeSound);
    const std::pair<CItem*, int> cases[] = {{&comment, 234}, {&section, 2120}, {&sound, 233}};
    for (auto [item, id] : cases) {
        CRgbaPicture target(64, 48);
        RenderItemPicture(item, target, 0, true, true, -1, false, 0);
        CRgbaPicture expected;
        ASSERT_TRUE(LoadPlaceholderPicture(id, expected));
        EXPECT_TRUE(Same(target, ResizePicture(expected, 64, 48, ResizeQuality::Smooth))) << id;
    }
}

TEST_F(ItemPicture, PlacementOfLayerPictures)
{
    MediaSettingsRecord layout;
    struct Case {
        const char* what;
        int cueType;
        int kind;
        PictureExtent target;
        PictureExtent picture;
        PictureOffset offset;
        PictureExtent placed;
    } cases[] = {
        {"Flash kind 0 stretched", 8, 0, {800, 600}, {100, 50}, {0, 0}, {800, 600}},
        {"PDF kind 0 stretched", 17, 0, {800, 600}, {100, 50}, {0, 0}, {800, 600}},
        {"slide show kept in proportion", 9, 5, {800, 600}, {400, 100}, {0, 200}, {800, 200}},
        {"tall picture fitted", 2, 2, {800, 600}, {100, 300}, {300, 0}, {200, 600}},
        {"kind 1 doubles", 2, 1, {800, 600}, {100, 50}, {300, 250}, {200, 100}},
        {"kind 3 stretches", 2, 3, {800, 600}, {10, 10}, {0, 0}, {800, 600}},
        {"kind 0 keeps the size", 2, 0, {800, 600}, {101, 51}, {349, 274}, {101, 51}},
        {"half-width preview scales both ways by a half", 2, 1, {400, 100}, {100, 50}, {150, 125}, {100, 50}},
    };
    for (const Case& c : cases) {
        PictureOffset offset;
        PictureExtent picture = c.picture;
        ComputePicturePlacement(offset, c.target, picture, c.kind, layout, c.cueType);
        EXPECT_EQ(offset, c.offset) << c.what;
        EXPECT_EQ(picture, c.placed) << c.what;
    }
    // The default kind of a cue type places by the layout's twips (15 twips a pixel at 96 dpi).
    layout.Width = 1500;
    layout.Height = 750;
    layout.X = 150;
    layout.Y = 300;
    layout.HorzPos = 2;
    layout.VertPos = 0;
    PictureOffset offset;
    PictureExtent picture{1, 1};
    ComputePicturePlacement(offset, {800, 600}, picture, 7, layout, 2);
    EXPECT_EQ(picture, (PictureExtent{100, 50}));
    EXPECT_EQ(offset, (PictureOffset{800 - 100 - 10, 20}));
}

TEST_F(ItemPicture, TextFromAFileIsPrintedOnTheFilesOwnPage)
{
    // The same words from two documents whose pages are 12000 and 24000 twips wide: the
    // wider page is scaled to the picture's width, so its text comes out half as wide.
    const wxString dir = wxString::FromUTF8(testsupport::MakeTempDir("filepage"));
    int widths[2] = {0, 0};
    const int pageWidths[2] = {12000, 24000};
    for (int i = 0; i < 2; ++i) {
        const wxString file = dir + wxString::Format("/page%d.rtf", i);
        std::ofstream(file.utf8_str().data())
            << "{\\rtf1\\ansi\\paperw" << pageWidths[i] << "\\paperh" << pageWidths[i] * 3 / 4
            << "\\margl0\\margr0\\margt0\\margb0{\\fonttbl{\\f0 Liberation Sans;}}"
               "{\\colortbl;\\red255\\green255\\blue255;}\\f0\\cf1\\fs200 HI\\par}";
        auto cue = TextCue();
        cue->Foreground.SourceType = kSourceFile;
        cue->Foreground.Path = file;
        CRgbaPicture target(800, 600);
        RenderItemPicture(cue.get(), target, 0, true, true, -1, false, 0);
        int left, top, right, bottom;
        ASSERT_TRUE(RegionNotOfColour(target, 0xFF0001).GetBounds(left, top, right, bottom)) << i;
        widths[i] = right - left + 1;
    }
    EXPECT_NEAR(widths[1] * 2, widths[0], widths[0] / 10);
}

TEST_F(ItemPicture, BlankSlideDrawsNoText)
{
    auto cue = TextCue(SlideBlank);
    CRgbaPicture target(200, 150);
    RenderItemPicture(cue.get(), target, 0, true, true, -1, false, 0);
    CRgbaPicture background(200, 150);
    FillPicture(background, 0xFF0001);   // the colour key of blue
    EXPECT_TRUE(Same(target, background));
}

TEST_F(ItemPicture, ShadowThatScalesToNothingIsOff)
{
    auto plain = TextCue();
    CRgbaPicture expected(100, 75);
    RenderItemPicture(plain.get(), expected, 0, true, true, -1, false, 0);
    CRgbaPicture again(100, 75);
    RenderItemPicture(plain.get(), again, 0, true, true, -1, false, 0);
    ASSERT_TRUE(Same(again, expected));
    auto shadowed = TextCue();
    shadowed->TextData.Effect.TextEffectType = 2;   // shadow
    shadowed->TextData.Effect.ShadowX = 3;          // 3 * 100 / 800 rounds to 0
    shadowed->TextData.Effect.ShadowY = 3;          // 3 * 75 / 600 as well
    shadowed->TextData.Effect.ShadowOpacity = 100;
    shadowed->TextData.Effect.ShadowColor = 0x00FF00;
    CRgbaPicture target(100, 75);
    RenderItemPicture(shadowed.get(), target, 0, true, true, -1, false, 0);
    EXPECT_TRUE(Same(target, expected));
}

// The text cue drawn bare and with a red outline of 2 pixels and a green shadow moved by
// (8, 8), both of the opacity, with the regions the text, the outline and the shadow
// should cover.
namespace {
struct EdgedText {
    CRgbaPicture bare{800, 600}, target{800, 600};
    CPixelRegion text, outline, shadow;
};

EdgedText DrawEdgedText(int opacity)
{
    EdgedText drawn;
    auto plain = TextCue();
    RenderItemPicture(plain.get(), drawn.bare, 0, true, true, -1, false, 0);
    drawn.text = RegionNotOfColour(drawn.bare, 0xFF0001);
    auto cue = TextCue();
    TextEffect& fx = cue->TextData.Effect;
    fx.TextEffectType = 3;   // outline and shadow
    fx.OutlineWidth = 2;
    fx.OutlineOpacity = opacity;
    fx.OutlineColor = 0x0000FF;
    fx.ShadowX = 8;
    fx.ShadowY = 8;
    fx.ShadowOpacity = opacity;
    fx.ShadowColor = 0x00FF00;
    RenderItemPicture(cue.get(), drawn.target, 0, true, true, -1, false, 0);
    drawn.outline = drawn.text;
    WidenRegion(drawn.outline, 2);
    drawn.shadow = drawn.outline;
    drawn.shadow.Offset(8, 8);
    return drawn;
}
} // namespace

TEST_F(ItemPicture, TextWithShadowAndOutlineOverAColour)
{
    const uint32_t background = 0xFF0001, white = 0xFFFFFF, red = 0x0000FF, green = 0x00FF00;
    const EdgedText drawn = DrawEdgedText(100);
    const CRgbaPicture& bare = drawn.bare;
    const CRgbaPicture& target = drawn.target;
    const CPixelRegion &text = drawn.text, &outline = drawn.outline, &shadow = drawn.shadow;
    ASSERT_FALSE(text.IsEmpty());
    int textPixels = 0, outlinePixels = 0, shadowPixels = 0, backgroundPixels = 0;
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 800; ++x) {
            if (text.Contains(x, y)) {
                if (HasColour(bare, x, y, white)) {   // solid text stays solid
                    EXPECT_TRUE(HasColour(target, x, y, white)) << x << "," << y;
                    ++textPixels;
                }
            } else if (outline.Contains(x, y)) {
                EXPECT_TRUE(HasColour(target, x, y, red)) << x << "," << y;
                ++outlinePixels;
            } else if (shadow.Contains(x, y)) {
                EXPECT_TRUE(HasColour(target, x, y, green)) << x << "," << y;
                ++shadowPixels;
            } else {
                EXPECT_TRUE(HasColour(target, x, y, background)) << x << "," << y;
                ++backgroundPixels;
            }
            if (::testing::Test::HasFailure())
                return;
        }
    EXPECT_GT(textPixels, 100);
    EXPECT_GT(outlinePixels, 100);
    EXPECT_GT(shadowPixels, 100);
}

TEST_F(ItemPicture, HalfOpaqueShadowBlendsWithTruncation)
{
    auto cue = TextCue();
    TextEffect& fx = cue->TextData.Effect;
    fx.TextEffectType = 2;
    fx.ShadowX = 40;
    fx.ShadowY = 0;
    fx.ShadowOpacity = 50;   // opacity 255 - MulDiv(50, 255, 100) = 127: percent 49
    fx.ShadowColor = 0x0000FF;
    CRgbaPicture bare(800, 600), target(800, 600);
    auto plain = TextCue();
    RenderItemPicture(plain.get(), bare, 0, true, true, -1, false, 0);
    RenderItemPicture(cue.get(), target, 0, true, true, -1, false, 0);
    CPixelRegion text = RegionNotOfColour(bare, 0xFF0001);
    CPixelRegion moved = text;
    moved.Offset(40, 0);
    int checked = 0;
    for (int y = 0; y < 600 && checked < 50; ++y)
        for (int x = 0; x < 800; ++x)
            if (moved.Contains(x, y) && !text.Contains(x, y)) {
                // red: (255 - 1) * 49 / 100 + 1 = 125.46 -> 125; blue: (0 - 255) * 0.49 + 255 = 130.05 -> 130
                const uint8_t* p = target.Pixel(x, y);
                EXPECT_EQ(p[0], 125);
                EXPECT_EQ(p[1], 0);
                EXPECT_EQ(p[2], 130);
                ++checked;
            }
    EXPECT_GT(checked, 0);
}

// Where a half-opaque outline lies over a half-opaque shadow, the outline is blended over
// the shadow blended over the background; alone, each is blended over the background.
TEST_F(ItemPicture, HalfOpaqueOutlineIsBlendedOverTheShadow)
{
    const EdgedText drawn = DrawEdgedText(50);   // opacity 127 for both: percent 49
    const CPixelRegion &text = drawn.text, &outline = drawn.outline, &shadow = drawn.shadow;
    // The background (1, 0, 255); green over it (0, 124, 130); red over it (125, 0, 130)
    // and over the green (124, 63, 66).
    const struct {
        const char* name;
        bool inOutline, inShadow;
        uint8_t r, g, b;
    } cases[] = {
        {"outline only", true, false, 125, 0, 130},
        {"shadow only", false, true, 0, 124, 130},
        {"outline over shadow", true, true, 124, 63, 66},
        {"neither", false, false, 1, 0, 255},
    };
    for (const auto& c : cases) {
        int checked = 0;
        for (int y = 0; y < 600; ++y)
            for (int x = 0; x < 800; ++x) {
                if (text.Contains(x, y) || outline.Contains(x, y) != c.inOutline ||
                    shadow.Contains(x, y) != c.inShadow)
                    continue;
                const uint8_t* p = drawn.target.Pixel(x, y);
                ASSERT_EQ((std::array<int, 3>{p[0], p[1], p[2]}), (std::array<int, 3>{c.r, c.g, c.b}))
                    << c.name << " " << x << "," << y;
                ++checked;
            }
        EXPECT_GT(checked, 50) << c.name;
    }
}

// A shadow moved past an edge of the picture is cut there: every pixel of the moved text
// inside the picture is shaded, every other pixel outside the text keeps the background.
TEST_F(ItemPicture, ShadowPastAnEdgeOfThePictureIsCutThere)
{
    auto plain = TextCue();
    CRgbaPicture bare(800, 600);
    RenderItemPicture(plain.get(), bare, 0, true, true, -1, false, 0);
    const CPixelRegion text = RegionNotOfColour(bare, 0xFF0001);
    int l, t, r, b;
    ASSERT_TRUE(text.GetBounds(l, t, r, b));
    const struct {
        const char* name;
        int dx, dy;
    } cases[] = {
        {"past the left edge", -(l + (r - l) / 2), 0},
        {"past the bottom edge", 0, 600 - t - (b - t) / 2},
        {"past the top right corner", 800 - l - (r - l) / 2, -(t + (b - t) / 2)},
    };
    for (const auto& c : cases) {
        auto cue = TextCue();
        TextEffect& fx = cue->TextData.Effect;
        fx.TextEffectType = 2;
        fx.ShadowX = c.dx;
        fx.ShadowY = c.dy;
        fx.ShadowOpacity = 100;
        fx.ShadowColor = 0x00FF00;
        CRgbaPicture target(800, 600);
        RenderItemPicture(cue.get(), target, 0, true, true, -1, false, 0);
        int shaded = 0;
        for (int y = 0; y < 600; ++y)
            for (int x = 0; x < 800; ++x) {
                if (text.Contains(x, y))
                    continue;
                const bool moved = text.Contains(x - c.dx, y - c.dy);
                ASSERT_TRUE(HasColour(target, x, y, moved ? 0x00FF00 : 0xFF0001)) << c.name << " " << x << "," << y;
                shaded += moved;
            }
        EXPECT_GT(shaded, 100) << c.name;
    }
}

class PictureCue : public ItemPicture {
protected:
    std::unique_ptr<CMediaItem> ImageCue(const wxString& path, int kind)
    {
        auto cue = std::make_unique<CMediaItem>(CueTypeImage);
        cue->Foreground.SourceType = kSourceFile;
        cue->Foreground.Path = path;
        cue->Foreground.LayoutType2 = kind;
        cue->Background.SourceType = kSourceNone;
        return cue;
    }
};

TEST_F(PictureCue, StretchedPictureFillsTheTarget)
{
    auto cue = ImageCue(Fixture("picture-3x2.png"), 5);
    CRgbaPicture target(30, 20);
    RenderItemPicture(cue.get(), target, 0, true, true, -1, true, 0);
    EXPECT_TRUE(MessageBoxTestMode::Shown().empty());
    EXPECT_EQ(cue->Foreground.sizeX, 3);
    EXPECT_EQ(cue->Foreground.sizeY, 2);
    EXPECT_GT(target.Pixel(1, 1)[0], 200);   // red corner
    EXPECT_GT(target.Pixel(28, 1)[2], 200);  // blue corner
}

TEST_F(PictureCue, CustomPlaceWithoutASizeKeepsThePicturesOwnSize)
{
    // The default layout of a picture cue with its size never filled in: the picture is
    // copied at its own size to the layout's place (10, 20 pixels at 15 twips a pixel).
    auto cue = ImageCue(Fixture("picture-3x2.png"), 7);
    cue->Foreground.Layout.Width = 0;
    cue->Foreground.Layout.Height = 0;
    cue->Foreground.Layout.X = 150;
    cue->Foreground.Layout.Y = 300;
    cue->Foreground.Layout.HorzPos = 0;
    cue->Foreground.Layout.VertPos = 0;
    CRgbaPicture target(800, 600);
    RenderItemPicture(cue.get(), target, 0, true, true, -1, false, 0);
    EXPECT_GT(target.Pixel(10, 20)[0], 200);   // red corner
    EXPECT_GT(target.Pixel(12, 20)[2], 200);   // blue corner
    EXPECT_TRUE(HasColour(target, 13, 20, 1)); // beside it the fill colour
    EXPECT_TRUE(HasColour(target, 10, 22, 1));
}

TEST_F(PictureCue, BadPicturesShowTheLoadErrorAndLeaveTheFillColour)
{
    struct Case {
        wxString path;
        bool live;
        wxString shown;   // empty: no box
    } cases[] = {
        {Fixture("broken.jpg"), false, FormatImageLoadError(Fixture("broken.jpg"), IMAGE_ERROR_FORMAT)},
        {Fixture("picture-huge-header.png"), false,
         FormatImageLoadError(Fixture("picture-huge-header.png"), IMAGE_ERROR_FORMAT)},
        {Fixture("missing.png"), false, ""},
        // A missing file names the source as the cue shows it.
        {Fixture("missing.png"), true, FormatImageLoadError(Fixture("missing.png"), IMAGE_ERROR_FILENAME)},
    };
    for (const Case& c : cases) {
        MessageBoxTestMode::Clear();
        auto cue = ImageCue(c.path, 5);
        CRgbaPicture target(10, 10, 9, 9, 9);
        RenderItemPicture(cue.get(), target, 0, true, true, -1, c.live, 0);
        EXPECT_TRUE(HasColour(target, 5, 5, 1)) << c.path;   // the colour key of no background
        if (c.shown.empty()) {
            EXPECT_TRUE(MessageBoxTestMode::Shown().empty()) << c.path;
        } else {
            ASSERT_EQ(MessageBoxTestMode::Shown().size(), 1u) << c.path;
            EXPECT_EQ(MessageBoxTestMode::Shown()[0].text, c.shown);
        }
    }
}

TEST_F(ItemPicture, CaptureStillFromTheCacheIsNotCapturedAgain)
{
    SetThumbnailRootFolder(wxString::FromUTF8(testsupport::MakeTempDir("thumbs")));
    SetPresentCaptureDevices({"Cam:1"});
    CRgbaPicture cached(16, 9, 0, 200, 0);
    ASSERT_TRUE(SaveThumbnailImage("Cam:1", "5", cached, true));
    CMediaDataBG data;
    data.SourceType = kSourceCapture;
    data.Path = "Cam:1";
    data.PiconMark = 5;
    CRgbaPicture still;
    EXPECT_EQ(RenderVideoStill(still, data.Path, data), 0);
    EXPECT_EQ(still.GetWidth(), 16);
    EXPECT_NEAR(still.Pixel(8, 4)[1], 200, 4);
    EXPECT_EQ(data.PiconMark, 5);
    EXPECT_EQ(data.sizeX, 16);
    // Without a cached still or a probe there is a black 100 x 80 picture.
    data.PiconMark = 6;
    SetPresentCaptureDevices({});
    EXPECT_EQ(RenderVideoStill(still, data.Path, data), 0);
    EXPECT_EQ(still.GetWidth(), 100);
    EXPECT_EQ(still.GetHeight(), 80);
}

// The window the capture-device list names for a device, with the picture it shows.
class ShowingWindow final : public IMediaLayerOwner {
public:
    CDibPicture shown;
    bool IsPreviewWindow() const override { return false; }
    bool IsLiveOutputWindow() const override { return true; }
    bool GetStillFlash() const override { return false; }
    void SetStillFlash(bool) override {}
    wxEvtHandler* GetParentHandler() override { return nullptr; }
    bool GrabShownCaptureFrame(CDibPicture& frame) override
    {
        if (!shown.IsOk())
            return false;
        frame = shown;
        return true;
    }
};

TEST_F(ItemPicture, CaptureStillOfADeviceAWindowShowsIsThePictureItShows)
{
    SetThumbnailRootFolder(wxString::FromUTF8(testsupport::MakeTempDir("thumbs")));
    // No device is present: no probe could give a picture.
    SetPresentCaptureDevices({});
    ShowingWindow window;
    CRgbaPicture green(64, 48, 0, 200, 0);
    window.shown = RgbaToDib(green);
    std::map<wxString, IMediaLayerOwner*> devices{{"Hall Cam", &window}, {"Microsoft LifeCam Studio", &window}};
    SetCaptureDeviceLookup([&](const wxString& name) -> IMediaLayerOwner** {
        auto it = devices.find(name);
        return it == devices.end() ? nullptr : &it->second;
    });
    struct Case {
        const char* device;
        int width, height;   // of the still
        bool marked;         // kept as the device's thumbnail
    } const cases[] = {
        {"Hall Cam", 64, 48, true},
        // One of the two special webcams is taken at full HD.
        {"Microsoft LifeCam Studio", 1920, 1080, true},
        {"*Hall Cam", 64, 48, true},
        // Shown by no window, and not present.
        {"Stage Cam", 100, 80, false},
    };
    for (const Case& c : cases) {
        CMediaDataFG data;
        data.SourceType = kSourceCapture;
        data.Path = c.device;
        data.PiconMark = 0;   // no still kept yet
        CRgbaPicture still;
        EXPECT_EQ(RenderVideoStill(still, data.Path, data), 0) << c.device;
        EXPECT_EQ(still.GetWidth(), c.width) << c.device;
        EXPECT_EQ(still.GetHeight(), c.height) << c.device;
        EXPECT_EQ(data.sizeX, c.width) << c.device;
        EXPECT_EQ(data.PiconMark != 0, c.marked) << c.device;
        if (c.marked) {
            EXPECT_NEAR(still.Pixel(c.width / 2, c.height / 2)[1], 200, 4) << c.device;
            CRgbaPicture kept;
            EXPECT_TRUE(LoadThumbnailImage(data.Path, wxString::Format("%d", data.PiconMark), kept)) << c.device;
        }
    }

    // A window that shows the device but has no picture of it: no still.
    window.shown = CDibPicture();
    CMediaDataFG data;
    data.SourceType = kSourceCapture;
    data.Path = "Hall Cam";
    data.PiconMark = 0;
    CRgbaPicture still;
    RenderVideoStill(still, data.Path, data);
    EXPECT_EQ(still.GetWidth(), 100);
    EXPECT_EQ(data.PiconMark, 0);
    SetCaptureDeviceLookup(nullptr);
}

} // namespace

namespace {

class MediaStills : public ItemPicture {
protected:
    void SetUp() override
    {
        ItemPicture::SetUp();
        SetThumbnailRootFolder(wxString::FromUTF8(testsupport::MakeTempDir("thumbs")));
        folder = wxString::FromUTF8(testsupport::MakeTempDir("media"));
    }
    wxString MakeFile(const char* name)
    {
        const wxString path = folder + "/" + name;
        std::ofstream(path.utf8_str().data()) << "content";
        return path;
    }
    static CMediaDataFG Source(const wxString& path)
    {
        CMediaDataFG data;
        data.SourceType = kSourceFile;
        data.Path = path;
        return data;
    }
    static CRgbaPicture Placeholder(int id)
    {
        CRgbaPicture p;
        LoadPlaceholderPicture(id, p);
        return p;
    }
    wxString folder;
};

TEST_F(MediaStills, CachedPagesAndSlidesElsePlaceholders)
{
    const wxString pdf = MakeFile("talk.pdf");
    const wxString show = MakeFile("talk.pptx");
    CRgbaPicture page(80, 60, 10, 20, 30);
    ASSERT_TRUE(SaveThumbnailImage(pdf, "3", page, true));     // the third page
    ASSERT_TRUE(SaveThumbnailImage(show, "2", page, true));    // the second slide

    EXPECT_EQ(RenderPdfPagePicture(Source(pdf), 2, true).GetWidth(), 80);
    EXPECT_EQ(RenderSlidePicture(Source(show), 1, 640, 480).GetWidth(), 80);
    EXPECT_TRUE(MessageBoxTestMode::Shown().empty());

    // Missing pages: the placeholder, and with errors shown the load error box (-1).
    EXPECT_TRUE(Same(RenderPdfPagePicture(Source(pdf), 5, false), Placeholder(2102)));
    EXPECT_TRUE(MessageBoxTestMode::Shown().empty());
    EXPECT_TRUE(Same(RenderPdfPagePicture(Source(pdf), 5, true), Placeholder(2102)));
    ASSERT_EQ(MessageBoxTestMode::Shown().size(), 1u);
    EXPECT_EQ(MessageBoxTestMode::Shown()[0].text, FormatImageLoadError(pdf, -1));
    EXPECT_TRUE(Same(RenderSlidePicture(Source(show), 7, 640, 480), Placeholder(2105)));
}

TEST_F(MediaStills, FlashWithoutACachedFrameShowsItsPlaceholder)
{
    const wxString movie = MakeFile("intro.swf");
    CRgbaPicture still;
    EXPECT_EQ(RenderFlashStill(still, Source(movie), false), 0);
    EXPECT_TRUE(Same(still, Placeholder(232)));
    EXPECT_TRUE(MessageBoxTestMode::Shown().empty());

    // A cached frame and its information give the frame and the movie's length.
    CMediaDataFG data = Source(movie);
    data.PiconMark = 12;
    data.LayoutType2 = 2;
    CRgbaPicture frame(64, 48, 1, 2, 3);
    ASSERT_TRUE(SaveThumbnailImage(movie, "12_1", frame, true));
    CThumbInfo info;
    info.m_nPageCount = 240;
    ASSERT_NE(SaveThumbnailInfo(info, movie), 0);
    EXPECT_EQ(RenderFlashStill(still, data, true), 240);
    EXPECT_EQ(still.GetWidth(), 64);
}

TEST_F(MediaStills, FlashForegroundIsStretchedOverTheTarget)
{
    auto cue = std::make_unique<CMediaItem>(CueTypeAnimation);
    cue->Foreground = Source(MakeFile("loop.swf"));
    cue->Foreground.LayoutType2 = 0;
    cue->Background.SourceType = kSourceNone;
    CRgbaPicture target(320, 240);
    RenderItemPicture(cue.get(), target, 0, true, true, -1, false, 0);
    EXPECT_TRUE(Same(target, ResizePicture(Placeholder(232), 320, 240, ResizeQuality::Nearest)));
}

} // namespace

namespace {

TEST_F(ItemPicture, KeyedMessageBoxOnTheMaskColour)
{
    auto cue = TextCue();
    cue->BuiltInKeyItem = 1;
    CRgbaPicture target(800, 600);
    RenderItemPicture(cue.get(), target, 0, true, true, -1, false, 0);
    const TextRect r = cue->GetTextRect(800);
    const int margin = (r.bottom - r.top + 5) / 10;
    ASSERT_LT(r.bottom + margin + 1, 599);
    EXPECT_TRUE(HasColour(target, 0, 599, kMaskColor));
    EXPECT_TRUE(HasColour(target, 0, std::max(0, r.top - margin + 1), 0xFF0001));   // the band, full width
    EXPECT_TRUE(HasColour(target, 799, r.bottom + margin - 1, 0xFF0001));
    EXPECT_TRUE(HasColour(target, 0, r.bottom + margin + 1, kMaskColor));

    // Layout kind 2: no box at all.
    cue->Slides[0].Background.LayoutType2 = 2;
    cue->Background.LayoutType2 = 2;
    RenderItemPicture(cue.get(), target, 0, true, true, -1, false, 0);
    EXPECT_TRUE(HasColour(target, 0, (r.top + r.bottom) / 2, kMaskColor));
}

} // namespace

namespace {

TEST_F(ItemPicture, EdgeSofteningBlursOnlyAroundTheText)
{
    auto cue = TextCue();
    cue->TextData.Effect.TextEffectType = 1;   // outline, so the effects path runs
    cue->TextData.Effect.OutlineWidth = 2;
    cue->TextData.Effect.OutlineColor = 0x0000FF;
    CRgbaPicture sharp(800, 600);
    RenderItemPicture(cue.get(), sharp, 0, true, true, -1, false, 0);
    const CPixelRegion text = RegionNotOfColour(sharp, 0xFF0001);
    int l, t, r, b;
    ASSERT_TRUE(text.GetBounds(l, t, r, b));

    SetTextEdgeSoftening(0, 6);   // still backgrounds only
    CRgbaPicture soft(800, 600);
    RenderItemPicture(cue.get(), soft, 0, true, true, -1, false, 0);
    EXPECT_FALSE(Same(soft, sharp));
    // Far from the text nothing changes.
    EXPECT_TRUE(HasColour(soft, 799, 599, 0xFF0001));
    EXPECT_TRUE(HasColour(soft, std::min(799, r + 20), std::min(599, b + 20), 0xFF0001));

    // Over a still background only the still size counts.
    SetTextEdgeSoftening(6, 0);
    CRgbaPicture moving(800, 600);
    RenderItemPicture(cue.get(), moving, 0, true, true, -1, false, 0);
    EXPECT_TRUE(Same(moving, sharp));
}

// Each thread prints its texts on surfaces that it clears after use and keeps by size:
// whatever one text printed (more lines, an outline) leaves no trace in the next text
// of that size, even with a text of another size in between; it comes out as on a
// thread that never printed before.
TEST_F(ItemPicture, TextAfterOtherTextMatchesTheSameTextOnAFreshThread)
{
    const wxString wide = "{\\rtf1\\ansi{\\fonttbl{\\f0 Liberation Sans;}}{\\colortbl;\\red255\\green255\\blue255;}"
                          "\\f0\\cf1\\fs120 WWWWWWWW\\par MMMMMMMM\\par WWWWWWWW\\par MMMMMMMM\\par}";
    // effects: 0 none, 1 an outline, 2 a shadow, 3 both
    auto cue = [](const wxString& text, int effects) {
        auto c = TextCue();
        c->Slides[0].Text = text;
        TextEffect& fx = c->TextData.Effect;
        fx.TextEffectType = effects;
        fx.OutlineWidth = 3;
        fx.OutlineOpacity = 100;
        fx.OutlineColor = 0x0000FF;
        fx.ShadowX = 9;
        fx.ShadowY = 5;
        fx.ShadowOpacity = 100;
        fx.ShadowColor = 0x00FF00;
        return c;
    };
    const struct {
        const char* name;
        wxString first;
        int firstEffects;
        wxString second;
        int secondEffects;
        int between;   // the width of a picture of the first text drawn in between, 0: none
    } cases[] = {
        {"wide, then small", wide, 0, kWhiteText, 0, 0},
        {"wide outlined, then small", wide, 1, kWhiteText, 0, 0},
        {"small, then wide outlined", kWhiteText, 0, wide, 1, 0},
        {"wide, then small outlined", wide, 0, kWhiteText, 1, 0},
        {"another size between", wide, 1, kWhiteText, 0, 320},
        {"wide shadowed and outlined, then small shadowed", wide, 3, kWhiteText, 2, 0},
        {"small shadowed, then wide shadowed and outlined", kWhiteText, 2, wide, 3, 320},
    };
    for (const auto& c : cases) {
        auto first = cue(c.first, c.firstEffects), second = cue(c.second, c.secondEffects);
        CRgbaPicture expected(800, 600);
        std::thread([&] { RenderItemPicture(second.get(), expected, 0, true, true, -1, false, 0); }).join();
        CRgbaPicture before(800, 600), after(800, 600);
        RenderItemPicture(first.get(), before, 0, true, true, -1, false, 0);
        if (c.between) {
            CRgbaPicture small(c.between, c.between * 3 / 4);
            RenderItemPicture(first.get(), small, 0, true, true, -1, false, 0);
        }
        RenderItemPicture(second.get(), after, 0, true, true, -1, false, 0);
        EXPECT_FALSE(RegionNotOfColour(after, 0xFF0001).IsEmpty()) << c.name;
        EXPECT_TRUE(Same(after, expected)) << c.name;
    }
}

TEST_F(ItemPicture, SnapshotOfAPagePastTheSlidesIsRefused)
{
    auto cue = TextCue();
    cue->CurrentPage = 3;
    EXPECT_THROW({ CItemSnapshot snapshot(*cue); }, CInvalidArgException);
}

} // namespace

// The rows the white text covers, first and last; -1, -1 for none.
std::pair<int, int> TextRows(const CRgbaPicture& p)
{
    int first = -1, last = -1;
    for (int y = 0; y < p.GetHeight(); ++y)
        for (int x = 0; x < p.GetWidth(); ++x)
            if (HasColour(p, x, y, 0xFFFFFF)) {
                if (first < 0)
                    first = y;
                last = y;
                break;
            }
    return {first, last};
}

// Words set to the bottom or the centre of the page are drawn there, on the output as in
// the previews, for text and for lyric cues: the free height moves them down whatever the
// bottom indent (a margin shrunk below zero was refused, and they stayed at the top).
TEST_F(ItemPicture, WordsAreDrawnWhereTheirVerticalAlignmentPutsThem)
{
    // One line, with no empty paragraph after it that would take room below the words.
    const wxString oneLine = "{\\rtf1\\ansi{\\fonttbl{\\f0 Liberation Sans;}}{\\colortbl;\\red255\\green255\\blue255;}"
                             "\\f0\\cf1\\fs200 HI}";
    const auto makeText = [&] {
        std::unique_ptr<CTextItem> cue = TextCue();
        cue->Slides[0].Text = oneLine;
        return cue;
    };
    const auto makeLyric = [&] {
        auto lyric = std::make_unique<CLyricItem>();
        lyric->Slides.RemoveAll();
        CVerse slide(SlideText);
        slide.Text = oneLine;
        lyric->Slides.Add(slide);
        lyric->Background.SourceType = kSourceColor;
        lyric->Background.BackgroundColor = 0xFF0000;
        lyric->CurrentPage = 0;
        return std::unique_ptr<CTextItem>(std::move(lyric));
    };
    // 800 x 600: 12000 x 9000 twips, 375 twips (25 pixels) top and bottom indents.
    struct Case {
        int alignment;
        const char* where;
    } cases[] = {{0, "top"}, {1, "bottom"}, {2, "centre"}};
    using Make = std::function<std::unique_ptr<CTextItem>()>;
    for (const Make& make : {Make(makeText), Make(makeLyric)}) {
        for (const Case& c : cases) {
            for (bool live : {false, true}) {
                std::unique_ptr<CTextItem> cue = make();
                SCOPED_TRACE(testing::Message() << cue->GetCueType() << " " << c.where << (live ? " live" : ""));
                cue->TextData.AlignmentVert = c.alignment;
                CRgbaPicture target(800, 600);
                RenderItemPicture(cue.get(), target, 0, true, true, -1, live, 0);
                const auto [first, last] = TextRows(target);
                ASSERT_GE(first, 0);
                const int above = first, below = 599 - last;
                if (c.alignment == 0)
                    EXPECT_LT(above, below / 4);
                else if (c.alignment == 1)
                    EXPECT_LT(below, above / 4);
                else
                    EXPECT_NEAR(above, below, 40);
            }
        }
    }
}
