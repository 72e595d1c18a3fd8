// The page list of one cue: a dark report (black background, white text, black grid
// lines) with one row per page, two picture cells (play, page) and the page's name.
#pragma once

#include <wx/listctrl.h>

class CMainItem;

class CReportPlayOrder : public wxListCtrl {
public:
    enum { kPlayImage = 1, kPageImage = 2 };
    CReportPlayOrder(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                     const wxSize& size = wxDefaultSize);

    // One-time set-up after the window exists: the look, the pictures and the columns.
    void InitControl();
    // The cue's pages, one row each; a cue without pages (or none) leaves the rows alone.
    void FillFromLyricItem(CMainItem* cue);
    // The first selected row, -1 when none.
    int GetSelectedIndex() const;
    // A value the owning pane keeps with the list.
    int& GetStateField() { return m_state; }

private:
    wxImageList m_images;
    int m_state = 0;
};

// The pictures of the page list's cells (16 by 16): 0 the report's own, 1 play, 2 page.
wxBitmap DrawReportPlayOrderIcon(int image);
