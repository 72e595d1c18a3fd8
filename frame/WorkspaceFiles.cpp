/*
 * Keeps named window layouts as XML files, one per workspace, in a folder for each login name.
 * Paths are built from the data folder, and an empty data folder yields empty paths that
 * PrepareWorkspaceFolders refuses. That function should run before files are listed or written,
 * since it creates the user's folder and fills a new one from the common folder. Writing formats a
 * WorkspaceLayout to bytes, and reading parses those bytes back with checks at each level. The
 * sections a workspace has in the registry are separate and are removed by
 * DeleteWorkspaceSections.
 */
#include "frame/WorkspaceFiles.h"

#include "platform/AtomicFile.h"
#include "platform/Registry.h"

#include <pugixml.hpp>
#include <wx/dir.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/utils.h>

#include <algorithm>
#include <sstream>

const wxString kWorkspaceNameForbidden = "\\/:*?\"<>|";

namespace {

constexpr char kRootElement[] = "Workspace";
constexpr char kSectionElement[] = "Common";
constexpr char kPerspectiveElement[] = "Perspective";
constexpr char kPaneElement[] = "Pane";
constexpr char kPaneIdAttribute[] = "Id";
// Files whose perspective text lacks this prefix are refused on reading. FormatWorkspaceFile does
// not add it, so the layout must already contain it.
constexpr char kPerspectivePrefix[] = "layout2|";

wxString WithSeparator(const wxString& folder)
{
    // An empty folder stays empty; adding a separator would turn it into the root folder.
    return folder.empty() || folder.EndsWith("/") ? folder : folder + "/";
}

bool IsRegularFile(const wxString& path)
{
    return wxFileName::FileExists(path) && !wxFileName::DirExists(path);
}

} // namespace

bool IsValidWorkspaceName(const wxString& name)
{
    if (name.empty())
        return false;
    // The character '~' is allowed in names, which is why DeleteWorkspaceSections has to tell "a"
    // from "a~b".
    for (wxUniChar c : name)
        if (kWorkspaceNameForbidden.Find(c) != wxNOT_FOUND)
            return false;
    return true;
}

wxString GetWorkspaceCommonFolder(const wxString& dataFolder)
{
    if (dataFolder.empty())
        return wxString();
    return WithSeparator(dataFolder) + "V4/Plugins/Workspaces/";
}

wxString GetWorkspaceUserFolder(const wxString& dataFolder, const wxString& loginName)
{
    const wxString common = GetWorkspaceCommonFolder(dataFolder);
    // The user's folder lies inside the common one: data folder "/data" and login "ann" give
    // "/data/V4/Plugins/Workspaces/ann/".
    return common.empty() ? common : common + loginName + "/";
}

// The name becomes one folder level, and "." or ".." would point at the common folder itself or
// its parent.
wxString GetWorkspaceLoginName()
{
    wxString name = wxGetUserId();
    // A login name never holds a separator; one that cannot be a folder name is replaced.
    if (name.empty() || name == "." || name == ".." || name.Contains("/"))
        name = "user";
    return name;
}

wxString GetWorkspaceFilePath(const wxString& userFolder, const wxString& name)
{
    return WithSeparator(userFolder) + name + ".xml";
}

bool HasLayoutFileExtension(const wxString& fileName)
{
    return fileName.length() >= 4 && fileName.Right(4).Lower() == ".xml";
}

int CopyLayoutFiles(const wxString& sourceFolder, const wxString& targetFolder)
{
    if (sourceFolder.empty() || targetFolder.empty() || !wxDir::Exists(sourceFolder) || !wxDir::Exists(targetFolder))
        return 0;
    wxDir dir(sourceFolder);
    if (!dir.IsOpened())
        return 0;
    int copied = 0;
    wxString file;
    // Only files are listed, so the users' folders inside the common folder are passed over.
    for (bool more = dir.GetFirst(&file, wxString(), wxDIR_FILES | wxDIR_HIDDEN); more; more = dir.GetNext(&file)) {
        if (!HasLayoutFileExtension(file))
            continue;
        const wxString source = WithSeparator(sourceFolder) + file;
        const wxString target = WithSeparator(targetFolder) + file;
        // A target that already exists is kept, whatever it is, and not counted.
        if (!IsRegularFile(source) || wxFileName::Exists(target))
            continue;
        if (wxCopyFile(source, target, false))
            ++copied;
    }
    return copied;
}

bool PrepareWorkspaceFolders(const wxString& commonFolder, const wxString& userFolder)
{
    if (commonFolder.empty() || userFolder.empty())
        return false;
    // A failure here is not reported, because the result depends only on the user's folder.
    if (!wxDir::Exists(commonFolder))
        wxFileName::Mkdir(commonFolder, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
    // The copy is made only when the folder is new, so a workspace the user deletes later does not
    // come back at the next start.
    if (!wxDir::Exists(userFolder)) {
        if (!wxFileName::Mkdir(userFolder, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL))
            return false;
        // A new user starts with the workspaces installed for everyone.
        CopyLayoutFiles(commonFolder, userFolder);
    }
    return wxDir::Exists(userFolder);
}

std::vector<wxString> ListWorkspaceNames(const wxString& userFolder)
{
    std::vector<wxString> names;
    if (userFolder.empty() || !wxDir::Exists(userFolder))
        return names;
    wxDir dir(userFolder);
    if (!dir.IsOpened())
        return names;
    wxString file;
    // A file called just ".xml" passes the extension test but would give an empty name, hence the
    // length check.
    for (bool more = dir.GetFirst(&file, wxString(), wxDIR_FILES | wxDIR_HIDDEN); more; more = dir.GetNext(&file))
        if (HasLayoutFileExtension(file) && file.length() > 4)
            names.push_back(file.Left(file.length() - 4));
    std::sort(names.begin(), names.end(), [](const wxString& a, const wxString& b) {
        const int order = a.CmpNoCase(b);
        // Names that differ only in case compare equal at first; the second, exact comparison
        // gives them a fixed order.
        return order != 0 ? order < 0 : a.Cmp(b) < 0;
    });
    return names;
}

std::string FormatWorkspaceFile(const WorkspaceLayout& layout)
{
    pugi::xml_document doc;
    pugi::xml_node declaration = doc.append_child(pugi::node_declaration);
    declaration.append_attribute("version") = "1.0";
    declaration.append_attribute("encoding") = "UTF-8";
    pugi::xml_node section = doc.append_child(kRootElement).append_child(kSectionElement);
    for (int id : layout.paneIds)
        section.append_child(kPaneElement).append_attribute(kPaneIdAttribute) = id;
    // The UTF-8 buffer is a temporary that lives to the end of this statement, which is enough
    // because pugixml copies the text.
    section.append_child(kPerspectiveElement).text() = layout.perspective.utf8_str().data();
    std::ostringstream out;
    doc.save(out, "  ", pugi::format_default, pugi::encoding_utf8);
    return out.str();
}

// Fills layout only after every check has passed, so on failure the caller's layout is unchanged.
// The error pointer may be null.
bool ParseWorkspaceFile(const std::string& bytes, WorkspaceLayout& layout, wxString* error)
{
    const auto fail = [error](const wxString& why) {
        if (error)
            *error = why;
        return false;
    };
    pugi::xml_document doc;
    const pugi::xml_parse_result parsed = doc.load_buffer(bytes.data(), bytes.size());
    if (!parsed)
        return fail(wxString::Format("not XML: %s at byte %lld", parsed.description(),
                                     static_cast<long long>(parsed.offset)));
    const pugi::xml_node root = doc.child(kRootElement);
    if (!root)
        return fail(wxString("no element ") + kRootElement);
    const pugi::xml_node section = root.child(kSectionElement);
    if (!section)
        return fail(wxString("no element ") + kSectionElement);
    const pugi::xml_node perspective = section.child(kPerspectiveElement);
    // Reading the text before testing the node is fine: pugixml gives an empty string for a
    // missing node, and the next test refuses it.
    const wxString text = wxString::FromUTF8(perspective.text().get());
    if (!perspective || !text.StartsWith(kPerspectivePrefix))
        return fail(wxString("no layout in element ") + kPerspectiveElement);
    WorkspaceLayout read;
    read.perspective = text;
    for (pugi::xml_node pane : section.children(kPaneElement)) {
        const pugi::xml_attribute id = pane.attribute(kPaneIdAttribute);
        // A value that is not a number reads as 0, so Id "abc" is refused like 0 or -1. One bad
        // pane rejects the whole file.
        if (!id || id.as_int(0) <= 0)
            return fail(wxString::Format("element %s without a pane id", kPaneElement));
        read.paneIds.push_back(id.as_int());
    }
    layout = std::move(read);
    return true;
}

bool WriteWorkspaceFile(const wxString& path, const WorkspaceLayout& layout, wxString* error)
{
    return WriteFileAtomically(path, FormatWorkspaceFile(layout), error);
}

bool ReadWorkspaceFile(const wxString& path, WorkspaceLayout& layout, wxString* error)
{
    std::string bytes;
    if (!ReadWholeFile(path, bytes)) {
        if (error)
            *error = "cannot read " + path;
        return false;
    }
    return ParseWorkspaceFile(bytes, layout, error);
}

// Removes the subkeys named after the workspace, a '~' and a further part. For "Show",
// "show~Viewer1" goes, while "Show~" and "Show~b~Viewer1" stay. The result is the number of
// matching subkeys; the outcome of each deletion is not checked.
int DeleteWorkspaceSections(RegistryKey* root, const wxString& programKey, const wxString& name)
{
    CRegKeyHelper key;
    if (!key.Open(root, programKey))
        return 0;
    wxArrayString subkeys;
    key.EnumSubkeys(subkeys);
    // The names are already copied into subkeys, so the parent key can be closed before its
    // children are deleted.
    key.Close();
    const wxString prefix = name + "~";
    std::vector<wxString> doomed;
    for (const wxString& subkey : subkeys) {
        // Key names match without regard to case in the store.
        if (subkey.length() <= prefix.length() || !subkey.Left(prefix.length()).IsSameAs(prefix, false))
            continue;
        // "a~b~Viewer1" belongs to the workspace "a~b", not to "a".
        if (subkey.Mid(prefix.length()).Contains("~"))
            continue;
        doomed.push_back(subkey);
    }
    for (const wxString& subkey : doomed)
        CRegistry::DeleteKeyTree(root, programKey + "\\" + subkey);
    return static_cast<int>(doomed.size());
}
