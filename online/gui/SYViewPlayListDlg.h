// The View Playlist dialog: the playlists of the station's profile on the Synchora web
// service, newest id first; OK hands the first selected playlist's title and id to the
// caller.
#pragma once

#include "controls/gui/BaseDialog.h"
#include "online/Synchora.h"

#include <memory>
#include <vector>

class CSortedListCtrl;
class wxButton;

enum : int {
    IDD_SY_VIEW_PLAYLIST = 609,
    IDC_SY_PLAYLIST_LIST = 1672,
};

class CSYViewPlayListDlg : public CBaseDialog {
public:
    explicit CSYViewPlayListDlg(wxWindow* parent);
    ~CSYViewPlayListDlg() override;

    // 1 when a playlist was chosen with OK, 2 otherwise.
    int DoModal();
    bool OnInitDialog() override;
    // The rows of the reader's records, sorted by id (the first sort runs in reverse).
    void FillList(CSynchoraRecordReader& reader, CSynchoraPlayList& record);
    // The list's compare function over two rows' records.
    static int wxCALLBACK ComparePlaylists(wxIntPtr first, wxIntPtr second, wxIntPtr sortParam);
    void OnOK();

    CSortedListCtrl* GetList() const { return m_list; }
    wxButton* GetOkButton() const { return m_ok; }

    // Set by OK.
    wxString m_title;
    wxString m_playlistId;

private:
    void UpdateOkButton();
    void DeleteRecords();

    CSortedListCtrl* m_list = nullptr;
    wxButton* m_ok = nullptr;
    std::vector<std::unique_ptr<CSynchoraPlayList>> m_records;
};
