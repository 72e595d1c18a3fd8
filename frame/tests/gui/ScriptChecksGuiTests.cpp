// Check Media Files reaches the script view from the main window's menu: a script whose
// media are all present says so and opens no notice. A pass whose question waits while
// File > New is chosen, or while its script is closed, stops there. Repaginate Text Cues
// lays out every text cue of an unlocked script.
#include "ScriptViewFixture.h"

#include "base/GlobalHelpers.h"
#include "frame/ScriptChecks.h"
#include "frame/gui/ScriptChecksView.h"
#include "model/TextItem.h"
#include "platform/MessageBox.h"

namespace scriptviewtest {
namespace {

TEST_F(ScriptViewTest, CheckMediaFilesOnAScriptWithAllMediaSaysTheyAreValid)
{
    Lyric(1);
    Rebuild();
    ASSERT_NE(GetScriptChecks(), nullptr);
    bool noticeShown = false;
    GetScriptChecks()->Hooks().askSearch = [&](int, const wxString&, bool&, bool&) { return noticeShown = true; };
    MessageBoxTestMode::Enable(true);
    MessageBoxTestMode::Clear();
    wxCommandEvent event(wxEVT_MENU, MapCommandId(32982));
    frame->GetEventHandler()->ProcessEvent(event);
    Settle();
    ASSERT_EQ(MessageBoxTestMode::Shown().size(), 1u);
    EXPECT_EQ(MessageBoxTestMode::Shown()[0].text, LoadResString(32962));
    EXPECT_EQ(MessageBoxTestMode::Shown()[0].type & 0xF0, static_cast<unsigned>(MB_ICONINFORMATION));
    EXPECT_FALSE(noticeShown);
    MessageBoxTestMode::Clear();
}

// A text cue laid out for no screen: the pagination check asks about it.
void AddUnpaginatedText(CQuilletDoc& script)
{
    auto* text = new CTextItem;
    text->UniqueNumber = 7;
    text->Foreground.SourceType = kSourceEmbeddedText;
    text->TextData.SizeScreenX = 0;
    script.Cues.Add(text);
    script.RenumberCues();
    script.Modify(false);
}

TEST_F(ScriptViewTest, FileNewChosenWhileThePaginationQuestionWaitsStopsThePassAndThenRuns)
{
    AddUnpaginatedText(*doc);
    Rebuild();
    CScriptChecks* checks = GetScriptChecks();
    ASSERT_NE(checks, nullptr);
    int asked = 0;
    checks->Hooks().messageBox = [&](const wxString&, unsigned) {
        ++asked;
        wxCommandEvent choose(wxEVT_MENU, wxID_NEW);
        frame->GetEventHandler()->ProcessEvent(choose);
        EXPECT_EQ(manager->GetCurrentDocument(), doc) << "the script stays while its pass runs";
        return IDOK;
    };
    checks->CheckPagination(false);
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(doc->IsModified()) << "the answer came too late to repaginate";
    EXPECT_TRUE(static_cast<CTextItem*>(doc->Cues[0])->NeedsRepagination());
    // The new, empty script follows once the pass has ended (it may take the old one's
    // address: it is told by its cues).
    const auto newScriptShown = [this] {
        auto* current = dynamic_cast<CQuilletDoc*>(manager->GetCurrentDocument());
        return current && current->Cues.GetSize() == 0;
    };
    for (int i = 0; i < 50 && !newScriptShown(); ++i)
        Settle();
    ASSERT_TRUE(newScriptShown());
    doc = dynamic_cast<CQuilletDoc*>(manager->GetCurrentDocument());
    EXPECT_NE(GetScriptChecks(), nullptr);
    EXPECT_FALSE(ScriptPassRunning());
}

// Whatever closes the script while the question waits (its view goes with it), the pass
// comes back to no freed view, script or cue.
TEST_F(ScriptViewTest, AScriptClosedWhileThePaginationQuestionWaitsEndsThePass)
{
    AddUnpaginatedText(*doc);
    Rebuild();
    CScriptChecks* checks = GetScriptChecks();
    ASSERT_NE(checks, nullptr);
    int asked = 0;
    int rebuilt = 0;
    checks->Hooks().rowsRebuilt = [&rebuilt] { ++rebuilt; };
    checks->Hooks().messageBox = [&](const wxString&, unsigned) {
        ++asked;
        manager->CloseDocuments(true);
        doc = nullptr;
        EXPECT_EQ(GetScriptChecks(), nullptr);
        EXPECT_TRUE(ScriptPassRunning());
        return IDOK;
    };
    checks->CheckPagination(false);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(rebuilt, 0);
    EXPECT_FALSE(ScriptPassRunning());
    Settle();
}

// Repaginate Text Cues from the Edit menu lays out every text cue again, the ones laid out
// for this screen too, without asking; a locked script keeps the command disabled.
TEST_F(ScriptViewTest, RepaginateTextCuesLaysOutEveryTextCueOfAnUnlockedScript)
{
    AddUnpaginatedText(*doc);
    auto* laidOut = new CTextItem;
    laidOut->UniqueNumber = 8;
    laidOut->Foreground.SourceType = kSourceEmbeddedText;
    laidOut->Repaginate(0, 1);
    laidOut->ModificationTime = 0;
    doc->Cues.Add(laidOut);
    doc->RenumberCues();
    doc->Modify(false);
    Rebuild();
    ASSERT_FALSE(laidOut->NeedsRepagination());
    auto* unpaginated = static_cast<CTextItem*>(doc->Cues[0]);
    ASSERT_TRUE(unpaginated->NeedsRepagination());
    const int command = MapCommandId(33409);
    auto enabled = [&] {
        wxUpdateUIEvent update(command);
        update.SetEventObject(frame);
        frame->GetEventHandler()->ProcessEvent(update);
        return update.GetEnabled();
    };
    doc->Locked = 1;
    EXPECT_FALSE(enabled());
    doc->Locked = 0;
    EXPECT_TRUE(enabled());

    MessageBoxTestMode::Enable(true);
    MessageBoxTestMode::Clear();
    wxCommandEvent event(wxEVT_MENU, command);
    frame->GetEventHandler()->ProcessEvent(event);
    Settle();
    EXPECT_TRUE(MessageBoxTestMode::Shown().empty()) << "nothing is asked";
    EXPECT_FALSE(unpaginated->NeedsRepagination());
    EXPECT_NE(laidOut->ModificationTime, 0) << "a cue laid out for this screen is laid out again";
    EXPECT_TRUE(doc->IsModified());
    MessageBoxTestMode::Clear();
}

} // namespace
} // namespace scriptviewtest
