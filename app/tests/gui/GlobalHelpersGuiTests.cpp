/*
 * Runs the GUI helper functions against real wxWidgets controls and checks the results by reading
 * back labels, states, sizes and pixels. The controls hang under a dialog that the fixture creates
 * afresh for each test, and helpers that work on dialog items find them through the numeric ids
 * given at creation. Language and the translation flag are shared by the whole process, so tests
 * that change them rely on the fixture to put them back. Unknown ids, null windows, empty text and
 * broken files are passed in as well, to pin down what the helpers return then.
 */
#include "app/gui/GlobalHelpersGui.h"

#include "testsupport/TestEnvironment.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/dialog.h>
#include <wx/dirdlg.h>
#include <wx/imaglist.h>
#include <wx/listbox.h>
#include <wx/menu.h>
#include <wx/odcombo.h>
#include <wx/textctrl.h>

#include <climits>
#include <fstream>

namespace {

class GuiHelpers : public ::testing::Test {
protected:
    void SetUp() override
    {
        dialog = new wxDialog(nullptr, wxID_ANY, "test", wxDefaultPosition, wxSize(400, 300));
    }
    void TearDown() override
    {
        // Destroying the dialog also deletes its child controls, which is why the tests create
        // them with plain new and never delete them.
        dialog->Destroy();
        SetStandardDialogsTranslation(false);
        SelectProgramLanguage(LANGUAGE_ENGLISH);
    }
    wxDialog* dialog = nullptr;
};

TEST_F(GuiHelpers, StandardButtonsSpeakSpanishOnlyWithTranslationOn)
{
    auto* ok = new wxButton(dialog, wxID_OK, "OK");
    auto* back = new wxButton(dialog, wxID_BACKWARD, "Back");
    auto* no = new wxButton(dialog, wxID_NO, "No");
    EXPECT_EQ(RelabelStandardButtons(dialog), 0);

    ASSERT_EQ(SelectProgramLanguage(LANGUAGE_SPANISH), LANGUAGE_SPANISH);
    EXPECT_EQ(RelabelStandardButtons(dialog), 0); // flag still off
    SetStandardDialogsTranslation(true);
    // The result counts labels that really changed: OK and Back get new texts, while "No" reads
    // the same in Spanish and is not counted, so three buttons give 2.
    EXPECT_EQ(RelabelStandardButtons(dialog), 2);
    EXPECT_EQ(ok->GetLabel(), "Aceptar");
    EXPECT_EQ(back->GetLabel(), wxString::FromUTF8("< Atrás"));
    EXPECT_EQ(no->GetLabel(), "No");
}

TEST_F(GuiHelpers, FolderBrowserTitleIsSpanishOnlyForLanguage10)
{
    wxDirDialog chooser(dialog, "Pick", "/");
    TranslateFolderBrowserDialog(&chooser);
    EXPECT_NE(chooser.GetTitle(), "Browse for folder...");
    ASSERT_EQ(SelectProgramLanguage(LANGUAGE_SPANISH), LANGUAGE_SPANISH);
    TranslateFolderBrowserDialog(&chooser); // the translation flag does not matter here
    EXPECT_EQ(chooser.GetTitle(), "Buscar carpeta...");
}

TEST_F(GuiHelpers, DropMenuFollowsTheAllowedEffects)
{
    // Menu entries carry ids derived from the string ids, so lookups have to go through
    // DropMenuItemId.
    const int copy = DropMenuItemId(ID_DROP_COPY_HERE), move = DropMenuItemId(ID_DROP_MOVE_HERE);
    // The first argument is the proposed effect, the second the mask of allowed ones. An effect
    // outside the mask stays in the menu but is disabled.
    auto menu = BuildDropMenu(DROPEFFECT_MOVE, DROPEFFECT_MOVE);
    EXPECT_FALSE(menu->IsEnabled(copy));
    EXPECT_TRUE(menu->IsEnabled(move));
    EXPECT_EQ(menu->FindItemByPosition(0)->GetId(), move); // the proposed one first
    EXPECT_EQ(menu->GetLabelText(DropMenuItemId(ID_DROP_CANCEL)), "Cancel");

    menu = BuildDropMenu(DROPEFFECT_COPY, DROPEFFECT_COPY);
    EXPECT_TRUE(menu->IsEnabled(copy));
    EXPECT_FALSE(menu->IsEnabled(move));
    EXPECT_EQ(menu->GetLabelText(copy), "Copy Here");

    ASSERT_EQ(SelectProgramLanguage(LANGUAGE_SPANISH), LANGUAGE_SPANISH);
    menu = BuildDropMenu(DROPEFFECT_COPY, DROPEFFECT_COPY | DROPEFFECT_MOVE);
    EXPECT_EQ(menu->GetLabelText(move), wxString::FromUTF8("Mover aquí"));

    ASSERT_TRUE(LoadMenuResource(371));
    EXPECT_FALSE(LoadMenuResource(987654));
    // An id without a menu yields 0, the same as no command, and nothing pops up that would wait
    // for a click.
    EXPECT_EQ(TrackPopupMenuCommand(dialog, 0, 0, 987654), 0);
    // Registers a factory under an id; loading that id afterwards runs it and hands back the menu
    // it builds.
    RegisterMenuResource(987655, [] {
        auto m = std::make_unique<wxMenu>();
        m->Append(wxID_HIGHEST + 50, "Replace Foreground");
        return m;
    });
    auto custom = LoadMenuResource(987655);
    ASSERT_TRUE(custom);
    EXPECT_EQ(custom->GetMenuItemCount(), 1u);
}

TEST_F(GuiHelpers, DialogItemLists)
{
    auto* a = new wxButton(dialog, 101, "a");
    auto* b = new wxButton(dialog, 102, "b");
    // No control has the id 999, so the list also checks that the helpers pass over missing items.
    const int ids[] = {101, 102, 999};
    // The fourth argument is the new state and the fifth picks what it applies to: false enables
    // or disables, true shows or hides.
    ShowOrEnableDlgItems(dialog, ids, 3, false, false);
    EXPECT_FALSE(a->IsEnabled());
    EXPECT_FALSE(b->IsEnabled());
    EXPECT_TRUE(a->IsShown());
    // With a count of 1 only the first id is used, so b stays visible.
    ShowOrEnableDlgItems(dialog, ids, 1, false, true);
    EXPECT_FALSE(a->IsShown());
    EXPECT_TRUE(b->IsShown());
    ModifyDlgItemsStyle(dialog, ids, 3, 0, wxBU_EXACTFIT);
    EXPECT_TRUE(b->HasFlag(wxBU_EXACTFIT));

    // Starts with a non-empty rectangle so that the reset for the missing item can be seen.
    wxRect rect(1, 2, 3, 4);
    EXPECT_TRUE(GetDlgItemRect(rect, 999, dialog).IsEmpty());
    EXPECT_EQ(rect, wxRect());
    b->SetSize(10, 20, 50, 30);
    GetDlgItemRect(rect, 102, dialog);
    EXPECT_EQ(rect.GetSize(), wxSize(50, 30));
}

TEST_F(GuiHelpers, ClampsEditedNumbers)
{
    auto* edit = new wxTextCtrl(dialog, 201, "");
    int value = 7;
    // ChangeValue leaves the control marked as unmodified, so MarkDirty stands in for a user's
    // typing in the steps below.
    edit->ChangeValue("150");
    ClampDlgItemInt(dialog, 201, value, 0, 100, false);
    EXPECT_EQ(value, 7); // not marked modified: nothing happens

    edit->ChangeValue("150");
    edit->MarkDirty();
    // 150 lies above the range 0 to 100, so both the variable and the text become 100. The
    // modified mark is cleared too, which makes a repeated call do nothing.
    ClampDlgItemInt(dialog, 201, value, 0, 100, false);
    EXPECT_EQ(value, 100);
    EXPECT_EQ(edit->GetValue(), "100");
    EXPECT_FALSE(edit->IsModified());

    edit->ChangeValue("-40");
    edit->MarkDirty();
    ClampDlgItemInt(dialog, 201, value, -10, 10, false);
    EXPECT_EQ(value, -10);

    edit->ChangeValue("");
    edit->MarkDirty();
    // With the last argument true, an empty field means "no value" and gives INT_MAX, which is
    // deliberately not clamped to 10.
    ClampDlgItemInt(dialog, 201, value, 0, 10, true);
    EXPECT_EQ(value, INT_MAX);

    edit->ChangeValue("abc");
    edit->MarkDirty();
    // Replaces the INT_MAX left by the previous step, so that text which is no number can be seen
    // to leave the variable alone.
    value = 3;
    ClampDlgItemInt(dialog, 201, value, 0, 10, true);
    EXPECT_EQ(value, 3);
}

TEST_F(GuiHelpers, ComboBoxesAndLists)
{
    auto* combo = new wxComboBox(dialog, 301, "gen");
    auto* drawn = new wxOwnerDrawnComboBox(dialog, 302, "ex");
    EXPECT_TRUE(IsComboBoxWindow(combo));
    EXPECT_FALSE(IsComboBoxWindow(drawn));
    EXPECT_FALSE(IsComboBoxWindow(dialog));

    // The typed "gen" matches regardless of case. The completed part, characters 3 to 7 ("esis"),
    // is left selected so that further typing overwrites it.
    EXPECT_TRUE(ApplyComboAutoCompletion(combo, "Genesis"));
    EXPECT_EQ(combo->GetValue(), "Genesis");
    long from = 0, to = 0;
    combo->GetSelection(&from, &to);
    EXPECT_EQ(from, 3);
    EXPECT_EQ(to, 7);
    EXPECT_FALSE(ApplyComboAutoCompletion(drawn, "Genesis"));

    const wxString items[] = {"a", "b", "c"};
    auto* list = new wxListBox(dialog, 303, wxDefaultPosition, wxDefaultSize, 3, items, wxLB_MULTIPLE);
    list->SetSelection(0);
    list->SetSelection(2);
    ClearListBoxSelection(list);
    wxArrayInt selections;
    EXPECT_EQ(list->GetSelections(selections), 0);

    EXPECT_GT(GetTextWidthInWindow(combo, "Genesis"), 0);
    // Without a window there is no font to measure with, and the width comes out as 27 for three
    // characters, 9 apiece.
    EXPECT_EQ(GetTextWidthInWindow(nullptr, "abc"), 27);
    wxSize size;
    int height = 0;
    GetFontAverageCharSize("", 0, size, height);
    EXPECT_GT(size.x, 0);
    EXPECT_GE(size.y, height);
    EXPECT_GT(height, 0);
}

TEST_F(GuiHelpers, PictureLoadingReportsReasons)
{
    const wxString dir = wxString::FromUTF8(testsupport::MakeTempDir("pictures"));
    wxImage image;
    int code = 0;
    EXPECT_FALSE(LoadPictureFile(dir + "/missing.png", image, &code));
    EXPECT_EQ(code, IMAGE_ERROR_NOT_FOUND);
    EXPECT_FALSE(LoadPictureFile("", image, &code));
    EXPECT_EQ(code, IMAGE_ERROR_FILENAME);
    // The name ends in .png but the content is no picture, so the code must tell an unreadable
    // format from a missing file.
    std::ofstream((dir + "/junk.png").utf8_string()) << "not a picture";
    EXPECT_FALSE(LoadPictureFile(dir + "/junk.png", image, &code));
    EXPECT_EQ(code, IMAGE_ERROR_FORMAT);

    wxImage red(8, 4);
    red.SetRGB(wxRect(0, 0, 8, 4), 255, 0, 0);
    ASSERT_TRUE(red.SaveFile(dir + "/red.png", wxBITMAP_TYPE_PNG));
    ASSERT_TRUE(LoadPictureFile(dir + "/red.png", image, &code));
    EXPECT_EQ(code, 0);
    EXPECT_EQ(image.GetSize(), wxSize(8, 4));
    EXPECT_EQ(image.GetRed(3, 2), 255);

    wxImage target(16, 16);
    // The target keeps its 16 by 16 size and the 8 by 4 picture is fitted to it. A new wxImage is
    // black, so red at (8, 8), beyond the source's own size, shows that the pixels were scaled.
    LoadBitmapResource(image, target);
    EXPECT_EQ(target.GetSize(), wxSize(16, 16));
    EXPECT_EQ(target.GetRed(8, 8), 255);

    wxImageList list;
    // Cells of 4 by 4 cut the 8 by 4 bitmap into 8 / 4 = 2 images.
    EXPECT_TRUE(LoadImageListBitmap(list, wxBitmap(image), *wxWHITE, 4, 4));
    EXPECT_EQ(list.GetImageCount(), 2);
    // A cell size of zero takes the whole bitmap as one image. The count is 1 and not 3 because
    // the list is rebuilt, not added to.
    EXPECT_TRUE(LoadImageListBitmap(list, wxBitmap(image), *wxWHITE, 0, 0));
    EXPECT_EQ(list.GetImageCount(), 1);
    EXPECT_FALSE(LoadImageListBitmap(list, wxBitmap(), *wxWHITE, 0, 0));
}

TEST_F(GuiHelpers, CapturesAWindowArea)
{
    dialog->Show();
    wxImage image;
    ASSERT_TRUE(CaptureWindowToBitmap(dialog, image, wxRect(0, 0, 20, 10)));
    EXPECT_EQ(image.GetSize(), wxSize(20, 10));
    EXPECT_FALSE(image.HasAlpha());
    EXPECT_FALSE(CaptureWindowBitmap(nullptr).IsOk());
}

} // namespace
