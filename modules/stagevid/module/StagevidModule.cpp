// The exported entry points of libstagevid.so.
#include "modules/stagevid/CoCVOStagevid.h"

#define STAGEVID_EXPORT extern "C" __attribute__((visibility("default")))

STAGEVID_EXPORT HRESULT StagevidCreateInstance(const IID* iid, void** ppv)
{
    if (!iid)
        return E_POINTER;
    return CCoCVOStagevid::CreateInstance(*iid, ppv);
}

// The module's own registration: its ProgIDs name this library and its factory.
STAGEVID_EXPORT HRESULT StagevidRegisterServer()
{
    ComServerRegistration server;
    server.progId = kStagevidProgId;
    server.versionIndependentProgId = kStagevidVersionIndependentProgId;
    server.clsid = CLSID_CoCVOStagevid;
    server.description = "CoCVOStagevid 2.0 Class";
    server.factoryName = kStagevidFactoryName;
    return RegisterServerOfModule(server, reinterpret_cast<const void*>(&StagevidRegisterServer));
}

STAGEVID_EXPORT HRESULT StagevidUnregisterServer()
{
    return UnregisterServerOfModule(CLSID_CoCVOStagevid);
}

STAGEVID_EXPORT void StagevidSetMessagePresenter(StagevidMessagePresenter presenter)
{
    StagevidSetPresenter(presenter);
}

// The module stays loaded once loaded.
STAGEVID_EXPORT HRESULT StagevidCanUnloadNow()
{
    return S_FALSE;
}
