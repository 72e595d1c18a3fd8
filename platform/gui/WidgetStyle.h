#pragma once

class wxWindow;

// Gives a window's toolkit widget a name and, once per process, a style rule for that
// name (installed for the whole screen the first time a name asks for it). Each name must
// always come with the same rule.
void StyleWidgetByName(wxWindow* window, const char* name, const char* css);
