/*
 * Puts a window's media layer and a CD player behind the same transport calls. Both adapters hold
 * a pointer they do not own, and their transport calls do nothing while it is null. The layer
 * adapter mostly passes calls on, adding the layer's start point when seeking; the CD adapter
 * converts milliseconds within a track to whole seconds on the disc, and levels to a playback
 * volume of 0 to 1.
 */
#include "firing/MediaMotion.h"

#include <algorithm>

// ---------------------------------------------------------------- layer medium

CCustomMedia::~CCustomMedia()
{
    // Clears the layer's back pointer, which would otherwise still name this destroyed medium.
    Attach(nullptr);
}

void CCustomMedia::Attach(IMotionLayer* layer)
{
    // Another medium may have attached to the old layer since; the back pointer is then not this
    // one's to clear.
    if (m_layer && m_layer->GetMotionBackPointer() == this)
        m_layer->SetMotionBackPointer(nullptr);
    m_layer = layer;
    if (m_layer)
        m_layer->SetMotionBackPointer(this);
}

bool CCustomMedia::IsPlaying()
{
    return m_layer && m_layer->IsPlaying();
}

void CCustomMedia::Play(int fadeMs)
{
    if (m_layer)
        m_layer->Play(fadeMs);
}

void CCustomMedia::Pause(int fadeMs)
{
    if (m_layer)
        m_layer->Pause(fadeMs);
}

void CCustomMedia::Stop(int fadeMs)
{
    if (m_layer)
        m_layer->Stop(fadeMs);
}

void CCustomMedia::Seek(int32_t offset)
{
    if (m_layer)
        m_layer->Seek(GetStartPosition() + offset);
}

int32_t CCustomMedia::GetPosition()
{
    return m_layer ? m_layer->GetMediaPosition() : 0;
}

int32_t CCustomMedia::GetDuration()
{
    return m_layer ? m_layer->GetMediaDuration() : 0;
}

bool CCustomMedia::HasVideoWindow()
{
    return m_layer && m_layer->HasPlayerWindow();
}

int32_t CCustomMedia::GetStartPosition()
{
    return m_layer ? m_layer->GetPlayFrom() : 0;
}

int32_t CCustomMedia::GetEndPosition()
{
    return m_layer ? m_layer->GetPlayTo() : 0;
}

void CCustomMedia::SetVolume(int level, int sliderLevel)
{
    if (m_layer)
        m_layer->SetMediaVolume(level, 0);
    // Kept even without a layer. GetVolume answers this level, not the applied one, so the master
    // scaling does not reach the slider.
    m_sliderLevel = sliderLevel;
}

// ---------------------------------------------------------------- CD player

uint32_t CdVolumeValueFromLevel(int level)
{
    level = std::clamp(level, -10000, 0);
    // (level + 10000) x 6.5535, in whole numbers so that full volume is exactly 65535.
    return static_cast<uint32_t>(static_cast<int64_t>(level + 10000) * 65535 / 10000);
}

int CdLevelFromVolumeValue(uint32_t value)
{
    value = std::min<uint32_t>(value, 65535);
    // Both conversions truncate, so a level can come back one lower: -2500 gives 49151, which
    // gives -2501.
    return -10000 + static_cast<int>(static_cast<int64_t>(value) * 10000 / 65535);
}

bool CAudioMedia::IsPlaying()
{
    return m_player && m_player->IsPlaying();
}

void CAudioMedia::Play(int)
{
    if (m_player)
        m_player->Play();
}

void CAudioMedia::Pause(int)
{
    if (m_player)
        m_player->Pause();
}

void CAudioMedia::Stop(int)
{
    if (!m_player)
        return;
    m_player->Stop(false);
    Seek(0);
}

void CAudioMedia::Seek(int32_t offset)
{
    if (!m_player)
        return;
    // The player seeks by whole seconds; a track is never entered at its very start.
    const int32_t seconds = std::max<int32_t>(1, offset / 1000);
    // In a track starting at second 180, offset 2500 seeks to 182, and offset 0, as Stop sends, to
    // 181.
    m_player->SeekTo(m_player->GetTrackStartSeconds(m_player->GetCurrentTrack()) + seconds);
}

int32_t CAudioMedia::GetPosition()
{
    if (!m_player)
        return 0;
    return (m_player->GetPositionSeconds() - m_player->GetTrackStartSeconds(m_player->GetCurrentTrack())) * 1000;
}

int32_t CAudioMedia::GetDuration()
{
    return m_player ? m_player->GetTrackLengthSeconds(m_player->GetCurrentTrack()) * 1000 : 0;
}

void CAudioMedia::SetVolume(int level, int)
{
    if (m_player)
        m_player->SetPlaybackVolume(CdVolumeValueFromLevel(level) / 65535.0);
}

int CAudioMedia::GetVolume()
{
    if (!m_player)
        return 0;
    // Clamped before the cast, since a negative double has no defined unsigned value.
    const double volume = std::clamp(m_player->GetPlaybackVolume(), 0.0, 1.0);
    return CdLevelFromVolumeValue(static_cast<uint32_t>(volume * 65535.0 + 0.5));
}
