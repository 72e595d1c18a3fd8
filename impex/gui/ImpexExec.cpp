#include "impex/gui/ImpexExec.h"

#include "base/GlobalHelpers.h"
#include "controls/gui/IconButton.h"
#include "impex/ImportExportEngine.h"
#include "impex/gui/ImpexResult.h"
#include "platform/SessionEnd.h"

#include <wx/dcclient.h>
#include <wx/evtloop.h>
#include <wx/gauge.h>
#include <wx/sizer.h>

#include <algorithm>

namespace {

std::function<void(wxDialog&)>& ResultDialogHook()
{
    static std::function<void(wxDialog&)> hook;
    return hook;
}

std::function<void(CImpexExec&)>& ProgressHook()
{
    static std::function<void(CImpexExec&)> hook;
    return hook;
}

// Waiting input reaches the dialog at most this often while songs are read.
constexpr std::chrono::milliseconds kDispatchInterval{15};

} // namespace

class CImpexExec::CDialogRun : public CImportRun {
public:
    CDialogRun(CImportExportEngine& engine, CImpexExec& dialog) : CImportRun(engine), m_dialog(dialog) {}

protected:
    void OnProgressRange(int range) override
    {
        m_range = std::max(range, 1);
        m_dialog.m_progress->SetRange(m_range);
    }
    void OnProgressPosition(int position) override { m_dialog.m_progress->SetValue(std::clamp(position, 0, m_range)); }
    void DispatchMessages() override { m_dialog.DispatchMessages(); }

private:
    CImpexExec& m_dialog;
    int m_range = 1;
};

void CImpexExec::SetResultDialogHook(std::function<void(wxDialog&)> hook) { ResultDialogHook() = std::move(hook); }

void CImpexExec::SetProgressHook(std::function<void(CImpexExec&)> hook) { ProgressHook() = std::move(hook); }

CImpexExec::CImpexExec(CImportExportEngine* engine, bool showResults, wxWindow* parent)
    : CBaseDialog(IDD, parent, "Import Status", wxDefaultPosition, wxDefaultSize, wxCAPTION | wxSYSTEM_MENU),
      m_engine(engine),
      m_showResults(showResults)
{
    const int gap = FromDIP(8);
    m_progress = new wxGauge(this, IDC_PROGRESS, 1, wxDefaultPosition, FromDIP(wxSize(300, 18)));
    m_cancel = new CIconButton(this, wxID_CANCEL, LoadResString(42765));
    m_cancel->SetShowText(true);
    m_cancel->SetCenterContent(true);
    m_cancel->SetMinSize(FromDIP(wxSize(90, 26)));
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_progress, wxSizerFlags().Expand().Border(wxALL, gap));
    sizer->Add(m_cancel, wxSizerFlags().Center().Border(wxLEFT | wxRIGHT | wxBOTTOM, gap));
    SetSizerAndFit(sizer);
    CentreOnParent();

    // Cancel only asks the run to stop; the dialog closes when the run has ended.
    m_cancel->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnCancel(); });
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent& event) {
        if (event.CanVeto()) event.Veto();
        OnCancel();
    });
    Bind(wxEVT_PAINT, &CImpexExec::OnPaint, this);
    Bind(wxEVT_SHOW, [this](wxShowEvent& event) {
        event.Skip();
        // Where the window system sends no paint of the dialog itself, the run starts anyway.
        if (event.IsShown())
            CallAfter([this] {
                if (m_runPending) RunImport();
            });
    });
}

CImpexExec::~CImpexExec() = default;

int CImpexExec::DoModal()
{
    m_run = std::make_unique<CDialogRun>(*m_engine, *this);
    if (!m_engine->IsImport) SetTitle(ImpexString(IDS_EXPORT_STATUS));
    if (!m_run->Prepare()) {
        m_run.reset();
        return 3;
    }
    const int kind = m_engine->Kind;
    const bool fileKind =
        kind == IMPEX_SONG_TEXT || kind == IMPEX_SONG_TEXT_FILE || kind == IMPEX_SONG_SEARCH || kind == IMPEX_CHORDPRO;
    m_hidden = !m_showResults && fileKind && m_engine->SourceFiles.size() < 2;
    if (m_hidden) {
        RunImport();
    } else {
        m_runPending = true;
        ShowModal();
        // At the session's end nobody reads the results.
        if (m_showResults && !IsSessionEnding()) {
            CImpexResult results(*m_engine, GetParent());
            if (ResultDialogHook()) ResultDialogHook()(results);
            results.ShowModal();
        }
    }
    // The other library and the private copy of its tables go with the run.
    m_run.reset();
    return 2;
}

void CImpexExec::OnCancel()
{
    if (m_run) m_run->Stop();
}

bool CImpexExec::IsStopped() const { return !m_run || m_run->IsStopped(); }

void CImpexExec::OnPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    if (m_runPending) CallAfter([this] {
            if (m_runPending) RunImport();
        });
}

void CImpexExec::RunImport()
{
    m_runPending = false;
    m_run->Run();
    if (IsModal()) EndModal(2);
}

void CImpexExec::DispatchMessages()
{
    if (ProgressHook()) ProgressHook()(*this);
    const auto now = std::chrono::steady_clock::now();
    if (now - m_lastDispatch < kDispatchInterval) return;
    m_lastDispatch = now;
    // Painting and the input of this dialog only: the other windows wait for the run
    // (disabled while it is modal; a run without the dialog takes no input at all).
    if (wxEventLoopBase* loop = wxEventLoopBase::GetActive())
        loop->YieldFor(m_hidden ? long(wxEVT_CATEGORY_UI) : long(wxEVT_CATEGORY_UI | wxEVT_CATEGORY_USER_INPUT));
}
