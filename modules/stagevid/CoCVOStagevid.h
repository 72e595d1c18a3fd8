// The video control object: the COM-lite object around the playback engine, with its
// listener thread that turns pipeline events into the events of its sinks.
#pragma once

#include "modules/stagevid/MovieWindow.h"
#include "modules/stagevid/StagevidInterfaces.h"

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class CCoCVOStagevid final : public ICVOVideoplaybackControl,
                             public ICVODvdNavigator,
                             public IConnectionPointContainer,
                             public IConnectionPoint,
                             public ISupportErrorInfo,
                             public IMovieWindowOwner {
public:
    // The factory: creates an object and queries it for iid.
    static HRESULT CreateInstance(REFIID iid, void** ppv);

    // IUnknown
    HRESULT QueryInterface(REFIID iid, void** ppv) override;
    ULONG AddRef() override;
    ULONG Release() override;

    // ICVOVideoplaybackControl
    HRESULT AddRenderWindow(IRenderTarget* wnd, const RECT* rcImage, ULONG crMargins, ULONG lFlags) override;
    HRESULT RemoveRenderWindow(IRenderTarget* wnd) override;
    HRESULT Run(LONG Duration, BSTR DllPath, LONG lSubTrans) override;
    HRESULT Play(LONG nFG, LONG FadeDuration) override;
    HRESULT Stop(LONG nFG, LONG FadeDuration) override;
    HRESULT Pause(LONG nFG, LONG FadeDuration) override;
    HRESULT GetClipLength(LONG nFG, LONG* pVal) override;
    HRESULT GetVideoClipDimension(LONG nFG, LONG* width, LONG* height) override;
    HRESULT SetPlaySpan(LONG nFG, LONG lStart, LONG lFinish) override;
    HRESULT GetPlaybackState(LONG nFG, LONG* state) override;
    HRESULT GetPosition(LONG nFG, LONG* pVal) override;
    HRESULT PutPosition(LONG nFG, LONG newVal) override;
    HRESULT SetPicturePosition(LONG nFG, const RECT* rcPos) override;
    HRESULT GetImageAt(LONG nFG, LONG pos, BYTE** lpDib) override;
    HRESULT GetVolume(LONG nFG, LONG* pVal) override;
    HRESULT PutVolume(LONG nFG, LONG newVal, LONG nFadeDuration) override;
    HRESULT SetPictureOnVideo(LONG lTextureWidth, LONG lTextureHeight, const BYTE* picture, LONG size,
                              ULONG transparentColor, const RECT* rcPos, ULONG lFlags, ULONG lTime) override;
    HRESULT SetBitmap(LONG nMovie, LONG nFG, LONG lTextureWidth, LONG lTextureHeight, const BYTE* picture, LONG size,
                      BYTE byteAlpha, VARIANT_BOOL usetransparentColor, ULONG transparentColor,
                      const RECT* rcPos) override;
    HRESULT get_controlversion(BSTR* pVal) override;
    HRESULT get_fadeFinished(LONG* pVal) override;
    HRESULT GetMediaType(LONG nFG, LONG* pVal) override;
    HRESULT LoadAudioSource(BSTR media) override;
    HRESULT get_showForeground(LONG* pVal) override;
    HRESULT put_showForeground(LONG newVal) override;
    HRESULT PreLoadSource(LONG nFG, BSTR media) override;
    HRESULT RepaintVideo(void* hdc) override;
    HRESULT DisplayModeChanged() override;
    HRESULT ProcessWindowResize() override;
    HRESULT Close(LONG nFG) override;
    HRESULT NewSource() override;
    HRESULT DeleteStaticSource() override;

    // ICVODvdNavigator
    HRESULT PlayTitle(LONG nFG, LONG Title, LONG nAudioStream, LONG nSubpictureStream) override;
    HRESULT GetCurrentBookmark(BSTR* bookmark_file) override;
    HRESULT GoToBookmark(LONG nFG, BSTR bookmark_file) override;

    // IConnectionPointContainer / IConnectionPoint (the events' one point)
    HRESULT FindConnectionPoint(REFIID iid, IConnectionPoint** point) override;
    HRESULT GetConnectionInterface(IID* iid) override;
    HRESULT Advise(IUnknown* sink, DWORD* cookie) override;
    HRESULT Unadvise(DWORD cookie) override;

    // ISupportErrorInfo
    HRESULT InterfaceSupportsErrorInfo(REFIID iid) override;
    HRESULT GetErrorInfo(BSTR* source, BSTR* description) override;

    // Stops the running fade, waiting up to 10 s; E_FAIL without a movie window.
    HRESULT StopRunningFade();
    // The engine, for tests and benchmarks in this module (null when unbound).
    CMovieWindow* MovieWindow() const { return m_movie.get(); }

private:
    CCoCVOStagevid();
    ~CCoCVOStagevid();

    // IMovieWindowOwner
    void RequestPump() override;

    void FireEndOfClip(LONG nFG);
    void FireError();
    // False once the object's last reference has gone: no more events go to the sinks.
    bool StillWanted();

    void ListenerProc();
    void Pump();
    void DestroyMovieWindow();
    void SetErrorInfo(const wxString& description);
    template <class F>
    HRESULT WithMovie(F&& call);
    std::vector<ComPtr<_ICVOVideoplaybackControlEvents>> Sinks();

    ComRefCount m_refs;
    std::unique_ptr<CMovieWindow> m_movie;
    std::recursive_mutex m_objectLock;

    CComSinks<_ICVOVideoplaybackControlEvents> m_sinks{DIID__ICVOVideoplaybackControlEvents};
    CComErrorStore m_errors;

    struct ListenerState {
        std::mutex mutex;
        std::condition_variable wake;
        bool pending = false;
        bool quit = false;
        std::atomic<bool> releasedInPump{false}; // set on the listener thread
    };
    std::shared_ptr<ListenerState> m_listener = std::make_shared<ListenerState>();
    std::thread m_listenerThread;
};

// Shows a module message box through the host's presenter (stderr without one).
int StagevidMessageBox(const wxString& text, const wxString& caption, unsigned type);
void StagevidSetPresenter(StagevidMessagePresenter presenter);
