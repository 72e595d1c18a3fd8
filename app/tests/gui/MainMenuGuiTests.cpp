// The main window's menu bar against the commands of the program: every command of the
// menus with its text, its key and whether it is enabled, with a script open and
// without one. The application's enabling rules answer at the end of the routing, as
// the application object does in the program.
#include "app/AppCommands.h"
#include "app/gui/MainFrame.h"
#include "base/CommandIds.h"
#include "frame/gui/MainMenu.h"
#include "frame/tests/gui/ScriptViewFixture.h"

#include <gtest/gtest.h>
#include <wx/clipbrd.h>
#include <wx/menu.h>

#include <algorithm>

namespace {

using scriptviewtest::ScriptViewTest;

struct MenuRow {
    int command;
    const char* text;           // the menu text, a tab before the key
    bool withoutScript;         // enabled with no script open
    bool withScript;            // enabled with a script of two cues, none selected
};

// One monitor, no help book, a display settings program and PowerPoint present, no
// outside editor configured, the song library not open.
const MenuRow kMenuRows[] = {
    // File
    {57600, "&New\tCtrl+N", true, true},
    {57601, "&Open...\tCtrl+O", true, true},
    {57603, "&Save\tCtrl+S", true, true},
    {57604, "Save &As...", true, true},
    {33025, "Script P&roperties...", false, true},
    {32982, "Chec&k Media Files...", false, true},
    {40006, "Pac&k Presentation...", true, true},
    {39979, "&PowerPoint Slides...", true, true},
    {57606, "Print Set&up...", true, true},
    {57605, "Page Set&up...", true, true},
    {57607, "&Print...\tCtrl+P", true, true},
    {57609, "Print Pre&view", false, true},
    {57665, "E&xit", true, true},
    // Edit
    {57643, "&Undo\tCtrl+Z", false, false},
    {57644, "&Redo\tCtrl+Y", false, false},
    {57635, "Cu&t\tCtrl+X", false, false},
    {57634, "&Copy\tCtrl+C", false, false},
    {57637, "&Paste\tCtrl+V", false, false},
    {57632, "&Delete\tDel", false, false},
    {57636, "&Find...", false, false},
    {57642, "Select &All\tCtrl+A", false, true},
    {40162, "&Text", false, true},
    {40160, "&Lyric", false, true},
    {40161, "&Bible", false, true},
    {40048, "&Graphic", false, true},
    {40025, "A&nimation", false, true},
    {40026, "&Video", false, true},
    {40027, "&Slideshow", false, true},
    {40029, "S&ound", false, true},
    {40163, "Sc&ript Control", false, true},
    {40032, "&Comment", false, true},
    {40031, "Sou&nd Control", false, true},
    {40038, "&Web", false, true},
    {40069, "&PDF", false, true},
    {40040, "&Section", false, true},
    {14497, "BG to &Graphic Cue", false, false},
    {40034, "BG to &Animation Cue", false, false},
    {39990, "BG to &Video Cue", false, false},
    {40036, "FG to &Bible Cue BG", false, false},
    {40037, "FG to &Text Cue BG", false, false},
    {40039, "Export Text to &RTF File...", false, false},
    {39991, "Export Cue to Gra&phic File...", false, false},
    {40052, "Text to Song &Library...", false, false},
    {33409, "&Repaginate Text Cues", false, true},
    {32792, "Edit C&ue...", false, false},
    {32771, "C&lone", false, false},
    {33339, "Rename", false, false},
    {33345, "&Skip", false, false},
    {40187, "Auto Expand", false, true},
    {40186, "Auto Collapse", false, true},
    {40046, "E&xpand All", true, true},
    {40045, "Co&llapse All", true, true},
    // View
    {40049, "&Full Script", true, true},
    {40050, "C&ompact Script", true, true},
    {33051, "&Auto Scroll", true, true},
    {40104, "New &Audio Deck", false, false},
    // The decks are not in this window: their commands have no pane to show.
    {40035, "Elements Deck", false, false},
    {40100, "Song Deck", false, false},
    {40101, "Bible Deck", false, false},
    {32908, "Text Deck", false, false},
    {40102, "File Deck", false, false},
    {6965, "Cue Deck", false, false},
    {40105, "Web Deck", false, false},
    {40051, "Quiver", false, false},
    {33143, "Solo", true, true},
    {33144, "Deuce", true, true},
    {33145, "Quad", true, true},
    {40058, "S&imple", true, true},
    {40041, "S&tandard", true, true},
    {33027, "&Single Screen", true, true},
    {33028, "&Dual Screen", false, false},
    {40005, "&Triple Screen", false, false},
    {32985, "&Overlay Display\tCtrl+Shift+O", true, true},
    {33031, "Display on &Primary Monitor", false, false},
    {33032, "Display on S&econdary Monitor", false, false},
    {34813, "Display P&roperties...", true, true},
    // Insert
    {32772, "&Text...", false, true},
    {32773, "&Lyric...", false, true},
    {33055, "&Section", false, true},
    {32775, "&Bible...", false, true},
    {32774, "&Graphic...", false, true},
    {32776, "&Video File...", false, true},
    {33357, "Video Feed...", false, true},
    {33358, "Video DVD...", false, true},
    {32997, "A&nimation...", false, true},
    {33052, "&Slideshow...", false, true},
    {40091, "&PDF...", false, true},
    {33428, "&Web...", false, true},
    {32820, "&Sound...", false, true},
    {33383, "Sound Control...", false, true},
    {32777, "Script Control...", false, true},
    {32778, "&Comment", false, true},
    {33315, "Black", false, true},
    {33316, "White", false, true},
    // Play
    {32782, "Play &Next Cue\tF10", false, true},
    {32783, "Play &Previous Cue\tF9", false, false},
    {32791, "Play S&elected Cue\tF11", false, false},
    {32934, "Play &Text\tF2", true, true},
    {8976, "&Logo\tF5", true, true},
    {8977, "&Black\tF6", true, true},
    {8978, "B&ars\tF7", true, true},
    {8979, "&Stop All\tF8", true, true},
    {40064, "&Normal", false, true},
    {40065, "&Manual", false, true},
    {40066, "&Auto", false, true},
    {40067, "&Loop", false, true},
    {40068, "S&huffle", false, true},
    {40070, "Slide S&how", false, true},
    {32815, "Play Media", false, false},
    {32813, "Pause Media", false, false},
    {32811, "Stop Media", false, false},
    {34787, "Fade Play", false, false},
    {34785, "Fade Pause", false, false},
    {34786, "Fade Stop", false, false},
    // Tools
    {32821, "&Settings...", true, true},
    {32822, "Set-up &Assistant...", true, true},
    {40001, "&Resource Manager...", true, true},
    {991, "S&tart Page...", true, true},
    {33385, "&Back Up Library", true, true},
    {33386, "&Compact and Repair Library", true, true},
    {33340, "Check Song &Library", true, true},
    {33388, "Re&concile...", true, true},
    {32780, "&From Files...", false, false},
    {40178, "&Text Editor", false, false},
    {40179, "&Graphics Editor", false, false},
    {40180, "&Animation Editor", false, false},
    {40181, "&Video Editor", false, false},
    {40182, "&Sound Editor", false, false},
    {40183, "S&lideshow Editor", false, false},
    {40184, "&Web Editor", false, false},
    {40185, "&PDF Editor", false, false},
    {35001, "&Customize...", true, true},
    // Help
    {57667, "&Help Topics\tF1", false, false},
    {14575, "&Tutorials...", true, true},
    {7896, "Online &Support", true, true},
    {33419, "Get &New Media", true, true},
    {33415, "Media &Store", true, true},
    {33351, "Check for &Updates", true, true},
    {57664, "&About Cantivo...", true, true},
};

struct MainMenuTest : ScriptViewTest {
    void SetUp() override
    {
        ScriptViewTest::SetUp();
        commands.Hooks().scriptView = &GetScriptViewCommands;
        commands.Hooks().monitorCount = [] { return 1; };
        commands.Hooks().powerPointInstalled = [] { return true; };
        // The application's rules, last in the routing.
        wxTheApp->Bind(wxEVT_UPDATE_UI, &MainMenuTest::OnAppUpdate, this);
    }
    void TearDown() override
    {
        wxTheApp->Unbind(wxEVT_UPDATE_UI, &MainMenuTest::OnAppUpdate, this);
        ScriptViewTest::TearDown();
    }

    void OnAppUpdate(wxUpdateUIEvent& event)
    {
        const int id = UnmapCommandId(event.GetId());
        const std::vector<int>& table = GetAppCommandIds();
        if (std::find(table.begin(), table.end(), id) == table.end() && id != ID_FILE_CLOSE) {
            event.Skip();
            return;
        }
        CommandContext base;
        base.displaySettingsAvailable = true;
        base.settingsAvailable = true;
        base.editorConfigured = [](int) { return false; };
        const CommandUi ui = GetCommandUi(id, commands.GatherContext(base));
        event.Enable(ui.enabled);
        if (ui.check >= 0)
            event.Check(ui.check != 0);
    }

    // Every command item of the menu bar, popups included.
    static void CollectItems(const wxMenu& menu, std::vector<const wxMenuItem*>& items)
    {
        for (const wxMenuItem* item : menu.GetMenuItems()) {
            if (item->GetSubMenu())
                CollectItems(*item->GetSubMenu(), items);
            else if (!item->IsSeparator())
                items.push_back(item);
        }
    }
    std::vector<const wxMenuItem*> MenuItems() const
    {
        std::vector<const wxMenuItem*> items;
        for (size_t i = 0; i < frame->GetMenuBar()->GetMenuCount(); ++i)
            CollectItems(*frame->GetMenuBar()->GetMenu(i), items);
        return items;
    }

    // The enabled state of every command as the menus show them after an update.
    void UpdateMenus()
    {
        wxMenuBar* bar = frame->GetMenuBar();
        for (size_t i = 0; i < bar->GetMenuCount(); ++i)
            bar->GetMenu(i)->UpdateUI(frame->GetEventHandler());
    }

    void CloseScript()
    {
        doc->Modify(false);
        manager->CloseDocuments(true);
        doc = nullptr;
        view = nullptr;
        Settle();
    }

    int playbackMode = 0;
    int autoScroll = 1;
    int fullView = 1;
    CAppCommands commands{playbackMode, autoScroll, fullView};
};

TEST_F(MainMenuTest, EveryCommandHasItsTextKeyAndEnabling)
{
    Lyric(1);
    Lyric(2);
    Rebuild();
    // Plain text offers the script nothing to paste.
    if (wxTheClipboard->Open()) {
        wxTheClipboard->SetData(new wxTextDataObject("plain text"));
        wxTheClipboard->Close();
    }
    wxMenuBar* bar = frame->GetMenuBar();
    UpdateMenus();
    for (const MenuRow& row : kMenuRows) {
        const wxMenuItem* item = bar->FindItem(MapCommandId(row.command));
        ASSERT_NE(item, nullptr) << row.command << " is on no menu";
        EXPECT_EQ(item->GetItemLabel(), wxString::FromUTF8(row.text)) << row.command;
        const wxString key = wxString::FromUTF8(row.text).AfterFirst('\t');
        std::unique_ptr<wxAcceleratorEntry> accel(item->GetAccel());
        if (key.empty()) {
            EXPECT_EQ(accel, nullptr) << row.command;
        } else {
            ASSERT_NE(accel, nullptr) << row.command;
            wxAcceleratorEntry expected;
            ASSERT_TRUE(expected.FromString(key));
            EXPECT_EQ(accel->GetKeyCode(), expected.GetKeyCode()) << row.command;
            EXPECT_EQ(accel->GetFlags(), expected.GetFlags()) << row.command;
        }
        EXPECT_EQ(bar->IsEnabled(MapCommandId(row.command)), row.withScript) << row.command << " with a script";
    }

    // The table holds every command of the menus.
    for (const wxMenuItem* item : MenuItems()) {
        const int command = UnmapCommandId(item->GetId());
        const bool listed = std::any_of(std::begin(kMenuRows), std::end(kMenuRows),
                                        [command](const MenuRow& row) { return row.command == command; });
        EXPECT_TRUE(listed) << "{" << command << ", \"" << item->GetItemLabel() << "\", ?, "
                            << (item->IsEnabled() ? "true" : "false") << "},";
    }

    CloseScript();
    ASSERT_EQ(CReportView::GetScriptView(), nullptr);
    UpdateMenus();
    for (const MenuRow& row : kMenuRows)
        EXPECT_EQ(bar->IsEnabled(MapCommandId(row.command)), row.withoutScript) << row.command << " without a script";
}

TEST_F(MainMenuTest, EveryApplicationCommandWithATextIsOnAMenu)
{
    // The commands reached by keys or bars only: the key forms of Logo, Black and Bars,
    // the playback mode box, F12, the built-in items' edit commands (the panic buttons'
    // menus), the viewer menu, the tool bar's customize entry and the keyed messages
    // pane's Help button, and F1's Help.
    const std::vector<int> elsewhere{224,   225,   226,   34783, 32804, 33236,       32817,         32819, 33232,
                                     33233, 33234, 33235, 40260, 9123,  ID_FILE_CLOSE, ID_KEYED_MESSAGES_HELP, ID_HELP};
    wxMenuBar* bar = frame->GetMenuBar();
    for (int command : GetAppCommandIds()) {
        if (std::find(elsewhere.begin(), elsewhere.end(), command) != elsewhere.end())
            continue;
        EXPECT_NE(bar->FindItem(MapCommandId(command)), nullptr) << command;
    }
    // Close is made invisible; the unavailable commands stay on their menus.
    EXPECT_EQ(bar->FindItem(MapCommandId(ID_FILE_CLOSE)), nullptr);
    for (int command : GetUnavailableMenuCommands())
        EXPECT_NE(bar->FindItem(MapCommandId(command)), nullptr) << command;
}

// The recent files stand together before the File menu's last separator and "Exit",
// those the menu was built with as those opened later (the toolkit adds each new one
// at the menu's end).
TEST_F(MainMenuTest, RecentFilesStandBeforeExit)
{
    const auto fileMenu = [](wxMenu& menu) {
        std::vector<wxString> labels;
        for (const wxMenuItem* item : menu.GetMenuItems())
            labels.push_back(item->IsSeparator() ? wxString("-") : item->GetItemLabelText());
        return std::vector<wxString>(labels.end() - std::min<size_t>(labels.size(), 6), labels.end());
    };
    wxFileHistory* history = manager->GetFileHistory();
    ASSERT_NE(history, nullptr);
    wxMenu& built = *frame->GetMenuBar()->GetMenu(0);
    history->AddFileToHistory("/scripts/a.cvk");
    history->AddFileToHistory("/scripts/b.cvk");
    EXPECT_EQ(fileMenu(built), (std::vector<wxString>{"Print Preview", "-", "1 b.cvk", "2 a.cvk", "-", "Exit"}));

    // A menu built with the list, as at a start with recent files, then one more opened.
    std::unique_ptr<wxMenuBar> again(BuildMainMenuBar(manager));
    wxMenu& rebuilt = *again->GetMenu(0);
    history->AddFileToHistory("/scripts/c.cvk");
    EXPECT_EQ(fileMenu(rebuilt), (std::vector<wxString>{"-", "1 c.cvk", "2 b.cvk", "3 a.cvk", "-", "Exit"}));
    EXPECT_EQ(fileMenu(built), (std::vector<wxString>{"-", "1 c.cvk", "2 b.cvk", "3 a.cvk", "-", "Exit"}));
    manager->FileHistoryRemoveMenu(&rebuilt);
    while (history->GetCount() > 0)
        history->RemoveFileFromHistory(0);
}

TEST_F(MainMenuTest, ImportPopupFollowsThePresentationProgram)
{
    const auto importItem = [](CMainFrame* window) -> const wxMenuItem* {
        const wxMenuItem* slides = window->GetMenuBar()->FindItem(MapCommandId(39979));
        for (const wxMenuItem* item : window->GetMenuBar()->GetMenu(0)->GetMenuItems())
            if (slides && item->GetSubMenu() == slides->GetMenu())
                return item;
        return nullptr;
    };
    // The popup follows Pack Presentation: the File menu's eighth entry that is not a
    // separator (Close, hidden, is not on the menu).
    int controls = 0;
    const wxMenuItem* eighth = nullptr;
    for (const wxMenuItem* item : frame->GetMenuBar()->GetMenu(0)->GetMenuItems())
        if (!item->IsSeparator() && controls++ == 7)
            eighth = item;
    ASSERT_NE(importItem(frame), nullptr);
    ASSERT_EQ(eighth, importItem(frame));
    EXPECT_EQ(eighth->GetItemLabel(), "&Import");
    EXPECT_FALSE(importItem(frame)->IsEnabled());

    GetFrameHooks().slideImportAvailable = [] { return true; };
    CMyDocManager otherManager;
    auto* other = new CMainFrame(&otherManager, "other");
    EXPECT_TRUE(importItem(other)->IsEnabled());
    other->Destroy();
    wxTheApp->Yield(true);
}

} // namespace
