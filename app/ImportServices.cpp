#include "app/ImportServices.h"

#include "base/GlobalHelpers.h"

void RunSlideImport(const wxString& /*path*/)
{
    // The slide import wizard comes with the import and export subsystem.
    ShowMessageBoxId(63001, MB_ICONINFORMATION);
}
