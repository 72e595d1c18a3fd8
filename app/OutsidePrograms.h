// The outside programs the program works with: the applications the desktop offers for
// a kind of file, the default presentation, word-processor and PDF programs, the check
// of a stored editor entry, and the word processor that turns documents into rich text.
//
// An editor entry is "command<TAB>display name"; the command may hold "%1" where the
// file goes.
#pragma once

#include <wx/string.h>

#include <string>
#include <vector>

// The text before the first tab; the whole entry when there is none.
wxString GetEditorCommand(const wxString& entry);

// Empties an entry whose program is not there (a path that is no file, or a bare name
// not on the search path). An empty entry stays empty.
void ValidateEditorPath(wxString& entry);

// The editor entries of the applications for files with this extension (without the
// dot): the recommended ones, the one used last first, then the others; each once, this
// program never.
void GetOpenWithList(const wxString& extension, std::vector<wxString>& list);

// The desktop's default application for presentations, word-processor documents and PDF
// files, as an editor entry; empty when the desktop has none.
wxString GetDefaultSlideshowEditor();
wxString GetDefaultTextEditor();
wxString GetDefaultPdfEditor();

// The word processor: LibreOffice, found as "soffice" on the search path.
// Sets the program-wide flag from the search path and returns it.
bool DetectWordAutomation();
bool IsWordProcessorAvailable();
void SetWordProcessorAvailable(bool available);

// Converts a word-processor document into rich text for the text control: LibreOffice
// runs headless from an argument vector with a profile folder of its own (so a running
// office is neither used nor disturbed), and is stopped after timeoutMs. False when the
// word processor is missing, the file cannot be read, or the conversion fails.
bool OpenFileInWord(const wxString& path, std::string& rtf, int timeoutMs = 60000);
