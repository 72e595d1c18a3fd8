/*
 * Shows two modal dialogs over the media type queries. The first lists the GStreamer elements that
 * take the video format chosen in its drop-down and refills the list whenever the choice changes.
 * Its button opens the second, where the user picks a file and reads the major and minor type
 * found for it. Neither dialog keeps query results beyond what its controls display. Text passes
 * between wxString and the queries' std::string as UTF-8.
 */
#include "modules/clipscan/gui/VideoFiltersDialog.h"

#include "modules/clipscan/MediaTypes.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/filedlg.h>
#include <wx/listctrl.h>
#include <wx/generic/msgdlgg.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include <algorithm>
#include <unistd.h>

// Builds the controls, fills them, and only then binds the handlers. The child windows belong to
// the dialog and are destroyed with it, so the raw pointers need no delete.
CVideoFiltersDialog::CVideoFiltersDialog(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, "Codecs and Filters", wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER)
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    m_subtypes = new wxChoice(this, IDC_CLIPSCAN_SUBTYPES);
    row->Add(m_subtypes, 1, wxALIGN_CENTER_VERTICAL | wxRIGHT, 8);
    row->Add(new wxButton(this, IDC_CLIPSCAN_CHECK_FILE, "Check Media File..."), 0);
    top->Add(row, 0, wxEXPAND | wxALL, 8);
    m_list = new wxListView(this, IDC_CLIPSCAN_FILTERS, wxDefaultPosition, wxSize(900, 320),
                            wxLC_REPORT | wxBORDER_SUNKEN);
    top->Add(m_list, 1, wxEXPAND | wxLEFT | wxRIGHT, 8);
    top->Add(CreateStdDialogButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxALL, 8);
    SetSizerAndFit(top);

    // Has to run before the first refresh, which reads the selection made here. The columns must
    // exist by then too, as the rows are filled by column number.
    FillSubtypeCombo();
    const std::pair<const char*, int> columns[] = {{"Type", 50},  {"Format", 85}, {"Name", 200},
                                                   {"ID", 250},   {"Merit", 120}, {"Driver File", 300}};
    for (const auto& [title, width] : columns)
        m_list->AppendColumn(title, wxLIST_FORMAT_LEFT, width);
    // Called directly because setting a selection in code sends no wxEVT_CHOICE.
    RefreshFilterList();

    m_subtypes->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { RefreshFilterList(); });
    // The button's event travels up to its parent, so it is caught on the dialog and picked out by
    // id.
    Bind(wxEVT_BUTTON, &CVideoFiltersDialog::OnCheckMediaFile, this, IDC_CLIPSCAN_CHECK_FILE);
}

void CVideoFiltersDialog::FillSubtypeCombo()
{
    // A sorted list: "<Don't care>" leads (its bracket sorts before any letter or digit),
    // then the format names in alphabetical order, case aside.
    std::vector<wxString> names;
    for (const std::string& name : VideoSubtypeNames())
        names.push_back(wxString::FromUTF8(name));
    // Ignoring case puts "Apple QuickTime" before "ARGB32"; a plain comparison would reverse them,
    // since capital R sorts before small p. The sort works on the local copy because the source
    // list is shared and const.
    std::sort(names.begin(), names.end(), [](const wxString& a, const wxString& b) { return a.CmpNoCase(b) < 0; });
    m_subtypes->Clear();
    // The control has no sort style, so entries stay in the order they are appended and this one
    // keeps index 0.
    m_subtypes->Append("<Don't care>");
    for (const wxString& name : names)
        m_subtypes->Append(name);
    m_subtypes->SetSelection(0);
}

// Rebuilds the whole list from the current choice: display name to caps text to matching elements.
void CVideoFiltersDialog::RefreshFilterList()
{
    m_list->DeleteAllItems();
    const int selected = m_subtypes->GetSelection();
    // With nothing selected the name is empty, SubtypeCaps has no entry for it, and the list stays
    // empty.
    const std::string name = selected < 0 ? std::string() : std::string(m_subtypes->GetString(selected).utf8_str());
    long index = 0;
    for (const FilterRow& row : FindVideoFilters(SubtypeCaps(name))) {
        // InsertItem creates the row, so it must precede the SetItem calls, which only fill cells
        // of an existing row.
        m_list->InsertItem(index, "Type");
        m_list->SetItem(index, 2, wxString::FromUTF8(row.name));
        m_list->SetItem(index, 3, wxString::FromUTF8(row.id));
        m_list->SetItem(index, 4, wxString::FromUTF8(row.merit));
        m_list->SetItem(index, 5, wxString::FromUTF8(row.file));
        ++index;
    }
    // An empty result has no row 0 to select.
    if (index > 0) {
        m_list->Select(0);
        m_list->Focus(0);
    }
}

// The return value of ShowModal is not used, so OK and Cancel have the same effect.
void CVideoFiltersDialog::OnCheckMediaFile(wxCommandEvent&)
{
    CCheckMediaTypeDialog check(this);
    check.ShowModal();
}

CCheckMediaTypeDialog::CCheckMediaTypeDialog(wxWindow* parent) : wxDialog(parent, wxID_ANY, "Check Media Type")
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(new wxButton(this, IDC_CLIPSCAN_BROWSE, "Browse..."), 0, wxALL, 8);
    auto* grid = new wxFlexGridSizer(2, 8, 8);
    // Lets the text fields, not the labels, take up extra width.
    grid->AddGrowableCol(1);
    m_major = new wxTextCtrl(this, IDC_CLIPSCAN_MAJOR, wxString(), wxDefaultPosition, wxSize(300, -1), wxTE_READONLY);
    m_minor = new wxTextCtrl(this, IDC_CLIPSCAN_MINOR, wxString(), wxDefaultPosition, wxSize(300, -1), wxTE_READONLY);
    grid->Add(new wxStaticText(this, wxID_ANY, "Major Type:"), 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(m_major, 1, wxEXPAND);
    grid->Add(new wxStaticText(this, wxID_ANY, "Minor Type:"), 0, wxALIGN_CENTER_VERTICAL);
    grid->Add(m_minor, 1, wxEXPAND);
    top->Add(grid, 0, wxEXPAND | wxLEFT | wxRIGHT, 8);
    top->Add(CreateStdDialogButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxALL, 8);
    SetSizerAndFit(top);
    Bind(wxEVT_BUTTON, &CCheckMediaTypeDialog::OnBrowse, this, IDC_CLIPSCAN_BROWSE);
}

// Returns what is on display: empty before the first check, "NULL" after a file that could not be
// opened.
wxString CCheckMediaTypeDialog::MajorText() const
{
    return m_major->GetValue();
}

wxString CCheckMediaTypeDialog::MinorText() const
{
    return m_minor->GetValue();
}

void CCheckMediaTypeDialog::OnBrowse(wxCommandEvent&)
{
    wxFileDialog open(this, wxFileSelectorPromptStr, wxString(), wxString(), "All files (*.*)|*",
                      wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    // Cancelling leaves the result of the previous check in place.
    if (open.ShowModal() != wxID_OK)
        return;
    CheckFile(open.GetPath());
}

void CCheckMediaTypeDialog::CheckFile(const wxString& path)
{
    // Written first so that the early return below leaves "NULL" rather than the previous file's
    // types. ChangeValue, unlike SetValue, sends no text event.
    m_major->ChangeValue("NULL");
    m_minor->ChangeValue("NULL");
    wxBusyCursor wait;
    const FileMediaType type = FindFileMediaType(std::string(path.utf8_str()));
    // Covers every case in which FindFileMediaType gives up before opening the file. The hr value
    // in the message is fixed and does not vary with the cause.
    if (!type.opened) {
        wxGenericMessageDialog box(
            this, wxString::Format("Failed to add the source filter to the graph!  hr=0x%x\r\n\r\nFilename: %s",
                                   0x80070002u, path),
            "Failed to open file", wxOK | wxICON_ERROR);
        box.ShowModal();
        return;
    }
    // A file that opened but was not recognised shows "Unknown" here, which sets it apart from the
    // "NULL" of a failed open.
    m_major->ChangeValue(wxString::FromUTF8(type.majorName));
    m_minor->ChangeValue(wxString::FromUTF8(type.minorName));
}
