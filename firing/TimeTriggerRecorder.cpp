#include "firing/TimeTriggerRecorder.h"

void CTimeTriggerRecorder::SetOwner(ITimeTriggerRecordOwner* owner, TimeTriggerSet*, int32_t)
{
    m_owner = owner;
}

bool CTimeTriggerRecorder::StartRecording(int32_t cue)
{
    m_cue = cue;
    m_target = cue;
    m_page = -1;
    m_recording = m_owner != nullptr;
    return m_recording;
}

void CTimeTriggerRecorder::StopRecording()
{
    m_cue = -1;
    m_target = -1;
    m_page = 0;
    m_recording = false;
}

void CTimeTriggerRecorder::EndRecordingToOwner()
{
    if (m_owner)
        m_owner->OnRecordingEnded();
    m_recording = false;
}

namespace {
CTimeTriggerRecorder* g_scriptRecorder = nullptr;
}

CTimeTriggerRecorder* GetScriptTimeTriggerRecorder()
{
    return g_scriptRecorder;
}

void SetScriptTimeTriggerRecorder(CTimeTriggerRecorder* recorder)
{
    g_scriptRecorder = recorder;
}
