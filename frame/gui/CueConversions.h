// The Convert commands of the script view: the conversions of the selected cues and
// their exports to a rich-text file and to picture files, with their enabling, bound
// to the view by command id; the prompts, pictures and messages they use.
#pragma once

#include <wx/string.h>

class CItem;
class CReportView;
class wxMenu;

// Binds the seven commands and their enabling to the view.
void InstallCueConversions(CReportView& view);
// The Edit menu's Convert popup.
wxMenu* BuildConvertMenu();
// The Convert popup's title.
wxString GetConvertMenuTitle();
// Draws a page of the entry at the main output's size and writes it in the format the
// path's extension names (JPEG at quality 95 for ".jpg"); false when it was not written.
bool SaveEntryPicture(CItem& entry, int page, bool subItems, const wxString& path);
