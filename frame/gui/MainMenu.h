// The main window's menu bar: File, Edit, View, Play, Tools and Help, every item under
// the toolkit's id of its command and labelled from the string table.
#pragma once

class wxDocManager;
class wxMenuBar;

// The File menu takes the recent-file list of the document manager.
wxMenuBar* BuildMainMenuBar(wxDocManager* manager);
