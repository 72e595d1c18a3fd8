// "Reconcile": the songs of the reconcile data, one block of rows per song (the library's
// copy first, then its cues), with the buttons that refresh cues from the library, update
// the library from a cue, add a cue as a new song, or let the newer copy win everywhere.
// Every change is applied at once. The list draws its rows itself: the "Modified" cell is
// green for the newest copy of its song and red otherwise, the "Status" cell red for a
// locked cue and green for a normal one, both without the selection's highlight.
#pragma once

#include "library/Reconcile.h"
#include "platform/gui/DialogOwner.h"

#include <wx/dialog.h>
#include <wx/vlbox.h>

#include <functional>
#include <vector>

class wxButton;
class wxChoice;
class wxHeaderCtrlSimple;

class CReconcileList : public wxVListBox {
public:
    struct Row {
        int group = -1;   // -1: the separator between songs
        int index = 0;    // entry of the group
    };
    static constexpr int kColumns = 7;
    static constexpr int kModifiedColumn = 4;
    static constexpr int kStatusColumn = 6;

    CReconcileList(wxWindow* parent, wxWindowID id, CReconcileDataNew& data);
    void SetRows(std::vector<Row> rows);
    const std::vector<Row>& GetRows() const { return m_rows; }
    int ColumnWidth(int column) const;
    wxString CellText(int row, int column) const;
    // The colours of a cell: background and text.
    void CellColours(int row, int column, wxColour& back, wxColour& text) const;
    // The entry of a row, or null for a separator.
    const CCReconcileItem* Entry(int row) const;

protected:
    void OnDrawItem(wxDC& dc, const wxRect& rect, size_t n) const override;
    wxCoord OnMeasureItem(size_t n) const override;

private:
    CReconcileDataNew& m_data;
    std::vector<Row> m_rows;
};

class CReconcileDialog : public COwnerPlaced<wxDialog> {
public:
    enum : int {
        IDD = 534,
        IDC_REFRESH = 1915,
        IDC_REFRESH_ALL = 1916,
        IDC_RECONCILE_ALL = 1917,
        IDC_UPDATE = 1919,
        IDC_ADD = 1920,
        IDC_LIST = 1672,
        IDC_SHOW = 1100,
    };
    // What the dialog shows: marked songs with differences, songs with differences, all.
    enum : int { ShowLastOperation = 0, ShowAllProblems = 1, ShowAllLyrics = 2 };

    CReconcileDialog(CReconcileDataNew& data, wxWindow* parent, int show);

    CReconcileList* GetList() const { return m_list; }
    wxButton* GetButton(int id) const;
    void SetShow(int show);
    void FillList();
    void UpdateButtons();
    void OnRefresh();
    void OnUpdate();
    void OnRefreshAll();
    void OnReconcileAll();
    void OnAdd();

    // The questions of the dialog (text, caption); true for Yes. A message box by default.
    std::function<bool(const wxString& text, const wxString& caption)> confirm;
    // A new song record for the cue: the Save Song dialog by default; false when cancelled.
    std::function<bool(CLyricItem& cue, wxString& title, wxString& cueName, wxString& songId)> askNewSong;
    // The song finders show the song (an added record).
    std::function<void(const wxString& title, const wxString& songId)> showSong;

private:
    bool Shows(const CReconcileGroup& group) const;
    const CCReconcileItem* SelectedEntry() const;
    CReconcileGroup* SelectedGroup() const;

    CReconcileDataNew& m_data;
    CReconcileList* m_list = nullptr;
    wxHeaderCtrlSimple* m_header = nullptr;
    wxChoice* m_show = nullptr;
    int m_showIndex;
};
