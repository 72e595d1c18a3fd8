/*
 * Drives the setup wizard and its dialogs in process, pressing buttons and setting controls, then
 * checks pages, registered features and the summary tree. The wizard tests share a fixture that
 * builds a fresh wizard over a fake display system, and each one walks from the first page with
 * PressNext and PressBack. The progress and alert tests build their own windows or let
 * CModalAnswer act on a dialog while the call that opened it is still blocked. The display system,
 * the settings in the registry and one static flag outlive a single test, so tests set or clear
 * what they depend on before they start.
 */
#include "setup/gui/SetupAssistantWizard.h"

#include "base/GlobalHelpers.h"
#include "platform/MessageBox.h"
#include "platform/Registry.h"
#include "setup/Display.h"
#include "setup/PreviousVersion.h"
#include "setup/SetupAssistantAlert.h"
#include "setup/gui/DisplayPropertiesPage.h"
#include "testsupport/EventPump.h"
#include "testsupport/ModalAnswer.h"
#include "testsupport/WindowTexts.h"

#include <gtest/gtest.h>

#include <wx/bookctrl.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/display.h>
#include <wx/frame.h>
#include <wx/gauge.h>
#include <wx/radiobut.h>
#include <wx/stattext.h>
#include <wx/treectrl.h>
#include <wx/utils.h>

namespace {

// Reports whatever entries a test puts in, whichever flag Enumerate is given. StoreMode and
// ApplyAll do nothing, so no display mode on the machine running the tests is changed through it.
class FakeDisplays : public IDisplaySystem {
public:
    std::vector<DisplayDeviceEntry> entries;
    int identifyRedraws = 0;
    bool IsAvailable() override { return true; }
    std::vector<DisplayDeviceEntry> Enumerate(bool) override { return entries; }
    void StoreMode(const DisplayDeviceRecord&) override {}
    void ApplyAll() override {}
};

// Builds an attached display whose current size is the given one but whose list of modes is the
// same for every display. A display at 800 by 600 can therefore still be offered 1024 by 768 or
// 1920 by 1080.
DisplayDeviceEntry Entry(const char* name, int width, int height, bool primary)
{
    DisplayDeviceEntry entry;
    entry.record.deviceName = name;
    entry.record.monitorDescription = "Monitor";
    entry.record.adapterDescription = name;
    entry.record.width = width;
    entry.record.height = height;
    entry.record.primary = primary;
    entry.record.attached = true;
    entry.record.bitsPerPixel = 24;
    // The key holds the height first: {600, 800} is the mode 800 wide and 600 high. The value
    // lists the colour depths for that size.
    entry.modes[{600, 800}] = {24};
    entry.modes[{768, 1024}] = {24};
    entry.modes[{1080, 1920}] = {24};
    return entry;
}

// Owns one wizard per test. SetUp opens it over three displays, and a test that needs other
// displays calls Open again, which replaces that wizard.
struct WizardFixture : ::testing::Test {
    std::unique_ptr<CLauncherWizard> sheet;
    void SetUp() override
    {
        ForgetPreviousSettingsPath();
        // The second display starts at 800 by 600, smaller than the size the display page
        // proposes, which the test of proposed views relies on.
        Open({Entry("DUMMY0", 1920, 1080, true), Entry("DUMMY1", 800, 600, false), Entry("DUMMY2", 1024, 768, false)});
    }
    // A new wizard on its first page over the given displays.
    void Open(std::vector<DisplayDeviceEntry> entries)
    {
        // The old wizard goes first, before the display system it was built over is replaced.
        Close();
        auto displays = std::make_unique<FakeDisplays>();
        // The entries have to be filled in before the next statement, because moving the pointer
        // into SetDisplaySystem leaves it null here.
        displays->entries = std::move(entries);
        SetDisplaySystem(std::move(displays));
        sheet = std::make_unique<CLauncherWizard>();
        AddSetupAssistantPages(*sheet);
        sheet->LayoutDialog();
        sheet->Show();
        sheet->SetActivePage(0);
    }
    void Close()
    {
        // On the first Open of a test there is no wizard yet.
        if (!sheet)
            return;
        // Destroy only queues a top-level window for deletion, and wxWidgets frees it later from
        // the event loop. The pointer is therefore released without deleting, which would free the
        // window twice, and events are pumped so that the deletion happens before the next wizard
        // is made.
        sheet->Destroy();
        sheet.release();
        PumpEvents(20);
    }
    void TearDown() override
    {
        // The wizard is closed while its display system is still installed; only then is the fake
        // one taken away.
        Close();
        SetDisplaySystem(nullptr);
    }
    wxWindow* Page(int index) const { return sheet->GetBookCtrl()->GetPage(size_t(index)); }
    // Gives null when the page at that index has another type, so the indices used in the tests
    // must follow the page order: 1 upgrade, 2 extended desktop, 3 display properties, 4 desktop
    // options, 5 summary.
    template <class T>
    T* PageAs(int index) const { return dynamic_cast<T*>(Page(index)); }
};

TEST_F(WizardFixture, WithoutThePreviousVersionTheUpgradePageOffersSongsAndBiblesOnly)
{
    EXPECT_EQ(sheet->GetWizardButtons(), unsigned(PSWIZB_NEXT));
    ASSERT_TRUE(sheet->PressNext());
    auto* upgrade = PageAs<CLauncherUpgrade>(1);
    ASSERT_EQ(sheet->GetActiveIndex(), 1);
    EXPECT_TRUE(upgrade->GetCheckBox(0)->IsShown());
    EXPECT_EQ(upgrade->GetCheckBox(0)->GetLabel(), "Song Library");
    EXPECT_EQ(upgrade->GetCheckBox(1)->GetLabel(), "Installed Bibles");
    for (int i = 2; i < 6; ++i)
        EXPECT_FALSE(upgrade->GetCheckBox(i)->IsShown()) << i;
    EXPECT_FALSE(upgrade->GetCheckBox(0)->GetValue());
    // Features are grouped by title, and the two registered here match the two boxes shown, so the
    // hidden boxes have no feature behind them.
    EXPECT_EQ(sheet->GetRegistry().at("1. Updating").size(), 2u);
    // The description panel tells what the focused box does, and nothing once it loses the focus.
    wxWindow* panel = upgrade->FindWindow(1035);
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->GetLabel(), "");
    const struct {
        wxEventType type;
        const char* shown;
    } steps[] = {{wxEVT_SET_FOCUS, "Installed Bibles: Copies Installed Bibles from Cantivo v3.x"},
                 {wxEVT_KILL_FOCUS, ""}};
    for (const auto& [type, shown] : steps) {
        // The focus events are made by hand and given straight to the box's handler, so the result
        // does not depend on whether the desktop really gives this window the focus.
        wxFocusEvent focus(type, upgrade->GetCheckBox(1)->GetId());
        focus.SetEventObject(upgrade->GetCheckBox(1));
        upgrade->GetCheckBox(1)->GetEventHandler()->ProcessEvent(focus);
        EXPECT_EQ(panel->GetLabel(), shown);
    }
}

TEST_F(WizardFixture, TurningOnTheExtendedDesktopPassesOverTheDisplayPageBothWays)
{
    sheet->PressNext();
    sheet->PressNext();
    ASSERT_EQ(sheet->GetActiveIndex(), 2);
    auto* extended = PageAs<CExtendedDesktop>(2);
    EXPECT_TRUE(extended->GetDontChange()->GetValue());
    // SetValue on a radio button sends no event, so the choice counts only because the wizard
    // looks at the button's state when Next is pressed.
    extended->GetTurnOn()->SetValue(true);
    ASSERT_TRUE(sheet->PressNext());
    EXPECT_EQ(sheet->GetActiveIndex(), 4);
    // The passed-over page was still initialised: its feature exists, unselected.
    EXPECT_TRUE(PageAs<CLauncherDispProperties>(3)->IsInitialised());
    EXPECT_EQ(sheet->GetRegistry().at("2. Display Settings").size(), 2u);
    ASSERT_TRUE(sheet->PressBack());
    EXPECT_EQ(sheet->GetActiveIndex(), 2);
    // Both pages register under this one title in page order, so index 0 comes from page 2 and
    // index 1 from page 3.
    const auto& display = sheet->GetRegistry().at("2. Display Settings");
    EXPECT_TRUE(display[0]->IsSelected());    // the extended desktop
    EXPECT_FALSE(display[1]->IsSelected());   // the display settings
}

TEST_F(WizardFixture, TheSummaryListsTicksByTitleAndNoChangesElsewhere)
{
    sheet->PressNext();
    PageAs<CLauncherUpgrade>(1)->GetCheckBox(1)->SetValue(true);   // Installed Bibles
    sheet->PressNext();
    sheet->PressNext();   // "Don't change my display settings": the display page is passed over
    ASSERT_EQ(sheet->GetActiveIndex(), 4);
    sheet->PressNext();
    ASSERT_EQ(sheet->GetActiveIndex(), 5);
    EXPECT_EQ(sheet->GetWizardButtons(), unsigned(PSWIZB_BACK | PSWIZB_FINISH));
    EXPECT_EQ(sheet->GetFinishButton()->GetLabel(), "Ok");
    wxTreeCtrl* tree = PageAs<CLauncherSummary>(5)->GetTree();
    std::vector<wxString> lines;
    // Each level of the walk needs its own cookie: with a shared one, stepping through a title's
    // items would overwrite the position among the titles.
    wxTreeItemIdValue cookie, inner;
    for (wxTreeItemId title = tree->GetFirstChild(tree->GetRootItem(), cookie); title.IsOk();
         title = tree->GetNextChild(tree->GetRootItem(), cookie)) {
        lines.push_back(tree->GetItemText(title));
        for (wxTreeItemId item = tree->GetFirstChild(title, inner); item.IsOk(); item = tree->GetNextChild(title, inner))
            lines.push_back("  " + tree->GetItemText(item));
    }
    // One of the two updating features was ticked, so only that one is listed. A title with
    // nothing selected still appears, with a placeholder line below it.
    const std::vector<wxString> expected = {"1. Updating",       "  Installed Bibles", "2. Display Settings",
                                            "  (no changes)",    "3. Desktop Options", "  (no changes)"};
    EXPECT_EQ(lines, expected);
}

TEST_F(WizardFixture, TheDisplayPageProposesViewsAndKeepsThePrimaryUnique)
{
    sheet->PressNext();
    sheet->PressNext();
    PageAs<CExtendedDesktop>(2)->GetEditMyself()->SetValue(true);
    ASSERT_TRUE(sheet->PressNext());
    ASSERT_EQ(sheet->GetActiveIndex(), 3);
    auto* page = PageAs<CLauncherDispProperties>(3);
    ASSERT_EQ(page->GetViews().size(), 3u);
    // Events queued while the page was being shown are handled before its views are read.
    PumpEvents(50);
    CSelDispProperties* second = page->GetViews()[1];
    EXPECT_EQ(second->GetRecord().record.width, 1024);   // 800 by 600 raised
    EXPECT_EQ(second->GetResolutions()->GetStringSelection(), "1024x768");
    EXPECT_TRUE(second->GetRole(2)->IsShown());           // three displays: stage offered
    second->GetPrimary()->SetValue(true);
    // SetValue changes the box without sending an event, so the click the page reacts to is built
    // and processed by hand.
    wxCommandEvent click(wxEVT_CHECKBOX, second->GetPrimary()->GetId());
    click.SetEventObject(second->GetPrimary());
    second->GetPrimary()->GetEventHandler()->ProcessEvent(click);
    PumpEvents(100);
    // Making the second display primary takes the flag from the first and moves the roles too: the
    // second now has 1, the former primary 2 and the third 4, so no two views share a role.
    EXPECT_TRUE(second->GetRecord().record.primary);
    EXPECT_EQ(second->GetRecord().role, 1);
    EXPECT_FALSE(page->GetViews()[0]->GetRecord().record.primary);
    EXPECT_EQ(page->GetViews()[0]->GetRecord().role, 2);
    EXPECT_EQ(page->GetViews()[2]->GetRecord().role, 4);
    // Leaving the page with Next selects its feature and hands over the displays as edited.
    ASSERT_TRUE(sheet->PressNext());
    EXPECT_TRUE(page->GetFeature()->IsSelected());
    EXPECT_EQ(page->GetFeature()->GetDisplays()[1]->role, 1);
    // The first press returns from page 4 to the display page, the second leaves that page
    // backwards. Leaving it that way withdraws the selection made by Next.
    sheet->PressBack();
    sheet->PressBack();
    EXPECT_FALSE(page->GetFeature()->IsSelected());
}

TEST_F(WizardFixture, IdentifyShowsANumberWindowPerDisplayForAboutTwoSeconds)
{
    sheet->PressNext();
    sheet->PressNext();
    PageAs<CExtendedDesktop>(2)->GetEditMyself()->SetValue(true);
    sheet->PressNext();
    auto* page = PageAs<CLauncherDispProperties>(3);
    page->IdentifyDisplays();
    // One number per output of the desktop, in the outputs' order.
    std::vector<wxRect> areas;
    // The expected areas are read from the same display system the page uses, so the test keeps no
    // second copy of the layout.
    for (const DisplayDeviceEntry& output : GetDisplaySystem().Enumerate(true))
        if (output.record.attached)
            areas.emplace_back(output.record.x, output.record.y, output.record.width, output.record.height);
    ASSERT_FALSE(areas.empty());
    ASSERT_EQ(page->GetIdentifyWindows().size(), areas.size());
    EXPECT_TRUE(wxIsBusy());   // the cursor is hidden meanwhile
    // Only the number shows: a shaped window from where the number starts, far narrower
    // than half the display.
    for (size_t i = 0; i < areas.size(); ++i) {
        const wxRect& area = areas[i];
        const wxFrame* window = page->GetIdentifyWindows()[i];
        EXPECT_TRUE(window->HasFlag(wxFRAME_SHAPED));
        const wxRect shown = window->GetRect();
        // Repeats the placement of the number. For a display of 1920 by 1080, base is int(1080 /
        // 1.1) = 981, and the start lies int(960 * 0.7) = 672 to the right of the display's corner
        // and 540 - 490 = 50 below its top.
        const int base = int(area.height / 1.1);
        const wxPoint start(area.x + int(area.width / 2 * 0.7), area.y + area.height / 2 - base / 2);
        EXPECT_TRUE(shown.Contains(start)) << i;
        // With the next check, this puts the left edge one to nine pixels left of the start, so
        // from 663 to 671 on a 1920 wide display whose corner is at 0.
        EXPECT_LT(shown.x, start.x) << i;
        EXPECT_GT(shown.x, start.x - 10) << i;
        EXPECT_LT(shown.width, area.width / 2) << i;
    }
    // Nothing in the test closes the windows; they have to go by themselves while events are
    // pumped. The 4000 is the limit of the wait, not the expected time.
    EXPECT_TRUE(PumpUntil([&] { return page->GetIdentifyWindows().empty(); }, 4000));
    // wxIsBusy stays true until every wxBeginBusyCursor has been matched by an end, so this also
    // shows that the calls were balanced.
    EXPECT_FALSE(wxIsBusy());
}

TEST_F(WizardFixture, EachPageShowsItsButtonsTheUpdatingPageHasNoWayBack)
{
    // Through every page, the display page included.
    const struct {
        int page;
        unsigned buttons;
    } pages[] = {
        {0, PSWIZB_NEXT},
        {1, PSWIZB_NEXT},   // nothing to go back to: the welcome page only greets
        {2, PSWIZB_BACK | PSWIZB_NEXT},
        {3, PSWIZB_BACK | PSWIZB_NEXT},
        {4, PSWIZB_BACK | PSWIZB_NEXT},
        {5, PSWIZB_BACK | PSWIZB_FINISH},
    };
    for (const auto& p : pages) {
        SCOPED_TRACE(p.page);
        // Fatal, because the remaining rows mean nothing once the wizard is on another page than
        // the row describes.
        ASSERT_EQ(sheet->GetActiveIndex(), p.page);
        EXPECT_EQ(sheet->GetWizardButtons(), p.buttons);
        EXPECT_EQ(sheet->GetBackButton()->IsEnabled(), (p.buttons & PSWIZB_BACK) != 0);
        // Without this choice Next would go from page 2 to page 4, and the row for page 3 would
        // fail.
        if (p.page == 2)
            PageAs<CExtendedDesktop>(2)->GetEditMyself()->SetValue(true);
        if (p.page < 5) {
            ASSERT_TRUE(sheet->PressNext());
        }
    }
    // And back again, page by page, to the updating page.
    for (int page = 4; page >= 1; --page) {
        ASSERT_TRUE(sheet->PressBack());
        EXPECT_EQ(sheet->GetActiveIndex(), page);
    }
    EXPECT_FALSE(sheet->GetBackButton()->IsEnabled());
}

TEST_F(WizardFixture, AFeatureThatIsNotAvailableIsOfferedNowhereNorSummarised)
{
    for (int i = 0; i < 3; ++i)   // the display page is passed over
        ASSERT_TRUE(sheet->PressNext());
    ASSERT_EQ(sheet->GetActiveIndex(), 4);
    auto* options = PageAs<CLauncherWindowsOptions>(4);
    const auto& registered = sheet->GetRegistry().at("3. Desktop Options");
    ASSERT_EQ(registered.size(), 6u);
    // Disk spin-down needs the administrator: registered, never available.
    ILauncherFeature* disk = registered[4].get();
    ASSERT_EQ(disk->GetName(), "Never turn off hard disk");
    ASSERT_FALSE(disk->IsAvailable());
    int shown = 0;
    for (int i = 0; i < CLauncherFeaturePage::kMaxFeatures; ++i)
        if (options->GetCheckBox(i)->IsShown()) {
            ++shown;
            EXPECT_NE(options->GetCheckBox(i)->GetLabel(), disk->GetName());
            // Every box on offer is ticked so that the summary should later list every available
            // feature.
            options->GetCheckBox(i)->SetValue(true);
        }
    // Counted at run time, since the test fixes only that the disk feature is unavailable. The
    // boxes shown and the lines in the summary must both match this number.
    int available = 0;
    for (const auto& feature : registered)
        available += feature->IsAvailable() ? 1 : 0;
    EXPECT_EQ(shown, available);
    disk->Select();   // even asked for, it is not selected
    ASSERT_TRUE(sheet->PressNext());
    wxTreeCtrl* tree = PageAs<CLauncherSummary>(5)->GetTree();
    int listed = 0;
    wxTreeItemIdValue cookie, inner;
    for (wxTreeItemId title = tree->GetFirstChild(tree->GetRootItem(), cookie); title.IsOk();
         title = tree->GetNextChild(tree->GetRootItem(), cookie))
        for (wxTreeItemId item = tree->GetFirstChild(title, inner); item.IsOk(); item = tree->GetNextChild(title, inner)) {
            EXPECT_NE(tree->GetItemText(item), disk->GetName());
            // The placeholder is not a feature. If no option were available, the title would hold
            // only that line and the count would have to stay 0.
            if (tree->GetItemText(title) == "3. Desktop Options" && tree->GetItemText(item) != "(no changes)")
                ++listed;
        }
    EXPECT_EQ(listed, available);
}

TEST_F(WizardFixture, TwoDisplaysHideTheStageRoleAndTheFirstResolutionCanBeChosen)
{
    // Replaces the wizard with three displays that SetUp opened.
    Open({Entry("DUMMY0", 1920, 1080, true), Entry("DUMMY1", 1024, 768, false)});
    sheet->PressNext();
    sheet->PressNext();
    PageAs<CExtendedDesktop>(2)->GetEditMyself()->SetValue(true);
    ASSERT_TRUE(sheet->PressNext());
    auto* page = PageAs<CLauncherDispProperties>(3);
    ASSERT_EQ(page->GetViews().size(), 2u);
    PumpEvents(50);
    for (CSelDispProperties* view : page->GetViews())
        EXPECT_FALSE(view->GetRole(2)->IsShown());
    CSelDispProperties* second = page->GetViews()[1];
    wxChoice* sizes = second->GetResolutions();
    ASSERT_GT(sizes->GetCount(), 1u);
    EXPECT_EQ(sizes->GetString(0), "800x600");
    // Index 0 is a real selection, as wxWidgets uses -1 for none. SetSelection sends no event, so
    // the choice event is built below, carrying the same index.
    sizes->SetSelection(0);
    wxCommandEvent choice(wxEVT_CHOICE, sizes->GetId());
    choice.SetEventObject(sizes);
    choice.SetInt(0);
    sizes->GetEventHandler()->ProcessEvent(choice);
    PumpEvents(50);
    EXPECT_EQ(second->GetRecord().record.width, 800);
    EXPECT_EQ(second->GetRecord().record.height, 600);
    ASSERT_TRUE(sheet->PressNext());
    const auto& handed = page->GetFeature()->GetDisplays();
    ASSERT_TRUE(handed[1]);
    // The smaller size survives the hand-over: 800 by 600 is raised only when it is proposed, not
    // when it is chosen. The slot for a third display stays empty.
    EXPECT_EQ(handed[1]->record.width, 800);
    EXPECT_FALSE(handed[2]);
}

// Every word the assistant shows comes from the string tables: built once in English and
// once in Spanish, no page, button, question or progress text stays English.
TEST_F(WizardFixture, EveryPageAndItsButtonsSpeakSpanishUnderTheSpanishInterface)
{
    // Opens a new wizard on every call, so its labels are created under the language in force at
    // that moment. Words are gathered page by page because only labels currently shown are
    // collected.
    const auto shownWords = [this] {
        std::vector<wxString> words;
        Open({Entry("DUMMY0", 1920, 1080, true), Entry("DUMMY1", 800, 600, false)});
        for (int page = 0; page < 6; ++page) {
            EXPECT_EQ(sheet->GetActiveIndex(), page);
            if (page == 2)
                PageAs<CExtendedDesktop>(2)->GetEditMyself()->SetValue(true);
            const std::vector<wxString> shown = testsupport::ShownLabels(sheet.get());
            words.insert(words.end(), shown.begin(), shown.end());
            if (page < 5)
                sheet->PressNext();
        }
        CSetupAssistAlertDialog question;
        CFeatureProgressDlg progress;
        const std::vector<wxString> shown = testsupport::ShownLabels({&question, &progress});
        words.insert(words.end(), shown.begin(), shown.end());
        return words;
    };
    // "Monitor" and "Normal" are spelled the same in both languages, so finding them unchanged
    // does not mean a translation is absent.
    const testsupport::LabelsInBothLanguages labels = testsupport::CompareLanguages(shownWords, {"Monitor", "Normal"});
    ASSERT_TRUE(labels.spanishLoaded);
    // Keeps the next check from passing for nothing: if no labels had been gathered, none could be
    // reported as unchanged.
    EXPECT_GT(labels.english.size(), 40u);
    EXPECT_TRUE(labels.unchanged.empty()) << "still English: " << labels.Unchanged();
}

TEST(FeatureProgressDialog, ThreeFeaturesShowPositionsOneToThreeOfFour)
{
    CFeatureProgressDlg dialog;
    dialog.SetTotal(3);
    for (int i = 0; i < 3; ++i) {
        dialog.FeatureStarted(i, wxString::Format("F%d", i + 1));
        PumpEvents(20);
        // The range is one more than the number of features and the value is the position counted
        // from 1. With three features the bar reads 1, 2 and 3 of 4, so it is not full while the
        // last one is running.
        EXPECT_EQ(dialog.GetBar()->GetRange(), 4);
        EXPECT_EQ(dialog.GetBar()->GetValue(), i + 1);
        EXPECT_EQ(dialog.GetStatus()->GetLabel(), wxString::Format("Feature in Process:F%d.", i + 1));
    }
}

TEST(FeatureProgressRun, NothingTickedOpensAndClosesTheProgressDialogByItself)
{
    CLauncherWizard sheet;
    struct Unticked : CLauncherFeatureImpl {
        // Select is never called, so the run has to pass this feature over; reaching Apply fails
        // the test.
        Unticked() : CLauncherFeatureImpl("n", "d") {}
        void Apply() override { FAIL(); }
    };
    sheet.AddFeature("1. Updating", std::make_unique<Unticked>());
    // Without a function it only counts the dialogs, so the progress dialog has to end without
    // help.
    CModalAnswer watch(nullptr);
    sheet.ApplyRegisteredFeatures();
    EXPECT_EQ(watch.shown, 1);
    // The run empties the registry, so a second call would find no features to apply.
    EXPECT_TRUE(sheet.GetRegistry().empty());
}

// Runs until its cancel signal is raised, as a file copy does, and a little after.
struct Waiting : CLauncherFeatureImpl {
    // Selects itself, because a feature left unselected would not be run.
    explicit Waiting(std::atomic<int>& runs) : CLauncherFeatureImpl("Waiting", "d"), runs(runs) { Select(); }
    void Apply() override
    {
        ++runs;
        while (!CancelSignal().IsRaised())
            wxMilliSleep(10);
        // The delay after the signal tells the two cases apart: a dialog that closed at once on
        // cancel would let the run return while finished is still false.
        wxMilliSleep(200);
        finished = true;
    }
    std::atomic<int>& runs;
    // Static because the features are gone once the run has emptied the registry, and atomic
    // because the worker sets it while the test reads it from outside. It is not reset, so another
    // test using this type has to clear it first.
    static inline std::atomic<bool> finished{false};
};

TEST(FeatureProgressRun, CancelClosesTheDialogOnlyAfterTheFeatureInProgressStopped)
{
    CLauncherWizard sheet;
    std::atomic<int> runs{0};
    sheet.AddFeature("1. Updating", std::make_unique<Waiting>(runs));
    // A second selected feature is needed to show that cancelling stops the run: with only one,
    // the count would be 1 either way.
    sheet.AddFeature("1. Updating", std::make_unique<Waiting>(runs));
    wxString status;
    CModalAnswer answer([&](wxDialog* dialog) {
        auto* progress = dynamic_cast<CFeatureProgressDlg*>(dialog);
        ASSERT_TRUE(progress);
        // Waits until the initial text has been replaced, so that the cancel arrives when a
        // feature has started and not before.
        PumpUntil([&] { return progress->GetStatus()->GetLabel() != "Feature Name: "; });
        // Copied out because the dialog may no longer exist when the text is checked after the
        // run.
        status = progress->GetStatus()->GetLabel();
        // Two features give a range of 3, and the first one stands at position 1.
        EXPECT_EQ(progress->GetBar()->GetRange(), 3);
        EXPECT_EQ(progress->GetBar()->GetValue(), 1);
        wxCommandEvent cancel(wxEVT_BUTTON, wxID_CANCEL);
        progress->ProcessWindowEvent(cancel);
    });
    // Returns only when the progress dialog has closed; the function above runs during this call.
    sheet.ApplyRegisteredFeatures();
    EXPECT_TRUE(Waiting::finished.load());   // the dialog waited for the worker
    EXPECT_EQ(runs.load(), 1);                // no later feature started
    EXPECT_EQ(status, "Feature in Process:Waiting.");
}

TEST(SetupAssistAlert, OpenCantivoWithTheBoxTickedSilencesTheQuestion)
{
    // The choice to silence the question is stored outside the process's memory, so each alert
    // test deletes the key to begin with the question still being asked.
    RegistryDeleteKey(HKEY_LOCAL_MACHINE, "Software\\Velmora\\Cantivo 4");
    EXPECT_TRUE(ShouldShowSetupAssistantAlert());
    {
        CSetupAssistAlertDialog dialog;
        // The same button with the box left unticked: the dialog ends as cancelled and the
        // question will still be asked next time.
        dialog.Press(1047);
        EXPECT_EQ(dialog.GetReturnCode(), IDCANCEL);
    }
    EXPECT_TRUE(ShouldShowSetupAssistantAlert());
    CModalAnswer answer([](wxDialog* dialog) {
        auto* alert = dynamic_cast<CSetupAssistAlertDialog*>(dialog);
        ASSERT_TRUE(alert);
        alert->GetDontAsk()->SetValue(true);
        alert->Press(1047);
    });
    // With true the question comes first, and this answer means the assistant is not run.
    EXPECT_FALSE(RunSetupAssistantPrompted(true));
    EXPECT_EQ(answer.shown, 1);
    EXPECT_FALSE(ShouldShowSetupAssistantAlert());
    // Silenced: no question at all.
    CModalAnswer none(nullptr);
    EXPECT_FALSE(RunSetupAssistantPrompted(true));
    EXPECT_EQ(none.shown, 0);
}

TEST(SetupAssistAlert, EscapeAndTheCloseBoxCancelWithoutSilencingTheQuestion)
{
    RegistryDeleteKey(HKEY_LOCAL_MACHINE, "Software\\Velmora\\Cantivo 4");
    ASSERT_TRUE(ShouldShowSetupAssistantAlert());
    // Escape, then the close box, each with "Don't ask me again" ticked.
    for (const bool escape : {true, false}) {
        CModalAnswer answer([escape](wxDialog* dialog) {
            auto* alert = dynamic_cast<CSetupAssistAlertDialog*>(dialog);
            ASSERT_TRUE(alert);
            alert->GetDontAsk()->SetValue(true);
            if (escape) {
                // wxDialog looks for Escape in wxEVT_CHAR_HOOK events. The key code is written to
                // the public member because wxKeyEvent has no setter for it.
                wxKeyEvent key(wxEVT_CHAR_HOOK);
                key.m_keyCode = WXK_ESCAPE;
                key.SetEventObject(alert);
                alert->ProcessWindowEvent(key);
            } else {
                alert->Close();
            }
        });
        EXPECT_FALSE(RunSetupAssistantPrompted(true)) << escape;
        EXPECT_EQ(answer.shown, 1) << escape;
    }
    // Checked after both ways out: the tick counts only together with a button that answers the
    // question.
    EXPECT_TRUE(ShouldShowSetupAssistantAlert());
}

TEST(SetupAssistAlert, ARunFromTheMenuFinishedWithFinishSilencesTheQuestion)
{
    RegistryDeleteKey(HKEY_LOCAL_MACHINE, "Software\\Velmora\\Cantivo 4");
    ASSERT_TRUE(ShouldShowSetupAssistantAlert());
    ForgetPreviousSettingsPath();
    auto displays = std::make_unique<FakeDisplays>();
    displays->entries = {Entry("DUMMY0", 1920, 1080, true)};
    SetDisplaySystem(std::move(displays));
    int pages = 0;
    // Through the pages without ticking anything, then Finish; the progress dialog that
    // follows closes by itself.
    CModalAnswer answer([&](wxDialog* dialog) {
        auto* wizard = dynamic_cast<CLauncherWizard*>(dialog);
        ASSERT_TRUE(wizard);
        // A refused Next ends the loop, so it cannot spin on one page. The route is 0, 1, 2, 4, 5,
        // which makes four presses.
        while (wizard->GetActiveIndex() < 5 && wizard->PressNext())
            ++pages;
        wizard->PressFinish();
    });
    // With false no question is asked and the wizard opens at once; true means it was completed
    // with Finish.
    EXPECT_TRUE(RunSetupAssistantPrompted(false));
    EXPECT_EQ(pages, 4);        // the display page was passed over
    EXPECT_EQ(answer.shown, 2);   // the wizard and the progress dialog
    EXPECT_FALSE(ShouldShowSetupAssistantAlert());
    // This test does not use the fixture, so it has to remove the fake display system itself.
    SetDisplaySystem(nullptr);
}

} // namespace
