// The cues a slide import makes from its chosen slides: one graphic cue per slide
// picture, one text cue per slide, or one text cue holding the slides as pages. The
// insert command then inserts, records and shows them like any other new cues.
#pragma once

#include "media/office/PowerPointCues.h"

#include <wx/string.h>

#include <functional>

class CMainItem;
class CMainItemArray;
class CTextControl;
struct CInsertCueParams;

// The slide import's status bar while the cues are made.
struct SlideImportStatus {
    std::function<void(const wxString& text, int range)> setText;
    std::function<void(int step)> step;
};

// Adds the cues of the import to `list` (the insert command's list): graphic cues for
// the graphic insert command (kind 0) or the import's prepared cue (kind 2); text cues
// for the text insert command, one per slide (kind 1) or one holding them all. The text
// goes through `control`. Returns the number of cues added.
int MakeSlideImportCues(int commandId, const CInsertCueParams& params, CMainItemArray& list, CTextControl& control);
