// Driving the slide import pages as the user does: their own buttons, the converted
// text's selection and the song data grid.
#pragma once

#include "impex/slides/gui/SlideImportWizard.h"

#include <wx/button.h>
#include <wx/propgrid/propgrid.h>
#include <wx/textctrl.h>

#include <gtest/gtest.h>

namespace slidetest {

// Clicks a page's own button (not one of a child window's).
inline void Press(wxWindow* page, int id)
{
    wxButton* button = nullptr;
    for (wxWindow* child : page->GetChildren())
        if (child->GetId() == id)
            button = dynamic_cast<wxButton*>(child);
    ASSERT_TRUE(button) << id;
    ASSERT_TRUE(button->IsEnabled()) << id;
    wxCommandEvent press(wxEVT_BUTTON, id);
    press.SetEventObject(button);
    button->ProcessWindowEvent(press);
}

// Selects the text in an edit.
inline void Select(wxTextCtrl* edit, const wxString& text)
{
    const int at = edit->GetValue().Find(text);
    ASSERT_NE(at, wxNOT_FOUND) << text;
    edit->SetSelection(at, at + long(text.length()));
}

// Sets an item of the song data grid as the user types it.
inline void Type(CSlideTextDialog* data, const wxString& item, const wxString& value)
{
    ASSERT_TRUE(data->GetGrid()->GetProperty(item)) << item;
    data->GetGrid()->SetPropertyValue(item, value);
}

} // namespace slidetest
