/*
 * Edits the file settings in the working copy m_options and carries them into the live options in
 * OnApply. Init fills the controls and both grids from that copy; the grid handlers write most
 * choices back at once, while the search choice and the check boxes are read only on apply. The
 * user interface language is kept in the profile instead and is also written on apply. Rebuilding
 * the grids replaces their items, so SyncDefaultPresentation has to follow BuildGrids to select
 * the start-up script again. Choosers go through the hooks where these are set, otherwise through
 * dialogs.
 */
#include "app/gui/FilesPage.h"

#include "app/AppOptions.h"
#include "app/ApplicationServices.h"
#include "app/ProfileAccess.h"
#include "app/Services.h"
#include "app/SettingsRules.h"
#include "app/UserDataFolder.h"
#include "app/gui/GlobalHelpersGui.h"
#include "app/gui/UserDataFolderDlg.h"
#include "base/GlobalHelpers.h"
#include "controls/gui/FileDialogs.h"
#include "model/CueTemplates.h"

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/filename.h>
#include <wx/propgrid/propgrid.h>
#include <wx/propgrid/props.h>
#include <wx/sizer.h>
#include <wx/statbox.h>

namespace {

constexpr unsigned IDS_NONE = 60096;
constexpr unsigned IDS_MOST_RECENT = 60098;
constexpr unsigned IDS_BROWSE_FILE = 60099;
constexpr unsigned IDS_SPELLING = 60100;
constexpr unsigned IDS_USER_DATA = 60101;
constexpr unsigned IDS_TEMPLATES = 60102;
constexpr unsigned IDS_BROWSE_FOLDER = 60103;
constexpr unsigned IDS_DEFAULT_PRESENTATION = 60104;
constexpr unsigned IDS_LANGUAGE = 50227;
constexpr unsigned IDS_ENGLISH = 50228;
constexpr unsigned IDS_SPANISH = 50229;
constexpr unsigned IDS_LANGUAGE_HELP = 50230;
constexpr unsigned IDS_RESTART_NEEDED = 50236;
constexpr unsigned IDS_GENERAL = 63565;
constexpr unsigned IDS_USER_FILES = 63566;

// The choice of "Default Presentation" that holds the chosen script.
constexpr int kPathChoice = 3;

// A grid item with a "..." button that calls back.
template <class Base>
class CButtonItem : public Base {
public:
    CButtonItem(const wxString& label, std::function<void()> onButton)
        : Base(label, wxPG_LABEL), m_onButton(std::move(onButton))
    {
    }
    bool OnEvent(wxPropertyGrid* grid, wxWindow* primary, wxEvent& event) override
    {
        if (event.GetEventType() == wxEVT_BUTTON) {
            if (m_onButton)
                m_onButton();
            // False tells the grid that the click itself changed no value; the callback updates
            // the item where needed.
            return false;
        }
        return Base::OnEvent(grid, primary, event);
    }

private:
    std::function<void()> m_onButton;
};

int ProfileLanguage()
{
    // A profile without a stored language gives the language the program runs in.
    return GetAppProfile().GetProfileInt("Options", "Language", GetProgramLanguage());
}

bool ChooseScriptWithDialog(wxWindow* parent, const wxString& start, wxString& chosen)
{
    wxString folder = wxFileName(start).GetPath();
    CSelectScriptDialog dialog(start, &folder, parent);
    if (dialog.DoModal() != wxID_OK)
        return false;
    chosen = dialog.GetPathName();
    // OK with an empty path counts as a cancel, so callers never store an empty script path from
    // here.
    return !chosen.empty();
}

bool ChooseFolderWithDialog(wxWindow* parent, const wxString& start, wxString& chosen)
{
    CFolderBrowser browser(parent);
    browser.m_strStartFolder = start;
    if (!browser.Browse())
        return false;
    chosen = browser.m_strPath;
    return true;
}

bool ChooseUserDataFolderWithDialog(wxWindow* parent, const wxString& current, CMyCantaContents& chosen)
{
    CChangeMyCantaDialog dialog(parent, current, GetDefaultUserDataFolder(), ListMountedVolumes());
    if (dialog.ShowModal() != wxID_OK)
        return false;
    chosen = dialog.GetChosen();
    return !chosen.Path.empty();
}

wxPGChoices LabelChoices(std::initializer_list<wxString> labels)
{
    wxPGChoices choices;
    for (const wxString& label : labels)
        choices.Add(label);
    return choices;
}

} // namespace

FilesPageHooks& GetFilesPageHooks()
{
    // Built on first use and kept for the rest of the run, so a hook set through the reference
    // stays in force until it is replaced.
    static FilesPageHooks hooks;
    return hooks;
}

CPagePrefsFiles::CPagePrefsFiles(wxWindow* parent) : CSettingsPage(IDD_FILES_PAGE, parent)
{
    const int gap = FromDIP(6);
    const long gridStyle = wxPG_DEFAULT_STYLE | wxPG_SPLITTER_AUTO_CENTER;
    m_general = new wxPropertyGrid(this, SettingsControlId(IDC_FILES_GENERAL_GRID), wxDefaultPosition,
                                   wxSize(FromDIP(420), FromDIP(110)), gridStyle);
    m_user = new wxPropertyGrid(this, SettingsControlId(IDC_FILES_USER_GRID), wxDefaultPosition,
                                wxSize(FromDIP(420), FromDIP(80)), gridStyle);
    wxArrayString searchChoices;
    searchChoices.Add(LoadResString(63561));
    searchChoices.Add(LoadResString(63562));
    m_manualSearch = new wxChoice(this, SettingsControlId(IDC_FILES_MANUAL_SEARCH), wxDefaultPosition, wxDefaultSize,
                                  searchChoices);
    m_otherDrives = new wxCheckBox(this, SettingsControlId(IDC_FILES_OTHER_DRIVES), LoadResString(63563));
    m_promptReplace = new wxCheckBox(this, SettingsControlId(IDC_FILES_PROMPT_REPLACE), LoadResString(63564));

    auto* finder = new wxStaticBoxSizer(wxVERTICAL, this, LoadResString(63560));
    finder->Add(m_manualSearch, wxSizerFlags().Expand().Border(wxALL, gap / 2));
    finder->Add(m_otherDrives, wxSizerFlags().Border(wxALL, gap / 2));
    finder->Add(m_promptReplace, wxSizerFlags().Border(wxALL, gap / 2));

    auto* sizer = new wxBoxSizer(wxVERTICAL);
    // The two grids share the height at about 3 to 2, while the finder box keeps the height its
    // controls need.
    sizer->Add(m_general, wxSizerFlags(3).Expand().Border(wxALL, gap));
    sizer->Add(m_user, wxSizerFlags(2).Expand().Border(wxLEFT | wxRIGHT | wxBOTTOM, gap));
    sizer->Add(finder, wxSizerFlags().Expand().Border(wxLEFT | wxRIGHT | wxBOTTOM, gap));
    SetSizer(sizer);

    m_manualSearch->Bind(wxEVT_CHOICE, &CPagePrefsFiles::OnModified, this);
    m_otherDrives->Bind(wxEVT_CHECKBOX, &CPagePrefsFiles::OnModified, this);
    m_promptReplace->Bind(wxEVT_CHECKBOX, &CPagePrefsFiles::OnModified, this);
    m_general->Bind(wxEVT_PG_CHANGED, &CPagePrefsFiles::OnGridChanged, this);
    m_user->Bind(wxEVT_PG_CHANGED, &CPagePrefsFiles::OnGridChanged, this);
}

void CPagePrefsFiles::Init()
{
    if (!m_options)
        return;
    // Setting these controls from code sends no choice or check box event, so filling the page
    // does not mark it as modified.
    m_manualSearch->SetSelection(m_options->ManualSearch != 0 ? 1 : 0);
    m_otherDrives->SetValue(m_options->IncludeOtherDrives != 0);
    m_promptReplace->SetValue(m_options->PromptBeforeReplace != 0);
    BuildGrids();
    SyncDefaultPresentation();
}

void CPagePrefsFiles::BuildGrids()
{
    BuildGeneralGrid();
    BuildUserFilesGrid();
}

void CPagePrefsFiles::BuildGeneralGrid()
{
    m_general->Clear();
    // Clear deletes the grid's items, so the pointers to them are reset before new items are
    // appended.
    m_defaultPresentation = m_spelling = m_language = nullptr;
    m_general->Append(new wxPropertyCategory(LoadResString(IDS_GENERAL)));

    // The order of the labels matters: rows 0 and 1 equal the OpenType values 0 and 1, and row 2
    // is the browse command.
    wxPGChoices presentations =
        LabelChoices({LoadResString(IDS_NONE), LoadResString(IDS_MOST_RECENT), LoadResString(IDS_BROWSE_FILE)});
    m_defaultPresentation =
        m_general->Append(new wxEnumProperty(LoadResString(IDS_DEFAULT_PRESENTATION), wxPG_LABEL, presentations));

    // The list depends on the user data folder, which is one reason why a change of that folder
    // rebuilds this grid.
    m_dictionaries = ListDictionaries(GetDictionariesFolder(FolderWithSeparator(m_options->MyCantaFolder)));
    wxPGChoices languages;
    for (const DictionaryEntry& entry : m_dictionaries)
        languages.Add(entry.language);
    m_spelling = m_general->Append(new wxEnumProperty(LoadResString(IDS_SPELLING), wxPG_LABEL, languages));
    // A dictionary file whose language is not in the list leaves the item unspecified instead of
    // showing a wrong language.
    const int current = languages.Index(LanguageOfDictionary(m_dictionaries, m_options->DictFileName));
    if (current != wxNOT_FOUND)
        m_spelling->SetChoiceSelection(current);
    else
        m_spelling->SetValueToUnspecified();

    wxPGChoices uiLanguages;
    // Each label carries its language identifier as value, so OnApply reads an identifier from the
    // item and not a row number.
    uiLanguages.Add(LoadResString(IDS_ENGLISH), LANGUAGE_ENGLISH);
    uiLanguages.Add(LoadResString(IDS_SPANISH), LANGUAGE_SPANISH);
    m_language = m_general->Append(new wxEnumProperty(LoadResString(IDS_LANGUAGE), wxPG_LABEL, uiLanguages));
    m_language->SetHelpString(LoadResString(IDS_LANGUAGE_HELP));
    const int profileLanguage = ProfileLanguage();
    if (uiLanguages.Index(profileLanguage) != wxNOT_FOUND)
        m_language->SetValue(static_cast<long>(profileLanguage));
    else
        m_language->SetValueToUnspecified();
    // Sorting moves the items, which does no harm because the handlers tell them apart by pointer
    // and not by position.
    m_general->Sort();
}

void CPagePrefsFiles::BuildUserFilesGrid()
{
    m_user->Clear();
    m_userData = m_templates = nullptr;
    m_user->Append(new wxPropertyCategory(LoadResString(IDS_USER_FILES)));

    m_userData = m_user->Append(
        new CButtonItem<wxStringProperty>(LoadResString(IDS_USER_DATA), [this] { OnItemButton(IDC_FILES_USER_DATA_ITEM); }));
    // This editor supplies the "..." button whose click arrives in CButtonItem::OnEvent.
    m_user->SetPropertyEditor(m_userData, wxPGEditor_TextCtrlAndButton);
    m_userData->SetValue(m_options->MyCantaFolder);

    m_templates = m_user->Append(
        new CButtonItem<wxEnumProperty>(LoadResString(IDS_TEMPLATES), [this] { OnItemButton(IDC_FILES_TEMPLATES_ITEM); }));
    // Row 0 is the browse command and row 1 the current folder, so row 1 is the one selected at
    // rest.
    m_templates->SetChoices(LabelChoices({LoadResString(IDS_BROWSE_FOLDER), m_options->TemplatesFolder}));
    m_user->SetPropertyEditor(m_templates, wxPGEditor_ChoiceAndButton);
    m_templates->SetChoiceSelection(1);
    m_user->Sort();
}

void CPagePrefsFiles::SyncDefaultPresentation()
{
    if (!m_defaultPresentation)
        return;
    // OpenType 2 means a chosen script, but row 2 is the browse command, so the script's path gets
    // row 3. After a second browse there are 4 rows: row 3 is deleted, the new path is added in
    // its place and the count is 4 again. Other values leave the selection alone.
    switch (m_options->OpenType) {
    case 0:
    case 1:
        m_defaultPresentation->SetChoiceSelection(m_options->OpenType);
        break;
    case 2: {
        // One path choice at most, however often a script was browsed for.
        while (m_defaultPresentation->GetChoices().GetCount() > kPathChoice)
            m_defaultPresentation->DeleteChoice(kPathChoice);
        m_defaultPresentation->AddChoice(m_options->DefaultPath);
        m_defaultPresentation->SetChoiceSelection(kPathChoice);
        break;
    }
    default:
        break;
    }
    m_general->RefreshProperty(m_defaultPresentation);
}

void CPagePrefsFiles::BrowseDefaultPresentation()
{
    const FilesPageHooks& hooks = GetFilesPageHooks();
    wxString chosen;
    const bool ok = hooks.chooseScript ? hooks.chooseScript(this, m_options->DefaultPath, chosen)
                                       : ChooseScriptWithDialog(this, m_options->DefaultPath, chosen);
    if (ok) {
        m_options->DefaultPath = chosen;
        m_options->OpenType = 2;
    }
    // On cancel the item returns to the choice the options hold.
    SyncDefaultPresentation();
}

void CPagePrefsFiles::BrowseTemplateFolder()
{
    const FilesPageHooks& hooks = GetFilesPageHooks();
    wxString chosen;
    const bool ok = hooks.chooseFolder ? hooks.chooseFolder(this, m_options->TemplatesFolder, chosen)
                                       : ChooseFolderWithDialog(this, m_options->TemplatesFolder, chosen);
    if (ok)
        m_options->TemplatesFolder = FolderWithSeparator(chosen);
    // This also runs after a cancel, because the item may still stand on the browse row; it goes
    // back to the folder the options hold.
    m_templates->SetChoices(LabelChoices({LoadResString(IDS_BROWSE_FOLDER), m_options->TemplatesFolder}));
    m_templates->SetChoiceSelection(1);
    m_user->RefreshProperty(m_templates);
}

void CPagePrefsFiles::ChangeUserDataFolder()
{
    const FilesPageHooks& hooks = GetFilesPageHooks();
    CMyCantaContents chosen;
    const bool ok = hooks.chooseUserDataFolder ? hooks.chooseUserDataFolder(this, m_options->MyCantaFolder, chosen)
                                               : ChooseUserDataFolderWithDialog(this, m_options->MyCantaFolder, chosen);
    chosen.Path = FolderWithSeparator(chosen.Path);
    // Both paths went through FolderWithSeparator, so a difference that it evens out does not
    // count as a new folder.
    if (!ok || chosen.Path.empty() || chosen.Path == FolderWithSeparator(m_options->MyCantaFolder)) {
        // Puts the current folder back into the item, whatever text the grid shows by now.
        m_userData->SetValue(m_options->MyCantaFolder);
        return;
    }
    // Starts as the live library path; the handler hears of it only when ApplyUserDataFolder
    // returns true.
    wxString libraryPath = GetAppOptions().GetSongLibraryPath();
    if (ApplyUserDataFolder(*m_options, chosen, libraryPath) && m_songLibraryPathChanged)
        m_songLibraryPathChanged(libraryPath);
    // The dictionary list and the folder items were built from the old options, so both grids are
    // made anew.
    BuildGrids();
    SyncDefaultPresentation();
    if (wxWindow* owner = GetOwnerWindow()) {
        // The Songs page reads its library information again.
        auto* event = new wxCommandEvent(EVT_RESTORE_DEFAULTS, ID_RESTORE_DEFAULTS_MESSAGE);
        event->SetExtraLong(kRestoreRefreshLibraryInfo);
        // The queue takes ownership of the event and delivers it later, so it must not be deleted
        // here.
        wxQueueEvent(owner->GetEventHandler(), event);
    }
}

void CPagePrefsFiles::OnItemButton(int itemId)
{
    if (!m_options)
        return;
    if (itemId == IDC_FILES_TEMPLATES_ITEM)
        BrowseTemplateFolder();
    else if (itemId == IDC_FILES_USER_DATA_ITEM)
        ChangeUserDataFolder();
}

void CPagePrefsFiles::OnGridChanged(wxPropertyGridEvent& event)
{
    wxPGProperty* item = event.GetProperty();
    if (!m_options || !item)
        return;
    if (item == m_defaultPresentation) {
        // Only rows 0 and 1 are stored directly. The browse row leaves OpenType as it is until a
        // script is really chosen, so a cancel has nothing to undo.
        const int choice = item->GetChoiceSelection();
        if (choice == 0 || choice == 1)
            m_options->OpenType = choice;
        else if (choice == 2)
            CallAfter(&CPagePrefsFiles::BrowseDefaultPresentation);   // after the grid's own handling
    } else if (item == m_templates) {
        // Deferred like the script chooser, since browsing replaces the choices of the very item
        // whose change is being handled.
        if (item->GetChoiceSelection() == 0)
            CallAfter(&CPagePrefsFiles::BrowseTemplateFolder);
    } else if (item == m_spelling) {
        // When no dictionary matches the shown language, the previous file name stays.
        const wxString file = FindDictionaryByLanguage(m_dictionaries, item->GetValueAsString());
        if (!file.empty())
            m_options->DictFileName = file;
        SendPageModified(0);
    } else if (item == m_language) {
        // Nothing is stored yet; OnApply takes the language from the item.
        SendPageModified(0);
    } else if (item == m_userData) {
        // The folder changes through its button only.
        item->SetValue(m_options->MyCantaFolder);
    }
}

void CPagePrefsFiles::OnModified(wxCommandEvent& event)
{
    SendPageModified(0);
    event.Skip();
}

bool CPagePrefsFiles::OnApply()
{
    if (!m_options)
        return CSettingsPage::OnApply();
    CAppOptions& o = *m_options;
    // A choice without a selection reports -1 and is stored as 0, like the first row.
    o.ManualSearch = m_manualSearch->GetSelection() > 0 ? 1 : 0;
    o.IncludeOtherDrives = m_otherDrives->GetValue() ? 1 : 0;
    o.PromptBeforeReplace = m_promptReplace->GetValue() ? 1 : 0;
    CAppOptions& live = GetAppOptions();
    // The comparison has to come before CopyGroups: afterwards both sides hold the same values and
    // no change would be found.
    const FilesChanges changes = CompareFilesFolders(o, live);
    o.MyCantaFolder = FolderWithSeparator(o.MyCantaFolder);
    live.CopyGroups(o, OPTGROUP_FILES);

    if (changes.userDataFolder) {
        // Creates missing parent folders too, before anything is reloaded from the new place.
        wxFileName::Mkdir(GetUserSettingsFolder(live.MyCantaFolder), wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
        const FilesPageHooks& hooks = GetFilesPageHooks();
        // Without a hook the program's own service reloads the built-in items, whereas the
        // workspace list is rebuilt only through its hook.
        if (hooks.reloadBuiltInItems)
            hooks.reloadBuiltInItems();
        else
            CallService(GetAppServices().LoadBuiltInItems);
        if (hooks.rebuildWorkspaces)
            hooks.rebuildWorkspaces();
    }
    if (changes.templatesFolder) {
        // The templates are read again first, so that the open galleries refresh from the new set.
        TheCueTemplates().ReloadTemplates(-1);
        TheCueTemplates().RefreshOpenTemplateGalleries();
    }
    // An unspecified item means that the profile holds a language not offered here; it is left
    // untouched.
    if (m_language && !m_language->IsValueUnspecified()) {
        const int chosen = static_cast<int>(m_language->GetValue().GetLong());
        // Compared with the profile and not with the running language, so applying twice shows the
        // restart message once.
        if (chosen != ProfileLanguage()) {
            ShowMessageBoxId(IDS_RESTART_NEEDED);
            GetAppProfile().WriteProfileInt("Options", "Language", chosen);
        }
    }
    return CSettingsPage::OnApply();
}

void CPagePrefsFiles::RestoreDefaults()
{
    if (!m_options)
        return;
    // Only the working copy is reset; the live options follow on apply. The language is not among
    // these options, so Init shows the one in the profile again.
    m_options->SetDefaults(OPTGROUP_FILES);
    Init();
    SetModified(true);
}
