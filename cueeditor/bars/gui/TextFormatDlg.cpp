/*
 * Edits the text style of a cue in a modal dialog built around a text palette. The palette holds
 * the character and paragraph formats while the dialog is open; the font and paragraph dialogs
 * take a copy from it and hand back a confirmed result. ApplyStyle, run by the OK button, moves
 * the formats and the other controls' values into the cue. In page format mode the same palette
 * works on the cue's StageTextData instead, and the controls that do not belong to it are hidden.
 */
#include "cueeditor/bars/gui/TextFormatDlg.h"

#include "base/GlobalHelpers.h"
#include "editor/TextControl.h"
#include "cueeditor/bars/TextToolRules.h"
#include "cueeditor/bars/gui/TextPaletteDialog.h"
#include "cueeditor/grid/GridHelpers.h"
#include "editor/gui/TextFormatDialogs.h"
#include "frame/gui/WarningDlg.h"
#include "model/DBItem.h"
#include "model/MediaItem.h"
#include "model/TextItem.h"
#include "model/TextLayout.h"

#include <algorithm>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/slider.h>
#include <wx/statbox.h>
#include <wx/stattext.h>

namespace {
constexpr unsigned kStyleDialogId = 305;
constexpr unsigned kTitle = 65246;              // "Cue Text Style"
constexpr unsigned kPaginationLabel = 10058;    // "Auto-Pagination"
constexpr unsigned kVerseNumbersText = 65247;   // "Display verse numbers in text"
constexpr int kPaginationBox = 1883;
constexpr int kVerseNumbersBox = 2057;
constexpr int kFontButton = 1108, kParagraphButton = 1956;
constexpr unsigned kFontText = 65213, kParagraphText = 33211;
constexpr unsigned kFontTip = 42768, kParagraphTip = 66443;
constexpr int kDissolveBox = 2056, kDissolveSlider = 2058, kOptionsGroup = 2106;
constexpr unsigned kOptionsText = 41820;       // "Options"
constexpr unsigned kDissolveText = 71700;      // "Dissolve text"
constexpr unsigned kSlowText = 71701, kFastText = 71702;
constexpr int kBibleCue = 1;
// Bit of TextData.Flags that holds the verse number setting.
constexpr int32_t kVerseNumbersOn = 1;
} // namespace

// Returns a reference to one value shared by the whole run, so ApplyStyle can change it. It starts
// at 1, which makes ApplyStyle ask before applying.
int& CTextFormatDlg::ApplyWarningFlag()
{
    static int show = 1;
    return show;
}

CTextFormatDlg::CTextFormatDlg(CMediaItem& cue, bool several, wxWindow* parent)
    : CBaseDialog(kStyleDialogId, parent, LoadResString(kTitle)), m_cue(cue), m_cuePointer(&cue), m_several(several)
{
    auto* column = new wxBoxSizer(wxVERTICAL);
    m_palette = new CTextPaletteDialog(7);
    // The palette takes the address of a pointer, so it gets a member that lives as long as the
    // dialog rather than the address of a constructor local.
    m_palette->SetItem(&m_cuePointer, false);
    m_palette->CreateChild(this, cue.TextData.cf);
    m_palette->SetParaFormat(cue.TextData.pf, false);
    column->Add(m_palette, wxSizerFlags().Expand().Border());

    // The font's and the paragraph's further attributes through the text control's dialogs.
    auto* more = new wxBoxSizer(wxHORIZONTAL);
    m_fontButton = new wxButton(this, kFontButton, LoadResString(kFontText));
    m_fontButton->SetToolTip(LoadResString(kFontTip));
    m_paragraphButton = new wxButton(this, kParagraphButton, LoadResString(kParagraphText));
    m_paragraphButton->SetToolTip(LoadResString(kParagraphTip));
    more->Add(m_fontButton);
    more->Add(m_paragraphButton, wxSizerFlags().Border(wxLEFT, 6));
    column->Add(more, wxSizerFlags().Border(wxLEFT | wxRIGHT | wxBOTTOM));
    m_fontButton->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { ChooseFont(); });
    m_paragraphButton->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { ChooseParagraph(); });

    const int type = cue.GetCueType();
    // The row exists only for database items, which also makes the cast valid. Later code has to
    // test m_pagination and its label for null.
    if (cue.IsDBItem()) {
        const auto& db = static_cast<const CDBItem&>(cue);
        auto* row = new wxBoxSizer(wxHORIZONTAL);
        m_paginationLabel = new wxStaticText(this, 1954, LoadResString(kPaginationLabel) + ":");
        row->Add(m_paginationLabel, wxSizerFlags().CenterVertical());
        m_pagination = new wxChoice(this, kPaginationBox);
        for (unsigned id : PaginationItemIds(type))
            m_pagination->Append(LoadResString(id));
        // The entries depend on the cue type, so index and mode must be converted with the same
        // type here and in ApplyStyle.
        m_pagination->SetSelection(PaginationIndexForMode(type, db.SplitMode));
        row->Add(m_pagination, wxSizerFlags(1).Border(wxLEFT, 6));
        column->Add(row, wxSizerFlags().Expand().Border(wxLEFT | wxRIGHT | wxBOTTOM));
    }
    if (type == kBibleCue) {
        // The third state is offered only when several cues are edited; it lets the user leave
        // their differing settings alone.
        m_verseNumbers = new wxCheckBox(this, kVerseNumbersBox, LoadResString(kVerseNumbersText), wxDefaultPosition,
                                        wxDefaultSize, several ? wxCHK_3STATE | wxCHK_ALLOW_3RD_STATE_FOR_USER : 0);
        const int32_t flags = cue.TextData.Flags;
        // The mixed flag is tested first, as the verse number bit says nothing definite while it
        // is set.
        if (flags & TextLayoutFlagMixed)
            m_verseNumbers->Set3StateValue(wxCHK_UNDETERMINED);
        else
            m_verseNumbers->SetValue((flags & kVerseNumbersOn) != 0);
        column->Add(m_verseNumbers, wxSizerFlags().Border(wxLEFT | wxRIGHT | wxBOTTOM));
    }
    // The dissolve options stay hidden, as the dialog always kept them; only their values
    // travel between the cue and the applied style.
    auto* options = new wxStaticBoxSizer(wxVERTICAL, this, LoadResString(kOptionsText));
    options->GetStaticBox()->SetId(kOptionsGroup);
    m_dissolve = new wxCheckBox(options->GetStaticBox(), kDissolveBox, LoadResString(kDissolveText));
    // Any nonzero transition shows as checked, and ApplyStyle stores a checked box as 1.
    m_dissolve->SetValue(cue.FGTransition != 0);
    options->Add(m_dissolve);
    auto* speed = new wxBoxSizer(wxHORIZONTAL);
    speed->Add(new wxStaticText(options->GetStaticBox(), 2107, LoadResString(kSlowText)), wxSizerFlags().CenterVertical());
    // The slider covers 0 to 100, so a speed of 130 is shown, and later stored, as 100.
    m_dissolveSpeed = new wxSlider(options->GetStaticBox(), kDissolveSlider, std::clamp(cue.FGTransitionSpeed, 0, 100), 0, 100);
    speed->Add(m_dissolveSpeed, wxSizerFlags(1));
    speed->Add(new wxStaticText(options->GetStaticBox(), 2108, LoadResString(kFastText)), wxSizerFlags().CenterVertical());
    options->Add(speed, wxSizerFlags().Expand());
    column->Add(options, wxSizerFlags().Expand().Border(wxLEFT | wxRIGHT | wxBOTTOM));
    column->Add(CreateStdDialogButtonSizer(wxOK | wxCANCEL), wxSizerFlags().Expand().Border());
    // Hidden before the dialog is fitted, so the group takes no room in the computed size. Its
    // controls still exist and ApplyStyle reads them.
    column->Hide(options);
    SetSizerAndFit(column);
    CentreOnParent();
    // The event is not skipped, so the dialog closes only through this EndModal; when ApplyStyle
    // returns false it stays open with the user's settings.
    Bind(wxEVT_BUTTON, [this](wxCommandEvent&) {
        if (ApplyStyle())
            EndModal(wxID_OK);
    }, wxID_OK);
}

// Reloads the palette from the formats of the chosen mode, so palette edits not yet applied are
// replaced. The mode also decides which formats ApplyStyle writes.
void CTextFormatDlg::SetPageFormatMode(bool on)
{
    m_pageFormat = on;
    const TextFormat& format = on ? m_cue.StageTextData : m_cue.TextData;
    m_palette->SetFormat(format.cf);
    m_palette->SetParaFormat(format.pf, false);
    // Pagination and verse numbers may not have been created for this cue. The controls hidden
    // here are the ones whose values ApplyStyle does not store in page format mode, plus the
    // paragraph button.
    for (wxWindow* control : {static_cast<wxWindow*>(m_pagination), m_paginationLabel,
                              static_cast<wxWindow*>(m_verseNumbers), static_cast<wxWindow*>(m_paragraphButton)})
        if (control)
            control->Show(!on);
    Layout();
    // Refits the window and its minimum size, as the set of visible controls has changed.
    GetSizer()->SetSizeHints(this);
}

void CTextFormatDlg::ChooseFont()
{
    // The dialog works on the palette's record; what it sets goes back to the palette.
    CHARFORMAT2W cf = m_palette->GetFormatRecord();
    // The dialog is disabled while the font dialog runs and enabled again before SetFocus, because
    // a disabled window cannot take the focus. Cancelling leaves the palette untouched.
    Disable();
    const bool confirmed = RunTextFontDialog(this, cf);
    Enable();
    if (confirmed)
        m_palette->SetFormat(cf);
    SetFocus();
}

void CTextFormatDlg::ChooseParagraph()
{
    ParaFormatRecord pf;
    // Works on a copy as ChooseFont does; only a confirmed record returns to the palette.
    m_palette->GetParaFormat(pf);
    Disable();
    const bool confirmed = RunTextParagraphDialog(this, pf);
    Enable();
    if (confirmed)
        m_palette->SetParaFormat(pf, false);
    SetFocus();
}

// Returns false only when the user declines the question, and that happens before anything in the
// cue is changed. Page format mode stores its formats and returns without asking.
bool CTextFormatDlg::ApplyStyle()
{
    if (m_pageFormat) {
        // The main formats stay; the palette goes back to them for the next use.
        m_cue.StageTextData.cf = m_palette->GetFormatRecord();
        m_palette->GetParaFormat(m_cue.StageTextData.pf);
        m_palette->SetFormat(m_cue.TextData.cf);
        m_palette->SetParaFormat(m_cue.TextData.pf, false);
        // The shared control goes back to the main formats for whoever uses it next.
        CTextControl& shared = GetSharedTextControl();
        shared.SetCharFormat(m_cue.TextData.cf);
        shared.SetParaFormat(m_cue.TextData.pf);
        return true;
    }
    if (ApplyWarningFlag()) {
        // The question works on a local copy, so declining it leaves the run's flag as it was.
        int show = 1;
        CWarningDlg question(IDD_APPLY_TEXT_STYLE, &show, this);
        if (question.DoModal() != IDOK)
            return false;
        // Only an applied style turns the question off for the run.
        ApplyWarningFlag() = show;
    }
    // The verse numbers, like everything else, change only with the applied style.
    if (m_verseNumbers) {
        int32_t& flags = m_cue.TextData.Flags;
        const wxCheckBoxState state = m_verseNumbers->Get3StateValue();
        // An undetermined box only sets the mixed flag and keeps the verse number bit. A definite
        // state clears the mixed flag and then sets or clears that bit, leaving the other flags
        // alone.
        if (state == wxCHK_UNDETERMINED) {
            flags |= TextLayoutFlagMixed;
        } else {
            flags &= ~TextLayoutFlagMixed;
            flags = state == wxCHK_CHECKED ? (flags | kVerseNumbersOn) : (flags & ~kVerseNumbersOn);
        }
    }
    // The character format has to be stored before the text area is enlarged, as the needed height
    // is read from it. yHeight is in twips, 20 to a point, so 480 asks for room for 24 points.
    m_cue.TextData.cf = m_palette->GetFormatRecord();
    m_palette->GetParaFormat(m_cue.TextData.pf);
    // A taller line gets the room it needs.
    EnsureMinimumTextArea(m_cue, m_cue.TextData.cf.yHeight / 20);
    // The list index is turned back into a split mode for this cue type; cues without the list
    // skip this.
    if (m_pagination && m_cue.IsDBItem())
        static_cast<CDBItem&>(m_cue).SplitMode = PaginationModeForIndex(m_cue.GetCueType(), m_pagination->GetSelection());
    m_cue.FGTransition = m_dissolve->GetValue() ? 1 : 0;
    m_cue.FGTransitionSpeed = m_dissolveSpeed->GetValue();
    return true;
}
