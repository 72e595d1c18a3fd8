// The screen copy: while enabled, every 100 ms it copies what the live output shows
// (the presenter's last composed frame) under the drawing lock and hands the copy to its
// target as an EVT_SCREEN_COPY event, so the stage display and the previews follow what
// really plays. While disabled it waits on a condition variable and costs nothing.
#pragma once

#include "media/RgbaPicture.h"

#include <wx/event.h>

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

// Payload: std::shared_ptr<const CRgbaPicture>, the copy.
wxDECLARE_EVENT(EVT_SCREEN_COPY, wxThreadEvent);

struct ScreenCopyArea {
    int left = 0, top = 0, right = 0, bottom = 0;   // empty: the whole frame
    bool IsEmpty() const { return right <= left || bottom <= top; }
};

class CScreenCopyThread {
public:
    // Copies the frame the target shows; called on the copy thread under the drawing lock.
    using FrameSource = std::function<CRgbaPicture()>;

    CScreenCopyThread() = default;
    ~CScreenCopyThread();
    CScreenCopyThread(const CScreenCopyThread&) = delete;
    CScreenCopyThread& operator=(const CScreenCopyThread&) = delete;

    // Starts the thread, disabled; true when it runs.
    bool Start();
    // Ends the thread (program exit).
    void Quit();
    bool IsStarted() const { return m_thread.joinable(); }

    // Waits for a pass in progress, so no pass mixes an old target with a new area; a
    // null target stops the copies (the window is going).
    void SetTarget(wxEvtHandler* target, std::mutex* drawingLock, FrameSource source, ScreenCopyArea area = {});
    wxEvtHandler* GetTarget()
    {
        std::lock_guard pass(m_passMutex);
        return m_target;
    }
    void Enable();
    // Clears the flag only: the thread parks after its current pass.
    void Disable();
    // Returns once a copy in progress has ended; after Disable no other begins.
    void WaitForPass();
    bool IsEnabled() const;
    uint64_t GetCopyCount() const;

private:
    void Run();

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    bool m_enabled = false;
    bool m_quit = false;
    uint64_t m_copies = 0;

    std::mutex m_passMutex; // held for a whole pass; SetTarget waits on it
    wxEvtHandler* m_target = nullptr;
    std::mutex* m_drawingLock = nullptr;
    FrameSource m_source;
    ScreenCopyArea m_area;

    std::thread m_thread;
};

// The one screen copy of the program.
CScreenCopyThread& GetScreenCopyThread();
