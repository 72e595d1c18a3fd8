// The song dialogs in the running program: the library-changed message they post, the
// song finder pages they ask to search again, the finder's group manager button, the
// song picker of the lyric insert commands and the options of the New Song Wizard.
#pragma once

void InstallSongDialogConnections();
