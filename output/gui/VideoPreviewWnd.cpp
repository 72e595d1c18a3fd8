#include "output/gui/VideoPreviewWnd.h"

#include "media/MediaHandle.h"

CVideoPreviewWnd::CVideoPreviewWnd() = default;

CVideoPreviewWnd::~CVideoPreviewWnd()
{
    // The layers close their media (and so leave the mixer) in the base destructor; no
    // frame may arrive for a window that is going.
    std::lock_guard drawing(m_drawing);
    m_frameRect = wxRect();
}

void CVideoPreviewWnd::Reposition()
{
    CPreviewWnd::Reposition();
    std::lock_guard drawing(m_drawing);
    m_frameRect = GetPictureRect();
}

void CVideoPreviewWnd::GetRenderSize(LONG* width, LONG* height)
{
    const wxSize size = GetHandle() ? GetClientSize() : wxSize();
    if (width)
        *width = size.x;
    if (height)
        *height = size.y;
}

void CVideoPreviewWnd::PresentFrame(std::shared_ptr<const CVideoFrame> frame)
{
    // The mixer holds the drawing lock here, which guards the rectangle.
    m_presenter.TakeFrame(frame, m_frameRect);
    CallAfter([this] {
        if (GetHandle())
            RefreshRect(GetPictureRect(), false);
    });
}

bool CVideoPreviewWnd::PaintComposed(_cairo* cr, const wxRect& picture, const wxRect& area)
{
    // While the layer's player runs, its frames (the clip over the still parts of the
    // picture) are what the preview shows; otherwise the window's own picture.
    CMotionManager* layer = GetLayer(0);
    if (layer && layer->m_pFollow)
        layer = layer->m_pFollow;
    CMediaHandle* handle = layer ? layer->GetHandle() : nullptr;
    const bool video = handle && handle->HasControl();
    std::lock_guard guard(GetPictureLock());
    m_presenter.Paint(cr, GetPictureSurface(), video, picture, area, GetLayers());
    return true;
}
