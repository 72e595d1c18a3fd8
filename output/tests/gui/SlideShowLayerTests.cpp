#include "output/gui/SlideShowLayer.h"

#include "media/PdfCues.h"
#include "media/TransitionTable.h"
#include "media/ThumbnailCache.h"
#include "media/office/PowerPointCues.h"
#include "media/office/PptxReader.h"
#include "media/office/tests/OfficeFixtures.h"
#include "model/MediaItem.h"
#include "model/TextItem.h"
#include "output/MonitorConfig.h"
#include "output/gui/MonitorWnd.h"
#include "output/gui/OutputWindows.h"
#include "platform/AtomicFile.h"
#include "platform/MessageBox.h"
#include "testsupport/EventPump.h"
#include "testsupport/TestEnvironment.h"

#include <gtest/gtest.h>

#include <gdk/gdk.h>
#include <glib.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/uiaction.h>
#include <wx/utils.h>

#include <zip.h>

#include <algorithm>
#include <string>

namespace fs = std::filesystem;

namespace {

// What the X server shows at a point of the window.
wxColour ScreenPixel(wxWindow* window, const wxPoint& point)
{
    const wxPoint origin = window->ClientToScreen(point);
    GdkPixbuf* pixbuf = gdk_pixbuf_get_from_window(gdk_get_default_root_window(), origin.x, origin.y, 1, 1);
    if (!pixbuf)
        return wxColour();
    const guchar* p = gdk_pixbuf_get_pixels(pixbuf);
    const wxColour colour(p[0], p[1], p[2]);
    g_object_unref(pixbuf);
    return colour;
}

// Each slide's page fill (slides 1 and 2 are hidden in the file).
const wxColour kFills[5] = {wxColour(0xc0, 0, 0), wxColour(0, 0xa0, 0), wxColour(0, 0, 0xc0),
                            wxColour(0xe0, 0xe0, 0), wxColour(0x80, 0x80, 0x80)};

bool ColoursNear(const wxColour& a, const wxColour& b, int tolerance = 8)
{
    return std::abs(a.Red() - b.Red()) <= tolerance && std::abs(a.Green() - b.Green()) <= tolerance &&
           std::abs(a.Blue() - b.Blue()) <= tolerance;
}

// A one-slide text cue without text on blue that comes in by the dissolve.
std::unique_ptr<CTextItem> BlueDissolveCue()
{
    constexpr int kDissolve = 100000;
    int group = -1;
    const CEffectArray& table = GetPictureTransitionTable();
    for (size_t i = 0; i < table.size() && group < 0; ++i)
        for (const CLTrans2Gr& variant : table[i].Variants)
            if (variant.Code == kDissolve)
                group = int(i);
    auto cue = std::make_unique<CTextItem>();
    cue->UniqueNumber = 13;
    cue->Slides.RemoveAll();
    CVerse slide(SlideText);
    slide.Background.SourceType = kSourceColor;
    slide.Background.BackgroundColor = 0xFF0000;
    slide.Foreground.TransNumber1 = group;
    slide.Foreground.SubTrans = 0;
    slide.Foreground.Grain = 0;
    cue->Slides.Add(slide);
    cue->Foreground.SourceType = kSourceEmbeddedText;
    cue->Background.SourceType = kSourceColor;
    cue->Background.BackgroundColor = 0xFF0000;
    cue->CurrentPage = 0;
    return cue;
}

struct Posted {
    std::vector<int32_t> advances;
    std::vector<std::pair<int32_t, long>> slides;
    std::vector<int> commands;
    // The Escape hot key asked for, then the control window activated: "hk", "act".
    std::vector<std::string> focus;
};

class SlideShowLayer : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (FindOfficeProgram().empty())
            GTEST_SKIP() << "LibreOffice Impress (soffice with libreoffice-impress-nogui) is not installed";
        SetThumbnailRootFolder(wxString::FromUTF8(testsupport::MakeTempDir("thumbs")) + "/V4/Thumbnails");
        media = testsupport::MakeTempDir("media");
        ResetPowerPointConnection();
        ASSERT_TRUE(ConnectPowerPoint());
        SlideShowHooks hooks;
        hooks.postAdvanceDue = [this](wxEvtHandler* target, int32_t code) {
            EXPECT_EQ(target, notify.get());
            posted.advances.push_back(code);
        };
        hooks.postSlideChanged = [this](wxEvtHandler*, int32_t slide, long extra) {
            posted.slides.push_back({slide, extra});
        };
        hooks.postMainCommand = [this](int id) { posted.commands.push_back(id); };
        hooks.requestEscapeHotKey = [this] { posted.focus.push_back("hk"); };
        hooks.activateControlWindow = [this] { posted.focus.push_back("act"); };
        SetSlideShowHooks(hooks);
        frame = new wxFrame(nullptr, wxID_ANY, "output", wxPoint(0, 0), wxSize(800, 600));
        output = new CPreviewWnd();
        ASSERT_TRUE(output->CreatePreviewWindow(wxRect(0, 0, 800, 600), frame));
        frame->Show();
        YieldRounds(20);
    }
    void TearDown() override
    {
        SetSlideShowHooks({});
        if (frame)
            frame->Destroy();
        YieldRounds(5);
    }

    // The converted fixture, its slides made; optionally changed to loop.
    wxString Presentation(bool loop)
    {
        std::string error;
        const fs::path converted = officetest::ConvertedFixture("pptx", error);
        EXPECT_FALSE(converted.empty()) << error;
        const fs::path path = fs::path(media) / (loop ? "looping.pptx" : "five-slides.pptx");
        fs::copy_file(converted, path);
        if (loop) {
            int code = 0;
            zip_t* archive = zip_open(path.c_str(), 0, &code);
            static const std::string props =
                R"(<?xml version="1.0"?><p:presentationPr xmlns:p="http://schemas.openxmlformats.org/presentationml/2006/main"><p:showPr loop="1"/></p:presentationPr>)";
            zip_source_t* source = zip_source_buffer(archive, props.data(), props.size(), 0);
            EXPECT_GE(zip_file_add(archive, "ppt/presProps.xml", source, ZIP_FL_OVERWRITE), 0);
            EXPECT_EQ(zip_close(archive), 0);
        }
        const wxString name = wxString::FromUTF8(path.string());
        CSlideRecordArray slides;
        EXPECT_TRUE(RenderSlideImages(name, slides, false));
        return name;
    }

    // The layer shows slide `index` (from 1): its picture is the page drawn at the
    // layer's size, and the output window on the screen shows that slide's colour.
    void ExpectShown(CPPViewCtrl& layer, int index)
    {
        output->Update();
        YieldRounds(5);
        CSlideShowFiles files;
        ASSERT_TRUE(GetSlideShowFiles(layer.GetPresentationPath(), files));
        CPdfDocument pdf;
        ASSERT_TRUE(pdf.Open(files.PdfPath));
        const wxSize size = layer.GetRect().GetSize();
        std::vector<uint32_t> expected;
        const uint8_t black[3] = {0, 0, 0};
        ASSERT_TRUE(pdf.RenderPageFittedNative(index, size.x, size.y, black, expected));
        EXPECT_TRUE(layer.GetSlideSurface().Words() == expected) << "picture of slide " << index;
        // Near the lower right corner of the page: its fill.
        const wxColour seen =
            ScreenPixel(output, layer.GetRect().GetPosition() + wxPoint(size.x / 2, size.y - 40));
        EXPECT_TRUE(ColoursNear(seen, kFills[index - 1])) << "slide " << index << " shows " << seen.GetAsString().utf8_string();
    }

    std::string media;
    wxFrame* frame = nullptr;
    CPreviewWnd* output = nullptr;
    wxWeakRef<wxEvtHandler> notify;
    Posted posted;
};

TEST_F(SlideShowLayer, GoToSlideShowsThatSlideAndPastTheLastReportsTheAdvance)
{
    const wxString path = Presentation(false);
    auto layer = std::make_unique<CPPViewCtrl>();
    ASSERT_TRUE(layer->Create(output, wxRect(0, 0, 640, 480)));
    EXPECT_EQ(layer->GetHost(), output);
    notify = frame;
    ASSERT_EQ(layer->StartSlideShow(path, 0, frame, {1, 1, 0, 0, 0}), 1);
    EXPECT_TRUE(layer->IsSlideShowActive());
    EXPECT_TRUE(layer->IsSamePresentationFile(path));
    EXPECT_FALSE(layer->IsSamePresentationFile(path.Upper()));   // another file here
    EXPECT_EQ(layer->GetCurrentSlide(), 3);   // the first slide not hidden
    ExpectShown(*layer, 3);

    EXPECT_EQ(layer->GoToSlide(4, false), 4);   // forward by one
    ExpectShown(*layer, 4);
    EXPECT_EQ(layer->GoToSlide(3, false), 3);   // back by one
    ExpectShown(*layer, 3);
    EXPECT_EQ(layer->GoToSlide(5, false), 5);   // a jump
    ExpectShown(*layer, 5);
    EXPECT_EQ(layer->GoToSlide(1, true), 1);    // straight to a hidden slide
    ExpectShown(*layer, 1);
    EXPECT_EQ(layer->GoToSlide(2, false), 3);   // a step passes the hidden slide
    EXPECT_EQ((std::vector<std::pair<int32_t, long>>{{4, 0}, {3, 0}, {5, 0}, {1, 0}, {3, 0}}), posted.slides);

    layer->GoToSlide(5, true);
    YieldRounds(5);
    EXPECT_EQ(layer->GetPreparedSlide(), 0);   // nothing follows the last slide
    posted = Posted();
    layer->NextSlide();
    EXPECT_EQ(posted.advances, std::vector<int32_t>{-10});
    EXPECT_TRUE(posted.slides.empty());
    EXPECT_EQ(layer->GetCurrentSlide(), 5);
    ExpectShown(*layer, 5);

    layer->StopSlideShow();
    EXPECT_FALSE(layer->IsSlideShowActive());
    EXPECT_EQ(layer->GoToSlide(3, false), -1);

    // The show's document gone from the cache: made again when a show starts.
    ASSERT_TRUE(wxRemoveFile(GetSlideShowPdfPath(path)));
    ASSERT_EQ(layer->StartSlideShow(path, 0, frame, {1, 1, 0, 0, 0}), 1);
    ExpectShown(*layer, 3);
}

TEST_F(SlideShowLayer, ALoopingFileReturnsToItsFirstShownSlide)
{
    const wxString path = Presentation(true);
    auto layer = std::make_unique<CPPViewCtrl>();
    ASSERT_TRUE(layer->Create(output, wxRect(0, 0, 640, 480)));
    notify = frame;
    ASSERT_EQ(layer->StartSlideShow(path, 0, frame, {1, 1, 0, 0, 0}), 1);
    EXPECT_TRUE(layer->IsLooping());
    layer->GoToSlide(5, true);
    YieldRounds(5);
    EXPECT_EQ(layer->GetPreparedSlide(), 3);   // drawn in advance
    posted = Posted();
    layer->NextSlide();
    EXPECT_EQ(layer->GetCurrentSlide(), 3);
    EXPECT_TRUE(posted.advances.empty());
    EXPECT_EQ(posted.slides, (std::vector<std::pair<int32_t, long>>{{3, 0}}));
    ExpectShown(*layer, 3);
}

// A file that numbers its slides from 0: the show on its first slide is running, and
// moves count from that number.
TEST_F(SlideShowLayer, AShowNumberedFromZeroIsActiveOnItsFirstSlide)
{
    const wxString path = Presentation(false);
    ASSERT_TRUE(WriteFileAtomically(GetMediaThumbnailFolder(path) + "/@show.txt", std::string("first=0\nloop=0\n")));
    auto layer = std::make_unique<CPPViewCtrl>();
    ASSERT_TRUE(layer->Create(output, wxRect(0, 0, 640, 480)));
    ASSERT_EQ(layer->StartSlideShow(path, 0, frame, {0, 0, 0, 0, 0}), 1);
    EXPECT_EQ(layer->GetFirstSlideOffset(), -1);
    EXPECT_EQ(layer->GetCurrentSlide(), 0);
    EXPECT_TRUE(layer->IsSlideShowActive());
    EXPECT_EQ(layer->GoToSlide(2, false), 2);
    EXPECT_EQ(layer->GetCurrentSlide(), 1);
    ExpectShown(*layer, 2);
}

TEST_F(SlideShowLayer, ShowingACueStartsMovesAndEndsTheShow)
{
    const wxString path = Presentation(false);
    CPowerPointItem cue;
    cue.SetContent(path, kSourceFile);
    ASSERT_EQ(cue.Slides.GetSize(), 5);
    cue.UniqueNumber = 77;
    notify = frame;
    cue.SetCurrentPage(3);
    EXPECT_EQ(ShowPowerPointCue(&cue, frame, wxRect(10, 10, 400, 300), true, frame, false), 0);   // no output window
    ASSERT_EQ(ShowPowerPointCue(&cue, output, wxRect(10, 10, 400, 300), true, frame, false), 1);
    CPPViewCtrl* layer = GetOutputSlideShow();
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->GetName(), "PPSlideWindow");
    EXPECT_EQ(layer->GetHost(), output);
    EXPECT_EQ(layer->GetRect(), wxRect(10, 10, 400, 300));
    EXPECT_EQ(layer->GetCurrentSlide(), 4);
    ExpectShown(*layer, 4);
    const std::vector<std::string> handedBack{"hk", "act"};
    EXPECT_EQ(posted.focus, handedBack);

    // A running show moved: the hot key and the control window again.
    posted = Posted();
    cue.SetCurrentPage(4);
    ASSERT_EQ(ShowPowerPointCue(&cue, output, wxRect(10, 10, 400, 300), true, frame, false), 1);
    EXPECT_EQ(layer->GetCurrentSlide(), 5);
    EXPECT_EQ(posted.slides, (std::vector<std::pair<int32_t, long>>{{5, 0}, {5, 77}}));
    EXPECT_EQ(posted.focus, handedBack);

    // Asked past the cue's last shown slide: the advance, and slide 5 stays.
    posted = Posted();
    cue.SetCurrentPage(5);
    ASSERT_EQ(ShowPowerPointCue(&cue, output, wxRect(10, 10, 400, 300), true, frame, false), 1);
    EXPECT_EQ(posted.advances, std::vector<int32_t>{-10});
    EXPECT_EQ(layer->GetCurrentSlide(), 5);

    // Moving only.
    posted = Posted();
    ASSERT_EQ(ShowPowerPointCue(&cue, output, wxRect(0, 0, 320, 240), true, frame, true), 1);
    EXPECT_TRUE(posted.focus.empty());
    EXPECT_EQ(layer->GetRect(), wxRect(0, 0, 320, 240));
    EXPECT_EQ(layer->GetCurrentSlide(), 5);

    ExpectShown(*layer, 5);

    // A click on the show is the main window's "next" (outside it the output's own);
    // Shift+Space the other command.
    posted = Posted();
    wxMouseEvent click(wxEVT_LEFT_DOWN);
    click.SetPosition(wxPoint(100, 100));
    click.SetEventObject(output);
    output->GetEventHandler()->ProcessEvent(click);
    click.SetPosition(wxPoint(500, 500));
    output->GetEventHandler()->ProcessEvent(click);
    wxKeyEvent key(wxEVT_KEY_DOWN);
    key.m_keyCode = WXK_SPACE;
    key.m_shiftDown = true;
    key.SetEventObject(output);
    output->GetEventHandler()->ProcessEvent(key);
    EXPECT_EQ(posted.commands, (std::vector<int>{32782, 32783}));

    HidePowerPointCue();
    EXPECT_FALSE(layer->IsShown());
    EXPECT_FALSE(layer->IsSlideShowActive());
}

// The live output: a fired presentation cue runs as the window's slide-show layer over
// the picture, and the next cue of another kind ends the show.
TEST_F(SlideShowLayer, TheLiveOutputRunsAPresentationCueAsItsSlideShow)
{
    const wxString path = Presentation(false);
    MessageBoxTestMode::Enable(true);
    std::vector<CDisplayDescription> displays(1);
    displays[0].geometry = displays[0].workArea = {0, 0, 1920, 1080};
    displays[0].primary = true;
    CMonitorConfigHooks config;
    config.listDisplays = [&] { return displays; };
    config.reloadOptions = [](CDisplayOptions& o) {
        o.MonitorRole = {1, 2, 0, 0, 0, 0, 0, 0, 0};
        o.MainEnable = 0;
        o.OverlayFullScreen = 0;
        o.MouseMode = 0;
    };
    config.layOutOutputWindows = [](int) { TheOutputWindows().CreateOutputWindows(); };
    TheMonitorConfig().SetHooks(config);
    TheOutputWindows().SetHooks({});
    TheMonitorConfig().Refresh();
    YieldRounds(20);
    CMonitorWnd* monitor = TheOutputWindows().GetMonitorWindow();
    ASSERT_NE(monitor, nullptr);
    TheMonitorConfig().SetDisplayMode(1);

    CPowerPointItem cue;
    cue.SetContent(path, kSourceFile);
    cue.UniqueNumber = 12;
    cue.SetCurrentPage(3);
    monitor->ShowItem(&cue, FIRE_SOURCE_OTHER, frame, 0, 0, 0);
    YieldRounds(20);
    CPPViewCtrl* layer = GetOutputSlideShow();
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->GetHost(), monitor);
    EXPECT_TRUE(layer->IsShown());
    EXPECT_TRUE(layer->IsSamePresentationFile(path));
    EXPECT_EQ(layer->GetCurrentSlide(), 4);
    const wxRect place = layer->GetRect();
    EXPECT_TRUE(monitor->GetPictureRect().Contains(place)) << place.x << "," << place.y;
    output = monitor;
    ExpectShown(*layer, 4);

    // A text cue on blue that dissolves in: the change starts from the slide the show
    // showed (yellow), not from the presentation cue's black picture under it.
    const wxPoint probe = place.GetPosition() + wxPoint(place.width / 2, place.height - 40);
    auto text = BlueDissolveCue();
    monitor->ShowItem(text.get(), FIRE_SOURCE_OTHER, frame, 0, 0, 0);
    std::vector<wxColour> seen;
    for (int i = 0; i < 3000; ++i) {
        // One main-loop turn a look: a turn run until nothing is pending paints many
        // frames of a quick dissolve before the screen is looked at.
        g_main_context_iteration(nullptr, FALSE);
        const wxColour c = ScreenPixel(monitor, probe);
        if (seen.empty() || seen.back() != c)
            seen.push_back(c);
        if (ColoursNear(c, wxColour(0, 0, 255)) && !monitor->GetTransition().IsRunning())
            break;
        wxMilliSleep(1);
    }
    ASSERT_FALSE(seen.empty());
    EXPECT_TRUE(ColoursNear(seen.back(), wxColour(0, 0, 255))) << seen.back().GetAsString().utf8_string();
    const bool fromSlide = std::any_of(seen.begin(), seen.end(), [](const wxColour& c) {
        return c.Red() > 40 && c.Green() > 40 && c.Blue() > 40 && c.Blue() < 215;
    });
    EXPECT_TRUE(fromSlide) << "no blend of the slide and the new picture was shown";
    YieldRounds(20);
    EXPECT_FALSE(layer->IsShown());
    EXPECT_FALSE(layer->IsSlideShowActive());
    output = nullptr;
    TheOutputWindows().DestroyWindows();
    TheMonitorConfig().SetHooks({});
    YieldRounds(5);
}

} // namespace
