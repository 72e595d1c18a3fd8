/*
 * Paints a slider from scratch and turns mouse and key input into a value within a range. Input
 * goes through SetValue, which clamps the value and asks for a repaint, and SendScroll then
 * reports what was stored. GetThumbRect maps the value to a place and ValueAtPoint maps a place
 * back to a value, both over the travel given by Length, so the two must change together. The
 * dragging and hot flags, set by the mouse handlers, decide how Draw fills the thumb.
 */
#include "controls/gui/CustomDrawSlider.h"

#include "media/ImageFilters.h"

#include <wx/dcbuffer.h>
#include <wx/dcclient.h>
#include <wx/settings.h>

#include <algorithm>
#include <cmath>

namespace {
// In device-independent pixels, passed through FromDIP at each use: the length runs along the
// channel, the breadth across it.
constexpr int kThumbLength = 11;
constexpr int kThumbBreadth = 18;

// The 8 x 8 checker of the pressed thumb: rows alternately 0x55 and 0xAA.
wxBitmap CheckerBitmap(const wxColour& a, const wxColour& b)
{
    wxImage image(8, 8);
    for (int y = 0; y < 8; ++y) {
        const unsigned row = y % 2 ? 0xAA : 0x55;
        for (int x = 0; x < 8; ++x) {
            // The highest bit is the leftmost pixel: row 0 (0x55) starts with b, row 1 (0xAA) with
            // a.
            const wxColour& c = (row >> (7 - x)) & 1 ? a : b;
            image.SetRGB(x, y, c.Red(), c.Green(), c.Blue());
        }
    }
    return wxBitmap(image);
}
} // namespace

// Shifts the lightness by n thousandths, keeping hue and saturation. The clamp stops at black and
// white: the default blue has a lightness of about 0.64, so +500 gives white and -333 about 0.31.
wxColour ColorAdjustLuma(const wxColour& colour, int n)
{
    uint8_t rgb[3] = {colour.Red(), colour.Green(), colour.Blue()};
    double h = 0, s = 0, l = 0;
    RgbToHsl(rgb, h, s, l);
    HslToRgb(h, s, std::clamp(l + n / 1000.0, 0.0, 1.0), rgb);
    return {rgb[0], rgb[1], rgb[2]};
}

CCustomDrawSliderCtrl::CCustomDrawSliderCtrl(wxWindow* parent, wxWindowID id, Orientation orientation,
                                             const wxPoint& pos, const wxSize& size)
    : wxControl(parent, id, pos, size, wxBORDER_NONE | wxWANTS_CHARS), m_orientation(orientation)
{
    // wxAutoBufferedPaintDC needs this style; it also leaves the whole background to Draw.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    SetColor(wxColour(87, 122, 239));
    Bind(wxEVT_PAINT, &CCustomDrawSliderCtrl::OnPaint, this);
    Bind(wxEVT_LEFT_DOWN, &CCustomDrawSliderCtrl::OnLeftDown, this);
    Bind(wxEVT_LEFT_UP, &CCustomDrawSliderCtrl::OnLeftUp, this);
    Bind(wxEVT_MOTION, &CCustomDrawSliderCtrl::OnMotion, this);
    Bind(wxEVT_LEAVE_WINDOW, &CCustomDrawSliderCtrl::OnLeave, this);
    Bind(wxEVT_MOUSE_CAPTURE_LOST, &CCustomDrawSliderCtrl::OnCaptureLost, this);
    Bind(wxEVT_KEY_DOWN, &CCustomDrawSliderCtrl::OnKey, this);
}

void CCustomDrawSliderCtrl::SetRange(int minimum, int maximum)
{
    m_min = minimum;
    // A maximum below the minimum is raised to it, since std::clamp needs ordered bounds. SetValue
    // then pulls the current value into the new range.
    m_max = std::max(minimum, maximum);
    SetValue(m_value);
}

// Sends no event, so a caller setting the value from code doesn't trigger its own scroll handlers.
void CCustomDrawSliderCtrl::SetValue(int value)
{
    value = std::clamp(value, m_min, m_max);
    if (value == m_value)
        return;
    m_value = value;
    Refresh(false);
}

void CCustomDrawSliderCtrl::SetColor(const wxColour& colour)
{
    m_base = colour;
    m_highlight = ColorAdjustLuma(colour, 500);
    m_dark = ColorAdjustLuma(colour, -333);
    m_shadow = ColorAdjustLuma(colour, -210);
    m_darkest = ColorAdjustLuma(colour, -500);
    Refresh(false);
}

wxSize CCustomDrawSliderCtrl::DoGetBestSize() const
{
    return m_orientation == Orientation::Horizontal ? FromDIP(wxSize(100, 24)) : FromDIP(wxSize(20, 64));
}

// The distance the thumb's leading edge can travel: at 100% scaling a client width of 100 leaves
// 89. A control shorter than its thumb gives 0.
int CCustomDrawSliderCtrl::Length() const
{
    const wxSize size = GetClientSize();
    return std::max(0, (m_orientation == Orientation::Horizontal ? size.x : size.y) - FromDIP(kThumbLength));
}

wxRect CCustomDrawSliderCtrl::GetThumbRect() const
{
    const wxSize size = GetClientSize();
    const int span = m_max - m_min;
    // Range 0..100, value 50 and travel 89 give offset 4450 / 100 = 44. The product is taken in 64
    // bits because a wide range times the travel may pass 32, and an empty range parks the thumb
    // at 0.
    const int offset = span > 0 ? static_cast<int>(static_cast<long long>(m_value - m_min) * Length() / span) : 0;
    const int length = FromDIP(kThumbLength);
    const int breadth = FromDIP(kThumbBreadth);
    if (m_orientation == Orientation::Horizontal) {
        const int h = std::min(breadth, size.y);
        return {offset, (size.y - h) / 2, length, h};
    }
    const int w = std::min(breadth, size.x);
    return {(size.x - w) / 2, offset, w, length};
}

wxRect CCustomDrawSliderCtrl::GetChannelRect() const
{
    const wxSize size = GetClientSize();
    // The channel stops half a thumb short of both ends, so the thumb's centre lies about on the
    // channel's end at the minimum and maximum.
    const int half = FromDIP(kThumbLength) / 2;
    const int thick = FromDIP(4);
    if (m_orientation == Orientation::Horizontal)
        return {half, (size.y - thick) / 2, std::max(0, size.x - 2 * half), thick};
    return {(size.x - thick) / 2, half, thick, std::max(0, size.y - 2 * half)};
}

int CCustomDrawSliderCtrl::ValueAtPoint(const wxPoint& point) const
{
    // Half a thumb is taken off so that the thumb centres on the pointer. With range 0..100 and
    // width 100, x = 49 gives 44 * 100 / 89 = 49; points beyond the ends, common during a captured
    // drag, clamp to the limits.
    const int along = (m_orientation == Orientation::Horizontal ? point.x : point.y) - FromDIP(kThumbLength) / 2;
    const int length = Length();
    if (length <= 0)
        return m_min;
    const long long value = m_min + static_cast<long long>(std::clamp(along, 0, length)) * (m_max - m_min) / length;
    return static_cast<int>(value);
}

void CCustomDrawSliderCtrl::OnPaint(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(this);
    Draw(dc);
}

void CCustomDrawSliderCtrl::Draw(wxDC& dc) const
{
    wxColour back = GetParent() ? GetParent()->GetBackgroundColour() : wxColour();
    if (!back.IsOk())
        back = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE);
    dc.SetBackground(wxBrush(back));
    dc.Clear();

    // Channel: a plain groove with a sunken frame one pixel inside it.
    const wxRect channel = GetChannelRect();
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(IsEnabled() ? wxColour(30, 30, 30) : wxColour(110, 110, 110)));
    dc.DrawRectangle(channel);
    const wxRect inner = wxRect(channel).Deflate(1);
    // Dark top and left edges against light bottom and right ones look sunken; an inner area one
    // pixel thick has no room for both.
    if (inner.width > 1 && inner.height > 1) {
        dc.SetPen(wxPen(m_shadow));
        dc.DrawLine(inner.GetLeft(), inner.GetTop(), inner.GetRight(), inner.GetTop());
        dc.DrawLine(inner.GetLeft(), inner.GetTop(), inner.GetLeft(), inner.GetBottom());
        dc.SetPen(wxPen(m_highlight));
        // DrawLine leaves out its end point, so the extra pixel closes the bottom right corner.
        dc.DrawLine(inner.GetLeft(), inner.GetBottom(), inner.GetRight() + 1, inner.GetBottom());
        dc.DrawLine(inner.GetRight(), inner.GetTop(), inner.GetRight(), inner.GetBottom());
    }

    // Thumb: an ellipse with a dark outline, chequered while pressed or under the pointer.
    const wxRect thumb = GetThumbRect();
    dc.SetPen(wxPen(m_dark, 1));
    if (m_dragging || m_hot) {
        wxBrush pattern(CheckerBitmap(m_highlight, m_base));
        dc.SetBrush(pattern);
    } else {
        dc.SetBrush(wxBrush(IsEnabled() ? m_base : wxColour(140, 140, 140)));
    }
    dc.DrawEllipse(thumb);
}

// Handlers run before this returns and receive m_value, so the new value must be stored first.
void CCustomDrawSliderCtrl::SendScroll(wxEventType type)
{
    wxScrollEvent event(type, GetId(), m_value,
                        m_orientation == Orientation::Horizontal ? wxHORIZONTAL : wxVERTICAL);
    event.SetEventObject(this);
    ProcessWindowEvent(event);
}

void CCustomDrawSliderCtrl::OnLeftDown(wxMouseEvent& event)
{
    if (!IsEnabled())
        return;
    SetFocus();
    m_dragging = true;
    // Capture keeps motion and the button release coming when the pointer leaves the control.
    if (!HasCapture())
        CaptureMouse();
    SetValue(ValueAtPoint(event.GetPosition()));
    SendScroll(wxEVT_SCROLL_THUMBTRACK);
    Refresh(false);
}

void CCustomDrawSliderCtrl::OnMotion(wxMouseEvent& event)
{
    const bool hot = GetThumbRect().Contains(event.GetPosition());
    if (hot != m_hot) {
        m_hot = hot;
        Refresh(false);
    }
    if (m_dragging && event.LeftIsDown()) {
        // Moves that map to the same value send nothing, so listeners hear only real changes
        // during a drag.
        const int before = m_value;
        SetValue(ValueAtPoint(event.GetPosition()));
        if (before != m_value)
            SendScroll(wxEVT_SCROLL_THUMBTRACK);
    }
}

void CCustomDrawSliderCtrl::OnLeftUp(wxMouseEvent&)
{
    // A release without a drag, such as one after the capture was lost, reports nothing.
    if (!m_dragging)
        return;
    m_dragging = false;
    if (HasCapture())
        ReleaseMouse();
    // The value is the one from the last press or motion. The scroll release goes out before
    // wxEVT_SLIDER, and both carry it.
    SendScroll(wxEVT_SCROLL_THUMBRELEASE);
    wxCommandEvent changed(wxEVT_SLIDER, GetId());
    changed.SetInt(m_value);
    changed.SetEventObject(this);
    ProcessWindowEvent(changed);
    Refresh(false);
}

void CCustomDrawSliderCtrl::OnLeave(wxMouseEvent&)
{
    if (m_hot) {
        m_hot = false;
        Refresh(false);
    }
}

// The capture is already gone here, so it isn't released again. The value reached so far stays,
// and no release event is sent.
void CCustomDrawSliderCtrl::OnCaptureLost(wxMouseCaptureLostEvent&)
{
    m_dragging = false;
    Refresh(false);
}

void CCustomDrawSliderCtrl::OnKey(wxKeyEvent& event)
{
    // A twentieth of the range, at least 1: 0..100 steps by 5, while 0..10 would divide to 0 and
    // never move.
    const int step = std::max(1, (m_max - m_min) / 20);
    int value = m_value;
    switch (event.GetKeyCode()) {
    case WXK_LEFT:
    case WXK_UP: value -= step; break;
    case WXK_RIGHT:
    case WXK_DOWN: value += step; break;
    case WXK_HOME: value = m_min; break;
    case WXK_END: value = m_max; break;
    // Other keys are skipped so that further handlers still get them.
    default: event.Skip(); return;
    }
    SetValue(value);
    // A key press counts as a finished move, so it reports a release without any tracking;
    // SetValue has already clamped a step past either end.
    SendScroll(wxEVT_SCROLL_THUMBRELEASE);
}
