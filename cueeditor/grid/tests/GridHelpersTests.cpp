// The pick lists and multi-field edits of the cue editor's grids against the cases that
// matter: placements per medium, margin presets, font sizes, advance types, in and out
// points, page-indexed writes outside the slides.
#include "cueeditor/grid/GridHelpers.h"

#include "base/GlobalHelpers.h"
#include "editor/FormatRecords.h"
#include "model/KeyItem.h"
#include "model/LyricItem.h"
#include "model/MediaItem.h"
#include "model/MediaLocation.h"
#include "model/TextItem.h"
#include "platform/MessageBox.h"

#include <wx/file.h>
#include <wx/filename.h>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Flattens a list to its texts in order, so that one comparison covers entries, order and count.
std::vector<wxString> Texts(const ChoiceList& list)
{
    std::vector<wxString> texts;
    for (const ChoiceEntry& e : list.entries)
        texts.push_back(e.text);
    return texts;
}

// A current of -1 is turned into "(none)" before it could be used as an index.
wxString CurrentText(const ChoiceList& list)
{
    return list.current < 0 ? wxString("(none)") : list.entries[static_cast<size_t>(list.current)].text;
}

// Records message boxes instead of showing them, so code that warns can run unattended. Clearing
// before and after each test keeps the counts of one test out of the next; the test mode itself
// stays switched on.
class MessageBoxes : public ::testing::Test {
protected:
    void SetUp() override
    {
        MessageBoxTestMode::Enable(true);
        MessageBoxTestMode::Clear();
    }
    void TearDown() override { MessageBoxTestMode::Clear(); }
};

} // namespace

// A stored placement is a position in the list of its own cue type, so the same number means
// different things: 1 is "Full stretch" for an animation but "Custom" for a PDF. "Custom" closes
// each of these lists, and its value is therefore the entry count minus one, for example 7 for the
// eight entries of an image.
TEST(GridPlacementList, CurrentEntryAndEntriesPerMedium)
{
    struct Case {
        int cueType;
        int placement;
        std::vector<wxString> entries;
        wxString current;
        int32_t customValue;
    };
    const std::vector<Case> cases = {
        {CueTypeVideo, 4, {"Original size", "Double scale", "Full scale", "Full stretch", "Custom"}, "Custom", 4},
        {CueTypeImage, 0,
         {"Original size", "Double scale", "Full scale", "Full stretch", "Tile", "Transparent stretch",
          "Transparent tile", "Custom"},
         "Original size", 7},
        {CueTypeAnimation, 1, {"Full scale", "Full stretch", "Custom"}, "Full stretch", 2},
        {CueTypePDF, 1, {"Full scale", "Custom"}, "Custom", 1},
    };
    for (const Case& c : cases) {
        CMediaItem cue(c.cueType);
        cue.Foreground.LayoutType2 = c.placement;
        const ChoiceList list = PlacementList(&cue, PageKindForeground, true);
        EXPECT_EQ(Texts(list), c.entries) << "cue type " << c.cueType;
        EXPECT_EQ(CurrentText(list), c.current) << "cue type " << c.cueType;
        EXPECT_EQ(list.entries.back().value, c.customValue) << "cue type " << c.cueType;
    }
    // Without a cue the list is empty and nothing is dereferenced.
    EXPECT_TRUE(PlacementList(nullptr, PageKindForeground, true).entries.empty());
}

// Passing the text shown in the grid makes PlacementList more than a query: a matching text
// becomes current and is stored in the cue. "Tile" is the fifth entry for an image, so LayoutType2
// changes from 0 to 4.
TEST(GridPlacementList, ShownEntryWinsAndIsWrittenBack)
{
    CMediaItem cue(CueTypeImage);
    cue.Foreground.LayoutType2 = 0;
    const ChoiceList list = PlacementList(&cue, PageKindForeground, false, "Tile");
    EXPECT_EQ(CurrentText(list), "Tile");
    EXPECT_EQ(cue.Foreground.LayoutType2, 4);
    // A text no entry has: the stored value's entry.
    EXPECT_EQ(CurrentText(PlacementList(&cue, PageKindForeground, false, "nothing")), "Tile");
}

// Numbers beyond a type's list give an empty label: an animation has three entries, so 2 is
// "Custom" and 3 is nothing. The same goes for -1 and for 8 with an image, whose last entry is 7.
TEST(GridPlacementList, LabelsPerCueType)
{
    struct Case { int32_t value; int type; const char* label; };
    for (const Case& c : std::vector<Case>{{4, CueTypeVideo, "Custom"}, {0, CueTypeImage, "Original size"},
                                          {2, CueTypeAnimation, "Custom"}, {3, CueTypeAnimation, ""},
                                          {1, CueTypeWeb, "Custom"}, {-1, CueTypeImage, ""}, {8, CueTypeImage, ""},
                                          {7, CueTypeImage, "Custom"}})
        EXPECT_EQ(GetPlacementLabel(c.value, c.type), c.label) << c.value << " " << c.type;
}

// Presets scale with the page. For a width of 12000 twips the height is 12000 * 600 / 800 = 9000,
// and 450 and 4500 are a twentieth and a half of it. A false return tells the caller to leave the
// margins alone, as for "Custom" (3) or a number past the list (6).
TEST(GridMarginPresets, PresetsArithmeticAndRecognition)
{
    // 4:3: the page is 9000 twips high.
    EXPECT_EQ(MarginPageHeight(800, 600), 9000);
    MarginRect m;
    ASSERT_TRUE(PresetMargins(4, 9000, m));
    EXPECT_EQ(m, (MarginRect{1200, 1350, 1200, 4500}));
    ASSERT_TRUE(PresetMargins(0, 9000, m));
    EXPECT_EQ(m, (MarginRect{600, 450, 600, 450}));
    EXPECT_FALSE(PresetMargins(3, 9000, m)) << "Custom keeps the margins";
    EXPECT_FALSE(PresetMargins(6, 9000, m));
    // An unknown monitor size keeps the margins instead of dividing by zero.
    EXPECT_EQ(MarginPageHeight(0, 0), 0);
    // The height is 0 here, so no preset can be worked out and the call reports false.
    EXPECT_FALSE(PresetMargins(1, MarginPageHeight(0, 600), m));

    // The source is shared by the whole process, so it is taken out again further down; otherwise
    // later tests would see this 800 by 600 monitor.
    SetMarginMonitorSource([](int, int& w, int& h) { w = 800; h = 600; });
    CTextItem text;
    // The preset's name is recognised from the margins: applying preset 4 writes them, and the
    // list then compares them with the presets and finds "Upper third".
    ApplyMarginPreset(text, PageKindForeground, 4);
    const ChoiceList fg = PlacementList(&text, PageKindForeground, true);
    EXPECT_EQ(CurrentText(fg), "Upper third");
    EXPECT_EQ(fg.entries.size(), 6u);
    // The stage offers four entries where the foreground has six; "Upper third" is not among them.
    const ChoiceList stage = PlacementList(&text, PageKindStage, true);
    EXPECT_EQ(Texts(stage), (std::vector<wxString>{"Narrow margins", "Medium margins", "Wide margins", "Custom"}));
    SetMarginMonitorSource(nullptr);
    // Without a monitor nothing matches: Custom.
    EXPECT_EQ(FindMarginPreset(text, PageKindForeground), 3);
}

// Sizes are given in twips, 20 to the point. 250 is 12.5 points, which is not among the 32
// standard sizes, so it is inserted between 12 and 16 and the list grows to 33.
TEST(GridFontSizes, OddSizesAreInsertedInOrder)
{
    const ChoiceList odd = FontSizeList(250);
    ASSERT_EQ(odd.entries.size(), 33u);
    EXPECT_EQ(odd.entries[0].text, "12");
    EXPECT_EQ(odd.entries[1].text, "12.5");
    EXPECT_EQ(odd.entries[2].text, "16");
    EXPECT_EQ(odd.current, 1);
    // A size of 0 is taken as unknown: nothing is inserted and nothing is current.
    const ChoiceList none = FontSizeList(0);
    EXPECT_EQ(none.entries.size(), 32u);
    EXPECT_EQ(none.current, -1);
    // Sizes beyond either end extend the list: 200 twips become a first entry of 10, and 2400 a
    // last entry of 120 at position 32.
    const ChoiceList small = FontSizeList(200);
    EXPECT_EQ(small.entries.front().text, "10");
    const ChoiceList big = FontSizeList(2400);
    EXPECT_EQ(big.entries.back().text, "120");
    EXPECT_EQ(big.current, 32);
    EXPECT_EQ(FontSizeList(480).entries.size(), 32u) << "a standard size is not repeated";
    // Text without a number falls back to 12 points, which is 240 twips.
    EXPECT_EQ(PointsTextToTwips("abc"), 240);
    EXPECT_EQ(PointsTextToTwips("30"), 600);
}

// "End of action" is absent for an ordinary image cue. "Immediate" closes the full list and the
// basic one, which leaves out the advances that wait for a medium to end.
TEST(GridAdvanceTypes, EndOfActionOnlyForScriptControlAndImmediateLast)
{
    CMediaItem image(CueTypeImage);
    const ChoiceList list = AdvanceTypeList(&image);
    EXPECT_EQ(list.entries.front().text, "Manual");
    EXPECT_EQ(list.entries.back().text, "Immediate");
    EXPECT_EQ(list.IndexOfData(AdvanceEndOfAction), -1);
    // A missing cue gives an empty list, not a default one.
    EXPECT_TRUE(AdvanceTypeList(nullptr).entries.empty());
    image.Advance = AdvanceImmediate;
    EXPECT_EQ(CurrentText(AdvanceTypeList(&image)), "Immediate");
    EXPECT_EQ(Texts(BasicAdvanceTypeList(&image)), (std::vector<wxString>{"Manual", "Timed", "Immediate"}));
}

// The lists' texts are the program's, in its language: a Spanish user reads no English
// in the advance types, the margin presets, a key cue's background placements or the
// kinds of media (product names stay as they are).
TEST(GridTexts, ListsAndKindsReadInTheProgramsLanguage)
{
    // One row per language: the expected texts of the four lists in their order, and the scope
    // label of a stanza.
    struct Case {
        int language;
        std::vector<const char*> advance, margins, key, kinds;
        const char* stanza;
    };
    const Case cases[] = {
        {LANGUAGE_ENGLISH,
         {"Manual", "Timed", "End of FG", "End of BG", "End of ST", "Immediate"},
         {"Narrow margins", "Medium margins", "Wide margins", "Custom"},
         {"Full width", "Text width", "No background"},
         {"Text", "Graphic", "Video DVD", "Video Feed", "Sound file", "Power Point"},
         " Stanza:"},
        {LANGUAGE_SPANISH,
         {"Manual", "Temporizado", "Fin del primer plano", "Fin del fondo", "Fin de la pista de sonido", "Inmediato"},
         {"Márgenes estrechos", "Márgenes medios", "Márgenes anchos", "Personalizado"},
         {"Ancho completo", "Ancho del texto", "Sin fondo"},
         {"Texto", "Gráfico", "Vídeo DVD", "Señal de vídeo", "Archivo de sonido", "Power Point"},
         " Estrofa:"},
    };
    // The literals are UTF-8 and are converted explicitly, because the implicit conversion to
    // wxString follows the current locale and could spoil the accented letters.
    const auto utf8 = [](const std::vector<const char*>& texts) {
        std::vector<wxString> out;
        for (const char* text : texts)
            out.push_back(wxString::FromUTF8(text));
        return out;
    };
    CMediaItem video(CueTypeVideo);
    // Gives the video cue a foreground and a soundtrack with media in them, so the list offers the
    // advances at their end and its full six entries can be compared.
    video.Foreground.MediaTypeFlags = 8;
    video.Soundtrack.MediaTypeFlags = 16;
    CTextItem text;
    CKeyItem key;
    // A library song on its first stanza.
    CLyricItem song;
    // The song needs a slide that is current, or the label would name another scope than the
    // stanza.
    song.Slides.Add(CVerse(SlideText));
    song.CurrentPage = 0;
    for (const Case& c : cases) {
        // The call returns the language in effect. Stopping here avoids a row of misleading text
        // differences if the language could not be selected.
        ASSERT_EQ(SelectProgramLanguage(c.language), c.language);
        EXPECT_EQ(Texts(AdvanceTypeList(&video)), utf8(c.advance)) << c.language;
        EXPECT_EQ(Texts(PlacementList(&text, PageKindStage, true)), utf8(c.margins)) << c.language;
        EXPECT_EQ(Texts(PlacementList(&key, PageKindBackground, true)), utf8(c.key)) << c.language;
        const std::vector<wxString> kinds = {GetMediaCategoryName(CueTypeText, 0), GetMediaCategoryName(CueTypeImage, 0),
                                             GetMediaCategoryName(CueTypeVideo, 3), GetMediaCategoryName(CueTypeVideo, 2),
                                             GetMediaCategoryName(CueTypeSound, 0),
                                             GetMediaCategoryName(CueTypePowerPoint, 0)};
        EXPECT_EQ(kinds, utf8(c.kinds)) << c.language;
        EXPECT_EQ(GetPageScopeLabel(&song), wxString::FromUTF8(c.stanza)) << c.language;
    }
    // The language is global to the process, and the other tests compare English texts.
    SelectProgramLanguage(LANGUAGE_ENGLISH);
}

// An advance at the end of the foreground makes sense only when the foreground in effect can end.
// The test sets the media flags on the page and on the cue separately to show that the current
// page decides, and the cue's own record counts when CurrentPage is -1.
TEST(GridAdvanceTypes, EndOfFGFollowsTheCurrentPagesForeground)
{
    CMediaItem image(CueTypeImage);
    CVerse page;
    page.Foreground.MediaTypeFlags = 8;   // a video on the page
    image.Slides.Add(page);
    image.CurrentPage = 0;
    EXPECT_GE(AdvanceTypeList(&image).IndexOfData(AdvanceEndOfFG), 0);
    image.CurrentPage = -1;
    EXPECT_EQ(AdvanceTypeList(&image).IndexOfData(AdvanceEndOfFG), -1) << "the cue's own foreground is still";
    image.Foreground.MediaTypeFlags = 16;
    EXPECT_GE(AdvanceTypeList(&image).IndexOfData(AdvanceEndOfFG), 0);
    // The reverse of the first case: the cue's foreground can end but the page's cannot, and the
    // page wins.
    image.Slides[0].Foreground.MediaTypeFlags = 0;
    image.CurrentPage = 0;
    EXPECT_EQ(AdvanceTypeList(&image).IndexOfData(AdvanceEndOfFG), -1) << "the page's still foreground is current";
}

// The Advance Target list by where the cue in the box came from: the script's list
// without the cue itself, the cue deck's relative targets, or nothing.
TEST(GridAdvanceTargets, ListFollowsWhereTheCueCameFrom)
{
    // Owns the cues; script and deck hold plain pointers to them. The deck gets the first three of
    // the five.
    std::vector<std::unique_ptr<CMediaItem>> owned;
    CMainItemArray script, deck;
    for (int i = 0; i < 5; ++i) {
        owned.push_back(std::make_unique<CMediaItem>(CueTypeImage));
        CMediaItem& cue = *owned.back();
        cue.Index = i;
        cue.UniqueNumber = 10 + i;
        cue.CueNameType = 1;
        cue.Title = wxString::Format("cue%d", i + 1);
        script.Add(&cue);
        if (i < 3)
            deck.Add(&cue);
    }
    bool hasDeck = true;
    // The callback refers to local variables, so it has to be removed before the test ends.
    // Through hasDeck each case decides whether a deck is reported.
    SetCueDeckItemsSource([&](CMainItemArray& items) {
        for (CItem* item : deck)
            items.Add(item);
        return hasDeck;
    });
    const auto texts = [](const TargetConstraints& list) {
        std::vector<wxString> out;
        for (const TargetConstraint& entry : list)
            out.push_back(entry.text);
        return out;
    };
    using Texts = std::vector<wxString>;
    struct Case {
        int source;
        bool withScript;
        bool withDeck;
        int32_t index;
        Texts expected;
    } cases[] = {
        {ContentSourceScript, true, true, 2,
         {"First Cue", "Previous Cue", "Next Cue", "Last Cue", "1. cue1", "2. cue2", "4. cue4", "5. cue5"}},
        {ContentSourceScript, false, true, 2, {}},
        {ContentSourceCueDeck, true, true, 2, {"First Cue", "Previous Cue"}},
        {ContentSourceCueDeck, true, true, 7, {"First Cue", "Previous Cue", "Next Cue", "Last Cue"}},
        {ContentSourceCueDeck, true, false, 2, {}},
        {-1, true, true, 2, {}},
        {5, true, true, 2, {}},
    };
    // The copy shares only its Index with a cue of the script, so position decides what is left
    // out: Index 2 drops "3. cue3". In the deck of three, Index 2 is the last place, so there is
    // neither a next nor a last cue to offer, while Index 7 lies outside the deck and gets the
    // four relative targets.
    for (const Case& c : cases) {
        CMediaItem copy(CueTypeImage);
        copy.Index = c.index;
        hasDeck = c.withDeck;
        // Starts with an old entry: the cases that expect nothing prove that the list is emptied
        // even when there is nothing to fill in.
        TargetConstraints list{{"left over", 99}};
        FillAdvanceTargetList(list, c.source, c.withScript ? &script : nullptr, &copy);
        EXPECT_EQ(texts(list), c.expected) << c.source << " " << c.index;
        EXPECT_EQ(copy.Index, c.index) << "the copy keeps its place";
    }
    // The deck is still reported here, since the last case left hasDeck true; the list is empty
    // because the cue is null.
    CMediaItem copy(CueTypeImage);
    TargetConstraints list;
    FillAdvanceTargetList(list, ContentSourceCueDeck, &script, nullptr);
    EXPECT_TRUE(list.empty()) << "no cue";
    SetCueDeckItemsSource(nullptr);
    FillAdvanceTargetList(list, ContentSourceCueDeck, &script, &copy);
    EXPECT_TRUE(list.empty()) << "no deck";
}

// The flag tells which point to correct: false moves the out point, true the in point. A true
// result means that something was changed. Equal points already count as wrong, so 5000 and 5000
// need a correction.
TEST_F(MessageBoxes, InAndOutFramesAreCorrected)
{
    CMediaData data(kLayerForeground);
    data.PlayFrom = 5000;
    data.PlayTo = 5000;
    // With this duration the expected gap is 10, giving 5010; with 60000 further down it is 1000.
    data.Duration = 800;
    EXPECT_TRUE(CheckInOutFrames(data, false));
    EXPECT_EQ(data.PlayFrom, 5000);
    EXPECT_EQ(data.PlayTo, 5010);
    ASSERT_EQ(MessageBoxTestMode::Shown().size(), 1u);
    EXPECT_EQ(MessageBoxTestMode::Shown()[0].text, "Out Frame value should be greater than In Frame value.");
    // An in point of 9000 lies past the out point of 5010 and is set to 5010 - 1000 = 4010.
    data.PlayFrom = 9000;
    data.Duration = 60000;
    EXPECT_TRUE(CheckInOutFrames(data, true));
    EXPECT_EQ(data.PlayFrom, 4010);
    // The pair is in order by now, so a second check changes nothing.
    EXPECT_FALSE(CheckInOutFrames(data, true));
}

// Two kinds of index are tried. A page passed as an argument that does not exist is ignored,
// whether past the slides or negative. CurrentPage is read differently: -1 addresses the slides as
// a whole, and a number past them falls back to the cue's records.
TEST(GridPageEdits, PageIndexesOutsideTheSlidesDoNothing)
{
    CMediaItem cue(CueTypeImage);
    cue.Slides.Add(CVerse());
    cue.Slides.Add(CVerse());
    SetPagePlayOnceForAdvance(cue, AdvanceEndOfBG, 5);
    SetPagePlayOnceForAdvance(cue, AdvanceEndOfBG, -2);
    EXPECT_EQ(cue.Slides[0].Background.PlayTimes, 0);
    // An advance at the end of the background needs a background that ends. PlayTimes 0 would
    // loop, so it is set to 1.
    SetPagePlayOnceForAdvance(cue, AdvanceEndOfBG, 1);
    EXPECT_EQ(cue.Slides[1].Background.PlayTimes, 1);

    // With no current page the advance goes to both slides, along with the cue's AdvanceTime of
    // 7000, and their soundtracks are set to play once.
    cue.CurrentPage = -1;
    cue.AdvanceTime = 7000;
    SetAdvanceTypeForPages(cue, AdvanceEndOfST);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(cue.Slides[i].Advance, AdvanceEndOfST);
        EXPECT_EQ(cue.Slides[i].AdvanceTime, 7000);
        EXPECT_EQ(cue.Slides[i].Soundtrack.PlayTimes, 1);
    }
    // A page past the slides writes the cue's own records.
    cue.CurrentPage = 9;
    SetAdvanceTypeForPages(cue, AdvanceEndOfBG);
    EXPECT_EQ(cue.Background.PlayTimes, 1);
}

TEST_F(MessageBoxes, AFormatChangeReadsATextFileAgainAndLaysOutAnyOtherTextAnew)
{
    const wxString folder = wxFileName::CreateTempFileName("rr-text");
    // CreateTempFileName also creates a file of that name; it has to go before a folder can take
    // its place.
    wxRemoveFile(folder);
    ASSERT_TRUE(wxFileName::Mkdir(folder));
    const wxString txt = folder + "/hymn.TXT";
    {
        // The enclosing block closes the file, so its text is on disk before the cue reads it.
        wxFile file(txt, wxFile::write);
        file.Write(wxString("from the file"));
    }
    struct Case { int32_t source; wxString path; bool readAgain; };
    // Reading again needs both a file source and a text file. The extension is in capitals to show
    // that its case does not matter, and the .htm case shows that a file source alone is not
    // enough.
    for (const Case& c : {Case{kSourceEmbeddedText, "", false}, Case{kSourceFile, folder + "/hymn.htm", false},
                          Case{kSourceFile, txt, true}}) {
        CTextItem cue;
        cue.Foreground.SourceType = c.source;
        cue.Foreground.Path = c.path;
        CVerse page(SlideText);
        page.Text = "typed text";
        cue.Slides.Add(page);
        cue.CurrentPage = 0;
        // Zero marks a layout that has not been made, so a value other than 0 afterwards proves
        // that the text was laid out anew.
        cue.TextData.SizeScreenX = 0;
        EXPECT_TRUE(RepaginateTextCue(cue, 0x200)) << c.path;
        ASSERT_GT(cue.GetPageCount(), 0) << c.path;
        // The page began with "typed text"; only a cue read again from the .TXT file can contain
        // the file's words.
        EXPECT_EQ(cue.Slides[0].GetPageText().Contains("from the file"), c.readAgain) << c.path;
        if (!c.readAgain) {
            EXPECT_NE(cue.TextData.SizeScreenX, 0) << c.path << ": laid out for the present screen";
        }
    }
    // Rmdir removes empty folders only, so the file goes first.
    wxRemoveFile(txt);
    wxFileName::Rmdir(folder);
}

// Addresses are compared, not values: the lookups return references to the record in use, and an
// edit through a wrong one would change another page or the cue.
TEST(GridLookups, CurrentBackgroundAndAdvanceFollowThePage)
{
    CMediaItem cue(CueTypeImage);
    // Advance and background are resolved apart from each other: this slide has its own advance
    // but takes its background from the cue.
    CVerse own;
    own.Advance = AdvanceTimed;
    own.Background.SourceType = kSourceInheritCue;
    cue.Slides.Add(own);
    cue.CurrentPage = -1;
    EXPECT_EQ(&GetCurrentAdvance(cue), static_cast<CMDAdvance*>(&cue));
    EXPECT_EQ(&GetCurrentBGMediaData(cue), &static_cast<CMediaData&>(cue.Background));
    cue.CurrentPage = 0;
    EXPECT_EQ(GetCurrentAdvance(cue).Advance, AdvanceTimed) << "the slide keeps its own advance";
    EXPECT_EQ(&GetCurrentBGMediaData(cue), &static_cast<CMediaData&>(cue.Background)) << "inherits the cue's";
    // Index 3 is past the single slide, so the cue's own advance applies.
    cue.CurrentPage = 3;
    EXPECT_EQ(&GetCurrentAdvance(cue), static_cast<CMDAdvance*>(&cue));

    // A slide inheriting from its stanza takes the stanza start's background.
    CMediaItem song(CueTypeImage);
    CVerse start;
    // Sub 1 is the first slide of a stanza and higher numbers continue it. The lookup goes back
    // from the current slide to that start.
    start.Sub = 1;
    CVerse later;
    later.Sub = 2;
    later.Background.SourceType = kSourceInheritStanza;
    song.Slides.Add(later);
    song.CurrentPage = 0;
    // The continuing slide stands alone here, so the search finds no start and ends at the cue's
    // background.
    EXPECT_EQ(&GetCurrentBGMediaData(song), &static_cast<CMediaData&>(song.Background)) << "no stanza start before";
    // Now the start comes first. The expected record is the element inside Slides, not the local
    // variable it was added from.
    song.Slides.RemoveAll();
    song.Slides.Add(start);
    song.Slides.Add(later);
    song.CurrentPage = 1;
    EXPECT_EQ(&GetCurrentBGMediaData(song), &static_cast<CMediaData&>(song.Slides[0].Background));

    MissingMediaState search;
    EXPECT_FALSE(SearchListHasChanges(search)) << "a search that replaced nothing";
    search.soundtrackChanged = true;
    EXPECT_TRUE(SearchListHasChanges(search));
}

// The scope follows CurrentPage: -1 is the cue and 0 its first page, which the label then names.
TEST(GridScopeAndNames, ScopeLabelsEffectsAndCategoryNames)
{
    CMediaItem image(CueTypeImage);
    image.CurrentPage = -1;
    EXPECT_EQ(GetCurrentPageScope(&image), -1);
    EXPECT_EQ(GetPageScopeLabel(&image), "Cue");
    image.Slides.Add(CVerse());
    image.CurrentPage = 0;
    EXPECT_EQ(GetCurrentPageScope(&image), 0);
    EXPECT_EQ(GetPageScopeLabel(&image), "Page");

    ToggleTextEffect(33133, &image);
    EXPECT_EQ(image.TextData.Effect.TextEffectType, 0x02);
    // With 0x20 set, the same command switches the effect off rather than adding 0x02, so both
    // values count as this effect being on.
    image.TextData.Effect.TextEffectType = 0x20;
    ToggleTextEffect(33133, &image);
    EXPECT_EQ(image.TextData.Effect.TextEffectType, 0);
    // Two calls in a row lead back to no effect.
    ToggleTextEffect(33135, &image);
    ToggleTextEffect(33135, &image);
    EXPECT_EQ(image.TextData.Effect.TextEffectType, 0);

    EXPECT_EQ(GetMediaCategoryName(CueTypeVideo, 3), "Video DVD");
    EXPECT_EQ(GetMediaCategoryName(CueTypeVideo, 2), "Video Feed");
    // A source that does not fit the cue type gives an empty name, as does the unknown cue type 99
    // below.
    EXPECT_EQ(GetMediaCategoryName(CueTypeSound, 1), "");
    EXPECT_EQ(GetMediaCategoryName(CueTypeKey, 0), "Notik");
    EXPECT_EQ(GetMediaCategoryName(99, 0), "");
}

// Sizes typed into a grid: the integer a text begins with for the twips of a size, the
// decimal number it begins with for the character format.
TEST(GridCharFormat, SizeTextsAreReadFromTheirLeadingNumber)
{
    // The two readers differ on fractions: "14.5" is 14 * 20 = 280 twips for one and 14.5 * 20 =
    // 290 for the other. "0.5" is 0 as an integer and falls back to 240, but gives 10 as a
    // decimal. Zero, negative and unreadable sizes become 240, and "5000" is held at 32760 instead
    // of reaching 100000.
    struct Case {
        const char* text;
        int32_t twips;
        int32_t charFormatHeight;
    } cases[] = {
        {"14", 280, 280},    {"14.5", 280, 290}, {"14 pt", 280, 280}, {"14pt", 280, 280},
        {"  12.5", 240, 250}, {"+16", 320, 320},  {"0", 240, 240},     {"0.5", 240, 10},
        {"-5", 240, 240},    {"pt", 240, 240},   {"", 240, 240},      {"nan", 240, 240},
        {"5000", 32760, 32760},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PointsTextToTwips(c.text), c.twips) << c.text;
        // A new record for each text, so a height left by the previous case cannot hide a failure.
        CHARFORMAT2W format;
        SetCharFormatSizeFromText(c.text, format);
        EXPECT_EQ(format.yHeight, c.charFormatHeight) << c.text;
    }
}

TEST(GridCharFormat, GridValuesIntoTheCharacterFormat)
{
    CHARFORMAT2W format;
    SetCharFormatSizeFromText("12.5", format);
    EXPECT_EQ(format.yHeight, 250);
    EXPECT_TRUE(format.dwMask & CFM_SIZE);
    // The record already holds 250, so 240 shows that "0" sets the default and does not merely
    // leave the old size.
    SetCharFormatSizeFromText("0", format);
    EXPECT_EQ(format.yHeight, 240);
    SetCharFormatBold(true, format);
    SetCharFormatUnderline(true, format);
    // Setting the underline must leave the bold bit alone.
    EXPECT_EQ(format.dwEffects & (CFE_BOLD | CFE_UNDERLINE), CFE_BOLD | CFE_UNDERLINE);
    EXPECT_EQ(format.bUnderlineType, CFU_UNDERLINE);
    SetCharFormatUnderline(false, format);
    EXPECT_EQ(format.dwEffects & CFE_UNDERLINE, 0u);
    EXPECT_EQ(format.bUnderlineType, CFU_UNDERLINENONE);
    // The mask bit stays set after switching off: it says that "not underlined" is a definite
    // value. CFE_UNDERLINE and CFM_UNDERLINE are the same bit.
    EXPECT_TRUE(format.dwMask & CFE_UNDERLINE);
    CHARFORMAT2W unsized;
    // The height is filled in but CFM_SIZE is not set, so the 250 does not count as a size.
    unsized.yHeight = 250;
    EXPECT_EQ(FontSizeListFromCharFormat(unsized).current, -1) << "no size bit: nothing current";
}
