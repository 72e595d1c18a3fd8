// The fire manager over small scripts with a recording firing host: stepping cues and
// pages in every playback mode, targets, loops, jumps, control cues, fire flags, the
// notifications and the two events of the output.
#include "firing/tests/FiringFakes.h"

#include "firing/FireNotify.h"
#include "firing/ShuffleRandom.h"

#include <gtest/gtest.h>
#include <wx/app.h>   // wxAppConsole: the console test main has one

#include <functional>
#include <set>

using namespace firingtest;

namespace {

using Fire = std::pair<int32_t, int32_t>;   // unique number, page; (-1, -1) the output cleared
// The recording host lists a clearing of the output among its fires, so a clear shows up in
// Fired() in its place between the cues.
constexpr Fire kCleared{-1, -1};

// Every test gets an empty script, a host that records what it is asked to show, and timers that
// are ManualTimer objects. Tests fill the script first, then drive the manager through Press() or
// directly, and read the result from the host.
class FireManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The host is registered by address, so a test may assign a new RecordingHost to the
        // member to wipe its records without registering it again.
        SetFiringHost(&host);
        // The factory captures the fixture, so TearDown has to take it away before the fixture
        // goes.
        SetTimeTriggerTimerFactory([this] { return std::make_unique<ManualTimer>(&timerStarts); });
        // The cue type switches live in a list shared by the whole process. Tests change them in
        // place, so this copy is what keeps one test's switches from leaking into the next.
        savedColors = GetCueListColors();
    }
    void TearDown() override
    {
        // The manager goes first, while the host, the timer factory and the script it points to
        // are still there for its destructor.
        manager.reset();
        SetFiringHost(nullptr);
        SetTimeTriggerTimerFactory(nullptr);
        GetCueListColors() = savedColors;
    }
    // Builds the manager on first use, so a test can fill the script and set the playback mode
    // beforehand. After manager.reset() the next call builds a new one over the same document,
    // with its loop and shuffle state starting afresh.
    CCueFireManager& Manager()
    {
        if (!manager) {
            manager = std::make_unique<CCueFireManager>(&script.doc);
            // A fixed seed makes the shuffle tests take the same path on every run.
            manager->Random().Seed(12345);
            host.manager = manager.get();
        }
        return *manager;
    }
    // Asks the document first and falls back to a walk over the flat item list. Gives null when no
    // cue has the number.
    CMainItem* Find(int32_t uid) { return script.doc.FindItem(uid, true) ? script.doc.FindItem(uid, true) : FindDeep(uid); }
    // The first item with the number wins, so scripts in these tests need distinct unique numbers
    // for their lookups to be meaningful.
    CMainItem* FindDeep(int32_t uid)
    {
        std::vector<CMainItem*> all;
        script.doc.FillItemList(all);
        for (CMainItem* item : all)
            if (item->UniqueNumber == uid)
                return item;
        return nullptr;
    }
    // "N" next, "P" previous, "F<uid>[:<page>]" fire a cue, "G<target>" the output's
    // advance, "R" fire again.
    void Press(const std::string& op)
    {
        CCueFireManager& m = Manager();
        switch (op[0]) {
        case 'N': m.PlayNext(); break;
        case 'P': m.PlayPrevious(); break;
        case 'R': m.RefireCurrent(); break;
        case 'G': m.GoToTarget(std::stoi(op.substr(1))); break;
        // The braces give the constants a scope of their own; without them the default label would
        // jump past their initialisation, which does not compile.
        case 'F': {
            const size_t colon = op.find(':');
            // For "F30:4" the colon is at position 3, so two characters from position 1 give 30,
            // and the rest after the colon gives page 4. Without a colon the number runs to the
            // end of the text.
            const int32_t uid = std::stoi(op.substr(1, colon == std::string::npos ? std::string::npos : colon - 1));
            // Page -1 stands for "no page named" and leaves the choice of the entry page to the
            // manager.
            const int32_t page = colon == std::string::npos ? -1 : std::stoi(op.substr(colon + 1));
            m.FireItemById(Find(uid), page, FireFlagNewCue);
            break;
        }
        // FAIL returns from Press alone. The calling test goes on with its next step, with the
        // failure already recorded.
        default: FAIL() << "unknown press " << op;
        }
    }
    std::vector<Fire> Fired() const
    {
        std::vector<Fire> out;
        for (const FireRecord& r : host.fires)
            out.emplace_back(r.item, r.page);
        return out;
    }

    Script script;
    RecordingHost host;
    std::unique_ptr<CCueFireManager> manager;
    CueListColors savedColors;
    int timerStarts = 0;
};

// One row of the navigation table: a script, the presses made on it and the exact list of fires.
// In the expected pairs an unpaged cue reached by stepping has page -2, while one fired without a
// page, or repeated by its own loop, has page -1.
struct NavCase {
    const char* name;
    // As the rows use it: 0 Normal, 1 Manual, 2 Auto, 3 Loop, 4 Shuffle, 5 Slide Show. Any other
    // number plays in plain order.
    int mode;
    // With 0 a slide show holds one more index after its range before it is left; with 1 it is
    // left straight after the last slide of the range.
    int endOption;
    // Runs after the script has been emptied and the type switches restored, so a row may set both
    // without cleaning up.
    std::function<void(Script&)> build;
    std::vector<std::string> presses;
    std::vector<Fire> expected;
};

// An image that repeats itself: it is shown playTimes times in all, then go decides where to
// continue. go is either a cue's unique number or a negative target code such as -3 for moving on.
CMediaItem* LoopingImage(Script& s, int32_t uid, int32_t playTimes, int32_t go)
{
    CMediaItem* item = s.Image(uid);
    item->LoopCommand.ControlType = ControlScript;
    item->LoopCommand.PlayTimes = playTimes;
    item->LoopCommand.Go = go;
    return item;
}

const std::vector<NavCase>& NavigationCases()
{
    static const std::vector<NavCase> cases = {
        {"comments and sections only clear the output", 0, 1,
         [](Script& s) {
             s.Comment(1);
             CSectionItem* section = s.Section(2);
             s.Comment(3, section);
         },
         {"N"}, {kCleared}},
        {"end of the list in Normal clears", 0, 1,
         [](Script& s) {
             s.Text(10, 2);
             s.Image(20);
         },
         {"N", "N", "N", "N"}, {{10, 0}, {10, 1}, {20, -2}, kCleared}},
        {"end of the list in Loop wraps to the first fireable cue's first visible page", 3, 1,
         [](Script& s) {
             s.Comment(5);
             // The third argument puts a hidden blank page in front, so page 0 is never shown and
             // the two visible pages are 1 and 2. Both the first entry and the wrap must land on
             // page 1.
             s.Text(10, 2, true);
             s.Image(20);
         },
         {"N", "N", "N", "N"}, {{10, 1}, {10, 2}, {20, -2}, {10, 1}}},
        {"previous at the start in Loop wraps to the last cue's last page", 3, 1,
         [](Script& s) {
             s.Image(1);
             s.Text(2, 3);
             // Wrapping backwards has to pass over this comment and stop at cue 2, whose three
             // pages end at index 2.
             s.Comment(3);
         },
         {"N", "P"}, {{1, -2}, {2, 2}}},
        {"Manual is plain order", 1, 1,
         [](Script& s) {
             // Images are switched off here, yet both are expected to fire: the switches have no
             // effect in Manual.
             GetCueListColors().CueSkip[CueTypeImage] = 1;
             s.Image(1);
             s.Image(2);
         },
         {"N", "N", "N"}, {{1, -2}, {2, -2}, kCleared}},
        {"previous from page 0 enters the previous cue at its last page", 0, 1,
         [](Script& s) {
             s.Text(10, 3);
             s.Text(20, 2);
         },
         {"F20", "P"}, {{20, 0}, {10, 2}}},
        {"previous from page 0 enters at the last page not skipped", 0, 1,
         [](Script& s) {
             // Index 2 is the last page but is skipped, so stepping back from cue 20 has to settle
             // on index 1.
             s.Text(10, 3)->Slides[2].SkipPage = 1;
             s.Text(20, 2);
         },
         {"F20", "P"}, {{20, 0}, {10, 1}}},
        {"a leading hidden blank page starts at page 1", 0, 1, [](Script& s) { s.Text(10, 2, true); },
         {"F10", "N", "N"}, {{10, 1}, {10, 2}, kCleared}},
        {"previous at the first cue clears", 0, 1,
         [](Script& s) {
             s.Image(1);
             s.Image(2);
         },
         {"N", "P"}, {{1, -2}, kCleared}},
        {"slide range 3-5 enters at index 2 and leaves after index 4", 0, 1,
         [](Script& s) {
             // Seven slides with a range of 3 to 5. The range counts from 1 and pages count from
             // 0, so the slides shown are indexes 2, 3 and 4.
             s.Show(30, 7, 3, 5);
             s.Image(40);
         },
         {"N", "N", "N", "N"}, {{30, 2}, {30, 3}, {30, 4}, {40, -2}}},
        {"slide range 3-5 with end option 0 holds index 5 before leaving", 0, 0,
         [](Script& s) {
             // Index 5 is one past the range's last index 4. It is fired once as the held end of
             // the show, and the next press leaves for cue 40.
             s.Show(30, 7, 3, 5);
             s.Image(40);
         },
         {"N", "N", "N", "N", "N"}, {{30, 2}, {30, 3}, {30, 4}, {30, 5}, {40, -2}}},
        {"a slide show fired without a page starts at its range's first slide", 0, 1,
         [](Script& s) { s.Show(30, 7, 3, 5); }, {"F30", "N", "N", "N"}, {{30, 2}, {30, 3}, {30, 4}, kCleared}},
        {"a slide show fired without a page whose range starts past its slides starts at 0", 0, 1,
         [](Script& s) {
             // The range would start at index 4, but the show has indexes 0 to 2 only. It starts
             // at 0 instead, and the next press leaves the show rather than stepping to index 1.
             s.Show(30, 3, 5, 9);
             s.Image(40);
         },
         {"F30", "N"}, {{30, 0}, {40, -2}}},
        {"a slide range past the pages shows no slide outside the show", 0, 0,
         [](Script& s) {
             // End option 0 would normally add a held index after the range. With the range wholly
             // past the slides nothing is held, and the second press goes straight to cue 40.
             s.Show(30, 3, 5, 9);
             s.Image(40);
         },
         {"N", "N"}, {{30, 0}, {40, -2}}},
        {"script-control loop PlayTimes 2 goes Go, Go, GoLast", 0, 1,
         [](Script& s) {
             s.Image(1);
             s.Image(2);
             // The arguments are the cue's number, Go, GoLast, PlayTimes and Infinity. Images 1
             // and 2 play once on the way here, the control cue sends the show back to 1 twice,
             // and on its third visit it goes to 4, so the pair is seen three times.
             s.Loop(3, 1, 4, 2, false);
             s.Image(4);
         },
         {"N", "N", "N", "N", "N", "N", "N"}, {{1, -2}, {2, -2}, {1, -2}, {2, -2}, {1, -2}, {2, -2}, {4, -2}}},
        {"script-control loop with Infinity always goes to Go", 0, 1,
         [](Script& s) {
             s.Image(1);
             s.Image(2);
             // PlayTimes is still 2 here, but Infinity overrules it: the third visit goes back to
             // 1 where the row above goes on to 4.
             s.Loop(3, 1, 4, 2, true);
             s.Image(4);
         },
         {"N", "N", "N", "N", "N", "N", "N"}, {{1, -2}, {2, -2}, {1, -2}, {2, -2}, {1, -2}, {2, -2}, {1, -2}}},
        {"two Infinity cues jumping to each other fire the cue reached after 10 hops", 0, 1,
         [](Script& s) {
             // The two cues send control to each other without ever reaching something to show, so
             // the search has to be cut off. Starting at cue 1, each even hop is back at 1, so the
             // tenth one ends there and cue 1 itself is fired.
             s.Loop(1, 2, -3, 0, true);
             s.Loop(2, 1, -3, 0, true);
             s.Image(3);
         },
         {"N"}, {{1, -2}}},
        {"three Infinity cues in a ring fire the cue reached after 10 hops", 0, 1,
         [](Script& s) {
             // The same limit with a ring of three: nine hops from cue 1 come back to 1 and the
             // tenth reaches 2.
             s.Loop(1, 2, -3, 0, true);
             s.Loop(2, 3, -3, 0, true);
             s.Loop(3, 1, -3, 0, true);
             s.Image(4);
         },
         {"N"}, {{2, -2}}},
        {"a script-control cue of another command stops the fire", 0, 1,
         [](Script& s) {
             s.Image(1);
             // Infinity and a valid Go are set, but they count for ControlScript alone. With
             // another control type the press clears the output and does not search on to cue 3.
             s.Loop(2, 1, 1, 0, true)->ControlType = ControlFile;
             s.Image(3);
         },
         {"N", "N"}, {{1, -2}, kCleared}},
        {"a media loop PlayTimes 3 shows three times, then its Go", 0, 1,
         [](Script& s) {
             // Three showings in all: the first by stepping, two more as repeats with page -1.
             // Then Go leads to cue 3, passing cue 2 by.
             LoopingImage(s, 1, 3, 3);
             s.Image(2);
             s.Image(3);
         },
         {"N", "N", "N", "N"}, {{1, -2}, {1, -1}, {1, -1}, {3, -2}}},
        {"a paged media loop starts again at its first visible page", 0, 1,
         [](Script& s) {
             // The loop counts whole runs through the pages, not single pages. Its second run
             // starts at page 1 again because page 0 is the hidden blank.
             CTextItem* text = s.Text(1, 2, true);
             text->LoopCommand.ControlType = ControlScript;
             text->LoopCommand.PlayTimes = 2;
             text->LoopCommand.Go = -3;
             s.Image(2);
         },
         {"N", "N", "N", "N", "N"}, {{1, 1}, {1, 2}, {1, 1}, {1, 2}, {2, -2}}},
        {"the output's advance counts a media loop's repetitions", 0, 1,
         [](Script& s) {
             // The advance coming from the output has to use the same count as PlayNext, or a
             // timed show would repeat a cue more or less often than a stepped one.
             LoopingImage(s, 1, 2, -3);
             s.Image(2);
         },
         {"N", "G-3", "G-3"}, {{1, -2}, {1, -1}, {2, -2}}},
        {"fire again keeps the cue and page", 0, 1, [](Script& s) { s.Text(1, 3); }, {"F1:2", "R"}, {{1, 2}, {1, 2}}},
        {"a media loop's Go naming a cue by a large unique number is followed", 0, 1,
         [](Script& s) {
             // PlayTimes 1 means no repetition, so the first press after the showing already
             // follows Go.
             LoopingImage(s, 1, 1, 500);
             s.Image(2);
             s.Image(500);
         },
         {"N", "N"}, {{1, -2}, {500, -2}}},
        {"a media loop's Go naming no cue goes to the next cue", 0, 1,
         [](Script& s) {
             // No cue has number 77. The target is treated as "go on" instead of clearing the
             // output.
             LoopingImage(s, 1, 1, 77);
             s.Image(2);
         },
         {"N", "N"}, {{1, -2}, {2, -2}}},
        {"a media cue's advance target is followed", 0, 1,
         [](Script& s) {
             s.Image(1)->AdvanceTarget = 3;
             s.Image(2);
             s.Image(3);
         },
         {"N", "N"}, {{1, -2}, {3, -2}}},
        {"an advance target below -5 is not followed", 0, 1,
         [](Script& s) {
             s.Image(1)->AdvanceTarget = -10;
             s.Image(2);
         },
         {"N", "N"}, {{1, -2}, {2, -2}}},
        {"Auto skips the cue types switched off", 2, 1,
         [](Script& s) {
             GetCueListColors().CueSkip[CueTypeImage] = 1;
             s.Text(10, 1);
             s.Image(20);
             s.Text(30, 1);
         },
         {"N", "N"}, {{10, 0}, {30, 0}}},
        {"Loop skips the cue types switched off as Auto does", 3, 1,
         [](Script& s) {
             // After cue 30 the wrap goes to 10, and the image stays passed over on every round.
             GetCueListColors().CueSkip[CueTypeImage] = 1;
             s.Text(10, 1);
             s.Image(20);
             s.Text(30, 1);
         },
         {"N", "N", "N"}, {{10, 0}, {30, 0}, {10, 0}}},
        {"Slide Show mode ignores the type switches", 5, 1,
         [](Script& s) {
             GetCueListColors().CueSkip[CueTypeImage] = 1;
             s.Text(10, 1);
             s.Image(20);
         },
         {"N", "N", "N"}, {{10, 0}, {20, -2}, kCleared}},
        {"Normal ignores the type switches", 0, 1,
         [](Script& s) {
             GetCueListColors().CueSkip[CueTypeImage] = 1;
             s.Text(10, 1);
             s.Image(20);
         },
         {"N", "N"}, {{10, 0}, {20, -2}}},
        {"a playback mode outside 0-5 is plain order", 9, 1,
         [](Script& s) {
             GetCueListColors().CueSkip[CueTypeImage] = 1;
             s.Text(10, 1);
             s.Image(20);
             s.Text(30, 1);
         },
         {"N", "N", "N", "N"}, {{10, 0}, {20, -2}, {30, 0}, kCleared}},
        {"skipped cues and cues of a skipped section are passed over", 0, 1,
         [](Script& s) {
             s.Image(1);
             s.Image(2)->Skip = 1;
             CSectionItem* section = s.Section(3);
             // Cue 4 has no skip mark of its own; the mark on its section is enough to pass it
             // over.
             section->Skip = 1;
             s.Image(4, section);
             s.Image(5);
         },
         {"N", "N"}, {{1, -2}, {5, -2}}},
        {"a section's children play in order", 0, 1,
         [](Script& s) {
             CSectionItem* section = s.Section(3);
             s.Image(4, section);
             s.Text(5, 2, false, section);
             s.Image(6);
         },
         {"N", "N", "N", "N"}, {{4, -2}, {5, 0}, {5, 1}, {6, -2}}},
        {"target codes of the output's advance", 0, 1,
         [](Script& s) {
             // Traced from page 1 of cue 2: -3 goes a page on, -4 a page back, -2 to the first cue
             // and -5 to the last. 3 names a cue; cues reached by -5 or by number carry page 0.
             // 999 names none and so moves on to cue 4, and the unknown code -7 moves on past the
             // end and clears.
             s.Image(1);
             s.Text(2, 3);
             s.Image(3);
             s.Image(4);
         },
         {"F2:1", "G-3", "G-4", "G-2", "G-5", "G3", "G999", "G-7"},
         {{2, 1}, {2, 2}, {2, 1}, {1, -2}, {4, 0}, {3, 0}, {4, -2}, kCleared}},
        {"Previous Cue at the first cue finds none and falls back to the next cue", 0, 1,
         [](Script& s) {
             // From cue 1 there is nothing before, so -4 gives cue 2. From page 0 of cue 2 it does
             // find cue 1, and the third press repeats the first.
             s.Image(1);
             s.Text(2, 2);
         },
         {"N", "G-4", "G-4", "G-4"}, {{1, -2}, {2, 0}, {1, -2}, {2, 0}}},
        {"first and last cue of a script with nothing to fire clear the output", 0, 1,
         [](Script& s) {
             // A comment cannot be fired and the image is skipped, so neither end of the list
             // offers a cue.
             s.Comment(1);
             s.Image(2)->Skip = 1;
         },
         {"G-2", "G-5"}, {kCleared, kCleared}},
        {"-10 leaves a slide show without holding its end screen; -3 holds it", 0, 0,
         [](Script& s) {
             // Page 4 is the last index of the range. From there -3 first fires the held index 5,
             // while -10 goes directly to cue 40.
             s.Show(30, 7, 3, 5);
             s.Image(40);
         },
         {"F30:4", "G-3", "F30:4", "G-10"}, {{30, 4}, {30, 5}, {30, 4}, {40, -2}}},
        {"-1 and other codes go to the next cue, ignoring the cue's advance target", 0, 1,
         [](Script& s) {
             // Each pair of presses starts again from cue 1. -1 and -8 go to cue 2 in spite of the
             // target; -3 is the code that honours it and reaches cue 3.
             s.Image(1)->AdvanceTarget = 3;
             s.Image(2);
             s.Image(3);
         },
         {"F1", "G-1", "F1", "G-8", "F1", "G-3"}, {{1, -1}, {2, -2}, {1, -1}, {2, -2}, {1, -1}, {3, -2}}},
        {"a target naming a text cue enters its first visible page", 0, 1,
         [](Script& s) {
             s.Image(1);
             s.Text(2, 3, true);
         },
         {"N", "G2"}, {{1, -2}, {2, 1}}},
        {"Shuffle steps through the pages of the current cue first", 4, 1, [](Script& s) { s.Text(10, 3); },
         {"F10", "N", "N"}, {{10, 0}, {10, 1}, {10, 2}}},
    };
    return cases;
}

} // namespace

TEST_F(FireManagerTest, NavigationTable)
{
    for (const NavCase& c : NavigationCases()) {
        SCOPED_TRACE(c.name);
        // The old manager has to go before DeleteAll, since it works on the cues that call
        // destroys. Press() builds a new one once the row's script is ready.
        manager.reset();
        host = RecordingHost();
        SetFiringHost(&host);
        // Undoes the type switches of the row before; it has to come ahead of build, which may set
        // them anew.
        GetCueListColors() = savedColors;
        script.doc.Cues.DeleteAll();
        host.mode = c.mode;
        host.endOption = c.endOption;
        c.build(script);
        for (const std::string& press : c.presses)
            Press(press);
        // Compares the whole list, so an extra or missing fire fails the row as surely as a wrong
        // one.
        EXPECT_EQ(Fired(), c.expected);
    }
}

TEST_F(FireManagerTest, MediaLoopCountReturnsToZeroAfterItsRepetitions)
{
    CMediaItem* loop = LoopingImage(script, 1, 3, -3);
    script.Image(2);
    Press("N");
    Press("N");
    // One repetition has been made after the second press: the first showing is not counted.
    EXPECT_EQ(loop->LoopCommand.RuntimeValue, 1);
    Press("N");
    Press("N");
    // Leaving the cue resets the count, so that it gets its full number of repetitions when it is
    // played again.
    EXPECT_EQ(loop->LoopCommand.RuntimeValue, 0);
    EXPECT_EQ(Fired(), (std::vector<Fire>{{1, -2}, {1, -1}, {1, -1}, {2, -2}}));
}

TEST_F(FireManagerTest, NextItemPreviewCountsNoLoops)
{
    CMediaItem* loop = LoopingImage(script, 1, 3, -3);
    script.Image(2);
    Press("N");
    int32_t page = 0;
    // Asked twice on purpose: if looking ahead used up a repetition, the two calls would raise the
    // count and the check below would see it. Repetitions remain, so the next item is the looping
    // cue itself.
    EXPECT_EQ(Manager().ResolveTargetItem(page, -2, -1, true), loop);
    EXPECT_EQ(Manager().ResolveTargetItem(page, -2, -1, true), loop);
    EXPECT_EQ(loop->LoopCommand.RuntimeValue, 0);
    EXPECT_EQ(Manager().GetNotifyWindow().GetNextItem(), loop);
    EXPECT_EQ(Manager().GetNotifyWindow().GetCurrentItem(), loop);
    EXPECT_EQ(Manager().GetNotifyWindow().GetSourceId(), 2000);
}

TEST_F(FireManagerTest, FireFlagsSourceAndNotificationWindow)
{
    script.Text(10, 2);
    script.Image(20);
    CCueFireManager& m = Manager();
    m.FireItemById(Find(10), -1, FireFlagNewCue);   // a selected cue
    m.PlayNext();                                     // a page of the same cue
    m.PlayNext();                                     // the next cue
    m.FireItemById(Find(20), 0, FireFlagSameCue);    // a page row of the live cue
    m.PlayPrevious();
    // The loop below indexes five records, so a shorter list has to end the test here.
    ASSERT_EQ(host.fires.size(), 5u);
    // Read as bits: 0x4000 marks a new cue and 0x10 the same cue. 0x400 is present when the
    // manager did the stepping and absent when FireItemById was called with a given cue. A page
    // step is thus 0x410 and a step to another cue 0x4400.
    const uint32_t expected[] = {0x4000, 0x410, 0x4400, 0x10, 0x4400};
    for (size_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(host.fires[i].flags, expected[i]);
        EXPECT_EQ(host.fires[i].source, 4);
        EXPECT_EQ(host.fires[i].sourceId, 2000);
        EXPECT_EQ(host.fires[i].window, &m.GetNotifyWindow());
    }
}

TEST_F(FireManagerTest, RefusedFireLeavesNothingLive)
{
    CTextItem* text = script.Text(10, 2);
    // The time trigger gives the live cue a pending timer, so the test can also see that a refused
    // fire stops it.
    text->LoopCommand.ControlType = ControlTimeTrigger;
    text->LoopCommand.TBMTrigger.Add(5000, -3, -2);
    script.Image(20);
    CCueFireManager& m = Manager();
    m.PlayNext();
    ASSERT_EQ(m.GetCurrentCue(), 10);
    EXPECT_EQ(text->Live, 1);
    EXPECT_TRUE(IsFireNotifyHandlerListed(&m));

    // From here on the host turns down every fire. Both a different cue and the cue that was live
    // are tried, and neither may end up marked live.
    host.refuse = true;
    m.FireItemById(Find(20), -1, FireFlagNewCue);
    m.FireItemById(text, -1, FireFlagNewCue);
    EXPECT_EQ(m.GetCurrentCue(), -1);
    EXPECT_EQ(text->Live, 0);
    // Live belongs to the derived type, while Find() returns the base. The cast holds because cue
    // 20 was created as an image.
    EXPECT_EQ(static_cast<CPreNotesItem*>(Find(20))->Live, 0);
    EXPECT_FALSE(IsFireNotifyHandlerListed(&m));
    ASSERT_NE(m.FindTimeTriggerManager(), nullptr);
    EXPECT_FALSE(m.FindTimeTriggerManager()->IsTriggerPending());
}

TEST_F(FireManagerTest, LiveMarksFollowTheCurrentCue)
{
    CTextItem* first = script.Text(10, 3);
    CMediaItem* second = script.Image(20);
    CCueFireManager& m = Manager();
    // Index 2 is the last of three pages, so the next step leaves the cue.
    m.FireItemById(first, 2, FireFlagNewCue);
    EXPECT_EQ(first->Live, 1);
    EXPECT_EQ(first->CurrentPage, 2);
    m.PlayNext();
    EXPECT_EQ(first->Live, 0);
    EXPECT_EQ(first->CurrentPage, 0);   // a live paged cue goes back to its first page when left
    EXPECT_EQ(second->Live, 1);
    EXPECT_TRUE(m.IsCurrentCue(second, -2));
    EXPECT_FALSE(m.IsCurrentCue(first, -2));
}

TEST_F(FireManagerTest, SectionIsCurrentWhenItHoldsTheLiveCue)
{
    CSectionItem* outer = script.Section(1);
    auto inner = std::make_unique<CSectionItem>();
    inner->UniqueNumber = 2;
    inner->Index = 1000000;
    // Taken before release(), which empties the smart pointer. InsertChild receives the bare
    // pointer, and the outer section holds the inner one from then on.
    CSectionItem* innerRaw = inner.get();
    outer->InsertChild(inner.release());
    script.Image(3, innerRaw);
    script.Image(4);
    // The first cue to fire lies two sections deep. Both sections must count as current, while the
    // image beside them must not.
    Press("N");
    EXPECT_EQ(Fired(), (std::vector<Fire>{{3, -2}}));
    EXPECT_TRUE(Manager().IsCurrentCue(outer, -2));
    EXPECT_TRUE(Manager().IsCurrentCue(innerRaw, -2));
    EXPECT_FALSE(Manager().IsCurrentCue(Find(4), -2));
}

// ---------------------------------------------------------------- control cues

struct ActionCase {
    const char* name;
    int32_t action;
    LayerSourceKey key;
    bool fade;
    std::vector<std::string> log;
    std::vector<std::string> left;   // entries of "Now Playing" afterwards
};

TEST_F(FireManagerTest, SoundControlActionsOnNowPlaying)
{
    // The log holds layer, action and fade time, as in "A:pause/1500". Each round uses its own
    // four layers, host and manager.
    const std::vector<ActionCase> cases = {
        {"stop with key -1 removes every audio-only entry, adjacent ones too", 3, {-1, -1}, false,
         {"A:stop/0", "B:stop/0", "D:stop/0"}, {"C"}},
        {"pause of one cue's sound with its fade", 1, {7, -1}, true, {"A:pause/1500", "D:pause/1500"}, {"A", "B", "C", "D"}},
        {"play", 0, {8, 0}, false, {"B:play/0"}, {"A", "B", "C", "D"}},
        {"play (2)", 2, {8, 0}, false, {"B:play/0"}, {"A", "B", "C", "D"}},
        {"volume step", 4, {8, 0}, false, {"B:volume6/0"}, {"A", "B", "C", "D"}},
        {"a key naming no playing sound touches nothing", 3, {9, -1}, false, {}, {"A", "B", "C", "D"}},
    };
    for (const ActionCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> log;
        // A and D share one key and B has another. C has the key of A and D but is not audio-only,
        // so an action on key 7 must leave it alone. A and B stand side by side to show that
        // removing one entry does not make the walk miss its neighbour.
        FakeLayer a(&log, "A", true, {7, -1}), b(&log, "B", true, {8, 0}), cc(&log, "C", false, {7, -1}),
            d(&log, "D", true, {7, -1});
        std::map<IOutputLayer*, std::string> names{{&a, "A"}, {&b, "B"}, {&cc, "C"}, {&d, "D"}};
        host = RecordingHost();
        host.nowPlaying = {&a, &b, &cc, &d};
        manager.reset();
        script.doc.Cues.DeleteAll();
        CLoopItem* control = script.SoundControl(1, c.action, c.key, 5);
        // FadeTime is set in every round, so a logged 0 proves that the time is used only when the
        // fade switch is on.
        control->bIsFade = c.fade ? 1 : 0;
        control->FadeTime = 1500;
        control->Volume = 6;
        script.Image(2);
        Press("N");
        EXPECT_EQ(log, c.log);
        std::vector<std::string> left;
        for (IOutputLayer* l : host.nowPlaying)
            left.push_back(names[l]);
        EXPECT_EQ(left, c.left);
        // Advance 5 (immediate): the control cue acts and the next cue is fired.
        EXPECT_EQ(Fired(), (std::vector<Fire>{{2, -2}}));
        // The control cue and the image it leads to together stop the running timer once, not once
        // each.
        EXPECT_EQ(host.timerKills, 1);
    }
}

TEST_F(FireManagerTest, SoundControlWithTimedAdvanceStaysCurrent)
{
    // The shown item takes the control cue's timed advance; the output runs what it comes
    // to in the playback mode. With nothing shown there is nothing to hand it to.
    struct Case {
        const char* name;
        int mode;
        bool somethingShown;
        std::vector<std::pair<int32_t, int32_t>> handed;
    } cases[] = {
        {"Normal: a timed advance of the control cue's time", 0, true, {{1, 7000}}},
        {"Manual: no advance", 1, true, {{0, 0}}},
        {"nothing on the output", 0, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        manager.reset();
        host = RecordingHost();
        host.mode = c.mode;
        script.doc.Cues.DeleteAll();
        CMediaItem* image = script.Image(1);
        script.SoundControl(2, 1, {-1, -1}, 1);
        script.Image(3);
        Press("N");
        // The first press puts the image on the output, so it can be taken away only between the
        // two presses.
        if (!c.somethingShown)
            host.shown = nullptr;
        Press("N");
        // Unlike the immediate advance, a timed one records the control cue itself as fired and
        // waits there; cue 3 is not reached.
        EXPECT_EQ(Fired(), (std::vector<Fire>{{1, -2}, {2, -2}}));
        EXPECT_EQ(host.handedAdvance, c.handed);
        EXPECT_EQ(host.timerKills, 1);
        EXPECT_EQ(Manager().GetCurrentCue(), 2);
        // The image takes the timed advance in Manual as well. The playback mode changes what is
        // handed to the output, not what is stored in the cue.
        if (c.somethingShown) {
            EXPECT_EQ(image->Advance, 1);
            EXPECT_EQ(image->AdvanceTime, 7000);
        }
    }
}

// The sound command of a media cue runs as part of firing it. The layer it acts on belongs to cue
// 7, not to the image, and without a fade the logged time is 0.
TEST_F(FireManagerTest, MediaCueWithSoundCommandActsWhenFired)
{
    std::vector<std::string> log;
    FakeLayer a(&log, "A", true, {7, -1});
    host.nowPlaying = {&a};
    CMediaItem* image = script.Image(1);
    image->LoopCommand.ControlType = ControlSound;
    image->LoopCommand.Action = 1;
    image->LoopCommand.UID = 7;
    image->LoopCommand.Page = -1;
    Press("N");
    EXPECT_EQ(log, (std::vector<std::string>{"A:pause/0"}));
}

// ---------------------------------------------------------------- shuffle

TEST(ShuffleRandom, MulDivRoundsLikeTheSystemsAndRefusesWhatDoesNotFit)
{
    struct Case {
        int32_t a, b, c, expected;
    } cases[] = {
        {32767, 9, 32767, 9}, {16383, 1, 32767, 0}, {16384, 1, 32767, 1}, {-5, 3, 2, -8}, {5, 3, -2, -8},
        {7, 3, 0, -1}, {2147483647, 2, 1, -1}, {-2147483647 - 1, 1, 1, -2147483647 - 1}, {0, 5, 7, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MulDiv(c.a, c.b, c.c), c.expected) << c.a << " " << c.b << " " << c.c;
}

TEST(ShuffleRandom, FifteenBitValuesAndSeedable)
{
    CShuffleRandom one(7), two(7);
    int top = 0;
    for (int i = 0; i < 100000; ++i) {
        const int v = one.Next();
        // ASSERT rather than EXPECT, so that a broken generator stops at its first bad value
        // instead of reporting up to 100000 of them.
        ASSERT_GE(v, 0);
        ASSERT_LE(v, CShuffleRandom::kMax);
        top = std::max(top, v);
        // The same seed has to give the same sequence in both generators; the fixture's fixed seed
        // relies on it.
        ASSERT_EQ(v, two.Next());
    }
    // The upper bound alone would also pass for a generator stuck at small values, so the values
    // must come close to the top as well.
    EXPECT_GT(top, 32000);
    // The largest value gives the last index, never one past it.
    for (int32_t n = 1; n < 3000; n += 7)
        EXPECT_EQ(MulDiv(CShuffleRandom::kMax, n - 1, CShuffleRandom::kMax), n - 1);
}

TEST_F(FireManagerTest, SeededShuffleNeverEndsTheShow)
{
    host.mode = PlaybackShuffle;
    for (int uid = 1; uid <= 12; ++uid) {
        // Tested before the division by 3, so 12 becomes a comment. Numbers 4, 8 and 12 are
        // comments, 3, 6 and 9 are texts and the rest are images, which with image 13 makes ten
        // cues that can fire.
        if (uid % 4 == 0)
            script.Comment(uid);
        else if (uid % 3 == 0)
            script.Text(uid, 2);
        else
            script.Image(uid);
    }
    script.Image(13);
    std::set<int32_t> seen;
    for (int press = 0; press < 1000; ++press)
        Press("N");
    for (const FireRecord& r : host.fires) {
        // Shuffle has no end of the list, so no press may clear the output.
        ASSERT_NE(r.item, -1) << "the show ended";
        seen.insert(r.item);
    }
    EXPECT_EQ(host.clears, 0);
    // Eight of the ten cues that can fire are enough. This guards against a shuffle caught between
    // a few cues without demanding that each one turn up.
    EXPECT_GE(seen.size(), 8u);
}

// ---------------------------------------------------------------- notifications

namespace {

struct CountingView : IFireManagerVewCallBack {
    std::vector<Fire> calls;
    // Runs inside the call, which lets a test change the list of views while the manager is still
    // going through it.
    std::function<void()> during;
    void OnCueFired(CMainItem* item, int32_t page) override
    {
        // A null item is recorded as -1, so the report of an empty output can be compared like any
        // other.
        calls.emplace_back(item ? item->GetUniqueNumber() : -1, page);
        if (during)
            during();
    }
};

struct CountingFireHandler : IFireNotifyHandler {
    int calls = 0;
    // The handler's own count dies with it. This one belongs to the test and can still be read
    // after the handler has been destroyed.
    int* outside = nullptr;   // counts calls beyond the handler's life
    std::function<void()> during;
    void OnItemFired(int, int32_t, int32_t) override
    {
        ++calls;
        if (outside)
            ++*outside;
        if (during)
            during();
    }
};

struct CountingMediaHandler : IMediaCompliteHandler {
    int calls = 0;
    std::function<void()> during;
    void OnMediaFinished(int32_t, int) override
    {
        ++calls;
        if (during)
            during();
    }
};

} // namespace

TEST_F(FireManagerTest, ViewsAreToldAndOnesRemovedMeanwhileAreSkipped)
{
    script.Text(10, 2);
    CCueFireManager& m = Manager();
    CountingView first, second;
    EXPECT_TRUE(m.AddViewCallback(&first));
    EXPECT_FALSE(m.AddViewCallback(&first));
    EXPECT_TRUE(m.AddViewCallback(&second));
    // The second view is still listed when the pass begins and is removed by the first one's call.
    // It must not be called in that same pass.
    first.during = [&] { m.RemoveViewCallback(&second); };
    m.PlayNext();
    EXPECT_EQ(first.calls, (std::vector<Fire>{{10, 0}}));
    EXPECT_TRUE(second.calls.empty());
    first.during = nullptr;
    m.PlayNext();
    m.PlayNext();   // the end of the list
    // Reaching the end of the list is reported as no item with page 0.
    EXPECT_EQ(first.calls, (std::vector<Fire>{{10, 0}, {10, 1}, {-1, 0}}));
}

TEST_F(FireManagerTest, AnotherSourcesFireEndsThePassAndTellsTheViews)
{
    CTextItem* text = script.Text(10, 2);
    text->LoopCommand.ControlType = ControlTimeTrigger;
    text->LoopCommand.TBMTrigger.Add(5000, -3, -2);
    CCueFireManager& m = Manager();
    CountingView view;
    m.AddViewCallback(&view);
    m.PlayNext();
    ASSERT_TRUE(m.GetTimeTriggerManager()->IsTriggerPending());
    NotifyItemFired(kScriptSourceId, 10, 0);   // its own: nothing happens
    EXPECT_TRUE(m.GetTimeTriggerManager()->IsTriggerPending());
    NotifyItemFired(5, 42, 0);                 // a deck cue reached the output
    EXPECT_FALSE(m.GetTimeTriggerManager()->IsTriggerPending());
    // Views get no item and page -1 here, which tells another source's fire apart from the end of
    // the list. The manager still keeps its own current cue, so the show can go on from there.
    EXPECT_EQ(view.calls.back(), (Fire{-1, -1}));
    EXPECT_EQ(m.GetCurrentCue(), 10);
}

TEST(FireNotifications, ListedOnceAndSkippedOnceRemovedOrDestroyed)
{
    CountingFireHandler a;
    auto b = std::make_unique<CountingFireHandler>();
    a.Register();
    // Registering again adds no second entry; the count of 1 after the broadcast proves it.
    a.Register();
    b->Register();
    NotifyItemFired(5, 1, 0);
    EXPECT_EQ(a.calls, 1);
    EXPECT_EQ(b->calls, 1);

    // A handler that destroys another during the broadcast: the destroyed one is not called.
    int bCalls = 0;
    b->outside = &bCalls;
    CountingFireHandler* raw = b.get();
    // Relies on a being called before b, since a was registered first.
    a.during = [&] { b.reset(); };
    NotifyItemFired(5, 1, 0);
    EXPECT_EQ(a.calls, 2);
    EXPECT_EQ(bCalls, 0);
    // raw serves only to ask whether the address is still listed; the handler behind it no longer
    // exists.
    EXPECT_FALSE(IsFireNotifyHandlerListed(raw));

    // A handler that unregisters itself is not called on the next broadcast.
    a.during = [&] { a.Unregister(); };
    NotifyItemFired(5, 1, 0);
    NotifyItemFired(5, 1, 0);
    // One call from each of the first two broadcasts and one from the third, during which it
    // leaves the list. The fourth does not reach it.
    EXPECT_EQ(a.calls, 3);
    {
        CountingFireHandler c;
        c.Register();
        EXPECT_TRUE(IsFireNotifyHandlerListed(&c));
    }
    NotifyItemFired(5, 1, 0);   // c destroyed while listed: left the list with it
}

TEST(FireNotifications, MediaFinishedHandlerUnregisteringItself)
{
    CountingMediaHandler a, b;
    RegisterMediaFinishedHandler(&a);
    RegisterMediaFinishedHandler(&a);
    RegisterMediaFinishedHandler(&b);
    // a removes itself and b during the first broadcast. b was still due in that pass and must be
    // passed over, and the second broadcast finds neither.
    a.during = [&] {
        UnregisterMediaFinishedHandler(&a);
        UnregisterMediaFinishedHandler(&b);
    };
    NotifyMediaFinished(-1, 2);
    NotifyMediaFinished(-1, 2);
    EXPECT_EQ(a.calls, 1);
    EXPECT_EQ(b.calls, 0);
    UnregisterMediaFinishedHandler(&a);   // absent: ignored
}

TEST_F(FireManagerTest, DestroyedManagerLeavesTheFireList)
{
    script.Image(1);
    // Something has to be fired first: a manager with nothing live is not in the list.
    Press("N");
    CCueFireManager* raw = manager.get();
    EXPECT_TRUE(IsFireNotifyHandlerListed(raw));
    manager.reset();
    EXPECT_FALSE(IsFireNotifyHandlerListed(raw));
    // Would call into the destroyed manager if its entry had stayed behind.
    NotifyItemFired(5, 1, 0);
}

// ---------------------------------------------------------------- the output's events

TEST_F(FireManagerTest, AdvanceEventFromAnotherThreadActsOnTheMainThread)
{
    ASSERT_NE(wxAppConsole::GetInstance(), nullptr);
    script.Image(1);
    script.Image(2);
    CCueFireManager& m = Manager();
    m.PlayNext();
    // Stands in for the output, which reports a due advance from a thread of its own. Posting only
    // queues the event.
    std::thread output([&] { PostAdvanceDue(&m.GetNotifyWindow(), TargetNext); });
    // After the join the event is certain to be queued, so the unchanged number of fires below
    // shows waiting and not a late arrival.
    output.join();
    EXPECT_EQ(host.fires.size(), 1u);   // nothing happens until the main thread handles it
    // Runs the queued event on this thread, so the fire it causes must carry this thread's id.
    wxAppConsole::GetInstance()->ProcessPendingEvents();
    ASSERT_EQ(Fired(), (std::vector<Fire>{{1, -2}, {2, -2}}));
    EXPECT_EQ(host.fires[1].thread, std::this_thread::get_id());
    EXPECT_EQ(host.fires[1].flags, 0x4400u);
}

TEST_F(FireManagerTest, SlideShowMovingOnByItself)
{
    // Six slides with a range of 2 to 4, which is indexes 1 to 3.
    CPowerPointItem* show = script.Show(30, 6, 2, 4);
    script.Image(40);
    CCueFireManager& m = Manager();
    CountingView view;
    m.AddViewCallback(&view);
    m.PlayNext();
    ASSERT_EQ(m.GetCurrentPage(), 1);
    // The host reports slides counted from 1, so slide 3 becomes page 2.
    std::thread host_thread([&] { PostSlideChanged(&m.GetNotifyWindow(), 3, 0); });
    host_thread.join();
    wxAppConsole::GetInstance()->ProcessPendingEvents();
    EXPECT_EQ(m.GetCurrentPage(), 2);
    EXPECT_EQ(show->CurrentPage, 2);
    EXPECT_EQ(host.previewUpdates, 1);
    ASSERT_EQ(host.stage.size(), 1u);
    EXPECT_EQ(host.stage[0], (std::pair<CMainItem*, int>{show, 2000}));
    EXPECT_EQ(view.calls.back(), (Fire{30, 2}));
    EXPECT_EQ(host.fires.size(), 1u);   // a page change fires nothing

    m.SetPage(2, 0);   // the same page again: nothing
    EXPECT_EQ(host.previewUpdates, 1);
    // Index 4 lies beyond the range's last index 3, so the manager moves on as if the show had
    // ended and fires cue 40.
    m.SetPage(4, 0);   // past the range: the show is left
    EXPECT_EQ(Fired().back(), (Fire{40, -2}));
}

TEST_F(FireManagerTest, SlideWordArrivingAfterAnotherCueWasFiredIsIgnored)
{
    script.Show(30, 6, 1, 6);
    CTextItem* text = script.Text(40, 3);
    script.Image(50);
    CCueFireManager& m = Manager();
    m.PlayNext();
    m.PlayNext();   // the operator moved on from the show
    m.PlayNext();
    ASSERT_EQ(Fired(), (std::vector<Fire>{{30, 0}, {30, 1}, {30, 2}}));
    m.FireItemById(text, -1, FireFlagNewCue);
    // The show's host had posted its moves before it was closed.
    for (int32_t slide : {2, 9}) {
        PostSlideChanged(&m.GetNotifyWindow(), slide, 0);
        wxAppConsole::GetInstance()->ProcessPendingEvents();
    }
    EXPECT_EQ(Fired().back(), (Fire{40, 0}));
    EXPECT_EQ(host.fires.size(), 4u);
    EXPECT_EQ(m.GetCurrentPage(), 0);
    EXPECT_EQ(text->CurrentPage, 0);
    EXPECT_EQ(host.previewUpdates, 0);
}

TEST_F(FireManagerTest, OutputLayerOfTheSoundtrackFallsBackToTheExtraLayer)
{
    FakeLayer soundtrack(nullptr, "S", true, {5, -1}), extra(nullptr, "E", true, {9, -1}),
        background(nullptr, "B", false, {9, -1});
    // Index 0 is the background and index 2 the soundtrack. The same key 9 is given to the
    // background and to the extra layer, so the result shows which place was searched.
    host.layers[0] = &background;
    host.layers[2] = &soundtrack;
    host.extra = {&extra};
    CCueFireManager& m = Manager();
    EXPECT_EQ(m.GetOutputLayer({5, -1}, 2, true), &soundtrack);
    // The soundtrack's key does not match, so the search goes on among the extra layers. The last
    // argument is passed on to it as the direction.
    EXPECT_EQ(m.GetOutputLayer({9, -1}, 2, true), &extra);
    EXPECT_TRUE(host.lastExtraFromEnd);
    EXPECT_EQ(m.GetOutputLayer({9, -1}, 0, true), &background);
    // With no match in the soundtrack or the extra layers the result is null.
    EXPECT_EQ(m.GetOutputLayer({11, -1}, 2, false), nullptr);
}

namespace {

// A target is recorded with -1 as its second value and a page with the extra value it came with,
// so one list shows both kinds of message in order.
struct TargetRecorder : IPreviewCallback {
    std::vector<std::pair<int32_t, long>> calls;
    void GoToTarget(int32_t target) override { calls.emplace_back(target, -1); }
    void SetPage(int32_t page, long extra) override { calls.emplace_back(page, extra); }
};

} // namespace

TEST(PreviewCallbackWnd, TheFirstCallbackKeepsTheMessages)
{
    CPreviewCallbackWnd window;
    PostAdvanceDue(&window, -3);   // no callback yet: nothing happens
    wxAppConsole::GetInstance()->ProcessPendingEvents();
    TargetRecorder first, second;
    window.SetCallback(&first);
    window.SetCallback(&second);
    EXPECT_EQ(window.GetFirstCallback(), &first);
    EXPECT_EQ(window.GetLatestCallback(), &second);
    // The recorder supplies neither a source nor an item, and the window answers with 0 and null.
    EXPECT_EQ(window.GetSourceId(), 0);
    EXPECT_EQ(window.GetCurrentItem(), nullptr);
    PostAdvanceDue(&window, 42);
    PostSlideChanged(&window, 3, 7);
    wxAppConsole::GetInstance()->ProcessPendingEvents();
    // Target 42 passes through unchanged, while slide 3 arrives as page 2 with its extra value 7
    // untouched. Both go to the first callback, in the order they were posted.
    EXPECT_EQ(first.calls, (std::vector<std::pair<int32_t, long>>{{42, -1}, {2, 7}}));
    EXPECT_TRUE(second.calls.empty());
    PostAdvanceDue(&window, 1);   // still queued when the window goes: dropped with it
}
