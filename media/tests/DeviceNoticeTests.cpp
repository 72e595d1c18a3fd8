// Device notices: every listener hears a notice, a listener that goes (even while a
// notice is out) hears no more, and the shared disc monitor stops with the last listener.
#include "media/DeviceNotice.h"

#include <gtest/gtest.h>

#include <string>

TEST(DeviceNotice, ListenersHearNoticesUntilTheyStop)
{
    std::string heard;
    int second = 0;
    const int first = ListenForDeviceNotices([&](int kind, bool arrival) {
        heard += "A" + std::to_string(kind) + (arrival ? "+" : "-");
        // The first notice ends the second listener before it is called.
        StopListeningForDeviceNotices(second);
        second = 0;
    });
    second = ListenForDeviceNotices([&](int kind, bool) { heard += "B" + std::to_string(kind); });
    int third = 0;
    third = ListenForDeviceNotices([&](int kind, bool) {
        heard += "C" + std::to_string(kind);
        // A listener may end itself from its own call.
        StopListeningForDeviceNotices(third);
    });

    AnnounceDeviceNotice(kDeviceNoticeDisc, true);
    EXPECT_EQ(heard, "A1+C1");
    heard.clear();
    AnnounceDeviceNotice(kDeviceNoticeCapture, true);
    EXPECT_EQ(heard, "A2+");

    StopListeningForDeviceNotices(0);
    StopListeningForDeviceNotices(12345);
    StopListeningForDeviceNotices(first);
    heard.clear();
    AnnounceDeviceNotice(kDeviceNoticeDisc, true);
    EXPECT_EQ(heard, "");
    EXPECT_FALSE(IsDiscMonitorRunning());

    // The last listener may end the monitor from inside a notice; a new listener starts
    // it again.
    int last = 0;
    last = ListenForDeviceNotices([&](int, bool arrival) {
        heard += arrival ? "L+" : "L-";
        StopListeningForDeviceNotices(last);
    });
    AnnounceDeviceNotice(kDeviceNoticeDisc, false);
    EXPECT_EQ(heard, "L-");
    EXPECT_FALSE(IsDiscMonitorRunning());
    const int again = ListenForDeviceNotices([](int, bool) {});
    StopListeningForDeviceNotices(again);
}
