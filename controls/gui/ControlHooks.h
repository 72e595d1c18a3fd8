// What the common controls need of the application, installed by it at start-up: the
// function-key translation, the main window, the screen's DPI scaling, the profile
// that keeps control histories and the command bars' theme colour. Until something is
// installed the controls behave as if there were no application (keys pass on, nothing
// is posted, no scaling beyond the screen's DPI).
#pragma once

#include <wx/colour.h>

#include <functional>

class wxKeyEvent;
class wxWindow;
class IProfileValues;

// The application's function keys (F5-F11 and the remote keys) turned into commands for
// the main window; true when the key was taken.
using FunctionKeyTranslator = std::function<bool(const wxKeyEvent&)>;
void SetFunctionKeyTranslator(FunctionKeyTranslator translator);
bool TranslateFunctionKey(const wxKeyEvent& event);

// The main window, null before it exists and after it is gone.
void SetMainFrameWindow(wxWindow* frame);
wxWindow* GetMainFrameWindow();
// Queues a menu command to the main window; false when there is none.
bool PostMainFrameCommand(int commandId);

// n scaled by the screen's dots per inch over 96; the DPI is read once.
int ScaleByDpi(int n);
// Tests and start-up may fix the DPI (0 reads the screen again at the next call).
void SetScreenDpiForScaling(int dpi);

// The application's profile for control histories; null before start-up installs it.
void SetControlsProfile(IProfileValues* profile);
IProfileValues* GetControlsProfile();

// The command bars' look: theme 2 gives top-level dialogs the bars' background.
void SetCommandBarsTheme(int theme, const wxColour& background);
int GetCommandBarsTheme();
wxColour GetCommandBarsBackground();

// Whether the program's help book is there: without it the help buttons of the dialogs
// are disabled, as the help commands are. With no check installed help counts as there.
void SetHelpBookCheck(std::function<bool()> check);
bool IsHelpBookAvailable();
// Enables the button when the help book is there, disables it otherwise.
void BindHelpButton(wxWindow* button);

// Command ids of the main window that dialogs post.
enum : int { ID_PLAY_NEXT_CUE = 32782 };
