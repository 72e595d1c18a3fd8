// The program's icon reaches the desktop for every top-level window.
#include "app/gui/AppIcon.h"

#include "app/tests/ChildProcess.h"

#include "testsupport/EventPump.h"

#include "testsupport/TestEnvironment.h"

#include <gtest/gtest.h>
#include <wx/dialog.h>
#include <wx/frame.h>
#include <wx/iconbndl.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

// The X headers define names that clash with the test framework's: they come last.
#include "app/tests/ProgramWindows.h"

namespace {
// What xprop reads of a window's icon property, found by the window's title or id.
std::string IconPropertyOf(const wxString& title, unsigned long id = 0)
{
    // An id other than 0 takes precedence over the title. The quotes keep a title with spaces
    // together as one argument for the shell.
    const std::string which = id ? "-id " + std::to_string(id) : "-name '" + title.ToStdString() + "'";
    // Error output is joined in, so a failing check can print xprop's own message. The icon data
    // is long, and its first 200 bytes are enough for HasIcon.
    const std::string command = "xprop " + which + " _NET_WM_ICON 2>&1 | head -c 200";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    std::string out;
    std::array<char, 256> buffer{};
    // If the command could not be started, the pipe is null and the result stays empty, which
    // HasIcon takes as no icon.
    while (pipe && fgets(buffer.data(), buffer.size(), pipe.get()))
        out += buffer.data();
    return out;
}

// xprop also prints the property's name when it is not set, so the type and the equals sign have
// to be part of the search.
bool HasIcon(const std::string& property) { return property.find("_NET_WM_ICON(CARDINAL) =") != std::string::npos; }
} // namespace

TEST(AppIcon, BundleHoldsEverySizeOfTheDesktop)
{
    const wxIconBundle& icons = GetApplicationIcons();
    ASSERT_EQ(icons.GetIconCount(), 7u);
    for (int size : {16, 24, 32, 48, 64, 128, 256}) {
        // Without a fallback only an exact match counts; otherwise a neighbouring size could stand
        // in for a missing one.
        const wxIcon icon = icons.GetIcon(wxSize(size, size), wxIconBundle::FALLBACK_NONE);
        ASSERT_TRUE(icon.IsOk()) << size;
        EXPECT_EQ(icon.GetWidth(), size);
    }
}

// Windows that set no icon of their own (output windows, dialogs) take the program's.
TEST(AppIcon, WindowsWithoutAnIconOfTheirOwnShowTheProgramsIcon)
{
    InstallApplicationIcon();
    auto* frame = new wxFrame(nullptr, wxID_ANY, "cantivo icon test frame");
    frame->Show();
    auto* dialog = new wxDialog(frame, wxID_ANY, "cantivo icon test dialog");
    dialog->Show();
    std::string frameIcon, dialogIcon;
    // The property is asked for repeatedly while events are handled, as the windows need some time
    // to appear on the desktop.
    PumpUntil([&] {
        frameIcon = IconPropertyOf(frame->GetTitle());
        dialogIcon = IconPropertyOf(dialog->GetTitle());
        return HasIcon(frameIcon) && HasIcon(dialogIcon);
    }, 5000);
    EXPECT_TRUE(HasIcon(frameIcon)) << frameIcon;
    EXPECT_TRUE(HasIcon(dialogIcon)) << dialogIcon;
    // The dialog goes first, because the frame is its parent and would take it along.
    dialog->Destroy();
    frame->Destroy();
}

TEST(AppIcon, TheRunningProgramsMainWindowCarriesTheIcon)
{
    ASSERT_TRUE(std::filesystem::exists(testchild::ProgramPath())) << "build the cantivo target first";
    testchild::XScreen display;
    ASSERT_TRUE(display);
    const std::string common = testsupport::MakeTempDir("icon-common");
    const auto env = testchild::Environment({{"CANTIVO_COMMON_APPDATA", common.c_str()}});
    // This first run writes the settings into the temporary folder and ends; the program started
    // next gets the same environment and finds them there.
    ASSERT_EQ(testchild::Run({"--prepare-settings"}, env).exitCode, 0);
    testchild::Child program = testchild::Start({}, env);
    std::string icon;
    // Tries up to 300 times with pauses of 100 ms, so about 30 seconds plus the time of the xprop
    // calls.
    for (int i = 0; i < 300 && !HasIcon(icon); ++i) {
        for (const testchild::ShownWindow& window : display.WindowsOf(program.pid))
            if (!window.dialog)
                icon = IconPropertyOf(wxString(), window.id);
        if (!HasIcon(icon))
            wxMilliSleep(100);
    }
    // A polite request to end: the program is expected to shut down by itself with exit code 0.
    kill(program.pid, SIGTERM);
    const testchild::Result r = testchild::Finish(program, std::chrono::seconds(30));
    EXPECT_TRUE(HasIcon(icon)) << icon;
    EXPECT_EQ(r.exitCode, 0) << r.err;
}

TEST(AppIcon, TheStartUpQuestionCarriesTheIcon)
{
    ASSERT_TRUE(std::filesystem::exists(testchild::ProgramPath())) << "build the cantivo target first";
    testchild::XScreen display;
    ASSERT_TRUE(display);
    const std::string common = testsupport::MakeTempDir("icon-question");
    // Outside test mode the program asks about the set-up assistant at the start.
    const auto env = testchild::Environment({{"CANTIVO_COMMON_APPDATA", common.c_str()}, {"CANTIVO_TEST_MODE", nullptr}});
    ASSERT_EQ(testchild::Run({"--prepare-settings"}, env).exitCode, 0);
    testchild::Child program = testchild::Start({}, env);
    bool shown = false;
    std::string icon;
    for (int i = 0; i < 300 && !HasIcon(icon); ++i) {
        for (const testchild::ShownWindow& window : display.WindowsOf(program.pid))
            if (window.title == "Setup Assistant") {
                // Noted apart from the icon, so a failure tells whether the question never came up
                // or came up without an icon.
                shown = true;
                icon = IconPropertyOf(wxString(), window.id);
            }
        if (!HasIcon(icon))
            wxMilliSleep(100);
    }
    // The program is still waiting for an answer to its question, so it is ended by force and its
    // exit code is not checked.
    kill(program.pid, SIGKILL);
    testchild::Finish(program, std::chrono::seconds(30));
    EXPECT_TRUE(shown);
    EXPECT_TRUE(HasIcon(icon)) << icon;
}
