/*
 * Gives a section's closing row its colour and caption, both taken from the parent section.
 */
#include "model/EndSectionItem.h"

#include "platform/StringTable.h"

COLORREF CEndSectionItem::GetStateColor() const
{
    // Without a parent the row falls back to the section colour of the cue list.
    return Parent ? Parent->GetStateColor() : GetCueListColors().TypeColor(CueTypeSection);
}

wxString CEndSectionItem::GetCaption() const
{
    return StringTable::Load(123) + (Parent ? Parent->GetName() : wxString());
}
