// Text tags of database cues: the fields that header, footer and title screen place in
// their text (a Bible reference, a song title), and one such part with its settings.
#pragma once

#include "editor/FormatRecords.h"

#include <wx/string.h>

#include <cstdint>
#include <vector>

class CArchive;
class CDBItem;
class CTextControl;

// One tag of a part. The record holds no pointers and is stored as its 128 bytes.
struct CTextTag {
    CTextTag();
    int32_t TagKind = 0;       // 0: not placed
    CHARFORMAT2W cf;           // format of the tag's text
    int32_t PositionA = -1;    // alignment of the tag's line: 0 left, 1 right, -1 as it is, else centre
    int32_t PositionB = 0;     // line breaks after the tag: 0, 1, 2 or more (two)
    bool operator==(const CTextTag&) const = default;
};
constexpr size_t kTextTagRecordSize = 128;

// Placement of a part.
enum : int32_t { PlacementNone = 0, PlacementFirstPage = 1, PlacementEveryPage = 2, PlacementLastPage = 3 };

// One part of a database cue (header, footer or title screen): the tags by tag number,
// then the part's settings.
class CTextTagArray : public std::vector<CTextTag> {
public:
    // Parts longer than this in a file are refused.
    static constexpr uint64_t kMaxStoredTags = 1000;

    int32_t Placement = PlacementNone;
    wxString RTFText;
    int32_t BreakOnLastPos = 0;
    int32_t Height = 360;   // laid-out height in page units, measured when the part is loaded

    // The tag array alone: count, then the 128-byte records.
    void Serialize(CArchive& ar);
    // Rich text, tags, height and the two settings of `other`.
    void CopyFrom(const CTextTagArray& other);
    // Inserts the placed tags into the control at its caret, in tag order, each as a
    // field with the text the cue gives it for this part, its format, alignment and breaks.
    void InsertIntoTextControl(CTextControl& control, const CDBItem& cue, int part) const;
    bool operator==(const CTextTagArray& other) const;
};

// The raw bytes of a tag record, as the Windows program kept it in memory.
void WriteTextTag(CArchive& ar, const CTextTag& tag);
void ReadTextTag(CArchive& ar, CTextTag& tag);

// True when an element of the list equals the value.
bool IntArrayContains(const std::vector<int32_t>& array, int32_t value);
template <class T>
bool PointerArrayReplace(std::vector<T*>& array, T* oldValue, T* newValue)
{
    for (T*& p : array)
        if (p == oldValue) {
            p = newValue;
            return true;
        }
    return false;
}
