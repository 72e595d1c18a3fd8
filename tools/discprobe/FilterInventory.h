// The inventory of the media elements this computer has: every element factory of the
// GStreamer registry with the plugin file that carries it and that plugin's version,
// written to the trace log when the tool starts. GStreamer's version stands where a
// graphics-runtime version would be reported.
#pragma once

#include <cstdint>
#include <string>

// Logs every element factory of the registry.
void LogDirectShowFilters();

// The plugin file of the first element factory whose long name is name, compared without
// regard to case; empty when none (or the plugin has no file). There are no media
// objects apart from elements: with mediaObject set nothing is found.
std::string FindFilterServerFile(const std::string& name, bool mediaObject = false);

// The version of the plugin that file holds, as the high (major << 16 | minor) and low
// (build << 16 | revision) numbers; false when no plugin of the registry comes from it
// or its version cannot be read.
bool GetFileVersionNumbers(const std::string& file, uint32_t& high, uint32_t& low);

// A plugin version text ("1.22.0", "1.22.0.1") as the two numbers; false when it starts
// with no number.
bool ParseVersionNumbers(const std::string& text, uint32_t& high, uint32_t& low);

// "major.minor.micro" of the GStreamer library in use.
std::string GStreamerVersionText();
