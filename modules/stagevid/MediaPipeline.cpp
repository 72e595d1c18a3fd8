#include "modules/stagevid/MediaPipeline.h"

#include "modules/stagevid/ProgramStreamLength.h"

#include <gst/app/gstappsink.h>
#include <gst/app/gstappsrc.h>
#include <gst/gst.h>
#include <gst/video/video.h>
#include <sys/stat.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <thread>

namespace {

constexpr char kSoundFont[] = "/usr/share/sounds/sf2/FluidR3_GM.sf2";
constexpr int kOpenTimeoutMs = 10000;
constexpr int kSeekTimeoutMs = 5000;
constexpr int kFramesAhead = 3;

// Tests and benchmarks decode as fast as they can with CANTIVO_MEDIA_SYNC=0.
bool MediaSync()
{
    const char* v = std::getenv("CANTIVO_MEDIA_SYNC");
    return !(v && std::string(v) == "0");
}

GstElement* MakeAudioSink()
{
    const char* name = std::getenv("CANTIVO_AUDIO_SINK");
    GstElement* sink = nullptr;
    if (name && *name)
        sink = gst_element_factory_make(name, nullptr);
    if (!sink)
        sink = gst_element_factory_make("autoaudiosink", nullptr);
    if (sink && g_object_class_find_property(G_OBJECT_GET_CLASS(sink), "sync"))
        g_object_set(sink, "sync", MediaSync() ? TRUE : FALSE, nullptr);
    return sink;
}

// Adds the elements to the bin, links them in a chain from pad and starts them.
bool AddChain(GstElement* bin, GstPad* pad, std::initializer_list<GstElement*> chain);

} // namespace

bool EnsureGStreamer()
{
    static const bool ok = [] {
        GError* error = nullptr;
        const bool started = gst_init_check(nullptr, nullptr, &error);
        if (error) {
            std::fprintf(stderr, "GStreamer: %s\n", error->message);
            g_error_free(error);
        }
        return started;
    }();
    return ok;
}

bool PathExists(const wxString& path)
{
    struct stat st{};
    return !path.empty() && ::stat(path.utf8_str(), &st) == 0;
}

std::string PathToUri(const wxString& path)
{
    GError* error = nullptr;
    gchar* uri = gst_filename_to_uri(path.utf8_str(), &error);
    if (error)
        g_error_free(error);
    std::string out = uri ? uri : "";
    g_free(uri);
    return out;
}

double VolumeToLinear(LONG volume)
{
    if (volume <= -10000)
        return 0.0;
    if (volume >= 0)
        return 1.0;
    return std::pow(10.0, volume / 2000.0);
}

CMediaPipeline::CMediaPipeline() = default;

CMediaPipeline::~CMediaPipeline()
{
    Close();
}

void CMediaPipeline::Close()
{
    m_live = false;
    if (m_pipeline) {
        gst_element_set_state(m_pipeline, GST_STATE_NULL);
        gst_object_unref(m_pipeline);
    }
    {
        std::lock_guard lock(m_holdMutex);
        if (m_convertInput)
            gst_object_unref(m_convertInput);
        m_convertInput = nullptr;
        m_holdProbe = 0;
    }
    NewPause(AfterPreroll::ConvertAhead);
    // After the streaming threads are gone: nothing of this file is shown any more.
    NewGeneration();
    m_pipeline = m_decoder = m_videoSink = m_volume = m_overlay = nullptr;
    m_streamLength = 0;
    m_videoSinkReady = false;
    m_videoOpaque = false;
    m_streamFailed = false;
    m_state = 0;
    {
        std::lock_guard lock(m_frameMutex);
        m_frame.reset();
    }
    ClearEvents();
}

HRESULT CMediaPipeline::Open(const wxString& path, const Options& options)
{
    Close();
    m_path = path;
    m_options = options;
    m_lastError.clear();
    if (path.empty())
        return E_INVALIDARG;
    if (!PathExists(path))
        return VFW_E_NOT_FOUND;
    if (!EnsureGStreamer())
        return E_FAIL;
    m_pipeline = gst_pipeline_new(nullptr);
    m_decoder = gst_element_factory_make("uridecodebin", nullptr);
    if (!m_pipeline || !m_decoder) {
        if (m_decoder)
            gst_object_unref(m_decoder);
        m_decoder = nullptr;
        Close();
        return E_FAIL;
    }
    g_object_set(m_decoder, "uri", PathToUri(path).c_str(), nullptr);
    // Every stream is handed out and LinkPad sorts the pads by their caps, whatever order
    // they come in. Hiding the streams that do not match the wanted caps is no way to
    // pick them: decodebin then also hid the picture of most files (H.264, MPEG-4, MPEG
    // program streams, WMV) and handed on only their sound.
    GstCaps* caps = gst_caps_from_string("video/x-raw;audio/x-raw");
    g_object_set(m_decoder, "caps", caps, nullptr);
    gst_caps_unref(caps);
    gst_bin_add(GST_BIN(m_pipeline), m_decoder);
    g_signal_connect(m_decoder, "pad-added", G_CALLBACK(&CMediaPipeline::OnPadAdded), this);
    g_signal_connect(m_pipeline, "deep-element-added", G_CALLBACK(&CMediaPipeline::OnElementSetup), this);
    GstBus* bus = gst_pipeline_get_bus(GST_PIPELINE(m_pipeline));
    gst_bus_set_sync_handler(bus, reinterpret_cast<GstBusSyncHandler>(&CMediaPipeline::OnBusMessage), this, nullptr);
    gst_object_unref(bus);

    m_failed = false;
    m_opening = true;
    const bool prerolled = gst_element_set_state(m_pipeline, GST_STATE_PAUSED) != GST_STATE_CHANGE_FAILURE
                        && WaitForState(GST_STATE_PAUSED, kOpenTimeoutMs);
    m_opening = false;
    HRESULT hr = S_OK;
    if (!prerolled || m_failed)
        hr = E_RENDER_FAILED;
    else if (!m_videoSink && !m_volume)
        hr = VFW_E_CANNOT_RENDER;
    else if (options.videoRequired && !m_videoSink)
        hr = E_FAIL;
    if (FAILED(hr)) {
        const wxString error = m_lastError;
        Close();
        m_lastError = error;
        return hr;
    }
    ClearEvents();
    m_state = 0;
    PutVolume(m_volumeValue);
    m_streamLength = programstream::Length(path);
    m_live = true;
    return S_OK;
}

HRESULT CMediaPipeline::OpenLive(GstElement* videoSource, GstElement* audioSource, const wxString& name)
{
    Close();
    m_path = name;
    m_options = Options{};
    m_lastError.clear();
    if (!videoSource || !EnsureGStreamer()) {
        if (videoSource)
            gst_object_unref(videoSource);
        if (audioSource)
            gst_object_unref(audioSource);
        return E_FAIL;
    }
    m_pipeline = gst_pipeline_new(nullptr);
    // The device may give compressed pictures (many cameras send JPEG): decodebin hands
    // on raw video either way.
    m_decoder = gst_element_factory_make("decodebin", nullptr);
    if (!m_pipeline || !m_decoder) {
        gst_object_unref(videoSource);
        if (audioSource)
            gst_object_unref(audioSource);
        if (m_decoder)
            gst_object_unref(m_decoder);
        m_decoder = nullptr;
        Close();
        return E_FAIL;
    }
    gst_bin_add_many(GST_BIN(m_pipeline), videoSource, m_decoder, nullptr);
    g_signal_connect(m_decoder, "pad-added", G_CALLBACK(&CMediaPipeline::OnPadAdded), this);
    if (!gst_element_link(videoSource, m_decoder)) {
        if (audioSource)
            gst_object_unref(audioSource);
        Close();
        return E_FAIL;
    }
    if (audioSource) {
        gst_bin_add(GST_BIN(m_pipeline), audioSource);
        GstPad* pad = gst_element_get_static_pad(audioSource, "src");
        if (pad) {
            LinkPad(pad);
            gst_object_unref(pad);
        }
    }
    GstBus* bus = gst_pipeline_get_bus(GST_PIPELINE(m_pipeline));
    gst_bus_set_sync_handler(bus, reinterpret_cast<GstBusSyncHandler>(&CMediaPipeline::OnBusMessage), this, nullptr);
    gst_object_unref(bus);

    m_failed = false;
    m_opening = true;
    const bool paused = gst_element_set_state(m_pipeline, GST_STATE_PAUSED) != GST_STATE_CHANGE_FAILURE
                     && WaitForState(GST_STATE_PAUSED, kOpenTimeoutMs);
    m_opening = false;
    if (!paused || m_failed) {
        const wxString error = m_lastError;
        Close();
        m_lastError = error;
        return E_FAIL;
    }
    ClearEvents();
    m_state = 0;
    PutVolume(m_volumeValue);
    m_live = true;
    return S_OK;
}

HRESULT CMediaPipeline::OpenStream(const StreamSource& source, const wxString& name)
{
    Close();
    m_path = name;
    m_options = Options{};
    m_stream = source;
    m_lastError.clear();
    if (!EnsureGStreamer() || !m_stream.reader)
        return E_FAIL;
    m_pipeline = gst_pipeline_new(nullptr);
    GstElement* appsrc = gst_element_factory_make("appsrc", nullptr);
    GstElement* demuxer = gst_element_factory_make(m_stream.demuxer.c_str(), nullptr);
    if (!m_pipeline || !appsrc || !demuxer) {
        if (appsrc)
            gst_object_unref(appsrc);
        if (demuxer)
            gst_object_unref(demuxer);
        Close();
        return VFW_E_CANNOT_RENDER;
    }
    GstCaps* caps = gst_caps_from_string(m_stream.caps.c_str());
    g_object_set(appsrc, "caps", caps, "format", GST_FORMAT_BYTES, "stream-type", 0 /* stream */,
                 "max-bytes", guint64(512 * 1024), nullptr);
    gst_caps_unref(caps);
    GstAppSrcCallbacks callbacks{};
    callbacks.need_data = [](GstAppSrc* src, guint, gpointer self) {
        auto* pipeline = static_cast<CMediaPipeline*>(self);
        std::vector<uint8_t> data;
        if (!pipeline->m_stream.reader(data) || data.empty()) {
            gst_app_src_end_of_stream(src);
            return;
        }
        GstBuffer* buffer = gst_buffer_new_allocate(nullptr, data.size(), nullptr);
        gst_buffer_fill(buffer, 0, data.data(), data.size());
        gst_app_src_push_buffer(src, buffer);
    };
    gst_app_src_set_callbacks(GST_APP_SRC(appsrc), &callbacks, this, nullptr);
    gst_bin_add_many(GST_BIN(m_pipeline), appsrc, demuxer, nullptr);
    gst_element_link(appsrc, demuxer);
    if (m_stream.isSubpicture) {
        m_overlay = gst_element_factory_make("dvdspu", nullptr);
        if (m_overlay)
            gst_bin_add(GST_BIN(m_pipeline), m_overlay);
    }
    g_signal_connect(demuxer, "pad-added", G_CALLBACK(&CMediaPipeline::OnDemuxPadAdded), this);
    GstBus* bus = gst_pipeline_get_bus(GST_PIPELINE(m_pipeline));
    gst_bus_set_sync_handler(bus, reinterpret_cast<GstBusSyncHandler>(&CMediaPipeline::OnBusMessage), this, nullptr);
    gst_object_unref(bus);

    m_failed = false;
    m_opening = true;
    // The demuxer's streams appear only once data flows, so the pipeline reaches paused
    // before it has a sink; it has prerolled when the picture's sink has too.
    bool prerolled = gst_element_set_state(m_pipeline, GST_STATE_PAUSED) != GST_STATE_CHANGE_FAILURE
                  && WaitForState(GST_STATE_PAUSED, kOpenTimeoutMs);
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kOpenTimeoutMs);
    while (prerolled && !m_videoSinkReady && !m_failed && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    prerolled = prerolled && m_videoSinkReady && WaitForState(GST_STATE_PAUSED, kOpenTimeoutMs);
    m_opening = false;
    HRESULT hr = S_OK;
    if (m_failed)
        hr = E_RENDER_FAILED;
    else if (!prerolled || !m_videoSink)
        hr = VFW_E_CANNOT_RENDER;
    if (FAILED(hr)) {
        const wxString error = m_lastError;
        Close();
        m_lastError = error;
        return hr;
    }
    ClearEvents();
    m_state = 0;
    PutVolume(m_volumeValue);
    m_live = true;
    return S_OK;
}

namespace {
// A stream fed as it is read cannot be seeked, so its speed is set where the segments
// leave the demuxer: each one carries the stream's rate, as after a rate seek.
GstPadProbeReturn PlayAtStreamRate(GstPad*, GstPadProbeInfo* info, gpointer rate)
{
    GstEvent* event = GST_PAD_PROBE_INFO_EVENT(info);
    if (GST_EVENT_TYPE(event) != GST_EVENT_SEGMENT)
        return GST_PAD_PROBE_OK;
    const GstSegment* segment = nullptr;
    gst_event_parse_segment(event, &segment);
    GstSegment scaled;
    gst_segment_copy_into(segment, &scaled);
    scaled.rate = *static_cast<const double*>(rate);
    // Faster than normal, a decoder may leave out pictures it cannot show in time.
    if (scaled.rate > 1.0)
        scaled.flags = GstSegmentFlags(scaled.flags | GST_SEGMENT_FLAG_TRICKMODE);
    GstEvent* replaced = gst_event_new_segment(&scaled);
    gst_event_set_seqnum(replaced, gst_event_get_seqnum(event));
    gst_event_unref(event);
    GST_PAD_PROBE_INFO_DATA(info) = replaced;
    return GST_PAD_PROBE_OK;
}
} // namespace

void CMediaPipeline::OnDemuxPadAdded(GstElement*, GstPad* pad, void* selfPtr)
{
    auto* self = static_cast<CMediaPipeline*>(selfPtr);
    if (self->m_stream.rate != 1.0)
        gst_pad_add_probe(pad, GST_PAD_PROBE_TYPE_EVENT_DOWNSTREAM, &PlayAtStreamRate, &self->m_stream.rate, nullptr);
    gchar* padName = gst_pad_get_name(pad);
    const std::string name = padName ? padName : "";
    g_free(padName);
    if (self->m_overlay && self->m_stream.isSubpicture && self->m_stream.isSubpicture(name)) {
        GstPad* sink = gst_element_get_static_pad(self->m_overlay, "subpicture");
        if (sink && !gst_pad_is_linked(sink)) {
            GstElement* queue = gst_element_factory_make("queue", nullptr);
            gst_bin_add(GST_BIN(self->m_pipeline), queue);
            GstPad* queueIn = gst_element_get_static_pad(queue, "sink");
            GstPad* queueOut = gst_element_get_static_pad(queue, "src");
            const bool linked = gst_pad_link(queueOut, sink) == GST_PAD_LINK_OK;
            if (linked && self->m_stream.subpictureLinked)
                self->m_stream.subpictureLinked(sink);
            gst_element_sync_state_with_parent(queue);
            const bool fed = linked && gst_pad_link(pad, queueIn) == GST_PAD_LINK_OK;
            gst_object_unref(queueIn);
            gst_object_unref(queueOut);
            gst_object_unref(sink);
            if (fed)
                return;
        } else if (sink) {
            gst_object_unref(sink);
        }
    }
    if (self->m_stream.wantPad && self->m_stream.wantPad(name)) {
        // Each stream gets a thread of its own: one stream's sink waiting to preroll must
        // not hold the demuxer, which feeds them all from one thread.
        GstElement* queue = gst_element_factory_make("queue", nullptr);
        GstElement* decoder = gst_element_factory_make("decodebin", nullptr);
        if (decoder)
            g_signal_connect(decoder, "pad-added", G_CALLBACK(&CMediaPipeline::OnPadAdded), self);
        if (AddChain(self->m_pipeline, pad, {queue, decoder}))
            return;
    }
    // A stream not played is dropped, behind a queue too: a sink waits in paused for its
    // first buffer, and must not hold the demuxer while it does.
    GstElement* drop = gst_element_factory_make("fakesink", nullptr);
    if (drop)
        g_object_set(drop, "sync", FALSE, "async", FALSE, nullptr);
    AddChain(self->m_pipeline, pad, {gst_element_factory_make("queue", nullptr), drop});
}

bool CMediaPipeline::WaitForState(int targetState, int timeoutMs)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!m_failed && !m_streamFailed) {
        GstState current = GST_STATE_VOID_PENDING;
        const GstStateChangeReturn r = gst_element_get_state(m_pipeline, &current, nullptr, 50 * GST_MSECOND);
        if (r == GST_STATE_CHANGE_FAILURE)
            return false;
        if ((r == GST_STATE_CHANGE_SUCCESS || r == GST_STATE_CHANGE_NO_PREROLL) && current == targetState)
            return true;
        if (std::chrono::steady_clock::now() > end)
            return false;
    }
    return false;
}

void CMediaPipeline::OnElementSetup(GstElement*, GstElement* element, void*)
{
    GstElementFactory* factory = gst_element_get_factory(element);
    if (factory && std::string(GST_OBJECT_NAME(factory)) == "fluiddec" && PathExists(kSoundFont))
        g_object_set(element, "soundfont", kSoundFont, nullptr);
}

void CMediaPipeline::OnPadAdded(GstElement*, GstPad* pad, void* selfPtr)
{
    auto* self = static_cast<CMediaPipeline*>(selfPtr);
    if (self->m_overlay) {
        // The decoded picture goes through the subpicture overlay, and the overlay's
        // output to the picture's sink.
        GstCaps* caps = gst_pad_get_current_caps(pad);
        if (!caps)
            caps = gst_pad_query_caps(pad, nullptr);
        const bool video = caps && gst_caps_get_size(caps) > 0
                        && std::string(gst_structure_get_name(gst_caps_get_structure(caps, 0))).starts_with("video/");
        if (caps)
            gst_caps_unref(caps);
        GstPad* videoSink = video ? gst_element_get_static_pad(self->m_overlay, "video") : nullptr;
        if (videoSink && !gst_pad_is_linked(videoSink) && gst_pad_link(pad, videoSink) == GST_PAD_LINK_OK) {
            gst_object_unref(videoSink);
            GstPad* out = gst_element_get_static_pad(self->m_overlay, "src");
            self->LinkPad(out);
            gst_object_unref(out);
            return;
        }
        if (videoSink)
            gst_object_unref(videoSink);
    }
    self->LinkPad(pad);
}

namespace {
// Adds the elements to the bin, links them in a chain from pad and starts them.
bool AddChain(GstElement* bin, GstPad* pad, std::initializer_list<GstElement*> chain)
{
    for (GstElement* e : chain)
        if (!e) {
            for (GstElement* f : chain)
                if (f)
                    gst_object_unref(f);
            return false;
        }
    GstElement* previous = nullptr;
    for (GstElement* e : chain) {
        gst_bin_add(GST_BIN(bin), e);
        if (previous)
            gst_element_link(previous, e);
        previous = e;
    }
    for (auto it = std::rbegin(chain); it != std::rend(chain); ++it)
        gst_element_sync_state_with_parent(*it);
    GstPad* sinkPad = gst_element_get_static_pad(*chain.begin(), "sink");
    const bool linked = gst_pad_link(pad, sinkPad) == GST_PAD_LINK_OK;
    gst_object_unref(sinkPad);
    return linked;
}
} // namespace

void CMediaPipeline::LinkPad(GstPad* pad)
{
    GstCaps* caps = gst_pad_get_current_caps(pad);
    if (!caps)
        caps = gst_pad_query_caps(pad, nullptr);
    const std::string kind = caps && gst_caps_get_size(caps) > 0
        ? gst_structure_get_name(gst_caps_get_structure(caps, 0)) : "";
    // Only a picture's caps describe a picture (asking sound caps for one logs an error).
    GstVideoInfo info;
    const bool opaqueUnknown = !caps || kind != "video/x-raw" || !gst_caps_is_fixed(caps)
                            || !gst_video_info_from_caps(&info, caps);
    const bool hasAlpha = !opaqueUnknown && GST_VIDEO_INFO_HAS_ALPHA(&info);
    if (caps)
        gst_caps_unref(caps);

    if (kind.starts_with("video/") && m_options.video && !m_videoSink) {
        // A decoded format without alpha converts to RGBA with every alpha at 255.
        m_videoOpaque = kind == "video/x-raw" && !opaqueUnknown && !hasAlpha;
        GstElement* sink = gst_element_factory_make("appsink", nullptr);
        if (!sink)
            return;
        GstCaps* rgba = gst_caps_from_string("video/x-raw,format=RGBA,pixel-aspect-ratio=1/1");
        g_object_set(sink, "caps", rgba, "sync", MediaSync() ? TRUE : FALSE, "max-buffers", 2, "drop", FALSE,
                     "enable-last-sample", FALSE, nullptr);
        gst_caps_unref(rgba);
        GstAppSinkCallbacks callbacks{};
        // The generation is read before the sample is taken: a sample decoded before a
        // flush but taken after it still counts as the old position's.
        callbacks.new_preroll = [](GstAppSink* s, gpointer self) {
            auto* pipeline = static_cast<CMediaPipeline*>(self);
            // Read before the sample is taken: a pause that begins meanwhile is not this one.
            const uint64_t pause = pipeline->m_pause;
            const uint64_t generation = pipeline->m_generation;
            pipeline->StoreFrame(gst_app_sink_pull_preroll(s), generation);
            pipeline->m_prerolledIn = pause;
            return GST_FLOW_OK;
        };
        callbacks.new_sample = [](GstAppSink* s, gpointer self) {
            auto* pipeline = static_cast<CMediaPipeline*>(self);
            const uint64_t generation = pipeline->m_generation;
            pipeline->StoreFrame(gst_app_sink_pull_sample(s), generation);
            return GST_FLOW_OK;
        };
        gst_app_sink_set_callbacks(GST_APP_SINK(sink), &callbacks, this, nullptr);
        // A flush reaches the sink once the thread feeding it has stopped: every frame
        // taken before then is of the old position, every one after of the new.
        GstPad* sinkPad = gst_element_get_static_pad(sink, "sink");
        gst_pad_add_probe(
            sinkPad, GST_PAD_PROBE_TYPE_EVENT_FLUSH,
            [](GstPad*, GstPadProbeInfo* probe, gpointer self) {
                if (GST_EVENT_TYPE(GST_PAD_PROBE_INFO_EVENT(probe)) == GST_EVENT_FLUSH_STOP) {
                    auto* pipeline = static_cast<CMediaPipeline*>(self);
                    pipeline->NewGeneration();
                    ++pipeline->m_pause;
                }
                return GST_PAD_PROBE_OK;
            },
            this, nullptr);
        gst_object_unref(sinkPad);
        GstElement* convert = gst_element_factory_make("videoconvert", nullptr);
        GstElement* scale = gst_element_factory_make("videoscale", nullptr);
        // Decoding and converting run a few frames ahead on a thread of their own, so a
        // slow frame (a key frame, a busy CPU) is absorbed before the sink's clock needs it.
        GstElement* ahead = gst_element_factory_make("queue", nullptr);
        if (ahead)
            g_object_set(ahead, "max-size-buffers", guint(kFramesAhead), "max-size-bytes", guint(0),
                         "max-size-time", guint64(0), nullptr);
        if (AddChain(m_pipeline, pad, {convert, scale, ahead, sink})) {
            GstPad* convertInput = gst_element_get_static_pad(convert, "sink");
            HoldFramesAfterGrab(convertInput);
            m_videoSink = sink;
            m_videoSinkReady = true;
        }
        return;
    }
    if (kind.starts_with("audio/") && m_options.audio && !m_volume) {
        GstElement* volume = gst_element_factory_make("volume", nullptr);
        if (AddChain(m_pipeline, pad, {gst_element_factory_make("audioconvert", nullptr),
                                       gst_element_factory_make("audioresample", nullptr), volume,
                                       MakeAudioSink()}))
            m_volume = volume;
        return;
    }
    // A further stream of a kind already playing is consumed and dropped.
    GstElement* drop = gst_element_factory_make("fakesink", nullptr);
    if (drop)
        g_object_set(drop, "sync", FALSE, "async", FALSE, nullptr);
    AddChain(m_pipeline, pad, {drop});
}

// A grabbed frame is all a grab shows; the frames behind it would each be decoded,
// converted into a fresh RGBA picture and queued only to wait. So once the sink holds
// the grabbed frame, the next one waits before the converter: Run lets it go on, a flush
// or closing wakes it. A pause of any other kind keeps converting ahead, so that playing
// on from it starts with frames ready. Until the sink has its frame every frame goes on.
void CMediaPipeline::HoldFramesAfterGrab(GstPad* convertInput)
{
    std::lock_guard lock(m_holdMutex);
    m_convertInput = convertInput;
    m_holdProbe = AddHoldProbe(convertInput);
}

unsigned long CMediaPipeline::AddHoldProbe(GstPad* convertInput)
{
    return gst_pad_add_probe(
        convertInput, GstPadProbeType(GST_PAD_PROBE_TYPE_BLOCK | GST_PAD_PROBE_TYPE_BUFFER),
        [](GstPad*, GstPadProbeInfo*, gpointer selfPtr) {
            auto* self = static_cast<CMediaPipeline*>(selfPtr);
            const bool hold = self->m_holdAfterGrab && self->m_prerolledIn == self->m_pause;
            return hold ? GST_PAD_PROBE_OK : GST_PAD_PROBE_PASS;
        },
        this, nullptr);
}

void CMediaPipeline::LetHeldFramesGo()
{
    std::lock_guard lock(m_holdMutex);
    if (!m_convertInput)
        return;
    // Removing the blocking probe wakes a frame that waits in it; the new one holds
    // frames only after the next grab.
    gst_pad_remove_probe(m_convertInput, m_holdProbe);
    m_holdProbe = AddHoldProbe(m_convertInput);
}

void CMediaPipeline::NewPause(AfterPreroll next)
{
    m_holdAfterGrab = next == AfterPreroll::Hold;
    ++m_pause;
}

namespace {
// A decoded picture kept mapped while a frame shows it, so frames are never copied. The
// mapping holds the buffer; the sample goes back to the sink at once, which reuses it for
// the next caps (a held sample cannot take them: a seek or a loop would warn, and a
// change of size would be read with the old one).
struct MappedSample {
    GstVideoFrame frame{};
    ~MappedSample() { gst_video_frame_unmap(&frame); }
};
} // namespace

void CMediaPipeline::StoreFrame(void* sampleHandle, uint64_t generation)
{
    auto* sample = static_cast<GstSample*>(sampleHandle);
    if (!sample)
        return;
    GstVideoInfo info;
    GstBuffer* buffer = gst_sample_get_buffer(sample);
    GstCaps* caps = gst_sample_get_caps(sample);
    GstVideoFrame view;
    if (!buffer || !caps || !gst_video_info_from_caps(&info, caps)
        || !gst_video_frame_map(&view, &info, buffer, GST_MAP_READ)) {
        gst_sample_unref(sample);
        return;
    }
    gst_sample_unref(sample);
    auto mapped = std::make_shared<MappedSample>();
    mapped->frame = view;
    auto frame = std::make_shared<CVideoFrame>();
    frame->width = GST_VIDEO_FRAME_WIDTH(&mapped->frame);
    frame->height = GST_VIDEO_FRAME_HEIGHT(&mapped->frame);
    frame->mapped = static_cast<const uint8_t*>(GST_VIDEO_FRAME_PLANE_DATA(&mapped->frame, 0));
    frame->stride = size_t(GST_VIDEO_FRAME_PLANE_STRIDE(&mapped->frame, 0));
    frame->opaque = m_videoOpaque;
    frame->sequence = ++m_frameCount;
    frame->generation = generation;
    frame->mapping = std::move(mapped);
    std::shared_ptr<const CVideoFrame> previous = std::move(frame);
    {
        std::lock_guard lock(m_frameMutex);
        m_frame.swap(previous);
    }
    // The previous frame goes back to the decoder outside the lock.
    previous.reset();
    std::lock_guard lock(m_listenerMutex);
    if (m_frameListener)
        m_frameListener();
}

int CMediaPipeline::OnBusMessage(GstBus*, GstMessage* message, void* selfPtr)
{
    auto* self = static_cast<CMediaPipeline*>(selfPtr);
    switch (GST_MESSAGE_TYPE(message)) {
    case GST_MESSAGE_EOS:
        if (self->m_live)
            self->PostEvent(EC_COMPLETE);
        break;
    case GST_MESSAGE_ERROR: {
        GError* error = nullptr;
        gchar* debug = nullptr;
        gst_message_parse_error(message, &error, &debug);
        const wxString text = wxString::FromUTF8(error ? error->message : "unknown error");
        if (error)
            g_error_free(error);
        g_free(debug);
        if (!self->m_live) {
            // A failure while opening fails the open; one after closing is moot.
            if (self->m_opening) {
                self->m_lastError = text;
                self->m_failed = true;
            }
        } else {
            self->m_streamFailed = true;
            std::fprintf(stderr, "stagevid: %s: %s\n", static_cast<const char*>(self->m_path.utf8_str()),
                         static_cast<const char*>(text.utf8_str()));
            self->PostEvent(EC_ERROR_STILLPLAYING);
        }
        break;
    }
    default:
        break;
    }
    return GST_BUS_DROP;
}

void CMediaPipeline::PostEvent(LONG code)
{
    std::function<void()> notify;
    {
        std::lock_guard lock(m_eventMutex);
        m_events.push_back({code, 0, 0});
        notify = m_notify;
    }
    if (notify)
        notify();
}

void CMediaPipeline::SetEventNotify(std::function<void()> notify)
{
    bool waiting = false;
    {
        std::lock_guard lock(m_eventMutex);
        m_notify = notify;
        waiting = !m_events.empty();
    }
    if (waiting && notify)
        notify();
}

bool CMediaPipeline::TakeEvent(GraphEvent& event)
{
    std::lock_guard lock(m_eventMutex);
    if (m_events.empty())
        return false;
    event = m_events.front();
    m_events.pop_front();
    return true;
}

void CMediaPipeline::ClearEvents()
{
    std::lock_guard lock(m_eventMutex);
    m_events.clear();
}

std::shared_ptr<const CVideoFrame> CMediaPipeline::CurrentFrame()
{
    std::lock_guard lock(m_frameMutex);
    return m_frame;
}

void CMediaPipeline::SetFrameListener(std::function<void()> listener)
{
    std::lock_guard lock(m_listenerMutex);
    m_frameListener = std::move(listener);
}

HRESULT CMediaPipeline::Run()
{
    if (!m_pipeline)
        return E_UNEXPECTED;
    NewPause(AfterPreroll::ConvertAhead);
    LetHeldFramesGo();
    if (gst_element_set_state(m_pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE)
        return E_FAIL;
    m_state = 2;
    return S_OK;
}

HRESULT CMediaPipeline::Pause()
{
    if (!m_pipeline)
        return E_UNEXPECTED;
    NewPause(AfterPreroll::ConvertAhead);
    if (gst_element_set_state(m_pipeline, GST_STATE_PAUSED) == GST_STATE_CHANGE_FAILURE)
        return E_FAIL;
    WaitForState(GST_STATE_PAUSED, kSeekTimeoutMs);
    m_state = 1;
    return S_OK;
}

HRESULT CMediaPipeline::Stop()
{
    const HRESULT hr = Pause();
    if (FAILED(hr))
        return hr;
    m_state = 0;
    // Frames still waiting to be shown are dropped; the one the pipeline stopped on
    // stays its picture.
    NewGeneration();
    std::lock_guard lock(m_frameMutex);
    if (m_frame && m_frame->generation != m_generation) {
        auto current = std::make_shared<CVideoFrame>(*m_frame);
        current->generation = m_generation;
        m_frame = std::move(current);
    }
    return hr;
}

HRESULT CMediaPipeline::Seek(int64_t position)
{
    NewPause(AfterPreroll::ConvertAhead);
    return FlushTo(position);
}

HRESULT CMediaPipeline::FlushTo(int64_t position)
{
    if (!m_pipeline)
        return E_UNEXPECTED;
    // Waiting frames are dropped at once; the flush reaching the sink starts the
    // generation of the new position.
    NewGeneration();
    ++m_pause;
    // The flush restarts failed streams.
    m_streamFailed = false;
    if (!gst_element_seek(m_pipeline, 1.0, GST_FORMAT_TIME, GstSeekFlags(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE),
                          GST_SEEK_TYPE_SET, std::max<int64_t>(position, 0) * 100, GST_SEEK_TYPE_NONE, -1))
        return E_FAIL;
    if (m_state != 2)
        WaitForState(GST_STATE_PAUSED, kSeekTimeoutMs);
    return S_OK;
}

HRESULT CMediaPipeline::SetPositions(int64_t start, int64_t stop)
{
    if (!m_pipeline)
        return E_UNEXPECTED;
    const gint64 stopNs = stop < 0 ? gint64(GST_CLOCK_TIME_NONE) : stop * 100;
    NewGeneration();
    NewPause(AfterPreroll::ConvertAhead);
    if (!gst_element_seek(m_pipeline, 1.0, GST_FORMAT_TIME, GstSeekFlags(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE),
                          GST_SEEK_TYPE_SET, std::max<int64_t>(start, 0) * 100, GST_SEEK_TYPE_SET, stopNs))
        return E_FAIL;
    if (m_state != 2)
        WaitForState(GST_STATE_PAUSED, kSeekTimeoutMs);
    return S_OK;
}

bool CMediaPipeline::GetPositions(int64_t* current, int64_t* stop)
{
    if (!m_pipeline)
        return false;
    gint64 pos = 0;
    if (!gst_element_query_position(m_pipeline, GST_FORMAT_TIME, &pos))
        return false;
    if (current)
        *current = pos / 100;
    if (stop) {
        GstQuery* query = gst_query_new_segment(GST_FORMAT_TIME);
        gint64 segStop = -1;
        if (gst_element_query(m_pipeline, query))
            gst_query_parse_segment(query, nullptr, nullptr, nullptr, &segStop);
        gst_query_unref(query);
        *stop = segStop >= 0 ? segStop / 100 : Duration();
    }
    return true;
}

int64_t CMediaPipeline::Duration()
{
    gint64 duration = 0;
    if (!m_pipeline || !gst_element_query_duration(m_pipeline, GST_FORMAT_TIME, &duration) || duration < 0)
        duration = 0;
    return m_pipeline ? programstream::Choose(duration / 100, m_streamLength) : 0;
}

HRESULT CMediaPipeline::PutVolume(LONG volume)
{
    m_volumeValue = std::clamp<LONG>(volume, -10000, 0);
    if (!m_volume)
        return E_NOTIMPL;
    g_object_set(m_volume, "volume", VolumeToLinear(m_volumeValue), nullptr);
    return S_OK;
}

std::shared_ptr<const CVideoFrame> CMediaPipeline::GrabFrameAt(int64_t positionMs)
{
    if (!m_pipeline || !m_videoSink)
        return nullptr;
    NewPause(AfterPreroll::Hold);
    gst_element_set_state(m_pipeline, GST_STATE_PAUSED);
    m_state = 0;
    if (!WaitForState(GST_STATE_PAUSED, kSeekTimeoutMs) || FAILED(FlushTo(positionMs * 10000)))
        return nullptr;
    return CurrentFrame();
}
