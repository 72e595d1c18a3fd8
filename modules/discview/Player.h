// The playback engine of the DVD preview component. libdvdnav reads the disc (a device
// node or a VIDEO_TS folder) and runs its navigation; the blocks it hands out go through
// a GStreamer pipeline (programme-stream demuxer, decoders, subpicture overlay) into the
// host's render target. The reader also turns what the navigator does into DVD events
// (domain, title, chapter, prohibited operations, stills, time), which the listener
// thread hands to the host in order. Every repositioning starts the pipeline again at
// the new place, so timestamps never jump inside one pipeline. libdvdnav cannot switch
// its own audio and subpicture streams: the choice is made at the demuxer.
#pragma once

#include "modules/discview/DiscviewInterfaces.h"
#include "modules/stagevid/MediaPipeline.h"
#include "modules/stagevid/dvdreader/DvdBookmark.h"
#include "modules/stagevid/dvdreader/DvdReader.h"

#include <wx/string.h>

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

typedef struct dvdnav_s dvdnav_t;

// Shows a message of the component through the host's presenter (stderr without one).
int DiscviewMessageBox(const wxString& text, const wxString& caption, unsigned type);

// The GStreamer elements a disc needs, with alternatives; the first missing one's name,
// or empty when all are there.
wxString FindMissingDvdElement();

// ISO 639 language code of a disc (two letters packed high byte first) as a Windows
// language id; 0 for a code without one.
LCID DvdLanguageCodeToLcid(uint16_t code);

// Packed time code (hours in the lowest byte, then minutes, seconds, frames at 25 a
// second) of a position in milliseconds, and back.
uint32_t MsToHmsf(uint64_t ms);
uint64_t HmsfToMs(uint32_t packed);

// A DVD user-operation record of the disc as the prohibited-operation mask.
template <class UserOps>
ULONG UopMaskFromUserOps(const UserOps& u)
{
    ULONG mask = 0;
    const unsigned bits[] = {u.title_or_time_play, u.chapter_search_or_play, u.title_play, u.stop, u.go_up,
                             u.time_or_chapter_search, u.prev_or_top_pg_search, u.next_pg_search, u.forward_scan,
                             u.backward_scan, u.title_menu_call, u.root_menu_call, u.subpic_menu_call,
                             u.audio_menu_call, u.angle_menu_call, u.chapter_menu_call, u.resume,
                             u.button_select_or_activate, u.still_off, u.pause_on, u.audio_stream_change,
                             u.subpic_stream_change, u.angle_change, u.karaoke_audio_pres_mode_change,
                             u.video_pres_mode_change};
    for (size_t i = 0; i < std::size(bits); ++i)
        if (bits[i])
            mask |= 1u << i;
    return mask;
}

class CPlayer {
public:
    CPlayer();
    ~CPlayer();
    CPlayer(const CPlayer&) = delete;
    CPlayer& operator=(const CPlayer&) = delete;

    // The host's window: pictures go to target; events to notify (on the listener
    // thread). Either may be null.
    void SetVideoWindow(IRenderTarget* target);
    // Where events are handed once drained (the host's notifier); null drops them.
    void SetEventSink(std::function<void(LONG param1, LONG code)> sink);
    // Called whenever events wait to be drained (the listener thread's wake-up); null
    // when the listener is gone.
    bool SetNotifyWindow(std::function<void()> wake);
    // Drains the waiting events: the engine's own reaction first, then the host. 1 when
    // an event waits for its part of the disc to be shown (ask again shortly).
    LONG HandleGraphEvents();

    void RenderDvd(const wxString& path);
    HRESULT Play();
    HRESULT Pause(bool alsoNavigator);
    HRESULT Stop();
    void Close();
    void EnsureRunning();
    HRESULT SetRate(double rate);
    void ResetRate();
    HRESULT PlayForwards(uint32_t speed);
    HRESULT PlayBackwards(uint32_t speed);
    HRESULT ShowRootMenu() { return ShowMenu(3); }
    HRESULT ShowTitleMenu() { return ShowMenu(2); }
    HRESULT ShowChapterMenu() { return ShowMenu(7); }
    HRESULT ShowAudioMenu() { return ShowMenu(5); }
    // Any menu of the disc by its navigator id (2 title, 3 root, 4 subpicture, 5 audio,
    // 7 chapter).
    HRESULT ShowMenu(int menu);
    HRESULT Resume();
    uint32_t GetCurrentTimeCode();
    HRESULT GetStartChapterTime(ULONG chapter, ULONG* ms);
    // A new bookmark file; S_OK with an empty path without a disc.
    HRESULT SaveBookmark(wxString& path);
    bool RestoreBookmark(const wxString& path);

    // Navigation of the open disc; E_FAIL without one.
    bool HasDisc() const;
    // The disc plays a title (not first play, a menu or the stop).
    bool InTitle() const;
    HRESULT PlayTitle(LONG title);
    HRESULT PlayChapterInTitle(LONG title, LONG chapter);
    HRESULT PlayAtTime(uint32_t packedTime);
    // Positions are those of the pictures handed to the host.
    HRESULT SelectAtPosition(LONG x, LONG y);
    HRESULT ActivateAtPosition(LONG x, LONG y);
    HRESULT SelectAudioStream(ULONG stream);
    HRESULT SetSubpicture(bool on, ULONG stream);

    // Questions about the open disc; false (or 0) without one.
    bool GetTitlesCount(LONG& count);
    bool GetChaptersCount(LONG title, LONG& count);
    bool GetCurrentDomain(ULONG& domain);
    bool GetCurrentAudio(ULONG& streams, ULONG& current);
    bool GetAudioLanguage(ULONG stream, ULONG& lcid);
    bool GetCurrentUops(ULONG& uops);
    bool GetTotalTitleTime(ULONG& packed);
    bool GetCurrentSubpicture(ULONG& streams, ULONG& current, bool& enabled);
    HRESULT GetTitleAttributes(ULONG title, DVD_MenuAttributes* menu, DVD_TitleAttributes* attributes);
    HRESULT SetMute(bool mute);

    LONG State() const { return m_state; }
    ULONG Title() const { return m_title; }
    ULONG Chapter() const { return m_chapter; }
    double Rate() const { return m_rate; }
    LONG Volume() const { return m_volume; }
    // Pictures handed to the render target since the disc was opened (for tests).
    uint64_t FramesPresented() const { return m_framesPresented; }

private:
    struct Event {
        LONG code;
        LONG param1;
        int64_t due; // disc time (90 kHz) at which it is shown; -1 at once
    };
    HRESULT BuildDvdGraph(const wxString& path);
    void FreeInterfaces();
    void CloseLocked();
    // Either scan direction at the speed given (SetRate bounds it, the scans do not),
    // without sound. Forwards (and slower than normal) the pipeline plays every picture
    // at that speed; backwards the reading steps back from key frame to key frame and
    // the pipeline shows them in that order (ReadBackwards), as a stream read from the
    // disc only plays forwards.
    HRESULT Scan(double rate);
    // The speed a pipeline started now plays at: the scan's in a title, else normal
    // (navLock held).
    double PipelineRateLocked() const;
    // Stops the pipeline, runs move on the navigator, starts the pipeline again; E_FAIL
    // without a disc.
    template <class Move>
    HRESULT Reposition(Move move);
    HRESULT StartPipeline();
    void StopPipeline();
    void OnDvdEvent(LONG code, LONG param1);
    void PostEvent(LONG code, LONG param1, int64_t due = -1);
    int64_t DueNow() const; // navLock held
    // The pipeline's reader: next blocks of the disc (on a streaming thread).
    bool ReadBlocks(std::vector<uint8_t>& data);
    // The reader while scanning backwards: the key frame of the unit the navigator stands
    // at, stamped on the scan's own clock, then back to the unit before.
    bool ReadBackwards(std::vector<uint8_t>& data);
    // Reads the first picture of the unit whose navigation packet was just read (navLock
    // held); empty when the unit shows none or is encrypted (which is noted).
    std::vector<uint8_t> ReadKeyFrame(uint32_t blocks);
    // Holds the backwards reading while it is too far ahead of the picture (navLock held,
    // released while waiting); false while it still is.
    bool ThrottleBackwards(std::unique_lock<std::mutex>& nl, int64_t due);
    // Whether the disc is still there (checked at most twice a second, navLock held).
    bool DiscPresent();
    // A read of the disc failed: the disc went, or it cannot be read; told to the host
    // (navLock released).
    void ReportReadFailure(std::unique_lock<std::mutex>& nl);
    void CheckPosition(); // navLock held
    // Position, presence, time events and scanning at a navigation packet (navLock
    // held); false when the disc has gone.
    bool AfterNavPacket(std::unique_lock<std::mutex>& nl);
    LONG DomainLocked() const;
    bool WantPad(const std::string& name) const;
    bool IsSubpicturePad(const std::string& name) const;
    void SendClut(GstPad* pad);
    void SendHighlight();
    bool Scrambled(const uint8_t* block) const;
    // Waits while the reading is too far ahead of the picture (navLock held, released
    // while waiting); false when reading is to stop.
    bool Throttle(std::unique_lock<std::mutex>& nl, int64_t time);
    // Reads a title's chapter start times into the table unless they are there (under
    // the navigator's lock).
    void ReadChapterTimesLocked(int32_t title);
    // The disc time (90 kHz) of the picture shown; -1 when unknown. The pipeline runs
    // on the clock from its first picture on, so the time played since the pipeline
    // started is the running time counted here.
    int64_t ShownTime();
    // Where the picture shown stands on the clock that events are due by: the disc's
    // time, or the scan's own clock while scanning backwards; -1 when unknown.
    int64_t ShownDueTime();
    // The title time shown now, to come back to after another stream is chosen; -1
    // outside a title.
    int64_t StreamChangePlace();
    // Back to that place (nothing outside a title); false when the disc refuses.
    bool ReturnToPlace(int64_t place);
    int64_t PlayedLocked() const;
    void RunPipeline();
    void PausePipeline();
    // Reads up to the first navigation packet of the new place (navLock held).
    bool EnterCells();

    std::recursive_mutex m_lock;
    mutable std::mutex m_navLock;
    dvdnav_t* m_nav = nullptr;
    wxString m_source;
    std::unique_ptr<CMediaPipeline> m_pipeline;
    std::atomic<bool> m_stopReading{false};
    IRenderTarget* m_target = nullptr;
    std::mutex m_targetLock;

    std::atomic<LONG> m_state{0};
    std::atomic<double> m_rate{1.0};
    // The speed of the running pipeline; the reading stops at the end of a title
    // played faster until the pipeline starts again at normal speed.
    std::atomic<double> m_pipelineRate{1.0};
    bool m_bStill = false;
    std::atomic<ULONG> m_chapter{0};
    std::atomic<ULONG> m_title{0};
    LONG m_volume = 0;
    bool m_muted = false;
    // Each title's chapter start times, read from the disc's tables when the reading
    // first reaches the title (or when asked first); kept until the disc closes.
    std::mutex m_chapterLock;
    std::map<int32_t, std::vector<ULONG>> m_chapterTimes;
    std::atomic<uint64_t> m_framesPresented{0};
    std::atomic<LONG> m_frameWidth{0}; // width of the pictures handed to the host

    // Stream choice made at the demuxer.
    ULONG m_audioStream = 0;
    bool m_subpictureOn = true;
    ULONG m_subpictureStream = 0;

    // What the reader last reported (navLock).
    LONG m_lastDomain = kDomainFirstPlay;
    int32_t m_lastTitle = -1;
    int32_t m_lastPart = -1;
    ULONG m_lastUops = 0;
    int64_t m_lastSecond = -1;
    bool m_inStill = false;
    bool m_stillInfinite = false;
    std::chrono::steady_clock::time_point m_stillEnd;
    std::chrono::steady_clock::time_point m_lastPresenceCheck;
    bool m_menuDomain = false;
    bool m_scrambledReported = false;
    std::array<uint32_t, 16> m_clut{};
    bool m_haveClut = false;
    GstPad* m_spuPad = nullptr; // the overlay's subpicture input (ref held), navLock
    // Disc time at the start of the running pipeline (navLock).
    int64_t m_timeAnchor = 0;
    bool m_anchorSet = false;
    LONG m_deliveredDomain = kDomainFirstPlay; // as the host last heard them
    ULONG m_deliveredUops = 0;
    int64_t m_throttledAt = -1; // a navigation packet's time still too far ahead
    int64_t m_played = 0;       // 90 kHz played before the current run
    std::optional<std::chrono::steady_clock::time_point> m_playingSince;
    // The backwards scan of the running pipeline (navLock): the stream time (90 kHz) of
    // the next key frame shown, the disc time of the last one, the due time of the one
    // being read (its events are due then), whether the title's start was reached, and
    // the key frames handed over (due time, disc time) while not yet passed.
    struct BackScan {
        int64_t stream = 0;
        int64_t lastDisc = -1;
        int64_t reading = -1;
        bool atStart = false;
        std::deque<std::pair<int64_t, int64_t>> frames;
    };
    BackScan m_back;

    std::mutex m_eventLock;
    std::deque<Event> m_events;
    std::function<void()> m_wake;
    std::function<void(LONG, LONG)> m_sink;
};
