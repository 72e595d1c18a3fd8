// The recording side of the time-trigger status display: the cue editor asks it to
// record a cue's points live and is told when the recording ends.
#pragma once

#include <cstdint>

class CTimeTriggerManager;
class TimeTriggerSet;

// The party that asked for a recording.
class ITimeTriggerRecordOwner {
public:
    virtual ~ITimeTriggerRecordOwner() = default;
    virtual void OnRecordingEnded() = 0;
};

class CTimeTriggerRecorder {
public:
    virtual ~CTimeTriggerRecorder() = default;

    virtual void SetOwner(ITimeTriggerRecordOwner* owner, TimeTriggerSet* set, int32_t cue);
    virtual bool StartRecording(int32_t cue);
    virtual void StopRecording();
    virtual CTimeTriggerManager* GetManager() = 0;
    virtual bool IsRecording() const { return m_recording; }

    ITimeTriggerRecordOwner* GetOwner() const { return m_owner; }
    int32_t GetRecordedCue() const { return m_cue; }
    int32_t GetTarget() const { return m_target; }
    int32_t GetTargetPage() const { return m_page; }

protected:
    // Tells the owner that the recording is over and clears the flag.
    void EndRecordingToOwner();

    bool m_recording = false;
    int32_t m_cue = -1;
    int32_t m_target = -1;   // the cue fired when recording starts or resumes
    int32_t m_page = -1;
    ITimeTriggerRecordOwner* m_owner = nullptr;
};

// The recorder the script view keeps for the cue editor (null when no status display exists).
CTimeTriggerRecorder* GetScriptTimeTriggerRecorder();
void SetScriptTimeTriggerRecorder(CTimeTriggerRecorder* recorder);
