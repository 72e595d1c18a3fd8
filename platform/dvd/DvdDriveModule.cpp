// The DVD drive module: the only thing that links udev, blkid and libdvdread for the
// program. The program opens it the first time the drives or a disc are looked at.
#include "platform/DvdDriveModule.h"

#include <blkid/blkid.h>
#include <dvdread/dvd_reader.h>
#include <dvdread/ifo_read.h>
#include <libudev.h>

#include <cstring>

namespace {

// Asks udev's device database: block devices whose ID_CDROM property is 1 go to the callback
// before the function returns. Without a udev context nothing is reported.
void ListOpticalDrives(dvddrivemodule::TakeText take, void* context)
{
    udev* system = udev_new();
    if (!system)
        return;
    udev_enumerate* enumerate = udev_enumerate_new(system);
    udev_enumerate_add_match_subsystem(enumerate, "block");
    udev_enumerate_add_match_property(enumerate, "ID_CDROM", "1");
    udev_enumerate_scan_devices(enumerate);
    for (udev_list_entry* entry = udev_enumerate_get_list_entry(enumerate); entry;
         entry = udev_list_entry_get_next(entry)) {
        udev_device* device = udev_device_new_from_syspath(system, udev_list_entry_get_name(entry));
        // A device can vanish between the scan and this lookup; it is skipped.
        if (!device)
            continue;
        if (const char* node = udev_device_get_devnode(device))
            take(node, context);
        // The node text belongs to the device, so the reference is dropped after the callback has
        // run.
        udev_device_unref(device);
    }
    udev_enumerate_unref(enumerate);
    udev_unref(system);
}

bool ReadLabel(const char* device, dvddrivemodule::TakeText take, void* context)
{
    blkid_probe probe = blkid_new_probe_from_filename(device);
    if (!probe)
        return false;
    bool found = false;
    const char* value = nullptr;
    // An unrecognised disc fails the probe and an unlabelled one the lookup; both give false.
    if (blkid_do_probe(probe) == 0 && blkid_probe_lookup_value(probe, "LABEL", &value, nullptr) == 0 && value) {
        // The value lies in the probe's memory and must be handed over before the probe is freed.
        take(value, context);
        found = true;
    }
    blkid_free_probe(probe);
    return found;
}

bool HasVideoDvd(const char* deviceOrFolder)
{
    dvd_reader_t* dvd = DVDOpen(deviceOrFolder);
    if (!dvd)
        return false;
    // Title 0 is the disc's main index, VIDEO_TS.IFO. Opening the reader alone does not prove a
    // video DVD, so this index decides.
    ifo_handle_t* ifo = ifoOpen(dvd, 0);
    const bool ok = ifo != nullptr;
    if (ifo)
        ifoClose(ifo);
    DVDClose(dvd);
    return ok;
}

struct DiscMonitor {
    udev* system = nullptr;
    udev_monitor* monitor = nullptr;
};

// Also cleans up after an OpenDiscMonitor that failed halfway, so the handle and either member may
// be null.
void CloseDiscMonitor(void* handle)
{
    auto* monitor = static_cast<DiscMonitor*>(handle);
    if (!monitor)
        return;
    if (monitor->monitor)
        udev_monitor_unref(monitor->monitor);
    if (monitor->system)
        udev_unref(monitor->system);
    delete monitor;
}

void* OpenDiscMonitor()
{
    auto* monitor = new DiscMonitor;
    monitor->system = udev_new();
    // The "udev" source delivers events after udev's rules have run, so the properties
    // NextDiscEvent reads are already filled in.
    if (monitor->system)
        monitor->monitor = udev_monitor_new_from_netlink(monitor->system, "udev");
    if (!monitor->monitor ||
        udev_monitor_filter_add_match_subsystem_devtype(monitor->monitor, "block", nullptr) < 0 ||
        udev_monitor_enable_receiving(monitor->monitor) < 0) {
        CloseDiscMonitor(monitor);
        return nullptr;
    }
    return monitor;
}

// Takes at most one event per call. On kNoEvent arrival is not written; otherwise it is true only
// when ID_CDROM_MEDIA is "1", so an optical drive's event without that property gives kDiscEvent
// and false.
int NextDiscEvent(void* handle, bool* arrival)
{
    auto* monitor = static_cast<DiscMonitor*>(handle);
    udev_device* device = monitor ? udev_monitor_receive_device(monitor->monitor) : nullptr;
    if (!device)
        return dvddrivemodule::kNoEvent;
    const char* media = udev_device_get_property_value(device, "ID_CDROM_MEDIA");
    const bool optical = udev_device_get_property_value(device, "ID_CDROM") != nullptr;
    const bool known = optical && udev_device_get_action(device) != nullptr;
    *arrival = media && std::strcmp(media, "1") == 0;
    udev_device_unref(device);
    return known ? dvddrivemodule::kDiscEvent : dvddrivemodule::kOtherEvent;
}

} // namespace

// The table is filled by position, so its entries must keep the order of the members of Functions.
// C linkage keeps the exported name unmangled.
extern "C" __attribute__((visibility("default"))) const dvddrivemodule::Functions* CantivoDvdDriveFunctions()
{
    static const dvddrivemodule::Functions table{
        dvddrivemodule::kInterfaceVersion,
        &ListOpticalDrives,
        &ReadLabel,
        &HasVideoDvd,
        &OpenDiscMonitor,
        &CloseDiscMonitor,
        &NextDiscEvent,
    };
    return &table;
}
