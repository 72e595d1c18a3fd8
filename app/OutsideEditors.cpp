/*
 * Chooses the outside program that edits a cue's file or answers an editor command, and passes the
 * start on to the caller's hooks. A file goes through ChooseEditorForFile and a command id through
 * EditorKindOfCommand; both give an EditorKind, which GetEditorProgram turns into the configured
 * program line. The rest works on folders and the search path: it names BookBack folders, removes
 * aged thumbnail folders and finds display-settings and presentation programs. No state is kept
 * between calls, and file system errors end in a shorter or empty result instead of an exception.
 */
#include "app/OutsideEditors.h"

#include "app/AppOptions.h"
#include "media/MediaClassification.h"

#include <wx/arrstr.h>

#include <fcntl.h>
#include <unistd.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

// Only these two cue types change the choice of editor; for other types the extension alone
// decides.
constexpr int CUE_TYPE_TEXT = 0;
constexpr int CUE_TYPE_WEB = 13;

bool HasExtensionIn(const wxString& path, MediaExtensionList list)
{
    for (const wxString& extension : GetMediaExtensions(list))
        if (HasExtension(path, extension))
            return true;
    return false;
}

bool IsHtmlFile(const wxString& path)
{
    return HasExtension(path, "htm") || HasExtension(path, "html");
}

fs::path ToPath(const wxString& path)
{
    // Paths cross between wxString and the file system as UTF-8, so the result does not depend on
    // the current locale. FromPath is the way back.
    return fs::path(path.utf8_string());
}

wxString FromPath(const fs::path& path)
{
    return wxString::FromUTF8(path.string());
}

// When the entry was made: its birth time where the file system keeps one, else its
// last modification. A link is judged by itself, not by what it points to.
bool EntryBirthTime(const fs::path& path, std::time_t& when)
{
    struct statx info {};
    // The kernel reports in stx_mask which fields it really filled in. The birth time is optional,
    // so both its bit and a nonzero value are required before it is used; otherwise the
    // modification time stands in.
    if (::statx(AT_FDCWD, path.c_str(), AT_SYMLINK_NOFOLLOW, STATX_BTIME | STATX_MTIME, &info) != 0)
        return false;
    if ((info.stx_mask & STATX_BTIME) && info.stx_btime.tv_sec != 0)
        when = static_cast<std::time_t>(info.stx_btime.tv_sec);
    else
        when = static_cast<std::time_t>(info.stx_mtime.tv_sec);
    return true;
}

} // namespace

EditorKind EditorKindOfCommand(int commandId)
{
    if (commandId < ID_FIRST_EDITOR_COMMAND || commandId > ID_LAST_EDITOR_COMMAND)
        return EditorKind::None;
    // The cast relies on EditorKind listing its values in command order: 40178 gives 0 (Text),
    // 40183 gives 5 (Slideshow), 40185 gives 7 (Pdf). Inserting or moving a kind without the
    // matching command id would start the wrong program.
    return static_cast<EditorKind>(commandId - ID_FIRST_EDITOR_COMMAND);
}

wxString GetEditorProgram(const CAppOptions& options, EditorKind kind)
{
    switch (kind) {
    case EditorKind::Text: return options.CustomTextEditor;
    case EditorKind::Graphics: return options.GraphicsEditor;
    case EditorKind::Animation: return options.AnimationEditor;
    case EditorKind::Video: return options.VideoEditor;
    case EditorKind::Sound: return options.SoundEditor;
    case EditorKind::Slideshow: return options.SlideshowEditor;
    case EditorKind::Web: return options.WebEditor;
    case EditorKind::Pdf: return options.PDFEditor;
    case EditorKind::None: break;
    }
    return wxString();
}

EditorKind ChooseEditorForFile(const wxString& path, int cueType)
{
    // The first match wins, so the order of these tests settles an extension that stands in more
    // than one list. A text extension in a cue that is not a text cue skips this test and goes on
    // through the lists below.
    if (cueType == CUE_TYPE_TEXT && HasExtensionIn(path, MediaExtensionList::Text))
        return EditorKind::Text;
    if (HasExtensionIn(path, MediaExtensionList::Video))
        return EditorKind::Video;
    if (HasExtensionIn(path, MediaExtensionList::Graphics))
        return EditorKind::Graphics;
    if (cueType == CUE_TYPE_WEB && IsHtmlFile(path))
        return EditorKind::Web;
    if (HasExtensionIn(path, MediaExtensionList::Flash))
        return EditorKind::Animation;
    if (HasExtensionIn(path, MediaExtensionList::Audio))
        return EditorKind::Sound;
    if (HasExtensionIn(path, MediaExtensionList::Pdf))
        return EditorKind::Pdf;
    if (HasExtensionIn(path, MediaExtensionList::PowerPoint))
        return EditorKind::Slideshow;
    return EditorKind::None;
}

void EditFileExternally(const wxString& path, int cueType, const CAppOptions& options,
                        const OutsideProgramHooks& hooks)
{
    const EditorKind kind = ChooseEditorForFile(path, cueType);
    // For EditorKind::None the program is empty, and the file still reaches shellOpenWithProgram
    // below with that empty program; which program then opens it is left to the hook.
    const wxString program = GetEditorProgram(options, kind);
    if (kind == EditorKind::Slideshow && program.empty() && !HasExtension(path, "pps") &&
        !HasExtension(path, "ppsx")) {
        // A show file would start playing; any other presentation opens for editing.
        if (hooks.isPowerPointInstalled && hooks.isPowerPointInstalled()) {
            if (hooks.openInPowerPoint)
                hooks.openInPowerPoint(path);
            // Returns even when no openInPowerPoint hook is set: once a presentation program is
            // reported as installed, the shell hook is not tried as well.
            return;
        }
    }
    if (hooks.shellOpenWithProgram)
        hooks.shellOpenWithProgram(program, path);
}

bool CanEditFileExternally(const wxString& path, int cueType, const CAppOptions& options, bool slideShowRunning)
{
    // Decided before the kind is looked up, so a text cue passes even when its extension is in no
    // list or no text editor is configured.
    if (cueType == CUE_TYPE_TEXT)
        return true;
    const EditorKind kind = ChooseEditorForFile(path, cueType);
    if (kind == EditorKind::None)
        return false;
    if (kind == EditorKind::Slideshow &&
        (slideShowRunning || HasExtension(path, "pps") || HasExtension(path, "ppsx") || HasExtension(path, "ppsm")))
        return false;
    return !GetEditorProgram(options, kind).empty();
}

void RunEditorCommand(int commandId, const CAppOptions& options, const OutsideProgramHooks& hooks)
{
    const EditorKind kind = EditorKindOfCommand(commandId);
    if (kind == EditorKind::None)
        return;
    const wxString program = GetEditorProgram(options, kind);
    if (kind == EditorKind::Slideshow && program.empty()) {
        // No file belongs to a command, so the presentation program gets an empty name. Whether it
        // is installed is not asked here; IsEditorCommandEnabled asks that for the command's
        // enabled state.
        if (hooks.openInPowerPoint)
            hooks.openInPowerPoint(wxString());
        return;
    }
    if (hooks.shellOpenWithProgram)
        hooks.shellOpenWithProgram(program, wxString());
}

bool IsEditorCommandEnabled(int commandId, const CAppOptions& options, const OutsideProgramHooks& hooks)
{
    const EditorKind kind = EditorKindOfCommand(commandId);
    if (kind == EditorKind::None)
        return false;
    if (!GetEditorProgram(options, kind).empty())
        return true;
    // The hook is tested before it is called because calling an empty std::function throws.
    return kind == EditorKind::Slideshow && hooks.isPowerPointInstalled && hooks.isPowerPointInstalled();
}

// Appends to names without clearing it, which the recursion depends on. The walk goes depth first:
// folders A and B, with C inside A, give A, C, B.
void CollectSubfolderNames(const wxString& folder, std::vector<wxString>& names)
{
    std::error_code error;
    std::vector<fs::path> folders;
    // The error_code forms keep the iterator from throwing. A missing or unreadable folder gives
    // no entries, and an error midway ends the loop with the folders gathered so far.
    for (fs::directory_iterator it(ToPath(folder), error), end; !error && it != end; it.increment(error)) {
        std::error_code typeError;
        // This follows links, so a link to a folder is listed as a folder; the symlink test
        // further down then keeps the walk from entering it.
        if (it->is_directory(typeError))
            folders.push_back(it->path());
    }
    // Directory iteration has no defined order, so each level is sorted before its names are
    // added.
    std::sort(folders.begin(), folders.end());
    for (const fs::path& path : folders) {
        names.push_back(FromPath(path.filename()));
        // Nested folders are entered by their full path; a link is named but not entered,
        // so a link back up cannot loop.
        std::error_code linkError;
        if (!fs::is_symlink(path, linkError))
            CollectSubfolderNames(FromPath(path), names);
    }
}

std::vector<wxString> LoadPlaceholderFolders(const wxString& bookBacksParentFolder)
{
    std::vector<wxString> names;
    if (!bookBacksParentFolder.empty())
        CollectSubfolderNames(bookBacksParentFolder, names);
    // Only the last part of each path is kept, so folders with the same name at different levels
    // appear once for each.
    for (wxString& name : names)
        name += "(BB)";
    return names;
}

int CleanThumbnailsFolder(const wxString& folder, std::time_t now)
{
    // 91 days are 7862400 seconds. A folder of exactly that age is removed, since only a smaller
    // age is skipped.
    constexpr std::time_t kMaxAge = 91 * 86400;
    int removed = 0;
    std::error_code error;
    for (fs::directory_iterator it(ToPath(folder), error), end; !error && it != end; it.increment(error)) {
        std::error_code typeError;
        if (!it->is_directory(typeError))
            continue;
        std::time_t made = 0;
        // A folder whose time cannot be read is kept, and so is one dated after now, because its
        // age comes out negative.
        if (!EntryBirthTime(it->path(), made) || now - made < kMaxAge)
            continue;
        std::error_code removeError;
        // remove_all takes a link itself away and never follows one inside the tree.
        if (fs::remove_all(it->path(), removeError) != static_cast<std::uintmax_t>(-1) && !removeError)
            ++removed;
    }
    return removed;
}

namespace {
wxString FindOnPath(const wxString& searchPath, const wxString& program)
{
    // The escape character '\0' switches off wxSplit's backslash escaping, so a folder name that
    // holds a backslash stays whole.
    for (const wxString& folder : wxSplit(searchPath, ':', '\0')) {
        if (folder.empty())
            continue;   // the working folder is never searched
        const fs::path candidate = ToPath(folder) / program.utf8_string();
        std::error_code error;
        // Both tests are needed: a folder can pass X_OK too, and a regular file need not be
        // executable. A link to a program counts, since both calls follow links.
        if (fs::is_regular_file(candidate, error) && ::access(candidate.c_str(), X_OK) == 0)
            return FromPath(candidate);
    }
    return wxString();
}
} // namespace

std::vector<wxString> FindDisplaySettingsCommand(const wxString& searchPath)
{
    const std::vector<std::vector<wxString>> candidates{
        {"gnome-control-center", "display"}, {"xfce4-display-settings"}, {"arandr"}};
    // The order of the candidates is the preference, and the whole search path is tried for one
    // before the next. A gnome-control-center in the last folder therefore wins over an arandr in
    // the first.
    for (const auto& candidate : candidates) {
        const wxString program = FindOnPath(searchPath, candidate.front());
        if (!program.empty()) {
            std::vector<wxString> command = candidate;
            // Only the program name gives way to the full path found; the arguments stay, so a
            // match in /usr/bin gives {"/usr/bin/gnome-control-center", "display"}.
            command.front() = program;
            return command;
        }
    }
    return {};
}

std::vector<wxString> FindImpressCommand(const wxString& searchPath)
{
    const wxString program = FindOnPath(searchPath, "soffice");
    if (program.empty())
        return {};
    return {program, "--impress"};
}
