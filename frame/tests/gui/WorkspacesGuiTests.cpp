// User workspaces on the main window: saved, loaded after a restart with the panes where
// they were, deleted with their viewer settings; the Save and Delete dialogs' checks and
// questions; the menu's ten workspace commands, a new user's common files, a damaged
// file that changes nothing, and a file added from outside showing up in the menu.
#include "frame/WorkspaceFiles.h"
#include "frame/gui/FrameHooks.h"
#include "frame/gui/MainFrame.h"
#include "frame/gui/PaneHolder.h"
#include "frame/gui/ViewerPanes.h"
#include "frame/gui/WorkspaceDialogs.h"
#include "frame/gui/Workspaces.h"

#include "base/CommandIds.h"
#include "base/GlobalHelpers.h"
#include "controls/gui/ControlHooks.h"
#include "output/ViewerProperties.h"
#include "output/gui/Viewer.h"
#include "platform/AtomicFile.h"
#include "platform/MessageBox.h"
#include "platform/Profile.h"

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/filename.h>
#include <wx/menu.h>
#include <wx/panel.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace {

// The deck panes of the window stand in as plain panels.
constexpr int kDeckPanes[] = {PaneElements, PaneSongs, PaneBibles, PaneText, PaneFiles, PaneCues, PaneWeb, PaneQuiver};

// The registry profile of the viewer records, in memory.
class MemoryViewerStore : public IViewerSettingsStore, public IProfileValues {
public:
    std::map<wxString, std::map<wxString, wxString>> sections;

    void Access(const std::function<void(IProfileValues&)>& work) override { work(*this); }
    void DeleteSection(const wxString& section) override { sections.erase(section); }
    wxString GetProfileString(const wxString& section, const wxString& key, const wxString& fallback) override
    {
        const auto s = sections.find(section);
        if (s == sections.end())
            return fallback;
        const auto k = s->second.find(key);
        return k == s->second.end() ? fallback : k->second;
    }
    int GetProfileInt(const wxString& section, const wxString& key, int fallback) override
    {
        long value = fallback;
        return GetProfileString(section, key, "").ToLong(&value) ? static_cast<int>(value) : fallback;
    }
    bool WriteProfileString(const wxString& section, const wxString& key, const wxString& value) override
    {
        sections[section][key] = value;
        return true;
    }
    bool WriteProfileInt(const wxString& section, const wxString& key, int value) override
    {
        return WriteProfileString(section, key, wxString::Format("%d", value));
    }
};

// Fills the Save Workspace dialog once it runs and presses Save.
void AnswerSaveDialog(const wxString& name, int attempts = 200)
{
    wxTheApp->CallAfter([name, attempts] {
        for (wxWindow* window : wxTopLevelWindows)
            if (auto* dialog = dynamic_cast<CWorkspaceSaveDialog*>(window); dialog && dialog->IsModal()) {
                dialog->SetName(name);
                wxCommandEvent click(wxEVT_BUTTON, wxID_OK);
                click.SetEventObject(dialog);
                dialog->ProcessWindowEvent(click);
                return;
            }
        if (attempts > 0)
            AnswerSaveDialog(name, attempts - 1);
    });
}

struct PanePlace {
    int direction, layer, row, position;
    bool shown, floating;
    bool operator==(const PanePlace&) const = default;
};

std::ostream& operator<<(std::ostream& os, const PanePlace& p)
{
    return os << "{dir " << p.direction << " layer " << p.layer << " row " << p.row << " pos " << p.position
              << (p.shown ? " shown" : " hidden") << (p.floating ? " floating}" : "}");
}

struct WorkspacesTest : ::testing::Test {
    void SetUp() override
    {
        MessageBoxTestMode::Enable(true);
        MessageBoxTestMode::Clear();
        data = wxFileName::CreateTempFileName("workspacesgui");
        wxRemoveFile(data);
        wxFileName::Mkdir(data, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
        data += "/";
        GetWorkspaceHooks() = CWorkspaceHooks{};
        GetWorkspaceHooks().dataFolder = [this] { return data; };
        GetWorkspaceHooks().loginName = [this] { return login; };
        GetWorkspaceHooks().deleteSettings = [this](const wxString& name) { deleted.push_back(name.ToStdString()); };
        GetFrameHooks() = CFrameHooks{};
        GetFrameHooks().registry = &registry;
        GetFrameHooks().settings = &settings;
        RegisterPaneHolderClass();
        RegisterViewerPaneClass();
        for (int id : kDeckPanes)
            RegisterPaneClass(id, id, [](wxWindow* parent, int paneId) -> wxWindow* {
                return new wxPanel(parent, paneId, wxDefaultPosition, wxSize(120, 80));
            });
        GetViewerManager().LoadNames();
        manager = std::make_unique<CMyDocManager>();
        Start();
    }
    void TearDown() override
    {
        Stop();
        for (int id : kDeckPanes)
            UnregisterPaneClass(id, id);
        UnregisterPaneClass(kFirstViewerPaneId, kLastViewerPaneId);
        UnregisterPaneClass(PaneRightHolder, PaneRightHolder);
        UnregisterPaneClass(PaneLeftHolder, PaneLeftHolder);
        GetFrameHooks() = CFrameHooks{};
        GetWorkspaceHooks() = CWorkspaceHooks{};
        GetViewerManager().SetSettingsStore(nullptr);
        GetViewerManager().SetWorkspaceNameSource({});
        MessageBoxTestMode::Clear();
        wxFileName::Rmdir(data, wxPATH_RMDIR_RECURSIVE);
    }
    // As the program starts: the workspace list binds before the layout is restored.
    void Start()
    {
        frame = new CMainFrame(manager.get(), "main");
        SetMainFrameWindow(frame);
        list = InstallWorkspaces(frame);
        frame->RestoreLayout();
        frame->Show();
        Settle();
    }
    void Stop()
    {
        if (!frame)
            return;
        SetMainFrameWindow(nullptr);
        frame->Close(true);
        frame = nullptr;
        list = nullptr;
        Settle();
    }
    static void Settle()
    {
        for (int i = 0; i < 5; ++i) {
            wxTheApp->Yield(true);
            wxMilliSleep(5);
        }
    }
    wxString UserFolder() const { return GetWorkspaceUserFolder(data, login); }
    wxString CommonFolder() const { return GetWorkspaceCommonFolder(data); }
    wxAuiPaneInfo& Pane(int id) { return frame->GetDockingPaneManager().GetPane(wxString::Format("Pane%d", id)); }
    std::map<int, PanePlace> Places()
    {
        std::map<int, PanePlace> places;
        wxAuiPaneInfoArray& panes = frame->GetDockingPaneManager().GetAllPanes();
        for (size_t i = 0; i < panes.GetCount(); ++i) {
            long id = 0;
            if (panes[i].name.StartsWith("Pane") && panes[i].name.Mid(4).ToLong(&id))
                places[static_cast<int>(id)] = {panes[i].dock_direction, panes[i].dock_layer, panes[i].dock_row,
                                                panes[i].dock_pos,       panes[i].IsShown(),   panes[i].IsFloating()};
        }
        return places;
    }
    std::vector<std::string> MenuNames() const
    {
        wxArrayString names;
        list->GetNames(names);
        std::vector<std::string> out;
        for (const wxString& name : names)
            out.push_back(name.ToStdString());
        return out;
    }
    int ShownWorkspaceCommands() const
    {
        int shown = 0;
        for (int id = kWorkspaceFirstCommand; id <= kWorkspaceLastCommand; ++id)
            shown += frame->GetMenuBar()->FindItem(MapCommandId(id)) != nullptr;
        return shown;
    }
    void Command(int id)
    {
        wxCommandEvent event(wxEVT_MENU, MapCommandId(id));
        event.SetEventObject(frame);
        frame->ProcessWindowEvent(event);
    }
    // A layout unlike the built-in one: the Songs deck on the right in a row of its own,
    // the Files deck shown.
    void Rearrange()
    {
        Pane(PaneSongs).Show().Right().Row(1).Position(0);
        Pane(PaneFiles).Show();
        Pane(PaneText).Hide();
        frame->GetDockingPaneManager().Update();
        // The window's idle times bring its tab groups in step with the panes moved: the
        // hidden tabs take the places the layout gave the panes shown.
        for (int i = 0; i < 2; ++i) {
            wxIdleEvent idle;
            frame->ProcessWindowEvent(idle);
        }
    }

    wxString data;
    wxString login = "tester";
    std::vector<std::string> deleted;
    CMemoryFrameProfile registry;
    CMemoryFrameProfile settings;
    std::unique_ptr<CMyDocManager> manager;
    CMainFrame* frame = nullptr;
    CWorkspaceList* list = nullptr;
};

TEST_F(WorkspacesTest, SavedLoadedAfterARestartWithThePanesInPlaceThenDeleted)
{
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(ShownWorkspaceCommands(), 0);
    ASSERT_NE(CreateViewerPane(3), nullptr);
    Rearrange();
    const std::map<int, PanePlace> saved = Places();
    ASSERT_TRUE(saved.count(4900));
    ASSERT_TRUE(saved.count(PaneSongs));

    const int id = list->SaveAs("Sunday Service");
    EXPECT_EQ(id, kWorkspaceFirstCommand);
    EXPECT_TRUE(wxFileName::FileExists(UserFolder() + "Sunday Service.xml"));
    EXPECT_EQ(MenuNames(), (std::vector<std::string>{"Sunday Service"}));
    frame->SetCurrentLayout(id);
    EXPECT_EQ(frame->GetCurrentWorkspaceName(), "Sunday Service");

    // Restart: the workspace in use at exit comes back with its panes where they were.
    Stop();
    EXPECT_EQ(registry.GetString("Workspaces", "UserWorkspace", ""), "Sunday Service");
    Start();
    EXPECT_EQ(frame->GetCurrentLayout(), kWorkspaceFirstCommand);
    const std::map<int, PanePlace> loaded = Places();
    for (const auto& [pane, place] : saved) {
        ASSERT_TRUE(loaded.count(pane)) << pane;
        EXPECT_EQ(loaded.at(pane), place) << pane;
    }
    ASSERT_NE(FindViewerPaneForm(4900), nullptr);
    EXPECT_NE(FindViewerPaneForm(4900)->GetViewer(), nullptr);
    // The placeholders are made when the layout had none.
    EXPECT_NE(frame->FindDockingPane(PaneRightHolder), nullptr);
    EXPECT_NE(frame->FindDockingPane(PaneLeftHolder), nullptr);

    // Delete: asked first; No keeps it.
    {
        CWorkspaceDeleteDialog dialog(list, UserFolder(), frame);
        EXPECT_EQ(dialog.GetChosenName(), "Sunday Service");
        EXPECT_EQ(dialog.GetChosenIndex(), 0);
        MessageBoxTestMode::QueueAnswer(IDNO);
        EXPECT_FALSE(dialog.ConfirmDelete());
        ASSERT_EQ(MessageBoxTestMode::Shown().size(), 1u);
        EXPECT_EQ(MessageBoxTestMode::Shown()[0].text,
                  wxString::Format(LoadResString(843), "Sunday Service"));
        EXPECT_TRUE(wxFileName::FileExists(UserFolder() + "Sunday Service.xml"));
        MessageBoxTestMode::QueueAnswer(IDYES);
        EXPECT_TRUE(dialog.ConfirmDelete());
    }
    EXPECT_FALSE(wxFileName::FileExists(UserFolder() + "Sunday Service.xml"));
    // The only workspace gone: all ten commands are hidden; its viewer settings go too.
    EXPECT_EQ(ShownWorkspaceCommands(), 0);
    EXPECT_EQ(deleted, (std::vector<std::string>{"Sunday Service"}));
}

TEST_F(WorkspacesTest, TheWorkspaceShownFollowsItsNameWhenOthersComeAndGo)
{
    Rearrange();
    ASSERT_EQ(list->SaveAs("Morning"), kWorkspaceFirstCommand);
    ASSERT_EQ(list->SaveAs("Sunday"), kWorkspaceFirstCommand + 1);
    std::string morning;
    ReadWholeFile(UserFolder() + "Morning.xml", morning);
    frame->SetCurrentLayout(kWorkspaceFirstCommand + 1);

    // A file that sorts first moves "Sunday" to the third command; it stays the one shown.
    ASSERT_TRUE(WriteFileAtomically(UserFolder() + "Advent.xml", "x"));
    list->Enumerate();
    EXPECT_EQ(frame->GetCurrentLayout(), kWorkspaceFirstCommand + 2);
    EXPECT_EQ(frame->GetCurrentWorkspaceName(), "Sunday");

    // Deleting the workspace shown: the command it had now carries no other workspace's
    // name, so the layout saved at exit goes to no workspace file.
    ASSERT_TRUE(list->DeleteWorkspace("Sunday"));
    EXPECT_EQ(frame->GetCurrentLayout(), frame->GetActiveLayout());
    Stop();
    EXPECT_FALSE(wxFileName::FileExists(UserFolder() + "Sunday.xml"));
    std::string after;
    ReadWholeFile(UserFolder() + "Morning.xml", after);
    EXPECT_EQ(after, morning);
    EXPECT_EQ(registry.GetString("Workspaces", "UserWorkspace", ""), "Standard");
}

TEST_F(WorkspacesTest, SaveWorkspaceMakesItCurrentAndTheViewersKeepTheirSettingsUnderIt)
{
    // In place of the layout's default viewers, one of this test's own.
    CloseAllViewerPanes();
    auto store = std::make_shared<MemoryViewerStore>();
    GetViewerManager().SetSettingsStore(store);
    GetViewerManager().SetWorkspaceNameSource([this] { return frame ? frame->GetCurrentWorkspaceName() : wxString(); });
    ASSERT_NE(CreateViewerPane(4), nullptr);
    ASSERT_EQ(FindViewerPaneForm(4900)->GetViewer()->GetType(), ViewerLayoutDeuce);

    AnswerSaveDialog("Sunday");
    Command(34952);
    EXPECT_TRUE(wxFileName::FileExists(UserFolder() + "Sunday.xml"));
    EXPECT_EQ(frame->GetCurrentLayout(), kWorkspaceFirstCommand);
    EXPECT_EQ(store->GetProfileInt("Sunday~Viewer1", "Type", -1), ViewerLayoutDeuce);

    // After a restart the viewer comes back from the workspace's own settings.
    Stop();
    Start();
    EXPECT_EQ(frame->GetCurrentLayout(), kWorkspaceFirstCommand);
    ASSERT_NE(FindViewerPaneForm(4900), nullptr);
    ASSERT_NE(FindViewerPaneForm(4900)->GetViewer(), nullptr);
    EXPECT_EQ(FindViewerPaneForm(4900)->GetViewer()->GetType(), ViewerLayoutDeuce);
}

// At exit the viewers' settings are saved while the main window is still whole: they are
// filed under its workspace, and nothing is asked of it once the toolkit's destruction of
// the window (its destroy notice, then its children) has begun.
TEST_F(WorkspacesTest, TheViewersSaveTheirSettingsBeforeTheMainWindowIsDestroyed)
{
    CloseAllViewerPanes();
    std::vector<std::string> order;
    struct LoggingStore : MemoryViewerStore {
        std::vector<std::string>* order = nullptr;
        void Access(const std::function<void(IProfileValues&)>& work) override
        {
            order->push_back("save");
            MemoryViewerStore::Access(work);
        }
    };
    auto store = std::make_shared<LoggingStore>();
    store->order = &order;
    GetViewerManager().SetSettingsStore(store);
    CMainFrame* closing = frame;
    bool destroying = false;
    // The hooks below see this test's locals: they go before the locals do.
    struct Uninstall {
        ~Uninstall()
        {
            GetViewerManager().SetWorkspaceNameSource({});
            GetViewerManager().SetSettingsStore(nullptr);
        }
    } uninstall;
    GetViewerManager().SetWorkspaceNameSource([&] {
        order.push_back("name");
        // Asked once the window's destruction began, the answer would come from a
        // window that is no longer one.
        return destroying ? wxString("too late") : closing->GetCurrentWorkspaceName();
    });
    ASSERT_EQ(list->SaveAs("Sunday"), kWorkspaceFirstCommand);
    frame->SetCurrentLayout(kWorkspaceFirstCommand);
    ASSERT_NE(CreateViewerPane(4), nullptr);
    FindViewerPaneForm(4900)->GetViewer()->SetName("Band");
    frame->Bind(wxEVT_DESTROY, [&](wxWindowDestroyEvent& event) {
        if (event.GetEventObject() == closing) {
            destroying = true;
            order.push_back("destroy");
        }
        event.Skip();
    });
    order.clear();

    Stop();
    const auto destroyed = std::find(order.begin(), order.end(), "destroy");
    ASSERT_NE(destroyed, order.end());
    EXPECT_NE(std::find(order.begin(), destroyed, "save"), destroyed);
    EXPECT_EQ(std::find(destroyed, order.end(), "name"), order.end());
    EXPECT_EQ(std::find(destroyed, order.end(), "save"), order.end());
    EXPECT_EQ(store->GetProfileString("Sunday~Viewer1", "Name", ""), "Band");
    EXPECT_EQ(store->sections.count("too late~Viewer1"), 0u);
}

TEST_F(WorkspacesTest, TheWorkspaceCommandLoadsItsLayout)
{
    Rearrange();
    const std::map<int, PanePlace> arranged = Places();
    ASSERT_EQ(list->SaveAs("Evening"), kWorkspaceFirstCommand);
    // Back to the built-in arrangement, then the command.
    Command(40041);
    ASSERT_NE(Places(), arranged);
    Command(kWorkspaceFirstCommand);
    EXPECT_EQ(frame->GetCurrentLayout(), kWorkspaceFirstCommand);
    EXPECT_EQ(Places(), arranged);
    wxUpdateUIEvent update(MapCommandId(kWorkspaceFirstCommand));
    frame->ProcessWindowEvent(update);
    EXPECT_TRUE(update.GetChecked());
}

// The window is laid out once, at the end of the load: by then every viewer has the
// title of its record and its boxes share the room the layout gave its pane.
TEST_F(WorkspacesTest, ALoadedWorkspaceShowsItsViewersTitledWithTheirBoxesFillingThePane)
{
    ASSERT_NE(CreateViewerPane(4), nullptr);
    ASSERT_NE(CreateViewerPane(5), nullptr);
    Rearrange();
    ASSERT_EQ(list->SaveAs("Evening"), kWorkspaceFirstCommand);
    Command(40041);
    ASSERT_TRUE(list->LoadWorkspace("Evening", kWorkspaceFirstCommand));
    // Laid out already: laying the window out again moves nothing.
    std::map<wxWindow*, wxRect> placed;
    wxAuiPaneInfoArray& panes = frame->GetDockingPaneManager().GetAllPanes();
    for (size_t i = 0; i < panes.GetCount(); ++i)
        if (panes[i].window && panes[i].IsShown())
            placed[panes[i].window] = panes[i].window->GetRect();
    frame->GetDockingPaneManager().Update();
    for (const auto& [window, rect] : placed)
        EXPECT_EQ(window->GetRect(), rect) << window->GetId();

    int viewers = 0;
    for (int id = kFirstViewerPaneId; id <= kLastViewerPaneId; ++id) {
        const CPaneViewer* form = FindViewerPaneForm(id);
        if (!form)
            continue;
        ++viewers;
        ASSERT_NE(form->GetViewer(), nullptr) << id;
        const int layout = form->GetViewer()->GetType();
        EXPECT_EQ(frame->FindDockingPane(id)->caption, form->GetViewer()->GetName()) << id;
        const wxSize client = form->GetClientSize();
        EXPECT_GT(client.x, 1) << id;
        EXPECT_GT(client.y, 1) << id;
        const std::vector<CViewer*>& boxes = form->GetPictureBoxes();
        ASSERT_EQ(boxes.size(), static_cast<size_t>(ViewerCountForLayout(layout))) << id;
        for (size_t i = 0; i < boxes.size(); ++i)
            EXPECT_EQ(boxes[i]->GetRect(), ViewerRect(layout, static_cast<int>(i), client)) << id << "/" << i;
    }
    EXPECT_GE(viewers, 2);
}

TEST_F(WorkspacesTest, SaveDialogRefusesForbiddenCharactersAndAsksBeforeReplacing)
{
    CWorkspaceSaveDialog dialog(UserFolder(), frame);
    dialog.SetName("Morning/Evening");
    EXPECT_FALSE(dialog.CheckName());
    ASSERT_EQ(MessageBoxTestMode::Shown().size(), 1u);
    EXPECT_EQ(MessageBoxTestMode::Shown()[0].text, LoadResString(844));
    EXPECT_TRUE(LoadResString(844).EndsWith("\\ / : * ? \" < > |"));
    // The dialog keeps the name.
    EXPECT_EQ(dialog.GetName(), "Morning/Evening");

    // An empty name cannot be saved: the Save button is off.
    dialog.SetName(wxString());
    EXPECT_FALSE(dialog.CheckName());
    wxUpdateUIEvent update(wxID_OK);
    dialog.ProcessWindowEvent(update);
    EXPECT_FALSE(update.GetEnabled());

    ASSERT_TRUE(WriteFileAtomically(UserFolder() + "Sunday.xml", "keep me"));
    MessageBoxTestMode::Clear();
    dialog.SetName("Sunday");
    MessageBoxTestMode::QueueAnswer(IDNO);
    EXPECT_FALSE(dialog.CheckName());
    ASSERT_EQ(MessageBoxTestMode::Shown().size(), 1u);
    EXPECT_EQ(MessageBoxTestMode::Shown()[0].text, LoadResString(845));
    std::string bytes;
    ReadWholeFile(UserFolder() + "Sunday.xml", bytes);
    EXPECT_EQ(bytes, "keep me");
    MessageBoxTestMode::QueueAnswer(IDYES);
    EXPECT_TRUE(dialog.CheckName());

    dialog.SetName("Sunday 2");
    EXPECT_TRUE(dialog.CheckName());
}

TEST_F(WorkspacesTest, ANewUserGetsTheCommonFilesAndOfElevenTheFirstTenByName)
{
    ASSERT_TRUE(wxFileName::Mkdir(CommonFolder(), wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL));
    const char* const files[] = {"k.xml", "J.xml", "i.xml", "H.xml", "g.xml", "F.xml",
                                 "e.xml", "D.xml", "c.xml", "B.xml", "Alpha.XML"};
    for (const char* file : files)
        ASSERT_TRUE(WriteFileAtomically(CommonFolder() + file, "x"));
    login = "newcomer";
    ASSERT_FALSE(wxFileName::DirExists(UserFolder()));
    list->Enumerate();
    EXPECT_TRUE(wxFileName::FileExists(UserFolder() + "k.xml"));
    EXPECT_EQ(MenuNames(), (std::vector<std::string>{"Alpha", "B", "c", "D", "e", "F", "g", "H", "i", "J"}));
    EXPECT_EQ(ShownWorkspaceCommands(), 10);
    EXPECT_EQ(list->FindId("Alpha"), kWorkspaceFirstCommand);
    EXPECT_EQ(list->FindId("J"), kWorkspaceLastCommand);
    EXPECT_EQ(list->FindId("k"), -1);
    EXPECT_EQ(list->FindId("alpha"), -1);
    // The eleventh stays on disk.
    EXPECT_TRUE(wxFileName::FileExists(UserFolder() + "k.xml"));
}

TEST_F(WorkspacesTest, ADamagedFileLeavesTheLayoutAsItWas)
{
    ASSERT_TRUE(WriteFileAtomically(UserFolder() + "Broken.xml", "<Workspace><Common><Perspective>la"));
    ASSERT_TRUE(WriteFileAtomically(UserFolder() + "Foreign.xml",
                                    "<Workspace><Common><Pane Id=\"5013\"/><Perspective>layout2|name=Other;state=0|"
                                    "</Perspective></Common></Workspace>"));
    list->Enumerate();
    Rearrange();
    // The viewers are closed all the same, and the Quiver pane docked below the last of
    // them moves up in their place.
    const auto besideViewers = [](const auto& place) { return IsViewerPaneId(place.first) || place.first == PaneQuiver; };
    std::map<int, PanePlace> before = Places();
    std::erase_if(before, besideViewers);
    for (const char* name : {"Broken", "Foreign"}) {
        const int id = list->FindId(name);
        ASSERT_GT(id, 0) << name;
        EXPECT_FALSE(list->LoadWorkspace(name, id)) << name;
        std::map<int, PanePlace> after = Places();
        std::erase_if(after, besideViewers);
        EXPECT_EQ(after, before) << name;
        EXPECT_EQ(frame->GetCurrentLayout(), id) << name;
    }
}

TEST_F(WorkspacesTest, AFileAddedFromOutsideAppearsInTheMenu)
{
    // The folder watcher works inside a running event loop.
    wxEventLoop loop;
    wxEventLoopActivator active(&loop);
    list->Enumerate();
    ASSERT_EQ(list->GetWatchedFolder(), UserFolder());
    ASSERT_TRUE(WriteFileAtomically(UserFolder() + "Added Later.xml", "x"));
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (list->FindId("Added Later") < 0 && std::chrono::steady_clock::now() < until) {
        wxTheApp->Yield(true);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(list->FindId("Added Later"), kWorkspaceFirstCommand);
    wxRemoveFile(UserFolder() + "Added Later.xml");
    const auto gone = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (list->FindId("Added Later") > 0 && std::chrono::steady_clock::now() < gone) {
        wxTheApp->Yield(true);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(ShownWorkspaceCommands(), 0);
}

TEST_F(WorkspacesTest, SaveAndDeleteCommandsAreInTheLayoutMenu)
{
    wxMenu* menu = nullptr;
    ASSERT_NE(frame->GetMenuBar()->FindItem(MapCommandId(40058), &menu), nullptr);
    EXPECT_NE(menu->FindChildItem(MapCommandId(34952)), nullptr);
    EXPECT_NE(menu->FindChildItem(MapCommandId(34951)), nullptr);
    wxUpdateUIEvent save(MapCommandId(34952));
    frame->ProcessWindowEvent(save);
    EXPECT_TRUE(save.GetEnabled());
    // Nothing to delete yet.
    wxUpdateUIEvent remove(MapCommandId(34951));
    frame->ProcessWindowEvent(remove);
    EXPECT_FALSE(remove.GetEnabled());
    ASSERT_EQ(list->SaveAs("A & B"), kWorkspaceFirstCommand);
    EXPECT_EQ(list->GetName(kWorkspaceFirstCommand), "A & B");
    wxUpdateUIEvent again(MapCommandId(34951));
    frame->ProcessWindowEvent(again);
    EXPECT_TRUE(again.GetEnabled());
}

} // namespace
