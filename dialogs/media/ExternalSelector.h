// The live-input selector window: the video device and the sound input of a layer that
// shows a camera or capture card, in two lists over CExternalSelectorModel. The media
// open dialog shows it in place of its file list for a "Video Feed" or "External" source.
#pragma once

#include "media/ExternalSelector.h"
#include "dialogs/media/Selector.h"

class wxChoice;

enum ExternalSelectorId : int { IDC_EXT_VIDEO = 1719, IDC_EXT_AUDIO = 1720 };

class CExternalSelector : public CSelector {
public:
    // `videoDevices` is the program's capture device list; the sound inputs come from the
    // system unless `audioDevices` is given.
    CExternalSelector(wxWindow* parent, int mode, IExternalSelectorOwner& owner,
                      CExternalSelectorModel::VideoDeviceSource videoDevices,
                      CExternalSelectorModel::AudioDeviceSource audioDevices = {});
    ~CExternalSelector() override;

    wxString GetSelectionName() const override { return m_model.GetSelectionName(); }
    wxString GetAudioDeviceName() const { return m_model.GetAudioDeviceName(); }
    // The choice is written as the user makes it; confirming writes it once more.
    void ApplySelection() override;
    // Selects the entries of the layer's current devices.
    void ShowCurrentSource();
    // Devices came or went: both lists are filled again.
    void OnDeviceChange();

    const CExternalSelectorModel& Model() const { return m_model; }
    wxChoice* VideoList() const { return m_video; }
    wxChoice* AudioList() const { return m_audio; }

private:
    bool OnInitDialog() override;
    void FillLists();
    void OnListChosen();

    CExternalSelectorModel m_model;
    wxChoice* m_video = nullptr;
    wxChoice* m_audio = nullptr;
    int m_noticeId = 0;
};
