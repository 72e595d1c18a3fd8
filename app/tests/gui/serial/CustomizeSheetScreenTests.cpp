// The customize sheet with the real pointer: a command dragged out of the open sheet lands
// on the Standard bar where it is let go, and a button dragged along the bar moves (New,
// disabled here without document templates: while the sheet is open every button can be
// dragged). The bars must stay within reach of a drag while the sheet is open.
#include "app/gui/CustomizeSheet.h"
#include "base/CommandIds.h"
#include "controls/tests/gui/PointerScript.h"
#include "frame/tests/gui/MainFrameFixture.h"

#include <gtest/gtest.h>
#include <wx/aui/auibar.h>
#include <wx/listbox.h>
#include <wx/timer.h>
#include <wx/utils.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <memory>

namespace {

// Runs on the program's loop (the sheet's own while it is open).
struct Watch : wxTimer {
    explicit Watch(std::function<void()> tick) : m_tick(std::move(tick)) { Start(15); }
    void Notify() override { m_tick(); }
    std::function<void()> m_tick;
};

// The list box of the window (or of its children) whose first entry is `first`.
wxListBox* FindList(wxWindow* window, const wxString& first)
{
    if (auto* list = dynamic_cast<wxListBox*>(window); list && list->GetCount() > 0 && list->GetString(0) == first)
        return list;
    for (wxWindow* child : window->GetChildren())
        if (wxListBox* found = FindList(child, first))
            return found;
    return nullptr;
}

using CustomizeSheetScreenTest = MainFrameFixture;

TEST_F(CustomizeSheetScreenTest, CommandDraggedFromTheSheetLandsOnTheBarAndABarButtonMovesAlongIt)
{
    CMainFrame* frame = Start();
    frame->SetSize(20, 20, 1200, 700);
    frame->Show();
    const wxLongLong shown = wxGetLocalTimeMillis() + 5000;
    while (!frame->GetStandardBar()->IsShownOnScreen() && wxGetLocalTimeMillis() < shown)
        wxTheApp->Yield(true);
    wxAuiToolBar* bar = frame->GetStandardBar();
    const auto toolRect = [bar](int command) {
        const wxRect rect = bar->FindTool(MapCommandId(command))->GetSizerItem()->GetRect();
        return wxRect(bar->ClientToScreen(rect.GetPosition()), rect.GetSize());
    };

    std::atomic<bool> settingsOnBar{false};
    std::atomic<bool> newAfterSave{false};
    Watch watch([&] {
        const std::vector<int> commands = frame->GetBarCommands(CommandBar::Standard);
        const auto at = [&](int command) { return std::find(commands.begin(), commands.end(), command) - commands.begin(); };
        settingsOnBar = at(32821) == 1;
        newAfterSave = at(57600) > at(57603);
    });
    // Two drags, each laid out from where the tools stand when it begins.
    PointerScript fromSheet;
    PointerScript alongBar;
    bool alongBarStarted = false;
    bool done = false;
    bool ok = true;
    std::unique_ptr<Watch> driver;
    int setScriptFocus = 1;
    wxTheApp->CallAfter([&] {
        CCustomizeSheet* sheet = nullptr;
        for (wxWindow* window : wxTopLevelWindows)
            if (auto* found = dynamic_cast<CCustomizeSheet*>(window))
                sheet = found;
        ASSERT_NE(sheet, nullptr);
        sheet->Move(frame->GetScreenPosition() + wxPoint(300, 200));
        sheet->SelectCategory(5);   // Tools: Settings... comes first
        wxListBox* commands = FindList(sheet, "Settings...");
        ASSERT_NE(commands, nullptr);
        const wxPoint from = commands->GetScreenPosition() + wxPoint(20, 8);
        const wxRect open = toolRect(57601);
        // Settings onto the first quarter of Open: before it.
        fromSheet.Jump(from)
            .Press()
            .MoveTo(from + wxPoint(12, 4))
            .MoveTo(open.GetPosition() + wxPoint(open.width / 4, open.height / 2), 16)
            .MoveTo(open.GetPosition() + wxPoint(open.width / 4 + 1, open.height / 2))
            .Release()
            .WaitFor([&] { return settingsOnBar.load(); });
        fromSheet.Start();
        driver = std::make_unique<Watch>([&, sheet] {
            if (!fromSheet.Finished() || done)
                return;
            if (!alongBarStarted) {
                alongBarStarted = true;
                ok = fromSheet.Succeeded();
                // New dragged onto the last quarter of Save: after it.
                const wxRect fresh = toolRect(57600);
                const wxRect save = toolRect(57603);
                const wxPoint grip = fresh.GetPosition() + wxPoint(fresh.width / 2, fresh.height / 2);
                const wxPoint drop = save.GetPosition() + wxPoint(save.width * 3 / 4, save.height / 2);
                alongBar.Jump(grip)
                    .Press()
                    .MoveTo(grip + wxPoint(12, 0))
                    .MoveTo(drop, 16)
                    .MoveTo(drop + wxPoint(1, 0))
                    .Release()
                    .WaitFor([&] { return newAfterSave.load(); });
                alongBar.Start();
            } else if (alongBar.Finished()) {
                done = true;
                ok = ok && alongBar.Succeeded();
                sheet->Close();
            }
        });
    });
    RunCustomizeSheet(*frame, setScriptFocus);
    driver.reset();
    ASSERT_TRUE(done);
    EXPECT_TRUE(ok);
    const std::vector<int> commands = frame->GetBarCommands(CommandBar::Standard);
    ASSERT_GE(commands.size(), 4u);
    EXPECT_EQ(std::vector<int>(commands.begin(), commands.begin() + 4), (std::vector<int>{32821, 57601, 57603, 57600}));
    Close(frame);
}

} // namespace
