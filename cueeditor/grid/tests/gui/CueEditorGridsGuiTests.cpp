// The Foreground, Background, Stage and Soundtrack grids on a real wxPropertyGrid inside
// a window that answers the grids' notifications as the cue properties box does: which
// items each cue shows, what a committed value writes into the cue, the corrections of
// wrong input with their messages, and the flags the box is sent.
#include "base/GlobalHelpers.h"
#include "controls/PropertyItemRules.h"
#include "controls/TimeText.h"
#include "controls/gui/PropertyItems.h"
#include "cueeditor/grid/EditContext.h"
#include "cueeditor/grid/GridHelpers.h"
#include "cueeditor/grid/gui/BGGridBuilder.h"
#include "cueeditor/grid/gui/CueBoxEvents.h"
#include "cueeditor/grid/gui/FGGridBuilder.h"
#include "cueeditor/grid/gui/GridItems.h"
#include "cueeditor/grid/tests/gui/GridChoices.h"
#include "cueeditor/grid/gui/STGridBuilder.h"
#include "cueeditor/grid/gui/StageGridBuilder.h"
#include "frame/gui/WarningDlg.h"
#include "model/BibleItem.h"
#include "model/KeyItem.h"
#include "model/LyricItem.h"
#include "model/TextItem.h"
#include "platform/MessageBox.h"
#include "testsupport/DialogAnswerer.h"
#include "testsupport/EventPump.h"
#include "testsupport/GtkWarnings.h"
#include "testsupport/ScreenGrab.h"

#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/eventfilter.h>
#include <wx/frame.h>
#include <wx/odcombo.h>
#include <wx/panel.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace {

// The fake monitor gives the same size for every index, so margin results do not depend on the
// screens of the machine that runs the tests.
constexpr int kMonitorWidth = 800, kMonitorHeight = 600;

// Each test builds a cue, hands it to Open, changes items through Commit or Type, and then reads
// the cue, the items, the recorded flags and the messages. The cue is edited in place, so a test
// sees the grid's writes directly in its own object.
struct CueGridsTest : ::testing::Test {
    void SetUp() override
    {
        RegisterPropertyItemEditors();
        // Ten twips a pixel: lengths in the tests survive the items' pixel form exactly.
        SetTwipsConversions([](int t) { return t == UnsetLength ? t : t / 10; },
                            [](int p) { return p == UnsetLength ? p : p * 10; });
        // The monitor index is ignored. TearDown takes the hook away again, as it does the twips
        // conversions.
        SetMarginMonitorSource([](int, int& w, int& h) { w = kMonitorWidth; h = kMonitorHeight; });
        MessageBoxTestMode::Enable(true);
        // Messages() reads what is recorded from here on, so requests left by an earlier test must
        // not be counted.
        MessageBoxTestMode::Clear();
        frame = new wxFrame(nullptr, wxID_ANY, "grids", wxDefaultPosition, wxSize(520, 760));
        host = new wxPanel(frame);
        placeholder = new wxWindow(host, wxID_ANY, wxPoint(0, 0), wxSize(500, 720));
        // As the box: notifications recorded, repagination of the copy, grid events to the builder.
        host->Bind(EVT_CUE_PAGE_NOTIFY, [this](wxCommandEvent& event) {
            // The notification word is a set of bits carried in the event's integer. It is
            // recorded before it is acted on, so a test sees it whatever the repagination does.
            const unsigned f = static_cast<unsigned>(event.GetInt());
            flags.push_back(f);
            // The 0x200 bit asks for new page breaks. Without this step a font size commit would
            // change the format but leave the old pages, and the font size test compares those
            // pages. The cast relies on the IsMediaItem check before it, and the copy is null
            // until the first Open.
            if ((f & 0x200) && context.copy && context.copy->IsMediaItem())
                RepaginateTextCue(static_cast<CMediaItem&>(*context.copy), 2);
        });
        // Property grid events are command events and climb to the parent windows. Bound on the
        // panel, the handlers serve every grid that Open creates, and none has to be bound again.
        host->Bind(wxEVT_PG_CHANGED, [this](wxPropertyGridEvent& e) { Route(GridValueChanged, e); });
        host->Bind(wxEVT_PG_SELECTED, [this](wxPropertyGridEvent& e) { Route(GridSelected, e); });
        // The changing event comes before the changed event for the same commit, so the builder
        // hears of the end of the edit before it hears of the new value.
        host->Bind(wxEVT_PG_CHANGING, [this](wxPropertyGridEvent& e) { Route(GridEditEnding, e); });
        frame->Show();
        PumpEvents(30);
    }
    void TearDown() override
    {
        // The builder goes first, while the frame with the windows it works on still exists.
        builder.reset();
        frame->Destroy();
        // Destroy on a top-level window queues the deletion. The yield lets pending work run while
        // the fixture still exists, because the handlers bound in SetUp capture it.
        wxTheApp->Yield(true);
        // These hooks live outside the fixture, so they would carry over into the next test if
        // they were left set.
        SetMarginMonitorSource(nullptr);
        SetTwipsConversions(nullptr, nullptr);
        MessageBoxTestMode::Clear();
    }
    void Route(int code, wxPropertyGridEvent& event)
    {
        // There is no builder before the first Open or while Open is replacing one. Grid events
        // that arrive then are dropped.
        if (builder)
            builder->OnItemValueChanged(code, event.GetProperty());
    }

    // Builds a fresh grid for the cue, replacing the one before. Arguments after the multiple flag
    // go to the builder's constructor, which is how the background tests choose between
    // ModeBackground and ModeForeground. Items and grid pointers taken before the call belong to
    // the old grid and must be fetched again.
    template <class Builder, class... Args>
    Builder& Open(CMainItem& cue, bool multiple = false, Args... args)
    {
        // The old builder was given the address of the context, so it is dropped before the
        // context is reset under it.
        builder.reset();
        context = CueEditContext{};
        context.copy = &cue;
        context.multiple = multiple;
        context.textSelection = textSelection;
        context.scriptCues = &scriptCues;
        auto made = std::make_unique<Builder>(args...);
        // The concrete type is kept in a reference before ownership moves to the base class
        // pointer, so the caller can use methods of its own builder. The reference holds until the
        // next Open.
        Builder& ref = *made;
        builder = std::move(made);
        // This is an expectation and not an assertion because the fatal macros return without a
        // value, which a function returning a reference does not allow.
        EXPECT_TRUE(builder->Create(placeholder, &context, &sourceState));
        builder->BuildCategories();
        builder->Build();
        // Notifications raised while the grid was built are dropped, so a test can compare the
        // whole vector with what its own commits caused.
        flags.clear();
        return ref;
    }
    bool textSelection = false;   // the next Open edits a multiple selection of text cues
    wxPropertyGrid* Grid() const { return builder->GetGrid(); }
    // Searches every category and the items nested in them. Null means that the cue does not show
    // the item, and many tests check just that.
    wxPGProperty* Item(unsigned id) const
    {
        for (int slot = 0; slot < CCuePropertiesGridBuilder::SlotCount; ++slot)
            if (wxPGProperty* found = CCuePropertiesGridBuilder::FindItemDeep(builder->GetCategory(slot), id))
                return found;
        return nullptr;
    }
    // Lists the direct children of one category in their order, without nested items. A missing
    // category gives the same empty list as one without items, so tests that care check
    // GetCategory as well.
    std::vector<unsigned> Ids(int slot) const
    {
        std::vector<unsigned> ids;
        wxPGProperty* category = builder->GetCategory(slot);
        if (category)
            for (unsigned i = 0; i < category->GetChildCount(); ++i)
                ids.push_back(CCuePropertiesGridBuilder::GetItemId(category->Item(i)));
        return ids;
    }
    // The labels in list order. The item must exist, since it is used without a null check.
    std::vector<wxString> Choices(unsigned id) const
    {
        std::vector<wxString> texts;
        const wxPGChoices& choices = Item(id)->GetChoices();
        for (unsigned i = 0; i < choices.GetCount(); ++i)
            texts.push_back(choices.GetLabel(i));
        return texts;
    }
    std::vector<int> ChoiceValues(unsigned id) const { return ChoiceValuesOf(Item(id)); }
    // The user commits a value, or types a text the item reads (text it cannot read is refused).
    void Commit(unsigned id, const wxVariant& value)
    {
        wxPGProperty* item = Item(id);
        // A fatal assertion in a helper leaves only the helper; the calling test runs on to its
        // own checks.
        ASSERT_NE(item, nullptr) << id;
        // ChangePropertyValue behaves like a user's edit: it validates and sends the changing and
        // changed events that Route passes on. Setting the value directly would send none, and the
        // builder would not write to the cue.
        Grid()->ChangePropertyValue(item, value);
    }
    void Type(unsigned id, const wxString& text)
    {
        wxPGProperty* item = Item(id);
        ASSERT_NE(item, nullptr) << id;
        wxVariant value = item->GetValue();
        // The item decides what it can read. When StringToValue returns false nothing is
        // committed; the font size item accepts even "abc", which ends up as 240 twips.
        if (item->StringToValue(value, text, wxPG_FULL_VALUE | wxPG_EDITABLE_VALUE))
            Grid()->ChangePropertyValue(item, value);
    }
    // The texts of the recorded message boxes in the order they were asked for.
    std::vector<wxString> Messages() const
    {
        std::vector<wxString> texts;
        for (const MessageBoxRequest& r : MessageBoxTestMode::Shown())
            texts.push_back(r.text);
        return texts;
    }

    // The frame owns the panel and the panel owns the placeholder, so these plain pointers need no
    // deletion beyond the Destroy in TearDown.
    wxFrame* frame = nullptr;
    wxPanel* host = nullptr;
    wxWindow* placeholder = nullptr;
    // The builder keeps working with this context after Create, so it is a member and not a local
    // of Open.
    CueEditContext context;
    CMainItemArray scriptCues;                  // an open script view without cues
    int sourceState = ContentSourceScript;      // the box's content-source state word
    std::unique_ptr<CCuePropertiesGridBuilder> builder;
    // The notification words received since the last Open, or since a test cleared them, in the
    // order they came.
    std::vector<unsigned> flags;
};

// Makes one page. A sub number of 0 is a whole stanza or its first part; the split stanza tests
// pass 1 for a second part.
CVerse Page(const wxString& text, uint8_t type = SlideText, int32_t sub = 0)
{
    CVerse page(type);
    page.Text = text;
    page.Sub = sub;
    return page;
}

// Replaces the pages directly, without the paginator, so a test knows its page breaks exactly.
// CurrentPage is left alone and has to be set by the test.
void GivePages(CMediaItem& cue, std::initializer_list<CVerse> pages)
{
    cue.Slides.RemoveAll();
    for (const CVerse& page : pages)
        cue.Slides.Add(page);
}

using S = CCuePropertiesGridBuilder;

} // namespace

// ---------------------------------------------------------------- foreground text: notes and pages

TEST_F(CueGridsTest, NoteSourceFollowsCueTypeAndPage)
{
    struct Case {
        // A factory is used because the cue classes differ while the loop handles them all through
        // their common base.
        std::function<std::unique_ptr<CMediaItem>()> make;
        // A page of -1 means that the cue itself is being edited; 0 and up is an index into its
        // slides.
        int page;
        wxString second;
        bool skipPage;
    };
    const Case cases[] = {
        {[] { return std::make_unique<CTextItem>(); }, -1, "First text page", false},
        {[] { return std::make_unique<CBibleItem>(); }, -1, "First passage page", false},
        {[] { return std::make_unique<CLyricItem>(); }, -1, "First lyrics", false},
        {[] { return std::make_unique<CTextItem>(); }, 0, "Page text", true},
    };
    for (const Case& c : cases) {
        auto cue = c.make();
        GivePages(*cue, {Page("One\nTwo")});
        cue->CurrentPage = c.page;
        Open<CPropertiesFGGridBuilder>(*cue);
        ASSERT_NE(Item(kFGNoteSource), nullptr);
        EXPECT_EQ(Choices(kFGNoteSource), (std::vector<wxString>{"None", c.second, "Custom"})) << cue->GetCueType();
        // The skip items exclude each other: at page -1 only the cue's is there, at page 0 only
        // the page's, together with the page name.
        EXPECT_EQ(Item(kFGSkipPage) != nullptr, c.skipPage);
        EXPECT_EQ(Item(kFGPageName) != nullptr, c.skipPage);
        EXPECT_EQ(Item(kFGSkipCue) != nullptr, !c.skipPage);
    }
}

// The source follows from comparing the typed note with the page's text: equal text gives 1, other
// text gives 2 and an empty note gives 0. Choosing source 1 works the other way round and fills
// the note from the page.
TEST_F(CueGridsTest, TypedNoteSetsItsSourceAndPageTextIsCopiedWithCarriageReturns)
{
    CTextItem cue;
    GivePages(cue, {Page("Line one\nLine two")});
    cue.CurrentPage = 0;
    // The note starts as Custom, so the first case, which expects 1, has to change the stored
    // source.
    cue.Slides[0].NoteType = 2;
    auto& fg = Open<CPropertiesFGGridBuilder>(cue);
    // The page keeps plain line feeds while the note uses carriage return and line feed. The
    // comparison must allow for that, or the page's own text would count as Custom.
    const wxString pageText = "Line one\r\nLine two";
    struct Case { wxString typed; long source; };
    for (const Case& c : {Case{pageText, 1}, Case{"my own words", 2}, Case{"", 0}}) {
        Commit(kFGNoteText, wxVariant(c.typed));
        EXPECT_EQ(Item(kFGNoteSource)->GetValue().GetLong(), c.source) << c.typed;
        EXPECT_EQ(cue.Slides[0].Note, c.typed);
        EXPECT_EQ(fg.GetNoteText(), c.typed);
    }
    // The last case left the note empty, so the text found after this commit can only have been
    // copied from the page.
    Commit(kFGNoteSource, wxVariant(1L));
    EXPECT_EQ(Item(kFGNoteText)->GetValueAsString(), pageText);
    EXPECT_EQ(cue.Slides[0].Note, pageText);
    EXPECT_EQ(cue.Slides[0].NoteType, 1);
}

TEST_F(CueGridsTest, NoteSourceAtCueLevelAndCustomOpensTheNotesBox)
{
    CTextItem cue;
    // The one page is a title without text, so there is nothing that "First text page" could copy
    // into the note.
    GivePages(cue, {Page("", SlideTitle)});
    cue.CurrentPage = -1;
    cue.SetNotesText("kept");
    cue.NotesType = 2;
    Open<CPropertiesFGGridBuilder>(cue);
    // Opening the grid alone must not touch the stored notes; otherwise the checks below would
    // prove nothing about the commit.
    ASSERT_EQ(cue.GetNotesText(), "kept");
    Commit(kFGNoteSource, wxVariant(1L));
    EXPECT_EQ(cue.GetNotesText(), "kept") << "no text page: nothing is taken";

    Commit(kFGNoteSource, wxVariant(2L));
    // Lets the window work through its events before the notes editor is looked for.
    PumpEvents(50);
    wxTextCtrl* notes = builder->GetNotesBox();
    ASSERT_NE(notes, nullptr) << "Custom goes into the notes editor";
    EXPECT_TRUE(notes->IsShown());
    EXPECT_EQ(notes->GetValue(), "kept");
}

TEST_F(CueGridsTest, AdvanceTargetIsAlsoTheScriptControlsTarget)
{
    CTextItem cue;
    GivePages(cue, {Page("one")});
    cue.CurrentPage = 0;
    cue.LoopCommand.ControlType = 0;
    // A starting target that the commit below has to replace, so the final comparison cannot pass
    // on the old value.
    cue.LoopCommand.Go = 12345;
    Open<CPropertiesFGGridBuilder>(cue);
    ASSERT_NE(Item(kFGAdvanceTarget), nullptr);
    const std::vector<int> values = ChoiceValues(kFGAdvanceTarget);
    ASSERT_FALSE(values.empty());
    // The last entry is taken whatever it stands for. List values are committed as long, hence the
    // cast from int.
    Commit(kFGAdvanceTarget, wxVariant(long(values.back())));
    EXPECT_EQ(cue.LoopCommand.Go, values.back());
}

// Picking the advance type the list already shows commits nothing to the grid; at cue
// level it still gives that type, with the cue's duration, to every page again, and the
// box hears of it. On a page, or for another type, nothing more happens than a commit.
TEST_F(CueGridsTest, ChoosingTheSameAdvanceTypeAtCueLevelGivesItToThePagesAgain)
{
    struct Case {
        int page;
        const char* chosen;
        int32_t pagesAfter;   // the second page's advance type afterwards
        bool boxTold;
    };
    // The cue starts as Timed with 7000 and both pages as Manual. Choosing Timed at cue level
    // changes nothing in the list, yet page two must become Timed. On page 0 the list already
    // shows Manual, and the box is not told. Manual at cue level is a real change and sends no
    // zero word either.
    const Case cases[] = {
        {-1, "Timed", AdvanceTimed, true},
        {0, "Manual", AdvanceManual, false},
        {-1, "Manual", AdvanceManual, false},
    };
    for (const Case& c : cases) {
        CTextItem cue;
        GivePages(cue, {Page("one"), Page("two")});
        // The pages differ from the cue on purpose, so that giving them the cue's type again
        // leaves a visible trace.
        for (int i = 0; i < cue.Slides.GetSize(); ++i)
            cue.Slides[i].Advance = AdvanceManual;
        cue.Advance = AdvanceTimed;
        cue.AdvanceTime = 7000;
        cue.CurrentPage = c.page;
        Open<CPropertiesFGGridBuilder>(cue);
        wxPGProperty* item = Item(kFGAdvanceType);
        ASSERT_NE(item, nullptr);
        // Commit cannot be used here because the value does not change. The test goes through the
        // real editor control, as a click on the list would.
        SelectAsClicked(Grid(), item);
        auto* list = dynamic_cast<wxOwnerDrawnComboBox*>(Grid()->GetEditorControl());
        ASSERT_NE(list, nullptr);
        const int at = list->FindString(c.chosen);
        ASSERT_GE(at, 0) << c.chosen;
        list->SetSelection(at);
        // SetSelection on the list sends no event, so the event that a user's pick raises is built
        // by hand and given to the control.
        wxCommandEvent picked(wxEVT_COMBOBOX, list->GetId());
        picked.SetEventObject(list);
        picked.SetInt(at);
        picked.SetString(c.chosen);
        list->GetEventHandler()->ProcessEvent(picked);
        PumpEvents(5);
        EXPECT_EQ(cue.Slides[1].Advance, c.pagesAfter) << c.page << " " << c.chosen;
        // The duration travels with the type, so it is compared for the timed case alone.
        if (c.pagesAfter == AdvanceTimed) {
            EXPECT_EQ(cue.Slides[1].AdvanceTime, 7000);
        }
        // A notification word of exactly 0 is how the box hears of the repeated choice; other
        // words may be in the list as well.
        EXPECT_EQ(std::count(flags.begin(), flags.end(), 0u) > 0, c.boxTold) << c.page << " " << c.chosen;
    }
}

TEST_F(CueGridsTest, NoteHandlersTakeACurrentPageOutsideTheSlides)
{
    CTextItem cue;
    GivePages(cue, {Page("Only")});
    cue.CurrentPage = 0;
    Open<CPropertiesFGGridBuilder>(cue);
    // The grid was built for page 0, and then the page goes away under it. The note handler has to
    // check the index when the value is committed, not rely on what was valid at Open.
    cue.CurrentPage = 7;
    cue.Slides.RemoveAll();
    EXPECT_NO_THROW(Commit(kFGNoteText, wxVariant(wxString("typed"))));
}

TEST_F(CueGridsTest, PageNameStoresWhetherItIsTheDefaultLabel)
{
    CTextItem cue;
    GivePages(cue, {Page("A"), Page("B")});
    cue.CurrentPage = 1;
    Open<CPropertiesFGGridBuilder>(cue);
    // Read before the page is renamed, while it still has its default label. Typing that label
    // back must then return the title type to 0.
    const wxString label = cue.GetPageLabel(1, true);
    Commit(kFGPageName, wxVariant(wxString("Ending")));
    EXPECT_EQ(cue.Slides[1].Title, "Ending");
    EXPECT_EQ(cue.Slides[1].TitleType, 1);
    Commit(kFGPageName, wxVariant(label));
    EXPECT_EQ(cue.Slides[1].TitleType, 0);
}

TEST_F(CueGridsTest, SplitStanzaSecondPartAndKeyCueShowNoInOutOrControlItems)
{
    CLyricItem lyric;
    // The second page has sub number 1, which makes it the second part of the same stanza.
    GivePages(lyric, {Page("Verse", SlideVerse, 0), Page("more", SlideVerse, 1)});
    lyric.CurrentPage = 1;
    // A moving background normally brings the transition items, so the empty In category below
    // must come from the split stanza and not from the background.
    lyric.Background.SourceType = kSourceFile;
    lyric.Background.MediaTypeFlags = 8;
    Open<CPropertiesFGGridBuilder>(lyric);
    for (int slot : {S::SlotIn, S::SlotOut, S::SlotControl})
        EXPECT_TRUE(Ids(slot).empty()) << slot;

    // A key cue is checked at both levels: at cue level it has a format but no In, Out or Control
    // items, and with a current page it still has the format.
    CKeyItem key;
    key.CurrentPage = -1;
    Open<CPropertiesFGGridBuilder>(key);
    for (int slot : {S::SlotIn, S::SlotOut, S::SlotControl})
        EXPECT_TRUE(Ids(slot).empty()) << slot;
    EXPECT_NE(Item(kFGDefaultFont), nullptr);
    GivePages(key, {Page("k")});
    key.CurrentPage = 0;
    Open<CPropertiesFGGridBuilder>(key);
    EXPECT_NE(Item(kFGDefaultFont), nullptr) << "a key cue edits its format at page level too";
}

TEST_F(CueGridsTest, TransitionItemsOnlyOverAMovingBackground)
{
    CTextItem cue;
    cue.CurrentPage = -1;
    cue.FGTransition = 0;
    Open<CPropertiesFGGridBuilder>(cue);
    EXPECT_TRUE(Ids(S::SlotIn).empty());
    // Only the background changes between the two openings, so it alone accounts for the items
    // that appear.
    cue.Background.SourceType = kSourceFile;
    cue.Background.MediaTypeFlags = 8;
    Open<CPropertiesFGGridBuilder>(cue);
    EXPECT_EQ(Ids(S::SlotIn), (std::vector<unsigned>{kFGTransitionType, kFGTransitionSubtype, kFGTransitionSpeed}));
    // Without a transition there is no speed to set. Committing type 1 below unlocks the item in
    // the same grid, with no reopening.
    EXPECT_TRUE(Item(kFGTransitionSpeed)->HasFlag(wxPG_PROP_READONLY));
    Commit(kFGTransitionType, wxVariant(1L));
    EXPECT_EQ(cue.FGTransition, 1);
    EXPECT_FALSE(Item(kFGTransitionSpeed)->HasFlag(wxPG_PROP_READONLY));

    // At cue level the transition reaches every page of any text cue but a split stanza's
    // second part.
    CTextItem text;
    CLyricItem lyric;
    CBibleItem bible;
    for (CMediaItem* each : std::initializer_list<CMediaItem*>{&text, &lyric, &bible}) {
        // The first two pages must take the transition. The third has sub number 1 and must keep
        // its 0, though it belongs to the same cue.
        GivePages(*each, {Page("one"), Page("two"), Page("", SlideBlank, 1)});
        each->CurrentPage = -1;
        each->FGTransition = 0;
        each->Background.SourceType = kSourceFile;
        each->Background.MediaTypeFlags = 8;
        Open<CPropertiesFGGridBuilder>(*each);
        Commit(kFGTransitionType, wxVariant(1L));
        // The type is committed first because the speed is read-only while the type is 0. The list
        // entry 4 is translated into a stored speed, so the checks compare page with cue instead
        // of expecting a number.
        Commit(kFGTransitionSpeed, wxVariant(4L));
        EXPECT_EQ(each->Slides[0].FGTransition, 1) << each->GetCueType();
        EXPECT_NE(each->FGTransitionSpeed, 0) << each->GetCueType();
        EXPECT_EQ(each->Slides[1].FGTransitionSpeed, each->FGTransitionSpeed) << each->GetCueType();
        EXPECT_EQ(each->Slides[2].FGTransition, 0) << each->GetCueType();
    }

    // Several songs whose backgrounds differ, all of them videos.
    CLyricItem songs;
    songs.CurrentPage = -1;
    // The sources differ between the songs, but the media flags still say video, and that is
    // enough for the transition items.
    songs.Background.SourceType = kSourceMixed;
    songs.Background.MediaTypeFlags = 8;
    Open<CPropertiesFGGridBuilder>(songs, true);
    EXPECT_EQ(Ids(S::SlotIn), (std::vector<unsigned>{kFGTransitionType, kFGTransitionSubtype, kFGTransitionSpeed}));
}

// ---------------------------------------------------------------- foreground text: format

TEST_F(CueGridsTest, MultipleSelectionShowsMixedFormatsAndASingleCueNever)
{
    // The format's mask tells which attributes the selected cues share. An attribute missing from
    // the mask shows as mixed in a multiple selection, while a single cue has no mixed state.
    CTextItem cue;
    cue.CurrentPage = -1;
    CHARFORMAT2W& cf = cue.TextData.cf;
    cf.dwMask = CFM_ITALIC | CFM_UNDERLINE | CFM_COLOR;   // faces, sizes and bold differ
    cf.dwEffects = CFE_UNDERLINE;
    // In the effect bits 0x1 is the outline and 0x2 the shadow; 0x20 marks a shadow that differs
    // between the cues.
    struct EffectCase { int32_t bits; wxString summary; };
    for (const EffectCase& c : {EffectCase{0x2, "Shadow"}, EffectCase{0x3, "Shadow & Outline"},
                                EffectCase{0x20, "Shadow(multiple)"}, EffectCase{0x0, ""}}) {
        cue.TextData.Effect.TextEffectType = c.bits;
        Open<CPropertiesFGGridBuilder>(cue, true);
        EXPECT_EQ(Item(kFGTextEffects)->GetValueAsString(), c.summary) << c.bits;
    }
    // The question marks stand in the size's place, which a single cue fills with its points.
    // Neither size nor face is in the mask.
    EXPECT_EQ(Item(kFGDefaultFont)->GetValueAsString(), "??; (multiple)");
    EXPECT_EQ(Ids(S::SlotContent), std::vector<unsigned>{}) << "several cues: no Content items";
    auto* bold = dynamic_cast<CXTPPropertyGridItemBool3*>(Item(kFGBold));
    ASSERT_NE(bold, nullptr);
    // The check state is 0 for clear, 1 for ticked and 10 for mixed.
    EXPECT_EQ(bold->GetCheckState(), 10);
    EXPECT_TRUE(bold->IsMixedAllowed());
    EXPECT_EQ(dynamic_cast<CXTPPropertyGridItemBool3*>(Item(kFGItalics))->GetCheckState(), 0);
    EXPECT_EQ(dynamic_cast<CXTPPropertyGridItemBool3*>(Item(kFGUnderline))->GetCheckState(), 1);
    EXPECT_EQ(Item(kFGLayout), nullptr) << "cues that are not all text cues share no margins";
    EXPECT_TRUE(bold->GetValue().GetBool()) << "mixed counts as ticked: the first click clears it";
    // The member is read by the next Open and stays set, so it is put back once that grid exists.
    textSelection = true;
    Open<CPropertiesFGGridBuilder>(cue, true);
    EXPECT_NE(Item(kFGLayout), nullptr) << "text cues edit their margins together";
    textSelection = false;
    // The second Open replaced the grid and its items, so the pointer taken from the first one
    // cannot be used any more.
    bold = dynamic_cast<CXTPPropertyGridItemBool3*>(Item(kFGBold));

    // Changed once, the mixed state does not come back.
    Commit(kFGBold, wxVariant(true));
    EXPECT_EQ(bold->GetCheckState(), 1);
    // A commit sets both bits: the mask bit, because the cues now share the attribute, and the
    // effect bit for its value.
    EXPECT_EQ(cf.dwMask & CFM_BOLD, CFM_BOLD);
    EXPECT_EQ(cf.dwEffects & CFE_BOLD, CFE_BOLD);
    Commit(kFGBold, wxVariant(false));
    EXPECT_EQ(bold->GetCheckState(), 0);

    Open<CPropertiesFGGridBuilder>(cue, false);
    EXPECT_FALSE(dynamic_cast<CXTPPropertyGridItemBool3*>(Item(kFGBold))->IsMixedAllowed());
}

TEST_F(CueGridsTest, MixedCheckBoxIsDrawnApart)
{
    CTextItem cue;
    cue.CurrentPage = -1;
    CHARFORMAT2W& cf = cue.TextData.cf;
    // Italic and underline are in the mask, one off and one on, while bold is missing from it. One
    // grid thus shows all three states of the box.
    cf.dwMask = CFM_ITALIC | CFM_UNDERLINE;
    cf.dwEffects = CFE_UNDERLINE;
    Open<CPropertiesFGGridBuilder>(cue, true);
    // The rows are unfolded and painted before the picture is taken, since a grab shows what is on
    // the screen at that moment.
    Grid()->ExpandAll();
    Grid()->Refresh();
    Grid()->Update();
    PumpEvents(150);
    const wxImage shot = testsupport::GrabWindow(Grid());
    // Cuts out the left end of the value cell, just right of the splitter. One pixel is left off
    // at the top and bottom so that the grid lines do not take part in the comparison.
    const auto box = [&](unsigned id) {
        const wxRect row = Grid()->GetPropertyRect(Item(id), Item(id));
        const wxRect cell(Grid()->GetSplitterPosition() + 1, row.y + 1, 18, row.height - 2);
        return shot.GetSubImage(cell);
    };
    const auto same = [](const wxImage& a, const wxImage& b) {
        // The sizes are compared first because std::equal reads as many bytes from the second
        // picture as the first one has, three for each pixel.
        return a.GetWidth() == b.GetWidth() && a.GetHeight() == b.GetHeight() &&
               std::equal(a.GetData(), a.GetData() + a.GetWidth() * a.GetHeight() * 3, b.GetData());
    };
    const wxImage mixed = box(kFGBold), off = box(kFGItalics), on = box(kFGUnderline);
    EXPECT_FALSE(same(off, on));
    EXPECT_FALSE(same(mixed, off));
    EXPECT_FALSE(same(mixed, on));

    // One cue: the same format shows a plain ticked box.
    Open<CPropertiesFGGridBuilder>(cue, false);
    Grid()->ExpandAll();
    Grid()->Refresh();
    Grid()->Update();
    PumpEvents(150);
    const wxImage single = testsupport::GrabWindow(Grid());
    const auto singleBox = [&](unsigned id) {
        const wxRect row = Grid()->GetPropertyRect(Item(id), Item(id));
        return single.GetSubImage(wxRect(Grid()->GetSplitterPosition() + 1, row.y + 1, 18, row.height - 2));
    };
    // Bold is still missing from the mask, but for one cue its box must match the ticked underline
    // box to the pixel.
    EXPECT_TRUE(same(singleBox(kFGBold), singleBox(kFGUnderline)));
}

TEST_F(CueGridsTest, CopyAwareItemKeepsItsSelectionWhenItLosesTheFocus)
{
    CTextItem cue;
    Open<CPropertiesFGGridBuilder>(cue);
    // The grid takes ownership of the item when it is appended, so the test does not delete it.
    auto* item = new CCustomItemEditCopy("Copyright", "Words and music");
    Grid()->Append(item);
    Grid()->SelectProperty(item, true);
    PumpEvents(50);
    CInplaceEditCopy* edit = item->GetInplaceEdit();
    ASSERT_NE(edit, nullptr);
    // The item must hand the grid the same control that it remembers itself; otherwise the
    // selection would be stored for an edit nobody sees.
    EXPECT_EQ(edit, Grid()->GetEditorControl()) << "the item's own edit, no second one";
    edit->SetFocus();
    edit->SetSelection(0, 5);
    PumpEvents(50);
    // Moving the focus away is what makes the edit store its selection. The loss of focus comes as
    // an event, so the test waits for the stored end to become 5 before it checks the rest.
    frame->SetFocus();
    PumpUntil([edit] { return edit->GetStoredSelectionEnd() == 5; }, 1000);
    EXPECT_EQ(edit->GetStoredSelectionStart(), 0);
    EXPECT_EQ(edit->GetStoredSelectionEnd(), 5);
}

TEST_F(CueGridsTest, WordProcessorDocumentsHaveNoFormatItems)
{
    CTextItem cue;
    cue.CurrentPage = -1;
    cue.Foreground.SourceType = kSourceFile;
    struct Case { wxString path; bool items; };
    // The extension is compared without regard to case: .DOCX, .rtf and .Doc all hide the format
    // items, while the plain text file keeps them.
    for (const Case& c : {Case{"/songs/Hymn.DOCX", false}, Case{"/songs/hymn.rtf", false}, Case{"/songs/hymn.Doc", false},
                          Case{"/songs/hymn.txt", true}}) {
        cue.Foreground.Path = c.path;
        Open<CPropertiesFGGridBuilder>(cue);
        EXPECT_EQ(!Ids(S::SlotFormat).empty(), c.items) << c.path;
    }
}

TEST_F(CueGridsTest, PaginationChoicesAndLeavingWrapTextReloadsThePassage)
{
    CBibleItem bible;
    bible.CurrentPage = -1;
    bible.Version = "KJV";
    Open<CPropertiesFGGridBuilder>(bible);
    // The order of the values is the order of the list. A Bible cue offers four ways to split, a
    // lyric cue two.
    EXPECT_EQ(ChoiceValues(kFGAutoPagination), (std::vector<int>{0, 3, 1, 2}));
    EXPECT_EQ(Choices(kFGHeader).front(), "First passage page");
    EXPECT_NE(Item(kFGVerseNumbers), nullptr);

    CLyricItem lyric;
    lyric.CurrentPage = -1;
    Open<CPropertiesFGGridBuilder>(lyric);
    EXPECT_EQ(ChoiceValues(kFGAutoPagination), (std::vector<int>{0, 1}));
    EXPECT_EQ(ChoiceValues(kFGHeader), (std::vector<int>{1, 2, 3, 0}));
    EXPECT_EQ(Item(kFGVerseNumbers), nullptr);

    int loads = 0;
    // Replaces the real passage loader with a counter that reports success, so no Bible text is
    // needed.
    SetBiblePassageLoader([&loads](CBibleItem&, const wxString&, const wxString&, int, int, int, int, int, bool) {
        ++loads;
        return true;
    });
    // The mode is written into the cue before Open, so each round starts from another mode and
    // ends at SplitAllow, with exactly one reload.
    for (int32_t from : {SplitWrap, SplitVersePerParagraph}) {
        bible.SplitMode = from;
        Open<CPropertiesFGGridBuilder>(bible);
        const int before = loads;
        Commit(kFGAutoPagination, wxVariant(static_cast<long>(SplitAllow)));
        EXPECT_EQ(bible.SplitMode, SplitAllow);
        EXPECT_EQ(loads, before + 1) << from;
        EXPECT_EQ(flags, std::vector<unsigned>{0x1});
    }
    // The loader captures a local variable by reference, so it is removed before that variable
    // goes out of scope.
    SetBiblePassageLoader(nullptr);
}

TEST_F(CueGridsTest, MarginsLayoutAndTheirLimits)
{
    CTextItem cue;
    cue.CurrentPage = -1;
    auto& fg = Open<CPropertiesFGGridBuilder>(cue);
    (void)fg;
    Commit(kFGLayout, wxVariant(4L));   // "Upper third"
    EXPECT_EQ(FindMarginPreset(cue, PageKindForeground), 4);
    // Opened anew, the list has to work out from the cue's margins which preset they match.
    Open<CPropertiesFGGridBuilder>(cue);
    EXPECT_EQ(Item(kFGLayout)->GetValue().GetLong(), 4L) << "the preset is recognised again";

    auto* left = dynamic_cast<CCustomTwipsMinMaxItemSpin*>(Item(kFGLeftMargin));
    ASSERT_NE(left, nullptr);
    // The left margin may grow until 1500 twips are left beside the right indent. With a right
    // indent of 500, for example, that is 12000 - 500 - 1500 = 10000 twips, or 1000 pixels at ten
    // twips a pixel.
    EXPECT_EQ(left->GetMaximumPixels(), TwipsToOutputPixels(12000 - cue.TextData.RightIndent - 1500));
    // 5000 pixels would be 50000 twips, far beyond the limit, so the largest allowed margin is
    // stored instead.
    Type(kFGLeftMargin, "5000");
    EXPECT_EQ(cue.TextData.LeftIndent, OutputPixelsToTwips(left->GetMaximumPixels()));
    EXPECT_EQ(Item(kFGLayout)->GetValue().GetLong(), 3L) << "a margin makes the layout Custom";
    ASSERT_FALSE(flags.empty());
    // The first word must be 0x20, before any word about the new margin. Later words are not
    // checked here.
    EXPECT_EQ(flags.front(), 0x20u);
}

TEST_F(CueGridsTest, HorizontalAlignmentWritesOnlyItsSixteenBits)
{
    CTextItem cue;
    cue.CurrentPage = -1;
    // Marker values in other fields of the same paragraph format. A commit that replaced the whole
    // structure would wipe them.
    cue.TextData.pf.wNumbering = 0x5A5A;
    cue.TextData.pf.dxStartIndent = 1234;
    Open<CPropertiesFGGridBuilder>(cue);
    Commit(kFGHAlignment, wxVariant(4L));
    EXPECT_EQ(cue.TextData.pf.wAlignment, 4);
    EXPECT_EQ(cue.TextData.pf.wNumbering, 0x5A5A);
    EXPECT_EQ(cue.TextData.pf.dxStartIndent, 1234);
    EXPECT_EQ(flags, std::vector<unsigned>{0x80000});
}

TEST_F(CueGridsTest, FontSizeTextBecomesTwipsAndRepaginatesTheCopy)
{
    CTextItem cue;
    cue.CurrentPage = -1;
    cue.TextData.cf.dwMask |= CFM_SIZE;
    // The height is in twentieths of a point, so 44 points are stored as 880. The mask bit says
    // that the size is valid.
    cue.TextData.cf.yHeight = 44 * 20;
    wxString text;
    for (int i = 1; i <= 24; ++i)
        text += wxString::Format("Line number %d of the song\n", i);
    cue.SetContent(text, 1);
    // Set once more after the content is filled in, so that the grid opens at cue level.
    cue.CurrentPage = -1;
    // With several pages at 44 points, a smaller font has page breaks to move. A single page would
    // hide a missing repagination.
    ASSERT_GE(cue.GetPageCount(), 3);

    // What the paginator makes of the same text at 32 points.
    CTextItem expected(cue);
    // The expected cue is a copy made before the grid touches the original, paginated with the
    // same first argument, 2, that the panel's handler uses.
    expected.TextData.cf.yHeight = 32 * 20;
    expected.Repaginate(2, SplitAllow);

    Open<CPropertiesFGGridBuilder>(cue);
    Type(kFGFontSize, "32");
    EXPECT_EQ(cue.TextData.cf.yHeight, 640);
    // This one word makes the panel's handler repaginate the cue, which is why the pages can be
    // compared right after the commit.
    EXPECT_EQ(flags, std::vector<unsigned>{0x200});
    ASSERT_EQ(cue.GetPageCount(), expected.GetPageCount());
    for (int i = 0; i < cue.GetPageCount(); ++i)
        EXPECT_EQ(cue.Slides[i].GetPageText(), expected.Slides[i].GetPageText()) << i;
    EXPECT_EQ(Item(kFGDefaultFont)->GetValueAsString().BeforeFirst(';'), "32");

    struct Case { wxString typed; int32_t twips; };
    // 2000 points would be 40000 twips and are held at 32760. Text without a number falls back to
    // 240 twips, which is 12 points. A fraction is kept: 12.5 times 20 is 250.
    for (const Case& c : {Case{"2000", 32760}, Case{"abc", 240}, Case{"12.5", 250}}) {
        Type(kFGFontSize, c.typed);
        EXPECT_EQ(cue.TextData.cf.yHeight, c.twips) << c.typed;
    }
}

// ---------------------------------------------------------------- pictures and backgrounds

TEST_F(CueGridsTest, CustomPlacementShowsSizeItemsAndFullScaleHidesThemAtOnce)
{
    CTextItem cue;
    cue.CurrentPage = -1;
    cue.Background.SourceType = kSourceFile;
    cue.Background.Path = "/pictures/sky.png";
    cue.Background.MediaTypeFlags = 4;
    // For a picture, placement 7 is the custom one that shows the size and position items.
    cue.Background.LayoutType2 = 7;
    cue.Background.sizeX = 800;
    cue.Background.sizeY = 600;
    Open<CPropertiesBGGridBuilder>(cue, false, int(CPropertiesBGGridBuilder::ModeBackground));
    const unsigned custom[] = {kBGWidth, kBGHeight, kBGKeepAspect, kBGHPosition, kBGHPositionFrom, kBGVPosition,
                               kBGVPositionFrom};
    for (unsigned id : custom)
        EXPECT_TRUE(Item(id)->IsVisible()) << id;
    EXPECT_EQ(Item(kBGOriginalSize)->GetValueAsString(), "800x600");
    EXPECT_NE(Item(kBGOrientation), nullptr);
    Grid()->ExpandAll();
    Grid()->Update();
    PumpEvents(100);
    // The place of the Width row is noted while the row is visible. The same rectangle is cut out
    // after the change, so both pictures have the same size.
    const wxRect widthRow = Grid()->GetPropertyRect(Item(kBGWidth), Item(kBGWidth));
    const wxImage before = testsupport::GrabWindow(Grid()).GetSubImage(widthRow);

    // The grid is not reopened: the commit itself must hide the items and leave the reopening of
    // the page out of it.
    Commit(kBGPicture, wxVariant(2L));   // "Full scale"
    for (unsigned id : custom)
        EXPECT_FALSE(Item(id)->IsVisible()) << id;
    EXPECT_EQ(cue.Background.LayoutType2, 2);
    Grid()->Update();
    PumpEvents(100);
    const wxImage after = testsupport::GrabWindow(Grid()).GetSubImage(widthRow);
    // Another item, or none, must now lie where Width was, and the pixels must differ. This proves
    // that the grid was laid out and painted again, not just that a flag changed.
    EXPECT_NE(Grid()->GetItemAtY(widthRow.y + 1), Item(kBGWidth));
    EXPECT_FALSE(std::equal(before.GetData(), before.GetData() + before.GetWidth() * before.GetHeight() * 3,
                            after.GetData()));
    EXPECT_EQ(flags, std::vector<unsigned>{0x4});
}

TEST_F(CueGridsTest, CustomModeDependsOnTheLayersCueType)
{
    struct Case { int cueType; int flagsOfMedia; int32_t placement; bool custom; };
    // The same placement number means different things by cue type: 4 is custom for a video but
    // not for an image, where 7 is.
    for (const Case& c : {Case{CueTypeVideo, 8, 4, true}, Case{CueTypeImage, 4, 4, false}, Case{CueTypeImage, 4, 7, true}}) {
        CMediaItem cue(c.cueType);
        cue.Foreground.SourceType = kSourceFile;
        cue.Foreground.MediaTypeFlags = c.flagsOfMedia;
        cue.Foreground.LayoutType2 = c.placement;
        Open<CPropertiesBGGridBuilder>(cue, false, int(CPropertiesBGGridBuilder::ModeForeground));
        ASSERT_NE(Item(kBGWidth), nullptr);
        EXPECT_EQ(Item(kBGWidth)->IsVisible(), c.custom) << c.cueType << " " << c.placement;
        EXPECT_EQ(Item(kBGOrientation), nullptr) << "never on the Foreground page";
    }
}

TEST_F(CueGridsTest, KeepAspectRatioScalesTheOtherSide)
{
    CMediaItem cue(CueTypeImage);
    cue.Foreground.SourceType = kSourceFile;
    cue.Foreground.MediaTypeFlags = 4;
    cue.Foreground.LayoutType2 = 7;
    cue.Foreground.Layout.KeepRatio = 1;
    cue.Foreground.Layout.Height = 1500;
    struct Case { int sizeX, sizeY; int32_t width, height; };
    // For an 800x600 picture a width of 4000 twips gives 4000 * 600 / 800 = 3000 for the height.
    // With a size of 0x0 there is no ratio to follow, so the height keeps its 1500.
    for (const Case& c : {Case{800, 600, 4000, 3000}, Case{0, 0, 4500, 1500}}) {
        cue.Foreground.sizeX = c.sizeX;
        cue.Foreground.sizeY = c.sizeY;
        // The first round changes the height to 3000, so it is put back before the next one.
        cue.Foreground.Layout.Height = 1500;
        Open<CPropertiesBGGridBuilder>(cue, false, int(CPropertiesBGGridBuilder::ModeForeground));
        // The item takes pixels: 4000 twips are committed as 400 and must come back as exactly
        // 4000.
        Commit(kBGWidth, wxVariant(static_cast<long>(TwipsToOutputPixels(c.width))));
        EXPECT_EQ(cue.Foreground.Layout.Width, c.width);
        EXPECT_EQ(cue.Foreground.Layout.Height, c.height) << "picture " << c.sizeX << "x" << c.sizeY;
    }
    Type(kBGWidth, "abc");
    EXPECT_EQ(cue.Foreground.Layout.Width, 4500) << "text that is no number keeps the value";
}

TEST_F(CueGridsTest, RotationTakesNumbersOnly)
{
    CTextItem cue;
    cue.CurrentPage = -1;
    cue.Background.SourceType = kSourceFile;
    cue.Background.MediaTypeFlags = 4;
    cue.Background.RotateAngle = 90;
    Open<CPropertiesBGGridBuilder>(cue);
    Commit(kBGRotation, wxVariant(wxString("180")));
    EXPECT_EQ(cue.Background.RotateAngle, 180);
    // A word is no angle, so both the cue and the item must go back to the last number, 180.
    Commit(kBGRotation, wxVariant(wxString("left")));
    EXPECT_EQ(cue.Background.RotateAngle, 180);
    EXPECT_EQ(Item(kBGRotation)->GetValueAsString(), "180");
}

TEST_F(CueGridsTest, SlideRangeInTheWrongOrderIsCorrectedWithItsMessage)
{
    CPowerPointItem show;
    show.Slides.SetSize(12);
    show.CurrentPage = -1;
    show.Foreground.SourceType = kSourceFile;
    show.SlideIn = 3;
    show.SlideOut = 8;
    Open<CPropertiesBGGridBuilder>(show, false, int(CPropertiesBGGridBuilder::ModeForeground));
    // In 9 is not below Out 8, so it is corrected to Out - 1, which is 7. The item must show the
    // corrected number as well, not the typed one.
    Commit(kBGInSlide, wxVariant(9L));
    EXPECT_EQ(show.SlideIn, 7);
    EXPECT_EQ(Item(kBGInSlide)->GetValue().GetLong(), 7L);
    Commit(kBGOutSlide, wxVariant(2L));
    EXPECT_EQ(show.SlideOut, 8);   // 2 is below In 7: Out becomes In + 1
    EXPECT_EQ(Item(kBGOutSlide)->GetValue().GetLong(), 8L);
    // Each correction shows the message once, so two wrong entries give it twice.
    EXPECT_EQ(Messages(), (std::vector<wxString>{LoadResString(796), LoadResString(796)}));

    // The value is written straight into the cue, so the grid is opened again to start from it.
    // Out 2 is then below In 3 and becomes 4.
    show.SlideIn = 3;
    Open<CPropertiesBGGridBuilder>(show, false, int(CPropertiesBGGridBuilder::ModeForeground));
    Commit(kBGOutSlide, wxVariant(2L));
    EXPECT_EQ(show.SlideOut, 4);

    MessageBoxTestMode::Clear();
    CPDFItem pdf;
    pdf.Slides.SetSize(12);
    pdf.CurrentPage = -1;
    pdf.Foreground.SourceType = kSourceFile;
    Open<CPropertiesBGGridBuilder>(pdf, false, int(CPropertiesBGGridBuilder::ModeForeground));
    ASSERT_NE(Item(kBGInPage), nullptr);
    // The page range of a PDF cue is not corrected: In 9 with Out 2 is stored as typed and brings
    // no message.
    Commit(kBGInPage, wxVariant(9L));
    Commit(kBGOutPage, wxVariant(2L));
    EXPECT_EQ(pdf.SlideIn, 9);
    EXPECT_EQ(pdf.SlideOut, 2);
    EXPECT_TRUE(Messages().empty());
}

TEST_F(CueGridsTest, APresentationSlideHasNoFormatAndAFlashBackgroundGreysItsTransitions)
{
    CPowerPointItem show;
    // The slides are sized first because the current slide below is an index into them.
    show.Slides.SetSize(4);
    show.Foreground.SourceType = kSourceFile;
    show.CurrentPage = 1;
    Open<CPropertiesBGGridBuilder>(show, false, int(CPropertiesBGGridBuilder::ModeForeground));
    EXPECT_TRUE(Ids(S::SlotFormat).empty()) << "a slide is current: no Format items";
    show.CurrentPage = -1;
    Open<CPropertiesBGGridBuilder>(show, false, int(CPropertiesBGGridBuilder::ModeForeground));
    EXPECT_NE(Item(kBGPicture), nullptr) << "the cue itself shows its picture placement";

    CTextItem text;
    text.CurrentPage = -1;
    text.Background.SourceType = kSourceFile;
    text.Background.MediaTypeFlags = 32;   // a Flash movie
    Open<CPropertiesBGGridBuilder>(text);
    ASSERT_NE(Item(kBGTransitionType), nullptr);
    EXPECT_TRUE(Item(kBGTransitionType)->HasFlag(wxPG_PROP_READONLY));
    EXPECT_TRUE(Item(kBGTransitionSubtype)->HasFlag(wxPG_PROP_READONLY));
    EXPECT_TRUE(Item(kBGTransitionSpeed)->HasFlag(wxPG_PROP_READONLY));
}

// A video cue whose stored motion transition names no entry: the list shows the motion
// transition standing for it, lists that one's sub-transitions and keeps the number.
TEST_F(CueGridsTest, AVideoWithoutAValidMotionTransitionShowsTheSecondEntry)
{
    // Three known entries, 0 to 2, stand in for the installed transitions, so -1 and 9 both lie
    // outside the list, one on each side.
    SetMotionTransitionSource([] {
        return std::vector<MotionTransition>{{"Cut", {"cut"}}, {"Dissolve", {"slow", "fast"}}, {"Wipe", {"left"}}};
    });
    for (int32_t stored : {-1, 9}) {
        CMediaItem video(CueTypeVideo);
        video.CurrentPage = -1;
        video.Foreground.SourceType = kSourceFile;
        video.Foreground.TransNumber1 = stored;
        Open<CPropertiesBGGridBuilder>(video, false, int(CPropertiesBGGridBuilder::ModeForeground));
        ASSERT_NE(Item(kBGTransitionType), nullptr);
        EXPECT_EQ(Item(kBGTransitionType)->GetValueAsString(), "Dissolve") << stored;
        EXPECT_EQ(Choices(kBGTransitionSubtype), (std::vector<wxString>{"slow", "fast"})) << stored;
        // The name in the cue follows the entry shown, while the stored number stays as it was.
        EXPECT_EQ(video.Foreground.TransitionName, "Dissolve");
        EXPECT_EQ(video.Foreground.TransNumber1, stored) << "showing the list stores nothing";
    }
    CMediaItem video(CueTypeVideo);
    video.CurrentPage = -1;
    video.Foreground.SourceType = kSourceFile;
    video.Foreground.TransNumber1 = 2;
    Open<CPropertiesBGGridBuilder>(video, false, int(CPropertiesBGGridBuilder::ModeForeground));
    EXPECT_EQ(Item(kBGTransitionType)->GetValueAsString(), "Wipe") << "a valid choice stays";
    SetMotionTransitionSource(nullptr);
}

TEST_F(CueGridsTest, ASlidesPageTextIsItsNoteUntilANoteIsTyped)
{
    CPowerPointItem show;
    show.Slides.SetSize(3);
    show.Slides[1].Text = "Second slide";
    show.Slides[1].NoteType = 1;
    show.Foreground.SourceType = kSourceFile;
    show.CurrentPage = 1;
    Open<CPropertiesBGGridBuilder>(show, false, int(CPropertiesBGGridBuilder::ModeForeground));
    ASSERT_NE(Item(kBGNoteText), nullptr);
    EXPECT_EQ(Item(kBGNoteText)->GetValueAsString(), show.Slides[1].GetPageText());
    // Makes sure that the comparison before it did not just match two empty texts.
    EXPECT_FALSE(Item(kBGNoteText)->GetValueAsString().empty());
    Commit(kBGNoteText, wxVariant(wxString("Pray for the band")));
    // The source started as 1, so it is the commit of the text that moves both the item and the
    // page to 2.
    EXPECT_EQ(Item(kBGNoteSource)->GetValue().GetLong(), 2L) << "a typed note is Custom";
    EXPECT_EQ(show.Slides[1].NoteType, 2);
    EXPECT_EQ(show.Slides[1].Note, "Pray for the band");
}

TEST_F(CueGridsTest, ADvdBackgroundWithABookmarkShowsItsInFrameReadOnly)
{
    CTextItem cue;
    cue.CurrentPage = -1;
    cue.Background.SourceType = kSourceDvd;
    cue.Background.InBookmark = "chapter two";
    Open<CPropertiesBGGridBuilder>(cue);
    ASSERT_NE(Item(kBGInFrame), nullptr);
    EXPECT_TRUE(Item(kBGInFrame)->HasFlag(wxPG_PROP_READONLY));
    // Only the bookmark is taken away between the two openings, so it alone decides whether the
    // frame can be edited.
    cue.Background.InBookmark.clear();
    Open<CPropertiesBGGridBuilder>(cue);
    ASSERT_NE(Item(kBGInFrame), nullptr);
    EXPECT_FALSE(Item(kBGInFrame)->HasFlag(wxPG_PROP_READONLY));
}

TEST_F(CueGridsTest, ShadowOutlineHeaderAndFooterReachTheCopy)
{
    CTextItem text;
    text.CurrentPage = -1;
    text.TextData.Effect.TextEffectType = 0;
    Open<CPropertiesFGGridBuilder>(text);
    Commit(kFGShadow, wxVariant(true));
    EXPECT_EQ(text.TextData.Effect.TextEffectType & 0x2, 0x2);
    // The second effect must be added to the first. The summary below names both, which would fail
    // if the outline replaced the shadow bit.
    Commit(kFGOutline, wxVariant(true));
    EXPECT_EQ(text.TextData.Effect.TextEffectType & 0x1, 0x1);
    EXPECT_EQ(Item(kFGTextEffects)->GetValueAsString(), "Shadow & Outline");

    CBibleItem bible;
    bible.CurrentPage = -1;
    Open<CPropertiesFGGridBuilder>(bible);
    for (unsigned id : {kFGHeader, kFGFooter}) {
        ASSERT_NE(Item(id), nullptr) << id;
        const std::vector<int> values = ChoiceValues(id);
        ASSERT_GE(values.size(), 2u) << id;
        // An item may have no value at all; -1 then stands for it, so that the first list entry
        // can be chosen.
        const long current = Item(id)->GetValue().IsNull() ? -1 : Item(id)->GetValue().GetLong();
        flags.clear();
        // Takes an entry other than the one shown, so that the commit is a real change.
        Commit(id, wxVariant(long(values[0] == current ? values[1] : values[0])));
        // Exactly two notifications in a fixed order: the 0x20 word comes before the one that asks
        // for the new header or footer.
        ASSERT_EQ(flags.size(), 2u) << id;
        EXPECT_EQ(flags[0], 0x20u) << "the preview stops first";
        EXPECT_TRUE(flags[1] == 0x2 || flags[1] == 0x4) << flags[1];
    }
}

TEST_F(CueGridsTest, DisplayVerseNumbersSetsTheFormatsFlags)
{
    CBibleItem bible;
    bible.CurrentPage = -1;
    Open<CPropertiesFGGridBuilder>(bible);
    ASSERT_NE(Item(kFGVerseNumbers), nullptr);
    struct Case { long value; bool numbers, mixed; };
    // Value 1 sets the numbers bit alone, 0 must clear it again, and 2 sets both bits. The order
    // matters, because the middle case proves the clearing.
    for (const Case& c : {Case{1, true, false}, Case{0, false, false}, Case{2, true, true}}) {
        Commit(kFGVerseNumbers, wxVariant(c.value));
        EXPECT_EQ((bible.TextData.Flags & 1) != 0, c.numbers) << c.value;
        EXPECT_EQ((bible.TextData.Flags & TextLayoutFlagMixed) != 0, c.mixed) << c.value;
    }
}

TEST_F(CueGridsTest, InAndOutFramesOfAVideoBackground)
{
    CTextItem cue;
    cue.CurrentPage = -1;
    CMediaData& bg = cue.Background;
    bg.SourceType = kSourceFile;
    bg.MediaTypeFlags = 8;
    bg.Duration = 60000;
    bg.PlayFrom = 5000;
    bg.PlayTo = 9000;
    Open<CPropertiesBGGridBuilder>(cue);
    ASSERT_NE(Item(kBGOutFrame), nullptr);
    // An Out point equal to the In point of 5000 is moved one second past it, to 6000. The text is
    // made by the item's own formatter, so the test does not depend on how times are written.
    Type(kBGOutFrame, FormatTimeItemText(5000));
    EXPECT_EQ(bg.PlayTo, 6000);
    EXPECT_EQ(Messages(), std::vector<wxString>{LoadResString(304)});
    EXPECT_EQ(flags, std::vector<unsigned>{0x8001});
}

// The buttons inside the grids show their pictures and tips, not the grid's "...", and
// selecting their items raises no complaint of the toolkit about the buttons' sizes.
TEST_F(CueGridsTest, InPlaceButtonsShowTheirPicturesAndTips)
{
    struct Case {
        const char* page;
        // Each case opens its own kind of page, since the builder is a template argument of Open
        // and cannot be put in the table as a value.
        std::function<void(CTextItem&)> open;
        unsigned item;
        unsigned tip;
    };
    const Case cases[] = {
        {"foreground", [this](CTextItem& cue) { Open<CPropertiesFGGridBuilder>(cue); }, kFGDefaultFont, 60003},
        {"foreground", [this](CTextItem& cue) { Open<CPropertiesFGGridBuilder>(cue); }, kFGTextEffects, 60002},
        {"stage", [this](CTextItem& cue) { Open<CPropertiesGridStageBuilder>(cue); }, kStageDefaultFont, 60003},
        {"soundtrack", [this](CTextItem& cue) { Open<CPropertiesSTGridBuilder>(cue); }, kSTInFrame, 41895},
        {"background", [this](CTextItem& cue) { Open<CPropertiesBGGridBuilder>(cue); }, kBGOutFrame, 41895},
    };
    for (const Case& c : cases) {
        CTextItem cue;
        cue.CurrentPage = -1;
        // Every case gets the same media, so that the In and Out items of the soundtrack and
        // background pages exist.
        cue.Soundtrack.SourceType = kSourceFile;
        cue.Background.SourceType = kSourceFile;
        cue.Background.MediaTypeFlags = 8;
        cue.Background.Duration = 60000;
        c.open(cue);
        wxPGProperty* item = Item(c.item);
        ASSERT_NE(item, nullptr) << c.page << " " << c.item;
        // Started before the selection, because the button is created when its item is selected
        // and that is when the toolkit would complain.
        testsupport::GtkWarnings warnings;
        SelectAsClicked(Grid(), item);
        PumpEvents(30);
        // The grid's secondary editor control is the button beside the text field.
        auto* button = dynamic_cast<wxButton*>(Grid()->GetEditorControlSecondary());
        ASSERT_NE(button, nullptr) << c.page << " " << c.item;
        EXPECT_TRUE(button->GetLabel().empty()) << c.page << " " << c.item;
        EXPECT_TRUE(button->GetBitmap().IsOk()) << c.page << " " << c.item;
        EXPECT_EQ(button->GetToolTipText(), LoadResString(c.tip)) << c.page << " " << c.item;
        EXPECT_TRUE(warnings.Messages().empty()) << c.page << " " << c.item << ":\n" << warnings.Text();
    }
}

TEST_F(CueGridsTest, ContentOfTheBackgroundPage)
{
    CBibleItem bible;
    bible.CurrentPage = -1;
    bible.Background.SourceType = kSourceInheritStanza;
    Open<CPropertiesBGGridBuilder>(bible);
    EXPECT_EQ(Item(kBGMedia)->GetValueAsString(), "(Inherit from verse)");
    EXPECT_TRUE(Ids(S::SlotFormat).empty());

    CTextItem text;
    text.CurrentPage = -1;
    text.Background.SourceType = kSourceMixed;
    Open<CPropertiesBGGridBuilder>(text, true);
    EXPECT_EQ(Item(kBGType)->GetValueAsString(), "Multiple");

    CKeyItem key;
    key.CurrentPage = -1;
    key.Background.SourceType = kSourceColor;
    Open<CPropertiesBGGridBuilder>(key);
    // With a plain colour behind a key cue, the picture item is the whole Format category; the
    // list is compared in full to show that nothing else is there.
    EXPECT_EQ(Ids(S::SlotFormat), std::vector<unsigned>{kBGPicture});
    EXPECT_NE(Item(kBGBaseColor), nullptr);
}

TEST_F(CueGridsTest, AdvanceItemsOfAMediaCueGreyByTheirType)
{
    struct Case { int32_t type; bool durationReadOnly, targetReadOnly; };
    // A manual advance locks duration and target, a timed one frees both, and the end of the
    // foreground frees the target alone.
    for (const Case& c : {Case{AdvanceManual, true, true}, Case{AdvanceTimed, false, false},
                          Case{AdvanceEndOfFG, true, false}}) {
        CMediaItem cue(CueTypeImage);
        cue.Foreground.SourceType = kSourceFile;
        cue.Foreground.MediaTypeFlags = 4;
        GetCurrentAdvance(cue).Advance = c.type;
        Open<CPropertiesBGGridBuilder>(cue, false, int(CPropertiesBGGridBuilder::ModeForeground));
        ASSERT_NE(Item(kBGAdvanceDuration), nullptr);
        EXPECT_EQ(Item(kBGAdvanceDuration)->HasFlag(wxPG_PROP_READONLY) != 0, c.durationReadOnly) << c.type;
        EXPECT_EQ(Item(kBGAdvanceTarget)->HasFlag(wxPG_PROP_READONLY) != 0, c.targetReadOnly) << c.type;
    }
}

// ---------------------------------------------------------------- stage

TEST_F(CueGridsTest, StageFormatItemsByCueAndPage)
{
    CLyricItem lyric;
    GivePages(lyric, {Page("v", SlideVerse)});
    lyric.CurrentPage = 0;
    Open<CPropertiesGridStageBuilder>(lyric);
    EXPECT_EQ(Ids(S::SlotContent), (std::vector<unsigned>{kStageHeaderText, kStageBodyText, kStageFooterText}));
    EXPECT_TRUE(Ids(S::SlotFormat).empty());
    for (int slot : {S::SlotIn, S::SlotPlay, S::SlotOut, S::SlotControl}) {
        // The category itself must exist although it is empty; the list of ids alone could not
        // tell the two apart.
        ASSERT_NE(builder->GetCategory(slot), nullptr) << slot;
        EXPECT_TRUE(Ids(slot).empty());
    }

    CKeyItem key;
    GivePages(key, {Page("k")});
    // The key cue also has a current page, yet unlike the lyric page it shows format items.
    key.CurrentPage = 0;
    Open<CPropertiesGridStageBuilder>(key);
    EXPECT_NE(Item(kStageVAlignment), nullptr);
    EXPECT_NE(Item(kStageLayout), nullptr);

    CTextItem text;
    text.CurrentPage = -1;
    // 250 twentieths of a point are 12.5 points, which the summary must show with its fraction.
    text.StageTextData.cf.yHeight = 250;
    SetFaceName(text.StageTextData.cf, "Arial");
    Open<CPropertiesGridStageBuilder>(text);
    EXPECT_EQ(Item(kStageDefaultFont)->GetValueAsString(), "Arial; 12.5");
    EXPECT_EQ(Item(kStageVAlignment), nullptr);
}

TEST_F(CueGridsTest, StageValuesReformatAndHeaderSizeTextIsRead)
{
    CTextItem cue;
    cue.CurrentPage = -1;
    Open<CPropertiesGridStageBuilder>(cue);
    struct Case { wxString typed; int32_t twips; };
    // Both a word and 0 fall back to 240 twips, which is 12 points. 20 points become 400, and 5000
    // points would be 100000 twips and are held at 32760.
    for (const Case& c : {Case{"abc", 240}, Case{"0", 240}, Case{"20", 400}, Case{"5000", 32760}}) {
        flags.clear();
        // The text itself is the committed value here, so the builder and not the item's
        // StringToValue has to turn it into a size.
        Commit(kStageHFFontSize, wxVariant(c.typed));
        EXPECT_EQ(cue.StageData.HFFontSize, c.twips) << c.typed;
        EXPECT_EQ(flags, std::vector<unsigned>{0x2});
    }
}

TEST_F(CueGridsTest, DecliningMainBodyKeepsCustomStageTexts)
{
    CTextItem cue;
    GivePages(cue, {Page("one")});
    cue.CurrentPage = 0;
    cue.StageData.Body = 1;
    cue.Slides[0].StageData.StageText = "custom";
    Open<CPropertiesGridStageBuilder>(cue);
    {
        // Answers the question that the commit raises. The count proves that the user was asked
        // exactly once.
        DialogAnswerer cancel(wxID_CANCEL);
        Commit(kStageBodyText, wxVariant(0L));
        EXPECT_EQ(cancel.shown, 1);
    }
    // After Cancel the cue and the item must both be back at 1, though the grid had already taken
    // the 0.
    EXPECT_EQ(cue.StageData.Body, 1);
    EXPECT_EQ(Item(kStageBodyText)->GetValue().GetLong(), 1L);
    EXPECT_EQ(flags, (std::vector<unsigned>{0x1, 0x2}));
    EXPECT_TRUE(cue.Slides[0].StageData.StageText.Contains("custom")) << "reformatted, not deleted";

    flags.clear();
    {
        DialogAnswerer go(wxID_OK);
        // The same commit, now accepted: the body becomes 0 and the page's own stage text is
        // deleted, which is what the question was about.
        Commit(kStageBodyText, wxVariant(0L));
    }
    EXPECT_EQ(cue.StageData.Body, 0);
    EXPECT_TRUE(cue.Slides[0].StageData.StageText.empty());
    EXPECT_EQ(flags, std::vector<unsigned>{0x2});
}

// ---------------------------------------------------------------- soundtrack

TEST_F(CueGridsTest, SoundtrackInAndOutPointsAreCorrected)
{
    CMediaItem cue(CueTypeImage);
    cue.CurrentPage = -1;
    CMediaData& st = cue.Soundtrack;
    st.SourceType = kSourceFile;
    st.Duration = 60000;
    struct Case { unsigned typed; int32_t from, to, typedMs; int32_t wantFrom, wantTo; };
    // The in point stops at the start when the out point is below a second.
    for (const Case& c : {Case{kSTInFrame, 0, 5000, 5000, 4000, 5000}, Case{kSTOutFrame, 5000, 9000, 5000, 5000, 6000},
                          Case{kSTInFrame, 0, 500, 1000, 0, 500}}) {
        st.PlayFrom = c.from;
        st.PlayTo = c.to;
        Open<CPropertiesSTGridBuilder>(cue);
        // The list is emptied for each case so that exactly one message can be expected.
        MessageBoxTestMode::Clear();
        Type(c.typed, FormatTimeItemText(c.typedMs));
        EXPECT_EQ(st.PlayFrom, c.wantFrom) << c.typed << " " << c.to;
        EXPECT_EQ(st.PlayTo, c.wantTo);
        EXPECT_EQ(Messages(), std::vector<wxString>{LoadResString(304)});
    }
}

TEST_F(CueGridsTest, SoundtrackItemsAndEndWithCaption)
{
    CTextItem cue;
    GivePages(cue, {Page("a")});
    cue.CurrentPage = -1;
    cue.Soundtrack.SourceType = kSourceFile;
    Open<CPropertiesSTGridBuilder>(cue);
    EXPECT_EQ(Item(kSTEndWith)->GetLabel(), "End with Cue");
    EXPECT_EQ(Choices(kSTPlayTimes).size(), 12u);
    EXPECT_EQ(Choices(kSTPlayTimes).front(), "Loop");
    ASSERT_NE(Item(kSTClipVolume), nullptr);
    EXPECT_EQ(ChoiceValues(kSTClipVolume), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
    for (int slot : {S::SlotFormat, S::SlotControl}) {
        // As on the stage page, the unused categories are still created, just without items.
        ASSERT_NE(builder->GetCategory(slot), nullptr) << slot;
        EXPECT_TRUE(Ids(slot).empty()) << slot;
    }
    cue.CurrentPage = 0;
    // With a page current, the page's own soundtrack is edited, and the caption names the page
    // instead of the cue.
    cue.Slides[0].Soundtrack.SourceType = kSourceFile;
    Open<CPropertiesSTGridBuilder>(cue);
    EXPECT_EQ(Item(kSTEndWith)->GetLabel(), "End with Page");

    // A page that takes over the cue's soundtrack has nothing of its own to set, so just the
    // medium and its type remain.
    cue.Slides[0].Soundtrack.SourceType = kSourceInheritCue;
    Open<CPropertiesSTGridBuilder>(cue);
    EXPECT_EQ(Ids(S::SlotContent), (std::vector<unsigned>{kSTMedia, kSTType}));
    for (int slot : {S::SlotIn, S::SlotPlay, S::SlotOut})
        EXPECT_TRUE(Ids(slot).empty());

    // Several cues with different soundtracks.
    CTextItem several;
    several.CurrentPage = -1;
    several.Soundtrack.SourceType = kSourceMixed;
    Open<CPropertiesSTGridBuilder>(several, true);
    ASSERT_NE(Item(kSTType), nullptr);
    EXPECT_EQ(Item(kSTType)->GetValueAsString(), "Multiple");
}
