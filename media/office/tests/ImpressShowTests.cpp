#include "media/office/ImpressShow.h"

#include <gtest/gtest.h>

namespace {

// The helper's replies as the program reads them: where the show stands, and for an
// open its window and whether it loops; anything else is no state.
TEST(ImpressShowReplies, StatesAreReadFromTheHelpersReplies)
{
    struct Case {
        const char* reply;
        bool opened;
        bool ok;
        ImpressShowState state;
        unsigned long window;
        bool loop;
    };
    const Case cases[] = {
        {"reply ok 1 0 1 3", false, true, {1, 0, 1, 3}, 0, false},
        {"reply ok 3 0 0 3", false, true, {3, 0, 0, 3}, 0, false},
        {"reply ok 2 1 2 6 4194313 1", true, true, {2, 1, 2, 6}, 4194313, true},
        {"reply ok 2 1 2 6", true, false, {}, 0, false},   // an open's reply needs its window
        {"reply error no%20show%20runs", false, false, {}, 0, false},
        {"event slide 2 3", false, false, {}, 0, false},
        {"reply ok 1 x", false, false, {}, 0, false},
    };
    for (const Case& c : cases) {
        ImpressShowState state;
        unsigned long window = 0;
        bool loop = false;
        const bool ok = c.opened ? ParseImpressShowState(c.reply, state, &window, &loop)
                                 : ParseImpressShowState(c.reply, state);
        EXPECT_EQ(ok, c.ok) << c.reply;
        if (!ok)
            continue;
        EXPECT_EQ(state.slide, c.state.slide) << c.reply;
        EXPECT_EQ(state.clicks, c.state.clicks) << c.reply;
        EXPECT_EQ(state.clickCount, c.state.clickCount) << c.reply;
        EXPECT_EQ(state.count, c.state.count) << c.reply;
        EXPECT_EQ(window, c.window) << c.reply;
        EXPECT_EQ(loop, c.loop) << c.reply;
    }
    EXPECT_EQ(DecodeImpressShowText("could%20not%20open%20%22a%C3%B1o.pptx%22"), wxString::FromUTF8("could not open \"año.pptx\""));
    EXPECT_EQ(DecodeImpressShowText("100%"), "100%");
}

} // namespace
