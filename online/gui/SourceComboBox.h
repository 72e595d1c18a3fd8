// The song finder's source list as a tool-bar control of its own kind, so that the
// source bar can copy it like any other bar control. The finder fills the list and
// hears its selection; this control only makes and shares the window.
#pragma once

#include "controls/gui/CommandBarControls.h"

#include <wx/combobox.h>

#include <memory>

class CPageSongFinder;

// The list part of the source combo. It has no behaviour of its own.
class CSourcelComboBoxEditCtrl : public wxComboBox {
public:
    CSourcelComboBoxEditCtrl(wxWindow* parent, wxWindowID id, const wxSize& size);
};

class CSourceComboBox : public CHostedComboControl<wxComboBox> {
public:
    CSourceComboBox(CPageSongFinder* owner, unsigned id);

    // A copy shows the same window: a page has one source list however its bar is copied.
    std::unique_ptr<CCommandBarControl> Clone() const override;
    CSourcelComboBoxEditCtrl* CreateEditControl(wxAuiToolBar* bar);
    CPageSongFinder* GetOwner() const { return m_owner; }

protected:
    wxComboBox* CreateCombo(wxAuiToolBar* bar) override { return CreateEditControl(bar); }
    CControlWindowRegistry<wxComboBox>& Registry() const override { return *m_windows; }

private:
    CPageSongFinder* m_owner;
    // Kept per page, not per program: each finder page lists its own sources.
    std::shared_ptr<CControlWindowRegistry<wxComboBox>> m_windows;
};
