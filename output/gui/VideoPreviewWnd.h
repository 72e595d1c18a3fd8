// A preview that plays video: the mixer hands its frames to the window, which paints the
// newest one in the picture rectangle under its picture layers. The previews of the media
// chooser and the cue panes use it to show a clip before it is fired.
#pragma once

#include "modules/stagevid/StagevidInterfaces.h"
#include "output/gui/OutputPresenter.h"
#include "output/gui/PreviewWnd.h"

#include <mutex>

class CVideoPreviewWnd : public CPreviewWnd, public IRenderTarget {
public:
    CVideoPreviewWnd();
    ~CVideoPreviewWnd() override;

    void Reposition() override;
    IRenderTarget* GetRenderTarget() override { return this; }

    // IRenderTarget (the mixer's thread).
    void GetRenderSize(LONG* width, LONG* height) override;
    std::mutex* GetDrawingLock() override { return &m_drawing; }
    void PresentFrame(std::shared_ptr<const CVideoFrame> frame) override;

    bool HasVideoFrame() const { return m_presenter.HasFrame(); }
    // What the window shows now (the last painted composition).
    CRgbaPicture GetShownFrame() const { return m_presenter.CopyShownFrame(); }

protected:
    bool PaintComposed(_cairo* cr, const wxRect& picture, const wxRect& area) override;

private:
    std::mutex m_drawing;
    // The picture rectangle for the mixer's thread, written under the drawing lock.
    wxRect m_frameRect;
    COutputPresenter m_presenter;
};
