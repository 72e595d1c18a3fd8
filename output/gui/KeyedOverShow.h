// The keyed message over a live slide show. The office's show window lies above the
// output window, so a message composed into the output (its keyed-message layer) would
// be drawn under the show where the congregation never sees it. While both are up the
// message is shown by a window of its own above the show, shaped to the message's pixels
// (the key colour left out, as the layer leaves it see-through), letting the pointer
// through, and raised again after each raise of the show.
#pragma once

// Shows, moves or hides that window as the keyed message and the live show stand.
void FollowKeyedMessageOverShow();
// Puts it above the show again (the show was just raised).
void RaiseKeyedMessageOverShow();
// Its X window while it is shown; 0 otherwise.
unsigned long GetKeyedMessageOverShowWindow();
// The output windows go.
void DestroyKeyedMessageOverShow();
