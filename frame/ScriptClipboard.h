// Cues that reach the script view from outside its own edits: pasted from the clipboard
// and media files handed to the program. Each arrival is one undoable insert.
#pragma once

#include <cstdint>
#include <memory>

class CCueCommand;
class CEditingCommands;
class CReportViewCore;

// Cut, Copy and Delete: the script is not locked and the selection holds a cue of its
// own (media, control, section or any other cue; page and end rows alone do not count).
bool CanCopySelectedCues(const CReportViewCore& view);
// Paste: cues or files on the clipboard of an unlocked script, or text for an open
// in-place editor.
bool CanPaste(const CReportViewCore& view, bool clipboardHasCuesOrFiles, bool editorOpen, bool clipboardHasText);

// Inserts clones of the command's cues (new unique numbers) at the selection, selects
// them and records the command; sound-control cues then find their targets. False,
// freeing the command, when it holds no cue or the script is locked.
bool PasteCues(CReportViewCore& view, CEditingCommands& editing, std::unique_ptr<CCueCommand> command);
// The same at the end of the script, after the last cue (and after a last section's
// children, outside it).
bool AppendCues(CReportViewCore& view, CEditingCommands& editing, std::unique_ptr<CCueCommand> command);
