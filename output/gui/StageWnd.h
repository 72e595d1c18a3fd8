// Stage windows: a window that shows a cue's stage picture (header, body, footer) as
// the renderer lays it out. Previews and the cue editor make them as children;
// CStageDisplay is the one that fills the stage monitor.
#pragma once

#include "output/StageRenderer.h"

#include <wx/bitmap.h>
#include <wx/dc.h>
#include <wx/window.h>

#include <cstdint>

// ShowItem flag: show the black picture without any cue text.
constexpr int kStageFlagNoText = 8;

class CStageWnd : public wxWindow, public CStageRenderer {
public:
    CStageWnd();
    ~CStageWnd() override;

    // A visible child window, "Stage Window".
    virtual bool CreatePreviewWindow(const wxRect& rect, wxWindow* parent);

    void ShowItem(const CMainItem* item, const StageNextItem& next, int flags);
    virtual void Clear() { ShowItem(nullptr, StageNextItem{}, 0); }
    virtual void Repaint();
    // Lays the picture out for the window's size and place; true when that changed.
    bool UpdateLayout();

    // Every stage window that exists now, in creation order.
    static const std::vector<CStageWnd*>& AllWindows();

protected:
    // Registers the window and prepares its layout; called once it exists.
    void InitStageWindow();
    // Drawn over the picture when the window paints (the layout editor's tracker).
    virtual void PaintOverlay(wxDC&) {}
    wxRect PictureRectInWindow() const;

private:
    void OnPaint(wxPaintEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnEraseBackground(wxEraseEvent&) {}
    void OnDestroy(wxWindowDestroyEvent& event);
    void Unregister();

    wxBitmap m_bitmap;
    uint64_t m_bitmapRevision = UINT64_MAX;
    bool m_registered = false;
};

// The stage window of the stage monitor: its cursor is hidden while the "HideCursorSD"
// option is set.
class CStageDisplay : public CStageWnd {
public:
    bool CreateDisplay(wxWindow* frame, bool hideCursor);
    void SetHideCursor(bool hide);
};

// Re-lays every stage window for its current size and place, and repaints the ones
// whose layout changed.
void RelayoutAllStageWindows();
