// What the picture box of a viewer does besides showing its source: a click fires what
// it shows, a cue dropped on a box of the live program is fired, and the keyed-message
// overlay follows a box that shows the program.
#pragma once

#include <wx/dnd.h>

#include <functional>
#include <optional>

class CMainItemArray;
class CPreviewWndWithDrop;
class wxDataObject;

// What the handling asks of the application; each entry may be empty.
struct CDropPreviewHooks {
    // "ClickToFire" of the monitor options: 0 a single click fires, 1 a double click,
    // anything else nothing. Empty: 0.
    std::function<int()> clickToFire;
    // Whether the keyed-message output is active.
    std::function<bool()> keyedMessageActive;
    // The application shows its keyed message again (after the output's stand-in box,
    // or a box mirroring the program, changed size).
    std::function<void()> reshowKeyedMessage;
    // The cue type carried by a drag from the element deck, while one runs; empty or
    // no value: none runs.
    std::function<std::optional<int>()> elementDragType;
    // Tests answer the drop menu in place of the user (the command id chosen).
    std::function<int()> dropMenuAnswer;
};
CDropPreviewHooks& DropPreviewHooks();

// Installs the handling into the preview engines' hooks.
void InstallDropPreviewHandling();

// Fires what the window shows, by its engine's source.
void FireShownItem(CPreviewWndWithDrop& window);
// Whether a drag of these cues (already read) may drop on the window.
bool AcceptsDroppedCues(CPreviewWndWithDrop& window, const CMainItemArray& cues);
// The drag's answer over the window; the data may not have arrived yet.
wxDragResult DropPreviewDragOver(CPreviewWndWithDrop& window, wxDataObject* data);
// Fires the first dropped cue (or the own drag's); a right-button drag of the program
// asks Copy Here / Cancel first. True when the drop was taken.
bool DropPreviewDrop(CPreviewWndWithDrop& window, const wxPoint& point, wxDataObject& data);
// The overlay tracking of an idle pass, and of a size change.
void TrackOverlay(CPreviewWndWithDrop& window);
void TrackOverlayOnSize(CPreviewWndWithDrop& window);
