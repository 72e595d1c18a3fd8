/*
 * Shows the service's settings in a property grid and edits a private copy of them.
 * ShowTeamlyreSettingsDialog passes the application's settings in, and takes the copy back only on
 * OK. FillGrid builds the rows from the copy, and OnGridChanged writes each edit back to it by the
 * number in the row's name. The address is the exception: its row has a button that opens a dialog
 * of its own through OnUrlButton. Changes that affect several rows rebuild the whole grid, which
 * is put off until the running grid event is over.
 */
#include "online/gui/TeamlyreSettingsDlg.h"

#include "base/GlobalHelpers.h"
#include "online/gui/GridItems.h"
#include "online/TeamlyreSettings.h"
#include "online/gui/TLChangeURLDlg.h"

#include <wx/bmpbuttn.h>
#include <wx/button.h>
#include <wx/hyperlink.h>
#include <wx/propgrid/advprops.h>
#include <wx/propgrid/editors.h>
#include <wx/propgrid/propgrid.h>
#include <wx/propgrid/props.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

enum : unsigned {
    IDS_TL_CATEGORY_GENERAL = 60095,
    IDS_TL_CATEGORY_LOGIN = 889,
    IDS_TL_CATEGORY_SETS = 891,
    IDS_TL_EDIT_URL = 60070,
    IDS_TL_SETTINGS_CAPTION = 67404,
    IDS_TL_MORE_INFORMATION = 67405,
};
// The service's picture beside the link to its web site.
constexpr int kTeamlyrePicture = 729;

namespace {

// A text that cannot be typed into, with the "..." button beside it.
class CTLUrlEditor : public wxPGTextCtrlAndButtonEditor {
public:
    wxString GetName() const override { return "TeamlyreUrl"; }
    wxPGWindowList CreateControls(wxPropertyGrid* grid, wxPGProperty* property, const wxPoint& pos,
                                  const wxSize& size) const override
    {
        wxPGWindowList windows = wxPGTextCtrlAndButtonEditor::CreateControls(grid, property, pos, size);
        // The address can change only through the button. OnGridChanged has no case for this row,
        // so text typed here would not reach the settings.
        if (auto* edit = wxDynamicCast(windows.GetPrimary(), wxTextCtrl))
            edit->SetEditable(false);
        if (wxWindow* button = windows.GetSecondary())
            button->SetToolTip(LoadResString(IDS_TL_EDIT_URL));
        return windows;
    }
};

// The static registers the editor once, at the first address row, although each rebuild of the
// grid creates a new row. The property grid library owns the registered editor, so it is not
// deleted here.
wxPGEditor* UrlEditor()
{
    static wxPGEditor* editor = wxPropertyGrid::RegisterEditorClass(new CTLUrlEditor, "TeamlyreUrl");
    return editor;
}

class CTLUrlProperty : public wxStringProperty {
public:
    CTLUrlProperty(const wxString& label, const wxString& name, const wxString& value, CTeamlyreSettingsDlg* dialog)
        : wxStringProperty(label, name, value), m_dialog(dialog)
    {
        SetEditor(UrlEditor());
    }
    bool OnEvent(wxPropertyGrid*, wxWindow*, wxEvent& event) override
    {
        if (event.GetEventType() == wxEVT_BUTTON) {
            // The dialog rebuilds the grid, this item included: not while it is handling.
            CTeamlyreSettingsDlg* dialog = m_dialog;
            // The lambda holds the dialog and not this item, because OnUrlButton ends in a rebuild
            // that deletes the item.
            dialog->CallAfter([dialog] { dialog->OnUrlButton(); });
            return false;
        }
        return false;
    }

private:
    CTeamlyreSettingsDlg* m_dialog;
};


// Ignores case, so "music set" counts as present when the list has "Music Set".
bool ContainsNoCase(const std::vector<wxString>& names, const wxString& name)
{
    for (const wxString& entry : names)
        if (entry.CmpNoCase(name) == 0)
            return true;
    return false;
}

} // namespace

CTeamlyreSettingsDlg::CTeamlyreSettingsDlg(wxWindow* parent)
    : CBaseDialog(IDD_TL_SETTINGS, parent, LoadResString(IDS_TL_SETTINGS_CAPTION))
{
    m_grid = LayOutServiceSettings(this, wxSize(380, 300), LoadResString(IDS_TL_MORE_INFORMATION), kTeamlyreWebSite,
                                   kTeamlyrePicture);
    m_grid->Bind(wxEVT_PG_CHANGED, &CTeamlyreSettingsDlg::OnGridChanged, this);
}

CTeamlyreSettingsDlg::~CTeamlyreSettingsDlg() = default;

// Must come before the dialog is shown: OnInitDialog leaves the grid empty when there are no
// settings.
void CTeamlyreSettingsDlg::SetSettings(const CTeamlyreSettings& settings)
{
    m_settings = std::make_unique<CTeamlyreSettings>(settings);
}

bool CTeamlyreSettingsDlg::GetSettings(CTeamlyreSettings& settings) const
{
    if (!m_settings)
        return false;
    settings = *m_settings;
    return true;
}

bool CTeamlyreSettingsDlg::OnInitDialog()
{
    CBaseDialog::OnInitDialog();
    if (m_settings)
        FillGrid(m_grid, *m_settings);
    return true;
}

// Clear deletes every item, so this must not run inside an event of one of them; callers go
// through CallAfter. Edits survive because they are already in m_settings, from which the rows are
// made again.
void CTeamlyreSettingsDlg::RebuildGrid()
{
    m_grid->Clear();
    if (m_settings)
        FillGrid(m_grid, *m_settings);
}

// Rows fall under the category appended before them, so the order of the calls is the layout.
// Besides filling the grid it can change the settings, by giving them a first list of section
// names.
void CTeamlyreSettingsDlg::FillGrid(wxPropertyGrid* grid, CTeamlyreSettings& settings)
{
    const bool disabled = !settings.m_enabled;

    grid->Append(new wxPropertyCategory(LoadResString(IDS_TL_CATEGORY_GENERAL), "General"));
    grid->Append(GridCheckItem(IDS_TL_ENABLE, settings.m_enabled));

    grid->Append(new wxPropertyCategory(LoadResString(IDS_TL_CATEGORY_LOGIN), "Login"));
    grid->Append(GridTextItem(IDS_TL_USER_NAME, settings.m_userName))->ChangeFlag(wxPG_PROP_READONLY, disabled);
    wxPGProperty* password = grid->Append(GridTextItem(IDS_TL_PASSWORD, settings.m_password));
    // Shows the password masked in the grid; the value itself stays plain text in the settings.
    password->SetAttribute(wxPG_STRING_PASSWORD, true);
    password->ChangeFlag(wxPG_PROP_READONLY, disabled);
    grid->Append(GridCheckItem(IDS_TL_SAVE_PASSWORD, settings.m_savePassword))->ChangeFlag(wxPG_PROP_READONLY, disabled);
    auto* url = new CTLUrlProperty(wxString(), GridItemName(IDS_TL_URL), settings.m_url, this);
    DescribeGridItem(url, IDS_TL_URL);
    grid->Append(url);

    grid->Append(new wxPropertyCategory(LoadResString(IDS_TL_CATEGORY_SETS), "Sets"));
    grid->Append(GridCheckItem(IDS_TL_INSERT_AS_SECTION, settings.m_insertAsSection))
        ->ChangeFlag(wxPG_PROP_READONLY, disabled);
    // An empty list gets three default names. They are stored in the settings, not just shown, so
    // names typed later are added to them and the list goes back to the caller on OK.
    if (settings.m_sectionNames.empty())
        settings.m_sectionNames = {LoadResString(IDS_TL_USE_SET_NAME), LoadResString(IDS_TL_MUSIC_SET),
                                   LoadResString(IDS_TL_WORSHIP_SET)};
    wxArrayString choices;
    for (const wxString& name : settings.m_sectionNames)
        choices.Add(name);
    auto* sectionName = new wxEditEnumProperty(wxString(), GridItemName(IDS_TL_SECTION_NAME), choices, wxArrayInt(),
                                               settings.m_sectionName);
    DescribeGridItem(sectionName, IDS_TL_SECTION_NAME);
    // The section name needs both switches: the service enabled and sets inserted as a section.
    // Either one off makes the row read-only.
    grid->Append(sectionName)->ChangeFlag(wxPG_PROP_READONLY, disabled || !settings.m_insertAsSection);
    grid->ExpandAll();
}

void CTeamlyreSettingsDlg::OnGridChanged(wxPropertyGridEvent& event)
{
    wxPGProperty* item = event.GetProperty();
    if (!item || !m_settings)
        return;
    CTeamlyreSettings& settings = *m_settings;
    // The row's name is read back as the number that the cases below compare. The start value 0
    // matches none of them, so a name that is not a number changes nothing.
    unsigned long id = 0;
    item->GetName().ToULong(&id);
    const wxVariant value = item->GetValue();
    switch (id) {
    case IDS_TL_ENABLE:
        // The new state must be stored before the rebuild reads it. The rebuild itself waits,
        // since it deletes the item whose event is being handled here.
        settings.m_enabled = value.GetBool() ? 1 : 0;
        // Every read-only state follows.
        CallAfter([this] { RebuildGrid(); });
        break;
    case IDS_TL_USER_NAME: settings.m_userName = value.GetString(); break;
    case IDS_TL_PASSWORD: settings.m_password = value.GetString(); break;
    case IDS_TL_SAVE_PASSWORD: settings.m_savePassword = value.GetBool() ? 1 : 0; break;
    case IDS_TL_INSERT_AS_SECTION:
        settings.m_insertAsSection = value.GetBool() ? 1 : 0;
        // Just one row depends on this switch, so its flag is changed in place without a rebuild.
        // The enabled state needs no test, because this row is itself read-only while the service
        // is disabled.
        if (wxPGProperty* sectionName = m_grid->GetPropertyByName(GridItemName(IDS_TL_SECTION_NAME)))
            sectionName->ChangeFlag(wxPG_PROP_READONLY, !settings.m_insertAsSection);
        m_grid->RefreshGrid();
        break;
    case IDS_TL_SECTION_NAME: {
        const wxString name = item->GetValueAsString();
        settings.m_sectionName = name;
        // A new name joins both the stored list and the open row's choices, so it can be picked
        // again at once. An empty name, or one differing only in case, becomes the current name
        // but does not lengthen the list.
        if (!name.empty() && !ContainsNoCase(settings.m_sectionNames, name)) {
            settings.m_sectionNames.push_back(name);
            item->AddChoice(name);
        }
        break;
    }
    default: break;
    }
}

void CTeamlyreSettingsDlg::OnUrlButton()
{
    if (!m_settings)
        return;
    CTLChangeURLDlg dialog(this);
    // The inner dialog starts from the confirmed address. On OK both address fields take the new
    // one, so they agree again; Cancel changes neither.
    dialog.SetUrl(m_settings->m_confirmedUrl);
    if (dialog.ShowModal() != wxID_OK)
        return;
    m_settings->m_url = dialog.GetNewUrl();
    m_settings->m_confirmedUrl = m_settings->m_url;
    // The address row shows the value it was created with, so it is made again to show the new
    // one. This is possible here because the button's handler has already returned.
    RebuildGrid();
}

// The dialog holds a copy, so Cancel needs no undo. A new address too reaches the application's
// settings only when this outer dialog closes with OK.
void ShowTeamlyreSettingsDialog(wxWindow* parent)
{
    CTeamlyreSettingsDlg dialog(parent);
    dialog.SetSettings(TheTeamlyreSettings());
    if (dialog.ShowModal() == wxID_OK)
        dialog.GetSettings(TheTeamlyreSettings());
}
