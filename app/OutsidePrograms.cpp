/*
 * Asks the desktop which applications handle a kind of file, checks stored editor entries against
 * the disk and the search path, and turns documents into rich text through LibreOffice. Entries
 * made here come from DesktopApp::EditorEntry, and ValidateEditorPath tests only the command part
 * before the tab. The conversion depends on a program-wide flag that starts as false, so
 * DetectWordAutomation or SetWordProcessorAvailable has to run before OpenFileInWord can succeed.
 */
#include "app/OutsidePrograms.h"

#include "base/GlobalHelpers.h"
#include "platform/ChildProcess.h"
#include "platform/DesktopApps.h"
#include "platform/OfficeConverter.h"

#include <wx/filename.h>
#include <wx/utils.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// Atomic, so that one thread may set the flag while another reads it.
std::atomic<bool> g_wordAvailable{false};

wxString FindProgramOnPath(const wxString& program)
{
    wxPathList path;
    path.AddEnvList("PATH");
    return path.FindAbsoluteValidPath(program);
}

// The first content type of the list for which the desktop names a default program.
wxString DefaultEditorFor(std::initializer_list<const char*> contentTypes)
{
    // The order of the list is the preference: later types are asked only when the earlier ones
    // have no default program.
    for (const char* type : contentTypes) {
        DesktopApp app;
        if (GetDefaultAppForContentType(type, app))
            return app.EditorEntry();
    }
    return wxString();
}

} // namespace

wxString GetEditorCommand(const wxString& entry)
{
    const size_t tab = entry.find('\t');
    return tab == wxString::npos ? entry : entry.Left(tab);
}

void ValidateEditorPath(wxString& entry)
{
    if (entry.empty())
        return;
    // The program-wide split of command lines: an unquoted folder with blanks still names
    // its program.
    wxString program, arguments;
    SplitCommandLine(GetEditorCommand(entry), program, arguments);
    bool present = false;
    if (program.empty())
        present = false;
    else if (wxFileName(program).IsAbsolute())
        present = wxFileName::FileExists(program);
    else
        present = !FindProgramOnPath(program).empty();   // a bare name is looked up on the path
    if (!present)
        entry.clear();
}

void GetOpenWithList(const wxString& extension, std::vector<wxString>& list)
{
    list.clear();
    for (const DesktopApp& app : ListAppsForExtension(extension))
        list.push_back(app.EditorEntry());
}

wxString GetDefaultSlideshowEditor()
{
    return DefaultEditorFor({"application/vnd.openxmlformats-officedocument.presentationml.presentation",
                             "application/vnd.ms-powerpoint", "application/vnd.oasis.opendocument.presentation"});
}

wxString GetDefaultTextEditor()
{
    return DefaultEditorFor({"application/vnd.openxmlformats-officedocument.wordprocessingml.document",
                             "application/msword", "application/vnd.oasis.opendocument.text"});
}

wxString GetDefaultPdfEditor()
{
    return DefaultEditorFor({"application/pdf"});
}

bool DetectWordAutomation()
{
    const bool available = !FindProgramOnPath("soffice").empty();
    SetWordProcessorAvailable(available);
    return available;
}

bool IsWordProcessorAvailable()
{
    return g_wordAvailable;
}

void SetWordProcessorAvailable(bool available)
{
    g_wordAvailable = available;
}

bool OpenFileInWord(const wxString& path, std::string& rtf, int timeoutMs)
{
    rtf.clear();
    if (!IsWordProcessorAvailable())
        return false;
    // The flag says only that the program was found earlier and holds no path, so the search is
    // repeated and may fail now.
    const wxString office = FindProgramOnPath("soffice");
    if (office.empty())
        return false;
    const fs::path document(path.utf8_string());
    {
        // Opening the file first avoids starting the office program for a document that cannot be
        // read.
        std::ifstream probe(document, std::ios::binary);
        if (!probe)
            return false;   // missing or unreadable
    }
    CScratchFolder temp("word");
    if (temp.Path().empty())
        return false;
    const fs::path outFolder = temp.Path() / "out";
    std::error_code error;
    fs::create_directories(outFolder, error);
    // The absolute path names the same document whatever working folder the child process has.
    if (ConvertWithOffice(office.utf8_string(), fs::absolute(document, error), "rtf", outFolder, {}, timeoutMs) !=
        OfficeResult::Done)
        return false;
    // concat adds to the stem, where replace_extension would cut it again: "notes.v2.docx" has the
    // stem "notes.v2" and is looked for as "notes.v2.rtf", not "notes.rtf".
    const fs::path result = outFolder / document.stem().concat(".rtf");
    std::ifstream in(result, std::ios::binary);
    if (!in)
        return false;
    std::stringstream bytes;
    bytes << in.rdbuf();
    rtf = bytes.str();
    // An empty output file counts as a failed conversion.
    return !rtf.empty();
}
