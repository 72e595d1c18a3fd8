#include "app/gui/WiringTessel.h"

#include "app/AppOptions.h"
#include "app/BuiltInItems.h"
#include "app/FiringEntry.h"
#include "frame/gui/DropPreview.h"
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
}
