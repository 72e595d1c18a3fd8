// Workspace files (the saved pane layouts a user picks from the Workspace menu, copied in
// from the common folder): any bytes are read or refused without a crash or undefined
// behaviour, and a layout that reads is written and reads back the same.
#include "frame/WorkspaceFiles.h"
#include "fuzz/FuzzTarget.h"

#include <wx/init.h>

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static wxInitializer init;
    using namespace fuzztarget;
    const auto folder = FreshFolder("workspaces");
    const auto path = WriteFile(folder / "Input.xml", std::string_view(reinterpret_cast<const char*>(data), size));
    WorkspaceLayout layout;
    wxString error;
    if (!ReadWorkspaceFile(wxString::FromUTF8(path.string()), layout, &error))
        return 0;
    ListWorkspaceNames(wxString::FromUTF8(folder.string()));
    WorkspaceLayout back;
    if (!ParseWorkspaceFile(FormatWorkspaceFile(layout), back, &error))
        Finding("a written workspace does not read back: " + error.utf8_string());
    if (!(back == layout))
        Finding("a written workspace reads back with another layout");
    return 0;
}
