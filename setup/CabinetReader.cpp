#include "setup/CabinetReader.h"

#include "platform/CodePage.h"

#include "setup/ZipTargetFolder.h"

#include <mspack.h>

#include <wx/filename.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <list>
#include <string>
#include <vector>

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Looks for a file in folder whose name equals name without regard to case; the next
// cabinet of a set is named as the maker wrote it, which need not match the disc.
std::string FindInFolder(const std::string& folder, const char* name)
{
    std::string found;
    if (DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str())) {
        while (const dirent* entry = ::readdir(dir)) {
            if (::strcasecmp(entry->d_name, name) == 0) {
                found = (folder.empty() ? std::string() : folder + "/") + entry->d_name;
                break;
            }
        }
        ::closedir(dir);
    }
    return found;
}

// Whether path is the same file as one of paths.
bool IsOneOf(const std::string& path, const std::list<std::string>& paths)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return false;
    return std::any_of(paths.begin(), paths.end(), [&st](const std::string& other) {
        struct stat o {};
        return ::stat(other.c_str(), &o) == 0 && o.st_dev == st.st_dev && o.st_ino == st.st_ino;
    });
}

// libmspack's decompressor, destroyed with its scope.
struct CabDecompressor {
    // A set longer than this is taken as damaged.
    static constexpr size_t kMaxCabinets = 16;
    mscab_decompressor* d = mspack_create_cab_decompressor(nullptr);
    mscabd_cabinet* cab = nullptr;
    // The decompressor keeps each cabinet's name and opens it again by it to extract,
    // so the strings live as long as the set (a list keeps their addresses fixed).
    std::list<std::string> names;
    ~CabDecompressor()
    {
        // Closing the first cabinet frees every one appended to it.
        if (d && cab) d->close(d, cab);
        if (d) mspack_destroy_cab_decompressor(d);
    }
    bool Open(const wxString& path)
    {
        if (!d) return false;
        const std::string& first = names.emplace_back(path.utf8_string());
        cab = d->open(d, first.c_str());
        if (!cab) return false;
        // A file continued into the next cabinets of the set is only whole with them; those
        // in the same folder are joined (one on another disc is out of reach).
        const size_t slash = first.rfind('/');
        const std::string folder = slash == std::string::npos ? std::string() : first.substr(0, slash);
        mscabd_cabinet* last = cab;
        while ((last->flags & MSCAB_HDR_NEXTCAB) && last->nextname && names.size() < kMaxCabinets) {
            std::string next = FindInFolder(folder, last->nextname);
            // A set that comes back to one of its cabinets is damaged: it ends there.
            if (next.empty() || IsOneOf(next, names)) break;
            const std::string& kept = names.emplace_back(std::move(next));
            mscabd_cabinet* nextCab = d->open(d, kept.c_str());
            if (!nextCab) break;
            if (d->append(d, last, nextCab) != MSPACK_ERR_OK) {
                d->close(d, nextCab);
                break;
            }
            last = nextCab;
        }
        return true;
    }
};

wxString FileName(const mscabd_file* file)
{
    // Names flagged UTF-8 in the cabinet, else the ANSI code page (Windows-1252).
    if (file->attribs & MSCAB_ATTRIB_UTF_NAME) return wxString::FromUTF8(file->filename);
    return DecodeWindows1252(file->filename);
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
    // A cabinet gone since it was listed (the disc taken out) installs nothing: that is
    // a failure, not a success.
    CabDecompressor cab;
    if (!cab.Open(cabinetPath)) return false;
    bool found = false;
    bool written = true;
    for (const mscabd_file* file = cab.cab->files; file; file = file->next) {
        // The folder part inside the cabinet says where the file goes; its name is matched.
        const wxString name = FileName(file);
        const int slash = std::max(name.Find('\\', true), name.Find('/', true));
        const wxString folderPart = slash == wxNOT_FOUND ? wxString() : name.Left(static_cast<size_t>(slash) + 1);
        const wxString fileName = name.Mid(folderPart.length());
        if (!fileName.IsSameAs(entryName, false)) continue;
        found = true;
        std::vector<std::string> parts;
        if (!SplitRelativeTargetPath(name, parts)) {
            written = false;
            continue;
        }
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
        // A listed file the cabinet cannot give (damaged data, a part of the set missing)
        // was not installed either.
        if (cab.d->extract(cab.d, const_cast<mscabd_file*>(file), scratch.c_str()) != MSPACK_ERR_OK) {
            ::close(folder);
            written = false;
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
    return found && written;
}
