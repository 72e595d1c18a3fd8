// The multi-source mixer: composes the frames of its streams and its still images into
// a picture of its own on a worker thread of its own, and hands the finished picture to
// the render target under the window's drawing lock. Each stream's new frames
// wait in a short queue, so a composition that runs late shows every frame in turn
// instead of only the newest. A flush of the stream (a seek, a stop, a new file) drops
// the frames still waiting.
// Streams and images share one id space; later layers draw over earlier ones and
// images draw over every stream, except the foreground slot's streams while the
// foreground flag is set: those draw over the images.
// A transition plug-in, once loaded, gives each layer that takes part a coverage mask per
// step, multiplied into the layer's alpha.
// An image of the outgoing movie (movie flag 0: the picture shown before the clip) lies
// under every other layer and fades out as a cross-fade: beneath a stream that shows a
// frame it stays whole, so the stream's alpha alone weighs the two pictures, and beside
// it (the bars of a clip of another shape) its own alpha fades it.
#pragma once

#include "modules/stagevid/MediaPipeline.h"
#include "modules/stagevid/StagevidInterfaces.h"
#include "modules/stagevid/TransitionPlugin.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

// The transition description a loaded transition fills in: word 0 the outgoing
// movie's flags, word 1 the incoming movie's, word 5 the number of steps.
struct TransitionDescription {
    LONG words[6] = {};
};

struct MixerStatistics {
    uint64_t composed = 0;   // pictures handed to the target
    uint64_t requests = 0;   // new frames or changes that asked for a picture
    double worstMs = 0;      // slowest composition
    double totalMs = 0;      // time spent composing
    uint64_t shown = 0;      // stream frames that made it into a picture
    uint64_t skipped = 0;    // stream frames lost before any picture showed them
    uint64_t superseded = 0; // stream frames passed over on purpose (repaint, mixer disabled, flush)
    uint64_t deepestQueue = 0; // most frames one stream had waiting for a picture
};

class CVideoMixer {
public:
    // Frames a stream may have waiting: a composition may run this many frame periods
    // late (the process starved of CPU, a key frame) before a frame is lost.
    static constexpr size_t kFrameQueue = 8;

    // rcImage (may be null) is where streams go by default; margin is the COLORREF
    // (0x00BBGGRR) of the picture outside the drawn layers.
    CVideoMixer(IRenderTarget* target, const RECT* rcImage, ULONG margin);
    ~CVideoMixer();
    CVideoMixer(const CVideoMixer&) = delete;
    CVideoMixer& operator=(const CVideoMixer&) = delete;

    // Wizard: sources attach and detach; the id names the stream from then on.
    HRESULT Attach(IFrameSource* source, DWORD* streamId);
    HRESULT Detach(DWORD streamId);
    HRESULT GetVideoSize(DWORD streamId, LONG* width, LONG* height);
    HRESULT GetFrame(DWORD streamId, std::shared_ptr<const CVideoFrame>& frame);
    LONG GetForegroundFlag() const { return m_foreground; }
    void SetForegroundFlag(bool on);
    // Marks a stream as one of the foreground slot's (slot 1).
    HRESULT SetForegroundStream(DWORD streamId, bool foreground);

    // Mixer control.
    HRESULT SetOutputRect(DWORD id, float left, float top, float right, float bottom);
    HRESULT SetAlpha(DWORD id, BYTE alpha);
    HRESULT DeleteImage(DWORD id);
    // A disabled mixer keeps showing its last picture.
    HRESULT Enable(bool on);
    // Loads a transition plug-in: only a regular file directly inside the transition
    // folder, exporting GetTransitionDescription and RenderTransitionMask; E_FAIL else.
    HRESULT LoadTransition(const wxString& path, LONG subTransition, TransitionDescription& description);
    HRESULT EndTransition();
    // Without a loaded transition: the layer's alpha at step of steps. With one: the
    // layer is drawn through the plug-in's mask for that step (incoming: the arriving clip).
    HRESULT SetTransitionStep(DWORD id, LONG step, LONG steps, bool incoming = true);

    // Where transition plug-ins may be loaded from: the program folder's VideoTransitions
    // unless set (tests).
    static void SetTransitionFolder(const wxString& folder);
    static wxString GetTransitionFolder();
    // Adds the picture (a bitmap, see DecodeDib) as an image; *id 0 makes a new id,
    // an existing id is replaced in place. movieFlag 0: an image of the outgoing movie.
    HRESULT AddImage(DWORD* id, const BYTE* picture, LONG size, LONG movieFlag, bool useColourKey, ULONG colourKey,
                     BYTE alpha);
    HRESULT Reset();

    // Composes one picture now on the caller's thread (tests, repaint) with the newest
    // frame of each stream.
    std::shared_ptr<const CVideoFrame> ComposeNow();
    void Invalidate();
    // Readies pictures of the window's size on the mixer thread while a file opens:
    // drawing into fresh memory first waits for all of its pages, and the file's first
    // pictures would wait for that after the file had opened.
    void ReadyPictures();
    std::shared_ptr<const CVideoFrame> LastPicture() const;
    // Whether the stream has a decoded frame since its last flush to show.
    bool HasStreamFrame(DWORD streamId);
    MixerStatistics Statistics() const;

    // One layer blended over a picture: the source scaled into the pixel rectangle
    // (x0, y0)-(x1, y1), each pixel weighted by its own alpha times layerAlpha / 255.
    static void Blend(CVideoFrame& picture, const CVideoFrame& layer, int x0, int y0, int x1, int y1, BYTE layerAlpha);

private:
    struct Layer {
        DWORD id = 0;
        bool image = false;
        IFrameSource* source = nullptr;           // streams
        std::shared_ptr<const CVideoFrame> still;  // images
        float rect[4] = {0, 0, 1, 1};
        BYTE alpha = 255;
        uint64_t lastSequence = 0; // the stream frame the last picture showed
        std::shared_ptr<const CVideoFrame> shown; // and the frame itself
        std::deque<std::shared_ptr<const CVideoFrame>> waiting; // new frames, oldest first
        uint64_t passedOver = 0; // frames dropped on purpose since the last one shown
        bool foregroundSlot = false;
        bool outgoing = false; // an image of the outgoing movie
        // Transition mask: wanted step, and the last mask made (for its size and step).
        bool masked = false;
        bool incoming = true;
        LONG maskStep = 0, maskSteps = 0;
        std::shared_ptr<const std::vector<uint8_t>> mask;
        int maskWidth = 0, maskHeight = 0;
        LONG madeStep = -1, madeSteps = -1;
    };
    struct Drawn {
        std::shared_ptr<const CVideoFrame> frame;
        int rect[4];
        BYTE alpha;
        int visible[4]; // the part of rect in the picture that no opaque layer above hides
        std::shared_ptr<const std::vector<uint8_t>> mask; // coverage over rect, or none
        // Drawn only inside this rectangle (an outgoing image beneath a stream), hiding
        // nothing below it; none when within[2] <= within[0].
        int within[4] = {0, 0, 0, 0};
    };
    static void HideCovered(std::vector<Drawn>& drawn, int width, int height);
    // Blend restricted to the clip rectangle, the layer still scaled into (x0, y0)-(x1, y1).
    static void BlendClipped(CVideoFrame& picture, const CVideoFrame& layer, int x0, int y0, int x1, int y1,
                             BYTE layerAlpha, const int clip[4]);
    // The same through a coverage mask of (x1 - x0) x (y1 - y0) bytes.
    static void BlendMasked(CVideoFrame& picture, const CVideoFrame& layer, int x0, int y0, int x1, int y1,
                            BYTE layerAlpha, const int clip[4], const std::vector<uint8_t>& mask);
    // The layer's mask at the size, made by the plug-in when its step changed; under m_mutex.
    std::shared_ptr<const std::vector<uint8_t>> LayerMask(Layer& layer, int width, int height);
    Layer* FindLayer(DWORD id);
    void OnSourceFrame(IFrameSource* source);
    void ThreadProc();
    // next: each stream shows its oldest waiting frame; otherwise its newest.
    std::shared_ptr<const CVideoFrame> Compose(bool next);
    // The frame a stream layer shows in this picture, and the bookkeeping of what it
    // passes over; under m_mutex.
    std::shared_ptr<const CVideoFrame> TakeStreamFrame(Layer& layer, bool next);
    std::shared_ptr<CVideoFrame> TakePicture(int width, int height);
    void ReadyIdlePictures();

    IRenderTarget* m_target;
    ULONG m_margin;
    float m_imageRect[4] = {0, 0, 1, 1};
    bool m_haveImageRect = false;

    mutable std::mutex m_mutex;  // layers, ids, last picture, statistics
    std::vector<Layer> m_layers;
    DWORD m_nextId = 1;
    std::shared_ptr<const CVideoFrame> m_last;
    MixerStatistics m_stats;
    std::atomic<LONG> m_foreground{0};
    struct LoadedTransition {
        bool active = false;
        bool failed = false; // no steps, or a mask failed: the new clip is shown whole
        LONG subTransition = 0;
        GetTransitionDescriptionFn describe = nullptr;
        RenderTransitionMaskFn render = nullptr;
    };
    LoadedTransition m_transition; // under m_mutex
    std::atomic<bool> m_enabled{true};

    // Compositions from the mixer thread and ComposeNow take turns; the pictures they
    // draw into are reused once no one holds them.
    static constexpr size_t kPicturePool = 3;
    std::mutex m_composeMutex;
    std::vector<std::shared_ptr<CVideoFrame>> m_pictures;
    size_t m_nextPicture = 0;

    // Frames that waited are shown no faster than a display refreshes, so each one
    // reaches the screen.
    static constexpr std::chrono::milliseconds kCatchUpSpacing{16};

    std::mutex m_wakeMutex;
    std::condition_variable m_wake;
    bool m_dirty = false;
    bool m_ready = false; // pictures are to be readied when there is nothing to compose
    bool m_backlog = false; // a stream still has waiting frames after the last picture
    bool m_quit = false;
    std::thread m_thread;
};

// A render target that keeps the pictures in memory: for tests, probing and benchmarks.
class CHeadlessRenderTarget : public IRenderTarget {
public:
    CHeadlessRenderTarget(LONG width, LONG height) : m_width(width), m_height(height) {}
    void GetRenderSize(LONG* width, LONG* height) override;
    std::mutex* GetDrawingLock() override { return &m_drawingLock; }
    void PresentFrame(std::shared_ptr<const CVideoFrame> frame) override;

    std::shared_ptr<const CVideoFrame> LastFrame() const;
    uint64_t FrameCount() const;
    // Waits until at least count pictures arrived; false on timeout.
    bool WaitForFrames(uint64_t count, int timeoutMs) const;

private:
    LONG m_width, m_height;
    std::mutex m_drawingLock;
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_arrived;
    std::shared_ptr<const CVideoFrame> m_last;
    uint64_t m_count = 0;
};
