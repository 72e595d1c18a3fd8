#include "app/gui/WiringTessel.h"

#include "app/AppOptions.h"
#include "app/BuiltInItems.h"
#include "app/FiringEntry.h"
#include "app/gui/SettingsDlg.h"
#include "controls/gui/ControlHooks.h"
#include "frame/gui/DropPreview.h"
#include "frame/gui/MainFrame.h"
#include "frame/gui/TesselPane.h"

void InstallTesselConnections()
{
    CDropPreviewHooks& drop = DropPreviewHooks();
    drop.clickToFire = [] { return GetAppOptions().ClickToFire; };
    drop.keyedMessageActive = [] { return GetFiringEntry().IsNotikShown(); };
    drop.reshowKeyedMessage = [] { GetFiringEntry().ReshowNotik(); };
    InstallDropPreviewHandling();

    TesselPaneHooks().history = []() -> std::unique_ptr<CTextItem>* {
        CBuiltInItems* items = GetBuiltInItems();
        return items ? items->TextSlots() : nullptr;
    };
    RegisterTesselPaneClass();

    // Clear History empties the Text pane's quick texts as well.
    SettingsHooks& settings = GetSettingsHooks();
    settings.clearDeckHistories = [others = settings.clearDeckHistories] {
        if (others)
            others();
        auto* frame = dynamic_cast<CMainFrame*>(GetMainFrameWindow());
        if (auto* pane = frame ? dynamic_cast<CPaneTessel*>(frame->GetPane(PaneText)) : nullptr)
            pane->ClearHistory();
    };
}
