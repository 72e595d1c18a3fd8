// One transport for every running medium the play box shows: a media layer of an output
// or preview window (CCustomMedia) or the audio deck's CD player (CAudioMedia). Times are
// milliseconds; levels are hundredths of a decibel from -10000 (silent) to 0 (full).
#pragma once

#include <cstdint>

class CCustomMedia;

class IMediaMotion {
public:
    virtual ~IMediaMotion() = default;
    virtual bool IsAttached() const = 0;
    virtual bool IsPlaying() = 0;
    virtual void Play(int fadeMs) = 0;
    virtual void Pause(int fadeMs) = 0;
    // Stops and returns to the start point.
    virtual void Stop(int fadeMs) = 0;
    // To the start point plus the offset.
    virtual void Seek(int32_t offset) = 0;
    virtual int32_t GetPosition() = 0;
    virtual int32_t GetDuration() = 0;
    // The medium plays in an embedded player window: positions are counts then.
    virtual bool HasVideoWindow() = 0;
    virtual int32_t GetStartPosition() = 0;
    virtual int32_t GetEndPosition() = 0;
    // `level` is applied; `sliderLevel` is the play box slider's level before the master
    // scaling.
    virtual void SetVolume(int level, int sliderLevel) = 0;
    virtual int GetVolume() = 0;
};

// What a media layer of a window offers the play box. The window layer adapts its
// layers to it; the layer tells its play box medium when it goes (CCustomMedia::Detach).
class IMotionLayer {
public:
    virtual bool IsPlaying() = 0;
    virtual void Play(int fadeMs) = 0;
    virtual void Pause(int fadeMs) = 0;
    virtual void Stop(int fadeMs) = 0;
    virtual void Seek(int32_t position) = 0;
    virtual int32_t GetMediaPosition() = 0;
    // The clip length the layer holds (measured when asked).
    virtual int32_t GetMediaDuration() = 0;
    virtual bool HasPlayerWindow() = 0;
    virtual int32_t GetPlayFrom() = 0;
    virtual int32_t GetPlayTo() = 0;
    virtual void SetMediaVolume(int level, int fadeMs) = 0;
    // The play box medium that shows the layer (null: none).
    virtual void SetMotionBackPointer(CCustomMedia* media) = 0;
    virtual CCustomMedia* GetMotionBackPointer() const = 0;

protected:
    ~IMotionLayer() = default;
};

class CCustomMedia : public IMediaMotion {
public:
    CCustomMedia() = default;
    ~CCustomMedia() override;
    CCustomMedia(const CCustomMedia&) = delete;
    CCustomMedia& operator=(const CCustomMedia&) = delete;

    // Attaches to a layer (null detaches); the layer points back at this medium.
    void Attach(IMotionLayer* layer);
    // The layer is going: forget it without touching it.
    void Detach() { m_layer = nullptr; }
    IMotionLayer* GetLayer() const { return m_layer; }

    bool IsAttached() const override { return m_layer != nullptr; }
    bool IsPlaying() override;
    void Play(int fadeMs) override;
    void Pause(int fadeMs) override;
    void Stop(int fadeMs) override;
    void Seek(int32_t offset) override;
    int32_t GetPosition() override;
    int32_t GetDuration() override;
    bool HasVideoWindow() override;
    int32_t GetStartPosition() override;
    int32_t GetEndPosition() override;
    void SetVolume(int level, int sliderLevel) override;
    int GetVolume() override { return m_sliderLevel; }

private:
    IMotionLayer* m_layer = nullptr;
    int m_sliderLevel = 0;
};

// The audio deck's CD player, as far as the play box drives it. The CD plays digitally:
// its volume is the player's playback volume (0 to 1).
class ICDPlayer {
public:
    virtual bool IsPlaying() = 0;
    virtual void Play() = 0;
    virtual void Pause() = 0;
    virtual void Stop(bool rewind) = 0;
    virtual void SeekTo(int32_t seconds) = 0;
    virtual int GetCurrentTrack() = 0;
    virtual int32_t GetTrackStartSeconds(int track) = 0;
    virtual int32_t GetTrackLengthSeconds(int track) = 0;
    virtual int32_t GetPositionSeconds() = 0;
    virtual void SetPlaybackVolume(double volume) = 0;
    virtual double GetPlaybackVolume() = 0;

protected:
    ~ICDPlayer() = default;
};

// The CD volume scale: a level to the value 0..65535 and back.
uint32_t CdVolumeValueFromLevel(int level);
int CdLevelFromVolumeValue(uint32_t value);

class CAudioMedia : public IMediaMotion {
public:
    explicit CAudioMedia(ICDPlayer* player = nullptr) : m_player(player) {}
    void SetPlayer(ICDPlayer* player) { m_player = player; }

    bool IsAttached() const override { return m_player != nullptr; }
    bool IsPlaying() override;
    void Play(int fadeMs) override;
    void Pause(int fadeMs) override;
    void Stop(int fadeMs) override;
    void Seek(int32_t offset) override;
    int32_t GetPosition() override;
    int32_t GetDuration() override;
    bool HasVideoWindow() override { return false; }
    int32_t GetStartPosition() override { return 0; }
    int32_t GetEndPosition() override { return GetStartPosition() + GetDuration(); }
    void SetVolume(int level, int sliderLevel) override;
    int GetVolume() override;

private:
    ICDPlayer* m_player;
};
