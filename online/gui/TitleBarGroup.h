// Small controls of the song finder page: the search box of the search tool bar and the
// combo that is a tool-bar control on the deck page and a window in dialogs. The title
// bar it shares with the quick Bible deck is in controls/gui/TitleBarGroup.h.
#pragma once

#include "controls/gui/TitleBarGroup.h"

#include <wx/combobox.h>

class wxAuiToolBar;

// A search box whose first history entry is only a placeholder ("(Search Here)") shows it
// as the toolkit's hint: while that entry is chosen the box is empty, so what the user types
// is the whole search text. Call after setting the box's text or selection in code.
void ShowPlaceholderAsHint(wxComboBox* box);
// Gives the box its placeholder hint and keeps the entry's text out of the box when the
// user chooses that entry.
void UsePlaceholderHint(wxComboBox* box, const wxString& placeholder);

// The search box of the search tool bar: Enter or a chosen entry asks the registered
// finder window to search.
class CSearchComboBox : public wxComboBox {
public:
    CSearchComboBox(wxWindow* parent, wxWindowID id, int width);
    // The chosen entry: the list's selection, or the placeholder entry (0) while the box is
    // empty showing its hint. (Not the toolkit's GetSelection: the toolkit asks that one
    // itself and would take an empty box for a choice.)
    int ChosenEntry() const;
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
