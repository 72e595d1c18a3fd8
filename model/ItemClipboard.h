// Transfer of cues through the clipboard and drag and drop, as bytes: the window layer
// (model/gui/ItemClipboardGui.h) puts them under the program's registered formats.
#pragma once

#include "model/Item.h"

#include <cstdint>
#include <vector>

// Names of the program's clipboard formats.
extern const char* const kScriptClipboardFormat;    // "Cantivo Script": an item list
extern const char* const kSubitemClipboardFormat;   // "Cantivo Subitem Format": slides

// The item list record at version 40: the count, then each item's record.
std::vector<uint8_t> CopyToSharedMemory(const CMainItemArray& items);
// Appends the items of a block to the list. A short or damaged block raises the archive
// exception and adds nothing.
void ReadFromSharedMemory(const std::vector<uint8_t>& block, CMainItemArray& list);
// The block of a one-item list.
std::vector<uint8_t> ItemToGlobal(const CMainItem& item);

// Dropped files. The first script file ends the walk and is the result (the caller
// opens it); every other path that makes a cue adds the cue to the list. Empty when no
// script file was met.
wxString ItemsFromDroppedFiles(const std::vector<wxString>& paths, CMainItemArray& list);
// Whether a drop of these paths is offered, by the mode of the drop target (0..5).
bool CanAcceptDroppedFiles(const std::vector<wxString>& paths, int mode);
// True for the extensions of script files (.cvk, .cvm, .box).
bool IsScriptFile(const wxString& path);
