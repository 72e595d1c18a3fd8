// The grids' time cell: the table holds the time as milliseconds (digits); the renderer
// shows it as hours, minutes and seconds, and the editor edits it with the time-entry
// control. An edit begun by a click keeps the arrow keys inside the control; one begun
// by typing ends on the first arrow key (and the grid moves by it). Escape restores the
// time from the start of the edit before the edit ends.
#pragma once

#include <wx/grid.h>

class CTimeCtrl;

class CGridCellTimeRenderer : public wxGridCellStringRenderer {
public:
    void Draw(wxGrid& grid, wxGridCellAttr& attr, wxDC& dc, const wxRect& rect, int row, int col,
              bool isSelected) override;
    wxSize GetBestSize(wxGrid& grid, wxGridCellAttr& attr, wxDC& dc, int row, int col) override;
    wxGridCellRenderer* Clone() const override { return new CGridCellTimeRenderer; }
    // The text shown for a table value.
    static wxString DisplayText(const wxString& value);
};

class CInPlaceTimeCtrl;

class CGridCellTimeEditor : public wxGridCellEditor {
public:
    void Create(wxWindow* parent, wxWindowID id, wxEvtHandler* evtHandler) override;
    void BeginEdit(int row, int col, wxGrid* grid) override;
    bool EndEdit(int row, int col, const wxGrid* grid, const wxString& oldval, wxString* newval) override;
    void ApplyEdit(int row, int col, wxGrid* grid) override;
    void Reset() override;
    void StartingKey(wxKeyEvent& event) override;
    void StartingClick() override;
    wxGridCellEditor* Clone() const override { return new CGridCellTimeEditor; }
    wxString GetValue() const override;

    CInPlaceTimeCtrl* GetTimeCtrl() const;
    bool ExitsOnArrows() const { return m_exitOnArrows; }

private:
    int m_startTime = 0;
    wxString m_newValue;
    bool m_exitOnArrows = true;
    friend class CInPlaceTimeCtrl;
};

// The time-entry control as the grid's in-place editor.
class CInPlaceTimeCtrl : public wxWindow {
public:
    CInPlaceTimeCtrl(wxWindow* parent, wxWindowID id, CGridCellTimeEditor* editor);
    CTimeCtrl* GetTimeCtrl() const { return m_time; }
    int GetLastKey() const { return m_lastKey; }
    void ResetLastKey() { m_lastKey = 0; }

private:
    void OnKey(wxKeyEvent& event);
    void OnKillFocus(wxFocusEvent& event);
    void OnSize(wxSizeEvent& event);
    void EndEdit(int moveKey);

    CTimeCtrl* m_time;
    CGridCellTimeEditor* m_editor;
    int m_lastKey = 0;
};

// The grid's default cell in this program: the system's message font, and a size that
// fits " 00:00:00  " (height three halves of the text's).
void ApplyGridDefaultCellSizes(wxGrid* grid);
