/*
 * Hands out the server module's function table from one shared module object, which is created on
 * first use, and sets the server library up before any caller gets the table.
 */
#include "online/ServerModule.h"

#include "platform/ProgramModule.h"

#include <mutex>

namespace {
CProgramModule& Module()
{
    static CProgramModule module(servermodule::kModuleFileName, servermodule::kTableFunction,
                                 servermodule::kInterfaceVersion);
    return module;
}
} // namespace

const servermodule::Functions* ServerLibrary(wxString* error)
{
    const servermodule::Functions* server = ProgramModuleTable<servermodule::Functions>(Module(), error);
    static std::once_flag once;
    // A failed load leaves the flag unused, so a later successful call still initialises.
    if (server)
        std::call_once(once, [server] { server->init_library(MG_FEATURES_TLS); });
    return server;
}

bool IsServerModuleLoaded() { return Module().IsLoaded(); }
