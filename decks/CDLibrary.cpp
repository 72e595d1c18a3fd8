// The CD library is opened when a CD deck first lists or opens a drive, not with the
// program: every start would otherwise map and relocate it for a deck most runs never use.
// These definitions stand in for the library's own functions; the CD layer calls them as
// it would call the library. Without the library no drive is listed and none opens.
#include "platform/LibraryFunctions.h"

#include <cdio/cdio.h>

namespace {

struct CdioFunctions {
    decltype(&cdio_get_devices) getDevices = nullptr;
    decltype(&cdio_free_device_list) freeDeviceList = nullptr;
    decltype(&cdio_open) open = nullptr;
    decltype(&cdio_destroy) destroy = nullptr;
    decltype(&cdio_get_num_tracks) getNumTracks = nullptr;
    decltype(&cdio_get_first_track_num) getFirstTrackNum = nullptr;
    decltype(&cdio_get_track_lsn) getTrackLsn = nullptr;
    decltype(&cdio_get_track_sec_count) getTrackSecCount = nullptr;
    bool loaded = false;
};

const CdioFunctions& Cdio()
{
    return LibraryFunctionsOnce<CdioFunctions>("libcdio.so.19", [](void* library, CdioFunctions& t) {
        return ResolveLibraryFunction(library, "cdio_get_devices", t.getDevices) &&
               ResolveLibraryFunction(library, "cdio_free_device_list", t.freeDeviceList) &&
               ResolveLibraryFunction(library, "cdio_open", t.open) &&
               ResolveLibraryFunction(library, "cdio_destroy", t.destroy) &&
               ResolveLibraryFunction(library, "cdio_get_num_tracks", t.getNumTracks) &&
               ResolveLibraryFunction(library, "cdio_get_first_track_num", t.getFirstTrackNum) &&
               ResolveLibraryFunction(library, "cdio_get_track_lsn", t.getTrackLsn) &&
               ResolveLibraryFunction(library, "cdio_get_track_sec_count", t.getTrackSecCount);
    });
}

} // namespace

extern "C" {

char** cdio_get_devices(driver_id_t driver_id)
{
    return Cdio().loaded ? Cdio().getDevices(driver_id) : nullptr;
}

void cdio_free_device_list(char* device_list[])
{
    if (Cdio().loaded)
        Cdio().freeDeviceList(device_list);
}

CdIo_t* cdio_open(const char* psz_source, driver_id_t driver_id)
{
    return Cdio().loaded ? Cdio().open(psz_source, driver_id) : nullptr;
}

// The functions below are only reached with a drive the library opened.
void cdio_destroy(CdIo_t* p_cdio)
{
    Cdio().destroy(p_cdio);
}

track_t cdio_get_num_tracks(const CdIo_t* p_cdio)
{
    return Cdio().getNumTracks(p_cdio);
}

track_t cdio_get_first_track_num(const CdIo_t* p_cdio)
{
    return Cdio().getFirstTrackNum(p_cdio);
}

lsn_t cdio_get_track_lsn(const CdIo_t* p_cdio, track_t i_track)
{
    return Cdio().getTrackLsn(p_cdio, i_track);
}

unsigned int cdio_get_track_sec_count(const CdIo_t* p_cdio, track_t i_track)
{
    return Cdio().getTrackSecCount(p_cdio, i_track);
}

} // extern "C"
