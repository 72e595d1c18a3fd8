// "Copy cue to Script" of a cue pane that offers it: a copy of the pane's cue goes into
// the script as one step of the script view's undo history.
#include "ScriptViewFixture.h"

#include "base/CommandIds.h"
#include "frame/gui/PaneCue.h"
#include "model/TextItem.h"

#include <wx/frame.h>

using namespace scriptviewtest;

namespace {

class CopyingPane : public CPaneCue {
public:
    CopyingPane(wxWindow* parent, CMainItem* item) : CPaneCue(23000, parent, 5101, item) {}
    bool RefusesDrop() override { return false; }
    bool CanCopyCueToScript() override { return true; }
};

TEST_F(ScriptViewTest, CopyCueToScriptIsOneUndoStep)
{
    Lyric(1);
    Lyric(2);
    Rebuild();
    Rows().SelectRow(0);
    CTextItem paneCue;
    paneCue.Title = "Welcome";
    paneCue.CueNameType = 1;
    auto* holder = new wxFrame(nullptr, wxID_ANY, "pane");
    auto* pane = new CopyingPane(holder, &paneCue);
    pane->OnInitialUpdate();

    wxUpdateUIEvent update(MapCommandId(kPaneCopyCueToScript));
    pane->ProcessWindowEvent(update);
    EXPECT_TRUE(update.GetEnabled());

    const size_t undoBefore = view->Editing().GetCommandManager().UndoCount();
    wxCommandEvent copy(wxEVT_MENU, MapCommandId(kPaneCopyCueToScript));
    pane->ProcessWindowEvent(copy);
    ASSERT_EQ(doc->Cues.GetSize(), 3);
    EXPECT_EQ(view->Editing().GetCommandManager().UndoCount(), undoBefore + 1);
    bool found = false;
    for (CItem* entry : doc->Cues) {
        auto* cue = dynamic_cast<CMainItem*>(entry);
        if (cue && cue->Title == "Welcome") {
            found = true;
            EXPECT_NE(cue, static_cast<CMainItem*>(&paneCue));   // a copy, the pane keeps its cue
        }
    }
    EXPECT_TRUE(found);
    view->Editing().Undo();
    EXPECT_EQ(doc->Cues.GetSize(), 2);
    holder->Destroy();
    wxTheApp->Yield(true);
}

} // namespace
