// Cabinets of the Resource Manager's disc ("Data1.cab") as it reads them: the Bible
// databases listed, and each listed name (and a few others) extracted into a folder. No
// crash or undefined behaviour, and nothing is written outside that folder.
#include "fuzz/FuzzTarget.h"
#include "setup/CabinetReader.h"

#include <wx/init.h>

#include <filesystem>
#include <set>
#include <string>

namespace {

namespace fs = std::filesystem;

std::set<std::string> FilesOutside(const fs::path& folder)
{
    std::set<std::string> files;
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(fuzztarget::ScratchFolder(), error);
         it != fs::recursive_directory_iterator(); it.increment(error)) {
        if (it->path() == folder || it->path().filename() == "tmp") {
            it.disable_recursion_pending();
            continue;
        }
        files.insert(it->path().string());
    }
    return files;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static wxInitializer init;
    using namespace fuzztarget;
    const fs::path cabinets = FreshFolder("cabinets");
    const fs::path cabinet = WriteFile(cabinets / "Data1.cab", std::string_view(reinterpret_cast<const char*>(data), size));
    const wxString path = wxString::FromUTF8(cabinet.string());
    wxArrayString names;
    ListCabinetBibles(path, names);
    names.Add("KJV.MDB");
    names.Add("..");
    names.Add("");
    const fs::path destination = FreshFolder("extracted");
    const std::set<std::string> before = FilesOutside(destination);
    for (const wxString& name : names)
        ExtractCabinetContent(path, wxString::FromUTF8(destination.string()), name);
    if (FilesOutside(destination) != before)
        Finding("extracting from a cabinet wrote outside the destination");
    return 0;
}
