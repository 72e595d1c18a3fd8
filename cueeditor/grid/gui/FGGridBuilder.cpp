/*
 * Fills the property grid for the foreground of a text cue and carries edits back into that cue.
 * Build empties the categories and fills them again in a fixed order, because the content step
 * records the current page of a single cue and the later steps choose between cue-level and
 * page-level rows from it. Many rows are bound to a field of the cue or to a member of the
 * builder, so a change handler often finds the new value already stored and only has to do what
 * follows from it. That means updating dependent rows, copying values to pages, and telling the
 * box to stop media, paginate again or refresh. Pointers to rows are valid only until the next
 * Build.
 */
#include "cueeditor/grid/gui/FGGridBuilder.h"

#include "base/GlobalHelpers.h"
#include "controls/gui/PropertyItems.h"
#include "editor/TextControl.h"
#include "cueeditor/box/CueBoxRules.h"
#include "cueeditor/grid/EditContext.h"
#include "cueeditor/grid/GridHelpers.h"
#include "cueeditor/grid/gui/ChoiceAdapters.h"
#include "cueeditor/grid/gui/GridItems.h"
#include "model/BibleItem.h"
#include "model/DBItem.h"
#include "model/TextItem.h"

#include <wx/filename.h>
#include <wx/odcombo.h>

namespace {

// Extent handed to the left and right margin spins; an eighth of it, 12000 / 8 = 1500, goes with
// it as their other limit.
constexpr int kPageWidth = 12000;
// String id of the text shown in a summary when the selected text has no single value.
constexpr unsigned kMultipleText = 681;
// Check value for a tri-state row that is neither on (1) nor off (0).
constexpr int kMixedCheck = 10;

void SetItemTip(wxPGProperty* item, const wxString& tip)
{
    // A null item is accepted and ignored.
    if (item)
        item->SetHelpString(tip);
}

// Goes by the extension alone, in any letter case: "Song.DOCX" matches, "song.txt" does not.
bool IsWordProcessorFile(const wxString& path)
{
    // AfterLast returns the whole string when there is no dot, so a file named just "doc" would
    // pass without the Contains test below.
    const wxString ext = path.AfterLast('.').Lower();
    return path.Contains('.') && (ext == "doc" || ext == "docx" || ext == "rtf");
}

} // namespace

CPropertiesFGGridBuilder::CPropertiesFGGridBuilder() = default;

CPropertiesFGGridBuilder::~CPropertiesFGGridBuilder()
{
    // The rows are not deleted here, as the grid owns its properties; only the builder's own
    // pointers are dropped.
    m_textEffects = m_layout = m_noteSource = m_noteTextItem = m_defaultFont = nullptr;
    m_advanceDuration = m_advanceTarget = nullptr;
    m_transitionSpeed = nullptr;
}

// True when the recorded page is an index into the slides: with three slides 0 to 2 pass, while -1
// (cue level) and 3 fail. Code that indexes Slides with m_currentPage relies on this test.
bool CPropertiesFGGridBuilder::ValidPage() const
{
    const CMediaItem* cue = GetMediaCue();
    return cue && m_currentPage >= 0 && m_currentPage < cue->Slides.GetSize();
}

// Tells the In, Out and Control steps to leave their category without rows. It reads
// m_currentPage, so the content step has to run first.
bool CPropertiesFGGridBuilder::SkipsPageItems() const
{
    const CMediaItem* cue = GetMediaCue();
    if (!cue)
        return true;
    if (cue->GetCueType() == CueTypeKey)
        return true;
    // ValidPage stands before the index, so cue level and a page beyond the slides never reach
    // Slides.
    return cue->IsDBItem() && ValidPage() && cue->Slides[m_currentPage].Sub == 1;
}

// Gives an empty string for a page outside the slides, so callers may pass -1. Notes are filled
// from and compared with this same converted text; a different line break form on one side would
// make equal notes look different.
wxString CPropertiesFGGridBuilder::PageTextOf(int page) const
{
    const CMediaItem* cue = GetMediaCue();
    if (!cue || page < 0 || page >= cue->Slides.GetSize())
        return wxString();
    return ToWindowsLineBreaks(cue->Slides[page].GetPageText());
}

// Needed beside FirstTextPageText, whose empty result can mean either no text page or a text page
// without text.
bool CPropertiesFGGridBuilder::HasTextPage() const
{
    const CMediaItem* cue = GetMediaCue();
    if (!cue)
        return false;
    for (int i = 0; i < cue->Slides.GetSize(); ++i)
        if (!cue->Slides[i].IsTitleOrBlank())
            return true;
    return false;
}

// Automatic note text at cue level: the first slide that is neither title nor blank, or an empty
// string when there is none.
wxString CPropertiesFGGridBuilder::FirstTextPageText() const
{
    const CMediaItem* cue = GetMediaCue();
    if (!cue)
        return wxString();
    for (int i = 0; i < cue->Slides.GetSize(); ++i)
        if (!cue->Slides[i].IsTitleOrBlank())
            return PageTextOf(i);
    return wxString();
}

// ---------------------------------------------------------------- build

void CPropertiesFGGridBuilder::Build()
{
    // Bindings are forgotten before their rows are removed, so none is left pointing at a row that
    // is gone.
    for (int slot : {SlotContent, SlotFormat, SlotIn, SlotOut, SlotControl}) {
        ForgetBindings(GetCategory(slot));
        RemoveAllChildren(GetCategory(slot));
    }
    // These pointed into the removed rows. They are cleared before building because a step may
    // return early and leave its pointer unset, and the handlers test for null.
    m_textEffects = m_layout = m_noteSource = m_noteTextItem = m_defaultFont = nullptr;
    m_advanceDuration = m_advanceTarget = nullptr;
    m_transitionSpeed = nullptr;
    // Content goes first: for a single cue it sets m_currentPage and m_pageMode, which the In, Out
    // and Control steps read.
    BuildContentCategory(LoadResString(213));
    BuildFormatCategory(LoadResString(215));
    BuildInCategory(LoadResString(219));
    BuildOutCategory(LoadResString(221));
    BuildControlCategory(LoadResString(32967));
    UpdateVerseNumbersItem();
    RefreshGrid();
}

void CPropertiesFGGridBuilder::BuildContentCategory(wxString caption)
{
    CMediaItem* cue = GetMediaCue();
    if (!GetGrid() || !cue || IsMultipleSelection())
        return;
    wxPGProperty* category = EnsureCategory(SlotContent, caption);
    // Database items are known by their title, other cues by the display name of their source.
    const wxString media = cue->IsDBItem() ? cue->Title : cue->Foreground.GetSourceDisplayName();
    wxPGProperty* item = AddTextItem(category, kFGMedia, media);
    item->ChangeFlag(wxPG_PROP_READONLY, true);
    item->SetLabel(GridLabel(LoadResString(51836)));
    SetItemTip(item, media);
    item = AddTextItem(category, kFGType, GetMediaCategoryName(cue->GetCueType(), 0));
    item->ChangeFlag(wxPG_PROP_READONLY, true);
    // Page and mode are taken together: page 0 or higher gives page mode 1, and -1 gives cue
    // level, mode 0. Later methods use this copy, so a change of page needs a new Build before
    // they see it.
    m_currentPage = cue->CurrentPage;
    m_pageMode = m_currentPage >= 0 ? 1 : 0;
}

void CPropertiesFGGridBuilder::BuildInCategory(wxString caption)
{
    CMediaItem* cue = GetMediaCue();
    if (!GetGrid() || !cue)
        return;
    wxPGProperty* category = EnsureCategory(SlotIn, caption);
    // The category itself already exists at this point and simply stays empty.
    if (SkipsPageItems())
        return;
    // The text transition is offered only over a moving background.
    bool moving = cue->IsBackgroundVideo() || cue->IsBackgroundFlash();
    // With several text cues selected, either of the flag bits 8 and 32 on the background is
    // enough to count as moving.
    if (!moving && IsMultipleSelection() && cue->IsTextItem())
        moving = (cue->Background.MediaTypeFlags & (8 | 32)) != 0;
    if (!moving)
        return;
    // A reference, not a copy: the type row is bound straight into the record of the current page,
    // or into the one for -1 at cue level.
    CCueData& record = cue->GetVerseCueData(cue->CurrentPage >= 0 ? cue->CurrentPage : -1);
    wxPGProperty* type = AddChoiceItem(category, kFGTransitionType, &record.FGTransition);
    ChoiceList list;
    list.entries = {{LoadResString(60191), 0}, {LoadResString(60200), 1}};
    list.current = list.IndexOfData(record.FGTransition);
    FillGridChoices(type, list);
    type->SetHelpString(LoadResString(888));
    // Bound to nothing and read-only, so this row only takes up its place in the grid.
    wxPGProperty* subtype = AddChoiceItem(category, kFGTransitionSubtype, nullptr);
    subtype->ChangeFlag(wxPG_PROP_READONLY, true);
    // The speed belongs to the current page when there is one and the cue has slides; otherwise
    // the cue's own data is used.
    CCueData& speedRecord = m_currentPage >= 0 && cue->Slides.GetSize() > 0 ? cue->GetVerseCueData(m_currentPage)
                                                                            : static_cast<CCueData&>(*cue);
    m_transitionSpeed = new CCustomItemSpeedSpin(wxString(), &speedRecord.FGTransitionSpeed);
    AddCustomItem(category, kFGTransitionSpeed, m_transitionSpeed);
    // Type 0 has no speed: the maximum drops to 0 and the row is locked. Type 1 allows up to 100.
    // OnItemValueChanged applies the same rule when the type changes, so keep the two in step.
    m_transitionSpeed->SetMaximum(record.FGTransition == 0 ? 0 : 100);
    m_transitionSpeed->ChangeFlag(wxPG_PROP_READONLY, record.FGTransition == 0);
}

void CPropertiesFGGridBuilder::BuildPlayCategory(wxString caption)
{
    if (!GetGrid() || !GetMediaCue() || IsMultipleSelection())
        return;
    // No rows are added here; the category is only made to exist for a single cue.
    EnsureCategory(SlotPlay, caption);
}

void CPropertiesFGGridBuilder::BuildOutCategory(wxString caption)
{
    CMediaItem* cue = GetMediaCue();
    if (!GetGrid() || !cue || IsMultipleSelection())
        return;
    wxPGProperty* category = EnsureCategory(SlotOut, caption);
    if (SkipsPageItems() || !cue->HasCueData())
        return;
    // The two members are handed over for the duration and target rows, which UpdateAdvanceItems
    // then locks or unlocks; hence the order of these calls.
    AddAdvanceItems(category, *cue, m_advanceDuration, m_advanceTarget);
    UpdateAdvanceItems();
}

void CPropertiesFGGridBuilder::UpdateAdvanceItems()
{
    CMediaItem* cue = GetMediaCue();
    if (!cue)
        return;
    const CMDAdvance& advance = GetCurrentAdvance(*cue);
    // The duration can be edited only while the advance is timed, so this has to run again after a
    // change of advance type.
    if (m_advanceDuration)
        m_advanceDuration->ChangeFlag(wxPG_PROP_READONLY, advance.Advance != AdvanceTimed);
    // On a valid page the target can be seen but not edited.
    if (m_advanceTarget && cue->CurrentPage >= 0 && cue->CurrentPage < cue->Slides.GetSize())
        m_advanceTarget->ChangeFlag(wxPG_PROP_READONLY, true);
    if (GetGrid())
        GetGrid()->Refresh();
}

void CPropertiesFGGridBuilder::BuildControlCategory(wxString caption)
{
    CMediaItem* cue = GetMediaCue();
    if (!GetGrid() || !cue || IsMultipleSelection())
        return;
    wxPGProperty* category = EnsureCategory(SlotControl, caption);
    if (SkipsPageItems())
        return;
    // In page mode with a page outside the slides, page is false and m_pageMode still set: then
    // neither skip row, nor the page name, nor the note source is added.
    const bool page = m_pageMode && ValidPage();
    if (!m_pageMode)
        AddCheckItem(category, kFGSkipCue, &cue->Skip);
    else if (page)
        AddCheckItem(category, kFGSkipPage, &cue->Slides[m_currentPage].SkipPage);
    if (page) {
        // The row is bound to this copy; the page's title and title type are written together in
        // OnItemValueChanged.
        m_pageName = cue->GetPageTitle(m_currentPage);
        wxPGProperty* name = AddEditChoiceItem(category, kFGPageName, m_pageName, &m_pageName);
        wxPGChoices choices;
        const wxString label = cue->GetPageLabel(m_currentPage, true);
        choices.Add(label, 0);
        // Blank pages with Sub 1 are not counted, except in plain text cues where the index is
        // used as it is. On index 4 with two such pages among 0 to 4, the number is 5 - 2 = 3.
        int number = m_currentPage + 1;
        if (cue->GetCueType() != CueTypeText)
            for (int i = 0; i <= m_currentPage; ++i)
                if (cue->Slides[i].IsBlankSub1())
                    --number;
        choices.Add(FormatNumber(number), 0);
        // A name of the page's own is added as a third choice, but not when it merely repeats the
        // label.
        if (m_pageName != label)
            choices.Add(m_pageName, 0);
        name->SetChoices(choices);
        SetGridItemValue(name, m_pageName);
    }
    if (page || !m_pageMode) {
        // Points at the field the row edits, in the slide or in the cue, and is read again below
        // to select the current entry.
        int32_t* source = page ? &cue->Slides[m_currentPage].NoteType : &cue->NotesType;
        m_noteSource = AddChoiceItem(category, kFGNoteSource, source);
        wxString second;
        if (page) {
            second = LoadResString(32840);
        } else {
            // Names the automatic source, entry 1, by the kind of cue; other kinds leave that name
            // empty.
            switch (cue->GetCueType()) {
            case CueTypeText: second = LoadResString(32838); break;
            case CueTypeBible: second = LoadResString(696); break;
            case CueTypeLyric: second = LoadResString(66044); break;
            default: break;
            }
        }
        ChoiceList list;
        list.entries = {{LoadResString(32836), 0}, {second, 1}, {LoadResString(167), 2}};
        list.current = list.IndexOfData(*source);
        FillGridChoices(m_noteSource, list);
    }
    // The stored note is loaded first, since RefreshNoteText leaves it alone for source 2 and
    // replaces it for the other sources.
    m_noteText = page ? cue->Slides[m_currentPage].Note : cue->GetNotesText();
    m_noteTextItem = AddMultiLineItem(category, kFGNoteText, m_noteText, 5);
    RefreshNoteText();
}

// ---------------------------------------------------------------- notes

void CPropertiesFGGridBuilder::RefreshNoteText()
{
    // Makes the note follow its source: 0 gives an empty note, 1 the page text (at cue level the
    // first text page), and 2 keeps what was typed. The result goes to the row, to m_noteText and
    // to the cue, so source 0 also clears the stored note.
    CMediaItem* cue = GetMediaCue();
    if (!cue)
        return;
    wxString text;
    if (m_pageMode) {
        if (ValidPage()) {
            switch (cue->Slides[m_currentPage].NoteType) {
            case 1: text = PageTextOf(m_currentPage); break;
            // Leaves before anything is written, otherwise the typed note would be overwritten
            // with an empty one.
            case 2: return;
            default: break;
            }
        }
    } else {
        switch (cue->NotesType) {
        case 1: text = FirstTextPageText(); break;
        case 2: return;
        default: break;
        }
    }
    if (m_noteTextItem)
        SetGridItemValue(m_noteTextItem, text);
    m_noteText = text;
    if (m_pageMode) {
        // Without a valid page the row and the member become empty, but no slide is touched.
        if (ValidPage())
            cue->Slides[m_currentPage].Note = text;
    } else {
        cue->SetNotesText(text);
    }
}

void CPropertiesFGGridBuilder::UpdateNoteSource()
{
    // Works the other way round from RefreshNoteText: it derives the source from the note text, so
    // m_noteText must be up to date before the call.
    if (!GetMediaCue())
        return;
    // A current page outside the slides has no page text (never an error here).
    const wxString automatic = m_pageMode ? PageTextOf(m_currentPage) : FirstTextPageText();
    if (!m_noteSource)
        return;
    // Empty is tested first, so an empty note over an empty page gives 0 and not 1. With the page
    // text "Amen", the note "Amen" gives 1 and "Amen!" gives 2.
    const long value = m_noteText.empty() ? 0 : (m_noteText == automatic ? 1 : 2);
    SetGridItemValue(m_noteSource, value);
    // The bound field follows the shown value.
    CMediaItem* cue = GetMediaCue();
    if (m_pageMode && ValidPage())
        cue->Slides[m_currentPage].NoteType = static_cast<int32_t>(value);
    else if (!m_pageMode)
        cue->NotesType = static_cast<int32_t>(value);
}

// ---------------------------------------------------------------- format

void CPropertiesFGGridBuilder::BuildFormatCategory(wxString caption)
{
    CMediaItem* cue = GetMediaCue();
    if (!GetGrid() || !cue)
        return;
    wxPGProperty* category = EnsureCategory(SlotFormat, caption);
    const int type = cue->GetCueType();
    // The default look belongs to the whole cue, so its rows appear only at cue level; key cues
    // show them on a page too.
    if (type != CueTypeKey && cue->CurrentPage != -1)
        return;
    // Text cues taken from a doc, docx or rtf file get no format rows.
    if (type == CueTypeText && IsWordProcessorFile(cue->Foreground.Path))
        return;
    // Rows below bind to fields inside the cue's own record, so that record has to outlive them.
    TextFormat& format = cue->TextData;
    CHARFORMAT2W& cf = format.cf;
    const bool multiple = IsMultipleSelection();

    // Parent row with a button: it shows the font summary, and the separate font settings are its
    // children.
    m_defaultFont = new CInPlaceButtonItem<wxStringProperty>(wxString(), wxPG_LABEL, wxString());
    AddCustomItem(category, kFGDefaultFont, m_defaultFont);
    AddInPlaceButton(m_defaultFont, LoadResString(60003), PictureFontDialog);
    UpdateFontSummary();

    // A clear mask bit means the record holds no valid face, as with mixed text; the row then
    // starts empty.
    m_face = (cf.dwMask & CFM_FACE) ? GetFaceName(cf) : wxString();
    AddCustomItem(m_defaultFont, kFGFontName, new CCustomItemFontCombo(wxString(), &m_face));
    wxPGProperty* size = AddEditChoiceItem(m_defaultFont, kFGFontSize, "12");
    FillEditChoices(size, FontSizeListFromCharFormat(cf));
    AddCustomItem(m_defaultFont, kFGFontColor, new CCustomItemColorCombo(wxString(), cf.crTextColor, &cf.crTextColor));
    // One constant serves both tests because the CFM_ and CFE_ bits for bold, italic and underline
    // have the same values. Mask and effect set give 1, mask alone 0, no mask 10 (mixed). These
    // rows are not bound; OnFormatValueChanged reads their state.
    const auto check = [&](unsigned id, uint32_t bit) {
        const int value = (cf.dwMask & bit) ? ((cf.dwEffects & bit) ? 1 : 0) : kMixedCheck;
        AddCustomItem(m_defaultFont, id, new CXTPPropertyGridItemBool3(wxString(), value, multiple));
    };
    check(kFGBold, CFM_BOLD);
    check(kFGItalics, CFM_ITALIC);
    check(kFGUnderline, CFM_UNDERLINE);

    m_alignment = format.pf.wAlignment;
    wxPGProperty* h = AddChoiceItem(category, kFGHAlignment, &m_alignment);
    ChoiceList hl;
    // The values are the rich edit alignment codes: left 1, centre 3, right 2, justified 4. They
    // do not follow the list order, so the current entry is found by value and not by position.
    hl.entries = {{LoadResString(32901), 1}, {LoadResString(32902), 3}, {LoadResString(32903), 2}, {LoadResString(850), 4}};
    hl.current = hl.IndexOfData(m_alignment);
    FillGridChoices(h, hl);
    wxPGProperty* v = AddChoiceItem(category, kFGVAlignment, &format.AlignmentVert);
    ChoiceList vl;
    vl.entries = {{LoadResString(32878), 0}, {LoadResString(32880), 1}, {LoadResString(32902), 2}};
    vl.current = vl.IndexOfData(format.AlignmentVert);
    FillGridChoices(v, vl);

    m_textEffects = new CInPlaceButtonItem<wxStringProperty>(wxString(), wxPG_LABEL, wxString());
    AddCustomItem(category, kFGTextEffects, m_textEffects);
    AddInPlaceButton(m_textEffects, LoadResString(60002), PictureTextEffects);
    // Bits 0x1 and 0x2 mean outline and shadow on, 0x10 and 0x20 mean mixed, and mixed wins. For
    // example 0x12 shows shadow as on and outline as mixed. UpdateTextEffectsSummary reads the
    // same bits.
    const int32_t effects = format.Effect.TextEffectType;
    AddCustomItem(m_textEffects, kFGShadow,
                  new CXTPPropertyGridItemBool3(wxString(), (effects & 0x20) ? kMixedCheck : (effects & 0x2) ? 1 : 0,
                                                multiple));
    AddCustomItem(m_textEffects, kFGOutline,
                  new CXTPPropertyGridItemBool3(wxString(), (effects & 0x10) ? kMixedCheck : (effects & 0x1) ? 1 : 0,
                                                multiple));
    UpdateTextEffectsSummary(m_textEffects, cue);

    // A multiple selection edits the layout only when its cues are text cues.
    if (!(multiple && GetContext() && !GetContext()->textSelection)) {
        m_layout = AddChoiceItem(category, kFGLayout, &cue->Foreground.LayoutType2);
        FillGridChoices(m_layout, PlacementList(cue, PageKindForeground, false));
        // The top and bottom spins take their limits from this height and a sixth of it; a height
        // of 9000 would give 1500.
        const int32_t height = MarginPageHeightForKind(PageKindForeground);
        // A margin spin receives its own indent and the opposite one, since the room left for one
        // margin depends on the other.
        AddCustomItem(m_layout, kFGLeftMargin,
                      new CCustomTwipsMinMaxItemSpin(wxString(), &format.LeftIndent, &format.RightIndent,
                                                     kPageWidth / 8, kPageWidth));
        AddCustomItem(m_layout, kFGTopMargin,
                      new CCustomTwipsMinMaxItemSpin(wxString(), &format.TopIndent, &format.BottomIndent, height / 6,
                                                     height));
        AddCustomItem(m_layout, kFGRightMargin,
                      new CCustomTwipsMinMaxItemSpin(wxString(), &format.RightIndent, &format.LeftIndent,
                                                     kPageWidth / 8, kPageWidth));
        AddCustomItem(m_layout, kFGBottomMargin,
                      new CCustomTwipsMinMaxItemSpin(wxString(), &format.BottomIndent, &format.TopIndent, height / 6,
                                                     height));
    }

    // Header, footer and pagination rows need the database item type; this test also makes the
    // cast below valid.
    if (!cue->IsDBItem())
        return;
    auto* db = static_cast<CDBItem*>(cue);
    // Both kinds of cue share the value 0 and the codes 1 to 3, but the wording differs. The
    // header and footer rows use copies of this list with their own current entry.
    ChoiceList parts;
    if (type == CueTypeLyric)
        parts.entries = {{LoadResString(692), 1}, {LoadResString(693), 2}, {LoadResString(694), 3}, {LoadResString(695), 0}};
    else if (type == CueTypeBible)
        parts.entries = {{LoadResString(696), 1}, {LoadResString(697), 2}, {LoadResString(698), 3}, {LoadResString(695), 0}};
    for (auto [id, part] : {std::pair{kFGHeader, &db->Header}, std::pair{kFGFooter, &db->Footer}}) {
        wxPGProperty* item = AddChoiceItem(category, id, &part->Placement);
        ChoiceList list = parts;
        list.current = list.IndexOfData(part->Placement);
        FillGridChoices(item, list);
    }
    // Not bound: the change handler needs the old split mode, which a binding would already have
    // overwritten.
    wxPGProperty* split = AddChoiceItem(category, kFGAutoPagination, nullptr);
    ChoiceList modes;
    // Lyrics choose between two modes; Bible cues get two more that work by verse or wrap.
    modes.entries.push_back({LoadResString(114), SplitOneVersePerPage});
    if (type == CueTypeBible)
        modes.entries.push_back({LoadResString(689), SplitVersePerParagraph});
    modes.entries.push_back({LoadResString(690), SplitAllow});
    if (type == CueTypeBible)
        modes.entries.push_back({LoadResString(691), SplitWrap});
    modes.current = modes.IndexOfData(db->SplitMode);
    FillGridChoices(split, modes);
    if (type == CueTypeBible) {
        // The mixed flag is tested first and gives 2; otherwise bit 0 gives 0 or 1.
        m_verseNumbers = (format.Flags & TextLayoutFlagMixed) ? 2 : (format.Flags & 1);
        AddCheckItem(category, kFGVerseNumbers, &m_verseNumbers);
    }
}

void CPropertiesFGGridBuilder::UpdateFontSummary()
{
    CMediaItem* cue = GetMediaCue();
    if (!cue || !m_defaultFont)
        return;
    const CHARFORMAT2W& cf = cue->TextData.cf;
    const wxString size = (cf.dwMask & CFM_SIZE) ? FormatTwipsAsPoints(cf.yHeight) : wxString("??");
    const wxString face = (cf.dwMask & CFM_FACE) ? GetFaceName(cf) : LoadResString(kMultipleText);
    const wxString summary = wxString::Format("%s; %s", size, face);
    SetGridItemValue(m_defaultFont, summary);
    m_defaultFont->SetHelpString(summary);
}

void CPropertiesFGGridBuilder::UpdateTextEffectsSummary(wxPGProperty* item, CMainItem* cue)
{
    // The type test has to come before the cast to CMediaItem below.
    if (!item || !cue || !cue->IsMediaItem())
        return;
    const int32_t effects = static_cast<CMediaItem*>(cue)->TextData.Effect.TextEffectType;
    const wxString shadow = (effects & 0x20) ? LoadResString(854) + LoadResString(kMultipleText) : (effects & 0x2) ? LoadResString(854) : wxString();
    const wxString outline =
        (effects & 0x10) ? LoadResString(856) + LoadResString(kMultipleText) : (effects & 0x1) ? LoadResString(856) : wxString();
    // The separator appears only when both parts have text, so a single effect stands alone and no
    // effect gives an empty summary.
    const wxString summary =
        wxString::Format("%s%s%s", shadow, !shadow.empty() && !outline.empty() ? " & " : "", outline);
    SetGridItemValue(item, summary);
    item->SetHelpString(summary);
}

void CPropertiesFGGridBuilder::UpdateVerseNumbersItem()
{
    CMediaItem* cue = GetMediaCue();
    wxPGProperty* format = GetCategory(SlotFormat);
    if (!cue || !format)
        return;
    // The row exists only when the format step reached its Bible part, so not finding it is
    // normal.
    wxPGProperty* item = FindItem(format, kFGVerseNumbers);
    if (!item)
        return;
    // Read again from the cue, because its flags may differ from the member's last value. Both 1
    // and 2 (mixed) are shown as true.
    m_verseNumbers = (cue->TextData.Flags & TextLayoutFlagMixed) ? 2 : (cue->TextData.Flags & 1);
    SetGridItemValue(item, m_verseNumbers != 0);
}

// ---------------------------------------------------------------- changes

bool CPropertiesFGGridBuilder::OnItemValueChanged(int code, wxPGProperty* item)
{
    // Handles three kinds of event: a button inside a row, the selection of a row, and a changed
    // value. The result is true only when a page name was stored. Bound values such as m_pageName
    // and m_face are used directly, so the binding must be written before this runs.
    CMediaItem* cue = GetMediaCue();
    if (!item || !cue)
        return false;
    const unsigned id = GetItemId(item);
    if (code == GridInPlaceButton) {
        // The buttons only ask the box to act; no value has changed yet.
        if (item == m_defaultFont && id == kFGDefaultFont)
            NotifyBox(NotifyTextStyle);
        else if (item == m_textEffects && id == kFGTextEffects)
            NotifyBox(NotifyEffects);
        return false;
    }
    if (code == GridSelected) {
        // A margin's limit follows the opposite margin as it is now.
        if (auto* margin = dynamic_cast<CCustomTwipsMinMaxItemSpin*>(item))
            margin->RecomputeMaximum();
        if (id == kFGAdvanceType)
            WatchAdvanceTypeList();
        return false;
    }
    if (code != GridValueChanged)
        return false;
    switch (id) {
    case kFGTransitionType: {
        const bool cut = item->GetValue().GetLong() == 0;
        if (m_transitionSpeed) {
            m_transitionSpeed->SetMaximum(cut ? 0 : 100);
            m_transitionSpeed->ChangeFlag(wxPG_PROP_READONLY, cut);
        }
        // Every text cue (songs and passages too): a change at cue level reaches its pages.
        ApplyCueTextTransitionToPages(*cue);
        return false;
    }
    case kFGTransitionSpeed:
        ApplyCueTextTransitionToPages(*cue);
        return false;
    case kFGNoteSource:
        switch (item->GetValue().GetLong()) {
        case 0:
            // No source means an empty note, so the note row is emptied through a commit rather
            // than by changing the cue here.
            CommitItemValue(m_noteTextItem, wxVariant(wxString()));
            break;
        case 1:
            if (cue->GetCueType() == CueTypeText || cue->IsTextItem()) {
                NotifyBox(NotifyStopMedia);
                // At cue level without a text page there is nothing to take.
                const bool hasText = m_pageMode ? ValidPage() : HasTextPage();
                if (m_noteTextItem && hasText)
                    CommitItemValue(m_noteTextItem,
                                    wxVariant(m_pageMode ? PageTextOf(m_currentPage) : FirstTextPageText()));
            }
            break;
        case 2:
            // Source 2 is the user's own text, so the focus moves to the row where it is typed.
            SetFocusToInplaceControl(m_noteTextItem);
            break;
        default: break;
        }
        return false;
    case kFGNoteText:
        if (item != m_noteTextItem)
            return false;
        // The member must be set before UpdateNoteSource, which compares it with the automatic
        // text.
        m_noteText = item->GetValueAsString();
        UpdateNoteSource();
        if (m_pageMode) {
            if (ValidPage())
                cue->Slides[m_currentPage].Note = m_noteText;
        } else {
            cue->SetNotesText(m_noteText);
        }
        return false;
    case kFGPageName:
        if (m_currentPage >= 0 && ValidPage()) {
            CVerse& page = cue->Slides[m_currentPage];
            page.Title = m_pageName;
            // A name equal to the page's label is stored as type 0, any other as type 1: with the
            // label "2", entering "2" gives 0 and "Intro" gives 1.
            page.TitleType = m_pageName == cue->GetPageLabel(m_currentPage, true) ? 0 : 1;
            return true;
        }
        return false;
    case kFGAdvanceType:
        // Counted so that the handler in WatchAdvanceTypeList can tell a real change from picking
        // the same type again.
        ++m_advanceCommits;
        // The duration row is locked or unlocked for the new type before the type is passed on to
        // the pages.
        UpdateAdvanceItems();
        SetAdvanceTypeForPages(*cue, GetCurrentAdvance(*cue).Advance);
        return false;
    case kFGAdvanceDuration:
        SetAdvanceTypeForPages(*cue, GetCurrentAdvance(*cue).Advance);
        return false;
    case kFGAdvanceTarget:
        // A script control follows the cue's advance target.
        if (cue->LoopCommand.ControlType == 0)
            cue->LoopCommand.Go = GetCurrentAdvance(*cue).AdvanceTarget;
        return false;
    default:
        OnFormatValueChanged(id, item);
        return false;
    }
}

void CPropertiesFGGridBuilder::WatchAdvanceTypeList()
{
    // The editor control exists only while a row is being edited, and may be of another kind; then
    // there is nothing to watch.
    auto* list = GetGrid() ? dynamic_cast<wxOwnerDrawnComboBox*>(GetGrid()->GetEditorControl()) : nullptr;
    if (!list)
        return;
    // Starting point for the comparison: commits made before this list opened must not count.
    m_advanceCommitsSeen = m_advanceCommits;
    // The list goes with the selection; the builder may go first.
    list->Bind(wxEVT_COMBOBOX, [this, list, alive = AliveToken()](wxCommandEvent& event) {
        // Skipped first so that the grid still handles the choice itself, even if the checks below
        // return early.
        event.Skip();
        // The handler holds only a weak token. If it has expired or holds false, the builder is
        // gone and its members must not be touched.
        const auto token = alive.lock();
        if (!token || !*token)
            return;
        // A different type has been committed by now, or is about to be.
        const bool committed = m_advanceCommits != m_advanceCommitsSeen;
        // Brought up to date on every choice, so the next one is judged alone. With counts 5 and 4
        // a commit has already taken place; with 5 and 5 none has so far.
        m_advanceCommitsSeen = m_advanceCommits;
        const int at = list->GetSelection();
        if (!committed && at >= 0)
            AdvanceTypeChosenAgain(list->GetString(static_cast<unsigned>(at)));
    });
}

void CPropertiesFGGridBuilder::AdvanceTypeChosenAgain(const wxString& chosen)
{
    CMediaItem* cue = GetMediaCue();
    wxPGProperty* item = FindItem(GetCategory(SlotOut), kFGAdvanceType);
    // The text comparison catches a new type whose commit is still to come: it differs from the
    // row's value and is left to the normal change path. Outside cue level nothing is passed on.
    if (!cue || !item || cue->CurrentPage != -1 || chosen != item->GetValueAsString())
        return;
    SetAdvanceTypeForPages(*cue, GetCurrentAdvance(*cue).Advance);
    NotifyBox(0);
}

void CPropertiesFGGridBuilder::OnFormatValueChanged(unsigned id, wxPGProperty* item)
{
    // The caller has already checked that there is a cue. Character changes ask for pagination
    // because they alter how much text fits on a page.
    CMediaItem* cue = GetMediaCue();
    TextFormat& format = cue->TextData;
    CHARFORMAT2W& cf = format.cf;
    // Only state 1 counts as checked, so a mixed box is taken as off. Rows of another type fall
    // back to their plain boolean value.
    const auto checked = [item] {
        auto* check = dynamic_cast<CXTPPropertyGridItemBool3*>(item);
        return check ? check->GetCheckState() == 1 : item->GetValue().GetBool();
    };
    switch (id) {
    case kFGDefaultFont:
        UpdateFontSummary();
        break;
    case kFGFontSize:
        SetCharFormatSizeFromText(item->GetValueAsString(), cf);
        NotifyBox(NotifyRepaginate);
        UpdateFontSummary();
        break;
    case kFGFontName:
        // An empty face means that none was chosen, as with mixed text; the record then keeps its
        // face and mask.
        if (!m_face.empty()) {
            SetFaceName(cf, m_face);
            // Without the mask bit the record would still count as mixed, and the summary would
            // not show the new face.
            cf.dwMask |= CFM_FACE;
        }
        NotifyBox(NotifyRepaginate);
        UpdateFontSummary();
        break;
    case kFGFontColor:
        // The bound row writes the colour itself; only the mask bit marking it as valid is still
        // to be set.
        cf.dwMask |= CFM_COLOR;
        NotifyBox(NotifyRepaginate);
        break;
    case kFGBold:
        SetCharFormatBold(checked(), cf);
        NotifyBox(NotifyRepaginate);
        break;
    case kFGItalics:
        SetCharFormatItalic(checked(), cf);
        NotifyBox(NotifyRepaginate);
        break;
    case kFGUnderline:
        SetCharFormatUnderline(checked(), cf);
        NotifyBox(NotifyRepaginate);
        break;
    case kFGHAlignment:
        // Only the 16-bit field: its neighbours in the record stay as they are.
        format.pf.wAlignment = static_cast<uint16_t>(m_alignment);
        NotifyBox(NotifyRepaginateAlways);
        break;
    case kFGVAlignment:
        NotifyBox(NotifyRepaginateAlways);
        break;
    case kFGShadow:
        // The effect is switched in the cue first, since the summary is built from the cue's bits
        // and not from the row.
        ToggleTextEffect(33133, cue);
        UpdateTextEffectsSummary(m_textEffects, cue);
        break;
    case kFGOutline:
        ToggleTextEffect(33134, cue);
        UpdateTextEffectsSummary(m_textEffects, cue);
        break;
    case kFGLayout:
        MarginSteps(true);
        break;
    case kFGLeftMargin:
    case kFGTopMargin:
    case kFGRightMargin:
    case kFGBottomMargin:
        MarginSteps(false);
        break;
    case kFGHeader:
    case kFGFooter:
        NotifyBox(NotifyStopMedia);
        // Whether the text could be reloaded decides between a content reload and a simple
        // refresh.
        NotifyBox(ReloadForegroundText(*cue) ? NotifyReloadContent : NotifyContentRefresh);
        break;
    case kFGAutoPagination: {
        if (!cue->IsDBItem())
            break;
        auto* db = static_cast<CDBItem*>(cue);
        // The old mode picks the branch: coming from verse per paragraph or wrap, the passage is
        // loaded again, for example from wrap to allow. From the other modes the existing content
        // is split again with the new mode.
        const int32_t old = db->SplitMode;
        db->SplitMode = static_cast<int32_t>(item->GetValue().GetLong());
        if (old == SplitVersePerParagraph || old == SplitWrap) {
            db->ReloadPassage();
            NotifyBox(NotifyRefresh);
        } else {
            NotifyBox(NotifyStopMedia);
            db->Repaginate(2, db->SplitMode);
            NotifyBox(NotifyRefresh);
        }
        break;
    }
    case kFGVerseNumbers: {
        const int32_t value = m_verseNumbers;
        // Value 0 clears both flags, 1 sets only bit 0, and 2 sets bit 0 and the mixed flag. This
        // matches how BuildFormatCategory reads them back.
        if (value == 2)
            format.Flags |= TextLayoutFlagMixed;
        else
            format.Flags &= ~TextLayoutFlagMixed;
        if (value != 0)
            format.Flags |= 1;
        else
            format.Flags &= ~1;
        ReloadOrRepaginate(4, NotifyReloadContent);
        break;
    }
    default: break;
    }
}

// Applies a change that affects the text flow. Passages split by paragraph or wrap are loaded
// again, other text is paginated after media has been stopped. The caller's flags are sent last,
// when the pages are already new.
void CPropertiesFGGridBuilder::ReloadOrRepaginate(int repaginateFlags, unsigned afterFlags)
{
    CMediaItem* cue = GetMediaCue();
    if (!cue || !cue->IsTextItem())
        return;
    auto* text = static_cast<CTextItem*>(cue);
    // Only database items store a split mode; plain text uses SplitAllow.
    const int mode = cue->IsDBItem() ? static_cast<CDBItem*>(cue)->SplitMode : SplitAllow;
    if (cue->IsDBItem() && (mode == SplitVersePerParagraph || mode == SplitWrap)) {
        static_cast<CDBItem*>(cue)->ReloadPassage();
    } else {
        NotifyBox(NotifyStopMedia);
        text->Repaginate(repaginateFlags, mode);
    }
    NotifyBox(afterFlags);
}

void CPropertiesFGGridBuilder::MarginSteps(bool layout)
{
    CMediaItem* cue = GetMediaCue();
    if (!cue)
        return;
    // The margins are first made to leave room for the largest font size, before a preset is
    // applied or the text is reloaded.
    EnsureMinimumTextArea(*cue, GetSharedTextControl().GetLargestFontSize());
    NotifyBox(NotifyStopMedia);
    // A newly chosen layout sets the margins from its preset. After a change to a single margin
    // the layout row is set to 3 instead, and no preset is applied, which would overwrite the
    // margin just entered.
    if (layout && m_layout)
        ApplyMarginPreset(*cue, PageKindForeground, static_cast<int>(m_layout->GetValue().GetLong()));
    else if (m_layout)
        SetGridItemValue(m_layout, 3L);
    // Comes last, so that the text is laid out with the final margins.
    NotifyBox(ReloadForegroundText(*cue) ? NotifyRefresh : NotifyContentRefresh);
}
