/*
 * Maps a media source to a folder below one shared root and keeps JPEG thumbnails and a small
 * binary record there. Saving, loading and existence checks derive the folder afresh from the
 * source through GetMediaThumbnailFolder, so only the root is held in memory. The root has to be
 * set first: until then the folder comes back empty, and loads and saves fail. Saves create the
 * folder on demand. A local file's folder name carries its size and modification time, so an
 * edited file gets a new folder and its old pictures are no longer found.
 */
#include "media/ThumbnailCache.h"

#include "base/GlobalHelpers.h"
#include "media/DvdDrives.h"
#include "media/MediaData.h"
#include "media/MediaEnvironment.h"
#include "media/PictureFile.h"
#include "platform/AtomicFile.h"
#include "platform/Paths.h"

#include <wx/filename.h>
#include <wx/uri.h>

#include <sys/stat.h>

#include <mutex>

namespace {

std::mutex& RootLock()
{
    static std::mutex lock;
    return lock;
}
wxString& Root()
{
    static wxString root;
    return root;
}

bool IsFileAddress(const wxString& text)
{
    return text.length() > 8 && text.Left(8).Lower() == wxS("file:///");
}

wxString FileAddressToPath(const wxString& url)
{
    wxString rest = wxURI::Unescape(url.Mid(7));   // keeps the leading '/'
    if (rest.length() > 2 && rest[2] == ':')
        rest = rest.Mid(1);                         // "/C:/x" -> "C:/x"
    return rest;
}

// No drive letter, no POSIX root, no network share and no file address.
bool IsNotLocalSource(const wxString& text)
{
    if (text.length() < 2 || IsFileAddress(text))
        return false;
    // A backslash in second place marks a network share. A bare relative name such as "clip.mp4"
    // also passes, so it is treated as a name and not looked up on disk.
    return text[1] != ':' && text[1] != '\\' && text[0] != '/';
}

wxString MakeFolder(const wxString& name)
{
    // Takes the root lock through the getter, so it must not be called with that lock held:
    // std::mutex is not recursive.
    return Paths::Join(GetThumbnailRootFolder(), name);
}

} // namespace

void SetThumbnailRootFolder(const wxString& folder)
{
    std::lock_guard guard(RootLock());
    Root() = Paths::WithoutTrailingSeparator(folder);
}

wxString GetThumbnailRootFolder()
{
    std::lock_guard guard(RootLock());
    // Returned by value while the guard is held, so the caller works on its own copy even if
    // another thread sets a new root.
    return Root();
}

wxString GetMediaThumbnailFolder(const wxString& source)
{
    const wxString root = GetThumbnailRootFolder();
    if (root.empty())
        return wxString();
    if (!wxFileName::DirExists(root))
        wxFileName::Mkdir(root, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    // The order of the tests matters: the first match names the folder, and only what falls
    // through them all is looked up as a file.
    if (IsLiveInputSource(source))
        return MakeFolder(MakeSafeFileName(source) + "!");
    if (IsDvdFolderPath(source)) {
        // Copied discs are all VIDEO_TS folders: the whole path tells them apart.
        wxString folder = source;
        // With and without a trailing slash, the same disc copy must give the same folder name.
        while (folder.EndsWith("/"))
            folder.RemoveLast();
        return MakeFolder("@_" + MakeSafeFileName(folder) + "!");
    }
    if (IsDVDPath(source)) {
        // The label could hold "/" or ".."; made safe it always stays one folder name.
        const size_t cut = source.find_last_of(wxS("\\/"));
        const wxString label = cut == wxString::npos ? source : source.Mid(cut + 1);
        return MakeFolder("@_" + MakeSafeFileName(label) + "!");
    }
    if (IsNotLocalSource(source))
        return MakeFolder(MakeSafeFileName(source) + "!");
    const wxString path = IsFileAddress(source) ? FileAddressToPath(source) : source;
    struct stat st;
    // A file that cannot be examined has no size or time to build the name from, hence the empty
    // answer.
    if (stat(path.utf8_str(), &st) != 0)
        return wxString();
    wxString name = Paths::FileNameOf(path);
    name.Replace(".", "_");
    // "/v/a.b.mp4" with 1000 bytes and time 5 gives "@a_b_mp4_1000_5". The directory is not part
    // of the name, so a copy with equal name, size and time shares the folder.
    return MakeFolder(wxString::Format("@%s_%lld_%lld", name, static_cast<long long>(st.st_size),
                                       static_cast<long long>(st.st_mtime)));
}

bool CreateMediaThumbnailFolder(const wxString& source)
{
    const wxString folder = GetMediaThumbnailFolder(source);
    if (folder.empty())
        return false;
    return wxFileName::DirExists(folder) || wxFileName::Mkdir(folder, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
}

wxString GetThumbnailInfoPath(const wxString& source)
{
    // Without a folder this yields "/@.@", so callers make sure first that the source has one.
    return GetMediaThumbnailFolder(source) + "/@.@";
}

wxString GetThumbnailFilePath(const wxString& source, const wxString& key)
{
    return wxString::Format("%s/@%s", GetMediaThumbnailFolder(source), key);
}

bool SaveThumbnailImage(const wxString& source, const wxString& key, const CRgbaPicture& picture,
                        bool reportFolderError)
{
    if (!CreateMediaThumbnailFolder(source)) {
        if (reportFolderError) {
            wxString text = LoadResString(51751);
            if (text.empty())
                text = "Failed to save thumbnails for";
            ShowMediaMessage(text + "\n" + source);
        }
        return false;
    }
    const wxString path = GetThumbnailFilePath(source, key);
    const int result = SavePictureJpeg(path, picture);
    if (result != PICTURE_FILE_OK) {
        ShowMediaMessage(wxString::Format("Failed to write thumbnail\rError code %d \rFile Path: %s", result, path));
        return false;
    }
    return true;
}

bool ThumbnailFileExists(const wxString& source, const wxString& key)
{
    const wxString folder = GetMediaThumbnailFolder(source);
    return !folder.empty() && FileExists(GetThumbnailFilePath(source, key));
}

bool LoadThumbnailImage(const wxString& source, const wxString& key, CRgbaPicture& picture)
{
    const wxString folder = GetMediaThumbnailFolder(source);
    if (folder.empty())
        return false;
    return LoadPictureFile(GetThumbnailFilePath(source, key), picture) == PICTURE_FILE_OK;
}

void CThumbInfo::Serialize(CArchive& ar)
{
    if (ar.IsStoring())
        ar << m_nVersion << m_nPageCount << m_nIndex;
    else
        ar >> m_nVersion >> m_nPageCount >> m_nIndex;
}

int LoadThumbnailInfo(CThumbInfo& info, const wxString& source)
{
    const wxString folder = GetMediaThumbnailFolder(source);
    if (folder.empty())
        return 0;
    const wxString path = folder + "/@.@";
    if (!FileExists(path))
        return 0;
    // A record whose media file is gone is stale (addresses have no file: never read).
    if (!IsLiveInputSource(source) && !IsDVDPath(source)) {
        const wxString media = IsFileAddress(source) ? FileAddressToPath(source) : source;
        if (!FileExists(media))
            return 0;
    }
    std::string bytes;
    if (!ReadWholeFile(path, bytes))
        return 0;
    // An empty record counts as present, and the caller's fields keep their values.
    if (bytes.empty())
        return 1;
    // Read into a copy of the caller's class, so a damaged record leaves the caller's as
    // it was and a derived record reads its own fields too.
    const std::unique_ptr<CThumbInfo> read = info.CloneInfo();
    try {
        CMemFile file(bytes.data(), bytes.size());
        CArchive ar(&file, CArchive::load);
        // The virtual call reads the fields of the caller's own class; a record too short for them
        // ends in the catch below.
        read->Serialize(ar);
    } catch (const CArchiveException&) {
        return 0;
    }
    info.AssignInfo(*read);
    return 1;
}

int SaveThumbnailInfo(CThumbInfo& info, const wxString& source)
{
    if (!CreateMediaThumbnailFolder(source))
        return 0;
    CMemFile file;
    {
        // The inner block destroys the archive before file.Data() is read, so nothing it may still
        // buffer is missed.
        CArchive ar(&file, CArchive::store);
        info.Serialize(ar);
    }
    const std::vector<uint8_t>& data = file.Data();
    return WriteFileAtomically(GetThumbnailInfoPath(source),
                               std::string_view(reinterpret_cast<const char*>(data.data()), data.size()))
        ? 1 : 0;
}

int HasThumbnailInfo(const wxString& source)
{
    // Reads as the base class, so only the three common fields have to be readable.
    CThumbInfo info;
    return LoadThumbnailInfo(info, source);
}

int GetCueTypeBitmapId(int cueType)
{
    switch (cueType) {
    case -2: return 2121;
    case 4: return 233;
    case 6: return 234;
    case 7: return 235;
    case 8: return 232;
    case 9: return 2105;
    case 10: return 2120;
    case 14: return 533;
    case 17: return 2102;
    default: return -1;
    }
}

uint32_t GetTransparentColorKey(const CMediaData& data)
{
    if (data.SourceType == kSourceNone)
        return 1;
    const uint32_t colour = uint32_t(data.BackgroundColor) & 0xFFFFFF;
    // Red is the lowest byte, blue the highest.
    const uint32_t r = colour & 0xFF, g = (colour >> 8) & 0xFF, b = (colour >> 16) & 0xFF;
    // A component is raised only when it is below 255, so no step carries into the next: 0x0000FF
    // gives 0x0001FF.
    if (r < 255)
        return colour + 1;
    if (g < 255)
        return colour + 0x100;
    // Only white gets here with full blue, and it steps down to 0xFEFFFF.
    if (b == 255)
        return colour - 0x10000;
    return colour + 0x10000;
}

void ShowMediaMessage(const wxString& text)
{
    // A box asked for by a worker thread is shown by the user-interface thread.
    ShowMessageBox(text, MB_ICONERROR);
}

void ShowMediaImageLoadError(const wxString& path, int code)
{
    ShowImageLoadError(path, code);
}
