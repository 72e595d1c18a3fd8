// The built program started by the whole-program benchmarks: a private settings folder,
// home and runtime folder below a scratch root, its settings prepared.
#pragma once

#include "app/tests/ChildProcess.h"

#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace benchprogram {

// The environment for the program, or an empty one (with the reason printed) when the
// program is not built or its settings could not be prepared. timesVariable names the
// program's timing notes to switch on.
inline std::vector<std::string> PrepareProgram(const std::string& root, const char* timesVariable)
{
    namespace fs = std::filesystem;
    if (!fs::exists(testchild::ProgramPath())) {
        std::fprintf(stderr, "build the cantivo target first (%s)\n", testchild::ProgramPath().c_str());
        return {};
    }
    fs::create_directories(root + "/run");
    fs::create_directories(root + "/home");
    fs::permissions(root + "/run", fs::perms::owner_all, fs::perm_options::replace);
    std::vector<std::string> env = testchild::Environment({{"CANTIVO_COMMON_APPDATA", (root + "/common").c_str()},
                                                           {"HOME", (root + "/home").c_str()},
                                                           {"XDG_RUNTIME_DIR", (root + "/run").c_str()},
                                                           {"XDG_CONFIG_HOME", (root + "/config").c_str()},
                                                           {"XDG_DATA_HOME", (root + "/data").c_str()},
                                                           {"CANTIVO_TEST_MODE", "1"},
                                                           {timesVariable, "1"}});
    if (testchild::Run({"--prepare-settings"}, env).exitCode != 0) {
        std::fprintf(stderr, "--prepare-settings failed\n");
        return {};
    }
    return env;
}

#ifdef CANTIVO_SOURCE_DIR
// Runs this program again inside the program's two-display server (Xorg dummy,
// output/tests/xdummy-run.sh) with "--on-two-displays" and `arguments` (already quoted);
// its exit code, or 0 after printing `notMeasured` (a figure's line that ends in
// "reported") where that server cannot run.
inline int RunOnTwoDisplays(const std::string& arguments, const char* notMeasured)
{
    namespace fs = std::filesystem;
    const std::string command = std::string("'") + CANTIVO_SOURCE_DIR + "/output/tests/xdummy-run.sh' '" +
                                fs::canonical("/proc/self/exe").string() + "' --on-two-displays" + arguments;
    std::fflush(stdout);
    const int status = std::system(command.c_str());
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 1;
    if (code == 77) {
        std::printf("%s\n", notMeasured);
        return 0;
    }
    return code;
}
#endif

} // namespace benchprogram
