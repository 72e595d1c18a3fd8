// The Text pane as start-up connects it: Clear History, after what was installed before
// it, empties the pane's quick texts, and the main window's Play Text fires its cue.
#include "app/gui/WiringTessel.h"

#include "app/gui/SettingsDlg.h"
#include "controls/gui/ControlHooks.h"
#include "firing/FiringHost.h"
#include "frame/gui/DropPreview.h"
#include "frame/gui/MainFrame.h"
#include "frame/gui/TesselPane.h"
#include "model/TextItem.h"
#include "output/gui/PreviewEngine.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/combobox.h>

namespace {

class CountingHost : public CQuietFiringHost {
public:
    int fires = 0;
    bool FireItem(CMainItem*, int, wxEvtHandler*, uint32_t, int, int) override
    {
        ++fires;
        return true;
    }
};

TEST(WiringTessel, ClearHistoryEmptiesTheQuickTextsAndPlayTextFires)
{
    int earlier = 0;
    GetSettingsHooks().clearDeckHistories = [&earlier] { ++earlier; };
    InstallTesselConnections();
    CountingHost firing;
    SetFiringHost(&firing);
    auto* manager = new CMyDocManager;
    auto* frame = new CMainFrame(manager, "main");
    SetMainFrameWindow(frame);
    auto* pane = new CPaneTessel(frame, PaneText);
    frame->RegisterPane(PaneText, pane);
    pane->OnInitialUpdate();
    for (int i = 0; i < 3; ++i)
        pane->NewQuickText();
    ASSERT_GE(pane->GetHistoryCombo()->GetCount(), 3u);

    // The main window's Play Text: command 1023 posted to the pane.
    wxQueueEvent(frame->GetPane(PaneText)->GetEventHandler(), new wxCommandEvent(wxEVT_MENU, 1023));
    wxTheApp->Yield(true);
    EXPECT_EQ(firing.fires, 1);

    GetSettingsHooks().clearDeckHistories();
    EXPECT_EQ(earlier, 1);
    EXPECT_EQ(pane->GetHistoryCombo()->GetCount(), 1u);
    for (int i = 0; i < CTesselHistory::kCount; ++i)
        EXPECT_FALSE(CTesselHistory::IsFilled(*pane->History().Entry(i))) << i;

    frame->UnregisterPane(PaneText);
    SetMainFrameWindow(nullptr);
    frame->Destroy();
    wxTheApp->Yield(true);
    delete manager;
    SetFiringHost(nullptr);
    GetSettingsHooks().clearDeckHistories = nullptr;
    DropPreviewHooks() = CDropPreviewHooks{};
    PreviewEngineHooks() = CPreviewEngineHooks{};
    TesselPaneHooks() = CTesselPaneHooks{};
}

} // namespace
