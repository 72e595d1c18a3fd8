// The panic buttons' insert commands: each command gives its button's slot (0 Logo,
// 1 Black, 2 Bars) a new cue of one kind, made as the script's insert command of that
// kind makes it.
#pragma once

#include <vector>

struct PanicInsertEntry {
    int command;         // the panic button's menu command
    int slot;            // 0 Logo, 1 Black, 2 Bars
    int insertCommand;   // the script's insert command of the same kind
};

// The entry of a command; null for other commands.
const PanicInsertEntry* FindPanicInsertCommand(int command);
// The entries of one button, in menu order (lyric, Bible, text, graphic, animation,
// video file, sound, slideshow, PDF, DVD, video feed, web).
std::vector<PanicInsertEntry> PanicInsertCommandsOfSlot(int slot);
// The command ranges the frame handles.
bool IsPanicInsertCommand(int command);
