#include "frame/TargetLists.h"

#include "base/GlobalHelpers.h"
#include "model/Item.h"
#include "model/MediaItem.h"
#include "model/SectionItem.h"
#include "model/Verse.h"
#include "platform/Paths.h"

#include <charconv>

namespace {

constexpr unsigned kNextPageText = 41846;
constexpr unsigned kFirstCueText = 32935;
constexpr unsigned kPreviousCueText = 32951;
constexpr unsigned kNextCueText = 32965;
constexpr unsigned kLastCueText = 32966;
constexpr unsigned kAllSoundsText = 847;

const CSectionItem* AsSection(const CItem* item)
{
    return item && item->GetCueType() == CueTypeSection ? dynamic_cast<const CSectionItem*>(item) : nullptr;
}

// Lists of a few thousand entries are filled while the editor opens: each text is put
// together in one buffer, without a format string or a copy of its parts.
void AppendNumber(wxString& text, int number)
{
    char digits[16];
    const char* end = std::to_chars(digits, digits + sizeof digits, number).ptr;
    for (const char* c = digits; c != end; ++c)
        text += static_cast<wchar_t>(*c);
}

// The longest "n.i.s" label of a page.
constexpr size_t kMaxLabelLength = 3 * 11 + 2;

// The wxString of this library has no move constructor: entries are made in place in
// their list and their text is written there, so no text is copied.
void AppendCueEntry(TargetConstraints& list, const CItem& cue)
{
    const wxString name = cue.GetName();
    TargetConstraint& entry = list.emplace_back();
    entry.value = cue.GetUniqueNumber();
    entry.text.reserve(11 + 2 + name.length());
    AppendNumber(entry.text, cue.Index + 1);
    entry.text.append(L". ", 2);
    entry.text.append(name);
}

void AppendPageLabel(wxString& label, int cueNumber, int pageIndex, const CVerse& page)
{
    const int32_t sub = page.Sub;
    AppendNumber(label, cueNumber);
    label += L'.';
    if (sub == 0 || page.IsBlankSub1()) {
        AppendNumber(label, pageIndex + 1);
        return;
    }
    AppendNumber(label, pageIndex - sub + 1);
    label += L'.';
    AppendNumber(label, sub - 1);
}

// An entry of the sound lists: a cue's soundtrack (page null) or a page's.
struct SoundEntry {
    const CMediaData& soundtrack;
    int number;   // the cue's number in the list
    int pageIndex;
    const CVerse* page;

    // "<label>. <file name of the soundtrack>" into an empty string, the name read in
    // place from the path.
    void WriteText(wxString& text) const
    {
        const wxString& path = soundtrack.Path;
        const size_t nameStart = Paths::NameStart(path);
        text.reserve(kMaxLabelLength + 2 + (path.length() - nameStart));
        if (page)
            AppendPageLabel(text, number, pageIndex, *page);
        else
            AppendNumber(text, number);
        text.append(L". ", 2);
        text.append(path, nameStart, wxString::npos);
    }
};

// Walks the cues and pages with a soundtrack file, sections walked into, and gives
// add(uid, page, entry) each that keep(uid, page) wants (page -1 the cue itself).
template <class Keep, class Add>
void WalkSoundTargets(const CMainItemArray& cues, int32_t ownIndex, const Keep& keep, const Add& add)
{
    for (const CItem* item : cues) {
        if (item->Index == ownIndex)
            continue;
        if (const CSectionItem* section = AsSection(item)) {
            WalkSoundTargets(section->Children, ownIndex, keep, add);
            continue;
        }
        if (!item->IsMediaItem())
            continue;
        const auto* cue = dynamic_cast<const CMediaItem*>(item);
        const int32_t uid = cue ? cue->GetUniqueNumber() : -1;
        if (uid < 0)
            continue;
        const int number = cue->Index + 1;
        if (cue->Soundtrack.SourceType == kSourceFile && keep(uid, -1))
            add(uid, -1, SoundEntry{cue->Soundtrack, number, -1, nullptr});
        if (!cue->HasSubItems() || cue->GetPageCount() <= 0)
            continue;
        for (int i = 0; i < cue->Slides.GetSize(); ++i) {
            const CVerse& page = cue->Slides[i];
            if (page.Soundtrack.SourceType == kSourceFile && keep(uid, i))
                add(uid, i, SoundEntry{page.Soundtrack, number, i, &page});
        }
    }
}

// Counted first: the list grows once, and its entries are never copied.
template <class List, class Keep, class Add>
void AppendSoundTargets(List& list, const CMainItemArray& cues, int32_t ownIndex, const Keep& keep, const Add& add)
{
    size_t count = 0;
    WalkSoundTargets(cues, ownIndex, keep, [&count](int32_t, int32_t, const SoundEntry&) { ++count; });
    list.reserve(list.size() + count);
    WalkSoundTargets(cues, ownIndex, keep, add);
}

// The low 16 bits carry the unique number + 1, the high 16 bits the page index + 1;
// a number that does not fit would name another cue (or every sound).
bool FitsSoundValue(int32_t uid, int32_t page)
{
    return static_cast<int64_t>(uid) + 1 <= 0xFFFF && page + 1 <= 0xFFFF;
}

} // namespace

int CountTargetNumbers(const CMainItemArray& cues, bool topLevelOnly)
{
    int count = 0;
    for (const CItem* item : cues) {
        ++count;
        if (topLevelOnly)
            continue;
        if (const CSectionItem* section = AsSection(item))
            count += section->Children.GetSize();
    }
    return count;
}

void FillAdvanceTargetConstraints(TargetConstraints& list, const CMainItemArray& cues, int32_t ownIndex,
                                  CMainItem* editedCue)
{
    list.clear();
    const int count = CountTargetNumbers(cues, false);
    list.reserve(static_cast<size_t>(count) + 4);
    if (editedCue) {
        if (editedCue->HasSubItems() && editedCue->CurrentPage >= 0) {
            list.push_back({LoadResString(kNextPageText), AdvanceTargetNext});
            return;
        }
        if (editedCue->Index < 0)
            editedCue->Index = 0;
        const int32_t position = editedCue->Index;
        if (position > 0) {
            list.push_back({LoadResString(kFirstCueText), AdvanceTargetFirst});
            list.push_back({LoadResString(kPreviousCueText), AdvanceTargetPrevious});
        }
        if (position >= count) {
            editedCue->Index = count - 1;
        } else if (position < count - 1) {
            list.push_back({LoadResString(kNextCueText), AdvanceTargetNext});
            list.push_back({LoadResString(kLastCueText), AdvanceTargetLast});
        }
    }
    for (const CItem* item : cues) {
        if (const CSectionItem* section = AsSection(item)) {
            // Comments inside sections are listed; the section itself is not.
            for (const CItem* child : section->Children)
                if (child->Index != ownIndex)
                    AppendCueEntry(list, *child);
            continue;
        }
        if (item->Index == ownIndex || item->GetCueType() == CueTypeComment)
            continue;
        AppendCueEntry(list, *item);
    }
}

void FillDeckAdvanceTargetConstraints(TargetConstraints& list, const CMainItemArray& deckItems,
                                      const CMainItem& editedCue)
{
    list.clear();
    if (deckItems.GetSize() == 0)
        return;
    if (editedCue.HasSubItems() && editedCue.CurrentPage != -1) {
        list.push_back({LoadResString(kNextPageText), AdvanceTargetNext});
        return;
    }
    if (editedCue.Index != deckItems[0]->Index) {
        list.push_back({LoadResString(kFirstCueText), AdvanceTargetFirst});
        list.push_back({LoadResString(kPreviousCueText), AdvanceTargetPrevious});
    }
    if (editedCue.Index != deckItems[deckItems.GetSize() - 1]->Index) {
        list.push_back({LoadResString(kNextCueText), AdvanceTargetNext});
        list.push_back({LoadResString(kLastCueText), AdvanceTargetLast});
    }
}

void FillSoundTargetConstraints(TargetConstraints& list, const CMainItemArray& cues, int32_t ownIndex)
{
    list.clear();
    list.push_back({LoadResString(kAllSoundsText), 0});
    AddSoundTargetConstraints(list, cues, ownIndex);
}

void AddSoundTargetConstraints(TargetConstraints& list, const CMainItemArray& cues, int32_t ownIndex)
{
    const auto add = [&list](int32_t uid, int32_t page, const SoundEntry& sound) {
        TargetConstraint& entry = list.emplace_back();
        entry.value = static_cast<int32_t>((static_cast<uint32_t>(page + 1) << 16) | static_cast<uint32_t>(uid + 1));
        sound.WriteText(entry.text);
    };
    AppendSoundTargets(list, cues, ownIndex, FitsSoundValue, add);
}

void AddSoundTargets(std::vector<SoundTarget>& list, const CMainItemArray& cues, int32_t ownIndex)
{
    const auto all = [](int32_t, int32_t) { return true; };
    const auto add = [&list](int32_t uid, int32_t page, const SoundEntry& sound) {
        SoundTarget& target = list.emplace_back();
        target.uid = uid;
        target.page = page;
        sound.WriteText(target.text);
    };
    AppendSoundTargets(list, cues, ownIndex, all, add);
}

wxString SoundTargetPageLabel(int cueNumber, int pageIndex, const CVerse& page)
{
    wxString label;
    label.reserve(kMaxLabelLength);
    AppendPageLabel(label, cueNumber, pageIndex, page);
    return label;
}
