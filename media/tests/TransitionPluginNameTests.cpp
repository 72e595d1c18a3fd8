#include "media/TransitionTable.h"
#include "testsupport/TestEnvironment.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace fs = std::filesystem;

TEST(VideoTransitions, LongPluginNamesKeepTheirFirst51Characters)
{
    // The plug-in writes a 74-character name: it lands in a buffer large enough, and the
    // table keeps its first 51 characters.
    const fs::path folder = fs::path(testsupport::MakeTempDir("longnames")) / "VideoTransitions";
    fs::create_directories(folder);
    fs::copy_file(fs::path(TEST_PLUGIN_DIR) / "libtest_WipeTransition.so", folder / "wipe.so");
    CVideoEffectArray table;
    LoadTransitionPlugins(table, wxString::FromUTF8(folder.string()));
    ASSERT_EQ(table.size(), 3u);
    const CLTransVideo& wipe = table[2];
    EXPECT_EQ(wipe.Name, wxS("Left to right wipe with a name well beyond fifty-on"));
    EXPECT_EQ(wipe.Name.length(), 51u);
    ASSERT_EQ(wipe.SubTransitions.size(), 3u);
    EXPECT_EQ(wipe.SubTransitions[2].Name, wxS("Failing masks"));
}
