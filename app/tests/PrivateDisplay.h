// A virtual display of the test's own with a window manager on it (openbox), for the
// tests that look at the program as a user's desktop shows it: framed, placed and
// stacked by a manager, which the bare virtual display of the window tests is not.
#pragma once

#include "app/tests/ChildProcess.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

// Last: the X headers define short macros (None, Status, Bool).
#include "app/tests/ProgramWindows.h"

namespace testchild {

class PrivateDisplay {
public:
    PrivateDisplay()
    {
        m_server = Start({"-displayfd", "1", "-screen", "0", "1920x1080x24", "-nolisten", "tcp"}, Environment({}),
                         "/usr/bin/Xvfb");
        if (m_server.pid < 0)
            return;
        // The server writes its display number once it takes connections.
        std::string number;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (number.find('\n') == std::string::npos && std::chrono::steady_clock::now() < until) {
            pollfd fd{m_server.outFd, POLLIN, 0};
            if (poll(&fd, 1, 100) <= 0)
                continue;
            char buffer[32];
            const ssize_t n = read(m_server.outFd, buffer, sizeof buffer);
            if (n <= 0)
                break;
            number.append(buffer, size_t(n));
        }
        if (number.find('\n') == std::string::npos)
            return;
        m_name = ":" + number.substr(0, number.find('\n'));
        m_manager = Start({"--sm-disable"}, Environment({{"DISPLAY", m_name.c_str()}}), "/usr/bin/openbox");
        XScreen screen(m_name.c_str());
        for (int i = 0; i < 200 && screen && !m_managed; ++i) {
            m_managed = screen.HasWindowManager();
            if (!m_managed)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
    ~PrivateDisplay()
    {
        for (Child* child : {&m_manager, &m_server}) {
            if (child->pid <= 0)
                continue;
            kill(child->pid, SIGTERM);
            waitpid(child->pid, nullptr, 0);
            for (int fd : {child->outFd, child->errFd})
                if (fd >= 0)
                    close(fd);
        }
    }
    PrivateDisplay(const PrivateDisplay&) = delete;
    PrivateDisplay& operator=(const PrivateDisplay&) = delete;

    // The display's name once the window manager runs on it; empty when it could not.
    std::string Name() const { return m_managed ? m_name : std::string(); }

private:
    Child m_server;
    Child m_manager;
    std::string m_name;
    bool m_managed = false;
};

} // namespace testchild
