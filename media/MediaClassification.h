// Classifying media files: one media-type flag per path, which decides the cue type of a
// new cue, the layers a medium may stand on and how it plays.
#pragma once

#include <wx/string.h>

#include <cstdint>
#include <vector>

// Media-type flags (exactly one is answered).
enum MediaTypeFlag : int32_t {
    kMediaNone = 0,
    kMediaText = 1,
    kMediaPdf = 2,
    kMediaImage = 4,
    kMediaVideo = 8,          // also DVD paths, capture devices and animated GIFs
    kMediaSound = 16,
    kMediaFlash = 32,
    kMediaPowerPoint = 64,    // the older single-file format
    kMediaPowerPointZip = 576,
    kMediaWeb = 128,
    kMediaNotMedia = 256,
    kMediaScript = -1,        // only when the caller excludes scripts
};

int32_t GetMediaType(const wxString& path, bool excludeScripts);
int MediaTypeToCueType(int32_t flag);

// The text begins with "{\rtf1".
bool IsRtfText(const wxString& text);
// The part after the last "." equals `extension` (without regard to case).
bool HasExtension(const wxString& path, const wxString& extension);

// Extension lists the classifier reads (lower case, without dots). The defaults are
// the built-in file filters; the application replaces them from its settings.
enum class MediaExtensionList { Graphics, Text, Video, Audio, Flash, Pdf, PowerPoint, Script, OldScript };
void SetMediaExtensions(MediaExtensionList list, const std::vector<wxString>& extensions);
std::vector<wxString> GetMediaExtensions(MediaExtensionList list);
// Extensions from a filter string such as "*.mid, *.rmi" or "*.mid;*.rmi".
std::vector<wxString> ParseExtensionPatterns(const wxString& patterns);

// Picture formats our header reader knows.
enum class ImageFormat { Unknown, Png, Jpeg, Gif, Bmp, Tiff };

struct ImageFileInfo {
    ImageFormat Format = ImageFormat::Unknown;
    int Width = 0;
    int Height = 0;
    int Pages = 0;      // frames of a GIF, pages of a TIFF, else 1
};

// Reads a picture's header: format, size and frame count. False when the file cannot
// be read or is no picture of a known format.
bool ReadImageFileInfo(const wxString& path, ImageFileInfo& info);
bool ReadImageInfoFromBytes(const uint8_t* data, size_t size, ImageFileInfo& info);

// What the stream probe learns of a file.
struct MediaStreamInfo {
    bool HasVideo = false;
    bool HasAudio = false;
    bool IsImage = false;     // a single still picture decoded as video
    int64_t DurationMs = 0;
    int Width = 0;
    int Height = 0;
};

// Opens the file with the playback engine's discoverer. True when the engine can play
// it; soundOnly tells whether it carries sound without pictures.
bool ProbeMediaFile(const wxString& path, bool& soundOnly);
bool DiscoverMediaFile(const wxString& path, MediaStreamInfo& info);
