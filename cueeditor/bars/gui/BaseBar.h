// The base of the cue editor's tool-bar dialogs: a child panel that hosts rows of tool
// bars at its top, grows by exactly the room the rows take (its own controls move down
// with them) and lies over a placeholder control of its parent.
#pragma once

#include "cueeditor/bars/BarLayout.h"

#include <wx/panel.h>

#include <vector>

class wxAuiToolBar;

class CBaseBar : public wxPanel {
public:
    explicit CBaseBar(wxWindow* parent, wxWindowID id = wxID_ANY);

    // A row joins the bar under the rows before it.
    void AddRow(wxAuiToolBar* row);
    const std::vector<wxAuiToolBar*>& Rows() const { return m_rows; }
    // Set by the derived bar once its rows exist; then it lays the bar out.
    void SetReady();
    void RecalcLayout();
    // Moves the bar over a window of its parent, 2 scaled pixels less tall.
    void PlaceOverWindow(wxWindow* target);
    // The room all its rows take at their own sizes: the widest row, the rows' heights.
    wxSize NaturalSize() const;
    wxWindow* GetTargetWindow() const { return m_target; }
    const CBarLayout& Layout() const { return m_layout; }

private:
    void OnSize(wxSizeEvent& event);

    wxWindow* m_target = nullptr;
    std::vector<wxAuiToolBar*> m_rows;
    CBarLayout m_layout;
};
