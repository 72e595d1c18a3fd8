/*
 * Gives dialogs, panel forms and property pages their common window behaviour, and supplies the
 * drop target that feeds them. A drag event enters CDragDropForwarder, which refreshes its data
 * object and then asks the CDragDropOwner behind it; the owner's answer goes back to the toolkit.
 * The dialog and form constructors create the window and bind its events; InitForm later ends the
 * sizer layout and starts the anchors, and size events after that go to the resize engine. Pages
 * share the key step and the popup menu update, but have no resize engine and turn control events
 * into their modified mark.
 */
#include "controls/gui/BaseDialog.h"

#include "base/GlobalHelpers.h"
#include "controls/ControlRules.h"
#include "controls/gui/ControlHooks.h"
#include "controls/gui/DialogPlacement.h"
#include "model/gui/ItemClipboardGui.h"

#include <wx/anybutton.h>
#include <wx/checkbox.h>
#include <wx/checklst.h>
#include <wx/clrpicker.h>
#include <wx/listctrl.h>
#include <wx/tglbtn.h>
#include <wx/combobox.h>
#include <wx/log.h>
#include <wx/menu.h>
#include <wx/radiobut.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include <exception>

// ---------------------------------------------------------------- drag and drop

wxDragResult CDragDropOwner::OnDragEnter(wxDataObject*, int, const wxPoint&)
{
    return wxDragNone;
}

wxDragResult CDragDropOwner::OnDragOver(wxDataObject*, int, const wxPoint&)
{
    return wxDragNone;
}

bool CDragDropOwner::OnDrop(wxDataObject*, wxDragResult, const wxPoint&)
{
    return false;
}

wxDragResult CDragDropOwner::OnDropEx(wxDataObject*, wxDragResult, wxDragResult, const wxPoint&)
{
    // This is not DROPEX_USE_DROP, so OnData returns it at once. A window that overrides OnDrop
    // alone is therefore never asked to drop; it must override OnDropEx as well.
    return wxDragNone;
}

void CDragDropOwner::OnDragLeave()
{
}

int CurrentDragKeyState()
{
    // The drop target callbacks bring no key state, so it is read from the mouse and keyboard at
    // the time of the call. A drag with the left button and Ctrl held gives 1 | 8 = 9.
    const wxMouseState state = wxGetMouseState();
    int keys = 0;
    if (state.LeftIsDown())
        keys |= MK_LBUTTON;
    if (state.RightIsDown())
        keys |= MK_RBUTTON;
    if (state.MiddleIsDown())
        keys |= MK_MBUTTON;
    if (state.ShiftDown())
        keys |= MK_SHIFT;
    if (state.ControlDown())
        keys |= MK_CONTROL;
    if (state.AltDown())
        keys |= MK_ALT;
    return keys;
}

wxDataObjectComposite* NewCueDropData()
{
    auto* data = new wxDataObjectComposite;
    // The second argument makes the script format the preferred one. The composite owns both
    // objects added to it.
    data->Add(new wxCustomDataObject(GetScriptClipboardFormat()), true);
    data->Add(new wxFileDataObject);
    return data;
}

CDragDropForwarder::CDragDropForwarder(CDragDropOwner* owner) : m_owner(owner)
{
    // The drop target takes ownership of this object and deletes it.
    SetDataObject(NewCueDropData());
    m_fetch.newData = [] { return NewCueDropData(); };
    // Through the derived target's own drag-over, which may refuse before its owner.
    m_fetch.rejudge = [this](wxCoord x, wxCoord y) { return OnDragOver(x, y, wxDragCopy); };
}

wxDragResult CDragDropForwarder::OnEnter(wxCoord x, wxCoord y, wxDragResult)
{
    // The fetch comes first, so that the data object handed to the owner can already hold what the
    // drag brings. The result the toolkit suggests is ignored here and in OnDragOver; the owner's
    // answer counts.
    FetchDragData(x, y);
    return m_owner->OnDragEnter(GetDataObject(), CurrentDragKeyState(), wxPoint(x, y));
}

wxDragResult CDragDropForwarder::OnDragOver(wxCoord x, wxCoord y, wxDragResult)
{
    FetchDragData(x, y);
    return m_owner->OnDragOver(GetDataObject(), CurrentDragKeyState(), wxPoint(x, y));
}

bool CDragDropForwarder::OnDrop(wxCoord, wxCoord)
{
    // The data is read and handed over in OnData.
    DragDropped();
    // True lets the toolkit go on to OnData, where the drop really happens; false would end it
    // here.
    return true;
}

wxDragResult CDragDropForwarder::OnData(wxCoord x, wxCoord y, wxDragResult def)
{
    // GetData fills the data object with the dropped data, so it must succeed before the owner
    // reads the object.
    if (!GetData())
        return wxDragNone;
    const wxPoint point(x, y);
    // The owner's OnDropEx decides first. Any result but DROPEX_USE_DROP is final and goes back to
    // the toolkit; with that value OnDrop is asked, and its true becomes the suggested effect, its
    // false wxDragNone.
    const wxDragResult result = m_owner->OnDropEx(GetDataObject(), def, def, point);
    if (result != DROPEX_USE_DROP)
        return result;
    return m_owner->OnDrop(GetDataObject(), def, point) ? def : wxDragNone;
}

void CDragDropForwarder::OnLeave()
{
    m_owner->OnDragLeave();
}

// ---------------------------------------------------------------- shared helpers

bool TemplateKeepsDefaultColors(unsigned templateId)
{
    // A match makes InitForm leave the window's background alone.
    switch (templateId) {
    case 0:
    case 126:
    case 357:
    case 380:
    case 381:
        return true;
    default:
        return false;
    }
}

// Sends the target one update event for each item, as the toolkit's idle update would, and copies
// the answers into the menu. Submenus are walked the same way, while the entry that opens one
// keeps its state.
void UpdatePopupMenuItems(wxEvtHandler* target, wxMenu& menu)
{
    for (wxMenuItem* item : menu.GetMenuItems()) {
        if (item->IsSeparator())
            continue;
        if (item->IsSubMenu()) {
            UpdatePopupMenuItems(target, *item->GetSubMenu());
            continue;
        }
        wxUpdateUIEvent update(item->GetId());
        update.SetEventObject(&menu);
        // No handler took the event, so nothing in the target would answer the command either.
        if (!target->ProcessEvent(update)) {
            item->Enable(false);
            continue;
        }
        // Only what the handler set is carried over: one that sets just the check mark leaves the
        // item's enabled state as it was.
        if (update.GetSetEnabled())
            item->Enable(update.GetEnabled());
        if (update.GetSetChecked() && item->IsCheckable())
            item->Check(update.GetChecked());
        if (update.GetSetText())
            item->SetItemLabel(update.GetText());
    }
}

namespace {

// Enter goes on to a control that takes it; text fields and buttons that would pass it
// to the dialog's default button do not get it.
bool FocusTakesEnter(wxWindow* focus)
{
    if (!focus)
        return false;
    // dynamic_cast, not wxDynamicCast: its compile-time check casts the focus to each class.
    if (dynamic_cast<wxAnyButton*>(focus) || dynamic_cast<wxCheckBox*>(focus) || dynamic_cast<wxRadioButton*>(focus))
        return false;
    // A single-line field asks for Enter with wxTE_PROCESS_ENTER; without it the toolkit would
    // turn the key into a press of the default button. Controls of other kinds, such as lists,
    // fall through to true.
    if (dynamic_cast<wxTextCtrl*>(focus) || dynamic_cast<wxComboBox*>(focus))
        return focus->HasFlag(wxTE_PROCESS_ENTER) || focus->HasFlag(wxTE_MULTILINE);
    return true;
}

// The common key step of dialogs and pages: true when the key was used up.
bool HandleDialogKey(wxKeyEvent& event, bool withF10)
{
    // Function keys come before F10, so a key the application has taken for itself wins.
    if (TranslateFunctionKey(event))
        return true;
    const int key = event.GetKeyCode();
    // The post stands last in the condition because it has an effect: it runs just for F10 without
    // Alt, and when it fails the key travels on as an ordinary one.
    if (withF10 && key == WXK_F10 && !event.AltDown() && PostMainFrameCommand(ID_PLAY_NEXT_CUE))
        return true;
    return false;
}

bool IsEnterOrEscape(int key)
{
    // OnCharHook tells only WXK_ESCAPE apart from the rest of this group, so WXK_CANCEL is treated
    // there as Enter is.
    return key == WXK_ESCAPE || key == WXK_RETURN || key == WXK_NUMPAD_ENTER || key == WXK_CANCEL;
}

} // namespace

// ---------------------------------------------------------------- dialog and form

template <class Window>
CBaseDialogT<Window>::CBaseDialogT(unsigned templateId)
    : m_bDefaultColors(TemplateKeepsDefaultColors(templateId)), m_resize(templateId, this)
{
}

template <class Window>
void CBaseDialogT<Window>::BindBaseEvents()
{
    // Called after Create in both derived constructors, so events sent while the window is being
    // created do not reach these handlers.
    this->Bind(wxEVT_CHAR_HOOK, &CBaseDialogT::OnCharHook, this);
    this->Bind(wxEVT_INIT_DIALOG, &CBaseDialogT::OnInitDialogEvent, this);
    this->Bind(wxEVT_SIZE, &CBaseDialogT::OnSizeEvent, this);
    this->Bind(wxEVT_DESTROY, &CBaseDialogT::OnDestroyEvent, this);
}

template <class Window>
bool CBaseDialogT<Window>::OnInitDialog()
{
    // InitForm does not look at the result.
    return true;
}

template <class Window>
void CBaseDialogT<Window>::InitForm()
{
    // A host may call InitForm and an init-dialog event may follow; the second call does nothing.
    // The flag goes up before the work, so a call made from within OnInitDialog returns here too.
    if (m_formInitialised)
        return;
    m_formInitialised = true;
    // Sizers place the controls once at the creation size; from then on the anchors move
    // them.
    if (wxSizer* sizer = this->GetSizer()) {
        this->Layout();
        // Kept rather than deleted: a static box goes with its sizer, and its controls
        // would be left without their frame, piled at the form's corner.
        this->SetSizer(nullptr, false);
        // SetSizer with false lets go of the sizer without deleting it, so m_placingSizer becomes
        // its owner and frees it with the form's members.
        m_placingSizer.reset(sizer);
    }
    // Follows the sizer pass, so the engine meets the controls where the sizers put them.
    m_resize.InitFromOwner();
    if (!m_bDefaultColors) {
        if (this->IsTopLevel()) {
            if (GetCommandBarsTheme() == 2 && GetCommandBarsBackground().IsOk())
                this->SetBackgroundColour(GetCommandBarsBackground());
        } else if (wxWindow* host = this->GetParent()) {
            this->SetBackgroundColour(host->GetBackgroundColour());
        }
    }
    // Anchors are registered in here, so the layout pass below already includes them.
    OnInitDialog();
    m_resize.LayOut();
}

template <class Window>
void CBaseDialogT<Window>::OnCharHook(wxKeyEvent& event)
{
    if (HandleDialogKey(event, true))
        return;
    if (IsEnterOrEscape(event.GetKeyCode())) {
        // Not to the dialog: a focused control that takes Enter gets it as a normal key
        // press. Passing the hook on is what lets the toolkit send it the key (allowing
        // the next event of a handled hook does not), and the dialog's own key step acts
        // on Escape only.
        if (event.GetKeyCode() != WXK_ESCAPE && FocusTakesEnter(wxWindow::FindFocus()))
            event.Skip();
        // On to the dialog's own key step, which clicks its Cancel button.
        else if (m_escapeCancels && event.GetKeyCode() == WXK_ESCAPE)
            event.Skip();
        // A key that was not skipped ends here. Enter on a focused check box, for example, makes
        // FocusTakesEnter false and is not Escape, so it is swallowed and no default button is
        // pressed.
        return;
    }
    event.Skip();
}

template <class Window>
void CBaseDialogT<Window>::OnInitDialogEvent(wxInitDialogEvent& event)
{
    InitForm();
    event.Skip();
}

template <class Window>
void CBaseDialogT<Window>::OnSizeEvent(wxSizeEvent& event)
{
    event.Skip();
    // Before InitForm the sizer still places the controls and the engine has not been set up.
    if (m_formInitialised)
        m_resize.LayOut();
}

template <class Window>
void CBaseDialogT<Window>::OnDestroyEvent(wxWindowDestroyEvent& event)
{
    // Destroy events travel up from child windows as command events do. Without this test the
    // first child destroyed would reset the engine of a form still in use.
    if (event.GetEventObject() == this)
        m_resize.Reset();
    event.Skip();
}

template <class Window>
bool CBaseDialogT<Window>::ProcessEvent(wxEvent& event)
{
    // Exceptions are caught for update events alone; those from other handlers leave through this
    // call unchanged.
    if (event.GetEventType() != wxEVT_UPDATE_UI)
        return Window::ProcessEvent(event);
    try {
        return Window::ProcessEvent(event);
    } catch (const std::exception& error) {
        wxLogDebug("Update handler of %d failed: %s", event.GetId(), error.what());
    } catch (...) {
        wxLogDebug("Update handler of %d failed", event.GetId());
    }
    // A failed handler counts as having answered. UpdatePopupMenuItems then does not disable the
    // item, but applies whatever the handler had set before it threw.
    return true;
}

template <class Window>
bool CBaseDialogT<Window>::DoPopupMenu(wxMenu* menu, int x, int y)
{
    if (menu)
        UpdatePopupMenuItems(this, *menu);
    return Window::DoPopupMenu(menu, x, y);
}

// The member functions are defined in this file, so each window base needs an instantiation here;
// a form on a new base would not link without one.
template class CBaseDialogT<COwnerPlaced<wxDialog>>;
template class CBaseDialogT<wxPanel>;

CBaseDialog::CBaseDialog(unsigned templateId, wxWindow* parent, const wxString& title, const wxPoint& pos,
                         const wxSize& size, long style)
    : CBaseDialogT<COwnerPlaced<wxDialog>>(templateId)
{
    Create(parent, wxID_ANY, title, pos, size, style);
    // A position passed in counts as placed before showing, so the dialog is not centred over its
    // owner.
    if (pos != wxDefaultPosition)
        KeepPlacement();
    BindBaseEvents();
}

CBaseForm::CBaseForm(unsigned templateId, wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size,
                     long style)
    : CBaseDialogT<wxPanel>(templateId)
{
    Create(parent, id, pos, size, style);
    BindBaseEvents();
}

CDragDropOwner* AsDragDropOwner(wxWindow* window)
{
    // Each class is tried by itself, so the cast to the second base is done by the compiler and
    // the pointer is adjusted. A null window, a property page or any other window gives null.
    if (auto* dialog = dynamic_cast<CBaseDialog*>(window))
        return dialog;
    if (auto* form = dynamic_cast<CBaseForm*>(window))
        return form;
    return nullptr;
}

// ---------------------------------------------------------------- property page

wxDEFINE_EVENT(EVT_PAGE_MODIFIED, wxCommandEvent);

void CBasePage::SendPageModified(int flag)
{
    if (!m_owner)
        return;
    auto* event = new wxCommandEvent(EVT_PAGE_MODIFIED, ID_PAGE_MODIFIED_MESSAGE);
    event->SetEventObject(this);
    event->SetInt(flag);
    // The event is queued, not processed: the owner hears it from the event loop, after the
    // handler that called this has returned. The queue takes ownership, so it is not deleted here.
    wxQueueEvent(m_owner->GetEventHandler(), event);
}

CBasePage::CBasePage(unsigned templateId, wxWindow* parent, wxWindowID id)
    : wxPanel(parent, id), m_templateId(templateId)
{
    Bind(wxEVT_CHAR_HOOK, &CBasePage::OnCharHook, this);
}

void CBasePage::OnCharHook(wxKeyEvent& event)
{
    // Without the F10 step, that key, like Enter and Escape, goes on to the hooks of the windows
    // around the page.
    if (!HandleDialogKey(event, false))
        event.Skip();
}

void CBasePage::AddChild(wxWindowBase* child)
{
    wxPanel::AddChild(child);
    // A tip of the page's own (set before it joined, or after) stays.
    const unsigned stringId = PageButtonTipStringId(child->GetId());
    if (stringId && !child->GetToolTip())
        child->SetToolTip(CutTooltipText(LoadResString(stringId)));
}

void CBasePage::SetListButtonTips()
{
    // Unlike AddChild this replaces a tip already there, and it looks at direct children only.
    for (wxWindow* child : GetChildren()) {
        const unsigned stringId = PageButtonTipStringId(child->GetId());
        if (stringId)
            child->SetToolTip(CutTooltipText(LoadResString(stringId)));
    }
}

bool CBasePage::TryAfter(wxEvent& event)
{
    // Only notifications that no handler of the page took, from its controls, while it
    // is on screen.
    if (IsShownOnScreen() && event.GetEventObject() && event.GetEventObject() != this) {
        // A handler that takes an event without calling Skip keeps it from getting here, so the
        // page stays unmarked; after a Skip it arrives and may mark the page.
        const wxEventType type = event.GetEventType();
        PageNotification kind = PageNotification::Other;
        if (type == wxEVT_BUTTON || type == wxEVT_CHECKBOX || type == wxEVT_RADIOBUTTON || type == wxEVT_TOGGLEBUTTON)
            kind = PageNotification::Click;
        else if (type == wxEVT_COMBOBOX || type == wxEVT_CHOICE)
            kind = PageNotification::ComboSelection;
        else if (type == wxEVT_TEXT)
            kind = PageNotification::TextChange;
        else if (type == wxEVT_LIST_ITEM_CHECKED || type == wxEVT_LIST_ITEM_UNCHECKED || type == wxEVT_CHECKLISTBOX)
            kind = PageNotification::ListCheckToggle;
        // Colour pickers are handled ahead of the id rule, so they count whatever their id.
        if (type == wxEVT_COLOURPICKER_CHANGED)
            OnColorPickerChange();
        else if (NotificationMarksPageModified(event.GetId(), kind))
            SetModified(true);
    }
    // Marking does not use the event up; it still travels to the parent windows.
    return wxPanel::TryAfter(event);
}

bool CBasePage::DoPopupMenu(wxMenu* menu, int x, int y)
{
    if (menu)
        UpdatePopupMenuItems(this, *menu);
    return wxPanel::DoPopupMenu(menu, x, y);
}
