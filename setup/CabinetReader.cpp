#include "setup/CabinetReader.h"

#include "setup/ZipTargetFolder.h"

#include <mspack.h>

#include <wx/filename.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

// libmspack's decompressor, destroyed with its scope.
struct CabDecompressor {
    mscab_decompressor* d = mspack_create_cab_decompressor(nullptr);
    mscabd_cabinet* cab = nullptr;
    // The decompressor keeps the name and opens the cabinet by it again to extract.
    std::string name;
    ~CabDecompressor()
    {
        if (d && cab) d->close(d, cab);
        if (d) mspack_destroy_cab_decompressor(d);
    }
    bool Open(const wxString& path)
    {
        if (!d) return false;
        name = path.utf8_string();
        cab = d->open(d, name.c_str());
        return cab != nullptr;
    }
};

wxString FileName(const mscabd_file* file)
{
    // Names flagged UTF-8 in the cabinet, else the ANSI code page's Latin letters.
    if (file->attribs & MSCAB_ATTRIB_UTF_NAME) return wxString::FromUTF8(file->filename);
    return wxString(file->filename, wxConvISO8859_1);
}

} // namespace

void ListCabinetBibles(const wxString& cabinetPath, wxArrayString& names)
{
    CabDecompressor cab;
    if (!cab.Open(cabinetPath)) return;
    for (const mscabd_file* file = cab.cab->files; file; file = file->next) {
        const wxString name = FileName(file);
        if (name.Find('\\') != wxNOT_FOUND || name.Find('/') != wxNOT_FOUND) continue;
        const int dot = name.Find('.', true);
        const wxString extension = dot == wxNOT_FOUND ? wxString() : name.Mid(static_cast<size_t>(dot) + 1).Lower();
        if ((extension == "mdb" || extension == "mdb1") && !name.IsSameAs("backup.mdb", false)) names.Add(name);
    }
}

void ExtractCabinetContent(const wxString& cabinetPath, const wxString& destination, const wxString& entryName)
{
    CabDecompressor cab;
    if (!cab.Open(cabinetPath)) return;
    for (const mscabd_file* file = cab.cab->files; file; file = file->next) {
        const wxString name = FileName(file);
        if (!name.IsSameAs(entryName, false)) continue;
        std::vector<std::string> parts;
        if (!SplitRelativeTargetPath(name, parts)) continue;
        const std::string fileName = parts.back();
        parts.pop_back();
        const int folder = OpenFolderBelow(destination, parts, true);
        if (folder < 0) continue;
        // The decompressor writes by path: into a private folder first, then the file is
        // copied into place under a temporary name and renamed.
        std::string work = wxFileName::GetTempDir().utf8_string() + "/cantivo-cab-XXXXXX";
        if (!::mkdtemp(work.data())) {
            ::close(folder);
            continue;
        }
        const std::string scratch = work + "/file";
        const bool extracted = cab.d->extract(cab.d, const_cast<mscabd_file*>(file), scratch.c_str()) == MSPACK_ERR_OK;
        CTargetFileWriter writer;
        bool ok = extracted && writer.Begin(folder, fileName);
        if (ok) {
            if (FILE* in = std::fopen(scratch.c_str(), "rb")) {
                char buffer[16384];
                size_t n;
                while (ok && (n = std::fread(buffer, 1, sizeof buffer, in)) > 0) ok = writer.Write(buffer, n);
                std::fclose(in);
            } else {
                ok = false;
            }
        } else if (!extracted) {
            ::close(folder);
        }
        if (ok) {
            const uint64_t time = LocalTimeToFileTime(file->date_y, file->date_m, file->date_d, file->time_h,
                                                      file->time_m, file->time_s);
            // Hidden, system and archive have no counterpart here; read-only is the mode.
            writer.Commit(time, time, (file->attribs & MSCAB_ATTRIB_RDONLY) != 0);
        }
        ::unlink(scratch.c_str());
        ::rmdir(work.c_str());
    }
}
