// Test main for core (window-free) tests: wxBase only.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <wx/init.h>

#include "testsupport/TestEnvironment.h"

int main(int argc, char** argv)
{
    testsupport::IsolateFolders();
    ::testing::InitGoogleMock(&argc, argv);
    // The object lives until main returns, so wx stays initialised for the whole of RUN_ALL_TESTS
    // and is shut down only after the last test.
    wxInitializer init(argc, argv);
    if (!init.IsOk()) {
        fprintf(stderr, "wxWidgets could not be initialised\n");
        return 2;
    }
    testsupport::InstallWxTestHooks();
    return RUN_ALL_TESTS();
}
