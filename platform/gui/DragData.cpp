/*
 * Fetches a drag's data while it still moves, and checks how the program's own drags ended. Fetch
 * notices a new drag by its context, gives the target a fresh data object and sends one request
 * through an invisible widget. Received stores the answer, either inside that request or later
 * from the event loop; a late answer is judged again and sent to the source as a new drag status.
 * DoCheckedDragDrop stands apart from this: it listens to the source widget's signals while the
 * toolkit runs the drag.
 */
#include "platform/gui/DragData.h"

#include <gtk/gtk.h>

namespace {

unsigned long g_arrivals = 0;
bool g_ownDragNamed = false;

// None, cancel and error all become 0, which tells the source that a drop here is refused.
GdkDragAction ToGdkAction(wxDragResult result)
{
    switch (result) {
    case wxDragCopy: return GDK_ACTION_COPY;
    case wxDragMove: return GDK_ACTION_MOVE;
    case wxDragLink: return GDK_ACTION_LINK;
    default: return GdkDragAction(0);
    }
}

} // namespace

struct CDragDataFetch::State {
    State(CDragDataFetch& o, wxDropTarget& t) : owner(o), target(t) {}

    enum class Phase { NotAsked, Waiting, In, Failed };
    CDragDataFetch& owner;
    wxDropTarget& target;
    // Receives the answers; no drop target of the toolkit, so nothing else hears them.
    GtkWidget* receiver = nullptr;
    // The drag asked about (a reference is held, so its address names no later drag).
    GdkDragContext* context = nullptr;
    // Leaves NotAsked once per drag; In and Failed last until another context arrives, so a failed
    // request is not repeated at every move.
    Phase phase = Phase::NotAsked;
    // Inside the request: an answer of this program's own windows comes at once.
    bool asking = false;
    // Set by Dropped and cleared by the next Fetch; it keeps a late answer from sending a status
    // for a drag that is over.
    bool dropped = false;
    wxCoord x = 0;
    wxCoord y = 0;
    guint32 time = GDK_CURRENT_TIME;

    void ForgetDrag()
    {
        if (context)
            g_object_unref(context);
        context = nullptr;
        phase = Phase::NotAsked;
        dropped = false;
    }
    void Received(GdkDragContext* answered, GtkSelectionData* selection);
};

CDragDataFetch::CDragDataFetch(wxDropTarget& target) : m(std::make_unique<State>(*this, target)) {}

CDragDataFetch::~CDragDataFetch()
{
    if (m->receiver) {
        // The handler holds a bare pointer to the state, so it is disconnected before the state is
        // freed.
        g_signal_handlers_disconnect_by_data(m->receiver, m.get());
        gtk_widget_destroy(m->receiver);
    }
    m->ForgetDrag();
}

bool CDragDataFetch::Fetch(wxCoord x, wxCoord y)
{
    m->x = x;
    m->y = y;
    GdkDragContext* context = m->target.m_dragContext;
    // Data handed over without the window system (no drag of it) is what the data
    // object holds already.
    if (!context)
        return m->phase == State::Phase::In;
    m->time = gtk_get_current_event_time();
    if (context != m->context) {
        m->ForgetDrag();
        m->context = GDK_DRAG_CONTEXT(g_object_ref(context));
        // Replaced before the format is chosen below, since the match is made against the target's
        // current data object.
        if (newData)
            m->target.SetDataObject(newData());
    }
    m->dropped = false;
    // While the own drag is named the phase stays NotAsked, so the same drag can still be asked
    // about once the flag is cleared.
    if (m->phase != State::Phase::NotAsked || g_ownDragNamed)
        return m->phase == State::Phase::In;
    const GdkAtom format = m->target.GTKGetMatchingPair(true);
    if (!format) {
        m->phase = State::Phase::Failed;
        return false;
    }
    if (!m->receiver) {
        m->receiver = gtk_invisible_new();
        using Handler = void (*)(GtkWidget*, GdkDragContext*, gint, gint, GtkSelectionData*, guint, guint, gpointer);
        const Handler received = [](GtkWidget*, GdkDragContext* answered, gint, gint, GtkSelectionData* selection,
                                    guint, guint, gpointer state) {
            static_cast<State*>(state)->Received(answered, selection);
        };
        g_signal_connect(m->receiver, "drag-data-received", G_CALLBACK(received), m.get());
    }
    // Set before the request: the answer may come inside gtk_drag_get_data, and Received ignores
    // it in any other phase.
    m->phase = State::Phase::Waiting;
    m->asking = true;
    gtk_drag_get_data(m->receiver, context, format, m->time);
    m->asking = false;
    return m->phase == State::Phase::In;
}

bool CDragDataFetch::HasData() const
{
    return m->phase == State::Phase::In;
}

void CDragDataFetch::Dropped()
{
    m->dropped = true;
}

unsigned long CDragDataFetch::Arrivals()
{
    return g_arrivals;
}

void CDragDataFetch::SetOwnDragNamed(bool named)
{
    g_ownDragNamed = named;
}

void CDragDataFetch::State::Received(GdkDragContext* answered, GtkSelectionData* selection)
{
    // Drops answers to an earlier drag and second answers to this one.
    if (answered != context || phase != Phase::Waiting)
        return;
    const gint length = gtk_selection_data_get_length(selection);
    wxDataObject* data = target.GetDataObject();
    const wxDataFormat format(gtk_selection_data_get_target(selection));
    // Nothing, or nothing of 8-bit data, is no answer (the drop asks again).
    if (length <= 0 || gtk_selection_data_get_format(selection) != 8 || !data ||
        !data->IsSupported(format, wxDataObject::Set)) {
        phase = Phase::Failed;
        return;
    }
    data->SetData(format, size_t(length), gtk_selection_data_get_data(selection));
    phase = Phase::In;
    // Counted once the data is stored, so a reader that sees the new count finds the new data.
    ++g_arrivals;
    // During the request Fetch's return value carries the result to the caller, so no separate
    // status is sent.
    if (asking || dropped || !owner.rejudge)
        return;
    // The toolkit knows the drag only inside its notifications: the answer is given as
    // inside one.
    target.GTKSetDragContext(context);
    // The point is the one given to the last Fetch, which may be later than the request.
    GdkDragAction action = ToGdkAction(owner.rejudge(x, y));
    target.GTKSetDragContext(nullptr);
    if (!(gdk_drag_context_get_actions(context) & action))
        action = GdkDragAction(0);
    // An action the source does not offer was cleared above: a move judged for a copy-only source
    // is reported as 0, a refusal.
    gdk_drag_status(context, action, time);
}

// ---------------------------------------------------------------- dragging out

namespace {

struct DragEnd {
    bool failed = false;
};

extern "C" {
static gboolean OnSourceDragFailed(GtkWidget*, GdkDragContext*, GtkDragResult, gpointer end)
{
    static_cast<DragEnd*>(end)->failed = true;
    // FALSE lets the toolkit's own handling of the failed drag go on.
    return FALSE;
}

static void OnSourceDragEnd(GtkWidget*, GdkDragContext* context, gpointer end)
{
    // A target that refused the drop finished it unsuccessfully.
    if (!gdk_drag_drop_succeeded(context))
        static_cast<DragEnd*>(end)->failed = true;
}
}

} // namespace

wxDragResult DoCheckedDragDrop(wxDropSource& source, int flags)
{
    GtkWidget* widget = source.m_widget;
    if (!widget)
        return source.DoDragDrop(flags);
    DragEnd end;
    // The handlers write to a local variable, so both are disconnected before this function
    // returns.
    const gulong failed = g_signal_connect(widget, "drag-failed", G_CALLBACK(OnSourceDragFailed), &end);
    const gulong ended = g_signal_connect(widget, "drag-end", G_CALLBACK(OnSourceDragEnd), &end);
    const wxDragResult result = source.DoDragDrop(flags);
    g_signal_handler_disconnect(widget, failed);
    g_signal_handler_disconnect(widget, ended);
    // Only a result that claims success is changed; none and error pass through as they are.
    if (end.failed && result != wxDragNone && result != wxDragError)
        return wxDragCancel;
    return result;
}
