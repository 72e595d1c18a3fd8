// The one place where the live output's picture is put together before it reaches the
// screen: the current video frame of the mixer (or the window's own picture while no
// video runs) with the picture layers over it (foreground window, transparent layer,
// text transition windows, keyed message). Frames arrive on the mixer's thread; the
// composition runs on the user-interface thread.
#pragma once

#include "media/RgbaPicture.h"
#include "modules/stagevid/StagevidInterfaces.h"
#include "output/gui/PreviewWnd.h"

#include <wx/gdicmn.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

class COutputPresenter {
public:
    COutputPresenter() = default;
    COutputPresenter(const COutputPresenter&) = delete;
    COutputPresenter& operator=(const COutputPresenter&) = delete;

    // Any thread: the mixer's newest frame (the window's client size, or the picture
    // rectangle's); null drops it.
    void TakeFrame(std::shared_ptr<const CVideoFrame> frame);
    std::shared_ptr<const CVideoFrame> GetFrame() const;

    // User-interface thread: composes `picture` (or, with useFrame and a frame, the
    // frame) and the shown layers in the order given, for a picture rectangle at
    // `pictureRect` of the window's client area.
    void Compose(CPaintSurface& picture, bool useFrame, const wxRect& pictureRect,
                 const std::vector<CPictureLayer*>& layers);

    // The last composed frame, in the form painting copies from.
    CPaintSurface& GetComposed() { return m_composed; }
    // A copy of the last composed frame (what the screen shows of the picture).
    CRgbaPicture GetLastFrame() const;
    uint64_t GetComposedCount() const { return m_count; }

private:
    mutable std::mutex m_frameLock;
    std::shared_ptr<const CVideoFrame> m_frame;
    CPaintSurface m_composed;
    uint64_t m_count = 0;
};
