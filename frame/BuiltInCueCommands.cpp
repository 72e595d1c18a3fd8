/*
 * Maps each panic button's menu command to the slot it fills and the insert command that makes its
 * cue. A table with one row per cue kind is unfolded on first use into a flat list of 36 entries,
 * which both lookups search. The range check uses numbers of its own, so a new row may need a
 * wider range there too.
 */
#include "frame/BuiltInCueCommands.h"

#include <algorithm>
#include <array>

namespace {

struct Row {
    int insertCommand;
    int black;
    int bars;
    int logo;
};

constexpr std::array<Row, 12> kRows{{
    {32773, 33171, 33180, 33189},   // lyric
    {32775, 33172, 33181, 33190},   // Bible
    {32772, 33173, 33182, 33191},   // text
    {32774, 33174, 33183, 33192},   // graphic
    {32997, 33175, 33184, 33193},   // animation
    {32776, 33176, 33185, 33194},   // video file
    {32820, 33177, 33186, 33195},   // sound
    {33052, 33178, 33187, 33196},   // slideshow
    {40091, 33179, 33188, 33197},   // PDF
    {33358, 33366, 33364, 33368},   // video DVD
    {33357, 33367, 33365, 33369},   // video feed
    {33428, 51981, 51980, 51982},   // web
}};

const std::vector<PanicInsertEntry>& Entries()
{
    static const std::vector<PanicInsertEntry> entries = [] {
        std::vector<PanicInsertEntry> out;
        for (const Row& row : kRows) {
            out.push_back({row.logo, 0, row.insertCommand});
            out.push_back({row.black, 1, row.insertCommand});
            out.push_back({row.bars, 2, row.insertCommand});
        }
        return out;
    }();
    return entries;
}

} // namespace

// For example, 33180 gives slot 2 and insert command 32773. The pointer leads into the static list
// and stays valid.
const PanicInsertEntry* FindPanicInsertCommand(int command)
{
    const auto& entries = Entries();
    const auto it = std::find_if(entries.begin(), entries.end(), [command](const auto& e) { return e.command == command; });
    return it == entries.end() ? nullptr : &*it;
}

std::vector<PanicInsertEntry> PanicInsertCommandsOfSlot(int slot)
{
    std::vector<PanicInsertEntry> out;
    for (const PanicInsertEntry& entry : Entries())
        if (entry.slot == slot)
            out.push_back(entry);
    return out;
}

bool IsPanicInsertCommand(int command)
{
    // The ranges hold 27, 6 and 3 commands, exactly the table's 36.
    return (command >= 33171 && command <= 33197) || (command >= 33364 && command <= 33369) ||
           (command >= 51980 && command <= 51982);
}
