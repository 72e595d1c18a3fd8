// The slide and lyric import wizards under a display: slides to graphic and text cues
// through the cue conversion, the result page and "Import More Slides", the song pages
// with their tags, play order, Back and Next and the library record.
#include "controls/gui/OtherListControls.h"
#include "controls/gui/PlayOrderTreeCtrl.h"
#include "controls/gui/SmallControls.h"
#include "impex/slides/gui/PCOImport.h"
#include "impex/slides/gui/SlideImportWizard.h"
#include "impex/slides/tests/SlideFixture.h"
#include "impex/slides/tests/gui/SlideWizardDriver.h"
#include "impex/tests/ImpexTestSupport.h"
#include "library/SongLoadSave.h"
#include "media/PictureFile.h"
#include "model/CueTemplates.h"
#include "model/ItemFactory.h"
#include "model/LyricItem.h"
#include "model/ScriptDoc.h"
#include "dialogs/model/ModelDialogHooks.h"
#include "dialogs/model/TemplateDialogs.h"
#include "platform/OfficeConverter.h"
#include "testsupport/EventPump.h"
#include "testsupport/GtkWarnings.h"
#include "testsupport/HandMadePdf.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/listbox.h>
#include <wx/propgrid/manager.h>
#include <wx/propgrid/propgrid.h>
#include <wx/spinbutt.h>
#include <wx/statbmp.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include <gtk/gtk.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

using slidetest::Press;
using slidetest::Select;
using slidetest::Type;

// Reads the whole file in binary mode, so that a test can show an import left the presentation
// byte for byte as it was.
std::string FileBytes(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// What one call of the cue conversion was given, copied during the call because the job arrives
// only as a reference.
struct Conversion {
    int command = 0;
    int kind = 0;
    // One entry per slide, not a list of indices: slides 2 and 5 of five give {0, 1, 0, 0, 1}.
    std::vector<int> checked;
    // Also one entry per slide, empty for a slide that is not checked, so index 1 is slide 2
    // whatever else is checked.
    std::vector<wxString> texts;
    wxString picturesBase;
    // Noted inside the call, because the import lets go of the current song once its cue has been
    // accepted.
    bool hadSong = false;
};

// Runs the wizards against a scratch folder, with the hooks replaced so that no script is needed:
// converted cues are recorded and answered with acceptCues. The import state and the hooks are
// shared by the whole process, so they are reset around each test; a song left behind would pass
// for one kept from an earlier visit to the song pages.
class SlideWizardTest : public ImpexTest {
protected:
    void SetUp() override
    {
        ImpexTest::SetUp();
        TheSlideImportState().SongMode = false;
        TheSlideImportState().CurrentSong.reset();
        place = dir + "/GraphicFiles";
        wxFileName::Mkdir(place, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
        SlideImportHooks& hooks = GetSlideImportHooks();
        hooks.graphicFilesFolder = [this] { return place; };
        hooks.convertCues = [this](int command, const SlideConversionJob& job) {
            // The values are matched to the members of Conversion by position, so this list and
            // the order of the members there must change together.
            Conversion c{command, job.Kind, job.Checked, job.SlideTexts, job.PicturesBase,
                         TheSlideImportState().CurrentSong != nullptr};
            conversions.push_back(c);
            return acceptCues;
        };
    }
    void TearDown() override
    {
        // Destroy only queues a top-level window, and it is deleted when the event loop is next
        // idle. A test that destroys the wizard itself must therefore set the pointer to null.
        if (wizard)
            wizard->Destroy();
        // The hooks hold a pointer to this test object, so they go back to their defaults before
        // it dies.
        GetSlideImportHooks() = SlideImportHooks();
        TheSlideImportState().CurrentSong.reset();
        TheSlideImportState().SongMode = false;
        TheSlideImportState().LyricTemplateName.clear();
        ImpexTest::TearDown();
    }
    // The wizard on the converted fixture; false (test skipped) without LibreOffice.
    CSlideGraphicDialog* OpenWizard(const char* kind = "pptx")
    {
        std::string error;
        // On failure the path is empty and the caller gets nullptr, which its ASSERT_TRUE(page)
        // reports before anything uses the wizard.
        source = slidetest::Converted(kind, error);
        if (source.empty())
            return nullptr;
        // Construction, Init and Show come in this order for each wizard these tests build
        // themselves.
        wizard = new SlideImport(nullptr, wxString::FromUTF8(source.string()));
        wizard->Init();
        wizard->Show();
        return wizard->GetGraphicPage();
    }
    // "Import Song" on the text, shown.
    CLyricImport* OpenLyricImport(const wxString& text)
    {
        // The text has to be in the state before the wizard is built, since the song data page
        // fills its text box from there.
        TheSlideImportState().LyricText = text;
        auto* lyrics = new CLyricImport(nullptr);
        wizard = lyrics;
        lyrics->Init();
        lyrics->Show();
        return lyrics;
    }
    // The slide wizard with no presentation open, for the song pages of its lyric flow.
    void OpenEmptyWizard()
    {
        // With no file there are no slides to check, so tests that go on to the song pages set
        // LyricText and CheckedCount by hand and call ShowPage(1).
        wizard = new SlideImport(nullptr, wxString());
        wizard->Init();
        wizard->Show();
    }
    // Fills the song data with the title and goes on to "Add Lyrics".
    SlideLyricDialog* SongDataNext(const wxString& title)
    {
        // Returns nullptr both when the page is missing and when it refuses to go on, so one
        // assertion in the caller covers the two. The title goes into the fields first, and
        // ShowFields then brings it into the grid.
        CSlideTextDialog* data = wizard->GetTextPage();
        if (!data)
            return nullptr;
        data->Fields().Title = title;
        data->ShowFields();
        return data->OnNext() ? wizard->GetLyricPage() : nullptr;
    }
    wxString ResultText() const
    {
        // Page 3 is the result page, which does not exist until an import has succeeded. Before
        // that the text is empty.
        auto* result = dynamic_cast<CResultDialog*>(wizard->GetPage(3));
        return result ? result->GetResultText()->GetLabel() : wxString();
    }

    SlideImport* wizard = nullptr;
    std::filesystem::path source;
    wxString place;
    std::vector<Conversion> conversions;
    // What the script's cue conversion answers: false as when no script is open.
    bool acceptCues = true;
};

// Lyric templates "Plain" and "Bold" in a folder of their own, for the song the pages make.
struct LyricTemplates {
    // The environment's functions read this member through this object, so the object has to stay
    // where it is for as long as the environment is set.
    wxString folder;
    explicit LyricTemplates(const wxString& base) : folder(base + "/templates/")
    {
        wxFileName::Mkdir(folder, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL);
        CueTemplateEnvironment env;
        env.templatesFolder = [this] { return folder; };
        env.userDataFolder = [this] { return folder; };
        TheCueTemplates().SetEnvironment(std::move(env));
        for (const char* name : {"Plain", "Bold"}) {
            // Each template is a script document holding one lyric item. After release the
            // document's list is what holds the item, so DeleteAll may come only when the file has
            // been written.
            std::unique_ptr<CMainItem> templ = CreateItemByCueType(CueTypeLyric, false);
            templ->Template = name;
            CScriptDoc doc(true);
            doc.Cues.Add(templ.release());
            EXPECT_TRUE(doc.OnSaveDocument(TheCueTemplates().GetTemplateFileName(CueTypeLyric, name)));
            doc.Cues.DeleteAll();
        }
        // Reloaded after both files exist, otherwise the templates would not know them.
        TheCueTemplates().ReloadTemplates(-1);
    }
    // Puts an empty environment back, because the functions set above point into this object.
    ~LyricTemplates()
    {
        TheCueTemplates().Clear();
        TheCueTemplates().SetEnvironment(CueTemplateEnvironment());
    }
};

// Enter in the wizard: the toolkit presses the window's default button when it is
// sensitive (clicked here at once, without the toolkit's press animation).
void PressEnter(wxWindow* wizard)
{
    // GTK is asked for its own default widget, not wxWidgets, so this presses what a real Enter
    // would press. Without a default button, or with a disabled one, nothing happens.
    GtkWidget* button = gtk_window_get_default_widget(GTK_WINDOW(wizard->GetHandle()));
    if (button && gtk_widget_is_sensitive(button))
        gtk_button_clicked(GTK_BUTTON(button));
}

// Tags the whole text of the lyric page as Verse 1 and puts it into the play order.
void TagAllAsVerse(SlideLyricDialog* page)
{
    // A selection of -1, -1 means the whole text. The new stanza is expected as entry 0 of the
    // contents, so this helper suits a page on which nothing is tagged yet.
    page->GetTextEdit()->SetSelection(-1, -1);
    page->TagStanza(0);
    page->GetContents()->SetSelection(0);
    page->AddSelected();
}

TEST_F(SlideWizardTest, CheckedSlidesBecomeGraphicCuesWithPicturesNamedBySlideNumber)
{
    SKIP_WITHOUT_OFFICE();
    CSlideGraphicDialog* page = OpenWizard();
    ASSERT_TRUE(page);
    const std::string before = FileBytes(source);
    ASSERT_TRUE(page->IsLoaded());
    ASSERT_EQ(page->GetSlideList()->GetSlideCount(), 5);
    // Nothing is checked yet, and Next stays disabled until something is.
    EXPECT_FALSE(page->GetNextButton()->IsEnabled());
    // The first slide shows in the preview at once, and the template gallery lies in the
    // page's layout, not over its caption.
    EXPECT_TRUE(PumpUntil([page] { return page->GetPreview()->GetBitmap().IsOk(); }));
    ASSERT_TRUE(page->GetGallery());
    EXPECT_FALSE(
        page->GetGallery()->GetRect().Intersects(page->FindWindow(CSlideGraphicDialog::IDC_CAPTION)->GetRect()));
    // The gallery has to lie between the preview and the row with Next: its top below the
    // preview's bottom edge, its own bottom no lower than the button's top.
    EXPECT_GT(page->GetGallery()->GetPosition().y, page->GetPreview()->GetRect().GetBottom());
    EXPECT_LE(page->GetGallery()->GetRect().GetBottom(),
              page->FindWindow(CSlideGraphicDialog::IDC_NEXT)->GetPosition().y) << "the gallery is not cut off";
    // SetChecked counts from 0 while the picture files carry the slide number, so indices 1 and 4
    // end up as pictures 2 and 5.
    page->SetChecked(1, true);
    page->SetChecked(4, true);
    EXPECT_TRUE(page->GetNextButton()->IsEnabled());
    page->OnNext();

    // Both the folder and the start of the file names come from the presentation's name,
    // import-slides.
    const wxString folder = place + "/import-slides/";
    for (int n : {2, 5}) {
        const wxString file = folder + wxString::Format("import-slides%d.jpg", n);
        ASSERT_TRUE(wxFileExists(file)) << file;
        CRgbaPicture saved, rendered;
        ASSERT_EQ(LoadPictureFile(file, saved), 1);
        EXPECT_EQ(saved.GetWidth(), 920);
        // Rendered again for comparison. The loop below runs over the saved picture's size and
        // reads both at the same index, which is why the heights are asserted to be equal first.
        ASSERT_TRUE(page->GetPresentation().RenderPicture(n, kSlidePictureKind, rendered));
        ASSERT_EQ(saved.GetHeight(), rendered.GetHeight());
        // The JPEG is the renderer's page, up to compression.
        long total = 0;
        // The mean difference per byte has to stay under 3 of 255. JPEG loses a little everywhere,
        // while a wrong slide would differ far more.
        for (size_t i = 0; i < saved.Pixels().size(); ++i)
            total += std::abs(int(saved.Pixels()[i]) - int(rendered.Pixels()[i]));
        EXPECT_LT(double(total) / double(saved.Pixels().size()), 3.0);
    }
    // An unchecked slide gets no file.
    EXPECT_FALSE(wxFileExists(folder + "import-slides1.jpg"));
    // Two checked slides still make one job, and the checked list tells the script which slides to
    // use.
    ASSERT_EQ(conversions.size(), 1u);
    EXPECT_EQ(conversions[0].command, 55055);
    EXPECT_EQ(conversions[0].kind, 0);
    EXPECT_EQ(conversions[0].checked, (std::vector<int>{0, 1, 0, 0, 1}));
    EXPECT_EQ(conversions[0].picturesBase, folder + "import-slides");
    EXPECT_EQ(wizard->GetCurrentPage(), 3);
    EXPECT_EQ(ResultText(), "2 slide(s) has been imported and assigned to Graphic cues.");
    EXPECT_EQ(FileBytes(source), before);

    // "Import More Slides" starts again with every slide unchecked.
    wizard->GetPage(3)->Navigate(-1);
    // The result page leads back to page 0 with the same page object and presentation, so a second
    // import can follow at once.
    EXPECT_EQ(wizard->GetCurrentPage(), 0);
    for (int i = 0; i < 5; ++i)
        EXPECT_FALSE(page->GetSlideList()->IsChecked(i));

    page->SetChecked(0, true);
    page->OnNext();
    // A single slide gives the message "Graphic cue", which has no full stop of its own.
    EXPECT_EQ(ResultText(), "1 slide(s) has been imported and assigned to Graphic cue");
}

TEST_F(SlideWizardTest, TextCuesOfSeveralPagesMakeOneJobOfKindMinusOne)
{
    SKIP_WITHOUT_OFFICE();
    CSlideGraphicDialog* page = OpenWizard();
    ASSERT_TRUE(page);
    page->SetCueType(CSlideGraphicDialog::kText);
    // With pagination the checked slides become the pages of one cue. That is why the kind is -1
    // and the result speaks of one "Text cue." although two slides went in.
    page->SetPagination(true);
    page->SetChecked(1, true);
    page->SetChecked(2, true);
    page->OnNext();
    ASSERT_EQ(conversions.size(), 1u);
    EXPECT_EQ(conversions[0].command, 32772);
    EXPECT_EQ(conversions[0].kind, -1);
    // No backgrounds were asked for, so no picture is written and there is no base name to hand
    // over.
    EXPECT_TRUE(conversions[0].picturesBase.empty());
    ASSERT_EQ(conversions[0].texts.size(), 5u);
    EXPECT_EQ(conversions[0].texts[1], "Hello slide\r\nsmall pic words");
    // Text cues take the shape order, which puts the lower line first on this slide.
    EXPECT_EQ(conversions[0].texts[2], "Lower line\r\nUpper line");
    EXPECT_TRUE(conversions[0].texts[0].empty());
    EXPECT_EQ(ResultText(), "2 slide(s) has been imported and assigned to Text cue.");
}

TEST_F(SlideWizardTest, BadFolderNamesAndUnreadableFilesAreRefused)
{
    SKIP_WITHOUT_OFFICE();
    CSlideGraphicDialog* page = OpenWizard();
    ASSERT_TRUE(page);
    page->SetChecked(0, true);
    // A name that leads out of the graphic files folder is refused before any cue is converted.
    page->SetFolderName("../outside");
    page->OnNext();
    EXPECT_TRUE(conversions.empty());
    ASSERT_FALSE(MessageBoxTestMode::Shown().empty());
    EXPECT_TRUE(MessageBoxTestMode::Shown().back().text.StartsWith("Unable to create folder\n"));

    // Cleared so that the count of one below covers the failed load alone.
    MessageBoxTestMode::Clear();
    std::ofstream(std::string(dir.utf8_string()) + "/broken.pptx") << "no slides here";
    EXPECT_FALSE(page->LoadPresentation(dir + "/broken.pptx"));
    ASSERT_EQ(MessageBoxTestMode::Shown().size(), 1u);
    EXPECT_EQ(MessageBoxTestMode::Shown()[0].text, "Invalid opening selected file.");
    // After the failed load the list still shows the five slides of the file that was open before.
    EXPECT_EQ(page->GetSlideList()->GetSlideCount(), 5);
}

TEST_F(SlideWizardTest, LyricImportTagsOrdersAndSavesTheSong)
{
    // Set before the wizard is built, as OpenLyricImport does; the zero count says that no slides
    // are behind this text.
    TheSlideImportState().LyricText = "Amazing grace how sweet\r\n\r\nMy chains are gone";
    TheSlideImportState().CheckedCount = 0;
    auto* lyrics = new CLyricImport(nullptr);
    wizard = lyrics;
    lyrics->Init();
    lyrics->Show();
    CSlideTextDialog* data = lyrics->GetTextPage();
    ASSERT_TRUE(data);
    EXPECT_EQ(data->GetTextEdit()->GetValue(), TheSlideImportState().LyricText);
    // The ID offered for the first song of an empty library.
    EXPECT_EQ(data->Fields().SongId, "U-0001");
    // Next without a title has to stay on the page and say why. The same call succeeds once the
    // title is in.
    EXPECT_FALSE(data->OnNext());   // no title
    EXPECT_EQ(MessageBoxTestMode::Shown().back().text, "Title and CV Song ID' must not be empty.");
    data->Fields().Title = "Amazing Grace";
    data->ShowFields();
    ASSERT_TRUE(data->OnNext());
    SlideLyricDialog* page = lyrics->GetLyricPage();
    ASSERT_TRUE(page);
    // This wizard has no slide page, so its song data is page 0 and the lyrics page 1. In the
    // slide wizard they are pages 1 and 2.
    EXPECT_EQ(lyrics->GetCurrentPage(), 1);

    // Tagging takes the selected words out of the text box and moves the number on, from 1 to 2.
    Select(page->GetTextEdit(), "Amazing grace how sweet");
    page->TagStanza(0);
    EXPECT_EQ(page->GetNumber(0)->GetValue(), "2");
    EXPECT_FALSE(page->GetTextEdit()->GetValue().Contains("Amazing"));
    // The same stanza again is refused and its text stays.
    page->GetNumber(0)->ChangeValue("1");
    Select(page->GetTextEdit(), "My chains");
    page->TagStanza(0);
    EXPECT_EQ(MessageBoxTestMode::Shown().back().text, "Verse 1 already exists. Please choose another one.");
    EXPECT_TRUE(page->GetTextEdit()->GetValue().Contains("My chains"));
    // The refusal also advances the number: 1 was taken, so 2 is offered next.
    EXPECT_EQ(page->GetNumber(0)->GetValue(), "2");
    Select(page->GetTextEdit(), "My chains are gone");
    page->TagStanza(1);
    ASSERT_EQ(page->GetContents()->GetCount(), 2u);

    // Chorus first by a drop at the top, then the verse behind it.
    page->GetContents()->SetSelection(1);
    // Stands for a finished drag. The event's integer is the entry of the contents list, and the
    // tree's drop position says where it goes: -1 is the top, and 1 with one stanza present is
    // behind it.
    wxCommandEvent drop(EVT_CONTENT_DROPPED);
    drop.SetInt(1);
    page->GetTree()->SetDropPosition(-1);
    page->ProcessWindowEvent(drop);
    page->GetContents()->SetSelection(0);
    drop.SetInt(0);
    page->GetTree()->SetDropPosition(1);
    page->ProcessWindowEvent(drop);
    // The address is kept to show further down that Back and Next go on with this very song and do
    // not build another.
    CLyricItem* song = TheSlideImportState().CurrentSong.get();
    ASSERT_TRUE(song);
    ASSERT_EQ(song->Slides.GetSize(), 2);
    EXPECT_EQ(song->Slides[0].SlideType, SlideChorus);
    EXPECT_EQ(song->Slides[1].SlideType, SlideVerse);

    // Back and Next keep the song with its tags and play order.
    page->NavigateBack(2);
    EXPECT_EQ(lyrics->GetCurrentPage(), 0);
    ASSERT_TRUE(data->OnNext());
    EXPECT_EQ(TheSlideImportState().CurrentSong.get(), song);
    EXPECT_EQ(song->Content.size(), 2u);
    EXPECT_EQ(song->Slides.GetSize(), 2);
    EXPECT_EQ(page->GetContents()->GetCount(), 2u);

    // A lyric import ends in the library only: the record is there, no cue goes to the script, and
    // the kept text is cleared for the next run.
    ASSERT_TRUE(page->OnImport());
    EXPECT_GE(FindSongRecordInLibrary("Amazing Grace", "U-0001"), 0);
    EXPECT_TRUE(conversions.empty());
    EXPECT_EQ(lyrics->GetReturnCode(), wxID_OK);
    EXPECT_TRUE(TheSlideImportState().LyricText.empty());
}

TEST_F(SlideWizardTest, LyricCueTypeImportsTheSongAndHandsItsCueToTheScript)
{
    SKIP_WITHOUT_OFFICE();
    CSlideGraphicDialog* page = OpenWizard("ppt");
    ASSERT_TRUE(page);
    page->SetCueType(CSlideGraphicDialog::kLyric);
    page->SetChecked(2, true);
    page->OnNext();
    // The song text is sorted by the tops, so the upper line comes first here although it is the
    // later shape.
    EXPECT_EQ(TheSlideImportState().LyricText, "Upper line\r\nLower line");
    CSlideTextDialog* data = wizard->GetTextPage();
    ASSERT_TRUE(data);
    data->Fields().Title = "Lines";
    data->ShowFields();
    ASSERT_TRUE(data->OnNext());
    SlideLyricDialog* lyric = wizard->GetLyricPage();
    ASSERT_TRUE(lyric);
    lyric->GetTextEdit()->SetSelection(-1, -1);
    lyric->TagStanza(0);
    lyric->GetContents()->SetSelection(0);
    lyric->AddSelected();
    ASSERT_TRUE(lyric->OnImport());
    // Lyric cues use the same command as graphic cues and differ by the kind, 2 instead of 0.
    ASSERT_EQ(conversions.size(), 1u);
    EXPECT_EQ(conversions[0].command, 55055);
    EXPECT_EQ(conversions[0].kind, 2);
    // The song must still be there while the script converts the cue and be gone from the state
    // afterwards.
    EXPECT_TRUE(conversions[0].hadSong);
    EXPECT_FALSE(TheSlideImportState().CurrentSong);
    EXPECT_GE(FindSongRecordInLibrary("Lines", "U-0001"), 0);
    EXPECT_EQ(ResultText(), "1 slide(s) has been imported and assigned to Lyric cue.");
}

TEST_F(SlideWizardTest, TaggedSongTextIsLeftToTheTextImporter)
{
    int runs = 0;
    // Replaces the wizard's run: the comma expression counts the call and answers 0.
    GetSlideImportRunners().run = [&runs](SlideImport&) { return ++runs, 0; };
    EXPECT_FALSE(RunLyricImport(nullptr, "Title: a\r\nAuthor: b\r\nSong ID: c\r\n"));
    EXPECT_EQ(runs, 0);
    // One key is not enough to count as tagged. The answer is true although the run itself
    // returned 0, so it tells who takes the text and not whether a song was imported.
    EXPECT_TRUE(RunLyricImport(nullptr, "Title: a\r\nwords"));
    EXPECT_EQ(runs, 1);
    GetSlideImportRunners().run = nullptr;
}

TEST_F(SlideWizardTest, ProgressWithATotalOfZeroShowsZeroPercent)
{
    CSlideImportStatusBar progress(nullptr, "Opening:", 0);
    // Step 0 of 0 has to show 0 and not divide by the total. The percent sign is a label of its
    // own, so the percent text is the bare number.
    progress.SetStep(0);
    progress.UpdateProgress();
    EXPECT_EQ(progress.GetPercentText(), "0");
    EXPECT_EQ(dynamic_cast<wxStaticText*>(progress.FindWindow(CSlideImportStatusBar::IDC_PERCENT_SIGN))->GetLabel(),
              "%");
}

TEST_F(SlideWizardTest, AddSongStartsFromTheGivenSongAndHandsBackWhatWasSaved)
{
    // A function and not an object, because RunPCOImport takes the song over and the test needs a
    // new one for the second run.
    auto given = [] {
        auto song = std::make_unique<CLyricItem>();
        song->SongTitle = "Free";
        song->SongID = "PCO-9";
        song->Author = "B";
        song->CCLI = "1000";
        return song;
    };
    wxString caption, fields;
    // Works the wizard in place of its modal loop. What it returns counts as the dialog's result,
    // so a refused step has to answer wxID_CANCEL.
    GetSlideImportRunners().run = [&](SlideImport& wizard) {
        caption = wizard.GetTitle();
        CSlideTextDialog* data = wizard.GetTextPage();
        // The fields are joined into one string, so a single comparison checks that the song's
        // data and the whole text reached the page.
        fields = data->Fields().Title + "|" + data->Fields().SongId + "|" + data->Fields().Author + "|" +
                 data->Fields().Ccli + "|" + data->GetTextEdit()->GetValue();
        if (!data->OnNext())
            return int(wxID_CANCEL);
        SlideLyricDialog* page = wizard.GetLyricPage();
        Select(page->GetTextEdit(), "Free words");
        page->TagStanza(0);
        page->GetContents()->SetSelection(0);
        wxCommandEvent drop(EVT_CONTENT_DROPPED);
        drop.SetInt(0);
        page->GetTree()->SetDropPosition(-1);
        page->ProcessWindowEvent(drop);
        return page->OnImport() ? wizard.GetReturnCode() : int(wxID_CANCEL);
    };
    wxString title, songId;
    EXPECT_TRUE(RunPCOImport(nullptr, "Free\r\nB\r\n\r\nFree words", given(), title, songId));
    EXPECT_EQ(caption, "Add Song");
    EXPECT_EQ(fields, "Free|PCO-9|B|1000|Free\r\nB\r\n\r\nFree words");
    // Title and ID come back from the song as it was saved, so the caller can find its record
    // again.
    EXPECT_EQ(title, "Free");
    EXPECT_EQ(songId, "PCO-9");
    EXPECT_GE(FindSongRecordInLibrary("Free", "PCO-9"), 0);
    EXPECT_FALSE(TheSlideImportState().CurrentSong);
    EXPECT_FALSE(TheSlideImportState().SongMode);

    // Cancelled: nothing comes back and the import state is left clean.
    GetSlideImportRunners().run = [](SlideImport&) { return int(wxID_CANCEL); };
    // Emptied first, so that a title written in spite of the cancel would show.
    title.clear();
    EXPECT_FALSE(RunPCOImport(nullptr, "x", given(), title, songId));
    EXPECT_TRUE(title.empty());
    EXPECT_FALSE(TheSlideImportState().CurrentSong);
    EXPECT_TRUE(TheSlideImportState().LyricText.empty());
    // The functions set here may refer to locals of this test, so none is left in the runners when
    // it ends.
    GetSlideImportRunners().run = nullptr;
}

TEST_F(SlideWizardTest, RefusedSlideCuesAreNotReportedAsImported)
{
    SKIP_WITHOUT_OFFICE();
    CSlideGraphicDialog* page = OpenWizard();
    ASSERT_TRUE(page);
    acceptCues = false;
    page->SetChecked(1, true);
    // Both kinds go through the same refusal: one message, the slide page stays, and no result
    // page is made.
    for (int type : {CSlideGraphicDialog::kGraphic, CSlideGraphicDialog::kText}) {
        SCOPED_TRACE(type);
        MessageBoxTestMode::Clear();
        page->SetCueType(type);
        page->OnNext();
        EXPECT_EQ(wizard->GetCurrentPage(), 0);
        EXPECT_FALSE(wizard->GetPage(3));
        ASSERT_EQ(MessageBoxTestMode::Shown().size(), 1u);
        EXPECT_EQ(MessageBoxTestMode::Shown()[0].text,
                  "The cues could not be added to the script: open a script and try again.");
    }
    // Each attempt did reach the script once, so it is the script's answer that stops the wizard
    // and not an earlier check.
    EXPECT_EQ(conversions.size(), 2u);
}

TEST_F(SlideWizardTest, RefusedLyricCueKeepsTheSongForAnotherImport)
{
    TheSlideImportState().LyricText = "Kept words";
    // SetUp does not reset this message, and the test later expects it to be empty after the
    // refusal.
    TheSlideImportState().ResultMessage.clear();
    OpenEmptyWizard();
    TheSlideImportState().CheckedCount = 1;
    wizard->ShowPage(1);
    SlideLyricDialog* page = SongDataNext("Kept");
    ASSERT_TRUE(page);
    TagAllAsVerse(page);
    CLyricItem* song = TheSlideImportState().CurrentSong.get();
    ASSERT_TRUE(song);
    ASSERT_EQ(song->Slides.GetSize(), 1);

    acceptCues = false;
    // A refusal has to leave everything for a second try: the lyric page, the same song object and
    // its play order.
    EXPECT_FALSE(page->OnImport());
    EXPECT_EQ(wizard->GetCurrentPage(), 2);
    EXPECT_EQ(TheSlideImportState().CurrentSong.get(), song);
    EXPECT_EQ(song->Slides.GetSize(), 1);
    EXPECT_TRUE(TheSlideImportState().ResultMessage.empty());
    ASSERT_FALSE(MessageBoxTestMode::Shown().empty());
    EXPECT_EQ(MessageBoxTestMode::Shown().back().text,
              "The cues could not be added to the script: open a script and try again.");

    // With a script open the same page imports the kept song.
    acceptCues = true;
    ASSERT_TRUE(page->OnImport());
    // The first entry is the refused call and the second the accepted one, made with the kept
    // song.
    ASSERT_EQ(conversions.size(), 2u);
    EXPECT_TRUE(conversions[1].hadSong);
    EXPECT_FALSE(TheSlideImportState().CurrentSong);
    EXPECT_EQ(ResultText(), "1 slide(s) has been imported and assigned to Lyric cue.");
}

TEST_F(SlideWizardTest, AfterARefusedImportTheSavedRecordStaysTheWizardsOwn)
{
    TheSlideImportState().LyricText = "Kept words";
    OpenEmptyWizard();
    TheSlideImportState().CheckedCount = 1;
    wizard->ShowPage(1);
    CSlideTextDialog* data = wizard->GetTextPage();
    SlideLyricDialog* page = SongDataNext("Kept");
    ASSERT_TRUE(page);
    TagAllAsVerse(page);
    // Remembered because the ID is changed further down and the old record has to be looked up
    // under it.
    const wxString firstId = data->Fields().SongId;
    acceptCues = false;
    EXPECT_FALSE(page->OnImport());
    // The library record is written even though the script refused the cue. The rest of the test
    // depends on it being there.
    const int record = FindSongRecordInLibrary("Kept", firstId);
    ASSERT_GE(record, 0);

    // Back and Next: the record this run saved is no reason to stay on the song data.
    MessageBoxTestMode::Clear();
    page->NavigateBack(2);
    // Title and ID are already in the library now, which would normally stop Next. The wizard has
    // to recognise its own record.
    ASSERT_TRUE(data->OnNext());
    EXPECT_TRUE(MessageBoxTestMode::Shown().empty());
    // Another id: the next Import saves over that same record.
    page->NavigateBack(2);
    data->Fields().SongId = "U-0777";
    data->ShowFields();
    ASSERT_TRUE(data->OnNext());
    acceptCues = true;
    ASSERT_TRUE(page->OnImport());
    // The same record number under the new ID, and nothing under the old one: the record was
    // overwritten and no second one added.
    EXPECT_EQ(FindSongRecordInLibrary("Kept", "U-0777"), record);
    EXPECT_LT(FindSongRecordInLibrary("Kept", firstId), 0);
}

TEST_F(SlideWizardTest, ATemplatePickedAfterBackReachesTheKeptSong)
{
    // The templates have to be on disk and loaded before the song is made, as the song takes
    // "Plain" when the song data page goes on.
    LyricTemplates templates(dir);
    TheSlideImportState().LyricText = "Kept words";
    TheSlideImportState().LyricTemplateName = "Plain";
    OpenEmptyWizard();
    TheSlideImportState().CheckedCount = 1;
    wizard->ShowPage(1);
    SlideLyricDialog* page = SongDataNext("Kept");
    ASSERT_TRUE(page);
    TagAllAsVerse(page);
    CLyricItem* song = TheSlideImportState().CurrentSong.get();
    ASSERT_TRUE(song);
    EXPECT_EQ(song->Template, "Plain");

    // Back on the slides another lyric template was picked in the gallery.
    page->NavigateBack(2);
    // Sets directly what picking another template on the slide page would leave in the state.
    TheSlideImportState().LyricTemplateName = "Bold";
    ASSERT_TRUE(wizard->GetTextPage()->OnNext());
    // Still the same song object: only its template is replaced, while the tagged stanza and the
    // play order stay.
    ASSERT_EQ(TheSlideImportState().CurrentSong.get(), song);
    EXPECT_EQ(song->Template, "Bold");
    EXPECT_EQ(song->Content.size(), 1u);
    EXPECT_EQ(song->Slides.GetSize(), 1);
}

TEST_F(SlideWizardTest, TheArrowsGoOnFromTheNumberInTheEdit)
{
    CLyricImport* lyrics = OpenLyricImport("Alpha");
    Type(lyrics->GetTextPage(), "Title", "Arrows");
    Press(lyrics->GetTextPage(), 1);
    SlideLyricDialog* page = lyrics->GetLyricPage();
    ASSERT_TRUE(page);
    auto* verseSpin = dynamic_cast<wxSpinButton*>(page->FindWindow(1053));
    auto* otherSpin = dynamic_cast<wxSpinButton*>(page->FindWindow(2158));
    ASSERT_TRUE(verseSpin && otherSpin);

    // Typed: a number of 1 to 255 moves the arrows, any other text leaves them.
    page->GetNumber(0)->SetValue("7");
    EXPECT_EQ(verseSpin->GetValue(), 7);
    // 300 is out of range, so the arrows stay at 7 while the edit keeps what was typed.
    page->GetNumber(0)->SetValue("300");
    EXPECT_EQ(verseSpin->GetValue(), 7);

    // Written by the page: the combo puts its kind's counter into the edit.
    page->GetNumber(4)->SetValue("9");
    ASSERT_EQ(otherSpin->GetValue(), 9);
    wxChoice* kinds = page->GetOtherKind();
    // Selecting from code sends no event, so the choice event is made by hand to let the page
    // react.
    kinds->SetSelection(2);
    wxCommandEvent choose(wxEVT_CHOICE, kinds->GetId());
    choose.SetInt(2);
    choose.SetEventObject(kinds);
    kinds->ProcessWindowEvent(choose);
    long shown = 0;
    ASSERT_TRUE(page->GetNumber(4)->GetValue().ToLong(&shown));
    // The edit must show the counter of the newly chosen kind and not the 9 typed before, and the
    // arrows have to go on from that same number.
    EXPECT_NE(shown, 9);
    EXPECT_EQ(otherSpin->GetValue(), int(shown));
}

TEST_F(SlideWizardTest, AFailedLoadKeepsTheListOnlyWhileTheOpenFileReadsAgain)
{
    SKIP_WITHOUT_OFFICE();
    CSlideGraphicDialog* page = OpenWizard();
    ASSERT_TRUE(page);
    // A copy of its own, because the test spoils the file later and the converted fixture is
    // shared with other test processes.
    const std::string own = std::string(dir.utf8_string()) + "/own.pptx";
    std::filesystem::copy_file(source, own);
    ASSERT_TRUE(page->LoadPresentation(wxString::FromUTF8(own)));
    const std::string broken = std::string(dir.utf8_string()) + "/broken.pptx";
    std::ofstream(broken) << "no slides here";
    EXPECT_FALSE(page->LoadPresentation(wxString::FromUTF8(broken)));
    // The broken file is refused and the copy is still readable, so its slides and the open
    // presentation stay.
    EXPECT_EQ(page->GetSlideList()->GetSlideCount(), 5);
    EXPECT_TRUE(page->GetPresentation().IsOpen());

    // The open file went bad as well: nothing is left behind the list.
    std::ofstream(own, std::ios::trunc) << "gone bad";
    // Checking a slide first means Next could be used, so the last check shows that the failed
    // load disabled it.
    page->SetChecked(0, true);
    // Now neither the new file nor the previous one can be read, so the page has to drop the list
    // and close instead of showing slides it cannot import.
    EXPECT_FALSE(page->LoadPresentation(wxString::FromUTF8(broken)));
    EXPECT_FALSE(page->IsLoaded());
    EXPECT_FALSE(page->GetPresentation().IsOpen());
    EXPECT_EQ(page->GetSlideList()->GetSlideCount(), 0);
    EXPECT_FALSE(page->GetNextButton()->IsEnabled());
}

TEST_F(SlideWizardTest, MinusOnAContinuationPageTakesItsWholeStanzaOut)
{
    CLyricImport* lyrics = OpenLyricImport("Long verse\r\n\r\nChorus");
    Type(lyrics->GetTextPage(), "Title", "Pages");
    Press(lyrics->GetTextPage(), 1);
    SlideLyricDialog* page = lyrics->GetLyricPage();
    ASSERT_TRUE(page);
    Select(page->GetTextEdit(), "Long verse");
    Press(page, SlideLyricDialog::IDC_VERSE);
    Select(page->GetTextEdit(), "Chorus");
    Press(page, SlideLyricDialog::IDC_CHORUS);
    // Verse then chorus dropped into the play order.
    for (int entry : {0, 1}) {
        // Entry 0, the verse, goes to the top of the empty order and entry 1, the chorus, to
        // position 1 behind it.
        wxCommandEvent drop(EVT_CONTENT_DROPPED);
        drop.SetInt(entry);
        page->GetTree()->SetDropPosition(entry == 0 ? -1 : 1);
        page->ProcessWindowEvent(drop);
    }
    CLyricItem* song = TheSlideImportState().CurrentSong.get();
    ASSERT_TRUE(song);
    ASSERT_EQ(song->Slides.GetSize(), 2);
    ASSERT_EQ(song->Slides[0].SlideType, SlideVerse);
    // The verse runs over two pages, as the song's layout splits it.
    CVerse continuation = song->Slides[0];
    // The first page gets Sub 1 and its copy Sub 2, which gives the order verse page 1, verse page
    // 2, chorus.
    song->Slides[0].Sub = 1;
    continuation.Sub = 2;
    song->Slides.InsertAt(1, continuation);
    CPlayOrderTreeCtrl* tree = page->GetTree();
    // The song was changed behind the tree's back, so the rows are rebuilt before one is looked
    // up.
    tree->LoadItem(song);
    const wxTreeItemId second = tree->GetNextSibling(tree->GetFirstRoot());
    ASSERT_TRUE(second.IsOk());
    ASSERT_EQ(tree->GetItemPositionOf(second), 1);
    tree->SelectItem(second);
    // Brings the buttons up to date at once, without waiting for the page's timer, so that the
    // remove button can be pressed next.
    page->UpdateButtons();

    Press(page, SlideLyricDialog::IDC_REMOVE);
    // Both pages of the verse are gone from the song, and the tree, counted without nested items,
    // shows the one remaining row.
    ASSERT_EQ(song->Slides.GetSize(), 1);
    EXPECT_EQ(song->Slides[0].SlideType, SlideChorus);
    EXPECT_EQ(tree->GetChildrenCount(tree->GetRootItem(), false), 1u);
}

TEST_F(SlideWizardTest, EnterPressesTheShownPagesButton)
{
    // The text and the count are set by hand because no slide page has supplied them.
    TheSlideImportState().LyricText = "Enter words";
    OpenEmptyWizard();
    TheSlideImportState().CheckedCount = 1;
    wizard->ShowPage(1);
    CSlideTextDialog* data = wizard->GetTextPage();
    ASSERT_TRUE(data);
    data->Fields().Title = "Enter";
    data->ShowFields();
    // The pages' main buttons share the ID 1, so the parent is compared as well to tell which page
    // the button is on. wxWidgets and GTK both have to name the same button, since GTK is the one
    // that acts on Enter.
    auto defaultIsOn = [this](wxWindow* page) {
        wxWindow* item = wizard->GetDefaultItem();
        return item && item->GetId() == 1 && item->GetParent() == page &&
               gtk_window_get_default_widget(GTK_WINDOW(wizard->GetHandle())) == item->GetHandle();
    };
    EXPECT_TRUE(defaultIsOn(data));
    PressEnter(wizard);
    ASSERT_EQ(wizard->GetCurrentPage(), 2);
    SlideLyricDialog* page = wizard->GetLyricPage();
    EXPECT_TRUE(defaultIsOn(page));

    // Back on the song data, Enter goes forward again, not the hidden Import.
    page->NavigateBack(2);
    EXPECT_TRUE(defaultIsOn(data));
    PressEnter(wizard);
    EXPECT_EQ(wizard->GetCurrentPage(), 2);
    // Had Enter reached the hidden Import button, it would have complained about the missing play
    // order or handed a cue to the script.
    EXPECT_TRUE(MessageBoxTestMode::Shown().empty());
    EXPECT_TRUE(conversions.empty());

    TagAllAsVerse(page);
    PressEnter(wizard);
    ASSERT_EQ(wizard->GetCurrentPage(), 3);
    EXPECT_EQ(conversions.size(), 1u);
    // Enter on the result page is "Import More Slides": nothing is imported again.
    EXPECT_TRUE(defaultIsOn(wizard->GetPage(3)));
    PressEnter(wizard);
    EXPECT_EQ(wizard->GetCurrentPage(), 0);
    EXPECT_EQ(conversions.size(), 1u);
}

TEST_F(SlideWizardTest, OtherSlidesAfterBackGiveTheSongPagesTheirText)
{
    SKIP_WITHOUT_OFFICE();
    CSlideGraphicDialog* page = OpenWizard();
    ASSERT_TRUE(page);
    // The lyric type leads from the slides through the song pages, and the checked slides provide
    // the text.
    page->SetCueType(CSlideGraphicDialog::kLyric);
    page->SetChecked(2, true);
    page->OnNext();
    SlideLyricDialog* lyric = SongDataNext("Lines");
    ASSERT_TRUE(lyric);
    TagAllAsVerse(lyric);
    CSlideTextDialog* data = wizard->GetTextPage();

    // A slide to check after going back, and whether the stanzas tagged before still belong to its
    // text.
    struct Case {
        int slide;
        bool tagsKept;
    };
    // Index 2 is the same slide as before: the text is unchanged and the tags stay. Index 1 brings
    // another text, so the tags and the play order are dropped.
    for (const Case c : {Case{2, true}, Case{1, false}}) {
        SCOPED_TRACE(c.slide);
        // Two steps back, from the lyrics over the song data to the slides.
        lyric->NavigateBack(2);
        data->NavigateBack(2);
        ASSERT_EQ(wizard->GetCurrentPage(), 0);
        page->UncheckAll();
        page->SetChecked(c.slide, true);
        page->OnNext();
        ASSERT_EQ(wizard->GetCurrentPage(), 1);
        EXPECT_EQ(data->GetTextEdit()->GetValue(), TheSlideImportState().LyricText);
        ASSERT_TRUE(data->OnNext());
        CLyricItem* song = TheSlideImportState().CurrentSong.get();
        ASSERT_TRUE(song);
        // The title typed earlier survives in both cases; only stanzas and order depend on the
        // text.
        EXPECT_EQ(song->SongTitle, "Lines");
        EXPECT_EQ(song->Content.size(), c.tagsKept ? 1u : 0u);
        EXPECT_EQ(song->Slides.GetSize(), c.tagsKept ? 1 : 0);
        EXPECT_EQ(lyric->GetContents()->GetCount(), c.tagsKept ? 1u : 0u);
        // The tagger keeps a pointer to its song, so if the state now holds another song the
        // tagger has to be moved to it.
        EXPECT_EQ(lyric->GetTagger().GetSong(), song);
        // Compared only in this case: with the tags kept, the tagged words have already been taken
        // out of the text box.
        if (!c.tagsKept) {
            EXPECT_EQ(lyric->GetTextEdit()->GetValue(), TheSlideImportState().LyricText);
        }
    }
    EXPECT_TRUE(TheSlideImportState().LyricText.Contains("Hello slide"));
}

TEST_F(SlideWizardTest, CommonBackgroundIsKeptOnlyWhenItsPictureWasWritten)
{
    SKIP_WITHOUT_OFFICE();
    CSlideGraphicDialog* page = OpenWizard();
    ASSERT_TRUE(page);
    page->SetCueType(CSlideGraphicDialog::kLyric);
    page->SetConvertBackgrounds(true);
    page->SetChecked(1, true);
    // A folder where the picture belongs: the picture cannot be written.
    const wxString picture = place + "/import-slides/import-slidesbg.jpg";
    // A folder under the picture's name makes writing the file fail.
    ASSERT_TRUE(wxFileName::Mkdir(picture, wxS_DIR_DEFAULT, wxPATH_MKDIR_FULL));
    // With a file inside, the folder cannot be removed as an empty one, so the obstacle holds.
    std::ofstream(std::string((picture + "/keep").utf8_string())) << "x";
    page->OnNext();
    // The failed picture does not stop the import, but the path stays empty so that the song does
    // not refer to a file that is not there.
    EXPECT_EQ(wizard->GetCurrentPage(), 1);
    EXPECT_TRUE(TheSlideImportState().CommonBackgroundPath.empty());

    // Removed with its content, so the same steps can now write the picture. The common background
    // has no slide number in its name.
    wxFileName::Rmdir(picture, wxPATH_RMDIR_RECURSIVE);
    wizard->GetTextPage()->NavigateBack(2);
    page->OnNext();
    EXPECT_EQ(TheSlideImportState().CommonBackgroundPath, picture);
    EXPECT_TRUE(wxFileExists(picture));
}

TEST_F(SlideWizardTest, OtherCountsAPressWithNothingSelected)
{
    OpenLyricImport("Some words");
    SlideLyricDialog* page = SongDataNext("Counted");
    ASSERT_TRUE(page);
    const int tag = 6;   // "Tag", the last "Other" kind
    page->GetOtherKind()->SetSelection(tag);
    // Puts the cursor at the start with nothing selected, so both presses have no text to tag.
    page->GetTextEdit()->SetSelection(0, 0);
    page->TagStanza(4);
    page->TagStanza(4);
    ASSERT_EQ(MessageBoxTestMode::Shown().size(), 2u);
    EXPECT_EQ(MessageBoxTestMode::Shown()[1].text, "Please select some text.");
    // The counter rises before the selection is checked: from 1, two refused presses make it 3,
    // although no tag was added.
    EXPECT_EQ(page->GetTagger().OtherCounter(tag), 3);
    EXPECT_TRUE(page->GetTagger().Tags().empty());
    EXPECT_EQ(page->GetTextEdit()->GetValue(), "Some words");
}

// An environment variable set while it lives.
class ScopedEnvironment {
public:
    // The old value is copied into a string, because the pointer from getenv may become invalid
    // once the variable is set again. Whether it existed is kept apart, so that an empty variable
    // and a missing one are both restored as they were.
    ScopedEnvironment(const char* name, const wxString& value) : m_name(name)
    {
        const char* old = std::getenv(name);
        m_had = old != nullptr;
        m_old = old ? old : "";
        setenv(name, value.utf8_string().c_str(), 1);
    }
    ~ScopedEnvironment()
    {
        if (m_had)
            setenv(m_name, m_old.c_str(), 1);
        else
            unsetenv(m_name);
    }

private:
    // Only the pointer is kept, so the name has to outlive the object, as a string literal does.
    const char* m_name;
    bool m_had = false;
    std::string m_old;
};

TEST_F(SlideWizardTest, WithoutLibreOfficeTheProgramSaysSoAndNoWizardStays)
{
    // An empty folder as the whole PATH hides the office program; the assertion below makes sure
    // that it really is not found.
    const wxString empty = dir + "/no-programs";
    ASSERT_TRUE(wxFileName::Mkdir(empty));
    ScopedEnvironment noOffice("PATH", empty);
    ASSERT_TRUE(FindOfficeProgram().empty());
    const wxString message = "LibreOffice Impress is not installed: presentations cannot be read.";

    int runs = 0;
    GetSlideImportRunners().run = [&runs](SlideImport&) { return ++runs, 0; };
    RunSlideImport(nullptr, dir + "/talk.pptx");
    GetSlideImportRunners().run = nullptr;
    // The message comes before any wizard is run, so the runner is not called.
    EXPECT_EQ(runs, 0);
    ASSERT_EQ(MessageBoxTestMode::Shown().size(), 1u);
    EXPECT_EQ(MessageBoxTestMode::Shown()[0].text, message);
    EXPECT_TRUE(MessageBoxTestMode::Shown()[0].type & MB_ICONERROR);

    // A wizard whose office went away: its first page says the same and the wizard closes.
    MessageBoxTestMode::Clear();
    // Built directly, past the check in RunSlideImport, to reach the page's own handling of the
    // missing program.
    wizard = new SlideImport(nullptr, dir + "/talk.pptx");
    wizard->Init();
    wizard->Show();
    ASSERT_EQ(MessageBoxTestMode::Shown().size(), 1u);
    EXPECT_EQ(MessageBoxTestMode::Shown()[0].text, message);
    EXPECT_FALSE(wizard->GetGraphicPage()->IsLoaded());
    // The wizard does not close within Show but through the event queue, so the events have to run
    // before it is hidden.
    wxTheApp->Yield(true);
    EXPECT_FALSE(wizard->IsShown());
    EXPECT_EQ(wizard->GetReturnCode(), wxID_CANCEL);
}

TEST_F(SlideWizardTest, WithoutATemporaryFolderTheWizardSaysSoAndCloses)
{
    SKIP_WITHOUT_OFFICE();
    // The talk.pptx named below is not created either, and the message is about the temporary
    // folder: that failure is met first.
    ScopedEnvironment noTemporary("TMPDIR", dir + "/missing");
    wizard = new SlideImport(nullptr, dir + "/talk.pptx");
    wizard->Init();
    wizard->Show();
    ASSERT_EQ(MessageBoxTestMode::Shown().size(), 1u);
    EXPECT_EQ(MessageBoxTestMode::Shown()[0].text, "Error in creating temporary files.");
    EXPECT_FALSE(wizard->GetGraphicPage()->IsLoaded());
    // As with the missing program, the closing happens when the queued events are handled.
    wxTheApp->Yield(true);
    EXPECT_FALSE(wizard->IsShown());
    EXPECT_EQ(wizard->GetReturnCode(), wxID_CANCEL);
}

// A package whose slide list is empty, as a presentation program saves one with no slide.
bool WriteEmptyPresentation(const std::filesystem::path& file)
{
    const char* rels = R"(<?xml version="1.0" encoding="UTF-8"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">
<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="ppt/presentation.xml"/>
</Relationships>)";
    // The slide size is in EMU, 360000 to the centimetre: 9144000 x 6858000 is 25.4 x 19.05 cm,
    // the same 4:3 page as the fixture.
    const char* presentation = R"(<?xml version="1.0" encoding="UTF-8"?>
<p:presentation xmlns:p="http://schemas.openxmlformats.org/presentationml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">
<p:sldIdLst/><p:sldSz cx="9144000" cy="6858000"/></p:presentation>)";
    const char* presentationRels = R"(<?xml version="1.0" encoding="UTF-8"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"/>)";
    return officetest::WritePackage(file, {{"_rels/.rels", rels},
                                           {"ppt/presentation.xml", presentation},
                                           {"ppt/_rels/presentation.xml.rels", presentationRels}});
}

TEST_F(SlideWizardTest, APresentationWithoutSlidesLeavesNextDisabled)
{
    SKIP_WITHOUT_OFFICE();
    const std::filesystem::path file = std::filesystem::path(dir.utf8_string()) / "empty.pptx";
    ASSERT_TRUE(WriteEmptyPresentation(file));
    wizard = new SlideImport(nullptr, wxString::FromUTF8(file.string()));
    wizard->Init();
    wizard->Show();
    CSlideGraphicDialog* page = wizard->GetGraphicPage();
    // No slides is a successful load and not an error: the page counts as loaded and no message
    // appears, but nothing can be chosen.
    ASSERT_TRUE(page->IsLoaded());
    EXPECT_TRUE(MessageBoxTestMode::Shown().empty());
    EXPECT_EQ(page->GetSlideList()->GetSlideCount(), 0);
    EXPECT_FALSE(page->GetNextButton()->IsEnabled());
    EXPECT_FALSE(page->GetCheckAllButton()->IsEnabled());
    EXPECT_FALSE(page->GetUncheckAllButton()->IsEnabled());
    for (int id : {CSlideGraphicDialog::IDC_FIRST, CSlideGraphicDialog::IDC_PREVIOUS,
                   CSlideGraphicDialog::IDC_NEXT_SLIDE, CSlideGraphicDialog::IDC_LAST})
        EXPECT_FALSE(page->FindWindow(id)->IsEnabled()) << id;
    // Enter does not import either: wherever the focus is on the page, it says that no
    // slide is selected.
    PressEnter(wizard);
    for (int id : {CSlideGraphicDialog::IDC_SLIDES, CSlideGraphicDialog::IDC_FOLDER_NAME}) {
        MessageBoxTestMode::Clear();
        // A char hook event travels up from the control it is sent to, so the page gets to handle
        // Enter whichever of these controls has the focus.
        wxKeyEvent enter(wxEVT_CHAR_HOOK);
        enter.m_keyCode = WXK_RETURN;
        page->FindWindow(id)->ProcessWindowEvent(enter);
        ASSERT_EQ(MessageBoxTestMode::Shown().size(), 1u) << id;
        EXPECT_EQ(MessageBoxTestMode::Shown()[0].text, "There are no selected slides.");
    }
    EXPECT_EQ(wizard->GetCurrentPage(), 0);
    EXPECT_TRUE(conversions.empty());
}

TEST_F(SlideWizardTest, SongDataStaysWithItsMessageForAnEmptyOrAKnownRecord)
{
    // A record that is already in the library for the last case to collide with.
    CLyricItem known;
    known.SongTitle = "Known";
    known.SongID = "K-1";
    known.Author = "First";
    ASSERT_TRUE(SaveSongToLibrary(known, false));
    CLyricImport* lyrics = OpenLyricImport("Some words");
    CSlideTextDialog* data = lyrics->GetTextPage();
    ASSERT_TRUE(data);

    const wxString missing = "Title and CV Song ID' must not be empty.";
    const wxString exists = "A record with such Title and ID already exists in the database.";
    struct Case {
        const char* title;
        const char* id;
        const char* author;
        // Only a reference: the two strings above outlive the loop, so the cases can share them.
        const wxString& message;
    };
    // No title, no ID, and a title and ID that are both taken. The last case has another author,
    // which does not make it a different record.
    for (const Case& c : {Case{"", "U-0001", "", missing}, Case{"Fresh", "", "", missing},
                          Case{"Known", "K-1", "Someone else", exists}}) {
        SCOPED_TRACE(std::string(c.title) + "/" + c.id);
        MessageBoxTestMode::Clear();
        Type(data, "Title", c.title);
        Type(data, "CV Song ID", c.id);
        Type(data, "Author", c.author);
        Press(data, 1);
        ASSERT_EQ(MessageBoxTestMode::Shown().size(), 1u);
        EXPECT_EQ(MessageBoxTestMode::Shown()[0].text, c.message);
        // Compared as a whole and not by a bit, so an added icon would fail here.
        EXPECT_EQ(MessageBoxTestMode::Shown()[0].type, unsigned(MB_OK));
        EXPECT_EQ(lyrics->GetCurrentPage(), 0);
        EXPECT_FALSE(lyrics->GetLyricPage());
    }
    // The same title under another id is a new record.
    MessageBoxTestMode::Clear();
    // After the loop the grid still holds "Known" and "Someone else"; only the ID changes, and
    // that is enough for a new record.
    Type(data, "CV Song ID", "K-2");
    Press(data, 1);
    EXPECT_TRUE(MessageBoxTestMode::Shown().empty());
    ASSERT_EQ(lyrics->GetCurrentPage(), 1);
    CLyricItem* song = TheSlideImportState().CurrentSong.get();
    ASSERT_TRUE(song);
    EXPECT_EQ(song->SongTitle, "Known");
    EXPECT_EQ(song->SongID, "K-2");
    EXPECT_EQ(song->Author, "Someone else");
}

// The labels of the description box under the grid.
wxString DescriptionShown(wxPropertyGridManager* manager)
{
    // Joins the labels shown among the manager's direct children, divided by "|", so a caller can
    // look for the name and the description in one string.
    wxString shown;
    for (wxWindow* child : manager->GetChildren())
        if (auto* label = dynamic_cast<wxStaticText*>(child); label && label->IsShown())
            shown << label->GetLabel() << "|";
    return shown;
}

// Clicks an item's name in the grid, as the user selects it.
void ClickItem(wxPropertyGrid* grid, const wxString& name)
{
    wxPGProperty* item = grid->GetProperty(name);
    ASSERT_TRUE(item) << name;
    // Scrolled into view first, since the row's position is computed afterwards.
    grid->EnsureVisible(item);
    const wxRect row = grid->GetPropertyRect(item, item);
    // Half the splitter position is the middle of the name column, away from the value editor. The
    // rectangle is in unscrolled coordinates and a mouse event needs the window's, hence the
    // conversion.
    const wxPoint at = grid->CalcScrolledPosition(wxPoint(grid->GetSplitterPosition() / 2, row.y + row.height / 2));
    // The press and the release are both sent, and only the press carries the button as down.
    for (wxEventType type : {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP}) {
        wxMouseEvent click(type);
        click.SetPosition(at);
        click.SetLeftDown(type == wxEVT_LEFT_DOWN);
        click.SetEventObject(grid);
        grid->HandleWindowEvent(click);
    }
    ASSERT_EQ(grid->GetSelection(), item) << name;
}

TEST_F(SlideWizardTest, SongDataItemsShowTheirDescriptionsAndPasteWithATip)
{
    // Created before the wizard so that warnings from building and laying out the page are
    // collected too.
    testsupport::GtkWarnings warnings;
    CLyricImport* lyrics = OpenLyricImport("Line one\r\nLine two  \r\n\r\nRest");
    CSlideTextDialog* data = lyrics->GetTextPage();
    ASSERT_TRUE(data);
    wxPropertyGridManager* manager = data->GetGridManager();
    ASSERT_TRUE(manager);
    EXPECT_EQ(manager->GetId(), CSlideTextDialog::IDC_GRID);
    // Every row of the grid is in sight in the frame without scrolling.
    PumpEvents(50);
    EXPECT_TRUE(warnings.Messages().empty()) << warnings.Text();
    // The content is no higher than the visible part, so nothing is left to scroll.
    EXPECT_LE(data->GetGrid()->GetVirtualSize().y, data->GetGrid()->GetClientSize().y);
    struct Item {
        const char* name;
        const char* description;
    };
    const Item items[] = {{"Title", "The title of the new Song."},
                          {"Cue Name", "The Name of the created cue."},
                          {"Author", "The Author of the new Song."},
                          {"Copyright", "The name of the new Song's Copyright."},
                          {"CV Song ID", "The Song's ID in Songs Database."},
                          {"CCLI", "CCLI of the new Song."},
                          {"Page", "Reference Page of the new Song."},
                          {"Info", "The additional Information about the new Song."}};
    for (const Item& item : items) {
        SCOPED_TRACE(item.name);
        ClickItem(data->GetGrid(), item.name);
        // Lets the grid finish the selection before its description and editor button are read.
        wxTheApp->Yield(true);
        const wxString shown = DescriptionShown(manager);
        EXPECT_TRUE(shown.Contains(item.name)) << shown;
        EXPECT_TRUE(shown.Contains(item.description)) << shown;
        // Every item's in-place button pastes, and its tip says so.
        wxWindow* button = data->GetGrid()->GetEditorControlSecondary();
        ASSERT_TRUE(button);
        EXPECT_EQ(button->GetToolTipText(), "Paste selected text");
    }

    // Three lines pasted into Author through its button: one line, no trailing blank.
    const wxString converted = data->GetTextEdit()->GetValue();
    // Selects from "Line one" up to just before "Rest", which takes in the two trailing blanks and
    // the empty line. The paste has to turn that into one line.
    data->GetTextEdit()->SetSelection(converted.Find("Line one"), converted.Find("Rest"));
    ClickItem(data->GetGrid(), "Author");
    wxWindow* button = data->GetGrid()->GetEditorControlSecondary();
    ASSERT_TRUE(button);
    wxCommandEvent press(wxEVT_BUTTON, button->GetId());
    press.SetEventObject(button);
    button->ProcessWindowEvent(press);
    // The pasted value has to reach the fields and the grid alike.
    EXPECT_EQ(data->Fields().Author, "Line one Line two");
    EXPECT_EQ(data->GetGrid()->GetPropertyValueAsString("Author"), "Line one Line two");
}

TEST_F(SlideWizardTest, TheStanzaControlsTagNumberAndOrderTheSong)
{
    CLyricImport* lyrics = OpenLyricImport("Alpha\r\n\r\nBeta\r\n\r\nGamma");
    CSlideTextDialog* data = lyrics->GetTextPage();
    Type(data, "Title", "Tagged");
    Press(data, 1);
    SlideLyricDialog* page = lyrics->GetLyricPage();
    ASSERT_TRUE(page);
    wxTextCtrl* verse = page->GetNumber(0);
    wxTextCtrl* chorus = page->GetNumber(1);
    wxTextCtrl* other = page->GetNumber(4);
    // The text of the last message, or an empty string when there is none, so a missing message
    // fails the comparison instead of reading from an empty list.
    auto shown = [] { return MessageBoxTestMode::Shown().empty() ? wxString() : MessageBoxTestMode::Shown().back().text; };

    Select(page->GetTextEdit(), "Alpha");
    Press(page, SlideLyricDialog::IDC_VERSE);
    EXPECT_EQ(verse->GetValue(), "2");
    EXPECT_FALSE(page->GetTextEdit()->GetValue().Contains("Alpha"));
    ASSERT_EQ(page->GetContents()->GetCount(), 1u);

    // Verse 1 again: refused, its text stays, the number still moves on.
    verse->SetValue("1");
    Select(page->GetTextEdit(), "Beta");
    Press(page, SlideLyricDialog::IDC_VERSE);
    EXPECT_EQ(shown(), "Verse 1 already exists. Please choose another one.");
    EXPECT_TRUE(MessageBoxTestMode::Shown().back().type & MB_ICONEXCLAMATION);
    EXPECT_TRUE(page->GetTextEdit()->GetValue().Contains("Beta"));
    // The refused number 1 still moves the edit on to 2.
    EXPECT_EQ(verse->GetValue(), "2");

    // Numbers outside 1-255 typed into the edit.
    for (const char* typed : {"0", "256", "many"}) {
        // 0 and 256 are the nearest values outside the range, and "many" is no number at all. All
        // three get the same message and neither take the text out nor add an entry.
        SCOPED_TRACE(typed);
        MessageBoxTestMode::Clear();
        chorus->SetValue(typed);
        Select(page->GetTextEdit(), "Beta");
        Press(page, SlideLyricDialog::IDC_CHORUS);
        EXPECT_EQ(shown(), "Please enter an integer between 1 and 255.");
        EXPECT_TRUE(page->GetTextEdit()->GetValue().Contains("Beta"));
        EXPECT_EQ(page->GetContents()->GetCount(), 1u);
    }
    // The up-down control sets the number.
    auto* spin = dynamic_cast<wxSpinButton*>(page->FindWindow(1054));
    ASSERT_TRUE(spin);
    // Setting the value from code sends no event, so the spin event is made by hand for the page
    // to copy 3 into the edit.
    spin->SetValue(3);
    wxSpinEvent up(wxEVT_SPIN, spin->GetId());
    up.SetPosition(3);
    up.SetEventObject(spin);
    spin->ProcessWindowEvent(up);
    EXPECT_EQ(chorus->GetValue(), "3");
    Select(page->GetTextEdit(), "Beta");
    Press(page, SlideLyricDialog::IDC_CHORUS);
    EXPECT_EQ(chorus->GetValue(), "4");
    ASSERT_EQ(page->GetContents()->GetCount(), 2u);

    // "Tag" from the combo: three presses raise its counter to 4, the edit shows what
    // the one successful tag left.
    wxChoice* kinds = page->GetOtherKind();
    // The choice event is sent by hand for the same reason as the spin event. The edit then shows
    // this kind's counter, which is still 1.
    kinds->SetSelection(6);
    wxCommandEvent choose(wxEVT_CHOICE, kinds->GetId());
    choose.SetInt(6);
    choose.SetEventObject(kinds);
    kinds->ProcessWindowEvent(choose);
    EXPECT_EQ(kinds->GetStringSelection(), "Tag");
    EXPECT_EQ(other->GetValue(), "1");
    Select(page->GetTextEdit(), "Gamma");
    Press(page, SlideLyricDialog::IDC_OTHER);
    page->GetTextEdit()->SetSelection(0, 0);
    Press(page, SlideLyricDialog::IDC_OTHER);
    Press(page, SlideLyricDialog::IDC_OTHER);
    EXPECT_EQ(shown(), "Please select some text.");
    // The counter goes 1, 2, 3, 4 over three presses, of which only the first had text. The edit
    // was last written by that first press and so still shows 2.
    EXPECT_EQ(page->GetTagger().OtherCounter(6), 4);
    EXPECT_EQ(other->GetValue(), "2");
    ASSERT_EQ(page->GetContents()->GetCount(), 3u);

    // The play order's buttons show their pictures.
    for (wxButton* button : {page->GetAddButton(), page->GetRemoveButton(), page->GetDeleteAllButton()})
        EXPECT_TRUE(button->GetBitmap().IsOk() && button->GetLabel().empty());
    // "+" once the timer has enabled it; "Del" empties the order again.
    auto waitFor = [](const std::function<bool()>& done) {
        // Up to 50 rounds of 20 milliseconds, about a second, in which the page's timer can fire.
        // It ends as soon as the condition holds.
        for (int i = 0; i < 50 && !done(); ++i) {
            wxMilliSleep(20);
            wxTheApp->Yield(true);
        }
        return done();
    };
    wxListBox* contents = page->GetContents();
    // Entry 2 is the "Tag" stanza, sorted behind the verse and the chorus. The list event is sent
    // by hand because selecting from code sends none.
    contents->SetSelection(2);
    wxCommandEvent pick(wxEVT_LISTBOX, contents->GetId());
    pick.SetInt(2);
    pick.SetEventObject(contents);
    contents->ProcessWindowEvent(pick);
    ASSERT_TRUE(waitFor([page] { return page->GetAddButton()->IsEnabled(); }));
    Press(page, SlideLyricDialog::IDC_ADD);
    CLyricItem* song = TheSlideImportState().CurrentSong.get();
    ASSERT_TRUE(song);
    ASSERT_EQ(song->Slides.GetSize(), 1);
    EXPECT_EQ(song->Slides[0].SlideType, SlideTag);
    ASSERT_TRUE(waitFor([page] { return page->GetDeleteAllButton()->IsEnabled(); }));
    Press(page, SlideLyricDialog::IDC_DELETE_ALL);
    EXPECT_EQ(song->Slides.GetSize(), 0);
    EXPECT_TRUE(waitFor([page] { return !page->GetRemoveButton()->IsEnabled(); }));

    // Import without a play order is refused; with one the song goes to the library.
    MessageBoxTestMode::Clear();
    Press(page, 1);
    EXPECT_EQ(shown(), "Please create Play Order");
    // The refused import must not have written a record.
    EXPECT_LT(FindSongRecordInLibrary("Tagged", song->SongID), 0);
    Press(page, SlideLyricDialog::IDC_ADD);
    // Copied beforehand, since the song pointer should not be relied on once the import has
    // finished with the song.
    const wxString songId = song->SongID;
    Press(page, 1);
    EXPECT_GE(FindSongRecordInLibrary("Tagged", songId), 0);
    EXPECT_EQ(lyrics->GetReturnCode(), wxID_OK);
}

TEST_F(SlideWizardTest, TheSlidesGalleryAppliesAPickedTemplateWithoutAskingWhileThePageLives)
{
    LyricTemplates templates(dir);
    // Outlives the wizard, whose page gives the switch back when it goes.
    static int32_t warningOff;
    // A static keeps its value when the tests are repeated in one process, so it is set back here.
    warningOff = 0;
    // Set before the wizard opens, because the page turns the warning off through this pointer as
    // soon as it is made.
    GetModelDialogHooks().applyTemplateWarningOff = [] { return &warningOff; };
    OpenEmptyWizard();
    CSlideGraphicDialog* page = wizard->GetGraphicPage();
    ASSERT_TRUE(page);
    ASSERT_EQ(warningOff, 1) << "the question would stop the pick";
    page->SetCueType(CSlideGraphicDialog::kLyric);
    CChildTemplateDialog* gallery = nullptr;
    // The gallery is found by its type among the page's direct children.
    for (wxWindow* child : page->GetChildren())
        if (auto* found = dynamic_cast<CChildTemplateDialog*>(child))
            gallery = found;
    ASSERT_TRUE(gallery);
    const auto& rows = gallery->GetRows();
    // The row is looked up by name, as its index depends on which templates are loaded; the
    // distance from the first row is then the selection.
    const auto bold = std::find_if(rows.begin(), rows.end(), [](const auto& row) { return row.name == "Bold"; });
    ASSERT_NE(bold, rows.end());
    gallery->SetSelection(int(bold - rows.begin()));
    gallery->OnTemplateSelected();
    EXPECT_EQ(page->GetSample(CSlideGraphicDialog::kLyric)->Template, "Bold");

    // The deletion is only queued, so the pointer is cleared to keep TearDown from destroying the
    // wizard again, and events are pumped until the page has given the switch back.
    wizard->Destroy();
    wizard = nullptr;
    EXPECT_TRUE(PumpUntil([] { return warningOff == 0; })) << "the user's choice comes back";
    GetModelDialogHooks().applyTemplateWarningOff = nullptr;
}

// The display's pointer as the user moves and presses it (xdotool on the test's own
// display); the window takes in what it got after every step.
void Pointer(const std::string& action)
{
    // A non-zero result means that the tool is missing or failed. The events are pumped afterwards
    // so that the toolkit has handled this step before the next one is sent.
    ASSERT_EQ(std::system(("xdotool " + action).c_str()), 0) << action;
    PumpEvents(40);
}

void MoveTo(const wxPoint& at)
{
    Pointer("mousemove " + std::to_string(at.x) + " " + std::to_string(at.y));
}

// A press at one point, a move in small steps and the release at the other.
void DragWithPointer(const wxPoint& from, const wxPoint& to)
{
    // The pointer must rest on the entry before the button goes down, since the press decides what
    // is dragged.
    MoveTo(from);
    Pointer("mousedown 1");
    // The toolkit starts a drag only after the pressed pointer has moved some distance, so one
    // jump would not look like a user's drag. Multiplying before dividing makes the last step land
    // exactly on the target.
    const int steps = 8;
    for (int i = 1; i <= steps; ++i)
        MoveTo(wxPoint(from.x + (to.x - from.x) * i / steps, from.y + (to.y - from.y) * i / steps));
    Pointer("mouseup 1");
}

// The middle of a list entry, on the screen.
wxPoint EntryOnScreen(wxListBox* list, int entry)
{
    // The list is probed line by line with HitTest for the first and last pixel row of the entry;
    // rows 20 to 43 would give 31 as the middle. An entry that is not shown leaves top at -1 and
    // fails the expectation.
    const wxSize size = list->GetClientSize();
    int top = -1, bottom = -1;
    for (int y = 0; y < size.y; ++y)
        if (list->HitTest(wxPoint(size.x / 2, y)) == entry) {
            top = top < 0 ? y : top;
            bottom = y;
        }
    EXPECT_GE(top, 0) << "entry " << entry << " is not shown";
    return list->ClientToScreen(wxPoint(size.x / 3, (top + bottom) / 2));
}

// The middle of the tree's row, on the screen.
wxPoint RowOnScreen(wxTreeCtrl* tree, int row)
{
    // Walks the top-level rows from the first one, and stops early if there are fewer rows than
    // asked for.
    wxTreeItemIdValue cookie;
    wxTreeItemId item = tree->GetFirstChild(tree->GetRootItem(), cookie);
    for (int i = 0; i < row && item.IsOk(); ++i)
        item = tree->GetNextChild(tree->GetRootItem(), cookie);
    // The rectangle is asked for the label alone and not for the full width of the row, so its
    // middle lies on the text.
    wxRect rect;
    EXPECT_TRUE(item.IsOk() && tree->GetBoundingRect(item, rect, true)) << "row " << row;
    return tree->ClientToScreen(wxPoint(rect.x + rect.width / 2, rect.y + rect.height / 2));
}

// The play order as a plain list of types, so that a whole order can be compared at once.
std::vector<int> SlideTypes(const CLyricItem& song)
{
    std::vector<int> types;
    for (int i = 0; i < song.Slides.GetSize(); ++i)
        types.push_back(song.Slides[i].SlideType);
    return types;
}

TEST_F(SlideWizardTest, StanzasDraggedWithThePointerGoWhereTheyAreDropped)
{
    CLyricImport* lyrics = OpenLyricImport("Amazing grace how sweet\r\n\r\nMy chains are gone");
    SlideLyricDialog* page = SongDataNext("Dragged");
    ASSERT_TRUE(page);
    Select(page->GetTextEdit(), "Amazing grace how sweet");
    Press(page, SlideLyricDialog::IDC_VERSE);
    Select(page->GetTextEdit(), "My chains are gone");
    Press(page, SlideLyricDialog::IDC_CHORUS);
    wxListBox* contents = page->GetContents();
    ASSERT_EQ(contents->GetCount(), 2u);
    // The drags go by entry number, so it is settled here that 0 is the verse and 1 the chorus.
    ASSERT_EQ(contents->GetString(0), "Verse 1");
    ASSERT_EQ(contents->GetString(1), "Chorus 1");
    // Screen positions are only right once the window is really on the display, so this waits
    // before any is computed.
    ASSERT_TRUE(PumpUntil([&] { return lyrics->IsShownOnScreen() && contents->IsShownOnScreen(); }));
    PumpEvents(100);
    CLyricItem* song = TheSlideImportState().CurrentSong.get();
    ASSERT_TRUE(song);
    CPlayOrderTreeCtrl* tree = page->GetTree();
    const wxSize treeSize = tree->GetClientSize();

    // Into the empty tree, then below its last row: at the end.
    DragWithPointer(EntryOnScreen(contents, 1), tree->ClientToScreen(wxPoint(treeSize.x / 2, treeSize.y / 2)));
    // The drop arrives through the event loop, so the test waits for its effect before starting
    // the next drag.
    ASSERT_TRUE(PumpUntil([&] { return song->Slides.GetSize() == 1; }));
    // Twelve pixels above the lower edge of the tree is below its single row, so this is a drop on
    // the empty part.
    DragWithPointer(EntryOnScreen(contents, 0), tree->ClientToScreen(wxPoint(treeSize.x / 2, treeSize.y - 12)));
    ASSERT_TRUE(PumpUntil([&] { return song->Slides.GetSize() == 2; }));
    EXPECT_EQ(SlideTypes(*song), (std::vector<int>{SlideChorus, SlideVerse}));
    // Onto the first row: behind it, not at the end.
    DragWithPointer(EntryOnScreen(contents, 1), RowOnScreen(tree, 0));
    ASSERT_TRUE(PumpUntil([&] { return song->Slides.GetSize() == 3; }));
    // Dropping at the end would have given chorus, verse, chorus.
    EXPECT_EQ(SlideTypes(*song), (std::vector<int>{SlideChorus, SlideChorus, SlideVerse}));
    EXPECT_EQ(tree->GetChildrenCount(tree->GetRootItem(), false), 3u);
    EXPECT_FALSE(tree->GetInsertMark().IsOk()) << "the mark goes with the drop";

    // Released outside the tree: nothing is added.
    const wxPoint outside = page->GetTextEdit()->GetScreenRect().GetTopLeft() + wxPoint(20, 20);
    // Released over the text box, where the drop must not count. There is no change to wait for,
    // so events are pumped for a while before the order is checked.
    DragWithPointer(EntryOnScreen(contents, 0), outside);
    PumpEvents(100);
    EXPECT_EQ(song->Slides.GetSize(), 3);
    EXPECT_TRUE(MessageBoxTestMode::Shown().empty());
}

// A PDF of 4:3 pages but for page `broken`, whose box has no area: nothing can draw it.
std::string PdfWithAnUndrawablePage(int pages, int broken)
{
    // Object 1 is the catalogue and object 2 the page tree, whose text is filled in at the end
    // when the page numbers are known. Page n is then object 2n + 1 and its content 2n + 2: page 1
    // takes 3 and 4, page 2 takes 5 and 6.
    std::vector<std::string> objects = {"<< /Type /Catalog /Pages 2 0 R >>", std::string()};
    std::string kids;
    const std::string fill = "0 0 1 rg 0 0 720 540 re f";
    for (int page = 1; page <= pages; ++page) {
        const size_t object = objects.size() + 1;
        kids += std::to_string(object) + " 0 R ";
        // The normal box of 720 x 540 points is 4:3, while [5 5 5 5] begins and ends at the same
        // point.
        objects.push_back(std::string("<< /Type /Page /Parent 2 0 R /MediaBox ") +
                          (page == broken ? "[5 5 5 5]" : "[0 0 720 540]") + " /Contents " +
                          std::to_string(object + 1) + " 0 R >>");
        objects.push_back(testsupport::PdfStream(fill));
    }
    objects[1] = "<< /Type /Pages /Kids [" + kids + "] /Count " + std::to_string(pages) + " >>";
    return testsupport::HandMadePdf(objects);
}

TEST_F(SlideWizardTest, ASlideThatDoesNotRenderGetsNoPicturesAndTheImportGoesOn)
{
    SKIP_WITHOUT_OFFICE();
    std::string error;
    // Converted before PATH is changed below, while the real LibreOffice is still the one found.
    source = slidetest::Converted("pptx", error);
    ASSERT_FALSE(source.empty()) << error;
    // In LibreOffice's place, a converter whose PDF of every presentation has a second
    // page with nothing to draw.
    namespace fs = std::filesystem;
    const fs::path bin = fs::path(dir.utf8_string()) / "converter";
    fs::create_directories(bin);
    const wxString pdf = WriteBytes("undrawable.pdf", PdfWithAnUndrawablePage(5, 2));
    // The script remembers the previous argument to pick up the values behind --outdir and
    // --convert-to. After the loop $prev is the last argument, the input file; its folder and
    // extension are cut off, so /tmp/talk.pptx is answered with talk.pdf in the output folder. Any
    // target other than PDF fails with 1.
    std::ofstream(bin / "soffice") << "#!/bin/sh\n"
                                      "for a in \"$@\"; do\n"
                                      "  case \"$prev\" in --outdir) out=$a;; --convert-to) filter=$a;; esac\n"
                                      "  prev=$a\n"
                                      "done\n"
                                      "case \"$filter\" in pdf*) ;; *) exit 1;; esac\n"
                                      "name=${prev##*/}\n"
                                      "cp '" << pdf.utf8_string() << "' \"$out/${name%.*}.pdf\"\n";
    // Without the right to execute, the script could not be started as a program.
    fs::permissions(bin / "soffice", fs::perms::owner_all);
    std::ofstream(bin / "libslideshowlo.so").flush();
    const char* path = std::getenv("PATH");
    // The script's folder goes in front of the old PATH: it is found before the real program, and
    // the script itself can still find cp.
    ScopedEnvironment converter("PATH", wxString::FromUTF8(bin.string() + ":" + (path ? path : "")));
    const std::string found = FindOfficeProgram();
    ASSERT_FALSE(found.empty());
    // Makes sure that the script is the program in use; with the real one all five pages would be
    // drawn.
    ASSERT_TRUE(fs::equivalent(found, bin / "soffice"));

    wizard = new SlideImport(nullptr, wxString::FromUTF8(source.string()));
    wizard->Init();
    wizard->Show();
    // One page that cannot be drawn does not fail the load: all five slides are listed and no
    // message appears.
    CSlideGraphicDialog* page = wizard->GetGraphicPage();
    ASSERT_TRUE(page->IsLoaded());
    EXPECT_TRUE(MessageBoxTestMode::Shown().empty());
    ASSERT_EQ(page->GetSlideList()->GetSlideCount(), 5);
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(page->GetSlideList()->GetSlidePicture(i).IsOk(), i != 1) << "thumbnail of slide " << i + 1;
    // Selecting the slide without a picture must clear the preview, not leave the picture of the
    // slide before. The next selection shows that drawing goes on.
    page->SelectSlide(1);
    EXPECT_FALSE(page->GetPreview()->GetBitmap().IsOk());
    page->SelectSlide(2);
    EXPECT_TRUE(page->GetPreview()->GetBitmap().IsOk());

    // Slides 1-3 as graphic cues, then as text cues over their backgrounds: the cues are
    // made for all three, slide 2 without its picture.
    const wxString folder = place + "/import-slides/";
    // The picture name is a format string that takes the slide number: plain for the slide's
    // picture, with "bg" behind the number for its background.
    struct Case {
        int type;
        const char* picture;
        int command;
        const char* result;
    };
    for (const Case& c : {Case{CSlideGraphicDialog::kGraphic, "import-slides%d.jpg", 55055,
                               "3 slide(s) has been imported and assigned to Graphic cues."},
                          Case{CSlideGraphicDialog::kText, "import-slides%dbg.jpg", 32772,
                               "3 slide(s) has been imported and assigned to Text cues."}}) {
        SCOPED_TRACE(c.picture);
        // Emptied so that entry 0 is the job of this round.
        conversions.clear();
        page->SetCueType(c.type);
        // Text cues get pictures only when the backgrounds are converted, and without them the
        // text round would have no files to check.
        page->SetConvertBackgrounds(c.type == CSlideGraphicDialog::kText);
        for (int i : {0, 1, 2})
            page->SetChecked(i, true);
        page->OnNext();
        EXPECT_TRUE(MessageBoxTestMode::Shown().empty());
        ASSERT_EQ(conversions.size(), 1u);
        EXPECT_EQ(conversions[0].command, c.command);
        // Slide 2 stays in the job although it has no picture, so the counts in the results are 3.
        EXPECT_EQ(conversions[0].checked, (std::vector<int>{1, 1, 1, 0, 0}));
        EXPECT_EQ(conversions[0].picturesBase, folder + "import-slides");
        for (int n : {1, 2, 3})
            EXPECT_EQ(wxFileExists(folder + wxString::Format(c.picture, n)), n != 2) << "slide " << n;
        EXPECT_EQ(wizard->GetCurrentPage(), 3);
        EXPECT_EQ(ResultText(), c.result);
        // Goes back to the slides, where all are unchecked again for the next round.
        wizard->GetPage(3)->Navigate(-1);
    }
    // Entry 0 is now the text round's job. The words of slide 2 come from the presentation itself,
    // so the page that could not be drawn does not lose its text.
    EXPECT_EQ(conversions[0].texts[1], "Hello slide\r\nsmall pic words");
}

} // namespace
