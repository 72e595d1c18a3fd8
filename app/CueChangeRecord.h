// Small change records of the cue editor's content bars: a cue's new name or one media
// source of a cue. Applying a record makes the change and turns the record into the one
// for the opposite step, so the same record moves between the undo and redo stacks.
#pragma once

#include <wx/string.h>

#include <cstdint>
#include <memory>

class CMainItem;
class CMediaData;

enum : int { CUE_CHANGE_NAME = 5, CUE_CHANGE_MEDIA_SOURCE = 18 };

struct CueChangeRecord {
    CMediaData* MediaData = nullptr;   // the media data the record changes; unused for names
    int Kind = 0;
    wxString Value;                    // the name, or the source (path, device, address)
    int32_t SourceType = 0;            // 0 until known
};

// Applies the record to the cue; returns it ready for the opposite step, or null when
// it was of an unknown kind (then it is deleted).
std::unique_ptr<CueChangeRecord> ApplyTextUndoRecord(CMainItem& cue, std::unique_ptr<CueChangeRecord> record);
