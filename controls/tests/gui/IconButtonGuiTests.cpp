// Icon buttons on screen: radio groups, check toggles, the indeterminate overlay and
// the small default button's black frame, by pixels; the theme's font and colours the
// program's buttons and combos keep.
#include "controls/gui/IconButton.h"
#include "controls/gui/ControlHooks.h"
#include "controls/gui/KeptThemePictures.h"
#include "controls/gui/OtherListControls.h"
#include "controls/gui/ThemedToolBar.h"
#include "controls/gui/TooltipControls.h"
#include "GuiTestHelpers.h"

#include <gtest/gtest.h>
#include <wx/dcmemory.h>
#include <wx/renderer.h>
#include <wx/dialog.h>
#include <wx/image.h>
#include <wx/panel.h>
#include <wx/uiaction.h>

#include <gtk/gtk.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

wxBitmap SolidIcon(const wxColour& colour, int size = 16)
{
    wxImage image(size, size);
    image.SetRGB(wxRect(0, 0, size, size), colour.Red(), colour.Green(), colour.Blue());
    return wxBitmap(image);
}

wxImage Render(CIconButton* button)
{
    const wxSize size = button->GetClientSize();
    wxBitmap bitmap(size);
    {
        wxMemoryDC dc(bitmap);
        button->PaintTo(dc);
    }
    return bitmap.ConvertToImage();
}

wxColour PixelAt(const wxImage& image, int x, int y)
{
    return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
}

// Runs check in the theme as it is, in a dark one and back in the first; true when the
// dark theme made the change darkened tells of.
template <class Check, class Darkened>
bool InLightDarkAndBackThemes(const Check& check, const Darkened& darkened)
{
    check("light");
    GtkSettings* settings = gtk_settings_get_default();
    gchar* theme = nullptr;
    g_object_get(settings, "gtk-theme-name", &theme, nullptr);
    g_object_set(settings, "gtk-theme-name", "HighContrastInverse", nullptr);
    PumpEvents(20);
    const bool changed = darkened();
    check("dark");
    g_object_set(settings, "gtk-theme-name", theme, nullptr);
    g_free(theme);
    PumpEvents(20);
    check("back");
    return changed;
}

struct IconButtonFixture : ::testing::Test {
    void SetUp() override
    {
        SetScreenDpiForScaling(96);
        frame = new wxFrame(nullptr, wxID_ANY, "buttons", wxPoint(50, 50), wxSize(400, 300));
        panel = new wxPanel(frame);
    }
    void TearDown() override
    {
        frame->Destroy();
        PumpEvents(30);
    }
    wxFrame* frame = nullptr;
    wxPanel* panel = nullptr;
};

} // namespace

TEST_F(IconButtonFixture, CheckingARadioButtonClearsItsGroupOnly)
{
    auto* a = new CIconButton(panel, 101, "a", BUTTON_TYPE_RADIO, wxPoint(0, 0), wxSize(30, 30), true);
    auto* b = new CIconButton(panel, 102, "b", BUTTON_TYPE_RADIO, wxPoint(40, 0), wxSize(30, 30));
    auto* hidden = new CIconButton(panel, 103, "h", BUTTON_TYPE_RADIO, wxPoint(80, 0), wxSize(30, 30));
    auto* other = new CIconButton(panel, 104, "o", BUTTON_TYPE_RADIO, wxPoint(120, 0), wxSize(30, 30), true);
    hidden->SetCheck(CHECK_SET);
    hidden->Hide();
    other->SetCheck(CHECK_SET);
    a->SetCheck(CHECK_SET);
    EXPECT_EQ(a->GetCheck(), CHECK_SET);
    EXPECT_EQ(hidden->GetCheck(), CHECK_SET);   // the walk never reaches a hidden button
    EXPECT_EQ(other->GetCheck(), CHECK_SET);    // another group

    frame->Show();
    PumpUntil([&] { return b->IsShownOnScreen(); });
    int clicks = 0;
    panel->Bind(wxEVT_BUTTON, [&](wxCommandEvent&) { ++clicks; });
    wxUIActionSimulator sim;
    sim.MouseMove(b->GetScreenRect().GetPosition() + wxPoint(15, 15));
    PumpEvents(50);
    // A radio button's click requests nothing by itself; its owner checks it.
    sim.MouseClick();
    EXPECT_TRUE(PumpUntil([&] { return clicks == 1; }));
    EXPECT_EQ(b->GetCheck(), CHECK_CLEAR);
    b->SetCheck(CHECK_SET);
    EXPECT_EQ(a->GetCheck(), CHECK_CLEAR);
    EXPECT_EQ(b->GetCheck(), CHECK_SET);
    EXPECT_TRUE(b->IsHot());
}

TEST_F(IconButtonFixture, CheckBoxesToggleOnClick)
{
    auto* box = new CIconButton(panel, 201, "c", BUTTON_TYPE_AUTO_CHECKBOX, wxPoint(0, 0), wxSize(30, 30));
    frame->Show();
    PumpUntil([&] { return box->IsShownOnScreen(); });
    wxUIActionSimulator sim;
    sim.MouseMove(box->GetScreenRect().GetPosition() + wxPoint(10, 10));
    PumpEvents(50);
    sim.MouseClick();
    EXPECT_TRUE(PumpUntil([&] { return box->GetCheck() == CHECK_SET; }));
    sim.MouseClick();
    EXPECT_TRUE(PumpUntil([&] { return box->GetCheck() == CHECK_CLEAR; }));
}

TEST_F(IconButtonFixture, IndeterminateOverlayShowsOverTheIcon)
{
    auto* push = new CIconButton(panel, 301, "p", BUTTON_TYPE_PUSH, wxPoint(0, 0), wxSize(40, 40));
    push->SetIcon(SolidIcon(*wxRED));
    push->SetCheck(CHECK_INDETERMINATE);   // a push button keeps state 2 only when it was 2
    EXPECT_EQ(push->GetCheck(), CHECK_CLEAR);
    const wxImage plain = Render(push);

    auto* box = new CIconButton(panel, 302, "b", BUTTON_TYPE_3STATE, wxPoint(50, 0), wxSize(40, 40));
    box->SetIcon(SolidIcon(*wxRED));
    box->SetCheck(CHECK_INDETERMINATE);
    ASSERT_EQ(box->GetCheck(), CHECK_INDETERMINATE);
    const wxImage mixed = Render(box);

    const CIconButton::Layout layout = box->ComputeLayout(box->GetClientSize(), true, false);
    const wxPoint centre = layout.icon + wxPoint(8, 8);
    EXPECT_EQ(PixelAt(mixed, centre.x, centre.y), wxColour(0, 0, 128));
    EXPECT_EQ(PixelAt(mixed, layout.icon.x + 8, layout.icon.y + 1), *wxRED);   // the icon outside the bar
    const CIconButton::Layout plainLayout = push->ComputeLayout(push->GetClientSize(), false, false);
    EXPECT_EQ(PixelAt(plain, plainLayout.icon.x + 8, plainLayout.icon.y + 8), *wxRED);
}

TEST_F(IconButtonFixture, SmallDefaultButtonGetsABlackFrameAndOnePixelMargin)
{
    auto* small = new CIconButton(panel, 401, "s", BUTTON_TYPE_PUSH, wxPoint(0, 0), wxSize(20, 20));
    small->SetIcon(SolidIcon(*wxGREEN));
    auto* large = new CIconButton(panel, 402, "l", BUTTON_TYPE_PUSH, wxPoint(50, 0), wxSize(40, 40));
    large->SetIcon(SolidIcon(*wxGREEN));
    small->SetDefaultButton(true);
    large->SetDefaultButton(true);

    const wxImage smallImage = Render(small);
    EXPECT_EQ(PixelAt(smallImage, 0, 10), *wxBLACK);
    EXPECT_EQ(PixelAt(smallImage, 10, 0), *wxBLACK);
    EXPECT_EQ(small->ComputeLayout(small->GetClientSize(), false, false).margin, 1);
    EXPECT_TRUE(small->ComputeLayout(small->GetClientSize(), false, false).blackFrame);

    const wxImage largeImage = Render(large);
    EXPECT_NE(PixelAt(largeImage, 0, 20), *wxBLACK);
    EXPECT_EQ(large->ComputeLayout(large->GetClientSize(), false, false).margin, 3);

    small->SetDefaultButton(false);
    EXPECT_NE(PixelAt(Render(small), 0, 10), *wxBLACK);
}

TEST_F(IconButtonFixture, NullIconChangesNothingAndDisabledIconsBlend)
{
    auto* button = new CIconButton(panel, 501, "x", BUTTON_TYPE_PUSH, wxPoint(0, 0), wxSize(40, 40));
    EXPECT_FALSE(button->SetIcon(wxNullBitmap));
    EXPECT_FALSE(SetButtonIcon(button, wxNullBitmap));
    EXPECT_TRUE(SetButtonIcon(button, SolidIcon(*wxBLUE)));
    button->Disable();
    const wxImage image = Render(button);
    const CIconButton::Layout layout = button->ComputeLayout(button->GetClientSize(), false, false);
    const wxColour pixel = PixelAt(image, layout.icon.x + 8, layout.icon.y + 8);
    EXPECT_NE(pixel, *wxBLUE);
    EXPECT_GT(pixel.Blue(), pixel.Red());
}

// The buttons, combos and tool bars keep the theme's font and colours for their kind: what
// they give is what the toolkit gives for each control, in a frame and in a dialog alike,
// and again after the theme changes to a dark one.
TEST_F(IconButtonFixture, KindsKeepTheToolkitsThemeAttributes)
{
    auto* dialog = new wxDialog(frame, wxID_ANY, "dialog");
    std::vector<wxControl*> controls;
    for (wxWindow* parent : {static_cast<wxWindow*>(panel), static_cast<wxWindow*>(dialog)}) {
        controls.push_back(new CIconButton(parent, wxID_ANY, "b", BUTTON_TYPE_PUSH, wxPoint(0, 0), wxSize(30, 30)));
        controls.push_back(new CEnterComboBox(parent, wxID_ANY, wxPoint(0, 40), wxSize(120, -1)));
        controls.push_back(new CSeparatorComboBox(parent, wxID_ANY, wxPoint(0, 80), wxSize(120, -1)));
        controls.push_back(new CThemedToolBar(parent, wxID_ANY, wxPoint(0, 120), wxSize(120, 30)));
        controls.push_back(new CDropButtonComboBox(parent, wxID_ANY, wxString(), wxPoint(0, 160), wxSize(120, -1), 0,
                                                   nullptr, wxCB_READONLY));
    }
    frame->Show();
    dialog->Show();
    PumpEvents(20);
    const auto expectToolkits = [&controls](const char* when) {
        for (size_t i = 0; i < controls.size(); ++i) {
            // Button, enter combo, separator combo, tool bar, plain combo; in the frame, then
            // in the dialog.
            SCOPED_TRACE(std::string(when) + ": control " + std::to_string(i));
            wxControl* control = controls[i];
            const wxVisualAttributes toolkit = control->wxControl::GetDefaultAttributes();
            EXPECT_EQ(control->GetBackgroundColour(), toolkit.colBg);
            EXPECT_EQ(control->GetForegroundColour(), toolkit.colFg);
            if (!dynamic_cast<CEnterComboBox*>(control)) {   // sets its own font
                EXPECT_EQ(control->GetFont(), toolkit.font);
            }
        }
    };
    const wxColour lightBackground = controls[0]->GetBackgroundColour();
    const bool changed = InLightDarkAndBackThemes(expectToolkits, [&] {
        return controls[0]->wxControl::GetDefaultAttributes().colBg != lightBackground;
    });
    if (!changed)
        GTEST_SKIP() << "the toolkit has no dark theme here";
}

namespace {

// A combo whose drop button is drawn both ways: as kept by the program's combos and as the
// toolkit draws it every time.
class ButtonProbe : public CSeparatorComboBox {
public:
    using CSeparatorComboBox::CSeparatorComboBox;
    wxImage Draw(bool kept, int state)
    {
        m_btnState = state;
        const wxSize size = GetClientSize();
        wxBitmap bitmap(size);
        {
            wxMemoryDC dc(bitmap);
            dc.SetBackground(*wxRED_BRUSH);
            dc.Clear();
            if (kept)
                DrawButton(dc, m_btnArea);
            else
                wxOwnerDrawnComboBox::DrawButton(dc, m_btnArea);
        }
        m_btnState = 0;
        return bitmap.ConvertToImage();
    }
    wxRect Area() const { return m_btnArea; }
};

// Equal but for the rounding of a picture's partly transparent edges laid over the place.
bool SamePixels(const wxImage& a, const wxImage& b)
{
    return a.GetSize() == b.GetSize() &&
           std::equal(a.GetData(), a.GetData() + 3 * a.GetWidth() * a.GetHeight(), b.GetData(),
                      [](unsigned char x, unsigned char y) { return std::abs(int(x) - int(y)) <= 1; });
}

} // namespace

// The program's combos draw their drop button from a picture kept per size and state:
// what the toolkit draws (but for one level of rounding at its soft edges), at rest, under
// the pointer, pressed and disabled, drawn twice (the second from the kept picture), and again after the theme
// changes to a dark one.
TEST_F(IconButtonFixture, CombosDrawTheirKeptDropButtonAsTheToolkitDoes)
{
    auto* combo = new ButtonProbe(panel, wxID_ANY, wxPoint(0, 0), wxSize(140, -1));
    frame->Show();
    PumpEvents(20);
    ASSERT_FALSE(combo->Area().IsEmpty());
    const auto expectSame = [combo](const char* when) {
        for (bool enabled : {true, false}) {
            combo->Enable(enabled);
            for (int state : {0, int(wxCONTROL_CURRENT), int(wxCONTROL_PRESSED | wxCONTROL_CURRENT)}) {
                SCOPED_TRACE(std::string(when) + (enabled ? " enabled" : " disabled") + ", state " +
                             std::to_string(state));
                const wxImage toolkit = combo->Draw(false, state);
                const size_t keptBefore = KeptThemePictureCount();
                EXPECT_TRUE(SamePixels(combo->Draw(true, state), toolkit));
                const size_t kept = KeptThemePictureCount();
                EXPECT_LE(kept, keptBefore + 1);
                EXPECT_GT(kept, 0u);
                EXPECT_TRUE(SamePixels(combo->Draw(true, state), toolkit));
                EXPECT_EQ(KeptThemePictureCount(), kept);
            }
        }
        combo->Enable();
    };
    const wxImage light = combo->Draw(false, 0);
    const bool changed =
        InLightDarkAndBackThemes(expectSame, [&] { return !SamePixels(combo->Draw(false, 0), light); });
    if (!changed)
        GTEST_SKIP() << "the toolkit has no dark theme here";
}

// The themed buttons' faces come from pictures kept per size and state too: what the
// toolkit draws for each state (but for one level of rounding at soft edges), the second
// drawing from the kept picture, in the light theme, a dark one and back.
TEST_F(IconButtonFixture, ThemedButtonFacesDrawFromKeptPicturesAsTheToolkitDoes)
{
    auto* button = new CIconButton(panel, wxID_ANY, "b", BUTTON_TYPE_PUSH, wxPoint(0, 0), wxSize(60, 28));
    frame->Show();
    PumpEvents(20);
    const wxRect face(2, 3, 60, 28);
    const auto draw = [button, &face](bool kept, int state) {
        wxBitmap bitmap(80, 40);
        {
            wxMemoryDC dc(bitmap);
            dc.SetBackground(*wxRED_BRUSH);
            dc.Clear();
            static const int flags[] = {0, 0, wxCONTROL_CURRENT, wxCONTROL_PRESSED, wxCONTROL_DISABLED,
                                        wxCONTROL_ISDEFAULT};
            if (kept)
                CXThemeHelper().DrawThemeBackground(button, dc, state, face);
            else
                wxRendererNative::Get().DrawPushButton(button, dc, face, flags[state]);
        }
        return bitmap.ConvertToImage();
    };
    const auto expectSame = [&draw](const char* when) {
        for (int state = 1; state <= 5; ++state) {
            SCOPED_TRACE(std::string(when) + ", state " + std::to_string(state));
            const wxImage toolkit = draw(false, state);
            EXPECT_TRUE(SamePixels(draw(true, state), toolkit));
            const size_t kept = KeptThemePictureCount();
            EXPECT_GT(kept, 0u);
            EXPECT_TRUE(SamePixels(draw(true, state), toolkit));
            EXPECT_EQ(KeptThemePictureCount(), kept);
        }
    };
    const wxImage light = draw(false, 1);
    const bool changed = InLightDarkAndBackThemes(expectSame, [&] { return !SamePixels(draw(false, 1), light); });
    if (!changed)
        GTEST_SKIP() << "the toolkit has no dark theme here";
}
