// Run under output/tests/xdummy-run.sh: a Flash cue made from a hand-made movie, fired to
// the output on the second display (1280x720 at 1920,0), plays there in the Flash player,
// and its still comes into the cache for the thumbnails. Skipped where the set-up has not
// fetched the player's files.
#include "output/ItemPicture.h"
#include "output/gui/FlashPlayerView.h"
#include "output/gui/FlashStill.h"
#include "output/gui/MonitorWnd.h"
#include "output/gui/OutputWindows.h"
#include "output/tests/multimonitor/SecondDisplayOutput.h"

#include "media/FlashCues.h"
#include "media/ThumbnailCache.h"
#include "model/ItemFactory.h"
#include "model/MediaItem.h"
#include "platform/MessageBox.h"
#include "testsupport/HandMadeSwf.h"
#include "testsupport/TestEnvironment.h"

#include <wx/app.h>
#include <wx/display.h>
#include <wx/frame.h>

#include <gdk/gdk.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <fstream>

namespace {

using Colour = std::array<uint8_t, 3>;
const Colour kColours[] = {{255, 0, 0}, {0, 200, 0}, {0, 0, 255}, {255, 255, 0}};

using testsupport::IterateUntil;

// Of the display's pixels, how many show each of the movie's colours; saved as a PNG
// where CANTIVO_SCREENSHOTS names a folder (for looking at by hand).
std::array<int, 4> ColourCounts(const wxRect& rect, const char* saveAs = nullptr)
{
    std::array<int, 4> counts{};
    GdkPixbuf* pixbuf = gdk_pixbuf_get_from_window(gdk_get_default_root_window(), rect.x, rect.y, rect.width,
                                                   rect.height);
    if (!pixbuf)
        return counts;
    const int stride = gdk_pixbuf_get_rowstride(pixbuf);
    const int channels = gdk_pixbuf_get_n_channels(pixbuf);
    const guchar* data = gdk_pixbuf_get_pixels(pixbuf);
    for (int y = 0; y < rect.height; y += 2)
        for (int x = 0; x < rect.width; x += 2) {
            const guchar* p = data + y * stride + x * channels;
            for (size_t i = 0; i < 4; ++i)
                if (std::abs(p[0] - kColours[i][0]) < 40 && std::abs(p[1] - kColours[i][1]) < 40 &&
                    std::abs(p[2] - kColours[i][2]) < 40)
                    ++counts[i];
        }
    if (const char* folder = getenv("CANTIVO_SCREENSHOTS"); folder && saveAs) {
        const std::string path = std::string(folder) + "/" + saveAs;
        gdk_pixbuf_save(pixbuf, path.c_str(), "png", nullptr, nullptr);
    }
    g_object_unref(pixbuf);
    return counts;
}

int Dominant(const std::array<int, 4>& counts, int least)
{
    int best = -1;
    for (int i = 0; i < 4; ++i)
        if (counts[size_t(i)] >= least && (best < 0 || counts[size_t(i)] > counts[size_t(best)]))
            best = i;
    return best;
}

class FlashOnOutput : public testing::Test {
protected:
    void SetUp() override
    {
        if (wxDisplay::GetCount() < 2)
            GTEST_SKIP() << "run under output/tests/xdummy-run.sh";
        if (!CFlashPlayerView::IsAvailable())
            GTEST_SKIP() << "the Flash player's files are not in the build (scripts/install-deps.sh)";
        m_folder = testsupport::MakeTempDir("flashonoutput");
        m_path = m_folder + "/colours.swf";
        SetThumbnailRootFolder(wxString::FromUTF8(m_folder + "/thumbnails"));
        // Eight frames at four a second: red, green, blue, yellow, twice.
        std::vector<Colour> frames;
        for (int i = 0; i < 8; ++i)
            frames.push_back(kColours[i % 4]);
        std::ofstream(m_path, std::ios::binary) << testsupport::HandMadeSwf(320, 240, 4, frames);
        MessageBoxTestMode::Enable(true);

        ASSERT_NE(testsupport::ShowOutputOnSecondDisplay(), nullptr);
        m_monitor = TheOutputWindows().GetMonitorWindow();
    }
    void TearDown() override
    {
        SetFlashStillMaker(nullptr);
        SetThumbnailRootFolder(wxString());
        if (m_monitor)
            m_monitor->ShowItem(nullptr, FIRE_SOURCE_CLEAR, nullptr, 0, 0, 0);
        TheOutputWindows().DestroyWindows();
        TheMonitorConfig().SetHooks({});
    }

    static inline const wxRect kDisplay = testsupport::kSecondDisplay;
    std::string m_folder;
    std::string m_path;
    CMonitorWnd* m_monitor = nullptr;
};

TEST_F(FlashOnOutput, AFiredFlashCuePlaysOnTheSecondDisplayAndGivesItsStill)
{
    std::unique_ptr<CMainItem> cue = CreateEmptyItemOfType(CueTypeAnimation, wxString::FromUTF8(m_path), 31);
    ASSERT_TRUE(cue);
    auto* media = static_cast<CMediaItem*>(cue.get());
    media->Foreground.TransNumber1 = 0;
    EXPECT_EQ(media->Foreground.Duration, 8) << "the cue's length is the movie's frames";

    const auto fired = std::chrono::steady_clock::now();
    m_monitor->ShowItem(cue.get(), FIRE_SOURCE_CUE_MANAGER, nullptr, 0, 0, 0);
    // A quarter of the display in one of the movie's colours: the movie shows.
    const int least = kDisplay.width * kDisplay.height / 4 / 4;
    int first = -1;
    ASSERT_TRUE(IterateUntil([&] { return (first = Dominant(ColourCounts(kDisplay), least)) >= 0; }, 120000))
        << "the movie never showed on the output";
    std::printf("the movie showed after %lld ms\n",
                (long long)std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - fired)
                    .count());
    ColourCounts(kDisplay, "flash-output-1.png");
    // Its frames move on.
    int next = -1;
    EXPECT_TRUE(IterateUntil([&] {
        next = Dominant(ColourCounts(kDisplay), least);
        return next >= 0 && next != first;
    }, 5000)) << "the output keeps one frame";
    ColourCounts(kDisplay, "flash-output-2.png");
    EXPECT_TRUE(MessageBoxTestMode::Shown().empty());

    // The thumbnail: the placeholder at first, the player's still once it is in the cache.
    SetFlashStillMaker([](const wxString& path, int frame, int kind) { return RequestFlashStill(path, frame, kind, {}); });
    CRgbaPicture still;
    EXPECT_EQ(RenderFlashStill(still, media->Foreground, false), 8);
    const wxString key = FlashThumbnailKey(media->Foreground.PiconMark, media->Foreground.LayoutType2);
    ASSERT_TRUE(IterateUntil([&] { return ThumbnailFileExists(media->Foreground.Path, key); }, 120000));
    CRgbaPicture drawn;
    EXPECT_EQ(RenderFlashStill(drawn, media->Foreground, false), 8);
    ASSERT_TRUE(drawn.IsOk());
    const uint8_t* middle = drawn.Pixel(drawn.GetWidth() / 2, drawn.GetHeight() / 2);
    std::printf("still of frame %d: %d,%d,%d\n", media->Foreground.PiconMark, middle[0], middle[1], middle[2]);
    // The movie's first frame, red, stretched over the still.
    EXPECT_TRUE(middle[0] > 200 && middle[1] < 40 && middle[2] < 40);
}

} // namespace
