// The Text pane as start-up connects it: Clear History, after what was installed before
// it, empties the pane's quick texts, and the main window's Play Text fires its cue.
#include "app/gui/WiringTessel.h"
#include "app/gui/WiringPanes.h"

#include "app/BuiltInItems.h"
#include "app/Services.h"
#include "app/gui/SettingsDlg.h"
#include "base/GlobalHelpers.h"
#include "controls/gui/ControlHooks.h"
#include "firing/FiringHost.h"
#include "frame/gui/DropPreview.h"
#include "frame/gui/MainFrame.h"
#include "frame/gui/TesselPane.h"
#include "model/CueTemplates.h"
#include "model/ItemFactory.h"
#include "model/TextItem.h"
#include "dialogs/model/TemplateDialogs.h"
#include "output/gui/PreviewEngine.h"
#include "testsupport/TestEnvironment.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/bmpcbox.h>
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
    const CAppServices services = GetAppServices();
    InstallBuiltInItemsServices();
    ASSERT_EQ(GetAppServices().CreateBuiltInItems(), ServiceStatus::Done);
    InstallTesselConnections();
    CountingHost firing;
    SetFiringHost(&firing);
    auto* manager = new CMyDocManager;
    auto* frame = new CMainFrame(manager, "main");
    SetMainFrameWindow(frame);
    auto* pane = new CPaneTessel(frame, PaneText);
    frame->RegisterPane(PaneText, pane);
    pane->OnInitialUpdate();
    // The program's fresh quick texts: only the pane's own new one is offered.
    ASSERT_EQ(pane->GetHistoryCombo()->GetCount(), 1u);
    EXPECT_EQ(pane->GetHistoryCombo()->GetString(0), LoadResString(51946));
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
    DestroyBuiltInItems();
    GetAppServices() = services;
    GetSettingsHooks().clearDeckHistories = nullptr;
    DropPreviewHooks() = CDropPreviewHooks{};
    PreviewEngineHooks() = CPreviewEngineHooks{};
    TesselPaneHooks() = CTesselPaneHooks{};
}

// The Text pane's template gallery sits at the pane's foot under the page list, lists the
// text templates, and a template picked there goes to the quick text cue, which the pane
// shows again; after the store is read again the cue takes the list's first template.
TEST(WiringTessel, TheGalleryAtThePanesFootAppliesTheTemplateToTheQuickText)
{
    const wxString folder = wxString::FromUTF8(testsupport::MakeTempDir("tesselgallery")) + "/";
    CueTemplateEnvironment env;
    env.templatesFolder = [folder] { return folder; };
    env.userDataFolder = [folder] { return folder; };
    TheCueTemplates().SetEnvironment(std::move(env));
    TheCueTemplates().DefaultTemplateNames().fill(wxString());
    for (const char* name : {"Big", "Small"}) {
        std::unique_ptr<CMainItem> templ = CreateItemByCueType(CueTypeText, false);
        templ->Template = name;
        ASSERT_TRUE(TheCueTemplates().WriteTemplateFile(*templ, true)) << name;
    }
    const int32_t warning = ApplyTemplateWarningSwitch();
    ApplyTemplateWarningSwitch() = 1;
    InstallPaneTemplateGallery();
    auto* frame = new wxFrame(nullptr, wxID_ANY, "text", wxDefaultPosition, wxSize(360, 560));
    auto* pane = new CPaneTessel(frame, PaneText);
    frame->Show();
    pane->OnInitialUpdate();
    wxTheApp->Yield(true);

    CSelectEngineTemplateChild* child = pane->GetTemplateChild();
    ASSERT_NE(child, nullptr);
    auto* gallery = dynamic_cast<CChildTemplateDialog*>(child->GetWindow());
    ASSERT_NE(gallery, nullptr);
    EXPECT_TRUE(gallery->IsShown());
    EXPECT_GE(gallery->GetRect().GetTop(), pane->GetPageList()->GetRect().GetBottom())
        << "under the page list";
    EXPECT_EQ(gallery->GetRect().GetBottom() + 1, pane->GetClientSize().y) << "at the pane's foot";
    std::vector<wxString> names;
    for (const TemplateGalleryRow& row : gallery->GetRows())
        names.push_back(row.name);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<wxString>{"Big", "Small"}));

    // The user picks "Small" in the gallery's list.
    wxBitmapComboBox* list = gallery->GetMainCombo();
    const int small = list->FindString("Small");
    ASSERT_GE(small, 0);
    list->SetSelection(small);
    wxCommandEvent picked(wxEVT_COMBOBOX, list->GetId());
    picked.SetEventObject(list);
    picked.SetInt(small);
    list->GetEventHandler()->ProcessEvent(picked);
    EXPECT_EQ(pane->GetCurrentItem()->Template, "Small");

    // A new quick text: the gallery follows the pane's new cue.
    pane->NewQuickText();
    EXPECT_EQ(gallery->GetItem(), pane->GetCurrentItem());

    TheCueTemplates().RefreshOpenTemplateGalleries();
    EXPECT_EQ(pane->GetCurrentItem()->Template, gallery->GetRows().front().name);

    frame->Destroy();
    wxTheApp->Yield(true);
    ApplyTemplateWarningSwitch() = warning;
    SelectEngineHooks().createTemplateChild = nullptr;
    TheCueTemplates().Clear();
    TesselPaneHooks() = CTesselPaneHooks{};
}

} // namespace
