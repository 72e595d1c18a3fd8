#include "controls/gui/WindowResizeEngine.h"

#include <wx/sizer.h>
#include <wx/toplevel.h>
#include <wx/window.h>

ResizeRect ToResizeRect(const wxRect& rect)
{
    return {rect.x, rect.y, rect.x + rect.width, rect.y + rect.height};
}

wxRect ToWxRect(const ResizeRect& rect)
{
    return wxRect(rect.left, rect.top, rect.Width(), rect.Height());
}

wxWindow* CWindowResizeHost::ChildOf(const CResizeInfo& entry) const
{
    if (entry.nID == 0)
        return static_cast<wxWindow*>(entry.pWnd);
    for (wxWindow* child : m_owner->GetChildren())
        if (child->GetId() == entry.nID)
            return child;
    return nullptr;
}

bool CWindowResizeHost::FindChild(const CResizeInfo& entry, ResizeRect& windowRect, ResizeRect& clientRect)
{
    wxWindow* child = ChildOf(entry);
    // A window entry whose child has gone is skipped: only live children of the owner count.
    if (!child || child->GetParent() != m_owner || child->IsBeingDeleted())
        return false;
    windowRect = ToResizeRect(child->GetRect());
    clientRect = ToResizeRect(wxRect(child->GetClientSize()));
    return true;
}

void CWindowResizeHost::MoveChild(const CResizeInfo& entry, const ResizeRect& newRect, const ResizeRect& oldRect)
{
    // A child that keeps its place needs no repaint: a form shown again at its size (the
    // cue properties box at each open) was repainted whole, twice, for nothing.
    if (newRect == oldRect)
        return;
    wxWindow* child = ChildOf(entry);
    child->SetSize(ToWxRect(newRect));
    child->Refresh();
    m_owner->RefreshRect(ToWxRect(oldRect));
    m_moved = true;
}

void CWindowResizeHost::EndLayout()
{
    // One repaint of the owner and every moved child: a flush per child costs a round
    // trip to the display each and made a size change of a full form far too slow.
    if (m_moved)
        m_owner->Update();
    m_moved = false;
}

CWindowResizeEngine::CWindowResizeEngine(unsigned templateId, wxWindow* owner)
    : CResizeEngine(templateId), m_window(owner), m_host(owner)
{
    SetHost(&m_host);
}

void CWindowResizeEngine::InitFromOwner()
{
    const wxSize size = m_window->GetClientSize();
    InitOriginalSize(size.x, size.y);
}

void CWindowResizeEngine::AddWindow(wxWindow* window, uint16_t anchor, const wxRect& rect)
{
    CResizeEngine::AddWindow(window, anchor, rect.IsEmpty() ? ResizeRect{} : ToResizeRect(rect));
}

void CWindowResizeEngine::LayOut()
{
    unsigned kind = RESIZE_RESTORED;
    // A checked cast of the language's own: the toolkit's macro casts down before it checks.
    if (auto* frame = dynamic_cast<wxTopLevelWindow*>(m_window)) {
        if (frame->IsIconized())
            kind = RESIZE_MINIMIZED;
        else if (frame->IsMaximized())
            kind = RESIZE_MAXIMIZED;
    }
    const wxSize size = m_window->GetClientSize();
    OnSize(kind, size.x, size.y);
}

CResizingFormView::CResizingFormView(unsigned templateId, wxWindow* parent, wxWindowID id, const wxPoint& pos,
                                     const wxSize& size)
    : wxScrolledWindow(parent, id, pos, size, wxTAB_TRAVERSAL), m_resize(templateId, this)
{
    Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
        // The anchors first, then the scrolling of the view.
        if (m_initialised)
            m_resize.LayOut();
        event.Skip();
    });
    Bind(wxEVT_DESTROY, [this](wxWindowDestroyEvent& event) {
        if (event.GetEventObject() == this)
            m_resize.Reset();
        event.Skip();
    });
}

void CResizingFormView::InitForm()
{
    if (m_initialised)
        return;
    m_initialised = true;
    if (GetSizer()) {
        Layout();
        SetSizer(nullptr, true);
    }
    m_resize.InitFromOwner();
    m_resize.LayOut();
}
