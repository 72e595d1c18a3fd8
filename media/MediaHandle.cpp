/*
 * Drives a video control with two slots and turns its end-of-clip calls into replays or owner
 * events. AddRenderWindow or AttachControl binds the control and connects a sink; the sink passes
 * clip ends on the listener thread to OnEndOfClip, which seeks and plays again or queues an event
 * to a relay that delivers it on the user-interface thread. m_stateLock guards the slot state
 * those threads share and is not held during calls on the control. The probes use a separate
 * control and take turns with CaptureFrame through MediaProbeLock. LoadSource needs a control
 * already bound, whereas LoadAudioSource tries to create one.
 */
#include "media/MediaHandle.h"

#include "media/DvdDrives.h"
#include "media/MediaData.h"

#include <wx/filename.h>
#include <wx/weakref.h>

#include <atomic>
#include <chrono>
#include <thread>

wxDEFINE_EVENT(EVT_MEDIA_CLIP_ENDED, CClipEndedEvent);

// The owner of a handle's clip-end events, read only on the user-interface thread: the
// weak reference goes null when the owner is destroyed.
struct CClipEndedOwnerLink {
    wxWeakRef<wxEvtHandler> owner;
};

CClipEndedEvent::CClipEndedEvent(CMediaHandle* handle, LONG slot)
    : wxEvent(0, EVT_MEDIA_CLIP_ENDED), m_handle(handle), m_slot(slot)
{
}

namespace {

// Takes clip-end events from listener threads and hands them to their owner on the
// user-interface thread, where the owner can be known to be alive.
class CClipEndRelay : public wxEvtHandler {
public:
    CClipEndRelay() { Bind(EVT_MEDIA_CLIP_ENDED, &CClipEndRelay::OnClipEnded, this); }

private:
    void OnClipEnded(CClipEndedEvent& event)
    {
        // Only OnEndOfClip fills in the link, so an event without one has no owner to go to.
        if (!event.OwnerLink())
            return;
        wxEvtHandler* owner = event.OwnerLink()->owner.get();
        if (!owner)
            return;
        // SafelyProcessEvent runs the owner's handlers before it returns, so a local event is
        // enough. It also keeps an exception thrown by a handler from passing up through the
        // relay.
        CClipEndedEvent forwarded(event.GetHandle(), event.GetSlot());
        owner->SafelyProcessEvent(forwarded);
    }
};

CClipEndRelay& Relay()
{
    static CClipEndRelay* relay = new CClipEndRelay; // lives to exit: events may arrive late
    return *relay;
}

// Three separate atomics, so they can be read from several threads without a lock. They do not
// change as one step: no code may rely on seeing all three values of the same
// SetVideoRenderSettings call.
std::atomic<ULONG> g_renderFlags{0};
std::atomic<ULONG> g_videoTextFlag{0};
std::atomic<bool> g_powerOfTwo{false};

std::function<ComPtr<ICVOVideoplaybackControl>()> g_probeAccessor;
std::mutex* g_probeLock = nullptr;

ComPtr<ICVOVideoplaybackControl> ProbeObject()
{
    // Calling an empty std::function throws, so a missing accessor is turned into a null pointer
    // here, which the probes check.
    return g_probeAccessor ? g_probeAccessor() : ComPtr<ICVOVideoplaybackControl>();
}

// The probe's picture goes nowhere: the off-screen window of old becomes a target that
// drops what it is shown.
class CProbeTarget final : public IRenderTarget {
public:
    void GetRenderSize(LONG* width, LONG* height) override
    {
        *width = 424;
        *height = 424;
    }
    std::mutex* GetDrawingLock() override { return &m_lock; }
    void PresentFrame(std::shared_ptr<const CVideoFrame>) override {}

private:
    std::mutex m_lock;
};

CProbeTarget& ProbeTarget()
{
    static CProbeTarget* target = new CProbeTarget; // kept for the life of the process
    return *target;
}

// Frees a task-allocator block when it goes.
struct TaskBlock {
    BYTE* data = nullptr;
    // CoTaskMemFree ignores null, so a block that was never filled needs no test.
    ~TaskBlock() { CoTaskMemFree(data); }
};

// A BMP file image (the size is not passed across: the header gives it).
bool LoadBitmapFromBlock(const BYTE* block, CDibPicture& bitmap)
{
    if (!block || block[0] != 'B' || block[1] != 'M')
        return false;
    // Bytes 2 to 5 hold the file size, lowest byte first. The bytes 36 00 0C 00 give 0x000C0036,
    // which is 786486: 54 bytes of headers and a 512 x 512 picture at 3 bytes a pixel.
    const uint32_t size = uint32_t(block[2]) | uint32_t(block[3]) << 8 | uint32_t(block[4]) << 16 |
                          uint32_t(block[5]) << 24;
    return bitmap.LoadBmpFileImage(block, size);
}

// A temporary "CVO" file with the bookmark bytes, deleted when it goes.
class CBookmarkFile {
public:
    explicit CBookmarkFile(const wxString& hex) { m_ok = WriteBookmarkToTempFile(hex, m_path); }
    ~CBookmarkFile()
    {
        // Only a file that was written is removed. Users of this class keep the object in scope
        // until the control's bookmark call has returned, since the file is gone afterwards.
        if (m_ok)
            wxRemoveFile(m_path);
    }
    bool IsOk() const { return m_ok; }
    const wxString& Path() const { return m_path; }

private:
    wxString m_path;
    bool m_ok = false;
};

bool IsCapturePath(const wxString& path)
{
    // The prefix has ten characters, so the count and the literal must change together. A shorter
    // path gives a shorter string and does not match.
    return path.Left(10).CmpNoCase(wxS("Capture://")) == 0;
}

// Converts a picture as the module expects it, with the power-of-two preparation.
std::vector<uint8_t> PictureForModule(const CDibPicture& bitmap)
{
    if (GetPowerOfTwoPictures())
        return bitmap.ToPowerOfTwoSquare().ToBmpFileImage(24);
    return bitmap.ToBmpFileImage(32);
}

// A copy in task memory, as the module's interface asks.
struct TaskCopy {
    BYTE* data = nullptr;
    LONG size = 0;
    explicit TaskCopy(const std::vector<uint8_t>& bytes)
    {
        // A failed allocation leaves data null and size 0, and the callers test data before they
        // use it. The copy stays owned by this object and is freed at the end of the caller's
        // scope, after the control's call has returned.
        data = static_cast<BYTE*>(CoTaskMemAlloc(bytes.size()));
        if (data) {
            std::copy(bytes.begin(), bytes.end(), data);
            size = LONG(bytes.size());
        }
    }
    ~TaskCopy() { CoTaskMemFree(data); }
};

} // namespace

// The event sink the control calls on its listener thread. It is reference counted on
// its own, so a call already on its way when the handle goes finds it detached instead
// of a destroyed handle.
class CMediaEventSink final : public _ICVOVideoplaybackControlEvents {
public:
    explicit CMediaEventSink(CMediaHandle* handle) : m_handle(handle) {}

    HRESULT QueryInterface(REFIID iid, void** ppv) override
    {
        if (!ppv)
            return E_POINTER;
        if (iid == IID_IUnknown || iid == DIID__ICVOVideoplaybackControlEvents) {
            *ppv = static_cast<_ICVOVideoplaybackControlEvents*>(this);
            // COM's rule: a pointer handed out by QueryInterface carries a reference that the
            // receiver must release.
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return m_refs.Increment(); }
    ULONG Release() override
    {
        const ULONG left = m_refs.Decrement();
        if (left == 0)
            delete this;
        return left;
    }
    HRESULT OnStart(BSTR) override { return S_OK; }
    HRESULT OnStop(BSTR) override { return S_OK; }
    HRESULT OnPause(BSTR) override { return S_OK; }
    HRESULT OnEndOfClip(VARIANT_BOOL flag, LONG nMovie, LONG nFG) override
    {
        // Held for the whole call into the handle, not only while the pointer is read, so that
        // Detach has to wait until the handle's members are no longer in use. Nothing reached from
        // OnEndOfClip may therefore destroy the handle on this thread: Detach would lock the same
        // non-recursive mutex again.
        std::lock_guard lock(m_lock);
        return m_handle ? m_handle->OnEndOfClip(flag, nMovie, nFG) : S_OK;
    }
    HRESULT OnError(LONG) override { return S_OK; }
    HRESULT OnNextClip(BSTR) override { return S_OK; }
    HRESULT OnCyclePlay(BSTR) override { return S_OK; }

    // Waits for a running event and lets no later one reach the handle.
    void Detach()
    {
        std::lock_guard lock(m_lock);
        m_handle = nullptr;
    }

private:
    // Private, so that only the last Release can end the sink: while the control still holds a
    // reference, the sink outlives its handle.
    ~CMediaEventSink() = default;
    ComRefCount m_refs;
    std::mutex m_lock;
    CMediaHandle* m_handle;
};

// ---------------------------------------------------------------- process-wide

HRESULT CreateStagevidByProgId(const wxString& progId, ComPtr<ICVOVideoplaybackControl>& out)
{
    return CreateInstanceByProgID(progId, out);
}

void SetVideoRenderSettings(ULONG renderFlags, ULONG videoTextFlag, bool powerOfTwo)
{
    g_renderFlags = renderFlags;
    g_videoTextFlag = videoTextFlag;
    g_powerOfTwo = powerOfTwo;
}
ULONG GetVideoRenderFlags() { return g_renderFlags; }
ULONG GetVideoTextFlag() { return g_videoTextFlag; }
bool GetPowerOfTwoPictures() { return g_powerOfTwo; }

void SetVideoProbeAccess(std::function<ComPtr<ICVOVideoplaybackControl>()> probe, std::mutex* lock)
{
    g_probeAccessor = std::move(probe);
    // Only the address is kept, so the mutex must live as long as MediaProbeLock can be called.
    // Neither variable is guarded: set them before other threads probe, and not while a grab is
    // running, or a second caller would lock a different mutex. A null lock selects the local one.
    g_probeLock = lock;
}

std::mutex& MediaProbeLock()
{
    static std::mutex own;
    return g_probeLock ? *g_probeLock : own;
}

// Adds a target, preloads the source in slot 0, reads the length, then the picture, and takes the
// target away again. The result says only whether a picture was loaded. lengthMs is written only
// when the control gives a length, so the caller must set it beforehand, and it may be filled
// although the result is false.
bool ProbeMediaWithStagevid(CDibPicture& bitmap, const wxString& path, LONG positionMs, LONG& lengthMs)
{
    ComPtr<ICVOVideoplaybackControl> probe = ProbeObject();
    if (!probe)
        return false;
    std::lock_guard lock(MediaProbeLock());
    g_renderFlags = 0;
    g_videoTextFlag = 0;
    const bool capture = IsCapturePath(path);
    // A capture device is not a file, so only other paths are looked up on the disk.
    if (!capture && !wxFileName::FileExists(path))
        return false;
    CProbeTarget& target = ProbeTarget();
    // Compared with S_OK instead of tested with SUCCEEDED, so S_FALSE counts as a failure too.
    // Nothing has been added at this point that would need removing.
    if (probe->AddRenderWindow(&target, nullptr, 0, g_renderFlags) != S_OK)
        return false;
    bool ok = false;
    ComBSTR media(path);
    if (SUCCEEDED(probe->PreLoadSource(0, media.Get()))) {
        // A capture device is started before the grab and its length is not asked for, so lengthMs
        // stays as the caller set it. A file is turned down to the value SetMute uses and is not
        // played.
        if (capture) {
            probe->Play(0, 0);
        } else {
            probe->PutVolume(0, -10000, 0);
            LONG length = 0;
            if (SUCCEEDED(probe->GetClipLength(0, &length)))
                lengthMs = length;
        }
        TaskBlock block;
        if (SUCCEEDED(probe->GetImageAt(0, positionMs, &block.data)) && block.data)
            ok = LoadBitmapFromBlock(block.data, bitmap);
    }
    // Reached whether or not the preload and the grab succeeded, so the shared control does not
    // keep this probe's target. An early return added after AddRenderWindow must remove it as
    // well.
    probe->RemoveRenderWindow(&target);
    return ok;
}

// Works like the file probe, but first goes to a title or bookmark through the navigator interface
// of the same control. When the navigator is missing or refuses, neither length nor picture is
// read and the result is false.
bool ProbeDvdWithStagevid(CDibPicture& bitmap, const wxString& dvdPath, LONG title, LONG positionMs,
                          const wxString& bookmark, LONG& lengthMs)
{
    ComPtr<ICVOVideoplaybackControl> probe = ProbeObject();
    if (!probe)
        return false;
    const bool present = IsDvdPresent(dvdPath) || wxFileName::DirExists(dvdPath);
    if (!present)
        return false;
    std::lock_guard lock(MediaProbeLock());
    g_renderFlags = 0;
    g_videoTextFlag = 0;
    CProbeTarget& target = ProbeTarget();
    if (probe->AddRenderWindow(&target, nullptr, 0, g_renderFlags) != S_OK)
        return false;
    bool ok = false;
    ComBSTR media(ToLocalDvdSourcePath(dvdPath));
    if (SUCCEEDED(probe->PreLoadSource(0, media.Get()))) {
        probe->PutVolume(0, -10000, 0);
        ComPtr<ICVODvdNavigator> navigator;
        HRESULT hr = probe.As(navigator);
        // The position counts only together with a title. With a bookmark, both title and
        // positionMs are passed over: a call with position 5000 and a bookmark text grabs at 0,
        // the place the bookmark led to.
        LONG grabAt = positionMs;
        if (SUCCEEDED(hr)) {
            if (bookmark.empty()) {
                hr = navigator->PlayTitle(0, title, 0, -1);
            } else {
                // The temporary file lives to the end of this block, so it is still there while
                // GoToBookmark runs.
                CBookmarkFile file(bookmark);
                if (file.IsOk()) {
                    ComBSTR name(file.Path());
                    hr = navigator->GoToBookmark(0, name.Get());
                } else {
                    hr = E_FAIL;
                }
                grabAt = 0;
            }
        }
        if (SUCCEEDED(hr)) {
            LONG length = 0;
            if (SUCCEEDED(probe->GetClipLength(0, &length)))
                lengthMs = length;
            TaskBlock block;
            if (SUCCEEDED(probe->GetImageAt(0, grabAt, &block.data)) && block.data)
                ok = LoadBitmapFromBlock(block.data, bitmap);
        }
    }
    probe->RemoveRenderWindow(&target);
    return ok;
}

void InstallDvdLengthProbe()
{
    SetDvdLengthProbe([](const wxString& path, int32_t title) -> int64_t {
        CDibPicture picture;
        LONG length = 0;
        // The condition runs the probe and fills length before the middle operand is read. The
        // picture is thrown away, yet it still matters: a title whose picture cannot be loaded is
        // answered with 0, even if its length was found.
        return ProbeDvdWithStagevid(picture, path, title, 0, wxString(), length) ? length : 0;
    });
}

// The result depends on the cue type first: kind 4 becomes 3 for cue type 3, 0 for cue type 8 and
// 5 for the others. The mapping cannot be reversed, since kinds 4 and 6 both give 5; kinds without
// a case of their own pass unchanged.
int ConvertToLegacyLayoutKind(int layoutKind, int cueType)
{
    if (cueType == 3)
        return layoutKind == 4 ? 3 : layoutKind;
    if (cueType == 8)
        return 0;
    switch (layoutKind) {
    case 3:
        return 2;
    case 4:
    case 6:
        return 5;
    case 5:
        return 4;
    case 7:
        return 3;
    default:
        return layoutKind;
    }
}

// ---------------------------------------------------------------- handle

CMediaHandle::CMediaHandle() = default;

CMediaHandle::~CMediaHandle()
{
    // Detaching comes first: it waits for a clip end that is being handled and keeps later ones
    // away while the members go. The connection is then closed while the control is still held,
    // since ComUnadvise needs it. A cookie of 0 means there was no connection.
    if (m_sink)
        m_sink->Detach();
    if (m_control) {
        if (m_cookie)
            ComUnadvise(m_control.Get(), DIID__ICVOVideoplaybackControlEvents, m_cookie);
        m_control.Reset();
    }
}

void CMediaHandle::SetOwner(wxEvtHandler* owner)
{
    // Declared before the guard, so the previous link, swapped into it, is released after the lock
    // is given up. A null owner leaves no link, and clip ends are then not reported. The weak
    // reference enters itself in the owner's unguarded tracker list, so this belongs on the
    // user-interface thread.
    std::shared_ptr<CClipEndedOwnerLink> link;
    if (owner) {
        link = std::make_shared<CClipEndedOwnerLink>();
        link->owner = owner;
    }
    std::lock_guard lock(m_stateLock);
    m_owner.swap(link);
}

void CMediaHandle::AttachControl(ComPtr<ICVOVideoplaybackControl> control)
{
    // A handle binds one control for its whole life; a second one or a null pointer changes
    // nothing.
    if (m_control || !control)
        return;
    m_control = std::move(control);
    m_sink.Attach(new CMediaEventSink(this));
    m_sink->AddRef();
    // A control that refuses the connection is still kept. It can be played, but no clip end
    // arrives through the sink, so there are no loops and no owner events.
    if (FAILED(ComAdvise(m_control.Get(), DIID__ICVOVideoplaybackControlEvents, m_sink.Get(), &m_cookie)))
        m_cookie = 0;
}

bool CMediaHandle::AddRenderWindow(IRenderTarget* window, const RECT* imageRect, ULONG marginColour)
{
    // The control is created at the first call and reused later. LoadAudioSource relies on this
    // and passes a null window just to get a control.
    if (!m_control) {
        ComPtr<ICVOVideoplaybackControl> control;
        if (SUCCEEDED(CreateStagevidByProgId(wxString::FromAscii(kProgId), control)))
            AttachControl(std::move(control));
    }
    if (!m_control)
        return false;
    return m_control->AddRenderWindow(window, imageRect, marginColour, g_renderFlags) == S_OK;
}

bool CMediaHandle::LoadSource(const wxString& path, const RECT* rect, LONG slot, wxEvtHandler* owner)
{
    if (!ValidSlot(slot))
        return false;
    {
        std::lock_guard lock(m_stateLock);
        // Cleared before the control is tested, so the slot counts as unmuted even when the load
        // then fails.
        m_mute[size_t(slot)] = 0;
    }
    if (!m_control)
        return false;
    // The module opens drives by their device: a Windows program's disc path is found by
    // its label first.
    ComBSTR media(ToLocalDvdSourcePath(path));
    if (FAILED(m_control->PreLoadSource(slot, media.Get())))
        return false;
    {
        // Reached only after a successful preload: a failed one leaves the old name and counts.
        // Because the loop count and start go back to 0 here, SetSlotEntry and SetPlaySpan must be
        // called after the load, not before it.
        std::lock_guard lock(m_stateLock);
        m_playCount[size_t(slot)] = 0;
        m_loopCount[size_t(slot)] = 0;
        m_playFrom[size_t(slot)] = 0;
        m_mediaName[size_t(slot)] = path;
    }
    SetOwner(owner);
    // An empty or inverted rectangle is treated like none: the position is left alone and the load
    // succeeds. If a proper rectangle is refused the answer is false, although the source stays
    // loaded.
    if (rect && rect->right > rect->left && rect->bottom > rect->top)
        return SUCCEEDED(SetPicturePosition(slot, rect));
    return true;
}

bool CMediaHandle::LoadAudioSource(const wxString& path, wxEvtHandler* owner)
{
    if (!m_control)
        AddRenderWindow(nullptr, nullptr, 0);
    // A null owner keeps the one already set, whereas LoadSource replaces it in either case.
    if (owner)
        SetOwner(owner);
    if (!m_control)
        return false;
    ComBSTR media(path);
    const HRESULT hr = m_control->LoadAudioSource(media.Get());
    // Audio uses the state of slot 0. It is reset and the name stored even when the control
    // refused the file, so GetMediaName alone does not show that the load worked.
    std::lock_guard lock(m_stateLock);
    m_playCount[0] = 0;
    m_loopCount[0] = 0;
    m_playFrom[0] = 0;
    m_mediaName[0] = path;
    return SUCCEEDED(hr);
}

void CMediaHandle::SetPlaySpan(LONG slot, LONG start, LONG finish, const wxString& bookmark)
{
    if (!ValidSlot(slot))
        return;
    {
        std::lock_guard lock(m_stateLock);
        // Start and bookmark are kept here because OnEndOfClip goes back to them for a replay.
        // They are stored even without a control.
        m_playFrom[size_t(slot)] = start;
        m_dvdBookmark[size_t(slot)] = bookmark;
    }
    if (m_control)
        m_control->SetPlaySpan(slot, start, finish);
}

void CMediaHandle::SetSlotEntry(LONG slot, LONG loopCount)
{
    if (!ValidSlot(slot))
        return;
    std::lock_guard lock(m_stateLock);
    // Counts plays, not repeats: -1 goes on without end, 3 plays the clip three times, and 0 or 1
    // plays it once.
    m_loopCount[size_t(slot)] = loopCount;
}

wxString CMediaHandle::GetMediaName(LONG slot) const
{
    if (!ValidSlot(slot))
        return {};
    std::lock_guard lock(m_stateLock);
    return m_mediaName[size_t(slot)];
}

LONG CMediaHandle::GetLayerPlayCount(LONG slot) const
{
    if (!ValidSlot(slot))
        return 0;
    std::lock_guard lock(m_stateLock);
    return m_playCount[size_t(slot)];
}

bool CMediaHandle::IsMuted(LONG slot) const
{
    if (!ValidSlot(slot))
        return false;
    std::lock_guard lock(m_stateLock);
    return m_mute[size_t(slot)] != 0;
}

void CMediaHandle::SetVolume(LONG slot, LONG volume, LONG fade)
{
    if (!m_control || !ValidSlot(slot))
        return;
    // Values from -9000 up are halved and lower ones become -10000: -6000 gives -3000, -9000 gives
    // -4500 and -9001 gives -10000.
    const LONG value = volume < -9000 ? -10000 : volume / 2;
    bool send = false;
    {
        std::lock_guard lock(m_stateLock);
        // Saved even while the slot is muted. The control then hears nothing of it until
        // SetMute(false) sends the saved value.
        m_savedVolume[size_t(slot)] = value;
        if (!m_mute[size_t(slot)]) {
            m_lastVolume = value;
            send = true;
        }
    }
    if (send)
        m_control->PutVolume(slot, value, fade);
}

void CMediaHandle::SetMute(LONG slot, bool mute)
{
    if (!ValidSlot(slot))
        return;
    const size_t s = size_t(slot);
    if (!m_control) {
        std::lock_guard lock(m_stateLock);
        m_mute[s] = mute ? 1 : 0;
        m_savedVolume[s] = 0;
        return;
    }
    bool muted;
    {
        std::lock_guard lock(m_stateLock);
        muted = m_mute[s] != 0;
    }
    // Acts only on a change. Muting a muted slot again would read back -10000 and save it as the
    // volume to restore, and the slot would stay silent after unmuting.
    if (mute && !muted) {
        LONG current = 0;
        m_control->GetVolume(slot, &current);
        {
            std::lock_guard lock(m_stateLock);
            m_savedVolume[s] = current;
            m_mute[s] = 1;
        }
        m_control->PutVolume(slot, -10000, 0);
    } else if (!mute && muted) {
        LONG saved;
        {
            std::lock_guard lock(m_stateLock);
            m_mute[s] = 0;
            saved = m_savedVolume[s];
        }
        m_control->PutVolume(slot, saved, 0);
    }
}

void CMediaHandle::Close(LONG slot)
{
    if (!m_control || !ValidSlot(slot))
        return;
    m_control->Close(slot);
    std::lock_guard lock(m_stateLock);
    // The counts, start and bookmark are left alone; the next successful load resets the counts
    // and the start.
    m_mute[size_t(slot)] = 0;
    m_mediaName[size_t(slot)].clear();
}

// ---------------------------------------------------------------- forwarding

void CMediaHandle::Play(LONG slot, LONG fade)
{
    if (m_control)
        m_control->Play(slot, fade);
}

HRESULT CMediaHandle::Pause(LONG slot, LONG fade)
{
    return m_control ? m_control->Pause(slot, fade) : S_OK;
}

HRESULT CMediaHandle::Stop(LONG slot, LONG fade)
{
    return m_control ? m_control->Stop(slot, fade) : S_OK;
}

void CMediaHandle::NewSource()
{
    if (m_control)
        m_control->NewSource();
}

HRESULT CMediaHandle::SetPicturePosition(LONG slot, const RECT* rect)
{
    // Unlike Pause and Stop, this reports a missing control as a failure.
    return m_control ? m_control->SetPicturePosition(slot, rect) : E_FAIL;
}

void CMediaHandle::GetVideoClipDimension(LONG slot, LONG& width, LONG& height)
{
    width = height = 0;
    // Both values are cleared again on failure, so a half-written answer does not reach the
    // caller.
    if (m_control && FAILED(m_control->GetVideoClipDimension(slot, &width, &height)))
        width = height = 0;
}

LONG CMediaHandle::GetClipLength(LONG slot)
{
    LONG ms = 0;
    if (!m_control || FAILED(m_control->GetClipLength(slot, &ms)))
        return 0;
    return ms;
}

LONG CMediaHandle::GetPosition(LONG slot)
{
    LONG ms = 0;
    if (!m_control || FAILED(m_control->GetPosition(slot, &ms)))
        return 0;
    return ms;
}

HRESULT CMediaHandle::PutPosition(LONG slot, LONG ms)
{
    return m_control ? m_control->PutPosition(slot, ms) : S_OK;
}

LONG CMediaHandle::GetPlaybackState(LONG slot)
{
    LONG state = 0;
    if (!m_control || FAILED(m_control->GetPlaybackState(slot, &state)))
        return 0;
    return state;
}

bool CMediaHandle::IsFadeRunning()
{
    // Starts as finished, so only a successful answer of 0 reports a running fade.
    LONG finished = 1;
    return m_control && SUCCEEDED(m_control->get_fadeFinished(&finished)) && finished == 0;
}

bool CMediaHandle::IsVideoLoaded(LONG slot)
{
    LONG type = 0;
    return m_control && SUCCEEDED(m_control->GetMediaType(slot, &type)) && type == 1;
}

bool CMediaHandle::IsAudioLoaded()
{
    LONG type = 0;
    return m_control && SUCCEEDED(m_control->GetMediaType(0, &type)) && type == 2;
}

bool CMediaHandle::IsSourceLoaded(LONG slot)
{
    LONG type = 0;
    // Takes both kinds of source: type 1 is what IsVideoLoaded looks for and type 2 what
    // IsAudioLoaded looks for.
    return m_control && SUCCEEDED(m_control->GetMediaType(slot, &type)) && (type == 1 || type == 2);
}

void CMediaHandle::RunTransition(LONG duration, const wxString& transitionPath, LONG subTransition)
{
    if (!m_control)
        return;
    ComBSTR path(transitionPath);
    m_control->Run(duration, path.Get(), subTransition);
}

void CMediaHandle::PlayDvdTitle(LONG slot, LONG title, LONG audioStream, LONG subpictureStream)
{
    ComPtr<ICVODvdNavigator> navigator;
    if (m_control && SUCCEEDED(m_control.As(navigator)))
        navigator->PlayTitle(slot, title, audioStream, subpictureStream);
}

HRESULT CMediaHandle::SeekInState(LONG slot, LONG ms)
{
    if (!IsSourceLoaded(slot))
        return S_OK;
    // Read before the seek, so that the seek cannot affect the answer. The result returned is that
    // of the seek, not of the pause: a completed seek gives S_FALSE, so callers must not compare
    // it with S_OK. A slot without a source gives S_OK.
    const bool running = GetPlaybackState(slot) == 2;
    const HRESULT hr = PutPosition(slot, ms);
    if (!running)
        Pause(slot, -1);
    return hr;
}

// ---------------------------------------------------------------- pictures

void CMediaHandle::SetPictureOnVideo(const CDibPicture* bitmap, ULONG transparentColour, const RECT* rect,
                                     ULONG flags, LONG speed)
{
    g_renderFlags = 0;
    g_videoTextFlag = 0;
    if (!m_control)
        return;
    if (bitmap && bitmap->IsOk() && (bitmap->GetWidth() >= 2 || bitmap->GetHeight() >= 2)) {
        TaskCopy copy(PictureForModule(*bitmap));
        if (!copy.data)
            return;
        // The control gets the speed turned round: 30 is sent as 70. The difference is converted
        // to unsigned, so speed must not exceed 100.
        m_control->SetPictureOnVideo(bitmap->GetWidth(), bitmap->GetHeight(), copy.data, copy.size,
                                     transparentColour, rect, flags, ULONG(100 - speed));
    } else {
        m_control->SetPictureOnVideo(0, 0, nullptr, 0, transparentColour, nullptr, 0, 0);
    }
}

void CMediaHandle::SetBitmap(LONG movie, LONG slot, const CDibPicture* bitmap, BYTE alpha, bool useColourKey,
                             ULONG colourKey, const RECT* rect)
{
    if (!m_control)
        return;
    const VARIANT_BOOL key = useColourKey ? VARIANT_TRUE : VARIANT_FALSE;
    if (bitmap && bitmap->IsOk()) {
        TaskCopy copy(PictureForModule(*bitmap));
        if (!copy.data)
            return;
        m_control->SetBitmap(movie, slot, bitmap->GetWidth(), bitmap->GetHeight(), copy.data, copy.size, alpha,
                             key, colourKey, rect);
    } else {
        // Without a usable picture the call still goes out, with zero sizes and a null block,
        // while alpha, key and rectangle are passed on as given.
        m_control->SetBitmap(movie, slot, 0, 0, nullptr, 0, alpha, key, colourKey, rect);
    }
}

bool CMediaHandle::CaptureFrame(LONG slot, CDibPicture& bitmap)
{
    if (!m_control)
        return false;
    std::lock_guard lock(MediaProbeLock());
    // A slot that is not running is started and given one second to deliver a picture. The calling
    // thread sleeps meanwhile with the probe lock held, so the probes wait as well.
    if (GetPlaybackState(slot) != 2) {
        Play(slot, 0);
        std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    }
    // The slot is left stopped after the grab, even if it was running before; a caller that wants
    // it to go on must play it again.
    Stop(slot, 0);
    TaskBlock block;
    if (FAILED(m_control->GetImageAt(slot, 0, &block.data)) || !block.data)
        return false;
    return LoadBitmapFromBlock(block.data, bitmap);
}

bool CMediaHandle::CaptureShownFrame(LONG slot, CDibPicture& bitmap)
{
    if (!m_control)
        return false;
    TaskBlock block;
    if (SUCCEEDED(m_control->GetImageAt(slot, 0, &block.data)) && block.data &&
        LoadBitmapFromBlock(block.data, bitmap))
        return true;
    // No lock is taken in this method, because CaptureFrame takes the non-recursive probe lock
    // itself. Only this fallback can start and stop the slot.
    return CaptureFrame(slot, bitmap);
}

bool CMediaHandle::GoToDvdBookmark(LONG slot, const wxString& bookmark)
{
    if (bookmark.empty() || !m_control)
        return false;
    CBookmarkFile file(bookmark);
    if (!file.IsOk())
        return false;
    ComPtr<ICVODvdNavigator> navigator;
    if (FAILED(m_control.As(navigator)))
        return false;
    ComBSTR name(file.Path());
    return SUCCEEDED(navigator->GoToBookmark(slot, name.Get()));
}

// ---------------------------------------------------------------- events

HRESULT CMediaHandle::OnEndOfClip(VARIANT_BOOL, LONG nMovie, LONG nFG)
{
    // Ends reported with movie 0 or for a slot other than 0 and 1 are ignored before anything is
    // paused or counted.
    if (nMovie == 0 || !ValidSlot(nFG))
        return S_OK;
    const size_t s = size_t(nFG);
    Pause(nFG, 0);
    bool again;
    wxString bookmark;
    LONG from;
    {
        std::lock_guard lock(m_stateLock);
        ++m_playCount[s];
        const LONG loops = m_loopCount[s];
        // The count already includes the end being handled. With a loop count of 3 the first two
        // ends replay (1 < 3, 2 < 3) and the third reports; with 0 or 1 the first end reports.
        again = loops == -1 || (loops >= 1 && m_playCount[s] < loops);
        bookmark = m_dvdBookmark[s];
        from = m_playFrom[s];
    }
    if (again) {
        // The bookmark is tried first; if it cannot be reached, the replay falls back to the
        // stored start.
        if (!bookmark.empty() && GoToDvdBookmark(nFG, bookmark)) {
            Play(nFG, 0);
            return S_OK;
        }
        // A seek that is not confirmed by S_FALSE ends the looping: control falls through and the
        // owner is told, even if loops remain.
        if (SeekDone(PutPosition(nFG, from))) {
            Play(nFG, 0);
            return S_OK;
        }
    }
    std::shared_ptr<CClipEndedOwnerLink> link;
    {
        std::lock_guard lock(m_stateLock);
        // Both counts go back to 0, so a clip played again without a new SetSlotEntry reports at
        // its next end.
        m_playCount[s] = 0;
        m_loopCount[s] = 0;
        link = m_owner;
        // A DVD reports its end once: later ends are the disc's menus and stills.
        if (link && IsDvdSourcePathForm(m_mediaName[s]))
            m_owner.reset();
    }
    if (link) {
        auto* event = new CClipEndedEvent(this, nFG);
        // The link travels with the event, so this thread does not drop the last reference: the
        // weak reference is destroyed on the user-interface thread together with the event.
        // wxQueueEvent takes over the event, so it is not deleted here.
        event->m_link = std::move(link);
        wxQueueEvent(&Relay(), event);
    }
    return S_OK;
}
