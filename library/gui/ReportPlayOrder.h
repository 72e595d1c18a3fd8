// The page list of one cue: a dark report (black background, white text, black grid
// lines) with one row per page, two picture cells (play, page) and the page's name.
#pragma once

#include <wx/listctrl.h>

#include <vector>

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
    // The tip of the cell under a point of the rows (the coordinates of the rows' window,
    // as the mouse events give them): "Play" over a row's play picture, else none.
    wxString ToolTipAt(const wxPoint& point) const;

protected:
    // The rows are drawn from the page names kept here: a cue of hundreds of pages is
    // listed at once, where adding row by row redoes the list's layout for each.
    wxString OnGetItemText(long item, long column) const override;
    int OnGetItemColumnImage(long item, long column) const override;
    wxItemAttr* OnGetItemAttr(long item) const override;

private:
    wxImageList m_images;
    std::vector<wxString> m_labels;
    mutable wxItemAttr m_rowLook;
    int m_state = 0;
    wxString m_tip;
};

// The pictures of the page list's cells (16 by 16): 0 the report's own, 1 play, 2 page.
wxBitmap DrawReportPlayOrderIcon(int image);
