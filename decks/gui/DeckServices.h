// What the Bible decks ask of the application: its profile, the stored Bible cue of the
// quick Bible deck, the previews, the settings and help. The application fills it at
// start-up; empty entries do nothing.
#pragma once

#include <functional>

class CBibleItem;
class IProfileValues;
class wxWindow;

struct BibleDeckServices {
    std::function<IProfileValues*()> profile;
    // The quick Bible deck's cue, kept by the application between deck windows.
    std::function<CBibleItem*()> storedBibleCue;
    // Refreshes the preview windows for a deck's source.
    std::function<void(int kind, int sourceId, wxWindow* deck)> refreshPreviews;
    // Settings dialog on its Bible Library page.
    std::function<void()> showBibleSettings;
    // "Add Version...": enabled by the application's mode; opens the resource manager.
    std::function<bool()> canAddVersion;
    std::function<void()> addVersion;
    std::function<void(int context)> help;
    // Closes the deck's docking pane.
    std::function<void(int paneId)> closePane;
};

BibleDeckServices& GetBibleDeckServices();
