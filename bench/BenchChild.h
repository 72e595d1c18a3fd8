// A figure taken in a fresh process of the running benchmark program: for a step that a
// process does once (its first open of something), each sample needs a process of its own.
#pragma once

#include "app/tests/ChildProcess.h"

#include <unistd.h>

#include <cstdio>
#include <string>

namespace benchchild {

// Starts this program again with the one argument and reads the number after the last
// "<tag> " in what it printed; negative when the process failed or printed none. Libraries
// may print their own lines before it.
inline double FigureOfFreshProcess(const char* argument, const std::string& tag)
{
    char self[4096] = {};
    if (readlink("/proc/self/exe", self, sizeof self - 1) <= 0)
        return -1;
    testchild::Child child = testchild::Start({argument}, testchild::Environment({}), self);
    const testchild::Result result = testchild::Finish(child);
    const size_t at = result.out.rfind(tag + " ");
    double figure = -1;
    if (result.exitCode != 0 || at == std::string::npos ||
        std::sscanf(result.out.c_str() + at + tag.size() + 1, "%lf", &figure) != 1)
        return -1;
    return figure;
}

} // namespace benchchild
