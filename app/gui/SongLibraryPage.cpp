/*
 * Runs the settings page for the song library, its backups, search fields and online services, and
 * carries out folder requests for the Bible page it works with. Init loads the controls from the
 * working options; handlers then change those options, m_libraryPath and m_versions, and OnApply
 * collects the rest from the controls and updates the live program. A newly chosen library file is
 * only remembered until OnApply has SwitchSongLibrary open it. SetOptions must come before Init,
 * which reads the options at once.
 */
#include "app/gui/SongLibraryPage.h"

#include "app/AppOptions.h"
#include "app/ProfileAccess.h"
#include "app/SettingsRules.h"
#include "app/gui/BibleLibraryPage.h"
#include "app/gui/SettingsDlg.h"
#include "app/gui/SettingsStrings.h"
#include "app/gui/WiringSynchora.h"
#include "base/CommandIds.h"
#include "base/GlobalHelpers.h"
#include "base/Globals.h"
#include "controls/ControlRules.h"
#include "library/SongLibrary.h"
#include "library/SongLibrarySchema.h"
#include "online/PCOSettings.h"
#include "online/gui/PCOSettingsDialog.h"
#include "online/gui/SongDeckUpdatesDialog.h"
#include "online/gui/SynchoraSettingsDlg.h"
#include "online/gui/TeamlyreSettingsDlg.h"
#include "platform/AtomicFile.h"
#include "platform/MessageBox.h"
#include "platform/Profile.h"

#include <wx/artprov.h>
#include <wx/bmpbuttn.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/filename.h>
#include <wx/listctrl.h>
#include <wx/sizer.h>
#include <wx/spinbutt.h>
#include <wx/stattext.h>
#include <wx/statbox.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

namespace {
// A row's position here is also its index in SearchFields, so reordering the texts alone would
// change what the stored checks mean.
constexpr std::array<unsigned, kSearchFieldRows> kSearchRowTexts{IDS_SEARCH_TITLE, IDS_SEARCH_LYRICS,
                                                                 IDS_SEARCH_AUTHOR, IDS_SEARCH_COPYRIGHT,
                                                                 IDS_SEARCH_SONG_ID, IDS_SEARCH_CCLI,
                                                                 IDS_SEARCH_HYMNAL};
// Must stay in the order of OptionRowFields, because only the row number links a text to its
// switch: row 0 is the library lock, row 1 the backup warning.
constexpr std::array<unsigned, kLibraryOptionRows> kOptionRowTexts{IDS_LOCK_LIBRARY, IDS_WARN_BACKUP_DISABLED,
                                                                   IDS_WIZARD_FOR_NEW_SONGS, IDS_WIZARD_INTRO};

// The four switches of the options list, by row.
std::array<int*, kLibraryOptionRows> OptionRowFields(CAppOptions& options)
{
    return {&options.LockSongLibrary, &options.WarnIfLibBackupDisable, &options.UseWizardForNewSongs,
            &options.ShowSongWizardIntroduction};
}

wxListCtrl* MakeCheckList(wxWindow* parent, int id, const wxString& title, int height)
{
    auto* list = new wxListCtrl(parent, SettingsControlId(id), wxDefaultPosition, wxSize(-1, height),
                                wxLC_REPORT | wxLC_SINGLE_SEL | wxLC_HRULES | wxLC_VRULES);
    list->EnableCheckBoxes();
    list->AppendColumn(title);
    return list;
}

wxStaticText* MakeInfoText(wxWindow* parent, int id, unsigned stringId, int width)
{
    auto* text = new wxStaticText(parent, SettingsControlId(id), LoadResString(stringId));
    text->SetForegroundColour(*wxBLUE);
    text->Wrap(width);
    return text;
}

wxButton* MakeBrowseButton(wxWindow* parent, int id)
{
    return new wxButton(parent, SettingsControlId(id), "...", wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);
}

// Marks the controls as being loaded for the length of a block.
class LoadingScope {
public:
    // Remembers the earlier value instead of assuming false, so that a scope inside another does
    // not end the outer one's loading state. Copying is barred because a copy would restore the
    // flag a second time.
    explicit LoadingScope(bool& flag) : m_flag(flag), m_was(flag) { m_flag = true; }
    ~LoadingScope() { m_flag = m_was; }
    LoadingScope(const LoadingScope&) = delete;
    LoadingScope& operator=(const LoadingScope&) = delete;

private:
    bool& m_flag;
    bool m_was;
};

bool IsExistingFolder(const wxString& folder)
{
    return !folder.empty() && wxFileName::DirExists(folder);
}

bool IsExistingFile(const wxString& path)
{
    return !path.empty() && wxFileName::FileExists(path);
}
} // namespace

// Copies the published Bible versions, if there are any, so that changes stay with this page until
// OnApply publishes them. The options are not set yet, so the controls are only built here and get
// their values in Init.
CPageSettingsText::CPageSettingsText(wxWindow* parent, CPageSettingsBibles& bibles)
    : CSettingsPage(IDD_SONG_LIBRARY_PAGE, parent), m_bibles(bibles)
{
    if (const auto versions = GetBibleVersions())
        m_versions = *versions;
    BuildControls();
}

// Must not read m_options directly, as it is still null when the constructor calls this; the
// handlers read it only when an event arrives.
void CPageSettingsText::BuildControls()
{
    const int gap = FromDIP(5);
    const int wrap = FromDIP(250);

    // Library, licence and backup at the left.
    auto* library = new wxFlexGridSizer(3, gap, gap);
    library->AddGrowableCol(1);
    m_path = new wxTextCtrl(this, SettingsControlId(IDC_SONGS_LIBRARY));
    auto* pathBrowse = MakeBrowseButton(this, IDC_SONGS_LIBRARY_BROWSE);
    pathBrowse->SetToolTip(LoadResString(IDS_SELECT_FILE_TIP));
    library->Add(new wxStaticText(this, wxID_ANY, LoadResString(IDS_LABEL_SONG_LIBRARY)), wxSizerFlags().CenterVertical());
    library->Add(m_path, wxSizerFlags().Expand());
    library->Add(pathBrowse);
    m_ccli = new wxTextCtrl(this, SettingsControlId(IDC_SONGS_CCLI));
    library->Add(new wxStaticText(this, wxID_ANY, LoadResString(IDS_LABEL_CCLI)), wxSizerFlags().CenterVertical());
    library->Add(m_ccli, wxSizerFlags().Expand());
    library->AddSpacer(0);

    m_synchronize = new wxChoice(this, SettingsControlId(IDC_SONGS_SYNCHRONIZE));
    // An entry's position is the value stored in Synchronize, so the order is fixed: the second
    // entry is 1.
    for (unsigned id : {IDS_SYNC_MORE_RECENT, IDS_SYNC_LET_ME_CHOOSE, IDS_SYNC_IGNORE})
        m_synchronize->Append(LoadResString(id));

    auto* backup = new wxFlexGridSizer(3, gap, gap);
    backup->AddGrowableCol(1);
    m_backupFolder = new wxTextCtrl(this, SettingsControlId(IDC_SONGS_BACKUP_FOLDER));
    backup->Add(new wxStaticText(this, wxID_ANY, LoadResString(IDS_LABEL_BACKUP_FOLDER)), wxSizerFlags().CenterVertical());
    backup->Add(m_backupFolder, wxSizerFlags().Expand());
    backup->Add(MakeBrowseButton(this, IDC_SONGS_BACKUP_BROWSE));
    auto* countRow = new wxBoxSizer(wxHORIZONTAL);
    m_backupCount = new wxTextCtrl(this, SettingsControlId(IDC_SONGS_BACKUP_COUNT), wxString(), wxDefaultPosition,
                                   FromDIP(wxSize(40, -1)));
    m_backupSpin = new wxSpinButton(this, SettingsControlId(IDC_SONGS_BACKUP_SPIN), wxDefaultPosition, wxDefaultSize,
                                    wxSP_VERTICAL | wxSP_ARROW_KEYS);
    m_backupSpin->SetRange(kMinBackupVersions, kMaxBackupVersions);
    countRow->Add(m_backupCount, wxSizerFlags().CenterVertical());
    countRow->Add(m_backupSpin, wxSizerFlags().CenterVertical());
    m_autoBackup = new wxCheckBox(this, SettingsControlId(IDC_SONGS_AUTO_BACKUP), LoadResString(IDS_LABEL_AUTO_BACKUP));
    countRow->Add(m_autoBackup, wxSizerFlags().CenterVertical().Border(wxLEFT, gap * 2));
    backup->Add(new wxStaticText(this, wxID_ANY, LoadResString(IDS_LABEL_BACKUP_COUNT)), wxSizerFlags().CenterVertical());
    backup->Add(countRow);
    backup->AddSpacer(0);
    auto* restore = new wxButton(this, SettingsControlId(IDC_SONGS_RESTORE), LoadResString(IDS_LABEL_RESTORE_LIBRARY));
    auto* compact = new wxButton(this, SettingsControlId(IDC_SONGS_COMPACT), LoadResString(IDC_SONGS_COMPACT));
    auto* libraryButtons = new wxBoxSizer(wxHORIZONTAL);
    libraryButtons->Add(restore);
    libraryButtons->Add(compact, wxSizerFlags().Border(wxLEFT, gap));

    auto* left = new wxBoxSizer(wxVERTICAL);
    left->Add(library, wxSizerFlags().Expand());
    left->Add(new wxStaticText(this, wxID_ANY, LoadResString(IDS_LABEL_SONG_SYNC)), wxSizerFlags().Border(wxTOP, gap * 2));
    left->Add(m_synchronize, wxSizerFlags().Expand().Border(wxTOP, gap));
    left->Add(MakeInfoText(this, IDC_SONGS_SYNC_INFO, IDS_SONG_SYNC_INFO, wrap), wxSizerFlags().Border(wxTOP, gap));
    left->Add(backup, wxSizerFlags().Expand().Border(wxTOP, gap * 2));
    left->Add(libraryButtons, wxSizerFlags().Border(wxTOP, gap));
    left->Add(MakeInfoText(this, IDC_SONGS_BACKUP_INFO, IDS_BACKUP_INFO, wrap), wxSizerFlags().Border(wxTOP, gap));

    // Search fields, switches and the outside services at the right.
    m_searchFields = MakeCheckList(this, IDC_SONGS_SEARCH_FIELDS, LoadResString(IDS_TYPES_COLUMN), FromDIP(200));
    for (size_t row = 0; row < kSearchRowTexts.size(); ++row)
        m_searchFields->InsertItem(static_cast<long>(row), LoadResString(kSearchRowTexts[row]));
    m_libraryOptions = MakeCheckList(this, IDC_SONGS_OPTIONS, LoadResString(IDS_TYPES_COLUMN), FromDIP(128));
    for (size_t row = 0; row < kOptionRowTexts.size(); ++row)
        m_libraryOptions->InsertItem(static_cast<long>(row), LoadResString(kOptionRowTexts[row]));
    // The one column fills the list.
    for (wxListCtrl* list : {m_searchFields, m_libraryOptions}) {
        list->SetColumnWidth(0, FromDIP(200));
        list->Bind(wxEVT_SIZE, [list](wxSizeEvent& event) {
            // A client width of 181 gives a column of 180. The floor of 40 also covers an empty
            // client area, where 0 - 1 would be -1, which wxListCtrl takes as wxLIST_AUTOSIZE.
            list->SetColumnWidth(0, std::max(list->GetClientSize().GetWidth() - 1, 40));
            event.Skip();
        });
    }

    auto* services = new wxGridSizer(2, gap, gap);
    for (auto [id, text] : {std::pair{IDC_SONGS_SYNC_SERVICE, IDS_LABEL_SYNC_SERVICE},
                            std::pair{IDC_SONGS_PLANNING_SERVICE, IDS_LABEL_PLANNING_SERVICE},
                            std::pair{IDC_SONGS_SONG_SERVICE, IDS_LABEL_SONG_SERVICE},
                            std::pair{IDC_SONGS_PLANNING_CENTER, IDS_LABEL_PLANNING_CENTER}}) {
        // Each service whose settings are part of the program gets its button enabled below.
        auto* button = new wxButton(this, SettingsControlId(id), LoadResString(text));
        button->Disable();
        services->Add(button, wxSizerFlags().Expand());
    }
    if (wxWindow* planning = FindWindow(SettingsControlId(IDC_SONGS_PLANNING_SERVICE))) {
        planning->Enable();
        planning->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { ShowTeamlyreSettingsDialog(this); });
    }
    // A hook that is empty now leaves its button disabled, so the hooks must be filled before the
    // page is made. The click handlers test again because they read the hooks at the time of the
    // click.
    restore->Enable(static_cast<bool>(GetSettingsHooks().restoreSongLibrary));
    compact->Enable(static_cast<bool>(GetSettingsHooks().compactSongLibrary));
    // SongSelect's settings and Planning Center Online's settings.
    if (auto* syncService = FindWindow(SettingsControlId(IDC_SONGS_SYNC_SERVICE))) {
        syncService->Enable();
        syncService->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnSyncServiceSettings(true); });
    }
    if (auto* songService = FindWindow(SettingsControlId(IDC_SONGS_SONG_SERVICE))) {
        songService->Enable();
        songService->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
            CLoginPasswordDlg dialog(CLoginPasswordDlg::IDD_SONGSELECT_SETTINGS, this, OnlineServiceWebSite(0));
            dialog.ShowModal();
        });
    }
    if (auto* planningCenter = FindWindow(SettingsControlId(IDC_SONGS_PLANNING_CENTER))) {
        planningCenter->Enable();
        planningCenter->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
            CPCOSettingsDialog dialog(this);
            dialog.ShowModal();
        });
    }

    auto* right = new wxBoxSizer(wxVERTICAL);
    right->Add(new wxStaticText(this, wxID_ANY, LoadResString(IDS_LABEL_SEARCH_FIELDS)));
    right->Add(m_searchFields, wxSizerFlags().Expand().Border(wxTOP, gap));
    right->Add(MakeInfoText(this, IDC_SONGS_SEARCH_INFO, IDS_SEARCH_INFO, wrap), wxSizerFlags().Border(wxTOP, gap));
    right->Add(new wxStaticText(this, wxID_ANY, LoadResString(IDS_LABEL_LIBRARY_OPTIONS)),
               wxSizerFlags().Border(wxTOP, gap * 2));
    right->Add(m_libraryOptions, wxSizerFlags().Expand().Border(wxTOP, gap));
    right->Add(services, wxSizerFlags().Expand().Border(wxTOP, gap * 2));
    // The sync settings' own picture button; unlike the sync service's button it leaves
    // Apply as it is.
    auto* syncSettings = new wxBitmapButton(this, SettingsControlId(IDC_SONGS_SYNC_SETTINGS),
                                            wxArtProvider::GetBitmapBundle(wxART_EXECUTABLE_FILE, wxART_BUTTON));
    syncSettings->SetToolTip(LoadResString(IDS_OPEN_SYNC_SETTINGS_TIP));
    syncSettings->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnSyncServiceSettings(false); });
    right->Add(syncSettings, wxSizerFlags().Border(wxTOP, gap));

    auto* sizer = new wxBoxSizer(wxHORIZONTAL);
    sizer->Add(left, wxSizerFlags(1).Expand().Border(wxALL, gap));
    sizer->Add(right, wxSizerFlags(1).Expand().Border(wxALL, gap));
    SetSizer(sizer);

    pathBrowse->Bind(wxEVT_BUTTON, &CPageSettingsText::OnBrowseLibrary, this);
    Bind(wxEVT_BUTTON, &CPageSettingsText::OnBrowseBackup, this, SettingsControlId(IDC_SONGS_BACKUP_BROWSE));
    restore->Bind(wxEVT_BUTTON, [](wxCommandEvent&) {
        if (GetSettingsHooks().restoreSongLibrary)
            GetSettingsHooks().restoreSongLibrary();
    });
    compact->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        if (GetSettingsHooks().compactSongLibrary)
            GetSettingsHooks().compactSongLibrary(m_libraryPath);
    });
    m_backupFolder->Bind(wxEVT_KILL_FOCUS, &CPageSettingsText::OnBackupFolderLeave, this);
    m_synchronize->Bind(wxEVT_CHOICE, &CPageSettingsText::OnSynchronize, this);
    for (wxTextCtrl* edit : {m_path, m_ccli, m_backupFolder})
        edit->Bind(wxEVT_TEXT, &CPageSettingsText::OnTextChange, this);
    // SetValue raises a text event, unlike ChangeValue, so the handler below runs too. It gives
    // the arrows the position they already have, which raises no spin event, and the exchange ends
    // there.
    m_backupSpin->Bind(wxEVT_SPIN, [this](wxSpinEvent& event) {
        m_backupCount->SetValue(wxString::Format("%d", event.GetPosition()));
    });
    // The arrows step on from a typed count.
    m_backupCount->Bind(wxEVT_TEXT, [this](wxCommandEvent& event) {
        long count = 0;
        // Text that is no number, such as an emptied box, leaves the arrows at their last
        // position; ValidatePage reports it later.
        if (m_backupCount->GetValue().ToLong(&count) && IsBackupVersionCountValid(static_cast<int>(count)))
            m_backupSpin->SetValue(static_cast<int>(count));
        event.Skip();
    });
    m_autoBackup->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { SetModified(true); });
    // Checks set while the controls are loaded are no change of the user's.
    auto searchClick = [this](wxListEvent& event) {
        if (!m_loading)
            SetModified(true);
        event.Skip();
    };
    auto optionClick = [this](wxListEvent& event) {
        if (!m_loading)
            SendPageModified();
        event.Skip();
    };
    m_searchFields->Bind(wxEVT_LIST_ITEM_CHECKED, searchClick);
    m_searchFields->Bind(wxEVT_LIST_ITEM_UNCHECKED, searchClick);
    m_libraryOptions->Bind(wxEVT_LIST_ITEM_CHECKED, optionClick);
    m_libraryOptions->Bind(wxEVT_LIST_ITEM_UNCHECKED, optionClick);
    Bind(EVT_CHOOSE_BIBLE_FOLDER, &CPageSettingsText::OnChooseBibleFolder, this);
    Bind(EVT_CHOOSE_BOOKBACK_FOLDER, &CPageSettingsText::OnChooseBookBackFolder, this);
    Bind(EVT_REFRESH_BIBLE_LIST, &CPageSettingsText::OnRefreshBibles, this);
}

// Needs SetOptions first, since the working options are read without a null test. m_libraryPath
// starts as the library in use, and the versions shown are those the constructor copied.
void CPageSettingsText::Init()
{
    m_bibles.SetOwnerWindow(this);
    m_libraryPath = SongLibraryPath;
    RedisplayBibles();
    LoadControls();
    // The song decks follow the rule shown here while the dialog is open.
    GetAppOptions().Synchronize = m_options->Synchronize;
}

// Shows only the tail of the path, with the longer text in the tip. ChangeValue sends no text
// event, so OnTextChange does not remove the tip, and DiscardEdits clears the modified mark.
// SaveControls relies on that mark to tell a typed path from a loaded one.
void CPageSettingsText::LoadLibraryPathBox()
{
    m_path->ChangeValue(LibraryPathTail(m_libraryPath));
    m_path->DiscardEdits();
    m_path->SetToolTip(CutTooltipText(m_libraryPath));
}

// Call this after code changes SongBackupPath: SaveControls later takes the folder from the box
// and would otherwise put the old text back.
void CPageSettingsText::LoadBackupFolderBox()
{
    m_backupFolder->ChangeValue(m_options->SongBackupPath);
    m_backupFolder->DiscardEdits();
    m_backupFolder->SetToolTip(CutTooltipText(m_options->SongBackupPath));
}

void CPageSettingsText::LoadControls()
{
    const CAppOptions& o = *m_options;
    const LoadingScope loading(m_loading);
    LoadLibraryPathBox();
    m_ccli->ChangeValue(o.CCLI_License);
    // A stored value outside 0 to 2 selects nothing. SaveControls then finds wxNOT_FOUND and
    // leaves the stored value as it is.
    m_synchronize->SetSelection(o.Synchronize >= 0 && o.Synchronize < 3 ? o.Synchronize : wxNOT_FOUND);
    LoadBackupFolderBox();
    m_backupCount->ChangeValue(wxString::Format("%d", o.AutoBackUpSongVersion));
    // A stored count outside the range still appears in the box, but the arrows are not moved to
    // it, and ValidatePage refuses it until it is corrected.
    if (IsBackupVersionCountValid(o.AutoBackUpSongVersion))
        m_backupSpin->SetValue(o.AutoBackUpSongVersion);
    m_autoBackup->SetValue(o.AutoBackUpSongLibraryOnClose != 0);
    SetSearchRows(o.SearchFields, 0, kSearchFieldRows - 1);
    const auto fields = OptionRowFields(*m_options);
    for (int row = 0; row < kLibraryOptionRows; ++row)
        m_libraryOptions->CheckItem(row, *fields[static_cast<size_t>(row)] != 0);
    m_bibles.SetFolders(o.BiblesLibraryFolder, o.BookBacksParentFolder);
}

// Both ends are included, so the whole list is 0 to kSearchFieldRows - 1. The row numbers are not
// checked.
void CPageSettingsText::SetSearchRows(const std::array<int, 8>& fields, int firstRow, int lastRow)
{
    for (int row = firstRow; row <= lastRow; ++row)
        m_searchFields->CheckItem(row, fields[static_cast<size_t>(row)] != 0);
}

// Looks only at the backup count and stores nothing. Spaces around it are dropped, so " 5 " is
// read as 5, while an empty box or "5x" is no integer.
bool CPageSettingsText::ValidatePage()
{
    long count = 0;
    const wxString text = m_backupCount->GetValue().Strip(wxString::both);
    if (!text.ToLong(&count)) {
        ShowMessageBox("Please enter an integer.", MB_ICONEXCLAMATION);
        m_backupCount->SetFocus();
        return false;
    }
    if (!IsBackupVersionCountValid(static_cast<int>(count))) {
        ShowMessageBox(wxString::Format("Please enter an integer between %d and %d.", kMinBackupVersions,
                                        kMaxBackupVersions),
                       MB_ICONEXCLAMATION);
        m_backupCount->SetFocus();
        return false;
    }
    return true;
}

// Moves the typed values into the working options and m_libraryPath. The check comes first, so a
// refused count leaves them untouched. The option switches, search fields and Bible checks are
// left to OnApply.
bool CPageSettingsText::SaveControls()
{
    if (!ValidatePage())
        return false;
    CAppOptions& o = *m_options;
    // The box normally holds only the tail of the path, so unedited text must not be resolved. An
    // untouched box keeps m_libraryPath, which may be a file picked with the browse button.
    if (m_path->IsModified())
        m_libraryPath = ResolveTypedLibraryPath(m_path->GetValue(), SongLibraryPath);
    o.CCLI_License = m_ccli->GetValue();
    if (m_synchronize->GetSelection() != wxNOT_FOUND)
        o.Synchronize = m_synchronize->GetSelection();
    o.SongBackupPath = m_backupFolder->GetValue();
    long count = 0;
    // The result needs no test, because ValidatePage has just converted the same text.
    m_backupCount->GetValue().Strip(wxString::both).ToLong(&count);
    o.AutoBackUpSongVersion = static_cast<int>(count);
    o.AutoBackUpSongLibraryOnClose = m_autoBackup->GetValue() ? 1 : 0;
    const wxString bibleFolder = m_bibles.GetBibleFolderText();
    // Case is ignored, so D:\Bibles typed over d:\bibles does not read the folder again. A real
    // change is stored first, because RefreshLibraryInfo takes the folder from the options, and it
    // replaces the rows before OnApply reads their checks.
    if (!bibleFolder.IsSameAs(o.BiblesLibraryFolder, false)) {
        o.BiblesLibraryFolder = bibleFolder;
        RefreshLibraryInfo();
    }
    o.BookBacksParentFolder = m_bibles.GetBookBackFolderText();
    return true;
}

// The order matters: SaveControls may refuse, so it comes before any other change; the library is
// switched after its path is settled; and differences from the live options are worked out before
// CopyGroups overwrites them. False means the count was refused and this page applied nothing.
bool CPageSettingsText::OnApply()
{
    if (!SaveControls())
        return false;
    CAppOptions& o = *m_options;
    const auto fields = OptionRowFields(o);
    for (int row = 0; row < kLibraryOptionRows; ++row)
        *fields[static_cast<size_t>(row)] = m_libraryOptions->IsItemChecked(row) ? 1 : 0;

    // The versions the user switched off, program-wide and in the settings file.
    for (int row = 0; row < m_bibles.GetRowCount(); ++row) {
        // Rows are matched by path rather than position; one whose path is not in m_versions is
        // skipped.
        const int index = m_versions.FindByPath(m_bibles.GetRowPath(row));
        if (index >= 0)
            m_versions[static_cast<size_t>(index)].available = m_bibles.IsRowChecked(row) ? 1 : 0;
    }
    PublishBibleVersions(m_versions);
    {
        CProfileFile profile(GetSettingsIniPath());
        m_versions.SaveToProfile(profile, "Bibles");
    }

    for (int row = 0; row < kSearchFieldRows; ++row)
        o.SearchFields[static_cast<size_t>(row)] = m_searchFields->IsItemChecked(row) ? 1 : 0;

    CSongLibraryState& library = TheSongLibrary();
    if (ShouldReopenSongLibrary(m_libraryPath, SongLibraryPath, library.SongLibrarySession.IsOpen(),
                                IsExistingFile(m_libraryPath)))
        SwitchSongLibrary();

    CAppOptions& live = GetAppOptions();
    // Compares with the live values before the copy below. The flag is only raised here, not
    // lowered, so a need found by an earlier Apply is kept.
    if (::SongCuesNeedUpdating(m_songCuesNeedUpdating, o.Synchronize, o.LockSongLibrary, live.Synchronize,
                             live.LockSongLibrary))
        m_songCuesNeedUpdating = true;
    // Both answers are taken before CopyGroups, which can make the two sides equal, and are used
    // after it.
    const bool bookBacksChanged =
        o.BookBacksParentFolder != live.BookBacksParentFolder || o.BookbackName != live.BookbackName;
    const bool bibleFolderChanged = o.BiblesLibraryFolder != live.BiblesLibraryFolder;
    // Since live is a reference, the old options must be copied before CopyGroups writes into
    // them; otherwise RestartSynchoraIfChanged would get the same state twice.
    const CAppOptions before(live);
    live.CopyGroups(o, OPTGROUP_TEXT);
    RestartSynchoraIfChanged(before, live);
    if (bibleFolderChanged)
        SetBibleLibraryFolder(o.BiblesLibraryFolder);
    if (bookBacksChanged && GetSettingsHooks().reloadPlaceholderFolders)
        GetSettingsHooks().reloadPlaceholderFolders();
    live.Synchronize = o.Synchronize;
    SetModified(false);
    if (GetSettingsHooks().textSettingsApplied)
        GetSettingsHooks().textSettingsApplied();
    return true;
}

// Tries m_libraryPath as the program's library. The library object gets the new path first; the
// program-wide SongLibraryPath changes only once the session is open. On failure the old path goes
// back, and the old library is opened again only if it was open before. Either way m_libraryPath
// ends as the path in effect.
void CPageSettingsText::SwitchSongLibrary()
{
    CSongLibraryState& library = TheSongLibrary();
    const wxString previous = SongLibraryPath;
    const bool previousOpen = library.SongLibrarySession.IsOpen();
    library.SongLibraryPath = m_libraryPath;
    UpgradeSongLibrarySchema(true);
    if (library.SongLibrarySession.IsOpen()) {
        // An old library is converted into a file beside it, which is the library now.
        SongLibraryPath = library.SongLibraryPath;
        m_libraryPath = SongLibraryPath;
        if (GetSettingsHooks().updateSongEverywhere)
            GetSettingsHooks().updateSongEverywhere();
    } else {
        // The box said why; the program keeps the library it had.
        library.SongLibraryPath = previous;
        if (previousOpen)
            UpgradeSongLibrarySchema(false);
        m_libraryPath = previous;
    }
    LoadLibraryPathBox();
    // Sent after success and failure alike. The event is queued, so the main window does not
    // handle it inside this call, and PostMessageEvent ignores a null window.
    if (GetSettingsHooks().mainWindow)
        PostMessageEvent(GetSettingsHooks().mainWindow(), EVT_SONG_LIBRARY_CHANGED, ID_SONG_LIBRARY_CHANGED_MESSAGE, 2);
}

// Resets the working options and m_libraryPath; the live options wait for Apply. The Bible folder
// is read again because the reset may have changed it, and LoadControls then shows the result.
void CPageSettingsText::RestoreDefaults()
{
    RestoreSongLibraryDefaults(*m_options, m_libraryPath, &IsExistingFolder, &IsExistingFile);
    RefreshLibraryInfo();
    LoadControls();
    // The other search rows show cleared; their fields follow when Apply reads the list.
    const LoadingScope loading(m_loading);
    // Rows 0 and 1, title and lyrics, keep what LoadControls set from the options.
    for (int row = 2; row < kSearchFieldRows; ++row)
        m_searchFields->CheckItem(row, false);
    SetModified(true);
}

// Rebuilds the version list from the folder in the working options. Clearing it first keeps
// entries of an earlier folder from remaining, and checks not yet applied are lost with it. The
// new list reaches the program only through OnApply.
void CPageSettingsText::RefreshLibraryInfo()
{
    wxBusyCursor wait;
    m_versions.clear();
    m_versions.AddFolder(m_options->BiblesLibraryFolder);
    RedisplayBibles();
}

void CPageSettingsText::RedisplayBibles()
{
    m_bibles.ShowVersions(m_versions);
}

// Picks a library file without opening it; that waits for Apply. With no chooser, or when it is
// cancelled, nothing changes. A chosen file inside the backup folder is not taken as
// m_libraryPath. After a choice the box is reloaded, which also discards text typed into it.
void CPageSettingsText::OnBrowseLibrary(wxCommandEvent&)
{
    const auto& choose = GetSettingsHooks().chooseLibraryFile;
    wxString chosen;
    if (!choose || !choose(this, m_libraryPath, chosen))
        return;
    if (!IsInsideBackupFolder(chosen, m_options->SongBackupPath)) {
        m_libraryPath = chosen;
    } else if (!CanReplaceFile(chosen)) {
        // A backup is never used as the library; its contents can be restored instead.
        MessageBoxRequest question;
        question.owner = this;
        question.text = LoadResString(IDS_BACKUP_FILE_QUESTION);
        question.caption = LoadResString(IDS_BACKUP_FILE_CAPTION);
        question.type = MB_YESNO | MB_ICONQUESTION;
        if (PlatformMessageBox(question) == IDYES) {
            if (GetSettingsHooks().restoreSongLibrary)
                GetSettingsHooks().restoreSongLibrary();
            m_libraryPath = SongLibraryPath;
        }
    }
    LoadLibraryPathBox();
    SetModified(true);
}

void CPageSettingsText::OnBrowseBackup(wxCommandEvent&)
{
    const auto& choose = GetSettingsHooks().chooseFolder;
    wxString chosen;
    if (!choose || !choose(this, m_options->SongBackupPath, chosen))
        return;
    // Stored before the box is loaded, because LoadBackupFolderBox reads the folder from the
    // options.
    m_options->SongBackupPath = chosen;
    LoadBackupFolderBox();
    SetModified(true);
}

// An emptied box falls back to the default folder, worked out from the live options'
// MyCantaFolder, and shows it at once.
void CPageSettingsText::OnBackupFolderLeave(wxFocusEvent& event)
{
    if (m_backupFolder->GetValue().empty()) {
        m_options->SongBackupPath = DefaultSongBackupFolder(GetAppOptions().MyCantaFolder);
        LoadBackupFolderBox();
    }
    // The edit control needs the focus event for its own work, so it must be passed on.
    event.Skip();
}

// The sync service button passes true and the picture button false. Cancelling changes nothing;
// otherwise the page is marked as modified, and enableApply decides whether SendPageModified is
// called as well.
void CPageSettingsText::OnSyncServiceSettings(bool enableApply)
{
    // The edited settings stay in the page's copy; they reach the service on Apply or OK.
    if (!ShowSynchoraSettingsDialog(this, *m_options, false))
        return;
    SetModified(true);
    if (enableApply)
        SendPageModified();
}

// Position equals value, so picking the third entry stores 2. Only the working options change
// here; the live rule follows in OnApply.
void CPageSettingsText::OnSynchronize(wxCommandEvent& event)
{
    m_options->Synchronize = event.GetSelection();
    SendPageModified();
}

// Runs for the user's edits but not when the boxes are loaded, because loading uses ChangeValue,
// which sends no text event.
void CPageSettingsText::OnTextChange(wxCommandEvent& event)
{
    auto* edit = dynamic_cast<wxTextCtrl*>(event.GetEventObject());
    if (edit) {
        // SaveControls asks the path box whether it is modified; this makes the answer true after
        // an edit.
        edit->MarkDirty();
        // The tip showed the whole path as it was loaded.
        if (edit == m_path || edit == m_backupFolder)
            edit->UnsetToolTip();
    }
    SendPageModified();
}

// Done here because this page holds the version list. The folder goes into the options before
// RefreshLibraryInfo reads it there, and into the Bible page's box, so that SaveControls later
// finds the two equal and does not read the folder again.
void CPageSettingsText::OnChooseBibleFolder(wxCommandEvent&)
{
    const auto& choose = GetSettingsHooks().chooseFolder;
    wxString chosen;
    if (!choose || !choose(this, m_options->BiblesLibraryFolder, chosen))
        return;
    wxBusyCursor wait;
    m_options->BiblesLibraryFolder = chosen;
    m_bibles.SetBibleFolderText(chosen);
    RefreshLibraryInfo();
    SetModified(true);
}

// Both the option and the box are set, because SaveControls takes the folder from the box. Reading
// the placeholder folders again is left to OnApply.
void CPageSettingsText::OnChooseBookBackFolder(wxCommandEvent&)
{
    const auto& choose = GetSettingsHooks().chooseFolder;
    wxString chosen;
    if (!choose || !choose(this, m_options->BookBacksParentFolder, chosen))
        return;
    m_options->BookBacksParentFolder = chosen;
    m_bibles.SetBookBackFolderText(chosen);
    SetModified(true);
}

// Reads the folder stored in the working options, not text still being typed into the Bible page's
// box, which SaveControls brings in. The page is not marked as modified.
void CPageSettingsText::OnRefreshBibles(wxCommandEvent&)
{
    RefreshLibraryInfo();
}
