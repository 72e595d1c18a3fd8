/*
 * Shows and edits the control options on a working copy, m_options, which reaches the program's
 * live options when the page is applied. The check boxes are read at that moment, but the
 * click-to-fire choice is written to the working copy as soon as its controls are clicked. Loading
 * turns the stored values into control states and applying turns them back, so a change to one
 * direction needs the same change in the other. The working copy must be set before the controls
 * are loaded, since it is used unchecked.
 */
#include "app/gui/OptionsPage.h"

#include "app/AppOptions.h"
#include "app/RecentLists.h"
#include "app/SettingsRules.h"
#include "app/SettingsServices.h"
#include "app/gui/RestoreDefaultsDlg.h"
#include "app/gui/SettingsDlg.h"
#include "app/gui/SettingsStrings.h"
#include "base/CommandIds.h"
#include "base/GlobalHelpers.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbox.h>

CPageSettingsControl::CPageSettingsControl(wxWindow* parent) : CSettingsPage(IDD_OPTIONS_PAGE, parent)
{
    const int gap = FromDIP(6);
    // The page is the parent of the controls, so wxWidgets deletes them with it and the members
    // are plain pointers.
    auto check = [this](int id, unsigned text) { return new wxCheckBox(this, SettingsControlId(id), LoadResString(text)); };
    m_openInEditor = check(IDC_OPTIONS_OPEN_IN_EDITOR, IDS_LABEL_OPEN_IN_EDITOR);
    m_enableFiring = check(IDC_OPTIONS_VIEWER_FIRING, IDS_LABEL_ENABLE_VIEWER_FIRING);
    // wxRB_GROUP starts a new group, which the next radio button joins; that makes the two exclude
    // each other.
    m_single = new wxRadioButton(this, SettingsControlId(IDC_OPTIONS_SINGLE_CLICK), LoadResString(IDS_LABEL_SINGLE_CLICK),
                                 wxDefaultPosition, wxDefaultSize, wxRB_GROUP);
    m_double = new wxRadioButton(this, SettingsControlId(IDC_OPTIONS_DOUBLE_CLICK), LoadResString(IDS_LABEL_DOUBLE_CLICK));
    m_warnTemplate = check(IDC_OPTIONS_WARN_TEMPLATE, IDS_LABEL_WARN_TEMPLATE);
    m_warnFormat = check(IDC_OPTIONS_WARN_FORMAT, IDS_LABEL_WARN_FORMAT);
    m_warnStageText = check(IDC_OPTIONS_WARN_STAGE_TEXT, IDS_LABEL_WARN_STAGE_TEXT);
    m_warnSongSelect = check(IDC_OPTIONS_WARN_SONGSELECT, IDS_LABEL_WARN_SONGSELECT);
    auto* restore = new wxButton(this, SettingsControlId(IDC_OPTIONS_RESTORE_DEFAULTS), LoadResString(IDS_LABEL_RESTORE_DEFAULTS));
    auto* clear = new wxButton(this, SettingsControlId(IDC_OPTIONS_CLEAR_HISTORY), LoadResString(IDS_LABEL_CLEAR_HISTORY));

    auto* firing = new wxBoxSizer(wxVERTICAL);
    firing->Add(m_enableFiring);
    // Three gaps, 18 DIPs, set the radio buttons in below the check box they depend on.
    firing->Add(m_single, wxSizerFlags().Border(wxLEFT | wxTOP, gap * 3));
    firing->Add(m_double, wxSizerFlags().Border(wxLEFT | wxTOP, gap * 3));

    auto* warnings = new wxStaticBoxSizer(wxVERTICAL, this, LoadResString(IDS_LABEL_WARN_ME));
    for (wxCheckBox* box : {m_warnTemplate, m_warnFormat, m_warnStageText, m_warnSongSelect})
        warnings->Add(box, wxSizerFlags().Border(wxALL, gap / 2));

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(restore);
    buttons->Add(clear, wxSizerFlags().Border(wxLEFT, gap));

    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_openInEditor, wxSizerFlags().Border(wxALL, gap));
    sizer->Add(firing, wxSizerFlags().Border(wxALL, gap));
    sizer->Add(warnings, wxSizerFlags().Expand().Border(wxALL, gap));
    // Takes up the spare height, which keeps the two buttons at the bottom of the page.
    sizer->AddStretchSpacer();
    sizer->Add(buttons, wxSizerFlags().Border(wxALL, gap));
    SetSizer(sizer);

    for (wxCheckBox* box : {m_openInEditor, m_warnTemplate, m_warnFormat, m_warnStageText})
        box->Bind(wxEVT_CHECKBOX, &CPageSettingsControl::OnModifiedClick, this);
    m_enableFiring->Bind(wxEVT_CHECKBOX, &CPageSettingsControl::OnViewerFiring, this);
    // Both radio buttons write straight to the working options, 0 for single and 1 for double
    // click, so OnApply need not read them.
    m_single->Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { m_options->ClickToFire = 0; });
    m_double->Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { m_options->ClickToFire = 1; });
    restore->Bind(wxEVT_BUTTON, &CPageSettingsControl::OnRestoreDefaultsButton, this);
    clear->Bind(wxEVT_BUTTON, &CPageSettingsControl::OnClearHistory, this);
}

void CPageSettingsControl::LoadControls()
{
    const CAppOptions& o = *m_options;
    // The two DoNotShow options are stored the other way round from their boxes: 0 ticks the
    // warning and any other value clears it. The options below them are stored the same way as
    // they are shown.
    m_warnFormat->SetValue(o.DoNotShowApplyDefaultStyleDialog == 0);
    m_warnTemplate->SetValue(o.DoNotShowApplyTemplateDialog == 0);
    m_openInEditor->SetValue(o.AutoOpenCueProperties != 0);
    m_warnStageText->SetValue(o.WarnDeleteStageText != 0);
    m_warnSongSelect->SetValue(o.WarnDownloadSongSelectSong != 0);
    // Values outside 0-2 leave the viewer controls as they are.
    if (const auto firing = ViewerFiringForClickToFire(o.ClickToFire)) {
        // SetValue raises no check box event, so the member has to be set by hand along with the
        // box. OnViewerFiring flips it and would run opposite to the box if the two differed here.
        m_viewerFiring = firing->enabled;
        m_enableFiring->SetValue(firing->enabled);
        m_single->SetValue(firing->singleClick);
        m_double->SetValue(!firing->singleClick);
        m_single->Enable(firing->enabled);
        m_double->Enable(firing->enabled);
    }
}

void CPageSettingsControl::OnModifiedClick(wxCommandEvent& event)
{
    SendPageModified(1);
    // Lets the event go on to further handlers after the page has been reported as changed.
    event.Skip();
}

void CPageSettingsControl::OnViewerFiring(wxCommandEvent&)
{
    // Flips the remembered state instead of reading the box, relying on LoadControls to have made
    // them equal. The radio buttons keep their choice while disabled, so it still counts when
    // firing is turned on again.
    m_viewerFiring = !m_viewerFiring;
    m_single->Enable(m_viewerFiring);
    m_double->Enable(m_viewerFiring);
    m_options->ClickToFire = ClickToFireFromControls(m_viewerFiring, m_single->GetValue());
}

bool CPageSettingsControl::OnApply()
{
    CAppOptions& o = *m_options;
    // Undoes the inversion made in LoadControls: a ticked warning stores 0.
    o.DoNotShowApplyDefaultStyleDialog = m_warnFormat->GetValue() ? 0 : 1;
    o.DoNotShowApplyTemplateDialog = m_warnTemplate->GetValue() ? 0 : 1;
    o.AutoOpenCueProperties = m_openInEditor->GetValue() ? 1 : 0;
    o.WarnDeleteStageText = m_warnStageText->GetValue() ? 1 : 0;
    o.WarnDownloadSongSelectSong = m_warnSongSelect->GetValue() ? 1 : 0;
    CAppOptions& live = GetAppOptions();
    // ClickToFire is copied by itself, in addition to the control group. Its value is already in
    // the working options, put there by the click handlers or by loading.
    live.ClickToFire = o.ClickToFire;
    live.CopyGroups(o, OPTGROUP_CONTROL);
    return CSettingsPage::OnApply();
}

void CPageSettingsControl::RestoreDefaults()
{
    RestoreControlPageDefaults(*m_options);
    // The controls have to be filled again, or OnApply would write their old states back over the
    // restored defaults. The live options stay as they are until then.
    LoadControls();
    SetModified(true);
}

void CPageSettingsControl::OnRestoreDefaultsButton(wxCommandEvent&)
{
    CRestoreDefaultSettingsDialog dialog(*m_options, this);
    dialog.SetNotifyWindow(GetOwnerWindow());
    dialog.ShowModal();
}

void CPageSettingsControl::OnClearHistory(wxCommandEvent&)
{
    // The lists are cleared through callbacks: one is the application's own function, the other
    // comes from the settings hooks. The working options are not involved, so this does not wait
    // for OnApply.
    const SettingsHooks& hooks = GetSettingsHooks();
    ClearHistoryParts parts;
    parts.clearRecentValueLists = &ClearRecentValueLists;
    parts.clearDeckHistories = hooks.clearDeckHistories;
    ClearHistory(parts);
}
