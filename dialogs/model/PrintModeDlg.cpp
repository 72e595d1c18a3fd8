/*
 * Lets the user choose what a song printout covers and how its pages are set up, and leaves the
 * answers in public fields for the caller. The include boxes are tied to their fields by
 * validators, while the range buttons are read by hand into PrintRange. Each range change updates
 * the song count and decides whether OK can be pressed. Page Setup works directly on the settings
 * object passed by reference, so a confirmed page setup stays in force even if the print dialog is
 * then cancelled.
 */
#include "dialogs/model/PrintModeDlg.h"

#include "dialogs/model/ModelDialogHooks.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/printdlg.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/valgen.h>

// One object serves the whole process, created at the first call. It is also the dialog's default
// settings argument, so page settings confirmed in one dialog are there for the next one that
// passes none.
SongPrintSettings& TheSongPrintSettings()
{
    static SongPrintSettings settings;
    return settings;
}

CPrintModeDlg::CPrintModeDlg(wxWindow* parent, unsigned allSongs, unsigned selectedSongs,
                             SongPrintSettings& settings)
    : COwnerPlaced(parent, 215, "Print Songs"), m_allSongs(allSongs), m_selectedSongs(selectedSongs),
      m_settings(settings)
{
    auto* top = new wxBoxSizer(wxVERTICAL);
    auto* rangeBox = new wxStaticBoxSizer(wxVERTICAL, this, "Print Range");
    wxWindow* rangeParent = rangeBox->GetStaticBox();
    auto* current = new wxRadioButton(rangeParent, 1050, "Current song only", wxDefaultPosition, wxDefaultSize,
                                      wxRB_GROUP);
    // The hidden button has a group of its own, because the next button also starts one with
    // wxRB_GROUP. It therefore takes no part in the choice between all and selected songs.
    current->Hide();
    m_range[0] = new wxRadioButton(rangeParent, 1051, "All songs", wxDefaultPosition, wxDefaultSize, wxRB_GROUP);
    m_range[1] = new wxRadioButton(rangeParent, 1052, "Selected songs:");
    m_count = new wxStaticText(rangeParent, 1087, "0");
    rangeBox->Add(m_range[0], wxSizerFlags().Border(wxALL, FromDIP(4)));
    auto* selectedRow = new wxBoxSizer(wxHORIZONTAL);
    selectedRow->Add(m_range[1], wxSizerFlags().CenterVertical());
    selectedRow->Add(m_count, wxSizerFlags().CenterVertical().Border(wxLEFT, FromDIP(6)));
    rangeBox->Add(selectedRow, wxSizerFlags().Border(wxALL, FromDIP(4)));
    top->Add(rangeBox, wxSizerFlags().Expand().Border(wxALL, FromDIP(10)));

    auto* includeBox = new wxStaticBoxSizer(wxVERTICAL, this, "Include");
    wxWindow* includeParent = includeBox->GetStaticBox();
    auto* grid = new wxGridSizer(2, FromDIP(4), FromDIP(12));
    // Each row ties a checkbox to a member of this dialog, which outlives its child windows, so
    // the pointers held by the validators stay valid. The two-column grid fills row by row: Title
    // and Author share the first line, and Song groups, the eleventh, stands alone on the last.
    const struct {
        int id;
        const char* label;
        bool* field;
    } boxes[] = {
        {1197, "Title", &IncludeTitle},         {1215, "Author", &IncludeAuthor},
        {1199, "Copyright", &IncludeCopyright}, {1200, "ID", &IncludeID},
        {1202, "Lyrics", &IncludeLyrics},       {1201, "Play Order", &IncludePlayOrder},
        {1297, "CCLI song number", &IncludeCcliNumber}, {1298, "Record number", &IncludeRecordNumber},
        {1294, "Hymnal page number", &IncludeHymnalPage}, {1296, "Info", &IncludeInfo},
        {1295, "Song groups", &IncludeSongGroups},
    };
    for (const auto& box : boxes)
        grid->Add(new wxCheckBox(includeParent, box.id, box.label, wxDefaultPosition, wxDefaultSize, 0,
                                 wxGenericValidator(box.field)));
    includeBox->Add(grid, wxSizerFlags().Border(wxALL, FromDIP(4)));
    top->Add(includeBox, wxSizerFlags().Expand().Border(wxLEFT | wxRIGHT, FromDIP(10)));

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    auto* setup = new wxButton(this, 1088, "Page Setup");
    m_ok = new wxButton(this, wxID_OK, "OK");
    m_ok->SetDefault();
    buttons->Add(setup);
    buttons->AddStretchSpacer();
    buttons->Add(m_ok, wxSizerFlags().Border(wxRIGHT, FromDIP(6)));
    buttons->Add(new wxButton(this, wxID_CANCEL, "Cancel"));
    top->Add(buttons, wxSizerFlags().Expand().Border(wxALL, FromDIP(10)));
    SetSizerAndFit(top);

    // PrintRange still has its initial 0 here, so All songs starts selected. The button is set
    // before the handlers are bound, and the closing call to OnPrintRangeChanged brings the count
    // and the OK button into line.
    m_range[PrintRange == 1 ? 1 : 0]->SetValue(true);
    for (wxRadioButton* button : m_range)
        button->Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent&) { OnPrintRangeChanged(); });
    setup->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnPageSetup(); });
    // Fills the boxes from the fields now, so the controls already agree with them before the
    // dialog is shown.
    TransferDataToWindow();
    OnPrintRangeChanged();
}

bool CPrintModeDlg::TransferDataFromWindow()
{
    // The range buttons have no validator, so their choice is read here. The base call then copies
    // the checkboxes into their fields, and its false result would keep the dialog open.
    PrintRange = m_range[1]->GetValue() ? 1 : 0;
    return wxDialog::TransferDataFromWindow();
}

void CPrintModeDlg::OnPrintRangeChanged()
{
    PrintRange = m_range[1]->GetValue() ? 1 : 0;
    // The count and the right to press OK come from one result, so the number on screen belongs to
    // the range that OK would accept.
    const PrintRangeState state = GetPrintRangeState(PrintRange, m_allSongs, m_selectedSongs);
    m_count->SetLabel(wxString::Format("%u", state.Count));
    m_ok->Enable(state.OkEnabled);
}

void CPrintModeDlg::OnPageSetup()
{
    SongPrintSettings& s = m_settings;
    // The margins as shown are kept, since they are later compared with what comes back to tell an
    // edited margin from an untouched one.
    const wxPoint shownTopLeft(ThousandthsToMillimetres(s.LeftMargin), ThousandthsToMillimetres(s.TopMargin));
    const wxPoint shownBottomRight(ThousandthsToMillimetres(s.RightMargin), ThousandthsToMillimetres(s.BottomMargin));
    wxPrintData print;
    print.SetOrientation(s.Orientation == 2 ? wxLANDSCAPE : wxPORTRAIT);
    const int shownPaper = PaperSizeToToolkit(s.PaperSize);
    print.SetPaperId(static_cast<wxPaperSize>(shownPaper));
    wxPageSetupDialogData data(print);
    data.SetMarginTopLeft(shownTopLeft);
    data.SetMarginBottomRight(shownBottomRight);
    data.EnableMargins(true);
    bool confirmed = false;
    // A replacement must change data in place. The real dialog works on its own copy, which is why
    // its result is copied back after OK.
    if (RunPageSetup) {
        confirmed = RunPageSetup(data);
    } else {
        wxPageSetupDialog dialog(this, &data);
        confirmed = dialog.ShowModal() == wxID_OK;
        if (confirmed)
            data = dialog.GetPageSetupDialogData();
    }
    // Nothing has been written to the settings up to this point, so cancelling leaves margins,
    // orientation and paper as they were.
    if (!confirmed)
        return;
    // The page setup knows whole millimetres only: a margin left alone keeps its value.
    const wxPoint topLeft = data.GetMarginTopLeft();
    const wxPoint bottomRight = data.GetMarginBottomRight();
    // Each margin is judged by itself: one shown as 13 and returned as 13 is untouched, one
    // returned as 20 is new. Converting all four back would replace finer stored values with
    // rounded ones.
    s.LeftMargin = MarginAfterPageSetup(s.LeftMargin, shownTopLeft.x, topLeft.x);
    s.TopMargin = MarginAfterPageSetup(s.TopMargin, shownTopLeft.y, topLeft.y);
    s.RightMargin = MarginAfterPageSetup(s.RightMargin, shownBottomRight.x, bottomRight.x);
    s.BottomMargin = MarginAfterPageSetup(s.BottomMargin, shownBottomRight.y, bottomRight.y);
    s.Orientation = data.GetPrintData().GetOrientation() == wxLANDSCAPE ? 2 : 1;
    s.PaperSize = PaperAfterPageSetup(s.PaperSize, shownPaper, data.GetPrintData().GetPaperId());
    // The hook is optional. Without it the new settings live only in the settings object.
    if (const auto& write = GetModelDialogHooks().writeProfileInt) {
        write("CantaSinger", "Top margin", s.TopMargin);
        write("CantaSinger", "Bottom margin", s.BottomMargin);
        write("CantaSinger", "Left margin", s.LeftMargin);
        write("CantaSinger", "Right margin", s.RightMargin);
        write("CantaSinger", "Paper orientation", s.Orientation);
        write("CantaSinger", "Paper size", s.PaperSize);
    }
}
