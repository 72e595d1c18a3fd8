/*
 * Builds the result dialog from the engine's line lists in the constructor and only answers
 * questions about its controls after that. Each list line is tab-separated text: SplitResultLine
 * cuts it into fields and AddRows puts them into the columns of a report list. The constructor
 * creates the controls, then looks at which lists have lines to decide what is hidden, relabelled
 * and filled. The run must have ended before the dialog is made, because lines added to the engine
 * later are not picked up.
 */
#include "impex/gui/ImpexResult.h"

#include "base/GlobalHelpers.h"
#include "controls/gui/IconButton.h"
#include "impex/ImportExportEngine.h"

#include <wx/listctrl.h>
#include <wx/settings.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

// A line without tabs goes whole into first and leaves the other two empty. Tabs after the second
// stay in third: "A\tB\tC\tD" gives "A", "B" and "C\tD".
void SplitResultLine(const wxString& line, wxString& first, wxString& second, wxString& third)
{
    wxString rest;
    first = line.BeforeFirst('\t', &rest);
    // The copy keeps the text being searched apart from rest, which the next call overwrites with
    // its own remainder.
    const wxString afterFirst = rest;
    second = afterFirst.BeforeFirst('\t', &rest);
    third = rest;
}

namespace {

// Appends below the rows already there, so two calls on one list stack their lines. The columns
// must exist first, because SetItem fills columns 1 and 2 of the new row.
void AddRows(wxListCtrl* list, const wxArrayString& lines, bool threeFields)
{
    for (const wxString& line : lines) {
        wxString first, second, third;
        SplitResultLine(line, first, second, third);
        const long row = list->InsertItem(list->GetItemCount(), first);
        // A line of three fields holds title, original ID and new ID, while the columns run title,
        // new ID, original ID, so the last two are swapped: "Song\t12\t57" shows as Song, 57, 12.
        if (threeFields) {
            list->SetItem(row, 1, third);
            list->SetItem(row, 2, second);
        } else {
            list->SetItem(row, 1, second);
        }
    }
}

// The string behind id must hold one int-sized number field; the cast makes the size_t fit it.
wxString Count(unsigned id, size_t count) { return wxString::Format(ImpexString(id), unsigned(count)); }

} // namespace

CImpexResult::CImpexResult(const CImportExportEngine& engine, wxWindow* parent)
    : COwnerPlaced(parent, wxID_ANY, "Import Song Results", wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      m_engine(engine)
{
    const int gap = FromDIP(6);
    const wxSize listSize = FromDIP(wxSize(520, 150));
    auto* selected = new wxStaticText(this, IDC_SELECTED, "Selected:");
    auto* impexed = new wxStaticText(this, IDC_IMPEXED, "Impexed:");
    m_main = new wxListCtrl(this, IDC_MAIN_LIST, wxDefaultPosition, listSize, wxLC_REPORT);
    auto* unable = new wxStaticText(this, IDC_UNABLE, "Unable");
    auto* whyUnable = new wxStaticText(this, IDC_WHY_UNABLE, "Why unable");
    m_restricted = new wxListCtrl(this, IDC_RESTRICTED_LIST, wxDefaultPosition, FromDIP(wxSize(520, 90)), wxLC_REPORT);
    auto* skippedText = new wxStaticText(this, IDC_SKIPPED_TEXT, "Skipped duplicates");
    m_skipped = new wxListCtrl(this, IDC_SKIPPED_LIST, wxDefaultPosition, FromDIP(wxSize(520, 90)), wxLC_REPORT);
    m_close = new CIconButton(this, wxID_OK, LoadResString(63653));
    m_close->SetShowText(true);
    m_close->SetCenterContent(true);
    m_close->SetDefaultButton(true);
    m_close->SetMinSize(FromDIP(wxSize(90, 26)));
    // Escape closes the results as a cancel (Close is no standard button the dialog
    // would press on Escape by itself).
    Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& event) {
        if (event.GetKeyCode() == WXK_ESCAPE && IsModal())
            EndModal(wxID_CANCEL);
        else
            event.Skip();
    });

    auto* counts = new wxBoxSizer(wxHORIZONTAL);
    counts->Add(selected, wxSizerFlags(1));
    counts->Add(impexed, wxSizerFlags(1));
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(counts, wxSizerFlags().Expand().Border(wxALL, gap));
    sizer->Add(m_main, wxSizerFlags(1).Expand().Border(wxLEFT | wxRIGHT, gap));
    sizer->Add(unable, wxSizerFlags().Border(wxLEFT | wxRIGHT | wxTOP, gap));
    sizer->Add(whyUnable, wxSizerFlags().Border(wxLEFT | wxRIGHT | wxTOP, gap));
    sizer->Add(m_restricted, wxSizerFlags().Expand().Border(wxLEFT | wxRIGHT, gap));
    sizer->Add(skippedText, wxSizerFlags().Border(wxLEFT | wxRIGHT | wxTOP, gap));
    sizer->Add(m_skipped, wxSizerFlags().Expand().Border(wxLEFT | wxRIGHT, gap));
    sizer->Add(m_close, wxSizerFlags().Right().Border(wxALL, gap));
    SetSizerAndFit(sizer);
    // The lists start disabled and are enabled below only when they get rows, so an empty list
    // cannot be clicked.
    m_main->Disable();
    m_restricted->Disable();
    m_skipped->Disable();

    // Room for the columns once a vertical scroll bar and a small margin are taken off, so that a
    // long list needs no horizontal scrolling.
    const int width = m_main->GetSize().x - wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, this) - 4;
    const bool skippedLines = !engine.SkippedLines.empty();
    // Songs that could not be written are listed with the restricted ones.
    const bool unableLines = !engine.RestrictedLines.empty() || !engine.FailedLines.empty();
    if (!skippedLines && !unableLines) {
        // One tall list: the size stays, the main list takes the room of the others.
        for (wxWindow* w : std::initializer_list<wxWindow*>{unable, whyUnable, skippedText, m_restricted, m_skipped})
            w->Hide();
    } else if (!skippedLines) {
        m_skipped->Hide();
    }

    // The total is put together from the outcomes: 5 imported, 1 failed and 2 skipped songs show
    // 8.
    selected->SetLabel(Count(IDS_SELECTED_COUNT, engine.ImportedLines.size() + engine.FailedLines.size() +
                                                     engine.SkippedLines.size()));
    if (engine.IsImport) {
        impexed->SetLabel(Count(IDS_IMPORTED_COUNT, engine.ImportedLines.size()));
        if (skippedLines || unableLines) {
            unable->SetLabel(Count(IDS_UNABLE_TO_IMPORT, engine.FailedLines.size()));
            whyUnable->SetLabel(ImpexString(IDS_NOT_IMPORTED_RESTRICTED));
        }
    } else {
        SetTitle(ImpexString(IDS_EXPORT_RESULTS));
        impexed->SetLabel(Count(IDS_EXPORTED_COUNT, engine.ImportedLines.size()));
        if (skippedLines || unableLines) {
            unable->SetLabel(Count(IDS_UNABLE_TO_EXPORT, engine.FailedLines.size()));
            whyUnable->SetLabel(ImpexString(IDS_NOT_EXPORTED_RESTRICTED));
        }
    }

    // The title column takes what the integer division leaves over: with a width of 503 the ID
    // columns get 125 each and the title 253, which adds up to 503 again.
    m_main->AppendColumn(ImpexString(IDS_RESULT_TITLE), wxLIST_FORMAT_LEFT, width - 2 * (width / 4));
    m_main->AppendColumn(ImpexString(IDS_RESULT_NEW_ID), wxLIST_FORMAT_LEFT, width / 4);
    m_main->AppendColumn(ImpexString(IDS_RESULT_ORIGINAL_ID), wxLIST_FORMAT_LEFT, width / 4);
    if (!engine.ImportedLines.empty()) {
        m_main->Enable();
        AddRows(m_main, engine.ImportedLines, true);
    }
    if (unableLines) {
        m_restricted->AppendColumn(ImpexString(IDS_RESULT_TITLE), wxLIST_FORMAT_LEFT, width - width / 4);
        m_restricted->AppendColumn(ImpexString(IDS_RESULT_ID), wxLIST_FORMAT_LEFT, width / 4);
        m_restricted->Enable();
        // Restricted songs come first and failed ones follow in the same list.
        AddRows(m_restricted, engine.RestrictedLines, false);
        AddRows(m_restricted, engine.FailedLines, false);
    }
    if (skippedLines) {
        skippedText->SetLabel(Count(IDS_SKIPPED_DUPLICATES, engine.SkippedLines.size()));
        m_skipped->AppendColumn(ImpexString(IDS_RESULT_TITLE), wxLIST_FORMAT_LEFT, width - width / 4);
        m_skipped->AppendColumn(ImpexString(IDS_RESULT_ID), wxLIST_FORMAT_LEFT, width / 4);
        m_skipped->Show();
        m_skipped->Enable();
        AddRows(m_skipped, engine.SkippedLines, false);
    }
    // Needed after the labels have changed and controls were hidden: the sizer gives the room of
    // hidden windows to the main list, the only item that stretches vertically.
    Layout();
    m_close->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { EndModal(wxID_OK); });
    CentreOnParent();
}

// An unknown ID and a hidden control both give an empty string, so a caller sees only text that
// the user sees too.
wxString CImpexResult::GetStaticText(int id) const
{
    const wxWindow* window = FindWindow(id);
    return window && window->IsShown() ? window->GetLabel() : wxString();
}
