// The items of the open-with menu: the programs by name, a separator, then the entry
// that opens the open-with dialog.
#include "app/gui/OutsideProgramsGui.h"

#include <gtest/gtest.h>
#include <wx/menu.h>

TEST(OpenWithMenu, ProgramsThenChooseProgram)
{
    wxMenu menu;
    // Ids count up from 1 in list order, so three programs take 1 to 3 and the returned id of the
    // closing entry is 4. The name shown is the part after the tab; an entry without a tab shows
    // its whole text. The ampersand in the second name has to survive as a literal character, not
    // turn into a mnemonic.
    const int choose = FillOpenWithMenu({"eog %1\tImage Viewer", "gimp %1\tGIMP & more", "bare-program"}, menu);
    EXPECT_EQ(choose, 4);
    ASSERT_EQ(menu.GetMenuItemCount(), 5u);
    EXPECT_EQ(menu.FindItemByPosition(0)->GetId(), 1);
    EXPECT_EQ(menu.FindItemByPosition(0)->GetItemLabelText(), "Image Viewer");
    EXPECT_EQ(menu.FindItemByPosition(1)->GetItemLabelText(), "GIMP & more");
    EXPECT_EQ(menu.FindItemByPosition(2)->GetItemLabelText(), "bare-program");
    EXPECT_TRUE(menu.FindItemByPosition(3)->IsSeparator());
    EXPECT_EQ(menu.FindItemByPosition(4)->GetId(), 4);
    EXPECT_EQ(menu.FindItemByPosition(4)->GetItemLabelText(), "Choose Program....");
}

TEST(OpenWithMenu, WithoutProgramsOnlyChooseProgram)
{
    wxMenu menu;
    // An empty list leaves out the separator too, so the single entry stands first and takes id 1.
    EXPECT_EQ(FillOpenWithMenu({}, menu), 1);
    ASSERT_EQ(menu.GetMenuItemCount(), 1u);
    EXPECT_EQ(menu.FindItemByPosition(0)->GetItemLabelText(), "Choose Program....");
}
