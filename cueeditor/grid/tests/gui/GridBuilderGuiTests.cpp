// The grid builder base on a real wxPropertyGrid: a second Create keeps the grid, a
// rebuild keeps one category per slot, a bound item's field is written before the
// builder hears the change, a null item is not handled; the navigation bar's buttons
// follow the grid's categories.
#include "base/CommandIds.h"
#include "base/GlobalHelpers.h"
#include "cueeditor/grid/EditContext.h"
#include "cueeditor/grid/gui/ChoiceAdapters.h"
#include "cueeditor/grid/gui/CueGridBuilder.h"
#include "cueeditor/grid/gui/NavigationBar.h"
#include "model/LyricItem.h"

#include <wx/aui/auibar.h>
#include <wx/combobox.h>
#include <wx/frame.h>
#include <wx/propgrid/propgrid.h>

#include <gtest/gtest.h>

namespace {

// A builder with items in Format and In, the In items hidden.
class TestBuilder : public CCuePropertiesGridBuilder {
public:
    // The caption counts only when the category is first made: Build passes "ignored" on a
    // rebuild, and the label is still expected to read "Format".
    void BuildFormatCategory(wxString caption) override
    {
        wxPGProperty* category = EnsureCategory(SlotFormat, caption);
        // The item is bound to the address of value, so the builder must outlive the binding, and
        // the number can travel both ways between grid and field.
        AddNumberItem(category, 213, &value);
    }
    void BuildInCategory(wxString caption) override
    {
        wxPGProperty* category = EnsureCategory(SlotIn, caption);
        // Hiding the only item leaves In as an existing category with nothing to show, the state
        // in which its navigation button must stay disabled.
        AddCheckItem(category, 215, &flag)->Hide(true);
    }
    void Build() override
    {
        // BuildCategories has to run first, because the categories are fetched here and not made.
        // Bindings are dropped while the items still exist, then the items go. Without the removal
        // each Build would add another item 213 to Format, and its child count would grow past 1.
        for (int slot : {SlotFormat, SlotIn}) {
            ForgetBindings(GetCategory(slot));
            RemoveAllChildren(GetCategory(slot));
        }
        BuildFormatCategory("ignored");
        BuildInCategory("ignored");
    }
    // Copies value at the moment of the call and never writes it, so seenValue shows what the
    // field held when the builder heard the change. A null item returns false before anything is
    // copied.
    bool OnItemValueChanged(int code, wxPGProperty* item) override
    {
        if (!item)
            return false;
        seenValue = value;
        return code == GridValueChanged;
    }
    int32_t value = 5;
    int32_t flag = 0;
    // Differs from the starting value 5 and from the 42 the test enters, so a hook that never ran
    // can't be mistaken for one that did.
    int32_t seenValue = -1;
};

// Each test gets a new fixture object, and so its own frame, cue, context and builder. The frame
// owns both placeholder windows as their parent; the builder is held by the fixture and receives
// the address of context in Create.
struct GridTest : ::testing::Test {
    void SetUp() override
    {
        frame = new wxFrame(nullptr, wxID_ANY, "grid", wxDefaultPosition, wxSize(600, 500));
        placeholder = new wxWindow(frame, wxID_ANY, wxPoint(10, 40), wxSize(300, 300));
        navPlace = new wxWindow(frame, wxID_ANY, wxPoint(10, 8), wxSize(300, 30));
        frame->Show();
    }
    void TearDown() override
    {
        // The builder goes first, while the frame and the windows it was created on still exist.
        builder.reset();
        frame->Destroy();
        wxTheApp->Yield(true);
    }
    // Valid only after a successful Create, since the grid is dereferenced without a check.
    int CategoryCount() const
    {
        int count = 0;
        for (wxPropertyGridIterator it = builder->GetGrid()->GetIterator(wxPG_ITERATE_CATEGORIES); !it.AtEnd(); ++it)
            ++count;
        return count;
    }

    wxFrame* frame = nullptr;
    wxWindow* placeholder = nullptr;
    wxWindow* navPlace = nullptr;
    CLyricItem cue;
    CueEditContext context;
    std::unique_ptr<TestBuilder> builder = std::make_unique<TestBuilder>();
};

} // namespace

TEST_F(GridTest, CreateTwiceRebuildAndBinding)
{
    int state = 0;
    // The same builder is created successfully just below, so a refused Create must leave it
    // usable.
    EXPECT_FALSE(builder->Create(placeholder, nullptr, &state)) << "no edit context";
    context.copy = &cue;
    ASSERT_TRUE(builder->Create(placeholder, &context, &state));
    wxPropertyGrid* grid = builder->GetGrid();
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->GetId(), kCueGridId);
    EXPECT_EQ(grid->GetRect(), placeholder->GetRect());
    builder->BuildCategories();
    CLyricItem other;
    context.copy = &other;
    // The context is the same object as before; only its copy pointer has changed, and this second
    // call is what makes the builder take the new cue.
    EXPECT_TRUE(builder->Create(placeholder, &context, &state));
    EXPECT_EQ(builder->GetGrid(), grid) << "the grid stays";
    EXPECT_EQ(builder->GetCue(), &other) << "the cue is replaced";
    // BuildCategories ran only before the second Create, so the count of 2, Format and In, also
    // shows that Create kept the existing categories.
    EXPECT_EQ(CategoryCount(), 2);
    builder->Build();
    builder->Build();
    EXPECT_EQ(CategoryCount(), 2) << "one category per slot after rebuilds";
    EXPECT_EQ(builder->GetCategory(CCuePropertiesGridBuilder::SlotFormat)->GetLabel(), "Format");
    EXPECT_EQ(builder->GetCategory(CCuePropertiesGridBuilder::SlotFormat)->GetChildCount(), 1u);

    // Looked up after the last Build, because each rebuild removes the earlier items and a pointer
    // taken before it would dangle.
    wxPGProperty* number = CCuePropertiesGridBuilder::FindItem(builder->GetCategory(CCuePropertiesGridBuilder::SlotFormat), 213);
    ASSERT_NE(number, nullptr);
    EXPECT_EQ(number->GetLabel(), "Content");
    // Runs the value through validation and sends the change event, as an edit by the user would;
    // SetPropertyValue would do neither.
    grid->ChangePropertyValue(number, wxVariant(42L));
    builder->OnItemValueChanged(GridValueChanged, number);
    EXPECT_EQ(builder->value, 42);
    EXPECT_EQ(builder->seenValue, 42) << "the field is written before the builder hears the change";
    // The opposite direction: the field is changed behind the grid's back, and RefreshGrid has to
    // bring the 7 into the item.
    builder->value = 7;
    builder->RefreshGrid();
    EXPECT_EQ(number->GetValue().GetLong(), 7);
    EXPECT_FALSE(builder->OnItemValueChanged(GridValueChanged, nullptr));
    EXPECT_EQ(CCuePropertiesGridBuilder::ToWindowsLineBreaks("a\nb"), "a\r\nb");
}

TEST_F(GridTest, NavigationButtonsFollowTheCategories)
{
    context.copy = &cue;
    ASSERT_TRUE(builder->Create(placeholder, &context, nullptr));
    // Made while the grid has no categories, so the loop below sees every button disabled. The
    // frame is its parent and deletes it.
    auto* bar = new CNavigationBar(builder->GetGrid(), frame);
    // Relies on the commands being consecutive and on the tips lying in the same order from string
    // 60022: the third command, at offset 2, takes 60024.
    for (int command = kNavScrollTop; command <= kNavScrollEnd; ++command) {
        EXPECT_FALSE(bar->IsCommandEnabled(command)) << "no categories yet: " << command;
        // Each button shows the program's picture of its command and its tip.
        const wxAuiToolBarItem* tool = bar->GetToolBar()->FindTool(command);
        ASSERT_NE(tool, nullptr) << command;
        EXPECT_TRUE(tool->GetBitmapBundle().IsOk()) << command;
        EXPECT_EQ(tool->GetShortHelp(), LoadResString(60022 + static_cast<unsigned>(command - kNavScrollTop)));
    }
    builder->BuildCategories();
    // The categories were added after the bar was made, so it is told to read them again. Build
    // isn't needed here, since TestBuilder's category methods add their items at once.
    bar->RefreshCategories();
    EXPECT_TRUE(bar->IsCommandEnabled(kNavScrollTop));
    EXPECT_TRUE(bar->IsCommandEnabled(kNavFormat));
    EXPECT_FALSE(bar->IsCommandEnabled(kNavIn)) << "every In item is hidden";
    EXPECT_FALSE(bar->IsCommandEnabled(kNavPlay));
    builder->GetGrid()->Collapse(builder->GetCategory(CCuePropertiesGridBuilder::SlotFormat));
    bar->RefreshCategories();
    EXPECT_TRUE(bar->IsCommandEnabled(kNavFormat)) << "a collapsed category is opened by its button";
    // The program hands a button's click over under the toolkit's id of the command.
    wxCommandEvent click(wxEVT_TOOL, MapCommandId(kNavFormat));
    // The handlers run inside this call, so the category can be checked on the next line without a
    // Yield.
    bar->GetToolBar()->ProcessWindowEvent(click);
    EXPECT_TRUE(builder->GetCategory(CCuePropertiesGridBuilder::SlotFormat)->IsExpanded());
    builder->GetGrid()->Collapse(builder->GetCategory(CCuePropertiesGridBuilder::SlotFormat));
    // RunCommand takes the program's own command number, unlike the event above, which carries the
    // mapped id. The category was collapsed again, so its opening must come from this path.
    bar->RunCommand(kNavScrollEnd);
    bar->RunCommand(kNavFormat);
    EXPECT_TRUE(builder->GetCategory(CCuePropertiesGridBuilder::SlotFormat)->IsExpanded());
    bar->PlaceOverWindow(navPlace);
    EXPECT_EQ(bar->GetPosition(), navPlace->GetPosition());
    // The bar is lower than its place by two pixels at 96 DPI, scaled with the display: a place 30
    // high gives 28, and at 144 DPI 2 * 144 / 96 = 3 gives 27.
    EXPECT_EQ(bar->GetSize().y, navPlace->GetSize().y - 2 * bar->GetDPI().y / 96);
}

TEST_F(GridTest, ListsReachGridChoicesAndCombosAlike)
{
    ChoiceList list;
    list.entries = {{"Manual", 0}, {"Timed", 1}, {"Immediate", 5}};
    // An index into entries, not a data value: 2 picks "Immediate", whose data is 5.
    list.current = 2;
    auto* combo = new wxComboBox(frame, wxID_ANY);
    FillComboChoices(combo, list);
    EXPECT_EQ(ComboGetCount(combo), 3);
    EXPECT_EQ(ComboGetSelectedData(combo), 5);
    EXPECT_EQ(ComboGetText(combo), "Immediate");
    EXPECT_EQ(ComboFindDataByText(combo, "Timed"), 1);
    // The whole text has to match; a mere beginning such as "Tim" finds nothing and yields -1.
    EXPECT_EQ(ComboFindDataByText(combo, "Tim"), -1);
    ComboSelectByData(combo, 1);
    EXPECT_EQ(ComboGetSelectedData(combo), 1);
    ComboSelectByData(combo, 9);
    EXPECT_EQ(ComboGetSelectedData(combo), 1) << "no entry with the data keeps the selection";

    // Filled again: the same entries keep their items and take the new selection; other
    // entries (another text, another value, one more) or no selection replace them.
    struct Refill {
        std::vector<ChoiceEntry> entries;
        // The index put in, while selected is the data expected back: in the second row index 2
        // gives 6. With -1 nothing is selected, and the data read back is -1 too.
        int current;
        int32_t selected;
        wxString text;
    };
    // The order of the rows matters, as each refills the combo left by the one before: first only
    // the selection moves, then 5 becomes 6, "Timed" becomes "Later", the last entry goes, and
    // finally the selection.
    const Refill refills[] = {
        {{{"Manual", 0}, {"Timed", 1}, {"Immediate", 5}}, 0, 0, "Manual"},
        {{{"Manual", 0}, {"Timed", 1}, {"Immediate", 6}}, 2, 6, "Immediate"},
        {{{"Manual", 0}, {"Later", 1}, {"Immediate", 6}}, 1, 1, "Later"},
        {{{"Manual", 0}, {"Later", 1}}, 1, 1, "Later"},
        {{{"Manual", 0}, {"Later", 1}}, -1, -1, ""},
    };
    for (const Refill& refill : refills) {
        ChoiceList again;
        again.entries = refill.entries;
        again.current = refill.current;
        FillComboChoices(combo, again);
        SCOPED_TRACE(refill.text);
        // Stops the test on a wrong count, so GetString below isn't asked for an index the combo
        // lacks.
        ASSERT_EQ(ComboGetCount(combo), static_cast<int>(refill.entries.size()));
        for (unsigned i = 0; i < refill.entries.size(); ++i)
            EXPECT_EQ(combo->GetString(i), refill.entries[i].text);
        EXPECT_EQ(ComboGetSelectedData(combo), refill.selected);
        EXPECT_EQ(ComboGetText(combo), refill.text);
    }

    context.copy = &cue;
    ASSERT_TRUE(builder->Create(placeholder, &context, nullptr));
    // Appended straight to the grid with no choices and no bound field, so all that is read back
    // below comes from FillGridChoices.
    wxPGProperty* item = builder->GetGrid()->Append(new wxEnumProperty("Advance", "advance"));
    FillGridChoices(item, list);
    EXPECT_EQ(item->GetChoices().GetCount(), 3u);
    // The property's value is the entry's data 5, not its index 2, just as with the combo.
    EXPECT_EQ(item->GetValue().GetLong(), 5);
    EXPECT_EQ(item->GetValueAsString(), "Immediate");
}
