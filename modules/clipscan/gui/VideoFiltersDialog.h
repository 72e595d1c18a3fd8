// The library's two dialogs: "Codecs and Filters" lists the elements that take video of
// a chosen format; "Check Media Type" tells what a chosen file holds.
#pragma once

#include <wx/dialog.h>

class wxChoice;
class wxListView;
class wxTextCtrl;

enum {
    IDC_CLIPSCAN_FILTERS = 7000,
    IDC_CLIPSCAN_SUBTYPES = 7001,
    IDC_CLIPSCAN_CHECK_FILE = 7002,
    IDC_CLIPSCAN_BROWSE = 7004,
    IDC_CLIPSCAN_MAJOR = 7005,
    IDC_CLIPSCAN_MINOR = 7006,
};

class CVideoFiltersDialog : public wxDialog {
public:
    explicit CVideoFiltersDialog(wxWindow* parent = nullptr);

    void RefreshFilterList();
    void OnCheckMediaFile(wxCommandEvent& event);
    wxChoice* Subtypes() const { return m_subtypes; }
    wxListView* Filters() const { return m_list; }

private:
    void FillSubtypeCombo();

    wxChoice* m_subtypes = nullptr;
    wxListView* m_list = nullptr;
};

class CCheckMediaTypeDialog : public wxDialog {
public:
    explicit CCheckMediaTypeDialog(wxWindow* parent = nullptr);

    // Shows the types of the file (the Browse button asks for one first).
    void CheckFile(const wxString& path);
    void OnBrowse(wxCommandEvent& event);
    wxString MajorText() const;
    wxString MinorText() const;

private:
    wxTextCtrl* m_major = nullptr;
    wxTextCtrl* m_minor = nullptr;
};
