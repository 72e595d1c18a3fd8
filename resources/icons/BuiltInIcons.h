// The script view's icon strips (PNG files of resources/icons/, drawn by make_icons.py
// there), built into the program and looked up by their bitmap ids.
#pragma once

#include <span>

// The PNG bytes of a strip; empty for an unknown id.
std::span<const unsigned char> GetBuiltInIconStripPng(int id);
