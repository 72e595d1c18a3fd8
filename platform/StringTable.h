// The program's string tables. Every user-visible text is looked up by its numeric id in
// the current resource module: the English table built into the program, or a resource
// library (the Spanish one, libloquela.so) loaded by name. Ids a library lacks fall back
// to the English text; an id unknown to both gives an empty text.
#pragma once

#include <wx/string.h>

#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

class ResourceModule {
public:
    using Entries = std::vector<std::pair<unsigned, wxString>>;

    // The English table of the program.
    static std::unique_ptr<ResourceModule> BuiltInEnglish();
    // A resource library by path; null with *error set when it cannot be loaded or
    // exports no string table.
    static std::unique_ptr<ResourceModule> LoadLibrary(const wxString& path, wxString* error = nullptr);
    // A module from a table in memory (tools and tests).
    static std::unique_ptr<ResourceModule> FromEntries(const Entries& entries, const wxString& name);

    ~ResourceModule();
    ResourceModule(const ResourceModule&) = delete;
    ResourceModule& operator=(const ResourceModule&) = delete;

    // The text of the id, or null when this module has none.
    const wxString* Find(unsigned id) const;
    // Every id of the module, ascending.
    std::vector<unsigned> Ids() const;
    const wxString& Name() const { return m_name; }
    bool IsBuiltIn() const { return m_builtIn; }

private:
    ResourceModule() = default;
    void AddEntries(const void* table, unsigned count);

    std::unordered_map<unsigned, wxString> m_strings;
    wxString m_name;
    bool m_builtIn = false;
    void* m_handle = nullptr; // dlopen handle of a library module
};

namespace StringTable {

// The text of the id in the current module, else the English text, else "".
wxString Load(unsigned id);
// True when the current module or the English table has the id.
bool Has(unsigned id);

// Makes the module current; null goes back to the built-in English table.
void SetCurrentModule(std::unique_ptr<ResourceModule> module);
// True while a module other than the built-in English table is current.
bool IsLibraryCurrent();
// Name of the current module ("English" for the built-in one, else the library's path).
wxString CurrentModuleName();

// The file name of the Spanish library and its place beside the program.
wxString SpanishLibraryFileName();
wxString DefaultSpanishLibraryPath();
// Loads the Spanish library (default: beside the program) and makes it current. False,
// with the English table staying current, when it cannot be loaded.
bool LoadSpanishLibrary(const wxString& path = DefaultSpanishLibraryPath(), wxString* error = nullptr);

// Every id of the built-in English table, ascending.
std::vector<unsigned> BuiltInIds();

} // namespace StringTable
