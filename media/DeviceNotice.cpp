#include "media/DeviceNotice.h"

#include <libudev.h>
#include <wx/timer.h>

#include <cstring>
#include <map>
#include <memory>

namespace {

// The disc monitor: udev's block device events, read on the event loop's thread.
class CDiscMonitor final : public wxTimer {
public:
    CDiscMonitor()
    {
        m_udev = udev_new();
        if (!m_udev)
            return;
        m_monitor = udev_monitor_new_from_netlink(m_udev, "udev");
        if (!m_monitor || udev_monitor_filter_add_match_subsystem_devtype(m_monitor, "block", nullptr) < 0 ||
            udev_monitor_enable_receiving(m_monitor) < 0) {
            Close();
            return;
        }
        // The monitor's socket does not block: a timer looks at it.
        Start(500);
    }
    ~CDiscMonitor() override
    {
        Stop();
        Close();
    }
    bool IsRunning() const { return m_monitor != nullptr; }
    void Close()
    {
        if (m_monitor)
            udev_monitor_unref(m_monitor);
        m_monitor = nullptr;
        if (m_udev)
            udev_unref(m_udev);
        m_udev = nullptr;
    }

    void Notify() override
    {
        while (m_monitor) {
            udev_device* device = udev_monitor_receive_device(m_monitor);
            if (!device)
                break;
            const char* media = udev_device_get_property_value(device, "ID_CDROM_MEDIA");
            const bool optical = udev_device_get_property_value(device, "ID_CDROM") != nullptr;
            const bool known = optical && udev_device_get_action(device) != nullptr;
            const bool arrival = media && std::strcmp(media, "1") == 0;
            udev_device_unref(device);
            // A listener may close the monitor: the loop then ends.
            if (known)
                AnnounceDeviceNotice(kDeviceNoticeDisc, arrival);
        }
    }

private:
    udev* m_udev = nullptr;
    udev_monitor* m_monitor = nullptr;
};

struct Notices {
    std::map<int, std::shared_ptr<DeviceNoticeListener>> listeners;
    int nextId = 1;
    std::unique_ptr<CDiscMonitor> monitor;
    // A monitor that went while a notice was out: closed at once, deleted by a later call
    // (its own notice may still be on the way out of it).
    std::unique_ptr<CDiscMonitor> retired;
    int announcing = 0;
};

Notices& State()
{
    static Notices notices;
    return notices;
}

} // namespace

int ListenForDeviceNotices(DeviceNoticeListener listener)
{
    Notices& state = State();
    if (!state.announcing)
        state.retired.reset();
    const int id = state.nextId++;
    state.listeners[id] = std::make_shared<DeviceNoticeListener>(std::move(listener));
    if (!state.monitor)
        state.monitor = std::make_unique<CDiscMonitor>();
    return id;
}

void StopListeningForDeviceNotices(int id)
{
    Notices& state = State();
    if (state.listeners.erase(id) == 0 || !state.listeners.empty() || !state.monitor)
        return;
    state.monitor->Stop();
    state.monitor->Close();
    if (state.announcing)
        state.retired = std::move(state.monitor);
    else
        state.monitor.reset();
}

void AnnounceDeviceNotice(int kind, bool arrival)
{
    Notices& state = State();
    // The listeners of this moment; one that goes on the way is not called any more.
    std::map<int, std::shared_ptr<DeviceNoticeListener>> listeners = state.listeners;
    ++state.announcing;
    for (const auto& [id, listener] : listeners)
        if (state.listeners.count(id))
            (*listener)(kind, arrival);
    --state.announcing;
}

bool IsDiscMonitorRunning()
{
    return State().monitor && State().monitor->IsRunning();
}
