// Our reader and writer of RTF, the form in which cue records store formatted text.
#pragma once

#include "editor/TextDocument.h"

#include <wx/string.h>

#include <optional>

// Page geometry written into a saved document (twips); absent values are left out.
struct RtfPageSettings {
    int width = 0;
    int height = 0;
    int left = 0, top = 0, right = 0, bottom = 0;
    bool hasMargins = false;
    bool hasPageColor = false;
    uint32_t pageColor = 0;   // 0x00BBGGRR
};

// Reads RTF text (control words in ASCII; bytes given as \'hh are decoded in the
// document's or the font's code page) into a fresh document. Like the control, the
// reader closes the content with one paragraph mark of its own that carries the last
// paragraph's format. False, with the reason in error, when the text does not begin
// with "{\rtf" or nests its groups deeper than the reader accepts; the document is then
// incomplete and must not be used.
bool ReadRtf(const wxString& rtf, CTextDocument& doc, RtfPageSettings* page = nullptr, wxString* error = nullptr);

// Writes [start, end) of the document as RTF (Windows-1252 with \'hh and \u escapes).
// No paragraph mark is written after the last paragraph, so reading the result back
// and dropping the reader's closing mark gives the same text.
wxString WriteRtf(const CTextDocument& doc, long start = 0, long end = -1,
                  const RtfPageSettings* page = nullptr);
