#include "decks/BibleStrings.h"

#include "platform/StringTable.h"

wxString BibleString(BibleStringId id) { return StringTable::Load(static_cast<unsigned>(id)); }
