/*
 * Property grid items that edit a variable of the caller through a pointer. Typed text goes
 * through StringToValue and the spin arrows through AddSpinStepValue; an accepted value then
 * reaches OnSetValue, which writes the variable. The variable must outlive its item, and with a
 * null pointer nothing is written. An item keeps its own copy of the value, often in another unit,
 * so a change made directly to the variable shows only after a refresh. A check box painter and a
 * text field that remembers its selection complete the set.
 */
#include "controls/gui/PropertyItems.h"

#include "base/GlobalHelpers.h"
#include "controls/DataExchange.h"
#include "controls/TimeText.h"

#include <wx/fontenum.h>
#include <wx/propgrid/propgrid.h>
#include <wx/renderer.h>
#include <wx/utils.h>

#include <algorithm>

namespace {

constexpr unsigned MultipleFacesStringId = 51958;

// Takes long long so that a sum can be limited before it is narrowed to int. If the limits are
// reversed the upper one wins, so callers with a computed maximum raise it to 0 first.
int Clamp(long long value, long long low, long long high)
{
    return static_cast<int>(std::min(std::max(value, low), high));
}

} // namespace

void RegisterPropertyItemEditors()
{
    // The spin editor that CCustomSpinItem selects exists only after this registration, so it has
    // to come before the first spin item. The flag keeps later calls from registering again.
    static bool registered = false;
    if (!registered) {
        wxPropertyGrid::RegisterAdditionalEditors();
        registered = true;
    }
}

// ---------------------------------------------------------------- common

CCustomSpinItem::CCustomSpinItem(const wxString& label, int* bound, int value)
    : wxIntProperty(label, wxPG_LABEL, value), m_bound(bound)
{
    SetEditor(wxPGEditor_SpinCtrl);
}

// The base class settles the value first. A null value, meaning unspecified, leaves the variable
// alone; any other number passes through ToBound before it is stored.
void CCustomSpinItem::OnSetValue()
{
    wxIntProperty::OnSetValue();
    if (m_bound && !GetValue().IsNull())
        *m_bound = ToBound(static_cast<int>(GetValue().GetLong()));
}

// ---------------------------------------------------------------- time

CCustomTimeItemSpin::CCustomTimeItemSpin(const wxString& label, int* bound, int maximum)
    : CCustomSpinItem(label, bound, bound ? *bound : 0), m_maximum(maximum)
{
}

void CCustomTimeItemSpin::RefreshFromBoundValue()
{
    if (m_bound)
        SetValue(static_cast<long>(*m_bound));
}

wxString CCustomTimeItemSpin::ValueToString(wxVariant& value, int) const
{
    return FormatTimeItemText(value.IsNull() ? 0 : static_cast<int>(value.GetLong()));
}

bool CCustomTimeItemSpin::StringToValue(wxVariant& variant, const wxString& text, int) const
{
    int ms = 0;
    // False rejects the typed text and the item keeps its old value; the variant is written only
    // on success.
    if (!ParseTimeItemText(text, m_maximum, ms))
        return false;
    variant = static_cast<long>(ms);
    return true;
}

wxVariant CCustomTimeItemSpin::AddSpinStepValue(long stepScale) const
{
    // The time is cut to whole seconds before the step is added: from 2500 ms one step up gives
    // 3000 and one step down gives 1000. The result stays between 0 and the maximum.
    const long long ms = GetValue().GetLong() / 1000 * 1000LL + stepScale * 1000LL;
    return wxVariant(static_cast<long>(Clamp(ms, 0, std::max(m_maximum, 0))));
}

// ---------------------------------------------------------------- milliseconds

CCustomMillisecondsItemSpin::CCustomMillisecondsItemSpin(const wxString& label, int* bound)
    : CCustomSpinItem(label, bound, bound ? *bound : 0)
{
}

wxString CCustomMillisecondsItemSpin::ValueToString(wxVariant& value, int) const
{
    return FormatMillisecondsItemText(value.IsNull() ? 0 : static_cast<int>(value.GetLong()));
}

bool CCustomMillisecondsItemSpin::StringToValue(wxVariant& variant, const wxString& text, int) const
{
    int ms = 0;
    if (!ParseMillisecondsItemText(text, ms))
        return false;
    // A number that parses but lies outside the limits is pulled to the nearer one, not rejected.
    variant = static_cast<long>(Clamp(ms, MillisecondsItemMinimum, MillisecondsItemMaximum));
    return true;
}

wxVariant CCustomMillisecondsItemSpin::AddSpinStepValue(long stepScale) const
{
    // A step is 100 ms and nothing is rounded first: 250 becomes 350.
    const long long ms = GetValue().GetLong() + stepScale * 100LL;
    return wxVariant(static_cast<long>(Clamp(ms, MillisecondsItemMinimum, MillisecondsItemMaximum)));
}

// ---------------------------------------------------------------- day time

CCustomItemSpinDayTime::CCustomItemSpinDayTime(const wxString& label, int* bound)
    : CCustomSpinItem(label, bound, bound ? *bound : 0)
{
}

void CCustomItemSpinDayTime::SetTwelveHour(bool on)
{
    m_twelveHour = on;
}

// Reads the bound variable, not the item's copy. 43200000 ms are twelve hours, so in twelve-hour
// mode 46800000 (13:00) returns 3600000 (1:00).
int CCustomItemSpinDayTime::GetTimeValue() const
{
    const int value = m_bound ? *m_bound : 0;
    return m_twelveHour ? value % 43200000 : value;
}

void CCustomItemSpinDayTime::RefreshFromBoundValue()
{
    if (m_bound)
        SetValue(static_cast<long>(MakeDayTime(*m_bound, m_twelveHour, true).ms));
}

wxString CCustomItemSpinDayTime::ValueToString(wxVariant& value, int) const
{
    return MakeDayTime(value.IsNull() ? 0 : static_cast<int>(value.GetLong()), m_twelveHour, true).text;
}

bool CCustomItemSpinDayTime::StringToValue(wxVariant& variant, const wxString& text, int) const
{
    int ms = 0;
    if (!ParseDayTimeText(text, 0, ms))
        return false;
    variant = static_cast<long>(MakeDayTime(ms, m_twelveHour, true).ms);
    return true;
}

wxVariant CCustomItemSpinDayTime::AddSpinStepValue(long stepScale) const
{
    // The sum is not limited here and may be negative: one step down from 0 hands -1000 to
    // MakeDayTime, and its result becomes the value. Refreshing and typing use the same function,
    // so the three paths agree.
    const int ms = static_cast<int>(GetValue().GetLong()) + static_cast<int>(stepScale) * 1000;
    return wxVariant(static_cast<long>(MakeDayTime(ms, m_twelveHour, true).ms));
}

// ---------------------------------------------------------------- speed

CCustomItemSpeedSpin::CCustomItemSpeedSpin(const wxString& label, int* bound) : CCustomSpinItem(label, bound, 0)
{
    // Ten steps until the builder sets the maximum; the bound is not touched before.
    m_state.steps = 10;
    m_state.readOnly = false;
}

// Takes the new step count and shown number from the current bound value and stores the resulting
// bound at once. The pointer is null during SetValue because OnSetValue returns early on null.
void CCustomItemSpeedSpin::SetMaximum(int maximum)
{
    m_state = SpeedSetMaximum(maximum, m_bound ? *m_bound : 0);
    if (m_bound)
        *m_bound = m_state.bound;
    ChangeFlag(wxPG_PROP_READONLY, m_state.readOnly);
    SetAttribute(wxPG_ATTR_MIN, 0L);
    SetAttribute(wxPG_ATTR_MAX, static_cast<long>(m_state.steps));
    const int* bound = m_bound;
    m_bound = nullptr;   // showing the count must not write it back as the bound
    SetValue(static_cast<long>(m_state.shown));
    m_bound = const_cast<int*>(bound);
}

void CCustomItemSpeedSpin::OnSetValue()
{
    // Calls wxIntProperty directly and skips CCustomSpinItem, which would store the step number
    // itself in the bound variable.
    wxIntProperty::OnSetValue();
    if (!m_bound || GetValue().IsNull())
        return;
    SpeedApplyNumber(m_state, static_cast<int>(GetValue().GetLong()));
    *m_bound = m_state.bound;
    // Assigned to m_value and not through SetValue, which would enter this method again.
    if (GetValue().GetLong() != m_state.shown)
        m_value = static_cast<long>(m_state.shown);
}

wxVariant CCustomItemSpeedSpin::AddSpinStepValue(long stepScale) const
{
    return wxVariant(static_cast<long>(Clamp(GetValue().GetLong() + stepScale, 0, m_state.steps)));
}

// ---------------------------------------------------------------- twips

CCustomTwipsItemSpin::CCustomTwipsItemSpin(const wxString& label, int* bound)
    : CCustomSpinItem(label, bound, Clamp(TwipsToOutputPixels(bound ? *bound : 0), 0, 32767))
{
}

bool CCustomTwipsItemSpin::StringToValue(wxVariant& variant, const wxString& text, int argFlags) const
{
    wxString digits = text;
    digits.Trim(true).Trim(false);
    // Text that is too long is cut with a beep and then used, while text that is no number is
    // rejected below. A number outside 0 to 32767 is limited, so -5 becomes 0.
    if (TwipsItemTextTooLong(digits)) {
        wxBell();
        digits = TwipsItemCutText(digits);
    }
    long n = 0;
    if (!digits.ToLong(&n))
        return false;
    variant = static_cast<long>(Clamp(n, 0, 32767));
    (void)argFlags;
    return true;
}

CCustomTwipsMinMaxItemSpin::CCustomTwipsMinMaxItemSpin(const wxString& label, int* bound, int* partner, int offset,
                                                       int total)
    : CCustomSpinItem(label, bound, 0), m_partner(partner), m_offset(offset), m_total(total)
{
    RecomputeMaximum();
    const int own = bound ? *bound : UnsetLength;
    // UnsetLength is a marker and not a length, so it is neither converted nor limited. Assigning
    // m_value directly leaves the bound twips as they are, without a round trip through pixels.
    // The maximum has to be computed before this line.
    m_value = static_cast<long>(own == UnsetLength ? UnsetLength : Clamp(TwipsToOutputPixels(own), 0, m_maxPixels));
}

// The limit depends on the partner's current value, so it has to be computed again when the
// partner changes. A missing partner counts as 0. The item's present value is not adjusted here.
void CCustomTwipsMinMaxItemSpin::RecomputeMaximum()
{
    m_maxTwips = MinMaxMaximumTwips(m_total, m_partner ? *m_partner : 0, m_offset);
    m_maxPixels = TwipsToOutputPixels(m_maxTwips);
    SetAttribute(wxPG_ATTR_MIN, 0L);
    SetAttribute(wxPG_ATTR_MAX, static_cast<long>(std::max(m_maxPixels, 0)));
}

wxString CCustomTwipsMinMaxItemSpin::ValueToString(wxVariant& value, int) const
{
    return MinMaxItemText(value.IsNull() ? UnsetLength : static_cast<int>(value.GetLong()));
}

bool CCustomTwipsMinMaxItemSpin::StringToValue(wxVariant& variant, const wxString& text, int) const
{
    long n = 0;
    wxString t = text;
    t.Trim(true).Trim(false);
    if (!t.ToLong(&n))
        return false;
    variant = static_cast<long>(Clamp(n, 0, std::max(m_maxPixels, 0)));
    return true;
}

// ---------------------------------------------------------------- colour

namespace {

// Red is in the lowest byte: 0x112233 gives red 0x33, green 0x22 and blue 0x11. The top byte is
// ignored.
wxColour ToColour(uint32_t color)
{
    return wxColour(color & 0xFF, (color >> 8) & 0xFF, (color >> 16) & 0xFF);
}

uint32_t FromColour(const wxColour& colour)
{
    return MakeColor(colour.Red(), colour.Green(), colour.Blue());
}

} // namespace

CCustomItemColorCombo::CCustomItemColorCombo(const wxString& label, uint32_t color, uint32_t* bound)
    : wxColourProperty(label, wxPG_LABEL, ToColour(color)), m_bound(bound)
{
    SetHelpString(ColorToHex(color));
}

// The list index is ignored, so a colour chosen from the list also shows as hex text and not by
// its name.
wxString CCustomItemColorCombo::ColourToString(const wxColour& col, int, int) const
{
    return ColorToHex(FromColour(col));
}

bool CCustomItemColorCombo::StringToValue(wxVariant& variant, const wxString& text, int) const
{
    uint32_t color = 0;
    if (!HexToColor(text, color))
        return false;
    variant << ToColour(color);
    return true;
}

void CCustomItemColorCombo::OnSetValue()
{
    wxColourProperty::OnSetValue();
    wxColour colour;
    colour << GetValue();
    // An unspecified value yields no usable colour; the help text and the variable then keep what
    // they had.
    if (!colour.IsOk())
        return;
    SetHelpString(ColorToHex(FromColour(colour)));
    if (m_bound)
        *m_bound = FromColour(colour);
}

// ---------------------------------------------------------------- font

namespace {

// The screen's scalable faces, sorted. A face the text has that this computer lacks (a
// cue made elsewhere) is still the text's face: it is named first.
wxPGChoices ScalableFaces(const wxString& current)
{
    wxArrayString faces = wxFontEnumerator::GetFacenames(wxFONTENCODING_SYSTEM, false);
    faces.Sort();
    wxPGChoices choices;
    if (!current.empty() && faces.Index(current) == wxNOT_FOUND)
        choices.Add(current);
    // Names beginning with "@" are the variants for vertical writing and are left out.
    for (const wxString& face : faces)
        if (!face.StartsWith("@"))
            choices.Add(face);
    return choices;
}

} // namespace

CCustomItemFontCombo::CCustomItemFontCombo(const wxString& label, wxString* boundFace)
    : wxEnumProperty(label, wxPG_LABEL), m_bound(boundFace)
{
    const wxString face = m_bound ? *m_bound : wxString();
    SetChoices(ScalableFaces(face));
    // The choices have to be set before this search. ScalableFaces adds a face that is not
    // installed, so such a face is still found and selected.
    const int index = face.empty() ? wxNOT_FOUND : m_choices.Index(face);
    if (index == wxNOT_FOUND) {
        // Several faces in the selection: no value.
        SetValueToUnspecified();
        SetHelpString(LoadResString(MultipleFacesStringId));
    } else {
        SetChoiceSelection(index);
        SetHelpString(face);
    }
}

void CCustomItemFontCombo::OnSetValue()
{
    wxEnumProperty::OnSetValue();
    const int index = GetChoiceSelection();
    // Without a selected face the variable keeps its content, so a selection of several faces is
    // not overwritten.
    if (index == wxNOT_FOUND || !m_bound)
        return;
    *m_bound = m_choices.GetLabel(index);
    SetHelpString(*m_bound);
}

// ---------------------------------------------------------------- three-state check

void DrawThreeStateCheck(wxWindow* window, wxDC& dc, const wxRect& valueRect, bool readOnly, bool threeState,
                         int value)
{
    // The box is 13 pixels high and starts 6 above the middle: in a row from 0 to 20 the middle is
    // 10 and the box covers 4 to 16.
    const int centre = valueRect.y + valueRect.height / 2;
    const wxRect box(valueRect.x - 1, centre - 6, 13, 13);
    int flags = 0;
    // Translates the state number into renderer flags; a number not listed draws an empty, enabled
    // box.
    switch (ThreeStateCheckThemeState(readOnly, threeState, value)) {
    case 9:
        flags = wxCONTROL_UNDETERMINED;
        break;
    case 8:
        flags = wxCONTROL_CHECKED | wxCONTROL_DISABLED;
        break;
    case 5:
        flags = wxCONTROL_CHECKED;
        break;
    case 4:
        flags = wxCONTROL_DISABLED;
        break;
    default:
        break;
    }
    wxRendererNative::Get().DrawCheckBox(window, dc, box, flags);
}

// ---------------------------------------------------------------- copy edit

CInplaceEditCopy::CInplaceEditCopy(wxWindow* parent, wxWindowID id, const wxString& value)
    : wxTextCtrl(parent, id, value)
{
    // The selection is saved as the focus leaves, so it can still be used afterwards. Skip lets
    // the control do its own focus handling, which it needs.
    Bind(wxEVT_KILL_FOCUS, [this](wxFocusEvent& event) {
        GetSelection(&m_selStart, &m_selEnd);
        event.Skip();
    });
}
