/*
 * Plays one sound file through a media pipeline, opened with its picture turned off. An open
 * pipeline counts as the loaded graph, so SetMediaFile must succeed before playback, seek, span
 * and volume calls can work. Until then they fail or, for GetVolume, return 0.
 */
#include "modules/stagevid/AudioPlayer.h"

#include <gst/gst.h>

bool CAudioPlayer::SetMediaFile(const wxString& path)
{
    if (path.empty()) {
        m_lastError = "Could not load a file with an empty file name";
        return false;
    }
    const wxString lower = path.Left(259).Lower();
    m_midi = lower.Contains(".mid") || lower.Contains(".midi");
    // Both flags are read before Open, while the pipeline still tells about the previous source:
    // one decides whether to run again, the other which error text fits.
    const bool wasRunning = m_pipeline.IsOpen() && m_pipeline.State() == 2;
    const bool hadSource = m_pipeline.IsOpen();
    if (m_midi && EnsureGStreamer()) {
        // MIDI needs the software synthesiser; without it the file cannot be played.
        GstElementFactory* synth = gst_element_factory_find("fluiddec");
        if (!synth) {
            m_lastError = "Could not find a source filter for this file";
            m_pipeline.Close();
            return false;
        }
        // The lookup only tests that the element exists; the reference it returned is given back
        // here.
        gst_object_unref(synth);
    }
    CMediaPipeline::Options options;
    options.video = false;
    const HRESULT hr = m_pipeline.Open(path, options);
    if (FAILED(hr)) {
        m_lastError = hadSource ? "Could not load the file" : "Could not find a source filter for this file";
        if (!m_pipeline.LastError().empty())
            m_lastError += " : " + m_pipeline.LastError();
        return false;
    }
    m_spanStart = m_spanFinish = 0;
    if (wasRunning)
        m_pipeline.Run();
    m_mediaName = path.Left(260);
    return true;
}

bool CAudioPlayer::PlayGraph()
{
    if (!HasGraph()) {
        m_lastError = "CAudioPlayer::PlayGraphCan't play, no graph";
        return false;
    }
    return SUCCEEDED(m_pipeline.Run());
}

bool CAudioPlayer::StopGraph()
{
    if (!HasGraph()) {
        m_lastError = "Can't stop, no graph";
        return false;
    }
    return SUCCEEDED(m_pipeline.Stop());
}

bool CAudioPlayer::PauseGraph()
{
    return HasGraph() && SUCCEEDED(m_pipeline.Pause());
}

bool CAudioPlayer::ResetGraph()
{
    m_pipeline.Close();
    m_spanStart = m_spanFinish = 0;
    m_mediaName.clear();
    m_midi = false;
    return true;
}

bool CAudioPlayer::SeekToPosition(int64_t position)
{
    // Stricter than the SUCCEEDED tests above: a success code other than S_OK, such as S_FALSE,
    // also gives false.
    return HasGraph() && m_pipeline.Seek(position) == S_OK;
}

HRESULT CAudioPlayer::SetPlaySpan(int64_t start, int64_t finish)
{
    if (!HasGraph())
        return E_FAIL;
    m_spanStart = start;
    m_spanFinish = finish;
    // A finish not after the start is passed on as -1: (500, 0) becomes (500, -1), while
    // m_spanFinish keeps the 0.
    return m_pipeline.SetPositions(start, finish > start ? finish : -1);
}

LONG CAudioPlayer::GetVolume() const
{
    return HasGraph() ? m_pipeline.GetVolume() : 0;
}

HRESULT CAudioPlayer::PutVolume(LONG volume)
{
    if (!HasGraph())
        return E_FAIL;
    return m_pipeline.PutVolume(volume);
}
