// The About box: the program's version and build, the copyright text of
// "copyright.txt" beside the program (or the built-in line), the registered user and
// company, and the maker's support page.
#pragma once

#include "controls/gui/BaseDialog.h"

class CAboutDlg : public CBaseDialog {
public:
    enum { IDD = 100, IDC_VERSION = 1308, IDC_COPYRIGHT = 1169 };

    // The version comes from the program's file version; the link opens supportUrl.
    CAboutDlg(wxWindow* parent, const wxString& programFolder, const wxString& user, const wxString& company,
              const wxString& supportUrl);
};

// "Cantivo 4.0 build 12" from the version parts.
wxString FormatAboutVersion(const wxString& major, const wxString& minor, const wxString& build);
