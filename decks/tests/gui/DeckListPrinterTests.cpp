// The deck list's printout on a 600-dpi page drawn in memory: its layout in device units,
// the pages of a long list, the colours of the title and the column titles.
#include "decks/gui/DeckListPrinter.h"

#include <gtest/gtest.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/listctrl.h>

namespace {

class DeckListPrinting : public ::testing::Test {
protected:
    void SetUp() override
    {
        frame = new wxFrame(nullptr, wxID_ANY, "print");
        list = new wxListCtrl(frame, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLC_REPORT);
        list->InsertColumn(0, "Name");
        list->InsertColumn(1, "Type");
    }
    void TearDown() override { frame->Destroy(); }
    void Fill(int rows)
    {
        for (int row = 0; row < rows; ++row) {
            list->InsertItem(row, wxString::Format("Cue %d", row + 1));
            list->SetItem(row, 1, row % 2 ? "Sound" : "");
        }
    }
    wxFrame* frame = nullptr;
    wxListCtrl* list = nullptr;
};

TEST_F(DeckListPrinting, AThousandRowsGoOnAtTheTopOfTheNextPages)
{
    Fill(1000);
    CDeckListPrinter printer(*list, "Sunday");
    // Half a letter page at 600 dpi.
    wxBitmap page(2550, 3300, 24);
    wxMemoryDC dc(page);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    printer.Layout(dc, 3300, 600);
    const int rowHeight = printer.GetRowHeight();
    const int firstPageRows = (3300 - printer.GetHeaderBottom()) / rowHeight;
    const int laterRows = (3300 - CDeckListPrinter::kTop) / rowHeight;
    const int expectedPages = 1 + (1000 - firstPageRows + laterRows - 1) / laterRows;
    EXPECT_EQ(printer.GetPageCount(), expectedPages);
    EXPECT_GT(printer.GetPageCount(), 5);

    printer.DrawPage(dc, 1);
    // The title in blue inside its box; the column titles' boxes grey inside.
    const wxImage first = page.ConvertToImage();
    bool blue = false;
    for (int y = 150; y < printer.GetTitleBoxBottom() && !blue; ++y)
        for (int x = CDeckListPrinter::kLeft; x < 1200 && !blue; ++x)
            blue = first.GetRed(x, y) == 0 && first.GetGreen(x, y) == 0 && first.GetBlue(x, y) == 255;
    EXPECT_TRUE(blue);
    const int headerInside = printer.GetTitleBoxBottom() + 3 * CDeckListPrinter::kMargin + 3;
    EXPECT_EQ(wxColour(first.GetRed(CDeckListPrinter::kLeft + 3, headerInside),
                       first.GetGreen(CDeckListPrinter::kLeft + 3, headerInside),
                       first.GetBlue(CDeckListPrinter::kLeft + 3, headerInside)),
              wxColour(220, 220, 220));

    // The second page starts at 130 with a row box, without the title box.
    dc.Clear();
    printer.DrawPage(dc, 2);
    const wxImage second = page.ConvertToImage();
    EXPECT_EQ(second.GetRed(CDeckListPrinter::kLeft + 10, CDeckListPrinter::kTop), 0);
    EXPECT_EQ(second.GetRed(CDeckListPrinter::kLeft + 10, CDeckListPrinter::kTop - 5), 255);
    dc.SelectObject(wxNullBitmap);
}

TEST_F(DeckListPrinting, AnEmptyColumnIsAsWideAsItsWidestTextPlusThirty)
{
    list->InsertItem(0, "A rather long cue name");
    CDeckListPrinter printer(*list, "T");
    wxBitmap page(600, 800, 24);
    wxMemoryDC dc(page);
    printer.Layout(dc, 800, 96);
    wxFont header(wxFontInfo().FaceName("Arial"));
    header.SetPixelSize(wxSize(0, 12 * 96 / 72));
    wxFont body(wxFontInfo().FaceName("Arial"));
    body.SetPixelSize(wxSize(0, 10 * 96 / 72));
    dc.SetFont(header);
    const int typeTitle = dc.GetTextExtent("Type").x;
    dc.SetFont(body);
    const int letterE = dc.GetTextExtent("E").x;
    EXPECT_EQ(printer.GetColumnWidths()[1], std::max(typeTitle, letterE) + 30);
    // An empty list prints nothing and asks nothing.
    list->DeleteAllItems();
    CDeckListPrinter empty(*list, "T");
    EXPECT_FALSE(empty.Print(frame));
    dc.SelectObject(wxNullBitmap);
}

} // namespace
