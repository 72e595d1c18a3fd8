/*
 * Puts a COM-style face on the movie window and carries its events back to the host. Calls that
 * need the movie window take the recursive object lock and go to m_movie, which AddRenderWindow
 * creates and RemoveRenderWindow, Close or the destructor takes down. Events go the other way:
 * RequestPump wakes the listener thread, whose Pump takes them from the movie window and calls the
 * sinks with the object lock held. The last reference may go on a host thread or inside a sink's
 * handler on the listener thread, and Release and the destructor treat the two cases differently.
 */
#include "modules/stagevid/CoCVOStagevid.h"

#include <atomic>
#include <cstdio>

namespace {

constexpr char kControlVersion[] = "2.4.0.2";
constexpr char kFileNotFound[] = "File %s was not found";
constexpr char kClipNotLoaded[] = "Clip not loaded";
// Flags are joined with |: the box for a missing file passes 0x0 | 0x10 | 0x1000 = 0x1010.
constexpr unsigned kBoxOk = 0x0, kBoxIconError = 0x10, kBoxSystemModal = 0x1000;

// Shared by the whole module, so a presenter set once serves every control object.
CComModuleMessages g_messages;

} // namespace

void StagevidSetPresenter(StagevidMessagePresenter presenter)
{
    g_messages.SetPresenter(presenter);
}

int StagevidMessageBox(const wxString& text, const wxString& caption, unsigned type)
{
    return g_messages.Show(text, caption, type);
}

// ---- Creation and lifetime --------------------------------------------------------------

HRESULT CCoCVOStagevid::CreateInstance(REFIID iid, void** ppv)
{
    // The constructor is private; the lambda reaches it because it is written inside a member.
    // With nothrow, a failed allocation reaches ComCreateObject as a null pointer instead of an
    // exception.
    return ComCreateObject(iid, ppv, [] { return new (std::nothrow) CCoCVOStagevid(); });
}

// The thread holds its own shared_ptr to the listener state, so the mutex and flags outlive the
// object when the thread itself deletes it.
CCoCVOStagevid::CCoCVOStagevid()
{
    // GStreamer starts when a file is first opened, not here: the program makes its
    // probe object while starting, and the media library starts on another thread then.
    m_listenerThread = std::thread([state = m_listener, self = this] {
        for (;;) {
            {
                std::unique_lock lock(state->mutex);
                // The condition is tested before the first sleep too, so a request made before the
                // thread gets here is not lost.
                state->wake.wait(lock, [&] { return state->pending || state->quit; });
                if (state->quit)
                    return;
                // Cleared before Pump runs: a request that arrives during the pump sets it again
                // and causes another round.
                state->pending = false;
            }
            self->Pump();
            // A sink let the last reference go from an event: the object ends here, once
            // the pump no longer uses it.
            if (state->releasedInPump) {
                // From here no member may be touched; the thread can only return, with its
                // captured state still alive.
                delete self;
                return;
            }
        }
    });
}

CCoCVOStagevid::~CCoCVOStagevid()
{
    // The listener stops first: after the host's last Release returns, no event is in
    // flight to a sink and nothing draws into the render window any more.
    {
        // Set under the mutex, or the listener could test quit, miss the change and then sleep
        // through the notification.
        std::lock_guard lock(m_listener->mutex);
        m_listener->quit = true;
    }
    m_listener->wake.notify_all();
    // A thread cannot join itself, so the delete made by the listener detaches; in the other case
    // the join waits for a running Pump, which StillWanted cuts short. The object lock is not
    // taken here before the join, as Pump needs it.
    if (m_listenerThread.get_id() == std::this_thread::get_id())
        m_listenerThread.detach(); // the last reference went in the listener's own pump
    else if (m_listenerThread.joinable())
        m_listenerThread.join();
    // Pump reads m_movie, so the window goes only after the listener has finished with it.
    DestroyMovieWindow();
}

ULONG CCoCVOStagevid::AddRef()
{
    return m_refs.Increment();
}

ULONG CCoCVOStagevid::Release()
{
    // The count is kept in a local because the members are gone after delete this.
    const ULONG count = m_refs.Decrement();
    if (count == 0) {
        // Deleting here would free the object under the Pump and Fire calls on this thread's
        // stack. The flag puts the deletion off until Pump has returned to the thread's loop.
        if (m_listenerThread.get_id() == std::this_thread::get_id())
            m_listener->releasedInPump = true; // the pump still runs inside this object
        else
            delete this;
    }
    return count;
}

HRESULT CCoCVOStagevid::QueryInterface(REFIID iid, void** ppv)
{
    return ComQueryInterface<ICVOVideoplaybackControl, ICVODvdNavigator, IConnectionPointContainer, IConnectionPoint, ISupportErrorInfo>(this, iid, ppv);
}

void CCoCVOStagevid::DestroyMovieWindow()
{
    // The window is moved out under the lock and destroyed after this function's own lock is
    // released, so other threads find m_movie null instead of a window half torn down. A caller
    // that already holds the recursive lock, as Close does, keeps it through the destruction.
    std::unique_ptr<CMovieWindow> movie;
    {
        std::lock_guard lock(m_objectLock);
        if (!m_movie)
            return;
        m_movie->StopPictureFade();
        m_movie->ClearAllSlots();
        movie = std::move(m_movie);
    }
    movie.reset();
}

// ---- Events --------------------------------------------------------------------------------

HRESULT CCoCVOStagevid::FindConnectionPoint(REFIID iid, IConnectionPoint** point)
{
    // The object is its own single connection point, so it hands itself to the sink list.
    return m_sinks.Find(this, iid, point);
}

HRESULT CCoCVOStagevid::GetConnectionInterface(IID* iid)
{
    return m_sinks.GetInterface(iid);
}

HRESULT CCoCVOStagevid::Advise(IUnknown* sink, DWORD* cookie)
{
    return m_sinks.Advise(sink, cookie);
}

HRESULT CCoCVOStagevid::Unadvise(DWORD cookie)
{
    return m_sinks.Unadvise(cookie);
}

std::vector<ComPtr<_ICVOVideoplaybackControlEvents>> CCoCVOStagevid::Sinks()
{
    // The caller gets its own list, so a handler may call Advise or Unadvise while an event is
    // still looping over the sinks.
    return m_sinks.Snapshot();
}

// Each sink is held while it is called; one that lets the object's last reference go
// ends the event there.
void CCoCVOStagevid::FireEndOfClip(LONG nFG)
{
    // StillWanted is asked again before each sink: if the first of two sinks drops the last
    // reference, the second is not called.
    for (auto& sink : Sinks())
        if (StillWanted())
            sink->OnEndOfClip(VARIANT_FALSE, 1, nFG);
}

void CCoCVOStagevid::FireError()
{
    for (auto& sink : Sinks())
        if (StillWanted())
            sink->OnError(-1);
}

void CCoCVOStagevid::RequestPump()
{
    {
        // Takes the listener's mutex and not the object lock, so the caller never waits for a
        // running Pump. The flag is no counter: three requests before the thread wakes give one
        // Pump, which takes events until none are left.
        std::lock_guard lock(m_listener->mutex);
        m_listener->pending = true;
    }
    m_listener->wake.notify_one();
}

bool CCoCVOStagevid::StillWanted()
{
    // Set and read on the listener thread when a handler drops the last reference; quit, below, is
    // the sign from a destructor running on another thread.
    if (m_listener->releasedInPump)
        return false;
    std::lock_guard lock(m_listener->mutex);
    return !m_listener->quit;
}

void CCoCVOStagevid::Pump()
{
    std::lock_guard lock(m_objectLock);
    // A sink may close the clip, load another, remove the render window or let the
    // object go from inside a handler (the lock is recursive): so every event is fired
    // with no call of the movie window on the stack, and the window is looked up again
    // before the next event is taken.
    int stage = 0;
    // The events are held here and not in the movie window, so the loop below can go on after a
    // handler has destroyed that window.
    std::vector<MovieEvent> fired;
    while (StillWanted() && m_movie && m_movie->TakeNextEvent(stage, fired)) {
        for (const MovieEvent& e : fired) {
            // Events with other codes are taken and dropped.
            if (e.code == EC_COMPLETE)
                FireEndOfClip(e.nFG);
            else if (e.code == EC_ERROR_STILLPLAYING)
                FireError();
        }
    }
}

// ---- Error information -------------------------------------------------------------------

HRESULT CCoCVOStagevid::InterfaceSupportsErrorInfo(REFIID iid)
{
    // Only the playback interface reports error texts; for the DVD interface the answer is
    // S_FALSE.
    return iid == IID_ICVOVideoplaybackControl ? S_OK : S_FALSE;
}

void CCoCVOStagevid::SetErrorInfo(const wxString& description)
{
    m_errors.Set(IID_ICVOVideoplaybackControl, kStagevidProgId, description);
}

HRESULT CCoCVOStagevid::GetErrorInfo(BSTR* source, BSTR* description)
{
    return m_errors.Take(source, description);
}

// ---- ICVOVideoplaybackControl -------------------------------------------------------------

// Most methods forward to the movie window and fail without one.
template <class F>
HRESULT CCoCVOStagevid::WithMovie(F&& call)
{
    // The lock is held for the whole call, so no other thread can remove the window while the
    // callable uses it. The callable's own result is passed on unchanged.
    std::lock_guard lock(m_objectLock);
    return m_movie ? HRESULT(call(*m_movie)) : E_FAIL;
}

HRESULT CCoCVOStagevid::AddRenderWindow(IRenderTarget* wnd, const RECT* rcImage, ULONG crMargins, ULONG lFlags)
{
    std::lock_guard lock(m_objectLock);
    if (m_movie) {
        // Asking again for the bound window succeeds but leaves its rectangle, margins and flags
        // as they were.
        if (m_movie->BoundWindow() == wnd)
            return S_OK;
        // One render window per object; a movie window made for sound alone still binds.
        if (m_movie->BoundWindow() || !wnd)
            return E_FAIL;
        m_movie->Bind(wnd, rcImage, crMargins, lFlags);
        return S_OK;
    }
    // A null wnd is accepted on this path and makes a movie window with no render window; a later
    // call with a real one binds it above.
    m_movie = std::make_unique<CMovieWindow>(this);
    m_movie->Bind(wnd, rcImage, crMargins, lFlags);
    return S_OK;
}

HRESULT CCoCVOStagevid::RemoveRenderWindow(IRenderTarget* wnd)
{
    {
        std::lock_guard lock(m_objectLock);
        // In this state the call is refused before the window is even compared, so E_UNEXPECTED
        // takes precedence over the E_FAIL for a wrong window.
        if (!m_movie || (!m_movie->SingleGraphMode() && !m_movie->HasSession()))
            return E_UNEXPECTED;
        if (m_movie->BoundWindow() != wnd)
            return E_FAIL;
    }
    // Called after the block has released the lock, so the destruction runs outside it unless the
    // caller holds it already.
    DestroyMovieWindow();
    return S_OK;
}

HRESULT CCoCVOStagevid::Run(LONG Duration, BSTR DllPath, LONG lSubTrans)
{
    std::lock_guard lock(m_objectLock);
    if (!m_movie)
        return E_FAIL;
    // Any success code becomes S_OK and any failure E_FAIL, so the engine's finer codes do not
    // reach the host.
    return SUCCEEDED(m_movie->PlayMovie(Duration, StringFromBstr(DllPath), lSubTrans)) ? S_OK : E_FAIL;
}

HRESULT CCoCVOStagevid::Play(LONG nFG, LONG FadeDuration)
{
    std::lock_guard lock(m_objectLock);
    if (!m_movie)
        return E_FAIL;
    // Kind 0 marks a slot with nothing loaded. This failure also leaves a text for GetErrorInfo,
    // which the missing movie window above does not.
    if (m_movie->GetMediaKind(nFG) == 0) {
        SetErrorInfo(kClipNotLoaded);
        return E_FAIL;
    }
    m_movie->Play(nFG, FadeDuration);
    return S_OK;
}

HRESULT CCoCVOStagevid::Stop(LONG, LONG FadeDuration)
{
    std::lock_guard lock(m_objectLock);
    if (!m_movie)
        return E_FAIL;
    m_movie->Stop(FadeDuration);
    return S_OK;
}

HRESULT CCoCVOStagevid::Pause(LONG nFG, LONG FadeDuration)
{
    std::lock_guard lock(m_objectLock);
    if (!m_movie)
        return E_FAIL;
    m_movie->Pause(nFG, FadeDuration);
    return S_OK;
}

HRESULT CCoCVOStagevid::GetClipLength(LONG nFG, LONG* pVal)
{
    // Tested before the lock, so a null pointer gives E_POINTER even without a movie window.
    if (!pVal)
        return E_POINTER;
    return WithMovie([&](CMovieWindow& movie) { return movie.GetDuration(nFG, pVal); });
}

HRESULT CCoCVOStagevid::GetVideoClipDimension(LONG nFG, LONG* width, LONG* height)
{
    std::lock_guard lock(m_objectLock);
    // Unlike the single-value getters, a null output gives E_FAIL here.
    if (!m_movie || !width || !height)
        return E_FAIL;
    return SUCCEEDED(m_movie->GetVideoSize(nFG, width, height)) ? S_OK : E_FAIL;
}

HRESULT CCoCVOStagevid::SetPlaySpan(LONG nFG, LONG lStart, LONG lFinish)
{
    // Widened to 64 bits before multiplying: a start of 300000 becomes 3000000000, which a signed
    // 32-bit product could not hold.
    return WithMovie([&](CMovieWindow& movie) { return movie.SetPlaySpan(nFG, int64_t(lStart) * 10000, int64_t(lFinish) * 10000); });
}

HRESULT CCoCVOStagevid::GetPlaybackState(LONG nFG, LONG* state)
{
    if (!state)
        return E_INVALIDARG;
    std::lock_guard lock(m_objectLock);
    if (!m_movie)
        return E_UNEXPECTED;
    *state = m_movie->GetPlaybackState(nFG);
    return S_OK;
}

HRESULT CCoCVOStagevid::GetPosition(LONG nFG, LONG* pVal)
{
    if (!pVal)
        return E_POINTER;
    // Asking for the position can itself discover that a clip has ended; the flag carries that out
    // of the locked call.
    bool gifEnded = false;
    const HRESULT hr = WithMovie([&](CMovieWindow& movie) { return movie.GetPosition(nFG, pVal, &gifEnded); });
    if (gifEnded) {
        // Fired after the window's call returned, holding the object: a sink may close
        // the clip or let its last reference go from the handler.
        ComPtr<ICVOVideoplaybackControl> keepAlive(this);
        FireEndOfClip(nFG);
    }
    // A local, so returning it stays valid even if keepAlive held the last reference.
    return hr;
}

HRESULT CCoCVOStagevid::PutPosition(LONG nFG, LONG newVal)
{
    return WithMovie([&](CMovieWindow& movie) { return movie.PutPosition(nFG, newVal); });
}

HRESULT CCoCVOStagevid::SetPicturePosition(LONG nFG, const RECT* rcPos)
{
    std::lock_guard lock(m_objectLock);
    if (!m_movie)
        return E_FAIL;
    // A movie window made without a render window has nowhere to place a picture.
    if (!m_movie->BoundWindow())
        return E_UNEXPECTED;
    return m_movie->SetOutputRect(rcPos, nFG);
}

HRESULT CCoCVOStagevid::GetImageAt(LONG nFG, LONG pos, BYTE** lpDib)
{
    if (!lpDib)
        return E_POINTER;
    *lpDib = nullptr;
    // The output is already null here, so a call without a movie window leaves no stale pointer
    // behind.
    std::lock_guard lock(m_objectLock);
    if (!m_movie)
        return E_FAIL;
    return SUCCEEDED(m_movie->GetImageAt(nFG, pos, lpDib)) ? S_OK : E_FAIL;
}

HRESULT CCoCVOStagevid::GetVolume(LONG nFG, LONG* pVal)
{
    if (!pVal)
        return E_POINTER;
    return WithMovie([&](CMovieWindow& movie) { return movie.GetVolume(nFG, pVal); });
}

HRESULT CCoCVOStagevid::PutVolume(LONG nFG, LONG newVal, LONG nFadeDuration)
{
    return WithMovie([&](CMovieWindow& movie) { return movie.PutVolume(nFG, newVal, nFadeDuration); });
}

HRESULT CCoCVOStagevid::SetPictureOnVideo(LONG, LONG, const BYTE* picture, LONG size, ULONG transparentColor,
                                          const RECT* rcPos, ULONG lFlags, ULONG lTime)
{
    return WithMovie([&](CMovieWindow& movie) { return movie.SetPictureOnVideo(picture, size, transparentColor, rcPos, lFlags, lTime); });
}

HRESULT CCoCVOStagevid::SetBitmap(LONG nMovie, LONG nFG, LONG, LONG, const BYTE* picture, LONG size, BYTE,
                                  VARIANT_BOOL usetransparentColor, ULONG transparentColor, const RECT* rcPos)
{
    // The engine answers true or false, which becomes S_OK or E_FAIL; any VARIANT_BOOL other than
    // VARIANT_FALSE counts as true.
    return WithMovie([&](CMovieWindow& movie) { return movie.SetBitmap(nMovie, nFG, picture, size, usetransparentColor != VARIANT_FALSE, transparentColor,
                              rcPos)
        ? S_OK : E_FAIL; });
}

HRESULT CCoCVOStagevid::get_controlversion(BSTR* pVal)
{
    if (!pVal)
        return E_POINTER;
    *pVal = BstrFromString(kControlVersion);
    return S_OK;
}

HRESULT CCoCVOStagevid::get_fadeFinished(LONG* pVal)
{
    if (!pVal)
        return E_POINTER;
    std::lock_guard lock(m_objectLock);
    if (!m_movie)
        return E_FAIL;
    *pVal = m_movie->FadeFinished() ? 1 : 0;
    return S_OK;
}

HRESULT CCoCVOStagevid::GetMediaType(LONG nFG, LONG* pVal)
{
    if (!pVal)
        return E_INVALIDARG;
    // A missing movie window is no error here: it reads as kind 0, the same as an empty slot.
    std::lock_guard lock(m_objectLock);
    *pVal = m_movie ? m_movie->GetMediaKind(nFG) : 0;
    return S_OK;
}

HRESULT CCoCVOStagevid::LoadAudioSource(BSTR media)
{
    std::lock_guard lock(m_objectLock);
    const wxString name = StringFromBstr(media);
    if (!m_movie || name.empty())
        return E_FAIL;
    // A failed load clears slot 0 through the movie window itself and not through this object's
    // Close, so the window stays even when no source is left.
    if (FAILED(m_movie->LoadAudio(name))) {
        m_movie->Close(0);
        return E_FAIL;
    }
    return S_OK;
}

HRESULT CCoCVOStagevid::get_showForeground(LONG* pVal)
{
    if (!pVal)
        return E_POINTER;
    std::lock_guard lock(m_objectLock);
    if (!m_movie)
        return E_FAIL;
    *pVal = m_movie->GetForegroundFlag();
    return S_OK;
}

HRESULT CCoCVOStagevid::put_showForeground(LONG newVal)
{
    return WithMovie([&](CMovieWindow& movie) { return movie.SetForegroundFlag(newVal); });
}

HRESULT CCoCVOStagevid::PreLoadSource(LONG nFG, BSTR media)
{
    std::lock_guard lock(m_objectLock);
    if (!m_movie)
        return E_FAIL;
    const wxString name = StringFromBstr(media);
    const HRESULT hr = m_movie->Load(nFG, name);
    if (SUCCEEDED(hr))
        return S_OK;
    // Only a missing file is shown to the user; other failures are reported by the result alone.
    if (hr == VFW_E_NOT_FOUND)
        StagevidMessageBox(wxString::Format(kFileNotFound, name), "Cantivo", kBoxOk | kBoxIconError | kBoxSystemModal);
    // This may remove the movie window too, if no other source is left. Further loads then fail
    // until AddRenderWindow is called again.
    Close(nFG);
    return E_FAIL;
}

HRESULT CCoCVOStagevid::RepaintVideo(void*)
{
    std::lock_guard lock(m_objectLock);
    if (!m_movie)
        return E_NOTIMPL;
    return m_movie->Repaint();
}

HRESULT CCoCVOStagevid::DisplayModeChanged()
{
    return S_OK;
}

HRESULT CCoCVOStagevid::ProcessWindowResize()
{
    return S_OK;
}

HRESULT CCoCVOStagevid::Close(LONG nFG)
{
    // The lock is taken again inside DestroyMovieWindow, which works because it is recursive.
    std::lock_guard lock(m_objectLock);
    if (!m_movie)
        return E_FAIL;
    m_movie->Close(nFG);
    // Without any source left the movie window goes; a soundtrack still playing keeps it.
    if (!m_movie->HasAnySource())
        DestroyMovieWindow();
    return S_OK;
}

HRESULT CCoCVOStagevid::NewSource()
{
    return WithMovie([&](CMovieWindow& movie) { return movie.NewSource(); });
}

HRESULT CCoCVOStagevid::DeleteStaticSource()
{
    // Nothing to delete counts as success, so this returns S_OK even without a movie window.
    std::lock_guard lock(m_objectLock);
    if (m_movie)
        m_movie->DeleteStaticSource();
    return S_OK;
}

HRESULT CCoCVOStagevid::StopRunningFade()
{
    return WithMovie([&](CMovieWindow& movie) { return movie.StopFade(10000); });
}

// ---- ICVODvdNavigator ------------------------------------------------------------------------
// A slot that holds no disc answers E_FAIL.

HRESULT CCoCVOStagevid::PlayTitle(LONG nFG, LONG Title, LONG nAudioStream, LONG nSubpictureStream)
{
    return WithMovie([&](CMovieWindow& movie) { return movie.PlayDvdTitle(nFG, Title, nAudioStream, nSubpictureStream); });
}

HRESULT CCoCVOStagevid::GetCurrentBookmark(BSTR*)
{
    return E_NOTIMPL;
}

HRESULT CCoCVOStagevid::GoToBookmark(LONG nFG, BSTR bookmark_file)
{
    const wxString file = StringFromBstr(bookmark_file);
    // An empty name fails before the lock is taken or the slot is looked at.
    if (file.empty())
        return E_FAIL;
    return WithMovie([&](CMovieWindow& movie) { return movie.GoToDvdBookmark(nFG, file); });
}
