/*
 * Looks up texts by id in two layers: a replaceable current module, then the built-in English
 * table. Each module copies its table into a map of its own when it is made, whether the table
 * comes from the program, a shared library or memory. The current module is reached under the lock
 * only, since another thread may replace it; the English one is built on first use, does not
 * change afterwards and is read without the lock.
 */
#include "platform/StringTable.h"

#include "resources/ResourceModule.h"

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <mutex>
#include <system_error>

#include <dlfcn.h>

namespace {

const CantivoStringEntry kEnglish[] = {
#include "resources/StringsEn.inc"
};

// The current module is switched at start-up and by tests; lookups may come from the
// splash thread, so both go under one lock.
std::mutex g_lock;
std::unique_ptr<ResourceModule> g_current;

// The static is initialised once even when two threads arrive together, and it lives until the
// program exits, so callers may use the reference outside g_lock.
const ResourceModule& English()
{
    static const std::unique_ptr<ResourceModule> english = ResourceModule::BuiltInEnglish();
    return *english;
}

} // namespace

std::unique_ptr<ResourceModule> ResourceModule::BuiltInEnglish()
{
    std::unique_ptr<ResourceModule> module(new ResourceModule);
    module->m_name = "English";
    module->m_builtIn = true;
    module->AddEntries(kEnglish, static_cast<unsigned>(std::size(kEnglish)));
    return module;
}

std::unique_ptr<ResourceModule> ResourceModule::LoadLibrary(const wxString& path, wxString* error)
{
    auto fail = [error](const wxString& why) -> std::unique_ptr<ResourceModule> {
        if (error)
            *error = why;
        return nullptr;
    };
    // RTLD_NOW resolves every symbol here, so an incomplete library fails at this point and not at
    // a later call; RTLD_LOCAL keeps its symbols from serving libraries loaded afterwards.
    void* handle = dlopen(path.utf8_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = dlerror();
        return fail(why ? wxString::FromUTF8(why) : wxString("cannot load ") + path);
    }
    auto function = reinterpret_cast<CantivoStringTableFunction>(dlsym(handle, CANTIVO_STRING_TABLE_SYMBOL));
    unsigned count = 0;
    // A missing function and a function that returns no table are handled alike.
    const CantivoStringEntry* table = function ? function(&count) : nullptr;
    if (!table) {
        // No module owns the handle yet, so it has to be closed by hand; once m_handle is set, the
        // destructor does it.
        dlclose(handle);
        return fail(path + ": no string table");
    }
    std::unique_ptr<ResourceModule> module(new ResourceModule);
    module->m_name = path;
    module->m_handle = handle;
    module->AddEntries(table, count);
    return module;
}

std::unique_ptr<ResourceModule> ResourceModule::FromEntries(const Entries& entries, const wxString& name)
{
    std::unique_ptr<ResourceModule> module(new ResourceModule);
    module->m_name = name;
    // For a repeated id the last text wins here, while AddEntries keeps the first, because emplace
    // does not overwrite.
    for (const auto& [id, text] : entries)
        module->m_strings[id] = text;
    return module;
}

ResourceModule::~ResourceModule()
{
    // The texts were copied at load time, so nothing points into the library any more.
    if (m_handle)
        dlclose(m_handle);
}

void ResourceModule::AddEntries(const void* table, unsigned count)
{
    const auto* entries = static_cast<const CantivoStringEntry*>(table);
    m_strings.reserve(count);
    // An entry with a null text is left out, so a lookup of its id goes on to the English table.
    // An empty text is stored and hides the English one.
    for (unsigned i = 0; i < count; ++i)
        if (entries[i].text)
            m_strings.emplace(entries[i].id, wxString::FromUTF8(entries[i].text));
}

const wxString* ResourceModule::Find(unsigned id) const
{
    auto it = m_strings.find(id);
    return it == m_strings.end() ? nullptr : &it->second;
}

std::vector<unsigned> ResourceModule::Ids() const
{
    std::vector<unsigned> ids;
    ids.reserve(m_strings.size());
    for (const auto& entry : m_strings)
        ids.push_back(entry.first);
    std::sort(ids.begin(), ids.end());
    return ids;
}

namespace StringTable {

wxString Load(unsigned id)
{
    {
        // Find points into the module's map, so the text is copied before the lock is released;
        // after that SetCurrentModule may destroy the module.
        std::lock_guard lock(g_lock);
        if (g_current)
            if (const wxString* text = g_current->Find(id))
                return *text;
    }
    const wxString* text = English().Find(id);
    return text ? *text : wxString();
}

bool Has(unsigned id)
{
    {
        std::lock_guard lock(g_lock);
        if (g_current && g_current->Find(id))
            return true;
    }
    return English().Find(id) != nullptr;
}

void SetCurrentModule(std::unique_ptr<ResourceModule> module)
{
    std::unique_ptr<ResourceModule> old;
    {
        std::lock_guard lock(g_lock);
        old = std::move(g_current);
        g_current = std::move(module);
    }
    // The old library is closed outside the lock.
}

bool IsLibraryCurrent()
{
    // A module made by FromEntries counts as a library too, since only BuiltInEnglish sets the
    // flag tested here.
    std::lock_guard lock(g_lock);
    return g_current && !g_current->IsBuiltIn();
}

wxString CurrentModuleName()
{
    std::lock_guard lock(g_lock);
    return g_current ? g_current->Name() : English().Name();
}

wxString SpanishLibraryFileName()
{
    return CANTIVO_SPANISH_LIBRARY;
}

wxString DefaultSpanishLibraryPath()
{
    std::error_code ec;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    // If the link cannot be read, the folder is empty and the result is the bare file name, which
    // dlopen looks for in its library search path.
    const std::filesystem::path folder = ec ? std::filesystem::path() : exe.parent_path();
    return wxString::FromUTF8((folder / CANTIVO_SPANISH_LIBRARY).string());
}

bool LoadSpanishLibrary(const wxString& path, wxString* error)
{
    // The library is loaded before the lock is taken, and a failure leaves whichever module was
    // current in place.
    std::unique_ptr<ResourceModule> module = ResourceModule::LoadLibrary(path, error);
    if (!module)
        return false;
    SetCurrentModule(std::move(module));
    return true;
}

std::vector<unsigned> BuiltInIds()
{
    return English().Ids();
}

} // namespace StringTable
