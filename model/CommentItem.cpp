/*
 * Gives comment cues their default name and reads and writes their record.
 */
#include "model/CommentItem.h"

#include "platform/StringTable.h"

wxString CCommentItem::GetDefaultName() const
{
    return StringTable::Load(50213);
}

void CCommentItem::Store(CArchive& ar, int version) const
{
    ar << static_cast<int32_t>(CueTypeComment);
    if (version >= 30)
        StoreMainPart(ar, version);
    ar << Title;
}

// Store's leading type number must already have been read.
void CCommentItem::Load(CArchive& ar, int version)
{
    if (version < 30)
        CueNameType = 1;
    else
        LoadMainPart(ar, version);
    ar >> Title;
}
