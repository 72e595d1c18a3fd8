// The Time Trigger window: one window per owner with retargeting and closing, rows
// added up to the end of the script, cell edits under the timeline's rules with the
// refused ones shown, the tool bar's enabling rules and its commands reaching the owner,
// and the bar, menus, options and keys as the customize sheet changes them.
#include "frame/gui/TimeTriggerEditor.h"

#include "firing/tests/FiringFakes.h"
#include "frame/gui/FrameHooks.h"
#include "media/MediaData.h"
#include "model/CommentItem.h"
#include "platform/MessageBox.h"

#include <gtest/gtest.h>
#include <memory>
#include <wx/frame.h>
#include <wx/aui/auibar.h>
#include <wx/combobox.h>
#include <wx/grid.h>
#include <wx/menu.h>

using namespace firingtest;

namespace {

class TimeTriggerEditorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        MessageBoxTestMode::Enable(true);
        MessageBoxTestMode::Clear();
        SetFiringHost(&host);
        manager = std::make_unique<CCueFireManager>(&script.doc);
        host.manager = manager.get();
        for (auto*& owner : owners) {
            owner = new wxFrame(nullptr, wxID_ANY, "owner");
            owner->Bind(EVT_TIME_TRIGGER_NOTIFY, [this](wxCommandEvent& e) { notices.push_back(e.GetInt()); });
            owner->Bind(wxEVT_MENU, [this](wxCommandEvent& e) { commands.push_back(e.GetId()); });
            owner->Show();
        }
    }
    void TearDown() override
    {
        for (auto* owner : owners)
            owner->Destroy();
        wxTheApp->ProcessIdle();
        manager.reset();
        SetFiringHost(nullptr);
        MessageBoxTestMode::Clear();
    }
    wxString LastBox()
    {
        const auto& shown = MessageBoxTestMode::Shown();
        return shown.empty() ? wxString() : shown.back().text;
    }

    Script script;
    RecordingHost host;
    std::unique_ptr<CCueFireManager> manager;
    wxFrame* owners[2] = {};
    std::vector<int> notices;
    std::vector<int> commands;
};

TEST_F(TimeTriggerEditorTest, OneWindowPerOwnerRetargetedAndClosed)
{
    CMainItem* a = script.Text(10, 2);
    CMainItem* b = script.Text(11, 2);
    EXPECT_EQ(GetTimeTriggerWindow(a, manager.get(), owners[0], false), nullptr);
    CTBMTrigger* first = GetTimeTriggerWindow(a, manager.get(), owners[0], true);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetTitle(), "Time Trigger");
    EXPECT_EQ(FindTimeTriggerWindow(owners[0]), first);
    EXPECT_EQ(FindTimeTriggerWindow(owners[1]), nullptr);

    ASSERT_TRUE(first->AddPointRow());
    EXPECT_EQ(GetTimeTriggerWindow(b, manager.get(), owners[0], true), first);   // retargeted, not a second one
    EXPECT_EQ(first->GetCue(), b);
    EXPECT_EQ(first->GetGrid()->GetNumberRows(), 1);   // only the header row is left
    EXPECT_TRUE(first->Timeline().IsEmpty());

    CTBMTrigger* second = GetTimeTriggerWindow(a, manager.get(), owners[1], true);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);

    // Only the window made current last is closed, and only for its own owner and runner.
    CloseTimeTriggerWindow(manager.get(), owners[0], false);
    EXPECT_EQ(FindTimeTriggerWindow(owners[0]), first);
    CCueFireManager other(&script.doc);
    CloseTimeTriggerWindow(&other, owners[1], false);
    EXPECT_EQ(FindTimeTriggerWindow(owners[1]), second);
    notices.clear();
    // Closing drops the application's current cue before the owner hears of it.
    GetFrameHooks().resetCurrentCue = [this] { notices.push_back(-1); };
    CloseTimeTriggerWindow(manager.get(), owners[1], false);
    GetFrameHooks().resetCurrentCue = nullptr;
    EXPECT_EQ(FindTimeTriggerWindow(owners[1]), nullptr);
    EXPECT_EQ(notices, (std::vector<int>{0, -1, 2}));   // modified dropped, current cue dropped, closing
    EXPECT_EQ(FindTimeTriggerWindow(owners[0]), first);
}

TEST_F(TimeTriggerEditorTest, RowsEndWithTheScriptAndEditsFollowTheRules)
{
    CMainItem* cue = script.Text(10, 3, true);   // a hidden blank page, then three
    script.Image(11)->Index = 1;
    CTBMTrigger* window = GetTimeTriggerWindow(cue, manager.get(), owners[0], true);
    ASSERT_NE(window, nullptr);
    std::vector<wxString> status;
    int added = 0;
    while (added < 10 && window->AddPointRow()) {
        status.push_back(window->GetStatusText());
        ++added;
    }
    // Cue number and visible page (the hidden blank page is not counted), then the type.
    EXPECT_EQ(status, (std::vector<wxString>{ "1.1 Text cue", "1.2 Text cue", "1.3 Text cue", "2 Graphic cue" }));
    EXPECT_GT(added, 0);
    EXPECT_LT(added, 10);
    EXPECT_EQ(LastBox(), "There are no more cues/sub-cues left.");
    EXPECT_EQ(window->GetGrid()->GetNumberRows(), added + 1);
    EXPECT_EQ(window->GetGrid()->GetCellValue(added, 0), wxString::Format("%d", (added - 1) * 1000));
    EXPECT_EQ(window->GetGrid()->GetCellValue(added, 2), "1000");
    EXPECT_EQ(window->GetGrid()->GetCellValue(1, 4), "Play Next");

    TriggerTimeline timeline;
    timeline.Durations = { 5000, 3000, 4000 };
    window->ClearGrid();
    window->SetTimeline(timeline);
    window->LoadGrid();
    ASSERT_EQ(window->GetGrid()->GetNumberRows(), 4);
    EXPECT_TRUE(window->Saved);
    EXPECT_TRUE(window->ApplyCellEdit(3, 0, 6000));
    EXPECT_EQ(window->Timeline().Durations, (std::vector<int32_t>{ 5000, 1000, 4000 }));
    EXPECT_EQ(window->GetGrid()->GetCellValue(2, 2), "1000");
    EXPECT_EQ(window->GetGrid()->GetCellValue(3, 0), "6000");

    struct Refused { int row, col; int32_t ms; const char* text; };
    const Refused refused[] = {
        { 3, 0, 1500, "Timepoint start time is too small." },
        { 1, 0, 500, "Invalid start time of first timepoint." },
        { 2, 2, 999, "Invalid duration." },
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(r.text);
        EXPECT_FALSE(window->ApplyCellEdit(r.row, r.col, r.ms));
        EXPECT_EQ(LastBox(), r.text);
        EXPECT_EQ(window->Timeline().Durations, (std::vector<int32_t>{ 5000, 1000, 4000 }));
    }
}

TEST_F(TimeTriggerEditorTest, ToolBarRulesAndCommandsGoToTheOwner)
{
    CMainItem* cue = script.Text(10, 3);
    CTBMTrigger* window = GetTimeTriggerWindow(cue, manager.get(), owners[0], true);
    ASSERT_NE(window, nullptr);
    struct Case {
        const char* name;
        bool recording, paused, saved;
        bool clear, browse, save, record, stop, playNext;
        const char* recordFace;   // the record button's tooltip
    };
    const Case cases[] = {
        { "idle", false, false, false, true, false, true, true, false, false, "Record" },
        { "saved", false, false, true, true, false, true, false, false, false, "Record" },
        { "recording", true, false, false, false, false, false, true, true, true, "Pause" },
        { "paused", true, true, false, false, false, false, true, true, false, "Record" },
    };
    window->Timeline().Durations = { 1000 };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        window->Recording = c.recording;
        window->Paused = c.paused;
        window->Saved = c.saved;
        EXPECT_EQ(window->IsCommandEnabled(IdTriggerClearGrid), c.clear);
        EXPECT_EQ(window->IsCommandEnabled(IdTriggerBrowseAction), c.browse);
        EXPECT_EQ(window->IsCommandEnabled(IdTriggerSave), c.save);
        EXPECT_EQ(window->IsCommandEnabled(IdTriggerRecord), c.record);
        EXPECT_EQ(window->IsCommandEnabled(IdTriggerStop), c.stop);
        EXPECT_EQ(window->IsCommandEnabled(IdTriggerPlayNext), c.playNext);
        window->RefreshCommands();
        EXPECT_EQ(window->GetTriggerToolBar()->FindTool(IdTriggerRecord)->GetShortHelp(), c.recordFace);
        EXPECT_EQ(window->GetTriggerToolBar()->GetToolEnabled(IdTriggerStop), c.stop);
    }
    // The same state reaches the buttons of the shown window at idle time.
    window->Show();
    window->Recording = true;
    window->Paused = false;
    window->Saved = false;
    wxTheApp->ProcessIdle();
    EXPECT_EQ(window->GetTriggerToolBar()->FindTool(IdTriggerRecord)->GetShortHelp(), "Pause");
    EXPECT_FALSE(window->GetTriggerToolBar()->GetToolEnabled(IdTriggerSave));
    window->Timeline().Durations = { 0 };
    window->Paused = false;
    EXPECT_FALSE(window->IsCommandEnabled(IdTriggerPlayNext));

    window->Timeline().Durations = { 1000 };
    window->RecordingTick();
    EXPECT_EQ(window->Elapsed, 1000);
    EXPECT_EQ(window->Timeline().GetLastDuration(), 2000);

    for (int id : { IdTriggerClearGrid, IdTriggerRecord, IdTriggerPlayNext }) {
        wxCommandEvent tool(wxEVT_TOOL, id);
        window->GetEventHandler()->ProcessEvent(tool);
    }
    EXPECT_EQ(commands, (std::vector<int>{ IdTriggerClearGrid, IdTriggerRecord, IdTriggerPlayNext }));
    // Customise opens the customize sheet over the window's own bar, not a command of
    // the owner's.
    ICustomizeBars* customized = nullptr;
    GetFrameHooks().customizeBars = [&](ICustomizeBars& bars) { customized = &bars; };
    wxCommandEvent customise(wxEVT_TOOL, IdTriggerCustomize);
    window->GetEventHandler()->ProcessEvent(customise);
    GetFrameHooks().customizeBars = nullptr;
    EXPECT_EQ(commands.size(), 3u);
    EXPECT_EQ(customized, static_cast<ICustomizeBars*>(window));
    EXPECT_TRUE(MessageBoxTestMode::Shown().empty());
    EXPECT_EQ(window->GetTimeBaseCombo()->GetCount(), 1u);   // a text cue is timed by the clock only
    EXPECT_EQ(window->GetTimeBaseData(), -1);
}

// What the customize sheet does to the window: its bar's commands taken off, put back
// and moved, a menu of the user's own with commands in it, the options, and keys that
// move from command to command; the time base box stays at the bar's end throughout.
TEST_F(TimeTriggerEditorTest, ToolBarMenusOptionsAndKeysFollowTheCustomizeSheet)
{
    CTBMTrigger* window = GetTimeTriggerWindow(script.Text(10, 2), manager.get(), owners[0], true);
    ASSERT_NE(window, nullptr);
    ICustomizeBars& bars = *window;
    wxAuiToolBar* bar = window->GetTriggerToolBar();
    // The bar shows its list, then a separator and the time base box.
    const auto barShowsItsList = [&] {
        const std::vector<int> commands = bars.GetBarCommands(1);
        if (bar->GetToolCount() != commands.size() + 2 ||
            bar->FindToolByIndex(static_cast<int>(commands.size()) + 1)->GetWindow() != window->GetTimeBaseCombo())
            return false;
        for (size_t i = 0; i < commands.size(); ++i) {
            wxAuiToolBarItem* tool = bar->FindToolByIndex(static_cast<int>(i));
            const bool same = commands[i] == kBarSeparator ? tool->GetKind() == wxITEM_SEPARATOR
                              : IsBarUserMenu(commands[i]) ? tool->GetWindow() != nullptr
                                                           : tool->GetId() == commands[i];
            if (!same)
                return false;
        }
        return true;
    };
    const std::vector<int> first = {IdTriggerClearGrid, IdTriggerBrowseAction, IdTriggerSave, kBarSeparator,
                                    IdTriggerRecord,    IdTriggerStop,         IdTriggerPlayNext};
    EXPECT_EQ(bars.GetBarCommands(1), first);
    EXPECT_TRUE(barShowsItsList());
    const std::vector<ICustomizeBars::Category> categories = bars.GetCategories();
    ASSERT_EQ(categories.size(), 2u);
    EXPECT_EQ(categories[0].name, "All Commands");
    EXPECT_EQ(categories[0].commands, (std::vector<int>{IdTriggerBrowseAction, IdTriggerClearGrid, IdTriggerPlayNext,
                                                        IdTriggerRecord, IdTriggerSave, IdTriggerStop}));
    EXPECT_EQ(categories[1].name, "New Menu");
    EXPECT_EQ(categories[1].commands, (std::vector<int>{kBarNewMenu}));

    EXPECT_TRUE(bars.RemoveBarEntry(1, 1));
    EXPECT_EQ(bar->FindTool(IdTriggerBrowseAction), nullptr);
    EXPECT_TRUE(bars.InsertBarCommand(1, IdTriggerBrowseAction, 0));
    EXPECT_TRUE(bars.MoveBarCommand(1, 0, 2));
    EXPECT_FALSE(bars.InsertBarCommand(1, 57600, 0));   // not a command of this window
    EXPECT_FALSE(bars.InsertBarSeparator(1, 0));
    EXPECT_EQ(bars.GetBarCommands(1)[1], IdTriggerBrowseAction);
    EXPECT_TRUE(barShowsItsList());

    // A menu of the user's own at the bar's end, holding two commands.
    ASSERT_TRUE(bars.InsertBarCommand(1, kBarNewMenu, 99));
    const int menu = bars.GetBarCommands(1).back();
    ASSERT_TRUE(IsBarUserMenu(menu));
    EXPECT_EQ(bars.GetUserMenus(), (std::vector<int>{menu}));
    EXPECT_TRUE(bars.InsertUserMenuCommand(menu, IdTriggerStop, 0));
    EXPECT_TRUE(bars.InsertUserMenuCommand(menu, IdTriggerPlayNext, 1));
    EXPECT_FALSE(bars.InsertUserMenuCommand(menu, 57600, 0));
    EXPECT_TRUE(bars.RenameUserMenu(menu, "Takes"));
    EXPECT_TRUE(barShowsItsList());
    wxWindow* button = bar->FindToolByIndex(static_cast<int>(bars.GetBarCommands(1).size()) - 1)->GetWindow();
    EXPECT_EQ(button->GetLabel(), "Takes");
    std::unique_ptr<wxMenu> popup(window->BuildUserMenu(menu));
    ASSERT_EQ(popup->GetMenuItemCount(), 2u);
    EXPECT_EQ(popup->FindItemByPosition(0)->GetId(), IdTriggerStop);
    EXPECT_FALSE(popup->FindItemByPosition(0)->IsEnabled());   // nothing is recording

    // Options: large icons and tips with their keys.
    bars.SetBarOptions({true, true, true});
    EXPECT_EQ(bar->FindTool(IdTriggerSave)->GetBitmapBundle().GetDefaultSize().GetHeight(), 32);
    ICustomizeKeys* keys = bars.GetCommandKeys();
    ASSERT_NE(keys, nullptr);
    EXPECT_TRUE(keys->AssignKey(IdTriggerPlayNext, "Ctrl+N"));
    EXPECT_EQ(keys->GetKeys(IdTriggerPlayNext), (std::vector<wxString>{"Ctrl+N"}));
    EXPECT_TRUE(keys->AssignKey(IdTriggerSave, "Ctrl+N"));   // the key leaves Play next
    EXPECT_TRUE(keys->GetKeys(IdTriggerPlayNext).empty());
    EXPECT_EQ(keys->FindCommand("Ctrl+N"), IdTriggerSave);
    EXPECT_EQ(bar->FindTool(IdTriggerSave)->GetShortHelp(), "Save (Ctrl+N)");
    EXPECT_FALSE(keys->AssignKey(57600, "Ctrl+M"));
    bars.SetBarOptions({false, false, false});
    EXPECT_EQ(bar->FindTool(IdTriggerSave)->GetShortHelp(), "");

    // While the sheet is open only the bar stays in reach.
    std::vector<wxWeakRef<wxWindow>> disabled;
    bars.DisableAllButBars(disabled);
    EXPECT_FALSE(window->GetGrid()->IsEnabled());
    EXPECT_TRUE(bar->IsEnabled());
    for (auto& part : disabled)
        part->Enable();

    bars.ResetBar(1);
    keys->ResetKeys();
    EXPECT_EQ(bars.GetBarCommands(1), first);
    EXPECT_TRUE(bars.GetUserMenus().empty());
    EXPECT_EQ(keys->FindCommand("Ctrl+N"), 0);
    EXPECT_TRUE(barShowsItsList());
}

TEST_F(TimeTriggerEditorTest, TimeBaseOffersMediaLongEnoughToTimeTheCue)
{
    auto* cue = script.Add(std::make_unique<CMediaItem>(CueTypeVideo));
    cue->UniqueNumber = 20;
    CMediaData& fg = cue->GetVerseForeground(0);
    CMediaData& bg = cue->GetCurrentBackgroundData();
    CTBMTrigger* window = GetTimeTriggerWindow(cue, manager.get(), owners[0], true);
    ASSERT_NE(window, nullptr);
    wxComboBox* combo = window->GetTimeBaseCombo();
    // Which media are offered: video and sound that run a second or more, by what the
    // medium is, not where it comes from.
    struct Medium { int source; const char* path; int32_t from, to; };
    struct Offer {
        const char* name;
        Medium fore, back;
        std::vector<wxString> entries;
        int lastData;
    };
    const Offer offers[] = {
        { "video file in front", { kSourceFile, "/media/clip.mp4", 1000, 6000 }, { kSourceFile, "/media/short.mp3", 0, 999 },
          { "Timer", "clip.mp4" }, 0 },
        { "sound file behind", { kSourceNone, "", 0, 1 }, { kSourceFile, "/media/hymn.mp3", 0, 1000 }, { "Timer", "hymn.mp3" }, 2 },
        { "DVD in front", { kSourceDvd, "/media/dvd", 0, 60000 }, { kSourceNone, "", 0, 1 }, { "Timer", "dvd" }, 0 },
        { "a picture or a web page times nothing", { kSourceFile, "/media/p.png", 0, 60000 },
          { kSourceWeb, "http://example.invalid/v.mp4", 0, 60000 }, { "Timer" }, -1 },
    };
    for (const auto& o : offers) {
        SCOPED_TRACE(o.name);
        fg.SourceType = o.fore.source;
        fg.Path = o.fore.path;
        fg.PlayFrom = o.fore.from;
        fg.PlayTo = o.fore.to;
        bg.SourceType = o.back.source;
        bg.Path = o.back.path;
        bg.PlayFrom = o.back.from;
        bg.PlayTo = o.back.to;
        ASSERT_EQ(GetTimeTriggerWindow(cue, manager.get(), owners[0], true), window);
        std::vector<wxString> entries;
        for (unsigned i = 0; i < combo->GetCount(); ++i)
            entries.push_back(combo->GetString(i));
        EXPECT_EQ(entries, o.entries);
        combo->SetSelection(static_cast<int>(combo->GetCount()) - 1);
        EXPECT_EQ(window->GetTimeBaseData(), o.lastData);
    }
    fg.SourceType = kSourceFile;
    fg.Path = "/media/clip.mp4";
    fg.PlayFrom = 1000;
    fg.PlayTo = 6000;
    ASSERT_EQ(GetTimeTriggerWindow(cue, manager.get(), owners[0], true), window);
    combo->SetSelection(1);
    EXPECT_EQ(window->GetTimeBaseData(), 0);
    // With a medium chosen as the time base, recording cannot be paused from here.
    window->Recording = true;
    EXPECT_FALSE(window->IsCommandEnabled(IdTriggerRecord));
    window->Recording = false;

    // A kind 8 medium times the cue only when the cue that follows runs the same medium on
    // (or nothing follows); it then keeps the clock's item data.
    fg.SourceType = kSourceFile;
    fg.Path = "/media/show.swf";
    struct Case { const char* name; int following; const char* path; bool offered; };
    const Case cases[] = {
        { "nothing follows", -1, "", true },
        { "the same animation follows", kSourceFile, "/media/show.swf", true },
        { "another animation follows", kSourceFile, "/media/other.swf", false },
        { "a picture follows", kSourceFile, "/media/show.png", false },
        { "a comment follows", -2, "", false },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        while (script.doc.Cues.GetSize() > 1) {
            CItem* old = script.doc.Cues[1];
            script.doc.Cues.RemoveAt(1);
            delete old;
        }
        if (c.following == -2) {
            script.Add(std::make_unique<CCommentItem>())->UniqueNumber = 21;
        } else if (c.following != -1) {
            CMediaItem* next = script.Image(21);
            next->GetVerseForeground(0).SourceType = c.following;
            next->GetVerseForeground(0).Path = c.path;
        }
        ASSERT_EQ(GetTimeTriggerWindow(cue, manager.get(), owners[0], true), window);
        ASSERT_EQ(combo->GetCount(), c.offered ? 2u : 1u);
        if (c.offered) {
            combo->SetSelection(1);
            EXPECT_EQ(window->GetTimeBaseData(), -1);
        }
    }
}

} // namespace
