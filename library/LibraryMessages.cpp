/*
 * Finds the library's texts in the string table by id and shows them in message boxes, all through
 * one request that sets the caption.
 */
#include "library/LibraryMessages.h"

#include "platform/StringTable.h"

wxString LibraryString(int id)
{
    return StringTable::Load(unsigned(id));
}

int ShowLibraryMessageBox(const wxString& text, unsigned type)
{
    MessageBoxRequest request;
    request.text = text;
    request.caption = "Cantivo";
    request.type = type;
    return PlatformMessageBox(request);
}

int ShowLibraryMessageBoxId(int id, unsigned type) { return ShowLibraryMessageBox(LibraryString(id), type); }

void ShowDatabaseErrorBox() { ShowLibraryMessageBoxId(IDS_DATABASE_ERROR, MB_OK | MB_ICONSTOP); }
