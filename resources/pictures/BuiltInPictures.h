// The placeholder pictures built into the program, as PNG files in memory.
#pragma once

#include <cstddef>
#include <span>

// The PNG bytes of the picture with the resource id; empty for an unknown id.
std::span<const unsigned char> GetBuiltInPicturePng(int id);
