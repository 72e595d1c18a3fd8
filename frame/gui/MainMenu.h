// The main window's menu bar: File, Edit, View, Play, Tools and Help, every item under
// the toolkit's id of its command and labelled from the string table.
#pragma once

class wxDocManager;
class wxMenu;
class wxMenuBar;

// The File menu takes the recent-file list of the document manager.
wxMenuBar* BuildMainMenuBar(wxDocManager* manager);

// The script view's context menus: 31837 (only sections, or nothing, selected) carries
// Auto Expand and Auto Collapse; 228 (cues or page rows selected) does not.
constexpr int kScriptMenuCues = 228;
constexpr int kScriptMenuSections = 31837;
wxMenu* BuildScriptContextMenu(int menuId);
