// Modal questions of the program (message boxes, dialogs shown modally) as they stand
// open: what arrives from outside while one waits (a file handed over by a second start,
// say) runs once the last has closed, in the order it came, so that nothing closes the
// script or the window that a question on the stack belongs to.
#pragma once

#include <functional>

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
