#include "output/gui/TransitionThread.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/dcclient.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/panel.h>
#include <wx/utils.h>

#include <vector>

namespace {

// An output window that paints the transition's frames as the live output does and
// keeps the first red value of each new frame it put on the screen.
struct OutputWindow {
    OutputWindow()
        : frame(new wxFrame(nullptr, wxID_ANY, "output", wxPoint(40, 40), wxSize(200, 100))),
          panel(new wxPanel(frame, wxID_ANY, wxPoint(0, 0), wxSize(200, 100))), transition(panel, drawing)
    {
        panel->Bind(wxEVT_PAINT, [this](wxPaintEvent&) {
            wxPaintDC dc(panel);
            CRgbaPicture f;
            uint64_t sequence = 0;
            if (!transition.TakeFrame(f, &sequence))
                return;
            wxImage image(f.GetWidth(), f.GetHeight());
            for (int y = 0; y < f.GetHeight(); ++y)
                for (int x = 0; x < f.GetWidth(); ++x)
                    image.SetRGB(x, y, f.Pixel(x, y)[0], f.Pixel(x, y)[1], f.Pixel(x, y)[2]);
            dc.DrawBitmap(wxBitmap(image), 0, 0);
            if (sequence != last) {
                reds.push_back(f.Pixel(100, 50)[0]);
                last = sequence;
            }
            transition.Presented();
        });
        frame->Show();
        Pump(20);
    }
    ~OutputWindow()
    {
        transition.Stop();
        frame->Destroy();
        Pump(5);
    }
    static void Pump(int rounds)
    {
        for (int i = 0; i < rounds; ++i) {
            wxTheApp->Yield(true);
            wxMilliSleep(5);
        }
    }
    // Pumps until the transition thread has ended and its last frame was painted.
    bool RunToEnd()
    {
        for (int i = 0; i < 1000; ++i) {
            Pump(1);
            CGDIThread* t = transition.GetThread();
            if (t && t->HasEnded()) {
                Pump(10);
                return true;
            }
        }
        return false;
    }

    std::mutex drawing, pictureLock;
    wxFrame* frame;
    wxPanel* panel;
    CWindowTransition transition;
    std::vector<int> reds;
    uint64_t last = 0;
};

CRgbaPicture Level(uint8_t red)
{
    return CRgbaPicture(200, 100, red, 20, 20);
}

} // namespace

TEST(TransitionWindow, EveryDissolveFrameReachesTheWindow)
{
    OutputWindow out;
    const CRgbaPicture from = Level(30), to = Level(210);
    out.transition.Start(to, from, out.pictureLock, {0, 0, 200, 100}, 100000, 33, 0);
    ASSERT_TRUE(out.RunToEnd());
    // The old picture is on the screen already: the first frame to reach it is a blend.
    EXPECT_EQ(out.reds, (std::vector<int>{90, 150, 210, 210}));
    // The drawing lock is free again once the transition ended.
    EXPECT_TRUE(out.drawing.try_lock());
    out.drawing.unlock();
}

TEST(TransitionWindow, ASecondFireEndsTheRunningTransitionAndRunsTheNewOne)
{
    const CRgbaPicture a = Level(10), b = Level(120), c = Level(250);
    // What the dissolve from b to c puts on a window that showed b already.
    std::vector<int> alone;
    {
        OutputWindow out;
        out.transition.Start(c, b, out.pictureLock, {0, 0, 200, 100}, 100000, 33, 0);
        ASSERT_TRUE(out.RunToEnd());
        alone = out.reds;
    }
    ASSERT_EQ(alone.back(), 250);

    OutputWindow out;
    // A slow medium wipe: 130 ms a step, 240 steps.
    out.transition.Start(b, a, out.pictureLock, {0, 0, 200, 100}, 100008, 0, 10);
    for (int i = 0; i < 200 && out.reds.size() < 2; ++i)
        OutputWindow::Pump(1);
    ASSERT_TRUE(out.transition.IsRunning());
    // The wipe ends at its next step and the dissolve starts from its end picture. The
    // window may get to paint that end picture before the dissolve's first change or not
    // (the dissolve does not wait for it: a window between two transitions usually shows
    // it already); after it, every frame of the dissolve reaches the window.
    out.transition.Start(c, b, out.pictureLock, {0, 0, 200, 100}, 100000, 33, 0);
    out.reds.clear();
    ASSERT_TRUE(out.RunToEnd());
    if (!out.reds.empty() && out.reds.front() == 120)
        out.reds.erase(out.reds.begin());
    EXPECT_EQ(out.reds, alone);
}

TEST(TransitionWindow, AHiddenWindowDoesNotHoldTheDissolveBack)
{
    OutputWindow out;
    out.frame->Hide();
    OutputWindow::Pump(5);
    out.transition.Start(Level(210), Level(30), out.pictureLock, {0, 0, 200, 100}, 100000, 33, 0);
    ASSERT_TRUE(out.RunToEnd());
    EXPECT_TRUE(out.reds.empty());
    EXPECT_TRUE(out.drawing.try_lock());
    out.drawing.unlock();
}
