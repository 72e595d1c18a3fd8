#include "controls/gui/CommandBarControls.h"

#include "controls/gui/ControlHooks.h"
#include "controls/gui/OtherListControls.h"

#include <wx/dcbuffer.h>
#include <wx/slider.h>

CControlWindowRegistry<wxSlider>& SliderWindows()
{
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
    copy.m_rect = m_rect;
    copy.m_enabled = m_enabled;
    copy.m_hideFlags = m_hideFlags;
    copy.m_bar = m_bar;
}

void CCommandBarControl::AddToBar(wxAuiToolBar* bar)
{
    SetParent(bar);
    if (wxWindow* window = GetWindow()) {
        window->SetSize(m_rect.GetSize());
        auto* control = wxDynamicCast(window, wxControl);
        if (control && !bar->FindControl(control->GetId()))
            bar->AddControl(control);
    }
    bar->Realize();
}

// ---------------------------------------------------------------- slider

wxWindow* CXTPControlSlider_::GetWindow() const
{
    return m_window;
}

void CXTPControlSlider_::EnsureWindow()
{
    if (wxSlider* shared = SliderWindows().Find(m_id)) {
        m_window = shared;
        if (m_hideFlags == 0)
            shared->Show();
        return;
    }
    if (!m_bar) {
        if (m_window && m_hideFlags == 0)
            m_window->Show();
        return;
    }
    if (!m_window) {
        // Window ids stay below the toolkit's limit; the command id is the registry key.
        m_window = new wxSlider(m_bar, wxID_ANY, 0, 0, 100, m_rect.GetPosition(), m_rect.GetSize());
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
    if (m_window)
        m_window->Show(flags == 0);
}

void CXTPControlSlider_::SetRect(const wxRect& rect)
{
    EnsureWindow();
    // The control keeps the size its width gave it; only the window moves.
    if (m_window) {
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

template class CHostedComboControl<CDragDropComboBox>;
template class CHostedComboControl<CFilePathComboBox>;

void CXTPControlMRUCombo::SetRect(const wxRect& rect)
{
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
    return new CDragDropComboBox(bar, wxID_ANY, 0, -1, wxPoint(0, 0), wxSize(m_rect.width, -1));
}

CXTPControlFilepPathCombo::CXTPControlFilepPathCombo(unsigned id) : CHostedComboControl(id)
{
    m_rect = wxRect(0, 0, ScaleByDpi(100), ScaleByDpi(20));
}

void CXTPControlFilepPathCombo::SetRect(const wxRect& rect)
{
    m_rect = rect;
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
    wxSize DoGetBestSize() const override { return GetSize(); }
};

} // namespace

CXTPControlText::CXTPControlText(unsigned id) : CCommandBarControl(id)
{
}

CXTPControlText::~CXTPControlText() = default;

void CXTPControlText::SetText(const wxString& text)
{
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
    copy->m_text = m_text;
    return copy;
}
