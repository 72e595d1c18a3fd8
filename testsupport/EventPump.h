// Letting the event loop run in window tests, which have no main loop of their own.
#pragma once

#include <wx/app.h>
#include <wx/time.h>
#include <wx/utils.h>

#include <functional>

inline void PumpEvents(int milliseconds = 100)
{
    const wxLongLong end = wxGetLocalTimeMillis() + milliseconds;
    do {
        // No main loop runs in the tests; a yield runs a temporary one.
        wxTheApp->Yield(true);
        wxTheApp->ProcessIdle();
        wxMilliSleep(5);
    } while (wxGetLocalTimeMillis() < end);
}

// Lets the loop run a number of rounds, sleeping between them so that the display and
// the toolkit's threads catch up.
inline void YieldRounds(int rounds, int sleepMs = 10)
{
    for (int i = 0; i < rounds; ++i) {
        wxTheApp->Yield(true);
        wxMilliSleep(sleepMs);
    }
}

// Runs the loop until the condition holds or the limit passes; the condition's value.
inline bool PumpUntil(const std::function<bool()>& condition, int limitMs = 3000)
{
    const wxLongLong end = wxGetLocalTimeMillis() + limitMs;
    while (!condition() && wxGetLocalTimeMillis() < end)
        PumpEvents(20);
    return condition();
}
