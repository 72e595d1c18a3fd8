/*
 * Fills the Soundtrack page's grid from the sound record of the cue or its current page, and
 * corrects in and out points that cross. BuildContentCategory picks the record and stores it in
 * m_media; the In, Play and Out builders bind their items to its fields, so content has to be
 * built first. An edit has therefore reached the record before OnItemValueChanged sees it, and
 * that method adjusts the record and shows the item again. The mark buttons go to the box as
 * notifications.
 */
#include "cueeditor/grid/gui/STGridBuilder.h"

#include "base/GlobalHelpers.h"
#include "controls/gui/PropertyItems.h"
#include "cueeditor/box/CueBoxRules.h"
#include "cueeditor/grid/EditContext.h"
#include "cueeditor/grid/GridHelpers.h"
#include "cueeditor/grid/gui/ChoiceAdapters.h"
#include "model/MediaItem.h"
#include "platform/MessageBox.h"

namespace {

constexpr unsigned kInOutOrderMessage = 304;
// Milliseconds left between the in and out points when a wrong order is corrected.
constexpr int32_t kStep = 1000;

} // namespace

CPropertiesSTGridBuilder::~CPropertiesSTGridBuilder() = default;

// False as well while no record has been picked, which lets the builders call it before they touch
// m_media.
bool CPropertiesSTGridBuilder::IsFile() const
{
    return m_media && m_media->SourceType == kSourceFile;
}

void CPropertiesSTGridBuilder::Build()
{
    // Bindings go before the items they belong to. SlotFormat is not in the list, so a rebuild
    // neither empties nor creates it.
    for (int slot : {SlotContent, SlotIn, SlotPlay, SlotOut, SlotControl}) {
        ForgetBindings(GetCategory(slot));
        RemoveAllChildren(GetCategory(slot));
    }
    // The items these pointed to have just been removed. For a sound that is not a file they stay
    // null, and no button press can match them.
    m_inFrame = m_outFrame = nullptr;
    BuildContentCategory(LoadResString(213));
    BuildInCategory(LoadResString(219));
    BuildPlayCategory(LoadResString(220));
    BuildOutCategory(LoadResString(221));
    BuildControlCategory(LoadResString(32967));
}

void CPropertiesSTGridBuilder::BuildContentCategory(wxString caption)
{
    CMediaItem* cue = GetMediaCue();
    if (!GetGrid() || !cue)
        return;
    wxPGProperty* category = EnsureCategory(SlotContent, caption);
    // Points into the cue itself, so the grid edits the cue's data in place and the pointer is
    // good only as long as that record stays where it is.
    m_media = &cue->GetCurrentSoundtrackData();
    const wxString name = m_media->GetSourceDisplayName();
    wxPGProperty* item = AddTextItem(category, kSTMedia, name);
    item->SetHelpString(name);
    item->ChangeFlag(wxPG_PROP_READONLY, true);
    // The mixed type is shown only when several cues are edited and their sources differ;
    // otherwise the name comes from the cue type and source.
    const bool mixed = GetContext() && GetContext()->multiple && m_media->SourceType == kSourceMixed;
    const wxString type = mixed ? LoadResString(51958)
                                : GetMediaCategoryName(m_media->GetCueTypeForLayer(cue->GetCueType(), kLayerSoundtrack),
                                                       m_media->SourceType);
    AddTextItem(category, kSTType, type)->ChangeFlag(wxPG_PROP_READONLY, true);
}

void CPropertiesSTGridBuilder::BuildFormatCategory(wxString caption)
{
    if (GetGrid() && GetCue())
        EnsureCategory(SlotFormat, caption);
}

void CPropertiesSTGridBuilder::BuildControlCategory(wxString caption)
{
    if (GetGrid() && GetCue())
        EnsureCategory(SlotControl, caption);
}

void CPropertiesSTGridBuilder::BuildInCategory(wxString caption)
{
    if (!GetGrid() || !GetCue())
        return;
    wxPGProperty* category = EnsureCategory(SlotIn, caption);
    if (!IsFile())
        return;
    // Bound straight to PlayFrom, with the sound's duration handed over as well. The pointer is
    // kept because OnItemValueChanged tells the two mark buttons apart by item.
    m_inFrame = AddCustomItem(category, kSTInFrame,
                              new CInPlaceButtonItem<CCustomTimeItemSpin>(wxString(), &m_media->PlayFrom, m_media->Duration));
    AddInPlaceButton(m_inFrame, LoadResString(41895), PictureMarkFrame);
    AddCheckItem(category, kSTFadeIn, &m_media->NeedFadeIn);
    AddCustomItem(category, kSTFadeInDuration, new CCustomMillisecondsItemSpin(wxString(), &m_media->FadeIn));
}

void CPropertiesSTGridBuilder::BuildPlayCategory(wxString caption)
{
    if (!GetGrid() || !GetCue())
        return;
    wxPGProperty* category = EnsureCategory(SlotPlay, caption);
    if (!IsFile())
        return;
    wxPGProperty* times = AddChoiceItem(category, kSTPlayTimes, &m_media->PlayTimes);
    ChoiceList list = NumberChoices(1, 11);
    // The extra entry with value 0 goes ahead of the numbers. The current entry is chosen by the
    // value passed along, so the shifted positions do no harm.
    list.entries.insert(list.entries.begin(), {LoadResString(32899), 0});
    FillGridChoicesWithValue(times, list, m_media->PlayTimes);
    times->SetHelpString(LoadResString(32900));
    AddCheckItem(category, kSTMute, &m_media->Mute);
    FillGridChoicesWithValue(AddChoiceItem(category, kSTClipVolume, &m_media->SoundVolume), NumberChoices(0, 10), m_media->SoundVolume);
}

void CPropertiesSTGridBuilder::BuildOutCategory(wxString caption)
{
    if (!GetGrid() || !GetCue())
        return;
    wxPGProperty* category = EnsureCategory(SlotOut, caption);
    if (!IsFile())
        return;
    m_outFrame = AddCustomItem(category, kSTOutFrame,
                               new CInPlaceButtonItem<CCustomTimeItemSpin>(wxString(), &m_media->PlayTo, m_media->Duration));
    AddInPlaceButton(m_outFrame, LoadResString(41895), PictureMarkFrame);
    AddCheckItem(category, kSTFadeOut, &m_media->NeedFadeOut);
    AddCustomItem(category, kSTFadeOutDuration, new CCustomMillisecondsItemSpin(wxString(), &m_media->FadeOut));
    wxPGProperty* end = AddCheckItem(category, kSTEndWith, &m_media->EndsWithCue);
    // The label names what the sound ends with, for instance the cue or the page, and so depends
    // on the page current at build time.
    end->SetLabel(GridLabel(LoadResString(kSTEndWith) + GetPageScopeLabel(GetCue())));
}

// Returns true for what is handled here. Fades, mute, volume and the end check are already stored
// through their bindings and give false.
bool CPropertiesSTGridBuilder::OnItemValueChanged(int code, wxPGProperty* item)
{
    if (!item || !GetMediaCue() || !m_media)
        return false;
    if (code == GridInPlaceButton) {
        if (item == m_inFrame) {
            NotifyBox(NotifyMarkIn);
            return true;
        }
        if (item == m_outFrame) {
            NotifyBox(NotifyMarkOut);
            return true;
        }
        return false;
    }
    if (code != GridValueChanged)
        return false;
    switch (GetItemId(item)) {
    case kSTPlayTimes:
        return true;
    case kSTInFrame:
        // Equal points count as wrong too. With an out point of 5000, an in point of 6000 is set
        // back to 4000; with an out point of 400 the result would be -600 and becomes 0.
        if (m_media->PlayFrom >= m_media->PlayTo) {
            ShowMessageBoxId(kInOutOrderMessage, MB_OK | MB_ICONWARNING);
            // An out point below a second leaves the in point at the start, never before it.
            m_media->PlayFrom = std::max(m_media->PlayTo - kStep, 0);
            ShowBoundValue(item);
        }
        return true;
    case kSTOutFrame:
        if (m_media->PlayFrom >= m_media->PlayTo) {
            ShowMessageBoxId(kInOutOrderMessage, MB_OK | MB_ICONWARNING);
            // The point just edited is the one that moves: an in point of 5000 and an out point of
            // 3000 give an out point of 6000.
            m_media->PlayTo = m_media->PlayFrom + kStep;
            ShowBoundValue(item);
        }
        return true;
    default:
        return false;
    }
}
