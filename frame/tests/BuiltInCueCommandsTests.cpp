// The panic buttons' insert commands: each fills its own button's slot with its kind.
#include "frame/BuiltInCueCommands.h"

#include <gtest/gtest.h>

TEST(PanicInsertCommands, EachCommandFillsItsOwnButtonsSlot)
{
    struct Case {
        int command;
        int slot;
        int insertCommand;
    };
    const Case cases[] = {
        {33179, 1, 40091},   // Black's PDF
        {33188, 2, 40091},   // Bars' PDF
        {33197, 0, 40091},   // Logo's PDF
        {51981, 1, 33428},   // Black's web
        {51980, 2, 33428},   // Bars' web
        {51982, 0, 33428},   // Logo's web
        {33366, 1, 33358},   // Black's DVD
        {33369, 0, 33357},   // Logo's video feed
        {33171, 1, 32773},   // Black's lyric
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        const PanicInsertEntry* entry = FindPanicInsertCommand(c.command);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->slot, c.slot);
        EXPECT_EQ(entry->insertCommand, c.insertCommand);
        EXPECT_TRUE(IsPanicInsertCommand(c.command));
    }
    EXPECT_EQ(FindPanicInsertCommand(33198), nullptr);
    // Every command of the ranges has an entry, and each button offers twelve kinds.
    for (int command = 33171; command <= 33197; ++command)
        EXPECT_NE(FindPanicInsertCommand(command), nullptr) << command;
    for (int slot = 0; slot < 3; ++slot)
        EXPECT_EQ(PanicInsertCommandsOfSlot(slot).size(), 12u);
}
