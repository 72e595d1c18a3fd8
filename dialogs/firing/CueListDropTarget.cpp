#include "dialogs/firing/CueListDropTarget.h"

#include "controls/gui/DragDropControls.h"
#include "controls/gui/ModalQuestions.h"
#include "dialogs/firing/CueListCtrl.h"
#include "model/ItemClipboard.h"
#include "model/ItemFactory.h"
#include "model/gui/ItemClipboardGui.h"

#include <wx/log.h>
#include <wx/utils.h>

#include <exception>

namespace {

std::function<int()> g_menuAnswer;

// The drag of a deck list now running, for the other decks' lists: its cues and whether
// the right button began it (the window system tells neither before the drop).
const CMainItemArray* g_deckDragCues = nullptr;
bool g_deckRightDrag = false;

int ToEffect(wxDragResult result)
{
    switch (result) {
    case wxDragCopy: return CueDropCopy;
    case wxDragMove: return CueDropMove;
    default: return CueDropNone;
    }
}

wxDragResult ToResult(int effect)
{
    switch (effect) {
    case CueDropCopy: return wxDragCopy;
    case CueDropMove: return wxDragMove;
    default: return wxDragNone;
    }
}

// The cues of a drag's data in the cue format, once they have arrived (asked for as the
// drag entered, or handed over without the window system).
const CMainItemArray* ArrivedCues(wxDataObject* data)
{
    auto* composite = dynamic_cast<wxDataObjectComposite*>(data);
    if (!composite || composite->GetReceivedFormat() != GetScriptClipboardFormat())
        return nullptr;
    return &DraggedCuesOf(data);
}

// The mark: a plain dark window over the list, moved and shown or hidden.
class InsertMarkWindow : public wxWindow {
public:
    explicit InsertMarkWindow(wxWindow* parent)
        : wxWindow(parent, wxID_ANY, wxDefaultPosition, wxSize(1, 1), wxBORDER_NONE)
    {
        SetBackgroundColour(*wxBLACK);
        Hide();
    }
    bool AcceptsFocus() const override { return false; }
};

} // namespace

CueListDropServices& CueDropServices()
{
    static CueListDropServices services;
    return services;
}

wxRect CueInsertMarkRect(const wxRect& item, bool afterLast, int viewMode)
{
    if (viewMode == CueViewList) {
        const int y = afterLast ? item.y + item.height - 2 : item.y;
        return wxRect(item.x, y, item.width, 2);
    }
    const int x = afterLast ? item.x + item.width : item.x - 4;
    return wxRect(x, item.y, 4, item.height);
}

void CCueListDragDrop::SetMenuAnswer(std::function<int()> answer)
{
    g_menuAnswer = std::move(answer);
}

CCueListDragDrop::CCueListDragDrop(CCueEngine& engine, CCueListCtrl& list, wxWindow& deck)
    : m_engine(engine), m_list(list), m_deck(deck), m_scrollTimer(&deck, ID_DRAG_SCROLL_TIMER)
{
    m_list.SetDropTarget(new CCueListDropTarget(*this, m_list, m_deck));
    m_list.Bind(wxEVT_LIST_BEGIN_DRAG, [this](wxListEvent&) { BeginDragSelection(false); });
    m_list.Bind(wxEVT_LIST_BEGIN_RDRAG, [this](wxListEvent&) {
        m_menuPending = false;   // the drag takes the place of the menu
        BeginDragSelection(true);
    });
    // The toolkit asks for the context menu when the right button goes down, which would
    // leave no right-button drags: the menu waits for the button to come up.
    m_list.Bind(wxEVT_CONTEXT_MENU, [this](wxContextMenuEvent& event) {
        if (m_replayingMenu || event.GetPosition() == wxDefaultPosition || !wxGetMouseState().RightIsDown()) {
            event.Skip();
            return;
        }
        m_menuPending = true;
        m_menuAt = event.GetPosition();
    });
    auto rightUp = [this](wxMouseEvent& event) {
        event.Skip();
        if (!m_menuPending)
            return;
        m_menuPending = false;
        m_deck.CallAfter([this] {
            m_replayingMenu = true;
            m_list.WXSendContextMenuEvent(m_menuAt);
            m_replayingMenu = false;
        });
    };
    m_list.Bind(wxEVT_RIGHT_UP, rightUp);
    for (wxWindow* child : m_list.GetChildren())
        child->Bind(wxEVT_RIGHT_UP, rightUp);
}

CCueListDragDrop::~CCueListDragDrop()
{
    m_scrollTimer.Stop();
    m_dragCopies.DeleteAll();
}

// ---------------------------------------------------------------- dragging out

void CCueListDragDrop::BeginDragSelection(bool rightButton)
{
    if (m_list.HasPlaceholder() || m_dragData)
        return;
    CMainItemArray cues;   // the rows' own cues, not owned here
    if (!m_engine.BeginDragSelection(cues))
        return;
    // The drag carries copies whose loop targets name cues, not rows, wherever they land.
    m_dragCopies.DeleteAll();
    for (CItem* cue : cues)
        m_dragCopies.Add(CloneItem(*static_cast<CMainItem*>(cue)).release());
    cues.RemoveAll();
    DeckLoopTargetsToScript(m_engine.Rows(), m_dragCopies);
    m_dragData.reset(CreateScriptDataObject(m_dragCopies));
    m_rightDrag = rightButton;
    // The window system starts a drag only inside the pointer event that asks for it (run
    // after the list's notification has returned, the drag never starts), so it runs now.
    OnBeginDrag();
}

void CCueListDragDrop::OnBeginDrag()
{
    if (!m_dragData)
        return;
    CMainItemArray dragged;
    for (int row : m_engine.GetSavedRows())
        if (CMainItem* cue = m_engine.Rows().GetItem(row))
            dragged.Add(cue);
    m_engine.OnBeginDrag(dragged);
    dragged.RemoveAll();
    m_dragData.reset();
    m_dragCopies.DeleteAll();
    m_rightDrag = false;
}

int CCueListDragDrop::RunDrag(const CMainItemArray& cues, bool allowMove)
{
    if (!m_dragData)
        return CueDropNone;
    const CueListDropServices& services = CueDropServices();
    (void)cues;
    if (services.beginOwnDrag)
        services.beginOwnDrag(&m_dragCopies, m_rightDrag);
    g_deckDragCues = &m_dragCopies;
    g_deckRightDrag = m_rightDrag;
    wxDropSource source(*m_dragData, &m_list);
    const wxDragResult result = RunDragLoop(source, allowMove ? wxDrag_AllowMove : wxDrag_CopyOnly);
    g_deckDragCues = nullptr;
    g_deckRightDrag = false;
    if (services.endOwnDrag)
        services.endOwnDrag();
    return ToEffect(result);
}

// ---------------------------------------------------------------- dropping in

bool CCueListDragDrop::IsOverFileCombo() const
{
    return m_combo && m_combo->IsShownOnScreen() && m_combo->GetScreenRect().Contains(wxGetMousePosition());
}

CueDragState CCueListDragDrop::ReadDrag(wxDataObject* data, const wxPoint& point)
{
    CueDragState drag;
    drag.hasFiles = m_fileDrag;
    drag.hasCues = m_cueDrag;
    // Files whose names have arrived (asked for as the drag entered, or handed over
    // without the window system) are judged now.
    if (auto* composite = dynamic_cast<wxDataObjectComposite*>(data))
        if (composite->GetReceivedFormat().GetType() == wxDF_FILENAME)
            if (auto* files = dynamic_cast<wxFileDataObject*>(composite->GetObject(wxDF_FILENAME))) {
                drag.files.assign(files->GetFilenames().begin(), files->GetFilenames().end());
                drag.filesKnown = true;
            }
    if (m_engine.IsInternalDrag())
        drag.cues = nullptr;
    else if (g_deckDragCues)
        drag.cues = g_deckDragCues;
    else if (const auto& own = CueDropServices().ownDragCues; own && own())
        drag.cues = own();
    else
        drag.cues = ArrivedCues(data);
    drag.overFileCombo = IsOverFileCombo();
    const wxPoint screen = m_deck.ClientToScreen(point);
    drag.inListWindow = m_list.GetScreenRect().Contains(screen);
    const wxPoint inList = m_list.ScreenToClient(screen);
    drag.inListClient = wxRect(m_list.GetClientSize()).Contains(inList);
    if (drag.inListClient) {
        int flags = 0;
        drag.hitRow = static_cast<int>(m_list.HitTest(inList, flags));
    }
    return drag;
}

void CCueListDragDrop::DoDeferredLeave()
{
    if (!m_leavePending)
        return;
    m_leavePending = false;
    m_engine.OnDragLeave();
}

wxDragResult CCueListDragDrop::OnDragEnter(wxDataObject* data, int keyState, const wxPoint& point)
{
    // A leave still pending means the pointer only went from one of the deck's targets to
    // another (the list, its mark, the file combo): the drag goes on over the deck.
    const bool continuing = m_leavePending;
    m_leavePending = false;
    m_fileDrag = m_cueDrag = false;
    // The target the pointer is over says what the drag offers (the list's or the combo's).
    wxWindow* over = IsOverFileCombo() ? static_cast<wxWindow*>(m_combo) : &m_list;
    if (auto* target = over->GetDropTarget()) {
        const wxDataFormat format = target->GetMatchingPair();
        m_fileDrag = format.GetType() == wxDF_FILENAME;
        m_cueDrag = format == GetScriptClipboardFormat();
    }
    // Data handed over without the window system says itself what it holds.
    if (!m_fileDrag && !m_cueDrag)
        if (auto* composite = dynamic_cast<wxDataObjectComposite*>(data)) {
            const wxDataFormat received = composite->GetReceivedFormat();
            m_fileDrag = received.GetType() == wxDF_FILENAME;
            m_cueDrag = received == GetScriptClipboardFormat();
        }
    const CueDragState drag = ReadDrag(data, point);
    m_lastEffect = ToResult(continuing ? m_engine.OnDragOver(drag, keyState) : m_engine.OnDragEnter(drag, keyState));
    return m_lastEffect;
}

wxDragResult CCueListDragDrop::OnDragOver(wxDataObject* data, int keyState, const wxPoint& point)
{
    m_leavePending = false;
    const CueDragState drag = ReadDrag(data, point);
    m_lastEffect = ToResult(m_engine.OnDragOver(drag, keyState));
    return m_lastEffect;
}

void CCueListDragDrop::OnDragLeave()
{
    // Told before a drop too: carried out afterwards unless a drop came.
    m_leavePending = true;
    m_deck.CallAfter([this] { DoDeferredLeave(); });
}

bool CCueListDragDrop::OnDrop(wxDataObject* data, wxDragResult effect, const wxPoint& point)
{
    m_leavePending = false;
    const bool onCombo = IsOverFileCombo();
    if (m_lastEffect == wxDragNone && !onCombo) {
        m_engine.OnDragLeave();
        return false;
    }
    // Files whose names arrive only with the drop meet the deck's rule for files here, as
    // files named earlier did over the list.
    if (auto* composite = dynamic_cast<wxDataObjectComposite*>(data);
        composite && composite->GetReceivedFormat().GetType() == wxDF_FILENAME)
        if (auto* files = dynamic_cast<wxFileDataObject*>(composite->GetObject(wxDF_FILENAME))) {
            const std::vector<wxString> paths(files->GetFilenames().begin(), files->GetFilenames().end());
            if (!CanAcceptDroppedFiles(paths, m_engine.GetDeckKind())) {
                m_engine.OnDragLeave();
                return false;
            }
        }
    wxBusyCursor wait;
    CMainItemArray read;
    wxString scriptPath;
    bool damaged = false;
    if (auto* composite = dynamic_cast<wxDataObjectComposite*>(data)) {
        try {
            scriptPath = GetDroppedItems(*composite, read);
        } catch (const std::exception& error) {
            wxLogDebug("Dropped cues not read: %s", error.what());
            damaged = true;
        }
        // The data object keeps this drop's block; the next drop must not find it again.
        if (auto* cues = dynamic_cast<wxCustomDataObject*>(composite->GetObject(GetScriptClipboardFormat())))
            cues->Free();
    }
    std::vector<std::unique_ptr<CMainItem>> cues;
    for (CItem* entry : read)
        cues.emplace_back(static_cast<CMainItem*>(entry));
    read.RemoveAll();
    if (damaged) {
        // A damaged block inserts nothing.
        cues.clear();
        m_engine.OnDragLeave();
        return false;
    }
    // Files that make no cue and no script are refused.
    if (cues.empty() && scriptPath.empty()) {
        m_engine.OnDragLeave();
        return false;
    }
    return m_engine.OnDrop(std::move(cues), scriptPath, ToEffect(effect), point.x, point.y, onCombo);
}

wxDragResult CCueListDragDrop::OnDropEx(wxDataObject* data, wxDragResult dropDefault, wxDragResult,
                                        const wxPoint& point)
{
    const CueListDropServices& services = CueDropServices();
    const bool right =
        m_rightDrag || g_deckRightDrag || (services.isOwnRightButtonDrag && services.isOwnRightButtonDrag());
    if (!right)
        return DROPEX_USE_DROP;
    if (!g_menuAnswer && !services.trackDropMenu)
        return DROPEX_USE_DROP;   // no menu to offer: the drop goes as proposed
    m_leavePending = false;
    if (wxWindow* top = wxGetTopLevelParent(&m_deck))
        top->Raise();
    m_deck.SetFocus();
    unsigned allowed = CueDropCopy | CueDropMove;
    if (m_fileDrag)
        allowed &= ~static_cast<unsigned>(CueDropMove);
    const unsigned proposed = dropDefault == wxDragMove ? CueDropMove : CueDropCopy;
    const int chosen =
        g_menuAnswer ? g_menuAnswer() : services.trackDropMenu(&m_deck, proposed, allowed, point.x, point.y);
    if (chosen != ID_DECK_DROP_COPY_HERE && chosen != ID_DECK_DROP_MOVE_HERE) {
        m_engine.CancelDrop();
        return wxDragNone;
    }
    const wxDragResult effect = chosen == ID_DECK_DROP_COPY_HERE ? wxDragCopy : wxDragMove;
    return OnDrop(data, effect, point) ? effect : wxDragNone;
}

// ---------------------------------------------------------------- the mark

wxRect CCueListDragDrop::GetInsertMarkRect() const
{
    if (!m_mark || !m_mark->IsShown())
        return wxRect();
    wxRect mark = m_mark->GetRect();
    mark.SetPosition(m_list.ScreenToClient(m_deck.ClientToScreen(mark.GetPosition())));
    return mark;
}

void CCueListDragDrop::ShowInsertMark(int previous, int row)
{
    (void)previous;
    const int count = m_list.GetItemCount();
    const int itemRow = row == kInsertMarkAtEnd ? count - 1 : row;
    wxRect item;
    if (row == kNoInsertMark || itemRow < 0 || itemRow >= count || !m_list.GetItemRect(itemRow, item)) {
        if (m_mark)
            m_mark->Hide();
        return;
    }
    // A window of the deck over the list (the list keeps no windows of others among its
    // own), made at the first drag over it.
    if (!m_mark) {
        m_mark = new InsertMarkWindow(&m_deck);
        // The pointer on the mark is still over the list.
        m_mark->SetDropTarget(new CCueListDropTarget(*this, *m_mark, m_deck));
    }
    wxRect mark = CueInsertMarkRect(item, row == kInsertMarkAtEnd, m_engine.GetViewMode());
    mark.SetPosition(m_deck.ScreenToClient(m_list.ClientToScreen(mark.GetPosition())));
    m_mark->SetSize(mark);
    m_mark->Show();
    m_mark->Raise();
    m_mark->Refresh();
}

void CCueListDragDrop::StartScrollTimer()
{
    m_scrollTimer.StartOnce(kDragScrollTimerMs);
}

// ---------------------------------------------------------------- drop target

CCueListDropTarget::CCueListDropTarget(CCueListDragDrop& owner, wxWindow& window, wxWindow& deck)
    : CDragDropForwarder(&owner), m_owner(owner), m_window(window), m_deck(deck)
{
}

wxPoint CCueListDropTarget::ToDeck(wxCoord x, wxCoord y) const
{
    return m_deck.ScreenToClient(m_window.ClientToScreen(wxPoint(x, y)));
}

bool CCueListDropTarget::OnDrop(wxCoord, wxCoord)
{
    DragDropped();
    // A refusing answer leaves the toolkit's drag with the last target's effect (the
    // toolkit is not told "none"), so a drop here that was refused must not ask for the
    // data: the source would take the drop for that effect (a move would delete its cues).
    return m_owner.LastEffect() != wxDragNone;
}

wxDragResult CCueListDropTarget::OnEnter(wxCoord x, wxCoord y, wxDragResult)
{
    FetchDragData(x, y);
    return m_owner.OnDragEnter(GetDataObject(), CurrentDragKeyState(), ToDeck(x, y));
}

wxDragResult CCueListDropTarget::OnDragOver(wxCoord x, wxCoord y, wxDragResult)
{
    FetchDragData(x, y);
    return m_owner.OnDragOver(GetDataObject(), CurrentDragKeyState(), ToDeck(x, y));
}

wxDragResult CCueListDropTarget::OnData(wxCoord x, wxCoord y, wxDragResult def)
{
    if (!GetData()) {
        m_owner.OnDragLeave();
        return wxDragNone;
    }
    const wxPoint point = ToDeck(x, y);
    // The effect the list offered at the mark (the window system may suggest another).
    const wxDragResult effect = m_owner.LastEffect() != wxDragNone ? m_owner.LastEffect() : def;
    const wxDragResult result = m_owner.OnDropEx(GetDataObject(), effect, effect, point);
    if (result != DROPEX_USE_DROP)
        return result;
    return m_owner.OnDrop(GetDataObject(), effect, point) ? effect : wxDragNone;
}
