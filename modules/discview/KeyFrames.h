// The pieces of a backwards scan of a disc: a programme stream plays forwards only, so a
// scan backwards shows the key frames of the disc one by one, each the first picture of
// a video object unit (it needs no other picture to be decoded). The picture's video data
// is taken out of the unit's packs and packed anew, stamped with a time of a stream of its
// own that runs forwards, so the pipeline shows the pictures in the order they are read
// at the times they are due.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// Bytes of one disc block (one pack of the programme stream).
constexpr size_t kDiscBlockBytes = 2048;

// One padding pack of the programme stream, with that system clock (90 kHz).
std::vector<uint8_t> PaddingPackAt(int64_t scr);

// The video data (elementary stream) carried by the video packs among the blocks, in
// order; packs of sound, subpictures and navigation are left out.
std::vector<uint8_t> VideoPayloadOfBlocks(const uint8_t* blocks, size_t count);

// The first picture of the video data with what precedes it (sequence and group headers):
// cut before the next picture, sequence, group or end code after it. Empty when the data
// holds no picture.
std::vector<uint8_t> FirstPicture(const std::vector<uint8_t>& video);

// The code that ends a video sequence: a decoder hands over the picture it holds.
std::vector<uint8_t> SequenceEndCode();

// Video packs carrying the data, every pack with the system clock `scr` and the first
// with the presentation time `pts` (both 90 kHz; none when negative).
std::vector<uint8_t> VideoPacks(const std::vector<uint8_t>& video, int64_t scr, int64_t pts);

// The presentation time of a pack's first video packet; -1 when it carries none.
int64_t VideoPackPts(const uint8_t* pack, size_t size);
// The system clock of a pack; -1 when it is no pack.
int64_t PackScr(const uint8_t* pack, size_t size);
