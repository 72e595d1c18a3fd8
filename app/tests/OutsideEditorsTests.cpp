/*
 * Covers how files and editor commands are handed to outside programs, and the folder, undo and
 * program-search helpers around that. The Editors fixture replaces the hooks with lambdas that
 * append to a list, so launches are compared as data and nothing is started. The later tests work
 * on real temporary folders and on cue objects. Two of them change the working folder of the whole
 * process and put it back before they end.
 */
#include "app/AppOptions.h"
#include "app/CueChangeRecord.h"
#include "app/OutsideEditors.h"

#include "media/MediaData.h"
#include "model/MediaItem.h"
#include "testsupport/TestEnvironment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <utime.h>

namespace fs = std::filesystem;

namespace {

// One recorded launch. The last field tells which hook was called: "shell" for the one that takes
// a program and a file, "impress" for the one that takes a file alone.
struct Started {
    wxString program, file, how;
};

class Editors : public ::testing::Test {
protected:
    // The lambdas capture the fixture itself, so a test may change impress between two calls and
    // the next call sees the new value.
    void SetUp() override
    {
        // The defaults name an installed presentation program; these cases set their own.
        options.SlideshowEditor.clear();
        hooks.shellOpenWithProgram = [this](const wxString& program, const wxString& file) {
            started.push_back({program, file, "shell"});
        };
        hooks.isPowerPointInstalled = [this] { return impress; };
        // This hook is given no program, so the record keeps that field empty.
        hooks.openInPowerPoint = [this](const wxString& file) { started.push_back({"", file, "impress"}); };
    }
    CAppOptions options;
    OutsideProgramHooks hooks;
    bool impress = true;
    std::vector<Started> started;
};

TEST_F(Editors, FileKindChoosesTheProgramInOrder)
{
    struct Case {
        const char* path;
        int cueType;
        EditorKind kind;
    };
    // Cue type and extension have to agree: a .txt file gives Text with type 0 but None with type
    // 2, and .html gives Web with type 13 but None with type 0. The upper-case .JPG shows that the
    // extension's case does not matter.
    const Case cases[] = {
        {"/m/a.txt", 0, EditorKind::Text},   {"/m/a.txt", 2, EditorKind::None},   {"/m/a.mp4", 3, EditorKind::Video},
        {"/m/a.JPG", 2, EditorKind::Graphics}, {"/m/a.html", 13, EditorKind::Web}, {"/m/a.html", 0, EditorKind::None},
        {"/m/a.swf", 8, EditorKind::Animation}, {"/m/a.mp3", 4, EditorKind::Sound}, {"/m/a.pdf", 17, EditorKind::Pdf},
        {"/m/a.pptx", 9, EditorKind::Slideshow}, {"/m/a.xyz", 2, EditorKind::None},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ChooseEditorForFile(c.path, c.cueType), c.kind) << c.path << " " << c.cueType;
}

TEST_F(Editors, EditingHandsTheConfiguredProgramOrNothingToTheStarter)
{
    options.PDFEditor = "";
    // The command must reach the hook as configured, with $HOME and %1 not yet replaced. The file
    // travels as a separate argument, so the blank in its name needs no quoting here.
    options.GraphicsEditor = "$HOME/bin/gimp %1";
    EditFileExternally("/m/a b.png", 2, options, hooks);
    EditFileExternally("/m/a.pdf", 17, options, hooks);   // no program: the starter's shell fallbacks
    ASSERT_EQ(started.size(), 2u);
    EXPECT_EQ(started[0].program, "$HOME/bin/gimp %1");
    EXPECT_EQ(started[0].file, "/m/a b.png");
    EXPECT_EQ(started[1].program, "");
    EXPECT_EQ(started[1].file, "/m/a.pdf");
}

TEST_F(Editors, PresentationsWithoutProgramOpenInThePresentationProgramExceptShows)
{
    // With no slideshow editor set, .pptx goes to the presentation hook, while .ppsx goes to the
    // shell hook even though the presentation program is installed. The .ppt file reaches the
    // shell for another reason: impress is false by then.
    EditFileExternally("/m/talk.pptx", 9, options, hooks);
    EditFileExternally("/m/talk.ppsx", 9, options, hooks);
    impress = false;
    EditFileExternally("/m/talk.ppt", 9, options, hooks);
    ASSERT_EQ(started.size(), 3u);
    EXPECT_EQ(started[0].how, "impress");
    EXPECT_EQ(started[1].how, "shell");
    EXPECT_EQ(started[2].how, "shell");
}

TEST_F(Editors, OutsideEditingIsOfferedForConfiguredKindsAndPresentationsNotShowing)
{
    options.SoundEditor = "audacity";
    options.PDFEditor.clear();
    options.SlideshowEditor = "impress";
    struct Case {
        const char* path;
        int cueType;
        bool showRunning;
        bool offered;
    };
    const Case cases[] = {
        {"/m/a.txt", 0, false, true},    {"/m/a.xyz", 0, true, true},      // a text cue always
        {"/m/a.mp3", 4, false, true},    {"/m/a.pdf", 17, false, false},   // PDF program not configured
        {"/m/a.xyz", 2, false, false},   {"/m/a.pptx", 9, false, true},
        {"/m/a.PPT", 9, false, true},    {"/m/a.pptx", 9, true, false},    // a slide show runs on the output
        {"/m/a.mp3", 4, true, true},     {"/m/a.ppsx", 9, false, false},   // show files start playing
        {"/m/a.pps", 9, false, false},   {"/m/a.ppsm", 9, false, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CanEditFileExternally(c.path, c.cueType, options, c.showRunning), c.offered)
            << c.path << " " << c.cueType << " " << c.showRunning;
    // The function gets the options but not the hooks, so an installed presentation program cannot
    // stand in here: impress is still true and the answer is no.
    options.SlideshowEditor.clear();
    EXPECT_FALSE(CanEditFileExternally("/m/a.pptx", 9, options, false));
}

TEST_F(Editors, CommandsStartTheProgramWithoutFileAndAreEnabledWhenConfigured)
{
    // Command 40178 follows CustomTextEditor, which is still empty at this point.
    EXPECT_FALSE(IsEditorCommandEnabled(40178, options, hooks));
    options.CustomTextEditor = "gedit";
    EXPECT_TRUE(IsEditorCommandEnabled(40178, options, hooks));
    EXPECT_TRUE(IsEditorCommandEnabled(40183, options, hooks));   // the presentation program stands in
    impress = false;
    EXPECT_FALSE(IsEditorCommandEnabled(40183, options, hooks));
    EXPECT_FALSE(IsEditorCommandEnabled(40186, options, hooks));
    RunEditorCommand(40178, options, hooks);
    // Although 40183 was just reported as disabled, running it still reaches the presentation
    // hook. RunEditorCommand does not repeat the installed check, so that decision rests with
    // IsEditorCommandEnabled.
    RunEditorCommand(40183, options, hooks);
    ASSERT_EQ(started.size(), 2u);
    EXPECT_EQ(started[0].program, "gedit");
    EXPECT_EQ(started[0].file, "");
    EXPECT_EQ(started[1].how, "impress");
}

void Touch(const std::string& path)
{
    // The temporary stream is destroyed at the end of the statement, so the byte is written and
    // the file closed before the caller goes on. The parent folder must exist already, as a stream
    // creates none.
    std::ofstream(path) << "x";
}

TEST(Placeholders, NestedBookBackFoldersAreFoundByTheirFullPath)
{
    const std::string root = testsupport::MakeTempDir("bookbacks");
    fs::create_directories(root + "/Hymns/Christmas");
    fs::create_directories(root + "/Choruses");
    Touch(root + "/notes.txt");
    // The link points back to the root, so entering it would find Hymns and Loop again without
    // end. It is expected in the result under its own name, but not searched.
    fs::create_directory_symlink(root, root + "/Hymns/Loop");   // must not loop
    // The working folder must play no part in finding nested folders.
    const fs::path before = fs::current_path();
    // Moving to an unrelated folder makes a lookup by bare or relative name fail, where it might
    // otherwise succeed by chance.
    fs::current_path(testsupport::MakeTempDir("elsewhere"));
    const std::vector<wxString> names = LoadPlaceholderFolders(wxString::FromUTF8(root));
    fs::current_path(before);
    // Folders come level by level: Choruses and Hymns from the root, then Christmas and Loop from
    // inside Hymns. The plain file notes.txt is left out.
    EXPECT_EQ(names, (std::vector<wxString>{"Choruses(BB)", "Hymns(BB)", "Christmas(BB)", "Loop(BB)"}));
    EXPECT_TRUE(LoadPlaceholderFolders("").empty());
    EXPECT_TRUE(LoadPlaceholderFolders(wxString::FromUTF8(root + "/missing")).empty());
}

TEST(Thumbnails, FoldersGoFromTheNinetyFirstDayAndLinksGoAsLinks)
{
    const std::string root = testsupport::MakeTempDir("thumbs");
    const std::string keep = testsupport::MakeTempDir("keep");
    Touch(keep + "/precious.png");
    fs::create_directories(root + "/cache1");
    Touch(root + "/cache1/t.png");
    Touch(root + "/loose.png");
    fs::create_directory_symlink(keep, root + "/linked");
    // The folders were made now: 90 days on they stay, 91 days on they go.
    const std::time_t made = std::time(nullptr);
    // The limit is not reached at 90 * 86400 = 7776000 seconds after the folders were made, so the
    // count of removed folders is 0. The time is a parameter, which lets the test move the clock
    // instead of ageing the folders.
    EXPECT_EQ(CleanThumbnailsFolder(wxString::FromUTF8(root), made + 90 * 86400), 0);
    EXPECT_TRUE(fs::exists(root + "/cache1/t.png"));
    // An old modification time does not count when the folder's birth is known.
    utimbuf old{made - 400 * 86400L, made - 400 * 86400L};
    ::utime((root + "/cache1").c_str(), &old);
    // Some file systems keep no birth time. The call can succeed all the same, so the returned
    // mask has to be looked at as well as the result.
    struct statx info {};
    const bool birthKnown = ::statx(AT_FDCWD, (root + "/cache1").c_str(), 0, STATX_BTIME, &info) == 0 &&
                            (info.stx_mask & STATX_BTIME);
    // With a known birth time cache1 is about a minute old and stays, giving 0. Without one, the
    // modification time of 400 days ago decides and cache1 goes, giving 1.
    EXPECT_EQ(CleanThumbnailsFolder(wxString::FromUTF8(root), made + 60), birthKnown ? 0 : 1);

    // The count is not compared, because cache1 may already have gone in the call above. The five
    // extra seconds keep the age clear of the exact 91-day boundary.
    CleanThumbnailsFolder(wxString::FromUTF8(root), made + 91 * 86400 + 5);
    EXPECT_FALSE(fs::exists(root + "/cache1"));
    // symlink_status looks at the link itself. A plain exists on the path would follow it and
    // report on the target folder instead.
    EXPECT_FALSE(fs::exists(fs::symlink_status(root + "/linked")));
    EXPECT_TRUE(fs::exists(keep + "/precious.png"));   // never followed
    EXPECT_TRUE(fs::exists(root + "/loose.png"));      // files are not folders
}

// ---------------------------------------------------------------- change records

TEST(CueChangeRecords, RenameUndoneAndRedone)
{
    CMediaItem cue(CueTypeImage);
    cue.SetTitle("First");
    auto record = std::make_unique<CueChangeRecord>();
    record->Kind = CUE_CHANGE_NAME;
    record->Value = "Second";
    // The call takes ownership of the record and hands back one that holds the replaced value.
    // Feeding the result in again therefore alternates between undo and redo: "Second" goes in and
    // "First" comes out, then the other way round.
    record = ApplyTextUndoRecord(cue, std::move(record));
    ASSERT_TRUE(record);
    EXPECT_EQ(cue.GetName(), "Second");
    EXPECT_EQ(record->Value, "First");
    record = ApplyTextUndoRecord(cue, std::move(record));   // undo
    EXPECT_EQ(cue.GetName(), "First");
    record = ApplyTextUndoRecord(cue, std::move(record));   // redo
    EXPECT_EQ(cue.GetName(), "Second");
}

TEST(CueChangeRecords, MediaRecordLearnsItsSourceTypeAndSwapsWithTheOldSource)
{
    CMediaItem cue(CueTypeVideo);
    CMediaData& background = cue.Background;
    background.SetSource("/media/old.mp4", kSourceFile, &cue, 2);
    auto record = std::make_unique<CueChangeRecord>();
    record->Kind = CUE_CHANGE_MEDIA_SOURCE;
    // The record points at the cue's own background, so the cue has to outlive the record.
    record->MediaData = &background;
    record->Value = "DVD";
    // The type is left at 0 on purpose of the case: the text "DVD" alone must lead to kSourceDvd,
    // and the returned record must carry the old kSourceFile.
    record->SourceType = 0;
    // Taken before the change, because afterwards the background describes the new source.
    const wxString oldDisplay = background.GetSourceDisplayName();
    record = ApplyTextUndoRecord(cue, std::move(record));
    ASSERT_TRUE(record);
    EXPECT_EQ(background.SourceType, kSourceDvd);
    EXPECT_EQ(record->Value, oldDisplay);
    EXPECT_EQ(record->SourceType, kSourceFile);

    auto live = std::make_unique<CueChangeRecord>();
    live->Kind = CUE_CHANGE_MEDIA_SOURCE;
    live->MediaData = &background;
    // A leading asterisk marks a capture source. The record that comes back now holds the DVD type
    // set by the first half of the test.
    live->Value = "*Camera";
    live = ApplyTextUndoRecord(cue, std::move(live));
    EXPECT_EQ(background.SourceType, kSourceCapture);
    EXPECT_EQ(live->SourceType, kSourceDvd);
}

TEST(CueChangeRecords, UnknownKindDisappears)
{
    CMediaItem cue(CueTypeImage);
    auto record = std::make_unique<CueChangeRecord>();
    // A kind that is not handled uses up the record and returns null, so there is nothing left to
    // undo.
    record->Kind = 7;
    EXPECT_EQ(ApplyTextUndoRecord(cue, std::move(record)), nullptr);
}

} // namespace

namespace {

void MakeProgram(const std::string& path)
{
    std::ofstream(path) << "#!/bin/sh\n";
    // A newly written file normally has no execute permission, and the search passes over files
    // that may not run.
    fs::permissions(path, fs::perms::owner_all);
}

TEST(OutsidePrograms, DisplaySettingsProgramsInTheirOrderOnThePath)
{
    const std::string a = testsupport::MakeTempDir("bin-a");
    const std::string b = testsupport::MakeTempDir("bin-b");
    const wxString path = wxString::FromUTF8(a + ":" + b);
    EXPECT_TRUE(FindDisplaySettingsCommand(path).empty());
    MakeProgram(b + "/arandr");
    // The first folder on the path holds no match, so the search has to go on to the second.
    EXPECT_EQ(FindDisplaySettingsCommand(path), (std::vector<wxString>{wxString::FromUTF8(b + "/arandr")}));
    MakeProgram(b + "/gnome-control-center");
    // Both programs now lie in the same folder, so the order of preference decides:
    // gnome-control-center wins over arandr and brings its own "display" argument.
    EXPECT_EQ(FindDisplaySettingsCommand(path),
              (std::vector<wxString>{wxString::FromUTF8(b + "/gnome-control-center"), "display"}));
    // A file that may not run is no program.
    std::ofstream(a + "/soffice") << "x";
    fs::permissions(a + "/soffice", fs::perms::owner_read);
    EXPECT_TRUE(FindImpressCommand(path).empty());
    MakeProgram(b + "/soffice");
    EXPECT_EQ(FindImpressCommand(path), (std::vector<wxString>{wxString::FromUTF8(b + "/soffice"), "--impress"}));
    // An empty entry (the working folder) is never searched.
    const fs::path before = fs::current_path();
    // The working folder now holds programs that would match. The path ":" consists of two empty
    // entries, so treating one as the working folder would give a result.
    fs::current_path(b);
    EXPECT_TRUE(FindDisplaySettingsCommand(":").empty());
    fs::current_path(before);
}

} // namespace
