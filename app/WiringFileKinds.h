// Start-up of the file kinds: the filter lists built from the "FileFilters" section of
// the settings file, and the media classifier given the same extensions.
#pragma once

// Makes the service BuildFileDialogFilters build the lists and hand their extensions to
// the classifier.
void InstallFileKinds();

// What that service runs: the lists from the application profile, then the classifier.
void BuildFileDialogFiltersFromSettings();
