// An editable combo box backed by a recent list in the profile: the list is read when
// the box is made and written back when it goes. Every item's data is the slot of its
// entry in the list. Used for web addresses, keyed messages and the deck file lists.
#pragma once

#include "controls/MRUList.h"
#include "controls/gui/DragDropControls.h"

class CMRUComboBox : public CDragDropComboBox {
public:
    // displayMode: MRUCOMBO_NAMES shows file names without extension, MRUCOMBO_TEXTS
    // plain texts; other values show the entries as they are.
    CMRUComboBox(wxWindow* parent, wxWindowID id, int displayMode, const wxString& section,
                 const wxString& entryFormat, int size, const wxPoint& pos = wxDefaultPosition,
                 const wxSize& size_ = wxDefaultSize, long style = 0);
    ~CMRUComboBox() override;

    // Fills the box from the list and selects the entry shown as (or stored as) the
    // text, else item 0. Returns the selection.
    int FillList(const wxString& select, int image = -1);
    // Puts the text on top of the list (as a file path unless it is a plain text) and
    // fills the box again with it selected.
    void AddItem(const wxString& text, int image = -1);
    void RemoveItem(const wxString& text, int image = -1);
    // Keeps only the most recent entry.
    void ClearRecent();
    // The entry of an item from behind its first tab; "" for a negative index.
    wxString GetItemPath(int index) const;
    wxString GetMostRecent() const { return m_recent[0]; }

    CRecentStringList& GetRecentList() { return m_recent; }
    int GetDisplayMode() const { return m_displayMode; }

private:
    CRecentStringList m_recent;
    int m_displayMode;
};

// A combo box as the recent lists see it. Items of our own combo boxes are made with
// their item record (data, image, tip).
class CComboItemsAdapter : public IComboItems {
public:
    explicit CComboItemsAdapter(wxItemContainer* combo) : m_combo(combo) {}
    explicit CComboItemsAdapter(CEnterComboBox* combo)
        : m_combo(combo), m_enter(combo), m_tips(dynamic_cast<CTooltipComboBox*>(combo))
    {
    }
    int GetCount() const override { return static_cast<int>(m_combo->GetCount()); }
    wxString GetString(int index) const override { return m_combo->GetString(static_cast<unsigned>(index)); }
    int Append(const wxString& text) override
    {
        return m_enter ? m_enter->InsertItem(GetCount(), text) : m_combo->Append(text);
    }
    void Insert(int index, const wxString& text) override
    {
        if (m_enter)
            m_enter->InsertItem(index, text);
        else
            m_combo->Insert(text, static_cast<unsigned>(index));
    }
    void Delete(int index) override { m_combo->Delete(static_cast<unsigned>(index)); }
    void Clear() override { m_combo->Clear(); }
    int GetSelection() const override { return m_combo->GetSelection(); }
    void SetSelection(int index) override { m_combo->SetSelection(index); }
    void SetTip(int index, const wxString& tip) override
    {
        if (m_tips)
            m_tips->SetItemTooltip(index, tip);
    }

private:
    wxItemContainer* m_combo;
    CEnterComboBox* m_enter = nullptr;
    CTooltipComboBox* m_tips = nullptr;
};

class wxListCtrl;
class wxImageList;

// Fills a source combo box from a recent list (see ComputeMRUComboFill); each item's
// tip is its whole entry. Nothing happens without a box.
void FillComboFromMRU(CTooltipComboBox* combo, const CMRUArray& list, int placeholderMode, bool verse);
// Fills a one-column list with the entries and selects the current one; the column is
// made, as wide as the list, when the list has none.
void FillSingleColumnList(wxListCtrl* list, const CMRUArray& entries, wxImageList* images);
