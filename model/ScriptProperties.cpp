/*
 * Gathers what a script's cue list uses and prepares it for display. CollectScriptProperties walks
 * the cues and hands the media ones to CollectItemMediaNames, which fills the file and song lists;
 * the totals are then taken from the finished data. The file list keeps one record per path,
 * filled from the disk and the content type when the path is first added, so the filter, sort and
 * text functions work on stored records without touching the files again. The type name provider
 * is shared by every list, so it has to be set before files are collected.
 */
#include "model/ScriptProperties.h"

#include "base/GlobalHelpers.h"
#include "media/MediaClassification.h"
#include "model/LyricItem.h"
#include "model/MediaItem.h"
#include "model/MediaLocation.h"
#include "model/ScriptDoc.h"
#include "model/SectionItem.h"

#include <wx/datetime.h>
#include <wx/filename.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <sys/stat.h>

#include <gio/gio.h>

#include <map>
#include <mutex>

namespace {

// The static is built on first use and returned by reference, so SetTypeNameProvider can replace
// it. It starts empty, and AddFileIf then falls back to ContentTypeDescription.
std::function<wxString(const wxString&, const wxString&)>& TypeNameProvider()
{
    static std::function<wxString(const wxString&, const wxString&)> provider;
    return provider;
}

// The description of the content type a file name suggests ("PNG image"), as the
// desktop shows it; one lookup per extension.
wxString ContentTypeDescription(const wxString& path, const wxString& extension)
{
    static std::mutex lock;
    static std::map<wxString, wxString> known;
    // Held for the lookup as well as the insertion, so no thread reads the map while another
    // changes it.
    std::lock_guard guard(lock);
    if (auto it = known.find(extension); it != known.end())
        return it->second;
    wxString description;
    gboolean uncertain = FALSE;
    // With no data passed, the guess rests on the name alone and the file is not opened. Both
    // strings GIO returns belong to the caller, hence the two g_free calls.
    if (gchar* type = g_content_type_guess(path.utf8_str(), nullptr, 0, &uncertain)) {
        if (gchar* text = g_content_type_get_description(type)) {
            description = wxString::FromUTF8(text);
            g_free(text);
        }
        g_free(type);
    }
    // An empty description is stored too, so an extension without one is not looked up again.
    known[extension] = description;
    return description;
}

bool ExtensionIn(const wxString& extension, MediaExtensionList list)
{
    for (const wxString& known : GetMediaExtensions(list))
        if (known.IsSameAs(extension, false))
            return true;
    return false;
}

// The path a record is kept under: a file URL stands for its local path.
wxString RecordPath(const wxString& path)
{
    return path.StartsWith("file:///") ? wxFileName::URLToFileName(path).GetFullPath() : path;
}

int CompareNoCase(const wxString& a, const wxString& b)
{
    return a.CmpNoCase(b);
}

} // namespace

void CFileDataArray::SetTypeNameProvider(std::function<wxString(const wxString&, const wxString&)> provider)
{
    // Records already added keep their TypeName; only later ones use the new provider.
    TypeNameProvider() = std::move(provider);
}

bool CFileDataArray::Contains(const wxString& path) const
{
    return m_paths.count(RecordPath(path).ToStdWstring()) != 0;
}

bool CFileDataArray::AddFile(const wxString& givenPath)
{
    return AddFileIf(givenPath, [] { return true; });
}

bool CFileDataArray::AddFileIf(const wxString& givenPath, const std::function<bool()>& wanted)
{
    const wxString path = RecordPath(givenPath);
    std::wstring key = path.ToStdWstring();
    // The order matters: `wanted` may go to the disk, so it runs only for a new path. A refused
    // path is not remembered, and the next cue that names it asks again.
    if (m_paths.count(key) != 0 || !wanted())
        return false;
    m_paths.insert(std::move(key));
    auto data = std::make_unique<CFileData>();
    // Either separator counts: "/media/a.png" gives the folder "/media/" and the name "a.png".
    // Without a separator the whole path is the name and Folder stays empty.
    const size_t cut = path.find_last_of("/\\");
    data->FileName = cut == wxString::npos ? path : path.Mid(cut + 1);
    data->Folder = cut == wxString::npos ? wxString() : path.Left(cut + 1);
    data->Extension = GetFileExtension(path).Lower();
    if (data->Extension.StartsWith("."))
        data->Extension.Remove(0, 1);
    struct stat status{};
    // A failed stat does not keep the record out; Size and Modified just stay at 0.
    if (::stat(path.utf8_str(), &status) == 0) {
        data->Size = static_cast<uint32_t>(status.st_size);
        data->Modified = static_cast<int64_t>(status.st_mtime);
    }
    data->TypeName = TypeNameProvider() ? TypeNameProvider()(path, data->Extension)
                                        : ContentTypeDescription(path, data->Extension);
    m_files.push_back(std::move(data));
    return true;
}

int CSongsTitlesArray::AddSong(const wxString& title, const wxString& songId)
{
    // Both fields must match, so one title under two song IDs makes two entries.
    for (size_t i = 0; i < m_songs.size(); ++i)
        if (m_songs[i].Title == title && m_songs[i].SongID == songId)
            return static_cast<int>(i);
    m_songs.push_back({title, songId});
    return static_cast<int>(m_songs.size()) - 1;
}

void CollectItemMediaNames(const CMainItem& cue, CFileDataArray& files, CSongsTitlesArray& songs)
{
    // A path already listed is not looked at again: a large script shows the same few
    // pictures and sounds in many cues, and each look is a trip to the disk.
    auto addAvailable = [&](const wxString& path, const CMediaData& data, int layer) {
        files.AddFileIf(path, [&] { return data.CheckSourceAvailable(&cue, layer, false); });
    };
    if (cue.IsMediaItem()) {
        const auto& media = static_cast<const CMediaItem&>(cue);
        const CMediaData& fore = media.Foreground;
        // A web source is listed only when its name is a local path, and then without the
        // availability check that file sources go through.
        if (fore.SourceType == kSourceFile)
            addAvailable(fore.GetSourceDisplayName(), fore, kLayerForeground);
        else if (fore.SourceType == kSourceWeb && !IsNotLocalPath(fore.GetSourceDisplayName()))
            files.AddFile(fore.GetSourceDisplayName());
        const CMediaData& back = media.Background;
        // A file background is listed by its stored Path, while a book background has its path
        // worked out for this cue.
        if (back.SourceType == kSourceFile)
            addAvailable(back.Path, back, kLayerBackground);
        else if (back.SourceType == kSourceBookBack)
            addAvailable(back.GetSourcePath(&cue), back, kLayerBackground);
        if (media.Soundtrack.SourceType == kSourceFile)
            addAvailable(media.Soundtrack.Path, media.Soundtrack, kLayerSoundtrack);
        for (const CVerse& slide : media.Slides) {
            if (slide.Background.SourceType == kSourceFile)
                addAvailable(slide.Background.Path, slide.Background, kLayerBackground);
            if (slide.Soundtrack.SourceType == kSourceFile)
                addAvailable(slide.Soundtrack.Path, slide.Soundtrack, kLayerSoundtrack);
        }
    }
    if (cue.GetCueType() == CueTypeLyric)
        if (const auto* lyric = dynamic_cast<const CLyricItem*>(&cue))
            songs.AddSong(lyric->SongTitle, lyric->SongID);
}

// Counts, Files and Songs are added to, not cleared, so `data` should come in fresh; only the two
// totals are reset. Two plain cues and a section with three children give TotalCues 6, as the
// section counts too.
void CollectScriptProperties(const CMainItemArray& cues, const CScriptDoc& document, ScriptPropertiesData& data)
{
    data.Path = document.GetPathName();
    struct stat status{};
    if (!data.Path.empty() && ::stat(data.Path.utf8_str(), &status) == 0) {
        data.Modified = static_cast<int64_t>(status.st_mtime);
        data.ScriptSize = static_cast<uint32_t>(status.st_size);
    }
    data.Locked = document.Locked != 0;
    data.ReadOnly = document.ReadOnly != 0;
    auto count = [&](const CMainItem& cue) {
        const int type = cue.GetCueType();
        // Keeps an unknown type from writing outside Counts. Such a cue is missing from TotalCues,
        // but its media are still collected.
        if (type >= 0 && type < kCueTypeCount)
            ++data.Counts[static_cast<size_t>(type)];
    };
    for (CItem* item : cues) {
        const auto& cue = *static_cast<const CMainItem*>(item);
        count(cue);
        if (cue.IsMediaItem()) {
            CollectItemMediaNames(cue, data.Files, data.Songs);
        } else if (cue.GetCueType() == CueTypeSection) {
            for (CItem* childItem : static_cast<const CSectionItem&>(cue).Children) {
                const auto& child = *static_cast<const CMainItem*>(childItem);
                // A section inside a section is counted here, but its own children are not
                // visited.
                count(child);
                if (child.IsMediaItem())
                    CollectItemMediaNames(child, data.Files, data.Songs);
            }
        }
    }
    // Summed over the records, not the cues, so a file used by ten cues adds its size once.
    data.MediaTotalSize = 0;
    for (const auto& file : data.Files)
        data.MediaTotalSize += file->Size;
    data.TotalCues = 0;
    for (uint32_t n : data.Counts)
        data.TotalCues += n;
}

bool FileMatchesFilter(const CFileData& file, const MediaFilterChecks& checks)
{
    const wxString& ext = file.Extension;
    // The rows are alternatives, and with none checked nothing matches. The text row also takes
    // files whose folder is not a local path, whatever their extension.
    return checks[0] || (checks[1] && (ExtensionIn(ext, MediaExtensionList::Text) || IsNotLocalPath(file.Folder))) ||
           (checks[2] && ExtensionIn(ext, MediaExtensionList::Graphics)) ||
           (checks[3] && ExtensionIn(ext, MediaExtensionList::Flash)) ||
           (checks[4] && ExtensionIn(ext, MediaExtensionList::Video)) ||
           (checks[5] && ExtensionIn(ext, MediaExtensionList::Audio)) ||
           (checks[6] && ExtensionIn(ext, MediaExtensionList::PowerPoint));
}

void ChangeMediaFilterCheck(MediaFilterChecks& checks, int row, bool checked)
{
    if (row < 0 || row >= kMediaFilterRows)
        return;
    checks[static_cast<size_t>(row)] = checked;
    if (row == 0) {
        for (int i = 1; i < kMediaFilterRows; ++i)
            checks[static_cast<size_t>(i)] = checked;
        return;
    }
    // With everything on, clearing row 3 also clears row 0; checking row 3 again finds rows 1 to 6
    // all on and sets row 0 back.
    checks[0] = std::all_of(checks.begin() + 1, checks.end(), [](bool on) { return on; });
}

std::array<wxString, 5> MediaRowTexts(const CFileData& file, const std::function<wxString(int64_t)>& formatTime)
{
    wxString modified;
    // A time of 0 means it is unknown and leaves the column empty instead of showing 1970.
    if (file.Modified != 0)
        modified = formatTime ? formatTime(file.Modified) : wxDateTime(static_cast<time_t>(file.Modified)).Format("%x %X");
    return {file.FileName, file.Folder, FormatSizeKB(file.Size), file.TypeName, modified};
}

int CompareFileData(const CFileData& a, const CFileData& b, int column)
{
    // Names and folders ignore case, while type names are compared with case. An unknown column
    // makes all records equal.
    switch (column) {
    case 0: return CompareNoCase(a.FileName, b.FileName);
    case 1: return CompareNoCase(a.Folder, b.Folder);
    case 2: {
        const auto sa = static_cast<int32_t>(a.Size);
        const auto sb = static_cast<int32_t>(b.Size);
        return sa < sb ? -1 : sa > sb ? 1 : 0;
    }
    case 3: return a.TypeName.compare(b.TypeName);
    case 4: return a.Modified < b.Modified ? -1 : a.Modified > b.Modified ? 1 : 0;
    default: return 0;
    }
}

wxString JoinRowsForClipboard(const std::vector<std::vector<wxString>>& rows)
{
    wxString text;
    for (const auto& row : rows) {
        for (size_t i = 0; i < row.size(); ++i) {
            if (i)
                text += "\t";
            text += row[i];
        }
        // The last row ends with a line break too; no rows at all give an empty string.
        text += "\r\n";
    }
    return text;
}

PrintPageLayout ComputePrintPageLayout(int printableHeight, int lineHeight, int rowCount)
{
    PrintPageLayout layout;
    if (lineHeight <= 0)
        return layout;
    // Height 1000 with line height 30 gives 33 lines, so 32 rows after the header; 100 rows then
    // need (100 + 31) / 32 = 4 pages. The lower bound of 1 keeps the next division from dividing
    // by zero, and an empty list still gets one page.
    const int lines = static_cast<int>(std::lround(static_cast<double>(printableHeight) / lineHeight));
    layout.RowsPerPage = std::max(1, lines - 1);
    layout.Pages = std::max(1, (rowCount + layout.RowsPerPage - 1) / layout.RowsPerPage);
    return layout;
}
