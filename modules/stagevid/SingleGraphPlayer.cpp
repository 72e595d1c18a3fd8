/*
 * Plays one file at a time by joining a decoding pipeline to a mixer of its own. Load swaps in a
 * new pipeline and attaches it as the mixer's stream; Run, Pause and Stop go to the pipeline and
 * move m_state once they succeed. Rectangles and the overlaid picture go to the mixer, which lives
 * as long as the player, so the overlay stays when the file changes. Volume and event callback are
 * kept here too and given to the next pipeline.
 */
#include "modules/stagevid/SingleGraphPlayer.h"

#include "modules/stagevid/DibImage.h"

CSingleGraphPlayer::CSingleGraphPlayer(IRenderTarget* window)
    : m_window(window), m_mixer(std::make_unique<CVideoMixer>(window, nullptr, 0))
{
}

CSingleGraphPlayer::~CSingleGraphPlayer()
{
    Release();
    m_mixer.reset();
}

void CSingleGraphPlayer::Release()
{
    // The pipeline is moved out under the lock and destroyed after it, so its teardown does not
    // hold up a caller in TakeEvent. It is detached first because the mixer's layer keeps only a
    // plain pointer to it.
    std::unique_ptr<CMediaPipeline> old;
    {
        std::lock_guard lock(m_lock);
        if (m_streamId)
            m_mixer->Detach(m_streamId);
        m_streamId = 0;
        old = std::move(m_pipeline);
        m_state = 3;
    }
    old.reset();
}

HRESULT CSingleGraphPlayer::Load(const wxString& path)
{
    Release();
    // Ready while the file opens, the file's first pictures are drawn as soon as they decode.
    m_mixer->ReadyPictures();
    // A local until it has opened and proved to have a picture: a file that fails leaves the
    // player empty, in state 3.
    auto pipeline = std::make_unique<CMediaPipeline>();
    pipeline->PutVolume(m_volume);
    CMediaPipeline::Options options;
    const HRESULT hr = pipeline->Open(path, options);
    if (FAILED(hr))
        return hr;
    // This mode draws a picture: a file with sound only cannot be shown.
    if (!pipeline->HasVideo())
        return VFW_E_CANNOT_RENDER;
    std::lock_guard lock(m_lock);
    m_pipeline = std::move(pipeline);
    m_mixer->Attach(m_pipeline.get(), &m_streamId);
    if (m_notify)
        m_pipeline->SetEventNotify(m_notify);
    m_state = 0;
    return S_OK;
}

HRESULT CSingleGraphPlayer::Run()
{
    // Only a stopped or paused player starts; Run on a running one answers E_FAIL.
    if (!m_pipeline || (m_state != 0 && m_state != 1))
        return E_FAIL;
    const HRESULT hr = m_pipeline->Run();
    if (SUCCEEDED(hr))
        m_state = 2;
    return hr;
}

HRESULT CSingleGraphPlayer::Pause()
{
    if (!m_pipeline)
        return E_UNEXPECTED;
    const HRESULT hr = m_pipeline->Pause();
    if (SUCCEEDED(hr))
        m_state = 1;
    return hr;
}

HRESULT CSingleGraphPlayer::Stop()
{
    if (!m_pipeline || (m_state != 1 && m_state != 2))
        return m_pipeline ? S_FALSE : E_UNEXPECTED;
    const HRESULT hr = m_pipeline->Stop();
    if (SUCCEEDED(hr))
        m_state = 0;
    return hr;
}

HRESULT CSingleGraphPlayer::Seek(int64_t position)
{
    return m_pipeline ? m_pipeline->Seek(position) : E_UNEXPECTED;
}

int64_t CSingleGraphPlayer::CurrentPosition()
{
    int64_t current = 0;
    if (m_pipeline && HasMedia())
        m_pipeline->GetPositions(&current, nullptr);
    return current;
}

int64_t CSingleGraphPlayer::Duration()
{
    return m_pipeline ? m_pipeline->Duration() : 0;
}

HRESULT CSingleGraphPlayer::PutVolume(LONG volume)
{
    m_volume = volume;
    if (m_pipeline && m_pipeline->HasAudio())
        return m_pipeline->PutVolume(volume);
    return S_OK;
}

HRESULT CSingleGraphPlayer::SetOutputRect(const RECT* rect)
{
    if (!m_streamId)
        return E_UNEXPECTED;
    LONG w = 0, h = 0;
    m_window->GetRenderSize(&w, &h);
    // The mixer takes fractions of the window: in 800 x 600 the rectangle 200,150,600,450 becomes
    // 0.25, 0.25, 0.75, 0.75. Without a rectangle or a window size the video fills everything.
    if (!rect || w <= 0 || h <= 0)
        return m_mixer->SetOutputRect(m_streamId, 0, 0, 1, 1);
    return m_mixer->SetOutputRect(m_streamId, float(rect->left) / w, float(rect->top) / h, float(rect->right) / w,
                                  float(rect->bottom) / h);
}

HRESULT CSingleGraphPlayer::SetPictureOnVideo(const BYTE* picture, LONG size, ULONG colourKey)
{
    if (!picture) {
        if (m_pictureId)
            m_mixer->DeleteImage(m_pictureId);
        m_pictureId = 0;
        return S_OK;
    }
    // While m_pictureId is nonzero the mixer replaces that image in place. Flag 1 keeps it from
    // counting as an image of an outgoing movie.
    return FAILED(m_mixer->AddImage(&m_pictureId, picture, size, 1, true, colourKey, 255)) ? E_FAIL : S_OK;
}

HRESULT CSingleGraphPlayer::GetImageAt(LONG positionMs, BYTE** image)
{
    if (!image)
        return E_POINTER;
    *image = nullptr;
    if (!m_pipeline)
        return E_UNEXPECTED;
    auto frame = m_pipeline->GrabFrameAt(positionMs);
    // Counts as stopped whether or not a frame came back, so Run is accepted next and Stop answers
    // S_FALSE.
    m_state = 0;
    if (!frame)
        return E_FAIL;
    *image = EncodeDibBlock(*frame, false, 0);
    return *image ? S_OK : E_OUTOFMEMORY;
}

HRESULT CSingleGraphPlayer::GetNativeVideoSize(LONG* width, LONG* height)
{
    if (!m_streamId)
        return E_UNEXPECTED;
    return m_mixer->GetVideoSize(m_streamId, width, height);
}

HRESULT CSingleGraphPlayer::Repaint()
{
    if (!m_streamId)
        return 0;
    m_mixer->Invalidate();
    return S_OK;
}

void CSingleGraphPlayer::SetEventNotify(std::function<void()> notify)
{
    std::lock_guard lock(m_lock);
    m_notify = notify;
    if (m_pipeline)
        m_pipeline->SetEventNotify(notify);
}

bool CSingleGraphPlayer::TakeEvent(GraphEvent& event)
{
    std::lock_guard lock(m_lock);
    return m_pipeline && m_pipeline->TakeEvent(event);
}
