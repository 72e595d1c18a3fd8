// Text tags of database cues: the fields that header, footer and title screen place in
// their text (a Bible reference, a song title), and one such part with its settings.
#pragma once

#include "editor/FormatRecords.h"

#include <wx/string.h>

#include <cstddef>
#include <cstdint>
#include <memory>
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
// then the part's settings. Every cue of a kind starts with the same tags, which few
// ever change, so copies share their tags (the new cues of a kind share its defaults)
// until one of them changes its own: a script of thousands of songs would otherwise
// hold three tables of a dozen 128-byte tags for every song.
class CTextTagArray {
public:
    // Parts longer than this in a file are refused.
    static constexpr uint64_t kMaxStoredTags = 1000;

    using Tags = std::vector<CTextTag>;
    using const_iterator = Tags::const_iterator;

    CTextTagArray() = default;
    // The part starts with these tags, shared until it changes one.
    explicit CTextTagArray(std::shared_ptr<const Tags> tags) : m_tags(std::move(tags)) {}

    size_t size() const { return m_tags ? m_tags->size() : 0; }
    bool empty() const { return size() == 0; }
    const CTextTag& operator[](size_t index) const { return (*m_tags)[index]; }
    // Changing access: the part takes a copy of its own first when it shares its tags.
    CTextTag& operator[](size_t index) { return Own()[index]; }
    const_iterator begin() const { return AllTags().begin(); }
    const_iterator end() const { return AllTags().end(); }
    void resize(size_t count) { Own().resize(count); }
    void clear() { m_tags.reset(); }
    const Tags& AllTags() const;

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

private:
    Tags& Own();

    std::shared_ptr<const Tags> m_tags;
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
