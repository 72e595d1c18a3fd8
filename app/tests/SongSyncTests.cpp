/*
 * Checks what the song synchronizer does after a song change and on the reconcile command, with
 * fakes in place of the windows and the song library. The fixture hands CSongSynchronizer a set of
 * callbacks, and these and the fakes write their steps as text into one shared Log, so a test can
 * compare both what happened and in which order. The callbacks look at the fixture's libraryOpen,
 * synchronize and differs when they run, so a test steers the synchronizer by changing those
 * members before a call. The log is cleared between calls whose lines must not mix.
 */
#include "app/SongSync.h"

#include "model/LyricItem.h"
#include "model/TextItem.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Log {
    std::vector<std::string> lines;
    void Add(const std::string& line) { lines.push_back(line); }
    // Has compares whole lines, so a test has to give the number too: "mark" alone does not find
    // "mark 1".
    bool Has(const std::string& line) const { return std::find(lines.begin(), lines.end(), line) != lines.end(); }
};

// The differs flag is copied when the object is made, so a test has to set it before it starts a
// reconcile. HasDifferences is const and can still log, because the log is held by reference.
class FakeReconcileData : public IReconcileData {
public:
    explicit FakeReconcileData(Log& log, bool differs) : m_log(log), m_differs(differs) {}
    void AddCue(CMainItem*, int owner) override { m_log.Add("add " + std::to_string(owner)); }
    void ResolveGroups() override { m_log.Add("resolve"); }
    void MarkScriptSongs(const std::vector<CMainItem*>& cues) override { m_log.Add("mark " + std::to_string(cues.size())); }
    bool HasDifferences(int kind) const override
    {
        m_log.Add("differences " + std::to_string(kind));
        return m_differs;
    }

private:
    Log& m_log;
    bool m_differs;
};

// GetAnswer returns one more than was set, which proves that an answer went through the dialog and
// back: 6 comes out as 7. The destructor logs too, so the expected lines can pin how long the
// dialog lives.
class FakeDialog : public IUpdateLyricDialog {
public:
    explicit FakeDialog(Log& log) : m_log(log) {}
    ~FakeDialog() override { m_log.Add("dialog destroyed"); }
    void SetAnswer(int answer) override { m_answer = answer; }
    int GetAnswer() const override { return m_answer + 1; }
    bool HasSearchToRepeat() const override { return true; }

private:
    Log& m_log;
    int m_answer = 0;
};

// Stands for the script or the cue deck. The fixed comparison result 2 is what appears as the
// first two counts in the "update dialog" lines, and the owner number is what the "add" lines
// show.
class FakeHolder : public ILyricCueHolder {
public:
    FakeHolder(Log& log, std::string name, int owner) : m_log(log), m_name(std::move(name)), m_owner(owner) {}
    int CompareLyricCuesWithLibrary(const CLyricItem*) override { return 2; }
    void UpdateLyricCues(const CLyricItem*, IUpdateLyricDialog&, const wxString& caption) override
    {
        m_log.Add(m_name + " update '" + caption.ToStdString() + "'");
    }
    void AddLyricCuesToReconcile(IReconcileData& data) override { data.AddCue(nullptr, m_owner); }

private:
    Log& m_log;
    std::string m_name;
    int m_owner;
};

void Name(CLyricItem& song, const char* title, const char* id)
{
    song.SongTitle = title;
    song.SongID = id;
}

class SongSync : public ::testing::Test {
protected:
    void SetUp() override
    {
        Name(panicSame, "Amazing Grace", "22025");
        Name(panicOther, "How Great Thou Art", "14181");
        CSongSyncParts parts;
        parts.isLibraryOpen = [this] { return libraryOpen; };
        parts.synchronizeOption = [this] { return synchronize; };
        parts.hasMainWindow = [] { return true; };
        parts.scriptView = [this] { return &script; };
        parts.cueDeck = [this] { return &deck; };
        parts.addQuickLyricsCues = [this](IReconcileData& data) { data.AddCue(nullptr, OWNER_QUICK_LYRICS); };
        // A text item sits between the two songs, so the tests notice if the ranks are counted
        // over the songs alone.
        parts.panicItems = [this] { return std::vector<CMainItem*>{&panicSame, &panicText, &panicOther}; };
        parts.makeUpdateDialog = [this](const UpdateLyricDialogSetup& setup) {
            log.Add("update dialog " + std::to_string(setup.templateId) + " counts " + std::to_string(setup.scriptCount) +
                    "," + std::to_string(setup.deckCount) + "," + std::to_string(setup.panicCount));
            return std::make_unique<FakeDialog>(log);
        };
        parts.makeReconcileData = [this] { return std::make_unique<FakeReconcileData>(log, differs); };
        parts.runReconcileDialog = [this](IReconcileData&, int mode) { log.Add("reconcile dialog " + std::to_string(mode)); };
        parts.compareLyricWithLibrary = [](const CLyricItem&) { return true; };
        parts.updateLyricCueAgainstLibrary = [this](CLyricItem& item, IUpdateLyricDialog&, const wxString& caption) {
            log.Add("panic update " + item.SongTitle.ToStdString() + " '" + caption.ToStdString() + "'");
            return true;
        };
        parts.showChangedItem = [this](CMainItem*) { log.Add("cue box told"); };
        parts.requeryAllSongFinders = [this] { log.Add("requery"); };
        sync.SetParts(std::move(parts));
    }

    // The log must stay declared before the script and deck holders, which bind a reference to it
    // while the fixture is built. The synchronizer comes last, so it is destroyed before the
    // members its callbacks use.
    Log log;
    bool libraryOpen = true;
    int synchronize = SYNCHRONIZE_ASK;
    bool differs = false;
    FakeHolder script{log, "script", OWNER_SCRIPT};
    FakeHolder deck{log, "deck", OWNER_CUE_DECK};
    CLyricItem panicSame;
    CTextItem panicText;
    CLyricItem panicOther;
    CSongSynchronizer sync;
};

TEST_F(SongSync, NeverSynchronizeOrClosedLibraryDoesNothingEvenFromTheCommand)
{
    // Each pair blocks with one condition alone: an open library with the never option, then a
    // closed library with the ask option.
    for (const auto& [open, option] : {std::pair{true, SYNCHRONIZE_NEVER}, std::pair{false, SYNCHRONIZE_ASK}}) {
        libraryOpen = open;
        synchronize = option;
        CLyricItem song;
        Name(song, "Amazing Grace", "22025");
        sync.UpdateSongEverywhere(&song, 0, nullptr);
        sync.OnReconcile();
        EXPECT_FALSE(sync.CanUpdateSongCues());
        EXPECT_TRUE(log.lines.empty());
    }
}

TEST_F(SongSync, ReconcileCommandWithEverythingInAgreementStillShowsTheDialog)
{
    // A panic item's owner number is 4 plus its rank, so ranks 0 and 2 log 4 and 6, and the
    // missing 5 is the text item. With no differences the command still opens the dialog, in mode
    // 2.
    sync.OnReconcile();
    // Script, cue deck, quick lyrics, then the lyric panic items by rank (the text item
    // at rank 1 is left out).
    const std::vector<std::string> expected{"add 1", "add 2", "add 3", "add 4", "add 6", "differences 0",
                                            "reconcile dialog 2"};
    EXPECT_EQ(log.lines, expected);

    log.lines.clear();
    // The same agreement without the command opens no dialog. Once differs is set, this call opens
    // it in mode 1.
    sync.ReconcileSongs({}, false);
    EXPECT_FALSE(log.Has("reconcile dialog 2"));
    EXPECT_FALSE(log.Has("reconcile dialog 1"));

    log.lines.clear();
    differs = true;
    sync.ReconcileSongs({}, false);
    EXPECT_TRUE(log.Has("reconcile dialog 1"));
}

TEST_F(SongSync, ListedCuesMarkTheirSongsAndAutomaticModeResolvesWithoutDialog)
{
    CLyricItem cue;
    Name(cue, "Amazing Grace", "22025");
    differs = true;
    // A listed cue changes two numbers compared with an empty list: differences are asked for with
    // kind 1 instead of 0, and the dialog opens in mode 0.
    sync.ReconcileSongs({&cue}, false);
    EXPECT_TRUE(log.Has("mark 1"));
    EXPECT_TRUE(log.Has("differences 1"));
    EXPECT_TRUE(log.Has("reconcile dialog 0"));

    log.lines.clear();
    synchronize = SYNCHRONIZE_AUTOMATIC;
    sync.ReconcileSongs({&cue}, false);
    EXPECT_TRUE(log.Has("resolve"));
    EXPECT_FALSE(log.Has("reconcile dialog 0"));
    // The menu command always asks, also in automatic mode.
    log.lines.clear();
    sync.OnReconcile();
    EXPECT_FALSE(log.Has("resolve"));
    EXPECT_TRUE(log.Has("reconcile dialog 1"));
}

TEST_F(SongSync, UpdateForOneSongLeavesOtherPanicSongsAlone)
{
    CLyricItem song;
    Name(song, "Amazing Grace", "22025");
    int answer = 6;
    // The counts 2,2,1 come from the two holders and from the one panic song with this title and
    // ID. The dialog must live until the cue box and the song finders have been told, so its
    // destruction is the last line.
    sync.UpdateSongEverywhere(&song, 0, &answer);
    const std::vector<std::string> expected{"update dialog 510 counts 2,2,1",
                                            "script update 'Script'",
                                            "deck update 'Cues'",
                                            "panic update Amazing Grace 'Panic Button'",
                                            "cue box told",
                                            "requery",
                                            "dialog destroyed"};
    EXPECT_EQ(log.lines, expected);
    EXPECT_EQ(answer, 7);   // the dialog's answer comes back

    log.lines.clear();
    // A null song stands for all songs: both panic songs are counted and updated, and another
    // dialog template is used.
    sync.UpdateSongEverywhere(nullptr, 0, nullptr);
    EXPECT_EQ(log.lines.front(), "update dialog 22987 counts 2,2,2");
    EXPECT_TRUE(log.Has("panic update How Great Thou Art 'Panic Button'"));
}

TEST_F(SongSync, ReconcileModeRoutesSongChangesToReconcile)
{
    sync.SetReconcileMode(1);
    differs = true;
    CLyricItem song;
    Name(song, "Amazing Grace", "22025");
    sync.UpdateSongEverywhere(&song, 0, nullptr);
    EXPECT_TRUE(log.Has("mark 1"));
    EXPECT_TRUE(log.Has("reconcile dialog 0"));
    // The search is for part of a line, since the template and the counts after "update dialog"
    // vary.
    for (const std::string& line : log.lines)
        EXPECT_EQ(line.find("update dialog"), std::string::npos) << line;
}

} // namespace
