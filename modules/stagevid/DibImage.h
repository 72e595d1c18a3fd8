// Pictures crossing the module boundary: device-independent bitmaps in, BMP file
// images (or packed bitmaps) out, in blocks of the task allocator.
#pragma once

#include "modules/stagevid/StagevidInterfaces.h"

#include <cstddef>

// Reads a BMP file image ("BM" header) or a packed bitmap (information header first),
// 8-, 24- or 32-bit, uncompressed or 32-bit bit-fields. With useColourKey, pixels of
// the COLORREF colourKey (0x00BBGGRR) become fully transparent. False on bad data.
bool DecodeDib(const BYTE* data, size_t size, CVideoFrame& out, bool useColourKey = false, ULONG colourKey = 0);

// Writes the frame as a 32-bit bottom-up bitmap into a new task-allocator block:
// with the 14-byte file header when asked, followed by the 40-byte information header
// and the pixels; extraBytes of zeros follow. The caller frees it with CoTaskMemFree.
BYTE* EncodeDibBlock(const CVideoFrame& frame, bool withFileHeader, size_t extraBytes, size_t* blockSize = nullptr);
