// Two item kinds of the cue editor's grids: a check item that can show a mixed state
// (a format that differs among the selected cues) and a text item edited in its own
// edit, which keeps its selection while a button of the item is pressed.
#pragma once

#include <wx/propgrid/props.h>

class CInplaceEditCopy;

class CXTPPropertyGridItemBool3 : public wxBoolProperty {
public:
    // value: 0 or 1, or 10 for mixed, drawn mixed only when mixedAllowed.
    CXTPPropertyGridItemBool3(const wxString& label, int value, bool mixedAllowed);
    // 10 while the mixed state is shown, else 0 or 1.
    int GetCheckState() const;
    bool IsMixedAllowed() const { return m_mixedAllowed; }
    void OnSetValue() override;

private:
    bool m_mixedAllowed;
    bool m_mixed;
    bool m_constructed = false;
};

class CCustomItemEditCopy : public wxStringProperty {
public:
    CCustomItemEditCopy(const wxString& label, const wxString& value);
    // The item's own edit while it is edited (null otherwise).
    CInplaceEditCopy* GetInplaceEdit() const;
};

// Registers the editors of these items; call once before use (the items do it too).
void RegisterGridItemEditors();
