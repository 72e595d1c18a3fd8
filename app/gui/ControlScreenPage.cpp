/*
 * Builds the page with three groups of display settings (control screen, main display, stage
 * display) and moves values between its controls and a working set of options, m_options. Init
 * fills the controls from that set; handlers write some choices into it at once, and ReadControls
 * collects the rest when the user applies. OnApply then copies the display group to the live
 * options, saves it and hands it to the monitor configuration. Arrays of three run in the order
 * control, main, stage, and the group number indexes them all. Most methods do nothing until
 * m_options is set.
 */
#include "app/gui/ControlScreenPage.h"

#include "app/AppOptions.h"
#include "app/SettingsPagesRules.h"
#include "app/WiringMedia.h"
#include "base/GlobalHelpers.h"
#include "output/MonitorConfig.h"
#include "output/gui/MonitorDisplays.h"

#include <wx/bmpbuttn.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/dcmemory.h>
#include <wx/radiobut.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/spinbutt.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/valtext.h>

#include <algorithm>

namespace {

constexpr unsigned IDS_SHOW_OPTIONS = 224;
constexpr unsigned IDS_HIDE_OPTIONS = 234;
constexpr unsigned IDS_OVERLAY_DISPLAY = 60216;
constexpr unsigned IDS_INTENDED_RESOLUTION = 60217;
// Indexed by group number, so the order must match GroupControl, GroupMain and GroupStage.
constexpr int kRoles[3] = {ROLE_CONTROL, ROLE_MAIN, ROLE_STAGE};

// The toggle's icon: a chevron pointing down (options hidden, click to show) or up.
wxBitmap ToggleIcon(wxWindow* window, bool pointsDown)
{
    // Traced for a size of 16: m is 4, and pointing down gives top 6 and tip 10, so the lines run
    // from (4,6) to (8,10) to (12,6). Pointing up swaps the two heights.
    const int size = window->FromDIP(16);
    wxBitmap bitmap(size, size, 32);
    bitmap.UseAlpha();
    {
        // The inner block ends the device context before the bitmap is returned, since a bitmap
        // should not be used elsewhere while it is still selected into one.
        wxMemoryDC dc(bitmap);
        dc.SetBackground(*wxTRANSPARENT_BRUSH);
        dc.Clear();
        const wxColour ink = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNTEXT);
        dc.SetPen(wxPen(ink, std::max(1, size / 8)));
        const int m = size / 4;
        const int top = pointsDown ? size / 2 - m / 2 : size / 2 + m / 2;
        const int tip = pointsDown ? size / 2 + m / 2 : size / 2 - m / 2;
        dc.DrawLine(m, top, size / 2, tip);
        dc.DrawLine(size / 2, tip, size - m, top);
    }
    return bitmap;
}

// The validator lets only digits be typed, so no sign or decimal point gets in, but the box can
// still be left empty. The width is given in DPI-independent pixels.
wxTextCtrl* NumberEdit(wxWindow* parent, int id, int width)
{
    return new wxTextCtrl(parent, SettingsControlId(id), wxString(), wxDefaultPosition, wxSize(parent->FromDIP(width), -1),
                          0, wxTextValidator(wxFILTER_DIGITS));
}

// Uses ChangeValue, so filling the boxes from code raises no text event.
void SetSizeTexts(wxTextCtrl* cx, wxTextCtrl* cy, MonitorSize size)
{
    cx->ChangeValue(wxString::Format("%d", size.cx));
    cy->ChangeValue(wxString::Format("%d", size.cy));
}

} // namespace

// Creates the controls first, then the layout, then the handlers. Values are not loaded here; Init
// does that once the options are known.
CPagePrefsDisplay::CPagePrefsDisplay(wxWindow* parent) : CSettingsPage(IDD_CONTROL_SCREEN_PAGE, parent)
{
    const int gap = FromDIP(4);
    auto id = [](int control) { return SettingsControlId(control); };
    auto check = [this, &id](int control, unsigned text) { return new wxCheckBox(this, id(control), LoadResString(text)); };
    // Wide enough for the longest colour depth text ("Color Depth (24 bit)") in full.
    const int infoWidth = std::max(FromDIP(130), GetTextExtent(ColourDepthText(24)).x + FromDIP(24));
    auto readOnly = [this, &id, infoWidth](int control) {
        return new wxTextCtrl(this, id(control), wxString(), wxDefaultPosition, wxSize(infoWidth, -1), wxTE_READONLY);
    };
    auto label = [this](unsigned text) { return new wxStaticText(this, wxID_ANY, LoadResString(text)); };
    auto bold = [this](unsigned text) {
        auto* caption = new wxStaticText(this, wxID_ANY, LoadResString(text));
        caption->SetFont(caption->GetFont().Bold());
        // Sized again for the bold text.
        caption->InvalidateBestSize();
        caption->SetInitialSize();
        return caption;
    };
    const int monitorIds[3] = {IDC_SCREEN_CONTROL_MONITOR, IDC_SCREEN_MAIN_MONITOR, IDC_SCREEN_STAGE_MONITOR};
    const int resolutionIds[3] = {IDC_SCREEN_CONTROL_RESOLUTION, IDC_SCREEN_MAIN_RESOLUTION, IDC_SCREEN_STAGE_RESOLUTION};
    const int depthIds[3] = {IDC_SCREEN_CONTROL_DEPTH, IDC_SCREEN_MAIN_DEPTH, IDC_SCREEN_STAGE_DEPTH};
    const int toggleIds[3] = {IDC_SCREEN_CONTROL_TOGGLE, IDC_SCREEN_MAIN_TOGGLE, IDC_SCREEN_STAGE_TOGGLE};
    for (size_t g = 0; g < 3; ++g) {
        // The monitor lists start empty and are filled by FillMonitorCombos. Resolution and depth
        // are read-only boxes that ShowMonitorInfo writes.
        m_monitor[g] = new wxChoice(this, id(monitorIds[g]), wxDefaultPosition, wxSize(FromDIP(220), -1));
        m_resolution[g] = readOnly(resolutionIds[g]);
        m_depth[g] = readOnly(depthIds[g]);
        m_toggle[g] = new wxButton(this, id(toggleIds[g]), LoadResString(IDS_SHOW_OPTIONS));
    }

    // Control screen and its overlay area.
    m_aeroGlass = check(IDC_SCREEN_AERO_GLASS, 63535);
    // wxRB_GROUP starts a new radio group here; the two buttons created next join it, so their
    // creation order matters.
    m_overlayFull = new wxRadioButton(this, id(IDC_SCREEN_OVERLAY_FULL), LoadResString(63536), wxDefaultPosition,
                                      wxDefaultSize, wxRB_GROUP);
    m_overlayMain = new wxRadioButton(this, id(IDC_SCREEN_OVERLAY_MAIN), LoadResString(63537));
    m_overlaySet = new wxRadioButton(this, id(IDC_SCREEN_OVERLAY_SET), LoadResString(63538));
    m_overlayCx = NumberEdit(this, IDC_SCREEN_OVERLAY_CX, 56);
    m_overlayCy = NumberEdit(this, IDC_SCREEN_OVERLAY_CY, 56);
    // The position in each list is the number stored in OverlayDisplayLayoutX and
    // OverlayDisplayLayoutY, so reordering these texts would change the meaning of saved settings.
    wxArrayString horizontal, vertical;
    for (unsigned text : {63541u, 63542u, 63543u})
        horizontal.Add(LoadResString(text));
    for (unsigned text : {63544u, 63542u, 63545u})
        vertical.Add(LoadResString(text));
    m_overlayX = new wxChoice(this, id(IDC_SCREEN_OVERLAY_X), wxDefaultPosition, wxDefaultSize, horizontal);
    m_overlayY = new wxChoice(this, id(IDC_SCREEN_OVERLAY_Y), wxDefaultPosition, wxDefaultSize, vertical);
    m_mouseMode = check(IDC_SCREEN_MOUSE_MODE, 63546);

    // Main display.
    m_mainEnable = check(IDC_SCREEN_MAIN_ENABLE, 63547);
    m_mainOnTop = check(IDC_SCREEN_MAIN_ON_TOP, 63548);
    m_mainMinimize = check(IDC_SCREEN_MAIN_MINIMIZE, 63549);
    m_mainHideCursor = check(IDC_SCREEN_MAIN_HIDE_CURSOR, 63550);
    m_mainAnimations = check(IDC_SCREEN_MAIN_ANIMATIONS, 63552);
    m_mainWeb = check(IDC_SCREEN_MAIN_WEB, 63553);
    m_mainReduce = check(IDC_SCREEN_MAIN_REDUCE, 63554);
    m_mainPercent = NumberEdit(this, IDC_SCREEN_MAIN_PERCENT, 36);
    // Two characters allow at most 99. The spin button beside it takes its limits from the monitor
    // configuration.
    m_mainPercent->SetMaxLength(2);
    m_mainSpin = new wxSpinButton(this, id(IDC_SCREEN_MAIN_PERCENT_SPIN));
    m_mainSpin->SetRange(CMonitorConfig::kMinPercent, CMonitorConfig::kMaxPercent);
    m_mainCx = NumberEdit(this, IDC_SCREEN_MAIN_CX, 56);
    m_mainCy = NumberEdit(this, IDC_SCREEN_MAIN_CY, 56);

    // Stage display.
    m_stageEnable = check(IDC_SCREEN_STAGE_ENABLE, 63547);
    m_stageOnTop = check(IDC_SCREEN_STAGE_ON_TOP, 63548);
    m_stageMinimize = check(IDC_SCREEN_STAGE_MINIMIZE, 63549);
    m_stageHideCursor = check(IDC_SCREEN_STAGE_HIDE_CURSOR, 63550);
    m_stageReduce = check(IDC_SCREEN_STAGE_REDUCE, 63554);
    m_stagePercent = NumberEdit(this, IDC_SCREEN_STAGE_PERCENT, 36);
    m_stagePercent->SetMaxLength(2);
    m_stageSpin = new wxSpinButton(this, id(IDC_SCREEN_STAGE_PERCENT_SPIN));
    m_stageSpin->SetRange(CMonitorConfig::kMinPercent, CMonitorConfig::kMaxPercent);
    m_stageCx = NumberEdit(this, IDC_SCREEN_STAGE_CX, 56);
    m_stageCy = NumberEdit(this, IDC_SCREEN_STAGE_CY, 56);

    // Layout: one box per role; its monitor line, then its options, which the toggle hides.
    auto sizeRow = [this, gap, &label](wxTextCtrl* cx, wxTextCtrl* cy) {
        // Makes new labels on each call, because a window can belong to only one sizer. The
        // returned row is owned by the sizer it is added to.
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        row->Add(label(63539), wxSizerFlags().CenterVertical());
        row->Add(cx, wxSizerFlags().Border(wxLEFT | wxRIGHT, gap));
        row->Add(label(63540), wxSizerFlags().CenterVertical());
        row->Add(cy, wxSizerFlags().Border(wxLEFT, gap));
        return row;
    };
    auto percentRow = [gap, &label](wxCheckBox* reduce, wxTextCtrl* edit, wxSpinButton* spin) {
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        row->Add(reduce, wxSizerFlags().CenterVertical());
        row->Add(edit, wxSizerFlags().Border(wxLEFT, gap));
        row->Add(spin, wxSizerFlags().Expand());
        row->Add(label(63555), wxSizerFlags().CenterVertical().Border(wxLEFT, gap));
        return row;
    };
    const unsigned titles[3] = {63530, 63531, 63532};
    // The control screen has no enable box, hence the null entry, which the loop below skips.
    wxCheckBox* enables[3] = {nullptr, m_mainEnable, m_stageEnable};
    auto* columns = new wxBoxSizer(wxHORIZONTAL);
    for (size_t g = 0; g < 3; ++g) {
        auto* box = new wxStaticBoxSizer(wxVERTICAL, this, LoadResString(titles[g]));
        if (enables[g])
            box->Add(enables[g], wxSizerFlags().Border(wxBOTTOM, gap));
        box->Add(m_monitor[g], wxSizerFlags().Expand());
        auto* info = new wxFlexGridSizer(2, gap, gap);
        info->Add(label(63533), wxSizerFlags().CenterVertical());
        info->Add(m_resolution[g], wxSizerFlags().Expand());
        info->Add(label(63534), wxSizerFlags().CenterVertical());
        info->Add(m_depth[g], wxSizerFlags().Expand());
        box->Add(info, wxSizerFlags().Expand().Border(wxTOP, gap));
        box->Add(m_toggle[g], wxSizerFlags().Border(wxTOP | wxBOTTOM, gap));
        // The options get a sizer of their own so that ShowGroupOptions can hide or show them
        // together while the monitor line and the toggle stay visible.
        auto* options = new wxBoxSizer(wxVERTICAL);
        if (g == GroupControl) {
            options->Add(m_aeroGlass);
            options->Add(bold(IDS_OVERLAY_DISPLAY), wxSizerFlags().Border(wxTOP, gap));
            options->Add(m_overlayFull, wxSizerFlags().Border(wxTOP, gap));
            options->Add(m_overlayMain, wxSizerFlags().Border(wxTOP, gap));
            options->Add(m_overlaySet, wxSizerFlags().Border(wxTOP, gap));
            options->Add(sizeRow(m_overlayCx, m_overlayCy), wxSizerFlags().Border(wxLEFT | wxTOP, gap * 4));
            auto* place = new wxBoxSizer(wxHORIZONTAL);
            place->Add(m_overlayX);
            place->Add(m_overlayY, wxSizerFlags().Border(wxLEFT, gap));
            options->Add(place, wxSizerFlags().Border(wxLEFT | wxTOP, gap * 4));
            options->Add(m_mouseMode, wxSizerFlags().Border(wxTOP, gap * 2));
        } else {
            // Main and stage share this layout. Only main has the two extra boxes for animations
            // and web pages.
            const bool main = g == GroupMain;
            options->Add(main ? m_mainOnTop : m_stageOnTop);
            options->Add(main ? m_mainMinimize : m_stageMinimize, wxSizerFlags().Border(wxTOP, gap));
            options->Add(main ? m_mainHideCursor : m_stageHideCursor, wxSizerFlags().Border(wxTOP, gap));
            if (main) {
                options->Add(label(63551), wxSizerFlags().Border(wxLEFT | wxTOP, gap * 4));
                options->Add(m_mainAnimations, wxSizerFlags().Border(wxLEFT, gap * 4));
                options->Add(m_mainWeb, wxSizerFlags().Border(wxLEFT, gap * 4));
            }
            options->Add(main ? percentRow(m_mainReduce, m_mainPercent, m_mainSpin)
                              : percentRow(m_stageReduce, m_stagePercent, m_stageSpin),
                         wxSizerFlags().Border(wxTOP, gap));
            options->Add(bold(IDS_INTENDED_RESOLUTION), wxSizerFlags().Border(wxTOP, gap * 2));
            options->Add(main ? sizeRow(m_mainCx, m_mainCy) : sizeRow(m_stageCx, m_stageCy),
                         wxSizerFlags().Border(wxTOP, gap));
        }
        // The pointer is kept for ShowGroupOptions; the sizer itself is owned by the box it is
        // added to.
        m_optionSizers[g] = options;
        box->Add(options, wxSizerFlags().Expand());
        columns->Add(box, wxSizerFlags(1).Expand().Border(wxALL, gap));
    }
    SetSizer(columns);
    // No desktop composition switch exists here.
    m_aeroGlass->Hide();

    // Handlers.
    for (wxCheckBox* box : {m_aeroGlass, m_mouseMode, m_mainOnTop, m_mainMinimize, m_mainHideCursor, m_mainAnimations,
                            m_mainWeb, m_mainReduce, m_stageOnTop, m_stageMinimize, m_stageHideCursor, m_stageReduce})
        box->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { SetPageModified(); });
    // These controls need no handler of their own: the page is marked as modified and ReadControls
    // picks up their values on apply.
    for (wxRadioButton* radio : {m_overlayFull, m_overlayMain, m_overlaySet})
        radio->Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { SetPageModified(); });
    for (wxChoice* combo : {m_overlayX, m_overlayY})
        combo->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { SetPageModified(); });
    // The two enable boxes depend on each other, so they get handlers that also correct the other
    // box.
    m_mainEnable->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { OnMainEnable(); });
    m_stageEnable->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { OnStageEnable(); });
    // The group number is an int captured by value, so each handler keeps its own copy after the
    // loop has moved on.
    for (int g = 0; g < 3; ++g) {
        m_toggle[static_cast<size_t>(g)]->Bind(wxEVT_BUTTON, [this, g](wxCommandEvent&) { OnToggle(g); });
        m_monitor[static_cast<size_t>(g)]->Bind(wxEVT_CHOICE, [this, g](wxCommandEvent&) { OnRoleChosen(g); });
    }
    // Runs the action when the box loses the focus, not at each key, so a half-typed number such
    // as the 1 of 1024 is not corrected while the user is still typing. Skip is needed so that the
    // control's own focus handling still takes place.
    auto onLeave = [](wxTextCtrl* edit, std::function<void()> action) {
        edit->Bind(wxEVT_KILL_FOCUS, [action](wxFocusEvent& event) {
            action();
            event.Skip();
        });
    };
    for (wxTextCtrl* edit : {m_overlayCx, m_overlayCy})
        onLeave(edit, [this] { ValidateOverlaySize(); });
    for (wxTextCtrl* edit : {m_mainCx, m_mainCy})
        onLeave(edit, [this] { ValidateIntendedSize(GroupMain); });
    for (wxTextCtrl* edit : {m_stageCx, m_stageCy})
        onLeave(edit, [this] { ValidateIntendedSize(GroupStage); });
    onLeave(m_mainPercent, [this] { OnPercentEdited(GroupMain); });
    onLeave(m_stagePercent, [this] { OnPercentEdited(GroupStage); });
    // The spin button writes its position into the text box, because ReadControls takes the
    // percentage from the text. OnPercentEdited covers the other direction.
    m_mainSpin->Bind(wxEVT_SPIN, [this](wxSpinEvent& event) {
        m_mainPercent->ChangeValue(wxString::Format("%d", event.GetPosition()));
        SetPageModified();
    });
    m_stageSpin->Bind(wxEVT_SPIN, [this](wxSpinEvent& event) {
        m_stagePercent->ChangeValue(wxString::Format("%d", event.GetPosition()));
        SetPageModified();
    });
}

CPagePrefsDisplay::~CPagePrefsDisplay() = default;

// The order matters: the monitor lists need their entries before ShowMonitorInfo can select one,
// and UpdateEnabledStates reads the check boxes that LoadControls has just set.
void CPagePrefsDisplay::Init()
{
    if (!m_options)
        return;
    FillMonitorCombos();
    ShowMonitorInfo();
    LoadControls();
    UpdateEnabledStates();
    // Created only once, so a second Init reloads the page without a second watcher. The callback
    // uses this page, so the watcher must not outlive it.
    if (!m_watcher)
        m_watcher = std::make_unique<CMonitorChangeWatcher>([this] { OnDisplayChange(); });
}

// The common end of nearly every user change. It also recomputes the enabled states, so handlers
// that call it need not do that themselves.
void CPagePrefsDisplay::SetPageModified()
{
    SetModified(true);
    SendPageModified(1);
    UpdateEnabledStates();
}

// Rebuilds all three lists with the same entries, in monitor order. That order is relied on
// elsewhere: ShowMonitorInfo selects by monitor index, and OnRoleChosen passes the list position
// on as the monitor. Setting the entries drops the selection, so ShowMonitorInfo has to follow.
void CPagePrefsDisplay::FillMonitorCombos()
{
    const CMonitorConfig& config = TheMonitorConfig();
    wxArrayString entries;
    for (int i = 0; i < config.GetMonitorCount(); ++i)
        if (const CMonitorInfo* info = config.GetMonitorByIndex(i))
            entries.Add(MonitorEntryText(i, info->m_monitorDescription, info->m_adapterDescription));
    for (wxChoice* combo : m_monitor) {
        combo->Set(entries);
        combo->InvalidateBestSize();
    }
}

void CPagePrefsDisplay::ShowMonitorInfo()
{
    const CMonitorConfig& config = TheMonitorConfig();
    const int count = config.GetMonitorCount();
    for (size_t g = 0; g < 3; ++g) {
        // A main display needs at least two monitors and a stage display at least three. With two
        // monitors, control and main are filled and the stage line stays blank whatever its stored
        // role says.
        const bool shown = g == GroupControl || (g == GroupMain && count >= 2) || (g == GroupStage && count >= 3);
        const int index = shown ? FindMonitorByRole(m_options->MonitorRole, kRoles[g]) : -1;
        // The index comes from the stored roles, so it is checked against the present number of
        // monitors; a role that points past the end is shown as blank.
        const CMonitorInfo* info = index >= 0 && index < count ? config.GetMonitorByIndex(index) : nullptr;
        if (info) {
            m_monitor[g]->SetSelection(index);
            m_resolution[g]->ChangeValue(ResolutionText(info->m_rcMonitor.Width(), info->m_rcMonitor.Height()));
            m_depth[g]->ChangeValue(ColourDepthText(info->m_bitsPerPixel));
        } else {
            m_monitor[g]->SetSelection(wxNOT_FOUND);
            m_resolution[g]->ChangeValue(wxString());
            m_depth[g]->ChangeValue(wxString());
        }
    }
}

// Copies the working options into the controls and needs m_options to be set, which its callers
// check. ReadControls is the counterpart, so an option added here usually needs a line there as
// well.
void CPagePrefsDisplay::LoadControls()
{
    const CAppOptions& o = *m_options;
    m_aeroGlass->SetValue(o.DisableAeroGlass != 0);
    // OverlayFullScreen holds 0 for the full screen, 1 for the main display's area and 2 for a set
    // size.
    m_overlayFull->SetValue(o.OverlayFullScreen == 0);
    m_overlayMain->SetValue(o.OverlayFullScreen == 1);
    m_overlaySet->SetValue(o.OverlayFullScreen == 2);
    SetSizeTexts(m_overlayCx, m_overlayCy, {o.OverlaySizeCx, o.OverlaySizeCy});
    // A stored value outside 0 to 2 selects nothing, and ReadControls then leaves that stored
    // value alone.
    m_overlayX->SetSelection(o.OverlayDisplayLayoutX >= 0 && o.OverlayDisplayLayoutX < 3 ? o.OverlayDisplayLayoutX : wxNOT_FOUND);
    m_overlayY->SetSelection(o.OverlayDisplayLayoutY >= 0 && o.OverlayDisplayLayoutY < 3 ? o.OverlayDisplayLayoutY : wxNOT_FOUND);
    m_mouseMode->SetValue(o.MouseMode != 0);
    m_mainEnable->SetValue(o.MainEnable != 0);
    m_mainOnTop->SetValue(o.MonitorAlwaysOnTop != 0);
    m_mainMinimize->SetValue(o.MinimizeDisplay != 0);
    m_mainHideCursor->SetValue(o.HideCursor != 0);
    m_mainAnimations->SetValue(o.ShowCursorCursorOverAnimationAndWeb != 0);
    m_mainWeb->SetValue(o.WebPages != 0);
    m_mainReduce->SetValue(o.ReduceForTV_MD != 0);
    m_mainPercent->ChangeValue(wxString::Format("%d", o.ReducePercent_MD));
    m_mainSpin->SetValue(o.ReducePercent_MD);
    SetSizeTexts(m_mainCx, m_mainCy, {o.MainDisplayCx, o.MainDisplayCy});
    m_stageEnable->SetValue(o.StageEnable != 0);
    m_stageOnTop->SetValue(o.MonitorAlwaysOnTopSD != 0);
    m_stageMinimize->SetValue(o.MinimizeDisplaySD != 0);
    m_stageHideCursor->SetValue(o.HideCursorSD != 0);
    m_stageReduce->SetValue(o.ReduceForTV_SD != 0);
    m_stagePercent->ChangeValue(wxString::Format("%d", o.ReducePercent_SD));
    m_stageSpin->SetValue(o.ReducePercent_SD);
    SetSizeTexts(m_stageCx, m_stageCy, {o.StageDisplayCx, o.StageDisplayCy});
    // The show and hide states come straight from the options, because no control holds them.
    ShowGroupOptions(GroupControl, o.ControlHideOptions);
    ShowGroupOptions(GroupMain, o.MainHideOptions);
    ShowGroupOptions(GroupStage, o.StageHideOptions);
}

// A value above zero hides the group's options. The button then offers to show them and its
// chevron points down; otherwise it offers to hide them and the chevron points up.
void CPagePrefsDisplay::ShowGroupOptions(int group, int hideValue)
{
    const bool hide = hideValue > 0;
    wxButton* toggle = m_toggle[static_cast<size_t>(group)];
    toggle->SetLabel(LoadResString(hide ? IDS_SHOW_OPTIONS : IDS_HIDE_OPTIONS));
    toggle->SetBitmap(ToggleIcon(this, hide));
    // ShowItems also shows the items that are meant to stay hidden, so m_aeroGlass must be hidden
    // again after it. The layout comes last, to close or open the space.
    m_optionSizers[static_cast<size_t>(group)]->ShowItems(!hide);
    m_aeroGlass->Hide();
    Layout();
}

// Passes the monitor count and the current state of the deciding controls to
// EvaluateScreenControls, then applies its answers. It reads the controls, not the options, so
// choices that have not been applied count at once.
void CPagePrefsDisplay::UpdateEnabledStates()
{
    if (!m_options)
        return;
    const ScreenControlStates s = EvaluateScreenControls(
        TheMonitorConfig().GetMonitorCount(), m_overlaySet->GetValue(), m_mainEnable->GetValue(),
        m_stageEnable->GetValue(), m_mainHideCursor->GetValue(), m_mainReduce->GetValue(), m_stageReduce->GetValue());
    // Number boxes are made read-only rather than disabled, so their text can still be selected
    // and copied.
    m_overlayCx->SetEditable(s.overlaySizeEditable);
    m_overlayCy->SetEditable(s.overlaySizeEditable);
    m_overlayX->Enable(s.overlaySizeEditable);
    m_overlayY->Enable(s.overlaySizeEditable);
    m_mainEnable->Enable(s.mainEnableAvailable);
    m_stageEnable->Enable(s.stageEnableAvailable);
    // The list type is written out because the elements are pointers to different control classes,
    // from which the compiler could not deduce one type.
    for (wxWindow* w : std::initializer_list<wxWindow*>{m_monitor[GroupMain], m_mainOnTop, m_mainMinimize,
                                                        m_mainHideCursor, m_mainReduce})
        w->Enable(s.mainGroup);
    for (wxWindow* w : std::initializer_list<wxWindow*>{m_monitor[GroupStage], m_stageOnTop, m_stageMinimize,
                                                        m_stageHideCursor, m_stageReduce})
        w->Enable(s.stageGroup);
    m_mainAnimations->Enable(s.pointerExceptions);
    m_mainWeb->Enable(s.pointerExceptions);
    m_mainPercent->SetEditable(s.mainPercent);
    m_mainSpin->Enable(s.mainPercent);
    m_stagePercent->SetEditable(s.stagePercent);
    m_stageSpin->Enable(s.stagePercent);
}

// Writes the role into the working options at once, since ReadControls does not collect the
// monitor lists. After a change all three groups are read again from the roles, not just the one
// the user touched.
void CPagePrefsDisplay::OnRoleChosen(int group)
{
    if (!m_options)
        return;
    if (AssignRole(m_options->MonitorRole, kRoles[group], m_monitor[static_cast<size_t>(group)]->GetSelection())) {
        ShowMonitorInfo();
        SetPageModified();
    }
}

// Keeps the rule that the stage display is never on without the main display: switching main off
// switches stage off too, in both the options and the box. SetValue sends no check box event, so
// OnStageEnable does not run in turn.
void CPagePrefsDisplay::OnMainEnable()
{
    if (!m_options)
        return;
    m_options->MainEnable = m_mainEnable->GetValue() ? 1 : 0;
    if (!m_options->MainEnable) {
        m_options->StageEnable = 0;
        m_stageEnable->SetValue(false);
    }
    SetPageModified();
}

// The other half of the rule in OnMainEnable: switching stage on switches main on as well, while
// switching it off leaves main as it was.
void CPagePrefsDisplay::OnStageEnable()
{
    if (!m_options)
        return;
    m_options->StageEnable = m_stageEnable->GetValue() ? 1 : 0;
    if (m_options->StageEnable) {
        m_options->MainEnable = 1;
        m_mainEnable->SetValue(true);
    }
    SetPageModified();
}

// The new state goes straight into the options because ReadControls has no control to read it
// from. Folding a group counts as a change to the page, so it is kept when the user applies.
void CPagePrefsDisplay::OnToggle(int group)
{
    if (!m_options)
        return;
    // Ordered by group number, like the other arrays of three.
    int* fields[3] = {&m_options->ControlHideOptions, &m_options->MainHideOptions, &m_options->StageHideOptions};
    int& field = *fields[group];
    field = field == 0 ? 1 : 0;
    ShowGroupOptions(group, field);
    SetPageModified();
}

void CPagePrefsDisplay::ValidateOverlaySize()
{
    if (!m_options)
        return;
    const MonitorSize typed{ReadSizeNumber(m_overlayCx->GetValue()), ReadSizeNumber(m_overlayCy->GetValue())};
    const MonitorSize size = CorrectOverlaySize(TheMonitorConfig(), typed);
    // Acts when the typed size had to be corrected or differs from the stored one. Leaving an
    // untouched box that holds a valid 800 by 600 therefore does not mark the page, while a
    // correction that lands on the stored size still rewrites the text.
    if (size != typed || size.cx != m_options->OverlaySizeCx || size.cy != m_options->OverlaySizeCy) {
        m_options->OverlaySizeCx = size.cx;
        m_options->OverlaySizeCy = size.cy;
        SetSizeTexts(m_overlayCx, m_overlayCy, size);
        SetPageModified();
    }
}

// Works like ValidateOverlaySize for the main or stage display, but the correction depends on the
// typed size alone and not on the monitors.
void CPagePrefsDisplay::ValidateIntendedSize(int group)
{
    if (!m_options)
        return;
    const bool main = group == GroupMain;
    wxTextCtrl* cx = main ? m_mainCx : m_stageCx;
    wxTextCtrl* cy = main ? m_mainCy : m_stageCy;
    // References, so the assignments below write directly into the options of the chosen group.
    int& storedCx = main ? m_options->MainDisplayCx : m_options->StageDisplayCx;
    int& storedCy = main ? m_options->MainDisplayCy : m_options->StageDisplayCy;
    const MonitorSize typed{ReadSizeNumber(cx->GetValue()), ReadSizeNumber(cy->GetValue())};
    const MonitorSize size = CorrectIntendedSize(typed);
    if (size != typed || size.cx != storedCx || size.cy != storedCy) {
        storedCx = size.cx;
        storedCy = size.cy;
        SetSizeTexts(cx, cy, size);
        SetPageModified();
    }
}

// Brings the spin button to the typed number so that its next step starts from there. The text
// itself is not rewritten.
void CPagePrefsDisplay::OnPercentEdited(int group)
{
    wxTextCtrl* edit = group == GroupMain ? m_mainPercent : m_stagePercent;
    wxSpinButton* spin = group == GroupMain ? m_mainSpin : m_stageSpin;
    spin->SetValue(ReadSizeNumber(edit->GetValue()));
    SetPageModified();
}

// Needs m_options to be set. Monitor roles and the three hide flags are not read here because
// OnRoleChosen and OnToggle have already stored them.
void CPagePrefsDisplay::ReadControls()
{
    CAppOptions& o = *m_options;
    o.DisableAeroGlass = m_aeroGlass->GetValue() ? 1 : 0;
    // Main display gives 1, set size gives 2, and anything else gives 0, matching the values
    // LoadControls tests for.
    o.OverlayFullScreen = m_overlayMain->GetValue() ? 1 : m_overlaySet->GetValue() ? 2 : 0;
    o.OverlaySizeCx = ReadSizeNumber(m_overlayCx->GetValue());
    o.OverlaySizeCy = ReadSizeNumber(m_overlayCy->GetValue());
    // With nothing selected the position would be wxNOT_FOUND, which must not replace the stored
    // choice.
    if (m_overlayX->GetSelection() != wxNOT_FOUND)
        o.OverlayDisplayLayoutX = m_overlayX->GetSelection();
    if (m_overlayY->GetSelection() != wxNOT_FOUND)
        o.OverlayDisplayLayoutY = m_overlayY->GetSelection();
    o.MouseMode = m_mouseMode->GetValue() ? 1 : 0;
    o.MainEnable = m_mainEnable->GetValue() ? 1 : 0;
    o.MonitorAlwaysOnTop = m_mainOnTop->GetValue() ? 1 : 0;
    o.MinimizeDisplay = m_mainMinimize->GetValue() ? 1 : 0;
    o.HideCursor = m_mainHideCursor->GetValue() ? 1 : 0;
    o.ShowCursorCursorOverAnimationAndWeb = m_mainAnimations->GetValue() ? 1 : 0;
    o.WebPages = m_mainWeb->GetValue() ? 1 : 0;
    o.ReduceForTV_MD = m_mainReduce->GetValue() ? 1 : 0;
    o.ReducePercent_MD = ReadSizeNumber(m_mainPercent->GetValue());
    o.MainDisplayCx = ReadSizeNumber(m_mainCx->GetValue());
    o.MainDisplayCy = ReadSizeNumber(m_mainCy->GetValue());
    o.StageEnable = m_stageEnable->GetValue() ? 1 : 0;
    o.MonitorAlwaysOnTopSD = m_stageOnTop->GetValue() ? 1 : 0;
    o.MinimizeDisplaySD = m_stageMinimize->GetValue() ? 1 : 0;
    o.HideCursorSD = m_stageHideCursor->GetValue() ? 1 : 0;
    o.ReduceForTV_SD = m_stageReduce->GetValue() ? 1 : 0;
    o.ReducePercent_SD = ReadSizeNumber(m_stagePercent->GetValue());
    o.StageDisplayCx = ReadSizeNumber(m_stageCx->GetValue());
    o.StageDisplayCy = ReadSizeNumber(m_stageCy->GetValue());
}

// Until this point the choices live only in the page's working options. Without them only the base
// class's part runs.
bool CPagePrefsDisplay::OnApply()
{
    if (!m_options)
        return CSettingsPage::OnApply();
    ReadControls();
    // No desktop composition switch exists here, and the slide shows are pictures on the
    // program's own output, so there is no live switch to make before copying.
    CAppOptions& live = GetAppOptions();
    // Only the display group is copied and saved, so the other groups of the live options keep
    // their values.
    live.CopyGroups(*m_options, OPTGROUP_DISPLAY);
    live.Save(OPTGROUP_DISPLAY);
    CMonitorConfig& config = TheMonitorConfig();
    // The monitor configuration holds display options of its own. They are filled from the live
    // ones and normalized before Apply, so that it works with the new values; the normalizing
    // touches the configuration's options and not the live ones.
    CopyDisplayOptions(live, config.Options());
    config.Options().Normalize();
    // The mode follows from the two enable flags and has to be set before Apply.
    config.SetDisplayMode(DisplayModeFor(live.MainEnable != 0, live.StageEnable != 0));
    config.Apply();
    return CSettingsPage::OnApply();
}

// Resets only the display group of the working options; the live options stay as they are until
// the user applies. The monitor lists keep their entries because the monitors have not changed,
// and SetPageModified brings the enabled states up to date.
void CPagePrefsDisplay::RestoreDefaults()
{
    if (!m_options)
        return;
    m_options->SetDefaults(OPTGROUP_DISPLAY);
    ShowMonitorInfo();
    LoadControls();
    SetPageModified();
}

// Called by the watcher when the displays change. Display choices on the page that were not
// applied are replaced by the live ones.
void CPagePrefsDisplay::OnDisplayChange()
{
    if (!m_options)
        return;
    // The refresh reads the display settings of the live options from the settings file.
    TheMonitorConfig().Refresh();
    // Must come after the refresh so that the page takes the values just read. The rest repeats
    // the order of Init, since the number of monitors and their entries may be different now.
    m_options->CopyGroups(GetAppOptions(), OPTGROUP_DISPLAY);
    FillMonitorCombos();
    ShowMonitorInfo();
    LoadControls();
    UpdateEnabledStates();
}
