// The Synchora Settings dialog over a copy of the sync settings: the items and their
// texts, OK handing the copy back while the caller's record stays as it was until then,
// "Recent playlists" held to 1 to 10, "Clear Playlists MRU" reaching the song deck once,
// which changes restart the service; and the link dialog showing a cue's link and removing
// it only on OK with "Linked" cleared.
#include "model/LyricItem.h"
#include "online/OAuthClient.h"
#include "online/SynchoraEngine.h"
#include "online/gui/SynchoraSettingsDlg.h"

#include "platform/Profile.h"
#include "testsupport/ModalAnswer.h"
#include "testsupport/TestEnvironment.h"

#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/hyperlink.h>
#include <wx/propgrid/propgrid.h>
#include <wx/textctrl.h>

namespace {

// The grid finds its properties by name, and each item's name is its resource ID in decimal, so
// this turns an ID into the key that both the lookups and ChangePropertyValue need.
wxString Name(unsigned id)
{
    return wxString::Format("%u", id);
}

// Call it after SetSettings and OnInitDialog: without a settings copy the grid has no items, the
// lookup gives null, and the tests use the result without checking it.
wxPGProperty* Item(CSynchoraSettingsDlg& dialog, unsigned id)
{
    return dialog.GetGrid()->GetPropertyByName(Name(id));
}

// The values are picked so that later edits are real changes: enabled goes from 1 to 0, the count
// from 4 to 9 or 5, and the flash flag from 0 to 1.
SynchoraSettings Sample()
{
    SynchoraSettings settings;
    settings.enabled = 1;
    settings.recentPlaylists = 4;
    settings.flashWindow = 0;
    settings.accountId = "choir";
    settings.server = "sync.example.org";
    return settings;
}

TEST(SynchoraSettingsDlg, ItemsShowTheCopyAndOkHandsItBack)
{
    // The second argument is the callback that yields the song deck; returning null stands for "no
    // deck open". As SetSettings was not called there is no copy to show, so GetSettings answers
    // false and OnInitDialog adds no items.
    CSynchoraSettingsDlg empty(nullptr, [] { return nullptr; });
    SynchoraSettings out;
    EXPECT_FALSE(empty.GetSettings(out));
    empty.OnInitDialog();
    EXPECT_EQ(empty.GetGrid()->GetRoot()->GetChildCount(), 0u);

    CSynchoraSettingsDlg dialog(nullptr, [] { return nullptr; });
    const SynchoraSettings caller = Sample();
    dialog.SetSettings(caller);
    dialog.OnInitDialog();
    EXPECT_EQ(Item(dialog, IDS_SY_ENABLE)->GetLabel(), "Enable Synchora");
    EXPECT_EQ(Item(dialog, IDS_SY_ENABLE)->GetHelpString(), "Check to enable Synchora features.");
    EXPECT_EQ(Item(dialog, IDS_SY_ACCOUNT_ID)->GetLabel(), "Acount ID");
    EXPECT_EQ(Item(dialog, IDS_SY_ACCOUNT_ID)->GetValueAsString(), "choir");
    EXPECT_EQ(Item(dialog, IDS_SY_SERVER)->GetValueAsString(), "sync.example.org");
    EXPECT_EQ(Item(dialog, IDS_SY_RECENT_PLAYLISTS)->GetValue().GetLong(), 4);
    EXPECT_FALSE(Item(dialog, IDS_SY_CLEAR_PLAYLISTS)->GetValue().GetBool());
    EXPECT_FALSE(Item(dialog, IDS_SY_FLASH_WINDOW)->GetValue().GetBool());
    // Four categories, all expanded.
    wxPGProperty* root = dialog.GetGrid()->GetRoot();
    // This is an ASSERT because the lines below index the children up to 3; with fewer categories
    // they would reach past the end.
    ASSERT_EQ(root->GetChildCount(), 4u);
    EXPECT_EQ(root->Item(2)->GetLabel(), "Playlists");
    EXPECT_EQ(root->Item(3)->GetLabel(), "Messaging");
    for (unsigned i = 0; i < 4; ++i)
        EXPECT_TRUE(root->Item(i)->IsExpanded());

    wxPropertyGrid* grid = dialog.GetGrid();
    // ChangePropertyValue acts like an edit by the user: the value passes validation and the
    // change event is sent. SetPropertyValue would skip both and leave the dialog's own handling
    // untested.
    grid->ChangePropertyValue(Name(IDS_SY_ENABLE), false);
    grid->ChangePropertyValue(Name(IDS_SY_ACCOUNT_ID), wxString("band"));
    grid->ChangePropertyValue(Name(IDS_SY_SERVER), wxString("other.example.org"));
    grid->ChangePropertyValue(Name(IDS_SY_RECENT_PLAYLISTS), 9L);
    grid->ChangePropertyValue(Name(IDS_SY_FLASH_WINDOW), true);
    // Until OK takes the copy back (never on Cancel) the caller's record is untouched.
    EXPECT_EQ(caller.server, "sync.example.org");
    ASSERT_TRUE(dialog.GetSettings(out));
    // The check items hold booleans while the record holds ints, so the copy must come back as
    // exactly 0 and 1.
    EXPECT_EQ(out.enabled, 0);
    EXPECT_EQ(out.accountId, "band");
    EXPECT_EQ(out.server, "other.example.org");
    EXPECT_EQ(out.recentPlaylists, 9);
    EXPECT_EQ(out.flashWindow, 1);
}

TEST(SynchoraSettingsDlg, TheWebLinkIsTheInstallationsSiteOrTheServicesOwn)
{
    CProfileFile profile(wxString::FromUTF8(testsupport::MakeTempDir("sysite") + "/install.ini"));
    SetOnlineServicesProfile(&profile, nullptr);
    // The profile is still empty here, so this reads the built-in address. It is kept for
    // comparison at the end, when no profile is set.
    const wxString fallback = SynchoraWebSite();
    EXPECT_TRUE(fallback.StartsWith("https://"));
    // The blanks around the value are deliberate: the address must come back trimmed. Writing
    // after the profile was registered also shows that the value is read at each call and not
    // cached.
    profile.WriteProfileString("OnlineServices", "SynchoraWebSite", " https://sync.church.invalid/join ");
    EXPECT_EQ(SynchoraWebSite(), "https://sync.church.invalid/join");
    {
        // Neither SetSettings nor OnInitDialog is called, so the link's address must already be
        // set when the dialog is constructed.
        CSynchoraSettingsDlg dialog(nullptr, [] { return nullptr; });
        auto* link = dynamic_cast<wxHyperlinkCtrl*>(dialog.FindWindow(IDC_SY_WEB_LINK));
        ASSERT_NE(link, nullptr);
        EXPECT_EQ(link->GetURL(), "https://sync.church.invalid/join");
    }
    // The registered profile is a local object, so it has to be detached before the test returns,
    // or later tests would read through a dangling pointer.
    SetOnlineServicesProfile(nullptr, nullptr);
    EXPECT_EQ(SynchoraWebSite(), fallback);
}

TEST(SynchoraSettingsDlg, RecentPlaylistsAreHeldToOneToTen)
{
    // A typed count and the count it must become; the cases cover both sides of each limit, the
    // limits themselves and a value in the middle.
    struct Case {
        long typed;
        int kept;
    };
    for (const Case& c : {Case{0, 1}, Case{11, 10}, Case{-3, 1}, Case{1, 1}, Case{10, 10}, Case{6, 6}}) {
        SCOPED_TRACE(c.typed);
        CSynchoraSettingsDlg dialog(nullptr, [] { return nullptr; });
        dialog.SetSettings(Sample());
        dialog.OnInitDialog();
        wxPGProperty* item = Item(dialog, IDS_SY_RECENT_PLAYLISTS);
        wxVariant value(c.typed);
        wxPGValidationInfo info;
        // An out-of-range count is corrected rather than refused: validation succeeds and rewrites
        // the variant in place, so 11 becomes 10 and -3 becomes 1.
        EXPECT_TRUE(item->ValidateValue(value, info));
        EXPECT_EQ(value.GetLong(), c.kept);
        // The same typed value now goes through the grid, and the corrected number must reach both
        // the settings handed back and the item on display.
        dialog.GetGrid()->ChangePropertyValue(Name(IDS_SY_RECENT_PLAYLISTS), c.typed);
        SynchoraSettings out;
        ASSERT_TRUE(dialog.GetSettings(out));
        EXPECT_EQ(out.recentPlaylists, c.kept);
        EXPECT_EQ(item->GetValue().GetLong(), c.kept);
    }
    // A count out of range in the settings shows held to the range too.
    SynchoraSettings wide = Sample();
    // Here the bad value comes from the stored settings and not from typing, so the limit must be
    // applied while the items are filled: 40 shows as 10.
    wide.recentPlaylists = 40;
    CSynchoraSettingsDlg dialog(nullptr, [] { return nullptr; });
    dialog.SetSettings(wide);
    dialog.OnInitDialog();
    EXPECT_EQ(Item(dialog, IDS_SY_RECENT_PLAYLISTS)->GetValue().GetLong(), 10);
}

TEST(SynchoraSettingsDlg, ClearPlaylistsReachesTheDeckOnlyWhenTickedAndIsNotRemembered)
{
    // Counts how often the dialog asks for the deck. The callback returns null, so the count is
    // the evidence that clearing was attempted, and the dialog must cope with having no deck.
    int asked = 0;
    auto deck = [&asked]() -> CPageSongFinder* {
        ++asked;
        return nullptr;
    };
    SynchoraSettings out;
    {
        CSynchoraSettingsDlg dialog(nullptr, deck);
        dialog.SetSettings(Sample());
        dialog.OnInitDialog();
        // Taking the settings back is the step that carries out the clearing. Without the tick it
        // must not even ask for the deck, so the count stays at 0.
        ASSERT_TRUE(dialog.GetSettings(out));
        EXPECT_EQ(asked, 0);
        dialog.GetGrid()->ChangePropertyValue(Name(IDS_SY_CLEAR_PLAYLISTS), true);
        EXPECT_TRUE(dialog.IsClearPlaylistsTicked());
        ASSERT_TRUE(dialog.GetSettings(out));
        EXPECT_EQ(asked, 1);
    }
    // The tick belongs to one opening of the dialog.
    CSynchoraSettingsDlg again(nullptr, deck);
    // The second dialog starts from the record the first one handed back, so a tick that had
    // leaked into the settings would show up here and raise the count to 2.
    again.SetSettings(out);
    again.OnInitDialog();
    EXPECT_FALSE(Item(again, IDS_SY_CLEAR_PLAYLISTS)->GetValue().GetBool());
    ASSERT_TRUE(again.GetSettings(out));
    EXPECT_EQ(asked, 1);
}

TEST(SynchoraSettingsDlg, OnlyEnableServerAndRecentCountRestartTheService)
{
    const SynchoraSettings base = Sample();
    struct Case {
        const char* what;
        // A plain function pointer is enough because the lambdas in the table capture nothing.
        void (*change)(SynchoraSettings&);
        bool restart;
    };
    // Each row changes at most one field, so a wrong answer points to that field. The "server
    // case" row differs from the sample in letter case alone and must count as the same server.
    const Case cases[] = {
        {"nothing", [](SynchoraSettings&) {}, false},
        {"enabled", [](SynchoraSettings& s) { s.enabled = 0; }, true},
        {"server", [](SynchoraSettings& s) { s.server = "other.example.org"; }, true},
        {"server case", [](SynchoraSettings& s) { s.server = "SYNC.Example.ORG"; }, false},
        {"recent", [](SynchoraSettings& s) { s.recentPlaylists = 5; }, true},
        {"account", [](SynchoraSettings& s) { s.accountId = "band"; }, false},
        {"flash", [](SynchoraSettings& s) { s.flashWindow = 1; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case starts from a fresh copy of the base, so changes do not add up from row to
        // row.
        SynchoraSettings after = base;
        c.change(after);
        EXPECT_EQ(SynchoraServiceNeedsRestart(base, after), c.restart);
    }
}

TEST(SynchoraSettingsDlg, RestartWithTheServiceDisabledLeavesNoListener)
{
    // The hooks are shared by the whole process and returned by reference, so they are copied
    // first and put back at the end; otherwise the refusal to connect would carry over into other
    // tests.
    const SynchoraHooks saved = GetSynchoraHooks();
    // A false answer here is what makes the service count as disabled: the restart must then leave
    // no multicast thread running and an empty state text.
    GetSynchoraHooks().allowConnect = [] { return false; };
    RestartSynchoraService(nullptr);
    EXPECT_FALSE(IsSynchoraMulticastThreadRunning());
    EXPECT_TRUE(GetSynchoraEngine().GetLastStateText().empty());
    GetSynchoraHooks() = saved;
}

} // namespace

namespace {

CLyricItem LinkedSong()
{
    CLyricItem song;
    song.SynchoraSongTitle = "Amazing Grace";
    song.SynchoraSongGUID = "A1B2";
    song.SynchoraCreate = "2024-01-02";
    song.SynchoraModified = "2024-03-04";
    return song;
}

TEST(SynchoraLinkDlg, ShowsTheLinkAndOkWithLinkedClearedRemovesIt)
{
    CSynchoraInCPBDlg dialog(nullptr);
    dialog.SetFromSong(LinkedSong());
    // The dialog is not shown in this part, so the transfer that wxWidgets does when a dialog
    // opens has to be called by hand to fill the controls.
    dialog.TransferDataToWindow();
    EXPECT_TRUE(static_cast<wxCheckBox*>(dialog.FindWindow(IDC_SY_LINKED))->GetValue());
    auto text = [&dialog](int id) { return static_cast<wxTextCtrl*>(dialog.FindWindow(id)); };
    EXPECT_EQ(text(IDC_SY_LINK_TITLE)->GetValue(), "Amazing Grace");
    EXPECT_EQ(text(IDC_SY_LINK_ID)->GetValue(), "A1B2");
    EXPECT_EQ(text(IDC_SY_LINK_CREATED)->GetValue(), "2024-01-02");
    EXPECT_EQ(text(IDC_SY_LINK_MODIFIED)->GetValue(), "2024-03-04");
    EXPECT_FALSE(text(IDC_SY_LINK_ID)->IsEditable());

    // The link goes away under one combination: the box unticked and the dialog closed with OK.
    // Unticking and then cancelling must keep it.
    struct Case {
        bool untick;
        int button;
        bool removed;
    };
    for (const Case& c : {Case{false, wxID_OK, false}, Case{true, wxID_OK, true}, Case{true, wxID_CANCEL, false}}) {
        SCOPED_TRACE(testing::Message() << c.untick << " " << c.button);
        // The handler is set up first because RunSynchoraLinkDialog blocks in its modal loop; it
        // then receives the dialog that was opened and plays the user's part.
        CModalAnswer answer([c](wxDialog* shown) {
            if (c.untick)
                static_cast<wxCheckBox*>(shown->FindWindow(IDC_SY_LINKED))->SetValue(false);
            // This takes the steps wxDialog takes for its OK button: validate, transfer the
            // controls to the data, then close. Calling EndModal alone would leave the cleared box
            // unread.
            if (c.button == wxID_OK && shown->Validate() && shown->TransferDataFromWindow())
                shown->EndModal(wxID_OK);
            else
                shown->EndModal(wxID_CANCEL);
        });
        EXPECT_EQ(RunSynchoraLinkDialog(nullptr, LinkedSong()), c.removed);
        // Proves that the dialog really opened, so a false result in the cases that keep the link
        // cannot come from a dialog that was skipped.
        EXPECT_EQ(answer.shown, 1);
    }
}

} // namespace
