// Connects the missing-media dialogs: the file question of the media search, the media
// open dialog behind "Browse for File", the candidate's preview and the search that
// follows the opening of a script.
#pragma once

void InstallMissingMediaDialogs();
