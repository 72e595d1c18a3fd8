// Work spread over threads: every piece done once, results taken in order, errors kept
// where they happened, and no more made ahead than asked. Also run under ThreadSanitizer
// by scripts/tsan.sh.
#include "base/ParallelWork.h"

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

TEST(ParallelWork, EveryIndexRunsOnceAndErrorsStayAtTheirIndex)
{
    struct Case {
        size_t count;
        unsigned threads;
    } cases[] = {{0, 4}, {1, 4}, {3, 1}, {100, 4}, {100, 0}, {7, 64}};
    for (const Case& c : cases) {
        std::vector<std::atomic<int>> runs(c.count);
        const std::vector<std::exception_ptr> errors = RunInParallel(
            c.count,
            [&](size_t i) {
                ++runs[i];
                if (i % 5 == 3)
                    throw std::runtime_error(std::to_string(i));
            },
            c.threads);
        ASSERT_EQ(errors.size(), c.count);
        for (size_t i = 0; i < c.count; ++i) {
            EXPECT_EQ(runs[i], 1) << c.count << " on " << c.threads << ", index " << i;
            ASSERT_EQ(errors[i] != nullptr, i % 5 == 3) << i;
            if (errors[i])
                try {
                    std::rethrow_exception(errors[i]);
                } catch (const std::runtime_error& e) {
                    EXPECT_EQ(e.what(), std::to_string(i));
                }
        }
    }
    EXPECT_GE(UsableCores(), 1u);
}

TEST(ParallelWork, ResultsMadeAheadAreTakenInOrderWithTheirErrors)
{
    // Workers 0: the caller makes each result itself when it asks.
    for (unsigned workers : {0u, 1u, 3u}) {
        std::atomic<int> made{0};
        CWorkAhead<std::string> ahead(
            50,
            [&](size_t i) {
                ++made;
                if (i == 20)
                    throw std::runtime_error("twenty");
                return "result " + std::to_string(i);
            },
            workers, 8);
        for (size_t i = 0; i < 50; ++i) {
            if (i == 20) {
                EXPECT_THROW(ahead.Take(i), std::runtime_error) << workers;
                continue;
            }
            // A skipped index is never asked for: 30 to 34 are left out.
            if (i >= 30 && i < 35)
                continue;
            EXPECT_EQ(ahead.Take(i), "result " + std::to_string(i)) << workers;
        }
        // Every index was made at most once; the skipped ones perhaps not at all.
        EXPECT_GE(made.load(), 45) << workers;
        EXPECT_LE(made.load(), 50) << workers;
    }
}

TEST(ParallelWork, WorkersStayWithinTheirWindowAndStopWhenLeft)
{
    constexpr size_t kWindow = 4;
    std::atomic<size_t> highest{0};
    {
        CWorkAhead<size_t> ahead(
            1000,
            [&](size_t i) {
                size_t seen = highest.load();
                while (i > seen && !highest.compare_exchange_weak(seen, i)) {
                }
                return i;
            },
            3, kWindow);
        EXPECT_EQ(ahead.Take(0), 0u);
        EXPECT_EQ(ahead.Take(1), 1u);
        // Time for the workers to run as far as they may.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_LT(highest.load(), 2 + kWindow);
        // Left here, with most of the work never asked for: the workers stop.
    }
    EXPECT_LT(highest.load(), 2 + kWindow);
}
