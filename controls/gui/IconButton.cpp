/*
 * Draws a button by hand and turns mouse and keyboard input into check changes and click events.
 * The event handlers only update the pressed and hot flags and ask for a repaint; a completed
 * press or the space key goes through Click, which settles the check state and then sends
 * wxEVT_BUTTON. Painting reads those flags, the check state and the style bits, draws the face,
 * asks ComputeLayout where the content goes, and puts icon, overlay, caption and focus mark over
 * it in that order. Themed faces go through CXThemeHelper, which shares kept pictures between
 * buttons of equal size and state.
 */
#include "controls/gui/IconButton.h"

#include "controls/gui/ControlHooks.h"
#include "controls/gui/KeptThemePictures.h"
#include "controls/gui/ThemeAttributes.h"

#include <wx/dcbuffer.h>
#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/renderer.h>
#include <wx/settings.h>

#include <functional>
#include <map>

namespace {

// The kind of the push button faces among the kept theme pictures.
constexpr int kPushButtonPicture = 2;

wxSize ScaledIconSize(wxSize size)
{
    // One negative part is enough to replace both, so (-1, 32) also gives the scaled 16 x 16.
    if (size.x < 0 || size.y < 0)
        return wxSize(ScaleByDpi(16), ScaleByDpi(16));
    return size;
}

// Makes the look of a disabled picture by halving its opacity, so an opaque pixel goes from 255 to
// 127 and a transparent one stays 0. The colours are untouched and the bitmap passed in is not
// changed.
wxBitmap DisabledBlend(const wxBitmap& bitmap)
{
    wxImage image = bitmap.ConvertToImage();
    // GetAlpha gives null for an image without an alpha channel, so one is made first; InitAlpha
    // also turns a mask into alpha, which keeps masked pixels transparent.
    if (!image.HasAlpha())
        image.InitAlpha();
    unsigned char* alpha = image.GetAlpha();
    for (int i = 0, n = image.GetWidth() * image.GetHeight(); i < n; ++i)
        alpha[i] = static_cast<unsigned char>(alpha[i] / 2);
    return wxBitmap(image);
}

} // namespace

CIconButton::CIconButton(wxWindow* parent, wxWindowID id, const wxString& label, unsigned buttonType,
                         const wxPoint& pos, const wxSize& size, bool groupStart)
    : m_iconSize(ScaledIconSize(wxSize(-1, -1))), m_buttonType(buttonType & 0x0F),
      m_default((buttonType & 0x01) != 0), m_groupStart(groupStart)
{
    // wxAutoBufferedPaintDC needs this style, and it is set before Create so that the window is
    // made with it. The toolkit then erases nothing, so PaintTo must cover the whole client area
    // itself.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Create(parent, id, pos, size, wxBORDER_NONE | wxWANTS_CHARS);
    // The label comes before SetInitialSize, because the best size of a button without an icon is
    // measured from its caption.
    SetLabel(label);
    SetInitialSize(size);
    Bind(wxEVT_PAINT, &CIconButton::OnPaint, this);
    Bind(wxEVT_MOTION, &CIconButton::OnMouseMove, this);
    Bind(wxEVT_LEAVE_WINDOW, &CIconButton::OnMouseLeave, this);
    Bind(wxEVT_LEFT_DOWN, &CIconButton::OnLeftDown, this);
    // The second press of a fast pair arrives as a double click in place of a left-down; without
    // this binding every other quick click would be lost.
    Bind(wxEVT_LEFT_DCLICK, &CIconButton::OnLeftDown, this);
    Bind(wxEVT_LEFT_UP, &CIconButton::OnLeftUp, this);
    Bind(wxEVT_KEY_UP, &CIconButton::OnKeyUp, this);
    Bind(wxEVT_MOUSE_CAPTURE_LOST, &CIconButton::OnCaptureLost, this);
    Bind(wxEVT_SET_FOCUS, [this](wxFocusEvent& e) { Refresh(); e.Skip(); });
    Bind(wxEVT_KILL_FOCUS, [this](wxFocusEvent& e) { Refresh(); e.Skip(); });
    ThemeAttributesOf<CIconButton>().Watch(this);
}

wxVisualAttributes CIconButton::GetDefaultAttributes() const
{
    // The fallback names the base class's version, since an unqualified call would come back here
    // without end.
    return ThemeAttributesOf<CIconButton>().Get([this] { return wxControl::GetDefaultAttributes(); });
}

wxSize CIconButton::DoGetBestSize() const
{
    // Leaves 4 pixels on each side of the icon, and 8 more in width for a caption. A 16 x 16 icon
    // with a caption 40 wide gives 16 + 8 + 40 + 8 = 72. A button without an icon still reserves
    // the icon's room.
    wxSize size(m_iconSize.x + 8, m_iconSize.y + 8);
    if ((m_ownStyle & ICONBUTTON_SHOWTEXT) || !m_icon.IsOk()) {
        const wxSize text = GetTextExtent(GetLabel());
        size.x += text.x + 8;
        size.y = std::max(size.y, text.y + 8);
    }
    return size;
}

bool CIconButton::SetIcon(const wxBitmap& icon, wxSize size)
{
    if (!icon.IsOk())
        return false;
    // The size is stored even when the bitmap already fits, as layout, best size and overlay all
    // work from m_iconSize rather than from the bitmap.
    m_iconSize = ScaledIconSize(size);
    if (icon.GetWidth() != m_iconSize.x || icon.GetHeight() != m_iconSize.y)
        m_icon = wxBitmap(icon.ConvertToImage().Scale(m_iconSize.x, m_iconSize.y, wxIMAGE_QUALITY_HIGH));
    else
        m_icon = icon;
    InvalidateBestSize();
    Refresh();
    return true;
}

bool SetButtonIcon(CIconButton* button, const wxBitmap& icon, wxSize size)
{
    return button && icon.IsOk() && button->SetIcon(icon, size);
}

// IconButtonSetCheck decides from the type and the old state what is to happen; this method only
// carries it out. The group is cleared before the new state is stored, so the clearing cannot wipe
// it. No event is sent from here, which lets a program set the state without causing a click.
void CIconButton::SetCheck(int state)
{
    const IconButtonSetCheckResult result = IconButtonSetCheck(m_buttonType, m_check, state);
    if (result.clearGroup)
        ClearGroup();
    if (result.store)
        m_check = state;
    Refresh(false);
}

// Finds the run of siblings this button belongs to and walks it as a ring. With siblings A
// (start), B, C, D (start), E and this being C, first is 0 and last is 2, so the walk goes C, A, B
// and back to C. Sibling windows of other classes are left out and do not end a group. If no start
// lies before this button, the run begins at the first sibling.
void CIconButton::ClearGroup()
{
    wxWindow* parent = GetParent();
    if (!parent)
        return;
    // The group: the run of sibling icon buttons from a group start to the next one.
    // Hidden and disabled buttons are not part of the walk, as the dialog manager skips them.
    std::vector<CIconButton*> siblings;
    for (wxWindow* child : parent->GetChildren())
        if (auto* button = dynamic_cast<CIconButton*>(child))
            siblings.push_back(button);
    auto indexOf = [&](CIconButton* b) {
        return static_cast<int>(std::find(siblings.begin(), siblings.end(), b) - siblings.begin());
    };
    const int self = indexOf(this);
    int first = self;
    while (first > 0 && !siblings[first]->IsGroupStart())
        --first;
    int last = self;
    while (last + 1 < static_cast<int>(siblings.size()) && !siblings[last + 1]->IsGroupStart())
        ++last;
    // The next usable button after item, wrapping from last to first. This button is accepted even
    // when hidden or disabled, so the walk can come back to where it began; the step count bounds
    // the search to one round.
    std::function<CIconButton*(CIconButton*)> next = [&](CIconButton* item) -> CIconButton* {
        int i = indexOf(item);
        for (int step = 0; step <= last - first; ++step) {
            i = i >= last ? first : i + 1;
            CIconButton* candidate = siblings[i];
            if (candidate == this || (candidate->IsShown() && candidate->IsEnabled()))
                return candidate;
        }
        return nullptr;
    };
    WalkButtonGroup<CIconButton*>(this, next, [](CIconButton* button) {
        // The group's other buttons are set clear directly, so a radio button's clearing
        // never walks the group again.
        button->m_check = CHECK_CLEAR;
        button->Refresh(false);
    });
}

// The one path for mouse and keyboard clicks. A negative request means that the click leaves the
// check state alone, but the event is sent all the same.
void CIconButton::Click()
{
    const int request = IconButtonClickRequest(m_buttonType, m_check);
    if (request >= 0)
        SetCheck(request);
    wxCommandEvent clicked(wxEVT_BUTTON, GetId());
    clicked.SetEventObject(this);
    // Read after SetCheck, so a handler gets the new state here as well as from GetCheck.
    clicked.SetInt(m_check);
    ProcessWindowEvent(clicked);
}

void CIconButton::OnLeftDown(wxMouseEvent& event)
{
    if (!IsEnabled())
        return;
    SetFocus();
    m_pressed = true;
    // Capture brings the release here even when the mouse is let go outside the button. The
    // HasCapture test keeps a repeated press from capturing twice.
    if (!HasCapture())
        CaptureMouse();
    Refresh(false);
    event.Skip();
}

// Counts as a click only if the press began here and the release lies inside, so dragging off the
// button cancels it. The flag is copied first because it is reset before the test.
void CIconButton::OnLeftUp(wxMouseEvent& event)
{
    const bool wasPressed = m_pressed;
    m_pressed = false;
    // Capture is given back before Click, as a handler may open a dialog that needs the mouse.
    if (HasCapture())
        ReleaseMouse();
    Refresh(false);
    if (wasPressed && wxRect(GetClientSize()).Contains(event.GetPosition()))
        Click();
    event.Skip();
}

// Another window took the capture, so the press is dropped without a click; a later release then
// finds m_pressed false. wxWidgets requires this event to be handled by a window that captures the
// mouse.
void CIconButton::OnCaptureLost(wxMouseCaptureLostEvent&)
{
    m_pressed = false;
    Refresh(false);
}

void CIconButton::OnKeyUp(wxKeyEvent& event)
{
    // Acts on release, so holding the key down does not repeat the click. The handled key is not
    // skipped.
    if (event.GetKeyCode() == WXK_SPACE && IsEnabled()) {
        Click();
        return;
    }
    event.Skip();
}

void CIconButton::OnMouseMove(wxMouseEvent& event)
{
    // While the mouse is captured, moves from outside the button arrive here too, hence the test
    // against the client area.
    if (!m_hot && wxRect(GetClientSize()).Contains(event.GetPosition())) {
        m_hot = true;
        Refresh(false);
    }
    event.Skip();
}

void CIconButton::OnMouseLeave(wxMouseEvent& event)
{
    if (m_hot) {
        m_hot = false;
        Refresh(false);
    }
    event.Skip();
}

// Works out positions without drawing. Both branches shrink the content by one pixel, so pressing
// only shifts it: in a 24 x 24 button a 16 x 16 icon sits at (3, 3) and moves to (4, 4) when
// pressed.
CIconButton::Layout CIconButton::ComputeLayout(const wxSize& size, bool pressed, bool focused) const
{
    Layout layout;
    wxRect item(size);
    const bool small = size.x < m_iconSize.x + 8 || size.y < m_iconSize.y + 8;
    layout.blackFrame = !(m_ownStyle & ICONBUTTON_NOFACE) && !(m_ownStyle & ICONBUTTON_THEMED) && small &&
                        (focused || m_default);
    // The content moves by one pixel when pressed.
    wxRect content = item;
    if (pressed) {
        content.x += 1;
        content.y += 1;
        content.width -= 1;
        content.height -= 1;
    } else {
        content.width -= 1;
        content.height -= 1;
    }
    layout.content = content;
    // Tested on the shrunken content, so for a 16 x 16 icon a 24 x 24 button has 23 and gets
    // margin 1, while 25 x 25 gets 3.
    layout.margin = content.width >= m_iconSize.x + 8 && content.height >= m_iconSize.y + 8 ? 3 : 1;
    int x = content.x + std::max(0, (content.width - m_iconSize.x) / 2);
    if (m_ownStyle & ICONBUTTON_SHOWTEXT)
        x = content.x + 4;
    if ((m_ownStyle & ICONBUTTON_SHOWTEXT) && (m_ownStyle & ICONBUTTON_CENTER) && m_icon.IsOk()) {
        const int captionWidth = GetTextExtent(GetLabel()).x;
        // The caption is centred first and the icon placed 3 pixels before it: content 99 wide,
        // caption 40 and icon 16 give 29 - 16 - 3 = 10.
        x = content.x + (content.width - captionWidth) / 2 - m_iconSize.x - 3;
    }
    const int y = content.y + std::max(0, (content.height - m_iconSize.y) / 2);
    layout.icon = wxPoint(x, y);
    return layout;
}

// Draws the face, and in the unthemed look shrinks the caller's rect by one pixel when a black
// frame is drawn, so that the face stays inside the frame.
void CIconButton::DrawBackground(wxDC& dc, wxRect& rect, bool pressed, bool focused)
{
    const bool isDefault = m_default;
    if (m_ownStyle & ICONBUTTON_THEMED) {
        // The parent's background shows around the rounded face.
        dc.SetBackground(wxBrush(GetParent()->GetBackgroundColour()));
        dc.Clear();
        CXThemeHelper().DrawThemeBackground(this, dc, IconButtonThemeState(pressed, !IsEnabled(), focused || isDefault, m_hot),
                                            rect);
        return;
    }
    dc.SetBrush(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE)));
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.DrawRectangle(rect);
    const bool small = rect.width < m_iconSize.x + 8 || rect.height < m_iconSize.y + 8;
    if (small && (focused || isDefault)) {
        dc.SetPen(*wxBLACK_PEN);
        dc.SetBrush(*wxTRANSPARENT_BRUSH);
        dc.DrawRectangle(rect);
        rect.Deflate(1);
    }
    int flags = 0;
    if (pressed)
        flags |= wxCONTROL_PRESSED | wxCONTROL_CURRENT;
    wxRendererNative::GetGeneric().DrawPushButton(this, dc, rect, flags);
}

// Makes the overlay once for each size and keeps it for later paints. For 16 x 16 the bar covers
// rows 6 to 9 and columns 2 to 13; the lower bound of 1 keeps it at least two rows high for tiny
// icons. The returned reference stays good as the map grows, since std::map does not move its
// entries.
const wxBitmap& CIconButton::IndeterminateOverlay(wxSize size)
{
    // Our own picture: a dark bar across the middle, transparent elsewhere.
    static std::map<std::pair<int, int>, wxBitmap> overlays;
    wxBitmap& overlay = overlays[{size.x, size.y}];
    if (!overlay.IsOk()) {
        wxImage image(size.x, size.y);
        image.InitAlpha();
        const int barTop = size.y / 2 - std::max(1, size.y / 8);
        const int barBottom = size.y / 2 + std::max(1, size.y / 8);
        for (int y = 0; y < size.y; ++y)
            for (int x = 0; x < size.x; ++x) {
                const bool bar = y >= barTop && y < barBottom && x >= size.x / 8 && x < size.x - size.x / 8;
                image.SetRGB(x, y, 0, 0, 128);
                image.SetAlpha(x, y, bar ? 255 : 0);
            }
        overlay = wxBitmap(image);
    }
    return overlay;
}

void CIconButton::OnPaint(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(this);
    PaintTo(dc);
}

void CIconButton::PaintTo(wxDC& dc)
{
    const wxSize size = GetClientSize();
    const bool focused = HasFocus();
    // A checked or indeterminate button looks pressed even when the mouse is not down.
    const bool pressed = m_pressed || m_check != CHECK_CLEAR;
    // The layout measures the caption with the window's font, so the drawing must use the same
    // one.
    dc.SetFont(GetFont());
    if (!(m_ownStyle & ICONBUTTON_NOFACE)) {
        wxRect face(size);
        DrawBackground(dc, face, pressed, focused);
    } else {
        dc.SetBackground(wxBrush(GetParent()->GetBackgroundColour()));
        dc.Clear();
    }
    const Layout layout = ComputeLayout(size, pressed, focused);
    int captionLeft = layout.content.x;
    if (m_icon.IsOk()) {
        // When disabled, the reference is bound to a temporary blend, which lives until the end of
        // this block.
        const wxBitmap& icon = IsEnabled() ? m_icon : DisabledBlend(m_icon);
        dc.DrawBitmap(icon, layout.icon, true);
        if (m_check == CHECK_INDETERMINATE) {
            const wxBitmap& overlay = IndeterminateOverlay(m_iconSize);
            dc.DrawBitmap(IsEnabled() ? overlay : DisabledBlend(overlay), layout.icon, true);
        }
        captionLeft = layout.icon.x + m_iconSize.x + 2;
    }
    // Without an icon the caption is drawn whatever the style says, so the button is not left
    // blank.
    if ((m_ownStyle & ICONBUTTON_SHOWTEXT) || !m_icon.IsOk()) {
        dc.SetTextForeground(wxSystemSettings::GetColour(IsEnabled() ? wxSYS_COLOUR_BTNTEXT : wxSYS_COLOUR_GRAYTEXT));
        wxRect caption(captionLeft, layout.content.y, layout.content.GetRight() - captionLeft + 1, layout.content.height);
        dc.DrawLabel(GetLabel(), caption, wxALIGN_CENTER);
    }
    if (focused) {
        wxRect focus = layout.content;
        focus.Deflate(layout.margin);
        wxRendererNative::Get().DrawFocusRect(this, dc, focus);
    }
}

// Translates the state number to renderer flags; 1 and unknown numbers draw the plain face. The
// kept picture is tried first, and if the device context cannot take one the same drawing goes
// straight to it.
bool CXThemeHelper::DrawThemeBackground(wxWindow* window, wxDC& dc, int state, const wxRect& rect)
{
    if (!window)
        return false;
    int flags = 0;
    switch (state) {
    case 2:
        flags = wxCONTROL_CURRENT;
        break;
    case 3:
        flags = wxCONTROL_PRESSED;
        break;
    case 4:
        flags = wxCONTROL_DISABLED;
        break;
    case 5:
        flags = wxCONTROL_ISDEFAULT;
        break;
    default:
        break;
    }
    const auto face = [window, flags](wxDC& surface, const wxRect& place) {
        wxRendererNative::Get().DrawPushButton(window, surface, place, flags);
    };
    if (!DrawKeptThemePicture(dc, rect, kPushButtonPicture, wxRect(rect.GetSize()), flags, face))
        face(dc, rect);
    return true;
}

// Needs both theme 2 and a valid bar colour; it sets the colour but asks for no repaint.
bool ApplyThemedCtlColor(wxWindow* dialog)
{
    if (!dialog || GetCommandBarsTheme() != 2 || !GetCommandBarsBackground().IsOk())
        return false;
    dialog->SetBackgroundColour(GetCommandBarsBackground());
    return true;
}

wxBitmap DrawOptionsArrow()
{
    wxBitmap arrow(38, 19, 24);
    {
        // The inner block ends the memory DC, which releases the bitmap before it is converted.
        wxMemoryDC dc(arrow);
        dc.SetBackground(wxBrush(wxColour(189, 189, 189)));
        dc.Clear();
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.SetBrush(wxBrush(wxColour(50, 50, 50)));
        wxPoint p[3] = {{13, 7}, {25, 7}, {19, 13}};
        dc.DrawPolygon(3, p);
    }
    wxImage masked = arrow.ConvertToImage();
    // Must equal the ground colour painted above, as exactly those pixels become transparent.
    masked.SetMaskColour(189, 189, 189);
    return wxBitmap(masked);
}
