// The audio deck's CD player: each operation is one or more command texts ("play CD_sr0",
// "status CD_sr0 mode wait", ...) carried out by a CD device, which answers a result code
// and, for queries, a text. The texts are the player's protocol; the device behind them is
// the small CD layer over the system's drives (or a fake in tests).
#pragma once

#include "frame/PlayBox.h"

#include <wx/string.h>

#include <cstdint>
#include <memory>
#include <vector>

// What carries out the player's commands.
class ICDCommandDevice {
public:
    virtual ~ICDCommandDevice() = default;
    // 0 on success, else an error code; a query's answer goes into `answer`.
    virtual uint32_t SendCommand(const wxString& command, wxString& answer) = 0;
    // The playback volume of the device's sound (0 to 1): the CD plays digitally.
    virtual void SetVolume(double volume) = 0;
    virtual double GetVolume() const = 0;
};

// Minutes and seconds of an "mm:ss:ff" answer: the first two characters are the minutes,
// the fourth and fifth the seconds; the frames are ignored.
int ParseCDTimeAnswer(const wxString& answer);

class CCDAudio {
public:
    explicit CCDAudio(ICDCommandDevice& device) : m_device(device) {}
    virtual ~CCDAudio();
    CCDAudio(const CCDAudio&) = delete;
    CCDAudio& operator=(const CCDAudio&) = delete;

    // The template with the alias in its first "%s" and, when given, the inner format in
    // its second.
    wxString BuildCommand(const wxString& templ, const wxString& inner = wxString()) const;

    // The drive's short name ("sr0"); the alias becomes "CD_sr0".
    uint32_t Open(const wxString& drive);
    void Close();
    bool IsMediaPresent();
    bool IsReady();
    bool IsPlaying();
    bool IsPaused();
    uint32_t Play();
    uint32_t Pause();
    uint32_t Stop(bool rewind);
    uint32_t SeekToTrack(int track);
    uint32_t SeekTo(int seconds);
    int GetPositionSeconds();
    int GetCurrentTrack();
    int GetTrackCount();
    int GetTrackStartSeconds(int track);
    int GetTrackLengthSeconds(int track);

    const wxString& GetAlias() const { return m_alias; }
    bool IsOpen() const { return m_open != 0; }
    uint32_t GetLastError() const { return m_lastError; }
    ICDCommandDevice& Device() { return m_device; }

private:
    uint32_t Send(const wxString& command, wxString* answer = nullptr);
    wxString Mode();

    ICDCommandDevice& m_device;
    uint32_t m_lastError = 0;
    wxString m_alias;
    int m_open = 0;
};

// The play box's view of a CD player.
class CCDAudioTrackPlayer : public ICDTrackPlayer {
public:
    explicit CCDAudioTrackPlayer(CCDAudio& cd) : m_cd(cd) {}
    virtual ~CCDAudioTrackPlayer() = default;
    bool IsPlaying() override { return m_cd.IsPlaying(); }
    void Play() override { m_cd.Play(); }
    void Pause() override { m_cd.Pause(); }
    void Stop(bool rewind) override { m_cd.Stop(rewind); }
    void SeekTo(int32_t seconds) override { m_cd.SeekTo(seconds); }
    int GetCurrentTrack() override { return m_cd.GetCurrentTrack(); }
    int32_t GetTrackStartSeconds(int track) override { return m_cd.GetTrackStartSeconds(track); }
    int32_t GetTrackLengthSeconds(int track) override { return m_cd.GetTrackLengthSeconds(track); }
    int32_t GetPositionSeconds() override { return m_cd.GetPositionSeconds(); }
    void SetPlaybackVolume(double volume) override { m_cd.Device().SetVolume(volume); }
    double GetPlaybackVolume() override { return m_cd.Device().GetVolume(); }
    int GetTrackCount() override { return m_cd.GetTrackCount(); }
    void SeekToTrack(int track) override { m_cd.SeekToTrack(track); }

private:
    CCDAudio& m_cd;
};
