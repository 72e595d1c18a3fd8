// A script that cannot be opened leaves the one in front of the user as it was: a
// damaged file, one past the reader's budget, a folder. The program says why, once.
#include "ScriptViewFixture.h"

#include "platform/MessageBox.h"
#include "testsupport/TestEnvironment.h"

#include <filesystem>
#include <fstream>

namespace scriptviewtest {
namespace {

namespace fs = std::filesystem;

TEST_F(ScriptViewTest, AScriptThatCannotBeOpenedLeavesTheOpenOneAsItWas)
{
    Lyric(1);
    Lyric(2);
    Rebuild();
    doc->Modify(false);
    const wxString title = doc->GetTitle();
    const std::string folder = testsupport::MakeTempDir("open-failure");
    // A sparse file past the budget: refused from its size, never read.
    const std::string huge = folder + "/huge.cvk";
    {
        std::ofstream file(huge, std::ios::binary);
        file.seekp(CScriptDoc::kScriptFileBudget + 1);
        file.put('\0');
    }
    fs::create_directories(folder + "/folder.cvk");
    const std::string damaged = std::string(CANTIVO_SOURCE_DIR) + "/../shared/repro/files/bomb.cvk";
    ASSERT_TRUE(fs::exists(damaged)) << "the fault inputs are beside the project: " << damaged;

    for (const std::string& path : {damaged, std::string(CANTIVO_TEST_DATA) + "/damaged.cvk", huge,
                                    folder + "/folder.cvk"}) {
        SCOPED_TRACE(path);
        MessageBoxTestMode::Clear();
        EXPECT_EQ(manager->CreateDocument(wxString::FromUTF8(path), wxDOC_SILENT), nullptr);
        Settle();
        EXPECT_EQ(manager->GetCurrentDocument(), doc);
        EXPECT_EQ(CReportView::GetScriptView(), view);
        EXPECT_EQ(doc->GetTitle(), title);
        EXPECT_EQ(doc->Cues.GetSize(), 2);
        EXPECT_FALSE(doc->IsModified());
        ASSERT_EQ(MessageBoxTestMode::Shown().size(), 1u);
        EXPECT_NE(MessageBoxTestMode::Shown()[0].text.Find(wxString::FromUTF8(path)), wxNOT_FOUND);
    }
}

} // namespace
} // namespace scriptviewtest
