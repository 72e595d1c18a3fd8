/*
 * Shows pictures that arrive on another thread in a window. PresentFrame stores the newest frame
 * and posts at most one refresh; OnPaint, on the window's thread, takes that frame and converts
 * it. The client size is cached in atomics, so GetRenderSize need not ask the window.
 */
#include "modules/stagevid/gui/WindowRenderTarget.h"

#include <wx/dcbuffer.h>
#include <wx/image.h>

CWindowRenderTarget::CWindowRenderTarget(wxWindow* parent, wxWindowID id, bool scaleToWindow, const wxString& name)
    : wxWindow(parent, id, wxDefaultPosition, wxDefaultSize, wxFULL_REPAINT_ON_RESIZE, name),
      m_scaleToWindow(scaleToWindow)
{
    // wxAutoBufferedPaintDC requires this style; the paint handler then draws the background
    // itself.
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
    // The copied pointer keeps the flag alive after the window is gone, so it can be tested before
    // this is used.
    auto alive = m_alive;
    CallAfter([this, alive] {
        if (!*alive)
            return;
        // Cleared before the refresh, so a frame that arrives from here on posts its own.
        m_refreshPosted = false;
        Refresh(false);
    });
}

std::shared_ptr<const CVideoFrame> CWindowRenderTarget::CurrentFrame() const
{
    // The returned reference keeps the frame alive while it is painted, even if a newer one
    // replaces it.
    std::lock_guard lock(m_frameLock);
    return m_frame;
}

void CWindowRenderTarget::OnPaint(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(this);
    const std::shared_ptr<const CVideoFrame> frame = CurrentFrame();
    const wxSize size = GetClientSize();
    if (!frame || !frame->HasPixels() || size.x <= 0 || size.y <= 0) {
        dc.SetBackground(*wxBLACK_BRUSH);
        dc.Clear();
        return;
    }
    wxImage image(frame->width, frame->height, false);
    unsigned char* rgb = image.GetData();
    // Four source bytes become three: the fourth of each pixel is dropped.
    for (int y = 0; y < frame->height; ++y, rgb += size_t(frame->width) * 3) {
        const uint8_t* src = frame->Row(y);
        for (int x = 0; x < frame->width; ++x) {
            rgb[x * 3] = src[x * 4];
            rgb[x * 3 + 1] = src[x * 4 + 1];
            rgb[x * 3 + 2] = src[x * 4 + 2];
        }
    }
    if (m_scaleToWindow && (size.x != frame->width || size.y != frame->height))
        image.Rescale(size.x, size.y, wxIMAGE_QUALITY_BILINEAR);
    dc.DrawBitmap(wxBitmap(image), 0, 0);
}
