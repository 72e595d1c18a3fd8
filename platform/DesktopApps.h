// The desktop's registry of applications (desktop entries and the user's mimeapps.list),
// read through GIO: which programs open a kind of file, which one is the default, and
// the program line each of them is started with.
#pragma once

#include <wx/string.h>

#include <vector>

// One application as the program offers it.
struct DesktopApp {
    wxString id;            // desktop id, "org.gnome.eog.desktop"; empty for a bare program
    wxString name;          // the entry's Name
    wxString command;       // its command with every file field code written as "%1"
    wxString iconName;      // a theme icon name or an icon file's path; may be empty
    wxString executable;    // the program's full path, found on the search path

    // "command<TAB>name": the form in which the settings keep an outside program.
    wxString EditorEntry() const { return name.empty() ? command : command + "\t" + name; }
};

// The content type that the desktop gives files with this extension (without the dot),
// "image/png" for "png"; empty when the extension is empty or the type is unknown.
wxString ContentTypeForExtension(const wxString& extension);

// The applications for files with this extension: the recommended ones first, the one
// used last at the head, then every other one that opens the type. Each application
// comes once (by desktop id). Left out: entries without a command, entries whose program
// is not installed, and entries of this program (desktop id or program file name
// holding "cantivo" in any case).
std::vector<DesktopApp> ListAppsForExtension(const wxString& extension);

// The desktop's default application for a content type; false when there is none (or it
// is not installed, or it is this program).
bool GetDefaultAppForContentType(const wxString& contentType, DesktopApp& app);

// The editor entry of a desktop id ("eog.desktop") or of a program (a path or a bare
// name): the command and the Name of the entry; for a program without any entry that
// runs it, the bare program. Empty when the id is unknown or the program is missing.
wxString GetApplicationCommand(const wxString& desktopIdOrProgram);

// Turns an Exec line into the program's own form: %f %F %u %U become "%1" (the first
// one only; the file is handed over once), %i %c %k and the deprecated codes go, "%%"
// becomes "%".
wxString DesktopExecToCommand(const wxString& exec);

// True when the text names this program (its desktop id or file name).
bool IsOwnProgramName(const wxString& text);
