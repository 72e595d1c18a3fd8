// The maker's web pages the program opens, in one place, and the files of the About box
// and the help that lie beside the program.
#pragma once

#include "base/HelpTopics.h"

#include <wx/string.h>

#include <cstdint>

// Pages opened by the Help menu's web commands.
inline constexpr const char* kSupportPageUrl = "https://velmora.example/cantivo/support";
inline constexpr const char* kMediaPageUrl = "https://velmora.example/cantivo/media";
inline constexpr const char* kMediaStoreUrl = "https://velmora.example/cantivo/store";
inline constexpr const char* kUpdatePageBase = "https://velmora.example/cantivo/";

// The support page: the profile's "Help"/"OnlineHelpUrl" when set, else the maker's.
wxString GetOnlineSupportUrl(const wxString& profileUrl);
// The update page with the program's build (the fourth version part, two digits).
wxString GetUpdateCheckUrl(int build);

// The About box's copyright text from the bytes of "copyright.txt": UTF-16 with its
// byte-order mark (little or big endian), else UTF-8 (a UTF-8 mark is dropped). A
// missing, empty or unreadable file gives the built-in line.
wxString DecodeCopyrightText(const std::string& bytes);
wxString ReadCopyrightFile(const wxString& path);
extern const char* const kBuiltInCopyrightLine;

// The help book of the language: the help file's name with ".htb" (a zipped HTML help
// book whose topics carry the program's context ids).
wxString GetHelpBookPath(const wxString& helpFilePath);
// The topic for a context help request: 0x20000 is the main window's 0x20080; the main
// window's context with command 1 is the start topic (0).
uint32_t ResolveHelpContext(uint32_t context, unsigned command);
// The main window's help context and the command of a context request; asked with both,
// the book opens its start topic (what Help Topics and the editors' F1 open).
inline constexpr uint32_t kMainWindowHelpContext = helptopic::kMainWindow;
inline constexpr unsigned kHelpContextCommand = 1;
// The context a dialog sets for its run, so that Help opens its topic; returns the one
// before, which the dialog gives back when it ends. 0: none.
uint32_t ExchangePromptHelpContext(uint32_t context);
// What the Help command (F1) opens: the running dialog's context, else the general topic.
uint32_t HelpCommandContext();
