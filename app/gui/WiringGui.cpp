/*
 * Joins the program's core to its windows at start-up. One function fills a set of callbacks for
 * the wait cursor, display resolutions, song changes and database errors, hands it to the core's
 * installer, then runs the installers of the separate window areas in turn. It ends with what the
 * shared controls need: a colour, the settings profile and the conversions between twips and
 * pixels. The helpers before it work out resolutions and keep the stack of wait cursors.
 */
#include "app/gui/WiringGui.h"

#include "app/AppOptions.h"
#include "app/ApplicationServices.h"
#include "app/ProfileAccess.h"
#include "app/Wiring.h"
#include "app/gui/WiringCueProperties.h"
#include "app/gui/WiringDecks.h"
#include "app/gui/WiringLayers.h"
#include "app/gui/WiringMediaDialog.h"
#include "app/gui/WiringMissingMedia.h"
#include "app/gui/WiringNowPlaying.h"
#include "app/gui/WiringPanes.h"
#include "app/gui/WiringPopups.h"
#include "app/gui/WiringPreviewEdit.h"
#include "app/gui/WiringTextTools.h"
#include "app/gui/WiringTessel.h"
#include "app/gui/WiringPlayBox.h"
#include "app/gui/WiringRemote.h"
#include "app/gui/WiringResourceManager.h"
#include "app/gui/WiringScriptChecks.h"
#include "app/gui/WiringScriptPrinting.h"
#include "app/gui/WiringSlideShow.h"
#include "app/gui/WiringSlideImport.h"
#include "app/gui/WiringSongDialogs.h"
#include "app/gui/WiringSongFinder.h"
#include "app/gui/WiringTeamlyre.h"
#include "app/gui/WiringTextControl.h"
#include "app/gui/WiringThumbnails.h"
#include "app/gui/WiringViewers.h"
#include "app/gui/WiringWorkspaces.h"
#include "app/gui/WiringSongLibraryUpkeep.h"
#include "app/gui/WiringSynchora.h"
#include "controls/PropertyItemRules.h"
#include "controls/gui/ControlHooks.h"
#include "controls/gui/RealizeWindow.h"
#include "controls/gui/SmallControls.h"
#include "frame/gui/MainFrame.h"
#include "library/gui/ErrorsDialog.h"
#include "output/ItemSnapshot.h"

#include <wx/app.h>
#include <wx/display.h>
#include <wx/settings.h>
#include <wx/thread.h>
#include <wx/utils.h>

#include <cmath>
#include <memory>
#include <vector>

namespace {
// The resolution the program draws with on a display: the toolkit's standard one
// scaled as the desktop scales, as Windows reports its logical resolution.
int LogicalDpiOf(const wxDisplay& display)
{
    // With a standard value of 96, a scale of 1.5 gives 144. A scale of 1.1 gives 105.6, which
    // rounds to 106; the cast alone would cut it to 105.
    return static_cast<int>(std::lround(wxDisplay::GetStdPPIValue() * display.GetScaleFactor()));
}

int ControlDisplayDpi()
{
    // Without an application, a top window or a display under that window, the index is
    // wxNOT_FOUND and the primary display is measured. That test must come before the cast, which
    // would turn the negative index into a huge unsigned one.
    const wxWindow* top = wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
    const int index = top ? wxDisplay::GetFromWindow(top) : wxNOT_FOUND;
    return LogicalDpiOf(index == wxNOT_FOUND ? wxDisplay() : wxDisplay(static_cast<unsigned>(index)));
}

// Until the monitor configuration picks the output display, the primary one stands in.
int OutputDpi() { return LogicalDpiOf(wxDisplay()); }

// The library brackets each long load with a pair of calls; the cursors nest.
void ShowBusy(bool busy)
{
    // Each entry keeps one level of the toolkit's busy state, so after show, show, hide one entry
    // is left and the wait cursor stays.
    static std::vector<std::unique_ptr<wxBusyCursor>> cursors;
    // Calls from other threads do nothing, because the cursor and this unlocked vector belong to
    // the main thread.
    if (!wxIsMainThread())
        return;
    if (busy)
        cursors.push_back(std::make_unique<wxBusyCursor>());
    else if (!cursors.empty())
        cursors.pop_back();
}
} // namespace

void InstallSubsystemConnectionsGui()
{
    SubsystemWindowParts parts;
    parts.showBusy = &ShowBusy;
    parts.outputDpi = &OutputDpi;
    parts.controlDisplayDpi = &ControlDisplayDpi;
    // The main window is looked up at each call, so a change reported while there is none is
    // dropped.
    parts.songRecordChanged = [](int record) {
        if (auto* frame = dynamic_cast<CMainFrame*>(GetMainFrameWindow()))
            frame->PostSongRecordChanged(record);
    };
    parts.songTimeChanged = &SongFinderSongTimeChanged;
    parts.inputWaits = &WindowSystemInputWaits;
    parts.applyWindowOptions = [](const CAppOptions& options) {
        CContentListBox::SetShowFullTextTips(options.ShowContentPageTooltip != 0);
    };
    // The modal dialog holds the caller until it is closed, so the error it refers to outlives it.
    parts.showDatabaseErrors = [](const COLEDBException& error) {
        CErrorsDialog dialog(error, wxTheApp ? wxTheApp->GetTopWindow() : nullptr);
        dialog.ShowModal();
    };
    // The set is moved away here, so each callback must be filled in before this call.
    InstallSubsystemConnections(std::move(parts));
    // This wraps the firing entry's showItem callback as it stands now. Whatever sets that
    // callback must run earlier; setting it later would discard the wrapper.
    InstallLayerConnections();
    InstallRemoteControl();
    InstallPaneConnections();
    InstallPlayBoxConnections();
    InstallNowPlayingConnections();
    InstallThumbnailConnections();
    InstallTextControlConnections();
    InstallMediaDialog();
    InstallMissingMediaDialogs();
    InstallSlideShowConnections();
    InstallScriptViewArrivals();
    InstallViewerConnections();
    InstallWorkspaceConnections();
    InstallScriptPrintingConnections();
    InstallSongLibraryUpkeep();
    InstallScriptChecksConnections();
    InstallPopupConnections();
    InstallTesselConnections();
    InstallCuePropertiesConnections();
    InstallSongFinderConnections();
    InstallTeamlyreConnections();
    InstallSongDialogConnections();
    InstallPreviewEditServices();
    InstallTextTools();
    InstallDeckConnections();
    InstallSlideImportConnections();
    InstallResourceManagerService();
    InstallSynchoraConnections();
    // Thumbnails narrower than their slot sit on the window colour, as list rows do.
    SetThumbnailWindowColour(wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW).GetRGB());

    // Control histories live in the program's settings; twips items measure against
    // the screens the options describe.
    SetControlsProfile(&GetAppProfile());
    // Both conversions use the horizontal axis only: the length goes in as x with y at 0, and x is
    // read back.
    SetTwipsConversions([](int twips) { return TwipsToOutputPixels(PixelPoint{twips, 0}).x; },
                        [](int pixels) { return OutputPixelsToTwips(PixelPoint{pixels, 0}).x; });
}
