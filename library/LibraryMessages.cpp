#include "library/LibraryMessages.h"

#include "platform/StringTable.h"

namespace {

// English texts for ids the string table does not hold yet.
wxString EnglishText(int id)

{
    switch (id) {
    case IDS_CANNOT_OPEN_DATABASE: return "Cannot open database.";
    case IDS_DATABASE_ERROR: return "Database error.";
    case IDS_NO_ERROR_INFORMATION: return "An error occurred. However, no specific error information was available.";
    case IDS_UNSPECIFIED_ERROR: return "Unspecified error";
    case IDS_CONVERT_OLD_LIBRARY:
        return "This Song database is in Cantivo 2.5 format. In order to use in Cantivo 4, it will need to be "
               "converted. Would you like to convert it now?";
    case IDS_INACCESSIBLE_LIBRARY:
        return "Inaccessible Song Library.\nThe song library is inaccessible. If it's on a remote drive, please "
               "check the network. If it's on a local drive, verify its location as set on the Songs tab of the "
               "Settings dialog.";
    default: return {};
    }
}

} // namespace

wxString LibraryString(int id)
{
    return StringTable::Has(unsigned(id)) ? StringTable::Load(unsigned(id)) : EnglishText(id);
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
