// The main window's menu bar: File, Edit, View, Play, Tools and Help, every item under
// the toolkit's id of its command and labelled from the string table.
#pragma once

#include <wx/string.h>

#include <vector>

class wxDocManager;
class wxMenu;
class wxMenuBar;

// The File menu takes the recent-file list of the document manager.
wxMenuBar* BuildMainMenuBar(wxDocManager* manager);
// The menu bar's popups one by one (File, Edit, View, Insert, Play, Tools, Help): the
// customize sheet offers them as commands of their own. Without a manager the File
// menu carries no recent files.
int GetMainMenuPopupCount();
wxString GetMainMenuPopupTitle(int index);
wxMenu* BuildMainMenuPopup(int index, wxDocManager* manager);

// Commands of the menus that the script view serves: disabled while there is none.
const std::vector<int>& GetScriptViewMenuCommands();
// Commands on the menus that nothing answers: shown, disabled.
const std::vector<int>& GetUnavailableMenuCommands();

// The script view's context menus: 31837 (only sections, or nothing, selected) carries
// Auto Expand and Auto Collapse; 228 (cues or page rows selected) does not.
constexpr int kScriptMenuCues = 228;
constexpr int kScriptMenuSections = 31837;
wxMenu* BuildScriptContextMenu(int menuId);
