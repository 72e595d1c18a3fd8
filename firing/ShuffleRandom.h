// The shuffle's random numbers: a seedable generator of 15-bit values (0 to 32767 on
// every platform, unlike the C library's rand), and the rounding multiply-divide the
// shuffle scales them with.
#pragma once

#include <cstdint>

class CShuffleRandom {
public:
    static constexpr int kMax = 32767;

    explicit CShuffleRandom(uint32_t seed = 1) : m_state(seed) {}
    void Seed(uint32_t seed) { m_state = seed; }
    // 0 .. 32767.
    int Next()
    {
        m_state = m_state * 214013u + 2531011u;
        return static_cast<int>((m_state >> 16) & 0x7FFF);
    }

private:
    uint32_t m_state;
};

// a * b / c with a 64-bit intermediate, rounded half away from zero; -1 when c is 0 or
// the result does not fit 32 bits.
int32_t MulDiv(int32_t a, int32_t b, int32_t c);
