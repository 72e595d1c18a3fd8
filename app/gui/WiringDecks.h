// The decks in the program: the quick Bible deck's pane class, the Select Passage dialog
// behind the Bible insert commands and the FG to Bible conversion, the deck kinds.
#pragma once

class CAppServices;
class wxWindow;

void InstallDeckConnections();
// A deck pane joins the main window's active decks (the previews follow the one in focus).
void RegisterDeckPaneWindow(wxWindow* deck);
// The start-up service that registers the clonable deck kinds (called before the panes).
void InstallDeckKindsService(CAppServices& services);
// After the Songs page applied: the quick Bible deck reads its versions again and the
// audio decks hear deck command 2.
void RefreshDecksAfterTextSettings();
