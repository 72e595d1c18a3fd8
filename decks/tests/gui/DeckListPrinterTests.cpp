// The deck list's printout on a 600-dpi page drawn in memory: its layout in device units,
// the pages of a long list, the colours of the title and the column titles; and printed
// through the toolkit's print dialog to a PDF file, read back with poppler's tools.
#include "decks/gui/DeckListPrinter.h"
#include "testsupport/EventPump.h"
#include "testsupport/PrintToFile.h"
#include "testsupport/TestEnvironment.h"

#include <gtest/gtest.h>
#include <wx/dcmemory.h>
#include <wx/frame.h>
#include <wx/listctrl.h>

#include <filesystem>
#include <regex>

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

// The height in points of the first word of a page that pdftotext finds starting so.
double PdfWordHeight(const std::string& pdf, int page, const std::string& word)
{
    const std::string p = std::to_string(page);
    const std::string boxes = testsupport::RunPdfTool({"pdftotext", "-bbox", "-f", p, "-l", p, pdf, "-"});
    const std::regex box("yMin=\"([0-9.]+)\" xMax=\"[0-9.]+\" yMax=\"([0-9.]+)\">" + word);
    std::smatch found;
    if (!std::regex_search(boxes, found, box))
        return 0;
    return std::stod(found[2].str()) - std::stod(found[1].str());
}

TEST_F(DeckListPrinting, AThousandRowsPrintToAPdfFileThroughTheToolkitsFilePrinter)
{
    Fill(1000);
    const std::string folder = testsupport::MakeTempDir("decklist-pdf");
    const std::string pdf = folder + "/list.pdf";
    CDeckListPrinter printer(*list, "Sunday Morning");
    {
        testsupport::PrintToFileAnswer answer(pdf);
        EXPECT_TRUE(printer.Print(frame));
        EXPECT_EQ(answer.dialogs, 1);
        EXPECT_TRUE(answer.answered);
    }
    ASSERT_TRUE(PumpUntil([&] { return testsupport::PdfPageCount(pdf) > 0; }, 10000)) << "no PDF written";
    const int pages = testsupport::PdfPageCount(pdf);
    EXPECT_EQ(pages, printer.GetPageCount());
    EXPECT_GT(pages, 10);

    // The title and the column titles on the first page only, the rows in order.
    const std::string first = testsupport::PdfPageText(pdf, 1);
    EXPECT_NE(first.find("Sunday Morning"), std::string::npos);
    EXPECT_NE(first.find("Name"), std::string::npos);
    EXPECT_NE(first.find("Type"), std::string::npos);
    EXPECT_NE(first.find("Cue 1"), std::string::npos);
    EXPECT_LT(first.find("Cue 2"), first.find("Cue 3"));
    const std::string second = testsupport::PdfPageText(pdf, 2);
    EXPECT_EQ(second.find("Sunday Morning"), std::string::npos);
    EXPECT_NE(second.find("Sound"), std::string::npos);
    EXPECT_NE(testsupport::PdfPageText(pdf, pages).find("Cue 1000"), std::string::npos);

    // Arial of 18 and 10 points on paper, whatever the printer's resolution.
    EXPECT_NEAR(PdfWordHeight(pdf, 1, "Sunday"), 18 * 1.15, 4.0);
    EXPECT_NEAR(PdfWordHeight(pdf, 2, "Cue"), 10 * 1.15, 2.5);

    // Cancel prints nothing.
    const std::string cancelled = folder + "/cancelled.pdf";
    {
        testsupport::PrintToFileAnswer answer(cancelled, testsupport::PrintToFileAnswer::Answer::Cancel);
        EXPECT_FALSE(printer.Print(frame));
        EXPECT_EQ(answer.dialogs, 1);
    }
    PumpEvents(100);
    EXPECT_FALSE(std::filesystem::exists(cancelled));
}

} // namespace
