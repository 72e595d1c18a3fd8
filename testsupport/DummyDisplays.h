// The second display of output/tests/xdummy-run.sh, switched off and on again through
// xrandr, for the tests of what the program does when a display goes or comes.
#pragma once

#include <spawn.h>
#include <sys/wait.h>

#include <string>
#include <vector>

extern char** environ;

namespace testsupport {

// Runs xrandr with the arguments on the environment's display; true when it succeeded.
inline bool Xrandr(std::vector<std::string> args)
{
    args.insert(args.begin(), "xrandr");
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, "xrandr", nullptr, nullptr, argv.data(), environ) != 0)
        return false;
    int status = 0;
    return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

inline bool SwitchSecondDummyDisplayOff()
{
    return Xrandr({"--output", "DUMMY1", "--off"});
}

// Back as xdummy-run.sh made it: 1280x720 right of the first display.
inline bool SwitchSecondDummyDisplayOn()
{
    return Xrandr({"--output", "DUMMY1", "--mode", "1280x720_60", "--pos", "1920x0"});
}

} // namespace testsupport
