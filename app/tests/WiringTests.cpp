// The start-up connections between the parts of the program, each checked end to end:
// a settings file, a Bible database and a song library on disk, the installer, and the
// part that uses the connection.
#include "app/AppOptions.h"
#include "app/AppSettings.h"
#include "firing/CueFireManager.h"
#include "firing/ScriptFireManager.h"
#include "model/MediaItem.h"
#include "model/ScriptDoc.h"
#include "base/Globals.h"
#include "app/OptionsStorage.h"
#include "app/ProfileAccess.h"
#include "app/Services.h"
#include "app/Wiring.h"
#include "base/GlobalHelpers.h"
#include "base/IdleStepRunner.h"
#include "decks/BibleDatabase.h"
#include "decks/BibleDatabaseWriter.h"
#include "decks/BibleVersions.h"
#include "editor/TextControl.h"
#include "library/LyricArchive.h"
#include "library/LyricSearchState.h"
#include "library/OleDb.h"
#include "library/SongLibrary.h"
#include "library/SongLibrarySchema.h"
#include "library/SongLoadSave.h"
#include "media/MediaEnvironment.h"
#include "model/BibleItem.h"
#include "model/LyricItem.h"
#include "model/TextItem.h"
#include "model/TextLayout.h"
#include "model/Verse.h"
#include "platform/MessageBox.h"
#include "platform/Profile.h"
#include "testsupport/TestEnvironment.h"

#include <gtest/gtest.h>

#include <wx/app.h>

#include <map>
#include <thread>

namespace {

// Drives the installed connections with real files on disk. The fixture prepares a settings file,
// makes message boxes record instead of show, and installs the hooks; a test then writes a
// database or settings, loads the options through LoadSettingsWith and looks at the part that uses
// the hook. Hooks, options, song library and message box record are shared by the whole process,
// so TearDown closes and resets them before the next test runs. The two option tests at the end do
// without the fixture and put back what they changed by hand.
wxString TempDir(const char* hint)
{
    return wxString::FromUTF8(testsupport::MakeTempDir(hint)) + "/";
}

// John 3 and 1 John 1, with texts that name their reference.
void WriteBible(const wxString& path)
{
    CBibleDatabaseWriter w(path, "Wiring Bible", "WB");
    // A fatal assertion in a helper leaves the helper alone, not the test that called it, so a
    // failed write shows up again in the caller's own checks.
    ASSERT_TRUE(w.IsOk()) << w.GetError();
    w.AddBook(303, "John", 1);
    w.AddBook(322, "1 John", 2);
    // The two books differ in wording as well as number: verse 8 is "John 3:8" in one and "First
    // John 1:8" in the other, so a passage taken from the wrong book cannot pass for the right
    // one.
    for (int v = 1; v <= 18; ++v) {
        w.AddVerse(303, 3, v, wxString::Format("John 3:%d", v));
        w.AddVerse(322, 1, v, wxString::Format("First John 1:%d", v));
    }
    ASSERT_TRUE(w.Commit()) << w.GetError();
}

// Puts every connection back to "not installed", so other tests see the parts alone.
void RemoveConnections()
{
    // An empty function or a null pointer takes the hook out. These setters act outside the
    // fixture object, so a hook left in place would outlive the test that installed it.
    SetBiblePassageLoader({});
    SetBibleAbbreviationLookup({});
    SetBibleDatabaseErrorHandler({});
    SetLibraryErrorsHandler({});
    SetSongLibraryServices({});
    SetIdleInputWaits(nullptr);
    SetRichTextToPlainConverter(nullptr);
    CTextControl::SetMainOutputSizeProvider({});
    // Assigning a default-made object through the returned reference clears the whole set of hooks
    // at once.
    GetOptionsStorageHooks() = COptionsStorageHooks();
    GetAppServices() = CAppServices();
    // The output size is a value and not a hook, so it goes back to a fixed 800 by 600 at 96 dots
    // per inch.
    SetMainOutputSize(800, 600);
    SetMainOutputMetrics(800, 600, 96, 96);
}

class WiringTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        GetAppProfile().UseIniProfile();
        // Deletes the settings of the test before, which would otherwise be loaded again: a
        // LockSongLibrary of 1 would then reach tests that write to the library.
        wxRemoveFile(GetSettingsIniPath());
        ASSERT_TRUE(PrepareSettingsFile());
        // Recording has to be on before a test can cause an error, as a modal box would wait for
        // an answer that nobody gives.
        MessageBoxTestMode::Enable(true);
        MessageBoxTestMode::Clear();
        InstallSubsystemConnections();
    }
    void TearDown() override
    {
        TheSongLibrary().Close();
        // The lock belongs to the shared library object and is set apart from opening and closing,
        // so it is taken off here too.
        TheSongLibrary().SetLocked(false);
        PublishBibleVersions({});
        GetAppOptions().SetDefaults(OPTGROUP_ALL);
        RemoveConnections();
        // This setter keeps a last size of its own, which OutputSizeWithoutAreaKeepsTheLastOne
        // relies on, so it is reset besides the sizes in RemoveConnections.
        SetMainOutputSizeForSubsystems(800, 600);
        MessageBoxTestMode::Clear();
    }

    // Adds the lines to the settings file and loads the options as start-up does, with
    // the song library step that start-up runs.
    void LoadSettingsWith(const std::map<wxString, std::map<wxString, wxString>>& values)
    {
        {
            // The block ends this object before the settings are loaded, so the load does not run
            // while the writer still has the file in hand.
            CProfileFile ini(GetSettingsIniPath());
            // Keys that are not named keep what an earlier call in the same test wrote. The lock
            // test depends on this: its second call gives only LockSongLibrary, and the library
            // path stays.
            for (const auto& [section, keys] : values)
                for (const auto& [key, value] : keys)
                    ini.WriteString(section, key, value);
        }
        LoadSettingsSteps steps;
        // The lambda captures nothing, so SongLibraryPath is read when the step runs and not when
        // it is assigned here. That lets a path that comes from the settings file reach the
        // service.
        steps.openSongLibrary = [] { CallService(GetAppServices().OpenSongLibrary, SongLibraryPath); };
        CAppSettings settings;
        LoadAppSettings(settings, steps);
        // Hands the parts the options as they stand at this moment, so it has to follow the load.
        ApplyOptionsToSubsystems();
    }

    // A Bible library folder with the test Bible, loaded through the options.
    wxString LoadBibleLibrary()
    {
        const wxString folder = TempDir("bibles");
        // The database must be complete before the options are loaded, because that load is what
        // makes the program read the folder.
        WriteBible(folder + "wiring.msb");
        LoadSettingsWith({{"SettingsText", {{"BiblesLibraryFolder", folder}}}});
        return folder + "wiring.msb";
    }

    // A cue of John 3:16 with the slide text "kept".
    static CBibleItem CueWithOneVerse(const wxString& version)
    {
        CBibleItem cue;
        cue.Version = version;
        cue.Book = "John";
        // "kept" differs from the database's own text for this verse, "John 3:16", so a reload
        // that replaced the slide would be noticed.
        cue.Slides.AppendBiblePage(3, 16, 0, "kept", "");
        return cue;
    }

    // Gives null when no box was recorded. The pointer leads into the record itself, so use it
    // before another box is added or the record is cleared.
    static const MessageBoxRequest* LastBox()
    {
        const auto& shown = MessageBoxTestMode::Shown();
        return shown.empty() ? nullptr : &shown.back();
    }
};

// ---------------------------------------------------------------- Bible

TEST_F(WiringTest, BibleCueLoadsItsPassageThroughTheEngine)
{
    LoadBibleLibrary();
    ASSERT_EQ(GetBibleVersions()->size(), 1u) << "the options' refresh hook reads the Bible library folder";

    CBibleItem cue;
    cue.Version = "Wiring Bible";
    cue.Book = "1 John";
    cue.BookNumber = 303;   // stale: the book's name decides
    cue.FirstChapter = cue.LastChapter = 1;
    cue.FirstVerse = 8;
    cue.LastVerse = 9;
    cue.IncludeTitleScreen = 1;
    ASSERT_TRUE(cue.ReloadPassage());

    // One title slide and the verses 8 to 9 make 1 + 2 = 3. The check is fatal because the slides
    // are indexed below.
    ASSERT_EQ(cue.Slides.GetSize(), 3);
    EXPECT_EQ(cue.Slides[0].SlideType, SlideTitle);
    EXPECT_NE(cue.Slides[0].Number, 0);
    // The loaded passage is laid out again: its pages hold the laid-out text.
    EXPECT_EQ(cue.Slides[1].GetPageText(), "First John 1:8");
    EXPECT_EQ(cue.Slides[2].GetPageText(), "First John 1:9");
    EXPECT_EQ(cue.Slides[2].GetChapter(), 1);
    EXPECT_EQ(cue.Slides[2].GetVerse(), 9);
    // The reload also corrects the cue: 303 was John's number, and looking up the name "1 John"
    // gives 322.
    EXPECT_EQ(cue.BookNumber, 322);
    EXPECT_EQ(cue.Abbreviation, "WB");
    EXPECT_EQ(cue.GetName(), "1 John 1:8-9 (WB)");
}

TEST_F(WiringTest, BibleCueOfAMissingVersionKeepsItsSlides)
{
    LoadBibleLibrary();
    CBibleItem cue = CueWithOneVerse("No Such Bible");
    EXPECT_FALSE(cue.ReloadPassage());
    ASSERT_EQ(cue.Slides.GetSize(), 1);
    EXPECT_EQ(cue.Slides[0].Text, "kept");
    // A version that is not installed is an ordinary failure, told by the return value alone. Only
    // a database error, as in the test with the dropped table, brings up a box.
    EXPECT_TRUE(MessageBoxTestMode::Shown().empty());
}

TEST_F(WiringTest, BibleAbbreviationComesFromTheInstalledVersions)
{
    LoadBibleLibrary();
    CBibleItem cue = CueWithOneVerse("Wiring Bible");
    // The cue was never reloaded and its own Abbreviation was never set, so "WB" has to come from
    // the lookup by version name. A name that is not found gives an empty text.
    EXPECT_EQ(cue.FormatReference(RefAbbreviation, false), "WB");
    cue.Version = "Unknown";
    EXPECT_EQ(cue.FormatReference(RefAbbreviation, false), "");
}

TEST_F(WiringTest, ComboAutoCompletionUsesThePassageParser)
{
    wxArrayString books;
    books.Add("Genesis");
    books.Add("John");
    books.Add("Jonah");
    // Fatal, because calling an empty function on the next line would throw.
    ASSERT_TRUE(GetReferenceCompleter());
    // "Joh" is the start of John but not of Jonah, which parts from it at the third letter, so
    // there is one match.
    EXPECT_EQ(GetReferenceCompleter()("Joh", books), "John");
}

TEST_F(WiringTest, TheOpenScriptGetsItsFireManager)
{
    CMainScriptDoc script;
    script.CreateCompanion();
    ASSERT_NE(GetScriptFireManager(script), nullptr);
    // The manager must point back to this very script; a manager made for another document would
    // pass the null check above.
    EXPECT_EQ(GetScriptFireManager(script)->GetDocument(), &script);
}

TEST_F(WiringTest, BibleDatabaseErrorReachesTheErrorBoxAndTheCueKeepsItsSlides)
{
    const wxString file = LoadBibleLibrary();
    {
        CDbSession session;
        ASSERT_TRUE(OpenJetDatabase(session, file, false));
        // The file stays a valid database and its version is already listed, so the cue gets as
        // far as reading verses before anything fails. The session ends with the block, ahead of
        // the reload.
        ExecuteSql(session, "DROP TABLE Bible");
    }
    CBibleItem cue = CueWithOneVerse("Wiring Bible");
    EXPECT_FALSE(cue.ReloadPassage());
    // The failed read must not have emptied the cue first: the old slide is still there.
    EXPECT_EQ(cue.Slides[0].Text, "kept");

    const MessageBoxRequest* box = LastBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->caption, "OLE DB Errors");
    EXPECT_EQ(box->type, unsigned(MB_OK | MB_ICONERROR));
    EXPECT_TRUE(box->text.Contains("no such table")) << box->text;
}

// ---------------------------------------------------------------- song library

TEST_F(WiringTest, LockOptionMakesTheOpenLibraryRefuseWrites)
{
    const wxString path = TempDir("songs") + "Songs4.db";
    ASSERT_TRUE(CreateSongLibraryFile(path));
    // Writes straight through the session, so a refusal comes from the session and not from a
    // check made by some caller. The library is asked for its session on each call, which matters
    // because the options are loaded again in between.
    const auto insertGroup = [] {
        ExecuteSql(TheSongLibrary().SongLibrarySession, "INSERT INTO Groups(Name) VALUES(?)", {"Advent"});
    };

    LoadSettingsWith({{"Lyrics", {{"Path", path}}}, {"SettingsText", {{"LockSongLibrary", "0"}}}});
    ASSERT_TRUE(TheSongLibrary().SongLibrarySession.IsOpen()) << "start-up opens the library";
    EXPECT_NO_THROW(insertGroup());

    LoadSettingsWith({{"SettingsText", {{"LockSongLibrary", "1"}}}});
    EXPECT_TRUE(TheSongLibrary().IsLocked());
    // With both flags the question is whether the library is open and can be written to; the lock
    // alone makes the answer no.
    EXPECT_FALSE(IsSongLibraryAvailable(SONGLIB_OPEN | SONGLIB_WRITABLE));
    EXPECT_THROW(insertGroup(), COLEDBException);

    // The option taken back by a later change of the options.
    GetAppOptions().LockSongLibrary = 0;
    // The lock comes off without loading the settings again. The insert that follows repeats the
    // name "Advent", so the test also relies on Groups taking a name twice.
    ApplyOptionsToSubsystems();
    EXPECT_NO_THROW(insertGroup());
}

TEST_F(WiringTest, LibraryThatCannotOpenLeavesTheSessionClosed)
{
    // The folder exists but the file does not. The service has to report the failure and must not
    // leave a half-opened session behind.
    EXPECT_EQ(CallService(GetAppServices().OpenSongLibrary, TempDir("none") + "missing.db"), ServiceStatus::Failed);
    EXPECT_FALSE(TheSongLibrary().SongLibrarySession.IsOpen());
}

TEST_F(WiringTest, LibraryReadErrorReachesTheErrorBox)
{
    // A database without tables makes the first query fail. LoadStanzaText is called with no try
    // block around it: the error has to arrive through the handler as a box, not as an exception.
    CDbSession empty;
    ASSERT_TRUE(CreateDatabaseFile(empty, TempDir("broken") + "empty.db"));
    CVerse slide(SlideVerse);
    slide.Number = 1;
    LoadStanzaText(empty, slide, 1);

    const MessageBoxRequest* box = LastBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->caption, "OLE DB Errors");
    EXPECT_TRUE(box->text.StartsWith("Source: ")) << box->text;
    EXPECT_TRUE(box->text.Contains("no such table")) << box->text;
}

// Needs no fixture, since the text is made from the exception alone.
TEST(DatabaseErrorBox, ListsEveryRecord)
{
    struct Case {
        std::vector<CErrorRecord> records;
        const char* text;
    };
    // The cases show the layout: without records a general text stands in, records are parted by a
    // blank line, the GUID line is left out when empty, and the Source line stays even when its
    // value is empty. The code 1 given to the exception does not appear in the text.
    const Case cases[] = {
        {{}, "Unspecified error\n\nAn error occurred. However, no specific error information was available."},
        {{{"SQLite", "disk I/O error", 0, "", ""}}, "Source: SQLite\nDescription: disk I/O error"},
        {{{"A", "first", 0, "{0C733A8B-2A1C-11CE-ADE5-00AA0044773D}", ""}, {"", "second", 0, "", ""}},
         "Source: A\nDescription: first\nGUID: {0C733A8B-2A1C-11CE-ADE5-00AA0044773D}\n\n"
         "Source: \nDescription: second"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatDatabaseErrorRecords(COLEDBException(1, c.records)), c.text);
}

TEST_F(WiringTest, ErrorFromAWorkerThreadWaitsForTheUserInterfaceThread)
{
    ASSERT_NE(wxTheApp, nullptr);
    std::thread worker([] { ReportLibraryErrors(COLEDBException(1, {{"SQLite", "busy", 0, "", ""}})); });
    // After the join the report has surely been made, so the empty record below means that the box
    // was put off and not that the worker was late.
    worker.join();
    EXPECT_TRUE(MessageBoxTestMode::Shown().empty());
    // Runs the calls queued for this thread, which is where the box is finally raised.
    wxTheApp->ProcessPendingEvents();
    ASSERT_EQ(MessageBoxTestMode::Shown().size(), 1u);
    EXPECT_EQ(MessageBoxTestMode::Shown()[0].text, "Source: SQLite\nDescription: busy");
}

// ---------------------------------------------------------------- output size

struct OutputSizeCase {
    int cx, cy;
    int pageHeight;   // twips, for a page 12000 wide
};

// Takes only the parameter interface, because WiringTest already derives from testing::Test and
// TestWithParam would bring in that base a second time.
class OutputSizeTest : public WiringTest, public ::testing::WithParamInterface<OutputSizeCase> {};

TEST_P(OutputSizeTest, EveryPartFollowsTheOptionsMainDisplaySize)
{
    const OutputSizeCase c = GetParam();
    // The size is given only in the settings file, so each value checked below must have travelled
    // through the options.
    LoadSettingsWith({{"Display", {{"MainDisplayCx", wxString::Format("%d", c.cx)},
                                   {"MainDisplayCy", wxString::Format("%d", c.cy)}}}});

    CTextControl control;
    control.Create();
    EXPECT_EQ(control.GetPageHeight(), c.pageHeight);
    EXPECT_EQ(GetOutputPageHeight(), c.pageHeight);

    int width = 0, height = 0;
    GetMainOutputSize(width, height);
    EXPECT_EQ(width, c.cx);
    EXPECT_EQ(height, c.cy);

    // A layout stored without a screen size was made for the main output.
    pugi::xml_document doc;
    TextFormat saved;
    ExchangeTextFormat(saved, "tf", true, doc);
    pugi::xml_node node = doc.child("tf");
    // Removes the value both as an attribute and as a child element, so the test does not depend
    // on which of the two the writer uses.
    for (const char* name : {"SizeScreenX", "SizeScreenY"}) {
        node.remove_attribute(name);
        node.remove_child(name);
    }
    TextFormat loaded;
    ExchangeTextFormat(loaded, "tf", false, doc);
    // The missing size is filled in page units and not in pixels: 6750 for a 1920 by 1080 output,
    // not 1080.
    EXPECT_EQ(loaded.SizeScreenY, c.pageHeight);
}

// The height is 12000 * cy / cx: 12000 * 1080 / 1920 = 6750 and 12000 * 768 / 1024 = 9000. The
// last size is upright, so its page is higher than it is wide: 12000 * 800 / 600 = 16000.
INSTANTIATE_TEST_SUITE_P(Sizes, OutputSizeTest,
                         ::testing::Values(OutputSizeCase{1920, 1080, 6750}, OutputSizeCase{1024, 768, 9000},
                                           OutputSizeCase{1280, 1024, 9600}, OutputSizeCase{600, 800, 16000}));

TEST_F(WiringTest, OutputSizeWithoutAreaKeepsTheLastOne)
{
    SetMainOutputSizeForSubsystems(1920, 1080);
    // A width of 0 gives no page height, as it would be the divisor, so the whole call is ignored
    // and the pair from the line before stays.
    SetMainOutputSizeForSubsystems(0, 1080);
    EXPECT_EQ(GetMainOutputSizeForSubsystems(), (std::pair<int, int>{1920, 1080}));
    EXPECT_EQ(CTextControl::ScreenAspectPageHeight(), 6750);
}

TEST_F(WiringTest, MediaTwipsUseTheWindowSidesOutputResolution)
{
    SubsystemWindowParts parts;
    parts.outputDpi = [] { return 120; };
    // Installs over the connections made in SetUp. The new resolution counts from the next
    // ApplyOptionsToSubsystems, which is why that call follows.
    InstallSubsystemConnections(parts);
    ApplyOptionsToSubsystems();
    int cx = 120, cy = 240;
    OutputPixelsToTwips(cx, cy);
    // An inch has 1440 twips, so 120 pixels at 120 dots per inch give 1440 and 240 give 2880. At
    // the default 96 dots the results would be 1800 and 3600.
    EXPECT_EQ(cx, 1440);
    EXPECT_EQ(cy, 2880);
}

// ---------------------------------------------------------------- rich text and the library's wait cursor

// A page as the text control stores it: the rich text and whether it ends a line.
CVerse StoredPage(const wxString& text)
{
    CTextControl writer;
    writer.Create();
    writer.SetFormattedText(text, CHARFORMAT2W{}, ParaFormatRecord{});
    CVerse slide(SlideText);
    slide.Text = writer.GetText(FileTypeRtf, false);
    // The plain text is fetched only to look at its end; the break is stored beside the rich text
    // as a flag of 1 or 0.
    slide.LastBreak = writer.GetText(FileTypeWideText, false).EndsWith("\n") ? 1 : 0;
    return slide;
}

TEST_F(WiringTest, SlideTextIsReadThroughTheTextControl)
{
    const CVerse slide = StoredPage("Amazing grace\nhow sweet");
    CTextControl& shared = GetSharedTextControl();
    // Four different values, so that margins put back in the wrong order would show.
    const PageMargins margins{100, 200, 300, 400};
    shared.SetPageToScreenAspect(margins);

    EXPECT_EQ(slide.GetPageText(), "Amazing grace\nhow sweet");
    EXPECT_EQ(shared.GetPageMargins(), margins) << "the caller's page keeps its margins";

    wxString fromWorker;
    std::thread worker([&] { fromWorker = slide.GetPageText(); });
    // This thread handles no events while it waits, so reading a page on a worker must not depend
    // on the user interface thread, or the join would never return. Only after the join may
    // fromWorker be read.
    worker.join();
    EXPECT_EQ(fromWorker, "Amazing grace\nhow sweet");

    // Only the control knows the page's closing line break; the rich-text reader of the
    // slide alone drops it.
    const wxString closing = StoredPage("ends with a line\n").GetPageText();
    EXPECT_TRUE(closing.StartsWith("ends with a line\n")) << closing;
}

TEST_F(WiringTest, LibraryLoadsShowTheWaitCursorInPairs)
{
    std::vector<bool> calls;
    SubsystemWindowParts parts;
    parts.showBusy = [&calls](bool busy) { calls.push_back(busy); };
    InstallSubsystemConnections(parts);

    const wxString path = TempDir("busy") + "Songs4.db";
    ASSERT_TRUE(CreateSongLibraryFile(path));
    ASSERT_EQ(CallService(GetAppServices().OpenSongLibrary, path), ServiceStatus::Done);
    CLyricItem song;
    LoadFromSongLibrary(song, TheSongLibrary().SongLibrarySession, 1, false, false);
    // The record starts at the installation, so it shows that opening the library reported nothing
    // and the load exactly one start and one end. A start without its end would leave the wait
    // cursor on.
    EXPECT_EQ(calls, (std::vector<bool>{true, false}));
}

TEST_F(WiringTest, AnOpenedLibraryHasItsSearchesReadiedWhileIdleEvenWhenInputAlwaysWaits)
{
    // The window side's question: input waits on every turn, so each step is put off as
    // long as it may be.
    int asked = 0;
    SubsystemWindowParts parts;
    parts.inputWaits = [&asked] {
        ++asked;
        return true;
    };
    InstallSubsystemConnections(parts);

    const wxString path = TempDir("readied") + "Songs4.db";
    ASSERT_TRUE(CreateSongLibraryFile(path));
    ASSERT_EQ(CallService(GetAppServices().OpenSongLibrary, path), ServiceStatus::Done);
    const CLyricSearchState* state = LyricSearchStateOf(TheSongLibrary().SongLibrarySession);
    ASSERT_NE(state, nullptr);
    // Opening must not do the work at once: the state exists, but its song records are still to
    // come.
    EXPECT_FALSE(state->haveSongRecords);
    // The readying starts once the main loop runs.
    wxTheApp->ProcessPendingEvents();
    int turns = 0;
    // ProcessIdle returns true while more idle turns are wanted. The limit ends the loop if the
    // readying never finishes.
    while (turns < 100000 && wxTheApp->ProcessIdle())
        ++turns;
    EXPECT_TRUE(state->haveSongRecords);
    // Waiting input puts a step off for at most kMostDeferred turns, after which it runs anyway.
    // So more turns than that must pass, and the question must be asked more often than that.
    EXPECT_GT(turns, CIdleStepRunner::kMostDeferred);
    EXPECT_GT(asked, CIdleStepRunner::kMostDeferred);
    // Done: the readying asks for no more idle turns.
    const int askedWhenDone = asked;
    EXPECT_FALSE(wxTheApp->ProcessIdle());
    EXPECT_EQ(asked, askedWhenDone);
}

} // namespace

TEST(WiringOptions, MediaCueAdvanceOverridesFollowTheOptions)
{
    CAppOptions& options = GetAppOptions();
    // There is no fixture here, so this copy is what the options are put back from. The checks are
    // EXPECT and not ASSERT, so a failure does not skip the restoring.
    const CAppOptions saved(options);
    options.ApplyToManualCues = 0;
    options.ApplyToTimedCues = 1;
    options.ApplyToEndOfCues = 1;
    options.ApplyToImmediate = 0;
    options.CuesDuration = 12;
    ApplyOptionsToSubsystems();
    const AdvanceOverrideOptions& overrides = GetAdvanceOverrideOptions();
    // The places in ApplyTo stand for manual, timed, end-of and immediate cues, in this order.
    EXPECT_EQ(overrides.ApplyTo[0], 0);
    EXPECT_EQ(overrides.ApplyTo[1], 1);
    EXPECT_EQ(overrides.ApplyTo[2], 1);
    EXPECT_EQ(overrides.ApplyTo[3], 0);
    EXPECT_EQ(overrides.CuesDuration, 12);
    options.ApplyToManualCues = saved.ApplyToManualCues;
    options.ApplyToTimedCues = saved.ApplyToTimedCues;
    options.ApplyToEndOfCues = saved.ApplyToEndOfCues;
    options.ApplyToImmediate = saved.ApplyToImmediate;
    options.CuesDuration = saved.CuesDuration;
    // Restoring the options is not enough: the overrides hold what was last applied, so they need
    // a second pass.
    ApplyOptionsToSubsystems();
}

TEST(WiringOptions, CueListColoursFollowTheOptions)
{
    CAppOptions& options = GetAppOptions();
    const CAppOptions saved(options);
    options.CueColor[3] = 0x123456;
    options.CueSkip[4] = 1;
    options.FiredCueColor = 0x00FF00;
    ApplyOptionsToSubsystems();
    EXPECT_EQ(GetCueListColors().TypeColor(3), 0x123456u);
    EXPECT_TRUE(GetCueListColors().SkipsType(4));
    EXPECT_EQ(GetCueListColors().FiredCueColor, 0x00FF00u);
    // Copies back only the appearance group. The last check shows that the skip flag belongs to it
    // and that applying again also takes a flag away.
    options.CopyGroups(saved, OPTGROUP_APPEARANCE);
    ApplyOptionsToSubsystems();
    EXPECT_FALSE(GetCueListColors().SkipsType(4));
}
