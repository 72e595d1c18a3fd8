/*
 * Builds a settings page with two folder boxes, a checkable list of Bible versions and a line that
 * counts the checked rows. The browse and refresh buttons do no work here: each posts a message to
 * the owner window, and results come back through the setters and ShowVersions. The folder texts
 * live in the text boxes themselves, while the list keeps its paths in m_rowPaths, reached through
 * each row's item data. The count line needs a version list, so it stays as it is until one has
 * been given.
 */
#include "app/gui/BibleLibraryPage.h"

#include "app/gui/SettingsStrings.h"
#include "base/CommandIds.h"
#include "base/GlobalHelpers.h"
#include "controls/ControlRules.h"
#include "decks/BibleVersions.h"

#include <wx/button.h>
#include <wx/listctrl.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

// The total goes in first and the available count second, so the resource string must keep its two
// integer placeholders in that order. With 12 and 3, the 12 fills the library count and the 3 the
// available count.
wxString FormatBibleCount(int total, int available)
{
    wxString format = LoadResString(IDS_BIBLE_COUNT);
    return wxString::Format(format, total, available);
}

CPageSettingsBibles::CPageSettingsBibles(wxWindow* parent) : CSettingsPage(IDD_BIBLE_LIBRARY_PAGE, parent)
{
    const int gap = FromDIP(6);
    auto* grid = new wxFlexGridSizer(3, gap, gap);
    grid->AddGrowableCol(1);
    m_folder = new wxTextCtrl(this, SettingsControlId(IDC_BIBLES_FOLDER));
    m_bookBacks = new wxTextCtrl(this, SettingsControlId(IDC_BIBLES_BOOKBACKS));
    auto* folderBrowse = new wxButton(this, SettingsControlId(IDC_BIBLES_FOLDER_BROWSE), "...", wxDefaultPosition,
                                      wxDefaultSize, wxBU_EXACTFIT);
    auto* bookBackBrowse = new wxButton(this, SettingsControlId(IDC_BIBLES_BOOKBACKS_BROWSE), "...", wxDefaultPosition,
                                        wxDefaultSize, wxBU_EXACTFIT);
    folderBrowse->SetToolTip(LoadResString(IDS_SELECT_BIBLE_FOLDER_TIP));
    bookBackBrowse->SetToolTip(LoadResString(IDS_INSTALL_BOOKBACKS_TIP));
    grid->Add(new wxStaticText(this, wxID_ANY, LoadResString(IDS_LABEL_LIBRARY_FOLDER)), wxSizerFlags().CenterVertical());
    grid->Add(m_folder, wxSizerFlags().Expand());
    grid->Add(folderBrowse);
    grid->Add(new wxStaticText(this, wxID_ANY, LoadResString(IDS_LABEL_BOOKBACKS_FOLDER)),
              wxSizerFlags().CenterVertical());
    grid->Add(m_bookBacks, wxSizerFlags().Expand());
    grid->Add(bookBackBrowse);

    m_list = new wxListCtrl(this, SettingsControlId(IDC_BIBLES_LIST), wxDefaultPosition, FromDIP(wxSize(-1, 160)),
                            wxLC_REPORT | wxLC_NO_HEADER | wxLC_SINGLE_SEL | wxLC_HRULES);
    m_list->EnableCheckBoxes();
    m_list->AppendColumn(wxString());
    m_count = new wxStaticText(this, SettingsControlId(IDC_BIBLES_COUNT), wxString());
    auto* refresh = new wxButton(this, SettingsControlId(IDC_BIBLES_REFRESH), LoadResString(IDS_LABEL_REFRESH));
    auto* info = new wxStaticText(this, SettingsControlId(IDC_BIBLES_INFO), LoadResString(IDS_BIBLE_PAGE_INFO));
    info->SetForegroundColour(*wxBLUE);
    info->Wrap(FromDIP(380));

    auto* countRow = new wxBoxSizer(wxHORIZONTAL);
    countRow->Add(m_count, wxSizerFlags(1).CenterVertical());
    countRow->Add(refresh);

    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(grid, wxSizerFlags().Expand().Border(wxALL, gap));
    sizer->Add(m_list, wxSizerFlags(1).Expand().Border(wxLEFT | wxRIGHT, gap));
    sizer->Add(countRow, wxSizerFlags().Expand().Border(wxALL, gap));
    sizer->Add(info, wxSizerFlags().Expand().Border(wxLEFT | wxRIGHT | wxBOTTOM, gap));
    SetSizer(sizer);

    // The three buttons only post a message, so the handler returns before the owner acts on the
    // request.
    folderBrowse->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        PostMessageEvent(GetOwnerWindow(), EVT_CHOOSE_BIBLE_FOLDER, ID_CHOOSE_BIBLE_FOLDER_MESSAGE);
    });
    bookBackBrowse->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        PostMessageEvent(GetOwnerWindow(), EVT_CHOOSE_BOOKBACK_FOLDER, ID_CHOOSE_BOOKBACK_FOLDER_MESSAGE);
    });
    refresh->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        PostMessageEvent(GetOwnerWindow(), EVT_REFRESH_BIBLE_LIST, ID_REFRESH_BIBLE_LIST_MESSAGE);
    });
    m_list->Bind(wxEVT_LIST_ITEM_CHECKED, &CPageSettingsBibles::OnListCheck, this);
    m_list->Bind(wxEVT_LIST_ITEM_UNCHECKED, &CPageSettingsBibles::OnListCheck, this);
    m_folder->Bind(wxEVT_TEXT, &CPageSettingsBibles::OnFolderText, this);
    m_bookBacks->Bind(wxEVT_TEXT, &CPageSettingsBibles::OnFolderText, this);
}

void CPageSettingsBibles::SetFolders(const wxString& bibleFolder, const wxString& bookBackFolder)
{
    SetBibleFolderText(bibleFolder);
    SetBookBackFolderText(bookBackFolder);
}

// ChangeValue sends no text event, so OnFolderText does not run and mark the box as typed into.
// DiscardEdits must come before the tip is updated, because UpdateFolderTip gives no tip to a
// modified box.
void CPageSettingsBibles::SetBibleFolderText(const wxString& folder)
{
    m_folder->ChangeValue(folder);
    m_folder->DiscardEdits();
    UpdateFolderTip(m_folder);
}

void CPageSettingsBibles::SetBookBackFolderText(const wxString& folder)
{
    m_bookBacks->ChangeValue(folder);
    m_bookBacks->DiscardEdits();
    UpdateFolderTip(m_bookBacks);
}

wxString CPageSettingsBibles::GetBibleFolderText() const
{
    return m_folder->GetValue();
}

wxString CPageSettingsBibles::GetBookBackFolderText() const
{
    return m_bookBacks->GetValue();
}

void CPageSettingsBibles::UpdateFolderTip(wxTextCtrl* edit)
{
    // A box the user typed into shows no tip: it would show the text as it was loaded.
    if (edit->IsModified() || edit->GetValue().empty())
        edit->UnsetToolTip();
    else
        edit->SetToolTip(CutTooltipText(wxString::Format(LoadResString(IDS_FOLDER_TIP), edit->GetValue())));
}

// Runs for typing in either box; the event's source tells which one. The box is marked dirty first
// so that UpdateFolderTip removes the tip of the loaded text. Skip lets other handlers see the
// event too.
void CPageSettingsBibles::OnFolderText(wxCommandEvent& event)
{
    if (auto* edit = dynamic_cast<wxTextCtrl*>(event.GetEventObject())) {
        edit->MarkDirty();
        UpdateFolderTip(edit);
    }
    event.Skip();
}

// Replaces all rows. The page keeps a pointer to the passed array, not a copy, so the caller must
// keep it alive or replace it through SetVersionList.
void CPageSettingsBibles::ShowVersions(const CBibleDescArray& versions)
{
    m_list->DeleteAllItems();
    m_rowPaths.clear();
    int widest = 0;
    for (const CBibleDesc& desc : versions) {
        const long row = m_list->InsertItem(m_list->GetItemCount(), desc.name);
        // The item data is the index the path is about to get in m_rowPaths, so it must be set
        // before the push_back below.
        m_list->SetItemData(row, static_cast<long>(m_rowPaths.size()));
        m_rowPaths.push_back(desc.path);
        m_list->CheckItem(row, desc.available != 0);
        widest = std::max(widest, m_list->GetTextExtent(desc.name).GetWidth());
    }
    // The column fills the list unless a name needs more room. With 383 pixels left after the
    // arrow width, a widest name of 300 gives 383, and one of 500 gives 520 and a horizontal
    // scroll.
    const int clientWidth = m_list->GetClientSize().GetWidth() - wxSystemSettings::GetMetric(wxSYS_HSCROLL_ARROW_X, m_list);
    m_list->SetColumnWidth(0, std::max(clientWidth, widest + 20));
    m_versions = &versions;
    UpdateCountLine();
}

int CPageSettingsBibles::GetRowCount() const
{
    return m_list->GetItemCount();
}

// Goes through the item data rather than the row number, and gives an empty string when that index
// lies outside m_rowPaths.
wxString CPageSettingsBibles::GetRowPath(int row) const
{
    const long index = m_list->GetItemData(row);
    return index >= 0 && static_cast<size_t>(index) < m_rowPaths.size() ? m_rowPaths[static_cast<size_t>(index)]
                                                                       : wxString();
}

bool CPageSettingsBibles::IsRowChecked(int row) const
{
    return m_list->IsItemChecked(row);
}

// The total is the size of the version list and the second number comes from the check boxes, so a
// list of 12 with 3 rows ticked shows 12 and 3.
void CPageSettingsBibles::UpdateCountLine()
{
    if (!m_versions)
        return;
    int checked = 0;
    for (int row = 0; row < m_list->GetItemCount(); ++row)
        if (m_list->IsItemChecked(row))
            ++checked;
    m_count->SetLabel(FormatBibleCount(static_cast<int>(m_versions->size()), checked));
}

void CPageSettingsBibles::OnListCheck(wxListEvent& event)
{
    UpdateCountLine();
    event.Skip();
}
