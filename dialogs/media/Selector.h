// The base of the source selectors that the media open dialog shows in place of its file
// list (the DVD selector and the live-input selector): a form that names the source it
// has chosen and writes that choice into the edited layer when the dialog is confirmed.
#pragma once

#include "controls/gui/BaseDialog.h"

class CSelector : public CBaseForm {
public:
    CSelector(unsigned templateId, wxWindow* parent) : CBaseForm(templateId, parent) {}

    // The name of the chosen source (what the open dialog returns as its path).
    virtual wxString GetSelectionName() const = 0;
    // Writes the choice into the layer's media data.
    virtual void ApplySelection() = 0;
};
