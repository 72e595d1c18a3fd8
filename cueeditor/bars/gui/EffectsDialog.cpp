/*
 * Edits the text effects of a media cue and the filters and adjustments of one of its picture
 * layers, with a live preview. RunEffectsDialog lets the dialog work on a clone, so handlers can
 * write to the cue at once and Cancel needs no undo. Colours, apply flags, shadow offsets and the
 * outline and opacity values are stored as they change, while the layer's values are collected by
 * TransferDataFromWindow. Two flags steer the events: m_initialised holds back clamping and
 * drawing until the controls are filled, and m_updating marks values set by the program.
 */
#include "cueeditor/bars/gui/EffectsDialog.h"

#include "base/GlobalHelpers.h"
#include "cueeditor/bars/TextToolRules.h"
#include "media/MediaData.h"
#include "model/ItemFactory.h"
#include "model/MediaItem.h"
#include "output/gui/PreviewWnd.h"
#include "platform/gui/WidgetStyle.h"

#include <wx/checkbox.h>
#include <wx/clrpicker.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/tglbtn.h>
#include <wx/utils.h>

#include <memory>

namespace {
constexpr unsigned kEffectsDialogId = 340;
constexpr unsigned kTitle = 65223;   // "Effects: Foreground Text"
// Tool tips, by control id.
constexpr unsigned kOutlineColorTip = 1251, kShadowColorTip = 1263, kShadowDirectionTip = 3101;
// The order is that of m_applyBoxes: outline, shadow, filters, adjustments. The bit lists 0x1,
// 0x2, 0x4, 0x8 further down use the same index.
constexpr unsigned kApplyTips[] = {1904, 1905, 1906, 1907};
constexpr unsigned kOutlineWidthTip = 1782, kOutlineOpacityTip = 1011, kShadowXTip = 1252, kShadowYTip = 1253;
constexpr unsigned kShadowOpacityTip = 1614, kButtonScaleTip = 1779;
constexpr unsigned kShowForeground = 41904, kHideForeground = 41905, kShowBackground = 41906, kHideBackground = 41907;
constexpr unsigned kFilterLabels[] = {65224, 65225, 65226, 65227, 65228};   // "Solar:" ... "Noise:"
constexpr unsigned kAdjustmentLabels[] = {65229, 65230, 65231, 65232, 65233, 65234};   // "Opacity:" ... "Lum:"
constexpr unsigned kCheckLabels[] = {65235, 65236, 65237, 65238};   // Invert, Emboss, B and W, WinLottery
constexpr unsigned kApplyFilterTip = 65240;     // "Apply %s Filter"
constexpr unsigned kFilterValueTip = 65241;     // "%s Filter Parrametr"

// Controls.
enum : int {
    kApplyOutline = 1904, kApplyShadow = 1905, kApplyFilters = 1906, kApplyAdjustments = 1907,
    kShadowX = 1252, kShadowY = 1253, kShadowOpacity = 1614, kOutlineWidth = 1782, kOutlineOpacity = 1011,
    kShadowColor = 1263, kOutlineColor = 1251, kButtonScale = 1779, kPreviewFrame = 1059,
    kForegroundButton = 1795, kBackgroundButton = 1796, kFirstDirection = 3101,
};
// Entry i here, in kFilterValues, in kFilterLabels and in the arrays of FilterFlag and FilterValue
// stands for the same filter, so a change of order has to be made in all of them.
constexpr int kFilterChecks[] = {1587, 1120, 1121, 1122, 1123};
constexpr int kFilterValues[] = {1016, 1017, 1018, 1019, 1020};
constexpr int kAdjustmentValues[] = {1021, 1022, 1023, 1024, 1025, 1026};
constexpr int kLayerChecks[] = {1124, 1125, 1126, 1127};
// One arrow per direction button, five to a row from the top left. Character 12, the dot, is the
// centre button, whose offsets are (0, 0).
const wchar_t kArrows[] = L"\u2196\u2196\u2191\u2197\u2197\u2196\u2196\u2191\u2197\u2197\u2190\u2190\u00b7\u2192\u2192"
                          L"\u2199\u2199\u2193\u2198\u2198\u2199\u2199\u2193\u2198\u2198";

// Red sits in the lowest byte: 0x0080FF gives red 255, green 128, blue 0.
wxColour ToColour(uint32_t ref) { return wxColour(ref & 0xFF, (ref >> 8) & 0xFF, (ref >> 16) & 0xFF); }
uint32_t ToRef(const wxColour& c) { return MakeColorRef(c.Red(), c.Green(), c.Blue()); }

wxString WithoutColon(wxString text)
{
    // Trailing blanks go first, so that a colon before them is still found; "Solar: " becomes
    // "Solar".
    text.Trim();
    if (text.EndsWith(":"))
        text.RemoveLast();
    return text;
}

// Returns a pointer into the layer, so the same accessor serves reading and writing. The index is
// not checked and must be 0 to 4.
int32_t* FilterFlag(CMediaData& d, int i)
{
    int32_t* flags[] = {&d.IsSolar, &d.IsOil, &d.IsPoster, &d.IsMosaic, &d.IsNoise};
    return flags[i];
}
int32_t* FilterValue(CMediaData& d, int i)
{
    int32_t* values[] = {&d.Solar, &d.Oil, &d.Poster, &d.Mosaic, &d.Noise};
    return values[i];
}
// The order matches kAdjustmentValues and kAdjustmentLabels; valid indexes are 0 to 5.
int32_t* AdjustmentValue(CMediaData& d, int i)
{
    int32_t* values[] = {&d.Opacity, &d.Contrast, &d.Sharp, &d.Hue, &d.Sat, &d.Lum};
    return values[i];
}
int32_t* LayerCheck(CMediaData& d, int i)
{
    int32_t* values[] = {&d.Invert, &d.Emboss, &d.BW, &d.WinLottery};
    return values[i];
}
} // namespace

bool StringEqualsAnsi(const wxString& wide, const std::string& text)
{
    // The bytes are converted with the C library's current locale, so the result for non-ASCII
    // text depends on it. The conversion reads up to the first null byte.
    return wide == wxString(text.c_str(), wxConvLibc);
}

bool RunEffectsDialog(CMediaItem& cue, bool foregroundMode, bool multiple, wxWindow* parent)
{
    // The clone is declared before the dialog and so outlives it, which matters because the dialog
    // keeps a reference to the clone, not a copy.
    std::unique_ptr<CMainItem> clone = CloneItem(cue);
    auto* media = dynamic_cast<CMediaItem*>(clone.get());
    if (!media)
        return false;
    CEffectsDialog dialog(*media, foregroundMode, multiple, parent);
    // Leaving any other way than with OK drops the clone and leaves the caller's cue as it was.
    if (dialog.ShowModal() != wxID_OK)
        return false;
    CloneByArchive(*media, cue);
    return true;
}

int& CEffectsDialog::ButtonScale()
{
    // The static value outlives the dialog, so the next one opens with the scale chosen last; the
    // first starts at 2.
    static int scale = 2;
    return scale;
}

CEffectsDialog::CEffectsDialog(CMediaItem& cue, bool foregroundMode, bool multiple, wxWindow* parent)
    : CBaseDialog(kEffectsDialogId, parent, LoadResString(kTitle)), m_cue(cue), m_foregroundMode(foregroundMode),
      m_multiple(multiple)
{
    auto* top = new wxBoxSizer(wxHORIZONTAL);
    auto* left = new wxBoxSizer(wxVERTICAL);
    // With several cues the apply boxes get a third state for differing values, which the user can
    // choose too. With a single cue they are plain on/off boxes.
    auto checkStyle = multiple ? wxCHK_3STATE | wxCHK_ALLOW_3RD_STATE_FOR_USER : wxCHK_2STATE;

    // Outline.
    auto* outline = new wxStaticBoxSizer(wxVERTICAL, this);
    m_applyBoxes[0] = new wxCheckBox(outline->GetStaticBox(), kApplyOutline, LoadResString(kApplyTips[0]),
                                     wxDefaultPosition, wxDefaultSize, checkStyle);
    outline->Add(m_applyBoxes[0]);
    auto* outlineRow = new wxFlexGridSizer(3, wxSize(6, 2));
    outlineRow->Add(new wxStaticText(outline->GetStaticBox(), wxID_ANY, LoadResString(kOutlineWidthTip)));
    outlineRow->Add(new wxStaticText(outline->GetStaticBox(), wxID_ANY, LoadResString(kOutlineOpacityTip)));
    outlineRow->AddStretchSpacer();
    outlineRow->Add(AddSpin(outline->GetStaticBox(), kOutlineWidth, 0, 30, kOutlineWidthTip));
    outlineRow->Add(AddSpin(outline->GetStaticBox(), kOutlineOpacity, 0, 100, kOutlineOpacityTip));
    m_outlineColor = new wxColourPickerCtrl(outline->GetStaticBox(), kOutlineColor);
    m_outlineColor->SetToolTip(LoadResString(kOutlineColorTip));
    outlineRow->Add(m_outlineColor);
    outline->Add(outlineRow, wxSizerFlags().Border(wxTOP, 4));
    left->Add(outline, wxSizerFlags().Expand().Border(wxBOTTOM));

    // Shadow.
    auto* shadow = new wxStaticBoxSizer(wxVERTICAL, this);
    wxWindow* shadowBox = shadow->GetStaticBox();
    m_applyBoxes[1] = new wxCheckBox(shadowBox, kApplyShadow, LoadResString(kApplyTips[1]), wxDefaultPosition,
                                     wxDefaultSize, checkStyle);
    shadow->Add(m_applyBoxes[1]);
    auto* shadowRow = new wxBoxSizer(wxHORIZONTAL);
    auto* grid = new wxGridSizer(5, 5, 0, 0);
    for (int i = 0; i < kShadowButtons; ++i) {
        m_buttons[i] = new wxToggleButton(shadowBox, kFirstDirection + i, wxString(kArrows[i]), wxDefaultPosition,
                                          wxSize(FromDIP(24), FromDIP(24)), wxBU_EXACTFIT);
        m_buttons[i]->SetToolTip(LoadResString(kShadowDirectionTip));
        // The toolkit's padding leaves no room for the arrow in a button this small.
        StyleWidgetByName(m_buttons[i], "cantivo-shadow-direction",
                          "#cantivo-shadow-direction { padding: 0; min-width: 0; min-height: 0; }");
        // A click toggles just the one button; SelectDirectionButton then sets all 25, so they act
        // like radio buttons and a second click on the pressed one leaves it pressed.
        m_buttons[i]->Bind(wxEVT_TOGGLEBUTTON, [this, i](wxCommandEvent&) {
            SelectDirectionButton(i);
            DrawPreview();
        });
        grid->Add(m_buttons[i]);
    }
    shadowRow->Add(grid, wxSizerFlags().Border(wxRIGHT));
    auto* shadowValues = new wxFlexGridSizer(2, wxSize(6, 2));
    // Initialisers in braces run in order, so the spin boxes are created from the X offset down to
    // the scale, and the loop below adds them to the sizer in the same order.
    const std::pair<wxString, wxWindow*> rows[] = {
        {LoadResString(kShadowXTip), AddSpin(shadowBox, kShadowX, -12, 12, kShadowXTip)},
        {LoadResString(kShadowYTip), AddSpin(shadowBox, kShadowY, -12, 12, kShadowYTip)},
        {LoadResString(kShadowOpacityTip), AddSpin(shadowBox, kShadowOpacity, 0, 100, kShadowOpacityTip)},
        {LoadResString(kButtonScaleTip) + ":", AddSpin(shadowBox, kButtonScale, 1, 4, kButtonScaleTip)},
    };
    for (const auto& [label, control] : rows) {
        shadowValues->Add(new wxStaticText(shadowBox, wxID_ANY, label), wxSizerFlags().CenterVertical());
        shadowValues->Add(control);
    }
    m_shadowColor = new wxColourPickerCtrl(shadowBox, kShadowColor);
    m_shadowColor->SetToolTip(LoadResString(kShadowColorTip));
    shadowValues->AddStretchSpacer();
    shadowValues->Add(m_shadowColor);
    shadowRow->Add(shadowValues);
    shadow->Add(shadowRow, wxSizerFlags().Border(wxTOP, 4));
    left->Add(shadow, wxSizerFlags().Expand());

    // Filters and adjustments of the layer.
    auto* right = new wxBoxSizer(wxVERTICAL);
    auto* filters = new wxStaticBoxSizer(wxVERTICAL, this);
    wxWindow* filterBox = filters->GetStaticBox();
    m_applyBoxes[2] = new wxCheckBox(filterBox, kApplyFilters, LoadResString(kApplyTips[2]), wxDefaultPosition,
                                     wxDefaultSize, checkStyle);
    filters->Add(m_applyBoxes[2]);
    auto* filterGrid = new wxFlexGridSizer(2, wxSize(6, 2));
    for (int i = 0; i < 5; ++i) {
        const wxString label = LoadResString(kFilterLabels[i]);
        auto* check = new wxCheckBox(filterBox, kFilterChecks[i], label);
        check->SetToolTip(wxString::Format(LoadResString(kApplyFilterTip), WithoutColon(label)));
        check->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) {
            UpdateFilterBoxes();
            DrawPreview();
        });
        filterGrid->Add(check, wxSizerFlags().CenterVertical());
        // Tip 0 makes AddSpin set no tool tip; the next line builds one from the filter's name.
        auto* value = AddSpin(filterBox, kFilterValues[i], 0, 100, 0);
        value->SetToolTip(wxString::Format(LoadResString(kFilterValueTip), WithoutColon(label)));
        filterGrid->Add(value);
    }
    filters->Add(filterGrid, wxSizerFlags().Border(wxTOP, 4));
    right->Add(filters, wxSizerFlags().Expand().Border(wxBOTTOM));

    auto* adjustments = new wxStaticBoxSizer(wxVERTICAL, this);
    wxWindow* adjustBox = adjustments->GetStaticBox();
    m_applyBoxes[3] = new wxCheckBox(adjustBox, kApplyAdjustments, LoadResString(kApplyTips[3]), wxDefaultPosition,
                                     wxDefaultSize, checkStyle);
    adjustments->Add(m_applyBoxes[3]);
    auto* adjustGrid = new wxFlexGridSizer(2, wxSize(6, 2));
    for (int i = 0; i < 6; ++i) {
        const wxString label = LoadResString(kAdjustmentLabels[i]);
        adjustGrid->Add(new wxStaticText(adjustBox, 1936 + i, label), wxSizerFlags().CenterVertical());
        auto* value = AddSpin(adjustBox, kAdjustmentValues[i], 0, 100, 0);
        value->SetToolTip(wxString::Format(LoadResString(kFilterValueTip), WithoutColon(label)));
        adjustGrid->Add(value);
    }
    adjustments->Add(adjustGrid, wxSizerFlags().Border(wxTOP, 4));
    auto* checks = new wxBoxSizer(wxHORIZONTAL);
    for (int i = 0; i < 4; ++i) {
        auto* check = new wxCheckBox(adjustBox, kLayerChecks[i], LoadResString(kCheckLabels[i]));
        // Everything is read back into the cue before drawing, because the preview shows the cue
        // and not the controls.
        check->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) {
            TransferDataFromWindow();
            DrawPreview();
        });
        checks->Add(check, wxSizerFlags().Border(wxRIGHT, 4));
    }
    adjustments->Add(checks, wxSizerFlags().Border(wxTOP, 4));
    right->Add(adjustments, wxSizerFlags().Expand());

    // The preview with its two layer buttons.
    auto* previewColumn = new wxBoxSizer(wxVERTICAL);
    auto* frame = new wxWindow(this, kPreviewFrame, wxDefaultPosition, FromDIP(wxSize(240, 180)));
    frame->Hide();
    previewColumn->Add(frame);
    auto* layerButtons = new wxBoxSizer(wxHORIZONTAL);
    m_foregroundButton = new wxToggleButton(this, kForegroundButton, "F");
    m_backgroundButton = new wxToggleButton(this, kBackgroundButton, "B");
    layerButtons->Add(m_foregroundButton, wxSizerFlags().Border(wxRIGHT, 4));
    layerButtons->Add(m_backgroundButton);
    previewColumn->Add(layerButtons, wxSizerFlags().Border(wxTOP, 4));
    previewColumn->AddStretchSpacer();
    previewColumn->Add(CreateStdDialogButtonSizer(wxOK | wxCANCEL), wxSizerFlags().Expand());

    top->Add(left, wxSizerFlags().Border());
    top->Add(right, wxSizerFlags().Border());
    top->Add(previewColumn, wxSizerFlags().Expand().Border());
    SetSizerAndFit(top);

    // The box number is captured by value, since it picks the flag bit in OnApplyBox after the
    // loop has ended.
    for (int box = 0; box < 4; ++box)
        m_applyBoxes[box]->Bind(wxEVT_CHECKBOX, [this, box](wxCommandEvent&) { OnApplyBox(box); });
    for (wxToggleButton* button : {m_foregroundButton, m_backgroundButton})
        button->Bind(wxEVT_TOGGLEBUTTON, [this](wxCommandEvent&) {
            UpdateLayerTips();
            DrawPreview();
        });
    m_outlineColor->Bind(wxEVT_COLOURPICKER_CHANGED, [this](wxColourPickerEvent& e) {
        m_cue.TextData.Effect.OutlineColor = ToRef(e.GetColour());
        DrawPreview();
    });
    m_shadowColor->Bind(wxEVT_COLOURPICKER_CHANGED, [this](wxColourPickerEvent& e) {
        m_cue.TextData.Effect.ShadowColor = ToRef(e.GetColour());
        DrawPreview();
    });
    // Typed offsets are taken over when the box loses focus and arrow steps at once; both lead to
    // ReselectFromOffsets. The focus event is skipped so that the toolkit can finish its own
    // handling.
    for (int id : {kShadowX, kShadowY}) {
        auto* spin = static_cast<wxSpinCtrl*>(FindWindow(id));
        spin->Bind(wxEVT_KILL_FOCUS, [this](wxFocusEvent& e) {
            ReselectFromOffsets();
            e.Skip();
        });
        spin->Bind(wxEVT_SPINCTRL, [this](wxSpinEvent&) { ReselectFromOffsets(); });
    }
    // A new scale is applied to the pressed direction: with button 0, going from 2 to 3 changes
    // the offsets from (-4, 4) to (-6, 6). Without a pressed button only the scale is stored.
    FindWindow(kButtonScale)->Bind(wxEVT_SPINCTRL, [this](wxSpinEvent& e) {
        ButtonScale() = e.GetPosition();
        if (m_direction >= 0) {
            SelectDirectionButton(m_direction);
            DrawPreview();
        }
    });

    // Opening.
    m_foregroundButton->SetValue(true);
    m_backgroundButton->SetValue(true);
    // The button of the layer being edited is disabled while pressed, so only the other layer can
    // be switched off in the preview.
    m_foregroundButton->Enable(!foregroundMode);
    m_backgroundButton->Enable(foregroundMode);
    UpdateLayerTips();
    m_preview = new CPreviewWnd();
    m_preview->CreatePreviewWindow(wxRect(frame->GetPosition(), frame->GetSize()), this);
    // Replace swaps the windows in the sizer but does not delete the old one, so the frame is
    // destroyed separately. Layout then gives the preview its final place.
    previewColumn->Replace(frame, m_preview);
    frame->Destroy();
    Layout();
    TransferDataToWindow();
    const TextEffect& effect = m_cue.TextData.Effect;
    // TransferDataToWindow does not set the colour pickers, so they are filled here.
    m_outlineColor->SetColour(ToColour(effect.OutlineColor));
    m_shadowColor->SetColour(ToColour(effect.ShadowColor));
    // Set only after every control holds its value; before this, text events from half-built
    // controls would be written to the cue and drawn.
    m_initialised = true;
    DrawPreview();
}

// Creates a spin box that starts at its lower limit and keeps typed text within its limits through
// ClampWhileTyping. Other methods find it again by id and cast it without a check, so the id must
// be unique in the dialog.
wxSpinCtrl* CEffectsDialog::AddSpin(wxWindow* parent, int id, int low, int high, unsigned tip)
{
    auto* spin = new wxSpinCtrl(parent, id, wxString(), wxDefaultPosition, wxDefaultSize,
                                wxSP_ARROW_KEYS | wxTE_PROCESS_ENTER, low, high, low);
    // Room for the widest value beside the desktop's own spin buttons (a narrower box is
    // refused by GTK).
    spin->SetInitialSize(wxSize(spin->GetSizeFromTextSize(spin->GetTextExtent(wxS("-100")).x).x, -1));
    if (tip)
        spin->SetToolTip(LoadResString(tip));
    // Only these three boxes write to the cue and redraw on each change; the others are just
    // clamped here and reach the cue by other handlers or by TransferDataFromWindow.
    const bool redraw = id == kOutlineWidth || id == kOutlineOpacity || id == kShadowOpacity;
    spin->Bind(wxEVT_TEXT, [this, spin, redraw](wxCommandEvent&) { ClampWhileTyping(spin, redraw); });
    if (redraw)
        spin->Bind(wxEVT_SPINCTRL, [this, spin](wxSpinEvent&) { ClampWhileTyping(spin, true); });
    return spin;
}

void CEffectsDialog::ClampWhileTyping(wxSpinCtrl* spin, bool redraw)
{
    // Skips events raised while the dialog is being built and those caused by its own SetValue
    // calls.
    if (m_updating || !m_initialised)
        return;
    long value = 0;
    const wxString text = spin->GetTextValue();
    // Half-typed text such as an empty box or a lone minus sign is no number, so it is left alone
    // and typing can go on.
    if (!text.ToLong(&value))
        return;
    const int clamped = ClampToRange(value, spin->GetMin(), spin->GetMax());
    // Writing the clamped value can raise another text event, which the flag makes this method
    // ignore. In the outline width box, with its range of 0 to 30, a typed 45 becomes 30.
    m_updating = true;
    if (clamped != value)
        spin->SetValue(clamped);
    m_updating = false;
    if (!redraw)
        return;
    TextEffect& effect = m_cue.TextData.Effect;
    switch (spin->GetId()) {
    case kOutlineWidth: effect.OutlineWidth = clamped; break;
    case kOutlineOpacity: effect.OutlineOpacity = clamped; break;
    case kShadowOpacity: effect.ShadowOpacity = clamped; break;
    default: break;
    }
    DrawPreview();
}

// Picks the layer that the filter and adjustment controls work on: the cue's foreground, or the
// background belonging to its current page. The result is a reference into the cue, so writing
// through it changes the cue directly.
CMediaData& CEffectsDialog::Layer()
{
    if (m_foregroundMode)
        return m_cue.Foreground;
    return m_cue.GetVerseBackground(m_cue.CurrentPage);
}

bool CEffectsDialog::TransferDataToWindow()
{
    // Held until all controls are filled, so that a value set early does not trigger clamping or
    // store anything.
    m_updating = true;
    const TextEffect& effect = m_cue.TextData.Effect;
    auto spin = [this](int id) { return static_cast<wxSpinCtrl*>(FindWindow(id)); };
    spin(kShadowX)->SetValue(effect.ShadowX);
    spin(kShadowY)->SetValue(effect.ShadowY);
    spin(kShadowOpacity)->SetValue(effect.ShadowOpacity);
    spin(kOutlineWidth)->SetValue(effect.OutlineWidth);
    spin(kOutlineOpacity)->SetValue(effect.OutlineOpacity);
    spin(kButtonScale)->SetValue(ButtonScale());
    CMediaData& layer = Layer();
    for (int i = 0; i < 5; ++i) {
        static_cast<wxCheckBox*>(FindWindow(kFilterChecks[i]))->SetValue(*FilterFlag(layer, i) != 0);
        spin(kFilterValues[i])->SetValue(*FilterValue(layer, i));
    }
    for (int i = 0; i < 6; ++i)
        spin(kAdjustmentValues[i])->SetValue(*AdjustmentValue(layer, i));
    for (int i = 0; i < 4; ++i)
        static_cast<wxCheckBox*>(FindWindow(kLayerChecks[i]))->SetValue(*LayerCheck(layer, i) != 0);
    const uint32_t flags = uint32_t(effect.TextEffectType);
    const uint32_t bits[] = {0x1, 0x2, 0x4, 0x8};
    for (int box = 0; box < 4; ++box) {
        const int state = ApplyBoxState(flags, bits[box]);
        // The undetermined state may only be set on a three-state box. With a single cue, a mixed
        // flag therefore shows as unchecked.
        if (m_multiple)
            m_applyBoxes[box]->Set3StateValue(state == 2 ? wxCHK_UNDETERMINED : state ? wxCHK_CHECKED : wxCHK_UNCHECKED);
        else
            m_applyBoxes[box]->SetValue(state == 1);
    }
    UpdateFilterBoxes();
    m_direction = -1;
    // Offsets that match no grid step give -1, which leaves all buttons up and m_direction without
    // a direction.
    const int index = ShadowButtonForOffsets(effect.ShadowX, effect.ShadowY);
    for (int i = 0; i < kShadowButtons; ++i)
        m_buttons[i]->SetValue(i == index);
    m_direction = index;
    m_updating = false;
    return true;
}

// Reads the spin boxes, filter checks and layer checks back into the cue. The apply flags and the
// two colours are absent because their handlers store them at the moment of change. Filter and
// adjustment values are clamped to 0 to 100 once more on the way.
bool CEffectsDialog::TransferDataFromWindow()
{
    TextEffect& effect = m_cue.TextData.Effect;
    auto value = [this](int id) { return static_cast<wxSpinCtrl*>(FindWindow(id))->GetValue(); };
    effect.ShadowX = value(kShadowX);
    effect.ShadowY = value(kShadowY);
    effect.ShadowOpacity = value(kShadowOpacity);
    effect.OutlineWidth = value(kOutlineWidth);
    effect.OutlineOpacity = value(kOutlineOpacity);
    CMediaData& layer = Layer();
    for (int i = 0; i < 5; ++i) {
        *FilterFlag(layer, i) = static_cast<wxCheckBox*>(FindWindow(kFilterChecks[i]))->GetValue() ? 1 : 0;
        *FilterValue(layer, i) = ClampToRange(value(kFilterValues[i]), 0, 100);
    }
    for (int i = 0; i < 6; ++i)
        *AdjustmentValue(layer, i) = ClampToRange(value(kAdjustmentValues[i]), 0, 100);
    for (int i = 0; i < 4; ++i)
        *LayerCheck(layer, i) = static_cast<wxCheckBox*>(FindWindow(kLayerChecks[i]))->GetValue() ? 1 : 0;
    return true;
}

void CEffectsDialog::OnApplyBox(int box)
{
    const uint32_t bits[] = {0x1, 0x2, 0x4, 0x8};
    const wxCheckBoxState state = m_applyBoxes[box]->Get3StateValue();
    // The check box state becomes the 0, 1, 2 code of SetApplyBoxState. Choosing undetermined on
    // the shadow box turns flags 0x2 into 0x22, so the on bit stays underneath the mixed bit.
    const int value = state == wxCHK_UNDETERMINED ? 2 : state == wxCHK_CHECKED ? 1 : 0;
    TextEffect& effect = m_cue.TextData.Effect;
    effect.TextEffectType = int32_t(SetApplyBoxState(uint32_t(effect.TextEffectType), bits[box], value));
    DrawPreview();
}

void CEffectsDialog::UpdateFilterBoxes()
{
    // A filter's value can only be edited while its check box is on; the disabled box still keeps
    // its number.
    for (int i = 0; i < 5; ++i)
        FindWindow(kFilterValues[i])->Enable(static_cast<wxCheckBox*>(FindWindow(kFilterChecks[i]))->GetValue());
}

void CEffectsDialog::UpdateLayerTips()
{
    m_foregroundButton->SetToolTip(LoadResString(m_foregroundButton->GetValue() ? kHideBackground : kShowBackground));
    m_backgroundButton->SetToolTip(LoadResString(m_backgroundButton->GetValue() ? kHideForeground : kShowForeground));
}

// Presses exactly one button and derives both offsets from it and the current scale, for the spin
// boxes and the cue alike. A negative index releases all buttons and leaves the offsets alone.
// Drawing is left to the caller.
void CEffectsDialog::SelectDirectionButton(int index)
{
    for (int i = 0; i < kShadowButtons; ++i)
        m_buttons[i]->SetValue(i == index);
    m_direction = index;
    if (index < 0)
        return;
    int x = 0, y = 0;
    ShadowOffsetsForButton(index, ButtonScale(), x, y);
    // The guard stops the text events of these two SetValue calls from being handled as typing.
    m_updating = true;
    static_cast<wxSpinCtrl*>(FindWindow(kShadowX))->SetValue(x);
    static_cast<wxSpinCtrl*>(FindWindow(kShadowY))->SetValue(y);
    m_updating = false;
    m_cue.TextData.Effect.ShadowX = x;
    m_cue.TextData.Effect.ShadowY = y;
}

// The reverse of SelectDirectionButton: it stores the offsets from the boxes and presses the
// button that fits them. (2, 4) presses button 3; (3, 0) fits none, so all buttons come up and a
// later change of scale no longer alters the offsets.
void CEffectsDialog::ReselectFromOffsets()
{
    const int x = static_cast<wxSpinCtrl*>(FindWindow(kShadowX))->GetValue();
    const int y = static_cast<wxSpinCtrl*>(FindWindow(kShadowY))->GetValue();
    m_cue.TextData.Effect.ShadowX = x;
    m_cue.TextData.Effect.ShadowY = y;
    if (x == 0 && y == 0)
        return;
    const int index = ShadowButtonForOffsets(x, y);
    for (int i = 0; i < kShadowButtons; ++i)
        m_buttons[i]->SetValue(i == index);
    m_direction = index;
    DrawPreview();
}

uint32_t CEffectsDialog::PreviewFlags() const
{
    // Each released button adds its own bit, so the result is 0 with both pressed and 12 with both
    // released.
    uint32_t flags = 0;
    if (!m_backgroundButton->GetValue())
        flags |= 4;
    if (!m_foregroundButton->GetValue())
        flags |= 8;
    return flags;
}

void CEffectsDialog::DrawPreview()
{
    // Handlers may call this at any time; nothing is drawn until the constructor has finished its
    // setup and the preview has a native window.
    if (!m_initialised || !m_preview || !m_preview->GetHandle())
        return;
    // The busy cursor lasts until the end of the method, as its destructor restores the normal
    // one.
    wxBusyCursor wait;
    m_preview->ShowItem(&m_cue, this, PreviewFlags(), 0, 0, -1, 0);
}
