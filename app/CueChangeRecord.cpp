/*
 * Applies a name or media source change to a cue and swaps the previous value into the same
 * record. The old value is read before the setter runs, since afterwards it would be gone. A
 * record that cannot be applied dies with the parameter that owns it.
 */
#include "app/CueChangeRecord.h"

#include "base/Globals.h"
#include "media/MediaData.h"
#include "media/MediaEnvironment.h"
#include "model/MediaItem.h"

std::unique_ptr<CueChangeRecord> ApplyTextUndoRecord(CMainItem& cue, std::unique_ptr<CueChangeRecord> record)
{
    if (!record)
        return nullptr;
    if (record->Kind == CUE_CHANGE_NAME) {
        const wxString old = cue.GetName();
        cue.SetTitle(record->Value);
        record->Value = old;
        return record;
    }
    if (record->Kind != CUE_CHANGE_MEDIA_SOURCE || !record->MediaData)
        return nullptr;

    CMediaData& media = *record->MediaData;
    auto* mediaCue = cue.IsMediaItem() ? static_cast<CMediaItem*>(&cue) : nullptr;
    const bool isCurrentBackground = mediaCue && cue.HasCueData() && &media == &mediaCue->GetCurrentBackgroundData();
    const wxString oldDisplay = media.GetSourceDisplayName();
    const int32_t oldType = media.SourceType;

    // An unknown type is worked out from the value, live input before DVD path. When neither
    // matches it stays 0 and is passed on as 0.
    if (record->SourceType == 0) {
        if (IsLiveInputSource(record->Value))
            record->SourceType = kSourceCapture;
        else if (IsDVDPath(record->Value))
            record->SourceType = kSourceDvd;
    }
    // The foreground is recognised by address and goes through the cue itself; other media data
    // takes the source directly.
    if (mediaCue && &media == &mediaCue->Foreground)
        mediaCue->SetContent(record->SourceType == kSourceEmbeddedText ? EmptyString : record->Value,
                             record->SourceType);
    else
        media.SetSource(record->Value, record->SourceType, &cue, isCurrentBackground ? 0 : 2);

    record->Value = oldDisplay;
    record->SourceType = oldType;
    return record;
}
