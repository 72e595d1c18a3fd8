// The exported entry points of libdiscview.so.
#include "modules/discview/DiscviewHelper.h"

#define DISCVIEW_EXPORT extern "C" __attribute__((visibility("default")))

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
    server.factoryName = kDiscviewFactoryName;
    return RegisterServerOfModule(server, reinterpret_cast<const void*>(&DiscviewRegisterServer));
}

DISCVIEW_EXPORT HRESULT DiscviewUnregisterServer()
{
    return UnregisterServerOfModule(CLSID_DiscviewHelper);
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
