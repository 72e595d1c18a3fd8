// The content tool bars in a window that records the page notifications as the cue
// properties box takes them: the buttons of each mode, the tool tips by cue type and
// page, the path lists of lyric and DVD cues, choosing a background (the same name again,
// the Bible cue's verse entry, a web page chosen with Select) and the control bar's
// command kinds and controls.
#include "controls/MRUList.h"
#include "controls/gui/DragDropControls.h"
#include "cueeditor/box/CueBoxRules.h"
#include "cueeditor/box/gui/ContentToolBars.h"
#include "cueeditor/grid/EditContext.h"
#include "cueeditor/grid/gui/CueBoxEvents.h"
#include "model/BibleItem.h"
#include "model/LyricItem.h"
#include "model/MediaItem.h"
#include "platform/MessageBox.h"
#include "testsupport/EventPump.h"

#include <wx/aui/auibar.h>
#include <wx/combobox.h>
#include <wx/dataobj.h>
#include <wx/frame.h>
#include <wx/statbmp.h>

#include <algorithm>

#include <gtest/gtest.h>

namespace {

// Holds what a content bar needs around it: a parent frame that records page notifications, an
// edit context and two path lists. The bars are children of the frame and are deleted with it, so
// tests do not delete them.
struct ContentBarsTest : ::testing::Test {
    void SetUp() override
    {
        frame = new wxFrame(nullptr, wxID_ANY, "bars", wxDefaultPosition, wxSize(520, 300));
        frame->Bind(EVT_CUE_PAGE_NOTIFY, [this](wxCommandEvent& event) { flags.push_back(static_cast<unsigned>(event.GetInt())); });
        // The hooks hand out pointers to the fixture's own lists, so a test can look straight at
        // what a bar remembered. Background paths go to one list and everything else to the other.
        GetContentBarHooks().recentList = [this](int kind) { return kind == MRU_BACKGROUND ? &backgrounds : &others; };
        GetContentBarHooks().recentListForItem = [this](const CItem*) { return &others; };
        frame->Show();
        PumpEvents(20);
    }
    // The frame goes first and the hooks are reset last, because a bar may still call them while
    // it is closing. They capture the fixture, so they must not outlive it.
    void TearDown() override
    {
        frame->Destroy();
        // Destroy leaves the deletion of a top-level window for later, so waiting events get a
        // turn here.
        wxTheApp->Yield(true);
        GetContentBarHooks() = ContentBarHooks{};
    }
    // Points the shared context at a cue and a page. The bars keep the address of the context, so
    // they see the change too, and the cue must live as long as a bar uses it.
    void Use(CMainItem& cue, int page = PageCue)
    {
        // Starts from a fresh context so that nothing set for an earlier cue carries over.
        context = CueEditContext{};
        context.copy = &cue;
        context.page = page;
    }
    static bool HasTool(CContentToolBar* bar, int id) { return bar->GetToolBar()->FindTool(id) != nullptr; }

    wxFrame* frame = nullptr;
    CueEditContext context;
    CMRUArray backgrounds;
    CMRUArray others;
    std::vector<unsigned> flags;
};

} // namespace

TEST(ContentBarRules, ButtonsByModeAndTipsByCueTypeAndPage)
{
    EXPECT_EQ(ContentBarButtons(0), (std::vector<int>{kBarPath, 0, kBarSelect, kBarEdit, kBarRefresh}));
    // A mode with no button list of its own falls back to that of mode 0.
    EXPECT_EQ(ContentBarButtons(7), ContentBarButtons(0));
    EXPECT_EQ(ContentBarButtons(1), (std::vector<int>{kBarPath, 0, kBarSelect, kBarSaveSong, kBarSaveSongAs, 0, kBarSyncData}));
    EXPECT_EQ(ContentBarButtons(2), (std::vector<int>{kBarLabel, kBarPath, kBarSelect}));
    // On the foreground the tip follows the cue type, while on the background and soundtrack the
    // layer decides. An empty tip marks a button that has none for that combination, such as Edit
    // on the cue page in mode 2.
    struct Case {
        int command, cueType, page, layer, mode;
        const char* tip;
    } cases[] = {
        {kBarSelect, CueTypeBible, PageForeground, kLayerForeground, 0, "Select passage"},
        {kBarSelect, CueTypeImage, PageCue, kLayerForeground, 2, "Select picture"},
        {kBarSelect, CueTypePDF, PageForeground, kLayerForeground, 0, "Select PDF"},
        {kBarSelect, CueTypeImage, PageCue, kLayerBackground, 2, "Select Background"},
        {kBarSelect, CueTypeImage, PageSoundtrack, kLayerSoundtrack, 0, "Select Sound"},
        {kBarEdit, CueTypeVideo, PageForeground, kLayerForeground, 0, "Edit video"},
        {kBarEdit, CueTypeVideo, PageCue, kLayerForeground, 2, ""},
        {kBarEdit, CueTypeText, PageBackground, kLayerBackground, 0, "Edit background"},
        {kBarSaveSongAs, CueTypeLyric, PageForeground, kLayerForeground, 1, "Save as new song record..."},
        {kBarSaveSongAs, CueTypeWeb, PageForeground, kLayerForeground, 1, "Save web page as..."},
        {kBarSaveSong, CueTypeText, PageForeground, kLayerForeground, 1, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ContentBarTip(c.command, c.cueType, c.page, c.layer, c.mode), c.tip) << c.command << " " << c.cueType;
}

TEST_F(ContentBarsTest, ALyricCuesForegroundBarShowsItsNameOnly)
{
    CLyricItem cue;
    cue.SongTitle = "Holy, Holy, Holy";
    Use(cue, PageForeground);
    // Mode 1 is the one with the song saving buttons; it has neither Edit nor Refresh.
    auto* fg = new CContentToolBarFG(frame, &context, 1);
    fg->FillPathList();
    EXPECT_FALSE(HasTool(fg, kBarEdit));
    EXPECT_FALSE(HasTool(fg, kBarRefresh));
    // The song's title is the list's single entry, and the combo is disabled because a title is
    // not a path to choose.
    EXPECT_EQ(fg->GetPathCombo()->GetCount(), 1u);
    EXPECT_EQ(fg->GetPathCombo()->GetValue(), "Holy, Holy, Holy");
    EXPECT_FALSE(fg->GetPathCombo()->IsEnabled());
    // The same lyric cue in a mode 0 bar does have both buttons, so it is not the cue type alone
    // that takes them away.
    auto* st = new CContentToolBarST(frame, &context, 0);
    EXPECT_TRUE(HasTool(st, kBarEdit));
    EXPECT_TRUE(HasTool(st, kBarRefresh));
}

TEST_F(ContentBarsTest, ADvdVideoShowsDvdDisabled)
{
    CMediaItem cue(CueTypeVideo);
    // The source type is enough: no path is set, and the bar shows "DVD" in its place.
    cue.Foreground.SourceType = kSourceDvd;
    Use(cue, PageForeground);
    auto* fg = new CContentToolBarFG(frame, &context, 0);
    fg->FillPathList();
    EXPECT_EQ(fg->GetPathCombo()->GetValue(), "DVD");
    EXPECT_FALSE(fg->GetPathCombo()->IsEnabled());
}

TEST_F(ContentBarsTest, TheSameBackgroundAgainChangesNothing)
{
    CMediaItem cue(CueTypeImage);
    cue.Background.SetSource("/pictures/sky.jpg", kSourceFile, &cue, kLayerBackground);
    Use(cue, PageBackground);
    auto* bg = new CContentToolBarBG(frame, &context, 0);
    bg->GetPathCombo()->SelectPath("/pictures/sky.jpg");
    // A copy, not a reference, since a reference would change along with the list and the
    // comparison would prove nothing.
    const CMRUArray before = backgrounds;
    bg->OnPathChosen(false);
    PumpEvents(10);
    // The casts compare the lists as plain vectors of strings.
    EXPECT_EQ(static_cast<const std::vector<wxString>&>(backgrounds), static_cast<const std::vector<wxString>&>(before));
    EXPECT_TRUE(flags.empty());
    EXPECT_EQ(cue.GetCurrentBackgroundData().Path, "/pictures/sky.jpg");

    // Another one: the copy takes it, the list remembers it, the box hears of it.
    bg->GetPathCombo()->SelectPath("/pictures/sea.jpg");
    // The earlier choice left no flags and no change to the list, so what is checked now comes
    // from this second choice.
    bg->OnPathChosen(false);
    PumpEvents(10);
    EXPECT_EQ(cue.GetCurrentBackgroundData().Path, "/pictures/sea.jpg");
    ASSERT_FALSE(backgrounds.empty());
    EXPECT_EQ(backgrounds.front(), "/pictures/sea.jpg");
    EXPECT_FALSE(flags.empty());
}

TEST_F(ContentBarsTest, ABibleCuesVerseEntryIsStoredAsTheStanza)
{
    CBibleItem cue;
    Use(cue, PageBackground);
    auto* bg = new CContentToolBarBG(frame, &context, 0);
    // A Bible cue's list says "verse" where the stored entry says "stanza". The bar has to
    // translate the wording before it picks the source type and remembers the name, or the entry
    // would not be recognised.
    bg->GetPathCombo()->SelectPath("(Inherit from verse)", true);
    bg->OnPathChosen(true);
    EXPECT_EQ(cue.GetCurrentBackgroundData().SourceType, kSourceInheritStanza);
    ASSERT_FALSE(backgrounds.empty());
    EXPECT_EQ(backgrounds.front(), "(Inherit from stanza)");
}

// A bookback set chosen in a Bible cue's background list is a bookback, not a web address
// named after the set; a name of no set stays what it looks like.
TEST_F(ContentBarsTest, ABookBackChosenAsABibleBackgroundIsABookBack)
{
    MRUListContext mru;
    // Supplies the names of the known bookback sets, which the choices below are matched against.
    mru.bookBackPlaceholders = [] { return std::vector<wxString>{"Hymns(BB)", "Psalms(BB)"}; };
    SetMRUListContext(mru);
    struct Case {
        const char* chosen;
        int sourceType;
    } const cases[] = {{"Psalms(BB)", kSourceBookBack}, {"psalms(bb)", kSourceBookBack}, {"Carols(BB)", kSourceWeb}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chosen);
        CBibleItem cue;
        Use(cue, PageBackground);
        auto* bg = new CContentToolBarBG(frame, &context, 0);
        bg->GetPathCombo()->SelectPath(c.chosen, true);
        bg->OnPathChosen(true);
        EXPECT_EQ(cue.GetCurrentBackgroundData().SourceType, c.sourceType);
        // The display name is the text as chosen: "psalms(bb)" is not changed to the spelling of
        // the set.
        EXPECT_EQ(cue.GetCurrentBackgroundData().GetSourceDisplayName(), c.chosen);
        // The cue ends with this round while the context still points to it, so the bar is
        // destroyed before the next round makes another.
        bg->Destroy();
    }
    // The list context is shared beyond this fixture and TearDown does not reset it, so the test
    // does.
    SetMRUListContext({});
}

TEST_F(ContentBarsTest, TheControlBarSetsTheCommandKind)
{
    CMediaItem cue(CueTypeImage);
    Use(cue);
    auto* bar = new CContentToolBarControl(frame, &context, 2);
    wxComboBox* kinds = bar->GetKindCombo();
    ASSERT_EQ(kinds->GetCount(), 4u);
    EXPECT_EQ(kinds->GetString(0), "(none)");
    EXPECT_EQ(kinds->GetSelection(), 0);
    // Entry 0 is "(none)", so this is the step from no command to a first one.
    kinds->SetSelection(2);
    bar->OnKindChosen();
    // Lets a queued notification reach the frame before the flags are counted.
    PumpEvents(10);
    EXPECT_EQ(cue.LoopCommand.ControlType, ControlSound);
    // From no command to one: the box counts it as a change.
    ASSERT_EQ(flags.size(), 1u);
    EXPECT_EQ(flags[0] & NotifyNotModified, 0u);
    // Now one command replaces another. The copy changes to a script, but this time the
    // notification carries the flag for not modified.
    kinds->SetSelection(1);
    bar->OnKindChosen();
    PumpEvents(10);
    EXPECT_EQ(cue.LoopCommand.ControlType, ControlScript);
    ASSERT_EQ(flags.size(), 2u);
    EXPECT_NE(flags[1] & NotifyNotModified, 0u);
}

// The controls of each kind of control bar in order, and what showing them all or the
// first alone leaves on the tool bar.
TEST_F(ContentBarsTest, TheControlBarsControlsByKind)
{
    CMediaItem cue(CueTypeImage);
    Use(cue);
    auto* cuePage = new CContentToolBarControl(frame, &context, 2);
    wxAuiToolBar* tools = cuePage->GetToolBar();
    // The count is asserted before the tools are fetched by index, since a missing one would give
    // a null pointer to read through.
    ASSERT_EQ(tools->GetToolCount(), 4u);
    EXPECT_NE(dynamic_cast<wxStaticBitmap*>(tools->FindToolByIndex(0)->GetWindow()), nullptr) << "the command icon";
    EXPECT_EQ(tools->FindToolByIndex(1)->GetLabel(), "Command:");
    EXPECT_EQ(tools->FindToolByIndex(2)->GetWindow(), cuePage->GetKindCombo());
    EXPECT_EQ(tools->FindToolByIndex(3)->GetId(), kBarControlLast);
    EXPECT_FALSE(tools->GetToolEnabled(kBarControlLast));
    EXPECT_FALSE(cuePage->GetReferenceCombo()->IsShown());

    // The mode 0 bar splits its controls over two rows: the command kind and help on the tool bar,
    // the triggers on a row of their own that starts hidden.
    auto* command = new CContentToolBarControl(frame, &context, 0);
    tools = command->GetToolBar();
    ASSERT_EQ(tools->GetToolCount(), 2u);
    EXPECT_EQ(tools->FindToolByIndex(0)->GetWindow(), command->GetKindCombo());
    EXPECT_EQ(tools->FindToolByIndex(1)->GetId(), kBarControlHelp);
    EXPECT_FALSE(tools->GetToolEnabled(kBarControlHelp));
    const int triggerButtons[] = {30063, 30060, 30070};
    wxAuiToolBar* triggers = command->GetTriggerRow();
    for (int id : triggerButtons)
        EXPECT_EQ(tools->FindTool(id), nullptr) << "on their own row: " << id;
    EXPECT_FALSE(triggers->IsShown());
    EXPECT_FALSE(command->AreTriggerControlsShown());
    // Two rounds show that the controls can be taken off and put back without being doubled or
    // lost.
    for (int round = 0; round < 2; ++round) {
        command->ShowAllControls();
        EXPECT_TRUE(command->AreTriggerControlsShown());
        EXPECT_EQ(tools->FindToolByIndex(0)->GetWindow(), command->GetKindCombo());
        EXPECT_NE(tools->FindTool(kBarControlHelp), nullptr);
        EXPECT_TRUE(triggers->IsShown());
        // GetBottom is the last line inside the rectangle, so the next row starts one below it. A
        // bar at 0 with a height of 30 has its bottom at 29, and the triggers go to 30.
        EXPECT_EQ(triggers->GetPosition().y, tools->GetRect().GetBottom() + 1) << "the row under the command's";
        EXPECT_NE(triggers->FindControl(30067), nullptr);
        EXPECT_TRUE(command->GetReferenceCombo()->IsShown());
        EXPECT_EQ(command->GetReferenceCombo()->GetStringSelection(), "Timer");
        for (int id : triggerButtons)
            EXPECT_NE(triggers->FindTool(id), nullptr) << id;
        // Hiding the triggers also takes the help button off the tool bar, which is why one tool
        // is left where there were two.
        command->ShowTriggerControls(false);
        ASSERT_EQ(tools->GetToolCount(), 1u);
        EXPECT_EQ(tools->FindToolByIndex(0)->GetWindow(), command->GetKindCombo());
        EXPECT_TRUE(command->GetKindCombo()->IsShown());
        EXPECT_FALSE(command->GetReferenceCombo()->IsShown());
        EXPECT_FALSE(triggers->IsShown());
    }
}

// A path chosen from the list asks the box for its light refresh only; a web address
// chosen with Select is taken as from the list: an undoable change that marks the box.
TEST_F(ContentBarsTest, APathChosenRefreshesLightlyAndAChosenWebPageIsAnEdit)
{
    CMediaItem cue(CueTypeWeb);
    cue.Foreground.SetSource("https://example.org/old", kSourceWeb, &cue, kLayerForeground);
    Use(cue, PageForeground);
    std::vector<wxString> changes;
    // Stands in for the undoable change: it notes the name and then sets the source itself, as the
    // bar leaves that to the hook. It refers to locals of this test, and TearDown removes it.
    GetContentBarHooks().changeSource = [&](CMainItem&, CMediaData& media, const wxString& name, int32_t type) {
        changes.push_back(name);
        media.SetSource(name, type, &cue, kLayerForeground);
    };
    auto* fg = new CContentToolBarFG(frame, &context, 0);
    fg->FillPathList();
    fg->GetPathCombo()->SelectPath("https://example.org/listed", true);
    // Selecting a path from code sends no event, so the one a user's choice would cause is built
    // and sent through the combo's handler.
    wxCommandEvent chosen(wxEVT_COMBOBOX, fg->GetPathCombo()->GetId());
    chosen.SetEventObject(fg->GetPathCombo());
    fg->GetPathCombo()->GetEventHandler()->ProcessEvent(chosen);
    PumpEvents(10);
    ASSERT_FALSE(flags.empty());
    // Compared as a whole rather than bit by bit, so that any further flag, and with it a heavier
    // refresh, would fail.
    EXPECT_EQ(flags.back(), unsigned(NotifyRefresh | NotifyLight | NotifyNotModified));
    EXPECT_EQ(changes, std::vector<wxString>{"https://example.org/listed"});

    // The services are shared, so the current set is kept and just the chooser is replaced in a
    // copy.
    const MediaItemServices saved = GetMediaItemServices();
    MediaItemServices services = saved;
    // Plays the part of the selection dialog by handing back one web cue. The pointer is released
    // into the array, so the unique_ptr no longer deletes it.
    services.chooseMedia = [](int, CMainItemArray& made) {
        auto web = std::make_unique<CMediaItem>(CueTypeWeb);
        web->Foreground.SetSource("https://example.org/new", kSourceWeb, web.get(), kLayerForeground);
        made.Add(web.release());
    };
    SetMediaItemServices(services);
    // Both records are emptied so that the checks below see the effects of Select and not those of
    // the list choice above.
    flags.clear();
    changes.clear();
    wxCommandEvent select(wxEVT_TOOL, kBarSelect);
    select.SetEventObject(fg->GetToolBar());
    fg->GetToolBar()->GetEventHandler()->ProcessEvent(select);
    PumpEvents(10);
    // Put back before the checks, because a failed ASSERT leaves the test at once and would skip
    // it.
    SetMediaItemServices(saved);
    EXPECT_EQ(cue.Foreground.GetSourceDisplayName(), "https://example.org/new");
    EXPECT_EQ(changes, std::vector<wxString>{"https://example.org/new"}) << "through the undoable change";
    // A flag value of 0 lacks the bit for not modified. It is looked for anywhere in the list,
    // since other notifications may come before or after it.
    EXPECT_NE(std::find(flags.begin(), flags.end(), 0u), flags.end()) << "the box is marked modified";
    ASSERT_FALSE(others.empty());
    EXPECT_EQ(others.front(), "https://example.org/new");
    EXPECT_EQ(fg->GetPathCombo()->GetSelectedPath(), "https://example.org/new");
}

TEST_F(ContentBarsTest, ADragMarksOnlyTheBarItIsOver)
{
    // The box the drags are forwarded to takes them.
    struct Box : wxFrame, CDragDropOwner {
        Box() : wxFrame(nullptr, wxID_ANY, "box") {}
        wxDragResult OnDragEnter(wxDataObject*, int, const wxPoint&) override { return wxDragCopy; }
    };
    auto* box = new Box;
    CMediaItem cue(CueTypeImage);
    Use(cue);
    auto* bg = new CContentToolBarBG(box, &context, 2);
    auto* st = new CContentToolBarST(box, &context, 2);
    // The combo's drop target tells the tool-bar window, its parent.
    auto* bgWindow = dynamic_cast<CContentComboBox*>(bg->GetPathCombo()->GetParent());
    auto* stWindow = dynamic_cast<CContentComboBox*>(st->GetPathCombo()->GetParent());
    ASSERT_NE(bgWindow, nullptr);
    ASSERT_NE(stWindow, nullptr);
    wxTextDataObject data("/media/a.mp3");
    bgWindow->OnDragEnter(&data, 0, wxPoint(5, 5));
    EXPECT_TRUE(bg->IsDropTargetBar());
    // Leaving one bar and entering the next must move the mark, so both bars are checked after the
    // second enter.
    bgWindow->OnDragLeave();
    stWindow->OnDragEnter(&data, 0, wxPoint(5, 5));
    EXPECT_FALSE(bg->IsDropTargetBar());
    EXPECT_TRUE(st->IsDropTargetBar());
    // TearDown knows just the fixture's frame, so this window is destroyed here along with its
    // bars.
    box->Destroy();
}

TEST_F(ContentBarsTest, AMissingForegroundFileChosenIsReportedAndRelisted)
{
    // Test mode is global, so its earlier state is kept and restored at the end.
    const bool wasTestMode = MessageBoxTestMode::IsEnabled();
    MessageBoxTestMode::Enable(true);
    MessageBoxTestMode::Clear();
    CMediaItem cue(CueTypeImage);
    Use(cue, PageForeground);
    auto* fg = new CContentToolBarFG(frame, &context, 0);
    const wxString missing = "/no/such/folder/lily.jpg";
    fg->GetPathCombo()->SelectPath(missing, true);
    fg->OnPathChosen(false);
    // One report and no more, and it has to name the file so that the user knows which one is
    // missing.
    ASSERT_EQ(MessageBoxTestMode::Shown().size(), 1u);
    EXPECT_NE(MessageBoxTestMode::Shown()[0].text.Find("lily.jpg"), wxNOT_FOUND);
    // Looks for the file name in each entry instead of comparing whole strings, so the check does
    // not depend on how the list shows a path.
    bool listed = false;
    for (unsigned i = 0; i < fg->GetPathCombo()->GetCount(); ++i)
        listed = listed || fg->GetPathCombo()->GetString(i).Contains("lily.jpg");
    EXPECT_TRUE(listed) << "the list is filled again";

    // A web address is no file to look for: nothing to report.
    CMediaItem web(CueTypeWeb);
    // Moves the context to the web cue before the second bar is made, as both bars share it.
    Use(web, PageForeground);
    auto* webBar = new CContentToolBarFG(frame, &context, 0);
    // Drops the report about the picture; otherwise the check for no message would find that one.
    MessageBoxTestMode::Clear();
    webBar->GetPathCombo()->SelectPath("https://example.org/", true);
    webBar->OnPathChosen(true);
    EXPECT_TRUE(MessageBoxTestMode::Shown().empty());
    MessageBoxTestMode::Clear();
    MessageBoxTestMode::Enable(wasTestMode);
}
