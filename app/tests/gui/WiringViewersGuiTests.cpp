// The preview boxes that follow a source are told with the source's window as owner:
// a box on the script's preview takes the script view's window as its notification
// window, after the view's live timer as after a fire, and a box on the Text pane takes
// the pane.
#include "app/FiringEntry.h"
#include "app/gui/WiringViewers.h"
#include "frame/EditingCommands.h"
#include "frame/gui/TesselPane.h"
#include "model/ItemFactory.h"
#include "frame/tests/gui/ScriptViewFixture.h"
#include "output/ViewerProperties.h"
#include "output/gui/PreviewEngine.h"
#include "output/gui/Viewer.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/frame.h>
#include <wx/utils.h>

#include <functional>
#include <string>

namespace {

using scriptviewtest::ScriptViewTest;

// A picture box of the main display on one pane's preview, in a window of its own.
struct PreviewBox {
    explicit PreviewBox(int32_t paneId) : source(1, ViewerSourcePreview, paneId, ViewerDisplayMain, true, true)
    {
        GetViewerManager().LoadNames();
        window = new wxFrame(nullptr, wxID_ANY, "viewer", wxPoint(0, 0), wxSize(400, 300));
        window->Show();
        viewer = new CViewer();
        EXPECT_TRUE(viewer->Create(window, "Viewer_0", wxRect(0, 0, 320, 240)));
        viewer->SetSources({&source});
        Wait(50);
    }
    ~PreviewBox()
    {
        window->Destroy();
        wxTheApp->Yield(true);
        PreviewEngineHooks() = CPreviewEngineHooks{};
    }
    static void Wait(int ms)
    {
        const wxLongLong end = wxGetLocalTimeMillis() + ms;
        do {
            wxTheApp->Yield(true);
            wxMilliSleep(10);
        } while (wxGetLocalTimeMillis() < end);
    }
    CPreviewWndWithDrop* Picture() { return viewer->GetEngine().GetDropChild(); }
    // The box emptied, as it was before the source told it anything.
    void Clear() { Picture()->ShowItem(nullptr, nullptr, 0, 0, 0, -1, 0); }

    CViewerSource source;
    wxFrame* window = nullptr;
    CViewer* viewer = nullptr;
};

// A script of two lyric cues with the viewers wired, the second one's row clicked.
class ScriptPreviewTest : public ScriptViewTest {
protected:
    void SelectTheSecondOfTwoLyrics()
    {
        InstallViewerConnections();
        Lyric(7);
        Lyric(8);
        Rebuild();
        Mouse(wxEVT_LEFT_DOWN, 1);
        Mouse(wxEVT_LEFT_UP, 1);
        Settle();
    }
};

TEST_F(ScriptPreviewTest, ThePreviewOfTheScriptIsToldWithTheScriptViewAsOwner)
{
    SelectTheSecondOfTwoLyrics();
    PreviewBox box(kScriptViewSourceId);
    ASSERT_NE(box.Picture(), nullptr);
    ASSERT_FALSE(box.Picture()->GetPictureRect().IsEmpty());

    struct Trigger {
        const char* name;
        std::function<void()> run;
    };
    const Trigger triggers[] = {
        {"the live timer", [this] {
             view->RestartLiveTimer();
             PreviewBox::Wait(400);
         }},
        {"a fire", [] { GetFiringEntry().Hooks().refreshScriptOutputViewers(); }},
    };
    for (const Trigger& trigger : triggers) {
        SCOPED_TRACE(trigger.name);
        box.Clear();
        ASSERT_EQ(box.Picture()->GetNotifyWindow(), nullptr);
        trigger.run();
        // The focused row's cue is shown, and the script view is told of it.
        ASSERT_NE(box.Picture()->GetShownItem(), nullptr);
        EXPECT_EQ(box.Picture()->GetShownItem()->GetUniqueNumber(), 8);
        EXPECT_EQ(box.Picture()->GetNotifyWindow(), view->GetViewWindow());
    }
}

// The Preview box of the script never stands on an old picture: after each step a
// volunteer takes it shows the selected cue as the script has it now.
TEST_F(ScriptPreviewTest, ThePreviewOfTheScriptFollowsEditsInsertsAndNewViewers)
{
    SelectTheSecondOfTwoLyrics();
    PreviewBox box(kScriptViewSourceId);
    PreviewBox::Wait(400);
    const auto shown = [](PreviewBox& b) -> std::string {
        const CItem* item = b.Picture() ? b.Picture()->GetShownItem() : nullptr;
        const auto* cue = dynamic_cast<const CMainItem*>(item);
        return cue ? wxString::Format("%d %s", cue->UniqueNumber, cue->Title).ToStdString() : "nothing";
    };
    ASSERT_EQ(shown(box), "8 cue 8");
    const auto retitle = [this](int32_t uid, const wxString& title) {
        std::unique_ptr<CMainItem> copy = CloneItem(*doc->FindItem(uid, true));
        copy->Title = title;
        ASSERT_EQ(view->Editing().UpdateCueFromCopyMessage(uid, std::move(copy)), 1);
    };

    struct Step {
        const char* name;
        std::function<void()> run;
        const char* expected;
    };
    int32_t inserted = -1;
    const Step steps[] = {
        {"the cue editor's OK", [&] { retitle(8, "cue 8 edited"); }, "8 cue 8 edited"},
        {"Undo", [this] { view->Editing().Undo(); }, "8 cue 8"},
        {"Insert > Text", [&] {
             inserted = doc->NextUniqueNumber;
             ASSERT_TRUE(view->Editing().CreateAndInsertCue(32772, CInsertCueParams{}));
         }, nullptr},
        {"the new cue's words taken with OK", [&] { retitle(inserted, "Welcome"); }, nullptr},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        step.run();
        PreviewBox::Wait(400);
        const std::string expected =
            step.expected ? step.expected
                          : wxString::Format("%d %s", inserted, doc->FindItem(inserted, true)->Title).ToStdString();
        EXPECT_EQ(shown(box), expected);
    }
    EXPECT_EQ(shown(box), wxString::Format("%d Welcome", inserted).ToStdString());

    // A viewer made anew (another layout) and a box given another source and back
    // show the selection at once, not an empty picture until the next click.
    PreviewBox fresh(kScriptViewSourceId);
    PreviewBox::Wait(400);
    EXPECT_EQ(shown(fresh), shown(box));
    CViewerSource next(2, ViewerSourceNext, kScriptViewSourceId, ViewerDisplayMain, false, true);
    box.viewer->SetSources({&box.source, &next});
    box.viewer->OnSourceButton(2);
    box.viewer->OnSourceButton(1);
    PreviewBox::Wait(400);
    EXPECT_EQ(shown(box), shown(fresh));
}

TEST_F(ScriptViewTest, ThePreviewOfTheTextPaneIsToldWithThePaneAsOwner)
{
    InstallViewerConnections();
    auto* pane = new CPaneTessel(frame, PaneText);
    frame->RegisterPane(PaneText, pane);
    pane->OnInitialUpdate();
    pane->NewQuickText();
    Settle();
    // Panes are the application's to look up; here the one pane answers.
    PreviewEngineHooks().paneItem = [pane](int32_t paneId, bool next, const CItem*& item, int&) {
        item = next ? pane->GetNextItem() : pane->GetCurrentItem();
        return paneId == PaneText;
    };
    {
        PreviewBox box(PaneText);
        ASSERT_NE(box.Picture(), nullptr);
        box.Clear();
        pane->OnPageClicked(0, false);
        ASSERT_NE(box.Picture()->GetShownItem(), nullptr);
        EXPECT_EQ(box.Picture()->GetNotifyWindow(), pane);
    }
    frame->UnregisterPane(PaneText);
}

} // namespace
