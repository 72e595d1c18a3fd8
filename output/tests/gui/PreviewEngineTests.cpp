// Preview engines and the picture boxes of the viewers: the stand-in for the output
// with one screen and how the role passes on, what a box shows of a page row or a
// section, which boxes a change notice reaches, the source buttons, and a program box
// that mirrors the output's picture.
#include "output/gui/PreviewEngine.h"
#include "output/gui/Viewer.h"

#include "model/PageItem.h"
#include "model/SectionItem.h"
#include "model/TextItem.h"
#include "output/MonitorConfig.h"
#include "output/ViewerProperties.h"
#include "output/gui/MonitorWnd.h"
#include "output/gui/OutputWindows.h"
#include "output/gui/StageDisplayManager.h"
#include "output/gui/StageWnd.h"
#include "platform/MessageBox.h"

#include "testsupport/EventPump.h"
#include "testsupport/ScreenGrab.h"

#include <gtest/gtest.h>

#include <gdk/gdk.h>

#include <wx/app.h>
#include <wx/aui/auibar.h>
#include <wx/frame.h>
#include <wx/image.h>

#include <array>
#include <cstring>
#include <map>
#include <vector>

namespace {

using testsupport::GrabWindow;

bool NearAt(const wxImage& image, const wxPoint& p, const wxColour& c, int tolerance = 8)
{
    return std::abs(image.GetRed(p.x, p.y) - c.Red()) <= tolerance &&
           std::abs(image.GetGreen(p.x, p.y) - c.Green()) <= tolerance &&
           std::abs(image.GetBlue(p.x, p.y) - c.Blue()) <= tolerance;
}

CViewerSource Source(int id, int type, int deck, int display, bool active, bool dualPlay = false)
{
    CViewerSource source(id, type, deck, display, active, true);
    source.SetDualPlay(dualPlay);
    return source;
}

std::unique_ptr<CTextItem> Cue(int32_t number, int slides)
{
    auto cue = std::make_unique<CTextItem>();
    cue->UniqueNumber = number;
    cue->Slides.RemoveAll();
    for (int i = 0; i < slides; ++i) {
        CVerse slide(SlideText);
        slide.Text = "{\\rtf1\\ansi\\f0\\fs40 Page\\par}";
        cue->Slides.Add(slide);
    }
    cue->Foreground.SourceType = kSourceEmbeddedText;
    cue->Background.SourceType = kSourceColor;
    cue->Background.BackgroundColor = 0x202020;
    return cue;
}

// Three fake displays (the first is the Xvfb screen), so every display mode can be
// chosen; the output windows are laid out as the application does, with the current
// engine's box hosting the output in mode 0.
struct EngineFixture {
    std::vector<CDisplayDescription> displays;
    wxFrame* frame = nullptr;
    std::vector<CViewer*> viewers;

    explicit EngineFixture(int mode)
    {
        MessageBoxTestMode::Enable(true);
        const MonitorRect rects[] = {{0, 0, 1920, 1080}, {1920, 0, 3200, 720}, {3200, 0, 4480, 720}};
        for (const MonitorRect& r : rects) {
            CDisplayDescription d;
            d.geometry = d.workArea = r;
            d.primary = displays.empty();
            displays.push_back(d);
        }
        CMonitorConfigHooks hooks;
        hooks.listDisplays = [this] { return displays; };
        hooks.reloadOptions = [](CDisplayOptions& o) {
            o.MonitorRole = {1, 2, 4, 0, 0, 0, 0, 0, 0};
            o.MainEnable = 0;
            o.OverlayFullScreen = 0;
            o.MouseMode = 0;
        };
        hooks.layOutOutputWindows = [](int) { TheOutputWindows().CreateOutputWindows(); };
        TheMonitorConfig().SetHooks(hooks);

        COutputWindowsHooks windows;
        windows.substitutePreview = []() -> wxWindow* {
            if (TheMonitorConfig().GetDisplayMode() != 0)
                return nullptr;
            if (!GetCurrentPreviewEngine())
                PickSubstituteEngine(nullptr, false);
            return GetCurrentEngineChild();
        };
        windows.clearSubstituteOverlay = [] {
            if (CPreviewEngine* engine = GetCurrentPreviewEngine())
                engine->HideOverlay();
        };
        TheOutputWindows().SetHooks(windows);
        PreviewEngineHooks() = CPreviewEngineHooks{};
        PreviewEngineHooks().layOutOutputWindows = [] { TheOutputWindows().CreateOutputWindows(); };
        ViewerHooks() = CViewerHooks{};
        GetViewerManager().LoadNames();

        TheMonitorConfig().Refresh();
        TheMonitorConfig().SetDisplayMode(mode == 0 ? 1 : mode);
        TheMonitorConfig().SetDisplayMode(mode);
        frame = new wxFrame(nullptr, wxID_ANY, "viewers", wxPoint(0, 0), wxSize(1000, 700), wxBORDER_NONE);
        frame->Show();
        YieldRounds(20);
    }
    ~EngineFixture()
    {
        frame->Hide();
        frame->Destroy();
        YieldRounds(5);
        TheOutputWindows().DestroyWindows();
        TheStageDisplayManager().DestroyWindow();
        TheOutputWindows().SetHooks({});
        // The next tests find the configuration as the program starts: no monitors.
        TheMonitorConfig().SetHooks({});
        TheMonitorConfig().Monitors().clear();
        TheMonitorConfig().Options() = CDisplayOptions{};
        TheMonitorConfig().SetDisplayMode(0);
        PreviewEngineHooks() = CPreviewEngineHooks{};
        ViewerHooks() = CViewerHooks{};
        YieldRounds(5);
    }
    CViewer* Viewer(const wxRect& rect, const std::vector<CViewerSource*>& sources)
    {
        auto* viewer = new CViewer();
        EXPECT_TRUE(viewer->Create(frame, "Viewer_0", rect));
        viewer->SetSources(sources);
        viewers.push_back(viewer);
        YieldRounds(5);
        return viewer;
    }
    CMonitorWnd* Output() const { return TheOutputWindows().GetMonitorWindow(); }
};

TEST(PreviewEngine, WithOneScreenTheFirstProgramBoxHostsTheOutputAndPassesTheRoleOnEvenToAHiddenBox)
{
    EngineFixture f(0);
    CViewerSource programA = Source(1, ViewerSourceProgram, -1, ViewerDisplayMain, true, true);
    CViewerSource previewA = Source(2, ViewerSourcePreview, -1, ViewerDisplayMain, false);
    CViewer* a = f.Viewer(wxRect(10, 10, 400, 260), {&programA, &previewA});
    CPreviewEngine& engineA = a->GetEngine();
    ASSERT_EQ(GetCurrentPreviewEngine(), &engineA);
    EXPECT_TRUE(engineA.IsStandInForOutput());
    // The stand-in shows the output itself, it does not mirror it.
    EXPECT_FALSE(engineA.IsShowingProgram());
    ASSERT_NE(f.Output(), nullptr);
    EXPECT_EQ(f.Output()->GetParent(), engineA.GetChild());
    EXPECT_EQ(f.Output()->GetId(), CMonitorWnd::kWindowId);
    EXPECT_TRUE(f.Output()->IsShown());

    CViewerSource programB = Source(1, ViewerSourceProgram, -1, ViewerDisplayMain, true, true);
    CViewerSource previewB = Source(2, ViewerSourcePreview, -1, ViewerDisplayMain, false);
    CViewer* b = f.Viewer(wxRect(420, 10, 400, 260), {&programB, &previewB});
    b->Hide();
    EXPECT_EQ(GetCurrentPreviewEngine(), &engineA);

    // A shows the preview now: the output leaves it and the hidden program box takes it.
    a->OnSourceButton(2);
    YieldRounds(5);
    EXPECT_FALSE(engineA.IsStandInForOutput());
    ASSERT_EQ(GetCurrentPreviewEngine(), &b->GetEngine());
    EXPECT_TRUE(b->GetEngine().IsStandInForOutput());
    EXPECT_EQ(f.Output()->GetParent(), b->GetEngine().GetChild());

    // The output shows a cue from the hidden box: a new layout shows the pane that holds
    // the box (here the box itself), once; the focus stays where it was.
    std::vector<wxWindow*> asked;
    f.Output()->Hooks().showHostPane = [&](wxWindow* output) {
        asked.push_back(output);
        b->Show();
    };
    // A viewer pane shows the live program: the single screen stays.
    f.Output()->Hooks().viewerShowsLive = [] { return true; };
    auto cue = Cue(5, 1);
    f.Output()->ShowItem(cue.get(), FIRE_SOURCE_OTHER, nullptr, 0, 0, 0);
    YieldRounds(5);
    wxWindow* focused = wxWindow::FindFocus();
    TheOutputWindows().CreateOutputWindows();
    YieldRounds(5);
    EXPECT_EQ(asked, std::vector<wxWindow*>{f.Output()});
    EXPECT_TRUE(b->IsShown());
    EXPECT_EQ(wxWindow::FindFocus(), focused);
    // Laid out again while it is on the screen: nothing to show.
    TheOutputWindows().CreateOutputWindows();
    YieldRounds(5);
    EXPECT_EQ(asked.size(), 1u);
    f.Output()->Hooks().showHostPane = nullptr;
    f.Output()->Hooks().viewerShowsLive = nullptr;
    f.Output()->ShowItem(nullptr, FIRE_SOURCE_OTHER, nullptr, 0, 0, 0);

    // No program box is left: no current engine, the output back in its own frame.
    b->OnSourceButton(2);
    YieldRounds(5);
    EXPECT_EQ(GetCurrentPreviewEngine(), nullptr);
    EXPECT_EQ(f.Output()->GetParent(), TheOutputWindows().GetOutputFrame());
    EXPECT_FALSE(f.Output()->IsShown());
}

TEST(PreviewEngine, WithAnOutputScreenTheCurrentEngineNeverStandsIn)
{
    EngineFixture f(0);
    CViewerSource program = Source(1, ViewerSourceProgram, -1, ViewerDisplayMain, true, true);
    CViewer* viewer = f.Viewer(wxRect(10, 10, 400, 260), {&program});
    CPreviewEngine& engine = viewer->GetEngine();
    ASSERT_EQ(GetCurrentPreviewEngine(), &engine);
    for (int mode : {1, 2, 3}) {
        ASSERT_TRUE(TheMonitorConfig().SetDisplayMode(mode)) << mode;
        YieldRounds(5);
        EXPECT_EQ(GetCurrentPreviewEngine(), &engine) << mode;
        EXPECT_FALSE(engine.IsStandInForOutput()) << mode;
        // Now the box mirrors the program instead.
        EXPECT_TRUE(engine.IsShowingProgram()) << mode;
        EXPECT_NE(f.Output()->GetParent(), engine.GetChild()) << mode;
    }
}

TEST(PreviewEngine, ItemCopiesOfPageRowsAndSections)
{
    struct Case {
        const char* name;
        int sourceType;
        int rowPage;
        int blankSlide;   // a blank stanza slide, -1 none
        int expectedPage;
    };
    const Case cases[] = {
        {"next after a row shows the following page", ViewerSourceNext, 0, -1, 1},
        {"next skips a blank stanza slide", ViewerSourceNext, 0, 1, 2},
        {"the preview of a row shows that page", ViewerSourcePreview, 1, -1, 1},
    };
    for (const Case& c : cases) {
        CPreviewEngine engine;
        CViewerSource source = Source(1, c.sourceType, -1, ViewerDisplayMain, true);
        engine.SetSource(&source);
        auto cue = Cue(41, 4);
        if (c.blankSlide >= 0) {
            cue->Slides[c.blankSlide].SlideType = SlideBlank;
            cue->Slides[c.blankSlide].Sub = 1;
        }
        CPageItem row(cue.get(), c.rowPage);
        const CMainItem* copy = engine.SetItemCopy(&row, 0);
        ASSERT_NE(copy, nullptr) << c.name;
        EXPECT_NE(copy, cue.get()) << c.name;
        EXPECT_EQ(copy->GetUniqueNumber(), 41) << c.name;
        EXPECT_EQ(copy->GetCurrentPage(true), c.expectedPage) << c.name;
    }

    CPreviewEngine engine;
    // A section shows as an empty section, whatever it holds.
    CSectionItem section;
    section.UniqueNumber = 8;
    section.InsertChild(Cue(9, 1).release());
    const auto* copy = dynamic_cast<const CSectionItem*>(engine.SetItemCopy(&section, 0));
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, &section);
    EXPECT_EQ(copy->ChildrenCount, 0);
    EXPECT_EQ(copy->Children.GetSize(), 0);
    // A cue of several pages is shown at the page given; no item changes nothing.
    auto cue = Cue(12, 3);
    EXPECT_EQ(engine.SetItemCopy(cue.get(), 2)->GetCurrentPage(true), 2);
    EXPECT_EQ(engine.SetItemCopy(nullptr, 0), engine.GetItemCopy());
    EXPECT_EQ(engine.GetItemCopy()->GetUniqueNumber(), 12);
}

TEST(PreviewEngine, AChangeNoticeReachesOnlyTheBoxesOfThatPaneAndDisplay)
{
    EngineFixture f(2);
    // Each pane shows its own cue.
    std::map<int, std::unique_ptr<CTextItem>> panes;
    panes[5013] = Cue(13, 2);
    panes[5015] = Cue(15, 2);
    PreviewEngineHooks().paneItem = [&panes](int32_t pane, bool, const CItem*& item, int&) {
        const auto it = panes.find(pane);
        if (it == panes.end())
            return false;
        item = it->second.get();
        return true;
    };
    CViewerSource songsMain = Source(1, ViewerSourcePreview, 5013, ViewerDisplayMain, true);
    CViewerSource anyStage = Source(1, ViewerSourcePreview, -1, ViewerDisplayStage, true);
    CViewerSource filesMain = Source(1, ViewerSourcePreview, 5015, ViewerDisplayMain, true);
    CViewerSource anyMain = Source(1, ViewerSourceNext, -1, ViewerDisplayMain, true);
    CViewer* boxes[] = {f.Viewer(wxRect(0, 0, 240, 160), {&songsMain}), f.Viewer(wxRect(250, 0, 240, 160), {&anyStage}),
                        f.Viewer(wxRect(500, 0, 240, 160), {&filesMain}), f.Viewer(wxRect(0, 170, 240, 160), {&anyMain})};
    ASSERT_NE(boxes[1]->GetEngine().GetStageChild(), nullptr);
    ASSERT_NE(boxes[0]->GetEngine().GetDropChild(), nullptr);

    struct Case {
        const char* name;
        int mask;
        int pane;
        std::array<int, 4> shown;   // the unique number each box shows afterwards, 0 none
    };
    const Case cases[] = {
        {"songs on both displays", 6, 5013, {13, 13, 0, 13}},
        {"files on the main display only", 2, 5015, {13, 13, 15, 15}},
        {"a pane the viewers do not know changes nothing", 6, 7, {13, 13, 15, 15}},
        {"files on the stage display only", 4, 5015, {13, 15, 15, 15}},
    };
    for (const Case& c : cases) {
        RefreshPreviewEnginesForItem(CPreviewChange{c.mask, c.pane, nullptr});
        for (size_t i = 0; i < 4; ++i) {
            const CMainItem* copy = boxes[i]->GetEngine().GetItemCopy();
            EXPECT_EQ(copy ? copy->GetUniqueNumber() : 0, c.shown[i]) << c.name << ", box " << i;
        }
    }
    // The stage box shows it in its stage window, the next-cue box in its preview.
    EXPECT_EQ(boxes[3]->GetEngine().GetDropChild()->GetShownItem()->GetUniqueNumber(), 15);
    // A pane with nothing there empties its boxes.
    panes[5015].reset();
    PreviewEngineHooks().paneItem = [](int32_t pane, bool, const CItem*& item, int&) {
        item = nullptr;
        return pane == 5015;
    };
    RefreshPreviewEnginesForItem(CPreviewChange{2, 5015, nullptr});
    EXPECT_EQ(boxes[2]->GetEngine().GetItemCopy(), nullptr);
    EXPECT_EQ(boxes[2]->GetEngine().GetDropChild()->GetShownItem(), nullptr);
}

TEST(Viewer, SourceButtons)
{
    EngineFixture f(2);
    CViewerSource preview = Source(1, ViewerSourcePreview, -1, ViewerDisplayMain, true);
    CViewerSource next = Source(2, ViewerSourceNext, -1, ViewerDisplayMain, false);
    CViewerSource stage = Source(3, ViewerSourcePreview, -1, ViewerDisplayStage, false);
    CViewerSource hidden = Source(4, ViewerSourceNext, -1, ViewerDisplayStage, true);
    hidden.SetEnabled(false);
    CViewer* viewer = f.Viewer(wxRect(10, 10, 480, 300), {&preview, &next, &stage, &hidden});
    wxAuiToolBar* bar = viewer->GetSourceBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->GetName(), "SourceButtons");
    // A disabled source has no button, even while it is marked active.
    EXPECT_EQ(bar->GetToolCount(), 3u);
    EXPECT_EQ(bar->FindTool(4), nullptr);
    EXPECT_EQ(viewer->FindSource(4), &hidden);
    EXPECT_EQ(viewer->GetActiveSource(), &preview);
    EXPECT_TRUE(bar->GetToolToggled(1));
    wxRect picture;
    viewer->GetPictureRect(picture);
    EXPECT_EQ(viewer->GetEngine().GetChild()->GetRect(), picture);
    EXPECT_LE(picture.GetBottom(), bar->GetPosition().y);

    // Clicking the active button changes nothing and does not reload the preview.
    auto cue = Cue(5, 1);
    CPreviewWndWithDrop* child = viewer->GetEngine().GetDropChild();
    ASSERT_NE(child, nullptr);
    child->ShowItem(cue.get(), nullptr, 0, 0, 0, -1, 0);
    const auto click = [&](int id) {
        bar->ToggleTool(id, !bar->GetToolToggled(id));   // as the bar does before it tells
        wxCommandEvent event(wxEVT_TOOL, id);
        event.SetEventObject(bar);
        bar->ProcessWindowEvent(event);
    };
    click(1);
    EXPECT_TRUE(bar->GetToolToggled(1));
    EXPECT_TRUE(preview.IsActive());
    EXPECT_EQ(viewer->GetEngine().GetDropChild(), child);
    ASSERT_NE(child->GetShownItem(), nullptr);
    EXPECT_EQ(child->GetShownItem()->GetUniqueNumber(), 5);

    // Another button: the choice moves, and the stage source gets a stage window.
    click(3);
    EXPECT_TRUE(stage.IsActive());
    EXPECT_FALSE(preview.IsActive());
    EXPECT_TRUE(bar->GetToolToggled(3));
    EXPECT_FALSE(bar->GetToolToggled(1));
    EXPECT_EQ(viewer->GetActiveSource(), &stage);
    EXPECT_NE(viewer->GetEngine().GetStageChild(), nullptr);
    EXPECT_EQ(viewer->GetEngine().GetDropChild(), nullptr);
    ASSERT_NE(viewer->GetEngine().GetSource(), nullptr);
    EXPECT_TRUE(viewer->GetEngine().GetSource()->IsSameSource(&stage));
}

TEST(Viewer, CaptionsAndTheStageIconFollowTheScreensResolution)
{
    struct Case {
        int dpi;
        const char* caption;
        int icon;
    };
    for (const Case& c : {Case{96, "Stage Pre", 16}, Case{120, "  Stage Pre", 20}, Case{144, "  Stage Pre", 24}}) {
        EngineFixture f(2);
        ViewerHooks().scaleByDpi = [dpi = c.dpi](int n) { return n * dpi / 96; };
        CViewerSource preview = Source(1, ViewerSourcePreview, -1, ViewerDisplayMain, true);
        CViewerSource stage = Source(2, ViewerSourcePreview, -1, ViewerDisplayStage, false);
        CViewer* viewer = f.Viewer(wxRect(10, 10, 480, 300), {&preview, &stage});
        wxAuiToolBarItem* item = viewer->GetSourceBar()->FindTool(2);
        ASSERT_NE(item, nullptr) << c.dpi;
        EXPECT_EQ(item->GetLabel(), c.caption) << c.dpi;
        EXPECT_EQ(item->GetShortHelp(), c.caption) << c.dpi;
        const wxBitmapBundle& icon = item->GetBitmapBundle();
        ASSERT_TRUE(icon.IsOk()) << c.dpi;
        EXPECT_EQ(icon.GetDefaultSize(), wxSize(c.icon, c.icon)) << c.dpi;
        // Sources of the main display carry no icon.
        EXPECT_FALSE(viewer->GetSourceBar()->FindTool(1)->GetBitmapBundle().IsOk()) << c.dpi;
        EXPECT_EQ(viewer->GetSourceBar()->FindTool(1)->GetLabel(), wxString(c.dpi == 96 ? "" : "  ") + "Preview");
    }
}

// The source bar of a box that was made larger and then brought to a size shows on the
// screen just as the bar of a box made at that size: its paint follows the size change.
TEST(Viewer, AResizedBoxsSourceBarIsPaintedAsOneMadeAtThatSize)
{
    EngineFixture f(2);
    CViewerSource previewA = Source(1, ViewerSourcePreview, -1, ViewerDisplayMain, true);
    CViewerSource nextA = Source(2, ViewerSourceNext, -1, ViewerDisplayMain, false);
    CViewerSource previewB = Source(1, ViewerSourcePreview, -1, ViewerDisplayMain, true);
    CViewerSource nextB = Source(2, ViewerSourceNext, -1, ViewerDisplayMain, false);
    CViewer* resized = f.Viewer(wxRect(10, 10, 300, 200), {&previewA, &nextA});
    CViewer* made = f.Viewer(wxRect(420, 10, 400, 260), {&previewB, &nextB});
    resized->SetSize(wxRect(10, 10, 400, 260));
    YieldRounds(5);
    wxAuiToolBar* a = resized->GetSourceBar();
    wxAuiToolBar* b = made->GetSourceBar();
    ASSERT_EQ(a->GetSize(), b->GetSize());
    EXPECT_FALSE(a->IsFrozen());
    const wxImage grabA = GrabWindow(a), grabB = GrabWindow(b);
    ASSERT_EQ(grabA.GetSize(), grabB.GetSize());
    EXPECT_EQ(0, std::memcmp(grabA.GetData(), grabB.GetData(), size_t(grabA.GetWidth()) * grabA.GetHeight() * 3));
}

TEST(Viewer, DestroyingTheBoxThatHostsTheOutputLeavesTheOutputHiddenAndAlive)
{
    EngineFixture f(0);
    CViewerSource program = Source(1, ViewerSourceProgram, -1, ViewerDisplayMain, true, true);
    CViewer* viewer = f.Viewer(wxRect(10, 10, 400, 260), {&program});
    ASSERT_NE(f.Output(), nullptr);
    ASSERT_EQ(f.Output()->GetParent(), viewer->GetEngine().GetChild());
    CMonitorWnd* output = f.Output();
    viewer->Destroy();
    YieldRounds(5);
    ASSERT_EQ(f.Output(), output);
    EXPECT_EQ(output->GetParent(), TheOutputWindows().GetOutputFrame());
    EXPECT_FALSE(output->IsShown());
    EXPECT_EQ(GetCurrentPreviewEngine(), nullptr);
    // It is still the live output, and a new program box takes it in again.
    EXPECT_EQ(CPreviewWnd::GetLiveOutputWindow(), output);
    CViewer* again = f.Viewer(wxRect(10, 10, 400, 260), {&program});
    EXPECT_EQ(output->GetParent(), again->GetEngine().GetChild());
}

TEST(Viewer, AProgramBoxMirrorsTheOutputPictureScaledAndItsKeyedMessage)
{
    EngineFixture f(2);
    CMonitorWnd* output = f.Output();
    ASSERT_NE(output, nullptr);
    const wxRect rect = output->GetPictureRect();
    ASSERT_FALSE(rect.IsEmpty());
    // Four quarters of the output picture in four colours.
    const wxColour quarters[] = {*wxRED, *wxGREEN, *wxBLUE, wxColour(255, 255, 0)};
    CRgbaPicture picture(rect.width, rect.height);
    for (int y = 0; y < rect.height; ++y)
        for (int x = 0; x < rect.width; ++x) {
            const wxColour& c = quarters[(y * 2 / rect.height) * 2 + x * 2 / rect.width];
            uint8_t* p = picture.Pixel(x, y);
            p[0] = c.Red();
            p[1] = c.Green();
            p[2] = c.Blue();
            p[3] = 255;
        }
    output->SetPicture(picture);
    YieldRounds(5);

    CViewerSource program = Source(1, ViewerSourceProgram, -1, ViewerDisplayMain, true, true);
    CViewer* viewer = f.Viewer(wxRect(10, 10, 480, 300), {&program});
    CPreviewEngine& engine = viewer->GetEngine();
    ASSERT_TRUE(engine.IsShowingProgram());
    EXPECT_TRUE(IsAnyEngineShowingProgram());
    RedrawProgramEngines();
    YieldRounds(5);
    CPreviewWndWithDrop* box = engine.GetDropChild();
    ASSERT_TRUE(box->GetMirror());
    const wxRect inBox = box->GetPictureRect();
    ASSERT_FALSE(inBox.IsEmpty());
    const wxImage grab = GrabWindow(box);
    for (int q = 0; q < 4; ++q) {
        const wxPoint centre(inBox.x + inBox.width * (1 + 2 * (q % 2)) / 4, inBox.y + inBox.height * (1 + 2 * (q / 2)) / 4);
        EXPECT_TRUE(NearAt(grab, centre, quarters[q])) << "quarter " << q;
    }
    // The box's picture keeps the output's shape: its corners are the output's corners.
    EXPECT_TRUE(NearAt(grab, inBox.GetTopLeft() + wxPoint(1, 1), quarters[0]));
    EXPECT_TRUE(NearAt(grab, inBox.GetBottomRight() - wxPoint(1, 1), quarters[3]));

    // A keyed message comes up over the program boxes and goes again (all see-through).
    auto message = Cue(70, 1);
    ShowOverlayOnProgramEngines(message.get());
    EXPECT_TRUE(engine.GetOverlay().IsLayerShown());
    EXPECT_EQ(engine.GetOverlay().GetHost(), box);
    HideOverlayOnProgramEngines();
    EXPECT_FALSE(engine.GetOverlay().IsLayerShown());
    // Gone, the message keeps no box-sized picture behind, nor the memory of one.
    EXPECT_FALSE(engine.GetOverlay().GetLayerPicture().IsOk());
    EXPECT_EQ(engine.GetOverlay().GetLayerPicture().Pixels().capacity(), 0u);
    EXPECT_FALSE(engine.GetOverlay().GetLayerSurface().IsOk());
    EXPECT_EQ(engine.GetOverlay().GetLayerSurface().Words().capacity(), 0u);
}

} // namespace
