// The record the cue properties box shares with its pages and their grid builders.
#pragma once

class CMainItem;
class CMediaData;
class CMainItemArray;

struct CueEditContext {
    CMainItem* copy = nullptr;        // the edited copy, the box's
    CMediaData* media = nullptr;      // the media data the current page edits, or none
    int page = 0;                     // component number of the page shown (-1 a control page)
    int viewMode = 0;                 // 0 Simple, 1 Standard, 2 Advanced
    bool multiple = false;            // the copy is the working cue of a multiple selection
    bool textSelection = false;       // a multiple selection of text cues
    bool passThrough = false;
    const CMainItemArray* scriptCues = nullptr;   // the script's cues for target lists, or none
};
