/*
 * Drives the video control through its COM interface, as loaded from the built module, and then
 * the pipeline, the mixer and the bitmap code directly. The suite setup makes the media files,
 * loads and registers the module and installs a recorder for its message boxes; each control test
 * then gets a new control with an event sink attached. Control tests give it a render window
 * before loading and playing, and wait on the sink or poll the fade state for the outcome. Mixer
 * tests hand in frames from small hand-written sources and read the composed pixels back, so their
 * expected values can be worked out by arithmetic.
 */
#include "modules/stagevid/DibImage.h"
#include "modules/stagevid/StagevidInterfaces.h"
#include "modules/stagevid/VideoMixer.h"
#include "modules/stagevid/tests/StagevidTestMedia.h"

#include "platform/AtomicFile.h"
#include "testsupport/TestEnvironment.h"

#include <gst/gst.h>
#include <gtest/gtest.h>

#include <dlfcn.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <cstdlib>
#include <map>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

using stagevidtest::MakeClip;
using stagevidtest::RunProgram;

// Makes an Ogg/Vorbis file of about one second: audiotestsrc gives 1024 samples a buffer by
// default, and 47 * 1024 / 48000 is 1.003 s. The 500 ms audio fade has to fit inside that length.
bool MakeSound(const std::string& path)
{
    return RunProgram({"gst-launch-1.0", "-q", "-e", "audiotestsrc", "num-buffers=47", "!", "audio/x-raw,rate=48000",
                       "!", "audioconvert", "!", "vorbisenc", "!", "oggmux", "!", "filesink", "location=" + path});
}

// One note of a standard MIDI file, written by hand.
std::string TinyMidi()
{
    const unsigned char bytes[] = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 0, 96, 'M', 'T', 'r', 'k', 0, 0, 0, 12,
                                   0x00, 0x90, 60, 100, 0x60, 0x80, 60, 0, 0x00, 0xFF, 0x2F, 0x00, 0x00};
    // The length is passed because the bytes hold zeros, at which a plain C string would end. The
    // minus one drops the array's last zero byte, so 34 of the 35 bytes are returned.
    return std::string(reinterpret_cast<const char*>(bytes), sizeof bytes - 1);
}

// Texts of the message boxes the module asked for, in order. They are global because the presenter
// is a plain function pointer with no object to carry them; SetUp empties them, so a test sees
// only its own.
std::vector<std::string> g_boxes;
std::mutex g_boxLock;
// Stands in for a real message box: it notes the text and answers at once, so no test waits for a
// click. It takes g_boxLock, which is not recursive, so a test must not hold that lock across a
// call that may show a box.
int RecordBox(const char16_t* text, const char16_t*, unsigned)
{
    std::lock_guard lock(g_boxLock);
    g_boxes.push_back(std::string(StringFromBstr(text).utf8_str()));
    return 1;
}

// Receives the control's events and records the ends and errors under a lock, since they may come
// from another thread than the test's. The other events are accepted and dropped.
class EventSink final : public _ICVOVideoplaybackControlEvents {
public:
    HRESULT QueryInterface(REFIID iid, void** ppv) override
    {
        if (iid == IID_IUnknown || iid == DIID__ICVOVideoplaybackControlEvents) {
            *ppv = static_cast<_ICVOVideoplaybackControlEvents*>(this);
            // COM hands out an interface pointer together with a reference, which the caller
            // releases.
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return m_refs.Increment(); }
    ULONG Release() override { return m_refs.Decrement(); } // lives on the test's stack
    HRESULT OnStart(BSTR) override { return S_OK; }
    HRESULT OnStop(BSTR) override { return S_OK; }
    HRESULT OnPause(BSTR) override { return S_OK; }
    HRESULT OnEndOfClip(VARIANT_BOOL flag, LONG nMovie, LONG nFG) override
    {
        std::lock_guard lock(m_lock);
        ends.push_back({flag, nMovie, nFG});
        m_changed.notify_all();
        return S_OK;
    }
    HRESULT OnError(LONG code) override
    {
        std::lock_guard lock(m_lock);
        errors.push_back(code);
        m_changed.notify_all();
        return S_OK;
    }
    HRESULT OnNextClip(BSTR) override { return S_OK; }
    HRESULT OnCyclePlay(BSTR) override { return S_OK; }

    // Waits until at least count ends have come since the sink was made, not since this call: a
    // test that plays a second time waits for 2. The condition is tested before sleeping, so an
    // end that came earlier is not missed.
    bool WaitForEnds(size_t count, std::chrono::milliseconds timeout)
    {
        std::unique_lock lock(m_lock);
        return m_changed.wait_for(lock, timeout, [&] { return ends.size() >= count; });
    }
    // Reads the count under the lock. The tests look into ends directly only after the awaited
    // number has arrived.
    size_t EndCount()
    {
        std::lock_guard lock(m_lock);
        return ends.size();
    }

    // The three arguments of one OnEndOfClip call, kept in the order of arrival.
    struct End {
        LONG flag, nMovie, nFG;
    };
    std::vector<End> ends;
    std::vector<LONG> errors;

private:
    ComRefCount m_refs;
    std::mutex m_lock;
    std::condition_variable m_changed;
};

// Gives each test its own control with m_sink attached, while the generated media and the loaded
// module are shared by the whole suite. The control is declared last and released in TearDown, so
// it goes before the sink and the target it may still be using.
class Stagevid : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The sound goes to a GStreamer sink that plays nothing, so the tests need no audio
        // device.
        setenv("CANTIVO_AUDIO_SINK", "fakesink", 1);
        s_folder = testsupport::MakeTempDir("stagevid");
        // Has to be set before the module registers itself below, so that the entries land in the
        // temporary folder.
        setenv("CANTIVO_COM_REGISTRY", (s_folder + "/registry.ini").c_str(), 1);
        s_clip = s_folder + "/clip.webm";
        s_sound = s_folder + "/sound.ogg";
        s_red = s_folder + "/red.webm";
        ASSERT_TRUE(MakeClip(s_clip, "ball"));
        ASSERT_TRUE(MakeSound(s_sound));
        // 25 frames at 25 a second make one second of plain red; the ball clip above takes the
        // default 50 frames, two seconds.
        ASSERT_TRUE(MakeClip(s_red, "red", 25));
        // The handle is not closed again: the controls the tests create run code from this
        // library, and the presenter stays installed in it.
        void* module = dlopen(stagevidtest::kStagevidModule.c_str(), RTLD_NOW);
        ASSERT_NE(module, nullptr) << dlerror();
        auto reg = reinterpret_cast<StagevidRegisterServerFn>(dlsym(module, kStagevidRegisterName));
        auto presenter = reinterpret_cast<StagevidSetMessagePresenterFn>(dlsym(module, kStagevidSetPresenterName));
        ASSERT_TRUE(reg && presenter);
        ASSERT_EQ(reg(), S_OK);
        presenter(&RecordBox);
    }

    void SetUp() override
    {
        // Set again for every test because some tests switch it to 1, and the environment outlives
        // the test that changed it. With 0 the clips are not held to real time, so playing to the
        // end is quick.
        setenv("CANTIVO_MEDIA_SYNC", "0", 1);
        {
            std::lock_guard lock(g_boxLock);
            g_boxes.clear();
        }
        ASSERT_EQ(CreateInstanceByProgID(kStagevidProgId, m_control), S_OK);
        ASSERT_EQ(ComAdvise(m_control.Get(), DIID__ICVOVideoplaybackControlEvents, &m_sink, &m_cookie), S_OK);
    }
    void TearDown() override
    {
        // The control is empty when SetUp could not create it, or when a test has detached it to
        // release it itself. Unadvising comes first, while there is still a control to take the
        // cookie.
        if (m_control) {
            ComUnadvise(m_control.Get(), DIID__ICVOVideoplaybackControlEvents, m_cookie);
            m_control.Reset();
        }
    }

    // Loads a file into slot nFG and hands back the control's own result, so that tests can expect
    // failures too.
    HRESULT Load(LONG nFG, const std::string& path)
    {
        ComBSTR media(wxString::FromUTF8(path));
        return m_control->PreLoadSource(nFG, media.Get());
    }
    // Position of the slot in milliseconds. It starts at -1, so a call that fails without writing
    // gives a value no test takes for a real position.
    LONG Position(LONG nFG)
    {
        LONG ms = -1;
        EXPECT_EQ(m_control->GetPosition(nFG, &ms), S_OK);
        return ms;
    }

    static inline std::string s_folder, s_clip, s_sound, s_red;
    // The same size as the generated clips, so a full picture is shown unscaled and its centre is
    // pixel (160, 120).
    CHeadlessRenderTarget m_target{320, 240};
    EventSink m_sink;
    DWORD m_cookie = 0;
    ComPtr<ICVOVideoplaybackControl> m_control;
};

TEST_F(Stagevid, RegisteredByProgIdWithVersionAndDiscAnswers)
{
    ComPtr<ICVOVideoplaybackControl> byIndependentName;
    EXPECT_EQ(CreateInstanceByProgID(kStagevidVersionIndependentProgId, byIndependentName), S_OK);
    ComBSTR version;
    ASSERT_EQ(m_control->get_controlversion(version.Put()), S_OK);
    EXPECT_EQ(version.ToString(), "2.4.0.2");
    ComPtr<ICVODvdNavigator> dvd;
    ASSERT_EQ(m_control.As(dvd), S_OK);
    ComBSTR bookmark;
    EXPECT_EQ(dvd->GetCurrentBookmark(bookmark.Put()), E_NOTIMPL);
    // The navigator interface can be had, but its methods only answer with failures: the bookmark
    // as not implemented, playing a title as a plain failure.
    EXPECT_EQ(dvd->PlayTitle(0, 1, 0, 0), E_FAIL);
    ComPtr<ISupportErrorInfo> errors;
    ASSERT_EQ(m_control.As(errors), S_OK);
    EXPECT_EQ(errors->InterfaceSupportsErrorInfo(IID_ICVOVideoplaybackControl), S_OK);
    // Extended error information is promised for the playback interface only; S_FALSE is the
    // standard COM answer for an interface without it.
    EXPECT_EQ(errors->InterfaceSupportsErrorInfo(IID_ICVODvdNavigator), S_FALSE);
}

// No window is added here, so each call meets a control that is not set up. The codes differ by
// method, and callers may tell them apart.
TEST_F(Stagevid, WithoutRenderWindowMethodsFailAsTheTableSays)
{
    LONG v = 0;
    EXPECT_EQ(m_control->Play(0, 0), E_FAIL);
    EXPECT_EQ(m_control->GetPosition(0, &v), E_FAIL);
    EXPECT_EQ(m_control->GetPlaybackState(0, &v), E_UNEXPECTED);
    // The same call with a valid pointer gives E_UNEXPECTED, so the check of the pointer comes
    // before the check of the state.
    EXPECT_EQ(m_control->GetPlaybackState(0, nullptr), E_INVALIDARG);
    EXPECT_EQ(m_control->GetMediaType(0, nullptr), E_INVALIDARG);
    EXPECT_EQ(m_control->GetMediaType(0, &v), S_OK);
    // Asking for the media type is allowed even without a window: 0 means that nothing is loaded.
    EXPECT_EQ(v, 0);
    EXPECT_EQ(m_control->RepaintVideo(nullptr), E_NOTIMPL);
    EXPECT_EQ(m_control->RemoveRenderWindow(&m_target), E_UNEXPECTED);
    EXPECT_EQ(m_control->DisplayModeChanged(), S_OK);
}

TEST_F(Stagevid, RenderWindowBindsOnceAndPlayWithoutClipSetsErrorInfo)
{
    CHeadlessRenderTarget other(16, 16);
    EXPECT_EQ(m_control->AddRenderWindow(&m_target, nullptr, 0, 0), S_OK);
    // Adding the window already bound succeeds again without effect on the binding, while another
    // window is refused until the first is removed.
    EXPECT_EQ(m_control->AddRenderWindow(&m_target, nullptr, 0, 0), S_OK);
    EXPECT_EQ(m_control->AddRenderWindow(&other, nullptr, 0, 0), E_FAIL);
    EXPECT_EQ(m_control->Play(1, 0), E_FAIL);
    ComPtr<ISupportErrorInfo> errors;
    ASSERT_EQ(m_control.As(errors), S_OK);
    ComBSTR source, description;
    // The failed Play leaves its reason in the control, which is read here through the control's
    // own GetErrorInfo.
    ASSERT_EQ(errors->GetErrorInfo(source.Put(), description.Put()), S_OK);
    EXPECT_EQ(description.ToString(), "Clip not loaded");
    EXPECT_EQ(source.ToString(), kStagevidProgId);
    // Only the window that is bound can be removed; a failed try leaves the binding in place, as
    // the next line shows.
    EXPECT_EQ(m_control->RemoveRenderWindow(&other), E_FAIL);
    EXPECT_EQ(m_control->RemoveRenderWindow(&m_target), S_OK);
}

TEST_F(Stagevid, ClipPlaysToItsEndWithExactlyOneEndOfClip)
{
    ASSERT_EQ(m_control->AddRenderWindow(&m_target, nullptr, 0, 0), S_OK);
    ASSERT_EQ(Load(1, s_clip), S_OK);
    LONG length = 0, width = 0, height = 0, kind = 0;
    EXPECT_EQ(m_control->GetClipLength(1, &length), S_OK);
    // 50 frames at 25 a second are 2000 ms; the tolerance is one frame, 40 ms.
    EXPECT_NEAR(length, 2000, 40);
    EXPECT_EQ(m_control->GetVideoClipDimension(1, &width, &height), S_OK);
    EXPECT_EQ(width, 320);
    EXPECT_EQ(height, 240);
    EXPECT_EQ(m_control->GetMediaType(1, &kind), S_OK);
    // Type 1 is a clip with video; a sound file gives 2 and an empty slot 0.
    EXPECT_EQ(kind, 1);
    ASSERT_EQ(m_control->Play(1, 0), S_OK);
    ASSERT_TRUE(m_sink.WaitForEnds(1, 10s));
    // WaitForEnds returns at the first end. This pause gives a wrongly repeated one time to arrive
    // before the count is checked.
    std::this_thread::sleep_for(300ms);
    ASSERT_EQ(m_sink.EndCount(), 1u);
    EXPECT_EQ(m_sink.ends[0].flag, 0);
    EXPECT_EQ(m_sink.ends[0].nMovie, 1);
    EXPECT_EQ(m_sink.ends[0].nFG, 1);
    EXPECT_TRUE(m_target.WaitForFrames(1, 2000));

    // Replaying after the end ends once more.
    EXPECT_EQ(m_control->PutPosition(1, 0), S_FALSE);
    // The sink still holds the first end, so the second play is done when the total reaches 2.
    ASSERT_EQ(m_control->Play(1, 0), S_OK);
    ASSERT_TRUE(m_sink.WaitForEnds(2, 10s));
}

TEST_F(Stagevid, SeekReadsBackWithinOneFrameAndGrabsTheFrame)
{
    ASSERT_EQ(m_control->AddRenderWindow(&m_target, nullptr, 0, 0), S_OK);
    ASSERT_EQ(Load(0, s_clip), S_OK);
    // A done seek answers 1.
    EXPECT_EQ(m_control->PutPosition(0, 1000), S_FALSE);
    EXPECT_NEAR(Position(0), 1000, 40);

    BYTE* dib = nullptr;
    // The control allocates the bitmap and the caller frees it with CoTaskMemFree. In this mode it
    // starts with a file header, unlike the packed bitmap of the single graph mode.
    ASSERT_EQ(m_control->GetImageAt(0, 500, &dib), S_OK);
    ASSERT_NE(dib, nullptr);
    EXPECT_EQ(dib[0], 'B');
    EXPECT_EQ(dib[1], 'M');
    CVideoFrame frame;
    // GetImageAt reports no size, so the bound is worked out here: 14 bytes of file header, 40 of
    // information header, 320 * 240 * 4 = 307200 of pixels and 1024 more, 308278 in all.
    EXPECT_TRUE(DecodeDib(dib, 14 + 40 + 320 * 240 * 4 + 1024, frame));
    EXPECT_EQ(frame.width, 320);
    EXPECT_EQ(frame.height, 240);
    CoTaskMemFree(dib);
    // Grabbing an image moves the slot: the position is now that of the image, not the 1000 ms
    // sought before.
    EXPECT_NEAR(Position(0), 500, 40);
}

// Every flush raises the pipeline's generation, and a frame carries the generation it was decoded
// in. The mixer tests below rely on the same pair to tell old frames from new ones.
TEST_F(Stagevid, PictureAfterASeekOrStopIsOfTheCurrentFlushGeneration)
{
    CMediaPipeline pipeline;
    ASSERT_EQ(pipeline.Open(wxString::FromUTF8(s_clip), {}), S_OK);
    const uint64_t opened = pipeline.FlushGeneration();
    ASSERT_TRUE(pipeline.CurrentFrame());
    EXPECT_EQ(pipeline.CurrentFrame()->generation, opened);
    // The frame a paused seek waits for is shown; the ones before it are not.
    ASSERT_EQ(pipeline.Seek(10000000), S_OK);
    // Seek counts in units of 100 ns, so the 10000000 above is one second. Only growth is checked,
    // not a step of one, since a seek may flush more than once.
    EXPECT_GT(pipeline.FlushGeneration(), opened);
    EXPECT_EQ(pipeline.CurrentFrame()->generation, pipeline.FlushGeneration());
    ASSERT_EQ(pipeline.Run(), S_OK);
    std::this_thread::sleep_for(100ms);
    // Read right before Stop, so that the growth checked afterwards comes from Stop and not from
    // the earlier seek or Run.
    const uint64_t running = pipeline.FlushGeneration();
    ASSERT_EQ(pipeline.Stop(), S_OK);
    EXPECT_GT(pipeline.FlushGeneration(), running);
    // After Stop the current picture is already one of the new generation, so a viewer comparing
    // the two numbers does not discard it.
    EXPECT_EQ(pipeline.CurrentFrame()->generation, pipeline.FlushGeneration());
}

// A grab leaves the frames behind it waiting; grabs in any order still answer the
// frame of their position, and a seek or Run after one goes on from there. The clip is
// large enough that the converter is still busy when the sink takes the grabbed frame.
TEST_F(Stagevid, GrabsInAnyOrderAnswerTheirFrameAndPlayingOnReachesTheEnd)
{
    const std::string clip = s_folder + "/grab720.webm";
    ASSERT_TRUE(MakeClip(clip, "ball", 50, 1280, 720));
    // Copies the visible bytes row by row, width * 4 from each, so that frames can be compared
    // after the pipeline has moved on. A null frame gives an empty vector.
    const auto pixels = [](const std::shared_ptr<const CVideoFrame>& frame) {
        std::vector<uint8_t> out;
        for (int y = 0; frame && y < frame->height; ++y)
            out.insert(out.end(), frame->Row(y), frame->Row(y) + size_t(frame->width) * 4);
        return out;
    };
    // The first picture seen for each position. 1000 and 400 are asked for twice, with jumps in
    // both directions in between, and the second answer must match the first byte for byte.
    std::map<int64_t, std::vector<uint8_t>> first;
    CMediaPipeline pipeline;
    ASSERT_EQ(pipeline.Open(wxString::FromUTF8(clip), {}), S_OK);
    for (int64_t at : {1000, 400, 1600, 400, 1000}) {
        SCOPED_TRACE(at);
        const auto frame = pipeline.GrabFrameAt(at);
        ASSERT_TRUE(frame);
        EXPECT_EQ(frame->generation, pipeline.FlushGeneration());
        int64_t position = 0;
        ASSERT_TRUE(pipeline.GetPositions(&position, nullptr));
        // Positions come in units of 100 ns: 10000000 / 10000 is 1000 ms. One frame, 40 ms, is
        // allowed.
        EXPECT_NEAR(position / 10000, at, 40);
        if (!first.contains(at))
            first[at] = pixels(frame);
        else
            EXPECT_TRUE(pixels(frame) == first[at]);
    }
    // Shows that the ball has moved between the two positions; if all frames looked alike, the
    // equality above would prove nothing.
    EXPECT_TRUE(first[400] != first[1000]);
    // 5000000 units are 500 ms. A plain seek after the grabs has to leave a frame of the new
    // generation as well.
    ASSERT_EQ(pipeline.Seek(5000000), S_OK);
    EXPECT_EQ(pipeline.CurrentFrame()->generation, pipeline.FlushGeneration());
    ASSERT_TRUE(pipeline.GrabFrameAt(1000));
    // Noted while the pipeline stands still, so the difference after the end counts just the
    // frames that playing on delivered.
    const uint64_t grabbed = pipeline.CurrentFrame()->sequence;
    ASSERT_EQ(pipeline.Run(), S_OK);
    EXPECT_TRUE(stagevidtest::WaitForEnd(pipeline, 10s));
    // Each of the 25 frames from 1 s to the end comes once: none stays behind the grab.
    EXPECT_EQ(pipeline.CurrentFrame()->sequence - grabbed, 25u);
}

TEST_F(Stagevid, PauseHoldsThePositionAndPlayResumes)
{
    // This test measures positions against real time, so the clip must run at its own pace. It has
    // to be set before the clip is loaded.
    setenv("CANTIVO_MEDIA_SYNC", "1", 1);
    ASSERT_EQ(m_control->AddRenderWindow(&m_target, nullptr, 0, 0), S_OK);
    ASSERT_EQ(Load(1, s_clip), S_OK);
    ASSERT_EQ(m_control->Play(1, 0), S_OK);
    std::this_thread::sleep_for(400ms);
    ASSERT_EQ(m_control->Pause(1, 0), S_OK);
    LONG state = -1;
    EXPECT_EQ(m_control->GetPlaybackState(1, &state), S_OK);
    // State 1 is paused; 2, further down, is playing, and 0 in the audio fade test is stopped.
    EXPECT_EQ(state, 1);
    const LONG paused = Position(1);
    // After 400 ms of playing, 200 ms are left for a slow start.
    EXPECT_GT(paused, 200);
    std::this_thread::sleep_for(300ms);
    // Had the clip run on during the 300 ms, the position would be far outside the 40 ms allowed.
    EXPECT_NEAR(Position(1), paused, 40);
    ASSERT_EQ(m_control->Play(1, 0), S_OK);
    EXPECT_EQ(m_control->GetPlaybackState(1, &state), S_OK);
    EXPECT_EQ(state, 2);
    std::this_thread::sleep_for(400ms);
    EXPECT_GT(Position(1), paused + 200);
    // About 800 ms of the 2000 ms clip have been played, so neither the pause nor the resume may
    // have reported an end.
    EXPECT_EQ(m_sink.EndCount(), 0u);
}

TEST_F(Stagevid, CrossFadeOf500MsLasts500Ms)
{
    ASSERT_EQ(m_control->AddRenderWindow(&m_target, nullptr, 0, 0), S_OK);
    ASSERT_EQ(Load(0, s_red), S_OK);
    // A fade never ends early; on a machine busy with other work it can end late, so a
    // late run is tried again and the best of three counts.
    long best = -1;
    for (int attempt = 0; attempt < 3; ++attempt) {
        const auto start = Clock::now();
        ASSERT_EQ(m_control->Run(500, nullptr, 0), S_OK);
        LONG finished = 0;
        // Polls until the control reports the fade finished. The 5 s limit keeps a fade that never
        // ends from hanging the test; finished then stays 0 and the assertion after the loop
        // fails.
        while (m_control->get_fadeFinished(&finished) == S_OK && !finished && Clock::now() - start < 5s)
            std::this_thread::sleep_for(2ms);
        const long ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
        ASSERT_EQ(finished, 1);
        // The lower bound holds for each attempt, because load on the machine can only make a fade
        // late. The upper bound is left to the best attempt.
        EXPECT_GE(ms, 460);
        // Keeps the time nearest to 500. With runs of 610 and then 530 ms, best goes from 610 to
        // 530, which is within 40, and the loop stops before a third run.
        if (best < 0 || std::abs(ms - 500) < std::abs(best - 500))
            best = ms;
        if (std::abs(best - 500) <= 40)
            break;
    }
    EXPECT_NEAR(best, 500, 40);
}

// Removing the picture over the video with the fade flag fades it out rather than
// cutting it; stopping the picture fade then takes it away at once.
TEST_F(Stagevid, PictureOverVideoRemovedWithFadeFadesOut)
{
    ASSERT_EQ(m_control->AddRenderWindow(&m_target, nullptr, 0, 0), S_OK);
    CVideoFrame white;
    white.width = 2;
    white.height = 2;
    white.pixels.assign(16, 255);
    size_t size = 0;
    // The caller owns the encoded block. It is freed right after SetPictureOnVideo, so the control
    // may not lean on it later.
    BYTE* bmp = EncodeDibBlock(white, true, 0, &size);
    ASSERT_NE(bmp, nullptr);
    ASSERT_EQ(m_control->SetPictureOnVideo(2, 2, bmp, LONG(size), 0x00FF00FF, nullptr, 0, 0), S_OK);
    CoTaskMemFree(bmp);
    // Red level of the centre pixel: byte (120 * 320 + 160) * 4 = 154240 of the last picture.
    // Without a picture yet it gives 0, the same as black.
    const auto centre = [&] {
        auto frame = m_target.LastFrame();
        return frame ? frame->pixels[(size_t(120) * 320 + 160) * 4] : 0;
    };
    // Each round waits for one new picture or 50 ms, so the loop gives up after about 10 s at
    // most.
    for (int i = 0; i < 200 && centre() != 255; ++i)
        m_target.WaitForFrames(m_target.FrameCount() + 1, 50);
    ASSERT_EQ(centre(), 255);
    // lTime 1000: a fade of about 21 s, far longer than the test needs.
    ASSERT_EQ(m_control->SetPictureOnVideo(0, 0, nullptr, 0, 0x00FF00FF, nullptr, 1, 1000), S_OK);
    ASSERT_TRUE(m_target.WaitForFrames(m_target.FrameCount() + 1, 5000));
    // The first picture after the removal must still be mostly white; a cut would have given 0
    // here.
    EXPECT_GT(centre(), 100);
    ASSERT_EQ(m_control->DeleteStaticSource(), S_OK);
    // This loop lasts about 10 s at most, less than half of the 21 s fade, so reaching 0 shows
    // that DeleteStaticSource ended the fade and not that it ran out.
    for (int i = 0; i < 200 && centre() != 0; ++i)
        m_target.WaitForFrames(m_target.FrameCount() + 1, 50);
    EXPECT_EQ(centre(), 0);
}

TEST_F(Stagevid, MissingFileShowsItsMessageOnceAndFails)
{
    ASSERT_EQ(m_control->AddRenderWindow(&m_target, nullptr, 0, 0), S_OK);
    const std::string missing = s_folder + "/missing.webm";
    // The failure is told in two ways: by the returned code and by one message box, which
    // RecordBox has already noted when the call returns.
    EXPECT_EQ(Load(1, missing), E_FAIL);
    {
        // The lock is held for this block only. The Load further down could show another box, and
        // RecordBox would then wait for the same lock for ever.
        std::lock_guard lock(g_boxLock);
        ASSERT_EQ(g_boxes.size(), 1u);
        EXPECT_EQ(g_boxes[0], "File " + missing + " was not found");
    }
    // The failed load closed the only slot, and with it the movie window.
    LONG kind = -1;
    EXPECT_EQ(m_control->GetMediaType(1, &kind), S_OK);
    EXPECT_EQ(kind, 0);
    // The file is good, but the window binding is gone. A caller has to add the render window
    // again before another load can succeed.
    EXPECT_EQ(Load(1, s_clip), E_FAIL);
}

TEST_F(Stagevid, FileThatIsNotMediaFailsWithoutMessage)
{
    const std::string text = s_folder + "/notes.webm";
    ASSERT_TRUE(WriteFileAtomically(wxString::FromUTF8(text), "These are not moving pictures.\n"));
    ASSERT_EQ(m_control->AddRenderWindow(&m_target, nullptr, 0, 0), S_OK);
    const auto start = Clock::now();
    EXPECT_EQ(Load(1, text), E_FAIL);
    // Text must be refused because its type is recognised as wrong, not because some long wait for
    // a first picture ran out.
    EXPECT_LT(Clock::now() - start, 5s);
    std::lock_guard lock(g_boxLock);
    EXPECT_TRUE(g_boxes.empty());
    ComBSTR bad(wxString::FromUTF8(text));
    EXPECT_EQ(m_control->LoadAudioSource(bad.Get()), E_FAIL);
}

TEST_F(Stagevid, SoundFilePlaysInSlotZeroAndEndsOnce)
{
    // A null window is accepted: sound can be loaded and played without any place to show
    // pictures.
    ASSERT_EQ(m_control->AddRenderWindow(nullptr, nullptr, 0, 0), S_OK);
    ComBSTR sound(wxString::FromUTF8(s_sound));
    ASSERT_EQ(m_control->LoadAudioSource(sound.Get()), S_OK);
    LONG kind = 0;
    EXPECT_EQ(m_control->GetMediaType(0, &kind), S_OK);
    // Type 2 is sound alone.
    EXPECT_EQ(kind, 2);
    EXPECT_EQ(m_control->PutVolume(0, -2000, 0), S_OK);
    LONG volume = 0;
    EXPECT_EQ(m_control->GetVolume(0, &volume), S_OK);
    // The volume is read back exactly as it was set, without rounding.
    EXPECT_EQ(volume, -2000);
    ASSERT_EQ(m_control->Play(0, 0), S_OK);
    ASSERT_TRUE(m_sink.WaitForEnds(1, 10s));
    std::this_thread::sleep_for(200ms);
    ASSERT_EQ(m_sink.EndCount(), 1u);
    EXPECT_EQ(m_sink.ends[0].nFG, 0);
    EXPECT_EQ(m_control->Close(0), S_OK);
    EXPECT_EQ(m_control->GetMediaType(0, &kind), S_OK);
    // Closing the slot brings its type back to 0, as if nothing had been loaded.
    EXPECT_EQ(kind, 0);
}

TEST_F(Stagevid, AudioFadeOutLastsItsDurationAndStops)
{
    // The fade is measured against real time, and without pacing the one-second sound could end
    // before the 500 ms fade does.
    setenv("CANTIVO_MEDIA_SYNC", "1", 1);
    ASSERT_EQ(m_control->AddRenderWindow(nullptr, nullptr, 0, 0), S_OK);
    ComBSTR sound(wxString::FromUTF8(s_sound));
    ASSERT_EQ(m_control->LoadAudioSource(sound.Get()), S_OK);
    // A fade never ends early; on a machine busy with other work it can end late, so a
    // late run is tried again from the start and the best of three counts.
    long best = -1;
    for (int attempt = 0; attempt < 3; ++attempt) {
        // The last attempt stopped the sound about halfway, so each one starts again from 0;
        // otherwise a later fade could run into the end of the file. S_FALSE is the answer of a
        // seek that was done.
        ASSERT_EQ(m_control->PutPosition(0, 0), S_FALSE);
        ASSERT_EQ(m_control->Play(0, 0), S_OK);
        // Taken before Pause is called, so the measured time covers the call itself too.
        const auto start = Clock::now();
        // With a duration, Pause only starts the fade and returns; the polling below waits for its
        // end.
        ASSERT_EQ(m_control->Pause(0, 500), S_OK);
        LONG finished = 0;
        while (m_control->get_fadeFinished(&finished) == S_OK && !finished && Clock::now() - start < 5s)
            std::this_thread::sleep_for(2ms);
        const long ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
        ASSERT_EQ(finished, 1);
        EXPECT_GE(ms, 460);
        LONG state = -1, volume = 0;
        EXPECT_EQ(m_control->GetPlaybackState(0, &state), S_OK);
        // After a faded pause the slot is stopped, state 0, and not paused, which is 1.
        EXPECT_EQ(state, 0);
        EXPECT_EQ(m_control->GetVolume(0, &volume), S_OK);
        // The volume stays at the bottom of the fade and is not put back when the sound stops.
        EXPECT_LE(volume, -9000);
        if (best < 0 || std::abs(ms - 500) < std::abs(best - 500))
            best = ms;
        if (std::abs(best - 500) <= 40)
            break;
    }
    EXPECT_NEAR(best, 500, 40);
}

TEST_F(Stagevid, MidiPlaysThroughTheSynthesiserWhenPresent)
{
    // The extension is in capitals, so recognising the file may not depend on lower case.
    const std::string midi = s_folder + "/song.MID";
    ASSERT_TRUE(WriteFileAtomically(wxString::FromUTF8(midi), TinyMidi()));
    ASSERT_EQ(m_control->AddRenderWindow(nullptr, nullptr, 0, 0), S_OK);
    ComBSTR name(wxString::FromUTF8(midi));
    // The factory lookup below needs GStreamer initialised in the test itself. Calling it again
    // after the module has done so has no effect.
    gst_init(nullptr, nullptr);
    GstElementFactory* synth = gst_element_factory_find("fluiddec");
    // The result depends on the installed plugins: with the synthesiser the load must succeed, and
    // without it it must fail cleanly, so the test is of use on both kinds of machine.
    const HRESULT expected = synth ? S_OK : E_FAIL;
    // The lookup gives a reference that has to be returned, or null, which must not be passed to
    // the unref.
    if (synth)
        gst_object_unref(synth);
    EXPECT_EQ(m_control->LoadAudioSource(name.Get()), expected);
}

TEST_F(Stagevid, SingleGraphModeNeedsVideoAndRunsOnce)
{
    // The last argument, 1, chooses the single graph mode; the other tests pass 0.
    ASSERT_EQ(m_control->AddRenderWindow(&m_target, nullptr, 0, 1), S_OK);
    EXPECT_EQ(Load(0, s_sound), E_FAIL);
    // The failed load has closed the window, as with the file not found above, so it must be added
    // again before the next load.
    ASSERT_EQ(m_control->AddRenderWindow(&m_target, nullptr, 0, 1), S_OK);
    ASSERT_EQ(Load(0, s_clip), S_OK);
    EXPECT_EQ(m_control->Run(0, nullptr, 0), S_OK);
    // The one graph has been started already; a second Run is refused and not treated as a
    // restart.
    EXPECT_EQ(m_control->Run(0, nullptr, 0), E_FAIL);
    // One graph plays, yet two ends are awaited, because its end is reported once for each slot.
    ASSERT_TRUE(m_sink.WaitForEnds(2, 10s));
    // The end of the one graph is told for slot 1 and then slot 0.
    EXPECT_EQ(m_sink.ends[0].nFG, 1);
    EXPECT_EQ(m_sink.ends[1].nFG, 0);
    BYTE* dib = nullptr;
    ASSERT_EQ(m_control->GetImageAt(0, 200, &dib), S_OK);
    EXPECT_EQ(dib[0], 40); // a packed bitmap starts with its information header
    CoTaskMemFree(dib);
}

// Tears things down at the worst moments: a slot is closed in the middle of a cross-fade, and the
// control is destroyed while a clip and a fade are still running. It passes when nothing hangs or
// crashes and the last reference really is the last.
TEST_F(Stagevid, ClosingWhilePlayingAndLastReleaseOnAnotherThread)
{
    setenv("CANTIVO_MEDIA_SYNC", "1", 1);
    ASSERT_EQ(m_control->AddRenderWindow(&m_target, nullptr, 0, 0), S_OK);
    ASSERT_EQ(Load(0, s_clip), S_OK);
    ASSERT_EQ(Load(1, s_red), S_OK);
    ASSERT_EQ(m_control->Run(300, nullptr, 0), S_OK);
    // The cross-fade of 300 ms has only just begun, so the slot is closed while the mixer is still
    // blending it.
    EXPECT_EQ(m_control->Close(0), S_OK);
    ComBSTR sound(wxString::FromUTF8(s_sound));
    ASSERT_EQ(m_control->LoadAudioSource(sound.Get()), S_OK);
    ASSERT_EQ(m_control->Play(0, 200), S_OK);
    std::this_thread::sleep_for(50ms);
    // Done here because TearDown skips a control that is detached. The sink belongs to the fixture
    // and must not be called once the test is over.
    ComUnadvise(m_control.Get(), DIID__ICVOVideoplaybackControlEvents, m_cookie);
    // Detach gives up the pointer without releasing it, so raw now holds the one remaining
    // reference.
    ICVOVideoplaybackControl* raw = m_control.Detach();
    // A count of 0 shows that nothing else kept the control alive and that its destruction ran on
    // this other thread. The join makes sure it is over before the sink and the target go.
    std::thread([raw] { EXPECT_EQ(raw->Release(), 0u); }).join();
}

// ---- Mixer and pictures -------------------------------------------------------------------

class SolidSource : public IFrameSource {
public:
    // Builds one opaque picture of a single colour, which is handed out unchanged for the life of
    // the source.
    SolidSource(int w, int h, uint8_t r, uint8_t g, uint8_t b)
    {
        auto f = std::make_shared<CVideoFrame>();
        f->width = w;
        f->height = h;
        for (int i = 0; i < w * h; ++i)
            f->pixels.insert(f->pixels.end(), {r, g, b, 255});
        m_frame = f;
    }
    std::shared_ptr<const CVideoFrame> CurrentFrame() override { return m_frame; }
    // The picture never changes, so there is nothing to announce; the tests call ComposeNow
    // instead of waiting for a frame to trigger a picture.
    void SetFrameListener(std::function<void()>) override {}

private:
    std::shared_ptr<const CVideoFrame> m_frame;
};

// Both sources have the 4:3 shape of the target, so they fill it without margins and any pixel can
// be checked against the blend.
TEST(StagevidMixer, CrossFadeMidpointIsTheBlendOfBothSources)
{
    // Sources outlive the mixer, whose thread reads them until it stops.
    SolidSource outgoing(32, 24, 200, 40, 10), incoming(64, 48, 20, 120, 250);
    CHeadlessRenderTarget target(64, 48);
    CVideoMixer mixer(&target, nullptr, 0);
    DWORD a = 0, b = 0;
    ASSERT_EQ(mixer.Attach(&outgoing, &a), S_OK);
    ASSERT_EQ(mixer.Attach(&incoming, &b), S_OK);
    // Step 128 of 255 of the cross-fade.
    const BYTE alpha = BYTE((255 * 128 + 127) / 255);
    // In whole numbers alpha is 32767 / 255 = 128; the 127 makes the division round to the
    // nearest. Only the incoming stream is changed: the outgoing one stays at full strength
    // beneath it.
    ASSERT_EQ(mixer.SetAlpha(b, alpha), S_OK);
    auto picture = mixer.ComposeNow();
    ASSERT_TRUE(picture);
    const uint8_t from[3] = {200, 40, 10}, to[3] = {20, 120, 250};
    // The first pixel, one from the inside at (17, 31), and the last, so a blend that goes wrong
    // at the edges of the picture is caught too.
    for (int px : {0, 31 * 64 + 17, 64 * 48 - 1})
        for (int c = 0; c < 3; ++c) {
            // For red this is (20 * 128 + 200 * 127) / 255 = 109.6. The tolerance of 2 leaves room
            // for scaling and rounding.
            const double expected = (to[c] * alpha + from[c] * (255.0 - alpha)) / 255.0;
            EXPECT_NEAR(picture->pixels[size_t(px) * 4 + c], expected, 2.0) << "pixel " << px << " channel " << c;
        }
    EXPECT_EQ(mixer.Detach(a), S_OK);
    // An id is good for one Detach; a second one with the same id is refused.
    EXPECT_EQ(mixer.Detach(a), E_INVALIDARG);
}

TEST(StagevidMixer, PlacesStreamsAndKeysImagesOverThem)
{
    SolidSource green(4, 4, 0, 255, 0);
    CHeadlessRenderTarget target(40, 20);
    // The margin colour has red in its lowest byte: 0x00102030 is red 0x30, green 0x20, blue 0x10,
    // which the checks on the left half expect.
    CVideoMixer mixer(&target, nullptr, 0x00102030);
    DWORD stream = 0;
    // The stream is placed by fractions of the target: from 0.5 to 1 of 40 pixels is columns 20 to
    // 39. The 2x1 image covers the whole target, so each of its pixels spans one half.
    ASSERT_EQ(mixer.Attach(&green, &stream), S_OK);
    ASSERT_EQ(mixer.SetOutputRect(stream, 0.5f, 0, 1, 1), S_OK);
    // A 2x1 picture: a magenta key pixel and a white one.
    CVideoFrame pic;
    pic.width = 2;
    pic.height = 1;
    pic.pixels = {255, 0, 255, 255, 255, 255, 255, 255};
    size_t size = 0;
    BYTE* bmp = EncodeDibBlock(pic, true, 0, &size);
    DWORD image = 0;
    ASSERT_EQ(mixer.AddImage(&image, bmp, LONG(size), 1, true, 0x00FF00FF, 255), S_OK);
    // Freed before the first picture is composed, so AddImage must have taken over what it needs
    // of the bitmap.
    CoTaskMemFree(bmp);
    auto out = mixer.ComposeNow();
    // Captures out by reference, so after the second ComposeNow the same lambda reads the new
    // picture.
    auto at = [&](int x, int y) { return out->pixels.data() + (size_t(y) * 40 + x) * 4; };
    // Left: the key pixel lets the margin colour through; right: white over green.
    EXPECT_EQ(at(5, 10)[0], 0x30);
    EXPECT_EQ(at(5, 10)[2], 0x10);
    EXPECT_EQ(at(30, 10)[0], 255);
    EXPECT_EQ(at(30, 10)[1], 255);
    ASSERT_EQ(mixer.DeleteImage(image), S_OK);
    out = mixer.ComposeNow();
    // With the image gone, the green stream it covered is seen again.
    EXPECT_EQ(at(30, 10)[0], 0);
    EXPECT_EQ(at(30, 10)[1], 255);
}

// The picture shown before a clip, handed over as an image of the outgoing movie, fades
// into the clip as a cross-fade: where the clip lies the two are weighed by the clip's
// alpha alone (no darker middle), beside a clip of another shape the picture fades by its
// own alpha, and before the clip shows it stays whole.
TEST(StagevidMixer, AnOutgoingImageCrossFadesIntoTheStreamOverIt)
{
    SolidSource green(4, 4, 0, 250, 0);
    CHeadlessRenderTarget target(40, 20);
    CVideoMixer mixer(&target, nullptr, 0);
    CVideoFrame shown;
    shown.width = 40;
    shown.height = 20;
    for (int i = 0; i < 40 * 20; ++i)
        shown.pixels.insert(shown.pixels.end(), {200, 40, 10, 255});
    size_t size = 0;
    BYTE* bmp = EncodeDibBlock(shown, true, 0, &size);
    DWORD image = 0;
    ASSERT_EQ(mixer.AddImage(&image, bmp, LONG(size), 0, false, 0, 255), S_OK);
    CoTaskMemFree(bmp);
    DWORD stream = 0;
    // The image was added first and the stream is drawn into the picture after it, as when a clip
    // follows a still.
    ASSERT_EQ(mixer.Attach(&green, &stream), S_OK);
    // The clip lies in the middle half, with bars beside it.
    ASSERT_EQ(mixer.SetOutputRect(stream, 0.25f, 0, 0.75f, 1), S_OK);
    const uint8_t still[3] = {200, 40, 10}, clip[3] = {0, 250, 0};
    for (const int clipAlpha : {0, 64, 128, 192, 255}) {
        ASSERT_EQ(mixer.SetAlpha(stream, BYTE(clipAlpha)), S_OK);
        // The two alphas always add up to 255, as in a running cross-fade.
        ASSERT_EQ(mixer.SetAlpha(image, BYTE(255 - clipAlpha)), S_OK);
        const auto out = mixer.ComposeNow();
        ASSERT_TRUE(out && out->HasPixels());
        const double a = clipAlpha / 255.0;
        for (int c = 0; c < 3; ++c) {
            // At clip alpha 128 red must be 200 * 127 / 255 = 99.6. Were the still faded by its
            // own alpha and then covered by the clip as well, only about 49.6 would be left: the
            // darker middle the mixer has to avoid. Column 20 lies in the clip, which covers
            // columns 10 to 29.
            EXPECT_NEAR(out->Row(10)[size_t(20) * 4 + c], clip[c] * a + still[c] * (1 - a), 2.5)
                << "under the clip, alpha " << clipAlpha << " channel " << c;
            // Column 3 is beside the clip, over a black margin, so here the still is weighed by
            // its own alpha: at clip alpha 64, red is 200 * 191 / 255 = 149.8.
            EXPECT_NEAR(out->Row(10)[size_t(3) * 4 + c], still[c] * (1 - a), 2.5)
                << "beside the clip, alpha " << clipAlpha << " channel " << c;
        }
    }
    // Before the fade the still is whole everywhere, the clip not yet drawn.
    ASSERT_EQ(mixer.SetAlpha(stream, 0), S_OK);
    // Here the two alphas are set as they stand before the fade, and the still has to come out
    // exactly, without any tolerance.
    ASSERT_EQ(mixer.SetAlpha(image, 255), S_OK);
    const auto before = mixer.ComposeNow();
    for (int x : {3, 20})
        EXPECT_EQ(before->Row(10)[size_t(x) * 4], 200) << "x " << x;
}

// Pictures readied while a file opens are neither shown nor counted, and the first
// pictures drawn into them are whole: margin and stream alike.
TEST(StagevidMixer, ReadiedPicturesShowNothingAndComeOutWhole)
{
    SolidSource green(4, 4, 0, 255, 0);
    CHeadlessRenderTarget target(40, 20);
    CVideoMixer mixer(&target, nullptr, 0x00102030);
    mixer.ReadyPictures();
    // Gives the mixer's thread time to show a picture wrongly, so that the zero counts below mean
    // something.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(target.FrameCount(), 0u);
    EXPECT_EQ(mixer.Statistics().composed, 0u);
    DWORD stream = 0;
    ASSERT_EQ(mixer.Attach(&green, &stream), S_OK);
    ASSERT_EQ(mixer.SetOutputRect(stream, 0.5f, 0, 1, 1), S_OK);
    // The window keeps the first while the second is drawn.
    const auto first = mixer.ComposeNow();
    // first is still held here, so the second picture cannot be drawn into the same memory, and
    // two of the readied pictures are checked.
    const auto second = mixer.ComposeNow();
    for (const auto& picture : {first, second}) {
        ASSERT_TRUE(picture && picture->HasPixels());
        // Counts the wrong pixels, so that a bad picture gives one failure with a number and not
        // up to 800 of them.
        int wrong = 0;
        for (int y = 0; y < 20; ++y)
            for (int x = 0; x < 40; ++x) {
                const uint8_t* p = picture->Row(y) + size_t(x) * 4;
                // Columns 0 to 19 must be the margin colour and 20 to 39 the stream's green, both
                // opaque. A pixel left undrawn fails on any of its four bytes.
                const uint8_t want[4] = {uint8_t(x < 20 ? 0x30 : 0), uint8_t(x < 20 ? 0x20 : 255),
                                         uint8_t(x < 20 ? 0x10 : 0), 255};
                wrong += std::memcmp(p, want, 4) != 0;
            }
        EXPECT_EQ(wrong, 0);
    }
}

// A stream whose frames the test hands in one at a time, as a decoder would.
class SteppingSource : public IFrameSource {
public:
    // A 2x2 frame whose red level is the sequence number.
    void Push(uint64_t sequence) { Push(sequence, m_generation); }
    // A frame decoded while the source was at that flush generation.
    void Push(uint64_t sequence, uint64_t generation)
    {
        auto f = std::make_shared<CVideoFrame>();
        f->width = f->height = 2;
        f->opaque = true;
        f->sequence = sequence;
        f->generation = generation;
        f->pixels.assign(16, 255);
        // Only the low 8 bits fit, so sequence numbers must stay under 256 for a picture to be
        // matched to its frame.
        for (int i = 0; i < 4; ++i)
            f->pixels[size_t(i) * 4] = uint8_t(sequence);
        {
            // The frame is stored and this lock let go before the listener is called, because the
            // listener may ask for CurrentFrame, which takes the same lock.
            std::lock_guard lock(m_mutex);
            m_frame = std::move(f);
        }
        // Held during the call, so SetFrameListener cannot return while the old listener is still
        // running; after it, the old one is not called again.
        std::lock_guard lock(m_listenerMutex);
        if (m_listener)
            m_listener();
    }
    std::shared_ptr<const CVideoFrame> CurrentFrame() override
    {
        std::lock_guard lock(m_mutex);
        return m_frame;
    }
    void SetFrameListener(std::function<void()> listener) override
    {
        std::lock_guard lock(m_listenerMutex);
        m_listener = std::move(listener);
    }
    uint64_t FlushGeneration() override { return m_generation; }
    // A flushing seek.
    void Flush() { ++m_generation; }

private:
    // Atomic because the test raises it while the mixer may be reading it on its own thread.
    std::atomic<uint64_t> m_generation{0};
    std::mutex m_mutex, m_listenerMutex;
    std::shared_ptr<const CVideoFrame> m_frame;
    std::function<void()> m_listener;
};

// Keeps the red level of every picture's first pixel.
class RecordingTarget : public CHeadlessRenderTarget {
public:
    using CHeadlessRenderTarget::CHeadlessRenderTarget;
    void PresentFrame(std::shared_ptr<const CVideoFrame> frame) override
    {
        {
            std::lock_guard lock(m_reds);
            // Recorded before the base class takes the picture, so once ShowsFrame has seen a
            // frame through LastFrame, Reds already holds it.
            m_red.push_back(frame->pixels[0]);
        }
        CHeadlessRenderTarget::PresentFrame(std::move(frame));
    }
    std::vector<int> Reds()
    {
        std::lock_guard lock(m_reds);
        return m_red;
    }

private:
    std::mutex m_reds;
    std::vector<int> m_red;
};

// Waits until the target shows the SteppingSource frame seq; false after 2 s.
bool ShowsFrame(const CHeadlessRenderTarget& target, uint64_t seq)
{
    // Looks every 2 ms at the first pixel's red level, which is the sequence number the source
    // painted. A frame replaced between two looks is missed, so the tests wait only for the last
    // one pushed.
    for (const auto deadline = Clock::now() + 2s; Clock::now() < deadline; std::this_thread::sleep_for(2ms))
        if (auto last = target.LastFrame(); last && last->pixels[0] == seq)
            return true;
    return false;
}

TEST(StagevidMixer, FramesArrivingWhileAPictureIsLateAreEachShownInTurn)
{
    SteppingSource source;
    RecordingTarget target(4, 4);
    CVideoMixer mixer(&target, nullptr, 0);
    DWORD id = 0;
    ASSERT_EQ(mixer.Attach(&source, &id), S_OK);
    const auto showsFrame = [&](uint64_t seq) { return ShowsFrame(target, seq); };
    source.Push(1);
    ASSERT_TRUE(showsFrame(1));
    // The window holds its drawing lock: the picture of frame 2 cannot be handed over
    // while frames 3 and 4 arrive.
    {
        // The mixer needs this lock to hand a picture over, so holding it makes the window late
        // for as long as the test wants.
        std::lock_guard drawing(*target.GetDrawingLock());
        for (uint64_t seq : {2, 3, 4}) {
            source.Push(seq);
            std::this_thread::sleep_for(5ms);
        }
    }
    ASSERT_TRUE(showsFrame(4));
    std::vector<int> shown;
    // Drops pictures without a frame, whose red is 0, and repeats of the same frame, so that what
    // remains is the order in which the frames were shown.
    for (int red : target.Reds())
        if (red && (shown.empty() || shown.back() != red))
            shown.push_back(red);
    EXPECT_EQ(shown, (std::vector<int>{1, 2, 3, 4}));
    const MixerStatistics stats = mixer.Statistics();
    EXPECT_EQ(stats.shown, 4u);
    EXPECT_EQ(stats.skipped, 0u);

    // Falling further behind than the queue holds loses the oldest frames, and says so.
    const uint64_t pushed = CVideoMixer::kFrameQueue + 3;
    {
        std::lock_guard drawing(*target.GetDrawingLock());
        source.Push(5);
        // Gives the mixer time to take frame 5 out of the queue and get stuck handing it over. The
        // frames pushed next then meet an empty queue.
        std::this_thread::sleep_for(20ms);
        for (uint64_t seq = 6; seq < 6 + pushed; ++seq)
            source.Push(seq);
    }
    uint64_t last = 5 + pushed;
    ASSERT_TRUE(showsFrame(last));
    // kFrameQueue + 3 frames arrive and kFrameQueue of them fit, so the 3 oldest are lost.
    EXPECT_EQ(mixer.Statistics().skipped, pushed - CVideoMixer::kFrameQueue);
    // The 4 frames from before, frame 5 that was in hand, and the kFrameQueue frames that were
    // still waiting.
    EXPECT_EQ(mixer.Statistics().shown, 5 + CVideoMixer::kFrameQueue);

    // Frames while the mixer is disabled are passed over on purpose, not lost.
    ASSERT_EQ(mixer.Enable(false), S_OK);
    source.Push(++last);
    source.Push(++last);
    ASSERT_EQ(mixer.Enable(true), S_OK);
    ASSERT_TRUE(showsFrame(last));
    EXPECT_EQ(mixer.Statistics().skipped, pushed - CVideoMixer::kFrameQueue);
    // Of the two frames pushed while disabled, the newer is shown on enabling and the older counts
    // as superseded; the skipped count above stays as it was.
    EXPECT_EQ(mixer.Statistics().superseded, 1u);
    EXPECT_EQ(mixer.Detach(id), S_OK);
}

TEST(StagevidMixer, FramesWaitingAtASeekAreNeverShownAfterIt)
{
    SteppingSource source;
    RecordingTarget target(4, 4);
    CVideoMixer mixer(&target, nullptr, 0);
    DWORD id = 0;
    ASSERT_EQ(mixer.Attach(&source, &id), S_OK);
    source.Push(1);
    ASSERT_TRUE(ShowsFrame(target, 1));
    {
        // Frames queue behind a picture that cannot be handed over, then the stream seeks;
        // frame 5 was decoded before the seek and arrives after it.
        std::lock_guard drawing(*target.GetDrawingLock());
        for (uint64_t seq : {2, 3, 4}) {
            source.Push(seq);
            // The pauses let frame 2 become the picture in hand, while 3 and 4 wait behind it.
            std::this_thread::sleep_for(5ms);
        }
        // The old generation is kept, so that frame 5 can be pushed after the flush and still be
        // marked as decoded before it.
        const uint64_t before = source.FlushGeneration();
        source.Flush();
        source.Push(5, before);
    }
    // Until a frame of the new position comes, the picture stays as it was.
    const auto repaint = mixer.ComposeNow();
    ASSERT_TRUE(repaint);
    // Red 1 or 2: the last picture shown or the one already in hand. Frames 3, 4 and 5 belong to
    // the old position and may not turn up in a repaint either.
    EXPECT_LE(repaint->pixels[0], 2);
    source.Push(6);
    ASSERT_TRUE(ShowsFrame(target, 6));
    const std::vector<int> reds = target.Reds();
    for (int red : reds)
        EXPECT_TRUE(red < 3 || red == 6) << "frame " << red << " from before the seek was shown";
    const MixerStatistics stats = mixer.Statistics();
    EXPECT_EQ(stats.skipped, 0u);
    // Each of the 6 pushed frames is counted once, as shown or as superseded. Which of the two
    // frame 2 becomes depends on timing, so only the sum is fixed.
    EXPECT_EQ(stats.shown + stats.superseded, 6u);
    EXPECT_EQ(mixer.Detach(id), S_OK);
}

TEST(StagevidDib, ReadsHandMadeBitmapAndRoundTrips)
{
    // 2x2, 24-bit, bottom-up: rows padded to 8 bytes.
    const BYTE bmp[] = {'B', 'M', 70, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0,
                        40, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0, 1, 0, 24, 0, 0, 0, 0, 0, 16, 0, 0, 0,
                        0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                        255, 0, 0, 0, 255, 0, 0, 0,      // bottom row: blue, green
                        0, 0, 255, 255, 255, 255, 0, 0}; // top row: red, white
    CVideoFrame f;
    ASSERT_TRUE(DecodeDib(bmp, sizeof bmp, f));
    // The decoder gives RGBA with the top row first, so red and white come before blue and green
    // although the file stores the bottom row first and each pixel as blue, green, red.
    const std::vector<uint8_t> expected = {255, 0, 0, 255, 255, 255, 255, 255, 0, 0, 255, 255, 0, 255, 0, 255};
    EXPECT_EQ(f.pixels, expected);
    size_t size = 0;
    BYTE* block = EncodeDibBlock(f, true, 1024, &size);
    // The encoder writes 32 bits a pixel, so the pixels take 2 * 2 * 4 = 16 bytes; with the two
    // headers and the 1024 extra bytes asked for that is 1094.
    EXPECT_EQ(size, 14u + 40 + 16 + 1024);
    CVideoFrame back;
    // The size passed includes the extra bytes, so the decoder has to accept a block longer than
    // its pixels need.
    ASSERT_TRUE(DecodeDib(block, size, back));
    EXPECT_EQ(back.pixels, expected);
    CoTaskMemFree(block);
    // 60 of the 70 bytes hold both headers but just 6 of the 16 pixel bytes, so the decoder must
    // check the length against the pixels and not only against the headers.
    EXPECT_FALSE(DecodeDib(bmp, 60, f)); // pixels cut off
}

} // namespace
