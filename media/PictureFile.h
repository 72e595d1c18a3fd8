// Reading and writing picture files as RGBA pictures. Decoding runs through gdk-pixbuf,
// which needs no display and may be used from any thread, so the thumbnail thread and
// the user-interface thread share it.
#pragma once

#include "media/RgbaPicture.h"

#include <wx/string.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <span>

// Pictures above this many pixels are refused before decoding (IMAGE_ERROR_FORMAT): a
// crafted header could otherwise ask for gigabytes.
constexpr int64_t kMaxPicturePixels = 100000000;
// Decoding takes time in proportion to the pixels, however few bytes announce them: a
// GIF of 47 bytes that announces 48 million pixels holds the caller for seconds. Above
// kFreePicturePixels a file must therefore hold a byte for every kMaxPixelsPerFileByte
// pixels, which real pictures do many times over (even one colour compresses less).
constexpr int64_t kFreePicturePixels = int64_t(2048) * 2048;
constexpr int64_t kMaxPixelsPerFileByte = 1024;
// A GIF's codes expand far more than that and its decoder is slow per pixel: a GIF of
// 48 KB may announce 48 million pixels and hold the caller for seconds.
constexpr int64_t kMaxGifPixelsPerFileByte = 64;

// Whether a picture of this size, from a file of this many bytes, is decoded at all.
bool IsPictureSizeAccepted(int64_t width, int64_t height, uint64_t fileBytes,
                           int64_t pixelsPerByte = kMaxPixelsPerFileByte);

// The picture loaders answer 1 on success, else a picture load error code
// (base/GlobalHelpers.h): -10 no such file, -14 the file cannot be opened, -9 not a
// picture or too large, -7 the data is damaged.
constexpr int PICTURE_FILE_OK = 1;
// A large picture asked for on the user-interface thread decodes on a thread of its own,
// so the window is not held while it does: the load waits kPictureDecodeWaitMs for it,
// then answers PICTURE_FILE_PENDING (no picture, nothing to report) and the decode goes
// on. When it ends the handler hears of the path (on the decoding thread) and the next
// load of that file takes the picture.
constexpr int PICTURE_FILE_PENDING = 2;
constexpr int kPictureDecodeWaitMs = 1000;
using PictureDecodedHandler = std::function<void(const wxString& path)>;
void SetPictureDecodedHandler(PictureDecodedHandler handler);
void SetPictureDecodeWait(std::chrono::milliseconds wait);

// Width and height from the file's header, without decoding the pixels.
int ReadPictureFileInfo(const wxString& path, int& width, int& height);
// Decodes the file into picture (opaque: a transparent pixel keeps its colour).
int LoadPictureFile(const wxString& path, CRgbaPicture& picture);
// Decodes picture file bytes held in memory.
int DecodePictureBytes(std::span<const unsigned char> bytes, CRgbaPicture& picture);
// Writes the picture as a JPEG of quality 95 through a temporary file in the same folder
// that is renamed over the target, so a reader on another thread never sees half a file.
// 1 on success, else a negative code (-14 the folder cannot be written).
int SavePictureJpeg(const wxString& path, const CRgbaPicture& picture, int quality = 95);
