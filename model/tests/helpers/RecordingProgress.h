// A status progress that notes what it is told, installed while it lives.
#pragma once

#include "model/StatusProgress.h"

#include <string>
#include <utility>
#include <vector>

class RecordingProgress : public IStatusProgress {
public:
    RecordingProgress() : m_previous(SetStatusProgress(this)) {}
    ~RecordingProgress() override { SetStatusProgress(m_previous); }
    void Begin(int lower, int upper, const wxString& title) override
    {
        events.push_back(wxString::Format("Begin %d %d %s", lower, upper, title).ToStdString());
    }
    void Step(int position) override { events.push_back("Step " + std::to_string(position)); }
    void End() override { events.push_back("End"); }
    // The events since the last call.
    std::vector<std::string> Take() { return std::exchange(events, {}); }

    std::vector<std::string> events;

private:
    IStatusProgress* m_previous;
};

// What one run over `count` entries with `steps` steps reports.
inline std::vector<std::string> ProgressRun(const char* title, int count, int steps)
{
    std::vector<std::string> out = {std::string("Begin 0 ") + std::to_string(count - 1) + " " + title};
    for (int i = 0; i < steps; ++i)
        out.push_back("Step " + std::to_string(i));
    out.push_back("End");
    return out;
}
