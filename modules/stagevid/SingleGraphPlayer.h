// The single-graph player: one file drawn straight into the render window, with a
// picture over the video, and no mixer of several sources.
#pragma once

#include "modules/stagevid/MediaPipeline.h"
#include "modules/stagevid/VideoMixer.h"

#include <functional>
#include <memory>
#include <mutex>

class CSingleGraphPlayer {
public:
    explicit CSingleGraphPlayer(IRenderTarget* window);
    ~CSingleGraphPlayer();

    HRESULT Load(const wxString& path);
    HRESULT Run();
    HRESULT Pause();
    HRESULT Stop();
    HRESULT Seek(int64_t position);
    int64_t CurrentPosition();
    int64_t Duration();
    // 0 stopped, 1 paused, 2 running, 3 no media.
    LONG State() const { return m_state; }
    LONG GetVolume() const { return m_volume; }
    HRESULT PutVolume(LONG volume);
    HRESULT SetOutputRect(const RECT* rect);
    // picture null removes the picture over the video.
    HRESULT SetPictureOnVideo(const BYTE* picture, LONG size, ULONG colourKey);
    // A packed bitmap (information header, then the pixels) in a task-allocator block.
    HRESULT GetImageAt(LONG positionMs, BYTE** image);
    HRESULT GetNativeVideoSize(LONG* width, LONG* height);
    HRESULT Repaint();
    void SetEventNotify(std::function<void()> notify);
    // The oldest waiting event of the graph; false when none waits.
    bool TakeEvent(GraphEvent& event);
    void Release();
    bool HasMedia() const { return m_state != 3; }

private:
    IRenderTarget* m_window;
    std::unique_ptr<CVideoMixer> m_mixer;
    std::unique_ptr<CMediaPipeline> m_pipeline;
    std::function<void()> m_notify;
    DWORD m_streamId = 0;
    DWORD m_pictureId = 0;
    LONG m_state = 3;
    LONG m_volume = 0;
    std::mutex m_lock;
};
