// Saving a script when things go wrong: the program killed in the middle of saves, a
// read-only file chosen in Save As, a script reached through a symbolic link.
#include "model/CommentItem.h"
#include "model/ScriptDoc.h"
#include "platform/AtomicFile.h"
#include "platform/MessageBox.h"
#include "testsupport/TestEnvironment.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

const int kFillerCues = 100;   // enough bytes that kills land inside writes too

// The script of change n: its first cue names the change, the rest make it longer.
void FillScript(CScriptDoc& doc, int change)
{
    doc.Cues.DeleteAll();
    for (int i = 0; i <= kFillerCues; ++i) {
        auto cue = std::make_unique<CCommentItem>();
        cue->SetTitle(i == 0 ? wxString::Format("change %d", change)
                             : wxString::Format("filler %d of change %d with some words to fill the line", i, change));
        cue->UniqueNumber = i + 1;
        cue->CreateTime = cue->ModificationTime = cue->TemplateModified = 1700000000;
        doc.Cues.Add(cue.release());
    }
    doc.SetModifiedFlag(true);
}

// The change a script on the disk holds, or -1 when it does not open whole.
int ChangeOnDisk(const fs::path& path)
{
    CScriptDoc doc(true);
    if (!doc.OnOpenDocument(path.string()) || doc.Cues.GetSize() != kFillerCues + 1)
        return -1;
    int change = -1;
    return std::sscanf(doc.CueAt(0)->Title.utf8_str(), "change %d", &change) == 1 ? change : -1;
}

int64_t ModificationTimeNs(const fs::path& path)
{
    struct stat st {};
    if (::lstat(path.c_str(), &st) != 0)
        return 0;
    return int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
}

// Saves change after change of the script at path through the document's save, and
// reports each saved change on the pipe; runs until it is killed.
[[noreturn]] void SaveForever(const fs::path& path, int firstChange, int reportFd)
{
    CScriptDoc doc(true);
    doc.SetPathName(path.string(), false);
    for (int change = firstChange;; ++change) {
        FillScript(doc, change);
        if (!doc.DoSave(path.string(), true))
            _exit(3);
        if (write(reportFd, &change, sizeof change) != sizeof change)
            _exit(4);
    }
}

std::vector<fs::path> OtherFiles(const fs::path& dir, const fs::path& script)
{
    std::vector<fs::path> others;
    for (const auto& entry : fs::directory_iterator(dir))
        if (entry.path() != script)
            others.push_back(entry.path());
    return others;
}

std::string ReadBytes(const fs::path& path)
{
    std::string bytes;
    EXPECT_TRUE(ReadWholeFile(path.string(), bytes)) << path;
    return bytes;
}

} // namespace

// Saves killed at random points left full-size temporary files beside the script, one
// per kill, and nothing ever removed them.
TEST(ScriptSaveKill, KilledSavesKeepEveryCommittedChangeAndLeaveNoOldTemporaryFiles)
{
    const fs::path dir = testsupport::MakeTempDir("killsave");
    const fs::path script = dir / "service.cvk";
    {
        CScriptDoc first(true);
        FillScript(first, 0);
        ASSERT_TRUE(first.DoSave(script.string(), true));
    }
    std::mt19937 random(20261212);
    int committed = 0;
    int killsDuringSaves = 0;
    for (int round = 0; round < 50; ++round) {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(fds[0]);
            SaveForever(script, committed + 1, fds[1]);
        }
        close(fds[1]);
        // One save reported first, so every round moves on however slow the machine;
        // then the kill lands at a random point of the saves that follow.
        int first = 0;
        ASSERT_EQ(read(fds[0], &first, sizeof first), ssize_t(sizeof first));
        committed = std::max(committed, first);
        usleep(std::uniform_int_distribution<useconds_t>(0, 8000)(random));
        kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the saving child stopped by itself: " << WEXITSTATUS(status);
        int change = 0;
        while (read(fds[0], &change, sizeof change) == sizeof change)
            committed = std::max(committed, change);
        close(fds[0]);

        // Every reported save is there; the save under way when the kill came is
        // there completely or not at all.
        const int onDisk = ChangeOnDisk(script);
        ASSERT_TRUE(onDisk == committed || onDisk == committed + 1)
            << "round " << round << ": on disk " << onDisk << ", last reported " << committed;
        committed = onDisk;

        // Only the save that was killed may have left a file, none from before.
        const int64_t savedAt = ModificationTimeNs(script);
        for (const fs::path& other : OtherFiles(dir, script)) {
            EXPECT_GE(ModificationTimeNs(other), savedAt) << "round " << round << ": " << other;
            EXPECT_TRUE(other.filename().string().starts_with(".service.cvk.cantivo-tmp-")) << other;
            ++killsDuringSaves;
        }
    }
    EXPECT_GE(committed, 50);
    EXPECT_GT(killsDuringSaves, 0);   // the kills did land inside writes

    // The next successful save clears what the killed ones left.
    CScriptDoc doc(true);
    ASSERT_TRUE(doc.OnOpenDocument(script.string()));
    FillScript(doc, committed + 1);
    ASSERT_TRUE(doc.DoSave(script.string(), true));
    EXPECT_TRUE(OtherFiles(dir, script).empty());
    EXPECT_EQ(ChangeOnDisk(script), committed + 1);
}

// A killed save's temporary file stayed beside its script until that script was saved
// again, which for a script of last month is never, and for the script the start opens
// (the default) was left too. At the next start those of the scripts the program knows
// and of the ones it opened go; one that a save still holds (locked) is never touched.
TEST(ScriptSaveKill, WhatKilledSavesLeftGoesAtTheNextStartUnlessASaveHoldsIt)
{
    const fs::path dir = testsupport::MakeTempDir("leftovers");
    std::map<std::string, fs::path> leftover;
    for (const char* name : {"a.cvk", "open.cvk", "saving.cvk", "notes.txt"}) {
        CScriptDoc doc(true);
        FillScript(doc, 1);
        ASSERT_TRUE(doc.DoSave((dir / name).string(), true));
        leftover[name] = dir / (AtomicTempNamePrefix(wxString::FromUTF8((dir / name).string())) + "Qz7Wx2");
        std::ofstream(leftover[name]) << "half a save";
    }
    const int held = ::open(leftover["saving.cvk"].c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    ASSERT_EQ(flock(held, LOCK_EX), 0);   // a save under way in another process holds it so

    const auto path = [&](const char* name) { return wxString::FromUTF8((dir / name).string()); };
    // The open script comes only through the open ones, by another name for it.
    CScriptDoc::RemoveLeftoverSaves({path("a.cvk"), path("saving.cvk"), path("gone.cvk"), wxString()},
                                    {wxString::FromUTF8((dir / "." / "open.cvk").string())});
    close(held);
    EXPECT_FALSE(fs::exists(leftover["a.cvk"]));
    EXPECT_FALSE(fs::exists(leftover["open.cvk"]));
    EXPECT_TRUE(fs::exists(leftover["saving.cvk"]));
    EXPECT_TRUE(fs::exists(leftover["notes.txt"]));   // not a script it was given
    for (const char* name : {"a.cvk", "open.cvk", "saving.cvk"})
        EXPECT_EQ(ChangeOnDisk(dir / name), 1) << name;
}

// Save As onto a read-only script replaced it (the rename does not ask the file) and
// reported success. The mode decides, so this holds for the super-user too.
TEST(ScriptSaveKill, SaveAsOntoAReadOnlyScriptIsRefusedAndKeepsIt)
{
    MessageBoxTestMode::Enable(true);
    MessageBoxTestMode::Clear();
    const fs::path dir = testsupport::MakeTempDir("readonly");
    const fs::path locked = dir / "locked.cvk";
    const std::string handMade = "<?xml version=\"1.0\"?>\n<Cantivo_Document/>\n";
    std::ofstream(locked, std::ios::binary) << handMade;
    fs::permissions(locked, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read,
                    fs::perm_options::replace);

    CScriptDoc::SetSaveNameChooser([&](wxString& name, int& filter) {
        name = locked.string();
        filter = 0;
        return true;
    });
    CScriptDoc doc;
    FillScript(doc, 1);
    doc.SetPathName((dir / "service.cvk").string(), false);
    EXPECT_FALSE(doc.DoSave(wxString(), true));   // Save As
    CScriptDoc::SetSaveNameChooser(nullptr);

    EXPECT_EQ(ReadBytes(locked), handMade);
    EXPECT_EQ(fs::status(locked).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    EXPECT_EQ(doc.GetPathName(), (dir / "service.cvk").string());
    EXPECT_TRUE(doc.IsModified());
    ASSERT_EQ(MessageBoxTestMode::Shown().size(), 1u);
    EXPECT_EQ(MessageBoxTestMode::Shown()[0].text, "Failed to save document: " + locked.string());
    EXPECT_EQ(OtherFiles(dir, locked).size(), 0u);
}

// Saving a script reached through a link replaced the link with a plain file and left
// the real script as it was.
TEST(ScriptSaveKill, SavingThroughALinkUpdatesTheRealScript)
{
    const fs::path dir = testsupport::MakeTempDir("linked");
    fs::create_directory(dir / "shared");
    const fs::path real = dir / "shared" / "service.cvk";
    {
        CScriptDoc doc(true);
        FillScript(doc, 1);
        ASSERT_TRUE(doc.OnSaveDocument(real.string()));
    }
    fs::permissions(real, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read,
                    fs::perm_options::replace);
    const fs::path link = dir / "service.cvk";
    fs::create_symlink("shared/service.cvk", link);

    CScriptDoc doc(true);
    ASSERT_TRUE(doc.OnOpenDocument(link.string()));
    FillScript(doc, 2);
    ASSERT_TRUE(doc.DoSave(link.string(), true));
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(ChangeOnDisk(real), 2);
    EXPECT_EQ(fs::status(real).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(OtherFiles(dir / "shared", real).size(), 0u);
}
