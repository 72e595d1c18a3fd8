// A transition plug-in for the tests: the arriving clip is uncovered from left to right
// in 10 steps (sub-transition 0); sub-transition 1 reports no steps and 2 fails its masks.
// Its name is longer than the 51 characters the program keeps.
#include "modules/stagevid/TransitionPlugin.h"

#include <cstring>

#define EXPORT __attribute__((visibility("default")))

extern "C" {

EXPORT void GetTransitionName(char* buffer)
{
    std::strcpy(buffer, "Left to right wipe with a name well beyond fifty-one characters, kept short");
}

EXPORT int32_t GetSubTransCount()
{
    return 3;
}

EXPORT void GetSubTransName(int32_t index, char* buffer)
{
    static const char* const names[] = {"Plain", "No steps", "Failing masks"};
    std::strcpy(buffer, names[index >= 0 && index < 3 ? index : 0]);
}

EXPORT int32_t GetTransitionDescription(int32_t subTransition, int32_t description[TRANSITION_WORDS])
{
    description[TRANSITION_WORD_OUTGOING_FLAGS] = TRANSITION_FLAG_MASKED;
    description[TRANSITION_WORD_INCOMING_FLAGS] = TRANSITION_FLAG_MASKED;
    description[TRANSITION_WORD_STEPS] = subTransition == 1 ? 0 : 10;
    return 1;
}

// The arriving clip covers the columns left of width x step / steps; the leaving one the
// columns from where the arriving clip would be at its own step counted back.
EXPORT int32_t RenderTransitionMask(int32_t subTransition, int32_t step, int32_t steps, int32_t incoming,
                                    int32_t width, int32_t height, uint8_t* mask)
{
    if (subTransition == 2 || steps <= 0)
        return 0;
    const int64_t edge = incoming ? int64_t(width) * step / steps : int64_t(width) * (steps - step) / steps;
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            mask[int64_t(y) * width + x] = (incoming ? x < edge : x >= edge) ? 255 : 0;
    return 1;
}
}
