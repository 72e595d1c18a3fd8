/*
 * Finds a DVD source and plays it through one libdvdnav handle, which the reader's methods share
 * under m_lock. Helpers ending in Locked expect the caller to hold that lock, since a std::mutex
 * cannot be taken twice by one thread. ReadBlocks pulls data until the navigator stops and then
 * sets m_ended, after which it returns nothing until a successful move or a new open clears the
 * flag. Times inside the navigator are 90 kHz ticks, converted to seconds or milliseconds at the
 * edges.
 */
#include "modules/stagevid/dvdreader/DvdReader.h"

#include <dvdnav/dvdnav.h>
#include <dvdread/dvd_reader.h>
#include <libudev.h>

#include <cstdlib>
#include <cstring>

namespace {

// Reading stops after this many blocks without any picture or sound data (a disc that
// loops in its menus or stills), so a read never spins for ever.
constexpr int kMaxEmptyEvents = 20000;
// A time search needs the navigator inside the title's cells; this many blocks are read
// at most to get there.
constexpr int kMaxBlocksToEnterTitle = 1000;

// Opening is the whole test: a drive that is present but has no readable disc fails here and the
// search goes on.
bool IsOpticalDiscReadable(const char* node)
{
    dvd_reader_t* dvd = DVDOpen(node);
    if (!dvd)
        return false;
    DVDClose(dvd);
    return true;
}

} // namespace

uint32_t MakeDvdTimecode(int64_t position)
{
    // Fractions of a second are dropped. 37,250,000,000 units are 3725 seconds, that is 1 hour, 2
    // minutes and 5 seconds, packed as 0x00050201.
    uint32_t seconds = uint32_t(position / 10000 / 1000);
    uint32_t hours = 0, minutes = 0;
    if (seconds >= 3600) {
        hours = seconds / 3600;
        seconds %= 3600;
    }
    if (seconds >= 60) {
        minutes = seconds / 60;
        seconds %= 60;
    }
    return (hours & 0xFF) | minutes << 8 | seconds << 16;
}

wxString FindFirstDvdDrive()
{
    wxString found;
    udev* context = udev_new();
    if (!context)
        return found;
    udev_enumerate* enumerate = udev_enumerate_new(context);
    // Both matches must hold: a block device that udev has marked as an optical drive.
    udev_enumerate_add_match_subsystem(enumerate, "block");
    udev_enumerate_add_match_property(enumerate, "ID_CDROM", "1");
    udev_enumerate_scan_devices(enumerate);
    for (udev_list_entry* e = udev_enumerate_get_list_entry(enumerate); e && found.empty(); e = udev_list_entry_get_next(e)) {
        udev_device* device = udev_device_new_from_syspath(context, udev_list_entry_get_name(e));
        if (!device)
            continue;
        const char* node = udev_device_get_devnode(device);
        // The node's text belongs to the device object, so it is copied before the device is
        // released.
        if (node && IsOpticalDiscReadable(node))
            found = wxString::FromUTF8(node);
        udev_device_unref(device);
    }
    // The list entries belong to the enumeration, which therefore has to outlive the loop.
    udev_enumerate_unref(enumerate);
    udev_unref(context);
    return found;
}

bool IsWantedDvdPad(const std::string& padName, long audioStream)
{
    if (padName.rfind("video_", 0) == 0)
        return true;
    // Eight characters are the prefix and at least two hex digits.
    if (padName.rfind("audio_", 0) != 0 || padName.size() < 8)
        return false;
    // AC-3 streams are 0x80 + n, DTS 0x88 + n, LPCM 0xa0 + n, MPEG audio 0xc0 + n.
    const long id = std::strtol(padName.c_str() + 6, nullptr, 16);
    // The coding is not known here, so each base is tried: stream 1 accepts audio_81, audio_89,
    // audio_a1 and audio_c1.
    for (long base : {0x80L, 0x88L, 0xa0L, 0xc0L})
        if (id == base + audioStream)
            return true;
    return false;
}

wxString ResolveDvdSource(const wxString& path)
{
    if (path == wxS("DVD"))
        return FindFirstDvdDrive();
    // The search ignores case, but the cut is made in the path as given: in
    // "/dev/sr0/VIDEO_TS/Disc" the match is at 8, which leaves "/dev/sr0". A folder outside /dev/
    // is not cut.
    const int at = path.Upper().Find(wxS("/VIDEO_TS/"));
    if (path.StartsWith(wxS("/dev/")) && at > 0)
        return path.Left(size_t(at));
    return path;
}

CDvdReader::~CDvdReader()
{
    Close();
}

bool CDvdReader::Open(const wxString& deviceOrFolder)
{
    std::lock_guard lock(m_lock);
    // Kept so that RestartAfterEndLocked can open the same disc again.
    m_source = deviceOrFolder.utf8_string();
    return OpenLocked();
}

// Replaces any open handle and forgets the end mark and the palette. After a failure m_nav is
// null, which the other methods take as closed.
bool CDvdReader::OpenLocked()
{
    if (m_nav)
        dvdnav_close(m_nav);
    m_nav = nullptr;
    m_ended = false;
    m_havePalette = false;
    if (m_source.empty() || dvdnav_open(&m_nav, m_source.c_str()) != DVDNAV_STATUS_OK) {
        m_nav = nullptr;
        return false;
    }
    dvdnav_set_readahead_flag(m_nav, 1);
    // Positions then count from the start of the programme chain, not of the current chapter.
    dvdnav_set_PGC_positioning_flag(m_nav, 1);
    if (dvdnav_menu_call(m_nav, DVD_MENU_Root) != DVDNAV_STATUS_OK)
        dvdnav_menu_call(m_nav, DVD_MENU_Title);
    return true;
}

void CDvdReader::Close()
{
    std::lock_guard lock(m_lock);
    if (m_nav)
        dvdnav_close(m_nav);
    m_nav = nullptr;
}

bool CDvdReader::IsOpen() const
{
    std::lock_guard lock(m_lock);
    return m_nav != nullptr;
}

bool CDvdReader::ReadBlocks(std::vector<uint8_t>& data, size_t maxBytes)
{
    std::lock_guard lock(m_lock);
    if (!m_nav || m_ended)
        return false;
    // Bytes already in data are kept and do not count towards maxBytes.
    const size_t start = data.size();
    uint8_t block[DVD_VIDEO_LB_LEN];
    int empty = 0;
    while (data.size() - start < maxBytes) {
        int32_t event = 0, length = 0;
        if (dvdnav_get_next_block(m_nav, block, &event, &length) != DVDNAV_STATUS_OK) {
            m_ended = true;
            break;
        }
        switch (event) {
        case DVDNAV_BLOCK_OK:
            data.insert(data.end(), block, block + length);
            empty = 0;
            // Goes straight back to the loop and so past the counter below: only events in a row
            // without data add up.
            continue;
        case DVDNAV_STILL_FRAME:
            // Menus and stills are not waited on: playback goes on at once.
            dvdnav_still_skip(m_nav);
            break;
        // The navigator repeats this event until it is skipped, as it does a still frame.
        case DVDNAV_WAIT:
            dvdnav_wait_skip(m_nav);
            break;
        case DVDNAV_STOP:
            m_ended = true;
            break;
        case DVDNAV_SPU_CLUT_CHANGE:
            // A colour table is 16 entries of 4 bytes; a shorter event is ignored and the earlier
            // palette stays.
            if (length >= int32_t(sizeof(uint32_t) * 16)) {
                std::memcpy(m_palette.data(), block, sizeof(uint32_t) * 16);
                m_havePalette = true;
            }
            break;
        default:
            break;
        }
        if (m_ended || ++empty > kMaxEmptyEvents) {
            m_ended = true;
            break;
        }
    }
    // Data read before the end still counts as success; the next call then returns false.
    return data.size() > start;
}

bool CDvdReader::GetPalette(std::array<uint32_t, 16>& palette) const
{
    std::lock_guard lock(m_lock);
    if (!m_havePalette)
        return false;
    palette = m_palette;
    return true;
}

// The navigator stops for good at the end of what plays (it keeps no programme chain to
// jump from): a title asked for afterwards, as a looping cue asks for it, needs the disc
// opened again.
bool CDvdReader::RestartAfterEndLocked()
{
    // Before the end this is true at once and the disc is not opened again.
    return !m_ended || (m_nav && OpenLocked());
}

bool CDvdReader::PlayTitle(int32_t title)
{
    std::lock_guard lock(m_lock);
    // The order matters: a restart may replace m_nav, and the title is then played on the new
    // handle.
    if (!m_nav || !RestartAfterEndLocked() || dvdnav_title_play(m_nav, title) != DVDNAV_STATUS_OK)
        return false;
    m_ended = false;
    return true;
}

uint64_t CDvdReader::TitleLengthLocked() const
{
    int32_t title = 0, part = 0;
    // Title 0 means a menu, which has no length.
    if (!m_nav || dvdnav_current_title_info(m_nav, &title, &part) != DVDNAV_STATUS_OK || title < 1)
        return 0;
    uint64_t* times = nullptr;
    uint64_t duration = 0;
    const uint32_t parts = dvdnav_describe_title_chapters(m_nav, title, &times, &duration);
    // The library allocates the chapter times and leaves them to the caller; only the duration is
    // wanted.
    free(times);
    return parts == 0 ? 0 : duration;
}

bool CDvdReader::SeekToSecond(uint64_t second)
{
    std::lock_guard lock(m_lock);
    const uint64_t length = TitleLengthLocked();
    // A time past the title's end is no place to play.
    if (length == 0 || second * 90000 >= length)
        return false;
    if (dvdnav_time_search(m_nav, second * 90000) != DVDNAV_STATUS_OK)
        return false;
    m_ended = false;
    return true;
}

bool CDvdReader::Restore(const CDvdPosition& position)
{
    std::lock_guard lock(m_lock);
    if (!m_nav || !RestartAfterEndLocked() || dvdnav_title_play(m_nav, int32_t(position.title)) != DVDNAV_STATUS_OK)
        return false;
    m_ended = false;
    // Angle 1 is where a title starts. A refused angle does not stop the restore.
    if (position.angle > 1)
        dvdnav_angle_change(m_nav, int32_t(position.angle));
    if (position.timeMs == 0)
        return true;
    uint8_t block[DVD_VIDEO_LB_LEN];
    // The blocks read here are thrown away; they only bring the navigator into the title. The
    // saved chapter is not used, as the time alone fixes the place.
    for (int i = 0; i < kMaxBlocksToEnterTitle; ++i) {
        int32_t event = 0, length = 0;
        if (dvdnav_get_next_block(m_nav, block, &event, &length) != DVDNAV_STATUS_OK)
            return false;
        if (event == DVDNAV_NAV_PACKET || event == DVDNAV_BLOCK_OK)
            break;
    }
    // 1500 ms are 135,000 ticks. The value is widened first, since 32 bits would overflow after
    // about 13 hours.
    return dvdnav_time_search(m_nav, uint64_t(position.timeMs) * 90) == DVDNAV_STATUS_OK;
}

int64_t CDvdReader::CurrentTime() const
{
    std::lock_guard lock(m_lock);
    if (!m_nav)
        return 0;
    const int64_t now = dvdnav_get_current_time(m_nav);
    return now > 0 ? now : 0;
}

int64_t CDvdReader::TitleLength() const
{
    std::lock_guard lock(m_lock);
    return int64_t(TitleLengthLocked());
}

bool CDvdReader::GetPosition(CDvdPosition& position) const
{
    std::lock_guard lock(m_lock);
    int32_t title = 0, part = 0;
    if (!m_nav || dvdnav_current_title_info(m_nav, &title, &part) != DVDNAV_STATUS_OK || title < 1)
        return false;
    CDvdPosition p;
    p.title = uint32_t(title);
    p.chapter = uint32_t(part);
    const int64_t now = dvdnav_get_current_time(m_nav);
    // The inverse of the conversion in Restore; a negative time is stored as 0.
    p.timeMs = now > 0 ? uint32_t(now / 90) : 0;
    int32_t angle = 1, angles = 1;
    // Without angle information the default angle 1 stays.
    if (dvdnav_get_angle_info(m_nav, &angle, &angles) == DVDNAV_STATUS_OK)
        p.angle = uint32_t(angle);
    position = p;
    return true;
}
