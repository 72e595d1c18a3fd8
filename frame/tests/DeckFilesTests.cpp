// A deck's file side over a fake list and combo: sections keep their place through an
// open and a save, the new-file names per deck kind, a cancelled save or a damaged file
// leaves list and combo as they were, a vanished recent file falls back to the next one,
// the missing-media search on open with the deck's scope, and the placeholder row.
#include "frame/DeckFiles.h"

#include "firing/CueEngine.h"
#include "model/ItemFactory.h"
#include "model/CommentItem.h"
#include "model/LyricItem.h"
#include "model/MediaLocation.h"
#include "model/ScriptDoc.h"
#include "model/SectionItem.h"
#include "platform/MessageBox.h"

#include <gtest/gtest.h>
#include <wx/file.h>
#include <pugixml.hpp>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// CANTIVO_TEST_DATA has to expand to a string literal, because the file name after it is joined by
// literal concatenation. Tests that save to the opened path, or could do so by mistake, work on a
// Copy() of these files so the fixtures stay unchanged.
const wxString kSections = CANTIVO_TEST_DATA "/deck_section.cvk";
const wxString kTwoComments = CANTIVO_TEST_DATA "/two_comments.cvk";
const wxString kDamaged = CANTIVO_TEST_DATA "/damaged.cvk";
const wxString kMissingMedia = CANTIVO_TEST_DATA "/deck_missing_media.cvk";
const wxString kLyrics = CANTIVO_TEST_DATA "/deck_lyrics.cvk";

// Stands in for the deck's list and owns its cues. rows and numbers run side by side for cues that
// come through InsertRow; the placeholder and a test's direct insert into rows have no entry in
// numbers.
class FakeList : public ICueListDocument {
public:
    int GetRowCount() const override { return static_cast<int>(rows.size()); }
    // The list keeps ownership, and the result is null for the placeholder row. The row is not
    // range-checked, so it must lie between 0 and GetRowCount() - 1.
    CMainItem* GetRowCue(int row) const override { return rows[row].get(); }
    void InsertRow(int listNumber, std::unique_ptr<CMainItem> cue) override
    {
        numbers.push_back(listNumber);
        rows.push_back(std::move(cue));
    }
    void DeleteAllRows() override
    {
        rows.clear();
        numbers.clear();
    }
    // Replaces the row's object and frees the old one, so a pointer taken earlier from GetRowCue
    // for this row is dead afterwards.
    void UpdateRowItem(int row, std::unique_ptr<CMainItem> copy) override { rows[row] = std::move(copy); }
    // The placeholder is a null row, added just to an empty list, so a second call adds nothing.
    // Switching it off has no effect here: rows leave this fake through DeleteAllRows, which is
    // what a test sees when the placeholder goes.
    void SetPlaceholder(bool on) override
    {
        if (on && rows.empty())
            rows.push_back(nullptr);
    }
    // Gives the null row a readable name, so a test can compare the whole list, placeholder
    // included, in one expectation.
    std::vector<wxString> Names() const
    {
        std::vector<wxString> names;
        for (const auto& row : rows)
            names.push_back(row ? row->GetName() : wxString("(placeholder)"));
        return names;
    }
    std::vector<std::unique_ptr<CMainItem>> rows;
    std::vector<int> numbers;
};

// Keeps the recent list newest first, and the selection apart from it, so a selected path need not
// be in the list. That lets a test set up a user's choice before the deck reacts to it.
class FakeCombo : public IDeckRecentCombo {
public:
    void AddToRecent(const wxString& path) override
    {
        // Removing first keeps a path from appearing twice: with [a, b], adding b gives [b, a] and
        // not [b, a, b].
        RemoveFromRecent(path);
        recent.insert(recent.begin(), path);
        selected = path;
    }
    // Moves the selection without touching the order of the recent list. Tests call it to act as
    // the user picking an entry.
    void ShowPath(const wxString& path) override { selected = path; }
    std::vector<wxString> RecentPaths() const override { return recent; }
    // Leaves the selection alone even when the removed path is the selected one; picking another
    // is up to the caller.
    void RemoveFromRecent(const wxString& path) override
    {
        recent.erase(std::remove(recent.begin(), recent.end(), path), recent.end());
    }
    wxString GetSelectedPath() const override { return selected; }
    bool HasSelection() const override { return !selected.empty(); }
    void ClearSelection() override { selected.clear(); }
    std::vector<wxString> recent;
    wxString selected;
};

class DeckFilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The folder carries the running test's name, so two tests of this fixture never share
        // files.
        folder = fs::temp_directory_path() /
                 ("deckfiles-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // Clears what an interrupted earlier run may have left; a folder that does not exist is no
        // error here.
        fs::remove_all(folder);
        fs::create_directories(folder);
        // In test mode the boxes are recorded and take queued answers, so a question can be
        // answered without a user. Clearing here and in TearDown keeps one test's boxes out of the
        // next one's counts.
        MessageBoxTestMode::Enable(true);
        MessageBoxTestMode::Clear();
        // The chooser takes the place of the save dialog and counts how often it is asked. It
        // captures this fixture, so TearDown has to unset it before the fixture is destroyed.
        CScriptDoc::SetSaveNameChooser([this](wxString& name, int& filter) {
            ++saveNameAsked;
            // An empty saveAs plays the user cancelling the dialog, which is the default for a
            // test that sets no name.
            if (saveAs.empty())
                return false;
            name = saveAs;
            filter = 0;
            return true;
        });
    }
    void TearDown() override
    {
        MessageBoxTestMode::Clear();
        CScriptDoc::SetSaveNameChooser(nullptr);
        fs::remove_all(folder);
    }
    // Overwrites an existing target, so a loop that copies the same name again starts each case
    // from the unchanged fixture, whatever the previous case wrote.
    wxString Copy(const wxString& fixture, const std::string& name)
    {
        const fs::path target = folder / name;
        fs::copy_file(fixture.ToStdString(), target, fs::copy_options::overwrite_existing);
        return wxString(target.string());
    }
    // Reads the saved file with the XML parser instead of a deck, so a mistake shared by saving
    // and loading cannot hide. Cues are the direct children of the root whose names begin with
    // "CueN"; rfind with position 0 is a prefix test. A cue without a Title child yields an empty
    // string.
    std::vector<std::string> SavedTitles(const wxString& path)
    {
        pugi::xml_document xml;
        EXPECT_TRUE(xml.load_file(path.fn_str()));
        std::vector<std::string> titles;
        for (pugi::xml_node cue : xml.child("Cantivo_Document").children())
            if (std::string(cue.name()).rfind("CueN", 0) == 0)
                titles.push_back(cue.child_value("Title"));
        return titles;
    }

    fs::path folder;
    // The texts of the boxes shown since the last Clear.
    static std::vector<wxString> Boxes()
    {
        std::vector<wxString> texts;
        for (const MessageBoxRequest& box : MessageBoxTestMode::Shown())
            texts.push_back(box.text);
        return texts;
    }
    wxString saveAs;
    int saveNameAsked = 0;
    // As fixture members, list and combo outlive the decks that the test bodies build over them.
    FakeList list;
    FakeCombo combo;
};

TEST_F(DeckFilesTest, SectionGetsNoRowAndLaterNumbersSkipOne)
{
    CDeckFiles deck(kDeckKindCues, 0, list, combo);
    ASSERT_TRUE(deck.OpenDeckFile(kSections, true));
    EXPECT_EQ(list.Names(), (std::vector<wxString>{"Before", "After"}));
    // "Before" is number 0, the section with its two hymns uses up number 1 as a whole, and
    // "After" gets 2 although it sits in row 1.
    EXPECT_EQ(list.numbers, (std::vector<int>{0, 2}));
    EXPECT_EQ(deck.KeptSectionCount(), 1);
    // After the open the cues belong to the list rows, and the document's own array is empty. The
    // save tests check that it is empty again afterwards.
    EXPECT_EQ(deck.GetDeckDocument()->Cues.GetSize(), 0);
    EXPECT_EQ(combo.recent, std::vector<wxString>{kSections});
}

TEST_F(DeckFilesTest, SectionSurvivesOpenAndSaveInItsPlace)
{
    const wxString path = Copy(kSections, "service.cvk");
    {
        // The inner scope destroys the first deck before the file is read back and opened by a
        // second one.
        CDeckFiles deck(kDeckKindCues, 0, list, combo);
        ASSERT_TRUE(deck.OpenDeckFile(path, true));
        // A cue added at the top goes before the section; the section stays before "After".
        auto added = std::make_unique<CCommentItem>();
        added->Title = "Added";
        added->CueNameType = 1;
        // Goes straight into rows, past InsertRow, so numbers still holds {0, 2} for three rows.
        // The saved order therefore has to come from the rows themselves.
        list.rows.insert(list.rows.begin(), std::move(added));
        // The document cannot notice a cue put directly into the fake, so the test marks the
        // change itself.
        deck.GetDeckDocument()->SetModifiedFlag(true);
        ASSERT_TRUE(deck.SaveDeck());
        EXPECT_EQ(deck.GetDeckDocument()->Cues.GetSize(), 0);
        EXPECT_EQ(list.GetRowCount(), 3);
    }
    // The section's hymns are written as siblings right after it, which is why a flat walk over
    // the root's children finds all six titles.
    EXPECT_EQ(SavedTitles(path), (std::vector<std::string>{"Added", "Before", "Hymns", "Hymn A", "Hymn B", "After"}));

    // The first list still holds its three rows, so a fresh one shows purely what the file brings
    // back.
    FakeList again;
    CDeckFiles reopened(kDeckKindCues, 0, again, combo);
    ASSERT_TRUE(reopened.OpenDeckFile(path, false));
    EXPECT_EQ(again.Names(), (std::vector<wxString>{"Added", "Before", "After"}));
    EXPECT_EQ(reopened.KeptSectionCount(), 1);
}

// The deck's real rows: a new audio playlist shows its placeholder, a script opened into
// it lists its text cue dimmed (the audio deck wants only sound cues) and plays only its
// sound cue itself; the section's cues get no row but keep their number.
TEST_F(DeckFilesTest, AudioDeckListsTextCuesDimmedAndPlaysOnlySoundCues)
{
    const wxString path = wxString((folder / "mixed.cvk").string());
    {
        CScriptDoc doc(true);
        const std::pair<int, const char*> cues[] = {{CueTypeText, "Words"}, {CueTypeSection, "Hymns"},
                                                    {CueTypeSound, "Song"}};
        for (auto [type, title] : cues) {
            std::unique_ptr<CMainItem> cue = CreateItemByCueType(type, true);
            ASSERT_TRUE(cue);
            cue->SetTitle(title);
            if (auto* section = dynamic_cast<CSectionItem*>(cue.get())) {
                auto child = std::make_unique<CCommentItem>();
                child->SetTitle("Hymn A");
                // release() hands the child over to the section, as Cues.Add below takes over the
                // cue; from there the unique_ptr no longer frees it.
                section->InsertChild(child.release());
            }
            doc.Cues.Add(cue.release());
        }
        ASSERT_TRUE(doc.OnSaveDocument(path));
    }
    // Records the items it is told to play without owning them. The pointers stay valid as long as
    // the engine's rows are not replaced.
    struct PlayingDeck : ICueDeckWindow {
        void PlayPlaylistEntry(uint32_t, CMainItem* item) override { played.push_back(item); }
        std::vector<CMainItem*> played;
    } window;
    CCueEngine engine(kDeckKindAudioPlaylist, 0, &window);
    // All option bits are cleared first and the sound bit is set after that; the other way round
    // would wipe the sound bit too and leave both cues dimmed.
    engine.Rows().SetOptionFlag(0xFFFFFFFFu, false);
    engine.Rows().SetOptionFlag(CCueRows::TypeOptionMask(CueTypeSound), true);
    CCueEngineListDocument rows(engine);
    CDeckFiles deck(kDeckKindAudioPlaylist, 0, rows, combo);

    deck.NewDeckDocument();
    ASSERT_EQ(engine.Rows().GetCount(), 1);
    // The new playlist's single row is the placeholder, with its own text and no selection state.
    // Opening the script must remove it, or the count below would be 3 instead of 2.
    EXPECT_EQ(engine.Rows().GetText(0), "[playlist]");
    EXPECT_EQ(engine.Rows().GetSelectionState(true), 0u);

    ASSERT_TRUE(deck.OpenDeckFile(path, true));
    EXPECT_FALSE(engine.Rows().HasPlaceholder());
    ASSERT_EQ(engine.Rows().GetCount(), 2);
    EXPECT_EQ(engine.Rows().GetText(0), "Words");
    EXPECT_EQ(engine.Rows().GetText(1), "Song");
    // "Words" has index 0 and the section index 1, so "Song" in row 1 carries index 2. The hymn
    // inside the section does not use up an index of its own.
    EXPECT_EQ(engine.Rows().GetItem(1)->Index, 2);
    EXPECT_TRUE(engine.Rows().IsDimmed(0));
    EXPECT_FALSE(engine.Rows().IsDimmed(1));
    EXPECT_FALSE(engine.CanPlayRow(0));

    // Firing the dimmed row must not reach the window at all. The same call on row 1 then shows
    // that the silence came from the dimming.
    engine.SelectAndFireRow(0, 0, 501700);
    EXPECT_TRUE(window.played.empty());
    engine.SelectAndFireRow(1, 0, 501700);
    // Compares pointers, so the window must get the very item held in the row and not a copy.
    EXPECT_EQ(window.played, std::vector<CMainItem*>{engine.Rows().GetItem(1)});
}

TEST_F(DeckFilesTest, NewFileNamesCountPerKind)
{
    struct Step {
        int kind;
        bool newWindow;   // a new deck object (a new deck window)
        bool initialize;
        const char* name;
    };
    // The steps build on one another, so their order matters. The audio playlist starts again at 1
    // with a new deck object, while the other playlist goes on across windows: 1, 2, then 3 in
    // step eight. In the last step InitializeDeck restarts the script names at 1, where two had
    // been used already.
    const Step steps[] = {
        {kDeckKindAudioPlaylist, true, true, "NewPlaylist1"},
        {kDeckKindAudioPlaylist, false, false, "NewPlaylist2"},
        {kDeckKindAudioPlaylist, true, false, "NewPlaylist1"},
        {kDeckKindPlaylist, true, false, "NewPlaylist1"},
        {kDeckKindPlaylist, false, false, "NewPlaylist2"},
        {kDeckKindCues, true, false, "NewScript1"},
        {kDeckKindCues, false, false, "NewScript2"},
        {kDeckKindPlaylist, true, false, "NewPlaylist3"},
        {kDeckKindCues, true, true, "NewScript1"},
    };
    std::unique_ptr<CDeckFiles> deck;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        if (step.newWindow) {
            // Destroys the old deck before the next is built. Assigning alone would construct the
            // new one while the old one still stood over the same list and combo.
            deck.reset();
            deck = std::make_unique<CDeckFiles>(step.kind, 0, list, combo);
        }
        if (step.initialize)
            deck->InitializeDeck();
        deck->NewDeckDocument();
        EXPECT_EQ(deck->GetDeckDocument()->GetTitle(), step.name);
        EXPECT_EQ(combo.selected, step.name);
        EXPECT_FALSE(deck->GetDeckDocument()->IsModified());
    }
    // A playlist starts with its placeholder row.
    EXPECT_EQ(list.Names(), std::vector<wxString>{});
    // The loop ended with a cue deck, which shows no placeholder, so the list is empty here and
    // the row found below comes from this new playlist.
    CDeckFiles playlist(kDeckKindAudioPlaylist, 1, list, combo);
    playlist.NewDeckDocument();
    EXPECT_EQ(list.Names(), std::vector<wxString>{"(placeholder)"});
}

TEST_F(DeckFilesTest, CancelledSaveLeavesListAndComboAsTheyWere)
{
    struct Case {
        const char* name;
        std::function<void(CDeckFiles&, FakeCombo&)> act;
    };
    const wxString other = kSections;
    const Case cases[] = {
        {"open", [&](CDeckFiles& deck, FakeCombo&) { EXPECT_FALSE(deck.OpenDeckFile(other, true)); }},
        {"new", [](CDeckFiles& deck, FakeCombo&) { deck.NewDeckDocument(); }},
        {"recent change",
         [&](CDeckFiles& deck, FakeCombo& c) {
             // By the time the deck is told, the combo already shows the other file. On a cancel
             // the deck has to put the selection back, which the check of recent.selected below
             // proves.
             c.AddToRecent(other);
             c.ShowPath(other);
             deck.OnRecentFileChange();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeList rows;
        FakeCombo recent;
        CDeckFiles deck(kDeckKindCues, 0, rows, recent);
        // A save that was not cancelled must not reach the fixture.
        const wxString path = Copy(kTwoComments, "deck.cvk");
        ASSERT_TRUE(deck.OpenDeckFile(path, true));
        deck.GetDeckDocument()->SetModifiedFlag(true);
        // Drops anything recorded during the open, so the count of 1 below covers the action
        // alone. The answer must be queued before the action, because the question comes up inside
        // it.
        MessageBoxTestMode::Clear();
        MessageBoxTestMode::QueueAnswer(IDCANCEL);
        c.act(deck, recent);
        EXPECT_EQ(Boxes().size(), 1u);   // only the save question
        EXPECT_EQ(rows.Names(), (std::vector<wxString>{"Welcome", "Prayer"}));
        EXPECT_EQ(recent.selected, path);
        EXPECT_EQ(deck.GetDeckDocument()->GetPathName(), path);
        // Still modified means the deck neither saved nor threw away the changes before giving up.
        EXPECT_TRUE(deck.GetDeckDocument()->IsModified());
    }
}

TEST_F(DeckFilesTest, DamagedFileLeavesListAndComboWithTheDocumentsMessage)
{
    CDeckFiles deck(kDeckKindCues, 0, list, combo);
    ASSERT_TRUE(deck.OpenDeckFile(kTwoComments, true));
    combo.ShowPath(kDamaged);   // the user picked the damaged file
    EXPECT_FALSE(deck.OpenDeckFile(kDamaged, true));
    EXPECT_EQ(list.Names(), (std::vector<wxString>{"Welcome", "Prayer"}));
    // The selection returns from the damaged file to the one still open, and the damaged path does
    // not enter the recent list.
    EXPECT_EQ(combo.selected, kTwoComments);
    EXPECT_EQ(combo.recent, std::vector<wxString>{kTwoComments});
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_TRUE(Boxes()[0].StartsWith("Failed to open document")) << Boxes()[0];
}

TEST_F(DeckFilesTest, VanishedRecentFileFallsBackToTheNextEntry)
{
    const wxString gone = Copy(kSections, "gone.cvk");
    CDeckFiles deck(kDeckKindCues, 0, list, combo);
    combo.AddToRecent(kTwoComments);
    // Added last, so gone heads the list: [gone, two_comments]. Once it is removed from disk, the
    // deck drops that entry and opens the one behind it.
    combo.AddToRecent(gone);
    fs::remove(gone.ToStdString());
    combo.ShowPath(gone);
    deck.OnRecentFileChange();
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0], "The specified file does not exist.");
    EXPECT_EQ(combo.recent, std::vector<wxString>{kTwoComments});
    EXPECT_EQ(list.Names(), (std::vector<wxString>{"Welcome", "Prayer"}));

    // With no entry left the list empties.
    fs::path lone = folder / "lone.cvk";
    // This file is never created, so the combo's one entry is missing from the start.
    FakeCombo alone;
    alone.AddToRecent(wxString(lone.string()));
    alone.ShowPath(wxString(lone.string()));
    deck.OnRecentFileChange();   // the first deck's combo is unchanged: nothing to do
    // The second deck works over the same list, which still shows the first deck's two rows.
    // Emptying it is therefore a visible effect and not just the starting state.
    CDeckFiles second(kDeckKindCues, 0, list, alone);
    second.OnRecentFileChange();
    EXPECT_TRUE(alone.recent.empty());
    EXPECT_TRUE(list.rows.empty());
}

TEST_F(DeckFilesTest, MissingMediaOnOpenSearchesWithTheDecksScope)
{
    struct Case {
        int kind, deckIndex;
        bool manual, askAnswer;
        int scope;   // -1: no search
    };
    // The first three cases search without asking and differ in the scope handed on. The last two
    // turn on manual mode, where the user's answer decides: yes searches with scope 1, no leaves
    // the scope at -1.
    const Case cases[] = {
        {kDeckKindCues, 0, false, false, 1},
        {kDeckKindPlaylist, 0, false, false, 2},
        {kDeckKindAudioPlaylist, 1, false, false, 3},
        {kDeckKindCues, 0, true, true, 1},
        {kDeckKindCues, 0, true, false, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind << "/" << c.deckIndex << " manual " << c.manual);
        FakeList rows;
        CDeckFiles deck(c.kind, c.deckIndex, rows, combo);
        // scope keeps its -1 unless makeSearchState runs, so the comparison below also catches a
        // search that should not have started.
        int scope = -1, asked = 0;
        deck.Hooks().checks.searchOptions = [&](bool& manual, bool&, bool&) { manual = c.manual; };
        deck.Hooks().checks.askSearch = [&](int count, const wxString&, bool&, bool&) {
            ++asked;
            EXPECT_EQ(count, 1);
            return c.askAnswer;
        };
        deck.Hooks().makeSearchState = [&](const wxString&, bool, bool, int s) {
            scope = s;
            auto state = std::make_unique<MissingMediaState>();
            state->silent = true;
            return state;
        };
        ASSERT_TRUE(deck.OpenDeckFile(kMissingMedia, false));
        // Both cues get their rows whether or not the search runs or is refused.
        EXPECT_EQ(rows.GetRowCount(), 2);
        EXPECT_EQ(scope, c.scope);
        EXPECT_EQ(asked, c.manual ? 1 : 0);
    }
}

TEST_F(DeckFilesTest, PlaceholderRowSavesAnEmptyListAndGoes)
{
    saveAs = wxString((folder / "playlist.cvk").string());
    CDeckFiles deck(kDeckKindPlaylist, 0, list, combo);
    deck.NewDeckDocument();
    ASSERT_EQ(list.GetRowCount(), 1);
    // A new document has no path yet, so SaveDeck has to ask for a name, once. The null
    // placeholder row must not be written as a cue, and it leaves the list with the save.
    ASSERT_TRUE(deck.SaveDeck());
    EXPECT_EQ(saveNameAsked, 1);
    EXPECT_TRUE(list.rows.empty());
    EXPECT_TRUE(SavedTitles(saveAs).empty());
    // The new name at the top of the recent list gives way to the saved path.
    EXPECT_EQ(combo.recent, std::vector<wxString>{saveAs});
    EXPECT_EQ(combo.selected, saveAs);
}

TEST_F(DeckFilesTest, SavingKeepsTheRecentEntriesOfOtherFiles)
{
    // The deck holds B while A heads the recent list (B was chosen from the combo).
    const wxString a = Copy(kSections, "a.cvk"), b = Copy(kTwoComments, "b.cvk");
    CDeckFiles deck(kDeckKindCues, 0, list, combo);
    // The recent list is now [a, b]. Answering yes saves b and moves it to the top, giving [b, a];
    // a must stay in the list, and opening it by choice does not move it up again.
    combo.AddToRecent(b);
    combo.AddToRecent(a);
    ASSERT_TRUE(deck.OpenDeckFile(b, false));
    // Without the flag there would be no save question, and the queued yes would go unused.
    deck.GetDeckDocument()->SetModifiedFlag(true);
    MessageBoxTestMode::QueueAnswer(IDYES);
    combo.ShowPath(a);
    deck.OnRecentFileChange();
    EXPECT_EQ(deck.GetDeckDocument()->GetPathName(), a);
    EXPECT_EQ(combo.recent, (std::vector<wxString>{b, a}));
    EXPECT_EQ(list.Names(), (std::vector<wxString>{"Before", "After"}));
}

TEST_F(DeckFilesTest, CancelledSaveAsChangesNothing)
{
    const wxString path = Copy(kTwoComments, "deck.cvk");
    CDeckFiles deck(kDeckKindCues, 0, list, combo);
    ASSERT_TRUE(deck.OpenDeckFile(path, true));
    deck.GetDeckDocument()->SetModifiedFlag(true);
    // saveAs is still empty, so the chooser reports a cancel. The rows must still be in the list
    // and none of them left behind in the document.
    EXPECT_FALSE(deck.SaveDeckAs());
    EXPECT_EQ(saveNameAsked, 1);
    EXPECT_TRUE(deck.GetDeckDocument()->IsModified());
    EXPECT_EQ(deck.GetDeckDocument()->Cues.GetSize(), 0);
    EXPECT_EQ(list.GetRowCount(), 2);
    EXPECT_EQ(combo.recent, std::vector<wxString>{path});
}

TEST_F(DeckFilesTest, RepaginationQuestionNamesTheDeckFile)
{
    struct Case {
        int answer;
        bool locked;
        size_t questions;
        bool modified;
    };
    // Declining leaves the document unmodified, accepting repaginates and marks it modified, and a
    // locked file is not asked about at all, even though the answer set for it is yes.
    const Case cases[] = {{IDCANCEL, false, 1, false}, {IDOK, false, 1, true}, {IDOK, true, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "answer " << c.answer << " locked " << c.locked);
        const wxString path = Copy(kLyrics, "lyrics.cvk");
        if (c.locked) {
            wxString text;
            // The temporary wxFile closes at the end of this statement, before the file is opened
            // again for writing. Replace changes every match, so all cues with that tag become
            // locked.
            wxFile(path).ReadAll(&text);
            text.Replace("<Locked>0</Locked>", "<Locked>1</Locked>");
            wxFile(path, wxFile::write).Write(text);
        }
        FakeList rows;
        CDeckFiles deck(kDeckKindCues, 0, rows, combo);
        std::vector<wxString> questions;
        deck.Hooks().checks.messageBox = [&](const wxString& text, unsigned type) {
            questions.push_back(text);
            EXPECT_EQ(type, unsigned(MB_OKCANCEL | MB_ICONQUESTION));
            return c.answer;
        };
        ASSERT_TRUE(deck.OpenDeckFile(path, false));
        ASSERT_EQ(questions.size(), c.questions);
        if (!questions.empty()) {
            EXPECT_EQ(questions[0], "Some text-based cues in " + path +
                                        " have improper pagination on the current screen aspect ratio. "
                                        "Do you want to repaginate them?");
        }
        EXPECT_EQ(deck.GetDeckDocument()->IsModified(), c.modified);
        if (c.modified) {
            EXPECT_TRUE(deck.AreAllTextCuesPaginated());
        }
    }
}

// The song library's update dialog, recorded.
class FakeLyricOps : public ILyricReconcileOps {
public:
    bool IsLyricCueOutOfDate(const CLyricItem&) override { return false; }
    bool UpdateLyricCueAgainstLibrary(CLyricItem& cue, const CLyricItem*, int, int, bool) override
    {
        // The name is recorded before the title changes, so updated lists the old names even where
        // the file later shows the refreshed ones.
        updated.push_back(cue.GetName());
        // The deck reads this through DialogResult. The "dialog stopped" case expects it to leave
        // the remaining lyric cues alone.
        if (stopAfterFirst)
            result = kUpdateDialogStopped;
        if (!refreshedTitle.empty())
            cue.Title = cue.Title + refreshedTitle;
        return true;
    }
    void CompareLyricWithLibrary(CLyricItem&, const CLyricItem*, int, bool) override {}
    void AddCueToReconcile(CLyricItem& cue, bool) override { updated.push_back(cue.GetName()); }
    int DialogResult() const override { return result; }
    bool CollectedText() const override { return false; }
    std::vector<wxString> updated;
    // Appended to the title of each cue brought up to date.
    wxString refreshedTitle;
    bool stopAfterFirst = false;
    int result = 0;
};

TEST_F(DeckFilesTest, LyricCuesOnOpenFollowTheReconcileMode)
{
    struct Case {
        const char* name;
        bool canUpdate;
        int mode;             // the application's reconcile mode (1 automatic)
        bool libraryOpen;
        bool stopAfterFirst;  // the update dialog's stop
        std::vector<wxString> prompted;    // "Add New Song Record?"
        std::vector<wxString> reconciled;  // handed to the application's reconcile
        std::vector<wxString> compared;    // through the update dialog
        bool modified;
        int requeries;
    };
    // "New song" has no library record and "Known song" has record 7. Automatic mode prompts for
    // the first and reconciles the second; with the library closed the prompt falls away but the
    // reconcile stays. The dialog takes both cues, or just the first when stopped. Without song
    // updates nothing happens, not even the requery.
    const Case cases[] = {
        {"automatic", true, 1, true, false, {"New song"}, {"Known song"}, {}, true, 1},
        {"automatic, library closed", true, 1, false, false, {}, {"Known song"}, {}, false, 1},
        {"dialog", true, 0, true, false, {}, {}, {"New song", "Known song"}, true, 1},
        {"dialog stopped", true, 0, true, true, {}, {}, {"New song"}, true, 1},
        {"no song updates", false, 1, true, false, {}, {}, {}, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FakeList rows;
        FakeLyricOps lyrics;
        lyrics.stopAfterFirst = c.stopAfterFirst;
        CDeckFiles deck(kDeckKindCues, 0, rows, combo, &lyrics);
        DeckFileHooks& hooks = deck.Hooks();
        std::vector<wxString> prompted, reconciled;
        int requeries = 0;
        // This fixture also raises the repagination question on open. Declining it keeps the
        // document unmodified, so a set flag below can come just from the lyric work.
        hooks.checks.messageBox = [](const wxString&, unsigned) { return IDCANCEL; };
        hooks.checks.canUpdateSongCues = [&] { return c.canUpdate; };
        hooks.checks.requeryAllSongFinders = [&] { ++requeries; };
        hooks.reconcileMode = [&] { return c.mode; };
        hooks.synchronizeOption = [] { return 1; };
        hooks.libraryAvailable = [&] { return c.libraryOpen; };
        // Links the fixture's "Known song" to record 7 by its SongID; -1 means that no record was
        // found.
        hooks.findSongRecord = [](const CLyricItem& cue) { return cue.SongID == "U-0042" ? 7 : -1; };
        hooks.promptSaveToSongLibrary = [&](CLyricItem& cue) {
            prompted.push_back(cue.GetName());
            return true;
        };
        hooks.loadFromSongLibrary = [](CLyricItem& cue, int record) {
            EXPECT_EQ(record, 7);
            cue.ModificationTime += 60;
            return true;
        };
        hooks.reconcileSongs = [&](const std::vector<CLyricItem*>& cues) {
            for (CLyricItem* cue : cues)
                reconciled.push_back(cue->GetName());
        };
        ASSERT_TRUE(deck.OpenDeckFile(kLyrics, false));
        // The third row, "Welcome", is not a lyric cue, so it appears in none of the lists checked
        // below.
        EXPECT_EQ(rows.GetRowCount(), 3);
        EXPECT_EQ(prompted, c.prompted);
        EXPECT_EQ(reconciled, c.reconciled);
        EXPECT_EQ(lyrics.updated, c.compared);
        EXPECT_EQ(deck.GetDeckDocument()->IsModified(), c.modified);
        EXPECT_EQ(requeries, c.requeries);
    }
}

// Before the cue deck saves, its lyric rows are compared with the library in one pass
// under the update dialog, and the file keeps the refreshed cues; a playlist deck and a
// closed library save the rows as they are.
TEST_F(DeckFilesTest, CueDeckBringsItsLyricRowsUpToDateBeforeEachSave)
{
    struct Case {
        const char* name;
        int kind;
        bool libraryOpen;
        std::vector<wxString> compared;
        int passes;
        std::vector<std::string> saved;
    };
    const Case cases[] = {
        {"cue deck", kDeckKindCues, true, {"New song", "Known song"}, 1,
         {"New song (refreshed)", "Welcome", "Known song (refreshed)"}},
        {"library closed", kDeckKindCues, false, {}, 0, {"New song", "Welcome", "Known song"}},
        {"playlist deck", kDeckKindPlaylist, true, {}, 0, {"New song", "Welcome", "Known song"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const wxString path = Copy(kLyrics, "saved.cvk");
        // The chooser returns the path already open, so SaveDeckAs writes over the copy and the
        // titles are read back from there.
        saveAs = path;
        FakeList rows;
        FakeLyricOps lyrics;
        lyrics.refreshedTitle = " (refreshed)";
        CDeckFiles deck(c.kind, 0, rows, combo, &lyrics);
        DeckFileHooks& hooks = deck.Hooks();
        int begun = 0, ended = 0;
        hooks.checks.messageBox = [](const wxString&, unsigned) { return IDCANCEL; };
        hooks.checks.beginLyricPass = [&](const wxString&, bool locked) {
            EXPECT_FALSE(locked);
            ++begun;
        };
        hooks.checks.endLyricPass = [&] { ++ended; };
        hooks.libraryAvailable = [&] { return c.libraryOpen; };
        ASSERT_TRUE(deck.OpenDeckFile(path, false));
        // Opening must not have compared anything yet; otherwise its names would mix with those
        // recorded by the save.
        ASSERT_TRUE(lyrics.updated.empty());
        ASSERT_TRUE(deck.SaveDeckAs());
        EXPECT_EQ(lyrics.updated, c.compared);
        // Both lyric cues share one pass, so the begin and end hooks run once each and not once
        // per cue. With no pass to make, neither hook may run.
        EXPECT_EQ(begun, c.passes);
        EXPECT_EQ(ended, c.passes);
        EXPECT_EQ(SavedTitles(path), c.saved);
        // Refreshing the titles changes cues during the save, yet the document must come out
        // unmodified because the file already holds the new titles.
        EXPECT_FALSE(deck.GetDeckDocument()->IsModified());
    }
}

} // namespace
