// The one place where the live output's picture is put together before it reaches the
// screen: the current video frame of the mixer (or the window's own picture while no
// video runs) with the picture layers over it (foreground window, transparent layer,
// text transition windows, keyed message). Frames arrive on the mixer's thread and are
// converted there; the composition runs on the user-interface thread, straight into
// the window's paint, or into a frame of its own when the picture is captured or the
// screen copy takes it.
#pragma once

#include "media/RgbaPicture.h"
#include "modules/stagevid/StagevidInterfaces.h"
#include "output/gui/PreviewWnd.h"

#include <wx/gdicmn.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

struct _cairo;

class COutputPresenter {
public:
    COutputPresenter() = default;
    COutputPresenter(const COutputPresenter&) = delete;
    COutputPresenter& operator=(const COutputPresenter&) = delete;

    // Any thread (the mixer's): the newest frame, of the window's client size or of the
    // picture rectangle's (`pictureRect`, client coordinates); null drops it.
    void TakeFrame(const std::shared_ptr<const CVideoFrame>& frame, const wxRect& pictureRect);
    bool HasFrame() const;
    // User-interface thread. A video starting where none ran: until the window has
    // started it (TakeFramesAgain) the mixer's frames are dropped (the clip's first
    // frame, readied while the file opens, is not what its fade starts from), and until
    // a frame comes every paint shows `shown`, what the window showed before the fire.
    // EndHold lets go of it when the window shows something else.
    void HoldShown(const CPaintSurface& shown);
    void TakeFramesAgain();
    void EndHold();

    // User-interface thread: paints the picture (or, with useFrame and a frame, the
    // frame) and the shown layers in the order given into `cr`, whose origin is the
    // window's client origin, clipped to `area`.
    void Paint(_cairo* cr, CPaintSurface& picture, bool useFrame, const wxRect& pictureRect, const wxRect& area,
               const std::vector<CPictureLayer*>& layers);
    // The same into a frame of the picture rectangle's size (what the screen shows).
    void Compose(CPaintSurface& picture, bool useFrame, const wxRect& pictureRect,
                 const std::vector<CPictureLayer*>& layers);

    // A transition's frame (the picture rectangle's, pictureRect in client coordinates)
    // to be painted in place of the picture; then its paint, with the layers over it.
    void SetTransitionFrame(const CRgbaPicture& frame, const wxRect& pictureRect);
    void PaintTransition(_cairo* cr, const wxRect& pictureRect, const wxRect& area,
                         const std::vector<CPictureLayer*>& layers);
    // Before the first transition: the transition's frame becomes a copy of the picture,
    // so that painting it (PaintTransition) shows what the picture shows.
    void ReadyTransitionFrame(const CPaintSurface& picture);
    // Its pages written again as they are (after a fork of the process).
    void RewriteTransitionFrame() { m_transitionFrame.RewritePages(); }
    bool HasTransitionFrame(const wxSize& size) const
    {
        return m_transitionFrame.IsOk() && m_transitionFrame.GetWidth() == size.x &&
               m_transitionFrame.GetHeight() == size.y;
    }

    // The last composed frame, and a copy of it as a picture (any thread).
    CPaintSurface& GetComposed() { return m_composed; }
    CRgbaPicture GetLastFrame() const;
    uint64_t GetPaintCount() const { return m_paints; }
    // Any thread: what the screen shows now, as far as the presenter knows it: the
    // mixer's frame while the last paint showed it, else the last composed frame.
    CRgbaPicture CopyShownFrame() const;

private:
    mutable std::mutex m_frameLock;
    CPaintSurface m_frame;
    CPaintSurface m_held; // user-interface thread
    std::atomic<bool> m_takesFrames{true};
    bool m_passOverOne = false; // under m_frameLock
    mutable std::mutex m_composedLock;
    CPaintSurface m_composed;
    CPaintSurface m_transitionFrame;
    std::atomic<bool> m_paintedFrame{false};
    uint64_t m_paints = 0;
};
