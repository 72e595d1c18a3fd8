/*
 * Runs one media layer's transport while hiding from callers where the medium really plays. Most
 * operations try the places in the same order: slot 1 of the followed layer's control, slot 0 of
 * the layer's own control, its slot 1, and last the embedded player window. Process-wide state
 * (the capture-device lookup, the MIDI owner, the thumbnail writer) is installed through setters
 * and shared by all layers. Play can send events to the owner's parent, whose handlers may change
 * the layer before Play goes on. Live capture pictures are taken on the user-interface thread, and
 * callers on other threads wait for the answer.
 */
#include "output/MotionManager.h"

#include "base/GlobalHelpers.h"
#include "media/DvdDrives.h"
#include "platform/MessageBox.h"

#include <wx/app.h>
#include <wx/filename.h>
#include <wx/thread.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>

wxDEFINE_EVENT(EVT_PREVIEW_ITEM_CHANGED, CPreviewNotifyEvent);
wxDEFINE_EVENT(EVT_PREVIEW_REFRESH, CPreviewNotifyEvent);

namespace {

// " is playing in the main window and could not be loaded."
constexpr unsigned IDS_CAPTURE_DEVICE_BUSY = 50192;

// Empty until the application installs it; each device then counts as shown by no window.
CaptureDeviceLookup g_captureLookup;
IMediaLayerOwner* g_midiOwner = nullptr;
VideoThumbnailWriter g_thumbnailWriter;

IMediaLayerOwner** FindCaptureEntry(const wxString& name)
{
    return g_captureLookup ? g_captureLookup(name) : nullptr;
}

// The handler has run by the time this returns, so Play can look at the layer again straight
// afterwards. Without an owner or a parent nothing is sent.
void SendToParent(IMediaLayerOwner* owner, const wxEventType& type, int wParam, long lParam)
{
    if (!owner)
        return;
    wxEvtHandler* parent = owner->GetParentHandler();
    if (!parent)
        return;
    CPreviewNotifyEvent event(type, wParam, lParam);
    parent->SafelyProcessEvent(event);
}

} // namespace

void SetCaptureDeviceLookup(CaptureDeviceLookup lookup)
{
    g_captureLookup = std::move(lookup);
}

bool IMediaLayerOwner::GrabShownCaptureFrame(CDibPicture&)
{
    return false;
}

namespace {

// How long a caller off the user-interface thread waits for a shown picture.
constexpr auto kShownFrameWait = std::chrono::seconds(3);

bool GrabFromShowingWindow(const wxString& deviceName, CDibPicture& frame, bool& shown)
{
    // A null entry means the device is not listed, a null window in the entry means it is listed
    // but free. Both leave shown false.
    IMediaLayerOwner** entry = FindCaptureEntry(deviceName);
    shown = entry && *entry;
    return shown && (*entry)->GrabShownCaptureFrame(frame);
}

} // namespace

bool GrabCaptureDeviceFrame(const wxString& deviceName, CDibPicture& frame, bool& shown)
{
    // The main thread must not queue and wait: it would block the very thread that has to run the
    // queued call.
    if (wxThread::IsMain() || !wxTheApp)
        return GrabFromShowingWindow(deviceName, frame, shown);
    // The capture-device list and the windows belong to the user-interface thread.
    struct Answer {
        std::mutex lock;
        std::condition_variable done;
        bool finished = false;
        bool shown = false;
        bool grabbed = false;
        CDibPicture frame;
    };
    // Shared ownership, because the caller may give up waiting and return before the queued call
    // runs; the lambda's own reference keeps the mutex and the condition alive.
    auto answer = std::make_shared<Answer>();
    const std::wstring name = deviceName.ToStdWstring();
    wxTheApp->CallAfter([answer, name] {
        CDibPicture picture;
        bool seen = false;
        const bool grabbed = GrabFromShowingWindow(wxString(name), picture, seen);
        // Locked only after the picture has been taken, so the grabbing itself does not hold the
        // lock.
        std::lock_guard guard(answer->lock);
        answer->frame = std::move(picture);
        answer->shown = seen;
        answer->grabbed = grabbed;
        answer->finished = true;
        answer->done.notify_all();
    });
    std::unique_lock guard(answer->lock);
    // The predicate covers an answer that came before the wait began as well as spurious wake-ups.
    if (!answer->done.wait_for(guard, kShownFrameWait, [&] { return answer->finished; })) {
        // No answer: a window may hold the device, so nothing else opens it.
        shown = true;
        return false;
    }
    // The caller's frame is replaced only by a successful grab; otherwise it keeps its content.
    shown = answer->shown;
    if (answer->grabbed)
        frame = std::move(answer->frame);
    return answer->grabbed;
}

void SetMidiOwner(IMediaLayerOwner* owner)
{
    g_midiOwner = owner;
}

IMediaLayerOwner* GetMidiOwner()
{
    return g_midiOwner;
}

bool IsMidiFile(const wxString& path)
{
    // Judged by the extension alone, in any letter case; the file is not opened.
    const wxString ext = wxFileName(path).GetExt().Lower();
    return ext == wxS("mid") || ext == wxS("midi") || ext == wxS("rmi") || ext == wxS("kar");
}

void SetVideoThumbnailWriter(VideoThumbnailWriter writer)
{
    g_thumbnailWriter = std::move(writer);
}

CMotionManager::CMotionManager() : m_pHandle(&m_handle) {}

CMotionManager::~CMotionManager()
{
    if (m_pPlayBox)
        m_pPlayBox->Close();
}

// A bookmark shorter than two characters counts as none, and the slot goes to m_playFrom instead.
void CMotionManager::Rewind(CMediaHandle& handle, LONG slot)
{
    if (m_startBookmark.length() >= 2)
        handle.GoToDvdBookmark(slot, m_startBookmark);
    else
        handle.PutPosition(slot, m_playFrom);
}

void CMotionManager::Play(LONG fade)
{
    CMediaHandle* followed = FollowedHandle();
    if (IsLiveCapture()) {
        IMediaLayerOwner** entry = FindCaptureEntry(m_mediaName);
        IMediaLayerOwner* shownBy = entry ? *entry : nullptr;
        // Only a live output window of another owner blocks playing. A preview that shows the
        // device, or this layer's own window, does not.
        if (shownBy && shownBy->IsLiveOutputWindow() && shownBy != m_pOwner) {
            MessageBoxRequest box;
            box.text = m_mediaName + LoadResString(IDS_CAPTURE_DEVICE_BUSY);
            box.type = MB_OK;
            PlatformMessageBox(box);
            return;
        }
        const bool videoLoaded = (followed && followed->IsVideoLoaded(1)) || m_pHandle->IsVideoLoaded(0) ||
                                 m_pHandle->IsVideoLoaded(1);
        // The parent is asked to open the item only when no video is loaded and no window holds
        // the device.
        if (!videoLoaded && !shownBy)
            SendToParent(m_pOwner, EVT_PREVIEW_ITEM_CHANGED, 1, 0);
        followed = FollowedHandle(); // the parent may have re-opened the item
    }
    if (followed) {
        PlayFromWhereItIs(*followed, 1, fade);
        return;
    }
    LONG slot;
    if (m_pHandle->IsSourceLoaded(0)) {
        slot = 0;
    } else if (m_pHandle->IsVideoLoaded(1)) {
        slot = 1;
    } else {
        if (PlayerWindowExists()) {
            m_playerWindow->Send(WM_PLAYER_PLAY, 0, 0);
        } else if (m_pOwner && m_pOwner->GetStillFlash()) {
            // The flag is cleared before the refresh, so the parent finds the still mode off. Its
            // handler may create the player window, hence the second look for one.
            m_pOwner->SetStillFlash(false);
            SendToParent(m_pOwner, EVT_PREVIEW_REFRESH, 0, 0);
            if (PlayerWindowExists())
                m_playerWindow->Send(WM_PLAYER_PLAY, 0, 0);
        }
        return;
    }
    PlayFromWhereItIs(*m_pHandle, slot, fade);
}

void CMotionManager::PlayFromWhereItIs(CMediaHandle& handle, LONG slot, LONG fade)
{
    // A clip that played to its end rests on its last picture, which starts a little
    // before the clip's length: Play then starts it again, as past the range.
    constexpr LONG kEndSlackMs = 250;
    const LONG position = handle.GetPosition(slot);
    // With m_playTo 10000, a clip resting at 9800 is past 9750 and starts again, while one still
    // running (state 2) at 9800 plays on. From 10000 both start again. With m_playTo 0 the first
    // test below holds for every position from 0 up, so Play rewinds each time.
    const bool ended = m_playTo > 0 && handle.GetPlaybackState(slot) != 2 && position >= m_playTo - kEndSlackMs;
    if (position > m_playTo - 1 || ended) {
        Rewind(handle, slot);
        // The layer's own fade-in stands in for a zero fade only on a start from the beginning;
        // resuming uses the fade as passed.
        handle.Play(slot, fade ? fade : m_fadeIn);
    } else {
        handle.Play(slot, fade);
    }
}

HRESULT CMotionManager::Pause(LONG fade)
{
    if (CMediaHandle* followed = FollowedHandle())
        return followed->IsVideoLoaded(1) ? followed->Pause(1, fade) : 0;
    if (m_pHandle->IsSourceLoaded(0))
        return m_pHandle->Pause(0, fade);
    if (m_pHandle->IsVideoLoaded(1))
        return m_pHandle->Pause(1, fade);
    if (PlayerWindowExists())
        return HRESULT(m_playerWindow->Send(WM_PLAYER_PAUSE_STOP, 0, 0));
    return 0;
}

// The fade argument reaches only a loaded audio medium. Videos are rewound first and then paused,
// in the followed control as in the layer's own.
HRESULT CMotionManager::Stop(LONG fade)
{
    if (CMediaHandle* followed = FollowedHandle()) {
        Rewind(*followed, 1);
        return followed->Pause(1, -1);
    }
    if (m_pHandle->IsAudioLoaded())
        return m_pHandle->Stop(0, fade);
    // A video is paused at its start rather than stopped, so its first frame stays.
    for (LONG slot : {0, 1}) {
        const bool loaded = slot == 0 ? m_pHandle->IsSourceLoaded(0) : m_pHandle->IsVideoLoaded(1);
        if (loaded) {
            Rewind(*m_pHandle, slot);
            return m_pHandle->Pause(slot, -1);
        }
    }
    if (PlayerWindowExists())
        return HRESULT(m_playerWindow->Send(WM_PLAYER_PAUSE_STOP, 1, 0));
    return 0;
}

HRESULT CMotionManager::Seek(LONG position)
{
    if (CMediaHandle* followed = FollowedHandle())
        return followed->SeekInState(1, position);
    if (m_pHandle->IsSourceLoaded(0))
        return m_pHandle->SeekInState(0, position);
    if (m_pHandle->IsVideoLoaded(1))
        return m_pHandle->SeekInState(1, position);
    if (PlayerWindowExists())
        return HRESULT(m_playerWindow->Send(WM_PLAYER_SEEK, position, 0));
    return 0;
}

bool CMotionManager::IsPlaying()
{
    if (CMediaHandle* followed = FollowedHandle())
        return followed->GetPlaybackState(1) == 2;
    if (m_pHandle->IsSourceLoaded(0))
        return m_pHandle->GetPlaybackState(0) == 2;
    if (m_pHandle->IsVideoLoaded(1))
        return m_pHandle->GetPlaybackState(1) == 2;
    if (PlayerWindowExists())
        return m_playerWindow->Send(WM_PLAYER_STATE, 0, 0) != 0;
    return false;
}

// A layer with nothing loaded is not finished, whereas a preview showing a Flash still is. With
// askFade, audio that no longer plays counts as finished only once its fade has ended.
bool CMotionManager::IsFinished(bool askFade)
{
    if (m_pOwner && m_pOwner->IsPreviewWindow() && m_pOwner->GetStillFlash())
        return true;
    // The pointer alone is tested, so a player window already destroyed still counts as a medium;
    // IsPlaying then answers false and the layer reports finished.
    if (!m_pFollow && !m_pHandle->IsSourceLoaded(0) && !m_pHandle->IsVideoLoaded(1) && !m_playerWindow)
        return false;
    if (IsPlaying())
        return false;
    if (askFade && m_pHandle->IsAudioLoaded())
        return !m_pHandle->IsFadeRunning();
    return true;
}

bool CMotionManager::IsAudioFadeRunning(bool askFade)
{
    return askFade && m_pHandle->IsAudioLoaded() && m_pHandle->IsFadeRunning();
}

bool CMotionManager::IsLiveCapture() const
{
    return m_liveCapture == 1 || (m_pFollow && m_pFollow->m_liveCapture == 1);
}

bool CMotionManager::IsPlayingDvd()
{
    CMediaHandle* handle = m_pHandle;
    LONG slot = 0;
    if (CMediaHandle* followed = FollowedHandle()) {
        handle = followed;
        slot = 1;
    }
    return handle->IsVideoLoaded(slot) && handle->GetPlaybackState(slot) == 2 && IsDvdSourcePathForm(handle->GetMediaName(slot));
}

void CMotionManager::SetVolumeStep(int step, LONG fade)
{
    // Step 10 gives 0, step 7 gives -3000 and step 0 gives -10000.
    m_pHandle->SetVolume(0, (step - 10) * 1000, fade);
}

bool CMotionManager::SaveVideoThumbnail(int sizeKey, bool scaleToFullHd)
{
    CDibPicture picture;
    CMediaHandle* followed = FollowedHandle();
    const bool captured = followed ? followed->CaptureFrame(1, picture) : m_pHandle->CaptureFrame(0, picture);
    if (!captured)
        return false;
    if (scaleToFullHd) {
        picture = picture.Resized(1920, 1080);
        if (!picture.IsOk())
            return false;
    }
    return g_thumbnailWriter && g_thumbnailWriter(picture, m_mediaName, wxString::Format("%d", sizeKey));
}

bool CMotionManager::GrabLiveFrame(LONG ownSlot, CDibPicture& frame)
{
    // The layer's own medium is the live input (a foreground over a camera background
    // shows something else).
    if (m_liveCapture != 1)
        return false;
    // ownSlot applies only to the layer's own control; a followed layer is always read from slot
    // 1.
    if (CMediaHandle* followed = FollowedHandle())
        return followed->IsVideoLoaded(1) && followed->CaptureShownFrame(1, frame);
    return m_pHandle->IsVideoLoaded(ownSlot) && m_pHandle->CaptureShownFrame(ownSlot, frame);
}

// The capture entry is released first, because IsLiveCapture reads m_liveCapture and m_pFollow,
// which are reset further down. It is cleared only if it names this window, so closing one window
// does not free a device that another one shows.
void CMotionManager::Close(IMediaLayerOwner* window)
{
    if (IsLiveCapture()) {
        IMediaLayerOwner** entry = FindCaptureEntry(m_mediaName);
        if (entry && *entry == window)
            *entry = nullptr;
    }
    if (CMediaHandle* followed = FollowedHandle()) {
        followed->Close(1);
        m_pFollow = nullptr;
    } else if (m_pHandle->IsSourceLoaded(0)) {
        // The name is read while the slot is still loaded, since it decides whether the MIDI
        // output is given up after closing.
        const bool midi = IsMidiFile(m_pHandle->GetMediaName(0));
        m_pHandle->Close(0);
        if (midi && GetMidiOwner() == window)
            SetMidiOwner(nullptr);
    } else if (m_pHandle->IsVideoLoaded(1)) {
        m_pHandle->Close(1);
    }
    // Only these three are reset; the media name, the play range and the rest of the key keep
    // their values.
    m_clipLength = -1;
    m_liveCapture = 0;
    m_key.item = -1;
}
