/*
 * Sorts key presses between a text control and its parent window. The constructor binds OnKeyDown,
 * which asks FilterScriptViewEditKey about each key, then either skips the event so that the
 * native control gets it, or posts a copy to the parent and leaves the original consumed.
 */
#include "base/gui/ScriptViewEdit.h"

ScriptViewEditKey FilterScriptViewEditKey(int keyCode, bool shiftDown, bool multiLine)
{
    const bool enter = keyCode == WXK_RETURN || keyCode == WXK_NUMPAD_ENTER;
    // Tested before multiLine, so plain Enter leaves a multi-line edit too; Shift and Enter ends
    // up as Handle in both modes.
    if (enter && !shiftDown)
        return ScriptViewEditKey::PostToParent;
    if (multiLine)
        return ScriptViewEditKey::Handle;
    switch (keyCode) {
    case WXK_DOWN:
    case WXK_UP:
    case WXK_PAGEDOWN:
    case WXK_PAGEUP:
    case WXK_NUMPAD_DOWN:
    case WXK_NUMPAD_UP:
    case WXK_NUMPAD_PAGEDOWN:
    case WXK_NUMPAD_PAGEUP:
        return ScriptViewEditKey::PostToParent;
    default:
        return ScriptViewEditKey::Handle;
    }
}

CScriptViewEdit::CScriptViewEdit(wxWindow* parent, wxWindowID id, const wxString& value, const wxPoint& pos,
                                 const wxSize& size, long style)
    : wxTextCtrl(parent, id, value, pos, size, style)
{
    Bind(wxEVT_KEY_DOWN, &CScriptViewEdit::OnKeyDown, this);
}

void CScriptViewEdit::OnKeyDown(wxKeyEvent& event)
{
    wxWindow* parent = GetParent();
    if (!parent || FilterScriptViewEditKey(event.GetKeyCode(), event.ShiftDown(), IsMultiLine()) ==
                       ScriptViewEditKey::Handle) {
        event.Skip();
        return;
    }
    // The view acts on the key after the edit's own handling has returned.
    wxKeyEvent forwarded(event);
    forwarded.SetEventObject(parent);
    forwarded.SetId(parent->GetId());
    // wxPostEvent queues a clone, so the local event may go out of scope here.
    wxPostEvent(parent->GetEventHandler(), forwarded);
}
