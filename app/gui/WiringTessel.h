// The Text pane and the picture boxes' clicks and drops.
#pragma once

void InstallTesselConnections();
