/*
 * Shows the progress of long operations in two ways and ends the slide import wizard with a result
 * page. CProgress keeps its dialog and flags in a reference-counted block, because updates queued
 * from a worker thread can run after the CProgress object is gone. Stop only sets flags; the next
 * update to reach the user-interface thread closes the dialog. CProgressWnd has no queue and is
 * stepped by its caller. Both pump through LetThrough, so work on the user-interface thread has to
 * report often for the buttons to answer.
 */
#include "controls/gui/ProgressDisplays.h"

#include "base/GlobalHelpers.h"
#include "platform/gui/WidgetStyle.h"

#include <wx/app.h>
#include <wx/apptrait.h>
#include <wx/evtloop.h>
#include <wx/button.h>
#include <wx/gauge.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/thread.h>
#include <wx/time.h>
#include <wx/utils.h>

#include <algorithm>
#include <climits>

void GiveGaugeBarHeight(wxGauge* gauge)
{
    // The name given to the widget and the one in the selectors have to stay equal, or the rule
    // matches nothing.
    StyleWidgetByName(gauge, "cantivo-full-height-progress",
                      "#cantivo-full-height-progress trough, #cantivo-full-height-progress progress"
                      " { min-height: 14px; }");
}

namespace {

// The dialog shows what a person can follow: at most one repaint per percentage step
// or per this many milliseconds.
constexpr long long kProgressRepaintMs = 20;

constexpr long kLetThrough = wxEVT_CATEGORY_UI | wxEVT_CATEGORY_USER_INPUT;

// Dispatches waiting paint and input and nothing else (no timers, no posted work).
void LetThrough()
{
    if (wxEventLoopBase* loop = wxEventLoopBase::GetActive()) {
        // Events of other categories stay queued until the loop runs normally again.
        loop->YieldFor(kLetThrough);
        return;
    }
    // Before the main loop runs (start-up, tests) a temporary loop does it.
    std::unique_ptr<wxEventLoopBase> loop(wxTheApp->GetTraits()->CreateEventLoop());
    wxEventLoopActivator activate(loop.get());
    loop->YieldFor(kLetThrough);
}

wxWindow* MainWindow()
{
    return wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
}

} // namespace

// Values are filled in by hand and not by printf, so a format with too many or unknown conversions
// cannot read arguments that are not there. With percent 45 and position 7, "%d%% (%d)" becomes
// "45% (7)".
wxString FormatProgressText(const wxString& format, int percent, int position)
{
    const int values[] = {percent, position};
    size_t next = 0;
    wxString out;
    for (size_t i = 0; i < format.length(); ++i) {
        const wxUniChar c = format[i];
        if (c != '%' || i + 1 >= format.length()) {
            out << c;
            continue;
        }
        // Flags, width and length modifiers up to the conversion letter.
        size_t j = i + 1;
        while (j < format.length() && wxString("-+ #0123456789.lh").Find(format[j]) != wxNOT_FOUND)
            ++j;
        // The format ended inside a conversion, as in "%5": the rest is copied unchanged.
        if (j >= format.length()) {
            out << format.Mid(i);
            break;
        }
        const wxUniChar conv = format[j];
        if (conv == '%' && j == i + 1) {
            out << '%';
        } else if (conv == 'd' || conv == 'i' || conv == 'u') {
            // A third or later integer conversion prints 0, which keeps the index inside the
            // array. Flags and width were skipped, so "%3d" prints 45 without padding.
            out << (next < 2 ? values[next] : 0);
            ++next;
        } else {
            out << format.Mid(i, j - i + 1);
        }
        i = j;
    }
    return out;
}

int ProgressPercent(int position, int total)
{
    // A total of 0 shows 0 % instead of dividing by it.
    if (total == 0)
        return 0;
    const long long product = static_cast<long long>(position) * 100;
    const long long half = (total < 0 ? -static_cast<long long>(total) : total) / 2;
    // Integer division cuts toward zero, so half the total is first added with the sign of the
    // product: 2 of 3 gives (200 + 1) / 3 = 67, and -1 of 200 gives (-100 - 100) / 200 = -1.
    const long long rounded = ((product < 0) != (total < 0)) ? (product - (total < 0 ? -half : half)) / total
                                                              : (product + (total < 0 ? -half : half)) / total;
    return static_cast<int>(std::clamp<long long>(rounded, INT_MIN, INT_MAX));
}

// ---------------------------------------------------------------- CProgressDialog

CProgressDialog::CProgressDialog(wxWindow* parent, const wxString& title, const wxString& textFormat, bool canStop,
                                 std::atomic<bool>* pbContinue)
    : COwnerPlaced(parent, wxID_ANY, title.empty() ? LoadResString(64386) : title, wxDefaultPosition, wxDefaultSize,
               canStop ? (wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX) : wxCAPTION),
      m_pbContinue(pbContinue),
      m_strTextFormat(textFormat),
      m_bCanStop(canStop)
{
    m_text = new wxStaticText(this, 1980, FormatProgressText(textFormat, 0, 0));
    m_gauge = new wxGauge(this, 1979, 100, wxDefaultPosition, FromDIP(wxSize(300, -1)));
    m_stop = new wxButton(this, 1365, LoadResString(64387));
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(m_text, wxSizerFlags().Expand().Border());
    top->Add(m_gauge, wxSizerFlags().Expand().Border(wxLEFT | wxRIGHT));
    top->Add(m_stop, wxSizerFlags().Center().Border());
    // Hidden before the sizer is fitted, so a dialog without Stop has no gap for the button.
    m_stop->Show(canStop);
    SetSizerAndFit(top);
    // Wide enough for its whole caption (a file's name in it): the window manager would
    // cut a long one out of the middle of a word. Room for the caption's buttons too.
    wxFont captionFont = GetFont();
    captionFont.MakeBold();
    int textWidth = 0;
    int textHeight = 0;
    GetTextExtent(GetTitle(), &textWidth, &textHeight, nullptr, nullptr, &captionFont);
    const int captionWidth = textWidth + FromDIP(120);
    if (GetSize().x < captionWidth)
        SetSize(wxSize(captionWidth, GetSize().y));
    SetEscapeId(wxID_NONE);

    m_stop->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnStop(); });
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent& event) {
        // The caller's next step or its end closes the dialog.
        if (event.CanVeto()) {
            // Vetoed so that the dialog stays valid for the CProgress holding a pointer to it.
            // Where stopping is allowed, the close request counts as Stop.
            event.Veto();
            if (m_bCanStop)
                OnStop();
        } else {
            Destroy();
        }
    });
}

// The text may pass 100 % when the position passes the total, but the gauge is held to its range:
// 150 of 100 writes 150 and fills the bar.
void CProgressDialog::ShowPosition(int position, int total)
{
    const int percent = ProgressPercent(position, total);
    m_text->SetLabel(FormatProgressText(m_strTextFormat, percent, position));
    m_gauge->SetValue(std::clamp(percent, 0, 100));
}

// Records the stop and leaves the window up. The flag behind m_pbContinue reaches the working code
// through CanContinue, and m_bCancelled makes CProgress::Update close the dialog.
void CProgressDialog::OnStop()
{
    if (m_pbContinue)
        *m_pbContinue = false;
    m_bCancelled = true;
    m_stop->Disable();
}

// ---------------------------------------------------------------- CProgress

CProgress::CProgress(const wxString& title, unsigned textId, bool canStop, wxWindow* parent)
    : m_shared(std::make_shared<Shared>())
{
    auto* dialog = new CProgressDialog(parent ? parent : MainWindow(), title, LoadResString(textId), canStop,
                                       &m_shared->continueFlag);
    m_shared->dialog = dialog;
    dialog->CentreOnParent();
    dialog->Show();
    m_shared->disabler = std::make_unique<wxWindowDisabler>(dialog);
    // Paints the dialog now, before the caller starts work that may keep the event loop waiting.
    LetThrough();
    m_shared->lastYieldMs = wxGetLocalTimeMillis().GetValue();
}

// Windows belong to the user-interface thread, so a destructor running elsewhere only queues the
// close. The lambda captures the shared block and not this, which may be gone when it runs.
CProgress::~CProgress()
{
    if (wxThread::IsMain()) {
        Close(m_shared);
        return;
    }
    std::shared_ptr<Shared> shared = m_shared;
    wxTheApp->CallAfter([shared] { Close(shared); });
}

// The other windows are enabled before the dialog goes, so the focus can return to them. A second
// call does nothing, which matters because the destructor also calls this after a stop.
void CProgress::Close(const std::shared_ptr<Shared>& shared)
{
    shared->disabler.reset();
    if (shared->dialog) {
        shared->dialog->Destroy();
        shared->dialog = nullptr;
    }
}

// After a stop, a worker thread still queues one last update, which finds the dialog cancelled and
// closes it on the user-interface thread. Later calls return at the first test.
void CProgress::SetProgress(int position, int total)
{
    if (m_shared->stopped)
        return;
    if (!wxThread::IsMain()) {
        // Queued, never waited for: the worker goes on at once.
        if (!m_shared->continueFlag)
            m_shared->stopped = true;
        std::shared_ptr<Shared> shared = m_shared;
        wxTheApp->CallAfter([shared, position, total] { Update(shared, position, total); });
        return;
    }
    Update(m_shared, position, total);
}

// Runs on the user-interface thread, directly or from its queue, so the dialog and the repaint
// fields need no lock. An update arriving after Close finds a null dialog and ends.
void CProgress::Update(const std::shared_ptr<Shared>& shared, int position, int total)
{
    CProgressDialog* dialog = shared->dialog;
    if (!dialog)
        return;
    if (dialog->IsCancelled()) {
        shared->stopped = true;
        Close(shared);
        return;
    }
    const int percent = ProgressPercent(position, total);
    const long long now = wxGetLocalTimeMillis().GetValue();
    // With a total of 100000, positions 1000 and 1001 both give 1 %, so the second is dropped if
    // it follows within 20 ms. lastPercent starts at -1, so a first update at 0 % is drawn.
    if (percent == shared->lastPercent && now - shared->lastYieldMs < kProgressRepaintMs)
        return;
    shared->lastPercent = percent;
    shared->lastYieldMs = now;
    dialog->ShowPosition(position, total);
    // Paint and the dialog's own input (the other windows are disabled).
    LetThrough();
}

// ---------------------------------------------------------------- CProgressWnd

CProgressWnd::~CProgressWnd()
{
    DestroyWindow();
}

bool CProgressWnd::Create(wxWindow* parent, const wxString& title, bool smooth)
{
    if (m_wnd)
        return true;
    m_strTitle = title;
    auto* wnd = new COwnerPlaced<wxDialog>(parent ? parent : MainWindow(), wxID_ANY, title, wxDefaultPosition,
                                           wxDefaultSize, wxCAPTION | wxSTAY_ON_TOP);
    m_wnd = wnd;
    wnd->SetBackgroundColour(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE));
    wnd->SetEscapeId(wxID_NONE);
    const wxFont font = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
    m_text = new wxStaticText(wnd, IDC_TEXT, wxString());
    m_text->SetFont(font);
    m_gauge = new wxGauge(wnd, IDC_PROGRESS, m_nUpper - m_nLower, wxDefaultPosition, wxDefaultSize,
                          wxGA_HORIZONTAL | (smooth ? wxGA_SMOOTH : 0));
    m_cancel = new wxButton(wnd, IDC_CANCEL, LoadResString(42765));
    m_cancel->SetFont(font);
    m_cancel->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnCancel(); });
    // This hook sees Escape before the focused control does. It cancels only while PeekAndPump has
    // m_escapeCancels set; otherwise the key is passed on.
    wnd->Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& event) {
        if (event.GetKeyCode() == WXK_ESCAPE && m_escapeCancels)
            OnCancel();
        else
            event.Skip();
    });
    wnd->Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { DestroyWindow(); });
    SetWindowSize(m_nLines);
    wnd->CentreOnParent();
    wnd->Show();
    return true;
}

// The width includes the margins: 590 less two margins of 10 leaves 570 for the text, before
// scaling. The minimum height reserves the given number of lines, at least one, for text set
// later.
void CProgressWnd::SetWindowSize(int lines, int width)
{
    if (!m_wnd)
        return;
    const int margin = m_wnd->FromDIP(10);
    const wxSize textSize = m_text->GetTextExtent("Mg");
    const int textWidth = m_wnd->FromDIP(width) - 2 * margin;
    auto* top = new wxBoxSizer(wxVERTICAL);
    m_text->SetMinSize(wxSize(textWidth, textSize.y * std::max(lines, 1)));
    top->Add(m_text, wxSizerFlags().Expand().Border(wxALL, margin));
    top->Add(m_gauge, wxSizerFlags().Expand().Border(wxLEFT | wxRIGHT, margin));
    top->Add(m_cancel, wxSizerFlags().Center().Border(wxALL, margin));
    m_wnd->SetSizerAndFit(top);
}

// Returns at once and runs no loop: modal here means that the main window is disabled while the
// caller works on and pumps through StepIt or PeekAndPump.
bool CProgressWnd::GoModal(const wxString& title, bool smooth)
{
    wxWindow* main = MainWindow();
    if (!m_wnd && !Create(main, title, smooth))
        return false;
    // The main window is remembered only if this call disabled it, so DestroyWindow does not
    // enable one that something else had disabled. The top window can also be this window itself,
    // which must stay enabled.
    if (main && main != m_wnd && main->IsEnabled()) {
        main->Disable();
        m_disabledMain = main;
    }
    m_wnd->Enable();
    m_strTitle = title;
    m_wnd->SetLabel(title);
    m_bModal = true;
    return true;
}

void CProgressWnd::SetRange(int lower, int upper, int step)
{
    m_nLower = lower;
    m_nUpper = upper;
    m_nStep = step;
    // The gauge counts from 0, so it gets the width of the range and SetPos subtracts the lower
    // end: 10 to 60 gives a gauge range of 50, and position 35 sets it to 25.
    if (m_gauge)
        m_gauge->SetRange(std::max(upper - lower, 1));
}

int CProgressWnd::SetPos(int position)
{
    if (m_wnd && !m_wnd->IsShown())
        m_wnd->Show();
    const int percent = m_nUpper > m_nLower
                            ? static_cast<int>(static_cast<long long>(position) * 100 / (m_nUpper - m_nLower))
                            : 0;
    if (percent != m_nPercent) {
        m_nPercent = percent;
        if (m_wnd)
            m_wnd->SetLabel(wxString::Format("%s [%d%%]", m_strTitle, percent));
    }
    const int previous = m_nPos;
    m_nPos = position;
    if (m_gauge)
        m_gauge->SetValue(std::clamp(position - m_nLower, 0, m_gauge->GetRange()));
    return previous;
}

// Input is handled before the step. Cancel may destroy a modal window during the pump; SetPos then
// finds null pointers and only updates the numbers.
int CProgressWnd::StepIt()
{
    PeekAndPump();
    return SetPos(m_nPos + m_nStep);
}

void CProgressWnd::SetText(const wxString& text)
{
    if (m_text)
        m_text->SetLabel(text);
}

void CProgressWnd::PeekAndPump(bool cancelOnEscape)
{
    if (!m_wnd || m_bCancelled)
        return;
    if (m_bModal && !m_wnd->HasFocus())
        m_cancel->SetFocus();
    m_escapeCancels = cancelOnEscape;
    LetThrough();
    // The pump may have destroyed the window, so only this object's own field is touched after it.
    m_escapeCancels = false;
}

// Nothing resets m_bCancelled, so a cancelled object stays cancelled; the caller learns of it
// through Cancelled. A modal window is destroyed, a modeless one only hidden.
void CProgressWnd::OnCancel()
{
    m_bCancelled = true;
    if (m_wnd && m_wnd->IsShown())
        m_wnd->Hide();
    if (m_bModal)
        DestroyWindow();
    if (wxWindow* main = MainWindow(); main && main->IsShown())
        main->Raise();
}

void CProgressWnd::DestroyWindow()
{
    // The main window is enabled again before this one goes, so the focus returns to it.
    if (m_disabledMain) {
        m_disabledMain->Enable();
        m_disabledMain = nullptr;
    }
    m_bModal = false;
    if (m_wnd) {
        // The pointers are cleared before Destroy, so code that runs during the teardown finds no
        // window. The text, gauge and button are its children and go with it.
        wxWindow* wnd = m_wnd;
        m_wnd = nullptr;
        m_text = nullptr;
        m_gauge = nullptr;
        m_cancel = nullptr;
        wnd->Destroy();
    }
}

// ---------------------------------------------------------------- slide import pages

CSlideImportPage::CSlideImportPage(wxWindow* wizard, unsigned templateId)
    : wxPanel(wizard, wxID_ANY), m_templateId(templateId)
{
}

// Without a navigator the request is dropped.
void CSlideImportPage::Navigate(int request)
{
    if (m_navigator)
        m_navigator(request);
}

void CSlideImportPage::NavigateBack(int step)
{
    if (m_back)
        m_back(step);
}

// The outcome is a function called at each activation, so a page built once can show the figures
// of a repeated import.
CResultDialog::CResultDialog(wxWindow* wizard, std::function<SlideImportOutcome()> outcome)
    : CSlideImportPage(wizard, 631), m_outcome(std::move(outcome))
{
    m_label = new wxStaticText(this, IDC_RESULT_LABEL, LoadResString(64388));
    m_result = new wxStaticText(this, IDC_RESULT_TEXT, wxString());
    auto* more = new wxButton(this, IDC_IMPORT_MORE, LoadResString(64389));
    auto* ok = new wxButton(this, IDC_OK, LoadResString(64390));
    // The heading takes the wizard's own font.
    if (wizard)
        m_label->SetFont(wizard->GetFont());
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(more, wxSizerFlags().Border(wxRIGHT));
    buttons->Add(ok);
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(m_label, wxSizerFlags().Border());
    top->Add(m_result, wxSizerFlags().Expand().Border());
    top->AddStretchSpacer();
    top->Add(buttons, wxSizerFlags().Right().Border());
    SetSizer(top);

    more->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Navigate(-1); });
    ok->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        // Close lets the wizard's own close handling run, which Destroy would bypass.
        if (wxWindow* w = GetWizardWindow())
            w->Close();
    });
}

// A count of 0 leaves the text as it was: empty at first, later the last result shown.
bool CResultDialog::OnSetActive()
{
    const SlideImportOutcome outcome = m_outcome ? m_outcome() : SlideImportOutcome();
    if (outcome.importedSlides != 0) {
        wxString text;
        // For this one target the name is left out and string 57689 alone follows the count. The
        // test compares displayed text, so the outcome has to carry exactly the text of string
        // 60122.
        if (outcome.targetName == LoadResString(60122))
            text << outcome.importedSlides << LoadResString(57689);
        else
            text << outcome.importedSlides << LoadResString(57688) << outcome.targetName;
        m_result->SetLabel(text);
        Layout();
    }
    return CSlideImportPage::OnSetActive();
}
