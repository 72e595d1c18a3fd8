/*
 * Edits the sync settings in a property grid, restarts the sync service when they call for it, and
 * shows how a cue is linked to a Synchora song. SetSettings must give the dialog its private copy
 * before OnInitDialog fills the grid. From then on OnGridChanged writes each edit into that copy,
 * and GetSettings hands it back. Grid items are named by their string ids, which is how an edit
 * finds its field. The link dialog stands apart: it takes the cue as const and reports the
 * operator's choice through RunSynchoraLinkDialog.
 */
#include "online/gui/SynchoraSettingsDlg.h"

#include "base/GlobalHelpers.h"
#include "online/gui/GridItems.h"
#include "controls/gui/ControlHooks.h"
#include "frame/gui/MainFrame.h"
#include "model/LyricItem.h"
#include "online/OAuthClient.h"
#include "online/SynchoraEngine.h"
#include "online/gui/PCOSettingsDialog.h"
#include "online/gui/PageSongFinder.h"
#include "online/gui/PaneVersel.h"
#include "platform/Profile.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/hyperlink.h>
#include <wx/propgrid/advprops.h>
#include <wx/propgrid/propgrid.h>
#include <wx/propgrid/props.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>

enum : unsigned {
    IDS_SY_CATEGORY_GENERAL = 60095,
    IDS_SY_CATEGORY_LOGIN = 889,
    IDS_SY_CATEGORY_PLAYLISTS = 892,
    IDS_SY_CATEGORY_MESSAGING = 893,
    IDS_SY_MORE_INFORMATION = 67405,
    IDS_SY_SETTINGS_CAPTION = 67900,
    IDS_SY_LINKED = 67901,
    IDS_SY_LINK_TITLE = 67902,
    IDS_SY_LINK_ID = 67903,
    IDS_SY_LINK_CREATED = 67904,
    IDS_SY_LINK_MODIFIED = 67905,
    IDS_SY_LINK_CAPTION = 67906,
};

namespace {

// The service's web site, where an account is registered, unless the installation names
// another.
constexpr const char* kSynchoraWebSite = "https://www.velmora.example/synchora";


// Holds a count to the range 1 to 10: 0 becomes 1, 7 stays 7 and 25 becomes 10.
int ClampRecent(long value)
{
    return static_cast<int>(std::clamp<long>(value, kSynchoraMinRecentPlaylists, kSynchoraMaxRecentPlaylists));
}

// A number with a spin button whose typed value is held to the range, not refused.
class CRecentCountProperty : public wxIntProperty {
public:
    CRecentCountProperty(const wxString& name, long value) : wxIntProperty(wxString(), name, value)
    {
        SetAttribute(wxPG_ATTR_MIN, static_cast<long>(kSynchoraMinRecentPlaylists));
        SetAttribute(wxPG_ATTR_MAX, static_cast<long>(kSynchoraMaxRecentPlaylists));
    }
    // Changes the value in place and returns true, so the grid has no reason to reject an entry or
    // show an error. A typed 25 goes on as 10.
    bool ValidateValue(wxVariant& value, wxPGValidationInfo&) const override
    {
        if (value.IsType(wxPG_VARIANT_TYPE_LONG))
            value = static_cast<long>(ClampRecent(value.GetLong()));
        return true;
    }
};

} // namespace

CSynchoraSettingsDlg::CSynchoraSettingsDlg(wxWindow* parent, std::function<CPageSongFinder*()> deckFinder)
    : CBaseDialog(IDD_SYNCHORA_SETTINGS, parent, LoadResString(IDS_SY_SETTINGS_CAPTION)),
      m_deckFinder(deckFinder ? std::move(deckFinder) : std::function<CPageSongFinder*()>(&MainWindowDeckFinder))
{
    // Must come before FillGrid: the spin editor used there is not one of the grid's standard
    // editors and exists only after this call.
    wxPropertyGrid::RegisterAdditionalEditors();
    // The grid takes the place the dialog keeps for it; the toolkit's item heights follow
    // the font and its one look stands for the paint theme. Tool tips wrap at the
    // desktop's own width (GTK offers no width of ours).
    m_grid = LayOutServiceSettings(this, wxSize(360, 280), LoadResString(IDS_SY_MORE_INFORMATION), SynchoraWebSite());
    m_grid->Bind(wxEVT_PG_CHANGED, &CSynchoraSettingsDlg::OnGridChanged, this);
}

CSynchoraSettingsDlg::~CSynchoraSettingsDlg() = default;

// Takes a copy, so edits do not reach the caller's settings until GetSettings is called. A call
// after OnInitDialog does not refill the grid.
void CSynchoraSettingsDlg::SetSettings(const SynchoraSettings& settings)
{
    m_settings = std::make_unique<SynchoraSettings>(settings);
}

// Without a copy the caller's settings stay untouched. Although const, the call acts on the song
// deck when the clear box is ticked, so call it when the edits are accepted, not merely to look at
// them.
bool CSynchoraSettingsDlg::GetSettings(SynchoraSettings& settings) const
{
    if (!m_settings)
        return false;
    settings = *m_settings;
    // The finder is looked up now, not when the dialog is made, so a deck that does not exist
    // gives null and the clearing is passed over.
    if (m_clearPlaylists)
        if (CPageSongFinder* finder = m_deckFinder ? m_deckFinder() : nullptr)
            finder->ClearSynchoraPlaylists();
    return true;
}

bool CSynchoraSettingsDlg::OnInitDialog()
{
    CBaseDialog::OnInitDialog();
    if (m_settings)
        FillGrid(*m_settings);
    return true;
}

// Builds the grid from the copy, category by category. An item added here needs a case under the
// same id in OnGridChanged, or its edits are ignored.
void CSynchoraSettingsDlg::FillGrid(SynchoraSettings& settings)
{
    m_grid->Append(new wxPropertyCategory(LoadResString(IDS_SY_CATEGORY_GENERAL), "General"));
    m_grid->Append(GridCheckItem(IDS_SY_ENABLE, settings.enabled));

    m_grid->Append(new wxPropertyCategory(LoadResString(IDS_SY_CATEGORY_LOGIN), "Login"));
    m_grid->Append(GridTextItem(IDS_SY_ACCOUNT_ID, settings.accountId));
    m_grid->Append(GridTextItem(IDS_SY_SERVER, settings.server));

    m_grid->Append(new wxPropertyCategory(LoadResString(IDS_SY_CATEGORY_PLAYLISTS), "Playlists"));
    // The clamp keeps the shown number within the spin range even if the stored one is outside it;
    // a stored 0 is shown as 1.
    auto* recent = new CRecentCountProperty(GridItemName(IDS_SY_RECENT_PLAYLISTS), ClampRecent(settings.recentPlaylists));
    DescribeGridItem(recent, IDS_SY_RECENT_PLAYLISTS);
    m_grid->Append(recent);
    // The editor is set through the grid, so the property is appended first.
    m_grid->SetPropertyEditor(recent, wxPGEditor_SpinCtrl);
    // The tick is an order for GetSettings and no part of SynchoraSettings, so it is kept in a
    // member of its own.
    m_grid->Append(GridCheckItem(IDS_SY_CLEAR_PLAYLISTS, m_clearPlaylists));

    m_grid->Append(new wxPropertyCategory(LoadResString(IDS_SY_CATEGORY_MESSAGING), "Messaging"));
    m_grid->Append(GridCheckItem(IDS_SY_FLASH_WINDOW, settings.flashWindow));
    m_grid->ExpandAll();
}

void CSynchoraSettingsDlg::OnGridChanged(wxPropertyGridEvent& event)
{
    wxPGProperty* item = event.GetProperty();
    if (!item || !m_settings)
        return;
    SynchoraSettings& settings = *m_settings;
    unsigned long id = 0;
    // Turns the item's name back into its id: "10405" selects the recent playlists case. A name
    // that is no number leaves 0, which no case takes.
    item->GetName().ToULong(&id);
    const wxVariant value = item->GetValue();
    switch (id) {
    case IDS_SY_ENABLE: settings.enabled = value.GetBool() ? 1 : 0; break;
    case IDS_SY_ACCOUNT_ID: settings.accountId = value.GetString(); break;
    case IDS_SY_SERVER: settings.server = value.GetString(); break;
    case IDS_SY_RECENT_PLAYLISTS: {
        settings.recentPlaylists = ClampRecent(value.GetLong());
        // Writes the held value back when it differs from the entry, so the cell and the copy
        // agree: for 12 the copy gets 10 and the cell is set to 10. Setting it from code sends no
        // further change event.
        if (value.GetLong() != settings.recentPlaylists)
            item->SetValue(static_cast<long>(settings.recentPlaylists));
        break;
    }
    case IDS_SY_CLEAR_PLAYLISTS: m_clearPlaylists = value.GetBool() ? 1 : 0; break;
    case IDS_SY_FLASH_WINDOW: settings.flashWindow = value.GetBool() ? 1 : 0; break;
    default: break;
    }
}

// The value is trimmed at both ends, so one of blanks alone counts as unset. Without a profile the
// built-in address is used too.
wxString SynchoraWebSite()
{
    wxString site;
    if (IProfileValues* profile = GetOnlineServicesProfile())
        site = profile->GetProfileString("OnlineServices", "SynchoraWebSite").Trim().Trim(false);
    return site.empty() ? wxString(kSynchoraWebSite) : site;
}

// The account id and the flash flag are not compared, so a change in those alone gives false.
// Going from 5 to 6 recent playlists gives true; a server name that differs only in case gives
// false.
bool SynchoraServiceNeedsRestart(const SynchoraSettings& before, const SynchoraSettings& after)
{
    return before.enabled != after.enabled || before.server.CmpNoCase(after.server) != 0 ||
           before.recentPlaylists != after.recentPlaylists;
}

void RestartSynchoraService(CPaneVersel* deck)
{
    if (deck) {
        // The deck starts the station when it is enabled and otherwise stops it and leaves
        // the Synchora source; a running station is stopped first so it starts afresh.
        StopSynchoraMulticastThread();
        deck->ApplySynchoraSettings();
    } else {
        StopSynchoraMulticastThread();
        StartSynchoraMulticastThread();
    }
    // Drops the text left by the earlier run, which a list of the current playlist would otherwise
    // be refreshed from.
    GetSynchoraEngine().ClearLastStateText();
}

// Both casts give null for a window or pane of another type, so callers must be ready for null
// even while a main window exists.
CPaneVersel* MainWindowSongDeck()
{
    auto* frame = dynamic_cast<CMainFrame*>(GetMainFrameWindow());
    return frame ? dynamic_cast<CPaneVersel*>(frame->GetPane(PaneSongs)) : nullptr;
}

// ---------------------------------------------------------------- link dialog

CSynchoraInCPBDlg::CSynchoraInCPBDlg(wxWindow* parent)
    : COwnerPlaced(parent, IDD_SYNCHORA_LINK, LoadResString(IDS_SY_LINK_CAPTION))
{
    const int gap = FromDIP(7);
    auto* fields = new wxFlexGridSizer(2, gap, gap);
    fields->AddGrowableCol(1);
    // An empty cell in the label column puts the check box in line with the text fields below it.
    fields->AddSpacer(0);
    fields->Add(new wxCheckBox(this, IDC_SY_LINKED, LoadResString(IDS_SY_LINKED)));
    for (auto [id, label] : {std::pair{IDC_SY_LINK_TITLE, IDS_SY_LINK_TITLE}, std::pair{IDC_SY_LINK_ID, IDS_SY_LINK_ID},
                             std::pair{IDC_SY_LINK_CREATED, IDS_SY_LINK_CREATED},
                             std::pair{IDC_SY_LINK_MODIFIED, IDS_SY_LINK_MODIFIED}}) {
        fields->Add(new wxStaticText(this, wxID_ANY, LoadResString(label)), wxSizerFlags().CenterVertical());
        fields->Add(new wxTextCtrl(this, id, wxString(), wxDefaultPosition, FromDIP(wxSize(260, -1)), wxTE_READONLY),
                    wxSizerFlags().Expand());
    }
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(fields, wxSizerFlags(1).Expand().Border(wxALL, gap * 2));
    sizer->Add(CreateSeparatedButtonSizer(wxOK | wxCANCEL), wxSizerFlags().Expand().Border(wxALL, gap * 2));
    SetSizerAndFit(sizer);
}

// Call before ShowModal: the dialog copies these members into its controls as it opens. The cue
// itself is not kept, so it need not outlive this call.
void CSynchoraInCPBDlg::SetFromSong(const CLyricItem& song)
{
    m_linked = 1;
    m_title = song.SynchoraSongTitle;
    m_id = song.SynchoraSongGUID;
    m_createDate = song.SynchoraCreate;
    m_modifiedDate = song.SynchoraModified;
}

// The casts rely on the control types the constructor gave these ids; a control changed there must
// be changed here as well. ChangeValue sets the text without sending a text event.
bool CSynchoraInCPBDlg::TransferDataToWindow()
{
    static_cast<wxCheckBox*>(FindWindow(IDC_SY_LINKED))->SetValue(m_linked != 0);
    static_cast<wxTextCtrl*>(FindWindow(IDC_SY_LINK_TITLE))->ChangeValue(m_title);
    static_cast<wxTextCtrl*>(FindWindow(IDC_SY_LINK_ID))->ChangeValue(m_id);
    static_cast<wxTextCtrl*>(FindWindow(IDC_SY_LINK_CREATED))->ChangeValue(m_createDate);
    static_cast<wxTextCtrl*>(FindWindow(IDC_SY_LINK_MODIFIED))->ChangeValue(m_modifiedDate);
    return true;
}

// Runs on OK. Just the check box is read back, since the four text fields are read-only.
bool CSynchoraInCPBDlg::TransferDataFromWindow()
{
    m_linked = static_cast<wxCheckBox*>(FindWindow(IDC_SY_LINKED))->GetValue() ? 1 : 0;
    return true;
}

bool RunSynchoraLinkDialog(wxWindow* parent, const CLyricItem& song)
{
    CSynchoraInCPBDlg dialog(parent);
    dialog.SetFromSong(song);
    // Both tests are needed: Cancel does not copy the controls back, and an OK with the box still
    // ticked keeps the link.
    return dialog.ShowModal() == wxID_OK && dialog.m_linked == 0;
}
