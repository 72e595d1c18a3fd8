// The window layer's part of the firing entry: the Logo, Black, Bars and Stop All
// commands, the main window as the panic commands' notification window, file actions
// that open a script, and the playback mode of the commands.
#pragma once

#include <functional>

struct CAppCommandHooks;
class wxWindow;

void InstallFiringEntryCommands(CAppCommandHooks& hooks, std::function<wxWindow*()> mainWindow,
                                std::function<int()> playbackMode);
