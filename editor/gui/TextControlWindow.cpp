#include "editor/gui/TextControlWindow.h"

#include "base/CommandIds.h"
#include "editor/TextDocument.h"

#include <cairo.h>
#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/dcclient.h>
#include <wx/graphics.h>

#include <algorithm>
#include <cmath>

wxDEFINE_EVENT(EVT_TEXTCTRL_NOTIFY, CTextControlNotifyEvent);
wxDEFINE_EVENT(EVT_TEXTCTRL_PAGE_UP, wxCommandEvent);
wxDEFINE_EVENT(EVT_TEXTCTRL_PAGE_DOWN, wxCommandEvent);

namespace {

// The system clipboard: Unicode text and "text/rtf" from our writer.
class SystemClipboard : public ITextClipboard {
public:
    bool GetUnicodeText(wxString& text) override
    {
        wxClipboardLocker lock;
        if (!lock || !wxTheClipboard->IsSupported(wxDF_UNICODETEXT))
            return false;
        wxTextDataObject data;
        if (!wxTheClipboard->GetData(data))
            return false;
        text = data.GetText();
        return true;
    }

    bool GetRtf(std::string& rtf) override
    {
        wxClipboardLocker lock;
        const wxDataFormat format(wxS("text/rtf"));
        if (!lock || !wxTheClipboard->IsSupported(format))
            return false;
        wxCustomDataObject data(format);
        if (!wxTheClipboard->GetData(data))
            return false;
        rtf.assign(static_cast<const char*>(data.GetData()), data.GetSize());
        // Some writers end the data with a terminating zero.
        while (!rtf.empty() && rtf.back() == '\0')
            rtf.pop_back();
        return true;
    }

    void Set(const wxString& text, const std::string& rtf) override
    {
        wxClipboardLocker lock;
        if (!lock)
            return;
        auto* composite = new wxDataObjectComposite;
        auto* rich = new wxCustomDataObject(wxDataFormat(wxS("text/rtf")));
        rich->SetData(rtf.size(), rtf.data());
        composite->Add(rich);
        composite->Add(new wxTextDataObject(text), true);
        wxTheClipboard->SetData(composite);
    }
};

SystemClipboard g_systemClipboard;

void Post(wxWindow* target, wxEvent* event)
{
    if (target)
        wxQueueEvent(target, event);
    else
        delete event;
}

} // namespace

// The visible instance: the core control gets its window, clipboard and event routes.
bool CTextControl::Create(wxWindow* parent, const wxRect& rect, bool hidden, bool editable, int id)
{
    Create(hidden, editable);
    if (!parent)
        return false;
    auto* window = new CTextControlWindow(parent, id, rect, this, hidden);
    m_window = window;
    SetClipboard(&g_systemClipboard);
    SetNotifySink([window](int code, int x, int y) {
        auto* event = new CTextControlNotifyEvent(EVT_TEXTCTRL_NOTIFY, window->GetId(), code, wxPoint(x, y));
        event->SetEventObject(window);
        Post(window->GetParent(), event);
    });
    SetPageRequestSink([window](bool next) {
        wxWindow* parent = window->GetParent();
        auto* event = new wxCommandEvent(next ? EVT_TEXTCTRL_PAGE_DOWN : EVT_TEXTCTRL_PAGE_UP, window->GetId());
        Post(parent ? parent->GetParent() : nullptr, event);
    });
    SetCommandSink([window](int command) { Post(window->GetParent(), new wxCommandEvent(wxEVT_MENU, command)); });
    return true;
}

CTextControlWindow::CTextControlWindow(wxWindow* parent, int id, const wxRect& rect, CTextControl* control, bool hidden)
    : m_control(control)
{
    // Painted wholly by us; keys come as they are (Tab and Enter included).
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    wxWindow::Create(parent, id, rect.GetPosition(), rect.GetSize(), wxWANTS_CHARS | wxFULL_REPAINT_ON_RESIZE,
                     wxS("TextControl"));
    if (hidden)
        Hide();
    m_control->AttachWindow(this);
    Bind(wxEVT_PAINT, &CTextControlWindow::OnPaint, this);
    Bind(wxEVT_ERASE_BACKGROUND, [](wxEraseEvent&) {});
    Bind(wxEVT_KEY_DOWN, &CTextControlWindow::OnKeyDown, this);
    Bind(wxEVT_CHAR, &CTextControlWindow::OnChar, this);
    Bind(wxEVT_LEFT_DOWN, &CTextControlWindow::OnLeftDown, this);
    Bind(wxEVT_LEFT_UP, &CTextControlWindow::OnLeftUp, this);
    Bind(wxEVT_LEFT_DCLICK, &CTextControlWindow::OnLeftDouble, this);
    Bind(wxEVT_MOTION, &CTextControlWindow::OnMotion, this);
    Bind(wxEVT_MOUSE_CAPTURE_LOST, [this](wxMouseCaptureLostEvent&) { m_dragging = false; });
    Bind(wxEVT_SIZE, &CTextControlWindow::OnSize, this);
    Bind(wxEVT_SET_FOCUS, &CTextControlWindow::OnFocus, this);
    Bind(wxEVT_KILL_FOCUS, [this](wxFocusEvent& event) {
        Refresh();
        event.Skip();
    });
    Bind(wxEVT_IDLE, &CTextControlWindow::OnIdle, this);
    // The edit commands of a host's menu, routed to the control's window.
    Bind(wxEVT_MENU, &CTextControlWindow::OnCommand, this);
    // The control does not scroll by the wheel or scroll bars.
    Bind(wxEVT_MOUSEWHEEL, [](wxMouseEvent&) {});
    Bind(wxEVT_SCROLLWIN_TOP, [](wxScrollWinEvent&) {});
    Bind(wxEVT_SCROLLWIN_BOTTOM, [](wxScrollWinEvent&) {});
    Bind(wxEVT_SCROLLWIN_LINEUP, [](wxScrollWinEvent&) {});
    Bind(wxEVT_SCROLLWIN_LINEDOWN, [](wxScrollWinEvent&) {});
    Bind(wxEVT_SCROLLWIN_PAGEUP, [](wxScrollWinEvent&) {});
    Bind(wxEVT_SCROLLWIN_PAGEDOWN, [](wxScrollWinEvent&) {});
    Bind(wxEVT_SCROLLWIN_THUMBTRACK, [](wxScrollWinEvent&) {});
}

CTextControlWindow::~CTextControlWindow()
{
    // Handlers of the destroy event still see the control.
    SendDestroyEvent();
    CTextControl* control = m_control;
    m_control = nullptr;
    if (control) {
        // No notification may reach a parent that is going away with us.
        control->SetNotifySink(nullptr);
        control->SetPageRequestSink(nullptr);
        control->SetCommandSink(nullptr);
        control->AttachWindow(nullptr);
        delete control;
    }
}

void CTextControlWindow::SetCaretHidden(bool hidden)
{
    m_caretHidden = hidden;
    Refresh();
}

void CTextControlWindow::SetPageView(int widthPx, const wxPoint& origin, bool ownPageSize)
{
    m_pageViewWidth = std::max(0, widthPx);
    m_pageViewOrigin = origin;
    m_pageViewOwnPage = ownPageSize;
    m_scrollY = 0;
    if (m_redrawOff == 0)
        Refresh(false);
}

void CTextControlWindow::SetBackgroundFill(std::optional<wxColour> colour)
{
    m_fill = colour;
    if (m_redrawOff == 0)
        Refresh(false);
}

void CTextControlWindow::SetRedraw(bool on)
{
    m_redrawOff = std::max(0, m_redrawOff + (on ? -1 : 1));
    if (m_redrawOff == 0)
        Refresh(false);
}

double CTextControlWindow::Scale() const
{
    if (m_pageViewWidth > 0)
        return m_control->ViewScale(m_pageViewWidth, m_pageViewOwnPage);
    return m_control->ViewScale(std::max(1, GetClientSize().x));
}

wxPoint CTextControlWindow::ToTwips(const wxPoint& client) const
{
    const double scale = Scale();
    if (m_pageViewWidth > 0)
        return wxPoint(int(std::lround((client.x - m_pageViewOrigin.x) / scale)),
                       int(std::lround((client.y - m_pageViewOrigin.y) / scale)));
    return wxPoint(int(std::lround(client.x / scale)), int(std::lround((client.y + m_scrollY) / scale)));
}

void CTextControlWindow::EnsureCaretVisible()
{
    if (m_control->GetViewMode() == ViewModePage || m_pageViewWidth > 0) {
        m_scrollY = 0;
        return;
    }
    const wxSize size = GetClientSize();
    const double scale = m_control->ViewScale(std::max(1, size.x));
    int page, x, top, height;
    m_control->CaretBoxInView(page, x, top, height);
    const int caretTop = int(std::floor(top * scale));
    const int caretBottom = int(std::ceil((top + height) * scale));
    if (caretTop < m_scrollY)
        m_scrollY = caretTop;
    else if (caretBottom > m_scrollY + size.y)
        m_scrollY = caretBottom - size.y;
    const int viewHeight = int(std::ceil(m_control->ViewHeightTwips() * scale));
    m_scrollY = std::clamp(m_scrollY, 0, std::max(0, viewHeight - size.y));
}

void CTextControlWindow::UpdateView()
{
    EnsureCaretVisible();
    m_paintedRevision = m_control->Document().Revision();
    m_control->GetSel(m_paintedSel);
    if (m_redrawOff == 0)
        Refresh();
}

void CTextControlWindow::OnPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    if (m_redrawOff > 0)
        return;
    if (m_pageViewWidth > 0) {
        wxGraphicsContext* gc = dc.GetGraphicsContext();
        cairo_t* cr = gc ? static_cast<cairo_t*>(gc->GetNativeContext()) : nullptr;
        if (!cr)
            return;
        cairo_save(cr);
        if (m_fill) {
            cairo_set_source_rgb(cr, m_fill->Red() / 255.0, m_fill->Green() / 255.0, m_fill->Blue() / 255.0);
            cairo_paint(cr);
        } else if (m_background) {
            m_background(cr, GetRect());
        } else {
            cairo_set_source_rgb(cr, 0, 0, 0);
            cairo_paint(cr);
        }
        cairo_restore(cr);
        cairo_save(cr);
        cairo_translate(cr, m_pageViewOrigin.x, m_pageViewOrigin.y);
        const bool caret = !m_caretHidden && HasFocus() && m_control->IsEditable();
        m_control->PaintView(cr, m_pageViewWidth, 0, caret, m_pageViewOwnPage);
        cairo_restore(cr);
        return;
    }
    uint32_t page = 0;
    m_control->GetPageColor(page);
    dc.SetBackground(wxBrush(wxColour(page & 0xFF, (page >> 8) & 0xFF, (page >> 16) & 0xFF)));
    dc.Clear();
    wxGraphicsContext* gc = dc.GetGraphicsContext();
    cairo_t* cr = gc ? static_cast<cairo_t*>(gc->GetNativeContext()) : nullptr;
    if (!cr)
        return;
    const bool caret = !m_caretHidden && HasFocus();
    m_control->PaintView(cr, std::max(1, GetClientSize().x), m_scrollY, caret);
}

void CTextControlWindow::OnKeyDown(wxKeyEvent& event)
{
    const int code = event.GetKeyCode();
    const int modifiers = event.GetModifiers();
    if (m_control->PreTranslateKey(code, modifiers) || m_control->KeyDown(code, modifiers)) {
        // Delete and Backspace repaint the parent, which may draw around the text.
        if ((code == WXK_DELETE || code == WXK_BACK) && GetParent())
            GetParent()->Refresh();
        UpdateView();
        return;
    }
    // Characters come through the input method as char events.
    event.Skip();
}

void CTextControlWindow::OnChar(wxKeyEvent& event)
{
    const wxChar c = event.GetUnicodeKey();
    if (c == WXK_NONE || c < 0x20 || c == 0x7F || (event.ControlDown() && !event.AltDown())) {
        event.Skip();
        return;
    }
    m_control->TypeChar(char32_t(c));
    UpdateView();
}

void CTextControlWindow::OnLeftDown(wxMouseEvent& event)
{
    SetFocus();
    const wxPoint at = ToTwips(event.GetPosition());
    m_control->MouseDown(at.x, at.y, event.ShiftDown());
    m_dragging = true;
    CaptureMouse();
    UpdateView();
}

void CTextControlWindow::OnLeftUp(wxMouseEvent& event)
{
    if (HasCapture())
        ReleaseMouse();
    m_dragging = false;
    m_control->MouseUp(event.GetPosition().x, event.GetPosition().y);
    UpdateView();
}

void CTextControlWindow::OnLeftDouble(wxMouseEvent& event)
{
    const wxPoint at = ToTwips(event.GetPosition());
    m_control->MouseDoubleClick(at.x, at.y);
    UpdateView();
}

void CTextControlWindow::OnMotion(wxMouseEvent& event)
{
    if (!m_dragging || !event.LeftIsDown())
        return;
    const wxPoint at = ToTwips(event.GetPosition());
    m_control->MouseDrag(at.x, at.y);
    UpdateView();
}

void CTextControlWindow::OnSize(wxSizeEvent& event)
{
    // Sizes lower than the largest font are passed over: the text keeps its view.
    if (GetClientSize().y < m_control->GetLargestFontSize())
        return;
    EnsureCaretVisible();
    Refresh();
    event.Skip();
}

void CTextControlWindow::OnFocus(wxFocusEvent& event)
{
    m_control->Notify(TextNotifyFocus);
    Refresh();
    event.Skip();
}

void CTextControlWindow::OnCommand(wxCommandEvent& event)
{
    // A command reaches the control by the program's id or, from a menu or through the
    // application's filter, by the toolkit's: both mean the same command. The table
    // commands' own ids lie in the toolkit's range and stand for themselves.
    const int toolkitId = event.GetId();
    const bool ownId = toolkitId == TextCmdInsertTable || toolkitId == TextCmdTableProperties ||
                       toolkitId == TextCmdGridLines;
    const int id = ownId ? toolkitId : UnmapCommandId(toolkitId);
    // The clipboard commands and the typed marks take the focus to the control first.
    switch (id) {
    case TextCmdCut:
    case TextCmdCopy:
    case TextCmdPaste:
    case TextCmdPasteSpecial:
    case TextCmdEmDash:
    case TextCmdClosingQuote:
    case TextCmdOpeningQuote:
        if (m_control->IsInteractive() && m_control->IsEditable())
            SetFocus();
        break;
    default:
        break;
    }
    // Insert Table asks for its rows and columns, Properties for the column widths.
    if ((id == TextCmdInsertTable || id == TextCmdTableProperties) && m_control->IsInteractive()) {
        if (m_control->IsEditable()) {
            if (id == TextCmdInsertTable)
                m_control->ShowInsertTableDialog(this);
            else
                m_control->ShowTableColumnsDialog(this);
            UpdateView();
        }
        return;
    }
    if (!m_control->OnCommand(id)) {
        event.Skip();
        return;
    }
    UpdateView();
}

void CTextControlWindow::OnIdle(wxIdleEvent& event)
{
    // Changes made by the owner through the control's operations show without a call.
    CharRange sel;
    m_control->GetSel(sel);
    if (m_control->Document().Revision() != m_paintedRevision || sel.cpMin != m_paintedSel.cpMin ||
        sel.cpMax != m_paintedSel.cpMax)
        UpdateView();
    event.Skip();
}
