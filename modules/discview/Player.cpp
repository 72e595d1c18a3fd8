#include "modules/discview/Player.h"

#include "modules/discview/KeyFrames.h"

#include <dvdnav/dvdnav.h>
#include <dvdread/dvd_reader.h>
#include <gst/gst.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

namespace {

// What one read hands the pipeline: at most 16 blocks of 2048 bytes.
constexpr size_t kBytesPerRead = 16 * DVD_VIDEO_LB_LEN;
// While the disc holds a still the reader feeds padding this often, so the pipeline
// stays fed and a stop never waits long for the reader.
constexpr auto kStillPoll = std::chrono::milliseconds(20);
// Reading gives up after this many events without any data (a disc that loops without
// pictures).
constexpr int kMaxEmptyEvents = 20000;
constexpr ULONG kNoChapterTime = 0xFFFFFFFF;
// How far (90 kHz ticks) the reading may run ahead of the picture shown.
constexpr int64_t kReadAhead = 90000 * 3;
// How long one read waits for the picture to catch up before it hands over padding.
constexpr auto kThrottleWait = std::chrono::milliseconds(200);

// Keeps the stream fed without moving on: a padding pack unless something was read.
void FeedPadding(std::vector<uint8_t>& data, int64_t scr = 0)
{
    if (data.empty()) {
        const std::vector<uint8_t> pad = PaddingPackAt(scr);
        data.insert(data.end(), pad.begin(), pad.end());
    }
}

// Scanning backwards: a key frame is shown at least this long (faster, some are passed
// by), and is due this long after its stream time (the decoder's lead).
constexpr int64_t kBackMinShowMs = 80;
constexpr int64_t kBackLead = 90000 / 5;

struct LanguageId {
    char code[4];
    uint16_t primary;
};
// ISO 639-1 codes of the languages the selector names, with their Windows primary ids.
constexpr LanguageId kLanguages[] = {
    {"ar", 1}, {"bg", 2}, {"ca", 3}, {"zh", 4}, {"cs", 5}, {"da", 6}, {"de", 7}, {"el", 8}, {"en", 9},
    {"es", 10}, {"fi", 11}, {"fr", 12}, {"he", 13}, {"iw", 13}, {"hu", 14}, {"is", 15}, {"it", 16},
    {"ja", 17}, {"ko", 18}, {"nl", 19}, {"no", 20}, {"nb", 20}, {"nn", 20}, {"pl", 21}, {"pt", 22},
    {"ro", 24}, {"ru", 25}, {"sr", 26}, {"hr", 26}, {"sk", 27}, {"sq", 28}, {"sv", 29}, {"th", 30},
    {"tr", 31}, {"ur", 32}, {"id", 33}, {"in", 33}, {"uk", 34}, {"be", 35}, {"sl", 36}, {"et", 37},
    {"lv", 38}, {"lt", 39}, {"fa", 41}, {"vi", 42}, {"hy", 43}, {"az", 44}, {"eu", 45}, {"mk", 47},
    {"af", 54}, {"ka", 55}, {"fo", 56}, {"hi", 57}, {"ms", 62}, {"kk", 63}, {"sw", 65}, {"uz", 67},
    {"tt", 68}, {"bn", 69}, {"pa", 70}, {"gu", 71}, {"or", 72}, {"ta", 73}, {"te", 74}, {"kn", 75},
    {"ml", 76}, {"as", 77}, {"mr", 78}, {"sa", 79}, {"kok", 87}, {"mni", 88}, {"sd", 89}, {"ks", 96},
    {"ne", 97},
};

} // namespace

wxString FindMissingDvdElement()
{
    if (!EnsureGStreamer())
        return wxS("gstreamer");
    static const std::vector<std::vector<const char*>> needs{
        {"appsrc"}, {"mpegpsdemux"}, {"avdec_mpeg2video", "mpeg2dec"}, {"dvdspu"}, {"a52dec", "avdec_ac3"}};
    for (const auto& alternatives : needs) {
        bool found = false;
        for (const char* name : alternatives) {
            if (GstElementFactory* factory = gst_element_factory_find(name)) {
                gst_object_unref(factory);
                found = true;
                break;
            }
        }
        if (!found)
            return wxString::FromUTF8(alternatives.front());
    }
    return wxString();
}

LCID DvdLanguageCodeToLcid(uint16_t code)
{
    const char text[3] = {char(code >> 8), char(code & 0xFF), 0};
    for (const LanguageId& language : kLanguages)
        if (std::strcmp(language.code, text) == 0)
            return LCID(language.primary) | 0x400; // the language's main region
    return 0;
}

uint32_t MsToHmsf(uint64_t ms)
{
    const uint64_t seconds = ms / 1000;
    const uint32_t frames = uint32_t(ms % 1000 / 40);
    return uint32_t(seconds / 3600 & 0xFF) | uint32_t(seconds / 60 % 60) << 8 | uint32_t(seconds % 60) << 16 |
           frames << 24;
}

uint64_t HmsfToMs(uint32_t packed)
{
    const uint64_t hours = packed & 0xFF, minutes = packed >> 8 & 0xFF, seconds = packed >> 16 & 0xFF;
    const uint64_t frames = packed >> 24 & 0xFF;
    return ((hours * 60 + minutes) * 60 + seconds) * 1000 + frames * 1000 / 25;
}

CPlayer::CPlayer() = default;

CPlayer::~CPlayer()
{
    std::lock_guard lock(m_lock);
    Stop();
    m_rate = 1.0;
    m_state = 0;
    FreeInterfaces();
    m_title = 0;
    m_chapter = 0;
    m_state = 3;
}

void CPlayer::SetVideoWindow(IRenderTarget* target)
{
    std::lock_guard lock(m_targetLock);
    m_target = target;
}

void CPlayer::SetEventSink(std::function<void(LONG, LONG)> sink)
{
    std::lock_guard lock(m_eventLock);
    m_sink = std::move(sink);
}

bool CPlayer::SetNotifyWindow(std::function<void()> wake)
{
    std::lock_guard lock(m_lock);
    std::lock_guard events(m_eventLock);
    m_wake = std::move(wake);
    if (m_wake && !m_events.empty())
        m_wake();
    return true;
}

int64_t CPlayer::DueNow() const
{
    // Events of what was just read are due when that part of the disc is shown.
    if (m_pipelineRate < 0)
        return m_back.reading;
    if (!m_nav || !m_anchorSet)
        return -1;
    const int64_t time = dvdnav_get_current_time(m_nav);
    return time >= 0 ? time : -1;
}

void CPlayer::PostEvent(LONG code, LONG param1, int64_t due)
{
    std::function<void()> wake;
    {
        std::lock_guard lock(m_eventLock);
        m_events.push_back({code, param1, due});
        wake = m_wake;
    }
    if (wake)
        wake();
}

LONG CPlayer::HandleGraphEvents()
{
    // The engine takes an event and reacts to it in one step under its lock, so a
    // repositioning (under the same lock) finds the event either still queued or already
    // reacted to: one taken but not yet known to the engine was reported twice (a second
    // title change reset the marks the first had restored). The host is told outside
    // the lock, so a host that is slow to take an event never holds a release or a
    // transport call. An event of a part of the disc not shown yet waits (and holds the
    // ones after it, keeping the order); the answer is 1 while one waits.
    for (;;) {
        Event event{};
        std::function<void(LONG, LONG)> sink;
        {
            std::lock_guard lock(m_lock);
            const int64_t shown = ShownDueTime();
            {
                std::lock_guard events(m_eventLock);
                if (m_events.empty())
                    break;
                if (m_events.front().due >= 0 && shown >= 0 && m_events.front().due > shown)
                    return 1;
                event = m_events.front();
                m_events.pop_front();
                sink = m_sink;
            }
            if (event.code == EC_DVD_DISC_EJECTED) {
                CloseLocked();
                std::lock_guard events(m_eventLock);
                m_events.clear(); // the disc is gone: nothing after the ejection counts
            } else {
                // Known as delivered before the engine reacts: a reaction that starts the
                // pipeline again (the end of a scan) tells the host only what is new.
                if (event.code == EC_DVD_DOMAIN_CHANGE)
                    m_deliveredDomain = event.param1;
                else if (event.code == EC_DVD_VALID_UOPS_CHANGE)
                    m_deliveredUops = ULONG(event.param1);
                OnDvdEvent(event.code, event.param1);
            }
        }
        if (sink)
            sink(event.param1, event.code);
        if (event.code == EC_DVD_DISC_EJECTED)
            break;
    }
    return 0;
}

void CPlayer::OnDvdEvent(LONG code, LONG param1)
{
    switch (code) {
    case EC_DVD_DOMAIN_CHANGE:
    case EC_DVD_NO_FP_PGC:
    case EC_DVD_PLAYBACK_STOPPED:
        ResetRate();
        break;
    case EC_DVD_TITLE_CHANGE:
        m_title = ULONG(param1);
        break;
    case EC_DVD_CHAPTER_START:
        m_chapter = ULONG(param1);
        break;
    case EC_DVD_STILL_ON:
        ResetRate();
        if (param1 == 1)
            m_bStill = true;
        break;
    case EC_DVD_STILL_OFF:
        ResetRate();
        m_bStill = false;
        break;
    case EC_DVD_CURRENT_HMSF_TIME:
        if (param1 == 0)
            ResetRate();
        break;
    default:
        break;
    }
}

void CPlayer::RenderDvd(const wxString& path)
{
    std::lock_guard lock(m_lock);
    m_rate = 1.0;
    m_state = 0;
    m_volume = 0;
    m_muted = false; // a new disc starts at full volume
    if (HasDisc())
        CloseLocked();
    if (FAILED(BuildDvdGraph(path)))
        CloseLocked();
}

void CPlayer::CloseLocked()
{
    Stop();
    m_rate = 1.0;
    m_state = 0;
    FreeInterfaces();
    m_title = 0;
    m_chapter = 0;
    m_state = 3;
}

HRESULT CPlayer::BuildDvdGraph(const wxString& path)
{
    const wxString missing = FindMissingDvdElement();
    if (!missing.empty()) {
        DiscviewMessageBox(wxS("DVD decoder is not installed: ") + missing, wxS("Cannot initialize"), 0);
        return E_FAIL;
    }
    // "DVD" leaves the choice of drive to the reader: the first drive holding a disc.
    m_source = path.CmpNoCase(wxS("DVD")) == 0 ? FindFirstDvdDrive() : path;
    dvdnav_t* nav = nullptr;
    if (m_source.empty() || dvdnav_open(&nav, m_source.utf8_str()) != DVDNAV_STATUS_OK) {
        PostEvent(EC_DVD_ERROR, DVD_ERROR_Unexpected);
        return E_FAIL;
    }
    dvdnav_set_readahead_flag(nav, 1);
    dvdnav_set_PGC_positioning_flag(nav, 1);
    {
        std::lock_guard nl(m_navLock);
        m_nav = nav;
        m_lastDomain = m_deliveredDomain = kDomainFirstPlay;
        m_deliveredUops = 0;
        m_lastTitle = m_lastPart = -1;
        m_lastUops = 0;
        m_lastSecond = -1;
        m_inStill = false;
        m_scrambledReported = false;
        m_haveClut = false;
        m_audioStream = 0;
        m_subpictureOn = true;
        m_subpictureStream = 0;
    }
    m_framesPresented = 0;
    m_pipeline = std::make_unique<CMediaPipeline>();
    const HRESULT hr = StartPipeline();
    if (FAILED(hr)) {
        // A disc that opens but gives nothing to play; an encrypted one has said so.
        bool scrambled = false;
        {
            std::lock_guard nl(m_navLock);
            scrambled = m_scrambledReported;
        }
        if (!scrambled)
            PostEvent(EC_DVD_ERROR, DVD_ERROR_Unexpected);
        return hr;
    }
    m_rate = 1.0;
    Play();
    return S_OK;
}

bool CPlayer::WantPad(const std::string& name) const
{
    // Scanning shows the picture without sound.
    if (m_pipelineRate != 1.0)
        return name.rfind("video_", 0) == 0;
    // A menu's sound is its first stream.
    return IsWantedDvdPad(name, m_menuDomain ? 0 : long(m_audioStream));
}

double CPlayer::PipelineRateLocked() const
{
    const double rate = m_rate;
    return rate != 0.0 && DomainLocked() == kDomainTitle ? rate : 1.0;
}

bool CPlayer::IsSubpicturePad(const std::string& name) const
{
    // A scan backwards shows key frames alone.
    if (m_pipelineRate < 0 || name.rfind("subpicture_", 0) != 0)
        return false;
    const long id = std::strtol(name.c_str() + 11, nullptr, 16);
    // A menu's buttons are its first subpicture stream.
    if (m_menuDomain)
        return id == 0x20;
    return m_subpictureOn && id == 0x20 + long(m_subpictureStream);
}

void CPlayer::SendClut(GstPad* pad)
{
    if (!m_haveClut || !pad)
        return;
    GstStructure* s = gst_structure_new("application/x-gst-dvd", "event", G_TYPE_STRING, "dvd-spu-clut-change", nullptr);
    for (int i = 0; i < 16; ++i) {
        char field[8];
        std::snprintf(field, sizeof field, "clut%02d", i);
        gst_structure_set(s, field, G_TYPE_INT, int(m_clut[size_t(i)]), nullptr);
    }
    gst_pad_send_event(pad, gst_event_new_custom(GST_EVENT_CUSTOM_DOWNSTREAM_OOB, s));
}

void CPlayer::SendHighlight()
{
    if (!m_spuPad || !m_nav)
        return;
    int32_t button = 0;
    pci_t* pci = dvdnav_get_current_nav_pci(m_nav);
    dvdnav_highlight_area_t area{};
    if (!pci || dvdnav_get_current_highlight(m_nav, &button) != DVDNAV_STATUS_OK || button <= 0 ||
        dvdnav_get_highlight_area(pci, button, 0, &area) != DVDNAV_STATUS_OK) {
        GstStructure* s = gst_structure_new("application/x-gst-dvd", "event", G_TYPE_STRING,
                                            "dvd-spu-reset-highlight", nullptr);
        gst_pad_send_event(m_spuPad, gst_event_new_custom(GST_EVENT_CUSTOM_DOWNSTREAM_OOB, s));
        return;
    }
    GstStructure* s = gst_structure_new("application/x-gst-dvd", "event", G_TYPE_STRING, "dvd-spu-highlight",
                                        "button", G_TYPE_INT, int(button), "palette", G_TYPE_INT, int(area.palette),
                                        "sx", G_TYPE_INT, int(area.sx), "sy", G_TYPE_INT, int(area.sy), "ex",
                                        G_TYPE_INT, int(area.ex), "ey", G_TYPE_INT, int(area.ey), nullptr);
    gst_pad_send_event(m_spuPad, gst_event_new_custom(GST_EVENT_CUSTOM_DOWNSTREAM_OOB, s));
}

HRESULT CPlayer::StartPipeline()
{
    if (!m_pipeline)
        return E_FAIL;
    CMediaPipeline::StreamSource source;
    {
        std::lock_guard nl(m_navLock);
        m_menuDomain = m_nav && (dvdnav_is_domain_vmgm(m_nav) || dvdnav_is_domain_vtsm(m_nav) ||
                                 dvdnav_is_domain_fp(m_nav));
        m_pipelineRate = PipelineRateLocked();
        // Backwards the key frames play at normal speed on the scan's own clock.
        source.rate = m_pipelineRate > 0 ? m_pipelineRate.load() : 1.0;
        m_back = BackScan{};
    }
    source.caps = "video/mpeg,mpegversion=2,systemstream=true";
    source.demuxer = "mpegpsdemux";
    source.wantPad = [this](const std::string& name) { return WantPad(name); };
    source.reader = [this](std::vector<uint8_t>& data) { return ReadBlocks(data); };
    source.isSubpicture = [this](const std::string& name) { return IsSubpicturePad(name); };
    source.subpictureLinked = [this](GstPad* pad) {
        std::lock_guard nl(m_navLock);
        if (m_spuPad)
            gst_object_unref(m_spuPad);
        m_spuPad = GST_PAD(gst_object_ref(pad));
        SendClut(pad);
        if (m_menuDomain)
            SendHighlight();
    };
    m_stopReading = false;
    {
        std::lock_guard nl(m_navLock);
        m_anchorSet = false;
        m_throttledAt = -1;
        m_played = 0;
        m_playingSince.reset();
    }
    const HRESULT hr = m_pipeline->OpenStream(source, m_source);
    if (FAILED(hr))
        return hr;
    m_pipeline->PutVolume(m_muted ? -10000 : 0);
    m_pipeline->SetFrameListener([this] {
        std::shared_ptr<const CVideoFrame> frame = m_pipeline->CurrentFrame();
        if (frame)
            m_frameWidth = frame->width;
        std::lock_guard lock(m_targetLock);
        if (frame && m_target) {
            m_target->PresentFrame(std::move(frame));
            ++m_framesPresented;
        }
    });
    // The picture the pipeline prerolled on is the first one shown.
    if (auto frame = m_pipeline->CurrentFrame()) {
        m_frameWidth = frame->width;
        std::lock_guard lock(m_targetLock);
        if (m_target) {
            m_target->PresentFrame(std::move(frame));
            ++m_framesPresented;
        }
    }
    return S_OK;
}

void CPlayer::StopPipeline()
{
    if (!m_pipeline)
        return;
    m_stopReading = true;
    m_pipeline->SetFrameListener(nullptr);
    m_pipeline->Close();
    std::lock_guard nl(m_navLock);
    if (m_spuPad)
        gst_object_unref(m_spuPad);
    m_spuPad = nullptr;
}

template <class Move>
HRESULT CPlayer::Reposition(Move move)
{
    if (!HasDisc())
        return E_FAIL;
    StopPipeline();
    {
        // What was read but not shown never happened for the host. Where the disc is
        // (domain, title, chapter, operations) is told again from what the host last
        // heard, so none of it may stay queued: one read before the first picture had no
        // time to wait for and came twice (a second title change reset the marks the
        // first had brought back).
        std::lock_guard events(m_eventLock);
        std::erase_if(m_events, [](const Event& e) {
            return e.due >= 0 || e.code == EC_DVD_DOMAIN_CHANGE || e.code == EC_DVD_TITLE_CHANGE ||
                   e.code == EC_DVD_CHAPTER_START || e.code == EC_DVD_VALID_UOPS_CHANGE;
        });
    }
    bool moved = false;
    {
        std::lock_guard nl(m_navLock);
        m_lastDomain = m_deliveredDomain;
        m_lastTitle = m_title > 0 ? int32_t(m_title.load()) : -1;
        m_lastPart = m_chapter > 0 ? int32_t(m_chapter.load()) : -1;
        m_lastUops = m_deliveredUops;
        m_lastSecond = -1;
        // The navigator holds a still until told otherwise, whatever the new place is.
        if (m_inStill)
            dvdnav_still_skip(m_nav);
        moved = move();
        if (moved && m_inStill) {
            m_inStill = false;
            PostEvent(EC_DVD_STILL_OFF, 0);
        }
    }
    const HRESULT hr = StartPipeline();
    if (SUCCEEDED(hr) && m_state == 2)
        RunPipeline();
    if (!moved)
        return E_FAIL;
    return hr;
}

bool CPlayer::Scrambled(const uint8_t* block) const
{
    // Pack header (14 bytes plus stuffing), then the first packet; a PES packet of
    // sound or picture with its scrambling bits set is encrypted.
    size_t at = 14 + (block[13] & 0x07);
    if (at + 7 > DVD_VIDEO_LB_LEN || block[at] != 0 || block[at + 1] != 0 || block[at + 2] != 1)
        return false;
    const uint8_t id = block[at + 3];
    if (id != 0xE0 && id != 0xBD && (id & 0xE0) != 0xC0)
        return false;
    return (block[at + 6] & 0x30) != 0;
}

LONG CPlayer::DomainLocked() const
{
    if (!m_nav)
        return kDomainStop;
    if (dvdnav_is_domain_fp(m_nav))
        return kDomainFirstPlay;
    if (dvdnav_is_domain_vmgm(m_nav))
        return kDomainVideoManagerMenu;
    if (dvdnav_is_domain_vtsm(m_nav))
        return kDomainTitleSetMenu;
    if (dvdnav_is_domain_vts(m_nav))
        return kDomainTitle;
    return kDomainStop;
}

void CPlayer::CheckPosition()
{
    const LONG domain = DomainLocked();
    if (domain != m_lastDomain) {
        m_lastDomain = domain;
        PostEvent(EC_DVD_DOMAIN_CHANGE, domain, DueNow());
    }
    int32_t title = 0, part = 0;
    if (domain == kDomainTitle && dvdnav_current_title_info(m_nav, &title, &part) == DVDNAV_STATUS_OK &&
        title >= 1) {
        if (title != m_lastTitle) {
            m_lastTitle = title;
            m_lastPart = -1;
            m_lastSecond = -1;
            PostEvent(EC_DVD_TITLE_CHANGE, title, DueNow());
            // Read here, ahead of the picture, so asking for a chapter's start time
            // never waits on the disc.
            ReadChapterTimesLocked(title);
        }
        if (part != m_lastPart && part >= 1) {
            m_lastPart = part;
            PostEvent(EC_DVD_CHAPTER_START, part, DueNow());
        }
    }
    const ULONG uops = UopMaskFromUserOps(dvdnav_get_restrictions(m_nav));
    if (uops != m_lastUops) {
        m_lastUops = uops;
        PostEvent(EC_DVD_VALID_UOPS_CHANGE, LONG(uops), DueNow());
    }
}

void CPlayer::ReportReadFailure(std::unique_lock<std::mutex>& nl)
{
    const bool gone = ::access(m_source.utf8_str(), R_OK) != 0;
    nl.unlock();
    PostEvent(gone ? EC_DVD_DISC_EJECTED : EC_DVD_ERROR, gone ? 0 : DVD_ERROR_Unexpected);
}

bool CPlayer::DiscPresent()
{
    // A folder can vanish under open files without any read failing.
    const auto now = std::chrono::steady_clock::now();
    if (now - m_lastPresenceCheck > std::chrono::milliseconds(500)) {
        m_lastPresenceCheck = now;
        if (::access(m_source.utf8_str(), R_OK) != 0)
            return false;
    }
    return true;
}

bool CPlayer::AfterNavPacket(std::unique_lock<std::mutex>& nl)
{
    if (!DiscPresent()) {
        nl.unlock();
        PostEvent(EC_DVD_DISC_EJECTED, 0);
        return false;
    }
    CheckPosition();
    if (DomainLocked() == kDomainTitle) {
        const int64_t time = dvdnav_get_current_time(m_nav);
        const int64_t second = time > 0 ? time / 90000 : 0;
        if (second != m_lastSecond) {
            m_lastSecond = second;
            PostEvent(EC_DVD_CURRENT_HMSF_TIME, LONG(MsToHmsf(uint64_t(second) * 1000)), DueNow());
        }
    }
    return true;
}

bool CPlayer::ThrottleBackwards(std::unique_lock<std::mutex>& nl, int64_t due)
{
    const auto until = std::chrono::steady_clock::now() + kThrottleWait;
    while (!m_stopReading && due > PlayedLocked() + kReadAhead) {
        if (std::chrono::steady_clock::now() >= until)
            return false;
        nl.unlock();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        nl.lock();
    }
    return true;
}

std::vector<uint8_t> CPlayer::ReadKeyFrame(uint32_t blocks)
{
    std::vector<uint8_t> read;
    read.reserve(size_t(blocks) * DVD_VIDEO_LB_LEN);
    uint8_t block[DVD_VIDEO_LB_LEN];
    uint32_t got = 0;
    for (int i = 0; got < blocks && i < kMaxEmptyEvents; ++i) {
        int32_t event = 0, length = 0;
        if (dvdnav_get_next_block(m_nav, block, &event, &length) != DVDNAV_STATUS_OK)
            break;
        if (event == DVDNAV_BLOCK_OK && length == DVD_VIDEO_LB_LEN) {
            read.insert(read.end(), block, block + DVD_VIDEO_LB_LEN);
            ++got;
        } else if (event == DVDNAV_NAV_PACKET || event == DVDNAV_STOP || event == DVDNAV_STILL_FRAME) {
            break; // a shorter unit than its table says
        }
    }
    for (uint32_t b = 0; b < got; ++b)
        if (Scrambled(read.data() + size_t(b) * DVD_VIDEO_LB_LEN)) {
            m_scrambledReported = true;
            return {};
        }
    return FirstPicture(VideoPayloadOfBlocks(read.data(), got));
}

bool CPlayer::ReadBackwards(std::vector<uint8_t>& data)
{
    std::unique_lock nl(m_navLock);
    while (data.empty() && !m_stopReading) {
        if (!m_nav)
            return false;
        const double speed = -m_pipelineRate;
        const int64_t lastScr = m_back.stream;
        // The title's start is shown (or the navigator left the title): the stream is kept
        // fed until the time event ends the scan.
        if (m_back.atStart || DomainLocked() != kDomainTitle) {
            CheckPosition();
            nl.unlock();
            std::this_thread::sleep_for(kStillPoll);
            FeedPadding(data, lastScr);
            return true;
        }
        if (!ThrottleBackwards(nl, m_back.stream + kBackLead)) {
            nl.unlock();
            FeedPadding(data, lastScr);
            return true;
        }
        // Up to the navigation packet of the unit the navigator stands at.
        uint8_t block[DVD_VIDEO_LB_LEN];
        bool atUnit = false;
        for (int i = 0; !atUnit && i < kMaxEmptyEvents; ++i) {
            int32_t event = 0, length = 0;
            if (dvdnav_get_next_block(m_nav, block, &event, &length) != DVDNAV_STATUS_OK) {
                ReportReadFailure(nl);
                return false;
            }
            switch (event) {
            case DVDNAV_NAV_PACKET: atUnit = true; break;
            case DVDNAV_STILL_FRAME: dvdnav_still_skip(m_nav); break;
            case DVDNAV_WAIT: dvdnav_wait_skip(m_nav); break;
            case DVDNAV_CELL_CHANGE:
            case DVDNAV_VTS_CHANGE: CheckPosition(); break;
            case DVDNAV_STOP:
                nl.unlock();
                PostEvent(EC_DVD_PLAYBACK_STOPPED, 0);
                return false;
            default: break;
            }
        }
        if (!atUnit)
            return false;
        if (!DiscPresent()) {
            nl.unlock();
            PostEvent(EC_DVD_DISC_EJECTED, 0);
            return false;
        }
        const int64_t disc = std::max<int64_t>(0, dvdnav_get_current_time(m_nav));
        uint32_t position = 0, length = 0;
        dvdnav_get_position(m_nav, &position, &length);
        const dsi_t* dsi = dvdnav_get_current_nav_dsi(m_nav);
        const uint32_t pictureBlocks = dsi ? dsi->dsi_gi.vobu_1stref_ea : 0;
        // Faster than a key frame every kBackMinShowMs of the picture, some are passed by.
        const bool show = pictureBlocks > 0 &&
                          (m_back.lastDisc < 0 || double(m_back.lastDisc - disc) >= speed * kBackMinShowMs * 90);
        if (show) {
            std::vector<uint8_t> picture = ReadKeyFrame(pictureBlocks);
            if (m_scrambledReported) {
                // No decryption library: an encrypted disc cannot be shown.
                nl.unlock();
                PostEvent(EC_DVD_ERROR, DVD_ERROR_CopyProtectFail);
                return false;
            }
            if (!picture.empty()) {
                // The scan's clock runs on as the disc's time runs back, at the speed.
                if (m_back.lastDisc >= 0)
                    m_back.stream += int64_t(double(m_back.lastDisc - disc) / speed);
                const int64_t due = m_back.stream + kBackLead;
                const std::vector<uint8_t> packs = VideoPacks(picture, m_back.stream, due);
                data.insert(data.end(), packs.begin(), packs.end());
                m_back.frames.emplace_back(due, disc);
                m_back.lastDisc = disc;
                m_back.reading = due;
                CheckPosition();
                const int64_t second = disc / 90000;
                if (second != m_lastSecond) {
                    m_lastSecond = second;
                    PostEvent(EC_DVD_CURRENT_HMSF_TIME, LONG(MsToHmsf(uint64_t(second) * 1000)), due);
                }
            }
        }
        // Back to the unit before, or the title's start is reached: the decoder gives up
        // the last picture, and its time (second 0) ends the scan once shown.
        if (position == 0 || dvdnav_sector_search(m_nav, int64_t(position) - 1, SEEK_SET) != DVDNAV_STATUS_OK) {
            m_back.atStart = true;
            const std::vector<uint8_t> end = VideoPacks(SequenceEndCode(), m_back.stream, -1);
            data.insert(data.end(), end.begin(), end.end());
            m_lastSecond = 0;
            PostEvent(EC_DVD_CURRENT_HMSF_TIME, 0, m_back.reading);
        }
    }
    return !data.empty();
}

bool CPlayer::ReadBlocks(std::vector<uint8_t>& data)
{
    if (m_pipelineRate < 0)
        return ReadBackwards(data);
    uint8_t block[DVD_VIDEO_LB_LEN];
    int empty = 0;
    while (!m_stopReading && data.size() < kBytesPerRead) {
        std::unique_lock nl(m_navLock);
        if (!m_nav)
            return false;
        if (m_pipelineRate != 1.0 && DomainLocked() != kDomainTitle) {
            // The title played faster is over: what follows it waits for the pipeline
            // at normal speed, which the end of the scan starts once the host hears of
            // the new domain (the navigator may leave the title on an event that says
            // nothing of it).
            CheckPosition();
            nl.unlock();
            std::this_thread::sleep_for(kStillPoll);
            FeedPadding(data);
            return true;
        }
        if (m_throttledAt >= 0) {
            if (!Throttle(nl, m_throttledAt)) {
                nl.unlock();
                // Still ahead of the picture: keep the stream fed without moving on.
                FeedPadding(data);
                return true;
            }
            m_throttledAt = -1;
            if (!AfterNavPacket(nl))
                return false;
        }
        if (m_inStill) {
            // Hold the still: answer highlight changes and feed padding until it ends.
            int32_t event = 0, length = 0;
            if (dvdnav_get_next_block(m_nav, block, &event, &length) != DVDNAV_STATUS_OK)
                return false;
            if (event == DVDNAV_HIGHLIGHT) {
                SendHighlight();
                continue;
            }
            if (event == DVDNAV_STILL_FRAME) {
                if (!m_stillInfinite && std::chrono::steady_clock::now() >= m_stillEnd) {
                    dvdnav_still_skip(m_nav);
                    m_inStill = false;
                    PostEvent(EC_DVD_STILL_OFF, 0);
                    continue;
                }
                nl.unlock();
                std::this_thread::sleep_for(kStillPoll);
                FeedPadding(data);
                return true;
            }
            m_inStill = false;
            PostEvent(EC_DVD_STILL_OFF, 0);
            // The event is an ordinary one; handle it below on the next round.
            if (event == DVDNAV_BLOCK_OK)
                data.insert(data.end(), block, block + length);
            continue;
        }
        int32_t event = 0, length = 0;
        if (dvdnav_get_next_block(m_nav, block, &event, &length) != DVDNAV_STATUS_OK) {
            ReportReadFailure(nl);
            return false;
        }
        switch (event) {
        case DVDNAV_BLOCK_OK:
            if (!m_scrambledReported && Scrambled(block)) {
                // No decryption library: an encrypted disc cannot be shown.
                m_scrambledReported = true;
                nl.unlock();
                PostEvent(EC_DVD_ERROR, DVD_ERROR_CopyProtectFail);
                return false;
            }
            data.insert(data.end(), block, block + length);
            empty = 0;
            continue;
        case DVDNAV_NAV_PACKET: {
            // Keep the reading at most a little ahead of the picture, so the events
            // and the position describe what is shown.
            const int64_t navTime = dvdnav_get_current_time(m_nav);
            if (navTime >= 0 && !Throttle(nl, navTime)) {
                // Asked again on the next read, before anything further is read.
                m_throttledAt = navTime;
                break;
            }
            if (!AfterNavPacket(nl))
                return false;
            break;
        }
        case DVDNAV_STILL_FRAME: {
            const auto* still = reinterpret_cast<const dvdnav_still_event_t*>(block);
            m_inStill = true;
            m_stillInfinite = still->length == 0xFF;
            m_stillEnd = std::chrono::steady_clock::now() + std::chrono::seconds(m_stillInfinite ? 0 : still->length);
            pci_t* pci = dvdnav_get_current_nav_pci(m_nav);
            const bool buttons = pci && (pci->hli.hl_gi.btn_ns & 0x3F) > 0;
            CheckPosition();
            PostEvent(EC_DVD_STILL_ON, buttons ? 0 : 1, DueNow());
            break;
        }
        case DVDNAV_WAIT:
            dvdnav_wait_skip(m_nav);
            break;
        case DVDNAV_STOP:
            nl.unlock();
            PostEvent(EC_DVD_PLAYBACK_STOPPED, 0);
            return !data.empty();
        case DVDNAV_SPU_CLUT_CHANGE:
            if (length >= int32_t(sizeof(uint32_t) * 16)) {
                std::memcpy(m_clut.data(), block, sizeof(uint32_t) * 16);
                m_haveClut = true;
                SendClut(m_spuPad);
            }
            break;
        case DVDNAV_HIGHLIGHT:
            SendHighlight();
            break;
        case DVDNAV_CELL_CHANGE:
        case DVDNAV_VTS_CHANGE:
            CheckPosition();
            break;
        default:
            break;
        }
        if (m_throttledAt >= 0) {
            nl.unlock();
            FeedPadding(data);
            return true;
        }
        if (++empty > kMaxEmptyEvents)
            return !data.empty();
    }
    return !data.empty();
}

bool CPlayer::Throttle(std::unique_lock<std::mutex>& nl, int64_t time)
{
    if (!m_anchorSet) {
        m_anchorSet = true;
        m_timeAnchor = time;
        return true;
    }
    const auto until = std::chrono::steady_clock::now() + kThrottleWait;
    while (!m_stopReading && std::chrono::steady_clock::now() < until) {
        if (time - m_timeAnchor <= PlayedLocked() + kReadAhead)
            return true;
        nl.unlock();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        nl.lock();
    }
    return false;
}

int64_t CPlayer::PlayedLocked() const
{
    int64_t played = m_played;
    // Backwards the scan's own clock runs at normal speed.
    const double speed = m_pipelineRate > 0 ? m_pipelineRate.load() : 1.0;
    if (m_playingSince)
        played += int64_t(double(std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - *m_playingSince).count()) * 0.09 * speed);
    return played;
}

void CPlayer::RunPipeline()
{
    if (!m_pipeline || !m_pipeline->IsOpen())
        return;
    m_pipeline->Run();
    std::lock_guard nl(m_navLock);
    if (!m_playingSince)
        m_playingSince = std::chrono::steady_clock::now();
}

void CPlayer::PausePipeline()
{
    if (!m_pipeline || !m_pipeline->IsOpen())
        return;
    m_pipeline->Pause();
    std::lock_guard nl(m_navLock);
    m_played = PlayedLocked();
    m_playingSince.reset();
}

int64_t CPlayer::ShownTime()
{
    if (!m_pipeline || !m_pipeline->IsOpen())
        return -1;
    std::lock_guard nl(m_navLock);
    if (m_pipelineRate < 0) {
        // The last key frame due by now; those passed before it are forgotten.
        const int64_t played = PlayedLocked();
        auto& frames = m_back.frames;
        while (frames.size() > 1 && frames[1].first <= played)
            frames.pop_front();
        return frames.empty() ? -1 : frames.front().second;
    }
    if (!m_anchorSet)
        return -1;
    return m_timeAnchor + PlayedLocked();
}

int64_t CPlayer::ShownDueTime()
{
    if (!m_pipeline || !m_pipeline->IsOpen())
        return -1;
    {
        std::lock_guard nl(m_navLock);
        if (m_pipelineRate < 0)
            return PlayedLocked();
    }
    return ShownTime();
}

bool CPlayer::HasDisc() const
{
    std::lock_guard nl(m_navLock);
    return m_nav != nullptr;
}

bool CPlayer::InTitle() const
{
    std::lock_guard nl(m_navLock);
    return m_nav && dvdnav_is_domain_vts(m_nav);
}

HRESULT CPlayer::Play()
{
    std::lock_guard lock(m_lock);
    if (!m_pipeline || !m_pipeline->IsOpen()) {
        // A stop rewound the disc: it plays again from its start.
        if (HasDisc() && m_state == 0 && m_pipeline) {
            if (FAILED(StartPipeline()))
                return S_OK;
        } else {
            return S_OK;
        }
    }
    if (m_state == 2 && m_pipeline->State() == 2) {
        ResetRate();
        return S_OK;
    }
    RunPipeline();
    m_state = 2;
    if (m_bStill) {
        std::lock_guard nl(m_navLock);
        if (m_nav && dvdnav_still_skip(m_nav) == DVDNAV_STATUS_OK)
            m_bStill = false;
    }
    return S_OK;
}

HRESULT CPlayer::Pause(bool)
{
    std::lock_guard lock(m_lock);
    if (!m_pipeline || !m_pipeline->IsOpen())
        return S_OK;
    PausePipeline();
    m_state = 1;
    return S_OK;
}

HRESULT CPlayer::Stop()
{
    std::lock_guard lock(m_lock);
    if (!m_pipeline || !m_pipeline->IsOpen())
        return S_OK;
    // A pipeline scanning forwards ends here: the next one starts at normal speed.
    if (m_pipelineRate != 1.0)
        m_rate = 1.0;
    if (m_state == 2)
        ResetRate();
    if (m_state == 1 || m_state == 2) {
        StopPipeline();
        std::lock_guard nl(m_navLock);
        if (m_nav)
            dvdnav_reset(m_nav);
        m_lastDomain = m_deliveredDomain = kDomainFirstPlay;
        m_lastTitle = m_lastPart = -1;
        m_inStill = false;
        m_state = 0;
    }
    if (m_rate != 1.0)
        SetRate(1.0);
    return S_OK;
}

void CPlayer::Close()
{
    std::lock_guard lock(m_lock);
    CloseLocked();
}

void CPlayer::EnsureRunning()
{
    std::lock_guard lock(m_lock);
    if (!m_pipeline)
        return;
    if (!m_pipeline->IsOpen() && HasDisc())
        StartPipeline();
    if (m_pipeline->IsOpen() && m_pipeline->State() != 2)
        RunPipeline();
    m_state = 2;
}

HRESULT CPlayer::SetRate(double rate)
{
    if (rate > 16.0 || rate < -16.0)
        return HasDisc() ? E_UNEXPECTED : E_FAIL;
    return Scan(rate);
}

void CPlayer::ResetRate()
{
    if (m_rate != 1.0)
        SetRate(1.0);
}

HRESULT CPlayer::PlayForwards(uint32_t speed)
{
    return Scan(double(speed));
}

HRESULT CPlayer::PlayBackwards(uint32_t speed)
{
    return Scan(-double(speed));
}

HRESULT CPlayer::Scan(double rate)
{
    std::lock_guard lock(m_lock);
    if (!HasDisc())
        return E_FAIL;
    // Known first, so that a stopped preview starts at once at that speed.
    m_rate = rate;
    EnsureRunning();
    m_state = 2;
    double wanted = 1.0;
    {
        std::lock_guard nl(m_navLock);
        wanted = PipelineRateLocked();
    }
    if (wanted == m_pipelineRate)
        return S_OK;
    // The pipeline starts again at the new speed where the picture is (in a title), or
    // where the reading waits (after a title played faster).
    const int64_t place = StreamChangePlace();
    return Reposition([&] {
        // The second shown has been told already (told again at second 0, it would end
        // the scan).
        if (place >= 0)
            m_lastSecond = place / 90000;
        return ReturnToPlace(place);
    });
}

HRESULT CPlayer::ShowMenu(int menu)
{
    std::lock_guard lock(m_lock);
    if (!HasDisc())
        return E_FAIL;
    EnsureRunning();
    return Reposition([&] { return dvdnav_menu_call(m_nav, DVDMenuID_t(menu)) == DVDNAV_STATUS_OK; });
}

HRESULT CPlayer::Resume()
{
    std::lock_guard lock(m_lock);
    if (!HasDisc())
        return E_FAIL;
    EnsureRunning();
    return Reposition([&] {
        if (!dvdnav_is_domain_vmgm(m_nav) && !dvdnav_is_domain_vtsm(m_nav))
            return false;
        return dvdnav_menu_call(m_nav, DVD_MENU_Escape) == DVDNAV_STATUS_OK;
    });
}

uint32_t CPlayer::GetCurrentTimeCode()
{
    {
        std::lock_guard nl(m_navLock);
        if (!m_nav || !dvdnav_is_domain_vts(m_nav))
            return 0;
    }
    const int64_t shown = ShownTime();
    return shown > 0 ? MsToHmsf(uint64_t(shown) / 90) : 0;
}

void CPlayer::ReadChapterTimesLocked(int32_t title)
{
    std::lock_guard cl(m_chapterLock);
    if (m_chapterTimes.contains(title))
        return;
    // The title's own tables give each chapter's end; a chapter starts where the one
    // before it ends.
    std::vector<ULONG> starts;
    uint64_t* times = nullptr;
    uint64_t duration = 0;
    const uint32_t parts = dvdnav_describe_title_chapters(m_nav, title, &times, &duration);
    if (parts > 0) {
        starts.push_back(0);
        for (uint32_t i = 0; i + 1 < parts; ++i)
            starts.push_back(ULONG(times[i] / 90));
    }
    free(times);
    m_chapterTimes.emplace(title, std::move(starts));
}

HRESULT CPlayer::GetStartChapterTime(ULONG chapter, ULONG* ms)
{
    *ms = kNoChapterTime;
    std::lock_guard lock(m_lock);
    int32_t title = 0, part = 0;
    {
        std::lock_guard nl(m_navLock);
        if (!m_nav || dvdnav_current_title_info(m_nav, &title, &part) != DVDNAV_STATUS_OK || title < 1)
            return E_FAIL;
        if (m_title > 0)
            title = int32_t(m_title.load()); // the title shown; the reading may be past it
        ReadChapterTimesLocked(title);
    }
    std::lock_guard cl(m_chapterLock);
    const std::vector<ULONG>& starts = m_chapterTimes[title];
    if (chapter - 1 >= starts.size())
        return E_FAIL;
    *ms = starts[chapter - 1];
    return S_OK;
}

HRESULT CPlayer::SaveBookmark(wxString& path)
{
    std::lock_guard lock(m_lock);
    path.clear();
    CDvdBookmarkState state;
    const int64_t shown = ShownTime();
    {
        std::lock_guard nl(m_navLock);
        if (!m_nav)
            return S_OK;
        int32_t title = 0, part = 0;
        if (dvdnav_current_title_info(m_nav, &title, &part) != DVDNAV_STATUS_OK)
            return E_FAIL;
        // The place shown, which the reading runs ahead of. In a menu (title 0) the file
        // names no title and restores nothing, but the host still gets its new file: the
        // selector writes a stored bookmark into it to go there.
        const bool inTitle = title >= 1;
        state.title = !inTitle ? 0 : m_title > 0 ? m_title.load() : uint32_t(title);
        state.chapter = !inTitle ? 0 : m_chapter > 0 ? m_chapter.load() : uint32_t(part);
        const int64_t now = shown >= 0 ? shown : dvdnav_get_current_time(m_nav);
        state.timeMs = inTitle && now > 0 ? uint32_t(now / 90) : 0;
        int32_t angle = 1, angles = 1;
        if (dvdnav_get_angle_info(m_nav, &angle, &angles) == DVDNAV_STATUS_OK)
            state.angle = uint32_t(angle);
        state.audioStream = int32_t(m_audioStream);
        state.subpictureStream = m_subpictureOn ? int32_t(m_subpictureStream) : -1;
    }
    if (!ReadDvdDiscId(m_source, state.discId))
        return E_FAIL;
    return CreateDvdBookmarkTempFile(state, path);
}

bool CPlayer::RestoreBookmark(const wxString& path)
{
    std::lock_guard lock(m_lock);
    if (!HasDisc())
        return false;
    CDvdBookmarkState state;
    if (FAILED(ReadDvdBookmarkFile(path, state)))
        return false;
    std::array<uint8_t, 16> disc{};
    // A bookmark of another disc is no place on this one.
    if (!ReadDvdDiscId(m_source, disc) || disc != state.discId)
        return false;
    if (state.title < 1)
        return false; // a menu's place: nothing to go to
    EnsureRunning();
    return SUCCEEDED(Reposition([&] {
        if (dvdnav_title_play(m_nav, int32_t(state.title)) != DVDNAV_STATUS_OK)
            return false;
        m_audioStream = state.audioStream >= 0 && state.audioStream <= 7 ? ULONG(state.audioStream) : 0;
        m_subpictureOn = state.subpictureStream >= 0 && state.subpictureStream <= 31;
        m_subpictureStream = m_subpictureOn ? ULONG(state.subpictureStream) : 0;
        if (state.angle > 1)
            dvdnav_angle_change(m_nav, int32_t(state.angle));
        return state.timeMs == 0 || (EnterCells() && dvdnav_time_search(m_nav, uint64_t(state.timeMs) * 90) == DVDNAV_STATUS_OK);
    }));
}

bool CPlayer::EnterCells()
{
    // A time search needs the navigator inside the title's cells: read up to the first
    // navigation packet (the blocks are not played; the pipeline starts again).
    uint8_t block[DVD_VIDEO_LB_LEN];
    for (int i = 0; i < 1000; ++i) {
        int32_t event = 0, length = 0;
        if (dvdnav_get_next_block(m_nav, block, &event, &length) != DVDNAV_STATUS_OK)
            return false;
        if (event == DVDNAV_NAV_PACKET)
            return true;
        if (event == DVDNAV_STILL_FRAME)
            dvdnav_still_skip(m_nav);
        else if (event == DVDNAV_WAIT)
            dvdnav_wait_skip(m_nav);
        else if (event == DVDNAV_STOP)
            return false;
    }
    return false;
}

HRESULT CPlayer::PlayTitle(LONG title)
{
    std::lock_guard lock(m_lock);
    return Reposition([&] { return title >= 1 && dvdnav_title_play(m_nav, title) == DVDNAV_STATUS_OK; });
}

HRESULT CPlayer::PlayChapterInTitle(LONG title, LONG chapter)
{
    std::lock_guard lock(m_lock);
    return Reposition(
        [&] { return title >= 1 && chapter >= 1 && dvdnav_part_play(m_nav, title, chapter) == DVDNAV_STATUS_OK; });
}

HRESULT CPlayer::PlayAtTime(uint32_t packedTime)
{
    std::lock_guard lock(m_lock);
    return Reposition([&] {
        if (!dvdnav_is_domain_vts(m_nav))
            return false;
        m_lastSecond = -1;
        return dvdnav_time_search(m_nav, HmsfToMs(packedTime) * 90) == DVDNAV_STATUS_OK;
    });
}

HRESULT CPlayer::SelectAtPosition(LONG x, LONG y)
{
    std::lock_guard nl(m_navLock);
    if (!m_nav)
        return E_FAIL;
    pci_t* pci = dvdnav_get_current_nav_pci(m_nav);
    if (!pci || (pci->hli.hl_gi.btn_ns & 0x3F) == 0)
        return E_FAIL;
    // Pictures reach the host with square pixels: the rows are the disc's, the columns
    // are stretched from the disc's width.
    uint32_t width = 0, height = 0;
    const LONG shownWidth = m_frameWidth;
    if (shownWidth > 0 && dvdnav_get_video_resolution(m_nav, &width, &height) == DVDNAV_STATUS_OK && width > 0)
        x = LONG(int64_t(x) * width / shownWidth);
    return dvdnav_mouse_select(m_nav, pci, x, y) == DVDNAV_STATUS_OK ? S_OK : E_FAIL;
}

HRESULT CPlayer::ActivateAtPosition(LONG x, LONG y)
{
    std::lock_guard lock(m_lock);
    if (SelectAtPosition(x, y) != S_OK)
        return E_FAIL;
    EnsureRunning();
    return Reposition([&] {
        pci_t* pci = dvdnav_get_current_nav_pci(m_nav);
        return pci && dvdnav_button_activate(m_nav, pci) == DVDNAV_STATUS_OK;
    });
}

int64_t CPlayer::StreamChangePlace()
{
    const int64_t shown = ShownTime();
    std::lock_guard nl(m_navLock);
    if (!dvdnav_is_domain_vts(m_nav))
        return -1;
    return shown >= 0 ? shown : dvdnav_get_current_time(m_nav);
}

bool CPlayer::ReturnToPlace(int64_t place)
{
    return place < 0 || dvdnav_time_search(m_nav, uint64_t(place)) == DVDNAV_STATUS_OK;
}

HRESULT CPlayer::SelectAudioStream(ULONG stream)
{
    std::lock_guard lock(m_lock);
    if (!HasDisc())
        return E_FAIL;
    // Streams are a title's: first play and the menus keep theirs (a new place there
    // would also end a menu's still).
    if (!InTitle())
        return VFW_E_WRONG_STATE;
    ULONG streams = 0, current = 0;
    if (!GetCurrentAudio(streams, current) || stream >= streams)
        return E_INVALIDARG;
    EnsureRunning();
    const int64_t now = StreamChangePlace();
    return Reposition([&] {
        m_audioStream = stream;
        // The demuxer decides: the same place again, with the other stream taken.
        return ReturnToPlace(now);
    });
}

HRESULT CPlayer::SetSubpicture(bool on, ULONG stream)
{
    std::lock_guard lock(m_lock);
    if (!HasDisc())
        return E_FAIL;
    if (!InTitle())
        return VFW_E_WRONG_STATE;
    ULONG streams = 0, current = 0;
    bool enabled = false;
    GetCurrentSubpicture(streams, current, enabled);
    if (on && stream >= streams)
        return E_INVALIDARG;
    EnsureRunning();
    const int64_t now = StreamChangePlace();
    return Reposition([&] {
        m_subpictureOn = on;
        if (on)
            m_subpictureStream = stream;
        return ReturnToPlace(now);
    });
}

bool CPlayer::GetTitlesCount(LONG& count)
{
    std::lock_guard nl(m_navLock);
    int32_t titles = 0;
    if (!m_nav || dvdnav_get_number_of_titles(m_nav, &titles) != DVDNAV_STATUS_OK)
        return false;
    count = titles;
    return true;
}

bool CPlayer::GetChaptersCount(LONG title, LONG& count)
{
    std::lock_guard nl(m_navLock);
    int32_t parts = 0;
    if (!m_nav || dvdnav_get_number_of_parts(m_nav, title, &parts) != DVDNAV_STATUS_OK)
        return false;
    count = parts;
    return true;
}

bool CPlayer::GetCurrentDomain(ULONG& domain)
{
    std::lock_guard nl(m_navLock);
    if (!m_nav)
        return false;
    domain = ULONG(DomainLocked());
    return true;
}

namespace {

// Streams of a kind as the programme chain numbers them: one past the highest it has.
template <class HasStream>
ULONG CountStreams(uint8_t most, HasStream has)
{
    ULONG count = 0;
    for (uint8_t n = 0; n < most; ++n)
        if (has(n))
            count = n + 1u;
    return count;
}

} // namespace

bool CPlayer::GetCurrentAudio(ULONG& streams, ULONG& current)
{
    std::lock_guard nl(m_navLock);
    if (!m_nav)
        return false;
    streams = CountStreams(8, [&](uint8_t n) { return dvdnav_get_audio_logical_stream(m_nav, n) >= 0; });
    current = m_audioStream;
    return true;
}

bool CPlayer::GetAudioLanguage(ULONG stream, ULONG& lcid)
{
    std::lock_guard nl(m_navLock);
    if (!m_nav || stream > 7)
        return false;
    const uint16_t code = dvdnav_audio_stream_to_lang(m_nav, uint8_t(stream));
    if (code == 0xFFFF)
        return false;
    lcid = DvdLanguageCodeToLcid(code);
    return true;
}

bool CPlayer::GetCurrentUops(ULONG& uops)
{
    std::lock_guard nl(m_navLock);
    if (!m_nav)
        return false;
    uops = UopMaskFromUserOps(dvdnav_get_restrictions(m_nav));
    return true;
}

bool CPlayer::GetTotalTitleTime(ULONG& packed)
{
    std::lock_guard nl(m_navLock);
    int32_t title = 0, part = 0;
    if (!m_nav || dvdnav_current_title_info(m_nav, &title, &part) != DVDNAV_STATUS_OK || title < 1)
        return false;
    if (m_title > 0)
        title = int32_t(m_title.load());
    uint64_t* times = nullptr;
    uint64_t duration = 0;
    const uint32_t parts = dvdnav_describe_title_chapters(m_nav, title, &times, &duration);
    free(times);
    if (parts == 0)
        return false;
    packed = MsToHmsf(duration / 90);
    return true;
}

bool CPlayer::GetCurrentSubpicture(ULONG& streams, ULONG& current, bool& enabled)
{
    std::lock_guard nl(m_navLock);
    if (!m_nav)
        return false;
    streams = CountStreams(32, [&](uint8_t n) { return dvdnav_get_spu_logical_stream(m_nav, n) >= 0; });
    current = m_subpictureStream;
    enabled = m_subpictureOn && streams > 0;
    return true;
}

HRESULT CPlayer::GetTitleAttributes(ULONG, DVD_MenuAttributes* menu, DVD_TitleAttributes* attributes)
{
    std::lock_guard nl(m_navLock);
    if (!m_nav)
        return E_UNEXPECTED;
    DVD_TitleAttributes t;
    for (uint8_t n = 0; n < 8; ++n) {
        audio_attr_t attr{};
        if (dvdnav_get_audio_logical_stream(m_nav, n) < 0)
            continue;
        if (dvdnav_get_audio_attr(m_nav, n, &attr) != DVDNAV_STATUS_OK)
            continue;
        t.ulNumberOfAudioStreams = n + 1u;
        DVD_AudioAttributes& a = t.AudioAttributes[n];
        a.Language = DvdLanguageCodeToLcid(dvdnav_audio_stream_to_lang(m_nav, n));
        a.LanguageExtension = attr.code_extension;
        a.AudioFormat = attr.audio_format;
        a.dwFrequency = 48000;
        a.bNumberOfChannels = uint8_t(attr.channels + 1);
    }
    for (uint8_t n = 0; n < 32; ++n) {
        subp_attr_t attr{};
        if (dvdnav_get_spu_logical_stream(m_nav, n) < 0)
            continue;
        if (dvdnav_get_spu_attr(m_nav, n, &attr) != DVDNAV_STATUS_OK)
            continue;
        t.ulNumberOfSubpictureStreams = n + 1u;
        DVD_SubpictureAttributes& s = t.SubpictureAttributes[n];
        s.Type = attr.type == 1 ? DVD_SPType_Language : attr.type == 0 ? DVD_SPType_NotSpecified : DVD_SPType_Other;
        s.Language = DvdLanguageCodeToLcid(dvdnav_spu_stream_to_lang(m_nav, n));
        s.LanguageExtension = attr.code_extension;
    }
    *attributes = t;
    DVD_MenuAttributes m;
    // Menus of this engine carry their own sound and their buttons' subpicture.
    m.fAudioPresent = 1;
    m.fSubpicPresent = 1;
    *menu = m;
    return S_OK;
}

HRESULT CPlayer::SetMute(bool mute)
{
    std::lock_guard lock(m_lock);
    if (!m_pipeline || !m_pipeline->IsOpen())
        return S_OK;
    // Kept for the whole disc: a place without sound (a silent menu) still mutes the
    // places played after it, whose pipelines start at this volume.
    m_muted = mute;
    m_volume = mute ? -10000 : 0;
    if (!m_pipeline->HasAudio())
        return S_OK;
    return m_pipeline->PutVolume(m_volume);
}

void CPlayer::FreeInterfaces()
{
    std::lock_guard lock(m_lock);
    StopPipeline();
    m_pipeline.reset();
    std::lock_guard nl(m_navLock);
    if (m_nav)
        dvdnav_close(m_nav);
    m_nav = nullptr;
    std::lock_guard cl(m_chapterLock);
    m_chapterTimes.clear();
    m_bStill = false;
}
