// Joins the cue templates and the outside programs to the options, the song library and
// the start-up services.
#pragma once

struct SongLibraryServices;

// Installs the template store's environment (folders and media search from the options,
// default names in the settings record), the factory's default-template lookup, the
// song library's default template for converted songs, and the start-up services that
// read the templates and look for the word processor.
void InstallCueTemplateConnections(SongLibraryServices& songLibrary);
