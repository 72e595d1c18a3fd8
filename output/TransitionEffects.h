// Our own paint effects for every picture transition of the table that the program's
// built-in renderers do not draw (box, checkerboard, circle, ..., zoom). Each family is
// either a reveal mask (the new picture shows where a precomputed field lies below the
// progress) or a move of the two pictures (push, slide, roll, pileup, expand, replace,
// turnover, twirl, zoom); one table gives each family's codes and geometry.
//
// Grain is the distance per step in pixels of a 1920-wide picture (degrees for the
// clock, the twirl and the turnovers; cells for the random kinds); delay the milliseconds
// after each step. Progress is reported through CCallbackPaint::StatusCallBack.
#pragma once

#include "output/TransitionRenderers.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

// Progress of a running paint effect; the stopper sets the abort flag.
class CCallbackPaint {
public:
    CCallbackPaint();
    virtual ~CCallbackPaint() = default;
    // Called after every step: 1 to continue, 0 to abort (the abort is acknowledged).
    virtual int StatusCallBack(int progress);

    std::atomic<int> Progress{-1};
    std::atomic<bool> Abort{false};
    // How the callback yields (1 ms); tests put their own in.
    std::function<void(int ms)> Sleeper;
};

// How a family's grain is read.
enum class PaintEffectUnit { Pixels, Degrees, Cells };
enum class PaintEffectKind { Mask, Move };

struct PaintEffectFamily {
    int firstCode;
    int lastCode;
    const char* name;
    PaintEffectKind kind;
    PaintEffectUnit unit;
    int travel;          // pixels of a 1920-wide picture or degrees the edge covers; 0 for cells
};

// The family of a code, or null for a code the table lacks (played as a cut).
const PaintEffectFamily* FindPaintEffect(int code);
const std::vector<PaintEffectFamily>& PaintEffectFamilies();

// The grain and delay an effect runs with: the laser kinds clamp the grain to 0..5
// (stored back) and run grain 10 with delay (5 - grain) x 10; the others unchanged.
struct PaintEffectParameters {
    int grain = 0;
    int delay = 0;
};
PaintEffectParameters GetPaintEffectParameters(int code, int& grain, int delay);

// Number of steps of the effect on a picture of that size with the grain.
int PaintEffectSteps(int code, int grain, int width, int height);

// One effect between two pictures of the same size, prepared once and drawn at any
// progress from 0 (the old picture) to 1 (the new picture).
class CPaintEffect {
public:
    CPaintEffect(int code, const CRgbaPicture& from, const CRgbaPicture& to, uint32_t seed);
    ~CPaintEffect();
    bool IsOk() const;
    void Frame(double progress, CRgbaPicture& out) const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

// Convenience for tests: the frame at a progress.
CRgbaPicture RenderPaintEffectFrame(int code, const CRgbaPicture& from, const CRgbaPicture& to, double progress,
                                    uint32_t seed = 1);

// Runs the effect into rect: every step painted, progress reported, delay slept; ends
// with the new picture painted unless aborted. A code the table lacks paints the new
// picture at once. False when aborted.
bool RunPaintEffect(int code, ITransitionOutput& output, CCallbackPaint& callback, const CRgbaPicture& from,
                    const CRgbaPicture& to, const TransitionRect& rect, int grain, int delay, uint32_t seed);
