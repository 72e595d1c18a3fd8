// The DVD bookmark file: a compound file with one stream "CVO_DVDBookmark" that holds a
// class id (16 bytes) followed by the saved DVD position. The position is this program's
// own, under its own class id and with a version: the disc's identity, title, chapter,
// time in the title, the chosen audio and subpicture streams and the angle. The DVD
// preview component writes these files and the video control reads them.
#pragma once

#include "platform/ComLite.h"

#include <wx/string.h>

#include <array>
#include <cstdint>

inline constexpr char kDvdBookmarkStreamName[] = "CVO_DVDBookmark";
inline constexpr CLSID CLSID_CvoDvdState = MakeGuid("{DFA19290-6476-44DC-B4AF-8C2412B742D7}");
inline constexpr uint32_t kDvdBookmarkVersion = 1;
// Class id, version, disc id, title, chapter, time, audio, subpicture, angle.
inline constexpr size_t kDvdBookmarkStreamSize = 16 + 4 + 16 + 4 * 6;

struct CDvdBookmarkState {
    std::array<uint8_t, 16> discId{};
    uint32_t title = 0;
    uint32_t chapter = 0;
    uint32_t timeMs = 0;
    int32_t audioStream = -1;
    int32_t subpictureStream = -1; // -1: subpictures off
    uint32_t angle = 1;
    friend bool operator==(const CDvdBookmarkState&, const CDvdBookmarkState&) = default;
};

// Writes the file (replacing one); S_OK or E_FAIL.
HRESULT WriteDvdBookmarkFile(const wxString& path, const CDvdBookmarkState& state);
// A new bookmark file in the temporary folder, named with the prefix "bmg", readable by
// the owner only.
HRESULT CreateDvdBookmarkTempFile(const CDvdBookmarkState& state, wxString& path);
// Reads a file; E_FAIL for anything that is not a compound file with the stream, or a
// stream that is short, of another class or version.
HRESULT ReadDvdBookmarkFile(const wxString& path, CDvdBookmarkState& state);

// The identity of the disc in a drive or VIDEO_TS folder (libdvdread's disc id, the MD5
// of its first information files); false when it cannot be read.
bool ReadDvdDiscId(const wxString& deviceOrFolder, std::array<uint8_t, 16>& id);
