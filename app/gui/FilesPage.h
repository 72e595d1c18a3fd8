// The Files page of the Settings dialog: the script opened at start-up, the spelling
// dictionary, the user interface language, the user data folder, the cue template
// folder and the options of the missing media finder.
#pragma once

#include "app/SettingsPagesRules.h"
#include "app/gui/SettingsPage.h"

#include <functional>
#include <vector>

class CMyCantaContents;
class wxCheckBox;
class wxChoice;
class wxPGProperty;
class wxPropertyGrid;
class wxPropertyGridEvent;

// The choosers and reloads the page calls; tests replace them. Empty choosers use the
// program's dialogs; empty reloads do nothing.
struct FilesPageHooks {
    std::function<bool(wxWindow* parent, const wxString& start, wxString& chosen)> chooseScript;
    std::function<bool(wxWindow* parent, const wxString& start, wxString& chosen)> chooseFolder;
    std::function<bool(wxWindow* parent, const wxString& current, CMyCantaContents& chosen)> chooseUserDataFolder;
    // After a new user data folder was applied: the built-in items and the workspace list.
    std::function<void()> reloadBuiltInItems;
    std::function<void()> rebuildWorkspaces;
};
FilesPageHooks& GetFilesPageHooks();

enum : int {
    IDD_FILES_PAGE = 353,
    IDC_FILES_MANUAL_SEARCH = 1504,
    IDC_FILES_OTHER_DRIVES = 1225,
    IDC_FILES_PROMPT_REPLACE = 1226,
    IDC_FILES_GENERAL_GRID = 1111,
    IDC_FILES_USER_GRID = 1112,
    IDC_FILES_USER_DATA_ITEM = 202,
    IDC_FILES_TEMPLATES_ITEM = 203,
};

class CPagePrefsFiles : public CSettingsPage {
public:
    explicit CPagePrefsFiles(wxWindow* parent);

    // Builds the grids from the working options.
    void Init();
    bool OnApply() override;
    void RestoreDefaults() override;

    // Where a new user data folder moves the song library to (the Songs page's path).
    void SetSongLibraryPathHandler(std::function<void(const wxString& path)> handler)
    {
        m_songLibraryPathChanged = std::move(handler);
    }

    wxPropertyGrid* GetGeneralGrid() const { return m_general; }
    wxPropertyGrid* GetUserGrid() const { return m_user; }
    wxPGProperty* GetDefaultPresentationItem() const { return m_defaultPresentation; }
    wxPGProperty* GetSpellingItem() const { return m_spelling; }
    wxPGProperty* GetLanguageItem() const { return m_language; }
    wxPGProperty* GetUserDataItem() const { return m_userData; }
    wxPGProperty* GetTemplatesItem() const { return m_templates; }
    // The "..." buttons of the two folder items.
    void OnItemButton(int itemId);

private:
    void BuildGrids();
    void BuildGeneralGrid();
    void BuildUserFilesGrid();
    void SyncDefaultPresentation();
    void BrowseDefaultPresentation();
    void BrowseTemplateFolder();
    void ChangeUserDataFolder();
    void OnGridChanged(wxPropertyGridEvent& event);
    void OnModified(wxCommandEvent& event);

    std::function<void(const wxString& path)> m_songLibraryPathChanged;
    std::vector<DictionaryEntry> m_dictionaries;
    wxChoice* m_manualSearch = nullptr;
    wxCheckBox* m_otherDrives = nullptr;
    wxCheckBox* m_promptReplace = nullptr;
    wxPropertyGrid* m_general = nullptr;
    wxPropertyGrid* m_user = nullptr;
    wxPGProperty* m_defaultPresentation = nullptr;
    wxPGProperty* m_spelling = nullptr;
    wxPGProperty* m_language = nullptr;
    wxPGProperty* m_userData = nullptr;
    wxPGProperty* m_templates = nullptr;
};
