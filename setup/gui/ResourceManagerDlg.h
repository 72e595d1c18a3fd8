// The Resource Manager: installs content packs (songs, Bibles, media) into the user's
// libraries from the product disc, the online pack list or a pack file of another
// folder, and shows what is installed. Packs install on a worker thread; closing the
// dialog stops the worker at its next entry and waits for it.
#pragma once

#include "base/HelpTopics.h"
#include "setup/ResourcePack.h"
#include "setup/ResourcePackSources.h"
#include "platform/gui/DialogOwner.h"

#include <wx/dialog.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

class CCVdisc;
class COnLineCopy;
class COtherFileLocation;
class CUserResources;
class wxBitmapButton;
class wxButton;
class wxGauge;
class wxListBox;
class wxStaticText;
class wxTextCtrl;

// What the Resource Manager needs of the rest of the program; the application installs it.
struct ResourceManagerHooks {
    // Imports the songs of a song database file into the open song library (on the
    // user-interface thread).
    std::function<void(wxWindow* owner, const wxString& file)> importSongs;
    // Rebuilds the Bible version list, saves it as "Bibles" and refreshes the quick Bible
    // deck (on the user-interface thread).
    std::function<void()> rebuildBibleList;
    // "File %s already exists. Overwrite file?" with its "Do this action for all files" box:
    // overwrite, and the box ticked (on the user-interface thread). Without it a plain
    // Yes/No question asks.
    std::function<IInstallHost::OverwriteAnswer(wxWindow* owner, const wxString& text)> askOverwrite;
    // Opens the help at a context.
    std::function<void(uint32_t context)> openHelp;
    // A download of an address reporting its progress to the window (EVT_RESOURCE_
    // DOWNLOAD_PROGRESS); null when downloads are not available.
    std::function<std::unique_ptr<IPackDownload>(const wxString& url, wxWindow* notify)> makeDownload;
    // The mount points of the optical drives, in the system's order.
    std::function<std::vector<wxString>()> listDiscMountPoints;
    ResourceInstallation installation;
};
void SetResourceManagerHooks(ResourceManagerHooks hooks);
const ResourceManagerHooks& GetResourceManagerHooks();

class CResourceManagerDlg : public COwnerPlaced<wxDialog> {
public:
    enum : int {
        IDD = 25484,
        IDC_TITLE = 1007, IDC_DISC = 25464, IDC_ONLINE = 15465, IDC_OTHER = 15466, IDC_ADDITIONAL = 15467,
        IDC_SOURCE_TABS = 15469, IDC_SELECT_ALL = 15472, IDC_UNSELECT_ALL = 15473, IDC_DESCRIPTION = 1020,
        IDC_SUMMARY = 15476, IDC_INSTALL = 15471, IDC_HELP = 4485,
        IDC_PROGRESS_CAPTION = 60096,   // above the toolkit's id range: the static has none of its own
        IDC_PROGRESS = 15483, IDC_USER_TABS = 15470, IDC_REFRESH = 1074, IDC_CLOSE = 2, IDC_CANCEL = 1075,
    };
    enum : uint32_t { kHelpContext = helptopic::kResourceManager };
    enum : int { SOURCE_NONE = -1, SOURCE_DISC = 0, SOURCE_ONLINE = 1, SOURCE_OTHER = 2 };

    explicit CResourceManagerDlg(wxWindow* parent);
    ~CResourceManagerDlg() override;

    // The user data folder the pages and the installer use (before ShowModal).
    void SetUserDataFolder(const wxString& folder);
    int DoModal() { return ShowModal(); }

    // The buttons' commands.
    void OnDisc();
    void OnOnline();
    void OnOther();
    // The other-folder source with a chosen pack (empty: the file dialog was cancelled).
    void SelectOtherPack(const wxString& path);
    void OnAdditional();
    void OnSelectAll(bool ticked);
    void OnInstall();
    void OnCancel();
    void OnHelp();
    void OnRefresh();
    // Closes: stops a running install or download and waits for its worker.
    void OnClose();

    // Download progress (bytes read, total).
    void OnDownloadProgress(uint32_t bytesRead, uint32_t total);

    int GetCurrentSource() const { return m_source; }
    bool IsInstalling() const { return m_worker.joinable() && !m_workerDone; }
    // Waits (pumping the user-interface thread's pending calls) until the worker ended.
    void WaitForWorker();

    CCVdisc* GetDiscPage() const { return m_disc; }
    COnLineCopy* GetOnlinePage() const { return m_online; }
    COtherFileLocation* GetOtherPage() const { return m_other; }
    CUserResources* GetUserPage() const { return m_user; }
    wxGauge* GetProgress() const { return m_progress; }
    wxStaticText* GetProgressCaption() const { return m_progressCaption; }
    wxTextCtrl* GetDescriptionBox() const { return m_description; }
    wxListBox* GetSummaryList() const { return m_summary; }

private:
    class CInstallHost;
    void Build();
    void SelectSource(int source);
    void EnableControls(bool enable);
    void StartWorker(std::function<void()> work);
    void OnlineInstall(const std::vector<COnlineItem>& items);
    // Runs f on the user-interface thread and waits for it (from the worker).
    void RunOnUi(std::function<void()> f);
    void ShowInfo(const wxString& text);
    // The installer's end step; during an online install it runs after each pack.
    void EndOfRun(bool showSuccess, const wxArrayString& refused, const wxArrayString& unwritten,
                  const wxArrayString& oversized);

    int m_source = SOURCE_NONE;
    wxString m_userFolder;
    CCVdisc* m_disc = nullptr;
    COnLineCopy* m_online = nullptr;
    COtherFileLocation* m_other = nullptr;
    CUserResources* m_user = nullptr;
    wxStaticText* m_title = nullptr;
    wxBitmapButton* m_sourceButtons[4] = {};
    wxButton* m_selectAll = nullptr;
    wxButton* m_unselectAll = nullptr;
    wxButton* m_install = nullptr;
    wxButton* m_close = nullptr;
    wxTextCtrl* m_description = nullptr;
    wxListBox* m_summary = nullptr;
    wxStaticText* m_progressCaption = nullptr;
    wxString m_installCaption;   // what the caption reads when no download is under way
    wxGauge* m_progress = nullptr;

    std::thread m_worker;
    std::atomic<bool> m_workerDone{true};
    std::atomic<bool> m_cancel{false};
    // Cancel or Close during an online install: the installer's end step clears the
    // cancel flag after each pack, so the online loop keeps a stop of its own.
    std::atomic<bool> m_stopOnline{false};
    std::atomic<bool> m_closing{false};
    std::mutex m_downloadLock;
    IPackDownload* m_download = nullptr;   // the running download of the online install
};

// The six picture buttons that open the maker's and partners' pages.
class CAOnlineRes : public COwnerPlaced<wxDialog> {
public:
    enum : int { IDD = 649 };
    CAOnlineRes(wxWindow* parent, const ResourceInstallation& installation);
    int DoModal() { return ShowModal(); }
    // The address of button index 0..5.
    static wxString ButtonAddress(const ResourceInstallation& installation, int index);
    // Opens an address in the browser; message 50006 when it cannot.
    static bool OpenLink(const wxString& address, wxWindow* owner);
    // Places buttons (sizes given) and captions; the client size.
    struct Layout {
        wxRect buttons[6];
        wxRect captions[6];
        wxSize client;
        wxPoint close;
    };
    static Layout LayOutButtons(const wxSize (&buttons)[6], const wxSize (&captions)[6], const wxSize& closeButton);
};

// Sent by a download to the Resource Manager: GetExtraLong() the bytes read, GetInt() the total.
wxDECLARE_EVENT(EVT_RESOURCE_DOWNLOAD_PROGRESS, wxThreadEvent);
