// Turns an installed SWORD Bible module into a Bible database of ours (the current
// layout: Details, Books, Bible), read through libsword as plain text.
#pragma once

#include <wx/arrstr.h>
#include <wx/string.h>

struct SwordConvertOptions {
    wxString moduleName;
    wxString outputPath;
    wxString versionName;   // default: the module's description
    wxString abbreviation;  // default: the module's abbreviation, else its name
    wxArrayString books;    // OSIS names ("John", "Rom") or English names; empty: all books
    wxString moduleFolder;  // a SWORD data folder with mods.d/; empty: the system's
};

struct SwordConvertResult {
    bool ok = false;
    wxString error;
    int books = 0;
    int verses = 0;
};

SwordConvertResult ConvertSwordModule(const SwordConvertOptions& options);

// Our book number for a book of a module: the Old Testament from 100 (Genesis) to 138
// (Malachi), other books of the first testament from 200, the New Testament from 300
// (Matthew) to 326 (Revelation).
int BookNumberForOsis(const wxString& osisName, int testament, int indexInTestament, int& extraCounter);

// The name a book is stored under: libsword's name in the module's language, with a
// leading roman number as its digit ("I Samuel" becomes "1 Samuel"); english gives the
// English names of our book table ("Revelation").
wxString SwordBookName(const wxString& swordName, const wxString& osisName, bool english);

// Verse text as slides show it: markup and paragraph marks dropped, blanks collapsed and trimmed.
wxString CleanSwordText(const wxString& text);
