// Another program holding data on the system clipboard (xclip, until this ends), for
// tests of what the program knows of a clipboard it does not own.
#pragma once

#include <glib.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>

extern char** environ;

namespace testsupport {

class CClipboardHolder {
public:
    CClipboardHolder(const char* target, const std::string& data)
    {
        int input[2];
        if (pipe(input) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, input[0], 0);
        posix_spawn_file_actions_addclose(&actions, input[1]);
        const char* argv[] = {"xclip", "-quiet", "-selection", "clipboard", "-t", target, nullptr};
        if (posix_spawnp(&m_pid, "xclip", &actions, nullptr, const_cast<char**>(argv), environ) != 0)
            m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(input[0]);
        m_written = m_pid > 0 && write(input[1], data.data(), data.size()) == ssize_t(data.size());
        close(input[1]);
    }
    ~CClipboardHolder()
    {
        if (m_pid > 0) {
            kill(m_pid, SIGTERM);
            waitpid(m_pid, nullptr, 0);
        }
    }
    CClipboardHolder(const CClipboardHolder&) = delete;
    CClipboardHolder& operator=(const CClipboardHolder&) = delete;

    bool Started() const { return m_written; }

private:
    pid_t m_pid = -1;
    bool m_written = false;
};

// Whether the toolkit's loop ran while the action did: an idle callback got its turn.
inline bool LoopRanDuring(const std::function<void()>& action)
{
    bool ran = false;
    const guint source = g_idle_add(
        [](gpointer flag) -> gboolean {
            *static_cast<bool*>(flag) = true;
            return G_SOURCE_REMOVE;
        },
        &ran);
    action();
    if (!ran)
        g_source_remove(source);
    return ran;
}

} // namespace testsupport
