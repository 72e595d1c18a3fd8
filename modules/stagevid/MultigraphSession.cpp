/*
 * Builds playback sources for files, discs and captures, and keeps them in a locked list whose
 * streams share one mixer. Initialize must come first, because it creates the mixer that adding
 * and deleting need. A source attaches its pipeline to that mixer while it is being built, and the
 * resulting stream id is the key by which the list finds it later. Removal goes the other way:
 * stop, detach, then destroy.
 */
#include "modules/stagevid/MultigraphSession.h"

#include "modules/stagevid/CaptureSubgraph.h"
#include "modules/stagevid/DibImage.h"
#include "modules/stagevid/DvdSubgraph.h"
#include "modules/stagevid/EngineTrace.h"

#include <sys/stat.h>

namespace {
// Only the path is lowered, so the suffix must be passed in lower case. A path that is nothing but
// the suffix does not match.
bool EndsWithNoCase(const wxString& path, const wxString& suffix)
{
    return path.length() > suffix.length() && path.Lower().EndsWith(suffix);
}
} // namespace

// ---- File source ----------------------------------------------------------------------

CVMR9Subgraph::~CVMR9Subgraph()
{
    m_pipeline.Close();
}

HRESULT CVMR9Subgraph::BuildAndRender(const wxString& path, CVideoMixer* wizard)
{
    if (path.empty())
        return E_POINTER;
    m_path = path.Left(260);
    if (!PathExists(path))
        return VFW_E_NOT_FOUND;
    if (!wizard)
        return E_POINTER;
    // MPEG files get no special decoder here: GStreamer picks its own.
    CMediaPipeline::Options options;
    options.videoRequired = true;
    const HRESULT hr = m_pipeline.Open(path, options);
    // A file that cannot be rendered is reported as a plain E_FAIL; other failures pass through
    // unchanged.
    if (FAILED(hr))
        return hr == VFW_E_CANNOT_RENDER ? E_FAIL : hr;
    m_wizard = wizard;
    return wizard->Attach(&m_pipeline, &m_streamId);
}

// Run, Pause and Stop return S_OK at once when the pipeline is already in the wanted state: 2
// running, 1 paused, 0 stopped.
HRESULT CVMR9Subgraph::Run()
{
    return m_pipeline.State() == 2 ? S_OK : m_pipeline.Run();
}

HRESULT CVMR9Subgraph::Pause(bool)
{
    return m_pipeline.State() == 1 ? S_OK : m_pipeline.Pause();
}

HRESULT CVMR9Subgraph::Stop()
{
    return m_pipeline.State() == 0 ? S_OK : m_pipeline.Stop();
}

HRESULT CVMR9Subgraph::Seek(int64_t position)
{
    return m_pipeline.Seek(position);
}

HRESULT CVMR9Subgraph::GetPositions(int64_t* current, int64_t* stop)
{
    return m_pipeline.GetPositions(current, stop) ? S_OK : E_FAIL;
}

int64_t CVMR9Subgraph::GetDuration()
{
    return m_pipeline.Duration();
}

HRESULT CVMR9Subgraph::SetPlaySpan(int64_t start, int64_t finish)
{
    if (!m_pipeline.IsOpen())
        return E_FAIL;
    // The span is kept even when the clip plays to its real end, since CheckGifEnd compares
    // positions with it.
    m_spanStart = start;
    m_spanFinish = finish;
    const int64_t duration = m_pipeline.Duration();
    // A finish within the last second of the clip plays to the real end.
    if (finish == 0 || (duration > 0 && duration - finish < 1000 * 10000))
        return m_pipeline.Seek(start);
    // Times are in 100 ns units. In a 60 s clip (600000000), a finish of 595000000 leaves 5000000,
    // under one second, so only the start is set; 580000000 leaves 20000000 and sets both ends.
    return m_pipeline.SetPositions(start, finish);
}

bool CVMR9Subgraph::GetImageAt(LONG positionMs, BYTE** image)
{
    if (!image)
        return false;
    *image = nullptr;
    auto frame = m_pipeline.GrabFrameAt(positionMs);
    if (!frame)
        return false;
    *image = EncodeDibBlock(*frame, true, 1024);
    return *image != nullptr;
}

bool CVMR9Subgraph::CheckGifEnd(int64_t position)
{
    if (IsDVD() || !EndsWithNoCase(m_path, ".gif"))
        return false;
    const int64_t duration = m_pipeline.Duration();
    bool ended = position >= duration;
    // A finish of 0 or one not after the start sets no earlier end, so only the duration counts
    // then.
    if (m_spanFinish > m_spanStart && position >= m_spanFinish)
        ended = true;
    if (!ended)
        return false;
    m_pipeline.Pause();
    return true;
}

// ---- Source list -----------------------------------------------------------------------

CMultigraphSession::CMultigraphSession(IRenderTarget* renderWindow) : m_renderWindow(renderWindow) {}

// The sources must go before the mixer, because DeleteSource detaches each one from it.
CMultigraphSession::~CMultigraphSession()
{
    Terminate();
    m_mixer.reset();
}

HRESULT CMultigraphSession::Initialize(const RECT* rcImage, ULONG margin)
{
    if (m_mixer)
        return VFW_E_WRONG_STATE;
    if (!m_renderWindow)
        return E_POINTER;
    m_mixer = std::make_unique<CVideoMixer>(m_renderWindow, rcImage, margin);
    return S_OK;
}

CMultigraphSession::SourceKind CMultigraphSession::Classify(const wxString& path)
{
    const wxString upper = path.Upper();
    if (upper.StartsWith("CAPTURE://"))
        return SourceKind::Capture;
    struct stat st{};
    const bool exists = ::stat(path.utf8_str(), &st) == 0;
    // A folder that does not exist counts as a folder, as a missing VIDEO_TS path is
    // still meant to be a disc.
    const bool folder = !exists || S_ISDIR(st.st_mode);
    // An existing file inside a VIDEO_TS folder is played as a file. A missing path without
    // VIDEO_TS also ends up as a file, and AddSource then reports it as not found.
    if (upper == "DVD" || ((upper.Contains("/VIDEO_TS") || upper.Contains("\\VIDEO_TS")) && folder))
        return SourceKind::DVD;
    return SourceKind::File;
}

HRESULT CMultigraphSession::AddSource(const wxString& path, DWORD* streamId)
{
    if (!m_mixer)
        return VFW_E_WRONG_STATE;
    if (!streamId)
        return E_POINTER;
    const SourceKind kind = Classify(path);
    std::unique_ptr<CVMR9Subgraph> source;
    if (kind == SourceKind::DVD) {
        source = std::make_unique<CDvdSubgraph>();
    } else if (kind == SourceKind::Capture) {
        source = std::make_unique<CCaptureSubgraph>();
    } else {
        // Only plain files must exist beforehand; disc and capture paths skip this check.
        if (!PathExists(path)) {
            EngineTrace("Error. Media file not found: " + path);
            EngineStatus("Media file not found");
            return VFW_E_NOT_FOUND;
        }
        source = std::make_unique<CVMR9Subgraph>();
    }
    EngineTrace("Building the playback pipeline of " + path);
    const HRESULT hr = source->BuildAndRender(path, m_mixer.get());
    if (FAILED(hr)) {
        EngineTrace(wxString::Format("Error. Can not build the playback pipeline. hr=0x%x", unsigned(hr)));
        EngineStatus("Cannot play this media source");
        return hr;
    }
    EngineTrace(wxString::Format("Playback pipeline built, stream %u.", unsigned(source->StreamId())));
    *streamId = source->StreamId();
    // The lock covers just the insertion, so a slow build does not hold up Find.
    std::lock_guard lock(m_listLock);
    m_sources.push_back(std::move(source));
    return S_OK;
}

HRESULT CMultigraphSession::DeleteSource(DWORD streamId)
{
    if (!m_mixer)
        return VFW_E_WRONG_STATE;
    std::unique_ptr<CVMR9Subgraph> source;
    {
        std::lock_guard lock(m_listLock);
        auto it = std::find_if(m_sources.begin(), m_sources.end(), [&](auto& s) { return s->StreamId() == streamId; });
        if (it == m_sources.end())
            return VFW_E_NOT_FOUND;
        (*it)->Stop();
        // If detaching fails, the source stays in the list and is not destroyed while the mixer
        // may still use its pipeline.
        const HRESULT hr = m_mixer->Detach(streamId);
        if (FAILED(hr))
            return hr;
        source = std::move(*it);
        m_sources.erase(it);
    }
    // Destroyed after the lock is released, so closing the pipeline does not block other users of
    // the list.
    source.reset();
    return S_OK;
}

HRESULT CMultigraphSession::Terminate()
{
    for (;;) {
        DWORD id = 0;
        {
            std::lock_guard lock(m_listLock);
            if (m_sources.empty())
                break;
            // The id is copied and the lock released first, because DeleteSource takes the same
            // lock.
            id = m_sources.front()->StreamId();
        }
        const HRESULT hr = DeleteSource(id);
        if (FAILED(hr))
            return hr;
    }
    return S_OK;
}

// The list keeps ownership: the pointer is valid only until the source is deleted. An unknown id
// gives null.
CVMR9Subgraph* CMultigraphSession::Find(DWORD streamId)
{
    std::lock_guard lock(m_listLock);
    for (auto& s : m_sources)
        if (s->StreamId() == streamId)
            return s.get();
    return nullptr;
}
