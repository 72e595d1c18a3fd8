#include "base/ReaderWriterLock.h"
#include "output/StageSnapshot.h"

#include "platform/AtomicFile.h"

#include <gtest/gtest.h>
#include <wx/dir.h>
#include <wx/filename.h>

#include <atomic>
#include <chrono>
#include <thread>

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
    std::atomic<bool> reading{false}, done{false};
    std::thread server([&] {
        lock.AcquireReaderLock(0);
        reading = true;
        while (!done)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        lock.ReleaseReaderLock();
    });
    while (!reading)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_FALSE(WriteSnapshotUnderLock(lock, path, "second", 30));
    done = true;
    server.join();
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

} // namespace
