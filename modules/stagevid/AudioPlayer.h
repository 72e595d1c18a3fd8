// The audio-only player: one sound file (wave, compressed audio or MIDI) played beside
// the mixer, as slot 0 of the current movie. Its picture, if any, is not decoded.
#pragma once

#include "modules/stagevid/MediaPipeline.h"

class CAudioPlayer {
public:
    bool SetMediaFile(const wxString& path);
    bool PlayGraph();
    bool StopGraph();
    bool PauseGraph();
    bool ResetGraph();
    bool SeekToPosition(int64_t position);
    HRESULT SetPlaySpan(int64_t start, int64_t finish);
    LONG GetVolume() const;
    HRESULT PutVolume(LONG volume);

    // The player holds a graph while a file is loaded.
    bool HasGraph() const { return m_pipeline.IsOpen(); }
    bool IsMidi() const { return m_midi; }
    CMediaPipeline& Pipeline() { return m_pipeline; }
    int64_t SpanStart() const { return m_spanStart; }
    const wxString& MediaName() const { return m_mediaName; }
    const wxString& LastError() const { return m_lastError; }

private:
    CMediaPipeline m_pipeline;
    wxString m_mediaName;
    wxString m_lastError;
    int64_t m_spanStart = 0;
    int64_t m_spanFinish = 0;
    bool m_midi = false;
};
