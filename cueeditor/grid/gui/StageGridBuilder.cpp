/*
 * Fills the Stage page's grid with the header, body and footer choices and the stage text's
 * format, and writes edits back to the cue. Some items are bound directly to fields of the cue;
 * font face, size, styles and horizontal alignment go through a copy or the item's value and are
 * stored in OnItemValueChanged. After a changed value that method reformats the cue's pages and
 * asks the box to reload its content. Switching the body mode can delete custom stage text, so it
 * first passes through ConfirmStageTextMode.
 */
#include "cueeditor/grid/gui/StageGridBuilder.h"

#include "base/GlobalHelpers.h"
#include "controls/gui/PropertyItems.h"
#include "cueeditor/box/CueBoxRules.h"
#include "cueeditor/grid/GridHelpers.h"
#include "cueeditor/grid/gui/ChoiceAdapters.h"
#include "frame/gui/WarningDlg.h"
#include "model/MediaItem.h"
#include "platform/MessageBox.h"

namespace {

// Page width in twips, the upper limit given to the left and right margins.
constexpr int kPageWidth = 12000;
constexpr int kMinimumWidth = 1500;

// Not owned: the installed int has to live as long as the warning can be shown.
int* g_warningFlag = nullptr;

} // namespace

void SetStageTextWarningFlag(int* flag)
{
    g_warningFlag = flag;
}

// Expects Body to hold the new mode already. It may change Body back, so a caller showing the mode
// has to refresh its item on false.
bool ConfirmStageTextMode(CMediaItem& cue, wxWindow* parent)
{
    switch (cue.StageData.Body) {
    case 0: {
        // Stands in when no flag is installed; what the dialog writes to it is lost on return.
        int always = 1;
        CWarningDlg dialog(IDD_WARN_DELETE_STAGE_TEXT, g_warningFlag ? g_warningFlag : &always, parent);
        if (dialog.DoModal() == IDOK) {
            cue.SetVerseStageText(wxString());
            return true;
        }
        cue.StageData.Body = 1;
        return false;
    }
    case 1:
        cue.CopySlideTextsToStageTexts();
        return true;
    default:
        return true;
    }
}

CPropertiesGridStageBuilder::~CPropertiesGridStageBuilder()
{
    m_defaultFont = nullptr;
}

void CPropertiesGridStageBuilder::Build()
{
    // Only content and format are rebuilt here. The In, Play, Out and Control builders merely
    // create empty categories and are not called from Build.
    for (int slot : {SlotContent, SlotFormat}) {
        ForgetBindings(GetCategory(slot));
        RemoveAllChildren(GetCategory(slot));
    }
    // Cleared before the format is built, because BuildFormatCategory can return early;
    // UpdateStageFontSummary then finds null and does nothing instead of using a removed item.
    m_defaultFont = nullptr;
    BuildContentCategory(LoadResString(213));
    BuildFormatCategory(LoadResString(215));
}

void CPropertiesGridStageBuilder::BuildContentCategory(wxString caption)
{
    CMediaItem* cue = GetMediaCue();
    if (!GetGrid() || !cue)
        return;
    wxPGProperty* category = EnsureCategory(SlotContent, caption);
    CStageTextData& data = cue->StageData;
    FillGridChoicesWithValue(AddChoiceItem(category, kStageHeaderText, &data.Header), ChoiceList{{{LoadResString(32836), 0}, {LoadResString(60193), 1}}},
              data.Header);
    FillGridChoicesWithValue(AddChoiceItem(category, kStageBodyText, &data.Body), ChoiceList{{{LoadResString(60197), 0}, {LoadResString(167), 1}}},
              data.Body);
    FillGridChoicesWithValue(AddChoiceItem(category, kStageFooterText, &data.Footer),
              ChoiceList{{{LoadResString(32836), 0}, {LoadResString(60194), 1}, {LoadResString(60195), 2}, {LoadResString(60196), 3}}}, data.Footer);
}

void CPropertiesGridStageBuilder::BuildFormatCategory(wxString caption)
{
    CMediaItem* cue = GetMediaCue();
    if (!GetGrid() || !cue)
        return;
    wxPGProperty* category = EnsureCategory(SlotFormat, caption);
    const bool key = cue->GetCueType() == CueTypeKey;
    // The stage format belongs to the whole cue; key cues edit it on their slides too.
    if (!cue->Slides.IsEmpty() && cue->CurrentPage >= 0 && cue->CurrentPage < cue->Slides.GetSize() && !key)
        return;
    TextFormat& format = cue->StageTextData;
    CHARFORMAT2W& cf = format.cf;
    // Parent of the face, size, colour and style items, so it has to be in the grid before they
    // are added.
    m_defaultFont = new CInPlaceButtonItem<wxStringProperty>(wxString(), wxPG_LABEL, wxString());
    AddCustomItem(category, kStageDefaultFont, m_defaultFont);
    UpdateStageFontSummary();
    AddInPlaceButton(m_defaultFont, LoadResString(60003), PictureFontDialog);
    // The combo edits this string, not the record. The face goes back through SetFaceName once the
    // change is reported.
    m_face = GetFaceName(cf);
    AddCustomItem(m_defaultFont, kStageFontName, new CCustomItemFontCombo(wxString(), &m_face));
    wxPGProperty* size = AddEditChoiceItem(m_defaultFont, kStageFontSize, "12");
    FillEditChoices(size, FontSizeListFromCharFormat(cf));
    AddCustomItem(m_defaultFont, kStageFontColor, new CCustomItemColorCombo(wxString(), cf.crTextColor, &cf.crTextColor));
    for (auto [id, bit] : {std::pair{kStageBold, CFE_BOLD}, std::pair{kStageItalics, CFE_ITALIC},
                           std::pair{kStageUnderline, CFE_UNDERLINE}}) {
        // Bound to nothing, because a style is one bit of dwEffects and not a field. It shows as
        // checked only if dwMask also marks the bit as valid.
        wxPGProperty* check = AddCheckItem(m_defaultFont, id, nullptr);
        SetGridItemValue(check, (cf.dwMask & bit) && (cf.dwEffects & bit));
    }
    wxPGProperty* hf = AddEditChoiceItem(category, kStageHFFontSize, "12");
    FillEditChoices(hf, FontSizeList(cue->StageData.HFFontSize));
    // The choice item works on a 32-bit value while wAlignment has 16 bits, so a copy is bound and
    // written back on change.
    m_alignment = format.pf.wAlignment;
    // The values are the paragraph alignments of rich edit: 1 left, 3 centre, 2 right, which is
    // why they are out of numeric order.
    FillGridChoicesWithValue(AddChoiceItem(category, kStageHAlignment, &m_alignment),
              ChoiceList{{{LoadResString(32901), 1}, {LoadResString(32902), 3}, {LoadResString(32903), 2}}}, m_alignment);
    if (key)
        FillGridChoicesWithValue(AddChoiceItem(category, kStageVAlignment, &format.AlignmentVert),
                  ChoiceList{{{LoadResString(32878), 0}, {LoadResString(32880), 1}, {LoadResString(32879), 2}}}, format.AlignmentVert);
    wxPGProperty* layout = AddChoiceItem(category, kStageLayout, &cue->StageLayoutType);
    FillGridChoices(layout, PlacementList(cue, PageKindStage, false));
    // The margins' limits are those of the main output's page.
    const int32_t height = MarginPageHeightForKind(PageKindForeground);
    // Each margin item also gets the address of the opposite margin, since the room left for one
    // depends on the other. For a height of 9000 the vertical limits passed are 1500 and 9000.
    AddCustomItem(layout, kStageLeftMargin,
                  new CCustomTwipsMinMaxItemSpin(wxString(), &format.LeftIndent, &format.RightIndent, kMinimumWidth,
                                                 kPageWidth));
    AddCustomItem(layout, kStageTopMargin,
                  new CCustomTwipsMinMaxItemSpin(wxString(), &format.TopIndent, &format.BottomIndent, height / 6, height));
    AddCustomItem(layout, kStageRightMargin,
                  new CCustomTwipsMinMaxItemSpin(wxString(), &format.RightIndent, &format.LeftIndent, kMinimumWidth,
                                                 kPageWidth));
    AddCustomItem(layout, kStageBottomMargin,
                  new CCustomTwipsMinMaxItemSpin(wxString(), &format.BottomIndent, &format.TopIndent, height / 6,
                                                 height));
}

void CPropertiesGridStageBuilder::BuildInCategory(wxString caption)
{
    if (GetGrid() && GetCue())
        EnsureCategory(SlotIn, caption);
}

void CPropertiesGridStageBuilder::BuildPlayCategory(wxString caption)
{
    if (GetGrid() && GetCue())
        EnsureCategory(SlotPlay, caption);
}

void CPropertiesGridStageBuilder::BuildOutCategory(wxString caption)
{
    if (GetGrid() && GetCue())
        EnsureCategory(SlotOut, caption);
}

void CPropertiesGridStageBuilder::BuildControlCategory(wxString caption)
{
    if (GetGrid() && GetCue())
        EnsureCategory(SlotControl, caption);
}

// Does nothing until the format category has been built with its font item. The text is derived
// from the record, face then size, and doubles as the help string.
void CPropertiesGridStageBuilder::UpdateStageFontSummary()
{
    CMediaItem* cue = GetMediaCue();
    if (!cue || !m_defaultFont)
        return;
    const CHARFORMAT2W& cf = cue->StageTextData.cf;
    const wxString summary = wxString::Format("%s; %s", GetFaceName(cf), FormatTwipsAsPoints(cf.yHeight));
    SetGridItemValue(m_defaultFont, summary);
    m_defaultFont->SetHelpString(summary);
}

// True means the event was dealt with here. Selecting an item gives false even after a margin's
// maximum was renewed, so the event still counts as open.
bool CPropertiesGridStageBuilder::OnItemValueChanged(int code, wxPGProperty* item)
{
    CMediaItem* cue = GetMediaCue();
    if (!item || !cue)
        return false;
    const unsigned id = GetItemId(item);
    if (code == GridInPlaceButton) {
        if (item != m_defaultFont)
            return false;
        NotifyBox(NotifyPageFormat);
        NotifyBox(NotifyReloadContent);
        return true;
    }
    if (code == GridSelected) {
        // The opposite margin may have changed since this item was built, so the limit is worked
        // out again when the item is entered.
        if (auto* margin = dynamic_cast<CCustomTwipsMinMaxItemSpin*>(item))
            margin->RecomputeMaximum();
        return false;
    }
    if (code != GridValueChanged)
        return false;
    TextFormat& format = cue->StageTextData;
    CHARFORMAT2W& cf = format.cf;
    switch (id) {
    case kStageFontSize:
        SetCharFormatSizeFromText(item->GetValueAsString(), cf);
        UpdateStageFontSummary();
        break;
    case kStageFontName:
        // An empty face leaves the record's font as it was. The mask bit marks the new face as
        // valid in the character format.
        if (!m_face.empty()) {
            SetFaceName(cf, m_face);
            cf.dwMask |= CFM_FACE;
        }
        UpdateStageFontSummary();
        break;
    // The summary is no value of its own: whatever was typed over it is replaced by the text made
    // from the record.
    case kStageDefaultFont:
        UpdateStageFontSummary();
        break;
    case kStageBold:
        SetCharFormatBold(item->GetValue().GetBool(), cf);
        break;
    case kStageItalics:
        SetCharFormatItalic(item->GetValue().GetBool(), cf);
        break;
    case kStageUnderline:
        SetCharFormatUnderline(item->GetValue().GetBool(), cf);
        break;
    case kStageHAlignment:
        // Only the 16-bit field: its neighbours in the record stay as they are.
        format.pf.wAlignment = static_cast<uint16_t>(m_alignment);
        break;
    case kStageLayout:
        // StageLayoutType already holds the new choice through its binding; this turns it into
        // margins.
        ApplyMarginPreset(*cue, PageKindStage, cue->StageLayoutType);
        break;
    case kStageHFFontSize:
        cue->StageData.HFFontSize = PointsTextToTwips(item->GetValueAsString());
        break;
    case kStageBodyText:
        // When the user declines, Body is back at 1 while the item still shows 0, so the item is
        // set again by hand.
        if (!ConfirmStageTextMode(*cue, GetGrid())) {
            SetGridItemValue(item, static_cast<long>(cue->StageData.Body));
            NotifyBox(NotifyRefresh);
        }
        break;
    // Colour, margins, header, footer and vertical alignment are already in the cue through their
    // bindings, and need just the common steps below.
    default:
        break;
    }
    cue->ReformatPagesWithTextControl();
    NotifyBox(NotifyReloadContent);
    return true;
}
