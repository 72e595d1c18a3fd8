#include "editor/gui/TextFormatDialogs.h"

#include "base/GlobalHelpers.h"
#include "editor/FormatUnits.h"
#include "editor/TextControl.h"
#include "editor/TextDocument.h"

#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/clrpicker.h>
#include <wx/combobox.h>
#include <wx/dcbuffer.h>
#include <wx/listbox.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/statbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <algorithm>

namespace {
constexpr unsigned kFontTitle = 65213, kAutomatic = 65221;
constexpr unsigned kFaceLabel = 66400, kStyleLabel = 66401, kSizeLabel = 66402;
constexpr unsigned kStyleNames = 66403;   // regular, italic, bold, bold italic
constexpr unsigned kEffects = 66407, kStrike = 66408, kUnderlineLabel = 66409;
constexpr unsigned kUnderlineNames = 66410;   // none, single, words only, double
constexpr unsigned kColourLabel = 66414, kOffsetLabel = 66415, kSample = 66416;
constexpr unsigned kParagraphTitle = 66417, kIndents = 66418, kLeftLabel = 66419, kRightLabel = 66420;
constexpr unsigned kFirstLineLabel = 66421, kAlignmentLabel = 66422, kAlignmentNames = 66423;
constexpr unsigned kSpacing = 66427, kBeforeLabel = 66428, kAfterLabel = 66429, kLineSpacingLabel = 66430;
constexpr unsigned kSingle = 66411, kOneAndHalf = 66431, kDouble = 66413, kAtLeast = 66432, kExactly = 66433;
constexpr unsigned kMultiple = 66434, kAtLabel = 66435;
constexpr unsigned kInsertTableTitle = 66436, kColumnsLabel = 66437, kRowsLabel = 66438;
constexpr unsigned kTablePropertiesTitle = 66439, kColumnWidths = 66440, kColumnLabel = 66441;
constexpr unsigned kSampleText = 66442;

// A table's columns and rows as the insert dialog takes them.
constexpr int kMostTableCells = 63;
// The narrowest column (points as twips).
constexpr int32_t kLeastColumnTwips = 20;

wxColour ToColour(uint32_t ref)
{
    return wxColour(ref & 0xFF, (ref >> 8) & 0xFF, (ref >> 16) & 0xFF);
}

uint32_t FromColour(const wxColour& c)
{
    return MakeColorRef(c.Red(), c.Green(), c.Blue());
}

wxSizerFlags Label()
{
    return wxSizerFlags().CenterVertical();
}

wxTextCtrl* NumberBox(wxWindow* parent, const wxString& value)
{
    return new wxTextCtrl(parent, wxID_ANY, value, wxDefaultPosition, wxSize(parent->FromDIP(70), -1));
}

// A labelled box of two columns in a sizer.
wxFlexGridSizer* AddGroup(wxWindow* parent, wxSizer* into, unsigned title)
{
    auto* box = new wxStaticBoxSizer(wxVERTICAL, parent, LoadResString(title));
    auto* grid = new wxFlexGridSizer(2, wxSize(parent->FromDIP(8), parent->FromDIP(4)));
    box->Add(grid, wxSizerFlags().Border());
    into->Add(box, wxSizerFlags().Expand().Border(wxLEFT | wxRIGHT | wxTOP));
    return grid;
}

void AddRow(wxFlexGridSizer* grid, wxWindow* parent, unsigned label, wxWindow* control)
{
    grid->Add(new wxStaticText(parent, wxID_ANY, LoadResString(label)), Label());
    grid->Add(control, wxSizerFlags().Expand());
}

// The dialog's buttons under its rows, the size fitted and the dialog centred.
void FinishDialog(wxDialog& dialog, wxSizer* column)
{
    column->Add(dialog.CreateStdDialogButtonSizer(wxOK | wxCANCEL), wxSizerFlags().Expand().Border());
    dialog.SetSizerAndFit(column);
    dialog.CentreOnParent();
}
} // namespace

// ---------------------------------------------------------------------------- font

CTextFontDialog::CTextFontDialog(wxWindow* parent, const CHARFORMAT2W& cf)
    : COwnerPlaced(parent, wxID_ANY, LoadResString(kFontTitle)), m_initial(cf)
{
    auto* column = new wxBoxSizer(wxVERTICAL);
    auto* top = new wxFlexGridSizer(3, wxSize(FromDIP(8), FromDIP(2)));
    top->AddGrowableCol(0, 1);
    for (unsigned label : {kFaceLabel, kStyleLabel, kSizeLabel})
        top->Add(new wxStaticText(this, wxID_ANY, LoadResString(label)));

    m_initialFace = (cf.dwMask & CFM_FACE) ? GetFaceName(cf) : wxString();
    m_face = new wxComboBox(this, wxID_ANY, wxString(), wxDefaultPosition, wxSize(FromDIP(200), -1));
    for (const wxString& face : ScalableFontFamilies())
        m_face->Append(face);
    m_face->SetValue(m_initialFace);

    m_style = new wxListBox(this, wxID_ANY, wxDefaultPosition, wxSize(FromDIP(110), FromDIP(80)));
    for (unsigned i = 0; i < 4; ++i)
        m_style->Append(LoadResString(kStyleNames + i));
    if (const int style = FontStyleIndex(cf); style >= 0)
        m_style->SetSelection(style);

    // The size list with the selection's own size put in its place.
    const int current = (cf.dwMask & CFM_SIZE) && cf.yHeight > 0 ? cf.yHeight : 0;
    const SizeList sizes = BuildSizeList(FontDialogSizeTable(), current);
    m_initialSize = current ? FormatTwipsAsPoints(current) : wxString();
    m_size = new wxComboBox(this, wxID_ANY, wxString(), wxDefaultPosition, wxSize(FromDIP(70), -1));
    for (const SizeListItem& item : sizes.items)
        m_size->Append(item.text);
    m_size->SetValue(m_initialSize);

    top->Add(m_face, wxSizerFlags().Expand());
    top->Add(m_style, wxSizerFlags().Expand());
    top->Add(m_size, wxSizerFlags().Expand());
    column->Add(top, wxSizerFlags().Expand().Border());

    wxFlexGridSizer* effects = AddGroup(this, column, kEffects);
    m_underline = new wxChoice(this, wxID_ANY);
    for (unsigned i = 0; i < 4; ++i)
        m_underline->Append(LoadResString(kUnderlineNames + i));
    m_underline->SetSelection(UnderlineIndex(cf));
    AddRow(effects, this, kUnderlineLabel, m_underline);

    const bool attributesKnown = cf.dwMask & CFM_STRIKEOUT;
    m_strike = new wxCheckBox(this, wxID_ANY, LoadResString(kStrike), wxDefaultPosition, wxDefaultSize,
                              attributesKnown ? 0 : wxCHK_3STATE);
    if (attributesKnown)
        m_strike->SetValue(cf.dwEffects & CFE_STRIKEOUT);
    else
        m_strike->Set3StateValue(wxCHK_UNDETERMINED);
    effects->AddSpacer(0);
    effects->Add(m_strike);

    const bool colourKnown = cf.dwMask & CFM_COLOR;
    auto* colourRow = new wxBoxSizer(wxHORIZONTAL);
    m_automatic = new wxCheckBox(this, wxID_ANY, LoadResString(kAutomatic), wxDefaultPosition, wxDefaultSize,
                                 colourKnown ? 0 : wxCHK_3STATE);
    if (colourKnown)
        m_automatic->SetValue(cf.dwEffects & CFE_AUTOCOLOR);
    else
        m_automatic->Set3StateValue(wxCHK_UNDETERMINED);
    m_colour = new wxColourPickerCtrl(this, wxID_ANY, ToColour(cf.crTextColor));
    colourRow->Add(m_colour, Label());
    colourRow->Add(m_automatic, Label().Border(wxLEFT));
    effects->Add(new wxStaticText(this, wxID_ANY, LoadResString(kColourLabel)), Label());
    effects->Add(colourRow);

    m_initialOffset = FormatTwipsAsLength((cf.dwMask & CFM_OFFSET) ? cf.yOffset : 0);
    m_offset = NumberBox(this, m_initialOffset);
    AddRow(effects, this, kOffsetLabel, m_offset);

    auto* sampleBox = new wxStaticBoxSizer(wxVERTICAL, this, LoadResString(kSample));
    m_sample = new wxWindow(sampleBox->GetStaticBox(), wxID_ANY, wxDefaultPosition, FromDIP(wxSize(300, 60)));
    m_sample->SetBackgroundStyle(wxBG_STYLE_PAINT);
    sampleBox->Add(m_sample, wxSizerFlags(1).Expand().Border());
    column->Add(sampleBox, wxSizerFlags().Expand().Border(wxLEFT | wxRIGHT | wxTOP));
    FinishDialog(*this, column);

    m_sample->Bind(wxEVT_PAINT, [this](wxPaintEvent&) {
        wxAutoBufferedPaintDC dc(m_sample);
        const CHARFORMAT2W shown = GetFormat();
        const bool automatic = !(shown.dwMask & CFM_COLOR) || (shown.dwEffects & CFE_AUTOCOLOR);
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        // The sample's height is at most the box's: large sizes show in part.
        const int points = std::clamp((shown.dwMask & CFM_SIZE) ? shown.yHeight / 20 : 12, 4, 48);
        wxFontInfo info(points);
        if (shown.dwMask & CFM_FACE)
            info.FaceName(GetFaceName(shown));
        info.Bold((shown.dwEffects & CFE_BOLD) != 0).Italic((shown.dwEffects & CFE_ITALIC) != 0);
        info.Strikethrough((shown.dwEffects & CFE_STRIKEOUT) != 0);
        info.Underlined(UnderlineIndex(shown) > 0);
        dc.SetFont(wxFont(info));
        dc.SetTextForeground(automatic ? *wxBLACK : ToColour(shown.crTextColor));
        const wxString text = LoadResString(kSampleText);
        const wxSize extent = dc.GetTextExtent(text);
        const wxSize area = m_sample->GetClientSize();
        dc.DrawText(text, (area.x - extent.x) / 2, (area.y - extent.y) / 2);
    });
    auto refresh = [this](wxCommandEvent& event) {
        UpdateSample();
        event.Skip();
    };
    m_face->Bind(wxEVT_COMBOBOX, refresh);
    m_face->Bind(wxEVT_TEXT, refresh);
    m_size->Bind(wxEVT_COMBOBOX, refresh);
    m_size->Bind(wxEVT_TEXT, refresh);
    m_style->Bind(wxEVT_LISTBOX, refresh);
    m_underline->Bind(wxEVT_CHOICE, refresh);
    m_strike->Bind(wxEVT_CHECKBOX, refresh);
    m_automatic->Bind(wxEVT_CHECKBOX, refresh);
    m_colour->Bind(wxEVT_COLOURPICKER_CHANGED, [this](wxColourPickerEvent& event) {
        // A chosen colour is no longer the automatic one.
        m_colourPicked = true;
        m_automatic->SetValue(false);
        UpdateSample();
        event.Skip();
    });
}

void CTextFontDialog::UpdateSample()
{
    if (m_sample)
        m_sample->Refresh(false);
}

CHARFORMAT2W CTextFontDialog::GetFormat() const
{
    CHARFORMAT2W cf = m_initial;
    const wxString face = m_face->GetValue().Strip(wxString::both);
    if (!face.empty() && (face != m_initialFace || (m_initial.dwMask & CFM_FACE))) {
        SetFaceName(cf, face);
        cf.dwMask |= CFM_FACE;
    }
    if (const int style = m_style->GetSelection(); style != wxNOT_FOUND)
        SetFontStyleIndex(cf, style);
    // A size that is no number or out of range keeps the size the record had.
    if (int twips = 0; m_size->GetValue() != m_initialSize && ParseFontDialogSize(m_size->GetValue(), twips)) {
        cf.yHeight = twips;
        cf.dwMask |= CFM_SIZE;
    }
    if (const int underline = m_underline->GetSelection(); underline != wxNOT_FOUND)
        SetUnderlineIndex(cf, underline);
    if (const wxCheckBoxState strike = m_strike->Get3StateValue(); strike != wxCHK_UNDETERMINED) {
        cf.dwMask |= CFM_STRIKEOUT;
        cf.dwEffects = strike == wxCHK_CHECKED ? (cf.dwEffects | CFE_STRIKEOUT) : (cf.dwEffects & ~CFE_STRIKEOUT);
    }
    const wxCheckBoxState automatic = m_automatic->Get3StateValue();
    if (automatic == wxCHK_CHECKED) {
        cf.dwMask |= CFM_COLOR;
        cf.dwEffects |= CFE_AUTOCOLOR;
    } else if (automatic == wxCHK_UNCHECKED || m_colourPicked) {
        cf.dwMask |= CFM_COLOR;
        cf.dwEffects &= ~CFE_AUTOCOLOR;
        cf.crTextColor = FromColour(m_colour->GetColour());
    }
    if (int32_t offset = 0; m_offset->GetValue() != m_initialOffset && ParseLength(m_offset->GetValue(), offset)) {
        cf.yOffset = offset;
        cf.dwMask |= CFM_OFFSET;
    }
    return cf;
}

// ---------------------------------------------------------------------------- paragraph

CTextParagraphDialog::CTextParagraphDialog(wxWindow* parent, const ParaFormatRecord& pf)
    : COwnerPlaced(parent, wxID_ANY, LoadResString(kParagraphTitle)), m_initial(pf)
{
    auto* column = new wxBoxSizer(wxVERTICAL);
    auto* alignmentRow = new wxBoxSizer(wxHORIZONTAL);
    m_alignment = new wxChoice(this, wxID_ANY);
    for (unsigned i = 0; i < 4; ++i)
        m_alignment->Append(LoadResString(kAlignmentNames + i));
    m_alignment->SetSelection(GetParaAlignmentIndex(pf));
    alignmentRow->Add(new wxStaticText(this, wxID_ANY, LoadResString(kAlignmentLabel)), Label());
    alignmentRow->Add(m_alignment, wxSizerFlags(1).Border(wxLEFT));
    column->Add(alignmentRow, wxSizerFlags().Expand().Border(wxLEFT | wxRIGHT | wxTOP));

    // Both indent bits name the left edge; the first line needs the offset alone.
    const bool indentsKnown = (pf.dwMask & (PFM_STARTINDENT | PFM_OFFSETINDENT)) && (pf.dwMask & PFM_OFFSET);
    m_initialLeft = indentsKnown ? FormatTwipsAsLength(ParagraphLeftIndent(pf)) : wxString();
    m_initialFirst = (pf.dwMask & PFM_OFFSET) ? FormatTwipsAsLength(ParagraphFirstLineIndent(pf)) : wxString();
    m_initialRight = (pf.dwMask & PFM_RIGHTINDENT) ? FormatTwipsAsLength(pf.dxRightIndent) : wxString();
    wxFlexGridSizer* indents = AddGroup(this, column, kIndents);
    AddRow(indents, this, kLeftLabel, m_left = NumberBox(this, m_initialLeft));
    AddRow(indents, this, kRightLabel, m_right = NumberBox(this, m_initialRight));
    AddRow(indents, this, kFirstLineLabel, m_firstLine = NumberBox(this, m_initialFirst));

    m_initialBefore = (pf.dwMask & PFM_SPACEBEFORE) ? FormatTwipsAsLength(pf.dySpaceBefore) : wxString();
    m_initialAfter = (pf.dwMask & PFM_SPACEAFTER) ? FormatTwipsAsLength(pf.dySpaceAfter) : wxString();
    wxFlexGridSizer* spacing = AddGroup(this, column, kSpacing);
    AddRow(spacing, this, kBeforeLabel, m_before = NumberBox(this, m_initialBefore));
    AddRow(spacing, this, kAfterLabel, m_after = NumberBox(this, m_initialAfter));
    m_spacing = new wxChoice(this, wxID_ANY);
    for (unsigned id : {kSingle, kOneAndHalf, kDouble, kAtLeast, kExactly, kMultiple})
        m_spacing->Append(LoadResString(id));
    const bool spacingKnown = pf.dwMask & PFM_LINESPACING;
    m_spacing->SetSelection(spacingKnown && pf.bLineSpacingRule <= LineSpacingTwentieths ? pf.bLineSpacingRule
                                                                                          : wxNOT_FOUND);
    AddRow(spacing, this, kLineSpacingLabel, m_spacing);
    m_initialValue = spacingKnown ? FormatLineSpacingValue(pf.bLineSpacingRule, pf.dyLineSpacing) : wxString();
    AddRow(spacing, this, kAtLabel, m_spacingValue = NumberBox(this, m_initialValue));
    FinishDialog(*this, column);
    UpdateSpacingValue();
    m_spacing->Bind(wxEVT_CHOICE, [this](wxCommandEvent& event) {
        const int rule = m_spacing->GetSelection();
        // A rule that takes a value starts from a sensible one.
        if (rule != wxNOT_FOUND && LineSpacingTakesValue(uint8_t(rule))) {
            int32_t value = 0;
            if (!ParseLineSpacingValue(uint8_t(rule), m_spacingValue->GetValue(), value))
                m_spacingValue->SetValue(rule == LineSpacingTwentieths ? wxString("1") : wxString("12"));
        } else {
            m_spacingValue->ChangeValue(wxString());
        }
        UpdateSpacingValue();
        event.Skip();
    });
}

void CTextParagraphDialog::UpdateSpacingValue()
{
    const int rule = m_spacing->GetSelection();
    m_spacingValue->Enable(rule != wxNOT_FOUND && LineSpacingTakesValue(uint8_t(rule)));
}

ParaFormatRecord CTextParagraphDialog::GetFormat() const
{
    ParaFormatRecord pf = m_initial;
    if (const int alignment = m_alignment->GetSelection(); alignment != wxNOT_FOUND) {
        pf.dwMask |= PFM_ALIGNMENT;
        pf.wAlignment = uint16_t(alignment + 1);
    }
    // A value is taken when it was single in the selection or the user typed it; a text that
    // is no number keeps what was there.
    auto take = [](const wxTextCtrl* box, const wxString& initial, bool known, int32_t& value) {
        // An untouched box keeps the exact value (the text shows it rounded).
        if (box->GetValue() == initial)
            return known;
        int32_t typed = 0;
        if (!ParseLength(box->GetValue(), typed))
            return known;
        value = typed;
        return true;
    };
    int32_t left = ParagraphLeftIndent(pf), firstLine = ParagraphFirstLineIndent(pf);
    const bool leftKnown = !m_initialLeft.empty(), firstKnown = !m_initialFirst.empty();
    const bool leftSet = take(m_left, m_initialLeft, leftKnown, left);
    const bool firstSet = take(m_firstLine, m_initialFirst, firstKnown, firstLine);
    if (leftSet || firstSet) {
        pf.dwMask &= ~PFM_STARTINDENT;
        SetParagraphIndents(pf, left, firstLine);
    }
    if (take(m_right, m_initialRight, !m_initialRight.empty() || (m_initial.dwMask & PFM_RIGHTINDENT), pf.dxRightIndent))
        pf.dwMask |= PFM_RIGHTINDENT;
    if (take(m_before, m_initialBefore, m_initial.dwMask & PFM_SPACEBEFORE, pf.dySpaceBefore))
        pf.dwMask |= PFM_SPACEBEFORE;
    if (take(m_after, m_initialAfter, m_initial.dwMask & PFM_SPACEAFTER, pf.dySpaceAfter))
        pf.dwMask |= PFM_SPACEAFTER;
    pf.dySpaceBefore = std::max(0, pf.dySpaceBefore);
    pf.dySpaceAfter = std::max(0, pf.dySpaceAfter);
    const bool spacingUntouched = (m_initial.dwMask & PFM_LINESPACING) && m_spacing->GetSelection() ==
        int(m_initial.bLineSpacingRule) && m_spacingValue->GetValue() == m_initialValue;
    if (const int rule = m_spacing->GetSelection(); rule != wxNOT_FOUND && !spacingUntouched) {
        const auto r = uint8_t(rule);
        int32_t value = 0;
        if (!LineSpacingTakesValue(r)) {
            pf.dwMask |= PFM_LINESPACING;
            pf.bLineSpacingRule = r;
            pf.dyLineSpacing = 0;
        } else if (ParseLineSpacingValue(r, m_spacingValue->GetValue(), value)) {
            pf.dwMask |= PFM_LINESPACING;
            pf.bLineSpacingRule = r;
            pf.dyLineSpacing = value;
        }
    }
    return pf;
}

// ---------------------------------------------------------------------------- tables

CInsertTableDialog::CInsertTableDialog(wxWindow* parent, int rows, int columns)
    : COwnerPlaced(parent, wxID_ANY, LoadResString(kInsertTableTitle))
{
    auto* column = new wxBoxSizer(wxVERTICAL);
    auto* grid = new wxFlexGridSizer(2, wxSize(FromDIP(8), FromDIP(4)));
    m_columns = new wxSpinCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxSP_ARROW_KEYS, 1,
                               kMostTableCells, std::clamp(columns, 1, kMostTableCells));
    m_rows = new wxSpinCtrl(this, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxSP_ARROW_KEYS, 1,
                            kMostTableCells, std::clamp(rows, 1, kMostTableCells));
    AddRow(grid, this, kColumnsLabel, m_columns);
    AddRow(grid, this, kRowsLabel, m_rows);
    column->Add(grid, wxSizerFlags().Border());
    FinishDialog(*this, column);
}

int CInsertTableDialog::GetRows() const
{
    return std::clamp(m_rows->GetValue(), 1, kMostTableCells);
}

int CInsertTableDialog::GetColumns() const
{
    return std::clamp(m_columns->GetValue(), 1, kMostTableCells);
}

CTableColumnsDialog::CTableColumnsDialog(wxWindow* parent, const std::vector<int32_t>& widths)
    : COwnerPlaced(parent, wxID_ANY, LoadResString(kTablePropertiesTitle)), m_initial(widths)
{
    auto* column = new wxBoxSizer(wxVERTICAL);
    auto* box = new wxStaticBoxSizer(wxVERTICAL, this, LoadResString(kColumnWidths));
    auto* grid = new wxFlexGridSizer(2, wxSize(FromDIP(8), FromDIP(4)));
    for (size_t i = 0; i < widths.size(); ++i) {
        grid->Add(new wxStaticText(box->GetStaticBox(), wxID_ANY,
                                   wxString::Format(LoadResString(kColumnLabel), int(i + 1))), Label());
        auto* width = new wxTextCtrl(box->GetStaticBox(), wxID_ANY, FormatTwipsAsLength(widths[i]),
                                     wxDefaultPosition, wxSize(FromDIP(70), -1));
        grid->Add(width);
        m_boxes.push_back(width);
    }
    box->Add(grid, wxSizerFlags().Border());
    column->Add(box, wxSizerFlags().Expand().Border(wxLEFT | wxRIGHT | wxTOP));
    FinishDialog(*this, column);
}

std::vector<int32_t> CTableColumnsDialog::GetWidths() const
{
    std::vector<int32_t> widths = m_initial;
    for (size_t i = 0; i < m_boxes.size() && i < widths.size(); ++i)
        if (int32_t typed = 0; ParseLength(m_boxes[i]->GetValue(), typed) && typed >= kLeastColumnTwips)
            widths[i] = typed;
    return widths;
}

// ---------------------------------------------------------------------------- runners

bool RunTextFontDialog(wxWindow* parent, CHARFORMAT2W& cf)
{
    CTextFontDialog dialog(parent, cf);
    if (dialog.ShowModal() != wxID_OK)
        return false;
    cf = dialog.GetFormat();
    return true;
}

bool RunTextParagraphDialog(wxWindow* parent, ParaFormatRecord& pf)
{
    CTextParagraphDialog dialog(parent, pf);
    if (dialog.ShowModal() != wxID_OK)
        return false;
    pf = dialog.GetFormat();
    return true;
}

// The control's own dialogs over its selection.

bool CTextControl::ShowFontDialog(wxWindow* parent, bool& accepted)
{
    accepted = false;
    if (!IsEditable())
        return false;
    CHARFORMAT2W cf;
    GetCharFormat(cf);
    const CHARFORMAT2W before = cf;
    if (!RunTextFontDialog(parent ? parent : m_window, cf))
        return true;
    accepted = true;
    // Only what the mask names changes: what was mixed and left alone stays as each
    // character has it.
    if (cf == before)
        return true;
    BeginHostEdit();
    MergeCharFormat(cf);
    EndHostEdit();
    return true;
}

bool CTextControl::ShowInsertTableDialog(wxWindow* parent)
{
    if (!IsEditable())
        return false;
    CInsertTableDialog dialog(parent ? parent : m_window, 2, 2);
    return dialog.ShowModal() == wxID_OK && InsertTable(dialog.GetRows(), dialog.GetColumns());
}

bool CTextControl::ShowTableColumnsDialog(wxWindow* parent)
{
    std::vector<int32_t> widths;
    if (!IsEditable() || !GetTableColumnWidths(widths))
        return false;
    CTableColumnsDialog dialog(parent ? parent : m_window, widths);
    if (dialog.ShowModal() != wxID_OK)
        return false;
    const std::vector<int32_t> chosen = dialog.GetWidths();
    return chosen != widths && SetTableColumnWidths(chosen);
}

int CTextControl::ShowParagraphDialog(wxWindow* parent)
{
    if (!IsEditable())
        return 0;
    ParaFormatRecord pf;
    GetParaFormat(pf);
    const ParaFormatRecord before = pf;
    if (!RunTextParagraphDialog(parent ? parent : m_window, pf))
        return 1;
    if (!(pf == before)) {
        BeginHostEdit();
        SetParaFormat(pf);
        EndHostEdit();
    }
    return 2;
}
