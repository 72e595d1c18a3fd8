// Interfaces of the DVD preview component (libdiscview.so). The DVD selector creates the
// component by its ProgID through COM-lite and talks to it only through these
// declarations. The host hands Init a render target for the picture and a notifier that
// receives every DVD event (code and first parameter) on the component's listener
// thread, in the order the disc produced them; the host posts them on to its own thread.
#pragma once

#include "modules/stagevid/StagevidInterfaces.h"

#include <cstdint>

inline constexpr char kDiscviewProgId[] = "Discview.DiscviewHelper.1";
inline constexpr char kDiscviewVersionIndependentProgId[] = "Discview.DiscviewHelper";
inline constexpr char kDiscviewFactoryName[] = "DiscviewCreateInstance";
inline constexpr CLSID CLSID_DiscviewHelper = MakeGuid("{17C57D8E-3630-4635-8900-B93D59616BDA}");
inline constexpr GUID LIBID_DiscviewLib = MakeGuid("{9EAA5A54-449D-4DC3-937E-8B9467B0739A}");
inline constexpr IID IID_IDiscviewHelper = MakeGuid("{D337DC86-2F83-4130-BCF0-DF0246B5E2F7}");
inline constexpr IID DIID__IDiscviewHelperEvents = MakeGuid("{687F3129-A612-487D-BA4C-FB38CF7C494E}");
inline constexpr GUID APPID_Discview = MakeGuid("{612C864E-1CF1-4AAE-8360-842EF1EDFDE8}");
inline constexpr IID IID_IDiscviewNotify = MakeGuid("{5B0D3C41-7A2E-4E0B-9D61-2C8E4F1A6B77}");

using LCID = uint32_t;
using BOOL = int32_t;

// DVD event codes the component reports.
enum : LONG {
    EC_DVD_DOMAIN_CHANGE = 257,
    EC_DVD_TITLE_CHANGE = 258,
    EC_DVD_CHAPTER_START = 259,
    EC_DVD_VALID_UOPS_CHANGE = 264,
    EC_DVD_STILL_ON = 265,
    EC_DVD_STILL_OFF = 266,
    EC_DVD_ERROR = 268,
    EC_DVD_WARNING = 269,
    EC_DVD_NO_FP_PGC = 271,
    EC_DVD_PLAYBACK_STOPPED = 274,
    EC_DVD_DISC_EJECTED = 280,
    EC_DVD_CURRENT_HMSF_TIME = 282,
};

// Domains: first play, video manager menu, title set menu, title, stopped.
enum : LONG { kDomainFirstPlay = 1, kDomainVideoManagerMenu = 2, kDomainTitleSetMenu = 3,
              kDomainTitle = 4, kDomainStop = 5 };

// Error codes of EC_DVD_ERROR the component raises itself.
enum : LONG { DVD_ERROR_Unexpected = 1, DVD_ERROR_CopyProtectFail = 2 };

// Prohibited user operations: a set bit forbids the operation.
enum : ULONG {
    UOP_FLAG_Play_Title_Or_AtTime = 0x1,
    UOP_FLAG_Play_Chapter = 0x2,
    UOP_FLAG_Play_Title = 0x4,
    UOP_FLAG_Stop = 0x8,
    UOP_FLAG_ReturnFromSubMenu = 0x10,
    UOP_FLAG_Play_Chapter_Or_AtTime = 0x20,
    UOP_FLAG_PlayPrev_Or_Replay_Chapter = 0x40,
    UOP_FLAG_PlayNext_Chapter = 0x80,
    UOP_FLAG_Play_Forwards = 0x100,
    UOP_FLAG_Play_Backwards = 0x200,
    UOP_FLAG_ShowMenu_Title = 0x400,
    UOP_FLAG_ShowMenu_Root = 0x800,
    UOP_FLAG_ShowMenu_SubPic = 0x1000,
    UOP_FLAG_ShowMenu_Audio = 0x2000,
    UOP_FLAG_ShowMenu_Angle = 0x4000,
    UOP_FLAG_ShowMenu_Chapter = 0x8000,
    UOP_FLAG_Resume = 0x10000,
    UOP_FLAG_Select_Or_Activate_Button = 0x20000,
    UOP_FLAG_Still_Off = 0x40000,
    UOP_FLAG_Pause_On = 0x80000,
    UOP_FLAG_Select_Audio_Stream = 0x100000,
    UOP_FLAG_Select_SubPic_Stream = 0x200000,
    UOP_FLAG_Select_Angle = 0x400000,
    UOP_FLAG_Select_Karaoke_Audio_Presentation_Mode = 0x800000,
    UOP_FLAG_Select_Video_Mode_Preference = 0x1000000,
};

// Subpicture types and extensions as the title attributes report them.
enum : LONG { DVD_SPType_NotSpecified = 0, DVD_SPType_Language = 1, DVD_SPType_Other = 2 };

struct DVD_AudioAttributes {
    LONG AudioFormat = 0; // 0 AC-3, 1 MPEG-1, 2 MPEG-2, 3 LPCM, 4 DTS, 5 SDDS
    LCID Language = 0;
    LONG LanguageExtension = 0;
    DWORD dwFrequency = 0;
    BYTE bNumberOfChannels = 0;
};

struct DVD_SubpictureAttributes {
    LONG Type = DVD_SPType_NotSpecified;
    LCID Language = 0;
    LONG LanguageExtension = 0;
};

struct DVD_TitleAttributes {
    ULONG ulNumberOfAudioStreams = 0;
    DVD_AudioAttributes AudioAttributes[8];
    ULONG ulNumberOfSubpictureStreams = 0;
    DVD_SubpictureAttributes SubpictureAttributes[32];
};

struct DVD_MenuAttributes {
    BOOL fAudioPresent = 0;
    DVD_AudioAttributes AudioAttributes;
    BOOL fSubpicPresent = 0;
    DVD_SubpictureAttributes SubpictureAttributes;
};

// What the host gives Init: it receives each DVD event on the component's listener
// thread and must not block there (the selector queues a wx event).
struct IDiscviewNotify : IUnknown {
    static constexpr IID kIID = IID_IDiscviewNotify;
    virtual void OnDvdNotify(LONG param1, LONG eventCode) = 0;

protected:
    ~IDiscviewNotify() = default;
};

// Members in dispatch-id order (1 to 36). Out values are the last argument.
struct IDiscviewHelper : IUnknown {
    static constexpr IID kIID = IID_IDiscviewHelper;
    virtual HRESULT Init(IRenderTarget* target, IDiscviewNotify* notify) = 0;             // 1
    virtual HRESULT Play() = 0;                                                            // 2
    virtual HRESULT Pause(LONG bRedraw) = 0;                                               // 3
    virtual HRESULT get_volume(LONG* pVal) = 0;                                            // 4
    virtual HRESULT put_volume(LONG newVal) = 0;                                           // 4
    virtual HRESULT RenderDVD(BSTR volumePathName) = 0;                                    // 5
    virtual HRESULT DVDActivateAtPosition(LONG x, LONG y) = 0;                             // 6
    virtual HRESULT DVDSelectAtPosition(LONG x, LONG y) = 0;                               // 7
    virtual HRESULT SetMute(LONG bMute) = 0;                                               // 8
    virtual HRESULT GetTitlesCount(LONG* pVal) = 0;                                        // 9
    virtual HRESULT GetChaptersCount(LONG title, LONG* pVal) = 0;                          // 10
    virtual HRESULT get_timecode(ULONG* pVal) = 0;                                         // 11
    virtual HRESULT get_curr_title(LONG* pVal) = 0;                                        // 12
    virtual HRESULT get_curr_chapter(LONG* pVal) = 0;                                      // 13
    virtual HRESULT get_curr_state(LONG* pVal) = 0;                                        // 14
    virtual HRESULT PlayTitle(LONG titleId) = 0;                                           // 15
    virtual HRESULT PlayChapterInTitle(LONG titleId, LONG chapterId) = 0;                  // 16
    virtual HRESULT GetCurrentBookmark(BSTR* bookmark_file) = 0;                           // 17
    virtual HRESULT GoToBookmark(BSTR bookmark_file) = 0;                                  // 18
    virtual HRESULT get_diskid(uint64_t* pVal) = 0;                                        // 19
    virtual HRESULT get_curr_domain(ULONG* pVal) = 0;                                      // 20
    virtual HRESULT GetAudioStreamsNumber(ULONG* nStreams) = 0;                            // 21
    virtual HRESULT GetCurrentAudioStreamId(ULONG* iStream) = 0;                           // 22
    virtual HRESULT SelectAudioStream(ULONG iStream) = 0;                                  // 23
    virtual HRESULT GetAudioStreamLCID(ULONG iStream, ULONG* lang) = 0;                    // 24
    virtual HRESULT GetCurrentUOPS(ULONG* uops) = 0;                                       // 25
    virtual HRESULT GetTotalTitleTime(ULONG* totalTime) = 0;                               // 26
    virtual HRESULT PlayInTime(ULONG pos) = 0;                                             // 27
    virtual HRESULT RewindForward(LONG xSpeed) = 0;                                        // 28
    virtual HRESULT RewindBackward(LONG xSpeed) = 0;                                       // 29
    virtual HRESULT ShowMenu(ULONG id) = 0;                                                // 30
    virtual HRESULT ResumeMenu() = 0;                                                      // 31
    virtual HRESULT GetStartChapterTimeInCurrentTitle(ULONG chapterId, ULONG* pVal) = 0;   // 32
    virtual HRESULT GetCurrentSubpictureStreamId(ULONG* iStream) = 0;                      // 33
    virtual HRESULT SelectSubpictureStream(ULONG iStream) = 0;                             // 34
    virtual HRESULT GetTitleAttributes(ULONG iTitle, DVD_MenuAttributes* pMenu, DVD_TitleAttributes* pTitle) = 0; // 35
    virtual HRESULT CloseDVDVolume() = 0;                                                  // 36

protected:
    ~IDiscviewHelper() = default;
};

// Declared and offered through a connection point, never fired: events reach the host
// through IDiscviewNotify.
struct _IDiscviewHelperEvents : IUnknown {
    static constexpr IID kIID = DIID__IDiscviewHelperEvents;
    virtual HRESULT OnDVDEvent(LONG lParam1, LONG lEvent) = 0;

protected:
    ~_IDiscviewHelperEvents() = default;
};

extern "C" {
typedef HRESULT (*DiscviewCreateInstanceFn)(const IID* iid, void** ppv);
typedef HRESULT (*DiscviewRegisterServerFn)();
typedef HRESULT (*DiscviewUnregisterServerFn)();
typedef HRESULT (*DiscviewCanUnloadNowFn)();
// The host shows the component's messages ("DVD decoder is not installed"): text,
// caption and box flags; without a presenter they go to stderr.
typedef int (*DiscviewMessagePresenter)(const char16_t* text, const char16_t* caption, unsigned type);
typedef void (*DiscviewSetMessagePresenterFn)(DiscviewMessagePresenter presenter);
}
inline constexpr char kDiscviewRegisterName[] = "DiscviewRegisterServer";
inline constexpr char kDiscviewUnregisterName[] = "DiscviewUnregisterServer";
inline constexpr char kDiscviewCanUnloadName[] = "DiscviewCanUnloadNow";
inline constexpr char kDiscviewSetPresenterName[] = "DiscviewSetMessagePresenter";
