// Short media files the stagevid tests generate with gst-launch-1.0, and waiting for a
// pipeline's end.
#pragma once

#include "modules/stagevid/MediaPipeline.h"

#include <dlfcn.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace stagevidtest {

inline bool RunProgram(std::vector<std::string> args)
{
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return false;
    int status = 0;
    return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A VP8/Vorbis clip of that many frames at 25 a second (50: 2 seconds).
inline bool MakeClip(const std::string& path, const std::string& pattern, int frames = 50, int width = 320,
                     int height = 240)
{
    // Appended piece by piece: GCC 12 warns falsely about a chain of + on temporaries.
    std::string caps = "video/x-raw,width=";
    caps += std::to_string(width);
    caps += ",height=";
    caps += std::to_string(height);
    caps += ",framerate=25/1";
    return RunProgram({"gst-launch-1.0", "-q", "-e", "videotestsrc", "num-buffers=" + std::to_string(frames),
                       "pattern=" + pattern, "!", caps, "!", "vp8enc", "deadline=1", "!", "queue", "!", "webmmux", "name=mux", "!", "filesink",
                       "location=" + path, "audiotestsrc", "num-buffers=" + std::to_string(frames * 94 / 50), "!",
                       "audio/x-raw,rate=48000", "!", "audioconvert", "!", "vorbisenc", "!", "queue", "!", "mux."});
}

// Whether the pipeline reports its end within the limit.
inline bool WaitForEnd(CMediaPipeline& pipeline, std::chrono::seconds limit)
{
    const auto until = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < until) {
        GraphEvent e;
        while (pipeline.TakeEvent(e))
            if (e.code == EC_COMPLETE)
                return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

#ifdef CANTIVO_BINARY_DIR
// The video control module the build made.
inline const std::string kStagevidModule = CANTIVO_BINARY_DIR "/bin/libstagevid.so";

// Loads the built video control module and registers it in a registry file of the
// folder, so that it can be created by its ProgID. Empty when done, else what failed.
inline std::string RegisterStagevidModule(const std::string& folder)
{
    setenv("CANTIVO_COM_REGISTRY", (folder + "/registry.ini").c_str(), 1);
    void* module = dlopen(kStagevidModule.c_str(), RTLD_NOW);
    if (!module)
        return dlerror();
    auto reg = reinterpret_cast<StagevidRegisterServerFn>(dlsym(module, kStagevidRegisterName));
    if (!reg || reg() != S_OK)
        return "the module did not register";
    return {};
}
#endif

} // namespace stagevidtest
