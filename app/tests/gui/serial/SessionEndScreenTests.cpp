// The program asked to end (SIGTERM) while the user drags cue rows of a changed script,
// the button still held: the drag's loop ends, the changed script is saved as at any
// termination, and the program ends promptly. The program runs as a child process on the
// test's display; the pointer is the X server's, driven from a thread of its own.
#include "app/tests/ChildProcess.h"

#include "controls/tests/gui/PointerScript.h"
#include "model/ItemFactory.h"
#include "model/ScriptDoc.h"
#include "setup/SetupAssistantAlert.h"
#include "testsupport/TestEnvironment.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

// Last: the X headers define short macros (None, Status, Bool).
#include "app/tests/ProgramWindows.h"

namespace {
namespace fs = std::filesystem;

// Thirty comments, the last two sharing a unique number: opening mends that, so the
// script is changed from the start.
void WriteChangedScript(const std::string& path)
{
    CMainScriptDoc script;
    for (int32_t i = 1; i <= 30; ++i) {
        std::unique_ptr<CMainItem> cue = CreateItemByCueType(CueTypeComment, true);
        cue->UniqueNumber = std::min(i, 29);
        cue->SetTitle(wxString::Format("Comment %d", i));
        script.Cues.Add(cue.release());
    }
    ASSERT_TRUE(script.OnSaveDocument(wxString::FromUTF8(path)));
}

// The processor time the process has used, in clock ticks.
long CpuTicks(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    std::istringstream fields(line.substr(line.rfind(')') + 2));
    std::string field;
    long user = 0, system = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i) {
        if (i == 14)
            user = std::stol(field);
        if (i == 15)
            system = std::stol(field);
    }
    return user + system;
}

// Once the program has finished what opening its script starts (the checks of the script
// run after the window shows, and input waits for them): a second without work.
bool WaitUntilIdle(pid_t pid)
{
    long last = CpuTicks(pid);
    int still = 0;
    return testchild::WaitFor([&] {
        const long now = CpuTicks(pid);
        still = now - last <= 1 ? still + 1 : 0;
        last = now;
        return still >= 10;
    });
}

std::set<int32_t> UniqueNumbers(const std::string& path)
{
    CScriptDoc doc;
    std::set<int32_t> numbers;
    if (doc.OnOpenDocument(wxString::FromUTF8(path)))
        for (CItem* cue : doc.Cues)
            numbers.insert(cue->GetUniqueNumber());
    return numbers;
}

TEST(SessionEndScreen, ATerminationDuringADragOfCueRowsSavesTheScriptAndEndsTheProgram)
{
    ASSERT_TRUE(fs::exists(testchild::ProgramPath())) << "build the cantivo target first";
    testchild::XScreen display;
    ASSERT_TRUE(display);
    const std::string root = testsupport::MakeTempDir("session-end-drag");
    fs::create_directories(root + "/run");
    ::chmod((root + "/run").c_str(), 0700);
    const auto env = testchild::Environment({{"CANTIVO_COMMON_APPDATA", (root + "/common").c_str()},
                                             {"XDG_RUNTIME_DIR", (root + "/run").c_str()},
                                             {"XDG_CONFIG_HOME", (root + "/config").c_str()},
                                             {"CANTIVO_TEST_MODE", nullptr}});
    ASSERT_EQ(testchild::Run({"--prepare-settings"}, env).exitCode, 0);
    {
        const char* own = std::getenv("CANTIVO_COMMON_APPDATA");
        const std::string saved = own ? own : "";
        setenv("CANTIVO_COMMON_APPDATA", (root + "/common").c_str(), 1);
        // The set-up assistant's start-up question silenced, as after a first run.
        ShouldShowSetupAssistantAlert();
        SuppressSetupAssistantAlert();
        setenv("CANTIVO_COMMON_APPDATA", saved.c_str(), 1);
    }
    const std::string script = root + "/Sunday.cvk";
    WriteChangedScript(script);
    ASSERT_EQ(UniqueNumbers(script).size(), 29u);

    testchild::Child program = testchild::Start({script}, env);
    ASSERT_GT(program.pid, 0);
    if (!display.WaitForWindow(program.pid, "Sunday", 20000 * testchild::kSlowdown)) {
        kill(program.pid, SIGKILL);
        FAIL() << "the script's window never showed\n" << testchild::Finish(program, std::chrono::seconds(5)).err;
    }
    Window main = 0;
    for (const testchild::ShownWindow& window : display.WindowsOf(program.pid))
        if (window.title.find("Sunday") != std::string::npos)
            main = window.id;
    ASSERT_TRUE(WaitUntilIdle(program.pid));
    // The comments' rows, found by their orange down the middle of the window, once they
    // stand still (the panes settle after the window shows).
    std::vector<int> rows, previous;
    testchild::WaitFor([&] {
        previous = rows;
        rows.clear();
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        const std::vector<int> rect = display.ScreenRect(main);
        if (rect.size() != 4)
            return false;
        const int x = rect[0] + rect[2] / 2;
        const std::vector<unsigned long> column = display.Pixels(x, rect[1], 1, rect[3]);
        bool inRow = false;
        for (int y = 0; y < int(column.size()); ++y) {
            const unsigned long c = column[size_t(y)];
            const bool orange = (c >> 16 & 0xFF) > 220 && (c >> 8 & 0xFF) > 100 && (c >> 8 & 0xFF) < 200 && (c & 0xFF) < 80;
            if (orange && !inRow)
                rows.push_back(rect[1] + y + 8);
            inRow = orange;
        }
        return rows.size() >= 8 && rows == previous;
    });
    ASSERT_GE(rows.size(), 8u) << "the script's rows never showed";
    const int x = display.ScreenRect(main)[0] + display.ScreenRect(main)[2] / 2;
    // The program's windows before the drag (a tip of a row the pointer rests on among them).
    std::set<Window> before;
    for (const testchild::ShownWindow& window : display.WindowsOf(program.pid))
        before.insert(window.id);

    // Pressed on the third row and moved down: the drag begins and shows its picture.
    std::atomic<bool> endAsked{false};
    PointerScript drag;
    drag.Jump(wxPoint(x, rows[2]))
        .Press()
        .MoveTo(wxPoint(x, rows[6]), 16)
        .NudgeUntil([&] { return endAsked.load(); })
        .Release();
    drag.Start();
    // The drag's picture is a window of its own.
    const bool dragging = testchild::WaitFor([&] {
        for (const testchild::ShownWindow& window : display.WindowsOf(program.pid))
            if (!before.count(window.id))
                return true;
        return false;
    });
    kill(program.pid, SIGTERM);
    endAsked = true;
    const testchild::Result r = testchild::Finish(program, std::chrono::seconds(20 * testchild::kSlowdown));
    while (!drag.Finished())
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_TRUE(dragging) << "no drag began";
    EXPECT_FALSE(r.timedOut) << "the program stayed in the drag's loop\n" << r.err;
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(UniqueNumbers(script).size(), 30u) << "the changed script was not saved";
}

} // namespace
