// Pictures built into the program as PNG bytes, read into the toolkit's image.
#pragma once

#include <wx/image.h>

#include <span>

// The decoded picture; not IsOk() when the bytes are empty or no PNG.
wxImage ImageFromPng(std::span<const unsigned char> png);
