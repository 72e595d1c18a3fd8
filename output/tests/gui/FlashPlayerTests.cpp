// The Flash container with the player (skipped where the set-up has not fetched the
// player's files): a hand-made movie of coloured frames, its frame count, play, stop,
// looping, sound off, what the output shows, and stills drawn into the cache.
#include "media/FlashCues.h"
#include "media/ThumbnailCache.h"
#include "output/MotionManager.h"
#include "output/gui/FlashPlayerView.h"
#include "output/gui/FlashStill.h"
#include "output/gui/FlashWnd.h"
#include "platform/gui/WebView.h"
#include "testsupport/EventPump.h"
#include "testsupport/HandMadeSwf.h"
#include "testsupport/TestEnvironment.h"

#include <gtest/gtest.h>

#include <wx/frame.h>

#include <filesystem>
#include <fstream>

// Named: the unity build puts this file beside others with colours of their own.
namespace flashplayertests {
namespace {

using Colour = std::array<uint8_t, 3>;
constexpr Colour kRed{255, 0, 0}, kGreen{0, 255, 0}, kBlue{0, 0, 255}, kYellow{255, 255, 0};

// The player's first start compiles its WebAssembly: seconds on a busy machine.
constexpr int kLoadMs = 90000;

bool Near(const uint8_t* p, const Colour& c, int tolerance = 40)
{
    return std::abs(p[0] - c[0]) <= tolerance && std::abs(p[1] - c[1]) <= tolerance &&
           std::abs(p[2] - c[2]) <= tolerance;
}

class FlashPlayer : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!CFlashPlayerView::IsAvailable())
            GTEST_SKIP() << "the Flash player's files are not in the build (scripts/install-deps.sh)";
        const std::filesystem::path root = testsupport::MakeTempDir("flashplayer");
        m_movie = wxString::FromUTF8((root / "colours.swf").string());
        SetThumbnailRootFolder(wxString::FromUTF8((root / "thumbnails").string()));
        // Four frames at four a second: red, green, blue, yellow.
        std::ofstream(root / "colours.swf", std::ios::binary)
            << testsupport::HandMadeSwf(160, 120, 4, {kRed, kGreen, kBlue, kYellow});
        m_frame = new wxFrame(nullptr, wxID_ANY, "flash", wxPoint(0, 0), wxSize(320, 240), wxBORDER_NONE);
        m_frame->Show();
        YieldRounds(5);
    }
    void TearDown() override
    {
        SetThumbnailRootFolder(wxString());
        if (m_frame)
            m_frame->Destroy();
        YieldRounds(5);
    }

    CRgbaPicture Still(CFlashPlayerView& player)
    {
        CRgbaPicture got;
        bool done = false;
        player.RequestStill(64, 48, [&](const CRgbaPicture& picture) {
            got = picture;
            done = true;
        });
        PumpUntil([&] { return done; }, 10000);
        return got;
    }

    wxString m_movie;
    wxFrame* m_frame = nullptr;
};

TEST_F(FlashPlayer, PlaysStopsLoopsAndMutesAMovie)
{
    auto* flash = new CFlashWnd();
    ASSERT_TRUE(flash->CreateContainer(m_frame, wxRect(0, 0, 320, 240), m_movie, 2));
    CFlashPlayerView* player = flash->GetPlayer();
    ASSERT_NE(player, nullptr);
    // The header tells the frames before the player has the movie in.
    EXPECT_EQ(flash->Send(WM_FLASH_FRAME_COUNT, 0, 0), 4);
    const wxLongLong start = wxGetLocalTimeMillis();
    ASSERT_TRUE(PumpUntil([&] { return player->IsLoaded() || player->Failed(); }, kLoadMs));
    ASSERT_FALSE(player->Failed());
    std::printf("player loaded the movie in %lld ms\n", (wxGetLocalTimeMillis() - start).GetValue());
    EXPECT_EQ(flash->Send(WM_FLASH_FRAME_COUNT, 0, 0), 4);
    EXPECT_DOUBLE_EQ(player->GetFrameRate(), 4.0);
    EXPECT_EQ(flash->Send(WM_PLAYER_STATE, 0, 0), 0) << "a movie opens stopped";

    // Stopped on its first frame, stretched over the container.
    CRgbaPicture first = Still(*player);
    ASSERT_TRUE(first.IsOk());
    EXPECT_TRUE(Near(first.Pixel(32, 24), kRed));
    EXPECT_TRUE(Near(first.Pixel(2, 2), kRed)) << "stretched: no border";
    // (What the screen shows is checked on the two-display server: the virtual framebuffer
    // gets no picture from the engine's page.)

    // Plays, then stops where it is.
    EXPECT_EQ(flash->Send(WM_PLAYER_PLAY, 0, 0), 1);
    ASSERT_TRUE(PumpUntil([&] { return flash->Send(WM_FLASH_CURRENT_FRAME, 0, 0) >= 1; }, 5000));
    EXPECT_EQ(flash->Send(WM_PLAYER_STATE, 0, 0), 1);
    flash->Send(WM_PLAYER_PAUSE_STOP, 0, 0);
    PumpUntil([&] { return !player->IsPlaying(); }, 2000);
    EXPECT_EQ(flash->Send(WM_PLAYER_STATE, 0, 0), 0);
    const intptr_t stoppedAt = flash->Send(WM_FLASH_CURRENT_FRAME, 0, 0);
    const CRgbaPicture stopped = Still(*player);
    PumpEvents(800);
    EXPECT_EQ(flash->Send(WM_FLASH_CURRENT_FRAME, 0, 0), stoppedAt);
    const CRgbaPicture later = Still(*player);
    ASSERT_TRUE(stopped.IsOk() && later.IsOk());
    // (That the picture moves on is seen on the two-display server: the engine does not
    // draw a new frame of a page the virtual framebuffer does not show.)
    EXPECT_TRUE(Near(later.Pixel(32, 24), {stopped.Pixel(32, 24)[0], stopped.Pixel(32, 24)[1], stopped.Pixel(32, 24)[2]}, 8))
        << "a stopped movie stays on its frame";

    // Without looping it plays to its last frame and stays there.
    flash->Send(WM_FLASH_LOOP, 0, 0);
    flash->Send(WM_PLAYER_PLAY, 0, 0);
    ASSERT_TRUE(PumpUntil([&] { return !player->IsPlaying() && player->GetCurrentFrame() == 3; }, 5000));
    const CRgbaPicture atEnd = Still(*player);
    PumpEvents(600);
    EXPECT_FALSE(player->IsPlaying());
    EXPECT_EQ(player->GetCurrentFrame(), 3);
    const CRgbaPicture stillAtEnd = Still(*player);
    ASSERT_TRUE(atEnd.IsOk() && stillAtEnd.IsOk());
    EXPECT_TRUE(Near(stillAtEnd.Pixel(32, 24), {atEnd.Pixel(32, 24)[0], atEnd.Pixel(32, 24)[1], atEnd.Pixel(32, 24)[2]}, 8))
        << "it stays where it stopped";

    // Looping, it goes round from the last frame to the first.
    flash->Send(WM_FLASH_LOOP, 1, 0);
    flash->Send(WM_PLAYER_PLAY, 0, 0);
    ASSERT_TRUE(PumpUntil([&] { return player->IsLoaded() && player->IsPlaying(); }, kLoadMs));
    int highest = 0;
    bool wrapped = false;
    PumpUntil([&] {
        const int now = player->GetCurrentFrame();
        wrapped = wrapped || now < highest;
        highest = std::max(highest, now);
        return wrapped;
    }, 5000);
    EXPECT_TRUE(wrapped);
    EXPECT_TRUE(player->IsPlaying());

    // Sound off and on again.
    CWebView* web = player->GetWebView();
    wxString volume;
    flash->SetMuted(true);
    PumpEvents(200);
    ASSERT_TRUE(web->RunScript("String(cv.player.volume)", &volume));
    EXPECT_EQ(volume, "0");
    flash->SetMuted(false);
    PumpEvents(200);
    ASSERT_TRUE(web->RunScript("String(cv.player.volume)", &volume));
    EXPECT_EQ(volume, "1");

    flash->Send(WM_PLAYER_CLOSE, 0, 0);
    YieldRounds(5);
}

TEST_F(FlashPlayer, AFrameRangeEndsAndReportsIt)
{
    auto* flash = new CFlashWnd();
    ASSERT_TRUE(flash->CreateContainer(m_frame, wxRect(0, 0, 320, 240), m_movie, 0));
    int ended = 0;
    m_frame->Bind(EVT_MEDIA_CLIP_ENDED, [&](CClipEndedEvent&) { ++ended; });
    // The whole movie once, as the output plays a cue.
    flash->Send(WM_FLASH_PLAY_RANGE, (4 << 16) | 0, 1);
    // Not over while the player opens the movie.
    flash->OnRangeTimer();
    EXPECT_EQ(ended, 0);
    ASSERT_TRUE(PumpUntil([&] { return ended == 1; }, kLoadMs));
    EXPECT_FALSE(flash->GetPlayer()->IsPlaying());
    EXPECT_EQ(flash->GetPlayer()->GetCurrentFrame(), 3);
    flash->Send(WM_PLAYER_CLOSE, 0, 0);
}

// The still maker opens a movie without sound and keeps what the player shows in the
// cache, under the key of the frame asked for.
TEST_F(FlashPlayer, StillsAreDrawnIntoTheCache)
{
    bool drawn = false;
    ASSERT_TRUE(RequestFlashStill(m_movie, 2, 0, [&] { drawn = true; }));
    ASSERT_TRUE(PumpUntil([&] { return drawn; }, kLoadMs));
    CRgbaPicture still;
    ASSERT_TRUE(LoadThumbnailImage(m_movie, FlashThumbnailKey(2, 0), still));
    EXPECT_EQ(still.GetWidth(), kFlashStillWidth);
    EXPECT_EQ(still.GetHeight(), kFlashStillHeight);
    // The first frame (red), fitted: the 4:3 stage fills the 4:3 still.
    EXPECT_TRUE(Near(still.Pixel(kFlashStillWidth / 2, kFlashStillHeight / 2), kRed));
    EXPECT_TRUE(Near(still.Pixel(4, 4), kRed));
    CThumbInfo info;
    ASSERT_TRUE(LoadThumbnailInfo(info, m_movie));
    EXPECT_EQ(info.m_nPageCount, 4);
    // Asked again, it is not drawn again.
    bool again = false;
    EXPECT_TRUE(RequestFlashStill(m_movie, 2, 0, [&] { again = true; }));
    PumpEvents(300);
    EXPECT_FALSE(again);
}

// Without the player's files the container is the placeholder, as before.
TEST(FlashPlayerMissing, TheContainerShowsThePlaceholder)
{
    const std::filesystem::path root = testsupport::MakeTempDir("noflashplayer");
    SetFlashPlayerFolder(wxString::FromUTF8(root.string()));
    const wxString movie = wxString::FromUTF8((root / "colours.swf").string());
    std::ofstream(root / "colours.swf", std::ios::binary) << testsupport::HandMadeSwf(160, 120, 4, {kRed, kGreen});
    EXPECT_FALSE(CFlashPlayerView::IsAvailable());
    auto* frame = new wxFrame(nullptr, wxID_ANY, "flash", wxPoint(0, 0), wxSize(200, 150));
    frame->Show();
    auto* flash = new CFlashWnd();
    ASSERT_TRUE(flash->CreateContainer(frame, wxRect(0, 0, 200, 150), movie, 0));
    EXPECT_EQ(flash->GetPlayer(), nullptr);
    EXPECT_EQ(flash->Send(WM_FLASH_FRAME_COUNT, 0, 0), 0);
    EXPECT_FALSE(RequestFlashStill(movie, 1, 0, [] {}));
    SetFlashPlayerFolder(wxString());
    frame->Destroy();
    YieldRounds(3);
}

} // namespace
} // namespace flashplayertests
