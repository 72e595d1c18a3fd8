// Connects the media open dialog: the cue's media chooser, the user data folder, the DVD
// selector and the outside editors; and the choosers of the insert commands.
#pragma once

void InstallMediaDialog();
// The insert commands' media cues are chosen in the media open dialog, web cues in the
// web address dialog (part of InstallMediaDialog).
void InstallInsertCommandChoosers();
