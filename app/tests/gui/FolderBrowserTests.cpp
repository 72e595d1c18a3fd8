// The program's folder dialog: its buttons in both languages and making a new folder.
#include "app/gui/GlobalHelpersGui.h"

#include "testsupport/TestEnvironment.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/dirctrl.h>

#include <filesystem>

namespace {

class FolderDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        root = testsupport::MakeTempDir("folders");
        std::filesystem::create_directory(std::filesystem::path(root) / "Songs");
    }
    // The chosen language outlives a single dialog, so it goes back to English here; otherwise the
    // Spanish test would change the labels that later tests read.
    void TearDown() override { SelectProgramLanguage(LANGUAGE_ENGLISH); }

    // Joins the labels of the direct child buttons in child order, each followed by a bar. One
    // string comparison thus checks texts, order and number of buttons: two buttons A and B give
    // "A|B|".
    wxString Labels(wxDialog& dialog)
    {
        wxString labels;
        for (wxWindow* child : dialog.GetChildren())
            if (auto* button = dynamic_cast<wxButton*>(child))
                labels << button->GetLabel() << "|";
        return labels;
    }

    std::string root;
};

} // namespace

TEST_F(FolderDialog, SpanishButtonsOnlyForLanguage10)
{
    const wxString songs = wxString::FromUTF8(root + "/Songs");
    CFolderBrowserDialog english(nullptr, "Pick the song folder", songs);
    TranslateFolderBrowserDialog(&english);
    EXPECT_EQ(Labels(english), "&Make New Folder|OK|Cancel|");
    EXPECT_EQ(english.GetPath(), songs);
    EXPECT_TRUE(english.FindWindow(wxID_OK)->IsEnabled());

    // From here on the language is Spanish, so the English dialog has to be built and checked
    // before this line.
    ASSERT_EQ(SelectProgramLanguage(LANGUAGE_SPANISH), LANGUAGE_SPANISH);
    CFolderBrowserDialog spanish(nullptr, "Pick", songs);
    TranslateFolderBrowserDialog(&spanish);   // the translation flag does not matter here
    EXPECT_EQ(spanish.GetTitle(), "Buscar carpeta...");
    EXPECT_EQ(Labels(spanish), "Nueva carpeta|Aceptar|Cancelar|");
}

TEST_F(FolderDialog, MakesNumberedNewFoldersInTheSelectedOne)
{
    const wxString songs = wxString::FromUTF8(root + "/Songs");
    CFolderBrowserDialog dialog(nullptr, "", songs);
    ASSERT_TRUE(dialog.MakeNewFolder());
    EXPECT_TRUE(std::filesystem::is_directory(root + "/Songs/New Folder"));
    EXPECT_EQ(dialog.GetPath(), songs + "/New Folder");

    // Making a folder also selects it. Without going back to Songs, the second folder would land
    // inside "New Folder", where the name is still free and no "(2)" would be needed.
    dialog.SetPath(songs);
    ASSERT_TRUE(dialog.MakeNewFolder());
    EXPECT_TRUE(std::filesystem::is_directory(root + "/Songs/New Folder (2)"));
    EXPECT_EQ(dialog.GetPath(), songs + "/New Folder (2)");
}
