// Viewer panes on the main window: where new panes dock, finding panes by id, the New
// Viewer commands, titles and icons, and closing.
#include "frame/gui/FrameHooks.h"
#include "frame/gui/MainFrame.h"
#include "frame/gui/PaneHolder.h"
#include "frame/gui/ViewerPanes.h"

#include "base/CommandIds.h"
#include "controls/gui/ControlHooks.h"
#include "output/ViewerProperties.h"
#include "output/gui/Viewer.h"

#include <gtest/gtest.h>

#include "platform/Profile.h"

#include <wx/app.h>
#include <wx/panel.h>

#include <functional>
#include <map>
#include <memory>

namespace {

// The registry profile of the viewer records, in memory.
class MemoryViewerStore : public IViewerSettingsStore, public IProfileValues {
public:
    // Section name to key to value. Numbers are kept as text too, so the tests can look up or
    // count a section directly.
    std::map<wxString, std::map<wxString, wxString>> sections;

    // The work runs at once on this object, so whatever it wrote is in the map when Access
    // returns.
    void Access(const std::function<void(IProfileValues&)>& work) override { work(*this); }
    void DeleteSection(const wxString& section) override { sections.erase(section); }
    wxString GetProfileString(const wxString& section, const wxString& key, const wxString& def) override
    {
        // A missing section and a missing key both give the caller's default. The lookup uses find
        // rather than operator[], so reading does not create an empty section that would upset the
        // section counts.
        const auto s = sections.find(section);
        if (s == sections.end())
            return def;
        const auto k = s->second.find(key);
        return k == s->second.end() ? def : k->second;
    }
    int GetProfileInt(const wxString& section, const wxString& key, int def) override
    {
        // Text that does not convert as a whole gives the default: a stored "42" reads as 42, a
        // stored "4x" as def. The ToLong result decides this, not the content of value.
        long value = def;
        return GetProfileString(section, key, "").ToLong(&value) ? int(value) : def;
    }
    bool WriteProfileString(const wxString& section, const wxString& key, const wxString& value) override
    {
        sections[section][key] = value;
        return true;
    }
    bool WriteProfileInt(const wxString& section, const wxString& key, int value) override
    {
        // Stored as decimal text, the form GetProfileInt parses back.
        return WriteProfileString(section, key, wxString::Format("%d", value));
    }
};

struct ViewerPanesTest : ::testing::Test {
    void SetUp() override
    {
        // The hooks are global. They are reset first so that nothing from another test remains,
        // then pointed at this fixture's own profiles. TearDown resets them again, since the
        // profiles die with the fixture.
        GetFrameHooks() = CFrameHooks{};
        GetFrameHooks().registry = &registry;
        GetFrameHooks().settings = &settings;
        // Both pane classes are registered before the frame is built and its layout restored. The
        // right holder is already in place when a test body starts.
        RegisterPaneHolderClass();
        RegisterViewerPaneClass();
        GetViewerManager().LoadNames();
        manager = std::make_unique<CMyDocManager>();
        frame = new CMainFrame(manager.get(), "main");
        frame->RestoreLayout();
        frame->Show();
        // The viewer pane functions reach the window through this global. Without it
        // CreateViewerPane returns null and the counts are 0, as the test without a main window
        // shows.
        SetMainFrameWindow(frame);
        Settle();
    }
    void TearDown() override
    {
        // The reverse of SetUp: the global is cleared before the window goes, so the pane
        // functions no longer find a frame that is closing. The pane classes are unregistered only
        // after Settle has let the window be destroyed.
        SetMainFrameWindow(nullptr);
        frame->Close(true);
        Settle();
        // Covers the whole id range of the viewers, not just the panes the test opened, so the
        // next SetUp can register the class afresh.
        UnregisterPaneClass(kFirstViewerPaneId, kLastViewerPaneId);
        UnregisterPaneClass(PaneRightHolder, PaneRightHolder);
        UnregisterPaneClass(PaneLeftHolder, PaneLeftHolder);
        GetFrameHooks() = CFrameHooks{};
    }
    static void Settle()
    {
        // Closing and some pane work is put off to later events, and one such event can post
        // another, so a single pass may not be enough. Five rounds with 5 ms between them take
        // about 25 ms. Yield(true) returns quietly if a yield is already running.
        for (int i = 0; i < 5; ++i) {
            wxTheApp->Yield(true);
            wxMilliSleep(5);
        }
    }
    // Panes are recorded under "Pane" plus their id, so 4900 is "Pane4900". For an unknown name
    // the toolkit returns a record whose IsOk() is false, not an error.
    wxAuiPaneInfo& Pane(int id) { return frame->GetDockingPaneManager().GetPane(wxString::Format("Pane%d", id)); }
    // Only a docking record, for the searches.
    void AddBareViewerPane(int id)
    {
        // A plain panel under a viewer's id and name: it takes up the id without building a pane
        // form or a viewer record.
        frame->GetDockingPaneManager().AddPane(new wxPanel(frame, id),
                                               wxAuiPaneInfo().Name(wxString::Format("Pane%d", id)).Right());
    }

    CMemoryFrameProfile registry;
    CMemoryFrameProfile settings;
    std::unique_ptr<CMyDocManager> manager;
    // The toolkit owns the frame: closing it destroys it, so the fixture never deletes it. A test
    // that closes it must put a new one here, because TearDown closes whatever this points to.
    CMainFrame* frame = nullptr;
};

// The arguments 3, 4 and 5 choose the Solo, Deuce and Quad presets, which give a pane of 1, 2 and
// 4 picture boxes.
TEST_F(ViewerPanesTest, TheFirstReplacesTheHolderTheSecondDocksBelowTheThirdJoinsTheLast)
{
    ASSERT_NE(frame->FindDockingPane(PaneRightHolder), nullptr);
    ASSERT_EQ(CountViewerPanes(), 0);
    ASSERT_EQ(FindFirstViewerPane(), nullptr);

    ASSERT_NE(CreateViewerPane(3), nullptr);
    // The holder is only hidden, not removed, so its record still tells which direction and row
    // the first viewer has to take over.
    const wxAuiPaneInfo& holder = Pane(PaneRightHolder);
    EXPECT_FALSE(holder.IsShown());
    const wxAuiPaneInfo& first = Pane(4900);
    ASSERT_TRUE(first.IsOk());
    EXPECT_TRUE(first.IsShown());
    EXPECT_EQ(first.dock_direction, holder.dock_direction);
    EXPECT_EQ(first.dock_row, holder.dock_row);
    EXPECT_GE(first.min_size.x, 110);
    // The pane form made its record from the preset and its one picture box.
    auto* form = FindViewerPaneForm(4900);
    ASSERT_NE(form, nullptr);
    ASSERT_NE(form->GetViewer(), nullptr);
    EXPECT_EQ(form->GetViewer()->GetId(), "Viewer1");
    EXPECT_EQ(form->GetViewer()->GetType(), ViewerLayoutSolo);
    EXPECT_EQ(form->GetPictureBoxes().size(), 1u);
    // -1 means no type is waiting: the form has used the preset up, so it cannot carry over to the
    // next pane.
    EXPECT_EQ(GetViewerManager().GetPendingViewerType(), -1);

    ASSERT_NE(CreateViewerPane(4), nullptr);
    const wxAuiPaneInfo& second = Pane(4901);
    const wxAuiPaneInfo& first2 = Pane(4900);
    // Equal direction, layer and row put both panes in the same strip of the dock. Within a side
    // dock a higher position lies further down, so the greater dock_pos below means "under the
    // first".
    EXPECT_EQ(second.dock_direction, first2.dock_direction);
    EXPECT_EQ(second.dock_layer, first2.dock_layer);
    EXPECT_EQ(second.dock_row, first2.dock_row);
    EXPECT_GT(second.dock_pos, first2.dock_pos);
    EXPECT_EQ(FindViewerPaneForm(4901)->GetPictureBoxes().size(), 2u);

    ASSERT_NE(CreateViewerPane(5), nullptr);
    const wxAuiPaneInfo& third = Pane(4902);
    const wxAuiPaneInfo& last = Pane(4901);
    EXPECT_TRUE(third.IsShown());
    EXPECT_EQ(third.dock_direction, last.dock_direction);
    EXPECT_EQ(third.dock_row, last.dock_row);
    EXPECT_EQ(FindViewerPaneForm(4902)->GetPictureBoxes().size(), 4u);
    EXPECT_EQ(CountViewerPanes(), 3);
    // The three panes took the ids in order, so the last one is 4902 and the one after 4900 is
    // 4901.
    EXPECT_EQ(GetViewerPaneId(FindLastViewerPane()), 4902);
    EXPECT_EQ(GetViewerPaneId(FindNextViewerPane(4900)), 4901);
}

TEST_F(ViewerPanesTest, WithTheClockPaneOpenTheFirstViewerDocksAboveIt)
{
    // The pane is added by hand, so its name has to be "Pane" plus the number of PaneQuiver, or
    // Pane(PaneQuiver) would not find it.
    frame->GetDockingPaneManager().AddPane(new wxPanel(frame, PaneQuiver),
                                           wxAuiPaneInfo().Name("Pane5020").Right().Row(0).Position(0));
    frame->GetDockingPaneManager().Update();
    ASSERT_TRUE(frame->IsPaneOpen(PaneQuiver));
    ASSERT_NE(CreateViewerPane(3), nullptr);
    const wxAuiPaneInfo& viewer = Pane(4900);
    const wxAuiPaneInfo& clock = Pane(PaneQuiver);
    EXPECT_EQ(viewer.dock_direction, clock.dock_direction);
    EXPECT_EQ(viewer.dock_row, clock.dock_row);
    // The clock was added at position 0, yet the viewer must end up with the lower position in the
    // same row.
    EXPECT_LT(viewer.dock_pos, clock.dock_pos);
}

TEST_F(ViewerPanesTest, SearchesAtTheEndsOfTheIdRange)
{
    // The range includes both ends, 4900 to 4999, which makes 100 possible viewers.
    EXPECT_TRUE(IsViewerPaneId(4900));
    EXPECT_TRUE(IsViewerPaneId(4999));
    EXPECT_FALSE(IsViewerPaneId(4899));
    EXPECT_FALSE(IsViewerPaneId(5000));
    EXPECT_EQ(FindFreeViewerPaneId(), 4900);
    for (int id = 4900; id <= 4999; ++id)
        AddBareViewerPane(id);
    EXPECT_EQ(CountViewerPanes(), 100);
    // 0 stands for "no free id", which cannot be mistaken for a pane since it lies outside the
    // range.
    EXPECT_EQ(FindFreeViewerPaneId(), 0);
    // The search does not wrap round: after the highest id there is no next pane, even though 4900
    // is open.
    EXPECT_EQ(FindNextViewerPane(4999), nullptr);
    EXPECT_EQ(GetViewerPaneId(FindNextViewerPane(4998)), 4999);
    EXPECT_EQ(GetViewerPaneId(FindLastViewerPane()), 4999);
    EXPECT_EQ(GetViewerPaneId(FindFirstViewerPane()), 4900);
    // Full: nothing is made, and the command is disabled.
    EXPECT_EQ(CreateViewerPane(3), nullptr);
    EXPECT_EQ(CountViewerPanes(), 100);
    // The update event is sent by hand, so the test need not wait for the toolkit's idle time.
    // MapCommandId turns the program's command number into the id the frame's handlers use.
    wxUpdateUIEvent update(MapCommandId(33143));
    frame->ProcessWindowEvent(update);
    EXPECT_FALSE(update.GetEnabled());
    // The index counts from 1: 4950 - 4900 + 1 = 51. A null window gives -1.
    EXPECT_EQ(GetViewerPaneIndex(frame->FindDockingPane(4950)->window), 51);
    EXPECT_EQ(GetViewerPaneIndex(nullptr), -1);
}

TEST_F(ViewerPanesTest, NewViewerCommandsMakePanesOfTheirLayout)
{
    const struct {
        int command;
        int layout;
        size_t boxes;
    } cases[] = {{33143, ViewerLayoutSolo, 1}, {33144, ViewerLayoutDeuce, 2}, {33145, ViewerLayoutQuad, 4}};
    // The panes of earlier passes stay open and the lowest free id is taken, so the commands give
    // 4900, 4901 and 4902 in turn.
    int id = 4900;
    for (const auto& c : cases) {
        wxUpdateUIEvent update(MapCommandId(c.command));
        frame->ProcessWindowEvent(update);
        EXPECT_TRUE(update.GetEnabled()) << c.command;
        wxCommandEvent command(wxEVT_MENU, MapCommandId(c.command));
        frame->ProcessWindowEvent(command);
        CPaneViewer* form = FindViewerPaneForm(id);
        ASSERT_NE(form, nullptr) << c.command;
        EXPECT_EQ(form->GetViewer()->GetType(), c.layout) << c.command;
        EXPECT_EQ(form->GetPictureBoxes().size(), c.boxes) << c.command;
        ++id;
    }
}

TEST_F(ViewerPanesTest, DefaultViewersTitlesProgramAndClosing)
{
    ShowDefaultViewers();
    ASSERT_EQ(CountViewerPanes(), 2);
    // The rectangles below are real window sizes, which are settled only after the pending layout
    // events have run.
    Settle();
    // One above the other, each with room for its picture.
    const wxRect upper = Pane(4900).window->GetRect(), lower = Pane(4901).window->GetRect();
    EXPECT_GT(upper.height, 100);
    EXPECT_GT(lower.height, 100);
    EXPECT_GT(lower.y, upper.y);
    EXPECT_TRUE(IsProgramShownInViewer());
    CPaneViewer* first = FindViewerPaneForm(4900);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->IsProgramShown());
    // Only the first default viewer shows the program. That is why closing 4900 further down makes
    // IsProgramShownInViewer false while 4901 is still open.
    EXPECT_FALSE(FindViewerPaneForm(4901)->IsProgramShown());
    // Title and icon from the record.
    EXPECT_EQ(Pane(4900).caption, first->GetViewer()->GetName());
    EXPECT_EQ(Pane(4900).caption, "Viewer 1");
    ASSERT_TRUE(Pane(4900).icon.IsOk());
    EXPECT_EQ(Pane(4900).icon.GetDefaultSize(), wxSize(16, 16));
    // Shown again, nothing new is made.
    ShowDefaultViewers();
    EXPECT_EQ(CountViewerPanes(), 2);

    // The name is changed in the record. RefreshViewerPanes then brings the pane's caption into
    // line with it.
    first->GetViewer()->SetName("Band");
    RefreshViewerPanes();
    EXPECT_EQ(Pane(4900).caption, "Band");

    CloseViewerPane(frame->FindDockingPane(4900), false);
    Settle();
    EXPECT_EQ(frame->FindDockingPane(4900), nullptr);
    EXPECT_FALSE(IsProgramShownInViewer());
    // A closed viewer's id is free again at once, and the gap at 4900 is filled before the ids
    // above 4901.
    EXPECT_EQ(FindFreeViewerPaneId(), 4900);
    CloseAllViewerPanes();
    Settle();
    EXPECT_EQ(CountViewerPanes(), 0);
}

TEST_F(ViewerPanesTest, ClosedByTheOperatorTheSettingsGoClosedTogetherTheyStay)
{
    auto store = std::make_shared<MemoryViewerStore>();
    GetViewerManager().SetSettingsStore(store);
    GetViewerManager().SetWorkspaceNameSource([] { return wxString("Standard"); });
    // A section is the workspace name, "~Viewer" and the viewer's number counted from 1, so pane
    // 4900 is "Standard~Viewer1".
    const wxString section = "Standard~Viewer1";

    ASSERT_NE(CreateViewerPane(4), nullptr);
    FindViewerPaneForm(4900)->GetViewer()->SetName("Band");
    SaveAllViewers();
    EXPECT_EQ(store->GetProfileString(section, "Name", ""), "Band");
    // Made again, the pane reads its record under the workspace, whatever the preset.
    CloseAllViewerPanes();
    Settle();
    // Closing the viewers together has left the section in the store. Preset 5 alone would give a
    // Quad with 4 boxes, but the saved Deuce wins and the pane has 2.
    ASSERT_EQ(store->sections.count(section), 1u);
    ASSERT_NE(CreateViewerPane(5), nullptr);
    EXPECT_EQ(Pane(4900).caption, "Band");
    EXPECT_EQ(FindViewerPaneForm(4900)->GetViewer()->GetType(), ViewerLayoutDeuce);
    EXPECT_EQ(FindViewerPaneForm(4900)->GetPictureBoxes().size(), 2u);
    // The operator closes it: its settings go with it.
    CloseViewerPane(frame->FindDockingPane(4900), false);
    Settle();
    EXPECT_EQ(store->sections.count(section), 0u);

    // The viewer manager is global and outlives the test, so the store and the name source are
    // taken out again before the next test runs.
    GetViewerManager().SetSettingsStore(nullptr);
    GetViewerManager().SetWorkspaceNameSource(nullptr);
}

TEST_F(ViewerPanesTest, ThePanesCloseButtonClosesTheViewer)
{
    ASSERT_NE(CreateViewerPane(3), nullptr);
    wxAuiManager& docking = frame->GetDockingPaneManager();
    // Built and sent by hand as the close button would. The handler can only tell which pane is
    // meant from the event, so both the manager and the pane have to be set.
    wxAuiManagerEvent close(wxEVT_AUI_PANE_CLOSE);
    close.SetManager(&docking);
    close.SetPane(frame->FindDockingPane(4900));
    docking.ProcessEvent(close);
    // Not merely hidden: the pane goes once the button's event is over.
    EXPECT_TRUE(close.GetVeto());
    // The veto stops the toolkit's own closing. The viewer's pane is closed by work put off until
    // after the event, which needs this Settle to run.
    Settle();
    EXPECT_EQ(frame->FindDockingPane(4900), nullptr);
    EXPECT_EQ(FindViewerPaneForm(4900), nullptr);
    // Other panes close as before.
    wxAuiManagerEvent other(wxEVT_AUI_PANE_CLOSE);
    other.SetManager(&docking);
    other.SetPane(frame->FindDockingPane(PaneRightHolder));
    docking.ProcessEvent(other);
    // No veto for a pane that is not a viewer, so the toolkit goes on to close it itself.
    EXPECT_FALSE(other.GetVeto());
}

TEST_F(ViewerPanesTest, TheBuiltInLayoutsCloseTheViewersAndShowTheirOwnDefaultOnes)
{
    auto store = std::make_shared<MemoryViewerStore>();
    GetViewerManager().SetSettingsStore(store);
    // The name is asked of the frame at the time of use, so the section names follow the layout as
    // it changes. A name copied here would file the new layout's viewers under the old one.
    GetViewerManager().SetWorkspaceNameSource([this] { return frame->GetCurrentWorkspaceName(); });
    const wxString standard = frame->GetCurrentWorkspaceName();

    ASSERT_NE(CreateViewerPane(5), nullptr);
    ASSERT_NE(CreateViewerPane(3), nullptr);
    ASSERT_NE(CreateViewerPane(3), nullptr);
    FindViewerPaneForm(4900)->GetViewer()->SetName("Band");

    // Simple: the three viewers go, keeping their settings; the layout's own two come.
    wxCommandEvent simple(wxEVT_MENU, MapCommandId(40058));
    frame->ProcessWindowEvent(simple);
    Settle();
    // The records must be written while the old workspace name still applies. Saved after the
    // switch, they would land in the section of the layout being entered.
    EXPECT_EQ(store->GetProfileString(standard + "~Viewer1", "Name", ""), "Band");
    EXPECT_EQ(store->GetProfileString(standard + "~Viewer3", "Name", ""), "Viewer 3");
    ASSERT_EQ(CountViewerPanes(), 2);
    ASSERT_NE(FindViewerPaneForm(4900), nullptr);
    // The same pane id and viewer number as "Band", but under another workspace name, so it starts
    // from the default title.
    EXPECT_EQ(Pane(4900).caption, "Viewer 1");
    EXPECT_TRUE(FindViewerPaneForm(4900)->IsProgramShown());
    EXPECT_EQ(FindViewerPaneForm(4901)->GetViewer()->GetType(), ViewerLayoutSolo);
    EXPECT_EQ(frame->FindDockingPane(4902), nullptr);

    // Back to Standard: its first viewer comes back as it was left.
    wxCommandEvent back(wxEVT_MENU, MapCommandId(40041));
    frame->ProcessWindowEvent(back);
    Settle();
    // Two viewers come back although three were open when the layout was left. The first takes its
    // saved name and its four boxes rather than those of a default viewer.
    ASSERT_EQ(CountViewerPanes(), 2);
    EXPECT_EQ(Pane(4900).caption, "Band");
    EXPECT_EQ(FindViewerPaneForm(4900)->GetPictureBoxes().size(), 4u);

    GetViewerManager().SetSettingsStore(nullptr);
    GetViewerManager().SetWorkspaceNameSource(nullptr);
}

// Standard chosen while Standard is in use puts it back in order: a viewer torn out of
// its dock docks again. The menu offers the layouts as check items, whose command the
// toolkit sends also for the one already marked (a radio item's it does not).
TEST_F(ViewerPanesTest, StandardChosenAgainDocksATornOutViewer)
{
    for (int id : {40058, 40041}) {
        wxMenuItem* item = frame->GetMenuBar()->FindItem(MapCommandId(id));
        ASSERT_NE(item, nullptr) << id;
        EXPECT_EQ(item->GetKind(), wxITEM_CHECK) << id;
    }
    ShowDefaultViewers();
    Settle();
    ASSERT_EQ(CountViewerPanes(), 2);
    // With 0 as the target the pane is taken out of its dock and floats, which the assertion below
    // confirms before the command is tried.
    frame->AttachPaneTo(4901, 0);
    frame->GetDockingPaneManager().Update();
    ASSERT_TRUE(Pane(4901).IsFloating());
    // The test needs Standard to be current already, otherwise the command would be an ordinary
    // change of layout.
    ASSERT_EQ(frame->GetCurrentLayout(), LayoutStandard);

    wxCommandEvent standard(wxEVT_MENU, MapCommandId(40041));
    frame->ProcessWindowEvent(standard);
    Settle();
    ASSERT_EQ(CountViewerPanes(), 2);
    for (int id : {4900, 4901}) {
        EXPECT_TRUE(Pane(id).IsDocked()) << id;
        EXPECT_TRUE(Pane(id).IsShown()) << id;
        EXPECT_EQ(Pane(id).dock_direction, wxAUI_DOCK_RIGHT) << id;
    }
}

TEST_F(ViewerPanesTest, TheViewersOfTheLayoutLeftAtExitComeBackAtStart)
{
    auto store = std::make_shared<MemoryViewerStore>();
    GetViewerManager().SetSettingsStore(store);
    // A variable of its own that the name source reads by reference. It has to be moved to the new
    // frame when that one is made.
    CMainFrame* current = frame;
    // Asked while the toolkit destroys the window's children, the window is a main window
    // no more (its settings were to be saved before).
    int askedOfADestroyedWindow = 0;
    GetViewerManager().SetWorkspaceNameSource([&current, &askedOfADestroyedWindow] {
        // The cast to wxWindow first makes dynamic_cast check the object at run time; from
        // CMainFrame* to itself it would check nothing. While the base class destroys the
        // children, the object is no longer a CMainFrame and the result is null.
        auto* typed = dynamic_cast<CMainFrame*>(static_cast<wxWindow*>(current));
        askedOfADestroyedWindow += typed ? 0 : 1;
        return typed ? typed->GetCurrentWorkspaceName() : wxString();
    });

    ASSERT_NE(CreateViewerPane(3), nullptr);
    ASSERT_NE(CreateViewerPane(3), nullptr);
    ASSERT_NE(CreateViewerPane(5), nullptr);
    FindViewerPaneForm(4902)->GetViewer()->SetName("Band");
    // Saved while the window is still whole, so the workspace name can be asked. The fixture's
    // in-memory profiles outlast the frame and hand the layout to the second one.
    frame->SaveLayout();
    SetMainFrameWindow(nullptr);
    frame->Close(true);
    Settle();
    EXPECT_EQ(askedOfADestroyedWindow, 0);

    frame = new CMainFrame(manager.get(), "main");
    // Must come before RestoreLayout: making the viewers asks for the workspace name, and the old
    // pointer refers to a destroyed window.
    current = frame;
    SetMainFrameWindow(frame);
    frame->RestoreLayout();
    frame->Show();
    Settle();
    EXPECT_EQ(CountViewerPanes(), 3);
    ASSERT_NE(FindViewerPaneForm(4902), nullptr);
    EXPECT_EQ(Pane(4902).caption, "Band");
    EXPECT_TRUE(Pane(4902).IsShown());
    EXPECT_EQ(FindViewerPaneForm(4902)->GetPictureBoxes().size(), 4u);

    GetViewerManager().SetSettingsStore(nullptr);
    // The name source holds references to this function's local variables, so it must not stay in
    // the global manager after the test.
    GetViewerManager().SetWorkspaceNameSource(nullptr);
}

TEST_F(ViewerPanesTest, WithoutAMainWindowNothingIsFoundOrMade)
{
    SetMainFrameWindow(nullptr);
    EXPECT_EQ(CreateViewerPane(3), nullptr);
    EXPECT_EQ(FindFreeViewerPaneId(), 0);
    EXPECT_EQ(CountViewerPanes(), 0);
    EXPECT_EQ(FindFirstViewerPane(), nullptr);
    EXPECT_FALSE(IsProgramShownInViewer());
    // Without a window neither call may do anything. Once the frame is set again, the count of 0
    // shows that no viewer was made in it behind the scenes.
    ShowDefaultViewers();
    CloseAllViewerPanes();
    SetMainFrameWindow(frame);
    EXPECT_EQ(CountViewerPanes(), 0);
}

TEST(ViewerPaneLayout, ViewersAndTheirRectangles)
{
    struct Case { int layout; int viewers; int boxes; };
    // Viewers times boxes is 4 for layouts 0, 1 and 2: 1 x 4, 2 x 2 and 4 x 1. Numbers outside
    // that range give 0 for both.
    for (const Case c : {Case{0, 1, 4}, Case{1, 2, 2}, Case{2, 4, 1}, Case{3, 0, 0}, Case{-1, 0, 0}}) {
        EXPECT_EQ(ViewerCountForLayout(c.layout), c.viewers) << c.layout;
        EXPECT_EQ(BoxesPerViewer(c.layout), c.boxes) << c.layout;
    }
    // 400 by 301 in quadrants: 200 by 150 each, the second at x 201, the third at y 151.
    const wxSize client(400, 301);
    struct Rect { int layout, index; wxRect rect; };
    // Halves are rounded down and one pixel is left between neighbours: 301 / 2 is 150, so the
    // upper viewer covers y 0 to 149, the lower starts at 151 and ends with the client area, as
    // 151 + 150 = 301.
    const Rect rects[] = {
        {2, 0, wxRect(0, 0, 200, 150)},   {2, 1, wxRect(201, 0, 200, 150)},
        {2, 2, wxRect(0, 151, 200, 150)}, {2, 3, wxRect(201, 151, 200, 150)},
        {1, 0, wxRect(0, 0, 200, 301)},   {1, 1, wxRect(201, 0, 200, 301)},
        {0, 0, wxRect(0, 0, 400, 301)},
    };
    for (const Rect& r : rects)
        EXPECT_EQ(ViewerRect(r.layout, r.index, client), r.rect) << r.layout << "/" << r.index;
}

TEST_F(ViewerPanesTest, PropertiesFromThePaneMenuReplaceTheViewersOnALayoutChange)
{
    ASSERT_NE(CreateViewerPane(5), nullptr);   // Quad
    CPaneViewer* form = FindViewerPaneForm(kFirstViewerPaneId);
    ASSERT_NE(form, nullptr);
    ASSERT_EQ(form->GetPictureBoxes().size(), 4u);
    int asked = 0;
    bool answer = false;
    // Takes the place of the dialog: it edits the record it is given, and its return value stands
    // for OK or Cancel. It reads answer by reference, so the same function serves both tries.
    GetViewerManager().SetPropertiesDialog([&](wxWindow* parent, CViewerProperties& record) {
        ++asked;
        EXPECT_EQ(parent, frame);
        if (answer)
            record.SetType(ViewerLayoutSolo);
        return answer;
    });
    // Gives the command that a user would pick, so the context menu event below does not wait for
    // a popup.
    CPaneViewer::SetMenuAnswer([] { return MapCommandId(kViewerPropertiesCommand); });
    wxContextMenuEvent menu(wxEVT_CONTEXT_MENU, form->GetId());
    menu.SetEventObject(form);
    // Cancel changes nothing.
    form->ProcessWindowEvent(menu);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(form->GetPictureBoxes().size(), 4u);
    // OK with Solo: one viewer with boxes 1 to 4.
    answer = true;
    form->ProcessWindowEvent(menu);
    EXPECT_EQ(asked, 2);
    // From four picture boxes to one, within the same pane form. The single box now holds the four
    // sources that were spread over the Quad, in the order 1 to 4.
    ASSERT_EQ(form->GetPictureBoxes().size(), 1u);
    const auto& sources = form->GetPictureBoxes()[0]->GetSources();
    ASSERT_EQ(sources.size(), 4u);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(sources[i]->GetId(), i + 1);
    // A layout outside 0-2 gives no viewers.
    GetViewerManager().SetPropertiesDialog([](wxWindow*, CViewerProperties& record) {
        // 7 is no known layout. The change is still accepted as OK, and the form ends up with no
        // picture boxes at all instead of keeping the old ones.
        record.SetType(7);
        return true;
    });
    form->ShowProperties();
    EXPECT_TRUE(form->GetPictureBoxes().empty());
    // Both answers are set outside the form and would reach later tests if they were left in
    // place.
    CPaneViewer::SetMenuAnswer(nullptr);
    GetViewerManager().SetPropertiesDialog(nullptr);
}

} // namespace
