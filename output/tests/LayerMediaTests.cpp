/*
 * Checks how a media layer is opened into a preview or the live output, without a real player. A
 * test fills a CMediaData and a CLayerOpenWindow, passes them to OpenLayerMediaInto or
 * OpenLayerSoundtrack, then reads back the strings the fake control recorded and the fields left
 * in the layer. SizedControl sits between the layer's handle and the fake, so that video sizes can
 * be scripted. Device owners, the MIDI owner, the DVD drives, the deck volumes and the message box
 * list are process-wide, so SetUp and TearDown must bring them back to a known state around the
 * tests.
 */
#include "output/LayerMedia.h"

#include "media/DvdDrives.h"
#include "media/MediaClassification.h"
#include "media/MediaData.h"
#include "media/MediaEnvironment.h"
#include "media/tests/FakeVideoControl.h"
#include "platform/MessageBox.h"

#include <gtest/gtest.h>

#include <wx/file.h>
#include <wx/filename.h>

#include <algorithm>
#include <deque>
#include <map>

namespace {

using Calls = std::vector<std::string>;

// The recording control, with video sizes answered from a queue (then 320 x 240): a
// capture device whose first picture is still empty answers 0 x 0.
class SizedControl final : public ICVOVideoplaybackControl, public ICVODvdNavigator {
public:
    // Holds a reference to the inner control for the wrapper's whole life and gives it back in the
    // destructor, so the raw pointers kept in Layer can be used while the wrapper lives.
    explicit SizedControl(CFakeVideoControl* inner) : fake(inner) { fake->AddRef(); }
    ~SizedControl() { fake->Release(); }
    CFakeVideoControl* fake;
    // Answers for the coming size queries, front first. A test must fill it before the layer is
    // opened, because the queries come during the open.
    std::deque<std::pair<LONG, LONG>> sizes;

    // The casts matter: the two interfaces are separate bases with their own addresses, and a
    // plain cast to IUnknown would be ambiguous. IUnknown is answered with the playback interface,
    // so repeated requests for it give the same pointer, as COM identity requires.
    HRESULT QueryInterface(REFIID iid, void** ppv) override
    {
        if (iid == IID_IUnknown || iid == IID_ICVOVideoplaybackControl)
            *ppv = static_cast<ICVOVideoplaybackControl*>(this);
        else if (iid == IID_ICVODvdNavigator)
            *ppv = static_cast<ICVODvdNavigator*>(this);
        else
            return *ppv = nullptr, E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return m_refs.Increment(); }
    ULONG Release() override
    {
        // The count is copied to a local because m_refs is part of the object and is gone after
        // the delete.
        const ULONG left = m_refs.Decrement();
        if (left == 0)
            delete this;
        return left;
    }
    HRESULT GetVideoClipDimension(LONG s, LONG* w, LONG* h) override
    {
        // A queued answer is used up by one query whatever the slot, and it does not reach the
        // fake. Once the queue is empty, the queries go to the fake again.
        if (sizes.empty())
            return fake->GetVideoClipDimension(s, w, h);
        *w = sizes.front().first;
        *h = sizes.front().second;
        sizes.pop_front();
        return S_OK;
    }
    // From here on the calls are handed to the fake with unchanged arguments, so what the tests
    // read is what the layer's handle sent.
    HRESULT AddRenderWindow(IRenderTarget* a, const RECT* b, ULONG c, ULONG d) override
    {
        return fake->AddRenderWindow(a, b, c, d);
    }
    HRESULT RemoveRenderWindow(IRenderTarget* a) override { return fake->RemoveRenderWindow(a); }
    HRESULT Run(LONG a, BSTR b, LONG c) override { return fake->Run(a, b, c); }
    HRESULT Play(LONG a, LONG b) override { return fake->Play(a, b); }
    HRESULT Stop(LONG a, LONG b) override { return fake->Stop(a, b); }
    HRESULT Pause(LONG a, LONG b) override { return fake->Pause(a, b); }
    HRESULT GetClipLength(LONG a, LONG* b) override { return fake->GetClipLength(a, b); }
    HRESULT SetPlaySpan(LONG a, LONG b, LONG c) override { return fake->SetPlaySpan(a, b, c); }
    HRESULT GetPlaybackState(LONG a, LONG* b) override { return fake->GetPlaybackState(a, b); }
    HRESULT GetPosition(LONG a, LONG* b) override { return fake->GetPosition(a, b); }
    HRESULT PutPosition(LONG a, LONG b) override { return fake->PutPosition(a, b); }
    HRESULT SetPicturePosition(LONG a, const RECT* b) override { return fake->SetPicturePosition(a, b); }
    HRESULT GetImageAt(LONG a, LONG b, BYTE** c) override { return fake->GetImageAt(a, b, c); }
    HRESULT GetVolume(LONG a, LONG* b) override { return fake->GetVolume(a, b); }
    HRESULT PutVolume(LONG a, LONG b, LONG c) override { return fake->PutVolume(a, b, c); }
    HRESULT SetPictureOnVideo(LONG a, LONG b, const BYTE* c, LONG d, ULONG e, const RECT* f, ULONG g, ULONG h) override
    {
        return fake->SetPictureOnVideo(a, b, c, d, e, f, g, h);
    }
    HRESULT SetBitmap(LONG a, LONG b, LONG c, LONG d, const BYTE* e, LONG f, BYTE g, VARIANT_BOOL h, ULONG i,
                      const RECT* j) override
    {
        return fake->SetBitmap(a, b, c, d, e, f, g, h, i, j);
    }
    HRESULT get_controlversion(BSTR* a) override { return fake->get_controlversion(a); }
    HRESULT get_fadeFinished(LONG* a) override { return fake->get_fadeFinished(a); }
    HRESULT GetMediaType(LONG a, LONG* b) override { return fake->GetMediaType(a, b); }
    HRESULT LoadAudioSource(BSTR a) override { return fake->LoadAudioSource(a); }
    HRESULT get_showForeground(LONG* a) override { return fake->get_showForeground(a); }
    HRESULT put_showForeground(LONG a) override { return fake->put_showForeground(a); }
    HRESULT PreLoadSource(LONG a, BSTR b) override { return fake->PreLoadSource(a, b); }
    HRESULT RepaintVideo(void* a) override { return fake->RepaintVideo(a); }
    // Answered here without reaching the fake, as are ProcessWindowResize and DeleteStaticSource,
    // so a test cannot find these calls among the recorded ones.
    HRESULT DisplayModeChanged() override { return S_OK; }
    HRESULT ProcessWindowResize() override { return S_OK; }
    HRESULT Close(LONG a) override { return fake->Close(a); }
    HRESULT NewSource() override { return fake->NewSource(); }
    HRESULT DeleteStaticSource() override { return S_OK; }
    HRESULT PlayTitle(LONG a, LONG b, LONG c, LONG d) override { return fake->PlayTitle(a, b, c, d); }
    HRESULT GetCurrentBookmark(BSTR* a) override { return fake->GetCurrentBookmark(a); }
    HRESULT GoToBookmark(LONG a, BSTR b) override { return fake->GoToBookmark(a, b); }

private:
    ComRefCount m_refs;
};

// Stands for a window that owns a layer. The tests compare its address to see who holds a device
// or the MIDI output, so the object must outlive the open. The two flags are independent: a live
// output needs preview switched off as well as live switched on.
class FakeWindow final : public IMediaLayerOwner {
public:
    bool preview = true;
    bool live = false;
    bool IsPreviewWindow() const override { return preview; }
    bool IsLiveOutputWindow() const override { return live; }
    bool GetStillFlash() const override { return false; }
    void SetStillFlash(bool) override {}
    wxEvtHandler* GetParentHandler() override { return nullptr; }
};

// A layer whose handle drives a recording control.
struct Layer {
    CMotionManager layer;
    // Must stay declared before sized, since members are initialised in declaration order and
    // sized takes this pointer in its own initialiser.
    CFakeVideoControl* control = new CFakeVideoControl;
    SizedControl* sized = new SizedControl(control);
    Layer() { layer.GetHandle()->AttachControl(ComPtr<ICVOVideoplaybackControl>(sized)); }
    Calls Take() { return control->Take(); }
};

// One drive that always holds a disc labelled MOVIE. A medium's path has to begin with this
// drive's name and end with this label to match it, as in /dev/sr0/VIDEO_TS/MOVIE.
class OneDrive final : public IDvdDriveSystem {
public:
    std::vector<wxString> ListOpticalDrives() override { return {wxS("/dev/sr0")}; }
    bool HasVideoDvd(const wxString&) override { return true; }
    bool ReadLabel(const wxString&, wxString& label) override { return label = wxS("MOVIE"), true; }
    wxString MountPoint(const wxString&) override { return {}; }
};

// Compares whole strings, so the slot number and the arguments must match too. A negative check
// therefore rules out just that exact call: the same method with other arguments would go
// unnoticed.
bool Has(const Calls& calls, const std::string& call)
{
    return std::find(calls.begin(), calls.end(), call) != calls.end();
}

// Where `call` stands in the calls (calls.size() when absent).
size_t IndexOf(const Calls& calls, const std::string& call)
{
    // Absent calls sort behind the present ones. A less-than check thus fails if its left call is
    // missing, but passes if its right call is missing, so the right one needs a check of its own.
    return size_t(std::find(calls.begin(), calls.end(), call) - calls.begin());
}

class LayerMediaTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // In test mode the boxes are collected for Shown() instead of waiting for a click. The
        // list outlives a single test, hence the Clear.
        MessageBoxTestMode::Enable(true);
        MessageBoxTestMode::Clear();
        // CreateTempFileName also creates an empty file of that name, which has to go before a
        // directory can take its place.
        m_dir = wxFileName::CreateTempFileName(wxS("layermedia"));
        wxRemoveFile(m_dir);
        wxFileName::Mkdir(m_dir);
        clip = m_dir + wxS("/clip.mp4");
        // The text is no valid video, yet the tests open it: the file has to exist, and the type
        // comes from MediaTypeFlags. The temporary wxFile is closed at the end of the statement,
        // so the content is on disk before a test begins.
        wxFile(clip, wxFile::write).Write("not a real clip");
        // Hands out the address of the owner entry in the map, so the opening code can read who
        // shows a device and also change it. A name that is not in the map gives null, which is
        // different from an entry holding null: that is a known device nobody shows.
        SetLayerCaptureDeviceLookup([this](const wxString& name) -> IMediaLayerOwner** {
            auto it = devices.find(name);
            return it == devices.end() ? nullptr : &it->second;
        });
        // These names must agree with the keys of devices, which answers the owner lookup.
        SetPresentCaptureDevices({wxS("Cam A"), wxS("Microsoft LifeCam Studio")});
        SetMidiOwner(nullptr);
        output.preview = false;
        output.live = true;
        window.owner = &preview;
        // Places the picture at (10,20) in the size found for the medium, so the size can be read
        // from the recorded position: 320 x 240 gives 10,20,330,260.
        window.videoRect = [](const CMediaData& m) { return RECT{10, 20, 10 + m.sizeX, 20 + m.sizeY}; };
        window.pictureBitmap = RECT{0, 0, 640, 360};
    }
    void TearDown() override
    {
        // The lookup captured this fixture, and a test may have registered the address of a local
        // drive, so neither may stay installed once the test is over.
        SetLayerCaptureDeviceLookup(nullptr);
        SetPresentCaptureDevices({});
        SetAudioDeckVolumeLookup(nullptr);
        SetMidiOwner(nullptr);
        SetDvdDriveSystem(nullptr);
        wxFileName::Rmdir(m_dir, wxPATH_RMDIR_RECURSIVE);
    }
    CMediaData Video(const wxString& path, int layer = kLayerForeground)
    {
        CMediaData m(layer);
        m.SourceType = kSourceFile;
        m.Path = path;
        m.MediaTypeFlags = kMediaVideo;
        return m;
    }
    CMediaData Device(const wxString& name)
    {
        CMediaData m(kLayerBackground);
        m.SourceType = kSourceCapture;
        m.Path = name;
        return m;
    }
    // Copies window as it is at the time of the call and changes only the owner. Callbacks set on
    // window later do not reach a copy made earlier.
    CLayerOpenWindow LiveWindow()
    {
        CLayerOpenWindow w = window;
        w.owner = &output;
        return w;
    }

    wxString m_dir;
    wxString clip;
    // A null owner means that no window shows the device yet.
    std::map<wxString, IMediaLayerOwner*> devices{{wxS("Cam A"), nullptr}, {wxS("Microsoft LifeCam Studio"), nullptr}};
    FakeWindow preview;
    FakeWindow output;
    CLayerOpenWindow window;
};

// Slot 1 with a host: the foreground has no player of its own here, and its commands run through
// the host's control.
TEST_F(LayerMediaTest, HostedForegroundPlaysInSlotOneOfTheHostAndLeavesTheHostAsItWas)
{
    Layer host, fg;
    // The host's fields get distinct values that the foreground medium does not use, so a value
    // overwritten and not put back during the open shows up below.
    host.layer.m_playFrom = 111;
    host.layer.m_playTo = 222;
    host.layer.m_startBookmark = wxS("abcd");
    host.layer.m_mediaName = wxS("background.mp4");
    host.layer.m_clipLength = 333;
    host.layer.m_rcVideo = RECT{1, 2, 3, 4};
    host.layer.m_liveCapture = 0;
    CMediaData media = Video(clip);
    media.PlayFrom = 500;
    media.PlayTo = 1500;
    CLayerOpenWindow live = LiveWindow();

    ASSERT_TRUE(OpenLayerMediaInto(fg.layer, live, 1, &host.layer, nullptr, media, 0, 7));
    const Calls calls = host.Take();
    EXPECT_TRUE(Has(calls, "PreLoadSource(1," + std::string(clip.utf8_str()) + ")"));
    EXPECT_TRUE(fg.Take().empty()) << "the foreground's own control stays untouched";
    EXPECT_EQ(fg.layer.m_pFollow, &host.layer);
    EXPECT_EQ(fg.layer.m_mediaName, clip);
    EXPECT_EQ(fg.layer.m_playFrom, 500);
    EXPECT_EQ(fg.layer.m_playTo, 1500);
    EXPECT_EQ(host.layer.m_playFrom, 111);
    EXPECT_EQ(host.layer.m_playTo, 222);
    EXPECT_EQ(host.layer.m_startBookmark, wxS("abcd"));
    EXPECT_EQ(host.layer.m_mediaName, wxS("background.mp4"));
    EXPECT_EQ(host.layer.m_clipLength, 333);
    EXPECT_EQ(host.layer.m_rcVideo.right, 3);
    // The size is written back into the caller's medium; 320 x 240 is what the fake reports.
    EXPECT_EQ(media.sizeX, 320);
    EXPECT_EQ(media.sizeY, 240);
}

TEST_F(LayerMediaTest, PreviewPausesOnTheFirstPictureMutedDuringTheLoad)
{
    Layer host, fg;
    CMediaData media = Video(clip);
    media.PlayFrom = 700;
    media.PlayTo = 900;
    media.SoundVolume = 3;
    ASSERT_TRUE(OpenLayerMediaInto(fg.layer, window, 1, &host.layer, nullptr, media, 0, 0));
    const Calls calls = host.Take();
    const size_t muted = IndexOf(calls, "PutVolume(1,-10000,0)");
    const size_t paused = IndexOf(calls, "Pause(1,-1)");
    // Needed before the order check: a missing pause would have the index calls.size(), and the
    // comparison of the two would then pass for the wrong reason.
    ASSERT_LT(muted, calls.size());
    ASSERT_LT(paused, calls.size());
    EXPECT_LT(muted, paused);
    // Proves both presence and order, because a missing seek would have an index above that of the
    // pause.
    EXPECT_LT(IndexOf(calls, "PutPosition(1,700)"), paused);
    EXPECT_TRUE(Has(calls, "PutVolume(1,0,0)")) << "un-muted afterwards";
    EXPECT_FALSE(Has(calls, "Play(1,0)"));
    EXPECT_FALSE(Has(calls, "SetPlaySpan(1,700,900)")) << "a preview keeps no play range";
    // PlayFrom 700 served for the seek alone. The layer itself keeps 0 to 2000, the latter being
    // the fake's clip length.
    EXPECT_EQ(fg.layer.m_playFrom, 0);
    EXPECT_EQ(fg.layer.m_playTo, 2000) << "play-to is the clip length";
}

TEST_F(LayerMediaTest, LiveOutputLoopsEndlesslyAndSetsTheSpanOnlyForARealRange)
{
    // A span is real when its end lies after its start: 800 to 1500 is set, while 1500 to 800, 0
    // to 0 and 0 to -1 are not.
    struct Case {
        int from, to;
        bool span;
    } cases[] = {{0, 0, false}, {0, 1500, true}, {800, 1500, true}, {1500, 800, false}, {0, -1, false}};
    for (const Case& c : cases) {
        Layer bg;
        CMediaData media = Video(clip, kLayerBackground);
        media.PlayFrom = c.from;
        media.PlayTo = c.to;
        CLayerOpenWindow live = LiveWindow();
        ASSERT_TRUE(OpenLayerMediaInto(bg.layer, live, 0, nullptr, nullptr, media, 0, 0));
        const Calls calls = bg.Take();
        const std::string span = "SetPlaySpan(0," + std::to_string(c.from) + "," + std::to_string(c.to) + ")";
        EXPECT_EQ(Has(calls, span), c.span) << c.from << "-" << c.to;
        EXPECT_FALSE(Has(calls, "Pause(0,-1)"));
        // Marks that span nothing play, and count, to the clip's end.
        EXPECT_EQ(bg.layer.m_playTo, c.span ? c.to : bg.layer.m_clipLength);
        // Without this, the comparison above could pass with both values at zero.
        EXPECT_GT(bg.layer.m_clipLength, 0);
    }
}

// The open reports success even though nothing reaches the control: for a preview, a device held
// by the live output is an expected state and not an error.
TEST_F(LayerMediaTest, ADeviceTheLiveOutputShowsLeavesAPreviewEmpty)
{
    devices[wxS("Cam A")] = &output;
    Layer bg;
    CMediaData media = Device(wxS("Cam A"));
    ASSERT_TRUE(OpenLayerMediaInto(bg.layer, window, 0, nullptr, nullptr, media, 0, 0));
    const Calls calls = bg.Take();
    EXPECT_TRUE(calls.empty()) << "nothing is loaded";
    // The layer is still marked as live capture, although no picture was loaded.
    EXPECT_EQ(bg.layer.m_liveCapture, 1);
    EXPECT_EQ(devices[wxS("Cam A")], &output) << "the output keeps the device";

    // The live output itself loads it without a second render window.
    Layer out;
    CLayerOpenWindow live = LiveWindow();
    // Here the holder and the asking window are the same, so the ownership that kept the preview
    // empty does not stand in the way.
    ASSERT_TRUE(OpenLayerMediaInto(out.layer, live, 0, nullptr, nullptr, media, 0, 0));
    const Calls own = out.Take();
    EXPECT_FALSE(Has(own, "AddRenderWindow(0)"));
    EXPECT_TRUE(Has(own, "PreLoadSource(0,Capture://Cam A)"));
}

TEST_F(LayerMediaTest, ADeviceAnotherPreviewShowsMovesToThisWindow)
{
    FakeWindow other;
    devices[wxS("Cam A")] = &other;
    Layer bg;
    // The leading star is part of the stored name but not of the device: owner lookup and source
    // string both use Cam A. The audio input follows the name in the source string after a line
    // feed.
    CMediaData media = Device(wxS("*Cam A"));
    media.AudioInputDevice = wxS("Mic");
    ASSERT_TRUE(OpenLayerMediaInto(bg.layer, window, 0, nullptr, nullptr, media, 0, 0));
    // The entry was &other before. Between previews the newest window wins, in contrast to a
    // device held by the live output.
    EXPECT_EQ(devices[wxS("Cam A")], &preview);
    EXPECT_EQ(bg.layer.m_liveCapture, 1);
    EXPECT_TRUE(Has(bg.Take(), "PreLoadSource(0,Capture://Cam A\nMic)"));
}

TEST_F(LayerMediaTest, ADeviceWithAnEmptyFirstPictureIsOpenedOnceMore)
{
    // With one 0 x 0 queued, the reopened device gets the fake's 320 x 240. With two, the second
    // picture is empty as well, and the open must still succeed without a third load.
    for (int emptyAnswers : {1, 2}) {
        Layer bg;
        for (int i = 0; i < emptyAnswers; ++i)
            bg.sized->sizes.push_back({0, 0});
        CMediaData media = Device(wxS("Cam A"));
        CLayerOpenWindow live = LiveWindow();
        ASSERT_TRUE(OpenLayerMediaInto(bg.layer, live, 0, nullptr, nullptr, media, 0, 0));
        const Calls calls = bg.Take();
        EXPECT_EQ(std::count(calls.begin(), calls.end(), "PreLoadSource(0,Capture://Cam A)"), 2)
            << emptyAnswers << " empty answers: one retry, not more";
        EXPECT_EQ(devices[wxS("Cam A")], &output) << "claimed again after the retry";
        // The output claimed the device in this pass. Freeing it lets the next pass begin from the
        // same state.
        devices[wxS("Cam A")] = nullptr;
    }
}

TEST_F(LayerMediaTest, SpecialWebcamsAreFullHdWhateverTheControlSays)
{
    for (const char* name : {"Microsoft LifeCam Studio", "Cam A"}) {
        Layer bg;
        CMediaData media = Device(name);
        CLayerOpenWindow live = LiveWindow();
        ASSERT_TRUE(OpenLayerMediaInto(bg.layer, live, 0, nullptr, nullptr, media, 0, 0));
        // The fake reports 320 x 240 for both names, so 1920 x 1080 can come only from the name.
        // The expected position follows from videoRect: 10 + 1920 = 1930 and 20 + 1080 = 1100.
        const bool special = std::string(name) != "Cam A";
        EXPECT_EQ(media.sizeX, special ? 1920 : 320) << name;
        EXPECT_EQ(media.sizeY, special ? 1080 : 240) << name;
        const char* placed = special ? "SetPicturePosition(0,10,20,1930,1100)" : "SetPicturePosition(0,10,20,330,260)";
        EXPECT_TRUE(Has(bg.Take(), placed));
    }
}

TEST_F(LayerMediaTest, AMediumThatDoesNotOpenShowsTheLoadErrorUnlessAskedNotTo)
{
    // Two of the failures are silent: one because the caller passed LAYER_OPEN_NO_ERROR_BOX, the
    // other because an empty name leaves no file to report. The open returns false in each case,
    // so a caller must look at the result and not wait for a box.
    struct Case {
        const char* what;
        wxString path;
        int typeFlags;
        uint32_t flags;
        wxString box; // empty: no box
    };
    const wxString missing = m_dir + wxS("/missing.mp4");
    const Case cases[] = {
        {"missing file", missing, kMediaVideo, 0,
         wxS("File ") + missing + wxS(" cannot be loaded.\r\nFile not found.")},
        {"missing file, no box", missing, kMediaVideo, LAYER_OPEN_NO_ERROR_BOX, wxString()},
        {"not a video", clip, kMediaImage, 0, wxS("File ") + clip + wxS(" cannot be loaded.\r\nInvalid file format.")},
        {"empty name", wxString(), kMediaVideo, 0, wxString()},
    };
    for (const Case& c : cases) {
        // Drops the box of the previous case, so the count of one below belongs to this case.
        MessageBoxTestMode::Clear();
        Layer fg;
        CMediaData media = Video(c.path);
        media.MediaTypeFlags = c.typeFlags;
        CLayerOpenWindow live = LiveWindow();
        EXPECT_FALSE(OpenLayerMediaInto(fg.layer, live, 1, nullptr, nullptr, media, c.flags, 0)) << c.what;
        if (c.box.empty()) {
            EXPECT_TRUE(MessageBoxTestMode::Shown().empty()) << c.what;
        } else {
            ASSERT_EQ(MessageBoxTestMode::Shown().size(), 1u) << c.what;
            EXPECT_EQ(MessageBoxTestMode::Shown()[0].text, c.box);
        }
    }
}

// The same medium is opened twice. The preview goes first and must leave the box list empty, so
// the single box counted at the end comes from the output.
TEST_F(LayerMediaTest, AnAbsentDiscIsQuietInAPreviewAndAnErrorInTheOutput)
{
    CMediaData media(kLayerBackground);
    media.SourceType = kSourceDvd;
    media.Path = wxS("E:\\VIDEO_TS\\NOTHERE");
    media.Duration = 60000;
    Layer inPreview;
    EXPECT_TRUE(OpenLayerMediaInto(inPreview.layer, window, 0, nullptr, nullptr, media, 0, 0));
    EXPECT_TRUE(MessageBoxTestMode::Shown().empty());
    Layer inOutput;
    CLayerOpenWindow live = LiveWindow();
    EXPECT_FALSE(OpenLayerMediaInto(inOutput.layer, live, 0, nullptr, nullptr, media, 0, 0));
    EXPECT_EQ(MessageBoxTestMode::Shown().size(), 1u);
}

TEST_F(LayerMediaTest, ABookmarkThatCannotBeRestoredStartsTheTitleAtPlayFrom)
{
    OneDrive drive;
    // The drive is registered before the open, as the disc has to be found before a bookmark can
    // be tried.
    SetDvdDriveSystem(&drive);
    for (HRESULT answer : {S_OK, E_FAIL}) {
        Layer bg;
        // Sets what the fake returns for GoToBookmark. Success needs no further start of the
        // title; failure makes the open fall back to DVDTitle, here 2.
        bg.control->bookmarkAnswer = answer;
        CMediaData media(kLayerBackground);
        media.SourceType = kSourceDvd;
        media.Path = wxS("/dev/sr0/VIDEO_TS/MOVIE");
        media.Duration = 60000;
        media.DVDTitle = 2;
        media.InBookmark = wxS("00010203");
        media.PlayFrom = 1000;
        media.PlayTo = 5000;
        CLayerOpenWindow live = LiveWindow();
        ASSERT_TRUE(OpenLayerMediaInto(bg.layer, live, 0, nullptr, nullptr, media, 0, 0));
        const Calls calls = bg.Take();
        EXPECT_TRUE(Has(calls, "GoToBookmark(0)"));
        EXPECT_EQ(Has(calls, "PlayTitle(0,2,0,0)"), FAILED(answer));
        if (FAILED(answer)) {
            // The title has to start before the seek to 1000, since starting it afterwards would
            // throw the position away.
            EXPECT_LT(IndexOf(calls, "PlayTitle(0,2,0,0)"), IndexOf(calls, "PutPosition(0,1000)"));
        }
    }
}

TEST_F(LayerMediaTest, DeckVolumeScalesTheSoundtrack)
{
    // The values fit level times 1000, scaled by the deck's percentage, minus 10000: level 10 at
    // 50 gives 5000 - 10000 = -5000, and level 7 unscaled gives -3000. A deck value of -1 means no
    // scaling, while 0 silences whatever the level is.
    EXPECT_EQ(SoundtrackVolume(10, 50), -5000);
    EXPECT_EQ(SoundtrackVolume(10, -1), 0);
    EXPECT_EQ(SoundtrackVolume(7, -1), -3000);
    EXPECT_EQ(SoundtrackVolume(0, 100), -10000);
    EXPECT_EQ(SoundtrackVolume(5, 0), -10000);

    SetAudioDeckVolumeLookup([](int deckId) { return deckId == 501700 ? 50 : -1; });
    Layer st;
    // Has to be set before the open, which looks the deck's volume up by this number. Other
    // numbers get -1 from the lookup above.
    st.layer.m_deckId = 501700;
    CMediaData media(kLayerSoundtrack);
    media.SourceType = kSourceFile;
    media.Path = clip;
    media.MediaTypeFlags = kMediaSound;
    CLayerOpenWindow live = LiveWindow();
    ASSERT_TRUE(OpenLayerSoundtrack(st.layer, live, media, CLayerKey{5, -1, nullptr}));
    const Calls calls = st.Take();
    // The handle hands the control half of the layer's value (its own scale).
    EXPECT_TRUE(Has(calls, "PutVolume(0,-2500,0)"));
    EXPECT_TRUE(Has(calls, "Play(0,0)"));
    EXPECT_EQ(st.layer.m_key.item, 5);
}

TEST_F(LayerMediaTest, APreviewSoundtrackIsLoadedButNotPlayed)
{
    Layer st;
    CMediaData media(kLayerSoundtrack);
    media.SourceType = kSourceFile;
    media.Path = clip;
    media.MediaTypeFlags = kMediaSound;
    media.PlayFrom = 100;
    media.PlayTo = 900;
    // The range 100 to 900 is given on purpose: the layer must end at the clip's length of 2000
    // and not at 900.
    ASSERT_TRUE(OpenLayerSoundtrack(st.layer, window, media, CLayerKey{}));
    const Calls calls = st.Take();
    EXPECT_TRUE(Has(calls, "LoadAudioSource(" + std::string(clip.utf8_str()) + ")"));
    EXPECT_FALSE(Has(calls, "Play(0,0)"));
    EXPECT_EQ(st.layer.m_playTo, 2000) << "no play range outside the live output";
}

TEST_F(LayerMediaTest, MidiIsRefusedToAPreviewWhileTheOutputPlaysIt)
{
    CMediaData media(kLayerSoundtrack);
    media.SourceType = kSourceFile;
    media.Path = m_dir + wxS("/hymn.mid");
    // The file has to exist, so that the refusal below comes from the MIDI owner and not from a
    // missing file.
    wxFile(media.Path, wxFile::write).Write("MThd");
    media.MediaTypeFlags = kMediaSound;
    std::vector<IMediaLayerOwner*> told;
    // Records which windows are told to give up their soundtrack.
    window.closeSoundtrackOf = [&](IMediaLayerOwner* o) { told.push_back(o); };

    // The output holds MIDI: the preview's open fails before a call reaches its control, nobody is
    // told to close, and the owner stays.
    SetMidiOwner(&output);
    Layer inPreview;
    EXPECT_FALSE(OpenLayerSoundtrack(inPreview.layer, window, media, CLayerKey{}));
    EXPECT_TRUE(inPreview.Take().empty());
    EXPECT_TRUE(told.empty());
    EXPECT_EQ(GetMidiOwner(), &output);

    // The output takes it from a preview.
    SetMidiOwner(&preview);
    Layer inOutput;
    CLayerOpenWindow live = LiveWindow();
    live.closeSoundtrackOf = window.closeSoundtrackOf;
    EXPECT_TRUE(OpenLayerSoundtrack(inOutput.layer, live, media, CLayerKey{}));
    // Exactly one window is told, the previous holder, and ownership has passed to the output by
    // the time the open returns.
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0], &preview);
    EXPECT_EQ(GetMidiOwner(), &output);
}

TEST(WebZoom, FollowsTheWidthAndNeverExceedsOneHundred)
{
    // The percentage is width over reference width: 960 of 1920 is 50, and 2400 would be 125 but
    // is held at 100. A reference width of 0 gives 100 instead of a division by zero.
    EXPECT_EQ(WebZoomPercent(960, 1920), 50);
    EXPECT_EQ(WebZoomPercent(1920, 1920), 100);
    EXPECT_EQ(WebZoomPercent(2400, 1920), 100);
    EXPECT_EQ(WebZoomPercent(5, 1920), 100) << "below 1 % is set back too";
    EXPECT_EQ(WebZoomPercent(640, 0), 100);
}

} // namespace
