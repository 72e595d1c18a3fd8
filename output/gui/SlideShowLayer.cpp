#include "output/gui/SlideShowLayer.h"

#include "base/GlobalHelpers.h"
#include "media/PdfCues.h"
#include "media/office/PowerPointCues.h"
#include "model/MediaItem.h"

#include <wx/cursor.h>

#include <algorithm>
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

std::unique_ptr<CPPViewCtrl>& OutputLayer()
{
    static std::unique_ptr<CPPViewCtrl> layer;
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

CPPViewCtrl::CPPViewCtrl() : m_document(std::make_unique<CPdfDocument>()) {}

CPPViewCtrl::~CPPViewCtrl()
{
    BindHost(false);
    AttachTo(nullptr);
}

bool CPPViewCtrl::Create(CPreviewWnd* host, const wxRect& rect)
{
    if (!host)
        return false;
    SetHost(host);
    SetRect(rect);
    ShowLayer(true);
    return true;
}

void CPPViewCtrl::SetHost(CPreviewWnd* host)
{
    if (host == GetHost())
        return;
    BindHost(false);
    AttachTo(host);
    BindHost(host != nullptr);
}

void CPPViewCtrl::SetRect(const wxRect& rect)
{
    m_hostRect = rect;
    if (rect == GetLayerPlace())
        return;
    SetLayerPlace(rect);
    m_ready.clear();
    m_readySlide = 0;
    if (m_current > 0)
        ShowPicture(m_current);
}

void CPPViewCtrl::BindHost(bool bind)
{
    if (bind) {
        m_boundHost = GetHost();
        m_boundHost->Bind(wxEVT_LEFT_DOWN, &CPPViewCtrl::OnLeftDown, this);
        m_boundHost->Bind(wxEVT_KEY_DOWN, &CPPViewCtrl::OnKeyDown, this);
        m_boundHost->Bind(wxEVT_SET_CURSOR, &CPPViewCtrl::OnSetCursor, this);
        m_boundHost->Bind(wxEVT_DESTROY, &CPPViewCtrl::OnHostDestroyed, this);
    } else if (m_boundHost) {
        m_boundHost->Unbind(wxEVT_LEFT_DOWN, &CPPViewCtrl::OnLeftDown, this);
        m_boundHost->Unbind(wxEVT_KEY_DOWN, &CPPViewCtrl::OnKeyDown, this);
        m_boundHost->Unbind(wxEVT_SET_CURSOR, &CPPViewCtrl::OnSetCursor, this);
        m_boundHost->Unbind(wxEVT_DESTROY, &CPPViewCtrl::OnHostDestroyed, this);
        m_boundHost = nullptr;
    }
}

void CPPViewCtrl::OnHostDestroyed(wxWindowDestroyEvent& event)
{
    event.Skip();
    if (event.GetEventObject() != m_boundHost)
        return;
    // The layer outlives an output window that is made again.
    m_boundHost = nullptr;
    StopSlideShow();
    AttachTo(nullptr);
}

int CPPViewCtrl::StartSlideShow(const wxString& path, int, wxEvtHandler* notify, const std::vector<int>& hidden)
{
    StopSlideShow();
    CSlideShowFiles files;
    if (!GetSlideShowFiles(path, files)) {
        // Slides cached without the show's document (it was removed): made again.
        CSlideRecordArray slides;
        if (GetPowerPointMode() != kPowerPointMode || !RenderSlideImages(path, slides, false) ||
            !GetSlideShowFiles(path, files))
            return 0;
    }
    if (!m_document->Open(files.PdfPath))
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
    GetLayerSurface().Clear();
    m_ready.clear();
    m_readySlide = 0;
    m_notify = nullptr;
    Changed();
}

bool CPPViewCtrl::IsSlideShowActive() const
{
    // A slide is on (a file whose numbering starts at 0 has a slide numbered 0).
    return m_document->IsOpen() && m_current > 0;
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
    // File names differ by case on this system.
    return !m_path.empty() && path == m_path && GetFileModifiedTime64(path) == m_fileTime;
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
    const wxSize size = GetLayerPlace().GetSize();
    if (m_readySlide == index && m_readySize == size && !m_ready.empty()) {
        GetLayerSurface().AssignWords(size.x, size.y, std::move(m_ready));
    } else {
        std::vector<uint32_t> words;
        if (Render(index, words))
            GetLayerSurface().AssignWords(size.x, size.y, std::move(words));
        else
            GetLayerSurface().Clear();
    }
    m_ready.clear();
    m_readySlide = 0;
    Changed();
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
    if (Render(next, m_ready)) {
        m_readySlide = next;
        m_readySize = GetLayerPlace().GetSize();
    }
}

bool CPPViewCtrl::Render(int index, std::vector<uint32_t>& words)
{
    const wxSize size = GetLayerPlace().GetSize();
    words.clear();
    return m_document->IsOpen() && size.x > 0 && size.y > 0 &&
           m_document->RenderPageFittedNative(index, size.x, size.y, kShowFill, words);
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

void CPPViewCtrl::OnLeftDown(wxMouseEvent& event)
{
    if (!IsSlideShowActive() || !IsLayerShown() || !GetLayerPlace().Contains(event.GetPosition())) {
        event.Skip();
        return;
    }
    // A click on the show is the operator's "next" on the main window.
    if (const auto hooks = CopyHooks(); hooks.postMainCommand)
        hooks.postMainCommand(32782);
}

void CPPViewCtrl::OnSetCursor(wxSetCursorEvent& event)
{
    const auto hooks = CopyHooks();
    if (IsSlideShowActive() && IsLayerShown() && GetLayerPlace().Contains(event.GetX(), event.GetY()) &&
        hooks.hideCursor && hooks.hideCursor())
        event.SetCursor(wxCursor(wxCURSOR_BLANK));
    else
        event.Skip();
}

void CPPViewCtrl::OnKeyDown(wxKeyEvent& event)
{
    if (!IsSlideShowActive() || !IsLayerShown()) {
        event.Skip();
        return;
    }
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
    return OutputLayer().get();
}

int ShowPowerPointCue(CMainItem* item, wxWindow* parent, const wxRect& rect, bool advance, wxEvtHandler* notify,
                      bool repositionOnly)
{
    auto* cue = dynamic_cast<CPresentationItem*>(item);
    auto* host = dynamic_cast<CPreviewWnd*>(parent);
    if (!cue || !host)
        return 0;
    if (!OutputLayer())
        OutputLayer() = std::make_unique<CPPViewCtrl>();
    CPPViewCtrl* layer = OutputLayer().get();
    if (layer->GetHost() != host) {
        layer->Hide();
        layer->SetHost(host);
    }
    layer->SetRect(rect);
    layer->Show();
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
    }
    // Escape belongs to the show; the operator's keyboard stays with the control window.
    const SlideShowHooks hooks = CopyHooks();
    if (hooks.requestEscapeHotKey)
        hooks.requestEscapeHotKey();
    if (hooks.activateControlWindow)
        hooks.activateControlWindow();
    if (newShow) {
        if (k > 0)
            layer->GoToSlide(k + 1, !advance);
        return 1;
    }
    const int c = layer->GetCurrentSlide() - layer->GetFirstSlideOffset();
    if ((c == layer->GetSlideCount() || c == cue->SlideOut) && k == c) {
        // Asked past the last shown slide: the show is done, its slide stays.
        if (notify && hooks.postAdvanceDue)
            hooks.postAdvanceDue(notify, -10);
        return 1;
    }
    const int r = layer->GoToSlide(k + 1, !advance);
    if (advance && r >= 1 && r <= layer->GetSlideCount()) {
        if (notify && hooks.postSlideChanged)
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
