#include "controls/gui/PageSetupDlg.h"

#include "base/GlobalHelpers.h"
#include "media/PdfCues.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/paper.h>
#include <wx/printdlg.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <cmath>

namespace {

int ThousandthsToMm(int thousandths)
{
    return static_cast<int>(std::lround(thousandths * 25.4 / 1000.0));
}

PdfPageViewFactory& Factory()
{
    static PdfPageViewFactory factory;
    return factory;
}

} // namespace

// ---------------------------------------------------------------- CCustomPageSetupDlg

CCustomPageSetupDlg::CCustomPageSetupDlg(long flags, wxWindow* parent)
    : COwnerPlaced(parent, wxID_ANY, LoadResString(64600)), m_flags(flags)
{
    m_data.EnableMargins(true);
    m_data.EnableOrientation(true);
    m_data.EnablePaper(true);
    m_data.EnablePrinter(true);

    auto* paperBox = new wxStaticBoxSizer(wxVERTICAL, this, LoadResString(64601));
    auto* paperGrid = new wxFlexGridSizer(2, wxSize(FromDIP(8), FromDIP(4)));
    paperGrid->AddGrowableCol(1);
    m_paper = new wxChoice(paperBox->GetStaticBox(), IDC_PAPER_SIZE);
    for (size_t i = 0; i < wxThePrintPaperDatabase->GetCount(); ++i)
        m_paper->Append(wxThePrintPaperDatabase->Item(i)->GetName());
    // The toolkit picks the tray itself.
    auto* source = new wxChoice(paperBox->GetStaticBox(), IDC_PAPER_SOURCE);
    source->Append(LoadResString(64602));
    source->SetSelection(0);
    source->Disable();
    paperGrid->Add(new wxStaticText(paperBox->GetStaticBox(), wxID_ANY, LoadResString(64603)), wxSizerFlags().CenterVertical());
    paperGrid->Add(m_paper, wxSizerFlags().Expand());
    paperGrid->Add(new wxStaticText(paperBox->GetStaticBox(), wxID_ANY, LoadResString(64604)), wxSizerFlags().CenterVertical());
    paperGrid->Add(source, wxSizerFlags().Expand());
    paperBox->Add(paperGrid, wxSizerFlags().Expand().Border());

    auto* orientationBox = new wxStaticBoxSizer(wxVERTICAL, this, LoadResString(64605));
    m_portrait = new wxRadioButton(orientationBox->GetStaticBox(), IDC_PORTRAIT, LoadResString(64606), wxDefaultPosition,
                                   wxDefaultSize, wxRB_GROUP);
    m_landscape = new wxRadioButton(orientationBox->GetStaticBox(), IDC_LANDSCAPE, LoadResString(64607));
    orientationBox->Add(m_portrait, wxSizerFlags().Border());
    orientationBox->Add(m_landscape, wxSizerFlags().Border());

    auto* marginBox = new wxStaticBoxSizer(wxVERTICAL, this, LoadResString(64608));
    auto* marginGrid = new wxFlexGridSizer(4, wxSize(FromDIP(8), FromDIP(4)));
    const int labels[] = {64609, 64610, 64611, 64612};
    const int ids[] = {IDC_MARGIN_LEFT, IDC_MARGIN_TOP, IDC_MARGIN_RIGHT, IDC_MARGIN_BOTTOM};
    for (size_t i = 0; i < 4; ++i) {
        m_marginCtrls[i] = new wxTextCtrl(marginBox->GetStaticBox(), ids[i]);
        marginGrid->Add(new wxStaticText(marginBox->GetStaticBox(), wxID_ANY, LoadResString(labels[i])),
                        wxSizerFlags().CenterVertical());
        marginGrid->Add(m_marginCtrls[i]);
    }
    marginBox->Add(marginGrid, wxSizerFlags().Border());

    auto* formatBox = new wxStaticBoxSizer(wxVERTICAL, this, LoadResString(64613));
    const int formats[] = {64614, 64615, 64616};
    for (int i = 0; i < 3; ++i) {
        m_formats[static_cast<size_t>(i)] =
            new wxRadioButton(formatBox->GetStaticBox(), IDC_FORMAT_FULL + i, LoadResString(formats[i]), wxDefaultPosition,
                              wxDefaultSize, i == 0 ? wxRB_GROUP : 0);
        formatBox->Add(m_formats[static_cast<size_t>(i)], wxSizerFlags().Border(wxLEFT | wxRIGHT | wxTOP));
    }
    m_expand = new wxCheckBox(formatBox->GetStaticBox(), IDC_EXPAND_COLLAPSED, LoadResString(64617));
    formatBox->Add(m_expand, wxSizerFlags().Border());

    auto* printer = new wxButton(this, IDC_PRINTER, LoadResString(64618));
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(printer);
    buttons->AddStretchSpacer();
    buttons->Add(new wxButton(this, wxID_OK, LoadResString(64619)), wxSizerFlags().Border(wxRIGHT));
    buttons->Add(new wxButton(this, wxID_CANCEL, LoadResString(64620)));

    auto* middle = new wxBoxSizer(wxHORIZONTAL);
    middle->Add(orientationBox, wxSizerFlags().Expand().Border(wxRIGHT));
    middle->Add(marginBox, wxSizerFlags(1).Expand());
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(paperBox, wxSizerFlags().Expand().Border());
    top->Add(middle, wxSizerFlags().Expand().Border(wxLEFT | wxRIGHT));
    top->Add(formatBox, wxSizerFlags().Expand().Border());
    top->Add(buttons, wxSizerFlags().Expand().Border());
    SetSizerAndFit(top);

    printer->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnPrinter(); });
}

wxString CCustomPageSetupDlg::FormatMargin(int thousandths)
{
    wxString text = wxString::FromCDouble(thousandths / 1000.0, 2);
    if (text.Contains(".")) {
        while (text.EndsWith("0"))
            text.RemoveLast();
        if (text.EndsWith("."))
            text.RemoveLast();
    }
    return text;
}

bool CCustomPageSetupDlg::ParseMargin(const wxString& text, int& thousandths)
{
    wxString t = text;
    t.Trim(true).Trim(false);
    t.Replace(",", ".");
    double inches = 0;
    if (t.empty() || !t.ToCDouble(&inches) || !std::isfinite(inches) || inches < 0 || inches > 100)
        return false;
    thousandths = static_cast<int>(std::lround(inches * 1000.0));
    return true;
}

void CCustomPageSetupDlg::ShowPrintData()
{
    const wxPrintData& print = m_data.GetPrintData();
    const wxPrintPaperType* paper = wxThePrintPaperDatabase->FindPaperType(print.GetPaperId());
    const int index = paper ? m_paper->FindString(paper->GetName()) : wxNOT_FOUND;
    m_paper->SetSelection(index != wxNOT_FOUND ? index
                                               : m_paper->FindString(wxThePrintPaperDatabase->ConvertIdToName(
                                                     wxPAPER_LETTER)));
    m_landscape->SetValue(print.GetOrientation() == wxLANDSCAPE);
    m_portrait->SetValue(print.GetOrientation() != wxLANDSCAPE);
}

bool CCustomPageSetupDlg::TransferDataToWindow()
{
    ShowPrintData();
    for (size_t i = 0; i < 4; ++i) {
        m_shownMargins[i] = FormatMargin(m_margins[i]);
        m_marginCtrls[i]->ChangeValue(m_shownMargins[i]);
    }
    const int format = m_nPrintFormat >= 0 && m_nPrintFormat <= 2 ? m_nPrintFormat : 0;
    m_formats[static_cast<size_t>(format)]->SetValue(true);
    m_expand->SetValue(m_bExpandCollapsed);
    return true;
}

bool CCustomPageSetupDlg::TransferDataFromWindow()
{
    std::array<int, 4> margins = m_margins;
    for (size_t i = 0; i < 4; ++i) {
        const wxString text = m_marginCtrls[i]->GetValue();
        // Untouched, the stored value stays exactly as it was (the text is rounded).
        if (text == m_shownMargins[i])
            continue;
        if (!ParseMargin(text, margins[i])) {
            m_marginCtrls[i]->SetFocus();
            m_marginCtrls[i]->SelectAll();
            wxBell();
            return false;
        }
    }
    m_margins = margins;
    m_data.SetMarginTopLeft(wxPoint(ThousandthsToMm(m_margins[0]), ThousandthsToMm(m_margins[1])));
    m_data.SetMarginBottomRight(wxPoint(ThousandthsToMm(m_margins[2]), ThousandthsToMm(m_margins[3])));

    wxPrintData& print = m_data.GetPrintData();
    if (m_paper->GetSelection() != wxNOT_FOUND) {
        const wxPrintPaperType* paper = wxThePrintPaperDatabase->FindPaperType(m_paper->GetStringSelection());
        if (paper) {
            print.SetPaperId(paper->GetId());
            m_data.SetPaperId(paper->GetId());
            m_data.SetPaperSize(paper->GetSize() / 10);
        }
    }
    print.SetOrientation(m_landscape->GetValue() ? wxLANDSCAPE : wxPORTRAIT);
    for (int i = 0; i < 3; ++i)
        if (m_formats[static_cast<size_t>(i)]->GetValue())
            m_nPrintFormat = i;
    m_bExpandCollapsed = m_expand->GetValue();
    return true;
}

void CCustomPageSetupDlg::OnPrinter()
{
    wxPrintDialogData printData(m_data.GetPrintData());
    wxPrintDialog dialog(this, &printData);
    if (dialog.ShowModal() != wxID_OK)
        return;
    m_data.SetPrintData(dialog.GetPrintDialogData().GetPrintData());
    ShowPrintData();
}

int CCustomPageSetupDlg::DoModal()
{
    CentreOnParent();
    return ShowModal() == wxID_OK ? wxID_OK : wxID_CANCEL;
}

// ---------------------------------------------------------------- CAcroAXDocShim

wxPrintData& GetApplicationPrintData()
{
    static wxPrintData data;
    return data;
}

void SetPdfPageViewFactory(PdfPageViewFactory factory)
{
    Factory() = std::move(factory);
}

bool CAcroAXDocShim::Create(const wxString& windowName, long style, const wxRect& rect, wxWindow* parent,
                            wxWindowID id, const wxString& path)
{
    if (!Factory() || !parent)
        return false;
    {
        CPdfDocument probe;
        if (!probe.Open(path))
            return false;
    }
    // The view is made first, so that a view that fails leaves no host behind.
    wxWindow* view = Factory()(parent, path, wxRect(wxPoint(0, 0), rect.GetSize()));
    if (!view)
        return false;
    if (!wxWindow::Create(parent, id, rect.GetPosition(), rect.GetSize(), style, windowName)) {
        view->Destroy();
        return false;
    }
    view->Reparent(this);
    view->SetSize(GetClientSize());
    m_view = view;
    Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
        if (m_view)
            m_view->SetSize(GetClientSize());
        event.Skip();
    });
    return true;
}
