#include "media/office/ImpressShow.h"

#include "platform/ChildProcess.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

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

// How the show's helper has the office draw the transition into a slide: a fade
// without OpenGL (drawn alike, and begun at once instead of after a second of OpenGL
// set-up on a software renderer), the transitions only OpenGL draws with it, and the
// others left as they are.
TEST(ImpressShowHelper, FadesAreDrawnWithoutOpenGL)
{
    if (::access("/usr/bin/python3", X_OK) != 0)
        GTEST_SKIP() << "no /usr/bin/python3";
    struct Case {
        int type, subtype;
        unsigned colour;
        const char* drawn;   // the helper's answer: OpenGL wanted or not, or no matter
    };
    const Case cases[] = {
        {37, 101, 0, "False"},          // fade smoothly
        {37, 104, 0x000000, "False"},   // fade through black
        {37, 104, 0xffffff, "False"},   // fade through white
        {37, 104, 0x336699, "True"},    // through another colour: OpenGL keeps its own look
        {21, 13, 0, "True"},            // a shape wipe that OpenGL draws (vortex)
        {21, 31, 0, "True"},
        {12, 26, 0, "True"},            // iris diamond
        {43, 114, 0, "True"},           // newsflash
        {1, 1, 0, "None"},              // a bar wipe: drawn the same way either way
        {0, 0, 0, "None"},              // no transition
    };
    const std::string helper = std::string(OFFICE_TEST_DATA) + "/../../impress-show.py";
    std::vector<std::string> args = {
        "/usr/bin/python3", "-c",
        "import importlib.util, sys\n"
        "spec = importlib.util.spec_from_file_location('show', sys.argv[1])\n"
        "show = importlib.util.module_from_spec(spec)\n"
        "spec.loader.exec_module(show)\n"
        "class Page: pass\n"
        "values = [int(v) for v in sys.argv[2:]]\n"
        "for i in range(0, len(values), 3):\n"
        "    page = Page()\n"
        "    page.TransitionType, page.TransitionSubtype, page.TransitionFadeColor = values[i:i + 3]\n"
        "    print(show.transition_opengl(page))\n",
        helper};
    for (const Case& c : cases) {
        args.push_back(std::to_string(c.type));
        args.push_back(std::to_string(c.subtype));
        args.push_back(std::to_string(c.colour));
    }
    std::string output;
    ASSERT_TRUE(RunChildProcessForOutput(args, 30000, output)) << output;
    std::istringstream lines(output);
    for (const Case& c : cases) {
        std::string line;
        ASSERT_TRUE(std::getline(lines, line));
        EXPECT_EQ(line, c.drawn) << c.type << " " << c.subtype << " " << c.colour;
    }
}

} // namespace
