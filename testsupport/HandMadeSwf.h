// A Flash movie written by hand: a black stage of width x height pixels, and per frame a
// shape that fills the stage with that frame's colour (frame i shows colours[i]), at the
// given frame rate. `compressed` writes the zlib-compressed form ("CWS"). Fixtures for
// the Flash header reader and the Flash player.
#pragma once

#include <wx/mstream.h>
#include <wx/zstream.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

namespace swf {

class Bits {
public:
    void Put(uint32_t value, int count)
    {
        for (int i = count - 1; i >= 0; --i)
            m_bits.push_back((value >> i) & 1u);
    }
    void PutSigned(int32_t value, int count) { Put(uint32_t(value) & ((count >= 32 ? 0u : (1u << count)) - 1u), count); }
    std::string Bytes() const
    {
        std::string out((m_bits.size() + 7) / 8, '\0');
        for (size_t i = 0; i < m_bits.size(); ++i)
            if (m_bits[i])
                out[i / 8] = char(out[i / 8] | (0x80 >> (i % 8)));
        return out;
    }

private:
    std::vector<uint8_t> m_bits;
};

// Bits for a signed value (at least 2, as the edge records want).
inline int SignedBits(std::initializer_list<int32_t> values)
{
    int n = 2;
    for (const int32_t v : values)
        while (!(v >= -(1 << (n - 1)) && v < (1 << (n - 1))))
            ++n;
    return n;
}

inline std::string Rect(int32_t xMax, int32_t yMax)
{
    Bits bits;
    const int n = SignedBits({0, xMax, 0, yMax});
    bits.Put(uint32_t(n), 5);
    for (const int32_t v : {0, xMax, 0, yMax})
        bits.PutSigned(v, n);
    return bits.Bytes();
}

inline std::string U16(unsigned v)
{
    return std::string{char(v & 0xFF), char((v >> 8) & 0xFF)};
}

inline std::string U32(uint32_t v)
{
    return U16(v & 0xFFFF) + U16(v >> 16);
}

inline std::string Tag(unsigned code, const std::string& body)
{
    if (body.size() < 63)
        return U16((code << 6) | unsigned(body.size()));
    return U16((code << 6) | 63) + U32(uint32_t(body.size()));
}

inline std::string TagWith(unsigned code, const std::string& body)
{
    return Tag(code, body) + body;
}

// DefineShape: a rectangle of the stage's size filled with one colour.
inline std::string Shape(unsigned id, int32_t w, int32_t h, const std::array<uint8_t, 3>& rgb)
{
    std::string body = U16(id) + Rect(w, h);
    body += char(1);       // one fill style
    body += char(0);       // solid
    body.append(reinterpret_cast<const char*>(rgb.data()), 3);
    body += char(0);       // no line styles
    Bits bits;
    bits.Put(1, 4);        // fill style bits
    bits.Put(0, 4);        // line style bits
    // Style change: fill style 1, move to (0, 0).
    bits.Put(0, 1);
    bits.Put(0, 1);
    bits.Put(0, 1);
    bits.Put(1, 1);
    bits.Put(0, 1);
    bits.Put(1, 1);
    bits.Put(2, 5);
    bits.PutSigned(0, 2);
    bits.PutSigned(0, 2);
    bits.Put(1, 1);
    for (const auto& [dx, dy] : {std::pair{w, 0}, {0, h}, {-w, 0}, {0, -h}}) {
        const int n = SignedBits({dx, dy});
        bits.Put(1, 1);    // edge
        bits.Put(1, 1);    // straight
        bits.Put(uint32_t(n - 2), 4);
        bits.Put(1, 1);    // general line
        bits.PutSigned(dx, n);
        bits.PutSigned(dy, n);
    }
    bits.Put(0, 6);        // end of shape
    return TagWith(2, body + bits.Bytes());
}

} // namespace swf

inline std::string HandMadeSwf(int width, int height, double frameRate,
                               const std::vector<std::array<uint8_t, 3>>& colours, bool compressed = false)
{
    using namespace swf;
    const int32_t w = width * 20, h = height * 20; // twips
    std::string tags = TagWith(9, std::string(3, '\0')); // black background
    for (size_t i = 0; i < colours.size(); ++i)
        tags += Shape(unsigned(i + 1), w, h, colours[i]);
    for (size_t i = 0; i < colours.size(); ++i) {
        // PlaceObject2 at depth 1: the first places, the others replace.
        tags += TagWith(26, std::string(1, char(i == 0 ? 0x02 : 0x03)) + U16(1) + U16(unsigned(i + 1)));
        tags += Tag(1, std::string()); // ShowFrame
    }
    tags += Tag(0, std::string());
    const std::string body = Rect(w, h) + U16(unsigned(frameRate * 256)) + U16(unsigned(colours.size())) + tags;
    const uint32_t length = uint32_t(8 + body.size());
    if (!compressed)
        return "FWS" + std::string(1, char(6)) + U32(length) + body;
    wxMemoryOutputStream packed;
    {
        wxZlibOutputStream zip(packed, -1, wxZLIB_ZLIB);
        zip.Write(body.data(), body.size());
    }
    std::string out = "CWS" + std::string(1, char(6)) + U32(length);
    const size_t n = packed.GetLength();
    std::string data(n, '\0');
    packed.CopyTo(data.data(), n);
    return out + data;
}

} // namespace testsupport
