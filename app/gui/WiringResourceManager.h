// The Resource Manager as the application's service: its command and the quick Bible
// deck's "Add Version..." open it on the user data folder.
#pragma once

void InstallResourceManagerService();
