// Libraries that only some features need are opened on their first use, not with the
// program: each one linked is mapped and relocated by every start. Their users keep a table
// of the functions they call, filled here by name.
#pragma once

#include <dlfcn.h>

#include <mutex>

// Looks a function up in an opened library; false when it is missing.
template <typename F>
bool ResolveLibraryFunction(void* library, const char* name, F& function)
{
    function = reinterpret_cast<F>(::dlsym(library, name));
    return function != nullptr;
}

// The table (a struct of function pointers with a bool `loaded`) of the library named
// fileName, filled by fill(library, table) the first time it is asked for, on any thread.
// The library stays open for the rest of the run: what it made may be in use anywhere.
// When the library or one of its functions is missing, the table stays empty (loaded false).
template <typename Table, typename Fill>
const Table& LibraryFunctionsOnce(const char* fileName, Fill fill)
{
    static Table table;
    static std::once_flag once;
    std::call_once(once, [&] {
        void* library = ::dlopen(fileName, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
        if (!library)
            return;
        Table filled;
        if (!fill(library, filled))
            return;
        filled.loaded = true;
        table = filled;
    });
    return table;
}
