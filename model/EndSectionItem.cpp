#include "model/EndSectionItem.h"

#include "model/ScriptStrings.h"

COLORREF CEndSectionItem::GetStateColor() const
{
    return Parent ? Parent->GetStateColor() : GetCueListColors().TypeColor(CueTypeSection);
}

wxString CEndSectionItem::GetCaption() const
{
    return ScriptText(123, "End of Section: ") + (Parent ? Parent->GetName() : wxString());
}
