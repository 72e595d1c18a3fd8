// The Print Songs dialog: its defaults, the range and OK, and the page setup's margins.
#include "dialogs/model/ModelDialogHooks.h"
#include "dialogs/model/PrintModeDlg.h"

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/radiobut.h>
#include <wx/stattext.h>

#include <map>

// The print dialog is tested without being shown: controls are found by id and set, and then the
// handlers are called directly. The page setup test replaces RunPageSetup with a function that
// plays the user, returning true for OK and false for cancel. OnPageSetup converts the stored
// thousandths of an inch to millimetres and back, then writes to the caller's settings and to the
// profile hook.
TEST(PrintModeDlg, DefaultsAndTheSelectedRangeWithoutSelection)
{
    SongPrintSettings settings;
    CPrintModeDlg dialog(nullptr, 12, 0, settings);
    for (int id : {1197, 1215, 1199, 1200, 1202})
        EXPECT_TRUE(static_cast<wxCheckBox*>(dialog.FindWindow(id))->GetValue()) << id;
    for (int id : {1201, 1297, 1298, 1294, 1296, 1295})
        EXPECT_FALSE(static_cast<wxCheckBox*>(dialog.FindWindow(id))->GetValue()) << id;
    EXPECT_FALSE(dialog.FindWindow(1050)->IsShown());
    EXPECT_EQ(dialog.GetCountText()->GetLabel(), "12");
    // SetValue sends no event in wxWidgets, so the handler has to be called by hand.
    dialog.GetRangeButton(1)->SetValue(true);
    dialog.OnPrintRangeChanged();
    // Nothing is selected, so the second range covers 0 of the 12 songs and OK is disabled.
    EXPECT_EQ(dialog.GetCountText()->GetLabel(), "0");
    EXPECT_FALSE(dialog.FindWindow(wxID_OK)->IsEnabled());
    dialog.GetRangeButton(0)->SetValue(true);
    dialog.OnPrintRangeChanged();
    EXPECT_TRUE(dialog.FindWindow(wxID_OK)->IsEnabled());
    EXPECT_EQ(dialog.PrintRange, 0);

    static_cast<wxCheckBox*>(dialog.FindWindow(1201))->SetValue(true);
    EXPECT_TRUE(dialog.TransferDataFromWindow());
    EXPECT_TRUE(dialog.IncludePlayOrder);
}

// Rounding to whole millimetres loses precision, so a margin the user left alone must keep its
// stored value instead of being converted back.
TEST(PrintModeDlg, PageSetupKeepsUntouchedMarginsAndCancelChangesNothing)
{
    std::map<wxString, int> profile;
    // The hook writes into a local map, so it must be reset before the test ends.
    GetModelDialogHooks().writeProfileInt = [&](const wxString& section, const wxString& key, int value) {
        profile[section + "/" + key] = value;
    };
    SongPrintSettings settings{750, 1000, 333, 1250, 1, 9};
    CPrintModeDlg dialog(nullptr, 3, 1, settings);

    // The margins are changed before the cancel to show that the altered data is discarded.
    dialog.RunPageSetup = [](wxPageSetupDialogData& data) {
        data.SetMarginTopLeft(wxPoint(40, 40));
        return false;
    };
    dialog.OnPageSetup();
    EXPECT_EQ(settings.LeftMargin, 750);
    EXPECT_TRUE(profile.empty());

    wxPoint shownTopLeft, shownBottomRight;
    wxPaperSize shownPaper = wxPAPER_NONE;
    dialog.RunPageSetup = [&](wxPageSetupDialogData& data) {
        shownPaper = data.GetPrintData().GetPaperId();
        shownTopLeft = data.GetMarginTopLeft();
        shownBottomRight = data.GetMarginBottomRight();
        data.SetMarginBottomRight(wxPoint(shownBottomRight.x, 20));   // only the bottom margin
        data.GetPrintData().SetOrientation(wxLANDSCAPE);
        return true;
    };
    dialog.OnPageSetup();
    EXPECT_EQ(shownPaper, wxPAPER_A4);   // stored as 9, the device mode's A4
    // 750 thousandths are 19.05 mm, shown as 19, and 1000 are 25.4 mm, shown as 25. Converting 19
    // back would give 748, not 750.
    EXPECT_EQ(shownTopLeft, wxPoint(19, 25));
    EXPECT_EQ(shownBottomRight, wxPoint(8, 32));
    EXPECT_EQ(settings.LeftMargin, 750);
    EXPECT_EQ(settings.TopMargin, 1000);
    EXPECT_EQ(settings.RightMargin, 333);
    // 20 mm is 787.4 thousandths of an inch, stored as 787.
    EXPECT_EQ(settings.BottomMargin, 787);
    EXPECT_EQ(settings.Orientation, 2);
    EXPECT_EQ(settings.PaperSize, 9);
    EXPECT_EQ(profile["CantaSinger/Left margin"], 750);
    EXPECT_EQ(profile["CantaSinger/Bottom margin"], 787);
    EXPECT_EQ(profile["CantaSinger/Paper orientation"], 2);
    EXPECT_EQ(profile["CantaSinger/Paper size"], 9);
    // All six settings are written, including the unchanged ones.
    EXPECT_EQ(profile.size(), 6u);

    // Another paper chosen is stored under its device-mode number.
    dialog.RunPageSetup = [](wxPageSetupDialogData& data) {
        data.GetPrintData().SetPaperId(wxPAPER_LEGAL);
        return true;
    };
    dialog.OnPageSetup();
    EXPECT_EQ(settings.PaperSize, 5);
    EXPECT_EQ(profile["CantaSinger/Paper size"], 5);
    GetModelDialogHooks().writeProfileInt = nullptr;
}
