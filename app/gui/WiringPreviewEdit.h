// The edit-on-preview window's services: the spelling options' profile, the spelling
// check over the main and custom dictionary, the Bible page numbers, the passage picker
// and the help.
#pragma once

#include "output/gui/PreviewEditWnd.h"

#include <wx/string.h>

class CBibleItem;

// What Insert Bible Passage puts into the text: the passage's text, then " (", its
// reference (book, chapter and verses, the version abbreviated) and ")".
wxString FormatInsertedPassage(const CBibleItem& passage);

void InstallPreviewEditServices();
// Check Spelling of the edit windows: the main and the custom dictionary of the user data
// folder, the options in and out; true when the check ran to its end. A checker failure
// is shown over parent (false).
bool CheckSpellingWithAppDictionaries(CTextControl& control, long from, long to, SpellCheckOptions& options,
                                      wxWindow* parent);
