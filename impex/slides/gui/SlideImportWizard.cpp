/*
 * Shows the import as a frame with one page visible at a time, and makes the cues or collects the
 * lyrics from the checked slides. Init registers page factories, ShowPage builds a page when it is
 * first needed, and Navigate turns a page's result code into the next page. Pages hand data on
 * through the shared SlideImportState, which therefore has to be set before the page that reads it
 * is built. The functions at the end prepare that state, create the wizard, call Init, run it and
 * destroy it.
 */
#include "impex/slides/gui/SlideImportWizard.h"

#include "impex/slides/gui/SlideImportParts.h"
#include "base/GlobalHelpers.h"
#include "controls/gui/OtherListControls.h"
#include "controls/gui/PlayOrderTreeCtrl.h"
#include "controls/gui/SmallControls.h"
#include "library/SongGroups.h"
#include "library/SongLoadSave.h"
#include "library/SongTable.h"
#include "dialogs/library/SongGroupDialogs.h"
#include "media/office/PowerPointCues.h"
#include "model/CueTemplates.h"
#include "model/ItemFactory.h"
#include "model/LyricItem.h"
#include "dialogs/model/TemplateDialogs.h"
#include "platform/OfficeConverter.h"
#include "platform/Paths.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/checklst.h>
#include <wx/choice.h>
#include <wx/dirdlg.h>
#include <wx/display.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/gauge.h>
#include <wx/propgrid/editors.h>
#include <wx/propgrid/manager.h>
#include <wx/propgrid/propgrid.h>
#include <wx/propgrid/props.h>
#include <wx/sizer.h>
#include <wx/spinbutt.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

using namespace slideimport;


// ---------------------------------------------------------------- progress dialog

CSlideImportStatusBar::CSlideImportStatusBar(wxWindow* owner, const wxString& stepText, int total)
    : COwnerPlaced(owner, wxID_ANY, Str(IDS_IMPORT_SLIDES), wxDefaultPosition, wxDefaultSize, wxCAPTION),
      m_stepText(stepText)
{
    m_step_text = new wxStaticText(this, IDC_STEP_TEXT, stepText);
    m_gauge = new wxGauge(this, IDC_PROGRESS, 100, wxDefaultPosition, FromDIP(wxSize(300, -1)));
    m_percent = new wxStaticText(this, IDC_PERCENT, "0");
    auto* sign = new wxStaticText(this, IDC_PERCENT_SIGN, "%");
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(m_gauge, wxSizerFlags(1).Center());
    row->Add(m_percent, wxSizerFlags().Center().Border(wxLEFT, 6));
    row->Add(sign, wxSizerFlags().Center());
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(m_step_text, wxSizerFlags().Expand().Border());
    top->Add(row, wxSizerFlags().Expand().Border());
    SetSizerAndFit(top);
    // Replaces the provisional range of 100. It has to come before UpdateProgress, which works out
    // the percentage from the total.
    SetRange(total);
    UpdateProgress();
}

void CSlideImportStatusBar::SetRange(int total)
{
    m_total = total;
    // The gauge gets a range of at least 1, while m_total may stay 0 for a presentation without
    // slides and then shows 0 percent. The step is left as it is, so callers set it before the
    // next UpdateProgress.
    m_gauge->SetRange(std::max(total, 1));
    m_gauge->SetValue(0);
}

void CSlideImportStatusBar::UpdateProgress()
{
    m_step_text->SetLabel(m_stepText);
    m_percent->SetLabel(GetPercentText());
    // Clamped so that a step beyond the total stays within the gauge. Step 3 of 4 sets the gauge
    // to 3 and the text to 75.
    m_gauge->SetValue(std::clamp(m_step, 0, std::max(m_total, 1)));
    // Paints at once: the loops that report progress do not return to the event loop between
    // steps.
    Update();
}

wxString CSlideImportStatusBar::GetPercentText() const
{
    return wxString::Format("%d", SlideProgressPercent(m_step, m_total));
}

// ---------------------------------------------------------------- frame

SlideImport::SlideImport(wxWindow* parent, const wxString& sourcePath)
    : COwnerPlaced(parent, IDD, Str(IDS_IMPORT_SLIDES), wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      m_sourcePath(sourcePath)
{
    // An empty window that the sizer lays out in place of the pages. The pages are not in the
    // sizer and get this window's rectangle by hand; it is disabled so that it takes no input.
    m_placeholder = new wxWindow(this, IDC_PLACEHOLDER, wxDefaultPosition, FromDIP(wxSize(780, 560)));
    m_placeholder->Disable();
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(m_placeholder, wxSizerFlags(1).Expand());
    SetSizerAndFit(top);
    Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
        event.Skip();
        // Deferred until the skipped event has let the sizer place the placeholder; its rectangle
        // would still be the old one here.
        CallAfter([this] {
            if (CSlideImportPage* page = GetPage(m_current))
                page->SetSize(m_placeholder->GetRect());
        });
    });
    // Enter on the frame itself acts as the current page's default button.
    Bind(wxEVT_BUTTON, [this](wxCommandEvent& event) {
        if (event.GetEventObject() == this)
            if (CSlideImportPage* page = GetPage(m_current))
                if (wxButton* ok = DefaultButtonOf(page)) {
                    // The press is sent to the button itself, so that the handlers the page has
                    // bound to it run.
                    wxCommandEvent press(wxEVT_BUTTON, 1);
                    press.SetEventObject(ok);
                    ok->ProcessWindowEvent(press);
                    return;
                }
        event.Skip();
    }, wxID_OK);
    // Closing goes through Finish, which works for a modal and a modeless frame. It does not
    // destroy the window; whoever created it does.
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { Finish(wxID_CANCEL); });
}

SlideImport::~SlideImport() = default;

void SlideImport::CreateTitleFont()
{
    m_titleFont = wxFont(wxFontInfo(FromDIP(16)).Family(wxFONTFAMILY_SWISS).FaceName("Arial").Bold());
    // wxFontInfo takes its size in points; this sets the height in pixels instead.
    m_titleFont.SetPixelSize(wxSize(0, FromDIP(16)));
}

void SlideImport::Init()
{
    CreateTitleFont();
    // The order fixes the page indexes: slides 0, song data 1, lyrics 2, result 3. The last one
    // must stay equal to kResultPage.
    AddPage([this](wxWindow*) { return new CSlideGraphicDialog(this); });
    AddPage([this](wxWindow*) { return new CSlideTextDialog(this); });
    AddPage([this](wxWindow*) { return new SlideLyricDialog(this); });
    AddPage([this](wxWindow* parent) {
        // The outcome is passed as a function, so it is read from the state when the result page
        // asks for it and not when the page is built.
        auto* result = new CResultDialog(parent, [] {
            const SlideImportState& state = TheSlideImportState();
            return SlideImportOutcome{state.CheckedCount, state.ResultMessage};
        });
        // Its heading is a page caption like the others'.
        if (wxWindow* caption = result->FindWindow(CResultDialog::IDC_RESULT_LABEL); caption && m_titleFont.IsOk())
            caption->SetFont(m_titleFont);
        return result;
    });
    ShowPage(0);
    // "Select Slides" needs more room than the frame's first size with some themes: the
    // frame grows to it (within the screen) before it is shown, so that nothing of the
    // page is cut off at the bottom.
    if (CSlideImportPage* page = GetPage(0)) {
        const wxSize have = m_placeholder->GetSize();
        // Grows each side separately and shrinks none: with 780 x 560 available and a page that
        // wants 700 x 620, the result is 780 x 620.
        wxSize need(std::max(page->GetBestSize().x, have.x), std::max(page->GetBestSize().y, have.y));
        if (need != have) {
            const wxRect screen = wxDisplay(this).GetClientArea();
            // What the frame needs around the placeholder, such as title bar and borders. It is
            // taken off the screen size so that the whole frame fits.
            const wxSize chrome = GetSize() - have;
            need.DecTo(screen.GetSize() - chrome);
            // The minimum size has to be set first, since SetSizeHints works out the frame's size
            // from it.
            m_placeholder->SetMinSize(need);
            GetSizer()->SetSizeHints(this);
            Layout();
            // The sizer does not know the page, so the page follows the placeholder by hand.
            page->SetSize(m_placeholder->GetRect());
        }
    }
}

CSlideImportPage* SlideImport::GetPage(int index) const
{
    // Null stands both for an index out of range and for a page that has not been built yet, so
    // callers have to test the result.
    return index >= 0 && index < int(m_pages.size()) ? m_pages[size_t(index)] : nullptr;
}

void SlideImport::ShowPage(int index)
{
    if (index < 0 || index >= int(m_factories.size()))
        throw std::invalid_argument("slide import page index");
    if (CSlideImportPage* current = GetPage(m_current))
        current->Hide();
    // A reference into the list, so that the assignment below stores the new page. A page is built
    // once and then kept, which is why going back finds its fields as they were left.
    CSlideImportPage*& page = m_pages[size_t(index)];
    if (!page) {
        page = m_factories[size_t(index)](this);
        // Pages do not switch each other: they report a code or a step, and the frame decides
        // which page follows.
        page->SetNavigator([this](int code) { Navigate(code); });
        page->SetBackNavigator([this](int step) { ShowPageForStep(step); });
    }
    page->SetSize(m_placeholder->GetRect());
    page->Show();
    page->Raise();
    // Enter presses the shown page's button 1: a hidden page's button must never be the
    // default, or Enter on another page would run it.
    if (wxButton* button = DefaultButtonOf(page))
        button->SetDefault();
    else
        SetDefaultItem(nullptr);
    // Updated before OnActivatePage, so that a page which navigates from there starts from the
    // right index.
    m_current = index;
    page->SetFocus();
    page->OnActivatePage();
}

void SlideImport::Restart()
{
    // A page may not exist yet: a graphic import goes from the first page straight to the result.
    // The presentation stays loaded and its slides are merely unchecked, ready for another import.
    if (CSlideTextDialog* text = GetTextPage())
        text->ClearFields();
    if (SlideLyricDialog* lyric = GetLyricPage())
        lyric->Restore();
    if (CSlideGraphicDialog* graphic = GetGraphicPage())
        graphic->UncheckAll();
    ShowPage(0);
}

void SlideImport::Navigate(int code)
{
    // On the result page the code does not matter; its button starts another round.
    if (m_current == kResultPage) {
        Restart();
        return;
    }
    // Code 2 goes one page on. Codes 0 (graphic cues made) and 1 (text cues made) jump to the
    // result page, past the song pages, provided the wizard has one.
    if (code == 2 && m_current + 1 < GetPageCount())
        ShowPage(m_current + 1);
    else if ((code == 0 || code == 1) && GetPageCount() > kResultPage)
        ShowPage(kResultPage);
}

void SlideImport::ShowPageForStep(int step)
{
    // Step 2 is one page back; other values lead to the first page.
    if (step == 2) {
        if (m_current > 0)
            ShowPage(m_current - 1);
        return;
    }
    ShowPage(0);
}

void SlideImport::Finish(int code)
{
    // EndModal may be called just for a modal dialog, so a modeless frame is hidden instead. The
    // return code is set in both cases, for a runner that does not use ShowModal.
    if (IsModal())
        EndModal(code);
    else
        Hide();
    SetReturnCode(code);
}

template <class Page>
Page* SlideImport::FindPage() const
{
    // Searched by type because the index differs between wizards: the song data page is 1 in the
    // slide import and 0 in the lyric import. Pages not built yet are null and fail the cast.
    for (CSlideImportPage* page : m_pages)
        if (auto* found = dynamic_cast<Page*>(page))
            return found;
    return nullptr;
}

CSlideGraphicDialog* SlideImport::GetGraphicPage() const
{
    return FindPage<CSlideGraphicDialog>();
}

CSlideTextDialog* SlideImport::GetTextPage() const
{
    return FindPage<CSlideTextDialog>();
}

SlideLyricDialog* SlideImport::GetLyricPage() const
{
    return FindPage<SlideLyricDialog>();
}

CLyricImport::CLyricImport(wxWindow* parent) : SlideImport(parent, wxString())
{
    m_slideMode = false;
    SetTitle(Str(IDS_IMPORT_SONG));
}

void CLyricImport::Init()
{
    // Init is virtual and is called after construction; called from the constructor, it would not
    // reach the version of a derived wizard such as CPCOImport.
    CreateTitleFont();
    AddPage([this](wxWindow*) { return new CSlideTextDialog(this); });
    AddPage([this](wxWindow*) { return new SlideLyricDialog(this); });
    TheSlideImportState().SongMode = true;
    ShowPage(0);
}

void CLyricImport::Navigate(int code)
{
    // Page 1, the lyrics, is the last page here, so going on from it ends the wizard with OK.
    // RunPCOImport takes a song as added for no other result. From page 0 the base class moves on
    // as usual.
    if (code == 2 && m_current == 1) {
        Finish(wxID_OK);
        TheSlideImportState().LyricText.clear();
        TheSlideImportState().SongMode = false;
        return;
    }
    SlideImport::Navigate(code);
}

// ---------------------------------------------------------------- Select Slides

CSlideGraphicDialog::CSlideGraphicDialog(SlideImport* wizard) : CSlideImportPage(wizard, IDD), m_wizard(wizard)
{
    const wxFont& font = wizard->GetTitleFont();
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(Caption(this, IDC_CAPTION, IDS_SELECT_SLIDES, font), wxSizerFlags().Border());

    m_source = new wxTextCtrl(this, IDC_SOURCE, wxString(), wxDefaultPosition, wxDefaultSize, wxTE_READONLY);
    auto* browseFile = new wxButton(this, IDC_BROWSE_FILE, "...", wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);
    browseFile->SetToolTip(Str(IDS_BROWSE_FILE));
    auto* sourceRow = new wxBoxSizer(wxHORIZONTAL);
    sourceRow->Add(m_source, wxSizerFlags(1).Center());
    sourceRow->Add(browseFile, wxSizerFlags().Border(wxLEFT, 4));
    top->Add(sourceRow, wxSizerFlags().Expand().Border(wxLEFT | wxRIGHT));

    m_slides = new CTabCheckListBox(this, IDC_SLIDES, wxDefaultPosition, FromDIP(wxSize(190, 300)));
    m_checkAll = new wxButton(this, IDC_CHECK_ALL, Str(IDS_CHECK_ALL));
    m_uncheckAll = new wxButton(this, IDC_UNCHECK_ALL, Str(IDS_UNCHECK_ALL));
    auto* left = new wxBoxSizer(wxVERTICAL);
    left->Add(m_slides, wxSizerFlags(1).Expand());
    auto* checkRow = new wxBoxSizer(wxHORIZONTAL);
    checkRow->Add(m_checkAll, wxSizerFlags().Border(wxRIGHT, 4));
    checkRow->Add(m_uncheckAll);
    left->Add(checkRow, wxSizerFlags().Border(wxTOP, 4));

    m_preview = new wxStaticBitmap(this, IDC_PREVIEW, wxBitmap(), wxDefaultPosition, FromDIP(wxSize(320, 240)));
    m_first = new wxButton(this, IDC_FIRST, "|<", wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);
    m_previous = new wxButton(this, IDC_PREVIOUS, "<", wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);
    m_nextSlide = new wxButton(this, IDC_NEXT_SLIDE, ">", wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);
    m_last = new wxButton(this, IDC_LAST, ">|", wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);
    m_first->SetToolTip(Str(IDS_FIRST_SLIDE));
    m_previous->SetToolTip(Str(IDS_PREVIOUS_SLIDE));
    m_nextSlide->SetToolTip(Str(IDS_NEXT_SLIDE));
    m_last->SetToolTip(Str(IDS_LAST_SLIDE));
    auto* navRow = new wxBoxSizer(wxHORIZONTAL);
    for (wxButton* button : {m_first, m_previous, m_nextSlide, m_last})
        navRow->Add(button, wxSizerFlags().Border(wxRIGHT, 2));

    m_cueTypeLabel = new wxStaticText(this, IDC_CUE_TYPE_LABEL, Str(IDS_CUE_TYPE));
    m_cueType = new wxChoice(this, IDC_CUE_TYPE);
    // The list position serves as the cue type and as the index into m_samples, so the order has
    // to match kGraphic, kText and kLyric.
    for (unsigned id : {IDS_GRAPHIC, IDS_TEXT, IDS_LYRIC})
        m_cueType->Append(Str(id));
    m_paginationLabel = new wxStaticText(this, IDC_PAGINATION_LABEL, Str(IDS_PAGINATION));
    m_pagination = new wxChoice(this, IDC_PAGINATION);
    // Position 0 makes a cue per slide, position 1 a single cue; OnNext tests for 1.
    m_pagination->Append(Str(IDS_CUE_PER_SLIDE));
    m_pagination->Append(Str(IDS_SINGLE_CUE));
    m_backgrounds = new wxCheckBox(this, IDC_BACKGROUNDS, Str(IDS_CONVERT_BACKGROUNDS));
    auto* options = new wxFlexGridSizer(2, 4, 6);
    options->Add(m_cueTypeLabel, wxSizerFlags().CenterVertical());
    options->Add(m_cueType);
    options->Add(m_paginationLabel, wxSizerFlags().CenterVertical());
    options->Add(m_pagination);

    auto* folderNote = new wxStaticText(this, IDC_FOLDER_NOTE, Str(IDS_FOLDER_NOTE));
    auto* folderLabel = new wxStaticText(this, IDC_FOLDER_NAME_LABEL, Str(IDS_FOLDER_NAME));
    m_folderEdit = new wxTextCtrl(this, IDC_FOLDER_NAME);
    auto* placeLabel = new wxStaticText(this, IDC_PLACE_LABEL, Str(IDS_PLACE));
    m_placeEdit = new wxTextCtrl(this, IDC_PLACE, wxString(), wxDefaultPosition, wxDefaultSize, wxTE_READONLY);
    auto* browseFolder = new wxButton(this, IDC_BROWSE_FOLDER, "...", wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);
    browseFolder->SetToolTip(Str(IDS_BROWSE_FOLDER));
    // UpdateCueTypeControls shows and hides these together, so a new control of the folder block
    // belongs in this list.
    m_folderControls = {folderNote, folderLabel, m_folderEdit, placeLabel, m_placeEdit, browseFolder};
    auto* placeRow = new wxBoxSizer(wxHORIZONTAL);
    placeRow->Add(m_placeEdit, wxSizerFlags(1));
    placeRow->Add(browseFolder, wxSizerFlags().Border(wxLEFT, 4));

    auto* galleryPlace = new wxWindow(this, IDC_GALLERY, wxDefaultPosition, FromDIP(wxSize(240, 90)));
    auto* right = new wxBoxSizer(wxVERTICAL);
    right->Add(m_preview, wxSizerFlags().Center());
    right->Add(navRow, wxSizerFlags().Center().Border(wxTOP | wxBOTTOM, 4));
    right->Add(options, wxSizerFlags().Border(wxBOTTOM, 4));
    right->Add(m_backgrounds, wxSizerFlags().Border(wxBOTTOM, 4));
    right->Add(folderNote);
    right->Add(folderLabel, wxSizerFlags().Border(wxTOP, 4));
    right->Add(m_folderEdit, wxSizerFlags().Expand());
    right->Add(placeLabel, wxSizerFlags().Border(wxTOP, 4));
    right->Add(placeRow, wxSizerFlags().Expand());
    right->Add(galleryPlace, wxSizerFlags().Expand().Border(wxTOP, 4));

    auto* body = new wxBoxSizer(wxHORIZONTAL);
    body->Add(left, wxSizerFlags().Expand().Border());
    body->Add(right, wxSizerFlags(1).Expand().Border());
    top->Add(body, wxSizerFlags(1).Expand());
    // Read while the page is built: whoever wants song mode has to set it before the wizard shows
    // its first page.
    const bool songMode = TheSlideImportState().SongMode;
    top->Add(ButtonRow(this, IDC_HELP, IDC_BACK, m_next, Str(songMode ? IDS_NEXT : IDS_IMPORT)),
             wxSizerFlags().Expand().Border());
    SetSizer(top);
    FindWindow(IDC_BACK)->Disable();

    // The picture folder: the user data's "GraphicFiles", a "New Folder" in it.
    if (GetSlideImportHooks().graphicFilesFolder)
        m_placeFolder = GetSlideImportHooks().graphicFilesFolder();
    // Covers both a missing hook and a hook that returns no folder.
    if (m_placeFolder.empty())
        m_placeFolder = wxGetHomeDir();
    m_folderName = "New Folder";

    // One sample item per cue type. The gallery works on the sample of the current type, and
    // TemplateOf later reads the chosen template name from it.
    m_samples[kGraphic] = CreateItemByCueType(CueTypeImage, true);
    m_samples[kText] = CreateItemByCueType(CueTypeText, true);
    m_samples[kLyric] = CreateItemByCueType(CueTypeLyric, true);
    m_gallery = CChildTemplateDialog::ShowForItem(IDC_GALLERY, this, m_samples[kGraphic].get());
    if (m_gallery) {
        if (wxWindow* name = m_gallery->FindWindow(1073))
            name->Hide();
        // The gallery takes its placeholder's place in the layout: placed by the
        // placeholder's position before the page had its size, it would sit over the caption.
        GetSizer()->Replace(galleryPlace, m_gallery, true);
    }
    // A template picked in the gallery goes onto the sample without the question.
    m_savedTemplateWarningOff = ApplyTemplateWarningSwitch();
    ApplyTemplateWarningSwitch() = 1;

    if (songMode) {
        // With lyrics as the fixed type, OnNext takes neither of the branches that make cues.
        m_cueType->SetSelection(kLyric);
        m_cueType->Disable();
        m_cueTypeLabel->Disable();
        m_backgrounds->Enable();
    } else {
        m_cueType->SetSelection(kGraphic);
    }
    m_pagination->SetSelection(0);

    // The preview is drawn at its own size: again when the page's layout gives it its
    // size, which a presentation loaded with the page has not had yet.
    m_preview->Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
        event.Skip();
        // Comparing with the size last drawn keeps size events that change nothing from rendering
        // the slide again.
        if (m_loaded && m_preview->GetClientSize() != m_previewSize)
            ShowPreview();
    });
    m_slides->Bind(wxEVT_CHECKLISTBOX, [this](wxCommandEvent&) { UpdateCounts(); });
    m_slides->Bind(wxEVT_LISTBOX, [this](wxCommandEvent&) {
        if (m_loaded)
            ShowPreview();
    });
    m_checkAll->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { CheckAll(); });
    m_uncheckAll->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { UncheckAll(); });
    m_first->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { SelectSlide(0); });
    // With nothing selected GetSelection gives -1: "<" then asks for -2, which SelectSlide
    // ignores, while ">" asks for 0, the first slide.
    m_previous->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { SelectSlide(m_slides->GetSelection() - 1); });
    m_nextSlide->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { SelectSlide(m_slides->GetSelection() + 1); });
    m_last->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { SelectSlide(m_slides->GetSlideCount() - 1); });
    m_cueType->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { UpdateCueTypeControls(); });
    m_backgrounds->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { UpdateCueTypeControls(); });
    // Typing updates the member, so the name survives while the field is hidden. ChangeValue
    // raises no text event, which is why SetFolderName sets the member itself.
    m_folderEdit->Bind(wxEVT_TEXT, [this](wxCommandEvent&) { m_folderName = m_folderEdit->GetValue(); });
    browseFile->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        wxString path;
        if (PickPresentationFile(this, path))
            LoadPresentation(path);
    });
    browseFolder->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        wxDirDialog dialog(this, Str(IDS_CHOOSE_FOLDER), m_placeFolder, wxDD_DEFAULT_STYLE | wxDD_DIR_MUST_EXIST);
        if (dialog.ShowModal() == wxID_OK)
            SetPlaceFolder(dialog.GetPath());
    });
    m_next->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnNext(); });
    // Enter anywhere on the page is "Next >", also while nothing is checked: the page
    // then says so, where the disabled button would take no key.
    Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& event) {
        const int key = event.GetKeyCode();
        // The event is not skipped after OnNext; otherwise the same key could also press the
        // default button and start the import twice.
        if ((key == WXK_RETURN || key == WXK_NUMPAD_ENTER) && !event.HasAnyModifiers() && IsShown()) {
            OnNext();
            return;
        }
        event.Skip();
    });
    FindWindow(IDC_HELP)->Bind(wxEVT_BUTTON, [](wxCommandEvent&) { ShowHelp(kHelpSlides); });
    FindWindow(IDC_CANCEL)->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        // Closed explicitly, because Finish does not destroy the page that owns the presentation.
        m_presentation.Close();
        m_wizard->Finish(wxID_CANCEL);
    });

    UpdateCueTypeControls();
    UncheckAll();
    if (!wizard->GetSourcePath().empty())
        LoadPresentation(wizard->GetSourcePath());
    // Comes last, since UncheckAll has moved the focus to "Check All".
    m_slides->SetFocus();
}

CSlideGraphicDialog::~CSlideGraphicDialog()
{
    // The samples are members and go with this destructor, while child windows are destroyed later
    // by the base class. The gallery has to let go of its item first.
    if (m_gallery)
        m_gallery->SetItem(nullptr);
    ApplyTemplateWarningSwitch() = m_savedTemplateWarningOff;
}

bool CSlideGraphicDialog::LoadPresentation(const wxString& path)
{
    if (FindOfficeProgram().empty()) {
        // Without LibreOffice no presentation can be read: the wizard closes.
        ShowMessageBoxId(IDS_NO_OFFICE, MB_ICONERROR);
        // This can run inside the page's constructor, before the wizard is shown. The call is
        // deferred until events are handled, so that Finish meets a wizard that is running.
        m_wizard->CallAfter([wizard = m_wizard] { wizard->Finish(wxID_CANCEL); });
        return false;
    }
    CSlideImportStatusBar progress(this, Str(IDS_OPENING), 1);
    progress.Show();
    progress.Update();
    std::string error;
    bool opened;
    {
        // The block ends the busy cursor before a message box may appear.
        wxBusyCursor wait;
        opened = m_presentation.Open(path, [&progress] {
            // Keeps the progress window painted while LibreOffice works; wxSafeYield disables
            // input to the other windows meanwhile. Returning true means that the conversion is
            // not cancelled from here.
            wxSafeYield(&progress, true);
            return true;
        }, error);
    }
    if (!opened) {
        progress.Hide();
        if (m_presentation.TemporaryFilesFailed()) {
            // Nothing can be read without the private folder: the wizard closes.
            ShowMessageBoxId(IDS_TEMP_FILES, MB_OK);
            m_wizard->CallAfter([wizard = m_wizard] { wizard->Finish(wxID_CANCEL); });
            return false;
        }
        ShowMessageBoxId(IDS_INVALID_OPENING, MB_OK);
        // The failed Open closed the presentation that was open: the list keeps its slides
        // only when it can be read again, else the list would stand for nothing.
        if (m_loaded) {
            const wxString previous = TheSlideImportState().SourcePath;
            bool reopened = false;
            // The same path has just failed, so it is not tried a second time.
            if (!previous.empty() && previous != path) {
                wxBusyCursor wait;
                std::string again;
                reopened = m_presentation.Open(previous, {}, again);
            }
            if (!reopened)
                ForgetPresentation();
        }
        return false;
    }
    // Written after the successful Open, so a failed attempt leaves the source path of the earlier
    // presentation for reopening it.
    SlideImportState& state = TheSlideImportState();
    state.SlideCount = m_presentation.GetSlideCount();
    state.SourcePath = path;
    // The name without folder and extension: "Hymns.pptx" gives "Hymns". It becomes both the
    // proposed folder name and the start of the picture file names.
    m_baseName = wxFileName(path).GetName();
    state.BaseName = m_baseName;
    SetFolderName(m_baseName);

    m_slides->Freeze();
    m_slides->ClearSlides();
    // Set before the selection is made below, since ShowPreview draws nothing without it.
    m_loaded = true;
    progress.SetRange(state.SlideCount);
    for (int n = 1; n <= state.SlideCount; ++n) {
        CRgbaPicture picture;
        // A slide that does not render gets an empty picture.
        m_presentation.RenderSlide(n, kSlideThumbWidth, kSlideThumbHeight, picture);
        // Added even when the picture is empty: list entry i has to stand for slide i + 1, and a
        // missing entry would shift those after it.
        m_slides->AddSlide(ToBitmap(picture));
        progress.SetStep(n);
        progress.UpdateProgress();
    }
    if (state.SlideCount > 0)
        m_slides->SetSelection(0);
    m_slides->Thaw();
    m_slides->Refresh();
    progress.Hide();

    UpdateCounts();
    ShowPreview();
    UpdateCueTypeControls();
    m_source->ChangeValue(path);
    m_source->SetToolTip(path.Left(79));
    return true;
}

void CSlideGraphicDialog::ForgetPresentation()
{
    // Brings the list, the source field and the shared state back to "nothing loaded" together.
    // UpdateCounts then sets the checked count to 0 and disables the next button, and ShowPreview
    // blanks the picture.
    m_presentation.Close();
    m_loaded = false;
    TheSlideImportState().SlideCount = 0;
    TheSlideImportState().SourcePath.clear();
    m_slides->ClearSlides();
    m_source->ChangeValue(wxString());
    m_source->UnsetToolTip();
    UpdateCounts();
    ShowPreview();
    UpdateCueTypeControls();
}

void CSlideGraphicDialog::ShowPreview()
{
    // Without a selection (-1) the first slide is shown.
    const int selection = std::max(m_slides->GetSelection(), 0);
    const wxSize size = m_preview->GetClientSize();
    // Noted even if rendering fails below, so that the size handler does not retry at the same
    // size.
    m_previewSize = size;
    CRgbaPicture picture;
    if (m_loaded && m_presentation.RenderSlide(selection + 1, size.x, size.y, picture))
        m_preview->SetBitmap(ToBitmap(picture));
    else
        m_preview->SetBitmap(wxBitmap());
    const int count = m_slides->GetSlideCount();
    // With five slides and index 4 selected, the two forward buttons are off. For an empty list
    // the count - 1 is -1, so all four are off.
    m_first->Enable(selection >= 1);
    m_previous->Enable(selection >= 1);
    m_nextSlide->Enable(selection < count - 1);
    m_last->Enable(selection < count - 1);
}

void CSlideGraphicDialog::SelectSlide(int index)
{
    // The navigation buttons pass indexes unchecked and rely on this test.
    if (!m_loaded || index < 0 || index >= m_slides->GetSlideCount())
        return;
    m_slides->SetSelection(index);
    ShowPreview();
}

bool CSlideGraphicDialog::IsChecked(int index) const
{
    return m_slides->IsChecked(index);
}

void CSlideGraphicDialog::SetChecked(int index, bool check)
{
    m_slides->Check(index, check);
    UpdateCounts();
}

void CSlideGraphicDialog::UpdateCounts()
{
    // Must run after each change of a check mark, because the shared count and three buttons
    // depend on it. For an empty list all three are disabled, as 0 < 0 is false.
    int checked = 0;
    for (int i = 0; i < m_slides->GetSlideCount(); ++i)
        checked += IsChecked(i) ? 1 : 0;
    TheSlideImportState().CheckedCount = checked;
    m_uncheckAll->Enable(checked > 0);
    m_next->Enable(checked >= 1);
    m_checkAll->Enable(checked < m_slides->GetSlideCount());
}

void CSlideGraphicDialog::CheckAll()
{
    for (int i = 0; i < m_slides->GetSlideCount(); ++i)
        m_slides->Check(i, true);
    UpdateCounts();
    // UpdateCounts has just disabled "Check All", so the focus moves to the button that still
    // works.
    m_uncheckAll->SetFocus();
}

void CSlideGraphicDialog::UncheckAll()
{
    for (int i = 0; i < m_slides->GetSlideCount(); ++i)
        m_slides->Check(i, false);
    UpdateCounts();
    // The counterpart to CheckAll: with no slide checked, "Uncheck All" is the disabled one.
    m_checkAll->SetFocus();
}

int CSlideGraphicDialog::GetCueType() const
{
    // A missing selection (-1) counts as position 0, since callers use the result as an index into
    // m_samples.
    return std::max(m_cueType->GetSelection(), 0);
}

void CSlideGraphicDialog::SetCueType(int type)
{
    m_cueType->SetSelection(type);
    UpdateCueTypeControls();
}

void CSlideGraphicDialog::SetPagination(bool singleCue)
{
    m_pagination->SetSelection(singleCue ? 1 : 0);
}

void CSlideGraphicDialog::SetConvertBackgrounds(bool on)
{
    m_backgrounds->SetValue(on);
    UpdateCueTypeControls();
}

void CSlideGraphicDialog::SetFolderName(const wxString& name)
{
    m_folderName = name;
    m_folderEdit->ChangeValue(name);
}

void CSlideGraphicDialog::SetPlaceFolder(const wxString& folder)
{
    m_placeFolder = folder;
    m_placeEdit->ChangeValue(folder);
    m_placeEdit->SetToolTip(folder.Left(79));
}

void CSlideGraphicDialog::UpdateCueTypeControls()
{
    const int type = GetCueType();
    m_pagination->Show(type == kText);
    m_paginationLabel->Show(type == kText);
    m_backgrounds->Show(type == kText || type == kLyric);
    m_next->SetLabel(Str(type == kLyric ? IDS_NEXT : IDS_IMPORT));
    // The same condition decides in OnNext whether a folder is made, so the two have to change
    // together.
    const bool folders = type == kGraphic || m_backgrounds->GetValue();
    for (wxWindow* control : m_folderControls)
        control->Show(folders);
    if (folders) {
        // Refilled from the members, which hold the values while the fields are hidden.
        m_folderEdit->ChangeValue(m_folderName);
        m_placeEdit->ChangeValue(m_placeFolder);
        m_placeEdit->SetToolTip(m_placeFolder.Left(79));
    }
    if (m_gallery) {
        // Each cue type has its own sample, so a template chosen for text cues is still there
        // after a switch to graphic cues and back.
        m_gallery->SetItem(m_samples[size_t(type)].get());
        m_gallery->RefillForCueType(m_samples[size_t(type)]->GetCueType());
    }
    // Showing and hiding controls does not move the others by itself.
    Layout();
}

wxString CSlideGraphicDialog::TemplateOf(int cueType) const
{
    return m_samples[size_t(cueType)] ? m_samples[size_t(cueType)]->Template : wxString();
}

bool CSlideGraphicDialog::MakeFolder(wxString& folder)
{
    wxString name;
    const bool named = CleanFolderName(m_folderEdit->GetValue(), name);
    // Built before the test, so that the message can name the folder. The slash at the end is
    // needed because MakeSlidePictures appends the file name directly: "Hymns/" and "Hymns" give
    // "Hymns/Hymns" as the base.
    folder = Paths::Join(m_placeFolder, name) + "/";
    // With wxPATH_MKDIR_FULL missing parent folders are made as well, and an existing folder is no
    // error: a repeated import goes into the same one.
    if (!named || !wxFileName::Mkdir(folder, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL)) {
        ShowMessageBox(Str(IDS_UNABLE_TO_CREATE_FOLDER) + folder, MB_ICONERROR);
        return false;
    }
    return true;
}

wxString CSlideGraphicDialog::MakeSlidePictures(int kind, const wxString& folder, CSlideImportStatusBar* progress)
{
    SlideImportState& state = TheSlideImportState();
    const int count = m_slides->GetSlideCount();
    // The common background comes without a progress window, as it is a single picture.
    if (progress && kind != kCommonBackgroundKind) {
        progress->SetStepText(Str(IDS_GETTING_BACKGROUNDS));
        progress->SetRange(count);
        progress->SetStep(0);
        progress->UpdateProgress();
    }
    const wxString base = folder + state.BaseName;
    // File names carry the slide's own number, not a running one: with slides 1 and 3 checked
    // there are pictures for 1 and 3. The conversion gets the returned base name and the check
    // marks to match them.
    for (int n = 1; n <= count; ++n) {
        if (IsChecked(n - 1)) {
            const wxString file = MakeSlideImageName(base, n, kind);
            // A slide that does not render gets no picture; the import goes on, and the
            // song is not pointed at a picture that was never written.
            const bool saved = m_presentation.SavePicture(n, kind, file, [progress] {
                if (progress)
                    wxSafeYield(progress, true);
                return true;
            });
            if (kind == kCommonBackgroundKind) {
                if (saved)
                    state.CommonBackgroundPath = file;
                // The first checked slide supplies the common background. The loop ends there even
                // when its picture could not be saved, and the path then stays empty.
                break;
            }
        }
        if (progress) {
            // Unchecked slides count as steps too, because the range is the number of slides.
            progress->SetStep(n);
            progress->UpdateProgress();
        }
    }
    return base;
}

bool CSlideGraphicDialog::RunJob(int command, SlideConversionJob& job, CSlideImportStatusBar& progress)
{
    // Both callbacks refer to the caller's progress window, so they may be called just while that
    // window exists; the conversion has to finish within ConvertCues.
    job.setStatus = [&progress](const wxString& text, int total) {
        progress.SetStepText(text);
        progress.SetRange(total);
        progress.SetStep(0);
        progress.UpdateProgress();
    };
    job.step = [&progress](int step) {
        progress.SetStep(step);
        progress.UpdateProgress();
    };
    return ConvertCues(command, job);
}

void CSlideGraphicDialog::OnNext()
{
    SlideImportState& state = TheSlideImportState();
    // Counted again because Enter calls this method directly, even while the next button is
    // disabled.
    UpdateCounts();
    if (state.CheckedCount == 0) {
        ShowMessageBox(Str(IDS_NO_SELECTED_SLIDES), MB_OK);
        return;
    }
    if (!m_loaded)
        return;
    const int type = GetCueType();
    const int count = m_slides->GetSlideCount();
    wxString folder;
    // The folder is made before the conversion starts. If that fails, MakeFolder has already shown
    // its message and the page stays as it is.
    if ((type == kGraphic || m_backgrounds->GetValue()) && !MakeFolder(folder))
        return;
    wxBusyCursor wait;
    if (type == kGraphic) {
        CSlideImportStatusBar progress(this, Str(IDS_GETTING_BACKGROUNDS), count);
        progress.Show();
        SlideConversionJob job;
        job.Kind = 0;
        job.SlideCount = count;
        job.TemplateName = TemplateOf(kGraphic);
        job.PicturesBase = MakeSlidePictures(kSlidePictureKind, folder, &progress);
        // One entry for each slide, 1 or 0, so that entry i belongs to slide i + 1.
        for (int i = 0; i < count; ++i)
            job.Checked.push_back(IsChecked(i) ? 1 : 0);
        const bool converted = RunJob(kInsertGraphicCueCommand, job, progress);
        progress.Hide();
        if (!converted) {
            ShowMessageBoxId(IDS_CUES_NOT_ADDED, MB_ICONERROR);
            // The page stays open with its settings, so the user can try again; pictures already
            // written remain in the folder.
            return;
        }
        state.ResultMessage = GraphicResultMessage(state.CheckedCount);
        Navigate(0);
        return;
    }
    if (type == kText) {
        CSlideImportStatusBar progress(this, Str(IDS_GETTING_TEXT), count);
        progress.Show();
        SlideConversionJob job;
        job.Kind = 1;
        job.SlideCount = count;
        job.TemplateName = TemplateOf(kText);
        // Sized for all slides and left empty for the unchecked ones, so that its indexes match
        // those of Checked.
        job.SlideTexts.assign(size_t(count), wxString());
        for (int i = 0; i < count; ++i) {
            job.Checked.push_back(IsChecked(i) ? 1 : 0);
            if (IsChecked(i))
                job.SlideTexts[size_t(i)] = m_presentation.GetTextForTextCue(i + 1);
            progress.SetStep(i + 1);
            progress.UpdateProgress();
        }
        // The first of these pictures makes LibreOffice convert again, now without the shapes that
        // carry text.
        if (m_backgrounds->GetValue())
            job.PicturesBase = MakeSlidePictures(kSlideBackgroundKind, folder, &progress);
        const bool single = m_pagination->GetSelection() == 1;
        // Same data, different layout: -1 puts the texts on the pages of one cue instead of making
        // a cue per slide.
        if (single)
            job.Kind = -1;
        const bool converted = RunJob(kInsertTextCueCommand, job, progress);
        progress.Hide();
        if (!converted) {
            ShowMessageBoxId(IDS_CUES_NOT_ADDED, MB_ICONERROR);
            return;
        }
        state.ResultMessage = TextResultMessage(state.CheckedCount, single);
        Navigate(1);
        return;
    }
    // The state outlives a run, so a path from an earlier import would otherwise reach this song
    // when no background is made now.
    state.CommonBackgroundPath.clear();
    if (m_backgrounds->GetValue())
        MakeSlidePictures(kCommonBackgroundKind, folder, nullptr);
    state.LyricText.clear();
    for (int i = 0; i < count; ++i) {
        if (!IsChecked(i))
            continue;
        const wxString text = m_presentation.GetTextForSong(i + 1);
        // Skipped so that a slide without text adds no extra blank lines.
        if (text.empty())
            continue;
        // A blank line separates the slides: "A" and "B" become "A", an empty line, "B". Nothing
        // is put before the first text.
        if (!state.LyricText.empty())
            state.LyricText << "\r\n\r\n";
        state.LyricText << text;
    }
    state.LyricTemplateName = TemplateOf(kLyric);
    // No cue is made on this route; the song pages go on with the text, background and template
    // left in the state.
    Navigate(2);
}

// ---------------------------------------------------------------- entry points

SlideImportRunners& GetSlideImportRunners()
{
    // Both functions start out empty. One that is set takes the place of ShowModal or of the file
    // dialog, so the import can run without them.
    static SlideImportRunners runners;
    return runners;
}

namespace {

int RunWizard(SlideImport& wizard)
{
    if (GetSlideImportRunners().run)
        return GetSlideImportRunners().run(wizard);
    return wizard.ShowModal();
}

} // namespace

bool PickPresentationFile(wxWindow* owner, wxString& path)
{
    wxString patterns;
    // Gives "*.ppt;*.PPT;*.pps;*.PPS" and so on, because file patterns are case-sensitive on some
    // platforms.
    for (const char* ext : {"ppt", "pps", "pptx", "ppsx", "odp"})
        patterns << (patterns.empty() ? "" : ";") << "*." << ext << ";*." << wxString(ext).Upper();
    // The part before the bar is the label the user sees, the part after it the patterns that
    // filter the files.
    const wxString filter = Str(IDS_POWERPOINT_FILES) + " (*.ppt,*.pps,*.pptx,*.ppsx,*.odp)|" + patterns;
    wxFileDialog dialog(owner, wxFileSelectorPromptStr, wxString(), wxString(), filter,
                        wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    if (dialog.ShowModal() != wxID_OK)
        return false;
    path = dialog.GetPath();
    return true;
}

void RunSlideImport(wxWindow* parent, const wxString& path)
{
    // Tested before the file dialog, so that the user does not pick a file that cannot be read
    // anyway.
    if (FindOfficeProgram().empty()) {
        ShowMessageBoxId(IDS_NO_OFFICE, MB_ICONERROR);
        return;
    }
    wxString source = path;
    const auto& pick = GetSlideImportRunners().pickFile;
    // A given path skips the dialog. If the user cancels it, no wizard is created.
    if (source.empty() && !(pick ? pick(parent, source) : PickPresentationFile(parent, source)))
        return;
    auto* wizard = new SlideImport(parent, source);
    wizard->Init();
    RunWizard(*wizard);
    // Destroy instead of delete, so that wxWidgets can remove the window once its pending events
    // are dealt with.
    wizard->Destroy();
}

bool RunLyricImport(wxWindow* parent, const wxString& text)
{
    // False means that no wizard was opened and the shared state is untouched; the caller has to
    // pass the text on to the text importer.
    if (IsTaggedSongText(text))
        return false;
    // Set before Init, which builds the first page at once.
    TheSlideImportState().LyricText = text;
    auto* wizard = new CLyricImport(parent);
    wizard->Init();
    RunWizard(*wizard);
    wizard->Destroy();
    // CLyricImport::Navigate resets this when the wizard is completed, but a cancelled one does
    // not pass through there.
    TheSlideImportState().SongMode = false;
    return true;
}

void RunSlideImportAsLyrics(wxWindow* parent)
{
    // The "Select Slides" page reads this in its constructor and then fixes the cue type to
    // lyrics. It is reset below even when RunSlideImport returns early, so the next ordinary
    // import starts with a free choice.
    TheSlideImportState().SongMode = true;
    RunSlideImport(parent, wxString());
    TheSlideImportState().SongMode = false;
}
