// Connects the media open dialog: the cue's media chooser, the user data folder, the DVD
// selector and the outside editors.
#pragma once

void InstallMediaDialog();
