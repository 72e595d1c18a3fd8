#include "modules/stagevid/DvdSubgraph.h"

#include "modules/stagevid/CoCVOStagevid.h"
#include "modules/stagevid/DibImage.h"

#include <dvdnav/dvdnav.h>
#include <dvdread/dvd_reader.h>
#include <gst/gst.h>
#include <libudev.h>

#include <chrono>
#include <cstring>
#include <thread>

namespace {

constexpr int kBlocksPerRead = 16;
// Reading stops after this many blocks without any picture or sound data (a disc that
// loops in its menus or stills), so a read never spins for ever.
constexpr int kMaxEmptyEvents = 20000;

bool IsOpticalDiscReadable(const char* node)
{
    dvd_reader_t* dvd = DVDOpen(node);
    if (!dvd)
        return false;
    DVDClose(dvd);
    return true;
}

} // namespace

bool DvdDecodersPresent(const std::vector<std::vector<std::string>>& needs)
{
    if (!EnsureGStreamer())
        return false;
    for (const auto& alternatives : needs) {
        bool found = false;
        for (const std::string& name : alternatives) {
            if (GstElementFactory* factory = gst_element_factory_find(name.c_str())) {
                gst_object_unref(factory);
                found = true;
                break;
            }
        }
        if (!found)
            return false;
    }
    return true;
}

const std::vector<std::vector<std::string>>& DvdDecoderNeeds()
{
    static const std::vector<std::vector<std::string>> needs{{"mpegpsdemux"}, {"avdec_mpeg2video", "mpeg2dec"}};
    return needs;
}

uint32_t MakeDvdTimecode(int64_t position)
{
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
    udev_enumerate_add_match_subsystem(enumerate, "block");
    udev_enumerate_add_match_property(enumerate, "ID_CDROM", "1");
    udev_enumerate_scan_devices(enumerate);
    for (udev_list_entry* e = udev_enumerate_get_list_entry(enumerate); e && found.empty(); e = udev_list_entry_get_next(e)) {
        udev_device* device = udev_device_new_from_syspath(context, udev_list_entry_get_name(e));
        if (!device)
            continue;
        const char* node = udev_device_get_devnode(device);
        if (node && IsOpticalDiscReadable(node))
            found = wxString::FromUTF8(node);
        udev_device_unref(device);
    }
    udev_enumerate_unref(enumerate);
    udev_unref(context);
    return found;
}

wxString ResolveDvdSource(const wxString& path)
{
    if (path == wxS("DVD"))
        return FindFirstDvdDrive();
    const int at = path.Upper().Find(wxS("/VIDEO_TS/"));
    if (path.StartsWith(wxS("/dev/")) && at > 0)
        return path.Left(size_t(at));
    return path;
}

CDvdSubgraph::~CDvdSubgraph()
{
    m_pipeline.Close();
    std::lock_guard lock(m_navLock);
    if (m_nav)
        dvdnav_close(m_nav);
    m_nav = nullptr;
}

bool CDvdSubgraph::WantPad(const std::string& name) const
{
    if (name.rfind("video_", 0) == 0)
        return true;
    if (name.rfind("audio_", 0) != 0 || name.size() < 8)
        return false;
    // AC-3 streams are 0x80 + n, DTS 0x88 + n, LPCM 0xa0 + n, MPEG audio 0xc0 + n.
    const long id = std::strtol(name.c_str() + 6, nullptr, 16);
    for (long base : {0x80L, 0x88L, 0xa0L, 0xc0L})
        if (id == base + m_audioStream)
            return true;
    return false;
}

bool CDvdSubgraph::ReadBlocks(std::vector<uint8_t>& data)
{
    std::lock_guard lock(m_navLock);
    if (!m_nav || m_ended)
        return false;
    uint8_t block[DVD_VIDEO_LB_LEN];
    int empty = 0;
    while (data.size() < size_t(kBlocksPerRead) * DVD_VIDEO_LB_LEN) {
        int32_t event = 0, length = 0;
        if (dvdnav_get_next_block(m_nav, block, &event, &length) != DVDNAV_STATUS_OK) {
            m_ended = true;
            break;
        }
        switch (event) {
        case DVDNAV_BLOCK_OK:
            data.insert(data.end(), block, block + length);
            empty = 0;
            continue;
        case DVDNAV_STILL_FRAME:
            // Menus and stills are not waited on: playback goes on at once.
            dvdnav_still_skip(m_nav);
            break;
        case DVDNAV_WAIT:
            dvdnav_wait_skip(m_nav);
            break;
        case DVDNAV_STOP:
            m_ended = true;
            break;
        case DVDNAV_SPU_CLUT_CHANGE:
            if (length >= int32_t(sizeof(uint32_t) * 16)) {
                std::memcpy(m_clut.data(), block, sizeof(uint32_t) * 16);
                m_haveClut = true;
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
    return !data.empty();
}

HRESULT CDvdSubgraph::BuildAndRender(const wxString& path, CVideoMixer* wizard)
{
    if (path.empty())
        return E_POINTER;
    if (!wizard)
        return E_POINTER;
    m_path = path.Left(260);
    m_source = ResolveDvdSource(path);
    if (m_source.empty())
        return E_FAIL;
    if (!DvdDecodersPresent(DvdDecoderNeeds())) {
        StagevidMessageBox("DVD decoder is not installed", "Cannot initialize", 0);
        return VFW_E_DVD_DECNOTENOUGH;
    }
    {
        std::lock_guard lock(m_navLock);
        if (dvdnav_open(&m_nav, m_source.utf8_str()) != DVDNAV_STATUS_OK) {
            m_nav = nullptr;
            return E_FAIL;
        }
        dvdnav_set_readahead_flag(m_nav, 1);
        dvdnav_set_PGC_positioning_flag(m_nav, 1);
        // The disc opens at its root menu, else its title menu, else its first play.
        if (dvdnav_menu_call(m_nav, DVD_MENU_Root) != DVDNAV_STATUS_OK)
            dvdnav_menu_call(m_nav, DVD_MENU_Title);
    }
    const HRESULT hr = Restart();
    if (FAILED(hr))
        return hr;
    m_wizard = wizard;
    return wizard->Attach(&m_pipeline, &m_streamId);
}

CMediaPipeline::StreamSource CDvdSubgraph::DiscStream()
{
    CMediaPipeline::StreamSource source;
    source.caps = "video/mpeg,mpegversion=2,systemstream=true";
    source.demuxer = "mpegpsdemux";
    source.wantPad = [this](const std::string& name) { return WantPad(name); };
    source.reader = [this](std::vector<uint8_t>& data) { return ReadBlocks(data); };
    if (m_subpictureOn) {
        // Subpicture stream n is 0x20 + n.
        source.isSubpicture = [this](const std::string& name) {
            return name.rfind("subpicture_", 0) == 0 &&
                   std::strtol(name.c_str() + 11, nullptr, 16) == 0x20 + m_subpictureStream;
        };
        source.subpictureLinked = [this](GstPad* sink) {
            std::array<uint32_t, 16> clut;
            {
                std::lock_guard lock(m_navLock);
                if (!m_haveClut)
                    return;
                clut = m_clut;
            }
            GstStructure* s = gst_structure_new("application/x-gst-dvd", "event", G_TYPE_STRING, "dvd-spu-clut-change", nullptr);
            for (int i = 0; i < 16; ++i) {
                char field[8];
                std::snprintf(field, sizeof field, "clut%02d", i);
                gst_structure_set(s, field, G_TYPE_INT, int(clut[size_t(i)]), nullptr);
            }
            gst_pad_send_event(sink, gst_event_new_custom(GST_EVENT_CUSTOM_DOWNSTREAM_OOB, s));
        };
    }
    return source;
}

HRESULT CDvdSubgraph::Restart()
{
    const bool running = m_pipeline.State() == 2;
    const HRESULT hr = m_pipeline.OpenStream(DiscStream(), m_path);
    if (FAILED(hr))
        return hr == VFW_E_CANNOT_RENDER ? E_FAIL : hr;
    return running ? m_pipeline.Run() : S_OK;
}

template <class Move>
HRESULT CDvdSubgraph::Reposition(Move move)
{
    const bool running = m_pipeline.State() == 2;
    m_pipeline.Close();
    {
        std::lock_guard lock(m_navLock);
        if (!m_nav)
            return E_FAIL;
        const HRESULT hr = move();
        if (FAILED(hr))
            return hr;
        m_ended = false;
    }
    const HRESULT hr = m_pipeline.OpenStream(DiscStream(), m_path);
    if (FAILED(hr))
        return hr == VFW_E_CANNOT_RENDER ? E_FAIL : hr;
    return running ? m_pipeline.Run() : S_OK;
}

HRESULT CDvdSubgraph::Stop()
{
    return m_pipeline.State() == 0 ? S_OK : CVMR9Subgraph::Stop();
}

HRESULT CDvdSubgraph::Seek(int64_t position)
{
    m_lastTimecode = MakeDvdTimecode(position);
    const uint64_t seconds = (m_lastTimecode & 0xFF) * 3600 + ((m_lastTimecode >> 8) & 0xFF) * 60 + ((m_lastTimecode >> 16) & 0xFF);
    return Reposition([&]() -> HRESULT {
        uint64_t* times = nullptr;
        uint64_t duration = 0;
        int32_t title = 0, part = 0;
        if (dvdnav_current_title_info(m_nav, &title, &part) != DVDNAV_STATUS_OK || title < 1)
            return E_FAIL;
        const uint32_t parts = dvdnav_describe_title_chapters(m_nav, title, &times, &duration);
        free(times);
        // A time past the title's end is no place to play.
        if (parts == 0 || seconds * 90000 >= duration)
            return E_FAIL;
        return dvdnav_time_search(m_nav, seconds * 90000) == DVDNAV_STATUS_OK ? S_OK : E_FAIL;
    });
}

HRESULT CDvdSubgraph::GetPositions(int64_t* current, int64_t* stop)
{
    if (current)
        *current = 0;
    if (stop)
        *stop = 0;
    int64_t now = 0;
    {
        std::lock_guard lock(m_navLock);
        if (!m_nav)
            return E_FAIL;
        // The read position runs ahead of the picture by the pipeline's buffer: whole
        // seconds are all the navigator's time codes give anyway.
        now = dvdnav_get_current_time(m_nav);
    }
    const int64_t duration = GetDuration();
    if (current)
        *current = now > 0 ? now / 90000 * 10000000 : 0;
    if (stop)
        *stop = duration;
    return S_OK;
}

int64_t CDvdSubgraph::GetDuration()
{
    std::lock_guard lock(m_navLock);
    if (!m_nav)
        return 0;
    int32_t title = 0, part = 0;
    if (dvdnav_current_title_info(m_nav, &title, &part) != DVDNAV_STATUS_OK || title < 1)
        return 0;
    uint64_t* times = nullptr;
    uint64_t duration = 0;
    const uint32_t parts = dvdnav_describe_title_chapters(m_nav, title, &times, &duration);
    free(times);
    if (parts == 0)
        return 0;
    return int64_t(duration / 90000) * 10000000;
}

HRESULT CDvdSubgraph::SetPlaySpan(int64_t start, int64_t finish)
{
    m_spanStart = start;
    m_spanFinish = finish;
    return S_OK;
}

bool CDvdSubgraph::IsPlaySpanEnd()
{
    if (m_spanFinish <= 0)
        return false;
    int64_t current = 0, stop = 0;
    if (FAILED(GetPositions(&current, &stop)))
        return false;
    if (current == stop && current != 0)
        return true;
    return current >= m_spanFinish;
}

bool CDvdSubgraph::GetImageAt(LONG positionMs, BYTE** image)
{
    if (!image)
        return false;
    *image = nullptr;
    if (positionMs > 2000 && FAILED(Seek(int64_t(positionMs - 2000) * 10000)))
        return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2000));
    m_pipeline.Pause();
    auto frame = m_pipeline.CurrentFrame();
    if (!frame || !frame->HasPixels())
        return false;
    *image = EncodeDibBlock(*frame, true, 1024);
    return *image != nullptr;
}

HRESULT CDvdSubgraph::PlayDVDTitle(LONG title, LONG audioStream, LONG subpictureStream)
{
    m_audioStream = audioStream > 7 ? 15 : audioStream;
    m_subpictureOn = subpictureStream <= 31;
    m_subpictureStream = m_subpictureOn ? subpictureStream : -1;
    return Reposition([&]() -> HRESULT {
        return dvdnav_title_play(m_nav, title) == DVDNAV_STATUS_OK ? S_OK : E_FAIL;
    });
}

bool CDvdSubgraph::SaveState(CDvdBookmarkState& state)
{
    CDvdBookmarkState s;
    if (!ReadDvdDiscId(m_source, s.discId))
        return false;
    std::lock_guard lock(m_navLock);
    if (!m_nav)
        return false;
    int32_t title = 0, part = 0;
    if (dvdnav_current_title_info(m_nav, &title, &part) != DVDNAV_STATUS_OK || title < 1)
        return false;
    s.title = uint32_t(title);
    s.chapter = uint32_t(part);
    const int64_t now = dvdnav_get_current_time(m_nav);
    s.timeMs = now > 0 ? uint32_t(now / 90) : 0;
    s.audioStream = m_audioStream;
    s.subpictureStream = m_subpictureOn ? m_subpictureStream : -1;
    int32_t angle = 1, angles = 1;
    if (dvdnav_get_angle_info(m_nav, &angle, &angles) == DVDNAV_STATUS_OK)
        s.angle = uint32_t(angle);
    state = s;
    return true;
}

bool CDvdSubgraph::LoadDVDBookmark(const wxString& path)
{
    CDvdBookmarkState state;
    if (FAILED(ReadDvdBookmarkFile(path, state)))
        return false;
    std::array<uint8_t, 16> disc{};
    // A bookmark of another disc is no place on this one.
    if (!ReadDvdDiscId(m_source, disc) || disc != state.discId)
        return false;
    m_audioStream = state.audioStream > 7 ? 15 : std::max<int32_t>(state.audioStream, 0);
    m_subpictureOn = state.subpictureStream >= 0 && state.subpictureStream <= 31;
    m_subpictureStream = m_subpictureOn ? state.subpictureStream : -1;
    return SUCCEEDED(Reposition([&]() -> HRESULT {
        if (dvdnav_title_play(m_nav, int32_t(state.title)) != DVDNAV_STATUS_OK)
            return E_FAIL;
        if (state.angle > 1)
            dvdnav_angle_change(m_nav, int32_t(state.angle));
        // Time search needs the navigator inside the title's cells: read up to its first block.
        uint8_t block[DVD_VIDEO_LB_LEN];
        for (int i = 0; i < 1000; ++i) {
            int32_t event = 0, length = 0;
            if (dvdnav_get_next_block(m_nav, block, &event, &length) != DVDNAV_STATUS_OK)
                return E_FAIL;
            if (event == DVDNAV_NAV_PACKET || event == DVDNAV_BLOCK_OK)
                break;
        }
        const uint64_t time = uint64_t(state.timeMs) * 90;
        return state.timeMs == 0 || dvdnav_time_search(m_nav, time) == DVDNAV_STATUS_OK ? S_OK : E_FAIL;
    }));
}
