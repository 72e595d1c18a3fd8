// Message boxes of the program. Core code asks for a box through PlatformMessageBox;
// the window layer installs the presenter that shows it (wxMessageDialog). Without a
// presenter (console tools) the text goes to stderr and the default button answers.
// In test mode boxes are answered from a queue and recorded, so window-free tests
// can assert what the user would have seen.
#pragma once

#include <wx/string.h>

#include <functional>
#include <vector>

class wxWindow;

// Box types and results: the values of the Windows message box flags, kept so stored
// settings and callers read the same.
enum : unsigned {
    MB_OK = 0x0, MB_OKCANCEL = 0x1, MB_ABORTRETRYIGNORE = 0x2, MB_YESNOCANCEL = 0x3,
    MB_YESNO = 0x4, MB_RETRYCANCEL = 0x5,
    MB_ICONHAND = 0x10, MB_ICONERROR = 0x10, MB_ICONSTOP = 0x10, MB_ICONQUESTION = 0x20,
    MB_ICONEXCLAMATION = 0x30, MB_ICONWARNING = 0x30, MB_ICONINFORMATION = 0x40,
    MB_ICONASTERISK = 0x40,
    MB_DEFBUTTON1 = 0x000, MB_DEFBUTTON2 = 0x100, MB_DEFBUTTON3 = 0x200,
    MB_APPLMODAL = 0x0000, MB_SYSTEMMODAL = 0x1000, MB_TASKMODAL = 0x2000,
    MB_SETFOREGROUND = 0x10000, MB_TOPMOST = 0x40000,
    MB_TYPEMASK = 0xF, MB_ICONMASK = 0xF0, MB_DEFMASK = 0xF00,
};
enum : int { IDOK = 1, IDCANCEL = 2, IDABORT = 3, IDRETRY = 4, IDIGNORE = 5, IDYES = 6, IDNO = 7 };

// Labels for the standard buttons; empty entries keep the toolkit's own label.
struct MessageBoxButtonLabels {
    wxString ok, cancel, abort, retry, ignore, yes, no;
};

struct MessageBoxRequest {
    wxWindow* owner = nullptr;
    wxString text;
    wxString caption;
    unsigned type = MB_OK;
    MessageBoxButtonLabels labels;
};

// Shows a box and returns the id of the pressed button. A box asked for by a worker
// thread is shown by the user-interface thread while the worker waits.
int PlatformMessageBox(const MessageBoxRequest& request);

// The button that answers when nobody can: the default button of the box type.
int DefaultMessageBoxAnswer(unsigned type);

using MessageBoxPresenter = std::function<int(const MessageBoxRequest&)>;
// Installed by the window layer at start-up; returns the previous presenter.
MessageBoxPresenter SetMessageBoxPresenter(MessageBoxPresenter presenter);

// Shutdown. From then on a box asked for by a worker thread answers its default button
// at once (its text goes to stderr), and workers still waiting for the user-interface
// thread, which will not show their boxes any more, get that default too. AllBoxes
// treats the boxes of the user-interface thread the same way and calls the closer, which
// closes the boxes on screen; they answer their default as well.
enum class MessageBoxClosing { WorkerBoxes, AllBoxes };
void CloseMessageBoxes(MessageBoxClosing which);
// Installed by the window layer; returns the previous closer.
std::function<void()> SetMessageBoxCloser(std::function<void()> closer);

namespace MessageBoxTestMode {
// On when the environment variable CANTIVO_TEST_MODE is set, or after Enable(true).
void Enable(bool on);
bool IsEnabled();
// Answers for the next boxes, in order; when the queue is empty the default button answers.
void QueueAnswer(int buttonId);
// Every box shown since the last Clear, in order.
const std::vector<MessageBoxRequest>& Shown();
// Forgets the boxes and answers, and opens the boxes again after CloseMessageBoxes.
void Clear();
} // namespace MessageBoxTestMode
