/*
 * Keeps one atomic flag that any thread may set or read.
 */
#include "platform/SessionEnd.h"

#include <atomic>

namespace {
std::atomic<bool> g_ending{false};
} // namespace

void SetSessionEnding(bool ending)
{
    g_ending = ending;
}

bool IsSessionEnding()
{
    return g_ending;
}
