// Starting a configured outside program with a file, and the desktop's own handler for
// the file when that cannot be done. The program line comes from the settings: a program,
// optionally arguments with a placeholder ("%1"), optionally a tab and further text, with
// environment references. Programs are always started from an argument vector, never
// through a shell.
#pragma once

#include <wx/string.h>

#include <functional>
#include <vector>

// Replaces $NAME, ${NAME} and %NAME% (the form older settings hold) by the value of the
// environment variable. A reference to a variable that is not set stays as written.
wxString ExpandEnvironmentReferences(const wxString& line);

// The argument vector for a program line and a file, the program first; empty when the
// line names no program (empty, only a tab part, or it cannot be split). The line is
// expanded, cut at its last tab and split like a shell would split it (quotes and
// backslashes, but no expansion). With a file, the first "%" and the character after it
// are the placeholder: every occurrence of it in the arguments is replaced by the file,
// so that the file stays one argument whatever blanks it holds; without a placeholder
// the file is the only argument. Without a file there are no arguments.
std::vector<wxString> BuildProgramArguments(const wxString& programLine, const wxString& file);

// Starts a process from its argument vector (the first entry is the program's path);
// true when it started. Tests install their own so that nothing real is started.
using ProcessStarter = std::function<bool(const std::vector<wxString>& argv)>;
// Returns the starter it replaces; an empty starter restores the real one.
ProcessStarter SetProcessStarter(ProcessStarter starter);

// Starts the program of the line with the file. When the line names no program, its
// program is not an executable file (on the search path when it has no folder), or it
// cannot be started, the file goes to "xdg-open" once (the desktop has no "edit" verb of
// its own). Without a file, a line naming an existing document rather than a program
// sends that document to "xdg-open". True when a process was started.
bool ShellOpenWithProgram(const wxString& programLine, const wxString& file);
