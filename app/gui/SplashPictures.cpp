#include "app/gui/SplashPictures.h"

#include <wx/filename.h>

#include <algorithm>
#include <cmath>

namespace {
struct Rgb {
    double r, g, b;
};

Rgb Mix(const Rgb& a, const Rgb& b, double t)
{
    t = std::clamp(t, 0.0, 1.0);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

unsigned char Byte(double v) { return static_cast<unsigned char>(std::clamp(v, 0.0, 255.0) + 0.5); }

// Straight on the pixel buffer: the splash is drawn while the user waits for it.
void Put(wxImage& image, int x, int y, const Rgb& c)
{
    unsigned char* p = image.GetData() + 3 * (static_cast<size_t>(y) * image.GetWidth() + x);
    p[0] = Byte(c.r);
    p[1] = Byte(c.g);
    p[2] = Byte(c.b);
}

Rgb Get(const wxImage& image, int x, int y)
{
    const unsigned char* p = image.GetData() + 3 * (static_cast<size_t>(y) * image.GetWidth() + x);
    return {double(p[0]), double(p[1]), double(p[2])};
}

// cos(14a) from cos(a), by the Chebyshev recurrence T(n+1) = 2x T(n) - T(n-1): the
// splash is drawn before it shows, and an arc tangent and a cosine per pixel were most
// of that wait.
double CosineOf14Times(double cosine)
{
    double previous = 1, current = cosine;
    for (int n = 1; n < 14; ++n) {
        const double next = 2 * cosine * current - previous;
        previous = current;
        current = next;
    }
    return current;
}

// A dawn sky: deep blue at the top, warm light rising from below the middle, with
// soft rays spreading from the light (14 rays round the light).
void PaintDawn(wxImage& image, double lightX, double lightY)
{
    const int w = image.GetWidth();
    const int h = image.GetHeight();
    const Rgb top{14, 28, 74};
    const Rgb middle{52, 70, 150};
    const Rgb glow{255, 214, 140};
    const double reach = std::hypot(w, h) * 0.55;
    const double falloff = 3.2 / (reach * reach);
    for (int y = 0; y < h; ++y) {
        const double v = static_cast<double>(y) / std::max(1, h - 1);
        const Rgb sky = Mix(top, middle, v);
        const double dy = y - lightY;
        for (int x = 0; x < w; ++x) {
            const double dx = x - lightX;
            const double squared = dx * dx + dy * dy;
            // The ray's angle enters only through its cosine; at the light itself it is 0.
            const double cosine = squared > 0 ? dx / std::sqrt(squared) : 1.0;
            const double rays = 0.5 + 0.5 * CosineOf14Times(cosine);
            const double light = std::exp(-squared * falloff) * (0.75 + 0.25 * rays);
            Put(image, x, y, Mix(sky, glow, light));
        }
    }
}

// A cross of light, centred on (cx, cy), arm width w and height h.
void PaintCross(wxImage& image, double cx, double cy, double height, const Rgb& colour, double opacity)
{
    const double arm = height * 0.16;
    const double beamY = cy - height * 0.18;
    const double span = height * 0.62;
    const int x0 = std::max(0, static_cast<int>(cx - span / 2) - 2);
    const int x1 = std::min(image.GetWidth() - 1, static_cast<int>(cx + span / 2) + 2);
    const int y0 = std::max(0, static_cast<int>(cy - height / 2) - 2);
    const int y1 = std::min(image.GetHeight() - 1, static_cast<int>(cy + height / 2) + 2);
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            // Coverage with a one-pixel soft edge keeps the edges smooth.
            const double vertical = std::min(std::clamp(arm / 2 - std::abs(x + 0.5 - cx) + 0.5, 0.0, 1.0),
                                             std::clamp(height / 2 - std::abs(y + 0.5 - cy) + 0.5, 0.0, 1.0));
            const double horizontal = std::min(std::clamp(span / 2 - std::abs(x + 0.5 - cx) + 0.5, 0.0, 1.0),
                                               std::clamp(arm / 2 - std::abs(y + 0.5 - beamY) + 0.5, 0.0, 1.0));
            const double cover = std::max(vertical, horizontal) * opacity;
            if (cover <= 0)
                continue;
            const Rgb under = Get(image, x, y);
            Put(image, x, y, Mix(under, colour, cover));
        }
    }
}

// A ring around (cx, cy).
void PaintRing(wxImage& image, double cx, double cy, double radius, double thickness, const Rgb& colour, double opacity)
{
    const double outer = radius + thickness;
    const int y0 = std::max(0, static_cast<int>(cy - outer)), y1 = std::min(image.GetHeight() - 1, static_cast<int>(cy + outer) + 1);
    const int x0 = std::max(0, static_cast<int>(cx - outer)), x1 = std::min(image.GetWidth() - 1, static_cast<int>(cx + outer) + 1);
    for (int y = y0; y <= y1; ++y) {
        for (int x = x0; x <= x1; ++x) {
            const double d = std::abs(std::hypot(x + 0.5 - cx, y + 0.5 - cy) - radius);
            const double cover = std::clamp(thickness / 2 - d + 0.5, 0.0, 1.0) * opacity;
            if (cover <= 0)
                continue;
            const Rgb under = Get(image, x, y);
            Put(image, x, y, Mix(under, colour, cover));
        }
    }
}

wxImage NewImage(const wxSize& size)
{
    wxImage image(std::max(1, size.x), std::max(1, size.y), false);
    return image;
}
} // namespace

wxImage DrawSplashPicture(const wxSize& size)
{
    wxImage image = NewImage(size);
    const double w = image.GetWidth();
    const double h = image.GetHeight();
    PaintDawn(image, w * 0.28, h * 0.62);
    PaintRing(image, w * 0.28, h * 0.5, h * 0.3, std::max(2.0, h * 0.012), Rgb{255, 244, 220}, 0.8);
    PaintCross(image, w * 0.28, h * 0.5, h * 0.42, Rgb{255, 252, 240}, 0.95);
    // The lower right, where the texts go, stays calm and light.
    const Rgb panel{250, 246, 236};
    for (int y = static_cast<int>(h * 0.5); y < image.GetHeight(); ++y)
        for (int x = static_cast<int>(w * 0.58); x < image.GetWidth(); ++x) {
            const Rgb under = Get(image, x, y);
            Put(image, x, y, Mix(under, panel, 0.82));
        }
    return image;
}

wxImage DrawStartPageBanner(const wxSize& size)
{
    wxImage image = NewImage(size);
    const double w = image.GetWidth();
    const double h = image.GetHeight();
    PaintDawn(image, h * 0.6, h * 0.95);
    PaintCross(image, h * 0.6, h * 0.5, h * 0.8, Rgb{255, 252, 240}, 0.95);
    (void)w;
    return image;
}

wxImage DrawLogoPicture(const wxSize& size)
{
    wxImage image = NewImage(size);
    const double w = image.GetWidth();
    const double h = image.GetHeight();
    PaintDawn(image, w * 0.5, h * 0.55);
    PaintRing(image, w * 0.5, h * 0.5, h * 0.3, std::max(2.0, h * 0.014), Rgb{255, 244, 220}, 0.85);
    PaintCross(image, w * 0.5, h * 0.5, h * 0.44, Rgb{255, 252, 240}, 0.95);
    return image;
}

wxImage DrawBlackPicture(const wxSize& size)
{
    wxImage image = NewImage(size);
    image.Clear(0);
    return image;
}

wxImage DrawColorBarsPicture(const wxSize& size)
{
    // Seven bars at 75 % (white, yellow, cyan, green, magenta, red, blue) over two
    // thirds of the height, the reversed castellations below them and a black base
    // with a white patch.
    static const Rgb kBars[7] = {{191, 191, 191}, {191, 191, 0}, {0, 191, 191}, {0, 191, 0},
                                 {191, 0, 191},   {191, 0, 0},   {0, 0, 191}};
    static const Rgb kMiddle[7] = {{0, 0, 191}, {19, 19, 19}, {191, 0, 191}, {19, 19, 19},
                                   {0, 191, 191}, {19, 19, 19}, {191, 191, 191}};
    wxImage image = NewImage(size);
    const int w = image.GetWidth();
    const int h = image.GetHeight();
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            const int bar = std::min(6, x * 7 / w);
            Rgb c;
            if (y < h * 2 / 3)
                c = kBars[bar];
            else if (y < h * 3 / 4)
                c = kMiddle[bar];
            else if (x < w * 5 / 28)
                c = {0, 33, 76};
            else if (x < w * 10 / 28)
                c = {255, 255, 255};
            else if (x < w * 15 / 28)
                c = {50, 0, 106};
            else
                c = {19, 19, 19};
            Put(image, x, y, c);
        }
    }
    return image;
}

bool WriteBuiltInPictures(const wxString& graphicsFolder)
{
    if (!wxImage::FindHandler(wxBITMAP_TYPE_JPEG))
        wxImage::AddHandler(new wxJPEGHandler);
    const wxSize size(1280, 720);
    struct Picture {
        const char* name;
        wxImage (*draw)(const wxSize&);
    };
    const Picture pictures[] = {
        {"CVv4Logo.jpg", &DrawLogoPicture}, {"Black.jpg", &DrawBlackPicture}, {"ColorBar.jpg", &DrawColorBarsPicture}};
    wxString folder = graphicsFolder;
    if (!folder.EndsWith("/"))
        folder += '/';
    bool ok = true;
    for (const Picture& picture : pictures) {
        const wxString path = folder + picture.name;
        if (wxFileName::FileExists(path))
            continue;
        wxImage image = picture.draw(size);
        image.SetOption(wxIMAGE_OPTION_QUALITY, 90);
        // Written beside the target and renamed, so a broken write leaves no picture
        // that the built-in items would take for a good one.
        const wxString temporary = path + ".part";
        if (image.SaveFile(temporary, wxBITMAP_TYPE_JPEG) && wxRenameFile(temporary, path, true))
            continue;
        wxRemoveFile(temporary);
        ok = false;
    }
    return ok;
}
