/*
 * Moves text between other programs' files and the editor: office formats go through files in a
 * scratch folder, PDF text comes straight from memory. Both office directions take the same path:
 * pick a format from the file type, write the input under a fixed name, convert it into an "out"
 * subfolder, and read the result back by the name its stem and extension imply. A failing step
 * ends the function with false, and an export writes the user's file only as its last step.
 */
#include "editor/DocumentFormats.h"

#include "editor/TextControl.h"
#include "editor/TextDocument.h"
#include "platform/AtomicFile.h"
#include "platform/ChildProcess.h"
#include "platform/OfficeConverter.h"
#include "platform/PdfReader.h"

#include <filesystem>
#include <memory>
#include <vector>

namespace fs = std::filesystem;

namespace {

constexpr int kOfficeTimeoutMs = 120000;

// Converts source into outFolder; the result is "<source stem>.<extension of convertTo>".
bool RunOffice(const fs::path& source, const std::string& convertTo, const std::string& inFilter,
               const fs::path& outFolder)
{
    // Every outcome but Done becomes a plain false, so callers cannot tell a timeout from a failed
    // conversion.
    return ConvertWithOffice(FindProgramOnSearchPath("soffice"), source, convertTo, outFolder, {}, kOfficeTimeoutMs,
                             inFilter) == OfficeResult::Done;
}

bool ReadFileBytes(const fs::path& path, std::string& bytes)
{
    // An empty file counts as a failure, so a conversion that reports success but leaves nothing
    // behind is not accepted.
    return ReadWholeFile(wxString::FromUTF8(path.string()), bytes) && !bytes.empty();
}

} // namespace

bool ConvertDocumentToRtf(const wxString& path, int fileType, std::string& rtf)
{
    // Cleared before the first return, so no earlier content survives a failure.
    rtf.clear();
    const char* extension = fileType == FileTypeHtml ? "html" : fileType == FileTypeXml ? "xml" : fileType == FileTypeWordDocument ? "doc" : nullptr;
    if (!extension)
        return false;
    std::string bytes;
    if (!ReadWholeFile(path, bytes))
        return false;
    CScratchFolder scratch("document");
    if (scratch.Path().empty())
        return false;
    // A copy under a name of ours: the user's file name never reaches the command line.
    const fs::path source = scratch.Path() / (std::string("document.") + extension);
    if (!WriteFileAtomically(wxString::FromUTF8(source.string()), bytes))
        return false;
    // HTML opens as a word-processor document, so that it can be saved as rich text.
    const std::string inFilter = fileType == FileTypeHtml ? "HTML (StarWriter)" : "";
    const fs::path out = scratch.Path() / "out";
    std::error_code error;
    // This overload reports through error instead of throwing; success is judged by whether the
    // result can be read from the folder afterwards.
    fs::create_directories(out, error);
    if (!RunOffice(source, "rtf", inFilter, out))
        return false;
    return ReadFileBytes(out / "document.rtf", rtf);
}

// In each target the part before the colon is the extension of the output and the part after it
// names the export filter. An unknown type is turned away before anything is written.
bool ConvertRtfToDocument(const std::string& rtf, const wxString& path, int fileType)
{
    // XML is the word processor's XML document, which the loading converts back.
    const char* target = fileType == FileTypeHtml ? "html:HTML (StarWriter)"
                         : fileType == FileTypeWordDocument ? "doc:MS Word 97"
                         : fileType == FileTypeXml ? "xml:MS Word 2003 XML" : nullptr;
    if (!target)
        return false;
    CScratchFolder scratch("document");
    if (scratch.Path().empty())
        return false;
    const fs::path source = scratch.Path() / "document.rtf";
    if (!WriteFileAtomically(wxString::FromUTF8(source.string()), rtf))
        return false;
    const fs::path out = scratch.Path() / "out";
    std::error_code error;
    fs::create_directories(out, error);
    if (!RunOffice(source, target, "", out))
        return false;
    std::string bytes;
    // These names must match the extensions in target. The last branch can only be the
    // word-processor type, as other types have already returned.
    const char* produced = fileType == FileTypeHtml ? "document.html"
                           : fileType == FileTypeXml ? "document.xml" : "document.doc";
    if (!ReadFileBytes(out / produced, bytes))
        return false;
    // The whole result is in memory by now, so a failed conversion leaves an existing file at path
    // untouched.
    return WriteFileAtomically(path, bytes);
}

bool ReadPdfText(const wxString& path, std::u32string& text)
{
    text.clear();
    std::string bytes;
    if (!ReadWholeFile(path, bytes) || bytes.empty())
        return false;
    const std::unique_ptr<pdfmodule::IDocument> doc = OpenPdfBytes(bytes);
    if (!doc || doc->IsLocked())
        return false;
    const int pages = doc->PageCount();
    for (int i = 0; i < pages; ++i) {
        // The break goes in front of every page but the first, and empty pages keep theirs: pages
        // "A", "" and "B" give A, break, break, B. The trimming below works on pageText alone, so
        // it cannot remove these joins.
        if (i > 0)
            text.push_back(kPageBreak);
        const std::string utf8 = doc->PageText(i);
        std::u32string pageText = NormalisePlainText(ToU32(wxString::FromUTF8(utf8.data(), utf8.size())));
        // The reader ends a page's lines with breaks of its own: none before the page break.
        while (!pageText.empty() && (pageText.back() == kParagraphEnd || pageText.back() == U' ' || pageText.back() == kPageBreak))
            pageText.pop_back();
        text += pageText;
    }
    return true;
}
