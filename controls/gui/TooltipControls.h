// Lists and combo boxes that show a tip per entry, with the text each control supplies.
// The combos are drawn by us over the toolkit's combo control with our own popup list,
// since native popups take no item tips. Tips are cut at 80 characters and wrapped at
// 300 pixels.
// - CEnterComboBox: Enter with the list closed tells the parent (and the window three
//   levels up) with EVT_ENTER_COMBO; item data words and exact search.
// - CTooltipComboBox: flags 1 (item tips kept with the items), 2 (a "(none)" entry),
//   4 (auto-completion of passage references); Ctrl+C/X/V/Z; a drop-down as wide as its
//   widest entry but ending at the edge of the window three levels up; a context menu.
// - CTooltipLBox: the popup list showing the combo's item tips.
// - CTooltipListCtrl: a report list whose rows give their own tips.
#pragma once

#include "controls/ControlRules.h"
#include "controls/PathHistory.h"
#include "controls/gui/DropButtonCombo.h"

#include <wx/combo.h>
#include <wx/listctrl.h>
#include <wx/odcombo.h>

class wxImageList;

// Enter pressed in a combo whose list is closed; the event object is the combo.
wxDECLARE_EVENT(EVT_ENTER_COMBO, wxCommandEvent);
constexpr int ID_ENTER_COMBO_MESSAGE = 1325;

class CTooltipComboBox;

class CTooltipLBox : public wxVListBoxComboPopup {
public:
    explicit CTooltipLBox(CTooltipComboBox* owner) : m_owner(owner) {}
    bool Create(wxWindow* parent) override;
    virtual wxString GetItemTipText(int index) const;
    // The item whose tip shows now; -1 for none.
    int GetTipItem() const { return m_tipItem; }
    void ShowTipForItem(int index);

private:
    void OnMotion(wxMouseEvent& event);
    CTooltipComboBox* m_owner;
    int m_tipItem = -1;
};

class CEnterComboBox : public CDropButtonComboBox {
public:
    CEnterComboBox(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                   const wxSize& size = wxDefaultSize, long style = 0);
    // Inserts an item with its text and image; its data word is 0.
    int InsertItem(int index, const wxString& text, int image = -1);
    void SetItemData(int index, wxUIntPtr data);
    wxUIntPtr GetItemData(int index) const;   // index -1 gives 0
    int GetItemImage(int index) const;
    void SetImageList(wxImageList* images) { m_images = images; }
    wxImageList* GetImageList() const { return m_images; }

    int FindStringExact(int start, const wxString& text) const;
    int SelectStringExact(int start, const wxString& text);

protected:
    // Per item: the data word, the image and the tip text of a tooltip combo.
    struct ItemInfo : wxClientData {
        wxUIntPtr data = 0;
        int image = -1;
        bool hasTip = false;
        wxString tip;
        // The text's width in the default GUI font, kept while the text stays the same:
        // the drop-down width and the list's own layout both need it at every opening.
        mutable wxString measuredText;
        mutable int textWidth = -1;
    };
    ItemInfo* Info(int index) const;
    // Width of the item's text in the default GUI font.
    int ItemTextWidth(int index) const;
    // Measures the texts of all items not measured yet.
    void MeasureItemTexts() const;
    void OnDrawItem(wxDC& dc, const wxRect& rect, int item, int flags) const override;
    wxCoord OnMeasureItemWidth(size_t item) const override;
    virtual void OnEnterKey();

private:
    void OnCharHook(wxKeyEvent& event);
    wxImageList* m_images = nullptr;
    mutable wxFont m_measureFont;
};

// Flags of a tooltip combo.
enum : unsigned { TOOLTIPCOMBO_ITEMTIPS = 1, TOOLTIPCOMBO_NONE = 2, TOOLTIPCOMBO_AUTOCOMPLETE = 4 };

class CTooltipComboBox : public CEnterComboBox {
public:
    CTooltipComboBox(wxWindow* parent, wxWindowID id, unsigned flags = 0, int contextMenuId = -1,
                     bool autoComplete = false, const wxPoint& pos = wxDefaultPosition,
                     const wxSize& size = wxDefaultSize, long style = 0);

    unsigned GetFlags() const { return m_flags; }
    void SetDefaultText(const wxString& text) { m_defaultText = text; }
    void SetItemTooltip(int index, const wxString& text);
    // Appends the entries in order, each text with its path as the tip, in one insertion
    // (as InsertItem and SetItemTooltip per entry would); returns the first new index.
    int AppendItemsWithTips(const std::vector<HistoryEntry>& entries);
    virtual wxString GetItemTipText(int index) const;
    virtual wxString GetItemDescription(int index) const { (void)index; return wxString(); }
    wxString GetDisplayText() const;
    wxString GetValueText() const;
    int SelectOrAddString(const wxString& text, bool withNone);
    void ResetContent() { Clear(); }
    void SetCompletionBookNames(const wxArrayString& names) { m_bookNames = names; }
    CTooltipLBox* GetListBox() const { return m_list; }
    // The right edge the drop-down may reach: the window three levels up.
    int ComputeDropDownWidth() const;
    void ShowPopup() override;
    bool IsEditable() const { return GetTextCtrl() != nullptr && !HasFlag(wxCB_READONLY); }
    // Refreshes the control's own tip after a change of selection or text.
    void UpdateTip();

protected:
    void AutoComplete();

private:
    void OnKeyDown(wxKeyEvent& event);
    void OnTextKeyUp(wxKeyEvent& event);
    void OnContextMenu(wxContextMenuEvent& event);
    void OnEditCommand(wxCommandEvent& event);

    unsigned m_flags;
    wxString m_defaultText;
    CTooltipLBox* m_list;
    bool m_lastKeyWasDeletion = false;
    int m_contextMenu;
    bool m_autoComplete;
    wxArrayString m_bookNames;
};

class CTooltipListCtrl : public wxListCtrl {
public:
    CTooltipListCtrl(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                     const wxSize& size = wxDefaultSize, long style = wxLC_REPORT);
    // The tip of a row; derived lists answer it.
    virtual wxString GetRowTipText(long row) const { (void)row; return wxString(); }
    long GetTipRow() const { return m_tipRow; }
    void ShowTipAt(const wxPoint& point);

private:
    void OnMotion(wxMouseEvent& event);
    long m_tipRow = -1;
};
using CClickListCtrl = CTooltipListCtrl;
// The window of a list control that shows its rows (the list itself when it has none).
wxWindow* ListRowsWindow(wxListCtrl* list);

// The first visible child with a real id, not a group box, whose rectangle holds the
// point (in the parent's client coordinates); null when none.
wxWindow* ChildWindowAtPoint(wxWindow* parent, const wxPoint& point);
// The id of that child, -1 when there is none.
int ToolHitTestChildren(wxWindow* parent, const wxPoint& point);
// Breaks a tip into lines no wider than maxWidth pixels in the window's font.
wxString WrapTooltipText(wxWindow* window, const wxString& text, int maxWidth);
// Adds or removes the suffix of the selected entry's text.
void MarkComboSelectionModified(wxItemContainer* combo, const wxString& suffix, bool mark);
