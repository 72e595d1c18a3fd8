// The DVD preview object: one engine, a listener thread that drains the engine's events
// and hands them to the host, and the IDiscviewHelper members over the engine.
#pragma once

#include "modules/discview/DiscviewInterfaces.h"
#include "modules/discview/Player.h"

#include <condition_variable>
#include <future>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

int DiscviewMessageBox(const wxString& text, const wxString& caption, unsigned type);
void DiscviewSetPresenter(DiscviewMessagePresenter presenter);

// Lives on the heap and is counted: CreateInstance makes it and the last Release deletes it, which
// is why the constructor and destructor are private. Each base brings its own IUnknown, and the
// single set of overrides below serves them all.
class CDiscviewHelper final : public IDiscviewHelper,
                              public IConnectionPointContainer,
                              public IConnectionPoint,
                              public ISupportErrorInfo {
public:
    static HRESULT CreateInstance(REFIID iid, void** ppv);
    // How long a release waits for a busy listener thread.
    static constexpr auto kListenerWait = std::chrono::seconds(10);

    // IUnknown
    HRESULT QueryInterface(REFIID iid, void** ppv) override;
    ULONG AddRef() override;
    // The object may be gone when this returns, and the final call can block for up to
    // kListenerWait while the destructor waits for the listener.
    ULONG Release() override;

    // IDiscviewHelper
    HRESULT Init(IRenderTarget* target, IDiscviewNotify* notify) override;
    HRESULT Play() override;
    HRESULT Pause(LONG bRedraw) override;
    HRESULT get_volume(LONG* pVal) override;
    HRESULT put_volume(LONG newVal) override;
    HRESULT RenderDVD(BSTR volumePathName) override;
    HRESULT DVDActivateAtPosition(LONG x, LONG y) override;
    HRESULT DVDSelectAtPosition(LONG x, LONG y) override;
    HRESULT SetMute(LONG bMute) override;
    // The count, domain and current-stream getters answer S_OK with a fallback when the player has
    // nothing to report. GetAudioStreamLCID, GetCurrentUOPS and GetTotalTitleTime return an error
    // instead.
    HRESULT GetTitlesCount(LONG* pVal) override;
    HRESULT GetChaptersCount(LONG title, LONG* pVal) override;
    HRESULT get_timecode(ULONG* pVal) override;
    HRESULT get_curr_title(LONG* pVal) override;
    HRESULT get_curr_chapter(LONG* pVal) override;
    HRESULT get_curr_state(LONG* pVal) override;
    HRESULT PlayTitle(LONG titleId) override;
    HRESULT PlayChapterInTitle(LONG titleId, LONG chapterId) override;
    HRESULT GetCurrentBookmark(BSTR* bookmark_file) override;
    HRESULT GoToBookmark(BSTR bookmark_file) override;
    HRESULT get_diskid(uint64_t* pVal) override;
    HRESULT get_curr_domain(ULONG* pVal) override;
    HRESULT GetAudioStreamsNumber(ULONG* nStreams) override;
    HRESULT GetCurrentAudioStreamId(ULONG* iStream) override;
    HRESULT SelectAudioStream(ULONG iStream) override;
    HRESULT GetAudioStreamLCID(ULONG iStream, ULONG* lang) override;
    HRESULT GetCurrentUOPS(ULONG* uops) override;
    HRESULT GetTotalTitleTime(ULONG* totalTime) override;
    HRESULT PlayInTime(ULONG pos) override;
    HRESULT RewindForward(LONG xSpeed) override;
    HRESULT RewindBackward(LONG xSpeed) override;
    HRESULT ShowMenu(ULONG id) override;
    HRESULT ResumeMenu() override;
    HRESULT GetStartChapterTimeInCurrentTitle(ULONG chapterId, ULONG* pVal) override;
    HRESULT GetCurrentSubpictureStreamId(ULONG* iStream) override;
    HRESULT SelectSubpictureStream(ULONG iStream) override;
    HRESULT GetTitleAttributes(ULONG iTitle, DVD_MenuAttributes* pMenu, DVD_TitleAttributes* pTitle) override;
    HRESULT CloseDVDVolume() override;

    // IConnectionPointContainer / IConnectionPoint: the events' point, never fired.
    HRESULT FindConnectionPoint(REFIID iid, IConnectionPoint** point) override;
    HRESULT GetConnectionInterface(IID* iid) override;
    HRESULT Advise(IUnknown* sink, DWORD* cookie) override;
    HRESULT Unadvise(DWORD cookie) override;

    // ISupportErrorInfo
    HRESULT InterfaceSupportsErrorInfo(REFIID iid) override;
    HRESULT GetErrorInfo(BSTR* source, BSTR* description) override;

private:
    // Kept apart from the helper and held through a shared pointer, because a detached listener
    // thread still locks the mutex and reads the flags after the helper is gone. The mutex guards
    // both flags.
    struct Listener {
        std::mutex mutex;
        std::condition_variable wake;
        // A flag and not a count: one wakeup stands for however many events are queued.
        bool pending = false;
        // Set once and not cleared again, so a stopped listener can't be restarted.
        bool quit = false;
    };

    CDiscviewHelper();
    ~CDiscviewHelper();
    // Ends event delivery for good; called from the destructor before the player is closed.
    void StopListener();
    void SetErrorInfo(const wxString& description);

    ComRefCount m_refs;
    // Shared with the listener thread, so the engine stays valid for a handler that outlasts the
    // helper.
    std::shared_ptr<CPlayer> m_player = std::make_shared<CPlayer>();
    std::shared_ptr<Listener> m_listener = std::make_shared<Listener>();
    // Started in the constructor's body, when all the members exist. It must be joined or detached
    // before it is destroyed.
    std::thread m_listenerThread;
    // Becomes ready when the listener loop has ended, which gives StopListener a wait with a time
    // limit.
    std::future<void> m_listenerDone;
    bool m_hover = false;

    CComSinks<IUnknown> m_sinks{DIID__IDiscviewHelperEvents};
    // Filled through SetErrorInfo, which only GetCurrentBookmark calls, when memory runs out.
    // Other failing members leave just their HRESULT.
    CComErrorStore m_errors;
};
