// The help book: a zip (".htb") holding an HTML help project with its contents, index
// and pages. The project's [MAP] section names the context numbers ("#define IDH_X 17")
// and its [ALIAS] section gives each name its page ("IDH_X=settings-files.htm"), as help
// authors write them; the help window itself finds pages by name, so the program looks
// the context up here first.
#pragma once

#include <wx/string.h>

class wxInputStream;

#include <cstdint>
#include <map>
#include <optional>

struct HelpBookProject {
    wxString title;
    wxString defaultTopic;
    wxString contentsFile;
    wxString indexFile;
    // Context number → page, for every name of [MAP] that [ALIAS] gives a page.
    std::map<uint32_t, wxString> topics;

    // The page of a context: the default page for 0, nothing for a context the book does
    // not know.
    std::optional<wxString> PageOf(uint32_t context) const;
};

// Reads a project file's text (UTF-8). Section and option names are read without regard
// to case; lines of other sections are skipped.
HelpBookProject ParseHelpProject(const wxString& text);

// The project inside a book (the first ".hhp" at the top of the zip); nothing when the
// book cannot be read.
std::optional<HelpBookProject> ReadHelpBookProject(const wxString& bookPath);
// One file of a book as text (UTF-8); nothing when it is missing.
std::optional<wxString> ReadHelpBookFile(const wxString& bookPath, const wxString& name);
// The rest of a stream as the books' text: UTF-8, or Latin-1 where it is not UTF-8.
wxString ReadHelpBookText(wxInputStream& stream);
