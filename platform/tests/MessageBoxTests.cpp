#include "platform/MessageBox.h"

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/thread.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {
MessageBoxRequest Box(const wxString& text, unsigned type)
{
    MessageBoxRequest request;
    request.caption = "Cantivo";
    request.text = text;
    request.type = type;
    return request;
}

// Leaves the box machinery as the test main set it up.
class MessageBoxTest : public ::testing::Test {
protected:
    void SetUp() override { MessageBoxTestMode::Clear(); }
    void TearDown() override
    {
        MessageBoxTestMode::Enable(true);
        SetMessageBoxPresenter(nullptr);
        MessageBoxTestMode::Clear();
    }
};
} // namespace

TEST(MessageBoxDefaults, DefaultButtonOfEachType)
{
    const struct {
        unsigned type;
        int answer;
    } cases[] = {
        {MB_OK, IDOK},
        {MB_OK | MB_DEFBUTTON2, IDOK},   // a button the box lacks: the first one
        {MB_OKCANCEL, IDOK},
        {MB_OKCANCEL | MB_DEFBUTTON2, IDCANCEL},
        {MB_ABORTRETRYIGNORE, IDABORT},
        {MB_ABORTRETRYIGNORE | MB_DEFBUTTON2, IDRETRY},
        {MB_ABORTRETRYIGNORE | MB_DEFBUTTON3 | MB_ICONERROR, IDIGNORE},
        {MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL},
        {MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2, IDNO},
        {MB_YESNO, IDYES},
        {MB_RETRYCANCEL, IDRETRY},
        {MB_RETRYCANCEL | MB_DEFBUTTON2, IDCANCEL},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DefaultMessageBoxAnswer(c.type), c.answer) << std::hex << c.type;
}

TEST_F(MessageBoxTest, TestModeRecordsAndAnswersFromTheQueue)
{
    ASSERT_TRUE(MessageBoxTestMode::IsEnabled());   // set by the test environment
    bool presenterCalled = false;
    SetMessageBoxPresenter([&](const MessageBoxRequest&) {
        presenterCalled = true;
        return IDOK;
    });
    MessageBoxTestMode::QueueAnswer(IDNO);
    testing::internal::CaptureStderr();
    EXPECT_EQ(PlatformMessageBox(Box("Save changes?", MB_YESNOCANCEL)), IDNO);
    EXPECT_EQ(PlatformMessageBox(Box("Really?", MB_YESNO | MB_DEFBUTTON2)), IDNO);   // queue empty: default
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_FALSE(presenterCalled);
    EXPECT_NE(err.find("MessageBox: Cantivo: Save changes?\n"), std::string::npos) << err;
    ASSERT_EQ(MessageBoxTestMode::Shown().size(), 2u);
    EXPECT_EQ(MessageBoxTestMode::Shown()[1].text, "Really?");
}

TEST_F(MessageBoxTest, OutsideTestModeThePresenterOrStderrAnswers)
{
    MessageBoxTestMode::Enable(false);
    testing::internal::CaptureStderr();
    EXPECT_EQ(PlatformMessageBox(Box("/x/cantivo.ini not found.", MB_OKCANCEL | MB_DEFBUTTON2)), IDCANCEL);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("/x/cantivo.ini not found."), std::string::npos);

    wxString seen;
    const MessageBoxPresenter previous = SetMessageBoxPresenter([&](const MessageBoxRequest& r) {
        seen = r.text;
        return IDRETRY;
    });
    EXPECT_FALSE(previous);
    EXPECT_EQ(PlatformMessageBox(Box("Disc not ready", MB_RETRYCANCEL)), IDRETRY);
    EXPECT_EQ(seen, "Disc not ready");
    EXPECT_TRUE(MessageBoxTestMode::Shown().empty());
}

namespace {
// Lets the user-interface thread answer the boxes posted to it until done is set.
void PumpUntil(const std::atomic<bool>& done)
{
    for (int i = 0; i < 5000 && !done; ++i) {
        wxTheApp->ProcessPendingEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}
} // namespace

// A worker's box is shown by the user-interface thread, and the worker gets its answer.
TEST_F(MessageBoxTest, WorkerBoxesAreShownOnTheUserInterfaceThread)
{
    MessageBoxTestMode::Enable(false);
    std::atomic<bool> shownOnMainThread{false};
    SetMessageBoxPresenter([&](const MessageBoxRequest&) {
        shownOnMainThread = wxThread::IsMain();
        return IDRETRY;
    });
    std::atomic<int> answer{0};
    std::atomic<bool> done{false};
    std::thread worker([&] {
        answer = PlatformMessageBox(Box("Disc not ready", MB_RETRYCANCEL | MB_DEFBUTTON2));
        done = true;
    });
    PumpUntil(done);
    worker.join();
    EXPECT_TRUE(shownOnMainThread);
    EXPECT_EQ(answer, IDRETRY);
}

// Once the main loop has ended, a worker waiting for the user-interface thread (which
// will not show its box any more) and every later worker box get the default button;
// the user-interface thread's own boxes still show.
TEST_F(MessageBoxTest, ClosingWorkerBoxesAnswersThemWithTheirDefault)
{
    MessageBoxTestMode::Enable(false);
    std::atomic<int> presented{0};
    SetMessageBoxPresenter([&](const MessageBoxRequest&) {
        ++presented;
        return IDYES;
    });
    bool closerCalled = false;
    SetMessageBoxCloser([&] { closerCalled = true; });

    std::atomic<int> waiting{0}, later{0};
    std::atomic<bool> done{false};
    std::thread worker([&] {
        waiting = PlatformMessageBox(Box("Replace the file?", MB_YESNO | MB_DEFBUTTON2));
        done = true;
    });
    // The user-interface thread pumps no events here, as after its main loop ended.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(done);
    CloseMessageBoxes(MessageBoxClosing::WorkerBoxes);
    worker.join();
    EXPECT_EQ(waiting, IDNO);
    EXPECT_FALSE(closerCalled);

    testing::internal::CaptureStderr();
    std::thread afterwards([&] { later = PlatformMessageBox(Box("Retry the disc?", MB_RETRYCANCEL)); });
    afterwards.join();
    EXPECT_EQ(later, IDRETRY);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("Retry the disc?"), std::string::npos);
    // The box posted before is not shown late either; the main thread's own box is.
    wxTheApp->ProcessPendingEvents();
    EXPECT_EQ(presented, 0);
    EXPECT_EQ(PlatformMessageBox(Box("Save the settings?", MB_YESNO | MB_DEFBUTTON2)), IDYES);
    EXPECT_EQ(presented, 1);
    SetMessageBoxCloser(nullptr);
}

// When the program is asked to end, the boxes on screen are closed and every box after
// answers its default at once, on any thread.
TEST_F(MessageBoxTest, ClosingAllBoxesClosesTheOnesOnScreen)
{
    MessageBoxTestMode::Enable(false);
    bool presenterCalled = false;
    SetMessageBoxPresenter([&](const MessageBoxRequest&) {
        presenterCalled = true;
        return IDYES;
    });
    bool closerCalled = false;
    SetMessageBoxCloser([&] { closerCalled = true; });
    CloseMessageBoxes(MessageBoxClosing::AllBoxes);
    EXPECT_TRUE(closerCalled);
    testing::internal::CaptureStderr();
    EXPECT_EQ(PlatformMessageBox(Box("Save changes?", MB_YESNOCANCEL | MB_DEFBUTTON3)), IDCANCEL);
    int fromWorker = 0;
    std::thread worker([&] { fromWorker = PlatformMessageBox(Box("Retry?", MB_RETRYCANCEL)); });
    worker.join();
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(fromWorker, IDRETRY);
    EXPECT_FALSE(presenterCalled);
    SetMessageBoxCloser(nullptr);
}
