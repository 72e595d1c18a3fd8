/*
 * Finds the previous version's settings file, reads values from it and from the current one, and
 * copies files between the folders those values name. The path found is kept behind a lock and
 * reused until it is forgotten. Old paths with a drive letter are tried on the mounted volumes in
 * turn. The features at the end combine this: old folder from the old file, new folder from the
 * current one, then a filtered copy that leaves existing files alone and can be cancelled.
 */
#include "setup/PreviousVersion.h"

#include "base/GlobalHelpers.h"
#include "model/MediaLocation.h"
#include "platform/Paths.h"
#include "platform/Profile.h"
#include "platform/SpecialFolders.h"
#include "setup/SetupAssistantHooks.h"

#include <wx/filename.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <mutex>

namespace fs = std::filesystem;

namespace {

fs::path ToPath(const wxString& path) { return fs::path(path.utf8_string()); }
wxString FromPath(const fs::path& path) { return wxString::FromUTF8(path.string()); }

bool FileExistsHere(const wxString& path)
{
    std::error_code error;
    return !path.empty() && fs::is_regular_file(ToPath(path), error);
}

std::mutex g_previousLock;
// Empty means not found yet, so a failed search is repeated on the next call and a file that turns
// up later is still seen.
wxString g_previousPath;

bool Cancelled(const CCancelSignal* cancel) { return cancel && cancel->IsRaised(); }

// A folder's entries in name order, so a search walks the same way every time.
std::vector<fs::directory_entry> ListFolder(const wxString& folder)
{
    std::vector<fs::directory_entry> entries;
    std::error_code error;
    fs::directory_iterator it(ToPath(folder), fs::directory_options::skip_permission_denied, error);
    if (error)
        return entries;
    for (; it != fs::directory_iterator(); it.increment(error)) {
        if (error)
            break;
        entries.push_back(*it);
    }
    std::sort(entries.begin(), entries.end(),
              [](const auto& a, const auto& b) { return a.path().filename() < b.path().filename(); });
    return entries;
}

bool IsFolder(const fs::directory_entry& entry)
{
    std::error_code error;
    return entry.is_directory(error);
}

// Copies one file in pieces, so a raised cancel signal stops it between two pieces; a
// stopped or failed copy leaves no partial file.
bool CopyOneFile(const fs::path& from, const fs::path& to, const CCancelSignal* cancel, CopyOverwrite overwrite)
{
    std::error_code error;
    if (overwrite == CopyOverwrite::No && fs::exists(to, error))
        return false;
    std::ifstream in(from, std::ios::binary);
    if (!in)
        return false;
    // Written beside the target, as "my.dic.part" for "my.dic", and renamed at the end, so the
    // final name never shows a half-written file and an existing target stays whole until it is
    // replaced.
    fs::path partial = to;
    partial += ".part";
    bool ok = true;
    {
        std::ofstream out(partial, std::ios::binary | std::ios::trunc);
        if (!out)
            return false;
        std::vector<char> piece(64 * 1024);
        while (ok && in) {
            if (Cancelled(cancel)) {
                ok = false;
                break;
            }
            // The last read comes up short and puts the stream in a failed state, but gcount still
            // tells what arrived: 100,000 bytes come as 65,536 and 34,464. An empty file ends at
            // the first read and still counts as copied.
            in.read(piece.data(), std::streamsize(piece.size()));
            if (in.gcount() > 0)
                out.write(piece.data(), in.gcount());
            ok = bool(out);
        }
        // The loop also ends on a read error, so only reaching the end of the file counts as
        // success. Closing flushes what is still buffered, and a full disk may show only then,
        // hence the second look at the stream.
        ok = ok && in.eof();
        out.close();
        ok = ok && bool(out);
    }
    // The target may have appeared during the copy, and rename would replace it.
    if (ok && overwrite == CopyOverwrite::No && fs::exists(to, error))
        ok = false;
    if (ok)
        fs::rename(partial, to, error);
    if (!ok || error) {
        fs::remove(partial, error);
        return false;
    }
    return true;
}

void CopyTask(const wxString& source, const wxString& destination, const wxString& pattern,
              const CCancelSignal* cancel, CopyOverwrite overwrite, int depth)
{
    for (const auto& entry : ListFolder(source)) {
        if (!IsFolder(entry) && MatchesFilePattern(FromPath(entry.path().filename()), pattern)) {
            std::error_code error;
            // Made only once a file matches, so folders without a match leave no empty folder at
            // the destination.
            fs::create_directories(ToPath(destination), error);
            if (!error || fs::is_directory(ToPath(destination), error))
                CopyOneFile(entry.path(), ToPath(destination) / entry.path().filename(), cancel, overwrite);
        }
        if (Cancelled(cancel))
            return;
    }
    if (Cancelled(cancel) || depth <= 0)
        return;
    // The folder's own files come first, then its subfolders while depth lasts: 0 stays in the
    // source folder, 1 adds its direct subfolders. The pattern is not applied to folder names.
    for (const auto& entry : ListFolder(source)) {
        if (IsFolder(entry))
            CopyTask(FromPath(entry.path()), Paths::Join(destination, FromPath(entry.path().filename())), pattern,
                     cancel, overwrite, depth - 1);
        if (Cancelled(cancel))
            return;
    }
}

// The old file's folder setting resolved here, with a trailing separator when not empty.
wxString PreviousFolderSetting(const wxString& section, const wxString& key)
{
    return Paths::WithTrailingSeparator(ResolvePreviousVersionPath(ReadPreviousSetting(section, key)));
}

} // namespace

wxString FindPreviousSettingsFile(const wxString& folder)
{
    if (folder.empty())
        return {};
    for (const char* name : {"Cantivo 3.ini", "Cantivo 3 Arvex.ini"}) {
        const wxString candidate = Paths::Join(folder, name);
        if (FileExistsHere(candidate))
            return candidate;
    }
    return {};
}

wxString GetPreviousSettingsPath()
{
    std::lock_guard<std::mutex> hold(g_previousLock);
    if (g_previousPath.empty()) {
        const wxString common = GetCommonAppDataFolder();
        if (!common.empty())
            g_previousPath = FindPreviousSettingsFile(Paths::Join(common, "Velmora/Cantivo/"));
    }
    return g_previousPath;
}

bool HasPreviousVersion() { return !GetPreviousSettingsPath().empty(); }

void ForgetPreviousSettingsPath()
{
    std::lock_guard<std::mutex> hold(g_previousLock);
    g_previousPath.clear();
}

wxString ReadPreviousSetting(const wxString& section, const wxString& key)
{
    const wxString path = GetPreviousSettingsPath();
    if (path.empty())
        return {};
    return CProfileFile(path).GetString(section, key);
}

wxString ReadCurrentSetting(const wxString& section, const wxString& key)
{
    const wxString path = GetSetupSettingsIniPath();
    if (path.empty())
        return {};
    return CProfileFile(path).GetString(section, key);
}

wxString ResolvePreviousVersionPath(const wxString& path, const std::vector<wxString>& volumes)
{
    if (!Paths::HasDriveLetter(path))
        return Paths::ToForwardSlashes(path);
    // Drops the drive letter and its colon; the letter itself picks no volume. With volumes
    // "/mnt/a" and "/mnt/b", "D:\Songs\Old" becomes "Songs/Old" and is looked for as
    // "/mnt/a/Songs/Old", then "/mnt/b/Songs/Old".
    wxString rest = Paths::ToForwardSlashes(path.Mid(2));
    while (rest.StartsWith("/"))
        rest.Remove(0, 1);
    for (const wxString& volume : volumes) {
        const wxString candidate = Paths::Join(volume, rest);
        std::error_code error;
        if (fs::exists(ToPath(candidate), error))
            return candidate;
    }
    // No candidate was found to exist, yet a path is still returned: "/mnt/a/Songs/Old" in the
    // example, or "/Songs/Old" with no volumes. A copy from a missing folder just finds an empty
    // listing.
    return volumes.empty() ? "/" + rest : Paths::Join(volumes.front(), rest);
}

wxString ResolvePreviousVersionPath(const wxString& path)
{
    if (!Paths::HasDriveLetter(path))
        return Paths::ToForwardSlashes(path);
    return ResolvePreviousVersionPath(path, GetMountedVolumes());
}

bool MatchesFilePattern(const wxString& name, const wxString& pattern)
{
    // "*.*" is every file, also one without a dot, as the old listing had it.
    if (pattern == "*.*" || pattern == "*")
        return true;
    // Both sides are lowered, so "*.dic" takes "MY.DIC"; the last argument lets a wildcard match a
    // leading dot as well.
    return wxMatchWild(pattern.Lower(), name.Lower(), false);
}

void CopyFilesMatching(const wxString& source, const wxString& pattern, const wxString& destination,
                       const CCancelSignal* cancel, CopyOverwrite overwrite, int depth)
{
    // Keeps a copy from walking into its own output, as with "/data" into "/data/V4". An empty
    // source is a prefix of everything and so ends here too, which CUserDictionaryFeature relies
    // on when there is no old folder.
    if (destination.Left(source.length()).CmpNoCase(source) == 0)
        return;
    CopyTask(source, destination, pattern, cancel, overwrite, depth);
}

bool FindFileRecursive(const wxString& root, const wxString& name, wxString& found, const CCancelSignal* cancel)
{
    found.clear();
    if (root.empty())
        return false;
    const auto entries = ListFolder(root);
    for (const auto& entry : entries)
        if (!IsFolder(entry) && FromPath(entry.path().filename()).CmpNoCase(name) == 0) {
            found = FromPath(entry.path());
            return !Cancelled(cancel);
        }
    if (Cancelled(cancel))
        return false;
    for (const auto& entry : entries) {
        if (IsFolder(entry) && FindFileRecursive(FromPath(entry.path()), name, found, cancel))
            return true;
        // A match made while cancel is raised fills found but returns false. Stopping on a filled
        // found keeps that path, which the next recursive call would clear.
        if (!found.empty() || Cancelled(cancel))
            return false;
    }
    return false;
}

CUserDictionaryFeature::CUserDictionaryFeature() : CLauncherFeatureImpl(LoadResString(60126), LoadResString(60127)) {}

void CUserDictionaryFeature::Apply()
{
    const wxString oldData = PreviousFolderSetting("Options", "MyCantaFolder");
    // Without the empty case the source would become the relative "Plugins/Dictionaries" and the
    // copy would read from the working directory.
    const wxString source = oldData.empty() ? wxString() : oldData + "Plugins/Dictionaries";
    const wxString newData = Paths::WithTrailingSeparator(ReadCurrentSetting("Options", "MyCantaFolder"));
    const wxString destination = newData + "V4/Plugins/Dictionaries";
    // The old main dictionaries (".lex") have no counterpart here and are copied only to
    // keep them; the custom ".dic" word lists serve as the spell checker's personal lists.
    CopyFilesMatching(source, "*.lex", destination, &CancelSignal(), CopyOverwrite::No, 0);
    CopyFilesMatching(source, "*.dic", destination, &CancelSignal(), CopyOverwrite::No, 0);
}

CInstalledBiblesFeature::CInstalledBiblesFeature() : CLauncherFeatureImpl(LoadResString(60128), LoadResString(60129)) {}

void CInstalledBiblesFeature::Apply()
{
    const wxString source = ResolvePreviousVersionPath(ReadPreviousSetting("SettingsText", "BiblesLibraryFolder"));
    const wxString destination =
        Paths::WithTrailingSeparator(ReadCurrentSetting("SettingsText", "BiblesLibraryFolder"));
    // The question mark stands for exactly one character, so "a.mxb" is copied and "a.mb" is not;
    // depth 1 covers the folder and its direct subfolders.
    CopyFilesMatching(source, "*.m?b", destination, &CancelSignal(), CopyOverwrite::No, 1);
}
