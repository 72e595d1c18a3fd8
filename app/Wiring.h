// Joins the parts of the program that were built apart: the song library, the Bible
// engine and its cue, the text control and the media records each offer hooks that
// only the application can fill. All of them are installed here, at one moment of
// start-up, so that no part reaches into another by itself.
#pragma once

#include <wx/string.h>

#include <functional>
#include <utility>

class COLEDBException;

// What only the window side can give: without it the wait cursor is not shown and
// both displays count as 96 dots per inch.
class CAppOptions;

struct SubsystemWindowParts {
    // Shows (true) or ends (false) the wait cursor; the calls come in pairs.
    std::function<void(bool busy)> showBusy;
    // Dots per inch of the main output and of the control display.
    std::function<int()> outputDpi;
    std::function<int()> controlDisplayDpi;
    // Shows a database failure's error records ("OLE DB Errors"); on the user-interface
    // thread. Without it the records go to a message box.
    std::function<void(const COLEDBException&)> showDatabaseErrors;
    // Hands the options that window classes keep as their own state to them; last step
    // of ApplyOptionsToSubsystems.
    std::function<void(const CAppOptions&)> applyWindowOptions;
    // A library song changed (its record): the main window's song-change pass.
    std::function<void(int record)> songRecordChanged;
    // A library song has a new modification time: the open song lists show it.
    std::function<void(const wxString& title, const wxString& songId, const wxString& time)> songTimeChanged;
    // Whether the window system's input waits to be handled: work done a step an idle turn
    // puts its next step off until it has been. Without it nothing waits.
    std::function<bool()> inputWaits;
};

// Installs every connection. Runs before the options are loaded: loading them already
// calls the Bible version refresh. Installing again replaces the earlier connections.
void InstallSubsystemConnections(SubsystemWindowParts windowParts = {});

// Hands the option values that other parts keep as their own state to those parts: the
// song library lock, the main output size (and the display resolutions with it). Runs
// once the options are loaded and again whenever they change.
void ApplyOptionsToSubsystems();

// The size of the main output in pixels, as every part sees it: the text control's page
// aspect, the layouts without a stored size and the media records. The options' main
// display size sets it until the monitor configuration does.
void SetMainOutputSizeForSubsystems(int width, int height);
std::pair<int, int> GetMainOutputSizeForSubsystems();

// The text of the database error box: each error record's source, description and
// GUID, or the texts for an error without records.
wxString FormatDatabaseErrorRecords(const COLEDBException& error);
// Shows the box with the error records ("OLE DB Errors"). From another thread the box
// waits for the user-interface thread.
void ShowDatabaseErrorRecords(const COLEDBException& error);
