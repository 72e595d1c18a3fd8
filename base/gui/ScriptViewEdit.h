// The edit control of the script view's in-place title editing: a text control that
// hands Enter (and, on one line, the up and down keys) to the view, which ends the
// editing or moves to the next row.
#pragma once

#include <wx/textctrl.h>

// What happens to a key pressed in the edit.
enum class ScriptViewEditKey { Handle, PostToParent };

// Enter without Shift goes to the parent; a multi-line edit keeps every other key (Shift
// and Enter makes a new line); a one-line edit also passes Down, Up, Page Down and
// Page Up to the parent.
ScriptViewEditKey FilterScriptViewEditKey(int keyCode, bool shiftDown, bool multiLine);

class CScriptViewEdit : public wxTextCtrl {
public:
    CScriptViewEdit(wxWindow* parent, wxWindowID id, const wxString& value, const wxPoint& pos = wxDefaultPosition,
                    const wxSize& size = wxDefaultSize, long style = 0);

private:
    void OnKeyDown(wxKeyEvent& event);
};
