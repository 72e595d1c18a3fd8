/*
 * The song finder's source list is made here as a read-only combo box inside a tool-bar control,
 * whose copies share one window registry.
 */
#include "online/gui/SourceComboBox.h"

CSourcelComboBoxEditCtrl::CSourcelComboBoxEditCtrl(wxWindow* parent, wxWindowID id, const wxSize& size)
    : wxComboBox(parent, id, wxString(), wxDefaultPosition, size, 0, nullptr, wxCB_READONLY)
{
}

CSourceComboBox::CSourceComboBox(CPageSongFinder* owner, unsigned id)
    : CHostedComboControl(id), m_owner(owner), m_windows(std::make_shared<CControlWindowRegistry<wxComboBox>>())
{
}

std::unique_ptr<CCommandBarControl> CSourceComboBox::Clone() const
{
    auto copy = std::make_unique<CSourceComboBox>(m_owner, m_id);
    // Sharing the registry instead of the new one from the constructor is what lets a copy find
    // the window that the original made.
    copy->m_windows = m_windows;
    CopySettingsTo(*copy);
    return copy;
}

CSourcelComboBoxEditCtrl* CSourceComboBox::CreateEditControl(wxAuiToolBar* bar)
{
    auto* combo = new CSourcelComboBoxEditCtrl(bar, static_cast<wxWindowID>(m_id), wxSize(m_rect.width, -1));
    // The bar sizes the window by the control's rectangle: keep the list's own height.
    m_rect.height = combo->GetBestSize().y;
    return combo;
}
