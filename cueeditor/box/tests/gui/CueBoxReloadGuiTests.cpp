// The cue properties box over things that change under it: the opened cue changed
// outside and loaded into the copy again, and the script closed while a deck's cue stays
// open. The pages built over the old copy or the old script must not be used after.
#include "cueeditor/box/tests/gui/CueBoxFixture.h"

#include "cueeditor/grid/gui/BGGridBuilder.h"
#include "cueeditor/grid/gui/CommandGridBuilder.h"
#include "cueeditor/grid/gui/GridBuilder.h"
#include "model/KeyItem.h"
#include "model/MediaItem.h"
#include "model/TextItem.h"

#include <wx/panel.h>
#include <wx/propgrid/propgrid.h>

using namespace scriptviewtest;

namespace {

struct CueBoxReloadTest : cueboxtest::CueBoxHostTest {
    void SetUp() override
    {
        CueBoxHostTest::SetUp();
        // A window other than the script view opens the cues: a deck's list.
        deck = new wxPanel(frame);
    }

    wxPGProperty* GridItem(ComponentKind kind, unsigned id)
    {
        CBaseComponent* component = Component(kind);
        if (!component || !component->GetBuilder() || !component->GetBuilder()->GetGrid())
            return nullptr;
        for (wxPropertyGridIterator it = component->GetBuilder()->GetGrid()->GetIterator(); !it.AtEnd(); ++it)
            if (CCuePropertiesGridBuilder::GetItemId(*it) == id)
                return *it;
        return nullptr;
    }

    wxWindow* deck = nullptr;
};

} // namespace

// A keyed deck's item, or any opened cue, changed outside: its pages come into the copy
// anew, and the grid shows and edits the new pages, not the freed ones.
TEST_F(CueBoxReloadTest, AnOutsideChangeLoadedIntoTheCopyRebuildsThePages)
{
    struct Case {
        const char* name;
        std::unique_ptr<CTextItem> (*make)();
    } cases[] = {
        {"text cue", [] { return std::make_unique<CTextItem>(); }},
        {"key cue", []() -> std::unique_ptr<CTextItem> { return std::make_unique<CKeyItem>(); }},
    };
    for (const Case& c : cases) {
        std::unique_ptr<CTextItem> cue = c.make();
        cue->UniqueNumber = 40;
        cue->Slides.RemoveAll();
        cue->Slides.Add(CVerse(SlideText));
        cue->Slides[0].Background.SetSource("/pictures/sky.jpg", kSourceFile, cue.get(), kLayerBackground);
        cue->CurrentPage = 0;
        ASSERT_TRUE(box->ShowCue(deck, cue.get(), 0, PageBackground, false, -1, ViewAdvanced, false, false)) << c.name;
        Settle();
        wxPGProperty* picture = GridItem(ComponentBackground, kBGPicture);
        ASSERT_NE(picture, nullptr) << c.name;
        const wxPGChoices choices = picture->GetChoices();
        ASSERT_GE(choices.GetCount(), 2u) << c.name;
        const int outside = choices.GetValue(1);
        const int typed = choices.GetValue(0);

        cue->Slides[0].Background.LayoutType2 = outside;
        box->OnPageNotify(0, cue.get());
        Settle();
        picture = GridItem(ComponentBackground, kBGPicture);
        ASSERT_NE(picture, nullptr) << c.name;
        EXPECT_EQ(picture->GetValue().GetLong(), outside) << c.name << ": the grid shows the new pages";
        EXPECT_FALSE(box->IsModified()) << c.name;

        picture->GetGrid()->ChangePropertyValue(picture, wxVariant(static_cast<long>(typed)));
        Settle();
        auto* copy = dynamic_cast<CTextItem*>(box->GetCopy());
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->Slides[0].Background.LayoutType2, typed) << c.name << ": written into the copy's pages";
        EXPECT_TRUE(box->IsModified()) << c.name;
        EXPECT_EQ(cue->Slides[0].Background.LayoutType2, outside) << c.name << ": the opened cue waits for Apply";
        box->CloseForDocument(deck, nullptr);
        Settle();
    }
}

// Closing the script some other way than New or Open while the box shows a deck's cue:
// its pages are built again from no script, never from the freed one (a deck's cue
// targets the deck's cues, so the script's never show in its list).
TEST_F(CueBoxReloadTest, AScriptClosedUnderTheBoxLeavesNoListReadingIt)
{
    Lyric(1);
    Lyric(2);
    Rebuild();
    auto cue = std::make_unique<CMediaItem>(CueTypeImage);
    cue->UniqueNumber = 50;
    cue->LoopCommand.ControlType = ControlScript;
    ASSERT_TRUE(box->ShowCue(deck, cue.get(), -1, PageCommand, false, -1, ViewAdvanced, false, false));
    Settle();
    const auto listsScriptCue = [this] {
        wxPGProperty* target = GridItem(ComponentCommand, kCmdAdvanceTarget);
        bool listed = false;
        for (unsigned i = 0; target && i < target->GetChoices().GetCount(); ++i)
            listed = listed || target->GetChoices().GetLabel(i).Contains("cue 1");
        return listed;
    };
    ASSERT_NE(GridItem(ComponentCommand, kCmdAdvanceTarget), nullptr);
    EXPECT_FALSE(listsScriptCue());

    ASSERT_TRUE(manager->CloseDocument(doc, true));
    doc = nullptr;
    view = nullptr;
    Settle();
    ASSERT_TRUE(box->IsOpen()) << "the deck's cue stays in the box";
    box->SelectPage(PageCue);
    Settle();
    box->SelectPage(PageCommand);
    Settle();
    ASSERT_NE(GridItem(ComponentCommand, kCmdAdvanceTarget), nullptr);
    EXPECT_FALSE(listsScriptCue());
    box->CloseForDocument(deck, nullptr);
    Settle();
}
