/*
 * Turns mouse movement over combo lists and report lists into one tip per row, and adds keyboard
 * and drop-down behaviour to the combos. A motion handler finds the row, and a change of row
 * fetches its text and passes it to SetTip. The popup list asks its owning combo, which answers
 * from the ItemInfo attached to the item as client data or from the item's text, depending on the
 * flags. ItemInfo also caches text widths, which ShowPopup uses to size the drop-down before and
 * after the toolkit shows it.
 */
#include "controls/gui/TooltipControls.h"

#include "base/GlobalHelpers.h"
#include "base/gui/ContextMenuControls.h"
#include "controls/gui/TextWidths.h"

#include <wx/clipbrd.h>
#include <wx/imaglist.h>
#include <wx/menu.h>
#include <wx/settings.h>
#include <wx/statbox.h>
#include <wx/textctrl.h>
#include <wx/tooltip.h>

#include <memory>

wxDEFINE_EVENT(EVT_ENTER_COMBO, wxCommandEvent);

namespace {

} // namespace

// Fills lines greedily: a word joins the line while the joined text fits, otherwise it opens the
// next line. Both splits pass a null escape character, because wxSplit's default escape is the
// backslash, which occurs in paths. A word wider than maxWidth stays whole on a line of its own,
// and an empty paragraph gives a blank line.
wxString WrapTooltipText(wxWindow* window, const wxString& text, int maxWidth)
{
    wxString wrapped;
    wxString line;
    for (const wxString& paragraph : wxSplit(text, '\n', '\0')) {
        line.clear();
        for (const wxString& word : wxSplit(paragraph, ' ', '\0')) {
            const wxString candidate = line.empty() ? word : line + " " + word;
            if (!line.empty() && window->GetTextExtent(candidate).x > maxWidth) {
                wrapped += line + "\n";
                line = word;
            } else {
                line = candidate;
            }
        }
        wrapped += line + "\n";
    }
    wrapped.RemoveLast();
    return wrapped;
}

namespace {

// Empty text removes the tip. Other text is cut before it is wrapped, so the breaks added by
// wrapping do not count towards the cut.
void SetTip(wxWindow* window, const wxString& text)
{
    if (text.empty()) {
        window->UnsetToolTip();
        return;
    }
    window->SetToolTip(WrapTooltipText(window, CutTooltipText(text), TooltipMaxWidth));
}

} // namespace

// ---------------------------------------------------------------- popup list

bool CTooltipLBox::Create(wxWindow* parent)
{
    if (!wxVListBoxComboPopup::Create(parent))
        return false;
    // A handler bound at run time is tried before the base class's event table. OnMotion therefore
    // sees the move first and must skip it, or the toolkit's own hover highlighting would stop.
    Bind(wxEVT_MOTION, &CTooltipLBox::OnMotion, this);
    return true;
}

wxString CTooltipLBox::GetItemTipText(int index) const
{
    return m_owner->GetItemTipText(index);
}

// Remembers the row in m_tipItem and returns early while the mouse stays on it, which saves
// measuring and wrapping the same text at each move. An index of -1 clears the tip.
void CTooltipLBox::ShowTipForItem(int index)
{
    if (index == m_tipItem)
        return;
    m_tipItem = index;
    SetTip(this, index >= 0 ? GetItemTipText(index) : wxString());
}

void CTooltipLBox::OnMotion(wxMouseEvent& event)
{
    const int item = VirtualHitTest(event.GetPosition().y);
    ShowTipForItem(item >= 0 && item < static_cast<int>(GetCount()) ? item : -1);
    event.Skip();
}

// ---------------------------------------------------------------- enter combo

CEnterComboBox::CEnterComboBox(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style)
{
    Create(parent, id, wxString(), pos, size, 0, nullptr, style | wxTE_PROCESS_ENTER);
    SetFont(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));
    Bind(wxEVT_CHAR_HOOK, &CEnterComboBox::OnCharHook, this);
}

// Null means an index out of range or an item without a data object, and callers must handle both.
// The cast relies on each client object in this combo being an ItemInfo, so no other type may be
// attached.
CEnterComboBox::ItemInfo* CEnterComboBox::Info(int index) const
{
    if (index < 0 || index >= static_cast<int>(GetCount()))
        return nullptr;
    return static_cast<ItemInfo*>(GetClientObject(index));
}

int CEnterComboBox::InsertItem(int index, const wxString& text, int image)
{
    // An index equal to the count is a valid place to append. Anything further out, or negative,
    // appends too: with 3 items, both 7 and -1 become 3.
    if (index < 0 || index > static_cast<int>(GetCount()))
        index = GetCount();
    auto* info = new ItemInfo;
    info->image = image;
    return Insert(text, index, info);
}

void CEnterComboBox::SetItemData(int index, wxUIntPtr data)
{
    if (ItemInfo* info = Info(index))
        info->data = data;
    else if (index >= 0 && index < static_cast<int>(GetCount())) {
        auto* fresh = new ItemInfo;
        fresh->data = data;
        SetClientObject(index, fresh);
    }
}

wxUIntPtr CEnterComboBox::GetItemData(int index) const
{
    const ItemInfo* info = Info(index);
    return info ? info->data : 0;
}

int CEnterComboBox::GetItemImage(int index) const
{
    const ItemInfo* info = Info(index);
    return info ? info->image : -1;
}

// Searches from start itself to the end without wrapping round, and case matters. With the items
// A, B, A a start of 1 gives 2 and a start of 3 gives -1.
int CEnterComboBox::FindStringExact(int start, const wxString& text) const
{
    for (int i = start < 0 ? 0 : start; i < static_cast<int>(GetCount()); ++i)
        if (GetString(i) == text)
            return i;
    return -1;
}

int CEnterComboBox::SelectStringExact(int start, const wxString& text)
{
    const int index = FindStringExact(start, text);
    if (index < 0)
        return -1;
    SetSelection(index);
    if (GetTextCtrl())
        GetTextCtrl()->SetInsertionPoint(0);
    return index;
}

void CEnterComboBox::OnDrawItem(wxDC& dc, const wxRect& rect, int item, int flags) const
{
    if (item < 0)
        return;
    int x = rect.x + 2;
    const int image = GetItemImage(item);
    if (m_images && image >= 0 && !(flags & wxODCB_PAINTING_CONTROL)) {
        int w = 0, h = 0;
        m_images->GetSize(image, w, h);
        m_images->Draw(image, dc, x, rect.y + (rect.height - h) / 2, wxIMAGELIST_DRAW_TRANSPARENT);
        // The offsets go together with OnMeasureItemWidth: with a 16 pixel image the text starts 2
        // + 16 + 3 = 21 pixels in, and the measured width of text + 4 + 19 leaves 2 pixels at the
        // right.
        x += w + 3;
    }
    dc.DrawText(GetString(item), x, rect.y + (rect.height - dc.GetCharHeight()) / 2);
}

int CEnterComboBox::ItemTextWidth(int index) const
{
    const wxString text = GetString(index);
    const ItemInfo* info = Info(index);
    // Both tests matter. A new item's measuredText is empty and would match an empty item text
    // although nothing was measured, and an item whose text was replaced still carries the old
    // width.
    if (info && info->textWidth >= 0 && info->measuredText == text)
        return info->textWidth;
    if (!m_measureFont.IsOk())
        m_measureFont = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
    int width = 0, height = 0;
    GetTextExtent(text, &width, &height, nullptr, nullptr, &m_measureFont);
    if (info) {
        info->measuredText = text;
        info->textWidth = width;
    }
    return width;
}

void CEnterComboBox::MeasureItemTexts() const
{
    // Every item not measured yet, in one pass.
    std::vector<int> indexes;
    std::vector<wxString> texts;
    for (int i = 0; i < static_cast<int>(GetCount()); ++i) {
        const ItemInfo* info = Info(i);
        if (!info)
            continue;
        wxString text = GetString(i);
        if (info->textWidth >= 0 && info->measuredText == text)
            continue;
        indexes.push_back(i);
        texts.push_back(std::move(text));
    }
    if (texts.empty())
        return;
    if (!m_measureFont.IsOk())
        m_measureFont = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
    const std::vector<int> widths = MeasureTextWidths(const_cast<CEnterComboBox*>(this), m_measureFont, texts);
    // The three vectors run in parallel, and k counts measured texts, not items. If item 1 of
    // three already had its width, indexes is {0, 2} and k = 1 writes to item 2.
    for (size_t k = 0; k < indexes.size(); ++k) {
        const ItemInfo* info = Info(indexes[k]);
        info->measuredText = texts[k];
        info->textWidth = widths[k];
    }
}

wxCoord CEnterComboBox::OnMeasureItemWidth(size_t item) const
{
    int width = ItemTextWidth(static_cast<int>(item)) + 4;
    if (m_images && GetItemImage(static_cast<int>(item)) >= 0) {
        int w = 0, h = 0;
        m_images->GetSize(0, w, h);
        width += w + 3;
    }
    return width;
}

void CEnterComboBox::OnEnterKey()
{
    wxWindow* parent = GetParent();
    if (!parent)
        return;
    // The parent and the window three levels up each get it once; neither passes it on.
    wxWindow* targets[2] = {parent, nullptr};
    wxWindow* up = parent->GetParent();
    if (up)
        up = up->GetParent();
    if (up)
        targets[1] = up;
    for (wxWindow* target : targets) {
        if (!target)
            continue;
        wxCommandEvent event(EVT_ENTER_COMBO, ID_ENTER_COMBO_MESSAGE);
        event.SetEventObject(this);
        // A command event would otherwise climb from the parent to the second target, which would
        // then get the same key press twice.
        event.StopPropagation();
        target->GetEventHandler()->ProcessEvent(event);
    }
}

// With the list closed Enter is consumed, so it does not also press a dialog's default button.
// With the list open it is skipped, which leaves the popup free to act on it.
void CEnterComboBox::OnCharHook(wxKeyEvent& event)
{
    const int key = event.GetKeyCode();
    if ((key == WXK_RETURN || key == WXK_NUMPAD_ENTER) && !IsPopupShown()) {
        OnEnterKey();
        return;
    }
    event.Skip();
}

// ---------------------------------------------------------------- tooltip combo

CTooltipComboBox::CTooltipComboBox(wxWindow* parent, wxWindowID id, unsigned flags, int contextMenuId,
                                   bool autoComplete, const wxPoint& pos, const wxSize& size, long style)
    : CEnterComboBox(parent, id, pos, size, style), m_flags(flags), m_contextMenu(contextMenuId),
      m_autoComplete(autoComplete)
{
    m_list = new CTooltipLBox(this);
    SetPopupControl(m_list);
    Bind(wxEVT_KEY_DOWN, &CTooltipComboBox::OnKeyDown, this);
    if (GetTextCtrl()) {
        // Key events do not climb to the parent window, so keys typed in the inner text field must
        // be bound there as well.
        GetTextCtrl()->Bind(wxEVT_KEY_DOWN, &CTooltipComboBox::OnKeyDown, this);
        GetTextCtrl()->Bind(wxEVT_KEY_UP, &CTooltipComboBox::OnTextKeyUp, this);
    }
    Bind(wxEVT_CONTEXT_MENU, &CTooltipComboBox::OnContextMenu, this);
    Bind(wxEVT_MENU, &CTooltipComboBox::OnEditCommand, this, wxID_COPY);
    Bind(wxEVT_MENU, &CTooltipComboBox::OnEditCommand, this, wxID_CUT);
    Bind(wxEVT_MENU, &CTooltipComboBox::OnEditCommand, this, wxID_PASTE);
    Bind(wxEVT_COMBOBOX, [this](wxCommandEvent& e) { UpdateTip(); e.Skip(); });
    Bind(wxEVT_TEXT, [this](wxCommandEvent& e) { UpdateTip(); e.Skip(); });
}

void CTooltipComboBox::SetItemTooltip(int index, const wxString& text)
{
    if (!(m_flags & TOOLTIPCOMBO_ITEMTIPS))
        return;
    ItemInfo* info = Info(index);
    if (!info) {
        if (index < 0 || index >= static_cast<int>(GetCount()))
            return;
        info = new ItemInfo;
        SetClientObject(index, info);
    }
    info->hasTip = true;
    info->tip = text;
}

int CTooltipComboBox::AppendItemsWithTips(const std::vector<HistoryEntry>& entries)
{
    const int first = static_cast<int>(GetCount());
    if (entries.empty())
        return first;
    // The toolkit's list takes the whole block at once instead of growing per item.
    std::vector<wxString> texts;
    std::vector<std::unique_ptr<ItemInfo>> infos;
    texts.reserve(entries.size());
    infos.reserve(entries.size());
    const bool withTips = (m_flags & TOOLTIPCOMBO_ITEMTIPS) != 0;
    for (const HistoryEntry& entry : entries) {
        texts.push_back(entry.text);
        auto info = std::make_unique<ItemInfo>();
        if (withTips) {
            info->hasTip = true;
            info->tip = entry.path;
        }
        infos.push_back(std::move(info));
    }
    std::vector<wxClientData*> data;
    data.reserve(infos.size());
    for (const auto& info : infos)
        data.push_back(info.get());
    // The unique pointers let go only after this call, so an exception while the block is being
    // built frees the objects. Keeping them afterwards would delete each object twice.
    Insert(static_cast<unsigned>(texts.size()), texts.data(), static_cast<unsigned>(first), data.data());
    // The items own their data now.
    for (auto& info : infos)
        (void)info.release();
    return first;
}

// With the item tip flag the answer is the stored tip, or empty when none was set. Without it the
// item's own text serves, and an item with empty text falls back to the combo's current value. An
// override affects both the popup list and the control's own tip.
wxString CTooltipComboBox::GetItemTipText(int index) const
{
    if (m_flags & TOOLTIPCOMBO_ITEMTIPS) {
        const ItemInfo* info = Info(index);
        return info && info->hasTip ? info->tip : wxString();
    }
    if (index < 0 || index >= static_cast<int>(GetCount()))
        return wxString();
    const wxString text = GetString(index).Left(255);
    if (!text.empty())
        return text;
    return ValueTextToTip(GetValueText());
}

// The order decides: an empty edit field gives the default text even when an entry is selected,
// then a selected entry gives its tip, and typed text comes last.
wxString CTooltipComboBox::GetDisplayText() const
{
    if (IsEditable() && GetTextCtrl()->GetValue().empty())
        return m_defaultText;
    const int selection = GetSelection();
    if (selection >= 0)
        return GetItemTipText(selection);
    return IsEditable() ? GetTextCtrl()->GetValue() : wxString();
}

wxString CTooltipComboBox::GetValueText() const
{
    wxString text;
    if (IsEditable())
        text = GetTextCtrl()->GetValue();
    else if (GetSelection() >= 0)
        text = GetString(GetSelection());
    return ComboValueText(text);
}

namespace {

// The combo's items as the shared rule sees them.
class ComboEntries : public IComboEntries {
public:
    explicit ComboEntries(CTooltipComboBox& combo) : m_combo(combo) {}
    int GetCount() const override { return static_cast<int>(m_combo.GetCount()); }
    wxString GetText(int index) const override { return m_combo.GetString(index); }
    void Insert(int index, const wxString& text) override { m_combo.InsertItem(index, text); }
    void Select(int index) override { m_combo.SetSelection(index); }

private:
    CTooltipComboBox& m_combo;
};

} // namespace

int CTooltipComboBox::SelectOrAddString(const wxString& text, bool withNone)
{
    ComboEntries entries(*this);
    const int index = ::SelectOrAddString(entries, text, withNone);
    // Selecting an entry from code raises no wxEVT_COMBOBOX, so the tip is refreshed by hand.
    UpdateTip();
    return index;
}

int CTooltipComboBox::ComputeDropDownWidth() const
{
    MeasureItemTexts();
    int widest = 0;
    for (int i = 0; i < static_cast<int>(GetCount()); ++i)
        widest = std::max(widest, ItemTextWidth(i));
    int scrollBar = 0;
    const int visibleRows = 10;
    if (static_cast<int>(GetCount()) > visibleRows)
        scrollBar = wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, this);
    const wxWindow* limit = GetParent();
    // Starts at the parent and climbs at most twice, stopping at the topmost window when the tree
    // is shallower. OnEnterKey differs there: it drops its second target.
    for (int level = 1; level < 3 && limit && limit->GetParent(); ++level)
        limit = limit->GetParent();
    const int left = GetScreenPosition().x;
    // GetRight is the last pixel inside the rectangle, hence the 1: a window at 100 that is 400
    // wide gives 499, and the limit is 500. Without a parent the limit lies 10 pixels past the
    // content.
    const int right = limit ? limit->GetScreenRect().GetRight() + 1 : left + widest + scrollBar + 10;
    return ::ComputeDropDownWidth(widest, scrollBar, left, right);
}

void CTooltipComboBox::ShowPopup()
{
    const int width = ComputeDropDownWidth();
    SetPopupMinWidth(width);
    SetPopupMaxHeight(-1);
    CEnterComboBox::ShowPopup();
    // The popup is never narrower than the combo; a drop-down clipped at the window edge
    // is narrowed after the toolkit sized it.
    if (wxWindow* popup = m_list->GetControl()) {
        wxWindow* shell = popup->GetParent();
        // Only narrows, and not below 40 pixels: for a popup 200 wide a computed 150 shrinks it to
        // 150, while 30 leaves it at 200. A height of -1 keeps the present height.
        if (shell && width < shell->GetSize().x && width >= 40)
            shell->SetSize(width, -1);
    }
}

// A selected entry shows its tip and an empty edit field shows the default text. Typed text with
// no selected entry clears the tip.
void CTooltipComboBox::UpdateTip()
{
    if (GetSelection() < 0 && !(IsEditable() && GetTextCtrl()->GetValue().empty())) {
        SetTip(this, wxString());
        return;
    }
    SetTip(this, GetDisplayText());
}

void CTooltipComboBox::OnKeyDown(wxKeyEvent& event)
{
    const int key = event.GetKeyCode();
    m_lastKeyWasDeletion = key == WXK_DELETE || key == WXK_BACK;
    // Ctrl must be the only modifier, so Ctrl+Shift+Z goes on to the toolkit. The handled keys
    // return without a skip, or the text field could carry out the same command a second time.
    if (event.GetModifiers() == wxMOD_CONTROL) {
        wxTextCtrl* edit = GetTextCtrl();
        switch (key) {
        case 'C':
            if (edit)
                edit->Copy();
            return;
        case 'X':
            if (edit)
                edit->Cut();
            return;
        case 'V':
            if (edit)
                edit->Paste();
            return;
        case 'Z':
            // Undo only in an edit field.
            if (edit)
                edit->Undo();
            return;
        default:
            break;
        }
    }
    event.Skip();
}

void CTooltipComboBox::OnEditCommand(wxCommandEvent& event)
{
    wxTextCtrl* edit = GetTextCtrl();
    if (!edit)
        return;
    if (event.GetId() == wxID_COPY)
        edit->Copy();
    else if (event.GetId() == wxID_CUT)
        edit->Cut();
    else
        edit->Paste();
}

// Completion waits for the key to come up, because by then the typed character is in the field. A
// deletion stops here, since completing at once could put back what was just removed.
void CTooltipComboBox::OnTextKeyUp(wxKeyEvent& event)
{
    event.Skip();
    const int key = event.GetKeyCode();
    if (key == WXK_DELETE || key == WXK_BACK) {
        m_lastKeyWasDeletion = true;
        return;
    }
    AutoComplete();
}

void CTooltipComboBox::AutoComplete()
{
    wxTextCtrl* edit = GetTextCtrl();
    if (!edit)
        return;
    ComboAutoCompleteInput input;
    input.text = edit->GetValue();
    long from = 0, to = 0;
    edit->GetSelection(&from, &to);
    input.selectionStart = from;
    input.autoComplete = (m_flags & TOOLTIPCOMBO_AUTOCOMPLETE) && m_autoComplete;
    input.bookNames = m_bookNames;
    AutoCompletion result;
    if (!AutoCompleteComboText(input, m_lastKeyWasDeletion, GetReferenceCompleter(), result))
        return;
    // ChangeValue raises no wxEVT_TEXT, so handlers do not take the completion for typing. The
    // part from selectFrom on is then selected, and the next typed character replaces it.
    edit->ChangeValue(result.text);
    edit->SetSelection(result.selectFrom, result.text.length());
}

void CTooltipComboBox::OnContextMenu(wxContextMenuEvent& event)
{
    if (m_contextMenu == -1 || !GetParent()) {
        event.Skip();
        return;
    }
    // PopupMenu returns only when the menu has closed, so this local pointer keeps the menu alive
    // long enough.
    std::unique_ptr<wxMenu> menu = LoadContextMenu(m_contextMenu);
    if (!menu)
        return;
    // Commands go to the parent.
    GetParent()->PopupMenu(menu.get(), GetParent()->ScreenToClient(wxGetMousePosition()));
}

// ---------------------------------------------------------------- list control

wxWindow* ListRowsWindow(wxListCtrl* list)
{
    // The toolkit's list draws its rows in a child window of its own below the header:
    // the largest of its children.
    wxWindow* rows = list;
    int largest = -1;
    for (wxWindow* child : list->GetChildren()) {
        const wxSize size = child->GetSize();
        // A header of 400 by 24 has an area of 9600 and rows of 400 by 300 have 120000, so the
        // rows win. Starting from -1 accepts a first child of size 0 by 0.
        if (size.x * size.y > largest) {
            largest = size.x * size.y;
            rows = child;
        }
    }
    return rows;
}

CTooltipListCtrl::CTooltipListCtrl(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                                   long style)
    : wxListCtrl(parent, id, pos, size, style)
{
    // Motion over the rows goes to the child window and does not climb to the list, so both are
    // bound. Comparing with the list itself keeps one move from being handled twice.
    Bind(wxEVT_MOTION, &CTooltipListCtrl::OnMotion, this);
    if (wxWindow* main = ListRowsWindow(this); main != this)
        main->Bind(wxEVT_MOTION, &CTooltipListCtrl::OnMotion, this);
}

void CTooltipListCtrl::ShowTipAt(const wxPoint& point)
{
    int flags = 0;
    const long row = HitTest(point, flags);
    if (row == m_tipRow)
        return;
    m_tipRow = row;
    wxWindow* target = ListRowsWindow(this);
    SetTip(target, row >= 0 ? GetRowTipText(row) : wxString());
}

void CTooltipListCtrl::OnMotion(wxMouseEvent& event)
{
    ShowTipAt(event.GetPosition());
    event.Skip();
}

// ---------------------------------------------------------------- free functions

wxWindow* ChildWindowAtPoint(wxWindow* parent, const wxPoint& point)
{
    if (!parent)
        return nullptr;
    for (wxWindow* child : parent->GetChildren()) {
        if (!child->IsShown() || child->IsTopLevel())
            continue;
        // Ids the toolkit assigns by itself are negative, and 0xFFFF is -1 in 16 bits; neither
        // tells a caller which control was hit.
        if (child->GetId() == wxID_ANY || child->GetId() == 0xFFFF || child->GetId() < 0)
            continue;
        // A group box can be a sibling of the controls it surrounds, and its rectangle would then
        // catch the point before they do.
        if (dynamic_cast<wxStaticBox*>(child))
            continue;
        if (child->GetRect().Contains(point))
            return child;
    }
    return nullptr;
}

int ToolHitTestChildren(wxWindow* parent, const wxPoint& point)
{
    wxWindow* child = ChildWindowAtPoint(parent, point);
    return child ? child->GetId() : -1;
}

void MarkComboSelectionModified(wxItemContainer* combo, const wxString& suffix, bool mark)
{
    if (!combo)
        return;
    const int selection = combo->GetSelection();
    if (selection < 0)
        return;
    const wxString text = combo->GetString(selection);
    const wxString marked = MarkSelectionText(text, suffix, mark);
    // The text is written only when it changes, and selecting the entry again keeps it current
    // after the replacement.
    if (marked != text) {
        combo->SetString(selection, marked);
        combo->SetSelection(selection);
    }
}
