// A failed internal check of the toolkit in a release build: a line on the log, no box,
// and the program goes on past the check.
#include "app/AssertHandler.h"

#include <gtest/gtest.h>
#include <wx/debug.h>

#include <algorithm>
#include <cstdio>
#include <string>

namespace {

int CheckedHalf(int pageSize)
{
    wxCHECK_MSG(pageSize, -1, "should have non zero page size");
    return pageSize / 2;
}

TEST(AssertHandler, ReleaseBuildsLogTheFailedCheckAndGoOn)
{
    const wxAssertHandler_t kept = wxSetAssertHandler(nullptr);
    wxSetAssertHandler(kept);
    std::FILE* log = std::tmpfile();
    ASSERT_NE(log, nullptr);
    InstallAssertHandler(AssertHandling::Log, log);
    const int answer = CheckedHalf(0);
    const int fine = CheckedHalf(8);
    wxSetAssertHandler(kept);

    EXPECT_EQ(answer, -1);   // the check's own way out, not an abort
    EXPECT_EQ(fine, 4);
    std::rewind(log);
    std::string text(4096, '\0');
    text.resize(std::fread(text.data(), 1, text.size(), log));
    std::fclose(log);
    EXPECT_NE(text.find("internal check failed at "), std::string::npos) << text;
    EXPECT_NE(text.find("AssertHandlerTests.cpp:"), std::string::npos) << text;
    EXPECT_NE(text.find("should have non zero page size"), std::string::npos) << text;
    // One failed check, one line.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
}

} // namespace
