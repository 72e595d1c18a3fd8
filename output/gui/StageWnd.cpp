/*
 * Shows the renderer's RGBA picture in a window. A new cue, a resize or a relayout makes the
 * renderer paint the picture in memory and asks for a refresh; OnPaint then copies it to the
 * screen through a cached bitmap. The native window must exist before InitStageWindow, which binds
 * the events and enters the window in a shared list. The destroy handler takes it out again and
 * frees the renderer's resources.
 */
#include "output/gui/StageWnd.h"

#include "model/Item.h"

#include <wx/dcclient.h>
#include <wx/image.h>
#include <wx/toplevel.h>

#include <algorithm>

namespace {

std::vector<CStageWnd*>& Registry()
{
    static std::vector<CStageWnd*> windows;
    return windows;
}

// Drops the alpha byte: the pixel at source bytes 8 to 11 lands in bytes 6 to 8. The image is not
// cleared first because the loop fills it, which needs rows without padding.
wxBitmap ToBitmap(const CRgbaPicture& picture)
{
    wxImage image(picture.GetWidth(), picture.GetHeight(), false);
    unsigned char* rgb = image.GetData();
    const std::vector<uint8_t>& src = picture.Pixels();
    for (size_t i = 0, o = 0; i < src.size(); i += 4, o += 3) {
        rgb[o] = src[i];
        rgb[o + 1] = src[i + 1];
        rgb[o + 2] = src[i + 2];
    }
    return wxBitmap(image, 24);
}

} // namespace

CStageWnd::CStageWnd() = default;

CStageWnd::~CStageWnd()
{
    // The destroy handler needs this class whole: a plain delete would only send the
    // event from the base class destructor.
    SendDestroyEvent();
    Unregister();
}

bool CStageWnd::CreatePreviewWindow(const wxRect& rect, wxWindow* parent)
{
    if (!Create(parent, wxID_ANY, rect.GetPosition(), rect.GetSize(), wxCLIP_CHILDREN | wxFULL_REPAINT_ON_RESIZE,
                wxS("Stage Window")))
        return false;
    InitStageWindow();
    Show();
    return true;
}

void CStageWnd::InitStageWindow()
{
    // The toolkit no longer clears the background, so OnPaint has to cover the whole client area
    // itself.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, &CStageWnd::OnPaint, this);
    Bind(wxEVT_SIZE, &CStageWnd::OnSize, this);
    Bind(wxEVT_ERASE_BACKGROUND, &CStageWnd::OnEraseBackground, this);
    Bind(wxEVT_DESTROY, &CStageWnd::OnDestroy, this);
    Registry().push_back(this);
    m_registered = true;
    UpdateLayout();
    ComputeRegions(0, 0, 0, 0);
    EnsureTextControl();
}

void CStageWnd::Unregister()
{
    // Both the destroy handler and the destructor come here, so a second call must do nothing.
    if (!m_registered)
        return;
    auto& windows = Registry();
    windows.erase(std::remove(windows.begin(), windows.end(), this), windows.end());
    m_registered = false;
}

const std::vector<CStageWnd*>& CStageWnd::AllWindows()
{
    return Registry();
}

bool CStageWnd::UpdateLayout()
{
    const wxSize size = GetClientSize();
    // Screen positions exist only once the top-level window is shown.
    const wxWindow* top = wxGetTopLevelParent(const_cast<CStageWnd*>(this));
    const wxPoint screen = top && top->IsShown() ? ClientToScreen(wxPoint(0, 0)) : GetPosition();
    return CStageRenderer::UpdateLayout(MonitorRect{0, 0, size.x, size.y}, screen.x, screen.y);
}

void CStageWnd::ShowItem(const CMainItem* item, const StageNextItem& next, int flags)
{
    SetShowText((flags & kStageFlagNoText) == 0);
    // A null item and one that is not media are treated alike: both clear the picture.
    const CMainItem* cue = item && item->IsMediaItem() ? item : nullptr;
    SetItems(cue, next);
    if (cue) {
        if (PaintLayout(true))
            RefreshRect(PictureRectInWindow(), false);
    } else {
        ClearPicture();
        // Repaint is virtual, so a derived window's version runs here. It refreshes only if the
        // layout was painted, hence the unconditional Refresh after it.
        Repaint();
        Refresh(false);
    }
}

void CStageWnd::Repaint()
{
    if (GetHandle() && PaintLayout(true))
        Refresh(true);
}

wxRect CStageWnd::PictureRectInWindow() const
{
    const MonitorRect r = GetPictureRect();
    return wxRect(r.left, r.top, r.Width(), r.Height());
}

void CStageWnd::OnPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    const wxSize client = GetClientSize();
    const CRgbaPicture& picture = GetPicture();
    wxRect pictureRect = PictureRectInWindow();
    if (picture.IsOk()) {
        // Drawn 1:1, centred in the window.
        pictureRect = wxRect((client.x - picture.GetWidth()) / 2, (client.y - picture.GetHeight()) / 2,
                             picture.GetWidth(), picture.GetHeight());
    }
    // The border around the picture takes the parent's background, black without one.
    wxColour border = *wxBLACK;
    if (wxWindow* parent = GetParent(); parent && !parent->IsTopLevel())
        border = parent->GetBackgroundColour();
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(border));
    // Only the area around the picture is filled, so the picture is not painted over first and
    // does not flicker.
    wxRegion outside(0, 0, client.x, client.y);
    outside.Subtract(pictureRect);
    for (wxRegionIterator it(outside); it; ++it)
        dc.DrawRectangle(it.GetRect());
    if (!picture.IsOk()) {
        dc.SetBrush(*wxBLACK_BRUSH);
        dc.DrawRectangle(pictureRect);
        return;
    }
    // The conversion walks every pixel, so it is repeated only for a new picture revision or size;
    // other paints reuse the bitmap.
    if (m_bitmapRevision != GetPictureRevision() || !m_bitmap.IsOk() || m_bitmap.GetWidth() != picture.GetWidth() ||
        m_bitmap.GetHeight() != picture.GetHeight()) {
        m_bitmap = ToBitmap(picture);
        m_bitmapRevision = GetPictureRevision();
    }
    dc.DrawBitmap(m_bitmap, pictureRect.x, pictureRect.y, false);
    PaintOverlay(dc);
}

void CStageWnd::OnSize(wxSizeEvent& event)
{
    event.Skip();
    UpdateLayout();
    Repaint();
}

void CStageWnd::OnDestroy(wxWindowDestroyEvent& event)
{
    event.Skip();
    // Destroy events of child windows arrive here as well and must not tear this window down.
    if (event.GetEventObject() != this)
        return;
    Unregister();
    DestroyTextControl();
    ReleasePicture();
}

bool CStageDisplay::CreateDisplay(wxWindow* frame, bool hideCursor)
{
    if (!Create(frame, wxID_ANY, wxDefaultPosition, frame->GetClientSize(), wxCLIP_CHILDREN | wxFULL_REPAINT_ON_RESIZE,
                wxS("Stage Display")))
        return false;
    InitStageWindow();
    SetHideCursor(hideCursor);
    return true;
}

void CStageDisplay::SetHideCursor(bool hide)
{
    // The null cursor gives the window its default cursor back.
    SetCursor(hide ? wxCursor(wxCURSOR_BLANK) : wxNullCursor);
}

void RelayoutAllStageWindows()
{
    // A repaint may not create or destroy stage windows, but copy the list anyway.
    const std::vector<CStageWnd*> windows = CStageWnd::AllWindows();
    for (CStageWnd* window : windows) {
        if (!window->GetHandle())
            continue;
        // UpdateLayout also compares the place on the screen, so a window that was moved without a
        // change of size can be painted again too.
        if (window->UpdateLayout()) {
            window->Repaint();
            window->Refresh(true);
        }
    }
}
