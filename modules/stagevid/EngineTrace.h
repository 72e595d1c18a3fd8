// Where the engine tells what it does: a host that wants the engine's steps and failures
// (the diagnostic tool's log and status box) installs a sink; without one the engine is
// silent, as it is inside the video control module.
#pragma once

#include <wx/string.h>

#include <functional>

// trace receives every step and failure, status the main ones as a short line for the
// user. Either may be empty; calling again replaces both.
void SetEngineTraceSink(std::function<void(const wxString&)> trace, std::function<void(const wxString&)> status);

// Hands a line to the installed sink (any thread).
void EngineTrace(const wxString& line);
void EngineStatus(const wxString& line);
