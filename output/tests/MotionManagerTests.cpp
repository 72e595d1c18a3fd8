/*
 * Checks how CMotionManager turns play, pause, stop, seek and close requests into calls on a video
 * control, messages to a player window or events to a parent. Each Layer pairs one manager with a
 * control that records its calls as strings. The fixture gives a background and a foreground layer
 * the same owner. A test loads a slot, sets that slot's state and position by hand, calls the
 * layer and compares what Take returns. The device lookup, MIDI owner and thumbnail writer are set
 * through free functions, so they would outlast a test if TearDown did not reset them.
 */
#include "output/MotionManager.h"

#include "media/tests/FakeVideoControl.h"
#include "platform/MessageBox.h"

#include <gtest/gtest.h>

#include <wx/app.h>

#include <atomic>
#include <chrono>
#include <map>
#include <thread>

namespace {

using Calls = std::vector<std::string>;

class FakePlayerWindow final : public IPlayerWindow {
public:
    bool alive = true;
    // Returned for WM_PLAYER_STATE alone; the value 1 makes the layer report that it is playing.
    intptr_t stateAnswer = 0;
    std::vector<std::string> sent;
    bool IsWindow() const override { return alive; }
    intptr_t Send(unsigned message, intptr_t wParam, intptr_t lParam) override
    {
        // Numbers are written in decimal, so a seek to 33 is recorded as "1049(33,0)".
        sent.push_back(std::to_string(message) + "(" + std::to_string(wParam) + "," + std::to_string(lParam) + ")");
        // The 7 is a marker: Pause must hand it back, which proves that the window's own reply
        // reaches the caller.
        return message == WM_PLAYER_STATE ? stateAnswer : 7;
    }
};

class FakeParent : public wxEvtHandler {
public:
    FakeParent()
    {
        Bind(EVT_PREVIEW_ITEM_CHANGED, [this](CPreviewNotifyEvent& e) { Record("1426", e); });
        Bind(EVT_PREVIEW_REFRESH, [this](CPreviewNotifyEvent& e) { Record("1062", e); });
    }
    std::vector<std::string> received;
    // Lets a test act as the parent while the refresh event is being handled, for example by
    // giving the layer a new player window.
    std::function<void()> onRefresh;

private:
    void Record(const char* name, CPreviewNotifyEvent& e)
    {
        received.push_back(std::string(name) + "(" + std::to_string(e.GetWParam()) + "," + std::to_string(e.GetLParam()) + ")");
        // The hook runs after the event is recorded and inside the handler, so its changes are in
        // place before the handler returns.
        if (std::string(name) == "1062" && onRefresh)
            onRefresh();
    }
};

class FakeOwner final : public IMediaLayerOwner {
public:
    bool preview = true;
    bool liveOutput = false;
    bool stillFlash = false;
    // Null stands for an owner without a parent handler.
    FakeParent* parent = nullptr;
    bool IsPreviewWindow() const override { return preview; }
    bool IsLiveOutputWindow() const override { return liveOutput; }
    bool GetStillFlash() const override { return stillFlash; }
    void SetStillFlash(bool on) override { stillFlash = on; }
    wxEvtHandler* GetParentHandler() override { return parent; }
    // The picture of the live input it shows (none: it gives none), and the thread that
    // asked for it.
    CDibPicture shownFrame;
    std::thread::id grabbedOn;
    bool GrabShownCaptureFrame(CDibPicture& frame) override
    {
        // Noted before the picture is checked, so the thread is known even when no frame is given.
        grabbedOn = std::this_thread::get_id();
        if (!shownFrame.IsOk())
            return false;
        frame = shownFrame;
        return true;
    }
};

class FakePlayBox final : public IPlayBox {
public:
    // A count instead of a flag, so that closing twice would fail the test too.
    int closed = 0;
    void Close() override { ++closed; }
};

// A layer whose own handle drives a recording control.
struct Layer {
    CMotionManager layer;
    // Kept as a raw pointer for reading the recorded calls. The handle receives it in a ComPtr, so
    // nothing here deletes it.
    CFakeVideoControl* control = new CFakeVideoControl;
    Layer() { layer.GetHandle()->AttachControl(ComPtr<ICVOVideoplaybackControl>(control)); }
    // Fills a slot directly through the handle and sets by hand the fields the layer reads. The
    // layer has one m_mediaName, so loading slot 1 after slot 0 leaves it with the name from slot
    // 1.
    void Load(LONG slot, const wxString& name, LONG type = 1)
    {
        // A failed ASSERT returns from Load only; the calling test carries on.
        ASSERT_TRUE(layer.GetHandle()->LoadSource(name, nullptr, slot, nullptr));
        control->slots[size_t(slot)].mediaType = type;
        layer.m_mediaName = name;
        // Drops the calls made by loading, so the next Take holds just those of the step under
        // test.
        control->Take();
    }
};

class MotionManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        MessageBoxTestMode::Enable(true);
        MessageBoxTestMode::Clear();
        m_owner.parent = &m_parent;
        m_bg.layer.m_pOwner = &m_owner;
        m_fg.layer.m_pOwner = &m_owner;
        // Hands out the address of the map's own entry, so a layer can clear it in place. A null
        // result means an unknown device; an entry holding null means a known device that no
        // window shows.
        SetCaptureDeviceLookup([this](const wxString& name) -> IMediaLayerOwner** {
            auto it = m_devices.find(name);
            return it == m_devices.end() ? nullptr : &it->second;
        });
    }
    void TearDown() override
    {
        // The lookup captures the fixture, and the thumbnail writer captures a test's local
        // variables, so neither may stay set once the test is over.
        SetCaptureDeviceLookup(nullptr);
        SetMidiOwner(nullptr);
        SetVideoThumbnailWriter(nullptr);
    }

    // Members are destroyed in reverse order, so the layers go first, while the owner, parent and
    // device map they refer to still exist.
    FakeParent m_parent;
    FakeOwner m_owner;
    std::map<wxString, IMediaLayerOwner*> m_devices;
    Layer m_bg;
    Layer m_fg;
};

// Inside the range Play just continues with the caller's fade. At the end it first jumps to
// m_playFrom, and a fade of 0 is replaced by m_fadeIn. With a range of 500 to 1500, position 1400
// already counts as ended, while 1200 does not.
TEST_F(MotionManagerTest, PlayPastTheRangeRestartsWithTheFadeInUnlessTheCallerGivesAFade)
{
    m_bg.Load(0, "/media/clip.webm");
    CMotionManager& layer = m_bg.layer;
    layer.m_playFrom = 500;
    layer.m_playTo = 1500;
    layer.m_fadeIn = 800;
    struct Case {
        LONG position, fade;
        Calls expected;
    } cases[] = {
        {1200, 0, {"Play(0,0)"}},
        {1200, 200, {"Play(0,200)"}},
        // A clip that ended rests on its last picture, a little before its end.
        {1400, 0, {"PutPosition(0,500)", "Play(0,800)"}},
        {1500, 0, {"PutPosition(0,500)", "Play(0,800)"}},
        {1800, 300, {"PutPosition(0,500)", "Play(0,300)"}},
    };
    for (const Case& c : cases) {
        m_bg.control->slots[0].position = c.position;
        // State 1 is a slot that is not running and 2 one that is. It is set for each case so that
        // the Play before it has no influence.
        m_bg.control->slots[0].state = 1;
        layer.Play(c.fade);
        EXPECT_EQ(m_bg.control->Take(), c.expected) << c.position << " " << c.fade;
    }
    // A DVD range starts at its start bookmark.
    layer.m_startBookmark = "0a0b";
    // 1600 lies past m_playTo, so this Play restarts; the bookmark then takes the place of the
    // jump to 500.
    m_bg.control->slots[0].position = 1600;
    layer.Play(0);
    EXPECT_EQ(m_bg.control->Take(), (Calls{"GoToBookmark(0)", "Play(0,800)"}));
    // The bookmark text is read as pairs of hex digits: "0a0b" becomes the two bytes 0x0a and
    // 0x0b.
    EXPECT_EQ(m_bg.control->bookmarkBytes.back(), "\x0a\x0b");
    // One character is no bookmark.
    layer.m_startBookmark = "0";
    layer.Play(0);
    EXPECT_EQ(m_bg.control->Take(), (Calls{"PutPosition(0,500)", "Play(0,800)"}));
}

TEST_F(MotionManagerTest, StopRewindsAndPausesVideoButStopsSound)
{
    m_bg.Load(0, "/media/clip.webm");
    m_bg.layer.m_playFrom = 250;
    // The fade of 400 does not reach a video: it goes back to m_playFrom and pauses with -1. For
    // sound, below, the same fade is passed to Stop.
    m_bg.layer.Stop(400);
    EXPECT_EQ(m_bg.control->Take(), (Calls{"PutPosition(0,250)", "Pause(0,-1)"}));

    ASSERT_TRUE(m_fg.layer.GetHandle()->LoadAudioSource("/media/song.ogg", nullptr));
    m_fg.control->Take();
    m_fg.layer.Stop(400);
    EXPECT_EQ(m_fg.control->Take(), (Calls{"Stop(0,400)"}));

    // A video in slot 1 only.
    Layer still;
    still.Load(1, "/media/fg.webm");
    still.layer.Stop(0);
    EXPECT_EQ(still.control->Take(), (Calls{"PutPosition(1,0)", "Pause(1,-1)"}));
}

// A seek in a slot that is not running is followed by a pause, so the clip does not start at the
// new position. In a running slot the position alone changes.
TEST_F(MotionManagerTest, SeekKeepsTheRunningState)
{
    m_bg.Load(0, "/media/clip.webm");
    m_bg.control->slots[0].state = 1;
    m_bg.layer.Seek(900);
    EXPECT_EQ(m_bg.control->Take(), (Calls{"PutPosition(0,900)", "Pause(0,-1)"}));
    EXPECT_FALSE(m_bg.layer.IsPlaying());
    m_bg.control->slots[0].state = 2;
    m_bg.layer.Seek(100);
    EXPECT_EQ(m_bg.control->Take(), (Calls{"PutPosition(0,100)"}));
    EXPECT_TRUE(m_bg.layer.IsPlaying());
}

TEST_F(MotionManagerTest, FinishedIsFalseForNothingAndTrueForAStillFlashPreview)
{
    // With no medium and no player window, the transport calls return 0 and nothing counts as
    // finished or playing.
    EXPECT_FALSE(m_bg.layer.IsFinished(false));
    EXPECT_FALSE(m_bg.layer.IsPlaying());
    EXPECT_EQ(m_bg.layer.Pause(0), 0);
    EXPECT_EQ(m_bg.layer.Stop(0), 0);
    EXPECT_EQ(m_bg.layer.Seek(10), 0);
    m_owner.stillFlash = true;
    EXPECT_TRUE(m_bg.layer.IsFinished(false));
    // The still flash flag counts just for a preview window; with the same flag set, another
    // window is not finished.
    m_owner.preview = false;
    EXPECT_FALSE(m_bg.layer.IsFinished(false));

    m_owner.stillFlash = false;
    m_bg.Load(0, "/media/clip.webm");
    m_bg.control->slots[0].state = 2;
    EXPECT_FALSE(m_bg.layer.IsFinished(false));
    m_bg.control->slots[0].state = 1;
    EXPECT_TRUE(m_bg.layer.IsFinished(true));
}

// The argument says whether the sound's fade is consulted. With true, an unfinished fade means not
// finished and fade running; with false the fade is left out of both answers.
TEST_F(MotionManagerTest, SoundFadeDecidesWhenAskedFor)
{
    ASSERT_TRUE(m_bg.layer.GetHandle()->LoadAudioSource("/media/song.ogg", nullptr));
    m_bg.control->fadeFinished = 0;
    EXPECT_FALSE(m_bg.layer.IsFinished(true));
    EXPECT_TRUE(m_bg.layer.IsFinished(false));
    EXPECT_TRUE(m_bg.layer.IsAudioFadeRunning(true));
    EXPECT_FALSE(m_bg.layer.IsAudioFadeRunning(false));
    m_bg.control->fadeFinished = 1;
    EXPECT_TRUE(m_bg.layer.IsFinished(true));
    EXPECT_FALSE(m_bg.layer.IsAudioFadeRunning(true));
}

// With m_pFollow set, transport calls go to slot 1 of the followed layer's control, while the
// range still comes from the following layer. Its own control must receive nothing.
TEST_F(MotionManagerTest, FollowedLayerIsDrivenThroughSlotOneOfTheBackground)
{
    m_bg.Load(0, "/media/bg.webm");
    m_bg.Load(1, "/media/fg.webm");
    m_fg.layer.m_pFollow = &m_bg.layer;
    m_fg.layer.m_playFrom = 40;

    m_fg.layer.m_playTo = 3000;
    m_fg.layer.Play(120);
    EXPECT_EQ(m_bg.control->Take(), (Calls{"Play(1,120)"}));
    EXPECT_TRUE(m_fg.layer.IsPlaying());
    // Ended, it plays again from its start.
    m_bg.control->slots[1].state = 1;
    // 2960 is 40 short of m_playTo at 3000, near enough to count as ended, so Play goes back to
    // m_playFrom at 40.
    m_bg.control->slots[1].position = 2960;
    m_fg.layer.Play(0);
    EXPECT_EQ(m_bg.control->Take(), (Calls{"PutPosition(1,40)", "Play(1,0)"}));
    m_fg.layer.Pause(60);
    EXPECT_EQ(m_bg.control->Take(), (Calls{"Pause(1,60)"}));
    m_fg.layer.Seek(700);
    EXPECT_EQ(m_bg.control->Take(), (Calls{"PutPosition(1,700)", "Pause(1,-1)"}));
    m_fg.layer.Stop(0);
    EXPECT_EQ(m_bg.control->Take(), (Calls{"PutPosition(1,40)", "Pause(1,-1)"}));
    EXPECT_TRUE(m_fg.control->Take().empty());

    m_fg.layer.m_key = {12, 3, &m_owner};
    m_fg.layer.m_clipLength = 5000;
    // Closing a following layer empties slot 1 and cuts the link, but slot 0 stays loaded. Of the
    // key just the first part is reset, from 12 to -1.
    m_fg.layer.Close(&m_owner);
    EXPECT_EQ(m_bg.control->Take(), (Calls{"Close(1)"}));
    EXPECT_EQ(m_fg.layer.m_pFollow, nullptr);
    EXPECT_EQ(m_fg.layer.m_clipLength, -1);
    EXPECT_EQ(m_fg.layer.GetSourceKey(), (CLayerKey{-1, 3, &m_owner}));
    EXPECT_TRUE(m_bg.layer.GetHandle()->IsSourceLoaded(0));
    EXPECT_EQ(m_bg.layer.GetHandle()->GetMediaName(0), "/media/bg.webm");
}

TEST_F(MotionManagerTest, PlayerWindowTakesTheTransportWhenNoSlotHoldsTheMedium)
{
    FakePlayerWindow player;
    m_bg.layer.m_playerWindow = &player;
    // For the player window 1 means playing, unlike a control slot, where 2 does.
    player.stateAnswer = 1;
    m_bg.layer.Play(0);
    EXPECT_EQ(m_bg.layer.Pause(0), 7);
    m_bg.layer.Stop(0);
    m_bg.layer.Seek(33);
    EXPECT_TRUE(m_bg.layer.IsPlaying());
    EXPECT_FALSE(m_bg.layer.IsFinished(false));
    // Pause and Stop share message 1044 and differ in the first parameter, 0 or 1. The two 1050
    // entries are the state queries of IsPlaying and IsFinished.
    EXPECT_EQ(player.sent, (Calls{"1048(0,0)", "1044(0,0)", "1044(1,0)", "1049(33,0)", "1050(0,0)", "1050(0,0)"}));
    // A window that is gone must get no message at all, not even the state query.
    player.alive = false;
    player.sent.clear();
    m_bg.layer.Play(0);
    EXPECT_FALSE(m_bg.layer.IsPlaying());
    EXPECT_TRUE(player.sent.empty());
}

// Play clears the flag, sends the refresh and then uses the player window that the handler has
// just set. Reading m_playerWindow before the event would miss the new player.
TEST_F(MotionManagerTest, StillFlashPreviewAsksItsParentThenPlaysTheNewPlayer)
{
    FakePlayerWindow player;
    m_owner.stillFlash = true;
    m_parent.onRefresh = [&] { m_bg.layer.m_playerWindow = &player; }; // the parent re-shows the item
    m_bg.layer.Play(0);
    EXPECT_FALSE(m_owner.stillFlash);
    EXPECT_EQ(m_parent.received, (Calls{"1062(0,0)"}));
    EXPECT_EQ(player.sent, (Calls{"1048(0,0)"}));

    // Without a parent window only the flag changes.
    m_bg.layer.m_playerWindow = nullptr;
    m_owner.stillFlash = true;
    m_owner.parent = nullptr;
    m_bg.layer.Play(0);
    EXPECT_FALSE(m_owner.stillFlash);
    EXPECT_EQ(m_parent.received.size(), 1u);
}

// If the device's entry names a live output window other than the layer's owner, Play shows a
// message and leaves the control alone.
TEST_F(MotionManagerTest, LiveCaptureShownByTheLiveOutputCannotPlayElsewhere)
{
    FakeOwner liveOutput;
    liveOutput.liveOutput = true;
    m_devices["Cam 1"] = &liveOutput;
    m_bg.Load(0, "Cam 1");
    m_bg.layer.m_liveCapture = 1;
    m_bg.layer.Play(0);
    ASSERT_EQ(MessageBoxTestMode::Shown().size(), 1u);
    EXPECT_EQ(MessageBoxTestMode::Shown()[0].text, wxS("Cam 1 is playing in the main window and could not be loaded."));
    EXPECT_EQ(MessageBoxTestMode::Shown()[0].type, unsigned(MB_OK));
    EXPECT_TRUE(m_bg.control->Take().empty());

    // The live output itself plays it; a followed layer takes the flag of its background.
    m_bg.layer.m_pOwner = &liveOutput;
    m_bg.layer.Play(0);
    EXPECT_EQ(m_bg.control->Take(), (Calls{"PutPosition(0,0)", "Play(0,0)"}));
    // The foreground's own flag is not set here, so the answer has to come from the background.
    m_fg.layer.m_pFollow = &m_bg.layer;
    EXPECT_TRUE(m_fg.layer.IsLiveCapture());
}

TEST_F(MotionManagerTest, LiveCaptureWithNothingLoadedAndNoWindowAsksForTheItemAgain)
{
    // The device is known but no window holds it, so Play asks the parent for the item with a
    // first parameter of 1.
    m_devices["Cam 2"] = nullptr;
    m_bg.layer.m_mediaName = "Cam 2";
    m_bg.layer.m_liveCapture = 1;
    m_bg.layer.Play(0);
    EXPECT_EQ(m_parent.received, (Calls{"1426(1,0)"}));
    EXPECT_TRUE(MessageBoxTestMode::Shown().empty());
    // Held by a preview window: no request.
    FakeOwner other;
    m_devices["Cam 2"] = &other;
    m_bg.layer.Play(0);
    EXPECT_EQ(m_parent.received.size(), 1u);
}

TEST_F(MotionManagerTest, CloseReleasesTheCaptureEntryOnlyForItsWindow)
{
    FakeOwner other;
    m_devices["Cam 3"] = &other;
    m_bg.Load(0, "Cam 3");
    m_bg.layer.m_liveCapture = 1;
    // The entry names another window than the one closing, so it stays, yet the slot is closed and
    // the flag cleared all the same.
    m_bg.layer.Close(&m_owner);
    EXPECT_EQ(m_devices["Cam 3"], &other);
    EXPECT_EQ(m_bg.layer.m_liveCapture, 0);
    EXPECT_EQ(m_bg.control->Take(), (Calls{"Close(0)"}));

    // The first Close emptied the slot and cleared the flag, so both are set up again before the
    // matching window closes.
    m_bg.Load(0, "Cam 3");
    m_bg.layer.m_liveCapture = 1;
    m_bg.layer.Close(&other);
    EXPECT_EQ(m_devices["Cam 3"], nullptr);
}

TEST_F(MotionManagerTest, ClosingMidiFreesTheMidiOutputOfThatWindowOnly)
{
    FakeOwner other;
    // The other window comes first and must leave the MIDI owner in place; then the owner itself
    // closes and it becomes null. The upper-case ".MID" shows that the extension is matched
    // without regard to case.
    for (IMediaLayerOwner* closer : {static_cast<IMediaLayerOwner*>(&other), static_cast<IMediaLayerOwner*>(&m_owner)}) {
        ASSERT_TRUE(m_bg.layer.GetHandle()->LoadAudioSource("/media/Hymn.MID", nullptr));
        SetMidiOwner(&m_owner);
        m_bg.layer.Close(closer);
        EXPECT_EQ(GetMidiOwner(), closer == &m_owner ? nullptr : &m_owner);
    }
    EXPECT_FALSE(IsMidiFile("/media/song.ogg"));
}

// Both a path with VIDEO_TS and the plain name "DVD" count as a DVD, but just while the slot is in
// state 2.
TEST_F(MotionManagerTest, DvdIsPlayingOnlyWhileItsVideoRuns)
{
    m_bg.Load(0, "E:\\VIDEO_TS\\MOVIE");
    EXPECT_FALSE(m_bg.layer.IsPlayingDvd());
    m_bg.control->slots[0].state = 2;
    EXPECT_TRUE(m_bg.layer.IsPlayingDvd());
    m_bg.Load(1, "DVD");
    m_bg.control->slots[1].state = 2;
    m_fg.layer.m_pFollow = &m_bg.layer;
    EXPECT_TRUE(m_fg.layer.IsPlayingDvd());
    // Slot 1 still holds the DVD and runs, but the background layer answers for slot 0, which now
    // has an ordinary clip.
    m_bg.Load(0, "/media/clip.webm");
    m_bg.control->slots[0].state = 2;
    EXPECT_FALSE(m_bg.layer.IsPlayingDvd());
}

TEST_F(MotionManagerTest, VolumeStepsGoThroughTheHandleScale)
{
    m_bg.Load(0, "/media/clip.webm");
    m_bg.layer.SetVolumeStep(10, 0);
    m_bg.layer.SetVolumeStep(8, 500);
    m_bg.layer.SetVolumeStep(0, 0);
    // Step 10 gives 0 and step 8 gives -1000. A straight line would put step 0 at -5000, but it is
    // -10000, so the scale is not linear. The second argument is passed on unchanged.
    EXPECT_EQ(m_bg.control->Take(), (Calls{"PutVolume(0,0,0)", "PutVolume(0,-1000,500)", "PutVolume(0,-10000,0)"}));
}

TEST_F(MotionManagerTest, VideoThumbnailIsTheGrabScaledWhenAsked)
{
    m_bg.Load(0, "/media/clip.webm");
    m_bg.control->slots[0].state = 2; // running: no wait before the grab
    m_bg.control->image = CDibPicture(320, 240);
    std::vector<std::string> written;
    SetVideoThumbnailWriter([&](const CDibPicture& p, const wxString& name, const wxString& key) {
        written.push_back(std::to_string(p.GetWidth()) + "x" + std::to_string(p.GetHeight()) + " " +
                          std::string(name.utf8_str()) + " " + std::string(key.utf8_str()));
        return true;
    });
    // True scales the 320x240 picture to 1920x1080 and false keeps its size; the first argument
    // reaches the writer as the key text.
    EXPECT_TRUE(m_bg.layer.SaveVideoThumbnail(2, true));
    // Set back to running because grabbing a still stops the slot.
    m_bg.control->slots[0].state = 2;
    EXPECT_TRUE(m_bg.layer.SaveVideoThumbnail(1, false));
    EXPECT_EQ(written, (Calls{"1920x1080 /media/clip.webm 2", "320x240 /media/clip.webm 1"}));
    // An empty picture makes the save fail.
    m_bg.control->image = CDibPicture();
    m_bg.control->slots[0].state = 2;
    EXPECT_FALSE(m_bg.layer.SaveVideoThumbnail(1, false));
}

TEST_F(MotionManagerTest, ALiveInputsPictureIsReadWithoutStoppingIt)
{
    m_bg.Load(0, "Capture://Hall Cam");
    m_bg.layer.m_liveCapture = 1;
    m_bg.control->slots[0].state = 2;
    m_bg.control->image = CDibPicture(320, 240);
    CDibPicture frame;
    EXPECT_TRUE(m_bg.layer.GrabLiveFrame(0, frame));
    EXPECT_EQ(frame.GetWidth(), 320);
    // One read and no Stop: a stop would interrupt the input for whoever is watching it.
    EXPECT_EQ(m_bg.control->Take(), (Calls{"GetImageAt(0,0)"}));
    EXPECT_EQ(m_bg.control->slots[0].state, 2) << "the input runs on";

    // A foreground camera over the background plays in slot 1 of the background's control.
    m_bg.Load(1, "Capture://Desk Cam");
    m_fg.layer.m_pFollow = &m_bg.layer;
    m_fg.layer.m_liveCapture = 1;
    EXPECT_TRUE(m_fg.layer.GrabLiveFrame(1, frame));
    EXPECT_EQ(m_bg.control->Take(), (Calls{"GetImageAt(1,0)"}));

    // A layer whose own medium is no live input, or with nothing loaded, gives none.
    m_fg.layer.m_liveCapture = 0;
    // The layer's own flag decides here. The background it follows is still marked live, which
    // would be enough for IsLiveCapture.
    EXPECT_FALSE(m_fg.layer.GrabLiveFrame(1, frame));
    Layer empty;
    empty.layer.m_liveCapture = 1;
    EXPECT_FALSE(empty.layer.GrabLiveFrame(0, frame));
    EXPECT_TRUE(m_bg.control->Take().empty());
    EXPECT_TRUE(empty.control->Take().empty());

    // No picture to read yet: grabbed as a still is (stopped, then read).
    m_bg.control->image = CDibPicture();
    EXPECT_FALSE(m_bg.layer.GrabLiveFrame(0, frame));
    // The first read gives nothing, so the slot is stopped and read once more. That is empty too,
    // hence the false result.
    EXPECT_EQ(m_bg.control->Take(), (Calls{"GetImageAt(0,0)", "Stop(0,0)", "GetImageAt(0,0)"}));
}

TEST_F(MotionManagerTest, ADevicesPictureComesFromTheWindowThatShowsIt)
{
    m_owner.shownFrame = CDibPicture(64, 48);
    m_devices = {{"Hall Cam", &m_owner}, {"Desk Cam", nullptr}};
    struct Case {
        const char* device;
        bool shown;
    } const cases[] = {{"Hall Cam", true}, {"Desk Cam", false}, {"Stage Cam", false}};
    for (const Case& c : cases) {
        CDibPicture frame;
        // Starts as the opposite of the expected value, so a call that never writes it fails the
        // check.
        bool shown = !c.shown;
        EXPECT_EQ(GrabCaptureDeviceFrame(c.device, frame, shown), c.shown) << c.device;
        EXPECT_EQ(shown, c.shown) << c.device;
        EXPECT_EQ(frame.GetWidth(), c.shown ? 64 : 0) << c.device;
    }
    // A window that shows the device but has no picture of it.
    m_owner.shownFrame = CDibPicture();
    CDibPicture none;
    bool shown = false;
    EXPECT_FALSE(GrabCaptureDeviceFrame("Hall Cam", none, shown));
    // A false result with shown set means that a window has the device but no picture, as opposed
    // to no window showing it.
    EXPECT_TRUE(shown);

    // Asked on another thread, the window is asked on the user-interface thread.
    ASSERT_NE(wxTheApp, nullptr);
    m_owner.shownFrame = CDibPicture(32, 24);
    std::atomic<bool> done{false};
    bool grabbed = false;
    CDibPicture frame;
    shown = false;
    // The call on this thread waits for the user-interface thread, so the loop below has to
    // process pending events. Joining straight away would leave both threads waiting for each
    // other.
    std::thread other([&] {
        grabbed = GrabCaptureDeviceFrame("Hall Cam", frame, shown);
        // Set last; the plain variables written before it are read after the join.
        done = true;
    });
    while (!done) {
        wxTheApp->ProcessPendingEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    other.join();
    EXPECT_TRUE(grabbed);
    EXPECT_TRUE(shown);
    EXPECT_EQ(frame.GetWidth(), 32);
    EXPECT_EQ(m_owner.grabbedOn, std::this_thread::get_id());
}

TEST(MotionManager, DestructionClosesThePlayBox)
{
    // Lives on the stack outside the inner scope, so the layer may close it but must not delete
    // it, and the count can be read after the layer is gone.
    FakePlayBox box;
    {
        CMotionManager layer;
        EXPECT_EQ(layer.m_clipLength, -1);
        EXPECT_EQ(layer.GetSourceKey(), CLayerKey{});
        layer.m_pPlayBox = &box;
    }
    EXPECT_EQ(box.closed, 1);
}

} // namespace
