// The data of a drag before it is dropped, and drags whose end the window system reports
// truthfully.
//
// wxWidgets asks the window system for a drag's data only when it is dropped, so a drop
// target that judges what a drop would bring (which cue, which file, onto which row) could
// judge a drag of another program only at the drop. The window system hands the data over
// at any time while the drag moves when it is asked: CDragDataFetch asks once per drag, as
// soon as the drag reaches the target, and puts the answer into the target's data object.
#pragma once

#include <wx/dnd.h>

#include <functional>
#include <memory>

class CDragDataFetch {
public:
    explicit CDragDataFetch(wxDropTarget& target);
    ~CDragDataFetch();
    CDragDataFetch(const CDragDataFetch&) = delete;
    CDragDataFetch& operator=(const CDragDataFetch&) = delete;

    // A fresh data object for the target at the start of each drag: what the last drag
    // brought must not speak for the next one.
    std::function<wxDataObject*()> newData;
    // Asked again, with the last point, when the data arrives after the notification that
    // asked for it; the answer goes back to the drag's source (a still pointer hears no
    // other answer).
    std::function<wxDragResult(wxCoord x, wxCoord y)> rejudge;

    // Called from the target's enter and drag-over notifications, while the window
    // system's drag is at hand: asks for the data of a drag not asked about yet. True
    // when the data of this drag is in the target's data object.
    bool Fetch(wxCoord x, wxCoord y);
    bool HasData() const;
    // The drag was dropped (or went): data arriving later is kept but not answered.
    void Dropped();

    // Counts every arrival of drag data in the program: a reader of a target's data reads
    // it again when the count moved on.
    static unsigned long Arrivals();
    // While the program names the cues of its own drag itself, its drags are not asked
    // about (the answer would tell nothing new).
    static void SetOwnDragNamed(bool named);

private:
    struct State;
    std::unique_ptr<State> m;
};

// Runs the drag of a drop source. A drag that the window system reports as not done
// (cancelled, dropped where nothing takes it, refused by the target at the drop) answers
// wxDragCancel, whatever the toolkit makes of it: the toolkit takes the effect of the
// last hand-over of the data for the result, and a target that read the data while the
// drag moved must not make a cancelled move look done (the source would delete what it
// moved).
wxDragResult DoCheckedDragDrop(wxDropSource& source, int flags);
