// A presentation's own slide show, run by LibreOffice Impress: one office process for the
// program's life, started on the first show and again after it died, driven over UNO by
// a small helper program beside this one ("impress-show.py", on python3-uno) that
// speaks one line per command on its standard input and output. The office listens on a
// private pipe with a random name, runs on a profile of the program's own in its private
// temporary folder, opens each presentation read-only and changes only its copy in
// memory (hidden slides, the copy of the last slide that marks the show's end).
#pragma once

#include <wx/string.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

class CPipedChild;

// Where a show stands: the slide (from 1), the builds of that slide already run and
// their number, and the show's slide count, which includes the copy after the last
// slide (reaching it is the show's end).
struct ImpressShowState {
    int slide = 0;
    int clicks = 0;
    int clickCount = 0;
    int count = 0;
};

struct ImpressShowRequest {
    wxString path;
    int start = 0;                    // the slide index (from 0) the show starts on
    std::vector<int> hidden;          // one entry per slide, not 0 for a slide passed over
    std::vector<int> displays;        // the office's display numbers to try, likeliest first
    int x = 0, y = 0, width = 0, height = 0;   // the output display, screen coordinates
    bool mouse = false;               // the pointer shows over the show
};

struct ImpressShowOpened {
    bool ok = false;
    bool cancelled = false;           // stopped or replaced before it opened
    wxString error;                   // why it did not open
    ImpressShowState state;
    unsigned long window = 0;         // the show's X window
    bool loop = false;                // the presentation loops until stopped
};

// Why a show cannot run here (no Impress, an Impress without windows, no helper or no
// Python); empty when it can. python3-uno missing is told by the first open.
wxString WhyImpressShowUnavailable();

// The office profile the show uses in slot `slot` (one per program running a show at a
// time), in the private temporary folder; empty when there is none.
std::filesystem::path ImpressShowProfileFolder(int slot);

// Parsed lines of the helper (exposed for the tests).
bool ParseImpressShowState(const std::string& reply, ImpressShowState& state, unsigned long* window = nullptr,
                           bool* loop = nullptr);
wxString DecodeImpressShowText(const std::string& text);

class CImpressShow {
public:
    enum class Event { Slide, End, Stopped, Died };
    // Called on the helper's reader thread.
    using EventHandler = std::function<void(Event event, int slide)>;
    using OpenDone = std::function<void(const ImpressShowOpened& opened)>;

    CImpressShow();
    ~CImpressShow();
    CImpressShow(const CImpressShow&) = delete;
    CImpressShow& operator=(const CImpressShow&) = delete;

    // The program's one show.
    static CImpressShow& Get();

    void SetEventHandler(EventHandler handler);
    // Starts the office when needed and opens the show, on a thread of its own; done runs
    // there. A request made while another opens replaces it once that one is done.
    void OpenAsync(ImpressShowRequest request, OpenDone done);
    bool IsOpening() const { return m_opening; }
    // The show's steps (a build first, then a slide), and where it stands after them;
    // false when no show answers within a few seconds.
    bool Next(ImpressShowState& state);
    bool Previous(ImpressShowState& state);
    bool GoTo(int index, ImpressShowState& state);
    bool GetState(ImpressShowState& state);
    bool SetMouseVisible(bool visible);
    // Ends the show and a pending open, without waiting.
    void Stop();
    // Ends the office and the helper (the program closes, or a test is done).
    void Shutdown();
    // Makes the office profile of the show in the background (at start-up), so the first
    // show does not pay for it.
    void PrepareInBackground();
    // The office process runs (tests).
    bool IsRunning();
    // Stops the office the helper runs, as a crash would (tests).
    int GetHelperPid();

    // The helper program and the profile folder (tests point them elsewhere); empty for
    // the defaults (beside the program; the private temporary folder).
    void SetHelperProgram(const std::string& path);

private:
    struct Pending;
    bool EnsureHelper(std::string& error);
    bool ReserveProfile(std::string& error);
    void ReadLoop(std::shared_ptr<CPipedChild> child);
    bool Request(const std::string& line, int timeoutMs, std::string& reply);
    bool StepRequest(const std::string& line, ImpressShowState& state);
    void OpenLoop();
    void FinishOpener();

    std::mutex m_helperLock;   // the helper's start and stop
    std::shared_ptr<CPipedChild> m_child;
    std::thread m_reader;
    std::mutex m_writeLock;    // a request's line and its place in the replies go together
    std::deque<std::shared_ptr<Pending>> m_pending;
    std::mutex m_handlerLock;
    EventHandler m_handler;

    std::mutex m_openLock;
    std::optional<std::pair<ImpressShowRequest, OpenDone>> m_queued;
    std::thread m_opener;
    std::atomic<bool> m_opening{false};
    std::atomic<unsigned> m_generation{0};
    std::atomic<bool> m_shown{false};   // a show is open in the helper

    std::string m_helperProgram;
    std::mutex m_prepareLock;  // the profile and its preparation
    std::string m_profile;
    int m_profileLock = -1;
    std::thread m_preparer;
    std::atomic<bool> m_shuttingDown{false};
};
