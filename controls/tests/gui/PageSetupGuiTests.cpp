// The page set-up dialog driven through its controls, and the PDF host.
#include "GuiTestHelpers.h"

#include "controls/gui/PageSetupDlg.h"

#include <gtest/gtest.h>

#include <cairo-pdf.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/ffile.h>
#include <wx/filename.h>
#include <wx/paper.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>

namespace {

template <class T>
T* Item(wxWindow* dialog, int id)
{
    return dynamic_cast<T*>(dialog->FindWindow(id));
}

// Runs the dialog; `drive` changes its controls, then OK (or Cancel) is pressed.
int RunDriven(CCustomPageSetupDlg& dialog, std::function<void()> drive, int button = wxID_OK)
{
    wxTheApp->CallAfter([&] {
        PumpUntil([&] { return dialog.IsModal(); });
        drive();
        wxCommandEvent click(wxEVT_BUTTON, button);
        click.SetEventObject(dialog.FindWindow(button));
        dialog.FindWindow(button)->ProcessWindowEvent(click);
        // A refused OK leaves the dialog up: cancel it.
        if (dialog.IsModal())
            dialog.EndModal(wxID_CANCEL);
    });
    return dialog.DoModal();
}

} // namespace

TEST(PageSetup, FirstFormatUnlessTheCallerSetsAnother)
{
    CCustomPageSetupDlg fresh(0, nullptr);
    EXPECT_EQ(RunDriven(fresh, [&] {
        EXPECT_TRUE(Item<wxRadioButton>(&fresh, CCustomPageSetupDlg::IDC_FORMAT_FULL)->GetValue());
        EXPECT_FALSE(Item<wxCheckBox>(&fresh, CCustomPageSetupDlg::IDC_EXPAND_COLLAPSED)->GetValue());
    }), wxID_OK);
    EXPECT_EQ(fresh.m_nPrintFormat, 0);

    CCustomPageSetupDlg set(0, nullptr);
    set.m_nPrintFormat = 2;
    set.m_bExpandCollapsed = true;
    EXPECT_EQ(RunDriven(set, [&] {
        EXPECT_TRUE(Item<wxRadioButton>(&set, CCustomPageSetupDlg::IDC_FORMAT_THUMBNAILS)->GetValue());
        EXPECT_TRUE(Item<wxCheckBox>(&set, CCustomPageSetupDlg::IDC_EXPAND_COLLAPSED)->GetValue());
        Item<wxRadioButton>(&set, CCustomPageSetupDlg::IDC_FORMAT_COMPACT)->SetValue(true);
        Item<wxCheckBox>(&set, CCustomPageSetupDlg::IDC_EXPAND_COLLAPSED)->SetValue(false);
    }), wxID_OK);
    EXPECT_EQ(set.m_nPrintFormat, 1);
    EXPECT_FALSE(set.m_bExpandCollapsed);
}

TEST(PageSetup, UnchangedMarginsKeepTheirStoredValuesExactly)
{
    CCustomPageSetupDlg dialog(0, nullptr);
    dialog.SetMarginsThousandths({1234, 1000, 750, 333});
    EXPECT_EQ(RunDriven(dialog, [&] {
        EXPECT_EQ(Item<wxTextCtrl>(&dialog, CCustomPageSetupDlg::IDC_MARGIN_LEFT)->GetValue(), "1.23");
        EXPECT_EQ(Item<wxTextCtrl>(&dialog, CCustomPageSetupDlg::IDC_MARGIN_TOP)->GetValue(), "1");
        EXPECT_EQ(Item<wxTextCtrl>(&dialog, CCustomPageSetupDlg::IDC_MARGIN_RIGHT)->GetValue(), "0.75");
        // Typed with a decimal comma.
        Item<wxTextCtrl>(&dialog, CCustomPageSetupDlg::IDC_MARGIN_BOTTOM)->ChangeValue("0,5");
    }), wxID_OK);
    EXPECT_EQ(dialog.GetMarginsThousandths(), (std::array<int, 4>{1234, 1000, 750, 500}));
    EXPECT_EQ(dialog.GetPageSetupData().GetMarginTopLeft(), wxPoint(31, 25));
    EXPECT_EQ(dialog.GetPageSetupData().GetMarginBottomRight(), wxPoint(19, 13));

    // A text that is no margin keeps the dialog open and the stored values.
    CCustomPageSetupDlg bad(0, nullptr);
    bad.SetMarginsThousandths({1234, 1000, 750, 333});
    EXPECT_EQ(RunDriven(bad, [&] {
        Item<wxTextCtrl>(&bad, CCustomPageSetupDlg::IDC_MARGIN_LEFT)->ChangeValue("wide");
    }), wxID_CANCEL);
    EXPECT_EQ(bad.GetMarginsThousandths(), (std::array<int, 4>{1234, 1000, 750, 333}));

    struct Case {
        const char* text;
        bool ok;
        int value;
    };
    const Case cases[] = {{"1", true, 1000}, {" 0.5 ", true, 500}, {"0,125", true, 125}, {"-1", false, 0},
                          {"", false, 0},    {"1e400", false, 0},  {"2x", false, 0}};
    for (const Case& c : cases) {
        int value = 0;
        EXPECT_EQ(CCustomPageSetupDlg::ParseMargin(c.text, value), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(value, c.value) << c.text;
        }
    }
}

TEST(PageSetup, PaperAndOrientationComeFromAndGoBackToThePrintData)
{
    CCustomPageSetupDlg dialog(0, nullptr);
    dialog.GetPageSetupData().GetPrintData().SetPaperId(wxPAPER_A4);
    dialog.GetPageSetupData().GetPrintData().SetOrientation(wxLANDSCAPE);
    EXPECT_EQ(RunDriven(dialog, [&] {
        auto* paper = Item<wxChoice>(&dialog, CCustomPageSetupDlg::IDC_PAPER_SIZE);
        EXPECT_EQ(paper->GetStringSelection(), wxThePrintPaperDatabase->ConvertIdToName(wxPAPER_A4));
        EXPECT_TRUE(Item<wxRadioButton>(&dialog, CCustomPageSetupDlg::IDC_LANDSCAPE)->GetValue());
        paper->SetStringSelection(wxThePrintPaperDatabase->ConvertIdToName(wxPAPER_LEGAL));
        Item<wxRadioButton>(&dialog, CCustomPageSetupDlg::IDC_PORTRAIT)->SetValue(true);
    }), wxID_OK);
    EXPECT_EQ(dialog.GetPageSetupData().GetPrintData().GetPaperId(), wxPAPER_LEGAL);
    EXPECT_EQ(dialog.GetPageSetupData().GetPrintData().GetOrientation(), wxPORTRAIT);

    // Cancel changes nothing.
    CCustomPageSetupDlg cancelled(0, nullptr);
    cancelled.m_nPrintFormat = 1;
    EXPECT_EQ(RunDriven(cancelled, [&] {
        Item<wxRadioButton>(&cancelled, CCustomPageSetupDlg::IDC_FORMAT_FULL)->SetValue(true);
    }, wxID_CANCEL), wxID_CANCEL);
    EXPECT_EQ(cancelled.m_nPrintFormat, 1);
}

TEST(PdfHost, CreateFailsWithoutAViewOrForAFileTheRendererCannotOpen)
{
    const wxString folder = wxFileName::CreateTempFileName(wxGetHomeDir() + "/pdf");
    wxRemoveFile(folder);
    ASSERT_TRUE(wxFileName::Mkdir(folder));
    const wxString pdf = folder + "/one.pdf";
    {
        cairo_surface_t* surface = cairo_pdf_surface_create(pdf.utf8_str(), 200, 100);
        cairo_t* cr = cairo_create(surface);
        cairo_rectangle(cr, 10, 10, 50, 50);
        cairo_fill(cr);
        cairo_show_page(cr);
        cairo_destroy(cr);
        cairo_surface_destroy(surface);
    }
    const wxString broken = folder + "/broken.pdf";
    wxFFile(broken, "w").Write("%PDF-1.4 this is not a document");

    CountingFrame frame;
    frame.Show();
    std::vector<wxString> made;
    {
        CAcroAXDocShim host;
        SetPdfPageViewFactory({});
        EXPECT_FALSE(host.Create("pdf", 0, wxRect(0, 0, 200, 100), &frame, 1, pdf));
    }
    SetPdfPageViewFactory([&](wxWindow* parent, const wxString& path, const wxRect& rect) -> wxWindow* {
        made.push_back(path);
        return new wxWindow(parent, wxID_ANY, rect.GetPosition(), rect.GetSize());
    });
    {
        CAcroAXDocShim host;
        EXPECT_FALSE(host.Create("pdf", 0, wxRect(0, 0, 200, 100), &frame, 1, broken));
        EXPECT_FALSE(host.Create("pdf", 0, wxRect(0, 0, 200, 100), &frame, 1, folder + "/missing.pdf"));
    }
    EXPECT_TRUE(made.empty());
    auto* host = new CAcroAXDocShim;
    ASSERT_TRUE(host->Create("pdf", 0, wxRect(0, 0, 200, 100), &frame, 1, pdf));
    EXPECT_EQ(made, std::vector<wxString>{pdf});
    ASSERT_NE(host->GetPageView(), nullptr);
    EXPECT_EQ(host->GetPageView()->GetParent(), host);
    host->SetSize(300, 150);
    EXPECT_EQ(host->GetPageView()->GetSize(), host->GetClientSize());
    SetPdfPageViewFactory({});
    wxFileName::Rmdir(folder, wxPATH_RMDIR_RECURSIVE);
}
