/*
 * Keeps one program-wide progress pointer and lets a scope object drive it through Begin, Step and
 * End.
 */
#include "model/StatusProgress.h"

namespace {
IStatusProgress* g_progress = nullptr;
} // namespace

IStatusProgress* SetStatusProgress(IStatusProgress* progress)
{
    IStatusProgress* previous = g_progress;
    g_progress = progress;
    return previous;
}

IStatusProgress* GetStatusProgress()
{
    return g_progress;
}

CStatusProgressScope::CStatusProgressScope(int lower, int upper, const wxString& title, bool open)
{
    if (open && g_progress) {
        // The scope keeps its own pointer, so End reaches the object that got Begin even if
        // SetStatusProgress installs another meanwhile.
        m_progress = g_progress;
        m_progress->Begin(lower, upper, title);
    }
}

CStatusProgressScope::~CStatusProgressScope()
{
    if (m_progress)
        m_progress->End();
}

void CStatusProgressScope::Step(int position)
{
    if (m_progress)
        m_progress->Step(position);
}
