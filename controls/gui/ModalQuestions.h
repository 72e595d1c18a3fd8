// Modal questions of the program (message boxes, dialogs shown modally) as they stand
// open: what arrives from outside while one waits (a file handed over by a second start,
// say) runs once the last has closed, in the order it came, so that nothing closes the
// script or the window that a question on the stack belongs to.
#pragma once

#include <wx/dnd.h>

#include <functional>

class wxDialog;

// Starts counting the questions: once, before the first can open.
void WatchModalQuestions();
// Whether a modal question is open.
bool ModalQuestionShowing();
// Runs the action now when no modal question is open, else once the last one closed.
void RunAfterModalQuestions(std::function<void()> action);

// A question that is not a dialog (a popup menu running its own loop) counts as open
// while this lives. The close action, if any, ends it when the program must end.
class CWaitingQuestion {
public:
    explicit CWaitingQuestion(std::function<void()> close = {});
    ~CWaitingQuestion();
    CWaitingQuestion(const CWaitingQuestion&) = delete;
    CWaitingQuestion& operator=(const CWaitingQuestion&) = delete;

private:
    std::function<void()> m_close;
};
// Ends the open questions that are not dialogs (their close actions).
void CloseWaitingQuestions();

// The modal dialog opened last of those still open (a dialog opened from another one's
// loop is inside it); null when none is.
wxDialog* InnermostModalDialog();

// The session ends: work running in a loop of its own stops at its next step
// (IsSessionEnding, platform/SessionEnd.h), the innermost modal dialog ends as if
// cancelled and the questions that are not dialogs end (a popup menu, a drag). The
// toolkit ends only the loop that runs: a dialog asked to end under another one would
// hide and leave its loop running for good. So each call ends the innermost loop, and
// the caller calls again, as the loops unwind, until no question is open.
void EndQuestionsForSessionEnd();

// Runs the drag of the source (wxDropSource::DoDragDrop with the flags). The drag's loop
// counts as an open question, whose close action cancels the drag: the loop then ends
// without waiting for the button's release. At the session's end no drag begins.
wxDragResult RunDragLoop(wxDropSource& source, int flags);
