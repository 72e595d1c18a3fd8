// The base of every page's grid builder: it owns a wxPropertyGrid laid over a placeholder
// of the page, fills it with categories of items for the edited cue and reacts when the
// user commits a value. Items carry a string id (its text is the label, a line feed, the
// help) by which they are found again. A bound item writes its cue field before the
// builder's OnItemValueChanged runs; multi-line items are edited in a box under the grid.
#pragma once

#include <wx/propgrid/propgrid.h>
#include <wx/propgrid/editors.h>

#include <cstdint>
#include <functional>
#include <map>
#include <utility>
#include <memory>
#include <variant>

class CMainItem;
class CMediaItem;
class wxTextCtrl;
struct ChoiceList;
struct CueEditContext;

// Codes of the grid notifications the builders handle.
enum GridNotifyCode : int {
    GridSelected = 2, GridValueChanged = 3, GridEditText = 4, GridInPlaceButton = 5, GridEditEnding = 12,
};

// Window id of a builder's grid.
constexpr int kCueGridId = 2155;

// The pictures of the buttons inside the grids, by icon id.
enum GridButtonPicture : int {
    PictureFontDialog = 677, PictureTextEffects = 152, PictureMarkFrame = 626, PictureCopyright = 153,
};

// An item's or category's label as the grid draws it: the strings also serve menus and
// buttons, and a grid shows a mnemonic sign as it stands, so it goes ("&&" stays "&").
wxString GridLabel(const wxString& text);

// The handler of an item's in-place button.
class CInPlaceButtonHook {
public:
    virtual ~CInPlaceButtonHook() = default;
    std::function<void()> onButton;
};

// An item of kind Base with a button beside its edit box (in place of any spin control).
template <class Base>
class CInPlaceButtonItem : public Base, public CInPlaceButtonHook {
public:
    template <class... Args>
    explicit CInPlaceButtonItem(Args&&... args) : Base(std::forward<Args>(args)...)
    {
        this->SetEditor(wxPGEditor_TextCtrlAndButton);
    }
    bool OnEvent(wxPropertyGrid* grid, wxWindow* primary, wxEvent& event) override
    {
        if (event.GetEventType() == wxEVT_BUTTON) {
            if (onButton)
                onButton();
            return false;
        }
        return Base::OnEvent(grid, primary, event);
    }
};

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
    // The page's former grid window for Create to take instead of making one: a grid
    // window costs far more than its items.
    void ReuseGrid(wxPropertyGrid* grid);
    // Gives the grid window up for the page's next builder, hidden (or, keepShown, as it
    // shows) and without items; the builder has no grid afterwards.
    virtual wxPropertyGrid* ReleaseGrid(bool keepShown = false);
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
    // The edited cue when it is a media cue, else null.
    CMediaItem* GetMediaCue() const;
    // The edit context says several cues are edited at once.
    bool IsMultipleSelection() const;
    CueEditContext* GetContext() const { return m_context; }
    // The notes box under the grid for the selected multi-line item (null until one exists).
    wxTextCtrl* GetNotesBox() const { return m_notesBox; }

    static void RemoveAllChildren(wxPGProperty* item);
    static wxString FormatNumber(int n);
    static wxString ToWindowsLineBreaks(const wxString& text);
    // The string id an item was made with; 0 for none.
    static unsigned GetItemId(const wxPGProperty* item);
    static wxPGProperty* FindItem(const wxPGProperty* parent, unsigned id);
    // An item that writes its own variable shows it again without writing it back (its
    // pixel or time form would round it).
    static void ShowBoundValue(wxPGProperty* item);
    // The same through the children's children.
    static wxPGProperty* FindItemDeep(const wxPGProperty* parent, unsigned id);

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
    // An item made by the caller (items that write their own variable), labelled by the id.
    wxPGProperty* AddCustomItem(wxPGProperty* parent, unsigned id, wxPGProperty* item);
    // A text with an edit box and a drop-down list (an edited value is kept as typed).
    wxPGProperty* AddEditChoiceItem(wxPGProperty* parent, unsigned id, const wxString& value,
                                    wxString* field = nullptr);
    // Gives an item made with CInPlaceButtonItem its button's picture, tooltip and handler:
    // pressing it reaches OnItemValueChanged with GridInPlaceButton and the item.
    void AddInPlaceButton(wxPGProperty* item, const wxString& tooltip, GridButtonPicture picture);
    // The item's value as if typed: bound field, then the builder's and the box's handling.
    void CommitItemValue(wxPGProperty* item, const wxVariant& value);
    // A category's items were removed: their bindings go with them.
    void ForgetBindings(wxPGProperty* parent);
    // Takes a slot's category with its items out of the grid; the slot is made again on use.
    void DeleteCategory(int slot);
    // "Advance Type", "Advance Duration" and "Advance Target" on the current page's advance
    // settings (or the cue's), with their lists; the last two are returned.
    void AddAdvanceItems(wxPGProperty* category, CMediaItem& cue, wxPGProperty*& duration, wxPGProperty*& target);
    // The Advance Target choices of a cue, from where the cue in the box came from (the
    // content-source state word; without one, none), with the entry of value current.
    ChoiceList AdvanceTargetChoices(CMainItem* cue, int32_t value) const;
    // Puts the keyboard focus into the editor of an item.
    void SetFocusToInplaceControl(wxPGProperty* item);
    // Expires with the builder: handlers it leaves on a grid that outlives it check it.
    std::weak_ptr<bool> AliveToken() const { return m_alive; }

private:
    using Field = std::variant<int32_t*, wxString*>;
    struct InPlaceButton {
        wxString tip;
        GridButtonPicture picture;
    };
    wxPGProperty* Add(wxPGProperty* parent, wxPGProperty* item, unsigned id);
    void WriteBinding(wxPGProperty* item);
    void ReadBinding(wxPGProperty* item);
    void OnChanged(wxPropertyGridEvent& event);
    void OnSelected(wxPropertyGridEvent& event);
    // The selected item's tip and notes box.
    void ItemSelected(wxPGProperty* item);
    // The selected item's button: its tip and its picture.
    void DressInPlaceButton(const InPlaceButton& button);
    void OnNotesText(wxCommandEvent& event);
    void LayoutNotesBox(bool show);

    wxPropertyGrid* m_grid = nullptr;
    wxPropertyGrid* m_reusedGrid = nullptr;
    wxPGProperty* m_categories[SlotCount] = {};
    CMainItem* m_cue = nullptr;
    CueEditContext* m_context = nullptr;
    int* m_stateWord = nullptr;
    std::map<wxPGProperty*, Field> m_bindings;
    std::map<wxPGProperty*, int> m_multiLine;
    std::map<wxPGProperty*, InPlaceButton> m_buttons;
    wxTextCtrl* m_notesBox = nullptr;
    wxPGProperty* m_notesItem = nullptr;
    wxRect m_placeholderRect;
    // A grid taken over from the page's last builder has its splitter centred when shown.
    bool m_centerSplitter = false;
    // Cleared when the builder goes, so handlers queued on its windows do nothing.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
