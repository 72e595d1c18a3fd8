// The web layer of a picture window: one browser child (window name "WEB") laid over
// the picture where a web address cue shows its page.
#pragma once

#include <wx/gdicmn.h>
#include <wx/string.h>

class wxWindow;
class CWebView;

// How long opening waits for the blank page before it goes on regardless.
constexpr int kWebReadyWaitMs = 5000;

// The window's browser, or null.
CWebView* FindWebBrowser(wxWindow* parent);

// Shows `address` in the window's browser at `rect` (made when missing), zoomed for a
// page `rect` wide on an output `outputWidth` wide; the browser's notifications go to
// `notify` while it exists. "*Home" shows a blank page (there is no browser home page);
// an empty address leaves the blank page. Script errors are never shown.
void ShowWebBrowser(wxWindow* parent, const wxRect& rect, wxWindow* notify, const wxString& address,
                    int outputWidth);

// Destroys the window's browser, when there is one.
void DeleteWebBrowser(wxWindow* parent);
