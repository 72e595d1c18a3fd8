#include "frame/TargetLists.h"

#include "base/GlobalHelpers.h"
#include "model/Item.h"
#include "model/MediaItem.h"
#include "model/SectionItem.h"
#include "model/Verse.h"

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

// Lists of a few thousand entries are filled while the editor opens: the texts are put
// together in one buffer each, without a format string.
struct NumberText {
    explicit NumberText(int number)
    {
        char digits[16];
        const char* end = std::to_chars(digits, digits + sizeof digits, number).ptr;
        for (const char* c = digits; c != end; ++c)
            text[length++] = static_cast<wchar_t>(*c);
    }
    wchar_t text[16] = {};
    size_t length = 0;
};

wxString EntryText(int number, const wxString& tail)
{
    const NumberText digits(number);
    wxString text;
    text.reserve(digits.length + 2 + tail.length());
    text.append(digits.text, digits.length);
    text.append(L". ", 2);
    text.append(tail);
    return text;
}

wxString EntryText(const wxString& label, const wxString& tail)
{
    wxString text;
    text.reserve(label.length() + 2 + tail.length());
    text.append(label);
    text.append(L". ", 2);
    text.append(tail);
    return text;
}

void AppendCueEntry(TargetConstraints& list, const CItem& cue)
{
    list.push_back({EntryText(cue.Index + 1, cue.GetName()), cue.GetUniqueNumber()});
}

wxString SoundFileName(const CMediaData& soundtrack)
{
    return GetFileNameFromPath(soundtrack.Path);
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
    std::vector<SoundTarget> targets;
    AddSoundTargets(targets, cues, ownIndex);
    for (SoundTarget& target : targets) {
        // The low 16 bits carry the unique number + 1, the high 16 bits the page index + 1;
        // a number that does not fit would name another cue (or every sound).
        const int64_t key = static_cast<int64_t>(target.uid) + 1;
        if (key < 1 || key > 0xFFFF || target.page + 1 > 0xFFFF)
            continue;
        const uint32_t value = (static_cast<uint32_t>(target.page + 1) << 16) | static_cast<uint32_t>(key);
        list.push_back({std::move(target.text), static_cast<int32_t>(value)});
    }
}

void AddSoundTargets(std::vector<SoundTarget>& list, const CMainItemArray& cues, int32_t ownIndex)
{
    for (const CItem* item : cues) {
        if (item->Index == ownIndex)
            continue;
        if (const CSectionItem* section = AsSection(item)) {
            AddSoundTargets(list, section->Children, ownIndex);
            continue;
        }
        if (!item->IsMediaItem())
            continue;
        const auto* cue = dynamic_cast<const CMediaItem*>(item);
        if (!cue || cue->GetUniqueNumber() < 0)
            continue;
        const int number = cue->Index + 1;
        if (cue->Soundtrack.SourceType == kSourceFile)
            list.push_back({EntryText(number, SoundFileName(cue->Soundtrack)), cue->GetUniqueNumber(), -1});
        if (!cue->HasSubItems() || cue->GetPageCount() <= 0)
            continue;
        for (int i = 0; i < cue->Slides.GetSize(); ++i) {
            const CVerse& page = cue->Slides[i];
            if (page.Soundtrack.SourceType != kSourceFile)
                continue;
            list.push_back({EntryText(SoundTargetPageLabel(number, i, page), SoundFileName(page.Soundtrack)),
                            cue->GetUniqueNumber(), i});
        }
    }
}

wxString SoundTargetPageLabel(int cueNumber, int pageIndex, const CVerse& page)
{
    const int32_t sub = page.Sub;
    wxString label;
    label.reserve(36);
    const auto append = [&label](int part) {
        const NumberText digits(part);
        label.append(digits.text, digits.length);
    };
    append(cueNumber);
    label += L'.';
    if (sub == 0 || page.IsBlankSub1()) {
        append(pageIndex + 1);
        return label;
    }
    append(pageIndex - sub + 1);
    label += L'.';
    append(sub - 1);
    return label;
}
