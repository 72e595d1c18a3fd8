// Pixel work on RGBA pictures: fills, copies, resizing, the opacity blend, pixel masks
// (regions) with widening and box blur, and the picture effects a media layer can ask
// for. Colours given as one number are 0x00BBGGRR, the form media records store.
#pragma once

#include "media/RgbaPicture.h"

#include <algorithm>
#include <cstdint>
#include <vector>

class CDibPicture;

// ---------------------------------------------------------------- conversions

CDibPicture RgbaToDib(const CRgbaPicture& picture);
CRgbaPicture DibToRgba(const CDibPicture& picture);

// ---------------------------------------------------------------- fills and copies

void FillPicture(CRgbaPicture& picture, uint32_t colour);
bool PixelHasColour(const uint8_t* pixel, uint32_t colour);
// Copies source into target with its top-left corner at (x, y), cut at target's edges.
void CombinePicture(CRgbaPicture& target, int x, int y, const CRgbaPicture& source);
// The rectangle (x, y, width, height) of target filled with the colour, cut at the edges.
void FillRectangle(CRgbaPicture& target, int x, int y, int width, int height, uint32_t colour);
// A rounded rectangle (right and bottom not included) whose corners are quarters of an
// ellipse of ellipseWidth x ellipseHeight.
void FillRoundRectangle(CRgbaPicture& target, int left, int top, int right, int bottom, int ellipseWidth,
                        int ellipseHeight, uint32_t colour);

enum class ResizeQuality { Nearest, Smooth };
// A copy of the picture at the size (Smooth: bicubic); an empty picture for an empty size.
CRgbaPicture ResizePicture(const CRgbaPicture& source, int width, int height, ResizeQuality quality);
// The source repeated from the top-left corner at its own size until target is covered.
void TilePicture(CRgbaPicture& target, const CRgbaPicture& source);

// Where a source of sourceWidth x sourceHeight lies when fitted into width x height
// keeping its aspect, centred: full height when width * sourceHeight / sourceWidth >=
// height, else full width (integer halves toward zero); at least 1 x 1. Page pictures,
// slide thumbnails of a wide output and the Flash placeholder are all fitted so.
struct CFitRect {
    int x = 0, y = 0, width = 0, height = 0;
    friend bool operator==(const CFitRect&, const CFitRect&) = default;
};
CFitRect FitLetterboxRect(int width, int height, double sourceWidth, double sourceHeight);

// ---------------------------------------------------------------- opacity blend

// Blends source into destination (the same size; the smaller extent is used): pixels of
// the key colour in source leave destination alone; every other byte d of destination
// becomes (int)((s - d) * percent / 100.0 + d) with percent = (int)(opacity / 255.0 *
// 100.0). Opacity 0..255. Every pixel of a row is blended, the last one included.
void BlendBitmapWithOpacity(const CRgbaPicture& source, CRgbaPicture& destination, int opacity, uint32_t colourKey);

// ---------------------------------------------------------------- regions

// A set of pixels of a picture, kept as one byte per pixel (0 out, 1 in) over a window of
// the picture whose top-left corner is the origin; pixels outside the window are out.
// Coordinates are the picture's.
class CPixelRegion {
public:
    CPixelRegion() = default;
    CPixelRegion(int width, int height, int originX = 0, int originY = 0)
        : m_width(std::max(0, width)), m_height(std::max(0, height)), m_originX(originX), m_originY(originY),
          m_bits(size_t(m_width) * size_t(m_height))
    {
    }

    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    int GetOriginX() const { return m_originX; }
    int GetOriginY() const { return m_originY; }
    bool Contains(int x, int y) const
    {
        x -= m_originX;
        y -= m_originY;
        return x >= 0 && y >= 0 && x < m_width && y < m_height && m_bits[size_t(y) * m_width + x];
    }
    void Set(int x, int y) { m_bits[size_t(y - m_originY) * m_width + (x - m_originX)] = 1; }
    bool IsEmpty() const;
    // Makes the region an empty one of the given window, keeping the memory it holds, so a
    // region drawn again and again does not take fresh memory each time.
    void Reset(int width, int height, int originX = 0, int originY = 0);
    // Moves every pixel by (dx, dy); pixels moved out of the window are dropped.
    void Offset(int dx, int dy);
    // Adds the pixels of another region of the same window.
    void Join(const CPixelRegion& other);
    // Smallest rectangle holding every pixel (picture coordinates); false when empty.
    bool GetBounds(int& left, int& top, int& right, int& bottom) const;
    // Rows of the window, from its top.
    uint8_t* Row(int y) { return m_bits.data() + size_t(y) * m_width; }
    const uint8_t* Row(int y) const { return m_bits.data() + size_t(y) * m_width; }

private:
    int m_width = 0;
    int m_height = 0;
    int m_originX = 0;
    int m_originY = 0;
    std::vector<uint8_t> m_bits;
};

// Grows the region count times by one pixel to the right, down, left and up in turn
// (each step joins the region moved by that amount), so one pixel widened once becomes a
// 3 x 3 square.
void WidenRegion(CPixelRegion& region, int count);
// The pixels of the picture whose colour is not the given one.
CPixelRegion RegionNotOfColour(const CRgbaPicture& picture, uint32_t colour);
void FillRegion(CRgbaPicture& target, const CPixelRegion& region, uint32_t colour);
// The same blend as BlendBitmapWithOpacity of a picture that holds the colour inside a
// region and the key elsewhere, for one pixel at a time: one colour over many pixels, so
// each channel's result is looked up by its old value.
class CColourBlend {
public:
    CColourBlend(uint32_t colour, int opacity);
    void Apply(uint8_t& red, uint8_t& green, uint8_t& blue) const
    {
        red = m_table[0][red];
        green = m_table[1][green];
        blue = m_table[2][blue];
    }

private:
    uint8_t m_table[3][256];
};
// Box blur of size x size (size >= 1) of the picture, written only inside the region.
void AverageFilterInRegion(CRgbaPicture& picture, const CPixelRegion& region, int size);

// ---------------------------------------------------------------- picture effects

// Channels above the threshold (0..255) are inverted.
void Solarize(CRgbaPicture& picture, int threshold);
// Oil painting: each pixel takes the commonest brightness of its size x size
// neighbourhood (size 1..255; above 32 is treated as 32).
void Oilify(CRgbaPicture& picture, int size);
// Each channel reduced to the number of levels (2..64).
void Posterize(CRgbaPicture& picture, int levels);
// Blocks of size x size pixels (1..64) take the block's average.
void Mosaic(CRgbaPicture& picture, int size);
// Random noise on every channel of up to range tenths of a percent (0..1000) of full
// scale; the same picture always gets the same noise.
void AddNoise(CRgbaPicture& picture, int range);
void InvertPicture(CRgbaPicture& picture);
// Relief seen from a direction (0 north, then clockwise in 45-degree steps up to 7) at a
// depth (0..1000, 100 = the plain difference).
void Emboss(CRgbaPicture& picture, int direction, int depth);
// Grey from the channels weighted by red, green and blue factors (thousandths, summing to 1000).
void ConvertToColoredGray(CRgbaPicture& picture, int redFactor, int greenFactor, int blueFactor);
// Hue turned by angle degrees (-359..359).
// A colour's hue (degrees, 0 to 360), saturation and lightness (0 to 1) from its red,
// green and blue bytes, and back (rounded to the nearest byte).
void RgbToHsl(const uint8_t* rgb, double& h, double& s, double& l);
void HslToRgb(double h, double s, double l, uint8_t* rgb);
void ChangeHue(CRgbaPicture& picture, int angle);
// Saturation changed by change tenths of a percent (-1000..1000; -1000 grey).
void ChangeSaturation(CRgbaPicture& picture, int change);
// Sharpened (positive) or softened (negative) by tenths of a percent (-1000..1000).
void Sharpen(CRgbaPicture& picture, int amount);
// Contrast raised (positive) or lowered (negative) by tenths of a percent (-1000..1000).
void ChangeContrast(CRgbaPicture& picture, int change);
// Left and right exchanged.
void ReversePicture(CRgbaPicture& picture);
// Top and bottom exchanged.
void FlipPicture(CRgbaPicture& picture);
// Turned clockwise by hundredths of a degree (-36000..36000); the picture grows to hold
// the turned corners, which are filled with the colour.
void RotatePicture(CRgbaPicture& picture, int hundredthsOfDegree, uint32_t fillColour);
// Slanted horizontally by hundredths of a degree (-4500..4500); the picture widens and
// the uncovered corners are filled with the colour.
void ShearPicture(CRgbaPicture& picture, int hundredthsOfDegree, uint32_t fillColour);
