// The file deck and the web deck in the program: pane classes, services and the
// application's calls into them.
#pragma once

void InstallFileAndWebDecks();
