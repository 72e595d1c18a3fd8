// The cue properties box over things that change under it: the opened cue changed
// outside and loaded into the copy again, and the script closed while a deck's cue stays
// open. The pages built over the old copy or the old script must not be used after.
#include "cueeditor/box/tests/gui/CueBoxFixture.h"

#include "cueeditor/grid/gui/BGGridBuilder.h"
#include "cueeditor/grid/gui/CommandGridBuilder.h"
#include "cueeditor/grid/gui/GridBuilder.h"
#include "media/ThumbnailCache.h"
#include "media/office/PowerPointCues.h"
#include "model/KeyItem.h"
#include "model/MediaItem.h"
#include "model/TextItem.h"
#include "platform/AtomicFile.h"
#include "testsupport/TestEnvironment.h"

#include <wx/panel.h>
#include <wx/propgrid/propgrid.h>

#include <chrono>
#include <filesystem>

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

// A slide show whose file was saved anew outside: the opened cue's change brings the
// file's slides into the copy. A stage format edit, which asks for the same reload, keeps
// the slides the user worked on while the file stays as it was.
TEST_F(CueBoxReloadTest, ASlideShowSavedAnewOutsideComesIntoTheCopy)
{
    SetThumbnailRootFolder(wxString::FromUTF8(testsupport::MakeTempDir("thumbs")) + "/V4/Thumbnails");
    const std::string file = testsupport::MakeTempDir("shows") + "/talk.pptx";
    const wxString path = wxString::FromUTF8(file);
    ASSERT_TRUE(WriteFileAtomically(path, std::string("PK\x03\x04", 4) + "package"));
    auto stamp = std::filesystem::last_write_time(file);
    const auto save = [&](std::vector<wxString> texts) {
        stamp += std::chrono::seconds(10);
        std::filesystem::last_write_time(file, stamp);
        CPPThumbInfo2 info;
        info.m_nVersion = 3;
        info.m_nPageCount = int32_t(texts.size());
        info.m_Texts = std::move(texts);
        info.m_Hidden.assign(info.m_Texts.size(), 0);
        return SaveThumbnailInfo(info, path) != 0;
    };
    ASSERT_TRUE(save({"One", "Two"}));
    CPowerPointItem show;
    show.UniqueNumber = 60;
    show.SetContent(path, kSourceFile);
    ASSERT_EQ(show.GetPageCount(), 2);
    ASSERT_TRUE(box->ShowCue(deck, &show, 0, PageStage, false, -1, ViewAdvanced, false, false));
    Settle();
    auto* copy = dynamic_cast<CPowerPointItem*>(box->GetCopy());
    ASSERT_NE(copy, nullptr);

    copy->Slides[1].SkipPage = 1;
    box->OnPageNotify(NotifyReloadContent, nullptr);
    Settle();
    EXPECT_EQ(copy->Slides[1].SkipPage, 1) << "the file is as it was";

    ASSERT_TRUE(save({"One", "Two", "Three", "Four"}));
    box->OnPageNotify(0, &show);
    Settle();
    copy = dynamic_cast<CPowerPointItem*>(box->GetCopy());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetPageCount(), 4);
    EXPECT_EQ(copy->Slides[3].Text, "Four");
    EXPECT_EQ(show.GetPageCount(), 2) << "the opened cue waits for Apply";
    box->CloseForDocument(deck, nullptr);
    Settle();
}
