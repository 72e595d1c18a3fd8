// The dBase song tables of the Servadex program as the import reads them: an input of
// several files (CH.DBF, CH.FPT, HY.DBF, HY.FPT; fuzz/FuzzTarget.h) is written into a
// folder and imported. The import reads no more than the tables hold, without a crash or
// undefined behaviour, and lists only songs it stored.
#include "fuzz/FuzzLibrary.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace fuzztarget;
    OpenFreshLibrary();
    const auto folder = FreshFolder("servadex");
    for (const Part& part : SplitParts(data, size, 4)) {
        // Only plain names: the parts are files of the one folder.
        if (part.name.empty() || part.name.find('/') != std::string::npos || part.name == "." || part.name == "..")
            continue;
        WriteFile(folder / part.name, part.bytes);
    }
    CImportExportEngine engine;
    engine.ImportAll = true;
    RunImport(engine, IMPEX_SERVADEX, {}, WxPath(folder));
    CheckImportedSongs(engine);
    return 0;
}
