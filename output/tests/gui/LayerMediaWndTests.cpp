// Layer media of picture windows over the real video control module, with clips that
// GStreamer makes when the tests start and the module's test capture devices.
#include "output/gui/FlashWnd.h"
#include "output/gui/PdfView.h"
#include "output/gui/PreviewWnd.h"
#include "output/gui/SoundtrackOutput.h"
#include "output/gui/WebLayer.h"

#include "media/ExternalSelector.h"
#include "media/MediaClassification.h"
#include "media/MediaEnvironment.h"
#include "media/MediaHandle.h"
#include "media/ThumbnailCache.h"
#include "media/tests/MakeTestPdf.h"
#include "model/MediaItem.h"
#include "modules/stagevid/tests/StagevidTestMedia.h"
#include "output/ItemPicture.h"
#include "output/LayerMedia.h"
#include "platform/MessageBox.h"
#include "platform/gui/WebView.h"
#include "testsupport/EventPump.h"
#include "testsupport/TestEnvironment.h"

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/file.h>
#include <wx/filename.h>
#include <wx/frame.h>

#include <dlfcn.h>

#include <atomic>
#include <chrono>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

namespace {

using namespace std::chrono_literals;

// Drives two picture windows in one frame, one acting as the live output and one as a preview,
// through opening, playing and closing layer media. The suite set-up registers the video control
// module once, and each test then gets fresh windows and a fresh table of capture devices. The
// code under test reaches that table through lookup callbacks, so opening and closing layers shows
// up there as a change of owner. Video frames come back through PresentFrame, and tests pump
// events in SettleUntil until a frame count, colour or playback state shows the result.
const std::string kModule = CANTIVO_BINARY_DIR "/bin/libstagevid.so";
// A camera of a model that is treated specially and a plain one.
constexpr char kFakeDevices[] = "video:Microsoft LifeCam Studio:red;video:Hall Cam:blue";

// Returns true as soon as the condition holds and false once the limit has passed. The condition
// is tested after a round of events, so even one that is already true costs one round.
template <class Condition>
bool SettleUntil(Condition done, std::chrono::milliseconds limit = 10s)
{
    const auto until = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < until) {
        // With true, a yield inside another yield returns quietly instead of raising an assertion.
        wxTheApp->Yield(true);
        // Runs the handlers of queued events even when the yield above returned at once.
        wxTheApp->ProcessPendingEvents();
        if (done())
            return true;
        // The pause leaves processor time to other threads instead of spinning through the whole
        // limit.
        std::this_thread::sleep_for(10ms);
    }
    return false;
}

// A picture window that is a preview or plays like the live output, drawing the video of
// its layers into itself (frames counted).
class MediaWindow : public CPreviewWnd, public IRenderTarget {
public:
    bool preview = true;
    bool liveOutput = false;
    // Atomic because tests read it without a lock while frames may be arriving.
    std::atomic<int> frames{0};
    // Handed out through GetDrawingLock and not taken by this class itself. The last frame has its
    // own mutex, so PresentFrame can be called with this one held without locking it twice.
    std::mutex drawing;
    std::mutex lastLock;
    // Shared ownership keeps the pixels alive for MiddleColour after the caller of PresentFrame
    // has let go of the frame.
    std::shared_ptr<const CVideoFrame> last;

    bool IsPreviewWindow() const override { return preview; }
    bool IsLiveOutputWindow() const override { return liveOutput; }
    IRenderTarget* GetRenderTarget() override { return this; }
    void GetRenderSize(LONG* w, LONG* h) override
    {
        *w = 640;
        *h = 360;
    }
    std::mutex* GetDrawingLock() override { return &drawing; }
    void PresentFrame(std::shared_ptr<const CVideoFrame> frame) override
    {
        // An empty frame is neither counted nor kept, so MiddleColour goes on answering from the
        // last real one.
        if (!frame)
            return;
        {
            std::lock_guard guard(lastLock);
            last = frame;
        }
        // Counted after the frame is stored: a test that sees the count rise finds that frame, or
        // a newer one, in last.
        ++frames;
    }
    // The colour (R, G, B) at the middle of the last frame drawn.
    bool MiddleColour(int& r, int& g, int& b)
    {
        // Held while the pixels are read, so that a new frame cannot replace and free the one
        // being looked at. On false the three colour values are left as they were.
        std::lock_guard guard(lastLock);
        if (!last || !last->HasPixels())
            return false;
        // Four bytes a pixel, measured by the frame's own size and not the window's. In a 320 by
        // 240 frame this is row 120, byte 160 * 4 = 640.
        const uint8_t* p = last->Row(last->height / 2) + size_t(last->width / 2) * 4;
        r = p[0];
        g = p[1];
        b = p[2];
        return true;
    }
};

// Everything set through the global functions in SetUp outlives a test, so TearDown puts it back
// before the windows go. The windows belong to m_frame and are destroyed with it.
class LayerMediaWnd : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The environment is set before the module is loaded, so it holds whether it is read at
        // load or later. The last argument, 1, replaces a value inherited from the shell.
        // GStreamer's fakesink throws the sound away, so no audio device is needed.
        setenv("CANTIVO_AUDIO_SINK", "fakesink", 1);
        setenv("CANTIVO_MEDIA_SYNC", "0", 1);
        setenv("CANTIVO_FAKE_CAPTURE_DEVICES", kFakeDevices, 1);
        s_folder = testsupport::MakeTempDir("layermediawnd");
        setenv("CANTIVO_COM_REGISTRY", (s_folder + "/registry.ini").c_str(), 1);
        s_clip = s_folder + "/clip.webm";
        ASSERT_TRUE(stagevidtest::MakeClip(s_clip, "ball", 100, 320, 240));
        void* module = dlopen(kModule.c_str(), RTLD_NOW);
        // RTLD_NOW resolves the symbols at once, so a missing one fails here with dlerror's text
        // and not in the middle of a test. The handle is not closed, because the registered
        // server's code must stay mapped while the tests run.
        ASSERT_NE(module, nullptr) << dlerror();
        auto reg = reinterpret_cast<StagevidRegisterServerFn>(dlsym(module, kStagevidRegisterName));
        ASSERT_TRUE(reg);
        ASSERT_EQ(reg(), S_OK);
    }
    // Other suites in the same process would otherwise inherit the fake cameras.
    static void TearDownTestSuite() { unsetenv("CANTIVO_FAKE_CAPTURE_DEVICES"); }

    void SetUp() override
    {
        MessageBoxTestMode::Enable(true);
        // The list of shown boxes is shared by the tests. Some expect exactly one entry or none,
        // so boxes left by an earlier test would count against them.
        MessageBoxTestMode::Clear();
        SetPresentCaptureDevices({wxS("Microsoft LifeCam Studio"), wxS("Hall Cam")});
        // The web page test works out its zoom from this width of 1280.
        SetMainOutputMetrics(1280, 720, 96, 96);
        // Gives the address of the device's owner slot, so the caller can both read and change the
        // owner. A null result means an unknown device; a slot holding null means a known device
        // that is free. Addresses of std::map elements stay valid when others are added.
        auto lookup = [this](const wxString& name) -> IMediaLayerOwner** {
            auto it = m_devices.find(name);
            return it == m_devices.end() ? nullptr : &it->second;
        };
        SetCaptureDeviceLookup(lookup);
        SetLayerCaptureDeviceLookup(lookup);
        m_frame = new wxFrame(nullptr, wxID_ANY, "layer media", wxPoint(0, 0), wxSize(1300, 400), wxBORDER_NONE);
        m_output = MakeWindow(false, wxPoint(0, 0));
        // Side by side without overlap: the output covers 0 to 640, the preview 650 to 1290,
        // within the frame's 1300.
        m_preview = MakeWindow(true, wxPoint(650, 0));
        m_frame->Show();
        YieldRounds(10);
        // Repositioned only after the frame is shown and its events have been handled, so the
        // places are worked out from settled sizes.
        m_output->Reposition();
        m_preview->Reposition();
    }
    void TearDown() override
    {
        // The MIDI owner may be one of this test's windows, so the pointer is dropped before they
        // are destroyed.
        SetMidiOwner(nullptr);
        // The lookups capture this fixture and must not be called once it is gone.
        SetCaptureDeviceLookup(nullptr);
        SetLayerCaptureDeviceLookup(nullptr);
        SetPresentCaptureDevices({});
        SetMainOutputMetrics(800, 600, 96, 96);
        m_frame->Hide();
        m_frame->Destroy();
        // wxWidgets deletes a destroyed frame later, from the event loop. These rounds let that
        // happen before the next test makes its own.
        YieldRounds(5);
    }
    MediaWindow* MakeWindow(bool preview, wxPoint at)
    {
        auto* window = new MediaWindow;
        // The flags are set before the window is created, so that virtual questions asked during
        // creation already get the right answer.
        window->preview = preview;
        window->liveOutput = !preview;
        // EXPECT and not ASSERT: googletest's ASSERT macros return without a value, which a
        // function returning a pointer cannot do.
        EXPECT_TRUE(window->CreatePreviewWindow(wxRect(at, wxSize(640, 360)), m_frame));
        return window;
    }
    static CMediaData Video(const wxString& path, int layer)
    {
        CMediaData media(layer);
        media.SourceType = kSourceFile;
        media.Path = path;
        media.MediaTypeFlags = kMediaVideo;
        return media;
    }
    // The layer stored here is the background, but the slot that opens is the index given to
    // OpenLayerMedia. The camera still test opens such a device as layer 1.
    static CMediaData Device(const wxString& name)
    {
        CMediaData media(kLayerBackground);
        media.SourceType = kSourceCapture;
        media.Path = name;
        return media;
    }

    // Made once and shared by the suite. Tests write their own files into the folder under
    // different names.
    static inline std::string s_folder, s_clip;
    // Both devices start free. The names must match those in kFakeDevices and
    // SetPresentCaptureDevices, since they are looked up by name.
    std::map<wxString, IMediaLayerOwner*> m_devices{{wxS("Microsoft LifeCam Studio"), nullptr},
                                                    {wxS("Hall Cam"), nullptr}};
    wxFrame* m_frame = nullptr;
    MediaWindow* m_output = nullptr;
    MediaWindow* m_preview = nullptr;
};

TEST_F(LayerMediaWnd, AMediumThatDoesNotOpenShowsTheBoxAndTheOtherLayersGoOn)
{
    CMediaData background = Video(s_clip, kLayerBackground);
    ASSERT_TRUE(m_output->OpenLayerMedia(background, 0, nullptr, 0, 0));
    // Opening writes the clip's size back into the media data; 320 by 240 is what MakeClip was
    // given.
    EXPECT_EQ(background.sizeX, 320);
    EXPECT_EQ(background.sizeY, 240);
    CMotionManager* layer = m_output->GetLayer(0);
    layer->Play(0);
    // The background must be seen running before the failed open, or the later check could not
    // tell that it went on.
    ASSERT_TRUE(SettleUntil([&] { return m_output->frames > 3; }));

    const wxString missing = wxString::FromUTF8(s_folder + "/gone.webm");
    CMediaData foreground = Video(missing, kLayerForeground);
    EXPECT_FALSE(m_output->OpenLayerMedia(foreground, 1, layer, 0, 0));
    // ASSERT, since the next check reads entry 0.
    ASSERT_EQ(MessageBoxTestMode::Shown().size(), 1u);
    EXPECT_EQ(MessageBoxTestMode::Shown()[0].text,
              wxS("File ") + missing + wxS(" cannot be loaded.\r\nFile not found."));

    // The background plays on.
    EXPECT_TRUE(layer->GetHandle()->IsVideoLoaded(0));
    // The count is taken after the failure, so only frames drawn since then can pass: from 10, it
    // waits for 14.
    const int before = m_output->frames;
    EXPECT_TRUE(SettleUntil([&] { return m_output->frames > before + 3; }));
    // State 2 is playing; a paused preview reports 1.
    EXPECT_EQ(layer->GetHandle()->GetPlaybackState(0), 2);

    // Asked not to, it says nothing.
    MessageBoxTestMode::Clear();
    // The flag silences only the box. The open still returns false.
    EXPECT_FALSE(m_output->OpenLayerMedia(foreground, 1, layer, LAYER_OPEN_NO_ERROR_BOX, 0));
    EXPECT_TRUE(MessageBoxTestMode::Shown().empty());
}

TEST_F(LayerMediaWnd, AHostedForegroundPlaysInSlotOneOfTheBackgroundsControl)
{
    CMediaData background = Video(s_clip, kLayerBackground);
    ASSERT_TRUE(m_output->OpenLayerMedia(background, 0, nullptr, 0, 0));
    CMotionManager* host = m_output->GetLayer(0);
    // Differs from the foreground's 400, so a value written to the wrong layer would show.
    host->m_playFrom = 250;
    CMediaData foreground = Video(s_clip, kLayerForeground);
    foreground.PlayFrom = 400;
    // Passing the background's layer as host makes the foreground follow it instead of making its
    // own control.
    ASSERT_TRUE(m_output->OpenLayerMedia(foreground, 1, host, 0, 0));
    CMotionManager* fg = m_output->GetLayer(1);
    EXPECT_EQ(fg->m_pFollow, host);
    EXPECT_TRUE(host->GetHandle()->IsVideoLoaded(1));
    EXPECT_FALSE(fg->GetHandle()->HasControl()) << "no control of its own";
    EXPECT_EQ(fg->m_playFrom, 400);
    EXPECT_EQ(host->m_playFrom, 250) << "the host keeps its own values";
    fg->Play(0);
    // The foreground is told to play, but its state is read from the host's slot 1, where its
    // video is loaded.
    EXPECT_TRUE(SettleUntil([&] { return host->GetHandle()->GetPlaybackState(1) == 2; }));
    // Closing the foreground must undo the link and empty slot 1, leaving the host's slot 0
    // loaded.
    m_output->CloseLayer(1);
    EXPECT_EQ(fg->m_pFollow, nullptr);
    EXPECT_FALSE(host->GetHandle()->IsVideoLoaded(1));
    EXPECT_TRUE(host->GetHandle()->IsVideoLoaded(0));
}

TEST_F(LayerMediaWnd, APreviewShowsTheVideoPausedOnItsStart)
{
    CMediaData background = Video(s_clip, kLayerBackground);
    background.PlayFrom = 1000;
    background.PlayTo = 1500;
    ASSERT_TRUE(m_preview->OpenLayerMedia(background, 0, nullptr, 0, 0));
    CMotionManager* layer = m_preview->GetLayer(0);
    CMediaHandle* handle = layer->GetHandle();
    EXPECT_EQ(handle->GetPlaybackState(0), 1) << "paused";
    EXPECT_NEAR(handle->GetPosition(0), 1000, 100) << "at play-from";
    // The range 1000 to 1500 is not kept in the layer, which runs from 0 to the clip's length.
    // Only the position still shows the 1000.
    EXPECT_EQ(layer->m_playFrom, 0);
    EXPECT_EQ(layer->m_playTo, handle->GetClipLength(0)) << "play-to is the clip length";
    EXPECT_FALSE(handle->IsMuted(0));
}

TEST_F(LayerMediaWnd, ADeviceTheOutputShowsIsBusyForAPreview)
{
    CMediaData media = Device(wxS("Hall Cam"));
    ASSERT_TRUE(m_output->OpenLayerMedia(media, 0, nullptr, 0, 0));
    // Opening a device writes the window into the owner slot, which is how the preview can find it
    // taken.
    EXPECT_EQ(m_devices[wxS("Hall Cam")], m_output);
    EXPECT_TRUE(m_output->GetLayer(0)->GetHandle()->IsVideoLoaded(0));

    CMediaData same = Device(wxS("Hall Cam"));
    // Opening succeeds although the device is busy: the layer counts as live capture, only without
    // a picture.
    ASSERT_TRUE(m_preview->OpenLayerMedia(same, 0, nullptr, 0, 0));
    CMotionManager* previewLayer = m_preview->GetLayer(0);
    EXPECT_TRUE(previewLayer->IsLiveCapture());
    // No control at all is as good as a control with nothing in slot 0. The order matters, as the
    // slot is asked about only when a control exists.
    EXPECT_FALSE(previewLayer->GetHandle()->HasControl() && previewLayer->GetHandle()->IsVideoLoaded(0))
        << "no picture of a device the output uses";
    // The preview's attempt must not take over the slot.
    EXPECT_EQ(m_devices[wxS("Hall Cam")], m_output);

    // Closing the output's layer frees the device.
    m_output->CloseLayer(0);
    EXPECT_EQ(m_devices[wxS("Hall Cam")], nullptr);
}

TEST_F(LayerMediaWnd, ALiveInputLayerAsTheSelectorMakesItShowsTheCamerasPicture)
{
    // A live-input layer, as the live-input selector writes it.
    CMediaData media(kLayerBackground);
    // The selector's owner writes into media itself, so the description and the open below use
    // what it filled in.
    CMediaDataSelectorOwner owner(media);
    owner.SetLayerMediaFile(wxS("Hall Cam"), wxString());
    ASSERT_EQ(media.GetSourceDescription(), "Capture://Hall Cam");
    ASSERT_TRUE(m_output->OpenLayerMedia(media, 0, nullptr, 0, 0));
    m_output->GetLayer(0)->Play(0);
    // The fake camera's picture is plain blue.
    int r = 0, g = 0, b = 0;
    // Limits instead of exact values leave room for colour conversion. On a timeout the message
    // prints the last colour read.
    EXPECT_TRUE(SettleUntil([&] { return m_output->MiddleColour(r, g, b) && b > 200 && g < 60 && r < 60; }))
        << r << " " << g << " " << b;
    m_output->CloseLayer(0);
}

TEST_F(LayerMediaWnd, ACameraStillIsThePictureOfTheWindowThatShowsItWhichRunsOn)
{
    // The stills made here are kept on disk, so they go into the test's own folder.
    SetThumbnailRootFolder(wxString::FromUTF8(s_folder + "/thumbs"));
    struct Case {
        bool output;
        int layer;
        const char* device;
        int channel;   // the camera's colour: 0 red, 2 blue
        int width;     // of the still
    } const cases[] = {
        {true, 0, "Hall Cam", 2, 0},
        // A special webcam's still is full HD.
        {false, 1, "Microsoft LifeCam Studio", 0, 1920},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.device);
        MediaWindow* window = c.output ? m_output : m_preview;
        CMediaData media = Device(c.device);
        ASSERT_TRUE(window->OpenLayerMedia(media, c.layer, nullptr, 0, 0));
        ASSERT_EQ(m_devices[c.device], window);
        CMotionManager* layer = window->GetLayer(c.layer);
        layer->Play(0);
        int rgb[3] = {0, 0, 0};
        // Waits for the camera's colour, so the window has a real frame before the still is asked
        // for.
        ASSERT_TRUE(SettleUntil([&] { return window->MiddleColour(rgb[0], rgb[1], rgb[2]) && rgb[c.channel] > 200; }));
        // The window holds the device: no second opening of it could give a picture.
        SetPresentCaptureDevices({});

        CMediaData data = Device(c.device);
        // Cleared so that the check below can see the mark being set.
        data.PiconMark = 0;
        CRgbaPicture still;
        RenderVideoStill(still, data.Path, data);
        ASSERT_TRUE(still.IsOk());
        // A width of 0 in the table means that no exact width is expected, only that it is not
        // 100.
        if (c.width)
            EXPECT_EQ(still.GetWidth(), c.width);
        else
            EXPECT_NE(still.GetWidth(), 100);
        const uint8_t* middle = still.Pixel(still.GetWidth() / 2, still.GetHeight() / 2);
        EXPECT_GT(middle[c.channel], 200);
        // Green is low in both cases, as one camera is red and the other blue, so one check serves
        // both.
        EXPECT_LT(middle[1], 60);
        EXPECT_NE(data.PiconMark, 0) << "kept as the device's still";
        EXPECT_EQ(layer->GetHandle()->GetPlaybackState(c.layer), 2) << "the camera runs on";
        const int before = window->frames;
        EXPECT_TRUE(SettleUntil([&] { return window->frames > before + 3; }));

        // Put back before the next round, which opens the other camera.
        SetPresentCaptureDevices({wxS("Microsoft LifeCam Studio"), wxS("Hall Cam")});
        window->CloseLayer(c.layer);
    }
}

TEST_F(LayerMediaWnd, SpecialWebcamsAreFullHd)
{
    for (const char* name : {"Microsoft LifeCam Studio", "Hall Cam"}) {
        CMediaData media = Device(name);
        ASSERT_TRUE(m_output->OpenLayerMedia(media, 0, nullptr, 0, 0)) << name;
        const bool special = std::string(name) == "Microsoft LifeCam Studio";
        if (special) {
            EXPECT_EQ(media.sizeX, 1920);
            EXPECT_EQ(media.sizeY, 1080);
        } else {
            // Whatever the control reports for it.
            EXPECT_NE(media.sizeX, 1920);
            EXPECT_NE(media.sizeY, 1080);
        }
        // Layer 0 is used for both names, so each device is closed before the next is opened.
        m_output->CloseLayer(0);
    }
}

TEST_F(LayerMediaWnd, MidiStaysWithTheOutputAndTheOwnerIsToldToLetGo)
{
    const wxString midi = wxString::FromUTF8(s_folder + "/hymn.mid");
    {
        // The inner block closes the file, so its content is on disk before it is opened as media.
        wxFile file(midi, wxFile::write);
        file.Write("MThd");
    }
    CMediaData media(kLayerSoundtrack);
    media.SourceType = kSourceFile;
    media.Path = midi;
    media.MediaTypeFlags = kMediaSound;
    // Ownership is set directly, without playing anything. The preview's open must then fail and
    // leave the owner unchanged.
    SetMidiOwner(m_output);
    EXPECT_FALSE(m_preview->OpenSoundtrack(media, CLayerKey{}));
    EXPECT_EQ(GetMidiOwner(), m_output);
}

TEST_F(LayerMediaWnd, FlashOpensTheMissingPlayerContainerAtItsPlace)
{
    CMediaData media(kLayerForeground);
    media.SourceType = kSourceFile;
    // The test does not create this file: the container has to open without its movie, which is
    // also why play-to ends at 0.
    media.Path = wxString::FromUTF8(s_folder + "/movie.swf");
    media.MediaTypeFlags = kMediaFlash;
    media.PlayTo = 1;
    media.PlayTimes = 2;
    ASSERT_TRUE(m_output->ShowFlashLayer(media, 1, 0, 0));
    CMotionManager* layer = m_output->GetLayer(1);
    // The layer holds a general window pointer; the cast gives null if it is not the Flash
    // container.
    auto* player = dynamic_cast<CFlashWnd*>(layer->m_playerWindow);
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->GetParent(), m_output);
    EXPECT_EQ(player->GetMoviePath(), media.Path);
    EXPECT_EQ(player->GetRect(), m_output->GetPictureRect());
    EXPECT_TRUE(player->IsRangeMode()) << "the output plays the frame range";
    EXPECT_EQ(media.PlayTo, 0) << "a short play-to becomes the movie's frame count";

    // Only moved when asked to reposition; other sources are not shown.
    player->SetSize(wxRect(1, 1, 10, 10));
    ASSERT_TRUE(m_output->ShowFlashLayer(media, 1, LAYER_OPEN_REPOSITION_VIEWS, 0));
    EXPECT_EQ(layer->m_playerWindow, player);
    EXPECT_EQ(player->GetRect(), m_output->GetPictureRect());
    CMediaData web(kLayerForeground);
    web.SourceType = kSourceWeb;
    EXPECT_FALSE(m_output->ShowFlashLayer(web, 1, 0, 0));
    m_output->ClosePlayerWindow(1);
    EXPECT_EQ(layer->m_playerWindow, nullptr);
}

TEST_F(LayerMediaWnd, PdfViewsAreInsetAndOnlyEnabledInPreviews)
{
    const std::string pdf = s_folder + "/doc.pdf";
    ASSERT_TRUE(MakeTestPdf(pdf, {{400, 300, 1, 0, 0}, {400, 300, 0, 0, 1}}));
    CMediaData media(kLayerForeground);
    media.SourceType = kSourceFile;
    media.Path = wxString::FromUTF8(pdf);
    media.MediaTypeFlags = kMediaPdf;
    // The same document and page are opened in both kinds of window, so only the inset and the
    // enabled state may differ.
    for (MediaWindow* window : {m_preview, m_output}) {
        ASSERT_TRUE(window->ShowPdfLayer(media, 1, 0, 1, 0));
        CPDFView* view = window->GetPdfView(1, false);
        ASSERT_NE(view, nullptr);
        ASSERT_NE(view->GetWindow(), nullptr);
        wxRect expected = window->GetPictureRect();
        // Deflate takes 3 pixels from each side, so a 640 by 360 picture would leave 634 by 354
        // for the view.
        if (window->IsPreviewWindow())
            expected.Deflate(3);
        EXPECT_EQ(view->GetWindow()->GetRect(), expected);
        EXPECT_EQ(view->GetWindow()->IsEnabled(), window->IsPreviewWindow());
        ASSERT_TRUE(SettleUntil([&] { return view->GetWindow()->GetPage() == 2; })) << "page 1 counts from 0";
        window->ClosePdfView(1);
        // With false the view is only looked up, not made, so null shows that closing removed it.
        EXPECT_EQ(window->GetPdfView(1, false), nullptr);
    }

    // A document deep in folders opens whatever the length of its path.
    std::string deep = s_folder;
    // Each round adds 21 characters, or 22 from the eleventh on. From a 60-character folder,
    // twelve rounds give 314. The length comes from depth, as each single name stays short.
    for (int i = 0; deep.size() < 300; ++i) {
        deep += "/a-long-folder-name-" + std::to_string(i);
        // wxMkdir makes one level at a time, so every folder is created before the next is added
        // to the path.
        ASSERT_TRUE(wxMkdir(wxString::FromUTF8(deep)));
    }
    const std::string far = deep + "/doc.pdf";
    ASSERT_TRUE(MakeTestPdf(far, {{400, 300, 1, 0, 0}}));
    media.Path = wxString::FromUTF8(far);
    ASSERT_TRUE(m_output->ShowPdfLayer(media, 1, 0, 0, 0));
    CPDFWnd* wnd = m_output->GetPdfView(1, false) ? m_output->GetPdfView(1, false)->GetWindow() : nullptr;
    ASSERT_NE(wnd, nullptr);
    // The document may still be loading when ShowPdfLayer returns, so the test waits for it before
    // reading the path.
    EXPECT_TRUE(SettleUntil([&] { return wnd->HasDocument(); }));
    EXPECT_EQ(wnd->GetDocumentPath(), media.Path);
    m_output->ClosePdfView(1);
}

TEST_F(LayerMediaWnd, TheWebPageIsZoomedToItsWidthAndHomeIsBlank)
{
    if (!CWebView::IsBackendAvailable())
        GTEST_SKIP() << "no web view backend";
    CMediaItem cue(CueTypeWeb);
    cue.Foreground.SourceType = kSourceWeb;
    cue.Foreground.Path = wxS("*Home");
    // Half of the picture's width.
    cue.Foreground.sizeX = 320;
    cue.Foreground.sizeY = 180;
    cue.Foreground.LayoutType2 = 0;
    ASSERT_TRUE(m_output->ShowWebLayer(cue, nullptr));
    CWebView* browser = FindWebBrowser(m_output);
    ASSERT_NE(browser, nullptr);
    EXPECT_EQ(browser->GetName(), wxS("WEB"));
    const int width = browser->GetSize().x;
    // The factor is the percentage divided by 100. The tolerance of 0.011 allows for one percent
    // of rounding.
    EXPECT_NEAR(browser->GetZoomFactor(), float(WebZoomPercent(width, 1280)) / 100.0f, 0.011f);
    EXPECT_LT(browser->GetZoomFactor(), 1.0f);
    EXPECT_EQ(browser->GetCurrentURL(), wxS("about:blank"));

    // One browser per window, moved; gone with the layer.
    ASSERT_TRUE(m_output->ShowWebLayer(cue, nullptr));
    int browsers = 0;
    // Counted among the children, because FindWebBrowser returns a single browser and would not
    // reveal a second.
    for (wxWindow* child : m_output->GetChildren())
        browsers += child->GetName() == wxS("WEB") ? 1 : 0;
    EXPECT_EQ(browsers, 1);
    m_output->DeleteWebLayer();
    // The browser's window may go only when events are handled, so it is looked for after a few
    // rounds.
    YieldRounds(3);
    EXPECT_EQ(FindWebBrowser(m_output), nullptr);
}

TEST_F(LayerMediaWnd, AFailingPageShowsTheBrowsersOwnPageAndTellsTheOwner)
{
    if (!CWebView::IsBackendAvailable())
        GTEST_SKIP() << "no web view backend";
    // A port nothing listens on (one the engine does not refuse outright).
    CMediaItem cue(CueTypeWeb);
    cue.Foreground.SourceType = kSourceWeb;
    cue.Foreground.Path = wxS("http://127.0.0.1:47913/");
    // A separate window hears the error event. It sits at y 380, below the 360-high pictures, and
    // goes with the frame.
    auto* owner = new wxWindow(m_frame, wxID_ANY, wxPoint(0, 380), wxSize(10, 10));
    int errors = 0;
    owner->Bind(EVT_WEB_ERROR, [&](CWebViewEvent&) { ++errors; });

    ASSERT_TRUE(m_output->ShowWebLayer(cue, owner));
    EXPECT_TRUE(SettleUntil([&] { return errors > 0; })) << "the owner hears of the failure";
    CWebView* browser = FindWebBrowser(m_output);
    ASSERT_NE(browser, nullptr);
    EXPECT_TRUE(browser->IsShown());
    // Relies on SetUp having cleared the recorded boxes.
    EXPECT_TRUE(MessageBoxTestMode::Shown().empty()) << "no box of our own";
}

TEST_F(LayerMediaWnd, APagesScriptDialogsNeverShowAndItsScriptGoesOn)
{
    if (!CWebView::IsBackendAvailable())
        GTEST_SKIP() << "no web view backend";
    // An alert would stop the page's script until someone answered it on the output.
    const wxString page = wxFileName::CreateTempFileName("alertpage") + ".html";
    {
        wxFile file(page, wxFile::write);
        ASSERT_TRUE(file.IsOpened());
        // The title is set after both dialogs, so it can read done only if alert and confirm have
        // each returned.
        file.Write("<html><body><script>alert('hello'); confirm('sure?'); document.title = 'done';"
                   "</script></body></html>");
    }
    CMediaItem cue(CueTypeWeb);
    cue.Foreground.SourceType = kSourceWeb;
    cue.Foreground.Path = wxS("file://") + page;
    ASSERT_TRUE(m_output->ShowWebLayer(cue, nullptr));
    CWebView* browser = FindWebBrowser(m_output);
    ASSERT_NE(browser, nullptr);
    EXPECT_TRUE(SettleUntil([&] { return browser->GetCurrentTitle() == wxS("done"); }));
    m_output->DeleteWebLayer();
    YieldRounds(3);
    // Removed only after the browser showing it has been deleted.
    wxRemoveFile(page);
}

} // namespace
