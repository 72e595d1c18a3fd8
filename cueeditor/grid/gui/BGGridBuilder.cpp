/*
 * Fills the property grid for one media layer of a cue, background or foreground, and reacts to
 * edits made in it. Build empties the category slots and has them built again; the content slot
 * picks the media record the later slots work on, and the format slot decides whether there is a
 * picture to set up, so these two must come first. Most rows are bound to fields of the cue or its
 * media, so when OnItemValueChanged runs the new value is already stored. What is left for it is
 * the dependent work: correcting the other end of a range, showing or hiding rows, copying
 * settings on and notifying the box.
 */
#include "cueeditor/grid/gui/BGGridBuilder.h"

#include "base/GlobalHelpers.h"
#include "controls/gui/PropertyItems.h"
#include "cueeditor/box/CueBoxRules.h"
#include "cueeditor/grid/EditContext.h"
#include "cueeditor/grid/GridHelpers.h"
#include "cueeditor/grid/gui/ChoiceAdapters.h"
#include "firing/ShuffleRandom.h"
#include "model/MediaItem.h"
#include "platform/MessageBox.h"

#include <wx/utils.h>
#include <wx/valtext.h>

namespace {

// These are string and message ids. kCustomText serves twice: as the placement text that brings up
// the size and position rows, and as the text of note source 2.
constexpr unsigned kMarkFrameTip = 41895;
constexpr unsigned kSlideOrderMessage = 796;
constexpr unsigned kCustomText = 167;

} // namespace

CPropertiesBGGridBuilder::CPropertiesBGGridBuilder() : CPropertiesBGGridBuilder(ModeBackground) {}

// The mode is also handed to the placement and transition lists as their page kind, so its values
// have to agree with PageKind. The layer index serves the media record's own per-layer questions.
CPropertiesBGGridBuilder::CPropertiesBGGridBuilder(int layerMode)
    : m_layerMode(layerMode), m_layerIndex(layerMode == ModeForeground ? kLayerForeground : kLayerBackground)
{
}

CPropertiesBGGridBuilder::~CPropertiesBGGridBuilder() = default;

// With three slides the indexes 0 to 2 pass; -1 (the cue as a whole) and an index left over from a
// longer slide list do not. Callers index Slides directly once this is true.
bool CPropertiesBGGridBuilder::HasCurrentSlide() const
{
    const CMediaItem* cue = GetMediaCue();
    return cue && cue->CurrentPage >= 0 && cue->CurrentPage < cue->Slides.GetSize();
}

// Depends on m_media, so it is false until the content category has been built. It gates the frame
// rows and the play category.
bool CPropertiesBGGridBuilder::IsTimed() const
{
    const CMediaItem* cue = GetMediaCue();
    return cue && m_media && m_media->IsPlayableForLayer(cue->GetCueType(), m_layerIndex);
}

// The foreground is judged by the cue's own type, the background by what the cue reports for it.
// The result decides whether in and out points are edited as frame numbers or as times.
bool CPropertiesBGGridBuilder::IsFlashMedium() const
{
    const CMediaItem* cue = GetMediaCue();
    if (!cue)
        return false;
    return m_layerMode == ModeForeground ? cue->GetCueType() == CueTypeAnimation : cue->IsBackgroundFlash();
}

// An index outside the slides gives an empty text, so callers may pass 0 without checking for
// slides first.
wxString CPropertiesBGGridBuilder::SlidePageText(int slide) const
{
    const CMediaItem* cue = GetMediaCue();
    if (!cue || slide < 0 || slide >= cue->Slides.GetSize())
        return wxString();
    return cue->Slides[slide].GetPageText();
}

// ---------------------------------------------------------------- build

void CPropertiesBGGridBuilder::Build()
{
    for (int slot = 0; slot < SlotCount; ++slot) {
        // Bindings are dropped while the rows they belong to still exist; only then are the rows
        // removed.
        ForgetBindings(GetCategory(slot));
        RemoveAllChildren(GetCategory(slot));
    }
    // These point at rows just removed. The refresh and change code tests them for null, and a
    // category that leaves a row out this time must not leave an old pointer behind.
    m_noteSource = m_noteTextItem = m_transitionType = m_transitionSubtype = nullptr;
    m_advanceDuration = m_advanceTarget = m_inSlide = m_outSlide = nullptr;
    m_transitionSpeed = nullptr;
    m_shownTransition = -1;
    // The Format slot sets the no-picture flag the Out and Control slots read.
    BuildCategories();
    RefreshGrid();
}

// Chooses m_media for the whole grid: the foreground of the current page (or of the cue outside
// its slides), or the background in effect. The other categories return at once without it.
void CPropertiesBGGridBuilder::BuildContentCategory(wxString caption)
{
    CMediaItem* cue = GetMediaCue();
    if (!GetGrid() || !cue)
        return;
    wxPGProperty* category = EnsureCategory(SlotContent, caption);
    m_media = m_layerMode == ModeForeground ? &GetCurrentFGMediaData(*cue) : &cue->GetCurrentBackgroundData();
    wxString name = m_media->GetSourceDisplayName();
    // The name is recognised by its displayed text, so both sides of the comparison must come from
    // the same string resource.
    if (name == LoadResString(264) && cue->GetCueType() == CueTypeBible)
        name = LoadResString(266);
    wxPGProperty* item = AddTextItem(category, kBGMedia, name);
    item->SetHelpString(name);
    item->ChangeFlag(wxPG_PROP_READONLY, true);
    // The mixed text needs both a multiple selection and a record marked as mixed. Otherwise the
    // category follows from the type the medium has on this layer, which can differ from the cue's
    // type.
    const wxString type = IsMultipleSelection() && m_media->SourceType == kSourceMixed
                              ? LoadResString(51958)
                              : GetMediaCategoryName(m_media->GetCueTypeForLayer(cue->GetCueType(), m_layerIndex),
                                                     m_media->SourceType);
    item = AddTextItem(category, kBGType, type);
    item->ChangeFlag(wxPG_PROP_READONLY, true);
    const int32_t source = m_media->SourceType;
    if (m_layerMode == ModeBackground && (source == kSourceFile || source == kSourceBookBack || source == kSourceColor)) {
        // The cast gives the color row an unsigned view of the stored field itself, not of a copy,
        // so a chosen color lands in the media record.
        auto* color = reinterpret_cast<uint32_t*>(&m_media->BackgroundColor);
        AddCustomItem(category, kBGBaseColor, new CCustomItemColorCombo(wxString(), *color, color));
    }
}

void CPropertiesBGGridBuilder::BuildFormatCategory(wxString caption)
{
    CMediaItem* cue = GetMediaCue();
    if (!GetGrid() || !cue || !m_media)
        return;
    wxPGProperty* category = EnsureCategory(SlotFormat, caption);
    const int32_t source = m_media->SourceType;
    // Worked out ahead of the returns below, because the Out and Control categories read it even
    // when this category stays empty.
    m_noPicture = !(source == kSourceFile || source == kSourceCapture || source == kSourceDvd ||
                    source == kSourceWeb || source == kSourceObsolete || source == kSourceBookBack);
    const bool key = cue->GetCueType() == CueTypeKey;
    // A key cue without a picture still gets its placement row, but the return after that row
    // leaves out size, position and orientation.
    if (m_noPicture && !key)
        return;
    // A single slide of a presentation has no placement of its own to edit here; the rows appear
    // when the cue as a whole is current.
    if (m_layerMode == ModeForeground && cue->IsPresentation() && HasCurrentSlide())
        return;
    wxPGProperty* picture = AddChoiceItem(category, kBGPicture, &m_media->LayoutType2);
    // No present text is passed, so the list starts from the stored placement and writes nothing
    // back.
    FillGridChoices(picture, PlacementList(cue, m_layerMode, false));
    if (m_noPicture)
        return;
    wxPGProperty* size = AddTextItem(picture, kBGOriginalSize,
                                     FormatNumber(m_media->sizeX) + "x" + FormatNumber(m_media->sizeY));
    size->ChangeFlag(wxPG_PROP_READONLY, true);
    size->SetHelpString(LoadResString(32859));
    // For the background the medium is asked as if it lay behind a text cue, whatever the cue's
    // real type, so the answer describes the background and not the foreground.
    const int layerType = m_layerMode == ModeForeground ? cue->GetCueType()
                                                        : m_media->GetCueTypeForLayer(CueTypeText, kLayerBackground);
    // The custom value depends on the type: for a video 4 shows the rows below and 7 hides them,
    // for an image it is the reverse. The rows are created either way, so a later change of
    // placement only has to show or hide them.
    const bool hidden = !IsCustomPictureMode(m_media->LayoutType2, layerType);
    MediaSettingsRecord& layout = m_media->Layout;
    // The size and position rows are children of the placement row. SetCustomItemsHidden and the
    // keep-aspect code look them up under it, so they must stay there.
    AddCustomItem(picture, kBGWidth, new CCustomTwipsItemSpin(wxString(), &layout.Width))->Hide(hidden);
    AddCustomItem(picture, kBGHeight, new CCustomTwipsItemSpin(wxString(), &layout.Height))->Hide(hidden);
    AddCheckItem(picture, kBGKeepAspect, &layout.KeepRatio)->Hide(hidden);
    AddCustomItem(picture, kBGHPosition, new CCustomTwipsItemSpin(wxString(), &layout.X))->Hide(hidden);
    wxPGProperty* from = AddChoiceItem(picture, kBGHPositionFrom, &layout.HorzPos);
    FillGridChoicesWithValue(from, ChoiceList{{{LoadResString(32901), 0}, {LoadResString(32902), 1}, {LoadResString(32903), 2}}}, layout.HorzPos);
    from->Hide(hidden);
    AddCustomItem(picture, kBGVPosition, new CCustomTwipsItemSpin(wxString(), &layout.Y))->Hide(hidden);
    from = AddChoiceItem(picture, kBGVPositionFrom, &layout.VertPos);
    FillGridChoicesWithValue(from, ChoiceList{{{LoadResString(32878), 0}, {LoadResString(32879), 1}, {LoadResString(32880), 2}}}, layout.VertPos);
    from->Hide(hidden);

    // Rotation and flipping are offered just for a background picture that comes from a file.
    if (m_layerMode == ModeBackground && source == kSourceFile &&
        m_media->GetCueTypeForLayer(CueTypeText, kLayerBackground) == CueTypeImage) {
        wxPGProperty* orientation = AddCustomItem(category, kBGOrientation, new wxPropertyCategory(wxString()));
        // Unlike the flip rows, this one is not bound to its field; OnPictureValueChanged parses
        // the text and stores the angle.
        wxPGProperty* rotation = AddEditChoiceItem(orientation, kBGRotation, FormatNumber(m_media->RotateAngle));
        wxPGChoices angles;
        for (int angle : {0, 90, 180, 270})
            angles.Add(FormatNumber(angle), angle);
        rotation->SetChoices(angles);
        // Put in again after the choices, so that a stored angle which is none of the four, such
        // as 45, is still shown.
        SetGridItemValue(rotation, FormatNumber(m_media->RotateAngle));
        // Lets digits through and nothing else, so neither a sign nor a decimal point can be
        // typed.
        rotation->SetValidator(wxTextValidator(wxFILTER_DIGITS));
        AddCheckItem(orientation, kBGFlipHorizontal, &m_media->FlipHorz);
        AddCheckItem(orientation, kBGFlipVertical, &m_media->FlipVert);
    }
}

// Makes the row for a position in the medium: a plain number from 1 up for frames, a time
// otherwise. Both kinds can carry an in-place button, which callers add afterwards.
wxPGProperty* CPropertiesBGGridBuilder::CreateDurationItem(unsigned, int32_t* field, int32_t maximum, bool asFrames)
{
    if (asFrames) {
        // Frame counts of a Flash medium are kept as stored: nothing plays them here.
        auto* item = new CInPlaceButtonItem<CCustomSpinItem>(wxString(), field, field ? *field : 0);
        item->SetAttribute(wxPG_ATTR_MIN, 1L);
        // A medium of unknown length (0) gets the range 1 to 1 instead of a maximum below the
        // minimum.
        item->SetAttribute(wxPG_ATTR_MAX, static_cast<long>(std::max(maximum, 1)));
        return item;
    }
    return new CInPlaceButtonItem<CCustomTimeItemSpin>(wxString(), field, maximum);
}

void CPropertiesBGGridBuilder::BuildInCategory(wxString caption)
{
    CMediaItem* cue = GetMediaCue();
    if (!GetGrid() || !cue || !m_media)
        return;
    wxPGProperty* category = EnsureCategory(SlotIn, caption);
    const bool presentation = cue->IsPresentation();
    auto* show = presentation ? static_cast<CPresentationItem*>(cue) : nullptr;
    // The first slide or page to show belongs to the show as a whole, so the row is left out while
    // a single slide is current.
    if (m_layerMode == ModeForeground && show && !HasCurrentSlide()) {
        m_inSlide = AddNumberItem(category, cue->GetCueType() == CueTypePowerPoint ? kBGInSlide : kBGInPage,
                                  &show->SlideIn);
        m_inSlide->SetEditor(wxPGEditor_SpinCtrl);
        m_inSlide->SetAttribute(wxPG_ATTR_MIN, 1L);
        m_inSlide->SetAttribute(wxPG_ATTR_MAX, static_cast<long>(cue->GetPageCountOrOne()));
    }
    const int32_t source = m_media->SourceType;
    // A presentation from a file stops here with at most its slide row; it has neither a start
    // position nor a transition in this category.
    if (!((source == kSourceFile && !presentation) || source == kSourceDvd || source == kSourceObsolete ||
          source == kSourceBookBack))
        return;
    if (IsTimed()) {
        // A DVD that starts from a bookmark shows its start position read-only and without the
        // mark button.
        const bool bookmarked = source == kSourceDvd && !m_media->InBookmark.empty();
        if (bookmarked) {
            wxPGProperty* item =
                AddCustomItem(category, kBGInFrame, new CCustomTimeItemSpin(wxString(), &m_media->PlayFrom,
                                                                            m_media->Duration));
            item->ChangeFlag(wxPG_PROP_READONLY, true);
        } else {
            wxPGProperty* item = AddCustomItem(
                category, kBGInFrame, CreateDurationItem(kBGInFrame, &m_media->PlayFrom, m_media->Duration, IsFlashMedium()));
            AddInPlaceButton(item, LoadResString(kMarkFrameTip), PictureMarkFrame);
        }
    }
    // An animation cue gets no transition rows. Their pointers stay null from Build, which the
    // transition methods below take as nothing to do.
    if (cue->GetCueType() == CueTypeAnimation)
        return;
    m_transitionLocked = m_layerMode == ModeBackground &&
                         m_media->GetCueTypeForLayer(CueTypeText, kLayerBackground) == CueTypeAnimation;
    // Over a video background the motion transitions apply, and they are kept with the
    // background's record. OnItemValueChanged repeats this test and must keep agreeing with it.
    const bool overVideo = (cue->IsTextItem() || cue->GetCueType() == CueTypeImage) && cue->IsBackgroundVideo();
    CMediaData& record = overVideo ? cue->GetCurrentBackgroundData() : GetCurrentFGMediaData(*cue);
    m_transitionType = AddChoiceItem(category, kBGTransitionType, &record.TransNumber1);
    const ChoiceList transitions = TransitionList(*cue, m_layerMode);
    FillGridChoices(m_transitionType, transitions);
    // The current index is -1 when no entry matches the stored number, and must not be used as an
    // index then.
    if (transitions.current >= 0)
        m_transitionType->SetHelpString(transitions.entries[static_cast<size_t>(transitions.current)].text);
    m_transitionType->ChangeFlag(wxPG_PROP_READONLY, m_transitionLocked != 0);
    m_transitionSubtype = AddChoiceItem(category, kBGTransitionSubtype, &GetCurrentFGMediaData(*cue).SubTrans);
    m_transitionSpeed = new CCustomItemSpeedSpin(wxString(), &GetInTransitionRecord(*cue));
    AddCustomItem(category, kBGTransitionSpeed, m_transitionSpeed);
    // Comes last because it fills the sub-transition row and sets the speed row's maximum, so both
    // must exist.
    ApplySubTransitions(m_transitionType);
}

void CPropertiesBGGridBuilder::RefreshGrid()
{
    CCuePropertiesGridBuilder::RefreshGrid();
    ShowStandInTransition();
}

// Does nothing while m_shownTransition is -1, the mark for a row that shows its own stored value.
void CPropertiesBGGridBuilder::ShowStandInTransition()
{
    if (!m_transitionType || m_shownTransition < 0)
        return;
    SetGridItemValue(m_transitionType, wxVariant(static_cast<long>(m_shownTransition)));
    m_transitionType->SetHelpString(m_transitionType->GetValueAsString());
}

// Refills the sub-transition row and the speed limit for the transition now shown. Runs once while
// building and again after each change of the transition.
void CPropertiesBGGridBuilder::ApplySubTransitions(wxPGProperty* typeItem)
{
    CMediaItem* cue = GetMediaCue();
    if (!cue || !typeItem || !m_transitionSubtype)
        return;
    const int32_t shown = typeItem->GetValue().IsNull() ? -1 : static_cast<int32_t>(typeItem->GetValue().GetLong());
    int32_t chosen = shown;
    int maximum = 0;
    const ChoiceList subs = SubTransitionList(*cue, chosen, m_layerMode, maximum);
    // No valid motion transition was chosen: the list shows the one standing for it,
    // without storing it.
    m_shownTransition = chosen != shown && chosen >= 0 ? chosen : -1;
    ShowStandInTransition();
    FillGridChoices(m_transitionSubtype, subs);
    // With one entry or none there is nothing to choose, so the row is read-only even when
    // transitions are not locked.
    m_transitionSubtype->ChangeFlag(wxPG_PROP_READONLY, m_transitionLocked || subs.entries.size() <= 1);
    if (m_transitionSpeed) {
        m_transitionSpeed->SetMaximum(maximum);
        if (m_transitionLocked)
            m_transitionSpeed->ChangeFlag(wxPG_PROP_READONLY, true);
    }
}

// The category is created before the checks, so it exists but stays empty for anything other than
// a timed file or DVD.
void CPropertiesBGGridBuilder::BuildPlayCategory(wxString caption)
{
    if (!GetGrid() || !GetMediaCue() || !m_media)
        return;
    wxPGProperty* category = EnsureCategory(SlotPlay, caption);
    const int32_t source = m_media->SourceType;
    if (!(source == kSourceFile || source == kSourceDvd) || !IsTimed())
        return;
    wxPGProperty* times = AddChoiceItem(category, kBGPlayTimes, &m_media->PlayTimes);
    ChoiceList list = NumberChoices(1, 10);
    // The entry with value 0 goes in front of the counts from 1 to 10. Each entry's data is the
    // stored play count, so its place in the list does not matter.
    list.entries.insert(list.entries.begin(), {LoadResString(32899), 0});
    FillGridChoicesWithValue(times, list, m_media->PlayTimes);
    AddCheckItem(category, kBGMute, &m_media->Mute);
    FillGridChoicesWithValue(AddChoiceItem(category, kBGVolume, &m_media->SoundVolume), NumberChoices(0, 10),
                     m_media->SoundVolume);
}

// Relies on m_noPicture from the format category, so it must be built after it. The advance rows
// belong to the foreground; a background ends after its out position.
void CPropertiesBGGridBuilder::BuildOutCategory(wxString caption)
{
    CMediaItem* cue = GetMediaCue();
    if (!GetGrid() || !cue || !m_media)
        return;
    wxPGProperty* category = EnsureCategory(SlotOut, caption);
    const bool presentation = cue->IsPresentation();
    if (m_noPicture || (m_layerMode == ModeForeground && presentation && HasCurrentSlide()))
        return;
    if (m_layerMode == ModeForeground && presentation) {
        auto* show = static_cast<CPresentationItem*>(cue);
        m_outSlide = AddNumberItem(category, cue->GetCueType() == CueTypePowerPoint ? kBGOutSlide : kBGOutPage,
                                   &show->SlideOut);
        m_outSlide->SetEditor(wxPGEditor_SpinCtrl);
        m_outSlide->SetAttribute(wxPG_ATTR_MIN, 1L);
        m_outSlide->SetAttribute(wxPG_ATTR_MAX, static_cast<long>(cue->GetPageCountOrOne()));
    }
    if (IsTimed()) {
        wxPGProperty* item = AddCustomItem(
            category, kBGOutFrame, CreateDurationItem(kBGOutFrame, &m_media->PlayTo, m_media->Duration, IsFlashMedium()));
        AddInPlaceButton(item, LoadResString(kMarkFrameTip), PictureMarkFrame);
    }
    if (m_layerMode != ModeForeground)
        return;
    AddAdvanceItems(category, *cue, m_advanceDuration, m_advanceTarget);
    // The new advance rows get their read-only state from the stored advance type here, and again
    // whenever that type is changed.
    UpdateAdvanceItems();
}

// The duration can be edited for a timed advance alone, the target for all but a manual one. An
// immediate advance therefore has a locked duration and an open target. The type is read from the
// current page, or from the cue outside its slides.
void CPropertiesBGGridBuilder::UpdateAdvanceItems()
{
    CMediaItem* cue = GetMediaCue();
    if (!cue)
        return;
    const CMDAdvance& advance = GetCurrentAdvance(*cue);
    if (m_advanceDuration)
        m_advanceDuration->ChangeFlag(wxPG_PROP_READONLY, advance.Advance != AdvanceTimed);
    if (m_advanceTarget)
        m_advanceTarget->ChangeFlag(wxPG_PROP_READONLY, advance.Advance == AdvanceManual);
    if (GetGrid())
        GetGrid()->Refresh();
}

// A presentation gets its rows even without a picture. When one of its slides is current, the
// skip, name and note rows work on that slide instead of the cue.
void CPropertiesBGGridBuilder::BuildControlCategory(wxString caption)
{
    CMediaItem* cue = GetMediaCue();
    if (!GetGrid() || !cue || !m_media)
        return;
    wxPGProperty* category = EnsureCategory(SlotControl, caption);
    const bool presentation = cue->IsPresentation();
    if (m_noPicture && !presentation)
        return;
    const bool slide = presentation && HasCurrentSlide();
    if (m_layerMode == ModeForeground && cue->GetCueType() != CueTypeKey) {
        // The row is bound to a field inside the Slides array, so the grid has to be built again
        // when the current page changes or the array is rearranged; otherwise it would edit the
        // wrong slide or freed memory.
        wxPGProperty* skip = AddCheckItem(category, kBGSkipCue, slide ? &cue->Slides[cue->CurrentPage].SkipPage : &cue->Skip);
        if (slide)
            skip->SetLabel(GridLabel(LoadResString(32969)));
        if (slide) {
            m_pageName = cue->GetPageTitle(cue->CurrentPage);
            // The row edits the member m_pageName, not the slide. The change handler copies it
            // over, because it must also work out the title type.
            wxPGProperty* name = AddEditChoiceItem(category, kBGPageName, m_pageName, &m_pageName);
            const wxString label = cue->GetPageLabel(cue->CurrentPage, true);
            wxPGChoices choices;
            // Offers the page's label, its number counted from 1 (index 4 gives 5) and a title of
            // its own if that differs from the label. The data is 0 throughout because the entry's
            // text is what counts.
            choices.Add(label, 0);
            choices.Add(FormatNumber(cue->CurrentPage + 1), 0);
            if (m_pageName != label)
                choices.Add(m_pageName, 0);
            name->SetChoices(choices);
            SetGridItemValue(name, m_pageName);
        }
    }
    if (IsTimed()) {
        wxPGProperty* item =
            AddCustomItem(category, kBGThumbnailFrame,
                          CreateDurationItem(kBGThumbnailFrame, &m_media->PiconMark, m_media->Duration,
                                             cue->GetCueType() == CueTypeAnimation));
        AddInPlaceButton(item, LoadResString(kMarkFrameTip), PictureMarkFrame);
    }
    if (m_layerMode != ModeForeground)
        return;
    // Note source 0 means no note, 1 the page's own text and 2 a text typed in. Entry 1 is offered
    // for slide shows alone.
    int32_t* source = slide ? &cue->Slides[cue->CurrentPage].NoteType : &cue->NotesType;
    m_noteSource = AddChoiceItem(category, kBGNoteSource, source);
    ChoiceList list;
    list.entries.push_back({LoadResString(32836), 0});
    if (cue->GetCueType() == CueTypePowerPoint)
        list.entries.push_back({LoadResString(slide ? 60198 : 60199), 1});
    list.entries.push_back({LoadResString(kCustomText), 2});
    FillGridChoicesWithValue(m_noteSource, list, *source);
    m_noteText = cue->GetNotesText();
    if (slide) {
        m_noteText = cue->Slides[cue->CurrentPage].Note;
        // The note row does not exist yet, so this call only sets m_noteText by the slide's note
        // source; the row created below then starts with it.
        RefreshSlideNoteText();
    }
    m_noteTextItem = AddMultiLineItem(category, kBGNoteText, m_noteText, 5);
}

// Brings the shown note in line with the note source of the current slide, or of the first slide
// when none is current. Does nothing for a cue without slides.
void CPropertiesBGGridBuilder::RefreshSlideNoteText()
{
    CMediaItem* cue = GetMediaCue();
    if (!cue || cue->Slides.IsEmpty())
        return;
    const int slide = HasCurrentSlide() ? cue->CurrentPage : 0;
    const CVerse& page = cue->Slides[slide];
    switch (page.NoteType) {
    case 0: m_noteText.clear(); break;
    case 1: m_noteText = page.GetPageText(); break;
    default: m_noteText = page.Note; break;
    }
    if (m_noteTextItem)
        SetGridItemValue(m_noteTextItem, m_noteText);
}

// ---------------------------------------------------------------- changes

void CPropertiesBGGridBuilder::SetCustomItemsHidden(bool hidden)
{
    // Without a placement row there is nothing to hide. A key cue may have that row but none of
    // the rows below it, so each one is looked up and skipped if absent.
    wxPGProperty* picture = FindItem(GetCategory(SlotFormat), kBGPicture);
    if (!picture)
        return;
    for (unsigned id : {kBGWidth, kBGHeight, kBGKeepAspect, kBGHPosition, kBGHPositionFrom, kBGVPosition,
                        kBGVPositionFrom})
        if (wxPGProperty* item = FindItem(picture, id))
            item->Hide(hidden);
}

// Handles the placement, size, rotation and base color rows and returns true for them; false lets
// OnItemValueChanged go on with its own ids. The caller must have checked m_media.
bool CPropertiesBGGridBuilder::OnPictureValueChanged(unsigned id, wxPGProperty* item)
{
    MediaSettingsRecord& layout = m_media->Layout;
    wxPGProperty* picture = FindItem(GetCategory(SlotFormat), kBGPicture);
    switch (id) {
    case kBGPicture:
        // Compares the shown text and not the stored number, since the number for custom placement
        // differs between cue types while the text is the same.
        SetCustomItemsHidden(item->GetValueAsString() != LoadResString(kCustomText));
        NotifyBox(NotifyContentRefresh);
        return true;
    case kBGWidth:
        // An unknown picture size keeps the other side as it is.
        if (layout.KeepRatio && m_media->sizeX > 0 && m_media->sizeY > 0) {
            // The width is already stored, so the height follows from it: for a 1920 x 1080
            // picture a width of 9600 gives 9600 * 1080 / 1920 = 5400. The height row must then be
            // told to show its changed field.
            layout.Height = MulDiv(layout.Width, m_media->sizeY, m_media->sizeX);
            ShowBoundValue(FindItem(picture, kBGHeight));
        }
        NotifyBox(NotifyContentRefresh);
        return true;
    case kBGHeight:
        if (layout.KeepRatio && m_media->sizeX > 0 && m_media->sizeY > 0) {
            // The same ratio the other way round: a height of 5400 at 1920 x 1080 gives a width of
            // 9600. The check above also keeps a zero size out of the division.
            layout.Width = MulDiv(layout.Height, m_media->sizeX, m_media->sizeY);
            ShowBoundValue(FindItem(picture, kBGWidth));
        }
        NotifyBox(NotifyContentRefresh);
        return true;
    case kBGRotation: {
        long angle = 0;
        // Text that is no number keeps the angle.
        if (item->GetValueAsString().ToLong(&angle))
            m_media->RotateAngle = static_cast<int32_t>(angle);
        else
            SetGridItemValue(item, FormatNumber(m_media->RotateAngle));
        NotifyBox(NotifyContentRefresh);
        return true;
    }
    case kBGHPosition:
    case kBGVPosition:
    case kBGHPositionFrom:
    case kBGVPositionFrom:
    case kBGFlipHorizontal:
    case kBGFlipVertical:
        NotifyBox(NotifyContentRefresh);
        return true;
    case kBGBaseColor:
        NotifyBox(0x104);
        return true;
    default:
        return false;
    }
}

// Keeps the first slide of a slide show below the last; equal values are refused too. The end just
// edited gives way and the other stays: first 8 with last 5 becomes 4, while last 3 with first 8
// becomes 9.
bool CPropertiesBGGridBuilder::OnSlideRangeChanged(unsigned id)
{
    CMediaItem* cue = GetMediaCue();
    if (!cue->IsPresentation())
        return false;
    auto* show = static_cast<CPresentationItem*>(cue);
    // Only a show's slides have an order to keep; document pages take any range.
    if (cue->GetCueType() != CueTypePowerPoint || show->SlideIn < show->SlideOut)
        return true;
    ShowMessageBoxId(kSlideOrderMessage, MB_OK | MB_ICONWARNING);
    if (id == kBGInSlide) {
        show->SlideIn = show->SlideOut - 1;
        // The field was changed here and not through the row, so the row has to be given the new
        // value.
        if (m_inSlide)
            SetGridItemValue(m_inSlide, static_cast<long>(show->SlideIn));
    } else {
        show->SlideOut = show->SlideIn + 1;
        if (m_outSlide)
            SetGridItemValue(m_outSlide, static_cast<long>(show->SlideOut));
    }
    return true;
}

// Entry point for the grid's events. Selection and button events are dealt with first; past them,
// the code handles a changed value that bound rows have already written to their fields.
bool CPropertiesBGGridBuilder::OnItemValueChanged(int code, wxPGProperty* item)
{
    CMediaItem* cue = GetMediaCue();
    if (!item || !cue || !m_media)
        return false;
    wxBusyCursor wait;
    const unsigned id = GetItemId(item);
    if (code == GridSelected) {
        // Brings the size and position rows back in line with the placement shown. Nothing has
        // been edited, hence false.
        if (wxPGProperty* picture = FindItem(GetCategory(SlotFormat), kBGPicture))
            SetCustomItemsHidden(picture->GetValueAsString() != LoadResString(kCustomText));
        return false;
    }
    if (code == GridInPlaceButton) {
        // The mark buttons store nothing here; each one just passes its request on to the box.
        switch (id) {
        case kBGInFrame: NotifyBox(NotifyMarkIn); return true;
        case kBGOutFrame: NotifyBox(NotifyMarkOut); return true;
        case kBGThumbnailFrame: NotifyBox(NotifySlidePicture); return true;
        default: return false;
        }
    }
    if (code != GridValueChanged)
        return false;
    if (OnPictureValueChanged(id, item))
        return true;
    const bool overVideo = (cue->IsTextItem() || cue->GetCueType() == CueTypeImage) && cue->IsBackgroundVideo();
    switch (id) {
    case kBGTransitionType:
        ApplySubTransitions(item);
        item->SetHelpString(item->GetValueAsString());
        [[fallthrough]];
    case kBGTransitionSpeed:
        cue->PropagateVerseSettings(true);
        NotifyBox(0);
        return true;
    case kBGTransitionSubtype:
        // Motion sub-transitions are also remembered by name, in the background's record over a
        // video and in the foreground's for a video cue. Picture transitions get no name here.
        if (overVideo)
            cue->GetCurrentBackgroundData().SubTransitionName = item->GetValueAsString();
        else if (cue->IsVideo())
            GetCurrentFGMediaData(*cue).SubTransitionName = item->GetValueAsString();
        cue->PropagateVerseSettings(true);
        NotifyBox(0);
        return true;
    case kBGPlayTimes:
        NotifyBox(0);
        return true;
    case kBGAdvanceType:
        // The rows are switched first, then the new type is passed on to the pages.
        UpdateAdvanceItems();
        SetAdvanceTypeForPages(*cue, GetCurrentAdvance(*cue).Advance);
        NotifyBox(0);
        return true;
    case kBGInFrame:
    case kBGOutFrame:
        // The edited end is the one that moves. In a clip of a minute with its out point at 20000
        // ms, an in point of 25000 is put back to 19000. The row then has to show the corrected
        // field, and this path sends its own notification before returning false.
        if (CheckInOutFrames(*m_media, id == kBGInFrame)) {
            ShowBoundValue(item);
            NotifyBox(NotifyRefresh | NotifyTree);
            return false;
        }
        return true;
    case kBGInSlide:
    case kBGInPage:
        return OnSlideRangeChanged(kBGInSlide);
    case kBGOutSlide:
    case kBGOutPage:
        return OnSlideRangeChanged(kBGOutSlide);
    case kBGPageName:
        if (HasCurrentSlide()) {
            CVerse& slide = cue->Slides[cue->CurrentPage];
            slide.Title = m_pageName;
            // Type 1 marks a title that differs from the page's label. Choosing the label from the
            // list therefore sets the type back to 0.
            slide.TitleType = m_pageName != cue->GetPageLabel(cue->CurrentPage, true) ? 1 : 0;
        }
        return true;
    case kBGNoteSource:
        // Clearing the note or filling in the page text goes through the note row instead of
        // straight into the cue; a custom source just moves the focus there for typing.
        switch (item->GetValue().GetLong()) {
        case 0:
            CommitItemValue(m_noteTextItem, wxVariant(wxString()));
            break;
        case 1:
            if (cue->HasSubItems() && !cue->Slides.IsEmpty())
                CommitItemValue(m_noteTextItem,
                                wxVariant(ToWindowsLineBreaks(SlidePageText(HasCurrentSlide() ? cue->CurrentPage : 0))));
            break;
        case 2:
            SetFocusToInplaceControl(m_noteTextItem);
            break;
        default: break;
        }
        return true;
    case kBGNoteText: {
        if (item != m_noteTextItem)
            return false;
        // The note text decides its source, not the other way round: empty gives 0, the page's own
        // text gives 1 and anything else 2. Typing a single extra letter after the page text thus
        // turns source 1 into 2.
        m_noteText = item->GetValueAsString();
        wxString automatic;
        // The text to compare with is that of the current slide, or of the first slide when the
        // cue as a whole is current (page index -1).
        if (HasCurrentSlide())
            automatic = SlidePageText(cue->CurrentPage);
        else if (cue->CurrentPage < 0 && !cue->Slides.IsEmpty())
            automatic = SlidePageText(0);
        const bool pages = cue->GetPageCount() > 0;
        // The page text is accepted with either kind of line break, because source 1 puts it into
        // the row converted to Windows line breaks.
        const long source = m_noteText.empty() ? 0
                            : (pages && (m_noteText == automatic || m_noteText == ToWindowsLineBreaks(automatic))) ? 1
                                                                                                                   : 2;
        if (m_noteSource)
            SetGridItemValue(m_noteSource, source);
        // Note and source are stored together in the same place: with the slide for a presentation
        // that has one current, otherwise with the cue, even if a text cue has a current page.
        const bool slide = cue->IsPresentation() && HasCurrentSlide();
        if (slide) {
            cue->Slides[cue->CurrentPage].NoteType = static_cast<int32_t>(source);
            cue->Slides[cue->CurrentPage].Note = m_noteText;
        } else {
            cue->NotesType = static_cast<int32_t>(source);
            cue->SetNotesText(m_noteText);
        }
        return true;
    }
    default:
        return false;
    }
}
