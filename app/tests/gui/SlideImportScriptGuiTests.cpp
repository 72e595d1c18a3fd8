// The slide import wizard joined to the program: File > Import > PowerPoint Slides and the
// song finder's From PowerPoint Slides put their cues into a real script view (one undo
// step per import) and their songs into a test library.
#include "app/ImportServices.h"
#include "app/gui/WiringSlideImport.h"
#include "controls/gui/PlayOrderTreeCtrl.h"
#include "controls/gui/SmallControls.h"
#include "frame/tests/gui/ScriptViewFixture.h"
#include "impex/slides/gui/SlideImportWizard.h"
#include "impex/slides/tests/SlideFixture.h"
#include "impex/slides/tests/gui/SlideWizardDriver.h"
#include "library/SongLibrary.h"
#include "library/SongLibrarySchema.h"
#include "library/SongLoadSave.h"
#include "media/PictureFile.h"
#include "model/MediaItem.h"
#include "model/TextItem.h"
#include "online/gui/PageSongFinder.h"
#include "platform/MessageBox.h"
#include "testsupport/TestEnvironment.h"

#include <wx/choice.h>
#include <wx/filename.h>
#include <wx/listbox.h>
#include <wx/stattext.h>

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>

namespace {

using slidetest::Press;
using slidetest::Select;
using slidetest::Type;

class SlideImportScriptTest : public scriptviewtest::ScriptViewTest {
protected:
    void SetUp() override
    {
        // The base fixture comes up first here and goes down last in TearDown, so the script view
        // is there as long as the import connections are.
        ScriptViewTest::SetUp();
        folder = wxString::FromUTF8(testsupport::MakeTempDir("slide-script"));
        ASSERT_TRUE(CreateSongLibraryFile(folder + "/Songs4.db"));
        TheSongLibrary().SongLibraryPath = folder + "/Songs4.db";
        UpgradeSongLibrarySchema(false);
        ASSERT_TRUE(TheSongLibrary().SongLibraryReady);
        MessageBoxTestMode::Clear();
        ResetState();
        InstallSlideImportConnections();
        // Set after the connections are installed, so this folder is the one that holds. Picture()
        // builds its paths from the same folder.
        GetSlideImportHooks().graphicFilesFolder = [this] { return folder + "/GraphicFiles"; };
    }
    void TearDown() override
    {
        // The runner and the folder hook hold `this`, so both are replaced with empty ones before
        // the fixture object goes away.
        GetSlideImportRunners() = SlideImportRunners();
        SetSlideImportRunner(nullptr);
        GetSlideImportHooks() = SlideImportHooks();
        ResetState();
        TheSongLibrary().Close();
        MessageBoxTestMode::Clear();
        ScriptViewTest::TearDown();
    }
    static void ResetState()
    {
        SlideImportState& state = TheSlideImportState();
        state.CurrentSong.reset();
        state.SongMode = false;
        state.LyricText.clear();
        state.CommonBackgroundPath.clear();
    }

    // The fixture presentation converted to ".pptx"; empty without LibreOffice.
    wxString Presentation()
    {
        std::string error;
        const std::filesystem::path file = slidetest::Converted("pptx", error);
        return file.empty() ? wxString() : wxString::FromUTF8(file.string());
    }
    // The wizard's runs go to `user`, who acts on the shown wizard.
    void Drive(std::function<void(SlideImport&)> user)
    {
        // `user` is copied because Drive returns before the wizard runs. What `user` holds by
        // reference are locals of the test, which outlive the run. The wizard is shown without a
        // modal loop, so `user` acts at once, and the return code is whatever its presses left. A
        // failed ASSERT in `user` leaves only `user`, so the run still counts.
        GetSlideImportRunners().run = [this, user](SlideImport& wizard) {
            wizard.Show();
            user(wizard);
            ++runs;
            return wizard.GetReturnCode();
        };
    }
    static wxString ResultText(SlideImport& wizard)
    {
        // A page of another type gives an empty text, so the caller's comparison fails instead of
        // the program ending on a null pointer.
        auto* result = dynamic_cast<CResultDialog*>(wizard.GetPage(3));
        return result ? result->GetResultText()->GetLabel() : wxString();
    }
    // The song pages after Select Slides: the title typed, the whole converted text (kept
    // in `text`) tagged as Verse 1 and dropped into the play order, then Import.
    static void ImportSong(SlideImport& wizard, const wxString& title, wxString& songId, wxString& text)
    {
        // The results come back through references because ASSERT needs a function that returns
        // void. A failed ASSERT ends this function only; the calling lambda goes on.
        CSlideTextDialog* data = wizard.GetTextPage();
        ASSERT_TRUE(data);
        Type(data, "Title", title);
        Press(data, 1);
        SlideLyricDialog* lyric = wizard.GetLyricPage();
        ASSERT_TRUE(lyric);
        // Read before the Verse button is pressed, so it is the text as the conversion left it,
        // whatever tagging does to the edit.
        text = lyric->GetTextEdit()->GetValue();
        // In wxWidgets a selection from -1 to -1 means all of the text.
        lyric->GetTextEdit()->SetSelection(-1, -1);
        Press(lyric, SlideLyricDialog::IDC_VERSE);
        // No mouse takes part: the event of a drop is sent to the page by hand. The tree's drop
        // position is set first, because the handler runs inside ProcessWindowEvent.
        wxCommandEvent drop(EVT_CONTENT_DROPPED);
        drop.SetInt(0);
        lyric->GetTree()->SetDropPosition(-1);
        lyric->ProcessWindowEvent(drop);
        // Read before Import is pressed: once an import is over, CurrentSong may be empty, as the
        // lyric cue test checks.
        songId = TheSlideImportState().CurrentSong->SongID;
        Press(lyric, 1);
        ASSERT_EQ(wizard.GetCurrentPage(), 3);
    }
    wxString Picture(const char* name) const { return folder + "/GraphicFiles/import-slides/" + name; }
    template <class Cue>
    Cue* CueAt(int index)
    {
        // Null stands both for an index past the end and for a cue of another type, so one
        // ASSERT_TRUE on the result covers both.
        return index < doc->Cues.GetSize() ? dynamic_cast<Cue*>(doc->Cues.GetAt(index)) : nullptr;
    }
    int ScriptRows() { return Rows().GetRowCount(); }

    wxString folder;
    int runs = 0;
};

TEST_F(SlideImportScriptTest, CheckedSlidesBecomeImageCuesOfTheScriptInOneUndoStep)
{
    SKIP_WITHOUT_OFFICE();
    const wxString file = Presentation();
    ASSERT_FALSE(file.empty());
    // Cleared so that IsModified further down can only be true through the import.
    doc->Modify(false);
    wxString result;
    Drive([&](SlideImport& wizard) {
        CSlideGraphicDialog* page = wizard.GetGraphicPage();
        ASSERT_TRUE(page->IsLoaded());
        page->SetChecked(1, true);
        page->SetChecked(4, true);
        Press(page, 1);
        ASSERT_EQ(wizard.GetCurrentPage(), 3);
        result = ResultText(wizard);
        Press(wizard.GetPage(3), CResultDialog::IDC_OK);
    });
    RunSlideImport(file);
    Settle();
    ASSERT_EQ(runs, 1);
    EXPECT_EQ(result, "2 slide(s) has been imported and assigned to Graphic cues.");
    ASSERT_EQ(doc->Cues.GetSize(), 2);
    // SetChecked counts slides from 0 and the picture names count from 1: checked slides 1 and 4
    // give import-slides2.jpg and import-slides5.jpg.
    const char* pictures[] = {"import-slides2.jpg", "import-slides5.jpg"};
    for (int i = 0; i < 2; ++i) {
        auto* cue = CueAt<CMediaItem>(i);
        ASSERT_TRUE(cue) << i;
        EXPECT_EQ(cue->GetCueType(), CueTypeImage);
        EXPECT_EQ(cue->Foreground.Path, Picture(pictures[i]));
        EXPECT_TRUE(wxFileExists(cue->Foreground.Path));
    }
    EXPECT_EQ(ScriptRows(), 2);
    EXPECT_TRUE(doc->IsModified());
    EXPECT_TRUE(MessageBoxTestMode::Shown().empty());

    // Both cues go with one Undo and come back with one Redo.
    view->Editing().Undo();
    Settle();
    EXPECT_EQ(doc->Cues.GetSize(), 0);
    view->Editing().Redo();
    Settle();
    EXPECT_EQ(doc->Cues.GetSize(), 2);
}

// The whole content of a file, to show it was left as it was.
std::string FileBytes(const wxString& file)
{
    // A file that can't be opened gives an empty string, and two of those would compare equal. The
    // caller therefore checks that the first reading isn't empty.
    std::ifstream in(file.utf8_string(), std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Dark pixels (the slide's black text) of a picture file.
int DarkPixels(const wxString& file)
{
    // A picture that doesn't load gives -1, so a check for 0 dark pixels fails on a missing file
    // instead of passing.
    CRgbaPicture picture;
    if (LoadPictureFile(file, picture) != 1)
        return -1;
    int dark = 0;
    const auto& p = picture.Pixels();
    // Four bytes make a pixel, and the fourth isn't looked at. The first three must all be below
    // 40: 39, 39, 39 counts as dark, 40, 0, 0 doesn't.
    for (size_t i = 0; i < p.size(); i += 4)
        dark += p[i] < 40 && p[i + 1] < 40 && p[i + 2] < 40 ? 1 : 0;
    return dark;
}

TEST_F(SlideImportScriptTest, TextCuesTakeTheSlideTextOverPicturesOfTheSlideBackgrounds)
{
    SKIP_WITHOUT_OFFICE();
    const wxString file = Presentation();
    ASSERT_FALSE(file.empty());
    const std::string before = FileBytes(file);
    ASSERT_FALSE(before.empty());
    std::vector<wxString> results;
    Drive([&](SlideImport& wizard) {
        CSlideGraphicDialog* page = wizard.GetGraphicPage();
        // One cue of several pages: slides 3 and 4.
        page->SetCueType(CSlideGraphicDialog::kText);
        page->SetPagination(true);
        page->SetConvertBackgrounds(true);
        page->SetChecked(2, true);
        page->SetChecked(3, true);
        Press(page, 1);
        ASSERT_EQ(wizard.GetCurrentPage(), 3);
        results.push_back(ResultText(wizard));
        // "Import More Slides": one cue per slide, slide 4 only.
        Press(wizard.GetPage(3), CResultDialog::IDC_IMPORT_MORE);
        // The same wizard goes back to its first page for a second import. Only slide 4 is checked
        // below, so the second result's count of 1 also shows that the check on slide 3 did not
        // carry over.
        ASSERT_EQ(wizard.GetCurrentPage(), 0);
        page->SetPagination(false);
        page->SetChecked(3, true);
        Press(page, 1);
        ASSERT_EQ(wizard.GetCurrentPage(), 3);
        results.push_back(ResultText(wizard));
        Press(wizard.GetPage(3), CResultDialog::IDC_OK);
    });
    RunSlideImport(file);
    Settle();
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results[0], "2 slide(s) has been imported and assigned to Text cue.");
    EXPECT_EQ(results[1], "1 slide(s) has been imported and assigned to Text cue.");
    ASSERT_EQ(doc->Cues.GetSize(), 2);

    // The cues are told apart by title, so the test doesn't depend on their order in the script.
    // If both had the same kind of title, one pointer would stay null and fail below.
    CTextItem* pages = nullptr;
    CTextItem* single = nullptr;
    for (int i = 0; i < 2; ++i) {
        CTextItem* cue = CueAt<CTextItem>(i);
        ASSERT_TRUE(cue) << i;
        (cue->Title == "import-slides" ? pages : single) = cue;
    }
    ASSERT_TRUE(pages);
    ASSERT_TRUE(single);
    ASSERT_EQ(pages->Slides.GetSize(), 2);
    const wxString first = RichTextToPlain(pages->Slides[0].Text);
    // Find gives -1 for a missing text, which would pass as "less than" when "Lower line" is
    // absent; the next check rules that out.
    EXPECT_LT(first.Find("Lower line"), first.Find("Upper line")) << first;
    EXPECT_NE(first.Find("Lower line"), wxNOT_FOUND) << first;
    EXPECT_EQ(pages->Slides[0].Background.Path, Picture("import-slides3bg.jpg"));
    EXPECT_EQ(pages->Slides[1].Background.Path, Picture("import-slides4bg.jpg"));
    EXPECT_EQ(single->Title, "import-slides 4");
    EXPECT_TRUE(RichTextToPlain(single->Slides[0].Text).Contains("OVER THE PICTURE"));
    EXPECT_EQ(single->Background.Path, Picture("import-slides4bg.jpg"));
    // The background holds the slide's picture without its text; the user's file is as it was.
    EXPECT_EQ(DarkPixels(Picture("import-slides4bg.jpg")), 0);
    // With backgrounds converted, only the "bg" picture of slide 4 is written, not a picture of
    // the whole slide.
    EXPECT_FALSE(wxFileExists(Picture("import-slides4.jpg")));
    EXPECT_TRUE(FileBytes(file) == before);

    // The wizard ran once but imported twice, and each import is its own undo step. One Undo takes
    // away the single cue and leaves the very same paged cue object.
    view->Editing().Undo();
    Settle();
    EXPECT_EQ(doc->Cues.GetSize(), 1);
    EXPECT_EQ(CueAt<CTextItem>(0), pages);
}

TEST_F(SlideImportScriptTest, LyricCueTypeSavesTheSongAndPutsItsLyricCueIntoTheScript)
{
    SKIP_WITHOUT_OFFICE();
    const wxString file = Presentation();
    ASSERT_FALSE(file.empty());
    wxString result, songId, text;
    Drive([&](SlideImport& wizard) {
        CSlideGraphicDialog* page = wizard.GetGraphicPage();
        page->SetCueType(CSlideGraphicDialog::kLyric);
        page->SetConvertBackgrounds(true);
        page->SetChecked(2, true);
        Press(page, 1);
        ImportSong(wizard, "Lines", songId, text);
        result = ResultText(wizard);
        Press(wizard.GetPage(3), CResultDialog::IDC_OK);
    });
    RunSlideImport(file);
    Settle();
    EXPECT_EQ(text, "Upper line\r\nLower line");
    EXPECT_EQ(result, "1 slide(s) has been imported and assigned to Lyric cue.");
    ASSERT_EQ(doc->Cues.GetSize(), 1);
    auto* cue = CueAt<CLyricItem>(0);
    ASSERT_TRUE(cue);
    EXPECT_EQ(cue->SongTitle, "Lines");
    EXPECT_EQ(cue->SongID, songId);
    ASSERT_EQ(cue->Slides.GetSize(), 1);
    // The song's one background has no slide number in its name, unlike import-slides3bg.jpg of a
    // text cue.
    EXPECT_EQ(cue->Background.GetSourcePath(cue), Picture("import-slidesbg.jpg"));
    EXPECT_EQ(DarkPixels(Picture("import-slidesbg.jpg")), 0);
    EXPECT_FALSE(TheSlideImportState().CurrentSong);
    const int record = FindSongRecordInLibrary("Lines", songId);
    EXPECT_GE(record, 0);

    // Undo takes the cue out of the script; the library keeps the record.
    view->Editing().Undo();
    Settle();
    EXPECT_EQ(doc->Cues.GetSize(), 0);
    // The same record number as before the Undo shows the record was neither removed nor made
    // anew.
    EXPECT_EQ(FindSongRecordInLibrary("Lines", songId), record);
}

TEST_F(SlideImportScriptTest, FromTheSongFinderOnlyTheLibraryRecordIsMade)
{
    SKIP_WITHOUT_OFFICE();
    const wxString file = Presentation();
    ASSERT_FALSE(file.empty());
    // Takes the place of the file dialog: it hands over the converted file and reports that a file
    // was chosen.
    GetSlideImportRunners().pickFile = [file](wxWindow*, wxString& path) {
        path = file;
        return true;
    };
    doc->Modify(false);
    wxString result, songId, text, nextLabel;
    bool typeFixed = false;
    Drive([&](SlideImport& wizard) {
        CSlideGraphicDialog* page = wizard.GetGraphicPage();
        auto* type = dynamic_cast<wxChoice*>(page->FindWindow(CSlideGraphicDialog::IDC_CUE_TYPE));
        // Worked out while the wizard is up and checked after the run: the choice must exist, be
        // disabled and stand on "Lyric".
        typeFixed = type && !type->IsEnabled() && type->GetStringSelection() == "Lyric";
        nextLabel = page->GetNextButton()->GetLabel();
        page->SetChecked(1, true);
        page->SetChecked(2, true);
        Press(page, 1);
        ImportSong(wizard, "From slides", songId, text);
        result = ResultText(wizard);
        Press(wizard.GetPage(3), CResultDialog::IDC_OK);
    });
    // Calling an empty std::function throws, so the hook is checked before the call.
    ASSERT_TRUE(GetSongFinderHooks().lyricImportWithoutPath);
    GetSongFinderHooks().lyricImportWithoutPath();
    Settle();
    ASSERT_EQ(runs, 1);
    EXPECT_TRUE(typeFixed);
    EXPECT_EQ(nextLabel, "Next >");
    EXPECT_TRUE(text.StartsWith("Text Box: Hello slide")) << text;
    EXPECT_EQ(result, "2 slide(s) has been imported to a record in the Cantivo song library.");
    EXPECT_GE(FindSongRecordInLibrary("From slides", songId), 0);
    // The other half of the result: the song is in the library, while the open script has no cue
    // and isn't marked as changed.
    EXPECT_EQ(doc->Cues.GetSize(), 0);
    EXPECT_FALSE(doc->IsModified());
    EXPECT_FALSE(TheSlideImportState().SongMode);
    EXPECT_TRUE(MessageBoxTestMode::Shown().empty());
}

TEST_F(SlideImportScriptTest, WithNoScriptOpenTheSlidesStayOnTheirPage)
{
    SKIP_WITHOUT_OFFICE();
    const wxString file = Presentation();
    ASSERT_FALSE(file.empty());
    doc->Modify(false);
    manager->CloseDocuments(true);
    // The closed document must not be reached through the fixture's pointer any more.
    doc = nullptr;
    Settle();
    ASSERT_EQ(CReportView::GetScriptView(), nullptr);
    // Starts at -1, so the check for page 0 also fails if the wizard never ran.
    int page = -1;
    Drive([&](SlideImport& wizard) {
        CSlideGraphicDialog* first = wizard.GetGraphicPage();
        first->SetChecked(0, true);
        Press(first, 1);
        // Read between the two presses, to catch the page the refused import stayed on before
        // Cancel ends the wizard.
        page = wizard.GetCurrentPage();
        Press(first, CSlideGraphicDialog::IDC_CANCEL);
    });
    RunSlideImport(file);
    EXPECT_EQ(page, 0);
    // Asserted, not just expected, because the next check reads the first message.
    ASSERT_EQ(MessageBoxTestMode::Shown().size(), 1u);
    EXPECT_EQ(MessageBoxTestMode::Shown()[0].text,
              "The cues could not be added to the script: open a script and try again.");
}

} // namespace
