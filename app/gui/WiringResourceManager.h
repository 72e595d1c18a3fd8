// The Resource Manager as the application's service: its command and the quick Bible
// deck's "Add Version..." open it on the user data folder.
#pragma once

class CResourceManagerDlg;
struct ResourceManagerHooks;

void InstallResourceManagerService();
// What the Resource Manager uses of the program: the song import, the Bible list, the
// overwrite warning, help, web downloads, the optical drives and the installation values
// of section "Resources".
ResourceManagerHooks MakeResourceManagerHooks();
// Download progress of the web download moves the dialog's progress bar.
void ConnectDownloadProgress(CResourceManagerDlg& dialog);
