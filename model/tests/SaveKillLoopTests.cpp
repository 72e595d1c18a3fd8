// Template saves and replacing packer runs killed at random moments, through a helper
// program that saves in a loop: every save it reported must be there afterwards, the
// next read must take no temporary file for a template, and the next save must leave
// no temporary file or folder behind.
#include "model/CueTemplates.h"
#include "model/ItemFactory.h"
#include "model/MediaItem.h"
#include "model/Packer.h"
#include "model/ScriptDoc.h"
#include "platform/AtomicFile.h"
#include "testsupport/TestEnvironment.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace fs = std::filesystem;

namespace {

// One run of the helper, killed after its first report and a random pause; the
// numbers it reported come back in order.
::testing::AssertionResult RunAndKill(const std::vector<std::string>& args, std::mt19937& random,
                                      int maxPauseMicroseconds, std::vector<int>& reported)
{
    reported.clear();
    int fds[2];
    if (pipe(fds) != 0)
        return ::testing::AssertionFailure() << "pipe";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    std::vector<char*> argv{const_cast<char*>(MODEL_SAVE_LOOP)};
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    pid_t child = 0;
    const int spawned = posix_spawn(&child, MODEL_SAVE_LOOP, &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(fds[1]);
    if (spawned != 0) {
        close(fds[0]);
        return ::testing::AssertionFailure() << "cannot start " << MODEL_SAVE_LOOP;
    }
    // The first report comes before the kill, so every round gets somewhere however
    // slow the machine is; the kill then lands at a random point of the saves after it.
    int change = 0;
    const bool first = read(fds[0], &change, sizeof change) == ssize_t(sizeof change);
    if (first)
        reported.push_back(change);
    usleep(std::uniform_int_distribution<useconds_t>(0, useconds_t(maxPauseMicroseconds))(random));
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    while (read(fds[0], &change, sizeof change) == ssize_t(sizeof change))
        reported.push_back(change);
    close(fds[0]);
    if (!first || !WIFSIGNALED(status))
        return ::testing::AssertionFailure() << "the helper stopped by itself with " << WEXITSTATUS(status);
    return ::testing::AssertionSuccess();
}

std::set<std::string> Names(const fs::path& folder)
{
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

int ChangeOf(const wxString& text)
{
    int change = -1;
    return std::sscanf(text.utf8_str(), "change %d", &change) == 1 ? change : -1;
}

void WriteBytes(const fs::path& path, size_t size, char fill)
{
    std::ofstream(path, std::ios::binary) << std::string(size, fill);
}

// Killed template saves left ".cvb" temporary files beside the templates that nothing
// removed.
TEST(SaveKillLoop, KilledTemplateSavesKeepEveryReportedSaveAndLeaveNoTemporaryFile)
{
    const fs::path folder = testsupport::MakeTempDir("kill-templates");
    // What a killed rewrite of an earlier version left: never a template, removed.
    WriteBytes(folder / ".cvbA1b2C3", 100, 'x');
    const std::set<std::string> templates{"Graphic - Hymn 0.cvt", "Graphic - Hymn 1.cvt", "Graphic - Hymn 2.cvt"};
    CCueTemplateStore store;
    CueTemplateEnvironment env;
    env.templatesFolder = [&] { return wxString::FromUTF8(folder.string()); };
    env.userDataFolder = [] { return wxString("/home/user/Cantivo"); };
    store.SetEnvironment(env);

    std::mt19937 random(20261213);
    std::map<int, int> lastOfName;   // Hymn number -> last change reported for it
    int next = 0;
    int leftoversSeen = 0;
    for (int round = 0; round < 25; ++round) {
        std::vector<int> reported;
        ASSERT_TRUE(RunAndKill({"templates", folder.string(), std::to_string(next)}, random, 20000, reported));
        for (int change : reported)
            lastOfName[change % 3] = change;
        const int inFlight = reported.back() + 1;   // the save the kill may have cut
        next = inFlight + 1;
        for (const std::string& name : Names(folder))
            if (!templates.contains(name))
                ++leftoversSeen;

        store.ReloadTemplates(-1);
        std::map<int, int> onDisk;
        for (CItem* item : store.GetTemplates(CueTypeImage)) {
            auto* templ = static_cast<CMainItem*>(item);
            onDisk[templ->Template.Last() - '0'] = ChangeOf(templ->TemplateDescription);
            EXPECT_EQ(static_cast<CMediaItem*>(templ)->Foreground.Path, "/home/user/Cantivo/Pictures/hymn.png");
        }
        ASSERT_EQ(store.GetTemplates(CueTypeImage).GetSize(), int(onDisk.size())) << "round " << round;
        for (const auto& [hymn, last] : lastOfName)
            EXPECT_TRUE(onDisk.contains(hymn)) << "round " << round << ": Hymn " << hymn << " is gone";
        // Each template holds its last reported save, or the one under way at the kill
        // whole (never a part of it).
        for (const auto& [hymn, change] : onDisk) {
            const bool last = lastOfName.contains(hymn) && lastOfName[hymn] == change;
            EXPECT_TRUE(last || change == inFlight)
                << "round " << round << ": Hymn " << hymn << " holds " << change << ", last reported "
                << (lastOfName.contains(hymn) ? lastOfName[hymn] : -1) << ", under way " << inFlight;
            lastOfName[hymn] = change;
        }
        // The read removed what the kills left.
        std::set<std::string> files;
        for (const auto& [hymn, change] : onDisk)
            files.insert("Graphic - Hymn " + std::to_string(hymn) + ".cvt");
        EXPECT_EQ(Names(folder), files) << "round " << round;
    }
    EXPECT_GT(leftoversSeen, 0);   // the kills did land inside writes

    // A leftover of a kill is removed by the next save of that template.
    std::unique_ptr<CMainItem> cue = CloneItem(*static_cast<CMainItem*>(store.GetTemplates(CueTypeImage).GetAt(0)));
    const fs::path target = folder / ("Graphic - " + cue->Template.utf8_string() + ".cvt");
    const fs::path leftover = folder / (AtomicTempNamePrefix(wxString::FromUTF8(target.string())) + "Zz9Yy8");
    WriteBytes(leftover, 100, 'y');
    ASSERT_TRUE(store.WriteTemplateFile(*cue, false));
    EXPECT_EQ(Names(folder), templates);
}

// What the next run into the folder does first, alone: a run cancelled at once.
void CleanUpLikeTheNextRun(const fs::path& folder)
{
    auto job = std::make_shared<PackerJob>();
    job->Folder = wxString::FromUTF8(folder.string()) + "/";
    job->ScriptName = "service.cvk";
    job->ExistingFolderChoice = 2;
    job->Cancel = true;
    PackerThreadProc(job);
}

std::string Head(const fs::path& path, size_t size)
{
    std::string bytes(size, '\0');
    std::ifstream(path, std::ios::binary).read(bytes.data(), std::streamsize(size));
    return bytes;
}

} // namespace

// Replacing the whole presentation deleted the old one before the new one was
// complete: a kill in between left the folder without any packed script. Later, a kill
// while the user's subfolders were on their way into the new presentation left them
// out of the folder until the next run, and one while the new files moved in left the
// old script showing some of the new pictures for good.
TEST(SaveKillLoop, KilledReplacingPackerRunsAlwaysLeaveAWholePresentation)
{
    const fs::path root = testsupport::MakeTempDir("kill-pack");
    const fs::path media = root / "media";
    const fs::path out = root / "Sunday";
    fs::create_directories(media);
    fs::create_directories(out / "notes");
    WriteBytes(out / "notes" / "order.txt", 10, 'n');
    const std::map<std::string, size_t> pictures{{"dawn.png", 300000}, {"hills.png", 200000}, {"sea.png", 400000}};
    for (const auto& [name, size] : pictures)
        WriteBytes(media / name, size, name[0]);

    std::mt19937 random(20261214);
    int committed = -1;
    int next = 0;
    int leftoversSeen = 0;
    for (int round = 0; round < 25; ++round) {
        std::vector<int> reported;
        ASSERT_TRUE(RunAndKill({"pack", out.string(), media.string(), std::to_string(next)}, random, 30000, reported));
        committed = reported.back();
        next = committed + 2;
        for (const std::string& name : Names(out))
            if (name.starts_with(".cantivo-pack-"))
                ++leftoversSeen;

        // The folder always holds a whole packed presentation: the last reported one or
        // the one under way, with its pictures, and the user's own subfolder.
        CScriptDoc packed(true);
        ASSERT_TRUE(packed.OnOpenDocument(wxString::FromUTF8((out / "service.cvk").string()))) << "round " << round;
        ASSERT_EQ(packed.Cues.GetSize(), 4) << "round " << round;
        const int onDisk = ChangeOf(packed.CueAt(0)->Title);
        EXPECT_TRUE(onDisk == committed || onDisk == committed + 1)
            << "round " << round << ": on disk " << onDisk << ", reported " << committed;
        for (const auto& [name, size] : pictures) {
            std::error_code ec;
            EXPECT_EQ(fs::file_size(out / name, ec), size) << "round " << round << " " << name;
        }
        EXPECT_TRUE(fs::exists(out / "notes" / "order.txt")) << "round " << round;

        // The next run first rolls a half swap back or finishes it: the script and
        // every picture are of one change, and nothing of the killed run is left.
        CleanUpLikeTheNextRun(out);
        CScriptDoc recovered(true);
        ASSERT_TRUE(recovered.OnOpenDocument(wxString::FromUTF8((out / "service.cvk").string()))) << "round " << round;
        const int whole = ChangeOf(recovered.CueAt(0)->Title);
        EXPECT_TRUE(whole == committed || whole == committed + 1) << "round " << round;
        const std::string mark = "change " + std::to_string(whole) + " ";
        for (const auto& [name, size] : pictures)
            EXPECT_EQ(Head(out / name, mark.size()), mark) << "round " << round << " " << name;
        EXPECT_EQ(Names(out), (std::set<std::string>{"dawn.png", "hills.png", "notes", "sea.png", "service.cvk"}))
            << "round " << round;
    }
    EXPECT_GT(leftoversSeen, 0);   // the kills did land inside runs

    // The next run cleans up what the killed ones left beside the folder.
    CScriptDoc script(true);
    ASSERT_TRUE(script.OnOpenDocument(wxString::FromUTF8((out / "service.cvk").string())));
    for (int i = 1; i < script.Cues.GetSize(); ++i) {
        auto* picture = static_cast<CMediaItem*>(script.CueAt(i));
        const fs::path name = fs::path(picture->Foreground.Path.utf8_string()).filename();
        picture->Foreground.Path = wxString::FromUTF8((media / name).string());
    }
    auto job = std::make_shared<PackerJob>();
    job->Folder = wxString::FromUTF8(out.string()) + "/";
    job->ScriptName = "service.cvk";
    job->ExistingFolderChoice = 2;
    PreparePackerJob(*job, script);
    PackerThreadProc(job);
    EXPECT_TRUE(job->Saved);
    EXPECT_EQ(Names(root), (std::set<std::string>{"media", "Sunday"}));
    EXPECT_EQ(Names(out), (std::set<std::string>{"dawn.png", "hills.png", "notes", "sea.png", "service.cvk"}));
    EXPECT_TRUE(fs::exists(out / "notes" / "order.txt"));
}
