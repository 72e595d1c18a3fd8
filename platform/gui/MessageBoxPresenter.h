// The window side of the program's message boxes: shows a request as a modal dialog.
#pragma once

#include "platform/MessageBox.h"

// Shows the box and returns the id of the pressed button (IDOK, IDCANCEL, ...).
int ShowMessageBoxDialog(const MessageBoxRequest& request);

// Makes PlatformMessageBox show its boxes as dialogs, and CloseMessageBoxes close the
// ones on screen; called once the toolkit runs.
void InstallMessageBoxPresenter();
