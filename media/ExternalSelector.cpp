/*
 * Fills the two device lists, finds the layer's current devices in them by name, and passes a
 * chosen pair on to the owner. The lists and the two selection indexes are the shared state:
 * FillLists appends entries, ShowCurrentSource searches them, and ApplySelection turns the indexes
 * back into device names. FillLists therefore has to run before ShowCurrentSource, and ClearLists
 * before a second FillLists. Apart from this, two free functions build and split the capture path.
 */
#include "media/ExternalSelector.h"

#include "media/CaptureDevices.h"
#include "media/MediaClassification.h"
#include "media/MediaData.h"
#include "platform/Archive.h"
#include "platform/StringTable.h"

namespace {

const wxString kCapturePrefix = wxS("Capture://");

// The combo box's select-string search: the first entry whose text begins with the
// name, without regard to case; -1 when none does.
template <typename Items, typename TextOf>
int FindStartingWith(const Items& items, const wxString& name, TextOf textOf)
{
    // An empty name is a prefix of every text, so it finds entry 0 of a list that is not empty.
    const wxString wanted = name.Lower();
    for (size_t i = 0; i < items.size(); ++i)
        if (textOf(items[i]).Lower().StartsWith(wanted))
            return static_cast<int>(i);
    return -1;
}

} // namespace

wxString MakeCapturePath(const wxString& videoDevice, const wxString& audioDevice)
{
    wxString path = kCapturePrefix + videoDevice;
    if (!audioDevice.empty())
        path << wxS("\n") << audioDevice;
    return path;
}

bool SplitCapturePath(const wxString& path, wxString& videoDevice, wxString& audioDevice)
{
    if (!path.Left(kCapturePrefix.length()).IsSameAs(kCapturePrefix, false))
        return false;
    const wxString rest = path.Mid(kCapturePrefix.length());
    videoDevice = rest.BeforeFirst('\n');
    audioDevice = rest.Contains(wxS("\n")) ? rest.AfterFirst('\n') : wxString();
    return true;
}

wxString CMediaDataSelectorOwner::GetLayerMediaName(wxString& audioDevice)
{
    // Set before the switch, so the caller gets the audio device even for a source type whose name
    // comes back empty.
    audioDevice = m_data.AudioInputDevice;
    switch (m_data.SourceType) {
    case kSourceFile:
    case kSourceCapture:
    case kSourceDvd:
        return m_data.GetSourceDisplayName();
    default:
        return wxString();
    }
}

void CMediaDataSelectorOwner::SetLayerMediaFile(const wxString& device, const wxString& audioDevice)
{
    m_data.SetSourceType(kSourceCapture);
    m_data.Path = device;
    m_data.MediaTypeFlags = kMediaVideo;   // live input plays as video
    m_data.AudioInputDevice = audioDevice;
}

CExternalSelectorModel::CExternalSelectorModel(int mode, IExternalSelectorOwner* owner,
                                               VideoDeviceSource videoDevices, AudioDeviceSource audioDevices)
    : m_mode(mode), m_owner(owner), m_videoDevices(std::move(videoDevices)), m_audioDevices(std::move(audioDevices))
{
    // FillLists calls this source without a test, and calling an empty std::function throws. The
    // video source may stay empty because ProgramDevices tests it.
    if (!m_audioDevices)
        m_audioDevices = [] {
            std::vector<wxString> names;
            EnumerateCaptureDevices(names, false);
            return names;
        };
}

void CExternalSelectorModel::FillLists()
{
    if (m_mode != kModeLiveInput)
        return;
    const std::vector<CaptureDeviceEntry> devices = ProgramDevices();
    // The index counts absent devices too, because ApplySelection looks it up in the unfiltered
    // list: with A absent and B present, B is entry 0 but keeps DeviceIndex 1.
    for (size_t i = 0; i < devices.size(); ++i)
        if (devices[i].Present)
            m_videoItems.push_back({devices[i].Name, i});
    // This entry must come first: ApplySelection takes only indexes from 1 up as devices, and
    // IsAudioEnabled asks for more than this one.
    m_audioItems.push_back(StringTable::Load(41802));
    for (const wxString& name : m_audioDevices())
        m_audioItems.push_back(name);
}

void CExternalSelectorModel::ClearLists()
{
    m_videoItems.clear();
    m_audioItems.clear();
    m_videoSelection = m_audioSelection = -1;
}

void CExternalSelectorModel::ShowCurrentSource()
{
    const wxString source = GetSelectionName();
    const wxString audio = GetAudioDeviceName();
    m_videoSelection = FindStartingWith(m_videoItems, source, [](const VideoItem& item) { return item.Text; });
    m_audioSelection = FindStartingWith(m_audioItems, audio, [](const wxString& text) { return text; });
    if (m_audioSelection < 0 && !m_audioItems.empty())
        m_audioSelection = 0;
}

void CExternalSelectorModel::OnDeviceChange()
{
    // FillLists only appends, so without this step each device would be listed twice.
    ClearLists();
    FillLists();
    ShowCurrentSource();
}

void CExternalSelectorModel::ApplySelection()
{
    if (!m_owner || m_videoSelection < 0 || m_videoSelection >= static_cast<int>(m_videoItems.size()))
        return;
    // The entry points into the program's list as it is now, which may have changed.
    const std::vector<CaptureDeviceEntry> devices = ProgramDevices();
    const size_t index = m_videoItems[static_cast<size_t>(m_videoSelection)].DeviceIndex;
    if (index >= devices.size())
        throw CInvalidArgException();
    // Stays empty for entry 0 and for no selection, which the owner receives as no sound input.
    wxString audio;
    if (m_audioSelection >= 1 && m_audioSelection < static_cast<int>(m_audioItems.size()))
        audio = m_audioItems[static_cast<size_t>(m_audioSelection)];
    m_owner->SetLayerMediaFile(devices[index].Name, audio);
}

std::vector<CaptureDeviceEntry> CExternalSelectorModel::ProgramDevices() const
{
    return m_videoDevices ? m_videoDevices() : std::vector<CaptureDeviceEntry>();
}

wxString CExternalSelectorModel::GetSelectionName() const
{
    wxString audio;
    return m_owner ? m_owner->GetLayerMediaName(audio) : wxString();
}

wxString CExternalSelectorModel::GetAudioDeviceName() const
{
    wxString audio;
    if (m_owner)
        m_owner->GetLayerMediaName(audio);
    return audio;
}
