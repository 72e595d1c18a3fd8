// The program's own picture transitions: the dissolve, the seven colour crossfades and
// the eight band wipes. They draw through an ITransitionOutput, which is the live output
// window's transition surface on the transition thread and a recorder in the tests.
//
// Pictures are RGBA and always stored top row first, so the case of two pictures whose
// rows are stored in opposite orders cannot occur here. The blend formulas work on each
// colour channel (red, green, blue); the alpha channel goes through the same formula, so
// opaque pictures stay opaque.
#pragma once

#include "media/RgbaPicture.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

struct TransitionRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
    bool IsEmpty() const { return right <= left || bottom <= top; }
    TransitionRect Intersect(const TransitionRect& other) const;
    bool operator==(const TransitionRect&) const = default;
};

// A manual-reset event: set by the user-interface thread to end a transition early.
class CTransitionStopEvent {
public:
    void Set();
    void Reset();
    bool IsSet() const;
    // Waits up to ms milliseconds; true when the event is (or becomes) set.
    bool WaitFor(int ms) const;

private:
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    bool m_set = false;
};

// Where a transition draws. Paint draws the picture stretched (nearest pixel) into dst,
// cut to clip, in the window's client coordinates. shownEach: every such frame must reach
// the screen (the dissolve and the crossfades), so the output may wait until the last
// one was presented; band wipes and paint effects keep their own pace.
class ITransitionOutput {
public:
    virtual ~ITransitionOutput() = default;
    virtual void Paint(const CRgbaPicture& picture, const TransitionRect& dst, const TransitionRect& clip,
                       bool shownEach) = 0;
    // The same for a frame whose pixels the renderer writes anew before its next paint:
    // the output may take them over and leave other pixels of the same size, or an empty
    // picture, in their place, where a copy would cost a pass over the whole picture.
    virtual void PaintFrame(CRgbaPicture& frame, const TransitionRect& dst, const TransitionRect& clip,
                            bool shownEach)
    {
        Paint(frame, dst, clip, shownEach);
    }
    // Waits ms milliseconds, or less when the stop event is set meanwhile.
    virtual void Sleep(int ms) = 0;
};

// A picture of the window's client area that paints land in: the transition thread's
// frame, and the tests' screen.
class CTransitionSurface {
public:
    CTransitionSurface(int width, int height) : m_picture(width, height, 0, 0, 0) {}
    void Paint(const CRgbaPicture& picture, const TransitionRect& dst, const TransitionRect& clip);
    CRgbaPicture& Picture() { return m_picture; }
    const CRgbaPicture& Picture() const { return m_picture; }

private:
    CRgbaPicture m_picture;
};

// Windows' MulDiv: a * b / c rounded to the nearest, halves away from zero; -1 when c is 0.
int MulDivRound(int a, int b, int c);

// A copy of the picture at width x height, each pixel the nearest source pixel (no
// resampling).
CRgbaPicture ResizeNearest(const CRgbaPicture& picture, int width, int height);

// Draws the whole transition of code 100000..100015 from the old to the new picture into
// rect; returns when done or when the stop event is set. The crossfades blend into
// oldPicture (what it holds afterwards is undefined), the dissolve leaves it as it is;
// both always end with the new picture painted; a stopped band wipe leaves what it drew
// so far.
void RenderBuiltInTransition(int code, ITransitionOutput& output, const CTransitionStopEvent& stop,
                             CRgbaPicture& oldPicture, const CRgbaPicture& newPicture, const TransitionRect& rect,
                             int grain, int delay);

void RenderDissolve(ITransitionOutput& output, const CTransitionStopEvent& stop, CRgbaPicture& oldPicture,
                    const CRgbaPicture& newPicture, const TransitionRect& rect, int grain);
void RenderColorCrossfade(ITransitionOutput& output, const CTransitionStopEvent& stop, CRgbaPicture& oldPicture,
                          const CRgbaPicture& newPicture, const TransitionRect& rect, int grain, int code);

// The band wipes take pictures already resized to the rectangle; bandSize B, stepDelay in
// units of 13 ms.
void RenderBandWipeLeftToRight(ITransitionOutput& output, const CTransitionStopEvent& stop,
                               const CRgbaPicture& oldPicture, const CRgbaPicture& newPicture,
                               const TransitionRect& rect, int bandSize, int stepDelay);
void RenderBandWipeRightToLeft(ITransitionOutput& output, const CTransitionStopEvent& stop,
                               const CRgbaPicture& oldPicture, const CRgbaPicture& newPicture,
                               const TransitionRect& rect, int bandSize, int stepDelay);
void RenderBandWipeTopToBottom(ITransitionOutput& output, const CTransitionStopEvent& stop,
                               const CRgbaPicture& oldPicture, const CRgbaPicture& newPicture,
                               const TransitionRect& rect, int bandSize, int stepDelay);
void RenderBandWipeBottomToTop(ITransitionOutput& output, const CTransitionStopEvent& stop,
                               const CRgbaPicture& oldPicture, const CRgbaPicture& newPicture,
                               const TransitionRect& rect, int bandSize, int stepDelay);

inline bool IsBuiltInTransition(int code)
{
    return code >= 100000 && code <= 100015;
}

// Whether the transition of that code only reads the old picture (the dissolve).
inline bool LeavesOldPicture(int code)
{
    return code == 100000;
}
