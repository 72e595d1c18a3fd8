// The C entry points of an in-process server library (a module the program creates its
// objects from by ProgID), stated once for every such library: the host finds them by
// name, so each library's prefix names them.
#pragma once

#include "platform/ComLite.h"

#define COM_SERVER_EXPORT extern "C" __attribute__((visibility("default")))

// A library's registration without its path: its ProgIDs name the library and its factory.
inline ComServerRegistration ModuleServerRegistration(const char* progId, const char* versionIndependentProgId,
                                                      const CLSID& clsid, const char* description,
                                                      const char* factoryName)
{
    ComServerRegistration server;
    server.progId = progId;
    server.versionIndependentProgId = versionIndependentProgId;
    server.clsid = clsid;
    server.description = description;
    server.factoryName = factoryName;
    return server;
}

// Defines <Prefix>CreateInstance (the factory), <Prefix>RegisterServer and
// <Prefix>UnregisterServer (with the ProgIDs k<Prefix>ProgId and
// k<Prefix>VersionIndependentProgId and the factory's name k<Prefix>FactoryName),
// <Prefix>SetMessagePresenter (hands the host's message presenter to setPresenter) and
// <Prefix>CanUnloadNow (a library stays loaded once loaded). Coclass::CreateInstance makes
// the object.
#define COM_SERVER_MODULE_EXPORTS(Prefix, Coclass, clsid, description, PresenterType, setPresenter) \
    COM_SERVER_EXPORT HRESULT Prefix##CreateInstance(const IID* iid, void** ppv)              \
    {                                                                                          \
        if (!iid)                                                                              \
            return E_POINTER;                                                                  \
        return Coclass::CreateInstance(*iid, ppv);                                             \
    }                                                                                          \
    COM_SERVER_EXPORT HRESULT Prefix##RegisterServer()                                         \
    {                                                                                          \
        return RegisterServerOfModule(                                                         \
            ModuleServerRegistration(k##Prefix##ProgId, k##Prefix##VersionIndependentProgId, clsid, \
                                     description, k##Prefix##FactoryName),                     \
            reinterpret_cast<const void*>(&Prefix##RegisterServer));                           \
    }                                                                                          \
    COM_SERVER_EXPORT HRESULT Prefix##UnregisterServer()                                       \
    {                                                                                          \
        return UnregisterServerOfModule(clsid);                                                \
    }                                                                                          \
    COM_SERVER_EXPORT void Prefix##SetMessagePresenter(PresenterType presenter)                \
    {                                                                                          \
        setPresenter(presenter);                                                               \
    }                                                                                          \
    COM_SERVER_EXPORT HRESULT Prefix##CanUnloadNow()                                           \
    {                                                                                          \
        return S_FALSE;                                                                        \
    }
