// The edit-on-preview window's services: the spelling options' profile, the main
// dictionary, the Bible page numbers, the passage picker and the help.
#pragma once

#include <wx/string.h>

class CBibleItem;

// What Insert Bible Passage puts into the text: the passage's text, then " (", its
// reference (book, chapter and verses, the version abbreviated) and ")".
wxString FormatInsertedPassage(const CBibleItem& passage);

void InstallPreviewEditServices();
