// "Import Song Results": the songs an import or export took, those left out because of
// their copyright mark and those skipped as duplicates, from the run's result lists.
#pragma once

#include "platform/gui/DialogOwner.h"

#include <wx/dialog.h>

class CIconButton;
class CImportExportEngine;
class wxListCtrl;
class wxStaticText;

class CImpexResult : public COwnerPlaced<wxDialog> {
public:
    enum : int {
        IDD = 410, IDC_SKIPPED_TEXT = 1075, IDC_SELECTED = 1101, IDC_IMPEXED = 1102, IDC_MAIN_LIST = 1103,
        IDC_UNABLE = 1104, IDC_WHY_UNABLE = 1105, IDC_RESTRICTED_LIST = 1106, IDC_SKIPPED_LIST = 1107,
    };

    CImpexResult(const CImportExportEngine& engine, wxWindow* parent = nullptr);

    wxListCtrl* GetMainList() const { return m_main; }
    wxListCtrl* GetRestrictedList() const { return m_restricted; }
    wxListCtrl* GetSkippedList() const { return m_skipped; }
    wxString GetStaticText(int id) const;

private:
    const CImportExportEngine& m_engine;
    CIconButton* m_close = nullptr;
    wxListCtrl* m_restricted = nullptr;
    wxListCtrl* m_skipped = nullptr;
    wxListCtrl* m_main = nullptr;
};

// The fields of a result line: up to the first tab, up to the next, and the rest.
void SplitResultLine(const wxString& line, wxString& first, wxString& second, wxString& third);
