/*
 * Shows passage pages as a scrolling strip of tiles and turns clicks on them into events queued to
 * the owner window. CBiblePages creates a CPageOf for each added page, up to a count fixed at
 * construction, and each tile lays out three self-drawn CFaceButton controls above a read-only
 * text. Colours flow the other way: the strip passes the live or preview index to m_marks, gets
 * back the tiles to repaint, and Redraw gives each its look. Tiles are child windows of the strip,
 * so m_tiles only refers to them.
 */
#include "decks/gui/BiblePages.h"

#include <wx/dcbuffer.h>
#include <wx/renderer.h>
#include <wx/settings.h>
#include <wx/textctrl.h>

#include <algorithm>

wxDEFINE_EVENT(EVT_PREVIEW_PAGE, wxCommandEvent);
wxDEFINE_EVENT(EVT_FIRE_PAGE, wxCommandEvent);

namespace {

// Red sits in the lowest byte: 0x00FF8000 gives red 0, green 128 and blue 255.
wxColour FromColorRef(uint32_t bgr)
{
    return wxColour(static_cast<unsigned char>(bgr & 0xFF), static_cast<unsigned char>((bgr >> 8) & 0xFF),
                    static_cast<unsigned char>((bgr >> 16) & 0xFF));
}

// The tiles' caption font: "Arial", bold, 16 pixels at 96 dots per inch; fontconfig
// gives its stand-in where Arial is not installed.
const wxFont& TileFont(wxWindow* window)
{
    // Made once, from the first window that asks, and shared by later tiles at that size.
    static wxFont font;
    if (!font.IsOk()) {
        font = wxFont(wxFontInfo(wxSize(0, window->FromDIP(16))).FaceName(wxT("Arial")).Bold());
        if (!font.IsOk())
            font = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT).Bold();
    }
    return font;
}

// The reverse of FromColorRef; alpha is dropped.
uint32_t ToColorRef(const wxColour& colour)
{
    return static_cast<uint32_t>(colour.Red()) | (static_cast<uint32_t>(colour.Green()) << 8) |
           (static_cast<uint32_t>(colour.Blue()) << 16);
}

} // namespace

// ---------------------------------------------------------------- face button

CFaceButton::CFaceButton(wxWindow* parent, wxWindowID id, const wxString& label, Content content)
    : wxControl(parent, id, wxDefaultPosition, wxDefaultSize, wxBORDER_NONE), m_content(content),
      m_face(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE)), m_text(*wxBLACK)
{
    // wxAutoBufferedPaintDC requires this style, and it keeps the background from being erased
    // before OnPaint, which would flicker.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    wxControl::SetLabel(label);
    Bind(wxEVT_PAINT, &CFaceButton::OnPaint, this);
    Bind(wxEVT_LEFT_DOWN, [this](wxMouseEvent&) {
        m_pressed = true;
        // With the mouse captured, a release outside the button still arrives here and ends the
        // press.
        CaptureMouse();
        Refresh();
    });
    Bind(wxEVT_LEFT_UP, [this](wxMouseEvent& e) {
        // Releasing a capture that is not held is an error in wxWidgets, and it may have been lost
        // since the press.
        if (HasCapture())
            ReleaseMouse();
        // Read before m_pressed is cleared. Sliding off the button before the release cancels the
        // click.
        const bool inside = m_pressed && wxRect(GetClientSize()).Contains(e.GetPosition());
        m_pressed = false;
        Refresh();
        if (inside) {
            wxCommandEvent click(wxEVT_BUTTON, GetId());
            click.SetEventObject(this);
            ProcessWindowEvent(click);
        }
    });
    // wxWidgets demands this handler of a window that captures the mouse. Clearing the flag stops
    // a later release from counting as a click.
    Bind(wxEVT_MOUSE_CAPTURE_LOST, [this](wxMouseCaptureLostEvent&) { m_pressed = false; });
}

void CFaceButton::SetFace(const wxColour& face, const wxColour& text)
{
    m_face = face;
    m_text = text;
    Refresh();
}

void CFaceButton::SetLabel(const wxString& label)
{
    wxControl::SetLabel(label);
    Refresh();
}

wxSize CFaceButton::DoGetBestSize() const
{
    if (m_content == Content::Play)
        return FromDIP(wxSize(24, 22));
    wxClientDC dc(const_cast<CFaceButton*>(this));
    dc.SetFont(GetFont());
    const wxSize text = dc.GetTextExtent(GetLabel());
    // A text of 60 by 13 gives 72 by 22 when nothing is scaled: 13 + 6 is below the minimum height
    // of 22.
    return wxSize(text.x + FromDIP(12), std::max(text.y + FromDIP(6), FromDIP(22)));
}

void CFaceButton::OnPaint(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(this);
    const wxRect rect(GetClientSize());
    dc.SetPen(wxPen(m_face.ChangeLightness(70)));
    dc.SetBrush(wxBrush(m_face));
    dc.DrawRectangle(rect);
    if (m_pressed) {
        dc.SetPen(wxPen(m_face.ChangeLightness(50), FromDIP(2)));
        dc.SetBrush(*wxTRANSPARENT_BRUSH);
        dc.DrawRectangle(wxRect(rect).Deflate(1));
    }
    if (m_content == Content::Play) {
        // The triangle is half as high as the button. At 26 by 24, h is 12 and the centre (13,
        // 12), so the corners are (7, 6), (19, 12) and (7, 18).
        const int h = rect.height / 2, cx = rect.width / 2, cy = rect.height / 2;
        const wxPoint points[] = {{cx - h / 2, cy - h / 2}, {cx + h / 2, cy}, {cx - h / 2, cy + h / 2}};
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.SetBrush(wxBrush(wxColour(0, 140, 0)));
        dc.DrawPolygon(3, points);
        // The arrow has its own fixed green, so the text colour given to SetFace does not show on
        // a play button.
        return;
    }
    dc.SetFont(GetFont());
    dc.SetTextForeground(m_text);
    const int align = m_content == Content::LeftText ? wxALIGN_LEFT | wxALIGN_CENTER_VERTICAL : wxALIGN_CENTER;
    dc.DrawLabel(GetLabel(), wxRect(rect).Deflate(FromDIP(4), 0), align);
}

// ---------------------------------------------------------------- tile

CPageOf::CPageOf(wxWindow* parent, wxWindow* owner) : wxPanel(parent, wxID_ANY), m_owner(owner)
{
    SetBackgroundColour(*wxWHITE);
    m_caption = new CFaceButton(this, 1033, wxString(), CFaceButton::Content::LeftText);
    m_caption->SetFont(TileFont(this));
    m_number = new CFaceButton(this, 1208, wxString(), CFaceButton::Content::Text);
    m_fire = new CFaceButton(this, 5485, wxString(), CFaceButton::Content::Play);
    m_text = new wxTextCtrl(this, 633, wxString(), wxDefaultPosition, wxDefaultSize,
                            wxTE_MULTILINE | wxTE_READONLY | wxBORDER_THEME);
    // Read before a look is applied, so it is the system face colour that SetPage and SetLook
    // return to.
    m_normal = m_caption->GetFace();
    const int row = FromDIP(24), gap = FromDIP(2), textHeight = FromDIP(84);
    SetSize(FromDIP(260), row + gap + textHeight + gap);
    // The handlers are virtual and called at click time, so a subclass can replace what a click
    // does.
    m_caption->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnCaptionClicked(); });
    m_number->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnNumberClicked(); });
    m_fire->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnFireClicked(); });
    // Unscaled, a 260 by 112 tile has the number button at 0 (30 wide), the fire button at 32 (26
    // wide), the caption at 60 (200 wide) and the text at height 26 (84 high). The lower limit of
    // 10 keeps sizes positive in a very small tile.
    Bind(wxEVT_SIZE, [this, row, gap](wxSizeEvent& e) {
        e.Skip();
        const wxSize size = GetClientSize();
        const int number = FromDIP(30), fire = FromDIP(26);
        m_number->SetSize(0, 0, number, row);
        m_fire->SetSize(number + gap, 0, fire, row);
        m_caption->SetSize(number + fire + 2 * gap, 0, std::max(10, size.x - number - fire - 2 * gap), row);
        m_text->SetSize(0, row + gap, size.x, std::max(10, size.y - row - 2 * gap));
    });
    // A short text lets the wheel scroll the strip.
    m_text->Bind(wxEVT_MOUSEWHEEL, [this](wxMouseEvent& e) {
        if (m_text->GetNumberOfLines() < 5 && GetParent())
            GetParent()->GetEventHandler()->ProcessEvent(e);
        else
            e.Skip();
    });
}

// The event is queued, not handled at once, so the owner acts after the button's click handler has
// returned. Without an owner nothing is sent.
void CPageOf::Send(wxEventType type)
{
    if (!m_owner)
        return;
    wxCommandEvent event(type, type == EVT_FIRE_PAGE ? ID_FIRE_PAGE_MESSAGE : ID_PREVIEW_PAGE_MESSAGE);
    event.SetInt(m_index);
    event.SetEventObject(this);
    m_owner->GetEventHandler()->AddPendingEvent(event);
}

// The index counts from 0 and the number shown from 1. The number button's blue is set here alone:
// SetLook recolours only the caption and fire buttons.
void CPageOf::SetPage(const wxString& caption, int index)
{
    m_caption->SetLabel(caption);
    m_index = index;
    m_caption->SetFace(m_normal, *wxBLACK);
    m_fire->SetFace(m_normal, *wxBLACK);
    m_number->SetLabel(wxString::Format(wxT("%d"), index + 1));
    m_number->SetFace(m_normal, FromColorRef(kTileBlue));
}

void CPageOf::SetPageText(const wxString& text)
{
    // ChangeValue sends no text event, unlike SetValue.
    m_text->ChangeValue(text);
}

void CPageOf::SetLook(const CTileLook& look)
{
    const wxColour face = look.normalFace ? m_normal : FromColorRef(look.face);
    const wxColour text = FromColorRef(look.text);
    m_caption->SetFace(face, text);
    m_fire->SetFace(face, text);
}

void CPageOf::SetHighlight(int look)
{
    CTileLook shown;
    if (look == 1) {
        // With neither flag set, the caption keeps its present text colour.
        shown.text = ToColorRef(m_caption->GetTextColour());
        if (m_marked) {
            shown = {false, kTileYellow, kTileBlack};
        }
        // Tested after m_marked so that a tile with both flags comes out black with white text.
        if (m_current)
            shown = {false, kTileBlack, kTileWhite};
    } else if (look == 2) {
        shown = {false, kTileBlue, kTileWhite};
    } else {
        m_marked = m_current = false;
    }
    SetLook(shown);
}

// ---------------------------------------------------------------- strip

CBiblePages::CBiblePages(wxWindow* parent, wxWindow* owner, int count)
    : wxScrolledWindow(parent, 1037, wxDefaultPosition, wxDefaultSize, wxVSCROLL | wxBORDER_NONE),
      m_owner(owner), m_count(std::max(0, count)), m_marks(m_count)
{
    SetBackgroundColour(*wxWHITE);
    // One scroll unit is one pixel, so GetViewStart and Scroll can be mixed with tile heights
    // without conversion.
    SetScrollRate(0, 1);
    Bind(wxEVT_SIZE, &CBiblePages::OnSize, this);
    // Line steps move a hundredth of the range, page steps a tenth.
    const auto step = [this](int direction) {
        // Not skipping the event keeps the default scrolling from moving the strip as well. The
        // range is worked out afresh each time because added pages change it.
        return [this, direction](wxScrollWinEvent&) {
            const int range = TileScrollRange(GetVirtualSize().y, GetClientSize().y);
            Scroll(0, TileScrollStep(GetViewStart().y, range, direction));
        };
    };
    Bind(wxEVT_SCROLLWIN_LINEUP, step(-1));
    Bind(wxEVT_SCROLLWIN_LINEDOWN, step(1));
    Bind(wxEVT_SCROLLWIN_PAGEUP, step(-2));
    Bind(wxEVT_SCROLLWIN_PAGEDOWN, step(2));
    // The wheel moves by the same steps; the default would crawl a few pixels a notch.
    Bind(wxEVT_MOUSEWHEEL, [this](wxMouseEvent& e) {
        if (e.GetWheelAxis() != wxMOUSE_WHEEL_VERTICAL) {
            e.Skip();
            return;
        }
        const int range = TileScrollRange(GetVirtualSize().y, GetClientSize().y);
        Scroll(0, TileWheelScroll(GetViewStart().y, range, e.GetWheelRotation(), e.GetWheelDelta(),
                                  e.GetLinesPerAction(), e.IsPageScroll()));
    });
}

int CBiblePages::TileHeight() const
{
    return m_tiles.empty() ? FromDIP(114) : m_tiles.front()->GetSize().y;
}

void CBiblePages::AddPage(const wxString& caption, const wxString& text, int)
{
    // Pages beyond the count given at construction are dropped; a negative count became 0 there.
    if (GetAdded() >= m_count)
        return;
    if (m_tiles.empty())
        m_tiles.reserve(static_cast<size_t>(m_count));
    auto* tile = new CPageOf(this, m_owner);
    const int index = GetAdded();
    tile->SetPage(caption, index);
    tile->SetPageText(text);
    const int height = tile->GetSize().y;
    // Child positions are relative to the visible area, so the scroll offset is taken off. With
    // tiles 112 high and the strip scrolled by 50, the third tile (index 2) goes to 224 + 1 - 50 =
    // 175, and the virtual height becomes 337.
    tile->SetSize(0, index * height + 1 - GetViewStart().y, GetClientSize().x, height);
    m_tiles.push_back(tile);
    SetVirtualSize(-1, height * GetAdded() + 1);
}

void CBiblePages::Clear()
{
    for (CPageOf* tile : m_tiles)
        tile->Destroy();
    // GetAdded is 0 again, so the next AddPage starts at index 0.
    m_tiles.clear();
}

// An index below the count is still invalid until its page has been added.
bool CBiblePages::IsPageValid(int index) const
{
    return index >= 0 && index < m_count && index < GetAdded();
}

CPageOf* CBiblePages::GetTile(int index) const
{
    return IsPageValid(index) ? m_tiles[static_cast<size_t>(index)] : nullptr;
}

void CBiblePages::Redraw(const std::vector<int>& tiles)
{
    for (int index : tiles)
        if (CPageOf* tile = GetTile(index))
            tile->SetLook(m_marks.LookOf(index));
}

void CBiblePages::SetLivePage(int index, bool alsoPreview)
{
    Redraw(m_marks.SetLivePage(index, alsoPreview));
}

void CBiblePages::SetPreviewPage(int index)
{
    Redraw(m_marks.SetPreviewPage(index));
}

// Sends what a caption or number click sends by default, but without going through the virtual
// click handlers.
void CBiblePages::ClickPage(int index)
{
    if (CPageOf* tile = GetTile(index))
        tile->Send(EVT_PREVIEW_PAGE);
}

void CBiblePages::ScrollToEnd()
{
    const int range = TileScrollRange(GetVirtualSize().y, GetClientSize().y);
    Scroll(0, range);
}

void CBiblePages::NudgeScroll()
{
    // Moves down one pixel and stops at the end of the range.
    Scroll(0, std::min(GetViewStart().y + 1, TileScrollRange(GetVirtualSize().y, GetClientSize().y)));
}

void CBiblePages::OnSize(wxSizeEvent& event)
{
    // Lets wxScrolledWindow see the event too, so that it can adjust its scrollbar.
    event.Skip();
    // Every tile keeps its top and height and reaches the strip's right edge.
    const int width = GetClientSize().x;
    for (CPageOf* tile : m_tiles)
        tile->SetSize(width, tile->GetSize().y);
}
