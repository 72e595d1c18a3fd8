#include "output/TransitionEffects.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <numbers>
#include <random>
#include <thread>

CCallbackPaint::CCallbackPaint()
    : Sleeper([](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); })
{
}

int CCallbackPaint::StatusCallBack(int progress)
{
    Progress = progress < 100 ? progress : -1;
    if (!Abort) {
        if (Sleeper)
            Sleeper(1);
        return 1;
    }
    Progress = -1;
    Abort = false;
    return 0;
}

namespace {

using K = PaintEffectKind;
using U = PaintEffectUnit;

// Codes, geometry and how the grain is read, family by family.
const std::vector<PaintEffectFamily> kFamilies = {
    {2000, 2003, "wipe", K::Mask, U::Pixels, 1920},
    {2004, 2007, "wipe corner", K::Mask, U::Pixels, 1920},
    {2012, 2019, "wipe interlaced", K::Mask, U::Pixels, 1920},
    {2022, 2029, "wipe split interlaced", K::Mask, U::Pixels, 960},
    {2030, 2037, "wipe split corners", K::Mask, U::Pixels, 960},
    {2038, 2039, "wipe split", K::Mask, U::Pixels, 1920},
    {2040, 2040, "wipe quad", K::Mask, U::Pixels, 960},
    {3000, 3001, "box", K::Mask, U::Pixels, 960},
    {3002, 3005, "box interlaced", K::Mask, U::Pixels, 960},
    {4000, 4007, "wipe clock", K::Mask, U::Degrees, 360},
    {5000, 5003, "push", K::Move, U::Pixels, 1920},
    {5004, 5007, "push split", K::Move, U::Pixels, 1920},
    {6000, 6007, "slide", K::Move, U::Pixels, 1920},
    {6008, 6009, "slide interlaced", K::Move, U::Pixels, 1920},
    {6010, 6013, "slide split", K::Move, U::Pixels, 1920},
    {7000, 7003, "roll", K::Move, U::Pixels, 1920},
    {7004, 7007, "roll split", K::Move, U::Pixels, 1920},
    {8000, 8003, "expand", K::Move, U::Pixels, 1920},
    {9000, 9001, "zoom", K::Move, U::Pixels, 1920},
    {10000, 10003, "pileup", K::Move, U::Pixels, 1920},
    {12000, 12003, "random lines", K::Mask, U::Cells, 0},
    {12004, 12004, "weave", K::Mask, U::Pixels, 1920},
    {12005, 12005, "random blocks", K::Mask, U::Cells, 0},
    {13000, 13003, "checkerboard", K::Mask, U::Pixels, 1920},
    {15000, 15001, "circle", K::Mask, U::Pixels, 1100},
    {15002, 15003, "circle left", K::Mask, U::Pixels, 1920},
    {15004, 15005, "circle right", K::Mask, U::Pixels, 1920},
    {15006, 15007, "circle top", K::Mask, U::Pixels, 1920},
    {15008, 15009, "circle bottom", K::Mask, U::Pixels, 1920},
    {15010, 15011, "circle interlaced", K::Mask, U::Pixels, 1100},
    {16000, 16001, "ellipse", K::Mask, U::Pixels, 1100},
    {16002, 16003, "ellipse left", K::Mask, U::Pixels, 1920},
    {16004, 16005, "ellipse right", K::Mask, U::Pixels, 1920},
    {16006, 16007, "ellipse top", K::Mask, U::Pixels, 1920},
    {16008, 16009, "ellipse bottom", K::Mask, U::Pixels, 1920},
    {16010, 16011, "ellipse interlaced", K::Mask, U::Pixels, 1100},
    {17000, 17001, "twirl", K::Move, U::Degrees, 360},
    {19000, 19003, "white turnover", K::Move, U::Degrees, 180},
    {20000, 20003, "turnover", K::Move, U::Degrees, 180},
    {21000, 21003, "replace", K::Move, U::Pixels, 1920},
    {22000, 22001, "laser", K::Mask, U::Pixels, 1920},
};

// Sizes of a 1920-wide picture: interlaced bands, checkerboard cells, random lines and
// blocks, pileup strips.
constexpr int kBandPixels = 16;
constexpr int kCheckerPixels = 128;
constexpr int kLinePixels = 4;
constexpr int kBlockPixels = 64;
constexpr int kStripPixels = 120;

int Scaled(int refPixels, int width)
{
    return std::max(1, int(std::lround(double(refPixels) * width / 1920.0)));
}

// Directions: 'R' left to right, 'L' right to left, 'D' top to bottom, 'U' bottom to top;
// the order of each family's variants.
char Direction(const char* order, int v)
{
    return order[std::clamp(v, 0, int(std::strlen(order)) - 1)];
}

// Position along a direction, 0 where the movement starts, below 1 everywhere.
double Along(char dir, double u, double v)
{
    switch (dir) {
    case 'R': return u;
    case 'L': return 1 - u;
    case 'D': return v;
    default: return 1 - v;
    }
}

bool Horizontal(char dir)
{
    return dir == 'R' || dir == 'L';
}

int Cells(int code, int width, int height)
{
    if (code == 12005) {
        const int s = Scaled(kBlockPixels, width);
        return ((width + s - 1) / s) * ((height + s - 1) / s);
    }
    const char dir = Direction("LRUD", code - 12000);
    const int s = Scaled(kLinePixels, width);
    return Horizontal(dir) ? (width + s - 1) / s : (height + s - 1) / s;
}

} // namespace

const std::vector<PaintEffectFamily>& PaintEffectFamilies()
{
    return kFamilies;
}

const PaintEffectFamily* FindPaintEffect(int code)
{
    for (const PaintEffectFamily& f : kFamilies)
        if (code >= f.firstCode && code <= f.lastCode)
            return &f;
    return nullptr;
}

PaintEffectParameters GetPaintEffectParameters(int code, int& grain, int delay)
{
    if (code == 22000 || code == 22001) {
        grain = std::clamp(grain, 0, 5);
        return {10, (5 - grain) * 10};
    }
    return {grain, delay};
}

int PaintEffectSteps(int code, int grain, int width, int height)
{
    const PaintEffectFamily* f = FindPaintEffect(code);
    if (!f)
        return 0;
    const int per = std::max(grain, 1);
    const int travel = f->unit == U::Cells ? Cells(code, width, height) : f->travel;
    return std::max(1, (travel + per - 1) / per);
}

// ---- The effect ---------------------------------------------------------------------------

struct CPaintEffect::Impl {
    int code = 0;
    const PaintEffectFamily* family = nullptr;
    const CRgbaPicture* from = nullptr;
    const CRgbaPicture* to = nullptr;
    int w = 0, h = 0;
    std::vector<float> field; // mask kinds: the new picture shows where field < progress

    void BuildField(uint32_t seed);
    void MoveFrame(double p, CRgbaPicture& out) const;
};

namespace {

// Interlaced bands: the even bands run in the first half, the odd ones in the second.
float Interlace(double even, double odd, int band)
{
    return float(band % 2 == 0 ? even / 2 : 0.5 + odd / 2);
}

// Fisher-Yates with the generator's own numbers, so a seed gives the same order on
// every system.
std::vector<int> Permutation(int count, uint32_t seed)
{
    std::vector<int> order(size_t(std::max(count, 0)));
    for (int i = 0; i < count; ++i)
        order[size_t(i)] = i;
    std::mt19937 random(seed);
    for (int i = count - 1; i > 0; --i) {
        const int j = int(random() % uint32_t(i + 1));
        std::swap(order[size_t(i)], order[size_t(j)]);
    }
    return order;
}

} // namespace

void CPaintEffect::Impl::BuildField(uint32_t seed)
{
    field.assign(size_t(w) * size_t(h), 1.0f);
    const int v = code - family->firstCode;
    const int band = Scaled(kBandPixels, w);
    const double pi = std::numbers::pi;

    // Random kinds: cells in a seeded order (lines lean towards their direction).
    std::vector<float> rank;
    if (family->unit == U::Cells) {
        const int cells = Cells(code, w, h);
        rank.assign(size_t(cells), 0.0f);
        const std::vector<int> order = Permutation(cells, seed);
        if (code == 12005) {
            for (int i = 0; i < cells; ++i)
                rank[size_t(order[size_t(i)])] = float(i) / float(cells);
        } else {
            // Lines lean towards their direction: half position, half chance.
            const char dir = Direction("LRUD", code - 12000);
            const bool reverse = dir == 'L' || dir == 'U';
            std::mt19937 random(seed);
            std::vector<std::pair<double, int>> keyed(static_cast<size_t>(cells));
            for (int i = 0; i < cells; ++i) {
                const double at = (double(i) + 0.5) / cells;
                keyed[size_t(i)] = {(reverse ? 1 - at : at) + double(random() % 1000) / 1000.0, i};
            }
            std::sort(keyed.begin(), keyed.end());
            for (int i = 0; i < cells; ++i)
                rank[size_t(keyed[size_t(i)].second)] = float(i) / float(cells);
        }
    }

    for (int y = 0; y < h; ++y) {
        const double vv = (y + 0.5) / h;
        for (int x = 0; x < w; ++x) {
            const double u = (x + 0.5) / w;
            double d = 1;
            switch (family->firstCode) {
            case 2000: d = Along(Direction("RLDU", v), u, vv); break;
            case 2004: { // corners TL, BL, TR, BR
                const bool right = v >= 2, bottom = v % 2 == 1;
                d = ((right ? 1 - u : u) + (bottom ? 1 - vv : vv)) / 2;
                break;
            }
            case 2012: {
                const char dir = Direction("RLDURLDU", v);
                const int b = (Horizontal(dir) ? y : x) / band;
                const double a = Along(dir, u, vv);
                d = Interlace(a, v >= 4 ? 1 - a : a, b);
                break;
            }
            case 2022: {
                const bool vertical = (v % 4) >= 2;         // T&B instead of the sides
                const bool outwards = v % 2 == 1;           // center to sides
                const double t = vertical ? vv : u;
                const double toCenter = std::min(t, 1 - t) * 2;   // 0 at the sides
                const double fromCenter = std::abs(t - 0.5) * 2;  // 0 at the center
                const double a = outwards ? fromCenter : toCenter;
                const int b = (vertical ? x : y) / band;
                d = Interlace(a, v >= 4 ? 1 - a : a, b);
                break;
            }
            case 2030: {
                const double tl = (u + vv) / 2, bl = (u + 1 - vv) / 2;
                switch (v) {
                case 0: d = std::min(tl, 1 - tl) * 2; break;            // TL & BR to center
                case 1: d = std::min(bl, 1 - bl) * 2; break;            // BL & TR to center
                case 2: d = std::abs(tl - 0.5) * 2; break;              // center to TL & BR
                case 3: d = std::abs(bl - 0.5) * 2; break;              // center to BL & TR
                case 4: d = (1 - vv + 0.5 - std::abs(u - 0.5)) / 1.5; break; // bottom corners up
                case 5: d = (vv + 0.5 - std::abs(u - 0.5)) / 1.5; break;     // top corners down
                case 6: d = (1 - u + 0.5 - std::abs(vv - 0.5)) / 1.5; break; // right corners to left
                default: d = (u + 0.5 - std::abs(vv - 0.5)) / 1.5; break;    // left corners to right
                }
                break;
            }
            case 2038:
                if (v == 0) // left half down, right half up
                    d = u < 0.5 ? vv : 1 - vv;
                else        // top half to the right, bottom half to the left
                    d = vv < 0.5 ? u : 1 - u;
                break;
            case 2040: {
                const double qu = std::fmod(u * 2, 1.0), qv = std::fmod(vv * 2, 1.0);
                d = std::max(std::abs(qu - 0.5), std::abs(qv - 0.5)) * 2;
                break;
            }
            case 3000:
            case 3002: {
                const double a = std::max(std::abs(u - 0.5), std::abs(vv - 0.5)) * 2; // 0 at the center
                const int kind = family->firstCode == 3000 ? v : v % 2;             // 0 inwards, 1 outwards
                const double own = kind == 1 ? a : 1 - a;
                if (family->firstCode == 3000)
                    d = own;
                else
                    d = Interlace(own, v >= 2 ? 1 - own : own, y / band);
                break;
            }
            case 4000: {
                // Start from the left, right, top or bottom; clockwise on even variants.
                static const double kStart[4] = {pi, 0, -pi / 2, pi / 2};
                const double start = kStart[v / 2];
                const double angle = std::atan2(vv - 0.5, u - 0.5); // clockwise on screen
                double swept = v % 2 == 0 ? angle - start : start - angle;
                swept = std::fmod(swept + 4 * pi, 2 * pi);
                d = swept / (2 * pi);
                break;
            }
            case 12000: {
                const char dir = Direction("LRUD", v);
                const int s = Scaled(kLinePixels, w);
                d = rank[size_t(Horizontal(dir) ? x / s : y / s)];
                break;
            }
            case 12004: // even row bands wipe rightwards, odd ones downwards
                d = (y / (band * 2)) % 2 == 0 ? u : vv;
                break;
            case 12005: {
                const int s = Scaled(kBlockPixels, w);
                d = rank[size_t((y / s) * ((w + s - 1) / s) + x / s)];
                break;
            }
            case 13000: {
                const char dir = Direction("DURL", v);
                const int s = Scaled(kCheckerPixels, w);
                const double lu = double(x % s + 0.5) / s, lv = double(y % s + 0.5) / s;
                const double a = Along(dir, lu, lv);
                d = Interlace(a, a, (x / s + y / s));
                break;
            }
            case 15000: case 15002: case 15004: case 15006: case 15008: case 15010:
            case 16000: case 16002: case 16004: case 16006: case 16008: case 16010: {
                const bool ellipse = family->firstCode >= 16000;
                const int which = (family->firstCode % 1000) / 2; // 0 center, 1 left, 2 right, 3 top, 4 bottom, 5 interlaced
                double cx = 0.5, cy = 0.5;
                // The second variant of each family grows the shape; the first shrinks it
                // towards its centre, the new picture outside.
                const bool grows = v == 1;
                switch (which) {
                case 1: cx = 0; break;
                case 2: cx = 1; break;
                case 3: cy = 0; break;
                case 4: cy = 1; break;
                default: break;
                }
                // Distances in pixels for a circle, in picture fractions for an ellipse.
                const double sx = ellipse ? 1.0 : double(w) / std::max(w, h);
                const double sy = ellipse ? 1.0 : double(h) / std::max(w, h);
                auto dist = [&](double px, double py) { return std::hypot((px - cx) * sx, (py - cy) * sy); };
                const double far = std::max({dist(0, 0), dist(1, 0), dist(0, 1), dist(1, 1)});
                const double a = std::min(dist(u, vv) / far, 0.999999);
                const double own = grows ? a : 1 - a;
                d = which == 5 ? Interlace(own, own, y / band) : own;
                break;
            }
            case 22000:
                d = v == 0 ? std::abs(u - vv) : std::abs(u + vv - 1);
                break;
            default: break;
            }
            field[size_t(y) * size_t(w) + size_t(x)] = float(d);
        }
    }
}

namespace {

// Draws src scaled into dst (which may reach outside the picture), cut to clip.
void Draw(CRgbaPicture& out, const CRgbaPicture& src, const TransitionRect& dst, const TransitionRect& clip)
{
    if (dst.IsEmpty())
        return;
    const TransitionRect r = dst.Intersect(clip).Intersect({0, 0, out.GetWidth(), out.GetHeight()});
    for (int y = r.top; y < r.bottom; ++y) {
        const uint8_t* row = src.Row(int(int64_t(y - dst.top) * src.GetHeight() / dst.Height()));
        uint8_t* o = out.Pixel(0, y);
        for (int x = r.left; x < r.right; ++x)
            std::memcpy(o + size_t(x) * 4, row + size_t(int64_t(x - dst.left) * src.GetWidth() / dst.Width()) * 4,
                        4);
    }
}

TransitionRect Shifted(int w, int h, int dx, int dy)
{
    return {dx, dy, dx + w, dy + h};
}

} // namespace

void CPaintEffect::Impl::MoveFrame(double p, CRgbaPicture& out) const
{
    const int v = code - family->firstCode;
    const TransitionRect all{0, 0, w, h};
    const int ox = int(std::lround(p * w)), oy = int(std::lround(p * h));
    // One half of a split move: the new picture enters moving in dir inside clip.
    auto half = [&](char dir, const TransitionRect& clip, int kind) {
        const bool horizontal = Horizontal(dir);
        const int span = horizontal ? w : h;
        const int off = horizontal ? ox : oy;
        const int sign = (dir == 'R' || dir == 'D') ? 1 : -1;
        auto at = [&](int shift) { return horizontal ? Shifted(w, h, shift, 0) : Shifted(w, h, 0, shift); };
        switch (kind) {
        case 0: // push: both move
            Draw(out, *from, at(sign * off), clip);
            Draw(out, *to, at(sign * off - sign * span), clip);
            break;
        case 1: // slide: the new one moves in over the old
            Draw(out, *from, all, clip);
            Draw(out, *to, at(sign * off - sign * span), clip);
            break;
        default: { // roll: each squeezed into its share
            TransitionRect n = all, o = all;
            if (dir == 'R') { n.right = off; o.left = off; }
            else if (dir == 'L') { n.left = w - off; o.right = w - off; }
            else if (dir == 'D') { n.bottom = off; o.top = off; }
            else { n.top = h - off; o.bottom = h - off; }
            Draw(out, *from, o, clip);
            Draw(out, *to, n, clip);
            break;
        }
        }
    };
    auto split = [&](int variant, int kind) {
        // T to left & B to right, T to right & B to left, L up & R down, L down & R up.
        static const char kFirst[4] = {'L', 'R', 'U', 'D'}, kSecond[4] = {'R', 'L', 'D', 'U'};
        const bool topBottom = variant < 2;
        const TransitionRect a = topBottom ? TransitionRect{0, 0, w, h / 2} : TransitionRect{0, 0, w / 2, h};
        const TransitionRect b = topBottom ? TransitionRect{0, h / 2, w, h} : TransitionRect{w / 2, 0, w, h};
        half(kFirst[variant], a, kind);
        half(kSecond[variant], b, kind);
    };
    switch (family->firstCode) {
    case 5000: half(Direction("LRUD", v), all, 0); break;
    case 5004: split(v, 0); break;
    case 6000:
        if (v < 4) {
            half(Direction("LRUD", v), all, 1);
        } else { // top left down, top right down, bottom left up, bottom right up
            const int sx = (v == 4 || v == 6) ? -1 : 1, sy = v <= 5 ? -1 : 1;
            Draw(out, *from, all, all);
            Draw(out, *to, Shifted(w, h, sx * (w - ox), sy * (h - oy)), all);
        }
        break;
    case 6008: { // sides to center: row bands alternate; T&B to center: column bands
        const int band = Scaled(kBandPixels, w);
        const int count = ((v == 0 ? h : w) + band - 1) / band;
        for (int i = 0; i < count; ++i) {
            const TransitionRect clip = v == 0 ? TransitionRect{0, i * band, w, (i + 1) * band}
                                               : TransitionRect{i * band, 0, (i + 1) * band, h};
            half(v == 0 ? (i % 2 ? 'L' : 'R') : (i % 2 ? 'U' : 'D'), clip, 1);
        }
        break;
    }
    case 6010: split(v, 1); break;
    case 7000: half(Direction("RLDU", v), all, 2); break;
    case 7004: split(v, 2); break;
    case 8000: { // the new picture grows from its edge over the old
        const char dir = Direction("RLDU", v);
        TransitionRect n = all;
        if (dir == 'R') n.right = ox;
        else if (dir == 'L') n.left = w - ox;
        else if (dir == 'D') n.bottom = oy;
        else n.top = h - oy;
        Draw(out, *from, all, all);
        Draw(out, *to, n, all);
        break;
    }
    case 9000: {
        const bool grows = v == 1; // center to edge: the new picture grows from the center
        const double s = grows ? p : 1 - p;
        const int sw = int(std::lround(s * w)), sh = int(std::lround(s * h));
        const TransitionRect c{(w - sw) / 2, (h - sh) / 2, (w - sw) / 2 + sw, (h - sh) / 2 + sh};
        Draw(out, grows ? *from : *to, all, all);
        Draw(out, grows ? *to : *from, c, all);
        break;
    }
    case 10000: { // strips fall in one after another and pile up from the far side
        const char dir = Direction("DURL", v);
        const bool horizontal = Horizontal(dir);
        const int span = horizontal ? w : h;
        const int strip = Scaled(kStripPixels, w);
        const int count = (span + strip - 1) / strip;
        Draw(out, *from, all, all);
        for (int k = 0; k < count; ++k) {
            const double t = std::clamp(p * count - k, 0.0, 1.0);
            if (t <= 0)
                break;
            // Strip k counted from the far side.
            const bool forward = dir == 'R' || dir == 'D';
            const int start = forward ? span - (k + 1) * strip : k * strip;
            const int lo = std::max(start, 0), hi = std::min(start + strip, span);
            const int from0 = forward ? -strip : span;
            const int pos = int(std::lround(from0 + t * (lo - from0)));
            const int shift = pos - lo;
            const TransitionRect clip = horizontal ? TransitionRect{pos, 0, pos + (hi - lo), h}
                                                   : TransitionRect{0, pos, w, pos + (hi - lo)};
            Draw(out, *to, horizontal ? Shifted(w, h, shift, 0) : Shifted(w, h, 0, shift), clip);
        }
        break;
    }
    case 17000: { // the new picture turns in from the center while it grows
        const double angle = (1 - p) * 2 * std::numbers::pi * (v == 0 ? 1 : -1);
        const double c = std::cos(angle), s = std::sin(angle);
        const double cx = w / 2.0, cy = h / 2.0;
        for (int y = 0; y < h; ++y) {
            uint8_t* o = out.Row(y);
            for (int x = 0; x < w; ++x) {
                const double rx = (x + 0.5 - cx) / p, ry = (y + 0.5 - cy) / p;
                const double sx = c * rx + s * ry + cx, sy = -s * rx + c * ry + cy;
                const uint8_t* px = (sx >= 0 && sy >= 0 && sx < w && sy < h) ? to->Pixel(int(sx), int(sy))
                                                                           : from->Pixel(x, y);
                std::memcpy(o + size_t(x) * 4, px, 4);
            }
        }
        break;
    }
    case 19000:
    case 20000: { // the old picture turns over from a corner: its back covers the next part
        const bool white = family->firstCode == 19000;
        static const bool kRight[4] = {false, false, true, true}, kBottom[4] = {false, true, false, true};
        const bool right = kRight[v], bottom = kBottom[v];
        const double fold = 2 * p; // in u + v measured from the corner, 0..2
        for (int y = 0; y < h; ++y) {
            uint8_t* o = out.Row(y);
            const double pv = (y + 0.5) / h;
            const double cv = bottom ? 1 - pv : pv;
            for (int x = 0; x < w; ++x) {
                const double pu = (x + 0.5) / w;
                const double cu = right ? 1 - pu : pu;
                const uint8_t* px = from->Pixel(x, y);
                uint8_t back[4] = {255, 255, 255, 255};
                if (cu + cv < fold) {
                    px = to->Pixel(x, y);
                } else if (cu + cv < 2 * fold) {
                    // The part of the page beyond the fold line, mirrored over it.
                    const double mu = fold - cv, mv = fold - cu;
                    if (mu >= 0 && mv >= 0 && mu < 1 && mv < 1) {
                        if (!white) {
                            const int sx = int((right ? 1 - mu : mu) * w), sy = int((bottom ? 1 - mv : mv) * h);
                            const uint8_t* s = from->Pixel(std::clamp(sx, 0, w - 1), std::clamp(sy, 0, h - 1));
                            for (int c = 0; c < 3; ++c)
                                back[c] = uint8_t(s[c] / 2);
                        }
                        px = back;
                    }
                }
                std::memcpy(o + size_t(x) * 4, px, 4);
            }
        }
        break;
    }
    case 21000: { // the new picture is uncovered in place while the old one is squeezed away
        const char dir = Direction("RLDU", v);
        TransitionRect n = all, o = all;
        if (dir == 'R') { n.right = ox; o.left = ox; }
        else if (dir == 'L') { n.left = w - ox; o.right = w - ox; }
        else if (dir == 'D') { n.bottom = oy; o.top = oy; }
        else { n.top = h - oy; o.bottom = h - oy; }
        Draw(out, *to, all, n);
        Draw(out, *from, o, o);
        break;
    }
    default:
        Draw(out, *to, all, all);
        break;
    }
}

CPaintEffect::CPaintEffect(int code, const CRgbaPicture& from, const CRgbaPicture& to, uint32_t seed)
    : m_impl(std::make_unique<Impl>())
{
    m_impl->code = code;
    m_impl->family = FindPaintEffect(code);
    m_impl->from = &from;
    m_impl->to = &to;
    m_impl->w = from.GetWidth();
    m_impl->h = from.GetHeight();
    if (m_impl->family && m_impl->family->kind == PaintEffectKind::Mask && from.IsOk())
        m_impl->BuildField(seed);
}

CPaintEffect::~CPaintEffect() = default;

bool CPaintEffect::IsOk() const
{
    return m_impl->family && m_impl->from->IsOk() && m_impl->to->GetWidth() == m_impl->w &&
           m_impl->to->GetHeight() == m_impl->h;
}

void CPaintEffect::Frame(double progress, CRgbaPicture& out) const
{
    const Impl& m = *m_impl;
    if (out.GetWidth() != m.w || out.GetHeight() != m.h)
        out.Create(m.w, m.h);
    if (!IsOk() || progress >= 1) {
        if (m.to->GetWidth() == m.w && m.to->GetHeight() == m.h)
            out.Pixels() = m.to->Pixels();
        return;
    }
    if (progress <= 0) {
        out.Pixels() = m.from->Pixels();
        return;
    }
    if (m.family->kind == PaintEffectKind::Move) {
        m.MoveFrame(progress, out);
        return;
    }
    const float p = float(progress);
    const uint32_t* oldPixels = reinterpret_cast<const uint32_t*>(m.from->Pixels().data());
    const uint32_t* newPixels = reinterpret_cast<const uint32_t*>(m.to->Pixels().data());
    uint32_t* result = reinterpret_cast<uint32_t*>(out.Pixels().data());
    const size_t count = m.field.size();
    for (size_t i = 0; i < count; ++i)
        result[i] = m.field[i] < p ? newPixels[i] : oldPixels[i];
}

CRgbaPicture RenderPaintEffectFrame(int code, const CRgbaPicture& from, const CRgbaPicture& to, double progress,
                                    uint32_t seed)
{
    CPaintEffect effect(code, from, to, seed);
    CRgbaPicture out;
    effect.Frame(progress, out);
    return out;
}

bool RunPaintEffect(int code, ITransitionOutput& output, CCallbackPaint& callback, const CRgbaPicture& from,
                    const CRgbaPicture& to, const TransitionRect& rect, int grain, int delay, uint32_t seed)
{
    if (!FindPaintEffect(code) || !from.IsOk() || !to.IsOk()) {
        output.Paint(to, rect, rect, false);
        return true;
    }
    // Both pictures at the size of the old one, so every frame is one picture.
    CRgbaPicture scratch;
    const CRgbaPicture* target = &to;
    if (to.GetWidth() != from.GetWidth() || to.GetHeight() != from.GetHeight()) {
        scratch = ResizeNearest(to, from.GetWidth(), from.GetHeight());
        target = &scratch;
    }
    CPaintEffect effect(code, from, *target, seed);
    const int steps = PaintEffectSteps(code, grain, from.GetWidth(), from.GetHeight());
    CRgbaPicture frame;
    for (int s = 1; s <= steps; ++s) {
        effect.Frame(double(s) / steps, frame);
        output.Paint(frame, rect, rect, false);
        if (!callback.StatusCallBack(s * 100 / steps))
            return false;
        if (delay > 0 && s < steps)
            output.Sleep(delay);
    }
    return true;
}
