#include "impex/slides/gui/SlideImportWizard.h"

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

namespace {

enum : unsigned {
    IDS_IMPORT_SLIDES = 66201, IDS_IMPORT_SONG = 66202, IDS_SELECT_SLIDES = 66203, IDS_ADD_SONG_DATA = 66204,
    IDS_ADD_LYRICS = 66205, IDS_SET_PLAY_ORDER = 66206, IDS_CHECK_ALL = 66207, IDS_UNCHECK_ALL = 66208,
    IDS_CUE_TYPE = 66209, IDS_PAGINATION = 66210, IDS_GRAPHIC = 66211, IDS_TEXT = 66212, IDS_LYRIC = 66213,
    IDS_CUE_PER_SLIDE = 66214, IDS_SINGLE_CUE = 66215, IDS_CONVERT_BACKGROUNDS = 66216, IDS_FOLDER_NOTE = 66217,
    IDS_FOLDER_NAME = 66218, IDS_PLACE = 66219, IDS_NO_SELECTED_SLIDES = 66220, IDS_UNABLE_TO_CREATE_FOLDER = 66221,
    IDS_OPENING = 66222, IDS_GETTING_TEXT = 66223, IDS_GETTING_BACKGROUNDS = 66224, IDS_ASSIGN_GROUPS = 66225,
    IDS_SONG_DATA_NOTE = 66226, IDS_OTHER = 66228, IDS_RESTORE = 66229, IDS_RESTORE_NOTE = 66230,
    IDS_INVALID_SAVING_LYRIC = 66231, IDS_BACK = 66232, IDS_CANCEL = 66233, IDS_HELP = 66234,
    IDS_FIRST_OTHER_KIND = 66235, IDS_VERSE = 66242, IDS_CONVERTED_TEXT = 66246, IDS_NO_OFFICE = 66200,
    IDS_INVALID_OPENING = 817, IDS_TEMP_FILES = 815, IDS_SELECT_TEXT = 818, IDS_NUMBER_RANGE = 57685,
    IDS_CREATE_PLAY_ORDER = 50052, IDS_TITLE_AND_ID = 57687, IDS_RECORD_EXISTS = 51731, IDS_STANZA_EXISTS = 51736,
    IDS_NEXT = 60212, IDS_IMPORT = 59510, IDS_CHOOSE_FOLDER = 50015, IDS_LYRIC_CUE = 50206, IDS_DATA = 60122,
    IDS_POWERPOINT_FILES = 51936, IDS_PASTE = 60075, IDS_ADD = 42758, IDS_DELETE = 42759, IDS_DELETE_ALL = 42760,
    IDS_BROWSE_FILE = 50186, IDS_BROWSE_FOLDER = 50187, IDS_FIRST_SLIDE = 50188, IDS_PREVIOUS_SLIDE = 50189,
    IDS_NEXT_SLIDE = 50190, IDS_LAST_SLIDE = 50191, IDS_MANAGE_GROUPS = 51741, IDS_CUES_NOT_ADDED = 70800,
};
enum : int { kHelpSlides = 68, kHelpLyricsInSlides = 80, kHelpLyricImport = 10028 };
enum : int { kPageCount = 4, kResultPage = 3 };

wxString Str(unsigned id)
{
    return LoadResString(id);
}

wxStaticText* Caption(wxWindow* parent, int id, unsigned text, const wxFont& font)
{
    auto* caption = new wxStaticText(parent, id, Str(text));
    if (font.IsOk())
        caption->SetFont(font);
    return caption;
}

// The script view's cue conversion; false when there is none or it made no cue.
bool ConvertCues(int command, const SlideConversionJob& job)
{
    const SlideImportHooks& hooks = GetSlideImportHooks();
    return hooks.convertCues && hooks.convertCues(command, job);
}

void ShowHelp(int topic)
{
    if (GetSlideImportHooks().showHelp)
        GetSlideImportHooks().showHelp(topic);
}

wxBitmap ToBitmap(const CRgbaPicture& picture)
{
    if (picture.GetWidth() <= 0 || picture.GetHeight() <= 0)
        return wxBitmap();
    wxImage image(picture.GetWidth(), picture.GetHeight(), false);
    const std::vector<uint8_t>& pixels = picture.Pixels();
    unsigned char* rgb = image.GetData();
    for (size_t i = 0, n = size_t(picture.GetWidth()) * size_t(picture.GetHeight()); i < n; ++i) {
        rgb[i * 3] = pixels[i * 4];
        rgb[i * 3 + 1] = pixels[i * 4 + 1];
        rgb[i * 3 + 2] = pixels[i * 4 + 2];
    }
    return wxBitmap(image);
}

// The page's own button 1 (Next, Import, Import More Slides), not one of a child's.
wxButton* DefaultButtonOf(wxWindow* page)
{
    for (wxWindow* child : page->GetChildren())
        if (child->GetId() == 1)
            if (auto* button = dynamic_cast<wxButton*>(child))
                return button;
    return nullptr;
}

// The bottom row of a page: Help, < Back, the page's default button (1) and Cancel.
wxSizer* ButtonRow(wxWindow* page, int helpId, int backId, wxButton*& next, const wxString& nextLabel)
{
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(new wxButton(page, helpId, Str(IDS_HELP)));
    row->AddStretchSpacer();
    row->Add(new wxButton(page, backId, Str(IDS_BACK)), wxSizerFlags().Border(wxRIGHT, 4));
    next = new wxButton(page, 1, nextLabel);
    row->Add(next, wxSizerFlags().Border(wxRIGHT, 8));
    row->Add(new wxButton(page, 2, Str(IDS_CANCEL)));
    return row;
}

// The text editor of the song data grid whose button pastes, with the tip saying so.
class CPasteButtonEditor : public wxPGTextCtrlAndButtonEditor {
public:
    wxString GetName() const override { return "PasteTextCtrlAndButton"; }
    wxPGWindowList CreateControls(wxPropertyGrid* grid, wxPGProperty* property, const wxPoint& pos,
                                  const wxSize& size) const override
    {
        wxPGWindowList controls = wxPGTextCtrlAndButtonEditor::CreateControls(grid, property, pos, size);
        if (wxWindow* button = controls.GetSecondary())
            button->SetToolTip(Str(IDS_PASTE));
        return controls;
    }
};

const wxPGEditor* PasteButtonEditor()
{
    // The grid owns registered editors for the rest of the program's life.
    static wxPGEditor* editor = wxPropertyGrid::RegisterEditorClass(new CPasteButtonEditor);
    return editor;
}

// A string item of the song data grid with its paste button.
class CPasteStringProperty : public wxStringProperty {
public:
    CPasteStringProperty(const wxString& label, const wxString& value, std::function<void()> paste)
        : wxStringProperty(label, wxPG_LABEL, value), m_paste(std::move(paste))
    {
    }
    const wxPGEditor* DoGetEditorClass() const override { return PasteButtonEditor(); }
    bool OnEvent(wxPropertyGrid* grid, wxWindow* primary, wxEvent& event) override
    {
        if (event.GetEventType() == wxEVT_BUTTON) {
            if (m_paste)
                m_paste();
            return false;
        }
        return wxStringProperty::OnEvent(grid, primary, event);
    }

private:
    std::function<void()> m_paste;
};

struct GridItem {
    int field;
    unsigned name;
    unsigned description;
};
const GridItem kBasicItems[] = {{kFieldTitle, 51810, 60178},   {kFieldCueName, 185, 60179}, {kFieldAuthor, 147, 60180},
                                {kFieldCopyright, 148, 60181}, {kFieldSongId, 60119, 60182}};
const GridItem kReferenceItems[] = {{kFieldCcli, 60120, 60183}, {kFieldPage, 60118, 60184}, {kFieldInfo, 159, 60185}};

} // namespace

// ---------------------------------------------------------------- progress dialog

CSlideImportStatusBar::CSlideImportStatusBar(wxWindow* owner, const wxString& stepText, int total)
    : wxDialog(owner, wxID_ANY, Str(IDS_IMPORT_SLIDES), wxDefaultPosition, wxDefaultSize, wxCAPTION),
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
    SetRange(total);
    UpdateProgress();
}

void CSlideImportStatusBar::SetRange(int total)
{
    m_total = total;
    m_gauge->SetRange(std::max(total, 1));
    m_gauge->SetValue(0);
}

void CSlideImportStatusBar::UpdateProgress()
{
    m_step_text->SetLabel(m_stepText);
    m_percent->SetLabel(GetPercentText());
    m_gauge->SetValue(std::clamp(m_step, 0, std::max(m_total, 1)));
    Update();
}

wxString CSlideImportStatusBar::GetPercentText() const
{
    return wxString::Format("%d", SlideProgressPercent(m_step, m_total));
}

// ---------------------------------------------------------------- frame

SlideImport::SlideImport(wxWindow* parent, const wxString& sourcePath)
    : wxDialog(parent, IDD, Str(IDS_IMPORT_SLIDES), wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      m_sourcePath(sourcePath)
{
    m_placeholder = new wxWindow(this, IDC_PLACEHOLDER, wxDefaultPosition, FromDIP(wxSize(780, 560)));
    m_placeholder->Disable();
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(m_placeholder, wxSizerFlags(1).Expand());
    SetSizerAndFit(top);
    Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
        event.Skip();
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
                    wxCommandEvent press(wxEVT_BUTTON, 1);
                    press.SetEventObject(ok);
                    ok->ProcessWindowEvent(press);
                    return;
                }
        event.Skip();
    }, wxID_OK);
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { Finish(wxID_CANCEL); });
}

SlideImport::~SlideImport() = default;

void SlideImport::CreateTitleFont()
{
    m_titleFont = wxFont(wxFontInfo(FromDIP(16)).Family(wxFONTFAMILY_SWISS).FaceName("Arial").Bold());
    m_titleFont.SetPixelSize(wxSize(0, FromDIP(16)));
}

void SlideImport::Init()
{
    CreateTitleFont();
    AddPage([this](wxWindow*) { return new CSlideGraphicDialog(this); });
    AddPage([this](wxWindow*) { return new CSlideTextDialog(this); });
    AddPage([this](wxWindow*) { return new SlideLyricDialog(this); });
    AddPage([this](wxWindow* parent) {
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
}

CSlideImportPage* SlideImport::GetPage(int index) const
{
    return index >= 0 && index < int(m_pages.size()) ? m_pages[size_t(index)] : nullptr;
}

void SlideImport::ShowPage(int index)
{
    if (index < 0 || index >= int(m_factories.size()))
        throw std::invalid_argument("slide import page index");
    if (CSlideImportPage* current = GetPage(m_current))
        current->Hide();
    CSlideImportPage*& page = m_pages[size_t(index)];
    if (!page) {
        page = m_factories[size_t(index)](this);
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
    m_current = index;
    page->SetFocus();
    page->OnActivatePage();
}

void SlideImport::Restart()
{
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
    if (m_current == kResultPage) {
        Restart();
        return;
    }
    if (code == 2 && m_current + 1 < GetPageCount())
        ShowPage(m_current + 1);
    else if ((code == 0 || code == 1) && GetPageCount() > kResultPage)
        ShowPage(kResultPage);
}

void SlideImport::ShowPageForStep(int step)
{
    if (step == 2) {
        if (m_current > 0)
            ShowPage(m_current - 1);
        return;
    }
    ShowPage(0);
}

void SlideImport::Finish(int code)
{
    if (IsModal())
        EndModal(code);
    else
        Hide();
    SetReturnCode(code);
}

template <class Page>
Page* SlideImport::FindPage() const
{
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
    CreateTitleFont();
    AddPage([this](wxWindow*) { return new CSlideTextDialog(this); });
    AddPage([this](wxWindow*) { return new SlideLyricDialog(this); });
    TheSlideImportState().SongMode = true;
    ShowPage(0);
}

void CLyricImport::Navigate(int code)
{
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
    for (unsigned id : {IDS_GRAPHIC, IDS_TEXT, IDS_LYRIC})
        m_cueType->Append(Str(id));
    m_paginationLabel = new wxStaticText(this, IDC_PAGINATION_LABEL, Str(IDS_PAGINATION));
    m_pagination = new wxChoice(this, IDC_PAGINATION);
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
    const bool songMode = TheSlideImportState().SongMode;
    top->Add(ButtonRow(this, IDC_HELP, IDC_BACK, m_next, Str(songMode ? IDS_NEXT : IDS_IMPORT)),
             wxSizerFlags().Expand().Border());
    SetSizer(top);
    FindWindow(IDC_BACK)->Disable();

    // The picture folder: the user data's "GraphicFiles", a "New Folder" in it.
    if (GetSlideImportHooks().graphicFilesFolder)
        m_placeFolder = GetSlideImportHooks().graphicFilesFolder();
    if (m_placeFolder.empty())
        m_placeFolder = wxGetHomeDir();
    m_folderName = "New Folder";

    m_samples[kGraphic] = CreateItemByCueType(CueTypeImage, true);
    m_samples[kText] = CreateItemByCueType(CueTypeText, true);
    m_samples[kLyric] = CreateItemByCueType(CueTypeLyric, true);
    m_gallery = CChildTemplateDialog::ShowForItem(IDC_GALLERY, this, m_samples[kGraphic].get());
    if (m_gallery)
        if (wxWindow* name = m_gallery->FindWindow(1073))
            name->Hide();
    // A template picked in the gallery goes onto the sample without the question.
    m_savedTemplateWarningOff = ApplyTemplateWarningSwitch();
    ApplyTemplateWarningSwitch() = 1;

    if (songMode) {
        m_cueType->SetSelection(kLyric);
        m_cueType->Disable();
        m_cueTypeLabel->Disable();
        m_backgrounds->Enable();
    } else {
        m_cueType->SetSelection(kGraphic);
    }
    m_pagination->SetSelection(0);

    m_slides->Bind(wxEVT_CHECKLISTBOX, [this](wxCommandEvent&) { UpdateCounts(); });
    m_slides->Bind(wxEVT_LISTBOX, [this](wxCommandEvent&) {
        if (m_loaded)
            ShowPreview();
    });
    m_checkAll->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { CheckAll(); });
    m_uncheckAll->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { UncheckAll(); });
    m_first->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { SelectSlide(0); });
    m_previous->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { SelectSlide(m_slides->GetSelection() - 1); });
    m_nextSlide->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { SelectSlide(m_slides->GetSelection() + 1); });
    m_last->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { SelectSlide(m_slides->GetSlideCount() - 1); });
    m_cueType->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { UpdateCueTypeControls(); });
    m_backgrounds->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { UpdateCueTypeControls(); });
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
    FindWindow(IDC_HELP)->Bind(wxEVT_BUTTON, [](wxCommandEvent&) { ShowHelp(kHelpSlides); });
    FindWindow(IDC_CANCEL)->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        m_presentation.Close();
        m_wizard->Finish(wxID_CANCEL);
    });

    UpdateCueTypeControls();
    UncheckAll();
    if (!wizard->GetSourcePath().empty())
        LoadPresentation(wizard->GetSourcePath());
    m_slides->SetFocus();
}

CSlideGraphicDialog::~CSlideGraphicDialog()
{
    if (m_gallery)
        m_gallery->SetItem(nullptr);
    ApplyTemplateWarningSwitch() = m_savedTemplateWarningOff;
}

bool CSlideGraphicDialog::LoadPresentation(const wxString& path)
{
    if (FindOfficeProgram().empty()) {
        // Without LibreOffice no presentation can be read: the wizard closes.
        ShowMessageBoxId(IDS_NO_OFFICE, MB_ICONERROR);
        m_wizard->CallAfter([wizard = m_wizard] { wizard->Finish(wxID_CANCEL); });
        return false;
    }
    CSlideImportStatusBar progress(this, Str(IDS_OPENING), 1);
    progress.Show();
    progress.Update();
    std::string error;
    bool opened;
    {
        wxBusyCursor wait;
        opened = m_presentation.Open(path, [&progress] {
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
    SlideImportState& state = TheSlideImportState();
    state.SlideCount = m_presentation.GetSlideCount();
    state.SourcePath = path;
    m_baseName = wxFileName(path).GetName();
    state.BaseName = m_baseName;
    SetFolderName(m_baseName);

    m_slides->Freeze();
    m_slides->ClearSlides();
    m_loaded = true;
    progress.SetRange(state.SlideCount);
    for (int n = 1; n <= state.SlideCount; ++n) {
        CRgbaPicture picture;
        // A slide that does not render gets an empty picture.
        m_presentation.RenderSlide(n, kSlideThumbWidth, kSlideThumbHeight, picture);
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
    const int selection = std::max(m_slides->GetSelection(), 0);
    const wxSize size = m_preview->GetClientSize();
    CRgbaPicture picture;
    if (m_loaded && m_presentation.RenderSlide(selection + 1, size.x, size.y, picture))
        m_preview->SetBitmap(ToBitmap(picture));
    else
        m_preview->SetBitmap(wxBitmap());
    const int count = m_slides->GetSlideCount();
    m_first->Enable(selection >= 1);
    m_previous->Enable(selection >= 1);
    m_nextSlide->Enable(selection < count - 1);
    m_last->Enable(selection < count - 1);
}

void CSlideGraphicDialog::SelectSlide(int index)
{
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
    m_uncheckAll->SetFocus();
}

void CSlideGraphicDialog::UncheckAll()
{
    for (int i = 0; i < m_slides->GetSlideCount(); ++i)
        m_slides->Check(i, false);
    UpdateCounts();
    m_checkAll->SetFocus();
}

int CSlideGraphicDialog::GetCueType() const
{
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
    const bool folders = type == kGraphic || m_backgrounds->GetValue();
    for (wxWindow* control : m_folderControls)
        control->Show(folders);
    if (folders) {
        m_folderEdit->ChangeValue(m_folderName);
        m_placeEdit->ChangeValue(m_placeFolder);
        m_placeEdit->SetToolTip(m_placeFolder.Left(79));
    }
    if (m_gallery) {
        m_gallery->SetItem(m_samples[size_t(type)].get());
        m_gallery->RefillForCueType(m_samples[size_t(type)]->GetCueType());
    }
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
    folder = Paths::Join(m_placeFolder, name) + "/";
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
    if (progress && kind != kCommonBackgroundKind) {
        progress->SetStepText(Str(IDS_GETTING_BACKGROUNDS));
        progress->SetRange(count);
        progress->SetStep(0);
        progress->UpdateProgress();
    }
    const wxString base = folder + state.BaseName;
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
                break;
            }
        }
        if (progress) {
            progress->SetStep(n);
            progress->UpdateProgress();
        }
    }
    return base;
}

bool CSlideGraphicDialog::RunJob(int command, SlideConversionJob& job, CSlideImportStatusBar& progress)
{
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
    if (!m_loaded)
        return;
    UpdateCounts();
    if (state.CheckedCount == 0) {
        ShowMessageBox(Str(IDS_NO_SELECTED_SLIDES), MB_OK);
        return;
    }
    const int type = GetCueType();
    const int count = m_slides->GetSlideCount();
    wxString folder;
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
        for (int i = 0; i < count; ++i)
            job.Checked.push_back(IsChecked(i) ? 1 : 0);
        const bool converted = RunJob(kInsertGraphicCueCommand, job, progress);
        progress.Hide();
        if (!converted) {
            ShowMessageBoxId(IDS_CUES_NOT_ADDED, MB_ICONERROR);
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
        job.SlideTexts.assign(size_t(count), wxString());
        for (int i = 0; i < count; ++i) {
            job.Checked.push_back(IsChecked(i) ? 1 : 0);
            if (IsChecked(i))
                job.SlideTexts[size_t(i)] = m_presentation.GetTextForTextCue(i + 1);
            progress.SetStep(i + 1);
            progress.UpdateProgress();
        }
        if (m_backgrounds->GetValue())
            job.PicturesBase = MakeSlidePictures(kSlideBackgroundKind, folder, &progress);
        const bool single = m_pagination->GetSelection() == 1;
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
    state.CommonBackgroundPath.clear();
    if (m_backgrounds->GetValue())
        MakeSlidePictures(kCommonBackgroundKind, folder, nullptr);
    state.LyricText.clear();
    for (int i = 0; i < count; ++i) {
        if (!IsChecked(i))
            continue;
        const wxString text = m_presentation.GetTextForSong(i + 1);
        if (text.empty())
            continue;
        if (!state.LyricText.empty())
            state.LyricText << "\r\n\r\n";
        state.LyricText << text;
    }
    state.LyricTemplateName = TemplateOf(kLyric);
    Navigate(2);
}

// ---------------------------------------------------------------- Add Song Data

CSlideTextDialog::CSlideTextDialog(SlideImport* wizard, bool songGiven)
    : CSlideImportPage(wizard, IDD), m_wizard(wizard), m_songGiven(songGiven)
{
    SlideImportState& state = TheSlideImportState();
    if (songGiven && state.CurrentSong) {
        CLyricItem& song = *state.CurrentSong;
        m_fields.Title = song.SongTitle;
        song.SetTitle(m_fields.CueName.empty() ? m_fields.Title : m_fields.CueName);
        m_fields.SongId = MakeUniqueSongID(song.SongID, true, false);
        m_fields.Author = song.Author;
        m_fields.Copyright = song.Copyright;
        m_fields.Ccli = song.CCLI;
    } else {
        state.CurrentSong.reset();
        std::unique_ptr<CMainItem> made = CreateItemByCueType(CueTypeLyric, true);
        if (auto* song = dynamic_cast<CLyricItem*>(made.get())) {
            made.release();
            state.CurrentSong.reset(song);
            song->CurrentPage = -1;
            song->SongID = MakeUniqueSongID("U-0001", true, false);
        }
    }

    const wxFont& font = wizard->GetTitleFont();
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(Caption(this, IDC_CAPTION, IDS_ADD_SONG_DATA, font), wxSizerFlags().Border());
    top->Add(new wxStaticText(this, wxID_ANY, Str(IDS_CONVERTED_TEXT)), wxSizerFlags().Border(wxLEFT | wxRIGHT));
    m_text = new wxTextCtrl(this, IDC_TEXT, wxString(), wxDefaultPosition, FromDIP(wxSize(300, 140)),
                            wxTE_MULTILINE | wxTE_READONLY | wxTE_NOHIDESEL);
    top->Add(m_text, wxSizerFlags(1).Expand().Border(wxLEFT | wxRIGHT));

    // The manager's description box shows the selected item's description.
    m_gridManager = new wxPropertyGridManager(this, IDC_GRID, wxDefaultPosition, FromDIP(wxSize(300, 260)),
                                              wxPG_DEFAULT_STYLE | wxPG_SPLITTER_AUTO_CENTER | wxPG_DESCRIPTION);
    m_gridManager->AddPage();
    m_gridManager->SelectPage(0);
    m_grid = m_gridManager->GetGrid();
    auto addCategory = [this](unsigned title, const auto& items) {
        m_grid->Append(new wxPropertyCategory(Str(title)));
        for (const GridItem& item : items) {
            const int field = item.field;
            auto* property =
                new CPasteStringProperty(Str(item.name), *FieldString(field), [this, field] { PasteSelection(field); });
            property->SetHelpString(Str(item.description));
            property->SetClientData(reinterpret_cast<void*>(intptr_t(field)));
            m_grid->Append(property);
        }
    };
    addCategory(60092, kBasicItems);
    addCategory(60093, kReferenceItems);
    m_grid->ExpandAll();
    auto* note = new wxStaticText(this, IDC_NOTE, Str(IDS_SONG_DATA_NOTE));
    wxFont noteFont(wxFontInfo().FaceName("Arial").Italic());
    noteFont.SetPixelSize(wxSize(0, FromDIP(16)));
    note->SetFont(noteFont);
    auto* groupsCaption = Caption(this, IDC_GROUPS_CAPTION, IDS_ASSIGN_GROUPS, font);
    m_groups = new wxCheckListBox(this, IDC_GROUPS, wxDefaultPosition, FromDIP(wxSize(200, 120)));
    auto* manager = new wxButton(this, IDC_GROUP_MANAGER, "...", wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);
    manager->SetToolTip(Str(IDS_MANAGE_GROUPS));
    auto* groupRow = new wxBoxSizer(wxHORIZONTAL);
    groupRow->Add(m_groups, wxSizerFlags(1).Expand());
    groupRow->Add(manager, wxSizerFlags().Border(wxLEFT, 4));
    auto* right = new wxBoxSizer(wxVERTICAL);
    right->Add(m_gridManager, wxSizerFlags(1).Expand());
    right->Add(note, wxSizerFlags().Border(wxTOP, 4));
    right->Add(groupsCaption, wxSizerFlags().Border(wxTOP, 6));
    right->Add(groupRow, wxSizerFlags().Expand());
    top->Add(right, wxSizerFlags(1).Expand().Border());
    wxButton* next = nullptr;
    top->Add(ButtonRow(this, IDC_HELP, IDC_BACK, next, Str(IDS_NEXT)), wxSizerFlags().Expand().Border());
    SetSizer(top);

    m_grid->Bind(wxEVT_PG_CHANGED, [this](wxPropertyGridEvent&) { StoreGrid(); });
    manager->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        CSongGroupManager dialog(this);
        dialog.DoModal();
        if (dialog.m_groupsChanged)
            FillGroups();
    });
    next->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnNext(); });
    FindWindow(IDC_BACK)->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { NavigateBack(2); });
    FindWindow(IDC_CANCEL)->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { m_wizard->Finish(wxID_CANCEL); });
    FindWindow(IDC_HELP)->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        ShowHelp(m_wizard->IsSlideMode() ? kHelpSlides : kHelpLyricImport);
    });
    FillGroups();
    if (!songGiven)
        ClearFields();
    else
        ShowFields();
}

CSlideTextDialog::~CSlideTextDialog() = default;

void CSlideTextDialog::OnActivatePage()
{
    m_text->ChangeValue(TheSlideImportState().LyricText);
    m_text->SetInsertionPoint(0);
}

wxString* CSlideTextDialog::FieldString(int field)
{
    switch (field) {
    case kFieldTitle: return &m_fields.Title;
    case kFieldCueName: return &m_fields.CueName;
    case kFieldAuthor: return &m_fields.Author;
    case kFieldCopyright: return &m_fields.Copyright;
    case kFieldSongId: return &m_fields.SongId;
    case kFieldCcli: return &m_fields.Ccli;
    case kFieldPage: return &m_fields.Page;
    default: return &m_fields.Info;
    }
}

void CSlideTextDialog::StoreGrid()
{
    for (wxPropertyGridIterator it = m_grid->GetIterator(); !it.AtEnd(); ++it) {
        wxPGProperty* property = *it;
        if (property->IsCategory())
            continue;
        *FieldString(int(reinterpret_cast<intptr_t>(property->GetClientData()))) = property->GetValueAsString();
    }
}

void CSlideTextDialog::ShowFields()
{
    for (wxPropertyGridIterator it = m_grid->GetIterator(); !it.AtEnd(); ++it) {
        wxPGProperty* property = *it;
        if (!property->IsCategory())
            property->SetValue(*FieldString(int(reinterpret_cast<intptr_t>(property->GetClientData()))));
    }
    m_grid->Refresh();
}

void CSlideTextDialog::ClearFields()
{
    m_fields = SongDataFields();
    m_fields.SongId = MakeUniqueSongID("U-0001", true, false);
    ShowFields();
    FillGroups();
    // The next "Next >" makes a new song.
    m_songMade = false;
}

void CSlideTextDialog::FillGroups()
{
    std::vector<wxString> checked;
    for (unsigned i = 0; i < m_groups->GetCount(); ++i)
        if (m_groups->IsChecked(i))
            checked.push_back(m_groups->GetString(i));
    m_groups->Clear();
    std::vector<SongGroupRow> rows;
    ReadSongGroups(rows);
    for (const SongGroupRow& row : rows) {
        const int at = m_groups->Append(row.Name);
        if (std::find(checked.begin(), checked.end(), row.Name) != checked.end())
            m_groups->Check(unsigned(at));
    }
}

void CSlideTextDialog::PasteSelection(int field)
{
    if (m_grid->IsEditorFocused())
        m_grid->CommitChangesFromEditor();
    StoreGrid();
    if (PasteIntoSongField(field, m_text->GetStringSelection(), *FieldString(field)))
        ShowFields();
}

bool CSlideTextDialog::OnNext()
{
    if (m_grid->IsEditorFocused())
        m_grid->CommitChangesFromEditor();
    StoreGrid();
    if (m_fields.Title.empty() || m_fields.SongId.empty()) {
        ShowMessageBoxId(IDS_TITLE_AND_ID, MB_OK);
        return false;
    }
    const int record = FindSongRecordInLibrary(m_fields.Title, m_fields.SongId);
    if (record >= 0 && record != m_wizard->GetSavedSongRecord()) {
        ShowMessageBoxId(IDS_RECORD_EXISTS, MB_OK);
        return false;
    }
    FillSong();
    std::vector<wxString> groups;
    for (unsigned i = 0; i < m_groups->GetCount(); ++i)
        if (m_groups->IsChecked(i))
            groups.push_back(m_groups->GetString(i));
    if (CLyricItem* song = TheSlideImportState().CurrentSong.get())
        SetSongGroups(*song, groups);
    Navigate(2);
    return true;
}

void CSlideTextDialog::FillSong()
{
    SlideImportState& state = TheSlideImportState();
    // The first "Next >" of a run makes the song; later ones (after "< Back") keep it with
    // its tags and play order and only fill its fields again, unless other slides gave
    // another text: then its stanzas would no longer be in the text.
    const bool textChanged = m_songMade && state.LyricText != m_songText;
    if ((!m_songGiven && (!m_songMade || textChanged)) || !state.CurrentSong) {
        state.CurrentSong.reset();
        std::unique_ptr<CMainItem> made = CreateItemByCueType(CueTypeLyric, false);
        if (auto* song = dynamic_cast<CLyricItem*>(made.get())) {
            made.release();
            state.CurrentSong.reset(song);
            if (!state.LyricTemplateName.empty())
                ApplyTemplateByName(song, state.LyricTemplateName, true);
        }
        m_songMade = true;
        m_songText = state.LyricText;
        m_songTemplate = state.LyricTemplateName;
        // "Add Lyrics" drops what it tagged in the replaced song and starts again from the
        // new text.
        if (SlideLyricDialog* lyric = m_wizard->GetLyricPage())
            lyric->Restore();
    } else if (m_songMade && state.LyricTemplateName != m_songTemplate) {
        // Another template picked after "< Back": the kept song takes it, tags and play order stay.
        ApplyTemplateByName(state.CurrentSong.get(), state.LyricTemplateName, true);
        m_songTemplate = state.LyricTemplateName;
    }
    if (state.CurrentSong)
        FillSongFields(*state.CurrentSong, m_fields);
}

// ---------------------------------------------------------------- Add Lyrics

SlideLyricDialog::SlideLyricDialog(SlideImport* wizard)
    : CSlideImportPage(wizard, IDD), m_wizard(wizard), m_tagger(TheSlideImportState().CurrentSong.get()),
      m_timer(this, 1)
{
    const wxFont& font = wizard->GetTitleFont();
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(Caption(this, IDC_CAPTION, IDS_ADD_LYRICS, font), wxSizerFlags().Border());
    m_text = new wxTextCtrl(this, IDC_TEXT, wxString(), wxDefaultPosition, FromDIP(wxSize(300, 300)),
                            wxTE_MULTILINE | wxTE_NOHIDESEL);

    static const int buttonIds[5] = {IDC_VERSE, IDC_CHORUS, IDC_BRIDGE, IDC_ENDING, IDC_OTHER};
    static const int numberIds[5] = {IDC_VERSE_NUMBER, IDC_CHORUS_NUMBER, IDC_BRIDGE_NUMBER, IDC_ENDING_NUMBER,
                                     IDC_OTHER_NUMBER};
    static const int spinIds[5] = {1053, 1054, 1055, 2156, 2158};
    auto* tags = new wxFlexGridSizer(3, 4, 4);
    for (int i = 0; i < 5; ++i) {
        auto* button = new wxButton(this, buttonIds[i], i < 4 ? Str(IDS_VERSE + unsigned(i)) : Str(IDS_OTHER));
        m_numbers[size_t(i)] = new wxTextCtrl(this, numberIds[i], "1", wxDefaultPosition, FromDIP(wxSize(44, -1)));
        m_spins[size_t(i)] = new wxSpinButton(this, spinIds[i], wxDefaultPosition, wxDefaultSize, wxSP_VERTICAL);
        m_spins[size_t(i)]->SetRange(1, 255);
        m_spins[size_t(i)]->SetValue(1);
        auto* numberRow = new wxBoxSizer(wxHORIZONTAL);
        numberRow->Add(m_numbers[size_t(i)]);
        numberRow->Add(m_spins[size_t(i)]);
        tags->Add(button, wxSizerFlags().Expand());
        tags->Add(numberRow);
        if (i == 4) {
            m_otherKind = new wxChoice(this, IDC_OTHER_KIND);
            for (int k = 0; k < kOtherStanzaKinds; ++k)
                m_otherKind->Append(Str(IDS_FIRST_OTHER_KIND + unsigned(k)));
            m_otherKind->SetSelection(0);
            tags->Add(m_otherKind);
        } else {
            tags->AddSpacer(0);
        }
        button->Bind(wxEVT_BUTTON, [this, i](wxCommandEvent&) { TagStanza(i); });
        m_spins[size_t(i)]->Bind(wxEVT_SPIN, [this, i](wxSpinEvent& event) {
            m_numbers[size_t(i)]->ChangeValue(wxString::Format("%d", event.GetPosition()));
        });
        // A typed number moves the arrows too, so the next click goes on from it.
        m_numbers[size_t(i)]->Bind(wxEVT_TEXT, [this, i](wxCommandEvent& event) {
            long typed = 0;
            if (m_numbers[size_t(i)]->GetValue().ToLong(&typed) && typed >= 1 && typed <= 255)
                m_spins[size_t(i)]->SetValue(int(typed));
            event.Skip();
        });
    }
    auto* restore = new wxButton(this, IDC_RESTORE, Str(IDS_RESTORE));
    auto* restoreRow = new wxBoxSizer(wxHORIZONTAL);
    restoreRow->Add(restore);
    restoreRow->Add(new wxStaticText(this, wxID_ANY, Str(IDS_RESTORE_NOTE)), wxSizerFlags().Center().Border(wxLEFT, 4));

    m_contents = new CContentListBox(this, IDC_CONTENTS, wxDefaultPosition, FromDIP(wxSize(140, 200)));
    m_tree = new CPlayOrderTreeCtrl(this, IDC_TREE, wxDefaultPosition, FromDIP(wxSize(180, 200)));
    m_tree->SetRemoveTarget(m_contents);
    m_add = new wxButton(this, IDC_ADD, "+", wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);
    m_remove = new wxButton(this, IDC_REMOVE, "-", wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);
    m_deleteAll = new wxButton(this, IDC_DELETE_ALL, "Del", wxDefaultPosition, wxDefaultSize, wxBU_EXACTFIT);
    m_add->SetToolTip(Str(IDS_ADD));
    m_remove->SetToolTip(Str(IDS_DELETE));
    m_deleteAll->SetToolTip(Str(IDS_DELETE_ALL));
    auto* middle = new wxBoxSizer(wxVERTICAL);
    middle->Add(m_add);
    middle->Add(m_remove, wxSizerFlags().Border(wxTOP, 4));
    middle->Add(m_deleteAll, wxSizerFlags().Border(wxTOP, 4));
    auto* order = new wxBoxSizer(wxHORIZONTAL);
    order->Add(m_contents, wxSizerFlags(1).Expand());
    order->Add(middle, wxSizerFlags().Center().Border(wxLEFT | wxRIGHT, 4));
    order->Add(m_tree, wxSizerFlags(1).Expand());

    auto* right = new wxBoxSizer(wxVERTICAL);
    right->Add(tags);
    right->Add(restoreRow, wxSizerFlags().Border(wxTOP, 4));
    right->Add(Caption(this, IDC_PLAY_ORDER_CAPTION, IDS_SET_PLAY_ORDER, font), wxSizerFlags().Border(wxTOP, 6));
    right->Add(order, wxSizerFlags(1).Expand());
    auto* body = new wxBoxSizer(wxHORIZONTAL);
    body->Add(m_text, wxSizerFlags(1).Expand().Border());
    body->Add(right, wxSizerFlags(1).Expand().Border());
    top->Add(body, wxSizerFlags(1).Expand());
    wxButton* import = nullptr;
    top->Add(ButtonRow(this, IDC_HELP, IDC_BACK, import, Str(IDS_IMPORT)), wxSizerFlags().Expand().Border());
    SetSizer(top);

    m_otherKind->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { SelectOtherKind(m_otherKind->GetSelection()); });
    restore->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { Restore(); });
    m_contents->Bind(wxEVT_LISTBOX, [this](wxCommandEvent&) { m_contentsSelection = m_contents->GetSelection(); });
    Bind(EVT_CONTENT_DROPPED, [this](wxCommandEvent& event) {
        m_contentsSelection = event.GetInt();
        InsertIntoPlayOrder(m_tree->GetDropPosition());
    });
    m_add->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { AddSelected(); });
    m_remove->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { RemoveSelected(); });
    m_deleteAll->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { DeleteAll(); });
    import->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnImport(); });
    FindWindow(IDC_BACK)->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { NavigateBack(2); });
    FindWindow(IDC_CANCEL)->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        Clear();
        m_timer.Stop();
        m_wizard->Finish(wxID_CANCEL);
    });
    FindWindow(IDC_HELP)->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        ShowHelp(m_wizard->IsSlideMode() ? kHelpLyricsInSlides : kHelpLyricImport);
    });
    Bind(wxEVT_TIMER, [this](wxTimerEvent&) { UpdateButtons(); });

    ResetTags();
    m_timer.Start(200);
}

SlideLyricDialog::~SlideLyricDialog()
{
    m_timer.Stop();
}

void SlideLyricDialog::OnActivatePage()
{
    // Coming back from the song data keeps the tags and what is left of the text.
    if (m_tagger.Tags().empty()) {
        m_text->ChangeValue(TheSlideImportState().LyricText);
        m_text->SetInsertionPoint(0);
    }
}

void SlideLyricDialog::ResetTags()
{
    m_tagger.SetSong(TheSlideImportState().CurrentSong.get());
    m_tagger.Reset();
    for (size_t i = 0; i < m_numbers.size(); ++i)
        SetNumber(i, 1);
    m_contents->Clear();
    m_contentsSelection = -1;
    m_tree->LoadItem(nullptr);
}

void SlideLyricDialog::Restore()
{
    m_text->ChangeValue(TheSlideImportState().LyricText);
    m_text->SetInsertionPoint(0);
    ResetTags();
}

void SlideLyricDialog::TagStanza(int button)
{
    // "Other" counts every press of its kind, an empty selection too.
    int type = button;
    if (button == 4) {
        const int kind = std::max(m_otherKind->GetSelection(), 0);
        type = OtherStanzaType(kind);
        m_tagger.NextOtherCounter(kind);
    }
    long from = 0, to = 0;
    m_text->GetSelection(&from, &to);
    const wxString text = m_text->GetRange(from, to);
    if (text.empty()) {
        ShowMessageBoxId(IDS_SELECT_TEXT, MB_OK);
        return;
    }
    long number = 0;
    if (!m_numbers[size_t(button)]->GetValue().ToLong(&number))
        number = 0;
    int next = 0;
    switch (m_tagger.Tag(type, int(number), text, next)) {
    case TagResult::NoText: ShowMessageBoxId(IDS_SELECT_TEXT, MB_OK); return;
    case TagResult::BadNumber: ShowMessageBoxId(IDS_NUMBER_RANGE, MB_OK); return;
    case TagResult::Exists:
        ShowMessageBox(wxString::Format(Str(IDS_STANZA_EXISTS), m_tagger.ExistingName()), MB_ICONEXCLAMATION);
        break;
    case TagResult::Added:
        // Only a stanza that was added takes its text out of the converted text.
        m_text->Remove(from, to);
        RefillContents();
        break;
    }
    SetNumber(size_t(button), next);
}

void SlideLyricDialog::SetNumber(size_t button, int number)
{
    m_numbers[button]->ChangeValue(wxString::Format("%d", number));
    if (number >= 1 && number <= 255)
        m_spins[button]->SetValue(number);
}

void SlideLyricDialog::SelectOtherKind(int index)
{
    if (index < 0)
        return;
    SetNumber(4, m_tagger.OtherCounter(index));
}

void SlideLyricDialog::RefillContents()
{
    CLyricItem* song = m_tagger.GetSong();
    std::vector<SlideReference> references;
    if (song)
        for (const CVerse10WithText& entry : song->Content)
            references.push_back({wxUniChar(entry.SlideType), entry.Number, entry.GetName(), entry.Text});
    const int match = m_contents->FillEntries(references, nullptr, wxUniChar(SlideBlank), 0, false);
    if (match >= 0 && match < int(m_contents->GetCount()))
        m_contents->SetSelection(match);
    else if (m_contents->GetCount() > 0)
        m_contents->SetSelection(0);
    m_contentsSelection = m_contents->GetSelection();
}

void SlideLyricDialog::Reload()
{
    if (CLyricItem* song = m_tagger.GetSong())
        m_tree->LoadItem(song);
    else
        m_tree->LoadItem(nullptr);
    UpdateButtons();
}

void SlideLyricDialog::InsertIntoPlayOrder(int position)
{
    CLyricItem* song = m_tagger.GetSong();
    if (!song || m_contentsSelection < 0)
        return;
    InsertStanzaIntoPlayOrder(*song, m_contentsSelection, position);
    Reload();
}

void SlideLyricDialog::AddSelected()
{
    if (m_contentsSelection < 0)
        return;
    InsertIntoPlayOrder(m_tree->GetSelectedPosition());
}

void SlideLyricDialog::RemoveSelected()
{
    CLyricItem* song = m_tagger.GetSong();
    if (!song)
        return;
    const int position = m_tree->GetSelectedPosition();
    if (position >= 0 && RemoveStanzaFromPlayOrder(*song, position))
        m_tagger.TakeTagsFromSong();
    Reload();
}

void SlideLyricDialog::DeleteAll()
{
    if (CLyricItem* song = m_tagger.GetSong()) {
        song->Slides.RemoveAll();
        song->CurrentPage = 0;
    }
    Reload();
}

void SlideLyricDialog::UpdateButtons()
{
    m_add->Enable(m_contents->GetCount() > 0 && m_contentsSelection != -1);
    const bool hasOrder = m_tree->GetChildrenCount(m_tree->GetRootItem(), false) > 0;
    m_remove->Enable(hasOrder);
    m_deleteAll->Enable(hasOrder);
}

void SlideLyricDialog::Clear()
{
    m_tagger.Reset();
    m_contents->Clear();
    m_contentsSelection = -1;
    m_tree->LoadItem(nullptr);
}

bool SlideLyricDialog::OnImport()
{
    SlideImportState& state = TheSlideImportState();
    CLyricItem* song = m_tagger.GetSong();
    if (!song || song->Slides.IsEmpty()) {
        ShowMessageBoxId(IDS_CREATE_PLAY_ORDER, MB_OK);
        return false;
    }
    wxBusyCursor wait;
    PrepareSongForLibrary(*song, state.CommonBackgroundPath);
    // A record an earlier Import of this run saved takes the title and id as they are now,
    // so the save goes over it instead of adding a second record.
    const int saved = m_wizard->GetSavedSongRecord();
    if (saved >= 0 && FindSongRecordInLibrary(song->SongTitle, song->SongID) != saved)
        UpdateSongTitleAndId(song->SongID, song->SongTitle, saved);
    if (!SaveSongToLibrary(*song, false)) {
        ShowMessageBox(Str(IDS_INVALID_SAVING_LYRIC), MB_OK);
        return false;
    }
    const wxString title = song->SongTitle;
    const wxString songId = song->SongID;
    if (state.SongMode) {
        if (state.CheckedCount >= 1)
            state.ResultMessage = Str(IDS_DATA);
    } else {
        SlideConversionJob job;
        job.Kind = 2;
        if (!ConvertCues(kInsertGraphicCueCommand, job)) {
            // The record is saved but no script took the cue: the song and its play order
            // stay, so a later Import can add the cue.
            m_wizard->SetSavedSongRecord(FindSongRecordInLibrary(title, songId));
            if (GetSongDialogHooks().showSongInFinders)
                GetSongDialogHooks().showSongInFinders(title, songId);
            ShowMessageBoxId(IDS_CUES_NOT_ADDED, MB_ICONERROR);
            return false;
        }
        // The script has the song's lyric cue now.
        m_tagger.SetSong(nullptr);
        state.CurrentSong.reset();
        if (state.CheckedCount >= 1)
            state.ResultMessage = Str(IDS_LYRIC_CUE) + ".";
    }
    m_wizard->SetSavedSongRecord(-1);
    Navigate(2);
    if (GetSongDialogHooks().showSongInFinders)
        GetSongDialogHooks().showSongInFinders(title, songId);
    // The song stays the state's (song mode) but its tags leave the page.
    m_tagger.SetSong(nullptr);
    Clear();
    return true;
}

// ---------------------------------------------------------------- entry points

SlideImportRunners& GetSlideImportRunners()
{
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
    for (const char* ext : {"ppt", "pps", "pptx", "ppsx", "odp"})
        patterns << (patterns.empty() ? "" : ";") << "*." << ext << ";*." << wxString(ext).Upper();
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
    if (FindOfficeProgram().empty()) {
        ShowMessageBoxId(IDS_NO_OFFICE, MB_ICONERROR);
        return;
    }
    wxString source = path;
    const auto& pick = GetSlideImportRunners().pickFile;
    if (source.empty() && !(pick ? pick(parent, source) : PickPresentationFile(parent, source)))
        return;
    auto* wizard = new SlideImport(parent, source);
    wizard->Init();
    RunWizard(*wizard);
    wizard->Destroy();
}

bool RunLyricImport(wxWindow* parent, const wxString& text)
{
    if (IsTaggedSongText(text))
        return false;
    TheSlideImportState().LyricText = text;
    auto* wizard = new CLyricImport(parent);
    wizard->Init();
    RunWizard(*wizard);
    wizard->Destroy();
    TheSlideImportState().SongMode = false;
    return true;
}

void RunSlideImportAsLyrics(wxWindow* parent)
{
    TheSlideImportState().SongMode = true;
    RunSlideImport(parent, wxString());
    TheSlideImportState().SongMode = false;
}
