// "Download Songs": a browser on the song service's web site that signs in once with
// stored credentials, follows the site's menu to the song search once, and imports the
// songs the user copies from a song page or exports as ".usr" files into the download
// folder. In its titled form (CHTMLDialog) it is the window in which the user grants a
// song service access: the service's out-of-band page ends it and hands the verifier on.
#pragma once

#include "controls/gui/BaseDialog.h"
#include "online/HTMLSongDownload.h"

#include <wx/fswatcher.h>
#include <wx/timer.h>

#include <memory>

class CWebBrowser2;

class wxFileSystemWatcherEvent;
class wxStaticText;

// The start page and the credentials of the automatic sign-in.
struct SongDownloadStart {
    wxString startAddress;
    wxString userName;
    wxString password;
};

wxDECLARE_EVENT(EVT_SONG_DOWNLOAD, wxCommandEvent);
wxDECLARE_EVENT(EVT_IMPORT_SAVED_SONG, wxCommandEvent);
inline constexpr int WM_SONG_DOWNLOAD = 2029;
inline constexpr int WM_IMPORT_SAVED_SONG = 0x595;

// The folder whose new ".usr" files are imported: the user's download folder, where the
// browser saves; tests set their own (empty: the user's).
wxString GetSongDownloadFolder();
void SetSongDownloadFolderOverride(const wxString& folder);

class CSongDownloaderDlg : public CBaseDialog {
public:
    enum { IDD = 541, IDC_BROWSER = 2064, IDC_HINT = 8980, kClipboardTimer = 1, kBusyTimer = 2 };
    CSongDownloaderDlg(const SongDownloadStart& start, wxWindow* parent);
    ~CSongDownloaderDlg() override;

    CWebBrowser2* GetBrowser() const { return m_browser.get(); }
    wxWindow* GetBrowserWindow() const;
    wxStaticText* GetHintText() const { return m_hint; }
    int GetLoginAttempts() const { return m_loginAttempts; }
    bool IsBusy() const { return m_busy; }
    wxTimer& GetClipboardTimer() { return m_clipboardTimer; }
    // The folder watched for saved songs (empty while none is).
    wxString GetWatchedFolder() const { return m_watchedFolder; }

    // 2025: the address check; nonzero for a song details page.
    long OnAddress(const wxString& address, int kind);
    // 2026: the page's title says what to do.
    void OnPageLoaded();
    // Timer 1: a new song text on the clipboard is downloaded.
    void OnClipboardTimer();
    // 2029: from the clipboard (1) or from the page shown. 1 when the user said No.
    long OnDownload(int from);
    // Imports a song text through a private temporary file.
    void ImportSongText(const wxString& text);
    // OK (Enter outside the page): submits the page's first form.
    void SubmitFirstForm();


private:
    void SignIn();
    void OpenSongSearch();
    void EnableBrowser();
    // The text of "songdetailsouter" in the first frame's document; false when missing.
    bool ReadSongDetails(wxString& details);
    void WatchDownloadFolder();
    void OnFolderChange(wxFileSystemWatcherEvent& event);
    void StartBusyTimer();

    std::unique_ptr<CWebBrowser2> m_browser;
    wxStaticText* m_hint = nullptr;
    SongDownloadStart m_start;
    SongDownloadAddresses m_addresses;
    wxString m_lastClipboardText;
    bool m_busy = false;
    int m_loginAttempts = 0;
    bool m_ended = false;
    wxTimer m_clipboardTimer;
    wxTimer m_busyTimer;
    std::unique_ptr<wxFileSystemWatcher> m_watcher;
    wxString m_watchedFolder;
    CSavedSongFileFilter m_savedFiles;
};

class CHTMLDialog : public CSongDownloaderDlg {
public:
    CHTMLDialog(const SongDownloadStart& start, wxWindow* parent, const wxString& caption);
};

// The song services ask for access in CHTMLDialog.
void InstallSongDownloadBrowser();
