// Documents of other programs, in and out of the text control: HTML, word-processor and
// XML files through LibreOffice (one headless child process from an argument vector,
// with a private profile, stopped after two minutes; one conversion at a time), and the
// text of PDF files through poppler.
#pragma once

#include <wx/string.h>

#include <string>

// The rich text of an HTML (6), word-processor (11) or XML (12) file. False when
// LibreOffice is missing, the file cannot be read or the conversion fails.
bool ConvertDocumentToRtf(const wxString& path, int fileType, std::string& rtf);

// Writes rich text as an HTML (6), word-processor (11) or XML (12) file at path,
// replacing it only when the conversion succeeded.
bool ConvertRtfToDocument(const std::string& rtf, const wxString& path, int fileType);

// The text of every page of a PDF file in reading order, the pages joined by page
// breaks. False when the file is no PDF poppler can open (or is locked).
bool ReadPdfText(const wxString& path, std::u32string& text);
