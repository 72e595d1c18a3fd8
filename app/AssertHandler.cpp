/*
 * Sends the toolkit's failed checks either to a log line or to the toolkit's own handler; the
 * stream is stored before the handler is switched, so the first failure already finds it.
 */
#include "app/AssertHandler.h"

#include <wx/debug.h>
#include <wx/string.h>

namespace {
// Borrowed and not closed here: the caller keeps it open while the handler is installed.
std::FILE* g_assertLog = nullptr;

void LogAssertFailure(const wxString& file, int line, const wxString& function, const wxString& condition,
                      const wxString& message)
{
    std::FILE* log = g_assertLog ? g_assertLog : stderr;
    std::fprintf(log, "cantivo: internal check failed at %s:%d in %s: %s%s%s\n",
                 static_cast<const char*>(file.utf8_str()), line, static_cast<const char*>(function.utf8_str()),
                 static_cast<const char*>(condition.utf8_str()), message.empty() ? "" : " - ",
                 static_cast<const char*>(message.utf8_str()));
    // Flushed at once, so the line survives a crash right after it.
    std::fflush(log);
}
} // namespace

AssertHandling DefaultAssertHandling()
{
#ifdef NDEBUG
    return AssertHandling::Log;
#else
    return AssertHandling::ShowBox;
#endif
}

void InstallAssertHandler(AssertHandling handling, std::FILE* log)
{
    g_assertLog = log;
    if (handling == AssertHandling::Log)
        wxSetAssertHandler(LogAssertFailure);
    else
        wxSetDefaultAssertHandler();
}
