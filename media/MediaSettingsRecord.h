// Picture layout record: where and how large a picture stands on the output.
// Used for the layout of every media layer and for the stage layout of a cue.
#pragma once

#include <cstdint>
#include <type_traits>

class CArchive;
namespace pugi { class xml_node; }

// One field of a multiple-selection merge. collect: `summary` gathers the values and
// takes the marker where `target` differs. Otherwise the summary's value is written into
// `target` unless it is the marker. Returns whether a difference was found or written.
template <typename T>
bool MergeSelectionField(T& summary, T& target, const std::type_identity_t<T>& marker, bool collect)
{
    if (collect) {
        if (summary != target && summary != marker) {
            summary = marker;
            return true;
        }
        return summary == marker;
    }
    if (summary == marker || summary == target)
        return false;
    target = summary;
    return true;
}

struct MediaSettingsRecord {
    int32_t KeepRatio = 1;
    int32_t HorzPos = 1;
    int32_t VertPos = 1;
    int32_t Height = 0;
    int32_t Width = 0;
    int32_t X = 0;
    int32_t Y = 0;

    // Markers of a record that summarises several selected cues.
    static constexpr int32_t kMixedKeepRatio = 2;
    static constexpr int32_t kMixedPos = -1;
    static constexpr int32_t kMixedValue = 0x7FFFFFFF;

    void Reset() { *this = MediaSettingsRecord(); }
    bool operator==(const MediaSettingsRecord&) const = default;

    // Binary form; files below version 30 carry two more 32-bit values after KeepRatio.
    void Store(CArchive& ar, int version) const;
    void Load(CArchive& ar, int version);

    // XML form: the element `name` under `parent`, created when saving, looked up when
    // loading (a missing element raises CArchiveException). With keepRatioOptional a missing "KeepRatio"
    // reads as 0 instead of failing.
    void ExchangeXml(pugi::xml_node parent, const char* name, bool save, bool keepRatioOptional);

    // Multiple-selection merge. collect: this record gathers the summary and marks the
    // fields in which `other` differs. Otherwise every field of this summary that is not
    // its marker is written into `other`. Returns whether anything differed or changed.
    bool Merge(MediaSettingsRecord& other, bool collect);
};
