// The page list report: one row per page with the page's name, the current page selected,
// and its dark look on the screen.
#include "library/gui/ReportPlayOrder.h"
#include "model/LyricItem.h"
#include "testsupport/EventPump.h"
#include "testsupport/ScreenGrab.h"

#include <gtest/gtest.h>
#include <wx/frame.h>

namespace {

std::unique_ptr<CLyricItem> SongOfPages(int pages)
{
    auto song = std::make_unique<CLyricItem>();
    for (int i = 0; i < pages; ++i) {
        CVerse slide(SlideVerse);
        slide.Number = i + 1;
        slide.Text = wxString::Format("Page %d", i + 1);
        song->Slides.Add(slide);
    }
    return song;
}

TEST(ReportPlayOrder, RowsNamesSelectionAndDarkLook)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "report", wxDefaultPosition, wxSize(400, 300));
    auto* report = new CReportPlayOrder(frame, wxID_ANY);
    report->InitControl();
    EXPECT_EQ(report->GetColumnCount(), 3);
    wxListItem column;
    column.SetMask(wxLIST_MASK_TEXT);
    ASSERT_TRUE(report->GetColumn(2, column));
    EXPECT_EQ(column.GetText(), "Page name");
    EXPECT_EQ(report->GetSelectedIndex(), -1);

    auto song = SongOfPages(3);
    song->CurrentPage = -1;
    report->FillFromLyricItem(song.get());
    ASSERT_EQ(report->GetItemCount(), 3);
    EXPECT_EQ(report->GetSelectedIndex(), 0); // a current page of -1 counts as the first
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(report->GetItemText(i, 2), song->GetPageLabel(i, true));
        EXPECT_EQ(song->Slides[i].Title, song->GetPageLabel(i, true)) << i;
    }

    // A cue without pages leaves the rows; a second cue shows its current page.
    auto empty = SongOfPages(0);
    report->FillFromLyricItem(empty.get());
    report->FillFromLyricItem(nullptr);
    EXPECT_EQ(report->GetItemCount(), 3);
    auto two = SongOfPages(2);
    two->CurrentPage = 1;
    report->FillFromLyricItem(two.get());
    EXPECT_EQ(report->GetItemCount(), 2);
    EXPECT_EQ(report->GetSelectedIndex(), 1);
    report->GetStateField() = 5;
    EXPECT_EQ(report->GetStateField(), 5);

    // Dark rows with white text: below the header the list is black with white letters.
    report->SetItemState(1, 0, wxLIST_STATE_SELECTED);
    frame->Show();
    PumpEvents(300);
    // The rows' window (the tallest child; the header is the other).
    wxWindow* rows = report;
    for (wxWindow* child : report->GetChildren())
        if (rows == report || child->GetSize().y > rows->GetSize().y)
            rows = child;
    const wxImage shot = testsupport::GrabWindow(rows);
    ASSERT_TRUE(shot.IsOk());
    int white = 0, black = 0, other = 0;
    for (int y = 0; y < shot.GetHeight(); ++y)
        for (int x = 0; x < shot.GetWidth(); ++x) {
            const int sum = shot.GetRed(x, y) + shot.GetGreen(x, y) + shot.GetBlue(x, y);
            if (sum > 600)
                ++white;
            else if (sum < 60)
                ++black;
            else
                ++other;
        }
    EXPECT_GT(white, 10);
    EXPECT_GT(black, 20 * (white + other));

    // The play picture of a row names what it does; its name and the room below the rows do not.
    wxRect cell;
    ASSERT_TRUE(report->GetSubItemRect(0, 0, cell));
    const int middle = cell.height / 2;
    const struct {
        wxPoint point;
        const char* tip;
    } tips[] = {
        {{report->FromDIP(9), middle}, "Play"},
        {{report->FromDIP(18 + 100), middle}, ""},
        {{report->FromDIP(9), rows->GetClientSize().y - 2}, ""},
        {{report->FromDIP(9), cell.height + middle}, "Play"},
    };
    for (const auto& t : tips) {
        EXPECT_EQ(report->ToolTipAt(t.point), t.tip) << t.point.x << "," << t.point.y;
        wxMouseEvent motion(wxEVT_MOTION);
        motion.SetPosition(t.point);
        motion.SetEventObject(rows);
        rows->GetEventHandler()->ProcessEvent(motion);
        EXPECT_EQ(rows->GetToolTipText(), t.tip) << t.point.x << "," << t.point.y;
    }
    frame->Destroy();
    PumpEvents(20);
}

} // namespace
