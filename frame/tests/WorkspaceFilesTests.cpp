// Workspaces on disk: name checks, the folders (a new user gets the common files, never
// over files of the same name), the listing in name order without regard to case, the
// file read from a hand-made document and refused when damaged, and the removal of a
// workspace's registry sections that leaves those of "<name>~b".
#include "frame/WorkspaceFiles.h"

#include "platform/AtomicFile.h"
#include "platform/Registry.h"

#include <gtest/gtest.h>
#include <wx/dir.h>
#include <wx/filefn.h>
#include <wx/filename.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Exercises the workspace functions on real folders that live as long as one test, and on a
// registry key of the test's own. Content goes to disk through small helpers or the functions
// under test and comes back as plain strings or as a layout compared by value. Damaged documents
// are parsed straight from memory, so those cases need no files. Paths are built by appending a
// name to a folder, which is why folder strings here end in a slash.
class TempFolder {
public:
    TempFolder()
    {
        m_path = wxFileName::CreateTempFileName("workspaces");
        // CreateTempFileName reserves the name by creating a file, which must go before a folder
        // of that name can be made.
        wxRemoveFile(m_path);
        wxFileName::Mkdir(m_path, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
        m_path += "/";
    }
    ~TempFolder() { wxFileName::Rmdir(m_path, wxPATH_RMDIR_RECURSIVE); }
    const wxString& Path() const { return m_path; }

private:
    wxString m_path;
};

// ASSERT_TRUE leaves just this helper when it fails; the calling test is marked as failed but runs
// on.
void WriteText(const wxString& path, const std::string& text)
{
    ASSERT_TRUE(WriteFileAtomically(path, text)) << path;
}

std::string ReadText(const wxString& path)
{
    std::string bytes;
    // The result is not checked, so a failed read is noticed through the text comparison in the
    // test.
    ReadWholeFile(path, bytes);
    return bytes;
}

std::vector<std::string> Strings(const std::vector<wxString>& names)
{
    std::vector<std::string> out;
    for (const wxString& name : names)
        out.push_back(name.ToStdString());
    return out;
}

TEST(WorkspaceNames, TheNineCharactersAndTheEmptyNameAreRefused)
{
    // Besides the empty name and one name for each refused character, a lone slash is tried.
    for (const char* bad : {"", "a\\b", "a/b", "a:b", "a*b", "a?b", "a\"b", "a<b", "a>b", "a|b", "/"})
        EXPECT_FALSE(IsValidWorkspaceName(wxString::FromUTF8(bad))) << bad;
    // The tilde is allowed although it also separates workspace from viewer in registry section
    // names, which is why deletion has to tell "a" from "a~b".
    for (const char* good : {"Sunday", "a~b", "Praise & Worship", "Misa de las 10.30", "Culto (tarde)", "ñandú"})
        EXPECT_TRUE(IsValidWorkspaceName(wxString::FromUTF8(good))) << good;
}

TEST(WorkspaceFolders, UnderTheDataFolderOnePerLoginName)
{
    EXPECT_EQ(GetWorkspaceCommonFolder("/data/My Canta/"), "/data/My Canta/V4/Plugins/Workspaces/");
    // A data folder without its final slash must give the same result as one with it.
    EXPECT_EQ(GetWorkspaceCommonFolder("/data/My Canta"), "/data/My Canta/V4/Plugins/Workspaces/");
    EXPECT_EQ(GetWorkspaceUserFolder("/data/My Canta/", "maria"), "/data/My Canta/V4/Plugins/Workspaces/maria/");
    // An empty data folder gives an empty path instead of one that starts at the root.
    EXPECT_EQ(GetWorkspaceCommonFolder(""), "");
    EXPECT_FALSE(GetWorkspaceLoginName().empty());
    // The login name becomes a single folder name, so a slash in it would create another level.
    EXPECT_FALSE(GetWorkspaceLoginName().Contains("/"));
}

TEST(WorkspaceFolders, ANewUserGetsTheCommonFilesOnceAndNothingIsOverwritten)
{
    TempFolder data;
    const wxString common = GetWorkspaceCommonFolder(data.Path());
    const wxString user = GetWorkspaceUserFolder(data.Path(), "maria");
    // The user folder is deliberately not made here: its absence is what makes the first
    // preparation copy files.
    ASSERT_TRUE(wxFileName::Mkdir(common, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL));
    WriteText(common + "Sunday.xml", "common sunday");
    // Capitals in the extension still mark a layout file, and the copy keeps the name as written.
    WriteText(common + "Evening.XML", "common evening");
    WriteText(common + "notes.txt", "not a layout");

    ASSERT_TRUE(PrepareWorkspaceFolders(common, user));
    EXPECT_EQ(ReadText(user + "Sunday.xml"), "common sunday");
    EXPECT_EQ(ReadText(user + "Evening.XML"), "common evening");
    EXPECT_FALSE(wxFileName::FileExists(user + "notes.txt"));

    // The user's own copy stays; a file added to the common folder later is not copied
    // into a folder that exists already.
    WriteText(user + "Sunday.xml", "mine");
    WriteText(common + "Later.xml", "later");
    // Returns true although nothing was copied: an existing user folder counts as prepared.
    ASSERT_TRUE(PrepareWorkspaceFolders(common, user));
    EXPECT_EQ(ReadText(user + "Sunday.xml"), "mine");
    EXPECT_FALSE(wxFileName::FileExists(user + "Later.xml"));

    // Copying by hand never replaces either.
    EXPECT_EQ(CopyLayoutFiles(common, user), 1);
    EXPECT_EQ(ReadText(user + "Sunday.xml"), "mine");
    EXPECT_EQ(ReadText(user + "Later.xml"), "later");
    // A missing source folder counts as nothing to copy.
    EXPECT_EQ(CopyLayoutFiles(common + "missing/", user), 0);
}

TEST(WorkspaceFolders, ACommonFolderIsMadeWhenMissing)
{
    TempFolder data;
    const wxString common = GetWorkspaceCommonFolder(data.Path());
    const wxString user = GetWorkspaceUserFolder(data.Path(), "new");
    // Not even the parents of the common folder exist yet, so the whole path has to be created.
    ASSERT_TRUE(PrepareWorkspaceFolders(common, user));
    EXPECT_TRUE(wxDir::Exists(common));
    EXPECT_TRUE(wxDir::Exists(user));
}

TEST(WorkspaceListing, LayoutFilesInNameOrderWithoutRegardToCase)
{
    TempFolder folder;
    // Three of these must not be listed: a text file, a name that merely contains ".xml", and
    // ".xml", which has no name before its extension.
    for (const char* file : {"beta.xml", "Alpha.XML", "alpha2.Xml", "gamma.xml", "readme.txt", "old.xml.bak", ".xml"})
        WriteText(folder.Path() + file, "x");
    // A folder whose name looks like a layout file must be left out too.
    ASSERT_TRUE(wxFileName::Mkdir(folder.Path() + "folder.xml"));
    EXPECT_EQ(Strings(ListWorkspaceNames(folder.Path())),
              (std::vector<std::string>{"Alpha", "alpha2", "beta", "gamma"}));
    // A missing folder gives an empty list, the same as a folder without layouts.
    EXPECT_TRUE(ListWorkspaceNames(folder.Path() + "missing/").empty());
}

TEST(WorkspaceFile, AHandMadeFileIsRead)
{
    WorkspaceLayout layout;
    wxString error;
    // CANTIVO_TEST_DATA is a string literal supplied by the build, joined to the file name at
    // compile time.
    ASSERT_TRUE(ReadWorkspaceFile(CANTIVO_TEST_DATA "/workspace_three_panes.xml", layout, &error)) << error;
    EXPECT_EQ(layout.paneIds, (std::vector<int>{273, 4900, 5015}));
    // Checking both ends of the long layout string shows that it was not cut short.
    EXPECT_TRUE(layout.perspective.StartsWith("layout2|name=Standard;"));
    EXPECT_TRUE(layout.perspective.EndsWith("|dock_size(4,0,0)=252|"));
}

TEST(WorkspaceFile, RoundTripThroughTheFile)
{
    TempFolder folder;
    WorkspaceLayout layout;
    // The caption holds characters that XML must escape, and letters outside ASCII, so a missing
    // escape or a wrong encoding breaks the comparison below.
    layout.perspective = "layout2|name=Standard;caption=<&\"Ünïcode\">;state=1|dock_size(1,0,0)=5|";
    layout.paneIds = {273, 289, 374, 379, 4900, 4901, 5013, 5020};
    const wxString path = GetWorkspaceFilePath(folder.Path(), "Sunday");
    ASSERT_TRUE(WriteWorkspaceFile(path, layout));
    EXPECT_EQ(path, folder.Path() + "Sunday.xml");
    WorkspaceLayout read;
    ASSERT_TRUE(ReadWorkspaceFile(path, read));
    EXPECT_EQ(read, layout);
    // Saved through a temporary file: none is left beside it.
    EXPECT_EQ(Strings(ListWorkspaceNames(folder.Path())), (std::vector<std::string>{"Sunday"}));
    wxArrayString files;
    // Hidden files are included, and names are not filtered, because a leftover temporary file
    // need not end in ".xml" and would escape the listing above.
    wxDir::GetAllFiles(folder.Path(), &files, wxString(), wxDIR_FILES | wxDIR_HIDDEN);
    EXPECT_EQ(files.size(), 1u);
}

TEST(WorkspaceFile, DamagedFilesAreRefusedAndLeaveTheLayoutAlone)
{
    const std::string good =
        "<Workspace><Common><Pane Id=\"273\"/><Perspective>layout2|name=Standard;|</Perspective></Common></Workspace>";
    WorkspaceLayout known;
    // Parsing the intact text first proves that the variants fail through their damage, and gives
    // a filled layout in which an unwanted change would show.
    ASSERT_TRUE(ParseWorkspaceFile(good, known));
    const std::pair<const char*, std::string> damaged[] = {
        {"empty", ""},
        {"not XML", "layout2|name=Standard;|"},
        {"cut short", good.substr(0, good.size() / 2)},
        {"another root", "<Layout><Common><Perspective>layout2|</Perspective></Common></Layout>"},
        {"no section", "<Workspace><Other><Perspective>layout2|</Perspective></Other></Workspace>"},
        {"no layout", "<Workspace><Common><Pane Id=\"273\"/></Common></Workspace>"},
        {"not a layout", "<Workspace><Common><Perspective>garbage</Perspective></Common></Workspace>"},
        {"pane without id", "<Workspace><Common><Pane/><Perspective>layout2|</Perspective></Common></Workspace>"},
        {"pane id not a number",
         "<Workspace><Common><Pane Id=\"x\"/><Perspective>layout2|</Perspective></Common></Workspace>"},
    };
    for (const auto& [why, bytes] : damaged) {
        // Each case starts from the filled layout, so a parser that cleared or half filled its
        // output before failing would be caught.
        WorkspaceLayout layout = known;
        wxString error;
        EXPECT_FALSE(ParseWorkspaceFile(bytes, layout, &error)) << why;
        EXPECT_FALSE(error.empty()) << why;
        EXPECT_EQ(layout, known) << why;
    }
    WorkspaceLayout layout;
    // The error argument may be left out, and a missing file is refused like a damaged one.
    EXPECT_FALSE(ReadWorkspaceFile("/nonexistent/folder/none.xml", layout));
}

TEST(WorkspaceRegistry, DeletingAWorkspaceKeepsTheSectionsOfLongerNames)
{
    const wxString program = "Software\\Velmora\\WorkspaceTest";
    // Only the first two belong to workspace "a". The third also starts with "a~" but belongs to
    // "a~b", so matching by prefix alone would delete too much.
    for (const char* section : {"a~Viewer1", "a~Viewer2", "a~b~Viewer1", "ab~Viewer1", "b~Viewer1", "a"}) {
        HKEY key = nullptr;
        // Creating a subkey makes the section itself as well, and means that deletion must remove
        // a section together with what is below it.
        ASSERT_EQ(RegistryCreateKey(HKEY_CURRENT_USER, program + "\\" + section + "\\Boxes", KEY_ALL_ACCESS, &key),
                  RegStatus::Ok);
        RegistrySetValue(key, "Layout", RegistryValue::Dword(2));
        RegistryCloseKey(key);
    }
    EXPECT_EQ(DeleteWorkspaceSections(HKEY_CURRENT_USER, program, "a"), 2);

    CRegKeyHelper key;
    ASSERT_TRUE(key.Open(HKEY_CURRENT_USER, program));
    wxArrayString left;
    key.EnumSubkeys(left);
    std::vector<std::string> names;
    for (const wxString& name : left)
        names.push_back(name.ToStdString());
    // Sorted because the order of enumeration is not part of the test. By character code "b" comes
    // before "~", so "ab~Viewer1" precedes "a~b~Viewer1".
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"a", "ab~Viewer1", "a~b~Viewer1", "b~Viewer1"}));
    // Closed before the tree is deleted, so no open handle refers to a removed key.
    key.Close();

    // A program key that does not exist counts as zero sections deleted.
    EXPECT_EQ(DeleteWorkspaceSections(HKEY_CURRENT_USER, program + "\\Missing", "a"), 0);
    CRegistry::DeleteKeyTree(HKEY_CURRENT_USER, program);
}

} // namespace
