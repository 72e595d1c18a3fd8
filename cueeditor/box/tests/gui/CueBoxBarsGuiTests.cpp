// The bars of the real cue properties box over a real script view: the content tool bar
// of each page over the bar place, the Command page's time-trigger controls, the object
// bar of text, lyric and Bible cues under the play-order tree with its menus and their
// tips, the Bible version combo above the tree, the caption and the title combo; a text
// cue's Select button opens the text open dialog.
#include "cueeditor/box/tests/gui/CueBoxFixture.h"

#include "base/CommandIds.h"
#include "decks/BibleCue.h"
#include "decks/BibleDatabaseWriter.h"
#include "decks/BibleVersions.h"
#include "decks/gui/BibleControls.h"
#include "cueeditor/box/ObjectBarRules.h"
#include "cueeditor/box/gui/ContentToolBars.h"
#include "cueeditor/box/gui/CueBoxBars.h"
#include "cueeditor/box/gui/CueBoxConnections.h"
#include "cueeditor/box/gui/CueBoxViews.h"
#include "cueeditor/box/gui/CuePropertiesDialog.h"
#include "cueeditor/box/gui/ObjectBars.h"
#include "cueeditor/box/gui/PropertiesPreview.h"
#include "controls/FileKinds.h"
#include "controls/gui/FileDialogs.h"
#include "controls/gui/PlayOrderTreeCtrl.h"
#include "frame/gui/MediaFileDlg.h"
#include "model/BibleItem.h"
#include "model/LoopItem.h"
#include "platform/MessageBox.h"
#include "platform/Paths.h"
#include "platform/Profile.h"
#include "platform/StringTable.h"
#include "testsupport/ModalAnswer.h"
#include "testsupport/TestEnvironment.h"
#include "tools/sword2bible/SwordToBible.h"

#include <wx/aui/auibar.h>
#include <wx/bmpcbox.h>
#include <wx/combobox.h>
#include <wx/file.h>
#include <wx/menu.h>

using namespace scriptviewtest;

namespace {

// Opens cues in a real cue properties box and checks the bars that stand around its pages. A test
// puts a cue into the fixture's document, opens it, and then works either on a bar's own methods
// or on wx events sent from its tool bar, so the route from the bar up to the box is covered too.
// The box edits a copy: results are read from GetCopy, and several tests also check that the
// opened cue kept its old values. Bars are fetched again after a page change, because the bar
// differs by page and some pages have none.
CVerse Page(uint8_t type, int number, int sub)
{
    CVerse page(type);
    page.Number = number;
    page.Sub = sub;
    return page;
}

// Builders of cues and Bibles on top of the host fixture, which owns the box, document and view.
// CueBoxHostTest::TearDown empties the published Bible versions and resets the content bar hooks,
// so tests may leave those behind. The string table's module and the media item services are not
// in that list: a test that changes them has to put them back itself.
struct CueBoxBarsTest : cueboxtest::CueBoxHostTest {
    // A song of two stanzas and a title page: verse 1 over two pages, then the chorus.
    CLyricItem* Song(int32_t uid)
    {
        CLyricItem* song = Lyric(uid);
        song->SongTitle = "Amazing Grace";
        // The caption shows this id in parentheses, which is why the title test expects "(AG1)".
        song->SongID = "AG1";
        // Content holds a stanza once, while Slides below holds the pages in play order. Here two
        // stanzas give three pages, with the chorus at page index 2; the delete test counts on
        // these numbers.
        song->Content = {CVerse10WithText(1, SlideVerse), CVerse10WithText(1, SlideChorus)};
        song->Content[0].Text = "Amazing grace how sweet the sound";
        song->Content[1].Text = "My chains are gone";
        song->Slides.RemoveAll();
        song->Slides.Add(Page(SlideVerse, 1, 1));
        song->Slides.Add(Page(SlideVerse, 1, 2));
        song->Slides.Add(Page(SlideChorus, 1, 0));
        return song;
    }

    void Open(CMainItem* cue, int page)
    {
        // The rows are rebuilt first so that the script view knows a cue just added to the
        // document. An assertion that fails in this helper leaves the helper and not the calling
        // test, so a failed open also shows as later failures there.
        Rebuild();
        ASSERT_TRUE(box->ShowCue(view->GetViewWindow(), cue, 0, page, false, -1, ViewStandard, false, false));
        Settle();
    }

    void Select(int page)
    {
        box->SelectPage(page);
        Settle();
    }

    // Reads the box anew at each call instead of keeping a pointer, since a test may destroy the
    // box and make another. The box must exist when this is called.
    CCueBoxBars& Bars() { return *box->GetBars(); }

    static int CountIds(const wxMenu& menu, int first, int last)
    {
        // Both ends of the id range count. GetMenuItems gives the menu's own entries and does not
        // go down into submenus, so entries placed in a submenu would be missed.
        int count = 0;
        for (const wxMenuItem* item : menu.GetMenuItems())
            if (item->GetId() >= first && item->GetId() <= last)
                ++count;
        return count;
    }

    // A small Bible: John 3 and 4, each verse's text naming it; with `other`, a second
    // version holding only Genesis 1.
    void InstallTestBible(bool other = false)
    {
        const wxString library = wxString::FromUTF8(testsupport::MakeTempDir("bibles"));
        SetBibleLibraryFolder(library);
        {
            // The inner scope destroys the writer before LoadBibleVersions looks through the
            // folder below, so the database is finished and closed by then.
            CBibleDatabaseWriter w(Paths::Join(library, "test.msb"), "Test Bible", "TB", false, true);
            ASSERT_TRUE(w.IsOk()) << w.GetError();
            w.AddBook(303, "John", 3);
            // Both chapters get their full run of verses, so a passage may cross the chapter end:
            // 3:16 to 4:2 is 21 verses of chapter 3 and 2 of chapter 4. The text carries chapter
            // and verse, which lets a tip be checked by its words alone.
            for (int v = 1; v <= 36; ++v)
                w.AddVerse(303, 3, v, wxString::Format("Jesus answered 3:%d", v));
            for (int v = 1; v <= 54; ++v)
                w.AddVerse(303, 4, v, wxString::Format("Samaria 4:%d", v));
            ASSERT_TRUE(w.Commit()) << w.GetError();
        }
        if (other) {
            CBibleDatabaseWriter w(Paths::Join(library, "other.msb"), "Other Bible", "OB", false, true);
            ASSERT_TRUE(w.IsOk()) << w.GetError();
            w.AddBook(100, "Genesis", 1);
            // With 31 verses in its one chapter, this version can take a verse range such as 16 to
            // 18 unchanged after a switch from John 3, while the chapter itself has to change.
            for (int v = 1; v <= 31; ++v)
                w.AddVerse(100, 1, v, wxString::Format("In the beginning 1:%d", v));
            ASSERT_TRUE(w.Commit()) << w.GetError();
        }
        CProfileFile profile(Paths::Join(wxString::FromUTF8(testsupport::MakeTempDir("profile")), "settings.ini"));
        LoadBibleVersions(library, profile, "Bibles");
        ASSERT_EQ(GetBibleVersions()->size(), other ? 2u : 1u);
    }

    // The Gospel of John of the system's King James Version, converted as the program
    // converts it at its first start (typographic letters and verse markup included).
    void InstallKingJamesJohn()
    {
        const wxString library = wxString::FromUTF8(testsupport::MakeTempDir("kjv"));
        SetBibleLibraryFolder(library);
        SwordConvertOptions options;
        options.moduleName = "engKJV2006eb";
        options.outputPath = Paths::Join(library, "kjv.msb");
        options.versionName = "King James Version";
        options.abbreviation = "KJV";
        // Converting a single book is enough for the passages used here. The module must be
        // installed on the machine that runs the test; otherwise the conversion fails and the
        // assertion below prints the converter's message.
        options.books.Add("John");
        const SwordConvertResult result = ConvertSwordModule(options);
        ASSERT_TRUE(result.ok) << result.error;
        CProfileFile profile(Paths::Join(wxString::FromUTF8(testsupport::MakeTempDir("profile")), "settings.ini"));
        LoadBibleVersions(library, profile, "Bibles");
        ASSERT_EQ(GetBibleVersions()->size(), 1u);
    }

    CBibleItem* Passage(int32_t uid, int firstChapter, int firstVerse, int lastChapter, int lastVerse,
                        const wxString& version = "Test Bible")
    {
        // The cue is loaded while the unique_ptr still owns it, then released into the document;
        // the raw pointer returned is for reading and opening, not for deleting.
        auto cue = std::make_unique<CBibleItem>();
        cue->UniqueNumber = uid;
        CBibleItem* raw = cue.get();
        // Note the order of the arguments: the two chapters come first and then the two verses,
        // unlike this helper's own parameters. Book 303 is John both in the small Bible and in the
        // converted one, so the converter's numbering has to agree with it. EXPECT is used because
        // ASSERT cannot stand in a function that returns a value.
        EXPECT_TRUE(LoadBibleCuePassageByNumber(*raw, version, 303, firstChapter, lastChapter, firstVerse,
                                                lastVerse, true));
        doc->Cues.Add(cue.release());
        doc->RenumberCues();
        return raw;
    }

    // John 3:16-4:2 of the version: the bar's tips give the text of John 4:3 and 3:15,
    // "Next Verse" adds 4:3 (the caption follows, the next tip moves on to 4:4) and
    // "Previous Verse" 3:15, all in the copy.
    void AddNeighbourVerses(const wxString& version, const wxString& tip4v3, const wxString& tip3v15,
                            const wxString& tip4v4)
    {
        CBibleItem* cue = Passage(1, 3, 16, 4, 2, version);
        // Confirms that the passage really ends at 4:2 before anything is added. Were it cut at
        // the end of chapter 3, the next verse would be another one and the later checks would
        // mislead.
        ASSERT_EQ(cue->LastChapter, 4);
        ASSERT_EQ(cue->LastVerse, 2);
        Open(cue, PageForeground);
        auto* bar = dynamic_cast<CObjectBarBible*>(Bars().GetObjectBar());
        ASSERT_NE(bar, nullptr);
        // The version combo sits above the tree.
        CBibleVersionComboBox* versions = Bars().GetVersionCombo();
        ASSERT_NE(versions, nullptr);
        EXPECT_TRUE(versions->IsShown());
        EXPECT_EQ(versions->GetString(static_cast<unsigned>(versions->GetSelection())), version);
        EXPECT_LT(versions->GetRect().GetTop(), box->GetViews()->GetTree()->GetRect().GetTop());

        // The menu is built before the tips are read, and built again further down after a verse
        // was added, because the tip for the next verse has to move on with the passage.
        std::unique_ptr<wxMenu> menu = bar->BuildMenu(kBibleAdd);
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(bar->GetTipControls().at(kBibleNextVerse)->GetTip(), tip4v3);
        EXPECT_EQ(bar->GetTipControls().at(kBiblePreviousVerse)->GetTip(), tip3v15);
        EXPECT_TRUE(menu->IsEnabled(MapCommandId(kBiblePreviousVerse)));

        auto* copy = static_cast<CBibleItem*>(box->GetCopy());
        // Page counts are compared with this starting number, so the test does not depend on how
        // many pages the passage was first split into. One added verse must give exactly one more
        // page.
        const int pages = copy->GetPageCount();
        bar->RunCommand(kBibleNextVerse);
        Settle();
        EXPECT_EQ(copy->LastChapter, 4);
        EXPECT_EQ(copy->LastVerse, 3);
        ASSERT_EQ(copy->GetPageCount(), pages + 1);
        // This reference points into the copy's page list, so it is used before the next command
        // adds a page and may move the list's storage.
        const CVerse& added = copy->Slides[copy->CurrentPage];
        EXPECT_EQ(added.GetChapter(), 4);
        EXPECT_EQ(added.GetVerse(), 3);
        EXPECT_TRUE(box->IsModified());
        EXPECT_NE(box->GetTitle().Find("4:3"), wxNOT_FOUND) << "the caption names the longer passage: " << box->GetTitle();
        menu = bar->BuildMenu(kBibleAdd);
        EXPECT_EQ(bar->GetTipControls().at(kBibleNextVerse)->GetTip(), tip4v4);

        bar->RunCommand(kBiblePreviousVerse);
        Settle();
        // The passage now runs from 3:15 to 4:3. The verse put in front becomes the current page,
        // just as the one put at the end did.
        EXPECT_EQ(copy->FirstChapter, 3);
        EXPECT_EQ(copy->FirstVerse, 15);
        ASSERT_EQ(copy->GetPageCount(), pages + 2);
        EXPECT_EQ(copy->Slides[copy->CurrentPage].GetVerse(), 15);
        EXPECT_EQ(cue->FirstVerse, 16) << "the opened cue is untouched";
        EXPECT_EQ(cue->LastVerse, 2);
    }
};

} // namespace

TEST_F(CueBoxBarsTest, EachPageHasItsContentBarOverTheBarPlace)
{
    CLyricItem* song = Song(1);
    Open(song, PageForeground);
    // Measured once and compared with the bars of two pages, Foreground and Command, so both kinds
    // of bar must take the same corner of the box.
    const wxRect place = box->FindWindow(kBoxPlaceholder1074)->GetRect();

    CContentToolBar* bar = Bars().GetPageBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->GetLayer(), kLayerForeground);
    EXPECT_EQ(bar->GetMode(), 1) << "a lyric cue's Foreground bar";
    EXPECT_TRUE(bar->IsShown());
    EXPECT_EQ(bar->GetPosition(), place.GetPosition());
    for (int id : {int(kBarSaveSong), int(kBarSaveSongAs), int(kBarSyncData)})
        EXPECT_NE(bar->GetToolBar()->FindTool(id), nullptr) << id;
    EXPECT_TRUE(box->GetViews()->GetPreviewPage()->GetRect().GetTop() >= bar->GetRect().GetBottom())
        << "the bar lies above the preview";

    Select(PageBackground);
    // The pointer is fetched again after the page change; the Foreground page's bar must not be
    // used from here on.
    bar = Bars().GetPageBar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->GetLayer(), kLayerBackground);
    EXPECT_NE(bar->GetToolBar()->FindTool(kBarEdit), nullptr);
    EXPECT_NE(bar->GetToolBar()->FindTool(kBarRefresh), nullptr);
    EXPECT_EQ(Bars().GetObjectBar(), nullptr) << "the object bar is the Foreground page's";

    Select(PageSoundtrack);
    ASSERT_NE(Bars().GetPageBar(), nullptr);
    EXPECT_EQ(Bars().GetPageBar()->GetLayer(), kLayerSoundtrack);

    Select(PageCommand);
    EXPECT_EQ(Bars().GetPageBar(), nullptr);
    ASSERT_NE(Bars().GetControlBar(), nullptr);
    EXPECT_EQ(Bars().GetControlBar()->GetPosition(), place.GetPosition());
    // The song has no time-trigger command, so the control bar is there but its trigger controls
    // stay hidden.
    EXPECT_FALSE(Bars().GetControlBar()->AreTriggerControlsShown());

    Select(PageCue);
    EXPECT_EQ(Bars().GetPageBar(), nullptr);
    EXPECT_EQ(Bars().GetControlBar(), nullptr);
    EXPECT_TRUE(MessageBoxTestMode::Shown().empty());
}

TEST_F(CueBoxBarsTest, ControlCuesGetNoContentOrObjectBar)
{
    auto script = std::make_unique<CLoopItem>(ControlScript);
    script->UniqueNumber = 1;
    CLoopItem* cue = script.get();
    doc->Cues.Add(script.release());
    doc->RenumberCues();
    Open(cue, PageCue);
    EXPECT_EQ(Bars().GetPageBar(), nullptr);
    EXPECT_EQ(Bars().GetObjectBar(), nullptr);
}

TEST_F(CueBoxBarsTest, ATimeTriggerCommandShowsTheReferenceAndTriggerButtons)
{
    CLyricItem* song = Song(1);
    // The control type is what brings up the trigger controls. The one entry added next gives the
    // Clear button something to remove, so an empty set at the end proves that the command
    // arrived.
    song->LoopCommand.ControlType = ControlTimeTrigger;
    song->LoopCommand.TBMTrigger.Add(1000, 0, 0);
    Open(song, PageCommand);
    CContentToolBarControl* bar = Bars().GetControlBar();
    ASSERT_NE(bar, nullptr);
    ASSERT_TRUE(bar->AreTriggerControlsShown());
    ASSERT_NE(bar->GetReferenceCombo(), nullptr);
    EXPECT_EQ(bar->GetReferenceCombo()->GetStringSelection(), "Timer");
    for (int id : {30063, 30060, 30070})
        EXPECT_NE(bar->GetTriggerRow()->FindTool(id), nullptr) << id;
    EXPECT_EQ(bar->GetKindCombo()->GetStringSelection(), "Time Trigger");

    // Clear through the bar's button reaches the box's time-trigger grid.
    wxCommandEvent clear(wxEVT_MENU, 30060);
    clear.SetEventObject(bar->GetTriggerRow());
    // Sent from the row's own handler. A command event that is not handled climbs to the parent
    // windows, and that is the route from the tool bar through the bar to the box.
    bar->GetTriggerRow()->GetEventHandler()->ProcessEvent(clear);
    Settle();
    EXPECT_TRUE(box->GetCopy()->LoopCommand.TBMTrigger.IsEmpty());
    EXPECT_TRUE(box->IsModified());
}

TEST_F(CueBoxBarsTest, EveryTimeTriggerToolLiesInsideTheBoxInEitherLanguage)
{
    CLyricItem* song = Song(1);
    song->LoopCommand.ControlType = ControlTimeTrigger;
    for (const bool spanish : {false, true}) {
        if (spanish) {
            // The Spanish names make the combos wider; the box is made again to take them.
            wxString error;
            ASSERT_TRUE(StringTable::LoadSpanishLibrary(StringTable::DefaultSpanishLibraryPath(), &error)) << error;
            // Destroying a dialog is completed later, in the event loop, so Settle runs before the
            // new box is made. The song stays in the document and is opened again in the new box.
            box->Destroy();
            Settle();
            box = new CCuePropertiesDialog2(frame);
        }
        Open(song, PageCommand);
        CContentToolBarControl* bar = Bars().GetControlBar();
        ASSERT_NE(bar, nullptr);
        ASSERT_TRUE(bar->AreTriggerControlsShown());
        // Kept in screen coordinates, because tool rectangles are relative to their row and rows
        // are children of the bar. Both sides have to be brought to one system before Contains can
        // compare them.
        const wxRect inside(box->ClientToScreen(wxPoint(0, 0)), box->GetClientSize());
        int tools = 0;
        for (wxAuiToolBar* row : bar->Rows()) {
            if (!row->IsShown())
                continue;
            EXPECT_TRUE(wxRect(bar->GetClientSize()).Contains(row->GetRect())) << spanish << " a row the bar cuts";
            for (size_t i = 0; i < row->GetToolCount(); ++i, ++tools) {
                const wxAuiToolBarItem* tool = row->FindToolByIndex(static_cast<int>(i));
                // A tool gets its sizer item when the tool bar is realized, so this must be
                // checked before its rectangle is read below.
                ASSERT_NE(tool->GetSizerItem(), nullptr) << spanish << " tool " << tool->GetId();
                EXPECT_TRUE(row->GetToolFitsByIndex(static_cast<int>(i))) << spanish << " tool " << tool->GetId();
                const wxRect rect = tool->GetSizerItem()->GetRect();
                EXPECT_TRUE(inside.Contains(wxRect(row->ClientToScreen(rect.GetPosition()), rect.GetSize())))
                    << spanish << " tool " << tool->GetId();
            }
        }
        // Guards against an empty pass: with no shown rows the loops above would check nothing and
        // still succeed.
        EXPECT_GE(tools, 9) << "the command's controls and the time-trigger ones";
        EXPECT_GE(box->GetViews()->GetPreviewPage()->GetRect().GetTop(), bar->GetRect().GetBottom())
            << "the rows leave the preview whole";
        // The tools may stand in either row, so an id counts as found when one shown row has it. A
        // tool in a hidden row does not count.
        for (int id : {30071, 30063, 30060, 30070}) {
            bool found = false;
            for (wxAuiToolBar* row : bar->Rows())
                found = found || (row->IsShown() && row->FindTool(id));
            EXPECT_TRUE(found) << spanish << " tool " << id;
        }
    }
    // The loaded strings are shared by the whole process, so the module is taken out again for the
    // tests that follow.
    StringTable::SetCurrentModule(nullptr);
}

TEST_F(CueBoxBarsTest, TheLyricBarsMenuListsEachStanzaOnceAndAddsThem)
{
    CLyricItem* song = Song(1);
    Open(song, PageForeground);
    CObjectBar* bar = Bars().GetObjectBar();
    ASSERT_NE(dynamic_cast<CObjectBarLyric*>(bar), nullptr);
    EXPECT_TRUE(bar->IsShown());
    EXPECT_EQ(bar->GetParent(), box->FindWindow(kBoxLeftColumn)) << "under the play-order tree";
    EXPECT_GE(bar->GetRect().GetTop(), box->GetViews()->GetTree()->GetRect().GetBottom());

    bar->BuildMenu(kLyricAddStanza);
    std::unique_ptr<wxMenu> menu = bar->BuildMenu(kLyricAddStanza);
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(CountIds(*menu, kLyricFirstStanza, kLyricLastStanza), 2) << "opened twice, each stanza once";
    EXPECT_NE(menu->FindItem(kLyricAddAllEntry), nullptr);
    // Stanza entries take their ids from the place in Content: first id plus 0 is the verse and
    // plus 1 the chorus, so this tip must carry the chorus text.
    ASSERT_EQ(bar->GetTipControls().count(kLyricFirstStanza + 1), 1u);
    EXPECT_EQ(bar->GetTipControls().at(kLyricFirstStanza + 1)->GetTip(), "My chains are gone");

    CMainItem* copy = box->GetCopy();
    const int before = copy->GetPageCount();
    bar->RunCommand(kLyricFirstStanza + 1);
    Settle();
    EXPECT_GT(copy->GetPageCount(), before);
    EXPECT_TRUE(box->IsModified());
    EXPECT_EQ(song->GetPageCount(), before) << "the opened cue is untouched";

    // The tip of a stanza shows beside the pointer while its entry is highlighted.
    CToolTipControl* tip = bar->GetTipControls().at(kLyricFirstStanza + 1).get();
    // The tip belongs to the bar's map, so the pointer is used here without building the menu
    // again in between.
    tip->OnSetSelected(true, bar);
    EXPECT_TRUE(tip->IsTipShown());
    tip->OnSetSelected(false, bar);
    EXPECT_FALSE(tip->IsTipShown());
}

TEST_F(CueBoxBarsTest, ATextCueGetsTheTextBarAndOtherCuesNone)
{
    auto text = std::make_unique<CTextItem>();
    text->UniqueNumber = 1;
    text->Foreground.SourceType = kSourceEmbeddedText;
    text->Slides.RemoveAll();
    text->Slides.Add(Page(SlideText, 1, 0));
    text->Slides.Add(Page(SlideText, 2, 0));
    CTextItem* cue = text.get();
    doc->Cues.Add(text.release());
    doc->RenumberCues();
    Open(cue, PageForeground);
    auto* bar = dynamic_cast<CObjectBarText*>(Bars().GetObjectBar());
    ASSERT_NE(bar, nullptr);
    // Remove works on the copy's current page, so the second page is chosen directly. After it
    // goes, one page is left and the command must turn itself off.
    box->GetCopy()->CurrentPage = 1;
    ASSERT_TRUE(bar->IsCommandEnabled(CObjectBarText::kRemove));
    bar->RunCommand(CObjectBarText::kRemove);
    Settle();
    EXPECT_EQ(box->GetCopy()->GetPageCount(), 1);
    EXPECT_TRUE(box->IsModified());
    EXPECT_FALSE(bar->IsCommandEnabled(CObjectBarText::kRemove)) << "the only page stays";

    // "Add": the preview's editing window puts a page after the current one.
    box->GetViews()->Refresh();
    // The page list changed with Remove, so the preview is refreshed and given time to show the
    // remaining page before Add goes through its editing window.
    Settle();
    bar->RunCommand(CObjectBarText::kAdd);
    Settle();
    EXPECT_EQ(box->GetCopy()->GetPageCount(), 2);
}

TEST_F(CueBoxBarsTest, TheBibleBarAddsTheNeighbourVersesWithTheirTextAsTips)
{
    InstallTestBible();
    AddNeighbourVerses("Test Bible", "Samaria 4:3", "Jesus answered 3:15", "Samaria 4:4");
}

TEST_F(CueBoxBarsTest, TheConvertedKingJamesGivesJohn4v3AfterJohn3v16To4v2WithItsTextAsTip)
{
    InstallKingJamesJohn();
    // The expected text is decoded from UTF-8 explicitly, so the letter æ compares equal whatever
    // the locale. The plain sentences also show that no verse markup reaches a tip.
    AddNeighbourVerses("King James Version", wxString::FromUTF8("He left Judæa, and departed again into Galilee."),
                       "That whosoever believeth in him should not perish, but have eternal life.",
                       "And he must needs go through Samaria.");
}

TEST_F(CueBoxBarsTest, PreviousVerseIsDisabledAtVerseOne)
{
    InstallTestBible();
    // The test Bible holds nothing before 3:1, so there is no verse to offer. The menu entry, the
    // tip and the bar's own enabled state are asked separately and must agree; the tip control
    // still exists, with an empty text.
    CBibleItem* cue = Passage(1, 3, 1, 3, 2);
    Open(cue, PageForeground);
    auto* bar = dynamic_cast<CObjectBarBible*>(Bars().GetObjectBar());
    ASSERT_NE(bar, nullptr);
    std::unique_ptr<wxMenu> menu = bar->BuildMenu(kBibleAdd);
    EXPECT_FALSE(menu->IsEnabled(MapCommandId(kBiblePreviousVerse)));
    EXPECT_TRUE(bar->GetTipControls().at(kBiblePreviousVerse)->GetTip().empty());
    EXPECT_FALSE(bar->IsCommandEnabled(kBiblePreviousVerse));
}

TEST_F(CueBoxBarsTest, TheTitleComboRenamesTheCopyAndTheDefaultNameGoesBack)
{
    CLyricItem* song = Song(1);
    Open(song, PageCue);
    wxBitmapComboBox* titles = box->GetTitleCombo();
    ASSERT_NE(titles, nullptr);
    ASSERT_GE(titles->GetCount(), 1u);
    EXPECT_EQ(titles->GetString(0), "Amazing Grace") << "the default name first";
    // Opened from the script view: no source label ("Cues" names the cue deck).
    EXPECT_EQ(box->GetTitle(), " Cue Editor: cue 1 (AG1) ");

    // The test sets the text and then commits it explicitly. A name that differs from the default
    // is stored in Title with name type 1, and the caption takes it in place of "cue 1".
    titles->SetValue("Opening song");
    box->CommitTitle();
    Settle();
    EXPECT_EQ(box->GetCopy()->Title, "Opening song");
    EXPECT_EQ(box->GetCopy()->CueNameType, 1);
    EXPECT_TRUE(box->IsModified());
    EXPECT_EQ(box->GetTitle(), " Cue Editor: Opening song (AG1) ");

    // Equal to the first entry of the combo, so it counts as the default name: type 1 goes back to
    // 0.
    titles->SetValue("Amazing Grace");
    box->CommitTitle();
    Settle();
    EXPECT_EQ(box->GetCopy()->CueNameType, 0) << "the default name sets the name type back";
}

TEST_F(CueBoxBarsTest, TheContentBarCommandsReachTheBox)
{
    const wxString folder = wxString::FromUTF8(testsupport::MakeTempDir("bars"));
    const wxString sound = Paths::Join(folder, "organ.wav");
    // An empty file will do, since the commands tested here need it to exist and not to play.
    ASSERT_TRUE(wxFile().Create(sound, true));
    CLyricItem* song = Song(1);
    for (CVerse& page : song->Slides) {
        page.Soundtrack.SourceType = kSourceFile;
        page.Soundtrack.Path = sound;
    }
    std::vector<std::pair<wxString, int>> edited;
    // These hooks take the place of an external editor. Answering yes for sounds alone means the
    // Edit command is enabled only if the bar passes on the right cue type.
    GetContentBarHooks().canEditExternally = [](const wxString&, int cueType) { return cueType == CueTypeSound; };
    GetContentBarHooks().editExternally = [&edited](const wxString& path, int cueType) {
        edited.emplace_back(path, cueType);
    };
    Open(song, PageSoundtrack);
    CCueBoxBars& bars = Bars();
    ASSERT_NE(bars.GetPageBar(), nullptr);
    EXPECT_TRUE(bars.IsCommandEnabled(kBarEdit));
    EXPECT_TRUE(bars.IsCommandEnabled(kBarRefresh));
    EXPECT_FALSE(bars.IsCommandEnabled(kBarSaveSong)) << "the song is saved from the Foreground page's bar";

    // The bar's button goes up to the box.
    wxCommandEvent edit(wxEVT_MENU, kBarEdit);
    edit.SetEventObject(bars.GetPageBar()->GetToolBar());
    bars.GetPageBar()->GetToolBar()->GetEventHandler()->ProcessEvent(edit);
    ASSERT_EQ(edited.size(), 1u);
    EXPECT_EQ(edited[0].first, sound);
    EXPECT_EQ(edited[0].second, CueTypeSound);

    bars.RunCommand(kBarRefresh);
    Settle();
    EXPECT_FALSE(box->IsModified()) << "reloading the file is no edit";

    wxRemoveFile(sound);
    // The state follows the disk at the time of asking: the same command was enabled above, before
    // the file was removed.
    EXPECT_FALSE(bars.IsCommandEnabled(kBarRefresh)) << "a missing file cannot be reloaded";

    Select(PageForeground);
    EXPECT_TRUE(Bars().IsCommandEnabled(kBarSaveSong));
    EXPECT_TRUE(Bars().IsCommandEnabled(kBarSaveSongAs));
    EXPECT_FALSE(Bars().IsCommandEnabled(kBarSyncData)) << "no sync-service link";
    static_cast<CLyricItem*>(box->GetCopy())->SynchoraSongGUID = "guid";
    bool unlinked = false;
    // The assignment is also the return value: the hook records that it was called and answers
    // true, after which the link in the copy must be empty.
    GetContentBarHooks().syncLinkDialog = [&unlinked](CLyricItem&) { return unlinked = true; };
    ASSERT_TRUE(Bars().IsCommandEnabled(kBarSyncData));
    Bars().RunCommand(kBarSyncData);
    EXPECT_TRUE(unlinked);
    EXPECT_TRUE(static_cast<CLyricItem*>(box->GetCopy())->SynchoraSongGUID.empty());
    EXPECT_TRUE(box->IsModified());
    EXPECT_EQ(song->SynchoraSongGUID, wxString()) << "the opened cue had no link";
    // The hooks hold references to the local variables edited and unlinked, so they are dropped
    // before those go out of scope.
    GetContentBarHooks() = ContentBarHooks{};
}

TEST_F(CueBoxBarsTest, ATypedPassageIsLoadedAndTheSameOneLeavesTheCue)
{
    InstallTestBible();
    CBibleItem* cue = Passage(1, 3, 16, 3, 18);
    Open(cue, PageForeground);
    auto* copy = static_cast<CBibleItem*>(box->GetCopy());
    // The reference is made from the copy itself, so it names exactly the passage already loaded.
    // False means nothing was taken, and the box must stay unmodified.
    EXPECT_FALSE(Bars().TakeTypedPassage(copy->FormatReference(23, false))) << "the passage shown already";
    EXPECT_FALSE(Bars().TakeTypedPassage(wxString()));
    EXPECT_EQ(copy->FirstVerse, 16);
    EXPECT_FALSE(box->IsModified());
    ASSERT_TRUE(Bars().TakeTypedPassage("John 4:1-3"));
    Settle();
    EXPECT_EQ(copy->FirstChapter, 4);
    EXPECT_EQ(copy->LastVerse, 3);
    EXPECT_TRUE(box->IsModified());
}

TEST_F(CueBoxBarsTest, AnotherVersionTakesItsFirstBookWhenTheBookIsMissing)
{
    InstallTestBible(true);
    CBibleItem* cue = Passage(1, 3, 16, 3, 18);
    Open(cue, PageForeground);
    CBibleVersionComboBox* versions = Bars().GetVersionCombo();
    ASSERT_NE(versions, nullptr);
    const int other = versions->FindString("Other Bible", true);
    ASSERT_NE(other, wxNOT_FOUND);
    versions->SetSelection(other);
    // SetSelection sends no event in wxWidgets, so the handler for a choice by the user is called
    // directly.
    Bars().OnVersionChosen();
    Settle();
    auto* copy = static_cast<CBibleItem*>(box->GetCopy());
    EXPECT_EQ(copy->Version, "Other Bible");
    EXPECT_EQ(copy->BookNumber, 100) << "John is not in that version: its first book";
    EXPECT_EQ(copy->FirstChapter, 1) << "the range is clamped to the book";
    // Chapter 3 does not exist in the other version and becomes 1, while verses 16 to 18 fit into
    // its 31 verses and stay.
    EXPECT_EQ(copy->FirstVerse, 16);
    EXPECT_EQ(copy->LastVerse, 18);
    EXPECT_TRUE(box->IsModified());
    EXPECT_EQ(cue->Version, "Test Bible");
}

TEST_F(CueBoxBarsTest, DeleteStanzaAsksFirstAndCancelChangesNothing)
{
    CLyricItem* song = Song(1);
    Open(song, PageForeground);
    auto* bar = dynamic_cast<CObjectBarLyric*>(Bars().GetObjectBar());
    ASSERT_NE(bar, nullptr);
    auto* copy = static_cast<CLyricItem*>(box->GetCopy());
    copy->CurrentPage = 2;   // the chorus
    ASSERT_TRUE(bar->IsCommandEnabled(kLyricDelete));

    // The answer is queued before the command runs, because the question is asked and answered
    // inside RunCommand.
    MessageBoxTestMode::QueueAnswer(IDCANCEL);
    bar->RunCommand(kLyricDelete);
    Settle();
    ASSERT_EQ(MessageBoxTestMode::Shown().size(), 1u);
    EXPECT_EQ(MessageBoxTestMode::Shown()[0].text, "Delete current stanza from the content and play order?");
    EXPECT_EQ(copy->Content.size(), 2u);
    EXPECT_EQ(copy->GetPageCount(), 3);
    EXPECT_FALSE(box->IsModified()) << "a cancelled question sends no notification";

    MessageBoxTestMode::QueueAnswer(IDOK);
    bar->RunCommand(kLyricDelete);
    Settle();
    // The chorus had one page, so the counts fall from 2 stanzas to 1 and from 3 pages to 2. The
    // current page 2 no longer exists and becomes 1.
    EXPECT_EQ(copy->Content.size(), 1u);
    EXPECT_EQ(copy->GetPageCount(), 2);
    EXPECT_EQ(copy->CurrentPage, 1) << "past the end: the last page";
    EXPECT_TRUE(box->IsModified());

    // A title page goes after the last page.
    bar->RunCommand(kLyricTitle);
    Settle();
    ASSERT_EQ(copy->GetPageCount(), 3);
    EXPECT_EQ(copy->Slides[2].SlideType, SlideTitle);
}

TEST_F(CueBoxBarsTest, SelectOnATextCuesBarOpensTheTextOpenDialogAndCancelChangesNothing)
{
    auto text = std::make_unique<CTextItem>();
    text->UniqueNumber = 1;
    CTextItem* cue = text.get();
    doc->Cues.Add(text.release());
    doc->RenumberCues();
    Open(cue, PageForeground);
    ASSERT_NE(Bars().GetPageBar(), nullptr);
    // The program's media chooser, as start-up installs it.
    const MediaItemServices saved = GetMediaItemServices();
    MediaItemServices services = saved;
    // On Cancel the chooser returns null and nothing is added. Otherwise release hands the new cue
    // over to the array.
    services.chooseMedia = [this](int page, CMainItemArray& chosen) {
        if (std::unique_ptr<CMainItem> made = ChooseMediaForPage(page, box))
            chosen.Add(made.release());
    };
    SetMediaItemServices(services);
    unsigned kind = 0;
    wxString title;
    // Must be in place before the event is sent, since a modal dialog blocks inside ProcessEvent.
    // Whatever dialog appears is closed, so an unexpected one fails the checks below instead of
    // hanging the test.
    CModalAnswer answer([&](wxDialog* dialog) {
        if (auto* chooser = dynamic_cast<CSelectFileDialog*>(dialog)) {
            kind = chooser->GetKindId();
            title = chooser->GetTitle();
        }
        dialog->EndModal(wxID_CANCEL);
    });
    wxCommandEvent select(wxEVT_TOOL, kBarSelect);
    select.SetEventObject(Bars().GetPageBar()->GetToolBar());
    Bars().GetPageBar()->GetToolBar()->GetEventHandler()->ProcessEvent(select);
    Settle();
    // The installed services hold a reference to this test object, so the saved ones go back
    // before the test ends.
    SetMediaItemServices(saved);
    EXPECT_EQ(answer.shown, 1);
    EXPECT_EQ(kind, unsigned(FILE_KIND_TEXT));
    EXPECT_EQ(title, "Select Text");
    EXPECT_FALSE(box->IsModified());
    EXPECT_EQ(box->GetCopy()->GetPageCount(), 1);
}
