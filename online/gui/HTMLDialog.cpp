/*
 * Runs the browser dialog in which a user signs in to a song site and brings songs into the
 * library, and installs the same dialog as the window for granting access to a service. Browser
 * events drive it: an address can end the dialog and start the token request, and a page's title
 * decides between signing in, following the menu and handing the page to the user. Songs arrive by
 * two ways, a clipboard poll and a watch on the download folder, and both end in
 * ImportSongFileToLibrary. The page stays disabled until the automatic steps are over, and a busy
 * flag keeps a burst of requests down to one question.
 */
#include "online/gui/HTMLDialog.h"

#include "base/GlobalHelpers.h"
#include "controls/gui/ControlHooks.h"
#include "online/OAuthClient.h"
#include "online/SongSelect.h"
#include "online/gui/HTMLBrowser.h"
#include "online/gui/OnlineSongSources.h"
#include "online/gui/PageSongFinder.h"
#include "platform/MessageBox.h"
#include "platform/gui/WebView.h"

#include <wx/clipbrd.h>
#include <wx/evtloop.h>
#include <wx/filename.h>
#include <wx/fswatcher.h>
#include <wx/log.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/stdpaths.h>
#include <wx/time.h>

wxDEFINE_EVENT(EVT_SONG_DOWNLOAD, wxCommandEvent);
wxDEFINE_EVENT(EVT_IMPORT_SAVED_SONG, wxCommandEvent);

namespace {

wxString g_downloadFolderOverride;

// A text as a script string literal: everything but letters and digits escaped.
wxString ScriptString(const wxString& text)
{
    wxString quoted = "\"";
    for (wxUniChar c : text) {
        const auto code = static_cast<unsigned>(c.GetValue());
        if ((code >= '0' && code <= '9') || (code >= 'a' && code <= 'z') || (code >= 'A' && code <= 'Z') || code == ' ')
            quoted += c;
        else if (code <= 0xFFFF)
            quoted += wxString::Format("\\u%04x", code);
        else
            quoted += wxString::Format("\\u{%x}", code);
    }
    return quoted + "\"";
}

// A document element by id, else by name (as the page's own scripts find them).
const char* const kElement = "function(n){return document.getElementById(n)||document.getElementsByName(n)[0];}";

// The one string serves as both message and caption.
int Exclamation(wxWindow* owner, unsigned stringId)
{
    MessageBoxRequest request;
    request.owner = owner;
    request.text = request.caption = LoadResString(stringId);
    request.type = MB_OK | MB_ICONEXCLAMATION;
    return PlatformMessageBox(request);
}

} // namespace

wxString GetSongDownloadFolder()
{
    if (!g_downloadFolderOverride.empty())
        return g_downloadFolderOverride;
    return wxStandardPaths::Get().GetUserDir(wxStandardPaths::Dir_Downloads);
}

void SetSongDownloadFolderOverride(const wxString& folder)
{
    g_downloadFolderOverride = folder;
}

CSongDownloaderDlg::CSongDownloaderDlg(const SongDownloadStart& start, wxWindow* parent)
    : CBaseDialog(IDD, parent, "Download Songs", wxDefaultPosition, wxDefaultSize,
                  wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER | wxMAXIMIZE_BOX),
      m_browser(std::make_unique<CWebBrowser2>()), m_start(start), m_addresses(ReadSongDownloadAddresses()),
      m_clipboardTimer(this, kClipboardTimer), m_busyTimer(this, kBusyTimer)
{
    m_hint = new wxStaticText(this, IDC_HINT,
                              "Please select Lyrics > Export (.usr format) for Cantivo to auto-import the song.");
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_hint, wxSizerFlags().Border(wxALL, FromDIP(5)));
    // The browser opens the start page itself, without an empty page first.
    if (m_browser->Create(this, IDC_BROWSER, m_start.startAddress.empty() ? wxString("about:blank") : m_start.startAddress)) {
        sizer->Add(m_browser->GetWebView(), wxSizerFlags(1).Expand());
        // The sizer places it once; the page then grows and shrinks with the dialog.
        GetResizeEngine().AddWindow(m_browser->GetWebView(), ANCHOR_STRETCH_WIDTH | ANCHOR_STRETCH_HEIGHT);
        // The browser waits for the page-loaded logic before it takes input.
        m_browser->GetWebView()->Disable();
        m_browser->SetOwner(this);
    }
    SetSizer(sizer);
    SetSize(FromDIP(wxSize(1024, 768)));

    // The answer goes back in the event's extra long, so the sender has to process the event at
    // once, not queue it, to read it.
    Bind(EVT_BROWSER_ADDRESS, [this](wxCommandEvent& event) {
        event.SetExtraLong(OnAddress(event.GetString(), event.GetInt()));
    });
    Bind(EVT_BROWSER_DOCUMENT_COMPLETE, [this](wxCommandEvent&) { OnPageLoaded(); });
    Bind(EVT_BROWSER_PROGRESS, [](wxCommandEvent&) {});
    // Polls every 10 ms from the copy command on, since the page may fill the clipboard a little
    // later. Once a changed text has been seen, OnClipboardTimer goes on at 100 ms.
    Bind(EVT_BROWSER_COPY_COMMAND, [this](wxCommandEvent&) { m_clipboardTimer.Start(10); });
    Bind(EVT_SONG_DOWNLOAD, [this](wxCommandEvent& event) { event.SetExtraLong(OnDownload(event.GetInt())); });
    Bind(EVT_IMPORT_SAVED_SONG, [](wxCommandEvent& event) { ImportSongFileToLibrary(event.GetString()); });
    Bind(wxEVT_TIMER, [this](wxTimerEvent&) { OnClipboardTimer(); }, kClipboardTimer);
    // The timer repeats by nature; stopping it in its own handler makes it fire once per start.
    Bind(wxEVT_TIMER, [this](wxTimerEvent&) {
        m_busyTimer.Stop();
        m_busy = false;
    }, kBusyTimer);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { SubmitFirstForm(); }, wxID_OK);

    // The folder watch needs the running event loop.
    CallAfter([this] { WatchDownloadFolder(); });
    CentreOnParent();
}

// The timers and the watcher report to this window, so they are ended here, before its members and
// base go.
CSongDownloaderDlg::~CSongDownloaderDlg()
{
    m_clipboardTimer.Stop();
    m_busyTimer.Stop();
    m_watcher.reset();
}

wxWindow* CSongDownloaderDlg::GetBrowserWindow() const
{
    return m_browser->GetWebView();
}

// Undoes the Disable of the constructor. Nothing here disables the page again, so further calls
// change nothing.
void CSongDownloaderDlg::EnableBrowser()
{
    if (wxWindow* browser = GetBrowserWindow())
        browser->Enable();
}

long CSongDownloaderDlg::OnAddress(const wxString& address, int kind)
{
    // The flag lets an access page that reports its address twice ask for just one token. Kinds
    // other than 0 are let through unchecked.
    if (kind != 0 || m_ended)
        return 0;
    const DownloadAddressKind found = ClassifyDownloadAddress(address, m_addresses);
    if (found == DownloadAddressKind::SongSelectOutOfBand || found == DownloadAddressKind::PlanningCenterCallback) {
        // The service's out-of-band page: the user granted access. The dialog goes and
        // the access token is asked for with the verifier (empty when there is none).
        m_ended = true;
        // EndModal may be called only on a dialog shown modally. One shown otherwise stays open,
        // but the flag stops its address checks.
        if (IsModal())
            EndModal(wxID_CANCEL);
        const std::string verifier = OAuthVerifierOfAddress(address.utf8_string());
        if (found == DownloadAddressKind::SongSelectOutOfBand)
            SongSearchOAuthClient().GetAccessToken("/v1/oauth/access_token", verifier);
        else
            PlanningCenterOAuthClient().GetAccessToken("/oauth/access_token", verifier);
        return 0;
    }
    return found == DownloadAddressKind::SongDetails ? 1 : 0;
}

// A usual run: the login page raises the attempt count from 0 to 1, the menu page from 1 to 2, and
// the search page, with another title, enables the browser. Titles must match exactly; an unknown
// one gives the page to the user.
void CSongDownloaderDlg::OnPageLoaded()
{
    const wxString title = m_browser->GetTitle();
    if (title == "SongSelect / Copy Report Login")
        SignIn();
    else if (title == "Resource Menu")
        OpenSongSearch();
    else
        EnableBrowser();
}

void CSongDownloaderDlg::SignIn()
{
    // One automatic sign-in per dialog. A login page that comes back, as after a refused password,
    // is left to the user instead of being sent again and again.
    if (m_loginAttempts > 0) {
        EnableBrowser();
        return;
    }
    wxString shape;
    m_browser->RunScript("document.forms.length + ',' + (document.forms.length ? document.forms[0].elements.length : 0)",
                         &shape);
    // The answer is the number of forms and the number of fields in the first. Only one form with
    // ten fields is filled in; "1,9" or "2,10" means a different page, which the user completes by
    // hand.
    if (shape != "1,10") {
        EnableBrowser();
        return;
    }
    m_browser->RunScript(wxString::Format(
        "(function(){var el=%s;var f=document.forms[0];f.elements[%s].value=%s;f.elements[%s].value=%s;"
        "el(%s).click();})()",
        kElement, ScriptString("ctl00$cph1$txtUserId"), ScriptString(m_start.userName), ScriptString("password"),
        ScriptString(m_start.password), ScriptString("ctl00$cph1$btnLogin")));
    // Counted even when the stored name or password is empty, so the form is filled in no more
    // than once.
    ++m_loginAttempts;
    // With a name or password missing the user has to type it, so the page is opened for input now
    // rather than after the next page load.
    if (m_start.userName.empty() || m_start.password.empty())
        EnableBrowser();
}

void CSongDownloaderDlg::OpenSongSearch()
{
    // The count is shared with SignIn. After a sign-in the link is followed once; if the menu page
    // comes without one, the count starts at 0 and it is followed up to twice.
    if (m_loginAttempts > 1) {
        EnableBrowser();
        return;
    }
    m_browser->RunScript(wxString::Format("(function(){var el=%s;var e=el(%s);if(e)e.click();})()", kElement,
                                          ScriptString("ctl00_cph1_lnkSongSelect")));
    ++m_loginAttempts;
}

void CSongDownloaderDlg::SubmitFirstForm()
{
    // requestSubmit runs the page's validation and submit handlers as a button would, while submit
    // passes them by; it is the fallback for engines that lack the first.
    m_browser->RunScript("(function(){var f=document.forms[0];if(!f)return;"
                         "if(f.requestSubmit)f.requestSubmit();else f.submit();})()");
}

void CSongDownloaderDlg::OnClipboardTimer()
{
    wxString text;
    if (wxTheClipboard->Open()) {
        if (wxTheClipboard->IsSupported(wxDF_UNICODETEXT)) {
            wxTextDataObject data;
            if (wxTheClipboard->GetData(data))
                text = data.GetText();
        }
        wxTheClipboard->Close();
    }
    // An unchanged text leaves the timer running at its present pace. A clipboard that is closed
    // to us or holds no text reads as empty.
    if (text == m_lastClipboardText)
        return;
    // The handler below can show a message box, whose event loop would deliver more ticks and
    // enter this method again; the timer rests until it is done.
    m_clipboardTimer.Stop();
    if (IsCopiedSongText(text)) {
        wxCommandEvent download(EVT_SONG_DOWNLOAD, WM_SONG_DOWNLOAD);
        download.SetInt(1);
        GetEventHandler()->ProcessEvent(download);
    }
    // Set after the event, because OnDownload empties it. After an import the clipboard is empty
    // while this holds the song, so the next tick sees a change and stores the empty text; copying
    // the same song again then counts as new. After a No the clipboard keeps the song, and the
    // user is not asked again.
    m_lastClipboardText = text;
    m_clipboardTimer.Start(100);
}

// Keeps the dialog busy for another second after a question is settled, so late events of the same
// copy ask nothing.
void CSongDownloaderDlg::StartBusyTimer()
{
    m_busyTimer.Start(1000);
}

long CSongDownloaderDlg::OnDownload(int from)
{
    if (m_busy)
        return 0;
    // Set before the question, since the message box runs events and a second request could come
    // in while it is open. From here each way out must start the busy timer, or the flag would
    // stay set.
    m_busy = true;
    MessageBoxRequest question;
    question.owner = this;
    question.text = LoadResString(59502);
    question.caption = "Cantivo";
    question.type = MB_YESNO | MB_ICONQUESTION;
    if (PlatformMessageBox(question) != IDYES) {
        StartBusyTimer();
        return 1;
    }
    wxString details;
    // The page has to show song details even when the text itself comes from the clipboard.
    if (!ReadSongDetails(details)) {
        Exclamation(this, 59520);
    } else {
        wxString text;
        if (from == 1) {
            if (wxTheClipboard->Open()) {
                wxTextDataObject data;
                if (wxTheClipboard->IsSupported(wxDF_UNICODETEXT) && wxTheClipboard->GetData(data))
                    text = data.GetText();
                // Emptied so that a later copy of the same song is a change the poll can notice.
                wxTheClipboard->Clear();
                wxTheClipboard->Close();
            }
            m_lastClipboardText.clear();
        } else {
            text = BuildSongTextFromDetails(details);
        }
        ImportSongText(text);
    }
    StartBusyTimer();
    return 0;
}

// The script puts "1" before the text it found and answers "0" otherwise, so a details element
// with no text still succeeds with empty details. Its catch covers a frame whose document the
// script may not read.
bool CSongDownloaderDlg::ReadSongDetails(wxString& details)
{
    wxString result;
    if (!m_browser->RunScript("(function(){try{var f=window.frames[0];if(!f)return '0';var d=f.document;"
                              "var e=d.getElementById('songdetailsouter')||d.getElementsByName('songdetailsouter')[0];"
                              "return e?'1'+e.outerText:'0';}catch(x){return '0';}})()",
                              &result))
        return false;
    if (!result.StartsWith("1", &details))
        return false;
    // The page's text as it would be copied: lines end in CR LF.
    details.Replace("\r\n", "\n");
    // Line ends were first brought down to a bare LF; without that step an existing CR LF would
    // turn into CR CR LF here.
    details.Replace("\n", "\r\n");
    return true;
}

void CSongDownloaderDlg::ImportSongText(const wxString& text)
{
    const wxString path = WritePrivateTempFileAs(EncodeUtf16LeWithMark(text), "txt");
    if (path.empty()) {
        Exclamation(this, 59509);
        return;
    }
    ImportSongFileToLibrary(path);
    // Removed as soon as the import returns, so the import must have finished reading by then.
    wxRemoveFile(path);
}

void CSongDownloaderDlg::WatchDownloadFolder()
{
    const wxString folder = GetSongDownloadFolder();
    // The watch needs a running event loop (the program's or the dialog's own).
    if (folder.empty() || !wxFileName::DirExists(folder) || !wxEventLoopBase::GetActive())
        return;
    // The system may be out of folder watches; the dialog then works without.
    wxLogNull quiet;
    m_watcher = std::make_unique<wxFileSystemWatcher>();
    m_watcher->SetOwner(this);
    Bind(wxEVT_FSWATCHER, &CSongDownloaderDlg::OnFolderChange, this);
    // Add watches the folder itself, not the folders below it. If it fails, the watcher is dropped
    // and the watched folder stays empty.
    if (m_watcher->Add(wxFileName::DirName(folder), wxFSW_EVENT_CREATE | wxFSW_EVENT_MODIFY | wxFSW_EVENT_RENAME))
        m_watchedFolder = folder;
    else
        m_watcher.reset();
}

void CSongDownloaderDlg::OnFolderChange(wxFileSystemWatcherEvent& event)
{
    const int change = event.GetChangeType();
    if (!(change & (wxFSW_EVENT_CREATE | wxFSW_EVENT_MODIFY | wxFSW_EVENT_RENAME)))
        return;
    // A renamed file counts by its new name, so a download saved under a temporary name is seen
    // when it gets its final one.
    const wxString path = (change & wxFSW_EVENT_RENAME) ? event.GetNewPath().GetFullPath() : event.GetPath().GetFullPath();
    if (!m_savedFiles.Accept(path, wxGetUTCTime()))
        return;
    // Queued rather than processed, so the import runs after the watcher's own event handling has
    // returned.
    wxCommandEvent import(EVT_IMPORT_SAVED_SONG, WM_IMPORT_SAVED_SONG);
    import.SetString(path);
    GetEventHandler()->AddPendingEvent(import);
}

CHTMLDialog::CHTMLDialog(const SongDownloadStart& start, wxWindow* parent, const wxString& caption)
    : CSongDownloaderDlg(start, parent)
{
    SetTitle(caption);
    GetHintText()->Hide();
    // Gives the browser the room the hidden hint took.
    Layout();
}

void InstallSongDownloadBrowser()
{
    // The engine is looked for when the window is first asked for, not at start-up;
    // without it the window does not open.
    SetOAuthAuthorisationWindow([](COAuthClient&, const wxString& address, const wxString& caption) {
        if (!CWebView::IsBackendAvailable())
            return;
        // No credentials are passed, so a login page that fits the form check is enabled for the
        // user at once. ShowModal returns when OnAddress meets the access page or the user closes
        // the window.
        CHTMLDialog dialog({address, wxString(), wxString()}, GetMainFrameWindow(), caption);
        dialog.ShowModal();
    });
    // The engine's page process starts while the service answers the token request:
    // otherwise the window waits about a second for it before its page shows.
    const auto prepare = [] {
        if (wxWindow* keeper = GetMainFrameWindow(); keeper && CWebView::IsBackendAvailable())
            CWebView::PrepareView(keeper);
    };
    SetOAuthAuthorisationAhead([prepare](bool coming) {
        if (coming)
            prepare();
        else
            CWebView::DropPreparedView();
    });
    // Sign-in starts as soon as the finder's source menu gives a service without access: the
    // engine starts when the menu opens, which with the token request gives it the time it
    // takes, and goes again when something else is picked, so no page process stays.
    GetSongFinderHooks().sourceMenuAhead = [prepare](int kind) {
        // A negative kind asks about both services, as when the menu opens; otherwise just the
        // picked one counts. Picking a source that needs no sign-in drops the prepared view, while
        // a negative kind with nothing to sign in to leaves things as they are.
        const auto signIn = [kind](int finderKind, int service) {
            return (kind < 0 || kind == finderKind) && ServiceNeedsSignIn(service);
        };
        if (signIn(FinderSongSelect, 0) || signIn(FinderPlanningCenter, 1))
            prepare();
        else if (kind >= 0)
            CWebView::DropPreparedView();
    };
}
