// Interfaces of the video control module (libstagevid.so). The main program creates the
// video control object by its ProgID through COM-lite and talks to it only through
// these declarations; pictures leave the module as task-allocator blocks, texts as BSTR.
#pragma once

#include "platform/ComLite.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

struct RECT {
    LONG left = 0;
    LONG top = 0;
    LONG right = 0;
    LONG bottom = 0;
};

inline constexpr char kStagevidProgId[] = "Stagevid.CoCVOStagevid.2";
inline constexpr char kStagevidVersionIndependentProgId[] = "Stagevid.CoCVOStagevid";
inline constexpr char kStagevidFactoryName[] = "StagevidCreateInstance";
inline constexpr CLSID CLSID_CoCVOStagevid = MakeGuid("{E7F6FAD2-90EF-41ba-8575-DDEA7D692F16}");
inline constexpr GUID LIBID_STAGEVIDLib = MakeGuid("{9218DF76-11F4-428C-AD1A-592A3FC93AF6}");
inline constexpr IID IID_ICVOVideoplaybackControl = MakeGuid("{AB8D97E8-FFC6-46A7-831D-4A34441DA72A}");
inline constexpr IID IID_ICVODvdNavigator = MakeGuid("{41866A95-34E6-4016-BE79-4D913999AE4D}");
inline constexpr IID DIID__ICVOVideoplaybackControlEvents = MakeGuid("{37A3F252-2E92-4EA4-B8D2-8614CFAB03C6}");

// One picture: 8-bit RGBA rows, top row first. Its own pixels have a stride of
// width * 4; a decoded frame may instead show the decoder's memory in place (mapped,
// stride), kept alive by mapping, with pixels empty. Read rows through Row().
struct CVideoFrame {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;
    // Every alpha is 255, so the mixer may copy instead of blend.
    bool opaque = false;
    // Decoded frames count up from 1 per source; 0 for pictures that are not a stream's.
    uint64_t sequence = 0;
    // The source's flush generation when the frame was decoded: a seek, stop or new file
    // starts a new one, and frames of an older one belong to the old position.
    uint64_t generation = 0;
    const uint8_t* mapped = nullptr;
    size_t stride = 0;
    std::shared_ptr<const void> mapping;

    const uint8_t* Row(int y) const
    {
        return mapped ? mapped + size_t(y) * stride : pixels.data() + size_t(y) * size_t(width) * 4;
    }
    bool HasPixels() const
    {
        return width > 0 && height > 0 && (mapped || pixels.size() >= size_t(width) * size_t(height) * 4);
    }
};

// The window a video control object draws into. Output windows implement it; the object
// keeps a plain pointer from AddRenderWindow to RemoveRenderWindow (or its last Release),
// so the window must outlive that span. Methods are called on the object's mixer thread.
class IRenderTarget {
public:
    // The picture size in pixels (the window's client size).
    virtual void GetRenderSize(LONG* width, LONG* height) = 0;
    // The lock the mixer holds while it hands over a frame (the output's drawing lock);
    // null when the window has none. Pictures are composed before it is taken.
    virtual std::mutex* GetDrawingLock() = 0;
    // A finished picture; the window keeps the reference until it is replaced.
    virtual void PresentFrame(std::shared_ptr<const CVideoFrame> frame) = 0;

protected:
    ~IRenderTarget() = default;
};

// The video control interface. nFG is the render slot (0 or 1) of the current movie;
// times are milliseconds; volumes hundredths of a decibel, -10000 (silence) to 0.
struct ICVOVideoplaybackControl : IUnknown {
    static constexpr IID kIID = IID_ICVOVideoplaybackControl;
    virtual HRESULT AddRenderWindow(IRenderTarget* wnd, const RECT* rcImage, ULONG crMargins, ULONG lFlags) = 0;
    virtual HRESULT RemoveRenderWindow(IRenderTarget* wnd) = 0;
    virtual HRESULT Run(LONG Duration, BSTR DllPath, LONG lSubTrans) = 0;
    virtual HRESULT Play(LONG nFG, LONG FadeDuration) = 0;
    virtual HRESULT Stop(LONG nFG, LONG FadeDuration) = 0;
    virtual HRESULT Pause(LONG nFG, LONG FadeDuration) = 0;
    virtual HRESULT GetClipLength(LONG nFG, LONG* pVal) = 0;
    virtual HRESULT GetVideoClipDimension(LONG nFG, LONG* width, LONG* height) = 0;
    virtual HRESULT SetPlaySpan(LONG nFG, LONG lStart, LONG lFinish) = 0;
    virtual HRESULT GetPlaybackState(LONG nFG, LONG* state) = 0;
    virtual HRESULT GetPosition(LONG nFG, LONG* pVal) = 0;
    virtual HRESULT PutPosition(LONG nFG, LONG newVal) = 0;
    virtual HRESULT SetPicturePosition(LONG nFG, const RECT* rcPos) = 0;
    virtual HRESULT GetImageAt(LONG nFG, LONG pos, BYTE** lpDib) = 0;
    virtual HRESULT GetVolume(LONG nFG, LONG* pVal) = 0;
    virtual HRESULT PutVolume(LONG nFG, LONG newVal, LONG nFadeDuration) = 0;
    virtual HRESULT SetPictureOnVideo(LONG lTextureWidth, LONG lTextureHeight, const BYTE* picture, LONG size,
                                      ULONG transparentColor, const RECT* rcPos, ULONG lFlags, ULONG lTime) = 0;
    virtual HRESULT SetBitmap(LONG nMovie, LONG nFG, LONG lTextureWidth, LONG lTextureHeight, const BYTE* picture,
                              LONG size, BYTE byteAlpha, VARIANT_BOOL usetransparentColor, ULONG transparentColor,
                              const RECT* rcPos) = 0;
    virtual HRESULT get_controlversion(BSTR* pVal) = 0;
    virtual HRESULT get_fadeFinished(LONG* pVal) = 0;
    virtual HRESULT GetMediaType(LONG nFG, LONG* pVal) = 0;
    virtual HRESULT LoadAudioSource(BSTR media) = 0;
    virtual HRESULT get_showForeground(LONG* pVal) = 0;
    virtual HRESULT put_showForeground(LONG newVal) = 0;
    virtual HRESULT PreLoadSource(LONG nFG, BSTR media) = 0;
    // hdc is not used on this platform: the mixer repaints through the render target.
    virtual HRESULT RepaintVideo(void* hdc) = 0;
    virtual HRESULT DisplayModeChanged() = 0;
    virtual HRESULT ProcessWindowResize() = 0;
    virtual HRESULT Close(LONG nFG) = 0;
    virtual HRESULT NewSource() = 0;
    virtual HRESULT DeleteStaticSource() = 0;

protected:
    ~ICVOVideoplaybackControl() = default;
};

struct ICVODvdNavigator : IUnknown {
    static constexpr IID kIID = IID_ICVODvdNavigator;
    virtual HRESULT PlayTitle(LONG nFG, LONG Title, LONG nAudioStream, LONG nSubpictureStream) = 0;
    virtual HRESULT GetCurrentBookmark(BSTR* bookmark_file) = 0;
    virtual HRESULT GoToBookmark(LONG nFG, BSTR bookmark_file) = 0;

protected:
    ~ICVODvdNavigator() = default;
};

// The event sink the host connects through the object's connection point. Only
// OnEndOfClip (VARIANT_FALSE, 1, nFG) and OnError (-1) are fired. Events arrive on the
// object's listener thread; a sink may call the object and post messages from there.
struct _ICVOVideoplaybackControlEvents : IUnknown {
    static constexpr IID kIID = DIID__ICVOVideoplaybackControlEvents;
    virtual HRESULT OnStart(BSTR mediaName) = 0;
    virtual HRESULT OnStop(BSTR mediaName) = 0;
    virtual HRESULT OnPause(BSTR mediaName) = 0;
    virtual HRESULT OnEndOfClip(VARIANT_BOOL flag, LONG nMovie, LONG nFG) = 0;
    virtual HRESULT OnError(LONG errCode) = 0;
    virtual HRESULT OnNextClip(BSTR mediaName) = 0;
    virtual HRESULT OnCyclePlay(BSTR mediaName) = 0;

protected:
    ~_ICVOVideoplaybackControlEvents() = default;
};

// Functions the module exports (C linkage, looked up with dlsym).
extern "C" {
// The factory named in the registration file.
typedef HRESULT (*StagevidCreateInstanceFn)(const IID* iid, void** ppv);
// Writes the module's ProgIDs into the registration file (S_OK) / removes them.
typedef HRESULT (*StagevidRegisterServerFn)();
typedef HRESULT (*StagevidUnregisterServerFn)();
// The host shows the module's message boxes ("File %s was not found"): text, caption and
// the box flags; without a presenter the module writes the text to stderr.
typedef int (*StagevidMessagePresenter)(const char16_t* text, const char16_t* caption, unsigned type);
typedef void (*StagevidSetMessagePresenterFn)(StagevidMessagePresenter presenter);
}
inline constexpr char kStagevidRegisterName[] = "StagevidRegisterServer";
inline constexpr char kStagevidUnregisterName[] = "StagevidUnregisterServer";
inline constexpr char kStagevidSetPresenterName[] = "StagevidSetMessagePresenter";
