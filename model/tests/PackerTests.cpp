// The packer over media files made in each test: names in the presentation folder, the
// newer-only copy, the packed script, the completion text and a cancelled run.
#include "model/CommentItem.h"
#include "model/ItemFactory.h"
#include "model/MediaItem.h"
#include "model/Packer.h"
#include "model/ScriptDoc.h"
#include "testsupport/TestEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// On POSIX systems path.string() gives the stored bytes unchanged, so this holds as long as test
// paths are UTF-8.
wxString W(const fs::path& path)
{
    return wxString::FromUTF8(path.string());
}

// Creates the parent folders first, since an ofstream does not and would fail without a word. The
// stream is a temporary, so the file is flushed and closed when the statement ends, before a test
// changes its time or packs it.
void WriteFile(const fs::path& path, const std::string& bytes)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// A file that cannot be opened reads as an empty string, so comparing the result with non-empty
// text also proves that the file exists.
std::string ReadFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Adds an image cue whose foreground is the given file. release() hands the cue over to the
// script's list; the returned pointer is to that same object, so a test can go on changing the cue
// after it was added.
CMediaItem* AddPicture(CScriptDoc& doc, const fs::path& picture)
{
    auto cue = CreateItemByCueType(CueTypeImage, false);
    auto* media = static_cast<CMediaItem*>(cue.get());
    media->Foreground.ApplySource(media, W(picture), kSourceFile, kLayerForeground);
    doc.Cues.Add(cue.release());
    return media;
}

// Lists one level of a folder, subfolders and dot names included, so a leftover staging folder
// shows up in a comparison. The iterator gives no fixed order, hence the sort; it goes by bytes,
// which puts "Sunday.cvk" before "keep".
std::vector<std::string> FolderNames(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// One open script and the folder it is packed into. The script lives through several packs while
// the job is replaced for each, so a second Pack meets the folder the first one left.
struct PackRun {
    fs::path root;
    fs::path out;
    CScriptDoc script{true};
    std::shared_ptr<PackerJob> job = std::make_shared<PackerJob>();

    explicit PackRun(const std::string& hint)
    {
        root = testsupport::MakeTempDir(hint);
        // The path is only named here, not created: a test that wants an existing folder writes
        // files into it first.
        out = root / "Packed";
    }
    // Runs the thread procedure on the calling thread, so the results can be read as soon as this
    // returns. The job is new each time because it carries the outcome of a run. The tests use
    // choice 1 to copy just newer sources and choice 2 to replace the whole presentation.
    void Pack(int existingChoice = 0)
    {
        job = std::make_shared<PackerJob>();
        job->Folder = W(out) + "/";
        job->ScriptName = "Sunday.cvk";
        job->ExistingFolderChoice = existingChoice;
        job->Locked = script.Locked;
        // Fills the job from the script, which is why later checks can look at job->Document and
        // at the open script separately.
        PreparePackerJob(*job, script);
        PackerThreadProc(job);
    }
    wxString PackedPath(int cue) const
    {
        // The cast is unchecked: the cue at this index has to be a media item, as those from
        // AddPicture are.
        return static_cast<CMediaItem*>(job->Document.CueAt(cue))->Foreground.Path;
    }
};

} // namespace

// The first picture keeps its name. The second differs in size and gets pic.png_4.png; the third
// finds both names taken and gets a further _2. The fourth cue names the first file again and
// shares its copy, so four cues give three pictures and the script.
TEST(Packer, SourcesWithTheSameNameNeverShareATarget)
{
    PackRun run("pack-names");
    const fs::path a = run.root / "a" / "pic.png";
    const fs::path b = run.root / "b" / "pic.png";
    const fs::path c = run.root / "c" / "pic.png";
    WriteFile(a, "AAAA");
    WriteFile(b, "BBBBBBBB");   // another size
    WriteFile(c, "CCCC");       // the same size as the first, another picture
    AddPicture(run.script, a);
    AddPicture(run.script, b);
    AddPicture(run.script, c);
    AddPicture(run.script, a);   // the same file again: one copy
    run.Pack();
    EXPECT_TRUE(run.job->Saved);
    EXPECT_EQ(FolderNames(run.out),
              (std::vector<std::string>{"Sunday.cvk", "pic.png", "pic.png_4.png", "pic.png_4_2.png"}));
    // Packed cues hold bare file names, without the folder, so the packed folder can be moved as a
    // whole.
    EXPECT_EQ(run.PackedPath(0), "pic.png");
    EXPECT_EQ(run.PackedPath(1), "pic.png_4.png");
    EXPECT_EQ(run.PackedPath(2), "pic.png_4_2.png");
    EXPECT_EQ(run.PackedPath(3), "pic.png");
    // The contents show which source went where. The first and third files are both four bytes
    // long, so a match by name and size alone would give the third cue the wrong picture.
    EXPECT_EQ(ReadFile(run.out / "pic.png"), "AAAA");
    EXPECT_EQ(ReadFile(run.out / "pic.png_4.png"), "BBBBBBBB");
    EXPECT_EQ(ReadFile(run.out / "pic.png_4_2.png"), "CCCC");
    // The open script is not changed.
    EXPECT_EQ(static_cast<CMediaItem*>(run.script.CueAt(0))->Foreground.Path, W(a));
    EXPECT_TRUE(run.job->GetNotPacked().empty());
}

// Both kinds of slash separate folders, so a Windows path gives its last part here too. A last
// part of "." or ".." gives an empty name; joined to the folder it would otherwise mean the folder
// itself or its parent.
TEST(Packer, TargetNamesArePlainFileNames)
{
    PackerJob job;
    job.Folder = W(testsupport::MakeTempDir("pack-plain")) + "/";
    const struct {
        const char* source;
        const char* target;
    } cases[] = {
        {"/media/x/song.mp3", "song.mp3"},
        {"C:\\Users\\ana\\pic.jpg", "pic.jpg"},
        {"/media/x/..", ""},
        {"/media/x/.", ""},
        {"/media/x/", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(job.TargetNameFor(c.source), c.target) << c.source;
}

TEST(Packer, PackedScriptKeepsTheLockAndOpensWithItsMedia)
{
    PackRun run("pack-open");
    const fs::path picture = run.root / "media" / "cross.png";
    WriteFile(picture, "PNG");
    AddPicture(run.script, picture);
    run.script.Locked = 1;
    run.Pack();
    ASSERT_TRUE(run.job->Saved);
    const std::string xml = ReadFile(run.out / "Sunday.cvk");
    EXPECT_NE(xml.find("Packed"), std::string::npos);

    CScriptDoc opened(true);
    // Has to succeed before the checks below, which read the cue at index 0.
    ASSERT_TRUE(opened.OnOpenDocument(W(run.out / "Sunday.cvk")));
    EXPECT_EQ(opened.Locked, 1);
    // The packed mark does not outlast opening: the document reads 0 here.
    EXPECT_EQ(opened.Packed, 0);
    ASSERT_EQ(opened.Cues.GetSize(), 1);
    const wxString path = static_cast<CMediaItem*>(opened.CueAt(0))->Foreground.Path;
    // Compares the files themselves and not the spelling of the paths. The packed script names a
    // bare cross.png, so opening must have joined it to the script's own folder for this to match.
    EXPECT_TRUE(fs::equivalent(fs::path(path.utf8_string()), run.out / "cross.png")) << path;
}

// Both rewritten sources keep their length of five bytes, so size cannot tell them from the
// copies; the file times alone decide what is copied.
TEST(Packer, SecondRunWithModifiedFilesCopiesOnlyNewerSources)
{
    PackRun run("pack-twice");
    const fs::path older = run.root / "m" / "older.png";
    const fs::path newer = run.root / "m" / "newer.png";
    WriteFile(older, "old-1");
    WriteFile(newer, "new-1");
    AddPicture(run.script, older);
    AddPicture(run.script, newer);
    run.Pack();
    ASSERT_TRUE(run.job->Saved);
    // The source times are set an hour either side of the copy's own time. That keeps the result
    // clear of the clock's resolution and of whether a copy takes over its source's time.
    const auto copiedTime = fs::last_write_time(run.out / "older.png");

    WriteFile(older, "old-2");
    fs::last_write_time(older, copiedTime - std::chrono::hours(1));   // older than the copy
    WriteFile(newer, "new-2");
    // Must follow the write, which would set the time to now.
    fs::last_write_time(newer, copiedTime + std::chrono::hours(1));
    run.Pack(1);
    EXPECT_EQ(ReadFile(run.out / "older.png"), "old-1");
    EXPECT_EQ(ReadFile(run.out / "newer.png"), "new-2");
    EXPECT_TRUE(run.job->Saved);
}

TEST(Packer, ReplaceEverythingDeletesFilesButKeepsSubfolders)
{
    PackRun run("pack-replace");
    WriteFile(run.out / "stale.png", "x");
    WriteFile(run.out / "keep" / "inner.txt", "y");
    const fs::path picture = run.root / "m" / "p.png";
    WriteFile(picture, "p");
    AddPicture(run.script, picture);
    // No cue uses stale.png, so it goes, while the subfolder and its file stay although the script
    // does not name them either.
    run.Pack(2);
    EXPECT_EQ(FolderNames(run.out), (std::vector<std::string>{"Sunday.cvk", "keep", "p.png"}));
    EXPECT_TRUE(fs::exists(run.out / "keep" / "inner.txt"));
}

TEST(Packer, CompletionTextListsMissingFilesTextCuesAndDevices)
{
    PackRun run("pack-text");
    const fs::path gone = run.root / "gone.png";
    // The file exists while the cue is made and is removed before the pack, so the cue names a
    // source that is gone.
    WriteFile(gone, "x");
    CMediaItem* cue = AddPicture(run.script, gone);
    fs::remove(gone);
    // A capture source holds a device name and not a file path. It has to set UsesDevices and stay
    // out of the missing files, so the list below holds one entry.
    cue->Background.SourceType = kSourceCapture;
    cue->Background.Path = "Camera 1";
    run.script.Cues.Add(CreateItemByCueType(CueTypeText, false).release());
    run.Pack();
    // Takes the open script, whose cues still hold the full source paths, and must run before the
    // text is built from the job.
    CheckMissingMediaAfterPacking(*run.job, run.script);
    EXPECT_EQ(run.job->GetNotPacked(), (std::vector<wxString>{W(gone)}));
    EXPECT_TRUE(run.job->UsesDevices);
    EXPECT_TRUE(run.job->HasTextCues);
    const wxString text = BuildPackerCompletionText(*run.job);
    EXPECT_TRUE(text.StartsWith("The following files used in this presentation were not packed\n")) << text;
    // Pins the order of the parts: the missing paths on lines of their own, a blank line, the note
    // on fonts, then the warning about devices.
    EXPECT_NE(text.Find("\n" + W(gone) + "\n\nNote: Cues that rely on fonts"), wxNOT_FOUND) << text;
    EXPECT_NE(text.Find("\n\nWarning: This presentation relies upon one or more external"), wxNOT_FOUND) << text;
    EXPECT_TRUE(text.EndsWith("to will be disabled.\n")) << text;

    PackerJob clean;
    EXPECT_EQ(BuildPackerCompletionText(clean), "All files used in this presentation were packed successfully.");
    // The two paths differ in case alone and count as one, so the user does not read the same file
    // twice.
    clean.AddNotPacked("/a/B.png");
    clean.AddNotPacked("/A/b.png");
    EXPECT_EQ(clean.GetNotPacked().size(), 1u);
}

TEST(Packer, FoldersTheWizardRefuses)
{
    const fs::path root = testsupport::MakeTempDir("pack-folders");
    fs::create_directories(root / "script");
    // The link gives one folder two spellings, so comparing path strings would miss that both are
    // the script's folder.
    fs::create_directory_symlink(root / "script", root / "link");
    EXPECT_TRUE(IsSameFolder(W(root / "link"), W(root / "script") + "/"));
    // The folder "other" was not made: a folder that does not exist yet equals none and may be
    // chosen.
    EXPECT_FALSE(IsSameFolder(W(root / "other"), W(root / "script")));
    const std::vector<wxString> protectedFolders{W(root / "script")};
    // The root is refused although it is not in the list of protected folders.
    EXPECT_TRUE(IsProtectedPackerFolder("/", protectedFolders));
    EXPECT_TRUE(IsProtectedPackerFolder(W(root / "link") + "/", protectedFolders));
    EXPECT_FALSE(IsProtectedPackerFolder(W(root / "other"), protectedFolders));
    EXPECT_TRUE(IsDriveRootFolder("/"));
    EXPECT_TRUE(IsDriveRootFolder("/proc/"));   // a file system of its own, as a memory stick's
    EXPECT_FALSE(IsDriveRootFolder(W(root / "script") + "/"));
    // The link lies beside the script folder and not inside it, so that folder is empty while its
    // parent holds two entries.
    EXPECT_FALSE(FolderHasContents(W(root / "script")));
    EXPECT_TRUE(FolderHasContents(W(root)));

    CScriptDoc doc(true);
    doc.SetPathName(W(root / "script" / "Easter"), false);
    // The document's name has no extension here; the default adds one.
    EXPECT_EQ(DefaultPackedScriptName(doc), "Easter.cvk");
}

TEST(Packer, CancelDuringALargeCopyLeavesNoScriptAndNoPartialFile)
{
    PackRun run("pack-cancel");
    const fs::path big = run.root / "m" / "big.png";
    fs::create_directories(big.parent_path());
    {
        // Writing one byte at offset 536870911 gives a file of 512 MiB. Where the file system
        // supports holes it takes next to no disk space or time to make, yet copying it lasts long
        // enough to be interrupted. The inner block closes the file before it is packed.
        std::ofstream out(big, std::ios::binary);
        out.seekp((512ll << 20) - 1);
        out.put('x');
    }
    AddPicture(run.script, big);
    // The job is set up by hand because Pack would return only after the whole copy.
    auto job = std::make_shared<PackerJob>();
    job->Folder = W(run.out) + "/";
    job->ScriptName = "Sunday.cvk";
    PreparePackerJob(*job, run.script);
    // The thread gets its own shared_ptr, so the job lives as long as either side uses it.
    std::thread worker(PackerThreadProc, job);
    const fs::path part = run.out / "big.png.part~";
    // Waits until the copy is really under way, shown by its temporary file. The finished script
    // is the second way out, for a copy that was over before this loop saw it.
    while (!fs::exists(part) && !fs::exists(run.out / "Sunday.cvk"))
        std::this_thread::yield();
    job->Cancel = true;
    // The worker cleans up after it notices the cancel, so the folder and the job's flags are read
    // after the join.
    worker.join();
    EXPECT_FALSE(job->Running);
    EXPECT_FALSE(job->Saved);
    EXPECT_FALSE(fs::exists(run.out / "Sunday.cvk"));
    EXPECT_FALSE(fs::exists(part));
    EXPECT_FALSE(fs::exists(run.out / "big.png"));

    // Already cancelled before the call: the copy reports failure and leaves no target.
    std::atomic<bool> cancelled{true};
    EXPECT_FALSE(CopyIfNewer(W(big), W(run.out / "again.png"), &cancelled));
    EXPECT_FALSE(fs::exists(run.out / "again.png"));
}

// Replacing a whole presentation deleted the old one first: a run that was cancelled or
// killed before the new script was saved left the folder without any.
TEST(Packer, ReplacingKeepsTheOldPresentationWholeUntilTheNewOneIsSaved)
{
    PackRun run("pack-swap");
    WriteFile(run.out / "Sunday.cvk", "old script");
    WriteFile(run.out / "old.png", "o");
    WriteFile(run.out / "keep" / "inner.txt", "y");
    const fs::path picture = run.root / "m" / "p.png";
    WriteFile(picture, "p");
    AddPicture(run.script, picture);

    // Set up by hand, since Pack makes a new job and runs it at once, which leaves no moment to
    // set Cancel.
    run.job = std::make_shared<PackerJob>();
    run.job->Folder = W(run.out) + "/";
    run.job->ScriptName = "Sunday.cvk";
    run.job->ExistingFolderChoice = 2;
    PreparePackerJob(*run.job, run.script);
    run.job->Cancel = true;
    PackerThreadProc(run.job);
    EXPECT_FALSE(run.job->Saved);
    EXPECT_EQ(ReadFile(run.out / "Sunday.cvk"), "old script");
    // The old picture is still there and the new p.png is not: the cancelled run put nothing into
    // the folder.
    EXPECT_EQ(FolderNames(run.out), (std::vector<std::string>{"Sunday.cvk", "keep", "old.png"}));
    // Any folder the run made beside the target would be listed here.
    EXPECT_EQ(FolderNames(run.root), (std::vector<std::string>{"Packed", "m"}));

    // A run killed between the two renames of a swap: the old presentation put aside,
    // the new one not yet in its place and holding the subfolder it took along.
    const fs::path aside = run.root / ".Packed.cantivo-packold-AbC123";
    const fs::path staging = run.root / ".Packed.cantivo-pack-XyZ789";
    // From here on the target folder itself does not exist, as between the two renames.
    fs::rename(run.out, aside);
    WriteFile(staging / "Sunday.cvk", "new script");
    // The subfolder now exists in the staging folder alone. Recovery has to take it back before
    // that folder is deleted, or inner.txt would be lost.
    fs::rename(aside / "keep", staging / "keep");
    // The next run puts the old one back with its subfolder, then replaces it.
    run.Pack(2);
    EXPECT_TRUE(run.job->Saved);
    EXPECT_EQ(FolderNames(run.out), (std::vector<std::string>{"Sunday.cvk", "keep", "p.png"}));
    EXPECT_EQ(ReadFile(run.out / "keep" / "inner.txt"), "y");
    EXPECT_EQ(FolderNames(run.root), (std::vector<std::string>{"Packed", "m"}));

    // The new folder keeps the old one's permissions.
    fs::permissions(run.out, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec,
                    fs::perm_options::replace);
    run.Pack(2);
    EXPECT_EQ(fs::status(run.out).permissions() & fs::perms::all,
              fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec);
}

// A pack killed while the new files moved in left the old script with some of the new
// pictures until the next pack there, which may never come. Opening the script mends the
// folder first (rolled back, or finished once the new script was in), so what is read is
// one presentation; a folder a pack holds is left as it is.
TEST(Packer, OpeningAScriptMendsAFolderAPackLeftHalfSwitched)
{
    // Saves a real script and returns its bytes, since this test opens the file. The cue's title
    // tells the old script from the new one.
    const auto script = [](const fs::path& folder, const char* title) {
        CScriptDoc doc(true);
        auto cue = std::make_unique<CCommentItem>();
        cue->SetTitle(title);
        doc.Cues.Add(cue.release());
        fs::create_directories(folder);
        EXPECT_TRUE(doc.DoSave(W(folder / "Sunday.cvk"), true));
        return ReadFile(folder / "Sunday.cvk");
    };
    PackRun scratch("pack-scripts");
    using Files = std::map<std::string, std::string>;
    // The sets share same.png with different contents, while gone.png is only in the old one and
    // fresh.png only in the new. A mix of the two thus shows in a name or in a file's text.
    const Files oldFiles{{"Sunday.cvk", script(scratch.out / "old", "old")}, {"same.png", "old same"}, {"gone.png", "old gone"}};
    const Files newFiles{{"Sunday.cvk", script(scratch.out / "new", "new")}, {"same.png", "new same"}, {"fresh.png", "new fresh"}};
    struct Case {
        const char* name;
        std::vector<std::string> moved;   // new files moved in before the kill
        bool packHolds;                   // a pack under way holds the staging folder
        const char* title;                // of the script opened
        const Files* expected;
    };
    // The script moves in last and marks the turning point. Before it the folder goes back to the
    // old files, even with both pictures in; after it the folder is brought to the new ones.
    const Case cases[] = {
        {"one picture moved in", {"same.png"}, false, "old", &oldFiles},
        {"every picture moved in", {"fresh.png", "same.png"}, false, "old", &oldFiles},
        {"script moved in", {"fresh.png", "same.png", "Sunday.cvk"}, false, "new", &newFiles},
        {"a pack under way", {"same.png"}, true, "old", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PackRun run("pack-open-half");
        for (const auto& [name, bytes] : oldFiles)
            WriteFile(run.out / name, bytes);
        const fs::path staging = run.out / ".cantivo-pack-Open12";
        for (const auto& [name, bytes] : newFiles)
            WriteFile(staging / name, bytes);
        // The kept copies lie in a folder named after the staging folder with .old added.
        const fs::path kept = staging.string() + ".old";
        fs::create_directories(kept);
        // Hard links cost no copying. The later rename replaces just the name in the folder, so
        // the old same.png stays readable through its link in the kept folder.
        for (const auto& [name, bytes] : oldFiles)
            fs::create_hard_link(run.out / name, kept / name);
        for (const std::string& name : c.moved)
            fs::rename(staging / name, run.out / name);
        // A flock belongs to the open file and not to the process, so this descriptor stands for
        // another pack even though the opening below runs in the same process.
        const int hold = c.packHolds ? ::open(staging.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC) : -1;
        if (c.packHolds) {
            ASSERT_EQ(::flock(hold, LOCK_EX), 0);
        }

        CScriptDoc doc(true);
        ASSERT_TRUE(doc.OnOpenDocument(W(run.out / "Sunday.cvk")));
        ASSERT_EQ(doc.Cues.GetSize(), 1);
        EXPECT_EQ(doc.CueAt(0)->Title, c.title);
        if (c.packHolds) {
            EXPECT_TRUE(fs::exists(staging));
            EXPECT_EQ(ReadFile(run.out / "same.png"), "new same");   // the pack's own to finish
            ::close(hold);
            // The folder is meant to stay mixed in this case, and its expected set is null, so the
            // comparison below must not run.
            continue;
        }
        std::vector<std::string> expectedNames;
        for (const auto& [name, bytes] : *c.expected) {
            expectedNames.push_back(name);
            EXPECT_EQ(ReadFile(run.out / name), bytes) << name;
        }
        std::sort(expectedNames.begin(), expectedNames.end());
        // The full list also proves that the staging and kept folders are gone, and that gone.png
        // was deleted when the new set was finished.
        EXPECT_EQ(FolderNames(run.out), expectedNames);
    }
}

// Replacing moves the new files into the folder one by one: a run killed on the way left
// the old script showing some of the new pictures, and old files beside the new script.
// The next run rolls such a half swap back, or finishes it once the script has moved.
TEST(Packer, ReplacingKilledHalfwayIsRolledBackOrFinishedByTheNextRun)
{
    using Files = std::map<std::string, std::string>;
    // Plain text will do as script here, because this test compares the files and does not open
    // the script.
    const Files oldFiles{{"Sunday.cvk", "old script"}, {"same.png", "old same"}, {"gone.png", "old gone"}};
    const Files newFiles{{"Sunday.cvk", "new script"}, {"same.png", "new same"}, {"fresh.png", "new fresh"}};
    struct Case {
        const char* name;
        std::vector<std::string> kept;    // old files linked before the kill
        bool keptWhole;                   // the kept links were complete
        std::vector<std::string> moved;   // new files moved in before the kill
        const Files* expected;
    };
    // In the first case just one old file was linked, so the kept folder is not the whole
    // presentation. Restoring from it alone would lose gone.png and same.png, which still lie
    // untouched in the target.
    const Case cases[] = {
        {"keeping the old files", {"Sunday.cvk"}, false, {}, &oldFiles},
        {"new files moving in", {"Sunday.cvk", "gone.png", "same.png"}, true, {"fresh.png", "same.png"}, &oldFiles},
        {"script moved in", {"Sunday.cvk", "gone.png", "same.png"}, true, {"fresh.png", "same.png", "Sunday.cvk"},
         &newFiles},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PackRun run("pack-half");
        for (const auto& [name, bytes] : oldFiles)
            WriteFile(run.out / name, bytes);
        WriteFile(run.out / "keep" / "inner.txt", "y");
        const fs::path staging = run.out / ".cantivo-pack-AbC123";
        for (const auto& [name, bytes] : newFiles)
            WriteFile(staging / name, bytes);
        // The name tells how far the run got: .old~ while links are still being made, .old once
        // they are complete. New files move in only after that.
        const fs::path kept = staging.string() + (c.keptWhole ? ".old" : ".old~");
        fs::create_directories(kept);
        for (const std::string& name : c.kept)
            fs::create_hard_link(run.out / name, kept / name);
        for (const std::string& name : c.moved)
            fs::rename(staging / name, run.out / name);

        run.job = std::make_shared<PackerJob>();
        run.job->Folder = W(run.out) + "/";
        run.job->ScriptName = "Sunday.cvk";
        run.job->ExistingFolderChoice = 1;
        // Cancelled from the start and with no cues prepared, so the state of the folder comes
        // from the recovery alone. It also shows that recovery is done even for a run that packs
        // nothing.
        run.job->Cancel = true;
        PackerThreadProc(run.job);

        // The subfolder is in neither set of files and has to survive both outcomes.
        std::vector<std::string> expectedNames{"keep"};
        for (const auto& [name, bytes] : *c.expected) {
            expectedNames.push_back(name);
            EXPECT_EQ(ReadFile(run.out / name), bytes) << name;
        }
        std::sort(expectedNames.begin(), expectedNames.end());
        EXPECT_EQ(FolderNames(run.out), expectedNames);
        EXPECT_EQ(ReadFile(run.out / "keep" / "inner.txt"), "y");
    }
}
