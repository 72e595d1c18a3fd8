// The tool's window: the clip, a capture feed and the DVD test in the video area.
#include "modules/stagevid/gui/WindowRenderTarget.h"
#include "platform/MessageBox.h"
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

#include <filesystem>
#include <fstream>
#include <set>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>

// Drives the real dialog with button events and judges the outcome by the status box, the trace
// log and the pixels grabbed from the video area. Each test gets a new dialog and a log in a
// folder of its own, and the process-wide hooks for boxes, hidden elements and the drive are reset
// afterwards. The DVD tests share one disc generated by a script; some use a player of their own
// on the dialog's video area, others go through the button. Pictures arrive while events are
// handled, so tests pump events until a condition holds or its time runs out.
extern const std::size_t kTestClipSize;

namespace {

std::string DiscFolder()
{
    // The script runs at most once per process, on first use. A failure is remembered as well:
    // every later caller gets the empty string and stops at its own assertion.
    static const std::string folder = [] {
        const char* argv[] = {"sh", DVD_FIXTURE_SCRIPT, DVD_FIXTURE_DIR, nullptr};
        pid_t pid = 0;
        // Zero means the shell was started; how the script itself ended is known only after the
        // wait below.
        if (posix_spawnp(&pid, "sh", nullptr, nullptr, const_cast<char**>(argv), environ) != 0)
            return std::string();
        int status = 0;
        // Only a normal exit with code 0 counts, so a script ended by a signal gives no disc
        // either.
        const bool ok = waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
        return ok ? std::string(DVD_FIXTURE_DIR) + "/VIDEO_TS" : std::string();
    }();
    return folder;
}

// The colour in the middle of the video area.
wxColour Middle(wxWindow* area)
{
    const wxImage image = testsupport::GrabWindow(area);
    // The image holds three bytes per pixel, row after row. At 320 by 240 the index is 38400 +
    // 160, which is row 120, column 160, at byte 115680.
    const unsigned char* p = image.GetData() + 3 * (image.GetWidth() * image.GetHeight() / 2 + image.GetWidth() / 2);
    return wxColour(p[0], p[1], p[2]);
}

// A count of the distinct colours of a grabbed picture (a black area has one).
size_t Colours(const wxImage& image)
{
    std::set<uint32_t> seen;
    const unsigned char* p = image.GetData();
    // Looks at every seventh pixel only, which keeps repeated grabs cheap; the count can therefore
    // be lower than the true number of colours but not higher.
    for (int i = 0; i < image.GetWidth() * image.GetHeight(); i += 7)
        seen.insert(uint32_t(p[3 * i]) << 16 | uint32_t(p[3 * i + 1]) << 8 | p[3 * i + 2]);
    return seen.size();
}

class DiscprobeWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Set before the dialog exists, so that playback needs no sound device; the last argument
        // replaces a value already in the environment.
        setenv("CANTIVO_AUDIO_SINK", "fakesink", 1);
        m_folder = testsupport::MakeTempDir("discprobe");
        // Has to come before the dialog is made, because its constructor already writes the
        // inventory to the log.
        SetTraceLogFolder(m_folder);
        m_dialog = new CDiscprobeDlg();
        m_dialog->Show();
        PumpEvents(100);
    }
    void TearDown() override
    {
        // A top-level window is not deleted at once but when events are next handled, hence the
        // pumping. The dialog owns its players, so they go with it, before the clip file is
        // deleted.
        m_dialog->Destroy();
        PumpEvents(50);
        DeleteTestClip();
        // These hooks outlive the dialog, and the functions the tests install refer to their local
        // variables, so none may stay in place for the next test.
        SetDvdTestMessageBox({});
        SetHiddenDvdElements({});
        SetDefaultDvdDriveFinder({});
    }
    // Reads the file anew at each call. A test that keeps the result in a variable has to call
    // again to see later entries.
    std::string Log() { return ReadWholeFile(m_folder + "/Discprobe.log"); }
    // Calls the handler directly, without the mouse, and returns only when the handler is done.
    // Whatever must happen during a modal dialog or a wait has to be prepared before the call.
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
    EXPECT_NE(log.find("Finished cycle through GStreamer element registry. line: 315"), std::string::npos);
    EXPECT_EQ(m_dialog->GetTitle(), "Cantivo Video Diagnostic Tool");
    // The inventory goes to the log alone; the status box stays empty until a button is used.
    EXPECT_TRUE(m_dialog->StatusBox()->GetValue().empty());
}

TEST_F(DiscprobeWindow, PlayClipShowsTheClipInTheVideoArea)
{
    if (kTestClipSize == 0)
        GTEST_SKIP() << "built without a test clip (no MPEG-1 encoder)";
    // The button plays the file at the clip's path, so the clip has to be extracted before the
    // click.
    ASSERT_TRUE(ExtractTestClip());
    // One colour before the click makes sure that the colours counted afterwards come from the
    // clip.
    EXPECT_EQ(Colours(testsupport::GrabWindow(m_dialog->VideoArea())), 1u);
    Click(IDC_DISCPROBE_PLAY_CLIP);
    // Colour bars reach the area.
    EXPECT_TRUE(PumpUntil([&] { return Colours(testsupport::GrabWindow(m_dialog->VideoArea())) > 4; }, 8000));
    EXPECT_EQ(m_dialog->StatusBox()->GetValue(), "Playback video starting...\nReady");
    EXPECT_NE(Log().find("Starting playback with a fade of 500 ms."), std::string::npos);
}

TEST_F(DiscprobeWindow, EmptyClipIsReportedAndNothingCrashes)
{
    // Test mode collects the message boxes in a list instead of waiting for a user to close them.
    MessageBoxTestMode::Enable(true);
    MessageBoxTestMode::Clear();
    // Leaves an empty file as the clip, so the click finds a path but nothing in it that can be
    // played.
    EXPECT_FALSE(ExtractClip(nullptr, 0));
    Click(IDC_DISCPROBE_PLAY_CLIP);
    PumpEvents(200);
    const wxString status = m_dialog->StatusBox()->GetValue();
    // Only the first and last lines are fixed; the text between them is printed with a failure but
    // not compared. Ready comes even after an error.
    EXPECT_TRUE(status.StartsWith("Playback video starting...\n")) << status;
    EXPECT_TRUE(status.EndsWith("\nReady")) << status;
    EXPECT_NE(Log().find("Error. Can not build the playback pipeline."), std::string::npos);
    // The engine's failure also comes in its own box.
    const auto& boxes = MessageBoxTestMode::Shown();
    ASSERT_EQ(boxes.size(), 1u) << status;
    EXPECT_EQ(boxes[0].caption, "Video Control");
    EXPECT_EQ(boxes[0].text, "Cannot play this media source");
    EXPECT_EQ(boxes[0].type, unsigned(MB_OK));
    // The list belongs to the whole process and boxes refers to it, so it is emptied only after
    // the last comparison.
    MessageBoxTestMode::Clear();
}

TEST_F(DiscprobeWindow, VideoFeedListsTheDevicesAndPlaysTheChosenOne)
{
    // Entries are separated by semicolons, each with kind, name and picture or sound. The
    // microphone is there to show that only video inputs are listed: three entries, two names.
    setenv("CANTIVO_FAKE_CAPTURE_DEVICES", "video:Studio Cam:red;video:Deck Cam:green;audio:Desk Mic:sine", 1);
    wxArrayString names;
    CSelectDevice::EnumVideoDevices(names);
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(names[0], "Studio Cam");
    EXPECT_EQ(names[1], "Deck Cam");
    {
        wxArrayString listed;
        long firstSelected = -1;
        // Must exist before the click, which does not return until the chooser is closed. The
        // function runs inside that modal dialog, and its findings are checked after the click.
        CModalAnswer answer([&](wxDialog* d) {
            auto* list = static_cast<wxListView*>(d->FindWindow(IDC_DISCPROBE_DEVICES));
            for (int i = 0; i < list->GetItemCount(); ++i)
                listed.push_back(list->GetItemText(i));
            // Read before the selection changes, to catch the choice the dialog made by itself.
            firstSelected = list->GetFirstSelected();
            list->Select(1);
            wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
            d->ProcessWindowEvent(ok);
        });
        Click(IDC_DISCPROBE_VIDEO_FEED);
        EXPECT_EQ(listed, names);
        EXPECT_EQ(firstSelected, 0); // the first device is chosen at first
    }
    EXPECT_EQ(m_dialog->StatusBox()->GetValue(), "Playback from capturing device starting...\nReady");
    EXPECT_TRUE(PumpUntil([&] {
        const wxImage image = testsupport::GrabWindow(m_dialog->VideoArea());
        const unsigned char* p = image.GetData() + 3 * (image.GetWidth() * image.GetHeight() / 2 + image.GetWidth() / 2);
        // Mostly green with little red means the second device; the first one gives red, so a
        // player that ignored the choice would fail here.
        return p[1] > 200 && p[0] < 60;
    }, 8000));
    // The environment is shared by all tests and TearDown does not restore it, so the test removes
    // its own setting.
    unsetenv("CANTIVO_FAKE_CAPTURE_DEVICES");
}

TEST_F(DiscprobeWindow, VideoFeedWithoutDevicesPlaysNothing)
{
    setenv("CANTIVO_FAKE_CAPTURE_DEVICES", "", 1);
    // Starts at -1, so a zero afterwards proves that the chooser did open and that its list was
    // empty.
    int items = -1;
    CModalAnswer answer([&](wxDialog* d) {
        items = static_cast<wxListView*>(d->FindWindow(IDC_DISCPROBE_DEVICES))->GetItemCount();
        wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
        d->ProcessWindowEvent(ok);
    });
    Click(IDC_DISCPROBE_VIDEO_FEED);
    EXPECT_EQ(items, 0);
    // The starting line is written only once a device has been chosen, so OK with an empty list
    // leaves no trace and creates no player.
    EXPECT_TRUE(m_dialog->StatusBox()->GetValue().empty());
    EXPECT_EQ(m_dialog->ClipPlayer(), nullptr);
    unsetenv("CANTIVO_FAKE_CAPTURE_DEVICES");
}

TEST_F(DiscprobeWindow, DvdTestTracesEveryStepOnTheGeneratedDisc)
{
    const std::string disc = DiscFolder();
    ASSERT_FALSE(disc.empty());
    std::vector<wxString> boxes;
    // Collects the texts instead of showing boxes. The player is declared after this list and so
    // is destroyed before it.
    SetDvdTestMessageBox([&](const wxString& text, const wxString&) { boxes.push_back(text); });
    CDvdTestPlayer player;
    ASSERT_EQ(player.Initialize(m_dialog->VideoArea()), S_OK);
    // A second Initialize on the same player is refused with an error code, and the first setup
    // stays usable for the steps below.
    EXPECT_EQ(player.Initialize(m_dialog->VideoArea()), HRESULT(0x80040227));
    ASSERT_EQ(player.OpenDvd(wxString::FromUTF8(disc)), S_OK);
    EXPECT_EQ(player.Run(), S_OK);
    // False here means that the disc has no text, not that reading failed: no box appears, and the
    // log must hold no failed step.
    EXPECT_FALSE(player.DumpDvdText());
    EXPECT_TRUE(boxes.empty());
    const std::string log = Log();
    EXPECT_EQ(log.find("FAILED("), std::string::npos) << log;
    // Checks only that each step is present; the test of the Play DVD button checks their order.
    for (const char* step : {"m_pPlayer->SetVideoWindow(m_hwndVideo)  Succeeded.",
                             "gst_element_factory_find(\"mpegpsdemux\")  Succeeded.",
                             "gst_element_factory_find(\"dvdspu\")  Succeeded.", "dvdnav_open(&m_pDVDNav, \"",
                             "m_pPlayer->RenderDvd(\"", "m_pPlayer->Play()  Succeeded.",
                             "Found a picture. The video area is connected.", "There is no text on this disc"})
        EXPECT_NE(log.find(step), std::string::npos) << step;
    EXPECT_NE(log.find("GStreamer "), std::string::npos);
    // Only the run step plays traced.
    EXPECT_EQ(log.find("m_pPlayer->Play()"), log.rfind("m_pPlayer->Play()")) << log;
    EXPECT_EQ(player.GetTitleCount(), 2);
    // Names are asked for by an index from zero, so index 1 gives "Title 02" and index 2, past the
    // end, an empty string.
    EXPECT_EQ(player.GetTitleName(1), "Title 02");
    EXPECT_EQ(player.GetTitleName(2), "");
}

// A copy of the generated disc whose video manager holds text data (made here: the disc
// authoring tools make none): the dump logs each language's volume, title and chapter
// strings with their types; a string its character set cannot give as Unicode is logged
// byte by byte, one placed outside its unit as unreadable; a language unit outside the
// table ends the dump.
TEST_F(DiscprobeWindow, TheTextDumpGivesEachLanguagesStringsWithTheirTypes)
{
    const std::string disc = DiscFolder();
    ASSERT_FALSE(disc.empty());
    namespace fs = std::filesystem;
    const fs::path copy = fs::path(m_folder) / "text-disc" / "VIDEO_TS";
    // Only the parent is created; the copy makes the VIDEO_TS folder itself. Working on a copy
    // keeps the shared disc free of text for the other tests.
    fs::create_directories(copy.parent_path());
    fs::copy(disc, copy, fs::copy_options::recursive);
    const std::vector<FixtureTextLanguage> languages = {
        {"en", 0x11,
         {{0x01, ""}, {0x30, "SUNDAY\xC9"}, {0x02, ""}, {0x30, "Title 1"}, {0x04, ""}, {0x30, "Chapter 1"}, {0x20, ""}}},
        {"fr", 0x01, {{0x30, "Caf\xE9"}, {0x39, "x", true}}},
    };
    // The information file and its backup get the same table, so the result does not depend on
    // which of them is read.
    for (const char* ifo : {"VIDEO_TS.IFO", "VIDEO_TS.BUP"})
        ASSERT_TRUE(WriteDvdTextTable((copy / ifo).string(), MakeDvdTextTable("SUNDAY", languages)));

    DvdTextData text;
    // Reading a disc without text succeeds with an empty list, which callers have to tell apart
    // from a failed read.
    ASSERT_TRUE(ReadDvdTextData(disc, text));
    EXPECT_TRUE(text.languages.empty()) << "the generated disc has no text";
    ASSERT_TRUE(ReadDvdTextData(copy.string(), text));
    EXPECT_EQ(text.languages.size(), 2u);

    CDvdTestPlayer player;
    ASSERT_EQ(player.Initialize(m_dialog->VideoArea()), S_OK);
    ASSERT_EQ(player.OpenDvd(wxString::FromUTF8(copy.string())), S_OK);
    EXPECT_TRUE(player.DumpDvdText());
    std::string log = Log();
    size_t at = 0;
    // The log prints types in decimal: 0x30 as 48, 0x20 as 32. The byte 0xC9 of the English text
    // appears as the UTF-8 pair C3 89. In French the first string fails as Unicode and is given
    // byte by byte, while the misplaced second fails both ways; these failures stand before the
    // block with the text.
    for (const char* step :
         {"DVD Text. GetDVDTextNumberOfLanguages return  2:", "DVD Text for language number 0:", "DVD Text:",
          "Struct_VolumeType id1 \r\nGeneral_nameType id48 SUNDAY\xC3\x89\r\nStruct_TitleType id2 \r\n"
          "General_nameType id48 Title 1\r\nStruct_ChapterType id4 \r\nGeneral_nameType id48 Chapter 1\r\n"
          "Audio ChannelType id32 \r\n",
          "DVD Text for language number 1:", "GetDVDTextStringAsUnicode Failed.  hr = 0x80004005",
          "GetDVDTextStringAsUnicode Failed.  hr = 0x8000ffff",
          "GetDVDTextStringAsNative Failed too.String number= 1.  hr = 0x8000ffff", "DVD Text:",
          "GetDVDTextStringAsUnicode return string.Type id 48  C a f \xC3\xA9\r\nString representation: Caf\xC3\xA9\r\n"}) {
        // Each search starts just behind the beginning of the previous match, so the steps must
        // come in this order, and the repeated "DVD Text:" has to be found twice.
        const size_t found = log.find(step, at);
        ASSERT_NE(found, std::string::npos) << step << "\n" << log;
        at = found + 1;
    }
    // Languages are numbered from 0, so two of them end with number 1.
    EXPECT_EQ(log.find("DVD Text for language number 2:"), std::string::npos);
    for (const char* status : {"Get DVD text as unicode failed", "Get DVD text as native failed"})
        EXPECT_NE(m_dialog->StatusBox()->GetValue().find(status), wxString::npos) << status;

    // A language unit that lies outside the table: the dump stops there, failed.
    std::vector<FixtureTextLanguage> broken = languages;
    // Only the second language is damaged, so the dump has to get through the first before it
    // stops. The new table goes behind the old one and the pointer moves to it; the player stays
    // open and must read the file again.
    broken[1].unitOutside = true;
    for (const char* ifo : {"VIDEO_TS.IFO", "VIDEO_TS.BUP"})
        ASSERT_TRUE(WriteDvdTextTable((copy / ifo).string(), MakeDvdTextTable("SUNDAY", broken)));
    EXPECT_FALSE(player.DumpDvdText());
    log = Log();
    // The position still marks the end of the first dump, so its heading for language 1 cannot be
    // taken for the one of this dump.
    EXPECT_NE(log.find("DVD Text for language number 1:\r\n\r\n", at), std::string::npos) << log;
    EXPECT_NE(log.find("There was an error getting the number of Strings", at), std::string::npos) << log;
}

TEST_F(DiscprobeWindow, MissingDecoderGivesTheBoxAndAFailedStep)
{
    const std::string disc = DiscFolder();
    ASSERT_FALSE(disc.empty());
    // Both MPEG-2 decoders are hidden, so that neither can stand in for the other; the box names
    // the first.
    SetHiddenDvdElements({"avdec_mpeg2video", "mpeg2dec"});
    std::vector<wxString> boxes;
    SetDvdTestMessageBox([&](const wxString& text, const wxString& caption) { boxes.push_back(caption + "|" + text); });
    CDvdTestPlayer player;
    ASSERT_EQ(player.Initialize(m_dialog->VideoArea()), S_OK);
    EXPECT_TRUE(FAILED(player.OpenDvd(wxString::FromUTF8(disc))));
    // Two boxes come in order: first the exact cause with the element's name, then the general
    // message that the disc cannot be played.
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0], "Cannot initialize|DVD decoder is not installed\n(avdec_mpeg2video)");
    EXPECT_EQ(boxes[1], "Error|Cannot play this DVD.\r\nTry some other source.");
    // The disc and its navigator come first; the box belongs to the rendering step.
    const std::string log = Log();
    const size_t missing = log.find("FAILED(hr=0x8004027b) in gst_element_factory_find(\"avdec_mpeg2video\")");
    ASSERT_NE(missing, std::string::npos) << log;
    // A step that is not found gives npos, the largest value, so this comparison also fails when
    // the disc was never opened.
    EXPECT_LT(log.find("dvdnav_open(&m_pDVDNav, \""), missing) << log;
    // A player whose OpenDvd failed refuses to run with an error code.
    EXPECT_EQ(player.Run(), E_UNEXPECTED);
}

TEST_F(DiscprobeWindow, NoDiscIsTracedWithoutACrash)
{
    std::vector<wxString> boxes;
    SetDvdTestMessageBox([&](const wxString& text, const wxString&) { boxes.push_back(text); });
    CDvdTestPlayer player;
    ASSERT_EQ(player.Initialize(m_dialog->VideoArea()), S_OK);
    EXPECT_TRUE(FAILED(player.OpenDvd(wxString::FromUTF8(m_folder + "/no-disc"))));
    const std::string log = Log();
    // The inner search finds the failed step and the outer one starts there, so the message must
    // follow it. If the step is absent the outer search starts at npos and finds nothing.
    EXPECT_NE(log.find("Cannot find IDvdControl2 interface", log.find("FAILED(hr=0x80004005) in dvdnav_open(&m_pDVDNav, \"")),
              std::string::npos)
        << log;
    EXPECT_EQ(player.Run(), E_UNEXPECTED);
    // With no disc open the dump returns false as well, so both calls can be made after a failed
    // open.
    EXPECT_FALSE(player.DumpDvdText());
}

TEST_F(DiscprobeWindow, PlayDvdButtonPlaysTheDefaultDriveWhileTheWindowKeepsWorking)
{
    const std::string disc = DiscFolder();
    ASSERT_FALSE(disc.empty());
    // Gives the generated disc as the default drive, so the button works on a machine without an
    // optical drive.
    SetDefaultDvdDriveFinder([&] { return wxString::FromUTF8(disc); });
    std::vector<wxString> boxes;
    SetDvdTestMessageBox([&](const wxString& text, const wxString&) { boxes.push_back(text); });
    // Queued before the click: it can only run while the test waits for its first picture,
    // when the buttons that would end the test are off.
    m_dialog->CallAfter([this] {
        WriteTraceLine("Window event handled, Play DVD %s",
                       m_dialog->FindWindow(IDC_DISCPROBE_PLAY_DVD)->IsEnabled() ? "on" : "off");
    });
    Click(IDC_DISCPROBE_PLAY_DVD);
    // The buttons switched off during the wait must all be on again once the click has returned.
    for (int id : {int(IDC_DISCPROBE_PLAY_CLIP), int(IDC_DISCPROBE_VIDEO_FEED), int(IDC_DISCPROBE_PLAY_DVD), int(IDM_ABOUTBOX)})
        EXPECT_TRUE(m_dialog->FindWindow(id)->IsEnabled()) << id;

    EXPECT_EQ(m_dialog->StatusBox()->GetValue(), "Playback DVD starting...\nThere is no text on this disc");
    EXPECT_TRUE(boxes.empty());
    const std::string log = Log();
    EXPECT_EQ(log.find("FAILED("), std::string::npos) << log;
    // The steps in their order, the window's event inside the wait.
    size_t at = 0;
    // The braces in the log enclose the wait for the first picture. The queued event lies between
    // them and reports "off", which shows both that the window handled events and that the button
    // was disabled then.
    for (const char* step : {"GStreamer ", "m_pPlayer->SetVideoWindow(m_hwndVideo)  Succeeded.",
                             "ResolveDvdSource(\"DVD\")  Succeeded.", "dvdnav_open(&m_pDVDNav, \"",
                             "gst_element_factory_find(\"dvdspu\")  Succeeded.", "m_pPlayer->RenderDvd(\"",
                             "Waiting for pictures in the video area {{", "Window event handled, Play DVD off",
                             "Found a picture. The video area is connected.",
                             "Waiting for pictures in the video area }}", "m_pPlayer->Play()  Succeeded.",
                             "DVD Text. GetDVDTextNumberOfLanguages return  0:", "There is no text on this disc"}) {
        const size_t found = log.find(step, at);
        ASSERT_NE(found, std::string::npos) << step << "\n" << log;
        at = found + 1;
    }

    CDvdTestPlayer* player = m_dialog->DvdPlayer();
    ASSERT_NE(player, nullptr);
    ASSERT_EQ(player->GetTitleCount(), 2);
    // Names count from zero while PlayTitle and PlayChapter count from one: the title at index 0
    // is played with PlayTitle(1).
    EXPECT_EQ(player->GetTitleName(0), "Title 01");
    EXPECT_EQ(player->GetTitleName(1), "Title 02");
    EXPECT_EQ(player->GetTitleName(-1), "");

    player->PlayTitle(1);
    // The current title follows playback, not the call, so it is waited for. The chapter count
    // below belongs to the current title and would be wrong before that.
    ASSERT_TRUE(PumpUntil([&] { return player->CurrentTitle() == 1; }, 8000));
    ASSERT_EQ(player->GetChapterCount(), 3);
    EXPECT_EQ(player->GetChapterName(0), "Chapter 01");
    EXPECT_EQ(player->GetChapterName(2), "Chapter 03");
    EXPECT_EQ(player->GetChapterName(3), "");
    player->PlayChapter(3);
    EXPECT_TRUE(PumpUntil([&] { return player->CurrentChapter() == 3; }, 8000));
    // The chapter number alone does not prove that its picture has arrived, so the red of chapter
    // 3 is waited for separately.
    EXPECT_TRUE(PumpUntil([&] { const wxColour c = Middle(m_dialog->VideoArea()); return c.Red() > 180 && c.Blue() < 80; }, 8000));

    // Title 2 is blue and has one chapter.
    player->PlayTitle(2);
    // Blue cannot be left over from the red chapter before, so it shows that playback really moved
    // to the other title.
    EXPECT_TRUE(PumpUntil([&] { const wxColour c = Middle(m_dialog->VideoArea()); return c.Blue() > 180 && c.Red() < 80; }, 8000));
    EXPECT_EQ(player->CurrentTitle(), 2u);
    EXPECT_EQ(player->GetChapterCount(), 1);
    EXPECT_EQ(player->GetChapterName(0), "Chapter 01");
}

TEST_F(DiscprobeWindow, PlayDvdButtonWithoutADriveSaysSoStepByStep)
{
    // An empty path stands for a machine where no drive holds a disc.
    SetDefaultDvdDriveFinder([] { return wxString(); });
    std::vector<wxString> boxes;
    SetDvdTestMessageBox([&](const wxString& text, const wxString&) { boxes.push_back(text); });
    Click(IDC_DISCPROBE_PLAY_DVD);
    // The failed open does not end the handler: the text dump is still tried and adds its own line
    // to the status box.
    EXPECT_EQ(m_dialog->StatusBox()->GetValue(),
              "Playback DVD starting...\nDVD Navigator not found\nThere is no disc to read text from");
    EXPECT_TRUE(boxes.empty());
    const std::string log = Log();
    EXPECT_NE(log.find("FAILED(hr=0x80004005) in ResolveDvdSource(\"DVD\")\r\nno optical drive holds a readable disc"),
              std::string::npos)
        << log;
    // The line about the navigator must come after the reason, so that the log reads from cause to
    // consequence.
    EXPECT_NE(log.find("DVD Navigator not found", log.find("no optical drive holds a readable disc")), std::string::npos)
        << log;
    EXPECT_EQ(log.find("m_pPlayer->RenderDvd("), std::string::npos);
    // The player exists even though nothing was opened, and its counts are zero, so the window can
    // ask it without checking for a disc first.
    ASSERT_NE(m_dialog->DvdPlayer(), nullptr);
    EXPECT_EQ(m_dialog->DvdPlayer()->GetTitleCount(), 0);
    EXPECT_EQ(m_dialog->DvdPlayer()->GetChapterCount(), 0);
    EXPECT_EQ(m_dialog->DvdPlayer()->Run(), E_UNEXPECTED);
}
