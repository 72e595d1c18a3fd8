// The set-up assistant joins the program: its start-up question and menu command, and
// what it needs of the program (the settings file, the monitors).
#pragma once

struct CAppServices;

void InstallSetupAssistant(CAppServices& services);
