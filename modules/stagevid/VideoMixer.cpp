/*
 * Stacks video streams and still images into one picture for a render target, on a thread of its
 * own. Sources announce frames to OnSourceFrame, which queues them on their layer; Invalidate
 * wakes ThreadProc, and Compose takes a frame per stream, cuts away hidden parts, blends from
 * bottom to top and presents the result. m_wakeMutex guards the wake flags, m_mutex the layers,
 * transition and statistics, m_composeMutex the picture pool and one composition at a time. Where
 * the last two are held together, m_composeMutex is taken first. Transitions get their coverage
 * masks from plug-in libraries.
 */
#include "modules/stagevid/VideoMixer.h"

#include "modules/stagevid/DibImage.h"

#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>

namespace {

std::mutex g_folderMutex;
wxString g_transitionFolder;

// Plug-in libraries stay loaded once opened, as the main program keeps them.
std::mutex g_libraryMutex;
std::map<std::string, void*> g_libraries;

void* OpenTransitionLibrary(const std::string& path)
{
    std::lock_guard lock(g_libraryMutex);
    auto it = g_libraries.find(path);
    if (it != g_libraries.end())
        return it->second;
    // RTLD_NOW makes a library with unresolved symbols fail here and not in the middle of a
    // transition. RTLD_LOCAL keeps the plug-ins apart, since they all export the same function
    // names. A failed open is not remembered, so the next call tries again.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle)
        g_libraries.emplace(path, handle);
    return handle;
}

// The file, with links and ".." resolved, when it is a regular file directly inside the
// folder; else empty. A name that leads outside the folder is refused.
std::filesystem::path ResolveInsideFolder(const std::filesystem::path& file, const std::filesystem::path& folder)
{
    std::error_code error;
    const std::filesystem::path dir = std::filesystem::canonical(folder, error);
    if (error)
        return {};
    // canonical fails for a path that does not exist, and the error_code overloads report that as
    // an empty result instead of throwing.
    const std::filesystem::path resolved = std::filesystem::canonical(file, error);
    if (error || !std::filesystem::is_regular_file(resolved, error) || error)
        return {};
    // Compares the direct parent, so a file in a subfolder is refused as well: for the folder
    // /app/VideoTransitions, the file /app/VideoTransitions/more/a.so has the parent
    // /app/VideoTransitions/more.
    if (resolved.parent_path() != dir)
        return {};
    return resolved;
}

} // namespace

void CVideoMixer::SetTransitionFolder(const wxString& folder)
{
    std::lock_guard lock(g_folderMutex);
    g_transitionFolder = folder;
}

wxString CVideoMixer::GetTransitionFolder()
{
    {
        // A folder that was set wins; an empty one means the default beside the running program.
        // The lock ends before the file system is read.
        std::lock_guard lock(g_folderMutex);
        if (!g_transitionFolder.empty())
            return g_transitionFolder;
    }
    std::error_code error;
    const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        return {};
    return wxString::FromUTF8((exe.parent_path() / "VideoTransitions").string());
}

CVideoMixer::CVideoMixer(IRenderTarget* target, const RECT* rcImage, ULONG margin)
    : m_target(target), m_margin(margin)
{
    // The image rectangle is kept as fractions of the window, so it follows a later resize:
    // 0,0,320,480 in a window of 640 x 480 becomes 0, 0, 0.5, 1. With an empty rectangle or a
    // window without a size, new streams keep the layer's default rectangle.
    if (target && rcImage && rcImage->right > rcImage->left && rcImage->bottom > rcImage->top) {
        LONG w = 0, h = 0;
        target->GetRenderSize(&w, &h);
        if (w > 0 && h > 0) {
            m_imageRect[0] = float(rcImage->left) / w;
            m_imageRect[1] = float(rcImage->top) / h;
            m_imageRect[2] = float(rcImage->right) / w;
            m_imageRect[3] = float(rcImage->bottom) / h;
            m_haveImageRect = true;
        }
    }
    // Started last, when the image rectangle is settled; the thread then sleeps until the first
    // request.
    m_thread = std::thread([this] { ThreadProc(); });
}

CVideoMixer::~CVideoMixer()
{
    {
        // The flag changes under the mutex the thread waits with; otherwise the change could fall
        // between its check and its sleep, and join would wait forever.
        std::lock_guard lock(m_wakeMutex);
        m_quit = true;
    }
    m_wake.notify_all();
    m_thread.join();
    // The layers are taken out under m_mutex, but the listeners are removed without it.
    // OnSourceFrame locks m_mutex on the source's thread, so a source that waits here for a
    // running listener would otherwise deadlock.
    std::vector<Layer> layers;
    {
        std::lock_guard lock(m_mutex);
        layers.swap(m_layers);
    }
    for (const Layer& l : layers)
        if (l.source)
            l.source->SetFrameListener(nullptr);
}

// Streams and images draw their ids from one counter, so one search serves both. The caller holds
// m_mutex and uses the pointer only that long: inserting or erasing a layer moves the others in
// the vector.
CVideoMixer::Layer* CVideoMixer::FindLayer(DWORD id)
{
    for (Layer& l : m_layers)
        if (l.id == id)
            return &l;
    return nullptr;
}

HRESULT CVideoMixer::Attach(IFrameSource* source, DWORD* streamId)
{
    if (!source || !streamId)
        return E_POINTER;
    {
        std::lock_guard lock(m_mutex);
        Layer layer;
        layer.id = m_nextId++;
        // A plain pointer: the source has to stay alive until Detach or the end of the mixer.
        layer.source = source;
        if (m_haveImageRect)
            std::copy(std::begin(m_imageRect), std::end(m_imageRect), layer.rect);
        // Streams stay below the images: insert after the last stream.
        auto at = std::find_if(m_layers.begin(), m_layers.end(), [](const Layer& l) { return l.image; });
        m_layers.insert(at, layer);
        *streamId = layer.id;
    }
    // Set only once the layer is in the list, because OnSourceFrame drops the frames of a source
    // it does not find there. Invalidate also covers a source that already holds a frame.
    source->SetFrameListener([this, source] { OnSourceFrame(source); });
    Invalidate();
    return S_OK;
}

HRESULT CVideoMixer::Detach(DWORD streamId)
{
    IFrameSource* source = nullptr;
    {
        std::lock_guard lock(m_mutex);
        auto it = std::find_if(m_layers.begin(), m_layers.end(),
                               [&](const Layer& l) { return l.id == streamId && !l.image; });
        if (it == m_layers.end())
            return E_INVALIDARG;
        source = it->source;
        m_layers.erase(it);
    }
    // Outside m_mutex, as in the destructor. A frame announced between the erase and this call
    // finds no layer and is dropped.
    source->SetFrameListener(nullptr);
    Invalidate();
    return S_OK;
}

HRESULT CVideoMixer::GetFrame(DWORD streamId, std::shared_ptr<const CVideoFrame>& frame)
{
    std::lock_guard lock(m_mutex);
    Layer* l = FindLayer(streamId);
    if (!l)
        return E_INVALIDARG;
    frame = l->image ? l->still : l->source->CurrentFrame();
    // A stream that has not decoded anything yet is known but has no frame: E_FAIL, where an
    // unknown id gives E_INVALIDARG. GetVideoSize passes both on.
    return frame ? S_OK : E_FAIL;
}

HRESULT CVideoMixer::GetVideoSize(DWORD streamId, LONG* width, LONG* height)
{
    if (!width || !height)
        return E_POINTER;
    std::shared_ptr<const CVideoFrame> frame;
    const HRESULT hr = GetFrame(streamId, frame);
    if (FAILED(hr))
        return hr;
    *width = frame->width;
    *height = frame->height;
    return S_OK;
}

HRESULT CVideoMixer::SetOutputRect(DWORD id, float left, float top, float right, float bottom)
{
    {
        std::lock_guard lock(m_mutex);
        Layer* l = FindLayer(id);
        if (!l)
            return E_INVALIDARG;
        l->rect[0] = left;
        l->rect[1] = top;
        l->rect[2] = right;
        l->rect[3] = bottom;
    }
    Invalidate();
    return S_OK;
}

HRESULT CVideoMixer::SetAlpha(DWORD id, BYTE alpha)
{
    {
        std::lock_guard lock(m_mutex);
        Layer* l = FindLayer(id);
        if (!l)
            return E_INVALIDARG;
        // An unchanged value returns without a request, so repeating the same fade step costs no
        // new picture.
        if (l->alpha == alpha)
            return S_OK;
        l->alpha = alpha;
    }
    Invalidate();
    return S_OK;
}

HRESULT CVideoMixer::DeleteImage(DWORD id)
{
    {
        std::lock_guard lock(m_mutex);
        auto it = std::find_if(m_layers.begin(), m_layers.end(), [&](const Layer& l) { return l.id == id && l.image; });
        if (it == m_layers.end())
            return E_INVALIDARG;
        m_layers.erase(it);
    }
    Invalidate();
    return S_OK;
}

HRESULT CVideoMixer::Enable(bool on)
{
    // Off stops the mixer's thread from composing, so the window keeps its last picture;
    // ComposeNow still draws. Switching on asks for one picture at once.
    m_enabled = on;
    if (on) {
        Invalidate();
        return S_OK;
    }
    // Frames that waited would show stale once enabled again.
    std::lock_guard lock(m_mutex);
    for (Layer& l : m_layers) {
        // Counted as passed over on purpose, so that TakeStreamFrame books the gap in the sequence
        // as superseded and not as skipped.
        l.passedOver += l.waiting.size();
        l.waiting.clear();
    }
    return S_OK;
}

HRESULT CVideoMixer::LoadTransition(const wxString& path, LONG subTransition, TransitionDescription& description)
{
    description = TransitionDescription();
    {
        std::lock_guard lock(m_mutex);
        // The old transition goes first. Whichever check fails below, none is active then, and
        // SetTransitionStep falls back to a plain cross-fade by alpha.
        m_transition = LoadedTransition();
    }
    if (path.empty())
        return E_INVALIDARG;
    const wxString folder = GetTransitionFolder();
    if (folder.empty())
        return E_FAIL;
    const std::filesystem::path file =
        ResolveInsideFolder(std::filesystem::path(path.utf8_string()), std::filesystem::path(folder.utf8_string()));
    if (file.empty())
        return E_INVALIDARG;
    void* handle = OpenTransitionLibrary(file.string());
    if (!handle)
        return E_FAIL;
    auto describe = reinterpret_cast<GetTransitionDescriptionFn>(dlsym(handle, "GetTransitionDescription"));
    auto render = reinterpret_cast<RenderTransitionMaskFn>(dlsym(handle, "RenderTransitionMask"));
    // Both exports are needed: the description gives the number of steps, and the other draws the
    // masks while composing.
    if (!describe || !render)
        return E_FAIL;
    int32_t words[TRANSITION_WORDS] = {};
    if (!describe(int32_t(subTransition), words))
        return E_FAIL;
    for (int i = 0; i < TRANSITION_WORDS; ++i)
        description.words[i] = words[i];
    // The plug-in was asked without the lock, so a slow one does not hold up composing. The
    // transition becomes active only now, with its fields set together.
    std::lock_guard lock(m_mutex);
    m_transition.active = true;
    // A plug-in that reports no steps still loads, but as active and failed: SetTransitionStep
    // then shows the arriving clip whole at its first call instead of cross-fading.
    m_transition.failed = words[TRANSITION_WORD_STEPS] <= 0;
    m_transition.subTransition = subTransition;
    m_transition.describe = describe;
    m_transition.render = render;
    return S_OK;
}

HRESULT CVideoMixer::EndTransition()
{
    {
        std::lock_guard lock(m_mutex);
        m_transition = LoadedTransition();
        for (Layer& l : m_layers) {
            // Layers that took no part keep their alpha. Of those that did, the arriving clip is
            // made fully visible, while the leaving one keeps the alpha it has.
            if (!l.masked && !l.mask)
                continue;
            l.masked = false;
            l.mask.reset();
            l.madeStep = l.madeSteps = -1;
            if (l.incoming)
                l.alpha = 255;
        }
    }
    Invalidate();
    return S_OK;
}

HRESULT CVideoMixer::SetTransitionStep(DWORD id, LONG step, LONG steps, bool incoming)
{
    bool masked = false;
    {
        std::lock_guard lock(m_mutex);
        // Copied under the lock, because the choice between mask and plain alpha is used again
        // after it is released.
        masked = m_transition.active;
        if (masked) {
            Layer* l = FindLayer(id);
            if (!l)
                return E_INVALIDARG;
            l->incoming = incoming;
            if (m_transition.failed || steps <= 0) {
                // The transition cannot run: the arriving clip is shown whole at once.
                l->masked = false;
                l->mask.reset();
                l->alpha = incoming ? 255 : 0;
            } else {
                // The mask itself is made later, in Compose, where the layer's size in pixels is
                // known. Alpha goes to 255 so that the mask alone weighs the clip.
                l->masked = true;
                l->maskStep = step;
                l->maskSteps = steps;
                l->alpha = 255;
            }
        }
    }
    if (masked) {
        Invalidate();
        return S_OK;
    }
    if (steps <= 0)
        return E_INVALIDARG;
    // Plain cross-fade: step 3 of 10 gives 255 * 3 / 10 = 76, and a step beyond the end is held at
    // 255. The incoming flag plays no part here; a leaving clip fades because its caller counts
    // the steps down. The 64-bit product cannot overflow.
    return SetAlpha(id, BYTE(std::clamp<int64_t>(int64_t(255) * step / steps, 0, 255)));
}

// Returns the coverage bytes for the layer's current step, at the size of its whole rectangle, not
// just the part inside the window. Called with m_mutex held. Null means either an empty rectangle
// or a plug-in that failed, and Compose tells the two apart by the rectangle.
std::shared_ptr<const std::vector<uint8_t>> CVideoMixer::LayerMask(Layer& l, int width, int height)
{
    if (width <= 0 || height <= 0 || !m_transition.render)
        return nullptr;
    // A repaint at the same step and size uses the mask already made, so the plug-in runs once per
    // step and not once per picture.
    if (l.mask && l.madeStep == l.maskStep && l.madeSteps == l.maskSteps && l.maskWidth == width &&
        l.maskHeight == height)
        return l.mask;
    // A new buffer each time, never the old one overwritten: a picture being blended shares the
    // previous mask and reads it without m_mutex. It starts at zero, so bytes the plug-in leaves
    // alone hide the clip.
    auto mask = std::make_shared<std::vector<uint8_t>>(size_t(width) * size_t(height), uint8_t(0));
    if (!m_transition.render(int32_t(m_transition.subTransition), int32_t(l.maskStep), int32_t(l.maskSteps),
                             l.incoming ? 1 : 0, width, height, mask->data()))
        return nullptr;
    l.mask = mask;
    l.maskWidth = width;
    l.maskHeight = height;
    l.madeStep = l.maskStep;
    l.madeSteps = l.maskSteps;
    return l.mask;
}

void CVideoMixer::SetForegroundFlag(bool on)
{
    m_foreground = on ? 1 : 0;
    Invalidate();
}

HRESULT CVideoMixer::SetForegroundStream(DWORD streamId, bool foreground)
{
    {
        std::lock_guard lock(m_mutex);
        Layer* l = FindLayer(streamId);
        // Images are refused: the foreground slot only raises streams above the images.
        if (!l || l->image)
            return E_INVALIDARG;
        l->foregroundSlot = foreground;
    }
    Invalidate();
    return S_OK;
}

HRESULT CVideoMixer::AddImage(DWORD* id, const BYTE* picture, LONG size, LONG movieFlag, bool useColourKey,
                              ULONG colourKey, BYTE alpha)
{
    if (!id || !picture || size <= 0)
        return E_POINTER;
    // Decoded before the lock is taken, so a large picture does not delay composing, and one that
    // cannot be decoded leaves the image shown so far untouched.
    auto still = std::make_shared<CVideoFrame>();
    if (!DecodeDib(picture, size_t(size), *still, useColourKey, colourKey))
        return E_INVALIDARG;
    {
        std::lock_guard lock(m_mutex);
        Layer* existing = *id ? FindLayer(*id) : nullptr;
        // A known image id changes the picture in place and keeps its rectangle and its place in
        // the stack. Zero, an unknown id or a stream's id makes a new image on top, and the
        // caller's id is overwritten with the new one. Movie flag 0 marks an image of the outgoing
        // movie, which Compose puts at the bottom.
        if (existing && existing->image) {
            existing->still = std::move(still);
            existing->alpha = alpha;
            existing->outgoing = movieFlag == 0;
        } else {
            Layer layer;
            layer.id = m_nextId++;
            layer.image = true;
            layer.still = std::move(still);
            layer.alpha = alpha;
            layer.outgoing = movieFlag == 0;
            m_layers.push_back(layer);
            *id = layer.id;
        }
    }
    Invalidate();
    return S_OK;
}

HRESULT CVideoMixer::Reset()
{
    return S_OK;
}

void CVideoMixer::OnSourceFrame(IFrameSource* source)
{
    // Called on the source's thread right after it stored the frame, so this is that frame.
    auto frame = source->CurrentFrame();
    {
        std::lock_guard lock(m_mutex);
        auto it = std::find_if(m_layers.begin(), m_layers.end(),
                               [&](const Layer& l) { return !l.image && l.source == source; });
        // The source may have been detached since it stored the frame, and a frame with sequence 0
        // cannot be put in order; both are ignored without a request.
        if (it == m_layers.end() || !frame || !frame->sequence)
            return;
        Layer& l = *it;
        // The highest sequence queued or already shown. With 7 shown and 8 and 9 waiting it is 9,
        // so a second notice of frame 9 is dropped and 10 is appended.
        const uint64_t newest = l.waiting.empty() ? l.lastSequence : l.waiting.back()->sequence;
        if (!m_enabled || frame->generation < source->FlushGeneration()) {
            // A disabled mixer keeps its picture, and a frame of the position before a
            // flush is never shown: the frame is not wanted.
            ++l.passedOver;
        } else if (frame->sequence > newest) {
            l.waiting.push_back(std::move(frame));
            // Far behind: the oldest frame is lost, and counted so when the next one shows.
            if (l.waiting.size() > kFrameQueue)
                l.waiting.pop_front();
            // Measured after the trim, so it does not exceed kFrameQueue.
            m_stats.deepestQueue = std::max<uint64_t>(m_stats.deepestQueue, l.waiting.size());
        }
    }
    Invalidate();
}

// Asks for a new picture. Requests that arrive before the thread wakes merge into one. Takes both
// mutexes in turn, so the caller must hold neither of them; this is why the callers close their
// locked block first.
void CVideoMixer::Invalidate()
{
    {
        std::lock_guard lock(m_wakeMutex);
        m_dirty = true;
    }
    {
        std::lock_guard lock(m_mutex);
        ++m_stats.requests;
    }
    m_wake.notify_one();
}

void CVideoMixer::ReadyPictures()
{
    {
        std::lock_guard lock(m_wakeMutex);
        // Memory for pictures is obtained ahead of the first frame. The request gives way to a
        // real one if both are pending.
        m_ready = true;
    }
    m_wake.notify_one();
}

void CVideoMixer::ReadyIdlePictures()
{
    LONG width = 0, height = 0;
    if (m_target)
        m_target->GetRenderSize(&width, &height);
    if (width <= 0 || height <= 0)
        return;
    // The window keeps the file's first picture while the next is drawn: two are
    // readied, each only while there is nothing to compose.
    std::shared_ptr<CVideoFrame> held[2];
    // Holding the first picture raises its use count, so the second TakePicture has to hand out a
    // different one. Both return to the pool when held goes out of scope.
    for (auto& picture : held) {
        {
            std::lock_guard lock(m_wakeMutex);
            // Checked again before each picture, so a frame that arrives meanwhile waits for one
            // allocation at most.
            if (m_dirty || m_quit)
                return;
        }
        std::lock_guard composing(m_composeMutex);
        const auto unheld = [](const auto& p) { return p.use_count() == 1; };
        // With a full pool whose pictures are all in use, TakePicture would push one out of the
        // pool, and nothing would be gained by that.
        if (m_pictures.size() >= kPicturePool && std::none_of(m_pictures.begin(), m_pictures.end(), unheld))
            return;
        picture = TakePicture(width, height);
    }
}

void CVideoMixer::ThreadProc()
{
    std::chrono::steady_clock::time_point previous;
    for (;;) {
        bool ready = false;
        {
            std::unique_lock lock(m_wakeMutex);
            m_wake.wait(lock, [this] { return m_dirty || m_ready || m_quit; });
            // Frames still wait from the last round: the next picture is due kCatchUpSpacing after
            // the last one began, so that a burst is shown frame by frame and not all at once.
            // Only quitting cuts this wait short; a new frame does not.
            if (m_backlog)
                m_wake.wait_until(lock, previous + kCatchUpSpacing, [this] { return m_quit; });
            if (m_quit)
                return;
            // A picture to compose goes first, and takes the picture that was to be readied.
            ready = m_ready && !m_dirty;
            m_ready = false;
            m_dirty = false;
            m_backlog = false;
        }
        if (ready) {
            ReadyIdlePictures();
            continue;
        }
        // The request is dropped, not postponed; Enable(true) makes a new one.
        if (!m_enabled)
            continue;
        previous = std::chrono::steady_clock::now();
        Compose(true);
        bool backlog = false;
        {
            std::lock_guard lock(m_mutex);
            // Compose takes one frame per stream. If a queue still holds some, the thread wakes
            // itself, since no further notice has to come for frames that are already queued.
            for (const Layer& l : m_layers)
                backlog = backlog || !l.waiting.empty();
        }
        if (backlog) {
            std::lock_guard lock(m_wakeMutex);
            m_dirty = m_backlog = true;
        }
    }
}

std::shared_ptr<const CVideoFrame> CVideoMixer::ComposeNow()
{
    // Runs on the caller's thread and shows the newest frame of each stream; older ones in the
    // queue are passed over.
    return Compose(false);
}

// Chooses the frame a stream shows in this picture and keeps the statistics. next true takes the
// oldest waiting frame, which is how the mixer's thread plays the queue in order; false goes to
// the source's newest. Called with m_mutex held.
std::shared_ptr<const CVideoFrame> CVideoMixer::TakeStreamFrame(Layer& l, bool next)
{
    std::shared_ptr<const CVideoFrame> frame;
    // Frames the last picture already showed (or older) are stale in the queue, and so
    // are those from before a flush of the stream.
    const uint64_t generation = l.source->FlushGeneration();
    std::erase_if(l.waiting, [&](const std::shared_ptr<const CVideoFrame>& f) {
        // Frames already shown are removed without counting; only those outdated by a flush add to
        // passedOver.
        if (f->sequence <= l.lastSequence)
            return true;
        if (f->generation >= generation)
            return false;
        ++l.passedOver;
        return true;
    });
    if (next && !l.waiting.empty()) {
        frame = std::move(l.waiting.front());
        l.waiting.pop_front();
    } else {
        // A source without a listener, a repaint, or a frame stored before its
        // listener ran: the newest frame, and whatever waited before it is passed over.
        frame = l.source->CurrentFrame();
        // Nothing decoded since the flush yet: the picture stays as it was.
        if (frame && frame->generation < generation && l.shown)
            frame = l.shown;
        else if (frame)
            while (!l.waiting.empty() && l.waiting.front()->sequence <= frame->sequence) {
                if (l.waiting.front()->sequence < frame->sequence)
                    ++l.passedOver;
                l.waiting.pop_front();
            }
    }
    // Splits the gap since the last shown frame into intended and real losses. After frame 10,
    // frame 14 leaves 3 unseen; with 2 passed over, superseded grows by 2 and skipped by 1. The
    // minimum keeps the difference from going below zero. Showing the same frame again in a
    // repaint counts nothing.
    if (frame && frame->sequence && frame->sequence != l.lastSequence) {
        if (l.lastSequence && frame->sequence > l.lastSequence) {
            const uint64_t unseen = frame->sequence - l.lastSequence - 1;
            const uint64_t intended = std::min(unseen, l.passedOver);
            m_stats.superseded += intended;
            m_stats.skipped += unseen - intended;
        }
        ++m_stats.shown;
        l.lastSequence = frame->sequence;
        l.passedOver = 0;
    }
    if (frame)
        l.shown = frame;
    return frame;
}

namespace {

// round((a * s + (255 - a) * d) / 255) without a division; exact for all bytes.
inline uint8_t Mix(uint32_t s, uint32_t d, uint32_t a)
{
    const uint32_t v = s * a + d * (255 - a) + 128;
    return uint8_t((v + (v >> 8)) >> 8);
}

// One alpha for the whole row: a plain byte loop the compiler vectorises.
void BlendRowConstant(uint8_t* __restrict dst, const uint8_t* __restrict src, size_t bytes, uint32_t alpha)
{
    for (size_t i = 0; i < bytes; ++i)
        dst[i] = Mix(src[i], dst[i], alpha);
}

// Each pixel's own alpha times the layer's; the picture's alpha stays as it is.
void BlendRowPerPixel(uint8_t* __restrict dst, const uint8_t* __restrict src, size_t count, uint32_t layerAlpha)
{
    for (size_t i = 0; i < count; ++i, dst += 4, src += 4) {
        // The two alphas multiplied. Fully covering pixels are copied and fully transparent ones
        // skipped, which spares the mixing for most of a typical overlay with hard edges.
        const uint32_t a = Mix(src[3], 0, layerAlpha);
        if (a == 255) {
            dst[0] = src[0];
            dst[1] = src[1];
            dst[2] = src[2];
        } else if (a) {
            dst[0] = Mix(src[0], dst[0], a);
            dst[1] = Mix(src[1], dst[1], a);
            dst[2] = Mix(src[2], dst[2], a);
        }
    }
}

// Nearest-neighbour scaling: the source pixels of one row picked by the column table.
void GatherRow(uint8_t* __restrict dst, const uint8_t* __restrict src, const uint32_t* columns, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        std::memcpy(dst + i * 4, src + size_t(columns[i]) * 4, 4);
}

// Does no clipping: the rectangle must lie inside the picture, while an empty one is allowed and
// draws nothing. colour holds the four bytes in memory order, R first.
void FillRect(CVideoFrame& picture, int x0, int y0, int x1, int y1, uint32_t colour)
{
    if (x1 <= x0 || y1 <= y0)
        return;
    for (int y = y0; y < y1; ++y) {
        uint8_t* row = picture.pixels.data() + (size_t(y) * picture.width + x0) * 4;
        for (int x = x0; x < x1; ++x, row += 4)
            std::memcpy(row, &colour, 4);
    }
}

} // namespace

void CVideoMixer::Blend(CVideoFrame& picture, const CVideoFrame& layer, int x0, int y0, int x1, int y1, BYTE layerAlpha)
{
    const int all[4] = {0, 0, picture.width, picture.height};
    BlendClipped(picture, layer, x0, y0, x1, y1, layerAlpha, all);
}

// Draws layer scaled into the rectangle x0..x1, y0..y1, but touches only the pixels inside both
// clip and the picture. The rectangle may reach beyond the window; it stays uncut for the scaling,
// so clipping does not shift or stretch the image.
void CVideoMixer::BlendClipped(CVideoFrame& picture, const CVideoFrame& layer, int x0, int y0, int x1, int y1,
                               BYTE layerAlpha, const int clip[4])
{
    if (layerAlpha == 0 || x1 <= x0 || y1 <= y0 || !layer.HasPixels())
        return;
    const int cx0 = std::max({x0, clip[0], 0}), cy0 = std::max({y0, clip[1], 0});
    const int cx1 = std::min({x1, clip[2], picture.width}), cy1 = std::min({y1, clip[3], picture.height});
    if (cx1 <= cx0 || cy1 <= cy0)
        return;
    const size_t count = size_t(cx1 - cx0);
    // Only the width matters here. A different height is dealt with row by row through sy and
    // needs no column table.
    const bool scaled = x1 - x0 != layer.width;
    const bool copy = layer.opaque && layerAlpha == 255;
    // Per-thread scratch rows: composing allocates nothing once warmed up.
    thread_local std::vector<uint32_t> columns;
    thread_local std::vector<uint8_t> gathered;
    if (scaled) {
        columns.resize(count);
        // Source column for each visible pixel. A layer 320 wide drawn 640 wide from x0 = -100
        // starts at cx0 = 0 with column 100 * 320 / 640 = 50. 64-bit products keep large sizes
        // from overflowing.
        for (size_t i = 0; i < count; ++i)
            columns[i] = uint32_t(int64_t(cx0 + int(i) - x0) * layer.width / (x1 - x0));
        if (!copy)
            gathered.resize(count * 4);
    }
    const uint8_t* previousSource = nullptr;
    const uint8_t* previousRow = nullptr;
    for (int y = cy0; y < cy1; ++y) {
        const int sy = int(int64_t(y - y0) * layer.height / (y1 - y0));
        const uint8_t* source = layer.Row(sy);
        uint8_t* dst = picture.pixels.data() + (size_t(y) * picture.width + cx0) * 4;
        if (copy) {
            // Rows an enlarged layer repeats are copied from the row just drawn.
            if (source == previousSource)
                std::memcpy(dst, previousRow, count * 4);
            else if (scaled)
                GatherRow(dst, source, columns.data(), count);
            else
                std::memcpy(dst, source + size_t(cx0 - x0) * 4, count * 4);
            previousSource = source;
            previousRow = dst;
            continue;
        }
        const uint8_t* src = source + size_t(cx0 - x0) * 4;
        if (scaled) {
            // An enlarged layer uses the same source row several times; the gathered row is still
            // right then, and only the blending is repeated.
            if (source != previousSource)
                GatherRow(gathered.data(), source, columns.data(), count);
            previousSource = source;
            src = gathered.data();
        }
        // With an opaque layer the one layer alpha holds for the whole row, so the faster loop
        // does.
        if (layer.opaque)
            BlendRowConstant(dst, src, count * 4, layerAlpha);
        else
            BlendRowPerPixel(dst, src, count, layerAlpha);
    }
}

// As BlendClipped, but with a third factor per pixel from the transition's mask. The mask has one
// byte for each pixel of the uncut rectangle, so it is read at x - x0 and y - y0 even when the
// window cuts the rectangle off; a mask too small for it draws nothing.
void CVideoMixer::BlendMasked(CVideoFrame& picture, const CVideoFrame& layer, int x0, int y0, int x1, int y1,
                              BYTE layerAlpha, const int clip[4], const std::vector<uint8_t>& mask)
{
    const int mw = x1 - x0, mh = y1 - y0;
    if (layerAlpha == 0 || mw <= 0 || mh <= 0 || !layer.HasPixels() || mask.size() < size_t(mw) * size_t(mh))
        return;
    const int cx0 = std::max({x0, clip[0], 0}), cy0 = std::max({y0, clip[1], 0});
    const int cx1 = std::min({x1, clip[2], picture.width}), cy1 = std::min({y1, clip[3], picture.height});
    for (int y = cy0; y < cy1; ++y) {
        const uint8_t* source = layer.Row(int(int64_t(y - y0) * layer.height / mh));
        const uint8_t* coverage = mask.data() + size_t(y - y0) * size_t(mw);
        uint8_t* dst = picture.pixels.data() + (size_t(y) * picture.width + cx0) * 4;
        for (int x = cx0; x < cx1; ++x, dst += 4) {
            const uint8_t* src = source + size_t(int64_t(x - x0) * layer.width / mw) * 4;
            // Picture alpha times layer alpha times coverage: an opaque pixel at layer alpha 255
            // with coverage 128 is mixed in with 128.
            uint32_t a = Mix(layer.opaque ? 255 : src[3], 0, layerAlpha);
            a = Mix(a, 0, coverage[x - x0]);
            if (a == 255) {
                dst[0] = src[0];
                dst[1] = src[1];
                dst[2] = src[2];
            } else if (a) {
                dst[0] = Mix(src[0], dst[0], a);
                dst[1] = Mix(src[1], dst[1], a);
                dst[2] = Mix(src[2], dst[2], a);
            }
        }
    }
}

// Drawing what an opaque layer above hides anyway only costs time: each layer loses the
// bands along its sides that a later opaque layer covers, and all of it when covered whole.
void CVideoMixer::HideCovered(std::vector<Drawn>& drawn, int width, int height)
{
    // Cut to the picture. Right and bottom are held at or above left and top, so a rectangle fully
    // outside becomes empty and not negative.
    auto clipped = [&](const int* r, int* out) {
        out[0] = std::clamp(r[0], 0, width);
        out[1] = std::clamp(r[1], 0, height);
        out[2] = std::clamp(r[2], out[0], width);
        out[3] = std::clamp(r[3], out[1], height);
    };
    for (size_t i = 0; i < drawn.size(); ++i) {
        int* v = drawn[i].visible;
        clipped(drawn[i].rect, v);
        const int* within = drawn[i].within;
        // An empty within means the layer has no such limit; otherwise the visible part shrinks to
        // it.
        if (within[2] > within[0]) {
            v[0] = std::max(v[0], within[0]);
            v[1] = std::max(v[1], within[1]);
            v[2] = std::max(v[0], std::min(v[2], within[2]));
            v[3] = std::max(v[1], std::min(v[3], within[3]));
        }
        for (size_t j = i + 1; j < drawn.size() && v[2] > v[0] && v[3] > v[1]; ++j) {
            // Only a layer that replaces every pixel of its rectangle may hide others: opaque, at
            // full alpha, without a mask and not limited to a part.
            if (!drawn[j].frame->opaque || drawn[j].alpha != 255 || drawn[j].mask ||
                drawn[j].within[2] > drawn[j].within[0])
                continue;
            int c[4];
            clipped(drawn[j].rect, c);
            // The visible part has to stay one rectangle. With 0..800 x 0..600 visible, a cover of
            // 0..300 x 0..600 moves the left edge to 300, and a cover of the whole leaves an empty
            // width, which ends the loop. A cover in the middle trims nothing.
            if (c[1] <= v[1] && c[3] >= v[3]) { // spans the whole height: trim left or right
                if (c[0] <= v[0] && c[2] > v[0])
                    v[0] = std::min(c[2], v[2]);
                if (c[2] >= v[2] && c[0] < v[2])
                    v[2] = std::max(c[0], v[0]);
            }
            if (c[0] <= v[0] && c[2] >= v[2]) { // spans the whole width: trim top or bottom
                if (c[1] <= v[1] && c[3] > v[1])
                    v[1] = std::min(c[3], v[3]);
                if (c[3] >= v[3] && c[1] < v[3])
                    v[3] = std::max(c[1], v[1]);
            }
        }
    }
}

// Returns a picture of the wanted size for drawing, reused from the pool where possible. The
// caller holds m_composeMutex. Old pixels are not cleared, so Compose has to write the whole area
// by margin fill and layers together.
std::shared_ptr<CVideoFrame> CVideoMixer::TakePicture(int width, int height)
{
    // A picture nobody else holds any more is drawn again; the target keeps the one shown.
    std::shared_ptr<CVideoFrame> picture;
    for (auto& p : m_pictures)
        if (p.use_count() == 1) {
            // Pairs with the release of the last other holder, whose reads must be over.
            std::atomic_thread_fence(std::memory_order_acquire);
            picture = p;
            break;
        }
    if (!picture) {
        picture = std::make_shared<CVideoFrame>();
        // A full pool gives up its entries in turn; a picture replaced there lives on until its
        // last holder lets go.
        if (m_pictures.size() < kPicturePool)
            m_pictures.push_back(picture);
        else
            m_pictures[m_nextPicture++ % kPicturePool] = picture;
    }
    picture->width = width;
    picture->height = height;
    picture->opaque = true;
    picture->pixels.resize(size_t(width) * height * 4);
    return picture;
}

std::shared_ptr<const CVideoFrame> CVideoMixer::Compose(bool next)
{
    if (!m_target)
        return nullptr;
    // Held to the end, presenting included, so pictures made by the thread and by ComposeNow reach
    // the window one after the other.
    std::lock_guard composing(m_composeMutex);
    const auto start = std::chrono::steady_clock::now();
    LONG width = 0, height = 0;
    m_target->GetRenderSize(&width, &height);
    if (width <= 0 || height <= 0)
        return nullptr;
    std::vector<Drawn> drawn;
    {
        // Held only while the layers are gathered into drawn. Blending works on shared references
        // to frames and masks, so sources and callers can go on meanwhile.
        std::lock_guard lock(m_mutex);
        drawn.reserve(m_layers.size());
        // Edges are rounded, not sizes: two layers that meet at 0.5 in a window 801 wide both get
        // 401 there, without a gap or an overlap.
        auto pixelRect = [&](const Layer& l, int* r) {
            r[0] = int(std::lround(l.rect[0] * width));
            r[1] = int(std::lround(l.rect[1] * height));
            r[2] = int(std::lround(l.rect[2] * width));
            r[3] = int(std::lround(l.rect[3] * height));
        };
        // Masks first: a plug-in that fails one ends the transition with the new clip.
        if (m_transition.active && !m_transition.failed) {
            for (Layer& l : m_layers) {
                int r[4];
                pixelRect(l, r);
                // An empty rectangle also yields no mask, but that is no failure of the plug-in,
                // hence the size checks.
                if (l.masked && !LayerMask(l, r[2] - r[0], r[3] - r[1]) && r[2] > r[0] && r[3] > r[1]) {
                    m_transition.failed = true;
                    break;
                }
            }
            if (m_transition.failed)
                for (Layer& l : m_layers)
                    if (l.masked) {
                        l.masked = false;
                        l.mask.reset();
                        l.alpha = l.incoming ? 255 : 0;
                    }
        }
        // Drawn entries of outgoing images that fade (by their index) and of streams.
        std::vector<size_t> fadingOut, streams;
        auto collect = [&](Layer& l) {
            // Streams are asked even at alpha 0, so their queue moves on while they are invisible
            // and a fade-in starts with the current frame.
            auto frame = l.image ? l.still : TakeStreamFrame(l, next);
            // Such an image is kept even at alpha 0, because it may still be needed beneath a
            // stream; the erase further down removes what is left over.
            const bool fadingOutImage = l.image && l.outgoing && l.alpha < 255 && !l.masked;
            if (frame && (l.alpha || fadingOutImage) && frame->HasPixels()) {
                Drawn d{std::move(frame), {}, l.alpha, {}, l.masked ? l.mask : nullptr};
                pixelRect(l, d.rect);
                if (fadingOutImage)
                    fadingOut.push_back(drawn.size());
                else if (!l.image)
                    streams.push_back(drawn.size());
                drawn.push_back(std::move(d));
            }
        };
        // With the foreground flag the foreground slot's streams go over the images.
        const bool foreground = m_foreground != 0;
        // The three passes below take each layer once: outgoing images, then the rest, then raised
        // streams. An image is not raised, so the first and the last pass cannot meet.
        auto raised = [&](const Layer& l) { return foreground && l.foregroundSlot && !l.image; };
        // Images of the outgoing movie lie under everything of the incoming one.
        for (Layer& l : m_layers)
            if (l.image && l.outgoing)
                collect(l);
        for (Layer& l : m_layers)
            if (!raised(l) && !(l.image && l.outgoing))
                collect(l);
        for (Layer& l : m_layers)
            if (raised(l))
                collect(l);
        // A fading outgoing image stays whole beneath each stream drawn over it: there the
        // stream's alpha weighs the two pictures as a cross-fade.
        for (auto image = fadingOut.rbegin(); image != fadingOut.rend(); ++image) {
            std::vector<Drawn> beneath;
            const Drawn& faded = drawn[*image];
            for (size_t stream : streams) {
                if (stream < *image)
                    continue;
                const int* r = drawn[stream].rect;
                // The copy has alpha 255 and is limited to the overlap. An image value of 200
                // under a stream value of 100 at alpha 128 then gives 150, a true mix of the two;
                // with the image at its own falling alpha the margin colour would shine through
                // halfway.
                Drawn whole{faded.frame, {}, 255, {}, nullptr};
                std::copy(faded.rect, faded.rect + 4, whole.rect);
                whole.within[0] = std::max(r[0], faded.rect[0]);
                whole.within[1] = std::max(r[1], faded.rect[1]);
                whole.within[2] = std::min(r[2], faded.rect[2]);
                whole.within[3] = std::min(r[3], faded.rect[3]);
                if (whole.within[2] > whole.within[0] && whole.within[3] > whole.within[1])
                    beneath.push_back(std::move(whole));
            }
            drawn.insert(drawn.begin() + std::ptrdiff_t(*image) + 1, std::make_move_iterator(beneath.begin()),
                         std::make_move_iterator(beneath.end()));
        }
        // What is left of a fading outgoing image without alpha draws nothing.
        std::erase_if(drawn, [](const Drawn& d) { return d.alpha == 0; });
    }
    HideCovered(drawn, width, height);
    auto picture = TakePicture(width, height);
    // The lowest byte of m_margin goes first, as red, to match the RGBA rows; alpha is set to 255
    // since the finished picture is marked opaque.
    const uint8_t margin[4] = {uint8_t(m_margin), uint8_t(m_margin >> 8), uint8_t(m_margin >> 16), 255};
    uint32_t fill;
    std::memcpy(&fill, margin, 4);

    // Only the margin around a bottom layer that covers its rectangle needs the fill.
    int cover[4] = {0, 0, 0, 0};
    if (!drawn.empty() && drawn.front().frame->opaque && drawn.front().alpha == 255 && !drawn.front().mask) {
        // A layer drawn only within a part of its rectangle covers that part.
        const Drawn& front = drawn.front();
        const int* r = front.within[2] > front.within[0] ? front.within : front.rect;
        cover[0] = std::clamp(r[0], 0, int(width));
        cover[1] = std::clamp(r[1], 0, int(height));
        cover[2] = std::clamp(r[2], cover[0], int(width));
        cover[3] = std::clamp(r[3], cover[1], int(height));
    }
    // Bands above, left, right and below the covered part. In 800 x 600 with 0,75,800,525 covered,
    // rows 0 to 74 and 525 to 599 are filled. With nothing covered all four values are 0, and the
    // last call fills the whole picture.
    FillRect(*picture, 0, 0, width, cover[1], fill);
    FillRect(*picture, 0, cover[1], cover[0], cover[3], fill);
    FillRect(*picture, cover[2], cover[1], width, cover[3], fill);
    FillRect(*picture, 0, cover[3], width, height, fill);
    for (const Drawn& d : drawn) {
        if (d.mask)
            BlendMasked(*picture, *d.frame, d.rect[0], d.rect[1], d.rect[2], d.rect[3], d.alpha, d.visible, *d.mask);
        else
            BlendClipped(*picture, *d.frame, d.rect[0], d.rect[1], d.rect[2], d.rect[3], d.alpha, d.visible);
    }
    // Sources go back to their decoders before the picture is handed on.
    drawn.clear();
    std::shared_ptr<const CVideoFrame> finished = picture;
    picture.reset();
    {
        // The picture is the mixer's own until handed over: the window waits only for that.
        std::mutex* drawingLock = m_target->GetDrawingLock();
        std::unique_lock<std::mutex> drawing;
        if (drawingLock)
            drawing = std::unique_lock(*drawingLock);
        // Called without m_mutex, so a window that is slow to take the picture does not block the
        // sources from queuing frames.
        m_target->PresentFrame(finished);
    }

    // The time runs from before the layers were gathered to after the window took the picture, so
    // waiting for the drawing lock is included.
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    std::lock_guard lock(m_mutex);
    m_last = finished;
    ++m_stats.composed;
    m_stats.totalMs += ms;
    m_stats.worstMs = std::max(m_stats.worstMs, ms);
    return finished;
}

bool CVideoMixer::HasStreamFrame(DWORD streamId)
{
    std::lock_guard lock(m_mutex);
    const Layer* l = FindLayer(streamId);
    if (!l || l->image || !l->source)
        return false;
    const std::shared_ptr<const CVideoFrame> frame = l->source->CurrentFrame();
    // True only for a frame decoded since the last flush, so after a seek the old picture does not
    // count. It asks the source directly; the mixer need not have drawn the frame yet.
    return frame && frame->sequence && frame->generation >= l->source->FlushGeneration() && frame->HasPixels();
}

std::shared_ptr<const CVideoFrame> CVideoMixer::LastPicture() const
{
    std::lock_guard lock(m_mutex);
    return m_last;
}

MixerStatistics CVideoMixer::Statistics() const
{
    std::lock_guard lock(m_mutex);
    return m_stats;
}

// ---- Headless render target -----------------------------------------------------------

void CHeadlessRenderTarget::GetRenderSize(LONG* width, LONG* height)
{
    *width = m_width;
    *height = m_height;
}

void CHeadlessRenderTarget::PresentFrame(std::shared_ptr<const CVideoFrame> frame)
{
    {
        std::lock_guard lock(m_mutex);
        m_last = std::move(frame);
        ++m_count;
    }
    // After the lock is released, so a woken waiter does not run straight into it.
    m_arrived.notify_all();
}

std::shared_ptr<const CVideoFrame> CHeadlessRenderTarget::LastFrame() const
{
    std::lock_guard lock(m_mutex);
    return m_last;
}

uint64_t CHeadlessRenderTarget::FrameCount() const
{
    std::lock_guard lock(m_mutex);
    return m_count;
}

bool CHeadlessRenderTarget::WaitForFrames(uint64_t count, int timeoutMs) const
{
    std::unique_lock lock(m_mutex);
    // count is the total since the target was made, not a number of further frames: to wait for
    // the next one, pass FrameCount() + 1. Returns at once when the total is already reached, and
    // false when the time runs out.
    return m_arrived.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return m_count >= count; });
}
