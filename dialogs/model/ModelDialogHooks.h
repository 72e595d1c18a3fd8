// What the script document's dialogs need from the application: help, the options they
// read and write, the folders of the program and refreshes of the decks. The
// application installs them at start-up; each may stay empty.
#pragma once

#include <wx/gdicmn.h>
#include <wx/string.h>

#include <cstdint>
#include <functional>

class wxPrintout;
class wxWindow;

struct ModelDialogHooks {
    // The help topic of a context (the application's help).
    std::function<void(unsigned context)> help;
    // The prompt help context while a dialog is up; returns the one it replaces.
    std::function<unsigned(unsigned context)> exchangePromptHelpContext;
    // The options switch "no warning before a template is applied".
    std::function<int32_t*()> applyTemplateWarningOff;
    // The quick-lyrics panes' song lists and the quick Bible deck's lists.
    std::function<void()> refreshQuickLyrics;
    std::function<void()> refreshQuickBible;
    // The user data folder and the program folder, each ending with '/'.
    std::function<wxString()> userDataFolder;
    std::function<wxString()> programFolder;
    // The printable rectangle inside the options' print margins, in device pixels.
    std::function<wxRect(const wxPrintout& printout)> printMarginRect;
    // Puts text on the clipboard.
    std::function<bool(const wxString& text)> copyTextToClipboard;
    // Gives a dialog's standard buttons the interface language's labels.
    std::function<void(wxWindow* dialog)> relabelStandardButtons;
    // The profile (settings file) of the program.
    std::function<wxString(const wxString& section, const wxString& key, const wxString& def)> getProfileString;
    std::function<int(const wxString& section, const wxString& key, int def)> getProfileInt;
    std::function<void(const wxString& section, const wxString& key, int value)> writeProfileInt;
};

ModelDialogHooks& GetModelDialogHooks();
