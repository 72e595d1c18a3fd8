#include "platform/MessageBox.h"

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <mutex>

namespace {
struct MessageBoxState {
    std::mutex mutex;
    MessageBoxPresenter presenter;
    int testMode = -1;   // -1: decided by the environment
    std::deque<int> answers;
    std::vector<MessageBoxRequest> shown;
};

MessageBoxState& State()
{
    static MessageBoxState state;
    return state;
}

// The buttons of each box type, left to right.
std::vector<int> ButtonsOf(unsigned type)
{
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

void PrintToStderr(const wxString& line)
{
    std::fprintf(stderr, "%s\n", static_cast<const char*>(line.utf8_str()));
    std::fflush(stderr);
}
} // namespace

int DefaultMessageBoxAnswer(unsigned type)
{
    const std::vector<int> buttons = ButtonsOf(type);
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
    }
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

namespace MessageBoxTestMode {
void Enable(bool on)
{
    MessageBoxState& state = State();
    std::lock_guard lock(state.mutex);
    state.testMode = on ? 1 : 0;
}

bool IsEnabled()
{
    MessageBoxState& state = State();
    if (state.testMode < 0) {
        const char* value = std::getenv("CANTIVO_TEST_MODE");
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

const std::vector<MessageBoxRequest>& Shown() { return State().shown; }

void Clear()
{
    MessageBoxState& state = State();
    std::lock_guard lock(state.mutex);
    state.shown.clear();
    state.answers.clear();
}
} // namespace MessageBoxTestMode
