#include "app/gui/WiringViewerRecords.h"

#include "app/WiringViewers.h"
#include "app/gui/QuilletApp.h"
#include "frame/gui/MainFrame.h"
#include "output/ViewerProperties.h"
#include "dialogs/output/ViewerPropertiesDlg.h"

namespace {

CMainFrame* MainFrame()
{
    auto* app = dynamic_cast<CQuilletApp*>(wxTheApp);
    return app ? app->GetMainFrame() : nullptr;
}

} // namespace

void InstallViewerRecordWindowConnections(CAppServices& services)
{
    InstallViewerRecordConnections(services);
    CViewerManager& manager = GetViewerManager();
    manager.SetWorkspaceNameSource([] {
        const CMainFrame* frame = MainFrame();
        return frame ? frame->GetCurrentWorkspaceName() : wxString();
    });
    manager.SetDeckOpenCheck([](int32_t deckId) {
        const CMainFrame* frame = MainFrame();
        return frame && frame->IsPaneOpen(deckId);
    });
    manager.SetPropertiesDialog(&ShowViewerPropertiesDialog);
}
