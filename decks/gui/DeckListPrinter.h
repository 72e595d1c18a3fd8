// The printout of a deck's list: a title box on top, a grey row of column titles, then a
// boxed row per list row, in the printer's own device units (130 units down for the title
// box, a margin of 5); a page that is full goes on on the next one at 130 without title or
// column titles. Fonts are Arial of 18 (title), 12 (column titles) and 10 points (rows).
#pragma once

#include <wx/font.h>
#include <wx/print.h>

#include <vector>

class wxListCtrl;

class CDeckListPrinter : public wxPrintout {
public:
    static constexpr int kTop = 130;
    static constexpr int kMargin = 5;
    static constexpr int kLeft = 50;

    CDeckListPrinter(wxListCtrl& list, const wxString& title);

    // The print dialog (its page range fixed to 1-1) and the job; false at once for an
    // empty list, and when the user cancels.
    bool Print(wxWindow* parent);

    // The layout for a page of that height and a vertical resolution: the fonts, the column
    // widths and the first row of every page.
    void Layout(wxDC& dc, int pageHeight, int dpiY);
    // Draws a page (1-based) of the layout on the DC.
    void DrawPage(wxDC& dc, int page);
    int GetPageCount() const { return static_cast<int>(m_pageStarts.size()); }
    const std::vector<int>& GetColumnWidths() const { return m_widths; }
    int GetTitleBoxBottom() const { return m_titleBottom; }
    int GetHeaderBottom() const { return m_headerBottom; }
    int GetRowHeight() const { return 4 * kMargin + m_bodyHeight; }
    const wxString& GetCellText(int row, int column) const;

    // wxPrintout
    void OnPreparePrinting() override;
    bool HasPage(int page) override { return page >= 1 && page <= GetPageCount(); }
    void GetPageInfo(int* minPage, int* maxPage, int* pageFrom, int* pageTo) override;
    bool OnPrintPage(int page) override;

private:
    int GetColumnWidth(wxDC& dc, int column) const;
    void PrintHeader(wxDC& dc);
    void PrintRows(wxDC& dc, int first, int last, int y);

    wxString m_title;
    std::vector<wxString> m_columns;
    std::vector<std::vector<wxString>> m_rows;
    wxFont m_titleFont, m_bodyFont, m_headerFont;
    std::vector<int> m_widths;
    std::vector<int> m_pageStarts;
    int m_pageHeight = 0;
    int m_titleHeight = 0;
    int m_bodyHeight = 0;
    int m_titleBottom = 0;
    int m_headerBottom = 0;
};
