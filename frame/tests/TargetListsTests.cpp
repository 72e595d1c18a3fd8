// The cue editor's target lists over small hand-built scripts: Advance Target entries
// by the edited cue's place and page, sections giving their children, comments left
// out at top level only; Sound Control entries and values of cues and pages with
// soundtrack files, page labels, and unique numbers too large for the value.
#include "frame/TargetLists.h"

#include "model/CommentItem.h"
#include "model/MediaItem.h"
#include "model/ScriptDoc.h"
#include "model/SectionItem.h"
#include "model/TextItem.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using Entries = std::vector<std::pair<std::string, int32_t>>;

Entries ToEntries(const TargetConstraints& list)
{
    Entries out;
    for (const TargetConstraint& entry : list)
        out.emplace_back(entry.text.ToStdString(), entry.value);
    return out;
}

class TargetListsTest : public ::testing::Test {
protected:
    ~TargetListsTest() override { doc.DeleteContents(); }

    template <class T>
    T* Add(std::unique_ptr<T> cue, int32_t uid, const wxString& name, CSectionItem* section = nullptr)
    {
        cue->UniqueNumber = uid;
        cue->CueNameType = 1;
        cue->Title = name;
        T* raw = cue.get();
        if (section) {
            raw->Index = section->Index + 1 + section->Children.GetSize();
            section->InsertChild(cue.release());
        }
        else {
            doc.Cues.Add(cue.release());
        }
        doc.RenumberCues();
        return raw;
    }
    CMediaItem* Image(int32_t uid, const wxString& name, CSectionItem* section = nullptr)
    {
        return Add(std::make_unique<CMediaItem>(CueTypeImage), uid, name, section);
    }
    CMediaItem* Sound(int32_t uid, const wxString& file, CSectionItem* section = nullptr)
    {
        CMediaItem* cue = Add(std::make_unique<CMediaItem>(CueTypeSound), uid, "sound", section);
        cue->Soundtrack.SourceType = kSourceFile;
        cue->Soundtrack.Path = file;
        return cue;
    }
    CCommentItem* Comment(int32_t uid, CSectionItem* section = nullptr)
    {
        return Add(std::make_unique<CCommentItem>(), uid, "note", section);
    }
    CSectionItem* Section(int32_t uid) { return Add(std::make_unique<CSectionItem>(), uid, "part"); }
    // A text cue with the given pages (Sub values); the cue's own soundtrack none.
    CTextItem* Text(int32_t uid, const std::vector<int32_t>& subs)
    {
        auto cue = std::make_unique<CTextItem>();
        cue->Slides.RemoveAll();
        for (int32_t sub : subs) {
            CVerse page(SlideVerse);
            page.Sub = sub;
            cue->Slides.Add(page);
        }
        cue->CurrentPage = -1;
        return Add(std::move(cue), uid, "text");
    }

    CMainScriptDoc doc;
};

TEST_F(TargetListsTest, AdvanceTargetsAroundTheEditedCue)
{
    // Cues 1 to 5, a comment among them, the third edited.
    Image(10, "one");
    Image(11, "two");
    CMediaItem* edited = Image(12, "three");
    Comment(13);
    Image(14, "five");
    TargetConstraints list;
    FillAdvanceTargetConstraints(list, doc.Cues, edited->Index, edited);
    EXPECT_EQ(ToEntries(list), (Entries{{"First Cue", -2},
                                        {"Previous Cue", -4},
                                        {"Next Cue", -3},
                                        {"Last Cue", -5},
                                        {"1. one", 10},
                                        {"2. two", 11},
                                        {"5. five", 14}}));
}

TEST_F(TargetListsTest, AdvanceTargetsAtTheEndsAndOutsideTheScript)
{
    CMediaItem* first = Image(1, "a");
    Image(2, "b");
    CMediaItem* last = Image(3, "c");
    TargetConstraints list;

    FillAdvanceTargetConstraints(list, doc.Cues, first->Index, first);
    EXPECT_EQ(ToEntries(list), (Entries{{"Next Cue", -3}, {"Last Cue", -5}, {"2. b", 2}, {"3. c", 3}}));

    FillAdvanceTargetConstraints(list, doc.Cues, last->Index, last);
    EXPECT_EQ(ToEntries(list), (Entries{{"First Cue", -2}, {"Previous Cue", -4}, {"1. a", 1}, {"2. b", 2}}));

    // A cue not yet in the script (index -1) counts as the first and is moved there.
    CMediaItem loose(CueTypeImage);
    loose.Index = -1;
    FillAdvanceTargetConstraints(list, doc.Cues, -1, &loose);
    EXPECT_EQ(loose.Index, 0);
    EXPECT_EQ(ToEntries(list).front(), (std::pair<std::string, int32_t>{"Next Cue", -3}));
    EXPECT_EQ(list.size(), 5u);

    // One past the end is brought back to the last place.
    loose.Index = 7;
    FillAdvanceTargetConstraints(list, doc.Cues, -1, &loose);
    EXPECT_EQ(loose.Index, 2);
    EXPECT_EQ(ToEntries(list)[1], (std::pair<std::string, int32_t>{"Previous Cue", -4}));
    EXPECT_EQ(list.size(), 5u);
}

// A cue of the cue deck: relative targets by its place among the deck's rows, nothing of
// the script, and the edited cue's index field kept as it is.
TEST_F(TargetListsTest, DeckAdvanceTargetsByThePlaceInTheDeck)
{
    std::vector<std::unique_ptr<CMediaItem>> rows;
    CMainItemArray deck;
    for (int i = 0; i < 3; ++i) {
        rows.push_back(std::make_unique<CMediaItem>(CueTypeImage));
        rows.back()->Index = i;
        deck.Add(rows.back().get());
    }
    const Entries all{{"First Cue", -2}, {"Previous Cue", -4}, {"Next Cue", -3}, {"Last Cue", -5}};
    struct Case {
        int32_t index;
        Entries expected;
    } cases[] = {
        {0, {{"Next Cue", -3}, {"Last Cue", -5}}},
        {1, all},
        {2, {{"First Cue", -2}, {"Previous Cue", -4}}},
        {7, all},   // not a row's index: neither the first nor the last
    };
    for (const Case& c : cases) {
        CMediaItem copy(CueTypeImage);
        copy.Index = c.index;
        TargetConstraints list{{"left over", 99}};
        FillDeckAdvanceTargetConstraints(list, deck, copy);
        EXPECT_EQ(ToEntries(list), c.expected) << c.index;
        EXPECT_EQ(copy.Index, c.index);
    }
    // A page of a paged cue: "Next page" alone.
    CTextItem text;
    text.Slides.Add(CVerse(SlideVerse));
    text.Index = 1;
    text.CurrentPage = 0;
    TargetConstraints list;
    FillDeckAdvanceTargetConstraints(list, deck, text);
    EXPECT_EQ(ToEntries(list), (Entries{{"Next page", -3}}));
    text.CurrentPage = -1;
    FillDeckAdvanceTargetConstraints(list, deck, text);
    EXPECT_EQ(ToEntries(list), all);

    // A deck of one row offers nothing around it; an empty deck nothing at all.
    CMainItemArray one;
    one.Add(rows[1].get());
    CMediaItem copy(CueTypeImage);
    copy.Index = 1;
    FillDeckAdvanceTargetConstraints(list, one, copy);
    EXPECT_TRUE(list.empty());
    FillDeckAdvanceTargetConstraints(list, CMainItemArray(), copy);
    EXPECT_TRUE(list.empty());
}

TEST_F(TargetListsTest, EditingAPageOffersOnlyNextPage)
{
    Image(1, "a");
    CTextItem* text = Text(2, {0, 0, 0});
    text->CurrentPage = 1;
    TargetConstraints list{{"left over", 99}};
    FillAdvanceTargetConstraints(list, doc.Cues, text->Index, text);
    EXPECT_EQ(ToEntries(list), (Entries{{"Next page", -3}}));
}

TEST_F(TargetListsTest, SectionsGiveTheirChildrenAndCommentsInsideAreListed)
{
    Image(1, "a");
    Image(2, "b");
    Image(3, "c");
    CSectionItem* section = Section(4);
    Image(5, "x", section);
    Comment(6, section);
    Image(7, "z", section);
    Image(8, "after");
    EXPECT_EQ(CountTargetNumbers(doc.Cues, false), 8);
    EXPECT_EQ(CountTargetNumbers(doc.Cues, true), 5);

    TargetConstraints list;
    FillAdvanceTargetConstraints(list, doc.Cues, -1, nullptr);
    EXPECT_EQ(ToEntries(list), (Entries{{"1. a", 1},
                                        {"2. b", 2},
                                        {"3. c", 3},
                                        {"5. x", 5},
                                        {"6. note", 6},
                                        {"7. z", 7},
                                        {"8. after", 8}}));
}

TEST_F(TargetListsTest, SoundTargetsOfCuesAndPages)
{
    Image(1, "pic");
    Sound(17, "C:\\Music\\Worship\\Intro.mp3");
    Sound(18, "/srv/media/Outro.ogg");
    // A text cue with no soundtrack of its own; its third page has one.
    CTextItem* text = Text(30, {0, 0, 0});
    text->Slides[2].Soundtrack.SourceType = kSourceFile;
    text->Slides[2].Soundtrack.Path = "/srv/media/Bells.wav";

    TargetConstraints list;
    FillSoundTargetConstraints(list, doc.Cues, -1);
    EXPECT_EQ(ToEntries(list), (Entries{{"(All sounds)", 0},
                                        {"2. Intro.mp3", 18},
                                        {"3. Outro.ogg", 19},
                                        {"4.3. Bells.wav", 3 * 65536 + 31}}));

    // The edited cue is left out.
    FillSoundTargetConstraints(list, doc.Cues, 1);
    EXPECT_EQ(ToEntries(list)[1].first, "3. Outro.ogg");
}

TEST_F(TargetListsTest, SoundTargetsSkipOtherSourcesSectionsAndTooLargeNumbers)
{
    CMediaItem* none = Sound(5, "");
    none->Soundtrack.SourceType = kSourceNone;
    CMediaItem* live = Sound(6, "Line in");
    live->Soundtrack.SourceType = kSourceCapture;
    CSectionItem* section = Section(7);
    Sound(8, "/a/inside.mp3", section);
    // 65534 + 1 still fits the low 16 bits; 65535 + 1 would read as "every sound" of
    // page 1, and -1 + 1 as every sound.
    Sound(65534, "/a/last.mp3");
    Sound(65535, "/a/toolarge.mp3");
    Sound(-1, "/a/unnumbered.mp3");

    TargetConstraints list;
    FillSoundTargetConstraints(list, doc.Cues, -1);
    EXPECT_EQ(ToEntries(list),
              (Entries{{"(All sounds)", 0}, {"4. inside.mp3", 9}, {"5. last.mp3", 65535}}));

    // A section that is the edited cue is left out with its children.
    FillSoundTargetConstraints(list, doc.Cues, section->Index);
    EXPECT_EQ(list.size(), 2u);

    CMainScriptDoc empty;
    FillSoundTargetConstraints(list, empty.Cues, -1);
    EXPECT_EQ(ToEntries(list), (Entries{{"(All sounds)", 0}}));
}

TEST(TargetPageLabel, BySubValue)
{
    struct Case {
        uint8_t type;
        int32_t sub;
        int index;
        const char* label;
    };
    const Case cases[] = {
        {SlideVerse, 0, 2, "7.3"},
        {SlideBlank, 1, 4, "7.5"},    // a hidden blank page counts as a plain page
        {SlideVerse, 2, 4, "7.3.1"},
    };
    for (const Case& c : cases) {
        CVerse page(c.type);
        page.Sub = c.sub;
        EXPECT_EQ(SoundTargetPageLabel(7, c.index, page).ToStdString(), c.label) << c.index << "/" << c.sub;
    }
}

} // namespace
