// Test main for window tests: a real wxApp under Xvfb. No modal box may appear:
// logging goes to stderr and asserts become test failures.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <wx/wx.h>

#include <cstdlib>

#include "base/CommandIds.h"
#include "testsupport/PointerStart.h"
#include "testsupport/TestEnvironment.h"

namespace {
class TestApp : public wxApp {
public:
    bool OnInit() override { return true; }
    // As the program's application does: commands posted by their own ids reach the
    // tables by the toolkit's ids.
    int FilterEvent(wxEvent& event) override
    {
        MapPostedCommandId(event);
        return wxApp::FilterEvent(event);
    }
};
} // namespace

int main(int argc, char** argv)
{
    testsupport::IsolateFolders();
    ::testing::InitGoogleMock(&argc, argv);
    // Listing tests needs no display (test discovery runs at build time).
    if (GTEST_FLAG_GET(list_tests))
        return RUN_ALL_TESTS();
    wxApp::SetInstance(new TestApp);
    // As the program does: no OpenGL probe while the display opens (loading the software
    // renderer was most of each test process's start), and children choose for themselves.
    const bool glSwitchOurs = std::getenv("GDK_GL") == nullptr;
    if (glSwitchOurs)
        setenv("GDK_GL", "disable", 1);
    const bool started = wxEntryStart(argc, argv);
    if (glSwitchOurs)
        unsetenv("GDK_GL");
    if (!started) {
        fprintf(stderr, "No display: run window tests under xvfb-run.\n");
        return 2;
    }
    testsupport::InstallWxTestHooks();
    testsupport::PutPointerWhereANewDisplayHasIt();
    int rc = 3;
    if (wxTheApp->CallOnInit()) {
        rc = RUN_ALL_TESTS();
        wxTheApp->OnExit();
    }
    wxEntryCleanup();
    return rc;
}
