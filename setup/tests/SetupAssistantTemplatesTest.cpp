/*
 * Checks the conversion of old cue templates into files of the new version. The tests write
 * templates derived from the dictionary's document text into a temporary old folder, run
 * ConvertTemplates, then open the results as documents and look at the cue. They cover
 * transitions, inherited backgrounds, the search for moved pictures, files that are passed over,
 * and the templates folder reported through a global hook.
 */
#include "setup/SetupAssistantTemplates.h"

#include "library/CueDocumentDictionary.h"
#include "model/MediaItem.h"
#include "model/MediaLocation.h"
#include "model/ScriptDoc.h"
#include "setup/PreviousVersion.h"
#include "setup/SetupAssistantHooks.h"
#include "setup/tests/SetupTestSupport.h"
#include "testsupport/PathText.h"
#include "testsupport/TestEnvironment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// A lyric template as the previous version wrote it: one lyric cue, its own transition,
// two slides with backgrounds of their own (no source), and the given cue background.
std::string LyricTemplate(int transition, const std::string& backgroundPath)
{
    std::string text(kCueDocumentDictionary);
    // Matched together with the closing PlayOrder tag, so that an FGTransition element in another
    // place isn't taken for the cue's. A transition of 5 turns the match into
    // </PlayOrder><FGTransition>5</FGTransition>.
    const std::string cueTail = "</PlayOrder><FGTransition>1</FGTransition>";
    const size_t tail = text.find(cueTail);
    EXPECT_NE(tail, std::string::npos);
    text.replace(tail, cueTail.size(), "</PlayOrder><FGTransition>" + std::to_string(transition) + "</FGTransition>");
    if (!backgroundPath.empty()) {
        const std::string source = "<Background><SourceType>-1</SourceType>";
        // Each search starts at the previous match, so the edits stay behind the cue's transition.
        // A replacement leaves the position where it starts unchanged, so tail and background
        // remain usable after the text has changed length.
        const size_t background = text.find(source, tail);
        text.replace(background, source.size(), "<Background><SourceType>0</SourceType>");
        const size_t path = text.find("<Path/>", background);
        // 7 is the length of <Path/>, the empty element that gives way to one with the path.
        text.replace(path, 7, "<Path>" + backgroundPath + "</Path>");
    }
    return text;
}

// Gives nullptr when the document doesn't open, doesn't hold exactly one cue, or holds a cue that
// is no CMediaItem. The pointer comes from the document, so callers keep the document alive while
// they use it.
CMediaItem* OpenOne(CScriptDoc& document, const fs::path& path)
{
    if (!document.OnOpenDocument(PathText(path)) || document.Cues.GetSize() != 1)
        return nullptr;
    return dynamic_cast<CMediaItem*>(document.CueAt(0));
}

struct TemplatesFixture : ::testing::Test {
    fs::path root = testsupport::MakeTempDir("templates");
    fs::path oldFolder = root / "Templates3";
    fs::path newFolder = root / "Templates4";
    fs::path data = root / "MyCanta3";
    // Only the target folder is made here. The old folder comes into being with the first template
    // written, and the data folder exists only in the test that puts a picture there.
    void SetUp() override { fs::create_directories(newFolder); }
};

TEST_F(TemplatesFixture, ALyricTemplateGetsTransitionInheritedBackgroundsTitleAndName)
{
    setuptest::WriteFile(oldFolder / "Lyric - Default.cvt", LyricTemplate(0, ""));
    ConvertTemplates(PathText(oldFolder), PathText(newFolder), PathText(data), nullptr);
    const fs::path converted = newFolder / "Lyric - Default-V3.cvt";
    ASSERT_TRUE(fs::exists(converted));
    CScriptDoc document(true);
    CMediaItem* cue = OpenOne(document, converted);
    ASSERT_TRUE(cue);
    EXPECT_TRUE(cue->Title.EndsWith("-V3")) << cue->Title;
    // 0 becomes 1 with speed 100, whereas the 5 in the next test stays 5 with speed 0.
    EXPECT_EQ(cue->FGTransition, 1);
    EXPECT_EQ(cue->FGTransitionSpeed, 100);
    // Without this check a cue that lost its slides would pass the loop below unnoticed.
    ASSERT_GT(cue->Slides.GetSize(), 0);
    for (int i = 0; i < cue->Slides.GetSize(); ++i)
        EXPECT_EQ(cue->Slides[i].Background.SourceType, kSourceInheritCue) << i;
    // The old template is left as it was.
    std::ifstream old(oldFolder / "Lyric - Default.cvt", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(old), {}), LyricTemplate(0, ""));
}

TEST_F(TemplatesFixture, ATransitionOfItsOwnIsKept)
{
    setuptest::WriteFile(oldFolder / "Lyric - Fade.cvt", LyricTemplate(5, ""));
    ConvertTemplates(PathText(oldFolder), PathText(newFolder), PathText(data), nullptr);
    CScriptDoc document(true);
    CMediaItem* cue = OpenOne(document, newFolder / "Lyric - Fade-V3.cvt");
    ASSERT_TRUE(cue);
    EXPECT_EQ(cue->FGTransition, 5);
    EXPECT_EQ(cue->FGTransitionSpeed, 0);
}

// Of the old path only the file name sky.jpg occurs below the data folder, two levels down. The
// file holds plain text, so the match can't depend on its being a readable picture.
TEST_F(TemplatesFixture, AMissingPictureIsFoundByNameBelowTheOldDataFolder)
{
    setuptest::WriteFile(data / "Backgrounds" / "Blue" / "sky.jpg", "not really a picture");
    setuptest::WriteFile(oldFolder / "Lyric - Sky.cvt", LyricTemplate(1, "C:\\Gone\\Pictures\\sky.jpg"));
    ConvertTemplates(PathText(oldFolder), PathText(newFolder), PathText(data), nullptr);
    CScriptDoc document(true);
    CMediaItem* cue = OpenOne(document, newFolder / "Lyric - Sky-V3.cvt");
    ASSERT_TRUE(cue);
    EXPECT_EQ(cue->Background.Path, PathText(data / "Backgrounds" / "Blue" / "sky.jpg"));
}

TEST_F(TemplatesFixture, OtherCueTypesNoScriptsAndTypesNotConvertedArePassedOver)
{
    setuptest::WriteFile(oldFolder / "Comment - Note.cvt", LyricTemplate(1, ""));   // a lyric cue under another type's name
    setuptest::WriteFile(oldFolder / "Key - K.cvt", LyricTemplate(1, ""));
    setuptest::WriteFile(oldFolder / "Section - S.cvt", LyricTemplate(1, ""));
    setuptest::WriteFile(oldFolder / "Text - Broken.cvt", "no script at all");
    ConvertTemplates(PathText(oldFolder), PathText(newFolder), PathText(data), nullptr);
    EXPECT_TRUE(fs::is_empty(newFolder));
    // The single file is tried directly as well, to see the refusal in the return value and not
    // just in the empty folder.
    MissingMediaState folders;
    PrepareTemplateMediaSearch(folders, PathText(data), nullptr);
    EXPECT_FALSE(ConvertTemplateFile(0, folders, PathText(newFolder), PathText(oldFolder / "Comment - Note.cvt")));
    // Twelve types; 6, 10, 11, 12, 15 and 16 are absent from the list.
    EXPECT_EQ(ConvertedTemplateCueTypes(), (std::vector<int>{0, 1, 2, 3, 4, 5, 7, 8, 9, 13, 14, 17}));
}

TEST_F(TemplatesFixture, TheTemplatesFolderIsTheOldOneForEachTypeAndEndsOnTheNewOne)
{
    setuptest::WriteFile(oldFolder / "Lyric - Default.cvt", LyricTemplate(0, ""));
    // A copy to put back at the end, because the hook set below refers to the local folders and
    // must not outlive this test.
    const SetupAssistantHooks saved = GetSetupAssistantHooks();
    std::vector<wxString> folders;
    GetSetupAssistantHooks().setTemplatesFolder = [&](const wxString& folder) { folders.push_back(folder); };
    ConvertTemplates(PathText(oldFolder), PathText(newFolder), PathText(data), nullptr);
    // One call for each type and a final one: twelve types give 13 entries, the first twelve with
    // the old folder.
    ASSERT_EQ(folders.size(), ConvertedTemplateCueTypes().size() + 1);
    for (size_t i = 0; i + 1 < folders.size(); ++i)
        EXPECT_EQ(folders[i], PathText(oldFolder)) << i;
    EXPECT_EQ(folders.back(), PathText(newFolder));
    EXPECT_TRUE(fs::exists(newFolder / "Lyric - Default-V3.cvt"));
    // Without an old folder nothing is read, and the folder still ends on the new one.
    folders.clear();
    ConvertTemplates(PathText(root / "nowhere"), PathText(newFolder), PathText(data), nullptr);
    EXPECT_EQ(folders, std::vector<wxString>{PathText(newFolder)});
    GetSetupAssistantHooks() = saved;
}

} // namespace
