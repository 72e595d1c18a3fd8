/*
 * Joins one cue engine to the window parts it works with: a file combo, a cue list and a drag and
 * drop helper. Calls on the window are passed on, those about rows and thumbnails to the list,
 * those about dragging to the helper, and those that concern the rest of the program to hooks set
 * from outside. A hook that isn't set makes its call do nothing. The list works on the engine's
 * rows, so the engine is made before it and must outlast it.
 */
#include "dialogs/firing/CueEngineWnd.h"

#include "controls/gui/DragDropControls.h"
#include "dialogs/firing/CueDeckCommands.h"
#include "dialogs/firing/CueListCtrl.h"
#include "dialogs/firing/CueListDropTarget.h"
#include "model/UndoManager.h"

#include <wx/sizer.h>

CCueEngineWnd::CCueEngineWnd(wxWindow* parent, wxWindowID id, int deckKind, int deckIndex, int menuNoSelection,
                             int menuSelection, int sourceId)
    : wxPanel(parent, id), m_engine(std::make_unique<CCueEngine>(deckKind, deckIndex, this)), m_sourceId(sourceId)
{
    // The recent deck files; chosen from the list, never typed.
    m_fileCombo = new CDragDropComboBox(this, wxID_ANY, 0, -1, wxDefaultPosition, wxDefaultSize, wxCB_READONLY);
    // The list takes the engine's own rows, not a copy, which is why the destructor has to mind
    // the order.
    m_list = new CCueListCtrl(this, wxID_ANY, m_engine->Rows(), menuNoSelection, menuSelection);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_fileCombo, wxSizerFlags().Expand());
    // Proportion 1 gives the list all the height the combo leaves.
    sizer->Add(m_list, wxSizerFlags(1).Expand());
    SetSizer(sizer);
    Bind(EVT_FIRE_ADVANCE_DUE, &CCueEngineWnd::OnAdvanceDue, this);
    m_clipboard = std::make_unique<CCueClipboardWx>();
    BindCueDeckCommands(*this, *m_engine, *m_list, m_sourceId);
    // Last: a right-button press holds the list's context menu back until the button
    // comes up without a drag, so it must see the menu before the deck's menus do.
    m_dragDrop = std::make_unique<CCueListDragDrop>(*m_engine, *m_list, *this);
    m_dragDrop->SetFileCombo(m_fileCombo);
}

CCueEngineWnd::~CCueEngineWnd()
{
    // The list watches the engine's rows and writes to them while it goes (its destructor,
    // the deselections of its last rows), so it goes first: left to the panel's own
    // destructor it would outlive the engine and write into freed memory.
    m_engine->Rows().SetObserver(nullptr);
    // Deletes the combo and the list now, while m_engine is still whole. The observer was taken
    // off first, so row changes made by the dying list are no longer reported to it.
    DestroyChildren();
    m_list = nullptr;
}

void CCueEngineWnd::OnAdvanceDue(wxThreadEvent& event)
{
    // The event's number goes to the engine unchanged, and the cue fires under the source id this
    // window was built with.
    m_engine->FireNextCue(event.GetInt(), 0, m_sourceId);
}

void CCueEngineWnd::PlayPlaylistEntry(uint32_t flags, CMainItem* item)
{
    if (m_hooks.playPlaylistEntry)
        m_hooks.playPlaylistEntry(flags, item);
}

void CCueEngineWnd::CloseCueProperties(const CMainItem* cue)
{
    // The cue is passed on even when null, unlike in ShowCueProperties, so the hook has to cope
    // with that.
    if (m_hooks.closeCueBox)
        m_hooks.closeCueBox(cue);
}

void CCueEngineWnd::ShowCueProperties(CMainItem* cue, int page)
{
    if (cue && m_hooks.showCueBox)
        m_hooks.showCueBox(cue, page);
}

void CCueEngineWnd::ClearOutput()
{
    if (m_hooks.clearOutput)
        m_hooks.clearOutput();
}

void CCueEngineWnd::ShowItemBackground(CMainItem* item, int sourceId)
{
    if (m_hooks.showItemBackground)
        m_hooks.showItemBackground(item, sourceId);
}

void CCueEngineWnd::RefreshPreviewEngines(const CPreviewSourceKey& key)
{
    if (m_hooks.refreshPreviewEngines)
        m_hooks.refreshPreviewEngines(key);
}

void CCueEngineWnd::SetDocumentModified()
{
    if (m_hooks.setDocumentModified)
        m_hooks.setDocumentModified();
}

void CCueEngineWnd::ApplyViewStyle(int viewMode)
{
    m_list->ApplyViewStyle(viewMode);
}

void CCueEngineWnd::ClearThumbnails()
{
    m_list->ClearThumbnails();
}

int CCueEngineWnd::GetThumbnailCount()
{
    return m_list->GetThumbnailCount();
}

int CCueEngineWnd::AddThumbnail(CMainItem& item)
{
    return m_list->AddThumbnail(item);
}

void CCueEngineWnd::ReplaceThumbnail(int index, CMainItem& item)
{
    m_list->ReplaceThumbnail(index, item);
}

void CCueEngineWnd::ExecuteScriptCommand(std::unique_ptr<CCueCommand> command)
{
    // The command's ownership moves to the hook. With no hook set, it is destroyed unexecuted when
    // this call returns.
    if (m_hooks.executeScriptCommand)
        m_hooks.executeScriptCommand(std::move(command));
}

void CCueEngineWnd::EditRowLabel(int row)
{
    // Only starts the edit. The new name arrives later, in the label edit handler that
    // BindCueDeckCommands put on the list.
    m_list->BeginRename(row);
}

void CCueEngineWnd::ArrangeIcons()
{
    m_list->Arrange();
}

int CCueEngineWnd::RowAtPoint(int x, int y)
{
    // The point is relative to this panel, but the list starts below the combo, so it goes through
    // screen coordinates. If the list began 30 pixels down, y = 50 here would be y = 20 there. A
    // point on no row gives -1.
    const wxPoint inList = m_list->ScreenToClient(ClientToScreen(wxPoint(x, y)));
    int flags = 0;
    return static_cast<int>(m_list->HitTest(inList, flags));
}

// ---- drag and drop ----

int CCueEngineWnd::RunCueDrag(const CMainItemArray& cues, bool allowMove)
{
    // The helper is made last in the constructor and isn't checked here or in the other drag
    // calls, so none of them may come before construction is done.
    return m_dragDrop->RunDrag(cues, allowMove);
}

void CCueEngineWnd::ShowInsertMark(int previous, int row)
{
    m_dragDrop->ShowInsertMark(previous, row);
}

void CCueEngineWnd::StartDragScrollTimer()
{
    m_dragDrop->StartScrollTimer();
}

int CCueEngineWnd::AskOpenOrCopyScript()
{
    const auto& ask = CueDropServices().askOpenOrCopy;
    // With nobody to ask, the answer is cancel, so a dropped script is neither opened nor copied
    // by default.
    return ask ? ask(this) : kDropCancelScript;
}

// False means either that no handler is set on the helper or that the handler itself reported
// failure; the caller can't tell which.
bool CCueEngineWnd::OpenDeckFile(const wxString& path, bool addToRecent)
{
    // The deck's file side keeps its combo (the recent list) itself.
    return m_dragDrop->openDeckFile && m_dragDrop->openDeckFile(path, addToRecent);
}

int CCueEngineWnd::GetCueKindDropState()
{
    const auto& state = CueDropServices().cueKindDropState;
    // Without a provider the state is kNoCueKindDrop.
    return state ? state() : kNoCueKindDrop;
}

wxDragResult CCueEngineWnd::OnDragEnter(wxDataObject* data, int keyState, const wxPoint& point)
{
    // The point is handed over in the coordinates it came in, without the conversion RowAtPoint
    // makes, and the helper's result goes straight back to the caller.
    return m_dragDrop->OnDragEnter(data, keyState, point);
}

wxDragResult CCueEngineWnd::OnDragOver(wxDataObject* data, int keyState, const wxPoint& point)
{
    return m_dragDrop->OnDragOver(data, keyState, point);
}

bool CCueEngineWnd::OnDrop(wxDataObject* data, wxDragResult effect, const wxPoint& point)
{
    return m_dragDrop->OnDrop(data, effect, point);
}

wxDragResult CCueEngineWnd::OnDropEx(wxDataObject* data, wxDragResult dropDefault, wxDragResult dropList,
                                     const wxPoint& point)
{
    return m_dragDrop->OnDropEx(data, dropDefault, dropList, point);
}

void CCueEngineWnd::OnDragLeave()
{
    m_dragDrop->OnDragLeave();
}
