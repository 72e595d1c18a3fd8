// Reading a DVD video volume (a drive or a VIDEO_TS folder) through libdvdnav: opening it
// at its menu, playing a title, moving by time, handing out the programme stream block
// by block, and the position a bookmark keeps. The video control module plays what it
// reads; the DVD preview component uses the same reader. libdvdnav cannot switch its
// own audio and subpicture streams, so the choice of streams is left to whoever
// demultiplexes the blocks. Every operation is safe to call from the thread that reads
// while another moves the position.
#pragma once

#include "modules/stagevid/dvdreader/DvdBookmark.h"

#include <wx/string.h>

#include <array>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

typedef struct dvdnav_s dvdnav_t;

// Packed time code of a position in 100-ns units: hours (only from one hour on), then
// minutes (only from one minute on), seconds, frames 0; bytes hours, minutes, seconds,
// frames from the lowest.
uint32_t MakeDvdTimecode(int64_t position);

// The device node of the first optical drive whose disc libdvdread opens; empty when none.
wxString FindFirstDvdDrive();

// What a DVD source path opens: "DVD" the first drive, "<device>/VIDEO_TS/<label>" the
// device, anything else the folder itself. Empty for "DVD" without a drive.
wxString ResolveDvdSource(const wxString& path);

// Whether a programme-stream demuxer pad is to be played for the disc's sound stream
// `audioStream`: every video pad, and the audio pad of that stream whatever its coding.
bool IsWantedDvdPad(const std::string& padName, long audioStream);

// Where the reader is in the disc, as a bookmark keeps it.
struct CDvdPosition {
    uint32_t title = 0;
    uint32_t chapter = 0;
    uint32_t timeMs = 0;
    uint32_t angle = 1;
};

class CDvdReader {
public:
    CDvdReader() = default;
    ~CDvdReader();
    CDvdReader(const CDvdReader&) = delete;
    CDvdReader& operator=(const CDvdReader&) = delete;

    // Opens a device or folder (see ResolveDvdSource) at its root menu, else its title
    // menu, else its first play. False when libdvdnav cannot open it.
    bool Open(const wxString& deviceOrFolder);
    void Close();
    bool IsOpen() const;

    // Appends the next blocks of the programme stream, at most maxBytes; menus and stills
    // are passed over. False when nothing came: the end of what plays, or a disc that
    // offers no data.
    bool ReadBlocks(std::vector<uint8_t>& data, size_t maxBytes);
    // The subpicture palette of the current programme chain (YUV entries); false until the
    // disc gave one.
    bool GetPalette(std::array<uint32_t, 16>& palette) const;

    // Moves to the start of a title.
    bool PlayTitle(int32_t title);
    // Moves to a whole second of the current title; false past its end or outside a title.
    bool SeekToSecond(uint64_t second);
    // Moves to a saved position: title, angle, then the time in the title.
    bool Restore(const CDvdPosition& position);

    // The read position in the title, in 90 kHz ticks (0 outside a title).
    int64_t CurrentTime() const;
    // The current title's length in 90 kHz ticks (0 outside a title).
    int64_t TitleLength() const;
    // The position a bookmark keeps; false outside a title.
    bool GetPosition(CDvdPosition& position) const;

private:
    uint64_t TitleLengthLocked() const;
    bool OpenLocked();
    bool RestartAfterEndLocked();

    mutable std::mutex m_lock;
    std::string m_source;
    dvdnav_t* m_nav = nullptr;
    bool m_ended = false;
    std::array<uint32_t, 16> m_palette{};
    bool m_havePalette = false;
};
