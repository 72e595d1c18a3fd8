// Joins the viewer records to the application: their settings in the registry profile,
// and the start-up service that loads the names of the viewers' layouts and decks.
#pragma once

struct CAppServices;

void InstallViewerRecordConnections(CAppServices& services);
