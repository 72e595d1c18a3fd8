// The application's side of the Settings dialog: the Settings command and what the
// dialog's pages reach in the running program.
#pragma once

class CQuilletApp;

// Points the Settings dialog's hooks at the application's services.
void InstallSettingsHooks(CQuilletApp& app);

// The Settings command: the dialog on a working copy of the options, at the page.
void RunSettingsDialog(CQuilletApp& app, int page);

// After the Song Library page applied: the placeholder folders are read again.
void OnTextSettingsApplied(CQuilletApp& app);
