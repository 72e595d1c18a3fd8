// Collects the toolkit's warnings and critical messages ("Gtk-WARNING", "Gtk-CRITICAL")
// while it lives, so that a window test can require that opening a window raises none.
#pragma once

#include <glib.h>

#include <string>
#include <vector>

namespace testsupport {

class GtkWarnings {
public:
    GtkWarnings()
    {
        m_handler = g_log_set_handler("Gtk", GLogLevelFlags(G_LOG_LEVEL_WARNING | G_LOG_LEVEL_CRITICAL), &Collect, this);
    }
    ~GtkWarnings() { g_log_remove_handler("Gtk", m_handler); }
    GtkWarnings(const GtkWarnings&) = delete;
    GtkWarnings& operator=(const GtkWarnings&) = delete;

    const std::vector<std::string>& Messages() const { return m_messages; }
    // The messages one a line, for a test's failure text.
    std::string Text() const
    {
        std::string text;
        for (const std::string& message : m_messages)
            text += message + "\n";
        return text;
    }

private:
    static void Collect(const gchar*, GLogLevelFlags, const gchar* message, gpointer self)
    {
        static_cast<GtkWarnings*>(self)->m_messages.push_back(message ? message : "");
    }
    guint m_handler = 0;
    std::vector<std::string> m_messages;
};

} // namespace testsupport
