/*
 * Builds the property grids for a cue's command record, a sound-control cue and a script-control
 * cue, and applies edits made in them. Build drops the old items, clears the stored item pointers
 * and adds items, many of them bound directly to model fields. The change handlers then do what a
 * binding cannot: lock dependent items, unpack combined values, parse the play count and write the
 * schedule. They read the bound fields, so a new value must be stored before they are called.
 * Schedule edits go through a working copy, m_schedule, which WriteSchedule puts back into the
 * model.
 */
#include "cueeditor/grid/gui/CommandGridBuilder.h"

#include "base/GlobalHelpers.h"
#include "controls/gui/PropertyItems.h"
#include "cueeditor/grid/EditContext.h"
#include "cueeditor/grid/gui/ChoiceAdapters.h"
#include "model/LoopItem.h"
#include "model/MediaItem.h"

#include <wx/utils.h>

namespace {

// Passed as `last` when the play-times list is made, for the command page and the script-control
// cue. It does not limit the stored count, which ShowPlayTimes can show as plain text.
constexpr int kCommandPlayTimes = 5;
constexpr int kScriptPlayTimes = 999;

// An attached item is changed through its grid, a detached one by its flag alone. Children are
// left as they are, so the day period below the time of day needs its own call. A null item is
// accepted, which lets handlers pass pointers that Build has cleared.
void SetReadOnly(wxPGProperty* item, bool readOnly)
{
    if (!item)
        return;
    if (wxPropertyGrid* grid = item->GetGrid())
        grid->SetPropertyReadOnly(item, readOnly, wxPG_DONT_RECURSE);
    else
        item->ChangeFlag(wxPG_PROP_READONLY, readOnly);
}

// An item without a value gives -1, the same as a null item.
int32_t ChoiceData(const wxPGProperty* item)
{
    return item && !item->GetValue().IsNull() ? static_cast<int32_t>(item->GetValue().GetLong()) : -1;
}

// "Play Times" shows the stored count, also one the choices do not list.
void ShowPlayTimes(wxPGProperty* item, int last, int32_t playTimes)
{
    const ChoiceList list = PlayTimesChoices(last, playTimes);
    FillEditChoices(item, list);
    // No entry matched, so the number is written as text. If 7 is not in the list, the box still
    // shows "7".
    if (list.current < 0)
        SetGridItemValue(item, wxString::Format("%d", playTimes));
}

// The schedule items under a category: "Scheduled playing", "Time of Day" and "Day period".
CCustomItemSpinDayTime* MakeTimeOfDay(ScheduleView& schedule)
{
    // The item is bound to a field of `schedule`, which must therefore outlive it; callers pass
    // their m_schedule member. The twelve-hour form leaves the half of the day to the separate day
    // period item.
    auto* time = new CCustomItemSpinDayTime(wxString(), &schedule.time);
    time->SetTwelveHour(true);
    return time;
}

} // namespace

namespace {
int g_beeps = 0;
} // namespace

void CueEditorBeep()
{
    ++g_beeps;
    wxBell();
}

int CueEditorBeepCount()
{
    return g_beeps;
}

void SetPropertySort(wxPropertyGrid* grid, int mode)
{
    // The mode is stored as a number in the grid's client data pointer, so nothing else may keep
    // its own data there. This only records the mode and sorts nothing.
    if (grid)
        grid->SetClientData(reinterpret_cast<void*>(static_cast<intptr_t>(mode)));
}

int GetPropertySort(const wxPropertyGrid* grid)
{
    // A grid whose client data was never set reads as mode 0.
    return grid ? static_cast<int>(reinterpret_cast<intptr_t>(grid->GetClientData())) : GridSortCategorized;
}

wxPGProperty* CFlatItemsGridBuilder::FlatParent() const
{
    return GetGrid() ? GetGrid()->GetRoot() : nullptr;
}

// Deletes the items that sit directly under the root and keeps the categories.
void CFlatItemsGridBuilder::RemoveFlatItems()
{
    wxPGProperty* root = FlatParent();
    if (!root)
        return;
    // The items are collected first, because deleting one while walking the root would shift the
    // indexes of those after it.
    std::vector<wxPGProperty*> flat;
    for (unsigned i = 0; i < root->GetChildCount(); ++i)
        if (!root->Item(i)->IsCategory())
            flat.push_back(root->Item(i));
    if (flat.empty())
        return;
    // Bindings are dropped while their items still exist; deletion comes after.
    ForgetBindings(root);
    for (wxPGProperty* item : flat)
        GetGrid()->DeleteProperty(item);
}

// Returns the play count typed or picked in the edit box, or -1 when the text is no count. The
// text of resource 32899 stands for 0. Blanks at the ends are ignored, so " 12 " gives 12, while
// an empty text and "-3" give -1.
int32_t ReadPlayTimesText(const wxString& text)
{
    const wxString trimmed = wxString(text).Trim().Trim(false);
    if (trimmed == LoadResString(32899))
        return 0;
    long value = 0;
    if (!trimmed.ToLong(&value) || value < 0)
        return -1;
    return static_cast<int32_t>(value);
}

// ---------------------------------------------------------------- Command page

CPropertiesCommandGridBuilder::CPropertiesCommandGridBuilder() = default;
CPropertiesCommandGridBuilder::~CPropertiesCommandGridBuilder() = default;

// The record is a part of the cue, so the pointer is good only as long as the cue is.
CLoopCommand* CPropertiesCommandGridBuilder::CueRecord() const
{
    return GetCue() ? &GetCue()->LoopCommand : nullptr;
}

// Tests the record remembered by Build, not the cue's present one, so m_record must be set before
// any category is built.
bool CPropertiesCommandGridBuilder::Shows(int kind) const
{
    return GetGrid() && m_record && m_record->ControlType == kind;
}

void CPropertiesCommandGridBuilder::Build()
{
    SetPropertySort(GetGrid(), GridSortCategorized);
    // The categories stay, but their bindings and children go, since a new record may be of
    // another kind.
    for (int slot : {SlotContent, SlotIn, SlotPlay, SlotOut}) {
        ForgetBindings(GetCategory(slot));
        RemoveAllChildren(GetCategory(slot));
    }
    // These pointers refer to items of the previous build and must not outlive them. Items that
    // the new kind lacks stay null.
    m_fadeDuration = m_volume = m_sound = m_dayPeriod = m_advanceTarget = m_playTimes = nullptr;
    m_timeOfDay = nullptr;
    m_record = CueRecord();
    // Remembered so that RefreshGrid notices when the same record has changed its kind.
    m_kind = m_record ? m_record->ControlType : -1;
    // All four builders run for every record. Each one removes its category when the kind does not
    // fit, so a change of kind leaves no old category behind.
    BuildContentCategory(LoadResString(213));
    BuildInCategory(LoadResString(219));
    BuildPlayCategory(LoadResString(220));
    BuildOutCategory(LoadResString(221));
}

void CPropertiesCommandGridBuilder::RefreshGrid()
{
    // The items can be kept only while they are bound to this same record and its kind is
    // unchanged. In other cases, also without a record, the grid is built again.
    if (CueRecord() == m_record && m_record && m_record->ControlType == m_kind) {
        // The flag and the time are shown from copies in m_schedule, so they are reloaded before
        // the items are refreshed.
        m_schedule.scheduled = m_record->StartActionAt;
        m_schedule.time = m_record->StartThrough;
        CCuePropertiesGridBuilder::RefreshGrid();
        if (m_timeOfDay)
            m_timeOfDay->RefreshFromBoundValue();
        return;
    }
    Build();
}

void CPropertiesCommandGridBuilder::BuildContentCategory(wxString)
{
    // Flat items lie outside the categories that Build empties, so they are removed here, also
    // when the new record shows none.
    RemoveFlatItems();
    if (!Shows(ControlSound)) {
        DeleteCategory(SlotContent);
        SetPropertySort(GetGrid(), GridSortCategorized);
        return;
    }
    // The "Sound Control" items in insertion order, without a category head.
    if (GetPropertySort(GetGrid()) != GridSortNone)
        SetPropertySort(GetGrid(), GridSortNone);
    wxPGProperty* category = FlatParent();
    // Not bound to a field, because one choice stands for two of them, UID and Page. The handler
    // unpacks it.
    m_sound = AddChoiceItem(category, kCmdSound, nullptr);
    if (GetContext() && GetContext()->scriptCues) {
        m_sounds.Fill(*GetContext()->scriptCues, -1);
        FillGridChoices(m_sound, m_sounds.Choices(m_record->UID, m_record->Page));
    }
    FillGridChoices(AddChoiceItem(category, kCmdAction, &m_record->Action), SoundActionChoices(true, m_record->Action));
    m_volume = AddChoiceItem(category, kCmdVolume, &m_record->Volume);
    FillGridChoicesWithValue(m_volume, NumberChoices(1, 10), m_record->Volume);
    // The volume can be edited only with action 4. The handler applies the same test when the
    // action changes, so both places must agree.
    SetReadOnly(m_volume, m_record->Action != 4);
    AddCheckItem(category, kCmdFade, &m_record->bIsFade);
    m_fadeDuration = AddCustomItem(category, kCmdFadeDuration, new CCustomMillisecondsItemSpin(wxString(), &m_record->FadeTime));
    ShowBoundValue(m_fadeDuration);
    // The duration is locked while fading is off, and follows the check box in the handler.
    SetReadOnly(m_fadeDuration, m_record->bIsFade == 0);
}

void CPropertiesCommandGridBuilder::BuildInCategory(wxString caption)
{
    if (!Shows(ControlScript)) {
        DeleteCategory(SlotIn);
        return;
    }
    wxPGProperty* category = EnsureCategory(SlotIn, caption);
    // Loaded before the items are made, since they are bound to the fields of m_schedule.
    m_schedule = LoadSchedule(m_record->StartActionAt, m_record->StartThrough);
    AddCheckItem(category, kCmdScheduled, &m_schedule.scheduled);
    m_timeOfDay = MakeTimeOfDay(m_schedule);
    AddCustomItem(category, kCmdTimeOfDay, m_timeOfDay);
    m_timeOfDay->RefreshFromBoundValue();
    SetReadOnly(m_timeOfDay, m_schedule.scheduled == 0);
    // The day period is a child of the time item, yet it is locked separately because SetReadOnly
    // does not reach children.
    m_dayPeriod = AddChoiceItem(m_timeOfDay, kCmdDayPeriod, &m_schedule.period);
    FillGridChoices(m_dayPeriod, DayPeriodChoices(m_schedule.period));
    SetReadOnly(m_dayPeriod, m_schedule.scheduled == 0);
    // Created empty and unbound: ShowPlayTimes fills in the text, and the handler parses it back
    // into a number.
    m_playTimes = AddEditChoiceItem(category, kCmdPlayTimes, wxString());
    ShowPlayTimes(m_playTimes, kCommandPlayTimes, m_record->PlayTimes);
}

void CPropertiesCommandGridBuilder::BuildPlayCategory(wxString caption)
{
    if (!Shows(ControlScript)) {
        DeleteCategory(SlotPlay);
        return;
    }
    // The category is made without any items of its own.
    EnsureCategory(SlotPlay, caption);
}

void CPropertiesCommandGridBuilder::BuildOutCategory(wxString caption)
{
    if (!Shows(ControlScript)) {
        DeleteCategory(SlotOut);
        return;
    }
    wxPGProperty* category = EnsureCategory(SlotOut, caption);
    CMediaItem* media = GetMediaCue();
    // For a media cue its own target replaces the record's at each build. The handler copies an
    // edited target back, which keeps the two equal.
    if (media)
        m_record->Go = media->AdvanceTarget;
    m_advanceTarget = AddChoiceItem(category, kCmdAdvanceTarget, &m_record->Go);
    // The cue's own list, not a page's ("Next page" alone).
    CMainItem* cue = GetCue();
    const int32_t page = cue->CurrentPage;
    cue->SetCurrentPage(-1);
    FillGridChoices(m_advanceTarget, AdvanceTargetChoices(cue, m_record->Go));
    // The page is put back as soon as the list is made. Leaving between the two calls would lose
    // the cue's current page.
    cue->SetCurrentPage(page);
    m_record->Infinity = InfinityShownForPlayTimes(m_record->PlayTimes);
    // The target is locked while Infinity is 1. Infinity is derived from the play count, so it is
    // set just before this test.
    SetReadOnly(m_advanceTarget, m_record->Infinity == 1);
}

void CPropertiesCommandGridBuilder::WriteSchedule()
{
    // The time shown in the item is preferred; the working copy serves only when there is no item.
    // Time and day period are then joined into the one value that is stored.
    const int32_t shown = m_timeOfDay ? m_timeOfDay->GetTimeValue() : m_schedule.time;
    SetStartTimes(*m_record, m_schedule.scheduled, ComposeScheduleTime(shown, m_schedule.period));
}

// Returns true when the change was handled here. Other event codes, unknown items and a missing
// record give false.
bool CPropertiesCommandGridBuilder::OnItemValueChanged(int code, wxPGProperty* item)
{
    if (code != GridValueChanged || !item || !m_record)
        return false;
    switch (GetItemId(item)) {
    case kCmdFade:
        SetReadOnly(m_fadeDuration, m_record->bIsFade == 0);
        return true;
    case kCmdAction:
        SetReadOnly(m_volume, m_record->Action != 4);
        return true;
    case kCmdScheduled:
        // The time is taken from the record again before the new flag is written. The item is
        // refreshed last, so that it shows the outcome.
        m_schedule.time = m_record->StartThrough;
        SetReadOnly(m_timeOfDay, m_schedule.scheduled == 0);
        SetReadOnly(m_dayPeriod, m_schedule.scheduled == 0);
        WriteSchedule();
        if (m_timeOfDay)
            m_timeOfDay->RefreshFromBoundValue();
        return true;
    case kCmdTimeOfDay:
    case kCmdDayPeriod:
        WriteSchedule();
        return true;
    case kCmdPlayTimes: {
        const int32_t times = ReadPlayTimesText(item->GetValueAsString());
        // Unreadable text leaves the stored count alone: with 3 stored, typing "abc" keeps 3. The
        // running value is reset even then.
        if (times >= 0)
            m_record->PlayTimes = times;
        m_record->RuntimeValue = 0;
        // Derived after the count is stored, as both this flag and the lock below depend on it.
        m_record->Infinity = InfinityForPlayTimes(m_record->PlayTimes);
        SetReadOnly(m_advanceTarget, m_record->Infinity == 1);
        return true;
    }
    case kCmdAdvanceTarget:
        // The binding has changed only the record's target, so a media cue gets its copy here.
        if (CMediaItem* media = GetMediaCue())
            media->AdvanceTarget = m_record->Go;
        return true;
    case kCmdSound:
        // Splits the chosen number back into the two fields of the record.
        m_sounds.Unpack(ChoiceData(item), m_record->UID, m_record->Page);
        return true;
    default:
        return false;
    }
}

// ---------------------------------------------------------------- sound-control cue

CLoopItem* CPropertiesSoundControlGridBuilder::Cue() const
{
    // The type test guards the cast. It does not tell a sound-control cue from a script-control
    // cue, so BuildItems checks the cue type as well.
    CMainItem* cue = GetCue();
    return cue && cue->IsScriptControl() ? static_cast<CLoopItem*>(cue) : nullptr;
}

void CPropertiesSoundControlGridBuilder::Build()
{
    // The categorized mode is the starting point. BuildItems changes it only for a fitting cue, so
    // otherwise it remains.
    SetPropertySort(GetGrid(), GridSortCategorized);
    RemoveFlatItems();
    // Cleared before BuildItems, which may return early and would then leave pointers to deleted
    // items.
    m_fadeDuration = m_volume = m_advanceType = m_advanceDuration = nullptr;
    BuildItems();
}

void CPropertiesSoundControlGridBuilder::BuildItems()
{
    CLoopItem* cue = Cue();
    if (!GetGrid() || !cue || cue->GetCueType() != CueTypeSoundControl)
        return;
    // The items in insertion order, without a category head.
    if (GetPropertySort(GetGrid()) != GridSortNone)
        SetPropertySort(GetGrid(), GridSortNone);
    wxPGProperty* const category = FlatParent();
    wxPGProperty* sound = AddChoiceItem(category, kCmdSound, nullptr);
    if (GetContext() && GetContext()->scriptCues) {
        // The cue's own index is passed here, where the command page passes -1.
        m_sounds.Fill(*GetContext()->scriptCues, cue->Index);
        FillGridChoices(sound, m_sounds.Choices(cue->SoundReference.UniqueNumber, cue->SoundReference.Page));
    }
    FillGridChoices(AddChoiceItem(category, kCmdAction, &cue->Action), SoundActionChoices(false, cue->Action));
    m_volume = AddChoiceItem(category, kCmdVolume, &cue->Volume);
    FillGridChoicesWithValue(m_volume, NumberChoices(1, 10), cue->Volume);
    SetReadOnly(m_volume, cue->Action != 4);
    AddCheckItem(category, kCmdFade, &cue->bIsFade);
    m_fadeDuration = AddCustomItem(category, kCmdFadeDuration, new CCustomMillisecondsItemSpin(wxString(), &cue->FadeTime));
    ShowBoundValue(m_fadeDuration);
    SetReadOnly(m_fadeDuration, cue->bIsFade == 0);
    m_advanceType = AddChoiceItem(category, kCmdAdvanceType, &cue->Advance);
    ChoiceList types;
    types.entries = {{LoadResString(782), AdvanceManual}, {LoadResString(783), AdvanceTimed},
                     {LoadResString(788), AdvanceImmediate}};
    FillGridChoicesWithValue(m_advanceType, types, cue->Advance);
    m_advanceDuration = AddCustomItem(category, kCmdAdvanceDuration,
                                      new CCustomMillisecondsItemSpin(wxString(), &cue->AdvanceTime));
    ShowBoundValue(m_advanceDuration);
    // The duration can be edited only for the timed advance; manual and immediate lock it.
    SetReadOnly(m_advanceDuration, cue->Advance != AdvanceTimed);
}

bool CPropertiesSoundControlGridBuilder::OnItemValueChanged(int code, wxPGProperty* item)
{
    CLoopItem* cue = Cue();
    if (code != GridValueChanged || !item || !cue)
        return false;
    switch (GetItemId(item)) {
    case kCmdFade:
        // A null item means that BuildItems did not get as far as making it. The change then
        // counts as not handled, here and in the next two cases.
        if (!m_fadeDuration)
            return false;
        SetReadOnly(m_fadeDuration, cue->bIsFade == 0);
        return true;
    case kCmdAction:
        if (!m_volume)
            return false;
        SetReadOnly(m_volume, cue->Action != 4);
        return true;
    case kCmdAdvanceType:
        if (!m_advanceDuration)
            return false;
        SetReadOnly(m_advanceDuration, cue->Advance != AdvanceTimed);
        return true;
    case kCmdSound:
        // The reference is kept as a number and a page, which the single choice combines.
        m_sounds.Unpack(ChoiceData(item), cue->SoundReference.UniqueNumber, cue->SoundReference.Page);
        return true;
    default:
        return false;
    }
}

// ---------------------------------------------------------------- script-control cue

CLoopItem* CPropertiesScriptControlGridBuilder::Cue() const
{
    CMainItem* cue = GetCue();
    return cue && cue->IsScriptControl() ? static_cast<CLoopItem*>(cue) : nullptr;
}

void CPropertiesScriptControlGridBuilder::Build()
{
    SetPropertySort(GetGrid(), GridSortCategorized);
    RemoveFlatItems();
    m_timeOfDay = nullptr;
    m_target = m_dayPeriod = m_advanceTarget = m_playTimes = nullptr;
    BuildItems();
}

void CPropertiesScriptControlGridBuilder::BuildItems()
{
    CLoopItem* cue = Cue();
    // Only a script-control cue gets items; for any other cue the grid keeps no flat items after
    // Build.
    if (!GetGrid() || !cue || cue->GetCueType() != CueTypeScriptControl)
        return;
    if (GetPropertySort(GetGrid()) != GridSortNone)
        SetPropertySort(GetGrid(), GridSortNone);
    wxPGProperty* const category = FlatParent();
    // Both target items are unbound, because their edits go through the cue's setters in the
    // handler. This one shows Go, the later one GoLast.
    m_target = AddChoiceItem(category, kCmdTarget, nullptr);
    FillGridChoices(m_target, AdvanceTargetChoices(cue, cue->Go));
    m_schedule = LoadSchedule(cue->StartActionAt, cue->StartThrough);
    AddCheckItem(category, kCmdScheduled, &m_schedule.scheduled);
    m_timeOfDay = MakeTimeOfDay(m_schedule);
    AddCustomItem(category, kCmdTimeOfDay, m_timeOfDay);
    m_timeOfDay->RefreshFromBoundValue();
    SetReadOnly(m_timeOfDay, m_schedule.scheduled == 0);
    m_dayPeriod = AddChoiceItem(m_timeOfDay, kCmdDayPeriod, &m_schedule.period);
    FillGridChoices(m_dayPeriod, DayPeriodChoices(m_schedule.period));
    SetReadOnly(m_dayPeriod, m_schedule.scheduled == 0);
    m_playTimes = AddEditChoiceItem(category, kCmdPlayTimes, wxString());
    ShowPlayTimes(m_playTimes, kScriptPlayTimes, cue->PlayTimes);
    m_advanceTarget = AddChoiceItem(category, kCmdAdvanceTarget, nullptr);
    FillGridChoices(m_advanceTarget, AdvanceTargetChoices(cue, cue->GoLast));
    cue->Infinity = InfinityShownForPlayTimes(cue->PlayTimes);
    // The target is locked while Infinity is 1, as on the command page.
    SetReadOnly(m_advanceTarget, cue->Infinity == 1);
}

// Unlike the command page, this never builds again: it reloads the copied flag and time, then lets
// the base class refresh the items. A change to another cue therefore needs Build.
void CPropertiesScriptControlGridBuilder::RefreshGrid()
{
    CLoopItem* cue = Cue();
    if (cue && cue->GetCueType() == CueTypeScriptControl) {
        m_schedule.scheduled = cue->StartActionAt;
        m_schedule.time = cue->StartThrough;
        if (m_timeOfDay)
            m_timeOfDay->RefreshFromBoundValue();
    }
    CCuePropertiesGridBuilder::RefreshGrid();
}

// Needs a script-control or sound-control cue, as the pointer is not tested here; the handler has
// checked it before calling.
void CPropertiesScriptControlGridBuilder::WriteSchedule()
{
    CLoopItem* cue = Cue();
    const int32_t shown = m_timeOfDay ? m_timeOfDay->GetTimeValue() : m_schedule.time;
    cue->SetStartTimes(m_schedule.scheduled, ComposeScheduleTime(shown, m_schedule.period));
}

bool CPropertiesScriptControlGridBuilder::OnItemValueChanged(int code, wxPGProperty* item)
{
    CLoopItem* cue = Cue();
    if (code != GridValueChanged || !item || !cue)
        return false;
    switch (GetItemId(item)) {
    case kCmdScheduled:
        // Same order as on the command page: reload the time, set the locks, write the schedule,
        // then refresh the item.
        m_schedule.time = cue->StartThrough;
        SetReadOnly(m_timeOfDay, m_schedule.scheduled == 0);
        SetReadOnly(m_dayPeriod, m_schedule.scheduled == 0);
        WriteSchedule();
        if (m_timeOfDay)
            m_timeOfDay->RefreshFromBoundValue();
        return true;
    case kCmdTimeOfDay:
    case kCmdDayPeriod:
        WriteSchedule();
        return true;
    case kCmdAdvanceTarget:
        // The advance target is stored as the cue's GoLast target, while the case below stores the
        // Go target. An item without a value passes -1.
        cue->SetGoLastTarget(ChoiceData(item));
        return true;
    case kCmdTarget:
        cue->SetGoTarget(ChoiceData(item));
        return true;
    case kCmdPlayTimes: {
        const int32_t times = ReadPlayTimesText(item->GetValueAsString());
        // A count of 0 or more is stored, and unreadable text keeps the old one. The loop counter
        // restarts in both cases.
        if (times >= 0)
            cue->PlayTimes = times;
        cue->LoopCounter = 0;
        cue->Infinity = InfinityForPlayTimes(cue->PlayTimes);
        SetReadOnly(m_advanceTarget, cue->Infinity == 1);
        return true;
    }
    default:
        return false;
    }
}
