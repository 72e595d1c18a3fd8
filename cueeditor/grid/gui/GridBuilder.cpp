/*
 * Runs the property grid of a cue page: it makes or takes over the grid window, adds items
 * labelled from string ids, and carries values between those items and the cue fields they point
 * to. Create or CreateGrid has to come before items are added. A committed value arrives in
 * OnChanged, which stores it in the bound field and lets the event go on to the grid's parent;
 * values set by CommitItemValue or typed in the notes box take the same road. Bindings, multi-line
 * items and buttons are kept in maps keyed by raw item pointers, so their entries must go when the
 * items go.
 */
#include "cueeditor/grid/gui/GridBuilder.h"

#include "base/GlobalHelpers.h"
#include "controls/gui/PropertyItems.h"
#include "cueeditor/grid/EditContext.h"
#include "cueeditor/grid/gui/ChoiceAdapters.h"
#include "cueeditor/grid/gui/CueBoxEvents.h"
#include "cueeditor/grid/gui/EditorIcons.h"
#include "model/MediaItem.h"

#include <wx/propgrid/advprops.h>
#include <wx/propgrid/props.h>
#include <wx/button.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include <utility>
#include <vector>

namespace {

// String ids of the captions, indexed by CategorySlot. A slot added to the enum needs its id at
// the same position here and its own call in BuildCategories.
constexpr unsigned kCategoryCaptions[CCuePropertiesGridBuilder::SlotCount] = {213, 215, 219, 220, 221, 32967};

// Only the first line feed splits the text: "Speed", a line feed and "Sets the speed" give the
// label "Speed" and the help "Sets the speed". Without a line feed the whole text is the label and
// the help is empty; further line feeds stay in the help.
void SplitItemText(unsigned id, wxString& label, wxString& help)
{
    const wxString text = LoadResString(id);
    label = GridLabel(text.BeforeFirst('\n'));
    help = text.Contains('\n') ? text.AfterFirst('\n') : wxString();
}

} // namespace

// Only mnemonic signs are stripped: "&Play" becomes "Play", while a tab with an accelerator after
// it would stay in the label.
wxString GridLabel(const wxString& text)
{
    return wxStripMenuCodes(text, wxStrip_Mnemonics);
}

// The alive flag is cleared first, so an in-place button handler that runs later finds it false or
// expired and does not call into the builder. The notes box is a child of the page rather than of
// the grid, so it is destroyed separately. A grid handed out by ReleaseGrid is no longer held here
// and survives.
CCuePropertiesGridBuilder::~CCuePropertiesGridBuilder()
{
    *m_alive = false;
    if (m_notesBox)
        m_notesBox->Destroy();
    if (m_grid)
        m_grid->Destroy();
    if (m_reusedGrid)
        m_reusedGrid->Destroy();
    m_grid = m_reusedGrid = nullptr;
    for (wxPGProperty*& category : m_categories)
        category = nullptr;
    m_cue = nullptr;
}

CMediaItem* CCuePropertiesGridBuilder::GetMediaCue() const
{
    // The cast is valid only because IsMediaItem was asked first.
    return m_cue && m_cue->IsMediaItem() ? static_cast<CMediaItem*>(m_cue) : nullptr;
}

bool CCuePropertiesGridBuilder::IsMultipleSelection() const
{
    return m_context && m_context->multiple;
}

// Empty defaults let a page override just the categories it has, while BuildCategories still calls
// all six.
void CCuePropertiesGridBuilder::BuildContentCategory(wxString) {}
void CCuePropertiesGridBuilder::BuildFormatCategory(wxString) {}
void CCuePropertiesGridBuilder::BuildInCategory(wxString) {}
void CCuePropertiesGridBuilder::BuildPlayCategory(wxString) {}
void CCuePropertiesGridBuilder::BuildOutCategory(wxString) {}
void CCuePropertiesGridBuilder::BuildControlCategory(wxString) {}

// Rereads the items in m_bindings only. Items added with AddCustomItem write their own variable
// and are not in that map; ShowBoundValue is there for those that are spin items.
void CCuePropertiesGridBuilder::RefreshGrid()
{
    if (!m_grid)
        return;
    for (auto& [item, field] : m_bindings)
        ReadBinding(item);
    m_grid->Refresh();
}

// Default for a builder that reacts to nothing. The in-place button handler calls this too and
// ignores the result.
bool CCuePropertiesGridBuilder::OnItemValueChanged(int, wxPGProperty*)
{
    return false;
}

bool CCuePropertiesGridBuilder::Create(wxWindow* placeholder, CueEditContext* context, int* stateWord)
{
    if (!context)
        return false;
    // The context is kept as a pointer, so it must stay alive as long as the builder uses it.
    m_context = context;
    return CreateGrid(placeholder, context->copy, stateWord);
}

// A null cue keeps the current one. When a grid already exists only the cue is swapped: the state
// word and rectangle of the earlier call stay, and the handlers are not bound a second time.
bool CCuePropertiesGridBuilder::CreateGrid(wxWindow* placeholder, CMainItem* cue, int* stateWord)
{
    if (cue)
        m_cue = cue;
    if (m_grid)
        return true;
    if (!placeholder || !placeholder->GetParent())
        return false;
    m_stateWord = stateWord;
    m_placeholderRect = placeholder->GetRect();
    RegisterPropertyItemEditors();
    // A reused grid is resized but not given a new parent, so it must already be a child of this
    // placeholder's parent.
    if (m_reusedGrid) {
        m_grid = std::exchange(m_reusedGrid, nullptr);
        m_grid->SetSize(m_placeholderRect);
        // As a new grid: the splitter centred again, whatever the last cue's user did; when
        // the grid is shown, since a hidden page's grid may never be.
        m_centerSplitter = true;
    } else {
        // Insertion order, categories, no sorting: the kit's categorised, unsorted view.
        m_grid = new wxPropertyGrid(placeholder->GetParent(), kCueGridId, m_placeholderRect.GetPosition(),
                                    m_placeholderRect.GetSize(), wxPG_DEFAULT_STYLE | wxPG_SPLITTER_AUTO_CENTER);
        m_grid->SetExtraStyle(wxPG_EX_HELP_AS_TOOLTIPS);
    }
    // ReleaseGrid unbinds exactly these two handlers; one added here has to be removed there as
    // well.
    m_grid->Bind(wxEVT_PG_CHANGED, &CCuePropertiesGridBuilder::OnChanged, this);
    m_grid->Bind(wxEVT_PG_SELECTED, &CCuePropertiesGridBuilder::OnSelected, this);
    return true;
}

// Takes ownership of the grid, and is useful only before CreateGrid. Once the builder has a grid,
// another one offered is destroyed at once, and the one in use is left alone. A second offer
// replaces and destroys the first.
void CCuePropertiesGridBuilder::ReuseGrid(wxPropertyGrid* grid)
{
    if (m_grid || !grid) {
        if (grid && grid != m_grid)
            grid->Destroy();
        return;
    }
    if (m_reusedGrid)
        m_reusedGrid->Destroy();
    m_reusedGrid = grid;
}

// Ownership passes to the caller. If no grid was created yet, the caller gets back the one stored
// by ReuseGrid, or null when there is none.
wxPropertyGrid* CCuePropertiesGridBuilder::ReleaseGrid(bool keepShown)
{
    wxPropertyGrid* grid = std::exchange(m_grid, nullptr);
    if (!grid)
        return std::exchange(m_reusedGrid, nullptr);
    // The window lives on under another builder, so handlers pointing at this one must come off,
    // or it would go on receiving that grid's events.
    grid->Unbind(wxEVT_PG_CHANGED, &CCuePropertiesGridBuilder::OnChanged, this);
    grid->Unbind(wxEVT_PG_SELECTED, &CCuePropertiesGridBuilder::OnSelected, this);
    if (!keepShown)
        grid->Hide();
    // Clearing sends no selection events; the items' editors go with them.
    grid->Clear();
    // LayoutNotesBox may have shortened the grid, so the next builder gets it scrolled to the top
    // and at full placeholder size.
    grid->Scroll(0, 0);
    grid->SetSize(m_placeholderRect);
    // Clear deleted the items, so each pointer to them held here is dropped: the three maps, the
    // notes item and the category slots.
    m_bindings.clear();
    m_multiLine.clear();
    m_buttons.clear();
    m_notesItem = nullptr;
    if (m_notesBox)
        m_notesBox->Hide();
    for (wxPGProperty*& category : m_categories)
        category = nullptr;
    return grid;
}

void CCuePropertiesGridBuilder::NotifyBox(unsigned flags)
{
    if (m_grid && m_grid->GetParent())
        SendCuePageNotify(m_grid->GetParent(), flags);
}

// The slot methods are called whether or not a page overrides them, and nothing happens before a
// grid exists.
void CCuePropertiesGridBuilder::BuildCategories()
{
    if (!m_grid)
        return;
    BuildContentCategory(LoadResString(kCategoryCaptions[SlotContent]));
    BuildFormatCategory(LoadResString(kCategoryCaptions[SlotFormat]));
    BuildInCategory(LoadResString(kCategoryCaptions[SlotIn]));
    BuildPlayCategory(LoadResString(kCategoryCaptions[SlotPlay]));
    BuildOutCategory(LoadResString(kCategoryCaptions[SlotOut]));
    BuildControlCategory(LoadResString(kCategoryCaptions[SlotControl]));
}

// Being static, this cannot touch the builder's maps: for children that are bound, multi-line or
// have a button, call ForgetBindings on the parent first.
void CCuePropertiesGridBuilder::RemoveAllChildren(wxPGProperty* item)
{
    if (!item)
        return;
    wxPropertyGridInterface* grid = item->GetGrid();
    // Runs from the last child to the first, so deleting one does not shift the indexes still to
    // come.
    for (int i = static_cast<int>(item->GetChildCount()) - 1; i >= 0; --i) {
        wxPGProperty* child = item->Item(static_cast<unsigned>(i));
        if (grid)
            grid->DeleteProperty(child);
        else
            item->DeleteChildren();
    }
}

wxString CCuePropertiesGridBuilder::FormatNumber(int n)
{
    return wxString::Format("%d", n);
}

// Expects bare line feeds: "a", line feed, "b" grows from 3 to 4 characters. A carriage return
// already in the text is copied as it is, so a converted text should not be passed in again.
wxString CCuePropertiesGridBuilder::ToWindowsLineBreaks(const wxString& text)
{
    wxString out;
    out.reserve(text.length() + 8);
    for (wxUniChar c : text) {
        if (c == '\n')
            out += "\r\n";
        else
            out += c;
    }
    return out;
}

// Add stores the id itself in the client data pointer, not an address, so client data of these
// items must not be used for anything else.
unsigned CCuePropertiesGridBuilder::GetItemId(const wxPGProperty* item)
{
    return item ? static_cast<unsigned>(reinterpret_cast<uintptr_t>(item->GetClientData())) : 0;
}

// Looks at direct children only and returns the first match; FindItemDeep goes further down.
wxPGProperty* CCuePropertiesGridBuilder::FindItem(const wxPGProperty* parent, unsigned id)
{
    if (!parent)
        return nullptr;
    for (unsigned i = 0; i < parent->GetChildCount(); ++i)
        if (GetItemId(parent->Item(i)) == id)
            return parent->Item(i);
    return nullptr;
}

void CCuePropertiesGridBuilder::ShowBoundValue(wxPGProperty* item)
{
    auto* spin = dynamic_cast<CCustomSpinItem*>(item);
    if (!spin || !spin->GetBound())
        return;
    int* bound = spin->GetBound();
    // Setting the item's value may write the rounded form back into the bound variable, so the
    // exact number is kept here and restored at the end.
    const int saved = *bound;
    if (auto* time = dynamic_cast<CCustomTimeItemSpin*>(item))
        time->RefreshFromBoundValue();
    else if (dynamic_cast<CCustomTwipsItemSpin*>(item))
        spin->SetValue(static_cast<long>(TwipsToOutputPixels(saved)));
    else
        spin->SetValue(static_cast<long>(saved));
    *bound = saved;
}

// Depth first: a child is tested, then everything below it, then its next sibling. With an id used
// twice, the first in that order wins.
wxPGProperty* CCuePropertiesGridBuilder::FindItemDeep(const wxPGProperty* parent, unsigned id)
{
    if (!parent)
        return nullptr;
    for (unsigned i = 0; i < parent->GetChildCount(); ++i) {
        wxPGProperty* child = parent->Item(i);
        if (GetItemId(child) == id)
            return child;
        if (wxPGProperty* found = FindItemDeep(child, id))
            return found;
    }
    return nullptr;
}

// The caption counts only when the category is made; later calls return the existing one
// unchanged. Slot 3, for instance, gets the name "category3". The slot must be below SlotCount, as
// it is not checked.
wxPGProperty* CCuePropertiesGridBuilder::EnsureCategory(int slot, const wxString& caption)
{
    if (!m_grid)
        return nullptr;
    if (!m_categories[slot])
        m_categories[slot] = m_grid->Append(new wxPropertyCategory(GridLabel(caption), wxString::Format("category%d", slot)));
    return m_categories[slot];
}

// Common last step of the Add methods, which have checked grid and parent before. The label is set
// here from the string id, which is why they construct their items with an empty one.
wxPGProperty* CCuePropertiesGridBuilder::Add(wxPGProperty* parent, wxPGProperty* item, unsigned id)
{
    item->SetClientData(reinterpret_cast<void*>(static_cast<uintptr_t>(id)));
    wxString label, help;
    SplitItemText(id, label, help);
    item->SetLabel(label);
    item->SetHelpString(help);
    return m_grid->AppendIn(parent, item);
}

namespace {

// Names are unique within the grid; the string id finds the item, the name only has to differ.
wxString ItemName(unsigned id)
{
    // One counter serves all builders, so the same id added twice in a row gives, say,
    // "item10100_1" and "item10100_2".
    static unsigned serial = 0;
    return wxString::Format("item%u_%u", id, ++serial);
}

} // namespace

// The item keeps the field's address, so the field must outlive the item or its binding. Any
// nonzero field shows as ticked, but a later commit writes only 1 or 0. A null field gives an
// unticked, unbound item.
wxPGProperty* CCuePropertiesGridBuilder::AddCheckItem(wxPGProperty* parent, unsigned id, int32_t* field)
{
    if (!m_grid || !parent)
        return nullptr;
    wxPGProperty* item = Add(parent, new wxBoolProperty(wxString(), ItemName(id), field && *field != 0), id);
    item->SetAttribute(wxPG_BOOL_USE_CHECKBOX, true);
    if (field)
        m_bindings[item] = field;
    return item;
}

// With a field, its text is shown and value is ignored.
wxPGProperty* CCuePropertiesGridBuilder::AddTextItem(wxPGProperty* parent, unsigned id, const wxString& value,
                                                     wxString* field)
{
    if (!m_grid || !parent)
        return nullptr;
    wxPGProperty* item = Add(parent, new wxStringProperty(wxString(), ItemName(id), field ? *field : value), id);
    if (field)
        m_bindings[item] = field;
    return item;
}

wxPGProperty* CCuePropertiesGridBuilder::AddNumberItem(wxPGProperty* parent, unsigned id, int32_t* field)
{
    if (!m_grid || !parent)
        return nullptr;
    wxPGProperty* item = Add(parent, new wxIntProperty(wxString(), ItemName(id), field ? *field : 0), id);
    if (field)
        m_bindings[item] = field;
    return item;
}

// The list starts empty and nothing is selected; the caller fills it afterwards, as
// AddAdvanceItems does with FillGridChoices.
wxPGProperty* CCuePropertiesGridBuilder::AddChoiceItem(wxPGProperty* parent, unsigned id, int32_t* field)
{
    if (!m_grid || !parent)
        return nullptr;
    wxPGProperty* item = Add(parent, new wxEnumProperty(wxString(), ItemName(id)), id);
    if (field)
        m_bindings[item] = field;
    return item;
}

wxPGProperty* CCuePropertiesGridBuilder::AddMultiLineItem(wxPGProperty* parent, unsigned id, const wxString& value,
                                                          int lines)
{
    if (!m_grid || !parent)
        return nullptr;
    // The grid's rows are all one height: the item shows its first line, the box under
    // the grid edits all of it.
    wxPGProperty* item = Add(parent, new wxStringProperty(wxString(), ItemName(id), value), id);
    // The number of lines becomes the height of the notes box when the item is selected.
    m_multiLine[item] = lines;
    return item;
}

// Takes ownership of the item in every case: without a grid or parent it is deleted, so the caller
// must use the returned pointer and not its own.
wxPGProperty* CCuePropertiesGridBuilder::AddCustomItem(wxPGProperty* parent, unsigned id, wxPGProperty* item)
{
    if (!m_grid || !parent) {
        delete item;
        return nullptr;
    }
    item->SetName(ItemName(id));
    return Add(parent, item, id);
}

wxPGProperty* CCuePropertiesGridBuilder::AddEditChoiceItem(wxPGProperty* parent, unsigned id, const wxString& value,
                                                           wxString* field)
{
    if (!m_grid || !parent)
        return nullptr;
    wxPGChoices none;
    auto* item = new wxEditEnumProperty(wxString(), ItemName(id), none, field ? *field : value);
    Add(parent, item, id);
    if (field)
        m_bindings[item] = field;
    return item;
}

// Tip and picture are only remembered here and put on the button at each selection. The handler is
// set only on items that have CInPlaceButtonHook as a base.
void CCuePropertiesGridBuilder::AddInPlaceButton(wxPGProperty* item, const wxString& tooltip,
                                                 GridButtonPicture picture)
{
    if (!item)
        return;
    m_buttons[item] = {tooltip, picture};
    // A weak pointer, so a handler left on an item does not keep the flag alive and can tell that
    // the builder is gone.
    std::weak_ptr<bool> alive = m_alive;
    const auto handler = [this, alive, item] {
        if (!alive.expired() && *alive.lock())
            OnItemValueChanged(GridInPlaceButton, item);
    };
    if (auto* hook = dynamic_cast<CInPlaceButtonHook*>(item))
        hook->onButton = handler;
}

// SetValue alone raises no change event, so one is made here and sent through the grid: OnChanged
// writes the bound field, then the parent hears it. All handlers have run by the time this
// returns, and they may have removed the item.
void CCuePropertiesGridBuilder::CommitItemValue(wxPGProperty* item, const wxVariant& value)
{
    if (!item || !m_grid)
        return;
    item->SetValue(value);
    wxPropertyGridEvent changed(wxEVT_PG_CHANGED, m_grid->GetId());
    changed.SetEventObject(m_grid);
    changed.SetProperty(item);
    changed.SetPropertyGrid(m_grid);
    m_grid->GetEventHandler()->ProcessEvent(changed);
}

// The items keep pointers into the advance settings, so those must outlive them. Type and target
// are bound through m_bindings, whereas the duration item writes AdvanceTime itself.
void CCuePropertiesGridBuilder::AddAdvanceItems(wxPGProperty* category, CMediaItem& cue, wxPGProperty*& duration,
                                                wxPGProperty*& target)
{
    enum : unsigned { kAdvanceType = 10100, kAdvanceDuration = 10101, kAdvanceTarget = 10102 };
    CMDAdvance& advance = GetCurrentAdvance(cue);
    FillGridChoices(AddChoiceItem(category, kAdvanceType, &advance.Advance), AdvanceTypeList(&cue));
    duration = AddCustomItem(category, kAdvanceDuration, new CCustomMillisecondsItemSpin(wxString(), &advance.AdvanceTime));
    target = AddChoiceItem(category, kAdvanceTarget, &advance.AdvanceTarget);
    FillGridChoices(target, AdvanceTargetChoices(&cue, advance.AdvanceTarget));
}

// A missing state word is passed on as -1 and a missing context as a null cue list.
ChoiceList CCuePropertiesGridBuilder::AdvanceTargetChoices(CMainItem* cue, int32_t value) const
{
    ChoiceList list;
    FillAdvanceTargetList(list.entries, m_stateWord ? *m_stateWord : -1, m_context ? m_context->scriptCues : nullptr,
                          cue);
    list.current = list.IndexOfData(value);
    return list;
}

// A multi-line item is edited in the notes box, so the focus moves on from the grid to that box if
// it is showing.
void CCuePropertiesGridBuilder::SetFocusToInplaceControl(wxPGProperty* item)
{
    if (!item || !m_grid)
        return;
    // Selecting from code sends no selection event: the notes box is shown here.
    m_grid->SelectProperty(item, true);
    ItemSelected(item);
    if (m_multiLine.count(item) && m_notesBox && m_notesBox->IsShown())
        m_notesBox->SetFocus();
}

// Drops everything below parent but not parent itself. It walks the live items, so it must run
// before they are deleted.
void CCuePropertiesGridBuilder::ForgetBindings(wxPGProperty* parent)
{
    if (!parent)
        return;
    for (unsigned i = 0; i < parent->GetChildCount(); ++i) {
        wxPGProperty* child = parent->Item(i);
        ForgetBindings(child);
        m_bindings.erase(child);
        m_multiLine.erase(child);
        m_buttons.erase(child);
        // Otherwise typing in the notes box would go to a deleted item.
        if (m_notesItem == child) {
            m_notesItem = nullptr;
            LayoutNotesBox(false);
        }
    }
}

void CCuePropertiesGridBuilder::DeleteCategory(int slot)
{
    wxPGProperty* category = m_categories[slot];
    if (!category || !m_grid)
        return;
    ForgetBindings(category);
    // Emptied so that EnsureCategory makes a new category instead of returning the deleted one.
    m_categories[slot] = nullptr;
    m_grid->DeleteProperty(category);
}

// Does nothing for an unbound item. The type of the item's value decides the form: a check item
// stores 1 or 0, number and list items store their long value cut to 32 bits.
void CCuePropertiesGridBuilder::WriteBinding(wxPGProperty* item)
{
    const auto found = m_bindings.find(item);
    if (found == m_bindings.end())
        return;
    const wxVariant value = item->GetValue();
    if (int32_t* const* number = std::get_if<int32_t*>(&found->second)) {
        if (value.GetType() == "bool")
            **number = value.GetBool() ? 1 : 0;
        else
            **number = static_cast<int32_t>(value.GetLong());
    } else if (wxString* const* text = std::get_if<wxString*>(&found->second)) {
        // A list entry chosen in an edit-and-list item comes as its index: its text counts.
        **text = item->GetValueAsString();
    }
}

// The reverse of WriteBinding, with the same test on the value type: a field of 2 ticks a check
// item but shows as 2 in a number item.
void CCuePropertiesGridBuilder::ReadBinding(wxPGProperty* item)
{
    const auto found = m_bindings.find(item);
    if (found == m_bindings.end() || !m_grid)
        return;
    if (int32_t* const* number = std::get_if<int32_t*>(&found->second)) {
        if (item->GetValue().GetType() == "bool")
            SetGridItemValue(item, wxVariant(**number != 0));
        else
            SetGridItemValue(item, wxVariant(static_cast<long>(**number)));
    } else if (wxString* const* text = std::get_if<wxString*>(&found->second)) {
        SetGridItemValue(item, wxVariant(**text));
    }
}

void CCuePropertiesGridBuilder::OnChanged(wxPropertyGridEvent& event)
{
    // The bound field first, as the kit wrote it before notifying; the box hears the
    // event after (it goes up to the grid's parent).
    WriteBinding(event.GetProperty());
    event.Skip();
}

void CCuePropertiesGridBuilder::OnSelected(wxPropertyGridEvent& event)
{
    // Skipped so that the page's own selection handling still gets the event.
    event.Skip();
    ItemSelected(event.GetProperty());
}

void CCuePropertiesGridBuilder::DressInPlaceButton(const InPlaceButton& button)
{
    // Null when the selected item's editor has no button.
    wxWindow* secondary = m_grid->GetEditorControlSecondary();
    if (!secondary)
        return;
    secondary->SetToolTip(button.tip);
    // The grid makes the button anew for each selection, labelled "...": it shows its picture.
    auto* pushButton = dynamic_cast<wxButton*>(secondary);
    const wxBitmapBundle picture = LoadEditorIcon(button.picture);
    // Without a usable picture the button keeps its "..." label, and the tip is set all the same.
    if (!pushButton || !picture.IsOk())
        return;
    pushButton->SetBitmap(picture);
    pushButton->SetLabel(wxString());
}

// Accepts null, meaning no selection, which hides the notes box just as an ordinary item does. The
// box is made at the first multi-line item and then reused for the others.
void CCuePropertiesGridBuilder::ItemSelected(wxPGProperty* item)
{
    const auto button = item ? m_buttons.find(item) : m_buttons.end();
    if (button != m_buttons.end())
        DressInPlaceButton(button->second);
    const auto found = item ? m_multiLine.find(item) : m_multiLine.end();
    if (found == m_multiLine.end()) {
        m_notesItem = nullptr;
        LayoutNotesBox(false);
        return;
    }
    m_notesItem = item;
    if (!m_notesBox) {
        m_notesBox = new wxTextCtrl(m_grid->GetParent(), wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize,
                                    wxTE_MULTILINE);
        m_notesBox->Bind(wxEVT_TEXT, &CCuePropertiesGridBuilder::OnNotesText, this);
    }
    // ChangeValue sends no text event, unlike SetValue; otherwise merely selecting the item would
    // run OnNotesText and commit its value.
    m_notesBox->ChangeValue(item->GetValueAsString());
    // LayoutNotesBox reads the height back from this minimum size: 4 lines at a character height
    // of 16 give 4 * 16 + 8 = 72.
    m_notesBox->SetMinSize(wxSize(-1, m_notesBox->GetCharHeight() * found->second + 8));
    LayoutNotesBox(true);
}

// Runs at each change of the text, so the value is committed while the user types, not when the
// box loses the focus.
void CCuePropertiesGridBuilder::OnNotesText(wxCommandEvent&)
{
    if (!m_notesItem || !m_grid || !m_notesBox)
        return;
    wxPGProperty* item = m_notesItem;
    item->SetValue(wxVariant(m_notesBox->GetValue()));
    // The same path as a value committed in the grid.
    wxPropertyGridEvent changed(wxEVT_PG_CHANGED, m_grid->GetId());
    changed.SetEventObject(m_grid);
    changed.SetProperty(item);
    changed.SetPropertyGrid(m_grid);
    m_grid->GetEventHandler()->ProcessEvent(changed);
}

void CCuePropertiesGridBuilder::ShowGrid(bool show)
{
    if (!m_grid)
        return;
    if (show && m_centerSplitter) {
        // Cleared so that centring happens once and a splitter the user moves afterwards stays
        // where it is.
        m_centerSplitter = false;
        m_grid->CenterSplitter(true);
    }
    // The grid must be shown before the layout, because LayoutNotesBox hides the box whenever the
    // grid is not shown.
    m_grid->Show(show);
    LayoutNotesBox(show && m_notesItem);
}

// Shares the placeholder's rectangle between grid and notes box. If the box is not wanted or the
// grid is hidden, the grid gets the whole rectangle back.
void CCuePropertiesGridBuilder::LayoutNotesBox(bool show)
{
    if (!m_grid)
        return;
    const bool shown = m_grid->IsShown();
    if (!m_notesBox || !show || !shown) {
        if (m_notesBox)
            m_notesBox->Hide();
        m_grid->SetSize(m_placeholderRect);
        return;
    }
    const int boxHeight = m_notesBox->GetMinSize().y;
    wxRect gridRect = m_placeholderRect;
    // A placeholder 300 high with a box of 72 leaves the grid 300 - 72 - 2 = 226; the grid is not
    // made lower than 40.
    gridRect.height = std::max(40, gridRect.height - boxHeight - 2);
    m_grid->SetSize(gridRect);
    // GetBottom is the last row inside the grid, so +3 leaves a gap of 2: a grid at 0 with height
    // 226 ends at row 225, the box starts at 228 and fills the placeholder down to row 299.
    m_notesBox->SetSize(gridRect.x, gridRect.GetBottom() + 3, gridRect.width, boxHeight);
    m_notesBox->Show();
}
