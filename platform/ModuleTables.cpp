// The tables of the program's own modules that are opened on first use.
#include "platform/CryptoModule.h"
#include "platform/DvdDriveModule.h"
#include "platform/ProgramModule.h"
#include "platform/ZipModule.h"

namespace {

// Built on the first call and kept for the rest of the run. ZipLibrary and IsZipModuleLoaded go
// through this one object, so both speak of the same module.
CProgramModule& ZipModule()
{
    static CProgramModule module(zipmodule::kModuleFileName, zipmodule::kTableFunction, zipmodule::kInterfaceVersion);
    return module;
}

CProgramModule& CryptoModule()
{
    static CProgramModule module(cryptomodule::kModuleFileName, cryptomodule::kTableFunction,
                                 cryptomodule::kInterfaceVersion);
    return module;
}

CProgramModule& DvdDriveModule()
{
    static CProgramModule module(dvddrivemodule::kModuleFileName, dvddrivemodule::kTableFunction,
                                 dvddrivemodule::kInterfaceVersion);
    return module;
}

} // namespace

// The table type named here must belong to the function name and version given in ZipModule; the
// three change together.
const zipmodule::Functions* ZipLibrary(wxString* error)
{
    return ProgramModuleTable<zipmodule::Functions>(ZipModule(), error);
}

// Asks the module object directly instead of requesting the table, so a mere question does not go
// through ZipLibrary.
bool IsZipModuleLoaded() { return ZipModule().IsLoaded(); }

const cryptomodule::Functions* CryptoLibrary(wxString* error)
{
    return ProgramModuleTable<cryptomodule::Functions>(CryptoModule(), error);
}

bool IsCryptoModuleLoaded() { return CryptoModule().IsLoaded(); }

// The default for error stands in the header, so callers may leave it out.
const dvddrivemodule::Functions* DvdDriveLibrary(wxString* error)
{
    return ProgramModuleTable<dvddrivemodule::Functions>(DvdDriveModule(), error);
}

bool IsDvdDriveModuleLoaded() { return DvdDriveModule().IsLoaded(); }
