/*
 * Turns a disc's MPEG-2 programme stream into bare video data and back, so that one key frame can
 * be lifted out and stamped with new times. On the way in, video payloads are joined across blocks
 * and cut after the first picture; on the way out, that data, or a lone sequence end code, is
 * wrapped in fresh packs. Padding packs fill the gaps between pictures. The functions share no
 * state, and the reading half mirrors the bit layout of the writing half.
 */
#include "modules/discview/KeyFrames.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr uint8_t kVideoStream = 0xE0;
constexpr uint8_t kPaddingStream = 0xBE;
constexpr uint8_t kPackStart = 0xBA;
// Video data per pack built here (a disc block holds a little more).
constexpr size_t kVideoPerPack = 2000;

// Demands the fourth byte as well, so callers may read the code at `at + 3` without a check of
// their own.
bool StartCodeAt(const uint8_t* data, size_t size, size_t at)
{
    return at + 3 < size && data[at] == 0 && data[at + 1] == 0 && data[at + 2] == 1;
}

// An MPEG-2 pack header with the system clock (33 bits, no extension), a programme mux
// rate and no stuffing.
void WritePackHeader(uint8_t* out, int64_t scr)
{
    const uint64_t s = uint64_t(scr) & 0x1FFFFFFFFull;
    out[0] = 0x00;
    out[1] = 0x00;
    out[2] = 0x01;
    out[3] = kPackStart;
    // The 33 clock bits are split 3, 2, 8, 5, 2, 8 and 5 around marker bits (0x04) that must be
    // set; PackScr undoes the same split.
    out[4] = uint8_t(0x44 | ((s >> 27) & 0x38) | ((s >> 28) & 0x03));
    out[5] = uint8_t(s >> 20);
    out[6] = uint8_t(0x04 | ((s >> 12) & 0xF8) | ((s >> 13) & 0x03));
    out[7] = uint8_t(s >> 5);
    out[8] = uint8_t(0x04 | ((s & 0x1F) << 3));
    out[9] = 0x01;
    out[10] = 0x01;
    out[11] = 0x89;
    out[12] = 0xC3;
    out[13] = 0xF8;
}

void WritePts(uint8_t* out, int64_t pts)
{
    // Keeps 33 bits, so larger times wrap. 90000 becomes 21 00 05 BF 21, where the low bit of
    // bytes 0, 2 and 4 is a marker.
    const uint64_t p = uint64_t(pts) & 0x1FFFFFFFFull;
    out[0] = uint8_t(0x21 | ((p >> 29) & 0x0E));
    out[1] = uint8_t(p >> 22);
    out[2] = uint8_t(0x01 | ((p >> 14) & 0xFE));
    out[3] = uint8_t(p >> 7);
    out[4] = uint8_t(0x01 | ((p << 1) & 0xFE));
}

int64_t ReadPts(const uint8_t* in)
{
    return int64_t(uint64_t(in[0] & 0x0E) << 29 | uint64_t(in[1]) << 22 | uint64_t(in[2] & 0xFE) << 14 |
                   uint64_t(in[3]) << 7 | uint64_t(in[4]) >> 1);
}

// Where the first packet of a pack begins; 0 when it is no MPEG-2 pack.
size_t FirstPacketOf(const uint8_t* pack, size_t size)
{
    // The top bits 01 tell an MPEG-2 pack from an MPEG-1 one, whose header is laid out
    // differently.
    if (size < 14 || !StartCodeAt(pack, size, 0) || pack[3] != kPackStart || (pack[4] & 0xC0) != 0x40)
        return 0;
    return 14 + (pack[13] & 0x07);
}

} // namespace

std::vector<uint8_t> PaddingPackAt(int64_t scr)
{
    std::vector<uint8_t> pack(kDiscBlockBytes, 0xFF);
    WritePackHeader(pack.data(), scr);
    // 2048 - 14 - 6 = 2028, written as 07 EC; the 0xFF fill already serves as the packet's body.
    const size_t length = kDiscBlockBytes - 14 - 6;
    const uint8_t padding[] = {0x00, 0x00, 0x01, kPaddingStream, uint8_t(length >> 8), uint8_t(length & 0xFF)};
    std::memcpy(pack.data() + 14, padding, sizeof padding);
    return pack;
}

std::vector<uint8_t> VideoPayloadOfBlocks(const uint8_t* blocks, size_t count)
{
    std::vector<uint8_t> video;
    for (size_t b = 0; b < count; ++b) {
        const uint8_t* pack = blocks + b * kDiscBlockBytes;
        size_t at = FirstPacketOf(pack, kDiscBlockBytes);
        if (!at)
            continue;
        while (at + 6 <= kDiscBlockBytes && StartCodeAt(pack, kDiscBlockBytes, at)) {
            const uint8_t id = pack[at + 3];
            const size_t length = size_t(pack[at + 4]) << 8 | pack[at + 5];
            // A length running past the block is clipped to it, and each round moves on by at
            // least 6 bytes, so the loop ends even on a zero length.
            const size_t end = std::min(kDiscBlockBytes, at + 6 + length);
            if (id == kVideoStream && at + 9 <= end) {
                // Byte 8 counts the optional header bytes (time stamps, stuffing) to skip before
                // the video.
                const size_t payload = at + 9 + pack[at + 8];
                if (payload < end)
                    video.insert(video.end(), pack + payload, pack + end);
            }
            at = end;
        }
    }
    return video;
}

std::vector<uint8_t> FirstPicture(const std::vector<uint8_t>& video)
{
    const uint8_t* data = video.data();
    const size_t size = video.size();
    size_t picture = 0;
    for (; picture < size; ++picture)
        if (StartCodeAt(data, size, picture) && data[picture + 3] == 0x00)
            break;
    if (picture >= size)
        return {};
    size_t end = picture + 4;
    for (; end < size; ++end) {
        if (!StartCodeAt(data, size, end))
            continue;
        const uint8_t code = data[end + 3];
        // Slices and extensions carry other codes, so they stay with the picture.
        if (code == 0x00 || code == 0xB3 || code == 0xB7 || code == 0xB8)
            break;
    }
    return std::vector<uint8_t>(video.begin(), video.begin() + std::ptrdiff_t(std::min(end, size)));
}

std::vector<uint8_t> SequenceEndCode()
{
    return {0x00, 0x00, 0x01, 0xB7};
}

std::vector<uint8_t> VideoPacks(const std::vector<uint8_t>& video, int64_t scr, int64_t pts)
{
    std::vector<uint8_t> out;
    for (size_t from = 0; from < video.size(); from += kVideoPerPack) {
        // 4500 bytes make packs of 2000, 2000 and 500. They are not filled up to 2048, so
        // VideoPayloadOfBlocks cannot step through them.
        const size_t chunk = std::min(kVideoPerPack, video.size() - from);
        const bool first = from == 0 && pts >= 0;
        const size_t headerData = first ? 5 : 0;
        uint8_t head[14 + 9 + 5];
        WritePackHeader(head, scr);
        // The length counts what follows its own field: 3 flag bytes, the time if present, and the
        // data, so 2008 for a full first pack.
        const size_t length = 3 + headerData + chunk;
        const uint8_t packet[] = {0x00, 0x00, 0x01, kVideoStream, uint8_t(length >> 8), uint8_t(length & 0xFF),
                                  0x81, uint8_t(first ? 0x80 : 0x00), uint8_t(headerData)};
        std::memcpy(head + 14, packet, sizeof packet);
        if (first)
            WritePts(head + 14 + sizeof packet, pts);
        out.insert(out.end(), head, head + 14 + sizeof packet + headerData);
        out.insert(out.end(), video.begin() + std::ptrdiff_t(from), video.begin() + std::ptrdiff_t(from + chunk));
    }
    return out;
}

int64_t VideoPackPts(const uint8_t* pack, size_t size)
{
    const size_t at = FirstPacketOf(pack, size);
    // The 14 bytes are the 9 of the packet header and the 5 of the time that ReadPts takes.
    if (!at || at + 14 > size || !StartCodeAt(pack, size, at) || pack[at + 3] != kVideoStream ||
        !(pack[at + 7] & 0x80))
        return -1;
    return ReadPts(pack + at + 9);
}

int64_t PackScr(const uint8_t* pack, size_t size)
{
    if (!FirstPacketOf(pack, size))
        return -1;
    return int64_t(uint64_t(pack[4] & 0x38) << 27 | uint64_t(pack[4] & 0x03) << 28 | uint64_t(pack[5]) << 20 |
                   uint64_t(pack[6] & 0xF8) << 12 | uint64_t(pack[6] & 0x03) << 13 | uint64_t(pack[7]) << 5 |
                   uint64_t(pack[8]) >> 3);
}
