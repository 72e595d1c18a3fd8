// The decks on the live output, through the firing entry and the output windows as the
// program wires them. The Quiver pane's keys: the clock keyed shows its picture on the
// keyed-message layer, a keyed message replaces it, and the clock comes back when the
// message goes; the output's frame shows the layer's pixels. The cue deck: a picture cue
// fired reaches the output's pixels; with the preview link on nothing more goes live. The
// panic command of what the output shows is marked.
#include "app/AppCommands.h"
#include "app/BuiltInItems.h"
#include "app/FiringEntry.h"
#include "app/Services.h"
#include "app/gui/MainFrame.h"
#include "app/gui/WiringDecks.h"
#include "app/gui/WiringFiring.h"
#include "app/gui/WiringOutput.h"
#include "controls/gui/ControlHooks.h"
#include "decks/gui/PlaylistDecks.h"
#include "decks/gui/QuiverPane.h"
#include "firing/CueEngine.h"
#include "model/MediaItem.h"
#include "model/TextItem.h"
#include "output/MonitorConfig.h"
#include "output/gui/MonitorWnd.h"
#include "output/gui/OutputWindows.h"
#include "platform/MessageBox.h"
#include "testsupport/TestEnvironment.h"

#include <gtest/gtest.h>
#include <wx/combobox.h>
#include <wx/image.h>

#include <algorithm>
#include <cstdlib>

namespace {

// The layer's pixels that are not the colour key.
size_t CoveredPixels(const CRgbaPicture& layer)
{
    size_t covered = 0;
    for (int y = 0; y < layer.GetHeight(); ++y)
        for (int x = 0; x < layer.GetWidth(); ++x) {
            const uint8_t* p = layer.Pixel(x, y);
            covered += !(p[0] == 31 && p[1] == 118 && p[2] == 201);
        }
    return covered;
}

bool SamePixels(const CRgbaPicture& a, const CRgbaPicture& b)
{
    return a.GetWidth() == b.GetWidth() && a.GetHeight() == b.GetHeight() && a.Pixels() == b.Pixels();
}

void Settle()
{
    for (int i = 0; i < 20; ++i)
        wxTheApp->Yield(true);
}

struct KeyedOutputTest : ::testing::Test {
    void SetUp() override
    {
        MessageBoxTestMode::Enable(true);
        InstallBuiltInItemsServices();
        ASSERT_EQ(CallService(GetAppServices().CreateBuiltInItems), ServiceStatus::Done);
        InstallDeckConnections();
        InstallFiringEntry();
        CMonitorConfigHooks hooks;
        hooks.listDisplays = [] {
            CDisplayDescription display;
            display.geometry = display.workArea = {0, 0, 1280, 720};
            display.primary = true;
            return std::vector<CDisplayDescription>{display};
        };
        hooks.reloadOptions = [](CDisplayOptions& o) {
            o.MonitorRole = {1, 2, 0, 0, 0, 0, 0, 0, 0};
            o.MainEnable = 0;
            o.OverlayFullScreen = 0;
            o.MouseMode = 0;
        };
        AddOutputWindows(hooks);
        TheMonitorConfig().SetHooks(hooks);
        TheMonitorConfig().Refresh();
        TheMonitorConfig().SetDisplayMode(1);
        Settle();
        manager = new CMyDocManager;
        frame = new CMainFrame(manager, "main");
        SetMainFrameWindow(frame);
    }
    void TearDown() override
    {
        TheOutputWindows().GetNotik().ResetToKey();
        SetMainFrameWindow(nullptr);
        frame->Destroy();
        Settle();
        delete manager;
        DestroyBuiltInItems();
        GetFiringEntry().SetNotikState(0);
        GetFiringEntry().SetNotikShown(false);
        // The output goes: the firing entry's ways to it go too.
        CFiringEntryHooks& hooks = GetFiringEntry().Hooks();
        hooks.showItem = nullptr;
        hooks.outputVisible = nullptr;
        hooks.showNotik = nullptr;
        hooks.notikVisible = nullptr;
        hooks.raiseNotik = nullptr;
        hooks.hideNotik = nullptr;
        hooks.keyItem = nullptr;
        hooks.panicItem = nullptr;
        TheOutputWindows().DestroyWindows();
        TheMonitorConfig().SetDisplayMode(0);
        TheMonitorConfig().SetHooks({});
        SetFiringHost(nullptr);
        MessageBoxTestMode::Clear();
    }
    CMyDocManager* manager = nullptr;
    CMainFrame* frame = nullptr;
};

} // namespace

TEST_F(KeyedOutputTest, AKeyedMessageHidesTheClockOnTheOutputAndBringsItBack)
{
    CMonitorWnd* monitor = TheOutputWindows().GetMonitorWindow();
    ASSERT_NE(monitor, nullptr);
    ASSERT_NE(frame->CreatePane(PaneQuiver, DockRight, 0, 2), nullptr);
    auto* quiver = dynamic_cast<CQuiverPane*>(frame->GetPane(PaneQuiver));
    ASSERT_NE(quiver, nullptr);
    CNotikLayer& notik = TheOutputWindows().GetNotik();

    quiver->GetClockDeck()->ShowKey();
    Settle();
    ASSERT_TRUE(notik.IsVisible());
    const CRgbaPicture clock = notik.GetLayerPicture();
    EXPECT_GT(CoveredPixels(clock), 0u);

    quiver->GetMessageDeck()->GetMessageCombo()->ChangeValue(wxT("The blue car is blocking the exit"));
    quiver->GetMessageDeck()->ShowKey();
    Settle();
    const CRgbaPicture message = notik.GetLayerPicture();
    EXPECT_GT(CoveredPixels(message), 0u);
    EXPECT_FALSE(SamePixels(message, clock));

    // The output's frame carries the message where the layer is not the colour key.
    monitor->Present();
    const CRgbaPicture shown = monitor->GetPresenter().GetLastFrame();
    ASSERT_EQ(shown.GetWidth(), message.GetWidth());
    size_t differing = 0;
    for (int y = 0; y < shown.GetHeight(); ++y)
        for (int x = 0; x < shown.GetWidth(); ++x) {
            const uint8_t* o = message.Pixel(x, y);
            if (!(o[0] == 31 && o[1] == 118 && o[2] == 201) && !std::equal(o, o + 3, shown.Pixel(x, y)))
                ++differing;
        }
    EXPECT_EQ(differing, 0u);

    quiver->GetMessageDeck()->HideKey();
    Settle();
    ASSERT_TRUE(notik.IsVisible());
    EXPECT_TRUE(SamePixels(notik.GetLayerPicture(), clock));

    quiver->GetClockDeck()->HideKey();
    Settle();
    EXPECT_FALSE(notik.IsVisible());
}

namespace {

// A picture cue of one colour, kept in a file of the folder.
std::unique_ptr<CMainItem> PictureCue(const std::string& folder, const char* name, const wxColour& colour)
{
    const wxString path = wxString::FromUTF8(folder + "/" + name + ".png");
    wxImage image(64, 36);
    image.SetRGB(wxRect(0, 0, 64, 36), colour.Red(), colour.Green(), colour.Blue());
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler);
    EXPECT_TRUE(image.SaveFile(path, wxBITMAP_TYPE_PNG));
    auto cue = std::make_unique<CMediaItem>(CueTypeImage);
    cue->SetTitle(name);
    cue->Foreground.SourceType = kSourceFile;
    cue->Foreground.Path = path;
    return cue;
}

// The colour in the middle of the output's frame, once presented.
wxColour OutputCentre(CMonitorWnd& monitor)
{
    monitor.Present();
    const CRgbaPicture shown = monitor.GetPresenter().GetLastFrame();
    if (shown.GetWidth() == 0 || shown.GetHeight() == 0)
        return wxNullColour;
    const uint8_t* p = shown.Pixel(shown.GetWidth() / 2, shown.GetHeight() / 2);
    return wxColour(p[0], p[1], p[2]);
}

bool Near(const wxColour& a, const wxColour& b)
{
    return a.IsOk() && std::abs(a.Red() - b.Red()) < 12 && std::abs(a.Green() - b.Green()) < 12 &&
           std::abs(a.Blue() - b.Blue()) < 12;
}

} // namespace

TEST_F(KeyedOutputTest, TheCueDeckFiresAPictureOntoTheOutputAndItsLinkOnlyPreviews)
{
    CMonitorWnd* monitor = TheOutputWindows().GetMonitorWindow();
    ASSERT_NE(monitor, nullptr);
    ASSERT_NE(frame->CreatePane(PaneCues, DockRight, 0, 2), nullptr);
    auto* deck = dynamic_cast<CPaneCueDeck*>(frame->GetPane(PaneCues));
    ASSERT_NE(deck, nullptr);
    Settle();
    const std::string folder = testsupport::MakeTempDir("cuedeck-output");
    const wxColour red(200, 30, 30), blue(30, 30, 200);
    std::vector<std::unique_ptr<CMainItem>> cues;
    cues.push_back(PictureCue(folder, "Red", red));
    cues.push_back(std::make_unique<CTextItem>());
    cues.push_back(PictureCue(folder, "Blue", blue));
    deck->Engine().InsertItems(std::move(cues), 0, 0);
    ASSERT_EQ(deck->Engine().Rows().GetCount(), 3);
    auto play = [&](int row) {
        deck->Engine().Rows().ClearSelection();
        deck->Engine().Rows().Select(row, true);
        deck->PlaySelectedCue();
    };

    play(0);
    wxColour centre;
    for (int i = 0; i < 200 && !Near(centre = OutputCentre(*monitor), red); ++i) {
        Settle();
        wxMilliSleep(10);
    }
    EXPECT_TRUE(Near(centre, red)) << "the output's middle shows " << centre.GetAsString(wxC2S_HTML_SYNTAX);
    const CMainItem* live = monitor->GetLastItem();
    ASSERT_NE(live, nullptr);
    EXPECT_EQ(live->Title, "Red");

    // With the link on, a text cue goes nowhere and the blue picture does not go live: the
    // red one stays in front.
    deck->SetLinkOn(true);
    ASSERT_TRUE(deck->IsLinkOn());
    play(1);
    play(2);
    for (int i = 0; i < 20; ++i)
        Settle();
    ASSERT_NE(monitor->GetLastItem(), nullptr);
    EXPECT_EQ(monitor->GetLastItem()->Title, "Red");
    EXPECT_TRUE(Near(OutputCentre(*monitor), red));
    // The blue picture is what the output keeps for the link: released, the link button
    // blinks until the next fire.
    deck->ReleasePreviewLink();
    EXPECT_FALSE(deck->IsLinkOn());
    EXPECT_TRUE(deck->IsLinkBlinking());
}

// Logo, Black and Bars are marked while the output shows the cue they fired, and no more
// once Stop All cleared it.
TEST_F(KeyedOutputTest, ThePanicCommandOfWhatTheOutputShowsIsMarked)
{
    int playbackMode = 0, autoScroll = 0, fullView = 0;
    CAppCommands commands(playbackMode, autoScroll, fullView);
    InstallFiringEntryCommands(commands.Hooks(), [this] { return static_cast<wxWindow*>(frame); }, [] { return 0; });
    const auto marks = [&] {
        std::vector<int> checks;
        for (int id : {ID_PLAY_LOGO, ID_PLAY_BLACK, ID_PLAY_BARS, ID_PLAY_BARS_KEY})
            checks.push_back(GetCommandUi(id, commands.GatherContext({})).check);
        return checks;
    };
    EXPECT_EQ(marks(), (std::vector<int>{0, 0, 0, 0}));

    const std::string folder = testsupport::MakeTempDir("panic-mark");
    const std::unique_ptr<CMainItem> bars = PictureCue(folder, "Bars", wxColour(200, 200, 30));
    ASSERT_TRUE(GetFiringEntry().FireItem(bars.get(), kFireSourceBars, nullptr, 0, 1, 0));
    Settle();
    EXPECT_EQ(marks(), (std::vector<int>{0, 0, 1, 1}));

    GetFiringEntry().StopAndClearOutput();
    Settle();
    EXPECT_EQ(marks(), (std::vector<int>{0, 0, 0, 0}));

    GetFiringEntry().Hooks().mainWindow = nullptr;
}
