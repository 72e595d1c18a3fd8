#include "base/CommandIds.h"

#include <gtest/gtest.h>

namespace {

TEST(CommandIds, EveryMappedIdFitsTheToolkitAndComesBack)
{
    // The program's command ids of the application, the script view and the panes.
    const int ids[] = {224, 991, 5901, 7896, 8976, 8979, 14497, 14575, 32782, 32783, 32791, 32804, 32821, 32985,
                       33027, 33388, 34783, 34813, 39979, 40006, 40064, 40070, 40178, 40185, 40260, 41000,
                       57600, 57601, 57602, 57606, 57616, 57664, 57670};
    for (int id : ids) {
        const int mapped = MapCommandId(id);
        EXPECT_GE(mapped, 0) << id;
        EXPECT_LT(mapped, 32767) << id;
        EXPECT_EQ(UnmapCommandId(mapped), id) << id;
    }
    EXPECT_EQ(MapCommandId(57600), wxID_NEW);
    EXPECT_EQ(MapCommandId(57664), wxID_ABOUT);
    EXPECT_EQ(MapCommandId(57670), wxID_HELP);
    EXPECT_EQ(MapCommandId(32782), 32782 - 16384);
    EXPECT_EQ(MapCommandId(991), 991);
}

TEST(CommandIds, NoTwoCommandsShareAToolkitId)
{
    // The shifted range must not meet an id the program keeps as it is.
    const int kept[] = {224, 991, 5005, 5901, 7896, 8976, 14497, 14575};
    for (int id : kept)
        EXPECT_FALSE(id >= 16383 && id <= 32766) << id;
    static_assert(MapCommandId(40064) != MapCommandId(40065));
    static_assert(UnmapCommandId(MapCommandId(49150)) == 49150);
}

} // namespace
