#include "media/DeviceNotice.h"

#include "media/DvdDrives.h"
#include "platform/DvdDriveModule.h"

#include <wx/timer.h>

#include <map>
#include <memory>

namespace {

// The disc monitor: the system's block device events (through the DVD drive module), read
// on the event loop's thread.
class CDiscMonitor final : public wxTimer {
public:
    CDiscMonitor()
    {
        m_drives = DvdDriveFunctions();
        m_monitor = m_drives ? m_drives->openDiscMonitor() : nullptr;
        if (!m_monitor)
            return;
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
            m_drives->closeDiscMonitor(m_monitor);
        m_monitor = nullptr;
    }

    void Notify() override
    {
        while (m_monitor) {
            bool arrival = false;
            const int event = m_drives->nextDiscEvent(m_monitor, &arrival);
            if (event == dvddrivemodule::kNoEvent)
                break;
            // A listener may close the monitor: the loop then ends.
            if (event == dvddrivemodule::kDiscEvent)
                AnnounceDeviceNotice(kDeviceNoticeDisc, arrival);
        }
    }

private:
    const dvddrivemodule::Functions* m_drives = nullptr;
    void* m_monitor = nullptr;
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
