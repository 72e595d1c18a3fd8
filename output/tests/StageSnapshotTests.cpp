#include "base/ReaderWriterLock.h"
#include "output/StageSnapshot.h"

#include "output/tests/ServerReading.h"
#include "platform/AtomicFile.h"

#include <gtest/gtest.h>
#include <wx/dir.h>
#include <wx/filename.h>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

wxString TempFolder()
{
    wxString folder = wxFileName::CreateTempFileName("stage");
    wxRemoveFile(folder);
    wxMkdir(folder);
    return folder;
}

TEST(ReaderWriterLock, ReadersShareWritersExcludeAndEntriesNest)
{
    CReaderWriterLock lock;
    ASSERT_TRUE(lock.AcquireReaderLock(0));
    std::atomic<int> otherRead{-1}, otherWrite{-1};
    std::thread([&] {
        otherRead = lock.AcquireReaderLock(0) ? 1 : 0;
        otherWrite = lock.AcquireWriterLock(50) ? 1 : 0;
        if (otherRead)
            lock.ReleaseReaderLock();
    }).join();
    EXPECT_EQ(otherRead, 1);
    EXPECT_EQ(otherWrite, 0);   // two readers: no writer

    // The only reader becomes the writer at once, and may enter again in either mode.
    ASSERT_TRUE(lock.AcquireWriterLock(0));
    ASSERT_TRUE(lock.AcquireWriterLock(0));
    ASSERT_TRUE(lock.AcquireReaderLock(0));
    std::thread([&] { otherRead = lock.AcquireReaderLock(30) ? 1 : 0; }).join();
    EXPECT_EQ(otherRead, 0);
    lock.ReleaseReaderLock();
    lock.ReleaseWriterLock();
    lock.ReleaseWriterLock();
    // Back to one reader: other readers come in, writers wait.
    std::thread([&] {
        otherRead = lock.AcquireReaderLock(0) ? 1 : 0;
        if (otherRead)
            lock.ReleaseReaderLock();
    }).join();
    EXPECT_EQ(otherRead, 1);
    lock.ReleaseReaderLock();
    std::thread([&] {
        otherWrite = lock.AcquireWriterLock(0) ? 1 : 0;
        if (otherWrite)
            lock.ReleaseWriterLock();
    }).join();
    EXPECT_EQ(otherWrite, 1);
}

TEST(ReaderWriterLock, AWaitingWriterGetsTheLockWhenTheReaderLeaves)
{
    CReaderWriterLock lock;
    ASSERT_TRUE(lock.AcquireReaderLock(0));
    std::atomic<bool> wrote{false};
    std::thread writer([&] {
        if (lock.AcquireWriterLock(CReaderWriterLock::INFINITE)) {
            wrote = true;
            lock.ReleaseWriterLock();
        }
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(wrote);
    lock.ReleaseReaderLock();
    writer.join();
    EXPECT_TRUE(wrote);
}

TEST(StageSnapshot, SkippedWhileTheServerReadsWrittenWholeOtherwise)
{
    const wxString folder = TempFolder();
    const wxString path = folder + "/stage.jpg";
    CReaderWriterLock lock;
    ASSERT_TRUE(WriteSnapshotUnderLock(lock, path, "first"));
    std::string bytes;
    ASSERT_TRUE(ReadWholeFile(path, bytes));
    EXPECT_EQ(bytes, "first");

    // The server thread reads: the writer gives up after its time-out, the file stays.
    auto release = outputtests::ServerReads(lock);
    EXPECT_FALSE(WriteSnapshotUnderLock(lock, path, "second", 30));
    release();
    ASSERT_TRUE(ReadWholeFile(path, bytes));
    EXPECT_EQ(bytes, "first");

    ASSERT_TRUE(WriteSnapshotUnderLock(lock, path, "third"));
    ASSERT_TRUE(ReadWholeFile(path, bytes));
    EXPECT_EQ(bytes, "third");
    // No temporary file is left beside it, and the lock is free again.
    wxArrayString files;
    wxDir::GetAllFiles(folder, &files, wxEmptyString, wxDIR_FILES | wxDIR_HIDDEN);
    EXPECT_EQ(files.size(), 1u);
    EXPECT_TRUE(lock.AcquireWriterLock(0));
    lock.ReleaseWriterLock();
    EXPECT_FALSE(WriteSnapshotUnderLock(lock, wxString(), "x"));
    wxFileName::Rmdir(folder, wxPATH_RMDIR_RECURSIVE);
}

// The writer's jobs of one test: each writes its name as the file's bytes (none when the
// name is empty: a picture that could not be encoded) and notes it once written.
struct WriterFixture {
    wxString folder = TempFolder();
    wxString path = folder + "/screen.jpg";
    CReaderWriterLock lock;
    std::mutex mutex;
    std::vector<std::string> written;
    std::vector<std::thread::id> writtenOn;
    std::vector<int> writtenAtNiceness;
    std::atomic<int> encoded{0};

    ~WriterFixture() { wxFileName::Rmdir(folder, wxPATH_RMDIR_RECURSIVE); }
    CSnapshotWriter::Job Job(const std::string& name)
    {
        CSnapshotWriter::Job job;
        job.encode = [this, name](std::string& bytes) {
            ++encoded;
            bytes = name;
            return !name.empty();
        };
        job.path = path;
        job.lock = &lock;
        job.written = [this, name] {
            std::lock_guard guard(mutex);
            written.push_back(name);
            writtenOn.push_back(std::this_thread::get_id());
            writtenAtNiceness.push_back(getpriority(PRIO_PROCESS, static_cast<id_t>(gettid())));
        };
        return job;
    }
    std::string File()
    {
        std::string bytes;
        return ReadWholeFile(path, bytes) ? bytes : std::string("(none)");
    }
    // Until the writer has taken up that many jobs.
    void AwaitEncoded(int count)
    {
        while (encoded < count)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
};

// While the server reads, the first picture waits for the lock; of the pictures handed
// over meanwhile only the last is written after it, so the file ends with the newest and
// nothing earlier comes after it. Each written picture is reported once, off the caller's
// thread, which runs below the caller's priority; a picture that could not be encoded
// leaves the file and reports nothing.
TEST(SnapshotWriter, WritesInOrderAndTheNewestWaitingPictureReplacesTheOthers)
{
    WriterFixture f;
    CSnapshotWriter writer;
    auto release = outputtests::ServerReads(f.lock);
    writer.Write(f.Job("first"));
    // The first is taken up (it waits for the lock) before the others arrive.
    f.AwaitEncoded(1);
    writer.Write(f.Job("second"));
    writer.Write(f.Job("third"));
    EXPECT_EQ(f.File(), "(none)");
    release();
    writer.Flush();
    EXPECT_EQ(f.File(), "third");
    EXPECT_EQ(f.written, (std::vector<std::string>{"first", "third"}));
    for (const std::thread::id& id : f.writtenOn)
        EXPECT_NE(id, std::this_thread::get_id());
    const int ownNiceness = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
    for (int niceness : f.writtenAtNiceness)
        EXPECT_EQ(niceness, std::min(ownNiceness + 10, 19));

    writer.Write(f.Job(""));
    writer.Flush();
    EXPECT_EQ(f.File(), "third");
    EXPECT_EQ(f.written.size(), 2u);
    wxArrayString files;
    wxDir::GetAllFiles(f.folder, &files, wxEmptyString, wxDIR_FILES | wxDIR_HIDDEN);
    EXPECT_EQ(files.size(), 1u);
}

// Stopping (the window going) drops the picture that waits and finishes the one being
// written, so no report comes after it; a later picture starts the writer again.
TEST(SnapshotWriter, StopFinishesTheWriteInHandAndDropsTheWaitingOne)
{
    WriterFixture f;
    CSnapshotWriter writer;
    auto release = outputtests::ServerReads(f.lock);
    writer.Write(f.Job("in hand"));
    f.AwaitEncoded(1);
    writer.Write(f.Job("waiting"));
    std::atomic<bool> stopped{false};
    std::thread stopper([&] {
        writer.Stop();
        stopped = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_FALSE(stopped) << "Stop waits for the write in hand";
    release();
    stopper.join();
    EXPECT_EQ(f.File(), "in hand");
    EXPECT_EQ(f.written, std::vector<std::string>{"in hand"});

    writer.Write(f.Job("after"));
    writer.Flush();
    EXPECT_EQ(f.File(), "after");
}

} // namespace
