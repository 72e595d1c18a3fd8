/*
 * Checks the media handle's own logic against a control that plays nothing and records the calls
 * it gets as text. The fixture loads a clip into slot 0 and empties the record, a test drives the
 * handle, and Take hands over the calls made since the last Take, so their order is checked too.
 * Clip ends are simulated by calling OnEndOfClip directly; reports to the owner wait in the event
 * queue until DeliverQueuedEvents runs. The later tests need no control: they cover layout kind
 * conversion and reading, writing and squaring pictures as BMP data.
 */
#include "media/DvdDrives.h"
#include "media/MediaHandle.h"
#include "media/tests/FakeVideoControl.h"

#include <wx/app.h>
#include <wx/dir.h>
#include <wx/filename.h>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

using Calls = std::vector<std::string>;

// Receives the handle's clip-end events as a layer window would.
class RecordingOwner : public wxEvtHandler {
public:
    // Bound to this object, so the recorder sees an event only when the queue is processed, not
    // when the handle posts it.
    RecordingOwner() { Bind(EVT_MEDIA_CLIP_ENDED, &RecordingOwner::OnEnded, this); }
    struct End {
        // Kept only to compare addresses; the handle is not used through it.
        CMediaHandle* handle;
        LONG slot;
    };
    std::vector<End> ends;

private:
    void OnEnded(CClipEndedEvent& event) { ends.push_back({event.GetHandle(), event.GetSlot()}); }
};

// Tests call this before they look at the owner's record. Without an application object nothing is
// delivered, and tests that expect a report fail on the count.
void DeliverQueuedEvents()
{
    if (wxTheApp)
        wxTheApp->ProcessPendingEvents();
}

// A handle bound to a recording control, with a clip loaded in slot 0.
class MediaHandleFake : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The raw pointer is kept so that tests can set answers and read the record; it is valid
        // only while the handle holds the control.
        m_control = new CFakeVideoControl;
        m_handle.AttachControl(ComPtr<ICVOVideoplaybackControl>(m_control));
        ASSERT_TRUE(m_handle.LoadSource("/media/clip.webm", nullptr, 0, &m_owner));
        // Drops the calls made by the load, so that a test's first Take shows only its own.
        m_control->Take();
    }

    CFakeVideoControl* m_control = nullptr; // owned by the handle
    // Declared before the handle, so it is destroyed after it and outlives the handle that reports
    // to it.
    RecordingOwner m_owner;
    CMediaHandle m_handle;
};

TEST(MediaHandle, WithoutAControlEveryOperationAnswersItsEmptyValue)
{
    CMediaHandle handle;
    EXPECT_FALSE(handle.LoadSource("/media/clip.webm", nullptr, 0, nullptr));
    EXPECT_EQ(handle.GetClipLength(0), 0);
    EXPECT_EQ(handle.GetPosition(0), 0);
    EXPECT_EQ(handle.PutPosition(0, 100), 0);
    EXPECT_EQ(handle.GetPlaybackState(0), 0);
    EXPECT_FALSE(handle.IsFadeRunning());
    EXPECT_FALSE(handle.IsVideoLoaded(0));
    EXPECT_FALSE(handle.IsAudioLoaded());
    EXPECT_FALSE(handle.IsSourceLoaded(1));
    // Starting at -1 proves that the call writes zeros itself and does not leave the variables
    // alone.
    LONG w = -1, h = -1;
    handle.GetVideoClipDimension(0, w, h);
    EXPECT_EQ(w, 0);
    EXPECT_EQ(h, 0);
    const RECT rect{0, 0, 10, 10};
    EXPECT_TRUE(FAILED(handle.SetPicturePosition(0, &rect)));
    CDibPicture picture;
    EXPECT_FALSE(handle.CaptureFrame(0, picture));
    EXPECT_FALSE(handle.GoToDvdBookmark(0, "00ab10"));
    // The mute state is kept by the handle, so it can be set and read back with no control to send
    // a volume to.
    handle.SetMute(1, true);
    EXPECT_TRUE(handle.IsMuted(1));
    // These have no answer to check; they only have to return.
    handle.Play(0, 0);
    handle.Close(0);
    EXPECT_EQ(handle.GetMediaName(0), "");
}

TEST_F(MediaHandleFake, VolumesAreHalvedOrSilencedAndMuteRestoresTheLatestVolume)
{
    // The limit lies just below -9000: -9000 is still halved to -4500, while -9001 goes out as
    // full silence, -10000.
    struct Case {
        LONG in, sent;
    } cases[] = {{-9001, -10000}, {-10000, -10000}, {-9000, -4500}, {-8000, -4000}, {0, 0}};
    for (const Case& c : cases) {
        m_handle.SetVolume(0, c.in, 300);
        EXPECT_EQ(m_control->Take(), (Calls{"PutVolume(0," + std::to_string(c.sent) + ",300)"})) << c.in;
    }

    // Goes out as -1000; that call is discarded because only the muting matters from here on.
    m_handle.SetVolume(0, -2000, 0);
    m_control->Take();
    m_handle.SetMute(0, true);
    EXPECT_EQ(m_control->Take(), (Calls{"PutVolume(0,-10000,0)"}));
    m_handle.SetMute(0, true); // already muted: nothing
    // While muted a new volume is only remembered. Unmuting then sends half of -6000, not of the
    // earlier -2000, and with time 0 instead of the 500 given here.
    m_handle.SetVolume(0, -6000, 500);
    EXPECT_TRUE(m_control->Take().empty());
    m_handle.SetMute(0, false);
    EXPECT_EQ(m_control->Take(), (Calls{"PutVolume(0,-3000,0)"}));
    m_handle.SetMute(0, false);
    EXPECT_TRUE(m_control->Take().empty());
}

TEST_F(MediaHandleFake, LoopCountThreePlaysThreeTimesThenReportsOnce)
{
    // The play-from point of 400 is where each replay must seek to; without a span it would be 0.
    m_handle.SetPlaySpan(0, 400, 1800, "");
    m_handle.SetSlotEntry(0, 3);
    m_control->Take();
    // A loop count of 3 means three plays in all, so the first two ends replay and raise the count
    // to 1 and 2, and the third one reports.
    for (int end = 1; end <= 2; ++end) {
        m_handle.OnEndOfClip(VARIANT_FALSE, 1, 0);
        EXPECT_EQ(m_control->Take(), (Calls{"Pause(0,0)", "PutPosition(0,400)", "Play(0,0)"}));
        EXPECT_EQ(m_handle.GetLayerPlayCount(0), end);
    }
    m_handle.OnEndOfClip(VARIANT_FALSE, 1, 0);
    // The last end only pauses; there is no seek, so the clip stays where it ended.
    EXPECT_EQ(m_control->Take(), (Calls{"Pause(0,0)"}));
    EXPECT_EQ(m_handle.GetLayerPlayCount(0), 0);
    DeliverQueuedEvents();
    ASSERT_EQ(m_owner.ends.size(), 1u);
    EXPECT_EQ(m_owner.ends[0].handle, &m_handle);
    EXPECT_EQ(m_owner.ends[0].slot, 0);
    // The loop count went back to 0: the next end is reported at once.
    m_handle.OnEndOfClip(VARIANT_FALSE, 1, 0);
    // Two reports in total now: one for the finished loop and one for this single end.
    DeliverQueuedEvents();
    EXPECT_EQ(m_owner.ends.size(), 2u);
}

TEST_F(MediaHandleFake, EndlessLoopReplaysUntilClosed)
{
    // With -1 the play count still rises at every end, but it is never compared with a limit, so
    // 20 ends give 20 replays and no report.
    m_handle.SetSlotEntry(0, -1);
    for (int end = 0; end < 20; ++end)
        m_handle.OnEndOfClip(VARIANT_FALSE, 1, 0);
    DeliverQueuedEvents();
    EXPECT_TRUE(m_owner.ends.empty());
    EXPECT_EQ(m_handle.GetLayerPlayCount(0), 20);
    m_handle.Close(0);
    EXPECT_EQ(m_handle.GetMediaName(0), "");
}

TEST_F(MediaHandleFake, FailedReplaySeekReportsAtOnce)
{
    // S_OK counts as a failed seek here just as E_FAIL does. The control's usual answer to a seek
    // is S_FALSE, and only after that does Play follow.
    for (HRESULT answer : {S_OK, E_FAIL}) {
        m_control->seekAnswer = answer;
        // Set again in each round so that both answers meet a replay that is still due.
        m_handle.SetSlotEntry(0, 5);
        m_handle.OnEndOfClip(VARIANT_FALSE, 1, 0);
        EXPECT_EQ(m_control->Take(), (Calls{"Pause(0,0)", "PutPosition(0,0)"}));
    }
    DeliverQueuedEvents();
    EXPECT_EQ(m_owner.ends.size(), 2u);
}

TEST_F(MediaHandleFake, EndOfThePreviousMovieDoesNothing)
{
    // The second argument is 0 here and 1 in the other tests; with 0 the end is dropped before
    // even the pause.
    m_handle.OnEndOfClip(VARIANT_FALSE, 0, 0);
    EXPECT_TRUE(m_control->Take().empty());
    // A slot the control does not have is ignored too.
    m_handle.OnEndOfClip(VARIANT_FALSE, 1, 7);
    DeliverQueuedEvents();
    EXPECT_TRUE(m_owner.ends.empty());
    EXPECT_EQ(m_handle.GetLayerPlayCount(0), 0);
}

TEST_F(MediaHandleFake, DvdEndIsReportedOnceAndLoopsThroughItsBookmark)
{
    ASSERT_TRUE(m_handle.LoadSource("/dev/sr0/VIDEO_TS/MOVIE", nullptr, 1, &m_owner));
    // The bookmark text is hexadecimal, two digits a byte: 00ab10 stands for the three bytes 00,
    // ab and 10.
    m_handle.SetPlaySpan(1, 0, 0, "00ab10");
    m_handle.SetSlotEntry(1, 2);
    m_control->Take();
    m_handle.OnEndOfClip(VARIANT_FALSE, 1, 1);
    EXPECT_EQ(m_control->Take(), (Calls{"Pause(1,0)", "GoToBookmark(1)", "Play(1,0)"}));
    ASSERT_EQ(m_control->bookmarkBytes.size(), 1u);
    // The length is given because the first byte is zero and would otherwise end the string at
    // once.
    EXPECT_EQ(m_control->bookmarkBytes[0], std::string("\x00\xab\x10", 3));
    // The control gets the bookmark as a file, so the handle writes the bytes to a temporary one
    // and removes it after the call.
    const wxFileName written(m_control->bookmarkFiles[0]);
    EXPECT_TRUE(written.GetFullName().StartsWith("CVO"));
    EXPECT_FALSE(written.FileExists()); // deleted after use

    // The first end used up the replay that a loop count of 2 allows. Of these two ends only one
    // is reported, unlike the clip file above, where a further end is reported again.
    m_handle.OnEndOfClip(VARIANT_FALSE, 1, 1);
    m_handle.OnEndOfClip(VARIANT_FALSE, 1, 1);
    DeliverQueuedEvents();
    ASSERT_EQ(m_owner.ends.size(), 1u);
    EXPECT_EQ(m_owner.ends[0].slot, 1);

    // A failing bookmark falls back to the play-from point.
    m_control->bookmarkAnswer = E_FAIL;
    ASSERT_TRUE(m_handle.LoadSource("E:\\VIDEO_TS\\MOVIE", nullptr, 1, &m_owner));
    // 00 is a valid one-byte bookmark, so the control is asked and refuses; only then does the
    // seek to 250 follow.
    m_handle.SetPlaySpan(1, 250, 0, "00");
    m_handle.SetSlotEntry(1, -1);
    m_control->Take();
    m_handle.OnEndOfClip(VARIANT_FALSE, 1, 1);
    EXPECT_EQ(m_control->Take(), (Calls{"Pause(1,0)", "GoToBookmark(1)", "PutPosition(1,250)", "Play(1,0)"}));
}

// One drive, /dev/sr1, with the disc MOVIE.
class OneDiscDrive final : public IDvdDriveSystem {
public:
    std::vector<wxString> ListOpticalDrives() override { return {"/dev/sr1"}; }
    bool HasVideoDvd(const wxString&) override { return true; }
    bool ReadLabel(const wxString&, wxString& label) override
    {
        label = "MOVIE";
        return true;
    }
    // There is no mount point, so the expected path begins with the device itself.
    wxString MountPoint(const wxString&) override { return {}; }
};

TEST_F(MediaHandleFake, WindowsDiscPathIsLoadedFromTheDriveHoldingTheDisc)
{
    OneDiscDrive drives;
    SetDvdDriveSystem(&drives);
    ASSERT_TRUE(m_handle.LoadSource("E:\\VIDEO_TS\\MOVIE", nullptr, 0, &m_owner));
    // The drive object is local to this test, so the pointer to it must be withdrawn before it
    // goes out of scope.
    SetDvdDriveSystem(nullptr);
    EXPECT_EQ(m_control->Take(), (Calls{"PreLoadSource(0,/dev/sr1/VIDEO_TS/MOVIE)"}));
    // The name stays as the caller gave it; only the control sees the path on the drive.
    EXPECT_EQ(m_handle.GetMediaName(0), "E:\\VIDEO_TS\\MOVIE");
}

TEST_F(MediaHandleFake, DestroyedOwnerGetsNothing)
{
    auto owner = std::make_unique<RecordingOwner>();
    ASSERT_TRUE(m_handle.LoadSource("/media/clip.webm", nullptr, 0, owner.get()));
    m_handle.OnEndOfClip(VARIANT_FALSE, 1, 0);
    // The event is already queued at this point, so this covers an owner that goes away between
    // posting and delivery.
    owner.reset();
    DeliverQueuedEvents(); // must not touch the destroyed owner
    EXPECT_TRUE(m_owner.ends.empty());

    // A load without an owner reports to nobody.
    ASSERT_TRUE(m_handle.LoadSource("/media/clip.webm", nullptr, 0, nullptr));
    m_handle.OnEndOfClip(VARIANT_FALSE, 1, 0);
    DeliverQueuedEvents();
    EXPECT_TRUE(m_owner.ends.empty());
}

TEST_F(MediaHandleFake, LoadKeepsNameResetsCountersAndPlacesOnlyAGivenPicture)
{
    // Gives slot 0 a play count of 1 and a mute, so that the next load has something to reset.
    m_handle.SetSlotEntry(0, -1);
    m_handle.OnEndOfClip(VARIANT_FALSE, 1, 0);
    m_handle.SetMute(0, true);
    m_control->Take();
    const RECT rect{10, 20, 330, 260};
    ASSERT_TRUE(m_handle.LoadSource("/media/next.webm", &rect, 0, &m_owner));
    EXPECT_EQ(m_control->Take(), (Calls{"PreLoadSource(0,/media/next.webm)", "SetPicturePosition(0,10,20,330,260)"}));
    EXPECT_EQ(m_handle.GetMediaName(0), "/media/next.webm");
    EXPECT_EQ(m_handle.GetLayerPlayCount(0), 0);
    EXPECT_FALSE(m_handle.IsMuted(0));
    // Left and right are both 5, so the width is 0 and no position is sent.
    const RECT empty{5, 5, 5, 50};
    ASSERT_TRUE(m_handle.LoadSource("/media/other.webm", &empty, 1, &m_owner));
    EXPECT_EQ(m_control->Take(), (Calls{"PreLoadSource(1,/media/other.webm)"}));
    EXPECT_FALSE(m_handle.LoadSource("/media/missing.webm", nullptr, 0, &m_owner));
    // A failed load leaves the name of the earlier clip in place.
    EXPECT_EQ(m_handle.GetMediaName(0), "/media/next.webm");
    // The slots are 0 and 1, so 2 is refused.
    EXPECT_FALSE(m_handle.LoadSource("/media/clip.webm", nullptr, 2, &m_owner));
}

TEST_F(MediaHandleFake, ForwardsAndAnswersFromTheControl)
{
    EXPECT_TRUE(m_handle.IsVideoLoaded(0));
    EXPECT_TRUE(m_handle.IsSourceLoaded(0));
    EXPECT_FALSE(m_handle.IsAudioLoaded());
    EXPECT_FALSE(m_handle.IsSourceLoaded(1));
    EXPECT_EQ(m_handle.GetClipLength(0), 2000);
    m_control->fadeFinished = 0;
    EXPECT_TRUE(m_handle.IsFadeRunning());
    m_handle.Play(0, 100);
    EXPECT_EQ(m_handle.GetPlaybackState(0), 2);
    // The clip is still playing, but a failed state query must answer 0 and not the last known
    // state.
    m_control->stateAnswer = E_UNEXPECTED;
    EXPECT_EQ(m_handle.GetPlaybackState(0), 0);
    m_control->stateAnswer = S_OK;
    m_handle.RunTransition(1500, "/plugins/wipe.so", 3);
    m_handle.PlayDvdTitle(1, 2, 9, 40);
    m_handle.NewSource();
    EXPECT_EQ(m_control->Take(), (Calls{"Play(0,100)", "Run(1500,/plugins/wipe.so,3)", "PlayTitle(1,2,9,40)", "NewSource()"}));
    ASSERT_TRUE(m_handle.LoadAudioSource("/media/song.ogg", nullptr));
    EXPECT_TRUE(m_handle.IsAudioLoaded());
    // Sound has no slot argument; its name is found under slot 0.
    EXPECT_EQ(m_handle.GetMediaName(0), "/media/song.ogg");
}

TEST_F(MediaHandleFake, SeekKeepsThePausedStatePausedAndTheRunningStateRunning)
{
    m_handle.Pause(0, 0);
    m_control->Take();
    // The control's answer to the seek is passed on to the caller.
    EXPECT_EQ(m_handle.SeekInState(0, 700), S_FALSE);
    // A paused slot is paused again after the seek, with -1 as the time; a running one gets the
    // seek alone.
    EXPECT_EQ(m_control->Take(), (Calls{"PutPosition(0,700)", "Pause(0,-1)"}));
    m_handle.Play(0, 0);
    m_control->Take();
    m_handle.SeekInState(0, 900);
    EXPECT_EQ(m_control->Take(), (Calls{"PutPosition(0,900)"}));
    m_handle.SeekInState(1, 900); // nothing loaded there
    EXPECT_TRUE(m_control->Take().empty());
}

TEST_F(MediaHandleFake, PicturesGoAsBmpFilesPowerOfTwoWhenAsked)
{
    CDibPicture picture(300, 200);
    // Marks the last pixel, so that a cropped, flipped or scaled picture would be noticed in the
    // data sent.
    picture.Pixel(299, 199)[2] = 200;
    SetVideoRenderSettings(5, 1, false);
    const RECT rect{0, 0, 300, 200};
    // The last value is turned round: 30 goes out as 100 - 30 = 70. The colour 0x00FF00 appears in
    // the record as 65280.
    m_handle.SetPictureOnVideo(&picture, 0x00FF00, &rect, 2, 30);
    EXPECT_EQ(m_control->Take(), (Calls{"SetPictureOnVideo(300,200,1,65280,2,70)"}));
    EXPECT_EQ(GetVideoRenderFlags(), 0u);
    CDibPicture sent;
    ASSERT_TRUE(sent.LoadBmpFileImage(m_control->lastPicture.data(), m_control->lastPicture.size()));
    EXPECT_EQ(sent.GetWidth(), 300);
    EXPECT_EQ(sent.Pixel(299, 199)[2], 200);

    SetVideoRenderSettings(0, 0, true);
    m_handle.SetBitmap(1, 0, &picture, 128, true, 0xFF, &rect);
    EXPECT_EQ(m_control->Take(), (Calls{"SetBitmap(1,0,300,200,1,128,1,255)"}));
    ASSERT_TRUE(sent.LoadBmpFileImage(m_control->lastPicture.data(), m_control->lastPicture.size()));
    // 512 is the first power of two that holds the width of 300. The marked pixel keeps its
    // coordinates, so the picture is placed at the top left and not stretched.
    EXPECT_EQ(sent.GetWidth(), 512);
    EXPECT_EQ(sent.GetHeight(), 512);
    EXPECT_EQ(sent.Pixel(299, 199)[2], 200);
    EXPECT_EQ(m_control->lastPicture[28], 24); // bits per pixel

    // No picture, or one of a single pixel, removes the picture.
    const CDibPicture dot(1, 1);
    // Removal still passes the colour, 7, but the other values go out as 0.
    m_handle.SetPictureOnVideo(&dot, 7, &rect, 2, 30);
    m_handle.SetPictureOnVideo(nullptr, 7, &rect, 2, 30);
    EXPECT_EQ(m_control->Take(), (Calls{"SetPictureOnVideo(0,0,0,7,0,0)", "SetPictureOnVideo(0,0,0,7,0,0)"}));
    // These settings are shared by the whole program, so they are put back for the tests that
    // follow.
    SetVideoRenderSettings(0, 0, false);
}

TEST_F(MediaHandleFake, BookmarkTextsThatAreNotHexadecimalGoNowhere)
{
    // Refused are the empty text, odd numbers of digits and characters that are not hexadecimal;
    // the control is not called for them.
    for (const char* text : {"", "0", "00a", "zz", "0g"})
        EXPECT_FALSE(m_handle.GoToDvdBookmark(0, text)) << text;
    EXPECT_TRUE(m_control->Take().empty());
    EXPECT_TRUE(m_handle.GoToDvdBookmark(0, "ff00"));
    EXPECT_EQ(m_control->bookmarkBytes.back(), std::string("\xff\x00", 2));
}

TEST(MediaHandle, LegacyLayoutKinds)
{
    // The result depends on both values: kind 4 becomes 3 for cue type 3, 5 for cue type 2 and 0
    // for cue type 8, while kind 9 with cue type 2 stays 9.
    struct Case {
        int kind, cueType, expected;
    } cases[] = {
        {4, 3, 3}, {5, 3, 5}, {0, 3, 0}, {4, 8, 0}, {7, 8, 0}, {3, 2, 2}, {4, 2, 5},
        {6, 1, 5}, {5, 2, 4}, {7, 2, 3}, {0, 2, 0}, {2, 4, 2}, {9, 2, 9},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ConvertToLegacyLayoutKind(c.kind, c.cueType), c.expected) << c.kind << " " << c.cueType;
}

// A 2 x 2 picture written out by hand: 24 bits, bottom row first, rows padded to 8 bytes.
std::vector<uint8_t> HandMadeBmp()
{
    // The size of 70 is 14 + 40 bytes of headers and two rows of 8; the pixels start at 54. The
    // broken cases below change single bytes by their offset here.
    std::vector<uint8_t> b = {'B', 'M', 70, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0, // file header
                              40, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0, 1, 0, 24, 0, 0, 0, 0, 0, 16, 0, 0, 0,
                              0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    // Each pixel is stored as blue, green, red. Two pixels take 6 bytes, so 2 bytes of padding
    // follow in each row.
    const uint8_t pixels[] = {
        255, 0, 0, 0, 255, 0, 0, 0, // bottom row: blue, green
        0, 0, 255, 255, 255, 255, 0, 0, // top row: red, white
    };
    b.insert(b.end(), std::begin(pixels), std::end(pixels));
    return b;
}

TEST(DibPicture, ReadsAHandMadeBmpAndRefusesBrokenOnes)
{
    const std::vector<uint8_t> bmp = HandMadeBmp();
    CDibPicture picture;
    ASSERT_TRUE(picture.LoadBmpFileImage(bmp.data(), bmp.size()));
    ASSERT_EQ(picture.GetWidth(), 2);
    // Row 0 is the top row in memory although the file stores it last.
    EXPECT_EQ(picture.Pixel(0, 0)[2], 255); // red at the top left
    EXPECT_EQ(picture.Pixel(1, 0)[0], 255);
    EXPECT_EQ(picture.Pixel(0, 1)[0], 255); // blue at the bottom left
    EXPECT_EQ(picture.Pixel(1, 1)[1], 255);
    // The file has no fourth channel, so loading must fill it with 255.
    EXPECT_EQ(picture.Pixel(1, 1)[3], 255);

    // One byte at the given offset is replaced, and a keep other than 0 also cuts the data to that
    // size. The width of 65538 comes from setting its third byte to 1: 65536 + 2.
    struct Broken {
        const char* why;
        size_t at;
        uint8_t value;
        size_t keep;
    } broken[] = {
        {"short", 0, 'B', 60},        {"not BM", 0, 'X', 0},          {"4 bits", 28, 4, 0},
        {"RLE", 30, 1, 0},            {"pixels past end", 10, 200, 0}, {"header too large", 14, 200, 0},
        {"zero width", 18, 0, 0},     {"width 65538", 20, 1, 0},
    };
    for (const Broken& b : broken) {
        std::vector<uint8_t> bytes = bmp;
        bytes[b.at] = b.value;
        if (b.keep)
            bytes.resize(b.keep);
        // Starts as 3 x 3 to show that a refused file leaves the picture as it was.
        CDibPicture kept(3, 3);
        EXPECT_FALSE(kept.LoadBmpFileImage(bytes.data(), bytes.size())) << b.why;
        EXPECT_EQ(kept.GetWidth(), 3) << b.why;
    }
    // Round trip through our own writer, top-down read included.
    CDibPicture again;
    const std::vector<uint8_t> written = picture.ToBmpFileImage(24);
    ASSERT_TRUE(again.LoadBmpFileImage(written.data(), written.size()));
    // Eight bytes are two pixels of four bytes, which is the whole top row.
    EXPECT_EQ(std::vector<uint8_t>(again.Pixel(0, 0), again.Pixel(0, 0) + 8), std::vector<uint8_t>(picture.Pixel(0, 0), picture.Pixel(0, 0) + 8));
}

TEST(DibPicture, PowerOfTwoSquareHoldsTallPicturesWhole)
{
    // The side is the smallest power of two, at least 2, that holds the longer edge: 100 x 600
    // needs 1024 because 512 is too short, and 1024 stays as it is.
    struct Case {
        int w, h, side;
    } cases[] = {{1, 1, 2}, {2, 2, 2}, {3, 1, 4}, {300, 200, 512}, {100, 600, 1024}, {1024, 1024, 1024}};
    for (const Case& c : cases) {
        const CDibPicture square = CDibPicture(c.w, c.h).ToPowerOfTwoSquare();
        EXPECT_EQ(square.GetWidth(), c.side) << c.w << "x" << c.h;
        EXPECT_EQ(square.GetHeight(), c.side);
    }
}

} // namespace
