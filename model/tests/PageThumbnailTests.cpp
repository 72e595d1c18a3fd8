// Page rows of the script view ask their cue for the slide's thumbnail.
#include "model/MediaItem.h"
#include "model/PageItem.h"

#include <gtest/gtest.h>

namespace {

// One call to the thumbnail provider, stored so that its arguments can be checked after it
// returned.
struct Request {
    CMediaItem* cue;
    wxWindow* window;
    int width, height, slide;
    bool synchronous, force;
};

} // namespace

TEST(PageThumbnail, AsksTheCueForItsSlide)
{
    CMediaItem cue(CueTypeImage);
    CPageItem page(&cue, 2);
    EXPECT_EQ(page.GetThumbnail(nullptr, 240, 180, false), nullptr);   // no picture cache yet

    std::vector<Request> requests;
    // Neither this pointer nor the window below is dereferenced in the test; they are compared by
    // address.
    const auto* picture = reinterpret_cast<const wxBitmap*>(&requests);   // any distinct address
    // The provider outlives this call and holds references to the locals, so it is cleared before
    // the test ends.
    SetVerseThumbnailProvider([&](CMediaItem& owner, wxWindow* window, int width, int height, int slide,
                                  bool synchronous, bool force) {
        requests.push_back({&owner, window, width, height, slide, synchronous, force});
        return picture;
    });
    auto* window = reinterpret_cast<wxWindow*>(&cue);
    EXPECT_EQ(page.GetThumbnail(window, 240, 180, true), picture);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].cue, &cue);
    EXPECT_EQ(requests[0].window, window);
    EXPECT_EQ(requests[0].width, 240);
    EXPECT_EQ(requests[0].height, 180);
    // The slide number arrives as given to the page, not shifted by one.
    EXPECT_EQ(requests[0].slide, 2);
    EXPECT_TRUE(requests[0].synchronous);
    EXPECT_FALSE(requests[0].force);

    CPageItem orphan(nullptr, 0);
    EXPECT_EQ(orphan.GetThumbnail(window, 240, 180, false), nullptr);
    SetVerseThumbnailProvider(nullptr);
    EXPECT_EQ(page.GetThumbnail(window, 240, 180, false), nullptr);
    // Still the one request from above: a page without a cue and a cleared provider both gave null
    // without asking.
    EXPECT_EQ(requests.size(), 1u);
}
