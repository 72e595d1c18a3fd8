// The working item of a multiple selection: one cue that stands for several selected
// cues in the cue properties box. It carries the values the cues share; a value that
// differs between them is marked (2 for flags, 0x7FFFFFFF for numbers, -1 for kinds,
// a single blank for texts), so the box shows it as mixed and leaves it alone.
#pragma once

#include "model/Item.h"

#include <memory>

class CMediaItem;

// Builds the working item from the cues of `list`. Comments and script-control cues are
// removed from the list first (not deleted); null when no cue is left. The first cue
// gives the copy that the others are merged into (MergeSettings, collecting); the cue
// type of the copy is the one type that fits every cue of the selection. The caller
// owns the result.
std::unique_ptr<CMainItem> CreateMultiSelectionItem(CMainItemArray& list);

// The cue type the working item takes for the cues of a list (comments and
// script-control cues already removed); -1 for an empty list.
int GetMultiSelectionCueType(const CMainItemArray& list);

// The slide whose background is in effect for slide `index`: the slide itself, the
// start of its stanza when it inherits from the stanza, or -1 when the cue's own
// background applies (an index outside the slides, an inherited cue background, or no
// stanza start before it).
int ResolveBackgroundSlide(const CMediaItem& cue, int index);
// The background in effect for the cue's current slide is a Flash movie, or a video
// (a video file, a live capture or a DVD).
bool IsBackgroundFlash(const CMediaItem& cue);
bool IsBackgroundVideo(const CMediaItem& cue);
