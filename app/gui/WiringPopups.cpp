#include "app/gui/WiringPopups.h"

#include "app/BuiltInItems.h"
#include "app/OptionsStorage.h"
#include "app/gui/QuilletApp.h"
#include "controls/gui/ControlHooks.h"
#include "frame/gui/PanicButtonPane.h"
#include "frame/gui/PlayBar.h"
#include "frame/gui/WarningDlg.h"
#include "model/ItemFactory.h"
#include "model/MediaItem.h"
#include "platform/MessageBox.h"

#include <wx/app.h>

void InstallPopupConnections()
{
    // Asked while the options load with the automatic backup off; the splash must not
    // hide the question.
    GetOptionsStorageHooks().AskEnableLibraryBackup = [] {
        if (auto* app = dynamic_cast<CQuilletApp*>(wxTheApp))
            app->HideSplash();
        CWarnLibBackUpDisabled prompt(nullptr);
        return prompt.DoModal() == IDOK;
    };

    CPanicPaneHooks& panic = GetPanicPaneHooks();
    panic.commandTarget = [] { return GetMainFrameWindow(); };
    panic.replaceSlotCue = [](int slot, std::unique_ptr<CMainItem> cue) {
        CBuiltInItems* items = GetBuiltInItems();
        // The slots hold media cues only.
        if (auto* media = dynamic_cast<CMediaItem*>(cue.get()); items && media) {
            cue.release();
            items->SetPanicItem(slot, std::unique_ptr<CMediaItem>(media));
        }
    };
    // The play bar's Logo, Black and Bars show the same cues; drops on them replace the
    // cue through the pane's hook above.
    SetPanicSlotCueSource([](int slot) -> CMainItem* {
        CBuiltInItems* items = GetBuiltInItems();
        return items && slot >= 0 && slot < CBuiltInItems::kPanicCount ? &items->PanicItem(slot) : nullptr;
    });
    panic.newCueForCommand = [](int command) {
        CMainItemArray made;
        CreateItemForCommand(command, made, false);
        std::unique_ptr<CMainItem> cue(made.IsEmpty() ? nullptr : static_cast<CMainItem*>(made[0]));
        for (int i = 1; i < made.GetSize(); ++i)
            delete made[i];
        made.RemoveAll();
        return cue;
    };
}
