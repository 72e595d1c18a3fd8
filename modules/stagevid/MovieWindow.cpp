/*
 * Plays movies, a soundtrack and still pictures in one window and blends each movie into the next.
 * Bind chooses either a single player for the whole window or a session whose mixer draws two
 * current and two previous slots; a soundtrack plays through m_audio. NewSource moves the current
 * slots to the previous ones, Load fills the emptied slots, and PlayMovie runs them and starts the
 * fade that finally clears the previous ones. That fade may run on its own thread and takes
 * m_movieLock, so nothing may wait for a fade while holding that lock. Pipeline events only ask
 * the owner for a pump; TakeNextEvent hands them out.
 */
#include "modules/stagevid/MovieWindow.h"

#include "modules/stagevid/EngineTrace.h"

#include <chrono>
#include <cmath>

using Clock = std::chrono::steady_clock;

namespace {
// How long a cross-fade waits for the new clip's first picture at most: a file that
// takes longer to open fades in as its pictures come.
constexpr int64_t kFirstPictureWaitMs = 3000;

int64_t ElapsedMs(Clock::time_point start)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

// The sound of a slot at step i of n of a fade: silence at 0, then a curve that rises
// quickly at first.
LONG FadeVolume(LONG slotVolume, LONG i, LONG n)
{
    // Step 0 is full silence whatever the slot's volume, and the same test keeps n from being a
    // zero divisor. At i = n the power is 1 and the slot's own volume comes out. Halfway with a
    // slot volume of 0 the curve gives 0.5^0.3 = 0.812, so 8122 - 10000 = -1878.
    if (i <= 0 || n <= 0)
        return -10000;
    return LONG(std::trunc(std::pow(double(i) / n, 0.3) * (slotVolume + 10000))) - 10000;
}
} // namespace

// ---- Fade executor --------------------------------------------------------------------

bool CFadeExecutor::IsRunning()
{
    std::lock_guard state(m_stateMutex);
    return !m_done;
}

// Returns true once no fade runs and its thread is joined, false when timeoutMs passes first; the
// thread then stays joinable for a later call. A negative timeout waits without limit. With stop
// the fade is asked to end early, otherwise it plays out. It must not be called from the fade's
// own thread, which would wait for itself.
bool CFadeExecutor::WaitForFade(int timeoutMs, bool stop)
{
    std::lock_guard lock(m_lock);
    if (stop)
        m_stop = true;
    // Wakes a fade sleeping in SleepUntil so that it sees m_stop now and not at its next deadline.
    m_stateChanged.notify_all();
    // A fade that ran on its caller's thread leaves nothing to join.
    if (!m_thread.joinable())
        return true;
    {
        std::unique_lock state(m_stateMutex);
        if (timeoutMs < 0)
            m_stateChanged.wait(state, [this] { return m_done; });
        else if (!m_stateChanged.wait_for(state, std::chrono::milliseconds(timeoutMs), [this] { return m_done; }))
            return false;
    }
    m_thread.join();
    return true;
}

// True when the deadline was reached, false when the fade was told to stop. A deadline already
// past returns at once, which lets a late fade catch up.
bool CFadeExecutor::SleepUntil(Clock::time_point deadline)
{
    std::unique_lock state(m_stateMutex);
    return !m_stateChanged.wait_until(state, deadline, [this] { return m_stop.load(); });
}

// Ends the fade before it, stores the new one's parameters and runs it, either on a new thread or
// within this call. The parameters are plain members read by Execute, so they may only change
// while no fade runs.
void CFadeExecutor::StartFade(LONG mode, LONG duration, const wxString& path, LONG value, bool onThread)
{
    // The old thread must be joined before m_thread is assigned again, since assigning over a
    // joinable std::thread ends the process. This wait takes m_lock itself and so comes before the
    // lock below.
    WaitForFade(-1, true);
    std::lock_guard lock(m_lock);
    m_duration = duration == -1 ? 0 : duration;
    m_path = path;
    m_subTransition = value;
    m_mode = mode;
    m_stop = false;
    {
        // Cleared before the fade starts, so IsRunning and WaitForFade count it as running as soon
        // as its thread exists.
        std::lock_guard state(m_stateMutex);
        m_done = false;
    }
    auto body = [this] {
        Execute();
        {
            // Set only after Execute has returned, so whoever sees the fade done also finds its
            // last work finished, such as the clearing of the previous slots.
            std::lock_guard state(m_stateMutex);
            m_done = true;
        }
        m_stateChanged.notify_all();
    };
    // Long fades run on their own thread so that the caller returns at once.
    if (m_duration >= 100 || onThread)
        m_thread = std::thread(body);
    else
        body();
}

// The mode is a set of bits: 2 means the soundtrack rather than the movies, 1 fades out instead of
// in, and 8 also rewinds. So 0 is a cross-fade, 2 a sound fade-in, 3 a fade-out that stops the
// graph, and 11 (8 + 2 + 1) a fade-out that stops and returns to the start of the play span.
void CFadeExecutor::Execute()
{
    CMovieWindow& w = *m_owner;
    if (!(m_mode & 2)) {
        w.CrossFade(*this);
    } else if (m_mode & 1) {
        w.AudioFadeOut(*this, m_duration);
        // Reached also when the fade-out was cut short or had no duration, so the sound stops in
        // either case.
        w.m_audio.StopGraph();
        if (m_mode & 8)
            w.m_audio.SeekToPosition(w.m_audio.SpanStart());
    } else {
        w.AudioFadeIn(*this, m_duration);
    }
}

// ---- Fades ------------------------------------------------------------------------------

void CMovieWindow::SetStreamAlphaAndVolume(bool current, LONG i, LONG n)
{
    CVideoMixer* mixer = Mixer();
    if (!mixer)
        return;
    // Adding n / 2 rounds to the nearest value: step 50 of 100 gives (12750 + 50) / 100 = 128, and
    // step n gives exactly 255.
    const BYTE alpha = BYTE((255 * int64_t(i) + n / 2) / n);
    for (LONG slot = 0; slot < 2; ++slot) {
        SlotRecord& r = current ? Current(slot) : Previous(slot);
        if (r.source) {
            if (current)
                mixer->SetAlpha(r.source->StreamId(), alpha);
            if (r.source->HasAudio())
                r.source->Pipeline().PutVolume(FadeVolume(r.volume, i, n));
        }
        if (r.imageB)
            mixer->SetAlpha(r.imageB, alpha);
        if (r.imageA)
            mixer->SetAlpha(r.imageA, alpha);
    }
}

// Counterpart of SetStreamAlphaAndVolume for a loaded transition: the mixer gets the raw step and
// the side and the sound follows the same curve. The outgoing movie is passed falling steps, so
// its volume sinks.
void CMovieWindow::SetTransitionStep(bool current, LONG i, LONG n)
{
    CVideoMixer* mixer = Mixer();
    if (!mixer)
        return;
    for (LONG slot = 0; slot < 2; ++slot) {
        SlotRecord& r = current ? Current(slot) : Previous(slot);
        if (r.source) {
            mixer->SetTransitionStep(r.source->StreamId(), i, n, current);
            if (r.source->HasAudio())
                r.source->Pipeline().PutVolume(FadeVolume(r.volume, i, n));
        }
        if (r.imageB)
            mixer->SetTransitionStep(r.imageB, i, n, current);
        if (r.imageA)
            mixer->SetTransitionStep(r.imageA, i, n, current);
    }
}

// Fades the previous slots out and the current ones in, then clears the previous ones, also when
// the fade is stopped. It lasts at least 80 ms, even for a duration of 0. A transition brings its
// own step count in words[5]; a plain fade uses 255 steps, one for each alpha value.
void CMovieWindow::CrossFade(CFadeExecutor& fade)
{
    if (!Mixer())
        return;
    const LONG duration = std::max<LONG>(fade.m_duration, 80);
    const bool transition = !fade.m_path.empty();
    LONG n = transition ? fade.m_description.words[5] : 255;
    // A transition without steps is over at once: one step to the new clip.
    if (n < 1)
        n = transition ? 1 : 255;
    // words[1] holds the flags of the new movie and words[0] those of the old one; a side with
    // neither bit 2 nor bit 4 set is not stepped by the transition.
    const auto takesPart = [](LONG flags) { return (flags & 6) != 0; };
    // The fade starts from the new clip's first picture, not from the file's opening: the
    // previous movie (the picture shown before, a still of it included) stays whole
    // until then, so nothing fades towards a clip that is not there yet.
    const auto opened = Clock::now();
    while (!fade.m_stop && !IncomingPicturesReady() && ElapsedMs(opened) < kFirstPictureWaitMs)
        if (!fade.SleepUntil(Clock::now() + std::chrono::milliseconds(4)))
            break;
    const auto apply = [&](LONG i) {
        if (!transition) {
            SetStreamAlphaAndVolume(false, n - i, n);
            SetStreamAlphaAndVolume(true, i, n);
        } else {
            if (takesPart(fade.m_description.words[1]))
                SetTransitionStep(true, i, n);
            if (takesPart(fade.m_description.words[0]))
                SetTransitionStep(false, n - i, n);
        }
    };
    // Steps follow the clock, so a slow step skips ahead and the fade keeps its length.
    const auto start = Clock::now();
    LONG i = 1;
    while (!fade.m_stop) {
        // With 255 steps over 1000 ms, a delay until 200 ms makes step 200 * 255 / 1000 = 51 due,
        // and the steps between are skipped. The cap at n makes sure that the last step is applied
        // and ends the loop.
        const LONG due = LONG(std::min<int64_t>(n, ElapsedMs(start) * n / duration));
        // Taking the larger value keeps the fade from going back when integer division puts the
        // due step below the one already reached.
        i = std::max(i, due);
        apply(i);
        if (i >= n)
            break;
        // The time at which the following step falls due, counted from the start so that delays do
        // not add up. After step 1 of 255 over 1000 ms this is 2 * 1000 / 255 = 7 ms.
        const auto next = start + std::chrono::milliseconds((int64_t(i) + 1) * duration / n);
        if (!fade.SleepUntil(next))
            break;
        ++i;
    }
    // Previous slots are gone once the new movie is in.
    for (LONG slot = 0; slot < 2; ++slot)
        ClearSlot(Previous(slot));
    if (transition)
        Mixer()->EndTransition();
}

// Whether each current source with a picture has given the mixer a frame. Empty slots, sources
// with sound only and a missing mixer count as ready, so a fade never waits for a picture that
// cannot come.
bool CMovieWindow::IncomingPicturesReady()
{
    CVideoMixer* mixer = Mixer();
    if (!mixer)
        return true;
    std::lock_guard lock(m_movieLock);
    for (LONG slot = 0; slot < 2; ++slot) {
        CVMR9Subgraph* s = Current(slot).source;
        if (s && s->Pipeline().HasVideo() && !mixer->HasStreamFrame(s->StreamId()))
            return false;
    }
    return true;
}

// Lowers the soundtrack to silence in equal steps of hundredths of a decibel, 10 of them up to 150
// ms and 25 beyond. Without a duration it returns at once, and Execute then stops the graph at the
// volume it had.
void CMovieWindow::AudioFadeOut(CFadeExecutor& fade, LONG duration)
{
    if (!m_audio.HasGraph() || duration <= 0)
        return;
    const int steps = duration <= 150 ? 10 : 25;
    const LONG startVolume = m_audio.GetVolume();
    LONG volume = startVolume;
    const auto start = Clock::now();
    for (int step = 1; step <= steps && !fade.m_stop; ++step) {
        // From a start of -2000 over 25 steps this is (2000 - 10000) / 25 = -320 a step, which
        // ends at -10000.
        volume += (-startVolume - 10000) / steps;
        m_audio.PutVolume(volume);
        if (!fade.SleepUntil(start + std::chrono::milliseconds(int64_t(duration) * step / steps)))
            break;
    }
}

// Moves the soundtrack from the volume it has now to the one kept in slot 0. Play therefore
// silences it first, while PutVolume lets it glide from the old volume to the new one.
void CMovieWindow::AudioFadeIn(CFadeExecutor& fade, LONG duration)
{
    if (!m_audio.HasGraph())
        return;
    const LONG target = Current(0).volume;
    if (duration > 0) {
        const int steps = duration <= 150 ? 10 : 25;
        const LONG from = m_audio.GetVolume();
        LONG volume = from;
        const auto start = Clock::now();
        for (int step = 1; step <= steps && !fade.m_stop; ++step) {
            volume += (target - from) / steps;
            m_audio.PutVolume(volume);
            if (!fade.SleepUntil(start + std::chrono::milliseconds(int64_t(duration) * step / steps)))
                break;
        }
    }
    // Integer steps can miss the target: from -10000 to -7 each of 25 steps adds 399 and ends at
    // -25. This sets the exact volume, also after a stop or without a duration.
    m_audio.PutVolume(target);
}

// ---- Movie window ---------------------------------------------------------------------

CMovieWindow::CMovieWindow(IMovieWindowOwner* owner) : m_owner(owner)
{
    // The audio-only player reports to the listener from the start, so no end of a
    // soundtrack is missed.
    WireNotify(m_audio.Pipeline());
}

// Both fade threads use the mixer and the slots, so they are joined before anything is taken down.
// The slots are cleared while the session still exists, since ClearSlot deletes images and sources
// through it.
CMovieWindow::~CMovieWindow()
{
    StopPictureFade();
    m_fade.WaitForFade(-1, true);
    if (m_session) {
        ClearAllSlots();
        m_session->Terminate();
        m_session.reset();
    }
    m_player.reset();
    m_audio.ResetGraph();
}

// The callback comes on a GStreamer thread, so it only requests a pump and touches no slot. It
// captures the owner and not the window, so the owner has to outlive the pipelines.
void CMovieWindow::WireNotify(CMediaPipeline& pipeline)
{
    IMovieWindowOwner* owner = m_owner;
    pipeline.SetEventNotify([owner] { owner->RequestPump(); });
}

// Binds the window once; a second call or a null target fails. Bit 1 of flags chooses the single
// player, otherwise a session with a mixer is made.
bool CMovieWindow::Bind(IRenderTarget* window, const RECT* rcImage, ULONG margin, ULONG flags)
{
    m_flags = flags;
    if (!window || m_window)
        return false;
    if (flags & 1) {
        m_player = std::make_unique<CSingleGraphPlayer>(window);
        IMovieWindowOwner* owner = m_owner;
        m_player->SetEventNotify([owner] { owner->RequestPump(); });
    } else {
        auto session = std::make_unique<CMultigraphSession>(window);
        if (FAILED(session->Initialize(rcImage, margin)))
            return false;
        // Kept only after Initialize has succeeded, so a failed Bind leaves no half-made session
        // behind.
        m_session = std::move(session);
    }
    m_window = window;
    return true;
}

bool CMovieWindow::HasAnySource()
{
    std::lock_guard lock(m_movieLock);
    // State 2 marks a source opened by Load. The soundtrack of LoadAudio has state 1 and is found
    // through m_audio below.
    for (const SlotRecord& r : m_slots)
        if (r.state == 2)
            return true;
    return m_audio.HasGraph() || (m_player && m_player->HasMedia());
}

// Empties the record under the lock and deletes what it named afterwards, so other users of the
// lock find an empty slot rather than a source about to go. The slot's volume returns to its
// default as well. NewSource calls this with m_movieLock already held, so that lock has to be
// recursive.
void CMovieWindow::ClearSlot(SlotRecord& slot)
{
    DWORD streamId = 0, imageA = 0, imageB = 0;
    {
        std::lock_guard lock(m_movieLock);
        if (slot.source)
            streamId = slot.source->StreamId();
        imageA = slot.imageA;
        imageB = slot.imageB;
        slot = SlotRecord();
    }
    if (CVideoMixer* mixer = Mixer()) {
        if (imageA)
            mixer->DeleteImage(imageA);
        if (imageB)
            mixer->DeleteImage(imageB);
    }
    if (streamId && m_session)
        m_session->DeleteSource(streamId);
}

void CMovieWindow::ClearAllSlots()
{
    for (SlotRecord& r : m_slots)
        if (r.state == 2 || r.imageA || r.imageB)
            ClearSlot(r);
}

// Opens a file into a current slot, or into the player in single-graph mode. A movie already in
// the slot is closed first, so after a failed open the slot is empty and the old movie does not
// come back.
HRESULT CMovieWindow::Load(LONG nFG, const wxString& media)
{
    if (media.empty())
        return E_INVALIDARG;
    if (SingleGraphMode() ? !m_player : !m_session)
        return E_UNEXPECTED;
    // Waits for the running fade to play out, and does so before m_movieLock is taken, because the
    // fade's thread needs that lock to finish.
    m_fade.WaitForFade(-1, false);
    if (SingleGraphMode())
        return m_player->Load(media);
    SlotRecord& slot = Current(nFG);
    if (slot.state == 2) {
        Close(nFG);
    } else if ((nFG & 1) && Current(0).state == 2 && Current(0).imageA) {
        const DWORD image = Current(0).imageA;
        Current(0).imageA = 0;
        Mixer()->DeleteImage(image);
    }
    // Ready while the file opens, the file's first pictures are drawn as soon as they decode.
    Mixer()->ReadyPictures();
    DWORD streamId = 0;
    const HRESULT hr = m_session->AddSource(media, &streamId);
    if (FAILED(hr))
        return hr;
    // Taken only after the file is open, so calls for positions, volumes or events are not held up
    // by a slow file.
    std::lock_guard lock(m_movieLock);
    slot.source = m_session->Find(streamId);
    if (nFG & 1)
        Mixer()->SetForegroundStream(streamId, true);
    slot.mediaName = media.Left(260);
    slot.state = 2;
    if (slot.source) {
        // PutVolume stores a volume even while the slot is empty; here the new source receives it.
        slot.source->Pipeline().PutVolume(slot.volume);
        // Events queued while the file opened cause a notification at once.
        WireNotify(slot.source->Pipeline());
    }
    return S_OK;
}

// Replaces the soundtrack and gives slot 0 state 1, which makes the position, duration and volume
// calls for slot 0 go to m_audio. The old soundtrack is gone even if the new file fails.
HRESULT CMovieWindow::LoadAudio(const wxString& media)
{
    if (media.empty())
        return E_FAIL;
    m_fade.WaitForFade(-1, false);
    m_audio.ResetGraph();
    if (!m_audio.SetMediaFile(media))
        return E_FAIL;
    std::lock_guard lock(m_movieLock);
    SlotRecord& slot = Current(0);
    slot.state = 1;
    slot.mediaName = media.Left(260);
    m_audio.PutVolume(slot.volume);
    WireNotify(m_audio.Pipeline());
    return S_OK;
}

HRESULT CMovieWindow::Close(LONG nFG)
{
    // A fade must end before its slot is emptied, as its steps use the source and the images held
    // there.
    m_fade.WaitForFade(-1, true);
    if (nFG == 0 && Current(0).state == 1) {
        {
            std::lock_guard lock(m_movieLock);
            Current(0) = SlotRecord();
        }
        m_audio.ResetGraph();
    } else if (SingleGraphMode()) {
        if (m_player)
            m_player->Release();
    } else {
        ClearSlot(Current(nFG));
    }
    return S_OK;
}

// Makes the current movie the previous one and leaves two empty slots for Load. The old sources
// are not stopped here: they stay in the session until the cross-fade of PlayMovie clears them.
HRESULT CMovieWindow::NewSource()
{
    if (SingleGraphMode())
        return S_OK;
    m_fade.WaitForFade(-1, false);
    std::lock_guard lock(m_movieLock);
    // Records of a previous movie that never faded out are cleared, not orphaned.
    for (LONG slot = 0; slot < 2; ++slot)
        if (Previous(slot).state == 2 || Previous(slot).imageA || Previous(slot).imageB)
            ClearSlot(Previous(slot));
    Previous(0) = Current(0);
    Previous(1) = Current(1);
    if (CVideoMixer* mixer = Mixer()) {
        mixer->Reset();
        // Stays off until PlayMovie, or Pause with a fade of -1, turns it on again.
        mixer->Enable(false);
    }
    Current(0) = SlotRecord();
    Current(1) = SlotRecord();
    return S_OK;
}

// Starts the loaded slots and the fade towards them. A duration of -1 only pauses the sources,
// without a fade. In single-graph mode the player simply runs, and only from state 0 or 1.
HRESULT CMovieWindow::PlayMovie(LONG duration, const wxString& dllPath, LONG subTransition)
{
    if (SingleGraphMode()) {
        if (!m_player || (m_player->State() != 0 && m_player->State() != 1))
            return E_FAIL;
        return m_player->Run();
    }
    if (!Mixer())
        return E_FAIL;
    EngineTrace(wxString::Format("Starting playback with a fade of %d ms.", int(duration)));
    // The wait also protects the fade's transition description, which a running cross-fade reads
    // and LoadTransition below fills anew.
    m_fade.WaitForFade(-1, false);
    CVMR9Subgraph* sources[2];
    {
        std::lock_guard lock(m_movieLock);
        sources[0] = Current(0).source;
        sources[1] = Current(1).source;
    }
    if (duration == -1) {
        for (CVMR9Subgraph* s : sources)
            if (s)
                s->Pause(true);
        return S_OK;
    }
    wxString path = dllPath;
    if (!path.empty()) {
        TransitionDescription& d = m_fade.Description();
        if (FAILED(Mixer()->LoadTransition(path, subTransition, d))) {
            path.clear(); // without the transition the movies cross-fade plainly
        } else {
            // Both sides are put at their starting step before the sources run: the new movie at 0
            // and the old one at its full count, the same ends from which CrossFade goes on.
            if (d.words[1] & 6)
                SetTransitionStep(true, 0, d.words[5]);
            if (d.words[0] & 6)
                SetTransitionStep(false, d.words[5], d.words[5]);
        }
    }
    // A plain fade starts with the new clip at alpha 0 and silent, so nothing of it shows or
    // sounds between Run and the first step.
    if (path.empty())
        SetStreamAlphaAndVolume(true, 0, 255);
    for (CVMR9Subgraph* s : sources)
        if (s)
            s->Run();
    Mixer()->Enable(true);
    // A clip whose first picture is still decoding fades on the fade's thread, short fade
    // or not: the caller does not wait for the file.
    m_fade.StartFade(0, duration, path, subTransition, !IncomingPicturesReady());
    return S_OK;
}

// Resumes one slot, or the soundtrack when slot 0 is asked for and one is loaded. For the
// soundtrack any fade other than 0 fades in, and -1 counts as a duration of 0, which sets the
// volume at once. For a movie -1 pauses the source instead of running it.
HRESULT CMovieWindow::Play(LONG nFG, LONG fade)
{
    if (nFG == 0 && m_audio.HasGraph()) {
        if (fade != 0) {
            // Silenced before it plays, since the fade-in begins at the volume it finds.
            m_audio.PutVolume(-10000);
            m_audio.PlayGraph();
            m_fade.StartFade(2, fade, wxString(), 0);
        } else {
            m_audio.PutVolume(Current(0).volume);
            m_audio.PlayGraph();
        }
        return S_OK;
    }
    if (SingleGraphMode()) {
        if (m_player && (m_player->State() == 0 || m_player->State() == 1))
            m_player->Run();
        return S_OK;
    }
    std::lock_guard lock(m_movieLock);
    if (CVMR9Subgraph* s = Current(nFG).source)
        return fade == -1 ? s->Pause(true) : s->Run();
    return S_OK;
}

// Pauses one slot. A soundtrack takes precedence whichever slot is named and is faded out with
// mode 3, which stops the graph without the rewind that Stop asks for.
HRESULT CMovieWindow::Pause(LONG nFG, LONG fade)
{
    if (fade >= 1 && fade <= 9)
        fade = 10;
    if (m_audio.HasGraph()) {
        m_fade.StartFade(3, fade, wxString(), 0);
        return S_OK;
    }
    if (SingleGraphMode())
        return m_player ? m_player->Pause() : S_OK;
    if (fade == -1 && Mixer()) {
        // Step 1 of 1 is the end of a fade: alpha (255 + 0) / 1 = 255 and the slot's own volume,
        // so the paused clip is seen whole.
        SetStreamAlphaAndVolume(true, 1, 1);
        Mixer()->Enable(true);
    }
    std::lock_guard lock(m_movieLock);
    if (CVMR9Subgraph* s = Current(nFG).source)
        return s->Pause(fade == -1);
    return S_OK;
}

// Fades the soundtrack out, stops it and rewinds it with mode 11; a negative fade counts as 0. For
// movies of the session only the running fade is ended, and their sources keep their state.
HRESULT CMovieWindow::Stop(LONG fade)
{
    if (m_audio.HasGraph()) {
        m_fade.StartFade(11, std::max<LONG>(fade, 0), wxString(), 0);
    } else if (SingleGraphMode()) {
        if (m_player)
            m_player->Stop();
    } else {
        m_fade.WaitForFade(-1, true);
    }
    return S_OK;
}

HRESULT CMovieWindow::GetPosition(LONG nFG, LONG* ms, bool* gifEnded)
{
    *ms = 0;
    *gifEnded = false;
    int64_t current = 0;
    if (nFG == 0 && Current(0).state == 1) {
        m_audio.Pipeline().GetPositions(&current, nullptr);
    } else if (SingleGraphMode()) {
        current = m_player ? m_player->CurrentPosition() : 0;
    } else {
        std::lock_guard lock(m_movieLock);
        CVMR9Subgraph* s = Current(nFG).source;
        if (s && SUCCEEDED(s->GetPositions(&current, nullptr)))
            *gifEnded = s->CheckGifEnd(current);
    }
    *ms = LONG(current / 10000);
    return S_OK;
}

// A movie or player that has moved answers S_FALSE, and S_OK means that nothing was moved. Both
// values pass SUCCEEDED, so a caller has to compare the result itself.
HRESULT CMovieWindow::PutPosition(LONG nFG, LONG ms)
{
    // Widened before the multiplication, as a 32-bit product would overflow beyond 214748 ms,
    // about three and a half minutes.
    const int64_t position = int64_t(ms) * 10000;
    if (nFG == 0 && Current(0).state == 1)
        return m_audio.SeekToPosition(position) ? S_FALSE : S_OK;
    if (SingleGraphMode())
        return m_player && SUCCEEDED(m_player->Seek(position)) ? S_FALSE : S_OK;
    std::lock_guard lock(m_movieLock);
    CVMR9Subgraph* s = Current(nFG).source;
    return s && SUCCEEDED(s->Seek(position)) ? S_FALSE : S_OK;
}

HRESULT CMovieWindow::GetDuration(LONG nFG, LONG* ms)
{
    int64_t duration = 0;
    if (nFG == 0 && Current(0).state == 1)
        duration = m_audio.Pipeline().Duration();
    else if (SingleGraphMode())
        duration = m_player ? m_player->Duration() : 0;
    else {
        std::lock_guard lock(m_movieLock);
        if (CVMR9Subgraph* s = Current(nFG).source)
            duration = s->GetDuration();
    }
    *ms = LONG(duration / 10000);
    return S_OK;
}

// 2 is a soundtrack, 1 a movie or a picture and 0 nothing. The soundtrack is asked first and only
// for slot 0; a slot holding nothing but an image still counts as 1.
LONG CMovieWindow::GetMediaKind(LONG nFG)
{
    if (nFG == 0 && m_audio.HasGraph())
        return 2;
    if (SingleGraphMode())
        return m_player && m_player->HasMedia() ? 1 : 0;
    std::lock_guard lock(m_movieLock);
    const SlotRecord& r = Current(nFG);
    return r.state == 2 || r.imageA || r.imageB ? 1 : 0;
}

LONG CMovieWindow::GetPlaybackState(LONG nFG)
{
    switch (GetMediaKind(nFG)) {
    case 2:
        return m_audio.Pipeline().State();
    case 1:
        // Kind 1 in this mode means that the player exists and has media, so it needs no null
        // check. Its state 3 is reported as stopped, and a slot with only an image is stopped too.
        if (SingleGraphMode())
            return m_player->State() == 3 ? 0 : m_player->State();
        else {
            std::lock_guard lock(m_movieLock);
            CVMR9Subgraph* s = Current(nFG).source;
            return s ? s->Pipeline().State() : 0;
        }
    default:
        return 0;
    }
}

HRESULT CMovieWindow::GetVolume(LONG nFG, LONG* volume)
{
    *volume = 0;
    if (nFG == 0 && Current(0).state == 1)
        *volume = m_audio.GetVolume();
    else if (SingleGraphMode())
        *volume = m_player ? m_player->GetVolume() : 0;
    else {
        std::lock_guard lock(m_movieLock);
        CVMR9Subgraph* s = Current(nFG).source;
        if (s && s->HasAudio())
            *volume = s->Pipeline().GetVolume();
    }
    return S_OK;
}

// Stores the volume first, so it is kept for the next Load even when the call fails for want of a
// source. A soundtrack can glide to it through a mode 2 fade; a movie changes at once, and one
// without sound gives E_NOTIMPL.
HRESULT CMovieWindow::PutVolume(LONG nFG, LONG volume, LONG fade)
{
    // A running fade sets volumes at each step from the slot's value and would overwrite the new
    // one, so it is left to finish first.
    m_fade.WaitForFade(-1, false);
    SlotRecord& slot = Current(nFG);
    slot.volume = volume;
    if (slot.state == 1) {
        if (fade == 0)
            return m_audio.PutVolume(volume);
        m_fade.StartFade(2, fade, wxString(), 0);
        return S_OK;
    }
    if (SingleGraphMode())
        return m_player ? m_player->PutVolume(volume) : E_FAIL;
    std::lock_guard lock(m_movieLock);
    if (!slot.source)
        return E_FAIL;
    if (!slot.source->HasAudio())
        return E_NOTIMPL;
    return slot.source->Pipeline().PutVolume(volume);
}

HRESULT CMovieWindow::SetPlaySpan(LONG nFG, int64_t start, int64_t finish)
{
    // A soundtrack in slot 0 takes the span whichever slot is named.
    if (Current(0).state == 1)
        return m_audio.SetPlaySpan(start, finish);
    if (SingleGraphMode())
        return S_OK;
    std::lock_guard lock(m_movieLock);
    if (Current(nFG).state == 2 && Current(nFG).source)
        return Current(nFG).source->SetPlaySpan(start, finish);
    return E_FAIL;
}

HRESULT CMovieWindow::SetOutputRect(const RECT* rect, LONG nFG)
{
    if (SingleGraphMode())
        return m_player ? m_player->SetOutputRect(rect) : E_UNEXPECTED;
    if (!m_window || !Mixer())
        return E_UNEXPECTED;
    DWORD id = 0;
    {
        std::lock_guard lock(m_movieLock);
        if (Current(nFG).source)
            id = Current(nFG).source->StreamId();
    }
    if (!rect || !id)
        return E_INVALIDARG;
    LONG w = 0, h = 0;
    m_window->GetRenderSize(&w, &h);
    if (w <= 0 || h <= 0)
        return E_UNEXPECTED;
    // The mixer takes fractions of the render size: in a window of 800 x 600 the rectangle 200,
    // 150, 600, 450 becomes 0.25, 0.25, 0.75, 0.75. The size was checked above, so there is no
    // division by zero.
    return Mixer()->SetOutputRect(id, float(rect->left) / w, float(rect->top) / h, float(rect->right) / w,
                                  float(rect->bottom) / h);
}

HRESULT CMovieWindow::GetVideoSize(LONG nFG, LONG* width, LONG* height)
{
    *width = *height = 0;
    if (SingleGraphMode())
        return m_player ? m_player->GetNativeVideoSize(width, height) : E_FAIL;
    DWORD id = 0;
    {
        std::lock_guard lock(m_movieLock);
        if (Current(nFG).state == 2 && Current(nFG).source)
            id = Current(nFG).source->StreamId();
    }
    return id && Mixer() ? Mixer()->GetVideoSize(id, width, height) : E_FAIL;
}

// Has to run before m_pictureFade is assigned, because a joinable thread must not be overwritten.
// The flag is lowered only after the join, ready for the next fade.
void CMovieWindow::StopPictureFade()
{
    m_pictureFadeStop = true;
    if (m_pictureFade.joinable())
        m_pictureFade.join();
    m_pictureFadeStop = false;
}

// Fades one image out and another in on its own thread; an id of 0 leaves out that side. When
// stopped, the new image becomes opaque at once. The old image is deleted at the end in either
// case, so no slot may still hold its id.
void CMovieWindow::PictureFadeProc(DWORD oldId, DWORD newId, ULONG time)
{
    CVideoMixer* mixer = Mixer();
    // The length of one of 255 steps: a time of 50 gives (1000 + 1000) / 255 = 7 ms and a fade of
    // about 1.8 s, a time of 0 gives 3 ms.
    const int64_t stepMs = (int64_t(time) * 2000 / 100 + 1000) / 255;
    const auto start = Clock::now();
    for (LONG i = 0; i <= 255;) {
        if (m_pictureFadeStop) {
            if (newId)
                mixer->SetAlpha(newId, 255);
            break;
        }
        if (oldId)
            mixer->SetAlpha(oldId, BYTE(255 - i));
        if (newId)
            mixer->SetAlpha(newId, BYTE(i));
        if (i == 255)
            break;
        if (stepMs > 0) {
            const LONG due = LONG(std::min<int64_t>(255, ElapsedMs(start) / stepMs));
            // At least one step on, and more after a delay: at 7 ms a step, 170 ms after the start
            // step 24 is due. The stop flag is read once a step, so a stop waits for the current
            // sleep to end.
            i = std::max(i + 1, due);
            std::this_thread::sleep_until(start + std::chrono::milliseconds(i * stepMs));
        } else {
            i = 255;
        }
    }
    if (oldId)
        mixer->DeleteImage(oldId);
}

// Puts a picture into image A of current slot 1, replaces the one there or removes it when picture
// is null. The single player gets only the picture and its colour key.
HRESULT CMovieWindow::SetPictureOnVideo(const BYTE* picture, LONG size, ULONG colourKey, const RECT* rect,
                                        ULONG flags, ULONG time)
{
    if (SingleGraphMode())
        return m_player ? m_player->SetPictureOnVideo(picture, size, colourKey) : E_FAIL;
    CVideoMixer* mixer = Mixer();
    if (!mixer)
        return E_FAIL;
    StopPictureFade();
    SlotRecord& slot = Current(1);
    DWORD oldId = 0;
    // With the fade flag a null picture fades the old one out instead of cutting it.
    const bool crossFade = (flags & 1) && !m_fade.IsRunning();
    if (crossFade) {
        // The old id leaves the slot here: PictureFadeProc deletes that image, and AddImage below
        // starts from an id of 0. While a movie fade runs the picture is cut instead, as that fade
        // sets the alpha of the same slot.
        oldId = slot.imageA;
        slot.imageA = 0;
    }
    if (!picture) {
        if (slot.imageA)
            mixer->DeleteImage(slot.imageA);
        slot.imageA = 0;
        if (crossFade && oldId)
            m_pictureFade = std::thread([this, oldId, time] { PictureFadeProc(oldId, 0, time); });
        return S_OK;
    }
    // For a fade the picture enters with alpha 0 and is raised by the thread, so it does not flash
    // up whole first.
    if (FAILED(mixer->AddImage(&slot.imageA, picture, size, 1, true, colourKey, crossFade ? 0 : 255)))
        return E_FAIL;
    if (rect && m_window) {
        LONG w = 0, h = 0;
        m_window->GetRenderSize(&w, &h);
        if (w > 0 && h > 0)
            mixer->SetOutputRect(slot.imageA, float(rect->left) / w, float(rect->top) / h, float(rect->right) / w,
                                 float(rect->bottom) / h);
    }
    if (crossFade)
        m_pictureFade = std::thread([this, oldId, newId = slot.imageA, time] { PictureFadeProc(oldId, newId, time); });
    return S_OK;
}

// Sets or removes a still in a current slot, or in a previous one when nMovie is 0, where it takes
// part in the fade as a piece of the outgoing movie. Single-graph mode accepts the call and draws
// nothing.
bool CMovieWindow::SetBitmap(LONG nMovie, LONG nFG, const BYTE* picture, LONG size, bool useColourKey,
                             ULONG colourKey, const RECT* rect)
{
    if (SingleGraphMode())
        return true;
    CVideoMixer* mixer = Mixer();
    if (!mixer)
        return false;
    SlotRecord& slot = nMovie ? Current(nFG) : Previous(nFG);
    // A reference into the slot, so the id that AddImage writes is stored where ClearSlot and the
    // fade steps find it.
    DWORD& id = (nFG & 1) ? slot.imageA : slot.imageB;
    if (!picture) {
        if (id)
            mixer->DeleteImage(id);
        id = 0;
        return true;
    }
    if (FAILED(mixer->AddImage(&id, picture, size, nMovie, useColourKey, colourKey, 255)))
        return false;
    if (rect && m_window) {
        LONG w = 0, h = 0;
        m_window->GetRenderSize(&w, &h);
        if (w > 0 && h > 0)
            mixer->SetOutputRect(id, float(rect->left) / w, float(rect->top) / h, float(rect->right) / w,
                                 float(rect->bottom) / h);
    }
    return true;
}

HRESULT CMovieWindow::GetImageAt(LONG nFG, LONG ms, BYTE** image)
{
    if (SingleGraphMode())
        return m_player ? m_player->GetImageAt(ms, image) : E_FAIL;
    std::lock_guard lock(m_movieLock);
    CVMR9Subgraph* s = Current(nFG).source;
    return s && s->GetImageAt(ms, image) ? S_OK : E_FAIL;
}

HRESULT CMovieWindow::PlayDvdTitle(LONG nFG, LONG title, LONG audioStream, LONG subpictureStream)
{
    if (SingleGraphMode())
        return E_FAIL;
    std::lock_guard lock(m_movieLock);
    CVMR9Subgraph* s = Current(nFG).source;
    return s && s->IsDVD() ? s->PlayDVDTitle(title, audioStream, subpictureStream) : E_FAIL;
}

HRESULT CMovieWindow::GoToDvdBookmark(LONG nFG, const wxString& file)
{
    if (SingleGraphMode())
        return E_FAIL;
    std::lock_guard lock(m_movieLock);
    CVMR9Subgraph* s = Current(nFG).source;
    return s && s->IsDVD() && s->LoadDVDBookmark(file) ? S_OK : E_FAIL;
}

LONG CMovieWindow::GetForegroundFlag()
{
    return Mixer() ? Mixer()->GetForegroundFlag() : 0;
}

HRESULT CMovieWindow::SetForegroundFlag(LONG on)
{
    if (!Mixer())
        return E_FAIL;
    Mixer()->SetForegroundFlag(on != 0);
    return S_OK;
}

HRESULT CMovieWindow::Repaint()
{
    if (!SingleGraphMode())
        return S_FALSE;
    return m_player ? m_player->Repaint() : 0;
}

void CMovieWindow::DeleteStaticSource()
{
    // The picture fade still sets the alpha of this slot's image, so it ends before the image is
    // deleted.
    StopPictureFade();
    ClearSlot(Current(1));
}

HRESULT CMovieWindow::StopFade(int timeoutMs)
{
    // The result is not passed on: S_OK is returned even if the fade has not ended within the
    // timeout, and a later wait joins its thread.
    m_fade.WaitForFade(timeoutMs, true);
    return S_OK;
}

// Takes one queued event per call and returns false when there are no more. stage is the caller's
// cursor, 0 at the start of a pump and handed back unchanged: 0 is the soundtrack, 1 the player, 2
// and 3 the current slots. It stays on a source until its queue is empty.
bool CMovieWindow::TakeNextEvent(int& stage, std::vector<MovieEvent>& fired)
{
    fired.clear();
    GraphEvent e;
    // Every source is drained on every pump: an end of one source is never held back
    // behind another's.
    for (; stage < 4; ++stage) {
        switch (stage) {
        case 0:
            if (m_audio.Pipeline().TakeEvent(e)) {
                fired.push_back({0, e.code});
                return true;
            }
            break;
        case 1:
            if (m_player && m_player->TakeEvent(e)) {
                // The single player stands for both slots, so its end is reported for slot 1 and
                // then for slot 0.
                if (e.code == EC_COMPLETE)
                    fired.push_back({1, e.code});
                fired.push_back({0, e.code});
                return true;
            }
            break;
        default: {
            const LONG slot = stage - 2;
            std::lock_guard lock(m_movieLock);
            CVMR9Subgraph* s = Current(slot).source;
            if (!s || !s->Pipeline().TakeEvent(e))
                break;
            // At the end of its play span a source ends there; its other events wait.
            if (s->IsPlaySpanEnd()) {
                // Whatever event was taken, it is reported as the end. Moving stage on leaves the
                // source's remaining events queued for a later pump.
                fired.push_back({slot, EC_COMPLETE});
                ++stage;
            } else {
                fired.push_back({slot, e.code});
            }
            return true;
        }
        }
    }
    return false;
}
