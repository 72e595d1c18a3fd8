/*
 * Runs the setup wizard: pages offer features, the user picks some, and after Finish a worker
 * applies them behind a progress dialog. The feature pages and the extended-desktop page register
 * their features when first activated. The sheet's registry owns these, while the pages and the
 * summary tree hold plain pointers to them. Leaving such a page with Next turns its boxes or radio
 * buttons into Select or Deselect, which the summary reads back. The registry then moves to the
 * worker, and the plain pointers must not be used any more.
 */
#include "setup/gui/SetupAssistantWizard.h"

#include "base/GlobalHelpers.h"
#include "base/HelpTopics.h"
#include "controls/gui/ControlHooks.h"
#include "platform/MessageBox.h"
#include "setup/Display.h"
#include "setup/PreviousVersion.h"
#include "setup/SetupAssistantAlert.h"
#include "setup/SetupAssistantHooks.h"
#include "setup/SetupAssistantUpgrade.h"
#include "setup/gui/DisplayPropertiesPage.h"

#include <wx/app.h>
#include <wx/bookctrl.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/dcmemory.h>
#include <wx/gauge.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbmp.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/treectrl.h>

#include <future>
#include <thread>

namespace {

wxDEFINE_EVENT(EVT_FEATURE_PROGRESS, wxThreadEvent);

// The pages measure 410 by 200 dialog units.
wxSize PageSize(wxWindow* window) { return window->ConvertDialogToPixels(wxSize(410, 200)); }

// A description panel: white, the text wrapped to its width.
wxStaticText* MakeDescriptionPanel(wxWindow* parent, int id)
{
    // With wxST_NO_AUTORESIZE a new description does not resize the control, which keeps the space
    // its sizer gave it.
    auto* panel = new wxStaticText(parent, id, "", wxDefaultPosition, wxDefaultSize, wxST_NO_AUTORESIZE);
    panel->SetBackgroundColour(*wxWHITE);
    return panel;
}

// Ties a tree item to its feature. The tree deletes this object together with the item, but the
// feature belongs to the sheet's registry and is not deleted here.
class FeatureItemData : public wxTreeItemData {
public:
    explicit FeatureItemData(ILauncherFeature* feature) : feature(feature) {}
    ILauncherFeature* feature;
};

// A small picture of the desktop: one display, or two with the desktop across both.
wxBitmap DesktopPicture(wxWindow* window, bool extended)
{
    const wxSize size = window->FromDIP(wxSize(extended ? 120 : 60, 44));
    wxBitmap bitmap(size);
    wxMemoryDC dc(bitmap);
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    const int screenWidth = window->FromDIP(52);
    for (int i = 0; i < (extended ? 2 : 1); ++i) {
        // Before scaling, the screens start at 4 and 64 and are 52 wide, so they end at 56 and 116
        // and stay inside the picture's width of 60 or 120.
        const int left = window->FromDIP(4) + i * window->FromDIP(60);
        dc.SetPen(*wxBLACK_PEN);
        dc.SetBrush(wxBrush(wxColour(58, 110, 165)));
        dc.DrawRectangle(left, window->FromDIP(2), screenWidth, window->FromDIP(34));
        // The stand is 12 wide and centred under its screen: for the first one it starts at 4 + 26
        // - 6 = 24. It reaches from 36 down to 42 in a picture 44 high.
        dc.DrawRectangle(left + screenWidth / 2 - window->FromDIP(6), window->FromDIP(36), window->FromDIP(12),
                         window->FromDIP(6));
    }
    // The bitmap has to leave the device context before it is returned, as a bitmap still selected
    // there must not be used elsewhere.
    dc.SelectObject(wxNullBitmap);
    return bitmap;
}

} // namespace

// ------------------------------------------------------------------------ sheet

CLauncherWizard::CLauncherWizard(wxWindow* parent)
{
    SetWizardMode(true);
    Create(parent, wxID_ANY, LoadResString(63760), wxDefaultPosition, wxDefaultSize,
           wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER);
}

ILauncherFeature* CLauncherWizard::AddFeature(const wxString& title, std::unique_ptr<ILauncherFeature> feature)
{
    // Read before the move, which empties the unique_ptr. The caller may keep this pointer but not
    // delete it, since ownership passes to the registry.
    ILauncherFeature* raw = feature.get();
    ::AddFeature(m_registry, title, std::move(feature));
    return raw;
}

// True means that Finish was pressed and the run has ended, not that each feature was applied:
// after a Cancel in the progress dialog the result is still true.
bool CLauncherWizard::RunFeatures()
{
    if (DoModal() != ID_WIZFINISH)
        return false;
    ApplyRegisteredFeatures();
    return true;
}

// The order matters. The dialog learns of the flag before ShowModal, and the join comes last
// because the worker writes to the local flag. While the dialog is modal, its event loop also
// serves CallOnUserInterfaceThread; joining while the worker still has features to apply could
// block the very thread such a call waits for.
void CLauncherWizard::ApplyRegisteredFeatures()
{
    CFeatureProgressDlg dialog;
    std::shared_ptr<CFeatureProgress> progress = dialog.GetProgress();
    // The worker takes the registry over before it starts; the sheet keeps none.
    FeatureRegistry registry;
    registry.swap(m_registry);
    std::atomic<bool> done{false};
    // The lambda is mutable so that it can move the features on out of its own capture; a registry
    // of unique_ptrs cannot be copied. The flag is set after ApplyFeatures has returned, so it
    // also means that no feature is running any more.
    std::thread worker([features = std::move(registry), progress, &done]() mutable {
        ApplyFeatures(std::move(features), progress);
        done.store(true);
    });
    dialog.SetWorkerDone(&done);
    dialog.ShowModal();
    // The dialog closes only once the worker has ended, also after Cancel.
    worker.join();
}

// ------------------------------------------------------------------------ page base

CLauncherPage::CLauncherPage(CLauncherWizard* sheet, unsigned buttons)
    : wxPanel(sheet->GetBookCtrl()), m_sheet(sheet), m_buttons(buttons)
{
    m_titleFont = wxFont(wxFontInfo(ScaleByDpi(18)).Family(wxFONTFAMILY_SWISS).Bold().FaceName("Arial"));
    // Without the face the desktop's sans-serif stands in.
    if (!m_titleFont.IsOk())
        m_titleFont = wxFont(wxFontInfo(ScaleByDpi(18)).Family(wxFONTFAMILY_SWISS).Bold());
    SetMinSize(PageSize(this));
}

void CLauncherPage::SetTitleFont(wxWindow* control)
{
    wxFont font = m_titleFont;
    // The height is in pixels, as the title font is made.
    font.SetPixelSize(wxSize(0, ScaleByDpi(18)));
    control->SetFont(font);
    control->Refresh();
}

// Builds the page on its first activation, as a constructor of this base class could not reach the
// derived OnInitPage. A page marked to be skipped returns false, but its OnInitPage has run by
// then; the wizard buttons and the focus stay as they were.
bool CLauncherPage::OnSetActive()
{
    if (!m_initialised) {
        m_initialised = true;
        OnInitPage();
        Layout();
    }
    if (m_skip)
        return false;
    m_sheet->SetWizardButtons(m_buttons);
    if (wxButton* next = m_sheet->GetNextButton(); next && next->IsShown() && next->IsEnabled())
        next->SetFocus();
    return true;
}

// The page owns the sizer once SetSizer has run, so callers add to it and do not delete it.
wxBoxSizer* CLauncherPage::MakeColumn()
{
    auto* column = new wxBoxSizer(wxVERTICAL);
    SetSizer(column);
    return column;
}

// ------------------------------------------------------------------------ welcome

CLauncherWelcome::CLauncherWelcome(CLauncherWizard* sheet) : CLauncherPage(sheet, PSWIZB_NEXT) {}

void CLauncherWelcome::OnInitPage()
{
    wxBoxSizer* column = MakeColumn();
    auto* text = new wxStaticText(this, 1060, LoadResString(1016));
    text->Wrap(PageSize(this).x - FromDIP(24));
    column->Add(text, wxSizerFlags(1).Expand().Border(wxALL, FromDIP(12)));
}

// ------------------------------------------------------------------------ feature pages

CLauncherFeaturePage::CLauncherFeaturePage(CLauncherWizard* sheet, unsigned descriptionId, unsigned groupId)
    : CLauncherPage(sheet), m_descriptionId(descriptionId), m_groupId(groupId)
{
}

void CLauncherFeaturePage::OnInitPage()
{
    wxBoxSizer* column = MakeColumn();
    m_description = new wxStaticText(this, 1036, LoadResString(m_descriptionId));
    SetTitleFont(m_description);
    m_description->Wrap(PageSize(this).x - FromDIP(16));
    column->Add(m_description, wxSizerFlags().Expand().Border(wxALL, FromDIP(8)));
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    auto* group = new wxStaticBoxSizer(wxVERTICAL, this, LoadResString(m_groupId));
    group->GetStaticBox()->SetId(1037);
    // The boxes are all made here and hidden; AddFeature then labels and shows them one after
    // another, so that box i belongs to m_bound[i].
    for (int i = 0; i < kMaxFeatures; ++i) {
        m_boxes[i] = new wxCheckBox(group->GetStaticBox(), 1029 + i, wxString::Format("Feature %d", i + 1));
        m_boxes[i]->Hide();
        group->Add(m_boxes[i], wxSizerFlags().Border(wxALL, FromDIP(3)));
        // The focus handlers use m_panel, which is made further down. That works because a hidden
        // box cannot take the focus, and boxes are first shown by AddFeatures at the end. Skip
        // passes the event on, so the check box still does its own focus handling.
        m_boxes[i]->Bind(wxEVT_SET_FOCUS, [this, i](wxFocusEvent& event) {
            if (m_bound[i])
                m_panel->SetLabel(m_bound[i]->GetDescription());
            event.Skip();
        });
        m_boxes[i]->Bind(wxEVT_KILL_FOCUS, [this](wxFocusEvent& event) {
            m_panel->SetLabel("");
            event.Skip();
        });
    }
    row->Add(group, wxSizerFlags(1).Expand().Border(wxRIGHT, FromDIP(8)));
    m_panel = MakeDescriptionPanel(this, 1035);
    row->Add(m_panel, wxSizerFlags(1).Expand());
    column->Add(row, wxSizerFlags(1).Expand().Border(wxLEFT | wxRIGHT | wxBOTTOM, FromDIP(8)));
    // Comes last, because AddFeature needs the boxes made above.
    AddFeatures();
}

// Registers the feature first and then gives it the next free box. A feature that is unavailable,
// or finds no box left, cannot be ticked here and uses up no box: if the second of three is
// unavailable, the first gets box 0 and the third box 1.
void CLauncherFeaturePage::AddFeature(std::unique_ptr<ILauncherFeature> feature)
{
    ILauncherFeature* raw = Sheet()->AddFeature(GetPageTitle(), std::move(feature));
    if (!raw || m_next >= kMaxFeatures || !raw->IsAvailable())
        return;
    wxCheckBox* box = m_boxes[m_next];
    m_bound[m_next] = raw;
    box->SetLabel(raw->GetName());
    box->SetValue(false);
    box->Show();
    box->Enable(raw->IsAvailable());
    ++m_next;
}

// Runs each time the page is left with Next, so a box unticked after going back also withdraws its
// feature. Slots without a feature are null and passed over.
int CLauncherFeaturePage::OnWizardNext()
{
    for (int i = 0; i < kMaxFeatures; ++i)
        if (m_bound[i]) {
            if (m_boxes[i]->GetValue())
                m_bound[i]->Select();
            else
                m_bound[i]->Deselect();
        }
    return 0;
}

CLauncherUpgrade::CLauncherUpgrade(CLauncherWizard* sheet) : CLauncherFeaturePage(sheet, 60241, 60243) {}

void CLauncherUpgrade::AddFeatures()
{
    for (auto& feature : MakeUpdatingFeatures(HasPreviousVersion()))
        AddFeature(std::move(feature));
}

CLauncherWindowsOptions::CLauncherWindowsOptions(CLauncherWizard* sheet) : CLauncherFeaturePage(sheet, 60242, 60244)
{
}

void CLauncherWindowsOptions::AddFeatures()
{
    for (auto& feature : MakeWindowsOptionFeatures())
        AddFeature(std::move(feature));
}

// ------------------------------------------------------------------------ extended desktop

CExtendedDesktop::CExtendedDesktop(CLauncherWizard* sheet, CLauncherPage* displayProperties)
    : CLauncherPage(sheet), m_displayProperties(displayProperties)
{
}

void CExtendedDesktop::OnInitPage()
{
    wxBoxSizer* column = MakeColumn();
    auto* title = new wxStaticText(this, 1050, LoadResString(63761));
    SetTitleFont(title);
    column->Add(title, wxSizerFlags().Border(wxALL, FromDIP(8)));
    auto* text = new wxStaticText(this, 1051, LoadResString(63762));
    text->Wrap(PageSize(this).x - FromDIP(16));
    column->Add(text, wxSizerFlags().Expand().Border(wxLEFT | wxRIGHT, FromDIP(8)));
    auto* pictures = new wxBoxSizer(wxHORIZONTAL);
    for (const bool extended : {false, true}) {
        auto* one = new wxBoxSizer(wxVERTICAL);
        one->Add(new wxStaticText(this, extended ? 1055 : 1053, LoadResString(extended ? 63763 : 59503)));
        one->Add(new wxStaticBitmap(this, extended ? 1056 : 1054, DesktopPicture(this, extended)));
        pictures->Add(one, wxSizerFlags().Border(wxALL, FromDIP(8)));
    }
    column->Add(pictures);
    // wxRB_GROUP opens a group that the next two radio buttons join, so picking one of the three
    // clears the others.
    m_turnOn = new wxRadioButton(this, 1052, LoadResString(60130), wxDefaultPosition, wxDefaultSize,
                                 wxRB_GROUP);
    m_editMyself = new wxRadioButton(this, 1057, LoadResString(63764));
    m_dontChange = new wxRadioButton(this, 1058, LoadResString(63765));
    for (wxRadioButton* radio : {m_turnOn, m_editMyself, m_dontChange})
        column->Add(radio, wxSizerFlags().Border(wxLEFT | wxTOP, FromDIP(8)));
    // The displays stay as they are unless the user picks something else. This is also the one
    // choice left enabled when the feature is unavailable.
    m_dontChange->SetValue(true);
    auto feature = std::make_unique<CExtendedDispFeature>();
    // Asked before the move below, which leaves the unique_ptr empty.
    const bool available = feature->IsAvailable();
    m_feature = Sheet()->AddFeature(DisplaySettingsPageTitle(), std::move(feature));
    if (!available) {
        // Without XRandR (as under Wayland) the displays cannot be changed from here.
        m_turnOn->Disable();
        m_editMyself->Disable();
        column->Add(new wxStaticText(this, wxID_ANY, LoadResString(67200)),
                    wxSizerFlags().Border(wxALL, FromDIP(8)));
    }
}

// Turns the three choices into two settings. Turning the desktop on selects the feature and skips
// the display properties page; editing it oneself deselects the feature and opens that page;
// changing nothing deselects the feature and skips the page. The skip mark must be set here,
// before the sheet activates the next page, because OnSetActive tests it.
int CExtendedDesktop::OnWizardNext()
{
    const bool editMyself = m_editMyself && m_editMyself->GetValue();
    if (m_displayProperties)
        m_displayProperties->SetSkip(!editMyself);
    // The feature and the radio buttons are made in the same OnInitPage, so a feature that is
    // there also means that m_turnOn can be read.
    if (m_feature) {
        if (!editMyself && m_turnOn->GetValue())
            m_feature->Select();
        else
            m_feature->Deselect();
    }
    return 0;
}

// ------------------------------------------------------------------------ summary

CLauncherSummary::CLauncherSummary(CLauncherWizard* sheet) : CLauncherPage(sheet, PSWIZB_BACK | PSWIZB_FINISH) {}

void CLauncherSummary::OnInitPage()
{
    wxBoxSizer* column = MakeColumn();
    auto* title = new wxStaticText(this, 1059, LoadResString(63766));
    SetTitleFont(title);
    column->Add(title, wxSizerFlags().Border(wxALL, FromDIP(8)));
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    auto* group = new wxStaticBoxSizer(wxVERTICAL, this, LoadResString(63767));
    m_tree = new wxTreeCtrl(group->GetStaticBox(), 2195, wxDefaultPosition, wxDefaultSize,
                            wxTR_DEFAULT_STYLE | wxTR_HIDE_ROOT);
    group->Add(m_tree, wxSizerFlags(1).Expand());
    row->Add(group, wxSizerFlags(1).Expand().Border(wxRIGHT, FromDIP(8)));
    m_panel = MakeDescriptionPanel(this, 1036);
    row->Add(m_panel, wxSizerFlags(1).Expand());
    column->Add(row, wxSizerFlags(1).Expand().Border(wxLEFT | wxRIGHT | wxBOTTOM, FromDIP(8)));
    m_tree->Bind(wxEVT_TREE_SEL_CHANGED, &CLauncherSummary::OnSelectionChanged, this);
}

bool CLauncherSummary::OnSetActive()
{
    if (!CLauncherPage::OnSetActive())
        return false;
    if (wxButton* finish = Sheet()->GetFinishButton())
        finish->SetLabel(LoadResString(42764));
    m_panel->SetLabel("");
    m_tree->DeleteAllItems();
    const wxTreeItemId root = m_tree->AddRoot("");
    for (const auto& [title, features] : Sheet()->GetRegistry()) {
        const wxTreeItemId item = m_tree->AppendItem(root, title);
        bool any = false;
        for (const auto& feature : features)
            if (feature->IsSelected()) {
                m_tree->AppendItem(item, feature->GetName(), -1, -1, new FeatureItemData(feature.get()));
                any = true;
            }
        if (!any)
            m_tree->AppendItem(item, LoadResString(50178));
        m_tree->Expand(item);
    }
    return true;
}

// Page titles and the line for an empty group carry no FeatureItemdata, so the cast gives null and
// the panel is emptied.
void CLauncherSummary::OnSelectionChanged(wxTreeEvent& event)
{
    const auto* data = event.GetItem().IsOk() ? dynamic_cast<FeatureItemData*>(m_tree->GetItemData(event.GetItem()))
                                              : nullptr;
    m_panel->SetLabel(data ? data->feature->GetDescription() : wxString());
    // Wrap puts line breaks into the label for the panel's present width, so it has to follow each
    // SetLabel, which replaces the broken text.
    m_panel->Wrap(m_panel->GetSize().x);
}

// ------------------------------------------------------------------------ progress dialog

CFeatureProgressDlg::CFeatureProgressDlg()
    : COwnerPlaced(nullptr, wxID_ANY, LoadResString(63768)), m_timer(this, 1)
{
    // The progress object gets this dialog as its sink and is shared with the worker, so it can
    // outlive the dialog; the destructor detaches the sink for that reason.
    m_progress = std::make_shared<CFeatureProgress>(this);
    auto* column = new wxBoxSizer(wxVERTICAL);
    m_bar = new wxGauge(this, 1049, 1);
    m_status = new wxStaticText(this, 1048, LoadResString(63769));
    column->Add(m_bar, wxSizerFlags().Expand().Border(wxALL, FromDIP(8)));
    column->Add(m_status, wxSizerFlags().Expand().Border(wxLEFT | wxRIGHT, FromDIP(8)));
    column->Add(new wxButton(this, wxID_CANCEL, LoadResString(42765)), wxSizerFlags().Right().Border(wxALL, FromDIP(8)));
    SetSizer(column);
    SetMinSize(ConvertDialogToPixels(wxSize(245, 50)));
    Fit();
    Bind(EVT_FEATURE_PROGRESS, &CFeatureProgressDlg::OnProgress, this);
    Bind(wxEVT_TIMER, &CFeatureProgressDlg::OnTimer, this);
    Bind(wxEVT_BUTTON, &CFeatureProgressDlg::OnCancel, this, wxID_CANCEL);
    // Polling starts when the dialog is being shown, and so after the caller has passed the
    // worker's flag. Skip lets the default initialisation of the dialog run too.
    Bind(wxEVT_INIT_DIALOG, [this](wxInitDialogEvent& event) {
        event.Skip();
        m_timer.Start(100);
        m_progress->SetReady();
    });
    // Escape and the window's close box mean Cancel as well.
    SetEscapeId(wxID_NONE);
    // The event is not skipped, so the close box does not end the dialog. It asks the run to stop,
    // and OnTimer ends the dialog once the worker is done.
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) {
        wxCommandEvent cancel;
        OnCancel(cancel);
    });
}

// Detaching keeps a progress object that others still hold from calling into a destroyed dialog.
CFeatureProgressDlg::~CFeatureProgressDlg()
{
    m_timer.Stop();
    m_progress->DetachSink();
}

// Touches no control, so it can be called from the worker: the index and name travel in an event
// that OnProgress handles on the user-interface thread. wxQueueEvent takes ownership of the event,
// which must not be used or deleted after it.
void CFeatureProgressDlg::FeatureStarted(int index, const wxString& name)
{
    auto* event = new wxThreadEvent(EVT_FEATURE_PROGRESS, WM_FEATURE_PROGRESS);
    event->SetInt(index);
    event->SetString(name);   // the event's own copy, made for another thread
    wxQueueEvent(this, event);
}

void CFeatureProgressDlg::OnProgress(wxThreadEvent& event)
{
    // The range is one more than the total, so the bar is not full while a feature is still
    // running: with a total of 3, index 0 shows 1 of 4 and index 2 shows 3 of 4. It is set with
    // each event because the constructor's range of 1 is a placeholder.
    m_bar->SetRange(m_total.load() + 1);
    m_bar->SetValue(event.GetInt() + 1);
    m_status->SetLabel(LoadResString(50177) + event.GetString() + ".");
}

// Polling the flag also catches a worker that ended before the dialog was up; the dialog then
// closes at the first tick, about 100 ms later. The pointer is null until SetWorkerDone, and
// EndModal is allowed only while the dialog is modal.
void CFeatureProgressDlg::OnTimer(wxTimerEvent&)
{
    if (m_workerDone && m_workerDone->load() && IsModal())
        EndModal(wxID_OK);
}

void CFeatureProgressDlg::OnCancel(wxCommandEvent&)
{
    // The run stops at the worker's next test; the dialog stays until the worker has
    // stopped, so nothing reads the settings file while a feature may still write it.
    m_progress->Cancel();
    if (wxWindow* button = FindWindow(wxID_CANCEL))
        button->Disable();
}

// ------------------------------------------------------------------------ question dialog

CSetupAssistAlertDialog::CSetupAssistAlertDialog(wxWindow* parent) : COwnerPlaced(parent, wxID_ANY, LoadResString(63760))
{
    auto* column = new wxBoxSizer(wxVERTICAL);
    auto* text = new wxStaticText(this, 1044, LoadResString(63770));
    text->Wrap(ConvertDialogToPixels(wxSize(280, 0)).x);
    column->Add(text, wxSizerFlags().Expand().Border(wxALL, FromDIP(8)));
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    m_dontAsk = new wxCheckBox(this, 1045, LoadResString(63771));
    row->Add(m_dontAsk, wxSizerFlags(1).CentreVertical());
    auto* run = new wxButton(this, 1046, LoadResString(63772));
    auto* open = new wxButton(this, 1047, LoadResString(63773));
    row->Add(run, wxSizerFlags().Border(wxLEFT, FromDIP(6)));
    row->Add(open, wxSizerFlags().Border(wxLEFT, FromDIP(6)));
    column->Add(row, wxSizerFlags().Expand().Border(wxLEFT | wxRIGHT | wxBOTTOM, FromDIP(8)));
    SetSizerAndFit(column);
    run->SetDefault();
    run->SetFocus();
    // Escape and the close box cancel the question without looking at "Don't ask me again":
    // only the two buttons may silence it.
    SetEscapeId(wxID_NONE);
    // Other keys are skipped on, or they would not reach the buttons and the check box.
    Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& event) {
        if (event.GetKeyCode() == WXK_ESCAPE)
            Dismiss();
        else
            event.Skip();
    });
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { Dismiss(); });
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Press(1046); }, 1046);
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Press(1047); }, 1047);
}

// The box counts for both buttons: when it is ticked the question is silenced, whether the answer
// is 1046 (IDOK) or 1047 (IDCANCEL).
void CSetupAssistAlertDialog::Press(int buttonId)
{
    if (m_dontAsk->GetValue())
        SuppressSetupAssistantAlert();
    Finish(buttonId == 1046 ? IDOK : IDCANCEL);
}

void CSetupAssistAlertDialog::Dismiss() { Finish(IDCANCEL); }

// EndModal is valid only inside a modal loop. Without one the result is just stored, where
// GetReturnCode can read it.
void CSetupAssistAlertDialog::Finish(int result)
{
    if (IsModal())
        EndModal(result);
    else
        SetReturnCode(result);
}

int CSetupAssistAlertDialog::DoModal() { return ShowModal(); }

// ------------------------------------------------------------------------ entry points

void AddSetupAssistantPages(CLauncherWizard& sheet)
{
    wxBookCtrlBase* book = sheet.GetBookCtrl();
    // The pages make themselves children of the sheet's book, which deletes them, so the plain new
    // needs no matching delete.
    auto* welcome = new CLauncherWelcome(&sheet);
    auto* upgrade = new CLauncherUpgrade(&sheet);
    upgrade->SetButtons(PSWIZB_NEXT);
    // The display properties page is made first: the extended-desktop page passes over it.
    auto* properties = new CLauncherDispProperties(&sheet);
    auto* extended = new CExtendedDesktop(&sheet, properties);
    auto* options = new CLauncherWindowsOptions(&sheet);
    auto* summary = new CLauncherSummary(&sheet);
    // This list sets the order of the pages, whatever the order they were made in. The properties
    // page has to follow the extended-desktop page, whose Next decides whether it is skipped.
    for (wxWindow* page : std::initializer_list<wxWindow*>{welcome, upgrade, extended, properties, options, summary})
        book->AddPage(page, "");
    sheet.CreateWizardButtons(false);
}

bool RunSetupAssistant()
{
    // Reset before the pages and features exist, so that a true value afterwards comes from this
    // run and not from an earlier one.
    SetSetupAssistantImportedSettings(false);
    CLauncherWizard sheet;
    AddSetupAssistantPages(sheet);
    const SetupAssistantHooks& hooks = GetSetupAssistantHooks();
    // The hook returns the context it replaces. That value is put back below on both ways out,
    // finished or cancelled, so help opened later does not stay on the assistant's topic.
    const int previousHelp = hooks.exchangeHelpContext ? hooks.exchangeHelpContext(helptopic::kSetupAssistant) : 0;
    const bool finished = sheet.RunFeatures();
    if (finished && hooks.refreshMonitorConfig)
        hooks.refreshMonitorConfig(false);
    if (hooks.exchangeHelpContext)
        hooks.exchangeHelpContext(previousHelp);
    return finished;
}

// With prompt false the assistant runs without asking. With prompt true, a silenced question or
// any answer but IDOK returns false and runs nothing. A finished run silences the question for
// later; a cancelled wizard does not, so it can come up again.
bool RunSetupAssistantPrompted(bool prompt)
{
    if (prompt) {
        if (!ShouldShowSetupAssistantAlert())
            return false;
        CSetupAssistAlertDialog question;
        if (question.DoModal() != IDOK)
            return false;
    }
    if (!RunSetupAssistant())
        return false;
    SuppressSetupAssistantAlert();
    return true;
}

// Runs the job on the user-interface thread and returns when it has ended. On that thread it is
// called directly, since waiting there for its own event loop would never end; without an
// application object it runs on the calling thread. Otherwise the user-interface thread must be
// handling events, or the caller waits on.
void CallOnUserInterfaceThread(const std::function<void()>& job)
{
    if (wxThread::IsMain() || !wxTheApp) {
        job();
        return;
    }
    std::promise<void> finished;
    // Capturing by reference is sound because this function does not return before the promise is
    // fulfilled, so job and finished are still there when the lambda uses them.
    wxTheApp->CallAfter([&] {
        try {
            job();
            finished.set_value();
        } catch (...) {
            // An exception of the job is carried over and thrown again by get() in the calling
            // thread. Without this it would escape into the event loop, and the caller would see a
            // broken promise or wait on.
            finished.set_exception(std::current_exception());
        }
    });
    finished.get_future().get();
}
