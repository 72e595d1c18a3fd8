// The tool's window: the clip, a capture feed and the DVD test in the video area.
#include "modules/stagevid/gui/WindowRenderTarget.h"
#include "tools/discprobe/DvdTestPlayer.h"
#include "tools/discprobe/TestClip.h"
#include "tools/discprobe/TraceLog.h"
#include "tools/discprobe/gui/DiscprobeDlg.h"

#include "testsupport/EventPump.h"
#include "testsupport/ModalAnswer.h"
#include "testsupport/ScreenGrab.h"
#include "testsupport/TestEnvironment.h"
#include "tools/discprobe/tests/DiscprobeTestFiles.h"

#include <gtest/gtest.h>
#include <wx/listctrl.h>
#include <wx/textctrl.h>

#include <fstream>
#include <set>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>

extern const std::size_t kTestClipSize;

namespace {

std::string DiscFolder()
{
    static const std::string folder = [] {
        const char* argv[] = {"sh", DVD_FIXTURE_SCRIPT, DVD_FIXTURE_DIR, nullptr};
        pid_t pid = 0;
        if (posix_spawnp(&pid, "sh", nullptr, nullptr, const_cast<char**>(argv), environ) != 0)
            return std::string();
        int status = 0;
        const bool ok = waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
        return ok ? std::string(DVD_FIXTURE_DIR) + "/VIDEO_TS" : std::string();
    }();
    return folder;
}

// A count of the distinct colours of a grabbed picture (a black area has one).
size_t Colours(const wxImage& image)
{
    std::set<uint32_t> seen;
    const unsigned char* p = image.GetData();
    for (int i = 0; i < image.GetWidth() * image.GetHeight(); i += 7)
        seen.insert(uint32_t(p[3 * i]) << 16 | uint32_t(p[3 * i + 1]) << 8 | p[3 * i + 2]);
    return seen.size();
}

class DiscprobeWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        setenv("CANTIVO_AUDIO_SINK", "fakesink", 1);
        m_folder = testsupport::MakeTempDir("discprobe");
        SetTraceLogFolder(m_folder);
        m_dialog = new CDiscprobeDlg();
        m_dialog->Show();
        PumpEvents(100);
    }
    void TearDown() override
    {
        m_dialog->Destroy();
        PumpEvents(50);
        DeleteTestClip();
        SetDvdTestMessageBox({});
        SetHiddenDvdElements({});
    }
    std::string Log() { return ReadWholeFile(m_folder + "/Discprobe.log"); }
    void Click(int id)
    {
        wxCommandEvent click(wxEVT_BUTTON, id);
        click.SetEventObject(m_dialog);
        m_dialog->ProcessWindowEvent(click);
    }

    std::string m_folder;
    CDiscprobeDlg* m_dialog = nullptr;
};

} // namespace

TEST_F(DiscprobeWindow, InventoryIsLoggedBeforeTheWindowShows)
{
    const std::string log = Log();
    EXPECT_NE(log.find("Finished cycle through IMoniker collection. line: 315"), std::string::npos);
    EXPECT_EQ(m_dialog->GetTitle(), "Cantivo Video Diagnostic Tool");
    EXPECT_TRUE(m_dialog->StatusBox()->GetValue().empty());
}

TEST_F(DiscprobeWindow, PlayClipShowsTheClipInTheVideoArea)
{
    if (kTestClipSize == 0)
        GTEST_SKIP() << "built without a test clip (no MPEG-1 encoder)";
    ASSERT_TRUE(ExtractTestClip());
    EXPECT_EQ(Colours(testsupport::GrabWindow(m_dialog->VideoArea())), 1u);
    Click(IDC_DISCPROBE_PLAY_CLIP);
    // Colour bars reach the area.
    EXPECT_TRUE(PumpUntil([&] { return Colours(testsupport::GrabWindow(m_dialog->VideoArea())) > 4; }, 8000));
    EXPECT_EQ(m_dialog->StatusBox()->GetValue(), "Playback video starting...\nReady");
    EXPECT_NE(Log().find("Starting playback with a fade of 500 ms."), std::string::npos);
}

TEST_F(DiscprobeWindow, EmptyClipIsReportedAndNothingCrashes)
{
    EXPECT_FALSE(ExtractClip(nullptr, 0));
    Click(IDC_DISCPROBE_PLAY_CLIP);
    PumpEvents(200);
    const wxString status = m_dialog->StatusBox()->GetValue();
    EXPECT_TRUE(status.StartsWith("Playback video starting...\n")) << status;
    EXPECT_TRUE(status.EndsWith("\nReady")) << status;
    EXPECT_NE(Log().find("Error. Can not build the playback pipeline."), std::string::npos);
}

TEST_F(DiscprobeWindow, VideoFeedListsTheDevicesAndPlaysTheChosenOne)
{
    setenv("CANTIVO_FAKE_CAPTURE_DEVICES", "video:Studio Cam:red;video:Deck Cam:green;audio:Desk Mic:sine", 1);
    wxArrayString names;
    CSelectDevice::EnumVideoDevices(names);
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(names[0], "Studio Cam");
    EXPECT_EQ(names[1], "Deck Cam");
    {
        wxArrayString listed;
        CModalAnswer answer([&](wxDialog* d) {
            auto* list = static_cast<wxListView*>(d->FindWindow(IDC_DISCPROBE_DEVICES));
            for (int i = 0; i < list->GetItemCount(); ++i)
                listed.push_back(list->GetItemText(i));
            list->Select(1);
            wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
            d->ProcessWindowEvent(ok);
        });
        Click(IDC_DISCPROBE_VIDEO_FEED);
        EXPECT_EQ(listed, names);
    }
    EXPECT_EQ(m_dialog->StatusBox()->GetValue(), "Playback from capturing device starting...\nReady");
    EXPECT_TRUE(PumpUntil([&] {
        const wxImage image = testsupport::GrabWindow(m_dialog->VideoArea());
        const unsigned char* p = image.GetData() + 3 * (image.GetWidth() * image.GetHeight() / 2 + image.GetWidth() / 2);
        return p[1] > 200 && p[0] < 60;
    }, 8000));
    unsetenv("CANTIVO_FAKE_CAPTURE_DEVICES");
}

TEST_F(DiscprobeWindow, VideoFeedWithoutDevicesPlaysNothing)
{
    setenv("CANTIVO_FAKE_CAPTURE_DEVICES", "", 1);
    int items = -1;
    CModalAnswer answer([&](wxDialog* d) {
        items = static_cast<wxListView*>(d->FindWindow(IDC_DISCPROBE_DEVICES))->GetItemCount();
        wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
        d->ProcessWindowEvent(ok);
    });
    Click(IDC_DISCPROBE_VIDEO_FEED);
    EXPECT_EQ(items, 0);
    EXPECT_TRUE(m_dialog->StatusBox()->GetValue().empty());
    EXPECT_EQ(m_dialog->ClipPlayer(), nullptr);
    unsetenv("CANTIVO_FAKE_CAPTURE_DEVICES");
}

TEST_F(DiscprobeWindow, DvdTestTracesEveryStepOnTheGeneratedDisc)
{
    const std::string disc = DiscFolder();
    ASSERT_FALSE(disc.empty());
    std::vector<wxString> boxes;
    SetDvdTestMessageBox([&](const wxString& text, const wxString&) { boxes.push_back(text); });
    CDvdTestPlayer player;
    ASSERT_EQ(player.Initialize(m_dialog->VideoArea()), S_OK);
    EXPECT_EQ(player.Initialize(m_dialog->VideoArea()), HRESULT(0x80040227));
    ASSERT_EQ(player.OpenDvd(wxString::FromUTF8(disc)), S_OK);
    EXPECT_EQ(player.Run(), S_OK);
    EXPECT_FALSE(player.DumpDvdText());
    EXPECT_TRUE(boxes.empty());
    const std::string log = Log();
    EXPECT_EQ(log.find("FAILED("), std::string::npos) << log;
    for (const char* step : {"m_pPlayer->SetVideoWindow(m_hwndVideo)  Succeeded.",
                             "gst_element_factory_find(\"mpegpsdemux\")  Succeeded.",
                             "gst_element_factory_find(\"dvdspu\")  Succeeded.", "dvdnav_open(&m_pDVDNav, \"",
                             "m_pPlayer->RenderDvd(\"", "m_pPlayer->Play()  Succeeded.",
                             "Found a picture. The video area is connected.", "There is no text on this disc"})
        EXPECT_NE(log.find(step), std::string::npos) << step;
    EXPECT_NE(log.find("GStreamer "), std::string::npos);
    EXPECT_EQ(player.GetTitleCount(), 2);
    EXPECT_EQ(player.GetTitleName(1), "Title 02");
    EXPECT_EQ(player.GetTitleName(2), "");
}

TEST_F(DiscprobeWindow, MissingDecoderGivesTheBoxAndAFailedStep)
{
    const std::string disc = DiscFolder();
    ASSERT_FALSE(disc.empty());
    SetHiddenDvdElements({"avdec_mpeg2video", "mpeg2dec"});
    std::vector<wxString> boxes;
    SetDvdTestMessageBox([&](const wxString& text, const wxString& caption) { boxes.push_back(caption + "|" + text); });
    CDvdTestPlayer player;
    ASSERT_EQ(player.Initialize(m_dialog->VideoArea()), S_OK);
    EXPECT_TRUE(FAILED(player.OpenDvd(wxString::FromUTF8(disc))));
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0], "Cannot initialize|DVD decoder is not installed\n(avdec_mpeg2video)");
    EXPECT_EQ(boxes[1], "Error|Cannot play this DVD.\r\nTry some other source.");
    EXPECT_NE(Log().find("FAILED(hr=0x8004027b) in gst_element_factory_find(\"avdec_mpeg2video\")"), std::string::npos);
    EXPECT_EQ(player.Run(), E_UNEXPECTED);
}

TEST_F(DiscprobeWindow, NoDiscIsTracedWithoutACrash)
{
    std::vector<wxString> boxes;
    SetDvdTestMessageBox([&](const wxString& text, const wxString&) { boxes.push_back(text); });
    CDvdTestPlayer player;
    ASSERT_EQ(player.Initialize(m_dialog->VideoArea()), S_OK);
    EXPECT_TRUE(FAILED(player.OpenDvd(wxString::FromUTF8(m_folder + "/no-disc"))));
    EXPECT_NE(Log().find("FAILED(hr=0x80004005) in dvdnav_open(&m_pDVDNav, \""), std::string::npos);
    EXPECT_EQ(player.Run(), E_UNEXPECTED);
    EXPECT_FALSE(player.DumpDvdText());
}
