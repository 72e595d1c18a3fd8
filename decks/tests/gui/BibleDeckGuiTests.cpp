// The Select Passage dialog and the quick Bible deck on a real display, over a small
// Bible made in the test.
#include "decks/BibleCue.h"
#include "decks/BibleDatabaseWriter.h"
#include "decks/BibleVersions.h"
#include "decks/gui/BibleControls.h"
#include "decks/gui/BiblePages.h"
#include "decks/gui/DeckServices.h"
#include "decks/gui/PaneScriptel.h"
#include "decks/gui/SelectPassageDlg.h"
#include "firing/FiringHost.h"
#include "model/BibleItem.h"
#include "model/CueTemplates.h"
#include "model/ItemFactory.h"
#include "model/MediaItem.h"
#include "model/ScriptDoc.h"
#include "dialogs/model/ModelDialogHooks.h"
#include "dialogs/model/TemplateDialogs.h"
#include "decks/gui/DeckToolBars.h"
#include "frame/gui/FrameHooks.h"
#include "frame/gui/ReportView.h"
#include "output/gui/PreviewWnd.h"
#include "platform/MessageBox.h"
#include "platform/Paths.h"
#include "platform/Profile.h"
#include "testsupport/EventPump.h"
#include "testsupport/ScreenGrab.h"
#include "testsupport/TestEnvironment.h"
#include "tools/sword2bible/SwordToBible.h"

#include <gtest/gtest.h>
#include <wx/aui/auibar.h>
#include <wx/button.h>
#include <wx/frame.h>
#include <wx/listbox.h>
#include <wx/textctrl.h>

namespace {

// Genesis 1, John 3-4 and Revelation 22; John 3:16 and 3:17 say "loved"; John 4:7 is too
// long for one page.
void WriteBible(const wxString& path, const wxString& name = wxT("Test Bible"))
{
    // ASSERT macros need a function returning void, and a failure leaves just this function. The
    // caller carries on, so a Bible that could not be written shows up again later, for example
    // when the fixture asks whether a version is available.
    CBibleDatabaseWriter w(path, name, wxT("TB"));
    ASSERT_TRUE(w.IsOk()) << w.GetError();
    w.AddBook(100, wxT("Genesis"), 1);
    w.AddBook(303, wxT("John"), 2);
    w.AddBook(326, wxT("Revelation"), 3);
    // Genesis holds a single chapter of five verses, so Genesis 1:1 is the very start of this
    // Bible and has nothing before it. The test of extending backwards depends on that.
    for (int v = 1; v <= 5; ++v)
        w.AddVerse(100, 1, v, wxString::Format(wxT("In the beginning 1:%d"), v));
    // Of the 36 verses, 16 and 17 read "loved" and the other 34 read "answered". The search tests
    // count on exactly 2 and 34 hits, and 3:36 has to stay the last verse of the chapter.
    for (int v = 1; v <= 36; ++v)
        w.AddVerse(303, 3, v, wxString::Format(v == 16 || v == 17 ? wxT("God so loved 3:%d") : wxT("Jesus answered 3:%d"), v));
    wxString longVerse;
    // The words run from water0 to water239. With their blanks that is 10 x 7 + 90 x 8 + 140 x 9 =
    // 2050 characters, enough to force the verse over several pages.
    for (int word = 0; word < 240; ++word)
        longVerse += wxString::Format(wxT("water%d "), word);
    // Verse 7 gets the long text in place of the usual one, so a search for "Samaria" finds 9
    // verses of the 10 and has a gap between 6 and 8.
    for (int v = 1; v <= 10; ++v)
        w.AddVerse(303, 4, v, v == 7 ? longVerse + wxT("4:7") : wxString::Format(wxT("Samaria 4:%d"), v));
    // These 21 verses share a word found nowhere else in the Bible, which gives the search tests a
    // list clearly longer than the other two.
    for (int v = 1; v <= 21; ++v)
        w.AddVerse(326, 22, v, wxString::Format(wxT("Amen 22:%d"), v));
    ASSERT_TRUE(w.Commit()) << w.GetError();
}

// Bible templates by name in a fresh templates folder, read into the store.
void UseBibleTemplates(const std::vector<wxString>& names)
{
    const wxString folder = wxString::FromUTF8(testsupport::MakeTempDir("templates")) + wxT("/");
    CueTemplateEnvironment env;
    // Both callbacks hold their own copy of the folder name, because the store keeps calling them
    // after this function has returned.
    env.templatesFolder = [folder] { return folder; };
    env.userDataFolder = [folder] { return folder; };
    TheCueTemplates().SetEnvironment(std::move(env));
    for (const wxString& name : names) {
        std::unique_ptr<CMainItem> templ = CreateItemByCueType(CueTypeBible, false);
        templ->Template = name;
        CScriptDoc doc(true);
        // release() gives up the smart pointer's hold on the template, so from here the document's
        // array is what reaches it. That is why DeleteAll, which frees the items, follows the
        // save.
        doc.Cues.Add(templ.release());
        ASSERT_TRUE(doc.OnSaveDocument(TheCueTemplates().GetTemplateFileName(CueTypeBible, name)));
        doc.Cues.DeleteAll();
    }
    // Reading comes after the loop, when every file is in the folder; a reload before the last
    // save would miss templates.
    TheCueTemplates().ReloadTemplates(-1);
}

// The template store is shared by the whole program. A test that called UseBibleTemplates calls
// this at its end, or its templates and its folder callbacks would still be there for the next
// test.
void ForgetTemplates()
{
    TheCueTemplates().Clear();
    TheCueTemplates().SetEnvironment({});
}

// Stands in for the program's firing code and writes down each request instead of showing
// anything. Tests compare the last entry with the slide they expected, and count the entries to
// see that one click made one fire.
class RecordingHost : public CQuietFiringHost {
public:
    bool FireItem(CMainItem* item, int source, wxEvtHandler*, uint32_t flags, int, int) override
    {
        // The page number is copied at the moment of the call, so a deck that moves to another
        // page later does not change the record. A null item is kept as page -1, which no real
        // page can match.
        fires.push_back({item ? item->CurrentPage : -1, source, flags});
        return true;
    }
    struct Fire {
        int page, source;
        uint32_t flags;
    };
    std::vector<Fire> fires;
};

// Sets up a one-Bible library, a profile, the deck services and a recording host for each test.
// Most of these are reached through program-wide functions, so whatever SetUp installs there
// TearDown has to take out again.
class BibleWindows : public ::testing::Test {
protected:
    void SetUp() override
    {
        library = wxString::FromUTF8(testsupport::MakeTempDir("bibles"));
        SetBibleLibraryFolder(library);
        // The Bible file has to be in the folder before LoadBibleVersions looks there. A test that
        // adds another Bible later must load the versions again.
        WriteBible(Paths::Join(library, wxT("test.msb")));
        profilePath = Paths::Join(wxString::FromUTF8(testsupport::MakeTempDir("profile")), wxT("settings.ini"));
        profile = std::make_unique<CProfileFile>(profilePath);
        LoadBibleVersions(library, *profile, wxT("Bibles"));
        ASSERT_TRUE(GetBibleVersions()->HasAvailable());
        // This callback and the next refer to members of the fixture, so they may not outlive it.
        // TearDown replaces the whole services object for that reason.
        GetBibleDeckServices().profile = [this]() -> IProfileValues* { return profile.get(); };
        GetBibleDeckServices().storedBibleCue = [this] { return &stored; };
        SetFiringHost(&host);
        // wxWidgets deletes top-level windows through Destroy, so the frame is kept as a plain
        // pointer and never deleted directly.
        frame = new wxFrame(nullptr, wxID_ANY, wxT("decks"), wxPoint(20, 20), wxSize(520, 760));
    }
    void TearDown() override
    {
        // The host is a member of the fixture, so the global pointer to it is cleared before
        // anything else is taken down.
        SetFiringHost(nullptr);
        frame->Destroy();
        // Destroy on a frame puts off the real deletion until the event loop runs. Pumping here
        // lets the deck inside the frame go while the services and the version list it uses are
        // still in place.
        PumpEvents(30);
        GetBibleDeckServices() = BibleDeckServices();
        PublishBibleVersions({});
    }

    // Gives a deck that is on screen and laid out, which tests reading positions or pixels need.
    // The deck is a child of the frame and is deleted with it, so callers do not free it.
    CPaneScriptel* MakeDeck()
    {
        auto* deck = new CPaneScriptel(frame, kScriptelPaneId);
        frame->Show();
        PumpUntil([&] { return frame->IsShownOnScreen(); });
        // A size event makes the frame lay out its child at once, without waiting for the window
        // manager to send one.
        frame->SendSizeEvent();
        PumpEvents(50);
        return deck;
    }

    wxString library;
    wxString profilePath;
    std::unique_ptr<CProfileFile> profile;
    // The services hand out the address of this cue, so it has to live as long as the deck does.
    CBibleItem stored;
    // SetFiringHost receives the address of this member; each test starts with an empty list of
    // fires.
    RecordingHost host;
    wxFrame* frame = nullptr;
};

TEST_F(BibleWindows, TypedPassageShowsItsPagesAndATileFiresItsSlide)
{
    CPaneScriptel* deck = MakeDeck();
    deck->passageCombo->SetValue(wxT("John 3:16-18"));
    deck->RunTypedQuery();
    // Waits for the tiles themselves and does not assume that they exist when RunTypedQuery
    // returns. The test for a null strip comes first because a deck has none before its first
    // passage.
    ASSERT_TRUE(PumpUntil([&] { return deck->GetPages() && deck->GetPages()->GetAdded() > 0; }));
    CBibleItem& cue = deck->GetPassageCue();
    EXPECT_EQ(cue.FirstVerse, 16);
    EXPECT_EQ(cue.LastVerse, 18);
    EXPECT_TRUE(deck->ArePagesShown());
    const int tiles = deck->GetPages()->GetAdded();
    // No verse from 16 to 18 is long enough to be split, so there are no continuation blanks and
    // tiles and display pages agree in number.
    EXPECT_EQ(tiles, cue.GetDisplayPageCount());
    EXPECT_EQ(deck->GetPages()->GetTile(0)->GetNumberButton()->GetLabel(), wxT("1"));

    // The tile's fire button asks the deck, which fires that page's slide.
    deck->GetPages()->GetTile(tiles - 1)->Send(EVT_FIRE_PAGE);
    ASSERT_TRUE(PumpUntil([&] { return !host.fires.empty(); }));
    // With one tile for each page, the last tile stands for the last slide.
    // ContinuationBlankPagesGetNoTile covers the case where the two numbers drift apart.
    EXPECT_EQ(host.fires.back().page, cue.Slides.GetSize() - 1);
    EXPECT_EQ(host.fires.back().source, 11);
    EXPECT_EQ(host.fires.back().flags, 0u);
    // Marks count tiles, while the recorded page counts slides. A plain fire moves the live mark
    // and the preview mark together.
    EXPECT_EQ(deck->GetPages()->Marks().GetLivePage(), tiles - 1);
    EXPECT_EQ(deck->GetPages()->Marks().GetPreviewPage(), tiles - 1);

    // The first-page button fires as a new cue.
    wxCommandEvent fireFirst(wxEVT_BUTTON, ID_FIRE_FIRST);
    // ProcessWindowEvent runs the handler before it returns, so the new fire can be read straight
    // away, without pumping as after the tile's Send.
    deck->ProcessWindowEvent(fireFirst);
    // A fire as a new cue carries 0x4000, where the tile's fire above carried 0.
    EXPECT_EQ(host.fires.back().flags, 0x4000u);
    EXPECT_EQ(host.fires.back().page, 0);
}

TEST_F(BibleWindows, ExtendingStepsOverTheChapterEnd)
{
    CPaneScriptel* deck = MakeDeck();
    deck->passageCombo->SetValue(wxT("John 3:36"));
    deck->RunTypedQuery();
    ASSERT_TRUE(PumpUntil([&] { return deck->GetPages() && deck->GetPages()->GetAdded() > 0; }));
    EXPECT_TRUE(deck->CanExtend(true));
    // John 3 ends at verse 36 in the test Bible, so one step forward has to raise the chapter to 4
    // and start its verses at 1 again; 3:37 would be wrong.
    deck->ExtendPassage(true);
    CBibleItem& cue = deck->GetPassageCue();
    EXPECT_EQ(cue.LastChapter, 4);
    EXPECT_EQ(cue.LastVerse, 1);
    // The preview mark follows to the last tile, which is the one holding the verse just added.
    EXPECT_EQ(deck->GetPages()->Marks().GetPreviewPage(), deck->GetPages()->GetAdded() - 1);

    deck->passageCombo->SetValue(wxT("Genesis 1:1"));
    deck->RunTypedQuery();
    // The strip of John 3:36 already has tiles, so waiting for tiles would succeed too early. The
    // book number changes only when the new passage has been taken.
    ASSERT_TRUE(PumpUntil([&] { return deck->GetPassageCue().BookNumber == 100; }));
    EXPECT_FALSE(deck->CanExtend(false)) << "previous from verse 1 of chapter 1";
}

// A verse split over pages gets a continuation blank page ahead of its pages: it has no
// tile, so there are fewer tiles than pages, and each tile still fires its own page.
TEST_F(BibleWindows, ContinuationBlankPagesGetNoTile)
{
    CPaneScriptel* deck = MakeDeck();
    deck->passageCombo->SetValue(wxT("John 4:6-8"));
    deck->RunTypedQuery();
    ASSERT_TRUE(PumpUntil([&] { return deck->GetPages() && deck->GetPages()->GetAdded() > 0; }));
    CBibleItem& cue = deck->GetPassageCue();
    // Index is the tile, value is the slide. If slide 1 is the blank, the list begins 0, 2, 3, so
    // tile 1 stands for slide 2; firing slide 1 there would show an empty page.
    std::vector<int> pagesOfTiles;
    int continuations = 0;
    for (int i = 0; i < cue.Slides.GetSize(); ++i) {
        if (cue.Slides[i].IsBlankSub1())
            ++continuations;
        else
            pagesOfTiles.push_back(i);
    }
    // Makes sure that the split really took place. Were the long verse to fit one page, the rest
    // of the test would pass without trying the skipped blank.
    ASSERT_GE(continuations, 1) << "John 4:7 should be split over pages";
    CBiblePages* pages = deck->GetPages();
    ASSERT_EQ(pages->GetAdded(), static_cast<int>(pagesOfTiles.size()));
    EXPECT_LT(pages->GetAdded(), cue.Slides.GetSize());

    // Every tile shows and fires the page it stands for, past the skipped blank too; the
    // pages of the split verse are told apart by their letters.
    std::vector<wxString> captions;
    for (int tile = 0; tile < pages->GetAdded(); ++tile) {
        // Adds the tile number to every failure message in the loop, which otherwise could not
        // tell one round from another.
        SCOPED_TRACE(tile);
        const int page = pagesOfTiles[static_cast<size_t>(tile)];
        captions.push_back(pages->GetTile(tile)->GetCaptionButton()->GetLabel());
        // The caption is looked up by slide, while the number button on the next line counts tiles
        // from 1. With a blank before it, a tile can show number 2 and stand for slide 2, counted
        // from 0.
        EXPECT_EQ(captions.back(), cue.GetPageLabel(page, true));
        EXPECT_EQ(pages->GetTile(tile)->GetNumberButton()->GetLabel(), wxString::Format(wxT("%d"), tile + 1));
        pages->GetTile(tile)->Send(EVT_FIRE_PAGE);
        // Demands exactly one more fire for each tile, so a click that fired twice would fail here
        // as well.
        ASSERT_TRUE(PumpUntil([&] { return host.fires.size() == static_cast<size_t>(tile + 1); }));
        EXPECT_EQ(host.fires.back().page, page);
        // The live mark has to be the tile's place in the strip. Marking the slide number would
        // light the wrong tile after the first blank.
        EXPECT_EQ(pages->Marks().GetLivePage(), tile);
    }
    // Tile 0 is John 4:6, so the two pages of verse 7 come next and take the letters a and b.
    EXPECT_EQ(captions[1], wxT("John 4:7a"));
    EXPECT_EQ(captions[2], wxT("John 4:7b"));
}

TEST_F(BibleWindows, UnknownBookAddsNothingAndTellsTheOperator)
{
    CPaneScriptel* deck = MakeDeck();
    wxString shown;
    // Catches the message in a string instead of letting a box wait for an answer. The string is
    // local to the test, so the deck must not report errors after the test has ended.
    deck->showError = [&](const wxString& text) { shown = text; };
    deck->passageCombo->SetValue(wxT("Zzyzx 1:1"));
    deck->RunTypedQuery();
    // Nothing is expected to happen, so there is no condition to wait for; the short pump gives
    // late events a chance to do harm before the checks.
    PumpEvents(30);
    EXPECT_EQ(shown, wxT("Sorry, I don't recognize this book name. Please re-enter it."));
    EXPECT_TRUE(deck->GetPassageCue().Title.empty());
}

TEST_F(BibleWindows, DualColumnFromTheDeckMenuShowsBothAndKeepsItsMarks)
{
    CPaneScriptel* deck = MakeDeck();
    deck->passageCombo->SetValue(wxT("John 3:16"));
    deck->RunTypedQuery();
    ASSERT_TRUE(PumpUntil([&] { return deck->ArePagesShown(); }));
    // A menu pick is played in two steps: the menu state takes the choice, then the command is
    // carried out. The check marks and the columns are both looked at afterwards because each
    // could be right without the other.
    deck->MenuState().Choose(kDeckMenuDualColumn);
    deck->ExecuteMenuCommand(kDeckMenuDualColumn);
    EXPECT_EQ(deck->GetColumnMode(), 4);
    EXPECT_TRUE(deck->picker->IsShown());
    EXPECT_TRUE(deck->GetPages()->IsShown());
    EXPECT_TRUE(deck->MenuState().IsChecked(kDeckMenuDualColumn));
    EXPECT_FALSE(deck->MenuState().IsChecked(kDeckMenuSingleColumn));
    deck->MenuState().Choose(kDeckMenuSingleColumn);
    deck->ExecuteMenuCommand(kDeckMenuSingleColumn);
    // Back in mode 3 the strip is hidden, although the passage is still loaded. In mode 4 strip
    // and picker were shown side by side.
    EXPECT_EQ(deck->GetColumnMode(), 3);
    EXPECT_FALSE(deck->GetPages()->IsShown());
}

// A passage loaded while both columns show brings up its strip and the drag title at once.
TEST_F(BibleWindows, APassageLoadedInDualColumnShowsItsStripAndDragTitle)
{
    CPaneScriptel* deck = MakeDeck();
    // Both columns are opened before there is a passage, so the drag title has nothing to drag and
    // stays hidden until the query below.
    deck->ShowDualColumn();
    EXPECT_FALSE(deck->GetDragButton()->IsShown());
    deck->passageCombo->SetValue(wxT("John 3:16"));
    deck->RunTypedQuery();
    ASSERT_TRUE(PumpUntil([&] { return deck->GetPages() && deck->GetPages()->GetAdded() > 0; }));
    EXPECT_TRUE(deck->ArePagesShown());
    EXPECT_TRUE(deck->GetPages()->IsShown());
    EXPECT_TRUE(deck->GetDragButton()->IsShown());
    EXPECT_TRUE(deck->picker->IsShown()) << "the list stays beside the strip";
}

TEST_F(BibleWindows, ThePagesButtonLoadsAReferenceTypedWithoutEnter)
{
    CPaneScriptel* deck = MakeDeck();
    deck->passageCombo->SetValue(wxT("John 3:17"));
    wxCommandEvent pages(wxEVT_BUTTON, ID_PAGES_VIEW);
    // The reference was only written into the box and no query was run. The checks follow without
    // pumping, so the button's handler has to load the passage and build the tiles before it
    // returns.
    deck->ProcessWindowEvent(pages);
    ASSERT_NE(deck->GetPages(), nullptr);
    EXPECT_GT(deck->GetPages()->GetAdded(), 0);
    EXPECT_EQ(deck->GetPassageCue().FirstVerse, 17);
    EXPECT_TRUE(deck->ArePagesShown());
    EXPECT_FALSE(deck->picker->IsShown());
}

// The preview windows show the previewed page; the next-cue preview the page after the
// live one, not the deck's current page.
TEST_F(BibleWindows, PreviewsShowThePreviewedPageAndThePageAfterTheLiveOne)
{
    CPaneScriptel* deck = MakeDeck();
    deck->passageCombo->SetValue(wxT("John 3:16-18"));
    deck->RunTypedQuery();
    // Page 2 is previewed below, so at least three tiles are needed and one is not enough.
    ASSERT_TRUE(PumpUntil([&] { return deck->GetPages() && deck->GetPages()->GetAdded() >= 3; }));
    // Turns tile numbers into slide numbers: FirePage and PreviewPage take the former,
    // GetItemSlide answers with the latter.
    const std::vector<int> slides = ShownPageSlides(deck->GetPassageCue());
    deck->FirePage(0, false);
    // Live is now page 0 and preview page 2. The preview therefore shows slides[2] and the
    // next-cue preview slides[1], the page after the live one.
    deck->PreviewPage(2);
    EXPECT_EQ(deck->GetItemSlide(false), slides[2]);
    EXPECT_EQ(deck->GetItemSlide(true), slides[1]);
    // Fired as a new cue, page 1 goes live and the preview mark stays on page 2. Both windows now
    // show slides[2], one because it is previewed and the other because it follows page 1.
    deck->FirePage(1, true);
    EXPECT_EQ(deck->GetItemSlide(false), slides[2]) << "a new cue leaves the previewed page";
    EXPECT_EQ(deck->GetItemSlide(true), slides[2]);
}

TEST_F(BibleWindows, ThePaneCarriesItsPlayBoxOnTopAndAFiredPageListsTheDecksMedia)
{
    CPaneScriptel* deck = MakeDeck();
    CPlayBox* box = deck->GetPlayBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->GetParent(), deck);
    EXPECT_EQ(box->GetPosition().y, 0);
    // The first bar must start no higher than the bottom edge of the play box, or the two would
    // overlap.
    EXPECT_GE(deck->GetBars().front()->GetPosition().y, GetPlayBoxSize().y) << "the bars start below the box";
    deck->passageCombo->SetValue(wxT("John 3:16"));
    deck->RunTypedQuery();
    ASSERT_TRUE(PumpUntil([&] { return deck->GetPages() && deck->GetPages()->GetAdded() > 0; }));
    // Firing is what ties the play box to this deck; the two checks below read the owner and the
    // kind of source it was given.
    deck->FirePage(0, false);
    EXPECT_EQ(box->GetOwner(), kScriptelMediaSource);
    EXPECT_EQ(box->GetKind(), kSourceMediaSlots);
}

TEST_F(BibleWindows, TextSettingsLayOutAPassageOfAnotherPageShapeAgain)
{
    CPaneScriptel* deck = MakeDeck();
    deck->passageCombo->SetValue(wxT("John 3:16-18"));
    deck->RunTypedQuery();
    ASSERT_TRUE(PumpUntil([&] { return deck->GetPages() && deck->GetPages()->GetAdded() > 0; }));
    CBibleItem& cue = deck->GetPassageCue();
    // The passage has to start in the right shape, or the first refresh would rebuild the strip
    // and the comparison would prove nothing.
    ASSERT_FALSE(cue.NeedsRepagination());
    // A strip built again comes without the previewed page's mark.
    deck->PreviewPage(1);
    // The mark on page 1 serves as a tracer: it survives if the strip is left alone and is lost if
    // the strip is built again.
    deck->RefreshAfterTextSettings();
    EXPECT_EQ(deck->GetPages()->Marks().GetPreviewPage(), 1) << "a passage of the right shape is left alone";

    // Laid out for a screen twice as wide as it is high.
    cue.TextData.SizeScreenY = cue.TextData.SizeScreenX / 2;
    // Checks that the changed height really counts as another shape, so that the refresh below has
    // work to do.
    ASSERT_TRUE(cue.NeedsRepagination());
    deck->RefreshAfterTextSettings();
    EXPECT_FALSE(cue.NeedsRepagination());
    // No previewed page, shown as -1, is the sign that this strip is a new one.
    EXPECT_EQ(deck->GetPages()->Marks().GetPreviewPage(), -1);
    EXPECT_EQ(deck->GetPages()->GetAdded(), static_cast<int>(ShownPageSlides(cue).size()));
}

// The version combo stands on the Source Bar: a version chosen there loads the passage
// again in that version and its pages stay in view.
TEST_F(BibleWindows, AVersionChosenOnTheSourceBarReloadsThePassageInTheView)
{
    WriteBible(Paths::Join(library, wxT("zeta.msb")), wxT("Zeta Bible"));
    // SetUp read the folder when it held one Bible. Loading again before the deck is made lets its
    // version combo start with both names.
    LoadBibleVersions(library, *profile, wxT("Bibles"));
    CPaneScriptel* deck = MakeDeck();
    deck->passageCombo->SetValue(wxT("John 3:16"));
    deck->RunTypedQuery();
    ASSERT_TRUE(PumpUntil([&] { return deck->ArePagesShown(); }));
    ASSERT_EQ(deck->GetPassageCue().Version, wxT("Test Bible"));
    ASSERT_EQ(deck->versionCombo->GetCount(), 2u);
    // SetSelection sends no event in wxWidgets, so the choice is followed by a hand-made combo
    // event, as a click would send.
    deck->versionCombo->SetSelection(1);
    wxCommandEvent chosen(wxEVT_COMBOBOX, deck->versionCombo->GetId());
    chosen.SetEventObject(deck->versionCombo);
    // The event starts at the combo and, being a command event, climbs from there to the windows
    // above it. That tries the route from the Source Bar to the deck as well as the handler.
    deck->versionCombo->ProcessWindowEvent(chosen);
    EXPECT_EQ(deck->GetPassageCue().Version, wxT("Zeta Bible"));
    // The passage must be the same in the new version: the change of version reloads it and does
    // not reset it.
    EXPECT_EQ(deck->GetPassageCue().FirstVerse, 16);
    EXPECT_TRUE(deck->ArePagesShown());
    EXPECT_TRUE(deck->GetPages()->IsShown());
    EXPECT_FALSE(deck->picker->IsShown());
}

// The deck over the Gospel of John of the system's King James Version, converted as the
// program converts it at its first start.
class KingJamesDeck : public BibleWindows {
protected:
    void SetUp() override
    {
        // The base runs first, since it creates the profile, the host and the frame. The lines
        // after it then point the library at another folder.
        BibleWindows::SetUp();
        const wxString kjv = wxString::FromUTF8(testsupport::MakeTempDir("kjv"));
        // A folder of its own keeps the small test Bible out of the list, so that the King James
        // Version is the one version found.
        SetBibleLibraryFolder(kjv);
        SwordConvertOptions options;
        options.moduleName = "engKJV2006eb";
        options.outputPath = Paths::Join(kjv, wxT("kjv.msb"));
        options.versionName = "King James Version";
        options.abbreviation = "KJV";
        // No other book is converted, so tests on this fixture must keep to passages in John.
        options.books.Add("John");
        const SwordConvertResult result = ConvertSwordModule(options);
        // A fatal failure in SetUp makes GoogleTest skip the test body, so a module that cannot be
        // converted is reported here with the converter's own message.
        ASSERT_TRUE(result.ok) << result.error;
        LoadBibleVersions(kjv, *profile, wxT("Bibles"));
        ASSERT_EQ(GetBibleVersions()->size(), 1u);
    }
};

TEST_F(KingJamesDeck, ATypedPassageFiresItsTilesAndExtendsOverTheChapterEnd)
{
    CPaneScriptel* deck = MakeDeck();
    deck->passageCombo->SetValue(wxT("John 3:16-18"));
    deck->RunTypedQuery();
    ASSERT_TRUE(PumpUntil([&] { return deck->GetPages() && deck->GetPages()->GetAdded() > 0; }));
    CBibleItem& cue = deck->GetPassageCue();
    EXPECT_EQ(cue.Version, wxT("King James Version"));
    EXPECT_EQ(cue.FirstVerse, 16);
    EXPECT_EQ(cue.LastVerse, 18);
    EXPECT_EQ(deck->GetPages()->GetAdded(), static_cast<int>(ShownPageSlides(cue).size()));
    EXPECT_TRUE(deck->GetPages()->GetTile(0)->GetTextEdit()->GetValue().Contains(wxT("God so loved")));
    const int last = deck->GetPages()->GetAdded() - 1;
    deck->GetPages()->GetTile(last)->Send(EVT_FIRE_PAGE);
    ASSERT_TRUE(PumpUntil([&] { return !host.fires.empty(); }));
    // Real verses may be split over pages, so the expected slide is looked up through the tile map
    // and not taken as the last slide.
    EXPECT_EQ(host.fires.back().page, ShownPageSlides(cue)[static_cast<size_t>(last)]);

    deck->passageCombo->SetValue(wxT("John 3:36"));
    deck->RunTypedQuery();
    // Waits on the verse because tiles of the earlier passage are still there. The reference taken
    // above goes on showing the deck's passage after the second query.
    ASSERT_TRUE(PumpUntil([&] { return cue.FirstVerse == 36; }));
    deck->ExtendPassage(true);
    EXPECT_EQ(cue.LastChapter, 4);
    EXPECT_EQ(cue.LastVerse, 1);
}

TEST_F(BibleWindows, PickerClicksWriteTheReferenceAndLoadIt)
{
    CPaneScriptel* deck = MakeDeck();
    CBiblePicker* picker = deck->picker;
    // Looks a row up by its value, because the same grid lists books, then chapters, then verses,
    // and a row's position changes with each step.
    const auto click = [&](int value) {
        const auto& rows = picker->GetGrid()->GetRows();
        for (size_t i = 0; i < rows.size(); ++i)
            if (rows[i].value == value) {
                picker->ClickRow(static_cast<int>(i));
                return;
            }
        // FAIL returns from the lambda alone; the test goes on, and later checks will probably
        // fail too.
        FAIL() << "no row " << value;
    };
    click(303);
    EXPECT_EQ(deck->passageCombo->GetValue(), wxT("John"));
    // After the book, 3 is the chapter, 16 the first verse and 17 the end of the range. Each click
    // needs the rows that the one before it brought up.
    click(3);
    click(16);
    click(17);
    EXPECT_EQ(deck->passageCombo->GetValue(), wxT("John 3:16-17"));
    // The click on 16 already loads a passage, so pages being shown is not enough; the last verse
    // tells that the second click has been taken.
    ASSERT_TRUE(PumpUntil([&] { return deck->GetPassageCue().LastVerse == 17 && deck->ArePagesShown(); }));
}

TEST_F(BibleWindows, TextSearchListsHitsAndAClickedHitBecomesThePassage)
{
    CPaneScriptel* deck = MakeDeck();
    deck->ChooseSearchMode(ID_MENU_TEXT_SEARCH, false);
    EXPECT_EQ(deck->GetSearchMode(), 2);
    deck->ChooseSearchMode(ID_MENU_TEXT_SEARCH, false);
    EXPECT_EQ(deck->GetSearchMode(), 2) << "choosing the current mode through 40108 changes nothing";
    deck->passageCombo->SetValue(wxT("loved"));
    deck->RunTypedQuery();
    ASSERT_EQ(deck->excerpts->GetHits().size(), 2u);
    // Hits are counted from 0 in Bible order, so hit 1 is John 3:17.
    deck->TakeExcerpt(1);
    EXPECT_EQ(deck->GetPassageCue().FirstVerse, 17);
    EXPECT_TRUE(deck->ArePagesShown());
}


// A new search refills the rows the last one showed: each row's text, reference and
// drawn label are the new hit's, whether the list grows or shrinks.
TEST_F(BibleWindows, ASearchAfterAnotherShowsOnlyItsOwnHits)
{
    CPaneScriptel* deck = MakeDeck();
    deck->ChooseSearchMode(ID_MENU_TEXT_SEARCH, false);
    auto search = [&](const wxChar* word, size_t hits) {
        deck->passageCombo->SetValue(word);
        deck->RunTypedQuery();
        ASSERT_EQ(deck->excerpts->GetHits().size(), hits) << word;
        // Refresh and Update draw the rows now. Each search thus leaves drawn labels behind, which
        // the next one has to replace.
        deck->excerpts->Refresh();
        deck->excerpts->Update();
        PumpEvents(30);
    };
    // The three searches give 21, 2 and 9 rows, so the list first shrinks and then grows over rows
    // that were used before.
    search(wxT("Amen"), 21);
    // Labels cut the book to four letters and give the chapter two places: "Reve 22:1:" here, and
    // "John  4:1:" with a second blank at the end of the test.
    EXPECT_EQ(deck->excerpts->GetHits()[0].hit.label, wxT("Reve 22:1:"));
    search(wxT("loved"), 2);
    search(wxT("Samaria"), 9);
    const std::vector<CExcerptRow>& rows = deck->excerpts->GetHits();
    for (size_t i = 0; i < rows.size(); ++i) {
        const CExcerpt& hit = rows[i].hit;
        EXPECT_EQ(hit.bookName, wxT("John"));
        EXPECT_EQ(hit.chapter, 4);
        // The long verse 7 has no "Samaria". Row 5 is therefore verse 6 and row 6 is verse 8,
        // which is where the step from i + 1 to i + 2 comes from.
        EXPECT_EQ(hit.verse, static_cast<int>(i < 6 ? i + 1 : i + 2));
        EXPECT_EQ(hit.text, wxString::Format(wxT("Samaria 4:%d"), hit.verse));
    }
    EXPECT_EQ(rows[0].hit.label, wxT("John  4:1:")) << "no label of the earlier hits stays";
}

// The face of a tile's caption button, read from the display beside its text.
wxColour CaptionFace(CPageOf* tile)
{
    // Update paints the button at once and the pump gives the display time to show it; the picture
    // is taken from the window and would otherwise hold the old colour.
    tile->GetCaptionButton()->Update();
    PumpEvents(60);
    const wxImage image = testsupport::GrabWindow(tile->GetCaptionButton());
    // Three pixels in from the right edge and halfway down lies plain button face, clear of the
    // text. On a button of 100 by 20 that is the point (97, 10).
    const int x = image.GetWidth() - 3, y = image.GetHeight() / 2;
    return wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y));
}

TEST_F(BibleWindows, TileFacesShowTheLiveAndThePreviewedPage)
{
    CPaneScriptel* deck = MakeDeck();
    deck->passageCombo->SetValue(wxT("John 3:16-18"));
    deck->RunTypedQuery();
    ASSERT_TRUE(PumpUntil([&] { return deck->GetPages() && deck->GetPages()->GetAdded() >= 2; }));
    CBiblePages* pages = deck->GetPages();
    // One plain fire sets both marks on page 0, which gives the first of the three colours.
    deck->FirePage(0, false);
    EXPECT_EQ(CaptionFace(pages->GetTile(0)), wxColour(0, 0, 255)) << "live and previewed";
    // Moving the preview to page 1 separates the marks: tile 0 keeps the live one and tile 1 has
    // the previewed one, so the other two colours can be read.
    deck->PreviewPage(1);
    EXPECT_EQ(CaptionFace(pages->GetTile(0)), wxColour(255, 255, 0)) << "live only";
    EXPECT_EQ(CaptionFace(pages->GetTile(1)), wxColour(0, 0, 0)) << "previewed only";
}

TEST_F(BibleWindows, TheMatchOfAHitIsDrawnRedAndUnderlined)
{
    CPaneScriptel* deck = MakeDeck();
    deck->ChooseSearchMode(ID_MENU_TEXT_SEARCH, true);
    deck->passageCombo->SetValue(wxT("loved"));
    deck->RunTypedQuery();
    ASSERT_EQ(deck->excerpts->GetHits().size(), 2u);
    deck->excerpts->Refresh();
    deck->excerpts->Update();
    PumpEvents(100);
    // The matched word is checked as text first, so a failure in the pixels below points to the
    // drawing and not to the search.
    const CExcerptPieces& pieces = deck->excerpts->PiecesOf(0);
    EXPECT_EQ(pieces.match, wxT("loved"));
    const wxImage image = testsupport::GrabWindow(deck->excerpts);
    // Limits the scan to the first row, so the underline of the second hit cannot make up for a
    // missing one here.
    const int rowHeight = deck->excerpts->GetItemRect(0).GetBottom() + 1;
    // The underline is a run of red pixels along one line of the first row.
    int longestRun = 0;
    for (int y = 0; y < rowHeight && y < image.GetHeight(); ++y) {
        int run = 0;
        for (int x = 0; x < image.GetWidth(); ++x) {
            // The line is smoothed to a lighter red where it falls between pixel rows.
            const bool red = image.GetRed(x, y) > 200 && image.GetGreen(x, y) < 160 && image.GetBlue(x, y) < 160;
            // A pixel that is not red starts the count again, so the run measures an unbroken line
            // and not the number of red pixels in the row.
            run = red ? run + 1 : 0;
            longestRun = std::max(longestRun, run);
        }
    }
    // Red letters have short horizontal strokes, while the underline goes on beneath the whole
    // word. More than 15 pixels in one piece therefore means a line.
    EXPECT_GT(longestRun, 15);
}

TEST_F(BibleWindows, ADroppedSoundCueAsksAndBecomesTheSoundtrackOtherDropsAreIgnored)
{
    CPaneScriptel* deck = MakeDeck();
    // Boxes are recorded and answered from a queue instead of opening, so the test never waits for
    // a person.
    MessageBoxTestMode::Enable(true);
    MessageBoxTestMode::Clear();
    CMainItemArray cues;
    // These cues belong to the smart pointers and are merely lent to the array. It is emptied with
    // RemoveAll, which lets go of them, and not with DeleteAll, which would free them a second
    // time.
    auto sound = CreateEmptyItemOfType(CueTypeSound, wxT("/music/hymn.ogg"), 7);
    auto comment = CreateEmptyItemOfType(CueTypeText, wxString(), 8);
    ASSERT_TRUE(sound && comment);

    cues.Add(comment.get());
    EXPECT_FALSE(deck->OnDropMedia(cues));
    EXPECT_TRUE(MessageBoxTestMode::Shown().empty()) << "a text cue is no media to take";
    cues.RemoveAll();

    cues.Add(sound.get());
    // The answers are queued before each drop because the question is asked inside OnDropMedia.
    // Cancel has to leave the soundtrack empty and make the drop report false.
    MessageBoxTestMode::QueueAnswer(IDCANCEL);
    EXPECT_FALSE(deck->OnDropMedia(cues));
    EXPECT_TRUE(deck->GetPassageCue().Soundtrack.Path.empty());
    MessageBoxTestMode::QueueAnswer(IDOK);
    EXPECT_TRUE(deck->OnDropMedia(cues));
    cues.RemoveAll();
    // One box for the cancelled drop and one for the accepted one; the text cue asked nothing.
    ASSERT_EQ(MessageBoxTestMode::Shown().size(), 2u);
    EXPECT_EQ(MessageBoxTestMode::Shown()[0].text, wxT("Assign hymn.ogg as Soundtrack for this Bible cue?"));
    EXPECT_EQ(deck->GetPassageCue().Soundtrack.Path, wxT("/music/hymn.ogg"));
    // Empties the list of boxes so that the picture's question is again the first and only entry.
    MessageBoxTestMode::Clear();

    // A picture becomes the background.
    auto picture = CreateEmptyItemOfType(CueTypeImage, wxT("/pictures/sky.jpg"), 9);
    ASSERT_TRUE(picture);
    cues.Add(picture.get());
    MessageBoxTestMode::QueueAnswer(IDOK);
    EXPECT_TRUE(deck->OnDropMedia(cues));
    cues.RemoveAll();
    ASSERT_EQ(MessageBoxTestMode::Shown().size(), 1u);
    EXPECT_EQ(MessageBoxTestMode::Shown()[0].text, wxT("Assign sky.jpg as Background for this Bible cue?"));
    EXPECT_EQ(deck->GetPassageCue().Background.Path, wxT("/pictures/sky.jpg"));
    MessageBoxTestMode::Clear();
}

TEST_F(BibleWindows, ClearingRecentPassagesLeavesOneEntry)
{
    CPaneScriptel* deck = MakeDeck();
    // Three different references are used, so the list has to grow to at least three entries
    // before it is cleared.
    for (const wxChar* passage : {wxT("John 3:16"), wxT("John 3:17"), wxT("Genesis 1:1")}) {
        deck->passageCombo->SetValue(passage);
        deck->RunTypedQuery();
    }
    ASSERT_GE(deck->passageCombo->GetCount(), 3u);
    deck->ClearRecentPassages();
    EXPECT_EQ(deck->passageCombo->GetCount(), 1u);
}

TEST_F(BibleWindows, TheAdvancedBarListsTheTemplatesAndAppliesTheOperatorsChoiceOnly)
{
    // The templates must be in the store before the deck is made, so that its combo has names to
    // list.
    UseBibleTemplates({wxT("Amber"), wxT("Blue")});
    int32_t warningOff = 1;
    // The hook gives out the address of a local variable, so it has to be taken away before the
    // test returns.
    GetModelDialogHooks().applyTemplateWarningOff = [&] { return &warningOff; };
    CPaneScriptel* deck = MakeDeck();
    int chosen = 0, chosenIndex = -1;
    deck->Bind(EVT_DECK_TEMPLATE_CHOSEN, [&](wxCommandEvent& e) {
        ++chosen;
        chosenIndex = e.GetInt();
        // Skip lets the event go on to the deck's own handler. Without it this counter would
        // swallow the choice and the template would never be applied.
        e.Skip();
    });
    deck->passageCombo->SetValue(wxT("John 3:16"));
    deck->RunTypedQuery();
    ASSERT_TRUE(PumpUntil([&] { return deck->ArePagesShown(); }));

    CBibleAdvancedToolBars* bars = deck->GetAdvancedBars();
    CTemplateComboBox* combo = bars->GetTemplateCombo();
    ASSERT_GE(combo->GetCount(), 2u);
    EXPECT_TRUE(bars->GetToolBar()->IsShown());
    // Filling the list and the quiet selection below are changes made by code. Either of them
    // sending an event would look like the operator's choice and apply a template unasked.
    bars->FillTemplates(deck->GetGallery());
    combo->SetCurSelQuiet(combo->GetCount() - 1);
    PumpEvents(20);
    EXPECT_EQ(chosen, 0) << "changes made by code tell nobody";

    const int blue = combo->FindString(wxT("Blue"));
    ASSERT_GE(blue, 0);
    combo->SetSelection(blue);
    wxCommandEvent pick(wxEVT_COMBOBOX, combo->GetId());
    pick.SetEventObject(combo);
    // The index travels in the event as well as in the combo, since the handler bound above reads
    // it with GetInt.
    pick.SetInt(blue);
    combo->ProcessWindowEvent(pick);
    ASSERT_TRUE(PumpUntil([&] { return chosen == 1; }));
    EXPECT_EQ(chosenIndex, blue);
    // The counter rises before the deck's own handler has had the event, so a little more pumping
    // lets the template be applied and the tiles rebuilt.
    PumpEvents(20);
    EXPECT_EQ(deck->GetPassageCue().Template, wxT("Blue"));
    EXPECT_GT(deck->GetPages()->GetAdded(), 0) << "the tiles were made again";

    // "Advanced Tools Bar" in the deck menu hides the bar and shows it again.
    deck->MenuState().Choose(kDeckMenuAdvancedBar);
    deck->ExecuteMenuCommand(kDeckMenuAdvancedBar);
    EXPECT_FALSE(bars->GetToolBar()->IsShown());
    deck->MenuState().Choose(kDeckMenuAdvancedBar);
    deck->ExecuteMenuCommand(kDeckMenuAdvancedBar);
    EXPECT_TRUE(bars->GetToolBar()->IsShown());
    GetModelDialogHooks().applyTemplateWarningOff = nullptr;
    // The deck is destroyed while the template store is still filled and the test's local
    // variables still exist; the store is emptied afterwards.
    frame->DestroyChildren();
    ForgetTemplates();
}

TEST_F(BibleWindows, TheMediaBarSwapsPlayForPauseAndLeavesAnInactiveOutputAlone)
{
    CPaneScriptel* deck = MakeDeck();
    EXPECT_FALSE(deck->GetMediaBar()->IsShown());
    EXPECT_FALSE(deck->GetSliderBar()->IsShown());
    EXPECT_EQ(deck->GetBars().size(), 5u);
    EXPECT_EQ(deck->GetFadeTime(), 3000);

    int asked = 0;
    // A null layer plays the part of an output that is not active. The counter shows that each
    // command still asked for it.
    GetBibleDeckServices().nowPlayingLayer = [&]() -> CMotionManager* {
        ++asked;
        return nullptr;
    };
    deck->ExecuteMediaCommand(ID_MEDIABAR_PLAY);
    // Play changes the button and the playing state even without an output; Stop, two commands
    // later, does not.
    EXPECT_TRUE(deck->IsMediaPlaying());
    EXPECT_NE(deck->GetMediaBar()->FindTool(ID_MEDIABAR_PAUSE), nullptr);
    EXPECT_EQ(deck->GetMediaBar()->FindTool(ID_MEDIABAR_PLAY), nullptr);
    deck->ExecuteMediaCommand(ID_MEDIABAR_STOP);
    EXPECT_TRUE(deck->IsMediaPlaying()) << "Stop waits for an active output";
    deck->ExecuteMediaCommand(ID_MEDIABAR_REWIND);
    deck->ExecuteMediaCommand(ID_MEDIABAR_FAST_FORWARD);
    // Play, Stop, Rewind and Fast Forward have each asked once.
    EXPECT_EQ(asked, 4);

    // The tool is switched first and the command run after, as with a real click, because the
    // command goes by the tool's new state. Off gives a fade time of 0 and on brings back 3000.
    deck->GetMediaBar()->ToggleTool(ID_MEDIABAR_FADE, false);
    deck->ExecuteMediaCommand(ID_MEDIABAR_FADE);
    EXPECT_EQ(deck->GetFadeTime(), 0);
    deck->GetMediaBar()->ToggleTool(ID_MEDIABAR_FADE, true);
    deck->ExecuteMediaCommand(ID_MEDIABAR_FADE);
    EXPECT_EQ(deck->GetFadeTime(), 3000);
}

TEST_F(BibleWindows, EditCueOpensThePassageAndTakesTheEditedCopyBack)
{
    CPaneScriptel* deck = MakeDeck();
    wxWindow* openedFrom = nullptr;
    CMainItem* opened = nullptr;
    // Takes the place of the cue editor and keeps the addresses it was given, so the test can tell
    // the deck's own cue from a copy.
    GetFrameHooks().editPaneCue = [&](wxWindow* pane, CMainItem& cue) {
        openedFrom = pane;
        opened = &cue;
        return true;
    };
    // An empty deck must not open the editor at all, so the hook's pointer stays null.
    deck->EditCue();
    EXPECT_EQ(opened, nullptr) << "no passage yet";
    deck->passageCombo->SetValue(wxT("John 3:16-18"));
    deck->RunTypedQuery();
    ASSERT_TRUE(PumpUntil([&] { return deck->ArePagesShown(); }));
    deck->EditCue();
    EXPECT_EQ(openedFrom, deck);
    EXPECT_EQ(opened, &deck->GetPassageCue());

    CBibleItem copy;
    // The copy carries the cue's own number, and the update is sent under that number. The deck
    // takes the copy back as an edit of the passage it holds.
    CloneByArchive(deck->GetPassageCue(), copy);
    copy.Soundtrack.Path = wxT("/music/psalm.ogg");
    SendUpdateCueFromCopy(deck->GetEventHandler(), copy.UniqueNumber, copy);
    EXPECT_EQ(deck->GetPassageCue().Soundtrack.Path, wxT("/music/psalm.ogg"));
    EXPECT_EQ(deck->GetPassageCue().FirstVerse, 16);
    // The hook refers to local variables of this test and would be left pointing at nothing.
    GetFrameHooks().editPaneCue = nullptr;
}

// The audio deck's bar: the play-mode button alone.
class PlayModeBars : public CBaseAdvancedToolBars {
public:
    explicit PlayModeBars(wxWindow* deck) : CBaseAdvancedToolBars(deck)
    {
        // The button is added before Finish, which completes the bar.
        AddPlayModeButton();
        Finish();
    }
};

TEST_F(BibleWindows, PlayModeCaptionsAndBarsWithoutAControlChangeNothing)
{
    PlayModeBars bars(frame);
    EXPECT_EQ(bars.GetPlayModeButton()->GetLabel(), wxT("N"));
    // A number outside the known modes is ignored, so both the caption and the stored mode stay as
    // they were.
    bars.SetPlayMode(7);
    EXPECT_EQ(bars.GetPlayModeButton()->GetLabel(), wxT("N")) << "no such mode";
    EXPECT_EQ(bars.GetPlayMode(), 0);
    bars.SetPlayMode(3);
    EXPECT_EQ(bars.GetPlayModeButton()->GetLabel(), wxT("L"));
    EXPECT_EQ(bars.GetPlayModeButton()->GetToolTipText(), wxT("Playback mode: Loop"));
    EXPECT_EQ(bars.GetPlayMode(), 3);
    // No Normal/BG buttons and no template combo: these do nothing.
    bars.SetNormalMode(true);
    bars.FillTemplates(nullptr);
    EXPECT_TRUE(bars.GetTemplateName(0).empty());
    bars.ShowToolBar(false);
    EXPECT_FALSE(bars.GetToolBar()->IsShown());
}

class SelectPassage : public BibleWindows {
protected:
    // The dialog is shown without its own loop; Select and Cancel end it as buttons do.
    CSelectPassageDlg* Open(bool multi, int layoutMode = 0)
    {
        // The dialog is returned to the test, which must call Destroy on it after reading the
        // results.
        auto* dialog = new CSelectPassageDlg(multi, nullptr, layoutMode, frame, profile.get());
        dialog->Show();
        dialog->InitDialog();
        PumpUntil([&] { return dialog->IsShownOnScreen(); });
        return dialog;
    }
    void Press(CSelectPassageDlg* dialog, int id)
    {
        // The handler has finished when Press returns, so the result can be read on the next line.
        wxCommandEvent event(wxEVT_BUTTON, id);
        dialog->ProcessWindowEvent(event);
    }
};

TEST_F(SelectPassage, SelectHandsOverTheCuesInListOrderAndCancelLeavesNone)
{
    CSelectPassageDlg* dialog = Open(true);
    dialog->OnSearchMode();
    dialog->passageCombo->SetValue(wxT("answered"));
    dialog->RunQuery(false, false, false);
    // 36 verses in John 3 less the two that say "loved".
    ASSERT_EQ(dialog->excerpts->GetHits().size(), 34u);
    dialog->OnAddAll();
    EXPECT_EQ(dialog->GetSelectedList()->GetCount(), 34u);
    // The added entries stand selected; with only the first selected, Remove takes it.
    dialog->GetSelectedList()->DeselectAll();
    dialog->GetSelectedList()->SetSelection(0);
    dialog->OnRemove();
    EXPECT_EQ(dialog->GetSelectedList()->GetCount(), 33u);
    Press(dialog, wxID_OK);
    // This is a reference into the dialog, so everything is read from it before Destroy.
    auto& result = dialog->GetResult();
    ASSERT_EQ(result.size(), 33u);
    // Verse 1 was removed, so the result starts at 2 and goes on in list order.
    EXPECT_EQ(result[0]->FirstVerse, 2);
    EXPECT_EQ(result[1]->FirstVerse, 3);
    EXPECT_EQ(profile->GetProfileInt(wxT("SelectPassage"), wxT("Search"), 0), 1);
    dialog->Destroy();

    // The second dialog uses the same profile, which is how it learns the mode in which the first
    // was closed.
    CSelectPassageDlg* again = Open(true);
    EXPECT_FALSE(again->IsPassageMode()) << "left in search mode, it starts there";
    again->passageCombo->SetValue(wxT("answered"));
    again->RunQuery(false, false, false);
    again->OnAddAll();
    Press(again, wxID_CANCEL);
    // The list was full when Cancel was pressed; its cues must not reach the caller.
    EXPECT_TRUE(again->GetResult().empty());
    again->Destroy();
}

// The version box shows its whole name: it takes the room from the passage box beside it.
TEST_F(SelectPassage, TheVersionBoxHoldsItsLongestNameBesideThePassageBox)
{
    CSelectPassageDlg* dialog = Open(false);
    const wxRect version = dialog->versionCombo->GetRect();
    const wxRect passage = dialog->passageCombo->GetRect();
    EXPECT_GE(version.width, dialog->versionCombo->GetBestSize().x) << dialog->versionCombo->GetValue();
    EXPECT_LT(version.GetRight(), passage.x);
    // Widening the version box may not squeeze the passage box below 100 units, scaled for the
    // display.
    EXPECT_GE(passage.width, dialog->FromDIP(100));
    dialog->Destroy();
}

TEST_F(SelectPassage, SingleModeGoReplacesTheEntryAndAddNeedsAnEmptyList)
{
    CSelectPassageDlg* dialog = Open(false);
    dialog->passageCombo->SetValue(wxT("John 3:16"));
    dialog->OnGo();
    ASSERT_EQ(dialog->GetSelectedList()->GetCount(), 1u);
    dialog->passageCombo->SetValue(wxT("Revelation 22:21"));
    // In single mode a second Go replaces the entry, so the count stays at 1 and the text changes.
    dialog->OnGo();
    ASSERT_EQ(dialog->GetSelectedList()->GetCount(), 1u);
    EXPECT_TRUE(dialog->GetSelectedList()->GetString(0).StartsWith(wxT("Revelation 22:21")));

    dialog->OnSearchMode();
    dialog->passageCombo->SetValue(wxT("loved"));
    dialog->RunQuery(false, false, false);
    // The text and the mode were set by code, so the buttons are brought up to date by hand before
    // one is examined.
    dialog->UpdateButtons();
    EXPECT_FALSE(dialog->FindWindow(1279)->IsEnabled()) << "two hits and a full list";
    Press(dialog, wxID_OK);
    ASSERT_EQ(dialog->GetResult().size(), 1u);
    // The result is the passage in the list, book 326, and not one of the two search hits.
    EXPECT_EQ(dialog->GetResult()[0]->BookNumber, 326);
    dialog->Destroy();
}

TEST_F(SelectPassage, OtOnlyDisablesToAndABookEnablesIt)
{
    CSelectPassageDlg* dialog = Open(true);
    dialog->OnSearchMode();
    // In this Bible Genesis, John and Revelation are entries 3, 4 and 5 of the first list, after
    // three that are not books. In the To list they are 0, 1 and 2.
    dialog->GetLookIn()->SetSelection(1);
    dialog->OnLookInChanged();
    EXPECT_FALSE(dialog->GetTo()->IsEnabled());
    dialog->GetLookIn()->SetSelection(4); // John
    dialog->OnLookInChanged();
    EXPECT_TRUE(dialog->GetTo()->IsEnabled());
    EXPECT_EQ(dialog->GetTo()->GetSelection(), 2) << "To was before John: it goes to the last book";
    dialog->GetTo()->SetSelection(0); // Genesis, before John
    // To now lies before the starting book, so the start gives way and moves from John at 4 to
    // Genesis at 3, which keeps the range in order.
    dialog->OnToChanged();
    EXPECT_EQ(dialog->GetLookIn()->GetSelection(), 3);
    Press(dialog, wxID_CANCEL);
    dialog->Destroy();
}

TEST_F(SelectPassage, LayoutModesShowOrLeaveOutThePreviewAndTheGallery)
{
    CSelectPassageDlg* full = Open(false, 0);
    ASSERT_NE(full->GetPreviewWnd(), nullptr);
    EXPECT_TRUE(full->IsPreviewOn());
    EXPECT_NE(full->GetGallery(), nullptr);
    EXPECT_TRUE(full->FindWindow(1364) && full->FindWindow(1269) && full->FindWindow(1023));
    full->passageCombo->SetValue(wxT("John 3:16-17"));
    full->OnGo();
    EXPECT_EQ(full->GetItem(), full->GetPreviewCue()) << "the preview shows the selected cue";
    EXPECT_EQ(full->GetPreviewCue()->FirstVerse, 16);
    EXPECT_GT(full->GetPreviewCue()->Slides.GetSize(), 0);
    EXPECT_TRUE(full->GetPreviewWnd()->IsShown());
    // Kept for comparison with the narrow layout, as the dialog is destroyed before that one
    // opens.
    const int fullWidth = full->GetSize().x;
    Press(full, wxID_CANCEL);
    full->Destroy();

    CSelectPassageDlg* narrow = Open(false, 1);
    EXPECT_FALSE(narrow->IsPreviewOn()) << "mode 1 has no preview";
    // Either no preview window was made or it is hidden; both count as leaving it out.
    EXPECT_TRUE(!narrow->GetPreviewWnd() || !narrow->GetPreviewWnd()->IsShown());
    EXPECT_LT(narrow->GetSize().x, fullWidth);
    Press(narrow, wxID_CANCEL);
    narrow->Destroy();

    CSelectPassageDlg* noGallery = Open(false, 2);
    EXPECT_EQ(noGallery->GetGallery(), nullptr);
    // Mode 2 drops the gallery alone, so the preview has to be there still.
    EXPECT_TRUE(noGallery->IsPreviewOn());
    Press(noGallery, wxID_CANCEL);
    noGallery->Destroy();
}

TEST_F(SelectPassage, ATemplateAppliedInTheGalleryGoesToTheSelectedCues)
{
    UseBibleTemplates({wxT("Gold")});

    CSelectPassageDlg* dialog = Open(true);
    dialog->OnSearchMode();
    dialog->passageCombo->SetValue(wxT("loved"));
    dialog->RunQuery(false, false, false);
    dialog->OnAddAll();
    ASSERT_EQ(dialog->GetSelectedList()->GetCount(), 2u);
    dialog->GetSelectedList()->DeselectAll();
    dialog->GetSelectedList()->SetSelection(1);
    // Selecting by code sends no event, so the preview is told by hand to show the chosen cue.
    dialog->ShowSelected();
    // Both cues start with the same other name, so it can be seen which of them was changed.
    dialog->GetSelectedCue(0)->Template = wxT("Other");
    dialog->GetSelectedCue(1)->Template = wxT("Other");
    // Sets the template on the previewed cue as the gallery would; OnTemplateApplied then carries
    // it to the cues selected in the list, here entry 1.
    dialog->GetPreviewCue()->Template = wxT("Gold");
    dialog->OnTemplateApplied();
    EXPECT_EQ(dialog->GetSelectedCue(1)->Template, wxT("Gold"));
    EXPECT_EQ(dialog->GetSelectedCue(0)->Template, wxT("Other")) << "only the selected cue takes it";
    EXPECT_EQ(dialog->GetPreviewCue()->FirstVerse, 17) << "the last selected cue is shown";
    Press(dialog, wxID_CANCEL);
    dialog->Destroy();
    ForgetTemplates();
}

} // namespace

namespace {

// The version combo lists the available versions in list order, "(none)" without any;
// a refill keeps the version the operator chose while it is still listed.
TEST(BibleVersionCombo, ListsTheAvailableVersionsAndKeepsAChoiceStillListed)
{
    const auto versions = [](std::initializer_list<std::pair<const char*, bool>> entries) {
        CBibleDescArray list;
        for (const auto& [name, available] : entries) {
            CBibleDesc desc;
            desc.name = wxString::FromUTF8(name);
            desc.path = wxT("/bibles/") + desc.name;
            desc.available = available;
            list.push_back(desc);
        }
        return list;
    };
    auto* frame = new wxFrame(nullptr, wxID_ANY, wxT("versions"));
    auto* combo = new CBibleVersionComboBox(frame, wxID_ANY);
    // Beta is in the list but not available, so the combo skips it and Gamma takes index 1.
    PublishBibleVersions(versions({{"Alpha", true}, {"Beta", false}, {"Gamma", true}}));
    combo->FillComboBox();
    EXPECT_EQ(combo->GetNames(), (std::vector<wxString>{wxT("Alpha"), wxT("Gamma")}));
    EXPECT_EQ(combo->GetSelection(), 0);
    combo->SetSelection(1);
    // Refilling must find Gamma again by name, or the operator's choice would jump back to Alpha.
    combo->FillComboBox();
    EXPECT_EQ(combo->GetValue(), wxT("Gamma"));
    PublishBibleVersions(versions({{"Alpha", true}}));
    combo->FillComboBox();
    EXPECT_EQ(combo->GetValue(), wxT("Alpha")) << "a version no longer listed gives way to the first";
    PublishBibleVersions(versions({{"Alpha", false}}));
    combo->FillComboBox();
    // With nothing available the box still has one selected entry, so its selection is 0 and not
    // -1.
    EXPECT_EQ(combo->GetNames(), std::vector<wxString>{wxT("(none)")});
    EXPECT_EQ(combo->GetSelection(), 0);
    // There is no fixture here to tidy up, so the program-wide version list is emptied by the test
    // itself.
    PublishBibleVersions({});
    frame->Destroy();
}

TEST(BiblePageStrip, WheelScrollsByLineStepsAndShortTileTextPassesItOn)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, wxT("strip"), wxDefaultPosition, wxSize(320, 260));
    auto* strip = new CBiblePages(frame, nullptr, 12);
    for (int i = 0; i < 12; ++i)
        strip->AddPage(wxString::Format(wxT("John 3:%d"), i + 1), wxT("For God so loved the world"), i);
    frame->Show();
    PumpEvents(50);
    const int range = TileScrollRange(strip->GetVirtualSize().y, strip->GetClientSize().y);
    // The steps below are worked out as range / 100 in whole numbers. A range of 250 gives 2 and
    // then 4; under 100 the step would be 0 and the checks would pass without any scrolling.
    ASSERT_GT(range, 200);
    // Builds a wheel event by hand: a rotation of 120 is one notch, and negative turns scroll
    // down.
    const auto turn = [](wxWindow* target, int rotation) {
        wxMouseEvent wheel(wxEVT_MOUSEWHEEL);
        wheel.m_wheelRotation = rotation;
        wheel.m_wheelDelta = 120;
        wheel.m_linesPerAction = 3;
        wheel.SetEventObject(target);
        target->GetEventHandler()->ProcessEvent(wheel);
    };
    turn(strip, -120);
    EXPECT_EQ(strip->GetViewStart().y, range / 100) << "one notch: one line step";
    // The pointer is over a tile's text this time. The text has nothing to scroll, so the notch
    // has to move the strip by a second step.
    turn(strip->GetTile(0)->GetTextEdit(), -120);
    EXPECT_EQ(strip->GetViewStart().y, 2 * (range / 100)) << "a one-line page text lets the strip scroll";
    // Two notches upward undo the two steps exactly and end at the top.
    turn(strip, 240);
    EXPECT_EQ(strip->GetViewStart().y, 0);
    frame->Destroy();
    PumpEvents(20);
}

} // namespace
