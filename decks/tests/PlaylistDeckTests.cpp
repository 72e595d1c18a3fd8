// The playlist decks' rules without a display: the CD player's command protocol over a
// fake drive, the crossfade pairs and their volumes, the audio decks' profile sections and
// bar flags, the CD track rows, the cue deck's next cue and its media bars.
#include "decks/CDAudio.h"
#include "decks/Crossfade.h"
#include "decks/CueDeckMedia.h"
#include "decks/PlaylistDecks.h"
#include "firing/CueEngine.h"
#include "frame/PlayBox.h"
#include "model/LoopItem.h"
#include "model/MediaItem.h"

#include <gtest/gtest.h>

#include <array>
#include <map>

namespace {

// ---------------------------------------------------------------- CD player

// A drive that answers the player's commands from a small state and logs every command.
class FakeDrive : public ICDCommandDevice {
public:
    // Each query is recognised by the shape of its text. The suffix tests keep "status CD_D
    // position" apart from "status CD_D position track 2", which ends in a number and is caught by
    // the Contains test further down. Texts that match nothing succeed with 0 and leave the answer
    // alone.
    uint32_t SendCommand(const wxString& command, wxString& answer) override
    {
        // Logged before the failure check, so a refused command still counts in the log; the
        // failed track seek relies on that for its count of two.
        log.push_back(command);
        // The key is the whole command text. A refused command returns before the mode can change,
        // so the drive stays as it was.
        if (failing.count(command))
            return failing[command];
        if (command.StartsWith("status ") && command.EndsWith(" mode wait")) {
            answer = mode;
            return 0;
        }
        if (command.EndsWith(" media present")) {
            answer = disc ? "true" : "false";
            return 0;
        }
        if (command.EndsWith(" number of tracks")) {
            answer = wxString::Format("%d", tracks);
            return 0;
        }
        if (command.EndsWith(" current track")) {
            answer = "4";
            return 0;
        }
        if (command.EndsWith(" position")) {
            answer = "02:05:33";
            return 0;
        }
        if (command.Contains(" length track ")) {
            answer = "04:07:10";
            return 0;
        }
        if (command.Contains(" position track ")) {
            answer = "10:30:00";
            return 0;
        }
        if (command.StartsWith("play "))
            mode = "playing";
        if (command.StartsWith("stop "))
            mode = "stopped";
        return 0;
    }
    void SetVolume(double v) override { volume = v; }
    double GetVolume() const override { return volume; }
    // Takes a log size noted earlier and returns the commands sent after it, which keeps the
    // traffic of Open out of the comparison. The value must not exceed the present size.
    std::vector<wxString> Since(size_t from) const { return {log.begin() + static_cast<long>(from), log.end()}; }

    std::vector<wxString> log;
    std::map<wxString, uint32_t> failing;
    wxString mode = "stopped";
    bool disc = true;
    int tracks = 12;
    double volume = 1.0;
};

TEST(CDAudio, SeeksAndQueriesSendTheProtocolTexts)
{
    FakeDrive drive;
    CCDAudio cd(drive);
    ASSERT_EQ(cd.Open("D"), 0u);
    EXPECT_EQ(drive.log.back(), "open D: type cdaudio alias CD_D shareable wait");
    EXPECT_TRUE(cd.IsOpen());
    EXPECT_EQ(cd.GetTrackCount(), 12);

    size_t from = drive.log.size();
    // In tmsf the first field is the track, so track 3 is 03:00:00:00. The format has to go back
    // to msf afterwards, because SeekTo and the time answers count in minutes and seconds.
    EXPECT_EQ(cd.SeekToTrack(3), 0u);
    EXPECT_EQ(drive.Since(from), (std::vector<wxString>{"set CD_D time format tmsf", "seek CD_D to 03:00:00:00 wait",
                                                        "set CD_D time format msf"}));
    from = drive.log.size();
    EXPECT_EQ(cd.SeekTo(125), 0u);
    EXPECT_EQ(drive.Since(from), std::vector<wxString>{"seek CD_D to 02:05:00 wait"});

    // The drive answers 02:05:33; 2 * 60 + 5 is 125 and the 33 frames are dropped. In the same way
    // 04:07:10 gives 247 and 10:30:00 gives 630.
    EXPECT_EQ(cd.GetPositionSeconds(), 125);
    EXPECT_EQ(cd.GetTrackLengthSeconds(7), 247);
    EXPECT_EQ(drive.log.back(), "status CD_D length track 7");
    EXPECT_EQ(cd.GetTrackStartSeconds(2), 630);
    EXPECT_EQ(drive.log.back(), "status CD_D position track 2");
    EXPECT_EQ(cd.GetCurrentTrack(), 4);
}

TEST(CDAudio, AFailedStepEndsTheTrackSeek)
{
    FakeDrive drive;
    CCDAudio cd(drive);
    cd.Open("sr0");
    drive.failing["seek CD_sr0 to 05:00:00:00 wait"] = 263;
    const size_t from = drive.log.size();
    EXPECT_EQ(cd.SeekToTrack(5), 263u);
    // Two commands: the switch to tmsf and the refused seek. The third step, the switch back to
    // msf, is not sent after a failure.
    EXPECT_EQ(drive.Since(from).size(), 2u);
    EXPECT_EQ(cd.GetLastError(), 263u);
}

TEST(CDAudio, WithoutADiscNothingPlaysAndThePositionIsZero)
{
    FakeDrive drive;
    drive.disc = false;
    CCDAudio cd(drive);
    cd.Open("D");
    EXPECT_FALSE(cd.IsMediaPresent());
    // Play reports success although nothing starts; the log check below is what shows that no play
    // command went out.
    EXPECT_EQ(cd.Play(), 0u);
    EXPECT_EQ(cd.GetPositionSeconds(), 0);
    EXPECT_EQ(cd.GetTrackLengthSeconds(1), 0);
    for (const wxString& command : drive.log) {
        EXPECT_FALSE(command.StartsWith("play ")) << command;
        // The prefix also covers "position track", so neither kind of position query may have been
        // sent.
        EXPECT_FALSE(command.StartsWith("status CD_D position")) << command;
    }
}

TEST(CDAudio, OpeningAnotherDriveStopsAndClosesTheFirst)
{
    FakeDrive drive;
    CCDAudio cd(drive);
    cd.Open("D");
    cd.Play();
    ASSERT_TRUE(cd.IsPlaying());
    const size_t from = drive.log.size();
    cd.Open("E");
    const std::vector<wxString> sent = drive.Since(from);
    const auto position = [&](const wxString& text) {
        return std::find(sent.begin(), sent.end(), text) - sent.begin();
    };
    // The old drive is stopped, moved to its start and closed, in this order, while its alias
    // still exists; the open command for the new drive comes last.
    EXPECT_LT(position("stop CD_D"), position("seek CD_D to start"));
    EXPECT_LT(position("seek CD_D to start"), position("close CD_D"));
    EXPECT_EQ(sent.back(), "open E: type cdaudio alias CD_E shareable wait");
    EXPECT_EQ(cd.GetAlias(), "CD_E");
}

TEST(CDAudio, ClosingADriveThatIsNotReadySendsNothing)
{
    FakeDrive drive;
    CCDAudio cd(drive);
    cd.Open("D");
    // While the mode is "not ready", Close sends nothing but status queries and the device stays
    // open, so a later Close can still finish once the drive answers "stopped".
    drive.mode = "not ready";
    const size_t from = drive.log.size();
    cd.Close();
    for (const wxString& command : drive.Since(from))
        EXPECT_TRUE(command.StartsWith("status ")) << command;
    EXPECT_TRUE(cd.IsOpen());
    drive.mode = "stopped";
    cd.Close();
    EXPECT_EQ(drive.log.back(), "close CD_D");
    EXPECT_FALSE(cd.IsOpen());
}

TEST(CDAudio, AFailedOpenKeepsItsErrorAndLeavesTheDeviceClosed)
{
    FakeDrive drive;
    drive.failing["open D: type cdaudio alias CD_D shareable wait"] = 275;
    CCDAudio cd(drive);
    EXPECT_EQ(cd.Open("D"), 275u);
    EXPECT_EQ(cd.GetLastError(), 275u);
    EXPECT_FALSE(cd.IsOpen());
}

TEST(CDAudio, TimeAnswersTakeMinutesAndSeconds)
{
    EXPECT_EQ(ParseCDTimeAnswer("02:05:33"), 125);
    // A CD second has 75 frames, so frame 74 is just short of one second and must not round up. An
    // empty answer counts as 0.
    EXPECT_EQ(ParseCDTimeAnswer("00:00:74"), 0);
    EXPECT_EQ(ParseCDTimeAnswer(""), 0);
}

// ---------------------------------------------------------------- crossfade

class CrossfadeTest : public ::testing::Test {
protected:
    // The callbacks stand in for the deck windows: levels holds what a deck was told last, resets
    // the order of the resets, refills the number of bar updates. They are in place before a test
    // forms its first pair.
    void SetUp() override
    {
        pairs.Calls().applyLevel = [this](int deck, int level) { levels[deck] = level; };
        pairs.Calls().reset = [this](int deck) { levels[deck] = 0; resets.push_back(deck); };
        pairs.Calls().updateAllBars = [this] { ++refills; };
    }
    CCrossfadePairs pairs;
    std::map<int, int> levels;
    std::vector<int> resets;
    int refills = 0;
};

TEST_F(CrossfadeTest, APairSharesTheSliderAndItsFaders)
{
    pairs.AddCrossfadePair(501700, 501701);
    EXPECT_EQ(refills, 1);
    pairs.SetCrossfadeLevel(501700, 30);
    EXPECT_EQ(levels[501700], 30);
    EXPECT_EQ(levels[501701], 70);
    // The play box's fader is 100 minus the level.
    EXPECT_EQ(100 - levels[501700], 70);
    EXPECT_EQ(100 - levels[501701], 30);
    // A volume of -2000 under fader 50 plays at -6000.
    EXPECT_EQ(ScaledVolumeLevel(-2000, 50), -6000);
}

TEST_F(CrossfadeTest, PairedDecksStayOutOfOtherPairsAndCombos)
{
    const std::vector<int> open{501700, 501701, 501702};
    pairs.AddCrossfadePair(501700, 501701);
    // Refused because 501700 already has a partner; the next call is refused because a deck cannot
    // pair with itself. One pair is left.
    pairs.AddCrossfadePair(501700, 501702);
    pairs.AddCrossfadePair(501702, 501702);
    ASSERT_EQ(pairs.Pairs().size(), 1u);
    EXPECT_EQ(pairs.GetCrossfadePartner(501701), 501700);
    EXPECT_EQ(pairs.GetCrossfadePartner(501702), 0);

    int selected = -1;
    // Entry 0 is "None". For 501702 both other decks are taken, so it is the only choice.
    EXPECT_EQ(CrossfadeComboDecks(pairs, 501702, open, selected), (std::vector<int>{0}));
    EXPECT_EQ(selected, 0);
    // A paired deck is still offered its own partner, here at index 1, together with the free
    // 501702.
    EXPECT_EQ(CrossfadeComboDecks(pairs, 501700, open, selected), (std::vector<int>{0, 501701, 501702}));
    EXPECT_EQ(selected, 1);
}

// A choice in a deck's partner combo: a deck paired already keeps its pair, whatever
// unpaired deck it is offered; "None" dissolves the pair.
TEST_F(CrossfadeTest, AComboChoiceKeepsAnExistingPair)
{
    struct Step {
        const char* name;
        int deck, chosen, level;
        bool enables;
        int partnerOf1, partnerOf3;
    };
    // The steps share one set of pairs and build on each other, so their order matters: only after
    // step four has dissolved the pair can deck 1 take deck 3.
    const Step steps[] = {
        {"deck 1 takes deck 2", 501700, 501701, 30, true, 501701, 0},
        {"deck 1 offered deck 3 while paired", 501700, 501702, 40, true, 501701, 0},
        {"deck 3 offered deck 1, who is paired", 501702, 501700, 50, false, 501701, 0},
        {"deck 2 chooses None", 501701, 0, 0, false, 0, 0},
        {"deck 1 now takes deck 3", 501700, 501702, 20, true, 501702, 501700},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        // In these rows the result is true when the deck ends up with a partner, old or new, and
        // false when it stays or becomes single.
        EXPECT_EQ(pairs.ChoosePartner(step.deck, step.chosen, step.level), step.enables);
        EXPECT_EQ(pairs.GetCrossfadePartner(501700), step.partnerOf1);
        EXPECT_EQ(pairs.GetCrossfadePartner(501702), step.partnerOf3);
        // A kept pair takes the offered level again.
        if (step.enables && step.partnerOf1 == 501701) {
            // Step two keeps the pair but takes its level of 40, so deck 2 goes from 70 to 60.
            EXPECT_EQ(levels[501701], 100 - step.level);
        }
    }
    EXPECT_EQ(pairs.Pairs().size(), 1u);
    EXPECT_EQ(levels[501700], 20);
    EXPECT_EQ(levels[501702], 80);
}

TEST_F(CrossfadeTest, ClosingEitherDeckDissolvesThePair)
{
    pairs.AddCrossfadePair(501700, 501701);
    pairs.SetCrossfadeLevel(501700, 30);
    // Named by its second deck, the pair still goes as a whole: both decks are reset, in the order
    // in which they were paired.
    pairs.RemoveCrossfadePair(501701);
    EXPECT_FALSE(pairs.IsCrossfadePaired(501700));
    EXPECT_EQ(resets, (std::vector<int>{501700, 501701}));
    EXPECT_EQ(levels[501700], 0);
    // Emptied so that a call of applyLevel would leave an entry; without a pair a new level
    // reaches no deck.
    levels.clear();
    pairs.SetCrossfadeLevel(501700, 40);
    EXPECT_TRUE(levels.empty());
}

// ---------------------------------------------------------------- audio deck rules

TEST(AudioDeckRules, EachCloneHasItsSuffixedSections)
{
    EXPECT_EQ(AudioDeckSection(0), "Audio Deck");
    EXPECT_EQ(AudioDeckToolbarSection(0), "Audio Deck Toolbars");
    EXPECT_EQ(AudioDeckRecentSection(0), "Recent Audio Deck File List");
    EXPECT_EQ(AudioDeckSection(1), "Audio Deck1");
    EXPECT_EQ(AudioDeckToolbarSection(1), "Audio Deck Toolbars1");
    EXPECT_EQ(AudioDeckRecentSection(8), "Recent Audio Deck File List8");
}

TEST(AudioDeckRules, BarFlagsTravelAsSixDigits)
{
    // One digit for each flag, the first flag leftmost: 1 is set and 2 is clear, so a clear first
    // flag gives 211111.
    EXPECT_EQ(EncodeBarFlags({false, true, true, true, true, true}), 211111);
    // The cue deck's four bars shown, its two spare flags clear.
    EXPECT_EQ(EncodeBarFlags({true, false, true, true, true, false}), 121112);
    EXPECT_EQ(DecodeBarFlags(211111), (DeckBarFlags{false, true, true, true, true, true}));
    EXPECT_EQ(DecodeBarFlags(111111), (DeckBarFlags{true, true, true, true, true, true}));
    // A short value is read from the left without padding: the 1 sets the first flag, the 3 is not
    // a 1 and clears the second, and the missing digits count as clear.
    EXPECT_EQ(DecodeBarFlags(13), (DeckBarFlags{true, false, false, false, false, false}));
}

TEST(AudioDeckRules, TrackRowsAndDriveEntries)
{
    EXPECT_EQ(FormatCDTrackRow(3, 245), "Track 03           04:05");
    EXPECT_EQ(FormatCDDriveEntry("sr0"), "Audio CD (sr0)");
    EXPECT_EQ(CueDeckTitle("Cues", ""), "Cues");
    EXPECT_EQ(CueDeckTitle("Cues", "Sunday.cvs"), "Cues: Sunday.cvs");
}

TEST(AudioDeckRules, TheOptionsMenuOffersWhatTheSourceModeAllows)
{
    // Commands: 6810 CD Player, 6815 Cue Player, 33089 New, 33090 Open, 33091 Save,
    // 33092 Save As, 6790 Print, 33093 Insert Sound, 6795 Check Media, 33026 Properties.
    const int commands[] = {6810, 6815, 33089, 33090, 33091, 33092, 6790, 33093, 6795, 33026};
    struct Case {
        const char* what;
        AudioDeckMenuState state;
        // Read in step with commands: enabled[i] belongs to commands[i], so a new command needs a
        // value at the same place in each row.
        std::array<bool, 10> enabled;
    };
    // In the cue player Save needs a change, Print needs cues and Insert Sound an unlocked deck.
    // In the CD player only Cue Player stays on, joined by Print when there are tracks.
    const Case cases[] = {
        // The cue player never offers itself; returning to it would stop what plays.
        {"cue player, saved, empty list", {false, false, false, true, false},
         {true, false, true, true, false, true, false, true, true, true}},
        {"cue player, changed, with cues, locked", {false, true, true, false, true},
         {true, false, true, true, true, true, true, false, true, true}},
        {"CD player with tracks", {true, true, false, false, true},
         {false, true, false, false, false, false, true, false, false, false}},
        {"CD player without tracks", {true, false, false, false, false},
         {false, true, false, false, false, false, false, false, false, false}},
    };
    for (const Case& c : cases)
        for (size_t i = 0; i < std::size(commands); ++i)
            EXPECT_EQ(IsAudioDeckMenuItemEnabled(commands[i], c.state), c.enabled[i]) << c.what << ", " << commands[i];
    // Only the first flag is given and it selects the CD player, where most commands are off; Help
    // stays on even there.
    EXPECT_TRUE(IsAudioDeckMenuItemEnabled(33084, AudioDeckMenuState{true}));  // Help
}

// ---------------------------------------------------------------- cue deck

class QuietDeck : public ICueDeckWindow {};

TEST(AudioDeckRules, AHeldDragScrollsTowardTheEdgeItIsNear)
{
    struct Case {
        int x, y;
        int dx, dy;
    };
    // A list of 200 by 100 pixels with a band of 10.
    const Case cases[] = {
        {100, 50, 0, 0},   {100, 9, 0, -1},  {100, 0, 0, -1},  {100, 10, 0, 0},  {100, 89, 0, 0},
        {100, 90, 0, 1},   {100, 99, 0, 1},  {5, 50, -1, 0},   {195, 50, 1, 0},  {195, 95, 1, 1},
        {0, 0, -1, -1},    {100, 100, 0, 0}, {100, -1, 0, 0},  {200, 50, 0, 0},  {-3, 50, 0, 0},
    };
    for (const Case& c : cases) {
        // The band is half open: y 9 scrolls up but 10 does not, and 90 scrolls down but 89 does
        // not. Points outside the list, such as y -1 or 100, give no step, and a corner gives one
        // on both axes.
        const DragScrollStep step = DragScrollDirection(c.x, c.y, 200, 100, 10);
        EXPECT_EQ(step.dx, c.dx) << c.x << "," << c.y;
        EXPECT_EQ(step.dy, c.dy) << c.x << "," << c.y;
    }
}

TEST(CueDeckRules, TheNextCueIsTheNextFireableMediaCue)
{
    QuietDeck window;
    CCueEngine engine(0, kCueDeckIndex, &window);
    std::vector<std::unique_ptr<CMainItem>> items;
    items.push_back(std::make_unique<CMediaItem>(CueTypeImage));
    items.push_back(std::make_unique<CLoopItem>(ControlScript));
    items.push_back(std::make_unique<CMediaItem>(CueTypeImage));
    // Noted before the list is moved into the engine. The move hands over ownership but does not
    // change the addresses, so these pointers can still be compared with the results.
    CMainItem* first = items[0].get();
    CMainItem* last = items[2].get();
    engine.InsertItems(std::move(items), 0, 0);

    struct Case {
        int startRow;
        int playMode;
        CMainItem* expected;
    };
    // Row 1 holds the script. From row 0 the answer is null, so the rule does not look past it for
    // the image in row 2; from row 1 it finds that image. From the last row play mode 3 wraps
    // round to the first cue, while modes 0 and 4 end there.
    const Case cases[] = {{0, 0, nullptr}, {1, 0, last}, {2, 0, nullptr}, {2, 3, first}, {2, 4, nullptr}};
    for (const Case& c : cases) {
        engine.Rows().ClearSelection();
        engine.Rows().Select(c.startRow, true);
        engine.SetPlayMode(c.playMode);
        EXPECT_EQ(CueDeckNextItem(engine, true), c.expected) << c.startRow << " mode " << c.playMode;
    }
    engine.Rows().ClearSelection();
    EXPECT_EQ(CueDeckNextItem(engine, true), nullptr);
    int page = -1;
    EXPECT_EQ(CueDeckCurrentItem(engine, page), nullptr);
}

TEST(CueDeckRules, TheAcceleratorsOfTheDeck)
{
    struct Case {
        int key;
        bool ctrl, shift, alt;
        int command;
    };
    // Modifiers must match exactly: Ctrl+C gives 57634, but Ctrl+Shift+C and Ctrl+Alt+C give 0,
    // which means no command. The Insert and Delete forms lead to the same numbers as the letters,
    // so Shift+Insert and Ctrl+V are both 57637.
    const Case cases[] = {
        {WXK_DELETE, false, false, false, 57632}, {'C', true, false, false, 57634}, {'c', true, false, false, 57634},
        {WXK_INSERT, true, false, false, 57634},  {WXK_DELETE, false, true, false, 57635},
        {'X', true, false, false, 57635},         {'V', true, false, false, 57637},
        {WXK_INSERT, false, true, false, 57637},  {'A', true, false, false, 57642},
        // Not in the table: no modifier, another modifier, Alt, Ctrl+Z.
        {'C', false, false, false, 0},            {'C', true, true, false, 0},
        {'C', true, false, true, 0},              {'Z', true, false, false, 0},
        {WXK_INSERT, false, false, false, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CueDeckAcceleratorCommand(c.key, c.ctrl, c.shift, c.alt), c.command) << c.key << c.ctrl << c.shift;
}

// A deck whose insert commands ask the rule with the conditions the test sets.
class InsertDeck : public ICueDeckWindow {
public:
    bool IsDeckLocked() override { return locked; }
    bool IsInsertAvailable(int commandId) override { return IsDeckInsertAvailable(commandId, availability); }
    bool locked = false;
    DeckInsertAvailability availability;
};

TEST(CueDeckRules, InsertCommandsAskWhatTheirCueNeeds)
{
    enum Need { None, Library, Capture, Drive, DvdPlaying, Slides, Pdf };
    struct Case {
        int command;
        Need missing;      // the one condition that fails
        bool enabled;
    };
    // A command goes off only for a condition it needs: 32796 falls with the song library, while
    // 32795 and 32798 do not. 33360 is listed with two, since it needs a disc in the drive and
    // also an output that is not playing one.
    const Case cases[] = {
        {32795, Library, true},  {32796, None, true},     {32796, Library, false}, {32796, Pdf, true},
        {33361, Capture, false}, {33361, Drive, true},    {33360, Drive, false},   {33360, DvdPlaying, false},
        {33360, Capture, true},  {33053, Slides, false},  {33053, Pdf, true},      {40093, Pdf, false},
        {40093, Slides, true},   {32925, Slides, true},   {32798, Library, true},  {32797, Pdf, true},
    };
    for (const Case& c : cases) {
        InsertDeck window;
        ElementAvailability& needs = window.availability.needs;
        // The lambdas hold c by reference, which works because c lives longer than the window and
        // the engine made in this round.
        needs.songLibraryOpen = [&c] { return c.missing != Library; };
        needs.firstCaptureDevice = [&c] { return c.missing == Capture ? wxString() : wxString("Camera"); };
        needs.dvdInDrive = [&c] { return c.missing != Drive; };
        needs.slideShowEngineUsable = [&c] { return c.missing != Slides; };
        needs.pdfViewerInstalled = [&c] { return c.missing != Pdf; };
        // The other way round from the needs above: true is the obstacle here, so it is true when
        // this is the failing condition.
        window.availability.dvdPlayingOnOutput = [&c] { return c.missing == DvdPlaying; };
        CCueEngine engine(0, kCueDeckIndex, &window);
        // Starts as the opposite of the expected value, so a call that leaves the flag untouched
        // fails the check.
        bool enabled = !c.enabled, checked = false;
        ASSERT_TRUE(engine.OnUpdateEditCommand(c.command, enabled, checked)) << c.command;
        EXPECT_EQ(enabled, c.enabled) << c.command << " without " << c.missing;
        // A locked deck takes no insert, whatever is available.
        window.locked = true;
        engine.OnUpdateEditCommand(c.command, enabled, checked);
        EXPECT_FALSE(enabled) << c.command;
    }
    // Nothing set: every insert is there.
    EXPECT_TRUE(IsDeckInsertAvailable(33360, DeckInsertAvailability{}));
}

// ---------------------------------------------------------------- cue deck media bars

// A layer that logs what the bars ask of it.
class LoggingLayer : public ICueDeckMediaLayer {
public:
    bool IsPlaying() override { return playing; }
    void Play(int fadeMs) override { log.push_back(wxString::Format("play %d", fadeMs)); }
    void Pause(int fadeMs) override { log.push_back(wxString::Format("pause %d", fadeMs)); }
    void Stop(int fadeMs) override { log.push_back(wxString::Format("stop %d", fadeMs)); }
    void Seek(int32_t position) override { log.push_back(wxString::Format("seek %d", position)); }
    void Mute(bool mute) override { log.push_back(mute ? "mute" : "unmute"); }
    bool playing = true;
    std::vector<wxString> log;
};

CCueDeckMediaEntries OneEntry()
{
    int layer = 0;
    CCueDeckMediaEntries entries;
    // The source id matches the filter, so the clip is kept, and as the last entry it is selected;
    // RunCommand needs that selection.
    entries.Refill({{"clip.mp4", &layer, kCueDeckSourceId}}, kCueDeckSourceId);
    return entries;
}

TEST(CueDeckMedia, TheEntriesAreTheDecksOwnLayersWithTheLastSelected)
{
    int a = 0, b = 0, c = 0;
    CCueDeckMediaEntries entries;
    // Four layers go in and two stay: the first belongs to another source and the last has a null
    // layer. The kept ones keep their order.
    entries.Refill({{"script.mp3", &a, kScriptSourceId}, {"one.mp3", &b, kCueDeckSourceId},
                    {"two.mp4", &c, kCueDeckSourceId}, {"gone", nullptr, kCueDeckSourceId}},
                   kCueDeckSourceId);
    ASSERT_EQ(entries.GetCount(), 2);
    EXPECT_EQ(entries.Entry(0).title, "one.mp3");
    EXPECT_EQ(entries.Entry(1).layer, &c);
    EXPECT_EQ(entries.GetSelection(), 1);
    EXPECT_EQ(entries.Entry(0).volume, 100);
    EXPECT_FALSE(entries.Entry(0).muted);
    EXPECT_TRUE(entries.Select(0));
    EXPECT_FALSE(entries.Select(2));
    EXPECT_EQ(entries.GetSelection(), 0);
    entries.SetSelectedVolume(40);
    EXPECT_EQ(entries.Entry(0).volume, 40);
    EXPECT_EQ(entries.Entry(1).volume, 100);

    entries.Refill({{"script.mp3", &a, kScriptSourceId}}, kCueDeckSourceId);
    EXPECT_EQ(entries.GetCount(), 0);
    EXPECT_FALSE(entries.HasValidSelection());
    LoggingLayer layer;
    // An empty list has no selection, so the command is refused and the layer is not touched.
    EXPECT_FALSE(entries.RunCommand(ID_CUEDECK_PLAY, layer, 0, 0));
    EXPECT_TRUE(layer.log.empty());
}

TEST(CueDeckMedia, RewindAndForwardStepTenSecondsFromTheSlider)
{
    struct Case {
        int command;
        int32_t slider;
        const char* seek;
    };
    // Rewind at 4000 ms seeks to 0, never below.
    const Case cases[] = {{ID_CUEDECK_REWIND, 4000, "seek 0"},
                          {ID_CUEDECK_REWIND, 25000, "seek 15000"},
                          {ID_CUEDECK_FORWARD, 4000, "seek 14000"}};
    for (const Case& c : cases) {
        CCueDeckMediaEntries entries = OneEntry();
        LoggingLayer layer;
        EXPECT_TRUE(entries.RunCommand(c.command, layer, c.slider, kCueDeckFadeMs));
        // The layer is paused, moved and started again with a fade of 0, although the caller
        // passed kCueDeckFadeMs. Forward from 4000 gives 4000 + 10000 = 14000.
        EXPECT_EQ(layer.log, (std::vector<wxString>{"pause 0", c.seek, "play 0"})) << c.slider;
    }
    // A layer that does not play is not moved.
    CCueDeckMediaEntries entries = OneEntry();
    LoggingLayer stopped;
    stopped.playing = false;
    EXPECT_FALSE(entries.RunCommand(ID_CUEDECK_REWIND, stopped, 4000, 0));
    EXPECT_FALSE(entries.RunCommand(ID_CUEDECK_STOP, stopped, 0, 0));
    EXPECT_TRUE(stopped.log.empty());
}

TEST(CueDeckMedia, TransportTakesTheFadeAndMuteToggles)
{
    CCueDeckMediaEntries entries = OneEntry();
    LoggingLayer layer;
    for (int command : {ID_CUEDECK_PLAY, ID_CUEDECK_PAUSE, ID_CUEDECK_STOP, ID_CUEDECK_MUTE_ON, ID_CUEDECK_MUTE_OFF})
        EXPECT_TRUE(entries.RunCommand(command, layer, 0, kCueDeckFadeMs));
    EXPECT_EQ(layer.log, (std::vector<wxString>{"play 3000", "pause 3000", "stop 3000", "mute", "unmute"}));
    // The loop ended with mute off, so the flag seen next comes from this call.
    EXPECT_TRUE(entries.RunCommand(ID_CUEDECK_MUTE_ON, layer, 0, 0));
    EXPECT_TRUE(entries.Entry(0).muted);
    // Previous Track and Eject do nothing.
    EXPECT_FALSE(entries.RunCommand(ID_CUEDECK_PREVIOUS_TRACK, layer, 0, 0));
    EXPECT_FALSE(entries.RunCommand(ID_CUEDECK_EJECT, layer, 0, 0));
}

TEST(CueDeckMedia, VolumeLevelsAndTimes)
{
    // Not simply 100 units for each step of volume: that would give -5000 for 50 and -100 for 99,
    // where -4999 and -99 are expected. A volume above 100 is held at 0, the full level.
    const std::pair<int, int> levels[] = {{100, 0}, {0, -10000}, {50, -4999}, {1, -9900}, {99, -99}, {150, 0}};
    for (const auto& [volume, level] : levels)
        EXPECT_EQ(CueDeckVolumeLevel(volume), level) << volume;

    // The arguments are position, start, end and whether the player is embedded. Elapsed is 4000 -
    // 1000 = 3000 and remaining 11000 - 4000 = 7000.
    CueDeckTimes times = CueDeckLayerTimes(4000, 1000, 11000, false);
    EXPECT_EQ(times.rangeFrom, 1000);
    EXPECT_EQ(times.rangeTo, 11000);
    EXPECT_EQ(times.value, 4000);
    EXPECT_EQ(times.elapsed, 3000);
    EXPECT_EQ(times.remaining, 7000);
    // In an embedded player window the end is one earlier and one more has elapsed.
    times = CueDeckLayerTimes(4000, 1000, 11000, true);
    // The end moves from 11000 to 10999, so remaining is 10999 - 4000 = 6999.
    EXPECT_EQ(times.rangeTo, 10999);
    EXPECT_EQ(times.elapsed, 3001);
    EXPECT_EQ(times.remaining, 6999);
    // Past the end nothing remains.
    times = CueDeckLayerTimes(12000, 0, 11000, false);
    EXPECT_EQ(times.remaining, 0);
    // The slider value is held at the end of the range, so position 12000 becomes 11000.
    EXPECT_EQ(times.value, 11000);
}

} // namespace
