/*
 * Provides two property grid items with editors of their own: a check box that can also show a
 * mixed state, and a text item edited in a CInplaceEditCopy control. Each item's constructor
 * registers the shared editors if needed and then selects its own, so no setup call has to come
 * first.
 */
#include "cueeditor/grid/gui/GridItems.h"

#include "controls/gui/PropertyItems.h"

#include <wx/propgrid/editors.h>
#include <wx/propgrid/propgrid.h>

namespace {

// Stands for mixed both in the value given to the constructor and in the result of GetCheckState.
constexpr int kMixed = 10;

// The check editor, drawing the item's mixed state outside editing.
class CBool3Editor : public wxPGCheckBoxEditor {
public:
    wxString GetName() const override { return "CantivoBool3"; }
    void DrawValue(wxDC& dc, const wxRect& rect, wxPGProperty* property, const wxString& text) const override
    {
        auto* item = dynamic_cast<CXTPPropertyGridItemBool3*>(property);
        wxPropertyGrid* grid = property ? property->GetGrid() : nullptr;
        // Items of another class, or not yet in a grid, are drawn as ordinary check boxes.
        if (!item || !grid) {
            wxPGCheckBoxEditor::DrawValue(dc, rect, property, text);
            return;
        }
        wxRect box = rect;
        box.x += 2;
        DrawThreeStateCheck(grid, dc, box, item->HasFlag(wxPG_PROP_READONLY) != 0, item->IsMixedAllowed(),
                            item->GetCheckState());
    }
};

// The text editor with the remembering edit as its control.
class CEditCopyEditor : public wxPGTextCtrlEditor {
public:
    wxString GetName() const override { return "CantivoEditCopy"; }
    wxPGWindowList CreateControls(wxPropertyGrid* grid, wxPGProperty* property, const wxPoint& pos,
                                  const wxSize& size) const override
    {
        // The control is a child of the grid's panel and starts with the item's current text. It
        // is the only window in the list, so this editor has no button beside it.
        auto* edit = new CInplaceEditCopy(grid->GetPanel(), wxID_ANY, property->GetValueAsString());
        edit->SetPosition(pos);
        edit->SetSize(size);
        edit->SetFocus();
        return wxPGWindowList(edit);
    }
};

wxPGEditor* g_bool3Editor = nullptr;
wxPGEditor* g_editCopyEditor = nullptr;

} // namespace

// Repeated calls do nothing. The grid library takes ownership of the editors, so they must not be
// deleted here.
void RegisterGridItemEditors()
{
    if (!g_bool3Editor)
        g_bool3Editor = wxPropertyGrid::RegisterEditorClass(new CBool3Editor, "CantivoBool3");
    if (!g_editCopyEditor)
        g_editCopyEditor = wxPropertyGrid::RegisterEditorClass(new CEditCopyEditor, "CantivoEditCopy");
}

CXTPPropertyGridItemBool3::CXTPPropertyGridItemBool3(const wxString& label, int value, bool mixedAllowed)
    // Mixed (10) is a ticked value: the first click clears it.
    : wxBoolProperty(label, wxPG_LABEL, value != 0), m_mixedAllowed(mixedAllowed),
      m_mixed(value == kMixed)
{
    RegisterGridItemEditors();
    SetAttribute(wxPG_BOOL_USE_CHECKBOX, true);
    SetEditor(g_bool3Editor);
    // Set last, so that a value set during construction does not clear the mixed state in
    // OnSetValue.
    m_constructed = true;
}

// Mixed wins over the stored value: an item made with 10 holds true but reports 10 until it is
// given a value, then 1 or 0. A null value counts as 0.
int CXTPPropertyGridItemBool3::GetCheckState() const
{
    if (m_mixed)
        return kMixed;
    return GetValue().IsNull() ? 0 : (GetValue().GetBool() ? 1 : 0);
}

void CXTPPropertyGridItemBool3::OnSetValue()
{
    wxBoolProperty::OnSetValue();
    // Once given a value the item is no longer mixed; only a new item is.
    if (m_constructed)
        m_mixed = false;
}

CCustomItemEditCopy::CCustomItemEditCopy(const wxString& label, const wxString& value)
    : wxStringProperty(label, wxPG_LABEL, value)
{
    RegisterGridItemEditors();
    SetEditor(g_editCopyEditor);
}

// The grid has an editor control only for its selected item, so the result is null for an item
// that is not selected. Fetch it anew each time, since the control goes when the selection
// changes.
CInplaceEditCopy* CCustomItemEditCopy::GetInplaceEdit() const
{
    wxPropertyGrid* grid = GetGrid();
    if (!grid || grid->GetSelection() != this)
        return nullptr;
    return dynamic_cast<CInplaceEditCopy*>(grid->GetEditorControl());
}
