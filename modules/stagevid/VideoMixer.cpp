#include "modules/stagevid/VideoMixer.h"

#include "modules/stagevid/DibImage.h"

#include <algorithm>
#include <cmath>

CVideoMixer::CVideoMixer(IRenderTarget* target, const RECT* rcImage, ULONG margin)
    : m_target(target), m_margin(margin)
{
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
    m_thread = std::thread([this] { ThreadProc(); });
}

CVideoMixer::~CVideoMixer()
{
    {
        std::lock_guard lock(m_wakeMutex);
        m_quit = true;
    }
    m_wake.notify_all();
    m_thread.join();
    std::vector<Layer> layers;
    {
        std::lock_guard lock(m_mutex);
        layers.swap(m_layers);
    }
    for (const Layer& l : layers)
        if (l.source)
            l.source->SetFrameListener(nullptr);
}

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
        layer.source = source;
        if (m_haveImageRect)
            std::copy(std::begin(m_imageRect), std::end(m_imageRect), layer.rect);
        // Streams stay below the images: insert after the last stream.
        auto at = std::find_if(m_layers.begin(), m_layers.end(), [](const Layer& l) { return l.image; });
        m_layers.insert(at, layer);
        *streamId = layer.id;
    }
    source->SetFrameListener([this] { Invalidate(); });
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
    m_enabled = on;
    if (on)
        Invalidate();
    return S_OK;
}

HRESULT CVideoMixer::LoadTransition(const wxString& path, LONG, TransitionDescription& description)
{
    description = TransitionDescription();
    // Transition plug-ins are not available yet: the caller cross-fades plainly.
    return path.empty() ? E_INVALIDARG : E_NOTIMPL;
}

HRESULT CVideoMixer::EndTransition()
{
    return S_OK;
}

HRESULT CVideoMixer::SetTransitionStep(DWORD id, LONG step, LONG steps)
{
    if (steps <= 0)
        return E_INVALIDARG;
    return SetAlpha(id, BYTE(std::clamp<int64_t>(int64_t(255) * step / steps, 0, 255)));
}

HRESULT CVideoMixer::AddImage(DWORD* id, const BYTE* picture, LONG size, LONG, bool useColourKey, ULONG colourKey,
                              BYTE alpha)
{
    if (!id || !picture || size <= 0)
        return E_POINTER;
    auto still = std::make_shared<CVideoFrame>();
    if (!DecodeDib(picture, size_t(size), *still, useColourKey, colourKey))
        return E_INVALIDARG;
    {
        std::lock_guard lock(m_mutex);
        Layer* existing = *id ? FindLayer(*id) : nullptr;
        if (existing && existing->image) {
            existing->still = std::move(still);
            existing->alpha = alpha;
        } else {
            Layer layer;
            layer.id = m_nextId++;
            layer.image = true;
            layer.still = std::move(still);
            layer.alpha = alpha;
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

void CVideoMixer::ThreadProc()
{
    for (;;) {
        {
            std::unique_lock lock(m_wakeMutex);
            m_wake.wait(lock, [this] { return m_dirty || m_quit; });
            if (m_quit)
                return;
            m_dirty = false;
        }
        if (m_enabled)
            Compose();
    }
}

std::shared_ptr<const CVideoFrame> CVideoMixer::ComposeNow()
{
    return Compose();
}

// Composes full-HD pictures in software: optimised even in debug builds.
__attribute__((optimize("O2"))) void CVideoMixer::Blend(CVideoFrame& picture, const CVideoFrame& layer, int x0, int y0, int x1, int y1, BYTE layerAlpha)
{
    if (layerAlpha == 0 || x1 <= x0 || y1 <= y0 || layer.width <= 0 || layer.height <= 0)
        return;
    const int cx0 = std::max(x0, 0), cy0 = std::max(y0, 0);
    const int cx1 = std::min(x1, picture.width), cy1 = std::min(y1, picture.height);
    if (cx1 <= cx0 || cy1 <= cy0)
        return;
    // Nearest source column of every picture column.
    std::vector<int> columns(size_t(cx1 - cx0));
    for (int x = cx0; x < cx1; ++x)
        columns[size_t(x - cx0)] = int(int64_t(x - x0) * layer.width / (x1 - x0)) * 4;
    const uint32_t la = layerAlpha;
    for (int y = cy0; y < cy1; ++y) {
        const int sy = int(int64_t(y - y0) * layer.height / (y1 - y0));
        const uint8_t* src = layer.pixels.data() + size_t(sy) * layer.width * 4;
        uint8_t* dst = picture.pixels.data() + (size_t(y) * picture.width + cx0) * 4;
        for (size_t i = 0; i < columns.size(); ++i, dst += 4) {
            const uint8_t* s = src + columns[i];
            const uint32_t a = (s[3] * la + 127) / 255;
            if (a == 255) {
                dst[0] = s[0];
                dst[1] = s[1];
                dst[2] = s[2];
            } else if (a) {
                const uint32_t na = 255 - a;
                dst[0] = uint8_t((s[0] * a + dst[0] * na + 127) / 255);
                dst[1] = uint8_t((s[1] * a + dst[1] * na + 127) / 255);
                dst[2] = uint8_t((s[2] * a + dst[2] * na + 127) / 255);
            }
        }
    }
}

std::shared_ptr<const CVideoFrame> CVideoMixer::Compose()
{
    if (!m_target)
        return nullptr;
    const auto start = std::chrono::steady_clock::now();
    struct Drawn {
        std::shared_ptr<const CVideoFrame> frame;
        float rect[4];
        BYTE alpha;
    };
    std::vector<Drawn> drawn;
    {
        std::lock_guard lock(m_mutex);
        for (const Layer& l : m_layers) {
            auto frame = l.image ? l.still : l.source->CurrentFrame();
            if (frame && l.alpha)
                drawn.push_back({std::move(frame), {l.rect[0], l.rect[1], l.rect[2], l.rect[3]}, l.alpha});
        }
    }
    LONG width = 0, height = 0;
    m_target->GetRenderSize(&width, &height);
    if (width <= 0 || height <= 0)
        return nullptr;
    auto picture = std::make_shared<CVideoFrame>();
    picture->width = width;
    picture->height = height;
    picture->pixels.resize(size_t(width) * height * 4);
    const uint8_t margin[4] = {uint8_t(m_margin), uint8_t(m_margin >> 8), uint8_t(m_margin >> 16), 255};
    uint32_t fill;
    std::memcpy(&fill, margin, 4);
    std::fill_n(reinterpret_cast<uint32_t*>(picture->pixels.data()), size_t(width) * height, fill);

    std::mutex* drawingLock = m_target->GetDrawingLock();
    std::unique_lock<std::mutex> drawing;
    if (drawingLock)
        drawing = std::unique_lock(*drawingLock);
    for (const Drawn& d : drawn)
        Blend(*picture, *d.frame, int(std::lround(d.rect[0] * width)), int(std::lround(d.rect[1] * height)),
              int(std::lround(d.rect[2] * width)), int(std::lround(d.rect[3] * height)), d.alpha);
    m_target->PresentFrame(picture);
    if (drawing.owns_lock())
        drawing.unlock();

    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    std::lock_guard lock(m_mutex);
    m_last = picture;
    ++m_stats.composed;
    m_stats.totalMs += ms;
    m_stats.worstMs = std::max(m_stats.worstMs, ms);
    return picture;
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
    return m_arrived.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return m_count >= count; });
}
