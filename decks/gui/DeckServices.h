// What the Bible decks ask of the application: its profile, the stored Bible cue of the
// quick Bible deck, the previews, the settings and help. The application fills it at
// start-up; empty entries do nothing.
#pragma once

#include <functional>

class CBibleItem;
class CMainItem;
class CMotionManager;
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
    // The media layer chosen in the main window's "Now Playing" list (null: none), and
    // whether that output is playing something the media bar may drive.
    std::function<CMotionManager*()> nowPlayingLayer;
    std::function<bool(CMotionManager* layer)> isOutputActive;
    // The cue properties box follows the deck's cue when it shows it.
    std::function<void(wxWindow* deck, CMainItem* cue)> followCue;
};

BibleDeckServices& GetBibleDeckServices();
