/*
 * Fills two grid categories from the current cue and writes edited notes back to it. The check
 * items are handed the address of the cue's own flags, while notes pass through
 * OnItemValueChanged. Build empties both categories before refilling them.
 */
#include "cueeditor/grid/gui/CueGridBuilder.h"

#include "base/GlobalHelpers.h"
#include "cueeditor/grid/EditContext.h"
#include "model/PreNotesItem.h"

namespace {
constexpr unsigned kOptionsCaption = 41820;   // "Options"
constexpr int kNoteLines = 5;
} // namespace

bool CPropertiesCueGridBuilder::CanBuild() const
{
    return GetGrid() && GetCue() && !(GetContext() && GetContext()->multiple);
}

void CPropertiesCueGridBuilder::BuildContentCategory(wxString)
{
    if (!CanBuild())
        return;
    wxPGProperty* category = EnsureCategory(SlotContent, LoadResString(kOptionsCaption));
    CMainItem* cue = GetCue();
    if (cue->IsPreNotesItem())
        AddCheckItem(category, kCueItemSkip, &static_cast<CPreNotesItem*>(cue)->Skip);
    if (cue->HasSubItems()) {
        AddCheckItem(category, kCueItemAutoExpand, &cue->AutoExpand);
        AddCheckItem(category, kCueItemAutoCollapse, &cue->AutoCollapse);
    }
}

void CPropertiesCueGridBuilder::BuildControlCategory(wxString caption)
{
    if (!CanBuild())
        return;
    wxPGProperty* category = EnsureCategory(SlotControl, caption);
    CMainItem* cue = GetCue();
    if (cue->IsPreNotesItem())
    {
        wxString notes = cue->GetNotesText();
        // Carriage returns are dropped here and again on the way back, so "a\r\nb" is edited as
        // "a\nb".
        notes.Replace("\r", wxString());
        AddMultiLineItem(category, kCueItemNotes, notes, kNoteLines);
    }
}

void CPropertiesCueGridBuilder::Build()
{
    // The bindings have to be forgotten while the category still has its children.
    for (int slot : {SlotContent, SlotControl}) {
        ForgetBindings(GetCategory(slot));
        RemoveAllChildren(GetCategory(slot));
    }
    BuildContentCategory(wxString());
    BuildControlCategory(wxString());
}

bool CPropertiesCueGridBuilder::OnItemValueChanged(int code, wxPGProperty* item)
{
    // False leaves a change of another item unclaimed; a notes change counts as handled even when
    // the cue takes no notes.
    if (code != GridValueChanged || !item || !GetCue() || GetItemId(item) != kCueItemNotes)
        return false;
    if (GetCue()->IsPreNotesItem()) {
        wxString text = item->GetValueAsString();
        text.Replace("\r", wxString());
        static_cast<CPreNotesItem*>(GetCue())->SetNotesText(text);
    }
    return true;
}
