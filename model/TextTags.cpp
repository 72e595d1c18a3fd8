/*
 * Stores, compares and shares the tag tables of cue parts and places their tags in a text control.
 * Copies hold the same tag vector through a shared pointer. Own gives a part a vector of its own
 * before a change, so changing access has to go through it. Serialize covers the tags alone, while
 * CopyFrom and the comparison take in the part's settings too.
 */
#include "model/TextTags.h"

#include "editor/TextControl.h"
#include "model/DBItem.h"
#include "platform/Archive.h"

#include <algorithm>
#include <cstring>

// The fixed offsets 120 and 124 used below follow from this sum: 4 bytes of TagKind, 116 of
// format, then two positions of 4 bytes.
static_assert(sizeof(int32_t) + sizeof(CHARFORMAT2W) + 2 * sizeof(int32_t) == kTextTagRecordSize);

CTextTag::CTextTag()
{
    InitDefaultCharFormat(cf);
}

void WriteTextTag(CArchive& ar, const CTextTag& tag)
{
    uint8_t bytes[kTextTagRecordSize];
    std::memcpy(bytes, &tag.TagKind, 4);
    std::memcpy(bytes + 4, &tag.cf, sizeof(CHARFORMAT2W));
    std::memcpy(bytes + 120, &tag.PositionA, 4);
    std::memcpy(bytes + 124, &tag.PositionB, 4);
    ar.Write(bytes, sizeof bytes);
}

void ReadTextTag(CArchive& ar, CTextTag& tag)
{
    uint8_t bytes[kTextTagRecordSize];
    ar.Read(bytes, sizeof bytes);
    std::memcpy(&tag.TagKind, bytes, 4);
    std::memcpy(&tag.cf, bytes + 4, sizeof(CHARFORMAT2W));
    std::memcpy(&tag.PositionA, bytes + 120, 4);
    std::memcpy(&tag.PositionB, bytes + 124, 4);
    // A record from another program may carry any size field; the layout is ours.
    tag.cf.cbSize = sizeof(CHARFORMAT2W);
    // The face name array has 32 characters, so ending it here keeps later string reads inside the
    // record.
    tag.cf.szFaceName[31] = 0;
}

const CTextTagArray::Tags& CTextTagArray::AllTags() const
{
    static const Tags none;
    return m_tags ? *m_tags : none;
}

CTextTagArray::Tags& CTextTagArray::Own()
{
    // Only a part that holds its tags alone changes them in place: any other holder
    // (a copy, a cue kind's defaults) keeps what it had.
    if (!m_tags || m_tags.use_count() > 1)
        m_tags = std::make_shared<const Tags>(AllTags());
    return const_cast<Tags&>(*m_tags);
}

void CTextTagArray::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar.WriteCount(size());
        for (const CTextTag& tag : AllTags())
            WriteTextTag(ar, tag);
        return;
    }
    const uint64_t count = ar.ReadCount();
    if (count > kMaxStoredTags)
        throw CArchiveException(CArchiveException::genericException);
    // With at most 1000 tags this asks for at most 128000 bytes, checked before memory is set
    // aside.
    ar.EnsureAvailable(count * kTextTagRecordSize);
    std::vector<CTextTag> tags(static_cast<size_t>(count));
    for (CTextTag& tag : tags)
        ReadTextTag(ar, tag);
    // The tags are replaced after the last record is read, so a read that throws leaves the old
    // ones in place.
    m_tags = std::make_shared<const Tags>(std::move(tags));
}

void CTextTagArray::CopyFrom(const CTextTagArray& other)
{
    RTFText = other.RTFText;
    if (&other != this)
        m_tags = other.m_tags;
    Height = other.Height;
    Placement = other.Placement;
    BreakOnLastPos = other.BreakOnLastPos;
}

bool CTextTagArray::operator==(const CTextTagArray& other) const
{
    // Parts that share one vector are equal without comparing their records.
    return (m_tags == other.m_tags || AllTags() == other.AllTags()) &&
           Placement == other.Placement && RTFText == other.RTFText && BreakOnLastPos == other.BreakOnLastPos &&
           Height == other.Height;
}

bool IntArrayContains(const std::vector<int32_t>& array, int32_t value)
{
    return std::find(array.begin(), array.end(), value) != array.end();
}

void CTextTagArray::InsertIntoTextControl(CTextControl& control, const CDBItem& cue, int part) const
{
    for (size_t i = 0; i < size(); ++i) {
        const CTextTag& tag = (*this)[i];
        if (tag.TagKind != 0)
            control.InsertField(TagFieldId(int(i)), cue.GetTagText(int(i), part), tag.cf, tag.PositionA, tag.PositionB);
    }
}
