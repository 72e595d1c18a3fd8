// The property-grid items on a real grid: typed texts, spin steps, limits and the
// values written back to their bound variables.
#include "controls/DataExchange.h"
#include "controls/gui/PropertyItems.h"
#include "GuiTestHelpers.h"

#include <gtest/gtest.h>
#include <wx/propgrid/propgrid.h>

namespace {

// Each test puts items bound to local variables into a live grid, types through
// SetPropertyValueString or steps through Spin, then compares the shown text with the bound
// variable. The two can differ, because an item may round, pad or shorten what it shows. SetUp
// registers the item editors before it builds the grid. The grid is a child of the frame, so
// destroying the frame takes the grid and its items with it.
struct Grid : ::testing::Test {
    void SetUp() override
    {
        RegisterPropertyItemEditors();
        frame = new wxFrame(nullptr, wxID_ANY, "grid", wxDefaultPosition, wxSize(400, 400));
        grid = new wxPropertyGrid(frame, wxID_ANY, wxDefaultPosition, wxSize(380, 380));
    }
    void TearDown() override
    {
        frame->Destroy();
        // Destroy on a top-level window only queues the deletion; pumping events lets it happen
        // before the next test.
        PumpEvents(20);
    }
    void Spin(wxPGProperty* property, long steps)
    {
        // AddSpinStepValue only computes the stepped value, so SetValue must store it. The cast
        // needs a property derived from wxNumericProperty.
        auto* numeric = static_cast<wxNumericProperty*>(property);
        property->SetValue(numeric->AddSpinStepValue(steps));
    }
    wxFrame* frame = nullptr;
    wxPropertyGrid* grid = nullptr;
};

} // namespace

TEST_F(Grid, TimeItemClampsToItsMaximumAndShowsLongHours)
{
    int bound = 0;
    auto* item = new CCustomTimeItemSpin("Fade", &bound, 60000);
    grid->Append(item);
    // Five minutes is 300000 ms, above the maximum of 60000, so both the variable and the text end
    // at one minute.
    grid->SetPropertyValueString(item, "00:05:00");
    EXPECT_EQ(bound, 60000);
    EXPECT_EQ(item->GetValueAsString(), "00:01:00");
    grid->SetPropertyValueString(item, "00:00:01");
    // The typed second is stored as 1000 ms, and one step down brings it to 0.
    Spin(item, -1);
    EXPECT_EQ(bound, 0);
    EXPECT_EQ(item->GetValueAsString(), "00:00:00");
    grid->SetPropertyValueString(item, "nonsense");
    EXPECT_EQ(bound, 0);

    // 360000000 ms is 100 hours: the hours field widens to three digits instead of wrapping at a
    // day.
    int longBound = 360000000;
    auto* longItem = new CCustomTimeItemSpin("Length", &longBound, 2147483647);
    grid->Append(longItem);
    EXPECT_EQ(longItem->GetValueAsString(), "100:00:00");
    // 123:04:05 is 443045 seconds, so 443045000 ms, still below the maximum, which is the largest
    // 32-bit int.
    grid->SetPropertyValueString(longItem, "123:04:05");
    EXPECT_EQ(longBound, (123 * 3600 + 4 * 60 + 5) * 1000);
}

TEST_F(Grid, MillisecondsItemReadsDecimalSecondsAndStepsByTenths)
{
    int bound = 0;
    auto* item = new CCustomMillisecondsItemSpin("Delay", &bound);
    grid->Append(item);
    // Leading zeros do not matter: 2.5 seconds become 2500 ms. One spin step then adds 100 ms.
    grid->SetPropertyValueString(item, "0002.5");
    EXPECT_EQ(bound, 2500);
    Spin(item, 1);
    EXPECT_EQ(bound, 2600);
    // The shown number is padded with spaces on the left, here to six characters.
    EXPECT_EQ(item->GetValueAsString(), "   2.6");
    grid->SetPropertyValueString(item, "3");
    EXPECT_EQ(bound, 3000);
    // 0.05 seconds would be 50 ms, so the value is raised to 100.
    grid->SetPropertyValueString(item, "0.05");
    EXPECT_EQ(bound, 100);   // the lowest value of the range
    grid->SetPropertyValueString(item, "x");
    EXPECT_EQ(bound, 100);
}

TEST_F(Grid, DayTimeItemInTwelveHourMode)
{
    int bound = 0;
    auto* item = new CCustomItemSpinDayTime("Start", &bound);
    item->SetTwelveHour(true);
    grid->Append(item);
    // Midnight, stored as 0, reads as 12 in this mode.
    EXPECT_EQ(item->GetValueAsString(), "12:00:00");
    // Hour 13 becomes hour 1 in the stored value too: 1 h 30 min is 5400 seconds, so 5400000 ms
    // and not 48600000.
    grid->SetPropertyValueString(item, "13:30:00");
    EXPECT_EQ(bound, 5400000);
    EXPECT_EQ(item->GetValueAsString(), "01:30:00");
    EXPECT_EQ(item->GetTimeValue(), 5400000);
}

TEST_F(Grid, SpeedItemStepsAndReadOnlyWithoutAMaximum)
{
    int bound = 250;
    auto* item = new CCustomItemSpeedSpin("Speed", &bound);
    grid->Append(item);
    EXPECT_EQ(bound, 250);   // building the item leaves the bound alone
    item->SetMaximum(1000);
    EXPECT_FALSE(item->HasFlag(wxPG_PROP_READONLY));
    // 250 shows as 3, which is 2.5 rounded up, yet the variable keeps its exact 250 until a text
    // is typed.
    EXPECT_EQ(item->GetValueAsString(), "3");
    EXPECT_EQ(bound, 250);
    grid->SetPropertyValueString(item, "10");
    EXPECT_EQ(bound, 1000);

    // Unlike the change to 1000, a maximum of 0 does write to the variable: it locks the item and
    // sets the value to 0.
    item->SetMaximum(0);
    EXPECT_TRUE(item->HasFlag(wxPG_PROP_READONLY));
    EXPECT_EQ(item->GetValueAsString(), "0");
    EXPECT_EQ(bound, 0);
}

TEST_F(Grid, TwipsItemsKeepFourDigitsAndShowUnsetAsEmpty)
{
    SetTwipsConversions(nullptr, nullptr);   // 15 twips a pixel
    int twips = 1500;
    auto* item = new CCustomTwipsItemSpin("Left", &twips);
    grid->Append(item);
    EXPECT_EQ(item->GetValueAsString(), "100");
    // The digits after the fourth are dropped before the conversion, so 1234 pixels are stored as
    // 18510 twips.
    grid->SetPropertyValueString(item, "123456");
    EXPECT_EQ(item->GetValueAsString(), "1234");
    EXPECT_EQ(twips, 1234 * 15);

    int own = UnsetLength;
    int partner = 1500;
    auto* margin = new CCustomTwipsMinMaxItemSpin("Right", &own, &partner, 0, 15000);
    grid->Append(margin);
    EXPECT_EQ(margin->GetValueAsString(), "");
    // The page's 15000 twips less the partner's 1500 leave 13500, which is 900 pixels.
    EXPECT_EQ(margin->GetMaximumPixels(), 900);
    grid->SetPropertyValueString(margin, "5000");
    EXPECT_EQ(own, 900 * 15);   // limited by the page and the opposite margin
}

TEST_F(Grid, ColourItemTakesTypedHex)
{
    uint32_t bound = MakeColor(1, 2, 3);
    auto* item = new CCustomItemColorCombo("Colour", bound, &bound);
    grid->Append(item);
    EXPECT_EQ(item->GetValueAsString(), "010203");
    grid->SetPropertyValueString(item, "FF0000");
    EXPECT_EQ(bound, MakeColor(255, 0, 0));
    // Text that is no hex colour leaves the last accepted colour in place.
    grid->SetPropertyValueString(item, "blue-ish");
    EXPECT_EQ(bound, MakeColor(255, 0, 0));
}

// Mixed faces (no bound face) show nothing with the tip "Multiple"; a face this computer
// lacks is still named, first in the list. Either way a listed face can be chosen.
TEST_F(Grid, FontItemShowsTheBoundFaceOrTheMultipleTip)
{
    const struct {
        const char* bound;
        const char* value;
        const char* tip;
        unsigned firstListed;   // the first installed face's index
    } rows[] = {
        {"", "", "Multiple", 0},
        {"Nowhere Installed Sans", "Nowhere Installed Sans", "Nowhere Installed Sans", 1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.bound);
        wxString face = row.bound;
        auto* item = new CCustomItemFontCombo(row.bound, &face);
        grid->Append(item);
        EXPECT_EQ(item->GetValueAsString(), row.value);
        EXPECT_EQ(item->GetHelpString(), row.tip);
        // Guards the GetLabel call below: the list must reach past the index of the first
        // installed face.
        ASSERT_GT(item->GetChoices().GetCount(), row.firstListed);
        // In the second row the missing face takes index 0, so the first installed one is at 1.
        const wxString installed = item->GetChoices().GetLabel(row.firstListed);
        grid->SetPropertyValueString(item, installed);
        EXPECT_EQ(face, installed);
        EXPECT_EQ(item->GetValueAsString(), installed);
    }
}
