/*
 * Supplies a small COM runtime on top of dlopen: counted strings, task memory, connection points,
 * registration and creation by ProgID. A text file of sections takes the place of the system
 * registry. Registering loads that file whole, changes its sections in memory and saves it again,
 * with one mutex held throughout. CreateInstanceByProgID looks up the section, loads the library
 * it names and calls the factory function found there. Errors are kept per thread until taken, and
 * messages go to a presenter when one is set, else to standard error.
 */
#include "platform/ComLite.h"

#include "platform/AtomicFile.h"

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <sstream>

std::string GuidToString(const GUID& g)
{
    // The text takes 38 characters with its braces and dashes, plus the closing zero.
    char text[40];
    std::snprintf(text, sizeof text, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}", g.Data1,
                  g.Data2, g.Data3, g.Data4[0], g.Data4[1], g.Data4[2], g.Data4[3], g.Data4[4],
                  g.Data4[5], g.Data4[6], g.Data4[7]);
    return text;
}

// ---- Strings -------------------------------------------------------------------

BSTR SysAllocStringLen(const OLECHAR* text, uint32_t length)
{
    // The block holds a 4-byte length in bytes, the characters and a closing zero. For "abc" that
    // is 4 + 6 + 2 = 12 bytes with 6 stored, and the pointer returned lies 4 bytes into the block.
    const size_t bytes = size_t(length) * sizeof(OLECHAR);
    auto* block = static_cast<char*>(std::malloc(sizeof(uint32_t) + bytes + sizeof(OLECHAR)));
    if (!block)
        return nullptr;
    const uint32_t stored = static_cast<uint32_t>(bytes);
    std::memcpy(block, &stored, sizeof stored);
    auto* chars = reinterpret_cast<OLECHAR*>(block + sizeof(uint32_t));
    // Without a text the characters are zeroed, leaving a string of the wanted length for the
    // caller to fill.
    if (text)
        std::memcpy(chars, text, bytes);
    else
        std::memset(chars, 0, bytes);
    chars[length] = 0;
    return chars;
}

// Null stays null rather than becoming an empty string. The length is counted up to the first
// zero.
BSTR SysAllocString(const OLECHAR* text)
{
    if (!text)
        return nullptr;
    uint32_t length = 0;
    while (text[length])
        ++length;
    return SysAllocStringLen(text, length);
}

// Steps back over the length to the address malloc gave, so only strings allocated by the
// functions above may be passed. Null is ignored.
void SysFreeString(BSTR text)
{
    if (text)
        std::free(reinterpret_cast<char*>(text) - sizeof(uint32_t));
}

// Reads the stored length instead of counting, so zeros inside the text are included.
uint32_t SysStringLen(BSTR text)
{
    if (!text)
        return 0;
    uint32_t bytes = 0;
    std::memcpy(&bytes, reinterpret_cast<char*>(text) - sizeof(uint32_t), sizeof bytes);
    return bytes / sizeof(OLECHAR);
}

BSTR BstrFromString(const wxString& text)
{
    std::u16string utf16;
    utf16.reserve(text.length());
    for (wxUniChar ch : text) {
        const uint32_t c = ch.GetValue();
        if (c >= 0x10000) {
            // U+1F600 less 0x10000 is 0xF600: its upper bits 0x3D give D83D, its lower ten bits
            // 0x200 give DE00.
            utf16.push_back(static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10)));
            utf16.push_back(static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF)));
        } else {
            utf16.push_back(static_cast<char16_t>(c));
        }
    }
    // An empty text gives an allocated string of length 0; null comes back only when memory runs
    // out.
    return SysAllocStringLen(utf16.data(), static_cast<uint32_t>(utf16.size()));
}

// Reads up to the first zero, ignoring the stored length, so text behind an embedded zero is left
// out. Null gives an empty text.
wxString StringFromBstr(const OLECHAR* text)
{
    wxString out;
    for (size_t i = 0; text && text[i]; ++i) {
        uint32_t c = text[i];
        // Looking one unit ahead stays inside the string, because text[i] is not the closing zero.
        // An unpaired surrogate is passed on as it is.
        if (c >= 0xD800 && c < 0xDC00 && text[i + 1] >= 0xDC00 && text[i + 1] < 0xE000) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        }
        out += wxUniChar(c);
    }
    return out;
}

// ---- Task allocator ----------------------------------------------------------------

void* CoTaskMemAlloc(size_t size)
{
    // malloc(0) may return null, which a caller would take for a lack of memory.
    return std::malloc(size ? size : 1);
}

void CoTaskMemFree(void* block)
{
    std::free(block);
}

// ---- Connection points -----------------------------------------------------------------

static HRESULT FindPoint(IUnknown* source, REFIID iid, ComPtr<IConnectionPoint>& point)
{
    if (!source)
        return E_POINTER;
    ComPtr<IConnectionPointContainer> container;
    // Connection points are reached in two steps: the source is asked for its container, then the
    // container for the point of this interface. A source without a container fails here with its
    // own error code.
    HRESULT hr = source->QueryInterface(IID_IConnectionPointContainer, container.PutVoid());
    if (FAILED(hr))
        return hr;
    return container->FindConnectionPoint(iid, point.Put());
}

// The cookie is cleared before the lookup, so it is 0 when no point is found. ComUnadvise needs
// the cookie together with the same iid.
HRESULT ComAdvise(IUnknown* source, REFIID iid, IUnknown* sink, DWORD* cookie)
{
    if (!cookie)
        return E_POINTER;
    *cookie = 0;
    ComPtr<IConnectionPoint> point;
    HRESULT hr = FindPoint(source, iid, point);
    return FAILED(hr) ? hr : point->Advise(sink, cookie);
}

HRESULT ComUnadvise(IUnknown* source, REFIID iid, DWORD cookie)
{
    ComPtr<IConnectionPoint> point;
    HRESULT hr = FindPoint(source, iid, point);
    return FAILED(hr) ? hr : point->Unadvise(cookie);
}

// ---- Registration file -------------------------------------------------------------------

wxString ComRegistryFile::Section::Get(const wxString& key) const
{
    // Keys are compared without regard to case. A missing key and an empty value look the same to
    // the caller.
    for (const auto& [k, v] : values)
        if (k.CmpNoCase(key) == 0)
            return v;
    return wxString();
}

// Replaces a value in place, so a key appears once and keeps its position and first spelling. When
// a parsed file repeats a key, the last value wins.
void ComRegistryFile::Section::Set(const wxString& key, const wxString& value)
{
    for (auto& [k, v] : values)
        if (k.CmpNoCase(key) == 0) {
            v = value;
            return;
        }
    values.emplace_back(key, value);
}

// The pointer leads into sections, so it must be used before the list is changed.
ComRegistryFile::Section* ComRegistryFile::Find(const wxString& name)
{
    for (auto& s : sections)
        if (s.name.CmpNoCase(name) == 0)
            return &s;
    return nullptr;
}

static std::string Trim(const std::string& s)
{
    // Including '\r' lets files with Windows line ends parse the same way.
    const char* ws = " \t\r\n";
    const size_t b = s.find_first_not_of(ws);
    if (b == std::string::npos)
        return std::string();
    return s.substr(b, s.find_last_not_of(ws) - b + 1);
}

// Lines that fit no rule are skipped instead of failing the whole file, so the result may be empty
// but there is no error to report.
ComRegistryFile ComRegistryFile::Parse(const std::string& utf8)
{
    ComRegistryFile file;
    std::istringstream in(utf8);
    std::string line;
    Section* current = nullptr;
    while (std::getline(in, line)) {
        line = Trim(line);
        if (line.empty() || line[0] == ';' || line[0] == '#')
            continue;
        if (line.front() == '[') {
            if (line.back() != ']')
                continue;
            file.sections.push_back({wxString::FromUTF8(Trim(line.substr(1, line.size() - 2))), {}});
            // Set again after each added section, since growing the list may move the earlier
            // ones.
            current = &file.sections.back();
            continue;
        }
        // Only the first '=' divides the line, so a value may contain more: "Library=/a=b" gives
        // "/a=b". Entries before the first heading belong to no section and are dropped.
        const size_t eq = line.find('=');
        if (!current || eq == std::string::npos)
            continue;
        current->Set(wxString::FromUTF8(Trim(line.substr(0, eq))), wxString::FromUTF8(Trim(line.substr(eq + 1))));
    }
    return file;
}

// Writes a form that Parse reads back. Comments someone added to the file are lost on the next
// save, as Parse does not keep them.
std::string ComRegistryFile::Format() const
{
    std::string out = "; In-process servers: ProgID -> shared library and factory\n";
    for (const auto& s : sections) {
        out += "\n[" + std::string(s.name.utf8_str()) + "]\n";
        for (const auto& [k, v] : s.values)
            out += std::string(k.utf8_str()) + "=" + std::string(v.utf8_str()) + "\n";
    }
    return out;
}

ComRegistryFile ComRegistryFile::Load(const wxString& path)
{
    std::string bytes;
    // A file that cannot be read counts as one without entries, which lets the first registration
    // start from nothing.
    return ReadWholeFile(path, bytes) ? Parse(bytes) : ComRegistryFile();
}

// Makes missing parents first by calling itself: for "/a/b/c" it works back until a folder exists,
// then creates the rest on the way out. The test slash > 0 stops it at the root.
static bool MakeFolders(const std::string& folder)
{
    if (folder.empty())
        return true;
    struct stat st{};
    if (::stat(folder.c_str(), &st) == 0)
        return S_ISDIR(st.st_mode);
    const size_t slash = folder.find_last_of('/');
    if (slash != std::string::npos && slash > 0 && !MakeFolders(folder.substr(0, slash)))
        return false;
    // EEXIST means that something else created the folder after the stat above.
    return ::mkdir(folder.c_str(), 0755) == 0 || errno == EEXIST;
}

bool ComRegistryFile::Save(const wxString& path) const
{
    const std::string target(path.utf8_str());
    const size_t slash = target.find_last_of('/');
    // The atomic write puts its temporary file beside the target and does not create folders
    // itself.
    if (slash != std::string::npos && !MakeFolders(target.substr(0, slash)))
        return false;
    return WriteFileAtomically(path, Format());
}

// The first usable setting wins: the override, an absolute XDG_CONFIG_HOME, .config below HOME,
// then /tmp. The environment is read at each call, so a change applies to the next one.
wxString ComRegistryPath()
{
    if (const char* over = std::getenv("CANTIVO_COM_REGISTRY"); over && *over)
        return wxString::FromUTF8(over);
    std::string base;
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg == '/')
        base = xdg;
    else if (const char* home = std::getenv("HOME"); home && *home)
        base = std::string(home) + "/.config";
    else
        base = "/tmp";
    return wxString::FromUTF8(base + "/Velmora/com-registry.ini");
}

// Registration file reads and writes of this process are serialised.
static std::mutex& RegistryMutex()
{
    // Created on the first call, so it is ready even for code that runs during static
    // initialisation.
    static std::mutex m;
    return m;
}

// Both the versioned and the version-independent section carry the CLSID, so one pass removes the
// pair.
static void RemoveClass(ComRegistryFile& file, const CLSID& clsid)
{
    const wxString id = GuidToString(clsid);
    std::erase_if(file.sections, [&](const ComRegistryFile::Section& s) { return s.Get("CLSID").CmpNoCase(id) == 0; });
}

HRESULT RegisterServer(const ComServerRegistration& server)
{
    // The library path must be absolute because CreateInstanceByProgID refuses any other.
    if (server.progId.empty() || server.factoryName.empty() || !server.libraryPath.StartsWith("/"))
        return E_INVALIDARG;
    std::lock_guard lock(RegistryMutex());
    const wxString path = ComRegistryPath();
    ComRegistryFile file = ComRegistryFile::Load(path);
    // Removing by class first means that registering again under a new ProgID leaves no entry
    // under the old one.
    RemoveClass(file, server.clsid);
    const wxString clsid = GuidToString(server.clsid);
    ComRegistryFile::Section entry{server.progId, {}};
    entry.Set("CLSID", clsid);
    entry.Set("Description", server.description);
    entry.Set("Library", server.libraryPath);
    entry.Set("Factory", server.factoryName);
    // The name may still belong to another class; it is taken over, so that Find meets just one
    // section of that name.
    std::erase_if(file.sections, [&](const auto& s) { return s.name.CmpNoCase(server.progId) == 0; });
    file.sections.push_back(entry);
    if (!server.versionIndependentProgId.empty()) {
        std::erase_if(file.sections,
                      [&](const auto& s) { return s.name.CmpNoCase(server.versionIndependentProgId) == 0; });
        ComRegistryFile::Section vi{server.versionIndependentProgId, {}};
        vi.Set("CLSID", clsid);
        vi.Set("Description", server.description);
        // This section has no library or factory of its own; LookupServer follows CurVer to the
        // section that does.
        vi.Set("CurVer", server.progId);
        file.sections.push_back(vi);
    }
    return file.Save(path) ? S_OK : E_FAIL;
}

HRESULT UnregisterServer(const CLSID& clsid)
{
    std::lock_guard lock(RegistryMutex());
    const wxString path = ComRegistryPath();
    ComRegistryFile file = ComRegistryFile::Load(path);
    const size_t before = file.sections.size();
    RemoveClass(file, clsid);
    // Nothing matched, so the file is not written. S_FALSE is still a success code.
    if (file.sections.size() == before)
        return S_FALSE;
    return file.Save(path) ? S_OK : E_FAIL;
}

// Fills out as it goes, so its fields may be partly set when the lookup fails.
HRESULT LookupServer(const wxString& progId, ComServerRegistration& out)
{
    std::lock_guard lock(RegistryMutex());
    ComRegistryFile file = ComRegistryFile::Load(ComRegistryPath());
    wxString name = progId;
    // A version-independent ProgID names its current version; a short chain at most.
    for (int hop = 0; hop < 4; ++hop) {
        const ComRegistryFile::Section* s = file.Find(name);
        if (!s)
            return CO_E_CLASSSTRING;
        const wxString next = s->Get("CurVer");
        // With "App.Thing" naming "App.Thing.1", the second pass finds the real entry. A section
        // naming itself ends the chain, and names that form a ring run out of hops and fail.
        if (!next.empty() && next.CmpNoCase(name) != 0) {
            out.versionIndependentProgId = name;
            name = next;
            continue;
        }
        out.progId = s->name;
        out.description = s->Get("Description");
        out.libraryPath = s->Get("Library");
        out.factoryName = s->Get("Factory");
        // A CLSID that cannot be read does not fail the lookup, as creation relies on the library
        // and factory alone.
        if (!ParseGuid(std::string(s->Get("CLSID").utf8_str()), out.clsid))
            out.clsid = GUID{};
        return out.libraryPath.empty() || out.factoryName.empty() ? REGDB_E_CLASSNOTREG : S_OK;
    }
    return CO_E_CLASSSTRING;
}

// Libraries stay loaded once loaded: objects of a module may outlive every caller's
// reference to its factory, and our modules answer "cannot unload now" anyway.
static void* LoadServerLibrary(const std::string& path)
{
    static std::mutex m;
    static std::map<std::string, void*> loaded;
    std::lock_guard lock(m);
    // Paths are compared as text. Failed loads are not remembered, so a later call tries again.
    if (auto it = loaded.find(path); it != loaded.end())
        return it->second;
    // RTLD_NOW makes unresolved functions show up here instead of at a later call. RTLD_LOCAL
    // keeps the symbols of one module from being used to resolve those of another.
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (handle)
        loaded.emplace(path, handle);
    else
        std::fprintf(stderr, "COM-lite: cannot load %s: %s\n", path.c_str(), ::dlerror());
    return handle;
}

HRESULT CreateInstanceByProgID(const wxString& progId, REFIID iid, void** ppv)
{
    if (!ppv)
        return E_POINTER;
    *ppv = nullptr;
    ComServerRegistration server;
    HRESULT hr = LookupServer(progId, server);
    if (FAILED(hr))
        return hr;
    const std::string library(server.libraryPath.utf8_str());
    struct stat st{};
    // Checking the file first tells a missing library from one that fails to load. It also insists
    // on a full path, since dlopen would search the system's folders for a bare name.
    if (library.empty() || library[0] != '/' || ::stat(library.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return CO_E_DLLNOTFOUND;
    void* handle = LoadServerLibrary(library);
    if (!handle)
        return CO_E_ERRORINDLL;
    auto factory = reinterpret_cast<ComFactoryFunction>(::dlsym(handle, server.factoryName.utf8_str()));
    if (!factory)
        return CO_E_ERRORINDLL;
    // The factory's own result is passed on unchanged.
    return factory(&iid, ppv);
}

void CComErrorStore::Set(const IID& iid, const wxString& source, const wxString& description)
{
    std::lock_guard lock(m_lock);
    // Keyed by thread, so one thread does not see another's error. A newer error replaces the one
    // not yet taken.
    m_errors[std::this_thread::get_id()] = {iid, source, description};
}

// Hands out the calling thread's error once: the entry is erased, and a second call returns
// S_FALSE with both strings null. The caller must release the strings with SysFreeString.
HRESULT CComErrorStore::Take(BSTR* source, BSTR* description)
{
    if (!source || !description)
        return E_POINTER;
    *source = *description = nullptr;
    std::lock_guard lock(m_lock);
    auto it = m_errors.find(std::this_thread::get_id());
    if (it == m_errors.end())
        return S_FALSE;
    *source = BstrFromString(it->second.source);
    *description = BstrFromString(it->second.description);
    m_errors.erase(it);
    return S_OK;
}

HRESULT RegisterServerOfModule(ComServerRegistration server, const void* addressInModule)
{
    // Any address inside the module will do; it only serves to find the file the module was loaded
    // from.
    server.libraryPath = ModuleFilePathOf(addressInModule);
    if (server.libraryPath.empty())
        return E_FAIL;
    return RegisterServer(server);
}

HRESULT UnregisterServerOfModule(const CLSID& clsid)
{
    // S_FALSE passes SUCCEEDED, so removing a class that was not registered also reports S_OK.
    return SUCCEEDED(UnregisterServer(clsid)) ? S_OK : E_FAIL;
}

int CComModuleMessages::Show(const wxString& text, const wxString& caption, unsigned type) const
{
    // Loaded once into a local, so the pointer tested is the one called even if another thread
    // changes it meanwhile.
    if (ComMessagePresenter presenter = m_presenter.load()) {
        ComBSTR t(text), c(caption);
        // Gives the presenter an empty text in place of null when a string could not be allocated.
        return presenter(t.Get() ? t.Get() : u"", c.Get() ? c.Get() : u"", type);
    }
    std::fprintf(stderr, "%s: %s\n", static_cast<const char*>(caption.utf8_str()),
                 static_cast<const char*>(text.utf8_str()));
    return 1;
}

wxString ModuleFilePathOf(const void* addressInModule)
{
    Dl_info info{};
    if (!::dladdr(addressInModule, &info) || !info.dli_fname)
        return wxString();
    char resolved[4096];
    // realpath follows links and yields the absolute path that RegisterServer asks for. If it
    // fails, the name the loader recorded is used as it stands.
    return wxString::FromUTF8(::realpath(info.dli_fname, resolved) ? resolved : info.dli_fname);
}
