/*
 * Keeps two process-wide callbacks, replaced as a pair under one mutex, and passes lines to them,
 * dropping a line whose callback is empty.
 */
#include "modules/stagevid/EngineTrace.h"

#include <mutex>

namespace {

std::mutex g_sinkLock;
std::function<void(const wxString&)> g_trace;
std::function<void(const wxString&)> g_status;

} // namespace

void SetEngineTraceSink(std::function<void(const wxString&)> trace, std::function<void(const wxString&)> status)
{
    std::lock_guard lock(g_sinkLock);
    g_trace = std::move(trace);
    g_status = std::move(status);
}

void EngineTrace(const wxString& line)
{
    std::function<void(const wxString&)> sink;
    {
        // Copied under the lock but called outside it, so a sink may trace or replace the sinks
        // without deadlock.
        std::lock_guard lock(g_sinkLock);
        sink = g_trace;
    }
    if (sink)
        sink(line);
}

void EngineStatus(const wxString& line)
{
    std::function<void(const wxString&)> sink;
    {
        std::lock_guard lock(g_sinkLock);
        sink = g_status;
    }
    if (sink)
        sink(line);
}
