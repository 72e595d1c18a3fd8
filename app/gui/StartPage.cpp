/*
 * Shows a modal page with buttons for a new or existing file, the recent files, an intro video and
 * the tutorials, and turns the user's pick into a result code plus, for a recent file or a
 * tutorial script, a path. The constructor builds the controls before it fills the two lists, then
 * queues the intro on a first run. Choices in the lists go through OpenRecent or ActivateSample,
 * and whatever closes the page goes through EndWith, which stores the start-up check box. The last
 * two functions connect the page to the application's services and end it from outside.
 */
#include "app/gui/StartPage.h"

#include "app/AppOptions.h"
#include "app/RecentLists.h"
#include "app/Services.h"
#include "app/gui/QuilletApp.h"
#include "app/gui/SplashPictures.h"
#include "app/gui/UserDataFolderDlg.h"
#include "base/GlobalHelpers.h"
#include "base/Globals.h"
#include "controls/gui/ControlHooks.h"
#include "controls/gui/TooltipControls.h"
#include "frame/gui/PopupVideoWnd.h"
#include "media/MediaClassification.h"

#include <wx/artprov.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dcbuffer.h>
#include <wx/dir.h>
#include <wx/docview.h>
#include <wx/filehistory.h>
#include <wx/listctrl.h>
#include <wx/log.h>
#include <wx/panel.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/utils.h>

#include <algorithm>

namespace {
// Falls back to the English text when the string resource comes back empty. A caller that passes
// "" as the fallback has to cope with an empty result, as ActivateSample does for the online link.
wxString Text(unsigned id, const char* english)
{
    const wxString text = LoadResString(id);
    return text.empty() ? wxString(english) : text;
}

const wxColour kGrey(128, 128, 128);
const wxColour kLinkBlue(0, 0, 255);

// The kind and path of a samples row.
struct SampleData : wxClientData {
    SampleData(int k, const wxString& p) : kind(k), path(p) {}
    int kind;
    wxString path;
};

// Whole paths are compared; within one folder that orders by file name. Names that differ only in
// case count as equal, so their order among themselves is not fixed.
bool ByNameIgnoringCase(const wxString& a, const wxString& b) { return a.CmpNoCase(b) < 0; }
} // namespace

// Appends to files without clearing it, in whatever order the directory gives, so callers sort. A
// folder that is missing or cannot be opened adds nothing and still returns true. Without recurse,
// subfolders are listed as entries too, and the caller has to filter them out.
bool ListFolderFiles(const wxString& folder, std::vector<wxString>& files, bool recurse)
{
    wxString base = folder;
    AddTrailingBackslash(base);
    wxDir dir;
    if (!wxDir::Exists(base) || !dir.Open(base))
        return true;
    wxString name;
    // Hidden entries are included. Without wxDIR_DOTDOT the toolkit leaves out "." and "..", which
    // the recursion relies on to come to an end.
    for (bool more = dir.GetFirst(&name, wxEmptyString, wxDIR_FILES | wxDIR_DIRS | wxDIR_HIDDEN); more;
         more = dir.GetNext(&name)) {
        const wxString path = base + name;
        if (recurse && wxDir::Exists(path))
            ListFolderFiles(path + "/", files, true);
        else
            files.push_back(path);
    }
    return true;
}

// The number advances only for paths that are not empty, so the captions count without gaps: of
// three entries with the second empty, the first becomes "1." and the third "2.". Positions in the
// result therefore differ from positions in recentFiles, which FillRecentList allows for.
std::vector<wxString> FormatRecentEntries(const std::vector<wxString>& recentFiles)
{
    std::vector<wxString> texts;
    int number = 1;
    for (const wxString& path : recentFiles)
        if (!path.empty())
            texts.push_back(wxString::Format("%i. %s", number++, GetFileNameFromPath(path)));
    return texts;
}

// Built on the first call, when the toolkit is already running, and shared from then on by every
// recent row and the samples tree. A later change of the system font does not reach it.
const wxFont& GetStartPageLinkFont()
{
    static wxFont font = [] {
        wxFont base = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
        if (!base.IsOk())
            base = wxSystemSettings::GetFont(wxSYS_SYSTEM_FONT);
        base.SetPixelSize(wxSize(0, ScaleByDpi(16)));
        base.SetUnderlined(true);
        return base;
    }();
    return font;
}

CStartPageDlg::CStartPageDlg(wxWindow* parent, const StartPageInputs& inputs)
    : COwnerPlaced(parent, IDD, LoadResString(63790), wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      m_inputs(inputs)
{
    // The player window is a local object, so it is gone once PlayFile returns.
    playVideo = [this](const wxString& path) {
        CPopupVideoWnd window(this);
        window.PlayFile(path);
    };
    openUrl = [](const wxString& url) { wxLaunchDefaultBrowser(url); };

    // The language's intro video; the English one when the language names none.
    m_introPath = LoadResString(42803);
    if (m_introPath.empty())
        m_introPath = "V4\\intro.wmv";
    // Stored with its backslashes as they are; GetIntroVideoFile converts them when it needs a
    // real path.
    IntroVideoPath = m_introPath;

    BuildControls();
    FillRecentList();
    FillSamples();
    m_introButton->Enable(FileExists(GetIntroVideoFile()));

    CAppOptions& options = GetAppOptions();
    m_showAtStartup->SetValue(options.ShowStartPage != 0);
    if (options.FirstRun) {
        // The intro plays once the page is on screen, and never again.
        wxQueueEvent(this, new wxCommandEvent(wxEVT_BUTTON, IDC_INTRO));
        // Cleared and saved right away, before the queued intro has run, so closing the page early
        // does not bring the intro back at the next start.
        options.FirstRun = 0;
        options.Save(OPTGROUP_FILES);
    }
    CentreOnParent();
}

// Covers a page destroyed without going through EndWith; after EndWith it only stores the same
// value again. The check box still exists here, because the toolkit deletes child windows in the
// base class destructor.
CStartPageDlg::~CStartPageDlg()
{
    ExchangeData();
}

void CStartPageDlg::BuildControls()
{
    SetBackgroundColour(*wxWHITE);
    auto* sizer = new wxBoxSizer(wxVERTICAL);

    m_banner = new wxPanel(this, IDC_BANNER, wxDefaultPosition, FromDIP(wxSize(-1, 73)));
    m_banner->SetBackgroundStyle(wxBG_STYLE_PAINT);
    m_banner->Bind(wxEVT_PAINT, &CStartPageDlg::OnBannerPaint, this);
    sizer->Add(m_banner, wxSizerFlags().Expand());

    auto* panels = new wxBoxSizer(wxHORIZONTAL);
    auto* left = new wxPanel(this, IDC_LEFT_PANEL);
    left->SetBackgroundColour(*wxWHITE);
    auto* leftSizer = new wxBoxSizer(wxVERTICAL);
    const int border = FromDIP(8);
    auto* create = new wxButton(left, IDC_NEW, LoadResString(63791));
    auto* open = new wxButton(left, IDC_OPEN, LoadResString(63792));
    m_recentButton = new wxButton(left, IDC_RECENT_BUTTON, LoadResString(63793));
    m_recentButton->SetBitmap(wxArtProvider::GetBitmap(wxART_GO_DOWN, wxART_BUTTON));
    m_recentList = new wxListCtrl(left, IDC_RECENT_LIST, wxDefaultPosition, FromDIP(wxSize(320, 200)),
                                  wxLC_REPORT | wxLC_NO_HEADER | wxLC_SINGLE_SEL | wxBORDER_NONE);
    m_recentList->SetBackgroundColour(*wxWHITE);
    m_recentList->InsertColumn(0, wxString());
    leftSizer->Add(create, wxSizerFlags().Expand().Border(wxLEFT | wxRIGHT | wxTOP, border));
    leftSizer->Add(open, wxSizerFlags().Expand().Border(wxLEFT | wxRIGHT | wxTOP, border));
    leftSizer->Add(m_recentButton, wxSizerFlags().Expand().Border(wxLEFT | wxRIGHT | wxTOP, border));
    // The list sits indented under its button.
    auto* indented = new wxBoxSizer(wxHORIZONTAL);
    indented->AddSpacer(FromDIP(19));
    indented->Add(m_recentList, wxSizerFlags(1).Expand());
    leftSizer->Add(indented, wxSizerFlags(1).Expand().Border(wxRIGHT | wxTOP, border));
    left->SetSizer(leftSizer);
    // The two panels share the width 209 to 150 as long as neither falls below its minimum: of 718
    // pixels the left one gets 418 and the right one 300.
    panels->Add(left, wxSizerFlags(209).Expand());

    auto* right = new wxPanel(this, IDC_RIGHT_PANEL);
    right->SetBackgroundColour(kGrey);
    auto* rightSizer = new wxBoxSizer(wxVERTICAL);
    m_introButton = new wxButton(right, IDC_INTRO, LoadResString(63794));
    m_samples = new wxDataViewTreeCtrl(right, IDC_SAMPLES, wxDefaultPosition, FromDIP(wxSize(240, 260)),
                                       wxDV_NO_HEADER | wxDV_SINGLE | wxBORDER_NONE);
    m_samples->SetBackgroundColour(kGrey);
    m_samples->SetForegroundColour(*wxWHITE);
    m_samples->SetFont(GetStartPageLinkFont());
    rightSizer->Add(m_introButton, wxSizerFlags().Expand().Border(wxALL, border));
    rightSizer->Add(m_samples, wxSizerFlags(1).Expand().Border(wxLEFT | wxRIGHT | wxBOTTOM, border));
    right->SetSizer(rightSizer);
    panels->Add(right, wxSizerFlags(150).Expand());
    sizer->Add(panels, wxSizerFlags(1).Expand());

    auto* bottom = new wxBoxSizer(wxHORIZONTAL);
    m_showAtStartup = new wxCheckBox(this, IDC_SHOW_AT_STARTUP, LoadResString(63795));
    auto* ok = new wxButton(this, wxID_OK, LoadResString(42764));
    // Hidden and disabled, the button takes no room and cannot be clicked, yet a wxID_OK command
    // sent to the dialog still reaches the handler bound below.
    ok->Hide();
    ok->Disable();
    auto* close = new wxButton(this, wxID_CANCEL, LoadResString(63796));
    bottom->Add(m_showAtStartup, wxSizerFlags().CentreVertical());
    bottom->AddStretchSpacer();
    bottom->Add(ok, wxSizerFlags().Border(wxRIGHT, border));
    bottom->Add(close);
    sizer->Add(bottom, wxSizerFlags().Expand().Border(wxALL, border));
    // Also makes the fitted size the smallest one the user can resize the dialog to.
    SetSizerAndFit(sizer);

    create->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { EndWith(START_PAGE_NEW); });
    open->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { EndWith(START_PAGE_OPEN); });
    m_recentButton->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { ToggleRecentList(); });
    // Bound on the dialog by id rather than on the button, so that the command the constructor
    // queues for a first run arrives here as well as a click.
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { PlayIntro(); }, IDC_INTRO);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { EndWith(START_PAGE_RESULT_OK); }, wxID_OK);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { EndWith(START_PAGE_RESULT_CLOSE); }, wxID_CANCEL);
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { EndWith(START_PAGE_RESULT_CLOSE); });
    m_recentList->Bind(wxEVT_LIST_KEY_DOWN, &CStartPageDlg::OnRecentKey, this);
    m_recentList->Bind(wxEVT_LIST_ITEM_ACTIVATED, [this](wxListEvent& event) { OpenRecent(event.GetIndex()); });
    // Clicks reach the window that shows the rows, which for the toolkit's own list is
    // a child of the list.
    wxWindow* rows = ListRowsWindow(m_recentList);
    rows->Bind(wxEVT_LEFT_UP, &CStartPageDlg::OnRecentMouseUp, this);
    m_samples->GetMainWindow()->Bind(wxEVT_LEFT_UP, &CStartPageDlg::OnSamplesMouseUp, this);
    m_samples->Bind(wxEVT_DATAVIEW_ITEM_ACTIVATED, [this](wxDataViewEvent& event) { ActivateSample(event.GetItem()); });
}

// Joins the folder and the relative path as they are, so userDataFolder must already end in a
// separator: "/data/" and "V4\intro.wmv" give "/data/V4/intro.wmv".
wxString CStartPageDlg::GetIntroVideoFile() const
{
    wxString relative = m_introPath;
    relative.Replace("\\", "/");
    return m_inputs.userDataFolder + relative;
}

// Empty paths get no row, so a row number is not an index into recentFiles. The item data of each
// row keeps the original index: with the second of three entries empty, rows 0 and 1 carry 0 and
// 2, and OpenRecent reads the path through them.
void CStartPageDlg::FillRecentList()
{
    m_recentList->DeleteAllItems();
    const std::vector<wxString> texts = FormatRecentEntries(m_inputs.recentFiles);
    long row = 0;
    size_t text = 0;
    for (size_t i = 0; i < m_inputs.recentFiles.size(); ++i) {
        if (m_inputs.recentFiles[i].empty())
            continue;
        const long index = m_recentList->InsertItem(row++, texts[text++]);
        m_recentList->SetItemData(index, static_cast<long>(i));
        m_recentList->SetItemFont(index, GetStartPageLinkFont());
        m_recentList->SetItemTextColour(index, kLinkBlue);
    }
    // Sized after the rows are in, because the width is taken from their texts.
    m_recentList->SetColumnWidth(0, wxLIST_AUTOSIZE);
    m_recentList->Show();
}

// Groups become containers, which can hold rows and be expanded; the other kinds become plain
// rows. An invalid parent item stands for the root of the tree.
wxDataViewItem CStartPageDlg::AddSample(const wxDataViewItem& parent, int kind, const wxString& caption,
                                        const wxString& path)
{
    wxDataViewItem item = kind == SAMPLE_GROUP ? m_samples->AppendContainer(parent, caption)
                                               : m_samples->AppendItem(parent, caption);
    // The tree takes ownership of the data object and deletes it with the item.
    m_samples->SetItemData(item, new SampleData(kind, path));
    return item;
}

std::vector<wxString> ListTutorialScripts(const wxString& userDataFolder)
{
    std::vector<wxString> files;
    std::vector<wxString> scripts;
    ListFolderFiles(userDataFolder + "V4/Tutorials/", files, false);
    std::sort(files.begin(), files.end(), ByNameIgnoringCase);
    // The listing is not recursive and so names subfolders too, such as Videos, which holds the
    // video tutorials; the directory test drops them.
    for (const wxString& file : files)
        if (!wxDir::Exists(file) && GetMediaType(file, true) == kMediaScript)
            scripts.push_back(file);
    return scripts;
}

void CStartPageDlg::FillSamples()
{
    const wxString tutorials = m_inputs.userDataFolder + "V4/Tutorials/";

    const wxDataViewItem videos = AddSample(wxDataViewItem(), SAMPLE_GROUP, Text(50249, "Video tutorials"), wxString());
    std::vector<wxString> files;
    ListFolderFiles(tutorials + "Videos/", files, false);
    std::sort(files.begin(), files.end(), ByNameIgnoringCase);
    for (const wxString& file : files)
        if (GetMediaType(file, true) == kMediaVideo)
            AddSample(videos, SAMPLE_VIDEO, GetFileNameFromPath(file, true), file);
    // Added whether or not there are videos, so this group has at least one row. If the address
    // resource is empty the row stays, but activating it does nothing.
    AddSample(videos, SAMPLE_LINK, Text(42801, "Online Videos"), Text(42802, ""));
    m_samples->Expand(videos);

    const wxDataViewItem scripts = AddSample(wxDataViewItem(), SAMPLE_GROUP, Text(50181, "Hands-on tutorials"), wxString());
    for (const wxString& file : ListTutorialScripts(m_inputs.userDataFolder))
        AddSample(scripts, SAMPLE_SCRIPT, GetFileNameFromPath(file, true), file);
    m_samples->Expand(scripts);
}

// An invalid item, or one without SampleData, gives 0.
int CStartPageDlg::GetSampleKind(const wxDataViewItem& item) const
{
    const auto* data = item.IsOk() ? dynamic_cast<SampleData*>(m_samples->GetItemData(item)) : nullptr;
    return data ? data->kind : 0;
}

wxString CStartPageDlg::GetSamplePath(const wxDataViewItem& item) const
{
    const auto* data = item.IsOk() ? dynamic_cast<SampleData*>(m_samples->GetItemData(item)) : nullptr;
    return data ? data->path : wxString();
}

// Changes the options in memory only; nothing is saved here. The check box is null until
// BuildControls has made it.
void CStartPageDlg::ExchangeData()
{
    if (m_showAtStartup)
        GetAppOptions().ShowStartPage = m_showAtStartup->GetValue() ? 1 : 0;
}

// The first result wins. One user action can lead here more than once, for example a mouse release
// and an activation event from the same row, and a modal loop must be ended only once. When the
// page is not shown modally, only the return code is set and the window stays as it is.
void CStartPageDlg::EndWith(int result)
{
    if (m_ended)
        return;
    m_ended = true;
    ExchangeData();
    if (IsModal())
        EndModal(result);
    else
        SetReturnCode(result);
}

// Takes a row number, which may be -1 when no row has the focus or may be out of date after a
// deferred call; both are ignored. The path is set before EndWith, so it is ready when ShowModal
// returns.
void CStartPageDlg::OpenRecent(long index)
{
    if (index < 0 || index >= m_recentList->GetItemCount())
        return;
    const size_t entry = static_cast<size_t>(m_recentList->GetItemData(index));
    if (entry >= m_inputs.recentFiles.size())
        return;
    ExchangeData();
    m_chosenFile = m_inputs.recentFiles[entry];
    EndWith(START_PAGE_RECENT);
}

// Space and both Enter keys open the focused row and are consumed here. Other keys are skipped, so
// the list keeps its own arrow-key navigation.
void CStartPageDlg::OnRecentKey(wxListEvent& event)
{
    const int key = event.GetKeyCode();
    if (key != WXK_SPACE && key != WXK_RETURN && key != WXK_NUMPAD_ENTER) {
        event.Skip();
        return;
    }
    OpenRecent(m_recentList->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_FOCUSED));
}

// A single click opens a file. The call is deferred until the list has finished with the mouse
// event, because OpenRecent ends the dialog; the flag test ignores clicks that miss an item.
void CStartPageDlg::OnRecentMouseUp(wxMouseEvent& event)
{
    event.Skip();
    int flags = 0;
    const long index = m_recentList->HitTest(event.GetPosition(), flags);
    if (index >= 0 && (flags & wxLIST_HITTEST_ONITEM))
        CallAfter([this, index] { OpenRecent(index); });
}

// The arrow points down while the list is visible, matching the state that BuildControls and
// FillRecentList leave. The sizer passes over hidden windows, so the panel has to be laid out
// again after each change.
void CStartPageDlg::ToggleRecentList()
{
    const bool show = !m_recentList->IsShown();
    m_recentList->Show(show);
    m_recentButton->SetBitmap(wxArtProvider::GetBitmap(show ? wxART_GO_DOWN : wxART_GO_FORWARD, wxART_BUTTON));
    m_recentList->GetParent()->Layout();
}

void CStartPageDlg::PlayIntro()
{
    // Also the first run's request: without the intro video no player starts.
    if (playVideo && FileExists(GetIntroVideoFile()))
        playVideo(GetIntroVideoFile());
}

// The event's position is relative to the window that draws the rows, while HitTest expects the
// control's own coordinates. Where the two are different windows the point is converted by way of
// the screen. Activation is deferred because a script row ends the dialog.
void CStartPageDlg::OnSamplesMouseUp(wxMouseEvent& event)
{
    event.Skip();
    wxDataViewItem item;
    wxDataViewColumn* column = nullptr;
    m_samples->HitTest(m_samples->GetMainWindow() == m_samples ? event.GetPosition()
                                                               : m_samples->ScreenToClient(
                                                                     m_samples->GetMainWindow()->ClientToScreen(
                                                                         event.GetPosition())),
                       item, column);
    if (item.IsOk())
        CallAfter([this, item] { ActivateSample(item); });
}

// Groups fold or unfold, videos and links leave the page open, and a script closes it.
void CStartPageDlg::ActivateSample(const wxDataViewItem& item)
{
    switch (GetSampleKind(item)) {
    case SAMPLE_GROUP:
        if (m_samples->IsExpanded(item))
            m_samples->Collapse(item);
        else
            m_samples->Expand(item);
        break;
    case SAMPLE_VIDEO:
        if (playVideo)
            playVideo(GetSamplePath(item));
        break;
    case SAMPLE_SCRIPT:
        ExchangeData();
        m_chosenFile = GetSamplePath(item);
        // Scripts share the result of the recent files, so the caller treats the chosen path the
        // same way for both.
        EndWith(START_PAGE_RECENT);
        break;
    case SAMPLE_LINK:
        if (openUrl && !GetSamplePath(item).empty())
            openUrl(GetSamplePath(item));
        break;
    default:
        break;
    }
}

void CStartPageDlg::OnBannerPaint(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(m_banner);
    // The picture leaves part of the panel uncovered, and with wxBG_STYLE_PAINT nothing else
    // erases the background.
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    // Inset from the panel's left and top edges, as high as the rest of the panel,
    // as wide as the picture's proportions allow.
    const wxRect client = m_banner->GetClientRect();
    const int inset = ScaleByDpi(5);
    // GetBottom names the last row inside the rectangle, hence the + 1. A client area 73 high
    // starting at 0, with an inset of 5, leaves 72 + 1 - 5 = 68.
    const int height = client.GetBottom() + 1 - (client.y + inset);
    if (height <= 0)
        return;
    constexpr int kPictureWidth = 480;
    constexpr int kPictureHeight = 90;
    // Scales 480 x 90 to the height, adding half the divisor to round to nearest: for 68 it is
    // (32640 + 45) / 90 = 363.
    const int width = static_cast<int>((static_cast<long long>(kPictureWidth) * height + kPictureHeight / 2) / kPictureHeight);
    // The picture is kept between paints. Its width follows from its height, so comparing heights
    // is enough to tell when it must be drawn again.
    if (!m_picture.IsOk() || m_picture.GetHeight() != height)
        m_picture = wxBitmap(DrawStartPageBanner(wxSize(width, height)));
    dc.DrawBitmap(m_picture, client.x + inset, client.y + inset);
}

// ---------------------------------------------------------------- start-up wiring

void InstallStartupWindowParts()
{
    // The functions stored here run later and read the options and the application object at that
    // time, so they give the values current when asked rather than those at installation.
    MRUListContext context;
    // The program's application object; other hosts (tests, tools) have none of its lists.
    const auto app = [] { return dynamic_cast<CQuilletApp*>(wxTheApp); };
    context.opticalDriveCount = [app] { return app() ? std::max(0, app()->GetCdDriveCount()) : 0; };
    context.captureDeviceNames = [] {
        std::vector<wxString> names;
        for (const CDeviceInfo& device : GetAppOptions().CaptureDevices)
            names.push_back(device.m_strFriendlyName);
        return names;
    };
    context.bookBackPlaceholders = [app] { return app() ? app()->GetPlaceholderFolders() : std::vector<wxString>{}; };
    context.loadBookBackPlaceholders = [app] {
        if (app())
            app()->LoadPlaceholderFolders();
    };
    context.bookBacksParentFolder = [] {
        wxString folder = GetAppOptions().BookBacksParentFolder;
        AddTrailingBackslash(folder);
        return folder;
    };
    InstallRecentListServices(std::move(context));
    InstallUserDataFolderCheck();

    GetAppServices().RunStartPage = [](wxWindow* parent, int& result, wxString& chosenPath) {
        // Once the start-up dialogs are closed, a request is answered as if the user had closed
        // the page, without building it; chosenPath is left untouched.
        if (AreStartupDialogsClosed()) {
            result = START_PAGE_RESULT_CLOSE;
            return ServiceStatus::Done;
        }
        StartPageInputs inputs;
        // Without a document manager or a file history the recent list simply stays empty.
        if (wxDocManager* manager = wxDocManager::GetDocumentManager(); manager && manager->GetFileHistory()) {
            const wxFileHistory* history = manager->GetFileHistory();
            for (size_t i = 0; i < history->GetCount(); ++i)
                inputs.recentFiles.push_back(history->GetHistoryFile(i));
        }
        inputs.userDataFolder = GetAppOptions().MyCantaFolder;
        // The dialog appends relative paths directly to this folder, so the separator has to be
        // there.
        AddTrailingBackslash(inputs.userDataFolder);
        CStartPageDlg dialog(parent, inputs);
        result = dialog.ShowModal();
        chosenPath = dialog.GetChosenFile();
        return ServiceStatus::Done;
    };
}

// The flag is set first, so that a page requested while the open ones are ending is not shown.
// Only modal dialogs are ended, since EndModal needs a running modal loop. The start page object
// itself goes when its ShowModal returns to RunStartPage.
void CloseStartupDialogs()
{
    SetStartupDialogsClosed(true);
    for (wxWindow* window : wxTopLevelWindows) {
        if (auto* start = dynamic_cast<CStartPageDlg*>(window); start && start->IsModal())
            start->EndWith(START_PAGE_RESULT_CLOSE);
        else if (auto* folder = dynamic_cast<CChangeMyCantaDialog*>(window); folder && folder->IsModal())
            folder->EndModal(wxID_CANCEL);
    }
}
