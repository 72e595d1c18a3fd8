#include "modules/stagevid/gui/WindowRenderTarget.h"

#include <wx/dcbuffer.h>
#include <wx/image.h>

CWindowRenderTarget::CWindowRenderTarget(wxWindow* parent, wxWindowID id)
    : wxWindow(parent, id, wxDefaultPosition, wxDefaultSize, wxFULL_REPAINT_ON_RESIZE)
{
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    const wxSize size = GetClientSize();
    m_width = size.x;
    m_height = size.y;
    Bind(wxEVT_PAINT, &CWindowRenderTarget::OnPaint, this);
    Bind(wxEVT_SIZE, &CWindowRenderTarget::OnSize, this);
}

CWindowRenderTarget::~CWindowRenderTarget()
{
    *m_alive = false;
}

void CWindowRenderTarget::GetRenderSize(LONG* width, LONG* height)
{
    *width = m_width;
    *height = m_height;
}

void CWindowRenderTarget::OnSize(wxSizeEvent& event)
{
    const wxSize size = GetClientSize();
    m_width = size.x;
    m_height = size.y;
    event.Skip();
}

void CWindowRenderTarget::PresentFrame(std::shared_ptr<const CVideoFrame> frame)
{
    {
        std::lock_guard lock(m_frameLock);
        m_frame = std::move(frame);
    }
    // One refresh request in flight at a time; the paint takes the newest picture.
    if (m_refreshPosted.exchange(true))
        return;
    auto alive = m_alive;
    CallAfter([this, alive] {
        if (!*alive)
            return;
        m_refreshPosted = false;
        Refresh(false);
    });
}

void CWindowRenderTarget::OnPaint(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(this);
    std::shared_ptr<const CVideoFrame> frame;
    {
        std::lock_guard lock(m_frameLock);
        frame = m_frame;
    }
    if (!frame || frame->width <= 0 || frame->height <= 0) {
        dc.SetBackground(*wxBLACK_BRUSH);
        dc.Clear();
        return;
    }
    wxImage image(frame->width, frame->height, false);
    unsigned char* rgb = image.GetData();
    const uint8_t* src = frame->pixels.data();
    for (size_t i = 0, n = size_t(frame->width) * frame->height; i < n; ++i) {
        rgb[i * 3] = src[i * 4];
        rgb[i * 3 + 1] = src[i * 4 + 1];
        rgb[i * 3 + 2] = src[i * 4 + 2];
    }
    dc.DrawBitmap(wxBitmap(image), 0, 0);
}
