/*
 * Forwards the host's DVD commands and queries to one shared CPlayer, and runs a thread that
 * brings the player's events back. Several commands check HasDisc and then call EnsureRunning
 * before they act, while simple queries answer with a fallback value. For events, the player's
 * notify callback raises a flag in the shared listener state, the thread wakes and calls
 * HandleGraphEvents, and the sink installed by Init calls the host's notifier. On destruction the
 * sink is removed and the thread ended before the player is closed.
 */
#include "modules/discview/DiscviewHelper.h"

#include <new>

namespace {
// One store for the whole library, not one per helper: a presenter set once serves the messages of
// all instances.
CComModuleMessages g_messages;
// Lies outside the stream numbers 0 to 31, so it can't be taken for a stream. Handing it back to
// SelectSubpictureStream switches the subpictures off, so a saved state can be restored as it was
// read.
constexpr ULONG kNoSubpicture = 0xFFFFFFFF;
} // namespace

int DiscviewMessageBox(const wxString& text, const wxString& caption, unsigned type)
{
    return g_messages.Show(text, caption, type);
}

void DiscviewSetPresenter(DiscviewMessagePresenter presenter)
{
    g_messages.SetPresenter(presenter);
}

// ---- Creation and lifetime ------------------------------------------------------------

HRESULT CDiscviewHelper::CreateInstance(REFIID iid, void** ppv)
{
    // The lambda may call the private constructor because it is written inside a member. With
    // nothrow, a failed allocation of the object gives a null pointer, not an exception.
    return ComCreateObject(iid, ppv, [] { return new (std::nothrow) CDiscviewHelper(); });
}

CDiscviewHelper::CDiscviewHelper()
{
    EnsureGStreamer();
    // The listener exists from creation on; it drains the engine's events whenever the
    // reader has queued some, and hands them to the host in order.
    std::promise<void> done;
    // The future has to be taken before the promise is moved into the thread; afterwards the local
    // promise has no shared state left.
    m_listenerDone = done.get_future();
    // The thread captures the two shared pointers and not this, so it can outlive the helper. The
    // lambda is mutable because set_value changes the captured promise.
    m_listenerThread = std::thread([state = m_listener, player = m_player, done = std::move(done)]() mutable {
        // The callback only raises a flag and wakes the thread, so the player's reader is not held
        // up by the host. Several calls before the thread wakes merge into one pass.
        player->SetNotifyWindow([state] {
            std::lock_guard lock(state->mutex);
            state->pending = true;
            state->wake.notify_one();
        });
        bool waiting = false;
        for (;;) {
            {
                std::unique_lock lock(state->mutex);
                // An event waiting for its picture is looked at again shortly.
                const auto ready = [&] { return state->pending || state->quit; };
                // When the last pass left an event waiting, no new notification need come, so the
                // thread looks again after at most 20 ms. Otherwise it sleeps until woken. The
                // predicate covers a flag raised before the wait began as well as spurious
                // wakeups.
                if (waiting)
                    state->wake.wait_for(lock, std::chrono::milliseconds(20), ready);
                else
                    state->wake.wait(lock, ready);
                if (state->quit)
                    break;
                // Cleared under the lock and before the events are handled: an event queued during
                // the pass raises the flag again and causes another pass. Clearing it afterwards
                // could lose that event.
                state->pending = false;
            }
            // The mutex is already released here, so the reader can go on queuing events while the
            // host's handler runs.
            waiting = player->HandleGraphEvents() != 0;
        }
        player->SetNotifyWindow(nullptr);
        // Signalled last, after the callback is removed, so once the future is ready a join has
        // almost nothing left to wait for.
        done.set_value();
    });
}

CDiscviewHelper::~CDiscviewHelper()
{
    StopListener();
    m_player->Stop();
    // Closed explicitly, because dropping this reference need not destroy the player: a detached
    // listener may still hold another.
    m_player->Close();
}

void CDiscviewHelper::StopListener()
{
    m_player->Stop();
    // The sink goes before the thread is told to quit, so the player has no host handler to call
    // for events still queued.
    m_player->SetEventSink(nullptr);
    {
        std::lock_guard lock(m_listener->mutex);
        m_listener->quit = true;
        m_listener->wake.notify_one();
    }
    // A thread that was joined or detached is no longer joinable, so a repeated call ends here.
    if (!m_listenerThread.joinable())
        return;
    // A listener still busy in the host's handler is left to finish on its own: it
    // holds its own references to the engine and the listener state.
    if (m_listenerDone.wait_for(kListenerWait) == std::future_status::ready)
        m_listenerThread.join();
    else
        m_listenerThread.detach();
}

HRESULT CDiscviewHelper::QueryInterface(REFIID iid, void** ppv)
{
    return ComQueryInterface<IDiscviewHelper, IConnectionPointContainer, IConnectionPoint, ISupportErrorInfo>(this, iid, ppv);
}

ULONG CDiscviewHelper::AddRef()
{
    return m_refs.Increment();
}

ULONG CDiscviewHelper::Release()
{
    // The count is kept in a local because the object, and m_refs with it, is gone after the
    // delete.
    const ULONG count = m_refs.Decrement();
    if (count == 0)
        delete this;
    return count;
}

// ---- Events ---------------------------------------------------------------------------------

HRESULT CDiscviewHelper::FindConnectionPoint(REFIID iid, IConnectionPoint** point)
{
    return m_sinks.Find(this, iid, point);
}

HRESULT CDiscviewHelper::GetConnectionInterface(IID* iid)
{
    return m_sinks.GetInterface(iid);
}

HRESULT CDiscviewHelper::Advise(IUnknown* sink, DWORD* cookie)
{
    return m_sinks.Advise(sink, cookie);
}

HRESULT CDiscviewHelper::Unadvise(DWORD cookie)
{
    return m_sinks.Unadvise(cookie);
}

// ---- Error information ------------------------------------------------------------------------

HRESULT CDiscviewHelper::InterfaceSupportsErrorInfo(REFIID iid)
{
    // S_FALSE is also a success code, so callers have to compare with S_OK and not use SUCCEEDED.
    return iid == IID_IDiscviewHelper ? S_OK : S_FALSE;
}

void CDiscviewHelper::SetErrorInfo(const wxString& description)
{
    m_errors.Set(IID_IDiscviewHelper, kDiscviewProgId, description);
}

HRESULT CDiscviewHelper::GetErrorInfo(BSTR* source, BSTR* description)
{
    return m_errors.Take(source, description);
}

// ---- IDiscviewHelper ------------------------------------------------------------------------------

HRESULT CDiscviewHelper::Init(IRenderTarget* target, IDiscviewNotify* notify)
{
    m_player->SetVideoWindow(target);
    if (notify) {
        // The sink captures its own ComPtr to the notifier, which lasts until the sink is
        // replaced, by another Init or by StopListener.
        ComPtr<IDiscviewNotify> host(notify);
        m_player->SetEventSink([host](LONG param1, LONG code) { host->OnDvdNotify(param1, code); });
    } else {
        m_player->SetEventSink(nullptr);
    }
    return S_OK;
}

HRESULT CDiscviewHelper::Play()
{
    m_player->Play();
    return S_OK;
}

HRESULT CDiscviewHelper::Pause(LONG bRedraw)
{
    m_player->Pause(bRedraw != 0);
    return S_OK;
}

HRESULT CDiscviewHelper::get_volume(LONG*)
{
    return S_OK;
}

HRESULT CDiscviewHelper::put_volume(LONG)
{
    return S_OK;
}

HRESULT CDiscviewHelper::RenderDVD(BSTR volumePathName)
{
    m_player->RenderDvd(StringFromBstr(volumePathName));
    return S_OK;
}

HRESULT CDiscviewHelper::DVDActivateAtPosition(LONG x, LONG y)
{
    m_hover = false;
    if (!m_player->HasDisc())
        return E_FAIL;
    return m_player->ActivateAtPosition(x, y);
}

HRESULT CDiscviewHelper::DVDSelectAtPosition(LONG x, LONG y)
{
    if (!m_player->HasDisc()) {
        m_hover = false;
        return E_FAIL;
    }
    const HRESULT hr = m_player->SelectAtPosition(x, y);
    m_hover = hr == S_OK;
    return hr;
}

HRESULT CDiscviewHelper::SetMute(LONG bMute)
{
    return m_player->SetMute(bMute != 0);
}

HRESULT CDiscviewHelper::GetTitlesCount(LONG* pVal)
{
    if (!pVal)
        return E_POINTER;
    // The player writes to a local, so a failed query gives 0 with S_OK. The caller can't tell
    // that from a real count of 0.
    LONG count = 0;
    *pVal = m_player->GetTitlesCount(count) ? count : 0;
    return S_OK;
}

HRESULT CDiscviewHelper::GetChaptersCount(LONG title, LONG* pVal)
{
    if (!pVal)
        return E_POINTER;
    LONG count = 0;
    *pVal = m_player->GetChaptersCount(title, count) ? count : 0;
    return S_OK;
}

HRESULT CDiscviewHelper::get_timecode(ULONG* pVal)
{
    if (!pVal)
        return E_POINTER;
    *pVal = m_player->GetCurrentTimeCode();
    return S_OK;
}

HRESULT CDiscviewHelper::get_curr_title(LONG* pVal)
{
    if (!pVal)
        return E_POINTER;
    *pVal = LONG(m_player->Title());
    return S_OK;
}

HRESULT CDiscviewHelper::get_curr_chapter(LONG* pVal)
{
    if (!pVal)
        return E_POINTER;
    *pVal = LONG(m_player->Chapter());
    return S_OK;
}

HRESULT CDiscviewHelper::get_curr_state(LONG* pVal)
{
    if (!pVal)
        return E_POINTER;
    *pVal = m_player->State();
    return S_OK;
}

HRESULT CDiscviewHelper::PlayTitle(LONG titleId)
{
    if (!m_player->HasDisc())
        return E_FAIL;
    // Comes after the disc check, so nothing is started without a disc, and before the command,
    // which then meets a running player.
    m_player->EnsureRunning();
    return m_player->PlayTitle(titleId);
}

HRESULT CDiscviewHelper::PlayChapterInTitle(LONG titleId, LONG chapterId)
{
    if (!m_player->HasDisc())
        return E_FAIL;
    m_player->EnsureRunning();
    return m_player->PlayChapterInTitle(titleId, chapterId);
}

HRESULT CDiscviewHelper::GetCurrentBookmark(BSTR* bookmark_file)
{
    if (!bookmark_file)
        return E_POINTER;
    *bookmark_file = nullptr;
    wxString path;
    const HRESULT hr = m_player->SaveBookmark(path);
    if (FAILED(hr))
        return hr;
    // Success without a path gives S_OK and a null string, so callers must test the pointer as
    // well as the result. A returned string is the caller's to free, by COM convention.
    if (path.empty())
        return S_OK;
    *bookmark_file = BstrFromString(path);
    // The path is not empty here, so null means the allocation failed; the text is kept for
    // GetErrorInfo.
    if (!*bookmark_file) {
        SetErrorInfo(wxS("Out of memory"));
        return E_OUTOFMEMORY;
    }
    return S_OK;
}

HRESULT CDiscviewHelper::GoToBookmark(BSTR bookmark_file)
{
    if (!bookmark_file)
        return E_FAIL;
    return m_player->RestoreBookmark(StringFromBstr(bookmark_file)) ? S_OK : E_FAIL;
}

HRESULT CDiscviewHelper::get_diskid(uint64_t*)
{
    return S_OK;
}

HRESULT CDiscviewHelper::get_curr_domain(ULONG* pVal)
{
    if (!pVal)
        return E_POINTER;
    // The domains are numbered from 1 to 5, so 0 is free to mean that the player reported none.
    ULONG domain = 0;
    *pVal = m_player->GetCurrentDomain(domain) ? domain : 0;
    return S_OK;
}

HRESULT CDiscviewHelper::GetAudioStreamsNumber(ULONG* nStreams)
{
    if (!nStreams)
        return E_POINTER;
    ULONG streams = 0, current = 0;
    *nStreams = m_player->GetCurrentAudio(streams, current) ? streams : 0;
    return S_OK;
}

HRESULT CDiscviewHelper::GetCurrentAudioStreamId(ULONG* iStream)
{
    if (!iStream)
        return E_POINTER;
    // 0 is both the first stream and the answer when nothing is known; GetAudioStreamsNumber tells
    // the two apart.
    ULONG streams = 0, current = 0;
    *iStream = m_player->GetCurrentAudio(streams, current) ? current : 0;
    return S_OK;
}

HRESULT CDiscviewHelper::SelectAudioStream(ULONG iStream)
{
    if (!m_player->HasDisc())
        return E_FAIL;
    m_player->EnsureRunning();
    // Streams 0 to 7 pass unchanged and anything higher becomes 15: 7 stays 7, while 8 and
    // 0xFFFFFFFF both give 15.
    return m_player->SelectAudioStream(iStream > 7 ? 15 : iStream);
}

HRESULT CDiscviewHelper::GetAudioStreamLCID(ULONG iStream, ULONG* lang)
{
    if (!m_player->HasDisc())
        return E_FAIL;
    // Checked after the disc, so a null pointer without a disc gives E_FAIL, not E_INVALIDARG.
    if (!lang)
        return E_INVALIDARG;
    return m_player->GetAudioLanguage(iStream, *lang) ? S_OK : E_INVALIDARG;
}

HRESULT CDiscviewHelper::GetCurrentUOPS(ULONG* uops)
{
    if (!m_player->HasDisc())
        return E_FAIL;
    if (!uops)
        return E_INVALIDARG;
    return m_player->GetCurrentUops(*uops) ? S_OK : E_FAIL;
}

HRESULT CDiscviewHelper::GetTotalTitleTime(ULONG* totalTime)
{
    if (!m_player->HasDisc())
        return E_FAIL;
    if (!totalTime)
        return E_INVALIDARG;
    return m_player->GetTotalTitleTime(*totalTime) ? S_OK : E_FAIL;
}

HRESULT CDiscviewHelper::PlayInTime(ULONG pos)
{
    if (!m_player->HasDisc())
        return E_FAIL;
    m_player->EnsureRunning();
    return m_player->PlayAtTime(pos);
}

HRESULT CDiscviewHelper::RewindForward(LONG xSpeed)
{
    return m_player->PlayForwards(uint32_t(xSpeed));
}

HRESULT CDiscviewHelper::RewindBackward(LONG xSpeed)
{
    return m_player->PlayBackwards(uint32_t(xSpeed));
}

HRESULT CDiscviewHelper::ShowMenu(ULONG id)
{
    m_hover = false;
    // Four ids have a player member of their own. Id 4 uses the general ShowMenu, and only for it
    // are the disc check and EnsureRunning done here.
    switch (id) {
    case 2:
        return m_player->ShowTitleMenu();
    case 3:
        return m_player->ShowRootMenu();
    case 5:
        return m_player->ShowAudioMenu();
    case 7:
        return m_player->ShowChapterMenu();
    case 4:
        if (!m_player->HasDisc())
            return E_FAIL;
        m_player->EnsureRunning();
        return m_player->ShowMenu(4);
    default:
        return E_FAIL; // the angle menu and unknown ids
    }
}

HRESULT CDiscviewHelper::ResumeMenu()
{
    m_hover = false;
    if (!m_player->HasDisc())
        return E_FAIL;
    m_player->EnsureRunning();
    return m_player->Resume();
}

HRESULT CDiscviewHelper::GetStartChapterTimeInCurrentTitle(ULONG chapterId, ULONG* pVal)
{
    if (!pVal)
        return E_POINTER;
    return m_player->GetStartChapterTime(chapterId, pVal);
}

HRESULT CDiscviewHelper::GetCurrentSubpictureStreamId(ULONG* iStream)
{
    if (!iStream)
        return E_POINTER;
    ULONG streams = 0, current = 0;
    // A stream can be chosen while display is off. With stream 2 current but disabled, the caller
    // gets kNoSubpicture, not 2.
    bool enabled = false;
    *iStream = m_player->GetCurrentSubpicture(streams, current, enabled) && enabled ? current : kNoSubpicture;
    return S_OK;
}

HRESULT CDiscviewHelper::SelectSubpictureStream(ULONG iStream)
{
    if (!m_player->HasDisc())
        return E_FAIL;
    m_player->EnsureRunning();
    // Any stream of 32 or more switches the subpictures off.
    return m_player->SetSubpicture(iStream < 32, iStream);
}

HRESULT CDiscviewHelper::GetTitleAttributes(ULONG iTitle, DVD_MenuAttributes* pMenu, DVD_TitleAttributes* pTitle)
{
    if (!m_player->HasDisc())
        return E_UNEXPECTED;
    if (!pMenu || !pTitle)
        return E_POINTER;
    return m_player->GetTitleAttributes(iTitle, pMenu, pTitle);
}

HRESULT CDiscviewHelper::CloseDVDVolume()
{
    // Only the player is closed; the listener thread keeps waiting until the helper is destroyed.
    m_player->Close();
    return S_OK;
}
