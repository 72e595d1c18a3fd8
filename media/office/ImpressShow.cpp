/*
 * Runs LibreOffice Impress slide shows through a Python helper process, with one text line per
 * message. OpenAsync hands a request to the opener thread, which starts the helper when needed and
 * waits for the show. Steps such as Next write a line and block until its reply. A reader thread
 * matches "reply" lines to requests in the order they were written and passes "event" lines to the
 * handler. The flag m_shown lets steps through only while a show is up, and a generation number
 * lets Stop cancel an opening that is still under way.
 */
#include "media/office/ImpressShow.h"

#include "platform/ChildProcess.h"
#include "platform/OfficeConverter.h"
#include "platform/SpecialFolders.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <sstream>

namespace fs = std::filesystem;

namespace {

constexpr const char* kHelperName = "impress-show.py";
// The office's first start on a prepared profile takes a few seconds; a loaded machine
// more. A step answers at once.
constexpr int kOpenTimeoutMs = 150000;
constexpr int kStepTimeoutMs = 5000;
// The number of lock files tried, and so the limit on programs that can hold a show profile at
// once.
constexpr int kProfileSlots = 32;

std::string PythonProgram()
{
    // Debian's python3-uno serves Debian's own interpreter.
    if (::access("/usr/bin/python3", X_OK) == 0)
        return "/usr/bin/python3";
    return FindProgramOnSearchPath("python3");
}

// An empty result means that the program folder is unknown; EnsureHelper reports it like a missing
// helper.
std::string DefaultHelperProgram()
{
    const wxString folder = GetProgramFolder();
    return folder.empty() ? std::string() : (fs::path(folder.utf8_string()) / kHelperName).string();
}

} // namespace

// Slot 3 gives "office-show-3" in the private temporary folder, next to the lock file
// "office-show-3.lock" that ReserveProfile takes. Without such a folder the path is empty.
fs::path ImpressShowProfileFolder(int slot)
{
    const fs::path temp = GetPrivateTempFolder();
    return temp.empty() ? fs::path() : temp / ("office-show-" + std::to_string(slot));
}

// One awaited reply. The requester and the queue share it, so a requester that gave up after its
// timeout leaves a valid object for the reader to fill.
struct CImpressShow::Pending {
    std::promise<std::string> reply;
};

// Names the first requirement that is not met; an empty text means that a show can be started.
wxString WhyImpressShowUnavailable()
{
    const std::string office = FindOfficeProgram();
    if (office.empty())
        return "LibreOffice Impress is not installed";
    if (!HasOfficeWindowSystem(office))
        return "LibreOffice is installed without its window system support (libreoffice-gtk3)";
    if (PythonProgram().empty())
        return "Python 3 is not installed";
    return {};
}

// "reply ok 2 1 3 10" reads as slide 2, clicks 1, clickCount 3 and count 10. Two more numbers are
// required only if the caller asks for the window or the loop flag. The outputs are written after
// the whole line has been read, so a failure leaves them as they were.
bool ParseImpressShowState(const std::string& reply, ImpressShowState& state, unsigned long* window, bool* loop)
{
    std::istringstream words(reply);
    std::string head, ok;
    words >> head >> ok;
    if (head != "reply" || ok != "ok")
        return false;
    ImpressShowState read;
    if (!(words >> read.slide >> read.clicks >> read.clickCount >> read.count))
        return false;
    if (window || loop) {
        unsigned long handle = 0;
        int looping = 0;
        if (!(words >> handle >> looping))
            return false;
        if (window)
            *window = handle;
        if (loop)
            *loop = looping != 0;
    }
    state = read;
    return true;
}

// "%41" becomes "A"; a percent sign without two hex digits behind it, as in "100%", is kept.
wxString DecodeImpressShowText(const std::string& text)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 2 < text.size()) {
            const std::string hex = text.substr(i + 1, 2);
            char* end = nullptr;
            const long value = std::strtol(hex.c_str(), &end, 16);
            if (hex.size() == 2 && end == hex.c_str() + 2) {
                out += char(value);
                i += 2;
                continue;
            }
        }
        out += text[i];
    }
    // Decoded at the end, because one character can arrive as several escapes: "%C3%A9" is a
    // single letter.
    return wxString::FromUTF8(out);
}

CImpressShow::CImpressShow() = default;

CImpressShow::~CImpressShow()
{
    // Comes before the lock is released, so that no other program takes the profile while this
    // office still uses it.
    Shutdown();
    if (m_profileLock >= 0)
        ::close(m_profileLock);
}

CImpressShow& CImpressShow::Get()
{
    static CImpressShow show;
    return show;
}

// The reader copies the handler under the lock and calls it outside, on its own thread, so a
// replaced handler may still finish a call. As the same thread delivers the replies, a handler
// must not wait for a step such as Next: the answer could not arrive before the timeout.
void CImpressShow::SetEventHandler(EventHandler handler)
{
    std::lock_guard guard(m_handlerLock);
    m_handler = std::move(handler);
}

// Takes effect at the next start of a helper; an empty path selects the one beside the program.
void CImpressShow::SetHelperProgram(const std::string& path)
{
    std::lock_guard guard(m_helperLock);
    m_helperProgram = path;
}

// Both callers hold m_prepareLock. The slot, once taken, is kept until the object is destroyed,
// also across Shutdown.
bool CImpressShow::ReserveProfile(std::string& error)
{
    if (m_profileLock >= 0)
        return true;
    const fs::path temp = GetPrivateTempFolder();
    if (temp.empty()) {
        error = "no private temporary folder";
        return false;
    }
    // One office per profile: another program (a test beside this one) takes another.
    for (int slot = 0; slot < kProfileSlots; ++slot) {
        const fs::path lock = temp / ("office-show-" + std::to_string(slot) + ".lock");
        // O_CLOEXEC keeps the descriptor out of the helper and the office; a child that inherited
        // it would hold the lock after this program has ended. O_NOFOLLOW refuses a symbolic link
        // in place of the lock file.
        const int fd = ::open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
        if (fd < 0)
            continue;
        // Does not wait: a slot held elsewhere is closed and the next one tried.
        if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            m_profileLock = fd;
            m_profile = ImpressShowProfileFolder(slot).string();
            return true;
        }
        ::close(fd);
    }
    error = "every office profile of the show is in use";
    return false;
}

void CImpressShow::PrepareInBackground()
{
    std::lock_guard guard(m_prepareLock);
    // A thread not yet joined, running or finished, means that the preparation has already been
    // started.
    if (m_preparer.joinable() || !WhyImpressShowUnavailable().empty())
        return;
    std::string error;
    if (!ReserveProfile(error))
        return;
    const std::string office = FindOfficeProgram();
    // The thread gets copies and takes no lock, so EnsureHelper and Shutdown can join it while
    // they hold m_prepareLock.
    const std::string profile = m_profile;
    m_preparer = std::thread([this, office, profile] {
        PrepareOfficeProfileFolder(office, profile, [this] { return !m_shuttingDown.load(); });
    });
}

// Called from the opener thread alone. A running helper is reused; otherwise it checks the
// requirements, prepares the profile, clears away the old helper and starts a new one with its
// reader.
bool CImpressShow::EnsureHelper(std::string& error)
{
    {
        std::lock_guard guard(m_helperLock);
        if (m_child && !m_child->HasExited() && m_child->GetOutputFd() >= 0)
            return true;
    }
    const wxString why = WhyImpressShowUnavailable();
    if (!why.empty()) {
        error = why.utf8_string();
        return false;
    }
    std::string helper;
    {
        std::lock_guard guard(m_helperLock);
        helper = m_helperProgram.empty() ? DefaultHelperProgram() : m_helperProgram;
    }
    std::error_code exists;
    if (helper.empty() || !fs::exists(helper, exists)) {
        error = "the slide-show helper " + std::string(kHelperName) + " is missing beside the program";
        return false;
    }
    const std::string office = FindOfficeProgram();
    {
        std::lock_guard guard(m_prepareLock);
        // The background run has to end first, since both work on the same profile folder.
        if (m_preparer.joinable())
            m_preparer.join();
        if (!ReserveProfile(error))
            return false;
        PrepareOfficeProfileFolder(office, m_profile, [this] { return !m_shuttingDown.load(); });
    }
    std::lock_guard guard(m_helperLock);
    // Tested under m_helperLock. Shutdown sets the flag before it takes this lock, so no helper
    // can start after Shutdown has stopped the old one.
    if (m_shuttingDown) {
        error = "the program is closing";
        return false;
    }
    // A helper that ended: its reader has finished (its output closed).
    if (m_reader.joinable())
        m_reader.join();
    m_child.reset();
    auto child = std::make_shared<CPipedChild>();
    if (!child->Start({PythonProgram(), helper, office, m_profile})) {
        error = "the slide-show helper did not start";
        return false;
    }
    m_child = child;
    // The thread holds its own reference, so resetting m_child does not destroy the object it
    // reads from.
    m_reader = std::thread([this, child] { ReadLoop(child); });
    return true;
}

// Runs until the helper's output ends. "event slide 4" calls the handler with Event::Slide and 4;
// unknown events are skipped.
void CImpressShow::ReadLoop(std::shared_ptr<CPipedChild> child)
{
    std::string line;
    while (child->ReadLine(line)) {
        if (line.rfind("reply ", 0) == 0) {
            std::shared_ptr<Pending> pending;
            {
                std::lock_guard guard(m_writeLock);
                // Replies carry no number, so the oldest waiting entry gets each one. A reply with
                // no entry waiting is dropped.
                if (!m_pending.empty()) {
                    pending = m_pending.front();
                    m_pending.pop_front();
                }
            }
            if (pending)
                pending->reply.set_value(line);
            continue;
        }
        std::istringstream words(line);
        std::string head, name;
        words >> head >> name;
        if (head != "event")
            continue;
        Event event;
        int slide = 0;
        if (name == "slide") {
            event = Event::Slide;
            words >> slide;
        } else if (name == "end") {
            event = Event::End;
        } else if (name == "stopped" || name == "died") {
            event = name == "died" ? Event::Died : Event::Stopped;
            m_shown = false;
        } else {
            continue;
        }
        EventHandler handler;
        {
            std::lock_guard guard(m_handlerLock);
            handler = m_handler;
        }
        if (handler)
            handler(event, slide);
    }
    // The helper ended: whatever waits for it hears nothing more.
    std::deque<std::shared_ptr<Pending>> left;
    {
        std::lock_guard guard(m_writeLock);
        left.swap(m_pending);
    }
    // The empty text wakes the waiting requests at once, and Request reports it as a failure.
    for (const auto& pending : left)
        pending->reply.set_value(std::string());
    child->CloseOutput();
    // The exchange keeps the end from being reported twice: after a "died" or "stopped" event, or
    // after Stop, the flag is already false and the handler is not called again.
    if (m_shown.exchange(false)) {
        EventHandler handler;
        {
            std::lock_guard guard(m_handlerLock);
            handler = m_handler;
        }
        if (handler)
            handler(Event::Died, 0);
    }
}

// True means that some reply came, which may also be an error reply; the caller judges the text.
bool CImpressShow::Request(const std::string& line, int timeoutMs, std::string& reply)
{
    std::shared_ptr<CPipedChild> child;
    {
        std::lock_guard guard(m_helperLock);
        child = m_child;
    }
    if (!child)
        return false;
    auto pending = std::make_shared<Pending>();
    std::future<std::string> answer = pending->reply.get_future();
    {
        std::lock_guard guard(m_writeLock);
        // Queued before the line is written and under the same lock, so that the queue has the
        // order of the written lines and no reply can arrive before its entry.
        m_pending.push_back(pending);
        if (!child->Write(line + "\n")) {
            m_pending.pop_back();
            return false;
        }
    }
    if (answer.wait_for(std::chrono::milliseconds(timeoutMs)) != std::future_status::ready) {
        // A helper that no longer answers is ended; the next show starts a new one.
        std::lock_guard guard(m_helperLock);
        // Only the helper that was asked is stopped, not a newer one that has taken its place.
        // Stopping it also keeps a late reply from being matched to a later request.
        if (m_child == child)
            child->Stop(0);
        return false;
    }
    reply = answer.get();
    return !reply.empty();
}

// Without a show it fails at once and sends nothing. On any failure the state is left as it was.
bool CImpressShow::StepRequest(const std::string& line, ImpressShowState& state)
{
    if (!m_shown)
        return false;
    std::string reply;
    return Request(line, kStepTimeoutMs, reply) && ParseImpressShowState(reply, state);
}

bool CImpressShow::Next(ImpressShowState& state)
{
    return StepRequest("next", state);
}

bool CImpressShow::Previous(ImpressShowState& state)
{
    return StepRequest("prev", state);
}

bool CImpressShow::GoTo(int index, ImpressShowState& state)
{
    return StepRequest("goto " + std::to_string(std::max(0, index)), state);
}

bool CImpressShow::GetState(ImpressShowState& state)
{
    return StepRequest("state", state);
}

bool CImpressShow::SetMouseVisible(bool visible)
{
    std::string reply;
    return m_shown && Request(visible ? "mouse 1" : "mouse 0", kStepTimeoutMs, reply);
}

// Only one request waits at a time: a newer one replaces it, and the replaced one's callback is
// told "cancelled" on this thread, with m_openLock held.
void CImpressShow::OpenAsync(ImpressShowRequest request, OpenDone done)
{
    std::lock_guard guard(m_openLock);
    if (m_queued && m_queued->second) {
        ImpressShowOpened replaced;
        replaced.cancelled = true;
        m_queued->second(replaced);
    }
    m_queued.emplace(std::move(request), std::move(done));
    // The running loop will find the request. m_opening changes only under m_openLock, so a
    // request cannot slip in between the loop's last look and its end.
    if (m_opening)
        return;
    // The former thread has left its loop; it must be joined before a new one is assigned, as
    // assigning to a joinable std::thread ends the program.
    if (m_opener.joinable())
        m_opener.join();
    m_opening = true;
    m_opener = std::thread([this] { OpenLoop(); });
}

void CImpressShow::OpenLoop()
{
    for (;;) {
        ImpressShowRequest request;
        OpenDone done;
        unsigned generation = 0;
        {
            std::lock_guard guard(m_openLock);
            if (!m_queued) {
                m_opening = false;
                return;
            }
            request = std::move(m_queued->first);
            done = std::move(m_queued->second);
            m_queued.reset();
            // Taken together with the request; a different number later on means that Stop was
            // called in between.
            generation = m_generation;
        }
        ImpressShowOpened opened;
        std::string error;
        if (!EnsureHelper(error)) {
            opened.error = wxString::FromUTF8(error);
        } else if (generation != m_generation) {
            opened.cancelled = true;
        } else {
            std::string hidden;
            for (const int entry : request.hidden)
                hidden += entry ? '1' : '0';
            // The fields are separated by spaces, so an empty one would shift those behind it.
            // Hidden entries 0, 1, 0 are sent as "010", displays 1 and 2 as "1,2".
            if (hidden.empty())
                hidden = "0";
            std::string displays;
            for (const int display : request.displays)
                displays += (displays.empty() ? "" : ",") + std::to_string(display);
            if (displays.empty())
                displays = "0";
            std::ostringstream line;
            line << "open " << FileAddressOf(fs::path(request.path.utf8_string())) << ' ' << request.start << ' '
                 << hidden << ' ' << displays << ' ' << request.x << ' ' << request.y << ' ' << request.width << ' '
                 << request.height << ' ' << (request.mouse ? 1 : 0);
            std::string reply;
            // Steps fail while the new show opens, and a helper that ends now is reported through
            // the callback alone, not as a Died event as well.
            m_shown = false;
            if (!Request(line.str(), kOpenTimeoutMs, reply)) {
                opened.error = "LibreOffice Impress did not answer";
            } else if (ParseImpressShowState(reply, opened.state, &opened.window, &opened.loop)) {
                m_shown = true;
                opened.ok = generation == m_generation;
                if (!opened.ok) {
                    // Stopped while it opened.
                    opened.cancelled = true;
                    std::string ignored;
                    m_shown = false;
                    // Stop found m_shown false while the show was opening and sent nothing, so the
                    // show that has come up is ended here.
                    Request("stop", kStepTimeoutMs, ignored);
                }
            } else {
                const std::string prefix = "reply error ";
                opened.error = reply.rfind(prefix, 0) == 0 ? DecodeImpressShowText(reply.substr(prefix.size()))
                                                           : wxString("LibreOffice Impress did not open the show");
            }
        }
        // Called on the opener thread without a lock. OpenAsync may be called from here, as
        // m_opening is still true and the request is just queued.
        if (done)
            done(opened);
    }
}

void CImpressShow::Stop()
{
    // Raised first, so that an opening already under way sees the change when it compares its
    // number.
    ++m_generation;
    {
        std::lock_guard guard(m_openLock);
        if (m_queued && m_queued->second) {
            ImpressShowOpened cancelled;
            cancelled.cancelled = true;
            m_queued->second(cancelled);
        }
        m_queued.reset();
    }
    // Of several callers only the one that finds a show sends the line.
    if (!m_shown.exchange(false))
        return;
    // Not waited for: the reply is taken by the reader.
    std::shared_ptr<CPipedChild> child;
    {
        std::lock_guard guard(m_helperLock);
        child = m_child;
    }
    if (!child)
        return;
    std::lock_guard guard(m_writeLock);
    auto pending = std::make_shared<Pending>();
    // Nobody waits for this entry, but it must be queued: without it the reply to "stop" would go
    // to the next request.
    m_pending.push_back(pending);
    if (!child->Write("stop\n"))
        m_pending.pop_back();
}

// Ends the helper first and joins the threads after that, because a waiting opener is freed only
// when the reader sees the output close.
void CImpressShow::Shutdown()
{
    m_shuttingDown = true;
    Stop();
    {
        std::lock_guard guard(m_helperLock);
        // The helper closes the office when its input ends; a few seconds, then its
        // group is stopped (a pending open then hears nothing and ends).
        if (m_child) {
            {
                std::lock_guard write(m_writeLock);
                m_child->Write("quit\n");
            }
            m_child->CloseInput();
            const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(8);
            while (!m_child->HasExited() && std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
            m_child->Stop(0);
        }
    }
    // Joined without m_helperLock, which the opener may need in EnsureHelper or Request before it
    // can finish.
    if (m_opener.joinable())
        m_opener.join();
    {
        std::lock_guard guard(m_prepareLock);
        if (m_preparer.joinable())
            m_preparer.join();
    }
    std::lock_guard guard(m_helperLock);
    if (m_reader.joinable())
        m_reader.join();
    m_child.reset();
    m_shown = false;
    // Cleared last, when the threads have ended, so that a later OpenAsync can start a new helper
    // on the same reserved profile.
    m_shuttingDown = false;
}

bool CImpressShow::IsRunning()
{
    std::lock_guard guard(m_helperLock);
    return m_child && !m_child->HasExited();
}

// The process id remains after the helper has exited, until it is replaced or Shutdown runs; 0
// means that there is none.
int CImpressShow::GetHelperPid()
{
    std::lock_guard guard(m_helperLock);
    return m_child ? m_child->GetPid() : 0;
}
