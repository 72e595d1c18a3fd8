#include "output/ScreenCopyThread.h"
#include "output/TransitionThread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

CRgbaPicture Solid(int w, int h, uint8_t level)
{
    return CRgbaPicture(w, h, level, uint8_t(255 - level), 7);
}

// Waits up to 5 s for the condition, checking every 2 ms.
template <class F>
bool WaitFor(F condition)
{
    for (int i = 0; i < 2500; ++i) {
        if (condition())
            return true;
        std::this_thread::sleep_for(2ms);
    }
    return condition();
}

// The output window: a "user-interface" thread of its own presents the newest frame
// whenever it changed, as the window's paint does.
class Window : public ITransitionWindow {
public:
    explicit Window(bool presenting = true) : m_presenting(presenting) {}
    ~Window() override { Detach(); }

    void Attach(CGDIThread* thread)
    {
        Detach();
        m_thread = thread;
        m_quit = false;
        m_ui = std::thread([this] { Loop(); });
    }
    void Detach()
    {
        m_quit = true;
        if (m_ui.joinable())
            m_ui.join();
    }

    std::mutex& GetDrawingLock() override { return drawing; }
    void TransitionFrameReady() override { ++ready; }
    void TransitionEnded() override { ++ended; }

    std::mutex drawing;
    std::atomic<int> ready{0}, ended{0};
    std::mutex framesLock;
    std::vector<CRgbaPicture> frames;

private:
    void Loop()
    {
        uint64_t last = 0;
        while (!m_quit) {
            CRgbaPicture frame;
            uint64_t sequence = 0;
            if (m_presenting && m_thread->CopyFrame(frame, &sequence) && sequence != last) {
                {
                    std::lock_guard lock(framesLock);
                    frames.push_back(frame);
                }
                last = sequence;
                m_thread->FramePresented(sequence);
            }
            std::this_thread::sleep_for(1ms);
        }
    }

    bool m_presenting;
    CGDIThread* m_thread = nullptr;
    std::atomic<bool> m_quit{false};
    std::thread m_ui;
};

} // namespace

TEST(TransitionThread, EveryDissolveFrameIsPresentedInTurn)
{
    // A 20 x 10 client area with the picture at (4, 2); and a picture that fills the
    // client area, whose first change becomes the first frame and whose later frames are
    // handed over without a copy.
    const struct {
        const char* name;
        int clientWidth, clientHeight;
        TransitionRect rect;
    } cases[] = {
        {"letterboxed", 20, 10, {4, 2, 16, 8}},
        {"fills the client area", 12, 6, {0, 0, 12, 6}},
    };
    for (const auto& c : cases) {
        const CRgbaPicture from = Solid(12, 6, 30), to = Solid(12, 6, 210);
        std::mutex pictureLock;
        Window window;
        CGDIThread thread(&window, to, from, pictureLock, c.clientWidth, c.clientHeight, c.rect, 100000, 33, 0);
        window.Attach(&thread);
        thread.Resume();
        ASSERT_TRUE(WaitFor([&] { return window.ended == 1; })) << c.name;
        window.Detach();
        // One third, two thirds, new, new: each presented. The old picture the dissolve
        // begins with is on the screen already: the thread neither copies it again nor
        // waits for the window to show it before the first blend.
        const int expected[] = {30 + (210 - 30) / 3, 30 + (210 - 30) * 2 / 3, 210, 210};
        ASSERT_EQ(window.frames.size(), 4u) << c.name;
        for (size_t i = 0; i < 4; ++i) {
            const CRgbaPicture& f = window.frames[i];
            ASSERT_EQ(f.GetWidth(), c.clientWidth) << c.name;
            EXPECT_EQ(f.Pixel(c.rect.left, c.rect.top)[0], expected[i]) << c.name << " " << i;
            EXPECT_EQ(f.Pixel(c.rect.right - 1, c.rect.bottom - 1)[0], expected[i]) << c.name << " " << i;
            if (c.rect.left > 0) {
                EXPECT_EQ(f.Pixel(0, 0)[0], 0) << c.name << ": outside the picture rectangle";
            }
        }
        EXPECT_FALSE(thread.IsRunning()) << c.name;
        EXPECT_TRUE(window.drawing.try_lock()) << c.name;
        window.drawing.unlock();
    }
}

// A fire paints its transition's first change as soon as the thread drew it: the wait
// ends with that frame, and ends empty while the thread has drawn nothing yet or once the
// transition stopped.
TEST(TransitionThread, WaitForFirstFrameEndsWithTheFirstChange)
{
    const CRgbaPicture from = Solid(12, 6, 30), to = Solid(12, 6, 210);
    std::mutex pictureLock;
    Window window(false);
    CGDIThread thread(&window, to, from, pictureLock, 12, 6, {0, 0, 12, 6}, 100000, 33, 0);
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    // The thread holds before its first blend until released.
    thread.SetSleeper([released](int) { released.wait(); });
    thread.Resume();
    EXPECT_FALSE(thread.WaitForFirstFrame(20ms)) << "nothing drawn yet";
    release.set_value();
    ASSERT_TRUE(thread.WaitForFirstFrame(5s));
    CRgbaPicture frame;
    uint64_t sequence = 0;
    ASSERT_TRUE(thread.CopyFrame(frame, &sequence));
    EXPECT_EQ(sequence, 1u);
    EXPECT_EQ(frame.Pixel(0, 0)[0], 30 + (210 - 30) / 3);
    thread.Stop();
    EXPECT_FALSE(thread.WaitForFirstFrame(5s)) << "stopped";
}

// The first frame is the old picture as the window shows it, black around its
// rectangle (stretched when its size differs), whether the window copies it before the
// thread draws anything or the thread makes it before its first step.
TEST(TransitionThread, FirstFrameIsTheOldPictureInItsRectangle)
{
    CRgbaPicture gradient(12, 6);
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 12; ++x) {
            uint8_t* p = gradient.Pixel(x, y);
            p[0] = uint8_t(20 * x), p[1] = uint8_t(40 * y), p[2] = uint8_t(x + y);
        }
    const struct {
        const char* name;
        CRgbaPicture from;
        int clientWidth, clientHeight;
        TransitionRect rect;
    } cases[] = {
        {"fills the client area", gradient, 12, 6, {0, 0, 12, 6}},
        {"letterboxed", gradient, 20, 10, {4, 2, 16, 8}},
        {"stretched", gradient, 24, 12, {0, 0, 24, 12}},
        {"partly outside", gradient, 10, 6, {-2, 0, 10, 6}},
    };
    std::mutex pictureLock;
    for (const auto& c : cases) {
        CTransitionSurface expected(c.clientWidth, c.clientHeight);
        expected.Paint(c.from, c.rect, c.rect);
        const CRgbaPicture to = Solid(c.rect.Width(), c.rect.Height(), 200);
        {
            Window window(false);
            CGDIThread thread(&window, to, c.from, pictureLock, c.clientWidth, c.clientHeight, c.rect, 100000, 33, 0);
            CRgbaPicture frame;
            ASSERT_TRUE(thread.CopyFrame(frame)) << c.name;
            EXPECT_EQ(frame.Pixels(), expected.Picture().Pixels()) << c.name;
        }
        {
            // The thread makes it before its first step: the frame at the dissolve's
            // first pause, before any blend.
            Window window(false);
            CGDIThread thread(&window, to, CRgbaPicture(c.from), c.clientWidth, c.clientHeight, c.rect, 100000, 33, 0);
            std::mutex seenLock;
            CRgbaPicture seen;
            thread.SetSleeper([&](int) {
                std::lock_guard lock(seenLock);
                if (!seen.IsOk())
                    thread.CopyFrame(seen);
            });
            thread.Resume();
            ASSERT_TRUE(WaitFor([&] { return window.ready >= 1; })) << c.name;
            std::this_thread::sleep_for(20ms);
            EXPECT_EQ(window.ready, 1) << c.name << ": it waits on the first blend, not on the old picture again";
            thread.Stop();
            std::lock_guard lock(seenLock);
            ASSERT_TRUE(seen.IsOk()) << c.name;
            EXPECT_EQ(seen.Pixels(), expected.Picture().Pixels()) << c.name;
        }
    }
}

TEST(TransitionThread, StopEndsAWaitingTransitionAndTheNextOneRuns)
{
    const CRgbaPicture a = Solid(8, 8, 10), b = Solid(8, 8, 100), c = Solid(8, 8, 250);
    std::mutex pictureLock;
    Window stuck(false);
    {
        // Nobody presents: the dissolve waits on its first blend, holding the drawing lock.
        CGDIThread first(&stuck, b, a, pictureLock, 8, 8, {0, 0, 8, 8}, 100000, 0, 0);
        stuck.Attach(&first);
        first.Resume();
        ASSERT_TRUE(WaitFor([&] { return stuck.ready >= 1; }));
        EXPECT_FALSE(stuck.drawing.try_lock());
        EXPECT_TRUE(first.IsRunning());
        first.Stop();
        EXPECT_EQ(stuck.ended, 1);   // redrawn by the window
        EXPECT_TRUE(stuck.drawing.try_lock());
        stuck.drawing.unlock();
        stuck.Detach();
    }
    {
        // A slow wipe (130 ms a step) stopped after two steps returns within a step and
        // leaves the frame part way.
        Window window;
        CGDIThread wipe(&window, c, b, pictureLock, 8, 8, {0, 0, 8, 8}, 100008, 0, 10);
        window.Attach(&wipe);
        wipe.Resume();
        ASSERT_TRUE(WaitFor([&] { return window.ready >= 2; }));
        wipe.Stop();
        EXPECT_EQ(window.ended, 1);
        window.Detach();
        CRgbaPicture frame;
        ASSERT_TRUE(wipe.CopyFrame(frame));
        EXPECT_NE(frame.Pixels(), c.Pixels());
    }
    {
        Window window;
        CGDIThread next(&window, c, b, pictureLock, 8, 8, {0, 0, 8, 8}, 100000, 33, 0);
        window.Attach(&next);
        next.Resume();
        ASSERT_TRUE(WaitFor([&] { return window.ended == 1; }));
        window.Detach();
        ASSERT_FALSE(window.frames.empty());
        EXPECT_EQ(window.frames.back().Pixels(), c.Pixels());
    }
}

// Transitions run on kept threads: one that starts after the last one ended runs on that
// one's thread (and so reuses its freed pictures); two at once, on two outputs, each get a
// thread, and both run.
TEST(TransitionThread, TransitionsRunOnKeptThreadsAndSideBySide)
{
    const CRgbaPicture a = Solid(8, 8, 10), b = Solid(8, 8, 200);
    std::mutex pictureLock;
    const auto runOn = [&](CGDIThread& thread) {
        auto id = std::make_shared<std::atomic<std::thread::id>>();
        thread.SetSleeper([id](int) { id->store(std::this_thread::get_id()); });
        return id;
    };
    // A whole dissolve on a window that presents every frame; the thread it ran on.
    const auto runDissolve = [&] {
        Window window;
        CGDIThread thread(&window, b, a, pictureLock, 8, 8, {0, 0, 8, 8}, 100000, 33, 0);
        const auto id = runOn(thread);
        window.Attach(&thread);
        thread.Resume();
        EXPECT_TRUE(WaitFor([&] { return window.ended == 1; }));
        thread.Stop();
        window.Detach();
        return id->load();
    };
    const std::thread::id firstThread = runDissolve();
    EXPECT_NE(firstThread, std::this_thread::get_id());
    for (int i = 1; i < 3; ++i)
        EXPECT_EQ(runDissolve(), firstThread) << i;
    // A kept thread readied ahead of the first transition is the one the next transition
    // takes, not a thread of its own; an empty size readies nothing.
    EXPECT_FALSE(CGDIThread::PrepareKeptThread(0, 8).valid());
    std::future<void> readied = CGDIThread::PrepareKeptThread(64, 36);
    ASSERT_TRUE(readied.valid());
    ASSERT_EQ(readied.wait_for(5s), std::future_status::ready);
    EXPECT_EQ(runDissolve(), firstThread);

    // Nobody presents on either output: each dissolve holds its first blend, on a thread
    // of its own, until it is stopped.
    Window left(false), right(false);
    CGDIThread one(&left, b, a, pictureLock, 8, 8, {0, 0, 8, 8}, 100000, 0, 0);
    CGDIThread two(&right, a, b, pictureLock, 8, 8, {0, 0, 8, 8}, 100000, 0, 0);
    const auto oneId = runOn(one), twoId = runOn(two);
    one.Resume();
    two.Resume();
    ASSERT_TRUE(WaitFor([&] { return left.ready >= 1 && right.ready >= 1; }));
    EXPECT_TRUE(one.IsRunning());
    EXPECT_TRUE(two.IsRunning());
    one.Stop();
    two.Stop();
    EXPECT_FALSE(one.IsRunning());
    EXPECT_EQ(left.ended, 1);
    EXPECT_EQ(right.ended, 1);
}

TEST(TransitionThread, PaintEffectsRunTheirStepsAndTheLaserClampsItsGrain)
{
    const CRgbaPicture from = Solid(16, 16, 10), to = Solid(16, 16, 240);
    std::mutex pictureLock;
    Window window;
    CGDIThread thread(&window, to, from, pictureLock, 16, 16, {0, 0, 16, 16}, 22000, 7, 99);
    std::vector<int> sleeps;
    thread.SetSleeper([&](int ms) { sleeps.push_back(ms); });
    window.Attach(&thread);
    thread.Resume();
    ASSERT_TRUE(WaitFor([&] { return window.ended == 1; }));
    window.Detach();
    EXPECT_EQ(thread.GetGrain(), 5);
    // Parameter grain 10 over 1920 pixels: 192 steps, delay 0 (only the 1 ms yields).
    EXPECT_EQ(window.ready, 192);
    EXPECT_EQ(sleeps, std::vector<int>(192, 1));
    CRgbaPicture frame;
    ASSERT_TRUE(thread.CopyFrame(frame));
    EXPECT_EQ(frame.Pixels(), to.Pixels());

    // A code the table lacks is a cut: one frame, the new picture.
    Window cut;
    CGDIThread unknown(&cut, to, from, pictureLock, 16, 16, {0, 0, 16, 16}, 424242, 5, 5);
    cut.Attach(&unknown);
    unknown.Resume();
    ASSERT_TRUE(WaitFor([&] { return cut.ended == 1; }));
    cut.Detach();
    EXPECT_EQ(cut.ready, 1);
}

// ---- Screen copy --------------------------------------------------------------------------

namespace {
// Takes the posted copies straight from the queue call (no event loop in these tests).
struct CopyReceiver : wxEvtHandler {
    void QueueEvent(wxEvent* event) override
    {
        auto* copy = static_cast<wxThreadEvent*>(event);
        if (event->GetEventType() == EVT_SCREEN_COPY) {
            std::lock_guard lock(mutex);
            pictures.push_back(*copy->GetPayload<std::shared_ptr<const CRgbaPicture>>());
        }
        delete event;
    }
    std::mutex mutex;
    std::vector<CRgbaPicture> pictures;
};
} // namespace

TEST(ScreenCopy, CopiesTheShownFrameWhileEnabledAndParksWhenDisabled)
{
    std::mutex drawing;
    std::atomic<int> level{1};
    CopyReceiver receiver;
    CScreenCopyThread copy;
    ASSERT_TRUE(copy.Start());
    copy.SetTarget(&receiver, &drawing, [&] { return CRgbaPicture(6, 4, uint8_t(level.load()), 0, 0); },
                   ScreenCopyArea{1, 1, 5, 3});
    // Disabled: nothing is copied.
    std::this_thread::sleep_for(150ms);
    EXPECT_EQ(copy.GetCopyCount(), 0u);
    copy.Enable();
    ASSERT_TRUE(WaitFor([&] { return copy.GetCopyCount() >= 1; }));
    level = 99;
    const uint64_t before = copy.GetCopyCount();
    ASSERT_TRUE(WaitFor([&] { return copy.GetCopyCount() > before + 1; }));
    {
        std::lock_guard lock(receiver.mutex);
        ASSERT_GE(receiver.pictures.size(), 2u);
        EXPECT_EQ(receiver.pictures.front().GetWidth(), 4);   // the area of the frame
        EXPECT_EQ(receiver.pictures.front().GetHeight(), 2);
        EXPECT_EQ(receiver.pictures.back().Pixel(0, 0)[0], 99);   // follows what is shown
    }

    // A transition holds the drawing lock: no copy is made meanwhile.
    {
        std::lock_guard hold(drawing);
        const uint64_t held = copy.GetCopyCount();
        std::this_thread::sleep_for(250ms);
        EXPECT_LE(copy.GetCopyCount(), held + 1);
    }
    copy.Disable();
    std::this_thread::sleep_for(250ms);
    const uint64_t parked = copy.GetCopyCount();
    std::this_thread::sleep_for(250ms);
    EXPECT_EQ(copy.GetCopyCount(), parked);
    // Without a target nothing is posted; quitting ends the thread.
    copy.SetTarget(nullptr, nullptr, {});
    copy.Enable();
    std::this_thread::sleep_for(150ms);
    EXPECT_EQ(copy.GetCopyCount(), parked);
    copy.Quit();
    EXPECT_FALSE(copy.IsStarted());
}

// Clearing the output waits for a copy in progress rather than a fixed pause, and no copy
// begins once the copy is disabled.
TEST(ScreenCopy, WaitingForThePassOutlastsACopyInProgressAndNoneFollows)
{
    std::mutex drawing;
    std::atomic<bool> inSource{false}, release{false};
    CopyReceiver receiver;
    CScreenCopyThread copy;
    ASSERT_TRUE(copy.Start());
    copy.SetTarget(&receiver, &drawing, [&] {
        inSource = true;
        while (!release)
            std::this_thread::sleep_for(1ms);
        return CRgbaPicture(4, 4, 1, 0, 0);
    }, ScreenCopyArea{});
    copy.Enable();
    ASSERT_TRUE(WaitFor([&] { return inSource.load(); }));
    copy.Disable();
    std::atomic<bool> waited{false};
    std::thread clearing([&] {
        copy.WaitForPass();
        waited = true;
    });
    std::this_thread::sleep_for(50ms);
    EXPECT_FALSE(waited);   // the copy still runs
    release = true;
    clearing.join();
    const uint64_t after = copy.GetCopyCount();
    EXPECT_EQ(after, 1u);
    std::this_thread::sleep_for(250ms);
    EXPECT_EQ(copy.GetCopyCount(), after);
    copy.Quit();
}
