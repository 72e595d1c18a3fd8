// Writes the empty song library of the version-3 layout that exports to that layout start
// from; the build puts it in the program folder.
#include "impex/ImportExportEngine.h"

#include <wx/filefn.h>
#include <wx/init.h>

#include <cstdio>

int main(int argc, char** argv)
{
    wxInitializer init(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <library file>\n", argv[0]);
        return 1;
    }
    const wxString path = wxString::FromUTF8(argv[1]);
    if (wxFileExists(path)) wxRemoveFile(path);
    return CreateVersion3LibraryFile(path) ? 0 : 1;
}
