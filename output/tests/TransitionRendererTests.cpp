#include "output/TransitionEffects.h"
#include "output/TransitionRenderers.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace {

// The window's client area: keeps every frame painted into it and every sleep asked for.
class Recorder : public ITransitionOutput {
public:
    Recorder(int width, int height, const CRgbaPicture* shown = nullptr) : m_surface(width, height)
    {
        if (shown)
            m_surface.Paint(*shown, {0, 0, width, height}, {0, 0, width, height});
    }
    void Paint(const CRgbaPicture& picture, const TransitionRect& dst, const TransitionRect& clip, bool) override
    {
        m_surface.Paint(picture, dst, clip);
        ++paints;
        if (keepFrames)
            frames.push_back(m_surface.Picture());
        if (onPaint)
            onPaint(*this, dst);
    }
    void Sleep(int ms) override
    {
        sleeps.push_back(ms);
        if (onSleep)
            onSleep();
    }
    const CRgbaPicture& Screen() const { return m_surface.Picture(); }

    bool keepFrames = true;
    int paints = 0;
    std::vector<CRgbaPicture> frames;
    std::vector<int> sleeps;
    std::function<void()> onSleep;
    std::function<void(Recorder&, const TransitionRect&)> onPaint;

private:
    CTransitionSurface m_surface;
};

// A picture whose pixel bytes vary: red by column, green by row, blue fixed.
CRgbaPicture Pattern(int w, int h, uint8_t blue)
{
    CRgbaPicture p(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* px = p.Pixel(x, y);
            px[0] = uint8_t(x * 7 + 3);
            px[1] = uint8_t(y * 11 + 5);
            px[2] = blue;
        }
    return p;
}

// o + (n - o) * k / d truncating toward zero, for every byte.
CRgbaPicture Blend(const CRgbaPicture& o, const CRgbaPicture& n, int k, int d)
{
    CRgbaPicture r = o;
    for (size_t i = 0; i < r.Pixels().size(); ++i)
        r.Pixels()[i] = uint8_t(o.Pixels()[i] + (n.Pixels()[i] - o.Pixels()[i]) * k / d);
    return r;
}

CRgbaPicture Tinted(const CRgbaPicture& n, bool r, bool g, bool b)
{
    CRgbaPicture t = n;
    for (int y = 0; y < n.GetHeight(); ++y)
        for (int x = 0; x < n.GetWidth(); ++x) {
            const uint8_t* s = n.Pixel(x, y);
            const uint8_t grey = uint8_t((s[0] + s[1] + s[2]) / 3);
            uint8_t* d = t.Pixel(x, y);
            d[0] = r ? grey : 0;
            d[1] = g ? grey : 0;
            d[2] = b ? grey : 0;
        }
    return t;
}

bool Same(const CRgbaPicture& a, const CRgbaPicture& b)
{
    return a.GetWidth() == b.GetWidth() && a.GetHeight() == b.GetHeight() && a.Pixels() == b.Pixels();
}

} // namespace

TEST(BuiltInTransitions, DissolveFramesForGrains33And34)
{
    const CRgbaPicture from = Pattern(9, 5, 200), to = Pattern(9, 5, 10);
    const TransitionRect rect{0, 0, 9, 5};
    struct Case {
        int grain;
        std::vector<CRgbaPicture> frames;
    };
    const Case cases[] = {
        {33, {from, Blend(from, to, 1, 3), Blend(from, to, 2, 3), to, to}},
        {34, {from, Blend(from, to, 1, 2), to, to}},
        {36, {from, to}},
    };
    for (const Case& c : cases) {
        CRgbaPicture old = from;
        Recorder out(9, 5);
        CTransitionStopEvent stop;
        RenderBuiltInTransition(100000, out, stop, old, to, rect, c.grain, 500);
        ASSERT_EQ(out.frames.size(), c.frames.size()) << "grain " << c.grain;
        for (size_t i = 0; i < c.frames.size(); ++i)
            EXPECT_TRUE(Same(out.frames[i], c.frames[i])) << "grain " << c.grain << " frame " << i;
        // 1 ms between blends; the delay is not used.
        EXPECT_EQ(out.sleeps, std::vector<int>(size_t(std::max(36 - c.grain, 0)), 1));
    }
}

// Every pair of old and new byte at every step, for step counts from 1 to 36: the blend
// is exact, with the division truncating toward zero. A row of 257 pixels also ends in
// bytes that do not fill a whole step of the blend.
TEST(BuiltInTransitions, DissolveBlendsEveryBytePairExactly)
{
    CRgbaPicture from(257, 64), to(257, 64);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 257; ++x)
            for (int c = 0; c < 4; ++c) {
                from.Pixel(x, y)[c] = uint8_t(x);
                to.Pixel(x, y)[c] = uint8_t(y * 4 + c);
            }
    for (const int grain : {0, 1, 13, 29, 35}) {
        CRgbaPicture old = from;
        Recorder out(257, 64);
        CTransitionStopEvent stop;
        RenderBuiltInTransition(100000, out, stop, old, to, {0, 0, 257, 64}, grain, 0);
        const int steps = 36 - grain;
        ASSERT_EQ(out.frames.size(), size_t(steps + 2)) << "grain " << grain;
        for (int k = 1; k <= steps; ++k)
            ASSERT_TRUE(Same(out.frames[size_t(k)], Blend(from, to, k, steps))) << "grain " << grain << " step " << k;
    }
}

TEST(BuiltInTransitions, DissolveStoppedInItsFirstSleepPaintsOldThenNew)
{
    const CRgbaPicture from = Pattern(6, 4, 1), to = Pattern(6, 4, 250);
    CRgbaPicture old = from;
    Recorder out(6, 4);
    CTransitionStopEvent stop;
    out.onSleep = [&] { stop.Set(); };
    RenderBuiltInTransition(100000, out, stop, old, to, {0, 0, 6, 4}, 0, 0);
    ASSERT_EQ(out.frames.size(), 2u);
    EXPECT_TRUE(Same(out.frames[0], from));
    EXPECT_TRUE(Same(out.frames[1], to));
    EXPECT_EQ(out.sleeps.size(), 1u);
}

TEST(BuiltInTransitions, ColourCrossfadeFrames)
{
    const CRgbaPicture from = Pattern(7, 3, 90), to = Pattern(7, 3, 240);
    const TransitionRect rect{0, 0, 7, 3};
    {
        // "red", grain 33: N 3, M 1: old, old, the red-tinted grey, halfway, new, new.
        CRgbaPicture old = from;
        Recorder out(7, 3);
        CTransitionStopEvent stop;
        RenderBuiltInTransition(100003, out, stop, old, to, rect, 33, 0);
        const CRgbaPicture red = Tinted(to, true, false, false);
        const std::vector<CRgbaPicture> expected = {from, from, red, Blend(red, to, 1, 2), to, to};
        ASSERT_EQ(out.frames.size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i)
            EXPECT_TRUE(Same(out.frames[i], expected[i])) << "frame " << i;
        EXPECT_TRUE(out.sleeps.empty());
    }
    // Every colour at its halfway frame of grain 32 (N 4, M 2: frame 3 is the tint).
    struct Tint {
        int code;
        bool r, g, b;
    };
    for (const Tint& t : {Tint{100001, false, false, true}, Tint{100002, false, true, false},
                          Tint{100004, true, true, false}, Tint{100005, true, false, true},
                          Tint{100006, false, true, true}, Tint{100007, true, true, true}}) {
        CRgbaPicture old = from;
        Recorder out(7, 3);
        CTransitionStopEvent stop;
        RenderBuiltInTransition(t.code, out, stop, old, to, rect, 32, 0);
        ASSERT_EQ(out.frames.size(), 7u) << t.code;
        EXPECT_TRUE(Same(out.frames[3], Tinted(to, t.r, t.g, t.b))) << t.code;
    }
    // Grains 35 to 37 have no first half to divide by: old, then new, like grain 38.
    for (int grain : {35, 36, 37, 38}) {
        CRgbaPicture old = from;
        Recorder out(7, 3);
        CTransitionStopEvent stop;
        RenderBuiltInTransition(100003, out, stop, old, to, rect, grain, 0);
        ASSERT_EQ(out.frames.size(), 2u) << grain;
        EXPECT_TRUE(Same(out.frames[0], from));
        EXPECT_TRUE(Same(out.frames[1], to));
    }
}

TEST(BuiltInTransitions, SoftWipeOnA1024PictureBandAndSteps)
{
    const int w = 1024, h = 768;
    const CRgbaPicture from = Pattern(w, h, 30), to = Pattern(w, h, 220);
    CRgbaPicture old = from;
    Recorder out(w, h, &from);
    out.keepFrames = false;
    CRgbaPicture at512;
    int bandWidth = -1;
    out.onPaint = [&](Recorder& r, const TransitionRect& dst) {
        bandWidth = dst.Width();
        if (dst.left == 512)
            at512 = r.Screen();
    };
    CTransitionStopEvent stop;
    RenderBuiltInTransition(100012, out, stop, old, to, {0, 0, w, h}, 13, 13);
    // B 80: a 79-pixel band, W + B steps.
    EXPECT_EQ(bandWidth, 79);
    EXPECT_EQ(out.paints, 1104);
    EXPECT_EQ(out.sleeps, std::vector<int>(1104, 0));
    EXPECT_TRUE(Same(out.Screen(), to));
    ASSERT_TRUE(at512.IsOk());
    for (int y : {0, 383, 767})
        for (int x : {0, 511, 512, 550, 590, 591, 1023}) {
            const uint8_t* got = at512.Pixel(x, y);
            for (int c = 0; c < 4; ++c) {
                int expected;
                if (x < 512)
                    expected = to.Pixel(x, y)[c];
                else if (x > 590)
                    expected = from.Pixel(x, y)[c];
                else {
                    const int n = to.Pixel(x, y)[c], o = from.Pixel(x, y)[c];
                    expected = n + (o - n) * (x - 512) / 80;
                }
                EXPECT_EQ(got[c], expected) << x << "," << y << " channel " << c;
            }
        }
}

TEST(BuiltInTransitions, BandSizeFollowsThePictureWidth)
{
    // Pictures twice as wide as the rectangle: B = 1024 * 80 / 2048 = 40.
    const CRgbaPicture from = Pattern(2048, 8, 30), to = Pattern(2048, 8, 220);
    CRgbaPicture old = from;
    Recorder out(1024, 4);
    out.keepFrames = false;
    int bandWidth = -1;
    out.onPaint = [&](Recorder&, const TransitionRect& dst) { bandWidth = dst.Width(); };
    CTransitionStopEvent stop;
    RenderBuiltInTransition(100012, out, stop, old, to, {0, 0, 1024, 4}, 13, 13);
    EXPECT_EQ(bandWidth, 39);
    EXPECT_EQ(out.paints, 1024 + 40);
    EXPECT_EQ(MulDivRound(1024, 40, 2048), 20);
    EXPECT_EQ(MulDivRound(5, 1, 2), 3);   // halves away from zero
    EXPECT_EQ(MulDivRound(-5, 1, 2), -3);
    EXPECT_EQ(MulDivRound(5, 1, 0), -1);
}

TEST(BuiltInTransitions, WipeStepDelayAndDirections)
{
    const CRgbaPicture from = Pattern(40, 30, 30), to = Pattern(40, 30, 220);
    {
        // 100008 with grain 13 and delay 20: 13 x 7 = 91 ms a step.
        CRgbaPicture old = from;
        Recorder out(40, 30, &from);
        out.keepFrames = false;
        CTransitionStopEvent stop;
        RenderBuiltInTransition(100008, out, stop, old, to, {0, 0, 40, 30}, 13, 20);
        ASSERT_FALSE(out.sleeps.empty());
        EXPECT_EQ(out.sleeps.front(), 91);
        EXPECT_EQ(out.sleeps.size(), size_t(40 + MulDivRound(40, 40, 40)));
    }
    // Every direction ends on the new picture; step counts W + B or H + B (H + B - 1 up).
    struct Case {
        int code;
        size_t steps;
    };
    for (const Case& c : {Case{100008, 40 + 40}, Case{100009, 40 + 40}, Case{100010, 30 + 40},
                          Case{100011, 30 + 40 - 1}, Case{100013, 40 + 80}, Case{100014, 30 + 80},
                          Case{100015, 30 + 80 - 1}}) {
        CRgbaPicture old = from;
        Recorder out(40, 30, &from);
        out.keepFrames = false;
        CTransitionStopEvent stop;
        RenderBuiltInTransition(c.code, out, stop, old, to, {0, 0, 40, 30}, 13, 13);
        EXPECT_EQ(out.sleeps.size(), c.steps) << c.code;
        // Right to left the band's trailing column keeps an old share of 1 / B.
        CRgbaPicture expected = to;
        if (c.code == 100009 || c.code == 100013)
            expected = Blend(to, from, 1, c.code == 100009 ? 40 : 80);
        EXPECT_TRUE(Same(out.Screen(), expected)) << c.code;
    }
}

TEST(BuiltInTransitions, VerticalBandsKeepTheirAsymmetries)
{
    // Bottom to top, B 8 on an 8-wide picture: the band is 8 rows high and its bottom
    // row is the new picture; its row k carries the old share (8 - k) / 8.
    const CRgbaPicture from = Pattern(8, 20, 30), to = Pattern(8, 20, 220);
    CRgbaPicture old = from;
    Recorder out(8, 20, &from);
    out.keepFrames = false;
    CRgbaPicture atRow5;
    out.onPaint = [&](Recorder& r, const TransitionRect& dst) {
        EXPECT_EQ(dst.Height(), 8);
        if (dst.top == 5)
            atRow5 = r.Screen();
    };
    CTransitionStopEvent stop;
    RenderBandWipeBottomToTop(out, stop, from, to, {0, 0, 8, 20}, 8, 0);
    ASSERT_TRUE(atRow5.IsOk());
    for (int k = 0; k < 8; ++k) {
        const int y = 5 + k;
        const int n = to.Pixel(3, y)[2], o = from.Pixel(3, y)[2];
        const int expected = k == 7 ? n : n + (o - n) * (8 - k) / 8;
        EXPECT_EQ(atRow5.Pixel(3, y)[2], expected) << "band row " << k;
    }
    EXPECT_TRUE(Same(out.Screen(), to));
}

TEST(BuiltInTransitions, StoppedWipeLeavesWhatItDrew)
{
    const CRgbaPicture from = Pattern(50, 10, 30), to = Pattern(50, 10, 220);
    CRgbaPicture old = from;
    Recorder out(50, 10, &from);
    out.keepFrames = false;
    CTransitionStopEvent stop;
    out.onPaint = [&](Recorder& r, const TransitionRect&) {
        if (r.paints == 30)
            stop.Set();
    };
    RenderBuiltInTransition(100008, out, stop, old, to, {0, 0, 50, 10}, 13, 13);
    EXPECT_EQ(out.paints, 30);
    // Neither the old nor the new picture: the wipe stopped half way.
    EXPECT_FALSE(Same(out.Screen(), to));
    EXPECT_FALSE(Same(out.Screen(), from));
    EXPECT_EQ(out.Screen().Pixel(49, 5)[2], 30);
}

// ---- Paint effects ------------------------------------------------------------------------

TEST(PaintEffects, EveryFamilyGoesFromOldToNew)
{
    const CRgbaPicture from(32, 24, 10, 10, 10), to(32, 24, 240, 240, 240);
    for (const PaintEffectFamily& f : PaintEffectFamilies())
        for (int code = f.firstCode; code <= f.lastCode; ++code) {
            EXPECT_TRUE(Same(RenderPaintEffectFrame(code, from, to, 0), from)) << code;
            EXPECT_TRUE(Same(RenderPaintEffectFrame(code, from, to, 1), to)) << code;
            // Half way, both pictures are seen (or the page's back for the turnovers).
            const CRgbaPicture half = RenderPaintEffectFrame(code, from, to, 0.5);
            size_t fresh = 0, kept = 0;
            for (size_t i = 0; i < half.Pixels().size(); i += 4) {
                fresh += half.Pixels()[i] == 240;
                kept += half.Pixels()[i] != 240;
            }
            EXPECT_GT(fresh, 0u) << f.name << " " << code;
            EXPECT_GT(kept, 0u) << f.name << " " << code;
        }
}

TEST(PaintEffects, HalfwayMasksAndOffsets)
{
    const int w = 40, h = 20;
    const CRgbaPicture from = Pattern(w, h, 11), to = Pattern(w, h, 222);
    auto isNew = [&](const CRgbaPicture& f, int x, int y) { return f.Pixel(x, y)[2] == 222; };
    // A point that the half-way frame shows new, and one that it shows old.
    struct Probe {
        int code;
        int newX, newY, oldX, oldY;
    };
    const Probe masks[] = {
        {2000, 5, 10, 35, 10},   // wipe left to right
        {2001, 35, 10, 5, 10},   // right to left
        {2002, 20, 2, 20, 18},   // top to bottom
        {2004, 1, 1, 38, 18},    // corner from top left
        {3001, 20, 10, 1, 1},    // box center to edge
        {3000, 1, 1, 20, 10},    // box edge to center
        {15001, 20, 10, 0, 0},   // circle center to edge
        {15000, 0, 0, 20, 10},   // circle edge to center
        {15003, 0, 10, 39, 0},   // circle left, growing rightwards
        {16001, 20, 10, 0, 0},   // ellipse
        {22000, 10, 5, 39, 0},   // laser along the falling diagonal
        {22001, 10, 14, 0, 0},   // laser along the rising diagonal
        {4004, 30, 15, 10, 15},  // clock clockwise from the top: the right half first
        {4005, 10, 15, 30, 15},  // counter-clockwise: the left half first
        {2038, 5, 2, 5, 18},     // left half down
        {2039, 5, 2, 35, 2},     // top half rightwards
    };
    for (const Probe& p : masks) {
        const CRgbaPicture half = RenderPaintEffectFrame(p.code, from, to, 0.5);
        EXPECT_TRUE(isNew(half, p.newX, p.newY)) << p.code;
        EXPECT_FALSE(isNew(half, p.oldX, p.oldY)) << p.code;
    }
    // Wipe left to right: exactly the left half.
    const CRgbaPicture wipe = RenderPaintEffectFrame(2000, from, to, 0.5);
    for (int x = 0; x < w; ++x)
        EXPECT_EQ(isNew(wipe, x, 7), x < 20) << x;

    // Moves at half way: the new picture's column 0 lands at the offset the move gives.
    auto columnOf = [&](const CRgbaPicture& f, int x, int y) { return (f.Pixel(x, y)[0] - 3) / 7; };
    const CRgbaPicture push = RenderPaintEffectFrame(5001, from, to, 0.5); // push left to right
    EXPECT_TRUE(isNew(push, 0, 5));
    EXPECT_EQ(columnOf(push, 0, 5), 20);      // the new picture's right half enters first
    EXPECT_FALSE(isNew(push, 20, 5));
    EXPECT_EQ(columnOf(push, 20, 5), 0);      // the old picture pushed 20 pixels right
    const CRgbaPicture slide = RenderPaintEffectFrame(6000, from, to, 0.5); // slide right to left
    EXPECT_TRUE(isNew(slide, 20, 5));
    EXPECT_EQ(columnOf(slide, 20, 5), 0);
    EXPECT_FALSE(isNew(slide, 19, 5));
    EXPECT_EQ(columnOf(slide, 19, 5), 19);    // the old picture stays put
    const CRgbaPicture roll = RenderPaintEffectFrame(7000, from, to, 0.5); // roll left to right
    EXPECT_TRUE(isNew(roll, 10, 5));
    EXPECT_EQ(columnOf(roll, 10, 5), 20);     // squeezed into the left half
    EXPECT_EQ(columnOf(roll, 20, 5), 0);
    const CRgbaPicture expand = RenderPaintEffectFrame(8000, from, to, 0.5);
    EXPECT_EQ(columnOf(expand, 10, 5), 20);
    EXPECT_FALSE(isNew(expand, 30, 5));
    EXPECT_EQ(columnOf(expand, 30, 5), 30);
    const CRgbaPicture replace = RenderPaintEffectFrame(21000, from, to, 0.5);
    EXPECT_EQ(columnOf(replace, 10, 5), 10);  // uncovered in place
    EXPECT_FALSE(isNew(replace, 20, 5));
    EXPECT_EQ(columnOf(replace, 20, 5), 0);   // the old one squeezed to the right
    const CRgbaPicture zoom = RenderPaintEffectFrame(9001, from, to, 0.5);
    EXPECT_TRUE(isNew(zoom, 20, 10));
    EXPECT_FALSE(isNew(zoom, 2, 2));
    EXPECT_EQ(columnOf(zoom, 10, 10), 0);     // 20 x 10 in the middle
    const CRgbaPicture pile = RenderPaintEffectFrame(10000, from, to, 0.5);
    EXPECT_TRUE(isNew(pile, 5, 15));          // the bottom strip has landed
    EXPECT_FALSE(isNew(pile, 5, 2));
    const CRgbaPicture turn = RenderPaintEffectFrame(20000, from, to, 0.5);
    EXPECT_TRUE(isNew(turn, 1, 1));
    EXPECT_EQ(turn.Pixel(38, 18)[2], 11 / 2); // folded on the diagonal: the page's back
    const CRgbaPicture quarter = RenderPaintEffectFrame(20000, from, to, 0.25);
    EXPECT_EQ(quarter.Pixel(38, 18)[2], 11);  // the far corner still old
    const CRgbaPicture white = RenderPaintEffectFrame(19000, from, to, 0.5);
    EXPECT_EQ(white.Pixel(25, 12)[0], 255);   // the page's back is white
    const CRgbaPicture twirl = RenderPaintEffectFrame(17000, from, to, 0.5);
    EXPECT_TRUE(isNew(twirl, 20, 10));
    EXPECT_FALSE(isNew(twirl, 0, 0));
}

TEST(PaintEffects, RandomKindsFollowTheirSeed)
{
    const CRgbaPicture from(64, 64, 0, 0, 0), to(64, 64, 255, 255, 255);
    for (int code : {12005, 12001, 12003}) {
        const CRgbaPicture a = RenderPaintEffectFrame(code, from, to, 0.5, 7);
        EXPECT_TRUE(Same(a, RenderPaintEffectFrame(code, from, to, 0.5, 7))) << code;
        EXPECT_FALSE(Same(a, RenderPaintEffectFrame(code, from, to, 0.5, 8))) << code;
        size_t fresh = 0;
        for (size_t i = 0; i < a.Pixels().size(); i += 4)
            fresh += a.Pixels()[i] == 255;
        EXPECT_NEAR(double(fresh) / (64 * 64), 0.5, 0.1) << code;
    }
}

TEST(PaintEffects, LaserGrainAndSteps)
{
    struct Case {
        int grain, delay;
        int clamped, paramGrain, paramDelay;
    };
    for (const Case& c : {Case{7, 3, 5, 10, 0}, Case{1, 0, 1, 10, 40}, Case{-4, 9, 0, 10, 50}}) {
        int grain = c.grain;
        const PaintEffectParameters p = GetPaintEffectParameters(22000, grain, c.delay);
        EXPECT_EQ(grain, c.clamped);
        EXPECT_EQ(p.grain, c.paramGrain);
        EXPECT_EQ(p.delay, c.paramDelay);
        grain = c.grain;
        EXPECT_EQ(GetPaintEffectParameters(22001, grain, c.delay).delay, c.paramDelay);
    }
    int grain = 7;
    const PaintEffectParameters other = GetPaintEffectParameters(2000, grain, 3);
    EXPECT_EQ(grain, 7);
    EXPECT_EQ(other.grain, 7);
    EXPECT_EQ(other.delay, 3);
    // Pixels of a 1920-wide picture per step, degrees for the clock.
    EXPECT_EQ(PaintEffectSteps(2000, 81, 100, 50), 24);
    EXPECT_EQ(PaintEffectSteps(4004, 17, 100, 50), 22);
    EXPECT_EQ(PaintEffectSteps(12345, 5, 100, 50), 0);
}

TEST(PaintEffects, RunReportsProgressSleepsAndAborts)
{
    const CRgbaPicture from(20, 10, 0, 0, 0), to(20, 10, 255, 255, 255);
    {
        Recorder out(20, 10, &from);
        CCallbackPaint callback;
        std::vector<int> yields;
        callback.Sleeper = [&](int ms) { yields.push_back(ms); };
        EXPECT_TRUE(RunPaintEffect(2000, out, callback, from, to, {0, 0, 20, 10}, 960, 25, 1));
        EXPECT_EQ(out.paints, 2);
        EXPECT_EQ(out.sleeps, std::vector<int>({25}));
        EXPECT_EQ(yields, std::vector<int>({1, 1}));
        EXPECT_EQ(callback.Progress, -1); // 100 reported
        EXPECT_TRUE(Same(out.Screen(), to));
    }
    {
        Recorder out(20, 10, &from);
        CCallbackPaint callback;
        callback.Sleeper = [](int) {};
        out.onPaint = [&](Recorder& r, const TransitionRect&) {
            if (r.paints == 3)
                callback.Abort = true;
        };
        EXPECT_FALSE(RunPaintEffect(3001, out, callback, from, to, {0, 0, 20, 10}, 5, 0, 1));
        EXPECT_EQ(out.paints, 3);
        EXPECT_FALSE(callback.Abort); // acknowledged
    }
    {
        // A code the table lacks is a cut.
        Recorder out(20, 10, &from);
        CCallbackPaint callback;
        EXPECT_TRUE(RunPaintEffect(99999, out, callback, from, to, {0, 0, 20, 10}, 5, 0, 1));
        EXPECT_EQ(out.paints, 1);
        EXPECT_TRUE(Same(out.Screen(), to));
    }
}
