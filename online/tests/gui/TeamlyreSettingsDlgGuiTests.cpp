// The Teamlyre Settings dialog over a copy of the settings: read-only states following
// "Enable Teamlyre" and "Insert as Section", new default section names, the Change URL
// dialog saved and cancelled, and OK handing the copy back.
#include "online/TeamlyreSettings.h"
#include "online/gui/TLChangeURLDlg.h"
#include "online/gui/TeamlyreSettingsDlg.h"
#include "testsupport/EventPump.h"
#include "testsupport/ModalAnswer.h"

#include <gtest/gtest.h>
#include <wx/statbmp.h>
#include <wx/propgrid/propgrid.h>
#include <wx/textctrl.h>

namespace {

// Gives null until SetSettings and OnInitDialog have filled the grid; the items are named by their
// resource ID in decimal.
wxPGProperty* Item(CTeamlyreSettingsDlg& dialog, unsigned id)
{
    return dialog.GetGrid()->GetPropertyByName(wxString::Format("%u", id));
}

// A missing item counts as not read-only, so a false answer says nothing about whether the item
// exists.
bool ReadOnly(CTeamlyreSettingsDlg& dialog, unsigned id)
{
    wxPGProperty* item = Item(dialog, id);
    return item && item->HasFlag(wxPG_PROP_READONLY);
}

// The state most tests start from: the feature is on, so the items that depend on it can be
// edited.
CTeamlyreSettings Enabled()
{
    CTeamlyreSettings settings;
    settings.m_enabled = 1;
    settings.m_userName = "worship";
    return settings;
}

TEST(TeamlyreSettingsDlg, ItemsShowTheCopyAndOkHandsItBack)
{
    CTeamlyreSettingsDlg dialog(nullptr);
    CTeamlyreSettings out;
    // Before SetSettings there is no copy to hand back, so the call must report failure.
    EXPECT_FALSE(dialog.GetSettings(out));
    CTeamlyreSettings settings = Enabled();
    settings.m_password = "secret";
    dialog.SetSettings(settings);
    dialog.OnInitDialog();
    EXPECT_EQ(Item(dialog, IDS_TL_ENABLE)->GetLabel(), "Enable Teamlyre");
    EXPECT_EQ(Item(dialog, IDS_TL_ENABLE)->GetHelpString(), "Check to enable Teamlyre features.");
    EXPECT_EQ(Item(dialog, IDS_TL_USER_NAME)->GetValueAsString(), "worship");
    // This attribute makes the grid mask the text, so the password is not readable on screen.
    EXPECT_TRUE(Item(dialog, IDS_TL_PASSWORD)->GetAttribute(wxPG_STRING_PASSWORD).GetBool());
    // An empty list of section names starts with the three standard ones.
    EXPECT_EQ(Item(dialog, IDS_TL_SECTION_NAME)->GetChoices().GetCount(), 3u);
    // The service's picture beside the link.
    int pictures = 0;
    // Counts the direct children that are static bitmaps with a valid image; an empty bitmap
    // control would not count, and a second picture would fail the test too.
    for (wxWindow* child : dialog.GetChildren())
        pictures += dynamic_cast<wxStaticBitmap*>(child) && static_cast<wxStaticBitmap*>(child)->GetBitmap().IsOk();
    EXPECT_EQ(pictures, 1);

    dialog.GetGrid()->ChangePropertyValue(wxString::Format("%u", IDS_TL_USER_NAME), wxString("choir"));
    dialog.GetGrid()->ChangePropertyValue(wxString::Format("%u", IDS_TL_SAVE_PASSWORD), false);
    ASSERT_TRUE(dialog.GetSettings(out));
    EXPECT_EQ(out.GetUserName(), "choir");
    EXPECT_EQ(out.m_savePassword, 0);
    // Turning "save password" off changes just the flag: the password stays in the copy that is
    // handed back.
    EXPECT_EQ(out.GetPassword(), "secret");
    EXPECT_EQ(out.m_sectionNames.size(), 3u);
}

TEST(TeamlyreSettingsDlg, EnableTogglesEveryReadOnlyStateButTheUrlButton)
{
    CTeamlyreSettingsDlg dialog(nullptr);
    dialog.SetSettings(Enabled());
    dialog.OnInitDialog();
    // The items that must follow "Enable Teamlyre". The URL item is left out because the address
    // can be changed even while the feature is off.
    const unsigned followers[] = {IDS_TL_USER_NAME, IDS_TL_PASSWORD, IDS_TL_SAVE_PASSWORD, IDS_TL_INSERT_AS_SECTION,
                                  IDS_TL_SECTION_NAME};
    for (unsigned id : followers)
        EXPECT_FALSE(ReadOnly(dialog, id)) << id;

    dialog.GetGrid()->ChangePropertyValue(wxString::Format("%u", IDS_TL_ENABLE), false);
    // Pending events run first, so the read-only states are checked after the grid has dealt with
    // the change.
    PumpEvents(30);
    for (unsigned id : followers)
        EXPECT_TRUE(ReadOnly(dialog, id)) << id;
    EXPECT_FALSE(ReadOnly(dialog, IDS_TL_URL));
    EXPECT_FALSE(ReadOnly(dialog, IDS_TL_ENABLE));

    dialog.GetGrid()->ChangePropertyValue(wxString::Format("%u", IDS_TL_ENABLE), true);
    PumpEvents(30);
    for (unsigned id : followers)
        EXPECT_FALSE(ReadOnly(dialog, id)) << id;
}

TEST(TeamlyreSettingsDlg, InsertAsSectionRulesTheDefaultSectionName)
{
    CTeamlyreSettingsDlg dialog(nullptr);
    dialog.SetSettings(Enabled());
    dialog.OnInitDialog();
    // "Enable Teamlyre" stays on here, so the section name is locked by this item alone.
    dialog.GetGrid()->ChangePropertyValue(wxString::Format("%u", IDS_TL_INSERT_AS_SECTION), false);
    EXPECT_TRUE(ReadOnly(dialog, IDS_TL_SECTION_NAME));
    dialog.GetGrid()->ChangePropertyValue(wxString::Format("%u", IDS_TL_INSERT_AS_SECTION), true);
    EXPECT_FALSE(ReadOnly(dialog, IDS_TL_SECTION_NAME));
}

TEST(TeamlyreSettingsDlg, ANewSectionNameJoinsTheListAndAnotherCaseDoesNot)
{
    CTeamlyreSettingsDlg dialog(nullptr);
    dialog.SetSettings(Enabled());
    dialog.OnInitDialog();
    const wxString name = wxString::Format("%u", IDS_TL_SECTION_NAME);
    // An unknown name is added behind the three standard ones, making four, and must come back at
    // index 3.
    dialog.GetGrid()->ChangePropertyValue(name, wxString("Youth Night"));
    EXPECT_EQ(Item(dialog, IDS_TL_SECTION_NAME)->GetChoices().GetCount(), 4u);
    // This matches a standard name except for letter case, so the list must stay at four entries.
    dialog.GetGrid()->ChangePropertyValue(name, wxString("MUSIC SET"));
    EXPECT_EQ(Item(dialog, IDS_TL_SECTION_NAME)->GetChoices().GetCount(), 4u);
    CTeamlyreSettings out;
    ASSERT_TRUE(dialog.GetSettings(out));
    // Compared without case, so the test leaves open whether the typed or the listed spelling is
    // kept.
    EXPECT_EQ(out.m_sectionName.CmpNoCase("Music Set"), 0);
    ASSERT_EQ(out.m_sectionNames.size(), 4u);
    EXPECT_EQ(out.m_sectionNames[3], "Youth Night");
}

TEST(TeamlyreSettingsDlg, ChangeUrlSavedReplacesTheAddressAndCancelledChangesNothing)
{
    CTeamlyreSettingsDlg dialog(nullptr);
    CTeamlyreSettings settings = Enabled();
    // The address in use and the confirmed one start out equal; saving a new address must change
    // both, or they would disagree.
    settings.m_url = "old.example.org";
    settings.m_confirmedUrl = "old.example.org";
    dialog.SetSettings(settings);
    dialog.OnInitDialog();

    wxString shownOld;
    {
        CModalAnswer answer([&](wxDialog* opened) {
            auto* change = dynamic_cast<CTLChangeURLDlg*>(opened);
            ASSERT_NE(change, nullptr);
            shownOld = static_cast<wxTextCtrl*>(change->FindWindow(IDC_TL_OLD_URL))->GetValue();
            // An address is typed before cancelling, so the checks below show that it is thrown
            // away and not merely that none was entered.
            change->GetNewUrlEdit()->SetValue("typed.example.org");
            change->EndModal(wxID_CANCEL);
        });
        dialog.OnUrlButton();
        EXPECT_EQ(answer.shown, 1);
    }
    EXPECT_EQ(shownOld, "old.example.org");
    CTeamlyreSettings out;
    dialog.GetSettings(out);
    EXPECT_EQ(out.GetUrl(), "old.example.org");
    EXPECT_EQ(Item(dialog, IDS_TL_URL)->GetValueAsString(), "old.example.org");

    {
        CModalAnswer answer([&](wxDialog* opened) {
            auto* change = static_cast<CTLChangeURLDlg*>(opened);
            change->GetNewUrlEdit()->SetValue("new.example.org");
            // Saving goes through the dialog's own OK handler by way of a button event. Ending the
            // dialog directly would skip whatever that handler does with the new address.
            wxCommandEvent save(wxEVT_BUTTON, wxID_OK);
            save.SetEventObject(change);
            change->ProcessWindowEvent(save);
        });
        // The answer used for cancelling has gone out of scope, so this second opening is met by
        // the saving handler alone.
        dialog.OnUrlButton();
    }
    dialog.GetSettings(out);
    EXPECT_EQ(out.GetUrl(), "new.example.org");
    EXPECT_EQ(out.m_confirmedUrl, "new.example.org");
    EXPECT_EQ(Item(dialog, IDS_TL_URL)->GetValueAsString(), "new.example.org");
}

} // namespace
