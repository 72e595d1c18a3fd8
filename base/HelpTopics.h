// The topics of the help book that the program opens, by their context numbers, in one
// place. Each book (help/en, help/es) names every context listed in `kHelpTopics` in the
// [MAP] section of its project file and gives it a page in [ALIAS]; the book test walks
// this list, so a context used here and missing from a book fails it.
#pragma once

#include <cstdint>

namespace helptopic {
// The start topic: the book's default page.
inline constexpr uint32_t kStart = 0;
// A docked pane's context is this plus the number of its form.
inline constexpr uint32_t kPaneBase = 0x20000;
inline constexpr uint32_t kMainWindow = 0x20080;
// What Help opens in the places that name no topic of their own.
inline constexpr uint32_t kGeneral = 10028;

// Settings, page by page.
inline constexpr uint32_t kSettingsFiles = 17;
inline constexpr uint32_t kSettingsScreens = 18;
inline constexpr uint32_t kSettingsControls = 19;
inline constexpr uint32_t kSettingsScriptPane = 10029;
inline constexpr uint32_t kSettingsSongs = 20;
inline constexpr uint32_t kSettingsBibles = 21;
inline constexpr uint32_t kSettingsApplications = 22;
inline constexpr uint32_t kSettingsRemotes = 16;

// The cue properties box: its Help button and F1.
inline constexpr uint32_t kCueProperties = 50;
inline constexpr uint32_t kCuePropertiesKey = 131484;

// The decks.
inline constexpr uint32_t kElementsDeck = 6;
inline constexpr uint32_t kElementsDeckMenu = 10;
inline constexpr uint32_t kAudioDeck = 7;
inline constexpr uint32_t kBibleDeck = 8;
inline constexpr uint32_t kCueDeck = 9;
inline constexpr uint32_t kFileDeck = 11;
inline constexpr uint32_t kSongDeck = 12;
inline constexpr uint32_t kTextDeck = 13;
inline constexpr uint32_t kWebDeck = 14;
inline constexpr uint32_t kKeyedMessages = 10204;
inline constexpr uint32_t kTemplates = 45;
// Panes that answer F1 themselves: their form numbers are 299 and 612.
inline constexpr uint32_t kTextDeckPane = kPaneBase + 299;
inline constexpr uint32_t kMessagePane = kPaneBase + 612;

// Dialogs and wizards.
inline constexpr uint32_t kPacker = 27;
inline constexpr uint32_t kScriptProperties = 28;
inline constexpr uint32_t kSlideImport = 68;
inline constexpr uint32_t kSlideImportStanzas = 80;
inline constexpr uint32_t kSongWizard = 77;
inline constexpr uint32_t kSongImport = 78;
inline constexpr uint32_t kSongExport = 83;
inline constexpr uint32_t kSetupAssistant = 10020;
inline constexpr uint32_t kResourceManager = 10022;
inline constexpr uint32_t kDatabaseErrors = kPaneBase + 157;
} // namespace helptopic

// Every context the program opens (the start topic aside, which is the book's default
// page).
inline constexpr uint32_t kHelpTopics[] = {
    helptopic::kMainWindow,        helptopic::kGeneral,          helptopic::kSettingsFiles,
    helptopic::kSettingsScreens,   helptopic::kSettingsControls, helptopic::kSettingsScriptPane,
    helptopic::kSettingsSongs,     helptopic::kSettingsBibles,   helptopic::kSettingsApplications,
    helptopic::kSettingsRemotes,   helptopic::kCueProperties,    helptopic::kCuePropertiesKey,
    helptopic::kElementsDeck,      helptopic::kElementsDeckMenu, helptopic::kAudioDeck,
    helptopic::kBibleDeck,         helptopic::kCueDeck,          helptopic::kFileDeck,
    helptopic::kSongDeck,          helptopic::kTextDeck,         helptopic::kWebDeck,
    helptopic::kKeyedMessages,     helptopic::kTemplates,        helptopic::kTextDeckPane,
    helptopic::kMessagePane,       helptopic::kPacker,           helptopic::kScriptProperties,
    helptopic::kSlideImport,       helptopic::kSlideImportStanzas, helptopic::kSongWizard,
    helptopic::kSongImport,        helptopic::kSongExport,       helptopic::kSetupAssistant,
    helptopic::kResourceManager,   helptopic::kDatabaseErrors,
};

// Pages the program opens by name.
inline constexpr const char* kHelpPageTutorials = "tutorials.htm";
inline constexpr const char* kHelpPageSongSelect = "songselectlink.htm";
inline constexpr const char* kHelpPages[] = {kHelpPageTutorials, kHelpPageSongSelect};
