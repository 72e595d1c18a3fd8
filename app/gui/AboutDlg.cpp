#include "app/gui/AboutDlg.h"

#include "app/WebAddresses.h"
#include "base/GlobalHelpers.h"
#include "base/Globals.h"

#include <wx/button.h>
#include <wx/filename.h>
#include <wx/hyperlink.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

wxString FormatAboutVersion(const wxString& major, const wxString& minor, const wxString& build)
{
    wxString format = LoadResString(51965);
    if (format.empty())
        format = "Cantivo %d.%d build %d";
    // A part without a number, such as an empty one, shows as 0.
    long a = 0, b = 0, c = 0;
    major.ToLong(&a);
    minor.ToLong(&b);
    build.ToLong(&c);
    // %d takes an int while long can be wider, hence the casts. A format from the resources needs
    // the same three integer places, in the order major, minor, build.
    return wxString::Format(format, static_cast<int>(a), static_cast<int>(b), static_cast<int>(c));
}

CAboutDlg::CAboutDlg(wxWindow* parent, const wxString& programFolder, const wxString& user, const wxString& company,
                     const wxString& supportUrl)
    : CBaseDialog(IDD, parent, "About Cantivo", wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE)
{
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    // The build number is the part at index 3; the one at index 2 is not shown.
    auto* version = new wxStaticText(this, IDC_VERSION,
                                     FormatAboutVersion(ProgramVersionParts[0], ProgramVersionParts[1],
                                                        ProgramVersionParts[3]));
    version->SetFont(version->GetFont().Bold());
    sizer->Add(version, wxSizerFlags().Border(wxALL, FromDIP(10)));

    const wxString copyright = ReadCopyrightFile(wxFileName(programFolder, "copyright.txt").GetFullPath());
    auto* text = new wxTextCtrl(this, IDC_COPYRIGHT, copyright, wxDefaultPosition, FromDIP(wxSize(380, 120)),
                                wxTE_MULTILINE | wxTE_READONLY);
    text->SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));
    sizer->Add(text, wxSizerFlags(1).Expand().Border(wxLEFT | wxRIGHT, FromDIP(10)));

    if (!user.empty())
        sizer->Add(new wxStaticText(this, wxID_ANY, user), wxSizerFlags().Border(wxLEFT | wxRIGHT | wxTOP, FromDIP(10)));
    if (!company.empty())
        sizer->Add(new wxStaticText(this, wxID_ANY, company), wxSizerFlags().Border(wxLEFT | wxRIGHT, FromDIP(10)));
    sizer->Add(new wxHyperlinkCtrl(this, wxID_ANY, supportUrl, supportUrl),
               wxSizerFlags().Border(wxALL, FromDIP(10)));
    auto* ok = new wxButton(this, wxID_OK);
    ok->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { EndModal(wxID_OK); });
    sizer->Add(ok, wxSizerFlags().Right().Border(wxALL, FromDIP(10)));
    // Comes after the last control and font change, since the fit measures them; centring then
    // uses the final size.
    SetSizerAndFit(sizer);
    CentreOnParent();
    // The copyright text starts with the focus and a multi-line text keeps Escape for
    // itself; the box closes on it wherever the focus is.
    Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& event) {
        // EndModal is valid only while the dialog runs modally. Other keys are skipped on, or the
        // focused control would not receive them.
        if (event.GetKeyCode() == WXK_ESCAPE && IsModal())
            EndModal(wxID_OK);
        else
            event.Skip();
    });
}
