/*
 * Runs the dialog that installs resource packs from a disc, a picked file or an online list, and a
 * small window of web links. A source button sets m_source, which decides what Select All, Install
 * and Cancel act on. Install starts a worker thread, and the worker sends its window work back
 * through RunOnUi, which waits, or CallAfter, which does not. Stop requests go the other way,
 * through m_cancel, m_stopOnline and m_closing, and through m_download under its lock. Closing has
 * to keep pending events running until the worker ends, or the two threads would wait for each
 * other.
 */
#include "setup/gui/ResourceManagerDlg.h"

#include "base/GlobalHelpers.h"
#include "controls/gui/ControlHooks.h"
#include "controls/gui/FileDialogs.h"
#include "controls/gui/ProgressDisplays.h"
#include "platform/AtomicFile.h"
#include "platform/MessageBox.h"
#include "setup/gui/ResourcePages.h"

#include <wx/bmpbuttn.h>
#include <wx/button.h>
#include <wx/dcmemory.h>
#include <wx/gauge.h>
#include <wx/listbox.h>
#include <wx/msgdlg.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include <chrono>
#include <future>

// Carries the bytes read in the extra long and the total in the int; the dialog's constructor
// unpacks them in that order for OnDownloadProgress.
wxDEFINE_EVENT(EVT_RESOURCE_DOWNLOAD_PROGRESS, wxThreadEvent);

namespace {

// The one set of hooks, created on first use. Each callback may be empty, so callers test it
// before the call.
ResourceManagerHooks& Hooks()
{
    static ResourceManagerHooks hooks;
    return hooks;
}

// Takes the string from the resources and falls back to the built-in English when none comes back,
// so a caption is not left blank by a missing translation.
wxString Text(unsigned id, const char* english)
{
    const wxString text = LoadResString(id);
    return text.empty() ? wxString::FromUTF8(english) : text;
}

// A source button's picture: a framed panel with its caption (186 by 76 pixels).
wxBitmap SourcePicture(const wxString& caption, const wxColour& colour)
{
    wxBitmap bitmap(186, 76);
    wxMemoryDC dc(bitmap);
    dc.SetBackground(wxBrush(colour));
    dc.Clear();
    dc.SetPen(wxPen(colour.ChangeLightness(60), 2));
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.DrawRectangle(1, 1, 184, 74);
    dc.SetTextForeground(*wxWHITE);
    wxFont font = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
    font.SetPointSize(11);
    font.SetWeight(wxFONTWEIGHT_BOLD);
    dc.SetFont(font);
    // Centres the caption block vertically by its measured height, so captions of one or more
    // lines both sit in the middle: a block 20 pixels high starts at (76 - 20) / 2 = 28.
    const wxSize extent = dc.GetMultiLineTextExtent(caption);
    dc.DrawLabel(caption, wxRect(0, (76 - extent.y) / 2, 186, extent.y), wxALIGN_CENTER_HORIZONTAL);
    // Releases the bitmap from the drawing context, so that it can be used elsewhere once
    // returned.
    dc.SelectObject(wxNullBitmap);
    return bitmap;
}

} // namespace

// Replaces the whole set, so a callback left empty in the new one is gone. Call it while no
// installation runs: OnlineInstall reads the hooks from the worker thread without a lock.
void SetResourceManagerHooks(ResourceManagerHooks hooks)
{
    Hooks() = std::move(hooks);
}

const ResourceManagerHooks& GetResourceManagerHooks()
{
    return Hooks();
}

// The installer's view of the dialog: window work runs on the user-interface thread.
class CResourceManagerDlg::CInstallHost : public IInstallHost {
public:
    // Lives on the worker's stack for one run and holds only a reference, so the dialog must
    // outlive the worker; OnClose and the destructor see to that by waiting.
    CInstallHost(CResourceManagerDlg& dialog, bool online) : m_dialog(dialog), m_online(online) {}
    bool IsCancelled() override { return m_dialog.m_cancel; }
    void SetProgressRange(int range) override
    {
        // Posted without waiting, so the values are captured by copy: the caller has moved on when
        // this runs. A range of 0, as for an empty run, becomes 1.
        m_dialog.CallAfter([d = &m_dialog, range] { d->m_progress->SetRange(std::max(range, 1)); });
    }
    void SetProgressPos(int position) override
    {
        m_dialog.CallAfter([d = &m_dialog, position] {
            // A position past the gauge's range is dropped rather than passed to the control.
            if (position <= d->m_progress->GetRange()) d->m_progress->SetValue(position);
        });
    }
    // Blocks the worker until the user has answered, which is why the lambda may fill the local
    // answer by reference. While the dialog closes no question is put and the answer keeps its
    // default value.
    OverwriteAnswer AskOverwrite(const wxString& entryName) override
    {
        OverwriteAnswer answer;
        m_dialog.RunOnUi([&] {
            if (m_dialog.m_closing) return;
            const wxString text =
                wxString::Format(Text(39929, "File %s already exists. Overwrite file?"), entryName);
            // A hook, when set, answers in place of the message box and its whole answer is taken
            // over; the box can only set the overwrite flag.
            if (Hooks().askOverwrite) {
                answer = Hooks().askOverwrite(&m_dialog, text);
                return;
            }
            MessageBoxRequest request;
            request.owner = &m_dialog;
            request.text = text;
            request.caption = Text(50007, "Resource Manager");
            request.type = MB_YESNO | MB_ICONQUESTION;
            answer.overwrite = PlatformMessageBox(request) == IDYES;
        });
        return answer;
    }
    void ImportSongs(const wxString& file) override
    {
        m_dialog.RunOnUi([&] {
            if (!m_dialog.m_closing && Hooks().importSongs) Hooks().importSongs(&m_dialog, file);
        });
    }
    // Waits until EndOfRun has finished, message boxes included, so the three lists need not be
    // copied.
    void EndRun(bool showSuccess, const wxArrayString& refused, const wxArrayString& unwritten,
                const wxArrayString& oversized) override
    {
        m_dialog.RunOnUi([&] { m_dialog.EndOfRun(showSuccess, refused, unwritten, oversized); });
    }

private:
    CResourceManagerDlg& m_dialog;
    bool m_online;
};

CResourceManagerDlg::CResourceManagerDlg(wxWindow* parent)
{
    Create(parent, IDD, Text(67104, "Cantivo Resource Manager"), wxDefaultPosition, wxDefaultSize,
           wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER);
    Build();
    Bind(EVT_RESOURCE_DOWNLOAD_PROGRESS, [this](wxThreadEvent& e) {
        OnDownloadProgress(static_cast<uint32_t>(e.GetExtraLong()), static_cast<uint32_t>(e.GetInt()));
    });
    Bind(EVT_RESOURCE_PACK_SELECTED, [this](wxCommandEvent&) {
        const COtherFolderPack& pack = m_other->Pack();
        // The second row goes first, because deleting row 0 would move it up. The list then holds
        // just the name and summary of the newly selected pack.
        if (m_summary->GetCount() > 1) m_summary->Delete(1);
        if (m_summary->GetCount() > 0) m_summary->Delete(0);
        m_summary->Append(Text(41775, "Name") + " :" + pack.Label());
        m_summary->Append(Text(50211, "Summary") + " :" + pack.Description());
    });
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { OnClose(); });
}

// The flags and the abort come before the wait, so that the worker finds a reason to stop early.
// The wait itself is required: destroying a std::thread that is still joinable ends the program.
CResourceManagerDlg::~CResourceManagerDlg()
{
    m_closing = true;
    m_cancel = true;
    {
        std::lock_guard<std::mutex> lock(m_downloadLock);
        if (m_download) m_download->Abort();
    }
    WaitForWorker();
}

void CResourceManagerDlg::Build()
{
    const int gap = FromDIP(6);
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* columns = new wxBoxSizer(wxHORIZONTAL);

    // Left: the sources.
    auto* left = new wxStaticBoxSizer(wxVERTICAL, this);
    m_title = new wxStaticText(left->GetStaticBox(), IDC_TITLE, Text(946, "Select and install from:"));
    wxFont titleFont(wxFontInfo(wxSize(0, ScaleByDpi(25))).FaceName("Arial").Weight(900).AntiAliased());
    m_title->SetFont(titleFont);
    left->Add(m_title, wxSizerFlags().Border(wxALL, gap));
    // The order here is the index into m_sourceButtons; the Hide call below relies on the
    // additional resources being entry 3.
    const struct {
        int id;
        unsigned text;
        const char* english;
        wxColour colour;
    } sources[] = {
        {IDC_DISC, 50193, "CV Disc", wxColour(40, 90, 160)},
        {IDC_ONLINE, 50194, "Online Resource", wxColour(40, 130, 80)},
        {IDC_OTHER, 50195, "Other File Location", wxColour(140, 90, 30)},
        {IDC_ADDITIONAL, 67105, "Additional Online Resources", wxColour(110, 50, 120)},
    };
    for (int i = 0; i < 4; ++i) {
        m_sourceButtons[i] = new wxBitmapButton(left->GetStaticBox(), sources[i].id,
                                                SourcePicture(Text(sources[i].text, sources[i].english), sources[i].colour));
        m_sourceButtons[i]->SetToolTip(Text(sources[i].text, sources[i].english));
        left->Add(m_sourceButtons[i], wxSizerFlags().Border(wxALL, gap));
    }
    // The fourth source is kept hidden.
    m_sourceButtons[3]->Hide();
    columns->Add(left, wxSizerFlags().Expand().Border(wxALL, gap));

    // Middle: the source pages, their buttons and the description.
    auto* middle = new wxBoxSizer(wxVERTICAL);
    middle->Add(new wxStaticText(this, wxID_ANY,
                                 Text(67106, "Select an item to view its description. Check the items you want, then "
                                             "click Install. ")),
                wxSizerFlags().Border(wxBOTTOM, gap));
    m_disc = new CCVdisc(this);
    m_online = new COnLineCopy(this);
    m_other = new COtherFileLocation(this);
    // All three pages take the same place in the column. A sizer gives hidden windows no room, so
    // SelectSource swaps them by showing one and hiding the others.
    for (wxWindow* page : {static_cast<wxWindow*>(m_disc), static_cast<wxWindow*>(m_online),
                           static_cast<wxWindow*>(m_other)}) {
        page->SetMinSize(FromDIP(wxSize(280, 260)));
        middle->Add(page, wxSizerFlags(1).Expand());
    }
    m_online->Hide();
    m_other->Hide();
    auto* selectRow = new wxBoxSizer(wxHORIZONTAL);
    m_selectAll = new wxButton(this, IDC_SELECT_ALL, Text(67107, "Select All"));
    m_unselectAll = new wxButton(this, IDC_UNSELECT_ALL, Text(67108, "Unselect All"));
    selectRow->Add(m_selectAll, wxSizerFlags().Border(wxRIGHT, gap));
    selectRow->Add(m_unselectAll);
    middle->Add(selectRow, wxSizerFlags().Border(wxTOP | wxBOTTOM, gap));
    middle->Add(new wxStaticText(this, wxID_ANY, Text(67109, "Description:")));
    m_description = new wxTextCtrl(this, IDC_DESCRIPTION, wxString(), wxDefaultPosition, FromDIP(wxSize(-1, 70)),
                                   wxTE_MULTILINE | wxTE_READONLY);
    m_description->SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW));
    middle->Add(m_description, wxSizerFlags().Expand());
    m_summary = new wxListBox(this, IDC_SUMMARY);
    m_summary->Hide();
    middle->Add(m_summary, wxSizerFlags().Expand());
    auto* installRow = new wxBoxSizer(wxHORIZONTAL);
    m_install = new wxButton(this, IDC_INSTALL, Text(67110, "Install >"));
    installRow->Add(m_install, wxSizerFlags().Border(wxRIGHT, gap));
    auto* help = new wxButton(this, IDC_HELP, Text(67111, "Help"));
    // Without the help book there is nothing to open.
    BindHelpButton(help);
    installRow->Add(help);
    middle->Add(installRow, wxSizerFlags().Border(wxTOP | wxBOTTOM, gap));
    // Kept as a member because OnlineInstall replaces the label while it downloads and puts this
    // text back afterwards.
    m_installCaption = Text(67112, "Resource installation:");
    m_progressCaption = new wxStaticText(this, wxID_ANY, m_installCaption);
    middle->Add(m_progressCaption);
    m_progress = new wxGauge(this, IDC_PROGRESS, 100);
    GiveGaugeBarHeight(m_progress);
    middle->Add(m_progress, wxSizerFlags().Expand());
    columns->Add(middle, wxSizerFlags(1).Expand().Border(wxALL, gap));

    // Right: what is installed.
    auto* right = new wxBoxSizer(wxVERTICAL);
    m_user = new CUserResources(this);
    m_user->SetMinSize(FromDIP(wxSize(320, 300)));
    right->Add(m_user, wxSizerFlags(1).Expand());
    right->Add(new wxButton(this, IDC_REFRESH, Text(41835, "Refresh")), wxSizerFlags().Border(wxTOP, gap));
    columns->Add(right, wxSizerFlags(1).Expand().Border(wxALL, gap));
    top->Add(columns, wxSizerFlags(1).Expand());

    auto* bottom = new wxBoxSizer(wxHORIZONTAL);
    bottom->AddStretchSpacer();
    m_close = new wxButton(this, IDC_CLOSE, Text(67113, "Close"));
    bottom->Add(m_close, wxSizerFlags().Border(wxRIGHT, gap));
    bottom->Add(new wxButton(this, IDC_CANCEL, Text(67114, "Cancel")));
    top->Add(bottom, wxSizerFlags().Expand().Border(wxALL, gap));
    SetSizerAndFit(top);

    m_online->SetDescriptionBox(m_description);
    m_other->SetReportWindow(this);

    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnDisc(); }, IDC_DISC);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnOnline(); }, IDC_ONLINE);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnOther(); }, IDC_OTHER);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnAdditional(); }, IDC_ADDITIONAL);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnSelectAll(true); }, IDC_SELECT_ALL);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnSelectAll(false); }, IDC_UNSELECT_ALL);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnInstall(); }, IDC_INSTALL);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnHelp(); }, IDC_HELP);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnRefresh(); }, IDC_REFRESH);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnClose(); }, IDC_CLOSE);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnCancel(); }, IDC_CANCEL);
}

// Stores the folder with a closing slash, so "a/b" becomes "a/b/" and "a/b/" stays as it is. An
// empty folder stays empty and does not turn into the root. The install runs pass this same string
// on from the worker thread.
void CResourceManagerDlg::SetUserDataFolder(const wxString& folder)
{
    m_userFolder = folder;
    if (!m_userFolder.empty() && !m_userFolder.EndsWith("/")) m_userFolder += "/";
    m_user->SetFolder(m_userFolder);
    m_user->Refresh();
}

void CResourceManagerDlg::SelectSource(int source)
{
    // Besides choosing the visible page, this value steers OnSelectAll, OnInstall and OnCancel.
    // The layout is done again because the visible page has changed.
    m_source = source;
    m_disc->Show(source == SOURCE_DISC);
    m_online->Show(source == SOURCE_ONLINE);
    m_other->Show(source == SOURCE_OTHER);
    Layout();
}

// Called with false before a worker starts and with true when its run ends. Cancel is left out on
// purpose of the list, as it must work during a run. Disabling the source buttons also keeps
// m_source on the running source, which OnCancel depends on.
void CResourceManagerDlg::EnableControls(bool enable)
{
    m_install->Enable(enable);
    m_close->Enable(enable);
    m_selectAll->Enable(enable);
    m_unselectAll->Enable(enable);
    for (wxBitmapButton* button : m_sourceButtons) button->Enable(enable);
    m_summary->Enable(enable);
}

void CResourceManagerDlg::ShowInfo(const wxString& text)
{
    MessageBoxRequest request;
    request.owner = this;
    request.text = text;
    request.caption = Text(50007, "Resource Manager");
    request.type = MB_OK | MB_ICONINFORMATION;
    PlatformMessageBox(request);
}

void CResourceManagerDlg::OnDisc()
{
    SelectSource(SOURCE_DISC);
    m_disc->ClearPage();
    // Without the hook the scan gets an empty list of mount points and still runs, on a page that
    // was just cleared.
    const std::vector<wxString> mounts = Hooks().listDiscMountPoints ? Hooks().listDiscMountPoints()
                                                                     : std::vector<wxString>();
    m_disc->ScanDiscs(mounts, Hooks().installation);
}

void CResourceManagerDlg::OnOnline()
{
    if (Hooks().installation.webHost.empty() || !Hooks().makeDownload) {
        ShowInfo(Text(67115, "The online resource list is not available: no web address for it is set in this "
                             "installation."));
        SelectSource(SOURCE_ONLINE);
        return;
    }
    // The list is fetched right here on the user-interface thread, so the handler returns only
    // when the download has ended. No window is passed for progress, unlike the pack downloads in
    // OnlineInstall.
    std::unique_ptr<IPackDownload> download = Hooks().makeDownload(OnlineListUrl(Hooks().installation.webHost), nullptr);
    if (download && download->Download() && download->Succeeded()) {
        m_online->SetListPath(download->GetTargetPath());
        // Two different failures are told apart: a list that arrived but cannot be parsed gets
        // this text, while a failed download shows its own error text. The online page is selected
        // in either case.
        if (!m_online->ParseXML()) ShowInfo(Text(50062, "Unable to get information about online content."));
    } else if (download) {
        ShowInfo(download->GetErrorText());
    }
    SelectSource(SOURCE_ONLINE);
}

void CResourceManagerDlg::OnOther()
{
    CSPFileDialog dialog(true, wxString(), wxString(), OFN_HIDEREADONLY | OFN_FILEMUSTEXIST,
                         Text(67116, "Cantivo Resource Files (*.res)") + "|*.res||", this);
    // A cancelled file dialog hands over an empty path. SelectOtherPack then only switches to the
    // page and leaves the pack loaded earlier in place.
    SelectOtherPack(dialog.DoModal() == wxID_OK ? dialog.GetPathName() : wxString());
}

void CResourceManagerDlg::SelectOtherPack(const wxString& path)
{
    if (!path.empty()) {
        m_other->ClearPage();
        m_other->LoadPack(path, Hooks().installation);
    }
    SelectSource(SOURCE_OTHER);
}

void CResourceManagerDlg::OnAdditional()
{
    CAOnlineRes dialog(this, Hooks().installation);
    dialog.DoModal();
}

void CResourceManagerDlg::OnSelectAll(bool ticked)
{
    if (m_source == SOURCE_DISC) m_disc->SetAllTicks(ticked);
    else if (m_source == SOURCE_ONLINE) m_online->SetAllTicks(ticked);
    // The other-folder tree has no check boxes: nothing to change.
}

void CResourceManagerDlg::StartWorker(std::function<void()> work)
{
    // A finished thread stays joinable until it is joined, and assigning a new thread over a
    // joinable one ends the program. The wait is short because OnInstall refuses to start while a
    // run is going.
    if (m_worker.joinable()) m_worker.join();
    // Cleared before the thread starts; done afterwards, it could overwrite the true set by a very
    // short job, and WaitForWorker would then loop forever.
    m_workerDone = false;
    m_worker = std::thread([this, work = std::move(work)] {
        work();
        m_workerDone = true;
    });
}

void CResourceManagerDlg::OnInstall()
{
    if (IsInstalling()) return;
    if (m_source == SOURCE_DISC || m_source == SOURCE_OTHER) {
        m_cancel = false;
        EnableControls(false);
        // Copies the ticks from the controls into the packs on this thread, before the worker
        // starts to use them.
        if (m_source == SOURCE_DISC) m_disc->ReadTicks();
        // The source belongs to its page, not to the worker. The pointer stays good for the run
        // because the pages live as long as the dialog, which waits for the worker before it goes.
        IResourceSource* source = m_source == SOURCE_DISC ? static_cast<IResourceSource*>(&m_disc->Packs())
                                                          : static_cast<IResourceSource*>(&m_other->Pack());
        StartWorker([this, source] {
            CInstallHost host(*this, false);
            InstallResources(*source, false, m_userFolder, host);
        });
    } else if (m_source == SOURCE_ONLINE) {
        if (m_online->GetTickedItems().empty()) {
            ShowInfo(Text(823, "Please, select some archives to install."));
            return;
        }
        // Stop flags left from an earlier run are cleared before the worker starts, or the new run
        // would end at its first check.
        m_cancel = false;
        m_stopOnline = false;
        EnableControls(false);
        // The worker reads only its own copy of the ticked rows.
        StartWorker([this, items = m_online->GetTickedItems()] { OnlineInstall(items); });
    }
}

// Runs on the worker thread and handles the ticked packs one after another: download, read,
// install. A pack that fails is noted by title and the loop goes on; only a stop request or an
// aborted download ends it early. The result is shown once, after the loop.
void CResourceManagerDlg::OnlineInstall(const std::vector<COnlineItem>& items)
{
    std::vector<wxString> failed;
    bool cancelled = false;
    // Tests m_stopOnline and not m_cancel, because EndOfRun clears m_cancel at the end of a pack's
    // run. A Cancel pressed during one pack would otherwise be forgotten before the next.
    const auto stopped = [this] { return m_stopOnline || m_closing; };
    for (const COnlineItem& item : items) {
        if (stopped()) {
            cancelled = true;
            break;
        }
        if (!IsAcceptedPackLink(item.link) || !Hooks().makeDownload) {
            failed.push_back(item.title);
            continue;
        }
        std::unique_ptr<IPackDownload> download = Hooks().makeDownload(item.link, this);
        if (!download) {
            failed.push_back(item.title);
            continue;
        }
        {
            // From here on OnCancel, OnClose and the destructor can reach the download and abort
            // it from the other thread.
            std::lock_guard<std::mutex> lock(m_downloadLock);
            m_download = download.get();
        }
        RunOnUi([&] {
            // A download that did not complete left its own text: the caption to put back
            // is still the one taken before it.
            const wxString downloading = Text(50247, "Downloading archive:");
            if (m_progressCaption->GetLabel() != downloading) m_installCaption = m_progressCaption->GetLabel();
            m_progressCaption->SetLabel(downloading);
        });
        // Covers a stop that came after the check at the top of the loop but before the download
        // was registered, when there was nothing yet for the other thread to abort.
        if (stopped()) download->Abort();
        const bool finished = download->Download();
        if (download->WasAborted()) {
            cancelled = true;
        } else if (finished && download->Succeeded()) {
            RunOnUi([&] { m_progressCaption->SetLabel(m_installCaption); });
            // A pack without a description offers nothing: the run installs nothing and
            // the pack counts as installed. One whose description is there but cannot be
            // read (damaged, or another password than the installation's) has failed, and
            // so has a download that is no archive at all (a server's error page).
            COnlinePack& pack = m_online->Pack();
            const PackReadResult read = pack.ReadPack(download->GetTargetPath());
            CInstallHost host(*this, true);
            // The order matters: the tests run left to right, so InstallResources is called only
            // for a pack that passed the reading checks. A result of 0 from it counts as a failure
            // too.
            if (read == PackReadResult::NotXml ||
                (read == PackReadResult::NoDescription && !IsZipArchive(download->GetTargetPath())) ||
                InstallResources(pack, true, m_userFolder, host) == 0)
                failed.push_back(item.title);
        } else {
            failed.push_back(item.title);
        }
        {
            // The pointer is cleared under the lock before the download is destroyed, so an Abort
            // from the user-interface thread cannot hit a deleted object.
            std::lock_guard<std::mutex> lock(m_downloadLock);
            m_download = nullptr;
        }
        download.reset();
        // Also checked after the last pack, so a stop that came late still suppresses the success
        // message.
        if (cancelled || stopped()) {
            cancelled = true;
            break;
        }
    }
    RunOnUi([&] {
        m_progress->SetValue(0);
        if (!m_closing) {
            // Failures are listed even after a cancel; success is reported only when nothing
            // failed and nothing was stopped. With three packs ticked, one failed and two
            // installed, only the failed title is shown.
            if (!failed.empty()) {
                wxString text = Text(50064, "Failed installation of the next resource(s):");
                for (const wxString& title : failed) text += "\n" + title;
                ShowInfo(text);
            } else if (!cancelled) {
                ShowInfo(Text(50063, "Resources are installed successfully."));
            }
        }
        EnableControls(true);
        if (!cancelled && !m_closing) m_user->Refresh();
        m_cancel = false;
    });
}

// The end of one InstallResources run, on the user-interface thread. It can show up to four
// messages in turn: success, then a list each for refused, unwritten and oversized entries, where
// an empty list shows nothing. Closing suppresses the messages but not the clean-up below them.
void CResourceManagerDlg::EndOfRun(bool showSuccess, const wxArrayString& refused, const wxArrayString& unwritten,
                                   const wxArrayString& oversized)
{
    m_progress->SetValue(0);
    if (!m_closing) {
        if (showSuccess) ShowInfo(Text(50063, "Resources are installed successfully."));
        const auto listNames = [this](const wxString& heading, const wxArrayString& names) {
            if (names.empty()) return;
            wxString text = heading;
            for (const wxString& name : names) text += "\n" + name;
            ShowInfo(text);
        };
        listNames(Text(67100, "These entries were not installed because they would be written outside their folder:"),
                  refused);
        listNames(Text(69000, "These entries were not installed because their files could not be written:"),
                  unwritten);
        listNames(Text(69001, "These resource packs were not installed because their contents unpack to more than "
                              "they declare or than any resource pack holds:"),
                  oversized);
    }
    m_cancel = false;
    // Also when the dialog is closing: what the run installed shows in the Bible list.
    m_user->Refresh();
    EnableControls(true);
    if (Hooks().rebuildBibleList) Hooks().rebuildBibleList();
}

// Only asks for a stop and returns at once; the controls come back when the worker reaches its
// end. A disc or file run notices m_cancel through IsCancelled. An online run also needs
// m_stopOnline to leave its loop and an abort to break off a download in progress.
void CResourceManagerDlg::OnCancel()
{
    if (m_source == SOURCE_DISC || m_source == SOURCE_OTHER) {
        m_cancel = true;
    } else if (m_source == SOURCE_ONLINE) {
        m_cancel = true;
        m_stopOnline = true;
        std::lock_guard<std::mutex> lock(m_downloadLock);
        if (m_download) m_download->Abort();
    }
}

void CResourceManagerDlg::OnHelp()
{
    if (Hooks().openHelp) Hooks().openHelp(kHelpContext);
}

void CResourceManagerDlg::OnRefresh()
{
    if (Hooks().rebuildBibleList) Hooks().rebuildBibleList();
}

void CResourceManagerDlg::OnClose()
{
    // Set before waiting, so that window work still arriving from the worker skips its questions
    // and messages instead of holding up the close.
    m_closing = true;
    m_cancel = true;
    {
        std::lock_guard<std::mutex> lock(m_downloadLock);
        if (m_download) m_download->Abort();
    }
    WaitForWorker();
    // The dialog is hidden or ends its modal loop but is not destroyed here, so the flags are
    // reset for the next time it is shown.
    m_closing = false;
    m_cancel = false;
    if (IsModal()) EndModal(wxID_CANCEL);
    else Hide();
}

// Must be called on the user-interface thread. Joining straight away could hang: a worker inside
// RunOnUi waits for a call that only this thread can run. The loop therefore runs pending events
// every 5 milliseconds until m_workerDone is set, and joins after that.
void CResourceManagerDlg::WaitForWorker()
{
    if (!m_worker.joinable()) return;
    // The worker may wait for a call on this thread: keep running them until it ends.
    while (!m_workerDone) {
        if (wxTheApp) wxTheApp->ProcessPendingEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    m_worker.join();
    // Progress updates are posted without waiting, so some may still be queued when the thread
    // ends; they are run now.
    if (wxTheApp) wxTheApp->ProcessPendingEvents();
}

// Runs f on the user-interface thread and returns when it has finished, so callers may capture
// their locals by reference. Called on that thread already, it runs f directly, since waiting
// there would block the very thread that has to do the work.
void CResourceManagerDlg::RunOnUi(std::function<void()> f)
{
    if (wxThread::IsMain()) {
        f();
        return;
    }
    // Shared because the posted call may still be inside set_value when the waiting thread wakes
    // and leaves this method; the copy in the lambda keeps the promise alive until then.
    auto done = std::make_shared<std::promise<void>>();
    std::future<void> finished = done->get_future();
    CallAfter([f, done] {
        f();
        done->set_value();
    });
    finished.wait();
}

void CResourceManagerDlg::OnDownloadProgress(uint32_t bytesRead, uint32_t total)
{
    // An unknown total of 0 keeps the range as it was. The gauge takes a signed int, so larger
    // totals are capped: 3000000000 gives a range of 2147483647, and positions beyond that are not
    // shown.
    if (total > 0) m_progress->SetRange(static_cast<int>(std::min<uint32_t>(total, INT32_MAX)));
    if (bytesRead <= static_cast<uint32_t>(m_progress->GetRange())) m_progress->SetValue(static_cast<int>(bytesRead));
}

// ---------------------------------------------------------------- additional online resources

namespace {

// The index ties together the table, ButtonAddress, the colours and the places in LayOutButtons,
// so reordering the entries also moves the buttons on the grid.
const struct {
    int button;
    int caption;
    unsigned text;
    const char* english;
    wxSize size;
    const char* partner;   // the redirect page's "id" (empty: the store)
} kOnlineButtons[6] = {
    {1102, 1109, 67120, "Cantable Store", {300, 225}, ""},
    {2135, 1110, 67121, "Teamlyre planning service", {300, 225}, "teamlyre"},
    {1103, 1111, 67122, "Worship backgrounds", {300, 225}, "backgrounds"},
    {2137, 1112, 67123, "Song charts", {300, 225}, "charts"},
    {2152, 1113, 67124, "Video loops", {300, 135}, "loops"},
    {2136, 1114, 67125, "Sermon media", {300, 225}, "sermons"},
};

} // namespace

// Entry 0 returns the store address unchanged. The others build a redirect address from the web
// host: closing slashes are removed so that the path does not get a double one, and https is put
// in front when the host names no scheme. Index 3 ends in "id=charts".
wxString CAOnlineRes::ButtonAddress(const ResourceInstallation& installation, int index)
{
    if (index == 0) return installation.storeUrl;
    wxString host = installation.webHost;
    while (host.EndsWith("/")) host.RemoveLast();
    if (!host.Contains("://")) host = "https://" + host;
    return host + "/redirect/index.cfm?id=" + kOnlineButtons[index].partner;
}

bool CAOnlineRes::OpenLink(const wxString& address, wxWindow* owner)
{
    // An empty address is not given to the browser but goes straight to the message, as does a
    // failed launch.
    if (!address.empty() && wxLaunchDefaultBrowser(address)) return true;
    MessageBoxRequest request;
    request.owner = owner;
    request.text = wxString::Format(Text(50006, "Unable to open your default web-browser. Please open web-page '%s' "
                                                "to make an order yourself."),
                                    address);
    request.type = MB_OK;
    PlatformMessageBox(request);
    return false;
}

// Works on sizes alone and creates no windows. The widest row fixes the column positions and the
// tallest column fixes the row positions; everything else is centred against those two. Margins
// and the gaps between buttons are 30 pixels.
CAOnlineRes::Layout CAOnlineRes::LayOutButtons(const wxSize (&buttons)[6], const wxSize (&captions)[6],
                                               const wxSize& closeButton)
{
    Layout layout;
    // Rows 0 (buttons 0-2) and 1 (3-5); column c holds buttons c and c + 3.
    int rowWidth[2], columnHeight[3];
    for (int r = 0; r < 2; ++r) {
        // The 60 stands for the two 30-pixel gaps between three buttons; the outer margins are
        // added only in the client size. Three buttons of 300 give 960.
        rowWidth[r] = 60;
        for (int c = 0; c < 3; ++c) rowWidth[r] += buttons[r * 3 + c].x;
    }
    for (int c = 0; c < 3; ++c)
        columnHeight[c] = buttons[c].y + captions[c].y + buttons[c + 3].y + captions[c + 3].y + 60;
    // A tie goes to the first row, and below likewise to the leftmost column.
    const int wideRow = rowWidth[1] > rowWidth[0] ? 1 : 0;
    int tallColumn = 0;
    for (int c = 1; c < 3; ++c)
        if (columnHeight[c] > columnHeight[tallColumn]) tallColumn = c;
    // x: the widest row's buttons stand side by side; the other row centres on them.
    int x = 30;
    int left[3];
    for (int c = 0; c < 3; ++c) {
        left[c] = x;
        x += buttons[wideRow * 3 + c].x + 30;
    }
    // y: the tallest column's rows; other columns centre on them.
    const int top0 = 30;
    // Room for the top margin, the first row with its caption, and 30 more pixels, of which 10 lie
    // between button and caption. With a button of 225 and a caption of 15 the second row starts
    // at 60 + 225 + 15 = 300.
    const int top1 = 60 + buttons[tallColumn].y + captions[tallColumn].y;
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c) {
            const int i = r * 3 + c;
            const wxSize& own = buttons[i];
            const wxSize& wide = buttons[wideRow * 3 + c];
            const wxSize& tall = buttons[r * 3 + tallColumn];
            const int bx = r == wideRow ? left[c] : left[c] + (wide.x - own.x) / 2;
            const int rowTop = r == 0 ? top0 : top1;
            // A shorter button is centred on the tallest column's button in the same row. The
            // 135-pixel one in the second row, next to one of 225 and with the row at 300, starts
            // at 300 + 45 = 345.
            const int by = c == tallColumn ? rowTop : rowTop + (tall.y - own.y) / 2;
            layout.buttons[i] = wxRect(wxPoint(bx, by), own);
            layout.captions[i] = wxRect(wxPoint(bx + (own.x - captions[i].x) / 2, by + own.y + 10), captions[i]);
        }
    // Adds the side margins to the row: 960 becomes 1020. The extra height holds the Close button,
    // which is then placed 30 pixels in from the right and bottom edges.
    layout.client = wxSize(rowWidth[wideRow] + 60, columnHeight[tallColumn] + closeButton.y + 60);
    layout.close = wxPoint(layout.client.x - 30 - closeButton.x, layout.client.y - 30 - closeButton.y);
    return layout;
}

CAOnlineRes::CAOnlineRes(wxWindow* parent, const ResourceInstallation& installation)
    : COwnerPlaced(parent, IDD, Text(67105, "Additional Online Resources"))
{
    wxSize buttonSizes[6], captionSizes[6];
    wxBitmapButton* buttons[6];
    wxStaticText* captions[6];
    const wxColour colours[6] = {{40, 90, 160}, {40, 130, 80}, {140, 90, 30}, {110, 50, 120}, {150, 40, 40}, {60, 60, 60}};
    for (int i = 0; i < 6; ++i) {
        const wxString text = Text(kOnlineButtons[i].text, kOnlineButtons[i].english);
        wxBitmap picture(kOnlineButtons[i].size);
        {
            // The inner block ends the drawing context before the picture goes to the button,
            // which releases the bitmap.
            wxMemoryDC dc(picture);
            dc.SetBackground(wxBrush(colours[i]));
            dc.Clear();
            dc.SetTextForeground(*wxWHITE);
            dc.DrawLabel(text, wxRect(kOnlineButtons[i].size), wxALIGN_CENTER);
        }
        buttons[i] = new wxBitmapButton(this, kOnlineButtons[i].button, picture, wxDefaultPosition,
                                        kOnlineButtons[i].size, wxBORDER_NONE);
        buttons[i]->SetCursor(wxCursor(wxCURSOR_HAND));
        captions[i] = new wxStaticText(this, kOnlineButtons[i].caption, text);
        buttonSizes[i] = kOnlineButtons[i].size;
        // Captions are measured after they are created, because their size depends on the
        // translated text and the font. This is why the windows are made first and placed only
        // after LayOutButtons has run.
        captionSizes[i] = captions[i]->GetBestSize();
        // The address is worked out once and copied into the handler, so the handler does not
        // depend on the installation reference after the constructor returns.
        const wxString address = ButtonAddress(installation, i);
        buttons[i]->Bind(wxEVT_BUTTON, [this, address](wxCommandEvent&) { OpenLink(address, this); });
    }
    auto* close = new wxButton(this, wxID_CANCEL, Text(67113, "Close"));
    const Layout layout = LayOutButtons(buttonSizes, captionSizes, close->GetBestSize());
    for (int i = 0; i < 6; ++i) {
        buttons[i]->SetSize(layout.buttons[i]);
        captions[i]->SetSize(layout.captions[i]);
    }
    close->SetSize(wxRect(layout.close, close->GetBestSize()));
    SetClientSize(layout.client);
}
