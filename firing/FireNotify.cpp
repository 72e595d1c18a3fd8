/*
 * Keeps two process-wide handler lists, one for fired items and one for finished media, and passes
 * each announcement to the handlers listed. Separately, it posts advance and slide changes as
 * queued events to a single window, which handles them later from its event loop.
 */
#include "firing/FireNotify.h"

#include "firing/HandlerList.h"

wxDEFINE_EVENT(EVT_FIRE_ADVANCE_DUE, wxThreadEvent);
wxDEFINE_EVENT(EVT_FIRE_SLIDE_CHANGED, wxThreadEvent);

namespace {

HandlerList<IFireNotifyHandler>& FireList()
{
    // Built on first use, so a handler registered during static initialisation still finds a
    // constructed list.
    static HandlerList<IFireNotifyHandler> list;
    return list;
}

HandlerList<IMediaCompliteHandler>& MediaFinishedList()
{
    static HandlerList<IMediaCompliteHandler> list;
    return list;
}

} // namespace

IFireNotifyHandler::~IFireNotifyHandler()
{
    // Unregister is not virtual, so calling it from the destructor is well defined.
    Unregister();
}

void IFireNotifyHandler::Register()
{
    AddFireNotifyHandler(this);
}

void IFireNotifyHandler::Unregister()
{
    RemoveFireNotifyHandler(this);
}

void AddFireNotifyHandler(IFireNotifyHandler* handler)
{
    if (handler)
        FireList().Add(handler);
}

void RemoveFireNotifyHandler(IFireNotifyHandler* handler)
{
    FireList().Remove(handler);
}

bool IsFireNotifyHandlerListed(const IFireNotifyHandler* handler)
{
    return FireList().Contains(handler);
}

void NotifyItemFired(int sourceId, int32_t uniqueNumber, int32_t page)
{
    FireList().ForEach([&](IFireNotifyHandler* h) { h->OnItemFired(sourceId, uniqueNumber, page); });
}

void RegisterMediaFinishedHandler(IMediaCompliteHandler* handler)
{
    if (handler)
        MediaFinishedList().Add(handler);
}

void UnregisterMediaFinishedHandler(IMediaCompliteHandler* handler)
{
    // IMediaCompliteHandler does not unregister in its destructor, so its owner must call this
    // before destroying it.
    MediaFinishedList().Remove(handler);
}

bool IsMediaFinishedHandlerListed(const IMediaCompliteHandler* handler)
{
    return MediaFinishedList().Contains(handler);
}

void NotifyMediaFinished(int32_t item, int layer)
{
    MediaFinishedList().ForEach([&](IMediaCompliteHandler* h) { h->OnMediaFinished(item, layer); });
}

void PostAdvanceDue(wxEvtHandler* target, int32_t targetCode)
{
    if (!target)
        return;
    auto* event = new wxThreadEvent(EVT_FIRE_ADVANCE_DUE);
    event->SetInt(targetCode);
    // wxQueueEvent takes ownership of the event, so it must not be used or deleted afterwards.
    wxQueueEvent(target, event);
}

void PostSlideChanged(wxEvtHandler* target, int32_t slide, long extra)
{
    if (!target)
        return;
    auto* event = new wxThreadEvent(EVT_FIRE_SLIDE_CHANGED);
    event->SetInt(slide);
    event->SetExtraLong(extra);
    wxQueueEvent(target, event);
}
