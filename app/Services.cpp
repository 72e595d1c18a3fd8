/*
 * Builds the table of services so that each entry can be called from the start: two are bound to
 * working functions at once, the others to a stub. Other parts later replace entries in the one
 * shared table, and a call reaches whatever is installed at that moment. The table has no lock, so
 * installing must not overlap with calls from another thread.
 */
#include "app/Services.h"

#include "app/ShellOpen.h"
#include "setup/SetupAssistantFeatures.h"

namespace {
// The answer of every service whose part of the program has not joined it yet.
template <class... Args>
std::function<ServiceStatus(Args...)> NotAvailableYet()
{
    // The arguments are ignored, so reference parameters such as the start page's result keep the
    // values the caller gave them.
    return [](Args...) { return ServiceStatus::NotAvailable; };
}
} // namespace

// An entry added to the struct needs a line here too. Left out, it would be an empty
// std::function, which throws when called directly and reads as NotAvailable only through
// CallService.
CAppServices::CAppServices()
    : RefreshMonitorConfig(NotAvailableYet<bool>()),
      ApplyMonitorLayout(NotAvailableYet<>()),
      PrepareViewerNames(NotAvailableYet<>()),
      SetDesktopComposition(NotAvailableYet<bool>()),
      CreateScreenCopyThread(NotAvailableYet<>()),
      RegisterDeckKinds(NotAvailableYet<>()),
      RunSetupAssistantPrompted(NotAvailableYet<bool>()),
      // The settings the assistant imported take effect only in a new start.
      SetupAssistantRestartRequested([] {
          // Evaluated at each call, not when the table is built.
          return GetSetupAssistantImportedSettings() ? ServiceStatus::Done : ServiceStatus::Failed;
      }),
      CreateTextControlWindow(NotAvailableYet<wxWindow*>()),
      CreateCuePropertiesBox(NotAvailableYet<wxWindow*>()),
      StartThumbnailThread(NotAvailableYet<>()),
      SuspendThumbnailThread(NotAvailableYet<>()),
      SwitchWorkspace(NotAvailableYet<wxWindow*>()),
      InsertMediaFile(NotAvailableYet<const wxString&>()),
      CreateBuiltInItems(NotAvailableYet<>()),
      LoadBuiltInItems(NotAvailableYet<>()),
      CheckBuiltInItemMedia(NotAvailableYet<>()),
      SaveBuiltInItems(NotAvailableYet<>()),
      LoadCueTemplates(NotAvailableYet<>()),
      BuildFileDialogFilters(NotAvailableYet<>()),
      LoadRecentValueLists(NotAvailableYet<>()),
      SaveRecentValueLists(NotAvailableYet<>()),
      LoadPlaceholderFolders(NotAvailableYet<>()),
      CheckUserDataFolder(NotAvailableYet<>()),
      OpenSongLibrary(NotAvailableYet<const wxString&>()),
      AskSongLibraryConnection(NotAvailableYet<wxString&>()),
      CloseSongLibrary(NotAvailableYet<>()),
      PrefetchSearchFiles(NotAvailableYet<>()),
      StartSynchoraListener(NotAvailableYet<>()),
      LoadTeamlyreData(NotAvailableYet<>()),
      StartRemoteServer(NotAvailableYet<>()),
      StopRemoteServer(NotAvailableYet<>()),
      RunStartPage(NotAvailableYet<wxWindow*, int&, wxString&>()),
      ReadPowerPointVersion(NotAvailableYet<int&>()),
      StartPowerPointHelper(NotAvailableYet<>()),
      NotifyPowerPointHelperOfExit(NotAvailableYet<>()),
      DetectWordAutomation(NotAvailableYet<>()),
      QuitWordAutomation(NotAvailableYet<>()),
      ShellOpenWithProgram([](const wxString& program, const wxString& file) {
          // The leading :: selects the free function; without it the name would find the member
          // being initialised.
          return ::ShellOpenWithProgram(program, file) ? ServiceStatus::Done : ServiceStatus::Failed;
      }),
      ShowResourceManager(NotAvailableYet<const wxString&>())
{
}

CAppServices& GetAppServices()
{
    // Built on the first call, once even if several threads arrive together.
    static CAppServices services;
    return services;
}
