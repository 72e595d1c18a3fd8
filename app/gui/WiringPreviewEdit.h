// The edit-on-preview window's services: the spelling options' profile, the main
// dictionary, the Bible page numbers and the help.
#pragma once

void InstallPreviewEditServices();
