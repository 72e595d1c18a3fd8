#include "app/gui/AppServicesGui.h"

#include "app/ProfileAccess.h"
#include "app/AppOptions.h"
#include "app/Wiring.h"
#include "app/gui/WiringGui.h"
#include "controls/gui/SmallControls.h"

#include "controls/gui/ControlHooks.h"
#include "frame/gui/MainFrame.h"
#include "testsupport/TestEnvironment.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/ffile.h>
#include <wx/frame.h>
#include <wx/gauge.h>
#include <wx/prntbase.h>
#include <wx/process.h>
#include <wx/statusbr.h>
#include <wx/utils.h>

#include <chrono>
#include <cstdlib>
#include <unistd.h>

namespace {

class StatusBarProgress : public ::testing::Test {
protected:
    void SetUp() override
    {
        frame = new wxFrame(nullptr, wxID_ANY, "progress", wxDefaultPosition, wxSize(600, 300));
        frame->CreateStatusBar(2);
        frame->Show();
        view = std::make_unique<CStatusBarProgressView>([this] { return frame->GetStatusBar(); },
                                                        [this](int id) { return id == 1001 && hasPane ? 1 : -1; });
        counter.SetViewSource([this] { return view.get(); });
    }
    void TearDown() override { frame->Destroy(); }

    wxFrame* frame = nullptr;
    bool hasPane = true;
    std::unique_ptr<CStatusBarProgressView> view;
    CStatusProgressCounter counter;
};

TEST_F(StatusBarProgress, NestedRunsShareTheOuterGaugeAndTheInnerEndClearsTheText)
{
    counter.BeginStatusProgress(10, 110, "Load cues");
    wxGauge* gauge = view->GetGauge();
    ASSERT_NE(gauge, nullptr);
    EXPECT_EQ(gauge->GetParent(), frame->GetStatusBar());
    EXPECT_EQ(gauge->GetRange(), 100);
    EXPECT_EQ(frame->GetStatusBar()->GetStatusText(0), "Load cues");

    counter.BeginStatusProgress(0, 5, "Inner");   // neither range nor text change
    EXPECT_EQ(gauge->GetRange(), 100);
    EXPECT_EQ(frame->GetStatusBar()->GetStatusText(0), "Load cues");
    counter.StepStatusProgress(60, true);
    EXPECT_EQ(gauge->GetValue(), 50);
    counter.StepStatusProgress(90, false);
    EXPECT_EQ(gauge->GetValue(), 50);
    counter.EndStatusProgress(false);
    EXPECT_EQ(frame->GetStatusBar()->GetStatusText(0), "");
    EXPECT_EQ(gauge->GetValue(), 50);
    counter.EndStatusProgress(true);
    EXPECT_EQ(gauge->GetValue(), 0);
    EXPECT_EQ(counter.GetDepth(), 0);
}

TEST_F(StatusBarProgress, LongRunsMoveTheGaugeByPixels)
{
    counter.BeginStatusProgress(0, 100000, "Check media");
    wxGauge* gauge = view->GetGauge();
    ASSERT_NE(gauge, nullptr);
    // No more steps than the gauge has pixels, and a hundred at most, so most steps
    // repaint nothing.
    EXPECT_LE(gauge->GetRange(), gauge->GetClientSize().GetWidth());
    EXPECT_LE(gauge->GetRange(), kMostGaugeSteps);
    EXPECT_GE(gauge->GetRange(), 1);
    counter.StepStatusProgress(50000, true);
    EXPECT_EQ(gauge->GetValue(), gauge->GetRange() / 2);
    counter.StepStatusProgress(100000, true);
    EXPECT_EQ(gauge->GetValue(), gauge->GetRange());
    counter.StepStatusProgress(200000, true);   // past the end stays full
    EXPECT_EQ(gauge->GetValue(), gauge->GetRange());
    counter.EndStatusProgress(true);
    EXPECT_EQ(gauge->GetValue(), 0);
}

TEST_F(StatusBarProgress, WithoutTheProgressPaneNothingShowsButTheText)
{
    hasPane = false;
    counter.BeginStatusProgress(0, 10, "Check media");
    counter.StepStatusProgress(5, true);
    EXPECT_EQ(view->GetGauge(), nullptr);
    EXPECT_EQ(frame->GetStatusBar()->GetStatusText(0), "Check media");
    counter.EndStatusProgress(true);
}

TEST_F(StatusBarProgress, ModelRunsGoThroughTheInstalledProgress)
{
    CModelStatusProgress model(counter);
    IStatusProgress* previous = SetStatusProgress(&model);
    {
        CStatusProgressScope outer(0, 3, "Save cues");
        outer.Step(2);
        ASSERT_NE(view->GetGauge(), nullptr);
        EXPECT_EQ(view->GetGauge()->GetValue(), 2);
        EXPECT_EQ(counter.GetDepth(), 1);
    }
    EXPECT_EQ(counter.GetDepth(), 0);
    EXPECT_EQ(view->GetGauge()->GetValue(), 0);
    SetStatusProgress(previous);
}

// A script of thousands of cues builds each cue's rows as a progress run of its own: the
// title of every run is set at once, but the bar is painted a few times a second at most
// rather than at every start and end.
TEST_F(StatusBarProgress, ManyShortRunsPaintTheBarAFewTimesASecond)
{
    auto* bar = new CStatusBarPaintLater(frame, wxID_ANY);
    bar->SetFieldsCount(2);
    wxStatusBar* plain = frame->GetStatusBar();
    frame->SetStatusBar(bar);
    plain->Destroy();
    frame->SendSizeEvent();
    for (int i = 0; i < 5; ++i)
        wxTheApp->Yield(true);
    int paints = 0;
    bar->Bind(wxEVT_PAINT, [&paints](wxPaintEvent& event) {
        ++paints;
        event.Skip();
    });
    const auto start = std::chrono::steady_clock::now();
    constexpr int kRuns = 2000;
    for (int i = 0; i < kRuns; ++i) {
        counter.BeginStatusProgress(0, 8, "Do operation");
        EXPECT_EQ(bar->GetStatusText(0), "Do operation");
        counter.StepStatusProgress(4, true);
        counter.EndStatusProgress(true);
        EXPECT_EQ(bar->GetStatusText(0), "");
    }
    const auto elapsed = std::chrono::steady_clock::now() - start;
    EXPECT_LE(paints, int(elapsed / kLeastPaintInterval) + 2);
    EXPECT_LT(paints, kRuns);
    // What was left unpainted is painted by the event loop.
    frame->Update();
    // Any other text is painted at once, as a status bar does.
    paints = 0;
    bar->SetStatusText("Ready", 1);
    EXPECT_GE(paints, 1);
}

// A second process reads the clipboard through the toolkit and writes what it got.
TEST(ClipboardChild, WritesTheClipboardText)
{
    const char* out = std::getenv("CANTIVO_CLIPBOARD_OUT");
    if (!out)
        GTEST_SKIP() << "run by ClipboardText only";
    wxString text;
    if (wxTheClipboard->Open()) {
        wxTextDataObject data;
        if (wxTheClipboard->GetData(data))
            text = data.GetText();
        wxTheClipboard->Close();
    }
    wxFFile file(wxString::FromUTF8(out), "wb");
    ASSERT_TRUE(file.IsOpened());
    const wxScopedCharBuffer utf8 = text.utf8_str();
    file.Write(utf8.data(), utf8.length());
}

TEST(ClipboardText, MultiByteTextReachesAnotherProgramWhole)
{
    // Every character here takes two to four bytes in UTF-8: one byte per character
    // would cut it off.
    const wxString text = wxString::FromUTF8("Señor, ¡qué grande eres! Ω ✝ 𝄞");
    ASSERT_TRUE(CopyTextToClipboard(text));

    const std::string outPath = testsupport::MakeTempDir("clip") + "/out.txt";
    char self[4096] = {};
    ASSERT_GT(readlink("/proc/self/exe", self, sizeof self - 1), 0);
    wxExecuteEnv env;
    wxGetEnvMap(&env.env);
    env.env["CANTIVO_CLIPBOARD_OUT"] = wxString::FromUTF8(outPath);
    const wxString argv0 = wxString::FromUTF8(self);
    const wchar_t* args[] = {argv0.wc_str(), L"--gtest_filter=ClipboardChild.*", nullptr};
    // Asynchronous, so this process keeps answering the other's request for the text.
    wxProcess process;
    bool ended = false;
    process.Bind(wxEVT_END_PROCESS, [&](wxProcessEvent&) { ended = true; });
    ASSERT_GT(wxExecute(args, wxEXEC_ASYNC, &process, &env), 0);
    for (int i = 0; i < 3000 && !ended; ++i) {
        wxTheApp->Yield(true);
        wxMilliSleep(5);
    }
    ASSERT_TRUE(ended);
    wxFFile file(wxString::FromUTF8(outPath), "rb");
    ASSERT_TRUE(file.IsOpened());
    wxString read;
    ASSERT_TRUE(file.ReadAll(&read, wxConvUTF8));
    EXPECT_EQ(read, text);
}

TEST(DpiIcons, ScaledIconSizesAt120And144Dpi)
{
    const struct {
        int dpi, scaled, icon;
    } cases[] = {{96, 16, 16}, {120, 20, 20}, {144, 24, 24}};
    for (const auto& c : cases) {
        SetScreenDpiForScaling(c.dpi);
        EXPECT_EQ(ScaleByDpi(16), c.scaled) << c.dpi;
        EXPECT_EQ(GetDpiIconSize(16), c.icon) << c.dpi;
    }
    SetScreenDpiForScaling(0);
}

// The controls scale by the screen's DPI as the application does: halves go away from
// zero on both sides of it, as Windows' MulDiv rounds.
TEST(DpiIcons, ControlsScaleNegativeValuesLikeTheApplication)
{
    const struct {
        int value, dpi, scaled;
    } cases[] = {{-1, 144, -2}, {-3, 144, -5}, {-3, 120, -4}, {-2, 120, -3}, {-4, 120, -5},
                 {-8, 108, -9}, {1, 144, 2}, {3, 144, 5}, {-16, 144, -24}, {0, 120, 0},
                 {0x7FFFFFFF, 144, -1} /* beyond 32 bits */};
    for (const auto& c : cases) {
        SetScreenDpiForScaling(c.dpi);
        EXPECT_EQ(ScaleByDpi(c.value), c.scaled) << c.value << " at " << c.dpi;
        EXPECT_EQ(ScaleByDpi(c.value), ScaleByDpiAt(c.value, c.dpi)) << c.value << " at " << c.dpi;
    }
    SetScreenDpiForScaling(0);
}

class FixedPrintout : public wxPrintout {
public:
    FixedPrintout() : wxPrintout("margins") {}
    bool OnPrintPage(int) override { return true; }
};

TEST(PrintMarginRect, FromThePrintoutsPaperAndResolution)
{
    FixedPrintout printout;
    printout.SetPPIPrinter(600, 600);
    // The printable area starts 100 pixels into the paper on both axes.
    printout.SetPaperRectPixels(wxRect(-100, -100, 5100, 6600));
    const MonitorRect rect = GetPrintMarginRect(printout, PrintMargins{});
    EXPECT_EQ(rect.left, 200);
    EXPECT_EQ(rect.top, 200);
    EXPECT_EQ(rect.right, 200 + 5100 - 300 - 300);
    EXPECT_EQ(rect.bottom, 200 + 6600 - 300 - 300);
}

} // namespace

TEST(WindowWiring, ControlsKeepTheirHistoriesInTheProgramsSettings)
{
    InstallSubsystemConnectionsGui();
    EXPECT_EQ(GetControlsProfile(), &GetAppProfile());
}

TEST(WindowWiring, ContentListTipsFollowTheOption)
{
    InstallSubsystemConnectionsGui();
    CAppOptions& options = GetAppOptions();
    const int saved = options.ShowContentPageTooltip;
    options.ShowContentPageTooltip = 0;
    ApplyOptionsToSubsystems();
    EXPECT_FALSE(CContentListBox::GetShowFullTextTips());
    options.ShowContentPageTooltip = 1;
    ApplyOptionsToSubsystems();
    EXPECT_TRUE(CContentListBox::GetShowFullTextTips());
    options.ShowContentPageTooltip = saved;
    ApplyOptionsToSubsystems();
}

// Every pane of the main window's pane table has its class once the program's parts are
// connected, so each arrangement finds the pane it names; other ids have none.
TEST(WindowWiring, EveryPaneOfTheTableHasItsClass)
{
    InstallSubsystemConnectionsGui();
    const int panes[] = {273,  289,  374,  379,  4900, 4999, 5005, 5013, 5014, 5024,
                         5094, 5015, 5016, 5018, 5020, 5021, 501700, 501708};
    for (int id : panes)
        EXPECT_NE(GetPaneRuntimeClass(id), nullptr) << id;
    for (int id : {5017, 5019, 5022, 5025, 5104, 501709})
        EXPECT_EQ(GetPaneRuntimeClass(id), nullptr) << id;
}
