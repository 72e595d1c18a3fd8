// The DVD drive watch: the drives are looked at on the watch's thread, never the caller's;
// a disc notice looks again and tells of a changed answer; a look asked for while one is
// under way is not lost.
#include "media/DvdDriveWatch.h"

#include "media/DeviceNotice.h"
#include "media/DvdDrives.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

// One drive whose disc the test puts in and takes out; a gate can hold a look.
class GatedDrive final : public IDvdDriveSystem {
public:
    GatedDrive() { SetDvdDriveSystem(this); }
    ~GatedDrive() override { SetDvdDriveSystem(nullptr); }

    std::vector<wxString> ListOpticalDrives() override
    {
        lookedFrom = std::this_thread::get_id();
        std::unique_lock<std::mutex> lock(mutex);
        ++looks;
        entered.notify_all();
        open.wait(lock, [this] { return !held; });
        return {"/dev/sr0"};
    }
    bool HasVideoDvd(const wxString&) override { return disc.load(); }
    bool ReadLabel(const wxString&, wxString& label) override
    {
        label = "EASTER";
        return true;
    }
    wxString MountPoint(const wxString&) override { return wxString(); }

    void Hold()
    {
        std::lock_guard<std::mutex> lock(mutex);
        held = true;
    }
    void Release()
    {
        {
            std::lock_guard<std::mutex> lock(mutex);
            held = false;
        }
        open.notify_all();
    }
    void WaitForLook(int count)
    {
        std::unique_lock<std::mutex> lock(mutex);
        entered.wait(lock, [&] { return looks >= count; });
    }

    std::atomic<bool> disc{false};
    std::atomic<std::thread::id> lookedFrom{};
    std::mutex mutex;
    std::condition_variable entered, open;
    bool held = false;
    int looks = 0;
};

constexpr int kLimitMs = 5000;

TEST(DvdDriveWatch, LooksOffTheCallersThreadAndAgainAtADiscNotice)
{
    GatedDrive drive;
    drive.disc = true;
    std::atomic<int> changes{0};
    CDvdDriveWatch watch;
    watch.SetChanged([&] { ++changes; });
    EXPECT_FALSE(watch.HasVideoDvd()) << "nothing is known before the first look";
    watch.Start();
    ASSERT_TRUE(watch.WaitUntilLooked(kLimitMs));
    EXPECT_TRUE(watch.HasVideoDvd());
    EXPECT_NE(drive.lookedFrom.load(), std::this_thread::get_id());
    EXPECT_EQ(changes, 1);

    drive.disc = false;
    AnnounceDeviceNotice(kDeviceNoticeDisc, false);
    ASSERT_TRUE(watch.WaitUntilLooked(kLimitMs));
    EXPECT_FALSE(watch.HasVideoDvd());
    EXPECT_EQ(changes, 2);

    // A capture device says nothing about the drives.
    AnnounceDeviceNotice(kDeviceNoticeCapture, true);
    ASSERT_TRUE(watch.WaitUntilLooked(kLimitMs));
    EXPECT_EQ(drive.looks, 2);
}

TEST(DvdDriveWatch, ALookAskedForWhileOneIsUnderWayIsNotLost)
{
    GatedDrive drive;
    CDvdDriveWatch watch;
    drive.Hold();
    watch.Start();
    drive.WaitForLook(1);
    // The disc arrives while the first look is held: the caller is not held with it.
    drive.disc = true;
    watch.Refresh();
    EXPECT_FALSE(watch.HasVideoDvd());
    EXPECT_FALSE(watch.WaitUntilLooked(50));
    drive.Release();
    ASSERT_TRUE(watch.WaitUntilLooked(kLimitMs));
    EXPECT_TRUE(watch.HasVideoDvd());
    EXPECT_EQ(drive.looks, 2);
}

} // namespace
