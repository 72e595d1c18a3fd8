// Timing of a benchmark step: its median and worst of several runs, in milliseconds.
#pragma once

#include <algorithm>
#include <chrono>
#include <functional>
#include <vector>

namespace benchtiming {

struct Timing {
    double median = 0;
    double worst = 0;
};

// The median and worst of timings already taken; zeros when there are none.
inline Timing Summarize(std::vector<double> times)
{
    if (times.empty())
        return {};
    std::sort(times.begin(), times.end());
    return {times[times.size() / 2], times.back()};
}

// `after`, when given, runs after each timed step, outside the clock: the tearing down of
// what the step made, which the user pays at another moment.
inline Timing Measure(int runs, const std::function<void()>& step, const std::function<void()>& after = {})
{
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        step();
        times.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        if (after)
            after();
    }
    return Summarize(std::move(times));
}

} // namespace benchtiming
