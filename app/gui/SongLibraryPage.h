// The Songs page of the Settings dialog: which file is the song library, the church's
// CCLI number, how lyric cues and song records are kept in step, the library backup,
// the fields the song search looks in and four library switches. It also keeps the Bible
// version list that the Bible Library page shows and answers that page's requests.
#pragma once

#include "app/gui/SettingsPage.h"
#include "decks/BibleVersions.h"

#include <array>

class CPageSettingsBibles;
class wxButton;
class wxChoice;
class wxCheckBox;
class wxListCtrl;
class wxSpinButton;
class wxTextCtrl;

enum : int {
    IDD_SONG_LIBRARY_PAGE = 318,
    IDC_SONGS_LIBRARY = 1150,
    IDC_SONGS_LIBRARY_BROWSE = 1146,
    IDC_SONGS_CCLI = 1167,
    IDC_SONGS_SYNCHRONIZE = 1794,
    IDC_SONGS_BACKUP_FOLDER = 2037,
    IDC_SONGS_BACKUP_BROWSE = 2038,
    IDC_SONGS_BACKUP_COUNT = 2095,
    IDC_SONGS_BACKUP_SPIN = 2097,
    IDC_SONGS_AUTO_BACKUP = 2039,
    IDC_SONGS_RESTORE = 60044,
    IDC_SONGS_COMPACT = 1993,
    IDC_SONGS_SEARCH_FIELDS = 1624,
    IDC_SONGS_OPTIONS = 1739,
    IDC_SONGS_SYNC_SERVICE = 60037,
    IDC_SONGS_PLANNING_SERVICE = 2134,
    IDC_SONGS_SONG_SERVICE = 60038,
    IDC_SONGS_PLANNING_CENTER = 2135,
    IDC_SONGS_SYNC_INFO = 60055,
    IDC_SONGS_BACKUP_INFO = 60056,
    IDC_SONGS_SEARCH_INFO = 60059,
    IDC_SONGS_SYNC_SETTINGS = 2116,
};

// The rows of the search-fields list (SearchFields 0-6; the eighth field is not shown).
inline constexpr int kSearchFieldRows = 7;
// The rows of the options list.
inline constexpr int kLibraryOptionRows = 4;

class CPageSettingsText : public CSettingsPage {
public:
    CPageSettingsText(wxWindow* parent, CPageSettingsBibles& bibles);

    // Fills the controls from the working options; the dialog calls it once the
    // options are set.
    void Init();
    bool ValidatePage() override;
    bool OnApply() override;
    void RestoreDefaults() override;
    // Reads the Bible folder again and shows its versions.
    void RefreshLibraryInfo();

    bool SongCuesNeedUpdating() const { return m_songCuesNeedUpdating; }
    const wxString& GetLibraryPath() const { return m_libraryPath; }
    // A new user data folder moved the library and its backup folder along.
    void MoveToUserDataFolder(const wxString& libraryPath)
    {
        m_libraryPath = libraryPath;
        LoadLibraryPathBox();
        LoadBackupFolderBox();
    }
    const CBibleDescArray& GetVersions() const { return m_versions; }

private:
    void BuildControls();
    void LoadControls();
    void LoadLibraryPathBox();
    void LoadBackupFolderBox();
    // Reads the controls back into the working options; false when a value is refused.
    bool SaveControls();
    void RedisplayBibles();
    void SetSearchRows(const std::array<int, 8>& fields, int firstRow, int lastRow);

    void OnBrowseLibrary(wxCommandEvent& event);
    void OnBrowseBackup(wxCommandEvent& event);
    void OnBackupFolderLeave(wxFocusEvent& event);
    void OnSynchronize(wxCommandEvent& event);
    // The sync service's settings dialog on the page's working copy; OK marks the page
    // modified, and with enableApply also enables the settings dialog's Apply.
    void OnSyncServiceSettings(bool enableApply);
    void OnTextChange(wxCommandEvent& event);
    void OnChooseBibleFolder(wxCommandEvent& event);
    void OnChooseBookBackFolder(wxCommandEvent& event);
    void OnRefreshBibles(wxCommandEvent& event);
    // Opens the page's library; when it fails the previous library stays.
    void SwitchSongLibrary();

    CPageSettingsBibles& m_bibles;
    CBibleDescArray m_versions;
    wxString m_libraryPath;
    bool m_songCuesNeedUpdating = false;
    bool m_loading = false;

    wxTextCtrl* m_path = nullptr;
    wxTextCtrl* m_ccli = nullptr;
    wxChoice* m_synchronize = nullptr;
    wxTextCtrl* m_backupFolder = nullptr;
    wxTextCtrl* m_backupCount = nullptr;
    wxSpinButton* m_backupSpin = nullptr;
    wxCheckBox* m_autoBackup = nullptr;
    wxListCtrl* m_searchFields = nullptr;
    wxListCtrl* m_libraryOptions = nullptr;
};
