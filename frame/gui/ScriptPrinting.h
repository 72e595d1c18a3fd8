// Printing of the script view: Page Setup, Print, Print Preview and direct print on the
// view's commands, and the printout that draws the report or the "Thumbnails only"
// pages. The pages are worked out by frame/ScriptPrint.h.
#pragma once

#include "frame/ScriptPrint.h"

#include <wx/print.h>

#include <functional>
#include <memory>
#include <vector>

class CReportView;

// Binds the printing commands to the view.
void InstallScriptPrinting(CReportView& view);

// The view in the compact mode while a "Text only" job runs; back to the full mode when
// the last printout of the job lets it go.
class CCompactForPrint {
public:
    CCompactForPrint(CReportView& view, int printType);
    ~CCompactForPrint();
    CCompactForPrint(const CCompactForPrint&) = delete;
    CCompactForPrint& operator=(const CCompactForPrint&) = delete;

private:
    CReportView& m_view;
    bool m_switched = false;
};

class CScriptPrintout : public wxPrintout {
public:
    CScriptPrintout(CReportView& view, const ScriptPrintSettings& settings, bool selectionOnly,
                    std::shared_ptr<CCompactForPrint> compact);

    void OnPreparePrinting() override;
    bool OnBeginDocument(int startPage, int endPage) override;
    void GetPageInfo(int* minPage, int* maxPage, int* pageFrom, int* pageTo) override;
    bool HasPage(int page) override;
    bool OnPrintPage(int page) override;

    int GetPageCount() const { return m_pages; }
    const std::vector<int>& GetPageStarts() const { return m_pageStarts; }
    bool WasCancelled() const { return m_cancelled; }
    // The page body inside the margins, in the printout's logical units (screen pixels).
    PrintRect GetBodyRect() const { return m_body; }
    int GetEntriesPerPage() const { return m_perPage; }
    // Asked as the pages are worked out: the print dialog's Selection choice.
    void SetSelectionChoice(std::function<bool()> chosen) { m_selectionChoice = std::move(chosen); }
    // Without a progress window (tests and benchmarks).
    void SetQuiet(bool quiet) { m_quiet = quiet; }

private:
    void SetUpScale();
    void PrepareReport();
    void PrepareThumbnails();
    void DrawHeading(wxDC& dc, int page);
    void PrintReportPage(wxDC& dc, int page);
    void PrintRow(wxDC& dc, int rowIndex, const std::vector<PrintCell>& layout, int y, int height);
    void PrintThumbnailPage(wxDC& dc, int page);
    wxString PathOrTitle() const;

    CReportView& m_view;
    ScriptPrintSettings m_settings;
    bool m_selectionOnly;
    std::shared_ptr<CCompactForPrint> m_compact;
    std::function<bool()> m_selectionChoice;
    bool m_quiet = false;
    bool m_cancelled = false;
    double m_scaleX = 1.0;
    double m_scaleY = 1.0;
    PrintRect m_body;
    int m_headingHeight = 0;
    int m_columnHeaderHeight = 0;
    int m_pages = 1;
    int m_perPage = 1;
    std::vector<int> m_pageStarts;
    std::vector<bool> m_printed;
    std::vector<ThumbnailEntry> m_entries;
};
