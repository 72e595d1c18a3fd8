// What the benchmarks of clip previews share: a generated clip with the real video module
// registered beside it, and the toolkit's loop turned until a condition holds.
#pragma once

#include "modules/stagevid/StagevidInterfaces.h"
#include "modules/stagevid/tests/StagevidTestMedia.h"
#include "platform/MessageBox.h"
#include "testsupport/TestEnvironment.h"

#include <wx/app.h>

#include <dlfcn.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

namespace videobench {

using Clock = std::chrono::steady_clock;

template <class Condition> bool PumpUntil(Condition done, std::chrono::milliseconds limit)
{
    const auto until = Clock::now() + limit;
    while (Clock::now() < until) {
        wxTheApp->Yield(true);
        wxTheApp->ProcessPendingEvents();
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
}

// A 2-second clip of the ball pattern at that size in a fresh folder, the video module
// registered in that folder's registry file and message boxes in test mode; empty (after
// saying why) when either fails.
inline std::string ClipWithVideoModule(const char* folderName, int width, int height)
{
    setenv("CANTIVO_AUDIO_SINK", "fakesink", 1);
    const std::string folder = testsupport::MakeTempDir(folderName);
    setenv("CANTIVO_COM_REGISTRY", (folder + "/registry.ini").c_str(), 1);
    const std::string clip = folder + "/clip.webm";
    if (!stagevidtest::MakeClip(clip, "ball", 50, width, height)) {
        std::fprintf(stderr, "gst-launch-1.0 could not make the clip\n");
        return std::string();
    }
    void* module = dlopen(CANTIVO_BINARY_DIR "/bin/libstagevid.so", RTLD_NOW);
    auto reg = module ? reinterpret_cast<StagevidRegisterServerFn>(dlsym(module, kStagevidRegisterName)) : nullptr;
    if (!reg || reg() != S_OK) {
        std::fprintf(stderr, "the video module did not register\n");
        return std::string();
    }
    MessageBoxTestMode::Enable(true);
    return clip;
}

} // namespace videobench
