/*
 * Shows a text format on a small tool bar and turns picks of font, size, colour, style and
 * alignment into changes of a text control. Two records, m_cf for characters and m_pf for
 * paragraphs, hold what is shown; SetFormat and SetParaFormat fill them from outside, ReadTarget
 * from the control's selection. Picks of face, size, style and alignment change the record first,
 * then the control found by Target(), and then give the focus back to the editing window. A bit
 * missing from a record's mask means a mixed or unknown value. InitPage builds the bar, so methods
 * that can run earlier test for its controls.
 */
#include "cueeditor/bars/gui/TextPaletteDialog.h"

#include "base/CommandIds.h"
#include "base/GlobalHelpers.h"
#include "controls/gui/ColorGridPopup.h"
#include "editor/TextControl.h"
#include "cueeditor/bars/TextToolRules.h"
#include "cueeditor/bars/gui/EffectsDialog.h"
#include "cueeditor/grid/GridHelpers.h"
#include "model/Item.h"
#include "model/MediaItem.h"
#include "output/FontDialogData.h"
#include "output/PreviewEditCore.h"
#include "output/gui/EditWindowEvents.h"

#include <wx/artprov.h>

#include <algorithm>
#include <wx/aui/auibar.h>
#include <wx/colordlg.h>
#include <wx/dcmemory.h>
#include <wx/menu.h>
#include <wx/settings.h>
#include <wx/sizer.h>

#include <iterator>

// One instance for the whole program, made on the first call, so a hook set in it holds for every
// palette. The handler for more colours calls chooseColor, when set, in place of the toolkit's
// dialog.
CTextToolHooks& TextToolHooks()
{
    static CTextToolHooks hooks;
    return hooks;
}

namespace {
constexpr unsigned kFormatTitle = 215;
constexpr unsigned kFontTip = 65213;
constexpr unsigned kSizeTip = 139;
constexpr unsigned kFontColorTip = 65214;
constexpr unsigned kBoldTip = 65215;
constexpr unsigned kItalicTip = 65216;
constexpr unsigned kUnderlineTip = 65217;
constexpr unsigned kAlignmentTip = 65218;
constexpr unsigned kTextEffectsTip = 65219;
constexpr unsigned kAutomaticText = 65221;
constexpr unsigned kMoreColorsText = 65222;
constexpr int kAlignmentCommands[] = {33201, 33202, 33203, 33346};
// Matches kAlignmentCommands by position: 33202 at index 1 means PFA_CENTER. The loops run over
// the first array and index this one, so both have to grow together.
constexpr uint16_t kAlignmentOfCommand[] = {PFA_LEFT, PFA_CENTER, PFA_RIGHT, PFA_JUSTIFY};
// The colour grid of the drop-down, 0x00BBGGRR.
constexpr uint32_t kGridColors[] = {
    0x000000, 0x003399, 0x003333, 0x003300, 0x663300, 0x800000, 0x993333, 0x333333,
    0x000080, 0x0066FF, 0x008080, 0x008000, 0x808000, 0xFF0000, 0x996666, 0x808080,
    0x0000FF, 0x0099FF, 0x00CC99, 0x669933, 0xCCCC33, 0xFF6633, 0x800080, 0x999999,
    0xFF00FF, 0x00CCFF, 0x00FFFF, 0x00FF00, 0xFFFF00, 0xFFCC00, 0x663399, 0xC0C0C0,
    0xCC99FF, 0x99CCFF, 0x99FFFF, 0xCCFFCC, 0xFFFFCC, 0xFFCC99, 0xFF99CC, 0xFFFFFF,
};
// Indexed by AlignmentIconIndex in the order left, right, centre, justify, which is not the order
// of the commands above. Entry 4 is the picture the button starts with.
const char* const kAlignmentArt[] = {"format-justify-left", "format-justify-right", "format-justify-center",
                                     "format-justify-fill", "format-justify-left"};

uint32_t ButtonTextColor()
{
    const wxColour c = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNTEXT);
    return MakeColorRef(c.Red(), c.Green(), c.Blue());
}

wxColour ToColour(uint32_t ref)
{
    // Red sits in the lowest byte: 0x0066FF gives red 255, green 102 and blue 0. The top byte is
    // ignored.
    return wxColour(ref & 0xFF, (ref >> 8) & 0xFF, (ref >> 16) & 0xFF);
}

wxBitmap Swatch(uint32_t ref, int size)
{
    wxBitmap bitmap(size, size);
    wxMemoryDC dc(bitmap);
    dc.SetBackground(wxBrush(ToColour(ref)));
    dc.Clear();
    dc.SetPen(*wxGREY_PEN);
    // The empty brush lets the grey frame be drawn without covering the colour that Clear has just
    // filled in.
    dc.SetBrush(*wxTRANSPARENT_BRUSH);
    dc.DrawRectangle(0, 0, size, size);
    return bitmap;
}

wxBitmapBundle Art(const char* name, const wxArtID& fallback, int size)
{
    wxBitmapBundle bundle = wxArtProvider::GetBitmapBundle(name, wxART_TOOLBAR, wxSize(size, size));
    // Whether a named icon exists depends on the installed art, so the fallback id supplies a
    // picture when the name gives none.
    if (!bundle.IsOk())
        bundle = wxArtProvider::GetBitmapBundle(fallback, wxART_TOOLBAR, wxSize(size, size));
    return bundle;
}
} // namespace

CControlPaletteFontComboBox::CControlPaletteFontComboBox(wxWindow* parent, wxWindowID id, int width)
    : wxOwnerDrawnComboBox(parent, id, wxString(), wxDefaultPosition, wxSize(width, -1), 0, nullptr, wxCB_READONLY)
{
}

// At most one face from outside the list is held, at index 0, with its name in m_missingFace.
// Showing an unlisted "Foo" inserts it there; showing "Arial" next deletes entry 0 before the
// search, so "Foo" does not linger. This works only while nothing else is inserted at the top. An
// empty face clears the box.
void CControlPaletteFontComboBox::ShowFace(const wxString& face)
{
    if (!m_missingFace.empty() && m_missingFace != face) {
        Delete(0);
        m_missingFace.clear();
    }
    int index = face.empty() ? wxNOT_FOUND : FindString(face, true);
    if (index == wxNOT_FOUND && !face.empty()) {
        Insert(face, 0);
        m_missingFace = face;
        index = 0;
    }
    if (index == wxNOT_FOUND)
        SetValue(wxString());
    else
        SetSelection(index);
}

void CControlPaletteFontComboBox::OnDrawItem(wxDC& dc, const wxRect& rect, int item, int flags) const
{
    if (item == wxNOT_FOUND)
        return;
    const wxString name = GetString(item);
    const bool selected = (flags & wxODCB_PAINTING_SELECTED) != 0;
    // Only rows of the open list get the highlight; the closed box is painted in the plain text
    // colour.
    if (selected && !(flags & wxODCB_PAINTING_CONTROL)) {
        dc.SetBrush(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT)));
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.DrawRectangle(rect);
        dc.SetTextForeground(wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHTTEXT));
    } else {
        dc.SetTextForeground(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT));
    }
    // The box itself shows the name in the interface font; the list shows each face.
    wxFont font = (flags & wxODCB_PAINTING_CONTROL) ? GetFont() : wxFont(wxFontInfo(10).FaceName(name));
    // The font has to be set before GetCharHeight, which measures the font in the DC. A character
    // height of 16 in a row of 22 starts the text 3 pixels down.
    dc.SetFont(font);
    dc.DrawText(name, rect.x + 3, rect.y + (rect.height - dc.GetCharHeight()) / 2);
}

wxCoord CControlPaletteFontComboBox::OnMeasureItem(size_t) const
{
    // One height for all rows, whatever their face, so a tall font cannot stretch its row.
    return FromDIP(22);
}

CTextPaletteDialog::CTextPaletteDialog(int paintTheme) : CChildFontDialog(false), m_paintTheme(paintTheme) {}

const std::vector<int>& CTextPaletteDialog::GetSizeTable() const
{
    return PaletteSizeTable();
}

void CTextPaletteDialog::InitPage()
{
    // The base page comes first, then the bar, its sizer and the handlers. The records are shown
    // last, so a format set before the page existed appears on the new controls.
    CChildFontDialog::InitPage();
    const int icon = FromDIP(16);
    m_toolBar = new wxAuiToolBar(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                 wxAUI_TB_DEFAULT_STYLE | wxAUI_TB_HORIZONTAL);
    m_toolBar->SetName(LoadResString(kFormatTitle));
    m_toolBar->SetToolBitmapSize(wxSize(icon, icon));
    m_paletteFont = new CControlPaletteFontComboBox(m_toolBar, kPaletteFontBox, FromDIP(130));
    for (const wxString& face : ScalableFontFamilies())
        m_paletteFont->Append(face);
    m_paletteFont->SetToolTip(LoadResString(kFontTip));
    m_toolBar->AddControl(m_paletteFont, LoadResString(kFontTip));
    m_paletteSize = new CSizeComboBox(m_toolBar, kPaletteSizeBox, wxSize(FromDIP(50), -1));
    // Wide enough that the entry beside the arrow button shows a size such as "22.5" whole.
    m_paletteSize->SetInitialSize(wxSize(
        std::max(FromDIP(50), m_paletteSize->GetSizeFromTextSize(m_paletteSize->GetTextExtent(wxS("000.0")).x).x), -1));
    m_paletteSize->SetToolTip(LoadResString(kSizeTip));
    m_toolBar->AddControl(m_paletteSize, LoadResString(kSizeTip));
    m_toolBar->AddSeparator();
    m_toolBar->AddTool(kPaletteTextColor, wxString(), Swatch(0, icon), LoadResString(kFontColorTip));
    m_toolBar->SetToolDropDown(kPaletteTextColor, true);
    // Kept in the object because UpdateCommandStates swaps these pictures for greyed copies and
    // back.
    m_attributeArt[0] = Art("format-text-bold", wxART_MISSING_IMAGE, icon);
    m_attributeArt[1] = Art("format-text-italic", wxART_MISSING_IMAGE, icon);
    m_attributeArt[2] = Art("format-text-underline", wxART_MISSING_IMAGE, icon);
    m_toolBar->AddTool(kPaletteBold, wxString(), m_attributeArt[0], LoadResString(kBoldTip), wxITEM_CHECK);
    m_toolBar->AddTool(kPaletteItalic, wxString(), m_attributeArt[1], LoadResString(kItalicTip), wxITEM_CHECK);
    m_toolBar->AddTool(kPaletteUnderline, wxString(), m_attributeArt[2], LoadResString(kUnderlineTip), wxITEM_CHECK);
    m_toolBar->AddSeparator();
    m_toolBar->AddTool(kPaletteAlignment, wxString(), Art(kAlignmentArt[4], wxART_MISSING_IMAGE, icon),
                       LoadResString(kAlignmentTip));
    m_toolBar->SetToolDropDown(kPaletteAlignment, true);
    m_toolBar->AddSeparator();
    m_toolBar->AddTool(kPaletteTextEffects, wxString(), Art("format-text-strikethrough", wxART_TIP, icon),
                       LoadResString(kTextEffectsTip));
    // Realize lays out what has been added, so it has to follow the last AddTool and AddControl.
    m_toolBar->Realize();

    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_toolBar, wxSizerFlags().Expand());
    SetSizer(sizer, true);
    Fit();

    m_paletteFont->Bind(wxEVT_COMBOBOX, [this](wxCommandEvent&) {
        const wxString face = m_paletteFont->GetValue();
        if (!face.empty()) {
            SetFaceName(m_cf, face);
            NotifyChanged(CFM_FACE);
        }
    });
    m_paletteSize->Bind(wxEVT_COMBOBOX, [this](wxCommandEvent&) {
        // The item data holds the size in twips, so the choice does not depend on reading back the
        // displayed text.
        const int index = m_paletteSize->GetSelection();
        if (index >= 0)
            PaletteChooseSize(int(m_paletteSize->GetItemData(index)));
    });
    m_paletteSize->onEnter = [this] { PaletteTypeSize(m_paletteSize->GetValue()); };
    Bind(wxEVT_TOOL, [this](wxCommandEvent&) { ApplyColor(m_currentColor); }, kPaletteTextColor);
    // The drop-down event can also come from a press on the button's face, so the flag decides:
    // the arrow opens the colour grid, the face applies the last colour again.
    Bind(wxEVT_AUITOOLBAR_TOOL_DROPDOWN, [this](wxAuiToolBarEvent& e) {
        if (e.IsDropDownClicked())
            ShowColorMenu();
        else
            ApplyColor(m_currentColor);
    }, kPaletteTextColor);
    Bind(wxEVT_AUITOOLBAR_TOOL_DROPDOWN, [this](wxAuiToolBarEvent&) { ShowAlignmentMenu(); }, kPaletteAlignment);
    Bind(wxEVT_TOOL, [this](wxCommandEvent&) { ShowAlignmentMenu(); }, kPaletteAlignment);
    Bind(wxEVT_TOOL, [this](wxCommandEvent&) { ToggleBold(); }, kPaletteBold);
    Bind(wxEVT_TOOL, [this](wxCommandEvent&) { ToggleItalic(); }, kPaletteItalic);
    Bind(wxEVT_TOOL, [this](wxCommandEvent&) { ToggleUnderline(); }, kPaletteUnderline);
    Bind(wxEVT_TOOL, [this](wxCommandEvent&) { RunTextEffects(); }, kPaletteTextEffects);
    // Bound under the mapped ids that ShowAlignmentMenu gives its items; each lambda keeps the
    // program's own number, which SetAlignment looks up.
    for (int command : kAlignmentCommands)
        Bind(wxEVT_MENU, [this, command](wxCommandEvent&) { SetAlignment(command); }, MapCommandId(command));
    Bind(wxEVT_MENU, [this](wxCommandEvent&) { ChooseAutomaticColor(); }, kPaletteAutomaticColor);
    // Grid ids are consecutive, so the offset from the first is the index into kGridColors. With
    // 40 colours the range ends at the first id plus 39.
    Bind(wxEVT_MENU, [this](wxCommandEvent& e) {
        ApplyColor(kGridColors[e.GetId() - kPaletteFirstGridColor]);
    }, kPaletteFirstGridColor, kPaletteFirstGridColor + int(std::size(kGridColors)) - 1);
    Bind(wxEVT_MENU, [this](wxCommandEvent&) {
        // Starts as the current colour and is applied only after a choice, so cancelling changes
        // nothing.
        uint32_t color = m_currentColor;
        bool chosen = false;
        if (TextToolHooks().chooseColor) {
            chosen = TextToolHooks().chooseColor(this, color);
        } else {
            wxColourData data;
            data.SetColour(ToColour(color));
            wxColourDialog dialog(this, &data);
            if (dialog.ShowModal() == wxID_OK) {
                const wxColour c = dialog.GetColourData().GetColour();
                color = MakeColorRef(c.Red(), c.Green(), c.Blue());
                chosen = true;
            }
        }
        if (chosen)
            ApplyColor(color);
    }, kPaletteMoreColors);
    Bind(wxEVT_IDLE, [this](wxIdleEvent& e) {
        UpdateCommandStates();
        e.Skip();
    });
    // The editing window's text notices (1525, any code): the palette shows what the
    // caret or selection of its target now holds.
    Bind(EVT_EDIT_WINDOW_MESSAGE, [this](CPreviewNotifyEvent& e) {
        // Other messages are skipped so that further handlers can still get them.
        if (e.GetId() != kMsgTextNotice) {
            e.Skip();
            return;
        }
        if (CTextControl* target = Target(); target && target->GetWindow())
            ReadTarget();
    });

    SetFormat(m_cf);
    UpdateAlignmentButton();
}

void CTextPaletteDialog::RepositionToolBar()
{
    if (m_toolBar && m_paletteFont && m_paletteSize)
        Layout();
}

void CTextPaletteDialog::SetItem(CMainItem** cue, bool itemMode)
{
    // This points at the host's own cue pointer and is read anew at each use. The host can switch
    // cues without calling again, but its variable has to live as long as the palette uses it.
    m_cue = cue;
    m_itemMode = itemMode;
}

// Looked up at each use and not stored, since the control can change or be absent. Callers have to
// cope with null.
CTextControl* CTextPaletteDialog::Target() const
{
    return m_validator ? m_validator->GetTextControl() : nullptr;
}

bool CTextPaletteDialog::CanEdit() const
{
    return PaletteCanEdit(m_cue ? *m_cue : nullptr, m_itemMode);
}

void CTextPaletteDialog::SetFormat(const CHARFORMAT2W& cf)
{
    // The base call has to come first, because the steps after it read the result from m_cf. A
    // format without CFM_COLOR leaves the last colour on the button, while one without CFM_FACE
    // blanks the font box.
    CChildFontDialog::SetFormat(cf);
    UpdateAttributeStates();
    if (cf.dwMask & CFM_COLOR)
        m_currentColor = (cf.dwEffects & CFE_AUTOCOLOR) ? ButtonTextColor() : cf.crTextColor;
    if (m_paletteFont)
        m_paletteFont->ShowFace((m_cf.dwMask & CFM_FACE) ? GetFaceName(m_cf) : wxString());
    RefillPaletteSizes();
    if (m_toolBar) {
        m_toolBar->SetToolBitmap(kPaletteTextColor, Swatch(m_currentColor, FromDIP(16)));
        m_toolBar->Refresh();
    }
}

void CTextPaletteDialog::RefillPaletteSizes()
{
    if (!m_paletteSize)
        return;
    std::vector<std::pair<wxString, int>> sizes;
    // Twips are twentieths of a point, so 12 points go in as 240.
    for (int points : PaletteSizeTable())
        sizes.emplace_back(wxString::Format("%d", points), points * 20);
    FillSizes(*m_paletteSize, sizes);
    // A known size replaces the text, such as 22.5 for 450 twips. An unknown one blanks the box,
    // but not while it has the focus, so half-typed input survives.
    if ((m_cf.dwMask & CFM_SIZE) && m_cf.yHeight > 0)
        m_paletteSize->SetValue(FormatTwipsAsPoints(m_cf.yHeight));
    else if (!m_paletteSize->HasFocus())
        m_paletteSize->SetValue(wxString());
}

// Gives each attribute 0 for off, 1 for on, or 2 for mixed when its mask bit is missing. With
// CFM_BOLD set and CFE_BOLD clear, m_states[0] becomes 0. ToggleAttribute and UpdateCommandStates
// rely on the order bold, italic, underline.
void CTextPaletteDialog::UpdateAttributeStates()
{
    const uint32_t masks[] = {CFM_BOLD, CFM_ITALIC, CFM_UNDERLINE};
    const uint32_t effects[] = {CFE_BOLD, CFE_ITALIC, CFE_UNDERLINE};
    for (int i = 0; i < 3; ++i)
        m_states[i] = !(m_cf.dwMask & masks[i]) ? 2 : (m_cf.dwEffects & effects[i]) ? 1 : 0;
}

// Passes a change already made in the records to the base, then to the text control. One mask
// carries character bits and the paragraph bit, and the callers here pass one kind at a time.
// Style toggles and ApplyColor call the base version instead, because they write to the control
// themselves.
void CTextPaletteDialog::NotifyChanged(uint32_t mask)
{
    CChildFontDialog::NotifyChanged(mask);
    if (CTextControl* target = Target()) {
        if (mask & (CFM_FACE | CFM_SIZE)) {
            CHARFORMAT2W cf;
            cf.dwMask = CFM_SIZE | (mask & CFM_FACE);
            // Integer division drops part points before the control gets the size: 450 twips
            // become 440, while m_cf keeps 450.
            cf.yHeight = m_cf.yHeight / 20 * 20;
            if (mask & CFM_FACE)
                SetFaceName(cf, GetFaceName(m_cf));
            // Face and size only: the selection keeps its underline, offset and background.
            target->MergeCharFormat(cf);
        }
        if (mask & PFM_ALIGNMENT)
            target->SetParaFormat(m_pf);
    }
    if (mask & CFM_UNDERLINE)
        UpdateAttributeStates();
    Refocus();
}

void CTextPaletteDialog::Refocus()
{
    // Put off until the current event is finished, so that the pressed control does not take the
    // focus back afterwards. The target is looked up inside the deferred call, because it may have
    // changed by then.
    CallAfter([this] {
        CTextControl* target = Target();
        wxWindow* window = target ? target->GetWindow() : nullptr;
        if (!window)
            return;
        if (wxWindow* parent = window->GetParent())
            parent->Refresh(false);
        window->Refresh(false);
        window->SetFocus();
    });
}

void CTextPaletteDialog::ToggleAttribute(int attribute)
{
    const uint32_t masks[] = {CFM_BOLD, CFM_ITALIC, CFM_UNDERLINE};
    const uint32_t effects[] = {CFE_BOLD, CFE_ITALIC, CFE_UNDERLINE};
    // Off and mixed both turn on; only an attribute that is set throughout turns off.
    const bool on = m_states[attribute] != 1;
    m_states[attribute] = on ? 1 : 0;
    if (on)
        m_cf.dwEffects |= effects[attribute];
    else
        m_cf.dwEffects &= ~effects[attribute];
    m_cf.dwMask |= masks[attribute];
    if (attribute == 2) {
        m_cf.bUnderlineType = on ? CFU_UNDERLINE : CFU_UNDERLINENONE;
        m_cf.dwMask |= CFM_UNDERLINETYPE;
    }
    CChildFontDialog::NotifyChanged(CFM_UNDERLINE);
    if (CTextControl* target = Target()) {
        CHARFORMAT2W cf;
        // The mask names just this attribute, so the selection keeps its others. A mask bit with
        // no matching effect bit switches the attribute off.
        cf.dwMask = masks[attribute] | (attribute == 2 ? CFM_UNDERLINETYPE : 0);
        cf.dwEffects = on ? effects[attribute] : 0;
        cf.bUnderlineType = on ? CFU_UNDERLINE : CFU_UNDERLINENONE;
        target->SetCharFormat(cf);
    }
    UpdateCommandStates();
    Refocus();
}

void CTextPaletteDialog::ApplyColor(uint32_t color)
{
    m_currentColor = color;
    m_cf.dwMask |= CFM_COLOR;
    // 0xFF000000 stands for the automatic colour and cannot clash with a grid colour, whose top
    // byte is 0. The value stays in m_currentColor, so pressing the button's face again applies
    // automatic once more, while the swatch is painted in the system's button text colour.
    const bool automatic = color == 0xFF000000;
    if (automatic) {
        m_cf.dwEffects |= CFE_AUTOCOLOR;
    } else {
        m_cf.dwEffects &= ~CFE_AUTOCOLOR;
        m_cf.crTextColor = color;
    }
    if (CTextControl* target = Target())
        target->SetTextColor(automatic, color);
    if (m_toolBar) {
        m_toolBar->SetToolBitmap(kPaletteTextColor, Swatch(automatic ? ButtonTextColor() : color, FromDIP(16)));
        m_toolBar->Refresh();
    }
    // The base version is enough here, since SetTextColor has already given the control its
    // colour.
    CChildFontDialog::NotifyChanged(CFM_COLOR);
    Refocus();
}

void CTextPaletteDialog::ChooseAutomaticColor()
{
    m_cf.dwMask |= CFM_COLOR;
    m_cf.dwEffects |= CFE_AUTOCOLOR;
    m_currentColor = ButtonTextColor();
    if (m_toolBar) {
        m_toolBar->SetToolBitmap(kPaletteTextColor, Swatch(m_currentColor, FromDIP(16)));
        m_toolBar->Refresh();
    }
}

void CTextPaletteDialog::SetAlignment(int command)
{
    // A command outside the table has no effect. For 33202 the record gets PFA_CENTER, the button
    // takes its new picture, and then NotifyChanged writes the record to the control.
    for (size_t i = 0; i < std::size(kAlignmentCommands); ++i) {
        if (kAlignmentCommands[i] != command)
            continue;
        m_pf.wAlignment = kAlignmentOfCommand[i];
        m_pf.dwMask |= PFM_ALIGNMENT;
        UpdateAlignmentButton();
        NotifyChanged(PFM_ALIGNMENT);
    }
}

// With applyToTarget false the record is only shown. With true it is also written to the control,
// but without the notice to the base that SetAlignment gives.
void CTextPaletteDialog::SetParaFormat(const ParaFormatRecord& pf, bool applyToTarget)
{
    m_pf = pf;
    UpdateAlignmentButton();
    if (applyToTarget)
        if (CTextControl* target = Target())
            target->SetParaFormat(m_pf);
}

void CTextPaletteDialog::UpdateAlignmentButton()
{
    const int icon = AlignmentIconIndex(m_pf);
    // Without a bar the new index is not remembered, so the call at the end of InitPage still
    // compares with the old one and can set the picture.
    if (icon == m_alignmentIcon || !m_toolBar)
        return;
    m_alignmentIcon = icon;
    m_toolBar->SetToolBitmap(kPaletteAlignment, Art(kAlignmentArt[icon], wxART_MISSING_IMAGE, FromDIP(16)));
    m_toolBar->Refresh();
}

void CTextPaletteDialog::PaletteChooseSize(int twips)
{
    // A size that is not allowed leaves both the record and the control as they were.
    if (!IsPaletteSizeAllowed(twips))
        return;
    m_cf.yHeight = twips;
    NotifyChanged(CFM_SIZE);
}

void CTextPaletteDialog::PaletteTypeSize(const wxString& text)
{
    int twips = 0;
    // Text that cannot be read as a size is ignored, as is a size that is not allowed; the format
    // does not change.
    if (!ParseTypedPoints(text, twips) || !IsPaletteSizeAllowed(twips))
        return;
    PaletteChooseSize(twips);
}

void CTextPaletteDialog::RunTextEffects()
{
    // In item mode the host's cue editor opens its effects step (the box's 0x2000).
    if (m_itemMode) {
        SendEditMessage(GetParent(), kMsgItemChanged, 8192);
        return;
    }
    // With no cue, or an item that is not a CMediaItem, the cast gives null and nothing opens.
    if (auto* media = dynamic_cast<CMediaItem*>(m_cue ? *m_cue : nullptr))
        RunEffectsDialog(*media, true, false, this);
}

void CTextPaletteDialog::ShowColorMenu()
{
    CColorGridPopup::Entry automatic{kPaletteAutomaticColor, LoadResString(kAutomaticText),
                                     (m_cf.dwMask & CFM_COLOR) && (m_cf.dwEffects & CFE_AUTOCOLOR)};
    std::vector<CColorGridPopup::Swatch> swatches;
    // Each swatch gets the id that the handler in InitPage turns back into an index, and its
    // colour in HTML notation as text: 0x0066FF reads #FF6600.
    for (size_t i = 0; i < std::size(kGridColors); ++i)
        swatches.push_back({kPaletteFirstGridColor + int(i), ToColour(kGridColors[i]),
                            ToColour(kGridColors[i]).GetAsString(wxC2S_HTML_SYNTAX)});
    auto* popup = new CColorGridPopup(m_toolBar, automatic, swatches, 8,
                                      {kPaletteMoreColors, LoadResString(kMoreColorsText), false});
    popup->PopupAt(m_toolBar->GetToolRect(kPaletteTextColor).GetBottomLeft());
}

void CTextPaletteDialog::ShowAlignmentMenu()
{
    wxMenu menu;
    for (size_t i = 0; i < std::size(kAlignmentCommands); ++i) {
        const int id = MapCommandId(kAlignmentCommands[i]);
        menu.AppendCheckItem(id, LoadResString(unsigned(kAlignmentCommands[i])));
        // Nothing is ticked while the record's alignment is unknown, because the mask bit is then
        // missing.
        menu.Check(id, (m_pf.dwMask & PFM_ALIGNMENT) && m_pf.wAlignment == kAlignmentOfCommand[i]);
    }
    // The call returns after the menu has closed, which is why the menu can live on the stack.
    m_toolBar->PopupMenu(&menu, m_toolBar->GetToolRect(kPaletteAlignment).GetBottomLeft());
}

void CTextPaletteDialog::UpdateCommandStates()
{
    if (!m_toolBar)
        return;
    const bool enabled = IsEnabled() && CanEdit();
    bool changed = false;
    // Idle events call this method again and again, so a tool is touched only when its state
    // differs, and the bar is repainted once at the end if anything changed.
    auto enable = [&](int id, bool on) {
        if (m_toolBar->GetToolEnabled(id) != on) {
            m_toolBar->EnableTool(id, on);
            changed = true;
        }
    };
    for (int id : {kPaletteTextColor, kPaletteBold, kPaletteItalic, kPaletteUnderline, kPaletteAlignment})
        enable(id, enabled);
    if (m_paletteFont->IsEnabled() != enabled)
        m_paletteFont->Enable(enabled);
    if (m_paletteSize->IsEnabled() != enabled)
        m_paletteSize->Enable(enabled);
    for (int i = 0; i < 3; ++i) {
        // Relies on the ids of bold, italic and underline being consecutive and in the order of
        // m_states.
        const int id = kPaletteBold + i;
        // A check tool flips by itself when pressed; this brings it back in line with m_states,
        // which decides.
        if (m_toolBar->GetToolToggled(id) != (m_states[i] == 1)) {
            m_toolBar->ToggleTool(id, m_states[i] == 1);
            changed = true;
        }
        // The bar has no third state: a mixed attribute shows its picture greyed while the
        // button stays usable, as an indeterminate button looks.
        const bool mixed = m_states[i] == 2;
        // Remembering which picture is up means the greyed copy is made only when the state
        // changes, not on each idle event.
        if (m_mixedShown[i] != mixed) {
            m_mixedShown[i] = mixed;
            m_toolBar->SetToolBitmap(id, mixed ? wxBitmapBundle(m_attributeArt[i].GetBitmapFor(m_toolBar).ConvertToDisabled())
                                               : m_attributeArt[i]);
            changed = true;
        }
    }
    const auto* media = dynamic_cast<const CMediaItem*>(m_cue ? *m_cue : nullptr);
    // CanEdit plays no part in this one. A missing validator counts as permission, but a missing
    // media cue does not.
    const bool effects = media && !(m_itemMode && media->CurrentPage >= 0) &&
                         (!m_validator || m_validator->AreEffectsAllowed()) && IsEnabled();
    // Its own rule: in item mode only the cue as a whole (no current page) has effects.
    enable(kPaletteTextEffects, effects);
    if (changed)
        m_toolBar->Refresh(false);
}

void CTextPaletteDialog::ReadTarget()
{
    CTextControl* target = Target();
    if (!target)
        return;
    CHARFORMAT2W cf;
    target->GetCharFormat(cf);
    CHARFORMAT2W record = m_cf;
    const uint32_t taken = CFM_FACE | CFM_SIZE | CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_COLOR;
    // Only the bits in taken come from the control; the rest of the record stays. If the selection
    // mixes bold and plain text, CFM_BOLD drops out of the mask and the bold state becomes 2.
    record.dwMask = (record.dwMask & ~taken) | (cf.dwMask & taken);
    // With a mixed face the old name stays in the record, but without CFM_FACE the font box is
    // blank.
    if (cf.dwMask & CFM_FACE)
        SetFaceName(record, GetFaceName(cf));
    record.yHeight = cf.yHeight;
    const uint32_t effectBits = CFE_BOLD | CFE_ITALIC | CFE_UNDERLINE | CFE_AUTOCOLOR;
    record.dwEffects = (record.dwEffects & ~effectBits) | (cf.dwEffects & effectBits);
    record.crTextColor = cf.crTextColor;
    record.bUnderlineType = cf.bUnderlineType;
    // Underline counts only when single, not word by word.
    if ((cf.dwMask & CFM_UNDERLINETYPE) && cf.bUnderlineType != CFU_UNDERLINE &&
        cf.bUnderlineType != CFU_UNDERLINENONE)
        record.dwEffects &= ~CFE_UNDERLINE;
    // Shown through SetFormat and not NotifyChanged: what was just read must not be written back,
    // or moving the caret could alter the text's format.
    SetFormat(record);
    ParaFormatRecord pf;
    target->GetParaFormat(pf);
    m_pf = pf;
    UpdateAlignmentButton();
    UpdateCommandStates();
    Refresh(false);
}
