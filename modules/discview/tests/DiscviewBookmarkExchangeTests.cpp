// A bookmark the preview saves brings the video control module's DVD source to the same
// place, and one the video control saves brings the preview there.
#include "modules/discview/Player.h"
#include "modules/discview/tests/DiscviewTestSupport.h"
#include "modules/stagevid/DvdSubgraph.h"
#include "modules/stagevid/MultigraphSession.h"
#include "modules/stagevid/VideoMixer.h"

#include <wx/filefn.h>

namespace {

using namespace std::chrono_literals;

TEST(DiscviewBookmarks, ThePreviewAndTheVideoControlReadEachOthersBookmarks)
{
    const std::string disc = discviewtest::DiscFolder();
    ASSERT_FALSE(disc.empty());
    setenv("CANTIVO_AUDIO_SINK", "fakesink", 1);
    discviewtest::RecordingHost host;
    CPlayer player;
    player.SetVideoWindow(&host);
    player.SetEventSink([&](LONG param, LONG code) { host.OnDvdNotify(param, code); });
    std::thread listener; // the engine's events are drained here as the component does
    std::atomic<bool> quit{false};
    listener = std::thread([&] {
        while (!quit) {
            player.HandleGraphEvents();
            std::this_thread::sleep_for(5ms);
        }
    });
    player.RenderDvd(wxString::FromUTF8(disc));
    ASSERT_EQ(player.State(), 2);
    ASSERT_EQ(player.PlayChapterInTitle(1, 3), S_OK);
    ASSERT_TRUE(host.WaitForNotice(EC_DVD_CHAPTER_START, 3));
    wxString saved;
    ASSERT_EQ(player.SaveBookmark(saved), S_OK);

    // The video control module plays the disc from the preview's bookmark.
    CHeadlessRenderTarget target{720, 576};
    CMultigraphSession session{&target};
    ASSERT_EQ(session.Initialize(nullptr, 0), S_OK);
    DWORD id = 0;
    ASSERT_EQ(session.AddSource(wxString::FromUTF8(disc), &id), S_OK);
    auto* source = dynamic_cast<CDvdSubgraph*>(session.Find(id));
    ASSERT_NE(source, nullptr);
    ASSERT_TRUE(source->LoadDVDBookmark(saved));
    CDvdBookmarkState state;
    ASSERT_TRUE(source->SaveState(state));
    EXPECT_EQ(state.title, 1u);
    EXPECT_GE(state.timeMs, 3000u); // the third chapter starts near 4 s
    EXPECT_LE(state.timeMs, 6000u);

    // And back: the video control's bookmark of title 2 moves the preview there.
    ASSERT_EQ(source->PlayDVDTitle(2, 0, -1), S_OK);
    ASSERT_TRUE(source->SaveState(state));
    wxString theirs;
    ASSERT_EQ(CreateDvdBookmarkTempFile(state, theirs), S_OK);
    const size_t before = host.Count();
    EXPECT_TRUE(player.RestoreBookmark(theirs));
    EXPECT_TRUE(host.WaitForNotice(EC_DVD_TITLE_CHANGE, 2, before));
    EXPECT_TRUE(host.WaitForColour('b'));
    quit = true;
    listener.join();
    player.SetEventSink(nullptr);
    player.Close();
    wxRemoveFile(saved);
    wxRemoveFile(theirs);
}

} // namespace
