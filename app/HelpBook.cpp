/*
 * Turns a numeric help context into a page name and fetches texts from the zip that holds the
 * book. ReadHelpBookProject finds the project file in the zip, reads it through ReadWhole and
 * hands the text to ParseHelpProject, whose result answers PageOf. ReadHelpBookFile takes the same
 * path for a single named file, without the parsing. A file that is missing or cannot be opened
 * comes back as an empty optional, with no further reason given.
 */
#include "app/HelpBook.h"

#include <wx/filename.h>
#include <wx/filesys.h>
#include <wx/fs_arc.h>
#include <wx/stream.h>
#include <wx/tokenzr.h>

#include <memory>
#include <string>

// Context 0 never reaches the map, so a name that [MAP] gives the number 0 still leads to the
// default page.
std::optional<wxString> HelpBookProject::PageOf(uint32_t context) const
{
    if (context == 0)
        return defaultTopic.empty() ? std::nullopt : std::optional<wxString>(defaultTopic);
    const auto it = topics.find(context);
    return it == topics.end() ? std::nullopt : std::optional<wxString>(it->second);
}

namespace {
// "0x20080" or "17"; nothing for anything else.
std::optional<uint32_t> ParseNumber(const wxString& text)
{
    unsigned long value = 0;
    const bool hex = text.Lower().StartsWith("0x");
    // "0x20080" loses its prefix and gives 131200. The upper limit matters where unsigned long has
    // 64 bits: without it the cast would cut a larger number down to some other context.
    if (!(hex ? text.Mid(2).ToULong(&value, 16) : text.ToULong(&value, 10)) || value > 0xFFFFFFFFUL)
        return std::nullopt;
    return static_cast<uint32_t>(value);
}
} // namespace

HelpBookProject ParseHelpProject(const wxString& text)
{
    HelpBookProject project;
    std::map<wxString, uint32_t> numbers;
    std::map<wxString, wxString> pages;
    wxString section;
    wxStringTokenizer lines(text, "\r\n", wxTOKEN_STRTOK);
    while (lines.HasMoreTokens()) {
        wxString line = lines.GetNextToken();
        line.Trim(true).Trim(false);
        if (line.empty() || line.StartsWith(";"))
            continue;
        if (line.StartsWith("[") && line.EndsWith("]")) {
            section = line.Mid(1, line.length() - 2).Upper();
            continue;
        }
        if (section == "OPTIONS") {
            const wxString key = line.BeforeFirst('=').Trim().Lower();
            const wxString value = line.AfterFirst('=').Trim(false);
            if (key == "title")
                project.title = value;
            else if (key == "default topic")
                project.defaultTopic = value;
            else if (key == "contents file")
                project.contentsFile = value;
            else if (key == "index file")
                project.indexFile = value;
        } else if (section == "MAP") {
            wxStringTokenizer words(line, " \t", wxTOKEN_STRTOK);
            // CountTokens does not consume anything, so the three reads still start at the first
            // word. A line with a fourth word, such as a trailing comment, is passed over.
            if (words.CountTokens() != 3 || words.GetNextToken() != "#define")
                continue;
            const wxString name = words.GetNextToken();
            if (const std::optional<uint32_t> number = ParseNumber(words.GetNextToken()))
                numbers[name] = *number;
        } else if (section == "ALIAS") {
            const wxString name = line.BeforeFirst('=').Trim();
            const wxString page = line.AfterFirst('=').Trim(false);
            if (!name.empty() && !page.empty())
                pages[name] = page;
        }
    }
    // The join waits until every line is read, so [ALIAS] may stand before [MAP]. If two names
    // share a number, the one later in the map's sort order sets the page.
    for (const auto& [name, number] : numbers)
        if (const auto page = pages.find(name); page != pages.end())
            project.topics[number] = page->second;
    return project;
}

namespace {
wxString BookLocation(const wxString& bookPath)
{
    // Zip members are reached through the toolkit's virtual file system.
    if (!wxFileSystem::HasHandlerForPath("book.htb#zip:a"))
        wxFileSystem::AddHandler(new wxArchiveFSHandler);
    return wxFileSystem::FileNameToURL(wxFileName(bookPath)) + "#zip:";
}

std::optional<wxString> ReadWhole(wxFileSystem& files, const wxString& location)
{
    std::unique_ptr<wxFSFile> file(files.OpenFile(location));
    if (!file || !file->GetStream())
        return std::nullopt;
    return ReadHelpBookText(*file->GetStream());
}
} // namespace

wxString ReadHelpBookText(wxInputStream& stream)
{
    std::string bytes;
    char buffer[16384];
    while (!stream.Eof()) {
        stream.Read(buffer, sizeof buffer);
        if (stream.LastRead() == 0)
            break;
        bytes.append(buffer, stream.LastRead());
    }
    const wxString text = wxString::FromUTF8(bytes.data(), bytes.size());
    // FromUTF8 gives an empty string for invalid bytes, so an empty text from a non-empty buffer
    // means the bytes are not UTF-8. A lone byte 0xE9 then comes back as "é".
    return text.empty() && !bytes.empty() ? wxString(bytes.data(), wxConvISO8859_1, bytes.size()) : text;
}

std::optional<HelpBookProject> ReadHelpBookProject(const wxString& bookPath)
{
    if (!wxFileName::FileExists(bookPath))
        return std::nullopt;
    wxFileSystem files;
    const wxString project = files.FindFirst(BookLocation(bookPath) + "*.hhp", wxFILE);
    if (project.empty())
        return std::nullopt;
    const std::optional<wxString> text = ReadWhole(files, project);
    if (!text)
        return std::nullopt;
    return ParseHelpProject(*text);
}

std::optional<wxString> ReadHelpBookFile(const wxString& bookPath, const wxString& name)
{
    if (!wxFileName::FileExists(bookPath))
        return std::nullopt;
    wxFileSystem files;
    return ReadWhole(files, BookLocation(bookPath) + name);
}
