// The play boxes, the play box pane and the play bar: where they find the application's
// playback mode and commands, and who tells them of changes.
#pragma once

void InstallPlayBoxConnections();
