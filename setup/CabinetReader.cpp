#include "setup/CabinetReader.h"

#include "setup/ZipTargetFolder.h"

#include <mspack.h>

#include <wx/filename.h>

#include <algorithm>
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

bool ExtractCabinetContent(const wxString& cabinetPath, const wxString& destination, const wxString& entryName)
{
    CabDecompressor cab;
    if (!cab.Open(cabinetPath)) return true;
    bool written = true;
    for (const mscabd_file* file = cab.cab->files; file; file = file->next) {
        // The folder part inside the cabinet says where the file goes; its name is matched.
        const wxString name = FileName(file);
        const int slash = std::max(name.Find('\\', true), name.Find('/', true));
        const wxString folderPart = slash == wxNOT_FOUND ? wxString() : name.Left(static_cast<size_t>(slash) + 1);
        const wxString fileName = name.Mid(folderPart.length());
        if (!fileName.IsSameAs(entryName, false)) continue;
        std::vector<std::string> parts;
        if (!SplitRelativeTargetPath(name, parts)) continue;
        parts.pop_back();
        const int folder = OpenFolderBelow(destination, parts, true);
        if (folder < 0) {
            written = false;
            continue;
        }
        // The decompressor writes by path: into a private folder first, then the file is
        // copied into place under a temporary name and renamed.
        std::string work = wxFileName::GetTempDir().utf8_string() + "/cantivo-cab-XXXXXX";
        if (!::mkdtemp(work.data())) {
            ::close(folder);
            written = false;
            continue;
        }
        const std::string scratch = work + "/file";
        CTargetFileWriter writer;
        // A file the cabinet cannot give (damaged data) is the cabinet's failure, not a write's.
        if (cab.d->extract(cab.d, const_cast<mscabd_file*>(file), scratch.c_str()) != MSPACK_ERR_OK) {
            ::close(folder);
        } else if (FILE* in = std::fopen(scratch.c_str(), "rb")) {
            bool ok = writer.Begin(folder, fileName.utf8_string());
            char buffer[16384];
            size_t n;
            while (ok && (n = std::fread(buffer, 1, sizeof buffer, in)) > 0) ok = writer.Write(buffer, n);
            std::fclose(in);
            const uint64_t time = LocalTimeToFileTime(file->date_y, file->date_m, file->date_d, file->time_h,
                                                      file->time_m, file->time_s);
            // Hidden, system and archive have no counterpart here; read-only is the mode.
            written = ok && writer.Commit(time, time, (file->attribs & MSCAB_ATTRIB_RDONLY) != 0) && written;
        } else {
            ::close(folder);
            written = false;
        }
        ::unlink(scratch.c_str());
        ::rmdir(work.c_str());
    }
    return written;
}
