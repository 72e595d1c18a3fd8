// The live-input selector: the video and the sound input of a layer that shows a camera
// or capture card. This is the selector's logic without its window: the two device
// lists it offers, the entries it selects for the layer's current source, and what it
// hands to the layer when the user picks an entry.
#pragma once

#include <wx/string.h>

#include <functional>
#include <vector>

class CMediaData;

// The path a capture source is played from: "Capture://" + video device name, then a
// line feed and the audio device name when there is one.
wxString MakeCapturePath(const wxString& videoDevice, const wxString& audioDevice);
// The two device names of such a path ("Capture://" in any case); false for any other path.
bool SplitCapturePath(const wxString& path, wxString& videoDevice, wxString& audioDevice);

// An entry of the program's video device list.
struct CaptureDeviceEntry {
    wxString Name;
    bool Present = false;
};

// The object whose layer the selector edits.
class IExternalSelectorOwner {
public:
    virtual ~IExternalSelectorOwner() = default;
    // The display name of the layer's source, and the audio device name it keeps.
    virtual wxString GetLayerMediaName(wxString& audioDevice) = 0;
    // Makes the layer play the device (a capture device with its sound input).
    virtual void SetLayerMediaFile(const wxString& device, const wxString& audioDevice) = 0;
};

// An owner over one media data record, for callers without an editing engine: the
// record's name for a file, capture or DVD source (else empty); a chosen device makes
// the record a capture source.
class CMediaDataSelectorOwner : public IExternalSelectorOwner {
public:
    explicit CMediaDataSelectorOwner(CMediaData& data) : m_data(data) {}
    wxString GetLayerMediaName(wxString& audioDevice) override;
    void SetLayerMediaFile(const wxString& device, const wxString& audioDevice) override;

private:
    CMediaData& m_data;
};

class CExternalSelectorModel {
public:
    // Only mode 1 fills the lists.
    static constexpr int kModeLiveInput = 1;

    struct VideoItem {
        wxString Text;
        size_t DeviceIndex = 0;   // position in the program's device list
    };

    using VideoDeviceSource = std::function<std::vector<CaptureDeviceEntry>()>;
    using AudioDeviceSource = std::function<std::vector<wxString>()>;

    // Without sources the audio devices are enumerated from the system and the video
    // list is empty.
    CExternalSelectorModel(int mode, IExternalSelectorOwner* owner, VideoDeviceSource videoDevices = {},
                           AudioDeviceSource audioDevices = {});

    // The present devices of the program's list, then "(none)" and the sound inputs.
    void FillLists();
    void ClearLists();
    // Selects the entries of the layer's current devices (text starts with the name,
    // ignoring case); the audio list falls back to "(none)".
    void ShowCurrentSource();
    // Devices came or went: empty both lists, fill them again, show the current source.
    void OnDeviceChange();
    // Either list's selection ended: hands the selected video device and the selected
    // sound input (none for entry 0) to the owner. Nothing without a video selection; a
    // device index no longer in the program's list raises CInvalidArgException.
    void ApplySelection();

    wxString GetSelectionName() const;
    wxString GetAudioDeviceName() const;

    const std::vector<VideoItem>& GetVideoItems() const { return m_videoItems; }
    const std::vector<wxString>& GetAudioItems() const { return m_audioItems; }
    bool IsVideoEnabled() const { return !m_videoItems.empty(); }
    bool IsAudioEnabled() const { return m_audioItems.size() > 1; }
    int GetVideoSelection() const { return m_videoSelection; }
    int GetAudioSelection() const { return m_audioSelection; }
    void SetVideoSelection(int index) { m_videoSelection = index; }
    void SetAudioSelection(int index) { m_audioSelection = index; }

private:
    std::vector<CaptureDeviceEntry> ProgramDevices() const;

    int m_mode;
    IExternalSelectorOwner* m_owner;
    VideoDeviceSource m_videoDevices;
    AudioDeviceSource m_audioDevices;
    std::vector<VideoItem> m_videoItems;
    std::vector<wxString> m_audioItems;
    int m_videoSelection = -1;
    int m_audioSelection = -1;
};
