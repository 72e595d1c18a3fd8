// What is handed to the running program that it cannot open is reported through the
// program's own message boxes, and the program still ends promptly when asked to.
#include "app/tests/ChildProcess.h"

#include "testsupport/TestEnvironment.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <thread>

namespace {
namespace fs = std::filesystem;

// A file of no script type, a folder and a pipe are each refused with the program's message:
// the pipe is never opened (which would wait for a writer), and the program goes on. A
// path that names nothing is let go without a word.
TEST(HandOverGui, WhatItCannotOpenGetsTheProgramsMessage)
{
    ASSERT_TRUE(fs::exists(testchild::ProgramPath())) << "build the cantivo target first";
    const std::string root = testsupport::MakeTempDir("handover");
    fs::create_directories(root + "/run");
    ::chmod((root + "/run").c_str(), 0700);
    const auto env = testchild::Environment({{"CANTIVO_COMMON_APPDATA", (root + "/common").c_str()},
                                             {"XDG_RUNTIME_DIR", (root + "/run").c_str()},
                                             {"XDG_CONFIG_HOME", (root + "/config").c_str()}});
    ASSERT_EQ(testchild::Run({"--prepare-settings"}, env).exitCode, 0);
    // Neither a script nor a file a cue can be made of (a text file would become a cue).
    const std::string notes = root + "/notes.xyz";
    std::ofstream(notes) << "Not a script.\n";
    const std::string folder = root + "/songs.cvk";
    fs::create_directories(folder);
    const std::string pipe = root + "/pipe.cvk";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const std::string handed[] = {notes, folder, pipe};
    const std::string gone = root + "/gone.cvk";

    testchild::Child first = testchild::Start({}, env);
    ASSERT_GT(first.pid, 0);
    for (int i = 0; i < 200 * testchild::kSlowdown && !fs::exists(root + "/run/Cantivo30.sock"); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ASSERT_TRUE(fs::exists(root + "/run/Cantivo30.sock"));
    for (const std::string& path : {notes, folder, pipe, gone}) {
        const auto second = testchild::Run({path}, env, std::chrono::seconds(15));
        EXPECT_EQ(second.exitCode, 0) << path << "\n" << second.err;
    }

    const auto r = testchild::Finish(first, std::chrono::seconds(20), std::chrono::seconds(2));
    EXPECT_FALSE(r.timedOut);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    for (const std::string& path : handed)
        EXPECT_NE(r.err.find("MessageBox: Cantivo: Failed to open document: " + path + "\n"), std::string::npos)
            << path << "\n" << r.err;
    EXPECT_EQ(r.err.find("MessageBox: Cantivo: Failed to open document: " + gone), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find("couldn't be determined"), std::string::npos) << r.err;
}
} // namespace
