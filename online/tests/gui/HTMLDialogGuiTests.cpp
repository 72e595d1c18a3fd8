// The embedded browser and the song download dialog against pages served on 127.0.0.1:
// one document-complete notice for a page with frames, a new-window link reported and
// never opened, the song page's post check, the automatic sign-in tried once, a copied
// song imported once, saved song files imported once per save, Enter in the page's search
// box, and the out-of-band page that ends the dialog and stores the access token.
#include "base/GlobalHelpers.h"
#include "online/OAuthClient.h"
#include "online/OnlineRetrieveProc.h"
#include "online/RemoteCertificate.h"
#include "online/SecretStore.h"
#include "online/SongSelect.h"
#include "online/gui/HTMLBrowser.h"
#include "online/gui/HTMLDialog.h"
#include "online/tests/FakeOnlineService.h"
#include "platform/MessageBox.h"
#include "platform/Profile.h"
#include "platform/gui/WebView.h"
#include "testsupport/EventPump.h"
#include "testsupport/TestEnvironment.h"

#include <gtest/gtest.h>
#include <wx/clipbrd.h>
#include <wx/evtloop.h>
#include <wx/ffile.h>
#include <wx/frame.h>
#include <wx/uiaction.h>

#include <fstream>
#include <memory>

namespace {

// Loads pages from a fake server into the embedded browser and its dialogs, and judges them by the
// requests that arrived, the message boxes recorded and the files given to the importer.
// BrowserTest sets up the process-wide settings and takes them down again; SongDownloadTest adds a
// dialog on top, and AuthorisationTest adds a second server over https and the OAuth client.
// Loading and scripts go on while events are pumped, so steps wait on a condition, and a further
// short pump gives unwanted repeats time to show up.
FakeReply Html(const std::string& body)
{
    FakeReply reply(200, "<!DOCTYPE html><html>" + body + "</html>");
    reply.contentType = "text/html; charset=utf-8";
    return reply;
}

// The owner of a bare browser: counts what it is told.
class CBrowserOwner : public wxFrame {
public:
    CBrowserOwner() : wxFrame(nullptr, wxID_ANY, "owner", wxDefaultPosition, wxSize(640, 480))
    {
        Bind(EVT_BROWSER_ADDRESS, [this](wxCommandEvent& event) {
            addresses.emplace_back(event.GetInt(), event.GetString());
            // The answer travels back inside the event. The song page test sets it to 1 to have
            // posts checked and to 0 to have them left alone.
            event.SetExtraLong(answer);
        });
        Bind(EVT_BROWSER_DOCUMENT_COMPLETE, [this](wxCommandEvent&) { ++completes; });
        Bind(EVT_BROWSER_COPY_COMMAND, [this](wxCommandEvent&) { ++copies; });
        Bind(EVT_BROWSER_PROGRESS, [this](wxCommandEvent&) { ++progress; });
    }
    // The kind is the number sent with the address: 1 is a link that asks for a new window, while
    // a page with frames gives both 0 and 2.
    int Count(int kind) const
    {
        int n = 0;
        for (const auto& [k, address] : addresses)
            n += k == kind;
        return n;
    }
    std::vector<std::pair<int, wxString>> addresses;
    long answer = 0;
    int completes = 0;
    int copies = 0;
    int progress = 0;
};

class BrowserTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The test framework runs TearDown even after a skip here, so TearDown must cope with a
        // fixture that was never filled.
        if (!CWebView::IsBackendAvailable())
            GTEST_SKIP() << "no browser engine";
        // Message boxes are recorded and not shown, so no test waits for a user; tests queue
        // answers and read what was asked.
        MessageBoxTestMode::Enable(true);
        MessageBoxTestMode::Clear();
        dir = testsupport::MakeTempDir("song-download");
        ASSERT_TRUE(pages.Start());
        base = "http://" + pages.Host();
        profile = std::make_unique<CProfileFile>(wxString::FromUTF8(dir + "/Cantivo.ini"));
        // The page server takes the place of the song service's web host, so its pages are met
        // under the configured host name.
        profile->WriteProfileString("OnlineServices", "SongSelectWebHost", wxString::FromUTF8(pages.Host()));
        // The profile is lent and stays owned by the fixture, so TearDown has to withdraw it
        // before the member is destroyed.
        SetOnlineServicesProfile(profile.get(), nullptr);
        SetSecretStore(std::make_unique<CFileSecretStore>(wxString::FromUTF8(dir + "/secrets")));
        SetOAuthUserNameOverride("Ana");
        downloads = dir + "/Downloads";
        wxMkdir(wxString::FromUTF8(downloads));
        SetSongDownloadFolderOverride(wxString::FromUTF8(downloads));
        // The file is read during the call because a copied song's temporary file is already
        // deleted when the test looks at the result. The callback holds the fixture's address and
        // must be removed in TearDown.
        SetSongFileImporter([this](const wxString& path) {
            wxFFile file(path, "rb");
            wxString text;
            // An unreadable file still adds an empty text, which keeps both lists at the same
            // length.
            if (file.IsOpened())
                file.ReadAll(&text, wxMBConvUTF16LE());
            imported.push_back(path);
            importedTexts.push_back(text);
        });
    }
    void TearDown() override
    {
        if (owner)
            owner->Destroy();
        // Destroying a top-level window just marks it for deletion; pumping events lets that
        // happen while the settings it may use are still in place.
        PumpEvents(30);
        SetSongFileImporter(nullptr);
        SetSongDownloadFolderOverride(wxString());
        SetOAuthUserNameOverride(wxString());
        SetSecretStore(nullptr);
        SetOnlineServicesProfile(nullptr, nullptr);
        // AuthorisationTest puts its own certificate file into these process-wide options, and it
        // must not carry over to the next test.
        GetOnlineTransportOptions() = OnlineTransportOptions();
        MessageBoxTestMode::Clear();
    }
    void OpenBrowser()
    {
        owner = new CBrowserOwner;
        ASSERT_TRUE(browser.Create(owner, wxID_ANY));
        // Without this call the parent hears of progress but gets no addresses and no
        // document-complete notices.
        browser.SetOwner(owner);
        owner->Show();
    }
    bool Load(const std::string& path)
    {
        // A page still loading from an earlier step is left to finish first.
        PumpEvents(300);
        // The count is taken before navigating, and the address is compared as well, so a late
        // notice from an earlier page does not pass for this one. A page that redirects would fail
        // here, because its final address differs.
        const int before = owner->completes;
        const wxString address = wxString::FromUTF8(base + path);
        browser.Navigate(address);
        return PumpUntil([&] { return owner->completes > before && browser.GetLocationURL() == address; }, 8000);
    }
    int Requests(const std::string& method, const std::string& path)
    {
        int n = 0;
        // The path is compared without the query, so a request for /SongDetails.aspx?sid=1 counts
        // under /SongDetails.aspx.
        for (const SeenRequest& request : pages.Requests())
            n += request.method == method && request.path == path;
        return n;
    }

    std::string dir, base, downloads;
    FakeOnlineService pages;
    std::unique_ptr<CProfileFile> profile;
    CWebBrowser2 browser;
    // Owned by the window system and released through Destroy, not delete; it stays null in the
    // tests that open a dialog instead.
    CBrowserOwner* owner = nullptr;
    std::vector<wxString> imported;
    std::vector<wxString> importedTexts;
};

TEST_F(BrowserTest, FramesGiveOneDocumentCompleteAndNewWindowsAreOnlyReported)
{
    pages.Answer("/frame.html", Html("<head><title>F</title></head><body>frame</body>"));
    pages.Answer("/framed.html", Html("<head><title>Framed</title></head><body><iframe src='/frame.html'></iframe>"
                                      "<iframe src='/frame.html'></iframe>"
                                      "<a id='out' href='/other.html' target='_blank'>out</a></body>"));
    OpenBrowser();
    ASSERT_TRUE(Load("/framed.html"));
    PumpUntil([&] { return Requests("GET", "/frame.html") >= 2; });
    // Both frames have been asked for by now. The extra time would let a notice for each frame
    // arrive, and the count would then be above 1.
    PumpEvents(300);
    EXPECT_EQ(owner->completes, 1);
    EXPECT_GE(owner->Count(0), 1);
    EXPECT_GE(owner->Count(2), 1);

    // Taken before the click, so that any window opened by the link would show as a difference.
    const size_t windows = wxTopLevelWindows.size();
    browser.RunScript("document.getElementById('out').click();");
    ASSERT_TRUE(PumpUntil([&] { return owner->Count(1) == 1; }));
    PumpEvents(200);
    EXPECT_EQ(wxTopLevelWindows.size(), windows);
    EXPECT_EQ(Requests("GET", "/other.html"), 0);
    for (const auto& [kind, address] : owner->addresses) {
        if (kind == 1) {
            // The link is written relative to the page, but the notice carries the full address.
            EXPECT_EQ(address, wxString::FromUTF8(base + "/other.html"));
        }
    }
}

TEST_F(BrowserTest, WithoutAnOwnerOnlyTheProgressReachesTheParent)
{
    pages.Answer("/plain.html", Html("<head><title>P</title></head><body>plain</body>"));
    // OpenBrowser would set an owner, and Load waits for a document-complete notice that does not
    // come without one, so both are done by hand here.
    owner = new CBrowserOwner;
    ASSERT_TRUE(browser.Create(owner, wxID_ANY));
    owner->Show();
    const wxString address = wxString::FromUTF8(base + "/plain.html");
    browser.Navigate(address);
    ASSERT_TRUE(PumpUntil([&] { return Requests("GET", "/plain.html") == 1 && browser.GetLocationURL() == address; },
                          8000));
    ASSERT_TRUE(PumpUntil([&] { return owner->progress > 0; }, 8000));
    // Gives a stray notice time to arrive before the checks that there was none.
    PumpEvents(300);
    EXPECT_TRUE(owner->addresses.empty());
    EXPECT_EQ(owner->completes, 0);
}

TEST_F(BrowserTest, SongPagePostsAreCheckedBeforeTheyLeave)
{
    // A song page's export command: the language field last, or not.
    const auto page = [](const char* language) {
        // A form is sent in the order of its fields, so whatever is passed as language forms the
        // end of the posted body, after the export button's own field.
        return Html(std::string("<head><title>Song</title></head><body><form method='post' action='/SongDetails.aspx?sid=1'>"
                                "<input type='hidden' name='__VIEWSTATE' value='x'>"
                                "<input type='submit' id='export' name='ctl00$cph1$24img4' value='Export'>") +
                    language + "</form></body>");
    };
    pages.Answer("/SongDetails.aspx", page("<input type='hidden' name='HeaderLanguage' value='en'>"));
    OpenBrowser();
    owner->answer = 1;
    ASSERT_TRUE(Load("/SongDetails.aspx?sid=1"));
    // Forgets the request that loaded the page, so that what is counted next comes from the click.
    pages.ClearRequests();
    // The answer to the post is a document of its own; counting from here tells it from the page
    // that was just loaded.
    const int loaded = owner->completes;
    browser.RunScript("document.getElementById('export').click();");
    ASSERT_TRUE(PumpUntil([&] { return Requests("POST", "/SongDetails.aspx") == 1; }, 8000));
    // The post's answer is loaded before the next page.
    ASSERT_TRUE(PumpUntil([&] { return owner->completes > loaded; }, 8000));
    // A post that passes the check brings up one message box, and a stopped one brings up none.
    ASSERT_EQ(MessageBoxTestMode::Shown().size(), 1u);
    EXPECT_EQ(MessageBoxTestMode::Shown()[0].text, LoadResString(235));

    // Without the language field at its end the post is stopped.
    pages.Answer("/SongDetails.aspx", page("<input type='hidden' name='Other' value='1'>"));
    ASSERT_TRUE(Load("/SongDetails.aspx?sid=2"));
    pages.ClearRequests();
    MessageBoxTestMode::Clear();
    browser.RunScript("document.getElementById('export').click();");
    // That nothing was sent cannot be waited for as a condition, so the test allows a fixed time
    // in which a post would have arrived.
    PumpEvents(800);
    EXPECT_EQ(Requests("POST", "/SongDetails.aspx"), 0);
    EXPECT_TRUE(MessageBoxTestMode::Shown().empty());

    // An ordinary page's posts are not looked at.
    owner->answer = 0;
    // The page still lacks the language field that got the last post stopped, so the difference
    // now comes from the owner's answer alone.
    ASSERT_TRUE(Load("/SongDetails.aspx?sid=3"));
    pages.ClearRequests();
    browser.RunScript("document.getElementById('export').click();");
    EXPECT_TRUE(PumpUntil([&] { return Requests("POST", "/SongDetails.aspx") == 1; }, 8000));
}

// Adds the song download dialog to the browser fixture. It is shown without a modal loop, so the
// test body goes on running and pumps the events itself.
class SongDownloadTest : public BrowserTest {
protected:
    // A user name and password are given by default, so a test that sees no sign-in shows that the
    // page was not taken for a sign-in page, not that the credentials were missing.
    void OpenDialog(const std::string& path, const wxString& user = "ana", const wxString& password = "pw")
    {
        dialog = std::make_unique<CSongDownloaderDlg>(
            SongDownloadStart{wxString::FromUTF8(base + path), user, password}, nullptr);
        dialog->Show();
    }
    void TearDown() override
    {
        // The dialog goes first, while the profile, the secret store and the importer it may still
        // reach are in place.
        dialog.reset();
        BrowserTest::TearDown();
    }
    std::unique_ptr<CSongDownloaderDlg> dialog;
};

std::string LoginPage()
{
    // One form of ten elements, as the service's sign-in page has.
    std::string form = "<form method='post' action='/login'>";
    // Seven hidden fields, then the user name, the password and the button below, make the ten
    // elements.
    for (int i = 0; i < 7; ++i)
        form += "<input type='hidden' name='f" + std::to_string(i) + "' value='" + std::to_string(i) + "'>";
    form += "<input name='ctl00$cph1$txtUserId'><input type='password' name='password'>"
            "<input type='submit' name='ctl00$cph1$btnLogin' value='Sign in'></form>";
    return "<head><title>SongSelect / Copy Report Login</title></head><body>" + form + "</body>";
}

TEST_F(SongDownloadTest, SignInIsTriedOnceAndTheSearchLinkFollowedOnce)
{
    pages.Answer("/start", Html(LoginPage()));
    // A failed sign-in comes back to the same page.
    pages.Answer("/login", Html(LoginPage()));
    OpenDialog("/start");
    ASSERT_TRUE(PumpUntil([&] { return Requests("POST", "/login") == 1; }, 8000));
    // The browser window is disabled while the dialog works on the page by itself; enabled again,
    // it is the user's to use.
    ASSERT_TRUE(PumpUntil([&] { return dialog->GetBrowserWindow()->IsEnabled(); }, 8000));
    // The answer to the sign-in is the sign-in page again, so a dialog that kept trying would send
    // its second post in this time.
    PumpEvents(500);
    EXPECT_EQ(Requests("POST", "/login"), 1);
    EXPECT_EQ(dialog->GetLoginAttempts(), 1);
    // The song-search link of the menu is followed once, then the menu is the user's.
    pages.Answer("/menu", Html("<head><title>Resource Menu</title></head><body>"
                               "<a id='ctl00_cph1_lnkSongSelect' href='/menu'>Songs</a></body>"));
    pages.ClearRequests();
    dialog->GetBrowser()->Navigate(wxString::FromUTF8(base + "/menu"));
    // The link leads back to the menu itself: the first request is the navigation and the second
    // is the followed link. A link followed again would show up as a third.
    ASSERT_TRUE(PumpUntil([&] { return Requests("GET", "/menu") >= 2; }, 15000));
    PumpEvents(500);
    EXPECT_EQ(Requests("GET", "/menu"), 2);
    // Following the link is counted together with the sign-in: one attempt from before and one for
    // the link.
    EXPECT_EQ(dialog->GetLoginAttempts(), 2);
}

TEST_F(SongDownloadTest, OtherPagesAreLeftToTheUser)
{
    pages.Answer("/welcome", Html("<head><title>Songselect Premium - Welcome</title></head><body>hi</body>"));
    OpenDialog("/welcome");
    // Checked right after opening, before the page has been loaded and recognised.
    EXPECT_FALSE(dialog->GetBrowserWindow()->IsEnabled());
    ASSERT_TRUE(PumpUntil([&] { return dialog->GetBrowserWindow()->IsEnabled(); }, 8000));
    EXPECT_EQ(dialog->GetLoginAttempts(), 0);
    EXPECT_TRUE(MessageBoxTestMode::Shown().empty());
}

TEST_F(SongDownloadTest, ThePageGrowsAndShrinksWithTheDialog)
{
    pages.Answer("/welcome", Html("<head><title>Songselect Premium - Welcome</title></head><body>hi</body>"));
    OpenDialog("/welcome");
    // Lets the first layout settle, because the sizes read next are the base for both comparisons.
    PumpEvents(200);
    const wxSize before = dialog->GetBrowserWindow()->GetSize();
    const wxSize dialogBefore = dialog->GetClientSize();
    dialog->SetClientSize(dialogBefore + wxSize(200, 100));
    // The page must take up all of the added room, exactly 200 by 100. The size is polled because
    // the layout may follow the resize only after some events.
    ASSERT_TRUE(PumpUntil([&] { return dialog->GetBrowserWindow()->GetSize() == before + wxSize(200, 100); }, 3000))
        << dialog->GetBrowserWindow()->GetSize().x << "x" << dialog->GetBrowserWindow()->GetSize().y;
    // Going back to the first size must give the first page size, which shows that no rounding or
    // offset builds up.
    dialog->SetClientSize(dialogBefore);
    EXPECT_TRUE(PumpUntil([&] { return dialog->GetBrowserWindow()->GetSize() == before; }, 3000));
}

TEST_F(SongDownloadTest, ACopiedSongIsImportedOnce)
{
    // The song's details are in a frame of their own, and the outer page holds nothing but that
    // frame.
    pages.Answer("/details.html", Html("<body><div id='songdetailsouter'>Song Details<br>Amazing Grace</div></body>"));
    pages.Answer("/SongDetails.aspx", Html("<head><title>Song</title></head><body>"
                                           "<iframe src='/details.html'></iframe></body>"));
    OpenDialog("/SongDetails.aspx?sid=22025");
    ASSERT_TRUE(PumpUntil([&] { return dialog->GetBrowserWindow()->IsEnabled(); }, 8000));
    ASSERT_TRUE(PumpUntil([&] { return Requests("GET", "/details.html") == 1; }, 8000));
    // A request seen by the server does not mean that the frame has been parsed, so it gets a
    // little more time.
    PumpEvents(200);

    const wxString song = wxString::FromUTF8("Amazing Grace\r\nVerse 1\r\nAmazing grace\r\n\r\n\r\n"
                                             "CCLI Song No. 22025\r\n\xC2\xA9 Public Domain\r\n");
    ASSERT_TRUE(wxTheClipboard->Open());
    // The clipboard starts with some other text, so that the song put there later is a real
    // change. The clipboard takes over the data object and frees it.
    wxTheClipboard->SetData(new wxTextDataObject("before"));
    wxTheClipboard->Close();
    // Queued ahead of time, because the question comes up while events are pumped and the test
    // could not answer it then.
    MessageBoxTestMode::QueueAnswer(IDYES);
    // The queue takes over the event, which is handled once events are pumped. The song is put on
    // the clipboard after that, as when a page copies it in answer to the command.
    wxQueueEvent(dialog.get(), new wxCommandEvent(EVT_BROWSER_COPY_COMMAND));
    PumpEvents(100);
    ASSERT_TRUE(wxTheClipboard->Open());
    wxTheClipboard->SetData(new wxTextDataObject(song));
    wxTheClipboard->Close();
    ASSERT_TRUE(PumpUntil([&] { return imported.size() == 1; }, 5000));
    // Leaves time for a second import of the same clipboard text, which would make the count 2.
    PumpEvents(500);
    ASSERT_EQ(imported.size(), 1u);
    // The importer reads the file as UTF-16LE without dropping the byte order mark, so the mark
    // appears as the first character.
    EXPECT_EQ(importedTexts[0], wxString(wxUniChar(0xFEFF)) + song); // the mark first
    EXPECT_TRUE(imported[0].EndsWith(".txt"));
    EXPECT_FALSE(wxFileExists(imported[0])); // the temporary file is gone
    ASSERT_EQ(MessageBoxTestMode::Shown().size(), 1u);
    EXPECT_EQ(MessageBoxTestMode::Shown()[0].text, "Download song now?");
}

TEST_F(SongDownloadTest, UnreadableDetailsSayTheSongCannotBeDownloaded)
{
    pages.Answer("/plain", Html("<head><title>Song</title></head><body>no frame</body>"));
    OpenDialog("/plain");
    ASSERT_TRUE(PumpUntil([&] { return dialog->GetBrowserWindow()->IsEnabled(); }, 8000));
    MessageBoxTestMode::QueueAnswer(IDYES);
    // The result is 0 for a failed download and for a refused one alike, so the recorded boxes
    // tell what happened: first the question, answered with yes, then the failure.
    EXPECT_EQ(dialog->OnDownload(0), 0);
    ASSERT_EQ(MessageBoxTestMode::Shown().size(), 2u);
    EXPECT_EQ(MessageBoxTestMode::Shown()[1].text, "Unable to download song");
    EXPECT_EQ(MessageBoxTestMode::Shown()[1].caption, "Unable to download song");
    EXPECT_TRUE(imported.empty());
    // Busy until a second after the download.
    EXPECT_TRUE(dialog->IsBusy());
    // A call while the dialog is busy returns without asking anything, so the number of boxes
    // stays at 2.
    EXPECT_EQ(dialog->OnDownload(0), 0);
    EXPECT_EQ(MessageBoxTestMode::Shown().size(), 2u);
    // The limit is well above the one second the dialog stays busy.
    EXPECT_TRUE(PumpUntil([&] { return !dialog->IsBusy(); }, 3000));
}

TEST_F(SongDownloadTest, SavedSongFilesAreImportedOncePerSave)
{
    pages.Answer("/welcome", Html("<head><title>Welcome</title></head><body>hi</body>"));
    // The folder watch works inside a running event loop, as the program's.
    wxEventLoop loop;
    // Makes the loop the active one for this scope. It is declared after the loop, so it is undone
    // before the loop is destroyed.
    wxEventLoopActivator active(&loop);
    OpenDialog("/welcome");
    if (!PumpUntil([&] { return !dialog->GetWatchedFolder().empty(); }))
        GTEST_SKIP() << "the system has no folder watch left";
    const std::string grace = downloads + "/Amazing Grace.usr";
    // One save may reach the folder watch as several changes. Three writes 100 ms apart must
    // therefore end in one import. Each stream is a temporary, so the file is closed before events
    // are pumped.
    for (int i = 0; i < 3; ++i) {
        std::ofstream(grace, std::ios::binary) << "[File]\r\nTitle=Amazing Grace\r\n";
        PumpEvents(100);
    }
    // Neither this copy with a number in brackets nor the text file below may be imported,
    // although both lie in the watched folder.
    std::ofstream(downloads + "/Amazing Grace[1].usr", std::ios::binary) << "[File]\r\n";
    std::ofstream(downloads + "/Amazing Grace.txt", std::ios::binary) << "text";
    ASSERT_TRUE(PumpUntil([&] { return !imported.empty(); }));
    // The first import has been seen; the wait gives the repeated writes and the other two files
    // time to cause one more.
    PumpEvents(500);
    ASSERT_EQ(imported.size(), 1u);
    EXPECT_EQ(imported[0], wxString::FromUTF8(grace));
}

// The search box gets the keyboard as the program gives it to the page (the focus given to
// the browser window, as Tab does), then as a user's click gives it; the letters typed go
// in, and Enter submits the page's form without closing the dialog.
TEST_F(SongDownloadTest, EnterInTheSearchBoxSubmitsThePageForm)
{
    pages.Answer("/search", Html("<head><title>Search</title></head><body><form method='get' action='/found'>"
                                 "<input id='q' name='q' style='position:absolute;left:40px;top:40px;width:300px'>"
                                 "</form></body>"));
    pages.Answer("/found", Html("<head><title>Found</title></head><body>found</body>"));
    OpenDialog("/search");
    ASSERT_TRUE(PumpUntil([&] { return dialog->GetBrowserWindow()->IsEnabled(); }, 8000));
    // Simulated keys go to whichever window has the focus, so the dialog must be in front.
    dialog->Raise();
    const auto found = [&](const std::string& query) {
        int n = 0;
        // The query is compared as well, so the request of the first round is not counted in the
        // second.
        for (const SeenRequest& request : pages.Requests())
            n += request.method == "GET" && request.path == "/found" && request.query == query;
        return n;
    };
    const auto typed = [&] {
        wxString value;
        // The value stays empty when the script gives no answer, which a caller sees as not yet
        // typed.
        dialog->GetBrowser()->RunScript("document.getElementById('q').value", &value);
        return value;
    };
    const auto focused = [&] {
        wxString id;
        dialog->GetBrowser()->RunScript("document.activeElement ? document.activeElement.id : ''", &id);
        return id;
    };
    // A script's answer may be lost to another script run meanwhile (the dialog's own, from
    // inside the wait): a state once seen counts.
    const auto reached = [](const std::function<bool()>& condition, int limitMs) {
        bool met = false;
        // The result of the wait itself is dropped; met holds the answer and, once true, keeps the
        // condition from being run again.
        PumpUntil([&] { return met = met || condition(); }, limitMs);
        return met;
    };
    // The page in the view and whether it has loaded.
    const auto shown = [&] {
        wxString page;
        // Address and load state come back as one text, so a single script answers both:
        // "/search?again" once loaded gives "/search?againcomplete".
        dialog->GetBrowser()->RunScript("location.pathname + location.search + document.readyState", &page);
        return page;
    };
    wxUIActionSimulator input;
    for (const bool click : {false, true}) {
        SCOPED_TRACE(click ? "clicked into the box" : "focus given to the browser");
        if (click) {
            // The first round ended on the result page, so the search page is loaded anew. The
            // added query tells this load from the first one.
            dialog->GetBrowser()->Navigate(wxString::FromUTF8(base + "/search?again"));
            ASSERT_TRUE(reached([&] { return shown() == "/search?againcomplete"; }, 8000)) << shown();
            // The box starts at 40,40 in the page and is 300 pixels wide, so the point 60,50 lies
            // inside it.
            input.MouseMove(dialog->GetBrowserWindow()->ClientToScreen(wxPoint(60, 50)));
            input.MouseClick();
            ASSERT_TRUE(reached([&] { return focused() == "q"; }, 3000));
        } else {
            dialog->GetBrowserWindow()->SetFocus();
            // SetFocus gives the keyboard to the browser window; the script then picks the box
            // within the page.
            dialog->GetBrowser()->RunScript("document.getElementById('q').focus();");
        }
        PumpEvents(200);
        input.Text(click ? "amazing" : "grace");
        // Enter is sent after the whole word has arrived, or the form could go out with part of
        // it.
        ASSERT_TRUE(reached([&] { return typed() == (click ? "amazing" : "grace"); }, 3000)) << typed();
        input.Char(WXK_RETURN);
        const std::string query = click ? "q=amazing" : "q=grace";
        ASSERT_TRUE(PumpUntil([&] { return found(query) == 1; }, 5000));
        EXPECT_TRUE(reached([&] { return shown() == "/found?" + query + "complete"; }, 8000)) << shown();
        EXPECT_TRUE(dialog->IsShown()); // Enter did not close the dialog
    }
}

// Adds an https server for the OAuth calls and brings the process-wide client to the point where a
// request token is held but no access token yet.
class AuthorisationTest : public SongDownloadTest {
protected:
    void SetUp() override
    {
        SongDownloadTest::SetUp();
        // A skip in the base SetUp ends just that function, so it has to be asked for again here.
        if (IsSkipped())
            return;
        const std::string certificate = dir + "/service.pem";
        wxString error;
        ASSERT_TRUE(EnsureRemoteCertificate(wxString::FromUTF8(certificate), "testhost", {"127.0.0.1"}, &error));
        // The file the server presents is also the client's authority file, so the client accepts
        // the connection.
        GetOnlineTransportOptions().caFile = certificate;
        ASSERT_TRUE(api.Start(certificate));
        // The answer is form-encoded, and its two values are what the secret store must hold at
        // the end.
        api.Answer("/v1/oauth/access_token", {200, "oauth_token=AT&oauth_token_secret=AS"});
        profile->WriteProfileString("OnlineServices", "SongSelectHost", wxString::FromUTF8(api.Host()));
        profile->WriteProfileString("OnlineServices", "SongSelectConsumerKey", "KEY");
        GetSecretStore().Store("SongSelectConsumerSecret", "SECRET");
        COAuthClient& client = SongSearchOAuthClient();
        // Done after the host, key and secret are written, so that the installation read here can
        // contain them.
        client.Configure(0, ReadServiceInstallation(0));
        // The same token stands in the out-of-band address built by ModalRun.
        client.requestToken = "RT";
        client.accessToken.clear();
    }
    void TearDown() override
    {
        SongSearchOAuthClient().accessToken.clear();
        // The callback set by a test refers to that test's local variable, and the client outlives
        // it.
        SongSearchOAuthClient().notifyWindow = nullptr;
        SongDownloadTest::TearDown();
    }
    int ModalRun(const std::string& verifierPart)
    {
        const std::string outOfBand = "https://" + api.Host() + "/v1/OAuth/OOB?oauth_token=RT" + verifierPart;
        // ShowModal holds up the test body, so the page itself must move on: its script goes to
        // the out-of-band address 50 ms after it runs.
        pages.Answer("/authorize", Html("<head><title>Allow</title></head><body><script>setTimeout(function(){"
                                        "location.href='" + outOfBand + "';}, 50);</script></body>"));
        CHTMLDialog authorise({wxString::FromUTF8(base + "/authorize"), wxString(), wxString()}, nullptr, "SongSelect");
        EXPECT_EQ(authorise.GetTitle(), "SongSelect");
        EXPECT_FALSE(authorise.GetHintText()->IsShown());
        wxTimer watchdog;
        // If the page does not end the dialog, this does after ten seconds, and the test fails on
        // wxID_ABORT instead of hanging. The timer is declared after the dialog, so it is gone
        // before the dialog is.
        watchdog.Bind(wxEVT_TIMER, [&](wxTimerEvent&) { authorise.EndModal(wxID_ABORT); });
        watchdog.StartOnce(10000);
        return authorise.ShowModal();
    }
    FakeOnlineService api;
};

TEST_F(AuthorisationTest, TheOutOfBandPageEndsTheDialogAndTheTokenIsStored)
{
    // Starts at -1 because 0 is the index a real call passes.
    int notified = -1;
    SongSearchOAuthClient().notifyWindow = [&](int index) { notified = index; };
    // The dialog ends with the cancel code even when the authorisation went through, so success
    // has to be read from the client and the secret store.
    EXPECT_EQ(ModalRun("&oauth_verifier=V123"), wxID_CANCEL);
    EXPECT_EQ(SongSearchOAuthClient().verifier, "V123");
    // The keys begin with the user name set in BrowserTest. The first entry holds the token and
    // the second its secret, AT and AS from the server's answer.
    EXPECT_EQ(GetSecretStore().Lookup("Ana_Data1").value_or(""), "AT");
    EXPECT_EQ(GetSecretStore().Lookup("Ana_Data2").value_or(""), "AS");
    EXPECT_EQ(notified, 0);
    bool asked = false;
    for (const SeenRequest& request : api.Requests())
        asked |= request.path == "/v1/oauth/access_token" && request.query.find("oauth_verifier=V123") != std::string::npos;
    EXPECT_TRUE(asked);
}

TEST_F(AuthorisationTest, WithoutAVerifierTheDialogStillEndsAndAsksWithAnEmptyOne)
{
    EXPECT_EQ(ModalRun(""), wxID_CANCEL);
    EXPECT_EQ(SongSearchOAuthClient().verifier, "");
    bool asked = false;
    // The ampersand right after the equals sign shows that the parameter was sent with an empty
    // value; a parameter left out would not match.
    for (const SeenRequest& request : api.Requests())
        asked |= request.path == "/v1/oauth/access_token" && request.query.find("oauth_verifier=&") != std::string::npos;
    EXPECT_TRUE(asked);
}

} // namespace
