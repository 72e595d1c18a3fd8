/*
 * Shows one page of a PDF, rendered ahead into a surface that painting only copies.
 * CPDFView::ShowPage queues path and page to the window, whose handler opens the document if
 * needed and draws the page; a resize draws it again at the new size. CPDFView::Open sets the
 * parent and creates the window, and until that has succeeded ShowPage drops its requests.
 */
#include "output/gui/PdfView.h"

#include <wx/app.h>
#include <wx/dcclient.h>

#include <cairo.h>

namespace {

wxDEFINE_EVENT(EVT_PDF_SHOW_PAGE, wxThreadEvent);

} // namespace

// ---------------------------------------------------------------- window

CPDFWnd::CPDFWnd() = default;

bool CPDFWnd::Create(wxWindow* parent, const wxRect& rect)
{
    // OnPaint fills the whole client area itself, so the toolkit need not erase it first, which
    // would flicker.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    if (!wxWindow::Create(parent, wxID_ANY, rect.GetPosition(), rect.GetSize(), wxFULL_REPAINT_ON_RESIZE))
        return false;
    Bind(wxEVT_PAINT, &CPDFWnd::OnPaint, this);
    Bind(wxEVT_SIZE, &CPDFWnd::OnSize, this);
    Bind(EVT_PDF_SHOW_PAGE, &CPDFWnd::OnShowPage, this);
    return true;
}

void CPDFWnd::ShowDocumentPage(const wxString& path, int page)
{
    // A document that failed to open is tried again at each call, even with the same path, and
    // m_loads counts those attempts too.
    if (!m_document.IsOpen() || path.CmpNoCase(m_document.GetPath()) != 0) {
        ++m_loads;
        m_document.Open(path);
    }
    // Remembered even when the document cannot be read, so a later size change or a
    // document that appears shows them.
    m_path = path;
    m_page = page;
    DrawPage();
    Refresh(false);
}

// The page is clamped for drawing only: asking for page 12 of 8 draws page 8 while m_page stays
// 12. If there is nothing to draw, the surface is cleared and just the fill colour shows.
void CPDFWnd::DrawPage()
{
    const wxSize size = GetClientSize();
    std::vector<uint32_t> words;
    if (m_document.IsOpen() && size.x > 0 && size.y > 0 &&
        m_document.RenderPageFittedNative(std::clamp(m_page, 1, m_document.GetPageCount()), size.x, size.y,
                                          kPdfPageFill, words))
        m_surface.AssignWords(size.x, size.y, std::move(words));
    else
        m_surface.Clear();
}

void CPDFWnd::OnShowPage(wxThreadEvent& event)
{
    ShowDocumentPage(event.GetString(), event.GetInt());
}

void CPDFWnd::OnSize(wxSizeEvent& event)
{
    event.Skip();
    DrawPage();
    Refresh(false);
}

void CPDFWnd::OnPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    auto* cr = static_cast<cairo_t*>(dc.GetImpl() ? dc.GetImpl()->GetCairoContext() : nullptr);
    if (!cr)
        return;
    cairo_set_source_rgb(cr, kPdfPageFill[0] / 255.0, kPdfPageFill[1] / 255.0, kPdfPageFill[2] / 255.0);
    cairo_paint(cr);
    if (cairo_surface_t* surface = m_surface.GetCairoSurface()) {
        cairo_set_source_surface(cr, surface, 0, 0);
        cairo_paint(cr);
    }
}

// ---------------------------------------------------------------- view

CPDFView::~CPDFView() = default;

// m_wnd is cleared first, so a second Close does nothing and ShowPage queues nothing more to the
// closing window.
void CPDFView::Close()
{
    if (!m_wnd)
        return;
    CPDFWnd* wnd = m_wnd;
    m_wnd = nullptr;
    wnd->Hide();
    // Deleted once idle; a parent destroyed first takes it along and it drops out of
    // the pending list.
    if (wxTheApp)
        wxTheApp->ScheduleForDestruction(wnd);
    else
        wnd->Destroy();
}

void CPDFView::Create()
{
    m_createFailed = false;
    if (!m_parent) {
        m_createFailed = true;
        return;
    }
    auto* wnd = new CPDFWnd();
    if (!wnd->Create(m_parent, wxRect(wxPoint(0, 0), m_parent->GetClientSize()))) {
        // Plain delete is right here, as no native window was made.
        delete wnd;
        m_createFailed = true;
        return;
    }
    m_wnd = wnd;
}

bool CPDFView::Open(wxWindow* parent)
{
    m_parent = parent;
    Create();
    return m_createFailed;
}

void CPDFView::ShowPage(const wxString& path, int page)
{
    if (!m_wnd)
        return;
    // wxQueueEvent takes ownership of the event, so it is not deleted here.
    auto* event = new wxThreadEvent(EVT_PDF_SHOW_PAGE);
    event->SetString(path); // wxThreadEvent copies strings deeply
    event->SetInt(page);
    wxQueueEvent(m_wnd, event);
}
