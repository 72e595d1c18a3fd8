// Resource packs as the Resource Manager reads and installs them. The input is a pack as
// it comes (password-protected zip), and also, read as an input of several files
// (fuzz/FuzzTarget.h), the description and entries of a pack this target makes with the
// pack password, so the description and the entry names are fuzzed past the encryption.
// Each pack's description is read and the pack installed as every type into a user
// folder: no crash or undefined behaviour, and nothing is written outside that folder.
#include "fuzz/FuzzTarget.h"
#include "setup/ResourcePack.h"
#include "testsupport/SilentInstallHost.h"

#include <wx/init.h>

#include <zip.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr char kPassword[] = "test-pack-password 7?Z";

class Source : public IResourceSource {
public:
    std::vector<wxString> names;
    wxString path;
    int type = PACK_MEDIA;
    wxString GetSubItemName(int index) const override
    {
        return index >= 0 && size_t(index) < names.size() ? names[size_t(index)] : wxString();
    }
    wxString GetPackPath(int) const override { return path; }
    void CollectTicked() override {}
    int GetSubItemCount() const override { return int(names.size()); }
    int GetPackCount() const override { return 1; }
    int GetPackType(int) const override { return type; }
};

// Every file of the scratch folder outside the user folder, with its size.
std::map<std::string, uintmax_t> FilesOutsideUser()
{
    std::map<std::string, uintmax_t> files;
    const fs::path root = fuzztarget::ScratchFolder();
    std::error_code error;
    for (auto it = fs::recursive_directory_iterator(root, error); it != fs::recursive_directory_iterator();
         it.increment(error)) {
        const fs::path relative = it->path().lexically_relative(root);
        const std::string top = relative.begin()->string();
        if (top == "user" || top == "tmp") {
            it.disable_recursion_pending();
            continue;
        }
        files[relative.string()] = it->is_regular_file(error) ? it->file_size(error) : 0;
    }
    return files;
}

// A pack of the parts, every part an entry encrypted with the pack password.
bool MakePack(const std::vector<fuzztarget::Part>& parts, const fs::path& path)
{
    int error = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive)
        return false;
    for (const fuzztarget::Part& part : parts) {
        zip_source_t* source = zip_source_buffer(archive, part.bytes.data(), part.bytes.size(), 0);
        if (!source)
            continue;
        const zip_int64_t index = zip_file_add(archive, part.name.c_str(), source, ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            zip_source_free(source);
            continue;
        }
        zip_file_set_encryption(archive, zip_uint64_t(index), ZIP_EM_TRAD_PKWARE, kPassword);
    }
    return zip_close(archive) == 0 || (zip_discard(archive), false);
}

void Install(const fs::path& pack)
{
    PackDescription description;
    ReadPackDescription(wxString::FromUTF8(pack.string()), description);
    for (int type : {PACK_MEDIA, PACK_SONGS, PACK_BIBLES_ENGLISH, PACK_BIBLES_OTHER, PACK_BIBLES_LEGACY}) {
        const std::map<std::string, uintmax_t> before = FilesOutsideUser();
        const fs::path user = fuzztarget::FreshFolder("user");
        Source source;
        source.path = wxString::FromUTF8(pack.string());
        source.type = type;
        source.names = description.EntryNames();
        testsupport::SilentInstallHost host;
        InstallResources(source, false, wxString::FromUTF8(user.string() + "/"), host);
        if (FilesOutsideUser() != before)
            fuzztarget::Finding("installing a pack wrote outside the user folder");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static wxInitializer init;
    static const bool password = (SetResourcePackPassword(kPassword), true);
    (void)password;
    using namespace fuzztarget;
    const fs::path packs = FreshFolder("packs");
    PackDescription description;
    ParsePackDescription(std::string_view(reinterpret_cast<const char*>(data), size), description);
    const fs::path raw = WriteFile(packs / "input.res", std::string_view(reinterpret_cast<const char*>(data), size));
    Install(raw);
    const std::vector<Part> parts = SplitParts(data, size);
    if (!parts.empty() && MakePack(parts, packs / "made.res"))
        Install(packs / "made.res");
    return 0;
}
