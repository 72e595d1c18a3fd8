// The missing-media rules without windows: the notice's prompt, the usage text, the
// search's questions and what their answers do, and the template delete.
#include "base/GlobalHelpers.h"
#include "media/MediaData.h"
#include "model/CueTemplates.h"
#include "model/ItemFactory.h"
#include "model/LyricItem.h"
#include "model/MediaItem.h"
#include "model/MediaLocation.h"
#include "model/MissingMedia.h"
#include "testsupport/TestEnvironment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// Makes the parent folders too, so a test can name a nested path in one call. The content only has
// to exist, since the tests compare paths and never open the file as a picture or sound.
void Touch(const fs::path& path)
{
    // An ofstream makes no folders; without this step the open would fail silently and the file
    // would be missing.
    fs::create_directories(path.parent_path());
    std::ofstream(path) << "x";
}

// Paths are compared as exact text in these tests, so expected values and inputs go through this
// one conversion.
wxString W(const fs::path& path)
{
    return wxString::FromUTF8(path.string());
}

// Builds a picture cue whose foreground is the given path. The file need not exist; most callers
// pass a path that was never created, which is what makes the cue's media missing.
std::unique_ptr<CMediaItem> PictureCue(const wxString& path)
{
    std::unique_ptr<CMainItem> cue = CreateItemByCueType(CueTypeImage, false);
    // The factory returns the base type, so ownership passes through a raw pointer to reach the
    // derived one. The cast is unchecked and relies on CueTypeImage producing a CMediaItem.
    auto* media = static_cast<CMediaItem*>(cue.release());
    media->Foreground.ApplySource(media, path, kSourceFile, kLayerForeground);
    return std::unique_ptr<CMediaItem>(media);
}

// The hooks live in one shared object, and the tests install lambdas that capture their locals by
// reference. Resetting after each test keeps a later search from calling a lambda whose locals are
// gone.
class MissingMedia : public ::testing::Test {
protected:
    void TearDown() override { GetMissingMediaHooks() = MissingMediaHooks{}; }
};

} // namespace

// Both string ids are passed in each row and the function picks one by the count. The verbs follow
// as well: 1 gives "is" and "uses", while 2 and 3 give "are" and "use".
TEST_F(MissingMedia, PromptTakesTheNounOfTheCount)
{
    const struct {
        int count;
        unsigned singular, plural;
        const char* expected;
    } cases[] = {
        {1, 51776, 51937, "There is 1 cue in\n\nS.cvk\n\nthat uses media files that could not be found in their "
                          "original locations."},
        {3, 51776, 51937, "There are 3 cues in\n\nS.cvk\n\nthat use media files that could not be found in their "
                          "original locations."},
        {1, 51777, 51939, "There is 1 song in\n\nS.cvk\n\nthat uses media files that could not be found in their "
                          "original locations."},
        {2, 51777, 51939, "There are 2 songs in\n\nS.cvk\n\nthat use media files that could not be found in their "
                          "original locations."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FormatMissingMediaPrompt(c.count, c.singular, c.plural, "S.cvk"), wxString::FromUTF8(c.expected))
            << c.count;
}

// Walks the place kinds 0 to 11 with the three layers. Kind 0 names the cue by number, and kind 10
// ends with the template's name where the others end with the title.
TEST_F(MissingMedia, UsageTextNamesLayerPlaceAndCue)
{
    auto cue = PictureCue("/gone/a.jpg");
    cue->Title = "Welcome";
    cue->CueNameType = 1;
    // Index counts from zero and the text from one, so 3 appears as "cue 4" in the first row.
    cue->Index = 3;
    cue->Template = "Plain";
    const struct {
        int layer, kind;
        const char* expected;
    } cases[] = {
        {0, 0, "(used as Background in cue 4, Welcome)"},
        {1, 1, "(used as Foreground in Cue Deck cue, Welcome)"},
        {2, 2, "(used as Soundtrack in Voviv Player 1, Welcome)"},
        {0, 3, "(used as Background in Voviv Player 2, Welcome)"},
        {0, 4, "(used as Background in Logo button, Welcome)"},
        {0, 5, "(used as Background in Black button, Welcome)"},
        {0, 6, "(used as Background in Color Bars button, Welcome)"},
        {0, 7, "(used as Background in Text, Welcome)"},
        {0, 8, "(used as Background in Bibles, Welcome)"},
        {0, 9, "(used as Background in Songs, Welcome)"},
        {0, 10, nullptr},   // "<cue type> Templates, Plain"
        {0, 11, "(used as Background in Song Library, Welcome)"},
    };
    for (const auto& c : cases) {
        // The row without a literal builds its text here, because the type name comes from
        // GetCueTypeName and should not be repeated in the table.
        const wxString expected = c.expected ? wxString(c.expected)
                                             : "(used as Background in " + GetCueTypeName(CueTypeImage) +
                                                   " Templates, Plain)";
        EXPECT_EQ(MissingMediaUsageText(c.layer, c.kind, *cue), expected) << c.kind;
    }

    // A song names its title and author; a cue with pages its current page, where a
    // database cue leaves out the blank pages that continue a stanza.
    CLyricItem song;
    song.SongTitle = "Amazing Grace";
    song.Author = "John Newton";
    // Of three pages, page 0 is the blank one that a database cue leaves out. CurrentPage 2 is the
    // third page, so it reads "page 3" when every page counts and "page 2" when the blank is
    // dropped.
    song.Slides.SetSize(3);
    song.Slides[0].SlideType = SlideBlank;
    song.Slides[0].Sub = 1;
    song.CurrentPage = 2;
    ASSERT_TRUE(song.HasSubItems());
    const wxString page = song.IsDBItem() ? ", page 2" : ", page 3";
    EXPECT_EQ(MissingMediaDescription(11, song), "Amazing Grace, John Newton" + page);
    // With -1 no page is current, so the page part disappears and only title and author remain.
    song.CurrentPage = -1;
    EXPECT_EQ(MissingMediaDescription(11, song), "Amazing Grace, John Newton");
}

// The caption depends on the place and on the language passed in, not on a global setting.
TEST_F(MissingMedia, CancelButtonSaysSkipOnlyForTemplates)
{
    EXPECT_EQ(MissingMediaCancelCaption(kMissingPlaceTemplates, LANGUAGE_ENGLISH), "Sk&ip");
    EXPECT_EQ(MissingMediaCancelCaption(kMissingPlaceScript, LANGUAGE_ENGLISH), "&Disable Cue");
    // The expected text is itself loaded from the resources, so these two lines check which string
    // is chosen and not its wording.
    EXPECT_EQ(MissingMediaCancelCaption(kMissingPlaceTemplates, LANGUAGE_SPANISH), LoadResString(759));
    EXPECT_EQ(MissingMediaCancelCaption(kMissingPlaceSongLibrary, LANGUAGE_SPANISH), LoadResString(50218));
}

// Two cues whose files moved to the same new folder: the first is offered, the user
// replaces it and stops the prompting, the second is replaced without a question.
TEST_F(MissingMedia, PromptingOffReplacesTheNextFileSilently)
{
    // Only the files under "new" are created. The cues point into "old", which never exists, so
    // both count as missing.
    const fs::path root = testsupport::MakeTempDir("prompt");
    Touch(root / "new/a.jpg");
    Touch(root / "new/b.jpg");
    MissingMediaState state;
    state.ask = true;
    AddSearchFolder(state.searchFolders, W(root / "new"));
    std::vector<wxString> offered;
    // Stands in for the dialog. It receives the file the search found, records it, and answers as
    // a user who accepts it.
    GetMissingMediaHooks().askForFile = [&](MissingMediaState& s, CMediaItem& cue, int layer, const wxString& found) {
        offered.push_back(found);
        // The path being replaced is read from the layer before it changes. The final true asks
        // for no more prompting and is what clears state.ask.
        AcceptMissingMediaReplacement(s, cue, layer, MissingMediaLayerData(cue, layer).Path, found, true);
        return static_cast<int>(kMissingFileReplaced);
    };
    auto first = PictureCue(W(root / "old/a.jpg"));
    auto second = PictureCue(W(root / "old/b.jpg"));
    // One search and one state serve both cues: the second replacement depends on the ask flag
    // that the first answer cleared.
    CMissingMediaSearch search(state);
    first->FindMissingMedia(search);
    EXPECT_EQ(first->Foreground.Path, W(root / "new/a.jpg"));
    EXPECT_FALSE(state.ask);
    second->FindMissingMedia(search);
    EXPECT_EQ(second->Foreground.Path, W(root / "new/b.jpg"));
    // Stops the test on a wrong count, since the next line indexes the first entry.
    ASSERT_EQ(offered.size(), 1u);
    EXPECT_EQ(offered[0], W(root / "new/a.jpg"));
}

// Runs the three answers that replace nothing and checks what each one leaves in the state, in the
// cue and in the order of questions.
TEST_F(MissingMedia, AnswersOfTheFileQuestion)
{
    const fs::path root = testsupport::MakeTempDir("answers");
    const wxString missing = W(root / "old/x.jpg");
    const struct {
        int result;
        bool cancelled, templateDeleted;
    } cases[] = {
        {kMissingFileSkipped, false, false},
        {kMissingFileSearchCancelled, true, false},
        {kMissingFileTemplateDeleted, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.result);
        // A new state for each answer, so that a cancelled or templateDeleted flag set by one case
        // cannot show up in the next.
        MissingMediaState state;
        std::vector<int> asked;
        GetMissingMediaHooks().askForFile = [&](MissingMediaState&, CMediaItem& work, int layer, const wxString& found) {
            asked.push_back(layer);
            EXPECT_TRUE(found.empty());   // nothing found: the "Missing Media File" question
            work.SetContent(W(root / "tried.jpg"), kSourceFile);   // a try on the copy
            return c.result;
        };
        auto cue = PictureCue(missing);
        // A second missing file on another layer shows whether the search goes on. After a skip
        // the hook is asked for foreground, then background; after the other answers, for the
        // foreground alone.
        cue->Background.ApplySource(cue.get(), W(root / "old/back.jpg"), kSourceFile, kLayerBackground);
        CMissingMediaSearch search(state);
        cue->FindMissingMedia(search);
        EXPECT_EQ(cue->Foreground.Path, missing);   // only a replacement reaches the cue
        EXPECT_EQ(state.cancelled, c.cancelled);
        EXPECT_EQ(state.templateDeleted, c.templateDeleted);
        // Only a skip goes on to the background.
        const std::vector<int> layers = c.result == kMissingFileSkipped ? std::vector<int>{kLayerForeground, kLayerBackground}
                                                                         : std::vector<int>{kLayerForeground};
        EXPECT_EQ(asked, layers);
    }
}

// A sound cue's file is asked for, and replaced, as its soundtrack.
TEST_F(MissingMedia, ASoundCuesFileIsItsSoundtrack)
{
    const fs::path root = testsupport::MakeTempDir("sound");
    Touch(root / "new/hymn.mp3");
    // With asking on, the hook accepts the file that was found; with asking off, the search
    // replaces it alone. The path must end up the same in both passes, but the hook may run only
    // in the first.
    for (const bool ask : {true, false}) {
        SCOPED_TRACE(ask);
        MissingMediaState state;
        state.ask = ask;
        AddSearchFolder(state.searchFolders, W(root / "new"));
        std::vector<int> layers;
        std::vector<wxString> usage;
        GetMissingMediaHooks().askForFile = [&](MissingMediaState& s, CMediaItem& work, int layer, const wxString& found) {
            layers.push_back(layer);
            usage.push_back(MissingMediaUsageText(layer, s.SearchKinds, work));
            // While the question is open the layer still holds the old path, so the found file is
            // only an offer until it is accepted.
            EXPECT_EQ(MissingMediaLayerData(work, layer).Path, W(root / "old/hymn.mp3"));
            AcceptMissingMediaReplacement(s, work, layer, MissingMediaLayerData(work, layer).Path, found, false);
            return static_cast<int>(kMissingFileReplaced);
        };
        // The raw pointer is kept beside the owner because ApplySource takes the cue itself as an
        // argument.
        auto* sound = static_cast<CMediaItem*>(CreateItemByCueType(CueTypeSound, false).release());
        std::unique_ptr<CMediaItem> cue(sound);
        cue->Soundtrack.ApplySource(sound, W(root / "old/hymn.mp3"), kSourceFile, kLayerSoundtrack);
        CMissingMediaSearch search(state);
        cue->FindMissingMedia(search);
        EXPECT_EQ(cue->Soundtrack.Path, W(root / "new/hymn.mp3"));
        EXPECT_EQ(layers, ask ? std::vector<int>{kLayerSoundtrack} : std::vector<int>{});
        if (ask) {
            ASSERT_EQ(usage.size(), 1u);
            // Only the start is compared, because the test sets neither the cue's index nor its
            // title.
            EXPECT_TRUE(usage[0].StartsWith("(used as Soundtrack in cue ")) << usage[0];
        }
    }
}

// A path that already has a replacement keeps it in the map, even when a different file is
// accepted for one cue. Here the map stays on "one/a.jpg" while the cue itself takes "two/a.jpg".
TEST_F(MissingMedia, MappedPathIsNotRemapped)
{
    const fs::path root = testsupport::MakeTempDir("mapped");
    Touch(root / "one/a.jpg");
    Touch(root / "two/a.jpg");
    MissingMediaState state;
    const wxString missing = W(root / "old/a.jpg");
    state.replacements[missing] = W(root / "one/a.jpg");
    auto cue = PictureCue(missing);
    AcceptMissingMediaReplacement(state, *cue, kLayerForeground, missing, W(root / "two/a.jpg"), false);
    EXPECT_EQ(state.replacements[missing], W(root / "one/a.jpg"));
    EXPECT_EQ(cue->Foreground.Path, W(root / "two/a.jpg"));
    EXPECT_TRUE(state.changed);
    // The foreground was replaced, so the general changed flag is set and the soundtrack's stays
    // clear.
    EXPECT_FALSE(state.soundtrackChanged);
    // Accepting a file also adds its folder to the search folders, stored with a trailing slash.
    EXPECT_EQ(state.searchFolders, std::vector<wxString>{W(root / "two") + "/"});

    // Met again later, the path takes the first answer without a question.
    GetMissingMediaHooks().askForFile = [](MissingMediaState&, CMediaItem&, int, const wxString&) {
        ADD_FAILURE() << "asked again";
        return static_cast<int>(kMissingFileSkipped);
    };
    auto again = PictureCue(missing);
    CMissingMediaSearch search(state);
    again->FindMissingMedia(search);
    // The map wins over the search folders: "two" is now among them and holds an a.jpg, yet the
    // cue gets the file from "one".
    EXPECT_EQ(again->Foreground.Path, W(root / "one/a.jpg"));
}

// The file to delete is worked out from the cue's type and template name. Names with separators,
// "..", and the empty name must be refused, and only the existing "Plain" is deleted.
TEST_F(MissingMedia, TemplateDeleteStaysInTheTemplateFolder)
{
    const fs::path root = testsupport::MakeTempDir("templates");
    // Spells out the file name the delete must arrive at: type name, " - ", template name and the
    // .cvt ending.
    const fs::path plain = root / "Templates" / (GetTemplateTypeName(CueTypeImage) + " - Plain.cvt").utf8_string();
    Touch(plain);
    Touch(root / "outside.cvt");
    CCueTemplateStore& store = TheCueTemplates();
    CueTemplateEnvironment env;
    // Captures root by reference, so the environment must be taken out of the shared store before
    // this test returns; the last line does that.
    env.templatesFolder = [&] { return W(root / "Templates") + "/"; };
    store.SetEnvironment(env);

    auto templ = PictureCue("/gone/a.jpg");
    const struct {
        const char* name;
        bool deleted;
    } cases[] = {
        {"../../outside", false}, {"..", false}, {"sub/x", false}, {"a\\b", false}, {"", false},
        {"Missing", false},   // no such file: the reason is the system's
        {"Plain", true},
    };
    for (const auto& c : cases) {
        templ->Template = c.name;
        wxString reason;
        EXPECT_EQ(DeleteCueTemplateFile(*templ, reason), c.deleted) << c.name;
        // The reason is empty exactly when the delete succeeded. It is declared inside the loop,
        // so text from an earlier refusal cannot satisfy a later case.
        EXPECT_EQ(reason.empty(), c.deleted) << c.name;
    }
    EXPECT_TRUE(fs::exists(root / "outside.cvt"));
    EXPECT_FALSE(fs::exists(plain));
    store.SetEnvironment({});
}
