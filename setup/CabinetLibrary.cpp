// The cabinet library is opened on the first cabinet read, not with the program: resource
// packs in cabinets are rare, and every start would otherwise map and relocate it. These
// definitions stand in for the library's own two entry points; the cabinet reader calls
// them as it would call the library. Without the library no decompressor is made, which
// the reader reports as a cabinet it cannot open.
#include <mspack.h>

#include <dlfcn.h>

#include <mutex>

namespace {

struct MspackFunctions {
    decltype(&mspack_create_cab_decompressor) createCab = nullptr;
    decltype(&mspack_destroy_cab_decompressor) destroyCab = nullptr;
    bool loaded = false;
};

template <typename F>
bool Resolve(void* library, const char* name, F& function)
{
    function = reinterpret_cast<F>(dlsym(library, name));
    return function != nullptr;
}

const MspackFunctions& Mspack()
{
    static MspackFunctions functions;
    static std::once_flag once;
    std::call_once(once, [] {
        // Kept open for the rest of the run: a decompressor's functions live in it.
        void* library = dlopen("libmspack.so.0", RTLD_NOW | RTLD_LOCAL);
        if (!library)
            return;
        MspackFunctions f;
        f.loaded = Resolve(library, "mspack_create_cab_decompressor", f.createCab) &&
                   Resolve(library, "mspack_destroy_cab_decompressor", f.destroyCab);
        if (f.loaded)
            functions = f;
    });
    return functions;
}

} // namespace

extern "C" {

struct mscab_decompressor* mspack_create_cab_decompressor(struct mspack_system* sys)
{
    return Mspack().loaded ? Mspack().createCab(sys) : nullptr;
}

void mspack_destroy_cab_decompressor(struct mscab_decompressor* self)
{
    if (Mspack().loaded)
        Mspack().destroyCab(self);
}

} // extern "C"
