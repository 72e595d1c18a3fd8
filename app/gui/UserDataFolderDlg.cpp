/*
 * Lets the user pick the folder that holds the program's data, and prepares such a folder on disk.
 * The dialog scans each candidate folder into a contents record, shows it as a list row, and takes
 * further folders from a browse button. On acceptance it keeps a copy of the chosen record for the
 * caller. The start-up check shows this dialog only when the configured folder calls for a choice
 * and start-up dialogs have not been closed. PrepareUserDataFolder works without the dialog: it
 * resolves the folder from the settings and lays out its contents.
 */
#include "app/gui/UserDataFolderDlg.h"

#include "app/AppOptions.h"
#include "app/ApplicationServices.h"
#include "app/ProfileAccess.h"
#include "app/Services.h"
#include "app/gui/GlobalHelpersGui.h"
#include "app/gui/QuilletApp.h"
#include "app/gui/SplashPictures.h"
#include "base/GlobalHelpers.h"
#include "base/Globals.h"
#include "controls/gui/ControlHooks.h"
#include "frame/gui/MediaFileDlgState.h"
#include "model/CueTemplates.h"
#include "platform/Profile.h"
#include "platform/SpecialFolders.h"

#include <wx/button.h>
#include <wx/filename.h>
#include <wx/listctrl.h>
#include <wx/sizer.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/utils.h>

#include <cstdlib>

namespace {
// Falls back to the built-in English text when the string resource comes back empty, so a label or
// question is not left blank.
wxString Text(unsigned id, const char* english)
{
    const wxString text = LoadResString(id);
    return text.empty() ? wxString(english) : text;
}

struct ColumnSpec {
    unsigned id;
    const char* english;
    wxListColumnFormat format;
};
// The order must match the cells of FormatUserDataFolderRow, because AddRow places cells by index.
// The same index reaches CColumnSet::Compare as the sort column, so moving an entry here also
// affects sorting.
const ColumnSpec kColumns[] = {
    {187, "Location", wxLIST_FORMAT_LEFT},
    {51940, "Song Library", wxLIST_FORMAT_CENTRE},
    {1360, "Song Library Backup files", wxLIST_FORMAT_CENTRE},
    {8972, "Bible Libraries", wxLIST_FORMAT_CENTRE},
    {39910, "Bible BookBacks", wxLIST_FORMAT_CENTRE},
    {131, "Cue Templates", wxLIST_FORMAT_CENTRE},
    {142, "Spelling Library Files", wxLIST_FORMAT_CENTRE},
    {143, "User Data Files", wxLIST_FORMAT_CENTRE},
    {8973, "Notes", wxLIST_FORMAT_LEFT},
};
} // namespace

CChangeMyCantaDialog::CChangeMyCantaDialog(wxWindow* parent, const wxString& currentFolder,
                                           const wxString& defaultFolder, const std::vector<MountedVolume>& volumes)
    : COwnerPlaced(parent, IDD, LoadResString(63797), wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER)
{
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    auto* prompt = new wxStaticText(this, IDC_PROMPT,
                                    Text(39911, "Please choose a necessary folder from the list below or use browse button."));
    // A width of 0 leaves the character width to the font; only the pixel height is set.
    prompt->SetFont(wxFont(wxFontInfo(wxSize(0, ScaleByDpi(17))).FaceName("Arial")));
    sizer->Add(prompt, wxSizerFlags().Expand().Border(wxALL, FromDIP(8)));

    m_list = new wxListCtrl(this, IDC_FOLDER_LIST, wxDefaultPosition, FromDIP(wxSize(1100, 200)),
                            wxLC_REPORT | wxLC_SINGLE_SEL | wxLC_HRULES | wxLC_VRULES | wxBORDER_THEME);
    // The widths add up to 180 + 8 * 100 = 980, which fits the list's initial width of 1100
    // without horizontal scrolling.
    for (size_t i = 0; i < std::size(kColumns); ++i)
        m_list->InsertColumn(static_cast<long>(i), Text(kColumns[i].id, kColumns[i].english), kColumns[i].format,
                             FromDIP(i == 0 ? 180 : 100));
    sizer->Add(m_list, wxSizerFlags(1).Expand().Border(wxLEFT | wxRIGHT, FromDIP(8)));
    sizer->Add(new wxStaticLine(this, IDC_SEPARATOR), wxSizerFlags().Expand().Border(wxALL, FromDIP(8)));

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    auto* browse = new wxButton(this, IDC_BROWSE, LoadResString(63798));
    m_select = new wxButton(this, wxID_OK, LoadResString(63799));
    auto* cancel = new wxButton(this, wxID_CANCEL, LoadResString(42765));
    buttons->Add(browse);
    buttons->AddStretchSpacer();
    buttons->Add(m_select, wxSizerFlags().Border(wxRIGHT, FromDIP(8)));
    buttons->Add(cancel);
    sizer->Add(buttons, wxSizerFlags().Expand().Border(wxLEFT | wxRIGHT | wxBOTTOM, FromDIP(8)));
    SetSizerAndFit(sizer);
    m_select->SetDefault();

    // Held in a replaceable function so that the folder can come from elsewhere than the system
    // browser. An empty string means that nothing was picked.
    browseFolder = [this] {
        CFolderBrowser browser(nullptr);
        browser.m_strTitle = Text(60155, "Please select a new location: ");
        return browser.Browse() == 1 ? browser.m_strPath : wxString();
    };
    browse->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnBrowse(); });
    // The handler does not skip the event, so wxDialog's own OK handling does not close the
    // window; OnSelect decides whether it closes.
    m_select->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnSelect(); });
    m_list->Bind(wxEVT_LIST_ITEM_SELECTED, [this](wxListEvent&) { UpdateSelectButton(); });
    m_list->Bind(wxEVT_LIST_ITEM_DESELECTED, [this](wxListEvent&) { UpdateSelectButton(); });
    m_list->Bind(wxEVT_LIST_ITEM_ACTIVATED, [this](wxListEvent&) { OnSelect(); });
    m_list->Bind(wxEVT_LIST_COL_CLICK, [this](wxListEvent& event) { SortByColumn(event.GetColumn()); });

    // Must come after the list and the select button exist, since filling uses both.
    FillList(currentFolder, defaultFolder, volumes);
    CentreOnParent();
}

CChangeMyCantaDialog::~CChangeMyCantaDialog() = default;

void CChangeMyCantaDialog::FillList(const wxString& currentFolder, const wxString& defaultFolder,
                                    const std::vector<MountedVolume>& volumes)
{
    wxBusyCursor wait;
    for (const UserDataFolderCandidate& candidate : ListUserDataFolderCandidates(currentFolder, defaultFolder, volumes))
        AddFolder(candidate.path, candidate.status);
    if (m_list->GetItemCount() > 0)
        SelectRow(0);
    // Needed for an empty list, where SelectRow is not called and the button would otherwise stay
    // enabled.
    UpdateSelectButton();
}

void CChangeMyCantaDialog::AddFolder(const wxString& folder, const wxString& status)
{
    auto contents = std::make_unique<CMyCantaContents>();
    contents->Scan(folder);
    contents->Notes = status;
    AddRow(std::move(contents));
}

// Each list item carries a raw pointer to its record while m_rows owns it. The records live on the
// heap, so the pointers stay valid when the vector grows. After a sort, a row number no longer
// matches an index in m_rows.
void CChangeMyCantaDialog::AddRow(std::unique_ptr<CMyCantaContents> contents)
{
    const std::vector<wxString> cells = FormatUserDataFolderRow(*contents);
    const long row = m_list->InsertItem(m_list->GetItemCount(), cells[0]);
    for (size_t column = 1; column < cells.size(); ++column)
        m_list->SetItem(row, static_cast<int>(column), cells[column]);
    m_list->SetItemPtrData(row, reinterpret_cast<wxUIntPtr>(contents.get()));
    m_rows.push_back(std::move(contents));
}

// Goes through the item data rather than m_rows, so it is right in any sort order. The row must
// exist.
const CMyCantaContents& CChangeMyCantaDialog::GetRow(long row) const
{
    return *reinterpret_cast<const CMyCantaContents*>(m_list->GetItemData(row));
}

void CChangeMyCantaDialog::SelectRow(long row)
{
    m_list->SetItemState(row, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                         wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
    m_list->EnsureVisible(row);
    UpdateSelectButton();
}

void CChangeMyCantaDialog::UpdateSelectButton()
{
    m_select->Enable(m_list->GetSelectedItemCount() > 0);
}

void CChangeMyCantaDialog::SortByColumn(int column)
{
    // A click on the same column flips the order between 0 and 1; another column starts again at
    // 0.
    m_sortOrder = column == m_sortColumn ? 1 - m_sortOrder : 0;
    m_sortColumn = column;
    // Packs both values into the one number the sort callback receives: order in the upper bits,
    // column in the lower 16. Column 3 gives 3 in order 0 and 65536 + 3 = 65539 in order 1.
    const long key = (static_cast<long>(m_sortOrder) << 16) | column;
    m_list->SortItems(
        [](wxIntPtr a, wxIntPtr b, wxIntPtr data) {
            return CColumnSet::Compare(*reinterpret_cast<const CMyCantaContents*>(a),
                                       *reinterpret_cast<const CMyCantaContents*>(b), static_cast<long>(data));
        },
        key);
}

void CChangeMyCantaDialog::OnBrowse()
{
    wxString path = browseFolder ? browseFolder() : wxString();
    if (path.empty())
        return;
    // Done before the name check and the duplicate search, so both see the path with its trailing
    // separator.
    AddTrailingBackslash(path);
    if (!IsUserDataFolderName(path)) {
        ShowMessageBox(Text(41745, "It is impossible to use a folder with a different name as My Canta."),
                       MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    if (IsFolderReadOnly(path) &&
        ShowMessageBox(Text(41791, "This folder is read-only. Continue anyway?"), MB_OKCANCEL | MB_ICONQUESTION) != IDOK)
        return;
    // A folder already listed is selected instead of added twice; the comparison ignores case.
    for (long row = 0; row < m_list->GetItemCount(); ++row) {
        if (GetRow(row).Path.IsSameAs(path, false)) {
            SelectRow(row);
            return;
        }
    }
    AddFolder(path, wxString());
    // AddRow appends at the end, so the new folder is the last row even if the list was sorted
    // before.
    SelectRow(m_list->GetItemCount() - 1);
}

// Also reached by activating a row, so it checks the selection itself instead of relying on the
// button's state. Declining the question about missing components leaves the dialog open.
void CChangeMyCantaDialog::OnSelect()
{
    const long row = m_list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
    if (row < 0)
        return;
    const CMyCantaContents& contents = GetRow(row);
    if (!contents.IsComplete() &&
        ShowMessageBox(Text(32960, "Some components are missing and so this folder cannot be used as a My Canta "
                                   "folder. Continue anyway?"),
                       MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    // Copied, so the result does not depend on the list's records.
    m_chosen = contents;
    EndModal(wxID_OK);
}

namespace {
bool g_startupDialogsClosed = false;
}

// Only stores the flag, which is read before the dialog is shown; setting it does not end a dialog
// already on screen.
void SetStartupDialogsClosed(bool closed) { g_startupDialogsClosed = closed; }
bool AreStartupDialogsClosed() { return g_startupDialogsClosed; }

void InstallUserDataFolderCheck()
{
    // The options are fetched and the folder scanned when the check runs, not when it is
    // installed. Cancelling leaves the options as they are, and the service still reports Done.
    GetAppServices().CheckUserDataFolder = [] {
        CAppOptions& options = GetAppOptions();
        CMyCantaContents contents;
        contents.Scan(options.MyCantaFolder);
        if (AreStartupDialogsClosed() || !UserDataFolderNeedsChoice(contents, wxGetKeyState(WXK_SHIFT)))
            return ServiceStatus::Done;
        // The cast gives null when the application object is of another class, and the splash step
        // is then skipped.
        if (auto* app = dynamic_cast<CQuilletApp*>(wxTheApp))
            app->HideSplash();
        CChangeMyCantaDialog dialog(nullptr, options.MyCantaFolder, GetDefaultUserDataFolder(), ListMountedVolumes());
        if (dialog.ShowModal() == wxID_OK)
            ApplyUserDataFolder(options, dialog.GetChosen(), SongLibraryPath);
        return ServiceStatus::Done;
    };
}

// Returns false when no folder is known or the layout fails. The error pointer may be null when no
// folder is found.
bool PrepareUserDataFolder(wxString* error)
{
    // The folder the settings name, else the default one.
    wxString folder = GetDefaultUserDataFolder();
    const wxString settings = GetSettingsIniPath();
    if (!settings.empty()) {
        CProfileFile file(settings);
        // The default folder is passed as the fallback, so it stays in force when the settings
        // have no such entry.
        folder = file.GetString("Options", "MyCantaFolder", folder);
    }
    if (folder.empty()) {
        if (error)
            *error = "The user data folder cannot be found.";
        return false;
    }
    UserDataLayoutSteps steps;
    steps.writePictures = &WriteBuiltInPictures;
    // Only a negative result counts as failure; 0 passes.
    steps.writeTemplates = [](const wxString& userFolder) { return WriteDefaultTemplates(userFolder) >= 0; };
    const wxString converter = GetProgramFolder() + "/sword2bible";
    // Without an executable converter beside the program, swordConverter keeps its initial value
    // and the layout still runs.
    if (wxFileName::IsFileExecutable(converter))
        steps.swordConverter = converter;
    // The whole Bible takes seconds to convert; test runs, which lay out many folders,
    // name a book or two here and still get a complete folder.
    if (const char* books = std::getenv("CANTIVO_PREPARE_BIBLE_BOOKS"))
        steps.bibleBooks = wxString::FromUTF8(books);
    if (!LayOutUserDataFolder(folder, steps, error))
        return false;
    // The media open dialog keeps its state only in files that exist: a new folder gets
    // them empty, and one the user deletes stays deleted.
    CreateMediaDialogStateFiles(GetUserSettingsFolder(folder.EndsWith("/") ? folder : folder + "/"));
    return true;
}
