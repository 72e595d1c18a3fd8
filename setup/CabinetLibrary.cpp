// The cabinet library is opened on the first cabinet read, not with the program: resource
// packs in cabinets are rare, and every start would otherwise map and relocate it. These
// definitions stand in for the library's own two entry points; the cabinet reader calls
// them as it would call the library. Without the library no decompressor is made, which
// the reader reports as a cabinet it cannot open.
#include "platform/LibraryFunctions.h"

#include <mspack.h>

namespace {

struct MspackFunctions {
    decltype(&mspack_create_cab_decompressor) createCab = nullptr;
    decltype(&mspack_destroy_cab_decompressor) destroyCab = nullptr;
    bool loaded = false;
};

const MspackFunctions& Mspack()
{
    return LibraryFunctionsOnce<MspackFunctions>("libmspack.so.0", [](void* library, MspackFunctions& t) {
        return ResolveLibraryFunction(library, "mspack_create_cab_decompressor", t.createCab) &&
               ResolveLibraryFunction(library, "mspack_destroy_cab_decompressor", t.destroyCab);
    });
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
