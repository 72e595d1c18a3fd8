#include "decks/BibleStrings.h"

#include "platform/StringTable.h"

wxString BibleString(BibleStringId id)
{
    const wxString text = StringTable::Load(static_cast<unsigned>(id));
    if (!text.empty())
        return text;
    switch (id) {
    case BibleStringId::None:
        return wxT("(none)");
    case BibleStringId::FoundNoMatches:
        return wxT("Found 0 matches");
    case BibleStringId::FoundOneMatch:
        return wxT("Found 1 match");
    case BibleStringId::FoundMatches:
        return wxT("Found %u matches");
    }
    return wxString();
}
