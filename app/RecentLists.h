// The application's recent lists: one list of remembered media sources per kind of
// cue (sixteen in all), kept in the settings file under "Properties MRU". Start-up
// loads them with the settings, the exit-time save writes them after clearing the
// section, and the Clear History command empties them.
#pragma once

#include "controls/MRUList.h"

class CItem;

inline constexpr const char* kRecentValueSection = "Properties MRU";

// The list of a kind (MRU_TEXT .. MRU_PDF).
CMRUArray& GetRecentValueList(int kind);

// Start-up: every list with its own index as kind, from the active profile.
void LoadRecentValueLists();
// Exit: the section is deleted, then every list that remembers something is written.
void SaveRecentValueLists();
// Clear History: the remembered entries of every list go (fixed entries stay), the
// bookback placeholders are read again and the lists are saved.
void ClearRecentValueLists();

// The list that remembers the sources of an item's kind; null for kinds without one.
// The Bible, lyric and web lists show whole entries, not file names.
CMRUArray* GetRecentFileListForItem(const CItem* item);

// Installs the load and save services and what the lists ask of the program.
void InstallRecentListServices(MRUListContext context);
