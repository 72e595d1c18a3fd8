#include "online/gui/SYViewPlayListDlg.h"

#include "base/GlobalHelpers.h"
#include "controls/gui/OtherListControls.h"
#include "online/SynchoraEngine.h"
#include "online/SynchoraFinderLists.h"

#include <wx/button.h>
#include <wx/sizer.h>

#include <exception>

namespace {

enum : unsigned { IDS_COLUMN_ID = 51811, IDS_COLUMN_TITLE = 51810, IDS_COLUMN_MODIFIED = 141,
                  IDS_VIEW_PLAYLIST_CAPTION = 68100 };

} // namespace

CSYViewPlayListDlg::CSYViewPlayListDlg(wxWindow* parent)
    : CBaseDialog(IDD_SY_VIEW_PLAYLIST, parent, LoadResString(IDS_VIEW_PLAYLIST_CAPTION), wxDefaultPosition,
                  wxDefaultSize, wxDEFAULT_DIALOG_STYLE)
{
    EscapeCancels();
    const int gap = FromDIP(7);
    m_list = new CSortedListCtrl(this, IDC_SY_PLAYLIST_LIST, wxDefaultPosition, FromDIP(wxSize(500, 250)),
                                 wxLC_REPORT);
    m_ok = new wxButton(this, wxID_OK);
    m_ok->SetDefault();
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->AddStretchSpacer();
    buttons->Add(m_ok);
    buttons->Add(new wxButton(this, wxID_CANCEL), wxSizerFlags().Border(wxLEFT, gap * 4));
    buttons->AddStretchSpacer();
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_list, wxSizerFlags(1).Expand().Border(wxALL, gap));
    sizer->Add(buttons, wxSizerFlags().Expand().Border(wxLEFT | wxRIGHT | wxBOTTOM, gap));
    SetSizerAndFit(sizer);

    m_ok->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnOK(); });
    Bind(
        wxEVT_BUTTON,
        [this](wxCommandEvent&) {
            DeleteRecords();
            EndModal(wxID_CANCEL);
        },
        wxID_CANCEL);
    m_list->Bind(wxEVT_LIST_ITEM_SELECTED, [this](wxListEvent& e) {
        e.Skip();
        UpdateOkButton();
    });
    m_list->Bind(wxEVT_LIST_ITEM_DESELECTED, [this](wxListEvent& e) {
        e.Skip();
        UpdateOkButton();
    });
    m_list->Bind(wxEVT_LEFT_UP, [this](wxMouseEvent& e) {
        e.Skip();
        CallAfter([this] { UpdateOkButton(); });
    });
}

CSYViewPlayListDlg::~CSYViewPlayListDlg()
{
    DeleteRecords();
}

int CSYViewPlayListDlg::DoModal()
{
    return ShowModal() == wxID_OK ? 1 : 2;
}

bool CSYViewPlayListDlg::OnInitDialog()
{
    CBaseDialog::OnInitDialog();
    m_list->InsertColumn(0, LoadResString(IDS_COLUMN_ID), wxLIST_FORMAT_LEFT, FromDIP(50));
    m_list->InsertColumn(1, LoadResString(IDS_COLUMN_TITLE), wxLIST_FORMAT_LEFT, FromDIP(280));
    m_list->InsertColumn(2, LoadResString(IDS_COLUMN_MODIFIED), wxLIST_FORMAT_RIGHT, FromDIP(140));
    m_list->Initialize(&CSYViewPlayListDlg::ComparePlaylists);
    CSynchoraPlayList record;
    record[CSynchoraPlayList::SavedPlaylistID].name = "PlaylistID";
    CSynchoraRecordReader reader("NewDataSet/Playlist", &record);
    const wxString profileId = GetSynchoraEngine().GetProfileId();
    reader.LoadUrl(GetSynchoraServiceUrl("PlaylistFetchByProfileID&ProfileID=", profileId));
    if (reader.GetCount() == 0)
        reader.LoadUrl(GetSynchoraServiceUrl("PlaylistFetchUpcomingByProfileID&ProfileID=", profileId));
    FillList(reader, record);
    return true;
}

void CSYViewPlayListDlg::FillList(CSynchoraRecordReader& reader, CSynchoraPlayList& record)
{
    try {
        for (long row = 0; reader.ReadNext(); ++row) {
            auto copy = std::make_unique<CSynchoraPlayList>(record);
            const long item = m_list->InsertItem(row, copy->GetValueAt(0));
            m_list->SetItemPtrData(item, reinterpret_cast<wxUIntPtr>(copy.get()));
            m_records.push_back(std::move(copy));
            m_list->SetItem(item, 1, record.GetValueAt(1));
            m_list->SetItem(item, 2, FormatServiceDate(record.GetValueAt(4)));
        }
    } catch (const std::exception&) {
        // The rows read so far stay.
    }
    m_list->SortColumn(0);
    UpdateOkButton();
    if (m_list->GetItemCount() > 0)
        m_list->SetItemState(0, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                             wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
    UpdateOkButton();
}

int wxCALLBACK CSYViewPlayListDlg::ComparePlaylists(wxIntPtr first, wxIntPtr second, wxIntPtr sortParam)
{
    const auto* a = reinterpret_cast<const CSynchoraPlayList*>(first);
    const auto* b = reinterpret_cast<const CSynchoraPlayList*>(second);
    if (!a || !b)
        return 0;
    return ComparePlaylistRecords(*a, *b, static_cast<long>(sortParam));
}

void CSYViewPlayListDlg::UpdateOkButton()
{
    m_ok->Enable(m_list->GetSelectedItemCount() > 0);
}

void CSYViewPlayListDlg::OnOK()
{
    const long row = m_list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
    const auto* record = row < 0 ? nullptr : reinterpret_cast<const CSynchoraPlayList*>(m_list->GetItemData(row));
    if (!record)
        return;
    m_title = record->GetValueAt(1);
    m_playlistId = record->GetValueAt(0);
    DeleteRecords();
    EndModal(wxID_OK);
}

void CSYViewPlayListDlg::DeleteRecords()
{
    if (m_list)
        for (long i = 0; i < m_list->GetItemCount(); ++i)
            m_list->SetItemPtrData(i, 0);
    m_records.clear();
}
