#include "output/gui/SlideShowLayer.h"

#include "base/GlobalHelpers.h"
#include "media/PdfCues.h"
#include "media/office/PowerPointCues.h"
#include "model/MediaItem.h"

#include <wx/app.h>
#include <wx/dcclient.h>

#include <cairo.h>

#include <mutex>

namespace {

std::mutex& HooksLock()
{
    static std::mutex lock;
    return lock;
}

SlideShowHooks& Hooks()
{
    static SlideShowHooks hooks;
    return hooks;
}

SlideShowHooks CopyHooks()
{
    std::lock_guard guard(HooksLock());
    return Hooks();
}

wxWindow*& OutputLayer()
{
    static wxWindow* layer = nullptr;
    return layer;
}

// Letterboxed slides sit on black, as a projected show does.
constexpr uint8_t kShowFill[3] = {0, 0, 0};

} // namespace

void SetSlideShowHooks(SlideShowHooks hooks)
{
    std::lock_guard guard(HooksLock());
    Hooks() = std::move(hooks);
}

CPPViewCtrl::CPPViewCtrl()
    : m_document(std::make_unique<CPdfDocument>()),
      m_shown(std::make_unique<CPaintSurface>()),
      m_ready(std::make_unique<CPaintSurface>())
{
}

CPPViewCtrl::~CPPViewCtrl()
{
    if (OutputLayer() == this)
        OutputLayer() = nullptr;
}

bool CPPViewCtrl::Create(wxWindow* parent, const wxRect& rect)
{
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    if (!wxWindow::Create(parent, kControlId, rect.GetPosition(), rect.GetSize(), wxFULL_REPAINT_ON_RESIZE | wxWANTS_CHARS,
                          "PPSlideWindow"))
        return false;
    m_hostRect = rect;
    Bind(wxEVT_PAINT, &CPPViewCtrl::OnPaint, this);
    Bind(wxEVT_SIZE, &CPPViewCtrl::OnSize, this);
    Bind(wxEVT_LEFT_DOWN, &CPPViewCtrl::OnLeftDown, this);
    Bind(wxEVT_KEY_DOWN, &CPPViewCtrl::OnKeyDown, this);
    return true;
}

int CPPViewCtrl::StartSlideShow(const wxString& path, int, wxEvtHandler* notify, const std::vector<int>& hidden)
{
    StopSlideShow();
    CSlideShowFiles files;
    if (!GetSlideShowFiles(path, files) || !m_document->Open(files.PdfPath))
        return 0;
    m_path = path;
    m_fileTime = GetFileModifiedTime64(path);
    m_notify = notify;
    m_count = m_document->GetPageCount();
    m_hidden = hidden;
    m_hidden.resize(size_t(m_count), 0);
    m_firstOffset = files.FirstSlideNumber - 1;
    m_loop = files.Loop;
    // A show runs from its first slide that is not hidden; the caller moves it on.
    MoveTo(FirstShown(), false);
    if (const auto hooks = CopyHooks(); hooks.hideCursor && hooks.hideCursor())
        SetCursor(wxCursor(wxCURSOR_BLANK));
    else
        SetCursor(wxNullCursor);
    return 1;
}

void CPPViewCtrl::StopSlideShow()
{
    m_path.clear();
    m_fileTime = 0;
    m_document->Close();
    m_count = 0;
    m_current = 0;
    m_hidden.clear();
    m_shown->Clear();
    m_ready->Clear();
    m_readySlide = 0;
    m_notify = nullptr;
    Refresh(false);
}

bool CPPViewCtrl::IsSlideShowActive() const
{
    return m_document->IsOpen() && GetCurrentSlide() > 0;
}

int CPPViewCtrl::GetCurrentSlide() const
{
    return m_current > 0 ? m_current + m_firstOffset : -1;
}

int CPPViewCtrl::GoToSlide(int slide, bool jump)
{
    if (!IsSlideShowActive())
        return -1;
    const int d = jump ? 0 : m_firstOffset + slide - GetCurrentSlide();
    if (!jump && d == 1)
        NextSlide();
    else if (!jump && d == -1)
        MoveTo(PreviousShown(m_current), true);
    else
        MoveTo(std::clamp(slide, 1, m_count), true);
    if (const auto hooks = CopyHooks(); hooks.hideCursor && hooks.hideCursor())
        SetCursor(wxCursor(wxCURSOR_BLANK));
    return GetCurrentSlide() - m_firstOffset;
}

void CPPViewCtrl::NextSlide()
{
    if (!IsSlideShowActive())
        return;
    const int next = NextShown(m_current);
    if (next > 0) {
        MoveTo(next, true);
        return;
    }
    // Past the last slide: a looping show starts again, any other keeps its last
    // slide on the screen and reports that it is done.
    if (m_loop) {
        MoveTo(FirstShown(), true);
        return;
    }
    ReportEnd();
}

bool CPPViewCtrl::IsSamePresentationFile(const wxString& path) const
{
    return !m_path.empty() && path.CmpNoCase(m_path) == 0 && GetFileModifiedTime64(path) == m_fileTime;
}

int CPPViewCtrl::NextShown(int from) const
{
    for (int i = from + 1; i <= m_count; ++i)
        if (!m_hidden[size_t(i - 1)])
            return i;
    return 0;
}

int CPPViewCtrl::PreviousShown(int from) const
{
    for (int i = from - 1; i >= 1; --i)
        if (!m_hidden[size_t(i - 1)])
            return i;
    return from;
}

int CPPViewCtrl::FirstShown() const
{
    const int first = NextShown(0);
    return first > 0 ? first : m_count;
}

void CPPViewCtrl::MoveTo(int index, bool report)
{
    if (index < 1 || index > m_count)
        return;
    const bool changed = index != m_current;
    m_current = index;
    ShowPicture(index);
    if (report && changed)
        ReportSlide(index);
}

void CPPViewCtrl::ShowPicture(int index)
{
    if (m_readySlide == index && m_ready->IsOk() && m_ready->GetWidth() == GetClientSize().x &&
        m_ready->GetHeight() == GetClientSize().y) {
        std::swap(m_shown, m_ready);
    } else {
        Render(index, *m_shown);
    }
    m_ready->Clear();
    m_readySlide = 0;
    Refresh(false);
    // The next slide is drawn once the screen has the current one.
    if (!m_preparePending) {
        m_preparePending = true;
        CallAfter([this] {
            m_preparePending = false;
            PrepareNext();
        });
    }
}

void CPPViewCtrl::PrepareNext()
{
    if (m_current < 1)
        return;
    int next = NextShown(m_current);
    if (next == 0 && m_loop)
        next = FirstShown();
    if (next == 0 || next == m_current)
        return;
    if (Render(next, *m_ready))
        m_readySlide = next;
}

bool CPPViewCtrl::Render(int index, CPaintSurface& surface)
{
    const wxSize size = GetClientSize();
    std::vector<uint32_t> words;
    if (!m_document->IsOpen() || size.x <= 0 || size.y <= 0 ||
        !m_document->RenderPageFittedNative(index, size.x, size.y, kShowFill, words)) {
        surface.Clear();
        return false;
    }
    surface.AssignWords(size.x, size.y, std::move(words));
    return true;
}

void CPPViewCtrl::ReportSlide(int index)
{
    const SlideShowHooks hooks = CopyHooks();
    if (wxEvtHandler* notify = m_notify.get(); notify && hooks.postSlideChanged)
        hooks.postSlideChanged(notify, index, 0);
}

void CPPViewCtrl::ReportEnd()
{
    const SlideShowHooks hooks = CopyHooks();
    if (hooks.activateControlWindow)
        hooks.activateControlWindow();
    if (wxEvtHandler* notify = m_notify.get(); notify && hooks.postAdvanceDue)
        hooks.postAdvanceDue(notify, -10);
}

void CPPViewCtrl::OnPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    auto* cr = static_cast<cairo_t*>(dc.GetImpl() ? dc.GetImpl()->GetCairoContext() : nullptr);
    if (!cr)
        return;
    cairo_set_source_rgb(cr, 0, 0, 0);
    cairo_paint(cr);
    if (cairo_surface_t* surface = m_shown->GetCairoSurface()) {
        cairo_set_source_surface(cr, surface, 0, 0);
        cairo_paint(cr);
    }
}

void CPPViewCtrl::OnSize(wxSizeEvent& event)
{
    event.Skip();
    m_ready->Clear();
    m_readySlide = 0;
    if (m_current > 0)
        ShowPicture(m_current);
}

void CPPViewCtrl::OnLeftDown(wxMouseEvent&)
{
    // A click on the show is the operator's "next" on the main window.
    if (const auto hooks = CopyHooks(); hooks.postMainCommand)
        hooks.postMainCommand(32782);
}

void CPPViewCtrl::OnKeyDown(wxKeyEvent& event)
{
    const SlideShowHooks hooks = CopyHooks();
    if (event.GetKeyCode() == WXK_SPACE && event.GetModifiers() == wxMOD_SHIFT) {
        if (hooks.postMainCommand)
            hooks.postMainCommand(32783);
        return;
    }
    if (hooks.handleAppKey)
        hooks.handleAppKey(event);
    else
        event.Skip();
}

CPPViewCtrl* GetOutputSlideShow()
{
    return static_cast<CPPViewCtrl*>(OutputLayer());
}

int ShowPowerPointCue(CMainItem* item, wxWindow* parent, const wxRect& rect, bool advance, wxEvtHandler* notify,
                      bool repositionOnly)
{
    auto* cue = dynamic_cast<CPresentationItem*>(item);
    if (!cue || !parent)
        return 0;
    auto* layer = GetOutputSlideShow();
    if (!layer) {
        layer = new CPPViewCtrl();
        if (!layer->Create(parent, rect)) {
            delete layer;
            return 0;
        }
        OutputLayer() = layer;
    } else if (layer->GetParent() != parent) {
        layer->Hide();
        layer->Reparent(parent);
    }
    layer->SetHostRect(rect);
    layer->Show();
    layer->Raise();
    if (layer->GetRect() != rect)
        layer->SetSize(rect);
    if (repositionOnly)
        return 1;

    const int k = std::max(0, int(cue->GetCurrentPage(false)));
    const wxString& file = cue->Foreground.Path;
    const bool newShow = !layer->IsSamePresentationFile(file) || !layer->IsSlideShowActive();
    if (newShow) {
        std::vector<int> hidden(size_t(std::max(0, cue->Slides.GetSize())), 0);
        for (int i = 0; i < cue->Slides.GetSize(); ++i)
            hidden[size_t(i)] = i != k && cue->Slides[i].SkipPage ? 1 : 0;
        if (!layer->StartSlideShow(file, k, notify, hidden))
            return 0;
        if (const auto hooks = CopyHooks(); hooks.activateControlWindow)
            hooks.activateControlWindow();
        if (k > 0)
            layer->GoToSlide(k + 1, !advance);
        return 1;
    }
    const int c = layer->GetCurrentSlide() - layer->GetFirstSlideOffset();
    if ((c == layer->GetSlideCount() || c == cue->SlideOut) && k == c) {
        // Asked past the last shown slide: the show is done, its slide stays.
        if (const auto hooks = CopyHooks(); notify && hooks.postAdvanceDue)
            hooks.postAdvanceDue(notify, -10);
        return 1;
    }
    const int r = layer->GoToSlide(k + 1, !advance);
    if (advance && r >= 1 && r <= layer->GetSlideCount()) {
        if (const auto hooks = CopyHooks(); notify && hooks.postSlideChanged)
            hooks.postSlideChanged(notify, r, cue->GetUniqueNumber());
    }
    return 1;
}

void HidePowerPointCue()
{
    if (CPPViewCtrl* layer = GetOutputSlideShow()) {
        layer->StopSlideShow();
        layer->Hide();
    }
}
