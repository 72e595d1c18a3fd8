// Every command of the main window's menu bar, of the script view's two context menus
// and of the three tool bars must reach the toolkit under an id it accepts, and come
// back as the same command: one toolkit id per command, no two commands sharing one.
#include "base/CommandIds.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace {

struct IdSet {
    const char* name;
    std::vector<int> ids;
};

std::vector<int> Range(int first, int last)
{
    std::vector<int> ids;
    for (int id = first; id <= last; ++id)
        ids.push_back(id);
    return ids;
}

std::vector<int> Join(std::initializer_list<std::vector<int>> parts)
{
    std::vector<int> all;
    for (const auto& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

// The script view's context menus share everything but the section commands.
const std::vector<int> kContextMenu = {32791, 32773, 32775, 32772, 32774, 32997, 32776, 33358, 33357,
                                       33052, 33428, 40091, 32820, 33055, 32777, 33383, 32778, 32771,
                                       33345, 57635, 57634, 57637, 57632, 57642, 33339, 32792};

const std::vector<IdSet>& MenusAndBars()
{
    static const std::vector<IdSet> sets = {
        {"menu 162",
         Join({
             // File
             {57600, 57601, 57602, 57603, 57604, 33025, 32982, 40006, 39979, 32780, 57605, 57606, 57607, 57609,
              57616, 57665},
             // Edit, with the Select and Convert popups
             {57643, 57644, 57635, 57634, 57637, 57632, 57636, 57642, 32771, 32792, 33345, 33339, 40186, 40187,
              40162, 40161, 40048, 40026, 40029, 40160, 40032, 40163, 40025, 40027, 40040, 40038, 40031, 40069,
              14497, 39990, 40034, 40036, 40037, 40039, 40052, 39991, 33409},
             // Insert
             {32772, 32773, 32774, 32775, 32776, 32777, 32778, 32820, 32997, 33052, 33055, 33357, 33358, 33383,
              33428, 40091},
             // View: script, decks, viewers, arrangements and workspaces
             {40049, 40050, 40045, 40046, 33051, 40035, 40100, 40101, 32908, 40102, 6965, 40105, 40051, 40104,
              33143, 33144, 33145, 40058, 40041, 34952, 34951},
             Range(40079, 40088),
             // Play and display
             {32782, 32783, 32791, 32934, 8976, 8977, 8978, 8979, 40064, 40065, 40066, 40067, 40068, 40070,
              32815, 32813, 32811, 34787, 34785, 34786, 33027, 33028, 40005, 32985, 33031, 33032, 34813},
             // Tools and library
             {32821, 32822, 40001, 35001, 33385, 33386, 33340, 33388, 40260, 33415, 33419, 32804},
             // Help
             {57667, 57671, 57664, 14575, 7896, 33351, 991},
         })},
        {"menu 228", kContextMenu},
        {"menu 31837", Join({kContextMenu, {40187, 40186}})},
        // The standard bar's buttons named by the frame (some hidden there).
        {"tool bar 162", {57600, 57601, 57603, 32792, 57602, 57604, 57607}},
        {"tool bar 229", {32783, 32791, 32782, 8976, 8977, 8978, 8979, 34783, 33314, 33163, 32815, 32813, 32811,
                          34787, 34785, 34786, 1683, 168, 1586}},
        {"tool bar 230", {33315, 33316, 32772, 32773, 32774, 32775, 32776, 32777, 32778, 32820, 32997, 33052, 33055,
                          33357, 33358, 33383, 33428, 40091}},
    };
    return sets;
}

bool IsStockId(int id)
{
    return id >= wxID_LOWEST && id <= wxID_HIGHEST;
}

TEST(CommandIdMapping, EveryMenuAndToolBarIdMapsOneToOneAndBack)
{
    // toolkit id -> command, over all sets together
    std::map<int, int> taken;
    for (const IdSet& set : MenusAndBars()) {
        for (int id : set.ids) {
            const int mapped = MapCommandId(id);
            EXPECT_GT(mapped, 0) << set.name << ": " << id;
            EXPECT_LT(mapped, 32767) << set.name << ": " << id << " has no toolkit id";
            // The toolkit's own range holds only the stock ids of the framework commands.
            if (IsStockId(mapped)) {
                EXPECT_GE(id, 57600) << set.name << ": " << id << " lands among the stock ids";
            }
            EXPECT_EQ(UnmapCommandId(mapped), id) << set.name << ": " << id;
            const auto [it, fresh] = taken.emplace(mapped, id);
            EXPECT_TRUE(fresh || it->second == id)
                << set.name << ": " << id << " and " << it->second << " share toolkit id " << mapped;
        }
    }
}

} // namespace
