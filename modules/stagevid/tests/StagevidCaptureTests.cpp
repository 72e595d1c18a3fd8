// Live inputs through the video control: fake devices backed by live test sources.
#include "modules/stagevid/CaptureSubgraph.h"
#include "modules/stagevid/DibImage.h"
#include "modules/stagevid/StagevidInterfaces.h"
#include "modules/stagevid/VideoMixer.h"
#include "modules/stagevid/tests/StagevidTestMedia.h"

#include "testsupport/TestEnvironment.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <chrono>
#include <cstdlib>

namespace {

// Two cameras of one name (red and green), another camera and a microphone.
constexpr char kFakeDevices[] = "video:Studio Cam:red;video:Studio Cam:green;video:Deck Cam (2):blue;"
                                "audio:Desk Mic:sine";

// Registers the module once for the suite, with the fake devices in place, then gives each test a
// fresh control bound to a headless window.
class StagevidCapture : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        setenv("CANTIVO_AUDIO_SINK", "fakesink", 1);
        setenv("CANTIVO_FAKE_CAPTURE_DEVICES", kFakeDevices, 1);
        s_folder = testsupport::MakeTempDir("capture");
        setenv("CANTIVO_COM_REGISTRY", (s_folder + "/registry.ini").c_str(), 1);
        // The handle is not closed, so the module's code stays loaded for the controls created
        // later.
        void* module = dlopen(stagevidtest::kStagevidModule.c_str(), RTLD_NOW);
        ASSERT_NE(module, nullptr) << dlerror();
        auto reg = reinterpret_cast<StagevidRegisterServerFn>(dlsym(module, kStagevidRegisterName));
        ASSERT_TRUE(reg);
        ASSERT_EQ(reg(), S_OK);
    }
    // The environment belongs to the whole process, so the fake devices are withdrawn for suites
    // that run afterwards.
    static void TearDownTestSuite() { unsetenv("CANTIVO_FAKE_CAPTURE_DEVICES"); }

    void SetUp() override
    {
        ASSERT_EQ(CreateInstanceByProgID(kStagevidProgId, m_control), S_OK);
        ASSERT_EQ(m_control->AddRenderWindow(&m_target, nullptr, 0, 0), S_OK);
    }
    void TearDown() override
    {
        // TearDown also runs when SetUp failed, and then there may be no control to unbind.
        if (m_control)
            m_control->RemoveRenderWindow(&m_target);
        m_control.Reset();
    }

    HRESULT Load(const wxString& path)
    {
        // The ComBSTR is a named local so that its string lives through the call.
        ComBSTR media(path);
        return m_control->PreLoadSource(0, media.Get());
    }
    // The colour in the middle of the picture GetImageAt gives (RGB), or -1.
    long GrabCentre()
    {
        BYTE* block = nullptr;
        if (FAILED(m_control->GetImageAt(0, 12345, &block)) || !block)
            return -1;
        CVideoFrame frame;
        // The size is stored little-endian from byte 2 on; three bytes reach just under 16 MiB.
        // Bytes 36 10 0E, for example, give 0x0E1036, or 921654.
        const uint32_t size = uint32_t(block[2]) | uint32_t(block[3]) << 8 | uint32_t(block[4]) << 16;
        const bool ok = DecodeDib(block, size, frame);
        // Freed before the result is looked at, so a failed decode releases the block too.
        CoTaskMemFree(block);
        if (!ok || !frame.HasPixels())
            return -1;
        // Pixels take four bytes, red first. In a frame 320 wide and 240 high this is row 120,
        // byte offset 640.
        const uint8_t* px = frame.Row(frame.height / 2) + size_t(frame.width / 2) * 4;
        return long(px[0]) << 16 | long(px[1]) << 8 | long(px[2]);
    }

    static inline std::string s_folder;
    // Declared before the control, so it is destroyed after it and outlives the control's use of
    // its address.
    CHeadlessRenderTarget m_target{320, 240};
    ComPtr<ICVOVideoplaybackControl> m_control;
};

// A suffix counts from 1 and the ordinal from 0, so "Cam (2)" gives "Cam" and 1. Without a space
// before the bracket, without a name in front, or with 0 or a letter inside, the whole text stays
// the name and the ordinal is 0.
TEST(CaptureDevices, OrdinalSuffixPicksTheNthDeviceOfTheName)
{
    struct Case {
        const char* name;
        const char* base;
        int ordinal;
    } cases[] = {
        {"Cam (2)", "Cam", 1}, {"Cam (1)", "Cam", 0}, {"Cam (9)", "Cam", 8}, {"Cam (0)", "Cam (0)", 0},
        {"Cam(2)", "Cam(2)", 0}, {"(2)", "(2)", 0},    {" (2)", " (2)", 0},  {"Cam (x)", "Cam (x)", 0},
    };
    for (const Case& c : cases) {
        wxString base;
        // Starts at -1 so that a name without a suffix proves the 0 is really written.
        int ordinal = -1;
        ParseDeviceOrdinal(c.name, base, ordinal);
        EXPECT_EQ(base, c.base) << c.name;
        EXPECT_EQ(ordinal, c.ordinal) << c.name;
    }
}

TEST_F(StagevidCapture, BadPathsAndAbsentDevicesFail)
{
    // The source list tells a bare prefix from an absent device; the control answers
    // E_FAIL for every failed load.
    CHeadlessRenderTarget target(64, 48);
    CMultigraphSession session(&target);
    ASSERT_EQ(session.Initialize(nullptr, 0), S_OK);
    DWORD id = 0;
    EXPECT_EQ(session.AddSource("CAPTURE://", &id), E_INVALIDARG);
    EXPECT_EQ(session.AddSource("capture://", &id), E_INVALIDARG);
    EXPECT_EQ(session.AddSource("CAPTURE://No Such Cam", &id), E_FAIL);
    // Two devices carry this name, with ordinals 0 and 1; the suffix (3) asks for ordinal 2.
    EXPECT_EQ(session.AddSource("CAPTURE://Studio Cam (3)", &id), E_FAIL);
    EXPECT_EQ(session.AddSource("CAPTURE://Desk Mic", &id), E_FAIL); // a sound input is no picture
    EXPECT_EQ(session.AddSource("CAPTURE://Studio Cam (2)", &id), S_OK);
    session.Terminate();

    EXPECT_EQ(Load("CAPTURE://"), E_FAIL);
}

TEST_F(StagevidCapture, SecondDeviceOfOneNameShowsItsOwnPicture)
{
    struct Case {
        const char* path;
        long colour;
    } cases[] = {
        {"CAPTURE://Studio Cam", 0xFF0000},
        {"Capture://Studio Cam (1)", 0xFF0000},
        {"CAPTURE://Studio Cam (2)", 0x00FF00},
        {"CAPTURE://Deck Cam (2)", 0x0000FF}, // a device whose own name ends in " (2)"
    };
    // The fake pictures are single colours, so one centre pixel tells which device was opened.
    // "Deck Cam (2)" must be matched by its full name, as there is no "Deck Cam" to count from.
    for (const Case& c : cases) {
        ASSERT_EQ(Load(c.path), S_OK) << c.path;
        ASSERT_EQ(m_control->Play(0, 0), S_OK);
        EXPECT_EQ(GrabCentre(), c.colour) << c.path;
        // Closing the last source ends the movie window; the next load needs a new one.
        m_control->Close(0);
        ASSERT_EQ(m_control->AddRenderWindow(&m_target, nullptr, 0, 0), S_OK);
    }
}

TEST_F(StagevidCapture, LiveInputHasNoLengthPositionOrSpanAndGrabsAQuarterSecondLater)
{
    // The line break separates the video device from the sound device.
    ASSERT_EQ(Load("CAPTURE://Studio Cam\nDesk Mic"), S_OK);
    ASSERT_EQ(m_control->Play(0, 0), S_OK);
    LONG value = -1;
    EXPECT_EQ(m_control->GetClipLength(0, &value), S_OK);
    EXPECT_EQ(value, 0);
    EXPECT_EQ(m_control->GetPosition(0, &value), S_OK);
    EXPECT_EQ(value, 0);
    EXPECT_EQ(m_control->SetPlaySpan(0, 0, 1000), E_FAIL);
    // The volume can be set because the microphone was found; MissingSoundInputPlaysVideoOnly
    // shows the other answer.
    EXPECT_EQ(m_control->PutVolume(0, -2000, 0), S_OK);
    // The clock is read right before the grab, so the 250 ms can only come from the grab itself. A
    // steady clock is immune to changes of the system time.
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(GrabCentre(), 0xFF0000);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(250));
    LONG state = -1;
    EXPECT_EQ(m_control->GetPlaybackState(0, &state), S_OK);
    EXPECT_EQ(state, 2);
}

TEST_F(StagevidCapture, MissingSoundInputPlaysVideoOnly)
{
    ASSERT_EQ(Load("CAPTURE://Studio Cam (2)\nNo Such Mic"), S_OK);
    ASSERT_EQ(m_control->Play(0, 0), S_OK);
    // The load succeeds without the microphone, and the missing sound shows up here, as a volume
    // that cannot be set.
    EXPECT_EQ(m_control->PutVolume(0, -2000, 0), E_NOTIMPL);
    EXPECT_EQ(GrabCentre(), 0x00FF00);
}

} // namespace
