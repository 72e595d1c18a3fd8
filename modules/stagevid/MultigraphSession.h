// The sources of a movie window in mixer mode and the mixer they are attached to.
#pragma once

#include "modules/stagevid/MediaPipeline.h"
#include "modules/stagevid/VideoMixer.h"

#include <list>
#include <memory>
#include <mutex>

// A file source: one media file decoded by its own pipeline, its picture a stream of
// the mixer. Capture and DVD sources derive from it.
class CVMR9Subgraph {
public:
    virtual ~CVMR9Subgraph();
    virtual bool IsDVD() const { return false; }
    virtual HRESULT BuildAndRender(const wxString& path, CVideoMixer* wizard);
    virtual HRESULT Run();
    // cue: pause on the first frame (used by DVD sources).
    virtual HRESULT Pause(bool cue);
    virtual bool LoadDVDBookmark(const wxString&) { return false; }
    virtual HRESULT Stop();
    virtual HRESULT Seek(int64_t position);
    virtual HRESULT GetPositions(int64_t* current, int64_t* stop);
    virtual int64_t GetDuration();
    virtual HRESULT SetPlaySpan(int64_t start, int64_t finish);
    virtual bool IsPlaySpanEnd() { return false; }
    // The frame at position (ms) as a BMP file image in a task-allocator block (the
    // block is 1024 bytes longer than the file it holds).
    virtual bool GetImageAt(LONG positionMs, BYTE** image);
    virtual HRESULT PlayDVDTitle(LONG, LONG, LONG) { return E_FAIL; }

    // GIF end: asked whenever the position is read; pauses the source and answers true
    // once an animated GIF has reached its end or the end of its play span.
    bool CheckGifEnd(int64_t position);

    DWORD StreamId() const { return m_streamId; }
    CMediaPipeline& Pipeline() { return m_pipeline; }
    bool HasAudio() const { return m_pipeline.HasAudio(); }
    const wxString& Path() const { return m_path; }

protected:
    CVideoMixer* m_wizard = nullptr;
    int64_t m_spanStart = 0;
    int64_t m_spanFinish = 0;
    CMediaPipeline m_pipeline;
    wxString m_path;
    DWORD m_streamId = 0;
};

class CMultigraphSession {
public:
    explicit CMultigraphSession(IRenderTarget* renderWindow);
    ~CMultigraphSession();
    CMultigraphSession(const CMultigraphSession&) = delete;
    CMultigraphSession& operator=(const CMultigraphSession&) = delete;

    HRESULT Initialize(const RECT* rcImage, ULONG margin);
    HRESULT AddSource(const wxString& path, DWORD* streamId);
    HRESULT DeleteSource(DWORD streamId);
    HRESULT Terminate();
    CVMR9Subgraph* Find(DWORD streamId);
    // The mixer (wizard, render engine and mixer control in one); null before Initialize.
    CVideoMixer* Mixer() const { return m_mixer.get(); }

    enum class SourceKind { File, DVD, Capture };
    static SourceKind Classify(const wxString& path);

private:
    IRenderTarget* m_renderWindow;
    std::unique_ptr<CVideoMixer> m_mixer;
    std::mutex m_listLock;
    std::list<std::unique_ptr<CVMR9Subgraph>> m_sources;
};
