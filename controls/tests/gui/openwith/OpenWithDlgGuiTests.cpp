// The open-with dialog over the hand-made desktop registry of the platform tests,
// driven through its buttons while it runs modally. A program of its own: the data
// folders point at the registry for the whole run, which other window tests cannot use.
#include "controls/gui/OpenWithDlg.h"

#include <gtest/gtest.h>
#include <wx/stattext.h>
#include <wx/treectrl.h>

#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

const fs::path kRegistry = fs::path(CANTIVO_SOURCE_DIR) / "platform/tests/data/xdg";

// The toolkit reads the data folders when it starts, before any test. The fixture is the
// only one: the system's compiled MIME cache would hide its hand-written globs.
const bool kDataDirsSet = [] {
    setenv("XDG_DATA_DIRS", kRegistry.c_str(), 1);
    return true;
}();

void UseUserAssociations()
{
    const char* config = std::getenv("XDG_CONFIG_HOME");
    ASSERT_NE(config, nullptr);
    fs::create_directories(config);
    fs::copy_file(kRegistry / "mimeapps.list", fs::path(config) / "mimeapps.list",
                  fs::copy_options::overwrite_existing);
}

std::vector<wxString> ItemTexts(wxTreeCtrl* tree)
{
    std::vector<wxString> texts;
    wxTreeItemIdValue cookie;
    for (wxTreeItemId item = tree->GetFirstChild(tree->GetRootItem(), cookie); item.IsOk();
         item = tree->GetNextChild(tree->GetRootItem(), cookie))
        texts.push_back(tree->GetItemText(item));
    return texts;
}

} // namespace

TEST(OpenWithDlg, KindWords)
{
    const struct {
        const char* extension;
        const char* word;
    } cases[] = {{"swf", "animation"}, {"JPG", "graphic"}, {"avi", "video"}, {"Wav", "sound"},
                 {"txt", "text"},      {"PNG", "png"},     {"", ""}};
    for (const auto& c : cases)
        EXPECT_EQ(COpenWithDlg::GetKindWordForExtension(c.extension), c.word) << c.extension;
}

TEST(OpenWithDlg, ListsTheDesktopsProgramsAndReturnsTheChosenEntry)
{
    ASSERT_TRUE(kDataDirsSet);
    UseUserAssociations();
    COpenWithDlg dialog("cvtest", nullptr);
    wxTreeCtrl* tree = dialog.GetProgramTree();
    // Used last first, each once; neither this program nor one that is not installed.
    EXPECT_EQ(ItemTexts(tree), (std::vector<wxString>{"Delta Paint", "Beta Viewer", "Alpha Editor"}));
    auto* prompt = static_cast<wxStaticText*>(dialog.FindWindow(COpenWithDlg::IDC_PROMPT));
    ASSERT_NE(prompt, nullptr);
    EXPECT_NE(prompt->GetLabel().Find("edit cvtest files"), wxNOT_FOUND);

    int okWithoutSelection = -1;
    dialog.CallAfter([&] {
        tree->UnselectAll();
        dialog.DoOK();   // nothing chosen: the dialog stays
        okWithoutSelection = dialog.IsModal() ? 1 : 0;
        wxTreeItemIdValue cookie;
        tree->GetFirstChild(tree->GetRootItem(), cookie);
        const wxTreeItemId second = tree->GetNextChild(tree->GetRootItem(), cookie);
        if (!second.IsOk()) {
            dialog.EndModal(wxID_ABORT);
            return;
        }
        tree->SelectItem(second);
        dialog.DoOK();
        if (dialog.IsModal())
            dialog.EndModal(wxID_ABORT);   // a failed choice ends the test, not the run
    });
    EXPECT_EQ(dialog.ShowModal(), wxID_OK);
    EXPECT_EQ(okWithoutSelection, 1);
    EXPECT_EQ(dialog.GetCommand(), "ls --color=never %1\tBeta Viewer");
    EXPECT_EQ(dialog.GetProgramName(), "Beta Viewer");
}

TEST(OpenWithDlg, BrowseAndCancel)
{
    UseUserAssociations();
    wxString offered = "unset";
    COpenWithDlg::SetProgramChooser([&](wxWindow*, wxString& path) {
        offered = path;
        path = "/usr/bin/env";
        return true;
    });
    {
        COpenWithDlg dialog("cvtest", nullptr);
        dialog.CallAfter([&] { dialog.DoBrowse(); });
        EXPECT_EQ(dialog.ShowModal(), wxID_OK);
        EXPECT_EQ(offered, "");
        EXPECT_EQ(dialog.GetCommand(), "/usr/bin/env\t/usr/bin/env");
        EXPECT_EQ(dialog.GetProgramName(), "/usr/bin/env");
    }
    COpenWithDlg::SetProgramChooser([](wxWindow*, wxString&) { return false; });
    {
        COpenWithDlg dialog("cvsolo", nullptr);
        EXPECT_TRUE(ItemTexts(dialog.GetProgramTree()).empty());
        dialog.CallAfter([&] {
            dialog.DoBrowse();   // cancelled: the dialog stays
            dialog.EndModal(wxID_CANCEL);
        });
        EXPECT_EQ(dialog.ShowModal(), wxID_CANCEL);
        EXPECT_EQ(dialog.GetCommand(), "");
    }
    COpenWithDlg::SetProgramChooser({});
}
