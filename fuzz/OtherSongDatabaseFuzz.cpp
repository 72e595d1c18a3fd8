// Other programs' song databases (Jet ".mdb" files, or database files of ours) as the
// import reads them, for every kind the import page offers: each is imported or refused
// without a crash or undefined behaviour, and lists only songs it stored.
#include "fuzz/FuzzLibrary.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace fuzztarget;
    OpenFreshLibrary();
    const auto path = WriteInput("source.mdb", data, size);
    ImportDatabaseAs(path, {IMPEX_INTEGRITY, IMPEX_SONGPRO, IMPEX_SONGSCREEN, IMPEX_GENERIC_SONGS, IMPEX_ISP_MEDIA,
                            IMPEX_LIBRARY_V4});
    return 0;
}
