// The program's status progress as the model uses it: a gauge with a title over a
// range, moved step by step while a long run goes on, then closed. The window layer
// installs the one in its status bar; with none installed the calls do nothing.
#pragma once

#include <wx/string.h>

class IStatusProgress {
public:
    virtual ~IStatusProgress() = default;
    virtual void Begin(int lower, int upper, const wxString& title) = 0;
    virtual void Step(int position) = 0;
    virtual void End() = 0;
};

// Installs the status progress (null: none); returns the one it replaces.
IStatusProgress* SetStatusProgress(IStatusProgress* progress);
IStatusProgress* GetStatusProgress();

// One run under the status progress: opened by the constructor when `open` is set,
// closed when the scope ends, also when the run breaks off with an exception.
class CStatusProgressScope {
public:
    CStatusProgressScope(int lower, int upper, const wxString& title, bool open = true);
    ~CStatusProgressScope();
    CStatusProgressScope(const CStatusProgressScope&) = delete;
    CStatusProgressScope& operator=(const CStatusProgressScope&) = delete;

    void Step(int position);

private:
    IStatusProgress* m_progress = nullptr;
};
