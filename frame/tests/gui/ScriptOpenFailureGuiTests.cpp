// Scripts opened in the main window: the older binary kinds open as the XML one does, by
// any letter case of their extension. A script that cannot be opened leaves the one in
// front of the user as it was: a damaged file, one past the reader's budget, a folder.
// The program says why, once.
#include "ScriptViewFixture.h"

#include "media/ThumbnailCache.h"
#include "media/office/PowerPointCues.h"
#include "model/MediaItem.h"
#include "platform/MessageBox.h"
#include "platform/OfficeConverter.h"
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

TEST_F(ScriptViewTest, OldBinaryScriptsOpenWithTheirCues)
{
    const std::string scripts = std::string(CANTIVO_SOURCE_DIR) + "/model/tests/data/scripts/";
    const std::string folder = testsupport::MakeTempDir("old-binary");
    fs::copy_file(scripts + "old_box.box", folder + "/SUNDAY.BOX");
    // A cue-list file of one cue, as the program writes the older kind.
    const std::string one = folder + "/one.cvm";
    {
        CScriptDoc source;
        ASSERT_TRUE(source.OnOpenDocument(scripts + "old_box.box"));
        delete source.Cues[0];
        source.Cues.RemoveAt(0);
        ASSERT_TRUE(source.OnSaveDocument(one));
    }
    struct Case {
        std::string path;
        std::vector<std::string> titles;
    };
    const wxString second = wxString::FromUTF8("Zweite Zeile \xc3\xa4");
    for (const Case& c : {Case{scripts + "old_box.box", {"Box comment", second.utf8_string()}},
                          Case{folder + "/SUNDAY.BOX", {"Box comment", second.utf8_string()}},
                          Case{scripts + "old_binary.cvm", {"Call to worship", "Again", "Hymns"}},
                          Case{one, {second.utf8_string()}}}) {
        SCOPED_TRACE(c.path);
        MessageBoxTestMode::Clear();
        doc->Modify(false);
        auto* opened = dynamic_cast<CQuilletDoc*>(manager->CreateDocument(wxString::FromUTF8(c.path), wxDOC_SILENT));
        ASSERT_NE(opened, nullptr);
        doc = opened;
        view = CReportView::GetScriptView();
        Settle();
        EXPECT_TRUE(MessageBoxTestMode::Shown().empty());
        EXPECT_EQ(doc->GetFilename(), wxString::FromUTF8(c.path));
        std::vector<std::string> titles;
        for (CItem* cue : doc->Cues)
            titles.push_back(static_cast<CMainItem*>(cue)->Title.utf8_string());
        EXPECT_EQ(titles, c.titles);
        EXPECT_GE(Rows().GetRowCount(), int(c.titles.size()));
    }
}

// A script whose presentation cue names a file that is no presentation opens, and says
// so once, naming the file.
TEST_F(ScriptViewTest, AScriptNamingSomethingThatIsNoPresentationOpensWithTheMessage)
{
    if (FindOfficeProgram().empty())
        GTEST_SKIP() << "LibreOffice Impress (soffice with libreoffice-impress-nogui) is not installed";
    MessageBoxTestMode::Enable(true);
    const std::string folder = testsupport::MakeTempDir("garbage-show");
    SetThumbnailRootFolder(wxString::FromUTF8(folder) + "/V4/Thumbnails");
    ResetPowerPointConnection();
    ASSERT_TRUE(ConnectPowerPoint());
    const std::string input = std::string(CANTIVO_SOURCE_DIR) + "/../shared/repro/files/garbage.pptx";
    ASSERT_TRUE(fs::exists(input)) << "the fault inputs are beside the project: " << input;
    const wxString garbage = wxString::FromUTF8(folder + "/garbage.pptx");
    fs::copy_file(input, garbage.utf8_string());

    // Made as the program makes the cue (which says so the first time already).
    auto show = std::make_unique<CPowerPointItem>();
    show->UniqueNumber = 1;
    show->SetContent(garbage, kSourceFile);
    doc->Cues.Add(show.release());
    doc->RenumberCues();
    const wxString script = wxString::FromUTF8(folder + "/show.cvk");
    ASSERT_TRUE(doc->OnSaveDocument(script));
    doc->Modify(false);
    manager->CloseDocuments(true);
    doc = nullptr;

    MessageBoxTestMode::Clear();
    doc = dynamic_cast<CQuilletDoc*>(manager->CreateDocument(script, wxDOC_SILENT));
    ASSERT_NE(doc, nullptr);
    view = CReportView::GetScriptView();
    Settle();
    EXPECT_EQ(doc->Cues.GetSize(), 1);
    EXPECT_EQ(doc->GetFilename(), script);
    ASSERT_EQ(MessageBoxTestMode::Shown().size(), 1u);
    EXPECT_EQ(MessageBoxTestMode::Shown()[0].text, wxS("Failed to create thumbnails"));
    MessageBoxTestMode::Clear();
    ResetPowerPointConnection();
    SetPowerPointMode(kPowerPointMode);
}

} // namespace
} // namespace scriptviewtest
