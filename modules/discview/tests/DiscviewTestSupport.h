// The test disc, the component loaded by its ProgID, and a host that records what the
// component hands it (pictures and events).
#pragma once

#include "modules/discview/DiscviewInterfaces.h"

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

extern char** environ;

namespace discviewtest {

inline bool RunProgram(std::vector<std::string> args)
{
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return false;
    int status = 0;
    return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The generated disc (made once per build folder): its VIDEO_TS folder.
inline std::string DiscFolder()
{
    static const bool made = RunProgram({"sh", DVD_FIXTURE_SCRIPT, DVD_FIXTURE_DIR});
    return made ? std::string(DVD_FIXTURE_DIR) + "/VIDEO_TS" : std::string();
}

struct Notice {
    LONG code;
    LONG param;
};

// Records pictures and events; a test waits for what it expects.
class RecordingHost final : public IRenderTarget, public IDiscviewNotify {
public:
    HRESULT QueryInterface(REFIID iid, void** ppv) override
    {
        if (iid == IID_IUnknown || iid == IID_IDiscviewNotify) {
            *ppv = static_cast<IDiscviewNotify*>(this);
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return 2; }
    ULONG Release() override { return 1; } // lives on the test's stack

    void GetRenderSize(LONG* width, LONG* height) override
    {
        *width = 352;
        *height = 288;
    }
    std::mutex* GetDrawingLock() override { return nullptr; }
    void PresentFrame(std::shared_ptr<const CVideoFrame> frame) override
    {
        std::lock_guard lock(m_lock);
        m_frame = std::move(frame);
        ++frames;
        m_changed.notify_all();
    }
    void OnDvdNotify(LONG param1, LONG code) override
    {
        if (onNotify)
            onNotify(code);
        std::lock_guard lock(m_lock);
        notices.push_back({code, param1});
        m_changed.notify_all();
    }

    // Waits until pred holds (checked under the lock); false after the timeout.
    bool WaitFor(const std::function<bool()>& pred, std::chrono::milliseconds timeout = std::chrono::seconds(10))
    {
        std::unique_lock lock(m_lock);
        return m_changed.wait_for(lock, timeout, pred);
    }
    // Index of the first notice at or after from with that code (and parameter, when
    // not -1); -1 when none.
    int Find(LONG code, LONG param = -1, size_t from = 0)
    {
        std::lock_guard lock(m_lock);
        return FindLocked(code, param, from);
    }
    int FindLocked(LONG code, LONG param, size_t from) const
    {
        for (size_t i = from; i < notices.size(); ++i)
            if (notices[i].code == code && (param == -1 || notices[i].param == param))
                return int(i);
        return -1;
    }
    bool WaitForNotice(LONG code, LONG param = -1, size_t from = 0,
                       std::chrono::milliseconds timeout = std::chrono::seconds(10))
    {
        return WaitFor([&] { return FindLocked(code, param, from) >= 0; }, timeout);
    }
    size_t Count()
    {
        std::lock_guard lock(m_lock);
        return notices.size();
    }
    // Width of the latest picture (0 before one).
    int FrameWidth()
    {
        std::lock_guard lock(m_lock);
        return m_frame ? m_frame->width : 0;
    }
    // The colour in the middle of the latest picture: 'r', 'g', 'b' or '?'.
    char CentreColour(int x = 176, int y = 60)
    {
        std::lock_guard lock(m_lock);
        if (!m_frame || !m_frame->HasPixels())
            return '?';
        x = x * m_frame->width / 352;
        y = y * m_frame->height / 288;
        const uint8_t* p = m_frame->Row(y) + size_t(x) * 4;
        if (p[0] > 150 && p[1] < 100 && p[2] < 100)
            return 'r';
        if (p[1] > 90 && p[0] < 80 && p[2] < 80)
            return 'g';
        if (p[2] > 150 && p[0] < 100 && p[1] < 100)
            return 'b';
        return '?';
    }
    bool WaitForColour(char colour, std::chrono::milliseconds timeout = std::chrono::seconds(10))
    {
        const auto until = std::chrono::steady_clock::now() + timeout;
        while (std::chrono::steady_clock::now() < until) {
            if (CentreColour() == colour)
                return true;
            std::unique_lock lock(m_lock);
            m_changed.wait_for(lock, std::chrono::milliseconds(20));
        }
        return false;
    }

    std::function<void(LONG code)> onNotify;
    std::vector<Notice> notices;
    uint64_t frames = 0;

private:
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::shared_ptr<const CVideoFrame> m_frame;
};

} // namespace discviewtest
