// The dialog base of the program's dialogs, deck parts and docked forms, and the base of
// its property pages. Every one of them:
// - hands keys first to the application's function keys, so the firing keys work while
//   it has the focus; F10 fires the next cue; Enter and Escape go to the focused control
//   and never close the dialog or press a default button (a dialog that asks for it
//   with EscapeCancels closes on Escape as its Cancel button does);
// - has its update-UI handlers run while the program is idle (an exception thrown by
//   one is logged and dropped) and disables popup menu items that no handler enables;
// - keeps its child controls anchored through a resize engine: the form is laid out
//   once at its creation size (sizers included), then the anchors move the controls;
// - offers the five drag-and-drop operations that drop targets forward to.
// CBaseDialog is a top-level dialog; CBaseForm the same behaviour as a panel hosted in
// another window, which takes its host's background.
#pragma once

#include "controls/gui/WindowResizeEngine.h"
#include "platform/gui/DialogOwner.h"
#include "platform/gui/DragData.h"

#include <wx/dialog.h>
#include <wx/dnd.h>
#include <wx/panel.h>
#include <wx/sizer.h>

#include <memory>

class wxMenu;

// The drag-and-drop operations of a window that drop targets forward to, in the order
// enter, over, drop, drop-ex, leave. Key states are the mouse key bits below.
class CDragDropOwner {
public:
    virtual ~CDragDropOwner() = default;
    virtual wxDragResult OnDragEnter(wxDataObject* data, int keyState, const wxPoint& point);
    virtual wxDragResult OnDragOver(wxDataObject* data, int keyState, const wxPoint& point);
    virtual bool OnDrop(wxDataObject* data, wxDragResult effect, const wxPoint& point);
    // DROPEX_USE_DROP hands the drop on to OnDrop; the default does not.
    virtual wxDragResult OnDropEx(wxDataObject* data, wxDragResult dropDefault, wxDragResult dropList,
                                  const wxPoint& point);
    virtual void OnDragLeave();
};
// A value the toolkit never gives, inside the range its enumeration can hold (0 to 7).
constexpr wxDragResult DROPEX_USE_DROP = static_cast<wxDragResult>(7);

// Mouse and key state bits of a drag.
enum : int { MK_LBUTTON = 1, MK_RBUTTON = 2, MK_SHIFT = 4, MK_CONTROL = 8, MK_MBUTTON = 0x10, MK_ALT = 0x20 };
int CurrentDragKeyState();

// The data object of the program's drop targets: cues ("Cantivo Script", preferred) and
// files.
wxDataObjectComposite* NewCueDropData();

// A drop target that forwards every notification to its window's operation of the same
// name. It takes files and cues ("Cantivo Script"). The drag's data is asked for as soon
// as the drag enters (another program's too), so the owner judges what a drop would bring
// while the drag moves; when the data comes after the pointer stopped, the owner is asked
// again.
class CDragDropForwarder : public wxDropTarget {
public:
    explicit CDragDropForwarder(CDragDropOwner* owner);
    wxDragResult OnEnter(wxCoord x, wxCoord y, wxDragResult def) override;
    wxDragResult OnDragOver(wxCoord x, wxCoord y, wxDragResult def) override;
    bool OnDrop(wxCoord x, wxCoord y) override;
    wxDragResult OnData(wxCoord x, wxCoord y, wxDragResult def) override;
    void OnLeave() override;

protected:
    // Every enter and drag-over of a derived target begins here (the point as the
    // toolkit gave it).
    void FetchDragData(wxCoord x, wxCoord y) { m_fetch.Fetch(x, y); }
    void DragDropped() { m_fetch.Dropped(); }

private:
    CDragDropOwner* m_owner;
    CDragDataFetch m_fetch{*this};
};

// The template form of the forwarder, for a window class with the five operations.
template <class T>
class CCVOleDropTarget : public CDragDropForwarder {
public:
    explicit CCVOleDropTarget(T* window) : CDragDropForwarder(window) {}
};

// Templates that keep the system's colours.
bool TemplateKeepsDefaultColors(unsigned templateId);

// Menu items without an update handler that enables them are disabled.
void UpdatePopupMenuItems(wxEvtHandler* target, wxMenu& menu);

// What CBaseDialog and CBaseForm share: hooks their window's events.
template <class Window>
class CBaseDialogT : public Window, public CDragDropOwner {
public:
    // The toolkit sends the destroy event from its own destructor, after this class's
    // members are gone: the engine is reset here, while it still exists.
    ~CBaseDialogT() override
    {
        this->Unbind(wxEVT_DESTROY, &CBaseDialogT::OnDestroyEvent, this);
        m_resize.Reset();
    }
    unsigned GetTemplateId() const { return m_resize.GetTemplateId(); }
    bool HasDefaultColors() const { return m_bDefaultColors; }
    CWindowResizeEngine& GetResizeEngine() { return m_resize; }

    // Runs once, when the form is initialised: derived forms register their anchors
    // here after calling the base.
    virtual bool OnInitDialog();
    // Lays the form out once at its present size and starts the anchor layout; hosts of
    // a panel form call it (a dialog runs it when it is first shown).
    void InitForm();

protected:
    CBaseDialogT(unsigned templateId);
    void BindBaseEvents();
    // Escape ends the dialog as its Cancel button does, wherever the focus is in it: the
    // dialogs that behave as plain dialogs do (Settings and the like) ask for this.
    void EscapeCancels() { m_escapeCancels = true; }

    bool ProcessEvent(wxEvent& event) override;
    bool DoPopupMenu(wxMenu* menu, int x, int y) override;

    bool m_bDefaultColors;
    CWindowResizeEngine m_resize;
    bool m_formInitialised = false;
    // The sizers that placed the controls at the creation size (the anchors move them
    // from then on).
    std::unique_ptr<wxSizer> m_placingSizer;

private:
    bool m_escapeCancels = false;

    void OnCharHook(wxKeyEvent& event);
    void OnInitDialogEvent(wxInitDialogEvent& event);
    void OnSizeEvent(wxSizeEvent& event);
    void OnDestroyEvent(wxWindowDestroyEvent& event);
};

// Opens centred over its owner unless placed before it shows (COwnerPlaced).
class CBaseDialog : public CBaseDialogT<COwnerPlaced<wxDialog>> {
public:
    CBaseDialog(unsigned templateId, wxWindow* parent, const wxString& title = wxString(),
                const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                long style = wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER);
};

class CBaseForm : public CBaseDialogT<wxPanel> {
public:
    CBaseForm(unsigned templateId, wxWindow* parent, wxWindowID id = wxID_ANY,
              const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
              long style = wxTAB_TRAVERSAL);
};

// The owner (of a combo or button) as a base dialog or form, or null.
CDragDropOwner* AsDragDropOwner(wxWindow* window);

// A property page: function keys first, idle update, tips of the list-editing buttons
// (1279 Add, 1281 Remove, 1874 Remove all), and marked modified by unhandled clicks,
// combo selections, text changes and list check toggles of its controls with ids above
// 9, and by colours chosen in colour pickers.
class CBasePage : public wxPanel {
public:
    CBasePage(unsigned templateId, wxWindow* parent, wxWindowID id = wxID_ANY);

    bool IsModified() const { return m_modified; }
    virtual void SetModified(bool modified = true) { m_modified = modified; }
    // A colour picker on the page reported a colour; the settings pages mark themselves
    // modified and tell their owner.
    virtual void OnColorPickerChange() { SetPageModified(); }
    virtual void SetPageModified() { SetModified(true); }
    // The window that hears EVT_PAGE_MODIFIED (the settings dialog).
    void SetOwnerWindow(wxWindow* owner) { m_owner = owner; }
    wxWindow* GetOwnerWindow() const { return m_owner; }
    // Tells the owner that the page changed (the event's int is the flag, 1 normally).
    void SendPageModified(int flag = 1);
    // Gives the list-editing buttons their tips again (in the interface language now in
    // use); a button gets its tip by itself when it joins the page without one.
    void SetListButtonTips();
    unsigned GetTemplateId() const { return m_templateId; }

    void AddChild(wxWindowBase* child) override;

protected:
    bool TryAfter(wxEvent& event) override;
    bool DoPopupMenu(wxMenu* menu, int x, int y) override;

private:
    void OnCharHook(wxKeyEvent& event);

    unsigned m_templateId;
    bool m_modified = false;
    wxWindow* m_owner = nullptr;
};

// A page's "modified" message to its owner.
wxDECLARE_EVENT(EVT_PAGE_MODIFIED, wxCommandEvent);
constexpr int ID_PAGE_MODIFIED_MESSAGE = 0x8003;
