// The decks in the program: the quick Bible deck's pane class, the Select Passage dialog
// behind the Bible insert commands and the FG to Bible conversion, the deck kinds.
#pragma once

void InstallDeckConnections();
