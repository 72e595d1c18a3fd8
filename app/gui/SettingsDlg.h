// The Settings dialog: a list of categories at the left and the page of the selected
// category beside it. The pages edit a working copy of the options; Apply and OK copy
// each page's groups into the live options and hand them to the rest of the program.
#pragma once

#include "controls/gui/BaseDialog.h"

#include <wx/string.h>

#include <array>
#include <cstdint>
#include <functional>

class CAppOptions;
class CPageSettingsBibles;
class CPageSettingsControl;
class CPageSettingsText;
class CSettingsPage;
class wxButton;
class wxListBox;
class wxPanel;

// What the dialog and its pages need of the running program. The application fills
// these before it opens the dialog; tests replace them. Empty entries are left out.
struct SettingsHooks {
    // Shows a help topic by context.
    std::function<void(uint32_t context)> winHelp;
    // Resets the user settings (built-in items, layouts).
    std::function<void()> resetUserSettings;
    // The main window, which hears the library-changed and re-layout events.
    std::function<wxWindow*()> mainWindow;
    // Brings every song cue up to date with the library.
    std::function<void()> updateSongEverywhere;
    // Called after the Song Library page applied.
    std::function<void()> textSettingsApplied;
    // Reads the placeholder folders again (after the BookBacks folder changed).
    std::function<void()> reloadPlaceholderFolders;
    // Clears the recent entries of the decks and panes that keep their own.
    std::function<void()> clearDeckHistories;
    // Restores the song library from a backup (the library's own tool).
    std::function<void()> restoreSongLibrary;
    // Compacts and repairs the library file at the path.
    std::function<void(const wxString& path)> compactSongLibrary;
    // The choosers; true with the choice.
    std::function<bool(wxWindow* parent, const wxString& start, wxString& chosen)> chooseLibraryFile;
    std::function<bool(wxWindow* parent, const wxString& start, wxString& chosen)> chooseFolder;
};
SettingsHooks& GetSettingsHooks();

// Template and control ids of the dialog.
enum : int {
    IDD_SETTINGS = 60015,
    IDC_SETTINGS_CATEGORIES = 1786,
    IDC_SETTINGS_PAGE_FRAME = 1186,
    IDC_SETTINGS_APPLY = 60016,
    IDC_SETTINGS_HELP = 4485,
};

class CSettingsDlg : public CBaseDialog {
public:
    enum PageIndex : int {
        PageFiles, PageScreens, PageControls, PageScriptPane, PageSongs, PageBibles, PageApplications, PageRemotes,
        PageCount
    };

    CSettingsDlg(wxWindow* parent, CAppOptions& working);

    // Shows the page of the index and selects its category.
    void SetStartPage(int index);
    int GetCurrentIndex() const { return m_current; }
    CSettingsPage* GetPage(int index) const;
    CPageSettingsText* GetSongLibraryPage() const { return m_text; }
    CPageSettingsBibles* GetBibleLibraryPage() const { return m_bibles; }
    CPageSettingsControl* GetOptionsPage() const { return m_control; }
    // Puts another page in the place of the index (the dialog takes the window); the
    // pages that have not joined the program arrive this way.
    void ReplacePage(int index, CSettingsPage* page);
    // The parent that pages given to ReplacePage are made with.
    wxWindow* GetPageParent();

    // Applies every page; false when a page refused and nothing was applied.
    bool ApplyAll();
    bool IsUserSettingsResetPending() const { return m_resetUserSettings != 0; }
    // True when the song library page found that the song cues need updating.
    bool SongCuesNeedUpdating() const;

    // The help context of a page index.
    static uint32_t HelpContextOf(int index);

private:
    void BuildLayout();
    void PlacePage(CSettingsPage* page);
    void ShowPage(int index);
    void OnCategory(wxCommandEvent& event);
    void OnApply(wxCommandEvent& event);
    void OnOK(wxCommandEvent& event);
    void OnCancel(wxCommandEvent& event);
    void OnHelp(wxCommandEvent& event);
    void OnPageModified(wxCommandEvent& event);
    void OnRestoreDefaults(wxCommandEvent& event);
    void EndDialog(int code);

    CAppOptions& m_working;
    int m_resetUserSettings = 0;
    int m_current = 0;
    wxListBox* m_categories = nullptr;
    wxPanel* m_frame = nullptr;
    wxButton* m_apply = nullptr;
    std::array<CSettingsPage*, PageCount> m_pages{};
    CPageSettingsText* m_text = nullptr;
    CPageSettingsBibles* m_bibles = nullptr;
    CPageSettingsControl* m_control = nullptr;
};

// Runs the Settings dialog on a working copy of the live options, starting at the page
// of the index; when the song library settings asked for it, brings the song cues up
// to date afterwards.
void ShowSettingsDialog(wxWindow* parent, int page);
