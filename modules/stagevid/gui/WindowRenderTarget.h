// A plain window as the render target of a video control object: the mixer's pictures
// are posted to the window's thread and painted there. A target whose pictures come at
// their own size (the DVD preview) has them scaled to the window.
#pragma once

#include "modules/stagevid/StagevidInterfaces.h"

#include <wx/window.h>

#include <atomic>
#include <memory>
#include <mutex>

class CWindowRenderTarget : public wxWindow, public IRenderTarget {
public:
    CWindowRenderTarget(wxWindow* parent, wxWindowID id = wxID_ANY, bool scaleToWindow = false,
                        const wxString& name = wxASCII_STR(wxPanelNameStr));
    ~CWindowRenderTarget() override;

    void GetRenderSize(LONG* width, LONG* height) override;
    std::mutex* GetDrawingLock() override { return &m_drawingLock; }
    // Called on the mixer's thread; GTK draws only on the user-interface thread.
    void PresentFrame(std::shared_ptr<const CVideoFrame> frame) override;

protected:
    // The newest picture (any thread); null before the first.
    std::shared_ptr<const CVideoFrame> CurrentFrame() const;

private:
    void OnPaint(wxPaintEvent& event);
    void OnSize(wxSizeEvent& event);

    std::mutex m_drawingLock;
    const bool m_scaleToWindow;
    mutable std::mutex m_frameLock;
    std::shared_ptr<const CVideoFrame> m_frame;
    std::atomic<LONG> m_width{0};
    std::atomic<LONG> m_height{0};
    std::atomic<bool> m_refreshPosted{false};
    // Cleared when the window goes, so late pictures are dropped instead of posted.
    std::shared_ptr<std::atomic<bool>> m_alive = std::make_shared<std::atomic<bool>>(true);
};
