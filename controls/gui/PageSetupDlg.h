// The page set-up dialog of script printing, and the window that hosts a PDF page view.
//
// The toolkit's own page set-up dialog takes no added controls, so ours is a dialog of
// its own: paper, orientation, margins (kept in thousandths of an inch; a margin the
// user leaves alone keeps its stored value exactly), the toolkit's printer set-up, and
// the print format group with "Expand collapsed content".
#pragma once

#include "platform/gui/DialogOwner.h"

#include <wx/cmndata.h>
#include <wx/dialog.h>
#include <wx/window.h>

#include <array>
#include <functional>

class wxCheckBox;
class wxChoice;
class wxPrintData;

// The application's printer (printer, paper, orientation, output file): File > Print
// Setup, Page Setup and script printing start from it, and each keeps what the user chose
// in it, so a printer chosen in one is the printer of the others.
wxPrintData& GetApplicationPrintData();
class wxRadioButton;
class wxTextCtrl;

class CCustomPageSetupDlg : public COwnerPlaced<wxDialog> {
public:
    enum {
        IDC_PAPER_SIZE = 1137,
        IDC_PAPER_SOURCE = 1138,
        IDC_PORTRAIT = 1056,
        IDC_LANDSCAPE = 1057,
        IDC_MARGIN_LEFT = 1155,
        IDC_MARGIN_TOP = 1156,
        IDC_MARGIN_RIGHT = 1157,
        IDC_MARGIN_BOTTOM = 1158,
        IDC_PRINTER = 1026,
        IDC_FORMAT_FULL = 1000,
        IDC_FORMAT_COMPACT = 1001,
        IDC_FORMAT_THUMBNAILS = 1002,
        IDC_EXPAND_COLLAPSED = 1209,
    };

    CCustomPageSetupDlg(long flags, wxWindow* parent);

    wxPageSetupDialogData& GetPageSetupData() { return m_data; }
    // Left, top, right, bottom in thousandths of an inch.
    void SetMarginsThousandths(const std::array<int, 4>& margins) { m_margins = margins; }
    const std::array<int, 4>& GetMarginsThousandths() const { return m_margins; }
    long GetFlags() const { return m_flags; }

    // wxID_OK or wxID_CANCEL.
    int DoModal();

    bool TransferDataToWindow() override;
    bool TransferDataFromWindow() override;

    // The index of the checked format button (0 to 2) and the check box; set before
    // DoModal, read after OK.
    int m_nPrintFormat = 0;
    bool m_bExpandCollapsed = false;

    // A margin as the dialog shows it, in inches ("1", "0.75", "1.23").
    static wxString FormatMargin(int thousandths);
    // A typed margin in thousandths; false for a text that is no margin.
    static bool ParseMargin(const wxString& text, int& thousandths);

private:
    void OnPrinter();
    void ShowPrintData();

    long m_flags;
    wxPageSetupDialogData m_data;
    std::array<int, 4> m_margins{1000, 1000, 1000, 1000};
    std::array<wxString, 4> m_shownMargins;

    wxChoice* m_paper = nullptr;
    wxRadioButton* m_portrait = nullptr;
    wxRadioButton* m_landscape = nullptr;
    std::array<wxTextCtrl*, 4> m_marginCtrls{};
    std::array<wxRadioButton*, 3> m_formats{};
    wxCheckBox* m_expand = nullptr;
};

// Makes the page view of a PDF file as a child of the given window; null when the file cannot
// be shown. The application installs it (the view belongs to a higher part).
using PdfPageViewFactory =
    std::function<wxWindow*(wxWindow* host, const wxString& path, const wxRect& rect)>;
void SetPdfPageViewFactory(PdfPageViewFactory factory);

// The window that hosts the page view of a PDF cue.
class CAcroAXDocShim : public wxWindow {
public:
    CAcroAXDocShim() = default;
    // Creates the host and the page view of the file in it. False, with no window, when
    // the renderer cannot open the file or no page view is installed.
    bool Create(const wxString& windowName, long style, const wxRect& rect, wxWindow* parent, wxWindowID id,
                const wxString& path);
    wxWindow* GetPageView() const { return m_view; }

private:
    wxWindow* m_view = nullptr;
};
