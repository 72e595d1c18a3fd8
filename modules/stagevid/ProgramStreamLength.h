// The length of an MPEG program stream (.mpg, .vob) read from its time stamps.
//
// GStreamer's program-stream demuxer takes a file's length from the last pack it finds,
// and that is often a pack of sound whose track ends before the picture's (as in files
// that ffmpeg writes): the length came out more than a tenth of a second short.
// Here the length runs from the earliest time stamp of any stream to the end of the last
// picture, or of the last sound frame where the sound goes on longer. Header-only: the
// engine and the media classifier use it, and they do not link with each other.
#pragma once

#include <wx/string.h>

#include <algorithm>
#include <cstdlib>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <vector>

namespace programstream {

constexpr int64_t kClock = 90000;          // time stamps count 90 kHz ticks
constexpr int64_t kWrap = int64_t(1) << 33;  // and wrap after 33 bits
constexpr size_t kScanBytes = 1u << 20;    // looked at, at the start and at the end

struct Stamps {
    int64_t first = -1;      // earliest time stamp of any stream
    int64_t lastVideo = -1;  // latest time stamp of a picture
    int64_t lastAudio = -1;  // latest time stamp of a sound frame
    int64_t frameTicks = 0;  // one picture's duration, from the sequence header
};

inline int64_t ReadStamp(const uint8_t* p)
{
    return (int64_t((p[0] >> 1) & 7) << 30) | (int64_t(p[1]) << 22) | (int64_t(p[2] >> 1) << 15)
         | (int64_t(p[3]) << 7) | int64_t(p[4] >> 1);
}

// Duration of one picture for the frame-rate code of an MPEG video sequence header.
inline int64_t FrameTicks(int code)
{
    static const int64_t ticks[] = {0, 3754, 3750, 3600, 3003, 3000, 1800, 1502, 1500};
    return code > 0 && code < 9 ? ticks[code] : 0;
}

// Reads one PES packet's time stamp at p (a start code with a stream id); false when it
// has none or is cut off. kind: 'v' picture, 'a' sound, 0 anything else.
inline bool ReadPacketStamp(const uint8_t* p, const uint8_t* end, char& kind, int64_t& stamp)
{
    if (end - p < 9)
        return false;
    const uint8_t id = p[3];
    kind = id >= 0xE0 && id <= 0xEF ? 'v' : (id >= 0xC0 && id <= 0xDF) || id == 0xBD ? 'a' : 0;
    if (!kind)
        return false;
    const uint8_t* q = p + 6;
    const uint8_t* stampAt = nullptr;
    const uint8_t* payload = nullptr;
    if ((q[0] & 0xC0) == 0x80) { // MPEG-2 header
        if (q[1] & 0x80)
            stampAt = q + 3;
        payload = q + 3 + q[2];
    } else { // MPEG-1 header: stuffing, buffer size, then the stamps
        while (q < end && *q == 0xFF)
            ++q;
        if (end - q >= 2 && (q[0] & 0xC0) == 0x40)
            q += 2;
        if (q < end && ((q[0] & 0xF0) == 0x20 || (q[0] & 0xF0) == 0x30))
            stampAt = q;
    }
    if (!stampAt || end - stampAt < 5)
        return false;
    // Private stream 1 carries AC-3, DTS and LPCM sound (sub-streams 0x80..0xAF) but
    // also subpictures, whose times say nothing of the length.
    if (id == 0xBD && (!payload || payload >= end || *payload < 0x80 || *payload > 0xAF))
        return false;
    stamp = ReadStamp(stampAt);
    return true;
}

// Walks the packs and packets of data from its first pack on (packet by packet by their
// lengths, so that bytes inside a packet are never taken for a header); after a break in
// the chain it goes on at the next pack.
inline void Scan(const std::vector<uint8_t>& data, Stamps& stamps, bool head)
{
    const uint8_t* begin = data.data();
    const uint8_t* end = begin + data.size();
    if (head)
        for (const uint8_t* p = begin; end - p >= 8 && !stamps.frameTicks; ++p)
            if (p[0] == 0 && p[1] == 0 && p[2] == 1 && p[3] == 0xB3)
                stamps.frameTicks = FrameTicks(p[7] & 0x0F);
    auto nextPack = [end](const uint8_t* p) {
        for (; end - p >= 4; ++p)
            if (p[0] == 0 && p[1] == 0 && p[2] == 1 && p[3] == 0xBA)
                return p;
        return end;
    };
    for (const uint8_t* p = nextPack(begin); end - p >= 6;) {
        if (p[0] != 0 || p[1] != 0 || p[2] != 1) {
            p = nextPack(p + 1);
            continue;
        }
        const uint8_t id = p[3];
        if (id == 0xBA) {
            if (end - p < 14)
                break;
            p += (p[4] & 0xC0) == 0x40 ? 14 + (p[13] & 7) : 12;
            continue;
        }
        if (id < 0xBB) { // the end code, or no header of a program stream
            p = nextPack(p + 4);
            continue;
        }
        const size_t length = 6 + ((size_t(p[4]) << 8) | p[5]);
        const uint8_t* next = size_t(end - p) >= length ? p + length : end;
        char kind = 0;
        int64_t stamp = 0;
        if (ReadPacketStamp(p, next, kind, stamp)) {
            if (head && (stamps.first < 0 || stamp < stamps.first))
                stamps.first = stamp;
            if (!head) {
                int64_t& last = kind == 'v' ? stamps.lastVideo : stamps.lastAudio;
                last = std::max(last, stamp);
            }
        }
        p = next;
    }
}

inline bool ReadAt(std::FILE* file, long offset, size_t size, std::vector<uint8_t>& out)
{
    out.resize(size);
    if (std::fseek(file, offset, SEEK_SET) != 0)
        return false;
    out.resize(std::fread(out.data(), 1, size, file));
    return true;
}

// The length in 100-ns units; 0 when the file is no program stream or its time stamps
// cannot be read.
inline int64_t Length(const wxString& path)
{
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.utf8_str(), "rb"), &std::fclose);
    if (!file)
        return 0;
    // Other files cost a read of four bytes: a program stream begins with a pack.
    std::vector<uint8_t> head;
    if (!ReadAt(file.get(), 0, 4, head) || head.size() < 4 || head[0] != 0 || head[1] != 0 || head[2] != 1
        || head[3] != 0xBA || !ReadAt(file.get(), 0, kScanBytes, head))
        return 0;
    if (std::fseek(file.get(), 0, SEEK_END) != 0)
        return 0;
    const long size = std::ftell(file.get());
    std::vector<uint8_t> tail;
    const long tailAt = std::max<long>(0, size - long(kScanBytes));
    if (size <= 0 || !ReadAt(file.get(), tailAt, size_t(size - tailAt), tail))
        return 0;
    Stamps stamps;
    Scan(head, stamps, true);
    Scan(tail, stamps, false);
    if (stamps.first < 0 || (stamps.lastVideo < 0 && stamps.lastAudio < 0))
        return 0;
    int64_t end = stamps.lastAudio;
    if (stamps.lastVideo >= 0)
        end = std::max(end, stamps.lastVideo + stamps.frameTicks);
    if (end < stamps.first)
        end += kWrap;
    return (end - stamps.first) * 10000000 / kClock;
}

// The length to give (100-ns units): the time stamps' when they agree with the demuxer's
// length to within two seconds; otherwise the stamps start again somewhere (recordings
// joined into one file) and the demuxer's stands.
inline int64_t Choose(int64_t demuxed, int64_t stamped)
{
    if (stamped <= 0)
        return demuxed;
    if (demuxed <= 0)
        return stamped;
    return std::abs(stamped - demuxed) <= 2 * 10000000 ? stamped : demuxed;
}

} // namespace programstream
