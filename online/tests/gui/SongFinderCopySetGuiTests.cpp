// Copy Set to Script Pane from the finder's Teamlyre menu into a script view: one edit
// (a single undo takes it back), with the set as a section or as loose cues.
#include "frame/tests/gui/ScriptViewFixture.h"
#include "library/SongLibrary.h"
#include "library/SongLibrarySchema.h"
#include "library/SongTable.h"
#include "model/CommentItem.h"
#include "model/LyricItem.h"
#include "model/SectionItem.h"
#include "online/TeamlyreData.h"
#include "online/TeamlyreSettings.h"
#include "online/TeamlyreSource.h"
#include "online/gui/PageSongFinder.h"
#include "platform/MessageBox.h"
#include "testsupport/TestEnvironment.h"

#include <wx/frame.h>

namespace {

// Runs the copy command in a real finder window against a script view and checks the cues that
// arrive. Setup fills global state (the song library, the Teamlyre data, the sets view, the
// settings) before it creates the page, so the page opens with one set of three items selected.
// The tests then run the command, let pending events settle and read the script's cues through
// doc. Teardown goes the other way, window first and global state after it.
class CopySetTest : public scriptviewtest::ScriptViewTest {
protected:
    void SetUp() override
    {
        scriptviewtest::ScriptViewTest::SetUp();
        MessageBoxTestMode::Enable(true);
        // The linked song is in the library.
        const wxString library = wxString::FromUTF8(testsupport::MakeTempDir("copyset")) + "/Songs4.db";
        ASSERT_TRUE(CreateSongLibraryFile(library));
        TheSongLibrary().SongLibraryPath = library;
        UpgradeSongLibrarySchema(false);
        ASSERT_TRUE(TheSongLibrary().SongLibraryReady);
        ASSERT_GT(InsertSongRecord("TL-1", "Here I Am", "", "", "", "", "", 0, 0, 0, ""), 0);
        // The three items take different paths through the copy: a song with a lyric linked by its
        // id, a song without a lyric, and a comment whose cue is made by MakeCue.
        CTeamlyreSet set;
        set.m_setId = 5;
        set.m_name = "Sunday Morning";
        auto linked = std::make_unique<CTeamlyreItemSong>();
        linked->m_name = "Opening";
        linked->m_songState = 1;
        linked->m_lyric = std::make_unique<CLyricItem>();
        linked->m_lyric->SongTitle = "Here I Am";
        linked->m_lyric->SongID = "TL-1";
        linked->m_lyric->SetTitle("Here I Am");
        set.m_items.Add(std::move(linked));
        auto waiting = std::make_unique<CTeamlyreItemSong>();
        waiting->m_name = "Offering";
        waiting->m_songState = 2;
        set.m_items.Add(std::move(waiting));
        auto note = std::make_unique<CTeamlyreItemComment>();
        note->m_text = "Welcome";
        note->MakeCue();
        set.m_items.Add(std::move(note));
        TheTeamlyreData().m_sets.push_back(std::move(set));
        SetTeamlyreSets(&TheTeamlyreSetsView());
        TheTeamlyreSettings() = CTeamlyreSettings();
        // Everything else stays at its default, and the first test relies on that for the section.
        // With this name the section is titled after the set, "Sunday Morning".
        TheTeamlyreSettings().m_sectionName = "(Use set name)";

        pane = new wxFrame(nullptr, wxID_ANY, "songs", wxDefaultPosition, wxSize(520, 640));
        finder = new CPageSongFinder(-1, FinderDeck, pane);
        pane->Show();
        Settle();
        finder->SetSourceKind(FinderTeamlyre, true);
        // One row for each item shows that the set is selected before a test runs the command.
        ASSERT_EQ(finder->GetList()->GetRowCount(), 3);
    }
    void TearDown() override
    {
        // Destroy only schedules the deletion and Settle lets it happen, so the page is gone
        // before the view and data it shows are taken away.
        pane->Destroy();
        Settle();
        SetTeamlyreSets(nullptr);
        TheTeamlyreData() = CTeamlyreData();
        TheTeamlyreSettings() = CTeamlyreSettings();
        TheSongLibrary().Close();
        scriptviewtest::ScriptViewTest::TearDown();
    }
    // The cast is unchecked, so pass only cues that derive from CMainItem.
    static wxString Title(const CItem* item) { return static_cast<const CMainItem*>(item)->Title; }

    wxFrame* pane = nullptr;
    CPageSongFinder* finder = nullptr;
};

TEST_F(CopySetTest, TheSetArrivesAsOneSectionThatOneUndoRemoves)
{
    // A cue that is there beforehand lets the undo check tell taking back the copy (one cue left)
    // from emptying the script.
    Lyric(1);
    finder->RunTeamlyreCommand(kFinderTlCopySet);
    Settle();
    ASSERT_EQ(doc->Cues.GetSize(), 2);
    auto* section = dynamic_cast<CSectionItem*>(doc->Cues[0]);
    ASSERT_NE(section, nullptr);
    EXPECT_EQ(section->Title, "Sunday Morning");
    ASSERT_EQ(section->Children.GetSize(), 3);
    EXPECT_NE(dynamic_cast<CLyricItem*>(section->Children[0]), nullptr);
    EXPECT_EQ(Title(section->Children[0]), "Here I Am");
    // The song without a lyric still gets its place in the order, as a comment cue titled with the
    // item's name.
    EXPECT_NE(dynamic_cast<CCommentItem*>(section->Children[1]), nullptr);
    EXPECT_EQ(Title(section->Children[1]), "Offering");
    EXPECT_EQ(Title(section->Children[2]), "Welcome");

    view->Editing().Undo();
    Settle();
    EXPECT_EQ(doc->Cues.GetSize(), 1);
}

TEST_F(CopySetTest, WithoutSectionTheCuesArriveLooseAndNothingWithoutASelectedSet)
{
    TheTeamlyreSettings().m_insertAsSection = 0;
    finder->RunTeamlyreCommand(kFinderTlCopySet);
    Settle();
    ASSERT_EQ(doc->Cues.GetSize(), 3);
    EXPECT_EQ(Title(doc->Cues[0]), "Here I Am");
    EXPECT_EQ(Title(doc->Cues[2]), "Welcome");

    // Without a selected set the command adds nothing: the count stays 3, where a second copy
    // would make it 6.
    finder->GetSourceCombo()->SetSelection(wxNOT_FOUND);
    finder->RunTeamlyreCommand(kFinderTlCopySet);
    Settle();
    EXPECT_EQ(doc->Cues.GetSize(), 3);
}

} // namespace
