// Where dialogs open: centred over their owner, also when their parent is a window that is
// not on the screen (the open and save dialogs took the application's hidden top window
// and opened in the screen's corner), and where a caller placed one itself.
#include "controls/gui/BaseDialog.h"
#include "controls/gui/ControlHooks.h"
#include "controls/gui/DialogPlacement.h"
#include "controls/gui/FileDialogs.h"
#include "GuiTestHelpers.h"
#include "platform/Profile.h"
#include "testsupport/TestEnvironment.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/frame.h>

#include <functional>
#include <memory>

namespace {

struct DialogPlacement : ::testing::Test {
    void SetUp() override
    {
        owner = new wxFrame(nullptr, wxID_ANY, "owner", wxPoint(300, 200), wxSize(900, 700));
        owner->Show();
        // A top window that never shows, placed where the window system starts windows.
        keeper = new wxFrame(nullptr, wxID_ANY, "keeper", wxPoint(0, 0), wxSize(1, 1));
        SetMainFrameWindow(owner);
        PumpEvents();
    }
    void TearDown() override
    {
        SetMainFrameWindow(nullptr);
        keeper->Destroy();
        owner->Destroy();
        PumpEvents();
    }
    // The dialog's rectangle while it runs modally.
    wxRect RunModal(wxDialog& dialog)
    {
        wxRect seen;
        dialog.CallAfter([&] {
            seen = dialog.GetScreenRect();
            dialog.EndModal(wxID_CANCEL);
        });
        dialog.ShowModal();
        return seen;
    }
    wxFrame* owner = nullptr;
    wxFrame* keeper = nullptr;
};

struct PlacementCase {
    const char* what;
    bool hiddenParent;
    std::function<std::unique_ptr<wxDialog>(wxWindow* parent)> make;
};

std::unique_ptr<wxDialog> MakeBase(wxWindow* parent)
{
    auto dialog = std::make_unique<CBaseDialog>(1000, parent, "base");
    dialog->SetSize(400, 300);
    return dialog;
}

// The save dialog opened the way File > Save As opens it.
std::unique_ptr<wxDialog> MakeSave(wxWindow* parent)
{
    return std::make_unique<CSPFileDialog>(false, "cvk", "New Script", OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                                           "Scripts (*.cvk)|*.cvk||", parent);
}

} // namespace

TEST_F(DialogPlacement, EveryDialogOfTheTableOpensInsideItsOwner)
{
    const PlacementCase cases[] = {
        {"base dialog over its parent", false, &MakeBase},
        {"base dialog whose parent is not on the screen", true, &MakeBase},
        {"base dialog without a parent", false, [](wxWindow*) { return MakeBase(nullptr); }},
        {"save dialog over its parent", false, &MakeSave},
        {"save dialog whose parent is not on the screen", true, &MakeSave},
    };
    const wxRect inside = owner->GetScreenRect();
    for (const PlacementCase& c : cases) {
        std::unique_ptr<wxDialog> dialog = c.make(c.hiddenParent ? keeper : owner);
        wxRect seen;
        if (auto* save = dynamic_cast<CSPFileDialog*>(dialog.get())) {
            save->CallAfter([&] {
                seen = save->GetScreenRect();
                save->EndModal(wxID_CANCEL);
            });
            save->DoModal();
        } else {
            seen = RunModal(*dialog);
        }
        EXPECT_TRUE(inside.Contains(seen)) << c.what << ": " << seen.x << "," << seen.y << " " << seen.width << "x"
                                           << seen.height;
        // Centred: as much room on either side.
        EXPECT_NEAR(seen.x - inside.x, inside.GetRight() - seen.GetRight(), 2) << c.what;
        EXPECT_NEAR(seen.y - inside.y, inside.GetBottom() - seen.GetBottom(), 2) << c.what;
    }
}

TEST_F(DialogPlacement, APlacementGivenBeforeShowingIsKept)
{
    // As a dialog that restores where the user last left it.
    CBaseDialog restored(1000, owner, "restored");
    restored.SetSize(60, 70, 300, 200);
    const wxRect seen = RunModal(restored);
    EXPECT_EQ(seen.GetPosition(), wxPoint(60, 70)) << seen.x << "," << seen.y;
}

TEST_F(DialogPlacement, WithoutAnOwnerOnTheScreenTheScreenIsTheOwner)
{
    SetMainFrameWindow(nullptr);
    owner->Hide();
    EXPECT_EQ(VisibleDialogOwner(keeper), nullptr);
    CBaseDialog dialog(1000, keeper, "alone", wxDefaultPosition, wxSize(300, 200));
    const wxRect seen = RunModal(dialog);
    const wxRect screen(wxPoint(0, 0), wxGetDisplaySize());
    EXPECT_TRUE(screen.Contains(seen));
    EXPECT_NEAR(seen.x, screen.GetRight() - seen.GetRight(), 2);
}

// Where the user left a dialog comes back with its next opening; what the settings hold
// that could not be a place on the screen now leaves the dialog centred over its owner.
TEST_F(DialogPlacement, APlacementKeptInTheSettingsComesBackOnlyWhenItFits)
{
    const wxString folder = wxString::FromUTF8(testsupport::MakeTempDir("placement"));
    CProfileFile profile(folder + "/settings.ini");
    SetControlsProfile(&profile);
    {
        CBaseDialog first(1000, owner, "first");
        first.SetMinSize(wxSize(200, 150));
        first.SetSize(400, 300);
        first.CallAfter([&] {
            first.SetSize(70, 80, 420, 310);
            SaveWindowPlacement(first, "Kept");
            first.EndModal(wxID_CANCEL);
        });
        first.ShowModal();
    }
    EXPECT_EQ(profile.GetProfileString("Kept", "Placement"), "70,80,420,310");
    CBaseDialog again(1000, owner, "again");
    again.SetMinSize(wxSize(200, 150));
    ASSERT_TRUE(RestoreWindowPlacement(again, "Kept"));
    EXPECT_EQ(RunModal(again), wxRect(70, 80, 420, 310));

    const struct {
        const char* stored;
        const char* why;
    } refused[] = {
        {"", "nothing stored"},
        {"10,20,400", "three numbers"},
        {"10,20,400,300,5", "five numbers"},
        {"a,b,c,d", "no numbers"},
        {"10,20,100,300", "narrower than the dialog can be"},
        {"-9000,-9000,400,300", "on no display"},
    };
    for (const auto& c : refused) {
        profile.WriteProfileString("Kept", "Placement", c.stored);
        CBaseDialog dialog(1000, owner, "refused");
        dialog.SetMinSize(wxSize(200, 150));
        dialog.SetSize(400, 300);
        EXPECT_FALSE(RestoreWindowPlacement(dialog, "Kept")) << c.why;
        const wxRect seen = RunModal(dialog);
        EXPECT_TRUE(owner->GetScreenRect().Contains(seen)) << c.why;
    }
    SetControlsProfile(nullptr);
}
