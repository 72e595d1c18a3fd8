/*
 * Looks a text up by id, with the caller's English as fallback.
 */
#include "model/ScriptStrings.h"

#include "platform/StringTable.h"

wxString ScriptText(unsigned id, const char* english)
{
    if (StringTable::Has(id))
        return StringTable::Load(id);
    return wxString::FromUTF8(english);
}
