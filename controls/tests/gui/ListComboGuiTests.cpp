// Tooltip combos and lists, drag-and-drop combos and buttons, and the other list and
// combo controls on a real display.
#include "controls/gui/OtherListControls.h"
#include "base/GlobalHelpers.h"
#include "controls/gui/TextWidths.h"
#include "controls/gui/TooltipControls.h"
#include "GuiTestHelpers.h"
#include "PointerScript.h"
#include "model/CommentItem.h"
#include "platform/Profile.h"
#include "platform/StringTable.h"

#include <atomic>
#include <gtest/gtest.h>
#include <wx/imaglist.h>
#include <wx/dcmemory.h>
#include <wx/ffile.h>
#include <wx/filename.h>
#include <wx/panel.h>
#include <wx/settings.h>
#include <wx/statbox.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

namespace {

// Shared window tree for the tests below, which reach it through the aliases TooltipCombo,
// DragDrop and OtherLists. A control placed in inner has inner as parent, outer as grandparent and
// frame three levels up, the distance some of the combo tests depend on. SetUp leaves the frame
// hidden; a test that needs real geometry, focus or pointer input shows it first, mostly through
// ShowAndPoint, and then pumps events so that the display can catch up.
struct Frame : ::testing::Test {
    void SetUp() override
    {
        frame = new wxFrame(nullptr, wxID_ANY, "lists", wxPoint(40, 40), wxSize(400, 300));
        outer = new wxPanel(frame, wxID_ANY, wxPoint(0, 0), wxSize(400, 300));
        inner = new wxPanel(outer, wxID_ANY, wxPoint(0, 0), wxSize(400, 300));
    }
    void TearDown() override
    {
        // Destroy on a top-level window only queues the deletion, so events are pumped to let it
        // happen before the next test builds its own frame. The children go with the frame, which
        // is why the tests don't delete their controls.
        frame->Destroy();
        PumpEvents(30);
    }
    void ShowAndPoint()
    {
        frame->Show();
        // Mapping a window is asynchronous; screen positions and simulated input mean nothing
        // until it is really on screen.
        PumpUntil([&] { return frame->IsShownOnScreen(); });
        // Parks the pointer at a known spot near the frame's corner, so that a position left by an
        // earlier test can't hover over a control of this one.
        wxUIActionSimulator().MouseMove(frame->GetScreenPosition() + wxPoint(5, 5));
        PumpEvents(80);
    }
    wxFrame* frame = nullptr;
    wxPanel* outer = nullptr;
    wxPanel* inner = nullptr;
};

// A parent panel that records the drags forwarded to it.
class DropPanel : public CBaseForm {
public:
    explicit DropPanel(wxWindow* parent) : CBaseForm(4100, parent, wxID_ANY, wxPoint(0, 0), wxSize(400, 300)) {}
    wxDragResult OnDragEnter(wxDataObject*, int, const wxPoint&) override
    {
        ++enters;
        // Answering copy lets a test tell a forwarded drag from a refused one, since a refusal
        // comes back as wxDragNone.
        return wxDragCopy;
    }
    wxDragResult OnDragOver(wxDataObject*, int, const wxPoint&) override
    {
        ++overs;
        return wxDragCopy;
    }
    void OnDragLeave() override { ++leaves; }
    // Plain ints are enough here: the drop callbacks and the checks reading them run on the same
    // thread. CueHost below needs atomics because its script reads them too.
    int enters = 0, overs = 0, leaves = 0;
};

} // namespace

using TooltipCombo = Frame;

TEST_F(TooltipCombo, NoneEntryValueTextAndItemTips)
{
    auto* combo = new CTooltipComboBox(inner, 2001, TOOLTIPCOMBO_ITEMTIPS | TOOLTIPCOMBO_NONE, -1, false,
                                       wxPoint(10, 10), wxSize(150, -1), wxCB_READONLY);
    // With TOOLTIPCOMBO_NONE the empty string belongs to the "(none)" entry at 0. That label is
    // for display only, so GetValueText must give "" for it and not "(none)".
    EXPECT_EQ(combo->SelectOrAddString("", true), 0);
    EXPECT_EQ(combo->GetCount(), 1u);
    EXPECT_EQ(combo->GetString(0), "(none)");
    EXPECT_EQ(combo->GetValueText(), "");

    const int index = combo->SelectOrAddString("Amazing Grace", true);
    // The tip doubles as the display text of the selected entry when item tips are on, while
    // GetValueText keeps giving the entry's own text.
    combo->SetItemTooltip(index, "/songs/Amazing Grace.sng");
    EXPECT_EQ(combo->GetValueText(), "Amazing Grace");
    EXPECT_EQ(combo->GetDisplayText(), "/songs/Amazing Grace.sng");
    EXPECT_EQ(combo->GetItemTipText(0), "");   // an item without a tip

    combo->ResetContent();
    EXPECT_EQ(combo->GetCount(), 0u);
    combo->InsertItem(0, "fresh");
    EXPECT_EQ(combo->GetItemTipText(0), "");   // no tip left over from the old items

    // Without item tips the item text is the tip.
    auto* plain = new CTooltipComboBox(inner, 2002, 0, -1, false, wxPoint(10, 50), wxSize(150, -1));
    plain->InsertItem(0, "John 3:16");
    EXPECT_EQ(plain->GetItemTipText(0), "John 3:16");
    // Item data is stored per entry; asking for the invalid index -1 gives 0 instead of failing.
    plain->SetItemData(0, 77);
    EXPECT_EQ(plain->GetItemData(0), 77u);
    EXPECT_EQ(plain->GetItemData(-1), 0u);
    // A negative start such as -3 is accepted and still finds entry 0. The second search, with a
    // small j, finds nothing, as the match is exact.
    EXPECT_EQ(plain->FindStringExact(-3, "John 3:16"), 0);
    EXPECT_EQ(plain->FindStringExact(0, "john 3:16"), -1);
}

TEST_F(TooltipCombo, AppendingEntriesAtOnceMatchesInsertingThemOneByOne)
{
    // Two entries share the text "Motion loop.mp4" but have different paths, so a tip looked up by
    // text instead of by index would come out wrong for one of them.
    const std::vector<HistoryEntry> entries = {
        {"Motion loop.mp4", "/media/Series 1/Motion loop.mp4"},
        {"Amazing Grace", "/songs/Amazing Grace.sng"},
        {"Motion loop.mp4", "/media/Series 2/Motion loop.mp4"},
    };
    // Both modes are run: with item tips the stored paths count, without them the entry text must
    // win even though paths were handed over.
    for (const unsigned flags : {unsigned(TOOLTIPCOMBO_ITEMTIPS), 0u}) {
        SCOPED_TRACE(flags);
        auto* single = new CTooltipComboBox(inner, 2010, flags, -1, false, wxPoint(10, 10), wxSize(150, -1),
                                            wxCB_READONLY);
        auto* bulk = new CTooltipComboBox(inner, 2011, flags, -1, false, wxPoint(10, 50), wxSize(150, -1),
                                          wxCB_READONLY);
        for (CTooltipComboBox* combo : {single, bulk}) {
            // An entry with an image, data and the selection is already there, so the test also
            // shows that appending leaves existing entries alone.
            combo->InsertItem(0, "first", 3);
            combo->SetItemData(0, 41);
            combo->SetSelection(0);
        }
        // The reference way: insert at the current count, which is the end, then set the tip on
        // the index that InsertItem returns.
        for (const HistoryEntry& entry : entries)
            single->SetItemTooltip(single->InsertItem(static_cast<int>(single->GetCount()), entry.text), entry.path);
        // The result is the index of the first appended entry: 1, after "first" at 0. For an empty
        // vector it is the index where an entry would have gone, 1 + 3 = 4.
        EXPECT_EQ(bulk->AppendItemsWithTips(entries), 1);
        EXPECT_EQ(bulk->AppendItemsWithTips({}), 4);

        ASSERT_EQ(bulk->GetCount(), single->GetCount());
        for (int i = 0; i < static_cast<int>(single->GetCount()); ++i) {
            EXPECT_EQ(bulk->GetString(i), single->GetString(i));
            EXPECT_EQ(bulk->GetItemTipText(i), single->GetItemTipText(i));
            EXPECT_EQ(bulk->GetItemData(i), single->GetItemData(i));
            EXPECT_EQ(bulk->GetItemImage(i), single->GetItemImage(i));
        }
        // Index 3 is the third appended entry, the second one named "Motion loop.mp4", so its tip
        // must be the Series 2 path.
        EXPECT_EQ(bulk->GetItemTipText(3), flags ? "/media/Series 2/Motion loop.mp4" : "Motion loop.mp4");
        EXPECT_EQ(bulk->GetSelection(), 0);
        EXPECT_EQ(bulk->GetDisplayText(), single->GetDisplayText());
        // The bulk path must leave the drop-down width the same as single inserts do, including
        // any measurement kept along the way.
        EXPECT_EQ(bulk->ComputeDropDownWidth(), single->ComputeDropDownWidth());
        // The next pass creates combos with the same ids and positions, so these two are removed
        // first.
        bulk->Destroy();
        single->Destroy();
    }
}

TEST_F(TooltipCombo, DropDownEndsAtTheEdgeOfTheWindowThreeLevelsUp)
{
    auto* combo = new CTooltipComboBox(inner, 2003, 0, -1, false, wxPoint(250, 10), wxSize(100, -1), wxCB_READONLY);
    // 120 wide letters need far more room than there is to the right of x = 250, so the limit at
    // the frame's edge decides the width and not the text.
    combo->InsertItem(0, wxString('W', 120));
    combo->InsertItem(1, "short");
    ShowAndPoint();
    // GetRight is the last column inside the rectangle, so one is added to get the edge itself.
    // For a frame at x = 40 and 400 wide, GetRight is 439 and the edge 440.
    const int edge = frame->GetScreenRect().GetRight() + 1;
    EXPECT_EQ(combo->ComputeDropDownWidth(), edge - combo->GetScreenPosition().x);

    auto* narrow = new CTooltipComboBox(inner, 2004, 0, -1, false, wxPoint(10, 60), wxSize(100, -1), wxCB_READONLY);
    narrow->InsertItem(0, "ab");
    // Measures with the default GUI font, set on the DC explicitly. The expected width is that of
    // "ab" alone, though the combo itself is 100 wide: the result isn't raised to the control's
    // width.
    wxClientDC dc(narrow);
    dc.SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));
    EXPECT_EQ(narrow->ComputeDropDownWidth(), dc.GetTextExtent("ab").x);
}

TEST_F(TooltipCombo, EnterGoesToTheParentAndThreeLevelsUpOnce)
{
    auto* combo = new CTooltipComboBox(inner, 2005, 0, -1, false, wxPoint(10, 10), wxSize(150, -1));
    int innerCount = 0, frameCount = 0, outerCount = 0;
    // This handler doesn't call Skip, so an event climbing from the combo ends here. That keeps
    // outer's count at 0, and frame can only count an event that was sent to it separately.
    inner->Bind(EVT_ENTER_COMBO, [&](wxCommandEvent& e) {
        EXPECT_EQ(e.GetEventObject(), combo);
        ++innerCount;
    });
    outer->Bind(EVT_ENTER_COMBO, [&](wxCommandEvent&) { ++outerCount; });
    frame->Bind(EVT_ENTER_COMBO, [&](wxCommandEvent&) { ++frameCount; });
    ShowAndPoint();
    // The key has to reach the edit field inside the combo, so the focus goes to that field and
    // not to the combo around it.
    combo->GetTextCtrl()->SetFocus();
    PumpEvents(80);
    wxUIActionSimulator sim;
    sim.Char(WXK_RETURN);
    EXPECT_TRUE(PumpUntil([&] { return innerCount == 1 && frameCount == 1; }));
    // PumpUntil returns as soon as both counts are 1; the extra pumping gives a duplicate event
    // time to arrive before the counts are checked.
    PumpEvents(50);
    EXPECT_EQ(innerCount, 1);
    EXPECT_EQ(outerCount, 0);
    EXPECT_EQ(frameCount, 1);
}

TEST_F(TooltipCombo, CtrlZWithoutAnEditFieldDoesNothing)
{
    // wxCB_READONLY leaves the combo without an edit field, so the undo key has nothing to act on
    // and must be ignored.
    auto* combo = new CTooltipComboBox(inner, 2006, 0, -1, false, wxPoint(10, 10), wxSize(150, -1), wxCB_READONLY);
    combo->InsertItem(0, "a");
    combo->SetSelection(0);
    ShowAndPoint();
    combo->SetFocus();
    PumpEvents(50);
    wxUIActionSimulator sim;
    sim.Char('z', wxMOD_CONTROL);
    // No change is expected, so there is no condition to wait for; a fixed time is pumped for the
    // key to be handled.
    PumpEvents(100);
    EXPECT_EQ(combo->GetSelection(), 0);
    EXPECT_EQ(combo->GetString(0), "a");
}

TEST_F(TooltipCombo, ListRowsAndChildrenUnderAPoint)
{
    // The row tip comes from a virtual method, so the override makes each row's text predictable:
    // row 1 gives "row 1".
    class TipList : public CTooltipListCtrl {
    public:
        using CTooltipListCtrl::CTooltipListCtrl;
        wxString GetRowTipText(long row) const override { return wxString::Format("row %ld", row); }
    };
    auto* list = new TipList(inner, 2100, wxPoint(0, 0), wxSize(200, 150));
    list->AppendColumn("c");
    list->InsertItem(0, "one");
    list->InsertItem(1, "two");
    ShowAndPoint();
    wxRect second;
    // GetItemRect answers in the list's coordinates, while ShowTipAt takes points of the rows'
    // window; the call below subtracts that window's position to convert.
    ASSERT_TRUE(list->GetItemRect(1, second));
    // Points of the rows' window, below the header.
    list->ShowTipAt(second.GetPosition() + wxPoint(5, 2) - ListRowsWindow(list)->GetPosition());
    EXPECT_EQ(list->GetTipRow(), 1);
    // The tip is set on the rows' window, the one the pointer is over, and not on the list control
    // around it.
    EXPECT_EQ(ListRowsWindow(list)->GetToolTipText(), "row 1");

    // The group box covers x 220 to 370 and y 0 to 150, so both edit fields lie inside it although
    // all three are siblings. A search by rectangle alone could stop at the box.
    auto* box = new wxStaticBox(inner, 2200, "group", wxPoint(220, 0), wxSize(150, 150));
    auto* edit = new wxTextCtrl(inner, 2201, "", wxPoint(230, 30), wxSize(100, -1));
    auto* hidden = new wxTextCtrl(inner, 2202, "", wxPoint(230, 80), wxSize(100, -1));
    hidden->Hide();
    // The point lies in the box and in the edit field; the field has to win.
    EXPECT_EQ(ChildWindowAtPoint(inner, wxPoint(235, 35)), edit);
    EXPECT_EQ(ToolHitTestChildren(inner, wxPoint(225, 5)), -1);   // only the group box there
    EXPECT_EQ(ToolHitTestChildren(inner, wxPoint(235, 85)), -1);  // a hidden child
    (void)box;

    // The run of 200 letters can't share a 300 pixel line with the words before it, so at least
    // one break must appear. Where it falls is not checked.
    wxString tip = WrapTooltipText(list, wxString("word ") + wxString('x', 10) + " " + wxString('y', 200), 300);
    EXPECT_TRUE(tip.Contains("\n"));
}

// The quick measurement of many texts gives what the window's own measurement gives,
// for kerning, ligatures, other scripts, right-to-left text, combining marks and tabs, and
// for plain ASCII texts with and without letters (these share one itemisation).
TEST_F(TooltipCombo, BatchTextWidthsMatchTheWindowsMeasurement)
{
    const std::vector<wxString> texts = {
        "Motion loop 0001.mp4", "AV Wolf To Ta", "office ffi fl", "", " ", "x", "2024: (Psalm 23) ~ v1.2!",
        "  leading and trailing  ", "12:30", "--", "Yo, \"quote\" & `tick` {LT} [ok] <T.V.> 'AW'",
        wxString::FromUTF8("Ελληνικά και русский"), wxString::FromUTF8("שלום עולם"),
        wxString::FromUTF8("مرحبا بالعالم"), wxString::FromUTF8("e\u0301 n\u0303 Ünïcödé"),
        wxString::FromUTF8("“quotes” — dash"), "tab\there", "two\nlines",
    };
    ShowAndPoint();
    // Two fonts of different face, size and weight, so that widths remembered for one font and
    // used for the other would show up.
    for (const wxFont& font : {wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT),
                               wxFont(wxFontInfo(14).Bold().FaceName("DejaVu Serif"))}) {
        const std::vector<int> widths = MeasureTextWidths(inner, font, texts);
        // One width per text, the empty one included. This is an assertion because the loop below
        // indexes widths by the position in texts.
        ASSERT_EQ(widths.size(), texts.size());
        for (size_t i = 0; i < texts.size(); ++i) {
            int width = 0, height = 0;
            // The font is passed explicitly, so the reference measurement doesn't depend on the
            // font inner happens to have.
            inner->GetTextExtent(texts[i], &width, &height, nullptr, nullptr, &font);
            EXPECT_EQ(widths[i], width) << texts[i];
        }
    }
}

TEST_F(TooltipCombo, MarkingTheSelectionModified)
{
    auto* combo = new CTooltipComboBox(inner, 2007, 0, -1, false, wxPoint(10, 10), wxSize(150, -1), wxCB_READONLY);
    combo->InsertItem(0, "deck.cvd");
    combo->SetSelection(0);
    // Marking twice must add the suffix once: "deck.cvd" becomes "deck.cvd *" and stays so at the
    // second call. Unmarking then gives back the exact original text.
    MarkComboSelectionModified(combo, " *", true);
    MarkComboSelectionModified(combo, " *", true);
    EXPECT_EQ(combo->GetString(0), "deck.cvd *");
    MarkComboSelectionModified(combo, " *", false);
    EXPECT_EQ(combo->GetString(0), "deck.cvd");
}

using DragDrop = Frame;

TEST_F(DragDrop, PathsAndTheComboRefusingItsOwnDrag)
{
    auto* host = new DropPanel(inner);
    auto* combo = new CDragDropComboBox(host, 2300, TOOLTIPCOMBO_ITEMTIPS | TOOLTIPCOMBO_NONE, -1, wxPoint(10, 10),
                                        wxSize(180, -1), wxCB_READONLY);
    // Entry 0 is "(none)", so the new path lands at 1. The list shows only the file name;
    // GetSelectedPath still gives the full path, and an empty one for "(none)".
    EXPECT_EQ(combo->SelectPath("/media/songs/intro.mp3"), 1);
    EXPECT_EQ(combo->GetString(1), "intro.mp3");
    EXPECT_EQ(combo->GetSelectedPath(), "/media/songs/intro.mp3");
    combo->SetSelection(0);
    EXPECT_EQ(combo->GetSelectedPath(), "");

    // The cast relies on the combo installing a CComboDropTarget as its drop target; wxWindow only
    // hands back the base type.
    auto* target = static_cast<CComboDropTarget*>(combo->GetDropTarget());
    combo->SetInternalDrag(true);
    // While the combo's own drag runs, the target refuses for the combo and for its host alike;
    // clearing the flag lifts the refusal at once.
    EXPECT_TRUE(target->Refuses(combo));
    EXPECT_TRUE(target->Refuses(host));
    combo->SetInternalDrag(false);
    EXPECT_FALSE(target->Refuses(combo));

    // A drag of its own entry over the combo: refused, and the owner hears nothing.
    ShowAndPoint();
    // Puts the real pointer where the coordinates passed to OnEnter below say it is, 20 and 8
    // pixels into the combo, so both sources of the position agree.
    wxUIActionSimulator().MouseMove(combo->GetScreenRect().GetPosition() + wxPoint(20, 8));
    PumpEvents(80);
    combo->SetInternalDrag(true);
    EXPECT_EQ(target->OnEnter(20, 8, wxDragCopy), wxDragNone);
    // The flag tells that a drag is over the combo, not that it was accepted, so it is set even
    // for the refused one.
    EXPECT_TRUE(combo->IsDragOver());
    EXPECT_EQ(host->enters, 0);
    combo->SetInternalDrag(false);
    // The same call, now with the internal flag cleared, goes through to the host, which shows
    // that the flag alone caused the refusal.
    EXPECT_EQ(target->OnEnter(20, 8, wxDragCopy), wxDragCopy);
    EXPECT_EQ(host->enters, 1);
    target->OnLeave();
    EXPECT_FALSE(combo->IsDragOver());
    EXPECT_EQ(host->leaves, 1);
}

TEST_F(DragDrop, ParentsWithoutTheOperationsRefuseEveryDrop)
{
    // The parent here is a plain wxPanel, which has no drag operations to forward to. The target
    // must then answer wxDragNone rather than offer a drop nobody handles.
    auto* combo = new CDragDropComboBox(inner, 2301, 0, -1, wxPoint(10, 10), wxSize(180, -1), wxCB_READONLY);
    auto* target = static_cast<CComboDropTarget*>(combo->GetDropTarget());
    EXPECT_EQ(target->OnEnter(5, 5, wxDragCopy), wxDragNone);
    EXPECT_EQ(target->OnDragOver(5, 5, wxDragCopy), wxDragNone);

    auto* button = new CXTDragDropButton(inner, 2302, "page", wxPoint(10, 60));
    int clicks = 0;
    // Button events climb to the parent, so a click made by the refused drag would be counted
    // here.
    inner->Bind(wxEVT_BUTTON, [&](wxCommandEvent&) { ++clicks; });
    EXPECT_EQ(button->GetDropTarget()->OnEnter(5, 5, wxDragCopy), wxDragNone);
    EXPECT_EQ(clicks, 0);
}

TEST_F(DragDrop, AFileOverADragDropButtonClicksItOnce)
{
    auto* host = new DropPanel(inner);
    auto* button = new CXTDragDropButton(host, 2303, "page", wxPoint(10, 60));
    int clicks = 0;
    host->Bind(wxEVT_BUTTON, [&](wxCommandEvent&) { ++clicks; });
    wxDropTarget* target = button->GetDropTarget();
    // Entry is followed by five moves: each move is forwarded, so the host counts 1 enter and 5
    // overs, but the click comes once for the whole visit, not once per move.
    EXPECT_EQ(target->OnEnter(5, 5, wxDragCopy), wxDragCopy);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(target->OnDragOver(5 + i, 5, wxDragCopy), wxDragCopy);
    EXPECT_EQ(clicks, 1);
    EXPECT_TRUE(button->IsDragOver());
    EXPECT_EQ(host->enters, 1);
    EXPECT_EQ(host->overs, 5);
    // Leaving has to clear the drag state, or the button would go on looking like a target after
    // the drag has gone.
    target->OnLeave();
    EXPECT_FALSE(button->IsDragOver());
}

using OtherLists = Frame;

namespace {
int wxCALLBACK CompareByData(wxIntPtr a, wxIntPtr b, wxIntPtr param)
{
    // Compares instead of subtracting, so that large values can't overflow. The natural result is
    // then turned by the direction carried in param, which is why every comparison function used
    // with these lists must pass param on.
    const int natural = a < b ? -1 : (a > b ? 1 : 0);
    return ApplySortDirection(natural, static_cast<long>(param));
}

// Gives the row order as the list of item data, so a sort can be checked with a single comparison.
std::vector<long> RowData(const CSortedListCtrl* list)
{
    std::vector<long> data;
    for (int i = 0; i < list->GetItemCount(); ++i)
        data.push_back(static_cast<long>(list->GetItemData(i)));
    return data;
}
} // namespace

TEST_F(OtherLists, SortedListTurnsTheDirectionAndShowsTheArrow)
{
    auto* list = new CSortedListCtrl(inner, 2400, wxPoint(0, 0), wxSize(300, 200));
    list->AppendColumn("a");
    list->AppendColumn("b");
    // Text and data hold the same number, so the data order stands for what the rows show.
    for (long v : {3L, 1L, 2L}) {
        const long row = list->InsertItem(list->GetItemCount(), wxString::Format("%ld", v));
        list->SetItemData(row, v);
    }
    // The comparison has to be set before SortColumn is called, since the list sorts with it.
    list->Initialize(&CompareByData);
    list->SortColumn(0);
    EXPECT_EQ(RowData(list), (std::vector<long>{3, 2, 1}));   // the first sort is reverse
    EXPECT_EQ(list->GetSortIndicator(), 0);
    EXPECT_TRUE(list->IsAscendingSortIndicator());           // the arrow points up for reverse
    list->SortColumn(0);
    EXPECT_EQ(RowData(list), (std::vector<long>{1, 2, 3}));
    EXPECT_FALSE(list->IsAscendingSortIndicator());
    // The direction turns with each call, on whichever column: reverse, forward, reverse for the
    // three sorts on column 0, then forward for column 1.
    list->SortColumn(0);
    list->SortColumn(1);                                      // another column after a reverse sort
    EXPECT_FALSE(list->GetSortState().reverse);
    EXPECT_EQ(list->GetSortIndicator(), 1);
}

// Sorts on the tens digit only, so rows of one ten are equal.
int wxCALLBACK CompareTens(wxIntPtr a, wxIntPtr b, wxIntPtr param)
{
    // Integer division makes 31 and 37 both 3, so they compare equal, and their order is left to
    // the sorting algorithm. Passing param through keeps the direction.
    return CompareByData(a / 10, b / 10, param);
}

TEST_F(OtherLists, SortedListMovesWholeRowsInTheToolkitsOrderAndDropsTheSelection)
{
    // The same rows, with many equal ones, in the list and in a toolkit list sorted with
    // the toolkit's own sort: every click shows the toolkit's order, texts with their data.
    auto* list = new CSortedListCtrl(inner, 2400, wxPoint(0, 0), wxSize(300, 200));
    auto* plain = new wxListCtrl(inner, wxID_ANY, wxPoint(0, 0), wxSize(300, 200), wxLC_REPORT);
    for (wxListCtrl* each : {static_cast<wxListCtrl*>(list), plain}) {
        each->AppendColumn("a");
        each->AppendColumn("b");
    }
    list->Initialize(&CompareTens);
    for (long row = 0; row < 60; ++row) {
        // 37 and 60 have no common factor, so each value from 0 to 59 occurs once in mixed order:
        // rows 0, 1, 2 get 0, 37, 14. Every ten thus holds ten rows that compare equal.
        const long data = (row * 37) % 60;
        const wxString text = wxString::Format("%ld", data);
        list->SetItem(list->InsertItem(row, text), 1, "b" + text);
        list->SetItemData(row, data);
        plain->InsertItem(row, text);
        plain->SetItemData(row, data);
    }
    // A selection, as the toolkit's sort drops it: one deselection event a selected row.
    std::vector<long> deselected, plainDeselected;
    // Both lists record which rows report a deselection and in what order, so that the events can
    // be compared too and not just the final state.
    list->Bind(wxEVT_LIST_ITEM_DESELECTED, [&](wxListEvent& event) { deselected.push_back(event.GetIndex()); });
    plain->Bind(wxEVT_LIST_ITEM_DESELECTED, [&](wxListEvent& event) { plainDeselected.push_back(event.GetIndex()); });
    const long selectedAndFocused = wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED;
    for (wxListCtrl* each : {static_cast<wxListCtrl*>(list), plain}) {
        // Row 4 is selected and focused, row 9 only selected, so the sort has to deal with a
        // multiple selection and a separate focus.
        each->SetItemState(4, selectedAndFocused, selectedAndFocused);
        each->SetItemState(9, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    }
    // A second sort state, stepped once per click beside the one inside the list, so that the
    // toolkit's sort gets the same direction. An extra or missing Next would put the two lists out
    // of step.
    SortState state;
    for (int click = 0; click < 3; ++click) {
        list->SortColumn(0);
        // Each sort starts from the order the last one left, and ties may depend on that, so both
        // lists must go through the same clicks from the same start.
        plain->SortItems(&CompareTens, state.Next(0));
        std::vector<long> expected;
        for (long row = 0; row < plain->GetItemCount(); ++row)
            expected.push_back(static_cast<long>(plain->GetItemData(row)));
        ASSERT_EQ(RowData(list), expected) << "click " << click;
        for (long row = 0; row < list->GetItemCount(); ++row) {
            // The text was made from the data at insertion, so it can be rebuilt from the data now
            // in the row. A mismatch means that texts and data were moved apart.
            const wxString text = wxString::Format("%ld", static_cast<long>(list->GetItemData(row)));
            EXPECT_EQ(list->GetItemText(row), text);
            EXPECT_EQ(list->GetItemText(row, 1), "b" + text);
            // What the list paints: the toolkit asks for the row's text itself.
            EXPECT_EQ(static_cast<wxListCtrl*>(list)->GetItemText(row, 1), "b" + text);
        }
    }
    EXPECT_EQ(deselected, plainDeselected);
    EXPECT_EQ(list->GetSelectedItemCount(), 0);
    EXPECT_EQ(list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_FOCUSED),
              plain->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_FOCUSED));

    // Kept to build the expected order after the insertions and to check that the deletions
    // restore it.
    const std::vector<long> sorted = RowData(list);
    // The start row is included in the search: from 7 the row is found, from 8 it is not. Since
    // each data value occurs once, -1 also shows that the search doesn't wrap round.
    EXPECT_EQ(list->FindItem(-1, list->GetItemData(7)), 7);
    EXPECT_EQ(list->FindItem(7, list->GetItemData(7)), 7);
    EXPECT_EQ(list->FindItem(8, list->GetItemData(7)), -1);
    // Rows inserted before others and past the end, then deleted again; the selected and
    // the focused row move down with their rows, as in the toolkit's list.
    const auto states = [](wxListCtrl* each) {
        // Collects the selected rows from top to bottom and adds the focused row as the last
        // element.
        std::vector<long> rows;
        for (long row = each->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED); row != -1;
             row = each->GetNextItem(row, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED))
            rows.push_back(row);
        rows.push_back(each->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_FOCUSED));
        return rows;
    };
    for (wxListCtrl* each : {static_cast<wxListCtrl*>(list), plain}) {
        each->SetItemState(5, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
        each->SetItemState(0, selectedAndFocused, selectedAndFocused);
        each->SetItemState(6, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    }
    EXPECT_EQ(list->InsertItem(1, "new"), 1);
    plain->InsertItem(1, "new");
    // Rows 0, 5 and 6 were selected with the focus on 0. The row inserted at 1 pushes 5 and 6 to 6
    // and 7, while row 0 stays; the last 0 is the focus.
    EXPECT_EQ(states(list), (std::vector<long>{0, 6, 7, 0}));
    EXPECT_EQ(states(list), states(plain));
    // There are 61 rows by now, at 0 to 60, so an index past the end is cut to 61 and that real
    // index is returned.
    EXPECT_EQ(list->InsertItem(500, "last"), 61);
    std::vector<long> inserted = sorted;
    // A row inserted without data reads as 0, which is what the expected order holds for both new
    // rows.
    inserted.insert(inserted.begin() + 1, 0);
    inserted.push_back(0);
    EXPECT_EQ(RowData(list), inserted);
    EXPECT_EQ(list->GetItemText(1), "new");
    EXPECT_EQ(list->GetItemText(1, 1), "");
    // The higher index goes first; deleting row 1 before it would move the last row from 61 to 60.
    EXPECT_TRUE(list->DeleteItem(61));
    EXPECT_TRUE(list->DeleteItem(1));
    EXPECT_EQ(RowData(list), sorted);
    EXPECT_EQ(list->GetItemCount(), 60);
    list->DeleteAllItems();
    EXPECT_EQ(list->GetItemCount(), 0);
    // With no rows left, reading the data of row 0 gives 0 instead of reaching into freed storage.
    EXPECT_EQ(list->GetItemData(0), 0u);
}

TEST_F(OtherLists, StoringComboSavesAndLoadsItsHistory)
{
    const wxString path = wxFileName::CreateTempFileName("combo");
    {
        // The inner block closes the file, and so flushes it, before the profile reads it.
        wxFFile file(path, "wb");
        file.Write(wxString("[Folder]\nFastFolder List0=Songs\t/home/u/Songs\nFastFolder List1=/srv\n"
                            "FastFolder List2=\nFastFolder List3=Old\t/old\n"));
    }
    CProfileFile profile(path);
    CStoringCombo* combo = CreateFastFolderCombo(inner, 2500);
    combo->LoadHistory(&profile);
    // Loading ends at the empty List2, so "Old" in List3 is not read and two entries remain.
    ASSERT_EQ(combo->GetCount(), 2u);
    // A tab parts the shown text from the path. An entry without one, such as "/srv", is its own
    // path; an index out of range gives an empty path.
    EXPECT_EQ(combo->GetString(0), "Songs");
    EXPECT_EQ(combo->GetFullPath(0), "/home/u/Songs");
    EXPECT_EQ(combo->GetFullPath(1), "/srv");
    EXPECT_EQ(combo->GetFullPath(7), "");
    // The new entry is added at the end, so it gets index 2 and is saved under List2.
    EXPECT_EQ(combo->AddHistoryEntry("Media\t/media"), 2);
    combo->SaveHistory(&profile);
    EXPECT_EQ(profile.GetString("Folder", "FastFolder List2"), "Media\t/media");
    // Saving must also clear the slot after the last entry. If "Old" stayed there, it would follow
    // directly on the now filled List2 and return with the next load.
    EXPECT_EQ(profile.GetString("Folder", "FastFolder List3"), "");
    wxRemoveFile(path);
}

TEST_F(OtherLists, StaticLinkVisitedOnlyAfterASuccessfulOpen)
{
    auto* link = new CStaticLink(inner, 2600, "site", "https://example.invalid/");
    wxString opened;
    bool answer = false;
    // The opener takes the place of the real one, so no browser starts. It captures answer by
    // reference, which lets the test switch from failure to success later.
    CStaticLink::SetOpener([&](const wxString& target) {
        opened = target;
        return answer;
    });
    // A failed open must leave the link unvisited, in its flag and in its colour.
    EXPECT_FALSE(link->Open());
    EXPECT_FALSE(link->IsVisited());
    EXPECT_EQ(link->GetForegroundColour(), CStaticLink::UnvisitedColour);
    answer = true;
    EXPECT_TRUE(link->Open());
    EXPECT_EQ(opened, "https://example.invalid/");
    EXPECT_EQ(link->GetForegroundColour(), CStaticLink::VisitedColour);
    // The opener is static and refers to local variables of this test, so it has to be removed
    // before they go out of scope.
    CStaticLink::SetOpener(nullptr);
}

TEST_F(OtherLists, CheckListSlidesAndThePainterScope)
{
    auto* list = new CTabCheckListBox(inner, 2700, wxPoint(0, 0), wxSize(300, 200));
    list->AddSlide(wxBitmap(40, 30));
    list->AddSlide(wxBitmap(40, 30));
    // Indexes start at 0 and labels at 1, so 2 gives "Slide 3".
    EXPECT_EQ(CTabCheckListBox::SlideLabel(2), "Slide 3");
    wxString error;
    // Labels come from the string table at the time of the call, so loading the Spanish library
    // changes them at once. Loading is an assertion because the next check needs it.
    ASSERT_TRUE(StringTable::LoadSpanishLibrary(StringTable::DefaultSpanishLibraryPath(), &error)) << error;
    EXPECT_EQ(CTabCheckListBox::SlideLabel(0), "Diapositiva 1");
    // The current module is shared by the whole program; without this the later tests would get
    // Spanish texts.
    StringTable::SetCurrentModule(nullptr);
    list->Check(1);
    EXPECT_TRUE(list->IsChecked(1));
    EXPECT_FALSE(list->IsChecked(0));
    // The check mark belongs to the slide and not to the position: slide 1 was checked, and after
    // slide 0 is gone it is found checked at 0.
    list->DeleteSlide(0);
    EXPECT_TRUE(list->IsChecked(0));
    EXPECT_EQ(list->GetSlideCount(), 1);
    {
        // The window is frozen for as long as the painter lives, so leaving the block is what
        // thaws it.
        CSmartWindowPainter painter(list);
        EXPECT_TRUE(list->IsFrozen());
    }
    EXPECT_FALSE(list->IsFrozen());
    // A null window is accepted too; both construction and destruction must get by without one.
    CSmartWindowPainter none(nullptr);
}

TEST_F(TooltipCombo, AutoCompletionCompletesTypedReferencesButNotAfterDeleting)
{
    auto* combo = new CTooltipComboBox(inner, 2008, TOOLTIPCOMBO_AUTOCOMPLETE, -1, true, wxPoint(10, 10),
                                       wxSize(200, -1));
    combo->SetCompletionBookNames(wxArrayString(1, "John"));
    SetReferenceCompleter([](const wxString& typed, const wxArrayString& books) {
        for (const wxString& book : books)
            if (book.length() > typed.length() && book.Left(typed.length()).CmpNoCase(typed) == 0)
                return book;
        return typed;
    });
    ShowAndPoint();
    wxTextCtrl* edit = combo->GetTextCtrl();
    edit->SetFocus();
    PumpEvents(80);
    wxUIActionSimulator sim;
    sim.Text("jo");
    EXPECT_TRUE(PumpUntil([&] { return edit->GetValue() == "John"; }));
    long from = 0, to = 0;
    edit->GetSelection(&from, &to);
    // "jo" became "John", taking the case of the book name. The added part "hn", from 2 to 4, is
    // selected so that the next key typed replaces it.
    EXPECT_EQ(from, 2);
    EXPECT_EQ(to, 4);

    // After Backspace the text stays as the user left it.
    edit->ChangeValue("Jo");
    // ChangeValue sends no text event, so setting "Jo" doesn't start a completion by itself. The
    // caret goes to the end for Backspace to remove the "o".
    edit->SetInsertionPointEnd();
    sim.Char(WXK_BACK);
    PumpEvents(150);
    // "J" still matches "John", so only the rule about deleting keeps the completion away.
    // Otherwise Backspace could never shorten the text.
    EXPECT_EQ(edit->GetValue(), "J");

    // Ctrl+X and Ctrl+V go to the edit field.
    edit->ChangeValue("Romans");
    // Selects "Rom", so that cutting leaves "ans".
    edit->SetSelection(0, 3);
    sim.Char('x', wxMOD_CONTROL);
    EXPECT_TRUE(PumpUntil([&] { return edit->GetValue() == "ans"; }));
    // The completer is set for the whole program, not for this combo, so it is taken out again for
    // the tests that follow.
    SetReferenceCompleter(nullptr);
}

// A real drag from another program: a file dragged over a drag-drop button clicks it
// once on entry, and its moves reach the owner.
TEST_F(DragDrop, AFileDraggedFromAnotherProgramClicksTheButtonOnce)
{
    // Moves the frame away from the screen's corner, where the other program's window appears, so
    // that neither covers the other.
    frame->SetPosition(wxPoint(400, 300));
    auto* host = new DropPanel(inner);
    auto* button = new CXTDragDropButton(host, 2304, "page", wxPoint(40, 40), wxSize(120, 40));
    int clicks = 0;
    host->Bind(wxEVT_BUTTON, [&](wxCommandEvent&) { ++clicks; });
    frame->Show();
    PumpUntil([&] { return button->IsShownOnScreen(); });

    wxExecuteEnv env;
    const wxString file = wxString(CANTIVO_TEST_DATA) + "/drag.txt";
    // Started asynchronously, since this process must go on handling events as the target of the
    // drag. The returned pid is needed to end the program later.
    const long pid = wxExecute(wxString::Format("\"%s\" \"%s\"", CONTROLS_DRAG_SOURCE, file), wxEXEC_ASYNC,
                               nullptr, &env);
    ASSERT_GT(pid, 0);
    // The other program shows its green window at the screen's corner.
    EXPECT_TRUE(PumpUntil([] { return ScreenPixel(wxPoint(100, 100)) == *wxGREEN; }, 10000));
    PumpEvents(100);

    wxUIActionSimulator sim;
    sim.MouseMove(100, 100);
    PumpEvents(100);
    // The press, the moves and the release are separated by pumping, so that both programs can
    // react to each one; a drag starts only from a press followed by movement.
    sim.MouseDown();
    PumpEvents(100);
    // 60 and 20 pixels in is the middle of the 120 by 40 button.
    const wxPoint target = button->GetScreenRect().GetPosition() + wxPoint(60, 20);
    // Moves in 20 equal steps from (100, 100). Multiplying before dividing keeps the integer
    // rounding small, and step 20 lands exactly on the target.
    for (int step = 1; step <= 20; ++step) {
        sim.MouseMove(100 + (target.x - 100) * step / 20, 100 + (target.y - 100) * step / 20);
        PumpEvents(40);
    }
    // Small moves inside the button make sure that it gets motion after the entry, which the check
    // on overs needs.
    for (int wiggle = 0; wiggle < 5; ++wiggle) {
        sim.MouseMove(target.x + wiggle, target.y);
        PumpEvents(40);
    }
    sim.MouseUp();
    PumpUntil([&] { return host->leaves > 0 || !button->IsDragOver(); }, 2000);
    PumpEvents(200);
    wxKill(pid, wxSIGTERM);

    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(host->enters, 1);
    // Only a lower bound, as the number of moves delivered depends on timing. Clicks and enters
    // are exact, because a second one would be an error.
    EXPECT_GE(host->overs, 2);
}

namespace {

// A form that offers a cue for its combos to drag and records, in counters the pointer
// script may read, what its drop targets forward to it.
class CueHost : public CBaseForm, public ICueDragSource {
public:
    explicit CueHost(wxWindow* parent) : CBaseForm(4101, parent, wxID_ANY, wxPoint(0, 0), wxSize(400, 300))
    {
        // AddCombo gives its entry image 0, so the list needs at least this one bitmap.
        images.Add(wxBitmap(16, 16));
    }
    CItem* GetCueToDrag(CDragDropComboBox*) override
    {
        ++dragsAsked;
        // The cue is a member of the host, so the pointer stays valid as long as the host lives,
        // which covers the whole drag.
        return &cue;
    }
    wxDragResult OnDragEnter(wxDataObject*, int, const wxPoint&) override
    {
        ++enters;
        return wxDragCopy;
    }
    wxDragResult OnDragOver(wxDataObject*, int, const wxPoint&) override
    {
        ++overs;
        return wxDragCopy;
    }
    wxDragResult OnDropEx(wxDataObject*, wxDragResult, wxDragResult, const wxPoint&) override
    {
        ++dropExes;
        // The tests set this answer to choose whether the plain drop is to follow.
        return dropExAnswer;
    }
    bool OnDrop(wxDataObject*, wxDragResult, const wxPoint&) override
    {
        ++drops;
        return true;
    }
    CDragDropComboBox* AddCombo(wxWindowID id, const wxPoint& pos)
    {
        auto* combo = new CDragDropComboBox(this, id, TOOLTIPCOMBO_ITEMTIPS, -1, pos, wxSize(200, -1), wxCB_READONLY);
        combo->SetImageList(&images);
        combo->InsertItem(0, "intro.mp3", 0);
        // The entry is selected so that the combo has something to drag.
        combo->SetSelection(0);
        return combo;
    }
    // Atomic because the pointer script's conditions read the counters while the drop callbacks
    // change them.
    std::atomic<int> dragsAsked{0}, enters{0}, overs{0}, dropExes{0}, drops{0};
    wxDragResult dropExAnswer = DROPEX_USE_DROP;
    CCommentItem cue;
    wxImageList images{16, 16};
};

wxPoint Middle(wxWindow* window)
{
    // Only the height is halved; across, the point is 30 pixels from the left edge, which leaves
    // room to its right for the small offsets the tests add.
    const wxRect rect = window->GetScreenRect();
    return wxPoint(rect.x + 30, rect.y + rect.height / 2);
}

// Runs the script, with the drag it starts, until both have ended.
bool RunDrag(PointerScript& script, CDragDropComboBox* source)
{
    script.Start();
    // The script can end before the drag has wound up, so both are awaited, for at most 15
    // seconds. Succeeded is asked only if that wait didn't run out.
    return PumpUntil([&] { return script.Finished() && !source->IsInternalDrag(); }, 15000) && script.Succeeded();
}

} // namespace

// A cue dragged out of a combo and back onto the same combo is refused there: the owner
// hears no move over it and no drop, though the other combo of the form took the drag.
TEST_F(DragDrop, AnEntryDraggedOntoItsOwnComboIsRefused)
{
    auto* host = new CueHost(inner);
    auto* source = host->AddCombo(2310, wxPoint(10, 10));
    auto* other = host->AddCombo(2311, wxPoint(10, 120));
    ShowAndPoint();
    PumpUntil([&] { return other->IsShownOnScreen(); });

    // Starts at -1 so that the check for more than 0 fails if the script never reached the step
    // that sets it.
    std::atomic<int> oversOnSource{-1};
    PointerScript script;
    // The order matters: the script waits until the cue was asked for before moving on, nudges
    // over the other combo until a move was forwarded, and only then returns and notes the count.
    // Any forwarding after that note must come from the source combo.
    script.Jump(Middle(source))
        .Press()
        .WaitFor([&] { return host->dragsAsked.load() > 0; })
        .MoveTo(Middle(other))
        .NudgeUntil([&] { return host->overs.load() > 0; })
        .MoveTo(Middle(source))
        .Then([&] { oversOnSource = host->overs.load(); return true; });
    // Six more moves, 0 to 15 pixels along the source combo, give it the chance to forward
    // something wrongly before the release.
    for (int i = 0; i < 6; ++i)
        script.MoveTo(Middle(source) + wxPoint(i * 3, 0), 1);
    script.Release();
    const bool ran = RunDrag(script, source);
    ASSERT_TRUE(ran);

    EXPECT_GT(oversOnSource.load(), 0);              // the drag was live over the other combo
    EXPECT_EQ(host->overs.load(), oversOnSource.load());   // nothing forwarded over its own combo
    EXPECT_EQ(host->dropExes.load(), 0);
    EXPECT_EQ(host->drops.load(), 0);
    EXPECT_TRUE(PumpUntil([&] { return !source->IsDragOver(); }));   // the drag has left it
}

// A drop whose extended operation answers DROPEX_USE_DROP goes on to the plain drop;
// any other answer ends it there.
TEST_F(DragDrop, AnExtendedDropAnsweringUseDropHandsTheDropToOnDrop)
{
    struct Case {
        wxDragResult answer;
        int drops;
    };
    // The first answer passes the drop on, so one plain drop is expected; wxDragCopy counts as
    // handled, so none is.
    const Case cases[] = {{DROPEX_USE_DROP, 1}, {wxDragCopy, 0}};
    auto* host = new CueHost(inner);
    auto* source = host->AddCombo(2312, wxPoint(10, 10));
    auto* target = host->AddCombo(2313, wxPoint(10, 120));
    ShowAndPoint();
    PumpUntil([&] { return target->IsShownOnScreen(); });
    int pressX = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.answer));
        // Each drag presses at a point of its own, so two drags do not make a double click.
        pressX += 50;
        // Both cases share one host, so the answer and the counters that the script and the checks
        // use are set afresh before each drag.
        host->dropExAnswer = c.answer;
        host->dragsAsked = 0;
        host->overs = 0;
        host->dropExes = 0;
        host->drops = 0;
        PointerScript script;
        // The offset is 0 in the first case and 50 in the second, that is 30 and 80 pixels from
        // the combo's left edge.
        script.Jump(Middle(source) + wxPoint(pressX - 50, 0))
            .Press()
            .WaitFor([&] { return host->dragsAsked.load() > 0; })
            .MoveTo(Middle(target))
            .NudgeUntil([&] { return host->overs.load() > 0; })
            .MoveTo(Middle(target) + wxPoint(6, 0), 3)
            .Release();
        const bool ran = RunDrag(script, source);
        ASSERT_TRUE(ran);
        // The drop may reach the host slightly after the script has ended, so it is awaited before
        // the plain drops are counted.
        EXPECT_TRUE(PumpUntil([&] { return host->dropExes.load() == 1; }));
        EXPECT_EQ(host->drops.load(), c.drops);
    }
}

namespace {
class DrawnSeparators : public CSeparatorComboBox {
public:
    using CSeparatorComboBox::CSeparatorComboBox;
    // Draws one entry into a 100 by 20 bitmap through OnDrawItem, so its pixels can be checked
    // without opening the drop-down.
    wxImage DrawEntry(int item)
    {
        wxBitmap bitmap(100, 20);
        {
            // The DC lives in a block of its own because the bitmap must be released from it
            // before it is converted.
            wxMemoryDC dc(bitmap);
            dc.SetBackground(*wxWHITE_BRUSH);
            dc.Clear();
            // White text on a white ground is invisible, so a black pixel can only come from the
            // separator line.
            dc.SetTextForeground(*wxWHITE);
            OnDrawItem(dc, wxRect(0, 0, 100, 20), item, 0);
        }
        return bitmap.ConvertToImage();
    }
};
bool IsBlack(const wxImage& image, int x, int y)
{
    return image.GetRed(x, y) == 0 && image.GetGreen(x, y) == 0 && image.GetBlue(x, y) == 0;
}
} // namespace

TEST_F(OtherLists, SeparatorLinesUnderTheMarkedEntriesInsideTheMargins)
{
    auto* combo = new DrawnSeparators(inner, 2800);
    for (const char* text : {"Manual", "Timed", "End of background", "End of foreground", "Immediate"})
        combo->Append(text);
    combo->AddSeparator(0);
    // -1 puts the line under the last entry but one, here 3 of the entries 0 to 4.
    combo->AddSeparator(-1);
    combo->AddSeparator(4);   // the last entry never gets a line
    const wxImage first = combo->DrawEntry(0);
    // Row 19 is the bottom row of the 20 pixel entry. The line is there at x = 4, 50 and 96 and
    // missing at 0 and 99, so it stops short of both sides.
    EXPECT_TRUE(IsBlack(first, 50, 19));
    EXPECT_TRUE(IsBlack(first, 4, 19));
    EXPECT_TRUE(IsBlack(first, 96, 19));
    EXPECT_FALSE(IsBlack(first, 0, 19));     // the margins stay clear
    EXPECT_FALSE(IsBlack(first, 99, 19));
    EXPECT_FALSE(IsBlack(first, 50, 10));
    EXPECT_TRUE(IsBlack(combo->DrawEntry(3), 50, 19));
    EXPECT_FALSE(IsBlack(combo->DrawEntry(1), 50, 19));
    EXPECT_FALSE(IsBlack(combo->DrawEntry(4), 50, 19));
    combo->ClearSeparators();
    // Entry 0 had a line in the first drawing, so its absence now shows that the marks were
    // dropped.
    EXPECT_FALSE(IsBlack(combo->DrawEntry(0), 50, 19));
}
