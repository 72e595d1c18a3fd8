// The pieces of a backwards scan: the first picture taken out of a unit's blocks (sound
// and navigation left out, cut before the next picture) and packed anew with the times
// of the scan's own clock.
#include "modules/discview/KeyFrames.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// One disc block: a pack header (system clock 0) and one packet of the stream with the
// payload, the rest padding.
std::vector<uint8_t> Block(uint8_t stream, const std::vector<uint8_t>& payload)
{
    std::vector<uint8_t> block = PaddingPackAt(0);
    const size_t length = 3 + payload.size();
    const uint8_t packet[] = {0x00, 0x00, 0x01, stream, uint8_t(length >> 8), uint8_t(length & 0xFF), 0x81, 0x00, 0x00};
    std::memcpy(block.data() + 14, packet, sizeof packet);
    std::memcpy(block.data() + 14 + sizeof packet, payload.data(), payload.size());
    // What is left of the block is a padding packet.
    const size_t at = 14 + sizeof packet + payload.size();
    const size_t rest = kDiscBlockBytes - at - 6;
    const uint8_t padding[] = {0x00, 0x00, 0x01, 0xBE, uint8_t(rest >> 8), uint8_t(rest & 0xFF)};
    std::memcpy(block.data() + at, padding, sizeof padding);
    return block;
}

} // namespace

TEST(KeyFrames, TheFirstPictureIsTakenFromTheVideoPacksAndCutBeforeTheNext)
{
    const std::vector<uint8_t> sequence = {0x00, 0x00, 0x01, 0xB3, 0x16, 0x01, 0x20, 0x13};
    const std::vector<uint8_t> picture = {0x00, 0x00, 0x01, 0x00, 0x00, 0x0F, 0xFF, 0xF8, 0x00, 0x00, 0x01, 0x01, 0xAA};
    const std::vector<uint8_t> slices = {0xBB, 0xCC, 0x00, 0x00, 0x01, 0x02, 0xDD};
    const std::vector<uint8_t> next = {0x00, 0x00, 0x01, 0x00, 0x77, 0x77};
    std::vector<uint8_t> blocks;
    for (const auto& block : {Block(0xE0, sequence), Block(0xBD, {0x80, 0x01, 0x02}), Block(0xE0, picture),
                              Block(0xBF, {0x00, 0x11}), Block(0xE0, slices), Block(0xE0, next)})
        blocks.insert(blocks.end(), block.begin(), block.end());

    std::vector<uint8_t> video = VideoPayloadOfBlocks(blocks.data(), 6);
    std::vector<uint8_t> expected = sequence;
    for (const auto* part : {&picture, &slices, &next})
        expected.insert(expected.end(), part->begin(), part->end());
    EXPECT_EQ(video, expected) << "sound and navigation left out";

    std::vector<uint8_t> first = sequence;
    first.insert(first.end(), picture.begin(), picture.end());
    first.insert(first.end(), slices.begin(), slices.end());
    EXPECT_EQ(FirstPicture(video), first);
    EXPECT_TRUE(FirstPicture(sequence).empty()) << "no picture";
}

TEST(KeyFrames, PacksCarryTheScanClockAndThePictureTime)
{
    struct Case {
        int64_t scr;
        int64_t pts;
        size_t bytes;
    } cases[] = {{0, 18000, 10}, {123456789, 123474789, 4500}, {0x1FFFFFFFF, 0x1ABCDEF01, 2000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scr);
        std::vector<uint8_t> video(c.bytes);
        for (size_t i = 0; i < video.size(); ++i)
            video[i] = uint8_t(i * 7 + 1);
        const std::vector<uint8_t> packs = VideoPacks(video, c.scr, c.pts);
        EXPECT_EQ(PackScr(packs.data(), packs.size()), c.scr);
        EXPECT_EQ(VideoPackPts(packs.data(), packs.size()), c.pts);
        // Every pack: header, packet header (the first with its time), the data in turn.
        std::vector<uint8_t> carried;
        size_t at = 0;
        int count = 0;
        while (at < packs.size()) {
            EXPECT_EQ(PackScr(packs.data() + at, packs.size() - at), c.scr);
            const size_t length = size_t(packs[at + 18]) << 8 | packs[at + 19];
            const size_t payload = at + 14 + 9 + packs[at + 22];
            carried.insert(carried.end(), packs.begin() + std::ptrdiff_t(payload),
                           packs.begin() + std::ptrdiff_t(at + 14 + 6 + length));
            if (count++ > 0) {
                EXPECT_EQ(VideoPackPts(packs.data() + at, packs.size() - at), -1);
            }
            at += 14 + 6 + length;
        }
        EXPECT_EQ(at, packs.size());
        EXPECT_EQ(carried, video);
    }
    const std::vector<uint8_t> end = VideoPacks(SequenceEndCode(), 90000, -1);
    EXPECT_EQ(VideoPackPts(end.data(), end.size()), -1);
    EXPECT_EQ(PackScr(PaddingPackAt(4711).data(), kDiscBlockBytes), 4711);
}
