// The window side of the application services: the status-bar gauge of the progress,
// the model's status progress, the clipboard text and the printer's margin rectangle.
#pragma once

#include "app/ApplicationServices.h"
#include "model/StatusProgress.h"

#include <chrono>
#include <functional>

class wxGauge;
class wxPrintout;
class wxStatusBar;

// The status bar's progress pane (id 1001) of the main window.
inline constexpr int ID_STATUS_PROGRESS_PANE = 1001;
// The most positions the progress gauge shows; finer steps would repaint the bar for
// changes nobody can see.
inline constexpr int kMostGaugeSteps = 100;
// The least time between two paints of the bar in a run: a run of many short steps (the
// rows of a script of thousands of cues, each its own run) would otherwise spend more
// time painting the bar than working. What is not painted then is painted by the event
// loop afterwards.
inline constexpr std::chrono::milliseconds kLeastPaintInterval{40};

// Shows the progress as a gauge laid over the progress pane of a status bar; the status
// text goes to the bar's first pane. Without a bar or without the pane nothing shows.
class CStatusBarProgressView : public IStatusProgressView {
public:
    // The bar of the moment and the field index of a pane id (-1 when there is none).
    CStatusBarProgressView(std::function<wxStatusBar*()> bar, std::function<int(int paneId)> paneIndex);

    void SetRange(int lower, int upper) override;
    void SetPosition(int position) override;
    void SetStatusText(const wxString& text) override;
    void PaintPending() override;

    // The gauge while it exists (tests).
    wxGauge* GetGauge();

private:
    wxGauge* EnsureGauge();

    std::function<wxStatusBar*()> m_bar;
    std::function<int(int)> m_paneIndex;
    wxStatusBar* m_gaugeBar = nullptr;
    wxGauge* m_gauge = nullptr;
    int m_lower = 0;
    int m_range = 1;       // upper - lower of the run
    int m_gaugeRange = 1;  // at most one step per pixel of the gauge
    int m_shown = -1;      // the gauge's value, -1 before the first
    bool m_dirty = false;  // something changed since the last paint
    std::chrono::steady_clock::time_point m_lastPaint{};
};

// The model's runs (loading and saving scripts, the media check) under the
// application's status progress.
class CModelStatusProgress : public IStatusProgress {
public:
    explicit CModelStatusProgress(CStatusProgressCounter& counter) : m_counter(counter) {}
    void Begin(int lower, int upper, const wxString& title) override;
    void Step(int position) override;
    void End() override;

private:
    CStatusProgressCounter& m_counter;
};

// The icon size (16, 20 or 24) for a size scaled by the screen's DPI.
int GetDpiIconSize(int value);

// The DPI of the display the main window is on, for the twips conversions until the
// monitor configuration answers for the control screen.
ScreenDpi GetMainWindowDisplayDpi();

// Puts plain text on the clipboard, as UTF-8 for other programs.
bool CopyTextToClipboard(const wxString& text);

// The printable rectangle inside the margins for a printout's device.
MonitorRect GetPrintMarginRect(const wxPrintout& printout, const PrintMargins& margins);
