/*
 * Plays a disc by feeding blocks read through m_reader into the inherited m_pipeline, with
 * DiscStream supplying the callbacks that read, choose pads and colour subpictures. BuildAndRender
 * opens both; later jumps go through Reposition, which closes the pipeline, moves the reader and
 * opens the pipeline again. Stream choices must be set before that reopening, because the new
 * demuxer's pads are matched against them. Reads run on a pipeline thread, which posts a notice at
 * the play span's finish so that IsPlaySpanEnd gets asked.
 */
#include "modules/stagevid/DvdSubgraph.h"

#include "modules/stagevid/CoCVOStagevid.h"
#include "modules/stagevid/DibImage.h"

#include <dvdread/dvd_reader.h>
#include <gst/gst.h>

#include <chrono>
#include <cstring>
#include <thread>

namespace {

// What one read hands the pipeline: 16 blocks of 2048 bytes.
constexpr size_t kBytesPerRead = 16 * DVD_VIDEO_LB_LEN;

} // namespace

bool DvdDecodersPresent(const std::vector<std::vector<std::string>>& needs)
{
    if (!EnsureGStreamer())
        return false;
    // One alternative is enough for a need, so avdec_mpeg2video or mpeg2dec alone will do for the
    // video; a single unmet need fails the whole check, and an empty list passes.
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

CDvdSubgraph::~CDvdSubgraph()
{
    // The pipeline's read callback uses m_reader, so the streaming threads must be gone before the
    // reader closes. Left to the base class, the pipeline would close only after m_reader was
    // destroyed.
    m_pipeline.Close();
    m_reader.Close();
}

bool CDvdSubgraph::WantPad(const std::string& name) const
{
    return IsWantedDvdPad(name, m_audioStream);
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
    // The disc opens at its root menu, else its title menu, else its first play.
    if (!m_reader.Open(m_source))
        return E_FAIL;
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
    source.reader = [this](std::vector<uint8_t>& data) {
        const bool more = m_reader.ReadBlocks(data, kBytesPerRead);
        NoticeProgress();
        return more;
    };
    if (m_subpictureOn) {
        // Subpicture stream n is 0x20 + n.
        source.isSubpicture = [this](const std::string& name) {
            // The digits after the 11-character prefix are hexadecimal: subpicture_23 parses to
            // 0x23 and matches stream 3.
            return name.rfind("subpicture_", 0) == 0 &&
                   std::strtol(name.c_str() + 11, nullptr, 16) == 0x20 + m_subpictureStream;
        };
        // Called before the demuxer's pad is linked to the overlay's queue, so the palette arrives
        // ahead of the first subpicture.
        source.subpictureLinked = [this](GstPad* sink) {
            std::array<uint32_t, 16> clut;
            if (!m_reader.GetPalette(clut))
                return;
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
    // Read first, since OpenStream closes the old pipeline and that resets the state to 0.
    const bool running = m_pipeline.State() == 2;
    const HRESULT hr = m_pipeline.OpenStream(DiscStream(), m_path);
    if (FAILED(hr))
        return hr == VFW_E_CANNOT_RENDER ? E_FAIL : hr;
    return running ? m_pipeline.Run() : S_OK;
}

void CDvdSubgraph::NoticeProgress()
{
    const int64_t finish = m_noticeFinish.load();
    if (finish <= 0 || m_finishNoticed.load())
        return;
    const int64_t now = m_reader.CurrentTime();
    // Ticks of 1/90000 s become 100-ns units by way of whole seconds: 449999 ticks give 4 s, or
    // 40000000, so a finish of 45000000 is noticed only from 450000 ticks on.
    if (now <= 0 || now / 90000 * 10000000 < finish)
        return;
    // A disc's own graph events come every second or so; ours come only at the end of
    // what plays, so the end of a span would otherwise pass unnoticed until then.
    m_finishNoticed = true;
    m_pipeline.PostNotice(EC_DVD_CURRENT_TIME);
}

template <class Move>
HRESULT CDvdSubgraph::Reposition(Move move)
{
    const bool running = m_pipeline.State() == 2;
    // Closing stops the reading thread, so move has the reader to itself and no late read can set
    // m_finishNoticed again. If move fails, the pipeline stays closed.
    m_pipeline.Close();
    m_finishNoticed = false;
    if (!m_reader.IsOpen() || !move())
        return E_FAIL;
    const HRESULT hr = m_pipeline.OpenStream(DiscStream(), m_path);
    if (FAILED(hr))
        return hr == VFW_E_CANNOT_RENDER ? E_FAIL : hr;
    return running ? m_pipeline.Run() : S_OK;
}

HRESULT CDvdSubgraph::Stop()
{
    // State 0 covers a closed pipeline too, which CMediaPipeline::Stop would refuse with
    // E_UNEXPECTED.
    return m_pipeline.State() == 0 ? S_OK : CVMR9Subgraph::Stop();
}

HRESULT CDvdSubgraph::Seek(int64_t position)
{
    m_lastTimecode = MakeDvdTimecode(position);
    // The timecode is read as hours in the lowest byte, then minutes, then seconds: 0x030201 is
    // 1:02:03, or 3723 s.
    const uint64_t seconds = (m_lastTimecode & 0xFF) * 3600 + ((m_lastTimecode >> 8) & 0xFF) * 60 + ((m_lastTimecode >> 16) & 0xFF);
    return Reposition([&] { return m_reader.SeekToSecond(seconds); });
}

HRESULT CDvdSubgraph::GetPositions(int64_t* current, int64_t* stop)
{
    if (current)
        *current = 0;
    if (stop)
        *stop = 0;
    if (!m_reader.IsOpen())
        return E_FAIL;
    // The read position runs ahead of the picture by the pipeline's buffer: whole
    // seconds are all the navigator's time codes give anyway.
    const int64_t now = m_reader.CurrentTime();
    const int64_t duration = GetDuration();
    if (current)
        *current = now > 0 ? now / 90000 * 10000000 : 0;
    if (stop)
        *stop = duration;
    return S_OK;
}

int64_t CDvdSubgraph::GetDuration()
{
    return m_reader.TitleLength() / 90000 * 10000000;
}

HRESULT CDvdSubgraph::SetPlaySpan(int64_t start, int64_t finish)
{
    m_spanStart = start;
    m_spanFinish = finish;
    m_noticeFinish = finish;
    // Cleared after the new finish is stored; the other way round, a read in between could spend
    // the single notice on the old finish.
    m_finishNoticed = false;
    return S_OK;
}

bool CDvdSubgraph::IsPlaySpanEnd()
{
    if (m_spanFinish <= 0)
        return false;
    int64_t current = 0, stop = 0;
    if (FAILED(GetPositions(&current, &stop)))
        return false;
    // Reaching the title's length ends a span whose finish lies beyond it. Both values are cut to
    // whole seconds, so they can be equal; zero is excluded, or a title with no length yet would
    // count as ended.
    if (current == stop && current != 0)
        return true;
    return current >= m_spanFinish;
}

bool CDvdSubgraph::GetImageAt(LONG positionMs, BYTE** image)
{
    if (!image)
        return false;
    *image = nullptr;
    // Milliseconds become 100-ns units: 10000 ms seeks to 80000000, second 8, and the wait lets a
    // running pipeline play the other two. Up to 2000 ms there is no seek.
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
    return Reposition([&] { return m_reader.PlayTitle(title); });
}

bool CDvdSubgraph::SaveState(CDvdBookmarkState& state)
{
    CDvdBookmarkState s;
    if (!ReadDvdDiscId(m_source, s.discId))
        return false;
    CDvdPosition position;
    if (!m_reader.GetPosition(position))
        return false;
    s.title = position.title;
    s.chapter = position.chapter;
    s.timeMs = position.timeMs;
    s.angle = position.angle;
    s.audioStream = m_audioStream;
    s.subpictureStream = m_subpictureOn ? m_subpictureStream : -1;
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
    // Nothing changes until the bookmark is read and its disc matched. Its values are then
    // bounded: audio 9 becomes 15 and -3 becomes 0, while subpicture 32, or the -1 that SaveState
    // writes for off, turns subpictures off.
    m_audioStream = state.audioStream > 7 ? 15 : std::max<int32_t>(state.audioStream, 0);
    m_subpictureOn = state.subpictureStream >= 0 && state.subpictureStream <= 31;
    m_subpictureStream = m_subpictureOn ? state.subpictureStream : -1;
    CDvdPosition position;
    position.title = state.title;
    position.chapter = state.chapter;
    position.timeMs = state.timeMs;
    position.angle = state.angle;
    return SUCCEEDED(Reposition([&] { return m_reader.Restore(position); }));
}
