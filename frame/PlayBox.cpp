/*
 * Computes what a play box shows and where, from plain values and without keeping any state. Ids
 * are reduced to their base id before they are compared, volumes go through one rounding helper,
 * and times and slider range share the same one-frame shift for embedded players. The layout works
 * on metrics that ScalePlayBoxMetrics has already scaled, with each rectangle built from the ones
 * before it.
 */
#include "frame/PlayBox.h"

#include "base/GlobalHelpers.h"
#include "model/MediaItem.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr int kAudioDeckKind = 5017;

// Rounded a * b / c, as the program's other volume scales compute it.
int MulDivRound(int a, int b, int c)
{
    // A zero divisor gives -1 instead of a division by zero.
    if (c == 0)
        return -1;
    // The product is formed as a double, so it can't overflow an int; halves round away from zero.
    return static_cast<int>(std::lround(static_cast<double>(a) * b / c));
}
} // namespace

int PlayBoxOwnerOfHostId(int hostId)
{
    switch (ToAudioDeckBaseId(hostId)) {
    case 5013: return kOwnerLyricsDeck;
    case 5014: return kOwnerBibleDeck;
    case 5015: return kOwnerFileDeck;
    case 5016: return kOwnerCueDeck;
    case kAudioDeckKind: return kOwnerAudioDeck;
    default: return kOwnerScript;
    }
}

int NormalisedSlotOwner(int slotOwner)
{
    const int id = ToAudioDeckBaseId(slotOwner);
    // Only the audio deck's kind is translated to an owner; other ids come back as their base id.
    return id == kAudioDeckKind ? kOwnerAudioDeck : id;
}

bool IsSlotListedFor(int slotOwner, int boxOwner)
{
    return slotOwner == 0 || slotOwner == boxOwner;
}

int EntryForSelectedCue(const std::vector<PlayBoxEntryFacts>& entries)
{
    if (entries.empty())
        return -1;
    const auto preview = std::find_if(entries.begin(), entries.end(),
                                      [](const PlayBoxEntryFacts& entry) { return entry.ofSelectedCue; });
    if (preview == entries.end())
        return 0;
    // Entries are matched by file name, so a different entry that plays the same file on the
    // output also counts.
    const bool live = std::any_of(entries.begin(), entries.end(), [&preview](const PlayBoxEntryFacts& entry) {
        return entry.onOutput && entry.mediaName == preview->mediaName;
    });
    return live ? 0 : static_cast<int>(preview - entries.begin());
}

int ScaledVolumeLevel(int level, int masterPercent)
{
    // The level is shifted to start at zero, scaled and shifted back, so a lower master moves it
    // towards -10000: -2000 at 50 percent becomes 8000, then 4000, then -6000.
    return MulDivRound(level + 10000, masterPercent, 100) - 10000;
}

int VolumeTipPercent(int sliderPosition)
{
    // The slider runs downwards, so position 2500 reads 75 percent.
    return MulDivRound(10000 - sliderPosition, 100, 10000);
}

int TrackCommandTarget(int commandId, int currentTrack, int trackCount)
{
    int target = 0;
    // Zero stands for no move: previous on track 1 and next on the last track both end there. The
    // id 40267 asks for track 3, and the range check below turns it into 0 on a disc of two.
    if (commandId == kPreviousTrackCommand)
        target = currentTrack != 1 ? currentTrack - 1 : 0;
    else if (commandId == kNextTrackCommand)
        target = currentTrack < trackCount ? currentTrack + 1 : 0;
    else if (commandId > kTrackSeparator2)
        target = commandId - kTrackSeparator2;
    return target >= 1 && target <= trackCount ? target : 0;
}

PlayBoxTimes FormatPlayBoxTimes(int32_t position, int32_t start, int32_t end, bool embeddedPlayer)
{
    // An embedded player counts frames from 1, so its numbers are shown raw and shifted.
    const int32_t e = embeddedPlayer ? 1 : 0;
    // Position 25 in 1 to 100 gives 25 elapsed and 74 remaining when embedded, 24 and 75
    // otherwise. Clamping at zero also keeps the unsigned casts below from wrapping to huge times.
    const int32_t elapsed = std::max<int32_t>(0, position - start + e);
    const int32_t remaining = std::max<int32_t>(0, end - position - e);
    return {FormatDurationMs(static_cast<uint32_t>(elapsed), embeddedPlayer),
            FormatDurationMs(static_cast<uint32_t>(remaining), embeddedPlayer)};
}

int32_t PositionSliderMaximum(int32_t start, int32_t end, bool embeddedPlayer)
{
    return end - start - (embeddedPlayer ? 1 : 0);
}

PlayBoxMetrics ScalePlayBoxMetrics(int (*scale)(int))
{
    PlayBoxMetrics m;
    // A metric added to the struct must be listed here too, or it stays unscaled.
    for (int* value : {&m.buttonIcon, &m.playIcon, &m.topRow, &m.labelHeight, &m.gap, &m.margin, &m.bottomRow,
                       &m.volumeWidth, &m.two})
        *value = scale(*value);
    return m;
}

PlayBoxLayout ComputePlayBoxLayout(int left, int top, int right, int bottom, const PlayBoxMetrics& m)
{
    PlayBoxLayout l;
    const double width = right - left;
    // The left column takes 30 percent of the width plus two gaps: with the default metrics, a box
    // from 0 to 200 starts its slider at 84.
    const int leftColumn = static_cast<int>(left + 2 * m.gap + 0.3 * width);
    // Placed first, because the position slider ends at its left edge.
    l.volume = {right - m.volumeWidth, top + m.margin, m.volumeWidth, bottom - m.margin - (top + m.margin)};
    l.position = {leftColumn, top + m.margin, std::max(0, l.volume.x - leftColumn), m.topRow};
    const int labelTop = l.position.height + m.two;
    const int labelHeight = std::max(0, l.position.height + m.labelHeight - labelTop);
    const int half = l.position.width / 2;
    l.elapsed = {l.position.x, labelTop, half, labelHeight};
    // Takes the odd pixel when the slider's width doesn't halve evenly.
    l.remaining = {l.position.x + half, labelTop, l.position.width - half, labelHeight};
    const int sourceX = left + m.gap;
    l.source = {sourceX, bottom - m.margin - m.bottomRow, std::max(0, leftColumn - sourceX), m.bottomRow};

    // Half the size difference of the two icons, 4 by default; it sets the lower edge that options
    // and stop share.
    const int d = (m.playIcon - m.buttonIcon) / 2;
    const int xb = static_cast<int>(left + 2 * m.gap + m.gap / 2 + 3 + 0.3 * width);
    const int optionsHeight = m.buttonIcon + d - 5;
    const int optionsBottom = bottom - m.margin - d / 2;
    l.options = {xb, optionsBottom - optionsHeight, m.buttonIcon, optionsHeight};
    const int playX = xb + 2 * m.buttonIcon - m.gap / 2;
    const int playBottom = bottom - m.margin + m.two + 2;
    l.play = {playX, playBottom - m.playIcon, m.playIcon, m.playIcon};
    const int stopHeight = d / 2 + m.buttonIcon - 2;
    l.stop = {playX + m.playIcon + m.gap, optionsBottom - stopHeight, m.buttonIcon, stopHeight};
    return l;
}
