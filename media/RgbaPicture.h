// A picture in memory for drawing cues: 8-bit red-green-blue-alpha, top row first, rows
// of width * 4 bytes (the layout of the video module's frames). Pictures made here are
// opaque (alpha 255) unless a step says otherwise.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

class CRgbaPicture {
public:
    CRgbaPicture() = default;
    // A picture of the size filled with one colour (red, green, blue, alpha).
    CRgbaPicture(int width, int height, uint8_t r = 0, uint8_t g = 0, uint8_t b = 0, uint8_t a = 255)
    {
        Create(width, height, r, g, b, a);
    }

    void Create(int width, int height, uint8_t r = 0, uint8_t g = 0, uint8_t b = 0, uint8_t a = 255)
    {
        if (width <= 0 || height <= 0) {
            m_width = m_height = 0;
            m_pixels.clear();
            return;
        }
        m_width = width;
        m_height = height;
        m_pixels.resize(size_t(width) * size_t(height) * 4);
        // Written a pixel at a time as one word, which the compiler turns into wide stores
        // (a byte at a time was four stores a pixel for a full-screen picture).
        const uint8_t colour[4] = {r, g, b, a};
        uint32_t word = 0;
        std::memcpy(&word, colour, sizeof word);
        uint8_t* pixels = m_pixels.data();
        const size_t bytes = m_pixels.size();
        for (size_t i = 0; i < bytes; i += 4)
            std::memcpy(pixels + i, &word, sizeof word);
    }

    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    bool IsOk() const { return m_width > 0 && m_height > 0; }
    size_t GetStride() const { return size_t(m_width) * 4; }

    uint8_t* Row(int y) { return m_pixels.data() + size_t(y) * GetStride(); }
    const uint8_t* Row(int y) const { return m_pixels.data() + size_t(y) * GetStride(); }
    uint8_t* Pixel(int x, int y) { return Row(y) + size_t(x) * 4; }
    const uint8_t* Pixel(int x, int y) const { return Row(y) + size_t(x) * 4; }

    std::vector<uint8_t>& Pixels() { return m_pixels; }
    const std::vector<uint8_t>& Pixels() const { return m_pixels; }

private:
    int m_width = 0;
    int m_height = 0;
    std::vector<uint8_t> m_pixels;
};
