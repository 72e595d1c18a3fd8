// The web address dialog over local pages: Select closes at once when the thumbnail
// exists and after the page has loaded (with a thumbnail made) when it does not; the
// recent list never takes "about:blank" and keeps one entry per address whatever its case;
// the Preview box switches the live preview.
#include "GuiTestHelpers.h"

#include "controls/gui/WebAddressDlg.h"
#include "platform/Profile.h"
#include "platform/gui/WebView.h"

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/ffile.h>
#include <wx/filename.h>
#include <wx/image.h>

#include <cstdlib>
#include <map>

namespace {

class FakeCue : public IWebAddressCue {
public:
    bool media = true;
    wxString source;
    int sourceType = WEB_SOURCE_ADDRESS;
    wxString name = "cue";
    bool IsMediaCue() const override { return media; }
    wxString GetForegroundSource() const override { return source; }
    int GetForegroundSourceType() const override { return sourceType; }
    void SetForegroundSource(const wxString& s, int type) override
    {
        source = s;
        sourceType = type;
    }
    void SetCueName(const wxString& n) override { name = n; }
};

class MapProfile : public IProfileValues {
public:
    std::map<wxString, wxString> values;
    wxString GetProfileString(const wxString& section, const wxString& key, const wxString& def) override
    {
        const auto it = values.find(section + "/" + key);
        return it == values.end() ? def : it->second;
    }
    int GetProfileInt(const wxString&, const wxString&, int def) override { return def; }
    bool WriteProfileString(const wxString& section, const wxString& key, const wxString& value) override
    {
        values[section + "/" + key] = value;
        return true;
    }
    bool WriteProfileInt(const wxString&, const wxString&, int) override { return true; }
};

void Press(wxWindow* dialog, int id)
{
    wxWindow* button = dialog->FindWindow(id);
    wxCommandEvent click(wxEVT_BUTTON, id);
    click.SetEventObject(button);
    button->ProcessWindowEvent(click);
}

class WebAddressDlgTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // WebKit's sandbox and compositing need more than the test display offers.
        setenv("WEBKIT_DISABLE_SANDBOX_THIS_IS_DANGEROUS", "1", 1);
        setenv("WEBKIT_DISABLE_COMPOSITING_MODE", "1", 1);
        folder = wxFileName::CreateTempFileName(wxGetHomeDir() + "/web");
        wxRemoveFile(folder);
        ASSERT_TRUE(wxFileName::Mkdir(folder));
        page = folder + "/page.html";
        wxFFile(page, "w").Write("<html><body style='background:#c03030'><h1>Service</h1></body></html>");
        pageUrl = wxFileName::FileNameToURL(wxFileName(page));
        services.profile = &profile;
        services.thumbnailExists = [this](const wxString& a) { return thumbnails.count(a) != 0; };
        services.saveThumbnail = [this](const wxImage& picture, const wxString& a) {
            thumbnails[a] = picture.GetSize();
        };
    }
    void TearDown() override { wxFileName::Rmdir(folder, wxPATH_RMDIR_RECURSIVE); }

    // Runs the dialog with `drive` once it is up; ends it after `limitMs` if still open.
    int Run(CSelectWebDlg& dialog, std::function<void()> drive, int limitMs = 15000)
    {
        wxTheApp->CallAfter([&, drive, limitMs] {
            PumpUntil([&] { return dialog.IsModal(); });
            drive();
            PumpUntil([&] { return !dialog.IsModal(); }, limitMs);
            if (dialog.IsModal())
                dialog.EndModal(wxID_CANCEL);
        });
        return dialog.ShowModal();
    }

    wxString folder, page, pageUrl;
    MapProfile profile;
    WebAddressDialogServices services;
    std::map<wxString, wxSize> thumbnails;
};

} // namespace

TEST_F(WebAddressDlgTest, SelectClosesAtOnceWhenTheThumbnailExists)
{
    FakeCue cue;
    cue.source = pageUrl;
    thumbnails[pageUrl] = wxSize(1, 1);
    CSelectWebDlg dialog(&cue, services);
    bool closedAtOnce = false;
    const int result = Run(dialog, [&] {
        EXPECT_EQ(dialog.GetAddressCombo()->GetValue(), pageUrl);
        Press(&dialog, wxID_OK);
        closedAtOnce = !dialog.IsModal();
    });
    EXPECT_EQ(result, wxID_OK);
    EXPECT_TRUE(closedAtOnce);
    EXPECT_EQ(cue.source, pageUrl);
    EXPECT_EQ(cue.sourceType, WEB_SOURCE_ADDRESS);
}

TEST_F(WebAddressDlgTest, SelectOfANewAddressWaitsForThePageAndMakesAThumbnail)
{
    FakeCue cue;
    cue.source.clear();
    CSelectWebDlg dialog(&cue, services);
    bool waited = false;
    const int result = Run(dialog, [&] {
        dialog.GetAddressCombo()->SetValue(page);
        Press(&dialog, wxID_OK);
        waited = dialog.IsModal() && dialog.IsFinishingOnLoad();
    });
    EXPECT_EQ(result, wxID_OK);
    EXPECT_TRUE(waited);
    EXPECT_GE(dialog.GetPagesLoaded(), 1);
    EXPECT_EQ(cue.source, page);
    ASSERT_EQ(thumbnails.count(page), 1u);
    EXPECT_GT(thumbnails[page].GetWidth(), 0);
}

TEST_F(WebAddressDlgTest, RecentListSkipsAboutBlankAndCaseCopies)
{
    FakeCue cue;
    cue.source = pageUrl;
    CSelectWebDlg dialog(&cue, services);
    Run(dialog, [&] {
        PumpUntil([&] { return dialog.GetPagesLoaded() >= 1; });
        const CRecentStringList& recent = dialog.GetRecentAddresses();
        // The cue's own address is where the dialog starts, not a new one.
        EXPECT_EQ(recent[0], "");
        // The preview going to a blank page adds nothing.
        dialog.GetPreview()->LoadURL("about:blank");
        PumpUntil([&] { return dialog.GetPagesLoaded() >= 2; });
        dialog.OnBrowserAddress("about:blank", 2);
        EXPECT_EQ(recent[0], "");
        EXPECT_EQ(dialog.GetAddress(), pageUrl);

        // The same address in other letters: no second entry.
        cue.media = false;   // a cue that is not a media cue is never changed
        dialog.GetAddressCombo()->SetValue("NEWS.EXAMPLE.TEST");
        Press(&dialog, CSelectWebDlg::IDC_GO);
        dialog.GetAddressCombo()->SetValue("news.example.test");
        Press(&dialog, CSelectWebDlg::IDC_GO);
        int copies = 0;
        for (int i = 0; i < recent.GetSize(); ++i)
            copies += recent[i].CmpNoCase("news.example.test") == 0;
        EXPECT_EQ(copies, 1);
        EXPECT_EQ(cue.source, pageUrl);

        // An empty address disables Select, and Select then does nothing.
        dialog.GetAddressCombo()->SetValue("");
        EXPECT_FALSE(dialog.FindWindow(wxID_OK)->IsEnabled());
        dialog.EndModal(wxID_CANCEL);
    });
    // The list is kept in the profile.
    EXPECT_EQ(profile.values["Recent URL List/File1"].Lower(), "news.example.test");
}

TEST_F(WebAddressDlgTest, PreviewAddresses)
{
    EXPECT_EQ(CSelectWebDlg::PreviewUrl("www.example.test"), "http://www.example.test");
    EXPECT_EQ(CSelectWebDlg::PreviewUrl("https://a.test/x"), "https://a.test/x");
    EXPECT_EQ(CSelectWebDlg::PreviewUrl("about:blank"), "about:blank");
    EXPECT_TRUE(CSelectWebDlg::PreviewUrl("/srv/pages/a b.html").StartsWith("file:///srv/pages/a%20b.html"));
}

TEST_F(WebAddressDlgTest, BrowseTakesALocalPageInPlaceOfAnAddress)
{
    FakeCue cue;
    cue.source = "www.example.test";
    std::vector<wxString> recentFiles;
    services.chooseFile = [this] { return page; };
    services.addRecentFile = [&](const wxString& path) { recentFiles.push_back(path); };
    CSelectWebDlg dialog(&cue, services);
    Run(dialog, [&] {
        EXPECT_EQ(dialog.GetTitle(), "Select Web");
        Press(&dialog, CSelectWebDlg::IDC_BROWSE);
        // The address's name went with it; the page is the cue's web source now.
        EXPECT_EQ(cue.name, "");
        EXPECT_EQ(cue.source, page);
        EXPECT_EQ(cue.sourceType, WEB_SOURCE_ADDRESS);
        EXPECT_EQ(dialog.GetAddress(), page);
        EXPECT_EQ(dialog.GetAddressCombo()->GetValue(), page);
        dialog.EndModal(wxID_CANCEL);
    });
    ASSERT_EQ(recentFiles.size(), 1u);
    EXPECT_EQ(recentFiles[0], page);
}

// The Preview box is a real switch: off, the preview is hidden and holds no page, a new
// address is not loaded, and Select ends at once without a picture of a page never shown;
// on, the address shows again. Each change goes to the program-wide preview setting.
TEST_F(WebAddressDlgTest, PreviewBoxSwitchesTheLivePreviewOffAndOn)
{
    FakeCue cue;
    cue.source = pageUrl;
    std::vector<bool> settings;
    services.setProgramPreview = [&](bool on) { settings.push_back(on); };
    CSelectWebDlg dialog(&cue, services);
    const auto toggle = [&](bool on) {
        auto* box = dynamic_cast<wxCheckBox*>(dialog.FindWindow(CSelectWebDlg::IDC_PREVIEW_CHECK));
        box->SetValue(on);
        wxCommandEvent click(wxEVT_CHECKBOX, CSelectWebDlg::IDC_PREVIEW_CHECK);
        click.SetEventObject(box);
        click.SetInt(on ? 1 : 0);
        box->ProcessWindowEvent(click);
    };
    bool closedAtOnce = false;
    const int result = Run(dialog, [&] {
        auto* box = dynamic_cast<wxCheckBox*>(dialog.FindWindow(CSelectWebDlg::IDC_PREVIEW_CHECK));
        ASSERT_NE(box, nullptr);
        EXPECT_TRUE(box->GetValue());
        EXPECT_TRUE(PumpUntil([&] { return dialog.GetPreview()->GetCurrentURL().EndsWith("page.html"); }));

        toggle(false);
        EXPECT_FALSE(dialog.IsPreviewOn());
        EXPECT_FALSE(dialog.GetPreview()->IsShown());
        EXPECT_TRUE(PumpUntil([&] { return dialog.GetPreview()->GetCurrentURL() == "about:blank"; }));
        dialog.GetAddressCombo()->SetValue(page);
        Press(&dialog, CSelectWebDlg::IDC_GO);
        PumpEvents(300);
        EXPECT_EQ(dialog.GetPreview()->GetCurrentURL(), "about:blank");
        EXPECT_EQ(cue.source, page);

        toggle(true);
        EXPECT_TRUE(dialog.GetPreview()->IsShown());
        EXPECT_TRUE(PumpUntil([&] { return dialog.GetPreview()->GetCurrentURL().EndsWith("page.html"); }));
        // The address the page reports joins the list; Select stays on for the address shown.
        PumpUntil([&] { return dialog.GetAddress().StartsWith("file:"); });
        EXPECT_TRUE(dialog.FindWindow(wxID_OK)->IsEnabled());

        toggle(false);
        Press(&dialog, wxID_OK);
        closedAtOnce = !dialog.IsModal();
    });
    EXPECT_EQ(result, wxID_OK);
    EXPECT_TRUE(closedAtOnce);
    EXPECT_EQ(cue.source, page);
    EXPECT_EQ(thumbnails.count(page), 0u);
    EXPECT_EQ(settings, (std::vector<bool>{false, true, false}));
}
