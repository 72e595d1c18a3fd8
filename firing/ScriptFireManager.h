// The open script's fire manager: made with the program's main script and gone with it.
#pragma once

class CCueFireManager;
class CMainScriptDoc;

// Makes every main script that asks for its companion (the program's open script) own a
// fire manager. Called once at start-up.
void InstallScriptFireManagers();

// The fire manager of a main script, or null when it has none.
CCueFireManager* GetScriptFireManager(const CMainScriptDoc& script);
