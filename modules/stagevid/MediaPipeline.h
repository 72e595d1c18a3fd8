// One decoding pipeline for one media file: uridecodebin, video into an appsink as RGBA
// frames, sound through audioconvert/audioresample/volume into the audio sink. The
// file source, the audio-only player and the single-graph player are built on it.
#pragma once

#include "modules/stagevid/StagevidInterfaces.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

typedef struct _GstElement GstElement;
typedef struct _GstPad GstPad;
typedef struct _GstBus GstBus;
typedef struct _GstMessage GstMessage;

// Graph event codes as the listener knows them.
constexpr LONG EC_COMPLETE = 1;
constexpr LONG EC_ERROR_STILLPLAYING = 8;
constexpr LONG EC_DVD_CURRENT_TIME = 0x113;

struct GraphEvent {
    LONG code = 0;
    LONG param1 = 0;
    LONG param2 = 0;
};

// Anything that gives the mixer its latest picture.
class IFrameSource {
public:
    virtual std::shared_ptr<const CVideoFrame> CurrentFrame() = 0;
    // Called on any thread when a new frame is there; an empty function disconnects.
    virtual void SetFrameListener(std::function<void()> listener) = 0;
    // Counts the flushes (seeks, stops, new files); frames stamped with an older count
    // are not to be shown. A source that never flushes stays at 0.
    virtual uint64_t FlushGeneration() { return 0; }

protected:
    ~IFrameSource() = default;
};

// Starts GStreamer once for the process; false when it cannot start.
bool EnsureGStreamer();
// "file:" URI of a local path (absolute or relative to the current folder).
std::string PathToUri(const wxString& path);
// Whether a file or folder of that name exists.
bool PathExists(const wxString& path);
// Volume in hundredths of a decibel (-10000 silence .. 0) as a linear factor.
double VolumeToLinear(LONG volume);

class CMediaPipeline : public IFrameSource {
public:
    struct Options {
        bool video = true;          // decode the picture into frames
        bool audio = true;          // play the sound
        bool videoRequired = false; // a file without a picture fails (E_FAIL)
    };

    CMediaPipeline();
    ~CMediaPipeline();
    CMediaPipeline(const CMediaPipeline&) = delete;
    CMediaPipeline& operator=(const CMediaPipeline&) = delete;

    // Builds the pipeline and waits until it holds its first frame (paused, state 0).
    // VFW_E_NOT_FOUND for a missing file, E_RENDER_FAILED when it cannot be decoded,
    // VFW_E_CANNOT_RENDER when nothing could be played, E_FAIL when a required picture
    // is missing.
    HRESULT Open(const wxString& path, const Options& options);
    // Builds a live pipeline from a video source element and an optional sound source
    // element (both taken over) and leaves it paused: a live source gives its first
    // picture once it runs. name is kept as the path.
    HRESULT OpenLive(GstElement* videoSource, GstElement* audioSource, const wxString& name);

    // A multiplexed stream fed block by block (a disc): reader fills the next data (false
    // at its end), on the pipeline's thread; demuxer splits it, and only pads that
    // wantPad accepts are decoded. Prerolled like a file.
    struct StreamSource {
        std::string caps;
        std::string demuxer;
        std::function<bool(const std::string& padName)> wantPad;
        std::function<bool(std::vector<uint8_t>& data)> reader;
        // Subpictures: pads that isSubpicture accepts are drawn over the picture by a
        // "dvdspu" overlay; subpictureLinked is called with the overlay's subpicture pad
        // before any subpicture reaches it (to hand it the palette).
        std::function<bool(const std::string& padName)> isSubpicture;
        std::function<void(GstPad* subpictureSink)> subpictureLinked;
        // The speed the streams play at: above 1 every picture is shown faster, below 1
        // slower (the demuxer's segments carry the speed, as a rate seek would).
        double rate = 1.0;
    };
    HRESULT OpenStream(const StreamSource& source, const wxString& name);
    void Close();
    bool IsOpen() const { return m_pipeline != nullptr; }

    // Transport; the state is 0 stopped, 1 paused, 2 running. A stopped pipeline keeps
    // its position and shows its frame, as paused does.
    HRESULT Run();
    HRESULT Pause();
    HRESULT Stop();
    LONG State() const { return m_state; }

    // Positions in 100-ns units.
    HRESULT Seek(int64_t position);
    // Sets the current position and the stop position (stop < 0: to the end).
    HRESULT SetPositions(int64_t start, int64_t stop);
    bool GetPositions(int64_t* current, int64_t* stop);
    int64_t Duration();

    bool HasAudio() const { return m_volume != nullptr; }
    bool HasVideo() const { return m_videoSink != nullptr; }
    HRESULT PutVolume(LONG volume);
    LONG GetVolume() const { return m_volumeValue; }

    // The frame at position (ms): the pipeline pauses there and stays stopped.
    std::shared_ptr<const CVideoFrame> GrabFrameAt(int64_t positionMs);

    std::shared_ptr<const CVideoFrame> CurrentFrame() override;
    void SetFrameListener(std::function<void()> listener) override;
    uint64_t FlushGeneration() override { return m_generation; }

    // Events of the pipeline (end of stream, errors) are queued until taken; notify is
    // called on a GStreamer thread whenever one arrives, and at once when it is set
    // while events are waiting.
    void SetEventNotify(std::function<void()> notify);
    bool TakeEvent(GraphEvent& event);
    // Queues an event of the source's own (any thread) and wakes the listener.
    void PostNotice(LONG code) { PostEvent(code); }
    void ClearEvents();

    const wxString& Path() const { return m_path; }
    // GStreamer's text for the last failure of Open.
    const wxString& LastError() const { return m_lastError; }

private:
    static void OnPadAdded(GstElement* decoder, GstPad* pad, void* self);
    static void OnDemuxPadAdded(GstElement* demuxer, GstPad* pad, void* self);
    static int OnBusMessage(GstBus* bus, GstMessage* message, void* self);
    static void OnElementSetup(GstElement* bin, GstElement* element, void* self);
    void LinkPad(GstPad* pad);
    // After a grab, the frames behind the one the picture's sink holds wait before the
    // converter; Run lets them go on.
    void HoldFramesAfterGrab(GstPad* convertInput);
    unsigned long AddHoldProbe(GstPad* convertInput);
    void LetHeldFramesGo();
    // The state changes or a seek replaces the paused picture: the picture the sink holds
    // is of an earlier pause from now on.
    enum class AfterPreroll { ConvertAhead, Hold };
    void NewPause(AfterPreroll next);
    // The flushing seek of Seek, keeping the pause's kind.
    HRESULT FlushTo(int64_t position);
    // generation: the flush generation read before the sample was taken from the sink.
    void StoreFrame(void* sample, uint64_t generation);
    // Frames decoded so far belong to the old position from now on.
    void NewGeneration() { ++m_generation; }
    bool WaitForState(int targetState, int timeoutMs);
    void PostEvent(LONG code);

    GstElement* m_pipeline = nullptr;
    GstElement* m_decoder = nullptr;
    GstElement* m_videoSink = nullptr;
    GstElement* m_volume = nullptr;
    StreamSource m_stream;
    GstElement* m_overlay = nullptr; // the subpicture overlay of a stream source, or null
    Options m_options;
    wxString m_path;
    wxString m_lastError;
    LONG m_state = 0;
    LONG m_volumeValue = 0;
    int64_t m_streamLength = 0; // an MPEG program stream's length from its time stamps (100 ns), else 0
    std::atomic<bool> m_opening{false};
    std::atomic<bool> m_live{false}; // open and able to report events
    std::atomic<bool> m_failed{false};
    // The stream failed while playing: the pipeline cannot preroll again until it is
    // flushed, so no state wait may hold a caller for its whole timeout.
    std::atomic<bool> m_streamFailed{false};
    std::atomic<bool> m_videoOpaque{false};
    std::atomic<bool> m_videoSinkReady{false}; // the picture's sink is linked (set on a streaming thread)
    uint64_t m_frameCount = 0; // frames stored, on the streaming thread
    std::mutex m_holdMutex; // the converter's input is linked on a streaming thread
    GstPad* m_convertInput = nullptr; // the picture converter's input (a reference), or null
    unsigned long m_holdProbe = 0;
    std::atomic<bool> m_holdAfterGrab{false};
    std::atomic<uint64_t> m_pause{1};        // counts the pauses and the seeks
    std::atomic<uint64_t> m_prerolledIn{0};  // the pause in which the sink last took its picture
    std::atomic<uint64_t> m_generation{0};

    std::mutex m_frameMutex;
    std::shared_ptr<const CVideoFrame> m_frame;
    std::mutex m_listenerMutex;
    std::function<void()> m_frameListener;

    std::mutex m_eventMutex;
    std::deque<GraphEvent> m_events;
    std::function<void()> m_notify;
};
