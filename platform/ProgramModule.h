// A module of the program's own (a shared library beside the program) opened the first time
// one of its functions is needed, so that a start maps none of the libraries it links. The
// module hands over a table of plain functions whose first member is the table's version;
// a module from another build, with another version, is refused like a missing one.
#pragma once

#include <wx/string.h>

#include <atomic>
#include <mutex>

class CProgramModule {
public:
    // The module's file name in the program's folder, the name of the function that returns
    // its table, and the version of the table this build knows.
    CProgramModule(const char* fileName, const char* tableFunction, int version)
        : m_fileName(fileName), m_tableFunction(tableFunction), m_version(version)
    {
    }
    CProgramModule(const CProgramModule&) = delete;
    CProgramModule& operator=(const CProgramModule&) = delete;

    // Calls the module's table function found at symbol through its own type (a call through
    // another function type is undefined).
    using TableCall = const void* (*)(void* symbol);

    // The table, opened on the first call from any thread and kept for the rest of the run;
    // null when the module is missing or refused, and then *error says so (without error,
    // the user is warned which component is not available).
    const void* Table(TableCall call, wxString* error = nullptr);
    // Whether the module's library has been mapped in this run.
    bool IsLoaded() const { return m_loaded; }

private:
    const char* m_fileName;
    const char* m_tableFunction;
    int m_version;
    std::once_flag m_once;
    std::atomic<bool> m_loaded{false};
    const void* m_table = nullptr;
    wxString m_error;
};

// Gives a typed table (a struct whose first member is `int version`); the module exports
// `extern "C" const Table* <table function>()`.
template <typename Table>
const Table* ProgramModuleTable(CProgramModule& module, wxString* error)
{
    const void* table = module.Table(
        [](void* symbol) -> const void* { return reinterpret_cast<const Table* (*)()>(symbol)(); }, error);
    return static_cast<const Table*>(table);
}
