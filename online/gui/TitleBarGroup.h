// Small controls of the song finder page: the title bar with its drag button and two
// small buttons, the search box of the search tool bar, and the combo that is a tool-bar
// control on the deck page and a window in dialogs.
#pragma once

#include <wx/button.h>
#include <wx/combobox.h>

class CColorStatic;
class wxAuiToolBar;

enum : int {
    kTitleHint = 1031,
    kTitleFirstButton = 1110,
    kTitleDragButton = 5496,
    kTitleSecondButton = 1109,
};

// The button that shows the song's title and starts dragging it into the script.
class CDragenButton : public wxButton {
public:
    CDragenButton(wxWindow* parent, wxWindowID id);
    bool IsArmed() const { return m_armed != 0; }
    void Disarm() { m_armed = 0; }
    // A move with the mouse state (TitleMouseFlags); true when it started the drag.
    bool OnMove(unsigned mouseFlags);

private:
    void OnButtonDown(wxMouseEvent& event);
    void OnMotion(wxMouseEvent& event);
    int m_armed = 0;
};

// The title bar: hint label, first (hidden) button, drag button, second button.
class CTitleBarGroup {
public:
    CTitleBarGroup() = default;
    virtual ~CTitleBarGroup() = default;

    // Makes the controls on the host window.
    void CreateTitleBar(wxWindow* host);
    void InitTitleBar();
    // mode 0: show or hide the drag button and hint; 1 a song; other values a plan.
    void ShowDragTitle(bool show, int mode);

    CColorStatic* GetHint() const { return m_hint; }
    wxButton* GetFirstButton() const { return m_first; }
    CDragenButton* GetDragButton() const { return m_drag; }
    wxButton* GetSecondButton() const { return m_second; }

    // The shared bold title font.
    static wxFont GetTitleFont(wxWindow* window);

protected:
    CColorStatic* m_hint = nullptr;
    wxButton* m_first = nullptr;
    CDragenButton* m_drag = nullptr;
    wxButton* m_second = nullptr;
    wxRect m_dragRect;
};

// The search box of the search tool bar: Enter or a chosen entry asks the registered
// finder window to search.
class CSearchComboBox : public wxComboBox {
public:
    CSearchComboBox(wxWindow* parent, wxWindowID id, int width);
    void ShowTextAsTooltip();
    void SearchNow();

    // The shared song search text and the finder window that hears the searches.
    static wxString& SharedSearchText();
    static void SetSearchTarget(wxWindow* window);
    static wxWindow* GetSearchTarget();

private:
    void OnKeyDown(wxKeyEvent& event);
};

// The finder's source list and search box as one combo type, on a tool bar (deck page,
// with the bar's tooltip) or as a window of the page.
class CDeckOrDialogCombo {
public:
    CDeckOrDialogCombo() = default;
    CDeckOrDialogCombo(wxComboBox* combo, wxAuiToolBar* bar) : m_combo(combo), m_bar(bar) {}

    void SetCurSel(int index);
    int GetCurSel() const;
    void* GetItemData(int index) const;
    void SetItemData(int index, void* data);
    int GetCount() const;
    int AddString(const wxString& text);
    void DeleteString(int index);
    void SetTooltip(const wxString& text);
    wxString GetText() const;
    wxComboBox* GetCombo() const { return m_combo; }

private:
    wxComboBox* m_combo = nullptr;
    wxAuiToolBar* m_bar = nullptr;
};
