/*
 * Takes a box request to whoever can answer it: the test queue, the presenter, or the default
 * button with the text on stderr. A worker's request is posted to the user-interface thread, and
 * the worker sleeps until the presenter or the shutdown has answered. The state shared by these
 * paths lives in one object with one mutex. Presenter and closer are copied out under that mutex
 * and called after it is released, since both can lead back into this code.
 */
#include "platform/MessageBox.h"

#include <wx/app.h>
#include <wx/thread.h>

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <memory>
#include <mutex>

namespace {
// A box a worker thread waits for while the user-interface thread shows it.
struct PendingBox {
    unsigned type = MB_OK;
    // Set once, under the state's mutex; whoever sets it first, the presenter's thread or the
    // shutdown, decides the answer.
    bool done = false;
    int answer = IDOK;
};

struct MessageBoxState {
    std::mutex mutex;
    MessageBoxPresenter presenter;
    std::function<void()> closer;
    int testMode = -1;   // -1: decided by the environment
    std::deque<int> answers;
    std::vector<MessageBoxRequest> shown;
    bool workerBoxesClosed = false;
    bool allBoxesClosed = false;
    std::vector<std::shared_ptr<PendingBox>> pending;
    std::condition_variable answered;
};

MessageBoxState& State()
{
    static MessageBoxState state;
    return state;
}

// The buttons of each box type, left to right.
std::vector<int> ButtonsOf(unsigned type)
{
    // Only the low four bits choose the buttons; icon and default-button flags are masked off, and
    // an unknown type gets a lone OK.
    switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL:
        return {IDOK, IDCANCEL};
    case MB_ABORTRETRYIGNORE:
        return {IDABORT, IDRETRY, IDIGNORE};
    case MB_YESNOCANCEL:
        return {IDYES, IDNO, IDCANCEL};
    case MB_YESNO:
        return {IDYES, IDNO};
    case MB_RETRYCANCEL:
        return {IDRETRY, IDCANCEL};
    default:
        return {IDOK};
    }
}

// Only the user-interface thread shows windows: a worker's box is shown there and the
// worker waits for the answer, or for the shutdown, which answers with the default.
int AskOnUserInterfaceThread(const MessageBoxRequest& request)
{
    MessageBoxState& state = State();
    auto box = std::make_shared<PendingBox>();
    box->type = request.type;
    {
        std::lock_guard lock(state.mutex);
        // Tested under the same lock that adds the box: the shutdown either finds the box in the
        // pending list or is noticed here, so no worker is left waiting.
        if (state.workerBoxesClosed)
            return DefaultMessageBoxAnswer(request.type);
        state.pending.push_back(box);
    }
    // Box and request are captured by value because the worker may have returned, answered by the
    // shutdown, before this runs.
    wxTheApp->CallAfter([box, request] {
        MessageBoxState& state = State();
        MessageBoxPresenter presenter;
        {
            std::lock_guard lock(state.mutex);
            if (box->done)
                return;
            presenter = state.presenter;
        }
        const int answer = presenter ? presenter(request) : DefaultMessageBoxAnswer(request.type);
        std::lock_guard lock(state.mutex);
        // The shutdown may have answered while the box was on screen; that answer stands and this
        // one is dropped.
        if (!box->done) {
            box->done = true;
            box->answer = answer;
            state.answered.notify_all();
        }
    });
    std::unique_lock lock(state.mutex);
    // The condition is shared by the waiting workers, so a wake-up may be meant for another box;
    // the test on this box's own flag sorts that out.
    state.answered.wait(lock, [&] { return box->done; });
    std::erase(state.pending, box);
    return box->answer;
}

void PrintToStderr(const wxString& line)
{
    std::fprintf(stderr, "%s\n", static_cast<const char*>(line.utf8_str()));
    std::fflush(stderr);
}
} // namespace

int DefaultMessageBoxAnswer(unsigned type)
{
    const std::vector<int> buttons = ButtonsOf(type);
    // The default-button flag becomes an index: MB_YESNO with MB_DEFBUTTON2 is 0x104, which gives
    // index 1 and so IDNO. With MB_DEFBUTTON3 the index 2 is past the end and IDYES answers.
    const size_t index = (type & MB_DEFMASK) >> 8;
    // A default button the box does not have falls back to the first, as Windows does.
    return index < buttons.size() ? buttons[index] : buttons.front();
}

int PlatformMessageBox(const MessageBoxRequest& request)
{
    MessageBoxState& state = State();
    MessageBoxPresenter presenter;
    {
        std::lock_guard lock(state.mutex);
        // Test mode comes before the presenter and the shutdown flags, so neither affects a test's
        // answers.
        if (MessageBoxTestMode::IsEnabled()) {
            state.shown.push_back(request);
            PrintToStderr("MessageBox: " + request.caption + ": " + request.text);
            if (state.answers.empty())
                return DefaultMessageBoxAnswer(request.type);
            const int answer = state.answers.front();
            state.answers.pop_front();
            return answer;
        }
        presenter = state.presenter;
        if (state.allBoxesClosed || (state.workerBoxesClosed && !wxThread::IsMain()))
            presenter = nullptr;   // nobody answers any more: the text goes to stderr
    }
    // The main thread must not take this path: it would wait for an event that only it can run.
    if (presenter && !wxThread::IsMain() && wxTheApp)
        return AskOnUserInterfaceThread(request);
    // Shown outside the lock: the box runs a modal loop that may show boxes of its own.
    if (presenter)
        return presenter(request);
    PrintToStderr(request.caption.empty() ? request.text : request.caption + ": " + request.text);
    return DefaultMessageBoxAnswer(request.type);
}

MessageBoxPresenter SetMessageBoxPresenter(MessageBoxPresenter presenter)
{
    MessageBoxState& state = State();
    std::lock_guard lock(state.mutex);
    std::swap(state.presenter, presenter);
    return presenter;
}

void CloseMessageBoxes(MessageBoxClosing which)
{
    MessageBoxState& state = State();
    std::function<void()> closer;
    {
        std::lock_guard lock(state.mutex);
        state.workerBoxesClosed = true;
        if (which == MessageBoxClosing::AllBoxes) {
            state.allBoxesClosed = true;
            closer = state.closer;
        }
        // The boxes stay in the list here; each worker removes its own after waking.
        for (const auto& box : state.pending) {
            if (!box->done) {
                box->done = true;
                box->answer = DefaultMessageBoxAnswer(box->type);
            }
        }
        state.answered.notify_all();
    }
    // Called without the lock, because a worker's box that closes now takes the mutex to record
    // its answer.
    if (closer)
        closer();
}

std::function<void()> SetMessageBoxCloser(std::function<void()> closer)
{
    MessageBoxState& state = State();
    std::lock_guard lock(state.mutex);
    std::swap(state.closer, closer);
    return closer;
}

namespace MessageBoxTestMode {
void Enable(bool on)
{
    MessageBoxState& state = State();
    std::lock_guard lock(state.mutex);
    state.testMode = on ? 1 : 0;
}

bool IsEnabled()
{
    // Takes no lock of its own: PlatformMessageBox calls it with the mutex held, and a std::mutex
    // cannot be locked twice by one thread.
    MessageBoxState& state = State();
    if (state.testMode < 0) {
        const char* value = std::getenv("CANTIVO_TEST_MODE");
        // An empty value or "0" counts as off. Once Enable has been called, the environment is no
        // longer asked.
        return value && *value && std::string_view(value) != "0";
    }
    return state.testMode == 1;
}

void QueueAnswer(int buttonId)
{
    MessageBoxState& state = State();
    std::lock_guard lock(state.mutex);
    state.answers.push_back(buttonId);
}

// Refers to the live record, so later boxes and Clear change what the caller sees.
const std::vector<MessageBoxRequest>& Shown() { return State().shown; }

// Test mode, presenter and closer stay as they are.
void Clear()
{
    MessageBoxState& state = State();
    std::lock_guard lock(state.mutex);
    state.shown.clear();
    state.answers.clear();
    state.workerBoxesClosed = false;
    state.allBoxesClosed = false;
}
} // namespace MessageBoxTestMode
