/*
 * Places sliders, combos, a choice list and text labels on a wxAuiToolBar through control objects
 * that hold the rectangle, enabled state, hide flags and bar apart from the window. Sliders and
 * hosted combos find their window in a registry under the command id, so a control and its clones
 * share one; text and media controls make a window of their own. Windows are made late, once a bar
 * can be their parent, mostly by EnsureWindow, which many of the setters call. AddToBar sets the
 * parent first, then sizes the window and makes it an item of the bar.
 */
#include "controls/gui/CommandBarControls.h"
#include "controls/gui/MRUComboBox.h"

#include "controls/gui/ControlHooks.h"
#include "controls/gui/OtherListControls.h"

#include <wx/choice.h>
#include <wx/combobox.h>
#include <wx/dcbuffer.h>
#include <wx/slider.h>

CControlWindowRegistry<wxSlider>& SliderWindows()
{
    // Created at the first call, and one for each kind of window, so a slider and a combo may
    // carry the same id.
    static CControlWindowRegistry<wxSlider> registry;
    return registry;
}

CControlWindowRegistry<CDragDropComboBox>& RecentComboWindows()
{
    static CControlWindowRegistry<CDragDropComboBox> registry;
    return registry;
}

CControlWindowRegistry<CFilePathComboBox>& FilePathComboWindows()
{
    static CControlWindowRegistry<CFilePathComboBox> registry;
    return registry;
}

// ---------------------------------------------------------------- common

void CCommandBarControl::SetWidth(int width)
{
    // Changes the stored width and repaints the bar; the window itself takes the width when
    // AddToBar sizes it.
    m_rect.width = width;
    RedrawBar();
}

void CCommandBarControl::RedrawBar()
{
    if (m_bar)
        m_bar->Refresh();
}

void CCommandBarControl::CopySettingsTo(CCommandBarControl& copy) const
{
    // The window is left out: a clone finds the shared one by its id or makes its own later.
    copy.m_rect = m_rect;
    copy.m_enabled = m_enabled;
    copy.m_hideFlags = m_hideFlags;
    copy.m_bar = m_bar;
}

void CCommandBarControl::AddToBar(wxAuiToolBar* bar)
{
    // This may create the window, so it must come before GetWindow is asked.
    SetParent(bar);
    if (wxWindow* window = GetWindow()) {
        window->SetSize(m_rect.GetSize());
        // Among the bar's items, not only among its windows: the control's window is the
        // bar's child from its making on, and a window that is no item is laid over the
        // bar's first tools.
        bool item = false;
        for (size_t i = 0; i < bar->GetToolCount() && !item; ++i)
            item = bar->FindToolByIndex(int(i))->GetWindow() == window;
        // The item test lets AddToBar run again for the same bar without adding the window twice.
        if (auto* control = dynamic_cast<wxControl*>(window); control && !item)
            bar->AddControl(control);
    }
    // The bar lays out added items when it is realised.
    bar->Realize();
}

// ---------------------------------------------------------------- slider

wxWindow* CXTPControlSlider_::GetWindow() const
{
    return m_window;
}

void CXTPControlSlider_::EnsureWindow()
{
    // The registered slider wins over any window remembered here, so all control objects with this
    // id work on one slider.
    if (wxSlider* shared = SliderWindows().Find(m_id)) {
        m_window = shared;
        if (m_hideFlags == 0)
            shared->Show();
        return;
    }
    // Without a bar there is no parent to create a slider on; at most the known one is shown.
    if (!m_bar) {
        if (m_window && m_hideFlags == 0)
            m_window->Show();
        return;
    }
    if (!m_window) {
        // Window ids stay below the toolkit's limit; the command id is the registry key.
        m_window = new wxSlider(m_bar, wxID_ANY, 0, 0, 100, m_rect.GetPosition(), m_rect.GetSize());
        // The new slider starts hidden and is shown by a later call: SetParent makes it, then
        // Draw, for instance, finds it in the registry and shows it if the hide flags are 0.
        m_window->Hide();
        SliderWindows().Add(m_id, m_window);
    }
    if (m_window->GetParent() != m_bar)
        m_window->Reparent(m_bar);
}

void CXTPControlSlider_::SetParent(wxAuiToolBar* bar)
{
    CCommandBarControl::SetParent(bar);
    EnsureWindow();
}

void CXTPControlSlider_::SetEnabled(bool enabled)
{
    EnsureWindow();
    // The track bar's own enabled state is left as it is.
    m_enabled = enabled;
}

void CXTPControlSlider_::SetHideFlags(unsigned flags)
{
    EnsureWindow();
    if (flags == m_hideFlags)
        return;
    m_hideFlags = flags;
    // Any flag that is set hides the window; it is shown again once all are clear.
    if (m_window)
        m_window->Show(flags == 0);
}

void CXTPControlSlider_::SetRect(const wxRect& rect)
{
    EnsureWindow();
    // The control keeps the size its width gave it; only the window moves.
    if (m_window) {
        // m_rect is not written, so AddToBar goes back to the stored size.
        m_window->SetSize(rect);
        m_window->Refresh();
    }
}

void CXTPControlSlider_::Draw()
{
    EnsureWindow();
    if (m_window)
        m_window->Refresh(false);
}

std::unique_ptr<CCommandBarControl> CXTPControlSlider_::Clone() const
{
    // The same id leads the clone to the same slider through the registry.
    auto copy = std::make_unique<CXTPControlSlider_>(m_id);
    CopySettingsTo(*copy);
    return copy;
}

// ---------------------------------------------------------------- combos

template <class Combo>
wxWindow* CHostedComboControl<Combo>::GetWindow() const
{
    return m_window;
}

template <class Combo>
void CHostedComboControl<Combo>::EnsureWindow()
{
    // A combo is made only when none is registered under the id and a bar can be its parent.
    // Registering it is what lets the next control object with this id find it instead of making a
    // second one.
    if (Combo* shared = Registry().Find(m_id)) {
        m_window = shared;
    } else if (m_bar) {
        Combo* combo = CreateCombo(m_bar);
        combo->Show();
        Registry().Add(m_id, combo);
        m_window = combo;
        return;
    }
    if (m_window && m_hideFlags == 0)
        m_window->Show();
}

template <class Combo>
void CHostedComboControl<Combo>::SetParent(wxAuiToolBar* bar)
{
    CCommandBarControl::SetParent(bar);
    EnsureWindow();
    // The combo found may still sit on another bar, for instance when a clone joins a second one,
    // so it is moved here. A null bar leaves it where it is.
    if (m_window && bar && m_window->GetParent() != bar)
        m_window->Reparent(bar);
}

template <class Combo>
void CHostedComboControl<Combo>::SetEnabled(bool enabled)
{
    EnsureWindow();
    // The combo stays usable whatever the bar says.
    if (m_window)
        m_window->Enable();
    // The flag is still recorded, and CopySettingsTo carries it to clones.
    m_enabled = enabled;
}

template <class Combo>
void CHostedComboControl<Combo>::SetHideFlags(unsigned flags)
{
    EnsureWindow();
    if (flags == m_hideFlags)
        return;
    m_hideFlags = flags;
    if (m_window)
        m_window->Show(flags == 0);
}

template <class Combo>
void CHostedComboControl<Combo>::Draw()
{
    EnsureWindow();
    if (m_window)
        m_window->Refresh(false);
}

// The member functions are defined in this file, so each combo type needs an instantiation here to
// link.
template class CHostedComboControl<CDragDropComboBox>;
template class CHostedComboControl<CFilePathComboBox>;
// Plain combos, for the window classes of higher folders.
template class CHostedComboControl<wxComboBox>;

void CXTPControlMRUCombo::SetRect(const wxRect& rect)
{
    // Unlike the slider, the combo keeps the new rectangle, so AddToBar uses this size from now
    // on.
    m_rect = rect;
    if (m_window)
        m_window->SetSize(rect);
}

std::unique_ptr<CCommandBarControl> CXTPControlMRUCombo::Clone() const
{
    auto copy = std::make_unique<CXTPControlMRUCombo>(m_id);
    CopySettingsTo(*copy);
    return copy;
}

CDragDropComboBox* CXTPControlMRUCombo::CreateCombo(wxAuiToolBar* bar)
{
    // The width comes from the stored rectangle, and -1 leaves the height to the combo. The caller
    // registers the result.
    auto* combo = new CMRUComboBox(bar, wxID_ANY, RecentDisplayMode, RecentSection, RecentEntryFormat,
                                   RecentEntryCount, wxPoint(0, 0), wxSize(m_rect.width, -1));
    combo->FillList(wxString());
    return combo;
}

CXTPControlFilepPathCombo::CXTPControlFilepPathCombo(unsigned id) : CHostedComboControl(id)
{
    // Gives the combo a width before any SetRect, since CreateCombo reads it from m_rect.
    m_rect = wxRect(0, 0, ScaleByDpi(100), ScaleByDpi(20));
}

void CXTPControlFilepPathCombo::SetRect(const wxRect& rect)
{
    m_rect = rect;
    // A hidden combo is not resized; the rectangle is stored all the same.
    if (m_window && m_window->IsShown())
        m_window->SetSize(rect);
}

std::unique_ptr<CCommandBarControl> CXTPControlFilepPathCombo::Clone() const
{
    auto copy = std::make_unique<CXTPControlFilepPathCombo>(m_id);
    CopySettingsTo(*copy);
    return copy;
}

CFilePathComboBox* CXTPControlFilepPathCombo::CreateCombo(wxAuiToolBar* bar)
{
    return new CFilePathComboBox(bar, wxID_ANY, TOOLTIPCOMBO_ITEMTIPS | TOOLTIPCOMBO_NONE, wxPoint(0, 0),
                                 wxSize(m_rect.width, -1), wxCB_READONLY);
}

// ---------------------------------------------------------------- text

namespace {

// Paints the control's text centred on one line in the window-text colour.
class TextLabel : public wxControl {
public:
    TextLabel(wxWindow* parent, const wxString& text, const wxSize& size)
        : wxControl(parent, wxID_ANY, wxDefaultPosition, size, wxBORDER_NONE)
    {
        // wxAutoBufferedPaintDC needs this style, and it keeps the background from being erased
        // before each paint.
        SetBackgroundStyle(wxBG_STYLE_PAINT);
        SetLabel(text);
        Bind(wxEVT_PAINT, [this](wxPaintEvent&) {
            wxAutoBufferedPaintDC dc(this);
            dc.SetBackground(wxBrush(GetParent()->GetBackgroundColour()));
            dc.Clear();
            dc.SetTextForeground(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT));
            dc.SetClippingRegion(wxRect(GetClientSize()));
            dc.DrawLabel(GetLabel(), wxRect(GetClientSize()), wxALIGN_CENTER);
        });
    }
    // Reports the present size as the best one, so a layout that asks keeps the size the control
    // gave instead of one measured from the text.
    wxSize DoGetBestSize() const override { return GetSize(); }
};

} // namespace

CXTPControlText::CXTPControlText(unsigned id) : CCommandBarControl(id)
{
}

CXTPControlText::~CXTPControlText() = default;

void CXTPControlText::SetText(const wxString& text)
{
    // Text set before there is a bar waits here until SetParent makes the label with it.
    m_text = text;
    if (m_label) {
        m_label->SetLabel(text);
        m_label->Refresh();
    }
    RedrawBar();
}

wxWindow* CXTPControlText::GetWindow() const
{
    return m_label;
}

void CXTPControlText::SetParent(wxAuiToolBar* bar)
{
    CCommandBarControl::SetParent(bar);
    if (bar && !m_label)
        m_label = new TextLabel(bar, m_text, m_rect.GetSize());
}

void CXTPControlText::SetRect(const wxRect& rect)
{
    m_rect = rect;
    if (m_label)
        m_label->SetSize(rect);
}

std::unique_ptr<CCommandBarControl> CXTPControlText::Clone() const
{
    auto copy = std::make_unique<CXTPControlText>(m_id);
    CopySettingsTo(*copy);
    // The text is copied but the label is not; the clone makes its own when it gets a bar.
    copy->m_text = m_text;
    return copy;
}

// ---------------------------------------------------------------- media combo

CMediaComboBox::~CMediaComboBox()
{
    // The window belongs to this control alone (unlike the shared kinds); a window alive
    // still has its bar, which must drop it first.
    if (m_window && m_window->GetParent() == m_bar)
        m_bar->DeleteTool(m_window->GetId());
    if (m_window)
        m_window->Destroy();
}

wxWindow* CMediaComboBox::GetWindow() const
{
    return m_window;
}

void CMediaComboBox::EnsureWindow()
{
    // The window is made once and then brought up to date from the stored entries, selection,
    // enabled state and hide flags, so whatever was set before there was a bar takes effect now.
    if (m_window || !m_bar)
        return;
    m_window = new wxChoice(m_bar, wxID_ANY, m_rect.GetPosition(), m_rect.GetSize());
    m_window->Bind(wxEVT_CHOICE, &CMediaComboBox::OnChoice, this);
    FillWindow();
    m_window->Enable(m_enabled);
    m_window->Show(m_hideFlags == 0);
}

void CMediaComboBox::FillWindow()
{
    if (!m_window)
        return;
    wxArrayString texts;
    for (const Entry& entry : m_entries)
        texts.Add(entry.text);
    m_window->Set(texts);
    // Replacing the strings loses the window's selection, so it is set again; -1 selects nothing.
    m_window->SetSelection(m_selection);
}

void CMediaComboBox::OnChoice(wxCommandEvent& event)
{
    // Stored before the owner is told, so a handler that asks the control already gets the new
    // selection. The window's own event is not skipped, so the bar gets just the one with the
    // command id.
    m_selection = event.GetSelection();
    // The bar's owner hears the selection under the control's command id.
    wxCommandEvent changed(wxEVT_CHOICE, static_cast<int>(m_id));
    changed.SetEventObject(m_window);
    changed.SetInt(m_selection);
    if (m_bar)
        m_bar->GetEventHandler()->ProcessEvent(changed);
}

void CMediaComboBox::SetParent(wxAuiToolBar* bar)
{
    // EnsureWindow does nothing once a window exists, so an existing one has to be moved to the
    // new bar here.
    if (m_window && bar && m_window->GetParent() != bar)
        m_window->Reparent(bar);
    CCommandBarControl::SetParent(bar);
    EnsureWindow();
}

void CMediaComboBox::SetEnabled(bool enabled)
{
    // Stored before EnsureWindow, so a window made there starts in the right state; the hide flags
    // and rectangle below are handled alike. Unlike the hosted combos, this window does follow the
    // enabled state.
    m_enabled = enabled;
    EnsureWindow();
    if (m_window)
        m_window->Enable(enabled);
}

void CMediaComboBox::SetHideFlags(unsigned flags)
{
    m_hideFlags = flags;
    EnsureWindow();
    if (m_window)
        m_window->Show(flags == 0);
}

void CMediaComboBox::SetRect(const wxRect& rect)
{
    m_rect = rect;
    EnsureWindow();
    if (m_window)
        m_window->SetSize(rect);
}

void CMediaComboBox::Draw()
{
    EnsureWindow();
    if (m_window)
        m_window->Refresh(false);
}

std::unique_ptr<CCommandBarControl> CMediaComboBox::Clone() const
{
    auto copy = std::make_unique<CMediaComboBox>(m_id);
    CopySettingsTo(*copy);
    // The clone gets its own list and makes its own window, but the data pointers lead to the same
    // objects.
    copy->m_entries = m_entries;
    copy->m_selection = m_selection;
    return copy;
}

int CMediaComboBox::AddString(const wxString& text, void* data)
{
    return InsertString(GetCount(), text, data);
}

int CMediaComboBox::InsertString(int index, const wxString& text, void* data)
{
    // An index out of range means the end: with 3 entries, -1 and 7 both insert at 3, and the
    // result tells the caller so.
    if (index < 0 || index > GetCount())
        index = GetCount();
    m_entries.insert(m_entries.begin() + index, Entry{text, data});
    // Keeps the same entry selected. With entry 2 selected, inserting at 1 moves the selection to
    // 3, while inserting at 3 leaves it; no selection (-1) is below every index and stays.
    if (m_selection >= index)
        ++m_selection;
    if (m_window) {
        m_window->Insert(text, static_cast<unsigned>(index));
        m_window->SetSelection(m_selection);
    }
    return index;
}

void CMediaComboBox::DeleteItem(int index)
{
    if (index < 0 || index >= GetCount())
        return;
    m_entries.erase(m_entries.begin() + index);
    // With entry 2 selected, deleting 2 clears the selection, deleting 0 moves it to 1, and
    // deleting 3 leaves it.
    if (m_selection == index)
        m_selection = -1;
    else if (m_selection > index)
        --m_selection;
    if (m_window) {
        m_window->Delete(static_cast<unsigned>(index));
        m_window->SetSelection(m_selection);
    }
}

void CMediaComboBox::ResetContent()
{
    // The data pointers are dropped without freeing what they point to; that stays with the
    // caller, as in DeleteItem.
    m_entries.clear();
    m_selection = -1;
    if (m_window)
        m_window->Clear();
}

wxString CMediaComboBox::GetLBText(int index) const
{
    return index >= 0 && index < GetCount() ? m_entries[static_cast<size_t>(index)].text : wxString();
}

void* CMediaComboBox::GetItemData(int index) const
{
    // Null means an index out of range or an entry stored with null data.
    return index >= 0 && index < GetCount() ? m_entries[static_cast<size_t>(index)].data : nullptr;
}

void CMediaComboBox::SetCurSel(int index)
{
    // An index out of range clears the selection. Setting it from code sends no choice event, so
    // OnChoice does not run and the bar's owner is not told.
    m_selection = index >= 0 && index < GetCount() ? index : -1;
    if (m_window)
        m_window->SetSelection(m_selection);
}
