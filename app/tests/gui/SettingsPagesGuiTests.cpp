// The Script Pane, Screens, Files and Applications pages of the Settings dialog, driven
// through their controls; the working and live options and the settings file are
// checked after Apply.
#include "app/AppOptions.h"
#include "app/ProfileAccess.h"
#include "app/UserDataFolder.h"
#include "app/WiringMedia.h"
#include "app/gui/ControlScreenPage.h"
#include "app/gui/FilesPage.h"
#include "app/gui/OutsideAppsPage.h"
#include "app/gui/ScriptAppearancePage.h"
#include "cueeditor/bars/gui/ChildFontDialog.h"
#include "app/gui/SettingsPage.h"
#include "base/GlobalHelpers.h"
#include "output/MonitorConfig.h"
#include "platform/MessageBox.h"
#include "testsupport/TestEnvironment.h"

#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/clrpicker.h>
#include <wx/ffile.h>
#include <wx/filename.h>
#include <wx/frame.h>
#include <wx/listctrl.h>
#include <wx/propgrid/propgrid.h>
#include <wx/textctrl.h>

#include <memory>
#include <vector>

namespace {

// Delivers the events queued so far and returns, without running an event loop. The tests call it
// before they read the modified counter, because the page's notice may still be waiting in the
// queue.
void Pump()
{
    wxTheApp->ProcessPendingEvents();
}

// Looks the control up under its converted id. A missing control and one of another class both
// give null. The check here records a failure but does not stop the test, so the caller still gets
// that null.
template <class T>
T* Ctrl(wxWindow* parent, int id)
{
    auto* control = dynamic_cast<T*>(parent->FindWindow(SettingsControlId(id)));
    EXPECT_NE(control, nullptr) << "control " << id;
    return control;
}

// Handles the event before returning, so a test may check the result on its next line. The value
// becomes the event's integer: the new state of a check box or the index of a choice.
void Send(wxWindow* control, wxEventType type, int value = 0)
{
    wxCommandEvent event(type, control->GetId());
    event.SetEventObject(control);
    event.SetInt(value);
    control->ProcessWindowEvent(event);
}

// wxCheckBox::SetValue sends no event of its own, so the page would not hear of the change without
// the Send.
void SetCheck(wxCheckBox* box, bool on)
{
    box->SetValue(on);
    Send(box, wxEVT_CHECKBOX, on);
}

// Setting a selection in code is silent too. The event carries the same index, so handlers that
// read the event and handlers that read the control agree.
void Choose(wxChoice* combo, int index)
{
    combo->SetSelection(index);
    Send(combo, wxEVT_CHOICE, index);
}

// Types into an edit and leaves it.
void TypeAndLeave(wxTextCtrl* edit, const wxString& text)
{
    edit->SetValue(text);
    // The focus event is made by hand, so the edit needs no real keyboard focus and the test does
    // not depend on the window manager.
    wxFocusEvent leave(wxEVT_KILL_FOCUS, edit->GetId());
    leave.SetEventObject(edit);
    edit->ProcessWindowEvent(leave);
}

// The number is in 0x00BBGGRR order: 0x203040 means red 0x40, green 0x30 and blue 0x20, and
// 0x0000FF is pure red. SetColour is silent, so the picker's event is sent as well.
void PickColour(wxColourPickerCtrl* picker, uint32_t colorRef)
{
    const wxColour colour(static_cast<unsigned long>(colorRef));
    picker->SetColour(colour);
    wxColourPickerEvent event(picker, picker->GetId(), colour);
    picker->ProcessWindowEvent(event);
}

// Builds a monitor whose top edge is at 0 and whose work area is its whole surface. The one with
// left 0 is the primary. Display(1920, 1280, 720, ...) spans 1920 to 3200 across and 0 to 720
// down, so the next monitor to its right starts at 3200.
CDisplayDescription Display(int left, int width, int height, const char* name, int bits = 24)
{
    CDisplayDescription d;
    d.geometry = d.workArea = {left, 0, left + width, height};
    d.primary = left == 0;
    d.name = name;
    d.description = "Monitor";
    d.bitsPerPixel = bits;
    return d;
}

// Holds two sets of options: the program's live ones and a working copy that the pages edit. Most
// checks compare the two, since an edit belongs in the working copy until OnApply carries it over.
class SettingsPagesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Message boxes are recorded instead of waiting for a click, and a test can read them back
        // from Shown().
        MessageBoxTestMode::Enable(true);
        MessageBoxTestMode::Clear();
        GetAppProfile().UseIniProfile();
        // The file of an earlier test goes first, so PrepareSettingsFile starts without its
        // values.
        wxRemoveFile(GetSettingsIniPath());
        ASSERT_TRUE(PrepareSettingsFile());
        dir = wxString::FromUTF8(testsupport::MakeTempDir("pages"));
        CAppOptions& live = GetAppOptions();
        // The live options are one object shared by the whole process, so they return to their
        // defaults here. This must come before the folders are set, or it would overwrite them.
        live.CopyGroups(CAppOptions(), OPTGROUP_ALL);
        live.MyCantaFolder = dir + "/";
        live.TemplatesFolder = dir + "/Templates/";
        // Copied after the folders are in place, so both sets start out equal.
        working = std::make_unique<CAppOptions>(live);
        frame = new wxFrame(nullptr, wxID_ANY, "settings", wxDefaultPosition, wxSize(900, 700));
        // Bound on the frame, which is the parent of the pages and so receives the notice from
        // whichever page a test makes.
        frame->Bind(EVT_PAGE_MODIFIED, [this](wxCommandEvent&) { ++modified; });
        frame->Show();
        GetScriptViewHooks() = {};
        GetFilesPageHooks() = {};
    }
    void TearDown() override
    {
        // Destroying a top-level window is deferred, so the Pump after it lets the deletion run.
        // The pages hold a plain pointer to the working options, which live until the fixture
        // itself is destroyed.
        frame->Destroy();
        Pump();
        GetScriptViewHooks() = {};
        GetFilesPageHooks() = {};
        SetScriptFontChooser({});
        SetEditorProgramChooser({});
        TheMonitorConfig().SetHooks({});
        MessageBoxTestMode::Clear();
    }
    template <class Page>
    Page* Make()
    {
        auto* page = new Page(frame);
        // The options and the owner are set before Init, which fills the controls from the working
        // options. A test that wants other starting values must change them before it calls Make.
        page->SetOptions(working.get());
        page->SetOwnerWindow(frame);
        page->SetSize(frame->GetClientSize());
        page->Init();
        Pump();
        // Filling the controls may itself raise notices. They are delivered by the Pump and then
        // dropped, so the counter covers just what the test does afterwards.
        modified = 0;
        return page;
    }
    // The program's monitors become these displays.
    void UseDisplays(std::vector<CDisplayDescription> displays)
    {
        // Starts from the standard hooks and replaces the display list alone. The list is captured
        // by value because the hook outlives this call.
        CMonitorConfigHooks hooks = MakeMonitorConfigHooks();
        hooks.listDisplays = [displays] { return displays; };
        TheMonitorConfig().SetHooks(hooks);
        TheMonitorConfig().Refresh();
        // The working copy takes over the display group after the refresh, so call this before
        // Make and before changing any display option by hand.
        working->CopyGroups(GetAppOptions(), OPTGROUP_DISPLAY);
    }

    wxString dir;
    wxFrame* frame = nullptr;
    // Owns the options that the pages point to.
    std::unique_ptr<CAppOptions> working;
    int modified = 0;
};

// ---------------------------------------------------------------- Script Pane

TEST_F(SettingsPagesTest, AColourReachesTheLiveOptionsOnlyByApplyAndOnlyForAFocusedRow)
{
    auto* page = Make<CPagePrefsAppearance>();
    auto* list = Ctrl<wxListCtrl>(page, IDC_APPEARANCE_COLOUR_LIST);
    auto* picker = Ctrl<wxColourPickerCtrl>(page, IDC_APPEARANCE_ROW_COLOUR);
    // The row numbers used below rest on this fixed list, so a different count ends the test here.
    ASSERT_EQ(list->GetItemCount(), 17);
    const uint32_t liveBefore = GetAppOptions().CueColor[1];

    // Row 4 is the Bible cue type (1): the working options change at once.
    list->SetItemState(4, wxLIST_STATE_FOCUSED | wxLIST_STATE_SELECTED, wxLIST_STATE_FOCUSED | wxLIST_STATE_SELECTED);
    EXPECT_EQ(Ctrl<wxTextCtrl>(page, IDC_APPEARANCE_ROW_NAME)->GetValue(), "Bible");
    PickColour(picker, 0x203040);
    EXPECT_EQ(working->CueColor[1], 0x203040u);
    // The live colour still has its earlier value, although the working one changed inside the
    // PickColour call.
    EXPECT_EQ(GetAppOptions().CueColor[1], liveBefore);
    Pump();
    EXPECT_GT(modified, 0);

    // With no focused row a picked colour changes nothing.
    list->SetItemState(4, 0, wxLIST_STATE_FOCUSED | wxLIST_STATE_SELECTED);
    // Taken after the first pick, so its cue colour 1 is already 0x203040 and a second change to
    // it would show.
    const CAppOptions before(*working);
    PickColour(picker, 0x0000FF);
    EXPECT_EQ(working->CueColor, before.CueColor);
    // The page keeps the state colours apart from the working options, so they need a check of
    // their own.
    EXPECT_EQ(page->GetStateColours(), StateColoursOf(before));
}

TEST_F(SettingsPagesTest, ScriptPaneApplyCopiesTheGroupWithOrWithoutAScriptView)
{
    for (bool viewOpen : {false, true}) {
        SCOPED_TRACE(viewOpen);
        int fonts = 0;
        std::vector<std::pair<char, bool>> columns;
        ScriptViewHooks& view = GetScriptViewHooks();
        // Tells the page whether a script view is open. With false, Apply must still copy the
        // options but leave the other hooks alone.
        view.viewExists = [viewOpen] { return viewOpen; };
        view.applyFont = [&] { ++fonts; };
        view.showCuePropertiesColumn = [&](bool show) { columns.emplace_back('p', show); };
        view.showCueFireColumn = [&](bool show) { columns.emplace_back('f', show); };
        // Set again in each pass because the Apply of the first pass leaves both options at 0.
        // With 1 in both sets, clearing the boxes is a real change.
        GetAppOptions().EnableCueProperties = 1;
        GetAppOptions().HighlightChorusNames = 1;
        working->CopyGroups(GetAppOptions(), OPTGROUP_APPEARANCE);

        auto* page = Make<CPagePrefsAppearance>();
        SetCheck(Ctrl<wxCheckBox>(page, IDC_APPEARANCE_CUE_PROPERTIES), false);
        SetCheck(Ctrl<wxCheckBox>(page, IDC_APPEARANCE_HIGHLIGHT), false);
        Choose(Ctrl<wxChoice>(page, IDC_APPEARANCE_SCROLL), 3);
        auto* skip = Ctrl<wxListCtrl>(page, IDC_APPEARANCE_SKIP);
        // This list is indexed by cue type, so row 1 sets CueSkip[1]. The colour list is ordered
        // differently and has the same type in row 4.
        skip->CheckItem(1, true);   // Bible
        EXPECT_EQ(GetAppOptions().HighlightChorusNames, 1);
        page->OnApply();

        const CAppOptions& live = GetAppOptions();
        EXPECT_EQ(live.EnableCueProperties, 0);
        EXPECT_EQ(live.HighlightChorusNames, 0);
        EXPECT_EQ(live.ScrollFired, 3);
        EXPECT_EQ(live.CueSkip[1], 1);
        // The font is applied once for an open view even though this test does not touch it.
        EXPECT_EQ(fonts, viewOpen ? 1 : 0);
        // Just the cue properties column changed, so its hook is called once with false and the
        // fire column's hook is not called.
        if (viewOpen)
            EXPECT_EQ(columns, (std::vector<std::pair<char, bool>>{{'p', false}}));
        else
            EXPECT_TRUE(columns.empty());
        page->Destroy();
        // The hooks refer to counters that are local to this pass, so they are cleared before
        // those go out of scope.
        GetScriptViewHooks() = {};
    }
}

TEST_F(SettingsPagesTest, ScriptPaneKeepsTypedNumbersAndRestoresItsColours)
{
    auto* page = Make<CPagePrefsAppearance>();
    // The edit is filled but not left, so Apply has to read the text from the control itself.
    Ctrl<wxTextCtrl>(page, IDC_APPEARANCE_DURATION)->SetValue("75");
    Ctrl<wxTextCtrl>(page, IDC_APPEARANCE_APART)->SetValue("5000");
    // The current cue's colour (row 0) lives in the page until Apply.
    auto* list = Ctrl<wxListCtrl>(page, IDC_APPEARANCE_COLOUR_LIST);
    list->SetItemState(0, wxLIST_STATE_FOCUSED | wxLIST_STATE_SELECTED, wxLIST_STATE_FOCUSED | wxLIST_STATE_SELECTED);
    PickColour(Ctrl<wxColourPickerCtrl>(page, IDC_APPEARANCE_ROW_COLOUR), 0x112233);
    EXPECT_EQ(page->GetStateColours().current, 0x112233u);
    // The page holds 0x112233 while the working option still has its default. Apply is what joins
    // the two.
    EXPECT_EQ(working->FiredCueColor, CAppOptions().FiredCueColor);
    page->OnApply();
    EXPECT_EQ(GetAppOptions().CuesDuration, 75);
    EXPECT_EQ(GetAppOptions().DurationApart, 5000);
    EXPECT_EQ(GetAppOptions().FiredCueColor, 0x112233u);
    // Shown again, the duration comes into its range; the interval shows as stored.
    page->Init();
    // Traced through: 75 is typed, Apply stores 75, and Init then shows 60, the top of the range.
    // The 5000 passes through unchanged.
    EXPECT_EQ(Ctrl<wxTextCtrl>(page, IDC_APPEARANCE_DURATION)->GetValue(), "60");
    EXPECT_EQ(Ctrl<wxTextCtrl>(page, IDC_APPEARANCE_APART)->GetValue(), "5000");

    // Restore Defaults brings the state colours back too, so Apply writes the defaults.
    page->RestoreDefaults();
    // Without this the page would still hold 0x112233 and the next Apply would write it back over
    // the restored default.
    EXPECT_EQ(page->GetStateColours(), StateColoursOf(CAppOptions()));
    page->OnApply();
    EXPECT_EQ(GetAppOptions().FiredCueColor, CAppOptions().FiredCueColor);
    EXPECT_EQ(GetAppOptions().CuesDuration, CAppOptions().CuesDuration);
}

TEST_F(SettingsPagesTest, TheFontButtonEditsTheScriptFont)
{
    auto* page = Make<CPagePrefsAppearance>();
    int asked = 0;
    // The refusal runs first. The chooser changes the record in both passes, so the first one
    // shows that the page drops those changes when the answer is false.
    for (bool choose : {false, true}) {
        SetScriptFontChooser([&, choose](wxWindow*, CHARFORMAT2W& format) {
            ++asked;
            SetFaceName(format, "DejaVu Serif");
            // The height is in twips, twenty to a point, so 360 gives the 18 pt in the label
            // checked below.
            format.yHeight = 360;
            return choose;
        });
        Send(Ctrl<wxWindow>(page, IDC_APPEARANCE_FONT_BUTTON), wxEVT_BUTTON);
        EXPECT_EQ(GetFaceName(working->ScriptFont) == "DejaVu Serif", choose);
    }
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(Ctrl<wxWindow>(page, IDC_APPEARANCE_FONT_TEXT)->GetLabel(), "DejaVu Serif, 18 pt");
}

TEST_F(SettingsPagesTest, TheEmbeddedFontPageEditsTheScriptFont)
{
    auto* page = Make<CPagePrefsAppearance>();
    // The font page is found by its class among the page's direct children, as it is not looked up
    // by a control id.
    CChildFontDialog* fontPage = nullptr;
    for (wxWindow* child : page->GetChildren())
        if (auto* found = dynamic_cast<CChildFontDialog*>(child))
            fontPage = found;
    ASSERT_NE(fontPage, nullptr);
    EXPECT_EQ(fontPage->GetFormatRecord().yHeight, working->ScriptFont.yHeight);
    fontPage->TypeSize("21");
    // 21 points times 20 twips is 420. The working font follows the typed size at once, with no
    // Apply.
    EXPECT_EQ(working->ScriptFont.yHeight, 420);
    fontPage->ChooseFont("DejaVu Sans Mono");
    EXPECT_EQ(GetFaceName(working->ScriptFont), "DejaVu Sans Mono");
}

// ---------------------------------------------------------------- Screens

TEST_F(SettingsPagesTest, DisplayGroupsFollowTheNumberOfMonitors)
{
    // The main display needs a second monitor and the stage display a third. The control screen
    // can use a single one.
    const struct {
        int count;
        bool main, stage;
    } cases[] = {{1, false, false}, {2, true, false}, {3, true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        std::vector<CDisplayDescription> displays;
        // The monitors stand side by side at 0, 1920 and 3840, so just the first one is primary.
        for (int i = 0; i < c.count; ++i)
            displays.push_back(Display(i * 1920, 1920, 1080, i == 0 ? "HDMI-1" : "DP-1", 32));
        UseDisplays(displays);
        auto* page = Make<CPagePrefsDisplay>();
        EXPECT_EQ(Ctrl<wxCheckBox>(page, IDC_SCREEN_MAIN_ENABLE)->IsEnabled(), c.main);
        EXPECT_EQ(Ctrl<wxCheckBox>(page, IDC_SCREEN_STAGE_ENABLE)->IsEnabled(), c.stage);
        auto* control = Ctrl<wxChoice>(page, IDC_SCREEN_CONTROL_MONITOR);
        EXPECT_EQ(control->GetCount(), static_cast<unsigned>(c.count));
        // The label is made of the position counted from 1, the description and the output name.
        EXPECT_EQ(control->GetString(0), "1. Monitor on HDMI-1");
        EXPECT_EQ(Ctrl<wxTextCtrl>(page, IDC_SCREEN_CONTROL_RESOLUTION)->GetValue(), "1920 x 1080");
        EXPECT_EQ(Ctrl<wxTextCtrl>(page, IDC_SCREEN_CONTROL_DEPTH)->GetValue(), "Highest (32 bit)");
        // A group without a monitor shows an empty resolution, so emptiness is the opposite of the
        // enabled flag.
        EXPECT_EQ(Ctrl<wxTextCtrl>(page, IDC_SCREEN_MAIN_RESOLUTION)->GetValue().empty(), !c.main);
        EXPECT_EQ(Ctrl<wxTextCtrl>(page, IDC_SCREEN_STAGE_RESOLUTION)->GetValue().empty(), !c.stage);
        page->Destroy();
    }
}

TEST_F(SettingsPagesTest, RolesSwapAndTheEnableSwitchesPullEachOther)
{
    UseDisplays({Display(0, 1920, 1080, "HDMI-1"), Display(1920, 1280, 720, "DP-1"), Display(3200, 800, 600, "DP-2")});
    // The index is the monitor and the value its role: here control, main and stage, with 0 for
    // the unused places. It is set before Make so that the page opens with these roles.
    working->MonitorRole = {1, 2, 4, 0, 0, 0, 0, 0, 0};
    auto* page = Make<CPagePrefsDisplay>();
    // The control screen's monitor chosen for the main display: the roles swap.
    Choose(Ctrl<wxChoice>(page, IDC_SCREEN_MAIN_MONITOR), 0);
    EXPECT_EQ(working->MonitorRole[0], ROLE_MAIN);
    EXPECT_EQ(working->MonitorRole[1], ROLE_CONTROL);
    EXPECT_EQ(Ctrl<wxChoice>(page, IDC_SCREEN_CONTROL_MONITOR)->GetSelection(), 1);
    // Monitor 1 is now the control screen, so the resolution shown is that of the second display.
    EXPECT_EQ(Ctrl<wxTextCtrl>(page, IDC_SCREEN_CONTROL_RESOLUTION)->GetValue(), "1280 x 720");
    Pump();
    EXPECT_GT(modified, 0);

    auto* main = Ctrl<wxCheckBox>(page, IDC_SCREEN_MAIN_ENABLE);
    auto* stage = Ctrl<wxCheckBox>(page, IDC_SCREEN_STAGE_ENABLE);
    // The stage display is not left on without the main one: ticking stage also ticks main, and
    // clearing main below also clears stage.
    SetCheck(stage, true);
    EXPECT_TRUE(main->GetValue());
    EXPECT_EQ(working->MainEnable, 1);
    SetCheck(main, false);
    EXPECT_FALSE(stage->GetValue());
    EXPECT_EQ(working->StageEnable, 0);
    EXPECT_FALSE(Ctrl<wxChoice>(page, IDC_SCREEN_STAGE_MONITOR)->IsEnabled());
}

TEST_F(SettingsPagesTest, TypedSizesAreCorrectedWhenTheEditIsLeft)
{
    UseDisplays({Display(0, 1920, 1080, "HDMI-1"), Display(1920, 1280, 720, "DP-1")});
    auto* page = Make<CPagePrefsDisplay>();
    auto* cx = Ctrl<wxTextCtrl>(page, IDC_SCREEN_MAIN_CX);
    auto* cy = Ctrl<wxTextCtrl>(page, IDC_SCREEN_MAIN_CY);
    const struct {
        const char *typedCx, *typedCy;
        // The two sizes are corrected as a pair. In the second case 5000 is below the largest
        // height, yet the too large width sends both to the limit, 8000 by 6000. In the first,
        // both rise to 400 by 225.
        int cx, cy;
    } cases[] = {{"100", "100", 400, 225}, {"9000", "5000", 8000, 6000}, {"1024", "768", 1024, 768}};
    for (const auto& c : cases) {
        cx->SetValue(c.typedCx);
        // The width is set without leaving its edit, so leaving the height has to check both
        // values.
        TypeAndLeave(cy, c.typedCy);
        EXPECT_EQ(cx->GetValue(), wxString::Format("%d", c.cx));
        EXPECT_EQ(cy->GetValue(), wxString::Format("%d", c.cy));
        EXPECT_EQ(working->MainDisplayCx, c.cx);
        EXPECT_EQ(working->MainDisplayCy, c.cy);
    }
    // The overlay stays inside the control screen.
    Ctrl<wxTextCtrl>(page, IDC_SCREEN_OVERLAY_CX)->SetValue("5000");
    TypeAndLeave(Ctrl<wxTextCtrl>(page, IDC_SCREEN_OVERLAY_CY), "300");
    // The same rule as a pair: 5000 is wider than the 1920 of the control screen, so the height of
    // 300 is replaced as well and the overlay takes the full 1920 by 1080.
    EXPECT_EQ(working->OverlaySizeCx, 1920);
    EXPECT_EQ(working->OverlaySizeCy, 1080);
}

TEST_F(SettingsPagesTest, ScreensApplySetsTheDisplayModeAndWritesTheSettingsFile)
{
    UseDisplays({Display(0, 1920, 1080, "HDMI-1"), Display(1920, 1280, 720, "DP-1"), Display(3200, 800, 600, "DP-2")});
    // Main without stage gives mode 2, both give 3 and neither gives 0. Stage without main is left
    // out because ticking stage would turn main on again.
    const struct {
        bool main, stage;
        int mode;
    } cases[] = {{true, true, 3}, {true, false, 2}, {false, false, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        auto* page = Make<CPagePrefsDisplay>();
        SetCheck(Ctrl<wxCheckBox>(page, IDC_SCREEN_MAIN_ENABLE), c.main);
        SetCheck(Ctrl<wxCheckBox>(page, IDC_SCREEN_STAGE_ENABLE), c.stage);
        // Each pass types its own width, 1003, 1002 and then 1000, so a value left in the file by
        // the pass before cannot satisfy the check.
        TypeAndLeave(Ctrl<wxTextCtrl>(page, IDC_SCREEN_STAGE_CX), wxString::Format("%d", 1000 + c.mode));
        page->OnApply();
        EXPECT_EQ(TheMonitorConfig().GetDisplayMode(), c.mode);
        EXPECT_EQ(GetAppOptions().MainEnable, c.main ? 1 : 0);
        // The fallback of -1 tells a missing entry from a stored 0.
        EXPECT_EQ(GetAppProfile().GetProfileInt("Display", "StageEnable", -1), c.stage ? 1 : 0);
        EXPECT_EQ(GetAppProfile().GetProfileInt("Display", "StageDisplayCx", -1), 1000 + c.mode);
        page->Destroy();
    }
}

TEST_F(SettingsPagesTest, ADisplayChangeDiscardsUnsavedScreenEdits)
{
    UseDisplays({Display(0, 1920, 1080, "HDMI-1"), Display(1920, 1280, 720, "DP-1")});
    // Written straight to the settings, past the page, to give the size that must come back after
    // the display change.
    ASSERT_TRUE(GetAppProfile().WriteProfileInt("Display", "MainDisplayCx", 1280));
    ASSERT_TRUE(GetAppProfile().WriteProfileInt("Display", "MainDisplayCy", 720));
    auto* page = Make<CPagePrefsDisplay>();
    TypeAndLeave(Ctrl<wxTextCtrl>(page, IDC_SCREEN_MAIN_CX), "1600");
    EXPECT_EQ(working->MainDisplayCx, 1600);
    // The typed 1600 has already reached the working options, so both they and the edit have to
    // return to the saved 1280.
    page->OnDisplayChange();
    EXPECT_EQ(working->MainDisplayCx, 1280);
    EXPECT_EQ(Ctrl<wxTextCtrl>(page, IDC_SCREEN_MAIN_CX)->GetValue(), "1280");
}

// ---------------------------------------------------------------- Files

TEST_F(SettingsPagesTest, BrowsingForTheDefaultScriptKeepsOnePathChoice)
{
    // The empty third answer stands for a cancelled dialog. The answers are taken in order, one
    // for each time the page asks.
    std::vector<wxString> answers{"/scripts/a.cvs", "/scripts/b.cvs", ""};
    size_t asked = 0;
    GetFilesPageHooks().chooseScript = [&](wxWindow*, const wxString&, wxString& chosen) {
        chosen = answers[asked++];
        return !chosen.empty();
    };
    auto* page = Make<CPagePrefsFiles>();
    wxPropertyGrid* grid = page->GetGeneralGrid();
    wxPGProperty* item = page->GetDefaultPresentationItem();
    for (const char* expected : {"/scripts/a.cvs", "/scripts/b.cvs", "/scripts/b.cvs"}) {
        grid->ChangePropertyValue(item, 2L);   // "Browse for file..."
        Pump();
        // The count stays at four after two different files, so a new path replaces the earlier
        // one instead of being added to it.
        EXPECT_EQ(item->GetChoices().GetCount(), 4u);
        EXPECT_EQ(item->GetValueAsString(), expected);
        EXPECT_EQ(working->DefaultPath, expected);
        // The open type stays 2 after the cancelled third browse as well, together with the path
        // chosen before it.
        EXPECT_EQ(working->OpenType, 2);
    }
    // Shows that the third pass really asked, so its unchanged path comes from the cancel.
    EXPECT_EQ(asked, 3u);
    grid->ChangePropertyValue(item, 1L);
    EXPECT_EQ(working->OpenType, 1);
}

TEST_F(SettingsPagesTest, TheSameLanguageAgainAsksForNoRestart)
{
    // The order matters: the first case applies the language already saved, and the second then
    // changes it, which brings one message.
    const struct {
        long chosen;
        size_t messages;
    } cases[] = {{LANGUAGE_ENGLISH, 0}, {LANGUAGE_SPANISH, 1}};
    ASSERT_TRUE(GetAppProfile().WriteProfileInt("Options", "Language", LANGUAGE_ENGLISH));
    for (const auto& c : cases) {
        MessageBoxTestMode::Clear();
        auto* page = Make<CPagePrefsFiles>();
        page->GetGeneralGrid()->ChangePropertyValue(page->GetLanguageItem(), c.chosen);
        page->OnApply();
        // Stops the test on a wrong count, because the text of the first box is read next.
        ASSERT_EQ(MessageBoxTestMode::Shown().size(), c.messages);
        if (c.messages) {
            EXPECT_EQ(MessageBoxTestMode::Shown()[0].text, "The change requires a restart of Cantivo");
        }
        EXPECT_EQ(GetAppProfile().GetProfileInt("Options", "Language", 0), c.chosen);
        page->Destroy();
    }
}

TEST_F(SettingsPagesTest, FolderChangesAloneReloadWhatDependsOnThem)
{
    int reloads = 0;
    wxString movedLibrary;
    GetFilesPageHooks().reloadBuiltInItems = [&] { ++reloads; };
    const wxString other = dir + "/Other/";
    // Makes the chosen folder and its V4 subfolder, with any parents that are missing, before the
    // page is offered it.
    wxFileName::Mkdir(other + "V4", wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    // Another letter case is another folder here; the same folder changes nothing.
    std::vector<wxString> answers{dir + "/", other};
    size_t asked = 0;
    GetFilesPageHooks().chooseUserDataFolder = [&](wxWindow*, const wxString&, CMyCantaContents& chosen) {
        chosen.Path = answers[asked++];
        return true;
    };

    auto* page = Make<CPagePrefsFiles>();
    // Receives the song library's new path. The variable stays empty as long as no move is
    // reported.
    page->SetSongLibraryPathHandler([&](const wxString& path) { movedLibrary = path; });
    // The missing media finder alone: nothing is reloaded.
    Choose(Ctrl<wxChoice>(page, IDC_FILES_MANUAL_SEARCH), 1);
    SetCheck(Ctrl<wxCheckBox>(page, IDC_FILES_OTHER_DRIVES), false);
    page->OnApply();
    EXPECT_EQ(GetAppOptions().ManualSearch, 1);
    EXPECT_EQ(GetAppOptions().IncludeOtherDrives, 0);
    // These two options do not depend on the user data folder, so applying them must not call the
    // reload hook.
    EXPECT_EQ(reloads, 0);

    // The item's "..." button asks for the folder.
    page->GetUserGrid()->SelectProperty(page->GetUserDataItem(), true);
    // The grid creates the button for the selected item, so the item has to be selected first.
    wxWindow* button = page->GetUserGrid()->GetEditorControlSecondary();
    ASSERT_NE(button, nullptr);
    Send(button, wxEVT_BUTTON);
    EXPECT_EQ(asked, 1u);
    // The first answer is the current folder: the question was asked, but the option stays and no
    // library move is reported.
    EXPECT_EQ(working->MyCantaFolder, dir + "/");
    EXPECT_TRUE(movedLibrary.empty());
    // Calls the page's handler directly and receives the second answer, the new folder.
    page->OnItemButton(IDC_FILES_USER_DATA_ITEM);
    EXPECT_EQ(working->MyCantaFolder, other);
    EXPECT_TRUE(movedLibrary.StartsWith(other)) << movedLibrary;
    EXPECT_EQ(page->GetUserDataItem()->GetValueAsString(), other);
    // The library path handler has already run, but the live folder waits for Apply.
    EXPECT_EQ(GetAppOptions().MyCantaFolder, dir + "/");
    page->OnApply();
    EXPECT_EQ(GetAppOptions().MyCantaFolder, other);
    // One changed folder gives one reload, counted over both calls of OnApply.
    EXPECT_EQ(reloads, 1);
    EXPECT_TRUE(wxDirExists(other + "V4/User Settings"));
}

TEST_F(SettingsPagesTest, SpellingAndTemplateFolderChoices)
{
    // Lies under the user data folder set up by the fixture. The files are made before the page,
    // which reads them when it fills the spelling choices.
    const wxString dictionaries = dir + "/V4/Plugins/Dictionaries/";
    wxFileName::Mkdir(dictionaries, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    for (const char* name : {"en_US.dic", "en_US.aff", "es_ES.dic", "es_ES.aff"})
        wxFFile(dictionaries + name, "w");
    working->DictFileName = "en_US.dic";
    auto* page = Make<CPagePrefsFiles>();
    wxPGProperty* spelling = page->GetSpellingItem();
    // Four files give two choices, since a .dic and its .aff make one dictionary.
    ASSERT_EQ(spelling->GetChoices().GetCount(), 2u);
    // The shown name comes from the language and country in the file name, here en_US.
    EXPECT_EQ(spelling->GetValueAsString(), "English (United States)");
    page->GetGeneralGrid()->ChangePropertyValue(spelling, 1L);
    EXPECT_EQ(working->DictFileName, "es_ES.dic");

    // A cancelled folder browse keeps the folder and shows it again.
    const wxString folder = working->TemplatesFolder;
    std::vector<wxString> answers{"", dir + "/New"};
    size_t asked = 0;
    GetFilesPageHooks().chooseFolder = [&](wxWindow*, const wxString&, wxString& chosen) {
        chosen = answers[asked++];
        return !chosen.empty();
    };
    wxPGProperty* templates = page->GetTemplatesItem();
    page->GetUserGrid()->ChangePropertyValue(templates, 0L);   // "Browse for folder..."
    Pump();
    EXPECT_EQ(working->TemplatesFolder, folder);
    // The selection goes back from the browse entry, 0, to entry 1, which shows the folder itself.
    EXPECT_EQ(templates->GetChoiceSelection(), 1);
    EXPECT_EQ(templates->GetValueAsString(), folder);
    page->OnItemButton(IDC_FILES_TEMPLATES_ITEM);
    // The chooser's answer has no slash at the end and the page adds one, so "/New" is kept as
    // "/New/".
    EXPECT_EQ(working->TemplatesFolder, dir + "/New/");
    EXPECT_EQ(templates->GetValueAsString(), dir + "/New/");
}

// ---------------------------------------------------------------- Applications

TEST_F(SettingsPagesTest, EditorRowsShowNamesAndAChosenProgramWaitsForApply)
{
    working->GraphicsEditor = "/usr/bin/gimp";   // no tab: never shown
    // An entry is a command, a tab and the name to show, so this row reads "Shell". The entry
    // above has no tab and shows "(None)", though its text is kept.
    working->VideoEditor = "/bin/sh\tShell";
    std::vector<wxString> answers{"", "/bin/true %1\tTrue Editor"};
    size_t asked = 0;
    std::vector<wxString> extensions;
    // Also records the file extension that the page passes, which shows which row asked.
    SetEditorProgramChooser([&](wxWindow*, const wxString& extension, wxString& entry) {
        extensions.push_back(extension);
        entry = answers[asked++];
        return !entry.empty();
    });
    auto* page = Make<CPageSettingsPictures>();
    EXPECT_EQ(page->GetEditorItem(1)->GetValueAsString(), "(None)");
    EXPECT_EQ(page->GetEditorItem(3)->GetValueAsString(), "Shell");
    EXPECT_EQ(page->GetPlayerItem(0)->GetValueAsString(), "(None)");   // no animation player
    EXPECT_EQ(page->GetPlayerItem(2)->GetValueAsString(), "(None)");   // no PDF player

    // A cancelled chooser changes nothing and marks nothing. The row's "..." button runs it.
    wxPropertyGrid* grid = page->GetGrid();
    grid->SelectProperty(page->GetEditorItem(1), true);
    wxWindow* button = grid->GetEditorControlSecondary();
    ASSERT_NE(button, nullptr);
    // Takes the empty first answer, so this press counts as a cancel.
    Send(button, wxEVT_BUTTON);
    Pump();
    EXPECT_EQ(working->GraphicsEditor, "/usr/bin/gimp");
    EXPECT_EQ(modified, 0);
    page->ChooseProgram(1);
    Pump();
    // Both ways in, the button and the direct call, asked for the same kind of file.
    EXPECT_EQ(extensions, (std::vector<wxString>{"jpg", "jpg"}));
    EXPECT_EQ(working->GraphicsEditor, "/bin/true %1\tTrue Editor");
    EXPECT_EQ(page->GetEditorItem(1)->GetValueAsString(), "True Editor");
    // Exactly one notice, from the accepted choice; the cancelled one before it added none.
    EXPECT_EQ(modified, 1);
    EXPECT_EQ(GetAppOptions().GraphicsEditor, "");
    page->OnApply();
    EXPECT_EQ(GetAppOptions().GraphicsEditor, "/bin/true %1\tTrue Editor");
    // The whole entry is saved, with its placeholder, tab and name, so the name can be shown again
    // when it is read back.
    EXPECT_EQ(GetAppProfile().GetProfileString("SettingsPictures", "GraphicsEditor", ""), "/bin/true %1\tTrue Editor");
}

} // namespace
