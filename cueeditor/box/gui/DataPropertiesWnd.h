// The left column of the Data page of a lyric cue: the song library's groups as a check
// list, in which the operator ticks the groups the song belongs to.
#pragma once

#include <wx/panel.h>

class CLyricItem;
class wxListCtrl;
class wxListEvent;

class CDataPropertiesWnd : public wxPanel {
public:
    enum : int { IDD = 281, IDC_LIST = 1815 };

    CDataPropertiesWnd() = default;
    // Made as a child of the parent over the rectangle, the list filled with the groups.
    bool CreateOver(const wxRect& rect, wxWindow* parent);
    // The groups as the library has them now (the page is kept from cue to cue).
    void FillGroups();
    // The cue's groups ticked (every tick cleared first); the box hears nothing of it.
    void SetItem(CLyricItem* cue);
    wxListCtrl* GetList() const { return m_list; }

private:
    void OnCheck(wxListEvent& event);

    wxListCtrl* m_list = nullptr;
    CLyricItem* m_cue = nullptr;
    bool m_updating = false;
};
