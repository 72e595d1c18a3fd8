// The reader-writer lock with real threads: re-entrance, upgrade, writer precedence and
// time-outs. Waits use generous limits; nothing here measures speed.
#include "base/ReaderWriterLock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

// True when a thread that holds nothing cannot read at once: a writer holds or queues.
bool WriterPresent(CReaderWriterLock& lock)
{
    // The attempt runs on a thread of its own because the lock lets a holder in again, so on the
    // caller's thread its own entry would hide the answer. get() waits for the result, so no probe
    // outlives the call.
    return std::async(std::launch::async, [&] {
        if (!lock.AcquireReaderLock(0))
            return true;
        lock.ReleaseReaderLock();
        return false;
    }).get();
}

// Tries to write from a fresh thread that holds nothing, so the caller's own entries count against
// it: one read entry is enough for false. A lock that was won is given back on the thread that
// took it, which leaves the state as it was found.
bool OtherThreadCanWrite(CReaderWriterLock& lock)
{
    return std::async(std::launch::async, [&] {
        if (!lock.AcquireWriterLock(0))
            return false;
        lock.ReleaseWriterLock();
        return true;
    }).get();
}

// Polls once a millisecond for at most ten seconds and asks one last time, so a condition met
// right at the limit still passes. ASSERT_TRUE returns from this helper only; the calling test
// goes on after a failure.
void WaitUntil(const std::function<bool()>& condition)
{
    const auto limit = std::chrono::steady_clock::now() + 10s;
    while (!condition() && std::chrono::steady_clock::now() < limit)
        std::this_thread::sleep_for(1ms);
    ASSERT_TRUE(condition());
}

TEST(ReaderWriterLock, ZeroTimeoutNeverWaitsAndSucceedsWhenFree)
{
    CReaderWriterLock lock;
    ASSERT_TRUE(lock.AcquireWriterLock(0));
    EXPECT_TRUE(WriterPresent(lock));
    EXPECT_FALSE(OtherThreadCanWrite(lock));
    lock.ReleaseWriterLock();
    ASSERT_TRUE(lock.AcquireReaderLock(0));
    EXPECT_FALSE(OtherThreadCanWrite(lock));
    lock.ReleaseReaderLock();
    EXPECT_TRUE(OtherThreadCanWrite(lock));
    EXPECT_FALSE(WriterPresent(lock));
}

TEST(ReaderWriterLock, AQueuedWriterKeepsNewReadersOutButNotAHolder)
{
    CReaderWriterLock lock;
    ASSERT_TRUE(lock.AcquireReaderLock(0));
    std::atomic<bool> wrote{false};
    // This thread cannot enter while the main thread reads, so it queues, and that is the state
    // the rest of the test needs.
    std::thread writer([&] {
        ASSERT_TRUE(lock.AcquireWriterLock(CReaderWriterLock::INFINITE));
        wrote = true;
        lock.ReleaseWriterLock();
    });
    // Until the writer has queued, the probe gets its read entry and answers false, so the wait
    // ends once the queue has its effect.
    WaitUntil([&] { return WriterPresent(lock); });
    // A new reader times out behind the queued writer ...
    auto newReader = std::async(std::launch::async, [&] {
        // The limit must be finite: the main thread keeps its read entry until this attempt has
        // ended, so waiting without limit would block both.
        const bool got = lock.AcquireReaderLock(30);
        if (got)
            lock.ReleaseReaderLock();
        return got;
    });
    EXPECT_FALSE(newReader.get());
    // ... while the holder enters again at once.
    EXPECT_TRUE(lock.AcquireReaderLock(0));
    EXPECT_FALSE(wrote);
    // The main thread holds two read entries by now. This release leaves one, and one still keeps
    // the writer out.
    lock.ReleaseReaderLock();
    EXPECT_FALSE(wrote);
    lock.ReleaseReaderLock();
    // Joining first makes the value of wrote final before it is checked.
    writer.join();
    EXPECT_TRUE(wrote);
    EXPECT_FALSE(WriterPresent(lock));
}

TEST(ReaderWriterLock, ALoneReaderBecomesWriterAtOnceAndAReaderAgainAfterwards)
{
    CReaderWriterLock lock;
    ASSERT_TRUE(lock.AcquireReaderLock(0));
    ASSERT_TRUE(lock.AcquireReaderLock(0));
    // Both read entries belong to this thread, so there is no other reader to wait for and even a
    // zero time-out succeeds.
    ASSERT_TRUE(lock.AcquireWriterLock(0));
    EXPECT_TRUE(WriterPresent(lock));
    ASSERT_TRUE(lock.AcquireReaderLock(0));   // a writer may read too
    lock.ReleaseReaderLock();
    lock.ReleaseWriterLock();
    // Both earlier read entries remain: others read, nobody writes.
    EXPECT_FALSE(WriterPresent(lock));
    EXPECT_FALSE(OtherThreadCanWrite(lock));
    // Entries are counted: of the two reads, one is left after this, and only the next release
    // frees the lock for others.
    lock.ReleaseReaderLock();
    EXPECT_FALSE(OtherThreadCanWrite(lock));
    lock.ReleaseReaderLock();
    EXPECT_TRUE(OtherThreadCanWrite(lock));
}

TEST(ReaderWriterLock, AWriterThatReleasesItsWriteEntryWithReadsLeftHoldsOffQueuedWriters)
{
    CReaderWriterLock lock;
    ASSERT_TRUE(lock.AcquireWriterLock(0));
    ASSERT_TRUE(lock.AcquireReaderLock(0));
    std::atomic<bool> wrote{false};
    std::thread writer([&] {
        ASSERT_TRUE(lock.AcquireWriterLock(CReaderWriterLock::INFINITE));
        wrote = true;
        lock.ReleaseWriterLock();
    });
    // A pause has to do here, since WriterPresent would be true whether or not the writer has
    // queued: the main thread is writing itself.
    std::this_thread::sleep_for(20ms);
    lock.ReleaseWriterLock();
    // Gives a writer that was let in too early the time to set wrote.
    std::this_thread::sleep_for(20ms);
    EXPECT_FALSE(wrote);   // still a reader
    lock.ReleaseReaderLock();
    writer.join();
    EXPECT_TRUE(wrote);
}

TEST(ReaderWriterLock, AnUpgradingReaderGivesWayToTheOtherReaderAskingToWrite)
{
    CReaderWriterLock lock;
    ASSERT_TRUE(lock.AcquireReaderLock(0));
    // Each writer takes its place with ++order while it holds the write side, so the first one in
    // gets 1 and the second gets 2.
    std::atomic<int> order{0};
    std::atomic<int> upgradedAt{0};
    std::thread other([&] {
        ASSERT_TRUE(lock.AcquireReaderLock(0));
        ASSERT_TRUE(lock.AcquireWriterLock(CReaderWriterLock::INFINITE));   // waits for us
        upgradedAt = ++order;
        lock.ReleaseWriterLock();
        lock.ReleaseReaderLock();
    });
    // The main thread's read entry alone never makes this true; it turns true when the other
    // thread asks to write.
    WaitUntil([&] { return WriterPresent(lock); });
    // The other reader gave up its slot while it waits, so we are the only entered reader.
    ASSERT_TRUE(lock.AcquireWriterLock(0));
    const int ours = ++order;
    // The read entry from the start is still held after this, so the other thread gets in only
    // after the next release.
    lock.ReleaseWriterLock();
    lock.ReleaseReaderLock();
    other.join();
    EXPECT_EQ(ours, 1);
    EXPECT_EQ(upgradedAt, 2);
    EXPECT_TRUE(OtherThreadCanWrite(lock));
}

TEST(ReaderWriterLock, AFailedUpgradeWithNoWriterLeftStaysAReader)
{
    CReaderWriterLock lock;
    ASSERT_TRUE(lock.AcquireReaderLock(0));
    // Keeps the other thread a reader after its failed upgrade until the main thread has made its
    // checks.
    std::promise<void> checked;
    // -1 means still trying, 0 timed out, 1 got the lock. The main thread's read entry rules out a
    // success within the 30 ms.
    std::atomic<int> upgrade{-1};
    std::thread other([&] {
        ASSERT_TRUE(lock.AcquireReaderLock(0));
        upgrade = lock.AcquireWriterLock(30) ? 1 : 0;
        checked.get_future().wait();
        lock.ReleaseReaderLock();
    });
    WaitUntil([&] { return upgrade != -1; });
    EXPECT_EQ(upgrade, 0);
    // Two readers again: no writer queued, nobody else may write, we cannot upgrade at once.
    EXPECT_FALSE(WriterPresent(lock));
    EXPECT_FALSE(OtherThreadCanWrite(lock));
    EXPECT_FALSE(lock.AcquireWriterLock(0));
    // Only now may the other thread give up its read entry. The join that follows makes sure it
    // has, or the upgrade with a zero time-out could fail.
    checked.set_value();
    other.join();
    ASSERT_TRUE(lock.AcquireWriterLock(0));   // now alone
    lock.ReleaseWriterLock();
    lock.ReleaseReaderLock();
    EXPECT_TRUE(OtherThreadCanWrite(lock));
}

TEST(ReaderWriterLock, AnUpgradeThatTimesOutBehindAnotherWriterWaitsAsReaderThenTakesTheLock)
{
    CReaderWriterLock lock;
    ASSERT_TRUE(lock.AcquireReaderLock(0));
    std::atomic<int> order{0};
    std::atomic<int> writerAt{0}, upgradeAt{0};
    std::atomic<bool> upgraded{false};
    std::promise<void> otherIsReading;
    std::thread other([&] {
        ASSERT_TRUE(lock.AcquireReaderLock(0));
        // Signalled after the read entry is taken, so the plain writer starts when both readers
        // are already in.
        otherIsReading.set_value();
        upgraded = lock.AcquireWriterLock(30);
        upgradeAt = ++order;
        if (upgraded)
            lock.ReleaseWriterLock();
        lock.ReleaseReaderLock();
    });
    otherIsReading.get_future().wait();
    std::thread writer([&] {
        ASSERT_TRUE(lock.AcquireWriterLock(CReaderWriterLock::INFINITE));
        writerAt = ++order;
        lock.ReleaseWriterLock();
    });
    WaitUntil([&] { return WriterPresent(lock); });
    std::this_thread::sleep_for(80ms);   // the upgrade's 30 ms run out behind the writer
    // The main thread still reads, so neither the writer nor the upgrade can have finished.
    // Releasing that entry lets the writer go first, and the other thread's call returns only
    // after it.
    EXPECT_EQ(order, 0);
    lock.ReleaseReaderLock();
    writer.join();
    other.join();
    EXPECT_EQ(writerAt, 1);
    EXPECT_EQ(upgradeAt, 2);
    EXPECT_TRUE(upgraded);   // the only reader once the writer was through
    EXPECT_TRUE(OtherThreadCanWrite(lock));
}

TEST(ReaderWriterLock, QueuedWritersGoOneAtATimeThenAllReaders)
{
    CReaderWriterLock lock;
    ASSERT_TRUE(lock.AcquireWriterLock(0));
    std::atomic<int> inside{0}, maxInside{0}, writes{0}, reads{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < 3; ++i)
        threads.emplace_back([&] {
            ASSERT_TRUE(lock.AcquireWriterLock(CReaderWriterLock::INFINITE));
            const int now = ++inside;
            // Reading and storing maxInside are two steps, which is sound because the write lock
            // is held. Two writers inside together would make now 2, and the final check for 1
            // would fail.
            maxInside = std::max(maxInside.load(), now);
            std::this_thread::sleep_for(5ms);
            --inside;
            ++writes;
            lock.ReleaseWriterLock();
        });
    for (int i = 0; i < 3; ++i)
        threads.emplace_back([&] {
            ASSERT_TRUE(lock.AcquireReaderLock(CReaderWriterLock::INFINITE));
            ++reads;
            lock.ReleaseReaderLock();
        });
    std::this_thread::sleep_for(20ms);
    // The main thread has held the write side since before the threads began, so all six must
    // still be waiting.
    EXPECT_EQ(writes + reads, 0);
    lock.ReleaseWriterLock();
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(writes, 3);
    EXPECT_EQ(reads, 3);
    EXPECT_EQ(maxInside, 1);
    EXPECT_TRUE(OtherThreadCanWrite(lock));
}

// Many threads, nested entries, upgrades and time-outs: a writer is always alone.
TEST(ReaderWriterLock, WritersAreAloneUnderContention)
{
    CReaderWriterLock lock;
    std::atomic<int> readers{0}, writers{0};
    std::atomic<bool> fault{false};
    int shared = 0;   // touched only under the writer side; read under the reader side
    // Run right after a thread has counted itself in: a lone writer sees writers 1 and readers 0.
    // The result is kept in a flag that is tested once, after the joins.
    auto check = [&] {
        if (writers > 1 || (writers == 1 && readers > 0))
            fault = true;
    };
    std::vector<std::thread> threads;
    for (int t = 0; t < 6; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 300; ++i) {
                // Shifts the writing rounds from thread to thread: in round 0 threads 0 and 3
                // write while the others read.
                if ((i + t) % 3 == 0) {
                    // Odd threads give up after 2 ms, even ones wait as long as it takes. A failed
                    // attempt holds nothing, so there is nothing to release.
                    if (!lock.AcquireWriterLock(t % 2 ? 2 : CReaderWriterLock::INFINITE))
                        continue;
                    ++writers;
                    check();
                    ++shared;
                    ASSERT_TRUE(lock.AcquireReaderLock(0));
                    lock.ReleaseReaderLock();
                    // Counted out before the release; the other way round, the next writer could
                    // come in and see two.
                    --writers;
                    lock.ReleaseWriterLock();
                } else {
                    if (!lock.AcquireReaderLock(t % 2 ? 1 : 1000))
                        continue;
                    ++readers;
                    check();
                    [[maybe_unused]] volatile int seen = shared;
                    const bool upgrade = i % 7 == 0;
                    if (upgrade) {
                        // While an upgrade waits, the thread gives up its reader's slot and
                        // another writer may go through. Still counted as a reader, it would raise
                        // a false fault.
                        --readers;
                        if (lock.AcquireWriterLock(3)) {
                            ++writers;
                            check();
                            ++shared;
                            --writers;
                            lock.ReleaseWriterLock();
                        }
                        // Upgraded or timed out, the thread is a reader again at this point, so it
                        // counts as one.
                        ++readers;
                    }
                    ASSERT_TRUE(lock.AcquireReaderLock(0));
                    lock.ReleaseReaderLock();
                    --readers;
                    lock.ReleaseReaderLock();
                }
            }
        });
    for (auto& t : threads)
        t.join();
    EXPECT_FALSE(fault);
    EXPECT_TRUE(OtherThreadCanWrite(lock));
}

}  // namespace
