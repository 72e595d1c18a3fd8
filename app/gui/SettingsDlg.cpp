/*
 * Runs the Settings dialog on a copy of the application options. All pages are built and given the
 * working options up front, and ShowPage then shows one of them at a time in a common frame. A
 * page reports a change or a restore request by an event, which enables Apply; Apply and OK both
 * go through ApplyAll, where the remote page can veto the whole step. What concerns the rest of
 * the program is reached through SettingsHooks, whose entries may be empty and are tested before
 * each call here.
 */
#include "app/gui/SettingsDlg.h"

#include "app/AppOptions.h"
#include "app/SettingsRules.h"
#include "app/Wiring.h"
#include "app/gui/BibleLibraryPage.h"
#include "app/gui/ControlScreenPage.h"
#include "app/gui/FilesPage.h"
#include "app/gui/OptionsPage.h"
#include "app/gui/OutsideAppsPage.h"
#include "app/gui/RemotesPage.h"
#include "app/gui/ScriptAppearancePage.h"
#include "app/gui/SettingsStrings.h"
#include "app/gui/SongLibraryPage.h"
#include "base/CommandIds.h"
#include "base/GlobalHelpers.h"
#include "base/HelpTopics.h"
#include "controls/gui/ControlHooks.h"

#include <wx/button.h>
#include <wx/listbox.h>
#include <wx/panel.h>
#include <wx/sizer.h>

namespace {
// A row's position in the table is its page index, so the rows must stay in the order of the
// dialog's page constants.
struct CategoryRow {
    unsigned stringId;   // 0: the text below
    const char* text;
    uint32_t helpContext;
};
constexpr std::array<CategoryRow, CSettingsDlg::PageCount> kCategories{{
    {IDS_CATEGORY_FILES, "", helptopic::kSettingsFiles},
    {IDS_CATEGORY_SCREENS, "", helptopic::kSettingsScreens},
    {IDS_CATEGORY_CONTROLS, "", helptopic::kSettingsControls},
    {IDS_CATEGORY_SCRIPT_PANE, "", helptopic::kSettingsScriptPane},
    {IDS_CATEGORY_SONGS, "", helptopic::kSettingsSongs},
    {IDS_CATEGORY_BIBLES, "", helptopic::kSettingsBibles},
    {IDS_CATEGORY_APPLICATIONS, "", helptopic::kSettingsApplications},
    {0, "Remotes", helptopic::kSettingsRemotes},
}};

// The page of each restore group.
constexpr std::array<int, 7> kRestorePage{CSettingsDlg::PageFiles,    CSettingsDlg::PageScreens,
                                          CSettingsDlg::PageScriptPane, CSettingsDlg::PageControls,
                                          CSettingsDlg::PageSongs,    CSettingsDlg::PageApplications,
                                          CSettingsDlg::PageRemotes};

// The index is not checked here; callers must pass 0 to PageCount - 1.
wxString CategoryText(int index)
{
    const CategoryRow& row = kCategories[static_cast<size_t>(index)];
    return row.stringId ? LoadResString(row.stringId) : wxString(row.text);
}

// Template ids of the pages.
constexpr std::array<unsigned, CSettingsDlg::PageCount> kPageTemplates{353, 14623, 321, 326, 318, 60058, 14784, 25819};
} // namespace

// Created on the first call and shared from then on by the code that installs the hooks and the
// code that calls them.
SettingsHooks& GetSettingsHooks()
{
    static SettingsHooks hooks;
    return hooks;
}

CSettingsDlg::CSettingsDlg(wxWindow* parent, CAppOptions& working)
    : CBaseDialog(IDD_SETTINGS, parent, LoadResString(IDS_SETTINGS_TITLE), wxDefaultPosition, wxDefaultSize,
                  wxDEFAULT_DIALOG_STYLE),
      m_working(working)
{
    EscapeCancels();
    BuildLayout();
    Bind(wxEVT_LISTBOX, &CSettingsDlg::OnCategory, this, SettingsControlId(IDC_SETTINGS_CATEGORIES));
    Bind(wxEVT_BUTTON, &CSettingsDlg::OnApply, this, SettingsControlId(IDC_SETTINGS_APPLY));
    Bind(wxEVT_BUTTON, &CSettingsDlg::OnOK, this, wxID_OK);
    Bind(wxEVT_BUTTON, &CSettingsDlg::OnCancel, this, wxID_CANCEL);
    Bind(wxEVT_BUTTON, &CSettingsDlg::OnHelp, this, SettingsControlId(IDC_SETTINGS_HELP));
    // Bound after BuildLayout because the handler uses m_apply, which is created there only after
    // the pages have been filled.
    Bind(EVT_PAGE_MODIFIED, &CSettingsDlg::OnPageModified, this);
    Bind(EVT_RESTORE_DEFAULTS, &CSettingsDlg::OnRestoreDefaults, this);
}

void CSettingsDlg::BuildLayout()
{
    const int gap = FromDIP(8);
    m_categories = new wxListBox(this, SettingsControlId(IDC_SETTINGS_CATEGORIES), wxDefaultPosition,
                                 wxSize(FromDIP(130), -1), 0, nullptr, wxLB_SINGLE);
    for (int i = 0; i < PageCount; ++i)
        m_categories->Append(CategoryText(i));

    // The frame the pages are shown in, one at a time.
    m_frame = new wxPanel(this, SettingsControlId(IDC_SETTINGS_PAGE_FRAME));

    // The pages in the order they are made; the Bible page belongs to the song page.
    for (int index : {PageFiles, PageScreens, PageControls, PageScriptPane}) {
        if (index == PageControls) {
            m_control = new CPageSettingsControl(m_frame);
            m_pages[PageControls] = m_control;
        } else if (index == PageFiles) {
            m_pages[PageFiles] = new CPagePrefsFiles(m_frame);
        } else if (index == PageScreens) {
            m_pages[PageScreens] = new CPagePrefsDisplay(m_frame);
        } else if (index == PageScriptPane) {
            m_pages[PageScriptPane] = new CPagePrefsAppearance(m_frame);
        } else {
            m_pages[static_cast<size_t>(index)] =
                new CUnavailableSettingsPage(kPageTemplates[static_cast<size_t>(index)], m_frame, CategoryText(index));
        }
    }
    m_bibles = new CPageSettingsBibles(m_frame);
    m_pages[PageBibles] = m_bibles;
    // The song page takes a reference to the Bible page, so the Bible page has to exist first.
    m_text = new CPageSettingsText(m_frame, *m_bibles);
    m_pages[PageSongs] = m_text;
    m_pages[PageApplications] = new CPageSettingsPictures(m_frame);
    m_pages[PageRemotes] = new CPageSettingsRemotes(m_frame);

    for (int i = 0; i < PageCount; ++i) {
        CSettingsPage* page = m_pages[static_cast<size_t>(i)];
        // Every page gets the working options before any Init below runs, since Init fills
        // controls from them.
        page->SetOptions(&m_working);
        // The remote page is left without an owner window; ReplacePage keeps the same exception.
        if (i != PageRemotes)
            page->SetOwnerWindow(this);
    }
    m_text->Init();
    m_control->Init();
    if (auto* appearance = dynamic_cast<CPagePrefsAppearance*>(m_pages[PageScriptPane]))
        appearance->Init();
    if (auto* applications = dynamic_cast<CPageSettingsPictures*>(m_pages[PageApplications]))
        applications->Init();
    if (auto* remotes = dynamic_cast<CPageSettingsRemotes*>(m_pages[PageRemotes]))
        remotes->Init();
    if (auto* screens = dynamic_cast<CPagePrefsDisplay*>(m_pages[PageScreens]))
        screens->Init();
    if (auto* files = dynamic_cast<CPagePrefsFiles*>(m_pages[PageFiles])) {
        // A library path from the files page is passed on to the song page, which has been created
        // and initialised by this point.
        files->SetSongLibraryPathHandler([this](const wxString& path) { m_text->MoveToUserDataFolder(path); });
        files->Init();
    }

    // As large as the largest page.
    wxSize largest(FromDIP(420), FromDIP(360));
    // Width and height grow separately: at 100% scaling a page of 500 x 300 turns the starting 420
    // x 360 into 500 x 360. Measured after the Init calls, so filled controls count.
    for (CSettingsPage* page : m_pages)
        largest.IncTo(page->GetBestSize());
    m_frame->SetMinSize(largest);

    auto* top = new wxBoxSizer(wxHORIZONTAL);
    top->Add(m_categories, wxSizerFlags().Expand().Border(wxALL, gap));
    top->Add(m_frame, wxSizerFlags(1).Expand().Border(wxTOP | wxRIGHT | wxBOTTOM, gap));

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    auto* ok = new wxButton(this, wxID_OK, LoadResString(42764));
    m_apply = new wxButton(this, SettingsControlId(IDC_SETTINGS_APPLY), LoadResString(42763));
    auto* cancel = new wxButton(this, wxID_CANCEL, LoadResString(42765));
    auto* help = new wxButton(this, SettingsControlId(IDC_SETTINGS_HELP), LoadResString(42735));
    buttons->AddStretchSpacer();
    for (wxButton* button : {ok, m_apply, cancel, help})
        buttons->Add(button, wxSizerFlags().Border(wxLEFT, gap));
    // Nothing has been changed yet; a modified or restore event enables it.
    m_apply->Disable();
    BindHelpButton(help);
    ok->SetDefault();

    auto* outer = new wxBoxSizer(wxVERTICAL);
    outer->Add(top, wxSizerFlags(1).Expand());
    outer->Add(buttons, wxSizerFlags().Expand().Border(wxLEFT | wxRIGHT | wxBOTTOM, gap));
    SetSizerAndFit(outer);

    // The pages are in no sizer, so they are placed by hand, and only now, because the frame has
    // its final size after SetSizerAndFit.
    for (CSettingsPage* page : m_pages)
        PlacePage(page);
    ShowPage(m_current);
}

void CSettingsDlg::PlacePage(CSettingsPage* page)
{
    page->SetSize(wxRect(wxPoint(0, 0), m_frame->GetClientSize()));
}

// An index out of range leaves the current page showing; this also covers the -1 a list box gives
// when nothing is selected.
void CSettingsDlg::ShowPage(int index)
{
    if (index < 0 || index >= PageCount)
        return;
    m_current = index;
    for (int i = 0; i < PageCount; ++i)
        m_pages[static_cast<size_t>(i)]->Show(i == index);
    // Keeps the list in step when the page was chosen by code, as in SetStartPage. Setting the
    // selection this way sends no list event, so OnCategory is not entered again.
    m_categories->SetSelection(index);
}

void CSettingsDlg::SetStartPage(int index)
{
    ShowPage(index);
}

CSettingsPage* CSettingsDlg::GetPage(int index) const
{
    return index >= 0 && index < PageCount ? m_pages[static_cast<size_t>(index)] : nullptr;
}

// Puts another page in a slot and destroys the old one. The song and Bible pages are refused
// because m_text, m_bibles and the song page's own reference point to them. The new page gets the
// options and owner but no Init call, so the caller must prepare it, and it should be created with
// GetPageParent() as its parent because PlacePage uses the frame's coordinates.
void CSettingsDlg::ReplacePage(int index, CSettingsPage* page)
{
    if (index < 0 || index >= PageCount || !page || index == PageSongs || index == PageBibles)
        return;
    CSettingsPage*& slot = m_pages[static_cast<size_t>(index)];
    // Cleared before the old page is destroyed, so m_control can't be left dangling.
    if (slot == m_control)
        m_control = nullptr;
    slot->Destroy();
    slot = page;
    page->SetOptions(&m_working);
    if (index != PageRemotes)
        page->SetOwnerWindow(this);
    PlacePage(page);
    page->Show(index == m_current);
}

wxWindow* CSettingsDlg::GetPageParent()
{
    return m_frame;
}

uint32_t CSettingsDlg::HelpContextOf(int index)
{
    return index >= 0 && index < PageCount ? kCategories[static_cast<size_t>(index)].helpContext : 0;
}

bool CSettingsDlg::SongCuesNeedUpdating() const
{
    return m_text && m_text->SongCuesNeedUpdating();
}

// The result tells OnOK whether it may close the dialog; only the remote page can make it false.
bool CSettingsDlg::ApplyAll()
{
    // The remote page goes first: a value it cannot take keeps the dialog open with nothing
    // applied. Every other page applies on its own; one that refuses a value has said why
    // and keeps its previous values, the others still apply.
    if (!m_pages[PageRemotes]->OnApply())
        return false;
    // The results are not used, so OK closes the dialog even when one of these pages kept its
    // previous values.
    for (int index : {PageFiles, PageApplications, PageSongs, PageScreens, PageControls, PageScriptPane})
        m_pages[static_cast<size_t>(index)]->OnApply();
    m_apply->Disable();
    if (m_resetUserSettings) {
        // Cleared before the hook runs, so one request gives one reset and a second Apply doesn't
        // repeat it. The reset comes after the pages have applied and before the subsystems take
        // over the options.
        m_resetUserSettings = 0;
        if (GetSettingsHooks().resetUserSettings)
            GetSettingsHooks().resetUserSettings();
    }
    ApplyOptionsToSubsystems();
    return true;
}

void CSettingsDlg::OnCategory(wxCommandEvent& event)
{
    ShowPage(event.GetSelection());
}

void CSettingsDlg::OnApply(wxCommandEvent&)
{
    ApplyAll();
}

void CSettingsDlg::OnOK(wxCommandEvent&)
{
    if (ApplyAll())
        EndDialog(wxID_OK);
}

// Drops changes not yet applied, along with a pending user settings reset. What an earlier Apply
// did is not undone.
void CSettingsDlg::OnCancel(wxCommandEvent&)
{
    EndDialog(wxID_CANCEL);
}

// EndModal is valid only while the dialog runs modally; shown any other way, it stores the code
// and hides instead.
void CSettingsDlg::EndDialog(int code)
{
    if (IsModal()) {
        EndModal(code);
    } else {
        SetReturnCode(code);
        Hide();
    }
}

void CSettingsDlg::OnHelp(wxCommandEvent&)
{
    if (GetSettingsHooks().winHelp)
        GetSettingsHooks().winHelp(HelpContextOf(m_current));
}

void CSettingsDlg::OnPageModified(wxCommandEvent&)
{
    m_apply->Enable();
}

void CSettingsDlg::OnRestoreDefaults(wxCommandEvent& event)
{
    // This request shares the event but only rereads the library information, so it returns
    // without enabling Apply.
    if (event.GetExtraLong() == kRestoreRefreshLibraryInfo) {
        m_text->RefreshLibraryInfo();
        return;
    }
    const int flags = event.GetInt() & 0xFF;
    // kRestoreGroupOrder and kRestorePage are read by the same position, so they must be changed
    // together. A set bit at position 0 restores the files page and one at position 2 the script
    // pane page, which differs from the page order; several bits restore several pages in one
    // pass.
    for (size_t i = 0; i < kRestoreGroupOrder.size(); ++i)
        if (flags & kRestoreGroupOrder[i])
            m_pages[static_cast<size_t>(kRestorePage[i])]->RestoreDefaults();
    // Only noted here; the reset itself waits for ApplyAll, so Cancel can still drop it.
    if (flags & kRestoreUserSettings)
        m_resetUserSettings = 1;
    m_apply->Enable();
}

void ShowSettingsDialog(wxWindow* parent, int page)
{
    // Declared outside the block below so that it outlives the dialog, whose pages hold pointers
    // to the working options.
    CAppOptions working(GetAppOptions());
    bool updateSongs = false;
    {
        CSettingsDlg dialog(parent, working);
        dialog.SetStartPage(page);
        dialog.ShowModal();
        // Read while the dialog still exists, and whatever its return code, since Apply followed
        // by Cancel can also leave songs to update. The hook is called only after the dialog has
        // been destroyed.
        updateSongs = dialog.SongCuesNeedUpdating();
    }
    if (updateSongs && GetSettingsHooks().updateSongEverywhere)
        GetSettingsHooks().updateSongEverywhere();
}
