// The exported entry points of libdiscview.so.
#include "modules/discview/DiscviewHelper.h"

#include <dlfcn.h>

#define DISCVIEW_EXPORT extern "C" __attribute__((visibility("default")))

namespace {
wxString ModulePath()
{
    Dl_info info{};
    if (!::dladdr(reinterpret_cast<void*>(&ModulePath), &info) || !info.dli_fname)
        return wxString();
    char resolved[4096];
    return wxString::FromUTF8(::realpath(info.dli_fname, resolved) ? resolved : info.dli_fname);
}
} // namespace

DISCVIEW_EXPORT HRESULT DiscviewCreateInstance(const IID* iid, void** ppv)
{
    if (!iid)
        return E_POINTER;
    return CDiscviewHelper::CreateInstance(*iid, ppv);
}

// The component's registration: both ProgIDs name this library and its factory.
DISCVIEW_EXPORT HRESULT DiscviewRegisterServer()
{
    ComServerRegistration server;
    server.progId = kDiscviewProgId;
    server.versionIndependentProgId = kDiscviewVersionIndependentProgId;
    server.clsid = CLSID_DiscviewHelper;
    server.description = "DiscviewHelper Class";
    server.libraryPath = ModulePath();
    server.factoryName = kDiscviewFactoryName;
    if (server.libraryPath.empty())
        return E_FAIL;
    return RegisterServer(server);
}

DISCVIEW_EXPORT HRESULT DiscviewUnregisterServer()
{
    return SUCCEEDED(UnregisterServer(CLSID_DiscviewHelper)) ? S_OK : E_FAIL;
}

DISCVIEW_EXPORT void DiscviewSetMessagePresenter(DiscviewMessagePresenter presenter)
{
    DiscviewSetPresenter(presenter);
}

// Once loaded the component stays loaded for the life of the process.
DISCVIEW_EXPORT HRESULT DiscviewCanUnloadNow()
{
    return S_FALSE;
}
