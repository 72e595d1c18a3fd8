#include "app/gui/AppServicesGui.h"

#include "controls/gui/ControlHooks.h"
#include "controls/gui/SmallControls.h"

#include <wx/app.h>
#include <wx/clipbrd.h>
#include <wx/display.h>
#include <wx/dataobj.h>
#include <wx/gauge.h>
#include <wx/prntbase.h>
#include <wx/statusbr.h>

#include <algorithm>
#include <cmath>

CStatusBarProgressView::CStatusBarProgressView(std::function<wxStatusBar*()> bar,
                                               std::function<int(int paneId)> paneIndex)
    : m_bar(std::move(bar)), m_paneIndex(std::move(paneIndex))
{
}

wxGauge* CStatusBarProgressView::GetGauge()
{
    wxStatusBar* bar = m_bar ? m_bar() : nullptr;
    return bar && bar == m_gaugeBar ? m_gauge : nullptr;
}

wxGauge* CStatusBarProgressView::EnsureGauge()
{
    wxStatusBar* bar = m_bar ? m_bar() : nullptr;
    const int field = bar && m_paneIndex ? m_paneIndex(ID_STATUS_PROGRESS_PANE) : -1;
    if (!bar || field < 0 || field >= bar->GetFieldsCount())
        return nullptr;
    if (bar != m_gaugeBar) {
        // A new bar (the window was rebuilt): the old gauge went with the old bar.
        m_gaugeBar = bar;
        m_gauge = nullptr;
    }
    wxRect rect;
    if (!bar->GetFieldRect(field, rect))
        return nullptr;
    if (!m_gauge)
        m_gauge = new wxGauge(bar, wxID_ANY, 100, rect.GetPosition(), rect.GetSize(), wxGA_HORIZONTAL | wxGA_SMOOTH);
    else
        m_gauge->SetSize(rect);
    return m_gauge;
}

void CStatusBarProgressView::SetRange(int lower, int upper)
{
    wxGauge* gauge = EnsureGauge();
    if (!gauge)
        return;
    m_lower = lower;
    // An empty or reversed range still shows a bar. The gauge moves by whole pixels and
    // by hundredths at the finest, so a long run repaints only when the bar visibly
    // grows, a hundred times at most.
    m_range = std::max(1, upper - lower);
    m_gaugeRange = std::clamp(std::min(gauge->GetClientSize().GetWidth(), kMostGaugeSteps), 1, m_range);
    gauge->SetRange(m_gaugeRange);
    gauge->SetValue(0);
    m_shown = 0;
    m_dirty = true;
}

void CStatusBarProgressView::SetPosition(int position)
{
    const long long offset = std::clamp<long long>(static_cast<long long>(position) - m_lower, 0, m_range);
    const int value = static_cast<int>(offset * m_gaugeRange / m_range);
    // Most steps of a long run leave the bar where it is; they ask nothing of the toolkit.
    if (value == m_shown && GetGauge())
        return;
    wxGauge* gauge = EnsureGauge();
    if (!gauge)
        return;
    gauge->SetValue(value);
    m_shown = value;
    m_dirty = true;
}

void CStatusBarProgressView::SetStatusText(const wxString& text)
{
    wxStatusBar* bar = m_bar ? m_bar() : nullptr;
    if (!bar || bar->GetStatusText(0) == text)
        return;
    // Painted now unless the bar was painted a moment ago; then by a later step or the
    // event loop.
    if (auto* later = dynamic_cast<CStatusBarPaintLater*>(bar))
        later->SetStatusTextUnpainted(text, 0);
    else
        bar->SetStatusText(text, 0);
    m_dirty = true;
    PaintPending();
}

void CStatusBarProgressView::PaintPending()
{
    // Paints the bar now when it changed; no input is handled, so a long loop stays
    // uninterrupted.
    wxStatusBar* bar = m_bar ? m_bar() : nullptr;
    if (!bar || !m_dirty)
        return;
    const auto now = std::chrono::steady_clock::now();
    if (now - m_lastPaint < kLeastPaintInterval)
        return;
    bar->Update();
    m_dirty = false;
    m_lastPaint = now;
}

void CModelStatusProgress::Begin(int lower, int upper, const wxString& title)
{
    m_counter.BeginStatusProgress(lower, upper, title);
}

void CModelStatusProgress::Step(int position)
{
    m_counter.StepStatusProgress(position, true);
}

void CModelStatusProgress::End()
{
    m_counter.EndStatusProgress(true);
}

bool CopyTextToClipboard(const wxString& text)
{
    wxClipboardLocker lock;
    if (!lock)
        return false;
    wxTheClipboard->Clear();
    // The toolkit offers the text as UTF-8 to other programs, whatever its length in bytes.
    return wxTheClipboard->SetData(new wxTextDataObject(text));
}

MonitorRect GetPrintMarginRect(const wxPrintout& printout, const PrintMargins& margins)
{
    int dpiX = 0;
    int dpiY = 0;
    printout.GetPPIPrinter(&dpiX, &dpiY);
    // The paper rectangle is given relative to the printable area, so its origin is
    // minus the printing offset.
    const wxRect paper = printout.GetPaperRectPixels();
    PrintDeviceMetrics device;
    device.dpiX = dpiX;
    device.dpiY = dpiY;
    device.paperWidth = paper.width;
    device.paperHeight = paper.height;
    device.offsetX = -paper.x;
    device.offsetY = -paper.y;
    return GetPrintMarginRect(device, margins);
}

int GetDpiIconSize(int value)
{
    return DpiIconSizeForScaled(ScaleByDpi(value));
}

ScreenDpi GetMainWindowDisplayDpi()
{
    const wxWindow* top = wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
    const int index = top ? wxDisplay::GetFromWindow(top) : wxNOT_FOUND;
    const wxDisplay display(index == wxNOT_FOUND ? 0u : static_cast<unsigned>(index));
    const int dpi = static_cast<int>(std::lround(wxDisplay::GetStdPPIValue() * display.GetScaleFactor()));
    return {dpi, dpi};
}
