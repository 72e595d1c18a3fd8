// The picture export on the display's toolkit: each picture in the format its extension
// names (JPEG for what the toolkit does not write, with ".jpg" added), and pictures that
// cannot be written named in one message at the end.
#include "ScriptViewFixture.h"

#include "frame/CueConversions.h"
#include "frame/gui/CueConversions.h"
#include "model/ItemFactory.h"

#include <filesystem>
#include <fstream>

using namespace scriptviewtest;

namespace {

std::string Magic(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    char bytes[4] = {};
    in.read(bytes, 4);
    return std::string(bytes, static_cast<size_t>(in.gcount()));
}

struct CueConversionsGuiTest : ScriptViewTest {
    void SetUp() override
    {
        ScriptViewTest::SetUp();
        folder = std::filesystem::temp_directory_path() / ("cuepictures-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        std::unique_ptr<CMainItem> cue = CreateItemByCueType(CueTypeImage, false);
        cue->UniqueNumber = 1;
        cue->Title = "Sunrise";
        image = cue.get();
        doc->Cues.Add(cue.release());
        doc->RenumberCues();
        Rebuild();
    }
    void TearDown() override
    {
        std::filesystem::remove_all(folder);
        ScriptViewTest::TearDown();
    }
    std::filesystem::path folder;
    CMainItem* image = nullptr;
};

TEST_F(CueConversionsGuiTest, PicturesTakeTheFormatOfTheirExtension)
{
    struct Case {
        const char* name;
        std::string magic;
    };
    for (const Case& c : {Case{"a.png", "\x89PNG"}, Case{"a.jpg", "\xFF\xD8\xFF"}, Case{"a.bmp", "BM"},
                          Case{"a.tif", "II*"}}) {
        const std::filesystem::path file = folder / c.name;
        ASSERT_TRUE(SaveEntryPicture(*image, 0, false, wxString(file.string()))) << c.name;
        EXPECT_EQ(Magic(file).substr(0, c.magic.size()), c.magic) << c.name;
    }
}

TEST_F(CueConversionsGuiTest, ExportToAnUnwritableFolderIsReportedOnce)
{
    CueConversionHooks saved = GetCueConversionHooks();
    std::vector<wxString> messages;
    GetCueConversionHooks().savePicture = &SaveEntryPicture;
    GetCueConversionHooks().showMessage = [&messages](const wxString& text) { messages.push_back(text); };
    GetCueConversionHooks().promptSaveImage = [this](wxString& path) {
        path = (folder / "gone" / "Easter.gif").string();
        return true;
    };
    CMainItemArray cues;
    cues.Add(image);
    EXPECT_FALSE(ExportCuesToPictures(cues));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].Find("001_Easter.gif.jpg"), wxNOT_FOUND) << messages[0];

    // Into the folder itself: a JPEG under the added ".jpg".
    messages.clear();
    GetCueConversionHooks().promptSaveImage = [this](wxString& path) {
        path = (folder / "Easter.gif").string();
        return true;
    };
    EXPECT_TRUE(ExportCuesToPictures(cues));
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(Magic(folder / "001_Easter.gif.jpg").substr(0, 3), "\xFF\xD8\xFF");
    cues.RemoveAll();
    GetCueConversionHooks() = saved;
}

} // namespace

// The Convert commands wait while the cue properties box is shown: it may hold edits of
// the cues they would replace or export.
TEST_F(CueConversionsGuiTest, ConvertCommandsWaitForTheCuePropertiesBox)
{
    CueConversionHooks saved = GetCueConversionHooks();
    Rows().SelectRow(0);
    bool boxShown = false;
    GetCueConversionHooks().cueBoxShown = [&boxShown] { return boxShown; };
    const auto enabled = [this] {
        wxUpdateUIEvent update(MapCommandId(39991));   // Export Cue to Graphic File
        view->ProcessEvent(update);
        return update.GetEnabled();
    };
    EXPECT_TRUE(enabled());
    boxShown = true;
    EXPECT_FALSE(enabled());
    GetCueConversionHooks() = saved;
}
