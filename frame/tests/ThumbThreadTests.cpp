// The thumbnail thread: answers in the order asked and only to windows still open,
// nothing left behind by requests it drops or by stopping, the same picture as drawing
// at once, and the script view keeping only answers for cues unchanged since the ask.
#include "frame/ThumbThread.h"

#include "editor/TextControl.h"
#include "frame/ReportViewCore.h"
#include "media/DibPicture.h"
#include "media/MediaEnvironment.h"
#include "model/LyricItem.h"
#include "model/ScriptDoc.h"
#include "model/TextItem.h"
#include "media/PictureFile.h"
#include "testsupport/TestEnvironment.h"
#include "output/MonitorConfig.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <filesystem>
#include <thread>

namespace {

// These tests drive CThumbThread through a renderer that blocks on a shared gate, so the test
// decides when a drawing may finish. A request carries a snapshot whose destruction is counted;
// its reply reaches a recording window during DeliverReplies, on the test's own thread. Stop comes
// before the final look at results, because it joins the worker. Where real pictures matter, the
// gated thread is stopped and a second one runs with its own renderer. The last test needs no
// thread: it hands a prepared reply to AcceptThumbnailReply and looks at the view's rows.
std::unique_ptr<CTextItem> TextCue(int32_t uid)
{
    auto cue = std::make_unique<CTextItem>();
    // Removing whatever slides a new item starts with makes the added one index 0, which the loop
    // below relies on.
    cue->Slides.RemoveAll();
    CVerse slide(SlideText);
    slide.Text = "{\\rtf1\\ansi{\\fonttbl{\\f0 Liberation Sans;}}\\f0\\fs200 HI\\par}";
    cue->Slides.Add(slide);
    cue->Foreground.SourceType = kSourceEmbeddedText;
    // The cue and its slide each have a background; giving both the same colour makes the picture
    // independent of which one the drawing uses.
    for (CMediaData* bg : {&cue->Background, &cue->Slides[0].Background}) {
        bg->SourceType = kSourceColor;
        bg->BackgroundColor = 0x204080;
    }
    cue->UniqueNumber = uid;
    // A time derived from the number lets a test predict it: cue 3 gets 1003.
    cue->ModificationTime = 1000 + uid;
    return cue;
}

// Counts its own destruction, so a test sees that a dropped request was freed.
struct CountedSnapshot : CItemSnapshot {
    CountedSnapshot(const CMediaItem& item, std::atomic<int>& freed) : CItemSnapshot(item), m_freed(freed) {}
    ~CountedSnapshot() override { ++m_freed; }
    // Atomic because a snapshot may be destroyed off the test's thread. The counter has to outlive
    // every snapshot that refers to it.
    std::atomic<int>& m_freed;
};

// A drawing the test holds back until it opens the gate.
struct Gate {
    // Guards the three fields below. Tests read drawn without it after the worker has been joined.
    std::mutex lock;
    std::condition_variable changed;
    bool open = false;
    // Counts drawings that reached the gate, while drawn counts those let through; a difference of
    // 1 means one is being held.
    int entered = 0;
    int drawn = 0;
    // There is no way to close the gate again: once open, later drawings pass straight through.
    void Open()
    {
        std::lock_guard guard(lock);
        open = true;
        changed.notify_all();
    }
    // The predicate runs with the lock held, so it may read the counters directly but must not
    // call Open, which would lock the same mutex again. There is no time limit: a condition that
    // stays false hangs the test.
    template <class Pred>
    void WaitFor(Pred pred)
    {
        std::unique_lock guard(lock);
        changed.wait(guard, pred);
    }
    // Announces its arrival before it blocks, so a test can wait until a request has left the
    // queue and is being drawn. Waiting releases the lock, which is what lets Open get in.
    CThumbnailReply Draw(CItemSnapshot& snapshot, int width, int height, int slide)
    {
        std::unique_lock guard(lock);
        ++entered;
        changed.notify_all();
        changed.wait(guard, [this] { return open; });
        // Reaching a count here does not mean that CThumbThread has queued the reply yet, so tests
        // that wait on drawn call Stop before DeliverReplies.
        ++drawn;
        changed.notify_all();
        CThumbnailReply reply;
        reply.uniqueNumber = snapshot.m_nUniqueNumber;
        reply.modificationTime = snapshot.m_nModificationTime;
        reply.slide = slide;
        reply.picture.Create(width, height);
        return reply;
    }
};

struct RecordingWindow : wxEvtHandler {
    RecordingWindow()
    {
        Bind(EVT_THUMBNAIL_READY, [this](wxThreadEvent& event) { replies.push_back(event.GetPayload<CThumbnailReply>()); });
    }
    // Read without a lock, since the handler runs inside DeliverReplies on the thread that calls
    // it.
    std::vector<CThumbnailReply> replies;
};

class ThumbThreadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetMainOutputMetrics(800, 600, 96, 96);
        SetMainOutputSize(800, 600);
        CTextControl::SetMainOutputSizeProvider([] { return std::make_pair(800, 600); });
        // Installed before Start, so the worker has the gated renderer from its first request.
        thread.SetRenderer([this](CItemSnapshot& s, int w, int h, int slide, CThumbFileRequest*) {
            return gate.Draw(s, w, h, slide);
        });
        thread.Start();
    }
    // The cue is a temporary that is gone when this returns, so the snapshot must hold its own
    // copy of what drawing needs.
    std::unique_ptr<CItemSnapshot> Snapshot(int32_t uid) { return std::make_unique<CountedSnapshot>(*TextCue(uid), freed); }

    std::atomic<int> freed{0};
    Gate gate;
    // Declared last and therefore destroyed first, while the gate and the counter its renderer and
    // snapshots use still exist.
    CThumbThread thread;
};

TEST_F(ThumbThreadTest, AnswersInOrderOnlyToWindowsStillOpen)
{
    RecordingWindow window;
    auto closed = std::make_unique<RecordingWindow>();
    thread.PostRequest(Snapshot(1), &window, 24, 18, 0, nullptr);
    thread.PostRequest(Snapshot(2), closed.get(), 24, 18, 0, nullptr);
    // The same cue again with another slide: the two replies differ in their slide alone.
    thread.PostRequest(Snapshot(1), &window, 24, 18, 2, nullptr);
    thread.PostRequest(Snapshot(3), &window, 30, 20, 1, nullptr);
    closed.reset();   // the window went away while its request waited
    gate.Open();
    // Four, not three: the request of the closed window is still drawn and its answer is dropped
    // later.
    gate.WaitFor([&] { return gate.drawn == 4; });
    thread.Stop();
    thread.DeliverReplies();

    ASSERT_EQ(window.replies.size(), 3u);
    // Columns are cue number, slide and picture width, in the order asked; cue 2 is absent because
    // its window closed.
    const int expected[3][3] = {{1, 0, 24}, {1, 2, 24}, {3, 1, 30}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(window.replies[i].uniqueNumber, expected[i][0]);
        EXPECT_EQ(window.replies[i].slide, expected[i][1]);
        EXPECT_EQ(window.replies[i].picture.GetWidth(), expected[i][2]);
        EXPECT_EQ(window.replies[i].modificationTime, 1000 + expected[i][0]);
    }
    EXPECT_EQ(freed, 4);
}

TEST_F(ThumbThreadTest, RequestFromItsOwnDrawingIsFreedUnanswered)
{
    RecordingWindow window;
    // A counter of its own tells the nested snapshot's release from that of the outer one.
    std::atomic<int> nestedFreed{0};
    auto nestedCue = TextCue(9);
    // Replacing the renderer on a running thread relies on nothing having been posted yet.
    thread.SetRenderer([&](CItemSnapshot& s, int w, int h, int slide, CThumbFileRequest*) {
        // Posts from the drawing thread itself, with both a window and a file request. If this
        // were queued, drawing it would post another in turn, without end.
        thread.PostRequest(std::make_unique<CountedSnapshot>(*nestedCue, nestedFreed), &window, w, h, slide,
                           std::make_unique<CThumbFileRequest>());
        return gate.Draw(s, w, h, slide);
    });
    thread.PostRequest(Snapshot(1), &window, 24, 18, 0, nullptr);
    gate.Open();
    gate.WaitFor([&] { return gate.drawn == 1; });
    thread.Stop();
    thread.DeliverReplies();
    EXPECT_EQ(nestedFreed, 1);
    EXPECT_EQ(freed, 1);
    ASSERT_EQ(window.replies.size(), 1u);
    EXPECT_EQ(window.replies[0].uniqueNumber, 1);
}

TEST_F(ThumbThreadTest, StopFreesWaitingRequestsAndJoins)
{
    RecordingWindow window;
    thread.PostRequest(Snapshot(1), &window, 24, 18, 0, nullptr);
    // Once the first request is in the renderer it no longer counts as waiting, so the count below
    // is exactly the three that follow.
    gate.WaitFor([&] { return gate.entered == 1; });
    for (int uid : {2, 3, 4})
        thread.PostRequest(Snapshot(uid), &window, 24, 18, 0, nullptr);
    EXPECT_EQ(thread.GetWaitingCount(), 3u);

    // Stop blocks until the current drawing ends, and that drawing needs the gate this thread
    // opens. Called directly here it would deadlock.
    std::thread stopper([&] { thread.Stop(); });
    // Stop takes the waiting requests away before it waits for the drawing one.
    while (thread.GetWaitingCount() != 0)
        std::this_thread::yield();
    // Opened only after the queue is empty; earlier, the worker could go on to draw cues 2 to 4.
    gate.Open();
    stopper.join();

    EXPECT_FALSE(thread.IsRunning());
    EXPECT_EQ(gate.drawn, 1);
    // One snapshot drawn plus three dropped.
    EXPECT_EQ(freed, 4);
    // After Stop a post is not kept: its snapshot is freed before the call returns.
    thread.PostRequest(Snapshot(5), &window, 24, 18, 0, nullptr);
    EXPECT_EQ(freed, 5);
    thread.DeliverReplies();
    // The reply finished during Stop can still be delivered afterwards.
    ASSERT_EQ(window.replies.size(), 1u);
    EXPECT_EQ(window.replies[0].uniqueNumber, 1);
}

TEST_F(ThumbThreadTest, DrawsTheSamePictureAsDrawingAtOnce)
{
    thread.Stop();
    CThumbThread real;
    real.Start();
    RecordingWindow window;
    auto cue = TextCue(7);
    real.PostRequest(std::make_unique<CItemSnapshot>(*cue), &window, 240, 180, 0, nullptr);
    while (window.replies.empty())
        real.DeliverReplies();
    real.Stop();
    CItemSnapshot direct(*cue);
    // Drawn on the test's thread from a separate snapshot of the same cue, after the worker has
    // stopped.
    const CThumbnailReply expected = DrawThumbnailRequest(direct, 240, 180, 0, nullptr);
    ASSERT_EQ(window.replies.size(), 1u);
    EXPECT_EQ(window.replies[0].picture.GetWidth(), 240);
    EXPECT_TRUE(window.replies[0].picture.Pixels() == expected.picture.Pixels());
}

TEST_F(ThumbThreadTest, RemoteRequestIsSavedAsAJpegFileWithoutAnAnswer)
{
    thread.Stop();
    CThumbThread real;
    real.Start();
    const std::string folder = testsupport::MakeTempDir("remote");
    auto file = std::make_unique<CThumbFileRequest>();
    file->m_nUniqueNumber = 7;
    file->m_strPath = wxString::FromUTF8(folder) + "/7_0.jpg";
    auto cue = TextCue(7);
    // No window to answer: the file request is the sole destination.
    real.PostRequest(std::make_unique<CItemSnapshot>(*cue), nullptr, 400, 300, 0, std::move(file));
    // A later request to a window: once it is answered, the file request was done.
    RecordingWindow window;
    real.PostRequest(std::make_unique<CItemSnapshot>(*cue), &window, 24, 18, 0, nullptr);
    while (window.replies.empty())
        real.DeliverReplies();
    real.Stop();
    EXPECT_EQ(window.replies.size(), 1u);
    int w = 0, h = 0;
    ASSERT_EQ(ReadPictureFileInfo(wxString::FromUTF8(folder) + "/7_0.jpg", w, h), PICTURE_FILE_OK);
    EXPECT_EQ(w, 400);
    EXPECT_EQ(h, 300);
    // Written under a temporary name and renamed: nothing else is left in the folder.
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        (void)entry;
        ++files;
    }
    EXPECT_EQ(files, 1);
}

// ---------------------------------------------------------------- the view's side

TEST(ThumbnailReplyTest, OnlyAnUnchangedCueTakesThePictureAndItsRowRepaints)
{
    CMainScriptDoc doc;
    CReportViewCore view;
    view.SetDocument(&doc);
    // Cues takes a plain pointer, so the unique_ptr must let go, or the cue would be destroyed at
    // the end of this line while the document still points to it.
    auto* first = TextCue(1).release();
    doc.Cues.Add(first);
    auto lyric = std::make_unique<CLyricItem>();
    lyric->Slides.RemoveAll();
    for (int i = 0; i < 3; ++i)
        lyric->Slides.Add(CVerse(SlideVerse));
    lyric->UniqueNumber = 2;
    lyric->ModificationTime = 55;
    CLyricItem* paged = lyric.release();
    doc.Cues.Add(paged);
    doc.RenumberCues();
    view.RebuildRows();
    for (int slide = 0; slide < 3; ++slide)
        paged->Thumbnails.SetAt(slide, CDibPicture(4, 3));

    CThumbnailReply reply;
    reply.uniqueNumber = 2;
    reply.modificationTime = 55;
    reply.slide = 1;
    // A colour other than black, so a taken picture can be told from the black ones stored above.
    reply.picture.Create(4, 3, 10, 20, 30);

    struct Case {
        const char* name;
        int32_t uid;
        int64_t time;
        bool expanded;
        bool taken;
    };
    const Case cases[] = {
        {"cue edited since the request", 2, 54, false, false},
        {"cue gone", 99, 55, false, false},
        {"collapsed cue: its own row", 2, 55, false, true},
        {"expanded cue: the page row", 2, 55, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Back to black for each case, as an accepted picture would otherwise remain and hide a
        // failure in the next one.
        paged->Thumbnails.SetAt(1, CDibPicture(4, 3));
        view.SetCueRowExpanded(2, c.expanded);
        reply.uniqueNumber = c.uid;
        reply.modificationTime = c.time;
        const int row = AcceptThumbnailReply(view, reply);
        // Fetched after the call, because accepting a reply may replace the stored picture.
        const uint8_t* pixel = paged->Thumbnails.GetAt(1)->Pixel(0, 0);
        if (!c.taken) {
            EXPECT_EQ(row, -1);
            EXPECT_EQ(pixel[0] + pixel[1] + pixel[2], 0);
            continue;
        }
        // Comparing the sum avoids depending on the order of the colour channels.
        EXPECT_NE(pixel[0] + pixel[1] + pixel[2], 0);
        ASSERT_GE(row, 0);
        CItem* entry = view.GetRowAt(row)->GetItem();
        if (c.expanded) {
            EXPECT_EQ(entry->GetCueType(), CueTypePageRow);
            // Page rows count from zero, so index 1 matches the reply's slide 1.
            EXPECT_EQ(entry->Index, 1);
        } else {
            EXPECT_EQ(entry, paged);
        }
    }
    doc.DeleteContents();
}

} // namespace
