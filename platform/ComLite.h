// COM-lite: the small part of COM that our in-process modules and the main program
// share. Reference-counted interfaces, HRESULT result codes, GUIDs, length-prefixed
// UTF-16 strings (BSTR), the task allocator for memory handed across a module
// boundary, connection points for event sinks, and a registration file that maps a
// ProgID to a shared library and its exported factory function.
//
// Nothing thrown crosses an interface: every method answers with an HRESULT.
#pragma once

#include <wx/string.h>

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

using HRESULT = int32_t;
using LONG = int32_t;
using ULONG = uint32_t;
using DWORD = uint32_t;
using BYTE = uint8_t;
using VARIANT_BOOL = int16_t;
constexpr VARIANT_BOOL VARIANT_TRUE = -1;
constexpr VARIANT_BOOL VARIANT_FALSE = 0;

constexpr HRESULT MakeHResult(uint32_t value) { return static_cast<HRESULT>(value); }

constexpr HRESULT S_OK = 0;
constexpr HRESULT S_FALSE = 1;
constexpr HRESULT E_NOTIMPL = MakeHResult(0x80004001);
constexpr HRESULT E_NOINTERFACE = MakeHResult(0x80004002);
constexpr HRESULT E_POINTER = MakeHResult(0x80004003);
constexpr HRESULT E_FAIL = MakeHResult(0x80004005);
constexpr HRESULT E_UNEXPECTED = MakeHResult(0x8000FFFF);
constexpr HRESULT E_OUTOFMEMORY = MakeHResult(0x8007000E);
constexpr HRESULT E_INVALIDARG = MakeHResult(0x80070057);
constexpr HRESULT CLASS_E_NOAGGREGATION = MakeHResult(0x80040110);
constexpr HRESULT REGDB_E_CLASSNOTREG = MakeHResult(0x80040154);
constexpr HRESULT CO_E_CLASSSTRING = MakeHResult(0x800401F3);
constexpr HRESULT CO_E_DLLNOTFOUND = MakeHResult(0x800401F8);
constexpr HRESULT CO_E_ERRORINDLL = MakeHResult(0x800401F9);
constexpr HRESULT CONNECT_E_NOCONNECTION = MakeHResult(0x80040200);
constexpr HRESULT CONNECT_E_CANNOTCONNECT = MakeHResult(0x80040202);
constexpr HRESULT VFW_E_NOT_FOUND = MakeHResult(0x80040216);
constexpr HRESULT VFW_E_CANNOT_RENDER = MakeHResult(0x80040218);
constexpr HRESULT VFW_E_WRONG_STATE = MakeHResult(0x80040227);
// The render failure of a file source: the file exists but cannot be played.
constexpr HRESULT E_RENDER_FAILED = MakeHResult(0x80000001);

constexpr bool SUCCEEDED(HRESULT hr) { return hr >= 0; }
constexpr bool FAILED(HRESULT hr) { return hr < 0; }

struct GUID {
    uint32_t Data1 = 0;
    uint16_t Data2 = 0;
    uint16_t Data3 = 0;
    uint8_t Data4[8] = {};

    friend constexpr bool operator==(const GUID& a, const GUID& b)
    {
        if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3)
            return false;
        for (int i = 0; i < 8; ++i)
            if (a.Data4[i] != b.Data4[i])
                return false;
        return true;
    }
};
using IID = GUID;
using CLSID = GUID;
using REFIID = const IID&;

namespace comlite_detail {
constexpr int HexValue(char c)
{
    return c >= '0' && c <= '9' ? c - '0'
         : c >= 'a' && c <= 'f' ? c - 'a' + 10
         : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                : -1;
}
constexpr bool ParseHex(std::string_view text, size_t& at, int digits, uint32_t& out)
{
    out = 0;
    for (int i = 0; i < digits; ++i, ++at) {
        if (at >= text.size() || HexValue(text[at]) < 0)
            return false;
        out = out * 16 + static_cast<uint32_t>(HexValue(text[at]));
    }
    return true;
}
} // namespace comlite_detail

// Reads "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" (braces optional); false on bad text.
constexpr bool ParseGuid(std::string_view text, GUID& out)
{
    using comlite_detail::ParseHex;
    size_t at = 0;
    const bool braced = !text.empty() && text[0] == '{';
    if (braced)
        ++at;
    uint32_t v = 0;
    GUID g;
    if (!ParseHex(text, at, 8, v))
        return false;
    g.Data1 = v;
    const int groups[] = {4, 4};
    uint16_t* parts[] = {&g.Data2, &g.Data3};
    for (int i = 0; i < 2; ++i) {
        if (at >= text.size() || text[at++] != '-' || !ParseHex(text, at, groups[i], v))
            return false;
        *parts[i] = static_cast<uint16_t>(v);
    }
    if (at >= text.size() || text[at++] != '-')
        return false;
    for (int i = 0; i < 8; ++i) {
        if (i == 2 && (at >= text.size() || text[at++] != '-'))
            return false;
        if (!ParseHex(text, at, 2, v))
            return false;
        g.Data4[i] = static_cast<uint8_t>(v);
    }
    if (braced && (at >= text.size() || text[at++] != '}'))
        return false;
    if (at != text.size())
        return false;
    out = g;
    return true;
}

// A GUID from a literal; a malformed literal stops compilation when used in a constant.
consteval GUID MakeGuid(std::string_view text)
{
    GUID g;
    if (!ParseGuid(text, g))
        throw "malformed GUID literal";
    return g;
}

// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" in upper case.
std::string GuidToString(const GUID& guid);

inline constexpr IID IID_IUnknown = MakeGuid("{00000000-0000-0000-C000-000000000046}");
inline constexpr IID IID_IConnectionPoint = MakeGuid("{B196B286-BAB4-101A-B69C-00AA00341D07}");
inline constexpr IID IID_IConnectionPointContainer = MakeGuid("{B196B284-BAB4-101A-B69C-00AA00341D07}");
inline constexpr IID IID_ISupportErrorInfo = MakeGuid("{DF0B3D60-548F-101B-8E65-08002B2BC2CC}");

// Every interface names its identifier as kIID, so ComPtr can query for it.
struct IUnknown {
    static constexpr IID kIID = IID_IUnknown;
    virtual HRESULT QueryInterface(REFIID iid, void** ppv) = 0;
    virtual ULONG AddRef() = 0;
    virtual ULONG Release() = 0;

protected:
    ~IUnknown() = default;
};

// A held reference to an interface; releases it when it goes.
template <class T>
class ComPtr {
public:
    ComPtr() = default;
    ComPtr(std::nullptr_t) {}
    explicit ComPtr(T* p, bool addRef = true) : m_p(p)
    {
        if (m_p && addRef)
            m_p->AddRef();
    }
    ComPtr(const ComPtr& o) : ComPtr(o.m_p) {}
    ComPtr(ComPtr&& o) noexcept : m_p(std::exchange(o.m_p, nullptr)) {}
    ~ComPtr() { Reset(); }
    ComPtr& operator=(const ComPtr& o)
    {
        ComPtr(o).Swap(*this);
        return *this;
    }
    ComPtr& operator=(ComPtr&& o) noexcept
    {
        ComPtr(std::move(o)).Swap(*this);
        return *this;
    }
    void Swap(ComPtr& o) noexcept { std::swap(m_p, o.m_p); }
    void Reset()
    {
        if (T* p = std::exchange(m_p, nullptr))
            p->Release();
    }
    // Takes ownership of a reference already held.
    void Attach(T* p)
    {
        Reset();
        m_p = p;
    }
    T* Detach() { return std::exchange(m_p, nullptr); }
    T* Get() const { return m_p; }
    T* operator->() const { return m_p; }
    explicit operator bool() const { return m_p != nullptr; }
    // For out-parameters: releases what is held and gives the slot.
    T** Put()
    {
        Reset();
        return &m_p;
    }
    void** PutVoid() { return reinterpret_cast<void**>(Put()); }
    template <class U>
    HRESULT As(ComPtr<U>& out) const
    {
        if (!m_p)
            return E_POINTER;
        return m_p->QueryInterface(U::kIID, out.PutVoid());
    }

private:
    T* m_p = nullptr;
};

// Atomic reference count for implementations; Release deletes at zero.
class ComRefCount {
public:
    ULONG Increment() { return ++m_count; }
    ULONG Decrement() { return --m_count; }
    ULONG Value() const { return m_count.load(); }
    // Moves expected to desired when the count still is expected (else loads it).
    bool CompareExchange(ULONG& expected, ULONG desired) { return m_count.compare_exchange_weak(expected, desired); }

private:
    std::atomic<ULONG> m_count{0};
};

// ---- Strings -------------------------------------------------------------------
// A BSTR points at UTF-16 text with its byte length stored just before it and a
// terminating zero after it. A null BSTR is the empty string.
using OLECHAR = char16_t;
using BSTR = OLECHAR*;

BSTR SysAllocString(const OLECHAR* text);
BSTR SysAllocStringLen(const OLECHAR* text, uint32_t length);
void SysFreeString(BSTR text);
uint32_t SysStringLen(BSTR text);
BSTR BstrFromString(const wxString& text);
wxString StringFromBstr(const OLECHAR* text);

// Owner of one BSTR.
class ComBSTR {
public:
    ComBSTR() = default;
    explicit ComBSTR(const wxString& text) : m_text(BstrFromString(text)) {}
    ComBSTR(const ComBSTR&) = delete;
    ComBSTR& operator=(const ComBSTR&) = delete;
    ComBSTR(ComBSTR&& o) noexcept : m_text(std::exchange(o.m_text, nullptr)) {}
    ComBSTR& operator=(ComBSTR&& o) noexcept
    {
        std::swap(m_text, o.m_text);
        return *this;
    }
    ~ComBSTR() { SysFreeString(m_text); }
    BSTR Get() const { return m_text; }
    BSTR* Put()
    {
        SysFreeString(std::exchange(m_text, nullptr));
        return &m_text;
    }
    BSTR Detach() { return std::exchange(m_text, nullptr); }
    wxString ToString() const { return StringFromBstr(m_text); }

private:
    BSTR m_text = nullptr;
};

// ---- Task allocator --------------------------------------------------------------
// Memory blocks handed from a module to its caller, who frees them with CoTaskMemFree.
void* CoTaskMemAlloc(size_t size);
void CoTaskMemFree(void* block);

// ---- Connection points -------------------------------------------------------------
// Event sinks connect through the source object's connection point for the events'
// interface; the source holds a reference to each sink until it is disconnected.
struct IConnectionPoint : IUnknown {
    static constexpr IID kIID = IID_IConnectionPoint;
    virtual HRESULT GetConnectionInterface(IID* iid) = 0;
    virtual HRESULT Advise(IUnknown* sink, DWORD* cookie) = 0;
    virtual HRESULT Unadvise(DWORD cookie) = 0;

protected:
    ~IConnectionPoint() = default;
};

struct IConnectionPointContainer : IUnknown {
    static constexpr IID kIID = IID_IConnectionPointContainer;
    virtual HRESULT FindConnectionPoint(REFIID iid, IConnectionPoint** point) = 0;

protected:
    ~IConnectionPointContainer() = default;
};

// Connects sink to the connection point of source for the events interface iid.
HRESULT ComAdvise(IUnknown* source, REFIID iid, IUnknown* sink, DWORD* cookie);
HRESULT ComUnadvise(IUnknown* source, REFIID iid, DWORD cookie);

// ---- Error information ----------------------------------------------------------------
// An object keeps the error information of its last failed call per calling thread;
// the caller takes it through GetErrorInfo right after the failing call.
struct ComErrorInfo {
    IID iid;
    wxString source;
    wxString description;
};

struct ISupportErrorInfo : IUnknown {
    static constexpr IID kIID = IID_ISupportErrorInfo;
    virtual HRESULT InterfaceSupportsErrorInfo(REFIID iid) = 0;
    // Takes the calling thread's error information (S_FALSE and nothing when none).
    virtual HRESULT GetErrorInfo(BSTR* source, BSTR* description) = 0;

protected:
    ~ISupportErrorInfo() = default;
};

// ---- Registration -------------------------------------------------------------------
// The factory every in-process server exports: creates an object and queries it for iid.
extern "C" {
typedef HRESULT (*ComFactoryFunction)(const IID* iid, void** ppv);
}

struct ComServerRegistration {
    wxString progId;                  // e.g. "Stagevid.CoCVOStagevid.2"
    wxString versionIndependentProgId; // may be empty; its CurVer names progId
    CLSID clsid;
    wxString description;
    wxString libraryPath;             // absolute path of the shared library
    wxString factoryName;             // exported factory function
};

// Path of the registration file: $CANTIVO_COM_REGISTRY when set, else
// $XDG_CONFIG_HOME/Velmora/com-registry.ini (~/.config when XDG_CONFIG_HOME is unset).
wxString ComRegistryPath();

// The absolute path of the shared library holding the address (links resolved); empty
// when it cannot be told. A module passes one of its own functions.
wxString ModuleFilePathOf(const void* addressInModule);

// Writes the server's ProgIDs, replacing every earlier entry of its class.
HRESULT RegisterServer(const ComServerRegistration& server);
// Removes every entry of the class; S_FALSE when there was none.
HRESULT UnregisterServer(const CLSID& clsid);
// Looks a ProgID up (following CurVer of a version-independent ProgID).
HRESULT LookupServer(const wxString& progId, ComServerRegistration& out);

// Loads the registered library of progId (kept loaded for the life of the process)
// and calls its factory. CO_E_CLASSSTRING for an unknown ProgID, REGDB_E_CLASSNOTREG
// for an incomplete entry, CO_E_DLLNOTFOUND when the library is not an existing
// absolute path, CO_E_ERRORINDLL when it cannot be loaded or lacks the factory;
// otherwise the factory's result.
HRESULT CreateInstanceByProgID(const wxString& progId, REFIID iid, void** ppv);

template <class T>
HRESULT CreateInstanceByProgID(const wxString& progId, ComPtr<T>& out)
{
    return CreateInstanceByProgID(progId, T::kIID, out.PutVoid());
}

// ---- Server objects ---------------------------------------------------------------------
// QueryInterface of an object that implements First and Rest... (First also answers
// IUnknown): the interface asked for, with a reference added; E_NOINTERFACE otherwise.
template <class First, class... Rest, class T>
HRESULT ComQueryInterface(T* self, REFIID iid, void** ppv)
{
    if (!ppv)
        return E_POINTER;
    *ppv = nullptr;
    if (iid == IID_IUnknown || iid == First::kIID)
        *ppv = static_cast<First*>(self);
    else
        (void)((iid == Rest::kIID && (*ppv = static_cast<Rest*>(self), true)) || ...);
    if (!*ppv)
        return E_NOINTERFACE;
    static_cast<First*>(self)->AddRef();
    return S_OK;
}

// The sinks advised to an object that is its own (single) connection point, for the
// events interface `events`; cookies count from 1.
template <class Sink>
class CComSinks {
public:
    explicit CComSinks(const IID& events) : m_events(events) {}

    // IConnectionPointContainer::FindConnectionPoint answering `self`.
    HRESULT Find(IConnectionPoint* self, REFIID iid, IConnectionPoint** point) const
    {
        if (!point)
            return E_POINTER;
        *point = nullptr;
        if (!(iid == m_events))
            return CONNECT_E_NOCONNECTION;
        *point = self;
        self->AddRef();
        return S_OK;
    }
    HRESULT GetInterface(IID* iid) const
    {
        if (!iid)
            return E_POINTER;
        *iid = m_events;
        return S_OK;
    }
    HRESULT Advise(IUnknown* sink, DWORD* cookie)
    {
        if (!sink || !cookie)
            return E_POINTER;
        *cookie = 0;
        ComPtr<Sink> events;
        if (FAILED(sink->QueryInterface(m_events, events.PutVoid())))
            return CONNECT_E_CANNOTCONNECT;
        std::lock_guard lock(m_lock);
        *cookie = m_nextCookie++;
        m_sinks.emplace_back(*cookie, std::move(events));
        return S_OK;
    }
    HRESULT Unadvise(DWORD cookie)
    {
        ComPtr<Sink> gone; // released once the lock is free: its Release may call back
        std::lock_guard lock(m_lock);
        for (auto it = m_sinks.begin(); it != m_sinks.end(); ++it)
            if (it->first == cookie) {
                gone = std::move(it->second);
                m_sinks.erase(it);
                return S_OK;
            }
        return CONNECT_E_NOCONNECTION;
    }
    // The sinks now, each held while the caller fires at it.
    std::vector<ComPtr<Sink>> Snapshot() const
    {
        std::lock_guard lock(m_lock);
        std::vector<ComPtr<Sink>> sinks;
        for (const auto& entry : m_sinks)
            sinks.push_back(entry.second);
        return sinks;
    }

private:
    const IID m_events;
    mutable std::mutex m_lock;
    std::vector<std::pair<DWORD, ComPtr<Sink>>> m_sinks;
    DWORD m_nextCookie = 1;
};

// An object's error information, per calling thread (ISupportErrorInfo::GetErrorInfo).
class CComErrorStore {
public:
    void Set(const IID& iid, const wxString& source, const wxString& description);
    // Takes the calling thread's information: S_FALSE and nothing when there is none.
    HRESULT Take(BSTR* source, BSTR* description);

private:
    std::mutex m_lock;
    std::map<std::thread::id, ComErrorInfo> m_errors;
};

// ---- In-process servers ---------------------------------------------------------------
// The class factory of a server object: `make` allocates it (null: out of memory); the
// object lives on the reference the query for iid adds and is gone again when the query
// fails.
template <class Make>
HRESULT ComCreateObject(REFIID iid, void** ppv, Make make)
{
    if (!ppv)
        return E_POINTER;
    *ppv = nullptr;
    auto* object = make();
    if (!object)
        return E_OUTOFMEMORY;
    object->AddRef();
    const HRESULT hr = object->QueryInterface(iid, ppv);
    object->Release();
    return hr;
}

// A library's own registration: `server` without its library path, which is that of the
// library holding `addressInModule` (one of its exported functions).
HRESULT RegisterServerOfModule(ComServerRegistration server, const void* addressInModule);
// Removes the library's class: S_OK, or E_FAIL when the registration cannot be written.
HRESULT UnregisterServerOfModule(const CLSID& clsid);

// Messages a library shows through its host: the host hands in a presenter (text,
// caption, box flags as UTF-16); without one they go to stderr.
extern "C" {
typedef int (*ComMessagePresenter)(const char16_t* text, const char16_t* caption, unsigned type);
}
class CComModuleMessages {
public:
    void SetPresenter(ComMessagePresenter presenter) { m_presenter = presenter; }
    int Show(const wxString& text, const wxString& caption, unsigned type) const;

private:
    std::atomic<ComMessagePresenter> m_presenter{nullptr};
};

// The registration file as sections of key/value pairs, in file order.
struct ComRegistryFile {
    struct Section {
        wxString name;
        std::vector<std::pair<wxString, wxString>> values;
        wxString Get(const wxString& key) const;
        void Set(const wxString& key, const wxString& value);
    };
    std::vector<Section> sections;

    Section* Find(const wxString& name);
    // Parses INI text (';' and '#' start comments); never fails, skips bad lines.
    static ComRegistryFile Parse(const std::string& utf8);
    std::string Format() const;
    // Reads the file; a missing file reads as empty.
    static ComRegistryFile Load(const wxString& path);
    // Saves through a temporary file renamed over the old one.
    bool Save(const wxString& path) const;
};
