// The base of every page's grid builder: it owns a wxPropertyGrid laid over a placeholder
// of the page, fills it with categories of items for the edited cue and reacts when the
// user commits a value. Items carry a string id (its text is the label, a line feed, the
// help) by which they are found again. A bound item writes its cue field before the
// builder's OnItemValueChanged runs; multi-line items are edited in a box under the grid.
#pragma once

#include <wx/propgrid/propgrid.h>

#include <cstdint>
#include <map>
#include <memory>
#include <variant>

class CMainItem;
class wxTextCtrl;
struct CueEditContext;

// Codes of the grid notifications the builders handle.
enum GridNotifyCode : int {
    GridSelected = 2, GridValueChanged = 3, GridEditText = 4, GridInPlaceButton = 5, GridEditEnding = 12,
};

// Window id of a builder's grid.
constexpr int kCueGridId = 2155;

class CCuePropertiesGridBuilder {
public:
    enum CategorySlot { SlotContent, SlotFormat, SlotIn, SlotPlay, SlotOut, SlotControl, SlotCount };

    CCuePropertiesGridBuilder() = default;
    virtual ~CCuePropertiesGridBuilder();
    CCuePropertiesGridBuilder(const CCuePropertiesGridBuilder&) = delete;
    CCuePropertiesGridBuilder& operator=(const CCuePropertiesGridBuilder&) = delete;

    virtual void BuildContentCategory(wxString caption);
    virtual void BuildFormatCategory(wxString caption);
    virtual void BuildInCategory(wxString caption);
    virtual void BuildPlayCategory(wxString caption);
    virtual void BuildOutCategory(wxString caption);
    virtual void BuildControlCategory(wxString caption);
    virtual void Build() = 0;
    // Redraws the items from the values they are bound to.
    virtual void RefreshGrid();
    virtual bool OnItemValueChanged(int code, wxPGProperty* item);

    bool Create(wxWindow* placeholder, CueEditContext* context, int* stateWord);
    bool CreateGrid(wxWindow* placeholder, CMainItem* cue, int* stateWord);
    // Sends the page notification with these flags to the box (the grid's parent).
    void NotifyBox(unsigned flags);
    // Calls the six category slots with their captions, in slot order.
    void BuildCategories();

    // Shows or hides the grid with its notes box.
    void ShowGrid(bool show);
    wxPropertyGrid* GetGrid() const { return m_grid; }
    wxPGProperty* GetCategory(int slot) const { return m_categories[slot]; }
    CMainItem* GetCue() const { return m_cue; }
    CueEditContext* GetContext() const { return m_context; }
    // The notes box under the grid for the selected multi-line item (null until one exists).
    wxTextCtrl* GetNotesBox() const { return m_notesBox; }

    static void RemoveAllChildren(wxPGProperty* item);
    static wxString FormatNumber(int n);
    static wxString ToWindowsLineBreaks(const wxString& text);
    // The string id an item was made with; 0 for none.
    static unsigned GetItemId(const wxPGProperty* item);
    static wxPGProperty* FindItem(const wxPGProperty* parent, unsigned id);

protected:
    // The category of a slot, made with the caption on first use.
    wxPGProperty* EnsureCategory(int slot, const wxString& caption);
    // Items by string id, added under a parent; bound items write their field first.
    wxPGProperty* AddCheckItem(wxPGProperty* parent, unsigned id, int32_t* field);
    wxPGProperty* AddTextItem(wxPGProperty* parent, unsigned id, const wxString& value, wxString* field = nullptr);
    wxPGProperty* AddNumberItem(wxPGProperty* parent, unsigned id, int32_t* field);
    wxPGProperty* AddChoiceItem(wxPGProperty* parent, unsigned id, int32_t* field);
    // A text item edited in the box under the grid with this many visible lines.
    wxPGProperty* AddMultiLineItem(wxPGProperty* parent, unsigned id, const wxString& value, int lines);
    // A category's items were removed: their bindings go with them.
    void ForgetBindings(wxPGProperty* parent);

private:
    using Field = std::variant<int32_t*, wxString*>;
    wxPGProperty* Add(wxPGProperty* parent, wxPGProperty* item, unsigned id);
    void WriteBinding(wxPGProperty* item);
    void ReadBinding(wxPGProperty* item);
    void OnChanged(wxPropertyGridEvent& event);
    void OnSelected(wxPropertyGridEvent& event);
    void OnNotesText(wxCommandEvent& event);
    void LayoutNotesBox(bool show);

    wxPropertyGrid* m_grid = nullptr;
    wxPGProperty* m_categories[SlotCount] = {};
    CMainItem* m_cue = nullptr;
    CueEditContext* m_context = nullptr;
    int* m_stateWord = nullptr;
    std::map<wxPGProperty*, Field> m_bindings;
    std::map<wxPGProperty*, int> m_multiLine;
    wxTextCtrl* m_notesBox = nullptr;
    wxPGProperty* m_notesItem = nullptr;
    wxRect m_placeholderRect;
    // Cleared when the builder goes, so handlers queued on its windows do nothing.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
